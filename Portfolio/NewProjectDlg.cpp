/*
 * Collects the data for a new project and keeps the target folder and debugging address in step
 * with the input. Edits to the name, location, check box or template store their value in a member
 * and then call UpdateProjectPath, which composes the folder and derives the address from the
 * members, not from the widgets. The constructor fills the fields and remembers a reference folder
 * and a default address as the base for those suggestions. accept checks the input, and the
 * outcome is read through the getters.
 */
#include "Portfolio/NewProjectDlg.h"

#include "Interface/IApplication.h"
#include "Interface/IPreferences.h"
#include "Interface/ITERegistryManager.h"
#include "Lib/Choosers.h"
#include "Lib/MessageBox.h"
#include "Polyglot/Polyglot.h"
#include "Portfolio/Portfolio.h"
#include "Portfolio/ProjectDialogs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace TE {
namespace Portfolio {

namespace {

// Compared with IProjectType::GetName(), so it is the untranslated name. This type goes to the top
// of the list and starts without a folder of its own.
const wchar_t kNewProjectType[] = L"New Project";
const wchar_t kSizeKey[] = L"NewProject";

QString Tr(const wchar_t *english)
{
    return QString::fromStdWString(Polyglot::CPolyglot::LoadStr(std::wstring(english)));
}

QString Q(const std::wstring &s)
{
    return QString::fromStdWString(s);
}

} // namespace

// --- CPrjTemplateListCtrl ---

CPrjTemplateListCtrl::CPrjTemplateListCtrl(CNewProjectDlg *dialog)
    : QListWidget(dialog)
    , m_pDialog(dialog)
{}

void CPrjTemplateListCtrl::mousePressEvent(QMouseEvent *event)
{
    // A press on empty space keeps the selection (and the check box).
    if (!itemAt(event->pos()))
        return;
    // The base class moves the selection first; OnTemplateChanged reads selectedItems() and would
    // otherwise see the old row.
    QListWidget::mousePressEvent(event);
    m_pDialog->OnTemplateChanged();
}

void CPrjTemplateListCtrl::keyPressEvent(QKeyEvent *event)
{
    QListWidget::keyPressEvent(event);
    m_pDialog->OnTemplateChanged();
}

// --- CNewProjectDlg ---

std::wstring CNewProjectDlg::ComposeProjectFolder(const std::wstring &location,
                                                  const std::wstring &name,
                                                  bool newFolder)
{
    // With location /www, name site and newFolder set this builds /www/site/; without newFolder it
    // stays at /www/. An empty location gets no separator, so it does not turn into the root
    // folder.
    std::wstring folder = location;
    if (!folder.empty() && folder.back() != L'\\' && folder.back() != L'/')
        folder += L'/';
    if (newFolder && !name.empty())
        folder += name + L"/";
    return ToBackslashPath(folder);
}

QString CNewProjectDlg::ShortenedFolder(const std::wstring &folder)
{
    const QString text = Q(folder);
    if (text.size() <= 60)
        return text;
    // A 70-character path becomes its first 3 characters, the dots and its last 16, as mid(54)
    // skips 54.
    return text.left(3) + QStringLiteral("...") + text.mid(54);
}

std::wstring CNewProjectDlg::DerivedAddress(const std::wstring &defaultAddress,
                                            const std::wstring &reference,
                                            const std::wstring &folder)
{
    // Case-sensitive and separator-aware: "/www2/site/" is not below "/www".
    QString root = Q(ToBackslashPath(reference));
    while (root.endsWith(QLatin1Char('/')))
        root.chop(1);
    const QString path = Q(ToBackslashPath(folder));
    // The size test below rejects the reference folder itself: for root /www, the path /www/
    // equals the prefix and leaves nothing to append.
    const QString prefix = root + QLatin1Char('/');
    if (root.isEmpty() || !path.startsWith(prefix) || path.size() <= prefix.size())
        return std::wstring();
    // A default address ending in "host" and the path /www/site/ under /www end up as
    // "host/site/"; the separator is added only when the address lacks one.
    QString address = Q(defaultAddress);
    if (!address.isEmpty() && !address.endsWith(QLatin1Char('/')))
        address += QLatin1Char('/');
    address += path.mid(prefix.size());
    address.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return address.toStdWString();
}

std::wstring CNewProjectDlg::NormalisedAddress(const std::wstring &value)
{
    QString address = Q(value);
    while (address.startsWith(QLatin1Char(' ')))
        address.remove(0, 1);
    while (address.endsWith(QLatin1Char(' ')))
        address.chop(1);
    // The scheme needs "://", so host:8080 counts as having none and gets the prefix. An empty
    // value comes out as the bare prefix.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    if (!scheme.match(address).hasMatch())
        address.prepend(QStringLiteral("http://"));
    return address.toStdWString();
}

CNewProjectDlg::CNewProjectDlg(IPortfolio *model,
                               QWidget *parent,
                               const QString &location,
                               const QString &name)
    : CDialogWithOnlineHelp(parent, TE::Base::OnlineHelpSite() + QStringLiteral("#project_create.html"))
    , m_pModel(model)
{
    SDK::IApplication *app = SDK::GetApplication();

    m_pList = new CPrjTemplateListCtrl(this);
    m_pList->setObjectName(QStringLiteral("TemplateList"));
    m_pList->setMinimumSize(300, 200);
    m_pName = new QLineEdit(this);
    m_pName->setObjectName(QStringLiteral("ProjectName"));
    // setText does not emit textEdited, so m_projectName is set by hand here, as m_location is
    // further down.
    if (!name.isEmpty()) {
        m_pName->setText(name);
        m_projectName = name.toStdWString();
    }
    m_pLocation = new QLineEdit(this);
    m_pLocation->setObjectName(QStringLiteral("ProjectLocation"));
    m_pUrl = new QLineEdit(this);
    m_pUrl->setObjectName(QStringLiteral("ProjectUrl"));
    m_pPath = new QLabel(this);
    m_pPath->setObjectName(QStringLiteral("ProjectPath"));
    m_pPicture = new QLabel(this);
    m_pPicture->setFixedSize(225, 90);
    m_pDescription = new QLabel(this);
    m_pDescription->setObjectName(QStringLiteral("TemplateDescription"));
    m_pDescription->setFixedWidth(225);
    m_pDescription->setWordWrap(true);
    m_pNewFolder = new QCheckBox(Tr(L"Create project in a new folder"), this);
    m_pNewFolder->setObjectName(QStringLiteral("NewFolderCheck"));
    m_pBrowse = new QPushButton(Tr(L"&Browse"), this);
    m_pBrowse->setObjectName(QStringLiteral("PrjDlgBrowseBtn"));
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(Tr(L"&OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(Tr(L"&Cancel"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &CNewProjectDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CNewProjectDlg::reject);

    auto *main = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    top->addWidget(m_pList);
    auto *column = new QVBoxLayout;
    column->setContentsMargins(5, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(m_pPicture);
    column->addWidget(m_pDescription);
    column->addStretch(5);
    top->addLayout(column);
    main->addLayout(top);
    auto *grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(7);
    grid->setColumnStretch(1, 100);
    const QString marker = QStringLiteral("<font color='red'>*</font>");
    grid->addWidget(new QLabel(marker + Tr(L"Location:"), this), 0, 0);
    grid->addWidget(m_pLocation, 0, 1);
    grid->addWidget(m_pBrowse, 0, 2);
    grid->addWidget(new QLabel(marker + Tr(L"Project Name:"), this), 1, 0);
    grid->addWidget(m_pName, 1, 1);
    grid->addWidget(new QLabel(Tr(L"Project URL for debugging") + QStringLiteral(" (F5):"), this), 2, 0);
    grid->addWidget(m_pUrl, 2, 1);
    main->addLayout(grid);
    main->addWidget(m_pPath);
    main->addWidget(m_pNewFolder);
    main->addWidget(buttons);

    setWindowTitle(Tr(L"Create Project"));
    setModal(true);

    RestoreDialogSize(*this, kSizeKey, QSize(300, 300));

    connect(m_pName, &QLineEdit::textEdited, this, &CNewProjectDlg::OnNameEdited);
    connect(m_pLocation, &QLineEdit::textEdited, this, &CNewProjectDlg::OnPathEdited);
    connect(m_pBrowse, &QPushButton::clicked, this, &CNewProjectDlg::OnBrowseBtnClicked);
    connect(m_pNewFolder, &QCheckBox::stateChanged, this, &CNewProjectDlg::OnCheckNewFolderBtnClicked);

    m_newFolder = 0;
    UpdateProjectPath();

    if (m_pModel)
        m_types = m_pModel->GetProjectTypes();
    for (const boost::shared_ptr<IProjectType> &type : m_types) {
        if (!type)
            continue;
        const std::wstring typeName = type->GetName();
        // The list owns its items once they are added, and each keeps its type alive through the
        // shared pointer. No other class of item is added, which the static_casts on selected rows
        // depend on.
        auto *item = new QPrjTemplateListItem(type->GetIcon(),
                                              Tr(L"Create") + QLatin1Char(' ') + Tr(typeName.c_str()),
                                              type);
        if (typeName == kNewProjectType)
            m_pList->insertItem(0, item);
        else
            m_pList->addItem(item);
    }
    // Row 0 is the New Project type whenever the model offers it. Selecting it in code bypasses
    // the list's mouse and key handlers, hence the OnTemplateChanged call at the end.
    if (m_pList->count() > 0)
        m_pList->setCurrentRow(0);

    // The server's address: the debugger's, else the project model's local server.
    std::wstring server = PreferenceText(L"stepper_url");
    if (Q(server).trimmed().isEmpty())
        server = LocalServerAddress();
    m_defaultAddress = NormalisedAddress(server);
    m_pUrl->setText(Q(m_defaultAddress));

    SDK::ITERegistryManager *registry = app ? app->GetRegistryManager() : nullptr;
    // The reference folder is the last used location, else the stepper_www preference, else
    // Projects below the application data folder. Suggested addresses treat it as the folder that
    // the default address stands for.
    std::wstring reference = registry ? registry->GetValue(L"Project", L"LastProjectDir") : std::wstring();
    if (reference.empty())
        reference = PreferenceText(L"stepper_www");
    if (reference.empty()) {
        const QStringList data = QStandardPaths::standardLocations(QStandardPaths::AppDataLocation);
        reference = ((data.isEmpty() ? QString() : data.first()) + QStringLiteral("/Projects/")).toStdWString();
    }
    m_reference = ToBackslashPath(reference);
    m_location = m_reference;
    m_pLocation->setText(Q(m_location));
    // A given location replaces only the starting location. m_reference stays, so an address is
    // suggested only when the project folder lies below it.
    if (!location.isEmpty()) {
        m_location = location.toStdWString();
        m_pLocation->setText(location);
    }

    // Comes last because it reaches UpdateProjectPath, which needs the location, the reference
    // folder and the default address set above.
    OnTemplateChanged();
}

CNewProjectDlg::~CNewProjectDlg()
{
    // Stored under the key the constructor restores from, whether the dialog was accepted or
    // cancelled.
    StoreDialogSize(*this, kSizeKey);
}

// Runs after a click on an item or a key in the list, and once from the constructor. With nothing
// selected, or an item without a type, the picture and the text are cleared.
void CNewProjectDlg::OnTemplateChanged()
{
    UpdateNewFolderCheck();
    const QList<QListWidgetItem *> selected = m_pList->selectedItems();
    auto *item = selected.isEmpty() ? nullptr : static_cast<QPrjTemplateListItem *>(selected.first());
    boost::shared_ptr<IProjectType> type = item ? item->GetProjectType() : boost::shared_ptr<IProjectType>();
    if (!type) {
        m_pPicture->setPixmap(QPixmap());
        m_pDescription->setText(QString());
    } else {
        const QPixmap picture = type->GetImage();
        m_pPicture->setPixmap(picture);
        // An empty pixmap keeps the label's present size, so the layout does not collapse.
        if (!picture.isNull())
            m_pPicture->setFixedSize(picture.size());
        m_pDescription->setText(Tr(type->GetDescription().c_str()));
    }
    update();
}

void CNewProjectDlg::UpdateNewFolderCheck()
{
    const QList<QListWidgetItem *> selected = m_pList->selectedItems();
    if (!selected.isEmpty()) {
        const auto type = static_cast<QPrjTemplateListItem *>(selected.first())->GetProjectType();
        const bool existing = type && type->GetName() == kNewProjectType;
        // Set directly because setChecked emits stateChanged only when the state really changes.
        // When it does, OnCheckNewFolderBtnClicked writes the same value again, and the second
        // UpdateProjectPath gives the same result.
        m_newFolder = existing ? 0 : 1;
        m_pNewFolder->setChecked(!existing);
    }
    UpdateProjectPath();
}

void CNewProjectDlg::UpdateProjectPath()
{
    m_projectFolder = ComposeProjectFolder(m_location, m_projectName, m_newFolder == 1);
    const QString shown = ShortenedFolder(m_projectFolder);
    m_shownPath = shown.toStdWString();
    m_pPath->setText(Tr(L"Project will be created at:") + QStringLiteral("  ") + shown);
    // An empty result means the folder is not below m_reference, and the URL field keeps its text;
    // otherwise the suggestion replaces that text, typed or not.
    const std::wstring address = DerivedAddress(m_defaultAddress, m_reference, m_projectFolder);
    if (!address.empty())
        m_pUrl->setText(Q(address));
}

void CNewProjectDlg::OnNameEdited(const QString &text)
{
    m_projectName = text.toStdWString();
    UpdateProjectPath();
}

void CNewProjectDlg::OnPathEdited(const QString &text)
{
    m_location = text.toStdWString();
    UpdateProjectPath();
}

void CNewProjectDlg::OnCheckNewFolderBtnClicked(int)
{
    m_newFolder = m_pNewFolder->isChecked() ? 1 : 0;
    UpdateProjectPath();
}

void CNewProjectDlg::OnBrowseBtnClicked(bool)
{
    const QString chosen = TE::Base::ChooseFolder(this, QStringLiteral("Select dir"), m_pLocation->text());
    // An empty choice leaves the location and its field as they were. setText emits no textEdited,
    // so the member is set here and UpdateProjectPath is called directly.
    if (!chosen.isEmpty()) {
        m_location = chosen.toStdWString();
        m_pLocation->setText(chosen);
    }
    UpdateProjectPath();
}

void CNewProjectDlg::Warn(const QString &message)
{
    TE::Base::ShowMessage(this, QMessageBox::Warning, QStringLiteral("Warning"), message, QMessageBox::Ok, QMessageBox::Ok);
}

// The checks run in the order name, URL, template; the first failure warns and returns before the
// base accept, so the dialog stays open for another try. m_projectName and m_projectFolder are not
// set here, as the edit slots have kept them current.
void CNewProjectDlg::accept()
{
    const QString name = m_pName->text();
    if (name.isEmpty()) {
        m_pName->setFocus();
        Warn(Tr(L"Empty Project Name"));
        return;
    }
    // Holds both slashes because the name becomes a single folder level in ComposeProjectFolder;
    // a/b would give two.
    static const QString badName = QStringLiteral("/:&\\*\"'<>|#%");
    for (const QChar c : badName) {
        if (name.contains(c)) {
            m_pName->setFocus();
            m_pName->selectAll();
            Warn(Tr(L"Project Name contains invalid symbol"));
            return;
        }
    }
    const QString url = m_pUrl->text();
    m_projectUrl = url.toStdWString();
    static const QString badUrl = QStringLiteral("&\"'<>");
    for (const QChar c : badUrl) {
        if (url.contains(c)) {
            m_pUrl->setFocus();
            m_pUrl->selectAll();
            Warn(Tr(L"Project Url contains invalid symbol"));
            return;
        }
    }
    const QList<QListWidgetItem *> selected = m_pList->selectedItems();
    const auto type = selected.isEmpty() ? boost::shared_ptr<IProjectType>()
                                         : static_cast<QPrjTemplateListItem *>(selected.first())->GetProjectType();
    if (!type) {
        Warn(Tr(L"Project template is not selected"));
        return;
    }
    m_templateName = type->GetName();
    SDK::IApplication *app = SDK::GetApplication();
    // Stores the location and not the composed folder, so the next dialog starts at the same place
    // and uses it as its reference folder.
    if (SDK::ITERegistryManager *registry = app ? app->GetRegistryManager() : nullptr)
        registry->SetValue(L"Project", L"LastProjectDir", m_pLocation->text().toStdWString());
    CDialogWithOnlineHelp::accept();
}

} // namespace Portfolio
} // namespace TE
