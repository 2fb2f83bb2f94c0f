/*
 * Turns a framework's XML data file into a class model and answers completion and symbol lookups
 * from it. Loading hands this object to the reader as its element handler; the grammar picks one
 * Read method, which fills m_data, and later elements complete the record added before them.
 * m_nMode carries that state between Facetry elements. Queries that recurse pass one SVisits
 * along, and they either append items or return copies, leaving the model unchanged. The strategy
 * given at construction selects the query method, except in the overloads that take just a class
 * name, which climb parents.
 */
#include "JavaScript/ApiModel.h"

#include "Interface/IPlugin.h"

#include <set>
#include <utility>

namespace TE {
namespace PluginLib {

// What a query followed: (root, chain) pairs, or the class names of a parent climb.
struct CApiModel::SVisits
{
    // One record serves a whole query. If member x of class A has the type text "A.x", following
    // it gives root A and chain {x, A} again; the second FirstChain call then returns false and
    // the recursion ends.
    std::set<std::pair<std::wstring, NameChain>> chains;
    std::set<std::wstring> classes;

    bool FirstChain(const std::wstring &root, const NameChain &chain)
    {
        return chains.emplace(root, chain).second;
    }
    // Ends a climb through classes that name each other as parent, such as A to B and back to A.
    bool FirstClass(const std::wstring &name) { return classes.insert(name).second; }
};

SACMember ReadApiGlobal(const XML::SXmlElement &element)
{
    SACMember global;
    global.name = element.GetAttr(L"name");
    global.description = element.GetAttr(L"descr");
    global.usage = element.GetAttr(L"def");
    global.isFunction = element.name == L"globalf";
    return global;
}

// Description, usage and return type are not read here. In the grammars that use this function
// they come in elements read afterwards, which write them through LastMember.
SACMember ReadApiMember(const XML::SXmlElement &element, bool function)
{
    SACMember member;
    member.name = element.GetAttr(L"name");
    member.value = element.GetAttr(L"value");
    member.type = element.GetAttr(L"type");
    member.isFunction = function;
    return member;
}

// The attribute name is a parameter because Spinal's reader asks for "Value" where the others use
// the default "value".
SACSubclass ReadApiObject(const XML::SXmlElement &element, const wchar_t *valueName)
{
    SACSubclass object;
    object.name = element.GetAttr(L"name");
    object.value = element.GetAttr(valueName);
    object.description = element.GetAttr(L"desc");
    return object;
}

CApiModel::CApiModel(EApiGrammar grammar, EApiQueries queries, std::wstring dataPath)
    : m_grammar(grammar)
    , m_queries(queries)
    , m_sDataPath(std::move(dataPath))
    , m_data(ERepeatedName::KeepAll)
{}

CApiModel::~CApiModel()
{
    m_nAlive = 100;
}

// Without an application nothing is read, but the component is still kept. Nothing here empties
// m_data, so a second load adds its records to those of the first.
void CApiModel::LoadData(SDK::IApplication *app, SDK::IPlugin *component)
{
    m_pApp = app;
    if (app)
        ReadJsDataFile(app, m_sDataPath, this);
    // Puts Facetry's reading back to class level, so a later file does not start in the mode the
    // last element left.
    m_nMode = 0;
    m_pComponent = component;
}

EDataFileRead CApiModel::LoadFile(const QString &path)
{
    const EDataFileRead read = ReadDataFileAt(path, this);
    m_nMode = 0;
    return read;
}

void CApiModel::StartElement(const XML::SXmlElement &element)
{
    switch (m_grammar) {
    case EApiGrammar::Kinetra:
    case EApiGrammar::Glowen:
        ReadKinetra(element);
        break;
    case EApiGrammar::Spinal:
        ReadSpinal(element);
        break;
    case EApiGrammar::Facetry:
        ReadFacetry(element);
        break;
    }
}

namespace {

SACMember Callable(const std::wstring &name, const std::wstring &type, const std::wstring &returns)
{
    SACMember member;
    member.name = name;
    member.type = type;
    member.returnType = returns;
    member.isFunction = true;
    return member;
}

} // namespace

void CApiModel::ReadKinetra(const XML::SXmlElement &element)
{
    const bool glowen = m_grammar == EApiGrammar::Glowen;
    const std::wstring &tag = element.name;
    if (tag == L"class") {
        SACClass &added = m_data.AddClass(element.GetAttr(L"name"), element.GetAttr(L"desc"), true);
        if (glowen) {
            // For a class App both members get "App" as type and as return type, so a lookup can
            // go on from the result of create or extend.
            for (const wchar_t *name : {L"create", L"extend"})
                added.members.push_back(Callable(name, added.name, added.name));
        }
    } else if (tag == L"subclass" || tag == L"subchild") {
        SACSubclass object = ReadApiObject(element);
        if (tag == L"subchild") {
            m_data.AddChildObject(std::move(object));
            return;
        }
        SACSubclass *added = m_data.AddObject(std::move(object));
        SACClass *owner = m_data.CurrentClass();
        // The two members go into both lists. For object View in class App, create has the type
        // "View" and the return type "App.View". Adding to the owner's members does not disturb
        // the added pointer, since objects are held in a different vector.
        if (glowen && added && owner) {
            for (const wchar_t *name : {L"create", L"extend"}) {
                const SACMember member
                    = Callable(name, added->name, owner->name + L"." + added->name);
                owner->members.push_back(member);
                added->members.push_back(member);
            }
        }
    } else if (tag == L"function") {
        SACMember function;
        function.name = element.GetAttr(L"name");
        function.description = element.GetAttr(glowen ? L"descr" : L"desc");
        function.usage = element.GetAttr(glowen ? L"def" : L"value");
        function.isFunction = true;
        m_data.AddGlobal(std::move(function));
        // Needed for the elements that follow: param and return go to the last member while a
        // class is open. Left open, the previous class would receive this function's parameters.
        m_data.CloseClass();
    } else if (tag == L"method" || tag == L"member" || tag == L"event") {
        m_data.AddMember(ReadApiMember(element, tag == L"method"));
    } else if (tag == L"desc" || tag == L"usage") {
        // Only members are completed this way. A top-level function has already taken its
        // description and usage from its own attributes.
        if (SACMember *last = m_data.LastMember())
            (tag == L"desc" ? last->description : last->usage) = element.GetAttr(L"value");
    } else if (tag == L"param" || tag == L"return") {
        // An open class means the element belongs to its last member, otherwise to the last
        // function. With neither there is nothing to complete and the element is dropped.
        SACMember *target = m_data.CurrentClass() ? m_data.LastMember() : m_data.CurrentGlobal();
        if (!target)
            return;
        if (tag == L"param")
            target->paramTexts.push_back(element.GetAttr(L"value"));
        else
            target->returnType = element.GetAttr(L"value");
    }
}

void CApiModel::ReadSpinal(const XML::SXmlElement &element)
{
    const std::wstring &tag = element.name;
    if (tag == L"class") {
        m_data.AddClass(element.GetAttr(L"name"));
    } else if (tag == L"object") {
        m_data.AddObject(ReadApiObject(element, L"Value"));
    } else if (tag == L"globalf" || tag == L"globalv") {
        m_data.AddGlobal(ReadApiGlobal(element));
    } else if (tag == L"function" || tag == L"member") {
        // The type attribute decides the flag, not the tag: a "member" element whose type is
        // "function" is a function too.
        m_data.AddMember(ReadApiMember(element, element.GetAttr(L"type") == L"function"));
    } else if (tag == L"desc" || tag == L"usage" || tag == L"return") {
        SACMember *last = m_data.LastMember();
        if (!last)
            return;
        // Each of the three overwrites its field, so if an element is repeated for one member the
        // last value stays.
        const std::wstring value = element.GetAttr(L"value");
        if (tag == L"desc")
            last->description = value;
        else if (tag == L"usage")
            last->usage = value;
        else
            last->returnType = value;
    }
}

void CApiModel::ReadFacetry(const XML::SXmlElement &element)
{
    const std::wstring &tag = element.name;
    // Both pointers are fetched anew for each element and show the state before this element adds
    // anything, so none is held across additions to the model.
    SACClass *current = m_data.CurrentClass();
    SACMember *global = m_data.CurrentGlobal();
    if (tag == L"class" || tag == L"interface" || tag == L"directive") {
        // The tag is kept as the kind, which ParentFindSymbols later returns as the type of the
        // class's record.
        m_data.AddClass(element.GetAttr(L"name")).kind = tag;
        m_nMode = 0;
    } else if (tag == L"method" || tag == L"property") {
        if (!current)
            return;
        SACMember member;
        member.name = element.GetAttr(L"name");
        if (tag == L"method") {
            member.returnType = element.GetAttr(L"return");
            member.usage = element.GetAttr(L"usage");
            member.isFunction = true;
            // One signature without parameters is opened here, and the param elements that follow
            // append to it. A property gets none, which is how param tells the two apart.
            member.signatures.push_back({member.name, {}});
        } else {
            member.type = element.GetAttr(L"type");
            member.description = element.GetAttr(L"desc");
        }
        current->members.push_back(std::move(member));
        // From here desc, return and param belong to this member until another class, member or
        // top-level entry is read.
        m_nMode = 1;
    } else if (tag == L"function" || tag == L"member") {
        SACMember entry;
        entry.name = element.GetAttr(L"name");
        if (tag == L"function") {
            entry.usage = element.GetAttr(L"usage");
            entry.isFunction = true;
            entry.signatures.push_back({entry.name, {}});
        } else {
            entry.type = element.GetAttr(L"type");
            entry.description = element.GetAttr(L"desc");
        }
        m_data.AddGlobal(std::move(entry));
        m_nMode = 2;
    } else {
        SACMember *last = current && !current->members.empty() ? &current->members.back() : nullptr;
        // The mode picks the target because a class and a top-level entry can both be at hand. In
        // mode 0 the target stays null, so return and param are ignored directly under a class.
        SACMember *target = m_nMode == 1 ? last : m_nMode == 2 ? global : nullptr;
        const std::wstring value = element.GetAttr(L"value");
        if (tag == L"desc") {
            // At class level the text describes the class itself; in the other modes it goes to
            // the member or entry being read.
            if (m_nMode == 0) {
                if (current)
                    current->description = value;
            } else if (target) {
                target->description = value;
            }
        } else if (tag == L"return") {
            if (target)
                target->returnType = value;
        } else if (tag == L"usage") {
            if (global)
                global->usage = value;
        } else if (tag == L"parent") {
            if (current)
                current->parent = value;
        } else if (tag == L"param") {
            // The signatures test also protects back(), which must not be called on an empty
            // vector.
            if (target && !target->signatures.empty())
                target->signatures.back().params.push_back(
                    {element.GetAttr(L"name"), element.GetAttr(L"type"), element.GetAttr(L"desc")});
        }
    }
}

void CApiModel::AppendItem(SyntaxParser::ACItems &items,
                           const std::wstring &name,
                           bool function) const
{
    // The component is asked for its icon anew for every item.
    const QIcon icon = m_pComponent ? m_pComponent->GetIcon() : QIcon();
    items.push_back(MakeItem(name, function, icon));
}

void CApiModel::AppendMembers(SyntaxParser::ACItems &items,
                              const std::vector<SACMember> &members) const
{
    for (const SACMember &member : members)
        AppendItem(items, member.name, member.isFunction);
}

void CApiModel::GetAllItems(SyntaxParser::ACItems &items) const
{
    // Only top-level names are listed. Members and objects of classes are reached through
    // GetMemberItems.
    for (const auto &entry : m_data.Globals())
        AppendItem(items, entry.second.name, entry.second.isFunction);
    for (const auto &entry : m_data.Classes())
        AppendItem(items, entry.second.name, false);
}

void CApiModel::GetMemberItems(SyntaxParser::ACItems &items,
                               std::wstring root,
                               NameChain chain) const
{
    SVisits visits;
    switch (m_queries) {
    case EApiQueries::NameChain:
        ChainMemberItems(items, root, chain, visits);
        break;
    // The root is not passed on, since this strategy does not compare it.
    case EApiQueries::FirstClass:
        FirstClassMemberItems(items, chain);
        break;
    case EApiQueries::ParentChain:
        ParentMemberItems(items, root, visits);
        break;
    }
}

void CApiModel::GetMemberItems(SyntaxParser::ACItems &items, std::wstring className) const
{
    SVisits visits;
    // The configured strategy is not consulted here, so a model with any strategy can list a class
    // with its ancestors.
    ParentMemberItems(items, className, visits);
}

void CApiModel::ChainMemberItems(SyntaxParser::ACItems &items,
                                 const std::wstring &root,
                                 const NameChain &chain,
                                 SVisits &visits) const
{
    // The pair is recorded before anything is appended, so a type text that leads back to it adds
    // no items twice.
    if (root.empty() || !visits.FirstChain(root, chain))
        return;
    const SACClass *found = m_data.Classes().Find(root);
    if (!found)
        return;
    const SACMember *typed = nullptr;
    // One name means the caret follows the class itself: its members are listed, then its objects
    // as plain items.
    if (chain.size() == 1) {
        AppendMembers(items, found->members);
        for (const SACSubclass &object : found->objects)
            AppendItem(items, object.name, false);
        return;
    }
    // Two names can mean an object or a member of the class, and both are tried. An object's
    // members are listed at once, while a member only supplies a type text to follow.
    if (chain.size() == 2) {
        if (const SACSubclass *object = CClassData::FindObject(found->objects, chain[0])) {
            AppendMembers(items, object->members);
        }
        typed = CClassData::FindMember(found->members, chain[0]);
    } else if (chain.size() == 3) {
        // With three names, as in chain {c, b, A}, c is sought in object b of class A. Nothing is
        // listed directly; only the type of c leads further.
        if (const SACSubclass *object = CClassData::FindObject(found->objects, chain[1]))
            typed = CClassData::FindMember(object->members, chain[0]);
    }
    // Chains of other lengths end here too, as typed is still null. An empty type text must not
    // reach next.back() below.
    if (!typed || typed->TypeText().empty())
        return;
    // If member view of class App has the type "Ui.Panel", the next step has root Ui and chain
    // {Panel, Ui}, and lists the members of object Panel.
    const NameChain next = SplitTypeName(typed->TypeText());
    ChainMemberItems(items, next.back(), next, visits);
}

void CApiModel::FirstClassMemberItems(SyntaxParser::ACItems &items, const NameChain &chain) const
{
    const SACClass *first = m_data.Classes().First();
    if (!first)
        return;
    // Only the length of the chain and, with two names, its nearest name matter. Longer chains
    // list nothing because this strategy follows no types.
    if (chain.size() == 1) {
        AppendMembers(items, first->members);
        for (const SACSubclass &object : first->objects)
            AppendItem(items, object.name, false);
    } else if (chain.size() == 2) {
        if (const SACSubclass *object = CClassData::FindObject(first->objects, chain[0])) {
            AppendMembers(items, object->members);
        }
    }
}

void CApiModel::ParentMemberItems(SyntaxParser::ACItems &items,
                                  const std::wstring &className,
                                  SVisits &visits) const
{
    const SACClass *found = m_data.Classes().Find(className);
    // An unknown parent name ends the climb just as a repeated one does.
    if (!found || !visits.FirstClass(className))
        return;
    // Nothing is filtered by name, so a member declared in both a class and its ancestor is listed
    // twice, the nearer one first.
    AppendMembers(items, found->members);
    if (!found->parent.empty())
        ParentMemberItems(items, found->parent, visits);
}

std::vector<SACMember>
CApiModel::FindSymbols(const std::wstring &sought, std::wstring root, const NameChain *chain) const
{
    SVisits visits;
    switch (m_queries) {
    case EApiQueries::NameChain:
        return ChainFindSymbols(sought, root, chain, visits);
    case EApiQueries::FirstClass:
        return FirstClassFindSymbols(sought, root, chain);
    case EApiQueries::ParentChain:
        return ParentFindSymbols(sought, root, visits);
    }
    return {};
}

std::vector<SACMember> CApiModel::FindSymbols(const std::wstring &sought,
                                              std::wstring className) const
{
    SVisits visits;
    // An empty class name asks for the top level, whichever strategy the model was built with.
    return ParentFindSymbols(sought, className, visits);
}

namespace {

SACMember Described(const std::wstring &name, const std::wstring &description)
{
    SACMember record;
    record.name = name;
    record.description = description;
    return record;
}

// For every object of that name, the first of its members named like the sought name.
void AppendFirstMembers(const std::vector<SACSubclass> &objects,
                        const std::wstring &objectName,
                        const std::wstring &sought,
                        std::vector<SACMember> &result)
{
    // The loop goes on after a match because equal names are all kept: two objects with the same
    // name can give one record each.
    for (const SACSubclass &object : objects) {
        if (object.name != objectName)
            continue;
        if (const SACMember *member = CClassData::FindMember(object.members, sought))
            result.push_back(*member);
    }
}

} // namespace

std::vector<SACMember> CApiModel::ChainFindSymbols(const std::wstring &sought,
                                                   const std::wstring &root,
                                                   const NameChain *chain,
                                                   SVisits &visits) const
{
    std::vector<SACMember> result;
    if (!chain) {
        // A class hides a function of the same name. The function's record is built field by field
        // and marked as a function whatever its own flag says.
        if (const SACClass *found = m_data.Classes().Find(sought)) {
            result.push_back(Described(sought, found->description));
        } else if (const SACMember *function = m_data.Globals().Find(sought)) {
            SACMember record = Described(sought, function->description);
            record.returnType = function->returnType;
            record.usage = function->usage;
            record.paramTexts = function->paramTexts;
            record.isFunction = true;
            result.push_back(std::move(record));
        }
        return result;
    }
    if (!visits.FirstChain(root, *chain))
        return result;
    if (!root.empty()) {
        // With a root given, only a chain of one name is answered. The branches for two and three
        // names below are reached with an empty root.
        const SACClass *found = chain->size() == 1 ? m_data.Classes().Find(root) : nullptr;
        if (!found)
            return result;
        if (const SACSubclass *object = CClassData::FindObject(found->objects, sought))
            result.push_back(Described(sought, object->description));
        // All members of that name are returned, not just the first. A Glowen class with two
        // subclass elements holds its own create and one for each of them, so "create" gives three
        // records.
        for (const SACMember &member : found->members) {
            if (member.name == sought)
                result.push_back(member);
        }
        return result;
    }
    if (chain->size() == 2) {
        const SACClass *found = m_data.Classes().Find((*chain)[1]);
        if (!found)
            return result;
        AppendFirstMembers(found->objects, (*chain)[0], sought, result);
        const SACMember *member = CClassData::FindMember(found->members, (*chain)[0]);
        // Only a callable member is followed, by its return type. If get in class App returns
        // "Node", the search goes on with root Node and chain {Node}, among the objects and
        // members of class Node.
        if (member && member->isFunction && !member->returnType.empty()) {
            const NameChain next = SplitTypeName(member->returnType);
            return ChainFindSymbols(sought, next.back(), &next, visits);
        }
        return result;
    }
    if (chain->size() == 3) {
        const SACClass *found = m_data.Classes().Find((*chain)[2]);
        if (!found)
            return result;
        // Among objects of the same name, those without the member are passed over and the first
        // that has it decides, even when its type text is empty.
        for (const SACSubclass &object : found->objects) {
            if (object.name != (*chain)[1])
                continue;
            const SACMember *member = CClassData::FindMember(object.members, (*chain)[0]);
            if (!member)
                continue;
            if (member->TypeText().empty())
                return result;
            const NameChain next = SplitTypeName(member->TypeText());
            // The root stays empty so that the next step reads the class from the chain: the type
            // "App.Node" becomes {Node, App} and the sought name is looked for in object Node of
            // class App.
            return ChainFindSymbols(sought, std::wstring(), &next, visits);
        }
    }
    return result;
}

std::vector<SACMember> CApiModel::FirstClassFindSymbols(const std::wstring &sought,
                                                        const std::wstring &root,
                                                        const NameChain *chain) const
{
    std::vector<SACMember> result;
    const SACClass *first = m_data.Classes().First();
    if (!first)
        return result;
    // A root that is not empty says the name stands directly in the class; which root it is does
    // not matter. A member is preferred to an object of the same name.
    if (!root.empty()) {
        if (const SACMember *member = CClassData::FindMember(first->members, sought)) {
            result.push_back(*member);
        } else if (const SACSubclass *object = CClassData::FindObject(first->objects, sought)) {
            SACMember record = Described(sought, object->description);
            record.value = object->value;
            result.push_back(std::move(record));
        }
        return result;
    }
    // Guards the index below, since size() - 2 is unsigned and would wrap for a shorter chain.
    if (!chain || chain->size() < 2)
        return result;
    // The root is last in the chain, so this is the name right after it: for {c, b, a} the index
    // is 1 and the object is b.
    AppendFirstMembers(first->objects, (*chain)[chain->size() - 2], sought, result);
    return result;
}

std::vector<SACMember> CApiModel::ParentFindSymbols(const std::wstring &sought,
                                                    const std::wstring &className,
                                                    SVisits &visits) const
{
    std::vector<SACMember> result;
    if (className.empty()) {
        if (const SACMember *function = m_data.Globals().Find(sought))
            result.push_back(*function);
        // The loop visits every class because several may share the name, and each gives a record.
        // They follow a top-level entry of that name, if there is one.
        for (const auto &entry : m_data.Classes()) {
            if (entry.first != sought)
                continue;
            SACMember record = Described(sought, entry.second.description);
            record.type = entry.second.kind;
            result.push_back(std::move(record));
        }
        return result;
    }
    const SACClass *found = m_data.Classes().Find(className);
    if (!found || !visits.FirstClass(className))
        return result;
    // The nearest class wins: a member found here hides those of its ancestors, although
    // ParentMemberItems lists both.
    if (const SACMember *member = CClassData::FindMember(found->members, sought)) {
        result.push_back(*member);
        return result;
    }
    if (!found->parent.empty())
        return ParentFindSymbols(sought, found->parent, visits);
    return result;
}

std::wstring CApiModel::GetMemberType(const std::wstring &dotted) const
{
    if (m_queries != EApiQueries::NameChain)
        return std::wstring();
    const NameChain chain = SplitTypeName(dotted);
    // "App.view" splits into {view, App} and "App.view.el" into {el, view, App}. The class is last
    // and the member first, as the lookups below expect.
    if (chain.size() != 2 && chain.size() != 3)
        return std::wstring();
    const SACClass *found = m_data.Classes().Find(chain.back());
    if (!found)
        return std::wstring();
    const SACMember *member = nullptr;
    if (chain.size() == 2) {
        member = CClassData::FindMember(found->members, chain[0]);
    } else if (const SACSubclass *object = CClassData::FindObject(found->objects, chain[1])) {
        member = CClassData::FindMember(object->members, chain[0]);
    }
    // The type text is returned as it stands and not followed further; an unknown object or member
    // gives an empty string.
    return member ? member->TypeText() : std::wstring();
}

} // namespace PluginLib
} // namespace TE
