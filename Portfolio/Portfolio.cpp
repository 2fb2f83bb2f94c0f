/*
 * Keeps the project open in the editor: its XML file, its tree of folders and files, and the
 * preference variables that hold its settings. OpenProject reads the file into the variables and
 * the removed and added lists before it scans the folder, because the scan consults those lists.
 * Later changes go to the tree together with signals, and CloseProject writes the settings and
 * lists back by rebuilding the file. Outside changes to the file arrive through a watcher and a
 * delay timer, and a file that stops reading is not written over. Helper objects decide which
 * files belong and upload saved ones.
 */
#include "Portfolio/Portfolio.h"

#include "Interface/IApplication.h"
#include "Interface/IDocManager.h"
#include "Interface/IDocument.h"
#include "Interface/IExplorer.h"
#include "Interface/IMainFrame.h"
#include "Interface/IPreferences.h"
#include "Interface/IPropertyBar.h"
#include "Interface/ITERegistryManager.h"
#include "Interface/ITemplateManager.h"
#include "Interface/IEncoding.h"
#include "Interface/SDKExceptions.h"
#include "Lib/Choosers.h"
#include "Lib/HttpHelper.h"
#include "Lib/MessageBox.h"
#include "Polyglot/Polyglot.h"
#include "Portfolio/NewProjectDlg.h"
#include "Portfolio/ProjectPropertiesDialog.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QSaveFile>
#include <QSettings>
#include <QTextCodec>
#include <QTextStream>
#include <QTimer>
#include <QXmlStreamReader>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace TE {
namespace Portfolio {

using SDK::IPreferenceVariable;

namespace {

// The leading dot is part of the constant: CreateProject appends it to a bare name, while
// GetProjectName and RenameItem search for it as a whole.
const wchar_t kExtension[] = L".tepprj";
// An entry of the server list that is not taken as a connection: RefreshFtpConnectionList leaves
// it out and ReadVariables empties a setting that holds it.
const char kCreateNew[] = "<Create new>";

QString Q(const std::wstring &s)
{
    return QString::fromStdWString(s);
}

std::wstring W(const QString &s)
{
    return s.toStdWString();
}

// Cuts at the last separator: the folder of a path ("" when there is none).
std::wstring ParentOf(const std::wstring &path)
{
    // Either separator counts, and it is cut off too: "/p/a.php" gives "/p". A path directly below
    // the root, "/a", gives "" just like one without a separator, so callers that climb must stop
    // on an empty result.
    const size_t pos = path.find_last_of(L"/\\");
    return pos == std::wstring::npos ? std::wstring() : path.substr(0, pos);
}

// The part after the last separator, or the whole path when there is none. A path that ends in a
// separator gives an empty name.
std::wstring NameOf(const std::wstring &path)
{
    const size_t pos = path.find_last_of(L"/\\");
    return pos == std::wstring::npos ? path : path.substr(pos + 1);
}

std::wstring Trimmed(const std::wstring &s)
{
    return W(Q(s).trimmed());
}

// Writes the keys in map order and closes each with ";", the last one too, because SplitList drops
// a piece that is not closed. The keys "/p/a" and "/p/b" become "/p/a;/p/b;" and an empty map
// becomes "". The int values are not written.
std::wstring JoinList(const std::map<std::wstring, int> &items)
{
    std::wstring out;
    for (const auto &item : items)
        out += item.first + L";";
    return out;
}

// Every piece followed by ";"; a last piece without one is dropped.
void SplitList(const QString &value, std::map<std::wstring, int> &into)
{
    // For "/p/a;/p/b;" the first ";" stands at 4 and yields "/p/a", the next search starts at 5
    // and yields "/p/b", and the search from 10 finds nothing and ends the loop. Entries are added
    // to what the map already holds, so callers clear it first.
    int start = 0;
    for (;;) {
        const int semi = value.indexOf(QLatin1Char(';'), start);
        if (semi < 0)
            break;
        into[W(value.mid(start, semi - start))] = 0;
        start = semi + 1;
    }
}

// A value goes into CDATA sections; a "]]>" inside it is split across two sections.
void AppendCData(QDomDocument &doc, QDomElement &element, const QString &value)
{
    // "a]]>b" splits into "a" and "b"; the first section gets "a]]" and the second ">b", so
    // neither holds the closing mark and the two read back as the original text. An empty value
    // still gives one piece, hence one empty section.
    const QStringList pieces = value.split(QStringLiteral("]]>"));
    for (int i = 0; i < pieces.size(); ++i) {
        QString text = pieces[i];
        if (i > 0)
            text.prepend(QLatin1Char('>'));
        if (i + 1 < pieces.size())
            text.append(QStringLiteral("]]"));
        element.appendChild(doc.createCDATASection(text));
    }
}

// One step of an element path: a name and an optional [@attr="value"] predicate.
struct SPathStep
{
    QString name;
    QString attribute;
    QString value;
    bool predicate = false;
};

// Turns item[@id="7"] into the name "item", the attribute "id" and the value "7". A step without a
// bracket is all name.
SPathStep ParsePathStep(const QString &step)
{
    SPathStep out;
    const int bracket = step.indexOf(QLatin1Char('['));
    if (bracket < 0) {
        out.name = step;
        return out;
    }
    out.name = step.left(bracket);
    const int at = step.indexOf(QLatin1Char('@'), bracket);
    const int eq = step.indexOf(QLatin1Char('='), bracket);
    // A bracket without "@" followed by "=" leaves predicate false, so such a step matches by its
    // name alone.
    if (at < 0 || eq < 0 || eq < at)
        return out;
    out.predicate = true;
    out.attribute = step.mid(at + 1, eq - at - 1).trimmed();
    // The value runs from the first quote after "=" to the last quote of the step, with blanks
    // trimmed. Without two quotes it stays empty, and the step then matches elements whose
    // attribute is empty or absent.
    const int q1 = step.indexOf(QLatin1Char('"'), eq);
    const int q2 = step.lastIndexOf(QLatin1Char('"'));
    if (q1 >= 0 && q2 > q1)
        out.value = step.mid(q1 + 1, q2 - q1 - 1).trimmed();
    return out;
}

// The tag name must be equal, case included. A predicate adds an exact comparison of the
// attribute, which is not trimmed although the step's value was.
bool StepMatches(const QDomElement &e, const SPathStep &step)
{
    if (e.tagName() != step.name)
        return false;
    return !step.predicate || e.attribute(step.attribute) == step.value;
}

// Follows the path from the document element down and returns the first match in document order,
// or a null element when a step finds nothing or the path has no steps. The first step must match
// the root itself, which is why callers begin with "/project".
QDomElement FindElementByPath(const QDomDocument &doc, const QString &path)
{
    const QStringList steps = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (steps.isEmpty())
        return QDomElement();
    // All matches of a level are carried on, not just the first: for "/project/a/b" with two "a"
    // elements, a "b" found in the second one alone is still reached.
    QList<QDomElement> matched;
    const QDomElement root = doc.documentElement();
    if (!root.isNull() && StepMatches(root, ParsePathStep(steps[0])))
        matched << root;
    for (int i = 1; i < steps.size() && !matched.isEmpty(); ++i) {
        const SPathStep step = ParsePathStep(steps[i]);
        QList<QDomElement> next;
        for (const QDomElement &m : matched) {
            for (QDomElement c = m.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
                if (StepMatches(c, step))
                    next << c;
            }
        }
        matched = next;
    }
    return matched.isEmpty() ? QDomElement() : matched.first();
}

// The declaration and an empty project element naming the project file.
QDomElement MakeSkeleton(QDomDocument &doc, const std::wstring &path)
{
    doc.appendChild(doc.createProcessingInstruction(QStringLiteral("xml"),
                                                    QStringLiteral("version=\"1.0\" encoding=\"utf-8\"")));
    QDomElement project = doc.createElement(QStringLiteral("project"));
    project.setAttribute(QStringLiteral("name"), Q(path));
    doc.appendChild(project);
    return project;
}

// The XML text of a node with its children, indented by one space per level and with the outer
// white space removed. GetValue hands this out, so its callers receive markup, not the bare text.
QString Serialise(const QDomNode &node)
{
    QString text;
    QTextStream stream(&text);
    node.save(stream, 1);
    return text.trimmed();
}

// The text of an element, without one line break at
// each end.
QString ElementText(const QDomElement &e)
{
    QString text = e.text();
    if (text.startsWith(QLatin1Char('\n')))
        text.remove(0, 1);
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

// A project file is read only within these bounds. The DOM's parser and serialiser
// recurse once per level of nesting, so depth is checked by a streaming reader first.
const int kMaxProjectDepth = 256;
// 67,108,864 bytes. The bound holds in both directions: ReadBoundedFile refuses a larger file and
// WriteProjectFile refuses to produce one.
const qint64 kMaxProjectBytes = qint64(64) * 1024 * 1024;

QString ReaderError(const QString &message, qint64 line, qint64 column)
{
    QString text = message.trimmed();
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return QStringLiteral("%1 (line %2, column %3)").arg(text).arg(line).arg(column);
}

// Reads a file whole, refusing one over the size bound.
bool ReadBoundedFile(const QString &path, QByteArray &bytes, QString *error)
{
    // Empties the buffer on each failure, so that a caller does not find part of a file in it. A
    // null error pointer means the caller does not want the reason.
    const auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        bytes.clear();
        return false;
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    const QString tooLarge = QStringLiteral("the file is larger than 64 MB");
    if (file.size() > kMaxProjectBytes)
        return fail(tooLarge);
    // A device that reports no size is read up to the bound only.
    bytes = file.read(kMaxProjectBytes + 1);
    // One byte more than the bound was asked for, which tells a file of exactly 67,108,864 bytes,
    // accepted, from one that goes on beyond it.
    if (bytes.size() > kMaxProjectBytes)
        return fail(tooLarge);
    // A read that breaks off returns the bytes it had so far, so the error state has to be asked
    // for separately; otherwise a cut file would be parsed as if it were whole.
    if (file.error() != QFileDevice::NoError)
        return fail(file.errorString());
    return true;
}

// Parses text (a QByteArray or a QString) into doc when a streaming pass finds it
// well-formed and nested no deeper than maxDepth elements.
template <typename Text>
bool ParseBounded(QDomDocument &doc, const Text &text, int maxDepth, QString *error)
{
    QXmlStreamReader reader(text);
    // The DOM parser reads prefixes without declarations too.
    reader.setNamespaceProcessing(false);
    // Counts the elements open at the moment: the root makes it 1, and with maxDepth 256 the start
    // of an element at level 257 is refused. Siblings do not add up, since each end tag takes one
    // off again.
    int depth = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (++depth > maxDepth) {
                if (error)
                    *error = ReaderError(QStringLiteral("elements are nested deeper than %1 levels").arg(maxDepth),
                                         reader.lineNumber(), reader.columnNumber());
                return false;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    // The reader also reports its end when it meets an error, so leaving the loop does not yet
    // mean that the text was well-formed.
    if (reader.hasError()) {
        if (error)
            *error = ReaderError(reader.errorString(), reader.lineNumber(), reader.columnNumber());
        return false;
    }
    // The DOM parser runs after the streaming pass has succeeded, so doc is untouched by text that
    // is malformed or too deep. It can still refuse the text by its own rules, and then its
    // message and position are reported.
    QString message;
    int line = 0, column = 0;
    if (!doc.setContent(text, &message, &line, &column)) {
        if (error)
            *error = ReaderError(message, line, column);
        return false;
    }
    return true;
}

const char *const kVariableOrder[] = {"PM_URL",
                                      "PM_HOME_URL",
                                      "PM_LIBS",
                                      "PM_FTP_CONNECTION",
                                      "PM_FTP_DIR",
                                      "PM_FTP_UPLOAD_ON_SAVE",
                                      "PM_LANGUAGE"};

} // namespace

// Whether path is the folder itself or lies below it, compared by characters with case, without
// asking the disk. The character after the folder must be a separator: "/p/a/x" is inside "/p/a"
// but "/p/ab" is not, since a "b" follows. An empty folder holds nothing. Callers that want to
// leave out the folder itself compare the sizes as well.
bool IsPathInside(const std::wstring &path, const std::wstring &folder)
{
    if (folder.empty() || path.size() < folder.size())
        return false;
    if (path.compare(0, folder.size(), folder) != 0)
        return false;
    if (path.size() == folder.size() || folder.back() == L'/')
        return true;
    return path[folder.size()] == L'/';
}

// The user's setting, or the local host when none is stored. CreateProjectVariables gives it to
// both URL variables as their starting value.
std::wstring LocalServerAddress()
{
    QSettings settings(QStringLiteral("Tessel"), QStringLiteral("TesselIDE"));
    return W(settings.value(QStringLiteral("Project/LocalServerAddress"),
                            QStringLiteral("http://localhost/"))
                 .toString());
}

// --- CExistingProjectType ---

CExistingProjectType::CExistingProjectType()
    : m_image(QStringLiteral(":/res/common_te_prj.bmp"))
    , m_icon(QStringLiteral(":/res/Tessel.ico"))
{}

CExistingProjectType::~CExistingProjectType() = default;

std::wstring CExistingProjectType::GetDescription()
{
    return L"Create new project or Open any existing (Kesmic, Inkwell, Vantor, Flintor and other) "
           L"project as Tessel project";
}

// --- CProjectExstensionsManager ---

void CProjectExstensionsManager::OnMainFrameCreated(SDK::IMainFrame *)
{
    SDK::IASManager *as = m_pApp ? m_pApp->GetASManager() : nullptr;
    if (!as)
        return;
    std::wstring defaults;
    if (SDK::IDocManager *docs = m_pApp->GetDocManager()) {
        for (SDK::IFileType *type : docs->GetFileTypes()) {
            if (!type)
                continue;
            // Builds a list such as "*.php;*.html;" from the extensions of the registered file
            // types. It serves as the default value of the include list, and Rebuild later takes
            // the masks apart again.
            for (const std::wstring &ext : type->GetExtensions())
                defaults += L"*." + ext + L";";
        }
    }
    defaults += L"*.htaccess;*.engine;*.profile;*.json;";
    SDK::IPreferenceTab *tab = as->AddTab(L"IDE/Project");
    tab->AddText(-1, Polyglot::CPolyglot::LoadStr(std::wstring(L"Project")));
    m_pExtensions = as->AddStringVariable(L"project_extensions", tab, defaults, L"Include files:");
    m_pIgnore = as->AddStringVariable(L"project_ignore_folders",
                                      tab,
                                      L".git;.cvs;.svn;_svn;",
                                      L"Ignore folders:");
    m_pExtensions->GetViewInfo()->SetCaption(L"Include files:", 0);
    m_pIgnore->GetViewInfo()->SetCaption(L"Ignore folders:", 0);
    // The list is emptied before the new connections are stored, so a second call does not pile
    // them up.
    m_connections.clear();
    m_connections.emplace_back(
        m_pExtensions->sigValueChanged.connect([this](IPreferenceVariable *v) { Rebuild(v); }));
    m_connections.emplace_back(
        m_pIgnore->sigValueChanged.connect([this](IPreferenceVariable *v) { Rebuild(v); }));
    // The variables may come with stored values, so the sets are filled once here rather than at
    // the first change.
    Rebuild(nullptr);
}

// Rebuilds both sets from the preference texts whichever variable changed, then has the project
// scanned again, because a changed set changes which files and folders belong to the tree. A null
// argument is fine, as the argument is not used.
void CProjectExstensionsManager::Rebuild(IPreferenceVariable *)
{
    m_include.clear();
    m_ignore.clear();
    if (m_pExtensions) {
        for (const QString &piece : Q(m_pExtensions->GetString()).toLower().split(QLatin1Char(';'))) {
            QString ext = piece;
            // Keeps what follows the last dot: "*.htaccess" becomes "htaccess" and "*.*" becomes
            // "*", the entry that IsIncludedExtension takes as every extension. A piece without a
            // dot is kept whole, and empty pieces, such as the one after the last ";", are
            // skipped.
            const int dot = ext.lastIndexOf(QLatin1Char('.'));
            if (dot >= 0)
                ext = ext.mid(dot + 1);
            ext = ext.trimmed();
            if (!ext.isEmpty())
                m_include.insert(W(ext));
        }
    }
    if (m_pIgnore) {
        for (const QString &piece : Q(m_pIgnore->GetString()).toLower().split(QLatin1Char(';'))) {
            const QString name = piece.trimmed();
            if (!name.isEmpty())
                m_ignore.insert(W(name));
        }
    }
    if (m_pModel)
        m_pModel->ReloadProject();
}

// Expects the extension without its dot. The sets hold lower-case text, so the argument is lowered
// before the lookup. An empty extension passes through the "*" entry alone, since no empty entry
// is stored.
bool CProjectExstensionsManager::IsIncludedExtension(const std::wstring &extension) const
{
    return m_include.count(W(Q(extension).toLower())) || m_include.count(L"*");
}

// Expects the bare folder name, not a path, so an ignored name is ignored at whatever depth it
// occurs.
bool CProjectExstensionsManager::IsIgnoredFolder(const std::wstring &name) const
{
    return !name.empty() && m_ignore.count(W(Q(name).toLower()));
}

// For the extensions "json" and "php" this gives "Supported file types (*.json *.php );;All files
// (*)", in the form Qt file dialogs take, with ";;" between the two choices.
QString CProjectExstensionsManager::GetSupportedFilesFilter() const
{
    QString filter = QStringLiteral("Supported file types (");
    for (const std::wstring &ext : m_include)
        filter += QStringLiteral("*.") + Q(ext) + QLatin1Char(' ');
    return filter + QStringLiteral(");;All files (*)");
}

// --- CProjectFilesUploader ---

void CProjectFilesUploader::OnDocumentCreated(SDK::IDocument *document)
{
    if (document)
        document->sigDocSaved.connect([this](SDK::IDocument *d) { OnDocumentSaved(d); });
}

// Uploads a saved document when the project asks for it and the file lies below the project
// folder. The remote path is built from the server's base path, the project's FTP directory and
// the path within the project. A missing or unknown connection is reported in a box; the other
// cases that stop the upload return silently.
void CProjectFilesUploader::OnDocumentSaved(SDK::IDocument *document)
{
    if (!m_pModel || !document || m_pModel->GetFtpUploadOnSave() == 0)
        return;
    std::wstring folder = ToBackslashPath(m_pModel->GetProjectFolder());
    if (folder.empty())
        return;
    const std::wstring file = ToBackslashPath(document->GetTitle());
    // The size test leaves out a path equal to the folder, which IsPathInside counts as inside and
    // for which no relative path would remain.
    if (!IsPathInside(file, folder) || file.size() == folder.size())
        return;
    if (folder.back() != L'/')
        folder += L'/';
    // The folder now ends in a separator, so the cut leaves none in front: "/p/a/b.php" in "/p/"
    // gives "a/b.php".
    const std::wstring relative = file.substr(folder.size());
    const std::wstring connection = Trimmed(m_pModel->GetFtpConnection());
    const auto warn = [](const QString &text) {
        TE::Base::ShowMessage(nullptr,
                              QMessageBox::Warning,
                              QStringLiteral("Warning"),
                              text,
                              QMessageBox::Ok,
                              QMessageBox::Ok);
    };
    if (connection.empty()) {
        warn(Q(Polyglot::CPolyglot::LoadStr(std::wstring(L"FTP/SFTP connection is undefined!"))));
        return;
    }
    SDK::IExplorer *explorer = m_pModel->FindExplorer();
    SDK::IExplorerConnection *server = explorer ? explorer->FindServerByName(connection) : nullptr;
    if (!server) {
        warn(QStringLiteral("Cannot find connection ") + Q(connection)
             + QStringLiteral(". Check it in Explorer tab."));
        return;
    }
    SDK::IFileTransfer *uploader = server->GetUploader();
    if (!uploader)
        return;
    // Brings the directory to the form "/dir/": "www" becomes "/www/", and an empty setting
    // becomes "/", the base path itself.
    QString dir = Q(Trimmed(m_pModel->GetFtpDirectory())).replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (dir.isEmpty())
        dir = QStringLiteral("/");
    if (!dir.startsWith(QLatin1Char('/')))
        dir.prepend(QLatin1Char('/'));
    if (!dir.endsWith(QLatin1Char('/')))
        dir.append(QLatin1Char('/'));
    // The base path and the folder meet at one separator.
    QString base = Q(server->GetBasePath());
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    // With the base "/home/u/" cut to "/home/u", the directory "/www/" and the relative path
    // "a/b.php", the target is "/home/u/www/a/b.php". A base of "/" has become empty by now, so
    // the path does not start with two separators.
    const QString remote = base + dir + Q(relative).replace(QLatin1Char('\\'), QLatin1Char('/'));
    uploader->Upload({SDK::TransferEntry(ToBackslashPath(document->GetTitle()), W(remote), 0)});
}

// --- CPortfolio ---

CPortfolio::CPortfolio()
{
    // The built-in type is first in the list; AddProjectType appends others after it. The helpers
    // get their model here and the application later, in Init.
    m_types.push_back(boost::shared_ptr<IProjectType>(new CExistingProjectType));
    m_extensions.SetApplication(nullptr, this);
    m_uploader.SetApplication(nullptr, this);
}

// The object holds one release for the property page and one for each variable it created. The
// connections are dropped before these are given up.
CPortfolio::~CPortfolio()
{
    m_connections.clear();
    if (m_pPage)
        m_pPage->Release();
    for (IPreferenceVariable *var : m_ownVariables)
        var->Release();
}

QIcon CPortfolio::RootIcon()
{
    return QIcon(QStringLiteral(":/res/projman.ico"));
}

QString CPortfolio::Tr(const char *english)
{
    return Q(Polyglot::CPolyglot::LoadStr(std::string(english)));
}

void CPortfolio::Warn(const QString &title, const QString &text)
{
    TE::Base::ShowMessage(nullptr, QMessageBox::Warning, title, text, QMessageBox::Ok, QMessageBox::Ok);
}

int CPortfolio::Ask(const QString &title, const QString &text)
{
    return TE::Base::ShowMessage(nullptr,
                                 QMessageBox::Question,
                                 title,
                                 text,
                                 QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No);
}

// Ties the model to the application. The variables are made before the helpers receive the
// application, and the extension preferences are added when the main frame reports that it is
// ready. With a null application the model keeps working without variables and signals, which is
// why the methods below test their pointers.
void CPortfolio::Init(SDK::IApplication *app)
{
    m_pApp = app;
    if (!app)
        return;
    // The argument 1 marks a close that belongs to the shutdown; CloseProject then takes the
    // remembered tabs and leaves the property bar alone.
    m_connections.emplace_back(app->sigAppClosing.connect([this] { CloseProject(1); }));
    CreateProjectVariables();
    m_extensions.SetApplication(app, this);
    if (SDK::IMainFrame *frame = app->GetMainFrame()) {
        m_connections.emplace_back(frame->sigMainFrameCreated.connect(
            [this](SDK::IMainFrame *f) { m_extensions.OnMainFrameCreated(f); }));
    }
    if (SDK::IASManager *as = app->GetASManager()) {
        SDK::IPreferenceTab *tab = as->AddTab(L"IDE/Project");
        m_pScroll = as->AddBoolVariable(L"project_scrolltoactive",
                                        tab,
                                        1,
                                        L"Scroll project view to active file");
    }
    m_uploader.SetApplication(app, this);
    if (SDK::IDocManager *docs = app->GetDocManager()) {
        m_connections.emplace_back(docs->sigDocumentOpened.connect(
            [this](SDK::IDocument *d) { m_uploader.OnDocumentCreated(d); }));
        m_connections.emplace_back(docs->sigNewDocument.connect(
            [this](SDK::IDocument *d) { m_uploader.OnDocumentCreated(d); }));
    }
    if (SDK::IExplorer *explorer = FindExplorer())
        m_connections.emplace_back(explorer->sigChanged.connect([this] { ReloadProject(); }));
    // Every document, from a file or new, however it was made.
    m_connections.emplace_back(app->sigDocumentLoaded.connect([this](SDK::IDocument *d, int) { FollowDocument(d); }));
}

// Searches the components anew on each call instead of keeping a pointer, and returns null when
// there is no application or no component of that type; callers must expect null.
SDK::IExplorer *CPortfolio::FindExplorer()
{
    if (!m_pApp)
        return nullptr;
    const auto found = m_pApp->GetComponents(L"IExplorer");
    for (const auto &component : found) {
        if (auto *explorer = dynamic_cast<SDK::IExplorer *>(component.get()))
            return explorer;
    }
    return nullptr;
}

// Creates the settings of a project as preference variables, gives each its starting value and
// editor, and puts them on the property page. The variables live as long as the model and are
// refilled for each project by ReadVariables.
void CPortfolio::CreateProjectVariables()
{
    SDK::IASManager *as = m_pApp ? m_pApp->GetASManager() : nullptr;
    if (!as)
        return;
    if (SDK::IPropertyBar *bar = m_pApp->GetPropertyBar())
        m_pPage = bar->CreatePage(L"Project Manager");
    const std::wstring local = LocalServerAddress();
    // Ties a variable name to the member that will point to it, so that the loop below can fill
    // the members from one table.
    struct SDecl
    {
        const wchar_t *name;
        std::wstring caption;
        IPreferenceVariable **slot;
    };
    const std::wstring f5 = Polyglot::CPolyglot::LoadStr(std::wstring(L"Project URL for debugging"))
                            + L"( F5)";
    const std::wstring sf8 = Polyglot::CPolyglot::LoadStr(std::wstring(L"Project home URL"))
                             + L"( Shift + F8)";
    const SDecl decls[] = {{L"PM_Path", L"Path", &m_pPath},
                           {L"PM_URL", f5, &m_pUrl},
                           {L"PM_HOME_URL", sf8, &m_pHomeUrl},
                           {L"PM_LIBS", L"Libraries", &m_pLibs},
                           {L"PM_FTP_CONNECTION", L"FTP/SFTP Connection", &m_pFtpConnection},
                           {L"PM_FTP_DIR", L"FTP/SFTP Directory", &m_pFtpDir},
                           {L"PM_FTP_UPLOAD_ON_SAVE", L"Upload files on save", &m_pFtpUpload},
                           {L"PM_LANGUAGE", L"Language", &m_pLanguage}};
    for (const SDecl &d : decls) {
        // The member behind the slot is set before the tests that follow, because they tell the
        // variables apart by comparing with the members.
        IPreferenceVariable *var = as->CreateVariable(d.name);
        m_ownVariables.push_back(var);
        *d.slot = var;
        var->GetPropInfo()->SetText(d.caption);
        if (var == m_pFtpUpload)
            var->SetInt(0);
        else if (var == m_pPath)
            var->SetString(L"Test");
        else if (var == m_pUrl || var == m_pHomeUrl)
            var->SetString(local);
        else
            var->SetString(std::wstring());
        var->GetPropInfo()->SetDescription(d.caption);
        if (var == m_pPath)
            var->GetPropInfo()->SetReadOnly();
        else if (var == m_pLibs)
            var->GetPropInfo()->SetFolderBrowse(1);
        else if (var == m_pFtpUpload)
            var->GetPropInfo()->SetCheckBox();
        else if (var == m_pLanguage)
            var->GetPropInfo()->SetValueList({L"", L"php8", L"php7", L"php6", L"php5"}, 0);
        // Connected after the starting values were set, so that setting them does not announce a
        // project change or a language change.
        if (var == m_pLibs)
            var->sigValueChanged.connect([this](IPreferenceVariable *v) { NotifyProjectChanged(v); });
        if (var == m_pLanguage)
            var->sigValueChanged.connect([this](IPreferenceVariable *v) { OnLanguageChanged(v); });
        if (m_pPage)
            m_pPage->AddProperty(var, L"General");
    }
}

IPreferenceVariable *CPortfolio::FindProjectVariable(const std::wstring &name)
{
    // Names match without regard to case: "PM_PATH" finds "PM_Path".
    for (IPreferenceVariable *var : m_ownVariables) {
        if (QString::compare(Q(var->GetName()), Q(name), Qt::CaseInsensitive) == 0)
            return var;
    }
    return nullptr;
}

void CPortfolio::NotifyProjectChanged(IPreferenceVariable *)
{
    sigProjectChanged();
}

void CPortfolio::OnLanguageChanged(IPreferenceVariable *)
{
    sigLanguageChanged();
}

// This getter and the next ones read the variable at each call. Before Init has made the variables
// they return an empty string or 0.
std::wstring CPortfolio::GetLanguage()
{
    return m_pLanguage ? m_pLanguage->GetString() : std::wstring();
}

std::wstring CPortfolio::GetFtpConnection()
{
    return m_pFtpConnection ? m_pFtpConnection->GetString() : std::wstring();
}

std::wstring CPortfolio::GetFtpDirectory()
{
    return m_pFtpDir ? m_pFtpDir->GetString() : std::wstring();
}

int CPortfolio::GetFtpUploadOnSave()
{
    return m_pFtpUpload ? m_pFtpUpload->GetInt() : 0;
}

// Scrolling is on when the preference does not exist, in line with the default the preference is
// created with.
int CPortfolio::IsScrollToActive()
{
    return m_pScroll ? m_pScroll->GetInt() : 1;
}

// The list begins with an empty value so that a project can be set to no connection. The servers
// are asked for again each time, since they may have changed after the page was last shown.
void CPortfolio::RefreshFtpConnectionList()
{
    if (!m_pFtpConnection)
        return;
    std::vector<std::wstring> values{std::wstring()};
    if (SDK::IExplorer *explorer = FindExplorer()) {
        for (const std::wstring &name : explorer->GetServersStringList()) {
            if (name != W(QLatin1String(kCreateNew)))
                values.push_back(name);
        }
    }
    m_pFtpConnection->GetPropInfo()->SetValueList(values, 0);
}

// Makes the project page the current one and does nothing if it already is. The connection list is
// refreshed first, so the page appears with the present servers.
void CPortfolio::ShowProjectVariables()
{
    SDK::IPropertyBar *bar = m_pApp ? m_pApp->GetPropertyBar() : nullptr;
    if (!bar || !m_pPage || bar->GetPage() == m_pPage || !IsProjectOpen())
        return;
    RefreshFtpConnectionList();
    bar->SetPage(m_pPage);
}

// Goes through ShowPage and, unlike ShowProjectVariables, also acts when the page is already
// current.
void CPortfolio::ShowProperties()
{
    SDK::IPropertyBar *bar = m_pApp ? m_pApp->GetPropertyBar() : nullptr;
    if (!bar || !m_pPage || !IsProjectOpen())
        return;
    RefreshFtpConnectionList();
    bar->ShowPage(m_pPage);
}

// The name is stored in any case, but the signal is sent only when it begins with one of the known
// libraries, and then once, however many of them match.
void CPortfolio::SetCurrentLibrary(const std::wstring &name)
{
    m_currentLibrary = name;
    for (const std::wstring &library : m_libraries) {
        if (name.compare(0, library.size(), library) == 0) {
            sigCurrentLibraryChanged(this);
            return;
        }
    }
}

// The file name up to the extension: "/p/shop.tepprj" gives "shop". With no project file the
// result is empty.
std::wstring CPortfolio::GetProjectName()
{
    std::wstring name = NameOf(m_projectFile);
    const size_t pos = name.find(kExtension);
    if (pos != std::wstring::npos)
        name.resize(pos);
    return name;
}

// Appends the paths of the file nodes in tree order and goes into each node's children right after
// the node. Folders and the project file itself are walked through but not listed. The vector is
// not cleared first.
void CPortfolio::GetFiles(std::vector<std::wstring> &files)
{
    std::function<void(sibling_iterator)> walk = [&](sibling_iterator first) {
        for (sibling_iterator it = first; it; ++it) {
            if (it->kind == SProjectNode::File)
                files.push_back(it->path);
            walk(it.begin());
        }
    };
    walk(m_tree.begin());
}

void CPortfolio::AddProjectType(boost::shared_ptr<IProjectType> type)
{
    m_types.push_back(type);
}

// While NewProject runs with a non-empty list of offered types these replace the full list, both
// for the dialog and for the lookup in CreateProject.
std::vector<boost::shared_ptr<IProjectType>> CPortfolio::GetProjectTypes()
{
    return m_offeredTypes.empty() ? m_types : m_offeredTypes;
}

void CPortfolio::NewProject(const std::vector<boost::shared_ptr<IProjectType>> &types)
{
    // The offered types stand only while the dialog runs.
    m_offeredTypes = types;
    SDK::IMainFrame *frame = m_pApp ? m_pApp->GetMainFrame() : nullptr;
    CNewProjectDlg dialog(this, frame ? frame->GetMainWindow() : nullptr, QString(), QString());
    // The chosen type is looked up among them when the project is created.
    struct SOffered
    {
        std::vector<boost::shared_ptr<IProjectType>> &types;
        ~SOffered() { types.clear(); }
    } offered{m_offeredTypes};
    const int result = TE::Base::ShowDialog(dialog);
    if (result != QDialog::Accepted || dialog.GetProjectName().empty())
        return;
    // The open project is closed after the dialog was accepted, so cancelling leaves it as it was.
    // The offered types are still in place during CreateProject, because their guard runs at the
    // end of this method.
    CloseProject(0);
    CreateProject(dialog.GetProjectName(), dialog.GetProjectFolder(), dialog.GetTemplateName(), dialog.GetProjectUrl());
}

// Asks the include list first and then the extensions of the registered file types, both without
// regard to case. "/p/a.PHP" is looked up as "PHP" and ".htaccess" as "htaccess". A name without a
// dot has an empty extension and passes only through "*" in the include list. The disk is not
// asked, so the path need not exist.
bool CPortfolio::IsProjectFile(const std::wstring &path)
{
    const std::wstring name = NameOf(path);
    std::wstring ext;
    const size_t dot = name.rfind(L'.');
    if (dot != std::wstring::npos) {
        ext = name.substr(dot);
        if (ext.size() > 1)
            ext.erase(0, 1);
    }
    if (m_extensions.IsIncludedExtension(ext))
        return true;
    if (SDK::IDocManager *docs = m_pApp ? m_pApp->GetDocManager() : nullptr) {
        const QString lower = Q(ext).toLower();
        for (SDK::IFileType *type : docs->GetFileTypes()) {
            if (!type)
                continue;
            for (const std::wstring &e : type->GetExtensions()) {
                if (!lower.isEmpty() && Q(e).toLower() == lower)
                    return true;
            }
        }
    }
    return false;
}

bool CPortfolio::IsIgnoredFolder(const std::wstring &name)
{
    return m_extensions.IsIgnoredFolder(name);
}

// Splits the libraries setting at ";" and leaves out empty pieces, so a closing ";" adds no empty
// path. The pieces are not trimmed.
std::vector<std::wstring> CPortfolio::GetLibraryPaths()
{
    std::vector<std::wstring> paths;
    if (!m_pLibs)
        return paths;
    for (const QString &piece : Q(m_pLibs->GetString()).split(QLatin1Char(';'), Qt::SkipEmptyParts))
        paths.push_back(W(piece));
    return paths;
}

// Appends a path to the libraries setting and closes it with ";". Adding "/lib/" to "/x" gives
// "/x;/lib;": one trailing separator is cut and the missing ";" is put in. A blank path changes
// nothing.
void CPortfolio::AddLibraryPath(const std::wstring &path)
{
    QString p = Q(path).trimmed();
    if (p.isEmpty() || !m_pLibs)
        return;
    if (p.endsWith(QLatin1Char('/')) || p.endsWith(QLatin1Char('\\')))
        p.chop(1);
    QString libs = Q(m_pLibs->GetString()).trimmed();
    if (!libs.isEmpty() && !libs.endsWith(QLatin1Char(';')))
        libs += QLatin1Char(';');
    libs += p + QLatin1Char(';');
    m_pLibs->SetString(W(libs));
}

// The disk is asked for the kind only when the path has no dot, since IconOf does not use the kind
// otherwise. Callers that know the kind, like the scan, go to IconOf directly and avoid the
// lookup.
QIcon CPortfolio::GetItemIcon(const std::wstring &path)
{
    if (path.rfind(L'.') == std::wstring::npos)
        return IconOf(path, QFileInfo(Q(path)).isDir() ? SProjectNode::Folder : SProjectNode::File);
    return IconOf(path, SProjectNode::File);
}

// Returns one of two standard icons for a path without a dot, and otherwise an icon kept per
// extension, so that a large tree asks the icon provider once for each extension rather than once
// for each file.
QIcon CPortfolio::IconOf(const std::wstring &path, int kind)
{
    const size_t dot = path.rfind(L'.');
    if (dot == std::wstring::npos) {
        // Looked up in the icon theme when a node first needs one, not at start-up.
        if (m_standardIcons.empty()) {
            // Icons need a widget application. Without one, empty icons are stored, so the index
            // below stays valid.
            if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
                QFileIconProvider provider;
                m_standardIcons = {provider.icon(QFileIconProvider::File),
                                   provider.icon(QFileIconProvider::Folder)};
            } else {
                m_standardIcons = {QIcon(), QIcon()};
            }
        }
        return m_standardIcons[kind == SProjectNode::Folder ? 1 : 0];
    }
    const std::wstring key = path.substr(dot + 1);
    const auto found = m_iconCache.find(key);
    if (found != m_iconCache.end())
        return found->second;
    QIcon icon;
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        icon = QFileIconProvider().icon(QFileInfo(Q(path)));
    m_iconCache[key] = icon;
    return icon;
}

// Compares paths only, so the answer is the same for a file that is missing or not shown in the
// tree. It is false while no project is open.
bool CPortfolio::IsInProjectFolder(const std::wstring &path)
{
    if (!IsProjectOpen() || path.empty())
        return false;
    return IsPathInside(ToBackslashPath(path), ToBackslashPath(m_projectFolder));
}

// Looks in the set of files found by scans and by FollowWrittenFile, which is quicker than walking
// the tree.
bool CPortfolio::ContainsFile(const std::wstring &path)
{
    return m_scanned.count(ToBackslashPath(path)) != 0;
}

// Gets the list from the network, falls back on the copy saved by an earlier success, and keeps
// the first non-empty answer for later calls. When both sources fail the result is empty and the
// next call tries again.
std::wstring CPortfolio::GetFrameworksList()
{
    if (!m_frameworks.empty())
        return m_frameworks;
    QSettings settings(QStringLiteral("Tessel"), QStringLiteral("TesselIDE"));
    // The project model's own address when set, otherwise the list on the download server.
    QString address = settings.value(QStringLiteral("Project/FrameworksAddress")).toString().trimmed();
    if (address.isEmpty())
        address = Q(CHttpHelper::GetDownloadServer() + CHttpHelper::FrameworksFolder + L"frameworks.xml");
    QString downloaded;
    try {
        CHttpHelper http;
        http.Get(W(address));
        // A failed or throwing request leaves the text empty, which leads to the saved copy below
        // instead of an error for the user.
        if (http.IsSuccess())
            downloaded = Q(http.GetResponse());
    } catch (...) {
        downloaded.clear();
    }
    const QString folder = m_pApp ? Q(m_pApp->GetUserDataPath()) : QString();
    const QString local = QDir(folder).filePath(QStringLiteral("framework.xml"));
    if (!downloaded.isEmpty()) {
        m_frameworks = W(downloaded);
        if (!folder.isEmpty()) {
            // The copy replaces the old one at the commit, so a write that breaks off leaves the
            // earlier copy readable.
            QSaveFile out(local);
            if (out.open(QIODevice::WriteOnly)) {
                out.write(downloaded.toUtf8());
                out.commit();
            }
        }
    } else if (!folder.isEmpty() && QFileInfo::exists(local)) {
        QFile in(local);
        if (in.open(QIODevice::ReadOnly | QIODevice::Text)) {
            QTextStream stream(&in);
            stream.setCodec("UTF-8");
            QString text;
            while (!stream.atEnd())
                text += stream.readLine() + QLatin1Char('\n');
            m_frameworks = W(text);
        }
    }
    return m_frameworks;
}

// --- The project file ---

bool CPortfolio::ReadProjectFile(QDomDocument &doc, const std::wstring &path, QString *error)
{
    // The file counts as read when it is within the size bound, well-formed, not nested too deeply
    // and has "project" as its root. On failure doc is cleared, so callers never work on half a
    // document, and error tells why; on success error is set to an empty text.
    QByteArray read;
    QString why;
    bool ok = ReadBoundedFile(Q(path), read, &why) && ParseBounded(doc, read, kMaxProjectDepth, &why);
    if (ok && doc.documentElement().tagName() != QLatin1String("project")) {
        why = QStringLiteral("no project element");
        ok = false;
    }
    if (!ok)
        doc.clear();
    if (error)
        *error = why;
    return ok;
}

// Tells a file that is gone from one that is there but cannot be read. The difference matters to
// saving: CloseProject writes a missing file anew but leaves an unreadable one as it is.
CPortfolio::EFileState CPortfolio::ReadOwnFile(QDomDocument &doc, QString *error)
{
    if (ReadProjectFile(doc, m_projectFile, error))
        return EFileState::Readable;
    return QFileInfo::exists(Q(m_projectFile)) ? EFileState::Unreadable : EFileState::Missing;
}

// Reports the failure once: the flag goes up before the box opens, and later calls return at once
// until the file reads again or the project is opened anew or closed. While the flag stands,
// SetValue and CloseProject do not write.
void CPortfolio::MarkFileUnreadable(const QString &error)
{
    if (m_fileUnreadable)
        return;
    m_fileUnreadable = true;
    // Changes seen while the box is up are looked at once it is answered.
    const bool checking = m_checkingFile;
    // The box runs an event loop in which the file timer can fire. With this set,
    // OnProjectFileChanged only notes the change and does not open a second box.
    m_checkingFile = true;
    Warn(QStringLiteral("Warning"),
         Tr("The project file %1 was changed outside and cannot be read: %2. Tessel will not overwrite it.")
             .arg(Q(m_projectFile), error));
    m_checkingFile = checking;
    if (!m_checkingFile && m_recheckFile)
        CheckProjectFileSoon();
}

// Forgets the noted change and starts the timer, so the check happens from the event loop and not
// inside the caller. Nothing is started once the project is closed.
void CPortfolio::CheckProjectFileSoon()
{
    m_recheckFile = false;
    if (m_fileTimer && IsProjectOpen())
        m_fileTimer->start();
}

// Returns false when the file was not written; what to tell the user is left to the caller.
bool CPortfolio::WriteProjectFile(const QDomDocument &doc, const std::wstring &path)
{
    QByteArray bytes = doc.toByteArray(1);
    if (!bytes.startsWith("<?xml"))
        bytes.prepend("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n");
    // Nothing is written that could not be read back.
    if (bytes.size() > kMaxProjectBytes)
        return false;
    // The data goes to a temporary file that takes the place of the old one at the commit. If the
    // disk is full or the write fails, the old project file is still there in full.
    QSaveFile file(Q(path));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size() || !file.commit())
        return false;
    // The new file is a new inode: it is watched from now on.
    if (path == m_projectFile && m_fileWatcher && !m_fileWatcher->files().contains(Q(path)))
        m_fileWatcher->addPath(Q(path));
    return true;
}

// The watcher and its timer are made for the first project and used again for later ones. The
// paths of the earlier project are dropped before the new one is added. Without an application
// object there is no event loop to serve them, so nothing is watched.
void CPortfolio::WatchProjectFile()
{
    if (!QCoreApplication::instance())
        return;
    if (!m_fileWatcher) {
        m_fileTimer = std::make_unique<QTimer>();
        m_fileTimer->setSingleShot(true);
        // A program that writes the file in steps is read once it is done.
        m_fileTimer->setInterval(300);
        QObject::connect(m_fileTimer.get(), &QTimer::timeout, m_fileTimer.get(), [this] { OnProjectFileChanged(); });
        m_fileWatcher = std::make_unique<QFileSystemWatcher>();
        QTimer *timer = m_fileTimer.get();
        // Starting a running timer sets it back to the full 300 ms. Writes at 0, 100 and 200 ms
        // therefore lead to one check, at about 500 ms.
        QObject::connect(m_fileWatcher.get(), &QFileSystemWatcher::fileChanged, timer, [timer] { timer->start(); });
    }
    if (!m_fileWatcher->files().isEmpty())
        m_fileWatcher->removePaths(m_fileWatcher->files());
    m_fileWatcher->addPath(Q(m_projectFile));
}

void CPortfolio::StopWatchingProjectFile()
{
    if (m_fileTimer)
        m_fileTimer->stop();
    if (m_fileWatcher && !m_fileWatcher->files().isEmpty())
        m_fileWatcher->removePaths(m_fileWatcher->files());
}

// Runs when the file has been quiet for the timer's interval. A missing file is left to the next
// save, an unreadable one is reported, and one that reads again after a report brings the question
// whether to reload. A readable file without an earlier report needs nothing.
void CPortfolio::OnProjectFileChanged()
{
    if (!IsProjectOpen())
        return;
    if (m_checkingFile) {
        m_recheckFile = true;
        return;
    }
    // Takes the mark off on each way out of the method, and starts the timer again if a change was
    // noted while a box was open.
    struct SGuard
    {
        CPortfolio &model;
        ~SGuard()
        {
            model.m_checkingFile = false;
            if (model.m_recheckFile)
                model.CheckProjectFileSoon();
        }
    } guard{*this};
    m_checkingFile = true;
    const QString path = Q(m_projectFile);
    // A file replaced by a rename is a new inode to watch.
    if (m_fileWatcher && !m_fileWatcher->files().contains(path) && QFileInfo::exists(path))
        m_fileWatcher->addPath(path);
    QDomDocument doc;
    QString error;
    const EFileState state = ReadOwnFile(doc, &error);
    if (state == EFileState::Missing)
        return; // the next save writes it again
    if (state == EFileState::Unreadable) {
        MarkFileUnreadable(error);
        return;
    }
    if (!m_fileUnreadable)
        return; // readable (this model's own write, or another's): saves keep what they did not write
    const int answer = TE::Base::ShowMessage(nullptr,
                                             QMessageBox::Question,
                                             QStringLiteral("Question"),
                                             Tr("The project file %1 can be read again. Reload the project from it?")
                                                 .arg(path),
                                             QMessageBox::Yes | QMessageBox::No,
                                             QMessageBox::Yes);
    // The project may have been closed or exchanged for another while the question was open. The
    // document read above then belongs to something else and is dropped.
    if (!IsProjectOpen() || Q(m_projectFile) != path)
        return;
    // Either way the file reads again, and saves go on keeping what they did not write;
    // No keeps the settings the program holds.
    m_fileUnreadable = false;
    if (answer == QMessageBox::Yes)
        ReloadProjectFile(doc);
}

// Takes the settings and lists from a file that reads again, without closing the project. The
// removed and added lists come before ReloadProject, because the scan decides by them.
void CPortfolio::ReloadProjectFile(const QDomDocument &doc)
{
    // The last close time and the changes found at the open stay as they were.
    const QDomElement project = doc.documentElement();
    ReadVariables(project.firstChildElement(QStringLiteral("settings")));
    ReadHiddenAndAdded(project);
    NotifyProjectChanged(nullptr);
    ReloadProject();
}

// Reads the file from disk at each call, so changes written by others are seen. The key is a path
// below the project element, such as plugin/item[@id="7"]. The result is the element as XML, and
// an empty string when it or the file cannot be found or read.
std::wstring CPortfolio::GetValue(const std::wstring &key)
{
    if (!IsProjectOpen())
        return {};
    QDomDocument doc;
    if (ReadOwnFile(doc) != EFileState::Readable)
        return {};
    const QDomElement e = FindElementByPath(doc, QStringLiteral("/project/") + Q(key));
    return e.isNull() ? std::wstring() : W(Serialise(e));
}

// Replaces the element found by key with the one given as XML and writes the file at once. The new
// element goes to the end of the project element. Text that is empty or malformed is turned away
// before the file is touched, and a missing file is not created here.
void CPortfolio::SetValue(const std::wstring &xml, const std::wstring &key)
{
    if (!IsProjectOpen())
        return;
    // The element goes below the project element, one level down.
    QDomDocument fragment;
    // One level less than a whole project may have: an element nested 255 deep reaches 256 below
    // the project element and can still be read back.
    if (!ParseBounded(fragment, Q(xml), kMaxProjectDepth - 1, nullptr) || fragment.documentElement().isNull())
        return;
    if (m_fileUnreadable)
        return;
    QDomDocument doc;
    QString error;
    const EFileState state = ReadOwnFile(doc, &error);
    if (state == EFileState::Unreadable)
        MarkFileUnreadable(error);
    if (state != EFileState::Readable)
        return;
    QDomElement project = FindElementByPath(doc, QStringLiteral("/project"));
    if (project.isNull())
        return;
    // Not finding an element for the key is fine; the new one is then simply added.
    QDomElement old = FindElementByPath(doc, QStringLiteral("/project/") + Q(key));
    if (!old.isNull())
        old.parentNode().removeChild(old);
    project.appendChild(doc.importNode(fragment.documentElement(), true));
    WriteProjectFile(doc, m_projectFile);
}

// Replaces the variable's element or adds it, so settings keeps one element of that name. A null
// variable is skipped, which lets callers pass the members before Init has filled them.
void CPortfolio::WriteVariable(QDomDocument &doc, QDomElement &settings, IPreferenceVariable *var)
{
    if (!var)
        return;
    const QString name = Q(var->GetName());
    QDomElement old = settings.firstChildElement(name);
    QDomElement fresh = doc.createElement(name);
    AppendCData(doc, fresh, Q(var->ToRegString()));
    if (!old.isNull())
        settings.removeChild(old);
    settings.appendChild(fresh);
}

// Writes a first project file with the given URL as both the debugging and the home address. The
// FTP variables are left out, and ReadVariables takes a missing element as an empty value. A
// failed write throws, and CreateProject turns that into a warning.
void CPortfolio::CreateProjectFile(const std::wstring &path, const std::wstring &url)
{
    QDomDocument doc;
    QDomElement project = MakeSkeleton(doc, path);
    QDomElement settings = doc.createElement(QStringLiteral("settings"));
    project.appendChild(settings);
    if (m_pUrl)
        m_pUrl->SetString(url);
    if (m_pHomeUrl)
        m_pHomeUrl->SetString(url);
    for (IPreferenceVariable *var : {m_pUrl, m_pHomeUrl, m_pLibs, m_pLanguage})
        WriteVariable(doc, settings, var);
    if (!WriteProjectFile(doc, path))
        throw TE::Base::CCriticalError("Cannot open project file!!!", 333, "Components\\Portfolio");
}

// Fills the variables from the settings element. An element that is missing, or settings that are
// missing as a whole, gives an empty value, so nothing of the project opened before stays behind.
void CPortfolio::ReadVariables(const QDomElement &settings)
{
    const auto read = [&](IPreferenceVariable *var) {
        if (!var)
            return;
        const QDomElement e = settings.firstChildElement(Q(var->GetName()));
        var->FromRegString(e.isNull() ? std::wstring() : W(ElementText(e)), 0);
    };
    read(m_pUrl);
    read(m_pHomeUrl);
    read(m_pLibs);
    read(m_pFtpConnection);
    if (m_pFtpConnection && m_pFtpConnection->GetString() == W(QLatin1String(kCreateNew)))
        m_pFtpConnection->SetString(std::wstring());
    read(m_pFtpDir);
    read(m_pFtpUpload);
    read(m_pLanguage);
}

// Both lists are emptied first, so a file without these elements means empty lists and not the old
// ones. Removed paths are left out by the scan, and added ones are let in although their type is
// not a project type.
void CPortfolio::ReadHiddenAndAdded(const QDomElement &project)
{
    m_removed.clear();
    m_added.clear();
    const QDomElement removed = project.firstChildElement(QStringLiteral("removed"));
    if (!removed.isNull())
        SplitList(removed.attribute(QStringLiteral("value")), m_removed);
    const QDomElement added = project.firstChildElement(QStringLiteral("added"));
    if (!added.isNull())
        SplitList(added.attribute(QStringLiteral("value")), m_added);
}

// Reads when the project was last closed, in seconds, for the scan to find files changed since. It
// starts the change lists afresh as well, so it has to run before the scan that fills them.
void CPortfolio::ReadLastTime(const QDomElement &project)
{
    m_lastTime = -1;
    m_changed = SChangedFiles();
    const QDomElement e = project.firstChildElement(QStringLiteral("lasttime"));
    if (e.isNull())
        return;
    const QString value = e.attribute(QStringLiteral("value"));
    if (value.isEmpty())
        return;
    bool ok = false;
    const qulonglong seconds = value.toULongLong(&ok);
    // Without a stored time the value stays -1 and valid is not set. Text that is not a number
    // gives 0 with valid set. The scan compares times only above 0, so in both cases no file is
    // reported as changed.
    m_lastTime = ok ? qint64(seconds) : 0;
    m_changed.valid = 1;
}

// Everything the scan depends on is read here: the last close time and the removed and added
// lists. OpenProject therefore calls this before LoadTree.
void CPortfolio::ReadProjectState(const QDomDocument &doc)
{
    const QDomElement project = doc.documentElement();
    ReadLastTime(project);
    ReadVariables(project.firstChildElement(QStringLiteral("settings")));
    ReadHiddenAndAdded(project);
}

// Lists the open documents that lie in the project folder, in tab order, for RestoreOpenFiles.
// During shutdown the remembered tabs and active file are used in place of the present ones. If
// the document manager throws, the list holds what was gathered up to then, and the save goes on.
QDomElement CPortfolio::BuildOpenFiles(QDomDocument &doc, int closingApplication)
{
    QDomElement list = doc.createElement(QStringLiteral("lastopfiles"));
    std::vector<std::wstring> files;
    std::wstring active;
    if (SDK::IDocManager *docs = m_pApp ? m_pApp->GetDocManager() : nullptr) {
        try {
            if (closingApplication) {
                files = docs->GetRememberedTabOrder();
                active = m_rememberedActive;
            } else {
                // The inner try keeps a failure to name the active document from losing the tab
                // list, which has already been read.
                files = docs->GetTabOrderTitles();
                try {
                    if (SDK::IDocument *d = docs->GetActiveDocument())
                        active = d->GetTitle();
                } catch (const TE::Base::CException &) {
                    active.clear();
                }
            }
        } catch (const TE::Base::CException &) {
        }
    }
    for (const std::wstring &file : files) {
        if (!IsInProjectFolder(file))
            continue;
        QDomElement e = doc.createElement(QStringLiteral("file"));
        e.setAttribute(QStringLiteral("name"), Q(file));
        list.appendChild(e);
    }
    // Written even when no document is active, with an empty name, which RestoreOpenFiles takes as
    // nothing to activate.
    QDomElement last = doc.createElement(QStringLiteral("lastactivefile"));
    last.setAttribute(QStringLiteral("name"), Q(active));
    list.appendChild(last);
    return list;
}

// Opens the documents listed by BuildOpenFiles and then brings the last active one to the front.
// This comes last because opening the others can change which document is in front. A file that
// fails to open is passed over and the rest go on.
void CPortfolio::RestoreOpenFiles()
{
    SDK::IDocManager *docs = m_pApp ? m_pApp->GetDocManager() : nullptr;
    if (!docs)
        return;
    QDomDocument doc;
    if (!ReadProjectFile(doc, m_projectFile))
        return;
    const QDomElement list = doc.documentElement().firstChildElement(QStringLiteral("lastopfiles"));
    if (list.isNull())
        return;
    for (QDomElement e = list.firstChildElement(QStringLiteral("file")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("file"))) {
        const std::wstring path = W(e.attribute(QStringLiteral("name")));
        // Only regular files of this project are opened again.
        const QFileInfo info(Q(path));
        if (!IsInProjectFolder(path) || !info.isFile())
            continue;
        try {
            // Looking the document up first avoids opening it twice: the exception for an unknown
            // document is the normal way to the opening below.
            docs->FindDocument(path);
        } catch (const SDK::CNoSuchDocumentException &) {
            try {
                docs->OpenFile(path, nullptr);
            } catch (...) {
            }
        } catch (...) {
        }
    }
    const std::wstring active = W(list.firstChildElement(QStringLiteral("lastactivefile"))
                                      .attribute(QStringLiteral("name")));
    if (active.empty())
        return;
    try {
        if (SDK::IDocument *d = docs->FindDocument(active)) {
            if (SDK::IView *view = d->GetActiveView())
                view->ActivateFrame();
        }
    } catch (...) {
    }
}

// --- Opening and closing ---

void CPortfolio::OpenProject(const std::wstring &path)
{
    const bool cursor = qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
    if (cursor)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // Puts the cursor back on each way out, the early returns and exceptions included. Override
    // cursors are stacked, so one restore must answer the one set above.
    struct SRestore
    {
        bool on;
        ~SRestore()
        {
            if (on)
                QGuiApplication::restoreOverrideCursor();
        }
    } restore{cursor};

    // The old project is saved and closed before anything of the new one is looked at. If the new
    // file then turns out to be missing or unreadable, no project is open.
    if (IsProjectOpen()) {
        CloseProject(0);
        if (IsProjectOpen())
            return; // a listener kept the open project
    }
    if (!QFileInfo::exists(Q(path))) {
        Warn(QStringLiteral("Warning"),
             Tr("Cannot open project") + QLatin1Char('\n') + Tr("Project file is not exist"));
        return;
    }
    try {
        const std::wstring file = ToBackslashPath(path);
        QDomDocument doc;
        QString error;
        if (!ReadProjectFile(doc, file, &error)) {
            Warn(QStringLiteral("Warning"),
                 Tr("Can't open project") + QLatin1Char('\n') + Q(file) + QLatin1Char('\n') + error);
            return;
        }
        // The members change after the file was read successfully, so a failed read leaves no
        // half-open project behind.
        m_projectFile = file;
        m_projectFolder = ParentOf(file);
        m_fileUnreadable = false;
        WatchProjectFile();
        ReadProjectState(doc);
        if (m_pPath)
            m_pPath->SetString(file);
        // The tree is complete before the signal goes out, so listeners can already walk it. The
        // documents are reopened after the signal, when listeners know the project.
        LoadTree(file, m_tree);
        sigProjectOpened(this);
        RestoreOpenFiles();
    } catch (...) {
        Warn(QStringLiteral("Warning"), Tr("Can't open project"));
    }
}

// Asks the listeners, writes the project file and, if nobody objected, clears the state. An
// objection stops the clearing but not the writing: the file is saved with its old close time and
// the project stays open. Callers find out by asking IsProjectOpen afterwards.
void CPortfolio::CloseProject(int closingApplication)
{
    if (!IsProjectOpen())
        return;
    m_closingWithApp = closingApplication;
    // The file is not looked at behind the close's back.
    const bool checking = m_checkingFile;
    m_checkingFile = true;
    struct SRestoreChecks
    {
        CPortfolio &model;
        bool checking;
        ~SRestoreChecks()
        {
            model.m_checkingFile = checking;
            if (!checking && model.m_recheckFile)
                model.CheckProjectFileSoon();
        }
    } restoreChecks{*this, checking};
    // Listeners get this by reference and set it to 0 to keep the project open. The file is read
    // after the signal, so an element a listener stores with SetValue at this moment is carried
    // into the rebuilt file.
    int allow = 1;
    sigProjectClosing(this, allow);

    // The file is rebuilt in one write: the project element with its settings (the
    // variables brought up to date), removed, added, lastopfiles and lasttime, then
    // every other element of the old file as it was. A file that exists but does not
    // read is never written over: what it holds may be all some other component has.
    QDomDocument old;
    bool readable = false;
    if (!m_fileUnreadable) {
        QString error;
        const EFileState state = ReadOwnFile(old, &error);
        if (state == EFileState::Unreadable)
            MarkFileUnreadable(error);
        readable = state == EFileState::Readable;
    }
    QDomDocument doc;
    QDomElement project = MakeSkeleton(doc, m_projectFile);
    QDomElement oldProject = readable ? old.documentElement() : QDomElement();
    QDomElement settings;
    const QDomElement oldSettings = oldProject.firstChildElement(QStringLiteral("settings"));
    // The whole old settings element is taken over and then the known variables are replaced in
    // it, so entries that this class does not know survive.
    if (!oldSettings.isNull())
        settings = doc.importNode(oldSettings, true).toElement();
    else
        settings = doc.createElement(QStringLiteral("settings"));
    project.appendChild(settings);
    for (IPreferenceVariable *var :
         {m_pUrl, m_pHomeUrl, m_pLibs, m_pFtpConnection, m_pFtpDir, m_pFtpUpload, m_pLanguage})
        WriteVariable(doc, settings, var);
    QDomElement removed = doc.createElement(QStringLiteral("removed"));
    removed.setAttribute(QStringLiteral("value"), Q(JoinList(m_removed)));
    project.appendChild(removed);
    QDomElement added = doc.createElement(QStringLiteral("added"));
    added.setAttribute(QStringLiteral("value"), Q(JoinList(m_added)));
    project.appendChild(added);
    project.appendChild(BuildOpenFiles(doc, closingApplication));
    // These elements are built above or just below. The copying loop leaves them out, otherwise
    // the new file would hold both the old and the new one.
    const QStringList own = {QStringLiteral("settings"),
                             QStringLiteral("removed"),
                             QStringLiteral("added"),
                             QStringLiteral("lastopfiles"),
                             QStringLiteral("lasttime")};
    if (allow) {
        QDomElement last = doc.createElement(QStringLiteral("lasttime"));
        last.setAttribute(QStringLiteral("value"), QString::number(QDateTime::currentSecsSinceEpoch()));
        project.appendChild(last);
    } else {
        // The project stays open, so the time of its last real close is kept; a new time would
        // hide the files changed since then.
        const QDomElement oldLast = oldProject.firstChildElement(QStringLiteral("lasttime"));
        if (!oldLast.isNull())
            project.appendChild(doc.importNode(oldLast, true));
    }
    for (QDomElement e = oldProject.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (!own.contains(e.tagName()))
            project.appendChild(doc.importNode(e, true));
    }
    if (!m_fileUnreadable && !WriteProjectFile(doc, m_projectFile)) {
        TE::Base::ShowMessage(nullptr,
                              QMessageBox::Warning,
                              QStringLiteral("Error"),
                              QStringLiteral("Cannot save project settings!!!\r\nCannot open file ")
                                  + Q(m_projectFile),
                              QMessageBox::Ok,
                              QMessageBox::Ok);
    }
    if (!allow)
        return;
    // Sent while the path, the tree and the lists are still there, so listeners can tell which
    // project is closing. Afterwards the state is cleared down to the empty path.
    sigProjectClosed(this);
    if (!closingApplication && IsProjectOpen() && m_pApp) {
        if (SDK::IPropertyBar *bar = m_pApp->GetPropertyBar())
            bar->Clear();
    }
    m_removed.clear();
    m_added.clear();
    m_changed = SChangedFiles();
    m_lastTime = -1;
    m_tree.clear();
    m_scanned.clear();
    StopWatchingProjectFile();
    m_fileUnreadable = false;
    m_projectFile.clear();
    m_projectFolder.clear();
    // The libraries are emptied for the next project, since CreateProjectFile writes the present
    // value of this variable into a new file.
    if (m_pLibs)
        m_pLibs->SetString(std::wstring());
}

// Makes the folder if needed, lets the type fill it, writes the project file and opens it through
// OpenProject, the same way as an existing project. The type is found by name among the types now
// offered, and an unknown name ends the work before the disk is touched.
void CPortfolio::CreateProject(const std::wstring &name,
                               const std::wstring &folder,
                               const std::wstring &typeName,
                               const std::wstring &url)
{
    try {
        boost::shared_ptr<IProjectType> type;
        for (const auto &t : GetProjectTypes()) {
            if (t && t->GetName() == typeName) {
                type = t;
                break;
            }
        }
        if (!type) {
            Warn(QStringLiteral("Warning"), QStringLiteral("Unknown project type"));
            return;
        }
        // Remembers whether the folder was made here: when the type then fails, only a new folder
        // is deleted again, and one that already existed keeps its contents.
        bool created = false;
        if (!QFileInfo(Q(folder)).isDir()) {
            if (!QDir().mkpath(Q(folder))) {
                Warn(QStringLiteral("Warning"), Tr("Cannot create such directory"));
                return;
            }
            created = true;
        }
        if (type->CreateProject(name, folder, url)) {
            // The folder may or may not end in a separator: "/p" and "/p/" with the name "shop"
            // both give "/p/shop.tepprj".
            std::wstring file = folder;
            if (!file.empty() && file.back() != L'/' && file.back() != L'\\')
                file += L'/';
            file = ToBackslashPath(file + name + kExtension);
            CreateProjectFile(file, url);
            OpenProject(file);
        } else if (created) {
            QDir(Q(folder)).removeRecursively();
        }
    } catch (...) {
        Warn(QStringLiteral("Warning"), QStringLiteral("Cannot create project. Undefined error."));
    }
}

// --- The tree ---

CPortfolio::sibling_iterator CPortfolio::InsertChildSorted(ProjectTree &target,
                                                           sibling_iterator parent,
                                                           const SProjectNode &node)
{
    // Siblings stand from greatest to least, so the place is before the first one that is smaller
    // than the node. With "c" and "a" present, "b" goes before "a"; if none is smaller it goes to
    // the end. A null parent stands for the top level.
    sibling_iterator it = parent ? parent.begin() : target.begin();
    for (; it; ++it) {
        if (*it < node)
            break;
    }
    return target.insert(parent, it, node);
}

// Fills target with a root node for the project file and everything the scan accepts below its
// folder. ReloadProject passes a tree of its own here to compare it with the present one. The set
// of scanned files belongs to the model and is refilled in either case. A missing project file
// throws, and the callers turn that into a warning.
void CPortfolio::LoadTree(const std::wstring &projectFile, ProjectTree &target)
{
    if (!QFileInfo::exists(Q(projectFile)))
        throw TE::Base::CCriticalError("QFileInfo::exists(QString::fromStdWString(path))",
                                       174,
                                       "Components\\Portfolio");
    m_scanned.clear();
    target.clear();
    m_filters.AddProjectFilter(this);
    sibling_iterator root = target.insert(sibling_iterator(),
                                          sibling_iterator(),
                                          SProjectNode(projectFile, RootIcon(), SProjectNode::ProjectFile));
    // One set of visited folders serves the whole scan, which ends loops of links and shows a
    // folder reachable in two ways just once.
    ScanGuard visited;
    ScanFolder(target, root, ParentOf(ToBackslashPath(projectFile)), visited);
}

// Adds the accepted entries of one folder below parent and then goes into its subfolders. A folder
// that cannot be opened stays in the tree without children.
void CPortfolio::ScanFolder(ProjectTree &target,
                            sibling_iterator parent,
                            const std::wstring &folder,
                            ScanGuard &visited)
{
    const QString qfolder = Q(folder);
    // A folder reached a second time (through a link) is not scanned again.
    struct stat st;
    if (::stat(QFile::encodeName(qfolder).constData(), &st) == 0
        && !visited.insert(std::make_pair(quint64(st.st_dev), quint64(st.st_ino))).second)
        return;
    const QString prefix = qfolder + QLatin1Char('/');

    // One pass over the folder; the entries are sorted once and appended in sibling
    // order (a parent that already has children gets them by sorted insertion).
    struct SEntry
    {
        QString path;
        int kind;
    };
    std::vector<SEntry> entries;
    // The entries' types come with the listing; only links are looked up. Hidden
    // entries (names starting with ".") are not listed; a link that leads nowhere is
    // neither file nor folder.
    DIR *dir = ::opendir(QFile::encodeName(qfolder).constData());
    if (!dir)
        return;
    while (const dirent *entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        bool isDir = entry->d_type == DT_DIR;
        bool isFile = entry->d_type == DT_REG;
        // Some file systems do not report a type with the listing, so these entries are looked up
        // like links. The lookup follows a link, so one to a folder counts as a folder.
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat target;
            if (::fstatat(::dirfd(dir), entry->d_name, &target, 0) != 0)
                continue;
            isDir = S_ISDIR(target.st_mode);
            isFile = S_ISREG(target.st_mode);
        }
        if (!isDir && !isFile)
            continue;
        const QString name = QFile::decodeName(entry->d_name);
        const QString qpath = prefix + name;
        const std::wstring path = ToBackslashPath(W(qpath));
        // A folder that is ignored, removed or refused by the filters is left out with all it
        // holds, because the scan does not go into it.
        if (isDir) {
            if (IsIgnoredFolder(W(name)) || m_removed.count(path) || !m_filters.Accept(path))
                continue;
            entries.push_back({qpath, SProjectNode::Folder});
            continue;
        }
        if (m_removed.count(path) || !m_filters.Accept(path))
            continue;
        // The added list lets in single files whose type would keep them out. It does not override
        // the removed list or the filters, which were tested before.
        if (!IsProjectFile(path) && !m_added.count(path))
            continue;
        entries.push_back({qpath, SProjectNode::File});
        m_scanned.insert(path);
        // A file made after the last close counts as created, otherwise a later change counts as
        // modified. With a last close at 1000, a birth time of 1200 means created, and a birth
        // time of 900 with a change at 1100 means modified. Where the file system keeps no birth
        // time, the time of change alone decides.
        if (m_lastTime > 0) {
            struct statx times;
            if (::statx(::dirfd(dir), entry->d_name, 0, STATX_BTIME | STATX_MTIME, &times) == 0) {
                if ((times.stx_mask & STATX_BTIME) && times.stx_btime.tv_sec > m_lastTime)
                    m_changed.created.push_back(path);
                else if (times.stx_mtime.tv_sec > m_lastTime)
                    m_changed.modified.push_back(path);
            }
        }
    }
    ::closedir(dir);
    // Puts the greatest first, as InsertChildSorted does: folders before files, then names in
    // descending order without regard to case. Names that differ in case alone are ordered by an
    // exact comparison, so the order is the same in each scan.
    std::sort(entries.begin(), entries.end(), [](const SEntry &a, const SEntry &b) {
        if (a.kind != b.kind)
            return a.kind > b.kind;
        const int ci = QString::compare(a.path, b.path, Qt::CaseInsensitive);
        return ci != 0 ? ci > 0 : QString::compare(a.path, b.path, Qt::CaseSensitive) > 0;
    });
    // Settled once before the loop, since the first child added would change the answer. An empty
    // parent takes the sorted entries at its end, which spares a search among the siblings for
    // each one.
    const bool append = !(parent ? parent.begin() : target.begin());
    for (const SEntry &entry : entries) {
        const std::wstring path = ToBackslashPath(W(entry.path));
        const SProjectNode node(path, IconOf(path, entry.kind), entry.kind);
        sibling_iterator added = append ? target.append_child(parent, node)
                                        : InsertChildSorted(target, parent, node);
        // The listing of this folder is already closed here, so the depth of the tree does not add
        // up open folder handles.
        if (entry.kind == SProjectNode::Folder)
            ScanFolder(target, added, path, visited);
    }
}

