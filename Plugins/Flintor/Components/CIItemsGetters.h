#pragma once
// The names a load call accepts ($this->load->view("...), by kind: each kind's getter
// lists the ".php" files of its folder in the application and names them the way a load
// call writes them.

#include "Interface/IACManager.h"

#include <boost/signals2/connection.hpp>
#include <boost/shared_ptr.hpp>

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace TE {
namespace SDK {
class IApplication;
}
namespace Portfolio {
class IPortfolio;
}
namespace Flintor {

class CCIACItemFactory;

// Views, libraries and language files: the lower-cased name, its sub-folder before it.
class CCILoaderACItemsGetter
{
public:
    explicit CCILoaderACItemsGetter(const std::wstring &folder);
    virtual ~CCILoaderACItemsGetter() = default;

    // The name a load call gives the file at subFolder (relative to the kind's folder,
    // "/"-separated, empty at its top); empty when the file is not one of the kind's.
    virtual std::wstring GetItemName(const std::wstring &fileName, const std::wstring &subFolder) const;

    // The names of the kind's files under the project folder's candidate folders
    // (system/, system/application/, application/ + the folder name), in file order.
    void Fill(const std::wstring &projectFolder);
    void Clear();
    std::vector<std::wstring> GetNames() const;
    const std::wstring &GetFolder() const { return m_sFolder; }

protected:
    // The name before the last ".php"; false when the file name does not end so.
    static bool StripPhp(const std::wstring &fileName, std::wstring &name);

private:
    std::wstring m_sFolder;
    mutable std::mutex m_mutex;
    std::vector<std::wstring> m_names;
};

// Models: the name lower-cased with its first letter upper-cased.
class CCIACModelsItemsGetter : public CCILoaderACItemsGetter
{
public:
    using CCILoaderACItemsGetter::CCILoaderACItemsGetter;
    std::wstring GetItemName(const std::wstring &fileName, const std::wstring &subFolder) const override;
};

// Helpers: "url_helper.php" is "url".
class CCIACHelperItemsGetter : public CCILoaderACItemsGetter
{
public:
    using CCILoaderACItemsGetter::CCILoaderACItemsGetter;
    std::wstring GetItemName(const std::wstring &fileName, const std::wstring &subFolder) const override;
};

// Plug-ins: "my_pi.php" is "my".
class CCIACPluginsItemsGetter : public CCILoaderACItemsGetter
{
public:
    using CCILoaderACItemsGetter::CCILoaderACItemsGetter;
    std::wstring GetItemName(const std::wstring &fileName, const std::wstring &subFolder) const override;
};

class CCIItemsGetterTable
{
public:
    CCIItemsGetterTable();

    // Keeps the factory; the getters fill when a project opens and again when its
    // files are added or removed, and empty when it closes.
    void Init(SDK::IApplication *app, const CCIACItemFactory *factory);

    // The kind of the open load call the text ends in: the lower-cased name between
    // the last "->" and the last "(" when no ";" follows that "(". Empty otherwise.
    static std::wstring ExtractKind(const std::wstring &text);
    // Whether the text ends in an open call of a kind the table has; that kind becomes
    // the current one.
    bool Recognise(const std::wstring &text);
    // One item per name of the current kind.
    void FillItems(SyntaxParser::ACItems &items) const;

    void FillAll(const std::wstring &projectFolder);
    void ClearAll();
    boost::shared_ptr<CCILoaderACItemsGetter> GetGetter(const std::wstring &kind) const;
    const std::wstring &GetCurrentKind() const { return m_sKind; }

private:
    std::wstring m_sKind;
    std::map<std::wstring, boost::shared_ptr<CCILoaderACItemsGetter>> m_getters;
    const CCIACItemFactory *m_pFactory = nullptr;
    std::vector<boost::signals2::scoped_connection> m_connections;
};

} // namespace Flintor
} // namespace TE
