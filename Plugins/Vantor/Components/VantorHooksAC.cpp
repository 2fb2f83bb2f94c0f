/*
 * Offers hook names while module code is typed and writes the chosen one as a function stub. The
 * loader's element callback sorts the hooks of the XML file into one list per site version; the
 * handler's constructor turns the current version's list into completion items, so the data has to
 * be loaded before a handler is built. After that FillItems only judges whether the caret stands
 * at the outer level of PHP code, and GetItems hands out the prepared items. A chosen hook item
 * builds its stub in Complete.
 */
#include "Plugins/Vantor/Components/VantorHooksAC.h"

#include "Plugins/Vantor/Components/SiteVersion.h"

#include "Interface/IApplication.h"
#include "Interface/IDocManager.h"
#include "Interface/IGRPhpTrees.h"
#include "Interface/IParserComponent.h"
#include "Interface/IResourceManager.h"
#include "Interface/IStatesRegistry.h"
#include "Interface/IViewEdit.h"
#include "Lib/GRBase/ISynRegion.h"
#include "Lib/XML/XMLParser.h"
#include "PluginLib/ComponentQuery.h"
#include "PluginLib/HelpHandlerBase.h"

#include <QFile>

#include <boost/make_shared.hpp>

namespace TE {
namespace Vantor {

using Base::CTextPoint;

namespace {

const wchar_t kHooksFile[] = L"Plugins/VantorData/vantorhooks_ac.xml";

// Strictly inside: the layer's blocks hold neither their start nor their end.
bool Holds(const SyntaxParser::SPhpCodeBlock &block, const CTextPoint &p)
{
    // A caret exactly on either bound counts as outside, so the list is still offered right before
    // and right after a block.
    return block.m_start < p && p < block.m_end;
}

} // namespace

void CVantorACDataLoader::Load(SDK::IApplication *app)
{
    LoadFile(app, kHooksFile);
}

void CVantorACDataLoader::LoadFile(SDK::IApplication *app, const std::wstring &path)
{
    // Starting again at version 8 keeps a second file from continuing in the list where the
    // previous one stopped. The four lists are not cleared, so hooks of a further file are added
    // behind those already read.
    m_pCurrent = &m_hooks8;
    DynHelp::ReadXmlDataFile(app, path, this);
}

const std::vector<SHookInfo> &CVantorACDataLoader::GetHooks(int version) const
{
    switch (version) {
    case 5:
        return m_hooks5;
    case 6:
        return m_hooks6;
    case 7:
        return m_hooks7;
    default:
        return m_hooks8;
    }
}

// Closing tags play no part: a version element redirects m_pCurrent until the next version
// element. With vantor6, hook a, vantor7, hook b in this order, a goes to m_hooks6 and b to
// m_hooks7, whether the hooks are nested in the version elements or follow them.
void CVantorACDataLoader::StartElement(const XML::SXmlElement &element)
{
    if (element.name == L"vantor5")
        m_pCurrent = &m_hooks5;
    else if (element.name == L"vantor6")
        m_pCurrent = &m_hooks6;
    else if (element.name == L"vantor7")
        m_pCurrent = &m_hooks7;
    else if (element.name == L"vantor8")
        m_pCurrent = &m_hooks8;
    else if (element.name == L"hook")
        m_pCurrent->push_back(SHookInfo{element.GetAttr(L"name"),
                                        element.GetAttr(L"description"),
                                        element.GetAttr(L"signature")});
}

// For module "blog" and a hook "menu" with signature "()" the code line becomes "function
// blog_menu() {"; the signature has to bring its own parentheses. The description is not used.
std::wstring HookStub(const std::wstring &moduleName, const SHookInfo &hook)
{
    return L"/**\n* Implementation of hook_" + hook.name + L"().\n*/\nfunction " + moduleName + L"_"
           + hook.name + hook.signature + L" {\n  \n}";
}

CVantorHookACItem::CVantorHookACItem(SDK::IApplication *app,
                                     const std::wstring &moduleName,
                                     const QIcon &icon,
                                     const SHookInfo &hook)
    : CSimpleACItem(app, hook.name, icon)
    , m_sModuleName(moduleName)
    , m_sHookName(hook.name)
    , m_sDescription(hook.description)
    , m_sSignature(hook.signature)
{
    // The text to write comes from HookStub in Complete, so no plain completion text is kept.
    m_sCompletionText.clear();
}

void CVantorHookACItem::Complete()
{
    Editor::IViewEdit *edit = ActiveEdit();
    if (!edit)
        return;
    // A write that fails with CException ends without a message; other exception types pass
    // through.
    try {
        WriteItem(
            edit,
            SACWrite{EACRange::Selection,
                     HookStub(m_sModuleName, SHookInfo{m_sHookName, m_sDescription, m_sSignature}),
                     2,
                     false});
    } catch (const Base::CException &) {
    }
}

std::wstring CVantorHookACItem::GetToolTip()
{
    return m_sHookName + m_sSignature + L"<br>" + m_sDescription;
}

CVantorHooksACHandler::CVantorHooksACHandler(CVantorACDataLoader *loader,
                                             SDK::IApplication *app,
                                             const std::wstring &moduleName)
    : CVantorACHandler(app, L"CVantorHooksACHandler")
    , m_sModuleName(moduleName)
    , m_pLoader(loader)
{
    QIcon functionIcon;
    QIcon keywordIcon;
    auto parser = SDK::QueryComponent<SyntaxParser::IParserComponent>(app, L"IParserComponent");
    if (SyntaxParser::IRegionKinds *kinds = parser.get()->GetRegionKinds()) {
        if (SyntaxParser::ISynRegion *region
            = kinds->GetPhpRole(SyntaxParser::IRegionKinds::PhpFunctionDeclarationName))
            functionIcon = region->GetIcon();
        if (SyntaxParser::ISynRegion *region
            = kinds->GetPhpRole(SyntaxParser::IRegionKinds::PhpKeyword))
            keywordIcon = region->GetIcon();
    }
    QIcon vantorIcon;
    if (SDK::IResourceManager *resources = app->GetResourceManager())
        vantorIcon = resources->GetIcon(L"vantor");

    m_items.push_back(boost::make_shared<CFunctionACItem>(app, L"define", functionIcon));
    m_items.push_back(boost::make_shared<CSimpleACItem>(app, L"function", keywordIcon));
    // Without a loader the list holds just "define" and "function".
    if (m_pLoader) {
        for (const SHookInfo &hook : m_pLoader->GetHooks(GetLastSiteVersion()))
            m_items.push_back(
                boost::make_shared<CVantorHookACItem>(app, m_sModuleName, vantorIcon, hook));
    }
}

bool CVantorHooksACHandler::FillItems(int column, int line)
{
    try {
        auto parser
            = SDK::QueryComponent<SyntaxParser::IParserComponent>(m_pApp, L"IParserComponent");
        // The document of the active view: the active standard document.
        Editor::IViewEdit *edit = m_pApp->FindActiveViewEdit();
        SDK::IStandartDocument *active = edit ? edit->GetDocument() : nullptr;
        if (!active) {
            SDK::IDocManager *documents = m_pApp->GetDocManager();
            active = documents ? documents->GetActiveStandartDocument() : nullptr;
        }
        if (!active)
            return false;
        SyntaxParser::GRDocumentPtr document = parser.get()->GetDocManager()->FindDocument(active);
        if (!document)
            return false;
        const CTextPoint pos(column, line);
        SyntaxParser::IGRLanguagePart *language = document->GetLanguageAt(pos);
        if (!language || language->GetName() != L"PHP")
            return false;
        SyntaxParser::IGRPhpTrees *trees = SyntaxParser::GetPhpTrees(document.get());
        SyntaxParser::CCodeBlockTree blocks;
        if (!trees || !trees->GetCodeBlocks(L"PHP", blocks))
            return false;
        // The first child of the tree's root stands for the outermost PHP level, and its children
        // are the blocks to stay out of. Testing these direct children is enough, as a position in
        // a deeper block also lies in the one around it.
        const int root = blocks.GetFirstChild(blocks.Root());
        if (root == SyntaxParser::CCodeBlockTree::npos)
            return false;
        for (int child = blocks.GetFirstChild(root); child != SyntaxParser::CCodeBlockTree::npos;
             child = blocks.GetNextSibling(child)) {
            if (Holds(blocks[child], pos))
                return false;
        }
        return true;
    } catch (...) {
        // An exception anywhere in the lookup means "no list" and does not reach the caller.
        return false;
    }
}

void CVantorHooksACHandler::GetItems(SyntaxParser::ACItems &items, int, int)
{
    // Appends behind what the caller has already collected; the position was judged in FillItems.
    items.insert(items.end(), m_items.begin(), m_items.end());
}

} // namespace Vantor
} // namespace TE
