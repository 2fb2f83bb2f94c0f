#pragma once
// What the Ubo code intelligence learns from a project's PHP and shares between the
// documents' handlers, the navigation and the project data: the behaviors of classes and
// variables, and which file renders which view and which layout each class uses. Every
// operation holds the store's lock for its whole run and hands out copies.

#include "PluginLib/Framework/LockedStore.h"

#include <map>
#include <string>
#include <vector>

namespace TE {
namespace Ubo {

// A behavior: its name on the owner, and its class.
struct SUboBehavior
{
    std::wstring name;
    std::wstring className;

    bool operator==(const SUboBehavior &other) const
    {
        return name == other.name && className == other.className;
    }
};

using UboBehaviors = std::vector<SUboBehavior>;
// Owner (a class name, or a variable as written with its "$") -> its behaviors.
using UboBehaviorMap = std::map<std::wstring, UboBehaviors>;

class CUboBehaviorsStore
{
public:
    // The behaviors stored under the name: of a class (ofClass) or of a variable; empty
    // when there are none.
    UboBehaviors GetBehaviors(const std::wstring &name, bool ofClass) const;
    UboBehaviorMap GetClasses() const;
    void SetClasses(UboBehaviorMap classes);
    // Every owner given replaces what is stored under it; owners not given stay.
    void Merge(UboBehaviorMap classes, UboBehaviorMap variables);
    void Clear();

private:
    struct SMaps
    {
        UboBehaviorMap classes;
        UboBehaviorMap variables;
    };
    PluginLib::CLockedStore<SMaps> m_maps;
};

class CUboViewLinks
{
public:
    // The file at path renders view (either side overwrites an earlier link).
    void Link(const std::wstring &path, const std::wstring &view);
    // The listed classes lose their layouts, then every pair given is set.
    void MergeLayouts(const std::vector<std::wstring> &classes,
                      const std::map<std::wstring, std::wstring> &layouts);
    // Empty when there is none.
    std::wstring FindController(const std::wstring &view) const;
    std::wstring FindView(const std::wstring &path) const;
    std::wstring FindLayout(const std::wstring &className) const;
    void Clear();

private:
    using Map = std::map<std::wstring, std::wstring>;
    struct SMaps
    {
        Map viewToPath;
        Map pathToView;
        Map layouts;
    };
    static std::wstring Find(const Map &map, const std::wstring &key);
    PluginLib::CLockedStore<SMaps> m_maps;
};

} // namespace Ubo
} // namespace TE
