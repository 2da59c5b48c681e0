#pragma once
// Stand-in until its own implementation is built: the registry code and the default state the
// registry's factory creates, with no stream form (reading or writing throws; see StandInObject.h).

#include "zentavo_objects/StandInValue.h"

#include <QString>
#include <QtGlobal>

// Camera shutter synchronisation settings.
struct QuentSettings : StandInValue<QuentSettings, 260>
{
    static constexpr const char *className = "QuentSettings";

    quint8 viewer = 0;
    quint8 mode = 0;
    bool prioritiseRefreshRate = true;
    double time = 0.0;
    double angle = 180.0;
    bool usingCustomFrameRate = false;
    double customFrameRate = 0.0;
    quint32 cameraAddress = 0xC0A80001;
    // The camera-control password is a setting of the camera connection: there is no built-in password,
    // and it is never logged.
    QString cameraPassword;
};
