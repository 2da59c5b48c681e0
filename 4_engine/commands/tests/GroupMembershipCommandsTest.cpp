/*
 * Tests the commands that group loose fixtures, dissolve groups and move fixtures between groups,
 * on a small project with two groups. Table rows give a set-up, the commands to build, the
 * expected outcome and checks on the committed state, and the harness carries them out. Most
 * checks follow one of two rules: a fixture keeps its place on the canvas while its stored place
 * changes frame, and what refers to a group goes when the group goes. The live-control tracker is
 * a shared instance beside the archive, so it is compared with the committed profile after
 * success, undo and injected failure alike.
 */
#include "commands/GroupMembershipCommands.h"
#include "commands/tests/CommandHarness.h"

#include "command_helpers/FixtureEditHelpers.h"
#include "command_helpers/GeometryCache.h"
#include "command_helpers/GroupFrame.h"
#include "command_helpers/PresetDirectory.h"

#include "live_control/LiveControlTracker.h"

#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/Group.h"
#include "zentavo_objects/GroupUsageTracker.h"
#include "zentavo_objects/LiveControlProfile.h"
#include "zentavo_objects/LiveControlValue.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/VideoProperties.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "testing/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

namespace group_membership_commands_test {

using namespace command_test;

constexpr quint32 None = Archive::INVALID_OBJECT;
constexpr Archive::ArrayId LiveControlValues = 5;
// Operation codes of the profile: group A has the rotation offset (16) and 5, group B has 2.
constexpr quint32 groupACodes = (1u << 16) | (1u << 5);
constexpr quint32 groupBCodes = 1u << 2;

// Returns a copy, so the values stay as they were when later commits replace the stored fixture.
// The fixture must exist, because the result is dereferenced without a check.
Fixture committedFixture(quint32 fixtureId)
{
    return *Archive::getObject(FIXTURE_ARRAY_ID, fixtureId).as<Fixture>();
}

// The static holder keeps the object alive behind the returned raw pointer. The next call replaces
// the holder, so use the result at once and don't keep two results side by side. The pointer is
// null when the group does not exist, and the tests rely on this to see that a group is gone.
const Group *committedGroup(quint32 groupId)
{
    static Archive::ConstObjectPtr holder;
    holder = Archive::getObject(GROUP_ARRAY_ID, groupId);
    return holder.as<Group>();
}

// Works like committedGroup, with a holder of its own: a pointer from here is good until the next
// call of this function. Id 0 is the current preset in these tests.
const Preset *committedPreset(quint32 presetId)
{
    static Archive::ConstObjectPtr holder;
    holder = Archive::getObject(PRESET_ARRAY_ID, presetId);
    return holder.as<Preset>();
}

// Dereferences the position part of the current preset, which must therefore exist. A stored
// preset can lose that part when its last placement goes, so don't reuse this check for one.
bool currentPresetPlaces(quint32 groupId)
{
    return committedPreset(0)->positionPreset->groupIds().count(groupId) != 0;
}

GroupPlacement placement(quint32 groupId)
{
    return committedPreset(0)->positionPreset->groupPlacement(groupId);
}

// Works on the edited copy of the current preset inside its own commit, so the placement is
// visible to committedPreset as soon as this returns.
void place(quint32 groupId, QPointF offset, QPointF anchor, double rotation)
{
    commitEdit([&] {
        Archive::ObjectPtr holder;
        editedCurrentPreset(holder)->positionPreset->addGroupPlacement(groupId, offset, anchor, rotation);
    });
}

// The position is in the frame of the fixture's group when it has one, and on the canvas
// otherwise. The caller has to pass the place in the right frame.
void setFixturePlace(quint32 fixtureId, QPointF position, double rotation)
{
    commitEdit([&] {
        auto *fixture = Archive::editObject(FIXTURE_ARRAY_ID, fixtureId).as<Fixture>();
        fixture->position = position;
        fixture->rotation = rotation;
    });
}

// Where the committed fixture stands on the canvas and at what angle, by the group transform.
FixturePlace canvasPlace(quint32 fixtureId)
{
    const Fixture fixture = committedFixture(fixtureId);
    if (fixture.groupId == None)
        return {fixture.position, fixture.rotation};
    const GroupPlacement group = placement(fixture.groupId);
    // The point goes through the full group transform, but the angles simply add up: 10 degrees in
    // a group at 30 gives 40. The sum is not wrapped, so compare such angles through
    // angleDifference.
    return {groupToCanvas(group, canvasHalfPitch(), fixture.position), fixture.rotation + group.rotation};
}

// The tolerance applies to each axis separately. Points that went through a rotation carry
// rounding errors, so an exact comparison would fail on correct results.
bool near(QPointF a, QPointF b, double tolerance = 1e-9)
{
    return std::abs(a.x() - b.x()) < tolerance && std::abs(a.y() - b.y()) < tolerance;
}

// The difference of two angles in degrees, brought into (-180, 180].
double angleDifference(double a, double b)
{
    // Sums of rotations can name the same direction a full turn apart: 190 and -170 differ by 360,
    // which wraps to 0.
    return wrapRotation(a - b);
}

bool hasOverride(quint32 groupId)
{
    const Archive::ConstObjectPtr holder = Archive::getObject(videoPropertiesRef);
    return holder.as<VideoProperties>()->hasHiddenMarkerOverride(groupId);
}

// The tracker agrees with the committed live-control profile for every group.
void expectTrackerFollowsProfile()
{
    const Archive::ConstObjectPtr holder = Archive::getObject(liveControlProfileRef);
    // A fresh tracker filled from the committed profile is the reference, so a bit left behind in
    // the shared instance, or one missing from it, shows as a difference for that group.
    LiveControlTracker expected;
    expected.rebuildFromProfile(*holder.as<LiveControlProfile>());
    for (quint32 groupId = 0; groupId < LiveControlTracker::GroupCount; ++groupId)
        EXPECT_EQ(LiveControlTracker::instance().groupControls(groupId), expected.groupControls(groupId))
            << "group " << groupId;
}

// A confirmation that counts its questions and gives the answer.
struct Confirmation
{
    explicit Confirmation(bool answer) : answer(answer) { }

