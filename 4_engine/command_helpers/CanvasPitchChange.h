#pragma once
// What a command embeds to change the canvas's effective pitch undoably: canvas coordinates
// (fixture positions, group placements of the presets, the background's scale and position) are
// stored in canvas units, one canvas pixel times the effective pitch (the pixel pitch when the
// canvas is interpolated, else 1), so a change of that pitch rescales every stored coordinate.
//
// The command fills the record in its prepare step (or its first apply); its redo and undo both
// call apply, which swaps every held value with the project's, so applying twice restores all.
// The maps are snapshots taken when the record is filled. Main thread only; apply runs inside the
// command's edit transaction and throws Archive::archive_exception like any edit.

#include <QPointF>

#include <map>
#include <optional>

class CanvasProperties;
class FixtureTemplate;

class CanvasPitchChange
{
public:
    struct Placement
    {
        QPointF offset;
        QPointF anchorPos;
    };

    // The canvas's pixel pitch when interpolated, else 1.
    static double effectivePitch(const CanvasProperties &canvas);
    // The interpolated slot when set, else the canvas's flag.
    bool interpolatedAfter(const CanvasProperties &canvas) const;

    // For a panel or sub-fixture template new to the project: offers the finer of its two pitches.
    void offerTemplatePitch(const FixtureTemplate &fixtureTemplate);
    // Takes the pitch when it is finer than every pitch of the project's templates (or the project
    // has none); a pitch that is not finite and positive is never taken. Then prepares the rescale.
    void offerPitch(double pitch);
    // After a removal (as the open transaction sees the templates): fits the pitch to the finest
    // one left (1 without any) and turns interpolation off when fewer than two remain.
    void refitAfterRemoval();
    // Snapshots the coordinates scaled by new / old effective pitch when the record changes it.
    void prepareRescale();
    // Snapshots the coordinates scaled by newPitch / oldPitch (as the open transaction sees them).
    void rescale(double oldPitch, double newPitch);
    // Swaps every held value with the project's.
    void apply();

    std::optional<bool> interpolated;
    std::optional<double> pixelPitch;
    std::optional<double> backgroundScale;
    std::optional<QPointF> backgroundPosition;
    std::map<quint32, QPointF> fixturePositions;
    // Preset id -> group id -> placement.
    std::map<quint32, std::map<quint32, Placement>> groupPlacements;
};
