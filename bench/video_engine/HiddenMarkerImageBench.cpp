// A new custom marker image sent to 2200 configured fixtures on the main thread: decoded, prepared
// once per fixture rotation, cut and packed per fixture. The budget is a 100 ms interface stall;
// the anchor is the pass's fixed part alone, the image decoded and prepared for one rotation.
#include "video_engine/HiddenMarkerImageCache.h"

#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/ConfiguredFixtures.h"
#include "zentavo_objects/EditPreset.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/Panel.h"
#include "zentavo_objects/Parameter.h"
#include "zentavo_objects/VideoProperties.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include "archive/EditTransaction.h"

#include <QBuffer>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// The grid comes to 55 × 40 = 2200 fixtures, numbered row by row from 0 to 2199.
constexpr int Columns = 55;
constexpr int Rows = 40;
constexpr int FixtureWidth = 64;
constexpr int FixtureHeight = 32;
// 55 × 64 by 40 × 32 gives 3520 × 1280 pixels. The active area, the test images and the anchor's
// preparation all use this size, so the anchor prepares an image as large as the measured pass
// does.
const QSize area(Columns *FixtureWidth, Rows *FixtureHeight);

// Stands in for the panel controller and drops each payload after counting it, so the benchmark
// times no transmission. The totals run over all passes of one Project and are divided by the
// iterations at the end.
class CountingSender : public MarkerImageSender
{
public:
    void sendMarkerImage(quint64, const QByteArray &payload) override
    {
        images++;
        bytes += payload.size();
    }
    qint64 images = 0;
    qint64 bytes = 0;
};

// Draws diagonal stripes of 8 × 8 pixel blocks and returns them as PNG bytes. With phase 0 the
// block at the top left is white; with phase 1 it is black and the block two to its right is
// white. No pixel is white in both phases, so the two images differ across the whole area.
QByteArray encodedPattern(int phase)
{
    QImage image(area, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); y++) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); x++)
            line[x] = ((x / 8 + y / 8 + phase) % 3) == 0 ? 0xFFFFFFFF : 0xFF000000;
    }
    QByteArray bytes;
    // The buffer writes into bytes, which keeps the encoding in memory and file access out of the
    // benchmark.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Mode and file name stay the same for every image, so two results differ only in their PNG bytes.
HiddenMarkerParameters customMarkers(const QByteArray &png)
{
    HiddenMarkerParameters parameters;
    parameters.markersMode = HiddenMarker::MarkersMode::CustomImage;
    parameters.imageFile = CustomMarkersImage{QStringLiteral("markers.png"), png};
    return parameters;
}

