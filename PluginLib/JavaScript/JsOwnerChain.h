#pragma once
// The owner names a function tooltip handler reads left of a position: the dotted chain
// before the word there, over the position's line and the two lines above it, read
// backwards through the handler's own reader ("Vue.prototype.ext" gives Vue; the
// partial word is passed over, "prototype" nearest is dropped when more names stand
// before it).

#include "JavaScript/NameChain.h"

#include "Lib/GRBase/reader.h"
#include "Lib/buffer/TextPoint.h"
#include "PluginLib/PhpACBackParser.h"

#include <boost/shared_ptr.hpp>

namespace TE {
namespace Editor {
class IDocBuffer;
}

namespace PluginLib {

class CJsOwnerChain
{
public:
    CJsOwnerChain();

    // The names before the word at pos, nearest first. Throws CCriticalError when the
    // position does not lie in the text.
    NameChain Read(Editor::IDocBuffer &buffer, const Base::CTextPoint &pos);

private:
    boost::shared_ptr<SyntaxParser::CBackSimpleReader> m_pReader;
    SyntaxParser::CPhpACBackParser m_backParser;
};

} // namespace PluginLib
} // namespace TE
