// The two paths of the property models that run per frame: a desk value reaching a widget through
// the live-control tracker and a proxy (no rebuild of the controlled set, no archive read), and
// the fixture model's refresh over a large selection while the user drags it; and the colour
// override merge when the user clicks a large selection.

#include "property_models/CanvasBackgroundImage.h"
#include "property_models/ColourOverridePropertyModel.h"
#include "property_models/FixturePropertyModel.h"
#include "property_models/PanelPropertyModel.h"
#include "property_models/ScalerProxyPropertyModel.h"
#include "property_models/VideoInputPropertyModel.h"

#include "appengine/selection/ZentavoSelectionManager.h"
#include "appengine/tools/PresetEditor.h"
#include "command_helpers/ProjectTemplates.h"
#include "hardware/HistogramData.h"
#include "live_control/LiveControlTracker.h"
#include "models/DerivedChanges.h"
#include "topology/PanelTopology.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/Group.h"
#include "zentavo_objects/LiveControlProfile.h"
#include "zentavo_objects/LiveControlValue.h"
#include "zentavo_objects/Panel.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/VideoInputState.h"
#include "zentavo_objects/WellKnownObjects.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include "archive/ArrayChangeSignal.h"

#include <QBuffer>
#include <QImageWriter>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Answers the proxy's questions with fixed values.
class FixedSource : public AbstractPropertyModel
{
public:
    // The property number serves as its own value, so the result is a valid integer for each
    // property the proxy may ask for.
    QVariant value(int property) const override { return property; }
    void retranslate() override { }
    void refresh() override { }
};

// Builds one change signal up front and feeds it to the tracker over and over, changing only the
// numbers inside it. The timed part is thus the way from the tracker through the proxy to the
// connected slot, without a commit to the archive.
void BM_DeskValueThroughProxy(benchmark::State &state)
{
    object_test::ProjectTestDatabase project({{LIVE_CONTROL_ARRAY_ID, 0x80000000u, QStringLiteral("control"), 512}});
    auto profile = std::make_unique<LiveControlProfile>();
    // The profile and the value objects are in the project before the proxy first refreshes, so
    // what it reads of them is already complete.
    profile->enabled = true;
    project.add(MISC_ARRAY_ID, std::move(profile), liveControlProfileRef.objectId);
    for (quint32 number = 0; number < LiveControlTracker::ValueCount; ++number) {
        auto value = std::make_unique<LiveControlValue>();
        // Codes run 10, 11, 12, 13 and repeat. Value 258 gets 10 + 258 % 4 = 12, the code that the
        // change below carries; altering the cycle means altering that code as well.
        value->code = quint8(10 + number % 4);
        value->target = 0;
        value->value = 0;
        project.add(LIVE_CONTROL_ARRAY_ID, std::move(value), number);
    }
    FixedSource source;
    ScalerProxyPropertyModel proxy(&source, nullptr);
    // Refreshed before the slot is connected, so the first values are not counted as
    // announcements.
    proxy.refresh();
    qint64 shown = 0;
    qint64 announced = 0;
    QObject::connect(&proxy, &AbstractPropertyModel::valueChanged, [&](int, const QVariant &value) {
        shown += value.toInt();
        ++announced;
    });

    // One committed change of one value object, as the tracker receives it.
    auto before = std::make_shared<LiveControlValue>();
    // Both objects stay writable through these pointers after the change has taken them as const
    // objects. The loop relies on this to alter the values without building a new signal.
    auto after = std::make_shared<LiveControlValue>();
    after->target = before->target = 0;
    after->code = before->code = 12;
    Archive::ArrayObjectChange change;
    // The same id is asked for in the subscribed counter at the end, which shows whether anything
    // was listening to this value.
    change.objectId = 258;
    change.oldObject = Archive::ConstObjectPtr(before);
    change.newObject = Archive::ConstObjectPtr(after);
    const Archive::ArrayChangeSignal signal(
        project.id(), LIVE_CONTROL_ARRAY_ID,
        std::make_shared<const Archive::ArrayChangeSet>(Archive::ArrayChangeSet{change}));
    double desk = 0.0;
    for (auto _ : state) {
        // The old value is the new one of the turn before: 0 to 1, then 1 to 2. Old and new
        // therefore differ in every turn, and the tracker never gets a change that changes
        // nothing.
        before->value = desk;
        desk += 1.0;
        after->value = desk;
        LiveControlTracker::instance().handleValuesChanged(signal);
    }
    // Uses the sum the slot gathered, so the compiler cannot drop the reads of the delivered
    // values.
    benchmark::DoNotOptimize(shown);
    state.counters["announcedPerValue"] = double(announced) / double(state.iterations());
    state.counters["subscribed"] = double(LiveControlTracker::instance().subscriptionCount(258));
}
BENCHMARK(BM_DeskValueThroughProxy)->Unit(benchmark::kMicrosecond);

