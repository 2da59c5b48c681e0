// The Mirel interface on a project database against recording hooks: the bytes of every request,
// one hand-over per request, the shape table following the project, and the seam link
// transmission with reads answered from a table.

#include "mirel/tests/MirelTestProject.h"

#include "mirel/MirelImage.h"
#include "mirel/MirelVideoInterface.h"
#include "zentavo_objects/MirelModeState.h"

#include "command_helpers/GeometryCache.h"
#include "topology/PanelTopology.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <tuple>

namespace {

using namespace mirel_test;

// Drives a MirelInterface through project edits and direct calls, then compares what it handed
// over with literal strings. Edits go into the project database, reach the interface through the
// change dispatch, and any resulting requests end up as text in the recording hooks, which the
// tests empty between steps. Adjacency manager, mode cache and video interface are singletons that
// outlive a test, so they are reset around the tests that use them. Expected strings show node
// addresses in decimal: 0x1000 appears as 4096 and 0x2000 as 8192.
constexpr quint64 LeftNode = 0x1000;
constexpr quint64 RightNode = 0x2000;

// Counts the queued calls (redraws) that reach the interface.
class QueuedCalls : public QObject
{
public:
    // The target must outlive the setup call only; Qt drops an event filter by itself when either
    // object is destroyed.
    explicit QueuedCalls(QObject *target) { target->installEventFilter(this); }
    // Returning false lets the event travel on, so a counted call still runs in the target.
    // MetaCall covers any queued slot or functor call to that object, not redraws alone; direct
    // calls never pass through here.
    bool eventFilter(QObject *, QEvent *event) override
    {
        count += event->type() == QEvent::MetaCall;
        return false;
    }
    // Pending events are delivered first, because a queued call is counted on delivery and not
    // when it is posted. The counter then restarts, so a result covers the time since the previous
    // take().
    int take()
    {
        QCoreApplication::processEvents();
        const int n = count;
        count = 0;
        return n;
    }
    int count = 0;
};

// Two equal fixtures stand edge to edge: the left one covers x 0 to 64, the right one starts at x
// 64, and each has a node address of its own.
class MirelInterfaceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both singletons may still hold entries of an earlier test, whose fixture ids can recur
        // in the new database, so they are emptied before any object is added.
        MirelModeCache::instance().clear();
        MirelAdjacencyManager::instance()->reset();
        addProjectObjects();
        // 2 columns x 3 rows: vertical seam (1, 2) has the local number 1 x 3 + 2 = 5 and the
        // index 1 + 2 x 3 = 7; horizontal seam (0, 0) is number 9, index 0.
        type = addTemplate(2, 3, 64, 96);
        left = addFixture({type, QPointF(0, 0), 0.0, 0, LeftNode});
        right = addFixture({type, QPointF(64, 0), 0.0, 0, RightNode});
    }
    void TearDown() override
    {
        MirelAdjacencyManager::instance()->reset();
        MirelModeCache::instance().clear();
    }

    // Packs fixture and local seam number into one item number, with 1024 numbers per fixture.
    // Within a fixture the vertical seams come first, counted column by column, and the horizontal
    // ones follow: a 2 x 3 panel has 3 x 3 = 9 vertical seams, 0 to 8, so 9 is the first
    // horizontal one.
    qint32 seamOf(quint32 fixture, qint32 local) const { return qint32(fixture) * 1024 + local; }
    // Module numbers start above the seam numbers: 2252800 is 2200 x 1024, the first value that
    // fixture ids below 2200 cannot reach as a seam. Each fixture has 256 numbers here, again
    // counted down the columns.
    qint32 moduleOf(quint32 fixture, qint32 local) const { return 2252800 + qint32(fixture) * 256 + local; }
    // Hands out the recorded calls and leaves the list empty, so the next comparison sees new
    // calls only. The explicit clear() is needed because a moved-from vector has no specified
    // content.
    std::vector<std::string> take()
    {
        std::vector<std::string> calls = std::move(hooks.calls);
        hooks.calls.clear();
        return calls;
    }

    // Declaration order matters from here on: the interface receives the address of the topology
    // and the dispatch that of the interface, so each must be constructed after the object it
    // points to. Destruction runs in reverse.
    object_test::ProjectTestDatabase database{mirelArrays()};
    PanelTopology topology;
    MirelInterface mirel{&topology};
    ChangeDispatch dispatch{&mirel};
    RecordingHooks hooks;
    Archive::ObjectId type = 0;
    quint32 left = 0;
    quint32 right = 0;
};

