/*
 * Gets the PHP package manager ready and runs it for a project. Without a script set through
 * UseScript the order is DownloadInstaller, RunInstaller, CreateProject: the first leaves a
 * checked installer in the work folder, the second turns it into the phar, the third runs that
 * phar. The results pass from call to call as files on disk, not as members, so a step started too
 * early finds its file absent and fails.
 */
#include "Framework/Creator/ComposerProject.h"

#include "CreatorServices.h"
#include "Interface/IApplication.h"
#include "Interface/ITERegistryManager.h"
#include "Lib/HttpHelper.h"
#include "PluginLib/TaskExecutor.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

namespace TE {
namespace PluginLib {

const wchar_t CComposerProject::SettingsSection[] = L"Composer";
const wchar_t CComposerProject::InstallerUrlSetting[] = L"InstallerUrl";
const wchar_t CComposerProject::SignatureUrlSetting[] = L"SignatureUrl";
const wchar_t CComposerProject::PathSetting[] = L"Path";
const wchar_t CComposerProject::DefaultInstallerUrl[] = L"https://getcomposer.org/installer";
const wchar_t CComposerProject::DefaultSignatureUrl[] = L"https://composer.github.io/installer.sig";
const wchar_t CComposerProject::FallbackPath[] = L"download/frameworks2/composer-installer";
const wchar_t CComposerProject::InstallerFile[] = L"composer-setup.php";
const wchar_t CComposerProject::PharFile[] = L"composer.phar";

namespace {

std::wstring Setting(const wchar_t *name, const wchar_t *fallback)
{
    SDK::IApplication *app = SDK::GetApplication();
    SDK::ITERegistryManager *registry = app ? app->GetRegistryManager() : nullptr;
    // The value is trimmed before the empty test, so a setting of blanks counts as unset.
    const QString value = registry ? QString::fromStdWString(registry->GetValue(CComposerProject::SettingsSection, name)).trimmed()
                                   : QString();
    return value.isEmpty() ? std::wstring(fallback) : value.toStdWString();
}

} // namespace

SComposerInstallerSource CComposerProject::SourceFromSettings()
{
    SComposerInstallerSource source;
    source.installerUrl = Setting(InstallerUrlSetting, DefaultInstallerUrl);
    source.signatureUrl = Setting(SignatureUrlSetting, DefaultSignatureUrl);
    // The two parts are joined as they stand, so the server address has to bring its own final
    // slash.
    source.fallbackUrl = CHttpHelper::GetDownloadServer() + FallbackPath;
    return source;
}

std::wstring CComposerProject::FindMachineComposer()
{
    const QString set = QString::fromStdWString(Setting(PathSetting, L""));
    // A path that is set but names no file gives an empty result. The search of PATH is not tried
    // then, so a mistyped setting does not start some other copy.
    if (!set.isEmpty())
        return QFileInfo(set).isFile() ? QFileInfo(set).absoluteFilePath().toStdWString() : std::wstring();
    return QStandardPaths::findExecutable(QStringLiteral("composer")).toStdWString();
}

std::wstring CComposerProject::WorkFolderOf(SDK::IApplication *app)
{
    std::wstring folder = app ? app->GetUserDataPath() : std::wstring();
    if (!folder.empty() && folder.back() != L'/')
        folder += L'/';
    return folder;
}

CComposerProject::CComposerProject(CTaskExecutor &executor, const std::wstring &workFolder)
    : m_executor(executor)
    , m_sWorkFolder(workFolder)
{
    // InstallerPath and PharPath append the file name directly and need the slash. An empty folder
    // stays empty, as a slash would turn it into the root; DownloadInstaller refuses it.
    if (!m_sWorkFolder.empty() && m_sWorkFolder.back() != L'/')
        m_sWorkFolder += L'/';
}

bool CComposerProject::IsHttps(const std::wstring &url)
{
    const QUrl address(QString::fromStdWString(url), QUrl::StrictMode);
    return address.isValid() && address.scheme() == QLatin1String("https") && !address.host().isEmpty();
}

std::string CComposerProject::ReadSignature(const std::string &text)
{
    const QByteArray words = QByteArray::fromStdString(text).simplified();
    // A signature text may carry a file name after the digest, so only the first word counts.
    // SHA-384 has 384 bits, at four bits a digit 96 digits; lower case matches what FileSha384
    // returns.
    const QByteArray first = words.left(words.indexOf(' ') < 0 ? words.size() : words.indexOf(' ')).toLower();
    if (first.size() != 96)
        return std::string();
    for (const char c : first) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return std::string();
    }
    return first.toStdString();
}

std::string CComposerProject::FileSha384(const std::wstring &path)
{
    QFile file(QString::fromStdWString(path));
    if (!file.open(QIODevice::ReadOnly))
        return std::string();
    QCryptographicHash hash(QCryptographicHash::Sha384);
    if (!hash.addData(&file))
        return std::string();
    return hash.result().toHex().toStdString();
}

bool CComposerProject::Fetch(const std::wstring &url, const std::string &digest)
{
    if (!IsHttps(url))
        return false;
    CHttpHelper http;
    http.DownloadFile(InstallerPath(), url, true);
    if (!http.IsSuccess())
        return false;
    // A file that cannot be read gives an empty text, which never equals the digest, because
    // DownloadInstaller stops before this call when the digest is empty.
    if (FileSha384(InstallerPath()) == digest)
        return true;
    // Code that is not the one published never runs.
    RemoveFileIfExists(InstallerPath());
    return false;
}

bool CComposerProject::DownloadInstaller(const SComposerInstallerSource &source)
{
    if (m_sWorkFolder.empty() || !QDir().mkpath(QString::fromStdWString(m_sWorkFolder)))
        return false;
    // An installer left by an earlier call goes first; otherwise a failure below would leave the
    // old one for RunInstaller to start.
    RemoveFileIfExists(InstallerPath());
    if (!IsHttps(source.signatureUrl))
        return false;
    CHttpHelper signature;
    signature.Get(source.signatureUrl);
    if (!signature.IsSuccess())
        return false;
    const std::string digest = ReadSignature(QString::fromStdWString(signature.GetResponse()).toStdString());
    if (digest.empty())
        return false;
    // Both addresses are held to the same digest, so the fallback must be byte for byte the
    // published installer. It is not contacted when the first fetch worked.
    return Fetch(source.installerUrl, digest) || (!source.fallbackUrl.empty() && Fetch(source.fallbackUrl, digest));
}

bool CComposerProject::RunInstaller()
{
    // A composer.phar of an earlier run does not count for this one.
    RemoveFileIfExists(PharPath());
    const bool ran = m_executor.Run(TaskArguments{InstallerFile}, m_sWorkFolder);
    // Removed whether the run worked or not, so a second RunInstaller needs a new
    // DownloadInstaller before it.
    RemoveFileIfExists(InstallerPath());
    return ran && QFileInfo(QString::fromStdWString(PharPath())).isFile();
}

bool CComposerProject::CreateProject(const std::wstring &package, const std::wstring &folder)
{
    // The bare phar name is enough because this run starts in the work folder. RequirePackage runs
    // inside the project, where that name would not be found, so it takes ScriptPath.
    const std::wstring script = m_sScript.empty() ? std::wstring(PharFile) : m_sScript;
    return m_executor.Run(TaskArguments{script, L"create-project", L"-n", L"--prefer-dist", package, folder},
                          m_sWorkFolder);
}

bool CComposerProject::RequirePackage(const std::wstring &package, const std::wstring &folder)
{
    return m_executor.Run(TaskArguments{ScriptPath(), L"require", L"-n", package}, folder);
}

} // namespace PluginLib
} // namespace TE
