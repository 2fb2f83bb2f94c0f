#pragma once
// Remembers the style-rule selectors of every parsed document and of the style sheets
// HTML documents link, and answers where a CSS class is defined for a document.

#include "Interface/IClassFinder.h"

#include <boost/signals2/connection.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace TE {
namespace SDK {
class IApplication;
class IDocument;
class IStandartDocument;
} // namespace SDK

namespace Glance {

struct SSelectorEntry
{
    std::wstring sSelector;
    std::wstring sSheetPath;
    int nLine = 0;
    STextRange rcRange;
};

struct SSelectorTable
{
    std::vector<SSelectorEntry> aEntries;
    // The document these selectors serve, and the one they come from.
    std::wstring sOwnerPath;
    std::wstring sDocPath;
};

// An HTML document and a style sheet it links. The link goes when either document
// goes, so neither pointer is ever read once its document is destroyed.
struct SStyleSheetLink
{
    SDK::IDocument *pOwnerDoc = nullptr;
    SDK::IDocument *pSheetDoc = nullptr;
    boost::signals2::scoped_connection ownerGone;
    boost::signals2::scoped_connection sheetGone;
};

// An item the parser reported: its text and where it stands.
struct SParsedItem
{
    std::wstring sName;
    CTextPoint start;
    CTextPoint end;
};

class CClassFinder : public IClassFinder
{
public:
    CClassFinder();
    ~CClassFinder() override;
    CClassFinder(const CClassFinder &) = delete;
    CClassFinder &operator=(const CClassFinder &) = delete;

    int OnDocumentChanged(SDK::IDocument *document) override;
    void OnGRDocChanged(SyntaxParser::IGRDocument *document) override;
    int FindClassDefinitions(SDK::IDocument *document, const std::wstring &name) override;
    int FindClasses(SDK::IDocument *document) override;
    int GetClassCount() override { return int(m_aResultPaths.size()); }
    std::wstring GetClass(int index, STextRange *range) override;
    std::wstring GetReserved(int) override { return {}; }
    int GetSelectorCount() override { return int(m_aNames.size()); }
    std::wstring GetSelector(int index, STextRange *range) override;

    void SetApplication(SDK::IApplication *app) { m_pApplication = app; }

    // Files the selectors of parsed under owner (the parsed document's own path when
    // empty), replacing what that table held.
    void CollectSelectors(const std::wstring &owner, const std::wstring &docPath, const std::vector<SParsedItem> &selectors);
    void OnDocumentDestroyed(SDK::IDocument *document);
    SSelectorTable *FindTable(const std::wstring &owner, const std::wstring &docPath);
    const std::vector<std::unique_ptr<SSelectorTable>> &Tables() const { return m_aTables; }
    size_t LinkCount() const { return m_aLinks.size(); }

    // Whether the selector's last compound ends in "." followed by name (letter case
    // aside).
    static bool MatchesClass(const std::wstring &name, const std::wstring &selector);
    // Whether a linked file's text names a local style sheet: it ends in its first ".css".
    static bool IsStyleSheetLink(const std::wstring &text);
    // The path of the style sheet a document at docPath links as text: "%20" read as a
    // space, a leading separator meaning the document's folder; canonical when the
    // file exists.
    static std::wstring ResolveLink(const std::wstring &docPath, const std::wstring &text);
    // Paths as one file: canonical where the file exists, compared case-sensitively.
    static bool SamePath(const std::wstring &a, const std::wstring &b);

private:
    void ClearResults();
    void AddResult(const SSelectorEntry &entry);
    // Every entry of the tables that serve document, in table order.
    void ForEachEntryOf(SDK::IDocument *document, const std::function<void(const SSelectorEntry &)> &visit);
    void CollectFromParsed(const std::wstring &owner, SyntaxParser::IGRDocument *parsed);
    void CollectFromDocument(const std::wstring &owner, SDK::IDocument *document);
    void ScanStyleSheetLinks(SyntaxParser::IGRDocument *parsed);
    void AttachStyleSheet(SyntaxParser::IGRDocument *parsed, const std::wstring &link);
    void ReparseDocument(SDK::IStandartDocument *document);

    SDK::IApplication *m_pApplication = nullptr;
    std::vector<std::wstring> m_aResultPaths;
    std::vector<STextRange> m_aResultRanges;
    std::vector<int> m_aResultLines;
    std::vector<std::unique_ptr<SStyleSheetLink>> m_aLinks;
    std::vector<std::unique_ptr<SSelectorTable>> m_aTables;
    std::vector<std::wstring> m_aNames;
};

} // namespace Glance
} // namespace TE
