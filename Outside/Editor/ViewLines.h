#pragma once
// The lines of one view as the text library walks them, built on demand from
// Scintilla's display lines: a wrapped document line shows as several view lines, the
// hidden lines of a collapsed block as a placeholder at the end of its first line.
// Built lines are kept until the text, the layout or the folding changes.

#include "Interface/IViewEdit.h"

#include <memory>
#include <unordered_map>
#include <vector>

class QsciScintillaBase;

namespace TE {
namespace Editor {

class CEditorBuffer;

class CViewLines final : public IViewLines, public IViewBuffer
{
public:
    CViewLines(QsciScintillaBase *view, CEditorBuffer &buffer);

    // Drops the built lines (the text, the layout or the folding changed).
    void Invalidate();

    int GetCount() override;
    int GetWidth() override;
    std::shared_ptr<const CViewLine> GetLine(int index) override;
    CViewLineIterator GetBegin() override;
    CViewLineIterator GetEnd() override;

    int GetLinesCount() const override;
    int GetLineLength(int line) const override;
    SViewCharData GetCharData(int column, int line) const override;
    // View records are derived from the document: nothing to store.
    void SetCharData(int, int, const SViewCharData &) override {}
    std::shared_ptr<const CViewLine> GetViewLine(int line) const override;
    CTextPoint GetViewLineStart(int line) const override;
    bool IsStepBackLine(int line) const override;
    DocSequence &GetDocSequence() const override;

    std::wstring GetText(const CViewIterator &from,
                         const CViewIterator &to,
                         const std::wstring &separator) override;

    int LineHeight() const;
    int CharWidth() const;
    // Viewport x of text-area x = 0.
    int TextLeft() const;
    // The view line showing a document position.
    int ViewLineOf(const CTextPoint &pos) const;
    CViewIterator IteratorAt(const CTextPoint &pos);

private:
    struct SSpan
    {
        int nDocLine = 0;
        int nSubline = 0;
        int nStartCol = 0;
        int nEndCol = 0;
        bool bLastSubline = true;
        int nLastHidden = -1; // last line of a collapsed block that starts here
    };

    SSpan Span(int line) const;
    const std::vector<int> &WrapStarts(int docLine, int wrapCount) const;
    std::shared_ptr<const CViewLine> Build(int line) const;
    // Number of view lines of a shown document line.
    int DisplayHeight(int docLine) const;
    int PointX(long pos) const;
    int PointY(long pos) const;

    QsciScintillaBase *m_pView;
    CEditorBuffer &m_buffer;
    mutable std::unordered_map<int, std::shared_ptr<const CViewLine>> m_cache;
    mutable std::unordered_map<int, std::vector<int>> m_wrapStarts;
};

} // namespace Editor
} // namespace TE
