/*
 * Turns a position in a PHP document into help text for a store API name, and gives the view range
 * that the text belongs to. Prepare has to come first: it stores the position and the dotted chain
 * from which GetText, GetStartPos and GetHotRange then work. TextOf looks the chain up in the
 * getter's records. When the document manager signals that it is going, both borrowed pointers are
 * cleared; from then on Prepare returns false and TextOf an empty string.
 */
#include "ShopvaleTTHandler.h"

#include "ShopvaleACItems.h"
#include "ShopvaleDocManager.h"

#include "Interface/IApplication.h"
#include "Interface/IDocBuffer.h"
#include "Interface/IEditorBuffer.h"
#include "Interface/IParserComponent.h"
#include "Interface/IViewEdit.h"
#include "Lib/Exceptions.h"
#include "PluginLib/HelpHandlerBase.h"

#include <QChar>
#include <QString>

namespace TE {
namespace Shopvale {

using Base::CTextPoint;

namespace {

std::wstring Lower(const std::wstring &text)
{
    return DynHelp::CHelpHandlerBase::ToLowerText(text);
}

Editor::IViewEdit *ActiveEdit(SDK::IApplication *app)
{
    Editor::IViewEdit *edit = app ? app->GetActiveViewEdit() : nullptr;
    if (!edit)
        throw Base::CWorkError("No active view", __LINE__, __FILE__);
    return edit;
}

Editor::CViewIterator ViewIteratorAt(Editor::IViewEdit *edit, const CTextPoint &pos)
{
    Editor::CViewIterator it = edit->GetViewBuffer()->CreateIterator();
    it.SetDocIterator(edit->GetEditorBuffer()->CreateIterator(pos));
    return it;
}

} // namespace

CShopvaleTTHandler::CShopvaleTTHandler(SDK::IApplication *app,
                                       SyntaxParser::IGRDocument *document,
                                       const CShopvaleACItemsGetter *getter,
                                       CShopvaleDocManager *manager)
    : m_pApp(app)
    , m_pDocument(document)
    , m_pGetter(getter)
    , m_pManager(manager)
{
    // The slot captures this; m_gone is a scoped connection and disconnects it when the handler is
    // destroyed, so the signal cannot call into a dead object.
    if (manager)
        m_gone = manager->sigGoing.connect([this]() {
            m_pManager = nullptr;
            m_pGetter = nullptr;
        });
}

bool CShopvaleTTHandler::Prepare(int column, int line, bool)
{
    if (!m_pManager || !m_pManager->IsActive() || !m_pDocument)
        return false;
    const CTextPoint pos(column, line);
    if (!IsInPhpString(m_pDocument, pos))
        return false;
    m_pos = pos;
    m_sChain.clear();
    // To the end of the word under the position, on its line.
    std::wstring rest;
    m_pDocument->GetText(pos, CTextPoint(0, line + 1), rest);
    const QString after = QString::fromStdWString(rest);
    int end = 0;
    // With the mouse before the "m" of 'catalog_item.info', after starts with "m.info" and end
    // stops at 1, on the dot. The chain is then "catalog_item" and the tooltip is the resource's,
    // not the method's.
    while (end < after.size() && (after.at(end).isLetterOrNumber() || after.at(end) == QLatin1Char('_')))
        ++end;
    m_sChain = CShopvaleACItemsGetter::TrailingChain(TextBefore(m_pDocument, pos)
                                                     + after.left(end).toStdWString());
    // A name that no resource knows shows nothing rather than an empty box.
    return !m_sChain.empty() && !GetText().empty();
}

std::wstring CShopvaleTTHandler::TextOf(const std::wstring &chain) const
{
    // Further dots stay in the method part: "catalog_item.info.list" looks for a method called
    // "info.list".
    const std::wstring::size_type dot = chain.find(L'.');
    const std::wstring resourcePart = chain.substr(0, dot);
    const std::wstring methodPart = dot == std::wstring::npos ? std::wstring() : chain.substr(dot + 1);
    if (resourcePart.empty() || !m_pGetter)
        return std::wstring();
    const std::wstring resourceKey = Lower(resourcePart);
    const std::wstring methodKey = Lower(methodPart);
    for (const SApiClass &resource : m_pGetter->GetClasses()) {
        if (Lower(resource.name) != resourceKey && Lower(resource.alias) != resourceKey)
            continue;
        if (methodPart.empty()) {
            std::wstring text = resourcePart + L" resource";
            if (!resource.alias.empty())
                text += L"<br><br>Alias: " + resource.alias;
            return text;
        }
        // A method not found here sends the outer loop on to later records. That matters because
        // one class name can occur in several records, and a later one may hold methods that the
        // earlier lacks.
        for (const SApiFunction &function : resource.functions) {
            if (Lower(function.name) != methodKey)
                continue;
            std::wstring params;
            for (const SApiParam &param : function.params)
                params += (params.empty() ? L"" : L", ") + param.name;
            // The name is shown as it was typed, the rest as the data has it: "order.CANCEL" gives
            // "CANCEL (orderIncrementId)".
            return methodPart + L" (" + params + L")<br>" + function.descr;
        }
    }
    return std::wstring();
}

Editor::CViewIterator CShopvaleTTHandler::GetStartPos()
{
    return ViewIteratorAt(ActiveEdit(m_pApp), m_pos);
}

Editor::CViewTextRange CShopvaleTTHandler::GetHotRange()
{
    Editor::IViewEdit *edit = ActiveEdit(m_pApp);
    // On the last character of a line x + 1 can lie past the text, so the end is clamped before an
    // iterator is made from it.
    const CTextPoint end = edit->GetDocBuffer()->ClampPos(CTextPoint(m_pos.x + 1, m_pos.y));
    return Editor::CViewTextRange(ViewIteratorAt(edit, m_pos), ViewIteratorAt(edit, end));
}

} // namespace Shopvale
} // namespace TE
