#include "mirel/MirelImageRedraw.h"

#include "mirel/MirelImage.h"
#include "mirel/MirelVideoInterface.h"

#include "zentavo_objects/MirelModeState.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using Counts = std::map<int, size_t>;
using Seam = MirelImageRedraw::SeamItem;
using Module = MirelImageRedraw::ModuleItem;

MirelFixtureShape shapeAt(double x, double y, double width, double height)
{
    MirelFixtureShape shape;
    shape.size = QSizeF(width, height);
    shape.transform = QTransform::fromTranslate(x, y);
    shape.inverse = shape.transform.inverted();
    shape.outline = shape.transform.map(QPolygonF(QRectF(0, 0, width, height)));
    shape.bounds = shape.outline.boundingRect();
    shape.dirty = true;
    shape.clear = true;
    return shape;
}

// Two fixtures of 40 x 20 pixels on a canvas of one unit per pixel: 1 at (0, 0), 2 at (100, 0);
// four by two modules of 10 x 10.
class MirelImageRedrawTest : public ::testing::Test
{
protected:
    MirelImageRedrawTest() : buffer(MirelImage::Bytes, 0), video(MirelVideoInterface::instance()), redraw(video)
    {
        MirelImage::initialise(buffer.data());
        video.resetRegions();
        video.setOverflowWriter([](bool) {});
        video.setModuleGridLookup([](quint32) { return MirelVideoInterface::ModuleGrid{4, 2}; });
        video.setImageBuffer(buffer.data());
        for (quint32 id : {1u, 2u}) {
            quint16 x = 0xFFFF;
            quint16 y = 0xFFFF;
            video.allocateRegion(id, 40, 20, x, y);
        }
        shapes[1] = shapeAt(0, 0, 40, 20);
        shapes[2] = shapeAt(100, 0, 40, 20);
        state.imageEnabled = true;
        state.cursorPoint = QPointF(1000, 1000); // away from both fixtures
        video.emitImageUpdated();
        connection = QObject::connect(&video, &MirelVideoInterface::imageUpdated, [this] { ++updates; });
        source = [this](quint32 id) { return marks[id]; };
    }

    ~MirelImageRedrawTest() override
    {
        QObject::disconnect(connection);
        video.setImageBuffer(nullptr);
        video.resetRegions();
        QCoreApplication::processEvents();
        video.setOverflowWriter(nullptr);
        video.setModuleGridLookup(nullptr);
    }

    void run() { redraw.redraw(state, shapes, source, 1.0); }

    uchar at(int x, int y) const { return buffer[MirelImage::PixelOffset + size_t(y) * MirelImage::Width + size_t(x)]; }
    Counts counts() const
    {
        Counts histogram;
        for (size_t i = MirelImage::PixelOffset; i < buffer.size(); ++i)
            if (buffer[i])
                ++histogram[buffer[i]];
        return histogram;
    }
    std::string row(int y, int x0, int x1) const
    {
        std::string text;
        for (int x = x0; x <= x1; ++x)
            text += char('0' + at(x, y));
        return text;
    }

    std::vector<uchar> buffer;
    MirelVideoInterface &video;
    MirelImageRedraw redraw;
    MirelImageRedraw::State state;
    std::map<quint32, MirelFixtureShape> shapes;
    std::map<quint32, MirelImageRedraw::Marks> marks;
    MirelImageRedraw::MarkSource source;
    QMetaObject::Connection connection;
    int updates = 0;
};

