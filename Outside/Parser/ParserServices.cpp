/*
 * Serves the web catalogues to the parser and underlines errors in the editor views. The catalogue
 * is created once, on first demand, under a once flag that LoadCatalogues also uses up. For the
 * underlines, Connect follows view creation, each new view edit has its paint signal hooked, and
 * PaintErrors asks sigErrorRangesRequest for the ranges of the visible lines just before they are
 * drawn.
 */
#include "Outside/Parser/ParserServices.h"

#include "Interface/IApplication.h"
#include "Interface/IDocument.h"
#include "Interface/IEditorBuffer.h"
#include "Interface/IViewEdit.h"

namespace TE {
namespace SyntaxParser {

CParserServices::CParserServices() = default;

CWebCatalogue *CParserServices::Catalogue() const
{
    std::call_once(m_catalogueRead, [this] {
        if (!m_pCatalogue)
            m_pCatalogue = std::make_unique<CWebCatalogue>();
    });
    return m_pCatalogue.get();
}

IGRAttributeCatalogue *CParserServices::GetAttributeCatalogue()
{
    CWebCatalogue *catalogue = Catalogue();
    // Null tells the caller that the catalogue has no attributes at all.
    return catalogue->HasAttributes() ? catalogue : nullptr;
}

// The new catalogue is complete before it replaces the old one. The replacement destroys the old
// one, so references handed out earlier by the getters end here.
void CParserServices::LoadCatalogues(const QString &folder)
{
    auto other = std::make_unique<CWebCatalogue>(folder);
    // The built-in ones are not read when another folder comes first.
    std::call_once(m_catalogueRead, [] {});
    m_pCatalogue = std::move(other);
}

CParserServices::~CParserServices()
{
    // These are plain connections that do not disconnect on destruction, and their slots capture
    // this.
    for (boost::signals2::connection &view : m_views)
        view.disconnect();
}

void CParserServices::Connect(SDK::IApplication *app)
{
    if (app)
        m_viewCreate = app->sigViewCreate.connect([this](SDK::IView *view) { OnViewCreate(view); });
}

void CParserServices::OnViewCreate(SDK::IView *view)
{
    auto *standard = dynamic_cast<SDK::IStandartView *>(view);
    Editor::IViewEdit *edit = standard ? standard->GetViewEdit() : nullptr;
    if (!edit)
        return;
    // Drop what closed views left behind.
    m_views.erase(std::remove_if(m_views.begin(),
                                 m_views.end(),
                                 [](const boost::signals2::connection &c) { return !c.connected(); }),
                  m_views.end());
    m_views.push_back(edit->sigBeforePaint.connect(
        [this, edit](int firstLine, int lastLine) { PaintErrors(edit, firstLine, lastLine); }));
}

void CParserServices::PaintErrors(Editor::IViewEdit *edit, int firstLine, int lastLine)
{
    if (sigErrorRangesRequest.empty())
        return;
    SDK::IStandartDocument *document = edit->GetDocument();
    Editor::IEditorBuffer *buffer = edit->GetEditorBuffer();
    if (!document || !buffer || !buffer->GetColouring())
        return;
    const int lines = buffer->GetLinesCount();
    const int endLine = std::min(lastLine + 1, lines);
    if (firstLine < 0 || firstLine >= endLine)
        return;
    SScheme range;
    range.nStartLine = firstLine;
    range.nEndLine = endLine;
    std::vector<SScheme> pieces;
    sigErrorRangesRequest(document->GetTitle(), range, pieces);

    std::vector<std::pair<Base::CTextPoint, Base::CTextPoint>> ranges;
    for (const SScheme &piece : pieces) {
        Base::CTextPoint start(piece.nStartCol, piece.nStartLine);
        Base::CTextPoint end(piece.nEndCol, piece.nEndLine);
        // An error that marks a place rather than a stretch (the interpreter's errors
        // name a line) underlines the rest of its line.
        if (start == end && start.y >= 0 && start.y < lines)
            end.x = buffer->GetLineLength(start.y);
        // Handlers may answer from an older state of the text, so both ends are clamped to the
        // buffer.
        ranges.emplace_back(buffer->ClampPos(start), buffer->ClampPos(end));
    }
    buffer->GetColouring()->SetErrorUnderlines(firstLine, endLine, ranges);
}

} // namespace SyntaxParser
} // namespace TE
