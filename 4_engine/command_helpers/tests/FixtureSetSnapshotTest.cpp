/*
 * Checks that removing a set of fixtures takes along everything that refers to them, and that the
 * snapshot filled by the removal brings it all back under the same ids. Two small commands wrap
 * the snapshot's remove and restore, and the test class first adds links, a live-control profile,
 * fixture gains and hidden-marker settings to the harness project. The table rows leave the
 * comparison of whole projects to the harness. Other tests step a command by hand to look at the
 * snapshot and at LiveControlTracker, which lives outside the archive, between one step and the
 * next.
 */
#include "command_helpers/FixtureSetSnapshot.h"

#include "commands/ColourOverrideCommands.h"

#include "command_helpers/ClipboardFixtures.h"
#include "command_helpers/StackingOrder.h"
#include "commands/tests/CommandHarness.h"

#include "live_control/LiveControlTracker.h"
#include "topology/FixtureTopology.h"

#include "zentavo_objects/ColourPreset.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureErrors.h"
#include "zentavo_objects/Group.h"
#include "zentavo_objects/Layer.h"
#include "zentavo_objects/LiveControlProfile.h"
#include "zentavo_objects/LiveControlValue.h"
#include "zentavo_objects/MirelItems.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/VideoProperties.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ArchiveDirectory.h"
#include "archive/EditTransaction.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

namespace fixture_set_snapshot_test {

using namespace command_test;

// The set-up stores one LiveControlValue for each profile parameter in this array, with the
// parameter's index as object id.
constexpr Archive::ArrayId LiveControlValues = 5;

// Removes the fixtures on redo and puts them back on undo, as the deleting commands do.
class RemoveFixturesCommand : public ArchiveCommand
{
public:
    // The ids are copied into the command, so a redo after an undo removes the same set as the
    // first redo.
    explicit RemoveFixturesCommand(const Bitvector &fixtureIds)
        : ArchiveCommand([] { return QStringLiteral("Remove Fixtures"); }), m_fixtureIds(fixtureIds)
    { }