// Appends the file nodes at or below node to out. Folders are not listed themselves, since the
// signals fed from these lists speak of files.
void CPortfolio::CollectFiles(sibling_iterator node, std::list<std::wstring> &out)
{
    if (node->kind == SProjectNode::File) {
        out.push_back(node->path);
        return;
    }
    for (sibling_iterator c = node.begin(); c; ++c)
        CollectFiles(c, out);
}

void CPortfolio::CompareTrees(sibling_iterator a,
                              sibling_iterator b,
                              std::list<std::wstring> &removed,
                              std::list<std::wstring> &added)
{
    // Both lists stand in descending sibling order.
    while (a || b) {
        // Nodes of equal path and kind are the same item, and the difference can then lie only
        // below them. Otherwise the greater of the two heads has no partner in the other list.
        // With old "c", "a" and new "c", "b", "a", the pair "c" matches, then "b" is greater than
        // "a" and counts as added, then "a" matches.
        if (a && b && a->kind == b->kind && a->path == b->path) {
            CompareTrees(a.begin(), b.begin(), removed, added);
            ++a;
            ++b;
        } else if (!a || (b && *a < *b)) {
            CollectFiles(b, added);
            ++b;
        } else {
            CollectFiles(a, removed);
            ++a;
        }
    }
}

