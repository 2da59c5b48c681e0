/*
 * Feeds canvas, platform, input, video and preset state into an active area object and checks the
 * rectangle that comes out, both in canvas pixels and in scene units. The small builders at the
 * top make one piece of state each, and a fixture supplies a canvas and a known input. The tests
 * then cover which source wins, live control offsets, when the move signal fires, when snapping is
 * permitted, and how a snap to the selection reaches the preset editor. Some tests install
 * process-wide instances and must remove them before they end.
 */
#include "appengine/tools/CanvasActiveArea.h"

#include "appengine/selection/ZentavoSelectionManager.h"
#include "appengine/tools/PresetEditor.h"
#include "command_helpers/GeometryCache.h"
#include "live_control/LiveControlTracker.h"
#include "os/util/Bitvector.h"
#include "platform_definitions/VarroPlatformDefinition.h"
#include "widgets/canvas/RectConstrainers.h"
#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/LiveControlValue.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/VideoInputState.h"
#include "zentavo_objects/VideoModeState.h"
#include "zentavo_objects/VideoProperties.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QSignalSpy>

#include <memory>

namespace {

// Builds a rectangle from inclusive corners, as QRect counts them: 100 to 1059 is 960 pixels wide.
// The QRectF values in the tests give width and height instead, so the same area appears there as
// 960 by 540.
QRect areaCorners(int x1, int y1, int x2, int y2)
{
    QRect rect;
    rect.setCoords(x1, y1, x2, y2);
    return rect;
}

// The two flags are independent: the first switches the active area feature on, the second sets a
// restriction that matters only once low latency is in force, as the case table below shows.
std::shared_ptr<const PlatformDefinition> areaPlatform(bool activeArea, bool noneInLowLatency)
{
    auto definition = std::make_shared<VarroPlatformDefinition>();
    definition->features = activeArea ? PlatformFeature::SourceScaling : 0;
    definition->lowLatencyRestrictions = noneInLowLatency ? 0x4 : 0;
    return definition;
}

// With the defaults one pixel is one scene unit, so canvas and scene rectangles carry the same
// numbers.
CanvasProperties areaCanvas(int width, int height, bool interpolated = false, double pitch = 1.0)
{
    CanvasProperties canvas;
    canvas.capacity.resolution = QSize(width, height);
    canvas.interpolated = interpolated;
    canvas.pixelPitch = pitch;
    return canvas;
}

// A preset brings both a rectangle and an input key. The key matters even when the rectangle is
// not used, because the input's size then takes its place.
Preset areaPreset(const QRect &rect, VideoInputKey input)
{
    Preset preset;
    preset.activeAreaPreset = std::make_unique<ActiveAreaPreset>();
    preset.activeAreaPreset->area = rect;
    preset.videoInput = input;
    return preset;
}

// Reports the active area as controlled, as a profile assigning operations 10 to 13 does.
class ActiveAreaControlledTracker : public LiveControlTracker
{
public:
    bool isActiveAreaControlled() const override { return controlled; }
    bool controlled = true;
};

} // namespace

class CanvasActiveAreaTest : public ::testing::Test
{
protected:
    // Leaves the area with a 1920 by 1080 canvas and one 1280 by 720 input, but no platform and no
    // preset. Tests that need either must set it themselves.
    CanvasActiveAreaTest()
    {
        area.applyCanvasProperties(areaCanvas(1920, 1080));
        sdi.kind = 2;
        sdi.index = 0;
        VideoInputState input;
        input.key = sdi;
        input.resolution = QSize(1280, 720);
        area.onVideoInputStatesChanged({&input});
    }

    void showPreset(const QRect &rect, VideoInputKey input)
    {
        const Preset preset = areaPreset(rect, input);
        area.applyPreset(nullptr, preset);
    }

    CanvasActiveArea area{nullptr};
    VideoInputKey sdi;
};

