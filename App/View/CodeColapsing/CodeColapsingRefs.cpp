/*
 * Keeps two-way links between document characters and view characters: each side's records hold
 * the line and column of their counterpart. Two cursors, one per side, start at positions known to
 * match, and Step links the current pair and then moves them on. Collapsed text holds the view
 * cursor back, while a word wrap holds the document cursor back. A range or a changed tail is
 * relinked by walking it; ShiftLineRefs only adds a line offset to existing links.
 */
#include "App/View/CodeColapsing/CodeColapsingRefs.h"

#include "App/View/CodeColapsing/CodeColapsingManager.h"

#include <algorithm>

using TE::CTextPoint;
using TE::Editor::SViewCharData;

// The document's line feed has its own slot in m_chars, while a view line's end lies at index
// size(), outside its characters. For "ab" both cursors therefore run 0, 1, 2. The cursor must be
// on an existing line, so callers rule out empty tables first.
bool CCodeColapsingRefs::DocAtEnd() const
{
    return m_d.nLine >= int(m_doc.size()) - 1
           && m_d.nIndex >= int(m_doc[size_t(m_d.nLine)].m_chars.size()) - 1;
}

bool CCodeColapsingRefs::ViewAtEnd() const
{
    return m_v.nLine >= int(m_view.size()) - 1 && m_v.nIndex >= m_view[size_t(m_v.nLine)]->size();
}

void CCodeColapsingRefs::StepDoc()
{
    if (DocAtEnd())
        return;
    if (m_d.nIndex < int(m_doc[size_t(m_d.nLine)].m_chars.size()) - 1) {
        ++m_d.nIndex;
    } else {
        ++m_d.nLine;
        m_d.nIndex = 0;
    }
}

void CCodeColapsingRefs::StepView()
{
    if (ViewAtEnd())
        return;
    if (m_v.nIndex < m_view[size_t(m_v.nLine)]->size()) {
        ++m_v.nIndex;
    } else {
        ++m_v.nLine;
        m_v.nIndex = 0;
    }
}

bool CCodeColapsingRefs::ViewOnLineEnd() const
{
    return m_v.nIndex >= m_view[size_t(m_v.nLine)]->size();
}

SViewCharData &CCodeColapsingRefs::ViewChar()
{
    TE::Editor::CViewLine &line = *m_view[size_t(m_v.nLine)];
    return m_v.nIndex < line.size() ? line[m_v.nIndex] : line.m_lineEnd;
}

void CCodeColapsingRefs::Step(EMode mode)
{
    const CTextPoint d(m_d.nIndex, m_d.nLine);
    // With nothing collapsed, ChangedLines skips the manager's query for each character.
    const bool shown = (mode == ChangedLines && m_pManager->GetCollapsedCount() == 0)
                       || m_pManager->IsPosShown(d.x, d.y) != 0;
    SDocLineRefs &docLine = m_doc[size_t(m_d.nLine)];
    TE::Editor::SDocCharData &docChar = docLine.m_chars[size_t(m_d.nIndex)];
    const bool docLineFeed = m_d.nIndex == int(docLine.m_chars.size()) - 1;
    // A wrap point: the view line ends where the next one goes on with the same line.
    if (mode != Range && m_bWordWrap && ViewOnLineEnd() && !docLineFeed && !ViewAtEnd()) {
        // With "abcd" wrapped after "b", the first view line's end gets document column 2, and "c"
        // is then linked to column 0 of the second view line.
        SViewCharData &end = ViewChar();
        end.m_nDocCol = d.x;
        end.m_nDocLine = d.y;
        end.m_bLinked = 0;
        // The document side stays: its character is the next view line's first.
        StepView();
        return;
    }
    // The first shown character after a collapsed block belongs behind the placeholder, where the
    // hidden characters left the view cursor.
    if (ViewChar().m_ch == TE::Editor::kPlaceholderChar && !ViewOnLineEnd() && shown) {
        StepView();
        SViewCharData &next = ViewChar();
        next.m_nDocCol = d.x;
        next.m_nDocLine = d.y;
        next.m_bLinked = 1;
    }
    SViewCharData &view = ViewChar();
    docChar.m_nViewCol = m_v.nIndex;
    docChar.m_nViewLine = m_v.nLine;
    docChar.m_bLinked = 1;
    // The first character to reach a view slot keeps it. If columns 5 to 9 are hidden behind a
    // placeholder at view column 5, all five point to 5, but the placeholder points back to 5
    // only.
    if (!view.m_bLinked) {
        view.m_nDocCol = d.x;
        view.m_nDocLine = d.y;
        view.m_bLinked = 1;
    }
    if (mode == Range) {
        if (ViewOnLineEnd()) {
            view.m_nDocCol = d.x;
            view.m_nDocLine = d.y;
            view.m_bLinked = 1;
            docLine.m_nViewEndCol = m_v.nIndex;
            docLine.m_nViewEndLine = m_v.nLine;
        }
    } else {
        if (docLineFeed) {
            docLine.m_nViewEndCol = m_v.nIndex;
            docLine.m_nViewEndLine = m_v.nLine;
        }
        // Unlike other slots, a line end is overwritten by each character that reaches it, so the
        // last one wins.
        if (ViewOnLineEnd()) {
            view.m_nDocCol = d.x;
            view.m_nDocLine = d.y;
            view.m_bLinked = 0;
        }
    }
    if (shown && !ViewAtEnd())
        StepView();
    StepDoc();
}

