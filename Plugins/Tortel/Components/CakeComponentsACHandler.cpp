/*
 * Completes "$this->" in two steps: FillItems reads the text before the caret, decides what can be
 * offered and stores a mode with the names or class it found; GetItems then turns that stored
 * state into list entries. The declared names come from the region collector, the class members
 * from the parser's member provider. GetItems therefore depends on the FillItems call before it,
 * and adds nothing when that call failed.
 */
#include "CakeComponentsACHandler.h"

#include "CakeItems.h"

#include "Interface/IApplication.h"
#include "Interface/IGRStructure.h"
#include "Interface/IParserComponent.h"
#include "Interface/ISemanticParser.h"
#include "Interface/IStatesRegistry.h"
#include "Interface/ISymbolStore.h"
#include "Lib/GRBase/reader.h"
#include "PluginLib/ComponentQuery.h"
#include "PluginLib/PhpACBackParser.h"

namespace TE {
namespace Tortel {

using Base::CTextPoint;

// The line and source only label the error. A null document has no PHP part and so throws too,
// which means a constructed handler has a document. The pointers to items and document are kept
// without ownership.
CCakeACHandlerBase::CCakeACHandlerBase(const CCakeItemFactory *items,
                                       SyntaxParser::IGRDocument *document,
                                       SDK::IApplication *app,
                                       int line,
                                       const char *source)
    : m_pItems(items)
    , m_pDocument(document)
{
    auto *parser = SDK::QueryComponent<SyntaxParser::IParserComponent>(app, L"IParserComponent").get();
    if (SyntaxParser::IGRPhpServices *php = parser->GetPhpServices())
        m_pMembers = php->GetClassMemberProvider();
    bool php = false;
    if (document) {
        m_pReader = document->GetReader();
        for (const auto &part : document->GetLanguageParts())
            php = php || (part && part->GetLanguage() == L"PHP");
    }
    if (!php)
        throw Base::CCriticalError(L"Error! No Php GR!!!", line, source);
}

bool CCakeACHandlerBase::IsPhpAt(const CTextPoint &pos) const
{
    SyntaxParser::IGRLanguagePart *language = m_pDocument ? m_pDocument->GetLanguageAt(pos) : nullptr;
    return language && language->GetName() == L"PHP";
}

void CCakeACHandlerBase::AddMembers(SyntaxParser::ACItems &items, const std::wstring &className) const
{
    // Without a member provider the list simply stays as it was.
    if (m_pMembers)
        m_pMembers->AddClassMembers(items, className, 1, nullptr);
}

CCakeComponentsACHandler::CCakeComponentsACHandler(const boost::shared_ptr<CCakeComponentsGR> &regions,
                                                   const CCakeItemFactory *items,
                                                   CCakeClassLists *behaviors,
                                                   SyntaxParser::IGRDocument *document,
                                                   SyntaxParser::IRegionKinds *kinds,
                                                   SDK::IApplication *app)
    : CCakeACHandlerBase(items, document, app, 32, "Components/SemanticParser/CakeComponentsACHandler")
    , m_pRegions(regions)
    , m_pBehaviors(behaviors)
    , m_pKinds(kinds)
{}

bool CCakeComponentsACHandler::FillItems(int column, int line)
{
    // Cleared first, so that an early return below cannot leave the mode of an earlier call for
    // GetItems to act on. The names and class may keep old values; the mode decides whether they
    // are read.
    m_nMode = Nothing;
    const CTextPoint caret(column, line);
    try {
        if (!IsPhpAt(caret) || !m_pReader || !m_pRegions || !m_pKinds)
            return false;
        SyntaxParser::CPhpACBackParser back;
        // The chain is read backwards from the caret, so the nearest name comes first: "$this->"
        // gives {"this"} and "$this->Html->" gives {"Html", "this"}. Longer chains are refused,
        // since nothing here knows the type of a member's member.
        const std::vector<std::wstring> chain
            = back.GetNameChain(SyntaxParser::MakeCaretReader(*m_pReader, caret, 2), L"->", L"$", L"");
        if (chain.empty() || chain.size() > 2 || chain.back() != L"this")
            return false;
        SyntaxParser::ILanguageKeeper *keeper = m_pDocument->GetLanguageKeeper();
        const std::vector<SyntaxParser::SEnclosingSymbol> symbols
            = keeper ? keeper->GetEnclosingSymbols(L"PHP", caret) : std::vector<SyntaxParser::SEnclosingSymbol>();
        if (symbols.empty()
            || symbols.front().m_pKind != m_pKinds->GetPhpSymbolKind(SyntaxParser::IRegionKinds::SymbolClass))
            return false;
        // The class name is the key under which the collector stored the arrays. A class that
        // declares no names gets no completion from this handler, not even for a plain "$this->".
        m_names = m_pRegions->GetClassNames(symbols.front().m_sName);
        if (m_names.empty())
            return false;
        if (chain.size() == 1) {
            m_nMode = Names;
            return true;
        }
        const auto found = m_names.find(chain.front());
        if (found == m_names.end())
            return false;
        // The kind decides the class name: "Post" from "uses" stays "Post", "Session" from
        // "components" becomes "SessionComponent", and "Html" from "helpers" becomes "HtmlHelper".
        // GetClassNames returns just these three kinds, so the default case means helpers.
        switch (found->second) {
        case CakeUses:
            m_nMode = ModelMembers;
            m_sClass = found->first;
            break;
        case CakeComponents:
            m_nMode = Members;
            m_sClass = found->first + L"Component";
            break;
        default:
            m_nMode = Members;
            m_sClass = found->first + L"Helper";
            break;
        }
        return true;
    } catch (const Base::CException &) {
    } catch (const SyntaxParser::CCriticalError &) {
    }
    // Reached only after an exception, which may have come after the mode was set; completion then
    // ends quietly with nothing to offer.
    m_nMode = Nothing;
    return false;
}

// The position is ignored, as FillItems has already worked out everything for the caret.
void CCakeComponentsACHandler::GetItems(SyntaxParser::ACItems &items, int, int)
{
    switch (m_nMode) {
    case Names:
        if (m_pItems) {
            for (const auto &entry : m_names)
                items.push_back(m_pItems->CreateItem(entry.first));
        }
        break;
    case Members:
        AddMembers(items, m_sClass);
        break;
    case ModelMembers:
        AddMembers(items, m_sClass);
        if (m_pBehaviors) {
            // The lists hold short names, so "Tree" declared for the model is looked up as
            // "TreeBehavior".
            for (const std::wstring &behavior : m_pBehaviors->Get(m_sClass))
                AddMembers(items, behavior + L"Behavior");
        }
        break;
    default:
        break;
    }
}

} // namespace Tortel
} // namespace TE
