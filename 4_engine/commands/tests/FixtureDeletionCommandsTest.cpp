/*
 * Runs the deletion, copy-drag and paste commands for fixtures and groups on the small project,
 * then compares snapshots, events and messages after redo and undo. Rows handed to runRows cover
 * most deletion and paste cases. Copy drags go through a sequence of their own, because their
 * copies are committed before the command exists. Two event filters on the application record
 * removals, and small readers fetch the committed state. Expected ids rest on allocation order:
 * fixtures 0 to 5 and groups 0 and 1 are there at the start, so new fixtures begin at 6 and new
 * groups at 2.
 */
#include "commands/FixtureDeletionCommands.h"
#include "command_helpers/FixtureEditHelpers.h"
#include "command_helpers/ProjectTemplates.h"
#include "command_helpers/StackingOrder.h"
#include "commands/FixtureObjectEvents.h"
#include "commands/GroupCopyCommands.h"
#include "commands/tests/CommandHarness.h"

#include "commands/ArchiveObjectEvent.h"
#include "platform_definitions/VarroPlatformDefinition.h"
#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/ColourPreset.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/FixtureUsageTracker.h"
#include "zentavo_objects/Group.h"
#include "zentavo_objects/Layer.h"
#include "zentavo_objects/MirelItems.h"
#include "zentavo_objects/PositionPreset.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ArchiveDirectory.h"
#include "archive/ConstArrayIterator.h"

#include "testing/LogCapture.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <string>
#include <vector>

namespace fixture_deletion_test {
namespace {

using namespace command_test;

// Serves in two places: as a link target it means no wire, as the layer argument of a paste it
// means no layer is chosen.
constexpr quint32 None = Archive::INVALID_OBJECT;
// The link index through which all wires in these tests run; expectations read back the same index
// that the setup wrote.
constexpr quint8 Legacy = BaseFixture::LegacyLinkIndex;
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

// Expected for every non-finite number in a paste, whether it sits in a fixture record, a group
// record or the paste position.
const char invalidText[] = "The clipboard contents are not valid.";

// A platform whose feature set is exactly the bits passed in, so a test decides which rotations a
// paste accepts.
class PlatformWith : public VarroPlatformDefinition
{
public:
    // Assigned in the body because an inherited member cannot appear in this class's initializer
    // list; it replaces whatever the base constructor put there.
    explicit PlatformWith(quint64 featureBits) { features = featureBits; }
};

// The data of every removal event: its array and ids, then each named array with its ids.
class RemovalPayloads : public QObject
{
public:
    // A filter on the application object sees events before their receivers do, so the commands
    // need no knowledge of the recorder. One entry is made per delivery.
    RemovalPayloads() { QCoreApplication::instance()->installEventFilter(this); }
    // Unregisters while the vector is still alive, so no later event can reach a half-destroyed
    // recorder.
    ~RemovalPayloads() override { QCoreApplication::instance()->removeEventFilter(this); }

    std::vector<std::string> seen;

    // Returns false on both paths: the event travels on to its real receiver and the recorder
    // changes nothing about the run.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != ObjectRemovedEvent::eventType())
            return false;
        // The type comparison above is what makes this downcast valid; other events must have left
        // by then.
        const auto *removed = static_cast<const ObjectRemovedEvent *>(event);
        std::string text = std::to_string(removed->archiveTypeId) + " " + ids(removed->objectIds);
        // An event without the map adds no "with" part, while a map that holds an empty set adds
        // "with 3 {}". The two cases therefore stay distinguishable in the expected strings.
        if (removed->data.canConvert<Archive::ObjectBitvectorMap>()) {
            for (const auto &[arrayId, named] : removed->data.value<Archive::ObjectBitvectorMap>())
                text += " with " + std::to_string(arrayId) + " " + ids(named);
        }
        seen.push_back(text);
        return false;
    }

