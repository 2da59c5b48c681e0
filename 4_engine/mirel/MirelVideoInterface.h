#pragma once
// The adjustment image that the panels show in Mirel mode (MirelImage, 4246 x 2260 palette
// indices): the process-wide owner of its painter, its palette entries 0 to 4 and its regions.
// Every fixture on a visible layer gets a rectangle as large as its pixel grid, packed into rows
// of equal height from the top; the panel processor writes the rectangle's origin into the
// fixture's descriptors and sends the whole buffer to the FPGA when `imageUpdated` is emitted.
//
// Pixel values: 0 background and erasing, 1 highlighted marks and band edges, 2 selected marks,
// 3 pointer outline, 4 pointer inside.
//
// Threads: made on the main thread, where it lives. The engine thread calls allocateRegion,
// releaseRegion and clearImage; everything else runs on the main thread. One mutex guards the
// region tables, the changed flag, the painter and the pixels; the transfer to the FPGA holds it
// (lockImage) while it copies. imageUpdated is emitted with the mutex released, so the direct
// connection on the main thread may take it. The database is never read with the mutex held.
// Lock order: this mutex is taken last; only the transfer's DMA copy runs while it is held.

#include "mirel/MirelImage.h"
#include "mirel/MirelImagePainter.h"

#include <QColor>
#include <QLineF>
#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QRect>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class MirelVideoInterface : public QObject
{
    Q_OBJECT

public:
    static constexpr int ImageWidth = int(MirelImage::Width);
    static constexpr int ImageHeight = int(MirelImage::Height);
    // x and y of a fixture without a region.
    static constexpr quint16 NoRegion = 0xFFFF;

    struct SeamMark
    {
        bool vertical = false; // on the left edge of module (column, row), else on its top edge
        int column = 0;
        int row = 0;
    };

    struct ModuleGrid
    {
        int columns = 0;
        int rows = 0;
    };
    // The module columns and rows of a fixture's template; none when the fixture or its template
    // cannot be read. The default reads the committed project.
    using ModuleGridLookup = std::function<std::optional<ModuleGrid>(quint32 fixtureId)>;
    // Writes the image-full flag of MirelModeState; the default does it in the project database.
    using OverflowWriter = std::function<void(bool full)>;

    // Made on the first call (from the main thread), never destroyed.
    static MirelVideoInterface &instance();

    // A buffer with its header written (owned by the caller), or null to detach. A buffer gets
    // the palette white, black, grey (125, 125, 125), black, white in entries 0 to 4 and every
    // pixel 0; nothing is emitted. Detaching drops a pending update.
    void setImageBuffer(uchar *image);
    uchar *imageBuffer() const;
    // Held while the whole buffer is copied to the FPGA.
    std::unique_lock<std::mutex> lockImage() const { return std::unique_lock<std::mutex>(m_mutex); }

    void setPaletteColour(int index, const QColor &colour);
    // The palette for a request colour C: entry 0 is C; on pure red, green or blue 1 and 3 are
    // white and 4 black, else 1 and 3 black and 4 white; 2 is (73, 152, 235) on white, else grey.
    void setImageColour(const QColor &colour);
    // Every pixel 0, then imageUpdated (the panel processor, after fixtures were removed).
    void clearImage();
    // Forgets every region and row; the pixels stay.
    void resetRegions();

    // Places the fixture's width x height grid and writes its origin to x and y. A fixture that
    // has a region keeps it; an empty size is refused silently. One that fits nowhere in the
    // image (no row of its height with room, and no new row fitting below the lowest) is refused
    // with the image-full flag set. Refused: x and y keep their values.
    void allocateRegion(quint32 fixtureId, quint32 width, quint32 height, quint16 &x, quint16 &y);
    // Gives the columns x .. x + width - 1 of the row at top y back, forgets the fixture's region,
    // clears the image-full flag and sets x and y to NoRegion.
    void releaseRegion(quint32 fixtureId, quint32 width, quint32 height, quint16 &x, quint16 &y);
    // An empty rectangle when the fixture has no region.
    QRect region(quint32 fixtureId) const;
    size_t rowCount() const;
    // (start, end) of the free spans of the row at top, end exclusive; empty without such a row.
    std::vector<std::pair<quint32, quint32>> freeSpans(quint32 top) const;

    // Drawing, main thread. Each does nothing without a buffer, for a fixture without a region
    // or for an empty list. Points are normalised fixture coordinates (0 to 1 across the region).
    void clearRect(const QRect &rect);
    // The bounding rectangle of all regions; sets changed even when there are none.
    void clearAllRegions();
    void clearRegion(quint32 fixtureId);
    // Does not set changed.
    void drawCursor(quint32 fixtureId, const QPointF &point, bool erase);
    // Does not set changed.
    void drawRegionLines(quint32 fixtureId, const std::vector<QLineF> &segments, int value);
    void drawModuleCorners(quint32 fixtureId, const std::vector<QPoint> &modules, int value);
    void drawFixtureCorners(quint32 fixtureId, int value);
    // Only for modules wider and higher than 3 pixels.
    void drawSeamMarks(quint32 fixtureId, const std::vector<SeamMark> &seams, int value);
    // Emits imageUpdated when anything changed since the last emission.
    void emitImageUpdated();
    bool changed() const;

    // An empty function restores the default.
    void setModuleGridLookup(ModuleGridLookup lookup);
    void setOverflowWriter(OverflowWriter writer);

signals:
    void imageUpdated();

private:
    MirelVideoInterface() = default;

    struct Row
    {
        quint32 height = 0;
        std::map<quint32, quint32> free; // start column -> end column (exclusive)
    };

    struct ModuleCells
    {
        QRect region;
        int columns = 0;
        int rows = 0;
        int width = 0; // pixels of one module
        int height = 0;
    };
    // Fills lines and points (false: nothing to draw); they are drawn in value, lines first.
    using GridMarks =
        std::function<bool(const ModuleCells &, std::vector<QLineF> &lines, std::vector<QPointF> &points)>;

    // Marks on the fixture's module grid; nothing without a grid, a buffer or a region.
    void drawGridMarks(quint32 fixtureId, int value, const GridMarks &build);
    // Queued to the main thread: the engine thread may be inside a change notification.
    void setImageOverflow(bool full);
    Q_INVOKABLE void writeImageOverflow(bool full);
    std::optional<ModuleGrid> moduleGrid(quint32 fixtureId) const;
    // With the mutex held.
    std::optional<QRect> regionLocked(quint32 fixtureId) const;
    void clearRectLocked(const QRect &rect);

    mutable std::mutex m_mutex;
    uchar *m_image = nullptr;
    std::unique_ptr<MirelImagePainter> m_painter;
    bool m_changed = false;
    std::map<quint32, QRect> m_regions;
    std::map<quint32, Row> m_rows; // by top
    ModuleGridLookup m_gridLookup; // main thread
    OverflowWriter m_overflowWriter; // main thread
};
