/*
 * Keeps a parsed document for open editor documents that a factory accepts, and builds detached
 * ones from a path or a text. Once Connect has subscribed, a loaded document goes to Watch, which
 * follows its rename and destroy signals and calls AddDocument; that asks the factories from
 * Candidates in turn until one accepts. Plug-in factories are then offered the result, before it
 * is announced with sigDocumentCreated and passed. Closed files and plain texts go through Build
 * instead, and are not entered in m_documents. One recursive mutex guards the lists of factories,
 * documents and file types; it is released before CreateDocument or AttachToDocument is called and
 * before signals are raised.
 */
#include "Outside/Parser/GRDocManager.h"

#include "Interface/IApplication.h"
#include "Interface/IDocManager.h"
#include "Interface/IDocument.h"
#include "Lib/Trace.h"
#include "Outside/Parser/DocFactories.h"
#include "Outside/Parser/GRDocument.h"

#include <QCoreApplication>
#include <QFile>
#include <QString>
#include <QThread>

#include <boost/make_shared.hpp>

#include <algorithm>

namespace TE {
namespace SyntaxParser {

namespace {

const char kSourceFile[] = "Outside/Parser/GRDocManager";

// Slashes are unified but case is kept: "C:\a\b.php" equals "C:/a/b.php" but not "C:/a/B.php". Two
// empty paths are not the same, so a lookup with an empty path matches no document.
bool SamePath(const std::wstring &a, const std::wstring &b)
{
    QString left = QString::fromStdWString(a);
    QString right = QString::fromStdWString(b);
    left.replace(QLatin1Char('\\'), QLatin1Char('/'));
    right.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return !left.isEmpty() && left == right;
}

// False as well while no application object exists. Both FileTypeLanguage overloads then leave the
// application's document manager alone.
bool OnGuiThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace

// The flag, not the position in the list, separates these from plug-in factories: PluginFactories
// and Candidates test it.
CGRDocManager::CGRDocManager()
{
    for (const SBuiltInLanguage &row : BuiltInLanguages())
        m_aFactories.push_back({boost::make_shared<CBuiltInDocFactory>(row), true});
}

// The connections go first, because their slots capture this and must not run during the teardown.
// Forget is called before the map is cleared, since a GRDocumentPtr handed out earlier can keep a
// parsed document alive after the manager is gone.
CGRDocManager::~CGRDocManager()
{
    m_aAppConnections.clear();
    m_watched.clear();
    for (auto &entry : m_documents) {
        if (auto *document = dynamic_cast<CGRDocument *>(entry.second.get()))
            document->Forget();
    }
    m_documents.clear();
}

void CGRDocManager::Connect(SDK::IApplication *app)
{
    if (!app)
        return;
    m_pApp = app;
    // Documents loaded before this call are not picked up here; they need a Watch of their own.
    // The scoped connection ends the subscription together with the manager.
    m_aAppConnections.emplace_back(
        app->sigDocumentLoaded.connect([this](SDK::IDocument *document, int) { Watch(document); }));
}

void CGRDocManager::Watch(SDK::IDocument *document)
{
    auto *standard = dynamic_cast<SDK::IStandartDocument *>(document);
    // A clone shows its master's text, which has its parsed document already.
    if (!standard || standard->IsClone())
        return;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        // A document seen twice gets no second set of connections and no second AddDocument.
        if (m_watched.count(document))
            return;
        // The entry stays even when no factory accepts the document, so a later rename can still
        // give it a parsed one.
        auto &connections = m_watched[document];
        connections.emplace_back(
            document->sigDocDestroy.connect([this](SDK::IDocument *gone) { OnDestroy(gone); }));
        connections.emplace_back(document->sigDocRename.connect(
            [this, standard](SDK::IDocument *, const std::wstring &) { OnRename(standard); }));
    }
    AddDocument(standard);
}

void CGRDocManager::OnDestroy(SDK::IDocument *document)
{
    if (auto *standard = dynamic_cast<SDK::IStandartDocument *>(document))
        RemoveDocument(standard);
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        m_watched.erase(document);
    }
    sigDocumentGone(document);
}

// Compares the factory that built the document with the first candidate under the new name. If
// both are the same, as when a.php becomes b.php and PHPGRDocFactory stays first, the parsed
// document is kept. With no parsed document and no candidate both names are empty and nothing
// happens. If the first candidate had refused and a later one built the document, the names differ
// and a rename builds it again.
void CGRDocManager::OnRename(SDK::IStandartDocument *document)
{
    GRDocumentPtr current = FindDocument(document);
    std::wstring builtBy;
    if (auto *parsed = dynamic_cast<CGRDocument *>(current.get()))
        builtBy = parsed->GetBuiltBy();
    const std::vector<GRFactoryPtr> candidates = Candidates(document);
    const std::wstring wanted = candidates.empty() ? std::wstring() : candidates.front()->GetName();
    if (wanted == builtBy)
        return;
    RemoveDocument(document);
    AddDocument(document);
}

GRDocumentPtr CGRDocManager::GetDocument(SDK::IStandartDocument *document)
{
    GRDocumentPtr found = FindDocument(document);
    // Here a missing document is an error; callers for whom it is a normal case use FindDocument,
    // which returns an empty pointer.
    if (!found)
        throw Base::CWorkError(L"No parsed document", __LINE__, kSourceFile);
    return found;
}

GRDocumentPtr CGRDocManager::FindDocument(SDK::IStandartDocument *document)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    auto it = m_documents.find(document);
    // Returns a copy of the shared pointer, so the document stays alive for the caller even if
    // another thread removes it once the lock is gone.
    return it == m_documents.end() ? GRDocumentPtr() : it->second;
}

