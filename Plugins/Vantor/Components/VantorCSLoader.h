#pragma once
// The plug-in's data that lives in the project file from one opening of a project to
// the next. The parser's code structure raises four events (load, save, clear and the
// full-parse query); the loader manager relays them to its loaders. The one loader is
// the menu-path cache: the menu data keeper's table as the project value
// "dplmenupath", and for version 8 sites the routes of the core modules' routing files.

#include "Plugins/Vantor/Components/VantorMenuDataKeeper.h"

#include "PluginLib/XmlSaxParser.h"

#include <boost/shared_ptr.hpp>
#include <boost/signals2/connection.hpp>

#include <set>
#include <string>
#include <vector>

namespace TE {
namespace SDK {
class IApplication;
}
namespace Portfolio {
class IPortfolio;
}

namespace Vantor {

class IVantorCSLoaderHandler
{
public:
    virtual ~IVantorCSLoaderHandler() = default;

    // Reads the loader's data of the open project.
    virtual void LoadCache(Portfolio::IPortfolio *project) = 0;
    // Writes it into the open project.
    virtual void SaveCache(Portfolio::IPortfolio *project) = 0;
    // Forgets it.
    virtual void ClearCache() = 0;
    // Non-zero when the loader needs the whole project parsed.
    virtual int NeedsFullParse(const std::wstring &text) = 0;
};

using CSLoaderPtr = boost::shared_ptr<IVantorCSLoaderHandler>;

class CVantorCSLoaderManager
{
public:
    CVantorCSLoaderManager() = default;
    virtual ~CVantorCSLoaderManager() = default;
    CVantorCSLoaderManager(const CVantorCSLoaderManager &) = delete;
    CVantorCSLoaderManager &operator=(const CVantorCSLoaderManager &) = delete;

    virtual void AddLoader(const CSLoaderPtr &loader);
    // Subscribes to the events of the parser's code structure.
    void Init(SDK::IApplication *app);

    void OnLoadCache();
    void OnSaveCache();
    void OnClearCache();
    // 1 at the first loader that needs a full parse, else 0.
    int OnQueryFullParse(const std::wstring &text);

private:
    Portfolio::IPortfolio *Project() const;

    SDK::IApplication *m_pApp = nullptr;
    std::vector<CSLoaderPtr> m_loaders;
    std::vector<boost::signals2::scoped_connection> m_connections;
};

// The record of a cache entry's data attribute: file; function; start column; start
// line; end column; end line; (numbers in decimal, each followed by ";").
SMenuPathRecord ParseMenuPathData(const std::wstring &data);
std::wstring FormatMenuPathData(const SMenuPathRecord &record);

// The cache text of the entries whose file is one of files: the files ascending, the
// paths ascending within a file.
std::wstring FormatMenuPathCache(const MenuPathMap &paths, const std::set<std::wstring> &files);

class CVantorMenuPathCSLoader : public IVantorCSLoaderHandler, public XML::IXmlElementHandler
{
public:
    explicit CVantorMenuPathCSLoader(CVantorMenuDataKeeper *keeper);
    ~CVantorMenuPathCSLoader() override;

    void LoadCache(Portfolio::IPortfolio *project) override;
    void SaveCache(Portfolio::IPortfolio *project) override;
    void ClearCache() override;
    int NeedsFullParse(const std::wstring &text) override;

    // LoadCache over the cache text given (the project's stored one, for LoadCache).
    void LoadCacheText(Portfolio::IPortfolio *project, const std::wstring &text);

    void StartElement(const XML::SXmlElement &element) override;
    void EndElement(const XML::SXmlElement &) override {}

    // For a version 8 site: merges the routes of the core modules' routing files.
    void ScanRoutingFiles(Portfolio::IPortfolio *project);
    // The routes of one module's routing file.
    static MenuPathMap ReadRoutingFile(const QString &path, const QString &module);

private:
    int m_nValid;
    MenuPathMap m_loaded;
    int m_nFullParse = 0;
    CVantorMenuDataKeeper *m_pKeeper;
};

} // namespace Vantor
} // namespace TE
