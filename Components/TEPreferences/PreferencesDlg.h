#pragma once
// The preferences dialog: a tree of sections and pages, the chosen page beside it and
// "&OK", "&Cancel", "&Apply", "&Default" below. Pages are built when shown; edits are
// committed through the preferences manager.

#include "Lib/DialogWithOnlineHelp.h"

#include <QFont>
#include <QSize>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <string>
#include <vector>

class QAbstractButton;
class QDialogButtonBox;
class QVBoxLayout;

namespace TE {
namespace SDK {

class IApplication;
class IASManager;
class IPreferenceTab;
class CASManager;

// A tree item; page items carry their page, section items none.
class CPrefSectionsTreewidgetItem : public QTreeWidgetItem
{
public:
    explicit CPrefSectionsTreewidgetItem(const QString &text, IPreferenceTab *tab = nullptr);

    IPreferenceTab *GetTab() const { return m_pTab; }
    void SetTab(IPreferenceTab *tab) { m_pTab = tab; }

private:
    IPreferenceTab *m_pTab;
};

class CPrefSectionsTreeWidget : public QTreeWidget
{
    Q_OBJECT

public:
    explicit CPrefSectionsTreeWidget(QWidget *parent);

    // The first top-level item of that text (a section or a top-level page).
    CPrefSectionsTreewidgetItem *FindTopLevel(const QString &text) const;

signals:
    void sigPageSelected(CPrefSectionsTreewidgetItem *item);

public slots:
    void OnSelChanged();

protected:
    // Up/Down and Page Up/Page Down go from page to page, over the section headers.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void MoveUp();
    void MoveDown();
};

// The area of one page; passes the focus on to its first child.
class CPreferencesArea : public QWidget
{
    Q_OBJECT

public:
    explicit CPreferencesArea(QWidget *parent = nullptr);

protected:
    void focusInEvent(QFocusEvent *event) override;
};

class CTEPreferencesDlg : public CDialogWithOnlineHelp
{
    Q_OBJECT

public:
    CTEPreferencesDlg(QWidget *mainWindow, IApplication *app);
    ~CTEPreferencesDlg() override;

    // Builds the tree once; later calls do nothing.
    void FillSections(IASManager *manager);
    // Makes the page of "Section/Page" current; a path that matches nothing changes nothing.
    void SelectPage(const std::wstring &path);

    CPrefSectionsTreeWidget *GetTree() const { return m_pTree; }
    IPreferenceTab *GetCurrentTab() const { return m_pCurrentTab; }
    QWidget *GetPageArea() const { return m_pArea; }
    QDialogButtonBox *GetButtonBox() const { return m_pButtons; }
    const std::vector<QWidget *> &GetControls() const { return m_aControls; }
    QSize GetDialogSize() const { return m_size; }
    // What exec does before it runs the dialog: the page to show and the size.
    void PrepareToShow();

public slots:
    void accept() override;
    void reject() override;
    int exec() override;
    void clicked(QAbstractButton *button);

private:
    void OnPageSelected(CPrefSectionsTreewidgetItem *item);
    void ShowTab(IPreferenceTab *tab);
    // Removes and destroys the page area; the page forgets its widgets.
    void ClosePage();
    void RememberSize();
    float Scale() const;
    CASManager *Manager() const;

    IApplication *m_pApp;
    CPrefSectionsTreeWidget *m_pTree = nullptr;
    IASManager *m_pManager = nullptr;
    QVBoxLayout *m_pColumn = nullptr;
    CPreferencesArea *m_pArea = nullptr;
    bool m_bPageOpen = false;
    IPreferenceTab *m_pCurrentTab = nullptr;
    bool m_bFilled = false;
    std::vector<QWidget *> m_aControls;
    std::wstring m_sPath;
    QDialogButtonBox *m_pButtons = nullptr;
    QSize m_size;
    QFont m_font;
};

} // namespace SDK
} // namespace TE
