/*
 * Manages the palette image that mirel marks are drawn into and shares it out among fixtures.
 * setImageBuffer supplies the memory and must come first, as drawing without a painter does
 * nothing; allocateRegion then gives a fixture its rectangle, and the draw methods turn
 * fixture-relative positions into pixels inside it. Regions are packed in horizontal rows, each
 * with one height and a map of free spans. One mutex guards the buffer, painter, regions, rows and
 * changed flag, so methods ending in Locked expect it to be held. Changes are announced by
 * emitImageUpdated, and a full image is reported through a queued call.
 */
#include "mirel/MirelVideoInterface.h"

#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/MirelModeState.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ArchiveException.h"

#include <QMetaObject>

#include <algorithm>
#include <cmath>

namespace {

// 12 columns by 21 rows, the tip at the top left: 3 outline, 4 inside, 255 transparent.
constexpr int PointerColumns = 12;
constexpr int PointerRows = 21;
// Each string must have PointerColumns characters, because the bitmap constructor indexes that
// many in each row.
const char *const pointerRows[PointerRows] = {
    "X...........", "XX..........", "XoX.........", "XooX........", "XoooX.......", "XooooX......", "XoooooX.....",
    "XooooooX....", "XoooooooX...", "XooooooooX..", "XoooooooooX.", "XooooooXXXXX", "XoooXooX....", "XooXXooX....",
    "XoX..XooX...", "XX...XooX...", "X.....XooX..", "......XooX..", ".......XooX.", ".......XooX.", "........XX..",
};

struct PointerBitmap
{
    // One byte per pixel, row by row, holding palette values: the pointer follows the palette when
    // setImageColour changes entries 3 and 4.
    uchar bytes[PointerRows * PointerColumns];
    PointerBitmap()
    {
        for (int r = 0; r < PointerRows; ++r) {
            for (int c = 0; c < PointerColumns; ++c) {
                const char pixel = pointerRows[r][c];
                bytes[r * PointerColumns + c] = pixel == 'X' ? 3 : pixel == 'o' ? 4 : 255;
            }
        }
    }
};

const uchar *mirelPointerBitmap()
{
    // Converted once, on the first call; the returned pointer stays valid for later draws.
    static const PointerBitmap bitmap;
    return bitmap.bytes;
}

// Exact match only: (255, 0, 0) counts, (254, 0, 0) does not.
bool isPrimary(const QColor &colour)
{
    const int r = colour.red();
    const int g = colour.green();
    const int b = colour.blue();
    return (r == 255 && g == 0 && b == 0) || (r == 0 && g == 255 && b == 0) || (r == 0 && g == 0 && b == 255);
}

// The eight corner lines of the rectangle (x0, y0)-(x1, y1), a across and b down.
void appendCorners(std::vector<QLineF> &lines, int x0, int y0, int x1, int y1, int a, int b)
{
    // Two strokes leave each corner and run inwards. For (0, 0)-(63, 63) with a = b = 12, the top
    // right corner gets (63, 0) to (51, 0) and (63, 0) to (63, 12).
    lines.emplace_back(x0, y0, x0, y0 + b);
    lines.emplace_back(x0, y0, x0 + a, y0);
    lines.emplace_back(x1, y0, x1 - a, y0);
    lines.emplace_back(x1, y0, x1, y0 + b);
    lines.emplace_back(x0, y1, x0 + a, y1);
    lines.emplace_back(x0, y1, x0, y1 - b);
    lines.emplace_back(x1, y1, x1 - a, y1);
    lines.emplace_back(x1, y1, x1, y1 - b);
}

std::optional<MirelVideoInterface::ModuleGrid> projectModuleGrid(quint32 fixtureId)
{
    // A fixture that cannot be read is treated like one that does not exist: the grid marks are
    // skipped and no exception reaches the drawing code.
    try {
        const auto fixture = Archive::getObject(FIXTURE_ARRAY_ID, fixtureId).shareAs<Fixture>();
        if (!fixture)
            return std::nullopt;
        const auto fixtureTemplate =
            Archive::getObject(FIXTURE_TEMPLATE_ARRAY_ID, fixture->templateId).shareAs<FixtureTemplate>();
        if (!fixtureTemplate)
            return std::nullopt;
        return MirelVideoInterface::ModuleGrid{fixtureTemplate->horizontalLdms, fixtureTemplate->verticalLdms};
    } catch (const Archive::archive_exception &) {
        return std::nullopt;
    }
}

void writeProjectOverflow(bool full)
{
    const auto write = [full] {
        const auto state = Archive::getPendingObject(mirelModeStateRef).shareAs<MirelModeState>();
        // Looks at the pending state, which includes edits not yet committed, and edits only on a
        // real difference. Repeated reports, such as one per released region, thus cause no
        // further edits.
        if (!state || state->imageActive == full)
            return false;
        Archive::editObject(mirelModeStateRef).as<MirelModeState>()->imageActive = full;
        return true;
    };
    try {
        // With a transaction already open the flag is written as part of it; only otherwise is a
        // separate one started. An exception from the check or the write ends the attempt.
        if (Archive::inTransaction()) {
            write();
            return;
        }
    } catch (const Archive::archive_exception &) {
        return;
    }
    // A failed transaction leaves the flag as it was.
    Archive::runEditTransaction(write, [](const Archive::archive_exception &) {});
}

} // namespace

