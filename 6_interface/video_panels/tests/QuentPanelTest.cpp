// The shutter synchronisation section and its two editors over the shared recording property
// model: which groups each shutter mode shows, the edits each control sends (one per finished
// edit, none for a value from the model), the flags, the dark time units and the light time, the
// masked camera password written only when changed, the viewer switch and the performance
// message, and the label columns measured over both editors.
#include "video_panels/QuentCameraWidget.h"
#include "video_panels/QuentEyeWidget.h"
#include "video_panels/QuentWidget.h"

#include "widgets/tests/RecordingPropertyModel.h"

#include "property_models/OutputPropertyModel.h"
#include "testing/Grabs.h"
#include "vortan_widgets/DoubleSpinBoxWithDefaults.h"
#include "vortan_widgets/DoubleSpinBoxWithFineControl.h"
#include "vortan_widgets/SegmentedControl.h"
#include "vortan_widgets/input/IPAddressEdit.h"
#include "widgets/style/ZentavoStyle.h"

#include <QApplication>
#include <QLocale>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace quent_panel_test {

using panel_testing::PropertyRow;
using panel_testing::RecordingPropertyModel;
using panel_testing::setCall;
using Calls = std::vector<RecordingPropertyModel::Call>;
using Ms = QuentSettings::MsAsDouble;

// Each of these three sets differs from the others by one missing bit. hiddenFlags lacks Visible
// and disabledFlags lacks Enabled, so a test can tell which bit a control reacts to.
const AbstractPropertyModel::Flags shown(AbstractPropertyModel::Enabled | AbstractPropertyModel::Visible);
const AbstractPropertyModel::Flags hiddenFlags(AbstractPropertyModel::Enabled);
const AbstractPropertyModel::Flags disabledFlags(AbstractPropertyModel::Visible);

// Wraps the enum under its own meta type, not as an int, so a recorded call compares equal to what
// an editor sends when the editor sends the enum too.
QVariant mode(QuentMode m)
{
    return QVariant::fromValue(m);
}

// A camera-side model: the output model's camera properties as they stand after a project load.
RecordingPropertyModel *cameraModel(QObject *parent = nullptr)
{
    // A row is a property id, a value and, where the default does not fit, its flags. The numbers
    // agree with each other: a speed of 1/50 s is the 20 ms under 29, and 5 ms dark plus 15 ms
    // light is 20 ms, of which the dark part is the 25 percent under 45. Tests rely on these
    // starting values, so changing one changes the expected results of later steps.
    auto *model = new RecordingPropertyModel({
        {25, QVariant::fromValue(QuentViewer::Camera)},
        {26, mode(QuentMode::Speed)},
        {27, true},
        {28, 50.0},
        {29, 20.0},
        {30, 180.0},
        {31, false},
        {32, 50.0, disabledFlags},
        {33, 0xC0A80001u},
        {34, QStringLiteral("s3cret")},
        {35, QStringLiteral("Wrong Password"), shown | AbstractPropertyModel::Indicator3},
        {36, QString()},
        {37, QVariant::fromValue(CameraSensorType::Any)},
        {38, QVariant::fromValue(Ms(0.0)), disabledFlags},
        {39, QStringLiteral("Invalid sensor readout time"), hiddenFlags},
        {40, true},
        {41, true},
        {42, QVariant::fromValue(DarkTimeMode::Time)},
        {43, QVariant::fromValue(Ms(5.0))},
        {44, QVariant::fromValue(std::optional<Ms>(Ms(15.0)))},
        {45, 25.0},
    });
    // The tests pass the widget as parent, so the model is deleted with it, after the widget's own
    // destructor body has run. Without a parent the caller owns the model.
    model->setParent(parent);
    return model;
}

// The ASSERT leaves only this helper when the window does not appear; the calling test carries on
// with a failure recorded.
void showAndWait(QWidget &widget)
{
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
}

// Binds a fresh camera-side model in the shutter mode and shows the editor.
RecordingPropertyModel *bindInMode(QuentCameraWidget &widget, QuentMode shutterMode)
{
    // The model is bound while it still says Speed, and the wanted mode then arrives as a change,
    // the way a running program would report it. EXPECT is used below because an ASSERT cannot
    // return from a function that has a result.
    RecordingPropertyModel *model = cameraModel(&widget);
    widget.setModel(model);
    model->announce(26, mode(shutterMode));
    widget.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&widget));
    return model;
}

// A snapshot of which groups are visible. Comparing all five at once means a group that wrongly
// stays on fails a case just as one that is missing does.
struct GroupsShown
{
    bool prioritise;
    bool speed;
    bool angle;
    bool cameraControl;
    bool sensor;
    bool operator==(const GroupsShown &o) const
    {
        return prioritise == o.prioritise && speed == o.speed && angle == o.angle && cameraControl == o.cameraControl &&
            sensor == o.sensor;
    }
};

