/*
 * Runs the commands that create a single fixture or a grid, circle or radial array, and checks
 * positions, links, groups, stacking orders and refusals. Most cases are rows that the harness
 * runs, undoes and redoes on a fresh small project; the last three tests handle a command
 * themselves to watch the removal event, the array flag and the state before a first run. A
 * library lookup that knows one template the project lacks is installed around each test, so a
 * command may also have to bring a template into the project. New fixtures are recognised by ids
 * from 6 upwards.
 */
#include "commands/FixtureCreationCommands.h"
#include "command_helpers/ProjectTemplates.h"
#include "command_helpers/StackingOrder.h"
#include "commands/FixtureObjectEvents.h"
#include "commands/tests/CommandHarness.h"

#include "commands/ArchiveObjectEvent.h"
#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/FixtureUsageTracker.h"
#include "zentavo_objects/Group.h"
#include "zentavo_objects/Layer.h"
#include "zentavo_objects/MirelItems.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ConstArrayIterator.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace creation_test {
namespace {

using namespace command_test;

// Passed as the fixture to continue from, it means that there is none; compared with a groupId, it
// means ungrouped.
constexpr quint32 None = Archive::INVALID_OBJECT;
constexpr quint32 NoLimit = 0xFFFFFFFF;
// A library panel of pitch 1.25, finer than the project's 2.5 and 3.125.
constexpr FixTemplateKey finerKey{9, 3, 0x1A2};
// Neither the project nor the lookup installed in SetUp knows this key, so a command that is given
// it finds no template.
constexpr FixTemplateKey unknownKey{77, 3, 0x1A2};

const FixtureTemplate &finerTemplate()
{
    // Static because the lookup hands out a pointer to it, which must stay valid after the call.
    static const FixtureTemplate made = [] {
        FixtureTemplate t;
        t.name = QStringLiteral("fine panel");
        t.key = finerKey;
        // 100 pixels over a length of 125 give the pitch 1.25.
        t.setDimensions(100, 100, 125, 125);
        return t;
    }();
    return made;
}

// The fixtures created after the small project's six, ascending.
std::vector<Fixture> newFixtures()
{
    std::vector<Fixture> found;
    for (auto fixtures = Archive::ConstArrayIterator::committed(FIXTURE_ARRAY_ID); fixtures.next();) {
        // The small project's fixtures occupy the ids 0 to 5. Ascending ids let the tests treat
        // created[0] as the first cell of an array.
        if (fixtures.id() >= 6)
            found.push_back(*fixtures.object().as<Fixture>());
    }
    return found;
}

// Returns a copy of the committed fixture. The id must exist, as the object is dereferenced
// unchecked.
Fixture fixture(quint32 id)
{
    return *Archive::getObject(FIXTURE_ARRAY_ID, id).as<Fixture>();
}

void expectNear(const QPointF &actual, double x, double y)
{
    // Positions on a circle or after a rescale are computed in floating point, so they are
    // compared within a small absolute tolerance.
    EXPECT_NEAR(actual.x(), x, 1e-9);
    EXPECT_NEAR(actual.y(), y, 1e-9);
}

// Gives the canvas a pitch that a finer template can undercut: 2.5 is above the 1.25 of the
// library panel.
void interpolateCanvas(double pitch)
{
    commitEdit([=] {
        auto *canvas = Archive::editObject(canvasPropertiesRef).as<CanvasProperties>();
        canvas->interpolated = true;
        canvas->pixelPitch = pitch;
    });
}

// The project once held the finer template: its state objects stay when the template goes, so
// they are there before the rows that add it.
void keepFinerTemplateState()
{
    commitEdit([] {
        auto *tracker = Archive::editObject(fixtureUsageTrackerRef).as<FixtureUsageTracker>();
        // Undo removes the template but leaves these objects. If the command were the first to add
        // them, the snapshot after the undo would differ from the one before the run.
        addFixtureTemplateStateObjects(finerTemplate(), *tracker);
    });
}

void interpolatedWithFinerState()
{
    keepFinerTemplateState();
    interpolateCanvas(2.5);
}

void fillRootNodes()
{
    // Raises only the counter and adds no fixtures. The room for root nodes is taken from this
    // counter, which is why the refusal says 0 more, while a panel is still accepted.
    commitEdit([] { Archive::editObject(fixtureUsageTrackerRef).as<FixtureUsageTracker>()->rootNodeCount = 200; });
}

// Spacing, position and rotation keep their defaults, so the cells lie edge to edge from the
// origin: column 1 of a panel grid starts at x 320.
FixtureArrayProperties grid(quint32 columns, quint32 rows, bool group = false)
{
    FixtureArrayProperties p;
    p.firstCount = columns;
    p.secondCount = rows;
    p.createGroup = group;
    return p;
}

class FixtureCreationCommandsTest : public CommandHarnessTest
{
protected:
    void SetUp() override
    {
        CommandHarnessTest::SetUp();
        // Answers one key and gives null for others, which is how a template comes to be unknown.
        setLibraryTemplateLookup([](const FixTemplateKey &key) -> const FixtureTemplate * {
            return key == finerKey ? &finerTemplate() : nullptr;
        });
    }
    void TearDown() override
    {
        // The lookup is not part of the project, so it has to be taken away here or later tests in
        // the program would still find the finer template.
        setLibraryTemplateLookup({});
        CommandHarnessTest::TearDown();
    }
    // Lets the rows expect fixed numbers: the first command's fixtures get 5, those of the next
    // command 6.
    void beforeCommands() override { setNextStackingOrder(5); }

