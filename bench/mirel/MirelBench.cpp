// The seam engine's main-thread costs. One adjacency tick (one fixture computed against every
// other) with 200 and 2200 fixtures, against the 100 ms tick that paces them, beside a bare walk
// of the adjustment items it cannot avoid; finishAdjustments over 2200 fixtures at once, against
// its 60 s watchdog override (goal: a few seconds). And a seam nudge (packet 182) over 20 panels
// to its write frames on the simulated panel network (root only), beside one 40 ms engine tick.

#include "mirel/tests/ControllerHooks.h"
#include "mirel/tests/MirelTestProject.h"

#include "panel_comms/tests/PanelTestNetwork.h"
#include "panel_comms/tests/PanelTestProject.h"
#include "processor_comms/MirelPackets.h"
#include "processor_comms/PacketFraming.h"

#include "archive/ConstArrayIterator.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <memory>

namespace {

using namespace mirel_test;

constexpr int ColumnsOfFixtures = 50;

// n fixtures of one 4 x 4 template in rows of 50, all touching their neighbours, configured, with
// their adjustment items, added in one transaction; the cache filled.
struct WallProject
{
    explicit WallProject(int fixtures)
    {
        MirelModeCache::instance().clear();
        MirelAdjacencyManager::instance()->reset();
        addProjectObjects();
        const Archive::ObjectId type = addTemplate(4, 4, 128, 128);
        Archive::EditTransaction transaction;
        auto *configured = Archive::editObject(configuredFixturesRef).as<ConfiguredFixtures>();
        auto *layer = Archive::editObject(LAYER_ARRAY_ID, 0).as<Layer>();
        for (int k = 0; k < fixtures; ++k) {
            auto fixture = std::make_unique<Fixture>(type);
            fixture->position = QPointF(128.0 * (k % ColumnsOfFixtures), 128.0 * (k / ColumnsOfFixtures));
            fixture->layerId = 0;
            Archive::ObjectId id = Archive::INVALID_OBJECT;
            Archive::addObject(FIXTURE_ARRAY_ID, id, Archive::ObjectPtr(std::move(fixture)));
            Archive::ObjectId itemsId = id;
            Archive::addObject(MIREL_ITEMS_ARRAY_ID, itemsId,
                               Archive::ObjectPtr(std::make_unique<MirelItems>(id, type, 4, 4)));
            configured->setFixture(id, ConfiguredFixtures::Entry{0, id, {}, 0.0});
            layer->addFixture(id);
        }
        transaction.commit();
        MirelModeCache::instance().rebuild();
    }
    ~WallProject()
    {
        MirelAdjacencyManager::instance()->reset();
        MirelModeCache::instance().clear();
    }