// Lets the test framework print a readable line on a mismatch. It has to stay in the namespace of
// GroupsShown to be found.
std::ostream &operator<<(std::ostream &out, const GroupsShown &g)
{
    return out << "prioritise " << g.prioritise << " speed " << g.speed << " angle " << g.angle << " camera "
               << g.cameraControl << " sensor " << g.sensor;
}

// Asks for visibility relative to the editor, so the answer is right even before the window is
// shown. The values fill the struct by position and are all bool: the order here must match the
// order of its fields, since a swap would still compile.
GroupsShown groupsOf(const QuentCameraWidget &widget)
{
    const Ui::QuentCameraWidget &f = widget.form();
    return {f.prioritiseRefreshRateContainer->isVisibleTo(&widget), f.speedContainer->isVisibleTo(&widget),
            f.angleContainer->isVisibleTo(&widget), f.cameraControlContainer->isVisibleTo(&widget),
            f.miscContainer->isVisibleTo(&widget)};
}

TEST(QuentCameraWidgetTest, EachModeShowsItsGroupsAndModeThreeHasNoEntry)
{
    QuentCameraWidget widget;
    // Without a model the refresh rate row alone is visible. This differs from a model that
    // reports no value, the last case of the table below, where that row is hidden too.
    EXPECT_EQ(groupsOf(widget), (GroupsShown{true, false, false, false, false})) << "before any mode";
    RecordingPropertyModel *model = cameraModel(&widget);
    widget.setModel(model);
    showAndWait(widget);

    const Ui::QuentCameraWidget &f = widget.form();
    // Three entries for four modes: FollowCamera can come from the model but cannot be chosen
    // here, hence the index of -1 in its case.
    ASSERT_EQ(f.modeEdit->count(), 3);
    EXPECT_EQ(f.modeEdit->itemText(0), QStringLiteral("None"));
    EXPECT_EQ(f.modeEdit->itemText(1), QStringLiteral("Speed"));
    EXPECT_EQ(f.modeEdit->itemText(2), QStringLiteral("Angle"));

    struct Case
    {
        const char *name;
        QVariant value;
        int comboIndex;
        GroupsShown groups;
    };
    // The order matters. Camera control comes right after angle, so the combo box has to go from 2
    // back to -1 instead of keeping its old entry, and the empty value again follows a case that
    // left the index at 2. The plain number 2 has to act exactly like the enum value Angle.
    const std::vector<Case> cases = {
        {"none", mode(QuentMode::None), 0, {false, false, false, false, false}},
        {"speed", mode(QuentMode::Speed), 1, {true, true, false, false, true}},
        {"angle", mode(QuentMode::Angle), 2, {true, false, true, false, true}},
        {"camera control", mode(QuentMode::FollowCamera), -1, {true, false, false, true, true}},
        {"plain number 2", 2, 2, {true, false, true, false, true}},
        {"no value", QVariant(), -1, {false, false, false, false, false}},
    };
    for (const Case &c : cases) {
        model->announce(26, c.value);
        EXPECT_EQ(f.modeEdit->currentIndex(), c.comboIndex) << c.name;
        EXPECT_EQ(groupsOf(widget), c.groups) << c.name;
    }
    EXPECT_TRUE(model->calls.empty()) << "showing a mode never writes one";

    // Puts the combo box at index 0 first, so that moving to 2 is a real change. Setting a combo
    // box to the index it already has emits nothing and would send no edit.
    model->announce(26, mode(QuentMode::None));
    f.modeEdit->setCurrentIndex(2);
    EXPECT_EQ(model->calls, (Calls{setCall(26, mode(QuentMode::Angle))}));
    // A plain number is accepted from the model, but the edit going back has to carry the enum
    // type.
    EXPECT_EQ(model->calls[0].value.userType(), qMetaTypeId<QuentMode>()) << "the model's own type";
}