void BM_FixtureRefresh2200(benchmark::State &state)
{
    object_test::ProjectTestDatabase project;
    auto panel = std::make_unique<FixtureTemplate>();
    panel->name = QStringLiteral("panel");
    panel->key = FixTemplateKey{1, 3, 0x1A2};
    panel->setDimensions(320, 160, 800, 400);
    const Archive::ObjectId templateId = project.add(FIXTURE_TEMPLATE_ARRAY_ID, std::move(panel));
    constexpr quint32 groups = 20;
    auto positions = std::make_unique<PositionPreset>();
    // Groups get the ids 0 to 19, which are the values id % groups yields for the fixtures below;
    // each fixture thus belongs to a group that exists and has a placement.
    for (quint32 group = 0; group < groups; ++group) {
        project.add(GROUP_ARRAY_ID, std::make_unique<Group>(), group);
        positions->addGroupPlacement(group, QPointF(group * 10.0, 0), QPointF(), 0);
    }
    auto preset = std::make_unique<Preset>();
    preset->setPositionPreset(positions);
    project.add(PRESET_ARRAY_ID, std::move(preset), editPresetRef.objectId);
    {
        // One transaction holds all fixtures, so the project sees a single commit instead of one
        // per fixture.
        Archive::EditTransaction transaction(project.id());
        for (quint32 id = 0; id < Group::FixtureBits; ++id) {
            auto fixture = std::make_unique<Fixture>(templateId);
            // Lays the fixtures out in rows of 100, edge to edge at the panel's 320 x 160 size.
            // The division is an integer one: id 250 lands in column 50 of row 2, at (16000, 320).
            fixture->position = QPointF((id % 100) * 320.0, (id / 100) * 160.0);
            fixture->groupId = id % groups;
            Archive::ObjectId given = id;
            Archive::addObject(FIXTURE_ARRAY_ID, given, Archive::ObjectPtr(std::move(fixture)));
        }
        transaction.commit();
    }
    ZentavoSelectionManager selection(nullptr, nullptr);
    Bitvector all(Group::FixtureBits);
    for (quint32 id = 0; id < Group::FixtureBits; ++id)
        all.set(id);
    // The selection is complete before the model is built on it, and the slot is connected after
    // that, so only later announcements are counted.
    selection.selectFixtures(all, SelectionManager::Select);
    FixturePropertyModel model(nullptr, nullptr, &selection);
    int emitted = 0;
    QObject::connect(&model, &AbstractPropertyModel::valueChanged, [&emitted](int, const QVariant &) { ++emitted; });
    // Each frame of the drag moves every selected fixture by a pixel (untimed), then the model
    // re-reads the selection.
    double step = 1.0;
    for (auto _ : state) {
        // The edit of all fixtures would outweigh the refresh, so the clock stands still until the
        // transaction's block has closed.
        state.PauseTiming();
        {
            Archive::EditTransaction transaction(project.id());
            for (quint32 id = 0; id < Group::FixtureBits; ++id)
                Archive::editObject(FIXTURE_ARRAY_ID, id).as<Fixture>()->position += QPointF(step, 0);
            transaction.commit();
        }
        // Turns the direction round for the next frame: the fixtures go one pixel right, then one
        // pixel back, and do not drift however many iterations run.
        step = -step;
        state.ResumeTiming();
        model.refresh();
    }
    benchmark::DoNotOptimize(emitted);
    state.counters["selected"] = double(selection.selection(ZentavoSelectionManager::Fixtures).count());
    // Is 1 only if the model has a type name to show after the last refresh, so a run that failed
    // to resolve the fixtures' template stands out in the results.
    state.counters["typeShown"] = model.value(FixturePropertyModel::FixtureTypeName).isValid() ? 1 : 0;
}
// The count is fixed because the library otherwise picks it from the timed part alone, and the
// untimed edits would stretch the run far beyond that.
BENCHMARK(BM_FixtureRefresh2200)->Unit(benchmark::kMillisecond)->Iterations(200);

