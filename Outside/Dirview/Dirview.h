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
    // The explorer has no tree of its own yet: it keeps the path it was asked to show.
    void ShowFileInTree(const std::wstring &path, const std::wstring &) override { m_shown = path; }
    const std::wstring &GetShownPath() const { return m_shown; }

    // Adds or replaces a connection; the transfer object is not owned (may be null).
    void AddConnection(const std::wstring &name,
                       const std::wstring &basePath,
                       TE::SDK::IFileTransfer *uploader);
    void RemoveConnection(const std::wstring &name);

private:
    class CConnection;
    std::vector<std::unique_ptr<CConnection>> m_connections;
    std::wstring m_shown;
};
