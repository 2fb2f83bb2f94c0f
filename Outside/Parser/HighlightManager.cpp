/*
 * Keeps the highlights at the caret current in the views of a parsed document. Views already open
 * are picked up when the component is initialised, later ones when the document signals them; each
 * caret move then updates its own view, and each finished parse pass updates all watched views. An
 * update collects the handlers' ranges at the caret and hands them to the view's highlighter.
 * Handlers are asked in list order, and the first with an answer sets the colours and font style
 * for the ranges of all.
 */
#include "Outside/Parser/HighlightManager.h"

#include "Interface/IApplication.h"
#include "Interface/IDocBuffer.h"
#include "Interface/IDocument.h"
#include "Interface/IViewEdit.h"
#include "Outside/Parser/DocStructure.h"
#include "Outside/Parser/GRDocument.h"

#include <boost/make_shared.hpp>

#include <algorithm>

namespace TE {
namespace SyntaxParser {

using Base::CTextPoint;

namespace {

constexpr const wchar_t *kPairColors = L"Editor:Pair highlighting";

// Null when there is no application, no manager or no such variable; callers then use fixed
// defaults.
SDK::IPreferenceVariable *Preference(const std::wstring &name)
{
    SDK::IApplication *app = SDK::GetApplication();
    SDK::IASManager *manager = app ? app->GetASManager() : nullptr;
    return manager ? manager->FindVariable(name) : nullptr;
}

std::uint32_t Colour(int value, int flags, int transparent)
{
    // A set transparent flag or a negative value means no colour: 0xC00000 with flags 0 passes
    // unchanged, -1 becomes kNoColor.
    return (flags & transparent) || value < 0 ? Editor::kNoColor : std::uint32_t(value);
}

} // namespace

// --- CPairHighlightHandler ------------------------------------------------------------------

std::vector<SGRRange> CPairHighlightHandler::GetHighlights(const CTextPoint &pos)
{
    return m_document.GetStructure().PairHighlightsAt(pos);
}

SDK::SPrefColor CPairHighlightHandler::GetColors()
{
    if (SDK::IPreferenceVariable *variable = Preference(kPairColors))
        return variable->GetColor(0, 0);
    SDK::SPrefColor colors;
    colors.nFirst = 0xC00000;
    colors.nSecond = 0xD8ECD8;
    colors.nFlags = 0;
    return colors;
}

int CPairHighlightHandler::GetFontStyle()
{
    if (SDK::IPreferenceVariable *variable = Preference(std::wstring(kPairColors) + L"_fnt"))
        return variable->GetInt(0, 0);
    return 1;
}

// --- CHighlightManager ----------------------------------------------------------------------

CHighlightManager::~CHighlightManager()
{
    // The connected lambdas capture this, so no connection may outlive the manager.
    m_aConnections.clear();
    m_views.clear();
}

void CHighlightManager::InitComponent(IGRDocument *document)
{
    m_pDocument = document;
    // In front of handlers added earlier, so the pair colours win when several answer. The
    // document must have its structure by now, since Watch below may question this handler at
    // once.
    if (auto *own = dynamic_cast<CGRDocument *>(document))
        m_aHandlers.insert(m_aHandlers.begin(), boost::make_shared<CPairHighlightHandler>(*own));
    m_aConnections.emplace_back(document->sigView.connect([this](SDK::IView *view) { Watch(view); }));
    // After a pass the pair at the caret may have changed (or become known).
    m_aConnections.emplace_back(document->sigParsedNotify.connect([this]() { UpdateAll(); }));
    // Views opened before the connection above are not signalled again, so they are watched here.
    SDK::IStandartDocument *editorDocument = document->GetDocument();
    if (editorDocument && editorDocument->m_nValid == Base::IBase::Alive) {
        for (SDK::IView *view : editorDocument->GetViews())
            Watch(view);
    }
}

void CHighlightManager::AddHandler(const HighlightHandlerPtr &handler)
{
    if (handler)
        m_aHandlers.push_back(handler);
}

void CHighlightManager::RemoveHandler(const HighlightHandlerPtr &handler)
{
    // Only the first match goes: a handler added twice stays once.
    const auto found = std::find(m_aHandlers.begin(), m_aHandlers.end(), handler);
    if (found != m_aHandlers.end())
        m_aHandlers.erase(found);
}

bool CHighlightManager::FindHighlights(const CTextPoint &pos,
                                       std::vector<SGRRange> &ranges,
                                       SDK::SPrefColor &colors,
                                       int &fontStyle)
{
    bool found = false;
    // A handler may remove itself or others while it answers.
    const std::vector<HighlightHandlerPtr> handlers = m_aHandlers;
    for (const HighlightHandlerPtr &handler : handlers) {
        std::vector<SGRRange> answer;
        try {
            answer = handler->GetHighlights(pos);
        } catch (const Base::CException &) {
            // One failing handler does not cost the answers of the others.
            continue;
        }
        if (answer.empty())
            continue;
        // If the first handler finds nothing, the second two ranges and the third one, all three
        // ranges get the second's colours.
        if (!found) {
            colors = handler->GetColors();
            fontStyle = handler->GetFontStyle();
            found = true;
        }
        ranges.insert(ranges.end(), answer.begin(), answer.end());
    }
    return found;
}

void CHighlightManager::Watch(SDK::IView *view)
{
    auto *standard = dynamic_cast<SDK::IStandartView *>(view);
    Editor::IViewEdit *edit = standard ? standard->GetViewEdit() : nullptr;
    if (!edit)
        return;
    auto known = m_views.find(edit);
    // A view can be signalled repeatedly; a live connection is kept, so one caret move causes one
    // update. A dead entry is replaced.
    if (known != m_views.end() && known->second.connected())
        return;
    m_views[edit] = edit->sigCaretMoved.connect([this, edit]() { Update(edit); });
    Update(edit);
}

void CHighlightManager::UpdateAll()
{
    for (auto it = m_views.begin(); it != m_views.end();) {
        // A view edit that is gone took its signal, and our connection, with it.
        if (!it->second.connected()) {
            it = m_views.erase(it);
            continue;
        }
        // The key is a raw pointer, used only after its connection proved alive.
        Update(it->first);
        ++it;
    }
}

void CHighlightManager::Update(Editor::IViewEdit *edit)
{
    if (!edit || edit->m_nValid != Base::IBase::Alive)
        return;
    Editor::IHighlighter *highlighter = edit->GetHighlighter();
    if (!highlighter)
        return;
    std::vector<SGRRange> ranges;
    SDK::SPrefColor colors;
    int fontStyle = 0;
    try {
        Editor::IPositioning *positioning = edit->GetPositioning();
        // With a selection no handler is asked and the list stays empty.
        if (positioning && !positioning->HasSelection()) {
            const CTextPoint caret = positioning->GetIterators().second.GetDocIterator().GetPos();
            FindHighlights(caret, ranges, colors, fontStyle);
        }
    } catch (const Base::CException &) {
        // Ranges gathered before the failure are dropped, not painted in part.
        ranges.clear();
    }
    std::vector<std::pair<CTextPoint, CTextPoint>> painted;
    for (const SGRRange &range : ranges) {
        if (range.start < range.end)
            painted.emplace_back(range.start, range.end);
    }
    // Called for an empty list too, so that the previous caret position's highlights do not
    // linger.
    highlighter->SetPairHighlights(painted, Colour(colors.nFirst, colors.nFlags, SDK::SPrefColor::FirstTransparent),
                                   Colour(colors.nSecond, colors.nFlags, SDK::SPrefColor::SecondTransparent),
                                   fontStyle);
}

} // namespace SyntaxParser
} // namespace TE