// A noisy JPEG as close below the background file limit as a 4K-wide frame gets, made once.
const QByteArray &largeJpeg()
{
    // A function-local static runs the search on the first call only; later calls return a
    // reference to the same bytes.
    static const QByteArray bytes = [] {
        // The fixed seed gives the same sequence of pixels in each run, so results from different
        // runs measure the same picture.
        QRandomGenerator random(7);
        // Tries heights from 2160 down to 270 in steps of 90 and returns at the first encoding
        // that fits, which is the tallest one tried that does. The width stays 3840 throughout.
        for (int height = 2160; height >= 270; height -= 90) {
            QImage image(3840, height, QImage::Format_RGB32);
            for (int y = 0; y < image.height(); ++y) {
                auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
                // Random pixels compress badly, which is what drives the file size up towards the
                // limit. The mask sets the top byte to 0xFF and leaves the random colour bits
                // alone.
                for (int x = 0; x < image.width(); ++x)
                    line[x] = random.generate() | 0xFF000000u;
            }
            QByteArray encoded;
            QBuffer buffer(&encoded);
            buffer.open(QIODevice::WriteOnly);
            QImageWriter writer(&buffer, "jpeg");
            writer.setQuality(90);
            writer.write(image);
            if (encoded.size() <= CanvasBackgroundImage::MaxFileBytes)
                return encoded;
        }
        // Reached when even the lowest height is over the limit; the file_bytes counter then reads
        // 0.
        return QByteArray();
    }();
    return bytes;
}

// Browse's work after the file is read: the header and size check, the decode, and the rescale to
// a 1920 x 1080 canvas with its JPEG encoding, as on Yes; on the main thread.
void BM_LoadAndRescaleLargeJpegBackground(benchmark::State &state)
{
    // Fetched ahead of the loop, because the first call generates and encodes the picture and must
    // not be timed.
    const QByteArray &file = largeJpeg();
    const QSize canvas(1920, 1080);
    qint64 stored = 0;
    for (auto _ : state) {
        // The inspection's result is the input of the rescale, so both steps are timed together
        // and the file is inspected anew in each iteration.
        const auto inspection = CanvasBackgroundImage::inspect(file, canvas);
        const QByteArray scaled = CanvasBackgroundImage::scaledToCanvas(inspection, canvas);
        stored += scaled.size();
        benchmark::DoNotOptimize(stored);
    }
    state.counters["file_bytes"] = double(file.size());
}
BENCHMARK(BM_LoadAndRescaleLargeJpegBackground)->Unit(benchmark::kMillisecond)->Iterations(10);

