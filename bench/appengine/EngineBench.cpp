// The layer cache's recomputation of the visible set over 999 layers and 2,200 fixtures, beside
// one OR of two 2,200-bit sets; and the compatibility check with the fix-ups on a project of
// 2,200 fixtures, 128 fixture types and 129 presets inside one transaction, beside loading the
// same project from its file.

#include "appengine/layers/LayerCache.h"
#include "appengine/project_loading/ProjectCompatibility.h"

#include "platform_definitions/PlatformDefinition.h"

#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/Layer.h"
#include "zentavo_objects/LiveControlProfile.h"
#include "zentavo_objects/PositionPreset.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/ProjectStreamVersion.h"
#include "zentavo_objects/TypeRegistry.h"
#include "zentavo_objects/VideoModeState.h"
#include "zentavo_objects/VideoProperties.h"
#include "zentavo_objects/VideoTimingState.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/EditTransaction.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// The counts don't divide evenly, so the load is slightly uneven: 2200 = 17 * 128 + 24 gives
// templates 0 to 23 an eighteenth fixture, and 2200 = 2 * 999 + 202 gives layers 0 to 201 a third
// one.
constexpr quint32 FixtureCount = 2200;
constexpr quint32 LayerCount = 999;
constexpr quint32 TemplateCount = 128;
constexpr quint32 PresetCount = 129;

const VideoInputKey Hdmi{VideoInputKey::Hdmi, 0};
const VideoInputKey Sdi{VideoInputKey::Sdi, 0};

// A model with two inputs, quarter-turn rotation and interpolation but no sub-fixtures: the check
// walks every template, fixture and group placement and refuses nothing.
class BenchPlatform : public PlatformDefinition
{
public:
    BenchPlatform() { features = 0x40 | 0x80 | 0x2; }
    PlatformType platformType() const override { return PlatformType::Orlen; }
    quint32 outputCount() const override { return 4; }
    // Accepts the same two inputs that videoInputs() lists and that the presets of BenchProject
    // alternate between; a preset with another input would not match this platform.
    bool isVideoInputSupported(const VideoInputKey &key) const override { return key == Hdmi || key == Sdi; }
    std::vector<VideoInputKey> videoInputs() const override { return {Sdi, Hdmi}; }
    VideoInputKey defaultVideoInput() const override { return Hdmi; }
    // The 60 of defaultCanvasCapacity() has to stay between this bound and the maximum of 61.
    double minimumFrameRate() const override { return 23.5; }
    double maximumFrameRate() const override { return 61.0; }
    quint32 testPatternPixelRate() const override { return 500000000; }
    std::vector<VideoInputKey> genlockSources() const override { return {Sdi}; }
    VideoInputKey defaultGenlockSource() const override { return VideoInputKey{VideoInputKey::Internal, 0}; }
    quint32 maximumFrameRateMultiplier() const override { return 1; }
    bool isCanvasCapacityAllowed(const CanvasCapacity &) const override { return true; }
    CanvasCapacity defaultCanvasCapacity() const override
    {
        return CanvasCapacity(QSize(1920, 1080), FrameRate(60, false));
    }
    bool isLowLatencyRequired(const CanvasProperties &) const override { return false; }
    quint32 maximumFrameDelay() const override { return 5; }
    quint32 maximumStoredFrames() const override { return 4; }
};

