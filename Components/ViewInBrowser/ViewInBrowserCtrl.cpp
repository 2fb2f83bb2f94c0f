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

CViewInBrowserCtrl::CViewInBrowserCtrl(const QString &browserPath,
                                       const QString &displayName,
                                       bool isDefault,
                                       int hotKeyIndex)
    : CEmptyCmd((displayName + (isDefault ? QStringLiteral(" (Default)") : QString())).toStdWString())
    , m_sBrowserPath(browserPath)
    , m_bDefault(isDefault)
    , m_nHotKeyIndex(hotKeyIndex)
{}

const int *CViewInBrowserCtrl::HotKeyTable(int &count) const
{
    count = int(std::size(kFileKeys));
    return kFileKeys;
}

HotKeys CViewInBrowserCtrl::GetDefaultHotKeys()
{
    int count = 0;
    const int *keys = HotKeyTable(count);
    if (m_nHotKeyIndex < 0 || m_nHotKeyIndex >= count)
        return {};
    SHotKey key;
    key.nKey = keys[m_nHotKeyIndex];
    // The file command goes with Ctrl, the web-server one with Alt; the default
    // browser's file command is the bare key.
    const bool http = keys == kHttpKeys;
    key.nModifiers = http ? SHotKey::Alt : (m_nHotKeyIndex == 0 ? 0 : SHotKey::Ctrl);
    return {key};
}

void CViewInBrowserCtrl::Execute(int)
{
    const QString url = GetUrl();
    if (url.isEmpty())
        return;
    // The address is one argument of the browser: nothing in it reaches a shell. A
    // browser that cannot start, or ends at once with an error, says why.
    QString error;
    TE::Base::CBrowserProcess *browser = TE::Base::CBrowserProcess::Start(m_sBrowserPath, {url}, error);
    if (!browser) {
        Warn(QStringLiteral("Cannot start ") + TE::Base::BrowserDisplayName(m_sBrowserPath) + QStringLiteral(": ") + error);
        return;
    }
    QObject::connect(browser, &TE::Base::CBrowserProcess::sigFailed, browser, [](const QString &text) { Warn(text); });
}

void CViewInBrowserCtrl::Warn(const QString &text)
{
    IApplication *app = GetApplication();
    IMainFrame *frame = app ? app->GetMainFrame() : nullptr;
    TE::Base::ShowMessage(frame ? frame->GetMainWindow() : nullptr, QMessageBox::Warning, QStringLiteral("Warning"), text,
                          QMessageBox::Ok, QMessageBox::Ok);
}

void CViewInBrowserCtrl::Update(ICommandUI *ui)
{
    // The default browser's file command is the one checked.
    if (ui)
        ui->SetCheck(m_bDefault && !IsHttp() ? 1 : 0);
}

QString CViewInBrowserCtrl::SaveActiveDocument()
{
    IApplication *app = GetApplication();
    IDocManager *documents = app ? app->GetDocManager() : nullptr;
    IDocument *document = documents ? documents->GetActiveDocument() : nullptr;
    if (!document)
        return QString();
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
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
}

CViewInBrowserCtrlHttp::CViewInBrowserCtrlHttp(const QString &browserPath,
                                               const QString &displayName,
                                               bool isDefault,
                                               int hotKeyIndex)
    : CViewInBrowserCtrl(browserPath, displayName + QStringLiteral(" (virtual host URL)"), isDefault, hotKeyIndex)
{}

const int *CViewInBrowserCtrlHttp::HotKeyTable(int &count) const
{
    count = int(std::size(kHttpKeys));
    return kHttpKeys;
}

QString CViewInBrowserCtrlHttp::GetUrl()
{
    const QString path = SaveActiveDocument();
    if (path.isEmpty())
        return QString();
    IApplication *app = GetApplication();
    auto debugger = boost::dynamic_pointer_cast<IDebuggerComponent>(app->GetComponent(L"IDebuggerComponent"));
    const QString address = debugger ? QString::fromStdWString(debugger->GetFileUrl(path.toStdWString())) : QString();
    if (!address.isEmpty())
        return address;
    QString root = QString::fromStdWString(TE::Portfolio::LocalServerAddress());
    if (!root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    return root + QString::fromLatin1(QUrl::toPercentEncoding(QFileInfo(path).fileName()));
}
