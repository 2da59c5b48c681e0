/*
 * Drags, wheel notches, stepBy and setDoubleValue each work out a target and hand it to
 * setWheelValue, which reports the move, brings the target into the range and stores it in the
 * base slider. Targets travel as qint64, because adding a delta to an int near its limit could
 * overflow. The base class holds the value as an int, and paintEvent reads it back to place the
 * ribs.
 */
#include "widgets/editors/ThumbWheelWidget.h"

#include "vortan_widgets/DominantWheelDelta.h"
#include "widgets/style/ZentavoStyle.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

int truncatedToInt(double value)
{
    const double cut = std::trunc(value);
    // NaN is the one value unequal to itself; clamp would let it through to the cast, which has no
    // defined result for it.
    if (!(cut == cut))
        return 0;
    return int(std::clamp(cut, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

} // namespace

ThumbWheelWidget::ThumbWheelWidget(QWidget *parent) : QAbstractSlider(parent)
{
    setRange(-1000, 1000);
    setSingleStep(1);
    setPageStep(10);
    setOrientation(Qt::Vertical);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

ThumbWheelWidget::ThumbWheelWidget(Qt::Orientation orientation, QWidget *parent, double minimum, double maximum,
                                   double pageStep, double value)
    : QAbstractSlider(parent)
{
    // The range goes first because setValue clamps to it, and a new QAbstractSlider only allows 0
    // to 99.
    setRange(truncatedToInt(minimum / m_factor), truncatedToInt(maximum / m_factor));
    setSingleStep(1);
    setPageStep(truncatedToInt(pageStep));
    setOrientation(orientation);
    setValue(truncatedToInt(value / m_factor));
    if (orientation == Qt::Horizontal)
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    else
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

void ThumbWheelWidget::setDoubleValue(double value)
{
    setWheelValue(truncatedToInt(value / m_factor));
}

void ThumbWheelWidget::stepBy(int delta)
{
    setWheelValue(qint64(value()) + delta);
}

void ThumbWheelWidget::setCogCount(int count)
{
    // paintEvent divides by the count, so it must stay above zero.
    if (count <= 0)
        return;
    m_cogCount = count;
    update();
}

QSize ThumbWheelWidget::sizeHint() const
{
    return orientation() == Qt::Horizontal ? QSize(80, 20) : QSize(20, 80);
}

// stepChange and valueChanged go out while value() is still the old one, doubleValueChanged after
// the new one is stored. The difference is the requested one, taken before wrapping or clamping: a
// step of 10 at the maximum reports 10.
void ThumbWheelWidget::setWheelValue(qint64 target)
{
    const qint64 current = value();
    if (target > current)
        emit stepChange(true);
    else if (target < current)
        emit stepChange(false);
    const qint64 difference =
        std::clamp(target - current, qint64(std::numeric_limits<int>::min()), qint64(std::numeric_limits<int>::max()));
    emit valueChanged(int(difference));

    const qint64 low = minimum();
    const qint64 high = maximum();
    const qint64 span = high - low;
    // Adding span - 1 rounds the division up. With -1000 to 1000 the span is 2000: 1001 becomes
    // -999, and -3500 needs (2500 + 1999) / 2000 = 2 spans and becomes 500.
    if (m_wrapsAround && span > 0) {
        // Adds or subtracts the span as often as it takes to come back into the range.
        if (target < low)
            target += ((low - target + span - 1) / span) * span;
        else if (target > high)
            target -= ((target - high + span - 1) / span) * span;
    } else {
        // An empty span cannot wrap: the value stays at the single allowed one.
        target = std::clamp(target, low, high);
    }
    // The base setValue would emit valueChanged with the new value, where receivers have just been
    // given the difference.
    blockSignals(true);
    setValue(int(target));
    blockSignals(false);
    emit doubleValueChanged(double(target) * m_factor);
}

bool ThumbWheelWidget::event(QEvent *event)
{
    return QAbstractSlider::event(event);
}

void ThumbWheelWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    setFocus(Qt::MouseFocusReason);
    m_dragging = true;
    m_pressGlobalPos = mapToGlobal(event->localPos().toPoint());
    setCursor(Qt::BlankCursor);
}

void ThumbWheelWidget::mouseMoveEvent(QMouseEvent *event)
{
    // hasTracking is the slider's tracking property, not the widget's mouse tracking; with it off
    // a drag changes nothing.
    if (!m_dragging || !hasTracking())
        return;
    const QPoint global = event->globalPos();
    // Right and up count as positive. Screen rows grow downwards, so a press at y 300 and a
    // pointer at 295 give +5.
    const int delta =
        orientation() == Qt::Horizontal ? global.x() - m_pressGlobalPos.x() : m_pressGlobalPos.y() - global.y();
    setWheelValue(qint64(value()) + delta);
    QCursor::setPos(m_pressGlobalPos);
}

void ThumbWheelWidget::mouseReleaseEvent(QMouseEvent *)
{
    m_dragging = false;
    unsetCursor();
}

void ThumbWheelWidget::wheelEvent(QWheelEvent *event)
{
    const int delta = dominantWheelDelta(event).first;
    // One notch is 120. A smaller turn divides to 0 but still moves one notch its own way: -40
    // counts as -1.
    int notches = delta / 120;
    if (notches == 0)
        notches = delta < 0 ? -1 : 1;
    const int step = event->modifiers() & Qt::ControlModifier ? singleStep() : pageStep();
    setWheelValue(qint64(value()) + qint64(notches) * step);
    event->accept();
}

void ThumbWheelWidget::paintEvent(QPaintEvent *)
{
    const QRect contents = contentsRect();
    const int left = contents.left();
    const int top = contents.top();
    const int right = contents.right();
    const int bottom = contents.bottom();

    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ZentavoStyle::colours().highlight);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.drawRoundedRect(QRectF(QPointF(left, top), QPointF(right, bottom)), 3, 3, Qt::AbsoluteSize);
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (orientation() == Qt::Horizontal)
        return;

    // The ribs: N + 1 segments between rows spaced by the cosine, each marked by its first two rows
    // and its last one.
    const int n = m_cogCount;
    const double span = double(maximum()) - double(minimum());
    const double a = M_PI / n;
    // The whole range makes one turn of 2 pi and the ribs repeat every pi / n, so only the shift
    // within one spacing matters. With 17 ribs and a span of 2000, the pattern repeats about every
    // 59 units.
    const double phase = span > 0 ? std::fmod((double(value()) - minimum()) * 2.0 * M_PI / span, a) : 0.0;
    const double radius = (bottom - top + 1) * 0.5;
    QVector<int> bounds;
    bounds.reserve(n + 2);
    bounds.append(top);
    for (int k = 0; k < n; ++k)
        bounds.append(top + int((1.0 - std::cos(k * a - phase)) * radius));
    bounds.append(bottom);
    painter.setPen(ZentavoStyle::colours().text);
    for (int i = 0; i + 1 < bounds.size(); ++i) {
        const int s = bounds[i];
        const int e = bounds[i + 1];
        // A phase beyond half a spacing puts the first cosine row below the second, which leaves
        // an empty segment here.
        if (s >= e)
            continue;
        // In a segment one row high, s + 1 already belongs to the next one; the row < e test keeps
        // it out.
        for (const int row : {s, s + 1, e - 1})
            if (row < e)
                painter.drawLine(left + 4, row, right - 4, row);
    }
}

void ThumbWheelWidget::resizeEvent(QResizeEvent *) { }
