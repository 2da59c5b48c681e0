// The hidden-marker panel over the shared recording property model: the rows each mode shows,
// invalid values of the override model, the output frame picker's set rules and its bounded
// button count, what stays editable with no image, under the lock and with the container
// disabled, one write per edit, the stacking overlay's band and the label column.
#include "video_panels/HiddenMarkerPropertiesWidget.h"
#include "video_panels/OutputFramePickerWidget.h"

#include "video_panels/tests/MultiplierPlatform.h"
#include "widgets/tests/RecordingPropertyModel.h"

#include "property_models/HiddenMarkerPropertyModel.h"
#include "property_widgets/AnchoredStackingOverlay.h"
#include "testing/Grabs.h"
#include "testing/LogCapture.h"
#include "vortan_core/ScaleMode.h"
#include "vortan_widgets/SegmentedControl.h"

#include <QAction>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace hidden_marker_panel_test {

using panel_testing::MultiplierPlatform;
using panel_testing::RecordingPropertyModel;
using panel_testing::setCall;
using Calls = std::vector<RecordingPropertyModel::Call>;
using MarkersMode = HiddenMarker::MarkersMode;
using P = HiddenMarkerPropertyModel;

// Character i of the string becomes bit i, so a pattern reads from the first frame rightwards and
// its length is the size of the set. "011" gives a set of size 3 with bits 1 and 2 on; an empty
// string gives a set of size 0.
Bitvector bits(const std::string &pattern)
{
    Bitvector result(pattern.size());
    for (size_t i = 0; i < pattern.size(); ++i)
        if (pattern[i] == '1')
            result.set(i);
    return result;
}

// The reverse of bits(). Clear bits at the end are written too, so "01" and "010" come out as
// different strings; the picker tests need that, because they check the size of a set as well as
// its bits.
std::string pattern(const Bitvector &set)
{
    std::string result;
    for (size_t i = 0; i < set.size(); ++i)
        result += set.test(i) ? '1' : '0';
    return result;
}

// A whole global set: StarTracker on two frames of three, an image file, every control filled.
RecordingPropertyModel *filledModel(QObject *owner, MarkersMode mode = MarkersMode::StarTracker)
{
    // The plain ids 9 to 26 come in threes, in the order red, green, blue: switches at 9,
    // distances at 12, marker sizes at 15, marker gains at 18, seeds at 21 and custom marker gains
    // at 24. The numbers within a group differ, so an editor bound to its neighbour's id shows a
    // wrong value.
    auto *model = new RecordingPropertyModel({
        {P::ActiveMarkersMode, QVariant::fromValue(mode)},
        {P::MarkersEnabled, true},
        {P::OutputFrames, QVariant::fromValue(bits("011"))},
        {P::FrameRateMultiplier, 3u},
        {P::BackgroundGain, 40},
        {P::BlackoutHidesMarkers, true},
        {P::ClosedShutterMarkers, false},
        {P::CustomImageFile, QStringLiteral("marks.png")},
        {P::CustomScalingMode, QVariant::fromValue(Vortan::ScaleMode::Fill)},
        {9, true},
        {10, false},
        {11, true},
        {12, 2.5},
        {13, 3.5},
        {14, 4.5},
        {15, 110},
        {16, 120},
        {17, 130},
        {18, 50},
        {19, 60},
        {20, 70},
        {21, QVariant::fromValue<ushort>(11)},
        {22, QVariant::fromValue<ushort>(12)},
        {23, QVariant::fromValue<ushort>(13)},
        {24, 21},
        {25, 22},
        {26, 23},
        {P::RedSpyDistance, 8.0},
        {P::RedSpyMarkerSize, 90},
        {P::RedSpyMarkerGain, 80},
        {P::RedSpyMarkerSeed, QVariant::fromValue<ushort>(7)},
    });
    // The owner deletes the model through Qt's parent ownership, so callers keep a plain pointer
    // and must not delete it.
    model->setParent(owner);
    return model;
}

