/*
 * Decides whether Twig help applies at the caret and gives the help base class its settings. The
 * caret test goes from the active document to its semantic parser component and asks that parser's
 * code area, so the answer reflects the areas as the last pass or shift left them.
 */
#include "TwigGuidepost.h"

#include "TwigSemanticParser.h"

#include "Lib/GRBase/ICodeArea.h"

#include <boost/pointer_cast.hpp>

namespace TE {
namespace Twig {

JavaScript::STopicHelpRow CTwigGuidepost::Row()
{
    JavaScript::STopicHelpRow row;
    row.className = L"CTwigGuidepost";
    row.helpFile = L"Plugins/TwigData/twighelp.xml";
    row.titleSuffix = L" : Twig";
    row.rule = JavaScript::ETopicRule::All;
    row.lowerCaseLookup = true;
    return row;
}

CTwigGuidepost::CTwigGuidepost(SDK::IApplication *app)
    : CTopicHelpHandler(app, Row())
{}

bool CTwigGuidepost::FindSymbolAtCaret()
{
    try {
        const SActiveCaret active = ActiveCaret(m_pApp);
        const boost::weak_ptr<CTwigSemanticParser> semantic
            = boost::dynamic_pointer_cast<CTwigSemanticParser>(
                active.document->GetComponent(L"CTwigSemanticParser"));
        // A missing component or a failed cast leaves the weak pointer empty; lock() then gives
        // null and the answer is false.
        const boost::shared_ptr<CTwigSemanticParser> parser = semantic.lock();
        return parser && parser->m_nAlive == Base::IBase::Alive
               && parser->GetCodeArea()->Contains(active.caret.x, active.caret.y);
    } catch (...) {
        // No view, no parsed document, no such component.
        return false;
    }
}

} // namespace Twig
} // namespace TE
