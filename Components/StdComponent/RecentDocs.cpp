/*
 * Fills the recent-files and recent-projects sub-menus from the lists the registry manager keeps,
 * and opens the entry the user picks. A signal or an explicit call leads to Rebuild, which turns
 * the list into commands through MakeCommand and puts them in the menus through FillMenu. A picked
 * command goes back to its owner through OpenEntry, which holds a counter while the virtual Open
 * runs; a Rebuild asked for in that time is only noted and runs from the event loop afterwards.
 * The sub-menus have to be inserted before the first Rebuild, since FillMenu looks them up by
 * caption.
 */
#include "Components/StdComponent/RecentDocs.h"
#include "Components/StdComponent/RecentFilesManager.h"

#include "Interface/IApplication.h"
#include "Interface/ICommandsStorage.h"
#include "Interface/IDocManager.h"
#include "Interface/IDocument.h"
#include "Interface/IEncoding.h"
#include "Interface/IMainFrame.h"
#include "Interface/IPortfolio.h"
#include "Interface/IMenu.h"
#include "Interface/IRecentFiles.h"
#include "Interface/ITERegistryManager.h"
#include "Interface/IToolBar.h"
#include "Lib/MessageBox.h"

#include <QFileInfo>
#include <QMainWindow>
#include <QMessageBox>
#include <QObject>
#include <QTimer>

#include <algorithm>

using namespace TE::SDK;
using TE::Encoding::IEnc;

namespace {

// The captions are also the path parts handed to GetMenuItem, so a sub-menu is found again only
// under the same constant it was inserted with, ampersand included.
const wchar_t kFileMenu[] = L"&File";
const wchar_t kProjectMenu[] = L"&Project";
const wchar_t kRecentFiles[] = L"Recent Files";
const wchar_t kRecentProjects[] = L"Recent Projects";
const wchar_t kOpenFile[] = L"&Open File...";

IRecentFilesManager *RecentFiles(IApplication *app)
{
    ITERegistryManager *registry = app ? app->GetRegistryManager() : nullptr;
    return registry ? registry->GetRecentFilesManager() : nullptr;
}

IRecentProjectsManager *RecentProjects(IApplication *app)
{
    ITERegistryManager *registry = app ? app->GetRegistryManager() : nullptr;
    return registry ? registry->GetRecentProjectsManager() : nullptr;
}

// No encoding recorded: the file's content decides, as on any other open.
IEnc *EncodingOf(IApplication *app, int mib)
{
    TE::Encoding::IEncoding *encodings = app ? app->GetEncoding() : nullptr;
    return mib >= 0 && encodings ? encodings->FindByMib(mib) : nullptr;
}

bool Exists(const std::wstring &path)
{
    return QFileInfo::exists(QString::fromStdWString(path));
}

} // namespace

// ---- CRecentDocs

CRecentDocs::CRecentDocs(IApplication *app)
    : m_pApp(app)
    , m_pContext(std::make_unique<QObject>())
{
    // Rebuild is pure virtual here, so this constructor cannot fill the menus; the derived
    // constructors call it once their sub-menus exist.
    TE::Base::CheckValidity(app ? app->m_nValid : 0, __LINE__, __FILE__);
    m_pCommandsStorage = Frame()->GetCommandsStorage();
}

CRecentDocs::~CRecentDocs()
{
    // The slots capture this and call the virtual Rebuild, so they are cut before the rest of the
    // object goes.
    m_connections.clear();
    m_nValid = TE::Base::IBase::Dead;
}

IMainFrame *CRecentDocs::Frame() const
{
    IMainFrame *frame = m_pApp->GetMainFrame();
    TE::Base::CheckValidity(frame ? frame->m_nValid : 0, __LINE__, __FILE__);
    return frame;
}

