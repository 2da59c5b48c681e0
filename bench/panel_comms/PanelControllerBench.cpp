// The panel controller against simulated cards on veth pairs of this process's own network
// namespace (root only; otherwise every benchmark skips). Times are wall-clock through the event
// loop and the kernel, as the unit sees them.

#include "panel_comms/PanelController.h"
#include "panel_comms/tests/PanelTestNetwork.h"
#include "panel_comms/tests/PanelTestProject.h"

#include "archive/ObjectTransponder.h"
#include "os/net/RawSocket.h"

#include <QBuffer>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>

namespace {

using namespace panel_test;

const FixTemplateKey PanelKey(0x01, 0x01, 0x0ca1);
const FixTemplateKey SubKey(0x05, 0x02, 0x0ca1);

// One network for the whole run: namespaces can be entered once cheaply, veth pairs take time.
PanelTestNetwork *network()
{
    static std::unique_ptr<PanelTestNetwork> made = [] {
        if (::geteuid() != 0)
            return std::unique_ptr<PanelTestNetwork>();
        auto network = std::make_unique<PanelTestNetwork>(1);
        return network->ok() ? std::move(network) : std::unique_ptr<PanelTestNetwork>();
    }();
    return made.get();
}

struct Rig
{
    std::unique_ptr<PanelTestProject> project;
    FirmwareTable firmware;
    std::unique_ptr<PanelController> controller;

