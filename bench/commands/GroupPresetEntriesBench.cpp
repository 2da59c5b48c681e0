// Removing the entries of 200 groups from 129 presets that carry gains, parameter overrides and
// placements of every group, and restoring them, each in one committed transaction as a group
// command runs them; beside loading the same project from its binary file. Goal: each well under
// 100 ms.
#include "command_helpers/GroupPresetEntries.h"

#include "zentavo_objects/ColourPreset.h"
#include "zentavo_objects/PositionPreset.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/ProjectStreamVersion.h"
#include "zentavo_objects/TypeRegistry.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ArchiveDirectory.h"
#include "archive/EditTransaction.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr quint32 RemovedGroupCount = 200;
// With 200 groups in each preset, one iteration removes or restores 129 * 200 = 25,800 entries of
// each kind: gains, parameter overrides and placements.
constexpr quint32 PresetCount = 129;

// The edit preset and 128 numbered presets, each with every group's gains, parameter override
// and placement, in a project database attached to a binary file.
class PresetProject
{
public:
    PresetProject()
    {
        ZentavoObjects::registerTypes();
        Archive::DatabaseSettings settings;
        settings.name = QStringLiteral("project");
        settings.binary = true;
        settings.binarySuffix = QStringLiteral("bin");
        settings.textSuffix = QStringLiteral("txt");
        settings.streamVersion = ProjectStreamVersion;
        // The table of arrays is closed by the EndOfTable row, so a new array goes before that
        // row.
        id = Archive::createDatabase(settings,
                                     {{MISC_ARRAY_ID, 0x80000000u, QStringLiteral("misc"), 21},
                                      {GROUP_ARRAY_ID, 0x80000000u, QStringLiteral("group"), 200},
                                      {PRESET_ARRAY_ID, 0x80000000u, QStringLiteral("preset"), 129},
                                      {Archive::ArrayDefinition::EndOfTable, 0, QString(), 0}});
        // The addObject calls below and the two helpers under test name no database, so they
        // depend on this one being current.
        Archive::setCurrentDatabaseId(id);
        // The database gets its new file before any object is added; the save further down fills
        // it.
        attach(false);
        Archive::EditTransaction transaction;
        auto directory = std::make_unique<ArchiveDirectory<Preset, PRESET_ARRAY_ID>>();
        for (quint32 presetId = 0; presetId < PresetCount; ++presetId) {
            auto colour = std::make_unique<ColourPreset>();
            auto positions = std::make_unique<PositionPreset>();
            // The entries are keyed by group id alone. No Group objects are added to the project,
            // so the group array stays empty and the load benchmark reads presets and their
            // directory only.
            for (quint32 group = 0; group < RemovedGroupCount; ++group) {
                ColourGains gains;
                // The red gain equals the group id, 0 to 199, so the entries of different groups
                // differ.
                gains.red = quint16(group);
                colour->groupGains[group] = gains;
                colour->groupParameters[group] = ColourParameters();
                positions->addGroupPlacement(group, QPointF(group, presetId), QPointF(1, 1), 0);
            }
            auto preset = std::make_unique<Preset>();
            preset->setColourPreset(colour);
            preset->setPositionPreset(positions);
            Archive::ObjectId objectId = presetId;
            Archive::addObject(PRESET_ARRAY_ID, objectId, Archive::ObjectPtr(std::move(preset)));
            // Preset 0 is the edit preset and stays out of the directory; the 128 numbered ones
            // are entered under their own id.
            if (presetId > 0)
                directory->enter(presetId, presetId);
        }
        Archive::ObjectId directoryId = presetDirectoryRef.objectId;
        Archive::addObject(MISC_ARRAY_ID, directoryId, Archive::ObjectPtr(std::move(directory)));
        transaction.commit();
        // Saving has to follow the commit, so that the file holds the whole project. The load
        // benchmark reads exactly this file back.
        Archive::saveDatabase(true, id);
        for (quint32 group = 0; group < RemovedGroupCount; ++group)
            groups.set(group, true);
    }
    // The database is destroyed here, before m_dir: members go after this body, and QTemporaryDir
    // deletes the folder with the file in it.
    ~PresetProject() { Archive::destroyDatabase(id); }

    // Called with false once, by the constructor, for a new file, and with true by the load
    // benchmark to read the saved one. Both calls must build the same path.
    void attach(bool openExisting)
    {
        Archive::DatabaseFileSettings file;
        file.path = m_dir.filePath(QStringLiteral("project.bin"));
        file.streamVersion = ProjectStreamVersion;
        file.openExisting = openExisting;
        Archive::openDatabase(file, id);
    }

    Archive::DatabaseId id = Archive::INVALID_ID;
    Bitvector groups;

private:
    QTemporaryDir m_dir;
};

// The returned entries are what restored() needs to put the presets back, so a caller has to keep
// them until then. The commit is part of the call and so of the measured time.
GroupPresetEntries removed(const Bitvector &groups)
{
    Archive::EditTransaction transaction;
    GroupPresetEntries entries = removeGroupPresetEntries(groups);
    transaction.commit();
    return entries;
}

// Expects the entries taken by the removal just before it, with the presets not edited in between.
void restored(const GroupPresetEntries &entries)
{
    Archive::EditTransaction transaction;
    restoreGroupPresetEntries(entries);
    transaction.commit();
}

void BM_RemoveEntriesOf200Groups(benchmark::State &state)
{
    PresetProject project;
    for (auto _ : state) {
        const GroupPresetEntries entries = removed(project.groups);
        state.PauseTiming();
        // Puts the entries back untimed, so that every iteration removes from full presets.
        restored(entries);
        state.ResumeTiming();
    }
    state.counters["presets"] = PresetCount;
    state.counters["goal_ms"] = 100;
}
BENCHMARK(BM_RemoveEntriesOf200Groups)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RestoreEntriesOf200Groups(benchmark::State &state)
{
    PresetProject project;
    for (auto _ : state) {
        state.PauseTiming();
        // The removal is only preparation here. The entries are taken anew in each iteration, and
        // the timed restore leaves the presets full for the next one.
        const GroupPresetEntries entries = removed(project.groups);
        state.ResumeTiming();
        restored(entries);
    }
    state.counters["presets"] = PresetCount;
    state.counters["goal_ms"] = 100;
}
BENCHMARK(BM_RestoreEntriesOf200Groups)->Unit(benchmark::kMillisecond)->UseRealTime();

// The anchor: the same project read back from its file.
void BM_LoadTheSamePresetsFromTheFile(benchmark::State &state)
{
    PresetProject project;
    for (auto _ : state) {
        state.PauseTiming();
        // Emptying the database first makes the load do all the work, and it keeps the check after
        // the loop honest: with the constructor's presets still in memory, the count would be
        // right even if nothing was read.
        Archive::clearDatabase(project.id);
        state.ResumeTiming();
        project.attach(true);
    }
    if (Archive::objectCount(PRESET_ARRAY_ID, project.id) != PresetCount)
        state.SkipWithError("the load lost presets");
    state.counters["presets"] = PresetCount;
}
// Real time is used because waiting for a file takes no CPU time and would otherwise not be
// counted.
BENCHMARK(BM_LoadTheSamePresetsFromTheFile)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
