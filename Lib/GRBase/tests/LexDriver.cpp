/*
 * Cuts a text into tokens and runs them through a host states system, and through an embedded one
 * where a token can open it, while a sink collects the regions that close. A pass asks the
 * registered handlers to begin; those that agree get the regions as they close and then End, while
 * Complete goes to the registered ones whether they agreed or not. Tokenizer and states feed each
 * other: a recognizer handed over while one token is processed is tried on the next. Without a
 * host system a pass reads no token and makes just the handler calls.
 */
#include "LexDriver.h"

#include <QChar>

#include <algorithm>

namespace TestKit {

namespace {

bool IsBlank(wchar_t c)
{
    return c == L' ' || c == L'\t';
}

bool IsDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

bool IsWordChar(wchar_t c)
{
    return c == L'_' || QChar::isLetterOrNumber(static_cast<uint>(c));
}

} // namespace

// --- CTestTokenizer ------------------------------------------------------------------

void CTestTokenizer::SetText(const std::wstring &text)
{
    m_pReader = std::make_unique<CSimpleReader>(text);
    // Recognizers left over from an earlier text are dropped, so a state has to be activated after
    // this call for its recognizers to reach the first token.
    m_aPending.clear();
    m_aCurrent.clear();
    Advance();
}

// At the end of the text m_pos moves to the end position but m_ch keeps its last value, so m_bHave
// has to be tested before m_ch is read.
void CTestTokenizer::Advance()
{
    m_bHave = m_pReader && m_pReader->Next();
    if (m_bHave) {
        m_ch = m_pReader->GetChar();
        m_pos = m_pReader->GetPos();
    } else if (m_pReader) {
        m_pos = m_pReader->GetEndPos();
    }
}

void CTestTokenizer::AddRecognizer(CToken *token)
{
    ++recognizersOffered;
    // The tokenizer owns the recognizer from here on; callers pass a fresh object and must not
    // delete it.
    m_aPending.emplace_back(token);
}

void CTestTokenizer::SkipLine()
{
    // The line break itself stays unread, so the next token is a LineEnd.
    while (m_bHave && m_ch != L'\n')
        Advance();
}

CToken *CTestTokenizer::Next()
{
    // The recognizers handed over since the last token cut this one; the token handed
    // out before stays alive until now.
    m_aCurrent = std::move(m_aPending);
    m_aPending.clear();
    // Taken before the blanks are skipped: with two blanks in front of a word, m_ptSpaceStart lies
    // two columns before m_ptStart.
    const CTextPoint spaceStart = m_pos;
    while (m_bHave && IsBlank(m_ch))
        Advance();
    // Blanks at the very end of the text produce no token.
    if (!m_bHave)
        return nullptr;
    const CTextPoint start = m_pos;
    const wchar_t first = m_ch;
    // Recognizers are asked in the order they were handed over and the first to accept wins. The
    // first character goes to Begin; the loop below appends just the ones after it.
    for (const auto &recognizer : m_aCurrent) {
        if (recognizer->Begin(spaceStart, first, start)) {
            Advance();
            while (m_bHave && recognizer->Accept(m_ch)) {
                recognizer->m_sText.push_back(m_ch);
                Advance();
            }
            return recognizer.get();
        }
    }
    int kind = Delimiter;
    if (first == L'\n')
        kind = LineEnd;
    else if (IsDigit(first))
        kind = Number;
    else if (IsWordChar(first))
        kind = Word;
    auto token = std::make_unique<CTestToken>(kind);
    token->m_ptSpaceStart = spaceStart;
    token->m_ptStart = start;
    token->m_sText.push_back(first);
    Advance();
    if (kind == Number || kind == Word) {
        while (m_bHave && IsWordChar(m_ch)) {
            token->m_sText.push_back(m_ch);
            Advance();
        }
    }
    // Storing the token here keeps the returned pointer valid until the next call replaces
    // m_aCurrent.
    m_aCurrent.push_back(std::move(token));
    return m_aCurrent.back().get();
}

// --- CLexDriver ----------------------------------------------------------------------

// Keeps every closed region and hands it to the handlers that take part in the pass.
class CLexDriver::CSink : public CRegionRecorder
{
public:
    explicit CSink(CLexDriver &driver)
        : m_driver(driver)
    {}
    int OnRegion(const SRegion &region) override
    {
        m_driver.regions.push_back(region);
        // The loop walks a copy because a handler may unregister from inside OnRegion, which would
        // change m_aActive under the iteration.
        for (IStateRegionHandler *handler : std::vector<IStateRegionHandler *>(m_driver.m_aActive))
            handler->OnRegion(region);
        return 0;
    }

private:
    CLexDriver &m_driver;
};

// m_pSink is declared before m_maker, so the sink already exists when the maker receives its
// pointer. Swapping the two members would break this.
CLexDriver::CLexDriver(bool startAtSpace)
    : m_pSink(std::make_unique<CSink>(*this))
    , m_maker(m_pSink.get(), startAtSpace)
{}

// Defined here because destroying the unique_ptr needs the complete CSink type, which the header
// just declares.
CLexDriver::~CLexDriver() = default;

void CLexDriver::SetStatesSystem(CStatesSystemBase *system)
{
    // Ownership is taken at once. The first system becomes the host; a later one is told its host
    // and replaces any embedded system set before.
    std::unique_ptr<CStatesSystemBase> owned(system);
    owned->SetTokenSource(&tokenizer);
    owned->SetRegionMaker(&m_maker);
    if (!m_pHost) {
        m_pHost = std::move(owned);
        return;
    }
    owned->SetHostSystem(m_pHost.get());
    m_pEmbedded = std::move(owned);
}

void CLexDriver::AddRegionHandler(IStateRegionHandler *handler)
{
    // Null and repeated handlers are ignored, so a handler registered twice still gets a region
    // once.
    if (handler && std::find(m_aHandlers.begin(), m_aHandlers.end(), handler) == m_aHandlers.end())
        m_aHandlers.push_back(handler);
}

void CLexDriver::RemoveRegionHandler(IStateRegionHandler *handler)
{
    m_aHandlers.erase(std::remove(m_aHandlers.begin(), m_aHandlers.end(), handler),
                      m_aHandlers.end());
    // Clearing the active list as well means that a handler removed during a pass is left out of
    // the copies made for later regions and for End.
    m_aActive.erase(std::remove(m_aActive.begin(), m_aActive.end(), handler), m_aActive.end());
}

CState *CLexDriver::Step(CState *current, const CToken &token)
{
    // Only a host state can give way to the template; a state of the embedded system goes straight
    // to Process. With no embedFlag set the flag is 0.
    if (m_pEmbedded && current->GetStatesSystem() == m_pHost.get()) {
        const int flag = embedFlag ? embedFlag(current) : 0;
        CState *entry = m_pEmbedded->GetEmbeddedState(current, flag);
        if (entry && entry->CanEnter(token)) {
            // The host's pending text is the host's own: it closes before the template
            // takes over.
            current->Finish();
            entry->OnActivate();
            entry->OnEnter(current);
            current = entry;
        }
    }
    // After a switch this is the template's state, so the token that opened the template is
    // processed there and not in the host.
    return current->Process(token);
}

void CLexDriver::Parse(const std::wstring &text)
{
    regions.clear();
    statesErrors = 0;
    tokens = 0;
    SDocChange change;
    change.m_nKind = SDocChange::WholeDocument;
    m_aActive.clear();
    for (IStateRegionHandler *handler : std::vector<IStateRegionHandler *>(m_aHandlers)) {
        // A handler that declines here gets no region and no End in this pass, but still gets
        // Complete.
        if (handler->Begin(change, boost::shared_ptr<IReader>()))
            m_aActive.push_back(handler);
    }
    tokenizer.SetText(text);
    CState *current = m_pHost ? m_pHost->GetStartState() : nullptr;
    if (current) {
        m_pHost->Reset(nullptr, nullptr);
        if (m_pEmbedded)
            m_pEmbedded->Reset(nullptr, nullptr);
        // Activation comes after SetText, which clears the pending recognizers, and before the
        // first Next, which uses them.
        current->OnActivate();
        while (const CToken *token = tokenizer.Next()) {
            ++tokens;
            try {
                current = Step(current, *token);
            } catch (const TE::Base::CWorkError &) {
                // The pass keeps what closed so far and goes on in the host at the next
                // line.
                ++statesErrors;
                m_pHost->Reset(nullptr, nullptr);
                if (m_pEmbedded)
                    m_pEmbedded->Reset(nullptr, nullptr);
                current = m_pHost->GetStartState();
                // If the failing token was the line end, the tokenizer already stands on the next
                // line and skipping would lose that line.
                if (token->GetType() != LineEnd)
                    tokenizer.SkipLine();
            }
        }
        // Closes what is still open at the end of the text, while the active handlers can still
        // receive it before End.
        current->Finish();
    }
    lastState = current;
    for (IStateRegionHandler *handler : std::vector<IStateRegionHandler *>(m_aActive))
        handler->End();
    for (IStateRegionHandler *handler : std::vector<IStateRegionHandler *>(m_aHandlers))
        handler->Complete();
}

} // namespace TestKit
