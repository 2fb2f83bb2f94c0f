#pragma once
// A library plug-in's download wizard: a one-page wizard for a folder (and, where the
// row has them, a version choice and boxes for the files), then the files named in the
// download server's frameworks list fetched into that folder. Each file goes to a
// temporary file in the folder first and replaces its name only when the transfer and
// its digest are good, so a failed download leaves the folder as it was. Addresses come
// from the frameworks folder of the download server, or from the row's backup entries
// when only the local copy of the list is at hand; a whole backup address is taken only
// when it is https. Nothing fetched is ever made executable or started.

#include "Interface/IWizardHandler.h"
#include "Interface/SDKImpl.h"

#include <memory>
#include <string>
#include <vector>

namespace TE {
namespace SDK {
class IApplication;
}

namespace PluginLib {

// An attribute of one element of the frameworks list ("/root/<element>/@<attribute>").
struct SJsListEntry
{
    std::wstring element;
    std::wstring attribute;

    bool IsEmpty() const { return element.empty() || attribute.empty(); }
};

// How a backup entry of the list becomes an address.
enum class EJsBackup {
    None,        // no backup: a list from the local copy gives no address
    AfterFolder, // appended to the frameworks folder address, as a primary entry is
    WholeAddress // a complete address, taken only when it is https
};

// Where the addresses come from.
enum class EJsListSource {
    Fetched, // the list fetched again at download time, the local copy as fallback
    Kept     // the list the project model gave when the wizard opened
};

// One file of a download.
struct SJsDownloadFile
{
    std::wstring box;      // the check box that asks for it; empty: always fetched
    std::wstring savedAs;  // "/vue.js", below the folder; empty: the address's last part
    SJsListEntry primary;  // the entry of the chosen version (the newer one)
    SJsListEntry primary2; // the entry of the older version, where the row has two
    SJsListEntry backup;   // the backup entry, when there is one
    std::wstring digest;   // the attribute, on the primary entry's element, of its sha256
};

// A check box of the page: its name, caption, whether it starts ticked.
struct SJsDownloadBox
{
    std::wstring name;
    std::wstring caption;
    bool checked = false;
};

// What a plug-in's downloader is: its page, its files and its messages.
struct SJsDownloaderTraits
{
    std::wstring commandName; // "CVJSDownloadCmd"
    std::wstring commandText; // "Download Framework"

    std::wstring pluginName; // "/plugin/@name"
    std::wstring title;      // "Download Panora"
    std::wstring image;      // "Plugins/PanoraData/vjs_head.png"
    // The page's description; the version text follows it when versionInDescription.
    std::wstring description;
    bool versionInDescription = true;
    SJsListEntry version; // the version shown

    // A choice of two versions: the newer one's caption is versionCaption followed by
    // the version text and starts checked; the older one's is olderVersion. A choice
    // whose text holds "3" is the newer version.
    bool versionChoice = false;
    std::wstring versionLabel;   // "Selecta version:"
    std::wstring versionCaption; // "Selecta "
    std::wstring olderVersion;   // "Selecta 2.2.4"

    // The folder field starts with the open project's "js" folder, or the project's.
    bool proposeFolder = false;
    std::vector<SJsDownloadBox> boxes;
    std::vector<SJsDownloadFile> files;

    EJsListSource source = EJsListSource::Fetched;
    EJsBackup backup = EJsBackup::None;

