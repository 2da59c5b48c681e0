/*
 * The button takes its look from the action it shows. A change of the action chooses the button
 * style again, and that style in turn decides how sizeHint trims the width. The steps of the
 * highlight animation only ask for a repaint, in which paintEvent lays the glow over the normally
 * drawn button.
 */
#include "property_widgets/StackingWidgetButton.h"

#include "zentavo_objects/IconFiles.h"

#include <QPainter>
#include <QStyleOptionToolButton>
#include <QVariantAnimation>

StackingWidgetButton::StackingWidgetButton(StackingPropertiesWidgetContainer::StackingWidgetAction *action,
                                           QWidget *parent)
    : QToolButton(parent), m_action(action)
{
    QVariantAnimation *highlight = action->highlightAnimation();
    // Each animation step repaints; the repaint on finished, when the state is no longer Running,
    // removes the last of the glow.
    connect(highlight, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    connect(highlight, &QAbstractAnimation::finished, this, qOverload<>(&QWidget::update));
    connect(action, &QAction::changed, this, &StackingWidgetButton::updateButtonStyle);
    QFont font(QStringLiteral("FreeSans"));
    font.setPointSizeF(9.0);
    font.setWeight(QFont::Bold);
    setFont(font);
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    setDefaultAction(action);
    // Right-to-left layout is what moves the icon to the right of the text.
    setLayoutDirection(Qt::RightToLeft);
    updateButtonStyle();
}

QSize StackingWidgetButton::sizeHint() const
{
    QSize size = QToolButton::sizeHint();
    // The text-beside-icon metrics leave more room than the bold title-bar text needs.
    if (toolButtonStyle() == Qt::ToolButtonTextBesideIcon)
        size.setWidth(int(size.width() - (dpiScaled(4) + 4)));
    return size;
}

void StackingWidgetButton::paintEvent(QPaintEvent *event)
{
    QToolButton::paintEvent(event);
    if (!m_action || m_action->highlightAnimation()->state() != QAbstractAnimation::Running)
        return;
    QPainter painter(this);
    // The animation's value counts in twentieths: 10 gives opacity 0.5, 20 gives 1.
    painter.setOpacity(m_action->highlightAnimation()->currentValue().toDouble() / 20.0);
    // Cut what the button draws out of the background, then fill the hole green.
    painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    style()->drawComplexControl(QStyle::CC_ToolButton, &option, &painter, this);
    painter.setOpacity(1.0);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationAtop);
    painter.fillRect(rect(), QColor(0, 255, 0));
}

void StackingWidgetButton::updateButtonStyle()
{
    // m_action turns null when the action is deleted, which leaves the icon-only style.
    setToolButtonStyle(m_action && m_action->isFollowing() ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
}