// Gives each test a shown panel already bound to a filled model in StarTracker mode. Tests then
// act from two sides: announce() plays a change coming from the model, while clicks and keys on
// the editors play the user, whose writes end up in model->calls.
class HiddenMarkerPanelTest : public ::testing::Test
{
protected:
    // The wait matters for the tests that set the focus or send keys, which need a real window.
    // When the window does not appear, the fatal assertion here keeps the test body from running
    // at all.
    void SetUp() override
    {
        model = filledModel(&panel);
        panel.setModel(model);
        panel.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    }

    // Finds a descendant by object name and type, hidden ones included. A missing name is recorded
    // as a failure but does not end the test, and null is returned; shown() checks for that, while
    // the callers that use the result directly rely on the name being there.
    template<class W = QWidget> W *child(const char *name) const
    {
        W *found = panel.findChild<W *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // isVisibleTo() asks whether the widget would be seen if the panel were, so the answer depends
    // on what the panel hides and not on the state of the window. A missing name counts as not
    // shown.
    bool shown(const char *name) const { return child(name) && child(name)->isVisibleTo(&panel); }
    // For captions that are looked up by their words and not by an object name. The text must
    // match exactly, line breaks included, and the first match is returned whether or not it is
    // visible, so callers test the visibility themselves.
    QLabel *label(const QString &text) const
    {
        for (QLabel *candidate : panel.findChildren<QLabel *>())
            if (candidate->text() == text)
                return candidate;
        ADD_FAILURE() << text.toStdString();
        return nullptr;
    }
    // Changes the mode from the model's side. Nothing is recorded in calls by this, so a test can
    // switch modes and still require that the panel wrote nothing.
    void setMode(MarkersMode mode) { model->announce(P::ActiveMarkersMode, QVariant::fromValue(mode)); }

    HiddenMarkerPropertiesWidget panel;
    // A child of the panel, which deletes it.
    RecordingPropertyModel *model = nullptr;
};

// One panel walks through the modes in turn, and each row is checked for being hidden as well as
// for being shown. A row left over from the previous mode therefore fails just like a missing one.
TEST_F(HiddenMarkerPanelTest, EachModeShowsOnlyItsRows)
{
    struct Case
    {
        MarkersMode mode;
        const char *segment;
        bool common, starTracker, custom, redSpy;
    };
    // The common rows go with each mode except None; on top of them a mode shows exactly one group
    // of its own.
    const Case cases[] = {
        {MarkersMode::None, "None", false, false, false, false},
        {MarkersMode::StarTracker, "StarTracker", true, true, false, false},
        {MarkersMode::RedSpy, "RedSpy", true, false, false, true},
        {MarkersMode::CustomImage, "Custom", true, false, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.segment);
        setMode(c.mode);
        SegmentedControl *modes = panel.modeControl();
        EXPECT_EQ(modes->itemText(modes->currentIndex()), QString::fromLatin1(c.segment));
        // The mode row must stay even in None, where the other rows are gone, or the user could
        // not choose a mode again.
        EXPECT_TRUE(modes->isVisibleTo(&panel));
        for (const char *name : {"enabledEdit", "outputFramesWidget", "backgroundGainSpinBox",
                                 "blackoutHidesMarkersEdit", "closedShutterMarkersEdit"})
            EXPECT_EQ(shown(name), c.common) << name;
        EXPECT_EQ(label(QStringLiteral("Enabled"))->isVisibleTo(&panel), c.common);
        EXPECT_EQ(panel.frameCountLabel()->isVisibleTo(&panel), c.common);
        // A sample that touches the three colours and the five kinds of row: the switches of each
        // colour, then distance for red, size for green, gain and seed for blue.
        for (const char *name : {"enabledEditRed", "enabledEditGreen", "enabledEditBlue", "distanceSpinBoxRed",
                                 "markerSizeSpinBoxGreen", "markerGainSpinBoxBlue", "seedSpinBoxBlue"})
            EXPECT_EQ(shown(name), c.starTracker) << name;
        EXPECT_EQ(label(QStringLiteral("Distance to Tracker"))->isVisibleTo(&panel), c.starTracker);
        // The custom image rows sit in a section of their own, so both the section and the gain
        // boxes are checked.
        EXPECT_EQ(shown("customSection"), c.custom);
        for (const char *name :
             {"customMarkerGainSpinBoxRed", "customMarkerGainSpinBoxGreen", "customMarkerGainSpinBoxBlue"})
            EXPECT_EQ(shown(name), c.custom) << name;
        for (const char *name :
             {"redSpyDistanceSpinBox", "redSpyMarkerSizeSpinBox", "redSpyMarkerGainSpinBox", "redSpySeedSpinBox"})
            EXPECT_EQ(shown(name), c.redSpy) << name;
        EXPECT_EQ(label(QStringLiteral("Max. distance to Tracker"))->isVisibleTo(&panel), c.redSpy);
    }
    // StarTracker: three columns of colour controls, in the colours' order.
    setMode(MarkersMode::StarTracker);
    EXPECT_EQ(child<QCheckBox>("enabledEditRed")->text(), QStringLiteral("Red"));
    EXPECT_EQ(child<QCheckBox>("enabledEditGreen")->text(), QStringLiteral("Green"));
    EXPECT_EQ(child<QCheckBox>("enabledEditBlue")->text(), QStringLiteral("Blue"));
    // The loop ends in CustomImage, which hides these boxes, so the mode is set back to
    // StarTracker before the columns are compared. Rising x positions mean red, green, blue from
    // left to right.
    EXPECT_LT(child("distanceSpinBoxRed")->x(), child("distanceSpinBoxGreen")->x());
    EXPECT_LT(child("distanceSpinBoxGreen")->x(), child("distanceSpinBoxBlue")->x());
    EXPECT_TRUE(model->calls.empty()) << "showing the model's values writes nothing";
}

TEST_F(HiddenMarkerPanelTest, ModelValuesFillTheEditors)
{
    // text() includes the suffix, so this checks the unit as well as the number; value() further
    // down gives the bare number.
    EXPECT_EQ(child<QSpinBox>("backgroundGainSpinBox")->text(), QStringLiteral("40%"));
    EXPECT_EQ(child<QDoubleSpinBox>("distanceSpinBoxGreen")->text(), QStringLiteral("3.5m"));
    EXPECT_EQ(child<QSpinBox>("markerSizeSpinBoxBlue")->value(), 130);
    EXPECT_EQ(child<QSpinBox>("seedSpinBoxGreen")->value(), 12);
    // The panel is in StarTracker mode, so this box and the RedSpy seed box are hidden here. They
    // are filled all the same, which lets a later change of mode show them with the right values.
    EXPECT_EQ(child<QSpinBox>("customMarkerGainSpinBoxBlue")->value(), 23);
    EXPECT_EQ(child<QSpinBox>("redSpySeedSpinBox")->value(), 7);
    EXPECT_EQ(panel.fileEdit()->text(), QStringLiteral("marks.png"));
    EXPECT_TRUE(panel.fileEdit()->isReadOnly());
    SegmentedControl *scaling = panel.scalingControl();
    EXPECT_EQ(scaling->itemText(scaling->currentIndex()), QStringLiteral("Fill"));
    QStringList texts;
    for (int i = 0; i < scaling->count(); ++i)
        texts << scaling->itemText(i);
    EXPECT_EQ(texts, (QStringList{"1:1", "Stretch", "Fit", "Fill"}));
    // The set and the number of buttons come from two properties: "011" from OutputFrames, 3 from
    // FrameRateMultiplier.
    EXPECT_EQ(pattern(panel.outputFramePicker()->outputFrames()), "011");
    EXPECT_EQ(panel.outputFramePicker()->count(), 3u);
    EXPECT_EQ(panel.frameCountLabel()->text(), QStringLiteral("on frame(s)"));
    // Green is off: its controls, seed included, are disabled; red's are editable.
    EXPECT_FALSE(child("distanceSpinBoxGreen")->isEnabled());
    EXPECT_FALSE(child("seedSpinBoxGreen")->isEnabled());
    EXPECT_TRUE(child("seedSpinBoxRed")->isEnabled());
    // Id 10 is green's switch. Turning it on from the model must enable the green column at once,
    // without the panel writing the value back.
    model->announce(10, true);
    EXPECT_TRUE(child("markerGainSpinBoxGreen")->isEnabled());
    EXPECT_TRUE(model->calls.empty());
}

// An invalid QVariant means that there is no value to show. Each kind of editor has its own way to
// say so: a third check state, an empty number, no selected segment.
TEST_F(HiddenMarkerPanelTest, InvalidValuesShowNoValueAndAnInvalidModeOnlyTheModeRow)
{
    model->announce(P::MarkersEnabled, QVariant());
    EXPECT_EQ(child<QCheckBox>("enabledEdit")->checkState(), Qt::PartiallyChecked);
    model->announce(P::BackgroundGain, QVariant());
    // cleanText() leaves out the suffix, so the comparison with an empty string is about the
    // number alone.
    EXPECT_EQ(child<QSpinBox>("backgroundGainSpinBox")->cleanText(), QString());
    model->announce(P::CustomScalingMode, QVariant());
    EXPECT_EQ(panel.scalingControl()->currentIndex(), -1);
    model->announce(P::ActiveMarkersMode, QVariant());
    // No value is not the same as None: here no segment is selected, while the mode None selects
    // the segment of that name. Both hide the rows below.
    EXPECT_EQ(panel.modeControl()->currentIndex(), -1);
    EXPECT_TRUE(panel.modeControl()->isVisibleTo(&panel));
    EXPECT_FALSE(shown("enabledEdit"));
    EXPECT_FALSE(shown("backgroundGainSpinBox"));
    // A number that names no mode counts as None; a plain number of a mode is taken.
    model->announce(P::ActiveMarkersMode, 1);
    // The 1 arrives as a plain int instead of a MarkersMode and still has to select RedSpy.
    EXPECT_TRUE(shown("redSpyDistanceSpinBox"));
    model->announce(P::ActiveMarkersMode, 9);
    // 9 names no mode, so the index is that of the "None" segment and not -1 as for the invalid
    // value above.
    EXPECT_EQ(panel.modeControl()->itemText(panel.modeControl()->currentIndex()), QStringLiteral("None"));
    EXPECT_FALSE(shown("enabledEdit"));
    EXPECT_TRUE(model->calls.empty());
}

// Each part empties the record, makes one edit and compares the whole record. A second write, or a
// write to another property, therefore fails the test too.
TEST_F(HiddenMarkerPanelTest, EditsWriteTheModelsTypesOncePerEdit)
{
    SegmentedControl *modes = panel.modeControl();
    // The segment is found by its text, so the test does not depend on the order of the segments;
    // -1 means that there is none of that name.
    const int redSpy = [&] {
        for (int i = 0; i < modes->count(); ++i)
            if (modes->itemText(i) == QStringLiteral("RedSpy"))
                return i;
        return -1;
    }();
    modes->setCurrentIndex(redSpy);
    // Fatal, because the next lines read calls[0].
    ASSERT_EQ(model->calls.size(), 1u);
    EXPECT_EQ(model->calls[0].property, P::ActiveMarkersMode);
    EXPECT_EQ(model->calls[0].value.value<MarkersMode>(), MarkersMode::RedSpy);

    model->clearCalls();
    child<QCheckBox>("blackoutHidesMarkersEdit")->click();
    // filledModel has this switch on, so one click must write false.
    EXPECT_EQ(model->calls, (Calls{setCall(P::BlackoutHidesMarkers, false)}));

    // Typing 120 writes 120 once the edit ends, not 1 and 12 on the way.
    model->clearCalls();
    auto *size = child<QSpinBox>("markerSizeSpinBoxRed");
    size->setFocus();
    // Selecting the old text makes the typed digits replace the 110 instead of being added to it.
    size->selectAll();
    QTest::keyClicks(size, QStringLiteral("120"));
    EXPECT_TRUE(model->calls.empty()) << "no write while typing";
    QTest::keyClick(size, Qt::Key_Return);
    EXPECT_EQ(model->calls, (Calls{setCall(15, 120)}));

    model->clearCalls();
    auto *seed = child<QSpinBox>("seedSpinBoxBlue");
    seed->setFocus();
    QTest::keyClick(seed, Qt::Key_Up);
    // Id 23 is blue's seed. It starts at 13, so one step up writes 14.
    ASSERT_EQ(model->calls, (Calls{setCall(23, 14)}));
    // filledModel stores the seed as a ushort, but the edit is written as an int.
    EXPECT_EQ(model->calls[0].value.type(), QVariant::Int);

    // A refused edit shows the model's value again.
    model->clearCalls();
    model->refuse = true;
    QTest::keyClick(seed, Qt::Key_Up);
    // 13 is what filledModel gave the blue seed, so neither this step nor the 14 written just
    // before stays in the box.
    EXPECT_EQ(seed->value(), 13);

    model->refuse = false;
    // The RedSpy rows must be visible before their box can take the focus. The record is emptied
    // after the switch, so that it holds just the step that follows.
    setMode(MarkersMode::RedSpy);
    model->clearCalls();
    auto *distance = child<QDoubleSpinBox>("redSpyDistanceSpinBox");
    distance->setFocus();
    QTest::keyClick(distance, Qt::Key_Up);
    ASSERT_EQ(model->calls.size(), 1u);
    EXPECT_EQ(model->calls[0].property, P::RedSpyDistance);
    // One step adds 0.1 to 8.0. The sum is a binary fraction, so it is compared with a tolerance
    // and the call is checked field by field.
    EXPECT_DOUBLE_EQ(model->calls[0].value.toDouble(), 8.1);
}

// Uses the picker alone, without panel or model. The set's size is not tied to the number of
// buttons: clearing the highest set bit cuts the set just behind the next one still on, and
// setting a bit beyond the end makes it longer.
TEST(OutputFramePickerTest, ButtonsKeepTheSetShortAtItsEnd)
{
    OutputFramePickerWidget picker;
    picker.resize(4);
    QSignalSpy changes(&picker, &OutputFramePickerWidget::outputFramesChanged);
    // The texts count from 1, the indices from 0.
    EXPECT_EQ(picker.widget(0)->text(), QStringLiteral("1"));
    EXPECT_EQ(picker.widget(3)->text(), QStringLiteral("4"));
    EXPECT_EQ(picker.widget(0)->font().weight(), 75);

    picker.setOutputFrames(bits("0101"));
    EXPECT_EQ(changes.count(), 0) << "a set from the model is not an edit";
    EXPECT_TRUE(picker.widget(1)->isChecked());
    EXPECT_TRUE(picker.widget(3)->isChecked());
    EXPECT_FALSE(picker.widget(2)->isChecked());

    struct Step
    {
        unsigned button;
        const char *after;
    };
    // The steps build on each other, starting from "0101", so their order matters. Clearing bit 1
    // leaves bit 3 as the highest and the size at 4; clearing bit 3 leaves nothing; setting bit 2
    // gives size 3; bit 0 joins it; clearing bit 2 then cuts the set to size 1.
    const Step steps[] = {
        {1, "0001"}, // a lower frame: the size stays
        {3, ""}, // the highest and last: shortened to nothing
        {2, "001"}, // selecting grows the set
        {0, "101"},  {2, "1"}, // the highest: shortened to just after the next set bit
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.after);
        picker.widget(step.button)->click();
        ASSERT_EQ(changes.count(), 1);
        // takeFirst() also empties the spy, so the count of 1 holds for each click by itself. The
        // set sent with the signal must equal the one the picker returns afterwards.
        EXPECT_EQ(pattern(changes.takeFirst().at(0).value<Bitvector>()), step.after);
        EXPECT_EQ(pattern(picker.outputFrames()), step.after);
    }
    // The last step left "1", so bit 0 is already on.
    picker.setFrameSelected(0, true);
    EXPECT_EQ(changes.count(), 0) << "an unchanged bit emits nothing";

