/*
 * Connects an action's tool buttons to one popover. createWidget ties a button's click to
 * showPopover, which finds the clicked button through sender(), while showPopoverIn looks for a
 * button by its container; both end in showBelow, and the action's changed signal leads to
 * closeWhenDisabled.
 */
#include "vortan_widgets/PopoverWidgetAction.h"

#include "vortan_widgets/Popover.h"

#include <QToolBar>
#include <QToolButton>

PopoverWidgetAction::PopoverWidgetAction(QWidget *popoverWidget, const QKeySequence &shortcut, QObject *parent)
    : QWidgetAction(parent), m_shortcut(shortcut)
{
    setPopoverWidget(popoverWidget);
    connect(this, &QAction::changed, this, &PopoverWidgetAction::closeWhenDisabled);
}

PopoverWidgetAction::PopoverWidgetAction(QObject *parent) : PopoverWidgetAction(nullptr, QKeySequence(), parent) { }

PopoverWidgetAction::PopoverWidgetAction(QWidget *popoverWidget, QObject *parent)
    : PopoverWidgetAction(popoverWidget, QKeySequence(), parent)
{ }

void PopoverWidgetAction::setPopoverWidget(QWidget *widget)
{
    m_popoverWidget = widget;
    setEnabled(widget != nullptr);
}

// The changed signal also fires for a new text or icon, hence the state test. The visibility test
// matters because closeContaining closes every popover when the widget is in none.
void PopoverWidgetAction::closeWhenDisabled()
{
    if (!isEnabled() && m_popoverWidget && m_popoverWidget->isVisible())
        Popover::closeContaining(m_popoverWidget);
}

QWidget *PopoverWidgetAction::createWidget(QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setDefaultAction(this);
    if (auto *toolBar = qobject_cast<QToolBar *>(parent)) {
        button->setToolButtonStyle(toolBar->toolButtonStyle());
        button->setIconSize(toolBar->iconSize());
    }
    // This must follow setDefaultAction, which sets the button's text, and setting a text replaces
    // the shortcut.
    if (!m_shortcut.isEmpty())
        button->setShortcut(m_shortcut);
    connect(button, &QToolButton::clicked, this, &PopoverWidgetAction::showPopover);
    return button;
}

void PopoverWidgetAction::showPopover()
{
    if (!m_popoverWidget)
        return;
    if (auto *button = qobject_cast<QToolButton *>(sender()))
        showBelow(button);
}

void PopoverWidgetAction::showPopoverIn(QWidget *container)
{
    if (!isEnabled() || !m_popoverWidget || !container)
        return;
    for (QWidget *created : createdWidgets()) {
        auto *button = qobject_cast<QToolButton *>(created);
        if (button && container->isAncestorOf(button)) {
            // The content must be hidden first, since Popover::show opens nothing while it is
            // visible.
            Popover::closeAll();
            showBelow(button);
            return;
        }
    }
}

void PopoverWidgetAction::showBelow(QToolButton *button)
{
    // The handle is dropped: the popover stays open until it is dismissed.
    Popover::show(m_popoverWidget, button->parentWidget(), button->geometry(), m_side, true);
}
