#pragma once
// The name label of a property in the property panels, with a small circle at its right edge
// while live control (DMX input) reaches the property: a white outline while the property is
// assigned to a live-control channel (its model's flag 0x1000), filled red (225, 29, 37) while live
// control drives it (flag 0x2000). The circle is 7 by 7 pixels, 1 pixel from the right edge and
// vertically centred; the text is indented 12 pixels to leave it room. Main thread only.

#include <QLabel>

class ControlledPropertyLabel : public QLabel
{
public:
    explicit ControlledPropertyLabel(QWidget *parent = nullptr);

    // Repaints only when either value changes. Active without controlled paints no circle.
    void setControlState(bool controlled, bool active);
    bool isControlled() const { return m_controlled; }
    bool isActive() const { return m_active; }

    // The circle's rectangle in widget coordinates (painted while controlled).
    QRect indicatorRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_controlled = false;
    bool m_active = false;
};