// A snapshot, so callers can loop without the lock while documents are added or removed, as
// ReofferDocuments does. The order is that of the map's pointer keys, not the order of opening.
std::vector<GRDocumentPtr> CGRDocManager::GetDocuments()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    std::vector<GRDocumentPtr> documents;
    for (const auto &entry : m_documents)
        documents.push_back(entry.second);
    return documents;
}

void CGRDocManager::AddFactory(const GRFactoryPtr &factory)
{
    if (!factory)
        return;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        m_aFactories.push_back({factory, false});
    }
    // Existing parsed documents are offered to all plug-in factories again, not just to the new
    // one, so AttachToDocument can be called repeatedly for the same document and factory. None is
    // rebuilt here.
    for (const GRDocumentPtr &document : GetDocuments())
        OfferToPlugins(document, PluginFactories());
}

GRFactoryPtr CGRDocManager::FindFactory(const std::wstring &name)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // Names are not checked for duplicates when a factory is added; the one registered first is
    // found, and RemoveFactory erases that one too.
    for (const SFactory &entry : m_aFactories) {
        if (entry.factory->GetName() == name)
            return entry.factory;
    }
    return GRFactoryPtr();
}

void CGRDocManager::RemoveFactory(const std::wstring &name)
{
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        for (auto it = m_aFactories.begin(); it != m_aFactories.end(); ++it) {
            if (it->factory->GetName() == name) {
                m_aFactories.erase(it);
                break;
            }
        }
    }
    // Runs after the erase, because ReofferDocuments decides by whether the name can still be
    // found. If a second factory of that name remains, the documents are offered again instead of
    // rebuilt.
    ReofferDocuments(name);
}

