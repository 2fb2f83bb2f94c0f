/*
 * Loads XML help indexes, looks up links in them and finds the parsed document and language at the
 * caret. A load passes the handler to the SAX reader, and the handler's grammar stores what it
 * reads through AddEntry, which writes to the held index or, during a reload, to a fresh one.
 * ReloadHelpIndex then swaps the fresh index in under the lock that GetHelpLink also takes. The
 * caret functions turn exceptions into false or an empty name, so callers need no handling of
 * their own.
 */
#include "PluginLib/HelpHandlerBase.h"

#include "Interface/IApplication.h"
#include "Interface/IDocManager.h"
#include "Interface/IDocument.h"
#include "Interface/IParserComponent.h"
#include "Interface/IViewEdit.h"
#include "PluginLib/ComponentQuery.h"
#include "Interface/IMainFrame.h"
#include "Lib/MessageBox.h"
#include "Lib/XML/XMLParser.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QMessageBox>
#include <QThread>

namespace TE {
namespace DynHelp {

namespace {

void ShowWarning(TE::SDK::IApplication *app, const QString &message)
{
    // Without an application or a frame the parent is null and the box is still shown, only
    // without an owner.
    TE::SDK::IMainFrame *frame = app ? app->GetMainFrame() : nullptr;
    QWidget *parent = frame ? frame->GetMainWindow() : nullptr;
    TE::Base::ShowMessage(parent, QMessageBox::Warning, QStringLiteral("Warning"), message, QMessageBox::Ok,
                          QMessageBox::Ok);
}

} // namespace

void PostHelpIndexWarning(TE::SDK::IApplication *app, const QString &text)
{
    QCoreApplication *gui = QCoreApplication::instance();
    // Without an application object there is no GUI thread to show the box on, so the message is
    // dropped.
    if (!gui)
        return;
    if (QThread::currentThread() == gui->thread()) {
        ShowWarning(app, text);
        return;
    }
    // The call returns before the box is shown, so the text is captured by value. app is captured
    // as a bare pointer and has to live until the queued call runs.
    QMetaObject::invokeMethod(gui, [app, text] { ShowWarning(app, text); }, Qt::QueuedConnection);
}

bool ParsedDocumentAtCaret(TE::SDK::IApplication *app, TE::SyntaxParser::GRDocumentPtr &parsed,
                           TE::Base::CTextPoint &caret)
{
    try {
        if (!app)
            return false;
        TE::Editor::IViewEdit *edit = app->GetActiveViewEdit();
        TE::Editor::IPositioning *positioning = edit ? edit->GetPositioning() : nullptr;
        TE::Editor::ICaret *at = positioning ? positioning->GetCaret() : nullptr;
        if (!at)
            return false;
        // The caret's own document: the active view's, which is the active document.
        TE::SDK::IStandartDocument *document = edit->GetDocument();
        // Only a view that gives no document falls back to the document manager's active one.
        if (!document) {
            TE::SDK::IDocManager *documents = app->GetDocManager();
            document = documents ? documents->GetActiveStandartDocument() : nullptr;
        }
        const sweak_ptr<TE::SyntaxParser::IParserComponent> parser
            = TE::SDK::QueryComponent<TE::SyntaxParser::IParserComponent>(app, L"IParserComponent");
        TE::SyntaxParser::IGRDocManager *parsedDocuments = parser.get()->GetDocManager();
        const TE::SyntaxParser::GRDocumentPtr found
            = parsedDocuments && document ? parsedDocuments->FindDocument(document) : TE::SyntaxParser::GRDocumentPtr();
        if (!found)
            return false;
        // The results are written only once the document is found, so a false answer leaves the
        // caller's values alone.
        caret = at->GetDocCaret();
        parsed = found;
        return true;
    } catch (...) {
        // No active view (its exception is no CException), no document, no parser.
        return false;
    }
}

std::wstring LanguageAtCaret(TE::SDK::IApplication *app)
{
    TE::SyntaxParser::GRDocumentPtr parsed;
    TE::Base::CTextPoint caret;
    if (!ParsedDocumentAtCaret(app, parsed, caret))
        return {};
    try {
        // Needs its own try: the one in ParsedDocumentAtCaret ended with that call. A failing
        // region lookup counts as no language.
        return parsed->GetLanguageRegionAt(caret).GetName();
    } catch (...) {
        return {};
    }
}

bool IsPhpAtCaret(TE::SDK::IApplication *app)
{
    return LanguageAtCaret(app) == L"PHP";
}

bool ReadXmlDataFile(TE::SDK::IApplication *app, const std::wstring &path, TE::XML::IXmlElementHandler *handler,
                     bool warn)
{
    QString name = QString::fromStdWString(path);
    // Folder and name are joined as they stand, so the application path has to end in a separator:
    // "C:/App/" and "Plugins/a.xml" give "C:/App/Plugins/a.xml".
    if (QDir::isRelativePath(name))
        name = QString::fromStdWString(app ? app->GetAppPath() : std::wstring()) + name;
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    TE::XML::CXmlSaxParser reader;
    reader.Clear();
    // The reader only borrows the local file, so each way out below detaches it again.
    reader.GetReader().setDevice(&file);
    try {
        reader.Parse(handler);
    } catch (const TE::XML::CXmlError &error) {
        reader.GetReader().setDevice(nullptr);
        if (warn)
            PostHelpIndexWarning(app, error.GetQText());
        return false;
    } catch (...) {
        // An exception other than CXmlError does not count as a malformed file; it goes on to the
        // caller without a warning.
        reader.GetReader().setDevice(nullptr);
        throw;
    }
    reader.GetReader().setDevice(nullptr);
    return true;
}

CHelpHandlerBase::CHelpHandlerBase(TE::SDK::IApplication *app)
    : m_pApp(app)
{}

CHelpHandlerBase::~CHelpHandlerBase() = default;

bool CHelpHandlerBase::LoadHelpIndex(const std::wstring &relativePath)
{
    const std::wstring folder = m_pApp ? m_pApp->GetAppPath() : std::wstring();
    // The path is joined here already; ReadXmlDataFile adds the folder to relative paths only, so
    // an absolute result passes unchanged.
    return ReadXmlDataFile(m_pApp, folder + relativePath, this, m_bWarnOnMalformed);
}

bool CHelpHandlerBase::ReloadHelpIndex(const std::wstring &relativePath)
{
    const std::lock_guard<std::mutex> reloading(m_reloadLock);
    THelpIndex fresh;
    m_sContext.clear();
    // Points at a local, so both ways out reset it; otherwise a later AddEntry would write to a
    // destroyed index. When the load throws, the held index stays in place.
    m_pBuilding = &fresh;
    bool whole = false;
    try {
        whole = LoadHelpIndex(relativePath);
    } catch (...) {
        m_pBuilding = nullptr;
        throw;
    }
    m_pBuilding = nullptr;
    {
        const auto lock = LockIndex();
        // A swap only exchanges the two maps' contents, so readers wait briefly however large the
        // index is.
        m_index.swap(fresh);
    }
    // The old index is freed outside the lock.
    return whole;
}

std::wstring CHelpHandlerBase::GetHelpLink(const std::wstring &symbol, const std::wstring &title)
{
    // Still held while MakeLink runs below; the mutex is recursive, so an override may call
    // GetIndex or LockIndex itself.
    const auto lock = LockIndex();
    const std::wstring lowerTitle = ToLowerText(title);
    // AddEntry stores lower-case keys, so the symbol needs the same conversion to be found.
    const auto range = m_index.equal_range(ToLowerText(symbol));
    // The entry whose shown text begins the title; of several ("mailto", "mailto again")
    // the one that covers most of it, so that each topic opens its own page; the first
    // of equally long ones.
    const SHelpIndexEntry *best = nullptr;
    std::wstring::size_type bestSize = 0;
    for (auto it = range.first; it != range.second; ++it) {
        const std::wstring name = ToLowerText(it->second.display);
        // For the title "mailto again", "mailto" matches first with size 6, then "mailto again"
        // wins with 12. The strict comparison keeps the earlier of equal lengths. An empty shown
        // text begins any title, and the !best test lets it win when nothing longer matches.
        if (lowerTitle.compare(0, name.size(), name) == 0 && (!best || name.size() > bestSize)) {
            best = &it->second;
            bestSize = name.size();
        }
    }
    return best ? MakeLink(*best) : std::wstring();
}

std::wstring CHelpHandlerBase::MakeLink(const SHelpIndexEntry &entry) const
{
    return FindMappedString(entry, L"online");
}

std::wstring CHelpHandlerBase::FindMappedString(const SHelpIndexEntry &entry, const std::wstring &key)
{
    const auto it = entry.links.find(key);
    return it == entry.links.end() ? std::wstring() : it->second;
}

std::wstring CHelpHandlerBase::ToLowerText(const std::wstring &text)
{
    // Index keys, symbols and titles go through this one conversion; changing it for one of them
    // alone would break the matching.
    return QString::fromStdWString(text).toLower().toStdWString();
}

// Outside a reload the entry goes straight into m_index, so a direct LoadHelpIndex belongs where
// no other thread is reading the index.
void CHelpHandlerBase::AddEntry(const std::wstring &name, SHelpIndexEntry entry)
{
    // A multimap puts an equal key after those it holds.
    (m_pBuilding ? *m_pBuilding : m_index).emplace(ToLowerText(name), std::move(entry));
}

} // namespace DynHelp
} // namespace TE
