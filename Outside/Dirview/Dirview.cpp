/*
 * Holds the list of remote connections that the rest of the program looks up by name. An entry
 * either owns its CFileTransfer, and is then shown in the bar and written to the settings, or
 * merely points at a transfer object made elsewhere; m_pOwn tells the two apart throughout.
 * InitComponent loads the kept entries first and builds the bar only when the main frame reports
 * its creation. Later edits change the list, write the settings if a kept entry is concerned, and
 * then fire sigChanged.
 */
#include "Outside/Dirview/Dirview.h"

#include "Interface/IApplication.h"
#include "Interface/IDocBarManager.h"
#include "Interface/IMainFrame.h"
#include "Interface/IOutputBar.h"
#include "Outside/Dirview/ExplorerBar.h"
#include "Outside/Dirview/FileTransfer.h"

using TE::Dirview::CFileTransfer;
using TE::Dirview::SConnectionInfo;

class CDirview::CConnection final : public TE::SDK::IExplorerConnection
{
public:
    CConnection(const std::wstring &name, const std::wstring &base, TE::SDK::IFileTransfer *up)
        : m_name(name)
        , m_base(base)
        , m_pUploader(up)
    {}
    explicit CConnection(const SConnectionInfo &info)
        : m_name(info.name.toStdWString())
        , m_base(info.basePath.toStdWString())
        , m_pOwn(std::make_unique<CFileTransfer>(info))
    {
        // Points into m_pOwn, so both kinds of entry answer GetUploader the same way.
        m_pUploader = m_pOwn.get();
    }
    ~CConnection() override = default;
    std::wstring GetName() override { return m_name; }
    TE::SDK::IFileTransfer *GetUploader() override { return m_pUploader; }
    std::wstring GetBasePath() override { return m_base; }

    std::wstring m_name;
    std::wstring m_base;
    TE::SDK::IFileTransfer *m_pUploader = nullptr;
    // Set for the connections the user keeps.
    std::unique_ptr<CFileTransfer> m_pOwn;
};

CDirview::CDirview() = default;

CDirview::~CDirview()
{
    // The slot captures this, so it is disconnected before anything else goes.
    m_signals.clear();
    // The QPointer is null if Qt has already deleted the bar with its parent, and deleting null
    // does nothing.
    delete m_pBar.data();
}

void CDirview::InitComponent(TE::SDK::IApplication *app)
{
    CApplicationComponent::InitComponent(app);
    for (const SConnectionInfo &info : TE::Dirview::LoadConnections()) {
        // Of two stored entries with the same name the first wins, which keeps lookups by name
        // unambiguous.
        if (!FindServerByName(info.name.toStdWString())) {
            m_connections.push_back(std::make_unique<CConnection>(info));
            WireTransfer(m_connections.back()->m_pOwn.get());
        }
    }
    if (TE::SDK::IMainFrame *frame = app ? app->GetMainFrame() : nullptr)
        m_signals.emplace_back(
            frame->sigMainFrameCreated.connect([this](TE::SDK::IMainFrame *f) { OnMainFrameCreated(f); }));
}

void CDirview::OnMainFrameCreated(TE::SDK::IMainFrame *frame)
{
    TE::SDK::IDocBarManager *bars = frame ? frame->GetDocBarManager() : nullptr;
    // A repeated signal must not create a second bar.
    if (!bars || m_pBar)
        return;
    m_pBar = new TE::Dirview::CExplorerBar(this);
    m_pBar->setObjectName(QStringLiteral("ExplorerBar"));
    bars->CreateBar(L"Explorer", m_pBar, 0, 0);
}

QWidget *CDirview::GetBar() const
{
    return m_pBar.data();
}

void CDirview::Report(const QString &line, bool failure)
{
    if (m_lineSink)
        m_lineSink(line);
    TE::SDK::IMainFrame *frame = m_pApp ? m_pApp->GetMainFrame() : nullptr;
    if (TE::SDK::IOutputBar *output = frame ? frame->GetOutputBar() : nullptr)
        output->PostString(line.toStdWString(), failure ? 1 : 0);
}

