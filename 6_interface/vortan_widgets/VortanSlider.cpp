#include "vortan_widgets/VortanSlider.h"

#include "zentavo_objects/IconFiles.h"

#include <QCoreApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QToolTip>

#include <algorithm>
#include <cstdlib>

namespace {

int snapDistance()
{
    return int(dpiScaled(5));
}

} // namespace

VortanSlider::VortanSlider(QWidget *parent) : QSlider(parent) { }

VortanSlider::~VortanSlider() = default;

void VortanSlider::addSnapValue(int value, const QVariant &label)
{
    const auto at = std::lower_bound(m_snapValues.begin(), m_snapValues.end(), value,
                                     [](const SnapValue &snap, int v) { return snap.value < v; });
    if (at != m_snapValues.end() && at->value == value) {
        at->label = label;
        return;
    }
    SnapValue snap;
    snap.value = value;
    snap.label = label;
    m_snapValues.insert(at, snap);
    update();
    updateStatusTip();
}

void VortanSlider::setDefaultValue(int value)
{
    clearSnapValues();
    addSnapValue(value, QVariant(value));
}

void VortanSlider::clearSnapValues()
{
    if (m_snapValues.empty())
        return;
    m_snapValues.clear();
    update();
    updateStatusTip();
}

void VortanSlider::removeSnapValues(const QVariant &label)
{
    const auto end = std::remove_if(m_snapValues.begin(), m_snapValues.end(),
                                    [&label](const SnapValue &snap) { return snap.label == label; });
    if (end == m_snapValues.end())
        return;
    m_snapValues.erase(end, m_snapValues.end());
    update();
    updateStatusTip();
}

void VortanSlider::resetToDefaultValue()
{
    if (!m_snapValues.empty())
        setValue(m_snapValues.front().value);
}

void VortanSlider::setNoValue(bool on)
{
    if (on == m_noValueMode)
        return;
    m_noValueMode = on;
    setTracking(!on);
    if (on)
        setSliderPosition(value() < maximum() ? value() + 1 : minimum());
}

void VortanSlider::showNoValue()
{
    if (m_noValueMode)
        return;
    setNoValue(true);
    update();
}

void VortanSlider::setSnapToolTip(std::function<QString(const QVariant &)> toolTip)
{
    m_snapToolTip = std::move(toolTip);
}

void VortanSlider::updateStatusTip()
{
    const QString altHint =
        QCoreApplication::translate("VortanSlider", "Hold Alt to disable snapping to default value.");
    if (m_snapValues.empty())
        setStatusTip(QString());
    else if (m_snapValues.size() == 1)
        setStatusTip(QCoreApplication::translate("VortanSlider", "Double-click handle for default value. ") + altHint);
    else
        setStatusTip(altHint);
}

VortanSlider::Span VortanSlider::span(const QStyleOptionSlider &option) const
{
    const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    Span result;
    if (orientation() == Qt::Horizontal) {
        result.sliderMin = groove.x();
        result.sliderMax = groove.right() - handle.width() + 1;
    } else {
        result.sliderMin = groove.y();
        result.sliderMax = groove.bottom() - handle.height() + 1;
    }
    return result;
}

QPoint VortanSlider::handleCentreOffset(const QStyleOptionSlider &option) const
{
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    return handle.center() - handle.topLeft();
}

int VortanSlider::pick(const QPoint &point) const
{
    return orientation() == Qt::Horizontal ? point.x() : point.y();
}

void VortanSlider::updatePositions()
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    const Span s = span(option);
    const qint64 range = qint64(maximum()) - minimum();
    for (SnapValue &snap : m_snapValues) {
        if (snap.positionValid || range <= 0 || snap.value < minimum() || snap.value > maximum())
            continue;
        // In 64 bits: a full int range times a span of pixels overflows an int.
        const qint64 offset = (qint64(snap.value) - minimum()) * (s.sliderMax - s.sliderMin) / range;
        snap.pixelPosition = int(option.upsideDown ? s.sliderMax - offset : s.sliderMin + offset);
        snap.positionValid = true;
    }
}

void VortanSlider::invalidatePositions()
{
    for (SnapValue &snap : m_snapValues)
        snap.positionValid = false;
}

const VortanSlider::SnapValue *VortanSlider::snapValueAt(int position)
{
    updatePositions();
    const int r = snapDistance();
    for (const SnapValue &snap : m_snapValues) {
        if (snap.positionValid && std::abs(position - snap.pixelPosition) <= r)
            return &snap;
    }
    return nullptr;
}

int VortanSlider::valueAtPixel(int position, bool snap)
{
    if (snap) {
        if (const SnapValue *found = snapValueAt(position))
            return found->value;
    }
    QStyleOptionSlider option;
    initStyleOption(&option);
    const Span s = span(option);
    return QStyle::sliderValueFromPosition(minimum(), maximum(), position - s.sliderMin, s.sliderMax - s.sliderMin,
                                           option.upsideDown);
}

