#pragma once
// The caret widget of a view: a blinking block in a colour that stands out from the
// editor's background (white on dark, black on light).

#include <QWidget>

class CTesselView;

class CTesselViewCaret : public QWidget
{
public:
    explicit CTesselViewCaret(CTesselView *view);

    // Places the caret and restarts its blinking.
    void Place(int x, int y, int width, int height);
    void Stop();
    void Restart();
    int GetX() const { return m_nX; }
    int GetY() const { return m_nY; }
    void MoveTo(const QPoint &point);

protected:
    void timerEvent(QTimerEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    CTesselView *m_pView;
    int m_nTimer = -1;
    int m_nPhase = 0;
    int m_nX = -1;
    int m_nY = -1;
};
