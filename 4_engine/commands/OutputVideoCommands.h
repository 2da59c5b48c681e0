#pragma once
// The undoable edits of the project's output video settings (VideoProperties): bit depth, frame
// delay, genlock source, rate and phase, frame-rate multiplication, the remapping switch, the
// hidden-marker lock, input rotation and low latency, and the per-frame remapping list. Each
// value command exchanges its value with the stored one, so one routine serves redo and undo;
// unchanged values are refused silently, except for the rotation and low latency, which always
// push a step. Main thread only.

#include "commands/ArchiveCommand.h"

#include "zentavo_objects/FrameRate.h"
#include "zentavo_objects/FrameRemappingSettings.h"
#include "zentavo_objects/PhaseOffsetType.h"
#include "zentavo_objects/VideoInputKey.h"
#include "zentavo_objects/VideoProperties.h"

#include <QColor>
#include <QPoint>

#include <vector>

template<class Value> class VideoPropertyCommand : public ArchiveCommand
{
public:
    using Field = Value VideoProperties::*;

    // True when the committed value differs (a NaN on either side counts as different).
    bool prepare() override;

protected:
    VideoPropertyCommand(const TextProvider &textProvider, Field field, Value value)
        : ArchiveCommand(textProvider), m_field(field), m_value(value)
    { }

    void redoApply() override { exchange(); }
    void undoApply() override { exchange(); }
    void exchange();

    Field m_field;
    Value m_value;
};

// Refused for a depth that does not fit the stored 8 bits.
class SetOutputBitDepth : public VideoPropertyCommand<quint8>
{
public:
    explicit SetOutputBitDepth(int depth);
    bool prepare() override;

private:
    bool m_fits;
};

class SetFrameDelay : public VideoPropertyCommand<quint8>
{
public:
    explicit SetFrameDelay(unsigned char frames);
};

class SetGenlockSource : public VideoPropertyCommand<VideoInputKey>
{
public:
    explicit SetGenlockSource(const VideoInputKey &source);
};

// Refused for a rate that is not finite and positive.
class SetGenlockFrameRate : public VideoPropertyCommand<FrameRate>
{
public:
    explicit SetGenlockFrameRate(const FrameRate &rate);
    bool prepare() override;
};

class SetGenlockPhaseOffsetMode : public VideoPropertyCommand<PhaseOffsetType>
{
public:
    explicit SetGenlockPhaseOffsetMode(PhaseOffsetType mode);
};

// The fraction of a frame is clamped to -1 .. 1; NaN becomes -1.
class SetGenlockPhaseOffsetFraction : public VideoPropertyCommand<double>
{
public:
    explicit SetGenlockPhaseOffsetFraction(double fraction);
};

class SetFrameRateMultiplicationFactor : public VideoPropertyCommand<quint8>
{
public:
    explicit SetFrameRateMultiplicationFactor(unsigned char factor);
};

class SetFrameRemappingEnabled : public VideoPropertyCommand<bool>
{
public:
    explicit SetFrameRemappingEnabled(bool enabled);
};

// "Lock Hidden Marker Controls" or "Unlock Hidden Marker Controls", after the state it was built
// with, also after undo.
class SetHiddenMarkerLockEnabled : public VideoPropertyCommand<bool>
{
public:
    explicit SetHiddenMarkerLockEnabled(bool locked);
};

class SetInputRotation : public VideoPropertyCommand<quint16>
{
public:
    explicit SetInputRotation(unsigned short rotation);
    bool prepare() override { return true; }
};

class SetLowLatencyEnabled : public VideoPropertyCommand<bool>
{
public:
    explicit SetLowLatencyEnabled(bool enabled);
    bool prepare() override { return true; }
};

// Sets what one output frame of a multiplied rate shows: the video moved by an offset, or a
// colour. Edits of one index and one kind merge into one step. Indices above 255 (the list's
// range) are refused.
class SetFrameRemappingSettings : public ArchiveCommand
{
public:
    SetFrameRemappingSettings(unsigned int index, const QPoint &offset);
    SetFrameRemappingSettings(unsigned int index, const QColor &colour);

    bool prepare() override;
    int id() const override { return mergeIdOf<SetFrameRemappingSettings>(); }
    bool mergeWith(const QUndoCommand *other) override;

protected:
    void redoApply() override { exchange(); }
    void undoApply() override { exchange(); }

private:
    void exchange();

    unsigned int m_index;
    // The kind the command sets; the entry it holds is the one from before once it has run.
    bool m_colour;
    FrameRemappingSettings m_settings;
};

// Empties the list; undo brings every entry back. Refused when no entry differs from the default.
class ResetFrameRemappingCommand : public ArchiveCommand
{
public:
    ResetFrameRemappingCommand();

    bool prepare() override;

protected:
    void redoApply() override;
    void undoApply() override;

private:
    std::vector<FrameRemappingSettings> m_saved;
};
