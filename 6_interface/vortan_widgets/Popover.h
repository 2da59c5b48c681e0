#pragma once
// Popovers: an existing widget (the content) shown in a frameless panel that floats inside the
// window next to an anchor rectangle, on a requested side, flipping to the other side when there
// is not enough room and staying inside the window. Popovers close on a click outside them, on
// Escape, when the anchor hides and when the window is resized or closed; any number can be open,
// they form a stack, and only the top one reacts to input. The application passes every event of
// the program through filterEvent before delivering it.
//
// Sides are Qt::Edge values used as ints: 1 top, 2 left, 4 right, 8 bottom; 0 means no arrow.
//
// Main thread only: the stack and the default delegate are unsynchronised program-wide state. The
// stack holds plain pointers and never touches a widget on its own, so it may outlive the
// application object.

#include "vortan_widgets/PopoverHandle.h"

#include <QMargins>
#include <QRect>

class QEvent;
class QObject;
class QPainter;
class QWidget;

namespace Popover {

// The painting and sizing of popovers. Never deleted through this interface.
class WidgetDelegate
{
public:
    // Told whenever a popover's arrow edge changes.
    virtual void setEdge(int edge);
    // The margins of the popover's layout around the content.
    virtual QMargins contentsMargins(bool dismissArea);
    // Whether pos (popover coordinates) lies in the dismiss area of a popover of that rectangle.
    virtual bool hitTest(const QRect &rect, const QPoint &pos);
    // Paints the whole popover (rect is its rect()); the base fills it with a default palette's
    // window brush.
    virtual void paint(QPainter *painter, const QRect &rect, int edge, int arrowOffset, bool dismissArea,
                       bool dismissAreaHovered);

protected:
    ~WidgetDelegate() = default;
};

// Opens content in a new popover next to anchorRect (anchorWidget coordinates) on the side of the
// anchor; an empty handle when content is already visible. A null delegate is the default one.
PopoverHandle show(QWidget *content, QWidget *anchorWidget, const QRect &anchorRect, Qt::Edge side, bool dismissArea,
                   WidgetDelegate *delegate = nullptr);
// Closes popovers from the top down, up to and including the one whose content is widget or
// holds it; a null widget, or one in no popover, closes all.
void closeContaining(QWidget *widget);
void closeAll();
// The delegate of later show calls; null restores the built-in one.
void setDefaultDelegate(WidgetDelegate *delegate);
// True when the event must not be delivered. Costs one pointer test while no popover is open.
bool filterEvent(QObject *watched, QEvent *event);

} // namespace Popover
