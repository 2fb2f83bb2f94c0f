#include "App/App/RestoreView.h"

#include "App/Document/TesselDoc.h"
#include "App/View/CodeColapsing/CodeColapsingManager.h"
#include "Interface/IApplication.h"
#include "Interface/IDocManager.h"
#include "Interface/IDocument.h"
#include "Interface/IEncoding.h"
#include "Interface/IMainFrame.h"
#include "Interface/IPortfolio.h"
#include "Interface/IPreferences.h"
#include "Interface/ITERegistryManager.h"
#include "Interface/IViewEdit.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <exception>

using namespace TE::SDK;

namespace {

const wchar_t kRestoreVariable[] = L"te_restoreview";
const wchar_t kRestoreCaption[] = L"Restore last view state at startup";
const wchar_t kGeneralTab[] = L"IDE/General";
const wchar_t kWorkingFilesKey[] = L"WFiles";
const wchar_t kLastFile[] = L"Last File";
const wchar_t kRestoreViewKey[] = L"RestoreView";
const wchar_t kProjectSuffix[] = L"tepprj";
// Start-up adds it for the embedded browser engine; it is no argument of the user's.
const char kBrowserSwitch[] = "--no-sandbox";

// A project file that was open as text comes back as text, not as a project.
bool IsProjectFile(const std::wstring &name)
{
    const size_t at = name.find(kProjectSuffix);
    return at != std::wstring::npos && at + std::char_traits<wchar_t>::length(kProjectSuffix) == name.size();
}

TE::Encoding::IEnc *EncodingOf(IApplication *app, int mib)
{
    TE::Encoding::IEncoding *encodings = app->GetEncoding();
    return encodings && mib >= 0 ? encodings->FindByMib(mib) : nullptr;
}

} // namespace

CRestoreView::CRestoreView(IApplication *app)
    : m_pApp(app)
{}

void CRestoreView::RegisterPreference()
{
    IASManager *prefs = m_pApp->GetASManager();
    if (!prefs)
        return;
    m_pRestoreView = prefs->AddIntVariable(kRestoreVariable, prefs->AddTab(kGeneralTab), 1, kRestoreCaption);
}

bool CRestoreView::HasUserArguments() const
{
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeAll(QLatin1String(kBrowserSwitch));
    return arguments.size() > 1;
}

void CRestoreView::RestoreSession()
{
    RegisterPreference();
    IDocManager *documents = m_pApp->GetDocManager();
    IMainFrame *frame = m_pApp->GetMainFrame();
    if (m_pRestoreView && m_pRestoreView->GetInt() != 0) {
        LoadSession();
        for (const SRecentFileInfo &file : m_workingFiles) {
            try {
                // A file that went since is skipped without a word.
                if (!documents || !QFileInfo::exists(QString::fromStdWString(file.sFileName)))
                    continue;
                TE::Encoding::IEnc *encoding = EncodingOf(m_pApp, file.nEncoding);
                IDocument *document = IsProjectFile(file.sFileName)
                                          ? documents->OpenFile(file.sFileName, encoding)
                                          : documents->OpenDocument(file.sFileName, encoding, 1);
                if (document && file.bSecondGroup && frame)
                    frame->MoveToOtherView();
            } catch (const std::exception &) {
                // The next file is tried all the same.
            }
        }
        // The project of the last session opens again; the project model reports a
        // project file that went.
        if (!m_sLastProject.empty()) {
            if (TE::Portfolio::IPortfolio *model = Portfolio())
                model->OpenProject(m_sLastProject);
        }
    }

    try {
        ITERegistryManager *registry = m_pApp->GetRegistryManager();
        const std::wstring lastFile = registry ? registry->GetValue(kWorkingFilesKey, kLastFile) : std::wstring();
        if (!lastFile.empty() && documents) {
            if (IView *view = documents->FindDocument(lastFile)->GetActiveView())
                view->ActivateFrame();
        }
    } catch (const std::exception &) {
        // Not open (any more): nothing to activate.
    }
    if (ITERegistryManager *registry = m_pApp->GetRegistryManager())
        registry->DeleteKey(kRestoreViewKey);
}

TE::Portfolio::IPortfolio *CRestoreView::Portfolio() const
{
    for (const auto &component : m_pApp->GetComponents(L"IPMComponent")) {
        if (auto *projects = dynamic_cast<TE::Portfolio::IPMComponent *>(component.get()))
            return projects->GetPortfolio();
    }
    return nullptr;
}

