#pragma once
// The undoable edits of the current preset's active area: its rectangle and aspect-ratio lock,
// the lock alone (reshaping the rectangle to the ratio) and the scaler's switch and mode. Each
// apply first sets the preset's fade time to 0 (undo does not bring an earlier one back), then
// exchanges the held values with the preset's, so one routine serves redo and undo. Setting the
// area or its ratio while the scaler is off switches it on, and the undo off again. Refusals are
// silent. Main thread only.

#include "commands/ActiveAreaLimits.h"
#include "commands/ArchiveCommand.h"

#include <QRect>
#include <QtGlobal>

// The scaler's interpolation, as the active area keeps it.
using ScalingInterpolationMode = quint32;

// Commands with one merge key (one drag of a handle) form one undo step; key -1 never merges.
// prepare tests the left and top edges and the size against the canvas limits only, so an
// accepted rectangle may reach past the right or bottom edge, and an unchanged one is pushed.
class SetActiveAreaCommand : public ArchiveCommand
{
public:
    // KeepReference is stored as Free.
    SetActiveAreaCommand(const QRect &area, AspectRatioLock lock, unsigned int mergeKey);

    bool prepare() override;
    int id() const override { return mergeIdOf<SetActiveAreaCommand>(); }
    bool mergeWith(const QUndoCommand *other) override;

protected:
    void redoApply() override { exchange(); }
    void undoApply() override { exchange(); }

private:
    void exchange();

    QRect m_area;
    quint32 m_lock;
    bool m_changesScaler = false;
    bool m_scalerEnabled = false;
    unsigned int m_mergeKey;
};

// A fixed ratio keeps left, top and bottom and moves the right edge to the ratio of the height;
// Free keeps the rectangle. KeepReference and the lock already set are refused.
class SetActiveAreaAspectRatioCommand : public ArchiveCommand
{
public:
    explicit SetActiveAreaAspectRatioCommand(AspectRatioLock lock);

    bool prepare() override;

protected:
    void redoApply() override { exchange(); }
    void undoApply() override { exchange(); }

private:
    void exchange();

    quint32 m_lock;
    bool m_changesArea = false;
    QRect m_area;
    bool m_changesScaler = false;
    bool m_scalerEnabled = false;
};

// Refused when the scaler is already so.
class SetScalerEnabledCommand : public ArchiveCommand
{
public:
    explicit SetScalerEnabledCommand(bool enabled);

    bool prepare() override;

protected:
    void redoApply() override { exchange(); }
    void undoApply() override { exchange(); }

private:
    void exchange();

    bool m_enabled;
};

// Always pushed, also with the mode already set.
class SetScalerModeCommand : public ArchiveCommand
{
public:
    explicit SetScalerModeCommand(ScalingInterpolationMode mode);

protected:
    void redoApply() override { exchange(); }
    void undoApply() override { exchange(); }

private:
    void exchange();

    ScalingInterpolationMode m_mode;
};
