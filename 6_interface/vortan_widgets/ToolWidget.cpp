#include "vortan_widgets/ToolWidget.h"

#include <QAction>
#include <QActionEvent>
#include <QStackedLayout>
#include <QStyle>
#include <QToolButton>
#include <QWidgetAction>

ToolWidget::ToolWidget(QAction *action, QWidget *parent) : QWidget(parent), m_layout(new QStackedLayout(this))
{
    QSizePolicy policy(QSizePolicy::Fixed, QSizePolicy::Fixed, QSizePolicy::ToolButton);
    setSizePolicy(policy);
    if (action)
        insertAction(actions().value(0, nullptr), action);
}

ToolWidget::ToolWidget(QWidget *parent) : ToolWidget(nullptr, parent) { }

ToolWidget::~ToolWidget()
{
    release();
}

void ToolWidget::setAction(QAction *action)
{
    if (action == m_action)
        return;
    if (m_action)
        removeAction(m_action);
    if (action)
        insertAction(actions().value(0, nullptr), action);
}

void ToolWidget::actionEvent(QActionEvent *event)
{
    if (event->type() == QEvent::ActionAdded) {
        if (!actions().isEmpty() && actions().first() == event->action())
            showAction(event->action());
    } else if (event->type() == QEvent::ActionRemoved) {
        if (event->action() == m_action)
            showAction(actions().value(0, nullptr));
    }
}

void ToolWidget::showAction(QAction *action)
{
    if (action == m_action)
        return;
    release();
    QWidget *widget = makeWidget(action);
    m_action = action;
    m_widget = widget;
    if (widget)
        m_layout->addWidget(widget);
}

void ToolWidget::release()
{
    if (m_widget) {
        m_layout->removeWidget(m_widget);
        if (auto *widgetAction = qobject_cast<QWidgetAction *>(m_action.data())) {
            widgetAction->releaseWidget(m_widget);
        } else {
            m_widget->hide();
            m_widget->setParent(nullptr);
            m_widget->deleteLater();
        }
    }
    m_action = nullptr;
    m_widget = nullptr;
}

QWidget *ToolWidget::makeWidget(QAction *action)
{
    if (!action)
        return nullptr;
    if (auto *widgetAction = qobject_cast<QWidgetAction *>(action)) {
        QWidget *widget = widgetAction->requestWidget(nullptr);
        if (widget)
            widget->setAttribute(Qt::WA_LayoutUsesWidgetRect);
        return widget;
    }
    auto *button = new QToolButton(this);
    button->setAutoRaise(m_autoRaise);
    button->setFocusPolicy(Qt::NoFocus);
    button->setIconSize(effectiveIconSize());
    button->setToolButtonStyle(m_toolButtonStyle);
    button->setDefaultAction(action);
    return button;
}

QSize ToolWidget::effectiveIconSize() const
{
    if (m_iconSize.width() >= 0 && m_iconSize.height() >= 0)
        return m_iconSize;
    const int side = style()->pixelMetric(QStyle::PM_ButtonIconSize, nullptr, this);
    return QSize(side, side);
}

QWidget *ToolWidget::ownButton() const
{
    if (!m_widget || qobject_cast<QWidgetAction *>(m_action.data()))
        return nullptr;
    return m_widget;
}

void ToolWidget::setIconSize(const QSize &size)
{
    if (size == m_iconSize)
        return;
    m_iconSize = size;
    if (QWidget *button = ownButton())
        button->setProperty("iconSize", m_iconSize);
}

void ToolWidget::setAutoRaise(bool on)
{
    if (on == m_autoRaise)
        return;
    m_autoRaise = on;
    if (QWidget *button = ownButton())
        button->setProperty("autoRaise", m_autoRaise);
}

void ToolWidget::setToolButtonStyle(Qt::ToolButtonStyle style)
{
    if (style == m_toolButtonStyle)
        return;
    m_toolButtonStyle = style;
    if (QWidget *button = ownButton())
        button->setProperty("toolButtonStyle", int(m_toolButtonStyle));
}
