/*
 * Builds the list of document templates from files and offers them as commands in the "New" menu
 * and on a toolbar. Load has to come first, since it stores the application from which the folders
 * are derived, and the menu has to be filled before the toolbar, which reuses the menu's actions.
 * A command hands its template's name back to the manager, which reads the file again and opens a
 * new document with the text. Shipped files are copied to the user's folder once the window is
 * shown; until then the entries point to the shipped ones and are redirected afterwards.
 */
#include "App/Document/TemplateManager.h"

#include "Interface/IApplication.h"
#include "Interface/IDocManager.h"
#include "Interface/IEncoding.h"
#include "Interface/IMainFrame.h"
#include "Interface/IToolBar.h"
#include "Interface/IViewEdit.h"
#include "Interface/SDKExceptions.h"
#include "Lib/WindowShown.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMainWindow>

#include <algorithm>

using namespace TE::SDK;

namespace {
const char kSourceFile[] = "App/Document/TemplateManager";
// The one name with special treatment: it gets the default hot key and the first place in the
// list. The comparison is exact, so "text" is an ordinary template.
const wchar_t kTextTemplate[] = L"Text";

// For example, U+1F600 sorts before U+FFFD, because its first UTF-16 unit is 0xD83D; comparing the
// wchar_t values would put it after.
bool lessUtf16(const std::wstring &a, const std::wstring &b)
{
    // wchar_t is UTF-32 here; names order by UTF-16 code units, as QString compares.
    return QString::fromStdWString(a) < QString::fromStdWString(b);
}

bool equalNoCase(const std::wstring &a, const std::wstring &b)
{
    return QString::fromStdWString(a).compare(QString::fromStdWString(b), Qt::CaseInsensitive) == 0;
}

// Works in one pass and does not look at inserted text again, so replacing "\n" by "\r\n" comes to
// an end. The searched string must not be empty, as the position would then not advance.
void replaceAll(std::wstring &text, const std::wstring &from, const std::wstring &to)
{
    std::wstring out;
    out.reserve(text.size());
    std::size_t start = 0;
    for (std::size_t at = text.find(from); at != std::wstring::npos; at = text.find(from, start)) {
        out.append(text, start, at - start);
        out += to;
        start = at + from.size();
    }
    out.append(text, start, std::wstring::npos);
    text.swap(out);
}
} // namespace

// ---------------------------------------------------------------------------------------
// Commands

CTemplateCreateCommand::CTemplateCreateCommand(const std::wstring &name,
                                               const std::wstring &icon,
                                               CTemplateManager *manager)
    : CEmptyCmd(name, icon, 0)
    , m_pManager(manager)
{}

HotKeys CTemplateCreateCommand::GetDefaultHotKeys()
{
    if (m_sText == kTextTemplate)
        return {SHotKey{Qt::Key_N, SHotKey::Ctrl}};
    return {};
}

// The command's text doubles as the key of the template, so it has to stay equal to the entry's
// name, including case.
void CTemplateCreateCommand::Execute(int)
{
    m_pManager->CreateFromTemplate(m_sText);
}

CEditTemplatesCmd::CEditTemplatesCmd(IApplication *app)
    : CEmptyCmd(L"Edit templates...", std::wstring(), 0)
    , m_pApp(app)
{}

void CEditTemplatesCmd::Execute(int)
{
    IMainFrame *frame = m_pApp->GetMainFrame();
    const QString folder = QString::fromStdWString(m_pApp->GetUserDataPath() + L"Templates");
    const QString path = QFileDialog::getOpenFileName(
        frame ? frame->GetMainWindow() : nullptr, m_pApp->LoadQString(L"Template"), folder);
    if (path.isEmpty())
        return;
    // Opened like an ordinary document. Saved edits reach the template without a restart, because
    // the content is read from the file again at each use.
    if (IDocManager *documents = m_pApp->GetDocManager())
        documents->OpenFile(path.toStdWString(), nullptr);
}

