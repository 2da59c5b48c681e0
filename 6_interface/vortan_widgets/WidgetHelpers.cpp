/*
 * Free functions that keep no state of their own and work on the objects passed in. Null pointers,
 * missing screens and unreadable files make them return quietly, so callers get no failure report.
 */
#include "vortan_widgets/WidgetHelpers.h"

#include <QAction>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLayout>
#include <QLayoutItem>
#include <QScreen>
#include <QWidget>

#include <algorithm>

void setActionToolTip(QAction *action, const QKeySequence &sequence, const QString &toolTip)
{
    if (!action)
        return;
    QString shortcutText;
    // The action's own shortcut wins over sequence, which is just a fallback. An action with tip
    // "Save" and shortcut Ctrl+S gets "Save", three spaces and the shortcut text.
    if (!action->shortcut().isEmpty())
        shortcutText = action->shortcut().toString(QKeySequence::NativeText);
    else if (!sequence.isEmpty())
        shortcutText = sequence.toString(QKeySequence::NativeText);
    if (!shortcutText.isEmpty()) {
        const QString tip = toolTip.isEmpty() ? action->toolTip() : toolTip;
        action->setToolTip(tip + QStringLiteral("   ") + shortcutText);
    } else if (!toolTip.isEmpty()) {
        action->setToolTip(toolTip);
    }
}

void ensureRectOnScreen(QRect &rect)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    // Any overlap is enough, so a window with just a corner on a screen stays where it is.
    for (const QScreen *screen : screens)
        if (screen->availableGeometry().intersects(rect))
            return;
    if (const QScreen *primary = QGuiApplication::primaryScreen())
        rect.moveCenter(primary->availableGeometry().center());
}

void centreRectOnScreen(QRect &rect, QWidget *widget)
{
    const QScreen *screen = widget ? widget->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    // The size is cut before centring; otherwise a rectangle larger than the screen would stick
    // out on both sides.
    rect.setWidth(std::min(rect.width(), available.width()));
    rect.setHeight(std::min(rect.height(), available.height()));
    rect.moveCenter(available.center());
}

QColor mixColours(const QColor &a, const QColor &b, double t)
{
    // Tested before validity, so at t = 0 an invalid a is returned as it is, not as a transparent
    // b.
    if (a == b || t <= 0)
        return a;
    if (t >= 1)
        return b;
    // An invalid colour counts as absent: the other one fades in or out through its alpha, since
    // there are no components to mix.
    if (!a.isValid()) {
        if (!b.isValid())
            return b;
        QColor result = b;
        result.setAlphaF(t);
        return result;
    }
    if (!b.isValid()) {
        QColor result = a;
        result.setAlphaF(1 - t);
        return result;
    }
    const auto mix = [t](qreal from, qreal to) { return from + (to - from) * t; };
    QColor result;
    result.setRgbF(mix(a.redF(), b.redF()), mix(a.greenF(), b.greenF()), mix(a.blueF(), b.blueF()),
                   mix(a.alphaF(), b.alphaF()));
    return result;
}

void setLayoutItemAlignment(QLayout *layout, QWidget *widget, Qt::Alignment alignment)
{
    if (!layout || !widget)
        return;
    // Finds direct items of this layout; a widget inside a nested layout gives -1.
    const int index = layout->indexOf(widget);
    if (index < 0)
        return;
    if (QLayoutItem *item = layout->itemAt(index))
        item->setAlignment(alignment);
}

void loadApplicationFont(const QString &path)
{
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return;
    QFontDatabase::addApplicationFontFromData(file.readAll());
}