void CRestoreView::LoadSession()
{
    ITERegistryManager *registry = m_pApp->GetRegistryManager();
    if (!registry)
        return;
    IRecentProjectsManager *projects = registry->GetRecentProjectsManager();
    IRecentFilesManager *recent = registry->GetRecentFilesManager();
    if (projects && !HasUserArguments())
        m_sLastProject = projects->GetSessionProject();
    if (recent) {
        m_workingFiles = recent->GetWorkingFiles();
        for (const SRecentFileInfo &file : m_workingFiles) {
            m_encodings.emplace_back(file.sFileName, EncodingOf(m_pApp, file.nEncoding));
            // The caret and blocks reach the views through the recent-files record.
            recent->AddFile(file);
        }
        recent->SaveWorkingFiles({});
    }
    if (projects)
        projects->SetSessionProject(std::wstring());
}

void CRestoreView::RecordOpenDocuments()
{
    m_recorded.clear();
    m_pathConnections.clear();
    IMainFrame *frame = m_pApp->GetMainFrame();
    if (!frame)
        return;
    ITERegistryManager *registry = m_pApp->GetRegistryManager();
    IRecentFilesManager *recent = registry ? registry->GetRecentFilesManager() : nullptr;
    const std::vector<IChildFrame *> groups[] = {frame->GetFirstGroupFrames(), frame->GetSecondGroupFrames()};
    for (int group = 0; group < 2; ++group) {
        for (IChildFrame *child : groups[group]) {
            try {
                auto *document = dynamic_cast<CTesselDoc *>(child->GetDocument());
                // Untitled, hidden and cloned documents are no files of their own here.
                if (!document || document->IsNew() || document->IsClone() || document->GetTitleString().empty())
                    continue;
                const bool known = std::any_of(m_recorded.begin(), m_recorded.end(), [document](const auto &entry) {
                    return entry.first == document;
                });
                if (known)
                    continue;
                auto *view = dynamic_cast<IStandartView *>(document->GetActiveView());
                TE::Editor::IViewEdit *edit = view ? view->GetViewEdit() : nullptr;
                if (!edit)
                    continue;
                SRecentFileInfo info;
                info.sFileName = document->GetTitle();
                TE::Encoding::IEnc *encoding = document->GetEncSys();
                info.nEncoding = encoding ? encoding->GetMib() : -1;
                info.sRemoteName = document->GetRemoteName();
                const TE::CTextPoint caret = edit->GetPositioning()->GetCaret()->GetDocCaret();
                info.nCaretX = caret.x;
                info.nCaretY = caret.y;
                auto *collapsing = dynamic_cast<CCodeColapsingManager *>(view->GetCodeColapsingManager());
                if (collapsing && collapsing->IsActive())
                    info.aCollapsed = collapsing->GetCollapsedBlocks();
                else if (recent)
                    // Blocks handed over at opening that the view has not taken up yet.
                    info.aCollapsed = recent->GetFileInfo(info.sFileName).aCollapsed;
                info.bSecondGroup = group == 1;
                m_pathConnections.emplace_back(document->sigDocRename.connect(
                    [this](IDocument *renamed, const std::wstring &) { OnPathChanged(renamed); }));
                m_recorded.emplace_back(document, info);
            } catch (const std::exception &) {
                // This window is left out; the others are recorded.
            }
        }
    }
    m_sLastFile.clear();
    try {
        if (IDocManager *documents = m_pApp->GetDocManager())
            m_sLastFile = documents->GetActiveDocument()->GetTitle();
    } catch (const std::exception &) {
        m_sLastFile.clear();
    }
}

void CRestoreView::OnPathChanged(IDocument *document)
{
    const auto found = std::find_if(m_recorded.begin(), m_recorded.end(), [document](const auto &entry) {
        return entry.first == document;
    });
    if (found == m_recorded.end())
        return;
    auto *standard = dynamic_cast<IStandartDocument *>(document);
    if (!standard) {
        m_recorded.erase(found);
        return;
    }
    const std::wstring oldTitle = found->second.sFileName;
    found->second.sFileName = standard->GetTitle();
    TE::Encoding::IEnc *encoding = standard->GetEncSys();
    found->second.nEncoding = encoding ? encoding->GetMib() : -1;
    found->second.sRemoteName = standard->GetRemoteName();
    if (m_sLastFile == oldTitle)
        m_sLastFile = found->second.sFileName;
}

void CRestoreView::WriteSession()
{
    m_encodings.clear();
    m_pathConnections.clear();
    ITERegistryManager *registry = m_pApp->GetRegistryManager();
    if (!registry)
        return;
    // The open project, or none.
    if (IRecentProjectsManager *projects = registry->GetRecentProjectsManager()) {
        TE::Portfolio::IPortfolio *model = Portfolio();
        projects->SetSessionProject(model && model->IsProjectOpen() ? model->GetProjectFilePath() : std::wstring());
    }
    registry->SetValue(kWorkingFilesKey, kLastFile, m_sLastFile);
    std::vector<SRecentFileInfo> files;
    files.reserve(m_recorded.size());
    for (const auto &entry : m_recorded)
        files.push_back(entry.second);
    if (IRecentFilesManager *recent = registry->GetRecentFilesManager())
        recent->SaveWorkingFiles(files);
}
