#pragma once
// The checkable "Live view" button on the "WBToolbar" of every HTML document window,
// kept in step with the live view of its document.

#include <boost/signals2/connection.hpp>

#include <QObject>
#include <QPointer>

#include <map>

class QAction;

namespace TE {
namespace SDK {
class IApplication;
class IDocument;
class IStandartDocument;
class IView;
} // namespace SDK

namespace Glance {

class CLiveViewManager;

class Q_DECL_EXPORT CLiveViewToolBarManager : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(CLiveViewToolBarManager)

public:
    CLiveViewToolBarManager() = default;
    ~CLiveViewToolBarManager() override;

    void Init(SDK::IApplication *app, CLiveViewManager *manager);
    void OnViewCreate(SDK::IView *view);
    void OnDocumentDestroyed(SDK::IStandartDocument *document);
    void SetChecked(SDK::IStandartDocument *document, bool checked);
    // The document's button, null when it has none (or its window has gone).
    QAction *GetAction(SDK::IStandartDocument *document) const;

public slots:
    void OnActionTriggered();

private:
    struct SEntry
    {
        // The toolbar owns the action; it may go with its window before the document.
        QPointer<QAction> action;
        boost::signals2::scoped_connection destroyed;
    };

    SDK::IApplication *m_pApp = nullptr;
    CLiveViewManager *m_pManager = nullptr;
    std::map<SDK::IStandartDocument *, SEntry> m_actions;
    boost::signals2::scoped_connection m_viewCreated;
};

} // namespace Glance
} // namespace TE
