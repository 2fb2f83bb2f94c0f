#pragma once
// The output bar and its output window: a read-only text view to which any thread
// appends lines of a kind (status, error, command, response, list, trace). The view lays out
// only the lines it shows, so that a long output stays quick to fill.

#include "Interface/IOutputBar.h"
#include "Interface/IOutputWnd.h"

#include <QColor>
#include <QEvent>
#include <QPoint>
#include <QPointer>
#include <QPlainTextEdit>

#include <boost/signals2/connection.hpp>

#include <memory>
#include <string>

class CFindOutputMgr;

namespace TE {
namespace SDK {
class IApplication;
class IContextMenu;
class IContextMenuManager;
} // namespace SDK
} // namespace TE

// Carries a posted line to the window's thread.
class COutputWindowPostStringEvent : public QEvent
{
public:
    static constexpr QEvent::Type kType = QEvent::Type(1123);

    COutputWindowPostStringEvent(std::wstring text, int kind)
        : QEvent(kType)
        , m_sText(std::move(text))
        , m_nKind(kind)
    {}

    const std::wstring &GetText() const { return m_sText; }
    int GetKind() const { return m_nKind; }

private:
    std::wstring m_sText;
    int m_nKind = -1;
};

class COutputWindow : public QPlainTextEdit, public TE::SDK::IOutputWnd
{
    Q_OBJECT

public:
    // Longer texts are cut to this many UTF-16 units.
    static constexpr int kMaxTextLength = 500;

    explicit COutputWindow(QWidget *parent = nullptr);
    ~COutputWindow() override;

    // IOutputWnd
    void Release() override;
    void AddString(std::wstring text, int kind) override;
    void AddStrings(std::vector<std::wstring> texts, int kind) override;
    void PostStatus(TE::SDK::IOutputStatus *status) override;
    void PostString(std::wstring text, int kind) override;
    void Clear() override;
    void SelectLine(int line) override;
    int GetLineCount() override;
    std::wstring GetLineText(int line) override;
    void Copy() override;
    int GetCurrentLine() override;
    void SelectLineAtCursor() override;

    // The line shown for a text of a kind: the kind's prefix and the trimmed, cut text.
    static QString FormatLine(const QString &text, int kind);
    // The colour of a kind's lines under the window's current palette.
    QColor GetKindColour(int kind) const;

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void AppendLine(const QString &text, int kind);
    void AppendLines(const std::vector<std::wstring> &texts, int kind);

    int m_nCurrentLine = -1;
    QPoint m_rightPress;
    bool m_bRightPressed = false;
    // The first line fills the document's initial empty block.
    bool m_bHasLines = false;
};

class COutputBar : public TE::SDK::IOutputBar
{
public:
    explicit COutputBar(TE::SDK::IApplication *app);
    ~COutputBar() override;
    COutputBar(const COutputBar &) = delete;
    COutputBar &operator=(const COutputBar &) = delete;

    // IOutputBar
    void AddTimedString(QString text, int kind) override;
    void PostString(std::wstring text, int kind) override;
    TE::SDK::IBar *GetBar() override { return m_pBar; }

    TE::SDK::IOutputWnd *GetOutputWnd() const { return m_pWindow; }
    // Null until the main frame fills its context menus.
    TE::SDK::IContextMenu *GetContextMenu() const { return m_pMenu; }

private:
    void OnFillContextMenus(TE::SDK::IContextMenuManager *manager);
    void PopupContextMenu();

    TE::SDK::IApplication *m_pApp = nullptr;
    TE::SDK::IBar *m_pBar = nullptr;
    TE::SDK::IOutputWnd *m_pWindow = nullptr;
    QPointer<QWidget> m_pWindowWidget;
    TE::SDK::IContextMenu *m_pMenu = nullptr;
    CFindOutputMgr *m_pFindOutputMgr = nullptr;
    boost::signals2::scoped_connection m_fillContextMenus;
    boost::signals2::scoped_connection m_barContextMenu;
    boost::signals2::scoped_connection m_barDestroyed;
    QMetaObject::Connection m_menuRequest;
};
