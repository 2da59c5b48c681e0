// The fill of the usage trackers after a full project opens (goal: well under 100 ms): 128
// templates (8 of them root nodes), 2000 fixtures and 200 root-node fixtures, 129 presets that
// override and place groups, 20 video inputs. The anchor in the same run walks the same arrays in
// one transaction without tracking anything, the least the fill must do.
#include "zentavo_objects/ColourPreset.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/FixtureUsageTracker.h"
#include "zentavo_objects/GroupUsageTracker.h"
#include "zentavo_objects/PositionPreset.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/ProjectStreamVersion.h"
#include "zentavo_objects/TypeRegistry.h"
#include "zentavo_objects/UsageTrackerFill.h"
#include "zentavo_objects/VideoInputState.h"
#include "zentavo_objects/VideoInputUsageTracker.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ConstArrayIterator.h"
#include "archive/EditTransaction.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Both benchmarks build the same project in a database of their own, leave it current for the
// calls that take no database id, and destroy it after the loop. One repeats the tracker fill and
// then publishes the fixture tracker's counts; the other only visits the objects, so the gap
// between the two times is roughly the price of tracking. Building the project lies outside both
// timings.
constexpr quint32 Templates = 128;
constexpr quint32 RootNodeTemplates = 8;

// Takes ownership of the object and names no database, so makeFullProject sets the current one and
// opens its transaction before the first call.
void add(Archive::ArrayId arrayId, Archive::ObjectId id, std::unique_ptr<Archive::ObjectBase> object)
{
    Archive::addObject(arrayId, id, Archive::ObjectPtr(std::move(object)));
}

Archive::DatabaseId makeFullProject()
{
    ZentavoObjects::registerTypes();
    Archive::DatabaseSettings settings;
    settings.name = QStringLiteral("bench");
    settings.streamVersion = ProjectStreamVersion;
    // The last figures of the first four rows equal the numbers of objects added below: 128, 2200,
    // 129 and 20.
    const Archive::DatabaseId db =
        Archive::createDatabase(settings,
                                {{FIXTURE_TEMPLATE_ARRAY_ID, 0x80000000u, QStringLiteral("fixture_template"), 128},
                                 {FIXTURE_ARRAY_ID, 0x80000000u, QStringLiteral("fixture"), 2200},
                                 {PRESET_ARRAY_ID, 0x80000000u, QStringLiteral("preset"), 129},
                                 {VIDEO_INPUT_ARRAY_ID, 0x80000000u, QStringLiteral("video_input"), 20},
                                 {USAGE_TRACKER_ARRAY_ID, 0x80000000u, QStringLiteral("usage_tracker"), 5},
                                 {Archive::ArrayDefinition::EndOfTable, 0, QString(), 0}});
    Archive::setCurrentDatabaseId(db);
    Archive::EditTransaction transaction(db);
    // The trackers are stored without any usage recorded; gathering it is left to the measured
    // fill.
    add(USAGE_TRACKER_ARRAY_ID, 0, std::make_unique<VideoInputUsageTracker>());
    add(USAGE_TRACKER_ARRAY_ID, 1, std::make_unique<FixtureUsageTracker>());
    add(USAGE_TRACKER_ARRAY_ID, 2, std::make_unique<GroupUsageTracker>());
    for (quint32 id = 0; id < Templates; ++id) {
        auto fixtureTemplate = std::make_unique<FixtureTemplate>();
        // The 128 ids fit in a quint8, so every template gets a key of its own; from 256 on they
        // would repeat.
        fixtureTemplate->key = FixTemplateKey(quint8(id), 1, 0x032c);
        fixtureTemplate->fixtureClass = id < RootNodeTemplates ? FixtureClass::RootNode : FixtureClass::Fixture;
        // The factor cycles through 2.5, 3.5, 4.5 and 5.5. Template 5 gets 3.5 and so measures 224
        // by 112.
        fixtureTemplate->setDimensions(64, 32, 64 * (2.5 + id % 4), 32 * (2.5 + id % 4));
        add(FIXTURE_TEMPLATE_ARRAY_ID, id, std::move(fixtureTemplate));
    }
    for (quint32 id = 0; id < 2200; ++id) {
        // The first 200 fixtures share templates 0 to 7, the rest are spread over 8 to 127.
        // Fixture 203, for example, takes 8 + 203 % 120 = 91.
        const quint32 templateId = id < 200 ? id % RootNodeTemplates : RootNodeTemplates + id % (Templates - 8);
        auto fixture = std::make_unique<Fixture>(templateId);
        // The 48-bit sum moves up by 16 bits and just fits in 64. Fixture 1 gets
        // 0x0011220000010000, and each address is distinct.
        fixture->nodeAddress = (quint64(0x001122000000ull) + id) << 16;
        add(FIXTURE_ARRAY_ID, id, std::move(fixture));
    }
    for (quint32 id = 0; id < 129; ++id) {
        auto preset = std::make_unique<Preset>();
        preset->colourPreset = std::make_unique<ColourPreset>();
        preset->positionPreset = std::make_unique<PositionPreset>();
        // Each preset uses 20 consecutive groups, starting at its id modulo 40: preset 39 has 39
        // to 58, preset 128 has 8 to 27. Groups are therefore shared by many presets.
        for (quint32 group = id % 40; group < id % 40 + 20; ++group) {
            // The index expression stands alone for its side effect: looking up a missing key adds
            // a default entry for the group.
            preset->colourPreset->groupParameters[group];
            preset->positionPreset->addGroupPlacement(group, QPointF(1, 1), QPointF(), 0.0);
        }
        add(PRESET_ARRAY_ID, id, std::move(preset));
    }
    for (quint32 id = 0; id < 20; ++id) {
        auto input = std::make_unique<VideoInputState>();
        input->key = VideoInputKey{VideoInputKey::Sdi, quint8(id)};
        add(VIDEO_INPUT_ARRAY_ID, id, std::move(input));
    }
    transaction.commit();
    return db;
}

