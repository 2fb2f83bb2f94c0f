/*
 * Turns the regions of a parse pass into PHP tokens and checks them once the pass is over. Begin
 * empties the state of the pass, OnRegion reads the text on the first region and hands what
 * follows an open tag to AddToken, and End puts the tokens in order and gives them to CheckTokens.
 * There the statement parsers read them through a cursor, and m_errors ends up with the errors
 * first and the warnings after them. The steps share m_tokens, m_text and the pass flags, so a
 * pass has to run as Begin, OnRegion, End.
 */
#include "Linter/PhpSyntaxParser.h"

#include "Interface/IParserComponent.h"
#include "Interface/IStatesRegistry.h"
#include "Lib/GRBase/IParser.h"
#include "Lib/GRBase/reader.h"
#include "Linter/CAErrorsManager.h"
#include "Linter/PhpStatementParsers.h"

#include <algorithm>
#include <unordered_map>

namespace TE {
namespace Linter {

using SyntaxParser::IStatesRegistry;
using SyntaxParser::ISynRegion;

namespace {

// Folds A to Z only; any other letter stays as it is, which is enough for comparing with PHP's
// ASCII keywords.
std::wstring Lower(const std::wstring &s)
{
    std::wstring lower(s);
    for (wchar_t &c : lower) {
        if (c >= L'A' && c <= L'Z')
            c = wchar_t(c - L'A' + L'a');
    }
    return lower;
}

} // namespace

// The statement parsers' kind of each PHP token kind of the registry.
class CKindMap
{
public:
    // Uses the registry at once, so it must not be null; CPhpSyntaxParser builds the map only when
    // it has one.
    explicit CKindMap(IStatesRegistry *registry)
    {
        using R = IStatesRegistry;
        // The key is the address of the registry's kind object, so a lookup compares identity and
        // not names.
        auto set = [&](R::EPhpKind kind, SPhpToken::EKind to) {
            m_map[registry->GetPhpKind(kind)] = to;
        };
        set(R::PhpCloseTag, SPhpToken::CloseTag);
        set(R::Plain, SPhpToken::Plain);
        set(R::Open, SPhpToken::Open);
        set(R::Close, SPhpToken::Close);
        set(R::StringStart, SPhpToken::StringStart);
        set(R::StringEnd, SPhpToken::StringEnd);
        set(R::StringText, SPhpToken::StringText);
        set(R::Comma, SPhpToken::Comma);
        set(R::ObjectOperator, SPhpToken::ObjectOperator);
        set(R::ScopeOperator, SPhpToken::ScopeOperator);
        set(R::Semicolon, SPhpToken::Semicolon);
        set(R::DoubleArrow, SPhpToken::DoubleArrow);
        set(R::Assign, SPhpToken::Assign);
        set(R::Number, SPhpToken::Number);
        set(R::Dot, SPhpToken::Dot);
        set(R::VariableSigil, SPhpToken::VariableSigil);
        set(R::VariableName, SPhpToken::VariableName);
        set(R::ReferenceSign, SPhpToken::ReferenceSign);
        set(R::Heredoc, SPhpToken::Heredoc);
        // All these kinds become Ident: the statement parsers tell a keyword by its lower-case
        // text, and the tokenizer's finer kind stays available in the token's region field.
        for (R::EPhpKind word : {R::Word,
                                 R::Name,
                                 R::StaticKeyword,
                                 R::VarKeyword,
                                 R::FunctionKeyword,
                                 R::FunctionName,
                                 R::CalledFunctionName,
                                 R::ClassKeyword,
                                 R::ClassName,
                                 R::ExtendsKeyword,
                                 R::InterfaceKeyword,
                                 R::InterfaceName,
                                 R::LanguageConstructKeyword,
                                 R::PrefixKeyword,
                                 R::ClassHeaderKeyword,
                                 R::TraitName,
                                 R::EnumName,
                                 R::ConstantName,
                                 R::NamespaceName,
                                 R::AliasName,
                                 R::EnumCaseName})
            set(word, SPhpToken::Ident);
        // Held apart from the map because it is no token for the parsers; OnRegion asks for it to
        // learn where PHP begins.
        m_pOpenTag = registry->GetPhpKind(R::PhpOpenTag);
    }

