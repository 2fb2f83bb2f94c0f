#pragma once
// The portable store: while the marker "Portable/Portable.hed" lies beside the program,
// the settings live in "Portable/Portable.tev" there instead of the platform settings.
// This is its in-memory side: the value table, the parser-cache entries, the switch, and
// the preferences page "IDE/Portable". The settings store owns one and routes to it.

#include "App/App/PortableFile.h"

#include <QString>

#include <boost/signals2/connection.hpp>

namespace TE {
namespace SDK {

class IApplication;
class IPlugin;
class IPreferenceVariable;

class CPoVerSettings
{
public:
    IPreferenceVariable *m_pEnable = nullptr;
    IPreferenceVariable *m_pStandard = nullptr;
    IPreferenceVariable *m_pSaveAnyway = nullptr;
    int m_nEnabled = 1;
    // Before the preferences page exists, as the page's default says.
    int m_nSaveAnyway = 1;
};

class CPoVerManager
{
public:
    // appFolder: the program's folder, ending with a separator. Reads the marker and
    // the data file at once.
    explicit CPoVerManager(const QString &appFolder);
    // Writes the data file when the data changed (or, with portable mode turned off on
    // the preferences page, removes the marker).
    ~CPoVerManager();
    CPoVerManager(const CPoVerManager &) = delete;
    CPoVerManager &operator=(const CPoVerManager &) = delete;

    // The application whose sixth signal builds the preferences page, and whose main
    // window a failed write reports over.
    void AttachApplication(IApplication *app);

    bool IsPortable() const { return m_nInUse == 1 && m_settings.m_nEnabled != 0; }
    void SetInUse(int inUse) { m_nInUse = inUse; }
    void SetModified() { m_nChanged = 1; }
    bool IsModified() const { return m_nChanged != 0; }
    // False when the data file or the marker was missing, or the file unusable: reads
    // then belong to the platform settings.
    bool IsLoaded() const { return m_nNotLoaded == 0; }

    // Throw the integer -79 while the data is not loaded.
    std::wstring GetValue(const std::wstring &key, const std::wstring &name);
    bool IsKeyExist(const std::wstring &key);

    void SetValue(const std::wstring &key, const std::wstring &name, const std::wstring &value);
    void DeleteKey(const std::wstring &key);
    int GetSaveAnyway() const { return m_settings.m_nSaveAnyway; }

    bool HasParserCacheEntry(IPlugin *plugin) const;
    void GetParserCacheEntry(const std::wstring &name, std::wstring &second, std::wstring &first) const;
    void SetParserCacheEntry(const std::wstring &name, const std::wstring &second, const std::wstring &first);
    // Empties the values of the entry of that name, or appends an empty one.
    void ClearParserCacheEntry(const std::wstring &name);

    const PoVerTable &Table() const { return m_table; }
    const ParserCacheEntries &Entries() const { return m_entries; }
    QString DataFilePath() const;
    QString MarkerPath() const;

    // Builds "IDE/Portable" (run by the application's sixth signal).
    void BuildPreferencesPage();

private:
    void DecidePortableFlag();
    void Load();
    void Save();
    void ReportSaveFailure();

    QString m_sAppFolder;
    IApplication *m_pApp = nullptr;
    int m_nInUse = 1;
    int m_nChanged = 0;
    PoVerTable m_table;
    int m_nNotLoaded = 0;
    // The data file was there but could not be used: it is kept aside before the next
    // write replaces it.
    bool m_bKeepAside = false;
    ParserCacheEntries m_entries;
    CPoVerSettings m_settings;
    boost::signals2::scoped_connection m_pageConnection;
    boost::signals2::scoped_connection m_enableConnection;
    boost::signals2::scoped_connection m_saveAnywayConnection;
};

} // namespace SDK
} // namespace TE
