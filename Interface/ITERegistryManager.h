#pragma once
// The settings store: wide-string values filed under keys ("\" and "/" in keys mean
// the same) and value names. A value never stored reads as the empty string.

#include "Interface/Signals.h"

#include <QSize>

#include <string>
#include <vector>

namespace TE {
namespace SDK {

class IRecentFilesManager;
class IRecentProjectsManager;
class IPlugin;

class ITERegistryManager
{
public:
    Signal<void(int portable)> sigPortableChanged;
    // The same event under the name the snippets storage uses.
    Signal<void(int portable)> &sigStorageModeChanged = sigPortableChanged;

    virtual ~ITERegistryManager() = default;
    virtual IRecentFilesManager *GetRecentFilesManager() = 0;
    virtual IRecentProjectsManager *GetRecentProjectsManager() = 0;
    virtual bool IsKeyExist(std::wstring key) = 0;
    virtual std::vector<std::wstring> GetValueNames(std::wstring key) = 0;
    virtual void SetValue(std::wstring key, std::wstring name, std::wstring value) = 0;
    virtual void SetProtectedValue(std::wstring key, std::wstring name, std::wstring value) = 0;
    virtual std::wstring GetProtectedValue(std::wstring key, std::wstring name) = 0;
    virtual std::wstring GetValue(std::wstring key, std::wstring name) = 0;
    virtual void DeleteKey(std::wstring key) = 0;
    virtual void SetString(std::wstring key, std::wstring name, std::wstring value) = 0;
    virtual std::wstring GetString(std::wstring key, std::wstring name) = 0;
    virtual bool HasParserCacheEntry(IPlugin *plugin) = 0;
    virtual void EnablePortable() = 0;
    virtual void DisablePortable() = 0;
    virtual void SetPortableModified() = 0;
    virtual void GetParserCacheEntry(std::wstring name, std::wstring &second, std::wstring &first) = 0;
    virtual void SetParserCacheEntry(std::wstring name, std::wstring second, std::wstring first) = 0;
    virtual bool IsPortable() = 0;
    virtual void SaveDialogSize(std::wstring dialog, QSize size) = 0;
    virtual QSize LoadDialogSize(std::wstring dialog) = 0;
};

} // namespace SDK
} // namespace TE