void CGRDocManager::ReofferDocuments(const std::wstring &factoryName)
{
    // A document is concerned when the name is either its builder or the factory name it now
    // carries; the two differ once a plug-in has taken over a document that another factory built.
    // One without an editor document cannot be rebuilt through AddDocument, so it is just offered
    // again.
    const bool known = FindFactory(factoryName) != nullptr;
    for (const GRDocumentPtr &document : GetDocuments()) {
        auto *parsed = dynamic_cast<CGRDocument *>(document.get());
        if (!parsed
            || (parsed->GetFactoryName() != factoryName && parsed->GetBuiltBy() != factoryName))
            continue;
        SDK::IStandartDocument *editorDocument = parsed->GetDocument();
        if (known || !editorDocument) {
            OfferToPlugins(document, PluginFactories());
        } else {
            // Its factory is gone: the remaining ones build it again.
            RemoveDocument(editorDocument);
            // Must follow the removal: AddDocument returns at once while the editor document still
            // has an entry.
            AddDocument(editorDocument);
        }
    }
}

std::vector<GRFactoryPtr> CGRDocManager::PluginFactories()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    std::vector<GRFactoryPtr> factories;
    for (const SFactory &entry : m_aFactories) {
        if (!entry.builtIn)
            factories.push_back(entry.factory);
    }
    return factories;
}

// The order decides who builds. For the language "PHP" it is: factories named "PHP", plug-ins
// whose IsMyDocument accepts, the built-in whose language is "PHP", then built-ins whose
// IsMyDocument accepts. A factory that qualifies more than once keeps its earliest place.
std::vector<GRFactoryPtr> CGRDocManager::Candidates(SDK::IStandartDocument *document)
{
    std::vector<GRFactoryPtr> candidates;
    // The language of the file type that claims the document. The type linked to the
    // document counts only when it claims it too (a document no type claims is linked
    // to the last one registered).
    std::wstring language = FileTypeLanguage(document);
    if (language.empty()) {
        // An exception here just leaves the language empty, and the choice then rests on
        // IsMyDocument alone.
        try {
            SDK::IFileType *type = document->GetLinkedObject();
            if (type && type->m_nValid == Base::IBase::Alive && type->IsDocumentOfType(document))
                language = type->GetLanguageName();
        } catch (const Base::CException &) {
        }
    }
    std::vector<SFactory> factories;
    {
        // Works on a copy so that IsMyDocument, which may be plug-in code, runs without the lock.
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        factories = m_aFactories;
    }
    auto add = [&candidates](const GRFactoryPtr &factory) {
        if (std::find(candidates.begin(), candidates.end(), factory) == candidates.end())
            candidates.push_back(factory);
    };
    if (!language.empty()) {
        for (const SFactory &entry : factories) {
            if (entry.factory->GetName() == language)
                add(entry.factory);
        }
    }
    for (const SFactory &entry : factories) {
        if (!entry.builtIn && entry.factory->IsMyDocument(document))
            add(entry.factory);
    }
    // A file type that names a built-in language ("PHP" for a plug-in's "*.module").
    if (!language.empty()) {
        for (const SFactory &entry : factories) {
            auto *builtIn = dynamic_cast<CBuiltInDocFactory *>(entry.factory.get());
            if (entry.builtIn && builtIn && builtIn->GetLanguageName() == language)
                add(entry.factory);
        }
    }
    for (const SFactory &entry : factories) {
        if (entry.builtIn && entry.factory->IsMyDocument(document))
            add(entry.factory);
    }
    if (candidates.empty() && !language.empty()) {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (std::find(m_unknownLanguages.begin(), m_unknownLanguages.end(), language) == m_unknownLanguages.end()) {
            m_unknownLanguages.push_back(language);
            Base::Trace(QStringLiteral("parser: no language \"%1\" for the file type of %2; read as plain text")
                            .arg(QString::fromStdWString(language), QString::fromStdWString(document->GetTitle())));
        }
    }
    return candidates;
}

std::wstring CGRDocManager::FileTypeLanguage(SDK::IDocument *document)
{
    // Before Connect, or off the GUI thread, the answer is empty, the same as when no type claims
    // the document.
    SDK::IDocManager *documents = m_pApp && OnGuiThread() ? m_pApp->GetDocManager() : nullptr;
    if (!documents || !document)
        return std::wstring();
    try {
        return documents->GetFileTypeName(document, 1);
    } catch (const Base::CException &) {
        return std::wstring();
    }
}

