#pragma once
// Feeds the one CSS class finder every parse of every parsed document that belongs to
// a document of the IDE.

#include "Glance/WBNew/ClassFinder/ClassFinder.h"

#include <boost/shared_ptr.hpp>
#include <boost/signals2/connection.hpp>

#include <vector>

namespace TE {
namespace SyntaxParser {
class IGRDocument;
}

namespace Glance {

class CClassFinderManager
{
public:
    CClassFinderManager() = default;
    CClassFinderManager(const CClassFinderManager &) = delete;
    CClassFinderManager &operator=(const CClassFinderManager &) = delete;

    void Init(SDK::IApplication *app);
    void OnGRDocCreated(const boost::shared_ptr<SyntaxParser::IGRDocument> &document);
    void OnGRDocChanged(SyntaxParser::IGRDocument *document);
    IClassFinder *GetClassFinder() { return &m_finder; }
    CClassFinder &Finder() { return m_finder; }

private:
    CClassFinder m_finder;
    // Declared after the finder: they end before it goes.
    boost::signals2::scoped_connection m_created;
    std::vector<boost::signals2::scoped_connection> m_parsed;
};

} // namespace Glance
} // namespace TE
