#pragma once
// The "Recent Files" and "Recent Projects" sub-menus: one command per entry of the
// recent lists, rebuilt whenever a list changes. The recent files also fill the
// drop-down of the main toolbar's open button.

#include "Interface/SDKImpl.h"

#include <boost/signals2/connection.hpp>

#include <memory>
#include <set>
#include <string>
#include <vector>

class QObject;

namespace TE {
namespace Portfolio {
class IPortfolio;
}
namespace SDK {
class IApplication;
class ICommandsStorage;
class IMainFrame;
} // namespace SDK
namespace Encoding {
class IEnc;
}
} // namespace TE

class CRecentDocs
{
public:
    explicit CRecentDocs(TE::SDK::IApplication *app);
    CRecentDocs(const CRecentDocs &) = delete;
    CRecentDocs &operator=(const CRecentDocs &) = delete;

    // Rebuilds the command list and the menus from the recent list.
    virtual void Rebuild() = 0;
    virtual ~CRecentDocs();
    virtual void Open(const std::wstring &tsFileName,
                      TE::Encoding::IEnc *encoding,
                      const std::wstring &remotePath)
        = 0;

    // What an entry's command runs. Rebuilding while it runs would delete the very menu
    // action being triggered, so rebuilds asked for meanwhile wait until it is over.
    void OpenEntry(const std::wstring &name, TE::Encoding::IEnc *encoding, const std::wstring &remotePath);
    // Tells the commands of the two lists apart, so one path in both keeps two commands.
    virtual int GetOwnerID() const = 0;

    const std::vector<TE::SDK::ICommand *> &GetCommands() const { return m_commands; }

    int m_nValid = TE::Base::IBase::Alive;

protected:
    // True (and the rebuild noted for later) while an entry is being opened.
    bool DeferRebuild();
    // Fills the menu node at path with the command list.
    void FillMenu(const std::vector<std::wstring> &path);
    // Drops the first command showing exactly that path, then rebuilds.
    void RemoveEntry(const std::wstring &path);
    // The entry's command; one the commands storage already holds is used instead.
    TE::SDK::ICommand *
    MakeCommand(const std::wstring &text, TE::Encoding::IEnc *encoding, const std::wstring &remotePath);
    TE::SDK::IMainFrame *Frame() const;

    TE::SDK::IApplication *m_pApp = nullptr;
    std::vector<TE::SDK::ICommand *> m_commands;
    TE::SDK::ICommandsStorage *m_pCommandsStorage = nullptr;
    std::vector<boost::signals2::scoped_connection> m_connections;

private:
    int m_nOpening = 0;
    bool m_bRebuildPending = false;
    // Context of the postponed rebuild: it goes with this object.
    std::unique_ptr<QObject> m_pContext;
};

class CRecentFiles final : public CRecentDocs
{
public:
    explicit CRecentFiles(TE::SDK::IApplication *app);
    ~CRecentFiles() override;

    void Rebuild() override;
    void Open(const std::wstring &tsFileName,
              TE::Encoding::IEnc *encoding,
              const std::wstring &remotePath) override;
    int GetOwnerID() const override { return 1; }

    // A record left out of the menu when nothing exists at it: a local path (a drive
    // letter, or an absolute path that is not a network "//host" one). Network paths stay
    // listed even when they cannot be reached.
    static bool IsLeftOutWhenMissing(const std::wstring &path);

private:
    // Network entries that failed to open; they come back once they exist again.
    std::set<std::wstring> m_failed;
};

class CRecentProjects final : public CRecentDocs
{
public:
    explicit CRecentProjects(TE::SDK::IApplication *app);
    ~CRecentProjects() override;

    void Rebuild() override;
    void Open(const std::wstring &tsFileName,
              TE::Encoding::IEnc *encoding,
              const std::wstring &remotePath) override;
    int GetOwnerID() const override { return 2; }

private:
    void OnMainFrameLoaded();
    // The project model; null without the project component.
    TE::Portfolio::IPortfolio *Portfolio() const;
};

// The command of one entry: its text is the full path the menu shows.
class CRecentCmd final : public TE::SDK::CEmptyCmd
{
public:
    CRecentCmd(CRecentDocs *owner,
               const std::wstring &path,
               TE::Encoding::IEnc *encoding,
               const std::wstring &remotePath);

    std::wstring GetName() override { return L"CRecentCmd"; }
    std::wstring GetCategory() override { return L"-"; }
    void Execute(int) override;
    int GetOwnerID() override;

    CRecentDocs *GetOwner() const { return m_pOwner; }

private:
    CRecentDocs *m_pOwner;
    TE::Encoding::IEnc *m_pEncoding;
    std::wstring m_sRemotePath;
    int m_nOwnerID = 0;
};