    quint32 layer() const { return smallProject().firstLayer; }
    // The argument is a place in the project's list, not an id: 0 to 2 are group A, 3 and 4 group
    // B, 5 the root node.
    quint32 f(int n) const { return smallProject().fixtures.at(n); }
};

TEST_F(FixtureCreationCommandsTest, OneFixtureIsPlacedCountedListedAndWired)
{
    const FixTemplateKey panel = SmallProject::panelKey;
    // The two arguments after the layer are the fixture to continue from and its link index: f(1)
    // with 2 makes link 2 of that fixture point to the new fixture 6. An unknown template or an
    // infinite position is refused silently, a lack of room with a text.
    runRows({
        {"panel",
         {},
         {make<CreateFixtureCommand>(panel, QPointF(100, 50), 0.0, layer(), None, quint8(0))},
         pushed(),
         [&] {
             const auto created = newFixtures();
             ASSERT_EQ(created.size(), 1u);
             expectNear(created[0].position, 100, 50);
             EXPECT_EQ(created[0].zOrder, 5);
             EXPECT_EQ(created[0].templateId, smallProject().panelTemplate);
             // A panel's items object lies in array 12 under the fixture's own id; a root node
             // gets none, as a later row checks.
             EXPECT_TRUE(Archive::getObject(12, 6).as<MirelItems>());
             EXPECT_EQ(Archive::getObject(LAYER_ARRAY_ID, layer()).as<Layer>()->fixtures.count(6), 1u);
             // This also runs after the second redo, which therefore has to leave the counter at 6
             // again instead of using up another number.
             EXPECT_EQ(nextStackingOrder(), 6);
         },
         "Create Fixture",
         std::vector<std::string>{"undo removed 2 {6}", "undo again removed 2 {6}"}},
        {"two in a row take consecutive orders",
         {},
         {make<CreateFixtureCommand>(panel, QPointF(0, 0), 0.0, layer(), None, quint8(0)),
          make<CreateFixtureCommand>(panel, QPointF(9, 0), 0.0, layer(), None, quint8(0))},
         pushed(),
         [&] {
             const auto created = newFixtures();
             ASSERT_EQ(created.size(), 2u);
             EXPECT_EQ(created[1].zOrder, created[0].zOrder + 1);
         }},
        {"continues a chain",
         {},
         {make<CreateFixtureCommand>(panel, QPointF(0, 0), 0.0, layer(), f(1), quint8(2))},
         pushed(),
         [&] { EXPECT_EQ(fixture(f(1)).linkTarget(2), 6u); }},
        {"a root node has no items",
         {},
         {make<CreateFixtureCommand>(SmallProject::rootKey, QPointF(0, 0), 0.0, layer(), None, quint8(0))},
         pushed(),
         [] { EXPECT_FALSE(Archive::getObject(12, 6).as<MirelItems>()); }},
        {"root nodes full",
         fillRootNodes,
         {make<CreateFixtureCommand>(SmallProject::rootKey, QPointF(0, 0), 0.0, layer(), None, quint8(0))},
         refused("Create Fixture",
                 "There is insufficient capacity to add 1 root nodes in this project.\nYou can only add 0 more.")},
        {"root nodes full, a panel fits",
         fillRootNodes,
         {make<CreateFixtureCommand>(panel, QPointF(0, 0), 0.0, layer(), None, quint8(0))},
         pushed()},
        {"unknown template",
         {},
         {make<CreateFixtureCommand>(unknownKey, QPointF(0, 0), 0.0, layer(), None, quint8(0))},
         refused()},
        {"position not finite",
         {},
         {make<CreateFixtureCommand>(panel, QPointF(std::numeric_limits<double>::infinity(), 0), 0.0, layer(), None,
                                     quint8(0))},
         refused()},
        {"failing",
         {},
         {make<CreateFixtureCommand>(panel, QPointF(0, 0), 0.0, layer(), f(1), quint8(2))},
         failedRedo()},
        {"failing undo",
         {},
         {make<CreateFixtureCommand>(panel, QPointF(0, 0), 0.0, layer(), f(1), quint8(2))},
         failedUndo()},
    });
}

TEST_F(FixtureCreationCommandsTest, AFinerNewTemplateRescalesTheCanvasAndIsDroppedWhenUnused)
{
    // The template copy, the new pitch, the moved fixtures and the new fixture belong to one
    // command, so a failure in either direction must roll all of them back together.
    runRows({
        // Pitch 2.5 to 1.25: every coordinate halves, the requested one too.
        {"finer template",
         interpolatedWithFinerState,
         {make<CreateFixtureCommand>(finerKey, QPointF(100, 50), 0.0, layer(), None, quint8(0))},
         pushed(),
         [&] {
             EXPECT_DOUBLE_EQ(Archive::getObject(canvasPropertiesRef).as<CanvasProperties>()->pixelPitch, 1.25);
             const auto created = newFixtures();
             ASSERT_EQ(created.size(), 1u);
             // The factor is 1.25 / 2.5 = 0.5, so the requested (100, 50) becomes (50, 25).
             expectNear(created[0].position, 50, 25);
             // Fixtures that were already there move too: this one stood at x 320, and 320 * 0.5 =
             // 160.
             expectNear(fixture(f(1)).position, 160, 0);
         }},
        // Undo takes the template copy out again; redo brings back the same object and fixture id
        // (the harness compares the states under their ids).
        {"new template on a plain canvas",
         keepFinerTemplateState,
         {make<CreateFixtureCommand>(finerKey, QPointF(100, 50), 0.0, layer(), None, quint8(0))},
         pushed(),
         [&] {
             const auto created = newFixtures();
             ASSERT_EQ(created.size(), 1u);
             // The new fixture must refer to the copy in the project's own template array, not to
             // the library's object.
             EXPECT_TRUE(Archive::getObject(FIXTURE_TEMPLATE_ARRAY_ID, created[0].templateId).as<FixtureTemplate>());
         }},
        {"failing with a new template",
         interpolatedWithFinerState,
         {make<CreateFixtureCommand>(finerKey, QPointF(100, 50), 0.0, layer(), None, quint8(0))},
         failedRedo()},
        {"failing undo with a new template",
         interpolatedWithFinerState,
         {make<CreateFixtureCommand>(finerKey, QPointF(100, 50), 0.0, layer(), None, quint8(0))},
         failedUndo()},
    });
}

TEST_F(FixtureCreationCommandsTest, ArraysLayOutTheirShapesWithOneStackingOrder)
{
    const FixTemplateKey panel = SmallProject::panelKey;
    // This template measures 160 x 160, so a cell's corner lies 80 from its centre along each
    // axis.
    const FixTemplateKey square = SmallProject::otherPanelKey;
    FixtureArrayProperties circle;
    // For a circle the first count is the number of fixtures around it: 360 / 4 puts them 90
    // degrees apart.
    circle.firstCount = 4;
    circle.radius = 100;
    // The centre of the circle, from which the radius runs to the centres of the fixtures.
    circle.position = QPointF(1000, 500);
    FixtureArrayProperties radial;
    // For a radial array the first count is the fixtures in a row and the second the number of
    // rows, here two rows of one.
    radial.firstCount = 1;
    radial.secondCount = 2;
    radial.radius = 100;
    radial.verticalSpacing = 10;
    // The last argument caps the number of fixtures. In the row with 65536 x 65536 cells the
    // refusal shows 2147483647, the largest signed 32-bit number, in place of the real product.
    runRows({
        {"4 x 3 grid limited to 10",
         {},
         {make<CreateGridFixturesCommand>(panel, layer(), ArrayTopology::LtrTtbRow, grid(4, 3), f(5), quint8(0), 10u)},
         pushed(),
         [&] {
             const auto created = newFixtures();
             // The limit shortens the array instead of refusing it: of 4 * 3 = 12 cells the first
             // 10 are made.
             ASSERT_EQ(created.size(), 10u);
             // The tenth cell is column 1 of row 2 (cells of 320 x 160).
             expectNear(created[9].position, 320, 320);
             // The whole array takes a single order, so a fixture created after it gets 6 and not
             // 15.
             for (const Fixture &made : created)
                 EXPECT_EQ(made.zOrder, 5);
             // The fixture to continue from is linked to the first cell only; from there the
             // topology decides the links.
             EXPECT_EQ(fixture(f(5)).linkTarget(0), 6u);
             EXPECT_EQ(created[0].linkTarget(BaseFixture::LegacyLinkIndex), 7u);
         },
         "Create Fixtures",
         std::vector<std::string>{"undo removed 2 {6,7,8,9,10,11,12,13,14,15}",
                                  "undo again removed 2 {6,7,8,9,10,11,12,13,14,15}"}},
        {"no limit",
         {},
         {make<CreateGridFixturesCommand>(panel, layer(), ArrayTopology::NoTopology, grid(4, 3), None, quint8(0),
                                          NoLimit)},
         pushed(),
         [] {
             const auto created = newFixtures();
             ASSERT_EQ(created.size(), 12u);
             // Without a topology the cells are placed but not linked to each other.
             EXPECT_TRUE(created[0].links.empty());
         }},
        // Centres on the circle from straight above, clockwise; cells 160 x 160.
        {"circle of 4",
         {},
         {make<CreateCircleFixturesCommand>(square, layer(), ArrayTopology::CircleClockwise, circle, None, quint8(0),
                                            NoLimit)},
         pushed(),
         [] {
             const auto created = newFixtures();
             ASSERT_EQ(created.size(), 4u);
             // The centre is 100 above (1000, 500), at (1000, 400); subtracting 80 on both axes
             // gives the corner.
             expectNear(created[0].position, 920, 320);
             EXPECT_DOUBLE_EQ(created[0].rotation, 0);
             // A position is the top-left corner, which turns with the fixture. The centre is
             // (1100, 500); after 90 degrees clockwise that corner lies 80 to the right of it and
             // 80 above, at (1180, 420).
             expectNear(created[1].position, 1180, 420);
             EXPECT_DOUBLE_EQ(created[1].rotation, 90);
         }},
        // Row 0 lies outermost, at radius + h + spacing; the last row at the radius.
        {"radial",
         {},
         {make<CreateRadialFixturesCommand>(panel, layer(), ArrayTopology::RadialInward, radial, None, quint8(0),
                                            NoLimit)},
         pushed(),
         [] {
             const auto created = newFixtures();
             ASSERT_EQ(created.size(), 2u);
             // The centre is 100 + 160 + 10 = 270 above the origin. The corner is half a panel
             // away: x = -320 / 2 = -160 and y = -270 - 80 = -350.
             expectNear(created[0].position, -160, -350);
             // Here the centre is at the radius itself, so y = -100 - 80 = -180.
             expectNear(created[1].position, -160, -180);
         }},
        {"then a single fixture",
         {},
         {make<CreateGridFixturesCommand>(panel, layer(), ArrayTopology::LtrTtbRow, grid(2, 1), None, quint8(0),
                                          NoLimit),
          make<CreateFixtureCommand>(panel, QPointF(0, 0), 0.0, layer(), None, quint8(0))},
         pushed(),
         [] { EXPECT_EQ(newFixtures().back().zOrder, 6); }},
        {"root-node template",
         {},
         {make<CreateGridFixturesCommand>(SmallProject::rootKey, layer(), ArrayTopology::LtrTtbRow, grid(2, 1), None,
                                          quint8(0), NoLimit)},
         refused()},
        {"no cells",
         {},
         {make<CreateGridFixturesCommand>(panel, layer(), ArrayTopology::LtrTtbRow, grid(0, 3), None, quint8(0),
                                          NoLimit)},
         refused()},
        // 65536 x 65536 wraps to 0 in 32 bits; counted in 64 it is far beyond the room.
        {"counts beyond 32 bits",
         {},
         {make<CreateGridFixturesCommand>(panel, layer(), ArrayTopology::LtrTtbRow, grid(65536, 65536), None, quint8(0),
                                          NoLimit)},
         refused("Create Fixtures",
                 "There is insufficient capacity to add 2147483647 fixtures in this project.\nYou "
                 "can only add 1995 more.")},
        {"failing",
         {},
         {make<CreateGridFixturesCommand>(panel, layer(), ArrayTopology::LtrTtbRow, grid(2, 2), f(5), quint8(1),
                                          NoLimit)},
         failedRedo()},
    });
}

TEST_F(FixtureCreationCommandsTest, AnArrayGroupComesAndGoesWithTheArray)
{
    const FixTemplateKey panel = SmallProject::panelKey;
    FixtureArrayProperties turned = grid(2, 1, true);
    // Makes the rotation the only unusable value, so the refusal cannot come from the counts or
    // the template.
    turned.arrayRotation = std::numeric_limits<double>::infinity();
    runRows({
        {"grouped grid",
         {},
         {make<CreateGridFixturesCommand>(panel, layer(), ArrayTopology::LtrTtbRow, grid(2, 1, true), None, quint8(0),
                                          NoLimit)},
         pushed(),
         [] {
             const auto created = newFixtures();
             ASSERT_EQ(created.size(), 2u);
             const quint32 group = created[0].groupId;
             // Stops here when no group was made, because the id is used for a lookup below.
             ASSERT_NE(group, None);
             EXPECT_EQ(created[1].groupId, group);
             const auto *made = Archive::getObject(GROUP_ARRAY_ID, group).as<Group>();
             ASSERT_TRUE(made);
             // Membership is stored on both sides, as groupId in the fixture and as a set in the
             // group, and the two must agree.
             EXPECT_EQ(made->fixtures.size(), 2u);
             // Relative to the group's offset, the top-left of the bounds.
             expectNear(created[0].position, 0, 0);
             expectNear(created[1].position, 320, 0);
         }},
        {"array rotation not finite",
         {},
         {make<CreateGridFixturesCommand>(panel, layer(), ArrayTopology::LtrTtbRow, turned, None, quint8(0), NoLimit)},
         refused()},
        {"failing",
         {},
         {make<CreateGridFixturesCommand>(panel, layer(), ArrayTopology::LtrTtbRow, grid(2, 1, true), None, quint8(0),
                                          NoLimit)},
         failedRedo()},
        {"failing undo",
         {},
         {make<CreateGridFixturesCommand>(panel, layer(), ArrayTopology::LtrTtbRow, grid(2, 1, true), None, quint8(0),
                                          NoLimit)},
         failedUndo()},
    });
}

// Records what the application object is told before an undo.
class RemovalListener : public QObject
{
public:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The type check makes the cast below valid; a filter on the application object also sees
        // unrelated events.
        if (event->type() == ObjectRemovedEvent::eventType()) {
            const auto *removed = static_cast<const ArchiveObjectEvent *>(event);
            // Copied because the event does not outlive its delivery. A later removal event
            // overwrites what an earlier one left.
            fixtures = removed->objectIds;
            // If the variant holds another type, this yields an empty map, and the test then fails
            // at its check for the group array.
            groups = removed->data.value<Archive::ObjectBitvectorMap>();
        }
        // Returning false lets the event travel on to its receiver, so listening does not change
        // the undo.
        return false;
    }

