/*
 * Shows program output as coloured lines in a read-only text view and ties that view to a bar, a
 * find manager and a context menu. Text from another thread travels as a posted event to the
 * window's own thread, where event() hands it to the same append path that direct calls use;
 * FormatLine and GetKindColour then decide how it looks. COutputBar creates the window through the
 * main frame, so the frame must exist first, and its destructor cuts the callbacks before it
 * deletes the find manager and, if no bar took it, the window.
 */
#include "App/MainFrame/OutputBar.h"

#include "Components/FindReplComponent/FindOutputMgr.h"
#include "Interface/IApplication.h"
#include "Interface/IDocBarManager.h"
#include "Interface/IMainFrame.h"
#include "Interface/IMenu.h"

#include <QCoreApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QThread>
#include <QTime>

#include <iterator>

using namespace TE::SDK;

namespace {

// The prefix put before a line and the index of its colour in both tables below, so colour must
// stay within 0 to 5.
struct SKindStyle
{
    const char *prefix;
    int colour;
};

// Kinds 0 to 8; every other kind is a plain line in colour 0.
const SKindStyle kKindStyles[] = {
    {"Status: ", 0},
    {"Error: ", 1},
    {"Command: ", 2},
    {"Response: ", 3},
    {"LogList: ", 4},
    {"TraceMsg: ", 5},
    {"TraceMsg: ", 5},
    {"TraceMsg: ", 5},
    {"TraceMsg: ", 5},
};

// Both tables share one index: colour 2 is dark blue on a light background and yellow on a dark
// one, so a new entry belongs in both.
const QRgb kLightColours[6] = {0xff000000, 0xffff0000, 0xff000080, 0xff008000, 0xff008080, 0xff800080};
const QRgb kDarkColours[6] = {0xffffffff, 0xffff0000, 0xffffff00, 0xff00ff00, 0xff00ffff, 0xffff00ff};

const SKindStyle *StyleOf(int kind)
{
    if (kind < 0 || kind >= int(std::size(kKindStyles)))
        return nullptr;
    return &kKindStyles[kind];
}

} // namespace

// ---------------------------------------------------------------------------------------
// COutputWindow

COutputWindow::COutputWindow(QWidget *parent)
    : QPlainTextEdit(parent)
{
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setUndoRedoEnabled(false);
    // The bar that holds the window offers the Output menu.
    setContextMenuPolicy(Qt::NoContextMenu);
}

COutputWindow::~COutputWindow() = default;

void COutputWindow::Release()
{
    // Only for a window made with new. Qt drops the events still posted to it, so their lines are
    // lost.
    delete this;
}

void COutputWindow::AddString(std::wstring text, int kind)
{
    // A call from the window's own thread appends at once and so can overtake lines that were
    // posted earlier and still wait in the event queue.
    if (QThread::currentThread() != thread()) {
        PostString(std::move(text), kind);
        return;
    }
    AppendLine(QString::fromStdWString(text), kind);
}

void COutputWindow::AddStrings(std::vector<std::wstring> texts, int kind)
{
    if (QThread::currentThread() != thread()) {
        // Each text becomes its own event: the order holds, but lines from other threads can come
        // in between, and each line is a separate edit.
        for (std::wstring &text : texts)
            PostString(std::move(text), kind);
        return;
    }
    AppendLines(texts, kind);
}

void COutputWindow::PostStatus(IOutputStatus *status)
{
    if (status)
        PostString(status->GetText(), status->GetKind());
}

void COutputWindow::PostString(std::wstring text, int kind)
{
    // Qt owns the event from here and deletes it after delivery. Even on the window's own thread
    // the line appears only once the event loop runs.
    QCoreApplication::postEvent(this,
                                new COutputWindowPostStringEvent(std::move(text), kind),
                                Qt::NormalEventPriority);
}

void COutputWindow::Clear()
{
    clear();
    // clear() leaves one empty block, which the next line has to fill instead of starting a second
    // one.
    m_bHasLines = false;
}

void COutputWindow::SelectLine(int line)
{
    const QTextBlock block = document()->findBlockByNumber(line);
    if (block.isValid()) {
        QTextCursor cursor(block);
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        setTextCursor(cursor);
    }
    // Stored even when the document has no such line, so Copy looks the block up again before it
    // uses the number.
    m_nCurrentLine = line;
}

