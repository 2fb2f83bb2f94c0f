#pragma once
// The standard file commands of the "&File" menu, the main context menu and the main
// toolbar, and the About command.

#include "Interface/SDKImpl.h"
#include "nativedlg/nativedlg.h"

#include <QString>

#include <string>

namespace TE {
namespace SDK {
class IApplication;
}
} // namespace TE

// A command with a fixed text and one default hotkey.
class CSendMessageCommand : public TE::SDK::ICommand
{
public:
    CSendMessageCommand(const std::wstring &text, int value);
    CSendMessageCommand(const std::wstring &text, int value, int key, int modifiers);
    ~CSendMessageCommand() override;

    void Release() override { delete this; }
    TE::SDK::HotKeys GetDefaultHotKeys() override { return {m_hotKey}; }
    std::wstring GetText() override { return m_sText; }
    std::wstring GetIcon() override { return {}; }
    void Execute(int) override {}
    void Update(TE::SDK::ICommandUI *) override {}
    std::wstring GetName() override { return L"CSendMessageCommand"; }
    std::wstring GetCategory() override { return L"-"; }
    int GetOwnerID() override { return 0; }
    int GetExtData() override { return -1; }
    void SetRemoved(int removed) override { m_nRemoved = removed; }
    int IsRemoved() override { return m_nRemoved; }

    int m_nValid = TE::Base::IBase::Alive;

private:
    std::wstring m_sText;
    TE::SDK::SHotKey m_hotKey;
    int m_nRemoved = 0;
};

class COpenDocCommand : public TE::SDK::ICommand
{
public:
    explicit COpenDocCommand(TE::SDK::IApplication *app);
    ~COpenDocCommand() override;

    void Release() override { delete this; }
    TE::SDK::HotKeys GetDefaultHotKeys() override;
    std::wstring GetText() override { return L"&Open File..."; }
    std::wstring GetIcon() override { return L"main_02"; }
    void Execute(int) override;
    void Update(TE::SDK::ICommandUI *) override {}
    std::wstring GetName() override { return L"COpenDocCommand"; }
    std::wstring GetCategory() override { return L"File"; }
    int GetOwnerID() override { return 0; }
    int GetExtData() override { return -1; }
    void SetRemoved(int removed) override { m_nRemoved = removed; }
    int IsRemoved() override { return m_nRemoved; }

    // Tests put their own dialog in place of the library's; null restores the library.
    static void SetOpenFilesForTesting(OpenFilesFn openFiles);
    // "All Files (*.*)|*.*|" followed by one entry per file type that has extensions.
    static std::wstring BuildFilter(TE::SDK::IApplication *app);
    // The library file, in the application folder.
    static std::wstring LibraryPath(TE::SDK::IApplication *app);

    int m_nValid = TE::Base::IBase::Alive;

private:
    TE::SDK::IApplication *m_pApp;
    int m_nRemoved = 0;
};

class CSaveCommand : public CSendMessageCommand
{
public:
    explicit CSaveCommand(TE::SDK::IApplication *app);
    std::wstring GetName() override { return L"CSaveCommand"; }
    std::wstring GetCategory() override { return L"File"; }
    std::wstring GetIcon() override { return L"main_03"; }
    void Execute(int) override;
    void Update(TE::SDK::ICommandUI *ui) override;

private:
    TE::SDK::IApplication *m_pApp;
};

class CSaveASCommand : public CSendMessageCommand
{
public:
    explicit CSaveASCommand(TE::SDK::IApplication *app);
    std::wstring GetName() override { return L"CSaveASCommand"; }
    std::wstring GetCategory() override { return L"File"; }
    void Execute(int) override;
    void Update(TE::SDK::ICommandUI *ui) override;

private:
    TE::SDK::IApplication *m_pApp;
};

class CSaveAllCommand : public CSendMessageCommand
{
public:
    explicit CSaveAllCommand(TE::SDK::IApplication *app);
    std::wstring GetName() override { return L"CSaveAllCommand"; }
    std::wstring GetCategory() override { return L"File"; }
    std::wstring GetIcon() override { return L"main_04"; }
    void Execute(int) override;
    void Update(TE::SDK::ICommandUI *ui) override;

private:
    TE::SDK::IApplication *m_pApp;
};

class CCloseCommand : public CSendMessageCommand
{
public:
    explicit CCloseCommand(TE::SDK::IApplication *app);
    std::wstring GetName() override { return L"CCloseCommand"; }
    std::wstring GetCategory() override { return L"File"; }
    void Execute(int) override;
    void Update(TE::SDK::ICommandUI *ui) override;

private:
    TE::SDK::IApplication *m_pApp;
};

class CCloseAllCommand : public TE::SDK::CEmptyCmd
{
public:
    explicit CCloseAllCommand(TE::SDK::IApplication *app);
    std::wstring GetName() override { return L"CCloseAllCommand"; }
    std::wstring GetCategory() override { return L"File"; }
    void Execute(int) override;

protected:
    CCloseAllCommand(TE::SDK::IApplication *app, const std::wstring &text);
    TE::SDK::IApplication *m_pApp;
};

// Shares the name of Close All; the text tells the two apart.
class CCloseAllButThisCommand : public CCloseAllCommand
{
public:
    explicit CCloseAllButThisCommand(TE::SDK::IApplication *app);
    void Execute(int) override;
};

class CExitCommand : public CSendMessageCommand
{
public:
    CExitCommand();
    std::wstring GetName() override { return L"CExitCommand"; }
    std::wstring GetCategory() override { return L"File"; }
    void Execute(int) override;
};

class CAboutCmd : public CSendMessageCommand
{
public:
    CAboutCmd(TE::SDK::IApplication *app, const std::wstring &icon);
    std::wstring GetName() override { return L"CAboutCmd"; }
    std::wstring GetIcon() override { return m_sIcon; }
    void Execute(int) override;

private:
    TE::SDK::IApplication *m_pApp;
    std::wstring m_sIcon;
};

// Reloads the active document in the encoding chosen in the encoding dialog, keeping
// its caret and remote location.
class CChangeEncoding : public TE::SDK::CEmptyCmd
{
public:
    CChangeEncoding(TE::SDK::IApplication *app, const std::wstring &icon);
    std::wstring GetName() override { return L"CChangeEncoding"; }
    std::wstring GetCategory() override { return L"File"; }
    TE::SDK::HotKeys GetDefaultHotKeys() override;
    void Execute(int) override;
    void Update(TE::SDK::ICommandUI *ui) override;

private:
    TE::SDK::IApplication *m_pApp;
};

// Copies the active document's name, folder, or both to the editor's clipboard. Always
// enabled: with no document it does nothing.
class CCopyFileNameCommand : public TE::SDK::CEmptyCmd
{
public:
    enum Part { Name, Path, NameAndPath };
    CCopyFileNameCommand(TE::SDK::IApplication *app, Part part);
    std::wstring GetName() override;
    void Execute(int) override;
    // What the command copies for a document of that title.
    static QString CopiedText(Part part, const std::wstring &title, bool standard);

private:
    TE::SDK::IApplication *m_pApp;
    Part m_part;
};
