/*
 * Streams the shutter settings field by field and compares them. Reading follows the stream's
 * version: a threshold either fills one gap on the way or ends the read early, and fields that are
 * not reached keep what the caller's object already held. Writing has no thresholds and puts out
 * the newest layout, so both operators must name the fields in the same order. The dark time takes
 * a detour through two helpers that wrap it in a typed block together with its period.
 */
#include "zentavo_objects/QuentSettings.h"

#include "zentavo_objects/ValueStreams.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"
#include "archive/TextOutStream.h"
#include "archive/TypeCodes.h"

#include <stdexcept>
#include <string>

namespace {

constexpr qint64 MillisecondsNumerator = 1;
constexpr qint64 MillisecondsDenominator = 1000;

void writeMilliseconds(OutStream &out, QuentSettings::MsAsDouble duration)
{
    out.beginType(Archive::TypeCode::Duration, true);
    out << MillisecondsNumerator << MillisecondsDenominator << duration.count();
    out.endType(Archive::TypeCode::Duration);
}

QuentSettings::MsAsDouble readMilliseconds(InStream &in)
{
    in.beginType(Archive::TypeCode::Duration);
    qint64 numerator = 0;
    qint64 denominator = 0;
    in >> numerator >> denominator;
    // The count means milliseconds only under the period 1/1000. With 1/1 a stored 5 would be five
    // seconds and would be taken for 5 ms, so the read stops before the count. The test compares
    // the two numbers as they are, so the equal ratio 2/2000 is refused as well.
    if (numerator != MillisecondsNumerator || denominator != MillisecondsDenominator)
        throw std::runtime_error("Mismatched period when loading std::chrono::duration: ratio<" +
                                 std::to_string(numerator) + ", " + std::to_string(denominator) + ">, expected ratio<" +
                                 std::to_string(MillisecondsNumerator) + ", " +
                                 std::to_string(MillisecondsDenominator) + ">");
    double count = 0.0;
    in >> count;
    in.endType(Archive::TypeCode::Duration);
    return QuentSettings::MsAsDouble(count);
}

} // namespace

QuentSettings::MsAsDouble QuentSettings::effectiveReadoutTime() const
{
    switch (sensorType) {
    case CameraSensorType::Any:
        return MsAsDouble(AnySensorReadoutTimeMs);
    case CameraSensorType::RollingShutter:
        return sensorReadoutTime;
    default:
        return MsAsDouble(0.0);
    }
}

// A stored readout time that the sensor type ignores makes no difference: two global-shutter
// settings holding 5 ms and 9 ms both yield 0 and compare equal, while the same pair under a
// rolling shutter differs.
bool QuentSettings::operator==(const QuentSettings &other) const
{
    return viewer == other.viewer && mode == other.mode && prioritiseRefreshRate == other.prioritiseRefreshRate &&
        time == other.time && angle == other.angle && usingCustomFrameRate == other.usingCustomFrameRate &&
        customFrameRate == other.customFrameRate && cameraAddress == other.cameraAddress &&
        cameraPassword == other.cameraPassword && sensorType == other.sensorType &&
        effectiveReadoutTime() == other.effectiveReadoutTime() && insertDarkTime == other.insertDarkTime &&
        darkTimeMode == other.darkTimeMode && darkTime == other.darkTime && darkTimePercent == other.darkTimePercent;
}

InStream &operator>>(InStream &in, QuentSettings &settings)
{
    const uint16_t version = in.version();
    settings.mode = readEnum8<QuentMode>(in);
    if (version > QuentSettings::LastVersionWithoutViewer)
        settings.viewer = readEnum8<QuentViewer>(in);
    else
        // Before the viewer was chosen, any shutter mode meant a camera watching.
        settings.viewer = settings.mode == QuentMode::None ? QuentViewer::Eye : QuentViewer::Camera;
    // Streams of version 361 and older have no such byte; the caller's value stays, which is true
    // in a fresh object.
    if (version > QuentSettings::LastVersionWithoutRefreshRatePriority)
        in >> settings.prioritiseRefreshRate;
    in >> settings.time >> settings.angle >> settings.usingCustomFrameRate >> settings.customFrameRate >>
        settings.cameraAddress >> settings.cameraPassword;
    // Version 404 ends here, 405 goes on. Pass a freshly constructed object to get the defaults
    // for the rest, as a reused one keeps its old sensor and dark time.
    if (version <= QuentSettings::LastVersionWithoutSensor)
        return in;
    settings.sensorType = readEnum8<CameraSensorType>(in);
    double readoutMs = 0.0;
    in >> readoutMs;
    // The readout time is a bare double of milliseconds in the stream, without the duration block
    // that the dark time has.
    settings.sensorReadoutTime = QuentSettings::MsAsDouble(readoutMs);
    if (version <= QuentSettings::LastVersionWithoutDarkTime)
        return in;
    in >> settings.insertDarkTime;
    // Versions 424 to 439 know only whether dark time is inserted, not its mode or length. These
    // came together with the viewer, hence the shared threshold.
    if (version <= QuentSettings::LastVersionWithoutViewer)
        return in;
    settings.darkTimeMode = readEnum8<DarkTimeMode>(in);
    settings.darkTime = readMilliseconds(in);
    in >> settings.darkTimePercent;
    return in;
}

OutStream &operator<<(OutStream &out, const QuentSettings &settings)
{
    writeEnum8(out, settings.mode);
    writeEnum8(out, settings.viewer);
    out << settings.prioritiseRefreshRate << settings.time << settings.angle << settings.usingCustomFrameRate
        << settings.customFrameRate << settings.cameraAddress;
    // A text export is read by people and tools: the password stays out of it.
    if (dynamic_cast<TextOutStream *>(&out))
        out << QString();
    else
        out << settings.cameraPassword;
    writeEnum8(out, settings.sensorType);
    out << settings.sensorReadoutTime.count() << settings.insertDarkTime;
    writeEnum8(out, settings.darkTimeMode);
    writeMilliseconds(out, settings.darkTime);
    out << settings.darkTimePercent;
    return out;
}
