/*
 * Makes a new framework project on disk by running npm and the framework's own program through a
 * CTaskExecutor. Create is the entry: it checks the target folder, splits it into a working folder
 * and a project name, installs the command-line package when the row names one, then runs the
 * program that makes the project. A runner must have come through Init or SetRunner before that,
 * since RunTool reports failure without one. A failed step ends in Fail, which throws, so later
 * steps can take the earlier ones as done.
 */
#include "JavaScript/JsProjectCreator.h"

#include "Interface/IApplication.h"
#include "JavaScript/JsProjectWizard.h"
#include "TaskExecutor.h"

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>

namespace TE {
namespace PluginLib {

namespace {

QString Q(const std::wstring &text)
{
    return QString::fromStdWString(text);
}

} // namespace

// The row is held by reference and must outlive the creator; CJsProjectType keeps it in the base
// class, which is built before the creator member and destroyed after it.
CJsProjectCreator::CJsProjectCreator(const SJsProjectRow &row)
    : m_row(row)
{}

CJsProjectCreator::~CJsProjectCreator() = default;

void CJsProjectCreator::Init(SDK::IApplication *app,
                             CJsProjectWizard *wizard,
                             CTaskExecutor *runner)
{
    m_pApp = app;
    m_pWizard = wizard;
    m_pRunner = runner;
}

// "/work/shop/" gives parent "/work" and name "shop"; "/shop" gives "/" and "shop". Just one
// closing "/" is dropped, so "/work/shop//" leaves an empty name, which Create refuses. Without a
// "/" both results hold the whole text.
bool CJsProjectCreator::SplitFolder(const std::wstring &folder,
                                    std::wstring &parent,
                                    std::wstring &name)
{
    // Only "/" separates: a backslash is a character of a name here.
    std::wstring path = folder;
    if (!path.empty() && path.back() == L'/')
        path.pop_back();
    const size_t slash = path.rfind(L'/');
    if (slash == std::wstring::npos) {
        parent = path;
        name = path;
        return false;
    }
    name = path.substr(slash + 1);
    parent = slash == 0 ? std::wstring(L"/") : path.substr(0, slash);
    return true;
}

void CJsProjectCreator::CheckEmpty(const std::wstring &folder) const
{
    const QDir dir(Q(folder));
    // A folder that does not exist yet passes: there is nothing in it to mix with the new project.
    if (!QFileInfo(Q(folder)).isDir())
        return;
    // Hidden entries (".git") and system ones do not count.
    if (!dir.entryList(QDir::Files | QDir::Dirs | QDir::Drives | QDir::NoDotAndDotDot).isEmpty())
        Fail(L"Cannot install " + m_row.framework + L" folder " + folder + L" not empty", __LINE__);
}

bool CJsProjectCreator::RunTool(const std::vector<std::wstring> &arguments,
                                const std::wstring &folder) const
{
    if (!m_pRunner)
        return false;
    TaskArguments list;
    for (const std::wstring &argument : arguments)
        list.emplace_back(argument);
    const std::wstring toolFolder = m_pWizard ? m_pWizard->GetToolFolder() : std::wstring();
    return m_pRunner->Run(list, folder, toolFolder);
}

// Asks npm for its global prefix, so the output line "/usr/local" becomes "/usr/local/bin/". An
// empty result means that npm failed or printed no line starting with "/"; Create turns that into
// a failure.
std::wstring CJsProjectCreator::GlobalBinFolder(const std::wstring &folder) const
{
    if (!RunTool({L"npm", L"prefix", L"-g"}, folder))
        return std::wstring();
    // The prefix is the last line npm printed; warnings may come before it.
    const QStringList lines
        = Q(m_pRunner->GetOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (int i = lines.size() - 1; i >= 0; --i) {
        const QString line = lines.at(i).trimmed();
        if (line.startsWith(QLatin1Char('/'))) {
            QString bin = line;
            if (!bin.endsWith(QLatin1Char('/')))
                bin += QLatin1Char('/');
            return (bin + QStringLiteral("bin/")).toStdWString();
        }
    }
    return std::wstring();
}

bool CJsProjectCreator::Create(const std::wstring &folder)
{
    const std::wstring failure = L"Cannot install " + m_row.framework;
    CheckEmpty(folder);
    std::wstring parent;
    std::wstring name;
    // A folder without "/" is relative: the tools would run in whatever folder the
    // program stands in.
    if (!SplitFolder(folder, parent, name))
        Fail(failure + L" folder " + folder + L" not exist", __LINE__);
    // The name goes to the tool as one argument; one that begins with "-" would be an
    // option.
    if (name.empty() || name.front() == L'-')
        Fail(L"Invalid project name " + name, __LINE__);

    // A bare name such as "npx" stays for the runner to find. After an install step it gets a full
    // path, so that the copy just installed runs and not another of the same name.
    std::wstring program = m_row.program;
    if (!m_row.installPackage.empty()) {
        std::wstring user = m_pApp ? m_pApp->GetUserDataPath() : std::wstring();
        if (!user.empty() && user.back() != L'/')
            user += L'/';
        if (user.empty())
            Fail(L"Cannot create folder node_modules", __LINE__);
        const bool global = m_pWizard && m_pWizard->IsGlobalInstall();
        std::vector<std::wstring> install{L"npm"};
        // Either way npm runs with the user data folder as its working folder, so that folder has
        // to exist before RunTool.
        if (global) {
            if (!QDir().mkpath(Q(user)))
                Fail(L"Cannot create folder " + user, __LINE__);
            if (m_row.globalOptionFirst)
                install.insert(install.end(), {L"-g", L"install"});
            else
                install.insert(install.end(), {L"install", L"-g"});
        } else {
            // npm installs into the nearest folder above that holds a package.json or a
            // node_modules: this one is made first, so the install lands in it.
            const QString modules = Q(user + L"node_modules");
            if (!QDir().mkpath(modules) || !QFileInfo(modules).isDir())
                Fail(L"Cannot create folder " + user + L"node_modules", __LINE__);
            install.push_back(L"install");
        }
        install.push_back(m_row.installPackage);
        if (!RunTool(install, user))
            Fail(failure, __LINE__);
        // With user data in "/data/" and the program "ember", a local install gives
        // "/data/node_modules/.bin/ember".
        const std::wstring bin = global ? GlobalBinFolder(user) : user + L"node_modules/.bin/";
        if (bin.empty())
            Fail(failure, __LINE__);
        program = bin + m_row.program;
    }
    // The name goes last: for "/work/shop" and the arguments {"new"} the program gets "new" and
    // "shop" and runs in "/work", the parent, where it is to make the project folder.
    std::vector<std::wstring> arguments{program};
    arguments.insert(arguments.end(), m_row.programArguments.begin(), m_row.programArguments.end());
    arguments.push_back(name);
    if (!RunTool(arguments, parent))
        Fail(failure, __LINE__);
    return true;
}

} // namespace PluginLib
} // namespace TE