using Calls = std::vector<std::string>;

TEST_F(MirelInterfaceTest, WritesTheSelectedSeams)
{
    // One vertical and one horizontal seam are selected together, so each case shows both
    // parameter ids of a type, for example 606 for the vertical and 604 for the horizontal seam
    // with type 12.
    select(left, {seamOf(left, 5), seamOf(left, 9)});
    struct Case
    {
        qint32 value;
        quint16 type;
        Calls expected;
    };
    // The value goes out as its low 16 bits: -1 becomes ffff, and 70000, which is 0x11170, becomes
    // 1170 without being clamped. Types 14 and 0 have no seam parameter and cause no hand-over at
    // all, not an empty one.
    for (const Case &c : std::vector<Case>{{5, 12, {"lists 4096: {606,7}=0005 {604,0}=0005"}},
                                           {-1, 12, {"lists 4096: {606,7}=ffff {604,0}=ffff"}},
                                           {70000, 12, {"lists 4096: {606,7}=1170 {604,0}=1170"}},
                                           {3, 11, {"lists 4096: {513,7}=0003 {512,0}=0003"}},
                                           {3, 13, {"lists 4096: {607,7}=0003 {605,0}=0003"}},
                                           {3, 14, {}},
                                           {3, 0, {}}}) {
        mirel.applySeamAdjustment(c.value, c.type);
        EXPECT_EQ(take(), c.expected) << c.value << " type " << c.type;
    }
    // Seams of two fixtures: one hand-over with both nodes.
    select(right, {seamOf(right, 0)});
    mirel.applySeamAdjustment(1, 11);
    EXPECT_EQ(take(), (Calls{"lists 4096: {513,7}=0001 {512,0}=0001 8192: {513,0}=0001"}));
    // A target whose fixture is gone is skipped, the others are written.
    removeObject(FIXTURE_ARRAY_ID, left);
    mirel.applySeamAdjustment(1, 11);
    EXPECT_EQ(take(), (Calls{"lists 8192: {513,0}=0001"}));
}

TEST_F(MirelInterfaceTest, WritesTheModuleTargetsOfTheAdjustmentMode)
{
    // Local number 4 is column 1, row 1, since 1 x 3 + 1 = 4. The right fixture has no single
    // module selected but is selected as a whole, which has no effect until the mode includes
    // whole panels.
    select(left, {moduleOf(left, 4)});
    select(right, {}, true);
    // Seams only (the default): no module writes of any kind.
    EXPECT_EQ(mirel.adjustmentMode(), 0x3Cu);
    mirel.applyModuleAdjustment(1, 5, 0, 0, 0);
    mirel.resetAdjustment(5, 0, 0, 0);
    mirel.reset(false);
    EXPECT_EQ(take(), Calls{});

    // Modules: the selected ones; module (1, 1) has the index 1 + 1 x 2 = 3.
    mirel.setAdjustmentMode(1);
    struct Case
    {
        qint32 type, red, green, blue;
        const char *pid; // nullptr: nothing written
    };
    // Types 0, 1 and 2 pick their parameter by colour, and the colour must be exactly one of the
    // six primaries and secondaries; white or a component of 256 matches none and nothing is sent.
    // Types 3, 5 and 10 ignore the colour, even a component of -1. The value -2 is sent as fffe.
    for (const Case &c : std::vector<Case>{{1, 0, 255, 255, "568"}, // saturation of cyan
                                           {1, 255, 255, 255, nullptr}, // white is none of the six
                                           {0, 255, 0, 0, "558"},
                                           {2, 255, 255, 0, "575"},
                                           {2, 256, 0, 0, nullptr},
                                           {5, -1, 7, 9, "556"}, // no colour needed
                                           {3, 0, 0, 0, "554"},
                                           {10, 0, 0, 0, "553"},
                                           {11, 0, 0, 0, nullptr}}) {
        mirel.applyModuleAdjustment(-2, quint16(c.type), c.red, c.green, c.blue);
        EXPECT_EQ(take(), c.pid ? Calls{"lists 4096: {" + std::string(c.pid) + ",3}=fffe"} : Calls{})
            << "type " << c.type << " (" << c.red << "," << c.green << "," << c.blue << ")";
    }
    struct ResetCase
    {
        qint32 type, red, green, blue;
        Calls expected;
    };
    // A reset writes zero to ids other than those used for adjusting: type 2 goes to 542 for
    // magenta here, while the adjustment of the same type went to 575 for yellow. Unknown types,
    // negative ones included, send nothing.
    for (const ResetCase &c : std::vector<ResetCase>{{2, 255, 0, 255, {"lists 4096: {542,3}=0000"}},
                                                     {4, 0, 0, 0, {"lists 4096: {525,3}=0000"}},
                                                     {7, 0, 0, 0, {"lists 4096: {520,3}=0000"}},
                                                     {14, 0, 0, 0, {}},
                                                     {-1, 0, 0, 0, {}}}) {
        mirel.resetAdjustment(c.type, c.red, c.green, c.blue);
        EXPECT_EQ(take(), c.expected) << "reset type " << c.type;
    }
    // The same call sent nothing while the mode covered seams only; with modules active it is a
    // single write of 581 per selected module.
    mirel.reset(false);
    EXPECT_EQ(take(), (Calls{"lists 4096: {581,3}=0000"}));

    // Whole panels take precedence: every module of the selected fixture item.
    mirel.setAdjustmentMode(3);
    mirel.applyModuleAdjustment(1, 7, 0, 0, 0);
    EXPECT_EQ(take(),
              (Calls{"lists 8192: {550,0}=0001 {550,2}=0001 {550,4}=0001 {550,1}=0001 {550,3}=0001 "
                     "{550,5}=0001"}));
}

