// The on-screen display pad and its shortcut list over the real controller, a project of panels
// and a recording of the panel parameter writes: the hit-test geometry at both picture sizes, the
// presses and keys with the commands they write, the pressed look while dragging, the tool tips and
// the shortcut popover.

#include "WallTesting.h"

#include "appengine/selection/SelectionManager.h"
#include "appengine/wall/PanelOsdController.h"
#include "property_widgets/PanelOsdControlWidget.h"
#include "testing/Grabs.h"
#include "widgets/system_panels/PanelOsdShortcutsWidget.h"
#include "zentavo_objects/IconFiles.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using wall_test::RecordingApp;
using wall_test::WallProject;

// Angles run clockwise from straight up. The small disc is centred on (34, 34): up to 16 pixels
// away is the centre, up to 32 an arrow. For (76, 10) the offset is 42 right and 24 up, giving
// distance 48.4 and angle 60.3, beyond the ring and inside the font button.
TEST(PanelOsdGeometry, RegionsAtBothPictureSizes)
{
    struct Case
    {
        QSize size;
        QPoint point;
        OsdRegion region;
    };
    const QSize small(87, 69);
    // Twice the small size, yet the regions do not simply double: the centre moves from 34 to 69
    // and the outer radius grows from 32 to 65. Doubling the small points would miss the borders
    // by a pixel.
    const QSize large(174, 138);
    // The diagonal points sit on the borders between arrows, where float rounding decides:
    // -44.999996 and 44.999996 fall to Up, 135.0 to Down and -135.0 to Left. Another way to
    // compute the angle can flip these rows.
    const Case cases[] = {
        {small, {34, 34}, OsdRegion::Centre}, {small, {34, 49}, OsdRegion::Centre}, // d 15
        {small, {34, 50}, OsdRegion::Centre}, // d 16, the inner radius
        {small, {34, 51}, OsdRegion::Down}, // d 17, straight down: 179.99998
        {small, {34, 10}, OsdRegion::Up}, // d 24, straight up
        {small, {20, 20}, OsdRegion::Up}, // -44.999996
        {small, {48, 48}, OsdRegion::Down}, // 135.0
        {small, {20, 48}, OsdRegion::Left}, // -135.0
        {small, {48, 20}, OsdRegion::Up}, // 44.999996
        {small, {60, 34}, OsdRegion::Right},  {small, {8, 34}, OsdRegion::Left},
        {small, {34, 66}, OsdRegion::Down}, // d 32, the outer radius
        {small, {34, 67}, OsdRegion::None}, // outside the ring, below the disc
        {small, {76, 10}, OsdRegion::Font}, // d 48, 60.3
        {small, {66, 10}, OsdRegion::None}, // on the rectangle's edge
        {small, {76, 58}, OsdRegion::Jump},   {small, {76, 2}, OsdRegion::None}, // the font rectangle's top edge
        {small, {76, 30}, OsdRegion::None}, // between the two buttons
        {large, {69, 69}, OsdRegion::Centre}, {large, {69, 101}, OsdRegion::Centre}, // d 32
        {large, {69, 102}, OsdRegion::Down},  {large, {69, 20}, OsdRegion::Up},
        {large, {40, 40}, OsdRegion::Up},     {large, {98, 98}, OsdRegion::Down},
        {large, {40, 98}, OsdRegion::Left},   {large, {69, 134}, OsdRegion::Down}, // d 65
        {large, {69, 135}, OsdRegion::None},  {large, {152, 20}, OsdRegion::Font},
        {large, {131, 20}, OsdRegion::None},  {large, {152, 118}, OsdRegion::Jump},
        {large, {152, 103}, OsdRegion::None},
    };
    for (const Case &c : cases) {
        // Compared as int so that a failure prints readable region numbers.
        EXPECT_EQ(int(osdRegionAt(c.size, c.point)), int(c.region))
            << c.size.width() << "x" << c.size.height() << " at " << c.point.x() << "," << c.point.y();
    }
}