// 2,200 fixtures over 128 panel types and 999 layers, turned by quarter turns, 129 presets placing
// 200 groups each, the fixed objects; saved to a binary file.
class BenchProject
{
public:
    // Builds the project once in a new database and writes it to the file that reload() opens
    // later. The types are registered and the path is set before open(), which uses the path.
    BenchProject()
    {
        ZentavoObjects::registerTypes();
        m_path = m_dir.filePath(QStringLiteral("project.bin"));
        open(false);
        Archive::EditTransaction transaction;
        // The id is taken by value, so addObject works on a copy and neither the shared refs nor
        // the loop counters below can be changed through it.
        const auto add = [](Archive::ArrayId array, Archive::ObjectId id, Archive::ObjectPtr object) {
            Archive::addObject(array, id, object);
        };
        add(MISC_ARRAY_ID, canvasPropertiesRef.objectId, Archive::ObjectPtr(std::make_unique<CanvasProperties>()));
        add(MISC_ARRAY_ID, videoPropertiesRef.objectId, Archive::ObjectPtr(std::make_unique<VideoProperties>()));
        add(MISC_ARRAY_ID, liveControlProfileRef.objectId, Archive::ObjectPtr(std::make_unique<LiveControlProfile>()));
        add(MISC_STATE_ARRAY_ID, videoModeStateRef.objectId, Archive::ObjectPtr(std::make_unique<VideoModeState>()));
        add(MISC_STATE_ARRAY_ID, videoTimingStateRef.objectId,
            Archive::ObjectPtr(std::make_unique<VideoTimingState>()));
        // Template ids run from 0 without gaps, so the id % TemplateCount of the fixtures below
        // names a template that exists.
        for (quint32 id = 0; id < TemplateCount; ++id) {
            auto fixtureTemplate = std::make_unique<FixtureTemplate>();
            fixtureTemplate->key = FixTemplateKey(1, 3, quint16(id));
            add(FIXTURE_TEMPLATE_ARRAY_ID, id, Archive::ObjectPtr(std::move(fixtureTemplate)));
        }
        for (quint32 id = 0; id < LayerCount; ++id)
            add(LAYER_ARRAY_ID, id, Archive::ObjectPtr(std::make_unique<Layer>()));
        // Template, layer and rotation all follow from the id. Fixture 1001 gets template 1001 %
        // 128 = 105, layer 1001 % 999 = 2 and a rotation of 90 * (1001 % 4) = 90 degrees.
        for (quint32 id = 0; id < FixtureCount; ++id) {
            auto fixture = std::make_unique<Fixture>(id % TemplateCount);
            fixture->layerId = id % LayerCount;
            fixture->rotation = 90.0 * (id % 4);
            add(FIXTURE_ARRAY_ID, id, Archive::ObjectPtr(std::move(fixture)));
        }
        for (quint32 id = 0; id < PresetCount; ++id) {
            auto preset = std::make_unique<Preset>();
            auto positions = std::make_unique<PositionPreset>();
            // Each placement gets its own point, the group as x and the preset id as y. Over 129
            // presets this makes 25,800 placements.
            for (quint32 group = 0; group < 200; ++group)
                positions->addGroupPlacement(group, QPointF(group, id), QPointF(1, 1), 90.0);
            preset->setPositionPreset(positions);
            // Odd ids take Hdmi and even ones Sdi, so ids 0 to 128 give 64 and 65 presets.
            preset->setVideoInput(id % 2 ? Hdmi : Sdi);
            add(PRESET_ARRAY_ID, id, Archive::ObjectPtr(std::move(preset)));
        }
        // Committed before the save, since the file written next is what each reload() reads back.
        transaction.commit();
        Archive::saveDatabase(true, m_id);
    }
    // The body runs before the members are destroyed, so the database is gone before m_dir removes
    // the directory that holds its file.
    ~BenchProject() { Archive::destroyDatabase(m_id); }

    // Loads the project again from its file.
    void reload()
    {
        Archive::destroyDatabase(m_id);
        open(true);
    }

private:
    // Creates a database, makes it current and opens it on m_path. The constructor passes false
    // because the new temporary directory holds no file yet; reload() passes true. m_id is
    // overwritten, so an earlier database must be destroyed first, as reload() does.
    void open(bool existing)
    {
        Archive::DatabaseSettings settings;
        settings.name = QStringLiteral("project");
        settings.binary = true;
        settings.binarySuffix = QStringLiteral("bin");
        settings.textSuffix = QStringLiteral("txt");
        settings.streamVersion = ProjectStreamVersion;
        // The last numbers of the template, fixture, preset and layer rows equal the constants at
        // the top but are separate literals, so they don't follow a change there. The EndOfTable
        // row closes the list.
        m_id =
            Archive::createDatabase(settings,
                                    {{MISC_ARRAY_ID, 0x80000000u, QStringLiteral("misc"), 21},
                                     {FIXTURE_TEMPLATE_ARRAY_ID, 0x80000000u, QStringLiteral("fixture_template"), 128},
                                     {FIXTURE_ARRAY_ID, 0x80000000u, QStringLiteral("fixture"), 2200},
                                     {PRESET_ARRAY_ID, 0x80000000u, QStringLiteral("preset"), 129},
                                     {VIDEO_INPUT_ARRAY_ID, 0x3FFFFFFFu, QStringLiteral("video_input"), 20},
                                     {MISC_STATE_ARRAY_ID, 0x3FFFFFFFu, QStringLiteral("misc_state"), 22},
                                     {LAYER_ARRAY_ID, 0x80000000u, QStringLiteral("layer"), 999},
                                     {Archive::ArrayDefinition::EndOfTable, 0, QString(), 0}});
        // addObject and EditTransaction are given no database id, so this database has to be the
        // current one before they are used, both below and in the constructor.
        Archive::setCurrentDatabaseId(m_id);
        Archive::DatabaseFileSettings file;
        file.path = m_path;
        file.streamVersion = ProjectStreamVersion;
        file.openExisting = existing;
        Archive::openDatabase(file, m_id);
        // Only for a reload: on the first build the constructor adds these two objects itself.
        if (existing) {
            // The run-time state a load fills in.
            Archive::EditTransaction transaction;
            Archive::ObjectId mode = videoModeStateRef.objectId;
            Archive::addObject(MISC_STATE_ARRAY_ID, mode, Archive::ObjectPtr(std::make_unique<VideoModeState>()));
            Archive::ObjectId timing = videoTimingStateRef.objectId;
            Archive::addObject(MISC_STATE_ARRAY_ID, timing, Archive::ObjectPtr(std::make_unique<VideoTimingState>()));
            transaction.commit();
        }
    }

