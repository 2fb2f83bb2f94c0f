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

CSavvoCodeValidator::CSavvoCodeValidator(SDK::IApplication *app,
                                         const boost::shared_ptr<CSavvoSemanticParser> &parser,
                                         std::uint32_t baseText,
                                         std::uint32_t baseBack)
    : m_pParser(parser)
    , m_base{baseText, baseBack}
    , m_pApp(app)
    , m_invalid(PluginLib::CInvalidMarks::InvalidCodeColors(app))
{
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
    m_marks.Attach(buffer);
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

void CSavvoCodeValidator::Check()
{
    const CSavvoBlockTree *tree = m_pParser ? m_pParser->GetBlockTree() : nullptr;
    if (!tree)
        return;
    for (int node = tree->Next(tree->Root()); node != CSavvoBlockTree::npos; node = tree->Next(node)) {
        const SSavvoBlock &block = (*tree)[node];
        if (block.paired)
            continue;
        m_marks.Mark(block.openerStart, block.openerEnd, m_invalid, m_base);
        m_marks.Mark(block.closerStart, block.closerEnd, m_invalid, m_base);
    }
    if (m_pDocument)
        SyntaxParser::CDocumentColorTarget(m_pDocument->GetDocument()).Refresh();
}

} // namespace Savvo
} // namespace TE
