#pragma once
// "Open File In Workspace": the project's files in a pop-up, narrowed by the beginning of
// a file name or by parts of a path, and the chosen file opened in the editor.

#include "Interface/SDKImpl.h"
#include "Portfolio/WorkSpaceCommandCtrl.h"

#include <QFileIconProvider>

#include <map>

namespace TE {
namespace Portfolio {

// Whether the path holds the filter, or else every segment of the filter in order, each
// after the separator that follows the one before.
bool MatchPath(const std::wstring &path, const std::wstring &filter);

class CFileWorkSpaceSpeedListModel : public CWorkSpaceSpeedListModel
{
    Q_OBJECT
public:
    using CWorkSpaceSpeedListModel::CWorkSpaceSpeedListModel;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool IsMatch(const std::wstring &filter, size_t index) const override;
};

class CFileWorkSpaceSpeedList : public CWorkSpaceSpeedList
{
    Q_OBJECT
public:
    using CWorkSpaceSpeedList::CWorkSpaceSpeedList;
};

// Paints like the base; a path too wide for its column shows "..." and its tail.
class CFilePathItemDelegate : public CWorkSpaceSpeedListDelegate
{
    Q_OBJECT
public:
    using CWorkSpaceSpeedListDelegate::CWorkSpaceSpeedListDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // The text shown for a path textWidth pixels wide in a cell cellWidth pixels wide.
    static QString ShortenPath(const QString &path, int textWidth, int cellWidth);
};

class COpenFileInWorkSpaceCtrl : public CWorkSpaceCommandCtrl
{
    Q_OBJECT
public:
    COpenFileInWorkSpaceCtrl(QWidget *parent, SDK::IApplication *app);

    void InitTitle() override;
    QIcon GetItemIcon(Item item) override;
    std::wstring GetDialogName() override { return L"FWSCTRL"; }
    CWorkSpaceSpeedList *CreateSpeedList() override;
    const std::wstring &GetResult() const { return m_result; }

public slots:
    void accept() override;

private:
    QFileIconProvider m_iconProvider;
    std::map<std::wstring, QIcon> m_iconCache;
    QIcon m_fileIcon;
    QIcon m_folderIcon;
    std::wstring m_result;
};

class COpenFileInWorkspace : public SDK::CEmptyCmd
{
public:
    explicit COpenFileInWorkspace(SDK::IApplication *app)
        : CEmptyCmd(L"Open File In Workspace", L"transparent", 0)
        , m_pApp(app)
    {}
    SDK::HotKeys GetDefaultHotKeys() override;
    std::wstring GetName() override { return L"COpenFileInWorkspace"; }
    std::wstring GetCategory() override { return L"Project"; }
    void Update(SDK::ICommandUI *ui) override;
    void Execute(int) override;

private:
    SDK::IApplication *m_pApp;
};

} // namespace Portfolio
} // namespace TE