TEST(QuentCameraWidgetTest, EditorsAreSetUpAsTheTableSays)
{
    QuentCameraWidget widget;
    const Ui::QuentCameraWidget &f = widget.form();
    // Some editors wrap their spin box and others are spin boxes themselves. The table holds the
    // inner box through the common Qt base class, so one loop can check both kinds.
    struct Case
    {
        const char *name;
        QDoubleSpinBox *box;
        double minimum, maximum, step;
        int decimals;
        QString prefix, suffix;
    };
    // Speed and time span the same exposures in two notations: 1/250 s is 4 ms and 1/10 s is 100
    // ms. Changing a limit of one calls for the matching change in the other.
    const std::vector<Case> cases = {
        {"speed", f.speedEdit->spinBox(), 10, 250, 0.1, 3, "1 / ", ""},
        {"time", f.timeEdit, 4, 100, 0.1, 3, "", "ms"},
        {"angle", f.angleEdit->spinBox(), 1, 360, 0.1, 3, "", QStringLiteral("°")},
        {"frame rate", f.angleFrameRateEdit->spinBox(), 1, 250, 1, 3, "", "fps"},
        {"readout", f.sensorReadoutTimeEdit, 0, 42, 0.1, 2, "", "ms"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.box->minimum(), c.minimum) << c.name;
        EXPECT_EQ(c.box->maximum(), c.maximum) << c.name;
        EXPECT_EQ(c.box->singleStep(), c.step) << c.name;
        EXPECT_EQ(c.box->decimals(), c.decimals) << c.name;
        EXPECT_EQ(c.box->prefix(), c.prefix) << c.name;
        EXPECT_EQ(c.box->suffix(), c.suffix) << c.name;
        // With tracking off, a spin box reports typed text once it is finished and not at each
        // key. The tests that expect no write while typing depend on it.
        EXPECT_FALSE(c.box->keyboardTracking()) << c.name;
    }
    // Reads the entries in menu order, so the comparisons below check the order of the presets as
    // well as their texts.
    const auto presets = [](DoubleSpinBoxWithDefaults *editor) {
        QStringList texts;
        for (QAction *action : editor->findChild<QMenu *>()->actions())
            texts << action->text();
        return texts;
    };
    EXPECT_EQ(presets(f.speedEdit),
              QStringList({"47.952", "48", "50", "59.94", "60", "100", "119.88", "120", "125", "250"}));
    EXPECT_EQ(presets(f.angleEdit), QStringList({"45", "90", "172.8", "180", "270", "360"}));
    // Compared by count with the shared list of rates, so a rate added there needs no change here.
    // The one text checked is 60000/1001, which is 59.94006 and shows as 59.9401, while the speed
    // presets above use the short 59.94.
    const QStringList rates = presets(f.angleFrameRateEdit);
    EXPECT_EQ(rates.size(), int(standardFrameRates.size()));
    EXPECT_TRUE(rates.contains(QStringLiteral("59.9401"))) << "a fractional rate is its real rate";
    // These lookups go by object name, so renaming either part of the form breaks them.
    EXPECT_NE(widget.findChild<QWidget *>(QStringLiteral("speedDropDown")), nullptr);
    EXPECT_NE(widget.findChild<QWidget *>(QStringLiteral("angleFrameRateSpinBox")), nullptr);
    EXPECT_EQ(widget.objectName(), QStringLiteral("QuentCameraWidget"));
}

