/*
 * Streams the camera state as four plain fields and turns it into display text. Both text methods
 * depend on the connection value: one names it, the other gives the camera's figures only while it
 * is Connected.
 */
#include "zentavo_objects/CameraState.h"

#include "zentavo_objects/CopyWithoutId.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"

#include <QLocale>
#include <QObject>

void CameraState::read(InStream &in)
{
    in >> connection >> shutterAngle >> reserved >> frameRate;
}

void CameraState::write(OutStream &out) const
{
    out << connection << shutterAngle << reserved << frameRate;
}

std::unique_ptr<Archive::ObjectBase> CameraState::clone() const
{
    return copyWithoutId(*this);
}

QString CameraState::connectionText() const
{
    switch (connection) {
    case Disconnected:
        return QObject::tr("Disconnected");
    case IncompatibleCamera:
        return QObject::tr("Incompatible Camera");
    case IncompatibleFirmware:
        return QObject::tr("Incompatible Firmware");
    case WrongPassword:
        return QObject::tr("Wrong Password");
    case TooManyClients:
        return QObject::tr("Too Many Clients");
    case Connected:
        return QObject::tr("Connected");
    // The connection is a raw byte read without a range check, so values outside the enum, such as
    // 9, can arrive here.
    default:
        return QString();
    }
}

QString CameraState::summaryText() const
{
    if (connection != Connected)
        return QString();
    // An angle of 172.8 and a rate of 24 give "172.8° @ 24 FPS"; the shortest form adds no
    // trailing zeros.
    return QObject::tr("%1%2 @ %3 FPS")
        .arg(QString::number(shutterAngle, 'g', QLocale::FloatingPointShortest), QStringLiteral("\u00B0"),
             QString::number(frameRate, 'g', QLocale::FloatingPointShortest));
}