// ---------------------------------------------------------------------------------------
// Reading template files

QStringList CTemplateManager::ListFolder(const QString &folder)
{
    QStringList paths;
    // Without QDir::System, pipes and devices stay out: reading them could block.
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot,
                                                           QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &file : files)
        paths << file.filePath();
    return paths;
}

// False means that the file could not be opened, and the text is then left as it was. An empty
// file gives an empty text and true.
bool CTemplateManager::ReadTemplateFile(const QString &path, std::wstring &text)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes;
    char chunk[kReadChunkSize];
    for (;;) {
        const qint64 read = file.read(chunk, sizeof chunk);
        if (read <= 0)
            break;
        bytes.append(chunk, int(read));
    }
    file.close();
    // Decoded once after joining, so a character split between two pieces stays whole;
    // a byte-order mark is not part of the text. The size is passed so that a NUL byte
    // does not end the text.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    text = QString::fromUtf8(bytes.constData(), bytes.size()).toStdWString();
    return true;
}

std::wstring CTemplateManager::NormalizeLineBreaks(const std::wstring &text,
                                                   const std::wstring &lineBreak)
{
    std::wstring out = text;
    // The pair is tested first: treating "\r" alone would turn "a\r\nb" into "a\n\nb" when the
    // wanted break is "\n". The first kind found decides for the whole text, and other kinds in it
    // stay as they are.
    if (out.find(L"\r\n") != std::wstring::npos)
        replaceAll(out, L"\r\n", lineBreak);
    else if (out.find(L'\r') != std::wstring::npos)
        replaceAll(out, L"\r", lineBreak);
    else
        replaceAll(out, L"\n", lineBreak);
    return out;
}

// Splits at the last dot of the file name: "/t/My.page.html" gives the name "My.page" and the
// extension "html".
void CTemplateManager::SplitTemplatePath(const std::wstring &path,
                                         std::wstring &name,
                                         std::wstring &ext)
{
    const std::size_t slash = path.rfind(L'/');
    const std::size_t dot = path.rfind(L'.');
    const std::size_t bound = slash != std::wstring::npos ? slash : path.rfind(L'\\');
    ext.clear();
    // A dot before the last separator belongs to a folder: "/t.d/Text" has no extension. The
    // backslash counts as the bound when the path has no forward slash.
    if (dot != std::wstring::npos && (bound == std::wstring::npos || dot > bound))
        ext = path.substr(dot + 1);

    const std::size_t separator = path.find_last_of(L"/\\");
    name = separator == std::wstring::npos ? path : path.substr(separator + 1);
    const std::size_t nameDot = name.rfind(L'.');
    if (nameDot != std::wstring::npos)
        name.erase(nameDot);
}

// The match is exact and in lower case, so "HTML" gets the same general icon as an unknown
// extension.
std::wstring CTemplateManager::GetTemplateIcon(const std::wstring &ext)
{
    static const std::pair<const wchar_t *, const wchar_t *> icons[] = {{L"txt", L"filetypes_01"},
                                                                        {L"php", L"filetypes_02"},
                                                                        {L"html", L"filetypes_03"},
                                                                        {L"xml", L"filetypes_04"},
                                                                        {L"js", L"filetypes_05"},
                                                                        {L"css", L"filetypes_06"},
                                                                        {L"xsl", L"filetypes_07"},
                                                                        {L"qss", L"filetypes_08"},
                                                                        {L"ts", L"filetypes_09"},
                                                                        {L"json", L"filetypes_11"},
                                                                        {L"md", L"filetypes_12"}};
    for (const auto &icon : icons) {
        if (ext == icon.first)
            return icon.second;
    }
    return L"filetypes_01";
}

// ---------------------------------------------------------------------------------------
// The manager

CTemplateManager::CTemplateManager() = default;

CTemplateManager::~CTemplateManager() = default;

QString CTemplateManager::ShippedFolder() const
{
    return QString::fromStdWString(m_pApp->GetAppPath() + L"Data/Templates/");
}

