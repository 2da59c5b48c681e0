/*
 * Exercises the interface that places fixture regions in one image and draws corner marks, seam
 * marks and a pointer into them. Regions are booked without any image; tests that look at pixels
 * first hand over the byte buffer with setImageBuffer, draw, then read the bytes back. Overflow
 * reports arrive through the event loop, so the helpers process events before comparing. The last
 * two tests move region calls to a second thread, to check deferred writes and locking.
 */
#include "mirel/MirelVideoInterface.h"

#include "mirel/MirelImage.h"

#include "zentavo_objects/MirelModeState.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <map>
#include <thread>
#include <vector>

namespace {

// The interface is one shared object, so anything a test leaves in it would reach the next one.
// The constructor therefore sets regions and callbacks afresh, and the destructor undoes them. The
// image buffer is not handed over here: a test that needs drawing calls setImageBuffer itself.
class MirelVideoInterfaceTest : public ::testing::Test
{
protected:
    MirelVideoInterfaceTest() : buffer(MirelImage::Bytes, 0), video(MirelVideoInterface::instance())
    {
        MirelImage::initialise(buffer.data());
        video.resetRegions();
        // Records the reports in order instead of writing them to MirelModeState, so tests can
        // compare both their values and their number.
        video.setOverflowWriter([this](bool full) { overflowWrites.push_back(full); });
        // Stands in for the project's module layout. A fixture missing from grids yields nullopt,
        // and then neither module corners nor seam marks are drawn for it.
        video.setModuleGridLookup([this](quint32 id) -> std::optional<MirelVideoInterface::ModuleGrid> {
            const auto found = grids.find(id);
            if (found == grids.end())
                return std::nullopt;
            return found->second;
        });
        // Without a receiver object Qt runs the lambda directly in the emitting thread, so updates
        // has counted the signal by the time the emit returns.
        connection = QObject::connect(&video, &MirelVideoInterface::imageUpdated, [this] { ++updates; });
    }

    ~MirelVideoInterfaceTest() override
    {
        // The connection has no context object that would end it with the fixture, so it must be
        // cut by hand before the captured this goes away.
        QObject::disconnect(connection);
        video.setImageBuffer(nullptr);
        video.resetRegions();
        // Delivers reports that are still queued before the callbacks capturing this are taken
        // out, so that none is left over for the next test.
        QCoreApplication::processEvents();
        video.setOverflowWriter(nullptr);
        video.setModuleGridLookup(nullptr);
    }

    // Gives the top left pixel of the new region, or (-1, -1) when none was assigned. Both outputs
    // start as NoRegion, and 0xFFFF is turned into -1 so that a refusal reads clearly in a failed
    // comparison.
    QPoint allocate(quint32 id, quint32 width, quint32 height)
    {
        quint16 x = MirelVideoInterface::NoRegion;
        quint16 y = MirelVideoInterface::NoRegion;
        video.allocateRegion(id, width, height, x, y);
        return QPoint(x == 0xFFFF ? -1 : x, y == 0xFFFF ? -1 : y);
    }

    // A point of (-1, -1) becomes 0xFFFF again through the cast, so a refused allocation can be
    // released as well. The height is passed as 0 even for regions 64 pixels high: a release does
    // not depend on it. Afterwards both coordinates must have been reset to 0xFFFF.
    void release(quint32 id, quint32 width, QPoint at)
    {
        quint16 x = quint16(at.x());
        quint16 y = quint16(at.y());
        video.releaseRegion(id, width, 0, x, y);
        EXPECT_EQ(x, 0xFFFF);
        EXPECT_EQ(y, 0xFFFF);
    }

    // Takes the reports since the last call and empties the record. Events are processed first
    // because the interface posts its reports rather than calling the writer at once.
    std::vector<bool> overflow()
    {
        QCoreApplication::processEvents();
        std::vector<bool> writes;
        writes.swap(overflowWrites);
        return writes;
    }