    // Returns a reference to the live member, not a copy: a successful redo fills it and a
    // successful undo empties it, so what a test reads depends on the step just taken.
    const FixtureSetSnapshot &snapshot() const { return m_snapshot; }

protected:
    // The removal writes what it took into m_snapshot, and this is all that undoApply() has to
    // work from.
    void redoApply() override { FixtureSetSnapshot::remove(m_fixtureIds, m_snapshot); }
    void undoApply() override { FixtureSetSnapshot::restore(m_snapshot); }

private:
    Bitvector m_fixtureIds;
    FixtureSetSnapshot m_snapshot;
};

// Pastes on its first redo, then takes the fixtures away on undo and brings the same objects
// back on redo, as the paste commands do.
class PasteFixturesCommand : public ArchiveCommand
{
public:
    // m_newIds starts with no bit set. The first redo passes it to pasteFixtures(), and each undo
    // removes just the ids it holds by then.
    PasteFixturesCommand(ClipboardFixtures clipboard, quint32 layerId)
        : ArchiveCommand([] { return QStringLiteral("Paste Fixtures"); }),
          m_clipboard(std::move(clipboard)),
          m_layerId(layerId),
          m_newIds(2200)
    { }

protected:
    void redoApply() override
    {
        // Only the very first run pastes. Pasting again on a later redo would create new objects
        // and take a new stacking order, while restoring the snapshot that undo filled returns the
        // same ones.
        if (lastAction() == NoActionYet)
            pasteFixtures(m_clipboard, QPointF(5, 5), m_layerId, m_newIds, m_idMap);
        else
            FixtureSetSnapshot::restore(m_snapshot);
    }
    void undoApply() override { FixtureSetSnapshot::remove(m_newIds, m_snapshot); }

private:
    ClipboardFixtures m_clipboard;
    quint32 m_layerId;
    Bitvector m_newIds;
    std::map<quint32, quint32> m_idMap;
    FixtureSetSnapshot m_snapshot;
};

// The static holder keeps the object alive after the return, one holder for each T. The pointer is
// good only until the next call with the same T, so finish with one preset before asking for
// another, as the group A row does with `edit`. The result is null when no object has that id.
template<class T> const T *committed(Archive::ArrayId arrayId, Archive::ObjectId id)
{
    static Archive::ConstObjectPtr holder;
    holder = Archive::getObject(arrayId, id);
    return holder.as<T>();
}

// The small project wired and assigned: fixture 0 feeds fixture 1 and 1 feeds 2 (main links), port 2
// of the root node (fixture 5) feeds fixture 3;
// the live-control profile's parameters 0 (rotation offset) and 2 act on group A, parameter 1 on
// group B; group A has hidden-marker settings; fixture 3 has gains of its own in the edit preset
// and in presets 1 and 2 (given a colour part); fixture 0 may have a reported error. The application's
// fixture topology answers who feeds whom.
// Whether the committed video properties hold the group's hidden-marker override.
size_t hiddenMarkerOverrideCount(quint32 groupId)
{
    // The holder has to stay in scope while the map is read. The result is 1 or 0, as a group is a
    // key of the map at most once, and the video properties themselves must exist.
    const Archive::ConstObjectPtr holder = Archive::getObject(videoPropertiesRef);
    return holder.as<VideoProperties>()->hiddenMarkerOverrides.count(groupId);
}

// Adds to the harness project the objects a removal has to clean up, and can make the topology
// lookup fail at a chosen question. m_withErrors is read while the project is set up, so it must
// be set before the run; m_lookupFailsAfter is read at each lookup and can also be changed between
// steps.
class FixtureSetSnapshotTest : public CommandHarnessTest
{
protected:
    void SetUp() override
    {
        CommandHarnessTest::SetUp();
        // The lookup captures this object and uses its topology and counters, so it must not stay
        // installed longer than the test lives; TearDown() takes it out again.
        setUpstreamLinkLookup([this](quint32 fixtureId) {
            // The application hands the topology every commit; here it reads the project anew.
            topology.clear();
            topology.rebuild();
            // With m_lookupFailsAfter = 2, the counter reads 0 and 1 for the first two questions,
            // which are answered, and 2 for the third, which throws. Later questions throw too,
            // until the counter is zeroed or the switch is turned off. A negative value ends the
            // test early, so nothing is counted then.
            if (m_lookupFailsAfter >= 0 && m_lookups++ >= m_lookupFailsAfter)
                throw injectedDatabaseError();
            return topology.upstreamLink(fixtureId);
        });
        // The tracker is shared by the whole process and would otherwise carry group controls over
        // from an earlier test.
        LiveControlTracker::instance().clear();
    }
    void TearDown() override
    {
        // Comes before the base class takes its project down, so that no question reaches the
        // topology from then on.
        setUpstreamLinkLookup(nullptr);
        LiveControlTracker::instance().clear();
        CommandHarnessTest::TearDown();
    }