    // The count lowered under a chosen frame keeps the bit; its button is gone.
    picker.setOutputFrames(bits("0001"));
    picker.resize(2);
    EXPECT_EQ(picker.count(), 2u);
    EXPECT_TRUE(picker.isFrameSelected(3));
    // 40 lies beyond the set as well as beyond the buttons; the answer is false, not a read past
    // the end.
    EXPECT_FALSE(picker.isFrameSelected(40));
    picker.resize(4);
    EXPECT_TRUE(picker.widget(3)->isChecked()) << "a new button shows the kept bit";
    // Covers the steps since the last click: neither setOutputFrames() nor resize() may look like
    // an edit, even when buttons appear or go.
    EXPECT_EQ(changes.count(), 0);
}

// Looks at two pixels of a grabbed picture: the centre must be black, the outermost corner must
// not.
TEST(OutputFramePickerTest, PaintsARoundedBlackTrough)
{
    OutputFramePickerWidget picker;
    picker.setFixedSize(40, 20);
    picker.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
    const QImage image = Grabs::image(picker.grab());
    const qreal ratio = image.devicePixelRatio();
    // The grab is measured in device pixels. At a ratio of 2 the 40 by 20 widget gives an 80 by 40
    // image, and its centre is at (40, 20).
    const QPoint centre(int(20 * ratio), int(10 * ratio));
    EXPECT_TRUE(Grabs::pixelIs(image, centre, Qt::black, QStringLiteral("output_frame_picker_trough")));
    EXPECT_NE(image.pixelColor(0, 0), QColor(Qt::black)) << "the corners are rounded";
}