    Rig(PanelTestNetwork &net, std::vector<SimulatedCard> cards, int announceMs)
    {
        project = std::make_unique<PanelTestProject>();
        project->addTemplate(PanelKey);
        PanelWall wall;
        wall.cards = std::move(cards);
        net.attachSimulator(std::make_unique<PanelSimulator>(wall), announceMs);
        net.frames().clear();
        controller = std::make_unique<PanelController>(net.portInterfaces(), 1, &firmware);
        controller->setTemplateLookup(project->lookup());
        controller->start(0);
    }
    ~Rig()
    {
        controller.reset();
        project.reset();
    }
};

void readTransaction(benchmark::State &state)
{
    PanelTestNetwork *net = network();
    if (!net)
        return state.SkipWithError("needs root for a network namespace and veth pairs");
    Rig rig(*net, {testCard(1, 4, 0, PanelKey)}, 50);
    if (!net->waitUntil([&] { return rig.project->panelCount() == 1; }, 5000))
        return state.SkipWithError("the card was not discovered");
    bool done = false;
    const TransactionCallback callback{[](const TransactionResult *r) { *static_cast<bool *>(r->context) = true; },
                                       &done};
    for (auto _ : state) {
        done = false;
        rig.controller->readParameter(nodeOf(1), PID(2, 0), callback);
        while (!done)
            net->pump(0);
    }
    net->frames().clear();
}
BENCHMARK(readTransaction)->UseRealTime();

// The same read request and reply through a bare packet socket on the unit's end.
void bareRoundTrip(benchmark::State &state)
{
    PanelTestNetwork *net = network();
    if (!net)
        return state.SkipWithError("needs root for a network namespace and veth pairs");
    Rig rig(*net, {testCard(1, 4, 0, PanelKey)}, 1000000);
    rig.controller->stop();
    const unsigned index = if_nametoindex("nerin0.tAdirect");
    const int descriptor = openRawSocket(0x8944, int(index));
    sockaddr_ll to{};
    to.sll_family = AF_PACKET;
    to.sll_protocol = htons(0x8944);
    to.sll_ifindex = int(index);
    to.sll_halen = 6;
    const MacAddress card = net->simulator()->wall().cards[0].wireAddress();
    std::copy(card.begin(), card.end(), to.sll_addr);
    const QByteArray request = PanelNetwork::buildReadRequest(4, 1, 0, {PID(2, 0)});
    quint8 reply[2048];
    for (auto _ : state) {
        sendto(descriptor, request.constData(), size_t(request.size()), 0, reinterpret_cast<sockaddr *>(&to),
               sizeof to);
        for (;;) {
            net->pump(0);
            if (recv(descriptor, reply, sizeof reply, MSG_DONTWAIT) > 0)
                break;
        }
    }
    close(descriptor);
    net->frames().clear();
}
BENCHMARK(bareRoundTrip)->UseRealTime();

// A 1 MB block (the size of a firmware image) written to `cards` simulated cards on one port at
// once, each through its own queue: seconds for all of them, to be read beside bareRoundTrip's
// frame rate on the same veth pair (1024 data bytes per request and reply).
void blockWrite1MB(benchmark::State &state)
{
    PanelTestNetwork *net = network();
    if (!net)
        return state.SkipWithError("needs root for a network namespace and veth pairs");
    const int cards = int(state.range(0));
    std::vector<SimulatedCard> wall;
    for (int i = 1; i <= cards; ++i)
        wall.push_back(testCard(quint8(i), 4, 0, PanelKey));
    Rig rig(*net, wall, 50);
    if (!net->waitUntil([&] { return rig.project->panelCount() == size_t(cards); }, 10000))
        return state.SkipWithError("the cards were not discovered");
    net->pump(200);
    const QByteArray image(1 << 20, 'f');
    int done = 0;
    const TransactionCallback callback{[](const TransactionResult *r) { ++*static_cast<int *>(r->context); }, &done};
    for (auto _ : state) {
        done = 0;
        for (int i = 1; i <= cards; ++i) {
            auto buffer = std::make_unique<QBuffer>();
            buffer->setData(image);
            buffer->open(QIODevice::ReadOnly);
            std::unique_ptr<QIODevice> device = std::move(buffer);
            rig.controller->writeBlock(device, nodeOf(quint8(i)), PanelController::PanelImageBlock, 0, callback);
        }
        while (done < cards)
            net->pump(0);
        net->frames().clear();
    }
}
BENCHMARK(blockWrite1MB)->Arg(1)->Arg(20)->UseRealTime()->Unit(benchmark::kSecond)->Iterations(2);

// 200 transfers running at once (one 64 kB block to each of 200 cards on one port): the commits
// of PanelProgress per second while they run (at most 10 by the publishing interval).
void progressCommits200(benchmark::State &state)
{
    PanelTestNetwork *net = network();
    if (!net)
        return state.SkipWithError("needs root for a network namespace and veth pairs");
    std::vector<SimulatedCard> cards;
    for (int c = 0; c < 200; ++c) {
        SimulatedCard card = testCard(quint8(c), 4, 0, PanelKey);
        card.mac[4] = quint8(0x40 + c / 256);
        cards.push_back(card);
    }
    Rig rig(*net, cards, 50);
    if (!net->waitUntil([&] { return rig.project->panelCount() == 200; }, 30000))
        return state.SkipWithError("the cards were not discovered");
    net->pump(200);
    int commits = 0;
    Archive::ObjectTransponder progress(panelProgressRef.arrayId, panelProgressRef.objectId);
    QObject::connect(&progress, &Archive::ObjectTransponder::objectChanged, [&commits] { ++commits; });
    const QByteArray block(64 << 10, 'p');
    double seconds = 0;
    for (auto _ : state) {
        int done = 0;
        const TransactionCallback callback{[](const TransactionResult *r) { ++*static_cast<int *>(r->context); },
                                           &done};
        QElapsedTimer clock;
        clock.start();
        for (const SimulatedCard &card : cards) {
            auto buffer = std::make_unique<QBuffer>();
            buffer->setData(block);
            buffer->open(QIODevice::ReadOnly);
            std::unique_ptr<QIODevice> device = std::move(buffer);
            rig.controller->writeBlock(device, NodeAddress::fromMacAddress(card.mac, 0),
                                       PanelController::PanelImageBlock, 0, callback);
        }
        while (done < int(cards.size()))
            net->pump(0);
        seconds += double(clock.nsecsElapsed()) / 1e9;
        net->frames().clear();
    }
    state.counters["commitsPerSecond"] = seconds > 0 ? commits / seconds : 0;
}
BENCHMARK(progressCommits200)->UseRealTime()->Unit(benchmark::kSecond)->Iterations(1);

// A batch of one write to each of 2048 nodes (8 cards of 256), as the panel processor hands it
// over; the time of the call, to be read beside its 100 ms flush interval.
void writeBatch2048(benchmark::State &state)
{
    PanelTestNetwork *net = network();
    if (!net)
        return state.SkipWithError("needs root for a network namespace and veth pairs");
    std::vector<quint8> subs;
    for (int slot = 1; slot <= 255; ++slot)
        subs.push_back(quint8(slot));
    std::vector<SimulatedCard> cards;
    for (quint8 c = 1; c <= 8; ++c)
        cards.push_back(testCard(c, 4, 0, PanelKey, subs, SubKey));
    Rig rig(*net, cards, 1000);
    if (!net->waitUntil([&] { return rig.project->panelCount() == 2048; }, 30000))
        return state.SkipWithError("the cards were not discovered");
    ParameterWriteList batch;
    for (const NodeAddress &node : rig.controller->nodeAddresses())
        batch[node].push_back({PID(700, 0), QByteArray::fromHex("012c")});
    for (auto _ : state) {
        benchmark::DoNotOptimize(rig.controller->writeParameterList(batch, false));
        state.PauseTiming();
        net->waitUntil([&] { return rig.controller->outstandingDestinations() == 0; }, 30000);
        net->frames().clear();
        state.ResumeTiming();
    }
    state.counters["nodes"] = double(batch.size());
}
BENCHMARK(writeBatch2048)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// From the first announcement round of 200 cards to 200 project panels.
void discover200Cards(benchmark::State &state)
{
    PanelTestNetwork *net = network();
    if (!net)
        return state.SkipWithError("needs root for a network namespace and veth pairs");
    std::vector<SimulatedCard> cards;
    for (int c = 0; c < 200; ++c) {
        SimulatedCard card = testCard(quint8(c), 4, 0, PanelKey);
        card.mac[4] = quint8(0x40 + c / 256);
        cards.push_back(card);
    }
    for (auto _ : state) {
        state.PauseTiming();
        Rig rig(*net, cards, 1000000);
        state.ResumeTiming();
        for (size_t c = 0; c < cards.size(); ++c)
            net->announce(c);
        net->waitUntil([&] { return rig.project->panelCount() == 200; }, 30000);
        state.PauseTiming();
        net->frames().clear();
        rig.controller.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(discover200Cards)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
