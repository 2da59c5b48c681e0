/*
 * Puts groups into a selection, edits them through the model or directly in the archive, and
 * compares the model's values, flags, emitted signals and the undo count with expected ones. The
 * base fixture wires selection changes and group and preset array changes to the model, so a
 * committed edit reaches it without a direct call. Canvas properties and the platform definition
 * have no such wiring, so tests hand them over themselves. A second fixture lays a live-control
 * proxy over the same model; desk values go in before the selection is made, and the proxy adds
 * them to the stored placement.
 */
#include "property_models/GroupPropertyModel.h"
#include "property_models/GroupProxyPropertyModel.h"

#include "property_models/tests/PropertyModelTesting.h"

#include "appengine/selection/ZentavoSelectionManager.h"
#include "commands/tests/CommandHarness.h"
#include "live_control/LiveControlTracker.h"
#include "platform_definitions/OrlenPlatformDefinition.h"
#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/Group.h"
#include "zentavo_objects/LiveControlProfile.h"
#include "zentavo_objects/LiveControlValue.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace property_model_test {
namespace {

using command_test::commitEdit;
using GroupModel = GroupPropertyModel;

class GroupPropertyModelTest : public command_test::CommandHarnessTest
{
protected:
    void SetUp() override
    {
        CommandHarnessTest::SetUp();
        model = std::make_unique<GroupModel>(nullptr, nullptr, &selection);
        // The model is also the context object, so Qt drops this connection when the model is
        // destroyed and the lambda cannot run on an empty pointer.
        QObject::connect(&selection, &SelectionManager::selectionChanged, model.get(),
                         [this](const IdChangeSet &deselected, const IdChangeSet &selected) {
                             model->selectionChanged(deselected, selected);
                         });
        // The preset editor reports placement changes in the program; here the preset array does.
        groups = std::make_unique<ArrayFollower>(
            GROUP_ARRAY_ID, [this](const Archive::ArrayChangeSignal &change) { model->groupsChanged(change); });
        presets = std::make_unique<ArrayFollower>(PRESET_ARRAY_ID,
                                                  [this](const Archive::ArrayChangeSignal &) { model->refresh(); });
        record = std::make_unique<SignalRecord>(*model);
    }
    void TearDown() override
    {
        // The recorder and both followers go before the model because they refer to it; a late
        // array change would otherwise call through a reset pointer.
        record.reset();
        presets.reset();
        groups.reset();
        model.reset();
        CommandHarnessTest::TearDown();
    }

    quint32 groupA() const { return smallProject().groupA; }
    quint32 groupB() const { return smallProject().groupB; }
    // Replaces the whole selection, since Clear is combined with Select. The resulting signal
    // makes the model read the groups again, so values can be checked straight afterwards.
    void select(std::initializer_list<quint32> ids)
    {
        Bitvector bits(Group::GroupBits);
        for (quint32 id : ids)
            bits.set(id);
        selection.selectGroups(bits, SelectionManager::Clear | SelectionManager::Select);
    }
    // The edit runs inside the commit, so the Group reference must not be kept after the callback
    // returns.
    static void editGroup(quint32 id, const std::function<void(Group &)> &edit)
    {
        commitEdit([&] { edit(*Archive::editObject(GROUP_ARRAY_ID, id).as<Group>()); });
    }
    // Reads the stored placement from the edited preset rather than from the model, so a check on
    // it proves that an edit reached the archive. The holder stays in scope while the placement is
    // looked up.
    static GroupPlacement placement(quint32 id)
    {
        const Archive::ConstObjectPtr holder = Archive::getObject(editPresetRef);
        return holder.as<Preset>()->positionPreset->groupPlacement(id);
    }
    // Joins the values of properties 0 to 8 in id order: name, colour, offset X and Y, rotation,
    // anchor X and Y, anchor snap, lock. A property without a value prints as a dash.
    std::string properties() const
    {
        std::string result;
        for (int id = 0; id <= 8; ++id) {
            QVariant value = model->value(id);
            // Turns the colour into its hex name for printing; an invalid colour becomes an empty
            // variant and so prints as a dash like any other missing value.
            if (id == GroupModel::GroupColour)
                value = value.value<QColor>().isValid() ? QVariant(value.value<QColor>().name()) : QVariant();
            result += (id ? " " : "") + text(value);
        }
        return result;
    }
    // Flags of properties 2 to 6 in decimal, offset X through anchor Y. Snap and lock are left
    // out.
    std::string placementFlags() const
    {
        std::string result;
        for (int id = GroupModel::GroupOffsetX; id <= GroupModel::GroupAnchorY; ++id)
            result += (id == GroupModel::GroupOffsetX ? "" : " ") + text(uint(model->flags(id)));
        return result;
    }
    // Compared before and after a refused edit: a refusal must return false and also leave no
    // command behind.
    int undoCount() { return harness.stack().count(); }

