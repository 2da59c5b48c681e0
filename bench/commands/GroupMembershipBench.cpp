// Ungrouping 200 groups with 2,200 members (every second group turned, each with a hidden-marker
// override, placed in the edit preset and in eight stored presets) in one command step: prepare,
// redo with its commit; the undo that restores the project between iterations is not timed. The
// 40 ms engine tick is the budget in the same report; the anchor is the members' own edits (group
// cleared, moved by the offset) in one plain edit transaction.
#include "commands/CommandExecutor.h"
#include "commands/GroupMembershipCommands.h"

#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/ColourPreset.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/Group.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/VideoProperties.h"
#include "zentavo_objects/WellKnownObjects.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include "archive/Archive.h"
#include "archive/ArchiveDirectory.h"
#include "archive/EditTransaction.h"

#include <QUndoStack>

#include <benchmark/benchmark.h>

#include <memory>

namespace group_membership_bench {
namespace {

// 2,200 fixtures over 200 groups give each group exactly 11 members. The row of fixtures and the
// centre point in the placements below both rest on that number, so change them together.
constexpr quint32 FixtureCount = 2200;
constexpr quint32 GroupCount = 200;
constexpr quint32 StoredPresets = 8;

struct GroupedProject
{
    GroupedProject()
    {
        database.add(MISC_ARRAY_ID, std::make_unique<CanvasProperties>(), canvasPropertiesRef.objectId);
        auto video = std::make_unique<VideoProperties>();
        // The subscript alone creates each override with its default values; nothing has to be
        // assigned.
        for (quint32 group = 0; group < GroupCount; ++group)
            video->hiddenMarkerOverrides[group];
        database.add(MISC_ARRAY_ID, std::move(video), videoPropertiesRef.objectId);

        Archive::EditTransaction transaction;
        auto panel = std::make_shared<FixtureTemplate>();
        panel->setDimensions(64, 64, 160, 160);
        // Starting as INVALID_OBJECT, this variable receives the id that addObject picks, and the
        // fixtures below are built from it. Groups, fixtures and presets ask for a fixed id
        // instead, so that later loops can address them by their counter.
        Archive::ObjectId templateId = Archive::INVALID_OBJECT;
        Archive::addObject(FIXTURE_TEMPLATE_ARRAY_ID, templateId, Archive::ObjectPtr(panel));
        // The pointers are kept past addObject because the groups' member lists are filled only
        // once the fixtures have their ids, still before the commit.
        std::vector<std::shared_ptr<Group>> members;
        for (quint32 group = 0; group < GroupCount; ++group) {
            members.push_back(std::make_shared<Group>());
            Archive::ObjectId groupId = group;
            Archive::addObject(GROUP_ARRAY_ID, groupId, Archive::ObjectPtr(members.back()));
            groups.set(group, true);
        }
        for (quint32 n = 0; n < FixtureCount; ++n) {
            auto fixture = std::make_shared<Fixture>(templateId);
            // Membership is recorded on both sides, here in the fixture and below by addFixture on
            // the group, and the two must agree. Fixtures are dealt out in turn: 401 % 200 = 1
            // puts fixture 401 into group 1.
            fixture->groupId = n % GroupCount;
            // The integer division gives the place within the group, 0 to 10, so members stand in
            // a row 64 apart: 401 / 200 = 2 puts fixture 401 at x = 128.
            fixture->position = QPointF(64.0 * (n / GroupCount), 0);
            Archive::ObjectId fixtureId = n;
            Archive::addObject(FIXTURE_ARRAY_ID, fixtureId, Archive::ObjectPtr(fixture));
            members[fixture->groupId]->addFixture(fixtureId);
        }
        auto directory = std::make_unique<ArchiveDirectory<Preset, PRESET_ARRAY_ID>>();
        // The bound is included, which makes nine presets: id 0 is the edit preset and is left out
        // of the directory, ids 1 to 8 are the stored ones.
        for (quint32 presetId = 0; presetId <= StoredPresets; ++presetId) {
            auto positions = std::make_unique<PositionPreset>();
            // In preset 2, group 3 gets the offset (30, 200) and a turn of 30. The second point is
            // the middle of the row: 11 * 64 / 2 = 352 across and 64 / 2 = 32 down.
            for (quint32 group = 0; group < GroupCount; ++group)
                positions->addGroupPlacement(group, QPointF(group * 10.0, presetId * 100.0), QPointF(352, 32),
                                             group % 2 ? 30.0 : 0.0);
            auto colour = std::make_unique<ColourPreset>();
            auto preset = std::make_unique<Preset>();
            preset->setColourPreset(colour);
            preset->setPositionPreset(positions);
            Archive::ObjectId objectId = presetId;
            Archive::addObject(PRESET_ARRAY_ID, objectId, Archive::ObjectPtr(std::move(preset)));
            if (presetId > 0)
                directory->enter(presetId, presetId);
        }
        Archive::ObjectId directoryId = presetDirectoryRef.objectId;
        Archive::addObject(MISC_ARRAY_ID, directoryId, Archive::ObjectPtr(std::move(directory)));
        transaction.commit();
        CommandExecutor::setInstance(&executor);
    }
    // This body runs before the members are destroyed, so the global pointer is cleared while the
    // executor still exists.
    ~GroupedProject() { CommandExecutor::setInstance(nullptr); }

    // Members are destroyed in reverse order: the executor goes before the stack it points to, and
    // the stack with its commands before the database.
    object_test::ProjectTestDatabase database;
    QUndoStack stack;
    UndoStackCommandExecutor executor{&stack};
    Bitvector groups{GroupCount};
};

void BM_UngroupTwoHundredGroups(benchmark::State &state)
{
    GroupedProject project;
    for (auto _ : state) {
        std::unique_ptr<ArchiveCommand> command =
            std::make_unique<DeleteGroupsCommand>(project.groups, [] { return true; });
        if (!executeCommand(command))
            state.SkipWithError("ungrouping was refused");
        state.PauseTiming();
        // The next iteration needs all 200 groups back. No clear() is needed, since a push onto a
        // QUndoStack deletes the undone commands and the history does not grow.
        project.stack.undo();
        state.ResumeTiming();
    }
    // Counted after the last undo, so 200 in the report shows that the groups came back.
    state.counters["groups"] = Archive::objectCount(GROUP_ARRAY_ID);
    state.counters["tick_ms"] = 40;
}
BENCHMARK(BM_UngroupTwoHundredGroups)->Unit(benchmark::kMillisecond);

// The anchor: every member leaves its group and moves by its offset, in one plain transaction.
void BM_PlainMemberEditsTransaction(benchmark::State &state)
{
    GroupedProject project;
    for (auto _ : state) {
        Archive::EditTransaction transaction;
        for (quint32 n = 0; n < FixtureCount; ++n) {
            auto *fixture = Archive::editObject(FIXTURE_ARRAY_ID, n).as<Fixture>();
            fixture->groupId = Archive::INVALID_OBJECT;
            // This is the group's offset in the edit preset, where y is 0: a member of group 7
            // moves by 70. Turned groups get the same plain shift. Nothing is undone, so positions
            // keep growing, but each iteration makes the same 2,200 edits.
            fixture->position += QPointF((n % GroupCount) * 10.0, 0);
        }
        transaction.commit();
    }
    state.counters["tick_ms"] = 40;
}
BENCHMARK(BM_PlainMemberEditsTransaction)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace group_membership_bench
