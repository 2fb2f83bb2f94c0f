/*
 * Files the selectors of parsed pages and style sheets in tables and answers from them where a
 * class is defined. A parse enters at OnGRDocChanged, which first opens and links the sheets a
 * page names, then files the document's selectors under each page that links it, or under itself
 * when none does. FindClassDefinitions and FindClasses walk the tables of one document and fill
 * the result lists, which GetClass and GetSelector read by index. Tables are looked up by the
 * owner's title, so a document's title has to name the same file as its path name.
 */
#include "Glance/WBNew/ClassFinder/ClassFinder.h"

#include "Interface/IApplication.h"
#include "Interface/IDocManager.h"
#include "Interface/IDocument.h"
#include "Interface/IGRSemanticTree.h"
#include "Interface/IParserComponent.h"
#include "Interface/SDKExceptions.h"
#include "Lib/Exceptions.h"

#include <QDir>
#include <QFileInfo>
#include <QString>

#include <algorithm>

namespace TE {
namespace Glance {

namespace {

const char kSourceFile[] = "WBNew/ClassFinder/ClassFinder";

QString Q(const std::wstring &text)
{
    return QString::fromStdWString(text);
}

// Gives two spellings of one file the same form. canonicalFilePath is empty for a file that does
// not exist, so the text itself is then cleaned: a missing C:\a\..\b.css becomes C:/b.css.
QString Canonical(const std::wstring &path)
{
    const QString text = Q(path);
    const QString canonical = QFileInfo(text).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QString(text).replace(QLatin1Char('\\'), QLatin1Char('/'))) : canonical;
}

boost::shared_ptr<SyntaxParser::IParserComponent> Parser(SDK::IApplication *app)
{
    return app->GetComponentAs<SyntaxParser::IParserComponent>(L"IParserComponent");
}

// The items the parser lists for a parsed document: style-rule selectors, and the files
// its HTML part links.
std::vector<SParsedItem> ReadItems(SyntaxParser::IGRDocument *parsed, const wchar_t *language, int kind)
{
    std::vector<SParsedItem> items;
    SyntaxParser::IGRSemanticTree *tree = parsed ? parsed->GetSemanticTree() : nullptr;
    if (!tree)
        return items;
    std::vector<SyntaxParser::SSemanticItem> found;
    // EndRead has to follow on either way out, so the catch ends the read before it passes the
    // exception on.
    tree->BeginRead();
    try {
        if (language)
            tree->GetLanguageItems(language, found, 0, kind);
        else
            tree->GetItems(found, 0, kind);
    } catch (...) {
        tree->EndRead();
        throw;
    }
    tree->EndRead();
    items.reserve(found.size());
    for (const SyntaxParser::SSemanticItem &item : found)
        items.push_back(SParsedItem{item.m_sName, item.m_ptStart, item.m_ptEnd});
    return items;
}

std::vector<SParsedItem> SelectorItems(SyntaxParser::IGRDocument *parsed)
{
    return ReadItems(parsed, nullptr, SyntaxParser::CSS_SELECTOR_TEXT);
}

std::vector<SParsedItem> IncludeItems(SyntaxParser::IGRDocument *parsed)
{
    return ReadItems(parsed, L"HTML", SyntaxParser::STN_INCLUDE);
}

enum class EScan { Plain, Class, Id };

// Looks for the name as the whole rest of the text after a dot. With name box, DIV.BOX matches:
// three characters follow the dot and compare equal. A.BOX:HOVER has nine there and fails, and
// .BOX.RED matches only red. The scan after a # cannot match by itself, but a dot further on can;
// a * starts a plain scan of what follows it.
bool Scan(const std::wstring &text, size_t from, EScan mode, const std::wstring &name)
{
    for (size_t i = from; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (c == L'*')
            return Scan(text, i + 1, EScan::Plain, name);
        if (c == L'.' && Scan(text, i + 1, EScan::Class, name))
            return true;
        if (c == L'#' && Scan(text, i + 1, EScan::Id, name))
            return true;
    }
    return mode == EScan::Class && text.size() - from == name.size()
           && Q(text.substr(from)).compare(Q(name), Qt::CaseInsensitive) == 0;
}

} // namespace

CClassFinder::CClassFinder() = default;

CClassFinder::~CClassFinder() = default;

// Tests only the last part of the selector: UL LI.BOX is tested as LI.BOX.
bool CClassFinder::MatchesClass(const std::wstring &name, const std::wstring &selector)
{
    const std::wstring upper = Q(selector).toUpper().toStdWString();
    // The last part after a space outside brackets.
    size_t start = 0;
    int depth = 0;
    for (size_t i = 0; i < upper.size(); ++i) {
        // A space inside brackets belongs to an attribute test and does not split. A stray closing
        // bracket is ignored, so the depth stays at zero or above.
        if (upper[i] == L'[')
            ++depth;
        else if (upper[i] == L']' && depth > 0)
            --depth;
        else if (upper[i] == L' ' && depth == 0)
            start = i + 1;
    }
    std::wstring part = upper.substr(start);
    const wchar_t *blanks = L" \r\n";
    // Line breaks at the end would spoil the length test in Scan: .BOX with CR LF has five
    // characters after the dot instead of three.
    const size_t first = part.find_first_not_of(blanks);
    if (first == std::wstring::npos)
        part.clear();
    else
        part = part.substr(first, part.find_last_not_of(blanks) - first + 1);
    return Scan(part, 0, EScan::Plain, name);
}

bool CClassFinder::IsStyleSheetLink(const std::wstring &text)
{
    const size_t at = text.find(L".css");
    return text.size() > 4 && at != std::wstring::npos && at == text.size() - 4;
}

// Joins a link to the document's folder. A leading slash is dropped, so /css/site.css in
// /www/index.html gives /www/css/site.css. A web address is joined the same way, and
// AttachStyleSheet drops the result when no such file exists.
std::wstring CClassFinder::ResolveLink(const std::wstring &docPath, const std::wstring &text)
{
    QString link = Q(text);
    link.replace(QStringLiteral("%20"), QStringLiteral(" "));
    const QFileInfo doc(Q(docPath));
    QString folder = doc.isDir() ? doc.canonicalFilePath() : QFileInfo(doc.absolutePath()).canonicalFilePath();
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('/');
    if (link.startsWith(QLatin1Char('/')) || link.startsWith(QLatin1Char('\\')))
        link.remove(0, 1);
    QString path = folder + link;
    const QFileInfo target(path);
    if (target.exists())
        path = target.canonicalFilePath();
    return path.toStdWString();
}

bool CClassFinder::SamePath(const std::wstring &a, const std::wstring &b)
{
    return a == b || Canonical(a) == Canonical(b);
}

// An empty docPath accepts the owner's first table. The pointer survives the adding of other
// tables, since each is allocated on its own, but not the removal of this one.
SSelectorTable *CClassFinder::FindTable(const std::wstring &owner, const std::wstring &docPath)
{
    for (const auto &table : m_aTables) {
        if (SamePath(table->sOwnerPath, owner) && (docPath.empty() || SamePath(table->sDocPath, docPath)))
            return table.get();
    }
    return nullptr;
}

// Owner and document together name one table. Its entries are replaced, so a repeated parse leaves
// no old or double selectors. An empty owner files the document under its own path.
void CClassFinder::CollectSelectors(const std::wstring &owner,
                                    const std::wstring &docPath,
                                    const std::vector<SParsedItem> &selectors)
{
    const std::wstring ownerPath = owner.empty() ? docPath : owner;
    SSelectorTable *table = FindTable(ownerPath, docPath);
    if (table) {
        table->aEntries.clear();
    } else {
        m_aTables.push_back(std::make_unique<SSelectorTable>());
        table = m_aTables.back().get();
        table->sOwnerPath = ownerPath;
        table->sDocPath = docPath;
    }
    for (const SParsedItem &item : selectors) {
        SSelectorEntry entry;
        entry.sSelector = item.sName;
        entry.sSheetPath = docPath;
        entry.rcRange.start = item.start;
        entry.rcRange.end = item.end;
        entry.nLine = item.start.y;
        table->aEntries.push_back(std::move(entry));
    }
}

void CClassFinder::CollectFromParsed(const std::wstring &owner, SyntaxParser::IGRDocument *parsed)
{
    std::vector<SParsedItem> selectors;
    // Without a live CSS part the list stays empty, and filing it clears what an earlier parse
    // left.
    SyntaxParser::IGRLanguagePart *css = parsed->GetLanguagePart(L"CSS");
    if (css && css->m_nValid == Base::IBase::Alive)
        selectors = SelectorItems(parsed);
    CollectSelectors(owner, parsed->GetPathName(), selectors);
}

void CClassFinder::CollectFromDocument(const std::wstring &owner, SDK::IDocument *document)
{
    if (!m_pApplication)
        return;
    try {
        auto *standard = dynamic_cast<SDK::IStandartDocument *>(document);
        if (!standard)
            return;
        auto parser = Parser(m_pApplication);
        if (!parser)
            return;
        SyntaxParser::GRDocumentPtr parsed = parser->GetDocManager()->GetDocument(standard);
        if (parsed)
            CollectFromParsed(owner, parsed.get());
    } catch (...) {
        // Not parsed (yet): its first parse files its selectors.
    }
}

void CClassFinder::OnGRDocChanged(SyntaxParser::IGRDocument *parsed)
{
    if (!parsed)
        return;
    SDK::IDocument *document = parsed->GetDocument();
    // Has to run before the loop, because it can add to m_aLinks and so break the iteration.
    ScanStyleSheetLinks(parsed);
    bool linked = false;
    for (const auto &link : m_aLinks) {
        if (!document || link->pSheetDoc != document)
            continue;
        // Set even if the owner proves invalid, so a linked sheet is not filed under itself for
        // that reason.
        linked = true;
        try {
            Base::CheckValidity(link->pOwnerDoc->m_nValid, 285, kSourceFile);
            CollectFromParsed(link->pOwnerDoc->GetTitle(), parsed);
        } catch (const Base::CException &) {
            // That owner's table stays as it was; the other links go on.
        }
    }
    if (!linked)
        CollectFromParsed(std::wstring(), parsed);
}

void CClassFinder::ScanStyleSheetLinks(SyntaxParser::IGRDocument *parsed)
{
    SyntaxParser::IGRLanguagePart *html = parsed->GetLanguagePart(L"HTML");
    if (!html || html->m_nValid != Base::IBase::Alive)
        return;
    for (const SParsedItem &item : IncludeItems(parsed)) {
        if (IsStyleSheetLink(item.sName))
            AttachStyleSheet(parsed, item.sName);
    }
}

// Runs again at later parses of the page, so it looks a sheet up before opening it and makes one
// link per pair of page and sheet; a second link would file each parse twice.
void CClassFinder::AttachStyleSheet(SyntaxParser::IGRDocument *parsed, const std::wstring &text)
{
    SDK::IDocument *owner = parsed->GetDocument();
    if (!m_pApplication || !owner)
        return;
    SDK::IDocManager *documents = m_pApplication->GetDocManager();
    if (!documents)
        return;
    const std::wstring docPath = parsed->GetPathName();
    const std::wstring path = ResolveLink(docPath, text);
    // Only a style sheet on disk is opened, and only as a document of the IDE.
    const QFileInfo file(Q(path));
    if (!file.isFile())
        return;
    SDK::IDocument *sheet = nullptr;
    bool alreadyOpen = false;
    try {
        sheet = documents->FindDocument(path);
        alreadyOpen = true;
    } catch (const SDK::CNoSuchDocumentException &) {
        sheet = documents->OpenDocument(path, nullptr, 0);
    }
    if (!sheet || sheet == owner)
        return;
    const bool known = std::any_of(m_aLinks.begin(), m_aLinks.end(), [owner, sheet](const auto &link) {
        return link->pOwnerDoc == owner && link->pSheetDoc == sheet;
    });
    if (!known) {
        auto link = std::make_unique<SStyleSheetLink>();
        link->pOwnerDoc = owner;
        link->pSheetDoc = sheet;
        link->ownerGone = owner->sigDocDestroy.connect([this](SDK::IDocument *gone) { OnDocumentDestroyed(gone); });
        link->sheetGone = sheet->sigDocDestroy.connect([this](SDK::IDocument *gone) { OnDocumentDestroyed(gone); });
        m_aLinks.push_back(std::move(link));
    }
    try {
        if (SDK::IView *view = sheet->GetActiveView()) {
            if (SDK::IChildFrame *frame = view->GetChildFrame())
                frame->SetFlag(1);
        }
    } catch (const Base::CException &) {
        // No view: nothing to mark.
    }
    if (alreadyOpen)
        sheet->SetState(1);
    // A sheet opened just now may have had its first parse inside the open, before the
    // link existed: file what the parser has, the next parse files it again.
    CollectFromDocument(owner->GetTitle(), sheet);
    owner->AttachObject(sheet);
}

void CClassFinder::ReparseDocument(SDK::IStandartDocument *document)
{
    if (!m_pApplication)
        return;
    // Parser and document are fetched anew for each language, so a failure in the first round does
    // not stop the second.
    for (const wchar_t *language : {L"HTML", L"CSS"}) {
        try {
            auto parser = Parser(m_pApplication);
            SyntaxParser::GRDocumentPtr parsed = parser ? parser->GetDocManager()->GetDocument(document) : nullptr;
            SyntaxParser::IGRLanguagePart *part = parsed ? parsed->GetLanguagePart(language) : nullptr;
            if (part && part->m_nValid == Base::IBase::Alive) {
                part->SetChanged(true);
                parsed->Refresh(false);
            }
        } catch (...) {
            // This language only.
        }
    }
}

int CClassFinder::OnDocumentChanged(SDK::IDocument *document)
{
    const bool linked = std::any_of(m_aLinks.begin(), m_aLinks.end(), [document](const auto &link) {
        return link->pSheetDoc == document;
    });
    if (linked)
        ReparseDocument(dynamic_cast<SDK::IStandartDocument *>(document));
    return 0;
}

// Drops the links that name the document as page or sheet, then the tables filed under its title.
// A closed sheet's table under a page stays, so lookups from that page still find its selectors.
void CClassFinder::OnDocumentDestroyed(SDK::IDocument *document)
{
    for (auto it = m_aLinks.begin(); it != m_aLinks.end();) {
        if ((*it)->pOwnerDoc == document || (*it)->pSheetDoc == document) {
            // Both connections end (signals2 lets a slot disconnect itself while it runs).
            it = m_aLinks.erase(it);
        } else {
            ++it;
        }
    }
    // The tables that served the document; its title is still readable here.
    const std::wstring title = document->GetTitle();
    m_aTables.erase(std::remove_if(m_aTables.begin(),
                                   m_aTables.end(),
                                   [&title](const auto &table) { return SamePath(table->sOwnerPath, title); }),
                    m_aTables.end());
}

// The three lists run in step, one index per hit, so they are cleared and filled together.
// m_aNames is separate and keeps what the last FindClasses put there.
void CClassFinder::ClearResults()
{
    m_aResultPaths.clear();
    m_aResultRanges.clear();
    m_aResultLines.clear();
}

void CClassFinder::AddResult(const SSelectorEntry &entry)
{
    m_aResultPaths.push_back(entry.sSheetPath);
    m_aResultRanges.push_back(entry.rcRange);
    m_aResultLines.push_back(entry.nLine);
}

// Covers the document's own styles and those of its linked sheets, as both are filed under its
// title. The visitor runs inside the loop over the tables, so it must not add or remove any.
void CClassFinder::ForEachEntryOf(SDK::IDocument *document, const std::function<void(const SSelectorEntry &)> &visit)
{
    if (!m_pApplication || !document)
        return;
    const std::wstring title = document->GetTitle();
    for (const auto &table : m_aTables) {
        if (!SamePath(table->sOwnerPath, title))
            continue;
        for (const SSelectorEntry &entry : table->aEntries)
            visit(entry);
    }
}

int CClassFinder::FindClassDefinitions(SDK::IDocument *document, const std::wstring &name)
{
    ClearResults();
    ForEachEntryOf(document, [this, &name](const SSelectorEntry &entry) {
        if (MatchesClass(name, entry.sSelector))
            AddResult(entry);
    });
    return 1;
}

// Fills two lists of different length: one name per selector with a dot, but one result per sheet.
// A sheet with .a, .b and p.c gives the names a, b and p.c and a single result, at .a, so an index
// for GetSelector is not one for GetClass.
int CClassFinder::FindClasses(SDK::IDocument *document)
{
    ClearResults();
    m_aNames.clear();
    ForEachEntryOf(document, [this](const SSelectorEntry &entry) {
        if (entry.sSelector.find(L'.') == std::wstring::npos)
            return;
        m_aNames.push_back(entry.sSelector[0] == L'.' ? entry.sSelector.substr(1) : entry.sSelector);
        if (std::find(m_aResultPaths.begin(), m_aResultPaths.end(), entry.sSheetPath) == m_aResultPaths.end())
            AddResult(entry);
    });
    return 1;
}

// The range, if asked for, starts at position 0 of the hit's line rather than at the selector and
// keeps the stored end. An index out of bounds gives an empty path and leaves the range untouched.
std::wstring CClassFinder::GetClass(int index, STextRange *range)
{
    if (index < 0 || index >= GetClassCount())
        return {};
    if (range) {
        *range = m_aResultRanges[size_t(index)];
        range->start = CTextPoint(0, m_aResultLines[size_t(index)]);
    }
    return m_aResultPaths[size_t(index)];
}

std::wstring CClassFinder::GetSelector(int index, STextRange *)
{
    if (index < 0 || index >= GetSelectorCount())
        return {};
    return m_aNames[size_t(index)];
}

} // namespace Glance
} // namespace TE