// Scans into a separate tree, compares it with the present one and then swaps them. If the scan
// throws, the tree in use stays as it was and a warning is shown.
void CPortfolio::ReloadProject()
{
    if (!IsProjectOpen())
        return;
    try {
        ProjectTree fresh;
        LoadTree(m_projectFile, fresh);
        std::list<std::wstring> removed, added;
        CompareTrees(m_tree.begin(), fresh.begin(), removed, added);
        sigFilesRemoved(removed);
        sigFilesAdded(added);
        sigTreeAboutToReload();
        // The file lists were sent while the old tree was still in place. The swap stands between
        // the two tree signals, so listeners can let go of old nodes before it and read the new
        // ones after it; the old tree is freed at the end of the block.
        m_tree.swap(fresh);
        sigTreeReloaded();
    } catch (...) {
        Warn(QStringLiteral("Warning"), Tr("Can't reload project"));
    }
}

// Starts in a list of siblings and goes down into each node that contains the path, remembering
// the last one. For "/p/a/b/x.php" with "/p/a" and "/p/a/b" in the tree it returns "/p/a/b", or
// "/p/a/b/x.php" itself if that is there. The result is null when no node contains the path.
CPortfolio::sibling_iterator CPortfolio::FindDeepestNode(sibling_iterator first, const std::wstring &path)
{
    sibling_iterator found;
    for (sibling_iterator it = first; it;) {
        if (IsPathInside(path, it->path)) {
            found = it;
            it = it.begin();
        } else {
            ++it;
        }
    }
    return found;
}

