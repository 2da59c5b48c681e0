/*
 * Checks what the fixture property model shows, allows and changes for the selected fixtures. The
 * test class wires a selection manager and a follower of the fixture array to the model, so a test
 * selects fixtures, edits through setValue, stepValue or an action, and reads the outcome from the
 * archive, the undo stack and the recorded signals. Group and canvas changes do not travel through
 * that wiring: a test that needs the canvas attaches a platform again or follows the object
 * itself. The property ids are bare numbers: 1 is the type, 4 the group, 5 and 6 the position, 7
 * the rotation and 8 the lock.
 */
#include "property_models/FixturePropertyModel.h"

#include "property_models/tests/PropertyModelTesting.h"

#include "appengine/actions/ContextMenuActions.h"
#include "appengine/dialogs/Dialogs.h"
#include "appengine/selection/ZentavoSelectionManager.h"
#include "commands/tests/CommandHarness.h"
#include "platform_definitions/OrlenPlatformDefinition.h"
#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/Group.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <QAction>

#include <gtest/gtest.h>

namespace property_model_test {
namespace {

using command_test::commitEdit;
using command_test::SmallProject;
using Model = FixturePropertyModel;

// A platform with the chosen rotation support (0 none, 1 quarter turns, 2 any angle).
class RotationPlatform : public OrlenPlatformDefinition
{
public:
    explicit RotationPlatform(int support, bool frameRates = false)
    {
        // All three features are cleared first, so whatever the base platform switched on cannot
        // leak into a case that asks for less.
        features &= ~(PlatformFeature::FreeRotation | PlatformFeature::Rotation90 | Model::ShowsFrameRateLimits);
        if (support == 2)
            features |= PlatformFeature::FreeRotation;
        else if (support == 1)
            features |= PlatformFeature::Rotation90;
        if (frameRates)
            features |= Model::ShowsFrameRateLimits;
    }
};

// Answers the change-type dialog as scripted and records what it was shown.
class ScriptedDialogs : public Dialogs
{
public:
    FixTemplateKey chooseFixtureType(const FixTemplateKey &current, const SelectionSummary<FixtureClass> &classes,
                                     FixtureLibrary *, QWidget *) override
    {
        shownKey = current;
        shownClasses = classes;
        ++shown;
        return answer;
    }

    // Left at its default, this key stands for a cancelled dialog.
    FixTemplateKey answer;
    FixTemplateKey shownKey;
    SelectionSummary<FixtureClass> shownClasses;
    int shown = 0;
};

class FixturePropertyModelTest : public command_test::CommandHarnessTest
{
protected:
    void SetUp() override
    {
        // The harness comes first, since the model and the followers work on the project it sets
        // up.
        CommandHarnessTest::SetUp();
        model = std::make_unique<Model>(nullptr, nullptr, &selection);
        // The model is the context object of the connection, so the connection ends with the model
        // and the lambda cannot run after it is gone.
        QObject::connect(&selection, &SelectionManager::selectionChanged, model.get(),
                         [this](const IdChangeSet &deselected, const IdChangeSet &selected) {
                             model->selectionChanged(deselected, selected);
                         });
        // Without this follower the model would not hear of edits to fixtures that stay selected.
        fixtures = std::make_unique<ArrayFollower>(
            FIXTURE_ARRAY_ID, [this](const Archive::ArrayChangeSignal &change) { model->fixturesChanged(change); });
        record = std::make_unique<SignalRecord>(*model);
    }
    void TearDown() override
    {
        // Teardown runs against the order of setup: the record refers to the model and the
        // follower's callback calls it, so both go before the model does, and the model goes
        // before the harness.
        record.reset();
        fixtures.reset();
        model.reset();
        CommandHarnessTest::TearDown();
    }