TEST_F(MirelInterfaceTest, ResetsFinalisesAndSwitchesModes)
{
    select(left, {seamOf(left, 5), seamOf(left, 9)});
    // A seam reset also uses ids of its own: type 13 was written to 607 and 605 but is reset
    // through 603 and 601.
    mirel.resetAdjustment(13, 0, 0, 0);
    EXPECT_EQ(take(), (Calls{"lists 4096: {603,7}=0000 {601,0}=0000"}));
    mirel.resetAdjustment(11, 0, 0, 0);
    EXPECT_EQ(take(), (Calls{"lists 4096: {511,7}=0000 {510,0}=0000"}));
    // The reset of seams touches the luminance only.
    mirel.reset(true);
    EXPECT_EQ(take(), (Calls{"lists 4096: {511,7}=0000 {510,0}=0000"}));

    // This fixture belongs to the project but has no address to send to, so the project-wide calls
    // below must pass over it and still reach the other two.
    const quint32 dark = addFixture({type, QPointF(500, 0)}); // no node address
    Q_UNUSED(dark);
    // The finalising call ignores the selection: the right fixture has nothing selected and is
    // written too. The flag chooses between the values 00ff and 0001 of the same parameter.
    mirel.finaliseAdjustment(false);
    EXPECT_EQ(take(), (Calls{"lists 4096: {590,0}=00ff 8192: {590,0}=00ff"}));
    mirel.finaliseAdjustment(true);
    EXPECT_EQ(take(), (Calls{"lists 4096: {590,0}=0001 8192: {590,0}=0001"}));

    // An empty fixture list means all fixtures with a node address. The second member chooses
    // parameter 516 or 580, and for 516 a value of 1 is sent as 0100, with the 1 in the first of
    // the two bytes.
    mirel.sendModeParameter({{}, true, 1});
    EXPECT_EQ(take(), (Calls{"lists 4096: {516,0}=0100 8192: {516,0}=0100"}));
    mirel.sendModeParameter({{right}, false, 0});
    EXPECT_EQ(take(), (Calls{"lists 8192: {580,0}=0000"}));
    // A list that names only a fixture without address sends nothing; it does not fall back to all
    // fixtures as the empty list does.
    mirel.sendModeParameter({{dark}, false, 1});
    EXPECT_EQ(take(), Calls{});
}