// One input's picture and histogram as the application hands them in per preview frame, read by a
// tile through valueChanged: the image and the histogram must reach it shared (copies_per_frame 0:
// the tile's QImage has the cache key of the one handed in, the histogram the same pointer).
void BM_ThumbnailAndHistogramPerFrame(benchmark::State &state)
{
    object_test::ProjectTestDatabase project;
    // The stored input and the model must carry the same key, since the key is all that links them
    // here.
    const VideoInputKey hdmi{VideoInputKey::Hdmi, 0};
    auto input = std::make_unique<VideoInputState>();
    input->key = hdmi;
    input->locked = true;
    input->resolution = QSize(1920, 1080);
    project.add(VIDEO_INPUT_ARRAY_ID, std::move(input), 0);
    VideoInputPropertyModel model(nullptr, false, hdmi, nullptr, nullptr);
    // Reads the input's state: a signal, so the tile is shown the picture.
    model.reload();
    qint64 delivered = 0;
    qint64 copies = 0;
    qint64 expectedKey = 0;
    const HistogramData *expectedHistogram = nullptr;
    // Plays the tile's part. It is connected after the reload, so values announced by the first
    // read are not counted.
    QObject::connect(&model, &AbstractPropertyModel::valueChanged, [&](int property, const QVariant &value) {
        if (property == VideoInputPropertyModel::Thumbnail && value.isValid()) {
            // Qt gives images that share their pixel data the same cache key, and a deep copy a
            // new one. The comparison adds 1 to copies when the keys differ and 0 when they match.
            copies += value.value<QImage>().cacheKey() != expectedKey;
            ++delivered;
        }
        if (property == VideoInputPropertyModel::Histogram && value.isValid()) {
            // Compares addresses, not contents: a histogram with equal numbers in another object
            // still counts as a copy.
            copies += value.value<std::shared_ptr<const HistogramData>>().get() != expectedHistogram;
            ++delivered;
        }
    });
    // Two pictures take turns, red on even frames and blue on odd ones, so each frame hands in
    // another image than the one before.
    QImage frames[2] = {QImage(320, 180, QImage::Format_RGB32), QImage(320, 180, QImage::Format_RGB32)};
    frames[0].fill(Qt::red);
    frames[1].fill(Qt::blue);
    std::shared_ptr<const HistogramData> histograms[2] = {HistogramData::fromBuffer(nullptr, 0),
                                                          HistogramData::fromBuffer(nullptr, 0)};
    size_t frame = 0;
    for (auto _ : state) {
        const QImage &image = frames[frame % 2];
        // The expected key and pointer are set before the values are handed in, because the slot
        // compares against them while setValue is still running.
        expectedKey = image.cacheKey();
        expectedHistogram = histograms[frame % 2].get();
        model.setValue(VideoInputPropertyModel::Thumbnail, image);
        model.setValue(VideoInputPropertyModel::Histogram, QVariant::fromValue(histograms[frame % 2]));
        ++frame;
    }
    state.counters["copies_per_frame"] = double(copies) / double(state.iterations());
    // Two per frame when both reach the tile.
    state.counters["delivered_per_frame"] = double(delivered) / double(state.iterations());
}
BENCHMARK(BM_ThumbnailAndHistogramPerFrame)->Unit(benchmark::kMicrosecond);

