#include "Outside/Parser/LangBase.h"

#include "Outside/Parser/LanguageColors.h"
#include "Outside/Parser/ParseTokenizer.h"

#include <QString>

#include <algorithm>

namespace TE {
namespace SyntaxParser {

CLangSystem::CLangSystem(const std::wstring &language)
    : m_sLanguage(language)
{}

CLangSystem::~CLangSystem() = default;

namespace {

// A colour preference as a region paints it: a transparent half becomes "no colour"
// (-1), so the editor's own colour shows through.
SSynStyle RegionStyle(const std::wstring &fullName, int &fontFlags)
{
    SSynStyle style = CLanguageColors::CurrentStyleOf(fullName, &fontFlags);
    if (style.nFlags & SSynStyle::FirstTransparent)
        style.nFirst = -1;
    if (style.nFlags & SSynStyle::SecondTransparent)
        style.nSecond = -1;
    return style;
}

} // namespace

ISynRegion *CLangSystem::Kind(const std::wstring &name)
{
    auto &slot = m_aKinds[name];
    if (!slot) {
        const std::wstring fullName = m_sLanguage + L":" + name;
        int fontFlags = 0;
        slot = std::make_unique<CSynRegion>(fullName, RegionStyle(fullName, fontFlags));
        slot->SetFontStyle(fontFlags);
    }
    return slot.get();
}

void CLangSystem::ApplyColors()
{
    for (auto &kind : m_aKinds) {
        int fontFlags = 0;
        const SSynStyle style = RegionStyle(kind.second->GetFullName(), fontFlags);
        kind.second->SetStyle(style.nFirst, style.nSecond, style.nFlags);
        kind.second->SetFontStyle(fontFlags);
    }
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

void CLangSystem::SetTokenSource(ITokenSource *source)
{
    CStatesSystemBase::SetTokenSource(source);
    m_pTokenizer = dynamic_cast<CParseTokenizer *>(source);
}

std::wstring CLangSystem::Peek(const CToken &token, int count) const
{
    return m_pTokenizer ? m_pTokenizer->TextAfter(token, count) : std::wstring();
}

void CLangSystem::MarkNoTemplates(std::initializer_list<CState *> states)
{
    for (CState *state : states) {
        if (auto *lang = dynamic_cast<CLangState *>(state))
            lang->m_nEmbedFlag = 1;
    }
}

namespace {

bool InSortedList(const std::vector<std::wstring> &list, const wchar_t *word, size_t size)
{
    auto it = std::lower_bound(list.begin(), list.end(), size, [word](const std::wstring &entry, size_t n) {
        return entry.compare(0, std::wstring::npos, word, n) < 0;
    });
    return it != list.end() && it->compare(0, std::wstring::npos, word, size) == 0;
}

} // namespace

bool CLangSystem::IsKeyword(const std::wstring &word) const
{
    if (m_pKeywordList) {
        if (!m_bCaseless)
            return InSortedList(*m_pKeywordList, word.data(), word.size());
        constexpr size_t kShort = 32;
        wchar_t lower[kShort];
        bool ascii = word.size() <= kShort;
        for (size_t i = 0; ascii && i < word.size(); ++i) {
            wchar_t c = word[i];
            if (c >= L'A' && c <= L'Z')
                c = wchar_t(c - L'A' + L'a');
            else if (c > 0x7F)
                ascii = false;
            lower[i] = c;
        }
        if (ascii)
            return InSortedList(*m_pKeywordList, lower, word.size());
        const std::wstring folded = QString::fromStdWString(word).toLower().toStdWString();
        return InSortedList(*m_pKeywordList, folded.data(), folded.size());
    }
    if (m_bCaseless)
        return m_mapLowerKeywords.count(QString::fromStdWString(word).toLower().toStdWString()) > 0;
    return m_mapKeywords.count(word) > 0;
}

} // namespace SyntaxParser
} // namespace TE