    // Joins the ids with commas. The text starts as "{" with length 1, so the first id gets no
    // comma and each later one does: 0 and 1 give "{", "{0", "{0,1" and finally "{0,1}". An empty
    // set gives "{}".
    static std::string ids(const Bitvector &set)
    {
        std::string text = "{";
        for (const quint32 id : set)
            text += (text.size() > 1 ? "," : "") + std::to_string(id);
        return text + "}";
    }
};

// Returns a copy, so the result stays usable after later edits. The fixture must exist, since the
// pointer is dereferenced without a test; use getObject directly to check for absence.
Fixture fixture(quint32 id)
{
    return *Archive::getObject(FIXTURE_ARRAY_ID, id).as<Fixture>();
}

// Null when there is no such group. The static handle holds the last object looked up, which keeps
// the returned pointer usable after the function ends. The next call replaces that handle, so read
// what is needed from one group before asking for another.
const Group *group(quint32 id)
{
    static Archive::ConstObjectPtr held;
    held = Archive::getObject(GROUP_ARRAY_ID, id);
    return held.as<Group>();
}

// Copies the placements out of the preset being edited. A missing preset, or one without a
// position part, yields an empty PositionPreset, so a lookup in it makes an expectation fail
// instead of dereferencing null.
PositionPreset editPositions()
{
    const Archive::ConstObjectPtr held = Archive::getObject(editPresetRef);
    const auto *preset = held.as<Preset>();
    return preset && preset->positionPreset ? *preset->positionPreset : PositionPreset();
}

// The tolerance absorbs rounding from unit conversion and added offsets. A NaN coordinate fails
// the comparison, because no difference with NaN is within the limit.
void expectNear(const QPointF &actual, double x, double y)
{
    EXPECT_NEAR(actual.x(), x, 1e-9);
    EXPECT_NEAR(actual.y(), y, 1e-9);
}

// The id only has meaning inside one clipboard, where links and group members refer to it. A paste
// hands out new ids: records 10 and 11 become fixtures 6 and 7.
ClipboardFixture record(quint32 id, const FixTemplateKey &key, double x, double y, double rotation = 0.0)
{
    return ClipboardFixture{id, key, x, y, rotation};
}

// The small project (groups A and B, three presets, two layers, two panel templates of 2.5 and
// 3.125 mm and a root node) with group A's three fixtures chained 0 -> 1 -> 2, on a platform that
// turns in steps of 90 degrees and carries sub-fixtures.
class FixtureDeletionCommandsTest : public CommandHarnessTest
{
protected:
    // The platform goes in after the base setup. With quarter turns as the rotation feature, a
    // pasted fixture at 90 degrees is accepted and one at 45 is refused.
    void SetUp() override
    {
        CommandHarnessTest::SetUp();
        harness.executor().setPlatformDefinition(
            std::make_shared<PlatformWith>(PlatformFeature::Rotation90 | PlatformFeature::SubFixtures));
    }
    // Undoes SetUp in reverse order, taking the platform away before the base class tears down.
    void TearDown() override
    {
        harness.executor().setPlatformDefinition(nullptr);
        CommandHarnessTest::TearDown();
    }
    // Overrides the harness hook. Tests that drive the undo stack by hand, and runCopyDrag, call
    // it themselves when they need the chain or the known stacking order.
    void beforeCommands() override
    {
        // A fixed start makes the order predictable: everything added by one copy or paste gets 5,
        // and the next free value is then 6.
        setNextStackingOrder(5);
        // Both wires go in with one committed edit that is not a step on the undo stack, so step
        // counts in the tests cover commands only.
        commitEdit([&] {
            setFixtureLink(f(0), Legacy, f(1));
            setFixtureLink(f(1), Legacy, f(2));
        });
    }

    // Turns a position in the small project's fixture list into an archive id. In this project
    // both are the same number, which is why expected strings can spell out {0,1,2}.
    quint32 f(int n) const { return smallProject().fixtures.at(n); }
    quint32 groupA() const { return smallProject().groupA; }
    quint32 groupB() const { return smallProject().groupB; }
    quint32 layer() const { return smallProject().firstLayer; }
    // Builds a selection from list positions, not ids; groups() below takes ids directly.
    Bitvector fixtures(std::initializer_list<int> indexes) const
    {
        Bitvector set(Group::FixtureBits);
        for (const int n : indexes)
            set.set(f(n), true);
        return set;
    }
    Bitvector groups(std::initializer_list<quint32> ids) const
    {
        Bitvector set(Group::GroupBits);
        for (const quint32 id : ids)
            set.set(id, true);
        return set;
    }

