// The migration of a full project (2,200 fixtures over 128 templates, ten layers, 24 stored
// frames, presets with colour tables, hidden-marker overrides) read from the oldest streams, so
// that every rule runs, against building the same project in the database. Both include their
// commit; the project is built again before each timed migration. Goal: the migration under the
// building's time.
#include "bench/main/BenchManagementApp.h"
#include "command_helpers/FrameStoreDirectory.h"
#include "fixture_library/DiskFixtureLibrary.h"
#include "hardware/UnitSeams.h"
#include "main/ApplicationEvents.h"
#include "main/ManagementApp.h"
#include "platform_definitions/VarroPlatformDefinition.h"
#include "zentavo_objects/FallbackFrame.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/FixtureUsageTracker.h"
#include "zentavo_objects/FrameImageData.h"
#include "zentavo_objects/FrameImageMetadata.h"
#include "zentavo_objects/Layer.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/VideoProperties.h"
#include "zentavo_objects/WellKnownObjects.h"
#include "zentavo_session_data/StorageLocations.h"

#include "archive/Archive.h"
#include "archive/EditTransaction.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

// These counts size both the built project and the library. TemplateCount must stay at or below
// 256, because keyOf narrows the index to eight bits, and above 8, because the fixture loop takes
// a remainder by TemplateCount - 8.
constexpr int TemplateCount = 128;
constexpr int FixtureCount = 2200;
constexpr int LayerCount = 10;
constexpr int FrameCount = 24;
constexpr int PresetCount = 64;

// Indexes 0 to 255 give distinct keys; 256 would give the key of 0 again. The project's templates
// and the library's both take their keys from here, so template i has the same key on both sides.
FixTemplateKey keyOf(int index)
{
    return FixTemplateKey(quint8(index), 3, 7);
}

