#pragma once
// Turns an empty project folder into a Ubo application: the edition's release downloaded
// and unpacked without its top folder, the framework's own tool run where the edition
// needs it, the cookie key and the database settings written into the configuration
// files, the database user and the database made. Every failure throws
// CUboProjectExeption; what was done before it stays.

#include "PluginLib/TaskExecutor.h"

#include <QByteArray>
#include <QString>

#include <string>

namespace TE {
namespace SDK {
class IApplication;
}

namespace Ubo {

class CUboProjectWizard;

class CUboProjectCreator
{
public:
    // How long the framework's tool may run.
    static constexpr int ToolTimeoutMsecs = 10 * 60 * 1000;

    void Init(SDK::IApplication *app, const CUboProjectWizard *wizard);

    // Builds the application in folder; throws CUboProjectExeption.
    void Create(const std::wstring &folder);

    // The frameworks list entry of an edition ("ubo2b", "ubo2a", "ubo").
    static std::wstring ListEntry(const std::wstring &edition);
    // The archive address of the edition in the list text: the frameworks folder followed
    // by the entry's link; empty without a list, an entry, a link, or when it is not https.
    static std::wstring ReleaseUrl(const std::wstring &list, const std::wstring &edition);

    // The steps, in the order Create takes them.
    bool DownloadAndUnpack();
    void RunTool();
    void WriteSecretKey() const;
    void WriteUbo2Database() const;
    void WriteUbo1Database() const;

    // The Ubo 1 main configuration with its "db" entry put in a comment and the new
    // block after it; false (text untouched) when there is no entry to replace.
    static bool ReplaceUbo1Database(const QByteArray &text, const QString &block, QByteArray &result);
    // The new "db" entry of the Ubo 1 main configuration for the wizard's values.
    QString Ubo1DatabaseBlock() const;

    PluginLib::CTaskExecutor &GetExecutor() { return m_executor; }
    const std::wstring &GetFolder() const { return m_sFolder; }

private:
    std::wstring UserDataPath() const;
    // The file below the project folder.
    QString PathOf(const char *relative) const;

    SDK::IApplication *m_pApp = nullptr;
    const CUboProjectWizard *m_pValues = nullptr;
    std::wstring m_sFolder;
    PluginLib::CTaskExecutor m_executor;
};

} // namespace Ubo
} // namespace TE
