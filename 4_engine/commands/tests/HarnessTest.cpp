/*
 * Tests the command harness itself, so that a passing row in the other command tests means
 * something. Rows that should pass cover a pushed, a merged, a refused and a failing command as
 * well as the reported events. Rows that should fail run inside failuresOf, which catches the
 * harness's complaints instead of letting them fail this program. The snapshot test pins down what
 * counts as a difference between two project states.
 */
#include "commands/tests/CommandHarness.h"

#include "commands/CanvasPropertyCommands.h"

#include "commands/ArchiveObjectEvent.h"

#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/Preset.h"

#include "archive/Archive.h"
#include "archive/ArchiveDirectory.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

using namespace command_test;

// The static handle keeps the fetched object alive after the return, so the reference is good
// until the next call replaces the handle. Use it at once and do not hold it across calls.
const CanvasProperties &canvas()
{
    static Archive::ConstObjectPtr held;
    held = Archive::getObject(canvasPropertiesRef);
    return *held.as<CanvasProperties>();
}

// Moves a fixture on redo and forgets to move it back on undo.
class ForgetfulMoveCommand : public ArchiveCommand
{
public:
    explicit ForgetfulMoveCommand(Archive::ObjectId fixtureId)
        : ArchiveCommand([] { return QStringLiteral("Move"); }), m_fixtureId(fixtureId)
    { }

protected:
    // Adds one to x on each run, so redo, undo, redo ends two to the right of the start instead of
    // one.
    void redoApply() override { Archive::editObject(FIXTURE_ARRAY_ID, m_fixtureId).as<Fixture>()->position += {1, 0}; }
    void undoApply() override { }

private:
    Archive::ObjectId m_fixtureId;
};

// Failures the harness reports while running the row.
std::vector<std::string> failuresOf(const std::function<void()> &run)
{
    ::testing::TestPartResultArray results;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        // The reporter takes over googletest's results while its block lasts and gives them back
        // in its destructor, so the array is read after the block has closed. A failure raised on
        // another thread is not caught.
        run();
    }
    std::vector<std::string> failures;
    for (int n = 0; n < results.size(); ++n)
        failures.push_back(results.GetTestPartResult(n).message());
    return failures;
}

class HarnessTest : public CommandHarnessTest
{ };

TEST_F(HarnessTest, TheSnapshotSeesObjectsAndIdsButNotSequenceNumbers)
{
    SmallProject &project = smallProject();
    const ProjectSnapshot first = snapshotProject();
    EXPECT_NE(first.find("<CanvasProperties>"), std::string::npos) << first;
    EXPECT_EQ(snapshotProject(), first);

    // The same value committed again takes a new sequence number; the snapshot stays.
    commitEdit([] { Archive::editObject(canvasPropertiesRef).as<CanvasProperties>()->gridSpacing += 0; });
    EXPECT_EQ(snapshotProject(), first);

    // A real number is compared exactly.
    commitEdit([] { Archive::editObject(canvasPropertiesRef).as<CanvasProperties>()->pixelPitch += 1e-9; });
    const ProjectSnapshot tiny = snapshotProject();
    EXPECT_NE(tiny, first);

    // The same object under another id differs.
    commitEdit([&] {
        // One commit removes the fixture and adds its clone under the old id plus 100, so the id
        // is the difference. The comparison is with tiny, not first, because the pitch edit is
        // still in place.
        const Archive::ObjectId fixtureId = project.fixtures.back();
        const auto fixture = Archive::getObject(FIXTURE_ARRAY_ID, fixtureId);
        Archive::removeObject(FIXTURE_ARRAY_ID, fixture);
        Archive::ObjectId newId = fixtureId + 100;
        Archive::addObject(FIXTURE_ARRAY_ID, newId, Archive::ObjectPtr(fixture.as<Fixture>()->clone()));
    });
    EXPECT_NE(snapshotProject(), tiny);
}

