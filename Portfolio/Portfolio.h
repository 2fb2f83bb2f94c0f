#pragma once
// The project model: one open project at a time, its project file, its tree, its
// preferences and project variables, and upload on save.

#include "Interface/IPortfolio.h"
#include "Portfolio/ProjectFilters.h"

#include <boost/signals2/connection.hpp>

#include <QDomDocument>

#include <map>
#include <memory>
#include <set>

class QFileSystemWatcher;
class QTimer;

namespace TE {
namespace SDK {
class IApplication;
class IMainFrame;
class IDocument;
class IPreferenceVariable;
class ITEPropertyPage;
class IExplorer;
} // namespace SDK
namespace Portfolio {

class CPortfolio;

// Whether path is folder itself or lies below it ("/a/proj2" is not below "/a/proj").
bool IsPathInside(const std::wstring &path, const std::wstring &folder);

// The address of the local web server (setting "Project/LocalServerAddress").
std::wstring LocalServerAddress();

// The include and ignore sets behind the "IDE/Project" preferences.
class CProjectExstensionsManager
{
public:
    void SetApplication(SDK::IApplication *app, CPortfolio *model)
    {
        m_pApp = app;
        m_pModel = model;
    }
    void OnMainFrameCreated(SDK::IMainFrame *frame);
    void Rebuild(SDK::IPreferenceVariable *);
    bool IsIncludedExtension(const std::wstring &extension) const;
    bool IsIgnoredFolder(const std::wstring &name) const;
    QString GetSupportedFilesFilter() const;

private:
    SDK::IApplication *m_pApp = nullptr;
    CPortfolio *m_pModel = nullptr;
    SDK::IPreferenceVariable *m_pExtensions = nullptr;
    SDK::IPreferenceVariable *m_pIgnore = nullptr;
    std::set<std::wstring> m_include;
    std::set<std::wstring> m_ignore;
    // The preferences outlive the model.
    std::vector<boost::signals2::scoped_connection> m_connections;
};

// Uploads a saved document of the project over the project's connection.
class CProjectFilesUploader
{
public:
    void SetApplication(SDK::IApplication *app, CPortfolio *model)
    {
        m_pApp = app;
        m_pModel = model;
    }
    void OnDocumentCreated(SDK::IDocument *document);
    void OnDocumentSaved(SDK::IDocument *document);

private:
    SDK::IApplication *m_pApp = nullptr;
    CPortfolio *m_pModel = nullptr;
};

// The built-in type: makes a project of a new or existing folder, creating nothing.
class CExistingProjectType : public IProjectType
{
public:
    CExistingProjectType();
    int CreateProject(const std::wstring &, const std::wstring &, const std::wstring &) override
    {
        return 1;
    }
    std::wstring GetProjectFolder() override { return m_folder; }
    QIcon GetIcon() override { return m_icon; }
    QPixmap GetImage() override { return m_image; }
    std::wstring GetDescription() override;
    std::wstring GetName() override { return L"New Project"; }
    virtual ~CExistingProjectType();

private:
    QPixmap m_image;
    QIcon m_icon;
    std::wstring m_folder;
};

class CPortfolio : public IPortfolio
{
public:
    CPortfolio();
    ~CPortfolio() override;

    // IPortfolio
    void NotifyProjectChanged(SDK::IPreferenceVariable *variable) override;
    bool IsProjectOpen() override { return !m_projectFile.empty(); }
    int IsClosingApplication() override { return m_closingWithApp; }
    void CloseProject(int closingApplication) override;
    void OpenProject(const std::wstring &path) override;
    void SetCurrentLibrary(const std::wstring &name) override;
    std::wstring GetProjectFilePath() override { return m_projectFile; }
    std::wstring GetProjectFolder() override { return m_projectFolder; }
    std::wstring GetCurrentLibrary() override { return m_currentLibrary; }
    std::wstring GetLanguage() override;
    void AddLibrary(const std::wstring &name) override { m_libraries.push_back(name); }
    ProjectTree *GetProjectTree() override { return &m_tree; }
    std::wstring GetProjectName() override;
    void GetFiles(std::vector<std::wstring> &files) override;
    void AddProjectType(boost::shared_ptr<IProjectType> type) override;
    std::vector<boost::shared_ptr<IProjectType>> GetProjectTypes() override;
    void InsertPath(const std::wstring &path) override;
    void SetValue(const std::wstring &xml, const std::wstring &key) override;
    std::wstring GetValue(const std::wstring &key) override;
    void NewProject(const std::vector<boost::shared_ptr<IProjectType>> &types) override;
    bool IsProjectFile(const std::wstring &path) override;
    bool IsIgnoredFolder(const std::wstring &name) override;
    std::vector<std::wstring> GetLibraryPaths() override;
    void AddLibraryPath(const std::wstring &path) override;
    void ReloadProject() override;
    QIcon GetItemIcon(const std::wstring &path) override;
    SChangedFiles GetChangedFiles() override { return m_changed; }
    bool IsInProjectFolder(const std::wstring &path) override;
    bool ContainsFile(const std::wstring &path) override;
    std::wstring GetFrameworksList() override;

