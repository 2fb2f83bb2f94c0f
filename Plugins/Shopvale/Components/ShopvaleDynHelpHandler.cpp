/*
 * Finds help topics for a symbol in the store's index. GetTopics filters by title when a qualifier
 * is given; otherwise it asks IsCaretInString whether the caret is in a PHP string and, if so, may
 * replace the symbol with the dotted name from GetWordAtCaret. Both helpers work on the active
 * view, so the answer depends on the caret as well as on the arguments.
 */
#include "ShopvaleDynHelpHandler.h"

#include "ShopvaleACItems.h"

#include "Interface/IApplication.h"
#include "Interface/IDocBuffer.h"
#include "Interface/IDocManager.h"
#include "Interface/IParserComponent.h"
#include "Interface/IViewEdit.h"
#include "PluginLib/ComponentQuery.h"

#include <QChar>
#include <QString>

#include <utility>

namespace TE {
namespace Shopvale {

using Base::CTextPoint;

namespace {

DynHelp::SFrameworkHelpOptions Options()
{
    DynHelp::SFrameworkHelpOptions options;
    options.className = L"CShopvaleDynHelpHandler";
    options.indexFile = L"Plugins/ShopvaleData/shopvalehelp.xml";
    options.titleSuffix = L" : Shopvale";
    options.grammar = &DynHelp::ReadTopicIndexElement;
    options.namespaceStep = false;
    return options;
}

bool IsWordChar(QChar c)
{
    return c == QLatin1Char('_') || c.isLetterOrNumber();
}

bool StartsWith(const std::wstring &text, const std::wstring &start)
{
    // compare() cuts the range at the end of text, so a text shorter than start is simply unequal.
    return text.compare(0, start.size(), start) == 0;
}

} // namespace

CShopvaleDynHelpHandler::CShopvaleDynHelpHandler(SDK::IApplication *app)
    : CFrameworkHelpHandler(app, Options())
{}

void CShopvaleDynHelpHandler::GetTopics(const std::wstring &symbol,
                                        DynHelp::HelpTopics &topics,
                                        const std::wstring &qualifier)
{
    // Held to the end, since the iterators below point into the shared index.
    const auto lock = LockIndex();
    if (!qualifier.empty()) {
        // Qualifier "Catalog" with symbol "list" gives "catalog.list". That accepts the titles
        // "Catalog.List" and "Catalog.list (id)" but not "Catalog.listAll", because a longer title
        // must go on with a blank. The symbol is not lowered here, so it has to arrive in lower
        // case.
        const std::wstring member = ToLowerText(qualifier) + L"." + symbol;
        const auto candidates = m_index.equal_range(symbol);
        for (auto it = candidates.first; it != candidates.second; ++it) {
            const std::wstring title = ToLowerText(it->second.display);
            if (qualifier == L"SoapClient" || title == member || StartsWith(title, member + L" "))
                AppendTopic(topics, it->second, true);
        }
        // A qualified lookup ends here even without a match; it never falls back to the text at
        // the caret.
        return;
    }
    std::wstring key = symbol;
    if (IsCaretInString()) {
        const std::wstring word = GetWordAtCaret();
        if (!word.empty() && word != symbol)
            key = ToLowerText(word);
    }
    const auto candidates = m_index.equal_range(key);
    for (auto it = candidates.first; it != candidates.second; ++it)
        AppendTopic(topics, it->second, false);
}

bool CShopvaleDynHelpHandler::IsCaretInString()
{
    if (!m_pApp)
        return false;
    Editor::IViewEdit *edit = m_pApp->GetActiveViewEdit();
    SDK::IStandartDocument *document = edit ? edit->GetDocument() : nullptr;
    if (!document)
        return false;
    const sweak_ptr<SyntaxParser::IParserComponent> parser
        = SDK::QueryComponent<SyntaxParser::IParserComponent>(m_pApp, L"IParserComponent");
    SyntaxParser::IGRDocManager *documents = parser.get()->GetDocManager();
    const SyntaxParser::GRDocumentPtr parsed = documents ? documents->FindDocument(document) : nullptr;
    return IsInPhpString(parsed.get(), edit->GetPositioning()->GetCaret()->GetDocCaret());
}

std::wstring CShopvaleDynHelpHandler::GetWordAtCaret()
{
    Editor::IViewEdit *edit = m_pApp ? m_pApp->GetActiveViewEdit() : nullptr;
    if (!edit || !edit->GetDocument())
        return std::wstring();
    Editor::ICaret *caret = edit->GetPositioning()->GetCaret();
    Editor::IDocBuffer *buffer = edit->GetDocBuffer();
    CTextPoint start = caret->GetDocAnchor();
    CTextPoint end = caret->GetDocCaret();
    // A selection made backwards has its caret before its anchor.
    if (end < start)
        std::swap(start, end);
    if (start != end)
        return buffer->GetRangeText(start, end, L"\n");
    // A name never crosses a line break: the caret's line is enough.
    const int line = end.y;
    if (line < 0 || line >= buffer->GetLinesCount())
        return std::wstring();
    const QString text = QString::fromStdWString(
        buffer->GetRangeText(CTextPoint(0, line), CTextPoint(buffer->GetLineLength(line), line), L"\n"));
    // The column is clamped to the line's text, so a caret beyond its end reads from the end.
    int from = std::min(int(text.size()), std::max(0, end.x));
    int to = from;
    // Dots are taken only to the left of the caret. In "catalog.list.all" with the caret inside
    // "list" the result is "catalog.list".
    while (from > 0 && (IsWordChar(text.at(from - 1)) || text.at(from - 1) == QLatin1Char('.')))
        --from;
    while (to < text.size() && IsWordChar(text.at(to)))
        ++to;
    while (from < to && !IsWordChar(text.at(from)))
        ++from;
    // Drops outer dots: "catalog." with the caret at its end gives "catalog", and a run of dots
    // alone gives an empty text.
    while (to > from && !IsWordChar(text.at(to - 1)))
        --to;
    return text.mid(from, to - from).toStdWString();
}

} // namespace Shopvale
} // namespace TE