    // The returned function refers to this object through its pointer. The Confirmation must
    // therefore outlive the commands that hold the function and must not be moved while they do.
    std::function<bool()> function()
    {
        return [this] {
            ++asked;
            return answer;
        };
    }

    bool answer;
    // Counts over the whole life of the object, so one Confirmation shared by several rows gives
    // the total for all of them.
    int asked = 0;
};

// The small project with live-control parameters assigned to both groups (their values in the
// control array, the tracker rebuilt from the profile) and hidden-marker overrides of both groups.
class GroupMembershipCommandsTest : public CommandHarnessTest
{
protected:
    void SetUp() override
    {
        CommandHarnessTest::SetUp();
        // The tracker is shared by the whole process; without this, controls from an earlier test
        // would still be set here.
        LiveControlTracker::instance().clear();
    }
    void TearDown() override
    {
        LiveControlTracker::instance().clear();
        CommandHarnessTest::TearDown();
    }

    // Puts the profile, its values and the overrides into one commit. The tracker is rebuilt only
    // after that commit, because rebuildTracker reads the committed profile.
    void beforeCommands() override
    {
        commitEdit([&] {
            LiveControlProfileTemplate profileTemplate;
            // The order fixes the channel indexes: channel 0 has code 16, channel 1 has code 2 and
            // channel 2 has code 5. Giving channels 0 and 2 to group A and channel 1 to group B
            // therefore yields exactly groupACodes and groupBCodes.
            for (quint8 code : {quint8(16), quint8(2), quint8(5)}) {
                LiveControlDef parameter;
                parameter.code = code;
                parameter.target = LiveControlTracker::GroupTarget;
                profileTemplate.addParameter(parameter);
            }
            auto profile = std::make_shared<LiveControlProfile>(profileTemplate);
            profile->setChannelGroups({0, 2}, a());
            profile->setChannelGroups({1}, b());
            // The id is set beforehand, unlike the INVALID_OBJECT used elsewhere, so that the
            // profile is found through liveControlProfileRef.
            Archive::ObjectId profileId = liveControlProfileRef.objectId;
            Archive::addObject(MISC_ARRAY_ID, profileId, Archive::ObjectPtr(profile));
            for (int index = 0; index < 3; ++index) {
                auto value = std::make_shared<LiveControlValue>();
                // Value n is filled from channel n and stored under id n, so the value with id 1
                // carries group B. The ungrouping test reads that one.
                value->assignFromProfile(*profile, index);
                Archive::ObjectId valueId = Archive::ObjectId(index);
                Archive::addObject(LiveControlValues, valueId, Archive::ObjectPtr(value));
            }
            auto *video = Archive::editObject(videoPropertiesRef).as<VideoProperties>();
            // The overrides go straight into the map, one for each group, so that a test can see
            // one removed while the other stays.
            video->hiddenMarkerOverrides[a()].redSpy.markerGain = 11;
            video->hiddenMarkerOverrides[b()].redSpy.markerGain = 12;
        });
        rebuildTracker();
    }

    static void rebuildTracker()
    {
        LiveControlTracker::instance().rebuildFromProfile(
            *Archive::getObject(liveControlProfileRef).as<LiveControlProfile>());
    }

    quint32 a() const { return smallProject().groupA; }
    quint32 b() const { return smallProject().groupB; }
    // Indexes 0 to 2 are the members of group A, 3 and 4 those of group B, and 5 is a root node
    // outside both groups. The expected results below depend on this layout.
    quint32 fixture(int index) const { return smallProject().fixtures[size_t(index)]; }
    // The commands take a selection as a bit set over fixture ids. This turns indexes of the small
    // project into such a set, with the bit at each fixture's id.
    Bitvector fixtures(std::initializer_list<int> indexes) const
    {
        Bitvector ids(Group::FixtureBits);
        for (int index : indexes)
            ids.set(fixture(index), true);
        return ids;
    }
    Bitvector groups(std::initializer_list<quint32> ids) const
    {
        Bitvector set(Group::GroupBits);
        for (quint32 id : ids)
            set.set(id, true);
        return set;
    }

