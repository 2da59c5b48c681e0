/*
 * Builds a test pattern property model on a small project and checks the pattern, colours,
 * scrolling choice and pixel-rate warning it reports. make() creates the model for one platform
 * and attaches followers that pass committed changes of five project objects to its handlers. A
 * test then commits an edit or calls setValue(), and reads the result from the model or from the
 * committed object. The followers reach the model through the fixture's pointer, so they have to
 * be dropped before the model is reset.
 */
#include "property_models/TestPatternPropertyModel.h"

#include "property_models/tests/PropertyModelTesting.h"

#include "appengine/notifications/NotificationController.h"
#include "commands/tests/CommandHarness.h"
#include "commands/tests/SettingsProject.h"
#include "platform_definitions/CaskoPlatformDefinition.h"
#include "platform_definitions/VarroPlatformDefinition.h"
#include "zentavo_objects/TestPatternProperties.h"
#include "zentavo_objects/VideoModeState.h"
#include "zentavo_objects/VideoPipelineState.h"
#include "zentavo_objects/VideoTimingState.h"

#include <QAction>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace test_pattern_property_model_test {

using namespace property_model_test;
using settings_test::committed;
using settings_test::edit;
using Model = TestPatternPropertyModel;

// Every ordered comparison with NaN is false, so a limit check written as "greater than" lets it
// through.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Converts the bare enum to the type the model exchanges. QVariant::fromValue() stores the static
// type of its argument, so passing a TestPatternType directly would put a different type in the
// variant.
TestPatternTypeOrFrame pattern(TestPatternType type)
{
    return type;
}

class TestPatternPropertyModelTest : public command_test::CommandHarnessTest
{
protected:
    // Adds the pattern properties, mode state and pipeline state to the settings project. The
    // timing state and video properties, which make() also follows, are not added here.
    std::unique_ptr<object_test::ProjectTestDatabase> makeProject() override
    {
        auto project = settings_test::makeSettingsProject();
        project->add(MISC_ARRAY_ID, std::make_unique<TestPatternProperties>(), testPatternPropertiesRef.objectId);
        auto mode = std::make_unique<VideoModeState>();
        // A pattern that has a scrolling form, stored in its still form. The scrolling test relies
        // on this start: setting Scrolling to false is then no change.
        mode->stillImage = TestPatternType::SmpteBars;
        project->add(MISC_STATE_ARRAY_ID, std::move(mode), videoModeStateRef.objectId);
        project->add(MISC_STATE_ARRAY_ID, std::make_unique<VideoPipelineState>(), videoPipelineStateRef.objectId);
        return project;
    }
    void TearDown() override
    {
        // The followers go first because their callbacks dereference model.get(), which is null
        // after the reset. Notifications sit in a static controller and would otherwise carry over
        // into the next test.
        followers.clear();
        model.reset();
        NotificationController::clearAll();
        CommandHarnessTest::TearDown();
    }

    // Replaces the current model, so a reference returned earlier dangles after a second call.
    // Followers are appended, not replaced: a test that calls this repeatedly clears them in
    // between, or one commit would reach the new model several times.
    Model &make(const PlatformDefinition &definition)
    {
        model = std::make_unique<Model>(false, &definition, nullptr);
        // The callback looks the model up when a change arrives instead of binding to one
        // instance. The member pointer lets one lambda serve all five handlers.
        const auto follow = [this](const Archive::ObjectRef &ref,
                                   void (Model::*handler)(const Archive::ObjectChangeSignal &)) {
            followers.push_back(std::make_unique<ObjectFollower>(
                ref, [this, handler](const Archive::ObjectChangeSignal &change) { (model.get()->*handler)(change); }));
        };
        follow(testPatternPropertiesRef, &Model::testPatternPropertiesChanged);
        follow(videoModeStateRef, &Model::videoModeStateChanged);
        follow(videoPipelineStateRef, &Model::videoPipelineStateChanged);
        follow(videoTimingStateRef, &Model::videoTimingStateChanged);
        follow(videoPropertiesRef, &Model::videoPropertiesChanged);
        // Takes in what was committed before the model existed; some tests read values right after
        // make() without editing anything.
        model->reload();
        return *model;
    }
    // Stands in for a new output format. edit() returns a callable, hence the trailing call. The
    // size and the rate are two separate edits, so in between the model may see the new size with
    // the old rate; the tests look at the result after both.
    static void output(int width, int height, double rate)
    {
        edit<VideoPipelineState>(videoPipelineStateRef,
                                 [=](VideoPipelineState &p) { p.area = QRect(0, 0, width, height); })();
        edit<VideoTimingState>(videoTimingStateRef, [=](VideoTimingState &t) { t.outputFrameRate = rate; })();
    }
    // Reads the stored pattern, not the model's view of it. While scrolling is on this is the
    // scrolling form, whereas ActivePattern gives the still form.
    static TestPatternTypeOrFrame shown() { return committed<VideoModeState>(videoModeStateRef).stillImage; }