// Returns the node of the folder that holds path and creates the missing folders on the way. It is
// null without a tree or when the path lies outside the project. Only nodes are made, not folders
// on disk.
CPortfolio::sibling_iterator CPortfolio::FindOrCreateFolderNode(const std::wstring &path)
{
    std::wstring text = ParentOf(ToBackslashPath(path));
    sibling_iterator root = m_tree.begin();
    if (!root)
        return {};
    sibling_iterator node = FindDeepestNode(root.begin(), text);
    if (!node) {
        if (!IsPathInside(text, m_projectFolder))
            return {};
        node = root;
    }
    // The root node carries the path of the project file, so the project folder has to stand in
    // for it wherever a folder path is needed.
    const std::wstring base = node == root ? m_projectFolder : node->path;
    std::vector<std::wstring> between;
    while (text != base && text.size() > base.size()) {
        between.push_back(text);
        const std::wstring up = ParentOf(text);
        if (up.empty() || up == text)
            break;
        text = up;
    }
    // The list was gathered from the deepest folder upwards and is walked backwards, so each
    // parent exists before its child. For "/p/a/b/x.php" with just the root "/p" it holds "/p/a/b"
    // and "/p/a", and "/p/a" is made first. A folder shown again is also taken off the removed
    // list, or the next scan would drop it.
    for (auto it = between.rbegin(); it != between.rend(); ++it) {
        node = InsertChildSorted(m_tree, node, SProjectNode(*it, GetItemIcon(*it), SProjectNode::Folder));
        m_removed.erase(*it);
        sigItemAdded(node);
    }
    return node;
}

