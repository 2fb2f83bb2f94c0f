/*
 * Keeps the shared tables behind property completion and turns class names into project classes.
 * Variable tables are held per document, with one common table for "this", and GetTablesFor joins
 * the two only in the copy it returns, so the stored tables stay as they were. Class members lie
 * in a second store with its own defaults. Both stores are read and changed only through their
 * Set, Update and Read calls. The resolver searches the PHP symbol store it took in Init, so Init
 * has to run before Resolve can find anything.
 */
#include "CIMemberTables.h"

#include "Interface/IApplication.h"
#include "Interface/IParserComponent.h"
#include "Interface/IPlugin.h"
#include "Interface/IStatesRegistry.h"
#include "Interface/ISymbolStore.h"
#include "PluginLib/ComponentQuery.h"

#include <boost/make_shared.hpp>

#include <QString>

namespace TE {
namespace Flintor {

namespace {

const wchar_t kThis[] = L"this";

std::wstring Lower(const std::wstring &text)
{
    return QString::fromStdWString(text).toLower().toStdWString();
}

} // namespace

void MergeMembers(MemberTable &to, const MemberTable &from)
{
    // A map's insert leaves a present key alone, so the table that is filled first decides a
    // name's class: with "db" already in the target, a "db" from the source is dropped.
    for (const auto &member : from)
        to.insert(member);
}

// --- the variables' properties --------------------------------------------------------

const MemberTable &CCIMemberTables::BuiltInThis()
{
    // The class names need not match the project's spelling, since Resolve lower-cases both sides:
    // "Loader" there finds a class Loader or CI_Loader.
    static const MemberTable table = {
        {L"benchmark", L"benchmark"},   {L"calendar", L"calendar"},
        {L"cart", L"cart"},             {L"config", L"config"},
        {L"email", L"email"},           {L"encrypt", L"encrypt"},
        {L"upload", L"upload"},         {L"form_validation", L"form_validation"},
        {L"ftp", L"ftp"},               {L"table", L"table"},
        {L"image_lib", L"image_lib"},   {L"input", L"input"},
        {L"load", L"Loader"},           {L"lang", L"Language"},
        {L"output", L"output"},         {L"pagination", L"pagination"},
        {L"session", L"session"},       {L"trackback", L"trackback"},
        {L"parser", L"parser"},         {L"typography", L"typography"},
        {L"unit", L"Unit_test"},        {L"uri", L"uri"},
        {L"agent", L"User_agent"},      {L"xmlrpc", L"xmlrpc"},
        {L"xmlrpcs", L"xmlrpcs"},       {L"zip", L"zip"},
        {L"db", L"DB_query_builder"},   {L"dbutil", L"DB_utility"},
        {L"dbforge", L"DB_forge"},
    };
    return table;
}

CCIMemberTables::CCIMemberTables()
{
    ResetThisTable();
}

void CCIMemberTables::ResetThisTable()
{
    m_data.Update([](SData &data) {
        data.self.clear();
        data.self.emplace(kThis, BuiltInThis());
    });
}

void CCIMemberTables::MergeIntoThis(const MemberTable &members)
{
    // Indexing creates the "this" entry if it is missing. Built-in classes win over later ones
    // because ResetThisTable puts them in first.
    m_data.Update([&members](SData &data) { MergeMembers(data.self[kThis], members); });
}

void CCIMemberTables::SetDocumentTable(const std::wstring &path, const VariableTable &table)
{
    // The whole table is assigned, not merged, so a property whose load call has left the document
    // goes with the next recorded pass.
    m_data.Update([&](SData &data) { data.documents[path] = table; });
}

VariableTable CCIMemberTables::GetTablesFor(const std::wstring &path) const
{
    return m_data.Read([&path](const SData &data) {
        VariableTable table;
        const auto document = data.documents.find(path);
        if (document != data.documents.end())
            table = document->second;
        const auto self = data.self.find(kThis);
        // The document's table is copied before this merge, which gives its entries priority.
        // Indexing adds "this" even for a path that has recorded nothing, so such a document still
        // gets the common members.
        if (self != data.self.end())
            MergeMembers(table[kThis], self->second);
        return table;
    });
}

// --- the members load_class gives a class ---------------------------------------------

CCIClassMembers::CCIClassMembers()
{
    ResetDefaults();
}

void CCIClassMembers::ResetDefaults()
{
    // Set replaces the whole map, so members added for other classes by AddMember are dropped as
    // well.
    m_classes.Set({{L"Controller",
                    {{L"config", L"Config"},
                     {L"input", L"Input"},
                     {L"benchmark", L"Benchmark"},
                     {L"uri", L"URI"},
                     {L"output", L"Output"},
                     {L"lang", L"Language"},
                     {L"router", L"Router"}}}});
}

void CCIClassMembers::AddMember(const std::wstring &className,
                                const std::wstring &member,
                                const std::wstring &memberClass)
{
    m_classes.Update([&](std::map<std::wstring, MemberTable> &classes) {
        classes[className].emplace(member, memberClass);
    });
}

MemberTable CCIClassMembers::GetMembers(const std::wstring &className) const
{
    return m_classes.Read([&className](const std::map<std::wstring, MemberTable> &classes) {
        const auto found = classes.find(className);
        return found != classes.end() ? found->second : MemberTable();
    });
}

// --- the project class of a property --------------------------------------------------

void CCIClassResolver::Init(SDK::IApplication *app)
{
    SyntaxParser::IParserComponent *parser
        = SDK::QueryComponent<SyntaxParser::IParserComponent>(app, L"IParserComponent").get();
    m_pKinds = parser->GetRegionKinds();
    SyntaxParser::IGRPhpServices *php = parser->GetPhpServices();
    // Without PHP services the store stays null, and Resolve then answers every name with an empty
    // string.
    m_pStore = php ? php->GetSymbolStore(0) : nullptr;
}

std::wstring CCIClassResolver::Resolve(const std::wstring &name) const
{
    if (!m_pStore || !m_pKinds)
        return std::wstring();
    const std::wstring lower = Lower(name);
    // The prefix is in lower case because it is compared with lower-cased symbol names: "Email"
    // gives "email" and "ci_email", and the second matches a class CI_Email.
    const std::wstring prefixed = L"ci_" + lower;
    for (const SyntaxParser::GRSymbolPtr &symbol :
         m_pStore->GetSymbolsOfKind(m_pKinds->GetPhpSymbolKind(SyntaxParser::IRegionKinds::SymbolClass))) {
        if (!symbol)
            continue;
        const std::wstring symbolName = Lower(symbol->GetName());
        // Store order decides when both forms exist. The class name is returned in its declared
        // spelling, not the lower-cased one.
        if (symbolName == lower || symbolName == prefixed)
            return symbol->GetName();
    }
    return std::wstring();
}

// --- items ----------------------------------------------------------------------------

SyntaxParser::ACItemPtr CCIACItemFactory::CreateItem(const std::wstring &text) const
{
    return boost::make_shared<CCIACItemBase>(text, GetIcon(), GetApp());
}

} // namespace Flintor
} // namespace TE