// Off the GUI thread this answers from the list left by the last call on it. Until there has been
// one, the list is empty and so is the result, and BuiltInForFile falls back to the built-in
// factories' own path test.
std::wstring CGRDocManager::FileTypeLanguage(const std::wstring &path)
{
    SDK::IDocManager *documents = m_pApp && OnGuiThread() ? m_pApp->GetDocManager() : nullptr;
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (documents) {
        // Read again each time on the GUI thread: plug-ins register types as they load.
        m_fileTypes.clear();
        for (SDK::IFileType *type : documents->GetFileTypes()) {
            if (!type || type->m_nValid != Base::IBase::Alive)
                continue;
            SFileType known;
            for (const std::wstring &extension : type->GetExtensions())
                known.extensions.push_back(QString::fromStdWString(extension).toLower().toStdWString());
            known.language = type->GetLanguageName();
            m_fileTypes.push_back(std::move(known));
        }
    }
    const size_t slash = path.find_last_of(L"/\\");
    const std::wstring name =
        QString::fromStdWString(slash == std::wstring::npos ? path : path.substr(slash + 1)).toLower().toStdWString();
    for (const SFileType &type : m_fileTypes) {
        for (const std::wstring &extension : type.extensions) {
            // Needs at least one character before the dot, which also keeps the index below from
            // running under zero. With "php", the name "a.php" (5 characters) passes and has its
            // dot at index 1, while ".php" (4) is skipped. "a.xphp" ends in "php" but has an x
            // where the dot must be. Compound extensions such as "tpl.php" work too, but the first
            // registered type that matches wins, not the longest extension.
            if (extension.empty() || name.size() <= extension.size() + 1)
                continue;
            if (name.compare(name.size() - extension.size(), extension.size(), extension) == 0
                && name[name.size() - extension.size() - 1] == L'.')
                return type.language;
        }
    }
    return std::wstring();
}

CBuiltInDocFactory *CGRDocManager::BuiltInForFile(const std::wstring &path)
{
    const std::wstring language = FileTypeLanguage(path);
    if (!language.empty()) {
        // A file type may name a language that no built-in reads; the path then decides, as if no
        // type had claimed the file.
        if (CBuiltInDocFactory *builtIn = BuiltInFor(std::wstring(), language))
            return builtIn;
    }
    return BuiltInFor(path, std::wstring());
}

std::wstring CGRDocManager::LanguageOfFile(const std::wstring &path)
{
    CBuiltInDocFactory *builtIn = BuiltInForFile(path);
    return builtIn ? builtIn->GetLanguageName() : std::wstring();
}

// With a language the path is ignored; with an empty language the path decides. The raw pointer
// does not keep the factory alive, so callers that build fetch the shared one through FindFactory.
CBuiltInDocFactory *CGRDocManager::BuiltInFor(const std::wstring &path,
                                              const std::wstring &language)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    for (const SFactory &entry : m_aFactories) {
        auto *builtIn = dynamic_cast<CBuiltInDocFactory *>(entry.factory.get());
        if (!entry.builtIn || !builtIn)
            continue;
        if (language.empty() ? builtIn->IsMyPath(path) : builtIn->GetLanguageName() == language)
            return builtIn;
    }
    return nullptr;
}

// A changed factory name is the sign that a plug-in has taken the document over, and the rest are
// not asked. A plug-in that attaches without changing the name leaves the document open to the
// next. The editor document passed on is null for documents made by Build.
void CGRDocManager::OfferToPlugins(const GRDocumentPtr &document,
                                   const std::vector<GRFactoryPtr> &factories)
{
    auto *parsed = dynamic_cast<CGRDocument *>(document.get());
    SDK::IDocument *editorDocument = parsed ? parsed->GetDocument() : nullptr;
    for (const GRFactoryPtr &factory : factories) {
        const std::wstring before = document->GetFactoryName();
        factory->AttachToDocument(document, editorDocument, 0);
        if (document->GetFactoryName() != before)
            break;
    }
}

