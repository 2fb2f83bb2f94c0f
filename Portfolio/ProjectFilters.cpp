/*
 * Decides which paths are let through, by refusing those that match a filter's pattern. The
 * container asks its filters in turn, and a project filter follows the model's signal so that its
 * pattern stays the current project file. Two free functions provide the wildcard matching and the
 * step up to a parent folder.
 */
#include "Portfolio/ProjectFilters.h"

namespace TE {
namespace Portfolio {

bool WildcardMatch(const std::wstring &pattern, const std::wstring &text)
{
    if (pattern.empty())
        return true;
    // Without wildcards the comparison is exact, including case.
    if (pattern.find_first_of(L"*?") == std::wstring::npos)
        return pattern == text;
    // Matching runs on UTF-16 code units, as the rest of the program counts text.
    const std::u16string p = QString::fromStdWString(pattern).toStdU16String();
    const std::u16string t = QString::fromStdWString(text).toStdU16String();
    size_t pi = 0, ti = 0;
    size_t star = std::u16string::npos, mark = 0;
    while (ti < t.size()) {
        if (pi < p.size() && (p[pi] == u'?' || (p[pi] != u'*' && p[pi] == t[ti]))) {
            ++pi;
            ++ti;
        } else if (pi < p.size() && p[pi] == u'*') {
            star = pi++;
            mark = ti;
        } else if (star != std::u16string::npos) {
            // Mismatch after a star: let the star take one more unit and retry. For "a*c" on
            // "abcc" the star first takes "b", then "bc", and the last "c" completes the match.
            pi = star + 1;
            ti = ++mark;
        } else {
            return false;
        }
    }
    // Trailing stars may match nothing, so "ab*" accepts "ab".
    while (pi < p.size() && p[pi] == u'*')
        ++pi;
    return pi == p.size();
}

bool CutToParentFolder(std::wstring &path, bool appendSeparator)
{
    const size_t slash = path.rfind(L'/');
    const size_t back = path.rfind(L'\\');
    long pos = -1;
    if (slash != std::wstring::npos)
        pos = long(slash);
    if (back != std::wstring::npos && long(back) > pos)
        pos = long(back);
    // "/home/a.txt" becomes "/home", but "/a" and "a" are left unchanged, so the root is never
    // returned.
    if (pos < 1)
        return false;
    path.resize(size_t(pos));
    if (appendSeparator)
        path += L'/';
    return true;
}

CFilter::~CFilter() = default;

bool CFilter::Accept(const std::wstring &path)
{
    // A filter made while no project file was set has nothing to refuse.
    if (m_pattern.empty())
        return true;
    return !WildcardMatch(m_pattern, path);
}

bool CFilter::IsPattern(const std::wstring &text)
{
    return text == m_pattern;
}

CProjectFilter::CProjectFilter(IPortfolio *model)
    : CFilter(model->GetProjectFilePath())
{
    // The lambda holds this, so the connection must not outlive the filter.
    m_connection = model->sigItemChanged.connect([this](IPortfolio::sibling_iterator node) {
        if (node && node->kind == SProjectNode::ProjectFile)
            m_pattern = node->path;
    });
}

CProjectFilter::~CProjectFilter() = default;

CProjectFilterContainer::~CProjectFilterContainer()
{
    // The container owns the filters it creates in AddProjectFilter().
    TE::Base::DeleteGuarded(m_filters);
}

void CProjectFilterContainer::AddProjectFilter(IPortfolio *model)
{
    // A filter for the same project file refuses nothing more.
    const std::wstring file = model->GetProjectFilePath();
    for (CFilter *filter : m_filters) {
        if (filter->IsPattern(file))
            return;
    }
    m_filters.push_back(new CProjectFilter(model));
}

bool CProjectFilterContainer::Accept(const std::wstring &path)
{
    // One refusal is enough; with no filters every path is accepted.
    for (CFilter *filter : m_filters) {
        if (!filter->Accept(path))
            return false;
    }
    return true;
}

} // namespace Portfolio
} // namespace TE