TEST(QuentCameraWidgetTest, EachControlSendsOneEditAndModelValuesNone)
{
    QuentCameraWidget widget;
    // Speed mode makes the speed field visible, which it must be to take the focus and keys
    // further down. The angle controls stay hidden here; their steps are called directly, which
    // works on a hidden or disabled box.
    RecordingPropertyModel *model = bindInMode(widget, QuentMode::Speed);
    const Ui::QuentCameraWidget &f = widget.form();
    EXPECT_EQ(f.speedEdit->spinBox()->value(), 50.0);
    EXPECT_EQ(f.timeEdit->value(), 20.0);
    EXPECT_TRUE(f.prioritiseRefreshRate->isChecked());
    // The address is one number with a byte for each part, highest first: 0xC0 is 192 and 0xA8 is
    // 168.
    EXPECT_EQ(f.cameraAddressEdit->text(), QStringLiteral("192.168.0.1"));
    EXPECT_EQ(f.frameRateModeEdit->currentIndex(), 0);
    EXPECT_EQ(f.sensorTypeEdit->currentIndex(), 0);
    model->replayAll();
    EXPECT_TRUE(model->calls.empty()) << "showing values never writes back";

    // Typing 120 into the speed writes once, when the edit is finished.
    QDoubleSpinBox *speed = f.speedEdit->spinBox();
    speed->setFocus();
    // Selects the number but not the "1 / " prefix, so the typed digits replace the old value and
    // the prefix stays.
    speed->selectAll();
    QTest::keyClicks(speed, QStringLiteral("120"));
    // On the way to 120 the text passes through 12, which lies within 10 to 250. An editor that
    // wrote at each key would send it.
    EXPECT_TRUE(model->calls.empty()) << "no write while typing";
    QTest::keyClick(speed, Qt::Key_Return);
    EXPECT_EQ(model->calls, (Calls{setCall(28, 120.0)}));

    struct Case
    {
        const char *name;
        std::function<void()> act;
        RecordingPropertyModel::Call expected;
    };
    // Every expected value follows from the model's starting row and the step of the box: 20.0 +
    // 0.1 is 20.1, 180.0 - 0.1 is 179.9, 50.0 + 1 is 51.0, and three steps of 0.1 from zero are
    // 0.3. The cases touch different properties, so none shifts the start of another.
    const std::vector<Case> cases = {
        {"refresh rate", [&] { f.prioritiseRefreshRate->click(); }, setCall(27, false)},
        {"time", [&] { f.timeEdit->stepBy(1); }, setCall(29, 20.1)},
        {"angle", [&] { f.angleEdit->spinBox()->stepBy(-1); }, setCall(30, 179.9)},
        {"frame rate", [&] { f.angleFrameRateEdit->spinBox()->stepBy(1); }, setCall(32, 51.0)},
        {"sensor", [&] { f.sensorTypeEdit->setCurrentIndex(2); },
         setCall(37, QVariant::fromValue(CameraSensorType::RollingShutter))},
        {"readout", [&] { f.sensorReadoutTimeEdit->stepBy(3); }, setCall(38, QVariant::fromValue(Ms(0.3)))},
        {"address",
         [&] {
             // Setting the address from code is not the end of an edit, so the signal that a
             // finished edit would give is emitted by hand. The single expected call covers both
             // steps together.
             f.cameraAddressEdit->setAddress(0x0A000002);
             emit f.cameraAddressEdit->editingFinished();
         },
         setCall(33, 0x0A000002u)},
    };
    for (const Case &c : cases) {
        // Cleared for each case, so the count below belongs to this control alone.
        model->clearCalls();
        c.act();
        // An ASSERT, because the lines after it read the first call and there has to be one.
        ASSERT_EQ(model->calls.size(), 1u) << c.name;
        EXPECT_EQ(model->calls[0].property, c.expected.property) << c.name;
        // Stepped values carry rounding errors, so plain doubles and times are compared within
        // 1e-9. The time type has its own branch, which first makes sure that the edit has the
        // model's type and is not a bare double.
        if (c.expected.value.type() == QVariant::Double) {
            EXPECT_NEAR(model->calls[0].value.toDouble(), c.expected.value.toDouble(), 1e-9) << c.name;
        } else if (c.expected.value.userType() == qMetaTypeId<Ms>()) {
            ASSERT_EQ(model->calls[0].value.userType(), qMetaTypeId<Ms>()) << c.name;
            // The number belongs to the readout case, the one row of the table that sends a time.
            // Another such row would need its own value here.
            EXPECT_NEAR(model->calls[0].value.value<Ms>().count(), 0.3, 1e-9) << c.name;
        } else {
            EXPECT_EQ(model->calls[0], c.expected) << c.name;
        }
    }
}

TEST(QuentCameraWidgetTest, CustomFrameRateFollowsItsFlags)
{
    QuentCameraWidget widget;
    RecordingPropertyModel *model = bindInMode(widget, QuentMode::Angle);
    const Ui::QuentCameraWidget &f = widget.form();
    // Row 32 starts visible but not enabled, so the box is shown greyed while row 31 is false.
    EXPECT_FALSE(f.angleFrameRateEdit->isEnabled()) << "matches genlock";

    f.frameRateModeEdit->setCurrentIndex(1);
    EXPECT_EQ(model->calls, (Calls{setCall(31, true)}));
    // The recording model only notes the edit, so the test plays the answer itself: the switch
    // under 31 and the flags of 32 arrive as two separate changes.
    model->announce(31, true);
    model->announceFlags(32, shown);
    EXPECT_TRUE(f.angleFrameRateEdit->isEnabled());

    model->clearCalls();
    f.frameRateModeEdit->setCurrentIndex(0);
    EXPECT_EQ(model->calls, (Calls{setCall(31, false)}));
    model->announce(31, false);
    model->announceFlags(32, disabledFlags);
    // A rate reported while the box is disabled still has to appear in it: 25 replaces the 50 it
    // showed before.
    model->announce(32, 25.0);
    EXPECT_FALSE(f.angleFrameRateEdit->isEnabled());
    EXPECT_EQ(f.angleFrameRateEdit->spinBox()->value(), 25.0);
}