TEST_F(HiddenMarkerPanelTest, FrameButtonsAreBoundedAndALargerCountLogged)
{
    struct Case
    {
        const char *name;
        std::shared_ptr<const PlatformDefinition> platform;
        QVariant count;
        unsigned buttons;
        bool logged;
    };
    // The limit is 256 or the platform's maximum, whichever is smaller, and reaching it exactly is
    // no error. With a maximum of 8, a count of 9 gives 8 buttons and a log line; with 1000, a
    // count of 300 gives 256. A negative count is treated like one that is too large, while an
    // invalid one gives no buttons and no log line.
    const Case cases[] = {
        {"no platform, 4", nullptr, 4u, 4, false},
        {"no platform, 256", nullptr, 256u, 256, false},
        {"no platform, damaged", nullptr, 100000u, 256, true},
        {"no platform, negative", nullptr, -1, 256, true},
        {"maximum 8, 6", std::make_shared<MultiplierPlatform>(8), 6u, 6, false},
        {"maximum 8, 9", std::make_shared<MultiplierPlatform>(8), 9u, 8, true},
        {"maximum 1000, 300", std::make_shared<MultiplierPlatform>(1000), 300u, 256, true},
        {"invalid", nullptr, QVariant(), 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case, so a message from an earlier case cannot count for this
        // one.
        testing_support::LogCapture log;
        // The platform goes in before the count, because the count is checked against the
        // platform's maximum.
        panel.setPlatformDefinition(c.platform);
        model->announce(P::FrameRateMultiplier, c.count);
        EXPECT_EQ(panel.outputFramePicker()->count(), c.buttons);
        EXPECT_EQ(log.contains("Hidden markers"), c.logged) << log.text();
        // Back to 1, which lies within the limit in each case. Otherwise the next
        // setPlatformDefinition() could meet a large count left over from this case.
        model->announce(P::FrameRateMultiplier, 1u);
    }
}

TEST_F(HiddenMarkerPanelTest, LockNoImageAndContainerDecideWhatIsEditable)
{
    setMode(MarkersMode::CustomImage);
    QAction browse(QStringLiteral("Browse"));
    QAction clear(QStringLiteral("Clear"));
    model->actions[P::BrowseAction] = &browse;
    model->actions[P::ClearAction] = &clear;
    // The panel was bound in SetUp, before the two actions were in the model. Taking the model
    // away and giving it back makes the panel bind again and find them.
    panel.setModel(nullptr);
    panel.setModel(model);
    EXPECT_EQ(panel.browseButton()->defaultAction(), &browse);
    EXPECT_EQ(panel.clearButton()->defaultAction(), &clear);
    // With its own flag set to Enabled, this box can be switched off below by the lock or the
    // container alone.
    model->announceFlags(P::ClosedShutterMarkers, AbstractPropertyModel::Flags(AbstractPropertyModel::Enabled));

    // The position in this list is the position of the digit in the strings below. The widgets
    // come from several modes; being enabled does not depend on being visible, so the hidden ones
    // can be checked along with the rest.
    const char *const gated[] = {"markersModeControl",
                                 "outputFramesWidget",
                                 "backgroundGainSpinBox",
                                 "blackoutHidesMarkersEdit",
                                 "closedShutterMarkersEdit",
                                 "browseButton",
                                 "clearButton",
                                 "customImageFileEdit",
                                 "customScalingControl",
                                 "customMarkerGainSpinBoxRed",
                                 "enabledEditGreen",
                                 "seedSpinBoxRed",
                                 "redSpySeedSpinBox",
                                 "redSpyDistanceSpinBox"};
    // Gives one digit for each gated widget, then a space and the digit of "enabledEdit", which is
    // kept apart because the lock does not touch it. "enabledEditGreen" is green's own switch, so
    // it is editable although green is off.
    const auto editable = [&] {
        std::string result;
        for (const char *name : gated)
            result += child(name)->isEnabled() ? '1' : '0';
        return result + (child("enabledEdit")->isEnabled() ? " 1" : " 0");
    };
    EXPECT_EQ(editable(), "11111111111111 1");

    // With no image file, the image's controls are off; the rest stays.
    model->announce(P::CustomImageFile, QString());
    // The four zeros are places 7 to 10: the clear button, the file name, the scaling and the red
    // gain. The browse button at place 6 stays on, since it is the way to choose an image.
    EXPECT_EQ(editable(), "11111100001111 1");
    model->announce(P::CustomImageFile, QStringLiteral("marks.png"));

    panel.setLocked(true);
    EXPECT_EQ(editable(), "00000000000000 1") << "locked: only Enabled";
    // A change of the model's actions does not lift the lock from their buttons.
    clear.setEnabled(false);
    clear.setEnabled(true);
    browse.setText(QStringLiteral("Browse again"));
    EXPECT_EQ(editable(), "00000000000000 1");
    // Nor does a flag change of the closed-shutter box, nor a colour switched on.
    model->announceFlags(P::ClosedShutterMarkers, AbstractPropertyModel::Flags(AbstractPropertyModel::Enabled));
    // Id 9 is red's switch; announcing it as on would normally enable the red column,
    // "seedSpinBoxRed" included.
    model->announce(9, true);
    EXPECT_EQ(editable(), "00000000000000 1");
    panel.setContainerDisabled(true);
    EXPECT_EQ(editable(), "00000000000000 0");
    // The lock and the container are two separate states. Lifting one must not lift the other, so
    // the editors come back only after the container is enabled as well.
    panel.setLocked(false);
    EXPECT_EQ(editable(), "00000000000000 0") << "the container alone disables everything";
    panel.setContainerDisabled(false);
    EXPECT_EQ(editable(), "11111111111111 1");
    EXPECT_TRUE(model->calls.empty());
}

// The model's flag decides whether the box can be edited, but not which value it shows.
TEST_F(HiddenMarkerPanelTest, ClosedShutterBoxFollowsItsFlagAndShowsTheValue)
{
    auto *closed = child<QCheckBox>("closedShutterMarkersEdit");
    EXPECT_TRUE(closed->toolTip().startsWith(QStringLiteral("Quent must be enabled")));
    // Visible without Enabled: the box stays in view but cannot be used.
    model->announceFlags(P::ClosedShutterMarkers, AbstractPropertyModel::Flags(AbstractPropertyModel::Visible));
    EXPECT_FALSE(closed->isEnabled());
    model->announce(P::ClosedShutterMarkers, true);
    EXPECT_TRUE(closed->isChecked()) << "disabled, it still shows the model's value";
    QTest::mouseClick(closed, Qt::LeftButton);
    EXPECT_TRUE(model->calls.empty());
    model->announceFlags(P::ClosedShutterMarkers, AbstractPropertyModel::Flags(AbstractPropertyModel::Enabled));
    EXPECT_TRUE(closed->isEnabled());
    // The value was announced as true above, so this click writes false. The single call also
    // shows that the earlier click on the disabled box left nothing behind.
    closed->click();
    EXPECT_EQ(model->calls, (Calls{setCall(P::ClosedShutterMarkers, false)}));
}

// Builds a second panel inside a host, bound to the fixture's model, which outlives it. Label
// positions are mapped to the host so that they can be compared with the band.
TEST_F(HiddenMarkerPanelTest, OverlayCoversDownToTheMarkerGainRow)
{
    QWidget host;
    auto *inner = new HiddenMarkerPropertiesWidget(&host);
    inner->setModel(model);
    host.resize(600, 500);
    // The offset of 20 makes the panel's coordinates differ from the host's, so a band given in
    // the wrong ones would be noticed.
    inner->move(0, 20);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    // Declared after the host and so destroyed before it; the host then has no overlay left to
    // delete a second time.
    std::unique_ptr<AnchoredStackingOverlay> overlay(inner->createOverlay(&host));
    // Half the row spacing above and below puts the edge of the band in the middle of the gap
    // between two rows.
    const int half = inner->gridLayout()->verticalSpacing() / 2;
    EXPECT_EQ(overlay->anchorMargins(), QMargins(0, half, 0, half));
    const QRect band = overlay->geometryHint();
    QLabel *gain = inner->starTrackerGainLabel();
    const QRect gainRect(gain->mapTo(&host, QPoint(0, 0)), gain->size());
    QLabel *seed = nullptr;
    // label() would not do here: it searches the fixture's panel and ignores visibility, while
    // this text has to belong to the row that is shown in inner.
    for (QLabel *candidate : inner->findChildren<QLabel *>())
        if (candidate->text() == QStringLiteral("Marker Seed") && candidate->isVisibleTo(inner))
            seed = candidate;
    ASSERT_NE(seed, nullptr);
    const QRect seedRect(seed->mapTo(&host, QPoint(0, 0)), seed->size());
    EXPECT_LE(band.top(), 20);
    EXPECT_GE(band.bottom(), gainRect.bottom());
    // Compared with the middle of the seed label and not its top, which leaves room for the margin
    // below the gain row.
    EXPECT_LT(band.bottom(), seedRect.center().y()) << "the seed row stays uncovered";
}

// The width is taken in None, where just the mode row is shown, and again in CustomImage with many
// more rows. Equal results mean that hidden labels are measured too.
TEST_F(HiddenMarkerPanelTest, LabelColumnIsMeasuredOverAllModesAndSetOnBothGrids)
{
    setMode(MarkersMode::None);
    const int none = panel.labelColumnWidth();
    setMode(MarkersMode::CustomImage);
    EXPECT_EQ(panel.labelColumnWidth(), none) << "the column does not jump with the mode";
    // The caption has two lines, and its size hint is as wide as the longer one. The column must
    // be at least one pixel wider than that.
    const int widest = label(QStringLiteral("Only Show When\nCamera Shutter Closed"))->sizeHint().width();
    EXPECT_GE(none, widest + 1);

    // 40 more than the panel needs by itself, so a panel that measured the given width back would
    // return a larger number at the end.
    panel.setLabelColumnWidth(none + 40);
    // The custom section has its own grid. It needs the same minimum width, or its labels would
    // not line up with those of the main grid.
    auto *customGrid = qobject_cast<QGridLayout *>(panel.customSection()->layout());
    ASSERT_NE(customGrid, nullptr);
    EXPECT_EQ(panel.gridLayout()->columnMinimumWidth(0), none + 40);
    EXPECT_EQ(customGrid->columnMinimumWidth(0), none + 40);
    // Layouts are redone through posted events, so these must run before the width of a label is
    // read.
    QCoreApplication::processEvents();
    EXPECT_GE(label(QStringLiteral("File"))->width(), none + 40);
    EXPECT_EQ(panel.labelColumnWidth(), none) << "a width given from outside is not measured back";
}

} // namespace hidden_marker_panel_test