    // Members are destroyed in reverse order, so the definitions outlive the model that was given
    // their address, and the followers go before the model they call.
    VarroPlatformDefinition varro;
    CaskoPlatformDefinition casko;
    std::unique_ptr<Model> model;
    std::vector<std::unique_ptr<ObjectFollower>> followers;
};

// The limit applies to width times height times rate and depends on the platform. Varro accepts
// 3840 x 2160 x 60 = 497,664,000 pixels a second and rejects twice that, while Casko already
// rejects 1920 x 1080 x 120 = 248,832,000. An unknown rate (-1 or NaN) or an empty output area
// must raise no warning.
TEST_F(TestPatternPropertyModelTest, PixelRateLimit)
{
    struct Case
    {
        const char *name;
        bool onCasko;
        int width, height;
        double rate;
        bool over;
    } cases[] = {
        {"Nerin 2160p60", false, 3840, 2160, 60.0, false},
        {"Nerin 2160p120", false, 3840, 2160, 120.0, true},
        {"Casko 1080p60", true, 1920, 1080, 60.0, false},
        {"Casko 1080p120", true, 1920, 1080, 120.0, true},
        // 7.96 Gpx/s: above 2^32, which a 32-bit product would wrap below the limit.
        {"Nerin 4320p240", false, 7680, 4320, 240.0, true},
        {"rate unknown", false, 7680, 4320, -1.0, false},
        {"rate NaN", false, 7680, 4320, NaN, false},
        {"no output yet", false, 0, 0, 120.0, false},
    };
    for (const Case &c : cases) {
        // The two platforms are different types, so one arm is cast to the base for the
        // conditional to have a common type. It yields a reference to the fixture's member, not a
        // copy, which matters because the model is given its address.
        Model &m = make(c.onCasko ? static_cast<const PlatformDefinition &>(casko) : varro);
        output(c.width, c.height, c.rate);
        EXPECT_EQ(NotificationController::contains(Model::pixelClockNotificationId), c.over) << c.name;
        // The indicator on the Scrolling property has to agree with the notification in both
        // directions.
        EXPECT_EQ(bool(m.flags(Model::Scrolling) & Model::Indicator1), c.over) << c.name;
        if (c.over) {
            const auto notification = NotificationController::notification(Model::pixelClockNotificationId);
            EXPECT_EQ(notification->text(),
                      QStringLiteral("Dynamic test patterns are disabled because the output "
                                     "frame rate is out of range for the current resolution."));
            EXPECT_EQ(notification->level, int(Notification::Error));
        }
        // 1920 x 1080 x 50 = 103,680,000 is within the limit on both platforms, so the same model
        // must withdraw the warning it raised.
        output(1920, 1080, 50.0);
        EXPECT_FALSE(NotificationController::contains(Model::pixelClockNotificationId)) << c.name;
        followers.clear();
        model.reset();
    }
}

