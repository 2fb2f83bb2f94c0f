#pragma once
// What the Tortel code intelligence learns from a project's classes and shares between
// its documents: the behaviours each model attaches ("actsAs") and the helpers each
// controller declares ("helpers"). Classes are only ever added whole: a class already
// present keeps its list until the lists are cleared or replaced. Every operation holds
// the list's lock for its whole run and hands out copies.

#include "PluginLib/Framework/LockedStore.h"

#include <map>
#include <string>
#include <vector>

namespace TE {
namespace Tortel {

using CakeNames = std::vector<std::wstring>;
// Class name -> the names it declares, in order of appearance.
using CakeClassMap = std::map<std::wstring, CakeNames>;

class CCakeClassLists
{
public:
    // Every class of the map not present yet is added with its list.
    void Merge(const CakeClassMap &classes);
    // The class's list; empty when it is absent.
    CakeNames Get(const std::wstring &className) const;
    CakeClassMap Copy() const;
    void Clear();
    // The whole map replaced.
    void Assign(const CakeClassMap &classes);

private:
    PluginLib::CLockedStore<CakeClassMap> m_classes;
};

class CCakeHelperLists : public CCakeClassLists
{
public:
    // The helpers every view has, after the controller's own.
    const CakeNames &GetDefaults() const { return m_defaults; }
    // The controller's helpers ("Controller" appended to a name without it) followed by
    // the defaults.
    CakeNames GetHelpers(const std::wstring &controller) const;

private:
    const CakeNames m_defaults{L"html", L"form", L"session"};
};

} // namespace Tortel
} // namespace TE