void CGRDocManager::AddDocument(SDK::IStandartDocument *document)
{
    // A second call for the same document does nothing, so whoever wants a rebuild has to call
    // RemoveDocument first.
    if (!document || document->m_nValid != Base::IBase::Alive || FindDocument(document))
        return;
    auto parsed = boost::make_shared<CGRDocument>(document, document->GetTitle());
    GRDocumentPtr shared = parsed;
    bool built = false;
    for (const GRFactoryPtr &factory : Candidates(document)) {
        if (factory->CreateDocument(shared, document, 1)) {
            // A plug-in factory may build on a base one: the document is the plug-in's.
            parsed->SetBuiltBy(factory->GetName());
            if (parsed->GetFactoryName().empty())
                parsed->SetFactoryName(factory->GetName());
            built = true;
            break;
        }
    }
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (built) {
            // Replaces whatever the factory may have registered for this editor document during
            // CreateDocument. The entry is in place before the plug-ins are offered the document,
            // so they can already find it through the manager.
            m_documents[document] = shared;
        } else {
            // A factory that registered the document and then refused it.
            auto it = m_documents.find(document);
            if (it != m_documents.end() && it->second == shared)
                m_documents.erase(it);
        }
    }
    if (!built)
        return;
    OfferToPlugins(shared, PluginFactories());
    // PHP documents go to every factory, built-in ones included, and without the early stop of
    // OfferToPlugins. The test is on the builder, so it still holds when a plug-in has changed the
    // factory name.
    if (parsed->GetBuiltBy() == L"PHPGRDocFactory") {
        std::vector<SFactory> factories;
        {
            std::lock_guard<std::recursive_mutex> lock(m_mutex);
            factories = m_aFactories;
        }
        for (const SFactory &entry : factories)
            entry.factory->OfferDocument(shared, 0, 0);
    }
    // Lexed before anyone hears of it, passed after: handlers attached on the signal
    // take part in the first pass.
    parsed->Load();
    parsed->Attach();
    sigDocumentCreated(shared);
    parsed->PassLoaded();
}

// Just stores the pointer, replacing an earlier entry: no factory is asked, nothing is parsed and
// no signal is raised. A document without a living editor document is ignored, since that is the
// key.
void CGRDocManager::AddDocument(const GRDocumentPtr &document)
{
    SDK::IStandartDocument *editorDocument = document ? document->GetDocument() : nullptr;
    if (!editorDocument || editorDocument->m_nValid != Base::IBase::Alive)
        return;
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_documents[editorDocument] = document;
}

void CGRDocManager::RemoveDocument(SDK::IStandartDocument *document)
{
    // Declared outside the locked block so that Forget, and the destructor if this was the last
    // reference, run after the mutex is released.
    GRDocumentPtr removed;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        auto it = m_documents.find(document);
        if (it == m_documents.end())
            return;
        removed = it->second;
        m_documents.erase(it);
    }
    if (auto *parsed = dynamic_cast<CGRDocument *>(removed.get()))
        parsed->Forget();
}

// A null factory, or one that refuses, gives an empty pointer. The result is not entered in
// m_documents, so the caller has to hold the returned pointer.
GRDocumentPtr CGRDocManager::Build(const GRFactoryPtr &factory,
                                   const std::wstring &path,
                                   const std::wstring &text,
                                   bool announce)
{
    if (!factory)
        return GRDocumentPtr();
    auto parsed = boost::make_shared<CGRDocument>(nullptr, path);
    GRDocumentPtr shared = parsed;
    if (!factory->CreateDocument(shared, nullptr, 1))
        return GRDocumentPtr();
    if (parsed->GetFactoryName().empty())
        parsed->SetFactoryName(factory->GetName());
    parsed->SetSourceText(text);
    // The text is set before this and parsed after it: handlers that attach on the signal have the
    // source available and take part in the single pass.
    if (announce) {
        OfferToPlugins(shared, PluginFactories());
        sigDocumentCreated(shared);
    }
    parsed->Parse(1);
    return shared;
}

