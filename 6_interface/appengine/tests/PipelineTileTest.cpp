/*
 * Checks how a pipeline tile follows its property model, its action and the list of open property
 * widgets. A test puts values into a FakePropertyModel by id, binds it with setModel and then
 * either reads through the tile or paints it into an image and samples single pixels. The tile
 * takes up its action only when the bound model changes, so an action has to be added before
 * binding or be followed by a rebind. Repaint signals are counted separately from painting, since
 * paintTile draws on demand.
 */
#include "TileTesting.h"

#include "appengine/drawing/DrawingUtilities.h"
#include "pipeline_tiles/VideoTiles.h"
#include "zentavo_objects/StackingTypes.h"

#include <QSignalSpy>
#include <QStandardItemModel>

#include <gtest/gtest.h>

#include <memory>

using namespace tile_test;

namespace {

// Compared for equality with single painted pixels, so a change of the tile's palette has to be
// repeated here.
const QColor selectedBackground(60, 90, 140);
const QColor unselectedBackground(40, 40, 40);
const QColor indicatorOn(0, 255, 0);
const QColor indicatorOff(80, 80, 80);
const QColor badgeOn(255, 200, 0);
const QColor badgeOff(100, 100, 100);

// A stacking tile whose content is one fill, with the protected reads opened for the test.
class ProbeTile : public StackingTile
{
public:
    // The default id 40 is the one the background test selects in the list.
    explicit ProbeTile(PropertyWidgetList *list, qint32 id = 40) : StackingTile(list) { setPropertyId(id); }

    using PipelineTile::valueAsBool;
    using PipelineTile::valueAsDouble;
    using PipelineTile::valueAsLoopCableRedundancyState;

