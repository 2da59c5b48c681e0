/*
 * Shows or hides a set of widgets with the button's checked state and draws the button. The state
 * is applied to a widget when it is added and to the whole set in nextCheckState, which Qt calls
 * when the user activates the button. The set holds plain pointers, so a destroyed widget must
 * leave it through forget before the next toggle.
 */
#include "vortan_widgets/ProgressiveDisclosureButton.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

ProgressiveDisclosureButton::ProgressiveDisclosureButton(QWidget *parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setChecked(false);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ProgressiveDisclosureButton::addWidget(QWidget *widget)
{
    if (!widget || m_widgets.contains(widget))
        return;
    m_widgets.insert(widget);
    widget->setVisible(isChecked());
    connect(widget, &QObject::destroyed, this, &ProgressiveDisclosureButton::forget);
}

void ProgressiveDisclosureButton::removeWidget(QWidget *widget)
{
    if (!widget || !m_widgets.contains(widget))
        return;
    // Left connected, a widget removed and added again would run forget twice.
    disconnect(widget, &QObject::destroyed, this, &ProgressiveDisclosureButton::forget);
    widget->setVisible(true);
    m_widgets.remove(widget);
}

void ProgressiveDisclosureButton::forget(QObject *object)
{
    // Only the address is compared: the widget is already being destroyed.
    m_widgets.remove(static_cast<QWidget *>(object));
}

void ProgressiveDisclosureButton::nextCheckState()
{
    // The base toggles the state first, so isChecked() below gives the new one.
    QAbstractButton::nextCheckState();
    for (QWidget *widget : qAsConst(m_widgets))
        widget->setVisible(isChecked());
}

QSize ProgressiveDisclosureButton::minimumSizeHint() const
{
    const QFontMetrics metrics(font());
    const int h = metrics.height();
    // A square for the arrow, a gap of 2 and the text: a height of 16 and a text 60 wide give 78
    // by 16, and paintEvent starts the text at 18.
    return QSize(h + metrics.horizontalAdvance(text()) + 2, h);
}

QSize ProgressiveDisclosureButton::sizeHint() const
{
    return minimumSizeHint();
}

void ProgressiveDisclosureButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
    const int h = height();
    QStyleOption arrow;
    arrow.rect = QRect(0, 0, h, h);
    style()->drawPrimitive(isChecked() ? QStyle::PE_IndicatorArrowDown : QStyle::PE_IndicatorArrowRight, &arrow,
                           &painter, this);
    painter.drawText(QRect(h + 2, 0, width() - (h + 2), h), Qt::AlignLeft | Qt::AlignVCenter, text());
}
