#pragma once
// A thumb wheel: an endless ribbed wheel seen from the side, turned by dragging it (one unit per
// pixel, the pointer hidden and put back where the press was after every move, so a drag never
// meets the screen edge) or by the mouse wheel (a page step per notch, a single step with
// Control). Every change goes through one path, which reports the direction (stepChange), the
// difference as the slider's valueChanged(int) (also when it is 0), and the new value times the
// factor (doubleValueChanged); values leaving the range are clamped, or come back in at the other
// end when the wheel wraps around. A vertical wheel shows ribs that crowd towards its ends like
// those of a cylinder and move with the value; a horizontal one is a plain bar.
// Range -1000 to 1000, single step 1, page step 10, vertical unless told otherwise. Main thread only.

#include <QAbstractSlider>
#include <QPoint>

class ThumbWheelWidget : public QAbstractSlider
{
    Q_OBJECT

public:
    explicit ThumbWheelWidget(QWidget *parent = nullptr);
    // Range, page step and value as given over the factor (1), each cut toward zero.
    ThumbWheelWidget(Qt::Orientation orientation, QWidget *parent, double minimum, double maximum, double pageStep,
                     double value);

    // Moves the value by delta units (the nudges of the seam adjustment).
    void stepBy(int delta);

    void setWrapsAround(bool wraps) { m_wrapsAround = wraps; }
    bool wrapsAround() const { return m_wrapsAround; }
    // Ribs over half a turn; 0 and below are ignored.
    void setCogCount(int count);
    int cogCount() const { return m_cogCount; }
    double factor() const { return m_factor; }
    bool isDragging() const { return m_dragging; }

    QSize sizeHint() const override;

public slots:
    void setDoubleValue(double value);

signals:
    void doubleValueChanged(double value);
    void stepChange(bool up);

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The one path through which the value changes; target may lie far outside the int range.
    void setWheelValue(qint64 target);

    int m_cogCount = 17;
    bool m_wrapsAround = false;
    bool m_dragging = false;
    QPoint m_pressGlobalPos;
    double m_factor = 1.0;
};
