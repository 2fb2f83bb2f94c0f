/*
 * Lists a site's themes by walking its theme folders on disk and, separately, the function
 * prefixes that the open project's theme folders give. Load drops the results of an earlier call,
 * looks for the phptemplate engine, then collects themes, first below "themes" and then below
 * "sites/all/themes". Within a folder the engine pass has to come before the theme pass, because a
 * "page.tpl.php" counts as a theme just when m_bPhpTemplate is already set. Paths are cut to their
 * part from "themes" on as the records are made, and their separators are evened out at the end.
 */
#include "Plugins/Vantor/Components/SiteThemes.h"

#include "Interface/IApplication.h"
#include "Interface/IPortfolio.h"
#include "Lib/Exceptions.h"
#include "PluginLib/ComponentQuery.h"

#include <QDir>
#include <QFileInfo>

namespace TE {
namespace Vantor {

namespace {

// AddTheme writes this fixed path for a template theme, wherever the scan met the engine file.
const wchar_t kEngine[] = L"themes/engines/phptemplate/phptemplate.engine";

// The folder's entries as the file system lists them: no links, no hidden entries.
QFileInfoList Entries(const std::wstring &folder)
{
    return QDir(QString::fromStdWString(folder))
        .entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                       QDir::Unsorted);
}

std::wstring Slashes(std::wstring path)
{
    // One character replaces one character, so an offset found in the result fits the original
    // path as well; FromThemes depends on this.
    for (wchar_t &c : path) {
        if (c == L'\\')
            c = L'/';
    }
    return path;
}

} // namespace

CSiteThemesList &CSiteThemesList::Load(const std::wstring &site)
{
    m_themes.clear();
    m_bPhpTemplate = false;
    m_sSite = site;
    const std::wstring themes = site + L"/themes";
    ScanEngines(themes);
    ScanThemes(themes);
    const std::wstring shared = site + L"/sites/all/themes";
    // An engine found in the first folder still counts here, so shared templates are taken even
    // when the shared folder has no engine of its own.
    if (QFileInfo(QString::fromStdWString(shared)).isDir()) {
        ScanEngines(shared);
        ScanThemes(shared);
    }
    for (SThemeInfo &theme : m_themes) {
        theme.pageTemplate = Slashes(theme.pageTemplate);
        theme.engine = Slashes(theme.engine);
    }
    return *this;
}

void CSiteThemesList::ScanEngines(const std::wstring &folder)
{
    for (const QFileInfo &entry : Entries(folder)) {
        if (entry.isDir())
            ScanEngines(entry.absoluteFilePath().toStdWString());
        else if (entry.fileName().toLower() == QLatin1String("phptemplate.engine"))
            m_bPhpTemplate = true;
    }
}

void CSiteThemesList::ScanThemes(const std::wstring &folder)
{
    for (const QFileInfo &entry : Entries(folder)) {
        if (entry.isDir()) {
            ScanThemes(entry.absoluteFilePath().toStdWString());
            continue;
        }
        const QString lower = entry.fileName().toLower();
        const int dot = lower.lastIndexOf(QLatin1Char('.'));
        if (dot < 0)
            continue;
        if (lower.mid(dot + 1) == QLatin1String("theme")) {
            SThemeInfo theme;
            theme.pageTemplate = FromThemes(entry.absoluteFilePath().toStdWString());
            // The name ends at the first dot, while the extension was taken from the last one:
            // "my.old.theme" is a theme named "my".
            theme.name
                = entry.fileName().left(entry.fileName().indexOf(QLatin1Char('.'))).toStdWString();
            theme.engine = theme.pageTemplate;
            theme.folder = folder;
            m_themes.push_back(theme);
        } else if (m_bPhpTemplate) {
            AddTheme(folder, lower.toStdWString());
        }
    }
}

void CSiteThemesList::AddTheme(const std::wstring &folder, const std::wstring &fileName)
{
    // The caller passes the name in lower case, so "Page.tpl.php" matches too.
    if (fileName != L"page.tpl.php")
        return;
    SThemeInfo theme;
    theme.pageTemplate = FromThemes(folder) + L"/page.tpl.php";
    const size_t slash = folder.find_last_of(L"\\/");
    theme.name = slash == std::wstring::npos ? folder : folder.substr(slash + 1);
    theme.engine = kEngine;
    theme.folder = folder;
    m_themes.push_back(theme);
}

std::wstring CSiteThemesList::FromThemes(const std::wstring &path) const
{
    // Looked for below the site only: a site whose own path holds "themes" keeps its
    // relative paths.
    size_t from = 0;
    // The top folder arrives as the site was spelled, deeper entries as Qt's absolute paths, so
    // both spellings of the site are tried as a prefix. With the site "/srv/themes-demo" (16
    // characters) the search in "/srv/themes-demo/themes/garland" starts at 16 and gives
    // "themes/garland"; from 0 it would stop at the site's own name.
    const std::wstring site = Slashes(m_sSite);
    const std::wstring absolute
        = Slashes(QFileInfo(QString::fromStdWString(m_sSite)).absoluteFilePath().toStdWString());
    const std::wstring slashed = Slashes(path);
    if (!site.empty() && slashed.compare(0, site.size(), site) == 0)
        from = site.size();
    else if (!absolute.empty() && slashed.compare(0, absolute.size(), absolute) == 0)
        from = absolute.size();
    const size_t at = path.find(L"themes", from);
    return at == std::wstring::npos ? path : path.substr(at);
}

std::vector<std::wstring> GetThemePrefixes(SDK::IApplication *app)
{
    std::vector<std::wstring> prefixes;
    std::wstring project;
    try {
        Portfolio::IPortfolio *portfolio
            = SDK::QueryComponent<Portfolio::IPMComponent>(app, L"IPMComponent")
                  .get()
                  ->GetPortfolio();
        if (portfolio)
            project = portfolio->GetProjectFilePath();
    } catch (const Base::CException &) {
        return prefixes;
    }
    // A null portfolio ends here as well, since it leaves the project path empty.
    const size_t slash = project.find_last_of(L"\\/");
    if (project.empty() || slash == std::wstring::npos)
        return prefixes;
    // For "/work/shop/shop.prj" this is "/work/shop/themes"; a missing folder lists nothing and
    // leaves just "theme_" in the result.
    const QDir themes(QString::fromStdWString(project.substr(0, slash))
                      + QStringLiteral("/themes"));
    for (const QString &name :
         themes.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Unsorted))
        prefixes.push_back(name.toStdWString() + L"_");
    prefixes.push_back(L"theme_");
    return prefixes;
}

} // namespace Vantor
} // namespace TE
