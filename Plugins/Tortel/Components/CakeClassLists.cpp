/*
 * Keeps each class's declared names in a locked store and adds the default helpers on lookup.
 */
#include "CakeClassLists.h"

namespace TE {
namespace Tortel {

void CCakeClassLists::Merge(const CakeClassMap &classes)
{
    // A range insert skips keys already present, so a class that was edited keeps its old list
    // here.
    m_classes.Update([&classes](CakeClassMap &kept) { kept.insert(classes.begin(), classes.end()); });
}

CakeNames CCakeClassLists::Get(const std::wstring &className) const
{
    return m_classes.Read([&className](const CakeClassMap &kept) {
        const auto found = kept.find(className);
        return found == kept.end() ? CakeNames() : found->second;
    });
}

CakeClassMap CCakeClassLists::Copy() const
{
    return m_classes.Get();
}

void CCakeClassLists::Clear()
{
    m_classes.Clear();
}

void CCakeClassLists::Assign(const CakeClassMap &classes)
{
    m_classes.Set(classes);
}

CakeNames CCakeHelperLists::GetHelpers(const std::wstring &controller) const
{
    std::wstring key = controller;
    // "Posts" is looked up as "PostsController"; a name containing "Controller" anywhere is used
    // unchanged.
    if (key.find(L"Controller") == std::wstring::npos)
        key += L"Controller";
    // Get returns a copy, so appending the defaults leaves the stored list untouched.
    CakeNames helpers = Get(key);
    helpers.insert(helpers.end(), m_defaults.begin(), m_defaults.end());
    return helpers;
}

} // namespace Tortel
} // namespace TE
