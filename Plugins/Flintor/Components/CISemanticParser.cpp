/*
 * Walks the regions of PHP documents with small state machines to learn which properties and types
 * a framework's load calls create. CCISemanticParser records the names loaded through "load" for
 * each variable chain, and the variables assigned from database calls; CCILoadClassSP records
 * load_class assignments. Both only collect while regions arrive and publish in End, where the PHP
 * parser's symbol tree is needed to place types and find enclosing classes. CCIAutoloadsParser
 * works on plain text instead and merges the autoloaded names into the common "this" table.
 */
#include "CISemanticParser.h"

#include "Interface/IGRStructure.h"
#include "Interface/IParserComponent.h"
#include "Interface/IStatesRegistry.h"
#include "Lib/GRBase/SRegion.h"
#include "Lib/GRBase/reader.h"
#include "PluginLib/Framework/SymbolLookup.h"

#include <QFile>
#include <QRegularExpression>
#include <QString>

#include <algorithm>

namespace TE {
namespace Flintor {

using Base::CTextPoint;
using SyntaxParser::IRegionKinds;
using SyntaxParser::SRegion;

namespace {

std::wstring Lower(const std::wstring &text)
{
    return QString::fromStdWString(text).toLower().toStdWString();
}

std::wstring WithoutBlanks(std::wstring text)
{
    // Chain text is used as a table key, so "this -> blog" and "this->blog" must come out equal.
    text.erase(std::remove_if(text.begin(), text.end(),
                              [](wchar_t c) { return c == L' ' || c == L'\n' || c == L'\t' || c == L'\r'; }),
               text.end());
    return text;
}

const std::map<std::wstring, std::wstring> &ResultClasses()
{
    static const std::map<std::wstring, std::wstring> classes = {{L"query", L"CI_DB_result"},
                                                                  {L"get", L"CI_DB_result"},
                                                                  {L"get_where", L"CI_DB_result"},
                                                                  {L"getwhere", L"CI_DB_result"}};
    return classes;
}

SyntaxParser::CSymbolRecordTree *TreeOf(const boost::weak_ptr<SyntaxParser::ISemanticParserBase> &part)
{
    // The PHP parser is held weakly; once it is gone the result is null, and both End paths then
    // skip their work on the tree.
    const auto parser = part.lock();
    return parser ? parser->GetSymbolTree() : nullptr;
}

} // namespace

// --- region roles -------------------------------------------------------------------------

bool CCIRegionRoles::Is(const SRegion &region, int role) const
{
    // Without region kinds, or for a region that has no kind, no role applies. The predicates
    // built on this test therefore need no null checks of their own.
    return m_pKinds && region.m_pKind && m_pKinds->IsRole(region.m_pKind, IRegionKinds::EPhpRole(role));
}

bool CCIRegionRoles::IsVariable(const SRegion &region) const { return Is(region, IRegionKinds::PhpVariableName); }
bool CCIRegionRoles::IsSigil(const SRegion &region) const { return Is(region, IRegionKinds::PhpVariablePrefix); }
bool CCIRegionRoles::IsIdentifier(const SRegion &region) const
{
    return Is(region, IRegionKinds::PhpCalledFunctionName);
}
bool CCIRegionRoles::IsMemberName(const SRegion &region) const
{
    // A name after "->" that no "(" follows is a plain word.
    return m_pKinds && region.m_pKind && region.m_pKind == m_pKinds->GetPhpRole(IRegionKinds::PhpKeyword);
}
bool CCIRegionRoles::IsArrow(const SRegion &region) const { return Is(region, IRegionKinds::PhpObjectOperator); }
bool CCIRegionRoles::IsAssignment(const SRegion &region) const { return Is(region, IRegionKinds::PhpAssignment); }
bool CCIRegionRoles::IsStatementEnd(const SRegion &region) const
{
    return Is(region, IRegionKinds::PhpStatementEnd);
}
bool CCIRegionRoles::IsOpenBracket(const SRegion &region) const { return Is(region, IRegionKinds::PhpOpenBracket); }
bool CCIRegionRoles::IsCloseBracket(const SRegion &region) const
{
    return Is(region, IRegionKinds::PhpCloseBracket);
}
bool CCIRegionRoles::IsString(const SRegion &region) const { return Is(region, IRegionKinds::PhpString); }
bool CCIRegionRoles::IsOpenQuote(const SRegion &region) const { return Is(region, IRegionKinds::PhpOpenQuote); }
bool CCIRegionRoles::IsArgumentPunctuation(const SRegion &region) const
{
    return Is(region, IRegionKinds::PhpComma) || Is(region, IRegionKinds::PhpOpenQuote)
           || Is(region, IRegionKinds::PhpCloseQuote);
}

// --- the semantic parser ------------------------------------------------------------------

CCISemanticParser::CCISemanticParser(const boost::shared_ptr<SyntaxParser::ISemanticParserBase> &phpParser,
                                     IRegionKinds *kinds,
                                     CCIMemberTables *tables)
    : CStateRegionHandlerBase(L"CCISemanticParser")
    , m_roles(kinds)
    , m_phpParser(phpParser)
    , m_pTables(tables)
{}

bool CCISemanticParser::Begin(const SyntaxParser::SDocChange &change,
                              const boost::shared_ptr<SyntaxParser::IReader> &reader)
{
    if (CStateRegionHandlerBase::Begin(change, reader))
        return true;
    // When the base has not accepted the change, one whose two points lie on the same line is
    // declined here, and one that spans lines starts a fresh pass.
    if (change.m_ptFirst.y == change.m_ptSecond.y)
        return false;
    BeginPass();
    return true;
}

void CCISemanticParser::BeginPass()
{
    m_nState = 0;
    m_nDepth = 0;
    // The table is rebuilt from nothing in each pass, since End replaces the document's stored
    // table with it.
    m_variables.clear();
    m_bFirstString = false;
    m_sName.clear();
    m_sAlias.clear();
    m_bAssignment = false;
    // Positions of an earlier text mean nothing in this one.
    m_records.clear();
}

void CCISemanticParser::End()
{
    // Types are set from the records of this pass. The variable table is then published even when
    // it is empty, which clears what an earlier pass had stored for the path.
    ApplyResultTypes();
    if (m_pTables && GetDocument())
        m_pTables->SetDocumentTable(GetDocument()->GetPathName(), m_variables);
}

int CCISemanticParser::OnRegion(const SRegion &region)
{
    // The variable's name region stands for the variable; its "$" is passed over.
    if (!m_roles.IsSigil(region))
        Step(region);
    return 0;
}

// States: 0 waits for a variable, 1 follows the variable, 2 follows an arrow, 3 follows a member,
// 4 skips a bracketed part, 5 follows "load", 6 expects the loader's method, 7 reads its
// arguments, and 8 follows "db" within an assignment. For $this->load->model('user') the path is
// 0, 1, 2, 5, 6, 7 and back to 0.
void CCISemanticParser::Step(const SRegion &region)
{
    // The loop runs at most twice for a region, because a restart goes to state 0 and state 0
    // never asks for another.
    for (;;) {
        bool restart = false;
        switch (m_nState) {
        case 0:
            if (m_roles.IsVariable(region)) {
                m_sVariable = TextOf(region);
                m_chainStart = region.m_ptStart;
                m_nState = 1;
            } else if (m_roles.IsStatementEnd(region)) {
                // The end of the statement ends the assignment, so a later $this->db->get() with
                // no target of its own is not credited to the earlier variable.
                m_bAssignment = false;
            }
            break;
        case 1:
            if (m_roles.IsArrow(region)) {
                m_arrowStart = region.m_ptStart;
                m_nState = 2;
            } else if (m_roles.IsAssignment(region)) {
                // The target is saved separately because the chain on the right overwrites the
                // variable and its start. The state stays 1: in $q = $this->db->get() the next
                // variable fits neither branch, restarts, and opens the new chain.
                m_sAssigned = m_sVariable;
                m_assignedStart = m_chainStart;
                m_bAssignment = true;
            } else {
                restart = true;
            }
            break;
        case 2:
            if (m_roles.IsMemberName(region)) {
                const std::wstring name = Lower(TextOf(region));
                // "load" is taken in any chain, "db" only while an assignment is open. Other names
                // just lengthen the chain.
                if (name == L"load")
                    m_nState = 5;
                else if (m_bAssignment && name == L"db")
                    m_nState = 8;
                else
                    m_nState = 3;
            } else if (m_roles.IsIdentifier(region)) {
                // A called method is part of the chain too; state 3 then meets its opening
                // bracket.
                m_nState = 3;
            } else {
                restart = true;
            }
            break;
        case 3:
            if (m_roles.IsArrow(region)) {
                // The arrow position moves on with each link, so at "load" it marks the end of the
                // owner: $this->blog->load gives the owner "this->blog".
                m_arrowStart = region.m_ptStart;
                m_nState = 2;
            } else if (m_roles.IsOpenBracket(region)) {
                const std::wstring text = TextOf(region);
                // Only the last character of the region's text identifies the bracket, with "("
                // assumed for an empty text.
                m_cBracket = text.empty() ? L'(' : text.back();
                m_nDepth = 1;
                m_nState = 4;
            } else {
                restart = true;
            }
            break;
        case 4:
            if (m_roles.IsOpenBracket(region)) {
                const std::wstring text = TextOf(region);
                // Only brackets of the kind that opened the part are counted. In f(a[1], (b)) the
                // depth goes 1, 2, 1, 0 and the square brackets are ignored.
                if (!text.empty() && text.back() == m_cBracket)
                    ++m_nDepth;
            } else if (m_roles.IsCloseBracket(region)) {
                const std::wstring text = TextOf(region);
                const wchar_t closer = m_cBracket == L'(' ? L')' : m_cBracket == L'[' ? L']' : L'}';
                // At depth zero the chain goes on in state 3, so an arrow after the call or index
                // is still followed.
                if (!text.empty() && text.back() == closer && --m_nDepth == 0)
                    m_nState = 3;
            }
            break;
        case 5:
            if (m_roles.IsArrow(region))
                m_nState = 6;
            else
                restart = true;
            break;
        case 6:
            if (m_roles.IsIdentifier(region)) {
                const std::wstring name = Lower(TextOf(region));
                // Other loader methods, such as view, add no property, so the search starts over.
                m_nState = name == L"library" || name == L"model" ? 7 : 0;
            } else {
                restart = true;
            }
            break;
        case 7:
            if (m_roles.IsString(region)) {
                const std::wstring text = Lower(TextOf(region));
                // The first string is the loaded name. Each later one overwrites the alias, so the
                // last string before the closing bracket counts.
                if (!m_bFirstString) {
                    m_sName = text;
                    m_bFirstString = true;
                } else {
                    m_sAlias = text;
                }
            } else if (m_roles.IsCloseBracket(region)) {
                // The load is stored at the first closing bracket, and the strings are cleared so
                // that the next call does not inherit an alias.
                StoreVariableLoad(m_sAlias, m_sName);
                m_bFirstString = false;
                m_sName.clear();
                m_sAlias.clear();
                m_nState = 0;
            } else if (!m_roles.IsOpenBracket(region) && !m_roles.IsArgumentPunctuation(region)) {
                // An argument such as a variable gives no name to record, so the call is dropped
                // and the region is tried as the start of a new chain.
                restart = true;
            }
            break;
        case 8:
            if (m_roles.IsIdentifier(region)) {
                const auto found = ResultClasses().find(Lower(TextOf(region)));
                // In $q = $this->db->get('t') the record names q, at the position where q was
                // assigned, with the type CI_DB_result. Only the first call after "db" is looked
                // up; any other method there records nothing.
                if (found != ResultClasses().end())
                    m_records.push_back(SResultRecord{Lower(m_sAssigned), m_assignedStart, found->second});
                m_nState = 0;
            } else if (!m_roles.IsArrow(region)) {
                restart = true;
            }
            break;
        }
        // The assignment flag deliberately survives a restart, because the chain on the right of
        // "=" itself begins with one and state 8 depends on the flag.
        if (!restart)
            return;
        // Restart: the same region again from the first state.
        m_nState = 0;
        m_bFirstString = false;
        m_sName.clear();
        m_sAlias.clear();
    }
}

void CCISemanticParser::StoreVariableLoad(const std::wstring &alias, const std::wstring &name)
{
    // The text runs from the variable's name to the arrow before "load", so the key has no "$":
    // $this->load->library('email') is stored under "this".
    const std::wstring key = WithoutBlanks(Text(m_chainStart, m_arrowStart));
    std::wstring member = name;
    const std::size_t slash = member.find_last_of(L"/\\");
    // Only the last path part names the member: "blog/user_model" becomes "user_model". A name
    // ending in a slash becomes empty and is not stored.
    if (slash != std::wstring::npos)
        member = member.substr(slash + 1);
    if (member.empty() || key.empty())
        return;
    // The class is taken before the alias replaces the member: model('user_model', 'users') gives
    // member "users" of class "user_model".
    const std::wstring memberClass = member;
    if (!alias.empty())
        member = alias;
    // If a member is loaded twice on the same chain, the first class stays.
    m_variables[key].emplace(member, memberClass);
}

void CCISemanticParser::ApplyResultTypes()
{
    SyntaxParser::CSymbolRecordTree *tree = TreeOf(m_phpParser);
    IRegionKinds *kinds = m_roles.GetKinds();
    if (!tree || !kinds)
        return;
    // The lookup is told which region kind denotes a variable, so the kinds are required as well
    // as the tree.
    const SyntaxParser::ISynRegion *variableKind = kinds->GetPhpRole(IRegionKinds::PhpVariableName);
    for (const SResultRecord &record : m_records)
        PluginLib::SetVariableType(*tree, record.position, record.variable, record.type, variableKind);
}

// --- load_class ---------------------------------------------------------------------------

CCILoadClassSP::CCILoadClassSP(IRegionKinds *kinds,
                               const boost::shared_ptr<SyntaxParser::ISemanticParserBase> &phpParser,
                               CCIClassMembers *members)
    : CStateRegionHandlerBase(L"CCILoadClassSP")
    , m_roles(kinds)
    , m_phpParser(phpParser)
    , m_pMembers(members)
{}

void CCILoadClassSP::BeginPass()
{
    m_nState = 0;
    m_sName.clear();
    m_records.clear();
    m_bSelf = false;
}

int CCILoadClassSP::OnRegion(const SRegion &region)
{
    if (!m_roles.IsSigil(region))
        Step(region);
    return 0;
}

// States: 0 waits for a variable, 1 and 4 expect "=", 2 expects the arrow after "this", 3 expects
// the property, 5 expects load_class, and 6 expects its first string. Unlike the other parser, a
// region that breaks the pattern is not tried again from state 0.
void CCILoadClassSP::Step(const SRegion &region)
{
    switch (m_nState) {
    case 0:
        if (m_roles.IsVariable(region)) {
            m_sName = Lower(TextOf(region));
            m_bSelf = m_sName == L"this";
            m_start = region.m_ptStart;
            m_end = region.m_ptEnd;
            // "this" must be followed by a property before the assignment, while any other
            // variable is itself the target.
            m_nState = m_bSelf ? 2 : 1;
        }
        break;
    case 1:
    case 4:
        m_nState = m_roles.IsAssignment(region) ? 5 : 0;
        break;
    case 2:
        m_nState = m_roles.IsArrow(region) ? 3 : 0;
        break;
    case 3:
        if (m_roles.IsMemberName(region)) {
            // The property replaces "this" as the name and position of the record; the self flag
            // keeps the fact that it belongs to the object.
            m_sName = Lower(TextOf(region));
            m_start = region.m_ptStart;
            m_end = region.m_ptEnd;
            m_nState = 4;
        } else {
            m_nState = 0;
        }
        break;
    case 5:
        if (m_roles.IsIdentifier(region))
            m_nState = Lower(TextOf(region)) == L"load_class" ? 6 : 0;
        else if (TextOf(region) != L"&")
            // The "&" of an assignment by reference is passed over.
            m_nState = 0;
        break;
    case 6:
        if (m_roles.IsString(region)) {
            // $this->cfg =& load_class('Config') gives a record with name "cfg", class "config"
            // and the self flag set. Further arguments are not read.
            m_records.push_back(SRecord{m_start, m_end, m_sName, Lower(TextOf(region)), m_bSelf});
            m_nState = 0;
        } else if (!m_roles.IsOpenBracket(region) && !m_roles.IsOpenQuote(region)) {
            m_nState = 0;
        }
        break;
    }
}

void CCILoadClassSP::End()
{
    SyntaxParser::CSymbolRecordTree *tree = TreeOf(m_phpParser);
    IRegionKinds *kinds = m_roles.GetKinds();
    if (!tree || !kinds || !m_pMembers)
        return;
    const SyntaxParser::ISynRegion *classKind = kinds->GetPhpSymbolKind(IRegionKinds::SymbolClass);
    for (const SRecord &record : m_records) {
        // Assignments to plain variables are recorded but give no class a member.
        if (!record.self)
            continue;
        // The walk goes outwards from the innermost symbol at the assignment, typically a method,
        // to the nearest enclosing class. It stops before the root, so an assignment outside a
        // class adds nothing.
        for (int symbol = PluginLib::FindInnermostSymbol(*tree, record.start);
             symbol != SyntaxParser::CSymbolRecordTree::npos && symbol != tree->Root();
             symbol = tree->GetParent(symbol)) {
            if ((*tree)[symbol].GetTokenKind() == classKind) {
                m_pMembers->AddMember((*tree)[symbol].GetName(), record.name, record.className);
                // Stopping at the first class keeps the member from also reaching symbols further
                // out.
                break;
            }
        }
    }
}

// --- the autoload configuration ---------------------------------------------------------

CCIAutoloadsParser::CCIAutoloadsParser(CCIMemberTables *tables)
    : m_pTables(tables)
{}

void CCIAutoloadsParser::InitComponent(SyntaxParser::IGRDocument *document)
{
    if (!document)
        return;
    // The slot uses this object, so the connection must not outlive it; it is kept in a member for
    // that reason.
    m_connection = document->sigParsed.connect(
        [this](SyntaxParser::IGRDocument *parsed) { OnDocumentParsed(parsed); });
}

void CCIAutoloadsParser::OnDocumentParsed(SyntaxParser::IGRDocument *document)
{
    if (!document)
        return;
    const auto reader = document->GetReader();
    if (reader)
        ReadText(m_pTables, reader->GetWholeText());
}

// Comments are removed before matching so that a commented-out autoload list contributes no names.
std::wstring CCIAutoloadsParser::StripComments(const std::wstring &text)
{
    std::wstring result;
    result.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        if (text.compare(at, 2, L"/*") == 0) {
            const std::size_t end = text.find(L"*/", at + 2);
            at = end == std::wstring::npos ? text.size() : end + 2;
        } else if (text.compare(at, 2, L"//") == 0) {
            const std::size_t end = text.find(L'\n', at + 2);
            // The line break is removed together with the line comment; the entry pattern allows
            // for this because it accepts blanks without requiring them.
            at = end == std::wstring::npos ? text.size() : end + 1;
        } else {
            result += text[at++];
        }
    }
    return result;
}

MemberTable CCIAutoloadsParser::ParseAutoloads(const std::wstring &text)
{
    // The fourth group holds everything from after "array" up to the semicolon: for array('email',
    // 'cart'); it is the bracketed list, which may span lines.
    static const QRegularExpression entry(
        QStringLiteral("\\$autoload\\[\\s*(\"|')(libraries|model)(\"|')\\s*]\\s*=\\s*array([^;]*);"));
    static const QRegularExpression quoted(QStringLiteral("(\"|')([^\"']*)(\"|')"));
    MemberTable names;
    const QString source = QString::fromStdWString(text);
    QRegularExpressionMatchIterator entries = entry.globalMatch(source);
    while (entries.hasNext()) {
        const QRegularExpressionMatch match = entries.next();
        const QString contents = source.mid(match.capturedStart(4), match.capturedEnd(0) - match.capturedStart(4));
        QRegularExpressionMatchIterator items = quoted.globalMatch(contents);
        while (items.hasNext()) {
            // Only the text between quotes is taken, so brackets and commas drop out. 'Email'
            // gives the entry "email" with class "email", blank names are skipped, and repeats
            // collapse in the map.
            const std::wstring name = items.next().captured(2).trimmed().toLower().toStdWString();
            if (!name.empty())
                names.emplace(name, name);
        }
    }
    return names;
}

void CCIAutoloadsParser::ReadText(CCIMemberTables *tables, const std::wstring &text)
{
    // Merging keeps what "this" already has, so autoloading "lang" does not replace its built-in
    // class "Language". Names from earlier reads stay until ResetThisTable runs.
    if (tables)
        tables->MergeIntoThis(ParseAutoloads(StripComments(text)));
}

void CCIAutoloadsParser::ReadFile(CCIMemberTables *tables, const std::wstring &path)
{
    QFile file(QString::fromStdWString(path));
    // A file that cannot be opened leaves the tables unchanged.
    if (!file.open(QIODevice::ReadOnly))
        return;
    ReadText(tables, QString::fromUtf8(file.readAll()).toStdWString());
}

} // namespace Flintor
} // namespace TE