// Looks at the direct children only. Path and kind must both agree, so a file does not count as
// the folder of the same path.
bool CPortfolio::HasChild(sibling_iterator parent, const SProjectNode &node)
{
    for (sibling_iterator c = parent.begin(); c; ++c) {
        if (c->path == node.path && c->kind == node.kind)
            return true;
    }
    return false;
}

// Copies a node and all below it into the project tree, the parent before its children, with a
// signal for each. A listener thus knows the parent of an item it is told about.
void CPortfolio::CopySubtree(sibling_iterator parent, sibling_iterator source)
{
    sibling_iterator copy = InsertChildSorted(m_tree, parent, *source);
    sigItemAdded(copy);
    for (sibling_iterator c = source.begin(); c; ++c)
        CopySubtree(copy, c);
}

// Brings a path on disk into the tree. The first missing part of the path is added below the
// deepest known node, with all its contents if it is a folder.
void CPortfolio::InsertPath(const std::wstring &path)
{
    if (!IsProjectOpen())
        return;
    std::wstring p = ToBackslashPath(path);
    if (!p.empty() && p.back() == L'/')
        p.pop_back();
    sibling_iterator root = m_tree.begin();
    sibling_iterator node = root ? FindDeepestNode(root.begin(), p) : sibling_iterator();
    if (!node && root && IsPathInside(p, m_projectFolder))
        node = root;
    if (!node)
        return;
    const std::wstring nodeFolder = node == root ? m_projectFolder : node->path;
    // With the node folder "/p" and the path "/p/a/b.php" the rest is "/a/b.php", then "a/b.php",
    // and its first part "a" gives the new path "/p/a". A path that already has its node leaves no
    // rest and returns here.
    std::wstring rest = p.substr(std::min(p.size(), nodeFolder.size()));
    if (rest.empty())
        return;
    if (rest[0] == L'/')
        rest.erase(0, 1);
    const std::wstring first = rest.substr(0, rest.find(L'/'));
    if (first.empty())
        return;
    const std::wstring newPath = nodeFolder + L"/" + first;
    const bool folder = QFileInfo(Q(newPath)).isDir();
    ProjectTree separate;
    sibling_iterator top = separate.insert({}, {}, SProjectNode(newPath, GetItemIcon(newPath), folder ? 1 : 0));
    // The folder is scanned into a tree of its own and copied over afterwards, because the scan
    // sends no signals and the copy sends one for each item.
    if (folder) {
        ScanGuard visited;
        ScanFolder(separate, top, newPath, visited);
    }
    CopySubtree(node, top);
    // A file the scan passed over (not of a project file type) is still the one asked
    // for: on to it from the folder now in the tree.
    if (folder && newPath != p && !FindNode(p))
        InsertPath(path);
}