    // Counts runs of onModelChanged, which tells a real rebind from a call that was ignored.
    int modelChanges = 0;
    // The rectangle handed to paintContent by the latest paint; it is stale until the tile is
    // painted again.
    QRectF content;

protected:
    void onModelChanged() override
    {
        ++modelChanges;
        StackingTile::onModelChanged();
        // Fetched after the base class has handled the change. This is the only place where the
        // probe gets an action, so one added to a bound model stays unnoticed until the next
        // rebind.
        setAction(propertyAction(0));
    }
    // Draws nothing, so pixels inside the content area show the tile's background or its badge.
    void paintContent(QPainter *, const QRectF &rect) override { content = rect; }
};

class PipelineTileTest : public ::testing::Test
{
protected:
    // The tiles are locals of the test bodies and are gone before the list they point to.
    PropertyWidgetList list{nullptr};
};

TEST_F(PipelineTileTest, BindingRebindingAndADestroyedModel)
{
    ProbeTile tile(&list);
    QSignalSpy repaints(&tile, &PipelineTile::repaintRequested);
    EXPECT_EQ(tile.title(), QString());

    auto first = std::make_unique<FakePropertyModel>(QStringLiteral("First"));
    first->setValue(5, true);
    tile.setModel(first.get());
    EXPECT_EQ(tile.modelChanges, 1);
    EXPECT_EQ(repaints.size(), 1);
    EXPECT_EQ(tile.title(), QStringLiteral("First"));
    EXPECT_TRUE(tile.valueAsBool(5, false));
    tile.setModel(first.get());
    EXPECT_EQ(tile.modelChanges, 1) << "binding the bound model again does nothing";

    FakePropertyModel second(QStringLiteral("Second"));
    tile.setModel(&second);
    EXPECT_EQ(tile.modelChanges, 2);
    // Drops the signals caused by binding, so that the next checks see only those caused by
    // setValue.
    repaints.clear();
    first->setValue(1, 2);
    EXPECT_TRUE(repaints.isEmpty()) << "the earlier model is disconnected";
    second.setValue(1, 2);
    EXPECT_EQ(repaints.size(), 1) << "stacking properties repaint";

    tile.setModel(first.get());
    // The model dies while still bound. The tile must then read as unbound: empty title, the
    // caller's default for values, and no action.
    first.reset();
    EXPECT_EQ(tile.model(), nullptr) << "the guarded pointer drops a destroyed model";
    EXPECT_EQ(tile.title(), QString());
    EXPECT_TRUE(tile.valueAsBool(5, true));
    EXPECT_EQ(tile.action(), nullptr);
    paintTile(tile); // the defaults draw

    // The count stays at 3, from first, second and first again, because the dropped pointer
    // already equals null.
    tile.setModel(nullptr);
    EXPECT_EQ(tile.modelChanges, 3) << "no model is already bound";

    second.addToggleAction();
    tile.setModel(&second);
    ASSERT_NE(tile.action(), nullptr);
    tile.setModel(nullptr);
    EXPECT_EQ(tile.modelChanges, 5) << "binding a null model runs onModelChanged once";
    EXPECT_EQ(tile.action(), nullptr);
}

TEST_F(PipelineTileTest, TypedReadsFallBack)
{
    FakePropertyModel model;
    ProbeTile tile(&list);
    tile.setModel(&model);
    struct Case
    {
        QVariant value;
        bool asBool;
        double asDouble;
    };
    // Read with the defaults true and 7.5, which differ from the results of a failed conversion.
    // Only an invalid variant gives the defaults; a valid value that does not convert gives false
    // or 0.
    const Case cases[] = {
        {QVariant(), true, 7.5}, // invalid: the defaults
        {true, true, 1.0},
        {false, false, 0.0},
        {QStringLiteral("2.5"), true, 2.5},
        {QStringLiteral("no number"), true, 0.0}, // a non-empty string is true; the number fails
        {QVariant::fromValue(QRectF(1, 2, 3, 4)), false, 0.0}, // no conversion: false and 0
        {3u, true, 3.0},
    };
    for (const Case &c : cases) {
        model.setValue(9, c.value);
        EXPECT_EQ(tile.valueAsBool(9, true), c.asBool) << c.value.typeName();
        EXPECT_EQ(tile.valueAsDouble(9, 7.5), c.asDouble) << c.value.typeName();
    }

    using State = std::pair<quint8, quint8>;
    model.setValue(9, QVariant());
    // An invalid value puts the default 1 into both halves of the pair, while a stored state or a
    // failed conversion ignores it.
    EXPECT_EQ(tile.valueAsLoopCableRedundancyState(9, 1), State(1, 1));
    model.setValue(9, QVariant::fromValue(LoopCableRedundancyState(CableLoopState::LoopFound)));
    EXPECT_EQ(tile.valueAsLoopCableRedundancyState(9, 1), State(0, 1));
    model.setValue(9, QVariant::fromValue(LoopCableRedundancyState()));
    EXPECT_EQ(tile.valueAsLoopCableRedundancyState(9, 1), State(0, 0));
    model.setValue(9, QStringLiteral("loop"));
    EXPECT_EQ(tile.valueAsLoopCableRedundancyState(9, 1), State(0, 0)) << "a failed conversion";
}

TEST_F(PipelineTileTest, BackgroundFollowsThePropertyWidgetList)
{
    ProbeTile tile(&list, 40);
    QSignalSpy repaints(&tile, &PipelineTile::repaintRequested);
    EXPECT_EQ(pixel(paintTile(tile), 2, 2), unselectedBackground);
    // Opened from elsewhere, not by a click on the tile.
    list.select({40}, 5);
    EXPECT_EQ(repaints.size(), 1);
    EXPECT_EQ(pixel(paintTile(tile), 2, 2), selectedBackground);
    // Selecting 41 with the same flags as before takes 40 out of the list, so the tile loses its
    // highlight. The call with 3 further down keeps 41 and adds 40.
    list.select({41}, 5);
    EXPECT_EQ(pixel(paintTile(tile), 2, 2), unselectedBackground);

    // The host's click with Control adds the tile's widget beside the others.
    list.select({tile.propertyId()}, 3);
    EXPECT_TRUE(list.contains(41));
    EXPECT_TRUE(list.contains(40));
}

TEST_F(PipelineTileTest, SizeIndicatorAndContentArea)
{
    FakePropertyModel model;
    ProbeTile tile(&list);
    EXPECT_EQ(tile.size(), QSizeF(dpiScaled(76), dpiScaled(76)));
    VideoInputTile input(VideoInputKey{VideoInputKey::Hdmi, 0}, &list);
    EXPECT_EQ(input.size(), QSizeF(dpiScaled(106), dpiScaled(76)));

    tile.setModel(&model);
    QImage image = paintTile(tile);
    const double centre = tile.size().width() / 2;
    // A point in the indicator strip near the lower edge. At a scale of one the tile is 76 high
    // and this is 71: above the content's bottom of 73 without an action, below its bottom of 64
    // with one.
    const double indicatorY = tile.size().height() - dpiScaled(2) - 3;
    EXPECT_EQ(pixel(image, centre, indicatorY), unselectedBackground) << "no action, no indicator";
    EXPECT_DOUBLE_EQ(tile.content.bottom(), tile.size().height() - dpiScaled(3));

    QAction *action = model.addToggleAction(false);
    // Binding the bound model again does nothing, so the tile has to be unbound first to pick up
    // the new action.
    tile.setModel(nullptr);
    tile.setModel(&model);
    EXPECT_EQ(pixel(paintTile(tile), centre, indicatorY), indicatorOff);
    EXPECT_DOUBLE_EQ(tile.content.bottom(), tile.size().height() - dpiScaled(12));

    QSignalSpy repaints(&tile, &PipelineTile::repaintRequested);
    action->setChecked(true); // from elsewhere
    EXPECT_EQ(repaints.size(), 1);
    EXPECT_EQ(pixel(paintTile(tile), centre, indicatorY), indicatorOn);
}

TEST_F(PipelineTileTest, TitleIsWhiteOnlyWhileChecked)
{
    FakePropertyModel model(QStringLiteral("WWWW"));
    QAction *action = model.addToggleAction(false);
    ProbeTile tile(&list);
    tile.setModel(&model);
    // The unselected background is only 40 per channel, so the brightest pixel in this area comes
    // from the title's text.
    const QRect titleArea = tile.titleBoundingRect().toAlignedRect();
    ASSERT_FALSE(titleArea.isEmpty());
    EXPECT_LE(brightest(paintTile(tile), titleArea), 192);
    action->setChecked(true);
    EXPECT_GE(brightest(paintTile(tile), titleArea), 250);
}

TEST_F(PipelineTileTest, ActivateAndEnabledState)
{
    FakePropertyModel model;
    QAction *action = model.addToggleAction(false);
    ProbeTile tile(&list);
    tile.activate(); // no action: nothing
    tile.setModel(&model);
    tile.activate();
    EXPECT_TRUE(action->isChecked()) << "a double click toggles the checkable action";
    action->setEnabled(false);
    tile.activate();
    EXPECT_TRUE(action->isChecked()) << "a disabled action is not triggered";

    QSignalSpy states(&tile, &PipelineTile::stateChanged);
    // A new tile is already enabled, and stateChanged is sent only on a change, so the three calls
    // give one signal.
    tile.setEnabled(true);
    EXPECT_TRUE(states.isEmpty());
    tile.setEnabled(false);
    tile.setEnabled(false);
    ASSERT_EQ(states.size(), 1);
    EXPECT_FALSE(states[0][0].toBool());
}

TEST_F(PipelineTileTest, StackingBadge)
{
    FakePropertyModel model;
    ProbeTile tile(&list);
    tile.setModel(&model);
    const QRectF content = tile.contentRect();
    // Two units in from the content's lower right corner, a spot the badge covers and the probe
    // leaves unpainted.
    const QPointF badge(content.right() - 2, content.bottom() - 2);
    struct Case
    {
        QVariant mode;
        bool groupEnabled;
        bool groupActive;
        QColor expected;
    };
    // The two group flags always differ where a badge is expected, which shows the one that
    // counts: a member follows groupActive, a leader groupEnabled. The plain 2 with an enabled but
    // inactive group lights up, so it is taken as a leader.
    const Case cases[] = {
        {QVariant::fromValue(StackingMode::Member), false, true, badgeOn},
        {QVariant::fromValue(StackingMode::Member), true, false, badgeOff},
        {QVariant::fromValue(StackingMode::Leader), true, false, badgeOn},
        {QVariant::fromValue(StackingMode::Leader), false, true, badgeOff},
        {QVariant::fromValue(StackingMode::Disabled), true, true, unselectedBackground},
        {2, true, false, badgeOn}, // a plain number converts
        {QStringLiteral("leader"), true, true, unselectedBackground}, // no conversion: no badge
        {QVariant(), true, true, unselectedBackground},
    };
    for (const Case &c : cases) {
        // Properties 1, 2 and 3 hold the stacking mode, the group's enabled flag and its active
        // flag.
        model.setValue(1, c.mode);
        model.setValue(2, c.groupEnabled);
        model.setValue(3, c.groupActive);
        EXPECT_EQ(pixel(paintTile(tile), badge.x(), badge.y()), c.expected) << c.mode.toString().toStdString();
    }
}

TEST_F(PipelineTileTest, ResourcePathWithoutSlashResolves)
{
    EXPECT_FALSE(QPixmap(QStringLiteral(":images/style/led_white.png")).isNull());
    EXPECT_FALSE(PipelineTile::recessPixmap(20).isNull());
    // The frame is two pixels wider than the size asked for: 20 gives 22 and 64 gives 66, while 7
    // falls back to 96 and gives 98.
    EXPECT_EQ(PipelineTile::recessPixmap(20).width(), 22);
    EXPECT_EQ(PipelineTile::recessPixmap(64).width(), 66);
    EXPECT_EQ(PipelineTile::recessPixmap(7).width(), 98) << "any other size gives the 96 frame";
}

} // namespace