int COutputWindow::GetLineCount()
{
    return document()->blockCount();
}

std::wstring COutputWindow::GetLineText(int line)
{
    const QTextBlock block = document()->findBlockByNumber(line);
    return block.isValid() ? block.text().toStdWString() : std::wstring();
}

void COutputWindow::Copy()
{
    if (!textCursor().hasSelection() && m_nCurrentLine >= 0
        && document()->findBlockByNumber(m_nCurrentLine).isValid())
        SelectLine(m_nCurrentLine);
    copy();
}

int COutputWindow::GetCurrentLine()
{
    return m_nCurrentLine < 0 ? 0 : m_nCurrentLine;
}

void COutputWindow::SelectLineAtCursor()
{
    // Works from the stored right click, because the pointer may have moved by the time a menu
    // command runs. The flag tells a press at the origin from no press.
    if (!m_bRightPressed)
        return;
    const QTextBlock block = cursorForPosition(m_rightPress).block();
    if (block.isValid() && block.blockNumber() >= 0)
        SelectLine(block.blockNumber());
}

QString COutputWindow::FormatLine(const QString &text, int kind)
{
    QString line = text.trimmed();
    if (line.size() > kMaxTextLength) {
        int length = kMaxTextLength;
        // Never leave half of a surrogate pair at the end.
        if (line.at(length - 1).isHighSurrogate())
            --length;
        line.truncate(length);
    }
    // The prefix comes after the cut, so a 600 unit text of kind 1 can end up as 507 units: 500 of
    // text and 7 for "Error: ".
    if (const SKindStyle *style = StyleOf(kind))
        line.prepend(QLatin1String(style->prefix));
    return line;
}

QColor COutputWindow::GetKindColour(int kind) const
{
    const SKindStyle *style = StyleOf(kind);
    const int colour = style ? style->colour : 0;
    // The palette's background decides at the time of the call; lines already in the document keep
    // the colour they were given.
    const bool dark = palette().color(QPalette::Base).lightnessF() < 0.5;
    return QColor::fromRgba(dark ? kDarkColours[colour] : kLightColours[colour]);
}

void COutputWindow::AppendLine(const QString &text, int kind)
{
    AppendLines({text.toStdWString()}, kind);
}

void COutputWindow::AppendLines(const std::vector<std::wstring> &texts, int kind)
{
    if (texts.empty())
        return;
    // Inserted as plain text in the kind's colour: markup in the text shows as written
    // and runs of blanks are kept.
    QTextCharFormat format;
    format.setForeground(GetKindColour(kind));

    QScrollBar *scroll = verticalScrollBar();
    // Taken before the insertion, which raises the maximum: a view at the bottom follows the new
    // lines, one scrolled up stays where it is.
    const bool atBottom = scroll->value() >= scroll->maximum();

    // One edit of the document for all the lines: the view lays them out once.
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    cursor.movePosition(QTextCursor::End);
    for (const std::wstring &text : texts) {
        if (m_bHasLines)
            cursor.insertBlock(QTextBlockFormat(), format);
        else
            cursor.setBlockCharFormat(format);
        // A line feed inside the text starts a further block here, so one text can take up several
        // lines.
        cursor.insertText(FormatLine(QString::fromStdWString(text), kind), format);
        m_bHasLines = true;
    }
    cursor.endEditBlock();

    if (atBottom)
        scroll->setValue(scroll->maximum());
}

bool COutputWindow::event(QEvent *event)
{
    if (event->type() == COutputWindowPostStringEvent::kType) {
        const auto *posted = static_cast<COutputWindowPostStringEvent *>(event);
        AppendLine(QString::fromStdWString(posted->GetText()), posted->GetKind());
        event->accept();
        return true;
    }
    // Accepting the override makes Qt deliver the keys to the window as a key press instead of
    // triggering a shortcut set elsewhere.
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::SelectAll)) {
            event->accept();
            return true;
        }
    }
    return QPlainTextEdit::event(event);
}

void COutputWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Copy)) {
        Copy();
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void COutputWindow::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        m_rightPress = event->pos();
        m_bRightPressed = true;
    }
    QPlainTextEdit::mousePressEvent(event);
}

