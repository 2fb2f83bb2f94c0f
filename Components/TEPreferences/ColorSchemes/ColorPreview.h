#pragma once
// The preview at the bottom of the colour page: the chosen group's sample text drawn
// character by character in the edited colours and font flags, or for "Editor" a small
// editor (line numbers, separator, text, active line). A click names the display item.

#include "Components/TEPreferences/ColorTab.h"
#include "Interface/Signals.h"

#include <QFont>
#include <QPen>
#include <QRect>
#include <QWidget>

#include <boost/signals2/connection.hpp>

#include <functional>
#include <string>
#include <vector>

class QScrollArea;

namespace TE {
namespace SDK {

class IASManager;
class IPreferenceVariable;

struct CPreviewItem
{
    IPreferenceVariable *pColor = nullptr;
    IPreferenceVariable *pFont = nullptr;
    QChar cChar;
    QRect rect;
    // The font flags it was last laid out with.
    int nFlags = 0;
};

struct CPreviewGroup
{
    std::wstring sName;
    std::vector<CPreviewItem *> aItems;
};

class CColorPreview : public QWidget
{
public:
    explicit CColorPreview(IASManager *manager);
    ~CColorPreview() override;

    void SetScrollArea(QScrollArea *area) { m_pScrollArea = area; }
    // Finds the font variables and follows their edits. Throws CWorkError "m_pFontName" or
    // "m_pFontSize" when either is not declared.
    void LoadFont();
    void AddGroup(const std::vector<CSampleRun> &runs, const std::wstring &group);
    void SetCurrentGroup(const std::wstring &group);
    void Refresh();
    void UpdateFont();

    const std::wstring &GetCurrentGroup() const { return m_sCurrentGroup; }
    // The items drawn for the current group; empty when it has none.
    std::vector<CPreviewItem *> CurrentItems() const;
    const QFont &GetPreviewFont() const { return m_font; }
    const QRect &GetLineNumbersRect() const { return m_lineNumbersRect; }
    const QRect &GetActiveLineRect() const { return m_activeLineRect; }
    QSize GetMinimumSize() const { return m_minSize; }

    // The clicked item's colour variable (null when it is not declared).
    Signal<void(IPreferenceVariable *)> sigItemClicked;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void BuildGroup();
    void Relayout();
    // Walks the current group's items as they are laid out: each gets its rectangle and
    // font flags; fontChanged runs whenever the font was rebuilt.
    void WalkItems(const std::function<void(const QFont &)> &fontChanged,
                   const std::function<void(CPreviewItem &)> &visit);
    SPrefColor EditColor(const wchar_t *name) const;
    int GetAreaBackground() const;
    void PaintEditorPreview(QPainter &painter, const QRect &rect);

    QRect m_lineNumbersRect;
    QRect m_activeLineRect;
    std::vector<CSampleRun> m_aRuns;
    std::vector<CPreviewGroup> m_aGroups;
    IASManager *m_pManager;
    IPreferenceVariable *m_pFontName = nullptr;
    IPreferenceVariable *m_pFontSize = nullptr;
    std::wstring m_sCurrentGroup;
    QFont m_font;
    int m_nFontFlags = 0;
    QPen m_separatorPen;
    QSize m_minSize;
    QScrollArea *m_pScrollArea = nullptr;
    std::vector<boost::signals2::scoped_connection> m_aConnections;
};

} // namespace SDK
} // namespace TE
