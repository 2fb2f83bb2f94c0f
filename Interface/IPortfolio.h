#pragma once
// The project model: the open project, its tree of files and folders, its values and
// its project types, reached through the "IPMComponent" component.

#include "Interface/Signals.h"
#include "Interface/Tree.h"

#include <QIcon>
#include <QPixmap>
#include <QString>

#include <boost/shared_ptr.hpp>

#include <list>
#include <string>
#include <vector>

namespace TE {
namespace SDK {
class IContextMenu;
class IPreferenceVariable;
} // namespace SDK
namespace Portfolio {

// One node of the project tree.
struct SProjectNode
{
    enum Kind : int { File = 0, Folder = 1, ProjectFile = 2 };

    SProjectNode() = default;
    SProjectNode(const std::wstring &p, const QIcon &i, int k)
        : path(p)
        , icon(i)
        , kind(k)
    {}

    std::wstring path;
    QIcon icon;
    int kind = File;
    int flag = 0;

    // Siblings stand in descending order of this: folders before files, each group
    // from Z to A without regard to case; paths equal but for case are told apart
    // exactly, so the order is total.
    bool operator<(const SProjectNode &o) const
    {
        if (kind != o.kind)
            return kind < o.kind;
        const QString a = QString::fromStdWString(path);
        const QString b = QString::fromStdWString(o.path);
        const int ci = QString::compare(a, b, Qt::CaseInsensitive);
        if (ci != 0)
            return ci < 0;
        return QString::compare(a, b, Qt::CaseSensitive) < 0;
    }
};

using ProjectTree = tree<SProjectNode>;

// Files changed on disk since the project was last closed.
struct SChangedFiles
{
    int valid = 0;
    std::vector<std::wstring> otherFiles;
    std::vector<std::wstring> created;
    std::vector<std::wstring> modified;
};

// A kind of new project. Held through shared pointers made from the concrete class.
class IProjectType
{
public:
    virtual int CreateProject(const std::wstring &name,
                              const std::wstring &folder,
                              const std::wstring &address)
        = 0;
    virtual std::wstring GetProjectFolder() = 0;
    virtual QIcon GetIcon() = 0;
    virtual QPixmap GetImage() = 0;
    virtual std::wstring GetDescription() = 0;
    virtual std::wstring GetName() = 0;

protected:
    ~IProjectType() = default;
};

class IPortfolio
{
public:
    using sibling_iterator = ProjectTree::sibling_iterator;

    SDK::Signal<void(IPortfolio *)> sigProjectClosed;
    SDK::Signal<void(IPortfolio *, int &allow)> sigProjectClosing;
    SDK::Signal<void(IPortfolio *)> sigProjectOpened;
    SDK::Signal<void(IPortfolio *)> sigCurrentLibraryChanged;
    SDK::Signal<void()> sigReserved1;
    SDK::Signal<void(sibling_iterator)> sigItemAdded;
    SDK::Signal<void(sibling_iterator)> sigItemRemoved;
    SDK::Signal<void(sibling_iterator)> sigItemChanged;
    SDK::Signal<void(sibling_iterator)> sigFolderAdded;
    SDK::Signal<void(std::list<std::wstring> &)> sigFilesAdded;
    SDK::Signal<void(std::list<std::wstring> &)> sigFilesRemoved;
    SDK::Signal<void()> sigTreeAboutToReload;
    SDK::Signal<void()> sigTreeReloaded;
    SDK::Signal<void()> sigReserved2;
    SDK::Signal<void()> sigProjectChanged;
    SDK::Signal<void()> sigLanguageChanged;

    virtual void NotifyProjectChanged(SDK::IPreferenceVariable *variable) = 0;
    virtual bool IsProjectOpen() = 0;
    virtual int IsClosingApplication() = 0;
    virtual void CloseProject(int closingApplication) = 0;
    virtual void OpenProject(const std::wstring &path) = 0;
    virtual void SetCurrentLibrary(const std::wstring &name) = 0;
    virtual std::wstring GetProjectFilePath() = 0;
    virtual std::wstring GetProjectFolder() = 0;
    virtual std::wstring GetCurrentLibrary() = 0;
    virtual std::wstring GetLanguage() = 0;
    virtual void AddLibrary(const std::wstring &name) = 0;
    virtual ProjectTree *GetProjectTree() = 0;
    virtual std::wstring GetProjectName() = 0;
    virtual void GetFiles(std::vector<std::wstring> &files) = 0;
    virtual void AddProjectType(boost::shared_ptr<IProjectType> type) = 0;
    virtual std::vector<boost::shared_ptr<IProjectType>> GetProjectTypes() = 0;
    virtual void InsertPath(const std::wstring &path) = 0;
    virtual void SetValue(const std::wstring &xml, const std::wstring &key) = 0;
    virtual std::wstring GetValue(const std::wstring &key) = 0;
    virtual void NewProject(const std::vector<boost::shared_ptr<IProjectType>> &types) = 0;
    virtual bool IsProjectFile(const std::wstring &path) = 0;
    virtual bool IsIgnoredFolder(const std::wstring &name) = 0;
    virtual std::vector<std::wstring> GetLibraryPaths() = 0;
    virtual void AddLibraryPath(const std::wstring &path) = 0;
    virtual void ReloadProject() = 0;
    virtual QIcon GetItemIcon(const std::wstring &path) = 0;
    virtual SChangedFiles GetChangedFiles() = 0;
    virtual bool IsInProjectFolder(const std::wstring &path) = 0;
    virtual bool ContainsFile(const std::wstring &path) = 0;
    virtual std::wstring GetFrameworksList() = 0;

protected:
    virtual ~IPortfolio() = default;
};

// The project browser: the tree of the "Project" bar.
class IProjectBrowserCtrl
{
public:
    // Raised each time the context menus are filled, with a menu and the item kind it is
    // shown for (SProjectNode::Kind; the several-items menu comes with 1).
    SDK::Signal<void(SDK::IContextMenu *, int)> sigFillContextMenu;

    // A copy of the node of the item last clicked; an empty node when there is none.
    virtual SProjectNode GetSelectedItem() = 0;
    // Copies of the nodes of the selected items, in selection order.
    virtual std::vector<SProjectNode> GetSelectedItems() = 0;
    // The node of the item of the last context-menu request (or Return, or the item just
    // made); a null iterator when there is none.
    virtual ProjectTree::sibling_iterator GetCurrentNode() = 0;
    virtual void CollapseAll() = 0;

protected:
    virtual ~IProjectBrowserCtrl() = default;
};

// The interface of the "IPMComponent" component.
class IPMComponent
{
public:
    // Raised once the project user interface is built, with the project model.
    SDK::Signal<void(IPortfolio *)> sigPortfolioReady;

    virtual IPortfolio *GetPortfolio() = 0;
    virtual IProjectBrowserCtrl *GetProjectBrowserCtrl() = 0;

protected:
    virtual ~IPMComponent() = default;
};

// Paths are kept in the platform's own form: every backslash becomes "/".
inline std::wstring ToBackslashPath(const std::wstring &path)
{
    std::wstring out = path;
    for (wchar_t &c : out) {
        if (c == L'\\')
            c = L'/';
    }
    return out;
}

} // namespace Portfolio
} // namespace TE
