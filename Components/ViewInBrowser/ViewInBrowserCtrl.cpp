/*
 * Opens the active document in a browser, as a local file URL or under a web address. A command
 * keeps no browser of its own, only the shared list and an index into it, so its text, check mark
 * and target follow when the list is rearranged. Execute takes the program from Browser(), lets
 * the virtual GetUrl() save the document and build the address, then starts the program with it.
 * The derived class replaces GetUrl() and IsHttp(), and the latter also steers text, hotkey and
 * check mark.
 */
#include "Components/ViewInBrowser/ViewInBrowserCtrl.h"

#include "Interface/IApplication.h"
#include "Interface/IDebuggerComponent.h"
#include "Interface/IDocManager.h"
#include "Interface/IDocument.h"
#include "Interface/IMainFrame.h"
#include "Lib/BrowserStart.h"
#include "Lib/MessageBox.h"
#include "Portfolio/Portfolio.h"

#include <QFileInfo>
#include <QMainWindow>
#include <QMessageBox>
#include <QProcess>
#include <QUrl>

#include <boost/pointer_cast.hpp>

using namespace TE::SDK;

namespace {
const char kSourceFile[] = "Components/ViewInBrowser/ViewInBrowserCtrl.cpp";

// The keys of hotkey indices 0, 1, 2, ...; index 0 is the default browser's.
const int kFileKeys[] = {Qt::Key_F2, Qt::Key_F6, Qt::Key_F7, Qt::Key_F8};
const int kHttpKeys[] = {Qt::Key_F2, Qt::Key_F6, Qt::Key_F7, Qt::Key_F8, Qt::Key_F9};
} // namespace

CViewInBrowserCtrl::CViewInBrowserCtrl(BrowserPlaces places, int place)
    : m_pPlaces(std::move(places))
    , m_nPlace(place)
{}

const SBrowserEntry *CViewInBrowserCtrl::Browser() const
{
    if (!m_pPlaces || m_nPlace < 0 || m_nPlace >= int(m_pPlaces->size()))
        return nullptr;
    // Points into the shared vector, so the result holds only until that vector next changes; look
    // it up again instead of keeping it.
    return &(*m_pPlaces)[size_t(m_nPlace)];
}

QString CViewInBrowserCtrl::TextFor(const SBrowserEntry &browser, int place, bool http)
{
    QString text = browser.sDisplayName;
    if (http)
        text += QStringLiteral(" (virtual host URL)");
    // Both suffixes can apply: at place 0 the web-server command for Opera reads "Opera (virtual
    // host URL) (Default)".
    if (place == 0)
        text += QStringLiteral(" (Default)");
    return text;
}

std::wstring CViewInBrowserCtrl::GetText()
{
    const SBrowserEntry *browser = Browser();
    return browser ? TextFor(*browser, m_nPlace, IsHttp()).toStdWString() : std::wstring();
}

HotKeys CViewInBrowserCtrl::GetDefaultHotKeys()
{
    const int *keys = IsHttp() ? kHttpKeys : kFileKeys;
    const int count = IsHttp() ? int(std::size(kHttpKeys)) : int(std::size(kFileKeys));
    // The tables differ in length: place 4 gives the web-server command F9 but lies past the four
    // file keys, so the file command there has no default hotkey.
    if (m_nPlace < 0 || m_nPlace >= count)
        return {};
    SHotKey key;
    key.nKey = keys[m_nPlace];
    // The file command goes with Ctrl, the web-server one with Alt; the default
    // browser's file command is the bare key.
    key.nModifiers = IsHttp() ? SHotKey::Alt : (m_nPlace == 0 ? 0 : SHotKey::Ctrl);
    return {key};
}

void CViewInBrowserCtrl::Execute(int)
{
    // The browser of this place as it is known now: a command run before the desktop has
    // named its default opens the one the menu shows.
    const SBrowserEntry *browser = Browser();
    if (!browser)
        return;
    // Copied out before GetUrl() saves the document, so nothing further down relies on the entry
    // staying where it was.
    const QString path = browser->sPath;
    const QString url = GetUrl();
    if (url.isEmpty())
        return;
    // The address is one argument of the browser: nothing in it reaches a shell. A
    // browser that cannot start, or ends at once with an error, says why.
    QString error;
    TE::Base::CBrowserProcess *process = TE::Base::CBrowserProcess::Start(path, {url}, error);
    if (!process) {
        Warn(QStringLiteral("Cannot start ") + TE::Base::BrowserDisplayName(path)
             + QStringLiteral(": ") + error);
        return;
    }
    // A later failure arrives by signal; the handler captures nothing, so it does not need this
    // command to be still alive.
    QObject::connect(process,
                     &TE::Base::CBrowserProcess::sigFailed,
                     process,
                     [](const QString &text) { Warn(text); });
}

void CViewInBrowserCtrl::Warn(const QString &text)
{
    IApplication *app = GetApplication();
    IMainFrame *frame = app ? app->GetMainFrame() : nullptr;
    TE::Base::ShowMessage(frame ? frame->GetMainWindow() : nullptr,
                          QMessageBox::Warning,
                          QStringLiteral("Warning"),
                          text,
                          QMessageBox::Ok,
                          QMessageBox::Ok);
}

void CViewInBrowserCtrl::Update(ICommandUI *ui)
{
    // The default browser's file command is the one checked.
    if (ui)
        ui->SetCheck(m_nPlace == 0 && Browser() && !IsHttp() ? 1 : 0);
}

QString CViewInBrowserCtrl::SaveActiveDocument()
{
    IApplication *app = GetApplication();
    IDocManager *documents = app ? app->GetDocManager() : nullptr;
    IDocument *document = documents ? documents->GetActiveDocument() : nullptr;
    if (!document)
        return QString();
    // Checked before Save() is called; the exception passes through GetUrl() and Execute(),
    // neither of which catches it.
    if (document->m_nValid != TE::Base::IBase::Alive)
        throw TE::Base::CAccessViolation(__LINE__, kSourceFile);
    document->Save();
    return QString::fromStdWString(document->GetTitle());
}

QString CViewInBrowserCtrl::GetUrl()
{
    const QString path = SaveActiveDocument();
    if (path.isEmpty())
        return QString();
    // Encoding turns "a #1.html" into "a%20%231.html"; a bare # would start a fragment and cut the
    // path short.
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
}

CViewInBrowserCtrlHttp::CViewInBrowserCtrlHttp(BrowserPlaces places, int place)
    : CViewInBrowserCtrl(std::move(places), place)
{}

QString CViewInBrowserCtrlHttp::GetUrl()
{
    const QString path = SaveActiveDocument();
    if (path.isEmpty())
        return QString();
    IApplication *app = GetApplication();
    auto debugger
        = boost::dynamic_pointer_cast<IDebuggerComponent>(app->GetComponent(L"IDebuggerComponent"));
    const QString address
        = debugger ? QString::fromStdWString(debugger->GetFileUrl(path.toStdWString())) : QString();
    // The debugger's address wins; without that component, or when its answer is empty, the local
    // server's root is used.
    if (!address.isEmpty())
        return address;
    QString root = QString::fromStdWString(TE::Portfolio::LocalServerAddress());
    if (!root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    // Only the file name is joined to the root, not its folders: "my page.php" becomes
    // "my%20page.php".
    return root + QString::fromLatin1(QUrl::toPercentEncoding(QFileInfo(path).fileName()));
}
