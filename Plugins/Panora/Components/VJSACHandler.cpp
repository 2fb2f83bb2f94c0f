/*
 * Works out which completion list fits a position in script code and takes it from the shared item
 * store. FillItems must run before GetItems: it analyses the text and leaves the object name,
 * chain and kind in m_context, and GetItems chooses by these alone. A true result with an empty
 * object name leads to the top-level list.
 */
#include "Components/VJSACHandler.h"

#include "Components/VJSACItemsGetter.h"

#include "Interface/IGRStructure.h"
#include "Interface/IParserComponent.h"
#include "JavaScript/DeclaredType.h"
#include "JavaScript/DocumentText.h"

namespace TE {
namespace Panora {

using PluginLib::ContextKind;

namespace {

bool IsVue(const std::wstring &name)
{
    return name == L"Vue" || name == L"vm";
}

} // namespace

bool CVJSContextInfo::DetectObjectMembers(const std::wstring &text)
{
    Reset();
    PluginLib::SMemberAccess access = PluginLib::DetectMemberAccess(text);
    if (!access.afterDot)
        return false;
    chain = std::move(access.chain);
    objectName = std::move(access.objectName);
    kind = ContextKind::ObjectMembers;
    return IsVue(objectName);
}

CVJSACHandler::CVJSACHandler(const CVJSACItemsGetter &items,
                             SyntaxParser::IGRDocument *document,
                             SDK::IApplication *app)
    : m_items(items)
    , m_pDocument(document)
    , m_pApp(app)
{}

bool CVJSACHandler::FillItems(int column, int line)
{
    // Clears the name from the last request, so an analysis that stops early cannot leave an old
    // variable for GetItems.
    m_context.objectName.clear();
    try {
        return Analyse(Base::CTextPoint(column, line));
    } catch (const Base::CException &) {
        return false;
    }
}

bool CVJSACHandler::Analyse(const Base::CTextPoint &pos)
{
    SyntaxParser::ILanguageKeeper *languages
        = m_pDocument ? m_pDocument->GetLanguageKeeper() : nullptr;
    if (!languages)
        return false;
    const std::wstring language = languages->GetLanguageAt(pos);
    if (language != L"JS" && language != L"TS")
        return false;
    Editor::IDocBuffer *buffer = PluginLib::DocumentBuffer(m_pDocument);
    if (!buffer)
        return false;
    if (m_context.DetectObjectMembers(PluginLib::JsTextWindow(buffer, pos))) {
        m_context.kind = ContextKind::FrameworkMembers;
        return true;
    }
    if (m_context.objectName.empty())
        return true;
    const PluginLib::SDeclaredType declared
        = PluginLib::FindDeclaredType(*m_pDocument, m_pApp, pos, m_context.objectName);
    // An unknown variable still counts as handled, but GetItems then adds nothing, as its name is
    // neither empty nor a Vue root.
    if (!declared.found)
        return true;
    if (declared.typeName != L"Vue")
        return false;
    // A variable made with new Vue offers the instance members.
    m_context.kind = ContextKind::ObjectMembers;
    // The variable's own name would fail the IsVue test in GetItems; the kind set above then
    // selects the non-static members.
    m_context.objectName = L"Vue";
    return true;
}

void CVJSACHandler::GetItems(SyntaxParser::ACItems &items, int, int)
{
    if (m_context.objectName.empty())
        m_items.GetTopLevelItems(items);
    else if (IsVue(m_context.objectName))
        m_items.GetMemberItems(
            items, m_context.chain, m_context.kind == ContextKind::FrameworkMembers);
}

} // namespace Panora
} // namespace TE