TEST(QuentCameraWidgetTest, SensorReadoutWarningAndConnectionStyleFollowTheFlags)
{
    QuentCameraWidget widget;
    RecordingPropertyModel *model = bindInMode(widget, QuentMode::FollowCamera);
    const Ui::QuentCameraWidget &f = widget.form();
    // The starting flags decide both lines: 38 lacks Enabled, so the box is grey, and 39 lacks
    // Visible, so the warning is hidden although it already has a text.
    EXPECT_FALSE(f.sensorReadoutTimeEdit->isEnabled());
    EXPECT_FALSE(f.sensorReadoutWarning->isVisibleTo(&widget));
    EXPECT_EQ(f.connectionDisplay->text(), QStringLiteral("Wrong Password"));
    const ZentavoStyle::Colours &colours = ZentavoStyle::colours();
    EXPECT_EQ(f.connectionDisplay->property("label_style"), QVariant(2))
        << "the label style until the first flags change";
    EXPECT_EQ(f.shutterDisplay->property("label_style"), QVariant(2));
    EXPECT_EQ(f.sensorReadoutWarning->property("label_style"), QVariant(4));

    // The sensor type alone is not expected to enable anything. The test announces the flags of 38
    // and 39 itself, as the model would.
    model->announce(37, QVariant::fromValue(CameraSensorType::RollingShutter));
    model->announceFlags(38, shown);
    model->announceFlags(39, shown);
    EXPECT_EQ(f.sensorTypeEdit->currentIndex(), 2);
    EXPECT_TRUE(f.sensorReadoutTimeEdit->isEnabled());
    // Unlike the relative check above, this needs the whole chain of parents to be on screen. It
    // holds because the window is exposed and camera control mode shows the sensor group.
    EXPECT_TRUE(f.sensorReadoutWarning->isVisible());
    EXPECT_EQ(f.sensorReadoutWarning->text(), QStringLiteral("Invalid sensor readout time"));
    // Three kinds of value reach the same box: the time type gives 12.5, a plain number gives
    // 3.25, and text that is no time gives 0. Because 3.25 is showing before the last one, the
    // zero proves a reset and not a value left standing.
    model->announce(38, QVariant::fromValue(Ms(12.5)));
    EXPECT_EQ(f.sensorReadoutTimeEdit->value(), 12.5);
    model->announce(38, 3.25);
    EXPECT_EQ(f.sensorReadoutTimeEdit->value(), 3.25) << "a plain number is taken as milliseconds";
    model->announce(38, QStringLiteral("not a time"));
    EXPECT_EQ(f.sensorReadoutTimeEdit->value(), 0.0);

    // These are the flags the row started with. Announcing them is the first flags change the
    // label sees: Indicator3 gives the error colour and bold type, and the later announcement
    // without it brings back the bright text colour.
    model->announceFlags(35, shown | AbstractPropertyModel::Indicator3);
    EXPECT_EQ(f.connectionDisplay->palette().color(QPalette::WindowText), colours.error);
    EXPECT_TRUE(f.connectionDisplay->font().bold());
    model->announce(35, QStringLiteral("Connected"));
    model->announceFlags(35, shown);
    model->announce(36, QStringLiteral("180° @ 25 FPS"));
    EXPECT_EQ(f.connectionDisplay->palette().color(QPalette::WindowText), colours.brightText);
    EXPECT_EQ(f.shutterDisplay->text(), QStringLiteral("180° @ 25 FPS"));
    EXPECT_TRUE(f.sensorTypeEdit->toolTip().startsWith(QStringLiteral("<qt>In most cases")));
    EXPECT_TRUE(f.sensorTypeEdit->toolTip().endsWith(QStringLiteral("low brightness.</qt>")));
    // Accepts the apostrophe both escaped and plain, since the two display alike.
    EXPECT_TRUE(f.sensorTypeEdit->toolTip().contains(QStringLiteral("&#39;Any&#39;")) ||
                f.sensorTypeEdit->toolTip().contains(QStringLiteral("'Any'")));
}

TEST(QuentCameraWidgetTest, PasswordIsMaskedAndWrittenOnlyWhenChanged)
{
    QuentCameraWidget widget;
    RecordingPropertyModel *model = bindInMode(widget, QuentMode::FollowCamera);
    QLineEdit *password = widget.form().cameraPasswordEdit;
    // In this mode text() still returns the real password while displayText() returns the mask,
    // which is why the next two checks differ.
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    EXPECT_EQ(password->text(), QStringLiteral("s3cret"));
    EXPECT_FALSE(password->displayText().contains(QStringLiteral("s3cret")));
    EXPECT_TRUE(password->toolTip().isEmpty());

    // A line edit also gives this signal when it merely loses the focus. The editor therefore has
    // to compare its text with the model before it writes.
    emit password->editingFinished();
    EXPECT_TRUE(model->calls.empty()) << "leaving the field unchanged writes nothing";

    password->setFocus();
    password->selectAll();
    QTest::keyClicks(password, QStringLiteral("other"));
    EXPECT_TRUE(model->calls.empty()) << "no write while typing";
    QTest::keyClick(password, Qt::Key_Return);
    EXPECT_EQ(model->calls, (Calls{setCall(34, QStringLiteral("other"))}));

    // A refused password shows the stored one again.
    model->clearCalls();
    model->refuse = true;
    // Text set from code does not count as finished editing, so the signal is emitted by hand.
    password->setText(QStringLiteral("refused"));
    emit password->editingFinished();
    EXPECT_EQ(model->calls, (Calls{setCall(34, QStringLiteral("refused"))}));
    // The field returns to the first password and not to "other": the earlier edit was recorded,
    // but the value the model holds did not change.
    EXPECT_EQ(password->text(), QStringLiteral("s3cret"));
}

