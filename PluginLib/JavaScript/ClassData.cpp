/*
 * Builds the model while a data file is read in order, with a current-class pointer and an
 * objects-open flag standing in for nesting. AddClass sets the pointer, AddObject sets the flag,
 * and MemberTarget turns the two into the list that AddMember and LastMember work on. Pointers
 * into those lists hold only until the next append, which can move the vector's elements.
 */
#include "JavaScript/ClassData.h"

namespace TE {
namespace PluginLib {

CClassData::CClassData(ERepeatedName repeat)
    : m_classes(repeat)
    , m_objects(repeat)
    , m_options(repeat)
    , m_globals(repeat)
{}

SJsClass &
CClassData::AddClass(const std::wstring &name, const std::wstring &description, bool closeObjects)
{
    SJsClass record;
    record.name = name;
    record.description = description;
    // With KeepFirst a repeated class name yields the first record, so the new description is
    // dropped and later members join that first class.
    m_pClass = &m_classes.Insert(name, std::move(record));
    if (closeObjects)
        m_bObjectsOpen = false;
    return *m_pClass;
}

SJsObject *CClassData::AddObject(SJsObject object)
{
    if (!m_pClass)
        return nullptr;
    // Copied first, because moving the object into Insert's argument could empty a name passed as
    // a reference to its own field.
    const std::wstring name = object.name;
    const SJsObject &stored = m_objects.Insert(name, std::move(object));
    // The class gets its own copy, so members and children added through the returned pointer do
    // not reach the objects map.
    m_pClass->objects.push_back(stored);
    m_bObjectsOpen = true;
    return &m_pClass->objects.back();
}

SJsObject *CClassData::AddChildObject(SJsObject object)
{
    if (!m_pClass || m_pClass->objects.empty())
        return nullptr;
    const std::wstring name = object.name;
    const SJsObject &stored = m_objects.Insert(name, std::move(object));
    auto &children = m_pClass->objects.back().children;
    children.push_back(stored);
    return &children.back();
}

void CClassData::CloseClass()
{
    m_pClass = nullptr;
}

std::vector<SJsMember> *CClassData::MemberTarget()
{
    if (!m_pClass)
        return nullptr;
    if (!m_bObjectsOpen)
        return &m_pClass->members;
    // The flag outlives its class: after a new class without closeObjects and before its first
    // object, this is null and a member is skipped.
    return m_pClass->objects.empty() ? nullptr : &m_pClass->objects.back().members;
}

SJsMember *CClassData::AddMember(SJsMember member)
{
    std::vector<SJsMember> *target = MemberTarget();
    if (!target)
        return nullptr;
    target->push_back(std::move(member));
    return &target->back();
}

SJsMember *CClassData::LastMember()
{
    std::vector<SJsMember> *target = MemberTarget();
    return target && !target->empty() ? &target->back() : nullptr;
}

SJsMember *CClassData::AddOption(SJsMember option)
{
    const std::wstring name = option.name;
    m_pOption = &m_options.Insert(name, std::move(option));
    return m_pOption;
}

SJsMember *CClassData::AddGlobal(SJsMember global)
{
    const std::wstring name = global.name;
    m_pGlobal = &m_globals.Insert(name, std::move(global));
    return m_pGlobal;
}

const SJsMember *CClassData::FindMember(const std::vector<SJsMember> &members,
                                        const std::wstring &name)
{
    for (const SJsMember &member : members) {
        if (member.name == name)
            return &member;
    }
    return nullptr;
}

const SJsObject *CClassData::FindObject(const std::vector<SJsObject> &objects,
                                        const std::wstring &name)
{
    for (const SJsObject &object : objects) {
        if (object.name == name)
            return &object;
    }
    return nullptr;
}

} // namespace PluginLib
} // namespace TE
