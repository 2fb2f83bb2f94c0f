#pragma once
// Pair highlighting: handlers that know, for a caret position, which ranges belong
// together (a bracket and its partner, a start tag and its end tag), and the manager
// of a parsed document ("IHighlightManager") that keeps them. After every caret move
// the layer asks the handlers of the view's document and paints the first answer.

#include "Interface/Component.h"
#include "Interface/IGRStructure.h"
#include "Interface/IPreferences.h"

#include <boost/shared_ptr.hpp>

#include <string>
#include <vector>

namespace TE {
namespace SyntaxParser {

class IGRDocument;

class IHighlightHandler
{
public:
    virtual ~IHighlightHandler() = default;
    // The ranges to paint for the position: empty, or the opener then the closer.
    virtual std::vector<SGRRange> GetHighlights(const Base::CTextPoint &pos) = 0;
    // The colours of "Editor:Pair highlighting" (text, background, flags).
    virtual SDK::SPrefColor GetColors() = 0;
    // The font flags of "Editor:Pair highlighting_fnt".
    virtual int GetFontStyle() = 0;
};

using HighlightHandlerPtr = boost::shared_ptr<IHighlightHandler>;

// The component "IHighlightManager" of every parsed document.
class IHighlightManager : public SDK::IComponent1<IGRDocument>
{
public:
    // Kept and consulted, in the order added, after the layer's own handler.
    virtual void AddHandler(const HighlightHandlerPtr &handler) = 0;
    virtual void RemoveHandler(const HighlightHandlerPtr &handler) = 0;
    virtual std::vector<HighlightHandlerPtr> GetHandlers() = 0;
    // The first handler with an answer at the position: its ranges, colours and font
    // flags. False when none answers.
    virtual bool FindHighlights(const Base::CTextPoint &pos,
                                std::vector<SGRRange> &ranges,
                                SDK::SPrefColor &colors,
                                int &fontStyle)
        = 0;
};

} // namespace SyntaxParser
} // namespace TE