TEST(QuentCameraWidgetTest, TabChainRunsThroughTheFieldsInOrder)
{
    QWidget host;
    auto *before = new QLineEdit(&host);
    auto *widget = new QuentCameraWidget(&host);
    const Ui::QuentCameraWidget &f = widget->form();
    // Returns the last field of the chain, so that a caller can link the next widget behind it.
    EXPECT_EQ(widget->chainTabOrder(before), f.sensorReadoutTimeEdit);
    const std::vector<QWidget *> expected = {f.modeEdit,
                                             f.prioritiseRefreshRate,
                                             f.speedEdit->spinBox(),
                                             f.timeEdit,
                                             f.angleEdit->spinBox(),
                                             f.frameRateModeEdit,
                                             f.angleFrameRateEdit->spinBox(),
                                             f.cameraAddressEdit,
                                             f.cameraPasswordEdit,
                                             f.sensorTypeEdit,
                                             f.sensorReadoutTimeEdit};
    // The fields come in that order along the focus chain from the widget before them (the line
    // edits inside the spin boxes and the drop-down buttons may stand between them).
    std::vector<QWidget *> walked;
    // The focus chain is a ring. The walk notes each expected field the first time it meets it,
    // which gives their relative order whatever stands between them. The limit of 200 steps ends
    // the walk if a field is missing, so the comparison fails instead of the loop running forever.
    QWidget *at = before;
    for (int i = 0; i < 200 && walked.size() < expected.size(); ++i) {
        at = at->nextInFocusChain();
        if (std::find(expected.begin(), expected.end(), at) != expected.end() &&
            std::find(walked.begin(), walked.end(), at) == walked.end())
            walked.push_back(at);
    }
    EXPECT_EQ(walked, expected);
    QuentCameraWidget alone;
    // With no widget in front the fields are still linked among themselves and the last one is
    // still returned.
    EXPECT_EQ(alone.chainTabOrder(nullptr), alone.form().sensorReadoutTimeEdit) << "no link before the first";
}

TEST(QuentEyeWidgetTest, DarkTimeUnitsAndLightTime)
{
    QuentEyeWidget widget;
    RecordingPropertyModel *model = cameraModel(&widget);
    const Ui::QuentEyeWidget &f = widget.form();
    // Before a model is bound the editor takes the time unit, with three decimals; the percentage
    // unit has one.
    EXPECT_EQ(f.darkTimeSpinBox->decimals(), 3) << "time mode before a model";
    EXPECT_EQ(f.darkTimeSpinBox->value(), 0.0);
    widget.setModel(model);
    showAndWait(widget);
    EXPECT_EQ(f.darkTimeMode->itemText(0), QStringLiteral("Time"));
    EXPECT_EQ(f.darkTimeMode->itemText(1), QStringLiteral("Percentage"));
    EXPECT_EQ(f.darkTimeSpinBox->suffix(), QStringLiteral("ms"));
    // The expected text is built with the default locale, so the test also passes where the
    // decimal sign is a comma.
    EXPECT_EQ(f.darkTimeSpinBox->text(), QLocale().toString(5.0, 'f', 3) + QStringLiteral("ms"));
    EXPECT_EQ(f.lightTime->text(), QLocale().toString(15.0, 'f', 3) + QStringLiteral("ms"));
    EXPECT_TRUE(f.lightTime->isVisible());
    EXPECT_FALSE(f.darkTimeSpinBox->keyboardTracking());

    // A value in the other unit does not overwrite the one shown.
    model->announce(45, 40.0);
    EXPECT_EQ(f.darkTimeSpinBox->value(), 5.0);

    // The new unit is stored as well as announced, so the editor gets the same answer whether it
    // uses the announced value or reads the model again.
    model->values[42] = QVariant::fromValue(DarkTimeMode::Percentage);
    model->announce(42, model->values[42]);
    EXPECT_EQ(f.darkTimeSpinBox->decimals(), 1);
    EXPECT_EQ(f.darkTimeSpinBox->suffix(), QStringLiteral("%"));
    // This 40 was announced while the time was on show. It must not disturb the 5 ms shown then,
    // and must not be lost either.
    EXPECT_EQ(f.darkTimeSpinBox->value(), 40.0);
    EXPECT_FALSE(f.lightTimeLabel->isVisibleTo(&widget)) << "no light time in percentage mode";
    EXPECT_FALSE(f.lightTime->isVisibleTo(&widget));
    // The reverse case: a new time arrives while the percentage is on show, and appears as 9 once
    // the unit is switched back.
    model->announce(43, QVariant::fromValue(Ms(9.0)));
    EXPECT_EQ(f.darkTimeSpinBox->value(), 40.0);
    EXPECT_TRUE(model->calls.empty()) << "showing values never writes back";

    // The edit goes to the property of the unit on show: 40.0 plus one step of 0.1 is 40.1, sent
    // under 45 and not under 43.
    f.darkTimeSpinBox->stepBy(1);
    EXPECT_EQ(model->calls, (Calls{setCall(45, 40.1)}));

    model->clearCalls();
    model->values[42] = QVariant::fromValue(DarkTimeMode::Time);
    model->announce(42, model->values[42]);
    EXPECT_EQ(f.darkTimeSpinBox->value(), 9.0);
    // Ten steps of 0.1 down from 9.0 give 8.0. One call of stepBy is one edit, however many steps
    // it covers, and it is sent under 43 in the time type.
    f.darkTimeSpinBox->stepBy(-10);
    ASSERT_EQ(model->calls.size(), 1u);
    EXPECT_EQ(model->calls[0].property, 43);
    ASSERT_EQ(model->calls[0].value.userType(), qMetaTypeId<Ms>());
    EXPECT_NEAR(model->calls[0].value.value<Ms>().count(), 8.0, 1e-9);

    // No known output frame rate: no light time.
    model->announce(44, QVariant::fromValue(std::optional<Ms>()));
    EXPECT_FALSE(f.lightTime->isVisible());
    EXPECT_TRUE(f.lightTime->text().isEmpty());
    // Zero is a known light time and is written out, whereas the empty optional before it clears
    // the text.
    model->announce(44, QVariant::fromValue(std::optional<Ms>(Ms(0.0))));
    EXPECT_EQ(f.lightTime->text(), QLocale().toString(0.0, 'f', 3) + QStringLiteral("ms"));

    model->clearCalls();
    f.darkTimeMode->setCurrentIndex(1);
    EXPECT_EQ(model->calls, (Calls{setCall(42, QVariant::fromValue(DarkTimeMode::Percentage))}));
}

