#pragma once
// Live CSS editing: the style sheets the page loaded from local files, keyed by the
// file's canonical path; every edit of an open CSS document that the page loaded
// replaces the style sheet's text in the page. Caret moves in CSS documents are
// reported for the DOM highlighter.

#include "Lib/buffer/TextPoint.h"

#include <QJsonObject>
#include <QObject>
#include <QString>

#include <boost/shared_ptr.hpp>
#include <boost/signals2/connection.hpp>

#include <map>
#include <memory>
#include <vector>

namespace TE {
namespace SDK {
class IApplication;
class IStandartDocument;
class IView;
} // namespace SDK
namespace SyntaxParser {
class IGRDocument;
class IGRDocManager;
} // namespace SyntaxParser

namespace Glance {

class CChromeCommunicator;
class CHtmlEditHandler;
class CCSSEditHandler;

// Watches one CSS document: its text changes and its caret.
class CCSSDocChangeHandler
{
public:
    CCSSDocChangeHandler(SDK::IStandartDocument *document, CCSSEditHandler *owner, SDK::IApplication *app);
    CCSSDocChangeHandler(const CCSSDocChangeHandler &) = delete;
    CCSSDocChangeHandler &operator=(const CCSSDocChangeHandler &) = delete;

    SDK::IStandartDocument *GetDocument() const { return m_pDocument; }

    void OnTextChanged();
    void OnCaretMoved();
    void OnViewCreated(SDK::IView *view);

private:
    bool ConnectCaret(SDK::IView *view);

    SDK::IStandartDocument *m_pDocument;
    CCSSEditHandler *m_pOwner;
    std::vector<boost::signals2::scoped_connection> m_connections;
    boost::signals2::scoped_connection m_caret;
    boost::signals2::scoped_connection m_viewCreate;
};

class Q_DECL_EXPORT CCSSEditHandler : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(CCSSEditHandler)

public:
    CCSSEditHandler();
    ~CCSSEditHandler() override;

    void Init(CChromeCommunicator *communicator, CHtmlEditHandler *htmlHandler, SDK::IApplication *app);

    void OnGRDocCreated(const boost::shared_ptr<SyntaxParser::IGRDocument> &document);
    void OnDocTextChanged(SDK::IStandartDocument *document);
    void OnDocCaretMoved(SDK::IStandartDocument *document);

    // Canonical file path to style-sheet id.
    const std::map<QString, QString> &GetStyleSheets() const { return m_styleSheets; }
    size_t GetWatcherCount() const { return m_watchers.size(); }

signals:
    void sigCursorPosChanged(TE::SyntaxParser::IGRDocument *pGRDoc, TE::Base::CTextPoint cursorPos);
    void sigTextChanged();

public slots:
    void OnStylesheetAdded(const QJsonObject &params);
    void OnStylesheetRemoved(const QJsonObject &params);

private:
    void Watch(const boost::shared_ptr<SyntaxParser::IGRDocument> &document);

    CChromeCommunicator *m_pCommunicator = nullptr;
    std::map<QString, QString> m_styleSheets;
    std::vector<std::unique_ptr<CCSSDocChangeHandler>> m_watchers;
    CHtmlEditHandler *m_pHtmlHandler = nullptr;
    SDK::IApplication *m_pApp = nullptr;
    SyntaxParser::IGRDocManager *m_pDocManager = nullptr;
    boost::signals2::scoped_connection m_docCreated;
    boost::signals2::scoped_connection m_docGone;
};

} // namespace Glance
} // namespace TE
