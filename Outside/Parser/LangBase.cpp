#include "Outside/Parser/LangBase.h"

#include "Outside/Parser/ParseTokenizer.h"

#include <QString>

namespace TE {
namespace SyntaxParser {

CLangSystem::CLangSystem(const std::wstring &language)
    : m_sLanguage(language)
{}

CLangSystem::~CLangSystem() = default;

ISynRegion *CLangSystem::Kind(const std::wstring &name)
{
    auto &slot = m_aKinds[name];
    if (!slot) {
        SSynStyle style;
        style.nFirst = 0x000000;
        style.nSecond = 0xFFFFFF;
        style.nFlags = 2;
        slot = std::make_unique<CSynRegion>(m_sLanguage + L":" + name, style);
    }
    return slot.get();
}

SLangSnapshot CLangSystem::Save() const
{
    SLangSnapshot snapshot;
    snapshot.pending = m_pPending;
    snapshot.returnState = m_pReturn;
    snapshot.extra = SaveExtra();
    return snapshot;
}

void CLangSystem::Restore(const SLangSnapshot &snapshot)
{
    m_pPending = snapshot.pending;
    m_pReturn = snapshot.returnState;
    RestoreExtra(snapshot.extra);
}

void CLangSystem::Reset(CState *state, const SRegion *range)
{
    CStatesSystemBase::Reset(state, range);
    m_pPending = nullptr;
    m_pReturn = nullptr;
    RestoreExtra(std::wstring());
}

void CLangSystem::Put(const CToken &token, ISynRegion *kind)
{
    CRegionMaker *maker = GetRegionMaker();
    if (!maker)
        return;
    if (m_pPending && m_pPending != kind)
        Flush();
    maker->AppendToken(token);
    m_pPending = kind;
}

void CLangSystem::Flush()
{
    CRegionMaker *maker = GetRegionMaker();
    if (maker && m_pPending && maker->GetRegion())
        maker->CloseRegions(m_pPending, nullptr, 0);
    m_pPending = nullptr;
}

void CLangSystem::Single(const CToken &token, ISynRegion *kind)
{
    Flush();
    Put(token, kind);
    Flush();
}

std::wstring CLangSystem::Peek(const CToken &token, int count) const
{
    auto *tokenizer = dynamic_cast<CParseTokenizer *>(GetTokenSource());
    return tokenizer ? tokenizer->TextAfter(token, count) : std::wstring();
}

void CLangSystem::MarkNoTemplates(std::initializer_list<CState *> states)
{
    for (CState *state : states) {
        if (auto *lang = dynamic_cast<CLangState *>(state))
            lang->m_nEmbedFlag = 1;
    }
}

bool CLangSystem::IsKeyword(const std::wstring &word) const
{
    if (m_bCaseless)
        return m_mapLowerKeywords.count(QString::fromStdWString(word).toLower().toStdWString()) > 0;
    return m_mapKeywords.count(word) > 0;
}

} // namespace SyntaxParser
} // namespace TE
