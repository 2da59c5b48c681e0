// The network load calculator and the distribution unit manager on the main thread, against a
// 16 ms interface frame. One fixture dragged to another output in a project of 2,200 configured
// fixtures (the booking and its loadsChanged), and one whole-project recalculation (what a bit
// depth, frame rate or canvas change costs at the end of its edit); the anchor is a walk over the
// 2,200 fixture objects. A load batch to 20 distribution units after a bulk edit: the wall time
// from loadsChanged to the batch (the manager's one-second pacing) in milliseconds and frames, and
// the event-loop pass that builds and hands over the batch.
#include "topology/DorskManager.h"
#include "topology/NetworkLoadCalculator.h"
#include "topology/PanelTopology.h"
#include "topology/UnitApplicationHooks.h"

#include "command_helpers/ProjectTemplates.h"
#include "platform_definitions/CaskoPlatformDefinition.h"
#include "platform_definitions/VarroPlatformDefinition.h"
#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/ConfiguredFixtures.h"
#include "zentavo_objects/DorskFixture.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/FixtureTemplateNames.h"
#include "zentavo_objects/FixtureUsageTracker.h"
#include "zentavo_objects/PanelNetworkState.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/ProjectProperties.h"
#include "zentavo_objects/VideoProperties.h"
#include "zentavo_objects/VideoTimingState.h"
#include "zentavo_objects/WellKnownObjects.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include "archive/Archive.h"
#include "archive/EditTransaction.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <memory>

namespace load_bench {

constexpr quint32 FixtureCount = 2200;

// A project of panels of 128 × 128 pixels (2,200 unless fewer are asked for), configured round
// the outputs.
struct LoadProject
{
    // Builds the project in the order its parts depend on: the fixture template comes first
    // because each fixture needs its id, then the fixtures, and last the configuration that refers
    // to them by id. Fixtures get the ids 0 to count - 1 and are dealt out by id % outputs, so 4
    // outputs carry 550 of the 2,200 each, while 2,180 over 40 outputs gives 55 to outputs 0 to 19
    // and 54 to the rest.
    explicit LoadProject(quint32 outputs, quint32 count = FixtureCount)
    {
        auto video = std::make_unique<VideoProperties>();
        video->outputBitDepth = 10;
        database.add(MISC_ARRAY_ID, std::move(video), videoPropertiesRef.objectId);
        auto timing = std::make_unique<VideoTimingState>();
        timing->outputFrameRate = 60.0;
        database.add(MISC_STATE_ARRAY_ID, std::move(timing), videoTimingStateRef.objectId);
        database.add(MISC_ARRAY_ID, std::make_unique<CanvasProperties>(), canvasPropertiesRef.objectId);
        database.add(MISC_ARRAY_ID, std::make_unique<ProjectProperties>(), projectPropertiesRef.objectId);
        auto preset = std::make_unique<Preset>();
        preset->positionPreset = std::make_unique<PositionPreset>();
        database.add(PRESET_ARRAY_ID, std::move(preset), editPresetRef.objectId);
        auto fixtureTemplate = std::make_unique<FixtureTemplate>();
        fixtureTemplate->setDimensions(128, 128, 128, 128);
        const quint32 templateId = database.add(FIXTURE_TEMPLATE_ARRAY_ID, std::move(fixtureTemplate));
        auto configured = std::make_unique<ConfiguredFixtures>();
        {
            // One transaction covers all the fixtures, so they are committed together instead of
            // one edit at a time. The inner scope ends it before the configuration object is added
            // to the database.
            Archive::EditTransaction transaction(database.id());
            for (quint32 id = 0; id < count; ++id) {
                auto fixture = std::make_unique<Fixture>(templateId);
                // Cycles through 0, 45, 90 and 135 degrees. With 4 or 40 outputs the cycle lines
                // up with the dealing below, so all fixtures on one output share a rotation:
                // output 1 has only fixtures at 45 degrees.
                fixture->rotation = double(id % 4) * 45.0;
                Archive::ObjectId objectId = id;
                Archive::addObject(FIXTURE_ARRAY_ID, objectId, Archive::ObjectPtr(std::move(fixture)));
                ConfiguredFixtures::Entry entry;
                entry.fixtureClass = 0;
                entry.panelId = id;
                entry.interface = Panel::Interface(qint32(id % outputs), 0);
                configured->setFixture(id, entry);
            }
            transaction.commit();
        }
        database.add(MISC_STATE_ARRAY_ID, std::move(configured), configuredFixturesRef.objectId);
    }

