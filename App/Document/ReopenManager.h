#pragma once
// Notices files that another program changed on disk while they are open here, and
// offers to load them again.

#include "Interface/IReopenManager.h"
#include "Interface/ITimerController.h"

#include <boost/signals2/connection.hpp>

#include <QString>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace TE {
namespace SDK {
class IApplication;
class IDocManager;
class IDocument;
class IStandartDocument;
class IView;
} // namespace SDK
} // namespace TE

class CReopenManager : public TE::SDK::IReopenManager, public TE::SDK::ITimerHandler
{
public:
    CReopenManager() = default;
    ~CReopenManager() override;
    CReopenManager(const CReopenManager &) = delete;
    CReopenManager &operator=(const CReopenManager &) = delete;

    // CRC-32 (IEEE 802.3) of the file's bytes; false (and 0) when it cannot be read.
    static bool FileChecksum(const QString &path, uint32_t &checksum);

    void Init(TE::SDK::IDocManager *docManager, TE::SDK::IApplication *app);
    void OnViewCreate(TE::SDK::IView *view);

    void Lock() override;
    void Unlock() override;
    // Checks 500 ms after the last request; while locked the request waits for Unlock.
    void RequestCheck(int reserved);
    void UnignoreFile(const std::wstring &path);
    void IgnoreFile(const std::wstring &path);
    void ForgetFile(const std::wstring &path);

    void Watch(TE::SDK::IStandartDocument *document);
    void Unwatch(TE::SDK::IDocument *document);
    void OnSaved(TE::SDK::IDocument *document);
    bool IsWatched(TE::SDK::IStandartDocument *document) const { return m_watches.count(document) != 0; }

    // The check itself: hidden documents reload at once, the others after one question.
    void CheckFiles();

    void OnTimer() override;
    int GetInterval() override { return 500; }
    std::wstring GetName() override { return L"ReopenManager"; }

private:
    struct SWatch
    {
        TE::SDK::IStandartDocument *pDocument = nullptr;
        uint32_t nChecksum = 0;
        std::vector<boost::signals2::scoped_connection> connections;
    };

    TE::SDK::ITimerController *TimerController() const;
    // Reloads a shown document and puts its caret back where it was, within the new text.
    static void ReloadKeepingCaret(TE::SDK::IStandartDocument *document);

    TE::SDK::IDocManager *m_pDocManager = nullptr;
    std::map<TE::SDK::IStandartDocument *, SWatch> m_watches;
    std::vector<std::wstring> m_ignored;
    int32_t m_nCheckPending = 0;
    int32_t m_nLocked = 0;
    TE::SDK::IApplication *m_pApp = nullptr;
    std::vector<boost::signals2::scoped_connection> m_connections;
};