// From here on the tree follows the document's file: a save can bring a new file into the project,
// and a rename takes the old path out and the new one in.
void CPortfolio::FollowDocument(SDK::IDocument *document)
{
    if (!document)
        return;
    // The document's signals go with it; the model outlives every document.
    document->sigDocSaved.connect([this](SDK::IDocument *d) { FollowWrittenFile(d->GetTitle()); });
    document->sigDocRename.connect([this](SDK::IDocument *d, const std::wstring &old) {
        // RenameItem changes the tree itself after the document has been renamed; handling the
        // signal as well would remove the node it still holds.
        if (m_renamingItem)
            return;
        FollowGoneFile(old);
        FollowWrittenFile(d->GetTitle());
    });
}

// Finds the node of exactly this path, or null. The search starts below the root, so the project
// file itself is not found.
CPortfolio::sibling_iterator CPortfolio::FindNode(const std::wstring &path)
{
    sibling_iterator root = m_tree.begin();
    if (!root)
        return {};
    sibling_iterator node = FindDeepestNode(root.begin(), path);
    return node && node->path == path ? node : sibling_iterator();
}

// Adds a saved file to the tree if a scan would have put it there, so the tree stays the same
// after the next reload. A file already shown, the project file and paths outside the project
// folder end it early, before the disk is asked.
void CPortfolio::FollowWrittenFile(const std::wstring &path)
{
    if (!IsProjectOpen() || path.empty())
        return;
    const std::wstring file = ToBackslashPath(path);
    if (file == m_projectFile || !IsPathInside(file, m_projectFolder) || file.size() == m_projectFolder.size()
        || FindNode(file))
        return;
    const QFileInfo info(Q(file));
    if (!info.isFile() || info.fileName().startsWith(QLatin1Char('.')))
        return;
    // The folders on the way in pass as a scan lets them, hidden ones and ignored ones not.
    for (std::wstring folder = ParentOf(file); folder.size() > m_projectFolder.size(); folder = ParentOf(folder)) {
        const std::wstring name = NameOf(folder);
        if (name.empty() || name[0] == L'.' || IsIgnoredFolder(name) || m_removed.count(folder)
            || !m_filters.Accept(folder))
            return;
    }
    // The same tests in the same sense as in ScanFolder; the two have to be changed together.
    if (m_removed.count(file) || !m_filters.Accept(file) || (!IsProjectFile(file) && !m_added.count(file)))
        return;
    sibling_iterator parent = FindOrCreateFolderNode(file);
    if (!parent)
        return;
    sibling_iterator added = InsertChildSorted(m_tree, parent, SProjectNode(file, GetItemIcon(file), SProjectNode::File));
    m_scanned.insert(file);
    sigItemAdded(added);
    std::list<std::wstring> paths{file};
    sigFilesAdded(paths);
}