    // The i-th fixture of the small project.
    quint32 fixture(size_t index) const { return smallProject().fixtures.at(index); }
    void select(std::initializer_list<size_t> indexes)
    {
        Bitvector ids(Group::FixtureBits);
        for (size_t index : indexes)
            ids.set(fixture(index));
        // Clear together with Select replaces the earlier selection, so each call stands alone.
        selection.selectFixtures(ids, SelectionManager::Clear | SelectionManager::Select);
    }
    static const Fixture &stored(quint32 id)
    {
        // The static holder keeps the fetched object alive for the returned reference. The next
        // call replaces it, so read what you need before calling again and do not keep the
        // reference.
        static Archive::ConstObjectPtr holder;
        holder = Archive::getObject(FIXTURE_ARRAY_ID, id);
        return *holder.as<Fixture>();
    }
    static void editFixture(quint32 id, const std::function<void(Fixture &)> &edit)
    {
        // The edit is committed straight to the archive and leaves no entry on the undo stack, so
        // tests can still expect a count of 0 afterwards.
        commitEdit([&] { edit(*Archive::editObject(FIXTURE_ARRAY_ID, id).as<Fixture>()); });
    }
    static void editCanvas(const std::function<void(CanvasProperties &)> &edit)
    {
        commitEdit([&] { edit(*Archive::editObject(canvasPropertiesRef).as<CanvasProperties>()); });
    }
    std::string properties() const
    {
        // Gives values 0 to 8 in id order, parted by spaces, so a whole selection compares as one
        // string.
        std::string result;
        for (int id = 0; id <= 8; ++id)
            result += (id ? " " : "") + text(model->value(id));
        return result;
    }
    std::string editFlags() const
    {
        return text(uint(model->flags(5))) + " " + text(uint(model->flags(6))) + " " + text(uint(model->flags(7)));
    }
    // Every edit the model offers on the selection, each as pushed (1) or refused (0).
    std::string edits()
    {
        std::string result;
        // A braced list is evaluated from left to right, so the sets run before the steps.
        // Accepted edits really change the project and stay on the undo stack; callers that count
        // commands must allow for that.
        const bool results[] = {model->setValue(5, 50.0), model->setValue(6, 60.0), model->setValue(7, 90.0),
                                model->stepValue(5, 1),   model->stepValue(6, 1),   model->stepValue(7, 90)};
        for (bool pushed : results)
            result += pushed ? "1" : "0";
        return result;
    }