    // Set up by its default initializer, which runs before the constructor body, so the body can
    // already add objects to it.
    object_test::ProjectTestDatabase database{
        {{PANEL_ARRAY_ID, 0x80000000u, QStringLiteral("panel"), 2048},
         {FIXTURE_TEMPLATE_STATE_ARRAY_ID, 0x80000000u, QStringLiteral("fixture_template_state"), 128}}};
};

// Publishes the interface frame length as a counter beside each result, for comparison only; it
// has no effect on the timing.
void budget(benchmark::State &state)
{
    state.counters["frame_ms"] = 16;
}

// Feeds the change sets straight to the calculator without editing the database, so neither a
// commit nor the setup is part of the measured time.
void BM_LoadCalculatorFixtureDrag(benchmark::State &state)
{
    LoadProject project(4);
    NetworkLoadCalculator calculator;
    calculator.setPlatformDefinition(std::make_shared<CaskoPlatformDefinition>());
    calculator.reload();
    quint64 signalled = 0;
    QObject::connect(&calculator, &NetworkLoadCalculator::loadsChanged,
                     [&](const Bitvector &outputs) { signalled += outputs.count(); });
    ConfiguredFixtures::Entry there;
    there.fixtureClass = 0;
    there.interface = Panel::Interface(0, 0);
    ConfiguredFixtures::Entry back = there;
    back.interface = Panel::Interface(1, 0);
    ConfiguredFixturesChangeSet forth;
    // Each pair is the entry before the move, then the entry after it. Fixture 1000 starts on
    // output 1000 % 4 = 0, which is what the first pair gives as its old place; the ids and the
    // output count must keep agreeing if either is changed.
    forth.changed[1000] = {there, back};
    ConfiguredFixturesChangeSet home;
    home.changed[1000] = {back, there};
    bool out = true;
    for (auto _ : state) {
        // Alternates the two moves, so each call starts from where the last one left the fixture
        // and every second iteration restores the starting state.
        calculator.onConfiguredFixturesChange(out ? forth : home);
        out = !out;
    }
    benchmark::DoNotOptimize(signalled);
    budget(state);
}
BENCHMARK(BM_LoadCalculatorFixtureDrag)->Unit(benchmark::kMicrosecond);

void BM_LoadCalculatorRecalculate(benchmark::State &state)
{
    LoadProject project(4);
    NetworkLoadCalculator calculator;
    calculator.setPlatformDefinition(std::make_shared<CaskoPlatformDefinition>());
    calculator.reload();
    quint8 depth = 10;
    for (auto _ : state) {
        state.PauseTiming();
        // Starts from the project's own depth of 10, so the first pass switches to 12 and each
        // later one flips again. No iteration repeats the depth of the one before it.
        depth = depth == 10 ? 12 : 10;
        auto video = std::make_shared<VideoProperties>();
        video->outputBitDepth = depth;
        // The change signal is made by hand around a new properties object, and the object stored
        // in the database stays as it was. This happens with the timer paused, leaving only the
        // two calls below in the result.
        const Archive::ObjectChangeSignal change(project.database.id(), MISC_ARRAY_ID, videoPropertiesRef.objectId,
                                                 Archive::ConstObjectPtr(std::move(video)), Archive::ConstObjectPtr());
        state.ResumeTiming();
        calculator.onVideoPropertiesChange(change);
        // Called directly because no edit transaction runs in this loop; the two calls are timed
        // together as one change.
        calculator.onArchiveEdit();
    }
    budget(state);
}
BENCHMARK(BM_LoadCalculatorRecalculate)->Unit(benchmark::kMicrosecond);

// Relies on the default fixture count, which fills the ids 0 to 2,199 without gaps. The rotations
// are summed so that each object is really read; the total is 550 * (0 + 45 + 90 + 135) = 148,500.
void BM_Anchor_WalkFixtureArray(benchmark::State &state)
{
    LoadProject project(4);
    for (auto _ : state) {
        double rotations = 0.0;
        for (quint32 id = 0; id < FixtureCount; ++id) {
            const Archive::ConstObjectPtr fixture = Archive::getObject(FIXTURE_ARRAY_ID, id);
            rotations += fixture.as<Fixture>()->rotation;
        }
        benchmark::DoNotOptimize(rotations);
    }
    budget(state);
}
BENCHMARK(BM_Anchor_WalkFixtureArray)->Unit(benchmark::kMicrosecond);

// Receives the batch in place of the application and notes that it came and how many destinations
// it held. The benchmark clears the flag before each round and polls it after every event-loop
// pass.
class BatchClock : public UnitApplicationHooks
{
public:
    void setPanelParameters(const ParameterWriteList &writes, bool) override
    {
        units = writes.size();
        arrived = true;
    }
    void connectToPanel(NodeAddress, bool) override { }
    QString projectPath() const override { return QString(); }

