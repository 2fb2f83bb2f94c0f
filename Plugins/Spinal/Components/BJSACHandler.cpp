/*
 * Works out which Backbone names to offer at the caret. ReadCode runs first and leaves a name and
 * chain in m_context, which GetItems then lists from; GetObjectItems instead rebuilds that shared
 * chain from the name it is given.
 */
#include "Components/BJSACHandler.h"

namespace TE {
namespace Spinal {

namespace {
const wchar_t kBackbone[] = L"Backbone";
} // namespace

void CBJSACHandler::GetObjectItems(SyntaxParser::ACItems &items, const std::wstring &name, int, int)
{
    m_context.chain.clear();
    m_context.SplitNameChain(name, int(name.size()) - 1);
    // The chain runs from the innermost name outwards, so its root is at the back; back() must not
    // be called on an empty chain.
    if (!m_context.chain.empty() && m_context.chain.back() == kBackbone)
        AddMemberItems(items, name, m_context.chain);
}

void CBJSACHandler::GetItems(SyntaxParser::ACItems &items, int, int)
{
    if (m_context.name.empty())
        AddAllItems(items);
    else
        AddMemberItems(items, m_context.name, m_context.chain);
}

bool CBJSACHandler::ReadCode(const std::wstring &window, const Base::CTextPoint &caret)
{
    if (m_context.ParseMemberAccess(window))
        return true;
    const PluginLib::SDeclaredType declared = FindVariable(caret, m_context.name);
    if (!declared.found)
        return false;
    const std::wstring &type = declared.typeName;
    if (type == kBackbone) {
        m_context.name = kBackbone;
        return true;
    }
    // The dot in the prefix keeps out a type such as "BackboneExtra", which merely starts with the
    // same letters.
    const std::wstring prefix = std::wstring(kBackbone) + L'.';
    if (type.compare(0, prefix.size(), prefix) != 0)
        return false;
    // "Backbone.Model" reads as the chain Model, Backbone; the name stays the variable's.
    m_context.chain = PluginLib::SplitTypeName(type);
    return true;
}

} // namespace Spinal
} // namespace TE