    // Makes the copies of a drag as the canvas does, then runs the finished drag's command through
    // redo, undo, redo, undo: the undo takes the project back to before the drag.
    void runCopyDrag(const std::function<Bitvector()> &startDrag,
                     const std::function<std::unique_ptr<ArchiveCommand>(const Bitvector &)> &finishDrag,
                     const std::function<void(const Bitvector &)> &predicate)
    {
        // Has to come before the snapshot, otherwise the chain and stacking order would count as
        // part of what the undo must take back.
        beforeCommands();
        const ProjectSnapshot beforeDrag = snapshotProject();
        // The copies are in the committed project from here on, though no command exists yet. The
        // command's undo must therefore remove objects that its own first redo did not create.
        const Bitvector copies = startDrag();
        // An error while copying arrives here as an empty set, since the callers' lambdas return
        // one in that case; going on would build a command for nothing.
        ASSERT_TRUE(copies.any());
        std::unique_ptr<ArchiveCommand> command = finishDrag(copies);
        ASSERT_TRUE(executeCommand(command));
        // Taken before the undo, so the later redo is compared with the result of the first
        // execution: same ids, positions, wires and placements.
        const ProjectSnapshot afterDrag = snapshotProject();
        predicate(copies);
        harness.stack().undo();
        EXPECT_EQ(snapshotProject(), beforeDrag) << "undo removes the copies";
        harness.stack().redo();
        EXPECT_EQ(snapshotProject(), afterDrag) << "redo brings them back under their ids";
        // Run a second time because redo has to recreate the removed copies, whereas the first
        // execution found them already there.
        predicate(copies);
        harness.stack().undo();
        EXPECT_EQ(snapshotProject(), beforeDrag);
        // Drops the step while the project is in its state from before the drag, leaving no
        // command behind that still refers to the copies.
        harness.stack().clear();
    }
};

// Checks each kind of reference to a fixture: group membership, preset entries, layer membership,
// attached items and wires. The last two rows make the database fail on redo and on undo.
TEST_F(FixtureDeletionCommandsTest, DeletionTakesAlongWhatHangsOnTheFixturesAndUndoPutsItBack)
{
    // Has to be installed before the rows run, because the closing check reads the events of the
    // first two rows.
    RemovalPayloads payloads;
    runRows({
        {"every member of group A: the group goes with its presets",
         {},
         {make<DeleteFixturesCommand>(fixtures({0, 1, 2}))},
         pushed(),
         [&] {
             // With all three members gone the group is empty and is removed too, and so are its
             // entries in the edited positions and the committed colours.
             EXPECT_EQ(group(groupA()), nullptr);
             EXPECT_FALSE(editPositions().groupIds().count(groupA()));
             EXPECT_FALSE(committedColour().groupParameters.count(groupA()));
             // Preset 2 held only group A's placement: it leaves the directory.
             EXPECT_FALSE(Archive::getObject(PRESET_ARRAY_ID, smallProject().secondPreset));
             // The first layer held group A's three fixtures and fixture 5, so only fixture 5
             // remains on it.
             EXPECT_EQ(Archive::getObject(LAYER_ARRAY_ID, layer()).as<Layer>()->fixtures, std::set<quint32>{f(5)});
             EXPECT_FALSE(Archive::getObject(MIREL_ITEMS_ARRAY_ID, f(0)));
         },
         "Delete Fixtures",
         std::vector<std::string>{"redo removed 2 {0,1,2}", "redo again removed 2 {0,1,2}"}},
        {"some members of group A: the group stays",
         {},
         {make<DeleteFixturesCommand>(fixtures({0, 1}))},
         pushed(),
         [&] {
             // Stops this check if the group is gone, as the next line dereferences the pointer.
             ASSERT_NE(group(groupA()), nullptr);
             EXPECT_EQ(group(groupA())->fixtures, std::set<quint32>{f(2)});
             EXPECT_TRUE(editPositions().groupIds().count(groupA()));
         }},
        {"the middle of the chain: its feed is cut, undo joins it again",
         {},
         {make<DeleteFixturesCommand>(fixtures({1}))},
         pushed(),
         [&] { EXPECT_EQ(fixture(f(0)).linkTarget(Legacy), None); }},
        {"a whole chain and a group of two",
         {},
         {make<DeleteFixturesCommand>(fixtures({0, 1, 2, 3, 4}))},
         pushed(),
         [&] {
             // Deleting 0 to 4 empties both groups in one command, so more than one group can go
             // in a single step.
             EXPECT_EQ(group(groupA()), nullptr);
             EXPECT_EQ(group(groupB()), nullptr);
         }},
        {"nothing selected", {}, {make<DeleteFixturesCommand>(Bitvector(Group::FixtureBits))}, refused()},
        {"ids of no fixture", {}, {make<DeleteFixturesCommand>(idSet({40, 41}))}, refused()},
        {"a database failure in the middle", {}, {make<DeleteFixturesCommand>(fixtures({0, 1, 2, 5}))}, failedRedo()},
        {"a database failure on undo", {}, {make<DeleteFixturesCommand>(fixtures({0, 1, 2}))}, failedUndo()},
    });
    // Each redo (not the undos) names the emptied groups, also when there are none.
    const std::vector<std::string> firstTwoRows(payloads.seen.begin(), payloads.seen.begin() + 4);
    // The first two rows have two redos each, which makes four entries. Type 2 stands for the
    // fixtures and type 3 for the groups. Row one empties group 0; row two leaves fixture 2 in the
    // group, so its set is empty but still sent.
    EXPECT_EQ(firstTwoRows,
              (std::vector<std::string>{"2 {0,1,2} with 3 {0}", "2 {0,1,2} with 3 {0}", "2 {0,1} with 3 {}",
                                        "2 {0,1} with 3 {}"}));
}

// Fixtures 0, 1 and 3 are the panels of 2.5 mm. The first row deletes them all and the second only
// one of them, which shows that the last user of a pitch decides.
TEST_F(FixtureDeletionCommandsTest, DeletingTheLastFixturesOfTheFinestPitchRefitsTheCanvas)
{
    // Puts the canvas into the interpolated state with the finest pitch before the command runs;
    // without it there would be no conversion of units to observe.
    const auto interpolated = [] {
        commitEdit([] {
            auto *canvas = Archive::editObject(canvasPropertiesRef).as<CanvasProperties>();
            canvas->interpolated = true;
            canvas->pixelPitch = 2.5;
        });
    };
    runRows({
        {"the 2.5 mm panels go: the canvas takes 3.125 mm, the template leaves the project",
         interpolated,
         {make<DeleteFixturesCommand>(fixtures({0, 1, 3}))},
         pushed(),
         [&] {
             const auto canvas = Archive::getObject(canvasPropertiesRef).as<CanvasProperties>();
             EXPECT_EQ(canvas->pixelPitch, 3.125);
             // One pitch is left: the canvas is no longer interpolated, and canvas units are
             // pixels again (640 at 2.5 mm is 256).
             EXPECT_FALSE(canvas->interpolated);
             // With no fixture left that uses it, the template goes in the same step as the
             // fixtures.
             EXPECT_FALSE(Archive::getObject(FIXTURE_TEMPLATE_ARRAY_ID, smallProject().panelTemplate));
             // The position is divided by the pitch the canvas had before: 640 / 2.5 = 256.
             // Dividing by the new 3.125 would give 204.8.
             expectNear(fixture(f(2)).position, 256, 0);
         }},
        {"one panel of that pitch stays: nothing changes",
         interpolated,
         {make<DeleteFixturesCommand>(fixtures({0}))},
         pushed(),
         [&] { EXPECT_EQ(Archive::getObject(canvasPropertiesRef).as<CanvasProperties>()->pixelPitch, 2.5); }},
    });
}

TEST_F(FixtureDeletionCommandsTest, ACopyDragOfFixturesIsOneStep)
{
    // Passed by reference: it names the source fixture in focus and comes back as the id of that
    // fixture's copy, here from 1 to 7.
    quint32 focus = f(1);
    runCopyDrag(
        [&] {
            // Creates the copies where their sources are; the offset (10, 5) is applied later,
            // when the command runs.
            CopyResult copies = createFixtureDuplicates(fixtures({0, 1}), focus);
            EXPECT_TRUE(copies) << (copies ? "" : copies.error().toStdString());
            return copies ? copies.value() : Bitvector();
        },
        [&](const Bitvector &copies) { return std::make_unique<DuplicateFixturesCommand>(copies, QPointF(10, 5)); },
        [&](const Bitvector &copies) {
            EXPECT_EQ(RemovalPayloads::ids(copies), "{6,7}");
            EXPECT_EQ(focus, 7u);
            // Sources at (0, 0) and (320, 0) plus the drag of (10, 5) give (10, 5) and (330, 5).
            expectNear(fixture(6).position, 10, 5);
            expectNear(fixture(7).position, 330, 5);
            // A copied fixture joins its source's group, unlike a copy of the whole group, which
            // gets a group of its own.
            EXPECT_EQ(fixture(6).groupId, groupA());
            // Wires are carried over only when both ends are copied: 0 -> 1 becomes 6 -> 7, while
            // 1 -> 2 leads out of the selection and is dropped.
            EXPECT_EQ(fixture(6).linkTarget(Legacy), 7u) << "the wire between the copies";
            EXPECT_EQ(fixture(7).linkTarget(Legacy), None) << "not the wire to fixture 2";
            // One stacking order is taken for the whole set, so copies of one drag share it.
            EXPECT_EQ(fixture(6).zOrder, 5);
            EXPECT_EQ(fixture(7).zOrder, 5);
            EXPECT_TRUE(Archive::getObject(MIREL_ITEMS_ARRAY_ID, 7).as<MirelItems>());
            EXPECT_TRUE(group(groupA())->fixtures.count(7));
        });
}

// Raises only the usage counter instead of adding fixtures. At 1999 there is room for one, and the
// selection of two is refused as a whole rather than cut down to what fits.
TEST_F(FixtureDeletionCommandsTest, ACopyDragBeyondTheCapacityCopiesNothing)
{
    commitEdit([] { Archive::editObject(fixtureUsageTrackerRef).as<FixtureUsageTracker>()->fixtureCount = 1999; });
    const ProjectSnapshot before = snapshotProject();
    quint32 focus = f(0);
    const CopyResult copies = createFixtureDuplicates(fixtures({0, 1}), focus);
    ASSERT_FALSE(copies);
    EXPECT_EQ(copies.error().toStdString(),
              "There is insufficient capacity to add 2 fixtures in this project.\nYou can only add 1 more.");
    EXPECT_EQ(snapshotProject(), before);
    // A refused copy leaves the focus on the source, because there is no copy to move it to.
    EXPECT_EQ(focus, f(0));
}

// The first row pastes successfully; those after it are each refused or fail for a single reason.
TEST_F(FixtureDeletionCommandsTest, PasteChecksTheClipboardAndCreatesItsFixtures)
{
    const FixTemplateKey panel = SmallProject::panelKey;
    const FixTemplateKey other = SmallProject::otherPanelKey;
    ClipboardFixtures wired;
    wired.fixtures = {record(10, panel, 0, 0), record(11, other, 320, 0, 90)};
    // The first wire has both ends in the clipboard and becomes 6 -> 7. The second points at 99,
    // for which there is no record, so fixture 7 must end up without links.
    wired.links = {{10, Legacy, 11}, {11, Legacy, 99}};
    // Wraps one record in a clipboard without wires, so that a refusal can only come from that
    // record.
    const auto single = [](const ClipboardFixture &one) {
        ClipboardFixtures clipboard;
        clipboard.fixtures = {one};
        return clipboard;
    };
    runRows({
        {"a wire to a fixture that was not copied is left out",
         {},
         {make<PasteFixtureCommand>(wired, layer(), QPointF(100, 50))},
         pushed(),
         [&] {
             // The paste position is added to each record's own: (0, 0) and (320, 0) become (100,
             // 50) and (420, 50), which keeps the layout between them.
             expectNear(fixture(6).position, 100, 50);
             expectNear(fixture(7).position, 420, 50);
             EXPECT_EQ(fixture(7).rotation, 90.0);
             EXPECT_EQ(fixture(6).linkTarget(Legacy), 7u);
             EXPECT_TRUE(fixture(7).links.empty());
             EXPECT_EQ(fixture(6).layerId, layer());
             EXPECT_EQ(fixture(6).zOrder, 5);
             // Two fixtures were pasted but the counter moved by one, from 5 to 6: a paste takes
             // one order for everything in it.
             EXPECT_EQ(nextStackingOrder(), 6);
             EXPECT_TRUE(Archive::getObject(LAYER_ARRAY_ID, layer()).as<Layer>()->fixtures.count(7));
         },
         "Paste Fixtures",
         // One creation event only: undo and redo put the same fixtures back.
         std::vector<std::string>{"redo created 2 {6,7}", "undo removed 2 {6,7}", "undo again removed 2 {6,7}"}},
        {"45 degrees on a platform of quarter turns",
         {},
         {make<PasteFixtureCommand>(single(record(1, panel, 0, 0, 45)), layer(), QPointF())},
         refused("Paste Fixtures", "The clipboard contains rotated fixtures that this platform doesn't support.")},
        {"an unknown type",
         {},
         {make<PasteFixtureCommand>(single(record(1, FixTemplateKey{77, 3, 0x1A2}, 0, 0)), layer(), QPointF())},
         refused("Paste Fixtures", "The clipboard contains unknown fixture types.")},
        {"no layer chosen", {}, {make<PasteFixtureCommand>(wired, None, QPointF())}, refused()},
        {"a NaN position",
         {},
         {make<PasteFixtureCommand>(single(record(1, panel, NaN, 0)), layer(), QPointF())},
         refused("Paste Fixtures", invalidText)},
        {"an infinite rotation",
         {},
         {make<PasteFixtureCommand>(single(record(1, panel, 0, 0, -Inf)), layer(), QPointF())},
         refused("Paste Fixtures", invalidText)},
        {"an offset that is not finite",
         {},
         {make<PasteFixtureCommand>(wired, layer(), QPointF(0, Inf))},
         refused("Paste Fixtures", invalidText)},
        {"a database failure", {}, {make<PasteFixtureCommand>(wired, layer(), QPointF())}, failedRedo()},
    });
}

TEST_F(FixtureDeletionCommandsTest, ACopyDragOfGroupsCopiesTheirFixturesAndPlacements)
{
    // Locked before the drag, so the snapshot taken by runCopyDrag already contains the lock and
    // only the copy's flag is under test.
    commitEdit([&] { Archive::editObject(GROUP_ARRAY_ID, groupB()).as<Group>()->locked = true; });
    // An int, unlike the focus of a fixture drag, because -1 has to be possible for no primary
    // group.
    int primary = int(groupB());
    runCopyDrag(
        [&] {
            CopyResult copies = duplicateGroups(groups({groupA(), groupB()}), primary);
            EXPECT_TRUE(copies) << (copies ? "" : copies.error().toStdString());
            return copies ? copies.value() : Bitvector();
        },
        [&](const Bitvector &copies) { return std::make_unique<DuplicateGroupsCommand>(copies, QPointF(100, 0)); },
        [&](const Bitvector &copies) {
            // Groups 0 and 1 are copied as 2 and 3. The primary group was 1, so it follows to 3.
            EXPECT_EQ(RemovalPayloads::ids(copies), "{2,3}");
            EXPECT_EQ(primary, 3);
            EXPECT_FALSE(group(2)->locked);
            EXPECT_TRUE(group(3)->locked) << "a locked group's copy is locked";
            // Group A's three fixtures take 6 to 8 and group B's two take 9 and 10, in the order
            // of their groups.
            EXPECT_EQ(group(2)->fixtures, (std::set<quint32>{6, 7, 8}));
            EXPECT_EQ(group(3)->fixtures, (std::set<quint32>{9, 10}));
            EXPECT_EQ(fixture(9).groupId, 3u);
            EXPECT_EQ(fixture(9).layerId, smallProject().secondLayer);
            const PositionPreset positions = editPositions();
            // The drag moves the group's offset, from (10, 20) by (100, 0) to (110, 20). The
            // anchor is copied unchanged, as is the rotation of group B's copy below.
            expectNear(positions.groupPlacement(2).offset, 110, 20);
            expectNear(positions.groupPlacement(2).anchorPos, 480, 80);
            expectNear(positions.groupPlacement(3).offset, 100, 0);
            EXPECT_EQ(positions.groupPlacement(3).rotation, 90.0);
            EXPECT_EQ(fixture(6).linkTarget(Legacy), 7u);
        });
}

// The copies exist before the command does, so even a drag without movement must become a step;
// otherwise no undo could remove them.
TEST_F(FixtureDeletionCommandsTest, ACopyDragOfGroupsWithoutADeltaIsStillOneStep)
{
    int primary = -1;
    runCopyDrag(
        [&] {
            CopyResult copies = duplicateGroups(groups({groupB()}), primary);
            return copies ? copies.value() : Bitvector();
        },
        [&](const Bitvector &copies) { return std::make_unique<DuplicateGroupsCommand>(copies, QPointF()); },
        [&](const Bitvector &) {
            // With no primary group at the start, copying must not make one up.
            EXPECT_EQ(primary, -1);
            expectNear(editPositions().groupPlacement(2).offset, 0, 0);
        });
}

TEST_F(FixtureDeletionCommandsTest, GroupCopiesMustFitTheGroupArray)
{
    // Adds empty groups, which fill the group array without using up fixtures, so only the group
    // limit can be reached.
    const auto addGroups = [](int count) {
        commitEdit([&] {
            for (int n = 0; n < count; ++n) {
                Archive::ObjectId id = Archive::INVALID_OBJECT;
                Archive::addObject(GROUP_ARRAY_ID, id, Archive::ObjectPtr(std::make_shared<Group>()));
            }
        });
    };
    addGroups(148);
    ASSERT_EQ(Archive::objectCount(GROUP_ARRAY_ID), 150u);
    int primary = int(groupA());
    // Two groups exist at the start and 148 are added, so this copy begins at 150 and must
    // succeed, ending at 152.
    const CopyResult fits = duplicateGroups(groups({groupA(), groupB()}), primary);
    ASSERT_TRUE(fits);
    EXPECT_EQ(fits.value().count(), 2u);
    EXPECT_EQ(Archive::objectCount(GROUP_ARRAY_ID), 152u);

    addGroups(47);
    // From 152, another 47 make 199. One more fits and the two asked for do not, so neither may be
    // created.
    ASSERT_EQ(Archive::objectCount(GROUP_ARRAY_ID), 199u);
    const ProjectSnapshot before = snapshotProject();
    // Set again because the successful copy above replaced it with a copy's id; the last check
    // needs a known value that a refusal leaves alone.
    primary = int(groupA());
    const CopyResult refused = duplicateGroups(groups({groupA(), groupB()}), primary);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().toStdString(),
              "There is insufficient capacity to add 2 groups in this project.\nYou can only add 1 more.");
    EXPECT_EQ(snapshotProject(), before) << "nothing is copied";
    EXPECT_EQ(primary, int(groupA()));
}

