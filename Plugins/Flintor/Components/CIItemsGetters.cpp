/*
 * Lists the names an application offers to load calls, one getter per kind of item, and turns them
 * into completion items. The table fills all getters from disk when a project opens or its files
 * change and empties them when it closes. For completion, Recognise first picks the kind from the
 * text before the caret, then FillItems delivers that kind's names. Each getter guards its list
 * with its own mutex.
 */
#include "CIItemsGetters.h"

#include "CIMemberTables.h"

#include "Interface/IApplication.h"
#include "Interface/IPortfolio.h"
#include "PluginLib/ComponentQuery.h"

#include <boost/make_shared.hpp>

#include <QDir>
#include <QDirIterator>
#include <QString>
#include <QStringList>

#include <algorithm>

namespace TE {
namespace Flintor {

namespace {

const wchar_t kPhp[] = L".php";

QString Lower(const std::wstring &text)
{
    return QString::fromStdWString(text).toLower();
}

// The name without its suffix when it is longer than the suffix and ends with it (case
// aside); empty otherwise.
std::wstring WithoutSuffix(const std::wstring &name, const QString &suffix)
{
    const QString text = QString::fromStdWString(name);
    if (text.size() <= suffix.size() || !text.endsWith(suffix, Qt::CaseInsensitive))
        return std::wstring();
    return text.left(text.size() - suffix.size()).toStdWString();
}

} // namespace

// --- getters ----------------------------------------------------------------------------

CCILoaderACItemsGetter::CCILoaderACItemsGetter(const std::wstring &folder)
    : m_sFolder(folder)
{}

// Accepts only a name that ends in ".php" in lower case: "blog.php" gives "blog", while
// "blog.php.bak" fails because the suffix is not at the end. On failure the output is left
// untouched.
bool CCILoaderACItemsGetter::StripPhp(const std::wstring &fileName, std::wstring &name)
{
    const std::size_t at = fileName.rfind(kPhp);
    if (at == std::wstring::npos || at + 4 != fileName.size())
        return false;
    name = fileName.substr(0, at);
    return true;
}

// The file name is lowered but the sub-folder keeps its case: "Form.php" in "Admin" becomes
// "Admin/form". An empty result tells Fill to skip the file.
std::wstring CCILoaderACItemsGetter::GetItemName(const std::wstring &fileName, const std::wstring &subFolder) const
{
    std::wstring name;
    if (!StripPhp(fileName, name))
        return std::wstring();
    QString result = QString::fromStdWString(name).toLower();
    if (!subFolder.empty())
        result = QString::fromStdWString(subFolder) + QLatin1Char('/') + result;
    return result.toStdWString();
}

std::wstring CCIACModelsItemsGetter::GetItemName(const std::wstring &fileName, const std::wstring &subFolder) const
{
    std::wstring name;
    // The empty check protects result[0] below, which needs at least one character; a file called
    // just ".php" is skipped.
    if (!StripPhp(fileName, name) || name.empty())
        return std::wstring();
    QString result = QString::fromStdWString(name).toLower();
    // Only the first letter is raised, after the rest was lowered: "BLOG_Model.php" becomes
    // "Blog_model".
    result[0] = result[0].toUpper();
    if (!subFolder.empty())
        result = QString::fromStdWString(subFolder) + QLatin1Char('/') + result;
    return result.toStdWString();
}

// The suffix is required, so "url_helper.php" gives "url" and "url.php" is left out. The
// sub-folder is dropped and the case of the name is kept.
std::wstring CCIACHelperItemsGetter::GetItemName(const std::wstring &fileName, const std::wstring &) const
{
    std::wstring name;
    if (!StripPhp(fileName, name))
        return std::wstring();
    return WithoutSuffix(name, QStringLiteral("_helper"));
}

std::wstring CCIACPluginsItemsGetter::GetItemName(const std::wstring &fileName, const std::wstring &) const
{
    std::wstring name;
    if (!StripPhp(fileName, name))
        return std::wstring();
    return WithoutSuffix(name, QStringLiteral("_pi"));
}

// Replaces the whole list rather than adding to it, so an empty project folder leaves an empty
// list. Names from all the candidate folders that exist are gathered, in the order of the
// candidates.
void CCILoaderACItemsGetter::Fill(const std::wstring &projectFolder)
{
    std::vector<std::wstring> names;
    if (!projectFolder.empty()) {
        const QString root = QString::fromStdWString(projectFolder);
        const QString folder = QString::fromStdWString(m_sFolder);
        const QStringList candidates = {root + QStringLiteral("/system/") + folder,
                                        root + QStringLiteral("/system/application/") + folder,
                                        root + QStringLiteral("/application/") + folder};
        for (const QString &candidate : candidates) {
            const QDir base(candidate);
            if (!base.exists())
                continue;
            QStringList files;
            QDirIterator it(candidate, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext())
                files << base.relativeFilePath(it.next());
            // The directory iterator promises no order; sorting makes the list the same on each
            // run.
            files.sort();
            for (const QString &relative : files) {
                // For "admin/Blog.php" the slash is at 5, giving "Blog.php" and the folder
                // "admin". Without a slash the index is -1, so mid(0) takes the whole text and the
                // folder is empty.
                const int slash = relative.lastIndexOf(QLatin1Char('/'));
                const std::wstring name
                    = GetItemName(relative.mid(slash + 1).toStdWString(),
                                  slash < 0 ? std::wstring() : relative.left(slash).toStdWString());
                if (!name.empty())
                    names.push_back(name);
            }
        }
    }
    // Locked only now, so that readers do not wait for the disk scan.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_names = std::move(names);
}

void CCILoaderACItemsGetter::Clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_names.clear();
}

// Returns a copy, which the caller can walk without the lock while a refill replaces the list.
std::vector<std::wstring> CCILoaderACItemsGetter::GetNames() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_names;
}

