/*
 * Drives three pipeline tiles through a fake property model and checks the resulting texts, LED
 * pixmaps and painted pixels. Each test puts its own tile on its own widget list and binds its own
 * model with setModel, so no state passes between tests. Later setValue calls store a value under
 * a property number and emit valueChanged, after which the tile is queried or painted. The numbers
 * are specific to a tile: 23 is the leader flag for the control tile but the rate multiplier for
 * the camera tile.
 */
#include "TileTesting.h"

#include "appengine/drawing/DrawingUtilities.h"
#include "os/threads/Clock.h"
#include "pipeline_tiles/StatusTiles.h"
#include "zentavo_objects/FailoverRole.h"
#include "zentavo_objects/QuentSettings.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace tile_test;

namespace {

// Samples the middle pixel, so the check depends on the LED's fill and not on its size or the
// shape of its edge.
QColor colourOf(const QPixmap &pixmap)
{
    return pixmap.toImage().pixelColor(pixmap.width() / 2, pixmap.height() / 2);
}

TEST(FailoverTileTest, RoleStatusAndIndicator)
{
    PropertyWidgetList list{nullptr};
    FailoverTile tile(&list);
    EXPECT_EQ(tile.objectName(), QStringLiteral("failoverTile"));
    EXPECT_EQ(tile.propertyId(), 25);
    FakePropertyModel model;
    model.addToggleAction();
    model.setValue(1, true);
    model.setValue(2, QVariant::fromValue(FailoverRole::Backup));
    model.setValue(14, 3u);
    model.setValue(16, 3u);
    tile.setModel(&model);
    ASSERT_NE(tile.action(), nullptr);

    const double indicatorY = tile.size().height() - dpiScaled(2) - 3;
    const double centre = tile.size().width() / 2;
    // The bottom strip is cut off because the on indicator is the same pure green that the icon
    // search looks for; left in, it could pass for a source icon.
    const QRect content = tile.contentRect().adjusted(0, 0, 0, -dpiScaled(12)).toAlignedRect();
    struct Case
    {
        bool enabled;
        quint32 backupStatus;
        quint32 primaryStatus;
        QColor indicator;
        bool sourceIcons;
    };
    const Case cases[] = {
        {true, 3, 0, QColor(0, 255, 0), true}, // backup active: the on indicator
        {true, 1, 1, QColor(0, 0, 255), false}, // both standing by: no icons, blue
        {false, 3, 3, QColor(80, 80, 80), false}, // disabled: the off indicator
    };
    // The last row keeps both statuses at 3 and still expects grey and no icons, so being disabled
    // must win over whatever the statuses say.
    for (const Case &c : cases) {
        model.setValue(1, c.enabled);
        model.setValue(14, c.backupStatus);
        model.setValue(10, c.primaryStatus);
        const QImage image = paintTile(tile);
        EXPECT_EQ(pixel(image, centre, indicatorY), c.indicator) << c.backupStatus;
        EXPECT_EQ(contains(image, content, QColor(0, 255, 0)), c.sourceIcons) << c.backupStatus;
    }

    // Offline: no action.
    model.setValue(0, 1u);
    // The fake model still holds its toggle action at property 0, so a null action after binding
    // again comes from the offline value and not from a missing action.
    tile.setModel(nullptr);
    tile.setModel(&model);
    EXPECT_EQ(tile.action(), nullptr);
}

TEST(ControlTileTest, IpLedFollowsTheLastCommandFor500Ms)
{
    PropertyWidgetList list{nullptr};
    ControlTile tile(&list);
    EXPECT_EQ(tile.objectName(), QStringLiteral("controlTile"));
    EXPECT_EQ(tile.propertyId(), 23);
    FakePropertyModel model;
    // The model offers an action so that the null result below shows the tile declining it.
    model.addToggleAction();
    model.setValue(11, true);
    tile.setModel(&model);
    EXPECT_EQ(tile.action(), nullptr) << "never an action";

    const QColor white(255, 255, 255);
    const QColor ledGreen(0, 255, 0);
    const QColor ledRed(255, 0, 0);
    const QColor off(60, 60, 60);
    EXPECT_EQ(colourOf(tile.ipLed()), white) << "no time stamp: idle, IP enabled";

    QSignalSpy repaints(&tile, &PipelineTile::repaintRequested);
    // An age of 100 ms lies inside the 500 ms period, so property 18 picks the colour: green for
    // true, red for false. The 600 ms stamp further down lies outside it, and property 11 decides
    // between white and off.
    model.setValue(19, qulonglong(monotonicMs() - 100));
    model.setValue(18, true);
    EXPECT_TRUE(tile.activityTimer().isActive());
    EXPECT_TRUE(tile.activityTimer().isSingleShot());
    EXPECT_EQ(tile.activityTimer().interval(), 500);
    EXPECT_EQ(colourOf(tile.ipLed()), ledGreen);
    model.setValue(18, false);
    EXPECT_EQ(colourOf(tile.ipLed()), ledRed);
    repaints.clear();
    // The timer's repaint ends the period without any further property change.
    ASSERT_TRUE(repaints.wait(60000)); // the bound of a hang
    model.setValue(19, qulonglong(monotonicMs() - 600));
    EXPECT_EQ(colourOf(tile.ipLed()), white);
    model.setValue(11, false);
    EXPECT_EQ(colourOf(tile.ipLed()), off);
    // A stamp 10000 ms ahead has a signed age of -10000, which a bare "less than 500" test would
    // accept. Property 18 is still false, so a stamp wrongly taken as recent would show red here.
    model.setValue(19, qulonglong(monotonicMs() + 10000)); // in the future: not recent
    EXPECT_EQ(colourOf(tile.ipLed()), off);

    // Property 10 is still unset at this point, and that counts as false: red until it becomes
    // true.
    model.setValue(9, true);
    EXPECT_EQ(colourOf(tile.liveLed()), ledRed);
    model.setValue(10, true);
    EXPECT_EQ(colourOf(tile.liveLed()), ledGreen);
    paintTile(tile);
}

TEST(ControlTileTest, StackingLine)
{
    PropertyWidgetList list{nullptr};
    ControlTile tile(&list);
    FakePropertyModel model;
    tile.setModel(&model);
    struct Case
    {
        QVariant mode;
        bool leader;
        const char *text;
    };
    // The leader flag matters for Member alone: Leader and Disabled carry the opposite flag to
    // show it is ignored. The plain 1 must read as Member, hence "No Leader". The string row sets
    // the flag to true, so taking it for Member would give "Stacking".
    const Case cases[] = {
        {QVariant::fromValue(StackingMode::Member), true, "Stacking"},
        {QVariant::fromValue(StackingMode::Member), false, "No Leader"},
        {QVariant::fromValue(StackingMode::Leader), false, "Leader"},
        {QVariant::fromValue(StackingMode::Disabled), true, "Disabled"},
        {1, false, "No Leader"},
        {QStringLiteral("member"), true, "Disabled"}, // no conversion: disabled
    };
    for (const Case &c : cases) {
        model.setValue(20, c.mode);
        model.setValue(23, c.leader);
        model.setValue(24, 3u);
        EXPECT_EQ(tile.stackingText().toStdString(), c.text);
        paintTile(tile);
    }
    // Offline is taken when the model is bound.
    model.setValue(0, true);
    tile.setModel(nullptr);
    tile.setModel(&model);
    paintTile(tile);
}

TEST(CameraTileTest, RateMultiplierAndShutter)
{
    PropertyWidgetList list{nullptr};
    CameraTile tile(&list);
    EXPECT_EQ(tile.title(), QStringLiteral("Camera"));
    EXPECT_EQ(tile.objectName(), QStringLiteral("cameraTile"));
    EXPECT_EQ(tile.propertyId(), 31);
    EXPECT_FALSE(tile.clapper().isNull());
    FakePropertyModel model;
    model.setValue(13, 25.0);
    model.setValue(23, 1u);
    tile.setModel(&model);
    EXPECT_EQ(tile.action(), nullptr);
    EXPECT_EQ(tile.rateText(), QStringLiteral("25.00fps"));
    EXPECT_FALSE(tile.isMultiplied());

    model.setValue(23, 2u);
    EXPECT_EQ(tile.rateText(), QStringLiteral("25.00"));
    EXPECT_EQ(tile.multiplierText(), QStringLiteral("x2"));
    // The value stays 2 and just the Visible flag goes, so the tile must check flags as well as
    // the value before it drops the "fps" suffix.
    model.setFlags(23, AbstractPropertyModel::Enabled); // the multiplier hidden
    EXPECT_EQ(tile.rateText(), QStringLiteral("25.00fps"));
    model.setFlags(23, AbstractPropertyModel::Enabled | AbstractPropertyModel::Visible);
    EXPECT_EQ(tile.rateText(), QStringLiteral("25.00"));
    paintTile(tile);

    struct Case
    {
        QVariant viewer;
        QVariant mode;
        const char *shutter;
    };
    model.setValue(28, 50.0);
    model.setValue(30, 180.0);
    // A text needs the Camera viewer and a mode: Angle formats property 30 (180.0 gives
    // "180.000°"), Speed formats property 28 (50.0 gives "1/50.000"). An unset viewer gives an
    // empty text, and the plain numbers 1 and 2 must convert to Camera and Angle.
    const Case cases[] = {
        {QVariant::fromValue(QuentViewer::Camera), QVariant::fromValue(QuentMode::Angle), "180.000°"},
        {QVariant::fromValue(QuentViewer::Camera), QVariant::fromValue(QuentMode::Speed), "1/50.000"},
        {QVariant::fromValue(QuentViewer::Camera), QVariant::fromValue(QuentMode::None), ""},
        {QVariant::fromValue(QuentViewer::Eye), QVariant::fromValue(QuentMode::Angle), ""},
        {QVariant(), QVariant::fromValue(QuentMode::Angle), ""},
        {1, 2, "180.000°"},
    };
    for (const Case &c : cases) {
        model.setValue(25, c.viewer);
        model.setValue(26, c.mode);
        EXPECT_EQ(tile.shutterText().toStdString(), c.shutter);
        paintTile(tile);
    }

    // Offline: rate changes repaint nothing.
    model.setValue(4, true);
    // The spy is created after the offline value is set, so a repaint caused by that change itself
    // is not counted.
    QSignalSpy repaints(&tile, &PipelineTile::repaintRequested);
    model.setValue(13, 50.0);
    EXPECT_TRUE(repaints.isEmpty());
    // The text is still worked out from the model while offline. It has no "fps" because the
    // multiplier is still 2 and visible again.
    EXPECT_EQ(tile.rateText(), QStringLiteral("50.00"));
}

} // namespace
