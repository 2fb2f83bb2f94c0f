#pragma once
// The editor's settings and colours, kept in preference variables that the editor
// declares ("editor_fontname", ..., "Editor:Background", ...) and read again whenever
// the preferences are saved. Without a preferences manager the defaults hold.

#include "Interface/IEditor.h"
#include "Interface/IDocBuffer.h"

#include <boost/signals2/connection.hpp>

#include <QString>

#include <cstdint>

namespace TE {
namespace SDK {
class IASManager;
class IPreferenceVariable;
} // namespace SDK

namespace Editor {

// Colours as 0xRRGGBB; kNoColor where the setting is transparent.
struct SEditorColors
{
    std::uint32_t nText = 0x000000;
    std::uint32_t nBack = 0xFFFFFF;
    std::uint32_t nLineNumbersText = 0x808080;
    std::uint32_t nLineNumbersBack = 0xF0F0F0;
    std::uint32_t nActiveLineBack = 0xFFFBE0;
    std::uint32_t nPairText = 0xC00000;
    std::uint32_t nPairBack = 0xD8ECD8;
    int nPairFont = FontBold;
    std::uint32_t nInvalidText = kNoColor;
    std::uint32_t nInvalidBack = 0xFFC8C8;
};

class CEditorSettings final : public IEditorSettings
{
public:
    // Declares the variables with their defaults on the "Editor" page of the preferences
    // and reads them; re-reads them on every save of the preferences. A stored number
    // outside its range (font size 4 to 96, tab width 1 to 32) reads as the default.
    void Attach(TE::SDK::IASManager *manager);

    QFont GetFont() override;
    int GetTabWidth() override { return m_nTabWidth; }
    int IndentWithSpaces() override { return m_nSpaces; }
    int IsCodeCollapsing() override { return m_nCollapsing; }
    int IsWordWrap() override { return m_nWordWrap; }

    void SetTabWidth(int width) override;
    void SetIndentWithSpaces(int spaces) override;
    void SetCodeCollapsing(int enabled) override;
    void SetWordWrap(int wrap) override;

    const SEditorColors &GetColors() const { return m_colors; }
    int IsLineNumbers() const { return m_nLineNumbers; }

private:
    void Declare();
    void Reload();
    void Write(const wchar_t *name, int value);
    int ReadInt(const wchar_t *name, int fallback) const;

    TE::SDK::IASManager *m_pManager = nullptr;
    boost::signals2::scoped_connection m_saved;

    QString m_sFontName = QStringLiteral("Monospace");
    int m_nFontSize = 10;
    int m_nFontFlags = 0;
    int m_nTabWidth = 4;
    int m_nSpaces = 0;
    int m_nWordWrap = 0;
    int m_nCollapsing = 1;
    int m_nLineNumbers = 1;
    SEditorColors m_colors;
};

} // namespace Editor
} // namespace TE