// The bytes are a PNG encoding, written through the buffer into the array, not raw pixels.
QByteArray frameImage()
{
    QImage image(64, 36, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Takes the id by value because addObject wants a variable that it can write to; callers can thus
// pass a temporary or the id of a well-known reference. Ownership of the object passes to the
// archive.
void add(Archive::ArrayId array, Archive::ObjectId id, std::unique_ptr<Archive::ObjectBase> object)
{
    Archive::addObject(array, id, Archive::ObjectPtr(std::move(object)));
}

// Clears the database before its own transaction, so that each call can add the same fixed ids
// again, and commits before it returns.
void buildProject()
{
    // Encoded on the first call only. The compression of each frame below is repeated in every
    // build.
    static const QByteArray image = frameImage();
    Archive::clearDatabase();
    Archive::EditTransaction transaction;
    add(USAGE_TRACKER_ARRAY_ID, fixtureUsageTrackerRef.objectId, std::make_unique<FixtureUsageTracker>());
    for (int i = 0; i < TemplateCount; ++i) {
        auto fixtureTemplate = std::make_unique<FixtureTemplate>();
        fixtureTemplate->key = keyOf(i);
        fixtureTemplate->name = QStringLiteral("Panel %1").arg(i);
        fixtureTemplate->setDimensions(64, 64, 500.0, 500.0);
        add(FIXTURE_TEMPLATE_ARRAY_ID, Archive::ObjectId(i), std::move(fixtureTemplate));
    }
    for (int i = 0; i < LayerCount; ++i)
        add(LAYER_ARRAY_ID, Archive::ObjectId(i), std::make_unique<Layer>());
    // Templates repeat every 120 fixtures: fixture 119 uses template 119, fixture 120 uses
    // template 0 again, and templates 120 to 127 stay unused. As 2,200 is 18 x 120 + 40, templates
    // 0 to 39 have 19 fixtures and the other used ones 18.
    for (int i = 0; i < FixtureCount; ++i) {
        // Every template but the last eight is used.
        auto fixture = std::make_unique<Fixture>(quint32(i % (TemplateCount - 8)));
        fixture->layerId = quint32(i % LayerCount);
        add(FIXTURE_ARRAY_ID, Archive::ObjectId(i), std::move(fixture));
    }
    auto directory = std::make_unique<FrameStoreDirectory>();
    for (int i = 0; i < FrameCount; ++i) {
        // Frame numbers start at 1 and object ids at 0, so frame 1 is entered with object 0 and
        // frame 24 with object 23. The metadata and the data of a frame share that id.
        directory->enter(i + 1, Archive::ObjectId(i));
        add(FRAME_STORE_METADATA_ARRAY_ID, Archive::ObjectId(i), std::make_unique<FrameImageMetadata>());
        auto data = std::make_unique<FrameImageData>();
        // The length of the PNG in bytes before compression, not its pixel count.
        data->originalSize = qint32(image.size());
        data->compressedImageData = *compressFrameImage(image);
        add(FRAME_STORE_DATA_ARRAY_ID, Archive::ObjectId(i), std::move(data));
    }
    // Added after the loop, because the move gives the directory away and nothing can be entered
    // through this pointer afterwards.
    add(MISC_ARRAY_ID, frameStoreDirectoryRef.objectId, std::move(directory));
    for (int i = 0; i < PresetCount; ++i) {
        auto preset = std::make_unique<Preset>();
        preset->colourPreset = std::make_unique<ColourPreset>();
        preset->colourPreset->lut.dataId = 3;
        add(PRESET_ARRAY_ID, Archive::ObjectId(i), std::move(preset));
    }
    auto video = std::make_unique<VideoProperties>();
    video->hiddenMarkers.controlsEnabled = true;
    for (quint32 i = 0; i < 200; ++i)
        video->hiddenMarkerOverrides[i].controlsEnabled = true;
    add(MISC_ARRAY_ID, videoPropertiesRef.objectId, std::move(video));
    auto fallback = std::make_unique<FallbackFrame>();
    fallback->enabled = true;
    add(MISC_ARRAY_ID, fallbackFrameRef.objectId, std::move(fallback));
    transaction.commit();
}

void BM_BuildProject(benchmark::State &state)
{
    for (auto _ : state)
        buildProject();
    state.counters["fixtures"] = FixtureCount;
}
BENCHMARK(BM_BuildProject)->Unit(benchmark::kMillisecond);

void BM_MigrateProject(benchmark::State &state)
{
    // Every directory read from a stream older than all the changes.
    const ArrayVersionMap versions{{100,
                                    {MISC_ARRAY_ID, FIXTURE_TEMPLATE_ARRAY_ID, FIXTURE_ARRAY_ID, PRESET_ARRAY_ID,
                                     LAYER_ARRAY_ID, FRAME_STORE_METADATA_ARRAY_ID, FRAME_STORE_DATA_ARRAY_ID}}};
    const VarroPlatformDefinition varro;
    QTemporaryDir packs;
    // Declared after its folder, so it is destroyed before the folder is removed.
    DiskFixtureLibrary library(packs.path(), packs.path(), 2, [] {});
    std::vector<FixtureTemplate> libraryTemplates;
    for (int i = 0; i < TemplateCount; ++i) {
        FixtureTemplate fixtureTemplate;
        fixtureTemplate.key = keyOf(i);
        // Same key as the project's template but another name, so the two sides differ.
        fixtureTemplate.name = QStringLiteral("Library panel %1").arg(i);
        libraryTemplates.push_back(fixtureTemplate);
    }
    ProgressReporter silent;
    library.addProjectTemplates(libraryTemplates, silent);
    ManagementApp &app = *ManagementApp::instance();
    // The engine gets a plain pointer to a local object, so it has to be cleared before this
    // function returns.
    app.engine().fixtureLibrary = &library;
    for (auto _ : state) {
        // A migration changes the project, so each one needs a newly built project. The build
        // stays outside the timing.
        state.PauseTiming();
        buildProject();
        state.ResumeTiming();
        // Opened after buildProject has committed its own transaction; the edits of the migration
        // are committed by this one, inside the timing.
        Archive::EditTransaction transaction;
        benchmark::DoNotOptimize(app.migrateProject(versions, varro));
        transaction.commit();
    }
    app.engine().fixtureLibrary = nullptr;
    state.counters["fixtures"] = FixtureCount;
}
BENCHMARK(BM_MigrateProject)->Unit(benchmark::kMillisecond);

} // namespace

// The last argument asks for the launch, so the application has handled its launch event before
// the first benchmark runs.
int main(int argc, char **argv)
{
    return runBenchmarksOnApplication(argc, argv, true);
}
