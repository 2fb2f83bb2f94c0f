/*
 * Carries the map of menu paths from one session to the next as XML stored in the project. The
 * manager connects to the code structure's signals and passes load, save, clear and the full-parse
 * question on to its loaders. CVantorMenuPathCSLoader parses the stored text into m_loaded through
 * its StartElement callback, drops records of changed files and hands the rest to the keeper, then
 * adds routes read from routing files when the last detected site version is 8. What the load
 * found out is kept in m_nFullParse, which answers the later question whether to parse everything.
 */
#include "Plugins/Vantor/Components/VantorCSLoader.h"

#include "Plugins/Vantor/Components/SiteVersion.h"

#include "Interface/IApplication.h"
#include "Interface/IParserComponent.h"
#include "Interface/IPortfolio.h"
#include "Lib/XML/XMLParser.h"
#include "PluginLib/ComponentQuery.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <map>

namespace TE {
namespace Vantor {

namespace {

// Loading and saving must use the same key, or a stored cache is not found again.
const wchar_t kCacheKey[] = L"dplmenupath";

// Made for attribute values in double quotes, so an apostrophe can stay as it is. Working in one
// pass keeps the "&" of an inserted entity from being escaped again.
std::wstring Escaped(const std::wstring &text)
{
    std::wstring out;
    out.reserve(text.size());
    for (wchar_t c : text) {
        switch (c) {
        case L'&':
            out += L"&amp;";
            break;
        case L'<':
            out += L"&lt;";
            break;
        case L'>':
            out += L"&gt;";
            break;
        case L'"':
            out += L"&quot;";
            break;
        default:
            out += c;
            break;
        }
    }
    return out;
}

// The text up to the next ";" from pos (to the end when there is none); pos goes past
// the ";".
std::wstring NextField(const std::wstring &data, std::size_t &pos)
{
    // Past the end each further call gives an empty field, so a record that is cut short still
    // parses.
    if (pos >= data.size()) {
        pos = data.size();
        return std::wstring();
    }
    const std::size_t semicolon = data.find(L';', pos);
    const std::size_t end = semicolon == std::wstring::npos ? data.size() : semicolon;
    std::wstring field = data.substr(pos, end - pos);
    // With "a.module;f;0;" the first call returns "a.module" and leaves pos at 9, on the "f".
    pos = semicolon == std::wstring::npos ? data.size() : semicolon + 1;
    return field;
}

// Text that is no number, an empty field included, gives 0.
int NumberOf(const std::wstring &text)
{
    return QString::fromStdWString(text).toInt(nullptr, 10);
}

} // namespace

// --- the manager -------------------------------------------------------------------------

void CVantorCSLoaderManager::AddLoader(const CSLoaderPtr &loader)
{
    // Null loaders are kept out here, so the loops below call each one without a check.
    if (loader)
        m_loaders.push_back(loader);
}

// Stores the application first, since the handlers need it to find the project. The handlers
// capture this, so the connections must not outlive the manager. Loaders are looked up when a
// signal arrives, so they may be added after Init; a second Init would connect each signal twice.
void CVantorCSLoaderManager::Init(SDK::IApplication *app)
{
    m_pApp = app;
    SyntaxParser::ICodeStructure *structure
        = SDK::QueryComponent<SyntaxParser::IParserComponent>(app, L"IParserComponent")
              ->GetCodeStructure();
    if (!structure)
        return;
    m_connections.emplace_back(structure->sigLoad.connect([this] { OnLoadCache(); }));
    m_connections.emplace_back(structure->sigSave.connect([this] { OnSaveCache(); }));
    m_connections.emplace_back(structure->sigClear.connect([this] { OnClearCache(); }));
    m_connections.emplace_back(structure->sigQueryFullParse.connect(
        [this](const std::wstring &text) { return OnQueryFullParse(text); }));
}

// Asked anew on each signal, because the open project can change between them; the callers check
// for null.
Portfolio::IPortfolio *CVantorCSLoaderManager::Project() const
{
    return SDK::QueryComponent<Portfolio::IPMComponent>(m_pApp, L"IPMComponent")->GetPortfolio();
}

void CVantorCSLoaderManager::OnLoadCache()
{
    Portfolio::IPortfolio *project = Project();
    if (!project)
        return;
    for (const CSLoaderPtr &loader : m_loaders)
        loader->LoadCache(project);
}

void CVantorCSLoaderManager::OnSaveCache()
{
    Portfolio::IPortfolio *project = Project();
    if (!project)
        return;
    for (const CSLoaderPtr &loader : m_loaders)
        loader->SaveCache(project);
}

// Needs no project, unlike loading and saving: just the loaders' own data goes.
void CVantorCSLoaderManager::OnClearCache()
{
    for (const CSLoaderPtr &loader : m_loaders)
        loader->ClearCache();
}

int CVantorCSLoaderManager::OnQueryFullParse(const std::wstring &text)
{
    // One loader that wants a full parse is enough, and the rest are not asked.
    for (const CSLoaderPtr &loader : m_loaders) {
        if (loader->NeedsFullParse(text) != 0)
            return 1;
    }
    return 0;
}

// --- the cache's texts ---------------------------------------------------------------------

SMenuPathRecord ParseMenuPathData(const std::wstring &data)
{
    SMenuPathRecord record;
    std::size_t pos = 0;
    record.file = NextField(data, pos);
    record.function = NextField(data, pos);
    record.startColumn = NumberOf(NextField(data, pos));
    record.startLine = NumberOf(NextField(data, pos));
    record.endColumn = NumberOf(NextField(data, pos));
    record.endLine = NumberOf(NextField(data, pos));
    return record;
}

// The fields are joined as they are, so the file and the function must not contain ";".
std::wstring FormatMenuPathData(const SMenuPathRecord &record)
{
    return record.file + L";" + record.function + L";" + std::to_wstring(record.startColumn) + L";"
           + std::to_wstring(record.startLine) + L";" + std::to_wstring(record.endColumn) + L";"
           + std::to_wstring(record.endLine) + L";";
}

std::wstring FormatMenuPathCache(const MenuPathMap &paths, const std::set<std::wstring> &files)
{
    // File -> (path, data), both ascending.
    std::map<std::wstring, std::vector<std::pair<std::wstring, std::wstring>>> groups;
    for (const auto &entry : paths) {
        // Records of files outside the given set are left out; the names are compared exactly,
        // case included.
        if (files.count(entry.second.file))
            groups[entry.second.file].emplace_back(entry.first, FormatMenuPathData(entry.second));
    }
    std::wstring text = L"<dplmenupath>\n";
    // The grouping by file is for the layout of the text: on loading, StartElement takes the file
    // from the data attribute and ignores the vantorfile elements.
    for (const auto &group : groups) {
        text += L"<vantorfile name =\"" + Escaped(group.first) + L"\">\n";
        for (const auto &entry : group.second)
            text += L"<pathfunc path=\"" + Escaped(entry.first) + L"\" data=\""
                    + Escaped(entry.second) + L"\"/>\n";
        text += L"</vantorfile>\n";
    }
    text += L"</dplmenupath>";
    return text;
}

// --- the loader ------------------------------------------------------------------------------

CVantorMenuPathCSLoader::CVantorMenuPathCSLoader(CVantorMenuDataKeeper *keeper)
    : m_nValid(Base::IBase::Alive)
    , m_pKeeper(keeper)
{}

CVantorMenuPathCSLoader::~CVantorMenuPathCSLoader()
{
    m_nValid = Base::IBase::Dead;
}

void CVantorMenuPathCSLoader::LoadCache(Portfolio::IPortfolio *project)
{
    if (project)
        LoadCacheText(project, project->GetValue(kCacheKey));
}

// Rebuilds the keeper's records from the cache text and decides whether a full parse is due. Empty
// text, text that does not parse and a dropped stale record each set m_nFullParse to 1; otherwise
// it ends up 0, whatever an earlier load left there.
void CVantorMenuPathCSLoader::LoadCacheText(Portfolio::IPortfolio *project,
                                            const std::wstring &text)
{
    if (!project)
        return;
    if (text.empty()) {
        // With no cache there are no records to restore, but the routing files can be read right
        // away.
        m_nFullParse = 1;
        ScanRoutingFiles(project);
        return;
    }
    m_nFullParse = 0;
    m_loaded.clear();
    XML::CXmlSaxParser reader;
    try {
        // The parser calls back into StartElement, which fills m_loaded; an error halfway leaves
        // part of the records there, hence the clear in the handler.
        reader.ParseFile(this, text, false);
    } catch (const XML::CXmlError &) {
        // Nothing of a broken cache is trusted: the files are parsed instead.
        m_loaded.clear();
        m_nFullParse = 1;
        return;
    }

    // The files created or modified since the project was last saved: their entries
    // may be stale, so they go and the files are parsed again.
    const Portfolio::SChangedFiles changed = project->GetChangedFiles();
    // Paths are compared in lower case on both sides, so a difference in case alone does not hide
    // a stale record.
    std::set<QString> stale;
    for (const auto *list : {&changed.otherFiles, &changed.created, &changed.modified}) {
        for (const std::wstring &path : *list)
            stale.insert(QString::fromStdWString(path).toLower());
    }
    if (!stale.empty()) {
        for (auto entry = m_loaded.begin(); entry != m_loaded.end();) {
            if (stale.count(QString::fromStdWString(entry->second.file).toLower())) {
                // erase returns the following entry, so the iterator advances by itself here and
                // by ++ in the other branch.
                entry = m_loaded.erase(entry);
                m_nFullParse = 1;
            } else {
                ++entry;
            }
        }
    }

    // The cached records are handed over first, and the routes are merged in after them by the
    // scan.
    if (m_pKeeper)
        m_pKeeper->Replace(m_loaded);
    m_loaded.clear();
    ScanRoutingFiles(project);
}

void CVantorMenuPathCSLoader::StartElement(const XML::SXmlElement &element)
{
    if (element.name != L"pathfunc")
        return;
    // The first record of a path stays.
    m_loaded.emplace(element.GetAttr(L"path"), ParseMenuPathData(element.GetAttr(L"data")));
}

void CVantorMenuPathCSLoader::SaveCache(Portfolio::IPortfolio *project)
{
    if (!project || !m_pKeeper)
        return;
    std::vector<std::wstring> list;
    project->GetFiles(list);
    // A set, because FormatMenuPathCache looks up the file of each record in it.
    const std::set<std::wstring> files(list.begin(), list.end());
    // SetValue takes the text first and the key second. The keeper is cleared afterwards, so the
    // formatting has to come before that.
    project->SetValue(FormatMenuPathCache(m_pKeeper->GetItems(), files), kCacheKey);
    m_pKeeper->Clear();
}

void CVantorMenuPathCSLoader::ClearCache()
{
    if (m_pKeeper)
        m_pKeeper->Clear();
}

// The answer stems from the last load and does not depend on the text; asking does not reset it.
int CVantorMenuPathCSLoader::NeedsFullParse(const std::wstring &)
{
    return m_nFullParse;
}

void CVantorMenuPathCSLoader::ScanRoutingFiles(Portfolio::IPortfolio *project)
{
    // Does nothing until DetectSiteVersion has found version 8, so the order of detection and
    // loading decides whether routes appear.
    if (GetLastSiteVersion() != 8 || !project || !m_pKeeper)
        return;
    // For "C:\work\shop\shop.prj" the folder becomes "C:/work/shop", and the module "user" is read
    // from "C:/work/shop/core/modules/user/user.routing.yml".
    QString folder = QString::fromStdWString(project->GetProjectFilePath());
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const int slash = folder.lastIndexOf(QLatin1Char('/'));
    if (slash >= 0)
        folder.truncate(slash);
    const QString modules = folder + QStringLiteral("/core/modules");
    const QDir dir(modules);
    if (!dir.exists())
        return;
    for (const QString &module : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted)) {
        const MenuPathMap routes
            = ReadRoutingFile(modules + QLatin1Char('/') + module + QLatin1Char('/') + module
                                  + QStringLiteral(".routing.yml"),
                              module);
        if (!routes.empty())
            m_pKeeper->Merge(routes);
    }
}

// Reads routes line by line without a YAML parser: a line starting with the module's name and a
// dot opens a route, and the route closes once both its path and its controller are known, in
// either order. A missing or unreadable file gives an empty map.
MenuPathMap CVantorMenuPathCSLoader::ReadRoutingFile(const QString &path, const QString &module)
{
    MenuPathMap routes;
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return routes;
    QTextStream in(&file);
    in.setCodec("UTF-8");
    const QString routeStart = module + QLatin1Char('.');
    const QString pathKey = QStringLiteral("path:'");
    const QString controllerKey = QStringLiteral("_controller:'");
    bool inRoute = false;
    int routeLine = 0;
    int routeEnd = 0;
    QString routePath;
    QString controller;
    bool hasPath = false;
    bool hasController = false;
    // The count sits in the loop header so that lines skipped by continue count too; line numbers
    // start at 0.
    for (int number = 0; !in.atEnd(); ++number) {
        QString line = in.readLine();
        // Measured before the blanks go, because the record's end column refers to the line as it
        // stands in the file.
        const int length = line.size();
        // Removing blanks takes away the indentation and the gap after the colon, so the keys can
        // be matched at the start of the line.
        line.remove(QLatin1Char(' '));
        if (!inRoute) {
            if (line.startsWith(routeStart)) {
                inRoute = true;
                routeLine = number;
                // The column of the last character: 10 for "user.login:", which has 11.
                routeEnd = length - 1;
            }
            continue;
        }
        if (line.startsWith(pathKey)) {
            // Takes what lies between the quotes. path:'/user/login' has 18 characters, the key 6
            // of them, so 18 - 1 - 6 = 11 are taken; max guards a line that ends right after the
            // opening quote.
            routePath
                = line.mid(pathKey.size(), std::max(0, line.size() - 1 - int(pathKey.size())));
            hasPath = true;
        } else if (line.startsWith(controllerKey)) {
            controller = line.mid(controllerKey.size(),
                                  std::max(0, line.size() - 1 - int(controllerKey.size())));
            hasController = true;
        }
        if (!hasPath || !hasController)
            continue;
        inRoute = false;
        hasPath = hasController = false;
        // The method name follows "::", so a controller ending in "UserController::logout" gives
        // "logout". A controller without "::" names no method and its route is dropped.
        const int scope = controller.indexOf(QStringLiteral("::"));
        if (scope < 0)
            continue;
        SMenuPathRecord record;
        record.file = path.toStdWString();
        record.function = controller.mid(scope + 2).toStdWString();
        // The record points at the line with the route's name, not at the path or controller line.
        record.startColumn = 0;
        record.startLine = routeLine;
        record.endColumn = routeEnd;
        record.endLine = routeLine;
        // Within one file a later route with the same path replaces the earlier one, whereas
        // StartElement keeps the first.
        routes[routePath.toStdWString()] = record;
    }
    return routes;
}

} // namespace Vantor
} // namespace TE