    ZentavoSelectionManager selection{nullptr, nullptr};
    std::unique_ptr<Model> model;
    std::unique_ptr<ArrayFollower> fixtures;
    std::unique_ptr<SignalRecord> record;
};

TEST_F(FixturePropertyModelTest, NothingSelectedShowsNothingAndEditsNothing)
{
    // No selection signal has arrived yet, so the model is refreshed by hand. Value 4 then reads
    // 4294967294, the same number it shows for fixtures of different groups.
    model->refresh();
    EXPECT_EQ(properties(), "- - - - 4294967294 - - - false");
    EXPECT_EQ(edits(), "000000");
    EXPECT_FALSE(model->setValue(8, true));
    EXPECT_FALSE(model->reorient());
    EXPECT_EQ(harness.stack().count(), 0);
    EXPECT_EQ(model->title().toStdString(), "Fixture");
    // The property panel and the context menu hand out the same action objects, so enabling,
    // hiding or triggering one affects both places.
    EXPECT_EQ(model->action(0), Model::changeTypeAction);
    EXPECT_EQ(model->action(1), Model::reorientAction);
    EXPECT_EQ(model->action(2), nullptr);
    EXPECT_EQ(ContextMenuActions::action(ContextMenuActions::Reorient), Model::reorientAction);
    EXPECT_EQ(ContextMenuActions::action(ContextMenuActions::ChangeType), Model::changeTypeAction);
    EXPECT_EQ(Model::reorientAction->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));
    EXPECT_EQ(Model::reorientAction->toolTip().toStdString(), "Change fixture's orientation in steps of 90° or 180°");
}

// A value is shown only if the selected fixtures agree on it, otherwise it reads "-". Positions
// are compared with the group offset added: fixture 0 shows 0 + 10 and 0 + 20, while fixtures 0
// and 3 share a stored X of 0 but show 10 and 0, which is no common value. An ungrouped fixture
// has 4294967295 as its group, distinct from the number for mixed groups.
TEST_F(FixturePropertyModelTest, SummariesShowWhatTheSelectionShares)
{
    const std::string groupA = std::to_string(smallProject().groupA);
    struct Case
    {
        const char *name;
        std::initializer_list<size_t> fixtures;
        std::string properties;
    };
    // Group A's offset is (10, 20), group B's (0, 0); fixtures 0 and 3 share the stored X 0.
    const Case cases[] = {
        {"one panel of group A", {0}, "- panel 320x160 - " + groupA + " 10 20 0 false"},
        {"two panels of group A", {0, 1}, "- panel 320x160 - " + groupA + " - 20 0 false"},
        {"two types", {0, 2}, "- - - - " + groupA + " - 20 0 false"},
        {"same stored X, different offsets", {0, 3}, "- panel 320x160 - 4294967294 - - 0 false"},
        {"ungrouped root node", {5}, "- root - - 4294967295 1200 800 0 false"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        select(c.fixtures);
        EXPECT_EQ(properties(), c.properties);
    }
    // A refresh that finds nothing new announces nothing.
    record->take();
    model->refresh();
    EXPECT_EQ(record->take(), "");
}

TEST_F(FixturePropertyModelTest, PositionEditsTakeTheGroupOffsetBackOut)
{
    select({0, 1});
    // The value entered is the shown one, so 100 is stored as 100 - 10 = 90 for both fixtures. Y
    // stays as it was.
    EXPECT_TRUE(model->setValue(5, 100.0));
    EXPECT_EQ(stored(fixture(0)).position, QPointF(90, 0));
    EXPECT_EQ(stored(fixture(1)).position, QPointF(90, 0));
    EXPECT_EQ(text(model->value(5)), "100");
    EXPECT_EQ(harness.stack().undoText().toStdString(), "Move Fixtures");
    EXPECT_TRUE(model->setValue(6, 50.0));
    // Here 50 - 20 = 30 is stored, and the X from the first edit is kept.
    EXPECT_EQ(stored(fixture(0)).position, QPointF(90, 30));
    EXPECT_TRUE(model->setValue(7, 45.0));
    // Rotation has no group part to take out, so 45 is stored as entered.
    EXPECT_EQ(stored(fixture(1)).rotation, 45.0);
    EXPECT_EQ(harness.stack().undoText().toStdString(), "Rotate Fixtures");
    // Values that are not numbers, or not finite, are refused.
    for (const QVariant &bad : {QVariant(QStringLiteral("left")), QVariant(qInf()), QVariant()})
        EXPECT_FALSE(model->setValue(5, bad));
    EXPECT_FALSE(model->setValue(8, QStringLiteral("yes")));
    EXPECT_FALSE(model->setValue(4, 1u));
    // Only the three accepted edits, X, Y and rotation, reached the stack.
    EXPECT_EQ(harness.stack().count(), 3);
}

TEST_F(FixturePropertyModelTest, LockedFixturesAndGroupsAreNotMoved)
{
    // Only one of the two selected fixtures is locked, yet the whole selection must refuse to
    // move; otherwise an edit would pull the pair apart.
    editFixture(fixture(1), [](Fixture &f) { f.locked = true; });
    select({0, 1});
    EXPECT_EQ(text(model->value(8)), "true");
    // Flag value 2 means shown but not editable, and 3 means editable.
    EXPECT_EQ(editFlags(), "2 2 2");
    EXPECT_FALSE(Model::reorientAction->isEnabled());
    EXPECT_EQ(edits(), "000000");
    EXPECT_FALSE(model->reorient());
    EXPECT_EQ(harness.stack().count(), 0);
    EXPECT_EQ(stored(fixture(0)).position, QPointF(0, 0));
    // The lock itself can be switched off, and then the fixtures move again.
    EXPECT_TRUE(model->setValue(8, false));
    EXPECT_EQ(text(model->value(8)), "false");
    EXPECT_EQ(editFlags(), "3 3 3");
    EXPECT_TRUE(Model::reorientAction->isEnabled());

    // A fixture of a locked group is locked too, also when the model has not yet seen it.
    commitEdit([&] { Archive::editObject(GROUP_ARRAY_ID, smallProject().groupB).as<Group>()->locked = true; });
    // The group was locked before this selection, so the summary already includes the lock.
    select({3});
    EXPECT_EQ(text(model->value(8)), "true");
    EXPECT_EQ(edits(), "000000");
    select({0});
    // This time the lock arrives after the selection, and no follower reports group changes to the
    // model. The refusal therefore cannot rest on the lock value the model last showed.
    commitEdit([&] { Archive::editObject(GROUP_ARRAY_ID, smallProject().groupA).as<Group>()->locked = true; });
    EXPECT_EQ(edits(), "000000");
}

TEST_F(FixturePropertyModelTest, RotationSupportShapesTheRotationProperty)
{
    struct Case
    {
        int support;
        uint flags;
        bool reorientVisible;
        const char *edits;
    };
    // Edits: set X, set Y, rotate to 90, step X, step Y, step 90 degrees.
    const Case cases[] = {
        {2, 0x3, true, "111111"},
        {1, 0x1003, true, "111111"},
        {0, 0x1, false, "110110"},
    };
    // Fixture 5 is ungrouped and unlocked, so the platform alone decides the outcome of each case.
    select({5});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.support);
        // The platform is a temporary that ends with this statement, so attach may not keep a
        // pointer or reference to it for the edits that follow.
        model->attach(RotationPlatform(c.support));
        EXPECT_EQ(uint(model->flags(7)), c.flags);
        EXPECT_EQ(Model::reorientAction->isVisible(), c.reorientVisible);
        // A quarter turn passes with support 1 and 2. With support 0 the third and sixth edits,
        // the two rotations, fail while the position edits still pass.
        EXPECT_EQ(edits(), c.edits);
        // Free angles only with any-angle support.
        EXPECT_EQ(model->setValue(7, 45.0), c.support == 2);
        EXPECT_EQ(model->stepValue(7, 1), c.support == 2);
        EXPECT_EQ(model->reorient(), c.support != 0);
    }
    // Property 3 is editable only where the platform shows frame rate limits: 3 with the feature,
    // 1 without.
    model->attach(RotationPlatform(2, true));
    EXPECT_EQ(uint(model->flags(3)), 3u);
    model->attach(RotationPlatform(2, false));
    EXPECT_EQ(uint(model->flags(3)), 1u);
}