    // Three ungrouped 10 x 10 fixtures at (10, 20), (30, 25) and (40, 40); a fixture's position is
    // the corner of its pixels, so their bounds are (10, 20, 40 x 30).
    void addLooseFixtures()
    {
        commitEdit([&] {
            auto small = std::make_shared<FixtureTemplate>();
            small->name = QStringLiteral("small");
            small->setDimensions(10, 10, 10, 10);
            Archive::ObjectId templateId = Archive::INVALID_OBJECT;
            // The template comes before the fixtures because each fixture is constructed with the
            // template's id, which is known only after this call.
            Archive::addObject(FIXTURE_TEMPLATE_ARRAY_ID, templateId, Archive::ObjectPtr(small));
            for (QPointF position : {QPointF(10, 20), QPointF(30, 25), QPointF(40, 40)}) {
                auto loose = std::make_shared<Fixture>(templateId);
                loose->position = position;
                Archive::ObjectId fixtureId = Archive::INVALID_OBJECT;
                Archive::addObject(FIXTURE_ARRAY_ID, fixtureId, Archive::ObjectPtr(loose));
                // Ids are appended in the order of the positions, so m_loose[1] is the fixture at
                // (30, 25). A second call adds to the list, so a caller that sets up again has to
                // clear it first.
                m_loose.push_back(fixtureId);
            }
        });
    }
    Bitvector looseFixtures() const
    {
        Bitvector ids(Group::FixtureBits);
        for (quint32 id : m_loose)
            ids.set(id, true);
        return ids;
    }