    Bitvector fixtures;
    Archive::ObjectBitvectorMap groups;
};

TEST_F(FixtureCreationCommandsTest, TheRemovalBeforeAnUndoNamesTheArrayGroup)
{
    RemovalListener listener;
    // Installed before the command runs and taken off right after the undo, so the values checked
    // below are from those two steps.
    QCoreApplication::instance()->installEventFilter(&listener);
    std::unique_ptr<ArchiveCommand> command = std::make_unique<CreateGridFixturesCommand>(
        SmallProject::panelKey, layer(), ArrayTopology::LtrTtbRow, grid(2, 1, true), None, 0, NoLimit);
    ASSERT_TRUE(executeCommand(command));
    harness.stack().undo();
    QCoreApplication::instance()->removeEventFilter(&listener);
    EXPECT_EQ(listener.fixtures.count(), 2u);
    // Must hold before the at() calls below, which need the entry to exist.
    ASSERT_EQ(listener.groups.count(GROUP_ARRAY_ID), 1u);
    // size() is the length of the bitvector and count() the number of set bits: 200 possible ids,
    // of which one is the array's group.
    EXPECT_EQ(listener.groups.at(GROUP_ARRAY_ID).size(), 200u);
    EXPECT_EQ(listener.groups.at(GROUP_ARRAY_ID).count(), 1u);
}

