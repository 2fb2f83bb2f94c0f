#pragma once
// The main frame's own commands: full screen, move or clone a document window to the
// other tab group, and showing or hiding a toolbar; and the message box whose text may
// carry links.

#include "Interface/SDKImpl.h"

#include <QDialog>

class QLabel;
class QWidget;
class CMainFrame;

namespace TE {
namespace SDK {

class IMainFrame;

class CFullScreenCmd : public CEmptyCmd
{
public:
    CFullScreenCmd(const std::wstring &icon, IMainFrame *frame);
    void Execute(int) override;
    std::wstring GetName() override { return L"CFullScreenCmd"; }
    std::wstring GetCategory() override { return L"View"; }
    HotKeys GetDefaultHotKeys() override;

private:
    IMainFrame *m_pFrame = nullptr;
};

} // namespace SDK
} // namespace TE

class CMoveToOtherViewCmd : public TE::SDK::CEmptyCmd
{
public:
    explicit CMoveToOtherViewCmd(CMainFrame *frame);
    void Execute(int) override;
    void Update(TE::SDK::ICommandUI *ui) override;
    std::wstring GetName() override { return L"CMoveToOtherViewCmd"; }

private:
    CMainFrame *m_pFrame = nullptr;
};

class CCloneToOtherViewCmd : public TE::SDK::CEmptyCmd
{
public:
    explicit CCloneToOtherViewCmd(CMainFrame *frame);
    void Execute(int) override;
    void Update(TE::SDK::ICommandUI *ui) override;
    std::wstring GetName() override { return L"CCloneToOtherViewCmd"; }

private:
    CMainFrame *m_pFrame = nullptr;
};

class CShowHideTollBarCmd : public TE::SDK::CEmptyCmd
{
public:
    CShowHideTollBarCmd(const std::wstring &name, QWidget *toolBar);
    void Execute(int) override;
    void Update(TE::SDK::ICommandUI *ui) override;
    std::wstring GetName() override { return L"CShowHideTollBarCmd"; }

private:
    QWidget *m_pToolBar = nullptr;
};

// A modal box with a text that may carry links: markup (a text holding " href=") is shown
// as it is; any other text is shown literally, with its "http://" addresses as links.
class CHyperLinkMessageBox : public QDialog
{
public:
    CHyperLinkMessageBox(QWidget *parent, const std::wstring &text, int buttons, const std::wstring &title);

    // The rich text the label shows for text.
    static QString PrepareText(const QString &text);

    QLabel *GetLabel() const { return m_pLabel; }

private:
    QLabel *m_pLabel = nullptr;
};
