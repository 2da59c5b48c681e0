#pragma once
// A framed colour swatch (a sunken styled panel) that reports a mouse release inside it, with
// any button, as clicked with its colour; a colour that is not opaque shows a checkerboard
// beneath it. Main thread only.

#include "vortan_widgets/CheckerboardBrush.h"

#include <QFrame>
#include <QRgba64>

class QMouseEvent;
class QPaintEvent;

class ColourLabel : public QFrame
{
    Q_OBJECT

public:
    ColourLabel(QRgba64 colour, QWidget *parent);
    // Opaque black.
    explicit ColourLabel(QWidget *parent);

    QRgba64 colour() const { return m_colour; }
    void setColour(QRgba64 colour);

signals:
    void clicked(QRgba64 colour);

protected:
    // The position is rounded to whole pixels; a release on the edge pixels counts.
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QRgba64 m_colour;
    CheckerboardBrush m_checkerboard{10};
};