TEST(QuentEyeWidgetTest, InsertSwitchShowsTheDarkTimeRows)
{
    QuentEyeWidget widget;
    RecordingPropertyModel *model = cameraModel(&widget);
    widget.setModel(model);
    showAndWait(widget);
    const Ui::QuentEyeWidget &f = widget.form();
    EXPECT_TRUE(f.darkTimeContainer->isVisible());
    model->announce(41, false);
    EXPECT_FALSE(f.darkTimeContainer->isVisible());
    EXPECT_EQ(f.insertDarkTime->checkState(), Qt::Unchecked);
    // No value is a third state of the check box, distinct from off, and showing it writes
    // nothing.
    model->announce(41, QVariant());
    EXPECT_EQ(f.insertDarkTime->checkState(), Qt::PartiallyChecked);
    EXPECT_TRUE(model->calls.empty());
    // Leaves the partial state first, so that the click goes plainly from off to on.
    model->announce(41, false);
    f.insertDarkTime->click();
    EXPECT_EQ(model->calls, (Calls{setCall(41, true)}));
}

TEST(QuentWidgetTest, ViewerChoosesTheEditorAndTheMessageFollowsTheModel)
{
    QuentWidget widget;
    EXPECT_TRUE(widget.eyeWidget()->isVisibleTo(&widget)) << "both editors before a model";
    EXPECT_TRUE(widget.cameraWidget()->isVisibleTo(&widget));
    RecordingPropertyModel *model = cameraModel(&widget);
    widget.setModel(model);
    // Binding the panel has to hand the same model to both editors, so callers bind once.
    EXPECT_EQ(widget.eyeWidget()->model(), model) << "the editors are bound too";
    EXPECT_EQ(widget.cameraWidget()->model(), model);
    showAndWait(widget);
    EXPECT_EQ(widget.viewerControl()->itemText(0), QStringLiteral("Eye"));
    EXPECT_EQ(widget.viewerControl()->itemText(1), QStringLiteral("Camera"));
    EXPECT_EQ(widget.viewerLabel()->text(), QStringLiteral("Viewer"));

    struct Case
    {
        const char *name;
        QVariant viewer;
        bool eye;
        bool camera;
        int segment;
    };
    // A missing value falls back to the eye editor without marking a segment, while a viewer
    // number that is not known hides both editors. The performance message stays visible in each
    // case.
    const std::vector<Case> cases = {
        {"camera", QVariant::fromValue(QuentViewer::Camera), false, true, 1},
        {"eye", QVariant::fromValue(QuentViewer::Eye), true, false, 0},
        {"no value", QVariant(), true, false, -1},
        {"unknown viewer", 7, false, false, -1},
    };
    for (const Case &c : cases) {
        model->announce(25, c.viewer);
        EXPECT_EQ(widget.eyeWidget()->isVisible(), c.eye) << c.name;
        EXPECT_EQ(widget.cameraWidget()->isVisible(), c.camera) << c.name;
        EXPECT_EQ(widget.viewerControl()->currentIndex(), c.segment) << c.name;
        EXPECT_TRUE(widget.messageLabel()->isVisible()) << c.name;
    }
    EXPECT_TRUE(model->calls.empty());
    // The last case left no segment selected, so choosing the second one is a real change and
    // sends an edit.
    widget.viewerControl()->setCurrentIndex(1);
    EXPECT_EQ(model->calls, (Calls{setCall(25, QVariant::fromValue(QuentViewer::Camera))}));

    const ZentavoStyle::Colours &colours = ZentavoStyle::colours();
    EXPECT_EQ(widget.messageLabel()->text(),
              QStringLiteral("All associated panels can achieve the requested performance."));
    EXPECT_EQ(widget.messageLabel()->palette().color(QPalette::WindowText), colours.brightText);
    model->announce(40, false);
    EXPECT_EQ(widget.messageLabel()->text(),
              QStringLiteral("Some associated panels cannot achieve the requested performance."));
    EXPECT_EQ(widget.messageLabel()->palette().color(QPalette::WindowText), colours.error);

    // A language change reads the model's current value again.
    model->values[40] = true;
    QEvent change(QEvent::LanguageChange);
    // sendEvent delivers at once and does not take ownership, so the event may live on the stack
    // and the text can be checked on the next line.
    QApplication::sendEvent(&widget, &change);
    EXPECT_EQ(widget.messageLabel()->text(),
              QStringLiteral("All associated panels can achieve the requested performance."));
}