    // Declared before the model, which holds a pointer to it, so it is destroyed after the model.
    ZentavoSelectionManager selection{nullptr, nullptr};
    std::unique_ptr<GroupModel> model;
    std::unique_ptr<ArrayFollower> groups;
    std::unique_ptr<ArrayFollower> presets;
    std::unique_ptr<SignalRecord> record;
};

TEST_F(GroupPropertyModelTest, SummarisesTheSelectedGroups)
{
    select({groupA()});
    // An unnamed group shows a placeholder made from its id plus one, marked by flag bit 0x100.
    // The anchor is shown in canvas coordinates, offset plus anchor: 10 + 480 = 490 and 20 + 80 =
    // 100.
    const std::string nameA = "Group " + std::to_string(groupA() + 1);
    // Group A: offset (10, 20), anchor (480, 80), not rotated.
    EXPECT_EQ(properties(), nameA + " #0000ff 10 20 0 490 100 - false");
    EXPECT_EQ(model->flags(GroupModel::GroupName), 0x103);

    // Two unnamed groups: no name and no placeholder; group B's offset (0, 0), anchor (240, 480), 90 degrees.
    select({groupA(), groupB()});
    EXPECT_EQ(properties(), "<QString> #0000ff - - - - - - false");
    EXPECT_EQ(model->flags(GroupModel::GroupName), 3);

    // Now the names differ as well as the colours. A mixed name still yields a string value, while
    // a mixed colour yields no value.
    editGroup(groupA(), [](Group &group) { group.name = QStringLiteral("left"); });
    editGroup(groupB(), [](Group &group) { group.colour = Qt::red; });
    EXPECT_EQ(properties(), "<QString> - - - - - - - false");
    editGroup(groupB(), [](Group &group) { group.name = QStringLiteral("left"); });
    EXPECT_EQ(properties(), "left - - - - - - - false");
    EXPECT_EQ(model->flags(GroupModel::GroupName), 3);
}

TEST_F(GroupPropertyModelTest, OtherSelectionKindsLeaveTheValues)
{
    select({groupA()});
    // Discards the signals from selecting group A, so the next take() shows just what the fixture
    // selection causes.
    record->take();
    Bitvector fixtures(Group::FixtureBits);
    fixtures.set(smallProject().fixtures.at(3));
    selection.selectFixtures(fixtures, SelectionManager::Clear | SelectionManager::Select);
    EXPECT_EQ(record->take(), "");
    EXPECT_EQ(text(model->value(GroupModel::GroupOffsetX)), "10");
    select({groupB()});
    EXPECT_EQ(text(model->value(GroupModel::GroupOffsetX)), "0");
    EXPECT_EQ(text(model->value(GroupModel::GroupRotation)), "90");
}

TEST_F(GroupPropertyModelTest, EditsRunOneCommandOverTheSelection)
{
    select({groupA(), groupB()});
    // Offsets (10, 20) and (0, 0): X := 50 keeps each group's Y.
    ASSERT_TRUE(model->setValue(GroupModel::GroupOffsetX, 50.0));
    EXPECT_EQ(placement(groupA()).offset, QPointF(50, 20));
    EXPECT_EQ(placement(groupB()).offset, QPointF(50, 0));
    EXPECT_EQ(text(model->value(GroupModel::GroupOffsetX)), "50");
    // The stack's index points past the last executed command, so index - 1 is the move just made.
    EXPECT_EQ(harness.stack().text(harness.stack().index() - 1).toStdString(), "Move Groups");

    select({groupA()});
    // The rotation centre on the canvas is (offset + anchor) = (50 + 480, 20 + 80).
    ASSERT_TRUE(model->setValue(GroupModel::GroupAnchorX, 20.0));
    // The anchor is set in canvas coordinates, so X goes from 530 to 20 and Y stays 100. Checking
    // the sum leaves open how the change is split between offset and anchorPos.
    EXPECT_EQ(placement(groupA()).offset + placement(groupA()).anchorPos, QPointF(20, 100));

    ASSERT_TRUE(model->setValue(GroupModel::GroupRotation, 30.0));
    EXPECT_EQ(placement(groupA()).rotation, 30.0);
    ASSERT_TRUE(model->setValue(GroupModel::GroupName, QStringLiteral("wall")));
    EXPECT_EQ(text(model->value(GroupModel::GroupName)), "wall");
    // With a real name the placeholder bit 0x100 is gone, leaving 3 where the unnamed group had
    // 0x103.
    EXPECT_EQ(model->flags(GroupModel::GroupName), 3);
    ASSERT_TRUE(model->setValue(GroupModel::GroupColour, QStringLiteral("#00ff00")));
    EXPECT_EQ(model->value(GroupModel::GroupColour).value<QColor>(), QColor(Qt::green));
}

TEST_F(GroupPropertyModelTest, StepsAreTruncatedToWholeSteps)
{
    editGroup(groupA(), [](Group &) {});
    commitEdit([] {
        auto *canvas = Archive::editObject(canvasPropertiesRef).as<CanvasProperties>();
        canvas->interpolated = true;
        // One offset step is now 2.5 units.
        canvas->pixelPitch = 2.5;
    });
    const Archive::ConstObjectPtr canvas = Archive::getObject(canvasPropertiesRef);
    // The fixture's followers watch groups and presets only, so the model learns of the new pitch
    // through this call.
    model->applyCanvasProperties(canvas.as<CanvasProperties>());
    select({groupA()});
    struct Row
    {
        double steps;
        QPointF offset;
    };
    QPointF expected(10, 20);
    // Truncation goes towards zero: 1.9 steps count as 1 and -1.9 as -1, so X runs 10, 12.5, 10.
    // Rounding would give 2 and -2, and rounding down would turn -0.5 into a full step back
    // instead of none.
    for (const Row &row : {Row{1.9, {2.5, 0}}, Row{-1.9, {-2.5, 0}}, Row{-0.5, {0, 0}}}) {
        SCOPED_TRACE(row.steps);
        model->stepValue(GroupModel::GroupOffsetX, row.steps);
        expected += row.offset;
        EXPECT_EQ(placement(groupA()).offset, expected);
    }
    // Rotation steps are whole degrees: 200.7 becomes 200, which wraps to 200 - 360 = -160.
    ASSERT_TRUE(model->stepValue(GroupModel::GroupRotation, 200.7));
    EXPECT_EQ(placement(groupA()).rotation, -160.0);
}

TEST_F(GroupPropertyModelTest, SnapsTheRotationCentreToTheBoundingBox)
{
    select({groupA()});
    const int before = undoCount();
    // Code 5 (top and bottom) names no point: no group is in the command.
    EXPECT_FALSE(model->setValue(GroupModel::GroupAnchorSnap, 5u));
    EXPECT_EQ(undoCount(), before);
    ASSERT_TRUE(model->setValue(GroupModel::GroupAnchorSnap, 0u));
    // Codes 0 and 9 are both accepted, and each adds one command, hence before + 2.
    ASSERT_TRUE(model->setValue(GroupModel::GroupAnchorSnap, 9u));
    EXPECT_EQ(undoCount(), before + 2);
}

TEST_F(GroupPropertyModelTest, LockedGroupsAreNotMoved)
{
    editGroup(groupB(), [](Group &group) { group.locked = true; });
    select({groupA(), groupB()});
    // A mixed lock reads as true, unlike other mixed properties, which show no common value. One
    // locked group therefore blocks placement edits for the whole selection, group A included.
    EXPECT_EQ(text(model->value(GroupModel::GroupLocked)), "true");
    // Flag bit 0x1 is missing from the usual 3, which is how a property that cannot be edited
    // shows here.
    EXPECT_EQ(placementFlags(), "2 2 2 2 2");
    const int before = undoCount();
    EXPECT_FALSE(model->setValue(GroupModel::GroupOffsetX, 50.0));
    EXPECT_FALSE(model->setValue(GroupModel::GroupRotation, 45.0));
    EXPECT_FALSE(model->setValue(GroupModel::GroupAnchorY, 5.0));
    EXPECT_FALSE(model->setValue(GroupModel::GroupAnchorSnap, 0u));
    EXPECT_FALSE(model->stepValue(GroupModel::GroupOffsetY, 1));
    EXPECT_FALSE(model->stepValue(GroupModel::GroupRotation, 1));
    EXPECT_EQ(undoCount(), before);
    EXPECT_EQ(placement(groupA()).offset, QPointF(10, 20));

    // The lock itself stays editable; unlocked the placement is editable again.
    record->take();
    ASSERT_TRUE(model->setValue(GroupModel::GroupLocked, false));
    // In the record, v entries are value changes and f entries flag changes, numbered by property.
    // Unlocking reports the lock itself and then the five placement properties, each once.
    EXPECT_EQ(record->take(), "v8=false f2=0x3 f3=0x3 f4=0x3 f5=0x3 f6=0x3");
    EXPECT_TRUE(model->setValue(GroupModel::GroupOffsetX, 50.0));
}

TEST_F(GroupPropertyModelTest, RefusesBadInput)
{
    select({groupA()});
    const int before = undoCount();
    const double inf = std::numeric_limits<double>::infinity();
    // Valid ids run from 0 to 8, so 9 and -1 are the nearest ones outside.
    EXPECT_FALSE(model->setValue(9, 1.0));
    EXPECT_FALSE(model->setValue(-1, 1.0));
    EXPECT_FALSE(model->setValue(GroupModel::GroupOffsetX, QStringLiteral("left")));
    EXPECT_FALSE(model->setValue(GroupModel::GroupOffsetX, std::nan("")));
    EXPECT_FALSE(model->setValue(GroupModel::GroupRotation, -inf));
    // The lock takes a bool; the integer 1 is not converted.
    EXPECT_FALSE(model->setValue(GroupModel::GroupLocked, 1));
    EXPECT_FALSE(model->stepValue(GroupModel::GroupOffsetX, inf));
    // A finite step count can still be refused for its size.
    EXPECT_FALSE(model->stepValue(GroupModel::GroupRotation, 1e300));
    EXPECT_FALSE(model->stepValue(GroupModel::GroupName, 1));
    EXPECT_EQ(undoCount(), before);
    EXPECT_FALSE(model->value(9).isValid());
    // An unknown id has no value but still reports the ordinary flags 3, so flags alone do not
    // show that a property exists.
    EXPECT_EQ(model->flags(9), 3);
}

TEST_F(GroupPropertyModelTest, FlagsFollowHardwareAndCanvas)
{
    struct Row
    {
        quint64 features;
        uint rotationFlags;
    };
    for (const Row &row :
         {Row{PlatformFeature::Rotation90, 0x1003u}, Row{0, 0x1u}, Row{PlatformFeature::FreeRotation, 0x3u}}) {
        OrlenPlatformDefinition definition;
        // Both rotation features are cleared first, so each row tests exactly the feature it
        // names, whatever the definition starts with.
        definition.features &= ~(PlatformFeature::FreeRotation | PlatformFeature::Rotation90);
        definition.features |= row.features;
        model->attach(definition);
        EXPECT_EQ(uint(model->flags(GroupModel::GroupRotation)), row.rotationFlags);
    }
    commitEdit([] { Archive::editObject(canvasPropertiesRef).as<CanvasProperties>()->editsEnabled = false; });
    const Archive::ConstObjectPtr canvas = Archive::getObject(canvasPropertiesRef);
    // The last row left free rotation attached, so rotation starts at 0x3 here and is reported
    // with the other four when canvas edits are switched off.
    record->take();
    model->applyCanvasProperties(canvas.as<CanvasProperties>());
    EXPECT_EQ(record->take(), "f2=0x2 f3=0x2 f4=0x2 f5=0x2 f6=0x2");
    select({groupA()});
    // Selecting a group afterwards does not bring back editing while the canvas forbids it.
    EXPECT_FALSE(model->setValue(GroupModel::GroupOffsetX, 1.0));
}

// The proxy over the plain model, with the desk's values as live-control value objects.
class GroupProxyPropertyModelTest : public GroupPropertyModelTest
{
protected:
    void SetUp() override
    {
        GroupPropertyModelTest::SetUp();
        project().add(MISC_ARRAY_ID, std::make_unique<LiveControlProfile>(), liveControlProfileRef.objectId);
        // No profileChanged() is needed here, because the proxy does not exist yet and is attached
        // after the profile is enabled.
        setLiveControl(true);
        proxy = std::make_unique<GroupProxyPropertyModel>(model.get(), nullptr, &selection);
        proxy->attach();
        // Connected after the model's own slot. Qt runs slots in connection order, so the model
        // already holds the new selection when the proxy combines it with the desk values.
        QObject::connect(&selection, &SelectionManager::selectionChanged, proxy.get(),
                         [this](const IdChangeSet &deselected, const IdChangeSet &selected) {
                             proxy->selectionChanged(deselected, selected);
                         });
    }
    void TearDown() override
    {
        proxy.reset();
        // The tracker is a shared instance that outlives the fixture; without clearing, one test's
        // desk values would carry over into the next.
        LiveControlTracker::instance().clear();
        GroupPropertyModelTest::TearDown();
    }