// Runs each case on a fresh area, so nothing carries over from the fixture except the input key.
// With the platform feature available the preset's rectangle wins; otherwise the whole canvas is
// used for an output mode such as the test pattern, then the input's size, and finally an empty
// rectangle.
TEST_F(CanvasActiveAreaTest, WorksTheAreaOutFromItsSources)
{
    struct Case
    {
        const char *what;
        // The rows below are filled by position, so the five flags must keep this order.
        bool platformArea;
        bool noneInLowLatency;
        bool lowLatency;
        bool fullCanvas;
        bool knownInput;
        QRect effective;
        QRectF geometry;
    };
    const QRect preset = areaCorners(100, 50, 1059, 589);
    const Case cases[] = {
        {"the preset's rectangle", true, false, false, false, true, preset, QRectF(100, 50, 960, 540)},
        {"low latency that keeps the area", true, false, true, false, true, preset, QRectF(100, 50, 960, 540)},
        {"low latency takes it away: the input", true, true, true, false, true, areaCorners(0, 0, 1279, 719),
         QRectF(0, 0, 1280, 720)},
        {"no active area: the input", false, false, false, false, true, areaCorners(0, 0, 1279, 719),
         QRectF(0, 0, 1280, 720)},
        {"no active area, an output mode: the canvas", false, false, false, true, true, areaCorners(0, 0, 1919, 1079),
         QRectF(0, 0, 1920, 1080)},
        {"no active area, input unknown: empty", false, false, false, false, false, QRect(), QRectF(0, 0, 0, 0)},
    };
    for (const Case &c : cases) {
        CanvasActiveArea subject(nullptr);
        subject.applyCanvasProperties(areaCanvas(1920, 1080));
        subject.setPlatform(areaPlatform(c.platformArea, c.noneInLowLatency), false);
        VideoInputState input;
        input.key = sdi;
        // Differs from both the canvas and the preset in size, so each expected rectangle points
        // to one source.
        input.resolution = QSize(1280, 720);
        if (c.knownInput)
            subject.onVideoInputStatesChanged({&input});
        VideoProperties video;
        video.lowLatencyEnabled = c.lowLatency;
        subject.applyVideoProperties(video);
        VideoModeState mode;
        mode.testPatternEnabled = c.fullCanvas;
        subject.applyVideoModeState(mode);
        // The same rectangle is applied in every case, including those that must ignore it.
        const Preset edited = areaPreset(preset, sdi);
        subject.applyPreset(nullptr, edited);
        EXPECT_EQ(subject.effectiveRect(), c.effective) << c.what;
        EXPECT_EQ(subject.geometry(), c.geometry) << c.what;
        EXPECT_EQ(subject.activeCanvasRect(), c.effective) << c.what;
        EXPECT_EQ(subject.activeSceneRect(), c.geometry) << c.what;
    }
}

// Live values are offsets on the preset's rectangle, which is itself kept: left 100 plus 10 gives
// 110, and disabling live control brings 100 back.
TEST_F(CanvasActiveAreaTest, LiveControlMovesAndClampsTheArea)
{
    area.setPlatform(areaPlatform(true, false), false);
    showPreset(areaCorners(100, 50, 1059, 589), sdi);
    QSignalSpy moves(&area, &CanvasActiveArea::geometryChanged);
    area.setLiveValue(CanvasActiveArea::LiveLeft, 10);
    EXPECT_EQ(moves.size(), 0) << "values wait for live control to be enabled";
    area.applyLiveControlProfile(true, {});
    area.setLiveValue(CanvasActiveArea::LiveLeft, 10);
    // 960 minus 2000 is far below zero, so the width stops at 1 and the right corner equals the
    // left one, 110.
    area.setLiveValue(CanvasActiveArea::LiveWidth, -2000);
    EXPECT_EQ(area.effectiveRect(), areaCorners(110, 50, 110, 589)) << "width clamped to one pixel";
    EXPECT_EQ(area.geometry(), QRectF(110, 50, 1, 540));
    // 540 plus 5000 is cut to the canvas height of 1080.
    area.setLiveValue(CanvasActiveArea::LiveHeight, 5000);
    EXPECT_EQ(area.effectiveRect().height(), 1080) << "never above the canvas";
    area.setLiveValue(99, 5);
    EXPECT_EQ(area.effectiveRect().height(), 1080) << "other properties are ignored";
    area.applyLiveControlProfile(false, {});
    EXPECT_EQ(area.effectiveRect(), areaCorners(100, 50, 1059, 589)) << "disabled: the preset again";
    // The signal's second argument is the new scene rectangle, so the last move must lead back to
    // the preset.
    EXPECT_EQ(qvariant_cast<QRectF>(moves.last().at(1)), QRectF(100, 50, 960, 540));
}