TEST_F(MirelInterfaceTest, StoresThePointerOfARedrawOnlyWhenItCanBeDrawn)
{
    MirelRedrawRequest request;
    request.cursorPoint = QPointF(10, 20);
    request.cursorPitch = 2.0;
    request.bandActive = true;
    request.cursorHidden = true;
    mirel.redraw(request);
    EXPECT_EQ(mirel.cursorPoint(), QPointF(10, 20));
    EXPECT_EQ(mirel.cursorPitch(), 2.0);
    // The previous pitch is still -1 after the first accepted request; it takes over the old pitch
    // only when a later request is accepted.
    EXPECT_EQ(mirel.previousPitch(), -1.0);
    EXPECT_TRUE(mirel.bandActive());
    EXPECT_TRUE(mirel.cursorHidden());

    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Points with a negative, infinite or NaN coordinate, or one beyond the range of a 32-bit int
    // such as 3e9, are refused. The request's pitch of -1 is not stored either, and the previous
    // pitch does not advance, so a refused request cannot disturb the stored pointer state.
    for (const QPointF &refused :
         {QPointF(-1, 20), QPointF(inf, 20), QPointF(20, inf), QPointF(nan, 0), QPointF(1e30, 5), QPointF(5, 3e9)}) {
        request.cursorPoint = refused;
        request.cursorPitch = -1.0;
        mirel.redraw(request);
        EXPECT_EQ(mirel.cursorPoint(), QPointF(10, 20)) << refused.x() << "," << refused.y();
        EXPECT_EQ(mirel.cursorPitch(), 2.0);
        EXPECT_EQ(mirel.previousPitch(), -1.0);
    }
    // Both ends of the accepted range in one point: 0 and 2147483647, the largest 32-bit int. The
    // pitch of 2 moves to the previous pitch as 3 is stored.
    request.cursorPoint = QPointF(0, 2147483647.0);
    request.cursorPitch = 3.0;
    request.bandActive = false;
    mirel.redraw(request);
    EXPECT_EQ(mirel.cursorPoint(), QPointF(0, 2147483647.0));
    EXPECT_EQ(mirel.cursorPitch(), 3.0);
    EXPECT_EQ(mirel.previousPitch(), 2.0);
    EXPECT_FALSE(mirel.bandActive());
    // Nothing reaches the panels.
    EXPECT_EQ(take(), Calls{});
}

TEST_F(MirelInterfaceTest, KeepsTheShapesInStepWithTheProject)
{
    edit<CanvasProperties>(canvasPropertiesRef, [](CanvasProperties &c) {
        c.interpolated = true;
        c.pixelPitch = 2.0;
    });
    QueuedCalls redraws(&mirel);
    // Setting up the fixtures and the canvas may have queued calls; they are drained here so the
    // later counts start from zero.
    redraws.take();
    // The table is emptied before the rebuild so that both shapes are made anew with the pitch of
    // 2, not kept from when the fixtures were added.
    mirel.clear();
    mirel.rebuildShapes();
    ASSERT_EQ(mirel.shapes().size(), 2u);
    const MirelFixtureShape &shape = mirel.shapes().at(right);
    EXPECT_EQ(shape.pitch, 2.0);
    EXPECT_EQ(shape.size, QSizeF(64, 96));
    EXPECT_TRUE(shape.dirty && shape.clear);

    // A move rebuilds with the pitch the shape was made with.
    edit<CanvasProperties>(canvasPropertiesRef, [](CanvasProperties &c) { c.pixelPitch = 3.0; });
    moveFixture(right, QPointF(100, 10));
    EXPECT_EQ(mirel.shapes().at(right).pitch, 2.0);
    EXPECT_EQ(mirel.shapes().at(right).bounds, QRectF(100, 10, 64, 96));
    EXPECT_EQ(mirel.shapes().at(right).inverse.map(QPointF(100, 10)), QPointF(0, 0));

    // Layers: a visibility change marks its fixtures and queues one redraw; a rename only queues.
    EXPECT_EQ(redraws.take(), 0);
    edit<Layer>(LAYER_ARRAY_ID, 0, [](Layer &layer) { layer.visible = false; });
    EXPECT_EQ(redraws.take(), 1);
    edit<Layer>(LAYER_ARRAY_ID, 0, [](Layer &layer) { layer.name = QStringLiteral("rear"); });
    EXPECT_EQ(redraws.take(), 1);

    // A modified item marks the shape; the redraw is queued only while the image is enabled.
    select(left, {seamOf(left, 1)});
    EXPECT_EQ(redraws.take(), 0);
    // Nothing is drained between enabling the image and the next selection, so the single call
    // counted afterwards is the total for both steps.
    mirel.interrupt(true);
    EXPECT_TRUE(mirel.imageEnabled());
    select(left, {seamOf(left, 2)});
    EXPECT_EQ(redraws.take(), 1);
    mirel.interrupt(false);
    EXPECT_FALSE(mirel.imageEnabled());

    // Removing the fixture alone keeps the shape; removing its items removes it.
    removeObject(FIXTURE_ARRAY_ID, left);
    EXPECT_EQ(mirel.shapes().count(left), 1u);
    removeObject(MIREL_ITEMS_ARRAY_ID, left);
    EXPECT_EQ(mirel.shapes().count(left), 0u);

    mirel.clear();
    EXPECT_TRUE(mirel.shapes().empty());
    // Without canvas properties a rebuild yields an empty table, even though the right fixture
    // still exists.
    removeObject(MISC_ARRAY_ID, canvasPropertiesRef.objectId);
    mirel.rebuildShapes();
    EXPECT_TRUE(mirel.shapes().empty()) << "no canvas properties";
}

