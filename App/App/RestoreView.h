#pragma once
// The session store: the documents of the last session, written at close and opened
// again at the next start.

namespace TE {
namespace SDK {
class IApplication;
}
} // namespace TE

class CRestoreView
{
public:
    explicit CRestoreView(TE::SDK::IApplication *app);

    void RestoreSession();
    void RecordOpenDocuments();
    void WriteSession();

private:
    TE::SDK::IApplication *m_pApp = nullptr;
};