void COutputWindow::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QPlainTextEdit::mouseDoubleClickEvent(event);
        return;
    }
    // The first press has already put the cursor on the clicked line. The base handler is left
    // out, so the whole line gets selected and not a word.
    const int line = document()->findBlock(textCursor().selectionStart()).blockNumber();
    SelectLine(line);
    event->accept();
    sigLineDoubleClicked(this, line);
}

// ---------------------------------------------------------------------------------------
// COutputBar

COutputBar::COutputBar(IApplication *app)
    : m_pApp(app)
{
    IMainFrame *frame = app ? app->GetMainFrame() : nullptr;
    TE::Base::CheckValidity(frame ? frame->m_nValid : 0, __LINE__, __FILE__);

    // The callback uses m_pFindOutputMgr, which is created last, so the frame must not fill its
    // menus before the constructor ends.
    m_fillContextMenus = frame->sigFillContextMenus.connect(
        [this](IContextMenuManager *manager) { OnFillContextMenus(manager); });

    m_pWindow = frame->CreateOutputWnd();
    m_pWindowWidget = dynamic_cast<QWidget *>(m_pWindow);
    IDocBarManager *bars = frame->GetDocBarManager();
    if (bars && m_pWindowWidget)
        m_pBar = bars->CreateBar(L"Output", m_pWindowWidget, 1, 9);

    // The window has no menu of its own: a right click in it reaches the bar, which
    // asks for the Output menu. Without a bar the window asks for it itself.
    if (m_pBar) {
        m_barContextMenu = m_pBar->sigContextMenu.connect([this](int, int) { PopupContextMenu(); });
        m_barDestroyed = m_pBar->sigDestroyed.connect([this](IBar *) { m_pBar = nullptr; });
    } else if (m_pWindowWidget) {
        m_pWindowWidget->setContextMenuPolicy(Qt::CustomContextMenu);
        // The window is the context and can outlive this object, hence the stored handle that the
        // destructor disconnects.
        m_menuRequest = QObject::connect(m_pWindowWidget.data(),
                                         &QWidget::customContextMenuRequested,
                                         m_pWindowWidget.data(),
                                         [this](const QPoint &) { PopupContextMenu(); });
    }

    m_pFindOutputMgr = new CFindOutputMgr();
    m_pFindOutputMgr->Attach(app, m_pWindow);
}

COutputBar::~COutputBar()
{
    // The callbacks capture this, so they go before anything they use.
    m_barContextMenu.disconnect();
    m_barDestroyed.disconnect();
    QObject::disconnect(m_menuRequest);
    m_fillContextMenus.disconnect();
    if (m_pFindOutputMgr && m_pFindOutputMgr->m_nValid == TE::Base::IBase::Alive)
        delete m_pFindOutputMgr;
    m_pFindOutputMgr = nullptr;
    // A window that a bar took over goes with the bar.
    if (m_pWindowWidget && !m_pWindowWidget->parent())
        m_pWindow->Release();
}

void COutputBar::AddTimedString(QString text, int kind)
{
    text += QStringLiteral("    TIME - ") + QTime::currentTime().toString(QStringLiteral("hh:mm:ss"));
    PostString(text.toStdWString(), kind);
}

void COutputBar::PostString(std::wstring text, int kind)
{
    if (m_pWindow)
        m_pWindow->PostString(std::move(text), kind);
}

void COutputBar::OnFillContextMenus(IContextMenuManager *manager)
{
    if (!manager)
        return;
    m_pMenu = manager->CreateContextMenu(0);
    MenuItemPtr root = m_pMenu->GetMenuItem({});
    ICommand *command = new COBFindOutputCopySelCmd(m_pFindOutputMgr, L"output_05");
    root->InsertCommand(command);
    root->InsertSeparator();
    command = new COBFindOutputCopyCmd(m_pFindOutputMgr, L"output_01");
    root->InsertCommand(command, -1, 1);
    root->InsertSeparator();
    command = new COBFindOutputClearAllCmd(m_pFindOutputMgr, L"output_04");
    root->InsertCommand(command);
}

void COutputBar::PopupContextMenu()
{
    if (m_pMenu && m_pMenu->m_nValid == TE::Base::IBase::Alive)
        m_pMenu->Popup(QCursor::pos());
}
