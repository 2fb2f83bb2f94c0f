#include "JavaScript/JsFunctionTip.h"

#include "JavaScript/JsContext.h"

#include "Interface/IApplication.h"
#include "Interface/IDocBuffer.h"
#include "Interface/IDocument.h"
#include "Interface/IEditorBuffer.h"
#include "Interface/IGRDocumentParts.h"
#include "Interface/IGRStructure.h"
#include "Interface/ViewRange.h"
#include "PluginLib/ComponentQuery.h"

#include <QString>

#include <algorithm>

namespace TE {
namespace PluginLib {

using Base::CCriticalError;
using Base::CTextPoint;

bool IsTipNameChar(wchar_t c, const std::wstring &extra)
{
    return IsJsWordChar(c) || (!extra.empty() && extra.find(c) != std::wstring::npos);
}

std::wstring RunEndingText(const std::wstring &text, int *begin, const std::wstring &extra)
{
    size_t start = text.size();
    while (start > 0 && IsTipNameChar(text[start - 1], extra))
        --start;
    if (begin)
        *begin = int(start);
    return text.substr(start);
}

std::wstring LowerTipText(const std::wstring &text)
{
    return QString::fromStdWString(text).toLower().toStdWString();
}

CJsFunctionTip::CJsFunctionTip(SDK::IApplication *app, const SyntaxParser::GRDocumentPtr &document)
    : m_pApp(app ? app : SDK::GetApplication())
    , m_document(document)
{}

CJsFunctionTip::~CJsFunctionTip()
{
    m_nAlive = Dead;
}

bool CJsFunctionTip::Prepare(int column, int line, bool)
{
    m_nColumn = column;
    m_nLine = line;
    m_sFunctionName.clear();
    m_sFunctionName = FindFunction(column, line);
    return !m_sFunctionName.empty() && !GetText().empty();
}

SyntaxParser::GRDocumentPtr CJsFunctionTip::Document() const
{
    SyntaxParser::GRDocumentPtr document = m_document.lock();
    if (!document)
        throw CCriticalError("Bad sweak pointer", __LINE__, __FILE__);
    return document;
}

Editor::IDocBuffer *CJsFunctionTip::Buffer() const
{
    SDK::IStandartDocument *editor = Document()->GetDocument();
    Editor::IEditorBuffer *buffer = editor ? editor->GetBuffer() : nullptr;
    Editor::IDocBuffer *text = buffer ? buffer->GetDocBuffer() : nullptr;
    if (!text)
        throw CCriticalError("document->GetDocument()", __LINE__, __FILE__);
    return text;
}

Editor::IViewEdit *CJsFunctionTip::ActiveEdit() const
{
    if (!m_pApp)
        throw CCriticalError("m_pApp", __LINE__, __FILE__);
    Editor::IViewEdit *edit = m_pApp->GetActiveViewEdit();
    if (!edit)
        throw CCriticalError("GetActiveViewEdit()", __LINE__, __FILE__);
    return edit;
}

std::wstring CJsFunctionTip::LanguageAt(int column, int line) const
{
    SyntaxParser::ILanguageRanges *ranges = Document()->GetLanguageRanges();
    if (!ranges)
        throw CCriticalError("GetLanguageRanges()", __LINE__, __FILE__);
    return ranges->GetLanguageAt(CTextPoint(column, line));
}

bool CJsFunctionTip::InString(int column, int line, const std::wstring &language) const
{
    const std::wstring name = language == L"TS" ? L"CTSStringAreasKeeper" : L"CJSStringAreasKeeper";
    const SyntaxParser::GRDocumentPtr document = Document();
    sweak_ptr<SyntaxParser::IStringAreasKeeper> keeper
        = SDK::QueryComponent<SyntaxParser::IStringAreasKeeper>(document.get(), name);
    return !keeper.get()->GetAreaAt(CTextPoint(column, line)).IsEmpty();
}

CTextPoint CJsFunctionTip::WordEnd(int column, int line, const std::wstring &extra) const
{
    Editor::IDocBuffer *buffer = Buffer();
    Editor::CTextIterator it = buffer->CreateIterator(column, line);
    while (!it.IsEnd() && !it.IsLineEnd() && IsTipNameChar(wchar_t(it.GetChar().m_ch), extra))
        ++it;
    return it.GetPos();
}

std::wstring CJsFunctionTip::TextWindow(const CTextPoint &end) const
{
    Editor::IDocBuffer *buffer = Buffer();
    Editor::CTextIterator to = buffer->CreateIterator(end);
    // A column past the line's end reads as its end.
    to.SetPos(std::min(end.x, to.GetCurLineLength()), end.y);
    Editor::CTextIterator from = to;
    from.SetPos(0, end.y);
    from.MoveLinesUp(std::min(end.y, kWindowLinesAbove));
    return buffer->GetText(from, to, L"\n");
}

Editor::CViewIterator CJsFunctionTip::GetStartPos()
{
    return Editor::ViewIteratorOf(ActiveEdit(), CTextPoint(m_nColumn, m_nLine));
}

Editor::CViewTextRange CJsFunctionTip::GetHotRange()
{
    Editor::IViewEdit *edit = ActiveEdit();
    Editor::CTextIterator begin = edit->GetEditorBuffer()->CreateIterator(m_nColumn, m_nLine);
    Editor::CTextIterator end = begin;
    if (!end.IsEnd())
        ++end;
    return Editor::ViewRangeOf(edit, begin.GetPos(), end.GetPos());
}

} // namespace PluginLib
} // namespace TE