// 55 × 40 fixtures of 64 × 32 pixels filling the active area, every other row turned half way,
// each on a panel with firmware 3.5.
struct Project
{
    // Fills the database completely before the cache is rebuilt from it. The video properties
    // start in custom image mode with no image data, so the first measured pass already brings a
    // change of image alone.
    Project() : database({{6, 0x80000000u, QStringLiteral("panel"), 4096}})
    {
        database.add(MISC_ARRAY_ID, std::make_unique<CanvasProperties>(), canvasPropertiesRef.objectId);
        auto properties = std::make_unique<VideoProperties>();
        properties->hiddenMarkers = customMarkers(QByteArray());
        database.add(MISC_ARRAY_ID, std::move(properties), videoPropertiesRef.objectId);
        auto preset = std::make_unique<EditPreset>();
        preset->activeAreaPreset = std::make_unique<ActiveAreaPreset>();
        preset->activeAreaPreset->area = QRect(QPoint(0, 0), area);
        preset->positionPreset = std::make_unique<PositionPreset>();
        database.add(PRESET_ARRAY_ID, std::move(preset), editPresetRef.objectId);
        auto fixtureTemplate = std::make_unique<FixtureTemplate>();
        fixtureTemplate->horizontalPixels = FixtureWidth;
        fixtureTemplate->verticalPixels = FixtureHeight;
        const quint32 templateId = database.add(FIXTURE_TEMPLATE_ARRAY_ID, std::move(fixtureTemplate));
        auto configured = std::make_unique<ConfiguredFixtures>();
        quint32 id = 0; // the fixture array holds ids 0 to 2199
        // Fixture and panel share one id, row × 55 + column. Row 1, column 0 is id 55: it sits at
        // (0, 32), is turned by 180 degrees and has node address 1055.
        for (int row = 0; row < Rows; row++) {
            for (int column = 0; column < Columns; column++, id++) {
                auto fixture = std::make_unique<Fixture>(templateId);
                fixture->position = QPointF(column * FixtureWidth, row * FixtureHeight);
                // Gives two rotations with 1100 fixtures each, so a pass needs two prepared images
                // where the anchor makes one.
                fixture->rotation = row % 2 ? 180.0 : 0.0;
                fixture->nodeAddress = 1000 + id;
                database.add(FIXTURE_ARRAY_ID, std::move(fixture), id);
                auto panel = std::make_unique<Panel>();
                panel->setParameterDefinitions({Parameter::define(
                    Panel::FirmwareVersionPid, 6, Parameter::Access::ReadWrite, Parameter::Type::ByteArray,
                    Parameter::Unit::Dimensionless, Parameter::Cacheable, Parameter::Scope::All)});
                panel->setReportedValue(Panel::FirmwareVersionPid, QByteArray::fromHex("030500000007"));
                database.add(6, std::move(panel), id);
                ConfiguredFixtures::Entry entry;
                entry.fixtureClass = 0;
                entry.panelId = id;
                configured->setFixture(id, entry);
            }
        }
        database.add(MISC_STATE_ARRAY_ID, std::move(configured), configuredFixturesRef.objectId);
        // The project keeps its own reference to the sender to read the counts after the passes.
        sender = std::make_shared<CountingSender>();
        cache.setPanelController(sender);
        cache.rebuild();
    }

    // Declared before the cache, so it is built first and destroyed after it.
    object_test::ProjectTestDatabase database;
    HiddenMarkerImageCache cache;
    std::shared_ptr<CountingSender> sender;
};

// A constant shown beside the measured time for comparison; nothing here enforces it.
void budget(benchmark::State &state)
{
    state.counters["stall_ms"] = 100;
}

void customImageTo2200Fixtures(benchmark::State &state)
{
    Project project;
    // Both images are encoded before the loop, so PNG encoding is not timed.
    const QByteArray images[] = {encodedPattern(0), encodedPattern(1)};
    int next = 0;
    for (auto _ : state) {
        // Taken before the edit, because the cache is handed the old properties together with the
        // new ones after the commit. The shared handle keeps the old object alive until then.
        const auto before = Archive::getObject(videoPropertiesRef).shareAs<VideoProperties>();
        Archive::EditTransaction transaction;
        Archive::editObject(videoPropertiesRef).as<VideoProperties>()->hiddenMarkers = customMarkers(images[next]);
        transaction.commit();
        // The benchmark calls the cache's handler itself; the edit and its commit are timed along
        // with it.
        project.cache.onVideoPropertiesChanged(before.get(),
                                               *Archive::getObject(videoPropertiesRef).as<VideoProperties>());
        // Alternates 0, 1, 0, 1, so no pass sends the image that is already stored.
        next = 1 - next;
    }
    // Reads 2200 when each fixture gets one image a pass.
    state.counters["fixtures"] = double(project.sender->images) / double(state.iterations());
    state.counters["payload_bytes"] = double(project.sender->bytes) / double(state.iterations());
    budget(state);
}
BENCHMARK(customImageTo2200Fixtures)->Unit(benchmark::kMillisecond);

// Needs no Project: both calls are static and work on the PNG alone, with rotation 0 and no
// cutting, packing or sending.
void decodeAndPrepareOnceAnchor(benchmark::State &state)
{
    const QByteArray png = encodedPattern(0);
    for (auto _ : state) {
        const QImage image = HiddenMarkerImageCache::decodeMarkerImage(png, QStringLiteral("markers.png"));
        benchmark::DoNotOptimize(HiddenMarkerImageCache::prepareImage(image, Vortan::ScaleMode::None, 0, area));
    }
    budget(state);
}
BENCHMARK(decodeAndPrepareOnceAnchor)->Unit(benchmark::kMillisecond);

} // namespace
