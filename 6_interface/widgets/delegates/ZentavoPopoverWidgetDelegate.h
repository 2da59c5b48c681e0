#pragma once
// The application's look of every popover: a dark body (#121212) with a rounded blue outline
// (#204080, radius dpiScaled(4)), no arrow, no margins, no dismiss area. The main window installs
// one static instance as the default (Popover::setDefaultDelegate). Main thread only.

#include "vortan_widgets/Popover.h"

class ZentavoPopoverWidgetDelegate : public Popover::WidgetDelegate
{
public:
    void setEdge(int edge) override;
    QMargins contentsMargins(bool dismissArea) override;
    bool hitTest(const QRect &rect, const QPoint &pos) override;
    void paint(QPainter *painter, const QRect &rect, int edge, int arrowOffset, bool dismissArea,
               bool dismissAreaHovered) override;

    // The instance of the process, made on first use and kept until the process ends.
    static ZentavoPopoverWidgetDelegate *instance();
};
