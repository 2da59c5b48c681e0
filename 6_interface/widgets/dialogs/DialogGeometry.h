#pragma once
// Remembers where a dialog stood on the screen, how large it was and whether it was maximised,
// and puts it back there when it opens again. The values live in the versioned settings under
// "Geometry/<name>/" ("Position", "Size", "Maximised"), or directly under "Geometry/" for an empty
// name. Position and size are those of the normal (not maximised) window. Main thread only.

#include <QRect>
#include <QString>

class QWidget;
class VersionedSettings;

// What the geometry functions ask of a window and its screen, and how they maximise it. The plain
// form asks the widget itself; a platform without a window manager cannot maximise a window and
// may show a single screen, so tests give a form of their own.
class WindowStateAccess
{
public:
    virtual ~WindowStateAccess() = default;

    virtual bool isMaximised(const QWidget &widget) const;
    virtual QRect normalGeometry(const QWidget &widget) const;
    virtual void maximise(QWidget &widget);
    // The available geometry of the screen the window stands on (the primary screen's when it has
    // none).
    virtual QRect availableGeometry(const QWidget &window) const;

    static WindowStateAccess &plain();
};

// Stores the widget's frame position, client size and maximised state; a maximised widget stores
// its normal geometry moved to a frame position. Nothing for a null widget.
void saveWidgetGeometry(VersionedSettings &settings, QWidget *widget, const QString &name,
                        WindowStateAccess &access = WindowStateAccess::plain());

// Reads the stored values (inheriting them from older versions) and applies them. Missing values
// come from defaultRect; an invalid defaultRect stands for the widget's size hint (1024 x 768
// when the hint is negative) centred on the screen of relativeTo, else of the widget's parent,
// else the primary screen. A stored rectangle on no screen is centred on the primary screen, and
// a widget with a parent that ends up off its parent's screen is centred on the parent's window.
// A stored size that is empty (a damaged store) gives way to the default size. Nothing for a null
// widget.
void restoreWidgetGeometry(VersionedSettings &settings, QWidget *widget, const QString &name, QRect defaultRect,
                           QWidget *relativeTo, WindowStateAccess &access = WindowStateAccess::plain());
