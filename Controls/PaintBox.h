#pragma once
// A frameless box whose caller paints it through sigPaint.

#include "Interface/IControlService.h"

#include <QWidget>

namespace Controls {

class CPaintBox : public QWidget, public IPaintBox
{
public:
    CPaintBox();

    void Release() override { delete this; }
    void Show(QWidget *parent, const QRect &rect) override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
};

} // namespace Controls
