#pragma once
// The margin strip of a line tracker: a 3-pixel mark beside every view line whose
// document line changed since the view was attached.

#include "Interface/IWnd.h"

#include <QColor>

class CLineTracker;

class CLineTrackerViewItem final : public TE::Editor::IViewScreenItem
{
public:
    explicit CLineTrackerViewItem(CLineTracker *tracker)
        : m_pTracker(tracker)
    {}

    void Release() override;
    int GetWidth() override { return 1; }
    void SetLeft(int x) override { m_nLeft = x; }
    void Paint(QPainter *painter, const QRect &rect) override;
    void OnClick(int, int, int) override {}
    std::wstring GetName() override { return L"CLineTrackerViewItem"; }

    // The colour of a document line's mark; invalid for no mark.
    QColor MarkColor(int line) const;

private:
    CLineTracker *m_pTracker;
    int m_nLeft = 0;
};
