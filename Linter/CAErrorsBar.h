#pragma once
// The Errors bar: one row per error the errors manager holds, sortable by each column;
// a double click opens the file at the error. It is also the GUI-thread receiver of the
// results that checkers post from their worker threads.

#include "Interface/ICAComponent.h"

#include <QTreeWidget>

#include <boost/signals2/connection.hpp>

#include <memory>
#include <vector>

namespace TE {
namespace SDK {
class IApplication;
}

namespace Linter {

class CCAComponent;
class CCAErrorsBar;
class CCAErrorsManager;

class CCAErrorsBarItem final : public QTreeWidgetItem
{
public:
    // file: shared by the rows of one file's list.
    CCAErrorsBarItem(CCAErrorsBar *bar,
                     const std::shared_ptr<const std::wstring> &file,
                     ISpecErrorsHandler *key,
                     const SCAError &error,
                     const std::wstring &text);
    ~CCAErrorsBarItem() override;

    bool operator<(const QTreeWidgetItem &other) const override;

    const std::wstring &File() const { return *m_pFile; }

    int nType;
    int nCode;
    std::shared_ptr<const std::wstring> m_pFile;
    int nStartCol;
    int nStartLine;
    int nEndCol;
    int nEndLine;
    CCAErrorsBar *m_pBar;
    ISpecErrorsHandler *m_key;
};

class CCAErrorsBar final : public QTreeWidget
{
    Q_OBJECT

public:
    // The settings key of the column widths.
    static constexpr const wchar_t *kWidthsKey = L"CAEBCTRL";

    CCAErrorsBar(SDK::IApplication *app, CCAComponent *component, CCAErrorsManager *errors);
    ~CCAErrorsBar() override;

    void AddItems(const std::wstring &file, ISpecErrorsHandler *key, const CAErrors &errors);
    void RemoveItems(const std::wstring &file, ISpecErrorsHandler *key);
    void SortItems();
    int GetSortMode() const { return m_nSortMode; }
    // Writes the column widths under "CAEBCTRL" (done when the program closes).
    void SaveColumnWidths();

    bool event(QEvent *e) override;

public slots:
    void OnHeaderItemClicked(int column);

protected:
    void mouseDoubleClickEvent(QMouseEvent *e) override;

private:
    void LoadColumnWidths();
    void ApplyColumnWidths();
    void RemoveDocumentItems();
    void GoToError(const CCAErrorsBarItem &item);

    CCAErrorsManager *m_pErrors;
    SDK::IApplication *m_pApp;
    CCAComponent *m_pComponent;
    std::vector<int> m_widths;
    std::wstring m_sSelFile;
    int m_nSelRow = -1;
    int m_nSortMode = 0;
    std::vector<boost::signals2::scoped_connection> m_connections;
};

} // namespace Linter
} // namespace TE