TEST_F(FixturePropertyModelTest, TheCanvasDecidesEditsAndStepSize)
{
    select({5});
    // Before the first attach the step size is 0: a step moves nothing and runs nothing.
    EXPECT_EQ(model->stepSize(), 0.0);
    EXPECT_FALSE(model->stepValue(5, 2.5));
    EXPECT_EQ(harness.stack().count(), 0);

    model->attach(RotationPlatform(2));
    EXPECT_EQ(model->stepSize(), 1.0);
    // The step is multiplied by the step size: 1200 + 2.5 * 1 = 1202.5.
    EXPECT_TRUE(model->stepValue(5, 2.5));
    EXPECT_EQ(stored(fixture(5)).position, QPointF(1202.5, 800));

    editCanvas([](CanvasProperties &canvas) {
        canvas.interpolated = true;
        canvas.pixelPitch = 3.0;
    });
    // Nothing passes canvas changes to the model yet, so attaching again makes it read the new
    // step size.
    model->attach(RotationPlatform(2));
    // An interpolated canvas steps by its pixel pitch: 800 - 2.5 * 3 = 792.5.
    EXPECT_TRUE(model->stepValue(6, -2.5));
    EXPECT_EQ(stored(fixture(5)).position, QPointF(1202.5, 792.5));

    // From here canvas changes reach the model. The follower is a local, so it is gone before
    // TearDown destroys the model its callback uses.
    ObjectFollower canvas(canvasPropertiesRef, [this](const Archive::ObjectChangeSignal &change) {
        model->canvasPropertiesChanged(change);
    });
    record->take();
    editCanvas([](CanvasProperties &canvas) { canvas.editsEnabled = false; });
    EXPECT_EQ(record->take(), "f5=0x2 f6=0x2 f7=0x2");
    EXPECT_EQ(edits(), "000000");
    // The canvas setting blocks moving and rotating, but the lock can still be changed.
    EXPECT_TRUE(model->setValue(8, true));
}

TEST_F(FixturePropertyModelTest, ChangeTypeAsksTheDialogAndRunsOnlyANewType)
{
    ScriptedDialogs dialogs;
    // The installed pointer is global and the dialogs are a local, so they have to be uninstalled
    // before this test returns.
    Dialogs::install(&dialogs);
    select({0, 1});
    EXPECT_TRUE(Model::changeTypeAction->isEnabled());

    // Cancelled, then the current type again: no command.
    EXPECT_FALSE(model->changeType());
    EXPECT_EQ(dialogs.shownKey, SmallProject::panelKey);
    EXPECT_TRUE(dialogs.shownClasses.isSingle());
    dialogs.answer = SmallProject::panelKey;
    EXPECT_FALSE(model->changeType());
    EXPECT_EQ(harness.stack().count(), 0);

    dialogs.answer = SmallProject::otherPanelKey;
    // Triggering the action takes the same path as calling changeType, dialog included.
    Model::changeTypeAction->trigger();
    EXPECT_EQ(harness.stack().count(), 1);
    EXPECT_EQ(harness.stack().undoText().toStdString(), "Change Fixture Type");
    EXPECT_EQ(text(model->value(1)), "other panel");

    // A root node in the selection: the action is off.
    select({0, 5});
    EXPECT_FALSE(Model::changeTypeAction->isEnabled());
    Dialogs::install(nullptr);
    // The headless dialogs cancel.
    select({0});
    EXPECT_FALSE(model->changeType());
}

} // namespace
} // namespace property_model_test