// Drives a shown pad with panels 1 and 3 selected, so one command appears in the recording once
// for each of them, as in "1: 26=fe; 3: 26=fe".
class PanelOsdPadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        project.addString(1, 3);
        selection.select(PANEL_ARRAY_ID, 1, SelectionManager::Select);
        selection.select(PANEL_ARRAY_ID, 3, SelectionManager::Select);
        pad = std::make_unique<PanelOsdControlWidget>(controller);
        pad->show();
    }
    // The pad holds on to the controller, so it goes first, before the fixture's other members are
    // destroyed.
    void TearDown() override { pad.reset(); }

    void press(const QPoint &point) { QTest::mousePress(pad.get(), Qt::LeftButton, Qt::NoModifier, point); }
    void release(const QPoint &point) { QTest::mouseRelease(pad.get(), Qt::LeftButton, Qt::NoModifier, point); }
    // Builds the event by hand to control the held buttons: a move reports NoButton as its cause,
    // and the left button counts as held only while the pad is pressed. That makes the same helper
    // serve for hovering and for dragging.
    void move(const QPoint &point)
    {
        QMouseEvent event(QEvent::MouseMove, point, pad->mapToGlobal(point), Qt::NoButton,
                          pad->isPressed() ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(pad.get(), &event);
    }
    void click(const QPoint &point)
    {
        press(point);
        release(point);
    }
    // Runs the paint event, which sets the tool tip.
    void paint() { pad->grab(); }
    // Sets the flag directly instead of clicking the centre, then empties the recording so that a
    // test sees only its own writes.
    void switchOn()
    {
        controller.setOsdShown(true);
        app.take();
    }

    // Declared in order of dependence: the controller points at the selection and the pad refers
    // to the controller. Destruction runs the other way round.
    WallProject project;
    RecordingApp app;
    SelectionManager selection{{{PANEL_ARRAY_ID, 2048}}};
    PanelOsdController controller{&selection};
    std::unique_ptr<PanelOsdControlWidget> pad;
};

// A model that answers property 13 as the test sets it.
class OsdStateModel : public AbstractPropertyModel
{
public:
    QVariant value(int property) const override { return property == 13 ? shown : QVariant(); }
    void retranslate() override { }
    void refresh() override { }
    // Stores before emitting, so a listener that calls value() from its slot already gets the new
    // state.
    void set(const QVariant &value)
    {
        shown = value;
        emit valueChanged(13, value);
    }

    // Starts as an invalid variant, which stands for no value.
    QVariant shown;
};

// Positions on the 87 by 69 picture, each clear of its region's border. RightArrow, for example,
// lies 26 pixels from the centre, between the radii 16 and 32.
const QPoint Centre(34, 34);
const QPoint RightArrow(60, 34);
const QPoint DownArrow(34, 60);
const QPoint UpArrow(34, 10);
const QPoint LeftArrow(8, 34);
const QPoint FontButton(76, 10);
const QPoint JumpButton(76, 58);

TEST_F(PanelOsdPadTest, TakesThePicturesSize)
{
    // The "@2x" pictures on a screen of twice the density.
    const int scale = dpiScaled(1.0) > 1.5 ? 2 : 1;
    EXPECT_EQ(pad->sizeHint(), QSize(87, 69) * scale);
    EXPECT_EQ(pad->minimumSizeHint(), QSize(87, 69) * scale);
    // Strong focus lets the pad take keys after a click as well as by tabbing.
    EXPECT_EQ(pad->focusPolicy(), Qt::StrongFocus);
    EXPECT_EQ(pad->toolTipDuration(), 1500);
    // Without tracking, Qt sends moves only while a button is held, and the tool tip could not
    // follow a hovering pointer.
    EXPECT_TRUE(pad->hasMouseTracking());
}