// Group records hold the placement and name their members by clipboard id. Each faulty clipboard
// below differs from the valid one in a single value.
TEST_F(FixtureDeletionCommandsTest, PastedGroupsTakeTheirRecordsPlacementAtThePastePosition)
{
    const FixTemplateKey panel = SmallProject::panelKey;
    ClipboardGroups content;
    content.fixtures.fixtures = {record(20, panel, 0, 0), record(21, panel, 320, 0), record(22, panel, 0, 160)};
    content.fixtures.links = {{20, Legacy, 21}};
    ClipboardGroup first;
    first.name = QStringLiteral("left");
    first.colour = Qt::red;
    first.offsetX = 10;
    first.offsetY = 10;
    first.anchor = QPointF(320, 80);
    // A group may turn by 30 degrees although the platform has quarter turns: the first row
    // accepts it, while a fixture at 45 degrees is refused.
    first.rotation = 30;
    // 77 has no fixture record. It is passed over, and the group is created from 20 and 21.
    first.members = idSet({20, 21, 77});
    // Copies offset, anchor and rotation too, so the two groups differ only in name and members.
    ClipboardGroup second = first;
    second.name = QStringLiteral("right");
    second.members = idSet({22});
    content.groups = {first, second};
    ClipboardGroups locked = content;
    // Leaves one group record, so that this row creates group 2 only.
    locked.groups.resize(1);

    // The bad values are spread over the first and second group and the third fixture, so a check
    // that looked only at the first entry of a list would miss some of them.
    ClipboardGroups nanOffset = content;
    nanOffset.groups[1].offsetY = NaN;
    ClipboardGroups infiniteAnchor = content;
    infiniteAnchor.groups[0].anchor = QPointF(Inf, 0);
    ClipboardGroups nanRotation = content;
    nanRotation.groups[0].rotation = NaN;
    ClipboardGroups nanFixture = content;
    nanFixture.fixtures.fixtures[2].y = NaN;
    ClipboardGroups turned = content;
    turned.fixtures.fixtures[0].rotation = 45;

    runRows({
        {"two records at (100, 50)",
         {},
         {make<PasteGroupCommand>(content, layer(), QPointF(100, 50))},
         pushed(),
         [&] {
             ASSERT_NE(group(2), nullptr);
             ASSERT_NE(group(3), nullptr);
             EXPECT_EQ(group(2)->name.toStdString(), "left");
             EXPECT_EQ(group(2)->colour, QColor(Qt::red));
             EXPECT_FALSE(group(2)->locked);
             EXPECT_EQ(group(2)->fixtures, (std::set<quint32>{6, 7}));
             EXPECT_EQ(group(3)->fixtures, (std::set<quint32>{8}));
             EXPECT_EQ(fixture(7).groupId, 2u);
             EXPECT_EQ(fixture(8).groupId, 3u);
             // The paste position goes into the group's placement alone. Adding it here as well
             // would shift the fixtures twice.
             expectNear(fixture(7).position, 320, 0); // relative to the group
             const GroupPlacement placement = editPositions().groupPlacement(2);
             // The record's offset (10, 10) plus the paste position (100, 50).
             expectNear(placement.offset, 110, 60);
             expectNear(placement.anchorPos, 320, 80);
             EXPECT_EQ(placement.rotation, 30.0);
             EXPECT_EQ(fixture(6).linkTarget(Legacy), 7u);
         },
         "Paste Groups",
         std::vector<std::string>{"redo created 3 {2,3}", "undo removed 3 {2,3}", "undo again removed 3 {2,3}"}},
        {"a pasted group is never locked",
         {},
         {make<PasteGroupCommand>(locked, layer(), QPointF())},
         pushed(),
         [&] { EXPECT_FALSE(group(2)->locked); }},
        {"no layer chosen", {}, {make<PasteGroupCommand>(content, None, QPointF())}, refused()},
        {"a NaN group offset",
         {},
         {make<PasteGroupCommand>(nanOffset, layer(), QPointF())},
         refused("Paste Groups", invalidText)},
        {"an infinite anchor",
         {},
         {make<PasteGroupCommand>(infiniteAnchor, layer(), QPointF())},
         refused("Paste Groups", invalidText)},
        {"a NaN group rotation",
         {},
         {make<PasteGroupCommand>(nanRotation, layer(), QPointF())},
         refused("Paste Groups", invalidText)},
        {"a NaN fixture position",
         {},
         {make<PasteGroupCommand>(nanFixture, layer(), QPointF())},
         refused("Paste Groups", invalidText)},
        {"a NaN paste position",
         {},
         {make<PasteGroupCommand>(content, layer(), QPointF(NaN, 0))},
         refused("Paste Groups", invalidText)},
        {"a turned fixture on a platform of quarter turns",
         {},
         {make<PasteGroupCommand>(turned, layer(), QPointF())},
         refused("Paste Groups", "The clipboard contains rotated fixtures that this platform doesn't support.")},
        {"a database failure", {}, {make<PasteGroupCommand>(content, layer(), QPointF())}, failedRedo()},
    });
}