// Takes a file out of the tree once it is gone from disk. After saving under a new name the old
// file still exists, and its node then stays.
void CPortfolio::FollowGoneFile(const std::wstring &path)
{
    if (!IsProjectOpen() || path.empty())
        return;
    const std::wstring file = ToBackslashPath(path);
    sibling_iterator node = FindNode(file);
    if (!node || node->kind != SProjectNode::File || QFileInfo::exists(Q(file)))
        return;
    m_added.erase(file);
    m_scanned.erase(file);
    // The signal comes before the node is erased, because listeners receive the node itself and it
    // must still be valid.
    sigItemRemoved(node);
    m_tree.erase(node);
    std::list<std::wstring> paths{file};
    sigFilesRemoved(paths);
}

// Counts from 0 until a path is free: in "/p" with "NewFile0.php" present, the prefix "NewFile"
// and the suffix ".php" give "/p/NewFile1.php". A node that is not a folder stands for the folder
// of the project file.
std::wstring CPortfolio::MakeUniqueName(sibling_iterator node,
                                        const std::wstring &prefix,
                                        const std::wstring &suffix)
{
    std::wstring base = node->kind == SProjectNode::Folder ? node->path : ParentOf(m_projectFile);
    base = ToBackslashPath(base) + L"/" + prefix;
    for (int n = 0;; ++n) {
        const QString candidate = QStringLiteral("%1%2%3").arg(Q(base)).arg(n).arg(Q(suffix));
        if (!QFileInfo::exists(candidate))
            return W(candidate);
    }
}

