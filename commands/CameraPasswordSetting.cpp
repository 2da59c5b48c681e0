#include "commands/CameraPasswordSetting.h"

namespace {

QString &storedPassword()
{
    // The factory value of the ARRI cameras' control connection.
    static QString password = QStringLiteral("lumo");
    return password;
}

} // namespace

QString defaultCameraPassword()
{
    return storedPassword();
}

void setDefaultCameraPassword(const QString &password)
{
    storedPassword() = password;
}
