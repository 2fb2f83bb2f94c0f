/*
 * Shows a theme's PHP file as a static HTML page and translates positions between that page and
 * its source. CWPThemeWBManager::AttachDocument makes the CWPThemePage, and the handlers created
 * afterwards share it, so its file goes away when the last owner lets go. Build converts the
 * theme, wraps the HTML, writes the file and gives the same text to the parser. The preview
 * handler runs Build when asked for the address. The inspector handler reads the parsed page in
 * its constructor and throws without one, so the page has to be built before an inspector is
 * created.
 */
#include "WPThemePreview.h"

#include "Interface/IApplication.h"
#include "Interface/IDocument.h"
#include "Interface/IGRStructure.h"
#include "Interface/ISemanticParser.h"
#include "Lib/Exceptions.h"
#include "Lib/GRBase/reader.h"
#include "PluginLib/ComponentQuery.h"

#include <boost/make_shared.hpp>

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QString>

#include <set>

namespace TE {
namespace Inkwell {

namespace {

const wchar_t kParserComponent[] = L"IParserComponent";
const wchar_t kPageSuffix[] = L"_tewptetmp";

// The pages this run wrote and still has: a file of a page's name that is not among
// them is the user's.
std::set<std::wstring> &OwnPages()
{
    // One set for the whole process, so pages of different documents recognise one another's
    // files.
    static std::set<std::wstring> pages;
    return pages;
}

// Looks for the all-lower and all-upper spellings; a mixed one such as "<Html" is not found. The
// tags are passed without ">" so that they match with attributes too.
bool Holds(const std::wstring &text, const wchar_t *lower, const wchar_t *upper)
{
    return text.find(lower) != std::wstring::npos || text.find(upper) != std::wstring::npos;
}

SyntaxParser::IGRDocManager *ParserDocuments(SDK::IApplication *app)
{
    auto parser = SDK::QueryComponent<SyntaxParser::IParserComponent>(app, kParserComponent).get();
    return parser ? parser->GetDocManager() : nullptr;
}

} // namespace

// --- the page ---------------------------------------------------------------------------

CWPThemePage::CWPThemePage(SDK::IApplication *app,
                           CWPThemeConvertor *engine,
                           SDK::IDocument *document)
    : m_pApp(app)
    , m_pEngine(engine)
    , m_pDocument(document)
    , m_sTitle(document ? document->GetTitle() : std::wstring())
{
    // The 5 characters cut off below are ".html", so that a number can go in front of it. If
    // header_tewptetmp.html exists and this run did not write it, header_tewptetmp1.html is tried,
    // then 2 and so on. A name listed in OwnPages is taken although its file exists.
    const std::wstring path = PagePathOf(m_sTitle);
    const std::wstring stem = path.substr(0, path.size() - 5);
    m_sPath = path;
    for (int number = 1;
         QFileInfo::exists(QString::fromStdWString(m_sPath)) && !OwnPages().count(m_sPath);
         ++number)
        m_sPath = stem + std::to_wstring(number) + L".html";
}

CWPThemePage::~CWPThemePage()
{
    m_page.reset();
    // A page that was not written owns no file; whatever stands under its name belongs to someone
    // else and must stay.
    if (!m_bWritten)
        return;
    OwnPages().erase(m_sPath);
    QFile::remove(QString::fromStdWString(m_sPath));
}

std::wstring CWPThemePage::PagePathOf(const std::wstring &title)
{
    // The last dot alone counts: "a.b.php" gives "a.b_tewptetmp.html". A title without a dot is
    // used whole.
    const std::size_t dot = title.rfind(L'.');
    return (dot == std::wstring::npos ? title : title.substr(0, dot)) + kPageSuffix + L".html";
}

std::wstring
CWPThemePage::Wrap(const std::wstring &html, const std::wstring &baseUrl, WPSourceMap &map)
{
    std::wstring prefix;
    std::wstring suffix;
    if (!Holds(html, L"<html", L"<HTML")) {
        prefix = L"<html>\n<link rel=\"stylesheet\" href=\"" + baseUrl
                 + L"/style.css\" type=\"text/css\" />\n";
        int shift = 2;
        if (!Holds(html, L"<body", L"<BODY")) {
            prefix += L"<body>\n";
            shift = 3;
        }
        for (SWPSourceMapEntry &entry : map) {
            entry.outputBegin.y += shift;
            entry.outputEnd.y += shift;
        }
    }
    // Decided apart from the prefix. The suffix follows the converted text, so the map needs no
    // change for it.
    if (!Holds(html, L"</body", L"</BODY"))
        suffix = L"\n</body>\n</html>";
    return prefix + html + suffix;
}

bool CWPThemePage::Build()
{
    std::wstring html;
    // A failed conversion does not fail the build: the map is emptied and the page is still
    // written from what html holds.
    if (m_pEngine && m_pEngine->ConvertTheme(html, m_sTitle))
        m_sourceMap = m_pEngine->GetSourceMap();
    else
        m_sourceMap.clear();
    const std::wstring text
        = Wrap(html, m_pEngine ? m_pEngine->GetBaseUrl() : std::wstring(), m_sourceMap);

    const QString path = QString::fromStdWString(m_sPath);
    if (!m_bWritten && QFileInfo::exists(path) && !OwnPages().count(m_sPath))
        return false; // someone else's file took the name meanwhile
    // QSaveFile writes to a temporary file and puts it in place at commit, so a failed write
    // leaves an earlier page intact. Errors from the write calls show up in commit's result.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The UTF-8 byte order mark tells the browser the encoding without a meta tag. It is not part
    // of text, so the parser's positions do not count it.
    file.write("\xEF\xBB\xBF");
    file.write(QString::fromStdWString(text).toUtf8());
    if (!file.commit())
        return false;
    // Set after the commit succeeded, because the destructor deletes the file on the strength of
    // this flag.
    m_bWritten = true;
    OwnPages().insert(m_sPath);

    // The parser gets the text that was written, so its element positions and the shifted source
    // map refer to the same lines. Without a document manager m_page keeps its former value and
    // the build still succeeds.
    if (SyntaxParser::IGRDocManager *documents = ParserDocuments(m_pApp))
        m_page = documents->CreateDocument(
            boost::make_shared<SyntaxParser::CSimpleReader>(text), m_sPath, L"");
    return true;
}

// --- the handlers -----------------------------------------------------------------------

std::wstring CWPThemePreviewHandler::GetPreviewUrl()
{
    // Each request converts and writes the page again, so the address stands for the theme's
    // present state.
    if (!m_page || !m_page->Build())
        return {};
    // The parsed page can be null after a successful Build, when there was no parser to make it.
    if (const SyntaxParser::GRDocumentPtr &parsed = m_page->GetParsedPage())
        parsed->Reparse(true);
    return L"file://" + m_page->GetPath();
}

CWPThemeInspectorHandler::CWPThemeInspectorHandler(WPThemePagePtr page)
    : m_page(std::move(page))
{
    // An exception from here leaves the constructor, so no handler exists without an element tree.
    BuildTree();
}

void CWPThemeInspectorHandler::ForwardRange(
    int beginColumn, int beginLine, int endColumn, int endLine, int flags)
{
    if (m_pTarget)
        m_pTarget->ForwardRange(beginColumn, beginLine, endColumn, endLine, flags);
}

void CWPThemeInspectorHandler::ForwardLine(int line)
{
    if (m_pTarget)
        m_pTarget->ForwardLine(line);
}

void CWPThemeInspectorHandler::BuildTree()
{
    const SyntaxParser::GRDocumentPtr parsed
        = m_page ? m_page->GetParsedPage() : SyntaxParser::GRDocumentPtr();
    if (parsed) {
        for (const auto &part : parsed->GetSemanticParsers()) {
            if (part && part->GetLanguage() == L"HTML") {
                const SyntaxParser::CSymbolRecordTree *records = part->GetSymbolTree();
                // An HTML part without a symbol tree gives an empty tree; the exception below is
                // for a page that has no parsed document or no HTML part.
                m_tree = records ? ElementsOf(*records) : Glance::HTMLElementTree();
                return;
            }
        }
    }
    throw Base::CCriticalError("WPTheme GR Error!", 74, "Components/Theme/WPWebBrowserHandlers");
}

void CWPThemeInspectorHandler::Refresh()
{
    if (!m_bChanged)
        return;
    if (m_page)
        m_page->Build();
    BuildTree();
    // Cleared last: if BuildTree throws, the mark stays and the next Refresh tries again.
    m_bChanged = false;
}

Glance::HTMLElementTree
CWPThemeInspectorHandler::ElementsOf(const SyntaxParser::CSymbolRecordTree &records)
{
    Glance::HTMLElementTree out;
    // Children in order under each parent, depth first; closing records after their
    // element's children, beside the element.
    const auto copy = [&](const auto &self, int node, int parent) -> void {
        // A div holding a p, both of kind 1, comes out as div (parent -1), p (parent 0), "/p"
        // (parent 0), "/div" (parent -1). Parents are indexes into out, not record numbers, and
        // the root record itself is not copied.
        for (int child = records.GetFirstChild(node); child >= 0;
             child = records.GetNextSibling(child)) {
            const SyntaxParser::SHtmlSymbolRecord &record = records[child];
            Glance::SHTMLElement element;
            element.name = record.m_sName;
            element.source = record.m_pKind;
            element.begin = record.m_start;
            element.end = record.m_end;
            element.kind = record.m_nNodeKind;
            element.info = record.m_info;
            element.parent = parent;
            element.ordered = true;
            out.push_back(element);
            // Kept as an index because the recursive call appends to out, which may reallocate it
            // and would leave a reference dangling.
            const int index = int(out.size()) - 1;
            self(self, child, index);
            if (out[std::size_t(index)].kind == 1) {
                out[std::size_t(index)].kind = 3;
                Glance::SHTMLElement closing;
                closing.name = L"/" + element.name;
                // The closing record has no width: it begins and ends where its element ends.
                closing.begin = element.end;
                closing.end = element.end;
                closing.kind = 34;
                closing.parent = parent;
                closing.ordered = true;
                out.push_back(closing);
            }
        }
    };
    if (records.Size() > 0)
        copy(copy, records.Root(), -1);
    return out;
}

Base::CTextPoint CWPThemeInspectorHandler::PageToSource(int column, int line, int offset)
{
    return m_page ? PageToSource(m_page->GetSourceMap(), column, line, offset)
                  : Base::CTextPoint(0, 0);
}

Base::CTextPoint
CWPThemeInspectorHandler::PageToSource(const WPSourceMap &map, int column, int line, int offset)
{
    // The search compares column + 1, and the results below add the same 1, so both sides count
    // columns alike.
    const Base::CTextPoint at(column + 1, line);
    for (const SWPSourceMapEntry &entry : map) {
        if (!(entry.outputBegin < at && at < entry.outputEnd))
            continue;
        // Kind 1 entries map position by position. Whatever lies inside an entry of another kind
        // leads to its one anchor in the source.
        if (entry.kind != 1)
            return entry.sourceAnchor;
        if (line == entry.outputBegin.y)
            return Base::CTextPoint(column + offset + 1 + entry.sourceBegin.x - entry.outputBegin.x,
                                    entry.sourceBegin.y);
        return Base::CTextPoint(column + offset + 1,
                                entry.sourceBegin.y + line - entry.outputBegin.y);
    }
    return Base::CTextPoint(0, 0);
}

int CWPThemeInspectorHandler::SourceToElement(int column, int line)
{
    return m_page ? SourceToElement(m_page->GetSourceMap(), m_tree, column, line) : -1;
}

int CWPThemeInspectorHandler::SourceToElement(const WPSourceMap &map,
                                              const Glance::HTMLElementTree &tree,
                                              int column,
                                              int line)
{
    if (tree.empty())
        return -1;
    const Base::CTextPoint at(column, line);
    const SWPSourceMapEntry *found = nullptr;
    for (const SWPSourceMapEntry &entry : map) {
        // Kind 1 includes both its ends and the other kinds exclude theirs, so a position on the
        // border between the two belongs to the kind 1 piece.
        const bool inside = entry.kind == 1 ? !(at < entry.sourceBegin) && !(entry.sourceEnd < at)
                                            : entry.sourceBegin < at && at < entry.sourceEnd;
        if (inside) {
            found = &entry;
            break;
        }
    }
    // The innermost element whose range holds a page position (the last in tree order).
    const auto elementAt = [&tree](const Base::CTextPoint &page) {
        int result = -1;
        for (std::size_t i = 0; i < tree.size(); ++i) {
            if (!(page < tree[i].begin) && !(tree[i].end < page))
                result = int(i);
        }
        return result;
    };
    int result = -1;
    if (found && found->kind == 1) {
        // The reverse of PageToSource: with the same entry, source (7, 2) becomes page (13, 5),
        // and later lines keep their column.
        const Base::CTextPoint page
            = line == found->sourceBegin.y
                  ? Base::CTextPoint(found->outputBegin.x + column - found->sourceBegin.x,
                                     found->outputBegin.y)
                  : Base::CTextPoint(column, found->outputBegin.y + line - found->sourceBegin.y);
        result = elementAt(page);
    } else if (found) {
        // Takes the first element of kind 2 or 3 lying wholly within the entry's output. If there
        // is none, the element around the start of the output stands in.
        for (std::size_t i = 0; i < tree.size() && result < 0; ++i) {
            const bool shown = tree[i].kind == 2 || tree[i].kind == 3;
            if (shown && !(tree[i].begin < found->outputBegin) && !(found->outputEnd < tree[i].end))
                result = int(i);
        }
        if (result < 0)
            result = elementAt(found->outputBegin);
    }
    // With a non-empty tree the answer is a valid index; a position that matched nothing falls
    // back to the first element.
    if (result < 0)
        result = 0;
    // Climbs to the nearest ancestor of a wanted kind and keeps the starting element if there is
    // none. The climb ends because ElementsOf puts parents before their children and gives top
    // elements the parent -1.
    for (int climb = result; climb >= 0; climb = tree[std::size_t(climb)].parent) {
        const int kind = tree[std::size_t(climb)].kind;
        if (kind == 2 || kind == 3 || kind == 13)
            return climb;
    }
    return result;
}

// --- the provider -----------------------------------------------------------------------

CWPThemeWBManager::CWPThemeWBManager(SDK::IApplication *app, CWPThemeConvertor *engine)
    : m_pApp(app)
    , m_pEngine(engine)
{}

CWPThemeWBManager::~CWPThemeWBManager() = default;

bool CWPThemeWBManager::IsThemeFile(const std::wstring &title)
{
    static const std::wstring php = L".php";
    // The size test comes first because the subtraction on the next line would wrap for a title
    // shorter than ".php". The comparison is case-sensitive, and the folder must be written with a
    // forward slash.
    return title.size() >= php.size()
           && title.compare(title.size() - php.size(), php.size(), php) == 0
           && title.find(L"wp-content/themes") != std::wstring::npos;
}

bool CWPThemeWBManager::AttachDocument(SDK::IDocument *document)
{
    // Let go before the new page is made: if no handler still holds the old one, its file is
    // deleted and its name is free again. On a false return the manager therefore has no page
    // left.
    m_page.reset();
    if (!m_bEnabled || !document || !m_pEngine || !IsThemeFile(document->GetTitle()))
        return false;
    // This picks the file name but writes nothing; the file appears with the first Build.
    m_page = std::make_shared<CWPThemePage>(m_pApp, m_pEngine, document);
    return true;
}

Glance::IHTMLInspectorHandlerWraper *CWPThemeWBManager::CreateInspectorHandler()
{
    // The manager keeps no pointer to the new handler, so its lifetime is up to the caller. The
    // constructor throws if the page has no parsed HTML yet.
    return m_page ? new CWPThemeInspectorHandler(m_page) : nullptr;
}

Glance::IHTMLPreviewHandlerWraper *CWPThemeWBManager::CreatePreviewHandler()
{
    // Made even without a page; its GetPreviewUrl then returns an empty address.
    return new CWPThemePreviewHandler(m_page);
}

// --- include requests -------------------------------------------------------------------

void CWPThemeGoToInclude::Init(SDK::IApplication *app)
{
    m_pApp = app;
    auto parser = SDK::QueryComponent<SyntaxParser::IParserComponent>(app, kParserComponent).get();
    // The lambda holds this, so the connection must not outlive the object; scoped_connection cuts
    // it on destruction, and Release does so earlier.
    if (parser)
        m_connection = parser->sigStringRequest.connect(
            [this](const std::wstring &text) { return OnRequest(text); });
}

int CWPThemeGoToInclude::OnRequest(const std::wstring &)
{
    return 0;
}

} // namespace Inkwell
} // namespace TE
