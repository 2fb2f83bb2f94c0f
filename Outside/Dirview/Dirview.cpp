#include "Outside/Dirview/Dirview.h"

class CDirview::CConnection final : public TE::SDK::IExplorerConnection
{
public:
    CConnection(const std::wstring &name, const std::wstring &base, TE::SDK::IFileTransfer *up)
        : m_name(name)
        , m_base(base)
        , m_pUploader(up)
    {}
    ~CConnection() override = default;
    std::wstring GetName() override { return m_name; }
    TE::SDK::IFileTransfer *GetUploader() override { return m_pUploader; }
    std::wstring GetBasePath() override { return m_base; }

    std::wstring m_name;
    std::wstring m_base;
    TE::SDK::IFileTransfer *m_pUploader;
};

CDirview::CDirview() = default;
CDirview::~CDirview() = default;

std::vector<std::wstring> CDirview::GetServersStringList()
{
    std::vector<std::wstring> names;
    for (const auto &c : m_connections)
        names.push_back(c->m_name);
    names.push_back(L"<Create new>");
    return names;
}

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
    } else {
        m_connections.push_back(std::make_unique<CConnection>(name, basePath, uploader));
    }
    sigChanged();
}

void CDirview::RemoveConnection(const std::wstring &name)
{
    for (auto it = m_connections.begin(); it != m_connections.end(); ++it) {
        if ((*it)->m_name == name) {
            m_connections.erase(it);
            sigChanged();
            return;
        }
    }
}