// To be called once per new transfer: a second call would connect finished again and signal each
// download twice.
void CDirview::WireTransfer(CFileTransfer *transfer)
{
    transfer->SetLineSink([this](const QString &line, bool failure) { Report(line, failure); });
    transfer->SetStatusBar([this]() -> TE::SDK::IStatusBar * {
        // Looked up at each use, because transfers are wired in InitComponent before the main
        // frame has to exist.
        TE::SDK::IMainFrame *frame = m_pApp ? m_pApp->GetMainFrame() : nullptr;
        return frame ? frame->GetStatusBar() : nullptr;
    });
    // Downloaded files change what the project shows.
    QObject::connect(transfer, &CFileTransfer::finished, [this](bool download) {
        if (download)
            sigChanged();
    });
}

std::vector<std::wstring> CDirview::GetServersStringList()
{
    std::vector<std::wstring> names;
    for (const auto &c : m_connections)
        names.push_back(c->m_name);
    names.push_back(L"<Create new>");
    return names;
}

// The comparison is exact, including case. Entries sit behind unique_ptr, so the result stays
// valid while the list grows, until its entry is removed.
TE::SDK::IExplorerConnection *CDirview::FindServerByName(const std::wstring &name)
{
    for (const auto &c : m_connections) {
        if (c->m_name == name)
            return c.get();
    }
    return nullptr;
}

void CDirview::AddConnection(const std::wstring &name,
                             const std::wstring &basePath,
                             TE::SDK::IFileTransfer *uploader)
{
    if (auto *known = static_cast<CConnection *>(FindServerByName(name))) {
        known->m_base = basePath;
        known->m_pUploader = uploader;
        // Dropped after m_pUploader has moved on; from here GetConnections skips the entry.
        known->m_pOwn.reset();
    } else {
        m_connections.push_back(std::make_unique<CConnection>(name, basePath, uploader));
    }
    sigChanged();
}

void CDirview::RemoveConnection(const std::wstring &name)
{
    for (auto it = m_connections.begin(); it != m_connections.end(); ++it) {
        if ((*it)->m_name == name) {
            // Read before erase destroys the entry.
            const bool kept = (*it)->m_pOwn != nullptr;
            m_connections.erase(it);
            if (kept)
                Persist();
            sigChanged();
            return;
        }
    }
}

bool CDirview::SaveConnection(const SConnectionInfo &info, const QString &previous)
{
    const std::wstring name = info.name.toStdWString();
    // Without a previous name the entry of the same name is the one replaced. Renaming "A" to "B"
    // fails if "B" exists; otherwise "A" is looked up and renamed.
    const std::wstring old = previous.isEmpty() ? name : previous.toStdWString();
    if (info.name.trimmed().isEmpty() || name == L"<Create new>")
        return false;
    if (name != old && FindServerByName(name))
        return false;
    auto *known = static_cast<CConnection *>(FindServerByName(old));
    if (known && known->m_pOwn && known->m_pOwn->IsBusy())
        return false;
    if (known && known->m_pOwn) {
        known->m_name = name;
        known->m_base = info.basePath.toStdWString();
        // The transfer object survives an edit, so its wiring and pointers to it stay good.
        known->m_pOwn->SetInfo(info);
    } else {
        // An entry without its own transfer gives way to a new kept one at the end of the list;
        // listeners are signalled twice.
        if (known)
            RemoveConnection(old);
        m_connections.push_back(std::make_unique<CConnection>(info));
        WireTransfer(m_connections.back()->m_pOwn.get());
    }
    Persist();
    sigChanged();
    return true;
}

QVector<SConnectionInfo> CDirview::GetConnections() const
{
    QVector<SConnectionInfo> out;
    for (const auto &c : m_connections) {
        if (c->m_pOwn)
            out.push_back(c->m_pOwn->Info());
    }
    return out;
}

CFileTransfer *CDirview::GetTransfer(const QString &name) const
{
    for (const auto &c : m_connections) {
        // Null means either an unknown name or an entry whose transfers another object makes.
        if (c->m_name == name.toStdWString())
            return c->m_pOwn.get();
    }
    return nullptr;
}

void CDirview::Persist()
{
    // Writes the whole list, so it has to run after m_connections has changed.
    TE::Dirview::SaveConnections(GetConnections());
}