// Records are handled in order and a fixture goes to the first that names it: 20 and 21 to group
// 2, leaving 22 for group 3. The third record is left with nothing, so no group 4 appears.
TEST_F(FixtureDeletionCommandsTest, AFixtureNamedByTwoPastedGroupRecordsJoinsTheFirst)
{
    const FixTemplateKey panel = SmallProject::panelKey;
    ClipboardGroups content;
    content.fixtures.fixtures = {record(20, panel, 0, 0), record(21, panel, 320, 0), record(22, panel, 0, 160)};
    content.groups.resize(3);
    content.groups[0].members = idSet({20, 21});
    content.groups[1].members = idSet({21, 22});
    // Every member taken by an earlier record: no group of its own.
    content.groups[2].members = idSet({20});

    const ProjectSnapshot before = snapshotProject();
    // Started before the command runs, because the messages checked below are written during that
    // run.
    testing_support::LogCapture log;
    std::unique_ptr<ArchiveCommand> command = std::make_unique<PasteGroupCommand>(content, layer(), QPointF());
    ASSERT_TRUE(executeCommand(command));
    const ProjectSnapshot after = snapshotProject();
    // Checked after the first run and again after redo, which must come to the same split.
    const auto expectGroups = [&] {
        EXPECT_EQ(group(2)->fixtures, (std::set<quint32>{6, 7}));
        EXPECT_EQ(group(3)->fixtures, (std::set<quint32>{8}));
        EXPECT_EQ(group(4), nullptr);
        EXPECT_EQ(fixture(7).groupId, 2u);
    };
    expectGroups();
    EXPECT_TRUE(log.contains("names clipboard fixture 21 of an earlier group")) << log.text();
    // Records are counted from 0, so this is the third one.
    EXPECT_TRUE(log.contains("record 2 has no pasted members")) << log.text();
    harness.stack().undo();
    EXPECT_EQ(snapshotProject(), before);
    harness.stack().redo();
    EXPECT_EQ(snapshotProject(), after);
    expectGroups();
    harness.stack().undo();
    EXPECT_EQ(snapshotProject(), before);
    harness.stack().clear();
}

