// The shutter editors over the real output property model and command stack of a project: a
// typed speed is stored as its exposure time and both fields show it, the light time at 50 Hz,
// the dark time recomputed in the other unit when the mode changes, and the camera password
// written as one undo step whose text does not hold it, and not again when the field is left.
#include "video_panels/QuentCameraWidget.h"
#include "video_panels/QuentEyeWidget.h"

#include "commands/tests/CommandHarness.h"
#include "commands/tests/SettingsProject.h"
#include "platform_definitions/VarroPlatformDefinition.h"
#include "property_models/OutputPropertyModel.h"
#include "property_models/tests/PropertyModelTesting.h"
#include "vortan_widgets/DoubleSpinBoxWithDefaults.h"
#include "vortan_widgets/DoubleSpinBoxWithFineControl.h"
#include "vortan_widgets/SegmentedControl.h"
#include "zentavo_objects/CameraState.h"
#include "zentavo_objects/VideoProperties.h"
#include "zentavo_objects/VideoTimingState.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <QLocale>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace quent_real_model_test {

using property_model_test::ObjectFollower;
using settings_test::committed;
using settings_test::edit;

// Fixture for the shutter editors. A test first writes the settings it needs, then calls make()
// for a model that follows the video properties, video timing and camera state, and binds a widget
// to it. An edit goes from the widget through the model into the project, and the followers'
// signals bring the stored value back.
class QuentOnRealModelTest : public command_test::CommandHarnessTest
{
protected:
    // The camera state is added under its well-known id, since make() follows that object too.
    std::unique_ptr<object_test::ProjectTestDatabase> makeProject() override
    {
        auto project = settings_test::makeSettingsProject();
        project->add(MISC_STATE_ARRAY_ID, std::make_unique<CameraState>(), cameraStateRef.objectId);
        return project;
    }
    // The followers call into the model, so they are cleared before it is reset; the project of
    // the base harness goes last.
    void TearDown() override
    {
        followers.clear();
        model.reset();
        CommandHarnessTest::TearDown();
    }

    // Builds the model on demand, so that a test can prepare the project beforehand, and reloads
    // it once the followers are in place. Call it once per test: a second call would add another
    // set of followers and each change would reach the model twice. The reference is good until
    // TearDown.
    OutputPropertyModel &make()
    {
        model = std::make_unique<OutputPropertyModel>(false, std::make_shared<VarroPlatformDefinition>(), nullptr,
                                                      nullptr, nullptr, nullptr);
        // Ties one object to one handler of the model. The lambda looks the model up at each
        // signal and does not keep a pointer of its own.
        const auto follow = [this](const Archive::ObjectRef &ref,
                                   void (OutputPropertyModel::*handler)(const Archive::ObjectChangeSignal &)) {
            followers.push_back(std::make_unique<ObjectFollower>(
                ref, [this, handler](const Archive::ObjectChangeSignal &change) { (model.get()->*handler)(change); }));
        };
        follow(videoPropertiesRef, &OutputPropertyModel::videoPropertiesChanged);
        follow(videoTimingStateRef, &OutputPropertyModel::videoTimingStateChanged);
        follow(cameraStateRef, &OutputPropertyModel::cameraStateChanged);
        model->reload();
        return *model;
    }

    // Reads the settings from the committed project and not from the model, so a check on it
    // proves that the edit was stored.
    static QuentSettings quent() { return committed<VideoProperties>(videoPropertiesRef).quentSettings; }
    static void editQuent(std::function<void(QuentSettings &)> change)
    {
        // edit() returns a callable, and the trailing parentheses run it at once.
        edit<VideoProperties>(videoPropertiesRef, [change](VideoProperties &video) { change(video.quentSettings); })();
    }

    std::unique_ptr<OutputPropertyModel> model;
    std::vector<std::unique_ptr<ObjectFollower>> followers;
};

TEST_F(QuentOnRealModelTest, TypedSpeedIsStoredAsItsExposureTime)
{
    // The mode is set before the model is built, so the widget opens with the speed field visible.
    editQuent([](QuentSettings &q) { q.mode = QuentMode::Speed; });
    QuentCameraWidget widget;
    widget.setModel(&make());
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    const Ui::QuentCameraWidget &f = widget.form();
    ASSERT_TRUE(f.speedContainer->isVisible());

    QDoubleSpinBox *speed = f.speedEdit->spinBox();
    speed->setFocus();
    // Selecting everything makes the typed digits replace the old text; Return then ends the edit.
    speed->selectAll();
    QTest::keyClicks(speed, QStringLiteral("50"));
    QTest::keyClick(speed, Qt::Key_Return);
    // A speed of 50 means 1/50 s, stored as 1000 / 50 = 20 ms. Reading it back gives 1000 / 20 =
    // 50 in the speed field.
    EXPECT_DOUBLE_EQ(quent().time, 20.0);
    // The count is 1 in all, so the preparing edit left nothing on the stack and the typed digits
    // did not become commands of their own.
    EXPECT_EQ(harness.stack().count(), 1);
    EXPECT_DOUBLE_EQ(speed->value(), 50.0);
    EXPECT_DOUBLE_EQ(f.timeEdit->value(), 20.0);
}

