#pragma once
// The state of the connection to the synchronised camera (misc_state array 9, object 15), written
// by the camera-control client: what the camera reports and how the connection stands.
//
// Edit it only as the copy of an open transaction.

#include "archive/ObjectBase.h"

#include <QString>
#include <QtGlobal>

class CameraState : public Archive::ObjectBase
{
public:
    static constexpr uint32_t staticTypeId() { return 265; }

    enum Connection : quint8 {
        Disconnected = 0,
        IncompatibleCamera = 1,
        IncompatibleFirmware = 2,
        WrongPassword = 3,
        TooManyClients = 4,
        Connected = 5,
    };

    CameraState() = default;
    CameraState(const CameraState &) = default;
    CameraState &operator=(const CameraState &) = default;

    // uint8 connection, double shutter angle, double reserved, double frame rate, at every
    // version.
    void read(InStream &in) override;
    void write(OutStream &out) const override;
    uint32_t typeId() const override { return staticTypeId(); }
    std::unique_ptr<Archive::ObjectBase> clone() const override;

    // The translated connection text ("Connected", "Wrong Password", ...); empty for an unknown value.
    QString connectionText() const;
    // When connected, the translated "%1%2 @ %3 FPS" with the shutter angle, "°" and the frame
    // rate, both in the shortest form; otherwise empty.
    QString summaryText() const;

    // Degrees, as the camera reports it.
    double shutterAngle = 0.0;
    // Carried on the stream; nothing sets it.
    double reserved = 0.0;
    // Sensor frames per second, as the camera reports it.
    double frameRate = 0.0;
    quint8 connection = Disconnected;
};