// The image drawn from the project: the mode cache's selection, the template's module grid and
// the shapes, on a host buffer with both fixtures placed.
TEST_F(MirelInterfaceTest, DrawsTheSelectionOfTheModeIntoTheImage)
{
    std::vector<uchar> buffer(MirelImage::Bytes, 0);
    MirelImage::initialise(buffer.data());
    MirelVideoInterface &video = MirelVideoInterface::instance();
    video.resetRegions();
    video.setOverflowWriter([](bool) {});
    // The video interface is a singleton that keeps using this local buffer, so it must be
    // detached before the test returns.
    video.setImageBuffer(buffer.data());
    // The left fixture is placed first and its region starts at the image origin, so the pixel
    // check further down can use fixture coordinates directly.
    for (quint32 id : {left, right}) {
        quint16 x = 0xFFFF;
        quint16 y = 0xFFFF;
        video.allocateRegion(id, 64, 96, x, y);
    }
    int transfers = 0;
    const auto connection = QObject::connect(&video, &MirelVideoInterface::imageUpdated, [&] { ++transfers; });
    const auto valueCount = [&](uchar value) {
        return size_t(std::count(buffer.begin() + MirelImage::PixelOffset, buffer.end(), value));
    };
    // A pointer far from both fixtures keeps its own pixels out of the image, so the counts below
    // see seam marks only.
    MirelRedrawRequest away;
    away.cursorPoint = QPointF(1000, 1000);
    mirel.redraw(away);
    // No request colour (-1): the palette stays; pure green: highlighted marks show white.
    EXPECT_EQ(MirelImage::paletteEntry(buffer.data(), 0), 0xFFFFFFu);
    // Entry 0 takes the requested colour. Entry 1 turns white, as a green highlight would not show
    // on a green ground.
    away.red = 0;
    away.green = 255;
    away.blue = 0;
    mirel.redraw(away);
    EXPECT_EQ(MirelImage::paletteEntry(buffer.data(), 0), 0x00FF00u);
    EXPECT_EQ(MirelImage::paletteEntry(buffer.data(), 1), 0xFFFFFFu);
    // One component out of range rejects the whole colour: the valid red of 10 is not applied
    // either.
    away.green = 256;
    away.red = 10;
    mirel.redraw(away);
    EXPECT_EQ(MirelImage::paletteEntry(buffer.data(), 0), 0x00FF00u);
    // Vertical seam (1, 2) of the left fixture: modules of 32 x 32, marks of 7 pixels.
    select(left, {seamOf(left, 5)});
    // The drawing happens inside these calls, not through the event loop: the pixels are counted
    // right after them with no events processed. Bit 8 shows vertical seams, bit 4 horizontal
    // ones.
    mirel.setAdjustmentMode(8);
    mirel.interrupt(true);
    // The mark consists of four strokes of 7 pixels, two at each end of the seam, and two joining
    // pixels per end, which makes 4 x 7 + 4 = 32. The seam lies at x 32 and begins at y 64, so
    // (31, 64) is the pixel left of it in the top row.
    EXPECT_EQ(valueCount(2), 4u * 7u + 4u);
    EXPECT_EQ(buffer[MirelImage::PixelOffset + 64 * MirelImage::Width + 31], 2); // (31, 64)
    EXPECT_GE(transfers, 1);
    // Horizontal seams only: cleared, and nothing dirty to draw again.
    mirel.setAdjustmentMode(4);
    EXPECT_EQ(valueCount(2), 0u);
    // The mode change has already redrawn the fixtures, so a further redraw finds no dirty shape
    // and must not cause a transfer.
    const int before = transfers;
    mirel.redrawImage();
    EXPECT_EQ(transfers, before);
    // A missing old object counts as the flag clear.
    MirelModeState off;
    // Null and a clear flag count as equal in either order, so neither call touches the enabled
    // image. Only the pair with differing modeActive below switches it off.
    mirel.onMirelModeStateChange(nullptr, &off);
    EXPECT_TRUE(mirel.imageEnabled());
    mirel.onMirelModeStateChange(&off, nullptr);
    EXPECT_TRUE(mirel.imageEnabled());
    MirelModeState on;
    on.modeActive = true;
    mirel.onMirelModeStateChange(&on, &off);
    EXPECT_FALSE(mirel.imageEnabled());
    // Cleanup matters since the lambda refers to a local counter and the singleton to the local
    // buffer. Events are processed while the overflow writer is still set. The checks above are
    // EXPECTs, which do not leave the function; an ASSERT among them would skip these lines on
    // failure.
    QObject::disconnect(connection);
    video.setImageBuffer(nullptr);
    video.resetRegions();
    QCoreApplication::processEvents();
    video.setOverflowWriter(nullptr);
}

