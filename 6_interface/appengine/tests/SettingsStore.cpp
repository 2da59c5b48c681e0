/*
 * Sends the test program's settings to a temporary folder and prints a store as text, so a test
 * can compare its contents in one check.
 */
#include "SettingsStore.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTemporaryDir>

namespace appengine_testing {

void useTemporarySettingsStores()
{
    // The lambda runs at the first call only, because a function-local static is initialised once.
    static QTemporaryDir *folder = [] {
        auto *dir = new QTemporaryDir;
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir->path());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir->path());
        QCoreApplication::setOrganizationName(QStringLiteral("CorvaneTests"));
        QCoreApplication::setApplicationName(QStringLiteral("appengine_tests"));
        return dir;
    }();
    (void)folder;
}

QString storeContents(QSettings &store)
{
    QStringList lines;
    const QStringList keys = store.allKeys();
    for (const QString &key : keys) {
        const QVariant value = store.value(key);
        // A null value prints as "<null>", which keeps it apart from an empty string, printed as
        // nothing after the "=".
        lines << key + QLatin1Char('=') + (value.isNull() ? QStringLiteral("<null>") : value.toString());
    }
    lines.sort();
    return lines.join(QLatin1Char('\n'));
}

} // namespace appengine_testing
