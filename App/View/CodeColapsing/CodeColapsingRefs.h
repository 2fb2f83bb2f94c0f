#pragma once
// Two-way links between document characters and the view characters that show them,
// once collapsed blocks hide text behind placeholders: every hidden character points at
// its block's placeholder, the placeholder at the block's first hidden position, and
// the first shown character after the hidden text at the view character after the
// placeholder.

#include "Interface/IDocBuffer.h"
#include "Interface/ViewLine.h"

#include <memory>
#include <vector>

class CCodeColapsingManager;

// One document line's records: one per character and one more for its line feed (for
// the last line: the end of the document), and the view position of its line end.
struct SDocLineRefs
{
    std::vector<TE::Editor::SDocCharData> m_chars;
    int m_nViewEndCol = 0;
    int m_nViewEndLine = 0;
};

using CDocRefs = std::vector<SDocLineRefs>;
using CViewRefs = std::vector<std::shared_ptr<TE::Editor::CViewLine>>;

class CCodeColapsingRefs
{
public:
    CCodeColapsingRefs(CCodeColapsingManager *manager, CDocRefs &doc, CViewRefs &view, bool wordWrap)
        : m_pManager(manager)
        , m_doc(doc)
        , m_view(view)
        , m_bWordWrap(wordWrap)
    {}

    // Links the characters of the document range, the view from its first line.
    void MapRange(const TE::CTextPoint &from, const TE::CTextPoint &to);
    // Links everything from column 0 of the document line and the view position on.
    void MapChanged(int docLine, int viewLine, int viewColumn);
    // The same, for lines relaid after a change: without collapsed blocks every position
    // counts as shown.
    void MapChangedLines(int docLine, int viewLine, int viewColumn);
    // Adds the line offset to the view line of every document character from the
    // position on and to the document line of every view character from the view
    // position on, with the line-end records they pass.
    void ShiftLineRefs(int docLine, int docColumn, int viewLine, int viewColumn, int offset);

private:
    struct SCursor
    {
        int nLine = 0;
        int nIndex = 0;
    };
    enum EMode { Range, Changed, ChangedLines };

    void Step(EMode mode);
    void LinkFrom(int docLine, int viewLine, int viewColumn, EMode mode);
    bool DocAtEnd() const;
    bool ViewAtEnd() const;
    void StepDoc();
    void StepView();
    TE::Editor::SViewCharData &ViewChar();
    bool ViewOnLineEnd() const;

    CCodeColapsingManager *m_pManager;
    CDocRefs &m_doc;
    CViewRefs &m_view;
    bool m_bWordWrap;
    SCursor m_d;
    SCursor m_v;
};
