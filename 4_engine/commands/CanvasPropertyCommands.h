#pragma once
// The undoable edits of the project's canvas settings. Each command holds the value to put in
// place and swaps it with the project's on redo and undo alike. Refusals in prepare are silent.
// Main thread only.

#include "command_helpers/CanvasPitchChange.h"
#include "commands/ArchiveCommand.h"

#include "zentavo_objects/CanvasCapacity.h"
#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/CanvasUnit.h"
#include "zentavo_objects/FrameRate.h"
#include "zentavo_objects/VideoInputKey.h"

#include <QByteArray>
#include <QColor>
#include <QPointF>
#include <QRect>

#include <map>
#include <optional>

// One field of CanvasProperties. By default prepare accepts only a value that differs.
template<class Value, Value CanvasProperties::*Member> class SetCanvasFieldCommand : public ArchiveCommand
{
public:
    bool prepare() override;

protected:
    SetCanvasFieldCommand(const TextProvider &text, const Value &value) : ArchiveCommand(text), m_value(value) { }

    void redoApply() override { swap(); }
    void undoApply() override { swap(); }
    const Value &value() const { return m_value; }

private:
    void swap();

    Value m_value;
};

class SetCanvasUnitCommand : public SetCanvasFieldCommand<CanvasUnit, &CanvasProperties::unit>
{
public:
    explicit SetCanvasUnitCommand(CanvasUnit unit);
    // Physical units need an interpolated canvas; pixels are accepted whenever they differ.
    bool prepare() override;
};

class SetHdrEnabledCommand : public SetCanvasFieldCommand<bool, &CanvasProperties::hdrEnabled>
{
public:
    explicit SetHdrEnabledCommand(bool enabled);
};

class SetCanvasGridColourCommand : public SetCanvasFieldCommand<QColor, &CanvasProperties::gridColour>
{
public:
    explicit SetCanvasGridColourCommand(const QColor &colour);
    int id() const override { return mergeIdOf<SetCanvasGridColourCommand>(); }
    bool mergeWith(const QUndoCommand *) override { return true; }
};

class SetCanvasGridSpacingCommand : public SetCanvasFieldCommand<quint16, &CanvasProperties::gridSpacing>
{
public:
    explicit SetCanvasGridSpacingCommand(quint16 spacing);
    bool prepare() override { return true; }
    int id() const override { return mergeIdOf<SetCanvasGridSpacingCommand>(); }
    bool mergeWith(const QUndoCommand *) override { return true; }
};

class SetCanvasBackgroundScaleCommand : public SetCanvasFieldCommand<double, &CanvasProperties::backgroundScale>
{
public:
    explicit SetCanvasBackgroundScaleCommand(double scale);
    bool prepare() override { return true; }
    int id() const override { return mergeIdOf<SetCanvasBackgroundScaleCommand>(); }
    bool mergeWith(const QUndoCommand *) override { return true; }
};

class SetCanvasBackgroundPositionCommand : public SetCanvasFieldCommand<QPointF, &CanvasProperties::backgroundPosition>
{
public:
    explicit SetCanvasBackgroundPositionCommand(const QPointF &position);
    bool prepare() override { return true; }
    int id() const override { return mergeIdOf<SetCanvasBackgroundPositionCommand>(); }
    bool mergeWith(const QUndoCommand *) override { return true; }
};

class SetCanvasBackgroundVisibleCommand : public SetCanvasFieldCommand<bool, &CanvasProperties::backgroundVisible>
{
public:
    explicit SetCanvasBackgroundVisibleCommand(bool visible);
};

class SetCanvasEditsEnabledCommand : public SetCanvasFieldCommand<bool, &CanvasProperties::editsEnabled>
{
public:
    explicit SetCanvasEditsEnabledCommand(bool enabled);
};

class SetGroupNamesVisibleCommand : public SetCanvasFieldCommand<bool, &CanvasProperties::groupNamesVisible>
{
public:
    explicit SetGroupNamesVisibleCommand(bool visible);
};

// The capacity, with what it drags along: the edit preset's active area into the new size, the
// genlock frame rate or source, the platform's low-latency requirement and fixtures left far
// outside the new canvas.
class SetCanvasCapacityCommand : public ArchiveCommand
{
public:
    struct ActiveArea
    {
        QRect area;
        quint8 aspectRatioLock = 0;
    };

    explicit SetCanvasCapacityCommand(const CanvasCapacity &capacity);
    bool prepare() override;

    const std::map<quint32, QPointF> &fixturePositions() const { return m_fixturePositions; }

protected:
    void redoApply() override { apply(); }
    void undoApply() override { apply(); }

private:
    void apply();

    CanvasCapacity m_capacity;
    std::optional<bool> m_lowLatencyRequired;
    std::optional<VideoInputKey> m_genlockSource;
    std::optional<FrameRate> m_genlockFrameRate;
    std::optional<ActiveArea> m_activeArea;
    std::map<quint32, QPointF> m_fixturePositions;
};

// A command that changes the effective pitch through a pitch change record.
class CanvasPitchCommand : public ArchiveCommand
{
protected:
    using ArchiveCommand::ArchiveCommand;
    void redoApply() override { m_change.apply(); }
    void undoApply() override { m_change.apply(); }

    CanvasPitchChange m_change;
};

// The pixel pitch; only a finite, positive pitch that differs is accepted. The background follows
// the effective pitch; fixture positions and placements stay.
class SetCanvasPixelPitchCommand : public CanvasPitchCommand
{
public:
    explicit SetCanvasPixelPitchCommand(double pitch);
    bool prepare() override;
};

// Interpolation on or off, rescaling every coordinate between the pixel pitch and 1. Turning it on
// needs a fixture template in the project.
class SetCanvasInterpolatedCommand : public CanvasPitchCommand
{
public:
    explicit SetCanvasInterpolatedCommand(bool interpolated);
    bool prepare() override;
};

// A background image. Without data it takes the captured video snapshot, when there is one, and
// its first redo returns the snapshot state to idle. A first background is shown; one replacing
// another keeps the visible flag.
class SetCanvasBackgroundCommand : public ArchiveCommand
{
public:
    SetCanvasBackgroundCommand();
    explicit SetCanvasBackgroundCommand(const QByteArray &imageData);
    bool prepare() override;

protected:
    void redoApply() override { apply(); }
    void undoApply() override { apply(); }

private:
    void apply();

    QByteArray m_imageData;
    bool m_fromSnapshot = false;
    bool m_visible = true;
};

// Removes the background image (the visible flag stays); pushed also when there is none.
class ClearCanvasBackgroundCommand : public ArchiveCommand
{
public:
    ClearCanvasBackgroundCommand();

protected:
    void redoApply() override { swap(); }
    void undoApply() override { swap(); }

private:
    void swap();

    QByteArray m_imageData;
};