GRDocumentPtr CGRDocManager::PassProjectFile(const std::wstring &path, const std::wstring &text)
{
    // A file no built-in language claims (a template a plug-in wants) is read as HTML.
    CBuiltInDocFactory *builtIn = BuiltInForFile(path);
    if (!builtIn)
        builtIn = BuiltInFor(std::wstring(), L"HTML");
    // If not even an HTML built-in is registered, the null factory makes Build return an empty
    // pointer.
    return Build(builtIn ? FindFactory(builtIn->GetName()) : GRFactoryPtr(), path, text, true);
}

// An unknown language gives an empty pointer, whereas a null reader gives a document over an empty
// text.
GRDocumentPtr CGRDocManager::ParseText(const boost::shared_ptr<IReader> &reader,
                                       const std::wstring &language)
{
    CBuiltInDocFactory *builtIn = BuiltInFor(std::wstring(), language);
    if (!builtIn)
        return GRDocumentPtr();
    return Build(FindFactory(builtIn->GetName()),
                 std::wstring(),
                 reader ? reader->GetWholeText() : std::wstring());
}

GRDocumentPtr CGRDocManager::CreateDocument(const boost::shared_ptr<IReader> &reader,
                                            const std::wstring &path,
                                            const std::wstring &factoryName)
{
    // A named factory, which may be a plug-in's, takes precedence over the path. An unknown name
    // is treated like an empty one, and if the path finds no built-in either, the result is empty.
    GRFactoryPtr factory = factoryName.empty() ? GRFactoryPtr() : FindFactory(factoryName);
    if (!factory) {
        if (CBuiltInDocFactory *builtIn = BuiltInForFile(path))
            factory = FindFactory(builtIn->GetName());
    }
    GRDocumentPtr built = Build(factory, path, reader ? reader->GetWholeText() : std::wstring());
    if (auto *parsed = dynamic_cast<CGRDocument *>(built.get()))
        parsed->SetSourceReader(reader);
    return built;
}

// Searches the registered documents and reads nothing from disk, unlike the overload without the
// number.
GRDocumentPtr CGRDocManager::OpenDocument(const std::wstring &path, int)
{
    for (const GRDocumentPtr &document : GetDocuments()) {
        if (SamePath(document->GetPathName(), path))
            return document;
    }
    return GRDocumentPtr();
}

GRDocumentPtr CGRDocManager::OpenDocument(const std::wstring &path)
{
    CBuiltInDocFactory *builtIn = BuiltInForFile(path);
    if (!builtIn)
        return GRDocumentPtr();
    QFile file(QString::fromStdWString(path));
    // An unreadable file gives an empty pointer, while an empty file gives a document with empty
    // text.
    if (!file.open(QIODevice::ReadOnly))
        return GRDocumentPtr();
    // Project files are UTF-8; a private copy only needs the text's structure. The
    // text's own length: a NUL byte is text too (Qt's fromUtf8 of a byte array would
    // stop there).
    const QByteArray bytes = file.readAll();
    QString text = QString::fromUtf8(bytes.constData(), bytes.size());
    // The pair has to go first: replacing single "\r" first would turn "a\r\nb" into "a\n\nb" and
    // add a line. Positions in the result count in this shortened text, 3 characters here instead
    // of 4, not in the file's bytes.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return Build(FindFactory(builtIn->GetName()), path, text.toStdWString());
}

} // namespace SyntaxParser
} // namespace TE
