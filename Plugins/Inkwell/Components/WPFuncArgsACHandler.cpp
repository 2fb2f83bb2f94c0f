/*
 * Offers completion inside template-tag strings in two steps: FillItems works out what the caret
 * is in and stores it in m_plain, m_sFunction and m_sParam, then GetItems turns that state into
 * items. Word-list tags are found through the document's calls tree, query-string tags through the
 * records of the shared argument parser. GetItemsFor reuses the function stored by the last
 * FillItems, so it depends on that call having run first.
 */
#include "WPFuncArgsACHandler.h"

#include "Interface/IApplication.h"
#include "Interface/IGRDocumentParts.h"
#include "Interface/IGRPhpTrees.h"
#include "Interface/IParserComponent.h"
#include "Interface/IResourceManager.h"
#include "Interface/SDKExceptions.h"
#include "PluginLib/ComponentQuery.h"
#include "PluginLib/Framework/CallLookup.h"

#include <boost/make_shared.hpp>

namespace TE {
namespace Inkwell {

using Base::CTextPoint;

CWPACItemBase::CWPACItemBase(const std::wstring &text, const QIcon &icon, SDK::IApplication *app,
                             const std::wstring &type)
    : CWordReplaceACItem(text, icon, L"WP", type, L"-")
    , m_pApp(app)
{}

Editor::IViewEdit *CWPACItemBase::TargetEdit()
{
    // A missing application and a missing active edit both come out as null.
    try {
        return m_pApp ? m_pApp->GetActiveViewEdit() : nullptr;
    } catch (const SDK::CNoSuchActiveViewEditException &) {
        return nullptr;
    }
}

CWPFuncArgsACHandler::CWPFuncArgsACHandler(const CWPACDataLoader *data,
                                           const boost::shared_ptr<CWPFuncArgsParser> &parser,
                                           SDK::IApplication *app,
                                           SyntaxParser::IGRDocument *document)
    : m_pData(data)
    , m_pParser(parser)
    , m_pApp(app)
    , m_pDocument(document)
{}

bool CWPFuncArgsACHandler::IsMyItem(const SyntaxParser::ACItemPtr &item)
{
    // The type test lets the list go on after parameter names alone; values and plain words carry
    // "ParamValue" and "Base" and end it.
    return item && item->GetGroup() == L"WP" && item->GetType() == L"ParamName";
}

std::vector<SWPParam> CWPFuncArgsACHandler::PlainWordsAt(const CTextPoint &pos) const
{
    SyntaxParser::IGRPhpTrees *trees = SyntaxParser::GetPhpTrees(m_pDocument);
    SyntaxParser::CCallsTree tree;
    if (!trees || !trees->GetCallsTree(L"PHP", tree))
        return {};
    int node = tree.GetFirstChild(tree.Root());
    if (node == SyntaxParser::CCallsTree::npos)
        return {};
    // The search starts at the root's first child; getting that same node back is taken as no call
    // around the position.
    const int call = PluginLib::InnermostCallAt(tree, node, pos,
                                                [](const SyntaxParser::SPhpCallNode &n) { return n.m_args; });
    if (call == node)
        return {};
    // The name is looked up before the string areas are queried, so calls without a word list stop
    // here.
    std::vector<SWPParam> words = m_pData->GetPlainParams(tree[call].m_sName);
    if (words.empty())
        return {};
    const auto strings
        = SDK::QueryComponent<SyntaxParser::IStringAreasKeeper>(m_pDocument, L"CPhpStringAreasKeeper");
    // Being between the brackets is not enough: the position must also lie in a string.
    return strings.get()->IsInStringArea(pos) ? words : std::vector<SWPParam>();
}

bool CWPFuncArgsACHandler::FillItems(int column, int line)
{
    const CTextPoint pos(column, line);
    // State of the previous request is dropped first, so an early return leaves nothing old for
    // GetItems.
    m_sFunction.clear();
    m_sParam.clear();
    m_plain.clear();
    if (!m_pDocument || !m_pData || !m_pParser)
        return false;
    try {
        SyntaxParser::IGRLanguagePart *language = m_pDocument->GetLanguageAt(pos);
        if (!language || language->GetName() != L"PHP")
            return false;
        // A word list wins: when one is found the argument parser is not asked and m_sFunction
        // stays empty.
        m_plain = PlainWordsAt(pos);
        if (!m_plain.empty())
            return true;
    } catch (const Base::CException &) {
        // A CException from the language or tree lookups means no completion here, not an error
        // passed to the caller.
        m_plain.clear();
        return false;
    }
    const CWPFuncArgsParser::SContext context = m_pParser->GetContext(pos);
    m_sFunction = context.function;
    m_sParam = context.param;
    // An empty m_sParam is still a success: the caret is in the argument but in no value, and
    // GetItems then lists names.
    return !m_sFunction.empty();
}

void CWPFuncArgsACHandler::GetItems(SyntaxParser::ACItems &items, int, int)
{
    QIcon icon;
    if (SDK::IResourceManager *resources = m_pApp ? m_pApp->GetResourceManager() : nullptr)
        icon = resources->GetIcon(L"inkwell");
    if (!m_plain.empty()) {
        for (const SWPParam &word : m_plain)
            items.push_back(boost::make_shared<CWPACItemBase>(word.name, icon, m_pApp));
        // The words serve one request; left in place they would hide the query parameters in a
        // later GetItems.
        m_plain.clear();
        return;
    }
    if (!m_pData)
        return;
    const WPFunctions &functions = m_pData->GetQueryFunctions();
    const auto function = functions.find(m_sFunction);
    if (function == functions.end())
        return;
    // Without a current parameter every name is listed; with one, the values of the first
    // parameter of that name. A name the data does not know adds nothing.
    for (const SWPParam &param : function->second.params) {
        if (m_sParam.empty()) {
            items.push_back(boost::make_shared<CWPFuncParamName>(param.name, icon, m_pApp));
        } else if (param.name == m_sParam) {
            for (const std::wstring &value : param.values)
                items.push_back(boost::make_shared<CWPFuncParamValue>(value, icon, m_pApp));
            return;
        }
    }
}

void CWPFuncArgsACHandler::GetItemsFor(SyntaxParser::ACItems &items, int column, int line,
                                       const SyntaxParser::ACItemPtr &chosen)
{
    if (!IsMyItem(chosen))
        return;
    // Puts the handler in the state FillItems would leave with the caret in the chosen parameter's
    // value; m_sFunction is kept, and GetItems then lists that parameter's values.
    m_plain.clear();
    m_sParam = chosen->GetText();
    GetItems(items, column, line);
}

} // namespace Inkwell
} // namespace TE