    virtual void Reserved() {}
    virtual std::wstring GetClassName() { return L"CPortfolio"; }

    void Init(SDK::IApplication *app);
    void CreateProject(const std::wstring &name,
                       const std::wstring &folder,
                       const std::wstring &typeName,
                       const std::wstring &url);
    void AddExistingFolder();
    // The project properties dialog over the main window; a missing file explorer is
    // reported, not thrown.
    void RunPropertiesDialog();
    void AddExistingFiles(sibling_iterator node);
    void CreateNewFile(sibling_iterator node, const std::wstring &fileKind);
    void CreateNewFolder(sibling_iterator node);
    void RemoveItem(sibling_iterator node, bool hide);
    bool RenameItem(sibling_iterator node, const std::wstring &newName);
    int IsScrollToActive();
    void ShowProjectVariables();
    void ShowProperties();
    void RefreshFtpConnectionList();
    void OnLanguageChanged(SDK::IPreferenceVariable *);
    std::wstring GetFtpConnection();
    std::wstring GetFtpDirectory();
    std::wstring GetFtpUploadBase();
    int GetFtpUploadOnSave();

    CProjectExstensionsManager &GetExtensionsManager() { return m_extensions; }
    CProjectFilesUploader &GetUploader() { return m_uploader; }
    SDK::IApplication *GetApplication() { return m_pApp; }
    SDK::IExplorer *FindExplorer();
    SDK::IPreferenceVariable *FindProjectVariable(const std::wstring &name);
    // The remembered active document, written as the last active file when the project
    // closes with the application.
    void SetRememberedActiveDocument(const std::wstring &title) { m_rememberedActive = title; }
    // The icon of the root node.
    static QIcon RootIcon();

    // Operations the file chooser would feed; the dialogs call them with their choice.
    void AddFolderPath(const std::wstring &choice);
    void AddFilePaths(sibling_iterator node, std::vector<std::wstring> chosen);

private:
    // Folders scanned in this load, by device and inode.
    using ScanGuard = std::set<std::pair<quint64, quint64>>;
    // The icon of a path whose kind is known.
    QIcon IconOf(const std::wstring &path, int kind);

    void CreateProjectVariables();
    void CreateProjectFile(const std::wstring &path, const std::wstring &url);
    void ReadProjectState(const QDomDocument &doc);
    void ReadVariables(const QDomElement &settings);
    void ReadHiddenAndAdded(const QDomElement &project);
    void ReadLastTime(const QDomElement &project);
    void RestoreOpenFiles();
    void WriteVariable(QDomDocument &doc, QDomElement &settings, SDK::IPreferenceVariable *var);
    QDomElement BuildOpenFiles(QDomDocument &doc, int closingApplication);
    bool WriteProjectFile(const QDomDocument &doc, const std::wstring &path);
    bool ReadProjectFile(QDomDocument &doc, const std::wstring &path, QString *error = nullptr);

    // The open project's file as it is on disk now.
    enum class EFileState { Readable, Missing, Unreadable };
    EFileState ReadOwnFile(QDomDocument &doc, QString *error = nullptr);
    // The open project's file stopped reading: from now on nothing is written to it
    // until it reads again and the user has chosen. Said once per damage.
    void MarkFileUnreadable(const QString &error);
    // Follows changes other programs make to the open project's file.
    void WatchProjectFile();
    void StopWatchingProjectFile();
    void OnProjectFileChanged();
    void CheckProjectFileSoon();
    // The project's settings and usage state read again from its file.
    void ReloadProjectFile(const QDomDocument &doc);

