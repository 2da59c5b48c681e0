// The whole program with a wall, as a show starts: the time from starting corvane-app on the
// simulated unit until every card of the show-sized demo wall (208 cards on four ports) is
// assigned its fixture, beside the same for the small demo wall (four cards on one port). The
// cards are played by corvane-panel-sim on a namespace network; the program places the panels it
// discovers (CORVANE_E2E_PLACE_PANELS). Needs root; without it the benchmarks report an error.
#include "main/management_app_local/tests/E2ePanelsSupport.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <chrono>

#include <unistd.h>

namespace {

using namespace e2e_panels;

struct Wall
{
    const char *file;
    int ports;
};

// The template keys of the wall's cards' first nodes ("0ca10101": manufacturer, family, product)
// and how many cards the simulator reports assigned once the program has bound them: those of a
// known type that speak protocol version 4 (it reports no assignment for the older versions).
int assignableCards(const QString &wallFile, std::vector<FixTemplateKey> *keys)
{
    QFile file(wallFile);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QJsonArray cards = QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("cards")).toArray();
    int assignable = 0;
    for (const QJsonValue &card : cards) {
        const QString key = card.toObject()
                                .value(QStringLiteral("nodes"))
                                .toArray()
                                .at(0)
                                .toObject()
                                .value(QStringLiteral("template"))
                                .toString();
        const quint32 value = key.toUInt(nullptr, 16);
        const quint16 maker = quint16(value >> 16);
        if (maker == 0x032C) // the wall's hub type, which the demo pack does not describe
            continue;
        const bool current = card.toObject().value(QStringLiteral("version")).toInt() >= 4;
        const FixTemplateKey fixtureKey(quint8(value), quint8(value >> 8), maker);
        if (std::find(keys->begin(), keys->end(), fixtureKey) == keys->end())
            keys->push_back(fixtureKey);
        assignable += current ? 1 : 0;
    }
    return assignable;
}

void startToAllAssigned(benchmark::State &state, const Wall &wall)
{
    if (geteuid() != 0) {
        state.SkipWithError("needs root for network namespaces and veth pairs");
        return;
    }
    const QString wallFile = QStringLiteral(CORVANE_SOURCE_DIR "/panel_comms/simulator/walls/") + wall.file;
    std::vector<FixTemplateKey> keys;
    const int expected = assignableCards(wallFile, &keys);
    int assigned = 0;
    for (auto _ : state) {
        NetworkNamespace unit(QStringLiteral("corvane-bench-unit"));
        PanelNetwork network(unit, wall.ports);
        PanelSimulatorProcess cards;
        UnitProgram program;
        if (!network.isValid() || !cards.start(network, wallFile) || !program.addBuiltInPack(keys)) {
            state.SkipWithError("no panel network");
            break;
        }
        QProcessEnvironment hooks;
        hooks.insert(QStringLiteral("CORVANE_PROJECT_AT_START"), QStringLiteral("wall"));
        hooks.insert(QStringLiteral("CORVANE_E2E_PLACE_PANELS"), QStringLiteral("1"));
        const auto start = std::chrono::steady_clock::now();
        if (!program.start(unit, 7, hooks)) {
            state.SkipWithError("the program did not start");
            break;
        }
        QElapsedTimer waited;
        waited.start();
        assigned = 0;
        while (assigned < expected && waited.elapsed() < 120000 && program.isRunning()) {
            assigned = 0;
            for (const auto &card : cards.cards())
                assigned += card.assigned ? 1 : 0;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        const auto end = std::chrono::steady_clock::now();
        if (assigned < expected) {
            for (const auto &card : cards.cards())
                if (!card.assigned)
                    std::fprintf(stderr, "unassigned: %s requests %d assignments %d\n", qPrintable(card.mac),
                                 card.requests, card.assignments);
            std::fprintf(stderr, "%s\n", qPrintable(program.output().right(3000)));
            program.terminate();
            state.SkipWithError(qPrintable(QStringLiteral("%1 of %2 cards assigned").arg(assigned).arg(expected)));
            break;
        }
        program.terminate();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    state.counters["assigned_cards"] = double(expected);
}

void BM_ShowWallStartToAllAssigned(benchmark::State &state)
{
    startToAllAssigned(state, {"show.json", 4});
}
BENCHMARK(BM_ShowWallStartToAllAssigned)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SmallWallStartToAllAssigned(benchmark::State &state)
{
    startToAllAssigned(state, {"small.json", 1});
}
BENCHMARK(BM_SmallWallStartToAllAssigned)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