void CRecentDocs::OpenEntry(const std::wstring &name, IEnc *encoding, const std::wstring &remotePath)
{
    // A guard object rather than plain calls around Open: the counter also goes down when Open
    // returns early or throws.
    struct SOpening
    {
        explicit SOpening(CRecentDocs *owner)
            : m_pOwner(owner)
        {
            ++m_pOwner->m_nOpening;
        }
        ~SOpening()
        {
            // With nested openings only the outermost one, which brings the counter to 0, may
            // release the noted rebuild.
            if (--m_pOwner->m_nOpening > 0 || !m_pOwner->m_bRebuildPending)
                return;
            m_pOwner->m_bRebuildPending = false;
            CRecentDocs *owner = m_pOwner;
            // A zero timer runs the rebuild from the event loop, after the triggered menu action
            // has returned. The context object belongs to the owner, so a timer still pending when
            // the owner is destroyed does not fire.
            QTimer::singleShot(0, owner->m_pContext.get(), [owner] { owner->Rebuild(); });
        }
        CRecentDocs *m_pOwner;
    } opening(this);
    Open(name, encoding, remotePath);
}

bool CRecentDocs::DeferRebuild()
{
    if (m_nOpening == 0)
        return false;
    // Several requests during one opening collapse into this one flag and so into a single
    // rebuild.
    m_bRebuildPending = true;
    return true;
}

// Empties the node and inserts the commands in list order, the list index being the position. The
// node must exist already, as the lookup result is used without a test.
void CRecentDocs::FillMenu(const std::vector<std::wstring> &path)
{
    IMainFrame *frame = Frame();
    IMenu *menu = frame->EnterLiteMenuMode();
    MenuItemPtr node = menu->GetMenuItem(path);
    node->RemoveAll();
    for (size_t i = 0; i < m_commands.size(); ++i) {
        ICommand *command = m_commands[i];
        node->InsertCommand(command, static_cast<int>(i));
        m_commands[i] = command;
    }
    frame->RebuildMenuBar();
}

void CRecentDocs::RemoveEntry(const std::wstring &path)
{
    // The match is exact, unlike IsSamePath: a path with other slashes is not found, and then only
    // the rebuild is asked for.
    const auto found = std::find_if(m_commands.begin(), m_commands.end(), [&path](ICommand *command) {
        return command->GetText() == path;
    });
    if (found != m_commands.end())
        m_commands.erase(found);
    // Under OpenEntry this is only noted, so the erase above is what takes the entry out of
    // GetCommands until the postponed rebuild runs. That rebuild reads the recent list anew, so
    // the caller must also keep the entry out of the list or have it filtered.
    Rebuild();
}

// A fresh command is made first because the storage is searched by command, not by text. When a
// live one is known, the fresh one is released together with the encoding and remote path given
// here; CRecentFiles::Open therefore reads both from the record again.
ICommand *CRecentDocs::MakeCommand(const std::wstring &text, IEnc *encoding, const std::wstring &remotePath)
{
    ICommand *command = new CRecentCmd(this, text, encoding, remotePath);
    ICommand *known = m_pCommandsStorage ? m_pCommandsStorage->FindCommand(command) : nullptr;
    if (known && known->m_nValid == TE::Base::IBase::Alive) {
        command->Release();
        return known;
    }
    return command;
}

// ---- CRecentFiles

CRecentFiles::CRecentFiles(IApplication *app)
    : CRecentDocs(app)
{
    IMainFrame *frame = Frame();
    m_connections.emplace_back(frame->sigMainFrameLoaded.connect([this](IMainFrame *) { Rebuild(); }));
    if (IRecentFilesManager *recent = RecentFiles(app))
        m_connections.emplace_back(recent->sigChanged.connect([this] { Rebuild(); }));
    MenuItemPtr file = frame->EnterLiteMenuMode()->GetMenuItem({kFileMenu});
    // Goes in before Rebuild, which looks this sub-menu up to fill it.
    file->InsertSubMenu(new CEmptyCmd(kRecentFiles, std::wstring(), 0), -1);
    Rebuild();
}

CRecentFiles::~CRecentFiles() = default;

// For example "C:\a.txt" and "/home/a.txt" give true, while "//host/a.txt" and "\\host\a.txt" give
// false.
bool CRecentFiles::IsLeftOutWhenMissing(const std::wstring &path)
{
    if (path.size() > 2 && path[1] == L':')
        return true;
    return path.size() > 1 && path[0] == L'/' && path[1] != L'/';
}