    size_t units = 0;
    bool arrived = false;
};

// Twenty units, five per trunk at sub-ports 1 to 5, beside 2,180 panels, all loads changed by one
// bulk edit.
void BM_DorskLoadBatchTo20Units(benchmark::State &state)
{
    // Leaves the fixture ids 2,180 to 2,199 free for the units, which keeps the total at 2,200.
    constexpr quint32 PanelFixtures = FixtureCount - 20;
    LoadProject project(40, PanelFixtures);
    FixtureTemplate unitTemplate;
    unitTemplate.key = dorskFixTemplateKey;
    unitTemplate.fixtureClass = FixtureClass::DistributionUnit;
    // The lookup captures the local template by reference, so it must be removed before this
    // function returns. Any key other than the unit's yields null.
    setLibraryTemplateLookup([&](const FixTemplateKey &key) -> const FixtureTemplate * {
        return key == dorskFixTemplateKey ? &unitTemplate : nullptr;
    });
    project.database.add(USAGE_TRACKER_ARRAY_ID, std::make_unique<FixtureUsageTracker>(),
                         fixtureUsageTrackerRef.objectId);
    const auto platform = std::make_shared<VarroPlatformDefinition>();
    PanelTopology topology;
    NetworkLoadCalculator calculator;
    calculator.setPlatformDefinition(platform);
    calculator.reload();
    DorskManager manager(&topology, &calculator);
    manager.setPlatformDefinition(platform);
    BatchClock clock;
    UnitApplicationHooks::setInstance(&clock);
    ConfiguredFixturesChangeSet configured;
    {
        Archive::EditTransaction transaction(project.database.id());
        for (quint32 unit = 0; unit < 20; ++unit) {
            // The unit number goes into the 48-bit value before the shift, which leaves the low 16
            // bits zero: unit 3 becomes 0x01aabbcc00030000. Each unit thus has its own address.
            auto panel = std::make_shared<Panel>(NodeAddress((0x01aabbcc0000ull + unit) << 16), dorskFixTemplateKey);
            // The remainder picks output 0, 10, 20 or 30 and the quotient the sub-port, so unit 7
            // sits on output 30, sub-port 2. The configuration entry below repeats the same
            // interface and has to match it.
            panel->interface = Panel::Interface(qint32(unit % 4 * 10), quint8(unit / 4 + 1));
            Archive::ObjectId panelId = unit;
            Archive::addObject(PANEL_ARRAY_ID, panelId, Archive::ObjectPtr(std::move(panel)));
            Archive::ObjectId fixtureId = PanelFixtures + unit;
            Archive::addObject(FIXTURE_ARRAY_ID, fixtureId, Archive::ObjectPtr(std::make_unique<DorskFixture>(0)));
            ConfiguredFixtures::Entry entry;
            entry.fixtureClass = 3;
            entry.panelId = unit;
            entry.interface = Panel::Interface(qint32(unit % 4 * 10), quint8(unit / 4 + 1));
            configured.added[fixtureId] = entry;
        }
        transaction.commit();
    }
    // The units' entries reach the manager only through this change set; they are not written to
    // the project's stored configuration. The panels and fixtures they name are committed
    // beforehand.
    manager.applyConfiguredFixtureChanges(configured);
    // Handles events already queued by the setup, so that they don't fall into the first measured
    // round.
    QCoreApplication::processEvents();
    Bitvector everyOutput(40);
    everyOutput.Bitvector::Base::set();
    double passMs = 0.0;
    for (auto _ : state) {
        clock.arrived = false;
        QElapsedTimer wall;
        wall.start();
        manager.onLoadsChanged(everyOutput);
        while (!clock.arrived) {
            // Restarted for every pass, so the waiting passes are dropped and only the one that
            // delivered the batch is kept. The value reported at the end is from the last
            // iteration.
            QElapsedTimer pass;
            pass.start();
            QCoreApplication::processEvents();
            if (clock.arrived)
                passMs = double(pass.nsecsElapsed()) / 1e6;
        }
        state.SetIterationTime(double(wall.nsecsElapsed()) / 1e9);
        // Wall time in milliseconds over 16, so a wait of 1,000 ms reads as 62.5 frames. Each
        // iteration overwrites the counter.
        state.counters["frames"] = double(wall.nsecsElapsed()) / 1e6 / 16.0;
    }
    state.counters["units"] = double(clock.units);
    state.counters["batch_pass_ms"] = passMs;
    budget(state);
    // Both global hooks refer to locals of this function and are cleared before those go out of
    // scope.
    UnitApplicationHooks::setInstance(nullptr);
    setLibraryTemplateLookup(nullptr);
}
// Manual time makes the benchmark report the wall time set in the loop. The iteration count is
// fixed at two because each round waits out the manager's pacing.
BENCHMARK(BM_DorskLoadBatchTo20Units)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace load_bench