    // SPhpToken::End for kinds the statement parsers do not read.
    SPhpToken::EKind Of(const ISynRegion *kind) const
    {
        const auto found = m_map.find(kind);
        return found == m_map.end() ? SPhpToken::End : found->second;
    }
    bool IsOpenTag(const ISynRegion *kind) const { return kind == m_pOpenTag; }

private:
    std::unordered_map<const ISynRegion *, SPhpToken::EKind> m_map;
    const ISynRegion *m_pOpenTag = nullptr;
};

void CPassText::SetText(std::wstring text)
{
    m_sText = std::move(text);
    m_lineStarts.assign(1, 0);
    for (size_t i = 0; i < m_sText.size(); ++i) {
        if (m_sText[i] == L'\n')
            m_lineStarts.push_back(i + 1);
    }
}

void CPassText::Clear()
{
    // Swapping with a temporary releases the memory, which clear() need not do. With no line
    // starts left, Offset finds no point, so Get returns an empty text until the next SetText.
    std::wstring().swap(m_sText);
    std::vector<size_t>().swap(m_lineStarts);
}

size_t CPassText::Offset(const Base::CTextPoint &point) const
{
    // The column is checked against the end of the whole text, not of its line. An offset equal to
    // the size is accepted because an end is exclusive: in "a\nbc" the point x 2, y 1 gives 2 + 2
    // = 4, the size, while x 3 gives 5 and npos.
    if (point.y < 0 || size_t(point.y) >= m_lineStarts.size() || point.x < 0)
        return std::wstring::npos;
    const size_t offset = m_lineStarts[size_t(point.y)] + size_t(point.x);
    return offset <= m_sText.size() ? offset : std::wstring::npos;
}

std::wstring CPassText::Get(const Base::CTextPoint &begin, const Base::CTextPoint &end) const
{
    const size_t from = Offset(begin);
    const size_t to = Offset(end);
    // The test for to <= from also keeps the unsigned subtraction below from wrapping round.
    if (from == std::wstring::npos || to == std::wstring::npos || to <= from)
        return std::wstring();
    return m_sText.substr(from, to - from);
}

CPhpSyntaxParser::CPhpSyntaxParser(IStatesRegistry *registry, CCAErrorsManager *errors)
    : m_pRegistry(registry)
    , m_pErrorsManager(errors)
{
    // Without a registry there is no kind map; OnRegion then drops each region and the pass ends
    // with no tokens.
    if (registry)
        m_pKinds = std::make_unique<CKindMap>(registry);
}

CPhpSyntaxParser::~CPhpSyntaxParser()
{
    // The parser was given a plain pointer to this object, so it must be taken back before the
    // object goes.
    Detach();
}

void CPhpSyntaxParser::AttachToDocument(
    const boost::shared_ptr<SyntaxParser::IGRDocument> &document)
{
    if (!document)
        return;
    SetReader(document->GetReader());
    AttachToParser(document->GetParser());
}

void CPhpSyntaxParser::AttachToParser(const boost::shared_ptr<SyntaxParser::IParser> &parser)
{
    // Leaving the old parser first keeps the checker registered with one parser at most, so no
    // region arrives twice. A null parser therefore just detaches.
    Detach();
    if (!parser)
        return;
    parser->AddRegionHandler(this);
    m_pParser = parser;
}

void CPhpSyntaxParser::Detach()
{
    // Only a weak pointer is held: if the parser is already gone, there is nothing to unregister
    // from.
    if (boost::shared_ptr<SyntaxParser::IParser> parser = m_pParser.lock())
        parser->RemoveRegionHandler(this);
    m_pParser.reset();
}

void CPhpSyntaxParser::InitComponent(SyntaxParser::IGRDocument *document)
{
    if (!document)
        return;
    SetReader(document->GetReader());
    AttachToParser(document->GetParser());
}

void CPhpSyntaxParser::SetReader(const boost::shared_ptr<SyntaxParser::IReader> &reader)
{
    m_pReader = reader;
}

bool CPhpSyntaxParser::Begin(const SyntaxParser::SDocChange &,
                             const boost::shared_ptr<SyntaxParser::IReader> &reader)
{
    // A null reader keeps the one set earlier by SetReader.
    if (reader)
        m_pReader = reader;
    // The findings of the previous pass go here, so GetErrors is empty while a pass is running.
    m_errors.clear();
    m_tokens.clear();
    m_bInPhp = false;
    m_bSorted = true;
    m_bTextRead = false;
    return true;
}

int CPhpSyntaxParser::OnRegion(const SyntaxParser::SRegion &region)
{
    if (!m_pKinds || !m_pReader)
        return 0;
    if (!m_bTextRead) {
        // Read once a pass: the tokens' columns count the text's own characters.
        m_text.SetText(m_pReader->GetWholeText());
        m_bTextRead = true;
    }
    const CKindMap &map = *m_pKinds;
    // Outside PHP only an open tag matters; everything else, such as the HTML around the code, is
    // passed over.
    if (!m_bInPhp) {
        if (!map.IsOpenTag(region.m_pKind))
            return 0;
        m_bInPhp = true;
        // "<?=" echoes what follows it.
        const std::wstring tag = m_text.Get(region.m_ptStart, region.m_ptEnd);
        // The tag becomes a word whose lower form is "echo", so "<?= $a ?>" reads like "echo $a"
        // ended by the close tag. Other open tags leave no token.
        if (tag.size() >= 3 && tag.compare(0, 3, L"<?=") == 0) {
            SPhpToken echo;
            echo.kind = SPhpToken::Ident;
            echo.begin = region.m_ptStart;
            echo.end = region.m_ptEnd;
            echo.text = L"<?=";
            echo.lower = L"echo";
            m_tokens.push_back(echo);
        }
        return 0;
    }
    AddToken(region);
    return 0;
}

void CPhpSyntaxParser::AddToken(const SyntaxParser::SRegion &region)
{
    const SPhpToken::EKind kind = m_pKinds->Of(region.m_pKind);
    if (kind == SPhpToken::End)
        return; // comments, attributes, blanks and code of other languages
    // The close tag ends PHP mode but is still stored below, because it ends a statement just as
    // ";" does.
    if (kind == SPhpToken::CloseTag)
        m_bInPhp = false;
    SPhpToken token;
    token.kind = kind;
    token.region = region.m_pKind;
    token.begin = region.m_ptStart;
    token.end = region.m_ptEnd;
    // String and heredoc contents are stored with an empty text; their kind and positions are
    // still there.
    if (kind != SPhpToken::StringText && kind != SPhpToken::Heredoc) {
        token.text = Trimmed(m_text.Get(region.m_ptStart, region.m_ptEnd));
        if (token.text.empty() && kind == SPhpToken::Plain)
            return; // blanks
        if (kind == SPhpToken::Ident)
            token.lower = Lower(token.text);
        // IsOpen and IsClose look at the last character of the text without testing for an empty
        // one, so a bracket token must have some text.
        if (token.text.empty() && (kind == SPhpToken::Open || kind == SPhpToken::Close))
            return;
    }
    // Comparing with the last stored token is enough: if no neighbours are out of order, the whole
    // list is sorted.
    if (!m_tokens.empty() && token.begin < m_tokens.back().begin)
        m_bSorted = false;
    m_tokens.push_back(std::move(token));
}

void CPhpSyntaxParser::End()
{
    std::vector<SPhpToken> tokens;
    tokens.swap(m_tokens);
    if (!m_bSorted) {
        // A stable sort keeps tokens that begin at the same point in the order they arrived.
        std::stable_sort(tokens.begin(), tokens.end(), [](const SPhpToken &a, const SPhpToken &b) {
            return a.begin < b.begin;
        });
    }
    // The cursor keeps a reference to m_text, so the text may be cleared only after this call has
    // returned.
    CheckTokens(std::move(tokens), m_text);
    // The pass's copy of the text is not kept until the next pass.
    m_text.Clear();
    m_bTextRead = false;
    // A pass without findings posts nothing to the manager.
    if (m_pErrorsManager && !m_errors.empty())
        m_pErrorsManager->PostErrors(m_sFileName, m_errors);
}

void CPhpSyntaxParser::CheckTokens(std::vector<SPhpToken> tokens, const CPassText &text)
{
    m_errors.clear();
    CAErrors warnings;
    {
        // Warnings come after the errors of the pass.
        struct SCollector final : CParentParser
        {
            CAErrors &errors;
            CAErrors &warnings;
            SCollector(CAErrors &e, CAErrors &w)
                : errors(e)
                , warnings(w)
            {}
            void ReportError(int code, const SPhpToken &token) override
            {
                // Lines and columns are copied as the token has them, with lines counted from 0.
                // Type 1 marks an error.
                SCAError error;
                error.nStartCol = token.begin.x;
                error.nStartLine = token.begin.y;
                error.nEndCol = token.end.x;
                error.nEndLine = token.end.y;
                error.nCode = code;
                error.nType = 1;
                errors.push_back(error);
            }
            void AddErrors(const CAErrors &list) override
            {
                warnings.insert(warnings.end(), list.begin(), list.end());
            }
        } collector(m_errors, warnings);
        // The parsers refer to the cursor and the collector, so both are declared before them and
        // destroyed after them.
        CPhpTokenCursor cursor(std::move(tokens), text);
        SStatementParsers parsers(cursor, collector);
        parsers.compound->ParseFile();
    }
    // Runs after the block has closed, when the parsers are gone and the list of warnings can no
    // longer grow.
    m_errors.insert(m_errors.end(), warnings.begin(), warnings.end());
}

void CPhpSyntaxParser::ReportError(int code, const SPhpToken &token)
{
    SCAError error;
    error.nStartCol = token.begin.x;
    error.nStartLine = token.begin.y;
    error.nEndCol = token.end.x;
    error.nEndLine = token.end.y;
    error.nCode = code;
    error.nType = 1;
    m_errors.push_back(error);
}

void CPhpSyntaxParser::AddErrors(const CAErrors &errors)
{
    m_errors.insert(m_errors.end(), errors.begin(), errors.end());
}

} // namespace Linter
} // namespace TE