TEST_F(PanelOsdPadTest, PressesWriteTheirCommands)
{
    struct Case
    {
        QPoint point;
        const char *writes;
    };
    switchOn();
    // The rows share one controller, so their order counts. The font button toggles, writing 01
    // and then 00, and the centre comes last because it switches the display off, after which the
    // other regions no longer respond.
    const Case cases[] = {
        {UpArrow, "1: 26=fe; 3: 26=fe"},
        {RightArrow, "1: 26=fb; 3: 26=fb"},
        {DownArrow, "1: 26=fd; 3: 26=fd"},
        {LeftArrow, "1: 26=fc; 3: 26=fc"},
        {FontButton, "1: 27=01; 3: 27=01"},
        {FontButton, "1: 27=00; 3: 27=00"},
        {QPoint(76, 30), ""},
        {Centre, "1: 25=00; 3: 25=00"},
    };
    for (const Case &c : cases) {
        click(c.point);
        EXPECT_EQ(app.take(), c.writes) << c.point.x() << "," << c.point.y();
    }
    EXPECT_FALSE(controller.isOsdShown());
    // A right-button press does nothing.
    QTest::mouseClick(pad.get(), Qt::RightButton, Qt::NoModifier, Centre);
    EXPECT_EQ(app.take(), "");
}

TEST_F(PanelOsdPadTest, WhileOffOnlyTheCentreActs)
{
    // The pressed state is checked between press and release, since a dead region must not even
    // look pressed.
    for (const QPoint &point : {UpArrow, RightArrow, DownArrow, LeftArrow, FontButton, JumpButton}) {
        press(point);
        EXPECT_FALSE(pad->isPressed());
        release(point);
    }
    EXPECT_EQ(app.take(), "");
    EXPECT_FALSE(pad->isShortcutsPopoverOpen());
    // Move first, then paint: the move sets the region and the paint turns it into the tool tip.
    move(Centre);
    paint();
    EXPECT_EQ(pad->toolTip(), "Enable OSD");
    click(Centre);
    EXPECT_EQ(app.take(), "1: 25=01; 3: 25=01");
    EXPECT_TRUE(controller.isOsdShown());
}

// Unlike the mouse, the keys work with the display off too. Digits 0 to 8 write their own number
// to 26, minus and equal write the font size to 27, and 9 and A write nothing.
TEST_F(PanelOsdPadTest, KeysWriteTheirCommandsOnAndOff)
{
    struct Case
    {
        Qt::Key key;
        const char *writes;
    };
    const Case cases[] = {
        {Qt::Key_Left, "1: 26=fc; 3: 26=fc"},
        {Qt::Key_Right, "1: 26=fb; 3: 26=fb"},
        {Qt::Key_Up, "1: 26=fe; 3: 26=fe"},
        {Qt::Key_Down, "1: 26=fd; 3: 26=fd"},
        {Qt::Key_0, "1: 26=00; 3: 26=00"},
        {Qt::Key_5, "1: 26=05; 3: 26=05"},
        {Qt::Key_8, "1: 26=08; 3: 26=08"},
        {Qt::Key_Minus, "1: 27=00; 3: 27=00"},
        {Qt::Key_Equal, "1: 27=01; 3: 27=01"},
        {Qt::Key_9, ""},
        {Qt::Key_A, ""},
    };
    for (const bool on : {false, true}) {
        for (const Case &c : cases) {
            // Set again for each key, because a key can change the flag: Right switches it on,
            // which would spoil the remaining rows of the "off" round.
            controller.setOsdShown(on);
            QTest::keyClick(pad.get(), c.key);
            EXPECT_EQ(app.take(), c.writes) << "key " << c.key << (on ? " on" : " off");
        }
    }
    // Next page with the display off switches the flag on, as the panels now show a page.
    controller.setOsdShown(false);
    QTest::keyClick(pad.get(), Qt::Key_Right);
    EXPECT_TRUE(controller.isOsdShown());
    app.take();
}