    object_test::ProjectTestDatabase database{mirelArrays()};
};

void adjacencyTick(benchmark::State &state)
{
    WallProject project(int(state.range(0)));
    MirelAdjacencyManager *manager = MirelAdjacencyManager::instance();
    manager->queueAllFixtures();
    manager->finishAdjustments();
    edit<MirelAdjacentFixtures>(mirelAdjacentFixturesRef,
                                [](MirelAdjacentFixtures &m) { m.pendingTransmission.clear(); });
    // A fixture in the middle of the wall, with four neighbours, computed as it stands.
    const quint32 middle = quint32(state.range(0) / 2 + ColumnsOfFixtures / 2);
    for (auto _ : state) {
        manager->queueFixture(middle);
        manager->onAdjacencyTimerTimeout();
    }
    state.counters["neighbours"] = double(adjacency().adjacentTo(middle).size());
}
BENCHMARK(adjacencyTick)->Arg(200)->Arg(2200)->Unit(benchmark::kMillisecond);

// The walk every computation makes: each adjustment item object and its fixture.
void walkAdjustmentItems(benchmark::State &state)
{
    WallProject project(int(state.range(0)));
    for (auto _ : state) {
        double sum = 0;
        Archive::ConstArrayIterator items = Archive::ConstArrayIterator::committed(MIREL_ITEMS_ARRAY_ID);
        while (items.next())
            if (const auto *fixture = Archive::getObject(FIXTURE_ARRAY_ID, items.id()).as<Fixture>())
                sum += fixture->rotation;
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(walkAdjustmentItems)->Arg(200)->Arg(2200)->Unit(benchmark::kMillisecond);

void finishAdjustments(benchmark::State &state)
{
    WallProject project(int(state.range(0)));
    MirelAdjacencyManager *manager = MirelAdjacencyManager::instance();
    for (auto _ : state) {
        state.PauseTiming();
        manager->reset();
        forgetAdjacency();
        manager->queueAllFixtures();
        state.ResumeTiming();
        manager->finishAdjustments();
    }
    state.counters["links"] = double(adjacency().parameterTotal);
}
BENCHMARK(finishAdjustments)->Arg(2200)->Unit(benchmark::kMillisecond)->Iterations(3);

// --- The seam nudge on the simulated panel network ---

const FixTemplateKey SeamPanelKey(0x02, 0x01, 0x0ca1);
constexpr int NudgedPanels = 20;

panel_test::PanelTestNetwork *network()
{
    static std::unique_ptr<panel_test::PanelTestNetwork> made = [] {
        if (::geteuid() != 0)
            return std::unique_ptr<panel_test::PanelTestNetwork>();
        auto network = std::make_unique<panel_test::PanelTestNetwork>(1);
        return network->ok() ? std::move(network) : std::unique_ptr<panel_test::PanelTestNetwork>();
    }();
    return made.get();
}

void seamNudgeToWriteFrames(benchmark::State &state)
{
    panel_test::PanelTestNetwork *net = network();
    if (!net) {
        state.SkipWithError("needs root for a network namespace with veth pairs");
        return;
    }
    MirelModeCache::instance().clear();
    panel_test::PanelTestProject project({{LAYER_ARRAY_ID, 0x80000000u, QStringLiteral("layer"), 100},
                                          {MIREL_ITEMS_ARRAY_ID, 0x80000000u, QStringLiteral("mirel_items"), 2200}});
    addProjectObjects();
    const Archive::ObjectId type = project.addTemplate(SeamPanelKey);
    edit<FixtureTemplate>(FIXTURE_TEMPLATE_ARRAY_ID, type, [](FixtureTemplate &t) { t.setLdmCounts(4, 4); });
    std::vector<SimulatedCard> cards;
    for (int k = 0; k < NudgedPanels; ++k) {
        const quint64 node = panel_test::nodeOf(quint8(k + 1)).value;
        const quint32 id = addFixture({type, QPointF(128.0 * k, 0), 0.0, 0, node, false});
        // Every seam of the panel selected: 40 seam values per card.
        edit<MirelItems>(MIREL_ITEMS_ARRAY_ID, id, [](MirelItems &items) {
            for (MirelSeam &seam : items.seams)
                seam.selected = true;
        });
        SimulatedCard card = panel_test::testCard(quint8(k + 1), 4, 0, SeamPanelKey);
        addSeamRegisters(card, 0, 4, 4);
        cards.push_back(card);
    }
    MirelModeCache::instance().rebuild();
    Archive::ConstArrayIterator items = Archive::ConstArrayIterator::committed(MIREL_ITEMS_ARRAY_ID);
    while (items.next()) {
        // The rebuild reads the items as committed; the selection comes in as a change.
        const auto *mirelItems = items.object().as<MirelItems>();
        Archive::ArrayChange<MirelItems> change;
        auto unselected = std::make_shared<MirelItems>(*mirelItems);
        for (MirelSeam &seam : unselected->seams)
            seam.selected = false;
        change.changed.push_back({items.id(), unselected, items.object().shareAs<MirelItems>()});
        MirelModeCache::instance().applyItemChanges(change);
    }

    PanelWall wall;
    wall.cards = std::move(cards);
    net->attachSimulator(std::make_unique<PanelSimulator>(wall), 50);
    panel_test::FirmwareTable firmware;
    PanelController controller(net->portInterfaces(), 1, &firmware);
    controller.setTemplateLookup(project.lookup());
    controller.start(0);
    if (!net->waitUntil([&] { return project.panelCount() == size_t(NudgedPanels); }, 10000)) {
        state.SkipWithError("the simulated cards did not come up");
        return;
    }
    ControllerHooks hooks(controller);
    MirelInterface mirel(nullptr);
    const QByteArray payload = QByteArray::fromHex("00000005000b"); // value 5, seam luminance
    for (auto _ : state) {
        net->frames().clear();
        const auto packet = packetFromPayload(182, payload);
        const auto *nudge = static_cast<const MirelSeamAdjustmentPacket *>(packet.get());
        mirel.applySeamAdjustment(nudge->value, nudge->adjustmentType);
        // Until every card got its write frame.
        const bool sent = net->waitUntil(
            [&] {
                int writes = 0;
                for (const panel_test::SentFrame &frame : net->frames())
                    writes += panel_test::isParameterFrame(frame, 2);
                return writes >= NudgedPanels;
            },
            2000);
        if (!sent) {
            state.SkipWithError("the write frames did not all go out");
            break;
        }
    }
    net->pump(100);
    MirelModeCache::instance().clear();
}
BENCHMARK(seamNudgeToWriteFrames)->Unit(benchmark::kMillisecond)->Iterations(50)->UseRealTime();

} // namespace