TEST_F(MirelInterfaceTest, RebuildsTheMembersOfAGroupWhosePlacementChanged)
{
    // Membership is recorded on both sides, in the group's bit set and in the fixture's groupId,
    // and the preset supplies offset (100, 0), anchor (10, 10) and a rotation of 10 degrees.
    Bitvector members(2200);
    members.set(right);
    const Archive::ObjectId group = addObject(GROUP_ARRAY_ID, std::make_unique<Group>(members));
    edit<Fixture>(FIXTURE_ARRAY_ID, right, [&](Fixture &f) { f.groupId = group; });
    edit<Preset>(editPresetRef, [&](Preset &p) {
        p.positionPreset->addGroupPlacement(group, QPointF(100.0, 0), QPointF(10, 10), 10.0);
    });
    mirel.rebuildShapes();
    auto transformNow = [&] { return mirel.shapes().at(right).transform; };
    auto placement = [&](const std::function<void(PositionPreset &)> &change) {
        edit<Preset>(editPresetRef, [&](Preset &p) { change(*p.positionPreset); });
    };
    struct Case
    {
        const char *what;
        std::function<void(PositionPreset &)> change;
        bool rebuilt;
    };
    // The cases build on each other. Offsets are compared with Qt's fuzzy tolerance of about one
    // part in 10^12: 100.00000000001 differs from 100 by 1e-11, below the limit of 1e-10, so
    // nothing is rebuilt, while 100.001 lies well above it. An anchor change does not trigger a
    // rebuild either, so the shape keeps its old transform until the offset case brings it up to
    // date.
    for (const Case &c :
         std::vector<Case>{{"anchor", [&](PositionPreset &p) { p.setGroupAnchorPos(group, QPointF(20, 20)); }, false},
                           {"fuzzily equal offset",
                            [&](PositionPreset &p) { p.setGroupOffset(group, QPointF(100.00000000001, 0)); }, false},
                           {"offset", [&](PositionPreset &p) { p.setGroupOffset(group, QPointF(100.001, 0)); }, true},
                           {"rotation", [&](PositionPreset &p) { p.setGroupRotation(group, 10.0000001); }, true}}) {
        const QTransform before = transformNow();
        placement(c.change);
        // The expected transform is computed afresh from the geometry cache. It differs from the
        // shape's old one in each case, which proves that an unchanged shape comes from a skipped
        // rebuild and not from an edit without effect.
        const auto fixture = Archive::getObject(FIXTURE_ARRAY_ID, right);
        const QTransform now = GeometryCache::instance().fixtureTransform(*fixture.as<Fixture>(), true);
        EXPECT_NE(now, before) << c.what << ": the geometry moved";
        EXPECT_EQ(transformNow() == now, c.rebuilt) << c.what;
        EXPECT_EQ(transformNow() == before, !c.rebuilt) << c.what;
    }
}

// Two 2 x 1 fixtures side by side: the left one's right outline seam (vertical, column 2, index
// 2) pairs with the right one's left outline seam (column 0, index 0).
class MirelSeamLinkTest : public MirelInterfaceTest
{
protected:
    // Replaces the base setup instead of extending it, because the template must have a single
    // module row; the base teardown still applies. With one row, local number and index agree:
    // column 2 gives 2 x 1 + 0 = 2 for both.
    void SetUp() override
    {
        MirelModeCache::instance().clear();
        MirelAdjacencyManager::instance()->reset();
        addProjectObjects();
        type = addTemplate(2, 1, 64, 32);
        left = addFixture({type, QPointF(0, 0), 0.0, 0, LeftNode});
        right = addFixture({type, QPointF(64, 0), 0.0, 0, RightNode});
        // The link tests also need each node as a panel known to the topology, which the base
        // fixture leaves empty.
        for (const quint64 node : {LeftNode, RightNode}) {
            const Archive::ObjectId id =
                addObject(PANEL_ARRAY_ID, std::make_unique<Panel>(NodeAddress(node), FixTemplateKey()));
            topology.addDevice(*Archive::getObject(PANEL_ARRAY_ID, id).as<Panel>());
        }
    }

