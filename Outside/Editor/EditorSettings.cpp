/*
 * Holds the editor's settings in members and keeps them in step with the preference variables.
 * Attach declares the variables, reads them once and then reads them again on each save; Reload
 * checks and combines the stored values before it tells the listeners. The setters go the other
 * way: they normalise the value, store it in the member, write it to its variable and raise
 * sigChanged. With no manager the writes do nothing, and the members alone carry the values.
 */
#include "Outside/Editor/EditorSettings.h"

#include "Interface/IPreferences.h"

#include <algorithm>

namespace TE {
namespace Editor {

using TE::SDK::IPreferenceVariable;
using TE::SDK::SPrefColor;

namespace {

const wchar_t kFontName[] = L"editor_fontname";
const wchar_t kFontSize[] = L"editor_fontsize";
const wchar_t kFontBold[] = L"editor_fontbold";
const wchar_t kFontItalic[] = L"editor_fontitalic";
const wchar_t kFontUnderline[] = L"editor_fontunderline";
const wchar_t kFontStriked[] = L"editor_fontstriked";
const wchar_t kTabWidth[] = L"editor_tabwidth";
const wchar_t kIndentSpaces[] = L"editor_indentwithspaces";
const wchar_t kWordWrap[] = L"editor_wordwrap";
const wchar_t kCollapsing[] = L"editor_codecollapsing";
const wchar_t kLineNumbers[] = L"editor_linenumbers";

// The declared defaults, and the ranges outside which a stored value reads as them.
const wchar_t kDefaultFont[] = L"Monospace";
constexpr int kDefaultFontSize = 10;
constexpr int kMinFontSize = 4;
constexpr int kMaxFontSize = 96;
constexpr int kDefaultTabWidth = 4;
constexpr int kMaxTabWidth = 32;

// The page of the preferences dialog that shows them.
const wchar_t kPage[] = L"Editor";

const wchar_t kGroup[] = L"Editor";

// One colour variable to declare. The bits of editable add up, so 3 lets the user change both
// colours and 1 only the background.
struct SColorDefault
{
    const wchar_t *item;
    SPrefColor colors;
    // Which colours the colour page lets the user change: 2 text, 1 background.
    int editable;
};

// Items of the "Editor" colour group: foreground, background, transparency flags.
const SColorDefault kColorDefaults[] = {
    {L"Background", {-1, 0xFFFFFF, SPrefColor::FirstTransparent}, 1},
    {L"Default font color", {0x000000, -1, SPrefColor::SecondTransparent}, 2},
    {L"Line numbers", {0x808080, 0xF0F0F0, 0}, 3},
    {L"Active Line", {-1, 0xFFFBE0, SPrefColor::FirstTransparent}, 1},
    {L"Pair highlighting", {0xC00000, 0xD8ECD8, 0}, 3},
    {L"Invalid code", {-1, 0xFFC8C8, SPrefColor::FirstTransparent}, 1},
};

// A value out of range gives the fallback, not the nearest limit: a font size of 3 or 97 becomes
// 10, while 4 and 96 are kept.
int InRange(int value, int low, int high, int fallback)
{
    return value < low || value > high ? fallback : value;
}

// A negative colour counts as transparent even without its flag, so -1 is never cast to a huge
// unsigned colour.
std::uint32_t First(const SPrefColor &c)
{
    return (c.nFlags & SPrefColor::FirstTransparent) || c.nFirst < 0 ? kNoColor : std::uint32_t(c.nFirst);
}

std::uint32_t Second(const SPrefColor &c)
{
    return (c.nFlags & SPrefColor::SecondTransparent) || c.nSecond < 0 ? kNoColor : std::uint32_t(c.nSecond);
}

} // namespace

void CEditorSettings::Attach(TE::SDK::IASManager *manager)
{
    m_pManager = manager;
    if (!manager)
        return;
    Declare();
    Reload();
    // The scoped connection is cut when the settings are destroyed, so the captured this is not
    // called after that.
    m_saved = manager->sigSaved.connect([this]() { Reload(); });
}

void CEditorSettings::Declare()
{
    TE::SDK::IPreferenceTab *page = m_pManager->AddTab(kPage);
    IPreferenceVariable *font = m_pManager->AddStringVariable(kFontName, page, kDefaultFont, L"Font:");
    // Its list puts the fixed-pitch families first.
    font->GetViewInfo()->SetControlKind(TE::SDK::IVarViewInfo::FontCombo);
    m_pManager->AddIntVariable(kFontSize, page, kDefaultFontSize, L"Font size:");
    m_pManager->AddCheckBoxVariable(kFontBold, page, 0, L"Bold");
    m_pManager->AddCheckBoxVariable(kFontItalic, page, 0, L"Italic");
    m_pManager->AddCheckBoxVariable(kFontUnderline, page, 0, L"Underline");
    m_pManager->AddCheckBoxVariable(kFontStriked, page, 0, L"Strikeout");
    m_pManager->AddIntVariable(kTabWidth, page, kDefaultTabWidth, L"Tab width:");
    m_pManager->AddCheckBoxVariable(kIndentSpaces, page, 0, L"Indent with spaces");
    m_pManager->AddCheckBoxVariable(kWordWrap, page, 0, L"Word wrap");
    m_pManager->AddCheckBoxVariable(kLineNumbers, page, 1, L"Line numbers");
    m_pManager->AddCheckBoxVariable(kCollapsing, page, 1, L"Code collapsing");
    for (const SColorDefault &color : kColorDefaults)
        m_pManager->AddColorVariable(color.item, kGroup, color.colors, color.editable);
    // The font flags of a highlighted pair have no page and an empty label. Reload finds them by
    // this same name.
    m_pManager->AddIntVariable(L"Editor:Pair highlighting_fnt", nullptr, FontBold, L"");
}

// The fallback covers both a missing manager and a variable that is not declared.
int CEditorSettings::ReadInt(const wchar_t *name, int fallback) const
{
    IPreferenceVariable *variable = m_pManager ? m_pManager->FindVariable(name) : nullptr;
    return variable ? variable->GetInt() : fallback;
}

void CEditorSettings::Write(const wchar_t *name, int value)
{
    if (IPreferenceVariable *variable = m_pManager ? m_pManager->FindVariable(name) : nullptr)
        variable->SetInt(value);
}

// Needs a manager, as it looks variables up without a check. All members are set before the first
// signal, so a listener sees a complete new state.
void CEditorSettings::Reload()
{
    const int oldCollapsing = m_nCollapsing;
    if (IPreferenceVariable *name = m_pManager->FindVariable(kFontName)) {
        const QString family = QString::fromStdWString(name->GetString());
        // An empty stored name leaves the family in use as it was.
        if (!family.isEmpty())
            m_sFontName = family;
    }
    m_nFontSize = InRange(ReadInt(kFontSize, kDefaultFontSize), kMinFontSize, kMaxFontSize, kDefaultFontSize);
    // Four separate check boxes are packed into one set of flags, which GetFont takes apart again.
    // With bold and underline ticked the result is FontBold | FontUnderline.
    m_nFontFlags = (ReadInt(kFontBold, 0) ? FontBold : 0) | (ReadInt(kFontItalic, 0) ? FontItalic : 0)
                   | (ReadInt(kFontUnderline, 0) ? FontUnderline : 0)
                   | (ReadInt(kFontStriked, 0) ? FontStrike : 0);
    m_nTabWidth = InRange(ReadInt(kTabWidth, kDefaultTabWidth), 1, kMaxTabWidth, kDefaultTabWidth);
    // For these four switches a missing variable keeps the present value, unlike the font size and
    // tab width, which go back to their defaults. Any stored number but 0 becomes 1.
    m_nSpaces = ReadInt(kIndentSpaces, m_nSpaces) ? 1 : 0;
    m_nWordWrap = ReadInt(kWordWrap, m_nWordWrap) ? 1 : 0;
    m_nCollapsing = ReadInt(kCollapsing, m_nCollapsing) ? 1 : 0;
    m_nLineNumbers = ReadInt(kLineNumbers, m_nLineNumbers) ? 1 : 0;

    // Colours are looked up by group and item joined with a colon, as in "Editor:Background".
    auto color = [this](const wchar_t *item) {
        IPreferenceVariable *variable = m_pManager->FindVariable(std::wstring(kGroup) + L":" + item);
        return variable ? variable->GetColor() : SPrefColor();
    };
    // Starts from the built-in colours, so a transparent background or text setting leaves white
    // or black in place. These two are settled first because the line number colours fall back on
    // them.
    SEditorColors colors;
    if (Second(color(L"Background")) != kNoColor)
        colors.nBack = Second(color(L"Background"));
    if (First(color(L"Default font color")) != kNoColor)
        colors.nText = First(color(L"Default font color"));
    const SPrefColor numbers = color(L"Line numbers");
    colors.nLineNumbersText = First(numbers) != kNoColor ? First(numbers) : colors.nText;
    colors.nLineNumbersBack = Second(numbers) != kNoColor ? Second(numbers) : colors.nBack;
    // From here on there is no fallback: a transparent colour is stored as kNoColor, and users of
    // the colours must be ready for it.
    colors.nActiveLineBack = Second(color(L"Active Line"));
    const SPrefColor pair = color(L"Pair highlighting");
    colors.nPairText = First(pair);
    colors.nPairBack = Second(pair);
    colors.nPairFont = ReadInt(L"Editor:Pair highlighting_fnt", FontBold);
    const SPrefColor invalid = color(L"Invalid code");
    colors.nInvalidText = First(invalid);
    colors.nInvalidBack = Second(invalid);
    m_colors = colors;

    // Raised only on a real change, and before the general signal.
    if (oldCollapsing != m_nCollapsing)
        sigCodeCollapsingChanged(m_nCollapsing);
    sigChanged();
}

QFont CEditorSettings::GetFont()
{
    QFont font(m_sFontName, m_nFontSize);
    // The style hint and fixed pitch steer Qt to a monospaced substitute when the named family is
    // not installed.
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setBold(m_nFontFlags & FontBold);
    font.setItalic(m_nFontFlags & FontItalic);
    font.setUnderline(m_nFontFlags & FontUnderline);
    font.setStrikeOut(m_nFontFlags & FontStrike);
    return font;
}

void CEditorSettings::SetTabWidth(int width)
{
    // The corrected width is also what gets written: 0 or 40 is stored as 4.
    m_nTabWidth = InRange(width, 1, kMaxTabWidth, kDefaultTabWidth);
    Write(kTabWidth, m_nTabWidth);
    sigChanged();
}

void CEditorSettings::SetIndentWithSpaces(int spaces)
{
    m_nSpaces = spaces ? 1 : 0;
    Write(kIndentSpaces, m_nSpaces);
    sigChanged();
}

void CEditorSettings::SetCodeCollapsing(int enabled)
{
    const int value = enabled ? 1 : 0;
    // Compared before the member is overwritten. Setting the same value again raises sigChanged
    // but not the collapsing signal.
    const bool changed = value != m_nCollapsing;
    m_nCollapsing = value;
    Write(kCollapsing, value);
    if (changed)
        sigCodeCollapsingChanged(value);
    sigChanged();
}

void CEditorSettings::SetWordWrap(int wrap)
{
    m_nWordWrap = wrap ? 1 : 0;
    Write(kWordWrap, m_nWordWrap);
    sigChanged();
}

} // namespace Editor
} // namespace TE