    QTemporaryDir m_dir;
    QString m_path;
    Archive::DatabaseId m_id = Archive::INVALID_ID;
};

// Built on the first call and shared by the benchmarks, whichever of them runs first. They call it
// ahead of their timed loops, so that building the project is not measured.
BenchProject &project()
{
    static BenchProject instance;
    return instance;
}

void BM_LayerCacheRecomputation(benchmark::State &state)
{
    project();
    // The benchmark library may enter this function several times while it settles the iteration
    // count. The cache outlives each entry, so it is cleared and filled again from the project
    // before timing starts.
    static LayerCache *cache = LayerCache::create();
    cache->clear();
    cache->reload();
    bool visible = true;
    for (auto _ : state) {
        // Each toggle of the root nodes recomputes the visible set over every layer.
        visible = !visible;
        cache->setRootNodesVisible(visible);
    }
    // An odd number of rounds ends with the root nodes hidden: after three, visible is false.
    // Showing them again makes the counters below independent of the iteration count.
    cache->setRootNodesVisible(true);
    state.counters["layers"] = double(cache->visibleLayers().count());
    state.counters["visible"] = double(cache->visibleFixtures().count());
}
BENCHMARK(BM_LayerCacheRecomputation)->Unit(benchmark::kMicrosecond);

void BM_BitvectorOr2200(benchmark::State &state)
{
    Bitvector a(FixtureCount);
    Bitvector b(FixtureCount);
    // Sets bits 0, 3, 6 and so on up to 2199, which is 734 bits.
    for (quint32 id = 0; id < FixtureCount; id += 3)
        b.set(id);
    for (auto _ : state) {
        a |= b;
        // From the second round on, a already holds the bits of b and no longer changes. This
        // keeps the compiler from dropping the repeated OR.
        benchmark::DoNotOptimize(a);
    }
}
BENCHMARK(BM_BitvectorOr2200)->Unit(benchmark::kMicrosecond);

void BM_CompatibilityCheckAndFixUps(benchmark::State &state)
{
    project();
    const BenchPlatform platform;
    for (auto _ : state) {
        // Opened inside the loop, so the measured time includes starting and aborting the
        // transaction as well as the check and the fix-ups.
        Archive::EditTransaction transaction;
        QString message;
        const ProjectCompatibility compatibility{&platform, false};
        if (!compatibility.check(message))
            state.SkipWithError("the check refused the project");
        compatibility.fixUp();
        // Dropped, so that every round starts from the loaded project.
        transaction.abort();
    }
}
BENCHMARK(BM_CompatibilityCheckAndFixUps)->Unit(benchmark::kMillisecond);

// A round covers destroying the previous database, creating and opening the new one, and adding
// the two run-time state objects. It leaves a freshly loaded project as the current database.
void BM_LoadBenchProject(benchmark::State &state)
{
    project();
    for (auto _ : state)
        project().reload();
}
BENCHMARK(BM_LoadBenchProject)->Unit(benchmark::kMillisecond);

} // namespace
