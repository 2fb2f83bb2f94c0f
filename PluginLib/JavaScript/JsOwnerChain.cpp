#include "JavaScript/JsOwnerChain.h"

#include "Interface/IDocBuffer.h"

#include <boost/make_shared.hpp>

#include <algorithm>

namespace TE {
namespace PluginLib {

namespace {
// The caret's line and this many above it.
constexpr int kOwnerLinesAbove = 2;
} // namespace

CJsOwnerChain::CJsOwnerChain()
    : m_pReader(boost::make_shared<SyntaxParser::CBackSimpleReader>(std::wstring()))
{}

NameChain CJsOwnerChain::Read(Editor::IDocBuffer &buffer, const Base::CTextPoint &pos)
{
    Editor::CTextIterator to = buffer.CreateIterator(pos);
    // A column past the line's end reads as its end.
    to.SetPos(std::min(pos.x, to.GetCurLineLength()), pos.y);
    Editor::CTextIterator from = to;
    from.SetPos(0, pos.y);
    from.MoveLinesUp(std::min(pos.y, kOwnerLinesAbove));
    m_pReader->SetText(buffer.GetText(from, to, L"\n"));
    NameChain chain = m_backParser.GetNameChain(m_pReader, L".", L"$", std::wstring());
    if (chain.size() > 1 && chain.front() == L"prototype")
        chain.erase(chain.begin());
    return chain;
}

} // namespace PluginLib
} // namespace TE
