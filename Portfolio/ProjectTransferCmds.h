#pragma once
// "Upload" and "Download": copy chosen files and folders between the project folder and
// the project's folder on its explorer connection. The commands let the user choose in
// CProjectUploadDlg, build the list of transfers and hand it to the connection's
// transfer object, which runs it in the background.

#include "Interface/IExplorer.h"
#include "Interface/SDKImpl.h"
#include "Portfolio/ProjectUploadDlg.h"

namespace TE {
namespace SDK {
class IApplication;
}
namespace Portfolio {

class CPortfolio;

// The remote root: the connection's prefix and the project's remote folder, which gets
// "/" as separator and at both ends ("www\site" -> prefix + "/www/site/").
std::wstring RemoteRoot(const std::wstring &prefix, const std::wstring &folder);

class CTransferPrjCmd : public SDK::CEmptyCmd, public CTransferFilesGetter
{
public:
    CTransferPrjCmd(SDK::IApplication *app, CPortfolio *model, const std::wstring &text, const std::wstring &icon)
        : CEmptyCmd(text, icon, 0)
        , m_pApp(app)
        , m_pModel(model)
    {}
    std::wstring GetCategory() override { return L"Project"; }
    void Update(SDK::ICommandUI *ui) override;

    // The title of the active document; empty when there is none.
    virtual std::wstring GetContextPath();

protected:
    // Checks the connection and finds its transfer object; false (after a message, or
    // silently without a project folder) when the command cannot go on.
    bool Prepare(std::wstring &folder, SDK::IFileTransfer *&transfer, std::wstring &root);
    // The chosen path relative to the project folder, "/" separated; empty for none.
    std::wstring ContextPath(const std::wstring &folder);

    SDK::IApplication *m_pApp;
    CPortfolio *m_pModel;
};

class CUploadPrjCmd : public CTransferPrjCmd
{
public:
    CUploadPrjCmd(SDK::IApplication *app, CPortfolio *model, const std::wstring &icon)
        : CTransferPrjCmd(app, model, L"Upload", icon)
    {}
    SDK::HotKeys GetDefaultHotKeys() override;
    std::wstring GetName() override { return L"CUploadPrjCmd"; }
    void Execute(int) override;
    void GetFiles(const std::wstring &folder, SDK::TransferTree &tree, bool recursive) override;
};

class CDownloadPrjCmd : public CTransferPrjCmd
{
public:
    CDownloadPrjCmd(SDK::IApplication *app, CPortfolio *model, const std::wstring &icon)
        : CTransferPrjCmd(app, model, L"Download", icon)
    {}
    SDK::HotKeys GetDefaultHotKeys() override;
    std::wstring GetName() override { return L"CDownloadPrjCmd"; }
    void Execute(int) override;
    void GetFiles(const std::wstring &folder, SDK::TransferTree &tree, bool recursive) override;

protected:
    SDK::IFileTransfer *m_pTransfer = nullptr;
};

class CUploadPrjNoHotkeyCmd : public CUploadPrjCmd
{
public:
    using CUploadPrjCmd::CUploadPrjCmd;
    SDK::HotKeys GetDefaultHotKeys() override { return {}; }
    std::wstring GetName() override { return L"CUploadPrjNoHotkeyCmd"; }
    std::wstring GetCategory() override { return L"-"; }
    std::wstring GetContextPath() override { return std::wstring(); }
};

class CDownloadPrjNoHotkeyCmd : public CDownloadPrjCmd
{
public:
    using CDownloadPrjCmd::CDownloadPrjCmd;
    SDK::HotKeys GetDefaultHotKeys() override { return {}; }
    std::wstring GetName() override { return L"CDownloadPrjNoHotkeyCmd"; }
    std::wstring GetCategory() override { return L"-"; }
    std::wstring GetContextPath() override { return std::wstring(); }
};

} // namespace Portfolio
} // namespace TE