    // From no adjacency: the pair found and published, the get timer armed.
    void link()
    {
        MirelAdjacencyManager *manager = MirelAdjacencyManager::instance();
        manager->reset();
        forgetAdjacency();
        manager->queueAllFixtures();
        manager->finishAdjustments();
        ASSERT_EQ(adjacency().linkItems, (std::vector<qint32>{seamOf(left, 2), seamOf(right, 0)}));
        ASSERT_EQ(mirel.pendingLinkCount(), 1u);
        ASSERT_TRUE(mirel.adjacencyGetTimer().isActive());
        ASSERT_EQ(mirel.adjacencyGetTimer().interval(), 1000);
    }
    // Stores a reply as hex text, so "fffd" is the two bytes of -3. A parameter without an entry
    // counts as a failed read.
    void answer(quint64 node, quint16 id, quint16 instance, const char *hex)
    {
        hooks.values[node][PID(id, instance)] = QByteArray::fromHex(hex);
    }
};

TEST_F(MirelSeamLinkTest, ReadsBothSeamsAndWritesTheirAverage)
{
    struct Case
    {
        const char *what;
        std::vector<std::tuple<quint64, quint16, quint16, const char *>> values;
        Calls written;
    };
    // Averages are signed and rounded towards zero: -3 and 0 give -1.5 and so -1 (ffff), 3 and 4
    // give 3. Twice 32767 stays 7fff, so the sum must not overflow 16 bits. If both sides answer
    // 602 and 603, their averages go to 610 and 611: 10 and 20 give 000f. If one side lacks them,
    // the average of 511 goes to 515 instead, here 1 and 3 giving 2.
    for (const Case &c : std::vector<Case>{
             {"-3 and 0",
              {{LeftNode, 511, 2, "fffd"}, {RightNode, 511, 0, "0000"}},
              {"lists 4096: {515,2}=ffff 8192: {515,0}=ffff"}},
             {"3 and 4",
              {{LeftNode, 511, 2, "0003"}, {RightNode, 511, 0, "0004"}},
              {"lists 4096: {515,2}=0003 8192: {515,0}=0003"}},
             {"32767 twice",
              {{LeftNode, 511, 2, "7fff"}, {RightNode, 511, 0, "7fff"}},
              {"lists 4096: {515,2}=7fff 8192: {515,0}=7fff"}},
             {"three values each",
              {{LeftNode, 511, 2, "0001"},
               {LeftNode, 602, 2, "000a"},
               {LeftNode, 603, 2, "ffff"},
               {RightNode, 511, 0, "0003"},
               {RightNode, 602, 0, "0014"},
               {RightNode, 603, 0, "fffe"}},
              {"lists 4096: {610,2}=000f {611,2}=ffff 8192: {610,0}=000f {611,0}=ffff"}},
             {"three and one",
              {{LeftNode, 511, 2, "0001"},
               {LeftNode, 602, 2, "000a"},
               {LeftNode, 603, 2, "ffff"},
               {RightNode, 511, 0, "0003"}},
              {"lists 4096: {515,2}=0002 8192: {515,0}=0002"}},
             {"a value shorter than two bytes", {{LeftNode, 511, 2, "05"}, {RightNode, 511, 0, "0004"}}, {}},
             {"no answer", {}, {}}}) {
        SCOPED_TRACE(c.what);
        mirel.clear(); // the timers of the previous case stopped
        hooks.values.clear();
        for (const auto &[node, id, instance, hex] : c.values)
            answer(node, id, instance, hex);
        link();
        EXPECT_EQ(adjacency().parameterTotal, 2u);
        EXPECT_EQ(adjacency().pendingTransmission.size(), 2u);
        take();

        // The timeout handlers are called directly, which saves the wait of a second. The get
        // handler sends the reads and empties the queue; the replies stay with the hooks until
        // they are delivered.
        mirel.onAdjacencyGetTimerTimeout();
        EXPECT_EQ(take(), (Calls{"read 4096 {511,2} {602,2} {603,2}", "read 8192 {511,0} {602,0} {603,0}"}));
        EXPECT_EQ(mirel.pendingLinkCount(), 0u);
        hooks.deliverReplies();
        // Any received reply arms the set timer, a short one included; failed ones do not.
        EXPECT_EQ(mirel.adjacencySetTimer().isActive(), !c.values.empty());
        mirel.onAdjacencySetTimerTimeout();
        EXPECT_EQ(take(), c.written);
        // Both seams counted done, written or not.
        EXPECT_EQ(adjacency().parametersSent, 2u);
        EXPECT_TRUE(adjacency().pendingTransmission.empty());
    }
}

