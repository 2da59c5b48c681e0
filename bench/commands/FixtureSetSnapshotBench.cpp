// FixtureSetSnapshot::remove and restore of 2,200 fixtures in 200 groups, with 129 presets that
// carry the groups' gains and placements and gains of their own for every tenth fixture, each in
// one committed command step; beside loading the same project from its binary file. Goal: each
// well under one second.
#include "commands/helpers/FixtureEditHelpers.h"
#include "commands/helpers/FixtureSetSnapshot.h"
#include "commands/helpers/StepCommitActions.h"

#include "topology/FixtureTopology.h"

#include "zentavo_objects/ColourPreset.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/FixtureUsageTracker.h"
#include "zentavo_objects/Group.h"
#include "zentavo_objects/Layer.h"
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

namespace fixture_set_snapshot_bench {

constexpr quint32 FixtureCount = 2200;
constexpr quint32 GroupCount = 200;
constexpr quint32 PresetCount = 129;

class FixtureProject
{
public:
    FixtureProject()
    {
        ZentavoObjects::registerTypes();
        Archive::DatabaseSettings settings;
        settings.name = QStringLiteral("project");
        settings.binary = true;
        settings.binarySuffix = QStringLiteral("bin");
        settings.textSuffix = QStringLiteral("txt");
        settings.streamVersion = ProjectStreamVersion;
        id = Archive::createDatabase(settings,
                                     {{MISC_ARRAY_ID, 0x80000000u, QStringLiteral("misc"), 21},
                                      {FIXTURE_TEMPLATE_ARRAY_ID, 0x80000000u, QStringLiteral("fixture_template"), 128},
                                      {FIXTURE_ARRAY_ID, 0x80000000u, QStringLiteral("fixture"), 2200},
                                      {GROUP_ARRAY_ID, 0x80000000u, QStringLiteral("group"), 200},
                                      {PRESET_ARRAY_ID, 0x80000000u, QStringLiteral("preset"), 129},
                                      {MISC_STATE_ARRAY_ID, 0x80000000u, QStringLiteral("misc_state"), 22},
                                      {LAYER_ARRAY_ID, 0x80000000u, QStringLiteral("layer"), 999},
                                      {USAGE_TRACKER_ARRAY_ID, 0x80000000u, QStringLiteral("usage_tracker"), 5},
                                      {MIREL_ITEMS_ARRAY_ID, 0x80000000u, QStringLiteral("mirel_items"), 2200},
                                      {Archive::ArrayDefinition::EndOfTable, 0, QString(), 0}});
        Archive::setCurrentDatabaseId(id);
        attach(false);
        Archive::EditTransaction transaction;
        auto panel = std::make_shared<FixtureTemplate>();
        panel->key = FixTemplateKey(1, 3, 0x1A2);
        panel->setDimensions(64, 64, 160, 160);
        Archive::ObjectId templateId = Archive::INVALID_OBJECT;
        Archive::addObject(FIXTURE_TEMPLATE_ARRAY_ID, templateId, Archive::ObjectPtr(panel));
        auto tracker = std::make_shared<FixtureUsageTracker>();
        tracker->addTemplate(*panel);
        Archive::ObjectId layerId = Archive::INVALID_OBJECT;
        auto layer = std::make_shared<Layer>();
        Archive::addObject(LAYER_ARRAY_ID, layerId, Archive::ObjectPtr(layer));
        std::vector<std::shared_ptr<Group>> groups;
        for (quint32 group = 0; group < GroupCount; ++group) {
            groups.push_back(std::make_shared<Group>());
            Archive::ObjectId groupId = group;
            Archive::addObject(GROUP_ARRAY_ID, groupId, Archive::ObjectPtr(groups.back()));
        }
        for (quint32 n = 0; n < FixtureCount; ++n) {
            auto fixture = std::make_shared<Fixture>(templateId);
            fixture->groupId = n % GroupCount;
            fixture->layerId = layerId;
            fixture->position = QPointF(n * 64.0, 0);
            // Each fixture feeds the next one of its group.
            if (n + GroupCount < FixtureCount)
                fixture->links[255] = n + GroupCount;
            Archive::ObjectId fixtureId = n;
            Archive::addObject(FIXTURE_ARRAY_ID, fixtureId, Archive::ObjectPtr(fixture));
            addSeamItems(fixtureId, templateId);
            tracker->addFixture(*fixture);
            groups[fixture->groupId]->addFixture(fixtureId);
            layer->addFixture(fixtureId);
            fixtures.set(fixtureId, true);
        }
        Archive::ObjectId trackerId = fixtureUsageTrackerRef.objectId;
        Archive::addObject(USAGE_TRACKER_ARRAY_ID, trackerId, Archive::ObjectPtr(tracker));
        auto directory = std::make_unique<ArchiveDirectory<Preset, PRESET_ARRAY_ID>>();
        for (quint32 presetId = 0; presetId < PresetCount; ++presetId) {
            auto colour = std::make_unique<ColourPreset>();
            auto positions = std::make_unique<PositionPreset>();
            for (quint32 group = 0; group < GroupCount; ++group) {
                ColourGains gains;
                gains.red = quint16(group);
                colour->groupGains[group] = gains;
                positions->addGroupPlacement(group, QPointF(group, presetId), QPointF(1, 1), 0);
            }
            for (quint32 fixtureId = 0; fixtureId < FixtureCount; fixtureId += 10)
                colour->fixtureGains[fixtureId] = ColourGains();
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
        Archive::saveDatabase(true, id);
        topology.rebuild();
        setUpstreamLinkLookup([this](quint32 fixtureId) { return topology.upstreamLink(fixtureId); });
    }
    ~FixtureProject()
    {
        setUpstreamLinkLookup(nullptr);
        Archive::destroyDatabase(id);
    }

    void attach(bool openExisting)
    {
        Archive::DatabaseFileSettings file;
        file.path = m_dir.filePath(QStringLiteral("project.bin"));
        file.streamVersion = ProjectStreamVersion;
        file.openExisting = openExisting;
        Archive::openDatabase(file, id);
    }

    Archive::DatabaseId id = Archive::INVALID_ID;
    Bitvector fixtures{FixtureCount};
    // What the application keeps of the wiring; the project returns to this state every round.
    FixtureTopology topology{nullptr};

private:
    QTemporaryDir m_dir;
};

// One command step: its transaction and what it leaves for after the commit.
void step(const std::function<void()> &apply)
{
    StepCommitActions commitActions;
    Archive::EditTransaction transaction;
    apply();
    transaction.commit();
    commitActions.run();
}

void BM_RemoveFixtureSet2200(benchmark::State &state)
{
    FixtureProject project;
    FixtureSetSnapshot snapshot;
    for (auto _ : state) {
        step([&] { FixtureSetSnapshot::remove(project.fixtures, snapshot); });
        state.PauseTiming();
        step([&] { FixtureSetSnapshot::restore(snapshot); });
        state.ResumeTiming();
    }
    state.counters["fixtures"] = FixtureCount;
    state.counters["goal_ms"] = 1000;
}
BENCHMARK(BM_RemoveFixtureSet2200)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RestoreFixtureSet2200(benchmark::State &state)
{
    FixtureProject project;
    FixtureSetSnapshot snapshot;
    for (auto _ : state) {
        state.PauseTiming();
        step([&] { FixtureSetSnapshot::remove(project.fixtures, snapshot); });
        state.ResumeTiming();
        step([&] { FixtureSetSnapshot::restore(snapshot); });
    }
    if (Archive::objectCount(FIXTURE_ARRAY_ID, project.id) != FixtureCount)
        state.SkipWithError("the restore lost fixtures");
    state.counters["fixtures"] = FixtureCount;
    state.counters["goal_ms"] = 1000;
}
BENCHMARK(BM_RestoreFixtureSet2200)->Unit(benchmark::kMillisecond)->UseRealTime();

// The anchor: the same project read back from its file.
void BM_LoadTheSameFixturesFromTheFile(benchmark::State &state)
{
    FixtureProject project;
    for (auto _ : state) {
        state.PauseTiming();
        Archive::clearDatabase(project.id);
        state.ResumeTiming();
        project.attach(true);
    }
    if (Archive::objectCount(FIXTURE_ARRAY_ID, project.id) != FixtureCount)
        state.SkipWithError("the load lost fixtures");
    state.counters["fixtures"] = FixtureCount;
}
BENCHMARK(BM_LoadTheSameFixturesFromTheFile)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace fixture_set_snapshot_bench
