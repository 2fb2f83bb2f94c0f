/*
 * Builds the list of colour schemes from the user's files, the shipped files and the factory file,
 * and applies, saves and deletes them by name. Init runs the loading in that order, because a
 * source read earlier hides an entry of the same file or scheme name in a later one. After that,
 * signals for the portable mode, the visual style and the first run drive the manager. Whatever
 * causes a selection, it goes through SelectScheme, which changes the shared colour variables and
 * stores the chosen name.
 */
#include "Components/TEPreferences/ColorSchemes/CSManager.h"

#include "Interface/IApplication.h"
#include "Interface/IMainFrame.h"
#include "Interface/IPreferences.h"
#include "Interface/ITERegistryManager.h"
#include "Lib/Trace.h"
#include "Lib/XML/XMLParser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QString>
#include <QXmlStreamReader>

#include <algorithm>
#include <set>

namespace TE {
namespace SDK {

// DeleteScheme switches to this scheme before it removes anything.
const wchar_t *const CCSManager::DefaultSchemeName = L"Tessel";

namespace {

const wchar_t kSchemeKey[] = L"Scheme";
const wchar_t kSchemeValue[] = L"Name";
const wchar_t kExtension[] = L".tecs";

QString Q(const std::wstring &text)
{
    return QString::fromStdWString(text);
}

bool SameNoCase(const std::wstring &a, const std::wstring &b)
{
    return QString::compare(Q(a), Q(b), Qt::CaseInsensitive) == 0;
}

// Returns bare file names without the folder, so callers join them to a folder and can compare
// names between folders.
QStringList SchemeFiles(const QString &folder)
{
    return QDir(folder).entryList(QStringList{QStringLiteral("*.tecs")}, QDir::Files, QDir::Unsorted);
}

// Doubled backslashes are reduced first, so a\\b becomes a\b and then a/b; without that step it
// would end as a//b. OnPortableModeChanged compares two such paths as text and needs one form for
// both.
QString Slashed(QString path)
{
    path.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return path;
}

} // namespace

CCSManager::~CCSManager()
{
    // The handlers behind these connections work on the schemes, so the connections are dropped
    // before the schemes are freed.
    m_aConnections.clear();
    FreeSchemes();
}

void CCSManager::FreeSchemes()
{
    for (CColorScheme *scheme : m_aSchemes) {
        if (scheme && scheme->m_nValid == TE::Base::IBase::Alive)
            delete scheme;
    }
    m_aSchemes.clear();
    m_aDefaults.clear();
    // The colour variables are only forgotten here, not deleted, because they belong to the
    // preferences manager.
    m_aColorVariables.clear();
}

IASManager *CCSManager::Manager() const
{
    return m_pApp ? m_pApp->GetASManager() : nullptr;
}

QWidget *CCSManager::MainWindow() const
{
    IMainFrame *frame = m_pApp ? m_pApp->GetMainFrame() : nullptr;
    return frame ? frame->GetMainWindow() : nullptr;
}

// The user data path must end with a separator, as the folder name is appended directly:
// "/home/u/" gives "/home/u/ColorSchemes/". Without a user path the result is empty, which callers
// take to mean that there is no user folder.
std::wstring CCSManager::GetUserSchemesFolder() const
{
    const std::wstring user = m_pApp ? m_pApp->GetUserDataPath() : std::wstring();
    return user.empty() ? std::wstring() : user + L"ColorSchemes/";
}

std::wstring CCSManager::GetSelectedSchemeName() const
{
    ITERegistryManager *store = m_pApp ? m_pApp->GetRegistryManager() : nullptr;
    const std::wstring name = store ? store->GetValue(kSchemeKey, kSchemeValue) : std::wstring();
    // Cuts the stored text at the first null character, so "Dark" followed by nulls gives "Dark".
    // If there is none, find returns npos and substr keeps the whole text.
    return name.substr(0, name.find(L'\0'));
}

// Meant for one call per manager: loading appends to the scheme list and the handlers are
// connected without removing earlier ones.
void CCSManager::Init(IApplication *app, const std::vector<IPreferenceVariable *> &variables)
{
    ++m_nInitCount;
    m_pApp = app;
    m_aColorVariables = variables;
    const std::wstring folder = GetUserSchemesFolder();
    if (!folder.empty())
        QDir().mkpath(Q(folder));
    LoadSchemes();
    LoadDefaults();
    // Sorted only now, when both loaders have appended their schemes. Schemes that compare equal
    // keep their loading order.
    std::stable_sort(m_aSchemes.begin(), m_aSchemes.end(), CompareSchemeNames);

    if (!app)
        return;
    if (ITERegistryManager *store = app->GetRegistryManager())
        m_aConnections.emplace_back(
            store->sigPortableChanged.connect([this](int state) { OnPortableModeChanged(state); }));
    if (IMainFrame *frame = app->GetMainFrame()) {
        if (IAppLookManager *look = frame->GetAppLookManager()) {
            // The current style is noted before connecting. Otherwise the first signal, even for
            // the same style, would look like a change and could replace the user's scheme.
            m_sStyleName = look->GetStyleInfo().sName;
            m_aConnections.emplace_back(look->sigStyleChanged.connect(
                [this](const IAppLookManager::SStyleParams &params) { OnStyleChanged(params); }));
        }
    }
    m_aConnections.emplace_back(app->sigFirstRun.connect([this](IApplication *) { OnFirstRun(); }));
}

void CCSManager::LoadSchemes()
{
    std::set<QString> userFiles;
    const std::wstring userFolder = GetUserSchemesFolder();
    if (!userFolder.empty()) {
        QDir().mkpath(Q(userFolder));
        for (const QString &file : SchemeFiles(Q(userFolder))) {
            // Noted before loading, so a user file that fails to load still hides the shipped file
            // of the same name.
            userFiles.insert(file);
            auto *scheme = new CColorScheme(SchemeNameFromFileName(file.toStdWString()),
                                            QFileInfo(QDir(Q(userFolder)), file).absoluteFilePath().toStdWString());
            if (scheme->Load())
                m_aSchemes.push_back(scheme);
            else
                delete scheme;
        }
    }

    const QString shipped = Q(m_pApp ? m_pApp->GetAppPath() : std::wstring()) + QStringLiteral("Data/ColorSchemes/");
    if (m_pApp && !m_pApp->GetAppPath().empty()) {
        for (const QString &file : SchemeFiles(shipped)) {
            if (userFiles.count(file))
                continue;
            auto *scheme = new CColorScheme(SchemeNameFromFileName(file.toStdWString()),
                                            QFileInfo(QDir(shipped), file).absoluteFilePath().toStdWString());
            if (!scheme->Load()) {
                delete scheme;
                continue;
            }
            // Saving it writes the user's copy, never the shipped file.
            scheme->SetPath(userFolder + file.toStdWString());
            m_aSchemes.push_back(scheme);
        }
    }

    const std::wstring selected = GetSelectedSchemeName();
    // Applies the stored choice to the colour variables and writes the same name back to the
    // store.
    if (!selected.empty())
        SelectScheme(selected);
}

namespace {

// The name of each <scheme> below the file's <root> and its text (all the text inside it),
// read with a stream reader: a query engine set up at start-up for this costs more than
// the whole file. A file that does not parse gives none; one that cannot be opened throws.
void ReadFactorySchemes(const std::wstring &path,
                        std::vector<std::wstring> &names,
                        std::vector<std::wstring> &texts)
{
    QFile file(Q(path));
    if (!file.open(QIODevice::ReadOnly))
        throw TE::XML::CXmlError(L"Cannot open xml file", __LINE__, "CSManager");
    std::vector<std::wstring> foundNames;
    std::vector<std::wstring> foundTexts;
    QXmlStreamReader reader(&file);
    if (reader.readNextStartElement() && reader.name() == QLatin1String("root")) {
        while (reader.readNextStartElement()) {
            if (reader.name() != QLatin1String("scheme")) {
                // Skips the whole subtree, so a scheme element nested in some other element is not
                // picked up.
                reader.skipCurrentElement();
                continue;
            }
            const QXmlStreamAttributes attributes = reader.attributes();
            if (attributes.hasAttribute(QLatin1String("name")))
                foundNames.push_back(
                    attributes.value(QLatin1String("name")).toString().toStdWString());
            foundTexts.push_back(
                reader.readElementText(QXmlStreamReader::IncludeChildElements).toStdWString());
        }
    }
    // The rest of the file must parse too.
    while (!reader.atEnd())
        reader.readNext();
    // The results are moved out only after the whole file has parsed, so an error near the end
    // leaves both output vectors untouched.
    if (reader.hasError())
        return;
    names = std::move(foundNames);
    texts = std::move(foundTexts);
}

} // namespace

// All or nothing: the records are collected locally, and one malformed line drops them all and
// leaves m_aDefaults as it was. Without an application path nothing is read.
void CCSManager::LoadDefaults()
{
    if (!m_pApp || m_pApp->GetAppPath().empty())
        return;
    const std::wstring path = m_pApp->GetAppPath() + L"Data/ColorSchemes/default.xml";
    std::vector<CSchemeValues> records;
    try {
        std::vector<std::wstring> names;
        std::vector<std::wstring> texts;
        ReadFactorySchemes(path, names, texts);
        const size_t count = std::min(names.size(), texts.size());
        for (size_t i = 0; i < count; ++i) {
            CSchemeValues record;
            // Factory names use underscores for spaces, so "Deep_Blue" is listed as "Deep Blue".
            // The file name below turns it back into "Deep_Blue.tecs".
            record.sName = Q(names[i]).replace(QLatin1Char('_'), QLatin1Char(' ')).toStdWString();
            if (!ParseFactoryText(texts[i], record.mapValues)) {
                TE::Base::Trace(QStringLiteral("colour schemes: malformed line in ") + Q(path));
                return;
            }
            records.push_back(std::move(record));
        }
        if (count == 0)
            TE::Base::Trace(QStringLiteral("colour schemes: no schemes in ") + Q(path));
    } catch (const TE::Base::CException &) {
        TE::Base::Trace(QStringLiteral("colour schemes: cannot read ") + Q(path));
        return;
    }

    m_aDefaults = std::move(records);
    for (const CSchemeValues &record : m_aDefaults) {
        // A scheme already loaded from a file takes precedence over the factory one. The names
        // must match exactly here, including case.
        const bool listed = std::any_of(m_aSchemes.begin(), m_aSchemes.end(), [&](CColorScheme *scheme) {
            return scheme->GetName() == record.sName;
        });
        if (listed)
            continue;
        const std::wstring fileName = Q(record.sName).replace(QLatin1Char(' '), QLatin1Char('_')).toStdWString();
        auto *scheme = new CColorScheme(fileName, GetUserSchemesFolder() + fileName + kExtension);
        scheme->SetValues(record);
        m_aSchemes.push_back(scheme);
    }
}

// The pointer leads into m_aDefaults and is valid only until that vector changes. Null means there
// is no factory record of that exact name.
CSchemeValues *CCSManager::FindDefaults(const std::wstring &name)
{
    for (CSchemeValues &record : m_aDefaults) {
        if (record.sName == name)
            return &record;
    }
    return nullptr;
}

// The result tells whether a new scheme joined the list, not whether saving worked: overwriting an
// existing scheme returns false as well. Names are matched without regard to case, so saving
// "dark" overwrites "Dark".
bool CCSManager::SaveScheme(const std::wstring &name)
{
    for (CColorScheme *scheme : m_aSchemes) {
        if (SameNoCase(scheme->GetName(), name)) {
            scheme->Save(Manager(), m_aColorVariables, MainWindow());
            return false;
        }
    }
    const std::wstring folder = GetUserSchemesFolder();
    // The name becomes part of a file path, so it is checked before the path is built.
    if (folder.empty() || !IsLegalSchemeName(name))
        return false;
    auto *scheme = new CColorScheme(name, folder + name + kExtension);
    if ( !scheme->Save(Manager(), m_aColorVariables, MainWindow())) {
        delete scheme;
        return false;
    }
    m_aSchemes.push_back(scheme);
    return true;
}

// An unknown name changes no colours, but the saved signal is still sent and the name is still
// stored.
void CCSManager::SelectScheme(const std::wstring &name)
{
    for (CColorScheme *scheme : m_aSchemes) {
        if (SameNoCase(scheme->GetName(), name))
            scheme->Apply(Manager(), m_aColorVariables);
    }
    // Sent after the colours are applied, so listeners find the new values.
    if (IASManager *manager = Manager())
        manager->sigSaved();
    if (ITERegistryManager *store = m_pApp ? m_pApp->GetRegistryManager() : nullptr)
        store->SetValue(kSchemeKey, kSchemeValue, name);
}

// The switch to the default comes first, whichever scheme is to go, so the one being deleted is no
// longer the selected one. Names are compared exactly here, while SelectScheme ignores case.
void CCSManager::DeleteScheme(const std::wstring &name)
{
    SelectScheme(DefaultSchemeName);
    const QString folder = Q(GetUserSchemesFolder());
    // Made absolute and cleaned like the file path below, with a closing slash, so that a sibling
    // such as "ColorSchemes2" does not pass the prefix test.
    const QString inside = folder.isEmpty() ? QString() : QDir::cleanPath(QDir(folder).absolutePath()) + QLatin1Char('/');
    for (auto it = m_aSchemes.begin(); it != m_aSchemes.end();) {
        CColorScheme *scheme = *it;
        if (scheme->GetName() != name) {
            ++it;
            continue;
        }
        // Only the scheme's own file, and only inside the user's scheme folder.
        const QFileInfo file(Q(scheme->GetPath()));
        const QString path = QDir::cleanPath(file.absoluteFilePath());
        // What follows the folder must be a plain file name: "a.tecs" is removed, while
        // "sub/a.tecs" stays on disk. The scheme leaves the list in either case.
        if (!inside.isEmpty() && path.startsWith(inside) && !path.mid(inside.size()).contains(QLatin1Char('/')))
            QFile::remove(path);
        delete scheme;
        // erase returns the next element, so the loop does not advance the iterator itself here.
        it = m_aSchemes.erase(it);
    }
}

// Fills the user's scheme folder for the new mode: a nonzero state copies from the application
// data folder, zero from the shipped schemes. The scheme list in memory is not reloaded.
void CCSManager::OnPortableModeChanged(int state)
{
    if (!m_pApp)
        return;
    const QString destination = Slashed(Q(GetUserSchemesFolder()));
    const QString source = Slashed(state ? Q(GetAppDataPath()) + QStringLiteral("ColorSchemes/")
                                         : Q(m_pApp->GetAppPath()) + QStringLiteral("Data/ColorSchemes/"));
    // Nothing to copy when there is no user folder or when both paths name the same one.
    if (destination.isEmpty() || source == destination)
        return;
    QDir().mkpath(destination);
    for (const QString &file : SchemeFiles(source)) {
        // Files already in the destination are kept, so the user's own versions are not
        // overwritten.
        if (!QFile::exists(destination + file))
            QFile::copy(source + file, destination + file);
    }
}

// Applies the style's scheme only when the style name differs from the last one noted. A repeated
// signal for the same style therefore leaves a scheme chosen since then in place.
void CCSManager::OnStyleChanged(const IAppLookManager::SStyleParams &params)
{
    const bool changed = m_sStyleName != params.sName;
    m_sStyleName = params.sName;
    if (changed && !params.sColorScheme.empty())
        SelectScheme(params.sColorScheme);
}

// Takes the current style's scheme without comparing style names, since Init has already noted
// this style and OnStyleChanged would see no change.
void CCSManager::OnFirstRun()
{
    IMainFrame *frame = m_pApp ? m_pApp->GetMainFrame() : nullptr;
    IAppLookManager *look = frame ? frame->GetAppLookManager() : nullptr;
    if (!look)
        return;
    const std::wstring scheme = look->GetStyleInfo().sColorScheme;
    if (!scheme.empty())
        SelectScheme(scheme);
}

} // namespace SDK
} // namespace TE
