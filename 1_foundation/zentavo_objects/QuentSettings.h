#pragma once
// The camera shutter synchronisation settings of the project, held in VideoProperties: who watches
// the wall, how the camera shutter is described (speed, angle or followed from the camera itself),
// the camera's address and control password, its sensor and the dark time inserted for the eye.
//
// A plain value; it travels inside VideoProperties in a block of its code (260).
//
// The camera-control password is a setting of the camera connection: no password is built in (the
// default is empty), nothing logs or shows it, and text exports leave it out (they write an empty
// password in its place). The binary project stream holds it as the project format requires.

#include <QMetaType>
#include <QString>
#include <QtGlobal>

#include <chrono>
#include <cstdint>

class InStream;
class OutStream;

enum class QuentViewer : quint8 { Eye = 0, Camera = 1 };
enum class QuentMode : quint8 { None = 0, Speed = 1, Angle = 2, FollowCamera = 3 };
enum class CameraSensorType : quint8 { Any = 0, GlobalShutter = 1, RollingShutter = 2 };
enum class DarkTimeMode : quint8 { Time = 0, Percentage = 1 };

Q_DECLARE_METATYPE(QuentViewer)
Q_DECLARE_METATYPE(QuentMode)
Q_DECLARE_METATYPE(CameraSensorType)
Q_DECLARE_METATYPE(DarkTimeMode)

struct QuentSettings
{
    static constexpr uint32_t staticTypeId() { return 260; }
    uint32_t typeId() const { return staticTypeId(); }

    using MsAsDouble = std::chrono::duration<double, std::milli>;

    // 192.168.0.1
    static constexpr quint32 DefaultCameraAddress = 0xC0A80001;
    // The readout time that stands for "any sensor": the longest a 32-bit count of nanoseconds holds.
    static constexpr double AnySensorReadoutTimeMs = 4294.967295;

    // Streams up to these versions end early or lack a field.
    static constexpr uint16_t LastVersionWithoutRefreshRatePriority = 361;
    static constexpr uint16_t LastVersionWithoutSensor = 404;
    static constexpr uint16_t LastVersionWithoutDarkTime = 423;
    static constexpr uint16_t LastVersionWithoutViewer = 439;

    // The readout time that matters: AnySensorReadoutTimeMs for any sensor, the stored time for a
    // rolling shutter, 0 for a global shutter (and any other type).
    MsAsDouble effectiveReadoutTime() const;

    // Field by field, the readout time through effectiveReadoutTime; doubles exactly.
    bool operator==(const QuentSettings &other) const;
    bool operator!=(const QuentSettings &other) const { return !(*this == other); }

    QuentViewer viewer = QuentViewer::Eye;
    QuentMode mode = QuentMode::None;
    bool prioritiseRefreshRate = true;
    // Shutter time of the speed mode in milliseconds (the speed shown is 1000 / time).
    double time = 0.0;
    // Shutter angle of the angle mode in degrees.
    double angle = 180.0;
    bool usingCustomFrameRate = false;
    // Camera frame rate of the angle mode in Hz.
    double customFrameRate = 0.0;
    // IPv4 address of the camera, host order.
    quint32 cameraAddress = DefaultCameraAddress;
    QString cameraPassword;
    CameraSensorType sensorType = CameraSensorType::Any;
    MsAsDouble sensorReadoutTime{0.0};
    bool insertDarkTime = false;
    DarkTimeMode darkTimeMode = DarkTimeMode::Time;
    MsAsDouble darkTime{0.0};
    double darkTimePercent = 0.0;
};

// The fields without the block. The dark time travels as a duration block (code 40: int64 1,
// int64 1000, double count); another ratio fails the read with a std::runtime_error.
InStream &operator>>(InStream &in, QuentSettings &settings);
OutStream &operator<<(OutStream &out, const QuentSettings &settings);
