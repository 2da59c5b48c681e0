/*
 * Edits the camera synchronisation record as a whole. The SetProperty constructor copies the
 * committed record, the constructor of the concrete command then changes its setting in that copy,
 * prepare refuses a copy that is unusable or equal to the committed record, and exchange swaps it
 * with the stored one. Derived values are worked out in the constructors, so they belong to the
 * same undo step as the setting that caused them. Values that are not finite are only flagged
 * during construction and are turned away in prepare.
 */
#include "commands/QuentCommands.h"

#include "commands/SettingsFieldCommand.h"

#include "zentavo_objects/VideoProperties.h"
#include "zentavo_objects/VideoTimingState.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <cmath>
#include <utility>

namespace QuentCommands {

namespace {

constexpr char ViewerText[] = QT_TRANSLATE_NOOP("QObject", "Set Quent Viewer");
constexpr char ModeText[] = QT_TRANSLATE_NOOP("QObject", "Set Quent Mode");
constexpr char RefreshRateText[] = QT_TRANSLATE_NOOP("QObject", "Set Quent Refresh Rate Priority");
constexpr char TimeText[] = QT_TRANSLATE_NOOP("QObject", "Set Quent Time");
constexpr char AngleText[] = QT_TRANSLATE_NOOP("QObject", "Set Quent Angle");
constexpr char UsingCustomRateText[] = QT_TRANSLATE_NOOP("QObject", "Set Quent To Use Custom Frame Rate");
constexpr char CustomRateText[] = QT_TRANSLATE_NOOP("QObject", "Set Quent Custom Frame Rate");
constexpr char IpAddressText[] = QT_TRANSLATE_NOOP("QObject", "Set Quent ARRI IP Address");
constexpr char PasswordText[] = QT_TRANSLATE_NOOP("QObject", "Set Quent ARRI Password");
constexpr char SensorTypeText[] = QT_TRANSLATE_NOOP("QObject", "Set Quent Sensor Type");
constexpr char ReadoutTimeText[] = QT_TRANSLATE_NOOP("QObject", "Set Quent Sensor Readout Time");
constexpr char InsertDarkTimeText[] = QT_TRANSLATE_NOOP("QObject", "Set Dark Frame Insertion");
constexpr char DarkTimeModeText[] = QT_TRANSLATE_NOOP("QObject", "Set Quent Dark Time Mode");
constexpr char DarkTimeText[] = QT_TRANSLATE_NOOP("QObject", "Set Quent Dark Time");

constexpr double FallbackCameraFrameRate = 60.0;

// A rate that passes can be used as a divisor: zero, negative, infinite and NaN rates all fail.
bool isUsableRate(double framesPerSecond)
{
    return std::isfinite(framesPerSecond) && framesPerSecond > 0;
}

} // namespace

// The copy is taken at construction, and redo later writes all of its fields, not just the changed
// one. A command should therefore be built from the record it is meant to change, shortly before
// it is pushed.
SetProperty::SetProperty(const TextProvider &textProvider) : ArchiveCommand(textProvider)
{
    Archive::ConstObjectPtr holder;
    if (const auto *video = committedSettings<VideoProperties>(videoPropertiesRef, holder))
        m_settings = video->quentSettings;
}

bool SetProperty::prepare()
{
    // Constructors cannot refuse a value, so they clear m_usable and the refusal happens here.
    if (!m_usable)
        return false;
    Archive::ConstObjectPtr holder;
    const auto *video = committedSettings<VideoProperties>(videoPropertiesRef, holder);
    return video && video->quentSettings != m_settings;
}

void SetProperty::exchange()
{
    Archive::ObjectPtr holder;
    // Swapping leaves the replaced record in m_settings, so running the same routine again
    // restores it, derived values included.
    std::swap(editedSettings<VideoProperties>(videoPropertiesRef, holder).quentSettings, m_settings);
}

// Reads two objects, each with its own holder so that both stay alive while their fields are used.
// An output rate of 120 with a multiplication factor of 2 gives 60.
double SetProperty::currentCameraFrameRate()
{
    Archive::ConstObjectPtr timingHolder;
    const auto *timing = committedSettings<VideoTimingState>(videoTimingStateRef, timingHolder);
    Archive::ConstObjectPtr videoHolder;
    const auto *video = committedSettings<VideoProperties>(videoPropertiesRef, videoHolder);
    // The factor is tested before the division because dividing by zero must not happen; a missing
    // object leads to the same fallback.
    if (!timing || !video || video->frameRateMultiplicationFactor == 0)
        return FallbackCameraFrameRate;
    const double rate = timing->outputFrameRate / video->frameRateMultiplicationFactor;
    return isUsableRate(rate) ? rate : FallbackCameraFrameRate;
}

SetViewer::SetViewer(QuentViewer viewer) : SetProperty(translatedUndoText<ViewerText>)
{
    m_settings.viewer = viewer;
}

// A stored 0 counts as not yet set, and other values are kept. At 50 frames per second a new Speed
// time becomes 500 / 50 = 10 ms, half of the 20 ms frame.
SetMode::SetMode(QuentMode mode) : SetProperty(translatedUndoText<ModeText>)
{
    m_settings.mode = mode;
    // The open time of a 180-degree shutter, and the rate an angle refers to.
    if (mode == QuentMode::Speed && m_settings.time == 0)
        m_settings.time = 500.0 / currentCameraFrameRate();
    else if (mode == QuentMode::Angle && m_settings.customFrameRate == 0)
        m_settings.customFrameRate = currentCameraFrameRate();
}

SetPrioritiseRefreshRate::SetPrioritiseRefreshRate(bool prioritise) : SetProperty(translatedUndoText<RefreshRateText>)
{
    m_settings.prioritiseRefreshRate = prioritise;
}

SetTime::SetTime(double milliseconds) : MergingProperty(translatedUndoText<TimeText>)
{
    m_settings.time = milliseconds;
    // Only finiteness is tested, so zero and negative times pass. A time of 0 makes a later
    // SetMode to Speed derive a new one.
    m_usable = std::isfinite(milliseconds);
}

SetAngle::SetAngle(double degrees) : MergingProperty(translatedUndoText<AngleText>)
{
    m_settings.angle = degrees;
    m_usable = std::isfinite(degrees);
}

SetUsingCustomFrameRate::SetUsingCustomFrameRate(bool on) : SetProperty(translatedUndoText<UsingCustomRateText>)
{
    m_settings.usingCustomFrameRate = on;
    // Filling in the rate here puts it in the same undo step as the switch; a rate set earlier is
    // kept, and switching off leaves it alone.
    if (on && m_settings.customFrameRate == 0)
        m_settings.customFrameRate = currentCameraFrameRate();
}

SetCustomFrameRate::SetCustomFrameRate(double framesPerSecond) : MergingProperty(translatedUndoText<CustomRateText>)
{
    m_settings.customFrameRate = framesPerSecond;
    // A rate of 0 passes and counts as not set for SetMode and SetUsingCustomFrameRate.
    m_usable = std::isfinite(framesPerSecond);
}

SetArriIpAddress::SetArriIpAddress(unsigned int address) : SetProperty(translatedUndoText<IpAddressText>)
{
    m_settings.cameraAddress = address;
}

SetArriPassword::SetArriPassword(const QString &password) : SetProperty(translatedUndoText<PasswordText>)
{
    m_settings.cameraPassword = password;
}

SetSensorType::SetSensorType(CameraSensorType type) : MergingProperty(translatedUndoText<SensorTypeText>)
{
    m_settings.sensorType = type;
}

SetSensorReadoutTime::SetSensorReadoutTime(QuentSettings::MsAsDouble time)
    : MergingProperty(translatedUndoText<ReadoutTimeText>)
{
    m_settings.sensorReadoutTime = time;
    m_usable = std::isfinite(time.count());
}

SetInsertDarkTime::SetInsertDarkTime(bool insert) : SetProperty(translatedUndoText<InsertDarkTimeText>)
{
    m_settings.insertDarkTime = insert;
}

SetDarkFrameTimeMode::SetDarkFrameTimeMode(DarkTimeMode mode, std::optional<double> frameRate)
    : SetProperty(translatedUndoText<DarkTimeModeText>)
{
    // The record stays as copied, so there is no change for prepare to accept, and the dark time
    // is not converted a second time.
    if (mode == m_settings.darkTimeMode)
        return;
    // The mode changes even when no usable frame rate is given; both dark time values then keep
    // their numbers.
    m_settings.darkTimeMode = mode;
    // A rate of 0 (or not finite) has no frame period to convert with.
    if (!frameRate || !isUsableRate(*frameRate))
        return;
    // At 50 frames per second the period is 20 ms, so 25 percent becomes 5 ms, and 5 ms becomes 25
    // percent. Only the new mode's value is written; the one it came from stays.
    const double periodMs = 1000.0 / *frameRate;
    if (mode == DarkTimeMode::Time)
        m_settings.darkTime = QuentSettings::MsAsDouble(m_settings.darkTimePercent / 100.0 * periodMs);
    else if (mode == DarkTimeMode::Percentage)
        m_settings.darkTimePercent = 100.0 * m_settings.darkTime.count() / periodMs;
}

// Leaves darkTimePercent as it was, so the two forms can differ until SetDarkFrameTimeMode
// converts one into the other.
SetDarkFrameTimeMs::SetDarkFrameTimeMs(QuentSettings::MsAsDouble time) : SetProperty(translatedUndoText<DarkTimeText>)
{
    m_settings.darkTime = time;
    m_usable = std::isfinite(time.count());
}

SetDarkFrameTimePercent::SetDarkFrameTimePercent(double percent) : SetProperty(translatedUndoText<DarkTimeText>)
{
    m_settings.darkTimePercent = percent;
    // Tests finiteness only: percentages below 0 or above 100 pass.
    m_usable = std::isfinite(percent);
}

} // namespace QuentCommands