// File names are appended directly to this path by the code that looks for missing files and
// copies them, so the closing slash is needed. The application must be set.
QString CTemplateManager::UserFolder() const
{
    return QString::fromStdWString(m_pApp->GetUserDataPath() + L"Templates/");
}

// Also works before Load has set the application, and then falls back to "\n".
std::wstring CTemplateManager::DefaultLineBreak() const
{
    TE::Encoding::IEncoding *encoding = m_pApp ? m_pApp->GetEncoding() : nullptr;
    return encoding ? encoding->GetDefaultLineBreak() : std::wstring(L"\n");
}

QStringList CTemplateManager::ShippedMissingFrom(const QString &user) const
{
    // A name the user has, even as a dangling link, is the user's and is left alone.
    QStringList missing;
    for (const QString &shipped : ListFolder(ShippedFolder())) {
        const QString target = user + QFileInfo(shipped).fileName();
        // QFileInfo::exists follows links and is false for a dangling one, so the link itself is
        // tested as well.
        if (!QFileInfo::exists(target) && !QFileInfo(target).isSymLink())
            missing << shipped;
    }
    return missing;
}

// Returns a pair of source and target for each file that was really copied, so that SeedUserFolder
// can redirect just those entries. mkpath also succeeds when the folder is already there.
std::vector<std::pair<QString, QString>> CTemplateManager::CopyDefaultTemplates()
{
    std::vector<std::pair<QString, QString>> copied;
    const QString user = UserFolder();
    if (!QDir().mkpath(user))
        return copied;
    for (const QString &shipped : ShippedMissingFrom(user)) {
        const QString target = user + QFileInfo(shipped).fileName();
        // The copy keeps the shipped file's mode, which may be read-only.
        if (QFile::copy(shipped, target)) {
            QFile::setPermissions(
                target, QFile::permissions(target) | QFile::WriteOwner | QFile::ReadOwner);
            copied.emplace_back(shipped, target);
        }
    }
    return copied;
}

QStringList CTemplateManager::ListTemplateFiles() const
{
    const QString user = UserFolder();
    const QFileInfo userInfo(user);
    // A templates "folder" that is a file, or one that cannot be read, still gives
    // the shipped templates.
    if (!userInfo.isDir() || !userInfo.isReadable())
        return ListFolder(ShippedFolder());
    // The user's folder as it is once the shipped files missing from it are copied in:
    // until then those are read where they ship.
    QStringList paths = ListFolder(user);
    // Two sources are joined here, so the order has to be made again. The sort is stable and the
    // user's files are listed first, so they stay ahead of shipped names that differ just in case.
    const QStringList missing = ShippedMissingFrom(user);
    if (!missing.isEmpty()) {
        paths << missing;
        // The order QDir gives one folder: names without regard to case.
        std::stable_sort(paths.begin(), paths.end(), [](const QString &a, const QString &b) {
            return QFileInfo(a).fileName().toLower() < QFileInfo(b).fileName().toLower();
        });
    }
    return paths;
}

// Sources are compared as path strings. That works because listing and copying both take the
// shipped paths from ListFolder on the same folder. An entry whose copy failed keeps pointing to
// the shipped file.
void CTemplateManager::SeedUserFolder()
{
    for (const auto &copy : CopyDefaultTemplates()) {
        const std::wstring from = copy.first.toStdWString();
        for (STemplateInfo &entry : m_templates) {
            // The user's copy is the file edited from now on.
            if (entry.path == from)
                entry.path = copy.second.toStdWString();
        }
    }
}

