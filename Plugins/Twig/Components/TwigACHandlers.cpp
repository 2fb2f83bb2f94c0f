/*
 * Decides which completion items fit a caret position in a Twig template. CTwigSemanticACHandler
 * tells whether the position lies in Twig code, then asks its context handlers in the order the
 * constructor stored them, and those that accept the position append to one shared list.
 * IsMyContext has to run before FillItems, because the variables handler looks its names up in the
 * first and only lists them in the second. The lists, store, application and component are plain
 * pointers that are not owned here and must outlive the handlers.
 */
#include "TwigACHandlers.h"

#include "TwigComponent.h"
#include "TwigKeywordLists.h"
#include "TwigSemanticParser.h"

#include "Interface/IApplication.h"
#include "Interface/IDocBuffer.h"
#include "Interface/IDocManager.h"
#include "Interface/IDocument.h"
#include "Interface/IParserComponent.h"
#include "Interface/IViewEdit.h"
#include "Lib/Exceptions.h"
#include "PluginLib/ComponentQuery.h"

#include <QString>

namespace TE {
namespace Twig {

namespace {

bool IsNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

} // namespace

// Steps back from the caret over the word before it and looks at the character in front. In "{{
// a|up }}" with the caret at column 7, it passes "p" and "u" and finds "|" at 4, so the answer is
// true.
bool CTwigFilterACHandler::IsMyContext(int column, int line)
{
    try {
        Editor::IViewEdit *edit = m_pApp ? m_pApp->GetActiveViewEdit() : nullptr;
        if (!edit || line < 0 || column < 0)
            return false;
        Editor::IDocBuffer *buffer = edit->GetDocBuffer();
        if (line >= buffer->GetLinesCount())
            return false;
        const QString text = QString::fromStdWString(buffer->GetRangeText(
            Base::CTextPoint(0, line), Base::CTextPoint(buffer->GetLineLength(line), line), L"\n"));
        // Column -1 stands for the line break before the line, which ends every word.
        const auto at = [&](int x) { return x >= 0 && x < text.size() ? text[x] : QChar(QLatin1Char('\n')); };
        // A column beyond the end of the line counts as its end. The step back reaches the
        // character before the caret; at the very start of the document there is none, so x stays
        // 0.
        int x = std::min(column, int(text.size()));
        if (line > 0 || x > 0)
            --x;
        while (!(line == 0 && x <= 0) && x >= 0 && IsNameChar(at(x)))
            --x;
        return at(x) == QLatin1Char('|');
    } catch (...) {
        // Any failure to reach the view or its text just means "no filter here", and the other
        // handlers still get their turn.
        return false;
    }
}

void CTwigFilterACHandler::FillItems(SyntaxParser::ACItems &items)
{
    if (m_pLists)
        m_pLists->FillFilterItems(items);
}

bool CTwigTemplateVarsACHandler::IsMyContext(int, int)
{
    // Cleared before the early returns, so that variables of the document asked about last can't
    // remain.
    m_vars.clear();
    std::wstring name;
    try {
        SDK::IDocManager *documents = m_pApp ? m_pApp->GetDocManager() : nullptr;
        SDK::IDocument *active = documents ? documents->GetActiveDocument() : nullptr;
        if (!active || !m_pStore)
            return false;
        name = active->GetTitle();
    } catch (const Base::CException &) {
        // No active document: no file to offer variables for.
        return false;
    }
    // Variables are looked up by bare file name: "pages/home.twig" becomes "home.twig", and a
    // title without "/" is used whole.
    const std::size_t slash = name.rfind(L'/');
    if (slash != std::wstring::npos)
        name.erase(0, slash + 1);
    m_vars = m_pStore->GetFileVars(name);
    return !m_vars.empty();
}

void CTwigTemplateVarsACHandler::FillItems(SyntaxParser::ACItems &items)
{
    SyntaxParser::IItemMaker *maker
        = SDK::QueryComponent<SyntaxParser::IParserComponent>(m_pApp, L"IParserComponent")->GetItemFactory();
    if (!maker)
        return;
    const QIcon icon = m_pComponent ? m_pComponent->GetIcon() : QIcon();
    for (const auto &var : m_vars)
        items.push_back(maker->CreateItem(var.first, icon));
}

void CTwigBaseACHandler::FillItems(SyntaxParser::ACItems &items)
{
    if (!m_pLists)
        return;
    m_pLists->FillKeywordItems(items);
    m_pLists->FillFunctionItems(items);
}

CTwigSemanticACHandler::CTwigSemanticACHandler(const CTwigTemplateVars *store,
                                               const CTwigKeywordLists *lists,
                                               const boost::shared_ptr<CTwigSemanticParser> &semantic,
                                               SDK::IApplication *app,
                                               CTwigComponent *component)
    : m_pSemantic(semantic)
{
    // The order sets both precedence and the order of the list. The filter handler must come
    // first, since being final it keeps the others out only if it is asked before them.
    m_aHandlers.push_back(std::make_unique<CTwigFilterACHandler>(lists, app));
    m_aHandlers.push_back(std::make_unique<CTwigTemplateVarsACHandler>(lists, app, store, component));
    m_aHandlers.push_back(std::make_unique<CTwigBaseACHandler>(lists));
}

CTwigSemanticACHandler::~CTwigSemanticACHandler()
{
    m_nAlive = 100;
}

bool CTwigSemanticACHandler::IsTriggerChar(const wchar_t *c)
{
    // Looks at the first character alone; null and an empty string give false.
    return c && c[0] == L'|';
}

bool CTwigSemanticACHandler::FillItems(int column, int line)
{
    // Adds no items despite its name: it only answers whether completion applies, which is never
    // the case without a parser.
    return m_pSemantic && m_pSemantic->GetCodeArea()->Contains(column, line);
}

void CTwigSemanticACHandler::GetItems(SyntaxParser::ACItems &items, int column, int line)
{
    for (const auto &handler : m_aHandlers) {
        if (!handler->IsMyContext(column, line))
            continue;
        handler->FillItems(items);
        // Reached only by a handler that accepted the position, so a final one that declined does
        // not end the search.
        if (handler->IsFinal())
            break;
    }
}

} // namespace Twig
} // namespace TE
