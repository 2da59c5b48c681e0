/*
 * Shows content widgets in popovers and keeps the shown ones in a stack that PopoverStack, Popover
 * and the event filter share. Popover::show creates a PopoverWidget, places it by its anchor and
 * returns a handle; input events are offered to the current popover alone. Closing works from the
 * newest popover down to the one asked for. Handles watch their popover through a QPointer, so
 * they notice when it is destroyed.
 */
#include "vortan_widgets/Popover.h"

#include "vortan_widgets/PopoverStack.h"
#include "vortan_widgets/PopoverWidget.h"

#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <vector>

namespace {

// In the order they were pushed, newest last. Every push needs its remove before the popover dies,
// as these are plain pointers.
std::vector<PopoverWidget *> shownPopovers;
// Kept equal to the last entry of shownPopovers, or null when that is empty; push and remove must
// change both together.
PopoverWidget *currentPopover = nullptr;

struct BuiltInDelegate : Popover::WidgetDelegate
{ };
BuiltInDelegate builtInDelegate;
Popover::WidgetDelegate *defaultDelegate = &builtInDelegate;

// The arrow sits on the edge that faces the anchor: a popover above its anchor has it at the
// bottom. The default covers Qt::BottomEdge, which gives the top.
int arrowEdgeFor(Qt::Edge side)
{
    switch (side) {
    case Qt::TopEdge:
        return Qt::BottomEdge;
    case Qt::LeftEdge:
        return Qt::RightEdge;
    case Qt::RightEdge:
        return Qt::LeftEdge;
    default:
        return Qt::TopEdge;
    }
}

} // namespace

void PopoverStack::push(PopoverWidget *popover)
{
    shownPopovers.push_back(popover);
    currentPopover = popover;
}

void PopoverStack::remove(PopoverWidget *popover)
{
    // The popover may be anywhere in the stack, and one that is not in it changes nothing. The
    // newest one left becomes current.
    shownPopovers.erase(std::remove(shownPopovers.begin(), shownPopovers.end(), popover), shownPopovers.end());
    currentPopover = shownPopovers.empty() ? nullptr : shownPopovers.back();
}

PopoverWidget *PopoverStack::current()
{
    return currentPopover;
}

void Popover::WidgetDelegate::setEdge(int) { }

QMargins Popover::WidgetDelegate::contentsMargins(bool)
{
    return QMargins();
}

bool Popover::WidgetDelegate::hitTest(const QRect &, const QPoint &)
{
    return false;
}

void Popover::WidgetDelegate::paint(QPainter *painter, const QRect &rect, int, int, bool, bool)
{
    painter->fillRect(rect, QPalette().brush(QPalette::Current, QPalette::Window));
}

PopoverHandle Popover::show(QWidget *content, QWidget *anchorWidget, const QRect &anchorRect, Qt::Edge side,
                            bool dismissArea, WidgetDelegate *delegate)
{
    // Content that is already visible, for instance in an open popover, is refused with an empty
    // handle.
    if (!content || !anchorWidget || content->isVisible())
        return PopoverHandle();
    auto *popover = new PopoverWidget(delegate ? delegate : defaultDelegate, anchorWidget);
    popover->setDismissAreaEnabled(dismissArea);
    popover->setContent(content);
    popover->setEdge(arrowEdgeFor(side));
    popover->adjustSize();
    QWidget *window = anchorWidget->window();
    // The rectangle arrives in the anchor widget's coordinates and is passed on in its window's:
    // for a widget at (100, 40), the point (5, 5) becomes (105, 45).
    const QPoint topLeft =
        anchorWidget == window ? anchorRect.topLeft() : anchorWidget->mapTo(window, anchorRect.topLeft());
    const QPoint bottomRight =
        anchorWidget == window ? anchorRect.bottomRight() : anchorWidget->mapTo(window, anchorRect.bottomRight());
    popover->setAnchorRect(QRect(topLeft, bottomRight));
    popover->show();
    return PopoverHandle(popover);
}

void Popover::closeContaining(QWidget *widget)
{
    // With A, B and C opened in that order and the widget inside B, this closes C, then B, and
    // leaves A. A widget that no popover holds closes them all.
    while (PopoverWidget *popover = PopoverStack::current()) {
        QWidget *content = popover->content();
        // Worked out before the popover is closed, while its content can still be examined.
        const bool holdsWidget = widget && content && (content == widget || content->isAncestorOf(widget));
        popover->close();
        // A popover that refused to hide must not stop the loop.
        if (PopoverStack::current() == popover)
            PopoverStack::remove(popover);
        popover->setParent(nullptr);
        if (holdsWidget)
            return;
    }
}

void Popover::closeAll()
{
    // Null matches no content, so the loop runs until the stack is empty.
    closeContaining(nullptr);
}

void Popover::setDefaultDelegate(WidgetDelegate *delegate)
{
    // Not owned, so the delegate must outlive its use. It is read when show creates a popover;
    // null brings back the built-in one.
    defaultDelegate = delegate ? delegate : &builtInDelegate;
}

bool Popover::filterEvent(QObject *watched, QEvent *event)
{
    if (!currentPopover)
        return false;
    // Input reaches the program twice, first at its window and then at the widget the window
    // hands it to; the popovers look at the widget's delivery only, so that one Escape or one
    // click closes one popover.
    if (watched->isWindowType())
        return false;
    return currentPopover->eventFilter(watched, event);
}

PopoverHandle::PopoverHandle() = default;

PopoverHandle::PopoverHandle(PopoverWidget *popover) : m_popover(std::make_unique<QPointer<PopoverWidget>>(popover)) { }

PopoverHandle::~PopoverHandle() = default;

// The copy gets a QPointer of its own to the same popover, so both handles see it go.
PopoverHandle::PopoverHandle(const PopoverHandle &other)
    : m_popover(other.m_popover ? std::make_unique<QPointer<PopoverWidget>>(*other.m_popover) : nullptr)
{ }

PopoverHandle &PopoverHandle::operator=(const PopoverHandle &other)
{
    if (&other == this || !other.m_popover)
        return *this;
    m_popover = std::make_unique<QPointer<PopoverWidget>>(*other.m_popover);
    return *this;
}

bool PopoverHandle::isOpen() const
{
    return m_popover && !m_popover->isNull();
}

QWidget *PopoverHandle::content() const
{
    return isOpen() ? (*m_popover)->content() : nullptr;
}

void PopoverHandle::close()
{
    // Popovers opened on top of this one are closed first.
    if (isOpen())
        Popover::closeContaining((*m_popover)->content());
}