// A move is announced when either the pixel rectangle or its scene counterpart changes, not
// whenever state is applied again.
TEST_F(CanvasActiveAreaTest, SignalsOnlyRealMoves)
{
    area.setPlatform(areaPlatform(true, false), false);
    showPreset(areaCorners(0, 0, 959, 539), sdi);
    // 960 of 1920 and 540 of 1080 are both one half. The fraction is relative to the canvas, so
    // the later change of pitch leaves it alone.
    EXPECT_EQ(area.fractionRect(), QRectF(0, 0, 0.5, 0.5));
    QSignalSpy moves(&area, &CanvasActiveArea::geometryChanged);
    area.applyCanvasProperties(areaCanvas(1920, 1080));
    EXPECT_EQ(moves.size(), 0) << "identical canvas properties";
    showPreset(areaCorners(0, 0, 959, 539), sdi);
    EXPECT_EQ(moves.size(), 0) << "the same preset rectangle";
    // The pixels stay the same, but at a pitch of 2.5 the scene size grows from 960 by 540 to 2400
    // by 1350.
    area.applyCanvasProperties(areaCanvas(1920, 1080, true, 2.5));
    ASSERT_EQ(moves.size(), 1) << "only the scale changed";
    EXPECT_EQ(qvariant_cast<QRectF>(moves.at(0).at(0)), QRectF(0, 0, 960, 540));
    EXPECT_EQ(qvariant_cast<QRectF>(moves.at(0).at(1)), QRectF(0, 0, 2400, 1350));
    EXPECT_EQ(area.fractionRect(), QRectF(0, 0, 0.5, 0.5));
    // The corners span 100 by 200 pixels, which the pitch of 2.5 turns into 250 by 500 at 25, 50.
    area.applyPipelineRect(areaCorners(10, 20, 109, 219));
    EXPECT_EQ(area.pipelineGeometry(), QRectF(25, 50, 250, 500));
    EXPECT_EQ(moves.size(), 1) << "the pipeline's rectangle is no move";
}

TEST_F(CanvasActiveAreaTest, UnknownInputGivesTheEmptyRectangle)
{
    area.setPlatform(areaPlatform(false, false), false);
    // The fixture's input is known, but no preset has named it yet, so there is no size to fall
    // back on.
    area.reload();
    EXPECT_EQ(area.effectiveRect(), QRect()) << "no input selected yet";
    QSignalSpy moves(&area, &CanvasActiveArea::geometryChanged);
    showPreset(QRect(), sdi);
    ASSERT_EQ(moves.size(), 1);
    EXPECT_EQ(area.effectiveRect(), areaCorners(0, 0, 1279, 719));
    VideoInputState lost;
    lost.key = sdi;
    // A negative size stands for an input without a usable resolution and must give an empty
    // rectangle, not one with negative extents.
    lost.resolution = QSize(-1, -1);
    area.onVideoInputStatesChanged({&lost});
    EXPECT_EQ(area.effectiveRect(), QRect());
    EXPECT_EQ(area.geometry(), QRectF(0, 0, 0, 0));
    EXPECT_EQ(moves.size(), 2);
    area.projectClosed();
    EXPECT_EQ(moves.size(), 2) << "closing emits nothing";
}

