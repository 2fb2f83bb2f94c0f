#pragma once
// The class model of the JavaScript library and framework plug-ins: classes with their
// members and named objects, top-level options and globals, read once from a plug-in's
// data file and only read afterwards.
//
// The data files are flat: every element start is handled by its name alone, so the
// order of the elements carries the structure. The reading cursors below keep where the
// next member, description or parameter goes; a plug-in's reader maps its element names
// onto them. An element that has nothing to attach to (a member before any class, a
// description before any member) is skipped: the cursor answers null and the rest of the
// file is read.

#include "PluginLib/Utf16Order.h"

#include <map>
#include <string>
#include <vector>

namespace TE {
namespace PluginLib {

// A parameter of a member: Cometel's `param`, a call form's parameter.
struct SJsParam
{
    std::wstring name;
    std::wstring type;
    std::wstring description;
};

// One call form of a callable member (a TypeScript overload).
struct SJsSignature
{
    std::wstring name;
    std::vector<SJsParam> params;
};

// A member of a class or object, an option, or a top-level function or variable.
struct SJsMember
{
    std::wstring name;
    std::wstring description;
    // What a callable returns; for a member it names the class the member leads to.
    std::wstring returnType;
    // The declared type of a member or option.
    std::wstring type;
    std::wstring value;
    std::wstring usage;
    // Parameters as plain texts, and as records where the file describes them.
    std::vector<std::wstring> paramTexts;
    std::vector<SJsParam> params;
    std::vector<SJsSignature> signatures;
    bool isStatic = false;
    bool isFunction = false;

    // The type a member reference leads to: what a function returns, else the declared
    // type.
    const std::wstring &TypeText() const { return isFunction ? returnType : type; }
};

// A named object inside a class ("Vue.config"), possibly with objects of its own.
struct SJsObject
{
    std::wstring name;
    std::wstring value;
    std::wstring description;
    std::vector<SJsObject> children;
    std::vector<SJsMember> members;
};

struct SJsClass
{
    std::wstring name;
    std::wstring description;
    std::wstring parent;
    std::wstring kind;
    // Both in file order.
    std::vector<SJsObject> objects;
    std::vector<SJsMember> members;
};

// What a second entry with a name already present does.
enum class ERepeatedName {
    KeepFirst, // it is dropped; the first entry stays the one of that name
    KeepAll    // it is kept after the entries of that name (a lookup still finds the first)
};

// Entries by name, ordered as UTF-16 code units compare (upper case before lower case);
// equal names keep the order they were read in.
template<typename T> class CJsNameMap
{
public:
    using Map = std::multimap<std::wstring, T, SUtf16Less>;
    using const_iterator = typename Map::const_iterator;

    explicit CJsNameMap(ERepeatedName repeat = ERepeatedName::KeepFirst)
        : m_repeat(repeat)
    {}

    // The entry stored under the name after the insertion: the new one, or with
    // KeepFirst the one already there.
    T &Insert(const std::wstring &name, T value)
    {
        if (m_repeat == ERepeatedName::KeepFirst) {
            const auto found = m_map.find(name);
            if (found != m_map.end())
                return found->second;
        }
        // A multimap inserts after the equal keys already present.
        return m_map.emplace(name, std::move(value))->second;
    }
    // The first-read entry of the name; null when there is none.
    const T *Find(const std::wstring &name) const
    {
        const auto found = m_map.lower_bound(name);
        return found != m_map.end() && found->first == name ? &found->second : nullptr;
    }
    // The entry of the smallest name; null when empty.
    const T *First() const { return m_map.empty() ? nullptr : &m_map.begin()->second; }

    bool empty() const { return m_map.empty(); }
    size_t size() const { return m_map.size(); }
    const_iterator begin() const { return m_map.begin(); }
    const_iterator end() const { return m_map.end(); }

private:
    ERepeatedName m_repeat;
    Map m_map;
};

// The model and its reading cursors. The maps own their records by value; a class's
// objects are copies of the records in the objects map, taken when the object is read.
class CClassData
{
public:
    explicit CClassData(ERepeatedName repeat = ERepeatedName::KeepFirst);

    const CJsNameMap<SJsClass> &Classes() const { return m_classes; }
    const CJsNameMap<SJsObject> &Objects() const { return m_objects; }
    const CJsNameMap<SJsMember> &Options() const { return m_options; }
    const CJsNameMap<SJsMember> &Globals() const { return m_globals; }

    // Reading. Each answers the record now current, or null when the element has
    // nothing to attach to.

    // A class; it becomes the current class. With closeObjects, members that follow go
    // to the class again rather than to the last object read.
    SJsClass &AddClass(const std::wstring &name,
                       const std::wstring &description = std::wstring(),
                       bool closeObjects = false);
    // An object into the objects map, and a copy of the entry stored under its name to
    // the current class's objects. From now on members go to the current class's last
    // object (until a class closes the objects). Null without a current class.
    SJsObject *AddObject(SJsObject object);
    // An object into the objects map, and a copy to the children of the current class's
    // last object. Where members go does not change. Null when that object is missing.
    SJsObject *AddChildObject(SJsObject object);
    // Forgets the current class (a top-level function ends the class members).
    void CloseClass();

    // Appends a member to the member target: the current class's members while no
    // object is open, else the members of the current class's last object.
    SJsMember *AddMember(SJsMember member);
    // The last member of the member target.
    SJsMember *LastMember();

    SJsMember *AddOption(SJsMember option);
    SJsMember *CurrentOption() { return m_pOption; }
    SJsMember *AddGlobal(SJsMember global);
    SJsMember *CurrentGlobal() { return m_pGlobal; }

    SJsClass *CurrentClass() { return m_pClass; }
    // Whether members now go to an object.
    bool ObjectsOpen() const { return m_bObjectsOpen; }

    // Lookups in a class's lists: the first of the name, null when none.
    static const SJsMember *FindMember(const std::vector<SJsMember> &members,
                                       const std::wstring &name);
    static const SJsObject *FindObject(const std::vector<SJsObject> &objects,
                                       const std::wstring &name);

private:
    std::vector<SJsMember> *MemberTarget();

    CJsNameMap<SJsClass> m_classes;
    CJsNameMap<SJsObject> m_objects;
    CJsNameMap<SJsMember> m_options;
    CJsNameMap<SJsMember> m_globals;
    // Map nodes do not move, so the cursors may point into them.
    SJsClass *m_pClass = nullptr;
    SJsMember *m_pOption = nullptr;
    SJsMember *m_pGlobal = nullptr;
    bool m_bObjectsOpen = false;
};

} // namespace PluginLib
} // namespace TE
