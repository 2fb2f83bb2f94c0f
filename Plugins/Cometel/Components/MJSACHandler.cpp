#include "Components/MJSACHandler.h"

#include "Components/MJSACItemsGetter.h"

#include "Interface/IDocBuffer.h"
#include "Interface/IGRStructure.h"
#include "JavaScript/DeclaredType.h"
#include "JavaScript/DocumentText.h"
#include "JavaScript/NameChain.h"
#include "Lib/Exceptions.h"

namespace TE {
namespace Cometel {

using PluginLib::ContextKind;

// Only double quotes open the strings Cometel finds on a line.
constexpr PluginLib::EJsQuotes kQuotes = PluginLib::EJsQuotes::DoubleOnly;

void CMJSContextInfo::DetectObjectMembers(const std::wstring &text)
{
    Reset();
    PluginLib::SMemberAccess access = PluginLib::DetectMemberAccess(text);
    // More than two names before the dot ask for nothing of a class.
    if (!access.afterDot || access.chain.size() > 2)
        return;
    chain = std::move(access.chain);
    objectName = std::move(access.objectName);
    kind = ContextKind::ObjectMembers;
}

bool CMJSContextInfo::IsSelectorCall(const std::wstring &text, int paren)
{
    return IsSelectorCallOf(text, paren, L"Meteor", false);
}

bool CMJSContextInfo::DetectSelectorString(const std::wstring &text)
{
    return DetectSelectorStringOf(text, L"Meteor", false);
}

bool CMJSContextInfo::DetectCallArgument(const std::wstring &text)
{
    kind = ContextKind::None;
    chain.clear();
    const int paren = PluginLib::FindCallOpenParen(text);
    if (paren < 0)
        return false;
    // The called name, and the "." before it.
    const int last = PluginLib::SkipBlanksLeft(text, paren - 1);
    if (last < 0)
        return false;
    int begin = last + 1;
    if (PluginLib::WordEndingAt(text, last, &begin).empty())
        begin = last + 1;
    const int dot = begin - 1;
    if (dot < 1 || text[size_t(dot)] != L'.')
        return false;
    chain = PluginLib::CollectNameChain(text, dot);
    if (!chain.empty() && (chain.back() == L"$" || chain.back() == L"Meteor")) {
        kind = ContextKind::CallArgument;
        return true;
    }
    return false;
}

CMJSACHandler::CMJSACHandler(const CMJSACItemsGetter &items,
                             SyntaxParser::IGRDocument *document,
                             SDK::IApplication *app)
    : m_items(items)
    , m_pDocument(document)
    , m_pApp(app)
{}

CMJSACHandler::~CMJSACHandler()
{
    m_nAlive = 100;
}

int CMJSACHandler::FindOpenQuote(const std::wstring &line, int column)
{
    return PluginLib::FindOpenQuote(line, column, kQuotes);
}

void CMJSACHandler::GetObjectItems(SyntaxParser::ACItems &items, const std::wstring &text, int, int)
{
    m_items.GetMemberItems(items, text, m_context.chain);
}

void CMJSACHandler::GetItems(SyntaxParser::ACItems &items, int, int)
{
    if (m_context.objectName.empty())
        m_items.GetTopLevelItems(items);
    else
        m_items.GetMemberItems(items, m_context.objectName, m_context.chain);
}

bool CMJSACHandler::FillItems(int column, int line)
{
    m_context.objectName.clear();
    try {
        return Analyse(Base::CTextPoint(column, line));
    } catch (const Base::CCriticalError &) {
        // The context as far as it was built decides the items.
        return true;
    } catch (const Base::CException &) {
        // Any other fault of the base library's family ends here: no list.
        return false;
    }
}

bool CMJSACHandler::Analyse(const Base::CTextPoint &pos)
{
    SyntaxParser::IGRLanguagePart *part = m_pDocument ? m_pDocument->GetLanguageAt(pos) : nullptr;
    const std::wstring language = part ? part->GetName() : std::wstring();
    if (language != L"JS" && language != L"TS")
        return false;
    Editor::IDocBuffer *buffer = PluginLib::DocumentBuffer(m_pDocument);
    if (!buffer)
        return true;
    if (pos.y < 0 || pos.y >= buffer->GetLinesCount())
        throw Base::CCriticalError("pt.y < GetLinesCount()", __LINE__, __FILE__);
    Base::CTextPoint quote;
    if (PluginLib::FindStringAt(m_pDocument, buffer, language, pos, quote, kQuotes)) {
        // Inside a string: what the call around it is, and the globals.
        const std::wstring before = PluginLib::JsTextWindow(buffer, quote);
        m_context.Reset();
        if (!m_context.DetectSelectorString(before))
            m_context.DetectCallArgument(before);
        m_context.objectName.clear();
        return true;
    }
    m_context.DetectObjectMembers(PluginLib::JsTextWindow(buffer, pos));
    if (m_context.objectName.empty())
        return true;
    return ApplyDeclaredType(pos);
}

bool CMJSACHandler::ApplyDeclaredType(const Base::CTextPoint &pos)
{
    const PluginLib::SDeclaredType declared
        = PluginLib::FindDeclaredType(*m_pDocument, m_pApp, pos, m_context.objectName);
    if (!declared.found)
        return true;
    if (declared.typeName.find(L'.') == std::wstring::npos) {
        if (!declared.typeName.empty())
            m_context.objectName = declared.typeName;
        return true;
    }
    PluginLib::NameChain parts = PluginLib::SplitTypeName(declared.typeName);
    if (parts.size() >= 4)
        return false;
    // Only the variable itself stands before the dot: "v." with type A.B asks for the
    // member B of class A. After "v.x." the type says nothing about x.
    if (m_context.chain.size() == 1)
        m_context.chain = std::move(parts);
    return true;
}

} // namespace Cometel
} // namespace TE