void CTemplateManager::Load(IApplication *app)
{
    m_pApp = app;
    if (!m_pApp)
        return;

    // Seeding the user's folder writes files: it waits for the window.
    m_pSeedContext = std::make_unique<QObject>();
    TE::Base::RunAfterWindowShown(m_pSeedContext.get(), [this] { SeedUserFolder(); });

    // The "Text" template is held apart during the loop so that the sort cannot move it, and is
    // put in front at the end. Should several files have that name, the last one read stays.
    STemplateInfo text;
    const std::wstring lineBreak = DefaultLineBreak();
    for (const QString &path : ListTemplateFiles()) {
        STemplateInfo entry;
        if (!ReadTemplateFile(path, entry.content))
            continue;
        entry.content = NormalizeLineBreaks(entry.content, lineBreak);
        entry.path = path.toStdWString();
        SplitTemplatePath(entry.path, entry.name, entry.ext);
        entry.icon = GetTemplateIcon(entry.ext);
        if (entry.name == kTextTemplate) {
            text = std::move(entry);
            continue;
        }
        const auto same
            = std::find_if(m_templates.begin(),
                           m_templates.end(),
                           [&entry](const STemplateInfo &t) { return t.name == entry.name; });
        // Names are unique in the list, and a later file takes over the entry of an earlier one
        // but keeps its icon. With "Page.html" and then "Page.xml", the entry ends with the
        // extension "xml" and the icon "filetypes_03".
        if (same != m_templates.end()) {
            entry.icon = same->icon;
            *same = std::move(entry);
        } else {
            m_templates.push_back(std::move(entry));
        }
    }
    std::stable_sort(
        m_templates.begin(), m_templates.end(), [](const STemplateInfo &a, const STemplateInfo &b) {
            return lessUtf16(a.name, b.name);
        });
    // An empty name means that no "Text" file was found, and then the first template in sorted
    // order leads the list.
    if (!text.name.empty())
        m_templates.insert(m_templates.begin(), std::move(text));
}

void CTemplateManager::AddTemplate(const std::wstring &name,
                                   const std::wstring &path,
                                   const std::wstring &ext,
                                   const std::wstring &content,
                                   const std::wstring &icon)
{
    STemplateInfo entry{name, path, ext, content, icon};
    // The search below starts at the second entry, which needs a list that is not empty.
    if (m_templates.empty()) {
        m_templates.push_back(std::move(entry));
        return;
    }
    // The first entry never moves: the "Text" template stays first.
    const auto place
        = std::find_if(m_templates.begin() + 1, m_templates.end(), [&name](const STemplateInfo &t) {
              return lessUtf16(name, t.name);
          });
    // Goes before the first entry that sorts after it, hence behind entries of the same name.
    // Adding "HTML" to "Text", "CSS", "XML" gives "Text", "CSS", "HTML", "XML". Unlike Load, this
    // does not replace an entry of the same name.
    m_templates.insert(place, std::move(entry));
}

// The commands keep a bare pointer to this manager, so it has to outlive the menu entries that run
// them. The actions are collected in list order for the toolbar.
void CTemplateManager::AddTemplateCommands(MenuItemPtr menu)
{
    if (!menu)
        return;
    for (const STemplateInfo &entry : m_templates) {
        ICommand *command = new CTemplateCreateCommand(entry.name, entry.icon, this);
        m_actions.emplace_back(menu->InsertCommand(command, -1, 0, QAction::NoRole));
    }
}

void CTemplateManager::FillFileNewMenu(IMenu *menu)
{
    if (!menu)
        return;
    MenuItemPtr node;
    try {
        node = menu->GetMenuItem({L"&File", L"&New"});
    } catch (const CMenuException &) {
        // Nothing created "&File" > "&New": there is no place for the templates.
        return;
    }
    // The templates go in before the separator and the edit command, so that they stand as a group
    // of their own.
    AddTemplateCommands(node);
    node->InsertSeparator(-1);
    ICommand *edit = new CEditTemplatesCmd(m_pApp);
    node->InsertCommand(edit, -1, 0, QAction::NoRole);
}

