#include "property_widgets/StoredListHeight.h"

#include "appengine/settings/VersionedSettings.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

int storedListHeight(const QString &key, int defaultHeight)
{
    const QVariant stored = VersionedSettings::instance()->value(key, QVariant(uint(defaultHeight)), true);
    bool ok = false;
    int height = stored.toInt(&ok);
    // A value that is no height would hide the list (0) or break the layout: the default stands.
    if (!ok || height < 0)
        height = defaultHeight;
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        height = std::min(height, screen->availableGeometry().height());
    return height;
}