// Goes from a pattern with one colour to one with two and an orientation, then to a still frame
// with none. The labels, values, flags and accepted edits must follow the selection each time.
TEST_F(TestPatternPropertyModelTest, SelectedPatternChoosesTheColours)
{
    Model &m = make(varro);
    ASSERT_TRUE(m.setValue(Model::SelectedPattern, QVariant::fromValue(pattern(TestPatternType::CustomColour))));
    EXPECT_EQ(m.value(Model::FirstColourLabel).toString(), QStringLiteral("Custom Colour"));
    EXPECT_FALSE(m.value(Model::SecondColourLabel).isValid());
    // The colour has not been set yet and reads as opaque black; 0xFFFF is full alpha at 16 bits
    // per channel.
    EXPECT_EQ(m.value(Model::FirstColour).value<QColor>(), QColor::fromRgba64(0, 0, 0, 0xFFFF));
    // Compares the whole flag word, so an unexpected extra bit fails as well.
    EXPECT_EQ(uint(m.flags(Model::FirstColour)), 0x3u);
    ASSERT_TRUE(m.setValue(Model::FirstColour, QColor(Qt::green)));
    // Checks the stored object first and the model next, so the edit is known to have gone through
    // the project and back.
    EXPECT_EQ(committed<TestPatternProperties>(testPatternPropertiesRef).customColour, QColor(Qt::green));
    EXPECT_EQ(m.value(Model::FirstColour).value<QColor>(), QColor(Qt::green));

    ASSERT_TRUE(m.setValue(Model::SelectedPattern, QVariant::fromValue(pattern(TestPatternType::CustomGradient))));
    EXPECT_EQ(m.value(Model::FirstColourLabel).toString(), QStringLiteral("Start Colour"));
    EXPECT_EQ(m.value(Model::SecondColourLabel).toString(), QStringLiteral("End Colour"));
    ASSERT_TRUE(m.setValue(Model::SecondColour, QColor(Qt::blue)));
    EXPECT_EQ(m.value(Model::SecondColour).value<QColor>(), QColor(Qt::blue));
    ASSERT_TRUE(m.setValue(Model::GradientOrientation, int(Qt::Vertical)));
    EXPECT_EQ(m.value(Model::GradientOrientation).toInt(), int(Qt::Vertical));
    // 7 is neither Qt::Horizontal (1) nor Qt::Vertical (2), so the edit is refused and not stored.
    EXPECT_FALSE(m.setValue(Model::GradientOrientation, 7));

    // A quint32 makes the value a frame number instead of a pattern. The gradient colours set
    // above must no longer show.
    ASSERT_TRUE(m.setValue(Model::SelectedPattern, QVariant::fromValue(TestPatternTypeOrFrame(quint32(3)))));
    for (int id : {Model::FirstColourLabel, Model::SecondColourLabel, Model::FirstColour, Model::SecondColour})
        EXPECT_FALSE(m.value(id).isValid()) << id;
    for (int id : {Model::FirstColour, Model::SecondColour, Model::GradientOrientation})
        EXPECT_FALSE(m.flags(id) & Model::Visible) << id;
    EXPECT_FALSE(m.setValue(Model::FirstColour, QColor(Qt::red))) << "a frame has no colours";
}

TEST_F(TestPatternPropertyModelTest, PlatformCapabilities)
{
    // Casko accepts the gradient as a selection but hides its colour and orientation controls,
    // which Varro offers for the same pattern.
    Model &m = make(casko);
    ASSERT_TRUE(m.setValue(Model::SelectedPattern, QVariant::fromValue(pattern(TestPatternType::CustomGradient))));
    for (int id : {Model::FirstColour, Model::SecondColour, Model::GradientOrientation})
        EXPECT_FALSE(m.flags(id) & Model::Visible) << id;
    EXPECT_FALSE(m.flags(Model::PatternFormat) & Model::Visible);
}

// One stored field carries two properties: ActivePattern gives the still form and Scrolling tells
// whether the stored pattern is the scrolling variant. SmpteBars with scrolling on is stored as
// ScrollingSmpteBars.
TEST_F(TestPatternPropertyModelTest, ScrollingAndActivePattern)
{
    Model &m = make(varro);
    EXPECT_EQ(m.value(Model::ActivePattern).value<TestPatternTypeOrFrame>(), pattern(TestPatternType::SmpteBars));
    EXPECT_FALSE(m.setValue(Model::Scrolling, false)) << "unchanged";
    ASSERT_TRUE(m.setValue(Model::Scrolling, true));
    EXPECT_EQ(shown(), pattern(TestPatternType::ScrollingSmpteBars));
    EXPECT_EQ(m.value(Model::ActivePattern).value<TestPatternTypeOrFrame>(), pattern(TestPatternType::SmpteBars));
    EXPECT_TRUE(m.value(Model::Scrolling).toBool());

    // A new pattern takes its scrolling form while scrolling is on.
    ASSERT_TRUE(m.setValue(Model::ActivePattern, QVariant::fromValue(pattern(TestPatternType::Grid))));
    EXPECT_EQ(shown(), pattern(TestPatternType::ScrollingGrid));
    // Colour bars scroll only where the platform can.
    EXPECT_EQ(m.isScrollingSupported(pattern(TestPatternType::ColourBars)),
              bool(varro.features & PlatformFeature::ScrollingColourBars));

    // A pattern that does not scroll keeps the choice for the next one that does.
    ASSERT_TRUE(m.setValue(Model::ActivePattern, QVariant::fromValue(pattern(TestPatternType::Red))));
    // Red has no scrolling form, so the property reads false although the choice is still
    // remembered. Checkerboard below picks it up without Scrolling being set again.
    EXPECT_FALSE(m.value(Model::Scrolling).toBool());
    ASSERT_TRUE(m.setValue(Model::ActivePattern, QVariant::fromValue(pattern(TestPatternType::Checkerboard))));
    EXPECT_EQ(shown(), pattern(TestPatternType::ScrollingCheckerboard));
    EXPECT_TRUE(m.value(Model::Scrolling).toBool());

    ASSERT_TRUE(m.action(0));
    // setChecked() emits toggled() but not triggered(), so the state has to be committed from the
    // toggle.
    m.action(0)->setChecked(true);
    EXPECT_TRUE(committed<VideoModeState>(videoModeStateRef).testPatternEnabled);
    EXPECT_TRUE(m.value(Model::TestPatternEnabled).toBool());
}