void CTemplateManager::AddToolbarCommands(IToolBar *toolBar)
{
    if (!toolBar || m_templates.empty())
        return;
    // The button itself creates the first template, which is "Text" when there is one. With no
    // templates there is nothing to put on it.
    const STemplateInfo &first = m_templates.front();
    MenuItemPtr dropDown
        = toolBar->AddPopupCommand(new CTemplateCreateCommandTB(first.name, first.icon, this), 0);
    if (!dropDown)
        return;
    // The drop-down shows the same action objects as the menu. The guarded pointers turn null when
    // an action has been deleted, and such entries are skipped. If the menu was not filled before,
    // the drop-down holds just the edit command.
    for (const QPointer<QAction> &action : m_actions) {
        if (action)
            dropDown->InsertAction(action, -1);
    }
    dropDown->InsertSeparator(-1);
    ICommand *edit = new CEditTemplatesCmd(m_pApp);
    dropDown->InsertCommand(edit, -1, 0, QAction::NoRole);
}

// The pairs follow the order of the list, so a caller sees the templates in the order of the menu.
std::vector<std::pair<std::wstring, std::wstring>> CTemplateManager::GetTemplateNames()
{
    std::vector<std::pair<std::wstring, std::wstring>> names;
    names.reserve(m_templates.size());
    for (const STemplateInfo &entry : m_templates)
        names.emplace_back(entry.name, entry.icon);
    return names;
}

// Throws instead of returning null, so callers can use the result at once; the message names the
// calling method. The first match wins when names differ just in case. The reference is valid
// until the list next changes.
STemplateInfo &CTemplateManager::FindNoCase(const std::wstring &name, const char *notFound)
{
    for (STemplateInfo &entry : m_templates) {
        if (equalNoCase(entry.name, name))
            return entry;
    }
    throw TE::Base::CCriticalError(notFound, __LINE__, kSourceFile);
}

std::wstring CTemplateManager::GetTemplateExt(std::wstring name)
{
    return FindNoCase(name, "CTemplateManager::GetTemplateExt - Name not found").ext;
}

// Reads the file again and stores the result in the entry, so later calls see the new text too. An
// entry with an empty path, or whose file is gone, keeps the text it has in memory. A file that is
// there but cannot be opened gives an empty text.
std::wstring CTemplateManager::RefreshContent(STemplateInfo &entry)
{
    const QString path = QString::fromStdWString(entry.path);
    // Only regular files: a pipe put in the template's place would block the read.
    if (!path.isEmpty() && QFileInfo(path).isFile()) {
        if (!ReadTemplateFile(path, entry.content))
            entry.content.clear();
        entry.content = NormalizeLineBreaks(entry.content, DefaultLineBreak());
    }
    return entry.content;
}

std::wstring CTemplateManager::GetTemplateContent(std::wstring name)
{
    return RefreshContent(
        FindNoCase(name, "CTemplateManager::GetTemplateContent - Name not found"));
}

void CTemplateManager::CreateFromTemplate(std::wstring name)
{
    const auto found = std::find_if(m_templates.begin(),
                                    m_templates.end(),
                                    [&name](const STemplateInfo &t) { return t.name == name; });
    // A name that is not in the list ends the command quietly, whereas the lookups by FindNoCase
    // throw.
    if (found == m_templates.end() || !m_pApp)
        return;
    // The text of this very entry: a name lookup without case could find "Text" for "text".
    const std::wstring text = RefreshContent(*found);
    // Text and extension are copies, so nothing refers to the list entry while the new document is
    // being created.
    const std::wstring ext = found->ext;
    IDocManager *documents = m_pApp->GetDocManager();
    if (!documents || !documents->CreateNewDocumentWithExtension(ext, text))
        return;
    try {
        // Both ends of the selection are the start of the document, which leaves nothing selected
        // and puts the caret before the first character.
        if (TE::Editor::IViewEdit *edit = m_pApp->GetActiveViewEdit())
            edit->GetPositioning()->GetCaret()->SetDocSelection(TE::CTextPoint(0, 0),
                                                                TE::CTextPoint(0, 0));
    } catch (const CNoSuchActiveViewEditException &) {
        // No editing view: the caret stays where the editor put it.
    }
}
