/*
 * Declares a small hierarchy of editor commands. The shared base keeps the application pointer and
 * the default hot keys; one branch adds a dialog runner, the other a search engine, and the final
 * classes supply Execute. Go to line stands outside that hierarchy and keeps its own application
 * pointer. No class here declares a destructor, so the raw pointers are borrowed and must stay
 * valid for as long as the commands use them.
 */
#pragma once
// The seven search commands: find, replace, find and replace in files open the dialog;
// find next and previous run the engine; go to line moves the caret.

#include "Interface/SDKImpl.h"

class CFRDlgRunner;
class CFindReplCmp;

namespace TE {
namespace SDK {
class IApplication;
}
} // namespace TE

class CBaseSearchCommand : public TE::SDK::CEmptyCmd
{
public:
    CBaseSearchCommand(TE::SDK::IApplication *app, const std::wstring &text, const std::wstring &icon,
                       const TE::SDK::HotKeys &hotKeys);
    std::wstring GetName() override { return L"CBaseSearchCommand"; }
    std::wstring GetCategory() override { return L"Find/Replace"; }
    // The keys are fixed by the constructor, so the derived search commands pass theirs up instead
    // of overriding this.
    TE::SDK::HotKeys GetDefaultHotKeys() override { return m_hotKeys; }

protected:
    int DocumentCount() const;

    TE::SDK::IApplication *m_pApp;
    TE::SDK::HotKeys m_hotKeys;
};

// Holds the runner for the four commands that work through the dialog; Execute is left to them.
class CBaseDlgSearchCommand : public CBaseSearchCommand
{
public:
    CBaseDlgSearchCommand(TE::SDK::IApplication *app, CFRDlgRunner *runner, const std::wstring &text,
                          const std::wstring &icon, const TE::SDK::HotKeys &hotKeys);
    std::wstring GetName() override { return L"CBaseDlgSearchCommand"; }

protected:
    CFRDlgRunner *m_pRunner;
};

class CBaseIterFindCommand : public CBaseSearchCommand
{
public:
    CBaseIterFindCommand(TE::SDK::IApplication *app, CFindReplCmp *finder, const std::wstring &text,
                         const std::wstring &icon, const TE::SDK::HotKeys &hotKeys);
    std::wstring GetName() override { return L"CBaseIterFindCommand"; }
    // Find next and find previous declare no Update of their own, so this one decides the state of
    // both.
    void Update(TE::SDK::ICommandUI *ui) override;

protected:
    // A selection becomes the find text of a plain search in the current document.
    void TakeSelection();
    // The flag picks the direction, so one routine can serve both iterating commands.
    void Run(bool backwards);

    CFindReplCmp *m_pFinder;
};

class CFindCommand final : public CBaseDlgSearchCommand
{
public:
    CFindCommand(TE::SDK::IApplication *app, CFRDlgRunner *runner);
    std::wstring GetName() override { return L"CFindCommand"; }
    void Execute(int) override;
    void Update(TE::SDK::ICommandUI *ui) override;
};

class CReplaceCommand final : public CBaseDlgSearchCommand
{
public:
    CReplaceCommand(TE::SDK::IApplication *app, CFRDlgRunner *runner);
    std::wstring GetName() override { return L"CReplaceCommand"; }
    void Execute(int) override;
    void Update(TE::SDK::ICommandUI *ui) override;
};

// Unlike CFindCommand and CReplaceCommand, this class and CReplaceAllCommand declare no Update and
// keep the inherited one.
class CFindAllCommand final : public CBaseDlgSearchCommand
{
public:
    CFindAllCommand(TE::SDK::IApplication *app, CFRDlgRunner *runner);
    std::wstring GetName() override { return L"CFindAllCommand"; }
    void Execute(int) override;
};

class CReplaceAllCommand final : public CBaseDlgSearchCommand
{
public:
    CReplaceAllCommand(TE::SDK::IApplication *app, CFRDlgRunner *runner);
    std::wstring GetName() override { return L"CReplaceAllCommand"; }
    void Execute(int) override;
};

class CFindNextCommand final : public CBaseIterFindCommand
{
public:
    CFindNextCommand(TE::SDK::IApplication *app, CFindReplCmp *finder);
    std::wstring GetName() override { return L"CFindNextCommand"; }
    void Execute(int) override;
};

class CFindPreviousCommand final : public CBaseIterFindCommand
{
public:
    CFindPreviousCommand(TE::SDK::IApplication *app, CFindReplCmp *finder);
    std::wstring GetName() override { return L"CFindPreviousCommand"; }
    void Execute(int) override;
};

// Derives from CEmptyCmd directly because it needs neither the runner nor the engine; its category
// is repeated here to match the other commands.
class CGoToLineCommand final : public TE::SDK::CEmptyCmd
{
public:
    explicit CGoToLineCommand(TE::SDK::IApplication *app);
    std::wstring GetCategory() override { return L"Find/Replace"; }
    TE::SDK::HotKeys GetDefaultHotKeys() override;
    void Execute(int) override;

private:
    TE::SDK::IApplication *m_pApp;
};
