#include "SavvoCodeValidator.h"

#include "SavvoSemanticParser.h"

#include "Interface/IApplication.h"
#include "Interface/IDocBuffer.h"
#include "Interface/IDocument.h"
#include "Interface/IEditorBuffer.h"
#include "Interface/IParserComponent.h"
#include "Lib/GRBase/ColorTarget.h"
#include "PluginLib/ComponentQuery.h"

namespace TE {
namespace Savvo {

using Base::CTextPoint;

namespace {

std::uint32_t Colour(int value, int flags, int transparent, std::uint32_t otherwise)
{
    return (flags & transparent) || value < 0 ? otherwise : std::uint32_t(value);
}

} // namespace

CSavvoCodeValidator::CSavvoCodeValidator(SDK::IApplication *app,
                                         const boost::shared_ptr<CSavvoSemanticParser> &parser,
                                         std::uint32_t baseText,
                                         std::uint32_t baseBack)
    : m_pParser(parser)
    , m_nBaseText(baseText)
    , m_nBaseBack(baseBack)
    , m_pApp(app)
    , m_nInvalidBack(0xFFC8C8)
    , m_nInvalidText(baseText)
{
    SDK::IASManager *manager = app ? app->GetASManager() : nullptr;
    if (SDK::IPreferenceVariable *invalid = manager ? manager->FindVariable(L"Editor:Invalid code") : nullptr) {
        const SDK::SPrefColor colors = invalid->GetColor(0, 0);
        // A transparent text colour leaves the tag's own.
        m_nInvalidText = Colour(colors.nFirst, colors.nFlags, SDK::SPrefColor::FirstTransparent, baseText);
        m_nInvalidBack = Colour(colors.nSecond, colors.nFlags, SDK::SPrefColor::SecondTransparent, baseBack);
    }
    if (app) {
        SyntaxParser::IParserComponent *component
            = SDK::QueryComponent<SyntaxParser::IParserComponent>(app, L"IParserComponent").get();
        if (component)
            m_aConnections.emplace_back(component->sigParsed.connect([this]() { OnReparsed(); }));
    }
}

CSavvoCodeValidator::~CSavvoCodeValidator()
{
    m_aConnections.clear();
}

void CSavvoCodeValidator::Attach(SyntaxParser::IGRDocument *document)
{
    m_pDocument = document;
    if (!document)
        return;
    m_aConnections.emplace_back(document->sigView.connect([this](SDK::IView *view) { OnViewAttached(view); }));
    SDK::IStandartDocument *source = document->GetDocument();
    Editor::IEditorBuffer *buffer = source && source->m_nValid == Base::IBase::Alive ? source->GetBuffer() : nullptr;
    if (!buffer)
        return;
    m_aConnections.emplace_back(buffer->sigStyleChanging.connect([this]() { ClearMarks(); }));
    m_aConnections.emplace_back(buffer->sigStylesReset.connect([this]() { ForgetMarks(); }));
    // A document built while its view was already showing sees no view attach.
    for (SDK::IView *view : source->GetViews()) {
        OnViewAttached(view);
        break;
    }
}

void CSavvoCodeValidator::OnReparsed()
{
    ClearMarks();
    Check();
}

void CSavvoCodeValidator::OnViewAttached(SDK::IView *)
{
    if (m_nViewConnected || !m_pDocument)
        return;
    m_aConnections.emplace_back(m_pDocument->sigParsedNotify.connect([this]() { Check(); }));
    m_nViewConnected = 1;
}

void CSavvoCodeValidator::Mark(const CTextPoint &start, const CTextPoint &end)
{
    if (start == end)
        return;
    bool known = false;
    for (const SMark &mark : m_aMarks)
        known = known || (mark.start == start && mark.end == end);
    if (!known)
        m_aMarks.push_back(SMark{start, end, m_nBaseBack, m_nBaseText});
    PaintRange(start, end, m_nInvalidText, m_nInvalidBack);
}

void CSavvoCodeValidator::Check()
{
    const CSavvoBlockTree *tree = m_pParser ? m_pParser->GetBlockTree() : nullptr;
    if (!tree)
        return;
    for (int node = tree->Next(tree->Root()); node != CSavvoBlockTree::npos; node = tree->Next(node)) {
        const SSavvoBlock &block = (*tree)[node];
        if (block.paired)
            continue;
        Mark(block.openerStart, block.openerEnd);
        Mark(block.closerStart, block.closerEnd);
    }
    if (m_pDocument)
        SyntaxParser::CDocumentColorTarget(m_pDocument->GetDocument()).Refresh();
}

void CSavvoCodeValidator::ClearMarks()
{
    const std::vector<SMark> marks = std::move(m_aMarks);
    m_aMarks.clear();
    for (const SMark &mark : marks)
        PaintRange(mark.start, mark.end, mark.textColor, mark.backColor);
}

void CSavvoCodeValidator::PaintRange(const CTextPoint &start,
                                     const CTextPoint &end,
                                     std::uint32_t textColor,
                                     std::uint32_t backColor)
{
    if (!m_pDocument || !(start < end))
        return;
    SDK::IStandartDocument *source = m_pDocument->GetDocument();
    if (!source || source->m_nValid != Base::IBase::Alive)
        return;
    Editor::IEditorBuffer *buffer = source->GetBuffer();
    Editor::IColouring *colouring = buffer ? buffer->GetColouring() : nullptr;
    if (!colouring)
        return;
    // Only what the text still holds: a mark kept from before an edit may reach past it.
    const int lines = buffer->GetLinesCount();
    if (start.y >= lines)
        return;
    CTextPoint to = end;
    if (to.y >= lines)
        to = CTextPoint(buffer->GetLineLength(lines - 1), lines - 1);
    colouring->SetColors(start, to, textColor, backColor, 2);
}

} // namespace Savvo
} // namespace TE
