#pragma once
// The preferences page "Snippets/Templates": the snippets in a tree grouped by type, the
// selected snippet's text in an editor that shows the "@" field markers in bold dark
// red, "Create" and "Remove". The page works on a copy of the list and hands it to the
// storage when the dialog applies its changes.

#include "Clipvault/SMTemplatesKeeper.h"
#include "Components/TEPreferences/CustomPreferenceTab.h"

#include <QObject>
#include <QPointer>
#include <QPlainTextEdit>
#include <QSyntaxHighlighter>
#include <QTreeWidget>

#include <map>

namespace TE {
namespace Clipvault {

class CSnippetsTab;

class CSnippetTree : public QTreeWidget
{
    Q_OBJECT
public:
    CSnippetTree(CSnippetsTab *tab, QWidget *parent);

private:
    CSnippetsTab *m_pTab;
};

class CSnippetTreeItem : public QTreeWidgetItem
{
public:
    explicit CSnippetTreeItem(SSnippet *snippet)
        : m_pSnippet(snippet)
    {}
    SSnippet *m_pSnippet;
};

class CSnippetCodeEditHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT
public:
    using QSyntaxHighlighter::QSyntaxHighlighter;

protected:
    void highlightBlock(const QString &text) override;
};

class CSnippetCodeEdit : public QPlainTextEdit
{
    Q_OBJECT
public:
    CSnippetCodeEdit(CSnippetsTab *tab, QWidget *parent);

protected:
    void focusOutEvent(QFocusEvent *event) override;

private:
    CSnippetsTab *m_pTab;
};

class CSnippetsTab : public QObject, public SDK::CCustomPreferenceTab
{
    Q_OBJECT
public:
    explicit CSnippetsTab(CSMTemplatesKeeper *storage);
    ~CSnippetsTab() override;

    std::wstring GetName() override;
    int AddGroup(int, int) override { return -1; }
    void AddVariable(SDK::IPreferenceVariable *, int, int, int) override {}
    void AddText(int, const std::wstring &) override {}
    void AddCustomControl(SDK::IPFCustomControlCreator *, int, int, int) override {}
    void AddItem(const QRect &, const std::wstring &, int) override {}
    void CreatePage(QWidget *parent, std::vector<QWidget *> &controls) override;
    void DestroyPage() override {}
    void RestoreDefaults() override;
    void Cancel() override {}
    void Apply() override;
    void StoreControls() override {}
    void Release() override;
    void OnDialogOpened() override {}

    // The code editor's text goes into the selected snippet.
    void CommitText();
    const SnippetList &GetWorkingList() const { return m_working; }

public slots:
    void OnCreateNewTemplate();
    void OnRemoveTemplate();
    void OnSnippetChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous);
    void OnEndSnippetNameEdit(QTreeWidgetItem *item, int column);

private:
    void FillTree();

    std::map<std::wstring, CSnippetTreeItem *> m_groups;
    SnippetList m_working;
    CSMTemplatesKeeper *m_pStorage;
    QPointer<CSnippetCodeEdit> m_pCodeEdit;
    QPointer<CSnippetTree> m_pTree;
};

} // namespace Clipvault
} // namespace TE
