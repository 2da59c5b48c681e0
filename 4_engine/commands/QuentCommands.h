#pragma once
// The undoable edits of camera shutter synchronisation (the QuentSettings record of
// VideoProperties), one setting per command. Each command holds a whole record: the committed one
// with its setting changed (and, for three of them, values derived from it), refused silently when
// it equals the committed record (readout times compare by their effective value), exchanged whole
// with the stored one on redo and undo. Drags of the time, angle, frame rate and readout time, and
// runs of sensor type changes, merge into one step.
//
// Times, angles, rates and percentages that are not finite are refused silently, and a frame rate
// that is not finite and above 0 converts no dark time. The camera frame rate that derived values
// use is the committed reference rate of VideoTimingState divided by the frame-rate multiplication,
// 60 when that is not a finite rate above 0. Main thread only.

#include "commands/ArchiveCommand.h"

#include "zentavo_objects/QuentSettings.h"

#include <QString>

#include <optional>

namespace QuentCommands {

class SetProperty : public ArchiveCommand
{
public:
    bool prepare() override;
    const QuentSettings &settings() const { return m_settings; }

protected:
    // Starts from the committed record (a new one when there is none).
    explicit SetProperty(const TextProvider &textProvider);

    void redoApply() override { exchange(); }
    void undoApply() override { exchange(); }

    // The rate at which the camera runs now, frames per second.
    static double currentCameraFrameRate();

    QuentSettings m_settings;
    // False for a value that may not be stored.
    bool m_usable = true;

private:
    void exchange();
};

// A merging command: every command of its class on top of the stack merges.
template<class Command> class MergingProperty : public SetProperty
{
public:
    int id() const override { return mergeIdOf<Command>(); }
    bool mergeWith(const QUndoCommand *) override { return true; }

protected:
    using SetProperty::SetProperty;
};

class SetViewer : public SetProperty
{
public:
    explicit SetViewer(QuentViewer viewer);
};

// Speed with no time yet sets the time of a 180-degree shutter; Angle with no custom rate sets the
// camera's rate.
class SetMode : public SetProperty
{
public:
    explicit SetMode(QuentMode mode);
};

class SetPrioritiseRefreshRate : public SetProperty
{
public:
    explicit SetPrioritiseRefreshRate(bool prioritise);
};

class SetTime : public MergingProperty<SetTime>
{
public:
    explicit SetTime(double milliseconds);
};

class SetAngle : public MergingProperty<SetAngle>
{
public:
    explicit SetAngle(double degrees);
};

// On with no custom rate yet sets the camera's rate.
class SetUsingCustomFrameRate : public SetProperty
{
public:
    explicit SetUsingCustomFrameRate(bool on);
};

class SetCustomFrameRate : public MergingProperty<SetCustomFrameRate>
{
public:
    explicit SetCustomFrameRate(double framesPerSecond);
};

class SetArriIpAddress : public SetProperty
{
public:
    explicit SetArriIpAddress(unsigned int address);
};

class SetArriPassword : public SetProperty
{
public:
    explicit SetArriPassword(const QString &password);
};

class SetSensorType : public MergingProperty<SetSensorType>
{
public:
    explicit SetSensorType(CameraSensorType type);
};

class SetSensorReadoutTime : public MergingProperty<SetSensorReadoutTime>
{
public:
    explicit SetSensorReadoutTime(QuentSettings::MsAsDouble time);
};

class SetInsertDarkTime : public SetProperty
{
public:
    explicit SetInsertDarkTime(bool insert);
};

// With the output frame rate, converts the dark time into the new mode's form: a time from the
// percentage, or a percentage from the time, of the frame period.
class SetDarkFrameTimeMode : public SetProperty
{
public:
    SetDarkFrameTimeMode(DarkTimeMode mode, std::optional<double> frameRate);
};

class SetDarkFrameTimeMs : public SetProperty
{
public:
    explicit SetDarkFrameTimeMs(QuentSettings::MsAsDouble time);
};

class SetDarkFrameTimePercent : public SetProperty
{
public:
    explicit SetDarkFrameTimePercent(double percent);
};

} // namespace QuentCommands
