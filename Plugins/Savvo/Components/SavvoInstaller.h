#pragma once
// "Install Savvo": one wizard page, then the engine's release downloaded from the
// frameworks list and its library unpacked into a folder of the user's choice, that
// folder added to the include path of a php.ini, and the engine's working folders, a
// starter template and a bootstrap file ("savvo_setup.php") made in the project.

#include "Interface/IWizardHandler.h"
#include "Interface/SDKImpl.h"
#include "PluginLib/Framework/Creator/ReleaseSource.h"

#include <QByteArray>
#include <QString>

#include <string>

namespace TE {
namespace SDK {
class IApplication;
}

namespace Savvo {

class CSavvoInstaller final : public SDK::IWizardHandler
{
public:
    void Init(SDK::IApplication *app) { m_pApp = app; }

    // The page filled with the open project's folder and name, run in the wizard dialog.
    void ShowWizard();

    std::wstring OnFinish(std::wstring resultXml) override;
    void SetResult(std::wstring) override {}
    void OnControlChanged(std::wstring, std::wstring, SDK::IHTMLWizard *) override {}

    // The page XML for the version, project folder and project name.
    static std::wstring PageXml(const std::wstring &version, const std::wstring &folder, const std::wstring &name);

    // The archive's address from the frameworks list (fresh: the frameworks folder and
    // "link"; the saved copy: "bkurl"); empty when there is none or it is not https.
    // check receives the entry's size and digest.
    std::wstring GetDownloadInfo(PluginLib::SReleaseCheck *check = nullptr) const;
    // The release into the engine directory: the archive's top folder dropped, only what
    // lies below "libs/" kept. False when nothing could be fetched or unpacked.
    bool DownloadAndUnpack() const;
    // The engine directory joined to every uncommented quoted include_path of
    // <php.ini directory>/php.ini. False when the file cannot be read or written.
    bool AddToPhpIni() const { return AddToPhpIni(m_sPhpIniDir, m_sEngineDir); }
    static bool AddToPhpIni(const std::wstring &phpIniDir, const std::wstring &engineDir);
    // templates, templates_c, configs and cache below the folders root, then
    // templates/index.tpl and the bootstrap file when they are not there yet.
    void CreateFolders() const;
    void WriteSetupFile() const;

    // The bootstrap file's text, and the class it defines ("Savvo_" and the name with
    // every character outside [A-Za-z0-9_] made "_").
    static QString SetupText(const QString &engineDir, const QString &foldersRoot, const QString &name);
    static QString ClassName(const QString &name);
    // The starter template.
    static QByteArray StarterTemplate();
    // path as a php.ini double-quoted value reads it back.
    static QString IniQuoted(const QString &path);

    const std::wstring &GetFrameworksList() const { return m_sFrameworksList; }

private:
    void ReadPage(const std::wstring &name, const std::wstring &value);

    int m_nDownload = 0;
    int m_nAddToIni = 0;
    std::wstring m_sProjectName;
    std::wstring m_sEngineDir;
    std::wstring m_sFoldersRoot;
    std::wstring m_sPhpIniDir;
    SDK::IApplication *m_pApp = nullptr;
    std::wstring m_sFrameworksList;
};

// "Plug&ins" > "Savvo" > "Install Savvo".
class CSavvoInstallCmd final : public SDK::CEmptyCmd
{
public:
    explicit CSavvoInstallCmd(CSavvoInstaller *installer)
        : CEmptyCmd(L"Install Savvo", std::wstring(), 0)
        , m_pInstaller(installer)
    {}
    void Execute(int) override { m_pInstaller->ShowWizard(); }
    std::wstring GetName() override { return L"CSavvoInstallCmd"; }

private:
    CSavvoInstaller *m_pInstaller;
};

} // namespace Savvo
} // namespace TE
