#include "commands/CameraPasswordSetting.h"

#include <QSettings>

namespace {

QString &storedPassword()
{
    // The factory value of the ARRI cameras' control connection.
    static QString password = QStringLiteral("lumo");
    return password;
}

} // namespace

const char DefaultCameraPasswordKey[] = "Preferences/DefaultCameraPassword";

QString defaultCameraPassword()
{
    return storedPassword();
}

void setDefaultCameraPassword(const QString &password)
{
    storedPassword() = password;
}

void loadDefaultCameraPassword(const QSettings &store)
{
    const QVariant stored = store.value(QLatin1String(DefaultCameraPasswordKey));
    if (!stored.canConvert<QString>())
        return;
    const QString password = stored.toString();
    if (!password.isEmpty())
        storedPassword() = password;
}
