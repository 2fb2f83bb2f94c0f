/*
 * Implements small menu commands that pass their work to the frame or a toolbar, and a modal
 * message box that shows links. The commands keep plain pointers to their targets, which have to
 * outlive them. Where a command has an Update, it derives its enabled or ticked state from the
 * target each time, so no state is stored here.
 */
#include "App/MainFrame/MainFrameCommands.h"

#include "App/MainFrame/MainFrm.h"
#include "Interface/IApplication.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

namespace TE {
namespace SDK {

CFullScreenCmd::CFullScreenCmd(const std::wstring &icon, IMainFrame *frame)
    : CEmptyCmd(L"Full Screen", icon)
    , m_pFrame(frame)
{}

void CFullScreenCmd::Execute(int)
{
    m_pFrame->ShowFullScreen();
}

HotKeys CFullScreenCmd::GetDefaultHotKeys()
{
    return {SHotKey{Qt::Key_Return, SHotKey::Alt}};
}

} // namespace SDK
} // namespace TE

CMoveToOtherViewCmd::CMoveToOtherViewCmd(CMainFrame *frame)
    : CEmptyCmd(L"Move to other view")
    , m_pFrame(frame)
{}

void CMoveToOtherViewCmd::Execute(int)
{
    m_pFrame->MoveToOtherView();
}

void CMoveToOtherViewCmd::Update(TE::SDK::ICommandUI *ui)
{
    // Moving needs at least two open documents, whereas cloning below is enabled from one.
    ui->Enable(m_pFrame->GetDocumentCount() > 1);
}

CCloneToOtherViewCmd::CCloneToOtherViewCmd(CMainFrame *frame)
    : CEmptyCmd(L"Clone to other view")
    , m_pFrame(frame)
{}

void CCloneToOtherViewCmd::Execute(int)
{
    m_pFrame->CloneToOtherView();
}

void CCloneToOtherViewCmd::Update(TE::SDK::ICommandUI *ui)
{
    ui->Enable(m_pFrame->GetDocumentCount() > 0);
}

CShowHideTollBarCmd::CShowHideTollBarCmd(const std::wstring &name, QWidget *toolBar)
    : CEmptyCmd(name)
    , m_pToolBar(toolBar)
{}

namespace {
// Whether the bar is shown in its window, also while the window itself is not (yet) on
// screen.
bool IsShown(QWidget *toolBar)
{
    return !toolBar->isHidden();
}
} // namespace

void CShowHideTollBarCmd::Execute(int)
{
    // While the main window is off screen, isVisible() would be false even for a toolbar that is
    // switched on, and the toggle would show it again instead of hiding it.
    m_pToolBar->setVisible(!IsShown(m_pToolBar));
}

void CShowHideTollBarCmd::Update(TE::SDK::ICommandUI *ui)
{
    ui->SetCheck(IsShown(m_pToolBar));
}

// ---- CHyperLinkMessageBox

CHyperLinkMessageBox::CHyperLinkMessageBox(QWidget *parent,
                                           const std::wstring &text,
                                           int buttons,
                                           const std::wstring &title)
    : QDialog(parent)
{
    auto *layout = new QVBoxLayout(this);
    m_pLabel = new QLabel(PrepareText(QString::fromStdWString(text)), this);
    m_pLabel->setObjectName(QStringLiteral("hyperLinkText"));
    // The format is fixed because PrepareText has already escaped plain text: left to guess, the
    // label could show the escaped form of "a < b" with its entity.
    m_pLabel->setTextFormat(Qt::RichText);
    m_pLabel->setWordWrap(true);
    m_pLabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse
                                      | Qt::LinksAccessibleByKeyboard);
    m_pLabel->setOpenExternalLinks(true);
    layout->addWidget(m_pLabel, 10);
    // QMessageBox and QDialogButtonBox give their standard buttons the same values, so a mask made
    // from either works.
    auto *box = new QDialogButtonBox(QDialogButtonBox::StandardButtons(buttons), this);
    layout->addWidget(box, 10);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    setModal(true);
    if (!title.empty())
        setWindowTitle(QString::fromStdWString(title));
    // An application object without this interface leaves the scale at 1; a scale of 1.5 gives 375
    // by 225.
    auto *app = dynamic_cast<TE::SDK::IApplication *>(QCoreApplication::instance());
    const float scale = app ? app->GetScaleFactor() : 1.0f;
    resize(int(250 * scale), int(150 * scale));
}

QString CHyperLinkMessageBox::PrepareText(const QString &text)
{
    QString prepared;
    // One such attribute makes the whole text markup, and nothing in it is escaped.
    if (text.contains(QStringLiteral(" href="))) {
        prepared = text;
    } else {
        // Plain text shows literally: "<b>" is not markup here.
        static const QString scheme = QStringLiteral("http://");
        int from = 0;
        // Each round appends the escaped text before an address, then the address as a link. In
        // "see X now", with X ten characters long, start is 4 and end 14; the next round finds no
        // address and appends " now". An address runs to the next space, tab or line break, so a
        // full stop directly behind it belongs to the link.
        for (;;) {
            const int start = text.indexOf(scheme, from);
            if (start < 0) {
                prepared += text.mid(from).toHtmlEscaped();
                break;
            }
            int end = start + scheme.size();
            while (end < text.size() && text[end] != QLatin1Char(' ') && text[end] != QLatin1Char('\t')
                   && text[end] != QLatin1Char('\r') && text[end] != QLatin1Char('\n'))
                ++end;
            // Escaped before it goes into the attribute, where a double quote would otherwise end
            // the value early.
            const QString address = text.mid(start, end - start).toHtmlEscaped();
            prepared += text.mid(from, start - from).toHtmlEscaped();
            prepared += QStringLiteral("<a href=\"") + address + QStringLiteral("\">") + address
                        + QStringLiteral("</a>");
            from = end;
        }
    }
    // Done last and for markup too; in plain text a line break has already ended any address, so
    // none lands inside a link.
    prepared.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return prepared;
}