MirelVideoInterface &MirelVideoInterface::instance()
{
    // Held by pointer and not deleted here, so no destructor runs for it during static destruction
    // at exit.
    static MirelVideoInterface *interface = new MirelVideoInterface;
    return *interface;
}

void MirelVideoInterface::setImageBuffer(uchar *image)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The painter was built on the old buffer, so it goes before the pointer changes. The
        // caller keeps ownership of the memory and must pass null here before freeing it.
        m_painter.reset();
        m_image = image;
        if (image)
            m_painter = std::make_unique<MirelImagePainter>(image);
        else
            m_changed = false; // what was drawn went with the buffer: no update is owed
    }
    if (!image)
        return;
    // setPaletteColour locks the mutex itself, and std::mutex cannot be locked twice by one
    // thread, so the block above has to end before these calls. Entry 0 is the background that
    // every clearing method fills with; 3 and 4 are the pointer's outline and inside.
    setPaletteColour(0, QColor(255, 255, 255));
    setPaletteColour(1, QColor(0, 0, 0));
    setPaletteColour(2, QColor(125, 125, 125));
    setPaletteColour(3, QColor(0, 0, 0));
    setPaletteColour(4, QColor(255, 255, 255));
    std::lock_guard<std::mutex> lock(m_mutex);
    m_painter->setColour(0);
    // Nothing is emitted here, but the palette calls have set the changed flag, so the next
    // emitImageUpdated reports the new image.
    m_painter->fill();
}

uchar *MirelVideoInterface::imageBuffer() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_image;
}

void MirelVideoInterface::setPaletteColour(int index, const QColor &colour)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Without a buffer the colour is dropped and not remembered; setImageBuffer writes its own
    // defaults later. The index is tested while still signed, before the conversion to unsigned.
    if (!m_image || index < 0 || index >= int(MirelImage::PaletteEntries))
        return;
    const QColor rgb = colour.toRgb();
    MirelImage::setPaletteEntry(m_image, quint32(index), quint8(rgb.red()), quint8(rgb.green()), quint8(rgb.blue()));
    m_changed = true;
}

// Changes palette entries only. Pixels store entry numbers, so marks already drawn take the new
// colours without being redrawn. Pure red, green or blue gets white for entries 1 and 3 and black
// for 4; other colours get the reverse. On a white background entry 2 becomes blue instead of
// grey. The caller still has to call emitImageUpdated.
void MirelVideoInterface::setImageColour(const QColor &colour)
{
    const QColor rgb = colour.toRgb();
    const bool primary = isPrimary(rgb);
    const bool white = rgb.red() == 255 && rgb.green() == 255 && rgb.blue() == 255;
    const QColor black(0, 0, 0);
    const QColor whiteColour(255, 255, 255);
    setPaletteColour(0, rgb);
    setPaletteColour(2, white ? QColor(73, 152, 235) : QColor(125, 125, 125));
    setPaletteColour(1, primary ? whiteColour : black);
    setPaletteColour(3, primary ? whiteColour : black);
    setPaletteColour(4, primary ? black : whiteColour);
}