    // The image holds one palette index per pixel, row after row, behind a header of PixelOffset
    // bytes. No range check is made, so x and y must lie inside the image.
    uchar at(int x, int y) const { return buffer[MirelImage::PixelOffset + size_t(y) * MirelImage::Width + size_t(x)]; }
    // How many pixels hold each value other than 0.
    std::map<int, size_t> counts() const
    {
        std::map<int, size_t> histogram;
        for (size_t i = MirelImage::PixelOffset; i < buffer.size(); ++i)
            if (buffer[i])
                ++histogram[buffer[i]];
        return histogram;
    }
    // One row of a region, as digits.
    std::string row(int y, int x0, int x1) const
    {
        // Both ends are included: row(0, 0, 19) gives 20 characters. Values above 9 would no
        // longer come out as digits; the drawings here use 0 to 4.
        std::string text;
        for (int x = x0; x <= x1; ++x)
            text += char('0' + at(x, y));
        return text;
    }

    std::vector<uchar> buffer;
    MirelVideoInterface &video;
    std::vector<bool> overflowWrites;
    std::map<quint32, MirelVideoInterface::ModuleGrid> grids;
    QMetaObject::Connection connection;
    int updates = 0;
};

using Spans = std::vector<std::pair<quint32, quint32>>;

// A row takes regions of one height, and a new height opens a row below the last. Fixture 3, 32
// high, therefore starts at y 64, while fixture 4, 64 high, goes back to the first row behind
// fixture 2, at x 128.
TEST_F(MirelVideoInterfaceTest, RegionsArePackedIntoRowsOfEqualHeight)
{
    EXPECT_EQ(allocate(1, 64, 64), QPoint(0, 0));
    EXPECT_EQ(allocate(2, 64, 64), QPoint(64, 0));
    EXPECT_EQ(allocate(3, 64, 32), QPoint(0, 64));
    EXPECT_EQ(allocate(4, 64, 64), QPoint(128, 0));
    EXPECT_EQ(video.region(3), QRect(0, 64, 64, 32));
    // A fixture that has a region keeps it.
    EXPECT_EQ(allocate(1, 10, 10), QPoint(-1, -1));
    EXPECT_EQ(video.region(1), QRect(0, 0, 64, 64));
    // An empty grid gets nothing and is no overflow.
    EXPECT_EQ(allocate(5, 0, 64), QPoint(-1, -1));
    EXPECT_EQ(allocate(6, 64, 0), QPoint(-1, -1));
    EXPECT_TRUE(overflow().empty());
    EXPECT_EQ(video.rowCount(), 2u);
}

// The image is 2259 pixels high, and a new row may end exactly there. Each case places two rows of
// different heights, the second starting where the first ends.
TEST_F(MirelVideoInterfaceTest, RowsBelowTheImageAreRefused)
{
    struct Case
    {
        quint32 firstHeight;
        quint32 secondHeight;
        QPoint expected;
    };
    const std::vector<Case> cases = {
        {2200, 59, QPoint(0, 2200)}, // then 32 does not fit: 2259 + 32 > 2259
        {2227, 32, QPoint(0, 2227)}, // 2227 + 32 = 2259
    };
    for (const Case &c : cases) {
        video.resetRegions();
        EXPECT_EQ(allocate(1, 10, c.firstHeight), QPoint(0, 0));
        EXPECT_EQ(allocate(2, 10, c.secondHeight), c.expected);
        EXPECT_TRUE(overflow().empty());
    }
    video.resetRegions();
    allocate(1, 10, 2200);
    allocate(2, 10, 59);
    // The rows of 2200 and 59 have used up the height, so a third height finds no place. The
    // refusal leaves no region behind and is reported once as true.
    EXPECT_EQ(allocate(3, 10, 32), QPoint(-1, -1));
    EXPECT_EQ(video.region(3), QRect());
    EXPECT_EQ(overflow(), std::vector<bool>{true});
    // A row of an existing height still takes fixtures.
    EXPECT_EQ(allocate(4, 10, 59), QPoint(10, 2200));
}

// The largest accepted region is the whole image, 4246 x 2259; one column or one row more is
// refused even with nothing else placed. The last case uses the greatest quint32 values, which as
// signed ints would be -1 and slip past a simple upper limit.
TEST_F(MirelVideoInterfaceTest, RegionsThatCannotLieInsideTheImageAreRefusedTheFirstIncluded)
{
    struct Case
    {
        quint32 width;
        quint32 height;
        bool placed;
    };
    const std::vector<Case> cases = {
        {4246, 2259, true}, {4247, 10, false}, {10, 2260, false}, {10, 3000, false}, {0xFFFFFFFF, 0xFFFFFFFF, false},
    };
    for (const Case &c : cases) {
        video.resetRegions();
        const QPoint place = allocate(1, c.width, c.height);
        EXPECT_EQ(place, c.placed ? QPoint(0, 0) : QPoint(-1, -1)) << c.width << "x" << c.height;
        EXPECT_EQ(overflow(), c.placed ? std::vector<bool>{} : std::vector<bool>{true});
    }
}

// Free columns are kept per row as sorted spans whose end is excluded. Four regions of 64 leave
// 256 to 4246 free; releasing 1 and 3 opens two gaps, and releasing 2 must join 0-64, 64-128 and
// 128-192 into one span. Without merging, the 100 wide region that follows would not fit at x 0.
TEST_F(MirelVideoInterfaceTest, ReleaseMergesFreeSpansAndRemovesEmptiedRows)
{
    const QPoint a = allocate(1, 64, 64);
    const QPoint b = allocate(2, 64, 64);
    const QPoint c = allocate(3, 64, 64);
    const QPoint d = allocate(4, 64, 64);
    release(1, 64, a);
    release(3, 64, c);
    EXPECT_EQ(video.freeSpans(0), (Spans{{0, 64}, {128, 192}, {256, 4246}}));
    release(2, 64, b); // between two free spans: one span
    EXPECT_EQ(video.freeSpans(0), (Spans{{0, 192}, {256, 4246}}));
    EXPECT_EQ(allocate(5, 100, 64), QPoint(0, 0));
    EXPECT_EQ(video.freeSpans(0), (Spans{{100, 192}, {256, 4246}}));
    release(5, 100, QPoint(0, 0));
    release(4, 64, d);
    EXPECT_EQ(video.rowCount(), 0u);
    // Each of the five releases reports false, since space may have become free; the successful
    // allocations report nothing.
    EXPECT_EQ(overflow(), std::vector<bool>(5, false));

    // The region at the right end of a full row gives its columns back.
    allocate(6, 4000, 16);
    // 4000 + 246 = 4246 fills the row to its last column, so its span list becomes empty while the
    // row itself stays.
    const QPoint last = allocate(7, 246, 16);
    EXPECT_EQ(last, QPoint(4000, 0));
    EXPECT_EQ(video.freeSpans(0), Spans{});
    release(7, 246, last);
    EXPECT_EQ(video.freeSpans(0), (Spans{{4000, 4246}}));
    // Discards the report of the release just made, so that the last check sees the next one
    // alone.
    overflow();

    // No region: only the record goes, and the flag is cleared.
    release(8, 64, QPoint(0xFFFF, 0xFFFF));
    EXPECT_EQ(video.freeSpans(0), (Spans{{4000, 4246}}));
    EXPECT_EQ(overflow(), std::vector<bool>{false});
}

// Drawing calls must return quietly while no buffer is set, without marking a change that could
// later be sent. The region booking works regardless.
TEST_F(MirelVideoInterfaceTest, WithoutABufferNothingIsDrawnOrSent)
{
    allocate(1, 64, 64);
    video.clearImage();
    video.clearAllRegions();
    video.drawFixtureCorners(1, 2);
    video.setPaletteColour(0, Qt::red);
    video.emitImageUpdated();
    EXPECT_FALSE(video.changed());
    EXPECT_EQ(updates, 0);
    EXPECT_EQ(video.region(1), QRect(0, 0, 64, 64));
}

// Handing over a buffer clears its pixels, here 100 bytes of 7, and writes the start palette, but
// sends no signal by itself. The colour cases run one after another on the same interface, so each
// also shows that the entries altered by the case before are set back.
TEST_F(MirelVideoInterfaceTest, BufferGetsThePaletteAndRequestColoursChangeIt)
{
    std::memset(buffer.data() + MirelImage::PixelOffset, 7, 100);
    video.setImageBuffer(buffer.data());
    EXPECT_TRUE(counts().empty());
    const auto palette = [this] {
        std::vector<quint32> entries;
        for (quint32 i = 0; i < 6; ++i)
            entries.push_back(MirelImage::paletteEntry(buffer.data(), i));
        return entries;
    };
    EXPECT_EQ(palette(), (std::vector<quint32>{0xFFFFFF, 0, 0x7D7D7D, 0, 0xFFFFFF, 0}));
    EXPECT_EQ(updates, 0);

    struct Case
    {
        QColor colour;
        std::vector<quint32> expected;
    };
    // Entry 0 takes the requested colour. Pure green and pure red also swap entries 1, 3 and 4,
    // and white changes entry 2. The match is exact: green at 254 is handled like an ordinary
    // colour.
    const std::vector<Case> cases = {
        {QColor(0, 255, 0), {0x00FF00, 0xFFFFFF, 0x7D7D7D, 0xFFFFFF, 0, 0}},
        {QColor(255, 0, 0), {0xFF0000, 0xFFFFFF, 0x7D7D7D, 0xFFFFFF, 0, 0}},
        {QColor(255, 255, 255), {0xFFFFFF, 0, 0x4998EB, 0, 0xFFFFFF, 0}},
        {QColor(10, 20, 30), {0x0A141E, 0, 0x7D7D7D, 0, 0xFFFFFF, 0}},
        {QColor(0, 254, 0), {0x00FE00, 0, 0x7D7D7D, 0, 0xFFFFFF, 0}},
    };
    for (const Case &c : cases) {
        video.setImageColour(c.colour);
        EXPECT_EQ(palette(), c.expected) << c.colour.name().toStdString();
    }
    video.emitImageUpdated();
    // The first call has sent the pending change and cleared the flag, so the second finds nothing
    // to send.
    video.emitImageUpdated();
    EXPECT_EQ(updates, 1);
}

TEST_F(MirelVideoInterfaceTest, FixtureAndModuleCorners)
{
    video.setImageBuffer(buffer.data());
    allocate(1, 20, 10);
    allocate(2, 20, 10);
    // Clears the changed flag left by the setup; otherwise the later check could not show that
    // drawing the corners sets it.
    video.emitImageUpdated();
    video.drawFixtureCorners(1, 2);
    // a = 4 across, b = 2 down.
    EXPECT_EQ(row(0, 0, 19), "22222000000000022222");
    EXPECT_EQ(row(1, 0, 19), "20000000000000000002");
    EXPECT_EQ(row(2, 0, 19), "20000000000000000002");
    EXPECT_EQ(row(3, 0, 19), "00000000000000000000");
    EXPECT_EQ(row(9, 0, 19), "22222000000000022222");
    // Each corner has 5 pixels across and 2 more down, 7 in all, so four corners make 28. The
    // shared corner pixel counts once.
    EXPECT_EQ(counts(), (std::map<int, size_t>{{2, 28}}));
    EXPECT_TRUE(video.changed());

    // Two module columns and one row: modules 10 x 10, a = b = 2.
    grids[2] = {2, 1};
    // Region 2 starts at x 20, so its module (1, 0) covers x 30 to 39. Its four corners of 3 + 2
    // pixels add the 20 pixels of value 1 counted below, and module (0, 0) stays empty.
    video.drawModuleCorners(2, {QPoint(1, 0)}, 1);
    EXPECT_EQ(row(0, 20, 39), "00000000001110000111");
    EXPECT_EQ(row(2, 20, 39), "00000000001000000001");
    EXPECT_EQ(row(9, 20, 39), "00000000001110000111");
    // No grid: nothing.
    video.drawModuleCorners(1, {QPoint(0, 0)}, 1);
    video.drawSeamMarks(1, {{true, 1, 0}}, 1);
    EXPECT_EQ(counts(), (std::map<int, size_t>{{1, 20}, {2, 28}}));
    video.clearRegion(2);
    EXPECT_EQ(counts(), (std::map<int, size_t>{{2, 28}}));
    video.clearAllRegions();
    EXPECT_TRUE(counts().empty());
}

// A seam is given as a vertical flag plus the module whose left or top edge it lies on. Marks sit
// at both ends of that edge, on either side of it, and are cut off at the region's border. At the
// left edge x 0 the lines would be at -2 and 1, so just the one at 1 remains.
TEST_F(MirelVideoInterfaceTest, SeamMarks)
{
    video.setImageBuffer(buffer.data());
    allocate(1, 20, 20);
    grids[1] = {2, 2}; // modules 10 x 10, a = b = 2
    video.drawSeamMarks(1, {{true, 1, 0}}, 2);
    // The vertical seam at x 10 of module (1, 0): lines at x 8 and 11, points at x 9 and 10.
    EXPECT_EQ(row(0, 0, 19), "00000000222200000000");
    EXPECT_EQ(row(1, 0, 19), "00000000200200000000");
    EXPECT_EQ(row(2, 0, 19), "00000000200200000000");
    EXPECT_EQ(row(3, 0, 19), "00000000000000000000");
    EXPECT_EQ(row(9, 0, 19), "00000000222200000000");
    video.clearAllRegions();
    // The outline seam at the left edge: only its inner side.
    video.drawSeamMarks(1, {{true, 0, 1}}, 1);
    EXPECT_EQ(row(10, 0, 19), "11000000000000000000");
    EXPECT_EQ(row(12, 0, 19), "01000000000000000000");
    video.clearAllRegions();
    // A horizontal seam on the top edge of module (0, 1).
    video.drawSeamMarks(1, {{false, 0, 1}}, 1);
    EXPECT_EQ(row(8, 0, 19), "11100001110000000000");
    EXPECT_EQ(row(9, 0, 19), "10000000010000000000");
    EXPECT_EQ(row(10, 0, 19), "10000000010000000000");
    EXPECT_EQ(row(11, 0, 19), "11100001110000000000");
    // Modules of 3 pixels or less get no seam marks.
    video.clearAllRegions();
    allocate(2, 6, 6);
    grids[2] = {2, 2};
    video.drawSeamMarks(2, {{true, 1, 0}}, 1);
    EXPECT_TRUE(counts().empty());
}

// The position is a fraction of the region: (0.1, 0.2) of 100 x 100 puts the pointer's top left
// pixel at (10, 20). Its 21 rows then end at y 40, the last one checked. Erasing needs the same
// position to clear the same pixels.
TEST_F(MirelVideoInterfaceTest, PointerDrawnClippedAndErased)
{
    video.setImageBuffer(buffer.data());
    allocate(1, 100, 100);
    allocate(2, 100, 50);
    video.emitImageUpdated();
    video.drawCursor(1, QPointF(0.1, 0.2), false);
    EXPECT_FALSE(video.changed());
    EXPECT_EQ(row(20, 10, 22), "3000000000000");
    EXPECT_EQ(row(31, 10, 22), "3444444333330");
    EXPECT_EQ(row(40, 10, 22), "0000000033000");
    const std::map<int, size_t> whole = counts();
    EXPECT_EQ(whole.at(3) + whole.at(4), 126u); // of 12 x 21, the rest transparent
    video.drawCursor(1, QPointF(0.1, 0.2), true);
    EXPECT_TRUE(counts().empty());
    // At the region's right edge the pointer is clipped to the region.
    video.drawCursor(1, QPointF(0.95, 0.0), false);
    for (int y = 0; y < 30; ++y)
        EXPECT_EQ(at(100, y), 0) << y;
    EXPECT_EQ(at(95, 0), 3);
    video.drawCursor(3, QPointF(0.5, 0.5), false); // no region
}

// The image-full flag goes to MirelModeState on the main thread, after the engine thread's call
// has returned (it may be inside a change notification), and only when it differs.
TEST_F(MirelVideoInterfaceTest, OverflowFlagIsWrittenLaterOnTheMainThread)
{
    object_test::ProjectTestDatabase database;
    database.add(MISC_STATE_ARRAY_ID, std::make_unique<MirelModeState>(), mirelModeStateRef.objectId);
    // Taking the recording writer out brings back the default one, which writes to the
    // MirelModeState object.
    video.setOverflowWriter(nullptr);
    const auto full = [] { return Archive::getObject(mirelModeStateRef).as<MirelModeState>()->imageActive; };
    // A width of 5000 exceeds the image's 4246, so the allocation is refused. Joining before the
    // first check proves that the report is pending in the main thread's queue rather than merely
    // late.
    std::thread engine([this] { allocate(1, 5000, 10); });
    engine.join();
    EXPECT_FALSE(full());
    QCoreApplication::processEvents();
    EXPECT_TRUE(full());
    release(1, 5000, QPoint(0xFFFF, 0xFFFF));
    QCoreApplication::processEvents();
    EXPECT_FALSE(full());
    // Without the state object nothing is written and nothing fails.
    {
        Archive::EditTransaction transaction;
        Archive::removeObject(MISC_STATE_ARRAY_ID, Archive::getObject(mirelModeStateRef));
        transaction.commit();
    }
    allocate(2, 5000, 10);
    QCoreApplication::processEvents();
}

// Region changes and image clears on an engine thread while the main thread draws and copies the
// buffer as the transfer does: each is under the interface's lock (ThreadSanitizer checks it).
TEST_F(MirelVideoInterfaceTest, EngineThreadCallsAndMainThreadDrawingAndTransfersExclude)
{
    video.setImageBuffer(buffer.data());
    std::vector<uchar> device(MirelImage::Bytes);
    std::atomic<bool> stop{false};
    // Ids 100 to 106 are used in turn, and the release names the id three further on. Id 100,
    // allocated in round 0, is thus named in round 4, as (4 + 3) % 7 is 0, so several regions
    // exist at once.
    std::thread engine([&] {
        for (int round = 0; round < 200; ++round) {
            quint16 x = 0xFFFF;
            quint16 y = 0xFFFF;
            video.allocateRegion(100 + round % 7, 64, 32, x, y);
            if (round % 5 == 0)
                video.clearImage();
            video.releaseRegion(100 + (round + 3) % 7, 64, 32, x, y);
        }
        stop = true;
    });
    quint16 x = 0xFFFF;
    quint16 y = 0xFFFF;
    video.allocateRegion(1, 64, 64, x, y);
    int transfers = 0;
    // The second condition guarantees one pass even when the engine thread finishes before the
    // loop starts.
    while (!stop || transfers == 0) {
        video.clearRegion(1);
        video.drawFixtureCorners(1, 2);
        video.drawCursor(1, QPointF(0.5, 0.5), false);
        {
            // The guard holds the lock for the copy alone. Its scope ends before events are
            // processed, so the engine thread is not kept waiting during them.
            const auto image = video.lockImage();
            std::memcpy(device.data(), buffer.data(), buffer.size());
        }
        ++transfers;
        QCoreApplication::processEvents();
    }
    engine.join();
    QCoreApplication::processEvents();
    EXPECT_GT(updates, 0);
    EXPECT_GT(transfers, 0);
}

} // namespace