// Two groups exist and 200 is the limit, so 198 fit and 199 do not. Only the first record has a
// member, yet all 199 records count towards the capacity.
TEST_F(FixtureDeletionCommandsTest, PastingMoreGroupsThanFitIsRefusedWithTheCount)
{
    ClipboardGroups content;
    content.fixtures.fixtures = {record(1, SmallProject::panelKey, 0, 0)};
    content.groups.resize(199);
    content.groups[0].members = idSet({1});
    runRow({"199 records with 2 groups",
            {},
            {make<PasteGroupCommand>(content, layer(), QPointF())},
            refused("Paste Groups",
                    "There is insufficient capacity to add 199 groups in this project.\nYou can only add 198 more.")});
}

// Each removal event of fixtures as "<step> <ids>", and whether every named fixture was still in
// the committed project when the event came: listeners drop their references before the objects go.
class CopyRemovalWitness : public QObject
{
public:
    // Watches from the application object like the recorder above, but also looks into the project
    // during the event.
    CopyRemovalWitness() { QCoreApplication::instance()->installEventFilter(this); }
    ~CopyRemovalWitness() override { QCoreApplication::instance()->removeEventFilter(this); }

    // Set by the test before each move on the stack, so every entry tells which move caused it.
    std::string step;
    std::vector<std::string> seen;
    // Stays false once any lookup has failed, so one check at the end covers all events.
    bool allPresent = true;

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != ObjectRemovedEvent::eventType())
            return false;
        const auto *removed = static_cast<const ObjectRemovedEvent *>(event);
        seen.push_back(step + " " + std::to_string(removed->archiveTypeId) + " " +
                       RemovalPayloads::ids(removed->objectIds));
        // The lookup happens while the event is being delivered: had the fixtures been removed
        // first, it would find null. The ids are looked up among the fixtures whatever the event's
        // type, so use this only where fixtures are removed.
        for (const quint32 id : removed->objectIds)
            allPresent = allPresent && Archive::getObject(FIXTURE_ARRAY_ID, id).as<Fixture>() != nullptr;
        return false;
    }
};

