#pragma once
// Visual styles: the built-in styles of "Data/Styles" and the user's own in
// "userstyles", the style applied to the whole program, the "Visual Style" menu, and
// copying, deleting, editing and importing styles for the preferences page.

#include "Interface/IAppLookManager.h"
#include "Interface/IMenu.h"
#include "Interface/SDKImpl.h"

#include <QObject>
#include <QString>

#include <boost/signals2/connection.hpp>

#include <map>

namespace TE {
namespace SDK {
class IApplication;
class IMainFrame;
} // namespace SDK
} // namespace TE

class CAppLookManager : public QObject, public TE::SDK::IAppLookManager
{
    Q_OBJECT

public:
    using StyleTable = std::map<QString, QString>;

    CAppLookManager(TE::SDK::IMainFrame *frame, TE::SDK::IApplication *app);
    ~CAppLookManager() override;

    void LoadStyles();
    void FillStylesMenu(TE::SDK::MenuItemPtr viewMenu);
    void RebuildStylesMenu();
    void ApplyStyle(const QString &name, bool raiseSignal);
    // While held, a style applied is the current one at once (its name, parameters and
    // folder), but its sheet is set on the application, and sigStyleChanged raised, only
    // when released: the main frame builds its bars meanwhile, and a widget moved into a
    // window under a style sheet is styled again with all it holds, each bar several
    // times on its way into its dock. Holds do not nest.
    void HoldStyleSheet();
    void ReleaseStyleSheet();

    QString GetCurrentStyle() const { return m_sCurrent; }
    StyleTable GetStyles() const { return m_styles; }
    bool IsUserStyle(const QString &name) const;

    bool CopyStyle(const QString &source, const QString &newName);
    bool DeleteStyle(const QString &name);
    bool EditStyle(const QString &name);
    // The imported style's name; empty when nothing was imported.
    QString ImportStyle();

    QString GetStyleFolder() override;
    SStyleParams GetStyleInfo() override;

    // The user's styles folder, "userstyles" in the user data folder (no trailing "/").
    QString UserStylesFolder() const;

private:
    void ScanStyles(const QString &folder, bool builtIn);
    void ShowError(const QString &text);

    TE::SDK::IMainFrame *m_pFrame = nullptr;
    TE::SDK::IApplication *m_pApp = nullptr;
    StyleTable m_styles;
    QString m_sCurrent;
    SStyleParams m_params;
    bool m_bSheetHeld = false;
    // The sheet applied while held (null for none), and whether the signal is due.
    QString m_sHeldSheet;
    bool m_bSignalHeld = false;
    TE::SDK::MenuItemPtr m_pStylesMenu;
    boost::signals2::scoped_connection m_screenChanged;
};

// Holds the manager's sheet back (HoldStyleSheet) until Release or the end of its scope,
// also when what runs meanwhile throws.
class CHeldStyleSheet
{
public:
    explicit CHeldStyleSheet(CAppLookManager *manager)
        : m_pManager(manager)
    {
        m_pManager->HoldStyleSheet();
    }
    ~CHeldStyleSheet() { Release(); }
    CHeldStyleSheet(const CHeldStyleSheet &) = delete;
    CHeldStyleSheet &operator=(const CHeldStyleSheet &) = delete;

    void Release()
    {
        if (m_pManager)
            m_pManager->ReleaseStyleSheet();
        m_pManager = nullptr;
    }

private:
    CAppLookManager *m_pManager;
};

// One style of the "Visual Style" menu: applies it, checked while it is current.
class CChangeAppLookCmd : public TE::SDK::CEmptyCmd
{
public:
    CChangeAppLookCmd(const QString &style, CAppLookManager *manager);
    void Execute(int param) override;
    void Update(TE::SDK::ICommandUI *ui) override;
    std::wstring GetName() override { return L"CChangeAppLookCmd"; }

private:
    QString m_sStyle;
    CAppLookManager *m_pManager;
};

class CRefreshStyleCmd : public TE::SDK::CEmptyCmd
{
public:
    explicit CRefreshStyleCmd(CAppLookManager *manager);
    void Execute(int param) override;
    std::wstring GetName() override { return L"CRefreshStyleCmd"; }
    std::wstring GetCategory() override { return L"View"; }

private:
    CAppLookManager *m_pManager;
};

// Opens the preferences dialog on the visual styles page.
class CStylePreferencesCmd : public TE::SDK::CEmptyCmd
{
public:
    explicit CStylePreferencesCmd(TE::SDK::IApplication *app);
    void Execute(int param) override;
    std::wstring GetName() override { return L"CStylePreferencesCmd"; }

private:
    TE::SDK::IApplication *m_pApp;
};