TEST_F(QuentOnRealModelTest, CustomFrameRateTakesTheFocusOnceTheModelEnablesIt)
{
    // With an output rate of 50 and a factor of 1 the field shows 50 / 1 = 50, and it stays
    // disabled while no custom rate is used.
    edit<VideoTimingState>(videoTimingStateRef, [](VideoTimingState &t) { t.outputFrameRate = 50.0; })();
    editQuent([](QuentSettings &q) {
        q.mode = QuentMode::Angle;
        q.usingCustomFrameRate = false;
    });
    QuentCameraWidget widget;
    widget.setModel(&make());
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    // hasFocus() is true only in the active window, so being exposed is not enough for the last
    // check.
    widget.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&widget));
    const Ui::QuentCameraWidget &f = widget.form();
    EXPECT_FALSE(f.angleFrameRateEdit->isEnabled());
    EXPECT_DOUBLE_EQ(f.angleFrameRateEdit->spinBox()->value(), 50.0) << "the output rate over the factor 1";

    // A disabled field cannot take the focus. The choice has to be stored and come back through
    // the model to enable the field before the focus can move there.
    f.frameRateModeEdit->setCurrentIndex(1);
    EXPECT_TRUE(quent().usingCustomFrameRate);
    EXPECT_TRUE(f.angleFrameRateEdit->isEnabled());
    EXPECT_TRUE(f.angleFrameRateEdit->spinBox()->hasFocus());
}

TEST_F(QuentOnRealModelTest, LightTimeAtFiftyHertzAndTheUnitSwitch)
{
    // 50 Hz makes a period of 1000 / 50 = 20 ms; with 5 ms of dark time, 20 - 5 = 15 ms of light
    // remain.
    edit<VideoTimingState>(videoTimingStateRef, [](VideoTimingState &t) { t.outputFrameRate = 50.0; })();
    editQuent([](QuentSettings &q) {
        q.insertDarkTime = true;
        q.darkTimeMode = DarkTimeMode::Time;
        q.darkTime = QuentSettings::MsAsDouble(5.0);
    });
    QuentEyeWidget widget;
    widget.setModel(&make());
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    const Ui::QuentEyeWidget &f = widget.form();
    // The expected text is built with QLocale so that the decimal separator matches on any system.
    EXPECT_EQ(f.lightTime->text(), QLocale().toString(15.0, 'f', 3) + QStringLiteral("ms"));
    EXPECT_TRUE(f.lightTime->isVisible());

    // Switching the unit keeps the dark time and converts its number: 5 ms of a 20 ms period is 25
    // percent. The light time is shown only in time mode, so it disappears.
    f.darkTimeMode->setCurrentIndex(1);
    EXPECT_EQ(quent().darkTimeMode, DarkTimeMode::Percentage);
    EXPECT_EQ(f.darkTimeSpinBox->suffix(), QStringLiteral("%"));
    EXPECT_EQ(f.darkTimeSpinBox->text(), QLocale().toString(25.0, 'f', 1) + QStringLiteral("%"));
    EXPECT_FALSE(f.lightTime->isVisible());
}

TEST_F(QuentOnRealModelTest, PasswordIsOneUndoStepThatDoesNotNameIt)
{
    // The password field is visible in this mode, which the assertion below confirms before any
    // typing.
    editQuent([](QuentSettings &q) { q.mode = QuentMode::FollowCamera; });
    QuentCameraWidget widget;
    widget.setModel(&make());
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    QLineEdit *password = widget.form().cameraPasswordEdit;
    ASSERT_TRUE(password->isVisible());

    password->setFocus();
    QTest::keyClicks(password, QStringLiteral("k8#secret"));
    QTest::keyClick(password, Qt::Key_Return);
    EXPECT_EQ(quent().cameraPassword, QStringLiteral("k8#secret"));
    ASSERT_EQ(harness.stack().count(), 1);
    // The undo text can appear in menus, so it must not contain the password; the tool tip has to
    // stay empty for the same reason.
    EXPECT_FALSE(harness.stack().undoText().contains(QStringLiteral("k8#secret")));
    EXPECT_TRUE(password->toolTip().isEmpty());

    // Emits the signal that leaving the field would send. The text equals the stored password, so
    // no second command may follow.
    emit password->editingFinished();
    EXPECT_EQ(harness.stack().count(), 1) << "leaving the field unchanged is no edit";
    harness.stack().undo();
    EXPECT_TRUE(password->text().isEmpty()) << "the undone password comes back into the field";
    // Index 0 means the only command is undone and that putting the old text back into the field
    // pushed nothing new.
    EXPECT_EQ(harness.stack().index(), 0);
}

} // namespace quent_real_model_test
