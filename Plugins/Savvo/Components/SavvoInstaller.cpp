/*
 * Runs the "Install Savvo" wizard and carries out what the user chose on its page. The page is
 * built as XML from the open project and the frameworks list, and its result comes back as name
 * and value pairs that are stored in the installer. Finishing checks those values first, then
 * creates the directories, downloads and unpacks the library, edits php.ini and writes the
 * project's starter files. Each step returns early with a message when it fails, and what earlier
 * steps made stays on disk. Files already present in the project are not overwritten.
 */
#include "SavvoInstaller.h"

#include "Interface/IApplication.h"
#include "Interface/IMainFrame.h"
#include "Interface/IPortfolio.h"
#include "Lib/Exceptions.h"
#include "Lib/ZipArchive.h"
#include "PluginLib/Framework/Creator/ConfigRewriter.h"
#include "PluginLib/Framework/Creator/GeneratedFiles.h"
#include "PluginLib/Framework/Creator/ReleaseSource.h"
#include "PluginLib/Framework/Creator/WizardPageWriter.h"
#include "PluginLib/Framework/FrameworkWizard.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

namespace TE {
namespace Savvo {

namespace {

const wchar_t kRelease[] = L"savvo";

QString Q(const std::wstring &text)
{
    return QString::fromStdWString(text);
}

// Writes text (UTF-8) to path in one piece, unless a file is there already.
void WriteNewFile(const QString &path, const QString &text)
{
    // A second run of the installer therefore keeps a template or bootstrap file the user has
    // edited.
    if (!QFileInfo::exists(path))
        PluginLib::SaveUtf8File(path.toStdWString(), text.toStdWString());
}

std::wstring CannotCreate(const std::wstring &folder)
{
    return L"Cannot create directory " + folder + L"\r\nCannot install savvo";
}

// The open project's folder and name; both empty without one.
void OpenProject(SDK::IApplication *app, std::wstring &folder, std::wstring &name)
{
    folder.clear();
    name.clear();
    try {
        if (Portfolio::IPortfolio *projects = PluginLib::OpenProject(app)) {
            folder = projects->GetProjectFolder();
            name = projects->GetProjectName();
        }
    } catch (const Base::CCriticalError &) {
        // No project model: no project.
    }
    // A project folder that is missing on disk is not offered as a default; the project's name is
    // kept all the same.
    if (!folder.empty() && !QFileInfo(Q(folder)).isDir())
        folder.clear();
}

} // namespace

// The control names given here ("fullinst", "savvodir" and so on) are the ones ReadPage compares
// with, so a name has to change in both places.
std::wstring CSavvoInstaller::PageXml(const std::wstring &version, const std::wstring &folder, const std::wstring &name)
{
    PluginLib::CWizardPageWriter page;
    page.SetPluginName(L"Savvo");
    page.SetTitle(L"Install Savvo. Version: " + version, L"Plugins/SavvoData/savvo_head.gif");
    page.BeginPage(L"General", L"Install", L"Install Savvo");
    page.BeginLine();
    page.AddCheckBox(L"fullinst", std::wstring(), true);
    page.AddLabel(L"Download Savvo");
    page.BeginLine();
    page.AddCheckBox(L"addtoini", std::wstring(), true);
    page.AddLabel(L"Add Savvo path to php.ini");
    // Each folder takes two rows: its label, then the edit field with a browse button tied to the
    // same control name and the description.
    const auto folderRows = [&page](const std::wstring &label, const std::wstring &control, const std::wstring &value,
                                    const std::wstring &description) {
        page.BeginLine();
        page.AddLabel(label);
        page.BeginLine();
        page.AddEdit(control, value);
        page.AddBrowse(control);
        page.AddLabel(description, false, false, true);
    };
    folderRows(L"Path to php.ini:", L"phpini", std::wstring(), L"Directory with php.ini file");
    folderRows(L"Savvo directory:", L"savvodir", std::wstring(), L"Directory for Savvo library");
    folderRows(L"Savvo folders root:", L"prjroot", folder, L"Directory for Savvo folders for you project");
    page.BeginLine();
    page.AddLabel(L"Project name:");
    page.BeginLine();
    page.AddEdit(L"prjname", name);
    page.AddLabel(L"Your project name", false, false, true);
    return L"<?xml version='1.0' encoding='UTF-8'?>\n" + page.GetWizardXml();
}

void CSavvoInstaller::ShowWizard()
{
    if (!m_pApp)
        return;
    std::wstring folder;
    std::wstring name;
    OpenProject(m_pApp, folder, name);
    m_sFrameworksList = PluginLib::ReadFrameworksList(m_pApp);
    // "undefined" stays when there is no frameworks list at all; a list whose version cannot be
    // read gives an empty version instead. The wizard opens in both cases.
    std::wstring version = L"undefined";
    if (!m_sFrameworksList.empty()) {
        try {
            version = PluginLib::QueryStringValue(m_sFrameworksList, L"/root/savvo/@ver");
        } catch (const Base::CException &) {
            version.clear();
        }
    }
    if (SDK::IMainFrame *frame = m_pApp->GetMainFrame())
        frame->RunHTMLWizard(PageXml(version, folder, name), this);
}

void CSavvoInstaller::ReadPage(const std::wstring &name, const std::wstring &value)
{
    // For the two check boxes the name alone sets the flag and the value is ignored. Names that
    // match nothing are skipped.
    if (name == L"prjname")
        m_sProjectName = value;
    else if (name == L"savvodir")
        m_sEngineDir = value;
    else if (name == L"prjroot")
        m_sFoldersRoot = value;
    else if (name == L"phpini")
        m_sPhpIniDir = value;
    else if (name == L"fullinst")
        m_nDownload = 1;
    else if (name == L"addtoini")
        m_nAddToIni = 1;
}

// Returns the text of what went wrong, or an empty string when the installation went through.
std::wstring CSavvoInstaller::OnFinish(std::wstring resultXml)
{
    // ReadPage can only raise these flags, so they are lowered first; otherwise a box ticked in an
    // earlier run would still count.
    m_nDownload = 0;
    m_nAddToIni = 0;
    try {
        PluginLib::ReadWizardResult(resultXml,
                                    [this](const std::wstring &name, const std::wstring &value) { ReadPage(name, value); });
    } catch (const Base::CException &) {
        // An unreadable result carries no controls.
    }

    std::wstring messages;
    // The missing fields are collected into one text, so the user sees them all at once and
    // nothing is created on disk before the input is complete. The engine and php.ini directories
    // are required only when their box is ticked.
    if (m_sFoldersRoot.empty())
        messages += L"You must define directory for savvo folders for you project\n";
    if (m_sProjectName.empty())
        messages += L"You must define you project name\n";
    if (m_nDownload && m_sEngineDir.empty())
        messages += L"You must define directory for Savvo libray\n";
    if (m_nAddToIni && m_sPhpIniDir.empty())
        messages += L"You must define directory for php.ini\n";
    if (!messages.empty())
        return messages;

    if (!Base::MakePath(m_sEngineDir))
        return CannotCreate(m_sEngineDir);
    if (!Base::MakePath(m_sFoldersRoot))
        return CannotCreate(m_sFoldersRoot);
    if (m_nDownload) {
        if (!DownloadAndUnpack())
            return L"Cannot download Savvo";
        if (m_nAddToIni && !AddToPhpIni())
            return L"Cannot find php.ini";
    }
    CreateFolders();
    return std::wstring();
}

std::wstring CSavvoInstaller::GetDownloadInfo(PluginLib::SReleaseCheck *check) const
{
    if (!m_pApp)
        return std::wstring();
    PluginLib::CReleaseSource source(m_pApp->GetUserDataPath());
    if (!source.Load())
        return std::wstring();
    // An empty link has no scheme and fails the https test too, so an unknown release also ends in
    // an empty result. The check is filled only for a link that passes.
    const std::wstring link = source.GetReleaseLink(kRelease);
    // The engine's code is only fetched over a verified connection.
    if (QUrl(Q(link).trimmed()).scheme().toLower() != QLatin1String("https"))
        return std::wstring();
    if (check)
        *check = source.GetReleaseCheck(kRelease);
    return link;
}

bool CSavvoInstaller::DownloadAndUnpack() const
{
    PluginLib::SReleaseCheck check;
    const std::wstring link = GetDownloadInfo(&check);
    // Without an application the link is empty as well, so m_pApp is used only after this return.
    if (link.empty())
        return false;
    return PluginLib::DownloadAndUnpack(link, m_pApp->GetUserDataPath() + L"engtmp.zip", m_sEngineDir, true, check,
                                        L"libs/");
}

// Puts a backslash before each backslash, double quote and dollar sign, since these have a meaning
// of their own inside a double-quoted ini value: C:\php becomes C:\\php.
QString CSavvoInstaller::IniQuoted(const QString &path)
{
    QString quoted;
    for (const QChar c : path) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('"') || c == QLatin1Char('$'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    return quoted;
}

bool CSavvoInstaller::AddToPhpIni(const std::wstring &phpIniDir, const std::wstring &engineDir)
{
    const QString path = Q(phpIniDir) + QStringLiteral("/php.ini");
    if (!QFileInfo(path).isFile())
        return false;
    // A commented line starts with ";"; the whole line becomes the new setting.
    static const QRegularExpression setting(QStringLiteral("^(?!;).*include_path\\s*=\\s*\"([^\"]*)\".*$"));
    // Only the new directory is escaped. The captured old value is ini text already, and escaping
    // it again would double its backslashes.
    const QString dir = IniQuoted(Q(engineDir));
    PluginLib::CConfigRewriter rewriter;
    rewriter.AddComputedRule(setting, [&dir](const QRegularExpressionMatch &match) {
        // The old paths stay in front, so PHP searches them first. With the Windows separator,
        // include_path = ".;C:\php" and D:\savvo become include_path =".;C:\php;D:\\savvo".
        return QStringLiteral("include_path =\"") + match.captured(1) + QDir::listSeparator() + dir + QLatin1Char('"');
    });
    return rewriter.Rewrite(path);
}

// The fixed prefix keeps the class name valid for a project name that is empty or starts with a
// digit: "2 shop-a" gives "Savvo_2_shop_a".
QString CSavvoInstaller::ClassName(const QString &name)
{
    QString result = QStringLiteral("Savvo_");
    // Going by code points makes a character outside the 16-bit range one "_" instead of two.
    for (const uint c : name.toUcs4()) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        result += plain ? QChar(c) : QLatin1Char('_');
    }
    return result;
}

QString CSavvoInstaller::SetupText(const QString &engineDir, const QString &foldersRoot, const QString &name)
{
    QString dir = engineDir;
    // The script appends 'Savvo.class.php' directly to SAVVO_DIR, so the directory has to end in a
    // slash.
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    const QString root = PluginLib::PhpSingleQuoted(foldersRoot);
    const auto folder = [&root](const char *setter, const char *sub) {
        // All three values go in with a single arg call, so a "%1" or "%3" that is part of the
        // folder's path is not taken for a placeholder. For C:/site, the cache row reads
        // $this->setCacheDir('C:/site/cache/');.
        return QStringLiteral("\t\t$this->%1('%2/%3/');\n").arg(QLatin1String(setter), root, QLatin1String(sub));
    };
    return QStringLiteral("<?php\n") + QStringLiteral("define('SAVVO_DIR', '") + PluginLib::PhpSingleQuoted(dir)
           + QStringLiteral("');\n") + QStringLiteral("require(SAVVO_DIR.'Savvo.class.php');\n\n")
           + QStringLiteral("class ") + ClassName(name) + QStringLiteral(" extends Savvo {\n")
           + QStringLiteral("\tfunction __construct()\n\t{\n\t\tparent::__construct();\n")
           + folder("setTemplateDir", "templates") + folder("setCompileDir", "templates_c")
           + folder("setConfigDir", "configs") + folder("setCacheDir", "cache")
           + QStringLiteral("\t\t$this->caching = true;\n\t\t$this->caching = Savvo::CACHING_LIFETIME_CURRENT;\n")
           + QStringLiteral("\t\t$this->assign('app_name', '") + PluginLib::PhpSingleQuoted(name)
           + QStringLiteral("');\n\t}\n}\n?>");
}

QByteArray CSavvoInstaller::StarterTemplate()
{
    // $app_name is the variable that the bootstrap file assigns from the project's name.
    return QByteArrayLiteral("{* Savvo *}\nHello {$app_name}, welcome to Savvo!");
}

void CSavvoInstaller::CreateFolders() const
{
    const QString root = Q(m_sFoldersRoot);
    // These four names match the ones SetupText writes into the bootstrap file. mkpath also
    // succeeds for a folder that exists, and "templates" has to be there before index.tpl is
    // written into it.
    for (const char *sub : {"/templates", "/templates_c", "/configs", "/cache"})
        QDir().mkpath(root + QLatin1String(sub));
    WriteNewFile(root + QStringLiteral("/templates/index.tpl"), QString::fromUtf8(StarterTemplate()));
    WriteSetupFile();
}

void CSavvoInstaller::WriteSetupFile() const
{
    WriteNewFile(Q(m_sFoldersRoot) + QStringLiteral("/savvo_setup.php"),
                 SetupText(Q(m_sEngineDir), Q(m_sFoldersRoot), Q(m_sProjectName)));
}

} // namespace Savvo
} // namespace TE