// Snapping needs a platform with the feature, no low latency restriction in force and no live
// control over the area. The actions are static, so their state is shared by all areas in the
// process.
TEST_F(CanvasActiveAreaTest, SnapPermissionAndActions)
{
    ASSERT_EQ(CanvasActiveArea::snapToSelectionAction()->text(), QStringLiteral("Snap Active Area To Selection"));
    EXPECT_EQ(CanvasActiveArea::snapToSelectionAction()->iconText(), QStringLiteral("Snap To Selection"));
    EXPECT_EQ(CanvasActiveArea::snapAction()->toolTip(), QStringLiteral("Snap active area intelligently"));
    EXPECT_EQ(CanvasActiveArea::snapAction()->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+A")));
    EXPECT_TRUE(CanvasActiveArea::snapAction()->isEnabled());

    EXPECT_FALSE(area.snapAllowed()) << "no platform";
    area.setPlatform(areaPlatform(true, true), false);
    EXPECT_TRUE(area.snapAllowed());
    VideoProperties video;
    // Required low latency counts just like the enabled flag used in the case table.
    video.lowLatencyRequired = true;
    area.applyVideoProperties(video);
    EXPECT_FALSE(area.snapAllowed()) << "low latency takes the area away";
    video.lowLatencyRequired = false;
    area.applyVideoProperties(video);
    EXPECT_TRUE(area.snapAllowed());

    ActiveAreaControlledTracker tracker;
    LiveControlTracker::setInstance(&tracker);
    LiveControlValue left;
    left.target = 0;
    left.code = CanvasActiveArea::LiveLeft;
    left.value = 7;
    // Applying a profile also subscribes its values with the tracker: the one entry under key 3
    // gives one subscription there.
    area.applyLiveControlProfile(true, {{3u, &left}});
    EXPECT_FALSE(area.snapAllowed()) << "live control owns the area";
    EXPECT_FALSE(CanvasActiveArea::snapToSelectionAction()->isEnabled());
    EXPECT_EQ(tracker.subscriptionCount(3), 1u);
    tracker.controlled = false;
    area.applyLiveControlProfile(true, {});
    EXPECT_TRUE(area.snapAllowed());
    // The tracker is a local object, so it must be unregistered before it goes out of scope.
    LiveControlTracker::setInstance(nullptr);
}

namespace {

// Places every fixture selection in one rectangle.
class FixedBoundsCache : public GeometryCache
{
public:
    QRectF fixturesBoundingRect(const Bitvector &, bool) const override { return bounds; }
    QRectF bounds;
};

} // namespace

// Snapping needs a selection, a constrainer and a selection rectangle with an area. Each is first
// shown missing, and the editor's rectangle must then stay as it was.
TEST(CanvasActiveAreaSnapTest, SnapsToTheSelectionAsAConstrainedDrag)
{
    ZentavoSelectionManager::createInstance(nullptr, nullptr);
    FixedBoundsCache cache;
    GeometryCache::install(&cache);
    PresetEditor editor;
    editor.setAspectRatioLock(AspectRatioLock::SixteenByNine);
    CanvasActiveArea area(&editor);
    area.setPlatform(areaPlatform(true, false), false);
    area.applyCanvasProperties(areaCanvas(1920, 1080));
    ActiveAreaRectConstrainer constrainer(3, QSize(1920, 1080), false, QRect());

    cache.bounds = QRectF(100, 100, 400, 100);
    area.snapToSelection();
    EXPECT_EQ(editor.activeArea(), QRect()) << "nothing selected, no constrainer: nothing";
    ZentavoSelectionManager::instance()->selectFixture(5, SelectionManager::Select);
    EXPECT_FALSE(CanvasActiveArea::snapToSelectionAction()->isEnabled()) << "not told of the selection yet";
    // Nothing connects the selection manager to the area here, so the test passes the change on by
    // hand.
    area.onSelectionChanged();
    EXPECT_TRUE(CanvasActiveArea::snapToSelectionAction()->isEnabled());
    area.snapToSelection();
    EXPECT_EQ(editor.activeArea(), QRect()) << "no constrainer yet";

    area.setConstrainer(&constrainer);
    struct Case
    {
        const char *what;
        QRectF selection;
        QRect snapped;
    };
    // With 16:9 locked, a width of 400 gives a height of 225, centred on y 150: 37.5 becomes 38
    // and the rows run to 262. A height of 400 gives a width of 711 centred on x 350, so the left
    // edge lands at -5, outside the canvas.
    const Case cases[] = {
        {"wide: a right-edge drag, 16:9 height, centred", QRectF(100, 100, 400, 100), areaCorners(100, 38, 499, 262)},
        {"tall: a bottom-edge drag, 16:9 width, centred", QRectF(300, 100, 100, 400), areaCorners(-5, 100, 705, 499)},
    };
    for (const Case &c : cases) {
        cache.bounds = c.selection;
        area.snapToSelection();
        EXPECT_EQ(editor.activeArea(), c.snapped) << c.what;
    }
    const QRect before = editor.activeArea();
    // Zero width is enough to count as empty, even with a height of 50.
    cache.bounds = QRectF(10, 10, 0, 50);
    area.snapToSelection();
    EXPECT_EQ(editor.activeArea(), before) << "an empty selection rectangle snaps nothing";

    // The cache is a local object too, so the global pointer to it is cleared before the test
    // returns.
    GeometryCache::install(nullptr);
    ZentavoSelectionManager::destroyInstance();
}
