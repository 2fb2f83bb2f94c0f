#pragma once
// How one view looks: the editor's font and colours as Scintilla styles (one style per
// combination of bold, italic and underline, for the editor's text colour and for each
// colour slot of the document), the indicators' looks, tabs, wrapping, zoom, margins;
// and the font metrics the system measures with.

#include "Interface/IViewEdit.h"

#include <boost/signals2/connection.hpp>

#include <memory>

class QsciScintillaBase;

namespace TE {
namespace Editor {

class CEditorSettings;
class CPaintStyles;

class CViewLook final : public IViewSettings, public IFontMetrics
{
public:
    CViewLook(QsciScintillaBase *view, CEditorSettings &settings);

    // Applies the editor settings (again after they changed).
    void Apply();
    // The colour slots of the document shown, followed as slots are taken.
    void SetPaintStyles(std::shared_ptr<CPaintStyles> styles);
    // Width of the margin of the screen items.
    void SetItemsWidth(int width);
    // The line-number margin fits the line count.
    void UpdateNumbersWidth();

    QFont GetFont() override;
    std::uint32_t GetBkColor() override;
    void Zoom(int step) override;
    int GetZoom() override;
    int IsWordWrap() override { return m_nWordWrap; }
    void SetWordWrap(int wrap) override;
    int GetViewWidth() override;

    QSize GetCellSize() override;
    QSize GetCharCellSize(char16_t ch, int x) override;
    QSize GetPlaceholderSize() override;

private:
    void ApplyStyles();
    void ApplyIndicators();
    void ApplyPaintStyle(int slot, std::uint32_t color);

    QsciScintillaBase *m_pView;
    CEditorSettings &m_settings;
    int m_nWordWrap = 0;
    int m_nSettingsWrap = 0; // the editor setting last applied
    int m_nItemsWidth = 0;
    int m_nNumberDigits = 0;
    std::shared_ptr<CPaintStyles> m_paintStyles;
    boost::signals2::scoped_connection m_paintConnection;
};

} // namespace Editor
} // namespace TE