    std::vector<quint32> m_loose;
};

// The stored places and groups of the fixtures and the placement of the group, every double
// with all its digits, so that a change in the last bit shows.
std::string exactPlaces(const std::vector<quint32> &fixtureIds, quint32 groupId)
{
    // Seventeen significant digits tell any two different doubles apart. Comparing QPointF values
    // with == would not do, since Qt compares them approximately and a change in the last bit
    // would pass.
    const auto digits = [](double value) { return QString::number(value, 'g', 17).toStdString(); };
    std::string text;
    for (const quint32 fixtureId : fixtureIds) {
        const Fixture fixture = committedFixture(fixtureId);
        text += std::to_string(fixtureId) + ": " + digits(fixture.position.x()) + " " + digits(fixture.position.y()) +
            " " + digits(fixture.rotation) + " group " +
            (fixture.groupId == None ? std::string("none") : std::to_string(fixture.groupId)) + "\n";
    }
    // The placement line is written only while the group exists and is placed. After an undo of
    // the grouping it drops out, so the text can be compared with one taken before the group was
    // created.
    if (groupId != None && committedGroup(groupId) && currentPresetPlaces(groupId)) {
        const GroupPlacement p = placement(groupId);
        text += "placement " + digits(p.offset.x()) + " " + digits(p.offset.y()) + "\n";
    }
    return text;
}

TEST_F(GroupMembershipCommandsTest, GroupingASelection)
{
    // The ids of an earlier row must not leak into the next selection, hence the clear. The rows
    // build their commands in lambdas because looseFixtures() has the right ids only after this
    // set-up has run.
    const auto setUp = [&] {
        m_loose.clear();
        addLooseFixtures();
    };
    runRows({
        {"three fixtures: the group takes their bounds and nothing moves",
         setUp,
         {[&](const InjectedFailure *) { return std::make_unique<CreateGroupCommand>(looseFixtures()); }},
         pushed(),
         [&] {
             // The small project already has two groups, so the new one gets id 2.
             const quint32 created = 2;
             const Group *group = committedGroup(created);
             ASSERT_NE(group, nullptr);
             EXPECT_EQ(group->fixtureBitset(), looseFixtures());
             EXPECT_EQ(group->colour, QColor(Qt::blue));
             EXPECT_TRUE(group->name.isEmpty());
             const GroupPlacement p = placement(created);
             // The offset is the top left corner of the bounds and the anchor is half their size:
             // 40 x 30 gives (20, 15).
             EXPECT_EQ(p.offset, QPointF(10, 20));
             EXPECT_EQ(p.anchorPos, QPointF(20, 15));
             EXPECT_EQ(p.rotation, 0.0);
             // Stored places are now relative to the offset: (30, 25) minus (10, 20) is (20, 5).
             EXPECT_EQ(committedFixture(m_loose[1]).position, QPointF(20, 5));
             EXPECT_EQ(committedFixture(m_loose[1]).groupId, created);
             // The canvas places from before the grouping. With rotation 0 the second fixture maps
             // back as (20, 5) plus (10, 20), which is (30, 25).
             const QPointF canvas[] = {{10, 20}, {30, 25}, {40, 40}};
             for (size_t n = 0; n < m_loose.size(); ++n) {
                 EXPECT_TRUE(near(canvasPlace(m_loose[n]).position, canvas[n])) << n;
                 const Fixture f = committedFixture(m_loose[n]);
                 // Asks the geometry cache as well, so a cache that still held the ungrouped
                 // transform would fail here even though the stored data is right.
                 EXPECT_EQ(GeometryCache::instance().fixtureTransform(f, true).map(QPointF()), canvas[n]) << n;
             }
         },
         std::string("Group Fixtures"),
         std::vector<std::string>{"redo created 3 {2}", "undo removed 3 {2}", "undo again removed 3 {2}"}},
        {"a root node is left out",
         setUp,
         {[&](const InjectedFailure *) {
             // The root node is selected along with three valid fixtures. The command drops it and
             // groups the rest, whereas a selection of root nodes alone is refused in the next
             // row.
             Bitvector selection = looseFixtures();
             selection.set(fixture(5), true);
             return std::make_unique<CreateGroupCommand>(selection);
         }},
         pushed(),
         [&] {
             EXPECT_EQ(committedGroup(2)->fixtureBitset(), looseFixtures());
             EXPECT_EQ(committedFixture(fixture(5)).groupId, None);
         }},
        {"only root nodes: refused without a message", {}, {make<CreateGroupCommand>(fixtures({5}))}, refused()},
        {"nothing selected", {}, {make<CreateGroupCommand>(Bitvector(Group::FixtureBits))}, refused()},
        // A fixture of a group would end in two groups with its place read in the wrong frame.
        {"a fixture that already has a group: refused without a message",
         setUp,
         {[&](const InjectedFailure *) {
             Bitvector selection = looseFixtures();
             // Fixture 0 belongs to group A, and this single member makes the command refuse the
             // whole selection instead of skipping it.
             selection.set(fixture(0), true);
             return std::make_unique<CreateGroupCommand>(selection);
         }},
         refused()},
        {"with 200 groups: the capacity message",
         [&] {
             setUp();
             commitEdit([] {
                 // Adds 198 empty groups to the two of the small project, which makes 200 and
                 // leaves room for 0 more, the number in the expected message.
                 for (int n = 2; n < 200; ++n) {
                     Archive::ObjectId id = Archive::INVALID_OBJECT;
                     Archive::addObject(GROUP_ARRAY_ID, id, Archive::ObjectPtr(std::make_shared<Group>()));
                 }
             });
         },
         {[&](const InjectedFailure *) { return std::make_unique<CreateGroupCommand>(looseFixtures()); }},
         refused("Group Fixtures",
                 "There is insufficient capacity to add 1 groups in this project.\nYou can only add 0 more.")},
        {"a failing grouping",
         setUp,
         {[&](const InjectedFailure *failure) {
             // The other factories ignore their argument. This one passes the injected failure on
             // to the wrapper, which makes the redo fail.
             return std::make_unique<FailingCommand<CreateGroupCommand>>(failure, looseFixtures());
         }},
         failedRedo()},
    });
}

// Fixtures whose group offset (about 0.1, 0.1: the corner of the first one) does not survive a
// subtraction and an addition. Undo puts back exactly the places stored before, not the ones the
// offset's round trip gives, and redo after it stores exactly what the first redo stored.
TEST_F(GroupMembershipCommandsTest, UndoOfGroupingPutsBackTheExactPlaces)
{
    addLooseFixtures();
    const QPointF places[] = {{0.1, 0.1}, {1.11, 1.14}, {1.2, 1.3}};
    for (size_t n = 0; n < m_loose.size(); ++n)
        setFixturePlace(m_loose[n], places[n], 0.0);
    const std::string before = exactPlaces(m_loose, None);

    auto command = std::make_unique<CreateGroupCommand>(looseFixtures());
    // The command must be prepared before it is pushed, as a refused one has nothing to run. The
    // stack then takes ownership, so the raw pointer is valid only while the stack keeps the
    // command.
    ASSERT_TRUE(command->prepare());
    CreateGroupCommand *grouping = command.get();
    harness.stack().push(command.release());
    // Read after the push, because the group gets its id when the command runs.
    const quint32 created = grouping->groupId();
    ASSERT_NE(committedGroup(created), nullptr);
    const QPointF offset = placement(created).offset;
    bool roundTripDiffers = false;
    // Repeats the arithmetic of grouping and naive ungrouping on both coordinates of each place;
    // one coordinate that comes back different is enough.
    for (const QPointF &place : places)
        roundTripDiffers = roundTripDiffers || (place.x() - offset.x()) + offset.x() != place.x() ||
            (place.y() - offset.y()) + offset.y() != place.y();
    // Guards the test data: if each place survived the round trip, an undo that recomputed the
    // places would pass as well and the comparisons below would prove nothing.
    ASSERT_TRUE(roundTripDiffers) << "the places survive the round trip through the offset "
                                  << QString::number(offset.x(), 'g', 17).toStdString();
    const std::string grouped = exactPlaces(m_loose, created);
    EXPECT_NE(grouped, before);

    harness.stack().undo();
    // The same group id is passed although the group is gone, so a group or placement left behind
    // by the undo would add a line and fail the comparison.
    EXPECT_EQ(exactPlaces(m_loose, created), before) << "undo";
    harness.stack().redo();
    EXPECT_EQ(exactPlaces(m_loose, created), grouped) << "redo again";
    harness.stack().undo();
    EXPECT_EQ(exactPlaces(m_loose, created), before) << "undo again";
}

TEST_F(GroupMembershipCommandsTest, Ungrouping)
{
    // Both outlive runRows because the commands keep functions that point to them. The declining
    // one is shared, so its count covers the rows that must not ask.
    Confirmation yes(true);
    Confirmation no(false);
    runRows({
        {"the 90 degree group: its member keeps its canvas place",
         [&] {
             // With a half pitch of 0.5 the group turns about (9.5, 9.5). The member at (9.5,
             // 19.5) is 10 below that point, a turn of 90 degrees takes it 10 to the left, to
             // (-0.5, 9.5), and the offset of (100, 0) gives (99.5, 9.5).
             place(b(), {100, 0}, {10, 10}, 90);
             setFixturePlace(fixture(3), {9.5, 19.5}, 0);
         },
         {make<DeleteGroupsCommand>(b(), yes.function())},
         pushed(),
         [&] {
             const Fixture member = committedFixture(fixture(3));
             EXPECT_TRUE(near(member.position, QPointF(99.5, 9.5)))
                 << member.position.x() << ", " << member.position.y();
             EXPECT_DOUBLE_EQ(member.rotation, 90.0);
             EXPECT_EQ(member.groupId, None);
             EXPECT_EQ(committedGroup(b()), nullptr);
             EXPECT_FALSE(currentPresetPlaces(b()));
             // This preset placed group B and no other group, so its whole position part goes
             // while the preset itself stays.
             EXPECT_EQ(committedPreset(smallProject().firstPreset)->positionPreset, nullptr);
             EXPECT_FALSE(hasOverride(b()));
             EXPECT_TRUE(hasOverride(a()));
             // Channel 1 was group B's. The profile, the stored value and the tracker each hold
             // the assignment, so all three are checked for its release.
             const Archive::ConstObjectPtr profile = Archive::getObject(liveControlProfileRef);
             EXPECT_EQ(profile.as<LiveControlProfile>()->channelGroup(1), LiveControlProfile::NoGroup);
             EXPECT_EQ(Archive::getObject(LiveControlValues, 1).as<LiveControlValue>()->group,
                       LiveControlProfile::NoGroup);
             EXPECT_EQ(LiveControlTracker::instance().groupControls(b()), 0u);
             // Group A's codes must be untouched, which shows that only the controls of the
             // deleted group were cleared.
             EXPECT_EQ(LiveControlTracker::instance().groupControls(a()), groupACodes);
             expectTrackerFollowsProfile();
         },
         std::string("Ungroup Fixtures"),
         std::vector<std::string>{"redo removed 3 {1}", "redo again removed 3 {1}"}},
        {"two groups placed by presets: asked once, declined, both stay",
         {},
         {make<DeleteGroupsCommand>(groups({a(), b()}), no.function())},
         refused()},
        {"two groups, accepted",
         {},
         {make<DeleteGroupsCommand>(groups({a(), b()}), yes.function())},
         pushed(),
         [&] {
             EXPECT_EQ(committedGroup(a()), nullptr);
             EXPECT_EQ(committedGroup(b()), nullptr);
             // Preset 2 held nothing but group A's placement.
             EXPECT_EQ(committedPreset(smallProject().secondPreset), nullptr);
             EXPECT_EQ(LiveControlTracker::instance().groupControls(a()), 0u);
             expectTrackerFollowsProfile();
         }},
        {"no stored preset places them: not asked",
         [&] {
             // Without entries here, the usage tracker reports no preset that places the groups.
             // The row passes the declining confirmation, so a pushed command proves that the
             // question was not asked.
             commitEdit(
                 [] { Archive::editObject(groupUsageTrackerRef).as<GroupUsageTracker>()->presetsOfGroup.clear(); });
         },
         {make<DeleteGroupsCommand>(groups({a(), b()}), no.function())},
         pushed()},
        {"groups that do not exist", {}, {make<DeleteGroupsCommand>(groups({7}), yes.function())}, refused()},
        {"an empty confirmation refuses", {}, {make<DeleteGroupsCommand>(a(), std::function<bool()>())}, refused()},
    });
    // Only the declined row may ask. A second question there, or one in the row without placing
    // presets, would raise the count.
    EXPECT_EQ(no.asked, 1);
}

// Deleting group A takes its colour override (with a Veridel override beside it) out of the edit
// preset and its placement out of preset 2: the group usage tracker releases A's slot and forgets
// the presets that placed it, as a tracker counted from the presets left. The harness's undo
// brings all of it back (its snapshot holds the presets and the tracker).
TEST_F(GroupMembershipCommandsTest, UngroupingKeepsTheGroupUsageTrackerAndVeridelOverridesWithThePresets)
{
    runRow({"ungroup A with a Veridel override",
            [&] {
                // Adds the Veridel entry to the current preset, where group A already has a colour
                // override, so the deletion has to clear two maps for the same group.
                commitEdit([&] {
                    Archive::ObjectPtr holder;
                    editedCurrentPreset(holder)->colourPreset->groupVeridel[a()] = VeridelParameters();
                });
            },
            {make<DeleteGroupsCommand>(a(), [] { return true; })},
            pushed(),
            [&] {
                EXPECT_FALSE(committedPreset(0)->colourPreset->hasVeridelOverride(a()));
                const Archive::ConstObjectPtr holder = Archive::getObject(groupUsageTrackerRef);
                const auto &tracker = *holder.as<GroupUsageTracker>();
                // A slot of -1 means that the group has none. Group A held the only used slot, so
                // the count drops to 0, while the presets that place group B must still be listed.
                EXPECT_EQ(tracker.groupSlot(qint32(a())), -1);
                EXPECT_EQ(tracker.usedSlotCount(), 0);
                EXPECT_FALSE(tracker.isGroupPlacedByPresets(a()));
                EXPECT_TRUE(tracker.isGroupPlacedByPresets(b()));
            }});
    // After the harness's undo: A's slot and Veridel override are back.
    const Archive::ConstObjectPtr holder = Archive::getObject(groupUsageTrackerRef);
    const auto &tracker = *holder.as<GroupUsageTracker>();
    EXPECT_EQ(tracker.overrideCount(qint32(a())), 1);
    EXPECT_TRUE(tracker.isGroupPlacedByPresets(a()));
    EXPECT_TRUE(committedPreset(0)->colourPreset->hasVeridelOverride(a()));
}

TEST_F(GroupMembershipCommandsTest, UndoOfUngroupingGivesTheTrackerBackItsControls)
{
    runRow({"ungroup A", {}, {make<DeleteGroupsCommand>(a(), [] { return true; })}, pushed()});
    // The harness ends on an undo.
    EXPECT_EQ(LiveControlTracker::instance().groupControls(a()), groupACodes);
    // Code 16 is among group A's codes, so the undo has to bring back the rotation control along
    // with the rest.
    EXPECT_TRUE(LiveControlTracker::instance().isRotationControlled(a()));
    expectTrackerFollowsProfile();
}

TEST_F(GroupMembershipCommandsTest, FailedUngroupingLeavesTheTrackerWithTheProject)
{
    // The project is rolled back when the redo fails, so the tracker must still show group A's
    // controls; clearing it before the commit had succeeded would break this.
    runRow({"failing ungroup", {}, {make<DeleteGroupsCommand>(a(), [] { return true; })}, failedRedo()});
    EXPECT_NE(committedGroup(a()), nullptr);
    EXPECT_EQ(LiveControlTracker::instance().groupControls(a()), groupACodes);
    expectTrackerFollowsProfile();

    // The reverse case: the redo succeeded and the undo fails, so the group stays deleted and its
    // controls must not return to the tracker.
    runRow({"failing undo of an ungroup", {}, {make<DeleteGroupsCommand>(a(), [] { return true; })}, failedUndo()});
    EXPECT_EQ(committedGroup(a()), nullptr);
    EXPECT_EQ(LiveControlTracker::instance().groupControls(a()), 0u);
    expectTrackerFollowsProfile();
}

TEST_F(GroupMembershipCommandsTest, JoiningAndLeavingGroups)
{
    Confirmation yes(true);
    Confirmation no(false);
    runRows({
        {"from group A at 30 degrees into group B at -45: same place, same angle",
         [&] {
             // Fixture 0 has 10 degrees in a group at 30, so it stands at 40 on the canvas. In
             // group B at -45 it needs 40 + 45 = 85 to keep that angle.
             place(a(), {10, 20}, {480, 80}, 30);
             place(b(), {0, 0}, {240, 480}, -45);
             setFixturePlace(fixture(0), {100, 50}, 10);
         },
         {make<AddFixturesToGroupCommand>(fixtures({0, 5}), b())},
         pushed(),
         [&] {
             const Fixture moved = committedFixture(fixture(0));
             EXPECT_EQ(moved.groupId, b());
             EXPECT_DOUBLE_EQ(moved.rotation, 10 + 30 + 45);
             // The expected place is computed from the literal numbers of the set-up, because by
             // now the fixture belongs to group B and canvasPlace would give the new state.
             const FixturePlace before = {groupToCanvas({QPointF(10, 20), QPointF(480, 80), 30}, 0.5, QPointF(100, 50)),
                                          40};
             EXPECT_TRUE(near(canvasPlace(fixture(0)).position, before.position));
             EXPECT_NEAR(angleDifference(canvasPlace(fixture(0)).rotation, before.rotation), 0, 1e-9);
             // Membership is stored on both sides, in the fixture and in the groups' sets, so the
             // old set must lose the fixture and the new one gain it.
             EXPECT_EQ(committedGroup(a())->fixtures.count(fixture(0)), 0u);
             EXPECT_EQ(committedGroup(b())->fixtures.count(fixture(0)), 1u);
             // The root node was in the selection too; it is skipped and does not make the command
             // refuse.
             EXPECT_EQ(committedFixture(fixture(5)).groupId, None);
         },
         std::string("Add Fixtures To Group"),
         std::vector<std::string>{"undo left group 2 {0}", "undo again left group 2 {0}"}},
        {"a target group that does not exist: refused",
         {},
         {make<AddFixturesToGroupCommand>(fixtures({0}), 7u)},
         refused()},
        {"fixtures already in the target: refused",
         {},
         {make<AddFixturesToGroupCommand>(fixtures({3, 4}), b())},
         refused()},
        {"the last fixtures of group B leave: the group, its preset settings and its override go",
         {},
         {make<RemoveFixturesFromGroupCommand>(fixtures({3, 4}), yes.function())},
         pushed(),
         [&] {
             EXPECT_EQ(committedGroup(b()), nullptr);
             EXPECT_EQ(committedFixture(fixture(3)).groupId, None);
             EXPECT_FALSE(currentPresetPlaces(b()));
             EXPECT_EQ(committedPreset(smallProject().firstPreset)->positionPreset, nullptr);
             EXPECT_FALSE(hasOverride(b()));
             EXPECT_EQ(LiveControlTracker::instance().groupControls(b()), 0u);
             expectTrackerFollowsProfile();
             // Group B turned by 90 degrees about (239.5, 479.5): (0, 400) stands at (319, 240.0).
             EXPECT_TRUE(near(committedFixture(fixture(3)).position, QPointF(319, 240)));
             EXPECT_DOUBLE_EQ(committedFixture(fixture(3)).rotation, 90);
         },
         std::string("Remove Fixtures From Group"),
         std::vector<std::string>{"undo left group 2 {3,4}", "undo again left group 2 {3,4}"}},
        {"emptying group A removes preset 2, which placed only it",
         {},
         {make<RemoveFixturesFromGroupCommand>(fixtures({0, 1, 2}), yes.function())},
         pushed(),
         [&] {
             EXPECT_EQ(committedGroup(a()), nullptr);
             EXPECT_EQ(committedPreset(smallProject().secondPreset), nullptr);
             // Group A had the only colour override of the current preset, so the map ends up
             // empty.
             EXPECT_TRUE(committedPreset(0)->colourPreset->groupParameters.empty());
         }},
        {"emptying both groups: asked once, declined",
         {},
         {make<RemoveFixturesFromGroupCommand>(fixtures({0, 1, 2, 3, 4}), no.function())},
         refused()},
        {"emptying both groups that no stored preset places: not asked",
         [&] {
             // As in the ungrouping test, this empties the record of placing presets, and the
             // declining confirmation shows that nothing was asked.
             commitEdit(
                 [] { Archive::editObject(groupUsageTrackerRef).as<GroupUsageTracker>()->presetsOfGroup.clear(); });
         },
         {make<RemoveFixturesFromGroupCommand>(fixtures({0, 1, 2, 3, 4}), no.function())},
         pushed()},
        {"leaving a group that keeps members: not asked",
         {},
         {make<RemoveFixturesFromGroupCommand>(fixtures({0, 3}), no.function())},
         pushed(),
         [&] { EXPECT_NE(committedGroup(a()), nullptr); }},
        {"moving the last member of B into A empties B",
         {},
         {make<AddFixturesToGroupCommand>(fixtures({3}), a()), make<AddFixturesToGroupCommand>(fixtures({4}), a())},
         pushed(),
         [&] {
             // The first command leaves group B with one member and the second takes that one,
             // which removes the group. This command has no confirmation to pass. Group A ends
             // with its own 3 members plus 2.
             EXPECT_EQ(committedGroup(b()), nullptr);
             EXPECT_EQ(committedGroup(a())->fixtures.size(), 5u);
         }},
        {"a failing swap that empties a group",
         {},
         {make<RemoveFixturesFromGroupCommand>(fixtures({3, 4}), yes.function())},
         failedRedo()},
    });
    // Three rows use the declining confirmation, but only the one that empties two placed groups
    // may ask.
    EXPECT_EQ(no.asked, 1);
}

TEST_F(GroupMembershipCommandsTest, FailedSwapsLeaveTheTrackerWithTheProject)
{
    runRow({"failing removal",
            {},
            {make<RemoveFixturesFromGroupCommand>(fixtures({3, 4}), [] { return true; })},
            failedRedo()});
    // After the failed redo both the group and its controls must be there, as if the command had
    // not run.
    EXPECT_NE(committedGroup(b()), nullptr);
    EXPECT_EQ(LiveControlTracker::instance().groupControls(b()), groupBCodes);
    expectTrackerFollowsProfile();

    // Here the removal itself went through and only its undo fails, so the group stays gone and
    // the tracker must agree with that.
    runRow({"failing undo of a removal",
            {},
            {make<RemoveFixturesFromGroupCommand>(fixtures({3, 4}), [] { return true; })},
            failedUndo()});
    EXPECT_EQ(committedGroup(b()), nullptr);
    EXPECT_EQ(LiveControlTracker::instance().groupControls(b()), 0u);
    expectTrackerFollowsProfile();
}

TEST_F(GroupMembershipCommandsTest, RandomPlacementsKeepTheirCanvasPlaces)
{
    // The fixed seed gives the same placements on every run of a build, so a failing round can be
    // repeated.
    std::mt19937 random(69);
    std::uniform_real_distribution<double> coordinate(-2000, 2000);
    std::uniform_real_distribution<double> angle(-180, 180);
    for (int round = 0; round < 12; ++round) {
        // Group A is unrotated in rounds 0, 4 and 8, and group B in rounds 0, 3, 6 and 9. Round 0
        // thus covers two unrotated groups, and rounds such as 1 and 2 cover two rotated ones.
        const GroupPlacement groupA{{coordinate(random), coordinate(random)},
                                    {coordinate(random), coordinate(random)},
                                    round % 4 == 0 ? 0.0 : angle(random)};
        const GroupPlacement groupB{{coordinate(random), coordinate(random)},
                                    {coordinate(random), coordinate(random)},
                                    round % 3 == 0 ? 0.0 : angle(random)};
        // Drawn outside the set-up lambda, so the set-up writes the same places however often it
        // runs.
        std::vector<std::pair<QPointF, double>> places;
        for (int n = 0; n < 3; ++n)
            places.emplace_back(QPointF(coordinate(random), coordinate(random)), angle(random));
        std::vector<FixturePlace> before;
        runRow({"add to B, then remove from it",
                [&] {
                    place(a(), groupA.offset, groupA.anchorPos, groupA.rotation);
                    place(b(), groupB.offset, groupB.anchorPos, groupB.rotation);
                    for (int n = 0; n < 3; ++n)
                        setFixturePlace(fixture(n), places[size_t(n)].first, places[size_t(n)].second);
                    // The reference is taken after the new placements are committed. The clear
                    // keeps the list at three entries if the set-up runs again.
                    before.clear();
                    for (int n = 0; n < 3; ++n)
                        before.push_back(canvasPlace(fixture(n)));
                },
                {make<AddFixturesToGroupCommand>(fixtures({0, 1}), b()),
                 make<RemoveFixturesFromGroupCommand>(fixtures({0, 1}), [] { return true; })},
                pushed(),
                [&] {
                    // Fixtures 0 and 1 went from A to B and then out of any group, so their stored
                    // place is now the canvas place itself. Fixture 2 was not selected and must
                    // not have moved either.
                    for (int n = 0; n < 3; ++n) {
                        const FixturePlace after = canvasPlace(fixture(n));
                        EXPECT_TRUE(near(after.position, before[size_t(n)].position)) << round << " fixture " << n;
                        // The two angles may be sums that differ by full turns, so their wrapped
                        // difference is compared with 0 instead of the values with each other.
                        EXPECT_NEAR(angleDifference(after.rotation, before[size_t(n)].rotation), 0, 1e-9);
                    }
                    EXPECT_EQ(committedFixture(fixture(0)).groupId, None);
                    EXPECT_EQ(committedFixture(fixture(2)).groupId, a());
                }});
    }
}

TEST_F(GroupMembershipCommandsTest, RedoIntoAGroupThatIsGoneFailsAndIsLogged)
{
    auto command = std::make_unique<AddFixturesToGroupCommand>(fixtures({0}), b());
    ASSERT_TRUE(command->prepare());
    harness.stack().push(command.release());
    // The undo leaves the command waiting for redo, which the edit below then makes impossible.
    harness.stack().undo();
    // Group B goes by an edit outside the history (a project change from a remote client).
    commitEdit([&] {
        // The members are released before the group is removed; otherwise they would refer to a
        // group that no longer exists, and the redo would meet a broken project instead of just a
        // missing target.
        for (uint32_t member : committedGroup(b())->fixtureBitset())
            Archive::editObject(FIXTURE_ARRAY_ID, member).as<Fixture>()->groupId = None;
        Archive::removeObject(GROUP_ARRAY_ID, Archive::getObject(GROUP_ARRAY_ID, b()));
    });
    // Taken after the outside edit, so equality later shows that the failed redo itself left
    // nothing behind.
    const ProjectSnapshot before = snapshotProject();
    // The count is static and may include failures from earlier tests, so only the increase by one
    // is checked.
    const unsigned failures = ArchiveCommand::failedStepCount();
    // Has to be in place before the redo, whose message it collects.
    testing_support::LogCapture log;
    harness.stack().redo();
    EXPECT_EQ(ArchiveCommand::failedStepCount(), failures + 1);
    EXPECT_TRUE(log.contains("'Add Fixtures To Group' failed on redo")) << log.text();
    EXPECT_EQ(snapshotProject(), before);
    EXPECT_EQ(committedFixture(fixture(0)).groupId, a());
    // The failed command is dropped from the history, so it can't be undone or redone again.
    EXPECT_EQ(harness.stack().count(), 0);
}

} // namespace group_membership_commands_test
