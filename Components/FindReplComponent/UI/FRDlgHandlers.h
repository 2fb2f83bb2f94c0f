#pragma once
// What keeps the find dialog's scopes in step with the program: open and closed documents,
// the open project, and the selection the dialog moves away from. They follow the program
// from the start, while the dialog itself is made when it is first asked for.

#include <QObject>
#include <QPointer>

#include <boost/signals2/connection.hpp>

#include <map>
#include <memory>
#include <vector>

class CFindReplaceDlg;
class QRect;
class QSize;

namespace TE {
namespace SDK {
class IApplication;
class IDocument;
class IView;
} // namespace SDK
} // namespace TE

class CFRDlgOpenCloseDocHandler
{
public:
    CFRDlgOpenCloseDocHandler(TE::SDK::IApplication *app, const QPointer<CFindReplaceDlg> &dialog);
    // Enables the document scopes while a document is open, else disables them.
    void Refresh();

private:
    void OnDocumentLoaded(TE::SDK::IDocument *document);

    TE::SDK::IApplication *m_pApp;
    const QPointer<CFindReplaceDlg> &m_pDialog;
    std::vector<boost::signals2::scoped_connection> m_connections;
    std::map<TE::SDK::IDocument *, boost::signals2::scoped_connection> m_documents;
    // The deferred checks posted after a document goes wait on it.
    QObject m_context;
};

class CFRDlgOpenCloseProjectHandler
{
public:
    CFRDlgOpenCloseProjectHandler(TE::SDK::IApplication *app,
                                  const QPointer<CFindReplaceDlg> &dialog);
    // Enables the project scope while a project is open, else disables it.
    void Refresh();

private:
    TE::SDK::IApplication *m_pApp;
    const QPointer<CFindReplaceDlg> &m_pDialog;
    std::vector<boost::signals2::scoped_connection> m_connections;
};

class CFRDlgSelectionChangeHandler
{
public:
    CFRDlgSelectionChangeHandler(TE::SDK::IApplication *app,
                                 const QPointer<CFindReplaceDlg> &dialog);

    // Where the dialog goes so that it leaves the selection (on the screen) free; the
    // frame itself when it may stay.
    static QRect MoveAway(const QRect &selection, const QRect &frame, const QSize &screen);

private:
    void OnViewCreate(TE::SDK::IView *view);
    void OnSelectionChanged();

    TE::SDK::IApplication *m_pApp;
    const QPointer<CFindReplaceDlg> &m_pDialog;
    boost::signals2::scoped_connection m_viewCreate;
    std::map<TE::SDK::IView *, std::vector<boost::signals2::scoped_connection>> m_views;
    QObject m_context;
};
