#pragma once
// Filters that decide which paths may become nodes of the project tree.

#include "Interface/IPortfolio.h"
#include "Lib/Exceptions.h"

#include <boost/signals2/connection.hpp>

#include <string>
#include <vector>

namespace TE {
namespace Portfolio {

// Whole-text wildcard match, case-sensitive: "*" any run, "?" one character.
bool WildcardMatch(const std::wstring &pattern, const std::wstring &text);

// Cuts the path before its last separator ("/" or "\"), appending "/" on request;
// false (path unchanged) when that separator stands below position 1.
bool CutToParentFolder(std::wstring &path, bool appendSeparator);

class CFilter : public TE::Base::IBase
{
public:
    explicit CFilter(const std::wstring &pattern = std::wstring())
        : m_pattern(pattern)
    {}
    ~CFilter() override;
    virtual bool Accept(const std::wstring &path);
    virtual bool IsPattern(const std::wstring &text);

protected:
    std::wstring m_pattern;
};

// Refuses the project file it was made for, and follows that node when it changes.
class CProjectFilter : public CFilter
{
public:
    explicit CProjectFilter(IPortfolio *model);
    ~CProjectFilter() override;

private:
    boost::signals2::scoped_connection m_connection;
};

class CProjectFilterContainer
{
public:
    CProjectFilterContainer() = default;
    CProjectFilterContainer(const CProjectFilterContainer &) = delete;
    CProjectFilterContainer &operator=(const CProjectFilterContainer &) = delete;
    ~CProjectFilterContainer();

    void AddProjectFilter(IPortfolio *model);
    bool Accept(const std::wstring &path);
    size_t Count() const { return m_filters.size(); }

private:
    std::vector<CFilter *> m_filters;
};

} // namespace Portfolio
} // namespace TE
