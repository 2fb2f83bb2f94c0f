#pragma once
// The "Dynamic Help" bar: a tree with one item "Help" holding the topics for the word at
// the caret. A click on a topic opens its page; hovering shows its address in the status
// bar.

#include "Interface/IGuidepost.h"

#include <boost/signals2/connection.hpp>

#include <QIcon>
#include <QTreeWidget>

namespace TE {
namespace SDK {
class IStatusBarLayer;
}
namespace DynHelp {

class CGuidepostCtrlItem final : public QTreeWidgetItem
{
public:
    explicit CGuidepostCtrlItem(const std::wstring &link)
        : m_sLink(link)
    {}
    const std::wstring &GetLink() const { return m_sLink; }

private:
    std::wstring m_sLink;
};

class CGuidepostCtrl final : public QTreeWidget, public IGuidepostCtrl
{
    Q_OBJECT
public:
    CGuidepostCtrl();
    ~CGuidepostCtrl() override;

    void Reserved() override {}
    QTreeWidgetItem *AddItem(const std::wstring &title, QTreeWidgetItem *parent, const std::wstring &link) override;
    QTreeWidgetItem *CreateItem(const std::wstring &title) override;
    void DeleteItem(QTreeWidgetItem *item) override;
    void DeleteChildren(QTreeWidgetItem *item) override;

    // Replaces the topics under "Help".
    void ShowTopics(const HelpTopics &topics);
    const HelpTopics &GetTopics() const { return m_topics; }
    QTreeWidgetItem *GetRootItem() const { return m_pRoot; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void LoadIcons();
    void OnIconsChanged();
    void ReleaseLayer();

    QIcon m_groupIcon;
    QIcon m_topicIcon;
    HelpTopics m_topics;
    QTreeWidgetItem *m_pRoot = nullptr;
    TE::SDK::IStatusBarLayer *m_pLayer = nullptr;
    boost::signals2::scoped_connection m_iconsConnection;
};

} // namespace DynHelp
} // namespace TE