void MirelVideoInterface::clearImage()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_painter)
            return;
        m_painter->setColour(0);
        m_painter->fill();
        m_changed = true;
    }
    // Called after the block has released the mutex, because emitImageUpdated takes it again.
    emitImageUpdated();
}

// Forgets the layout but leaves the pixels alone, and positions handed out earlier are not reset.
void MirelVideoInterface::resetRegions()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_regions.clear();
    m_rows.clear();
}

// Places the region in the first free span that is wide enough in a row of exactly the same
// height, otherwise in a new row below the last. x and y are written only on success: a fixture
// that already has a region, a zero size or a full image leaves them as they were.
void MirelVideoInterface::allocateRegion(quint32 fixtureId, quint32 width, quint32 height, quint16 &x, quint16 &y)
{
    bool full = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_regions.count(fixtureId) || width == 0 || height == 0)
            return;
        std::optional<QPoint> place;
        for (auto &[top, row] : m_rows) {
            if (row.height != height)
                continue;
            for (auto span = row.free.begin(); span != row.free.end(); ++span) {
                // Copied because the erase below invalidates span; for the same reason the loop
                // must be left right after the place is found. A span from 300 to 1000 asked for a
                // width of 200 gives x = 300 and leaves 500 to 1000.
                const quint32 start = span->first;
                const quint32 end = span->second;
                if (end <= start || end - start < width)
                    continue;
                row.free.erase(span);
                if (end - start > width)
                    row.free.emplace(start + width, end);
                place = QPoint(int(start), int(top));
                break;
            }
            if (place)
                break;
        }
        if (!place) {
            // m_rows is ordered by top, so its last element is the lowest row: rows at 0 (height
            // 128) and 128 (height 64) put the next at 192. Space from a row removed higher up is
            // not considered until the rows below it are gone too.
            const quint32 top = m_rows.empty() ? 0 : m_rows.rbegin()->first + m_rows.rbegin()->second.height;
            // The whole region must lie inside the image, the first row's too: the panels' descriptors
            // would otherwise point the FPGA past the end of the buffer. One row is kept free below.
            if (width > MirelImage::Width || quint64(top) + height > MirelImage::Height - 1) {
                full = true;
            } else {
                Row &row = m_rows[top];
                row.height = height;
                // A region as wide as the image leaves no span, since an empty one would never
                // serve a request.
                if (width < MirelImage::Width)
                    row.free.emplace(width, MirelImage::Width);
                place = QPoint(0, int(top));
            }
        }
        if (place) {
            m_regions[fixtureId] = QRect(place->x(), place->y(), int(width), int(height));
            x = quint16(place->x());
            y = quint16(place->y());
        }
    }
    if (full)
        setImageOverflow(true);
}

// Gives the span back to its row, then sets x and y to NoRegion so that a second release with the
// same variables frees nothing. The width must be the one that was allocated: it decides where the
// freed span ends.
void MirelVideoInterface::releaseRegion(quint32 fixtureId, quint32 width, quint32, quint16 &x, quint16 &y)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto found = m_rows.find(y);
        if (y != NoRegion && found != m_rows.end() && width > 0) {
            Row &row = found->second;
            quint32 start = x;
            quint32 end = quint32(std::min<quint64>(quint64(x) + width, MirelImage::Width));
            // Merge with the span ending at x and the one starting at x + width.
            auto after = row.free.find(end);
            // Neighbouring spans are joined so that a wide region can fit again. With free spans 0
            // to 100 and 300 to the image width, releasing x = 100 with width 200 first extends
            // the end to the image width, then moves the start to 0, leaving one span.
            if (after != row.free.end()) {
                end = after->second;
                row.free.erase(after);
            }
            // lower_bound gives the first span at or after start, so the one before it is the only
            // candidate that can end exactly there. The begin() test guards the decrement when no
            // span lies to the left.
            auto before = row.free.lower_bound(start);
            if (before != row.free.begin()) {
                --before;
                if (before->second == start) {
                    start = before->first;
                    row.free.erase(before);
                }
            }
            row.free[start] = end;
            // A row that is free over its whole width is removed, which releases its fixed height;
            // otherwise only regions of that same height could ever use it.
            if (row.free.size() == 1 && row.free.begin()->first == 0 && row.free.begin()->second == MirelImage::Width)
                m_rows.erase(found);
        }
        m_regions.erase(fixtureId);
        x = NoRegion;
        y = NoRegion;
    }
    // Sent on each release, including one that freed no span; the writer for the project skips the
    // edit when the flag is already false.
    setImageOverflow(false);
}

