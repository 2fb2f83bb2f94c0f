#pragma once
// The file explorer component: its remote connections (FTP, FTPS, SFTP), each with the
// transfer object that lists, uploads and downloads over it, the "Explorer" bar where
// the user keeps them, and the signal that reports a change.

#include "Interface/IExplorer.h"
#include "Interface/SDKImpl.h"
#include "Outside/Dirview/RemoteConnection.h"

#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

namespace TE {
namespace SDK {
class IMainFrame;
}
namespace Dirview {
class CExplorerBar;
class CFileTransfer;
} // namespace Dirview
} // namespace TE

class CDirview : public TE::SDK::CApplicationComponent, public TE::SDK::IExplorer
{
public:
    CDirview();
    ~CDirview() override;
    std::wstring GetComponentName() override { return L"IExplorer"; }
    // Reads the kept connections and, once the main frame exists, adds the bar.
    void InitComponent(TE::SDK::IApplication *app) override;

    std::vector<std::wstring> GetServersStringList() override;
    TE::SDK::IExplorerConnection *FindServerByName(const std::wstring &name) override;
    // The explorer has no tree of its own yet: it keeps the path it was asked to show.
    void ShowFileInTree(const std::wstring &path, const std::wstring &) override { m_shown = path; }
    const std::wstring &GetShownPath() const { return m_shown; }

    // Adds or replaces a connection whose transfers another object makes; the transfer
    // object is not owned (may be null). Not kept in the settings.
    void AddConnection(const std::wstring &name,
                       const std::wstring &basePath,
                       TE::SDK::IFileTransfer *uploader);
    void RemoveConnection(const std::wstring &name);

    // The connections the user keeps: added or replaced by name, kept in the settings
    // (the secrets for this run only). A rename gives the old name as previous.
    bool SaveConnection(const TE::Dirview::SConnectionInfo &info, const QString &previous = QString());
    QVector<TE::Dirview::SConnectionInfo> GetConnections() const;
    TE::Dirview::CFileTransfer *GetTransfer(const QString &name) const;
    // Lines of the transfers: the output bar when the program has one, and sink.
    void SetLineSink(std::function<void(const QString &)> sink) { m_lineSink = std::move(sink); }
    QWidget *GetBar() const;

private:
    class CConnection;
    void OnMainFrameCreated(TE::SDK::IMainFrame *frame);
    void Persist();
    // An error line of the output bar, or a status line when it reports no failure.
    void Report(const QString &line, bool failure);
    void WireTransfer(TE::Dirview::CFileTransfer *transfer);

    std::vector<std::unique_ptr<CConnection>> m_connections;
    std::wstring m_shown;
    QPointer<TE::Dirview::CExplorerBar> m_pBar;
    std::function<void(const QString &)> m_lineSink;
    std::vector<boost::signals2::scoped_connection> m_signals;
};
