#pragma once
// A square tool button with a down arrow drawn over it, two pixels smaller than a framed spin box
// in the button's font is tall, so that it sits beside a spin box. Fixed size. Main thread only.

#include <QToolButton>

class DropDownToolButton : public QToolButton
{
public:
    explicit DropDownToolButton(QWidget *parent);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