// The fixture counterpart of the group drag without a delta: the command must run and be kept
// although nothing moves.
TEST_F(FixtureDeletionCommandsTest, ACopyDragReleasedWhereItStartedIsStillOneStep)
{
    quint32 focus = f(0);
    runCopyDrag(
        [&] {
            CopyResult copies = createFixtureDuplicates(fixtures({0, 1}), focus);
            return copies ? copies.value() : Bitvector();
        },
        [&](const Bitvector &copies) { return std::make_unique<DuplicateFixturesCommand>(copies, QPointF()); },
        [&](const Bitvector &copies) {
            EXPECT_EQ(RemovalPayloads::ids(copies), "{6,7}");
            // Holds both times this check runs, after the first execution and after the redo.
            EXPECT_EQ(harness.stack().count(), 1);
            // On top of their sources.
            expectNear(fixture(6).position, fixture(f(0)).position.x(), fixture(f(0)).position.y());
            expectNear(fixture(7).position, fixture(f(1)).position.x(), fixture(f(1)).position.y());
        });
}

TEST_F(FixtureDeletionCommandsTest, OnlyTheUndoOfACopyDragAnnouncesTheCopiesWhileTheyStillExist)
{
    beforeCommands();
    quint32 focus = f(0);
    // The focus and the sources 0 and 2 are not neighbours in the chain; their copies still take
    // the consecutive ids 6 and 7.
    const CopyResult copies = createFixtureDuplicates(fixtures({0, 2}), focus);
    ASSERT_TRUE(copies);
    CopyRemovalWitness witness;
    witness.step = "redo";
    std::unique_ptr<ArchiveCommand> command =
        std::make_unique<DuplicateFixturesCommand>(copies.value(), QPointF(-40, 160));
    ASSERT_TRUE(executeCommand(command));
    expectNear(fixture(6).position, -40, 160);
    witness.step = "undo";
    harness.stack().undo();
    EXPECT_FALSE(Archive::getObject(FIXTURE_ARRAY_ID, 6));
    witness.step = "redo again";
    // The drag's offset must not be applied to the restored copy again: that would put it at (-80,
    // 320).
    harness.stack().redo();
    // Back where the drag left them, not moved a second time.
    expectNear(fixture(6).position, -40, 160);
    // Restoring a copy also has to enter it into its layer and group again, on both sides of each
    // relation.
    EXPECT_EQ(fixture(6).groupId, groupA());
    EXPECT_EQ(fixture(6).layerId, layer());
    EXPECT_TRUE(Archive::getObject(LAYER_ARRAY_ID, layer()).as<Layer>()->fixtures.count(6));
    EXPECT_TRUE(group(groupA())->fixtures.count(7));
    witness.step = "undo again";
    harness.stack().undo();
    // No entry begins with "redo": neither the first run nor the repeated one removes a fixture,
    // and each undo names both copies in one event.
    EXPECT_EQ(witness.seen, (std::vector<std::string>{"undo 2 {6,7}", "undo again 2 {6,7}"}));
    EXPECT_TRUE(witness.allPresent);
}