// A wall of 2,048 panels, all selected, while parameter replies stream in: each change is one
// batch of 64 panels whose reported values (firmware version, beacon, on-screen display) the
// controller committed (untimed); the panel model classifies the changed panels, recounts its
// sets and rebuilds the summary of the whole selection.
void BM_PanelArrayChange2048(benchmark::State &state)
{
    // Must stay a multiple of batch: 2048 / 64 makes 32 batches to a pass, and the beacon flip in
    // the loop depends on a pass ending exactly at the end of a batch.
    constexpr quint32 panels = 2048;
    constexpr quint32 batch = 64;
    object_test::ProjectTestDatabase project({{PANEL_ARRAY_ID, 0x80000000u, QStringLiteral("panel"), panels}});
    // Lives on the stack and is reached by reference from the template lookup and from panelOf, so
    // it has to outlast their use.
    FixtureTemplate type;
    type.key = FixTemplateKey{1, 3, 0x1A2};
    type.name = QStringLiteral("panel");
    // Parameter 2 is defined with 8 bytes and the other two with 1, the same lengths as the values
    // panelOf fills in.
    for (const quint16 id : {2, 7, 25})
        type.addParameter(Parameter::define(PID(id, 0), id == 2 ? 8 : 1, Parameter::Access::ReadWrite,
                                            Parameter::Type::UnsignedInt, Parameter::Unit::Dimensionless,
                                            Parameter::Visible, Parameter::Scope::All),
                          false);
    // Installs a lookup that is not tied to this function's lifetime but points at a local; the
    // last line of the function takes it out again.
    setLibraryTemplateLookup([&type](const FixTemplateKey &key) { return key == type.key ? &type : nullptr; });
    const auto panelOf = [&type](quint32 id, quint8 beacon) {
        // Adding the id before the shift gives each panel its own address, with the low 16 bits
        // left at zero: id 1 becomes 0x001a2b0000010000.
        Panel panel(NodeAddress((quint64(0x001a2b000000) + id) << 16), type.key);
        panel.setId(id);
        // Spreads the panels evenly over eight interface numbers, 256 on each.
        panel.interface = Panel::Interface(qint32(id % 8), 0);
        // Sets the flag on every 97th panel, ids 0, 97, 194 and so on up to 2037, which makes 22
        // of the 2,048.
        panel.flags = id % 97 == 0 ? 0x1 : 0;
        // The length is passed explicitly because the value holds zero bytes; without it the array
        // would end after the second byte.
        panel.parameters[PID(2, 0)] = {quint32(Parameter::Access::ReadWrite), QByteArray("\x01\x04\0\0\0\0\0\0", 8)};
        panel.parameters[PID(7, 0)] = {quint32(Parameter::Access::ReadWrite), QByteArray(1, char(beacon))};
        panel.parameters[PID(25, 0)] = {quint32(Parameter::Access::ReadWrite), QByteArray(1, '\0')};
        panel.parameters[Panel::SerialNumberPid] = {quint32(Parameter::Access::ReadOnly),
                                                    QByteArray("SN") + QByteArray::number(id)};
        return panel;
    };
    {
        Archive::EditTransaction transaction(project.id());
        for (quint32 id = 0; id < panels; ++id) {
            Archive::ObjectId given = id;
            Archive::addObject(PANEL_ARRAY_ID, given, Archive::ObjectPtr(std::make_unique<Panel>(panelOf(id, 0))));
        }
        transaction.commit();
    }
    PanelTopology topology;
    // Populated once the panels are committed, so the topology is built from the full wall.
    topology.populate();
    ZentavoSelectionManager selection(nullptr, &topology);
    // The sources hold plain pointers to the topology and the selection. Both are declared before
    // the model and so are destroyed after it.
    PanelPropertyModel::Sources sources;
    sources.topology = &topology;
    sources.selection = &selection;
    PanelPropertyModel model(std::move(sources), nullptr);
    // Attached before the panels are selected, so the model is already in place when the selection
    // changes; the counting slot is connected only after both steps.
    model.attach();
    Bitvector all(panels);
    for (quint32 id = 0; id < panels; ++id)
        all.set(id);
    selection.selectPanels(all, SelectionManager::Select);
    int emitted = 0;
    QObject::connect(&model, &AbstractPropertyModel::valueChanged, [&emitted](int, const QVariant &) { ++emitted; });

    // Carries on from batch to batch, so successive iterations walk through the wall: panels 0 to
    // 63, then 64 to 127, and back to 0 after 2047.
    quint32 next = 0;
    // Starts at 1 because the panels were stored with beacon 0, so the first pass already changes
    // a reported value on each panel it rewrites.
    quint8 beacon = 1;
    for (auto _ : state) {
        state.PauseTiming();
        PanelChanges changes;
        {
            Archive::EditTransaction transaction(project.id());
            for (quint32 i = 0; i < batch; ++i, next = (next + 1) % panels) {
                *Archive::editObject(PANEL_ARRAY_ID, next).as<Panel>() = panelOf(next, beacon);
                // Records exactly the ids rewritten in this batch; this set is what tells the
                // model which panels to look at again.
                changes.changed.insert(next);
            }
            transaction.commit();
        }
        // After a full pass of 32 batches the beacon flips, so the next pass again writes values
        // that differ from the stored ones. Without the flip, every batch from the second pass on
        // would rewrite identical panels.
        if (next == 0)
            beacon ^= 1;
        state.ResumeTiming();
        model.panelsChanged(changes);
    }
    benchmark::DoNotOptimize(emitted);
    state.counters["selected"] = double(selection.selection(ZentavoSelectionManager::Panels).count());
    state.counters["incorrectFirmware"] = double(model.incorrectFirmwarePanels().count());
    // Removes the lookup before the template it refers to goes out of scope; a later lookup would
    // otherwise reach a destroyed object.
    setLibraryTemplateLookup(nullptr);
}
BENCHMARK(BM_PanelArrayChange2048)->Unit(benchmark::kMillisecond)->Iterations(200);
// The selection's colour model merging its 33 properties when the user clicks a new selection:
// 2,200 fixtures in 100 groups, half of the groups with their own colour parameters, gains and
// spectral settings; each click swaps between every fixture and the fixtures of the first 50
// groups (the selection manager's own work untimed), against the 10 ms from click to panel.
void BM_ColourOverrideMergeOnSelection2200(benchmark::State &state)
{
    object_test::ProjectTestDatabase project;
    constexpr quint32 groups = 100;
    auto colour = std::make_unique<ColourPreset>();
    for (quint32 group = 0; group < groups; ++group) {
        project.add(GROUP_ARRAY_ID, std::make_unique<Group>(), group);
        // Only even group numbers get settings of their own, so fixtures with and without an
        // override are mixed in both selections: 50 of 100 groups in the full one, 25 of 50 in the
        // half.
        if (group % 2 == 0) {
            ColourParameters parameters;
            // Luminance and red gain contain the group number, so no two of these groups agree:
            // group 2 has 1002, group 4 has 1004. The merge therefore meets differing values, not
            // one shared by all.
            parameters.luminance = quint16(1000 + group);
            colour->groupParameters[group] = parameters;
            ColourGains gains;
            gains.red = quint16(0x1000 + group);
            colour->groupGains[group] = gains;
            colour->groupVeridel[group] = VeridelParameters();
        }
    }
    auto preset = std::make_unique<Preset>();
    preset->setColourPreset(colour);
    project.add(PRESET_ARRAY_ID, std::move(preset), editPresetRef.objectId);
    {
        Archive::EditTransaction transaction(project.id());
        for (quint32 id = 0; id < Group::FixtureBits; ++id) {
            // The fixtures refer to no template; only their group matters to this measurement.
            auto fixture = std::make_unique<Fixture>(Archive::INVALID_OBJECT);
            fixture->groupId = id % groups;
            Archive::ObjectId given = id;
            Archive::addObject(FIXTURE_ARRAY_ID, given, Archive::ObjectPtr(std::move(fixture)));
        }
        transaction.commit();
    }
    PresetEditor editor(nullptr);
    ZentavoSelectionManager selection(nullptr, nullptr);
    ColourOverridePropertyModel model(&editor, nullptr, nullptr, &selection);
    qint64 emitted = 0;
    QObject::connect(&model, &AbstractPropertyModel::valueChanged, [&emitted](int, const QVariant &) { ++emitted; });
    Bitvector all(Group::FixtureBits);
    Bitvector half(Group::FixtureBits);
    for (quint32 id = 0; id < Group::FixtureBits; ++id) {
        all.set(id);
        // Sets the bit for fixtures whose group is below 50: fixture 149 is in group 49 and
        // included, fixture 150 is in group 50 and left out.
        half.set(id, id % groups < groups / 2);
    }
    bool whole = true;
    for (auto _ : state) {
        state.PauseTiming();
        // Clear makes the new set replace the old one. With Select alone, the half would be added
        // to the full selection and nothing would change after the first click.
        selection.selectFixtures(whole ? all : half, SelectionManager::Clear | SelectionManager::Select);
        whole = !whole;
        state.ResumeTiming();
        // Calls the merge directly, so the timed part is one full pass over the selection just
        // made.
        model.refreshFromEditor();
    }
    benchmark::DoNotOptimize(emitted);
    state.counters["selected"] = double(all.count());
    // Averages over both kinds of click, since full and half selections alternate.
    state.counters["announcedPerClick"] = double(emitted) / double(state.iterations());
}
BENCHMARK(BM_ColourOverrideMergeOnSelection2200)->Unit(benchmark::kMillisecond)->Iterations(200);

// Reports a fixed duration as the time of each iteration and does no work, so a known time budget
// appears as a row beside the measured results. It takes effect only for benchmarks registered
// with UseManualTime. The argument is in seconds: 0.023 is shown as 23 ms.
void manualAnchor(benchmark::State &state, double seconds)
{
    for (auto _ : state)
        state.SetIterationTime(seconds);
}
void BM_DmxFrame(benchmark::State &state)
{
    manualAnchor(state, 0.023);
}
void BM_EngineTick(benchmark::State &state)
{
    manualAnchor(state, 0.040);
}
void BM_OneFrameAtSixtyHertz(benchmark::State &state)
{
    manualAnchor(state, 0.016);
}
void BM_ClickToPanel(benchmark::State &state)
{
    manualAnchor(state, 0.010);
}
// Five iterations are enough, as each reports the same figure; a fixed count also keeps the
// library from searching for one.
BENCHMARK(BM_DmxFrame)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineTick)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneFrameAtSixtyHertz)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClickToPanel)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
