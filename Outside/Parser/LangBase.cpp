#include "Outside/Parser/LangBase.h"

#include "Outside/Parser/LanguageColors.h"
#include "Outside/Parser/ParseTokenizer.h"

#include <QString>

#include <algorithm>
#include <map>
#include <mutex>

namespace TE {
namespace SyntaxParser {

namespace {

// Freed blocks of states and kinds of one thread, a bounded number: a thread that frees
// what another made keeps no more than that.
struct SFreeBlocks
{
    static constexpr std::size_t kBlock = 256;
    static constexpr int kKept = 256;

    ~SFreeBlocks()
    {
        while (head) {
            void *next = *static_cast<void **>(head);
            ::operator delete(head);
            head = next;
        }
        // What the thread frees after this (objects of static lifetime) goes to the heap.
        count = kKept;
    }

    void *head = nullptr;
    int count = 0;
};

thread_local SFreeBlocks t_freeBlocks;

void *TakeBlock(std::size_t size)
{
    if (size > SFreeBlocks::kBlock)
        return ::operator new(size);
    SFreeBlocks &kept = t_freeBlocks;
    if (void *block = kept.head) {
        kept.head = *static_cast<void **>(block);
        --kept.count;
        return block;
    }
    return ::operator new(SFreeBlocks::kBlock);
}

void GiveBlock(void *block, std::size_t size)
{
    SFreeBlocks &kept = t_freeBlocks;
    if (size > SFreeBlocks::kBlock || kept.count >= SFreeBlocks::kKept) {
        ::operator delete(block);
        return;
    }
    *static_cast<void **>(block) = kept.head;
    kept.head = block;
    ++kept.count;
}

} // namespace

class CLangKind;

// A region kind's names and its one instance, made once per program and shared by
// every document: callers compare kinds by identity across documents, and the colours
// are the program's. colourName is the colour preference it paints with (its own name
// for most kinds; the finer token kinds of a language share their category's).
struct SKindNames
{
    std::wstring fullName;
    std::wstring colourName;
    std::wstring group;
    std::wstring name;
    bool sql = false;
    CLangKind *kind = nullptr;
};

namespace {

std::mutex &KindsGuard()
{
    static std::mutex guard;
    return guard;
}

// Never freed: kinds of documents closed late in the program's exit still point here.
std::map<std::wstring, std::unique_ptr<SKindNames>> &AllKindNames()
{
    static auto *names = new std::map<std::wstring, std::unique_ptr<SKindNames>>;
    return *names;
}

SKindNames *KindNamesLocked(const std::wstring &fullName, const std::wstring &colourName)
{
    auto &slot = AllKindNames()[fullName];
    if (!slot) {
        slot = std::make_unique<SKindNames>();
        slot->fullName = fullName;
        slot->colourName = colourName.empty() ? fullName : colourName;
        CSynRegion::SplitFullName(fullName, slot->group, slot->name);
        slot->sql = slot->group == L"SQL";
    }
    return slot.get();
}

const SKindNames *KindNamesOf(const std::wstring &fullName, const std::wstring &colourName = std::wstring())
{
    std::lock_guard<std::mutex> lock(KindsGuard());
    return KindNamesLocked(fullName, colourName);
}

} // namespace

// A region kind of a built-in language: its names and the program's colours.
class CLangKind final : public ISynRegion
{
public:
    CLangKind(const SKindNames *names, const SSynStyle &style, int fontStyle)
        : m_pNames(names)
        , m_style(style)
        , m_nFontStyle(fontStyle)
    {}

    const SKindNames *Names() const { return m_pNames; }

