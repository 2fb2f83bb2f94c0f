#pragma once
// What a framework plug-in learnt about a project, kept in the project file as one
// project value from one opening of the project to the next. It follows the code
// structure's four project events: the load signal reads the value (through the SAX
// reader, the plug-in receiving the elements), the full-parse query answers whether the
// project's files must be parsed to collect the data, save writes the value (before the
// project closes), clear drops the data. Only a project the plug-in serves (its test, or
// the plug-in switched on) is read, written or parsed for it.

#include "PluginLib/XmlSaxParser.h"

#include <boost/signals2/connection.hpp>

#include <string>
#include <vector>

namespace TE {
namespace SDK {
class IApplication;
}
namespace Portfolio {
class IPortfolio;
}

namespace PluginLib {

class CProjectDataStore : public XML::IXmlElementHandler
{
public:
    // key: the project value's name.
    explicit CProjectDataStore(const std::wstring &key);
    ~CProjectDataStore() override;
    CProjectDataStore(const CProjectDataStore &) = delete;
    CProjectDataStore &operator=(const CProjectDataStore &) = delete;

    // Follows the code structure's events of the parser (a missing "IParserComponent"
    // throws the storage's error).
    void Init(SDK::IApplication *app);
    // Lets go of the events.
    void Release();

    // The load signal: the value of the open project read, when the plug-in serves it.
    void LoadData();
    // The save signal: the value written from the plug-in's data, when it serves it.
    void SaveData();
    // The clear signal.
    void ClearData();
    // The full-parse query: 1 when the plug-in serves the project and the last load
    // found nothing it could read, or kept the stored value.
    int IsDataMissing(const std::wstring &path) const;

    // Reads a value: nothing stored (empty text) asks for a full parse; a text that is
    // not XML leaves the data empty (ReadFailed) and asks for one too.
    void Restore(const std::wstring &text);

    const std::wstring &GetKey() const { return m_sKey; }

    // The text with XML's five special characters escaped, for attribute values.
    static std::wstring Escape(const std::wstring &text);

protected:
    // The load signal came, before anything is asked or read: a plug-in that serves a
    // project by what holds when it opens decides here.
    virtual void ProjectLoading() {}
    // The open project is one the plug-in serves.
    virtual bool Serves() const = 0;
    // Nothing is stored: what the plug-in does with its data then.
    virtual void NothingStored() {}
    // A read starts (working copies emptied), ended well (published), or failed.
    virtual void BeginRead() = 0;
    virtual void EndRead() = 0;
    virtual void ReadFailed() = 0;
    // The value's text from the plug-in's data.
    virtual std::wstring Format() = 0;
    // Format or the project manager failed: the value is not written.
    virtual void SaveFailed() {}
    // The clear signal's work.
    virtual void Clear() = 0;
    // The last load met a value the plug-in could not take in whole: the project keeps
    // the stored value as it is (save writes nothing) and its files are parsed.
    virtual bool KeepsStoredValue() const { return false; }

    SDK::IApplication *GetApp() const { return m_pApp; }
    // The project manager's project; throws when "IPMComponent" is missing.
    Portfolio::IPortfolio *Project() const;

private:
    std::wstring m_sKey;
    SDK::IApplication *m_pApp = nullptr;
    int m_nMissing = 0;
    std::vector<boost::signals2::scoped_connection> m_connections;
};

} // namespace PluginLib
} // namespace TE