    // Writes the profile only. Once the proxy exists, call profileChanged() afterwards to tell it.
    static void setLiveControl(bool enabled)
    {
        commitEdit([&] { Archive::editObject(liveControlProfileRef).as<LiveControlProfile>()->enabled = enabled; });
    }
    void profileChanged()
    {
        const Archive::ConstObjectPtr profile = Archive::getObject(liveControlProfileRef);
        proxy->liveControlProfileChanged(changeTo(profile.shared()));
    }
    // A desk value (parameter code 14 X, 15 Y, 16 rotation) on the group, as value number `slot`.
    void drive(quint32 group, quint8 code, double value, quint32 slot)
    {
        auto object = std::make_unique<LiveControlValue>();
        object->code = code;
        object->target = 2;
        object->group = group;
        object->value = value;
        project().add(LIVE_CONTROL_ARRAY_ID, std::move(object), slot);
        // The tracker keeps a bit mask of parameter codes per group, so code 14 is registered as
        // 0x4000. Adding the object alone would not register the group's control.
        LiveControlTracker::instance().addGroupControls(group, 1u << code);
    }
    void useStepSize(double pitch)
    {
        commitEdit([&] {
            auto *canvas = Archive::editObject(canvasPropertiesRef).as<CanvasProperties>();
            canvas->interpolated = true;
            canvas->pixelPitch = pitch;
        });
        // Attaching again makes the proxy work with the new pitch.
        proxy->attach();
    }

