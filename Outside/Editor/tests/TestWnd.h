#pragma once
// Hosts for editor tests: a plain widget that is the window of a view (IWnd), and a
// view with a window frame and documents, as the system's view offers them.

#include "Interface/IDocument.h"
#include "Interface/IEditorBuffer.h"
#include "Interface/IWnd.h"

#include <QResizeEvent>
#include <QWidget>

class CTestWnd : public QWidget, public TE::Editor::IWnd
{
public:
    explicit CTestWnd(QWidget *parent = nullptr)
        : QWidget(parent)
    {
        resize(640, 480);
    }

    QRect GetClientRect() override { return rect(); }
    QWidget *GetWidget() override { return this; }
    void ShowCaret(int, int, int, int) override {}
    void HideCaret() override {}
    void Invalidate() override { update(); }
    TE::Editor::IScrollBar *GetVertScrollBar() override { return nullptr; }
    TE::Editor::IScrollBar *GetHorzScrollBar() override { return nullptr; }
    QPoint ClientToScreen(const QPoint &point) override { return mapToGlobal(point); }
    QPoint ScreenToClient(const QPoint &point) override { return mapFromGlobal(point); }

protected:
    void resizeEvent(QResizeEvent *e) override
    {
        QWidget::resizeEvent(e);
        sigSize();
    }
};

// A scroll bar as a view lends it: a position in pixels, the measures from the view edit.
class CTestScrollBar : public TE::Editor::IScrollBar
{
public:
    int GetPos() override { return m_nPos; }
    void SetPos(int pos, bool) override
    {
        m_nPos = pos;
        sigPosChanged(nullptr, 0);
    }
    int GetMaxPos() override { return 1 << 30; }
    int GetLineStep() override { return 1; }
    int GetPageStep() override { return 1; }
    void Update() override { ++updates; }

    int updates = 0;

private:
    int m_nPos = 0;
};

// A view's window with its own scroll bars: the editor scrolls through them.
class CScrollingWnd : public CTestWnd
{
public:
    TE::Editor::IScrollBar *GetVertScrollBar() override { return &vertical; }
    TE::Editor::IScrollBar *GetHorzScrollBar() override { return &horizontal; }

    CTestScrollBar vertical;
    CTestScrollBar horizontal;
};

// A text document over an editor buffer it does not own.
class CTestDocument : public TE::SDK::IStandartDocument
{
public:
    explicit CTestDocument(TE::Editor::IEditorBuffer *buffer)
        : m_pBuffer(buffer)
    {}
    std::wstring GetTitle() override { return L"test"; }
    TE::Editor::IEditorBuffer *GetBuffer() override { return m_pBuffer; }

private:
    TE::Editor::IEditorBuffer *m_pBuffer;
};

class CTestFrame : public TE::SDK::IChildFrame
{
public:
    explicit CTestFrame(TE::SDK::IDocument *document)
        : m_pDocument(document)
    {}
    void Activate() override {}
    TE::SDK::IDocument *GetDocument() override { return m_pDocument; }
    TE::SDK::IView *GetView() override { return nullptr; }

private:
    TE::SDK::IDocument *m_pDocument;
};

// A view in a window frame: what a clone buffer asks to find its master.
class CTestView : public CTestWnd, public TE::SDK::IStandartView
{
public:
    CTestView(TE::SDK::IStandartDocument *document, TE::SDK::IChildFrame *frame)
        : m_pDocument(document)
        , m_pFrame(frame)
    {}

    TE::SDK::IDocument *GetDocument() override { return m_pDocument; }
    void ActivateFrame() override {}
    void Close() override {}
    TE::SDK::IChildFrame *GetChildFrame() override { return m_pFrame; }
    void Destroy() override {}
    TE::Editor::ICodeColapsingManager *GetCodeColapsingManager() override { return nullptr; }
    TE::Editor::IViewEdit *GetViewEdit() override { return nullptr; }
    TE::SDK::IStandartDocument *GetStandartDocument() override { return m_pDocument; }
    void SetCursorMode(int) override {}
    void RestoreCursor() override {}

private:
    TE::SDK::IStandartDocument *m_pDocument;
    TE::SDK::IChildFrame *m_pFrame;
};
