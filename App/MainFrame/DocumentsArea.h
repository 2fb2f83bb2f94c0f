#pragma once
// The documents area: the document windows as tabs of two groups side by side in a
// splitter. The second group is there only while it holds windows. The area tells the
// main frame which window became active, keeps tab texts in step with the windows,
// closes a window when its tab is closed and pops up the documents in the order they
// were last used (Ctrl+Tab).

#include "Interface/IDocument.h"

#include <boost/signals2/connection.hpp>

#include <QWidget>

#include <map>
#include <vector>

class CMainFrame;
class CChildFrame;
class CDocumentsTabWidget;
class CCommonDocumentsListBox;
class QSplitter;

namespace TE {
namespace SDK {
class IApplication;
class IAppLookManager;
class IChildFrame;
class IMenu;
} // namespace SDK
} // namespace TE

class CDocumentsArea : public QWidget
{
    Q_OBJECT

public:
    // Widths at or below this are not restored.
    static constexpr int kMinGroupWidth = 50;

    CDocumentsArea(TE::SDK::IApplication *app, CMainFrame *frame, TE::SDK::IAppLookManager *look);
    // Stores the width of the second group.
    ~CDocumentsArea() override;

    // A tab in the current group.
    void AddChildFrame(CChildFrame *frame);
    CDocumentsTabWidget *GetCurrentGroup();
    CChildFrame *GetActiveChildFrame();
    TE::SDK::IChildFrame *GetCurrentFrameOfFirstGroup() const;
    TE::SDK::IChildFrame *GetCurrentFrameOfSecondGroup() const;
    std::vector<TE::SDK::IChildFrame *> GetFirstGroupFrames() const;
    std::vector<TE::SDK::IChildFrame *> GetSecondGroupFrames() const;
    bool IsSplit() const;
    void MoveToOtherGroup();
    void CloneToOtherGroup();
    // The list for the next (reverse false) and previous documents commands.
    void ShowDocumentsList(bool reverse);

    // group 0 is the first group, 1 the second.
    TE::SDK::IChildFrame *GetCurrentFrame(int group) const;
    std::vector<TE::SDK::IChildFrame *> GetFrames(int group) const;
    TE::SDK::IChildFrame *GetActiveFrame();

    CDocumentsTabWidget *GetFirstGroup() const { return m_pFirst; }
    CDocumentsTabWidget *GetSecondGroup() const { return m_pSecond; }
    int GetSecondGroupWidth() const { return m_nSecondWidth; }

signals:
    void sigChildFrameActivated(TE::SDK::IChildFrame *frame);

private slots:
    void OnSubWindowActivated1(int index);
    void OnSubWindowActivated2(int index);
    void OnTabCloseRequested1(int index);
    void OnTabCloseRequested2(int index);
    void OnCustomContextMenuRequested1(const QPoint &point);
    void OnCustomContextMenuRequested2(const QPoint &point);
    void OnFrameTitleChanged(const QString &title);
    void OnFrameViewGotFocus();
    void OnFrameHide(CChildFrame *frame);
    void OnFrameShow(CChildFrame *frame);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void ConnectGroup(CDocumentsTabWidget *group);
    void AddTab(CDocumentsTabWidget *group, CChildFrame *frame);
    void ConnectFrame(CChildFrame *frame);
    void OnFrameActivationRequest(TE::SDK::IChildFrame *frame);
    void OnSubWindowActivated(CDocumentsTabWidget *group, int index);
    void OnTabCloseRequested(CDocumentsTabWidget *group, int index);
    void OnCustomContextMenuRequested(CDocumentsTabWidget *group, const QPoint &point);
    void Collapse(CDocumentsTabWidget *group);
    // Puts the group into the splitter (after the one there) when it is not in it.
    bool EnsureInSplitter(CDocumentsTabWidget *group);
    bool InSplitter(CDocumentsTabWidget *group) const;
    // Both groups get half the width.
    void ShareSplitter();
    CDocumentsTabWidget *OtherGroup(CDocumentsTabWidget *group) const;
    CDocumentsTabWidget *GroupOf(QWidget *frame) const;
    bool GroupHasFocusedView(CDocumentsTabWidget *group) const;
    void ApplyStyle(bool hideCloseButtons);
    void FillMenu(TE::SDK::IMenu *menu);

    TE::SDK::IApplication *m_pApp;
    CMainFrame *m_pFrame;
    CDocumentsTabWidget *m_pFirst = nullptr;
    CDocumentsTabWidget *m_pSecond = nullptr;
    CCommonDocumentsListBox *m_pCommonList = nullptr;
    QSplitter *m_pSplitter = nullptr;
    CDocumentsTabWidget *m_pCurrentGroup = nullptr;
    int m_nSecondWidth = 0;
    std::vector<boost::signals2::scoped_connection> m_connections;
    std::map<QObject *, boost::signals2::scoped_connection> m_frameConnections;
};
