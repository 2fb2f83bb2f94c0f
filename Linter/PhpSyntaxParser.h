#pragma once
// The PHP statement checker: a region handler of a parsed document that collects the
// PHP tokens of every pass and, at the end of the pass, follows them statement by
// statement with one parser per kind of statement (PhpStatementParsers.h). What does
// not fit is reported with the codes 101 to 901 of the errors manager: one error per
// statement; the statement after the next ";" is checked again.

#include "Interface/Component.h"
#include "Interface/ICAComponent.h"
#include "Lib/GRBase/IStateRegionHandler.h"

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include <memory>
#include <string>
#include <vector>

namespace TE {
namespace SyntaxParser {
class IGRDocument;
class IParser;
class IReader;
class IStatesRegistry;
class ISynRegion;
} // namespace SyntaxParser

namespace Linter {

class CCAErrorsManager;
class CKindMap;
struct SStatementParsers;

// One token of PHP code as the statement parsers see it.
struct SPhpToken
{
    enum EKind : unsigned char {
        End, // after the last token
        CloseTag,
        Plain,
        Ident, // words, names and keywords
        Open,
        Close,
        StringStart,
        StringEnd,
        StringText,
        Comma,
        ObjectOperator,
        ScopeOperator,
        Semicolon,
        DoubleArrow,
        Assign,
        Number,
        Dot,
        VariableSigil,
        VariableName,
        ReferenceSign,
        Heredoc,
        Other
    };
    EKind kind = End;
    // The tokenizer's kind of an Ident (keyword kinds, names after keywords).
    const SyntaxParser::ISynRegion *region = nullptr;
    Base::CTextPoint begin;
    Base::CTextPoint end;
    // Trimmed of blanks; the lower-case form for words.
    std::wstring text;
    std::wstring lower;
};

// The text of a pass, read by the tokens' positions (columns in the text's own units,
// as the tokenizer counts them).
class CPassText
{
public:
    void SetText(std::wstring text);
    // Gives the text and its line starts back.
    void Clear();
    // From begin (inclusive) to end (exclusive); empty when out of the text.
    std::wstring Get(const Base::CTextPoint &begin, const Base::CTextPoint &end) const;

private:
    size_t Offset(const Base::CTextPoint &point) const;

    std::wstring m_sText;
    std::vector<size_t> m_lineStarts;
};

// Receives what the statement parsers find.
class CParentParser
{
public:
    virtual ~CParentParser() = default;
    virtual void ReportError(int code, const SPhpToken &token) = 0;
    virtual void AddErrors(const CAErrors &errors) = 0;
};

class CPhpSyntaxParser final : public CParentParser,
                               public SyntaxParser::IStateRegionHandler,
                               public SDK::IComponent1<SyntaxParser::IGRDocument>
{
public:
    // The errors manager may be null: the findings are then only kept (GetErrors).
    CPhpSyntaxParser(SyntaxParser::IStatesRegistry *registry, CCAErrorsManager *errors);
    ~CPhpSyntaxParser() override;
    CPhpSyntaxParser(const CPhpSyntaxParser &) = delete;
    CPhpSyntaxParser &operator=(const CPhpSyntaxParser &) = delete;

    void SetFileName(const std::wstring &name) { m_sFileName = name; }
    const std::wstring &GetFileName() const { return m_sFileName; }
    // Registers with the document's parser; every later pass of the document drives the
    // checker. The registration ends when the checker is destroyed or Detach is called.
    void AttachToDocument(const boost::shared_ptr<SyntaxParser::IGRDocument> &document);
    // Registers with a parser directly (the command-line driver has no document).
    void AttachToParser(const boost::shared_ptr<SyntaxParser::IParser> &parser);
    void Detach();
    bool IsAttached() const { return !m_pParser.expired(); }

    // The errors (type 1) and warnings (type 2) of the last pass, errors first: all the
    // checker keeps of a pass once it has ended.
    const CAErrors &GetErrors() const { return m_errors; }

    // IStateRegionHandler
    void SetReader(const boost::shared_ptr<SyntaxParser::IReader> &reader) override;
    bool Begin(const SyntaxParser::SDocChange &change,
               const boost::shared_ptr<SyntaxParser::IReader> &reader) override;
    void End() override;
    void Complete() override {}
    int OnRegion(const SyntaxParser::SRegion &region) override;
    std::wstring GetName() override { return L"CCAPhpSemanticParser"; }
    Base::CTextPoint GetFirstChanged() override { return kBeforeAll; }
    Base::CTextPoint GetLastChanged() override { return kAfterAll; }

    // IComponent1
    void InitComponent(SyntaxParser::IGRDocument *document) override;
    std::wstring GetComponentName() override { return L"CCAPhpSemanticParser"; }

    // CParentParser
    void ReportError(int code, const SPhpToken &token) override;
    void AddErrors(const CAErrors &errors) override;

    // Checks the tokens of a pass over the text.
    void CheckTokens(std::vector<SPhpToken> tokens, const CPassText &text);

private:
    void AddToken(const SyntaxParser::SRegion &region);

    SyntaxParser::IStatesRegistry *m_pRegistry;
    std::unique_ptr<CKindMap> m_pKinds;
    CCAErrorsManager *m_pErrorsManager;
    std::wstring m_sFileName;
    boost::shared_ptr<SyntaxParser::IReader> m_pReader;
    CPassText m_text;
    bool m_bTextRead = false;
    boost::weak_ptr<SyntaxParser::IParser> m_pParser;
    std::vector<SPhpToken> m_tokens;
    CAErrors m_errors;
    bool m_bInPhp = false;
    bool m_bSorted = true;
};

} // namespace Linter
} // namespace TE
