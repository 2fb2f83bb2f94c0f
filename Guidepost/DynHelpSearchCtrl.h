#pragma once
// The "Index" bar: every symbol that the active help handlers know, sorted, with a
// type-ahead "Look for" field and a filter by language. Opening a symbol opens its page.

#include "Guidepost/GuidepostManager.h"
#include "Interface/IGuidepost.h"

#include <QAbstractListModel>
#include <QComboBox>
#include <QFrame>
#include <QListView>

#include <functional>
#include <memory>
#include <vector>

namespace TE {
namespace SDK {
class IStatusBarLayer;
}
namespace DynHelp {

// One row: a symbol's name with its handler's title suffix, and the index keys of all the
// handler's entries of that name.
struct SHelpListEntry
{
    std::wstring name;
    GuidepostHandlerPtr handler;
    std::vector<std::wstring> keys;
};

using HelpListEntryPtr = std::shared_ptr<SHelpListEntry>;
using HelpListEntries = std::vector<HelpListEntryPtr>;

class CSymbolsListCtrl;

class CSymbolsListCtrlModel final : public QAbstractListModel
{
    Q_OBJECT
public:
    // ensure makes the rows that are still to be made, when they are first read.
    CSymbolsListCtrlModel(const HelpListEntries &entries,
                          QListView *list,
                          std::function<void()> ensure);

    // Makes the rows that are still to be made.
    void Ensure() const
    {
        if (m_ensure)
            m_ensure();
    }
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    // The rows were replaced.
    void Reset();

private:
    const HelpListEntries &m_entries;
    QListView *m_pList;
    std::function<void()> m_ensure;
};

class CSymbolComboCtrl final : public QComboBox
{
    Q_OBJECT
public:
    CSymbolComboCtrl();
    void SetList(CSymbolsListCtrl *list) { m_pList = list; }

public slots:
    void OnEditTextChanged(const QString &text);
    void OnIndexChanged(int index);

protected:
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    CSymbolsListCtrl *m_pList = nullptr;
};

class CSymbolsListCtrl final : public QListView
{
    Q_OBJECT
public:
    CSymbolsListCtrl(CSymbolComboCtrl *field,
                     const HelpListEntries &entries,
                     std::function<void()> ensure = {});
    ~CSymbolsListCtrl() override;

    // Selects the first row whose name begins with the text or holds it after "." or "::".
    void Locate(const QString &text);
    void OpenEntry(int row);
    void OpenSelected();
    CSymbolsListCtrlModel *GetModel() const { return m_pModel.get(); }

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QString LinkOf(const SHelpListEntry &entry) const;
    void ReleaseLayer();

    CSymbolComboCtrl *m_pField;
    const HelpListEntries &m_entries;
    std::unique_ptr<CSymbolsListCtrlModel> m_pModel;
    TE::SDK::IStatusBarLayer *m_pLayer = nullptr;
};

class CDynHelpSearchCtrl final : public QFrame, public IHelpIndexPanel
{
    Q_OBJECT
public:
    // The filter box's first item, which lists every handler.
    static constexpr const char *NoFilter = "(no filter)";

    CDynHelpSearchCtrl();
    ~CDynHelpSearchCtrl() override;

    void AddHandlerIndex(const GuidepostHandlerPtr &handler) override;
    void AddHandlerIndexes(const std::vector<GuidepostHandlerPtr> &handlers) override;
    void RemoveHandlerIndex(const GuidepostHandlerPtr &handler) override;

    // The title suffix without " : " and cut at its first blank (" : HTML tag" is HTML).
    static QString GetFilterTitle(IGuidepostHandler &handler);

    // The rows of the list; they are made when first read, not as handlers come.
    const HelpListEntries &GetEntries() const
    {
        EnsureEntries();
        return m_entries;
    }
    CSymbolComboCtrl *GetLookFor() const { return m_pLookFor; }
    QComboBox *GetFilterBox() const { return m_pFilter; }
    CSymbolsListCtrl *GetList() const { return m_pList; }

public slots:
    void Filter();

private:
    void AddHandlerEntries(const GuidepostHandlerPtr &handler) const;
    void SortEntries() const;
    // Adds the rows of the handlers waiting for theirs.
    void EnsureEntries() const;

    CSymbolComboCtrl *m_pLookFor;
    QComboBox *m_pFilter;
    CSymbolsListCtrl *m_pList;
    // Made on first use: a handler's index is read only when the list is looked at.
    mutable HelpListEntries m_entries;
    mutable std::vector<GuidepostHandlerPtr> m_pending;
    std::vector<GuidepostHandlerPtr> m_handlers;
};

} // namespace DynHelp
} // namespace TE