TEST_F(MirelImageRedrawTest, SeamModes)
{
    // vertical, column, row, selected, highlighted, on a panel edge
    marks[1].seams = {
        {true, 1, 0, true, false, false}, // inside: 16 pixels
        {true, 0, 1, true, false, true}, // left edge: its inner side, 8 pixels
        {false, 2, 1, false, true, false}, // inside: 16 pixels
        {false, 2, 0, false, true, true}, // top edge: 8 pixels
        {true, 3, 1, false, false, false}, // plain: drawn in 0
    };
    struct Case
    {
        quint32 mode;
        Counts expected;
    };
    const std::vector<Case> cases = {
        {4, {{1, 24}}}, // a selected vertical seam inside the fixture is drawn in 0
        {8, {{2, 24}}},
        {16, {{1, 8}, {2, 8}}}, // the selected vertical edge seam in 2, the highlighted top one in 1
        {32, {{1, 8}, {2, 8}}},
        {60, {{1, 24}, {2, 24}}},
    };
    for (const Case &c : cases) {
        state.adjustmentMode = c.mode;
        shapes[1].dirty = true;
        shapes[1].clear = true;
        const int before = updates;
        run();
        EXPECT_EQ(counts(), c.expected) << c.mode;
        EXPECT_EQ(updates, before + 1) << c.mode;
        if (c.mode & 8) {
            EXPECT_EQ(row(0, 6, 13), "00222200");
            EXPECT_EQ(row(1, 6, 13), "00200200");
            EXPECT_EQ(row(3, 6, 13), "00000000");
            EXPECT_EQ(row(12, 0, 3), "0200");
        }
        if (c.mode & 4) {
            EXPECT_EQ(row(8, 18, 31), "00111000011100");
            EXPECT_EQ(row(9, 18, 31), "00100000000100");
            EXPECT_EQ(row(1, 18, 31), "00111000011100");
        }
    }
    // Nothing dirty, nothing moved: no transfer.
    const int before = updates;
    run();
    EXPECT_EQ(updates, before);
}

TEST_F(MirelImageRedrawTest, ModuleAndFixtureModes)
{
    marks[1].modules = {{0, 0, true, false}, {2, 1, false, true}, {3, 0, false, false}};
    marks[2].fixtureSelected = true;
    state.adjustmentMode = 1;
    run();
    // Five pixels per corner of a 10 x 10 module.
    EXPECT_EQ(counts(), (Counts{{1, 20}, {2, 20}}));
    EXPECT_EQ(row(0, 0, 9), "2220000222");
    EXPECT_EQ(row(10, 20, 29), "1110000111");

    state.adjustmentMode = 2;
    video.clearImage();
    shapes[1].dirty = shapes[2].dirty = true;
    run();
    // Region 2 at x 40: a = 8, b = 4.
    EXPECT_EQ(counts(), (Counts{{2, 52}}));
    EXPECT_EQ(row(0, 40, 79), "2222222220000000000000000000000222222222");
    EXPECT_EQ(row(4, 40, 79), "2000000000000000000000000000000000000002");
    EXPECT_EQ(row(5, 40, 79), std::string(40, '0'));
}

TEST_F(MirelImageRedrawTest, PointerDrawnMovedAndHidden)
{
    state.adjustmentMode = 0; // no marks: only the pointer
    state.cursorPoint = QPointF(5, 4);
    run();
    EXPECT_EQ(at(5, 4), 3);
    const Counts pointer = counts();
    // Rows 4 to 19 of the region: the pointer's last five rows are clipped.
    EXPECT_EQ(pointer.at(3) + pointer.at(4), 126u - 19u);
    // Moved into fixture 2 (at canvas 100): erased in 1, drawn at its region's (10, 2).
    state.cursorPoint = QPointF(110, 2);
    run();
    EXPECT_EQ(at(5, 4), 0);
    EXPECT_EQ(at(50, 2), 3);
    const Counts moved = counts();
    EXPECT_EQ(moved.at(3) + moved.at(4), 126u - 10u);
    state.cursorHidden = true;
    run();
    EXPECT_TRUE(counts().empty());
}

TEST_F(MirelImageRedrawTest, BandCrossingAndContainingFixtures)
{
    state.adjustmentMode = 0;
    state.cursorHidden = true;
    state.bandActive = true;
    state.cursorPoint = QPointF(-10, -5);
    run();
    EXPECT_EQ(state.bandAnchor, QPointF(-10, -5));
    state.cursorPoint = QPointF(20, 30);
    run();
    // Only the band's right edge crosses fixture 1: x 20 from y 0 to 20 (region column 20 of 0 .. 39
    // across 40 units, rows 0 .. 19).
    EXPECT_EQ(counts(), (Counts{{1, 20}}));
    EXPECT_EQ(at(20, 0), 1);
    EXPECT_EQ(at(20, 19), 1);
    state.cursorPoint = QPointF(20, 10);
    run();
    // Now also its bottom edge, y 10 from x 0 to 20; the old pieces are erased first.
    EXPECT_EQ(counts(), (Counts{{1, 21 + 10}}));
    EXPECT_EQ(at(0, 10), 1);
    EXPECT_EQ(at(20, 11), 0);
    EXPECT_EQ(at(21, 10), 0);
    // A band containing both fixtures: no band lines, the old ones erased.
    state.cursorPoint = QPointF(150, 40);
    run();
    EXPECT_TRUE(counts().empty());
    EXPECT_FALSE(shapes[1].hasBand);
    EXPECT_TRUE(shapes[1].hadBand);
}

