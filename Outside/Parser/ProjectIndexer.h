#pragma once
// Keeps the symbol index in step with the open project and the open documents.
//
// When a project opens, once every handler of the project's opened signal has run (the
// plug-ins know the site by then): sigProjectStart, the store's load, its full-parse
// query, then every project PHP file (by extension, or by a file type that names PHP) and
// every file a plug-in wants (sigWantsFile) is read in time slices between events, then
// sigProjectEnd and the ready notification. Files are read, their declarations kept,
// their texts dropped. A full parse with the plug-ins' handlers (a parsed document raised
// through sigDocumentCreated, passed once, then dropped) runs for wanted files, and for
// every PHP file when the full-parse query asked for it.
// When the project closes: a parse still running ends (sigProjectEnd, no ready), then the
// store's save, then its clear. A close that a listener refused starts the parse again.
// Open documents are indexed from their text after each of their passes.

#include "Interface/ISymbolStore.h"
#include "Outside/Parser/PhpDeclScanner.h"

#include <QObject>

#include <boost/signals2/connection.hpp>
#include <boost/weak_ptr.hpp>

#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

class QTimer;

namespace TE {
namespace SDK {
class IApplication;
class IDocument;
class IView;
} // namespace SDK
namespace Portfolio {
class IPortfolio;
}

namespace SyntaxParser {

class CSymbolIndex;
class CGRDocManager;
class IGRDocument;

class CProjectIndexer final : public QObject, public IGRPhpServices
{
public:
    CProjectIndexer(CSymbolIndex &index, CGRDocManager &documents, IGRServices &services);
    ~CProjectIndexer() override;

    // Follows the application's project and documents from now on. afterPass runs after
    // every pass of an open parsed document, onView when a view attaches to one.
    void Connect(SDK::IApplication *app,
                 std::function<void()> afterPass,
                 std::function<void(SDK::IView *)> onView);

    IGRSymbolStore *GetSymbolStore(int reserved) override;
    IClassMemberProvider *GetClassMemberProvider() override { return m_pMembers; }
    void SetClassMemberProvider(IClassMemberProvider *members) { m_pMembers = members; }
    // Every file of the open project; empty without one.
    std::vector<std::wstring> ProjectFiles() const;

    // Starts and ends the work on a project (the project model's open and close).
    void OnProjectOpened(Portfolio::IPortfolio *project);
    void OnProjectClosing();
    void OnProjectClosed();
    // Project files appeared or went away.
    void OnFilesAdded(const std::vector<std::wstring> &paths);
    void OnFilesRemoved(const std::vector<std::wstring> &paths);

    bool IsIndexing() const { return m_bIndexing; }
    // Reads every queued file now (tests, shutting down).
    void Finish();

    // Whether the path names a PHP file by its extension.
    static bool IsPhpPath(const std::wstring &path);
    // By its extension or by a registered file type whose language is PHP.
    bool IsPhpFile(const std::wstring &path) const;
    // The declarations and variables of a file on disk; false when it cannot be read.
    static bool ReadFile(const std::wstring &path, std::vector<SPhpDecl> &decls, std::wstring *text);

private:
    struct SItem
    {
        std::wstring path;
        bool fullParse = false;
    };

    void AttachPortfolio(Portfolio::IPortfolio *project);
    void OnDocumentCreated(const boost::shared_ptr<IGRDocument> &document);
    void OnDocumentPass(IGRDocument *document);
    void OnDocumentGone(SDK::IDocument *document);
    // No open document holds the path any more.
    void OnDocumentGoneFrom(const std::wstring &path);
    // The work of an opened project, after every handler of the opened signal.
    void StartProject();
    void IndexItem(const SItem &item);
    void RunSlice();
    void EndProject(bool ready);
    bool IsOpenDocument(const std::wstring &path) const;
    bool IsProjectFile(const std::wstring &path) const;

    CSymbolIndex &m_index;
    CGRDocManager &m_documents;
    IGRServices &m_services;
    SDK::IApplication *m_pApp = nullptr;
    Portfolio::IPortfolio *m_pProject = nullptr;
    std::function<void()> m_afterPass;
    std::function<void(SDK::IView *)> m_onView;
    QTimer *m_pTimer = nullptr;
    QTimer *m_pStartTimer = nullptr;
    // Opened, its parse not begun yet.
    bool m_bStartPending = false;
    Portfolio::IPortfolio *m_pStarting = nullptr;
    // Between the project's closing and closed signals.
    bool m_bClosing = false;
    std::deque<SItem> m_queue;
    bool m_bIndexing = false;
    bool m_bFullParse = false;
    std::set<std::wstring> m_projectFiles;
    // Open documents by editor document: the path their declarations are kept under.
    std::map<SDK::IDocument *, std::wstring> m_open;
    std::vector<boost::signals2::scoped_connection> m_connections;
    std::vector<boost::signals2::scoped_connection> m_projectConnections;
    struct SWatched
    {
        boost::weak_ptr<IGRDocument> document;
        std::vector<boost::signals2::scoped_connection> connections;
    };
    std::map<IGRDocument *, SWatched> m_documentConnections;
    IClassMemberProvider *m_pMembers = nullptr;
};

} // namespace SyntaxParser
} // namespace TE