// The view must hold the range's text from its very start, since the view cursor begins at 0, 0.
// Columns 2 to 5 of a line give a count of 4.
void CCodeColapsingRefs::MapRange(const CTextPoint &from, const CTextPoint &to)
{
    if (!m_pManager->IsActive() || m_doc.empty() || m_view.empty())
        return;
    // The range's characters, its last included.
    int count = 0;
    m_d = SCursor{from.y, from.x};
    while (CTextPoint(m_d.nIndex, m_d.nLine) < to && !DocAtEnd()) {
        StepDoc();
        ++count;
    }
    ++count;
    m_v = SCursor{0, 0};
    // Old link flags must go first, or Step would keep the stale document positions.
    for (int i = 0; i < count; ++i) {
        ViewChar().m_bLinked = 0;
        if (ViewAtEnd())
            break;
        StepView();
    }
    m_v = SCursor{0, 0};
    m_d = SCursor{from.y, from.x};
    for (int i = 0; i < count; ++i) {
        // Read before Step, because StepDoc stays put at the end and the last character would
        // otherwise be linked again.
        const bool last = DocAtEnd();
        Step(Range);
        if (last)
            break;
    }
}

void CCodeColapsingRefs::MapChanged(int docLine, int viewLine, int viewColumn)
{
    LinkFrom(docLine, viewLine, viewColumn, Changed);
}

void CCodeColapsingRefs::MapChangedLines(int docLine, int viewLine, int viewColumn)
{
    LinkFrom(docLine, viewLine, viewColumn, ChangedLines);
}

void CCodeColapsingRefs::ShiftLineRefs(int docLine, int docColumn, int viewLine, int viewColumn, int offset)
{
    if (m_doc.empty() || m_view.empty())
        return;
    for (int line = docLine; line < int(m_doc.size()); ++line) {
        SDocLineRefs &refs = m_doc[size_t(line)];
        for (size_t i = line == docLine ? size_t(std::max(0, docColumn)) : 0; i < refs.m_chars.size(); ++i) {
            refs.m_chars[i].m_nViewLine += offset;
            refs.m_chars[i].m_bLinked = 1;
        }
        refs.m_nViewEndLine += offset;
    }
    for (int line = viewLine; line < int(m_view.size()); ++line) {
        TE::Editor::CViewLine &view = *m_view[size_t(line)];
        for (int i = line == viewLine ? std::max(0, viewColumn) : 0; i < view.size(); ++i) {
            view[i].m_nDocLine += offset;
            view[i].m_bLinked = 1;
        }
        view.m_lineEnd.m_nDocLine += offset;
    }
}

// The view position must be where column 0 of docLine is displayed, as the document cursor always
// starts at the line's beginning.
void CCodeColapsingRefs::LinkFrom(int docLine, int viewLine, int viewColumn, EMode mode)
{
    if (!m_pManager->IsActive() || m_doc.empty() || m_view.empty())
        return;
    m_v = SCursor{viewLine, viewColumn};
    while (true) {
        ViewChar().m_bLinked = 0;
        if (ViewAtEnd())
            break;
        StepView();
    }
    // This includes the lines before the start, so that a line that used to be last does not keep
    // its linked end.
    for (auto &line : m_view)
        line->m_lineEnd.m_bLinked = 0;
    m_v = SCursor{viewLine, viewColumn};
    m_d = SCursor{docLine, 0};
    while (!ViewAtEnd() && !DocAtEnd())
        Step(mode);
    // The loop stops once either side reaches its end, so the closing ends are tied together here.
    TE::Editor::CViewLine &lastView = *m_view.back();
    lastView.m_lineEnd.m_nDocCol = int(m_doc.back().m_chars.size()) - 1;
    lastView.m_lineEnd.m_nDocLine = int(m_doc.size()) - 1;
    lastView.m_lineEnd.m_bLinked = 1;
    m_doc.back().m_nViewEndCol = lastView.size();
    m_doc.back().m_nViewEndLine = int(m_view.size()) - 1;
}