QRect MirelVideoInterface::region(quint32 fixtureId) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return regionLocked(fixtureId).value_or(QRect());
}

size_t MirelVideoInterface::rowCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_rows.size();
}

// Returns a copy, so the caller can use it without the lock. top must be the exact top of a row,
// otherwise the result is empty.
std::vector<std::pair<quint32, quint32>> MirelVideoInterface::freeSpans(quint32 top) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_rows.find(top);
    if (found == m_rows.end())
        return {};
    return {found->second.free.begin(), found->second.free.end()};
}

// The caller must hold m_mutex. Locking here would deadlock, as the public methods call this with
// the lock already taken.
std::optional<QRect> MirelVideoInterface::regionLocked(quint32 fixtureId) const
{
    const auto found = m_regions.find(fixtureId);
    if (found == m_regions.end())
        return std::nullopt;
    return found->second;
}

void MirelVideoInterface::clearRectLocked(const QRect &rect)
{
    if (!m_painter)
        return;
    m_painter->setColour(0);
    m_painter->fillRect(rect);
    m_changed = true;
}

void MirelVideoInterface::clearRect(const QRect &rect)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    clearRectLocked(rect);
}

void MirelVideoInterface::clearAllRegions()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The smallest rectangle around all regions, so unused pixels between them are cleared as
    // well.
    QRect all;
    for (const auto &entry : m_regions)
        all = all.united(entry.second);
    clearRectLocked(all);
}

void MirelVideoInterface::clearRegion(quint32 fixtureId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (const auto rect = regionLocked(fixtureId))
        clearRectLocked(*rect);
}

void MirelVideoInterface::drawCursor(quint32 fixtureId, const QPointF &point, bool erase)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto rect = regionLocked(fixtureId);
    if (!m_painter || !rect)
        return;
    // The point is a fraction of the region. For a region at (100, 50) of 400 x 200, the point
    // (0.5, 0.25) lands on (300, 100). Infinite or NaN input has no pixel to round to and is
    // dropped below.
    const QPointF at(rect->left() + point.x() * rect->width(), rect->top() + point.y() * rect->height());
    if (!std::isfinite(at.x()) || !std::isfinite(at.y()))
        return;
    if (erase) {
        // Covers the full box of the pointer, including its transparent pixels, and restores them
        // to background, not to what was there before. The intersection keeps a pointer near the
        // edge from wiping pixels of the neighbouring region.
        const QRect box(MirelImagePainter::roundCoordinate(at.x()), MirelImagePainter::roundCoordinate(at.y()),
                        PointerColumns, PointerRows);
        m_painter->setColour(0);
        m_painter->fillRect(box.intersected(*rect));
    } else {
        m_painter->drawBitmap(at, *rect, mirelPointerBitmap(), PointerColumns, PointerRows);
    }
}

