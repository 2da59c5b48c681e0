#pragma once
// Small helpers of the widget library: an action's tool tip with its shortcut, placing a rectangle
// on a screen, mixing two colours, aligning one layout item and loading a font file. Main thread
// only (they touch widgets, screens and the font database).

#include <QColor>
#include <QKeySequence>
#include <QRect>
#include <QString>

class QAction;
class QLayout;
class QWidget;

// Gives the action the tip (toolTip when not empty, else its current tool tip) followed by three
// spaces and the shortcut in native text: the action's own shortcut, else sequence. Without any
// shortcut a non-empty toolTip becomes the tool tip as it is; with neither the action is left
// alone. Calling it twice appends the shortcut twice.
void setActionToolTip(QAction *action, const QKeySequence &sequence = QKeySequence(),
                      const QString &toolTip = QString());

// Leaves a rectangle that meets the available geometry of any screen alone; otherwise moves it,
// keeping its size, to the centre of the primary screen's available geometry.
void ensureRectOnScreen(QRect &rect);
// Bounds the rectangle's size by the available geometry of the widget's screen (the primary one
// for a null widget) and centres it there.
void centreRectOnScreen(QRect &rect, QWidget *widget);

// a at t <= 0 (or when a equals b), b at t >= 1, else each component interpolated linearly in
// floating point. An invalid a gives b with alpha t, an invalid b gives a with alpha 1 - t.
QColor mixColours(const QColor &a, const QColor &b, double t);

// Sets the alignment of the widget's item in the layout without invalidating the layout; nothing
// when the widget is not in it.
void setLayoutItemAlignment(QLayout *layout, QWidget *widget, Qt::Alignment alignment);

// Adds the font in the file to the application's fonts; nothing when it cannot be read.
void loadApplicationFont(const QString &path);