    SSynStyle GetStyle() const override { return m_style; }
    void SetBackColor(int color) override { m_style.nSecond = color; }
    void SetTextColor(int color) override { m_style.nFirst = color; }
    std::wstring GetName() const override { return m_pNames->name; }
    std::wstring GetGroup() const override { return m_pNames->group; }
    std::wstring GetFullName() const override { return m_pNames->fullName; }
    void SetFontStyle(int fontStyle) override { m_nFontStyle = fontStyle; }
    int GetFontStyle() const override { return m_nFontStyle; }
    QIcon GetIcon() const override { return m_icon; }
    int GetId() const override { return -1; }
    bool IsSql() const override { return m_pNames->sql; }
    void SetStyle(int color, int bkColor, int style) override
    {
        m_style.nFirst = color;
        m_style.nSecond = bkColor;
        m_style.nFlags = style;
    }
    void SetIconName(const std::wstring &name) override
    {
        m_sIconName = name;
        ReloadIcon();
    }
    void ReloadIcon() override { CSynRegion::LoadIcon(m_sIconName, m_icon); }

private:
    const SKindNames *m_pNames;
    SSynStyle m_style;
    int m_nFontStyle;
    std::wstring m_sIconName;
    QIcon m_icon;
};

void *CLangState::operator new(std::size_t size)
{
    return TakeBlock(size);
}

void CLangState::operator delete(void *block, std::size_t size)
{
    GiveBlock(block, size);
}

CLangSystem::CLangSystem(const std::wstring &language)
    : m_sLanguage(language)
{
    SetLanguageName(language);
    // A built-in language has a dozen states or so: one allocation, not one per doubling.
    m_aStates.reserve(16);
}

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
    // "<language>:<name>" compared in place: no string is made for a kind made before.
    const size_t size = m_sLanguage.size() + 1 + name.size();
    for (CLangKind *kind : m_aKinds) {
        const std::wstring &full = kind->Names()->fullName;
        if (full.size() == size && full.compare(m_sLanguage.size() + 1, name.size(), name) == 0
            && full[m_sLanguage.size()] == L':' && full.compare(0, m_sLanguage.size(), m_sLanguage) == 0)
            return kind;
    }
    return Kind(KindNamesOf(m_sLanguage + L":" + name));
}

ISynRegion *CLangSystem::Kind(const SKindNames *names)
{
    for (CLangKind *kind : m_aKinds) {
        if (kind->Names() == names)
            return kind;
    }
    CLangKind *kind = SharedKind(names);
    if (m_aKinds.empty())
        m_aKinds.reserve(8);
    m_aKinds.push_back(kind);
    return kind;
}

CLangKind *CLangSystem::SharedKind(const SKindNames *names)
{
    std::lock_guard<std::mutex> lock(KindsGuard());
    auto *slot = const_cast<SKindNames *>(names);
    if (!slot->kind) {
        int fontFlags = 0;
        const SSynStyle style = RegionStyle(names->colourName, fontFlags);
        slot->kind = new CLangKind(names, style, fontFlags);
    }
    return slot->kind;
}

ISynRegion *CLangSystem::SharedKind(const std::wstring &fullName, const std::wstring &colourName)
{
    return SharedKind(KindNamesOf(fullName, colourName));
}

std::vector<const SKindNames *> CLangSystem::KindNames(const std::wstring &language, const wchar_t *const *names,
                                                       size_t count, const wchar_t *const *colourNames)
{
    std::vector<const SKindNames *> interned;
    // A null name leaves its place empty: a kind the language takes from elsewhere.
    for (size_t i = 0; i < count; ++i) {
        const std::wstring colour = colourNames ? language + L":" + colourNames[i] : std::wstring();
        interned.push_back(names[i] ? KindNamesOf(language + L":" + names[i], colour) : nullptr);
    }
    return interned;
}

std::wstring CLangSystem::ColourNameOf(const ISynRegion *kind)
{
    if (const auto *own = dynamic_cast<const CLangKind *>(kind))
        return own->Names()->colourName;
    return kind ? kind->GetFullName() : std::wstring();
}

void CLangSystem::ApplySharedColors()
{
    std::lock_guard<std::mutex> lock(KindsGuard());
    for (auto &entry : AllKindNames()) {
        if (CLangKind *kind = entry.second->kind) {
            int fontFlags = 0;
            const SSynStyle style = RegionStyle(entry.second->colourName, fontFlags);
            kind->SetStyle(style.nFirst, style.nSecond, style.nFlags);
            kind->SetFontStyle(fontFlags);
        }
    }
}

void CLangSystem::ApplyColors()
{
    for (CLangKind *kind : m_aKinds) {
        int fontFlags = 0;
        const SSynStyle style = RegionStyle(kind->Names()->colourName, fontFlags);
        kind->SetStyle(style.nFirst, style.nSecond, style.nFlags);
        kind->SetFontStyle(fontFlags);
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
    // Flush, Put and Flush in one: the token's region is open right after it is appended.
    CRegionMaker *maker = GetRegionMaker();
    if (!maker)
        return;
    if (m_pPending && maker->GetRegion())
        maker->CloseRegions(m_pPending, nullptr, 0);
    m_pPending = nullptr;
    maker->HandOverToken(token, kind);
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

bool CLangSystem::ReturnBefore(const CToken &token) const
{
    return m_pTokenizer && token.m_ptSpaceStart != token.m_ptStart
           && m_pTokenizer->ReturnBefore(token);
}

void CLangSystem::MarkNoTemplates(std::initializer_list<CState *> states)
{
    for (CState *state : states) {
        // A type check per state costs more than making the state.
        Q_ASSERT(!state || dynamic_cast<CLangState *>(state));
        if (state)
            static_cast<CLangState *>(state)->m_nEmbedFlag = 1;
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