    std::wstring emptyFolderMessage; // "You must define framework directory"
    std::wstring noLinkMessage;      // "Can not download framework\n Can not get download link"
    // Shown when files could not be fetched; with nameFailedFiles a line per file name
    // follows it, after every file was tried.
    std::wstring failedMessage;
    bool nameFailedFiles = false;
    // The files are fetched until the first that fails; the later ones are not tried.
    bool stopAtFirstFailure = false;
    // The folder is made only when nothing is at its path; a file there makes the first
    // download fail instead.
    bool folderOnlyWhenAbsent = false;
};

// The row of a framework fetched as one file: command "Download Framework", title
// "Download <name>", the version after the description "Enter location for <name>
// framework. Version: ", the file saved as savedAs from the link attribute of the
// element, the framework messages, the folder made only when nothing is at its path.
// The caller sets the folder proposal, the backup and where the list comes from.
SJsDownloaderTraits FrameworkDownloaderTraits(const std::wstring &commandName,
                                              const std::wstring &name,
                                              const std::wstring &image,
                                              const std::wstring &element,
                                              const std::wstring &link,
                                              const std::wstring &savedAs);

// Creates folder with every missing parent; false for an empty path or when it is not a
// folder afterwards.
bool CreateFolder(const std::wstring &folder);
// The same, under the name the framework plug-ins' downloaders use.
inline bool CreateFolderPath(const std::wstring &folder)
{
    return CreateFolder(folder);
}

// The text behind the last "/" or "\", whichever stands later; the whole text without
// either; empty when the address ends with one.
std::wstring FileNameFromUrl(const std::wstring &address);

class CJsLibraryDownloader : public SDK::IWizardHandler
{
public:
    explicit CJsLibraryDownloader(SJsDownloaderTraits traits);
    virtual ~CJsLibraryDownloader();
    CJsLibraryDownloader(const CJsLibraryDownloader &) = delete;
    CJsLibraryDownloader &operator=(const CJsLibraryDownloader &) = delete;

    void Init(SDK::IApplication *app) { m_pApp = app; }
    // The page built and the wizard run; returns when it has closed (after the download
    // when it was accepted).
    void ShowWizard();
    // The page as ShowWizard hands it to the dialog.
    std::wstring GetPageText();

    // The result read; the empty-folder message (and a line feed) when the folder field
    // is empty or the result cannot be read, else nothing.
    std::wstring OnFinish(std::wstring resultXml) override;
    // The download; the text is not read again.
    void SetResult(std::wstring resultXml) override;
    void OnControlChanged(std::wstring, std::wstring, SDK::IHTMLWizard *) override {}

    // One page of a result: its controls into the fields.
    void ReadPage(const std::wstring &pageXml);
    // The folder made, the addresses found, the files fetched; failures shown.
    void Download();
    // One address per file of the row, in order, or none when the list gives none.
    std::vector<std::wstring> GetDownloadLinks();
    // The first file's address; empty when the list gives none.
    std::wstring GetDownloadLink();

    // The command for the plug-in's menu.
    virtual SDK::ICommand *MakeCommand();

    const SJsDownloaderTraits &GetTraits() const { return m_traits; }
    const std::wstring &GetFolder() const { return m_sFolder; }
    bool IsChecked(const std::wstring &box) const;
    // 3 for the newer version, 2 for the older.
    int GetVersion() const { return m_nVersion; }

private:
    struct SList;
    SList ObtainList() const;
    std::wstring DefaultFolder() const;
    std::wstring VersionText(const std::wstring &list) const;
    void Warn(const std::wstring &text) const;
    bool Fetch(const SJsDownloadFile &file,
               const std::wstring &address,
               const std::wstring &digest) const;

    SJsDownloaderTraits m_traits;
    SDK::IApplication *m_pApp = nullptr;
    std::wstring m_sFolder;
    std::vector<std::wstring> m_checked;
    int m_nVersion = 3;
    std::wstring m_sFrameworksList;      // the list given when the wizard last opened
    std::vector<std::wstring> m_digests; // the files' sha256 of the last links, empty: none
};

// A download command: runs its downloader's wizard.
class CJsDownloadCmd : public SDK::CEmptyCmd
{
public:
    explicit CJsDownloadCmd(CJsLibraryDownloader *downloader);

    void Execute(int) override;
    std::wstring GetName() override { return m_pDownloader->GetTraits().commandName; }

private:
    CJsLibraryDownloader *m_pDownloader;
};

} // namespace PluginLib
} // namespace TE
