// "Reset Receive Errors for All Devices" of the Online page over 2,200 fixtures on 2,048 devices
// (eight simulated cards of a root node and 255 sub-devices on a veth pair of this process's own
// network namespace; root only, otherwise both benchmarks skip): the time the main thread is
// blocked in the action, from the fixture walk to the last request handed to the socket, to be
// read against the 100 ms watchdog tick; beside it the panel controller's write of the same lists
// alone.

#include "widgets/devices/OnlinePanelsWidget.h"

#include "panel_comms/PanelController.h"
#include "panel_comms/tests/PanelTestNetwork.h"
#include "panel_comms/tests/PanelTestProject.h"
#include "property_models/PanelOperations.h"

#include <QAction>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <memory>

namespace {

using namespace panel_test;

const FixTemplateKey ResetBenchRootKey(0x01, 0x01, 0x0ca1);
const FixTemplateKey ResetBenchSubKey(0x05, 0x02, 0x0ca1);
constexpr int ResetBenchFixtures = 2200;

PanelTestNetwork *resetBenchNetwork()
{
    static std::unique_ptr<PanelTestNetwork> made = [] {
        if (::geteuid() != 0)
            return std::unique_ptr<PanelTestNetwork>();
        auto network = std::make_unique<PanelTestNetwork>(1);
        return network->ok() ? std::move(network) : std::unique_ptr<PanelTestNetwork>();
    }();
    return made.get();
}

class ResetBenchWrites : public PanelOperations
{
public:
    explicit ResetBenchWrites(PanelController &controller) : m_controller(controller) { }
    void writePanelParameters(const ParameterWriteList &writes, bool onlyKnown) override
    {
        m_controller.writeParameterList(writes, onlyKnown);
    }

private:
    PanelController &m_controller;
};

struct ResetBenchRig
{
    std::unique_ptr<PanelTestProject> project;
    FirmwareTable firmware;
    std::unique_ptr<PanelController> controller;
    bool ready = false;

    explicit ResetBenchRig(PanelTestNetwork &net)
    {
        project = std::make_unique<PanelTestProject>();
        const std::vector<Parameter> counters = {definition(0xA500, 4, Parameter::Access::ReadWrite),
                                                 definition(0xA501, 4, Parameter::Access::ReadWrite)};
        const Archive::ObjectId rootType = project->addTemplate(ResetBenchRootKey, FixtureClass::RootNode, counters);
        const Archive::ObjectId subType = project->addTemplate(ResetBenchSubKey, FixtureClass::Subdevice, counters);
        std::vector<quint8> subs;
        for (int slot = 1; slot <= 255; ++slot)
            subs.push_back(quint8(slot));
        PanelWall wall;
        for (quint8 c = 1; c <= 8; ++c)
            wall.cards.push_back(testCard(c, 4, 0, ResetBenchRootKey, subs, ResetBenchSubKey));
        net.attachSimulator(std::make_unique<PanelSimulator>(wall), 1000);
        net.frames().clear();
        controller = std::make_unique<PanelController>(net.portInterfaces(), 1, &firmware);
        controller->setTemplateLookup(project->lookup());
        controller->start(0);
        if (!net.waitUntil([&] { return project->panelCount() == 2048; }, 60000))
            return;
        // One fixture per device, the rest sharing the first devices' addresses.
        const std::vector<NodeAddress> nodes = controller->nodeAddresses();
        for (int k = 0; k < ResetBenchFixtures; ++k) {
            const NodeAddress node = nodes[size_t(k) % nodes.size()];
            project->addFixture(node.isRootNode() ? rootType : subType, node.value);
        }
        ready = true;
    }
    ~ResetBenchRig()
    {
        controller.reset();
        project.reset();
    }
};

// Times each run of the call alone; between runs every request is answered and the frames dropped.
template<class Call> void resetBenchTime(benchmark::State &state, PanelTestNetwork &net, ResetBenchRig &rig, Call call)
{
    for (auto _ : state) {
        call();
        state.PauseTiming();
        net.waitUntil([&] { return rig.controller->outstandingDestinations() == 0; }, 30000);
        net.frames().clear();
        state.ResumeTiming();
    }
}

// The rig on the shared network, handed to the body; skips without root or devices.
template<class Body> void resetBenchWithRig(benchmark::State &state, Body body)
{
    PanelTestNetwork *net = resetBenchNetwork();
    if (!net)
        return state.SkipWithError("needs root for a network namespace and veth pairs");
    ResetBenchRig rig(*net);
    if (!rig.ready)
        return state.SkipWithError("the cards were not discovered");
    body(*net, rig);
}

void resetReceiveErrorsForAllDevices(benchmark::State &state)
{
    resetBenchWithRig(state, [&](PanelTestNetwork &net, ResetBenchRig &rig) {
        ResetBenchWrites writes(*rig.controller);
        PanelOperations::install(&writes);
        {
            OnlinePanelsWidget page;
            QAction *resetAll = page.findChild<QAction *>(QStringLiteral("resetAllErrorsAction"));
            resetBenchTime(state, net, rig, [&] { resetAll->trigger(); });
        }
        PanelOperations::install(nullptr);
        state.counters["fixtures"] = ResetBenchFixtures;
        state.counters["devices"] = double(OnlinePanelsWidget::projectNodeAddresses().size());
    });
}
BENCHMARK(resetReceiveErrorsForAllDevices)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The same per-device lists handed to the controller directly: the part of the block that is the
// controller's.
void controllerWritesTheResetListsAlone(benchmark::State &state)
{
    resetBenchWithRig(state, [&](PanelTestNetwork &net, ResetBenchRig &rig) {
        ParameterWriteList lists;
        for (const NodeAddress &node : rig.controller->nodeAddresses())
            lists[node] = OnlinePanelsWidget::receiveErrorResetList();
        resetBenchTime(state, net, rig,
                       [&] { benchmark::DoNotOptimize(rig.controller->writeParameterList(lists, true)); });
    });
}
BENCHMARK(controllerWritesTheResetListsAlone)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