TEST_F(MirelSeamLinkTest, UnlinksSeamsThatLostTheirPartner)
{
    link();
    mirel.onAdjacencyGetTimerTimeout();
    hooks.deliverReplies();
    mirel.onAdjacencySetTimerTimeout();
    take();
    QElapsedTimer clock;
    clock.start();
    // The get timer armed by link() is still running, since its handler was called by hand. It has
    // to expire for real first, or the check below could not tell whether the edit armed it again.
    // Three seconds bound the wait.
    while (mirel.adjacencyGetTimer().isActive() && clock.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    // A change that leaves the lists as they were queues nothing.
    edit<MirelAdjacentFixtures>(mirelAdjacentFixturesRef, [](MirelAdjacentFixtures &m) { m.fixturesPending = 9; });
    EXPECT_EQ(mirel.pendingLinkCount(), 0u);
    EXPECT_FALSE(mirel.adjacencyGetTimer().isActive());

    // The gap breaks the pair. Each seam is now queued by itself, hence two unlinks where the link
    // was one entry.
    moveFixture(right, QPointF(300, 0));
    MirelAdjacencyManager::instance()->onAdjacencyTimerTimeout();
    EXPECT_EQ(adjacency().unlinkItems, (std::vector<qint32>{seamOf(right, 0), seamOf(left, 2)}));
    EXPECT_EQ(mirel.pendingUnlinkCount(), 2u);
    const quint32 sent = adjacency().parametersSent;
    // An unlink needs no read and no set timer: the get handler writes 7fff to 515 at once, one
    // call per seam, and counts both as sent.
    mirel.onAdjacencyGetTimerTimeout();
    EXPECT_EQ(take(), (Calls{"one 4096 {515,2}=7fff", "one 8192 {515,0}=7fff"}));
    EXPECT_EQ(adjacency().parametersSent, sent + 2);
    EXPECT_EQ(mirel.pendingUnlinkCount(), 0u);
}

TEST_F(MirelSeamLinkTest, AProjectClosedBeforeTheGetTimerSendsNothing)
{
    link();
    // The remote client closes and opens at once: nothing of the old project may follow.
    mirel.clear();
    EXPECT_FALSE(mirel.adjacencyGetTimer().isActive());
    EXPECT_FALSE(mirel.adjacencySetTimer().isActive());
    EXPECT_EQ(mirel.pendingLinkCount(), 0u);
    // The handlers are called although their timers were stopped, as if a timeout had already been
    // under way. With the queues emptied they must find nothing to read or write.
    mirel.onAdjacencyGetTimerTimeout();
    hooks.deliverReplies();
    mirel.onAdjacencySetTimerTimeout();
    EXPECT_EQ(take(), Calls{});

    // Unlinks queued before the close go too.
    link();
    mirel.onAdjacencyGetTimerTimeout();
    hooks.deliverReplies();
    moveFixture(right, QPointF(300, 0));
    // The set handler, which normally empties this list, is not run here, so the list is emptied
    // by hand before the manager looks for lost partners.
    edit<MirelAdjacentFixtures>(mirelAdjacentFixturesRef,
                                [](MirelAdjacentFixtures &m) { m.pendingTransmission.clear(); });
    MirelAdjacencyManager::instance()->onAdjacencyTimerTimeout();
    ASSERT_EQ(mirel.pendingUnlinkCount(), 2u);
    take();
    // Clearing has to drop the two queued unlinks as well as whatever the reads left behind, so
    // neither handler may send anything afterwards.
    mirel.clear();
    mirel.onAdjacencyGetTimerTimeout();
    mirel.onAdjacencySetTimerTimeout();
    EXPECT_EQ(take(), Calls{});
}

} // namespace