void MirelVideoInterface::drawRegionLines(quint32 fixtureId, const std::vector<QLineF> &segments, int value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto rect = regionLocked(fixtureId);
    if (!m_painter || !rect || segments.empty())
        return;
    // One less than the size, so that 1.0 falls on the last pixel and not on the first one beyond
    // it: left 100 and width 400 give 499.
    const double w = rect->width() - 1;
    const double h = rect->height() - 1;
    std::vector<QLineF> lines;
    lines.reserve(segments.size());
    for (const QLineF &segment : segments) {
        lines.emplace_back(rect->left() + segment.x1() * w, rect->top() + segment.y1() * h,
                           rect->left() + segment.x2() * w, rect->top() + segment.y2() * h);
    }
    m_painter->setColour(value);
    m_painter->drawLines(lines);
}

// Shared frame for marks that follow the module grid: it finds grid and region, lets build collect
// lines and points, then draws them in one colour. build runs with m_mutex held, so it must not
// call public methods of this object that lock it.
void MirelVideoInterface::drawGridMarks(quint32 fixtureId, int value, const GridMarks &build)
{
    // Looked up before locking, so the project read or the installed lookup does not run under the
    // mutex. The check for positive counts also protects the divisions below.
    const std::optional<ModuleGrid> grid = moduleGrid(fixtureId);
    if (!grid || grid->columns <= 0 || grid->rows <= 0)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto rect = regionLocked(fixtureId);
    if (!m_painter || !rect)
        return;
    ModuleCells cells;
    cells.region = *rect;
    cells.columns = grid->columns;
    cells.rows = grid->rows;
    // Whole pixels only: a region 400 wide with 3 columns has cells of 133, and the one pixel left
    // over stays at the right edge.
    cells.width = rect->width() / grid->columns;
    cells.height = rect->height() / grid->rows;
    std::vector<QLineF> lines;
    std::vector<QPointF> points;
    // False means nothing is to be drawn, and the changed flag then keeps its value.
    if (!build(cells, lines, points))
        return;
    m_painter->setColour(value);
    m_painter->drawLines(lines);
    m_painter->setPixels(points);
    m_changed = true;
}

void MirelVideoInterface::drawModuleCorners(quint32 fixtureId, const std::vector<QPoint> &modules, int value)
{
    if (modules.empty())
        return;
    drawGridMarks(fixtureId, value,
                  [&modules](const ModuleCells &cells, std::vector<QLineF> &lines, std::vector<QPointF> &) {
                      const int mw = cells.width;
                      const int mh = cells.height;
                      for (const QPoint &module : modules) {
                          // With cells of 64 x 64 in a region at (0, 0), module (2, 1) spans (128,
                          // 64) to (191, 127). The - 1 keeps the far strokes on the module's own
                          // last pixel, and the strokes are 64 / 5 = 12 long.
                          const int x0 = cells.region.left() + module.x() * mw;
                          const int y0 = cells.region.top() + module.y() * mh;
                          appendCorners(lines, x0, y0, x0 + mw - 1, y0 + mh - 1, mw / 5, mh / 5);
                      }
                      return true;
                  });
}

void MirelVideoInterface::drawFixtureCorners(quint32 fixtureId, int value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto rect = regionLocked(fixtureId);
    if (!m_painter || !rect)
        return;
    std::vector<QLineF> lines;
    // QRect's right() and bottom() are the last pixels inside, so the strokes stay within the
    // region. The fixture's module grid is not needed here.
    appendCorners(lines, rect->left(), rect->top(), rect->right(), rect->bottom(), rect->width() / 5,
                  rect->height() / 5);
    m_painter->setColour(value);
    m_painter->drawLines(lines);
    m_changed = true;
}