// Notes whether the array flag is up while its fixtures are made.
class WatchedGrid : public CreateGridFixturesCommand
{
public:
    using CreateGridFixturesCommand::CreateGridFixturesCommand;
    // Written anew on each redo, so it reflects the latest one.
    bool flagDuringCreation = false;

protected:
    void createArrayFixtures() override
    {
        // Sampled before the base class makes the fixtures, so the flag has to be raised before
        // this hook is called.
        flagDuringCreation = arrayCreationInProgress();
        CreateGridFixturesCommand::createArrayFixtures();
    }
};

TEST_F(FixtureCreationCommandsTest, TheArrayFlagIsUpOnlyWhileAnArrayRedoes)
{
    auto grid21 = std::make_unique<WatchedGrid>(SmallProject::panelKey, layer(), ArrayTopology::LtrTtbRow, grid(2, 1),
                                                None, 0, NoLimit);
    // Kept because the command is handed over as an ArchiveCommand below. The pointer stays usable
    // while the undo stack owns the command, which lasts until TearDown clears it.
    WatchedGrid *watched = grid21.get();
    std::unique_ptr<ArchiveCommand> command = std::move(grid21);
    ASSERT_TRUE(executeCommand(command));
    EXPECT_TRUE(watched->flagDuringCreation);
    // The flag must be down again once the command has run, or later single creations would look
    // like part of an array.
    EXPECT_FALSE(arrayCreationInProgress());
}

TEST_F(FixtureCreationCommandsTest, AFreshArrayCommandHoldsNothingYet)
{
    // Only constructed and never executed, so the checks cover what the accessors return before a
    // first redo.
    const CreateCircleFixturesCommand command(SmallProject::panelKey, layer(), ArrayTopology::CircleClockwise,
                                              FixtureArrayProperties(), None, 0, NoLimit);
    // The bitvector has its full length from the start with no bit set, so it can be queried by id
    // before anything was created.
    EXPECT_EQ(command.createdFixtures().size(), 2200u);
    EXPECT_FALSE(command.createdFixtures().any());
    EXPECT_EQ(command.arrayGroup(), None);
    EXPECT_EQ(command.text(), QStringLiteral("Create Fixtures"));
    EXPECT_FALSE(arrayCreationInProgress());
}

} // namespace
} // namespace creation_test