void CRecentFiles::Rebuild()
{
    if (DeferRebuild())
        return;
    m_commands.clear();
    IRecentFilesManager *recent = RecentFiles(m_pApp);
    const std::vector<SRecentFileInfo> files = recent ? recent->GetFiles() : std::vector<SRecentFileInfo>();
    for (const SRecentFileInfo &info : files) {
        const bool missing = !Exists(info.sFileName);
        // A file that can be reached again loses its failed mark, so a later outage alone does not
        // hide it; it takes another failed opening.
        if (!missing)
            m_failed.erase(info.sFileName);
        // A missing local file is skipped at once. A missing network file is skipped only after
        // Open has failed on it, so an unreachable share does not empty the menu.
        if (missing && (IsLeftOutWhenMissing(info.sFileName) || m_failed.count(info.sFileName)))
            continue;
        m_commands.push_back(MakeCommand(info.sFileName, EncodingOf(m_pApp, info.nEncoding), info.sRemoteName));
    }
    FillMenu({kFileMenu, kRecentFiles});

    IToolBar *toolBar = Frame()->GetMainToolBar();
    TE::Base::CheckValidity(toolBar ? toolBar->m_nValid : 0, __LINE__, __FILE__);
    // Before the toolbar is filled there is no open button yet.
    if (MenuItemPtr dropDown = toolBar->GetSubMenu(kOpenFile)) {
        dropDown->RemoveAll();
        for (ICommand *command : m_commands)
            dropDown->InsertCommand(command, 0);
    }
}

void CRecentFiles::Open(const std::wstring &tsFileName, IEnc *encoding, const std::wstring &remotePath)
{
    TE_ASSERT(!tsFileName.empty());
    if (!Exists(tsFileName)) {
        // Kept out until it exists again, or a rebuild would bring a network entry back.
        m_failed.insert(tsFileName);
        RemoveEntry(tsFileName);
        TE::Base::ShowMessage(Frame()->GetMainWindow(), QMessageBox::Warning, QStringLiteral("Warning"),
                              QStringLiteral("File doesn't exist!"), QMessageBox::Ok, QMessageBox::Ok);
        return;
    }

    // The command's own remote path and encoding are the fallback for a file that has no record in
    // the list any more.
    std::wstring remote = remotePath;
    if (IRecentFilesManager *recent = RecentFiles(m_pApp)) {
        // The record may have changed since the menu was built.
        for (const SRecentFileInfo &info : recent->GetFiles()) {
            if (info.sFileName == tsFileName) {
                remote = info.sRemoteName;
                encoding = EncodingOf(m_pApp, info.nEncoding);
                break;
            }
        }
    }
    // A null result, or a document of another kind, makes the cast give null, and no remote name
    // is set.
    IDocument *document = m_pApp->GetDocManager()->OpenFile(tsFileName, encoding);
    auto *standard = dynamic_cast<IStandartDocument *>(document);
    if (standard && standard->GetRemoteName() != remote)
        standard->SetRemoteName(remote);
}

// ---- CRecentProjects

CRecentProjects::CRecentProjects(IApplication *app)
    : CRecentDocs(app)
{
    IMainFrame *frame = Frame();
    m_connections.emplace_back(frame->sigMainFrameLoaded.connect([this](IMainFrame *) { OnMainFrameLoaded(); }));
    // The main menu already has its file node here, while the project node is created by this
    // constructor. The recent list gets a sub-menu under both, and Rebuild fills the two from the
    // same commands.
    IMenu *menu = frame->EnterLiteMenuMode();
    menu->GetMenuItem({kFileMenu})->InsertSubMenu(new CEmptyCmd(kRecentProjects, std::wstring(), 0), -1);
    MenuItemPtr project = menu->GetMenuItem({})->InsertSubMenu(new CEmptyCmd(kProjectMenu, std::wstring(), 0), 4);
    project->InsertSubMenu(new CEmptyCmd(kRecentProjects, std::wstring(), 0), -1);
    Rebuild();
}

