#pragma once
// The modeless "Find and Replace" dialog: two tabs, four history boxes, the options, the
// "Where" scopes and the buttons that store the request in the find data and run it.

#include "Lib/DialogWithOnlineHelp.h"

#include <QPushButton>
#include <QSize>

#include <boost/signals2/connection.hpp>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QRadioButton;
class QTabBar;
class CFindComboBox;
class CFindReplCmp;

namespace TE {
namespace SDK {
class IApplication;
}
} // namespace TE

// The "..." buttons beside the where box and the find box.
class CFRDDottsButton : public QPushButton
{
    Q_OBJECT

public:
    using QPushButton::QPushButton;
};

class CFindReplaceDlg : public CDialogWithOnlineHelp
{
    Q_OBJECT

public:
    CFindReplaceDlg(CFindReplCmp *component, QWidget *parent);
    // What brings the document and project scopes up to date each time the dialog shows.
    void SetScopesRefresh(std::function<void()> refresh) { m_refreshScopes = std::move(refresh); }
    ~CFindReplaceDlg() override;

    // Loads the find data, shows the dialog on the find (or replace) tab and puts text
    // into the find box when there is one.
    void ShowWithText(const QString &text, bool findPage);
    void SetFindText(const QString &text);
    // Stores the state into the find data; closing also empties the marker text.
    void ExchangeFindData(bool store, bool closing);
    virtual void CloseRoutine();
    void HideAndRememberSize();
    void EnableFindAll(bool enable);
    // While find or replace next and previous search: "Sto&p" ends the search, the buttons
    // that would start another one wait.
    void SetSearchRunning(bool running);

    // Enables the controls of a scope; a scope outside 0 to 4 changes nothing.
    void SetWhere(int scope);
    void SetReplaceMode(bool on);
    int GetCheckedScope() const;
    // Throws CWorkError for a scope outside 0 to 4.
    static void CheckScope(int scope);

    // The three document scopes and the project scope follow documents and the project.
    void EnableDocumentScopes(bool enable);
    void EnableProjectScope(bool enable);
    void RefreshScopes();

    QSize GetRememberedSize() const { return m_rememberedSize; }

public slots:
    void OnTabChanged(int nTabID);
    void OnBnClickedFifFindNext();
    void OnBnClickedFifFindPrev();
    void OnBnClickedFifReplace();
    void OnBnClickedFifFindAll();
    void OnBnClickedFifReplaceAll();
    void OnBnClickedFifCurrent(bool checked);
    void OnBnClickedFifAllOpen(bool checked);
    void OnBnClickedFifSelectedText(bool checked);
    void OnBnClickedFifCustom(bool checked);
    void OnBnClickedFifCurProject(bool checked);
    void OnBnClickedFifHelpFindRegExp();
    void OnHelpFindRegExpTriggered(QAction *action);
    void OnBnClickedOpenFolderDlg();
    void OnBnClickedFifStopFindAll();
    void OnBnClickedClose();
    void OnBnClickedFifUseRegExp(int state);
    void OnBnClickedCaseSensitive(int state);
    void OnBnClickedWholeWord(int state);
    void OnBnClickedSearchInSubFolders(int state);
    void OnBnClickedOpenModifiedDoc(int state);
    void OnFindWhatChange(QString qsText);
    void OnFindWhatChangeSel(QString qsText);
    void OnStartFindAll();
    void OnEndFindAll();
    void accept() override;
    void reject() override;

protected:
    bool event(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;

private:
    void BuildRegExpMenu();
    void BuildLayout();
    void LoadSize();
    void ExchangeChecks(bool store);
    void SetBit(int bit, bool on);
    void FindNextOrPrevious(bool backwards);
    void MoveToScope3();
    QString Tr(const wchar_t *english) const;

    TE::SDK::IApplication *m_pApp = nullptr;
    CFindReplCmp *m_pComponent = nullptr;
    QTabBar *m_pTabs = nullptr;
    CFindComboBox *m_pFindWhat = nullptr;
    CFindComboBox *m_pReplaceWith = nullptr;
    CFindComboBox *m_pWhere = nullptr;
    CFindComboBox *m_pFileTypes = nullptr;
    QWidget *m_pFocusWidget = nullptr;
    QRadioButton *m_pCurrentDoc = nullptr;
    QRadioButton *m_pCurProject = nullptr;
    QRadioButton *m_pSelectedText = nullptr;
    QRadioButton *m_pCustom = nullptr;
    QRadioButton *m_pAllOpen = nullptr;
    QCheckBox *m_pMatchCase = nullptr;
    QCheckBox *m_pWholeWords = nullptr;
    QCheckBox *m_pUseRegExp = nullptr;
    QCheckBox *m_pSubFolders = nullptr;
    QCheckBox *m_pOpenReplaced = nullptr;
    QPushButton *m_pFindNext = nullptr;
    QPushButton *m_pFindPrev = nullptr;
    QPushButton *m_pFindAll = nullptr;
    QPushButton *m_pReplace = nullptr;
    QPushButton *m_pReplaceAll = nullptr;
    QPushButton *m_pStop = nullptr;
    QPushButton *m_pClose = nullptr;
    CFRDDottsButton *m_pSelectFolder = nullptr;
    CFRDDottsButton *m_pRegExpHelp = nullptr;
    QLabel *m_pFindLabel = nullptr;
    QLabel *m_pReplaceLabel = nullptr;
    QLabel *m_pWhereLabel = nullptr;
    QLabel *m_pTypesLabel = nullptr;
    bool m_bReplaceMode = false;
    int m_nFlags = 0;
    int m_nScope = 0;
    QMenu *m_pRegExpMenu = nullptr;
    QSize m_rememberedSize;
    std::function<void()> m_refreshScopes;
};