void usageTrackerFill(benchmark::State &state)
{
    const Archive::DatabaseId db = makeFullProject();
    for (auto _ : state) {
        // An empty optional means success. The same tracker objects serve every pass, as the
        // project is not rebuilt in between.
        const std::optional<Archive::archive_exception> error = fillUsageTrackers();
        if (error)
            state.SkipWithError(error->what());
    }
    // Read before the database goes, because the tracker lives in it. The counts can be held
    // against the 2000 fixtures on ordinary templates and the 200 on root-node ones.
    const auto *tracker = Archive::getObject(fixtureUsageTrackerRef).as<FixtureUsageTracker>();
    state.counters["fixtures"] = tracker->fixtureCount;
    state.counters["rootNodes"] = tracker->rootNodeCount;
    Archive::destroyDatabase(db);
}

// The anchor: the same arrays walked in one transaction, nothing tracked.
void usageTrackerWalkAnchor(benchmark::State &state)
{
    const Archive::DatabaseId db = makeFullProject();
    for (auto _ : state) {
        // Opening and committing the transaction happen inside the loop, so their cost is part of
        // the anchor's time.
        Archive::EditTransaction transaction;
        size_t objects = 0;
        for (Archive::ArrayId arrayId :
             {VIDEO_INPUT_ARRAY_ID, FIXTURE_TEMPLATE_ARRAY_ID, FIXTURE_ARRAY_ID, PRESET_ARRAY_ID}) {
            Archive::ConstArrayIterator walk = Archive::ConstArrayIterator::pending(arrayId);
            // next() has to succeed before object() is read, also for the first object. With every
            // entry present, the four arrays add up to 2477.
            while (walk.next())
                objects += walk.object() ? 1 : 0;
        }
        // Handing over the count keeps the compiler from dropping the walk as unused work.
        benchmark::DoNotOptimize(objects);
        transaction.commit();
    }
    Archive::destroyDatabase(db);
}

BENCHMARK(usageTrackerFill)->Unit(benchmark::kMillisecond);
BENCHMARK(usageTrackerWalkAnchor)->Unit(benchmark::kMillisecond);

} // namespace