    // Builds the extra objects in one committed edit, then fills the tracker by hand. The tracker
    // is not part of the archive, so its bits have to be kept in step with the profile's codes
    // here: a change to the codes or to the channel groups needs the same change in the two
    // addGroupControls() calls.
    void beforeCommands() override
    {
        const SmallProject &p = smallProject();
        commitEdit([&] {
            // A link is stored only on the feeding fixture, keyed by its output. Nothing on the
            // fed fixture names its source, which is why a removal has to ask the topology whose
            // link to cut.
            auto link = [](quint32 from, quint8 index, quint32 to) {
                Archive::editObject(FIXTURE_ARRAY_ID, from).as<Fixture>()->links[index] = to;
            };
            link(p.fixtures[0], 255, p.fixtures[1]);
            link(p.fixtures[1], 255, p.fixtures[2]);
            link(p.fixtures[5], 2, p.fixtures[3]);
            LiveControlProfileTemplate profileTemplate;
            // The order of the codes fixes the parameter indexes: 0 has code 16, 1 has code 2 and
            // 2 has code 5. Group A with parameters 0 and 2 thus gets bits 16 and 5 in the
            // tracker, and group B with parameter 1 gets bit 2.
            for (quint8 code : {quint8(16), quint8(2), quint8(5)}) {
                LiveControlDef parameter;
                parameter.code = code;
                parameter.target = 2;
                profileTemplate.addParameter(parameter);
            }
            auto profile = std::make_shared<LiveControlProfile>(profileTemplate);
            profile->setChannelGroups({0, 2}, p.groupA);
            profile->setChannelGroups({1}, p.groupB);
            Archive::ObjectId profileId = liveControlProfileRef.objectId;
            Archive::addObject(MISC_ARRAY_ID, profileId, Archive::ObjectPtr(profile));
            for (int index = 0; index < 3; ++index) {
                auto value = std::make_shared<LiveControlValue>();
                // The channel groups must be set on the profile before this, because each value
                // takes its group from there: values 0 and 2 belong to group A, value 1 to group
                // B.
                value->assignFromProfile(*profile, index);
                Archive::ObjectId valueId = Archive::ObjectId(index);
                Archive::addObject(LiveControlValues, valueId, Archive::ObjectPtr(value));
            }
            // The loop below goes through colourPreset in all three presets without a check, so
            // the second preset has to be given one first.
            auto *second = Archive::editObject(PRESET_ARRAY_ID, p.secondPreset).as<Preset>();
            auto colour = std::make_unique<ColourPreset>();
            second->setColourPreset(colour);
            for (Archive::ObjectId presetId : {Archive::ObjectId(0), p.firstPreset, p.secondPreset}) {
                ColourGains own;
                // The blue gain differs from preset to preset, 100 in the edit preset for example,
                // so gains restored into the wrong preset would show in the comparison.
                own.blue = quint16(100 + presetId);
                Archive::editObject(PRESET_ARRAY_ID, presetId)
                    .as<Preset>()
                    ->colourPreset->setGains({0, FIXTURE_ARRAY_ID, p.fixtures[3]}, own);
            }
            // The index operator creates the entry. Its presence is what
            // hiddenMarkerOverrideCount() looks at, not the mode.
            Archive::editObject(videoPropertiesRef).as<VideoProperties>()->hiddenMarkerOverrides[p.groupA].markersMode =
                HiddenMarker::MarkersMode(1);
            // Errors are not restored: they stay out of the redo/undo/redo rows.
            if (m_withErrors) {
                auto errors = std::make_shared<FixtureErrors>();
                errors->set({p.fixtures[0], FixtureErrorType::Unspecified}, QVariant(1));
                Archive::ObjectId errorsId = fixtureErrorsRef.objectId;
                Archive::addObject(MISC_STATE_ARRAY_ID, errorsId, Archive::ObjectPtr(errors));
            }
        });
        // Bits left by the previous row's commands must not mix with the ones added here.
        LiveControlTracker::instance().clear();
        LiveControlTracker::instance().addGroupControls(p.groupA, (1u << 16) | (1u << 5));
        LiveControlTracker::instance().addGroupControls(p.groupB, 1u << 2);
        // Zeroed at the end of the set-up, so that m_lookupFailsAfter counts the questions asked
        // by the commands.
        m_lookups = 0;
    }

    // Takes positions in smallProject().fixtures, not object ids, and returns the ids at those
    // positions. An id has to be below 2200 to fit the vector.
    Bitvector fixturesOf(std::initializer_list<int> indexes) const
    {
        Bitvector ids(2200);
        for (int index : indexes)
            ids.set(smallProject().fixtures[size_t(index)]);
        return ids;
    }

