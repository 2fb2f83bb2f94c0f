/*
 * Keeps the page's style sheets in step with the CSS documents open in the editor. Init starts a
 * watcher for the CSS documents already parsed and for those parsed later, and connects the page's
 * style sheet events, which fill a map from file path to sheet id. A watcher passes text changes
 * and caret moves to its owner: a change looks up the document's path in the map and sends the
 * whole text, a caret move is reported with the parsed document.
 */
#include "Glance/LiveView/CSSEditHandler.h"

#include "Glance/LiveView/ChromeCommunicator.h"
#include "Interface/IApplication.h"
#include "Interface/IDocument.h"
#include "Interface/IEditorBuffer.h"
#include "Interface/IParserComponent.h"
#include "Interface/IViewEdit.h"

#include <QFileInfo>
#include <QUrl>

#include <algorithm>

namespace TE {
namespace Glance {

namespace {

const wchar_t *const kCssFactory = L"CSSGRDocFactory";

// The canonical path of a document's file; empty when it is not a file on disk.
QString CanonicalPath(SDK::IDocument *document)
{
    return document ? QFileInfo(QString::fromStdWString(document->GetTitle())).canonicalFilePath() : QString();
}

// Exceptions end here, so a failed live update does not travel back through the editor's signal
// into the edit that caused it.
template<typename F>
void Guarded(F &&body)
{
    try {
        body();
    } catch (...) {
    }
}

} // namespace

// --- CCSSDocChangeHandler ---------------------------------------------------------------

CCSSDocChangeHandler::CCSSDocChangeHandler(SDK::IStandartDocument *document, CCSSEditHandler *owner, SDK::IApplication *app)
    : m_pDocument(document)
    , m_pOwner(owner)
{
    // The slots capture this, so the watcher must stay at one address; the scoped connections cut
    // them when it is destroyed.
    if (Editor::IEditorBuffer *buffer = document->GetBuffer())
        m_connections.emplace_back(buffer->sigTextChanged.connect([this]() { OnTextChanged(); }));
    // If the document has no usable view yet, the watcher listens for new views until one belongs
    // to this document.
    if (!ConnectCaret(document->GetActiveView()) && app)
        m_viewCreate = app->sigViewCreate.connect([this](SDK::IView *view) { OnViewCreated(view); });
}

bool CCSSDocChangeHandler::ConnectCaret(SDK::IView *view)
{
    auto *standard = dynamic_cast<SDK::IStandartView *>(view);
    Editor::IViewEdit *edit = standard ? standard->GetViewEdit() : nullptr;
    if (!edit)
        return false;
    // Assigning drops the earlier connection, so one view's caret is followed at a time.
    m_caret = edit->sigCaretMoved.connect([this]() { OnCaretMoved(); });
    return true;
}

void CCSSDocChangeHandler::OnTextChanged()
{
    m_pOwner->OnDocTextChanged(m_pDocument);
}

void CCSSDocChangeHandler::OnCaretMoved()
{
    m_pOwner->OnDocCaretMoved(m_pDocument);
}

void CCSSDocChangeHandler::OnViewCreated(SDK::IView *view)
{
    Guarded([&]() {
        auto *standard = dynamic_cast<SDK::IStandartView *>(view);
        if (!standard || standard->GetStandartDocument() != m_pDocument)
            return;
        if (ConnectCaret(view))
            m_viewCreate.disconnect();
    });
}

// --- CCSSEditHandler --------------------------------------------------------------------

CCSSEditHandler::CCSSEditHandler() = default;

// The document signals are cut first, so none of them can change the list while it is cleared; the
// watchers hold a plain pointer to this object and must not outlive it.
CCSSEditHandler::~CCSSEditHandler()
{
    m_docCreated.disconnect();
    m_docGone.disconnect();
    m_watchers.clear();
}

void CCSSEditHandler::Init(CChromeCommunicator *communicator, CHtmlEditHandler *htmlHandler, SDK::IApplication *app)
{
    m_pCommunicator = communicator;
    m_pHtmlHandler = htmlHandler;
    m_pApp = app;
    auto parser = app ? app->GetComponentAs<SyntaxParser::IParserComponent>(L"IParserComponent")
                      : boost::shared_ptr<SyntaxParser::IParserComponent>();
    m_pDocManager = parser ? parser->GetDocManager() : nullptr;
    if (m_pDocManager) {
        m_docCreated = m_pDocManager->sigGRDocCreated.connect(
            [this](const SyntaxParser::GRDocumentPtr &document) { OnGRDocCreated(document); });
        // A closed document's watcher goes with it, so a new document never passes for it.
        m_docGone = m_pDocManager->sigDocumentGone.connect([this](SDK::IDocument *gone) {
            m_watchers.erase(std::remove_if(m_watchers.begin(),
                                            m_watchers.end(),
                                            [gone](const std::unique_ptr<CCSSDocChangeHandler> &watcher) {
                                                return static_cast<SDK::IDocument *>(watcher->GetDocument()) == gone;
                                            }),
                             m_watchers.end());
        });
        // Documents parsed before Init sent no signal to us; Watch skips those it already has.
        for (const SyntaxParser::GRDocumentPtr &document : m_pDocManager->GetDocuments())
            Watch(document);
    }
    if (communicator) {
        connect(communicator, &CChromeCommunicator::sigStyleSheetAdded, this, &CCSSEditHandler::OnStylesheetAdded);
        connect(communicator, &CChromeCommunicator::sigStyleSheetRemoved, this, &CCSSEditHandler::OnStylesheetRemoved);
    }
}

void CCSSEditHandler::Watch(const boost::shared_ptr<SyntaxParser::IGRDocument> &document)
{
    if (!document || document->GetFactoryName() != kCssFactory)
        return;
    SDK::IStandartDocument *standard = document->GetDocument();
    if (!standard)
        return;
    // One watcher per document: a second one would send each edit twice.
    for (const auto &watcher : m_watchers) {
        if (watcher->GetDocument() == standard)
            return;
    }
    m_watchers.push_back(std::make_unique<CCSSDocChangeHandler>(standard, this, m_pApp));
}

void CCSSEditHandler::OnGRDocCreated(const boost::shared_ptr<SyntaxParser::IGRDocument> &document)
{
    Guarded([&]() { Watch(document); });
}

void CCSSEditHandler::OnStylesheetAdded(const QJsonObject &params)
{
    const QJsonValue header = params.value(QStringLiteral("header"));
    if (!header.isObject())
        return;
    const QJsonValue id = header.toObject().value(QStringLiteral("styleSheetId"));
    const QJsonValue source = header.toObject().value(QStringLiteral("sourceURL"));
    if (!id.isString() || !source.isString())
        return;
    const QUrl url(source.toString());
    const QString local = url.isLocalFile() ? url.toLocalFile() : QString();
    // Sheets served over http have no file that an open document could match, so they are left
    // out.
    if (local.isEmpty())
        return;
    const QString path = QFileInfo(local).canonicalFilePath();
    if (path.isEmpty())
        return;
    // One id per file: if the page loads the file again, the newer id takes the place of the
    // older.
    m_styleSheets[path] = id.toString();
}

void CCSSEditHandler::OnStylesheetRemoved(const QJsonObject &params)
{
    const QJsonValue id = params.value(QStringLiteral("styleSheetId"));
    if (!id.isString())
        return;
    // The event carries only the id while the map is keyed by path, hence the search. An id
    // already replaced by a newer one is not found, and the newer entry stays.
    for (auto it = m_styleSheets.begin(); it != m_styleSheets.end(); ++it) {
        if (it->second == id.toString()) {
            m_styleSheets.erase(it);
            return;
        }
    }
}

void CCSSEditHandler::OnDocTextChanged(SDK::IStandartDocument *document)
{
    Guarded([&]() {
        const QString path = CanonicalPath(document);
        const auto found = path.isEmpty() ? m_styleSheets.end() : m_styleSheets.find(path);
        // The text comes from the editor's buffer, so unsaved edits show in the page; the full
        // text is sent on every change, with its lines joined by a plain line feed.
        if (found != m_styleSheets.end() && m_pCommunicator && document->GetBuffer())
            m_pCommunicator->SetStyleSheetText(found->second,
                                               QString::fromStdWString(document->GetBuffer()->GetWholeText(L"\n")));
    });
    // Sent for every change, also when the page has not loaded this file.
    emit sigTextChanged();
}

void CCSSEditHandler::OnDocCaretMoved(SDK::IStandartDocument *document)
{
    Guarded([&]() {
        auto *view = dynamic_cast<SDK::IStandartView *>(document->GetActiveView());
        Editor::IViewEdit *edit = view ? view->GetViewEdit() : nullptr;
        if (!edit || !m_pDocManager)
            return;
        const Base::CTextPoint caret = edit->GetPositioning()->GetCaret()->GetDocCaret();
        // Holding the shared pointer keeps the parsed document alive while the signal runs;
        // receivers get a raw pointer and must not count on it after the call.
        const SyntaxParser::GRDocumentPtr parsed = m_pDocManager->FindDocument(document);
        if (parsed && parsed->GetFactoryName() == kCssFactory)
            emit sigCursorPosChanged(parsed.get(), caret);
    });
}

} // namespace Glance
} // namespace TE
