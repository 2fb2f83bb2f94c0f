#pragma once
// What the PHP code of a Flintor application tells about controller properties, learnt
// during the parser's passes: the names load calls give a variable
// ($this->load->library('email')), the database results assigned from $this->db
// ($query = $this->db->get(...)), the members load_class gives a class, and the
// libraries and models the autoload configuration names.

#include "CIMemberTables.h"

#include "Interface/Component.h"
#include "Interface/ISemanticParser.h"
#include "PluginLib/Framework/StateRegionHandlerBase.h"

#include <boost/signals2/connection.hpp>
#include <boost/weak_ptr.hpp>

#include <string>
#include <vector>

namespace TE {
namespace SyntaxParser {
class IGRDocument;
class IRegionKinds;
} // namespace SyntaxParser

namespace Flintor {

// Shared by the two region handlers: the roles of the regions they compare.
class CCIRegionRoles
{
public:
    explicit CCIRegionRoles(SyntaxParser::IRegionKinds *kinds)
        : m_pKinds(kinds)
    {}
    bool IsVariable(const SyntaxParser::SRegion &region) const;
    bool IsSigil(const SyntaxParser::SRegion &region) const;
    // The name of a called function or method.
    bool IsIdentifier(const SyntaxParser::SRegion &region) const;
    // A property name after "->".
    bool IsMemberName(const SyntaxParser::SRegion &region) const;
    bool IsArrow(const SyntaxParser::SRegion &region) const;
    bool IsAssignment(const SyntaxParser::SRegion &region) const;
    bool IsStatementEnd(const SyntaxParser::SRegion &region) const;
    bool IsOpenBracket(const SyntaxParser::SRegion &region) const;
    bool IsCloseBracket(const SyntaxParser::SRegion &region) const;
    bool IsString(const SyntaxParser::SRegion &region) const;
    bool IsOpenQuote(const SyntaxParser::SRegion &region) const;
    // What stands between a call's arguments besides them: commas and quotes.
    bool IsArgumentPunctuation(const SyntaxParser::SRegion &region) const;
    SyntaxParser::IRegionKinds *GetKinds() const { return m_pKinds; }

private:
    bool Is(const SyntaxParser::SRegion &region, int role) const;
    SyntaxParser::IRegionKinds *m_pKinds;
};

class CCISemanticParser : public PluginLib::CStateRegionHandlerBase
{
public:
    CCISemanticParser(const boost::shared_ptr<SyntaxParser::ISemanticParserBase> &phpParser,
                      SyntaxParser::IRegionKinds *kinds,
                      CCIMemberTables *tables);

    struct SResultRecord
    {
        std::wstring variable;
        Base::CTextPoint position;
        std::wstring type;
    };

    // A whole pass, or one whose change spans more than a line.
    bool Begin(const SyntaxParser::SDocChange &change,
               const boost::shared_ptr<SyntaxParser::IReader> &reader) override;
    // The result types into the symbol tree, the variable table into the member tables.
    void End() override;
    int OnRegion(const SyntaxParser::SRegion &region) override;

    const VariableTable &GetVariableTable() const { return m_variables; }
    const std::vector<SResultRecord> &GetResultRecords() const { return m_records; }

protected:
    void BeginPass() override;

private:
    void Step(const SyntaxParser::SRegion &region);
    void StoreVariableLoad(const std::wstring &alias, const std::wstring &name);
    void ApplyResultTypes();

    CCIRegionRoles m_roles;
    boost::weak_ptr<SyntaxParser::ISemanticParserBase> m_phpParser;
    CCIMemberTables *m_pTables;

    int m_nState = 0;
    int m_nDepth = 0;
    wchar_t m_cBracket = 0;
    bool m_bFirstString = false;
    std::wstring m_sName;
    std::wstring m_sAlias;
    std::wstring m_sVariable;
    Base::CTextPoint m_chainStart;
    Base::CTextPoint m_arrowStart;
    std::wstring m_sAssigned;
    Base::CTextPoint m_assignedStart;
    bool m_bAssignment = false;
    VariableTable m_variables;
    std::vector<SResultRecord> m_records;
};

// $this->name = load_class('Class') inside a class: the class gets the member.
class CCILoadClassSP : public PluginLib::CStateRegionHandlerBase
{
public:
    CCILoadClassSP(SyntaxParser::IRegionKinds *kinds,
                   const boost::shared_ptr<SyntaxParser::ISemanticParserBase> &phpParser,
                   CCIClassMembers *members);

    struct SRecord
    {
        Base::CTextPoint start;
        Base::CTextPoint end;
        std::wstring name;
        std::wstring className;
        bool self = false;
    };

    // Commits the records of the pass.
    void End() override;
    int OnRegion(const SyntaxParser::SRegion &region) override;
    const std::vector<SRecord> &GetRecords() const { return m_records; }

protected:
    void BeginPass() override;

private:
    void Step(const SyntaxParser::SRegion &region);

    CCIRegionRoles m_roles;
    boost::weak_ptr<SyntaxParser::ISemanticParserBase> m_phpParser;
    CCIClassMembers *m_pMembers;

    int m_nState = 0;
    std::wstring m_sName;
    Base::CTextPoint m_start;
    Base::CTextPoint m_end;
    bool m_bSelf = false;
    std::vector<SRecord> m_records;
};

// The autoload configuration: after every parse of its document, the names of its
// "libraries" and "model" arrays join the members of $this.
class CCIAutoloadsParser : public SDK::IComponent1<SyntaxParser::IGRDocument>
{
public:
    explicit CCIAutoloadsParser(CCIMemberTables *tables);

    void InitComponent(SyntaxParser::IGRDocument *document) override;
    std::wstring GetComponentName() override { return L"CCIAutoloadsParser"; }
    void OnDocumentParsed(SyntaxParser::IGRDocument *document);

    // Block and line comments out (a line comment with its line break).
    static std::wstring StripComments(const std::wstring &text);
    // The names of the autoloaded libraries and models, lower-cased, each as its own
    // class.
    static MemberTable ParseAutoloads(const std::wstring &text);
    // StripComments, ParseAutoloads, merged into $this.
    static void ReadText(CCIMemberTables *tables, const std::wstring &text);
    // The same for a file; one that cannot be read adds nothing.
    static void ReadFile(CCIMemberTables *tables, const std::wstring &path);

private:
    CCIMemberTables *m_pTables;
    boost::signals2::scoped_connection m_connection;
};

} // namespace Flintor
} // namespace TE