    FixtureTopology topology{nullptr};
    // Gives fixture 0 a reported error. A removal drops it and undo does not return it, so the
    // rows that compare whole projects leave this off.
    bool m_withErrors = false;
    // How many lookups are answered before they start to throw; -1 means they do not throw.
    int m_lookupFailsAfter = -1;
    int m_lookups = 0;
};

// The check in each row covers what must be gone or kept while the fixtures are away. That undo
// returns everything is left to the harness, which compares every object, so a new kind of
// reference needs an entry in beforeCommands() to be covered at all.
TEST_F(FixtureSetSnapshotTest, EverythingThatHangsOnTheFixturesGoesAndComesBackUnderTheSameIds)
{
    const quint32 a = smallProject().groupA;
    const quint32 b = smallProject().groupB;
    runRows({
        {"every fixture of group A",
         {},
         {make<RemoveFixturesCommand>(fixturesOf({0, 1, 2}))},
         pushed(),
         [&] {
             EXPECT_FALSE(committed<Group>(GROUP_ARRAY_ID, a)) << "the emptied group";
             const auto *edit = committed<Preset>(PRESET_ARRAY_ID, 0);
             EXPECT_EQ(edit->colourPreset->groupParameters.count(a), 0u);
             EXPECT_EQ(edit->colourPreset->groupGains.count(a), 0u);
             EXPECT_EQ(edit->positionPreset->placements().count(a), 0u);
             // Passes if the second preset has left the project, if it has lost its position part,
             // or if that part no longer places group A. The null checks come first because either
             // of the first two would make the last look-up dereference null.
             EXPECT_FALSE(committed<Preset>(PRESET_ARRAY_ID, smallProject().secondPreset) &&
                          committed<Preset>(PRESET_ARRAY_ID, smallProject().secondPreset)->positionPreset &&
                          committed<Preset>(PRESET_ARRAY_ID, smallProject().secondPreset)
                              ->positionPreset->placements()
                              .count(a));
             const auto *profile = committed<LiveControlProfile>(MISC_ARRAY_ID, liveControlProfileRef.objectId);
             EXPECT_TRUE(profile->channelsWithGroup(a).empty());
             // Parameter 1 belongs to the surviving group B, so clearing group A must leave its
             // channel alone.
             EXPECT_EQ(profile->channelGroup(1), b);
             // Parameter 2 acted on group A, and its value object holds a group of its own that
             // has to be reset along with the profile's.
             EXPECT_EQ(committed<LiveControlValue>(LiveControlValues, 2)->group, LiveControlProfile::NoGroup);
             EXPECT_EQ(committed<Layer>(LAYER_ARRAY_ID, smallProject().firstLayer)->fixtures.size(), 1u)
                 << "the root node";
         }},
        {"one of the two fixtures of group B",
         {},
         {make<RemoveFixturesCommand>(fixturesOf({4}))},
         pushed(),
         [&] {
             // An assertion, because the next line dereferences the group. A group goes only with
             // its last fixture: B has fixtures 3 and 4, and with 4 removed one is left.
             ASSERT_TRUE(committed<Group>(GROUP_ARRAY_ID, b));
             EXPECT_EQ(committed<Group>(GROUP_ARRAY_ID, b)->fixtures.size(), 1u);
         }},
        // Fixture 0 stays and feeds fixture 1: its link output is cleared, and set again on undo.
        {"a fed fixture",
         {},
         {make<RemoveFixturesCommand>(fixturesOf({1}))},
         pushed(),
         [&] {
             // The link to fixture 1 was the only one fixture 0 had, so cutting it leaves the map
             // empty.
             EXPECT_TRUE(committed<Fixture>(FIXTURE_ARRAY_ID, smallProject().fixtures[0])->links.empty());
             EXPECT_FALSE(committed<MirelItems>(MIREL_ITEMS_ARRAY_ID, smallProject().fixtures[1]));
         }},
        {"both ends of a link", {}, {make<RemoveFixturesCommand>(fixturesOf({0, 1}))}, pushed()},
        {"a fixture fed by a root node's port",
         {},
         {make<RemoveFixturesCommand>(fixturesOf({3}))},
         pushed(),
         [&] { EXPECT_TRUE(committed<Fixture>(FIXTURE_ARRAY_ID, smallProject().fixtures[5])->links.empty()); }},
        // The other panel template is used by fixtures 2 and 4 only.
        {"the last fixtures of a template",
         {},
         {make<RemoveFixturesCommand>(fixturesOf({2, 4}))},
         pushed(),
         [&] {
             EXPECT_FALSE(committed<FixtureTemplate>(FIXTURE_TEMPLATE_ARRAY_ID, smallProject().otherPanelTemplate));
         }},
        {"gains of its own in three presets",
         {},
         {make<RemoveFixturesCommand>(fixturesOf({3}))},
         pushed(),
         [&] {
             // colourPreset is used without a check, so this row also requires all three presets
             // to survive with their colour part. Group B stays as well, since fixture 4 is still
             // in it.
             for (Archive::ObjectId presetId :
                  {Archive::ObjectId(0), smallProject().firstPreset, smallProject().secondPreset})
                 EXPECT_EQ(committed<Preset>(PRESET_ARRAY_ID, presetId)
                               ->colourPreset->fixtureGains.count(smallProject().fixtures[3]),
                           0u)
                     << presetId;
         }},
        {"nothing", {}, {make<RemoveFixturesCommand>(Bitvector(2200))}, pushed()},
        // Overriding a group, removing it with its fixtures and undoing both leaves the group
        // usage tracker's counts as they were (the harness compares every object).
        {"an overridden group removed",
         {},
         {make<SetColourOverriddenCommand>(GROUP_ARRAY_ID, idSet({b}), true),
          make<RemoveFixturesCommand>(fixturesOf({3, 4}))},
         pushed(),
         [&] { EXPECT_FALSE(committed<Group>(GROUP_ARRAY_ID, b)); }},
        {"failing redo", {}, {make<RemoveFixturesCommand>(fixturesOf({0, 1, 2}))}, failedRedo()},
        {"failing undo", {}, {make<RemoveFixturesCommand>(fixturesOf({0, 1, 2}))}, failedUndo()},
    });
}

TEST_F(FixtureSetSnapshotTest, AFailureInTheMiddleOfARemovalLeavesTheSnapshotAndTheTrackerAsTheyWere)
{
    // The third fixture's question to the topology fails, after two fixtures have gone.
    m_lookupFailsAfter = 2;
    // The set-up zeroes the counter, so this removal gets two answers before the third question
    // throws.
    runRow({"failing in the middle", {}, {make<RemoveFixturesCommand>(fixturesOf({0, 1, 2}))}, failedRedo()});

    // Step by step, outside the stack: the snapshot stays empty and the process state as it was.
    m_lookupFailsAfter = -1;
    // Removing an empty set changes nothing. This run is here for its set-up, which leaves a fresh
    // project and tracker for the commands stepped by hand below.
    runRow({"set up", {}, {make<RemoveFixturesCommand>(Bitvector(2200))}, pushed()});
    m_lookupFailsAfter = 2;
    // Set by hand, because beforeCommands() does not run before the direct redo() below.
    m_lookups = 0;
    RemoveFixturesCommand remove(fixturesOf({0, 1, 2}));
    // The failing step must keep its exception to itself, since one that came out of redo() would
    // fail the test here. The outcome is read from the state left behind.
    remove.redo();
    EXPECT_TRUE(remove.snapshot().isEmpty());
    EXPECT_TRUE(committed<Group>(GROUP_ARRAY_ID, smallProject().groupA));
    // Rolling back a transaction cannot repair the tracker, so it may change only for a step that
    // commits. Both of group A's bits must still be there.
    EXPECT_EQ(LiveControlTracker::instance().groupControls(smallProject().groupA), (1u << 16) | (1u << 5));
    EXPECT_TRUE(LiveControlTracker::instance().isRotationControlled(smallProject().groupA));
    EXPECT_EQ(hiddenMarkerOverrideCount(smallProject().groupA), 1u);

    // A removal that committed, then an undo that fails: the snapshot still holds everything, and
    // the next undo restores it.
    m_lookupFailsAfter = -1;
    RemoveFixturesCommand again(fixturesOf({0, 1, 2}));
    again.redo();
    ASSERT_EQ(again.snapshot().removedFixtures.size(), 3u);
    EXPECT_EQ(LiveControlTracker::instance().groupControls(smallProject().groupA), 0u);
    {
        // An open transaction makes the step fail as it starts.
        Archive::EditTransaction blocking;
        // Fails only while `blocking` is open. The inner scope ends the transaction, without which
        // the second undo below would fail as well.
        again.undo();
    }
    // The snapshot is the only record of the removed objects. Had the failed undo emptied it,
    // there would be nothing left to restore.
    EXPECT_EQ(again.snapshot().removedFixtures.size(), 3u);
    EXPECT_EQ(LiveControlTracker::instance().groupControls(smallProject().groupA), 0u);
    // After a failed undo the command still counts as done, so the same call can be made again.
    again.undo();
    EXPECT_TRUE(again.snapshot().isEmpty());
    EXPECT_TRUE(committed<Group>(GROUP_ARRAY_ID, smallProject().groupA));
    EXPECT_EQ(LiveControlTracker::instance().groupControls(smallProject().groupA), (1u << 16) | (1u << 5));
}

TEST_F(FixtureSetSnapshotTest, ProcessStateFollowsOnlyCommittedSteps)
{
    m_withErrors = true;
    // m_withErrors must already be set here, as this run's set-up is what adds the error.
    runRow({"set up", {}, {make<RemoveFixturesCommand>(Bitvector(2200))}, pushed()});
    std::unique_ptr<ArchiveCommand> command = std::make_unique<RemoveFixturesCommand>(fixturesOf({0, 1, 2}));
    // Taken before the command is handed to executeCommand(). The pointer is usable as long as the
    // stack keeps the command, which it does across the undo and redo below.
    auto *remove = static_cast<RemoveFixturesCommand *>(command.get());
    ASSERT_TRUE(executeCommand(command));
    EXPECT_EQ(LiveControlTracker::instance().groupControls(smallProject().groupA), 0u);
    EXPECT_FALSE(LiveControlTracker::instance().isRotationControlled(smallProject().groupA));
    EXPECT_EQ(LiveControlTracker::instance().groupControls(smallProject().groupB), 1u << 2)
        << "another group keeps its own";
    EXPECT_EQ(hiddenMarkerOverrideCount(smallProject().groupA), 0u);
    EXPECT_EQ(remove->snapshot().removedFixtures.size(), 3u);
    EXPECT_EQ(remove->snapshot().cutLinks.size(), 0u) << "fixture 0 is removed too";
    // The root node feeds fixture 3, which stays, so its link on port 2 must not be cut.
    EXPECT_TRUE(committed<Fixture>(FIXTURE_ARRAY_ID, smallProject().fixtures[5])->links.count(2));
    ASSERT_EQ(remove->snapshot().removedGroups.size(), 1u);
    // These are indexes into the profile, not codes. Undo looks the codes up through them, 0
    // giving 16 and 2 giving 5, to rebuild the tracker's bits.
    EXPECT_EQ(remove->snapshot().removedGroups[0].parameterIndexes, (std::vector<quint32>{0, 2}));

    harness.stack().undo();
    EXPECT_TRUE(remove->snapshot().isEmpty());
    ASSERT_TRUE(committed<Group>(GROUP_ARRAY_ID, smallProject().groupA));
    EXPECT_EQ(committed<Fixture>(FIXTURE_ARRAY_ID, smallProject().fixtures[2])->groupId, smallProject().groupA);
    // The operations come back from the profile's codes: 16 (rotation offset) and 5.
    EXPECT_EQ(LiveControlTracker::instance().groupControls(smallProject().groupA), (1u << 16) | (1u << 5));
    EXPECT_TRUE(LiveControlTracker::instance().isRotationControlled(smallProject().groupA));
    EXPECT_EQ(hiddenMarkerOverrideCount(smallProject().groupA), 1u);
    EXPECT_EQ(committed<LiveControlValue>(LiveControlValues, 0)->group, smallProject().groupA);
    // The directory numbers preset 2 again.
    const auto *directory =
        committed<ArchiveDirectory<Preset, PRESET_ARRAY_ID>>(MISC_ARRAY_ID, presetDirectoryRef.objectId);
    ASSERT_TRUE(directory);
    EXPECT_TRUE(committed<Preset>(PRESET_ARRAY_ID, smallProject().secondPreset));
    // Reported errors are not restored.
    EXPECT_FALSE(committed<FixtureErrors>(MISC_STATE_ARRAY_ID, fixtureErrorsRef.objectId)
                     ->hasErrors(smallProject().fixtures[0]));

    // A redo after the undo removes the same objects again and refills the snapshot.
    harness.stack().redo();
    EXPECT_EQ(remove->snapshot().removedFixtures.size(), 3u);
    EXPECT_FALSE(committed<Group>(GROUP_ARRAY_ID, smallProject().groupA));
}

TEST_F(FixtureSetSnapshotTest, PastedFixturesGoAndComeBackThroughTheSnapshot)
{
    ClipboardFixtures clipboard;
    clipboard.fixtures = {{1, SmallProject::panelKey, 0, 0, 0},
                          {2, SmallProject::panelKey, 320, 0, 0},
                          {3, SmallProject::otherPanelKey, 640, 0, 0}};
    // Each link names the feeding fixture, its output and the fed fixture by clipboard id. The
    // pasted fixtures get ids 6, 7 and 8, so the link from 1 to 2 becomes one from 6 to 7. No
    // clipboard fixture has id 77, so that link is dropped and fixture 8 ends up with none.
    clipboard.links = {{1, 0, 2}, {2, 0, 3}, {3, 0, 77}};
    // The stacking order is not part of the project: the second row pastes into a fresh project,
    // where the first new id is 6 again, yet gets 21 instead of 20. A paste thus takes one number,
    // and the harness's redo after undo takes none.
    setNextStackingOrder(20);
    // The harness compares the project after the redo that follows the undo with the first redo:
    // the same objects under the same ids.
    runRows({
        {"paste",
         {},
         {make<PasteFixturesCommand>(clipboard, smallProject().secondLayer)},
         pushed(),
         [&] {
             EXPECT_EQ(committed<Fixture>(FIXTURE_ARRAY_ID, 6)->zOrder, 20);
             EXPECT_EQ(committed<Fixture>(FIXTURE_ARRAY_ID, 6)->links, (std::map<quint8, quint32>{{0, 7}}));
             EXPECT_TRUE(committed<Fixture>(FIXTURE_ARRAY_ID, 8)->links.empty());
             // The layer's own two fixtures and the three pasted ones.
             EXPECT_EQ(committed<Layer>(LAYER_ARRAY_ID, smallProject().secondLayer)->fixtures.size(), 5u);
         }},
        {"paste again",
         {},
         {make<PasteFixturesCommand>(clipboard, smallProject().secondLayer)},
         pushed(),
         [&] { EXPECT_EQ(committed<Fixture>(FIXTURE_ARRAY_ID, 6)->zOrder, 21); }},
        {"failing undo", {}, {make<PasteFixturesCommand>(clipboard, smallProject().secondLayer)}, failedUndo()},
    });
}

} // namespace fixture_set_snapshot_test
