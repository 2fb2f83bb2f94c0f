/*
 * Keeps a pixel position per bar and derives range, line step and page step afresh from the
 * attached view edit at each call. The metric getters go through the edit pointer unchecked, so
 * Attach has to come before them.
 */
#include "App/View/ScrolBarImpl.h"

#include "Interface/IViewEdit.h"

#include <QScrollBar>

namespace {
const char kSourceFile[] = "App/View/ScrolBarImpl";
}

CBaseScrollBar::CBaseScrollBar(QWidget *view, QScrollBar *bar, int orientation)
    : m_pView(view)
    , m_pBar(bar)
    , m_nOrientation(orientation)
{}

void CBaseScrollBar::Attach(TE::Editor::IViewEdit *edit)
{
    if (!edit || edit->m_nValid != TE::Base::IBase::Alive)
        throw TE::Base::CAccessViolation(24, kSourceFile);
    m_pEdit = edit;
    m_nAttached = 1;
}

void CBaseScrollBar::SetPos(int pos, bool align)
{
    const int step = align ? GetLineStep() : 0;
    // A zero step cannot align anything.
    if (step > 0) {
        // With a step of 16, position 35 leaves a rest of 3 and moves up by 13 to 48; 48 itself
        // stays.
        const int rest = pos % step;
        if (rest != 0)
            pos += step - rest;
    }
    m_nPos = pos;
    // setValue emits valueChanged at once, so m_nPos must already hold the new position.
    if (m_pBar)
        m_pBar->setValue(pos);
    sigPosChanged(m_pView, m_nOrientation);
}

void CBaseScrollBar::Update()
{
    if (!m_nAttached || !m_pBar)
        return;
    m_pBar->setMinimum(0);
    m_pBar->setMaximum(GetMaxPos());
    m_pBar->setSingleStep(GetLineStep());
    m_pBar->setPageStep(GetPageStep());
    m_pBar->setValue(GetPos());
}

int CVertScrollBar::GetMaxPos()
{
    // 100 lines of 20 pixels in a 600-pixel text area give 2000 - 600 = 1400.
    return GetLineStep() * Edit()->GetViewLines()->GetCount() - GetPageStep();
}

int CVertScrollBar::GetLineStep()
{
    return Edit()->GetFontMetrics()->GetCellSize().height();
}

int CVertScrollBar::GetPageStep()
{
    return Edit()->GetScreenItems()->GetTextArea().height();
}

int CHorzScrollBar::GetMaxPos()
{
    return Edit()->GetViewLines()->GetWidth() - GetPageStep();
}

int CHorzScrollBar::GetLineStep()
{
    return Edit()->GetFontMetrics()->GetCellSize().width();
}

int CHorzScrollBar::GetPageStep()
{
    return Edit()->GetScreenItems()->GetTextArea().width();
}