// --- the table --------------------------------------------------------------------------

CCIItemsGetterTable::CCIItemsGetterTable()
{
    // The keys are the method names of the load calls and must be lower case, since ExtractKind
    // lowers what it finds. The folder can differ from the key, as with "lang" and "language".
    m_getters.emplace(L"library", boost::make_shared<CCILoaderACItemsGetter>(L"libraries"));
    m_getters.emplace(L"view", boost::make_shared<CCILoaderACItemsGetter>(L"views"));
    m_getters.emplace(L"model", boost::make_shared<CCIACModelsItemsGetter>(L"models"));
    m_getters.emplace(L"helper", boost::make_shared<CCIACHelperItemsGetter>(L"helpers"));
    m_getters.emplace(L"plugin", boost::make_shared<CCIACPluginsItemsGetter>(L"plugins"));
    m_getters.emplace(L"lang", boost::make_shared<CCILoaderACItemsGetter>(L"language"));
}

void CCIItemsGetterTable::Init(SDK::IApplication *app, const CCIACItemFactory *factory)
{
    m_pFactory = factory;
    Portfolio::IPortfolio *projects
        = SDK::QueryComponent<Portfolio::IPMComponent>(app, L"IPMComponent").get()->GetPortfolio();
    if (!projects)
        return;
    m_connections.emplace_back(projects->sigProjectOpened.connect(
        [this](Portfolio::IPortfolio *project) { FillAll(project->GetProjectFolder()); }));
    m_connections.emplace_back(projects->sigProjectClosed.connect([this](Portfolio::IPortfolio *) { ClearAll(); }));
    // An added or removed file causes a full rescan; the list of changed files is not used.
    auto refill = [this, projects](std::list<std::wstring> &) { FillAll(projects->GetProjectFolder()); };
    m_connections.emplace_back(projects->sigFilesAdded.connect(refill));
    m_connections.emplace_back(projects->sigFilesRemoved.connect(refill));
}

void CCIItemsGetterTable::FillAll(const std::wstring &projectFolder)
{
    for (const auto &getter : m_getters)
        getter.second->Fill(projectFolder);
}

void CCIItemsGetterTable::ClearAll()
{
    for (const auto &getter : m_getters)
        getter.second->Clear();
}

boost::shared_ptr<CCILoaderACItemsGetter> CCIItemsGetterTable::GetGetter(const std::wstring &kind) const
{
    const auto found = m_getters.find(kind);
    return found != m_getters.end() ? found->second : boost::shared_ptr<CCILoaderACItemsGetter>();
}

// Scans back from the caret for the open bracket, then takes what lies between it and the arrow
// before it. In $this->load->view(" the bracket is at 17 and the arrow at 11, so four characters
// from 13 give "view". A semicolon met first means the call has ended, and the result is empty.
std::wstring CCIItemsGetterTable::ExtractKind(const std::wstring &text)
{
    if (text.size() < 2)
        return std::wstring();
    std::size_t open = std::wstring::npos;
    // Stopping at 1 keeps the unsigned index from wrapping below zero.
    for (std::size_t i = text.size() - 1; i >= 1; --i) {
        if (text[i] == L'(') {
            open = i;
            break;
        }
        if (text[i] == L';')
            return std::wstring();
    }
    if (open == std::wstring::npos)
        return std::wstring();
    const std::size_t arrow = text.rfind(L"->", open);
    if (arrow == std::wstring::npos)
        return std::wstring();
    return Lower(text.substr(arrow + 2, open - arrow - 2)).toStdWString();
}

// An unknown or empty kind returns false and leaves the previous kind in place, so FillItems
// should follow only a true result.
bool CCIItemsGetterTable::Recognise(const std::wstring &text)
{
    const std::wstring kind = ExtractKind(text);
    if (m_getters.find(kind) == m_getters.end())
        return false;
    m_sKind = kind;
    return true;
}

void CCIItemsGetterTable::FillItems(SyntaxParser::ACItems &items) const
{
    const auto getter = GetGetter(m_sKind);
    if (!getter || !m_pFactory)
        return;
    for (const std::wstring &name : getter->GetNames())
        items.push_back(m_pFactory->CreateItem(name));
}

} // namespace Flintor
} // namespace TE
