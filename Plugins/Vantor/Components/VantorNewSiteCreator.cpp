/*
 * Builds a ready site from the sources and the database dump in the application's data folder.
 * CreateProject fixes the order: values are taken and checked, the database is filled, the sources
 * and then the chosen modules are copied, the settings file is rewritten, and at the end the web
 * server runs the install script. The script comes last because it starts the site itself and
 * needs the files, the settings and the database in place. Failed copies are collected in
 * m_failedCopies and reported without stopping the run, while an unknown name or a settings file
 * that cannot be rewritten ends it with an exception.
 */
#include "Plugins/Vantor/Components/VantorNewSiteCreator.h"

#include "Plugins/Vantor/Components/VantorExeption.h"
#include "Plugins/Vantor/Components/VantorProjectWizards.h"

#include "Interface/IApplication.h"
#include "Interface/IMainFrame.h"
#include "Interface/IOutputBar.h"

#include <QDir>
#include <QFileInfo>

namespace TE {
namespace Vantor {

namespace {

const char kSourceFile[] = "Plugins/Vantor/Components/VantorNewSiteCreator";
const wchar_t kData[] = L"Plugins/VantorData/Vantor6/";

QString Q(const std::wstring &text)
{
    return QString::fromStdWString(text);
}

// A folder's entries as the file system gives them: folders and files, no links, no
// hidden entries.
QFileInfoList Entries(const std::wstring &folder)
{
    return QDir(Q(folder)).entryInfoList(
        QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Unsorted);
}

} // namespace

CNewSiteCreator::CNewSiteCreator(CVantorNewSiteWizard *wizard)
    : m_pWizard(wizard)
{
    // Fixed, as the sources and the dump used here are those of the Vantor6 data folder.
    m_nVersion = 6;
}

int CNewSiteCreator::CreateProject(const std::wstring &folder, const std::wstring &)
{
    // Whatever way the creation ends, no password stays in the creator.
    const SSecretsGuard clear{this};

    TakeCommonValues(*m_pWizard);
    m_modules = m_pWizard->GetPredefinedModules();
    m_failedCopies.clear();

    // The theme and the module names go into the install script's PHP and SQL as they
    // are: checked before anything changes on the server or on disk.
    if (!IsMachineName(m_sTheme))
        throw CVantorExeption(std::wstring(L"Unknown theme"), __LINE__, kSourceFile);
    for (const std::wstring &module : m_modules) {
        if (!IsMachineName(module))
            throw CVantorExeption(L"Unknown module " + module, __LINE__, kSourceFile);
    }

    std::wstring project = folder;
    // File names are appended directly to this path further down, so it has to end with a
    // separator.
    if (project.empty() || (project.back() != L'/' && project.back() != L'\\'))
        project += L'/';
    const std::wstring data = (m_pApp ? m_pApp->GetAppPath() : std::wstring()) + kData;

    FillDatabase();
    // The sources go first: the "forum" module is copied over the folder they bring, and the
    // settings file corrected below has to be in the site by then.
    CopySourceTree(data + L"Src/", project);
    const std::wstring modules = project + L"/sites/all/modules";
    MakePath(modules);
    CopyExtraModules(data + L"temods/", modules, project);
    ReportFailedCopies();
    CorrectSettingsFile(project);

    const std::wstring name = WriteInstallScript(project);
    std::wstring answer;
    {
        // The script holds the passwords: it goes whichever way the request ends.
        struct SRemove
        {
            std::wstring path;
            ~SRemove() { DeleteFileIfExists(path); }
        } remove{project + name};
        answer = CallInstallScript(name);
    }
    // Called after the inner block, so the script is already deleted when this shows a dialog or
    // throws.
    CheckInstallAnswer(answer);
    return 0;
}

void CNewSiteCreator::CopySourceTree(const std::wstring &source, const std::wstring &target)
{
    for (const QFileInfo &entry : Entries(source)) {
        const std::wstring name = entry.fileName().toStdWString();
        if (entry.isDir()) {
            // Qt gives paths with "/" on every platform, so the one spelling is enough. The folder
            // is skipped before MakePath, so not even an empty one appears in the site.
            if (entry.absoluteFilePath().contains(QLatin1String("themes/engines/savvo")))
                continue;
            // The folder has to exist before the descent, because QFile::copy does not create
            // missing folders.
            MakePath(target + name);
            CopySourceTree(source + name + L"/", target + name + L"/");
        } else {
            CopyOne(entry.absoluteFilePath().toStdWString(), target + name);
        }
    }
}

void CNewSiteCreator::CopyExtraModules(const std::wstring &source,
                                       const std::wstring &modules,
                                       const std::wstring &project)
{
    for (const QFileInfo &entry : Entries(source)) {
        if (!entry.isDir())
            continue;
        const std::wstring name = entry.fileName().toStdWString();
        // The loop runs over the folders that are there, so a chosen module without a folder in
        // the source is passed over silently.
        for (const std::wstring &module : m_modules) {
            if (module != name)
                continue;
            if (name == L"forum") {
                ReplaceFolder(source + L"forum/", project + L"/modules/forum");
            } else {
                MakePath(modules + L"/" + name);
                CopyFolderTree(source + name + L"/", modules + L"/" + name + L"/");
            }
        }
    }
}

void CNewSiteCreator::CopyFolderTree(const std::wstring &source, const std::wstring &target)
{
    for (const QFileInfo &entry : Entries(source)) {
        const std::wstring name = entry.fileName().toStdWString();
        if (entry.isDir()) {
            MakePath(target + L"/" + name);
            CopyFolderTree(source + name + L"/", target + L"/" + name + L"/");
        } else {
            CopyOne(entry.absoluteFilePath().toStdWString(), target + name);
        }
    }
}

void CNewSiteCreator::ReplaceFolder(const std::wstring &source, const std::wstring &target)
{
    if (!QFileInfo(Q(target)).isDir())
        MakePath(target);
    CopyFolderTree(source, target + L"/");
}

void CNewSiteCreator::CopyOne(const std::wstring &source, const std::wstring &target)
{
    // The walk goes on; what is missing is told once the copies are done.
    if (!CopyFileOver(source, target, true))
        m_failedCopies << QDir::cleanPath(Q(target));
}

void CNewSiteCreator::ReportFailedCopies() const
{
    SDK::IMainFrame *frame = m_pApp ? m_pApp->GetMainFrame() : nullptr;
    SDK::IOutputBar *output = frame ? frame->GetOutputBar() : nullptr;
    // Without an output bar nothing is shown, but the list stays available through
    // GetFailedCopies.
    if (!output)
        return;
    for (const QString &path : m_failedCopies)
        output->PostString(L"Vantor: cannot copy " + path.toStdWString(), 1);
}

} // namespace Vantor
} // namespace TE