    void LoadTree(const std::wstring &projectFile, ProjectTree &target);
    void ScanFolder(ProjectTree &target,
                    sibling_iterator parent,
                    const std::wstring &folder,
                    ScanGuard &visited);
    sibling_iterator InsertChildSorted(ProjectTree &target,
                                       sibling_iterator parent,
                                       const SProjectNode &node);
    sibling_iterator FindDeepestNode(sibling_iterator first, const std::wstring &path);
    sibling_iterator FindOrCreateFolderNode(const std::wstring &path);
    void CopySubtree(sibling_iterator parent, sibling_iterator source);
    static void CollectFiles(sibling_iterator node, std::list<std::wstring> &out);
    static bool HasChild(sibling_iterator parent, const SProjectNode &node);
    std::wstring MakeUniqueName(sibling_iterator node,
                                const std::wstring &prefix,
                                const std::wstring &suffix);
    void RenameFolderNodes(sibling_iterator node, const std::wstring &newName);
    // The program's own file actions reach the tree at once, as a scan would show them:
    // a file it wrote appears, a file it moved away or deleted goes.
    void FollowDocument(SDK::IDocument *document);
    void FollowWrittenFile(const std::wstring &path);
    void FollowGoneFile(const std::wstring &path);
    sibling_iterator FindNode(const std::wstring &path);
    void CompareTrees(sibling_iterator oldFirst,
                      sibling_iterator newFirst,
                      std::list<std::wstring> &removed,
                      std::list<std::wstring> &added);

    void Warn(const QString &title, const QString &text);
    int Ask(const QString &title, const QString &text);
    QString Tr(const char *english);

    SDK::IPreferenceVariable *m_pUrl = nullptr;
    SDK::IPreferenceVariable *m_pHomeUrl = nullptr;
    SDK::IPreferenceVariable *m_pPath = nullptr;
    SDK::IPreferenceVariable *m_pLibs = nullptr;
    SDK::IPreferenceVariable *m_pFtpConnection = nullptr;
    SDK::IPreferenceVariable *m_pFtpDir = nullptr;
    SDK::IPreferenceVariable *m_pFtpUpload = nullptr;
    SDK::IPreferenceVariable *m_pLanguage = nullptr;
    SDK::ITEPropertyPage *m_pPage = nullptr;
    SDK::IPreferenceVariable *m_pScroll = nullptr;
    CProjectExstensionsManager m_extensions;
    CProjectFilesUploader m_uploader;
    std::map<std::wstring, int> m_removed;
    std::map<std::wstring, int> m_added;
    std::set<std::wstring> m_scanned;
    ProjectTree m_tree;
    std::wstring m_projectFile;
    std::wstring m_currentLibrary;
    std::vector<std::wstring> m_libraries;
    std::wstring m_projectFolder;
    std::wstring m_rememberedActive;
    std::wstring m_frameworks;
    SDK::IApplication *m_pApp = nullptr;
    CProjectFilterContainer m_filters;
    std::vector<QIcon> m_standardIcons;
    std::map<std::wstring, QIcon> m_iconCache;
    std::vector<boost::shared_ptr<IProjectType>> m_types;
    std::vector<boost::shared_ptr<IProjectType>> m_offeredTypes;
    int m_closingWithApp = 0;
    qint64 m_lastTime = -1;
    SChangedFiles m_changed;
    std::vector<SDK::IPreferenceVariable *> m_ownVariables;
    std::vector<boost::signals2::scoped_connection> m_connections;
    bool m_closeRefused = false;
    // A rename of the tree's own runs: the document's rename notice is not followed.
    bool m_renamingItem = false;
    // The open project's file exists but does not read (changed outside): nothing is
    // written to it.
    bool m_fileUnreadable = false;
    // The file is being looked at (or a close runs); a change seen meanwhile is looked
    // at afterwards.
    bool m_checkingFile = false;
    bool m_recheckFile = false;
    std::unique_ptr<QTimer> m_fileTimer;
    std::unique_ptr<QFileSystemWatcher> m_fileWatcher;
};

} // namespace Portfolio
} // namespace TE