void MirelVideoInterface::drawSeamMarks(quint32 fixtureId, const std::vector<SeamMark> &seams, int value)
{
    if (seams.empty())
        return;
    drawGridMarks(fixtureId, value,
                  [&seams](const ModuleCells &cells, std::vector<QLineF> &lines, std::vector<QPointF> &points) {
                      const int columns = cells.columns;
                      const int rows = cells.rows;
                      const int mw = cells.width;
                      const int mh = cells.height;
                      // The marks reach two pixels before a boundary and one past it; cells of
                      // three pixels or fewer are left unmarked.
                      if (mw <= 3 || mh <= 3)
                          return false;
                      const int a = mw / 5;
                      const int b = mh / 5;
                      const QRect *rect = &cells.region;
                      for (const SeamMark &seam : seams) {
                          // The seam lies between pixel x0 - 1, the last of the module before it,
                          // and x0, the first of the module after it. For horizontal seams the
                          // same holds with y0.
                          const int x0 = rect->left() + seam.column * mw;
                          const int y0 = rect->top() + seam.row * mh;
                          if (seam.vertical) {
                              const int y1 = y0 + mh - 1;
                              // Each side of the seam gets strokes one pixel away from it and
                              // single pixels at the ends that join them to the seam, forming
                              // brackets. At column 0 there is no module to the left, and drawing
                              // there would leave the region; the test against columns does the
                              // same for the right side.
                              if (seam.column > 0) {
                                  lines.emplace_back(x0 - 2, y0, x0 - 2, y0 + b);
                                  lines.emplace_back(x0 - 2, y1, x0 - 2, y1 - b);
                                  points.emplace_back(x0 - 1, y0);
                                  points.emplace_back(x0 - 1, y1);
                              }
                              if (seam.column < columns) {
                                  lines.emplace_back(x0 + 1, y0, x0 + 1, y0 + b);
                                  lines.emplace_back(x0 + 1, y1, x0 + 1, y1 - b);
                                  points.emplace_back(x0, y0);
                                  points.emplace_back(x0, y1);
                              }
                          } else {
                              // The same brackets turned by 90 degrees: strokes run along x from
                              // both ends of the module, above and below the boundary.
                              const int x1 = x0 + mw - 1;
                              if (seam.row > 0) {
                                  lines.emplace_back(x0, y0 - 2, x0 + a, y0 - 2);
                                  lines.emplace_back(x1, y0 - 2, x1 - a, y0 - 2);
                                  points.emplace_back(x0, y0 - 1);
                                  points.emplace_back(x1, y0 - 1);
                              }
                              if (seam.row < rows) {
                                  lines.emplace_back(x0, y0 + 1, x0 + a, y0 + 1);
                                  lines.emplace_back(x1, y0 + 1, x1 - a, y0 + 1);
                                  points.emplace_back(x0, y0);
                                  points.emplace_back(x1, y0);
                              }
                          }
                      }
                      return true;
                  });
}

void MirelVideoInterface::emitImageUpdated()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_changed)
            return;
        // Cleared before the signal, so anything drawn while the slots run sets the flag again and
        // is reported next time. The signal is emitted without the lock because a directly
        // connected slot may call back into methods that take it.
        m_changed = false;
    }
    emit imageUpdated();
}

bool MirelVideoInterface::changed() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_changed;
}

void MirelVideoInterface::setModuleGridLookup(ModuleGridLookup lookup)
{
    // Not guarded by m_mutex, so it should be installed before other threads draw. An empty
    // function brings back reading the grid from the project.
    m_gridLookup = std::move(lookup);
}

void MirelVideoInterface::setOverflowWriter(OverflowWriter writer)
{
    m_overflowWriter = std::move(writer);
}

std::optional<MirelVideoInterface::ModuleGrid> MirelVideoInterface::moduleGrid(quint32 fixtureId) const
{
    return m_gridLookup ? m_gridLookup(fixtureId) : projectModuleGrid(fixtureId);
}

// Returns at once; the write happens later in the event loop of the thread this object lives in,
// so the region methods do not wait for a project transaction. The method is looked up by its name
// and argument type at run time: renaming writeImageOverflow without changing the string compiles
// but no longer delivers the flag.
void MirelVideoInterface::setImageOverflow(bool full)
{
    // By name: the argument is copied inside Qt's posted-event queue.
    QMetaObject::invokeMethod(this, "writeImageOverflow", Qt::QueuedConnection, Q_ARG(bool, full));
}

void MirelVideoInterface::writeImageOverflow(bool full)
{
    // An installed writer replaces the project write entirely.
    if (m_overflowWriter)
        m_overflowWriter(full);
    else
        writeProjectOverflow(full);
}