    std::unique_ptr<GroupProxyPropertyModel> proxy;
};

TEST_F(GroupProxyPropertyModelTest, ShowsAndLocksTheDeskDrivenOffset)
{
    drive(groupA(), 14, 2.0, 3);
    useStepSize(1.5);
    select({groupA()});
    // Offset X 10 plus 2 steps of 1.5.
    EXPECT_EQ(text(proxy->value(GroupModel::GroupOffsetX)), "13");
    EXPECT_EQ(text(proxy->value(GroupModel::GroupOffsetY)), "20");
    // Bit 0x2000 marks an assigned desk value and 0x4000 one that is in effect; bit 0x1 is
    // missing, so X cannot be edited.
    EXPECT_EQ(uint(proxy->flags(GroupModel::GroupOffsetX)), 0x6002u);
    EXPECT_EQ(uint(proxy->flags(GroupModel::GroupOffsetY)), 0x3u);
    // Driving offset X alone locks both anchor axes and the snap, while offset Y stays editable.
    EXPECT_EQ(uint(proxy->flags(GroupModel::GroupAnchorX)), 0x2u);
    EXPECT_EQ(uint(proxy->flags(GroupModel::GroupAnchorY)), 0x2u);
    const int before = undoCount();
    EXPECT_FALSE(proxy->setValue(GroupModel::GroupOffsetX, 1.0));
    EXPECT_FALSE(proxy->stepValue(GroupModel::GroupOffsetX, 1));
    EXPECT_FALSE(proxy->setValue(GroupModel::GroupAnchorX, 1.0));
    EXPECT_FALSE(proxy->setValue(GroupModel::GroupAnchorSnap, 0u));
    EXPECT_EQ(undoCount(), before);
    EXPECT_TRUE(proxy->setValue(GroupModel::GroupOffsetY, 1.0));
    EXPECT_EQ(proxy->title().toStdString(), "Group");

    // A new desk value updates one property without a rebuild.
    SignalRecord record(*proxy);
    // The local recorder watches the proxy and hides the fixture's, which watches the model. Value
    // number 3 goes from 2 to 4 steps, so X becomes 10 + 4 * 1.5 = 16.
    LiveControlTracker::instance().dispatchValue(3, 2.0, 4.0);
    EXPECT_EQ(record.take(), "v2=16");

    // Live control off: the plain value, marked as assigned, editable again.
    setLiveControl(false);
    profileChanged();
    EXPECT_EQ(text(proxy->value(GroupModel::GroupOffsetX)), "10");
    EXPECT_EQ(uint(proxy->flags(GroupModel::GroupOffsetX)), 0x2003u);
    EXPECT_EQ(uint(proxy->flags(GroupModel::GroupAnchorX)), 0x3u);
    EXPECT_TRUE(proxy->setValue(GroupModel::GroupAnchorX, 1.0));
}

TEST_F(GroupProxyPropertyModelTest, WrapsTheDeskDrivenRotation)
{
    commitEdit([&] {
        auto *preset = Archive::editObject(editPresetRef).as<Preset>();
        // Starts near the upper limit so that the desk value crosses it: 170 + 30 = 200, shown as
        // 200 - 360 = -160.
        preset->positionPreset->setGroupRotation(groupA(), 170.0);
    });
    drive(groupA(), 16, 30.0, 5);
    select({groupA()});
    EXPECT_EQ(text(proxy->value(GroupModel::GroupRotation)), "-160");
    const double inf = std::numeric_limits<double>::infinity();
    // Values that are no finite number count as none; huge ones wrap in one step.
    struct Row
    {
        double live;
        std::string shown;
    };
    // The shown value is -160 before the first row, so that row proves the desk value is dropped.
    // 720 is two full turns and lands on 170 again.
    for (const Row &row : {Row{-inf, "170"}, Row{std::nan(""), "170"}, Row{inf, "170"}, Row{720.0, "170"}}) {
        SCOPED_TRACE(row.live);
        proxy->onLiveValue(GroupModel::GroupRotation, row.live);
        EXPECT_EQ(text(proxy->value(GroupModel::GroupRotation)), row.shown);
    }
    proxy->onLiveValue(GroupModel::GroupRotation, 1e300);
    const double huge = proxy->value(GroupModel::GroupRotation).toDouble();
    // Only the range is checked, since a double of this size cannot resolve single degrees. The
    // range excludes -180 and includes 180.
    EXPECT_TRUE(huge > -180.0 && huge <= 180.0) << huge;
}

TEST_F(GroupProxyPropertyModelTest, DifferentDeskValuesShowNoValue)
{
    commitEdit([&] {
        auto *preset = Archive::editObject(editPresetRef).as<Preset>();
        // Gives both groups the same stored X of 10, so any difference shown later comes from the
        // desk values alone.
        preset->positionPreset->setGroupOffset(groupB(), QPointF(10, 0));
    });
    drive(groupA(), 14, 2.0, 3);
    drive(groupB(), 14, 5.0, 4);
    // A value on a group that is not selected, and one naming a group beyond the group bits.
    drive(groupB(), 15, 1.0, 6);
    drive(5000, 16, 1.0, 8);
    select({groupA(), groupB()});
    // With a step size of 1 the groups show 10 + 2 = 12 and 10 + 5 = 15, so there is no common
    // value.
    EXPECT_FALSE(proxy->value(GroupModel::GroupOffsetX).isValid());
    select({groupA()});
    EXPECT_EQ(text(proxy->value(GroupModel::GroupOffsetX)), "12");
    // Desk values count for selected groups only: Y is driven on group B and rotation on group
    // 5000, so both stay plain for group A.
    EXPECT_EQ(uint(proxy->flags(GroupModel::GroupOffsetY)), 0x3u);
    EXPECT_EQ(uint(proxy->flags(GroupModel::GroupRotation)), 0x3u);
    select({groupA(), groupB()});
    setLiveControl(false);
    profileChanged();
    // Without live control both groups fall back to the stored 10, so a common value appears
    // again; the assigned mark 0x2000 remains.
    EXPECT_EQ(text(proxy->value(GroupModel::GroupOffsetX)), "10");
    EXPECT_EQ(uint(proxy->flags(GroupModel::GroupOffsetX)), 0x2003u);
}

} // namespace
} // namespace property_model_test