// Creates a file from the template of the given kind and adds it below node. Without a template
// manager the kind itself serves as the extension and the file is empty. If the file cannot be
// created, nothing is added.
void CPortfolio::CreateNewFile(sibling_iterator node, const std::wstring &fileKind)
{
    std::wstring ext = fileKind;
    std::wstring content;
    SDK::IMainFrame *frame = m_pApp ? m_pApp->GetMainFrame() : nullptr;
    if (SDK::ITemplateManager *templates = frame ? frame->GetTemplateManager() : nullptr) {
        ext = templates->GetTemplateExt(fileKind);
        content = templates->GetTemplateContent(fileKind);
    }
    const std::wstring path = MakeUniqueName(node, L"NewFile", L"." + ext);
    QFile file(Q(path));
    if (!file.open(QIODevice::WriteOnly))
        return;
    QTextCodec *codec = nullptr;
    if (TE::Encoding::IEncoding *enc = m_pApp ? m_pApp->GetEncoding() : nullptr) {
        if (TE::Encoding::IEnc *def = enc->GetDefaultEncoding())
            codec = QTextCodec::codecForMib(def->GetMib());
    }
    // Written in the user's default encoding, or in UTF-8 when none is set or Qt has no codec for
    // it.
    file.write(codec ? codec->fromUnicode(Q(content)) : Q(content).toUtf8());
    file.close();
    if (!m_filters.Accept(path))
        return;
    sibling_iterator added = InsertChildSorted(m_tree, node, SProjectNode(path, GetItemIcon(path), 0));
    sigItemAdded(added);
}

// The folder is made on disk first and appears in the tree if that worked and the filters accept
// it.
void CPortfolio::CreateNewFolder(sibling_iterator node)
{
    const std::wstring path = MakeUniqueName(node, L"NewFolder", std::wstring());
    if (!QDir().mkpath(Q(path)) || !m_filters.Accept(path))
        return;
    sibling_iterator added = InsertChildSorted(m_tree, node, SProjectNode(path, GetItemIcon(path), 1));
    sigItemAdded(added);
}

// Takes a node and all below it out of the tree; nothing is deleted on disk here. The hide
// argument decides whether the next scan may bring the items back.
void CPortfolio::RemoveItem(sibling_iterator node, bool hide)
{
    // Each call erases the child it was given, so the first child is asked for again until none is
    // left. Children go before their parent, in the signals as well.
    while (sibling_iterator child = node.begin())
        RemoveItem(child, hide);
    // A folder or a file of a project type would come back with the next scan, so it has to be
    // remembered as removed. A file of another type was shown because of the added list, and
    // taking it off that list is enough.
    if (hide && (node->kind == SProjectNode::Folder || IsProjectFile(node->path)))
        m_removed[node->path] = 0;
    else
        m_added.erase(node->path);
    sigItemRemoved(node);
    m_tree.erase(node);
}

// Shows a folder of the project again with all it holds. A folder outside the project is not
// added; the user is offered the properties dialog instead, to enter it as a library.
void CPortfolio::AddFolderPath(const std::wstring &picked)
{
    // A trailing separator is cut so that comparisons with stored paths work; "/" alone keeps its
    // own.
    std::wstring choice = ToBackslashPath(picked);
    if (choice.size() > 1 && choice.back() == L'/')
        choice.pop_back();
    if (!IsPathInside(choice, m_projectFolder)) {
        if (Ask(QStringLiteral("Warning"),
                Tr("This item is not in project folder!") + QLatin1Char('\n')
                    + Tr("Do you want to add a library?"))
            == QMessageBox::Yes)
            RunPropertiesDialog();
        return;
    }
    if (!QFileInfo::exists(Q(choice)))
        return;
    // Everything removed at or below the folder becomes visible again, and this has to happen
    // before the scan. With "/p/a", "/p/a/x.php" and "/p/b" removed, choosing "/p/a" leaves "/p/b"
    // on the list.
    for (auto it = m_removed.begin(); it != m_removed.end();) {
        if (IsPathInside(it->first, choice))
            it = m_removed.erase(it);
        else
            ++it;
    }
    const std::wstring path = ToBackslashPath(W(QDir(Q(choice)).absolutePath()));
    sibling_iterator parent = FindOrCreateFolderNode(choice);
    if (!parent)
        parent = m_tree.begin();
    sibling_iterator node = InsertChildSorted(m_tree, parent, SProjectNode(path, GetItemIcon(path), 1));
    ScanGuard visited;
    ScanFolder(m_tree, node, path, visited);
    sigFolderAdded(node);
}

void CPortfolio::AddExistingFolder()
{
    if (!IsProjectOpen())
        return;
    SDK::IMainFrame *frame = m_pApp ? m_pApp->GetMainFrame() : nullptr;
    const QString chosen = TE::Base::ChooseFolder(frame ? frame->GetMainWindow() : nullptr,
                                                  Tr("Add existing folder"),
                                                  Q(m_projectFolder));
    if (!chosen.isEmpty())
        AddFolderPath(W(chosen));
}

// The node serves as the starting folder of the dialog. The file's place in the tree follows from
// its own path, in AddFilePaths.
void CPortfolio::AddExistingFiles(sibling_iterator node)
{
    if (!IsProjectOpen())
        return;
    std::wstring start = m_projectFolder;
    if (node && node->kind == SProjectNode::Folder)
        start = node->path;
    SDK::IMainFrame *frame = m_pApp ? m_pApp->GetMainFrame() : nullptr;
    const QString chosen = TE::Base::ChooseOpenFile(frame ? frame->GetMainWindow() : nullptr,
                                                    Tr("Add existing file"),
                                                    Q(start),
                                                    m_extensions.GetSupportedFilesFilter());
    if (!chosen.isEmpty())
        AddFilePaths(node, {W(chosen)});
}

void CPortfolio::RunPropertiesDialog()
{
    SDK::IMainFrame *frame = m_pApp ? m_pApp->GetMainFrame() : nullptr;
    try {
        CProjectPropertiesDialog dialog(frame ? frame->GetMainWindow() : nullptr, this);
        TE::Base::ShowDialog(dialog);
    } catch (const TE::Base::CException &error) {
        Warn(QStringLiteral("Warning"), Q(error.GetText()));
    }
}

// Adds the chosen files below the folder of the first one, creating folder nodes as needed. A file
// outside the project leads to the question about a library. Files that do not exist or are
// already shown are skipped.
void CPortfolio::AddFilePaths(sibling_iterator, std::vector<std::wstring> chosen)
{
    if (chosen.empty())
        return;
    for (std::wstring &c : chosen)
        c = ToBackslashPath(c);
    sibling_iterator parent = FindOrCreateFolderNode(chosen.front());
    if (!parent) {
        if (Ask(QStringLiteral("Warning"),
                Tr("This item is not in project folder!") + QLatin1Char('\n') + Tr("Do you want to add a library?"))
            == QMessageBox::Yes)
            RunPropertiesDialog();
        return;
    }
    for (const std::wstring &path : chosen) {
        if (!QFileInfo::exists(Q(path)))
            continue;
        const SProjectNode node(path, GetItemIcon(path), SProjectNode::File);
        if (HasChild(parent, node))
            continue;
        sibling_iterator added = InsertChildSorted(m_tree, parent, node);
        // The lists are changed so that the next scan agrees: a removed file is taken off the
        // removed list, and one of a type that is not a project type is put on the added list.
        if (m_removed.count(path))
            m_removed.erase(path);
        else if (!IsProjectFile(path))
            m_added[path] = 0;
        sigItemAdded(added);
    }
}

// Moves the paths of a folder node and all below it to the new name after the folder was renamed
// on disk. Listeners get the old and new file paths as one removal and one addition. Renaming
// "/p/a" to "b" turns "/p/a/x/y.php" into "/p/b/x/y.php".
void CPortfolio::RenameFolderNodes(sibling_iterator node, const std::wstring &newName)
{
    const std::wstring oldFolder = node->path;
    const std::wstring newFolder = ParentOf(oldFolder) + L"/" + newName;
    node->path = newFolder;
    std::list<std::wstring> removed, added;
    std::function<void(sibling_iterator)> walk = [&](sibling_iterator first) {
        for (sibling_iterator it = first; it; ++it) {
            if (it->kind == SProjectNode::File)
                removed.push_back(it->path);
            // The file's old path was noted just above and its new one is noted just below, so the
            // change has to stay between the two.
            if (it->path.compare(0, oldFolder.size(), oldFolder) == 0)
                it->path = newFolder + it->path.substr(oldFolder.size());
            if (it->kind == SProjectNode::File)
                added.push_back(it->path);
            walk(it.begin());
        }
    };
    walk(node.begin());
    sigFilesRemoved(removed);
    sigFilesAdded(added);
}

// Renames on disk first and brings the tree in line afterwards; false means that nothing was
// renamed. An open document does the renaming itself, so that it goes on under the new path.
bool CPortfolio::RenameItem(sibling_iterator node, const std::wstring &newName)
{
    const std::wstring oldPath = node->path;
    std::wstring newPath = ParentOf(oldPath) + L"/" + newName;
    if (node->kind == SProjectNode::ProjectFile) {
        // The project file must keep its extension: "shop" becomes "shop.tepprj", while a name
        // that already ends in it stays. The extension has 7 characters, so in "/p/x.tepprj" it is
        // found at 4 and 4 + 7 equals the length 11.
        const size_t pos = newPath.find(kExtension);
        if (pos == std::wstring::npos || pos + std::wcslen(kExtension) != newPath.size())
            newPath += kExtension;
    }
    SDK::IDocManager *docs = m_pApp ? m_pApp->GetDocManager() : nullptr;
    SDK::IDocument *document = nullptr;
    if (docs) {
        try {
            document = docs->FindDocument(oldPath);
        } catch (const SDK::CNoSuchDocumentException &) {
            document = nullptr;
        }
    }
    if (document) {
        m_renamingItem = true;
        const int renamed = document->Rename(newPath);
        m_renamingItem = false;
        if (!renamed)
            return false;
    } else {
        const QString qnew = Q(newPath);
        // On a file system that ignores case, "A.php" and "a.php" are one file. The new name would
        // then seem taken by the file itself, so a change in case alone skips the test.
        const bool caseOnly = Q(newPath).compare(Q(oldPath), Qt::CaseInsensitive) == 0;
        if (!caseOnly && QFileInfo::exists(qnew)) {
            if (node->kind == SProjectNode::Folder) {
                Warn(QStringLiteral("Warning"),
                     QStringLiteral("Cannot rename folder.\r\n Folder ") + qnew
                         + QStringLiteral(" already exists"));
                return false;
            }
            if (QFileInfo(qnew).isDir()) {
                Warn(QStringLiteral("Warning"), Tr("Cannot rename file/folder."));
                return false;
            }
            if (Ask(QStringLiteral("warning"),
                    QStringLiteral("File ") + qnew
                        + QStringLiteral(" already exists.\r\nDo you want to replace it?"))
                != QMessageBox::Yes)
                return false;
            // Qt does not rename onto an existing file, so the file the user agreed to replace has
            // to go first.
            QFile::remove(qnew);
        }
        if (!QFile::rename(Q(oldPath), qnew)) {
            Warn(QStringLiteral("Warning"), Tr("Invalid file name."));
            return false;
        }
    }
    if (node->kind == SProjectNode::ProjectFile) {
        // Set before the close, because CloseProject writes to this path; with the old one it
        // would create the old file again. Closing and opening then rebuilds everything that
        // depends on the path.
        m_projectFile = newPath;
        CloseProject(0);
        OpenProject(newPath);
    } else if (node->kind == SProjectNode::Folder) {
        RenameFolderNodes(node, newName);
    } else {
        // The parent is fetched while the node still exists. The node is erased and a new one
        // inserted, because the new name may belong at another place among its siblings.
        sibling_iterator parent = node.parent();
        m_added.erase(oldPath);
        sigItemRemoved(node);
        m_tree.erase(node);
        if (QFileInfo::exists(Q(newPath))) {
            const SProjectNode fresh(newPath, GetItemIcon(newPath), SProjectNode::File);
            // A replaced file may already have its node here and must not get a second one.
            if (!HasChild(parent, fresh)) {
                sibling_iterator added = InsertChildSorted(m_tree, parent, fresh);
                if (m_removed.count(newPath))
                    m_removed.erase(newPath);
                else if (!IsProjectFile(newPath))
                    m_added[newPath] = 0;
                sigItemAdded(added);
            }
        }
    }
    return true;
}

} // namespace Portfolio
} // namespace TE