bool VortanSlider::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip && m_snapToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        QStyleOptionSlider option;
        initStyleOption(&option);
        updatePositions();
        const int r = snapDistance();
        const int position = pick(help->pos() - handleCentreOffset(option));
        for (const SnapValue &snap : m_snapValues) {
            if (!snap.positionValid || std::abs(position - snap.pixelPosition) > r)
                continue;
            const QString text = m_snapToolTip(snap.label);
            if (text.isEmpty())
                continue;
            QToolTip::showText(help->globalPos(), text, this, QRect(snap.pixelPosition, 0, 2 * r, height()));
            return true;
        }
    }
    return QSlider::event(event);
}

void VortanSlider::mousePressEvent(QMouseEvent *event)
{
    if (maximum() == minimum() || (event->buttons() ^ event->button())) {
        event->ignore();
        return;
    }
    event->accept();
    const bool snap = !(event->modifiers() & Qt::AltModifier);
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QPoint centre = handleCentreOffset(option);
    const auto button = int(event->button());
    if ((button & style()->styleHint(QStyle::SH_Slider_AbsoluteSetButtons, &option, this)) == button) {
        setSliderPosition(valueAtPixel(pick(event->pos() - centre), snap));
        triggerAction(SliderMove);
        setRepeatAction(SliderNoAction);
        m_pressedControl = QStyle::SC_SliderHandle;
        update();
    } else if ((button & style()->styleHint(QStyle::SH_Slider_PageSetButtons, &option, this)) == button) {
        m_pressedControl = style()->hitTestComplexControl(QStyle::CC_Slider, &option, event->pos(), this);
        if (m_pressedControl == QStyle::SC_SliderGroove) {
            const int pressValue = valueAtPixel(pick(event->pos() - centre), snap);
            SliderAction action = SliderNoAction;
            if (pressValue > value())
                action = SliderPageStepAdd;
            else if (pressValue < value())
                action = SliderPageStepSub;
            if (action != SliderNoAction) {
                triggerAction(action);
                setRepeatAction(action, 500, 50);
            }
        }
    } else {
        event->ignore();
        return;
    }
    if (m_pressedControl == QStyle::SC_SliderHandle) {
        initStyleOption(&option);
        setRepeatAction(SliderNoAction);
        const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
        m_clickOffset = pick(event->pos() - handle.topLeft());
        update(handle);
        setSliderDown(true);
    }
}

void VortanSlider::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_pressedControl == QStyle::SC_None || event->buttons()) {
        event->ignore();
        return;
    }
    event->accept();
    const auto released = QStyle::SubControl(m_pressedControl);
    m_pressedControl = QStyle::SC_None;
    setRepeatAction(SliderNoAction, 500, 50);
    if (released == QStyle::SC_SliderHandle)
        setSliderDown(false);
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.subControls = released;
    update(style()->subControlRect(QStyle::CC_Slider, &option, released, this));
}

void VortanSlider::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_snapValues.size() == 1) {
        QStyleOptionSlider option;
        initStyleOption(&option);
        if (style()->hitTestComplexControl(QStyle::CC_Slider, &option, event->pos(), this) == QStyle::SC_SliderHandle) {
            setValue(m_snapValues.front().value);
            return;
        }
    }
    QWidget::mouseDoubleClickEvent(event);
}

void VortanSlider::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressedControl != QStyle::SC_SliderHandle) {
        event->ignore();
        return;
    }
    event->accept();
    const bool snap = !(event->modifiers() & Qt::AltModifier);
    setSliderPosition(valueAtPixel(pick(event->pos()) - m_clickOffset, snap));
}

void VortanSlider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.subControls = m_noValueMode ? QStyle::SC_SliderGroove : QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
    if (tickPosition() != NoTicks)
        option.subControls |= QStyle::SC_SliderTickmarks;
    if (m_pressedControl) {
        option.activeSubControls = QStyle::SubControl(m_pressedControl);
        option.state |= QStyle::State_Sunken;
    }

    updatePositions();
    const QPoint centre = handleCentreOffset(option);
    painter.setPen(palette().color(QPalette::Current, QPalette::WindowText));
    for (const SnapValue &snap : m_snapValues) {
        if (!snap.positionValid)
            continue;
        if (orientation() == Qt::Horizontal) {
            const int x = snap.pixelPosition + centre.x();
            painter.drawLine(x, 0, x, height() - 1);
        } else {
            const int y = snap.pixelPosition + centre.y();
            painter.drawLine(0, y, width() - 1, y);
        }
    }
    style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, this);
}

void VortanSlider::resizeEvent(QResizeEvent *event)
{
    invalidatePositions();
    QWidget::resizeEvent(event);
}

void VortanSlider::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        updateStatusTip();
    QWidget::changeEvent(event);
}

void VortanSlider::sliderChange(SliderChange change)
{
    if (change == SliderRangeChange || change == SliderOrientationChange)
        invalidatePositions();
    else if (change == SliderValueChange && m_noValueMode)
        setNoValue(false);
    QAbstractSlider::sliderChange(change);
}
