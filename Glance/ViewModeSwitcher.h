/*
 * Puts a thin layer between the user and CPreviewManager, which does the switching. The switcher
 * and the commands hold plain pointers to the manager, so it has to outlive their use. The two
 * command classes differ only in the text, name and key they hand to their base.
 */
#pragma once
// The "Code" and "Preview" buttons of one document window, and the two "&View"
// commands that toggle the active window.

#include "Interface/SDKImpl.h"

#include <QObject>

class QAction;

namespace TE {
namespace SDK {
class IChildFrame;
}

namespace Glance {

class CPreviewManager;

class CViewModeSwitcher : public QObject
{
    Q_OBJECT

public:
    CViewModeSwitcher(CPreviewManager *manager, SDK::IChildFrame *frame);

    void CheckCode();
    void CheckPreview();

public slots:
    void OnCodeMode();
    void OnPreviewMode();

private:
    void Repolish();

    // Not owned; the manager drops the switcher when this window reports its end.
    SDK::IChildFrame *m_pFrame = nullptr;
    CPreviewManager *m_pManager = nullptr;
    // Both actions belong to the toolbar and are null when the window has none.
    QAction *m_pCode = nullptr;
    QAction *m_pPreview = nullptr;
};

class CSwitchViewModeCmd : public SDK::CEmptyCmd
{
public:
    CSwitchViewModeCmd(CPreviewManager *manager, const std::wstring &text, const std::wstring &name, int key);

    SDK::HotKeys GetDefaultHotKeys() override;
    void Execute(int) override;
    void Update(SDK::ICommandUI *ui) override;
    std::wstring GetName() override { return m_sName; }
    std::wstring GetCategory() override { return L"View"; }

private:
    CPreviewManager *m_pManager = nullptr;
    std::wstring m_sName;
    int m_nKey = 0;
};

class CSwitchNextViewMode : public CSwitchViewModeCmd
{
public:
    explicit CSwitchNextViewMode(CPreviewManager *manager);
};

class CSwitchPrevViewMode : public CSwitchViewModeCmd
{
public:
    explicit CSwitchPrevViewMode(CPreviewManager *manager);
};

} // namespace Glance
} // namespace TE
