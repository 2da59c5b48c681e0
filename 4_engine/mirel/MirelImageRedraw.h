#pragma once
// Brings the adjustment image up to date for every fixture: what MirelInterface::redrawImage
// does. For each fixture whose shape is dirty, or that the pointer box or the selection band
// touches now or touched at the previous run, it clears the region when asked, erases the old
// pointer and band pieces, draws the adjustment mode's marks (value 0 plain, 2 selected, 1
// highlighted, drawn in that order), the band pieces in 1 and the pointer; then it emits
// imageUpdated when anything changed. While the image is disabled every run clears the union of
// all regions and transfers it.
//
// Adjustment modes: 1 modules, 2 whole fixtures, else seam bits 4 horizontal, 8 vertical, 16 and
// 32 horizontal and vertical seams on panel edges.
//
// Main thread. The object keeps, for the process, the previous pointer point and band state of
// its last complete run.

#include "mirel/MirelFixtureShape.h"

#include <QPointF>
#include <QRectF>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class MirelModeState;
class MirelVideoInterface;

class MirelImageRedraw
{
public:
    struct SeamItem
    {
        bool vertical = false;
        int column = 0;
        int row = 0;
        bool selected = false;
        bool highlighted = false;
        bool edge = false; // on a panel edge
    };

    struct ModuleItem
    {
        int column = 0;
        int row = 0;
        bool selected = false;
        bool highlighted = false;
    };

    // A fixture's adjustment items, from the mode cache.
    struct Marks
    {
        std::vector<SeamItem> seams;
        std::vector<ModuleItem> modules;
        bool fixtureSelected = false;
        bool fixtureHighlighted = false;
    };
    using MarkSource = std::function<Marks(quint32 fixtureId)>;

    // The interface members that the redraw reads; bandAnchor and previousPitch it also writes.
    struct State
    {
        bool imageEnabled = false;
        quint32 adjustmentMode = 60;
        QPointF cursorPoint; // canvas coordinates
        double cursorPitch = -1.0; // canvas units per pixel of the pointer; -1 none given
        double previousPitch = -1.0;
        bool bandActive = false;
        QPointF bandAnchor;
        bool cursorHidden = false;
    };

    explicit MirelImageRedraw(MirelVideoInterface &video);

    // canvasPitch: the canvas properties' pitch used when cursorPitch is -1 (canvasPixelPitch).
    void redraw(State &state, std::map<quint32, MirelFixtureShape> &shapes, const MarkSource &marks,
                double canvasPitch);

    // Stores the flag; switching it on marks every shape dirty and to be cleared.
    static void setImageEnabled(State &state, std::map<quint32, MirelFixtureShape> &shapes, bool enabled);
    // The Mirel-mode flag when it differs between the two objects (a missing one counts as clear);
    // none when it did not change.
    static std::optional<bool> modeActiveChange(const MirelModeState *previous, const MirelModeState *current);
    // The pixel pitch of the committed canvas properties when interpolated, else 1 (also without
    // canvas properties).
    static double canvasPixelPitch();
    // The pieces of the band's edges (top, right, bottom, left) inside the shape's outline or on
    // it, in normalised fixture coordinates, into bandSegments.
    static void clipBand(MirelFixtureShape &shape, const QRectF &band);

private:
    void drawMarks(quint32 fixtureId, quint32 mode, const Marks &marks);
    static QPointF toFixture(const MirelFixtureShape &shape, const QPointF &point);

    MirelVideoInterface &m_video;
    bool m_started = false;
    QPointF m_previousPoint;
    bool m_previousBandActive = false;
};