TEST_F(MirelImageRedrawTest, DisabledImageClearsEveryRegionAndKeepsThePreviousPoint)
{
    marks[1].fixtureSelected = true;
    state.adjustmentMode = 2;
    state.cursorPoint = QPointF(5, 4);
    run();
    EXPECT_FALSE(counts().empty());
    const int before = updates;
    state.imageEnabled = false;
    state.cursorPoint = QPointF(110, 2);
    run();
    EXPECT_TRUE(counts().empty());
    EXPECT_EQ(updates, before + 1);
    // Enabled again: the pointer is erased from where it was last drawn.
    MirelImageRedraw::setImageEnabled(state, shapes, true);
    EXPECT_TRUE(shapes[1].dirty && shapes[1].clear && shapes[2].dirty);
    std::fill(buffer.begin() + MirelImage::PixelOffset, buffer.end(), 0);
    buffer[MirelImage::PixelOffset + 4 * MirelImage::Width + 5] = 9;
    run();
    EXPECT_EQ(at(5, 4), 0);
    EXPECT_EQ(at(50, 2), 3);
}

TEST(MirelImageRedrawRules, ModeStateChangeCountsAMissingObjectAsClear)
{
    MirelModeState on;
    on.modeActive = true;
    MirelModeState off;
    MirelModeState onWithImage = on;
    onWithImage.imageActive = true;
    EXPECT_EQ(MirelImageRedraw::modeActiveChange(&off, &on), std::optional<bool>(true));
    EXPECT_EQ(MirelImageRedraw::modeActiveChange(&on, &off), std::optional<bool>(false));
    EXPECT_EQ(MirelImageRedraw::modeActiveChange(&on, &onWithImage), std::nullopt);
    EXPECT_EQ(MirelImageRedraw::modeActiveChange(nullptr, &on), std::optional<bool>(true));
    EXPECT_EQ(MirelImageRedraw::modeActiveChange(&on, nullptr), std::optional<bool>(false));
    EXPECT_EQ(MirelImageRedraw::modeActiveChange(nullptr, &off), std::nullopt);
    EXPECT_EQ(MirelImageRedraw::modeActiveChange(nullptr, nullptr), std::nullopt);
}

TEST(MirelImageRedrawRules, BandPiecesOfARotatedFixture)
{
    // 40 x 20 turned by 90 degrees about the origin and moved to (100, 0): canvas x 80..100, y 0..40.
    MirelFixtureShape shape = shapeAt(0, 0, 40, 20);
    shape.transform = QTransform().translate(100, 0).rotate(90);
    shape.inverse = shape.transform.inverted();
    shape.outline = shape.transform.map(QPolygonF(QRectF(0, 0, 40, 20)));
    shape.bounds = shape.outline.boundingRect();
    MirelImageRedraw::clipBand(shape, QRectF(90, 10, 50, 50));
    // The top edge y 10 from x 90 to 100 and the left edge x 90 from y 10 to 40.
    ASSERT_EQ(shape.bandSegments.size(), 2u);
    const QLineF top = shape.bandSegments[0];
    EXPECT_NEAR(top.x1(), 0.25, 1e-9);
    EXPECT_NEAR(top.y1(), 0.5, 1e-9);
    EXPECT_NEAR(top.x2(), 0.25, 1e-9);
    EXPECT_NEAR(top.y2(), 0.0, 1e-9);
    MirelImageRedraw::clipBand(shape, QRectF(200, 10, 5, 5));
    EXPECT_TRUE(shape.bandSegments.empty());
}

} // namespace