TEST_F(FixtureDeletionCommandsTest, TwoCopyDragsInARowAreTwoSteps)
{
    beforeCommands();
    const ProjectSnapshot beforeDrags = snapshotProject();
    quint32 focus = f(0);
    const CopyResult first = createFixtureDuplicates(fixtures({0}), focus);
    ASSERT_TRUE(first);
    std::unique_ptr<ArchiveCommand> firstCommand =
        std::make_unique<DuplicateFixturesCommand>(first.value(), QPointF(5, 0));
    ASSERT_TRUE(executeCommand(firstCommand));
    const ProjectSnapshot afterFirst = snapshotProject();
    // The first copy is the source of the second drag, so the second result builds on the first.
    const CopyResult second = createFixtureDuplicates(first.value(), focus);
    ASSERT_TRUE(second);
    std::unique_ptr<ArchiveCommand> secondCommand =
        std::make_unique<DuplicateFixturesCommand>(second.value(), QPointF(5, 0));
    ASSERT_TRUE(executeCommand(secondCommand));
    EXPECT_EQ(harness.stack().count(), 2) << "never merged";
    // The source at 0 moves by 5 to fixture 6, and that by 5 again to fixture 7, which gives 10.
    expectNear(fixture(7).position, 10, 0);
    // Steps come off one at a time. A merged step would have removed both copies here.
    harness.stack().undo();
    EXPECT_EQ(snapshotProject(), afterFirst) << "the first copy stays";
    harness.stack().undo();
    EXPECT_EQ(snapshotProject(), beforeDrags);
}

// Shows what a failure leaves behind: on redo the copies remain unmoved, on undo they remain where
// the drag put them.
TEST_F(FixtureDeletionCommandsTest, AFailedStepOfACopyDragLeavesTheProjectAsItWas)
{
    beforeCommands();
    quint32 focus = f(0);
    const CopyResult copies = createFixtureDuplicates(fixtures({0, 1}), focus);
    ASSERT_TRUE(copies);
    // Taken after copying, since a failed redo rolls back only the command's own work and not the
    // copies made before it.
    const ProjectSnapshot copied = snapshotProject();
    // The commands receive its address, so a flag changed later affects one already on the stack.
    // It has to outlive them.
    InjectedFailure failure;
    failure.redo = true;
    testing_support::LogCapture log;
    std::unique_ptr<ArchiveCommand> failing =
        std::make_unique<FailingCommand<DuplicateFixturesCommand>>(&failure, copies.value(), QPointF(10, 5));
    EXPECT_FALSE(executeCommand(failing));
    EXPECT_EQ(snapshotProject(), copied) << "the copies are not moved";
    EXPECT_EQ(harness.stack().count(), 0);

    // The same copies are used for a second command, which works because the failed one left them
    // in place.
    failure.redo = false;
    std::unique_ptr<ArchiveCommand> command =
        std::make_unique<FailingCommand<DuplicateFixturesCommand>>(&failure, copies.value(), QPointF(10, 5));
    ASSERT_TRUE(executeCommand(command));
    const ProjectSnapshot moved = snapshotProject();
    // Set only after the command has succeeded, so that its undo is the part that fails.
    failure.undo = true;
    harness.stack().undo();
    EXPECT_EQ(snapshotProject(), moved) << "the copies stay where the drag left them";
    EXPECT_EQ(harness.stack().count(), 0) << "the step that failed is dropped";
    EXPECT_TRUE(log.contains("failed on redo")) << log.text();
    EXPECT_TRUE(log.contains("failed on undo")) << log.text();
}

TEST_F(FixtureDeletionCommandsTest, TheCopyDragStepFollowsTheLanguage)
{
    std::vector<std::pair<std::unique_ptr<ArchiveCommand>, std::string>> commands;
    // Built in place because a pair holding a unique_ptr cannot be copied, which rules out a
    // braced list of values.
    commands.emplace_back(std::make_unique<DuplicateFixturesCommand>(fixtures({0}), QPointF()), "Duplicate Fixtures");
    expectRetranslated(commands);
}

} // namespace
} // namespace fixture_deletion_test
