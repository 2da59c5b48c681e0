/*
 * Converts a window's placement into three settings values and back, with one key builder shared
 * by both directions. The position is a frame position and the size a client size, because
 * QWidget::move() and resize() take them in that form. Restoring settles a default rectangle
 * first, overlays the stored values, corrects the result against the screens and maximises last.
 */
#include "widgets/dialogs/DialogGeometry.h"

#include "appengine/settings/VersionedSettings.h"
#include "vortan_widgets/WidgetHelpers.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {

// The name "Export" with the value "Size" gives "Geometry/Export/Size"; an empty name gives
// "Geometry/Size".
QString geometryKey(const QString &name, const char *value)
{
    QString key = QStringLiteral("Geometry/");
    if (!name.isEmpty())
        key += name + QLatin1Char('/');
    return key + QLatin1String(value);
}

} // namespace

bool WindowStateAccess::isMaximised(const QWidget &widget) const
{
    return widget.isMaximized();
}

QRect WindowStateAccess::normalGeometry(const QWidget &widget) const
{
    return widget.normalGeometry();
}

void WindowStateAccess::maximise(QWidget &widget)
{
    widget.setWindowState(Qt::WindowMaximized);
}

QRect WindowStateAccess::availableGeometry(const QWidget &window) const
{
    const QScreen *screen = window.screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

// The object holds no state of its own, so one shared instance serves as the default argument of
// both geometry functions.
WindowStateAccess &WindowStateAccess::plain()
{
    static WindowStateAccess access;
    return access;
}

void saveWidgetGeometry(VersionedSettings &settings, QWidget *widget, const QString &name, WindowStateAccess &access)
{
    if (!widget)
        return;
    const bool maximised = access.isMaximised(*widget);
    QRect rect;
    // With a frame 4 pixels wide at the left and 30 high at the top, the offset is (-4, -30), so a
    // normal client corner at (200, 150) is stored as (196, 120).
    if (maximised) {
        // The normal geometry is a client rectangle; the frame's offset makes it a frame position.
        rect = access.normalGeometry(*widget).translated(widget->pos() - widget->geometry().topLeft());
    } else {
        rect = QRect(widget->pos(), widget->geometry().size());
    }
    settings.setValue(geometryKey(name, "Position"), rect.topLeft());
    settings.setValue(geometryKey(name, "Size"), rect.size());
    settings.setValue(geometryKey(name, "Maximised"), maximised);
}

void restoreWidgetGeometry(VersionedSettings &settings, QWidget *widget, const QString &name, QRect defaultRect,
                           QWidget *relativeTo, WindowStateAccess &access)
{
    if (!widget)
        return;
    // A default-constructed QRect has left() 0 and right() -1, so callers can pass QRect() to ask
    // for the computed default.
    if (defaultRect.right() < defaultRect.left() || defaultRect.bottom() < defaultRect.top()) {
        QSize size = widget->sizeHint();
        if (size.width() < 0 || size.height() < 0)
            size = QSize(1024, 768);
        defaultRect = QRect(QPoint(0, 0), size);
        centreRectOnScreen(defaultRect, relativeTo ? relativeTo : widget->parentWidget());
    }

    const QPoint position = settings.value(geometryKey(name, "Position"), defaultRect.topLeft()).toPoint();
    QSize size = settings.value(geometryKey(name, "Size"), defaultRect.size()).toSize();
    if (size.isEmpty())
        size = defaultRect.size();
    const bool maximised = settings.value(geometryKey(name, "Maximised"), false).toBool();

    QRect rect(position, size);
    ensureRectOnScreen(rect);
    widget->move(rect.topLeft());
    widget->resize(rect.size());

    if (QWidget *parent = widget->parentWidget()) {
        const QWidget *window = parent->window();
        const QRect own = widget->geometry();
        // With no screen at all the available geometry is a null rectangle, which intersects
        // nothing, so the widget is centred on its parent's window.
        if (!own.intersects(access.availableGeometry(*window))) {
            const QPoint centre = window->mapToGlobal(window->rect().center());
            widget->move(centre - QPoint((own.right() - own.left()) / 2, (own.bottom() - own.top()) / 2));
        }
    }
    // This comes after the move and resize so that they act on the normal window and not on the
    // maximised one.
    if (maximised)
        access.maximise(*widget);
}