TEST(QuentWidgetTest, WithoutAModelTheMessageSaysSomePanelsFail)
{
    QuentWidget widget;
    showAndWait(widget);
    // A missing value counts as a failed performance check, so the panel does not claim success
    // before it knows.
    EXPECT_EQ(widget.messageLabel()->text(),
              QStringLiteral("Some associated panels cannot achieve the requested performance."));
    // The editors follow the model's viewer and not the control itself. With no model to carry the
    // choice, both stay visible.
    widget.viewerControl()->setCurrentIndex(1);
    EXPECT_TRUE(widget.eyeWidget()->isVisible());
    EXPECT_TRUE(widget.cameraWidget()->isVisible());
}

TEST(QuentWidgetTest, LabelColumnComesFromTheEditorsAndIsSharedWithTheViewerRow)
{
    QuentWidget widget;
    RecordingPropertyModel *model = cameraModel(&widget);
    widget.setModel(model);
    showAndWait(widget);
    const int camera = widget.cameraWidget()->labelColumnWidth();
    const int eye = widget.eyeWidget()->labelColumnWidth();
    EXPECT_EQ(widget.labelColumnWidth(), std::max(camera, eye));
    EXPECT_GE(camera, widget.cameraWidget()->form().prioritiseRefreshRateLabel->sizeHint().width());
    EXPECT_GE(camera, widget.cameraWidget()->form().sensorReadoutTimeLabel->sizeHint().width())
        << "hidden rows count too, so the column does not jump with the mode";

    // Wider than the natural width, so the minimum set here really takes effect. The 30 is taken
    // off again at the end to show that measuring does not count it.
    const int width = widget.labelColumnWidth() + 30;
    widget.setLabelColumnWidth(width);
    // Layouts are redone through posted events. Without this call and the one after adjustSize,
    // the rectangles read below could still be the old ones.
    QApplication::processEvents();
    widget.adjustSize();
    QApplication::processEvents();
    const int viewerRight = widget.viewerLabel()->geometry().right();
    const Ui::QuentCameraWidget &f = widget.cameraWidget()->form();
    // The viewer row, the camera editor's main grid and the grid nested inside it are separate
    // layouts. Nothing in Qt keeps their columns equal, so each has to be given the width.
    EXPECT_EQ(widget.viewerLayout()->cellRect(0, 0).width(), width);
    EXPECT_EQ(f.gridLayout->cellRect(0, 0).width(), width);
    EXPECT_EQ(f.prioritiseLayout->cellRect(0, 0).width(), width);
    EXPECT_GT(viewerRight, 0);
    // Measuring again releases the minimum and finds the natural width.
    EXPECT_EQ(widget.labelColumnWidth(), width - 30);
}

} // namespace quent_panel_test