TEST_F(HarnessTest, TheSmallProjectHoldsItsGroupsLayersAndPresets)
{
    SmallProject &project = smallProject();
    EXPECT_EQ(project.fixtures.size(), 6u);
    EXPECT_EQ(Archive::objectCount(GROUP_ARRAY_ID), 2u);
    EXPECT_EQ(Archive::objectCount(LAYER_ARRAY_ID), 2u);
    EXPECT_EQ(Archive::objectCount(PRESET_ARRAY_ID), 3u);
    const auto directory = Archive::getObject(presetDirectoryRef).as<ArchiveDirectory<Preset, PRESET_ARRAY_ID>>();
    ASSERT_NE(directory, nullptr);
    EXPECT_EQ(directory->objectIdOf(1), project.firstPreset);
    EXPECT_EQ(directory->objectIdOf(2), project.secondPreset);
}

TEST_F(HarnessTest, RowsOfEveryOutcomePass)
{
    // In the merged row the spacings 11 and 12 leave a single entry that holds 12. The row refused
    // after a pushed one sends false twice: the first changes the flag, the second finds it
    // already false.
    runRows({
        {"pushed",
         {},
         {make<SetHdrEnabledCommand>(false)},
         pushed(),
         [] { EXPECT_FALSE(canvas().hdrEnabled); },
         "Set HDR Enabled"},
        {"merged",
         {},
         {make<SetCanvasGridSpacingCommand>(11), make<SetCanvasGridSpacingCommand>(12)},
         pushed(1),
         [] { EXPECT_EQ(canvas().gridSpacing, 12); }},
        {"refused silently", {}, {make<SetHdrEnabledCommand>(true)}, refused()},
        {"refused after a pushed one",
         {},
         {make<SetHdrEnabledCommand>(false), make<SetHdrEnabledCommand>(false)},
         refused()},
        {"failed redo", {}, {make<SetHdrEnabledCommand>(false)}, failedRedo()},
        {"failed undo", {}, {make<SetHdrEnabledCommand>(false)}, failedUndo()},
        {"events",
         {},
         {[](const InjectedFailure *) {
             // This step edits no object and just sends events, so the expected list can come from
             // nothing else. It has four strings because the harness runs redo and undo twice; the
             // 4 in braces is the id given to the events.
             return std::make_unique<EditStepCommand>(
                 [] {
                     ObjectCreatedEvent event(FIXTURE_ARRAY_ID, 4);
                     QCoreApplication::sendEvent(QCoreApplication::instance(), &event);
                 },
                 [] {
                     ObjectRemovedEvent event(FIXTURE_ARRAY_ID, 4);
                     QCoreApplication::sendEvent(QCoreApplication::instance(), &event);
                 });
         }},
         pushed(),
         {},
         std::nullopt,
         std::vector<std::string>{"redo created 2 {4}", "undo removed 2 {4}", "redo again created 2 {4}",
                                  "undo again removed 2 {4}"}},
    });
}

TEST_F(HarnessTest, AnUndoThatLeavesAChangeBehindFails)
{
    // Redo moves the fixture and undo does nothing, so the project after the undo differs from the
    // one before the command. The first failure has to name the undo, since later ones may merely
    // follow from it.
    const std::vector<std::string> failures = failuresOf([this] {
        runRow({"forgetful",
                {},
                {[this](const InjectedFailure *) {
                    return std::make_unique<ForgetfulMoveCommand>(smallProject().fixtures[0]);
                }},
                pushed()});
    });
    ASSERT_FALSE(failures.empty());
    EXPECT_NE(failures[0].find("undo"), std::string::npos) << failures[0];
}

TEST_F(HarnessTest, AnOutcomeOtherThanTheRowsFails)
{
    // Each mismatch gets its own failuresOf, so a failure of one row cannot cover for another that
    // wrongly passes.
    EXPECT_FALSE(failuresOf([this] {
                     runRow({"pushed, said refused", {}, {make<SetHdrEnabledCommand>(false)}, refused()});
                 }).empty());
    EXPECT_FALSE(failuresOf([this] {
                     // The flag is already true, so the command is refused without a message while
                     // the row expects one.
                     runRow({"refused with text, said silent",
                             {},
                             {make<SetHdrEnabledCommand>(true)},
                             refused("Set HDR Enabled", "no")});
                 }).empty());
    EXPECT_FALSE(failuresOf([this] {
                     // The two commands change different properties and do not merge, so two
                     // entries stand where the row expects one.
                     runRow({"two entries, said one",
                             {},
                             {make<SetHdrEnabledCommand>(false), make<SetCanvasGridSpacingCommand>(3)},
                             pushed(1)});
                 }).empty());
}

} // namespace