CRecentProjects::~CRecentProjects() = default;

// Gives the model of the first component that has the project interface; callers must expect null.
TE::Portfolio::IPortfolio *CRecentProjects::Portfolio() const
{
    for (const auto &component : m_pApp->GetComponents(L"IPMComponent")) {
        if (auto *projects = dynamic_cast<TE::Portfolio::IPMComponent *>(component.get()))
            return projects->GetPortfolio();
    }
    return nullptr;
}

void CRecentProjects::OnMainFrameLoaded()
{
    Rebuild();
    // Every project opened in any way moves to the top.
    if (TE::Portfolio::IPortfolio *model = Portfolio()) {
        // Connected only now, when the main frame has loaded, and not in the constructor. When the
        // project was opened from an entry of this menu, the Rebuild in the slot is postponed by
        // the counter in OpenEntry.
        m_connections.emplace_back(model->sigProjectOpened.connect([this](TE::Portfolio::IPortfolio *opened) {
            if (IRecentProjectsManager *recent = RecentProjects(m_pApp))
                recent->AddProject(opened->GetProjectFilePath());
            Rebuild();
        }));
    }
}

void CRecentProjects::Rebuild()
{
    if (DeferRebuild())
        return;
    m_commands.clear();
    IRecentProjectsManager *recent = RecentProjects(m_pApp);
    const std::vector<std::wstring> projects = recent ? recent->GetProjects() : std::vector<std::wstring>();
    // Projects are not checked for existence here, so a missing one stays listed until opening it
    // fails.
    for (const std::wstring &path : projects)
        m_commands.push_back(MakeCommand(path, nullptr, std::wstring()));
    FillMenu({kFileMenu, kRecentProjects});
    FillMenu({kProjectMenu, kRecentProjects});
}

void CRecentProjects::Open(const std::wstring &tsFileName, IEnc *, const std::wstring &)
{
    TE_ASSERT(!tsFileName.empty());
    TE::Portfolio::IPortfolio *model = Portfolio();
    if (!model)
        return;
    if (model->IsProjectOpen()) {
        model->CloseProject(0);
        // The open project refused to close (a document left unsaved): nothing opens.
        if (model->IsProjectOpen())
            return;
    }
    // Success is judged by the path the model holds afterwards, with both slash kinds taken as
    // equal: "C:\p\a" asked for and "C:/p/a" reported count as opened.
    model->OpenProject(tsFileName);
    // The project model has told the user why it did not open; the entry goes.
    if (!CRecentFilesManager::IsSamePath(model->GetProjectFilePath(), tsFileName)) {
        // Taken out of the stored list first, because the rebuild that RemoveEntry asks for would
        // otherwise bring the entry back.
        if (IRecentProjectsManager *recent = RecentProjects(m_pApp))
            recent->RemoveProject(tsFileName);
        RemoveEntry(tsFileName);
    }
}

// ---- CRecentCmd

CRecentCmd::CRecentCmd(CRecentDocs *owner, const std::wstring &path, IEnc *encoding, const std::wstring &remotePath)
    : CEmptyCmd(path, std::wstring(), 0)
    , m_pOwner(owner)
    , m_pEncoding(encoding)
    , m_sRemotePath(remotePath)
{
    TE::Base::CheckValidity(owner ? owner->m_nValid : 0, __LINE__, __FILE__);
    // Kept as a copy, so GetOwnerID needs no access to the owner. The call is virtual and so needs
    // an owner past its base constructor, which holds for commands made from Rebuild.
    m_nOwnerID = owner->GetOwnerID();
}

void CRecentCmd::Execute(int)
{
    TE::Base::CheckValidity(m_pOwner ? m_pOwner->m_nValid : 0, __LINE__, __FILE__);
    m_pOwner->OpenEntry(m_sText, m_pEncoding, m_sRemotePath);
}

int CRecentCmd::GetOwnerID()
{
    return m_nOwnerID;
}
