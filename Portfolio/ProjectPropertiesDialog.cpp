/*
 * Fills a modal form from the PM_ variables of a project and copies the form back into them in
 * accept(), so leaving by Cancel changes no variable. Variable() is the one lookup for both
 * directions, and its null result is checked before each use. The libraries travel as a single ";"
 * separated string, which SplitLibraries() cuts into list items and accept() joins again. The
 * dialog size is restored at the end of the constructor and stored by the destructor under the
 * same key.
 */
#include "Portfolio/ProjectPropertiesDialog.h"

#include "Interface/IApplication.h"
#include "Interface/IExplorer.h"
#include "Interface/IPreferences.h"
#include "Interface/ITERegistryManager.h"
#include "Lib/Choosers.h"
#include "Polyglot/Polyglot.h"
#include "Portfolio/Portfolio.h"
#include "Portfolio/ProjectDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace TE {
namespace Portfolio {

using SDK::IPreferenceVariable;

namespace {

const wchar_t kSizeKey[] = L"ProjectProps";

QString Tr(const wchar_t *english)
{
    return QString::fromStdWString(Polyglot::CPolyglot::LoadStr(std::wstring(english)));
}

// Dereferences the variable without a check, so callers must test it for null first.
QString Text(IPreferenceVariable *variable)
{
    return QString::fromStdWString(variable->GetString());
}

} // namespace

void CLibsListBox::keyPressEvent(QKeyEvent *event)
{
    // takeItem() hands ownership of the item to the caller, hence the delete. Without a current
    // item the row is -1, takeItem() gives null and the delete does nothing. The key goes no
    // further, while other keys keep the list's usual handling.
    if (event->key() == Qt::Key_Delete) {
        delete takeItem(currentRow());
        return;
    }
    QListWidget::keyPressEvent(event);
}

QStringList CProjectPropertiesDialog::SplitLibraries(const QString &value)
{
    QStringList items;
    QString rest = value;
    int semi;
    // Each round takes the text before the first ";" and cuts it off together with the separator.
    // "C:/a; C:/b" yields "C:/a" in the loop and leaves " C:/b", blank included, for the step
    // below. A value that ends in ";" leaves an empty rest, which adds nothing.
    while ((semi = rest.indexOf(QLatin1Char(';'))) >= 0) {
        const QString piece = rest.left(semi).trimmed();
        if (!piece.isEmpty())
            items << piece;
        rest.remove(0, semi + 1);
    }
    if (!rest.isEmpty())
        items << rest;
    return items;
}

IPreferenceVariable *CProjectPropertiesDialog::Variable(const wchar_t *name) const
{
    // The model's own variable wins over a preference of the same name. A null model is allowed
    // and leads straight to the preferences. Null comes back when neither place has the variable,
    // or when the application or its manager is absent.
    if (IPreferenceVariable *own = m_pModel ? m_pModel->FindProjectVariable(name) : nullptr)
        return own;
    SDK::IApplication *app = SDK::GetApplication();
    SDK::IASManager *preferences = app ? app->GetASManager() : nullptr;
    return preferences ? preferences->FindVariable(name) : nullptr;
}

CProjectPropertiesDialog::CProjectPropertiesDialog(QWidget *parent, CPortfolio *model)
    : CDialogWithOnlineHelp(parent, TE::Base::OnlineHelpSite() + QStringLiteral("#project_properties.html"))
    , m_pModel(model)
{
    SDK::IApplication *app = SDK::GetApplication();
    IPreferenceVariable *path = Variable(L"PM_PATH");
    IPreferenceVariable *url = Variable(L"PM_URL");
    IPreferenceVariable *homeUrl = Variable(L"PM_HOME_URL");
    IPreferenceVariable *libs = Variable(L"PM_LIBS");
    IPreferenceVariable *connection = Variable(L"PM_FTP_CONNECTION");
    IPreferenceVariable *ftpDir = Variable(L"PM_FTP_DIR");
    IPreferenceVariable *upload = Variable(L"PM_FTP_UPLOAD_ON_SAVE");
    IPreferenceVariable *language = Variable(L"PM_LANGUAGE");

    auto *pathEdit = new QLineEdit(this);
    pathEdit->setObjectName(QStringLiteral("ProjectPath"));
    if (path)
        pathEdit->setText(Text(path));
    // The path is for display only: accept() never writes PM_PATH.
    pathEdit->setReadOnly(true);
    m_pUrl = new QLineEdit(this);
    m_pUrl->setObjectName(QStringLiteral("ProjectUrl"));
    m_pHomeUrl = new QLineEdit(this);
    m_pHomeUrl->setObjectName(QStringLiteral("ProjectHomeUrl"));
    m_pLanguage = new QComboBox(this);
    m_pLanguage->setObjectName(QStringLiteral("Language"));
    m_pLibs = new CLibsListBox(this);
    m_pLibs->setObjectName(QStringLiteral("Libraries"));
    auto *add = new QPushButton(Tr(L"&Add"), this);
    add->setObjectName(QStringLiteral("AddLibrary"));
    auto *remove = new QPushButton(Tr(L"&Remove"), this);
    remove->setObjectName(QStringLiteral("RemoveLibrary"));
    auto *group = new QGroupBox(QStringLiteral("FTP/SFTP"), this);
    m_pConnection = new QComboBox(group);
    m_pConnection->setObjectName(QStringLiteral("Connection"));
    m_pFtpDir = new QLineEdit(group);
    m_pFtpDir->setObjectName(QStringLiteral("FtpDirectory"));
    m_pUpload = new QCheckBox(Tr(L"Upload files on save"), group);
    m_pUpload->setObjectName(QStringLiteral("UploadOnSave"));
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(Tr(L"&OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(Tr(L"&Cancel"), QDialogButtonBox::RejectRole);

    auto *main = new QVBoxLayout(this);
    main->addWidget(new QLabel(Tr(L"Project path:"), this));
    main->addWidget(pathEdit);
    main->addWidget(new QLabel(Tr(L"Project URL for debugging") + QStringLiteral(" (F5):"), this));
    main->addWidget(m_pUrl);
    main->addWidget(new QLabel(Tr(L"Project home URL") + QStringLiteral(" (Shift + F8):"), this));
    main->addWidget(m_pHomeUrl);
    main->addWidget(new QLabel(Tr(L"Language") + QStringLiteral(":"), this));
    main->addWidget(m_pLanguage);
    main->addWidget(new QLabel(Tr(L"Libraries:"), this));
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_pLibs, 10);
    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(add);
    column->addWidget(remove);
    column->addStretch(10);
    row->addLayout(column);
    main->addLayout(row);
    auto *ftp = new QVBoxLayout(group);
    ftp->addWidget(new QLabel(Tr(L"Connection Name"), group));
    ftp->addWidget(m_pConnection);
    ftp->addWidget(new QLabel(Tr(L"FTP/SFTP Directory"), group));
    ftp->addWidget(m_pFtpDir);
    ftp->addWidget(m_pUpload);
    main->addWidget(group);
    main->addWidget(buttons);
    // accept() is the override below, so OK stores the fields before the dialog closes.
    connect(buttons, &QDialogButtonBox::accepted, this, &CProjectPropertiesDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CProjectPropertiesDialog::reject);
    connect(add, &QPushButton::clicked, this, &CProjectPropertiesDialog::OnBnClickedAddLibBtn);
    connect(remove, &QPushButton::clicked, this, &CProjectPropertiesDialog::OnBnClickedRemoveLibBtn);

    // The empty first entry stands for no language and is current once the list is filled. A
    // stored text that matches none of the entries exactly, case included, leaves it selected.
    m_pLanguage->addItems({QString(),
                           QStringLiteral("php8"),
                           QStringLiteral("php7"),
                           QStringLiteral("php6"),
                           QStringLiteral("php5")});
    if (language) {
        const int index = m_pLanguage->findText(Text(language), Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (index >= 0)
            m_pLanguage->setCurrentIndex(index);
    }
    if (url)
        m_pUrl->setText(Text(url));
    if (homeUrl)
        m_pHomeUrl->setText(Text(homeUrl));
    // Splitting an empty value gives no items, so the list then stays empty.
    if (libs)
        m_pLibs->addItems(SplitLibraries(Text(libs)));
    if (ftpDir)
        m_pFtpDir->setText(Text(ftpDir));
    if (upload)
        m_pUpload->setChecked(upload->GetInt(0, 0) != 0);

    // The file explorer must be there: the component lookup reports a missing one.
    std::vector<std::wstring> servers;
    // Without an application or an explorer component the server list stays empty, and the combo
    // box offers just its blank entry.
    if (app) {
        auto explorer = boost::dynamic_pointer_cast<SDK::IExplorer>(app->GetComponent(L"IExplorer"));
        if (explorer)
            servers = explorer->GetServersStringList();
    }
    // Added before the servers, so that the user can choose to have no connection.
    m_pConnection->addItem(QString());
    for (const std::wstring &server : servers) {
        // This entry is a command text in the explorer's list, not a server name, and must not be
        // stored as a connection.
        if (server != L"<Create new>")
            m_pConnection->addItem(QString::fromStdWString(server));
    }
    if (connection) {
        const int index = m_pConnection->findText(Text(connection), Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (index >= 0)
            m_pConnection->setCurrentIndex(index);
    }

    setWindowTitle(Tr(L"Project Properties"));
    setModal(true);
    RestoreDialogSize(*this, kSizeKey, QSize(400, 500));
}

CProjectPropertiesDialog::~CProjectPropertiesDialog()
{
    // Runs after OK and Cancel alike. The widget still exists here, since the base class
    // destructors run later.
    StoreDialogSize(*this, kSizeKey);
}

void CProjectPropertiesDialog::OnBnClickedAddLibBtn(bool)
{
    QString start;
    // The chooser starts in the parent of the last library, as further libraries often lie beside
    // it. "C:\libs\zend\" becomes "C:/libs/zend/", loses its last slash and is cut at index 7 to
    // "C:/libs". A name without a separator is passed on whole, and an empty list gives an empty
    // start.
    if (m_pLibs->count() > 0) {
        start = m_pLibs->item(m_pLibs->count() - 1)->text();
        start.replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (start.endsWith(QLatin1Char('/')))
            start.chop(1);
        const int slash = start.lastIndexOf(QLatin1Char('/'));
        if (slash >= 0)
            start.truncate(slash);
    }
    // An empty result means that no folder was chosen. A chosen folder is appended without
    // comparing it to the items present, so duplicates are possible.
    const QString chosen = TE::Base::ChooseFolder(this, QStringLiteral("Library dir"), start);
    if (!chosen.isEmpty())
        m_pLibs->addItem(chosen);
}

void CProjectPropertiesDialog::OnBnClickedRemoveLibBtn(bool)
{
    // With no current item this deletes a null pointer, which has no effect.
    delete m_pLibs->takeItem(m_pLibs->currentRow());
}

void CProjectPropertiesDialog::accept()
{
    // Looks the variable up again by name and skips a missing one. As Variable() falls back to the
    // preferences, a value that the project lacks is written to the preference variable instead.
    const auto setText = [this](const wchar_t *name, const QString &value) {
        if (IPreferenceVariable *variable = Variable(name))
            variable->SetString(value.toStdWString());
    };
    setText(L"PM_URL", m_pUrl->text());
    setText(L"PM_HOME_URL", m_pHomeUrl->text());
    // Every item is followed by ";", the last one too: "a" and "b" give "a;b;", and an empty list
    // gives an empty string. SplitLibraries() reads this form back without an extra item.
    QString libs;
    for (int i = 0; i < m_pLibs->count(); ++i)
        libs += m_pLibs->item(i)->text() + QLatin1Char(';');
    setText(L"PM_LIBS", libs);
    // An index of -1 means that nothing is selected, and the stored connection is then left alone.
    // The language below follows the same rule.
    if (m_pConnection->currentIndex() >= 0)
        setText(L"PM_FTP_CONNECTION", m_pConnection->currentText());
    setText(L"PM_FTP_DIR", m_pFtpDir->text());
    if (IPreferenceVariable *upload = Variable(L"PM_FTP_UPLOAD_ON_SAVE"))
        upload->SetInt(m_pUpload->isChecked() ? 1 : 0);
    if (m_pLanguage->currentIndex() >= 0)
        setText(L"PM_LANGUAGE", m_pLanguage->currentText());
    // Called last, so that the variables already hold the new values when the dialog reports
    // acceptance.
    CDialogWithOnlineHelp::accept();
}

} // namespace Portfolio
} // namespace TE
