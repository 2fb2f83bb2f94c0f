#pragma once
// The file explorer component: its remote connections (name, remote base path and the
// transfer object that uploads to it) and the signal that reports a change.

#include "Interface/IExplorer.h"
#include "Interface/SDKImpl.h"

#include <memory>

class CDirview : public TE::SDK::CApplicationComponent, public TE::SDK::IExplorer
{
public:
    CDirview();
    ~CDirview() override;
    std::wstring GetComponentName() override { return L"IExplorer"; }

    std::vector<std::wstring> GetServersStringList() override;
    TE::SDK::IExplorerConnection *FindServerByName(const std::wstring &name) override;

    // Adds or replaces a connection; the transfer object is not owned (may be null).
    void AddConnection(const std::wstring &name,
                       const std::wstring &basePath,
                       TE::SDK::IFileTransfer *uploader);
    void RemoveConnection(const std::wstring &name);

private:
    class CConnection;
    std::vector<std::unique_ptr<CConnection>> m_connections;
};
