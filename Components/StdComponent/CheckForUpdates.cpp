/*
 * Fetches a version number over HTTP, compares it with the running program's and shows a dialog
 * with a link when the fetched one is higher. Start launches the request and returns; the answer
 * comes later through the request's signal to OnFinished. m_pRequest both owns the request and
 * marks it as running, so OnFinished empties it first. A failed request or a version that is not
 * newer ends without a message.
 */
#include "Components/StdComponent/CheckForUpdates.h"

#include "Interface/IApplication.h"
#include "Interface/IMainFrame.h"
#include "Interface/IPreferences.h"
#include "Interface/ITERegistryManager.h"
#include "Lib/HttpHelper.h"
#include "Lib/MessageBox.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLoggingCategory>
#include <QMainWindow>
#include <QStringList>
#include <QUrl>
#include <QVBoxLayout>

using namespace TE::SDK;

namespace {
const wchar_t kUpdateKey[] = L"Update";
const wchar_t kVersionAddress[] = L"VersionAddress";
const wchar_t kDownloadPage[] = L"DownloadPage";
const char kDefaultDownloadPage[] = "https://tessel-ide.org/download";

// A missing registry, a missing value and one made only of blanks can all be treated alike by the
// callers, as an empty string.
QString StoredValue(IApplication *app, const wchar_t *name)
{
    ITERegistryManager *settings = app ? app->GetRegistryManager() : nullptr;
    return settings ? QString::fromStdWString(settings->GetValue(kUpdateKey, name)).trimmed() : QString();
}

QString Localised(IApplication *app, const wchar_t *english)
{
    return app ? app->LoadQString(english) : QString::fromWCharArray(english);
}
} // namespace

SVersion SVersion::Parse(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    // QStringList::value gives an empty string past the end, which fails to convert and becomes 0.
    // So "2.10" reads as 2, 10, 0 and "1.2.3-beta" as 1, 2, 0; a fourth part is ignored.
    const auto part = [&parts](int index) {
        bool ok = false;
        const int value = parts.value(index).trimmed().toInt(&ok, 10);
        return ok ? value : 0;
    };
    return SVersion{part(0), part(1), part(2)};
}

// The first differing part decides, compared as a number: 1.10.0 is newer than 1.9.5 because 10 >
// 9. Equal versions give false, so the same release is not offered again.
bool SVersion::IsNewerThan(const SVersion &other) const
{
    if (nMajor != other.nMajor)
        return nMajor > other.nMajor;
    if (nMinor != other.nMinor)
        return nMinor > other.nMinor;
    return nPatch > other.nPatch;
}

CCheckForUpdates::CCheckForUpdates(IApplication *app)
    : m_pApp(app)
{}

CCheckForUpdates::~CCheckForUpdates()
{
    m_nValid = 100;
}

void CCheckForUpdates::Start()
{
    IASManager *preferences = m_pApp ? m_pApp->GetASManager() : nullptr;
    if (!preferences)
        return;
    IPreferenceTab *tab = preferences->AddTab(L"IDE/General");
    // Looked up before it is added, so a variable that already exists is reused with its current
    // value.
    m_pCheckVariable = preferences->FindVariable(L"te_checkforupdates");
    if (!m_pCheckVariable)
        m_pCheckVariable = preferences->AddCheckBoxVariable(L"te_checkforupdates", tab, 1, L"Check for updates");
    if (!m_pCheckVariable || m_pCheckVariable->GetInt() == 0)
        return;
    // Without an address there is nobody to ask.
    const QString address = StoredValue(m_pApp, kVersionAddress);
    if (address.isEmpty())
        return;

    QLoggingCategory::setFilterRules(QStringLiteral("qt.network.ssl.warning=false"));
    m_pRequest = std::make_unique<CHttpHelper>();
    // The handler captures this object, which also owns the request, so destroying the checker
    // destroys an unfinished request too.
    m_pRequest->sigRequestFinished.connect([this] { OnFinished(); });
    m_pRequest->GetAsync(address.toStdWString());
    QLoggingCategory::setFilterRules(QStringLiteral("qt.network.ssl.warning=true"));
}

void CCheckForUpdates::OnFinished()
{
    // A call with no request pending, such as a second finish signal, does nothing.
    if (!m_pRequest)
        return;
    // The request goes before the dialog runs its own event loop; it is deleted once
    // its signal has returned.
    std::unique_ptr<CHttpHelper> request = std::move(m_pRequest);
    // Both results are taken out before the request is given up to deleteLater.
    const bool success = request->IsSuccess();
    const QString response = QString::fromStdWString(request->GetResponse()).trimmed();
    request.release()->deleteLater();
    if (!success)
        return;

    // A reply without numeric parts, such as an error page, parses as 0.0.0 and so does not pass
    // as a newer release.
    const SVersion remote = SVersion::Parse(response);
    const SVersion own = SVersion::Parse(QCoreApplication::applicationVersion());
    if (!remote.IsNewerThan(own))
        return;

    IMainFrame *frame = m_pApp ? m_pApp->GetMainFrame() : nullptr;
    QString page = StoredValue(m_pApp, kDownloadPage);
    if (page.isEmpty())
        page = QLatin1String(kDefaultDownloadPage);
    CNewVersionDlg dialog(frame ? frame->GetMainWindow() : nullptr, page);
    TE::Base::ShowDialog(dialog);
}

CNewVersionDlg::CNewVersionDlg(QWidget *parent, const QString &downloadPage)
    : QDialog(parent)
{
    IApplication *app = GetApplication();
    setModal(true);
    setWindowTitle(Localised(app, L"Tessel Update"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(Localised(app, L"A new version of Tessel is available!"), this));
    // The address goes into rich text twice, since arg fills both places marked %1; unescaped, a
    // quote or an ampersand in it could break the anchor.
    const QString escaped = downloadPage.toHtmlEscaped();
    auto *link = new QLabel(Localised(app, L"Please visit") + QLatin1Char(' ')
                                + QStringLiteral("<a href=\"%1\">%1</a>").arg(escaped) + QLatin1Char(' ')
                                + Localised(app, L"and download new version"),
                            this);
    link->setTextFormat(Qt::RichText);
    link->setObjectName(QStringLiteral("DownloadLink"));
    // A QLabel does not open links by itself unless told to; it emits this signal instead, which
    // lets the dialog close as well.
    connect(link, &QLabel::linkActivated, this, &CNewVersionDlg::OnLinkActivated);
    layout->addWidget(link);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(Localised(app, L"&OK"), QDialogButtonBox::AcceptRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    resize(300, 100);
}

void CNewVersionDlg::OnLinkActivated(const QString &link)
{
    QDesktopServices::openUrl(QUrl(link));
    accept();
}