TEST_F(TestPatternPropertyModelTest, ScrollingColourBarsNeedTheCapability)
{
    Model &m = make(casko);
    // Committed directly to the mode state, so the model learns of the pattern through its
    // follower.
    edit<VideoModeState>(videoModeStateRef, [](VideoModeState &s) { s.stillImage = TestPatternType::ColourBars; })();
    EXPECT_EQ(m.isScrollingSupported(pattern(TestPatternType::ColourBars)),
              bool(casko.features & PlatformFeature::ScrollingColourBars));
    // On a platform without the feature, joining ColourBars with scrolling gives ColourBars again.
    // Nothing differs from the stored pattern, so setValue() reports no change.
    if (!(casko.features & PlatformFeature::ScrollingColourBars)) {
        EXPECT_FALSE(m.setValue(Model::Scrolling, true)) << "the same pattern is no change";
        EXPECT_EQ(shown(), pattern(TestPatternType::ColourBars));
    }
}

// Here the scrolling form arrives from outside the model, which must split it into the two
// properties and announce the change.
TEST_F(TestPatternPropertyModelTest, ModeStateInScrollingForm)
{
    Model &m = make(varro);
    // Attached after make(), so signals from the set-up are not in the record.
    SignalRecord record(m);
    edit<VideoModeState>(videoModeStateRef,
                         [](VideoModeState &s) { s.stillImage = TestPatternType::ScrollingSmpteBars; })();
    EXPECT_EQ(m.value(Model::ActivePattern).value<TestPatternTypeOrFrame>(), pattern(TestPatternType::SmpteBars));
    EXPECT_TRUE(m.value(Model::Scrolling).toBool());
    // The record writes a changed value as "v", the property number, "=" and the text. A search is
    // used because the same commit may announce other properties too.
    EXPECT_NE(record.take().find("v8=true"), std::string::npos);
}

// These helpers are static and need neither a project nor a model. split() returns the still form
// and whether it was scrolling; toScrollingForm() goes the other way. Frame numbers and patterns
// without a scrolling form pass through unchanged.
TEST(TestPatternForms, SplitAndJoin)
{
    EXPECT_EQ(Model::split(pattern(TestPatternType::ScrollingSmpteBars)),
              std::make_pair(pattern(TestPatternType::SmpteBars), true));
    EXPECT_EQ(Model::split(pattern(TestPatternType::Red)), std::make_pair(pattern(TestPatternType::Red), false));
    EXPECT_EQ(Model::split(TestPatternTypeOrFrame(quint32(11))),
              std::make_pair(TestPatternTypeOrFrame(quint32(11)), false))
        << "frame 11 is no pattern";
    EXPECT_EQ(Model::toScrollingForm(pattern(TestPatternType::Grid45), true),
              pattern(TestPatternType::ScrollingGrid45));
    EXPECT_EQ(Model::toScrollingForm(pattern(TestPatternType::Grid45), false), pattern(TestPatternType::Grid45));
    EXPECT_EQ(Model::toScrollingForm(TestPatternTypeOrFrame(quint32(10)), true), TestPatternTypeOrFrame(quint32(10)));
    // A variant without a value falls back to opaque black, the same colour an unset custom colour
    // shows. A string is read as a colour name.
    EXPECT_EQ(Model::colourFromVariant(QVariant()), QColor::fromRgba64(0, 0, 0, 0xFFFF));
    EXPECT_EQ(Model::colourFromVariant(QStringLiteral("#ff0000")), QColor(Qt::red));
}

} // namespace test_pattern_property_model_test