TEST_F(PanelOsdPadTest, AnAutoRepeatedKeyIsSwallowed)
{
    // Built by hand because the last argument, the auto-repeat flag, has to be chosen. No release
    // is sent, as with a key that is held down.
    QKeyEvent first(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier, QString(), false);
    QApplication::sendEvent(pad.get(), &first);
    EXPECT_EQ(app.take(), "1: 26=fb; 3: 26=fb");
    for (int repeat = 0; repeat < 3; ++repeat) {
        QKeyEvent again(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(pad.get(), &again);
        // Accepted although nothing is written: an ignored key event would travel on to the parent
        // widget.
        EXPECT_TRUE(again.isAccepted());
    }
    EXPECT_EQ(app.take(), "");
}

TEST_F(PanelOsdPadTest, ThePressedLookFollowsThePointerButOnlyThePressedCommandIsWritten)
{
    switchOn();
    press(RightArrow);
    // The command goes out on the press, not on the release, so the recording is already filled
    // here.
    EXPECT_EQ(app.take(), "1: 26=fb; 3: 26=fb");
    // The pad is pressed, so this move carries the left button and counts as a drag.
    move(DownArrow);
    EXPECT_EQ(pad->region(), OsdRegion::Down);
    EXPECT_TRUE(pad->isPressed());
    const QImage pressed = Grabs::image(pad->grab());
    // The pressed picture of the down arrow is drawn where the pointer is, not that of the right.
    EXPECT_TRUE(Grabs::pixelIs(pressed, DownArrow, QColor(30, 70, 150), "osd-pressed-down"));
    EXPECT_TRUE(Grabs::pixelIs(pressed, RightArrow, QColor(64, 64, 64), "osd-pressed-down"));
    // Letting go over another arrow writes nothing; only the region first pressed has sent its
    // command.
    release(DownArrow);
    EXPECT_FALSE(pad->isPressed());
    EXPECT_EQ(app.take(), "");
}

TEST_F(PanelOsdPadTest, ToolTipsNameTheRegionUnderThePointer)
{
    switchOn();
    struct Case
    {
        QPoint point;
        const char *toolTip;
    };
    // A tip names what a press would do, not the present state: with the display on the centre
    // offers "Disable OSD", and with small fonts the font button offers the large ones.
    const Case cases[] = {
        {Centre, "Disable OSD"},
        {UpArrow, "Previous Subpage"},
        {RightArrow, "Next Page"},
        {DownArrow, "Next Subpage"},
        {LeftArrow, "Previous Page"},
        {FontButton, "Set Large Fonts"},
        {JumpButton, "Show OSD Shortcuts"},
        {QPoint(76, 30), ""},
    };
    for (const Case &c : cases) {
        move(c.point);
        paint();
        EXPECT_EQ(pad->toolTip(), c.toolTip) << c.point.x() << "," << c.point.y();
    }
    controller.setLargeFonts(true);
    move(FontButton);
    paint();
    EXPECT_EQ(pad->toolTip(), "Set Small Fonts");
}

TEST_F(PanelOsdPadTest, TheJumpButtonOpensAndClosesTheShortcuts)
{
    switchOn();
    click(JumpButton);
    EXPECT_TRUE(pad->isShortcutsPopoverOpen());
    EXPECT_TRUE(pad->shortcutsWidget()->isVisible());
    // Opening the list is local to the pad and sends nothing to the panels.
    EXPECT_EQ(app.take(), "");
    click(JumpButton);
    // A closed popover goes with the next pass of the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(pad->isShortcutsPopoverOpen());
    EXPECT_FALSE(pad->shortcutsWidget()->isVisible());
    // The same list opens again.
    PanelOsdShortcutsWidget *list = pad->shortcutsWidget();
    click(JumpButton);
    EXPECT_TRUE(pad->isShortcutsPopoverOpen());
    // The list has to outlive the popover that showed it: the same object must come back after the
    // deletion, not a new one.
    EXPECT_EQ(pad->shortcutsWidget(), list);
    EXPECT_TRUE(list->isVisible());
    click(JumpButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(pad->isShortcutsPopoverOpen());
}

TEST_F(PanelOsdPadTest, TheModelsDisplayStateIsShown)
{
    // Lives only as long as this test body, while the pad lasts until TearDown(), hence the
    // setModel(nullptr) near the end.
    OsdStateModel model;
    model.shown = true;
    // The state is taken over on binding, without waiting for a valueChanged signal.
    pad->setModel(&model);
    EXPECT_TRUE(controller.isOsdShown());
    EXPECT_TRUE(Grabs::pixelIs(Grabs::image(pad->grab()), Centre, QColor(64, 64, 64), "osd-model-on"));
    // A mixed selection reports no value: the pad shows its off state.
    model.set(QVariant());
    EXPECT_FALSE(controller.isOsdShown());
    EXPECT_TRUE(Grabs::pixelIs(Grabs::image(pad->grab()), Centre, QColor(48, 48, 48), "osd-model-off"));
    model.set(true);
    EXPECT_TRUE(controller.isOsdShown());
    // Other properties leave the state alone.
    emit model.valueChanged(14, false);
    EXPECT_TRUE(controller.isOsdShown());
    pad->setModel(nullptr);
    // Covers the whole test: following the model changes the controller's flag but never writes
    // back to the panels.
    EXPECT_EQ(app.take(), "");
}

TEST_F(PanelOsdPadTest, TheShortcutListSendsItsEntries)
{
    // The list can be shown and used by itself, without the popover or a press of the jump button.
    PanelOsdShortcutsWidget &list = *pad->shortcutsWidget();
    list.show();
    EXPECT_EQ(list.windowTitle(), "On-Screen Display Shortcuts");
    struct Case
    {
        const char *text;
        const char *keyText;
        const char *writes;
    };
    // The order has to match the list, as the index of a row also picks the button and the key
    // label. "Disable OSD" writes page 0 to 26 here, whereas the pad's centre writes 00 to 25.
    const Case cases[] = {
        {"Disable OSD", " Ctrl+Alt+0", "1: 26=00; 3: 26=00"},
        {"Panel Information", " Ctrl+Alt+1", "1: 26=01; 3: 26=01"},
        {"Module Information", " Ctrl+Alt+2", "1: 26=02; 3: 26=02"},
        {"Network Status", " Ctrl+Alt+3", "1: 26=03; 3: 26=03"},
        {"Video Status", " Ctrl+Alt+4", "1: 26=04; 3: 26=04"},
        {"Calibration Information", " Ctrl+Alt+5", "1: 26=05; 3: 26=05"},
        {"I/O Status", " Ctrl+Alt+6", "1: 26=06; 3: 26=06"},
        {"Temperature Plots", " Ctrl+Alt+7", "1: 26=07; 3: 26=07"},
        {"Network Error Plots", " Ctrl+Alt+8", "1: 26=08; 3: 26=08"},
        {"Use Small Fonts", " Ctrl+Alt+-", "1: 27=00; 3: 27=00"},
        {"Use Large Fonts", " Ctrl+Alt+=", "1: 27=01; 3: 27=01"},
    };
    for (int entry = 0; entry < int(std::size(cases)); ++entry) {
        const Case &c = cases[entry];
        EXPECT_EQ(list.button(entry)->text(), c.text);
        EXPECT_EQ(list.button(entry)->size(), QSize(140, 21));
        EXPECT_EQ(list.keyLabel(entry)->text(), c.keyText);
        QTest::mouseClick(list.button(entry), Qt::LeftButton);
        // Taking the writes after each click empties the recording, so each entry is checked for
        // exactly its own command.
        EXPECT_EQ(app.take(), c.writes) << c.text;
    }
    // "Use Large Fonts" was last: the pad's font button offers the small ones.
    EXPECT_TRUE(controller.largeFonts());
    // "Disable OSD" shows page 0, which the controller takes as the display going off.
    QTest::mouseClick(list.button(0), Qt::LeftButton);
    EXPECT_FALSE(controller.isOsdShown());
    app.take();
}

} // namespace
