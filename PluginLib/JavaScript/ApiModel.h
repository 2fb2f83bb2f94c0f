#pragma once
// The programming interface of a JavaScript framework, read once from its plug-in's data
// file into the kit's class model and only read afterwards: classes with their members
// and named objects, top-level functions and variables, call forms with typed parameters.
//
// Three reading grammars share the model: Kinetra's (class, subclass, subchild, function,
// method, member, event; Glowen's is the same with "create" and "extend" members and its
// own function attributes), Spinal's (class, object, globalf, globalv, function, member)
// and Facetry's (class, interface, directive, method, property, function, member in three
// reading modes). Three query strategies answer the completion, tooltip and help
// questions: the name chain (a class by the root name, its objects and members by the
// chain, type texts followed), the first class (Spinal: only the class of the smallest
// name, no type texts followed), and the parent chain (Facetry: a class's members, then
// its ancestors').
//
// Names compare exactly. Equal names are all kept, the first-read one found first. No
// query recurses without end: each remembers what it followed.

#include "JavaScript/ClassData.h"
#include "JavaScript/JsDataFile.h"
#include "JavaScript/NameChain.h"

#include "Interface/IACManager.h"
#include "PluginLib/XmlSaxParser.h"

#include <QIcon>
#include <QString>

#include <boost/make_shared.hpp>

#include <string>
#include <vector>

namespace TE {
namespace SDK {
class IApplication;
class IPlugin;
} // namespace SDK

namespace PluginLib {

// The frameworks' names for the model's records.
using SACParam = SJsParam;
using SACSignature = SJsSignature;
using SACMember = SJsMember;
using SACSubclass = SJsObject;
using SACClass = SJsClass;

// The records of the elements the plug-ins' data files write alike. A top-level
// "globalf" (a function) or "globalv": name, descr and def.
SACMember ReadApiGlobal(const XML::SXmlElement &element);
// A member: name, value and type; function says whether it is called.
SACMember ReadApiMember(const XML::SXmlElement &element, bool function);
// A named object: name, desc and the value of the attribute valueName.
SACSubclass ReadApiObject(const XML::SXmlElement &element, const wchar_t *valueName = L"value");

enum class EApiGrammar {
    Kinetra, // class, subclass, subchild, function (desc, value), method, member, event
    Glowen,  // Kinetra's, with create and extend members, function (descr, def)
    Spinal,  // class, object (Value), globalf, globalv, function and member (flag by type)
    Facetry  // class, interface, directive, method, property, function, member, parent
};

enum class EApiQueries {
    NameChain,  // a class by the root name, through its objects and members' type texts
    FirstClass, // the first class only, the root name not compared
    ParentChain // a class by name, then its parents
};

class CApiModel : public XML::IXmlElementHandler
{
public:
    // dataPath: the data file below the application folder
    // ("/Plugins/KinetraData/rjsac.xml").
    CApiModel(EApiGrammar grammar, EApiQueries queries, std::wstring dataPath);
    ~CApiModel() override;
    CApiModel(const CApiModel &) = delete;
    CApiModel &operator=(const CApiModel &) = delete;

    // Keeps the application, reads the data file below its folder and keeps the
    // component (which gives every item its icon), in every case. A missing file leaves
    // the model empty; malformed XML ends the reading with what came before the fault.
    void LoadData(SDK::IApplication *app, SDK::IPlugin *component);
    // Reads a file at a full path into the model, as LoadData does.
    EDataFileRead LoadFile(const QString &path);

    void StartElement(const XML::SXmlElement &element) override;
    void EndElement(const XML::SXmlElement &) override {}

    // The top level: an item per function or variable, then one per class, each in name
    // order (equal names in reading order).
    void GetAllItems(SyntaxParser::ACItems &items) const;
    // The items reachable from the root class through the chain (nearest name first,
    // the root last). With the parent chain the root is the class whose members, and
    // its ancestors', are listed; the chain is not read.
    void GetMemberItems(SyntaxParser::ACItems &items, std::wstring root, NameChain chain) const;
    // The parent chain's form: the class's members, then its ancestors'.
    void GetMemberItems(SyntaxParser::ACItems &items, std::wstring className) const;
    // Copies of the records that describe the sought name in that context; chain null
    // for a name without one. With the parent chain the root is the class to look in
    // (empty: the top level) and the chain is not read.
    std::vector<SACMember>
    FindSymbols(const std::wstring &sought, std::wstring root, const NameChain *chain) const;
    // The parent chain's form.
    std::vector<SACMember> FindSymbols(const std::wstring &sought, std::wstring className) const;
    // The type text of a dotted member reference ("Class.member" or
    // "Class.object.member"); empty for anything else, and with other strategies than
    // the name chain.
    std::wstring GetMemberType(const std::wstring &dotted) const;

    const CClassData &GetData() const { return m_data; }
    EApiGrammar GetGrammar() const { return m_grammar; }
    EApiQueries GetQueries() const { return m_queries; }
    SDK::IApplication *GetApp() const { return m_pApp; }
    SDK::IPlugin *GetComponent() const { return m_pComponent; }
    const std::wstring &GetDataPath() const { return m_sDataPath; }

protected:
    // A function item for a callable record, a plain item for anything else.
    virtual SyntaxParser::ACItemPtr
    MakeItem(const std::wstring &name, bool function, const QIcon &icon) const = 0;

private:
    struct SVisits;

    void ReadKinetra(const XML::SXmlElement &element);
    void ReadSpinal(const XML::SXmlElement &element);
    void ReadFacetry(const XML::SXmlElement &element);

    void AppendItem(SyntaxParser::ACItems &items, const std::wstring &name, bool function) const;
    void AppendMembers(SyntaxParser::ACItems &items, const std::vector<SACMember> &members) const;
    void ChainMemberItems(SyntaxParser::ACItems &items,
                          const std::wstring &root,
                          const NameChain &chain,
                          SVisits &visits) const;
    void FirstClassMemberItems(SyntaxParser::ACItems &items, const NameChain &chain) const;
    void ParentMemberItems(SyntaxParser::ACItems &items,
                           const std::wstring &className,
                           SVisits &visits) const;
    std::vector<SACMember> ChainFindSymbols(const std::wstring &sought,
                                            const std::wstring &root,
                                            const NameChain *chain,
                                            SVisits &visits) const;
    std::vector<SACMember> FirstClassFindSymbols(const std::wstring &sought,
                                                 const std::wstring &root,
                                                 const NameChain *chain) const;
    std::vector<SACMember> ParentFindSymbols(const std::wstring &sought,
                                             const std::wstring &className,
                                             SVisits &visits) const;

    int m_nAlive = 10;
    EApiGrammar m_grammar;
    EApiQueries m_queries;
    std::wstring m_sDataPath;
    SDK::IPlugin *m_pComponent = nullptr;
    SDK::IApplication *m_pApp = nullptr;
    CClassData m_data;
    // Facetry's reading mode: 0 class level, 1 in a member of the current class, 2 in a
    // top-level entry.
    int m_nMode = 0;
};

// A plug-in's items getter: the model with the plug-in's plain and function item
// classes, each made as Item(name, icon, application).
template<class TPlainItem, class TFunctionItem> class CApiItemsGetter : public CApiModel
{
public:
    using CApiModel::CApiModel;

protected:
    SyntaxParser::ACItemPtr
    MakeItem(const std::wstring &name, bool function, const QIcon &icon) const override
    {
        if (function)
            return boost::make_shared<TFunctionItem>(name, icon, GetApp());
        return boost::make_shared<TPlainItem>(name, icon, GetApp());
    }
};

} // namespace PluginLib
} // namespace TE
