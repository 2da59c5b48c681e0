// The whole program with a wall, as a show starts: the time from starting corvane-app on the
// simulated unit until every card of the show-sized demo wall (208 cards on four ports) is
// assigned its fixture, beside the same for the small demo wall (four cards on one port). The
// cards are played by corvane-panel-sim on a namespace network; the program places the panels it
// discovers (CORVANE_E2E_PLACE_PANELS). Then, on the show wall with every card assigned, a
// management client moves a card-bound fixture through its replica of the project database, and
// the time until the simulated board holds the changed panel descriptor (its decoder's tables,
// written by CORVANE_E2E_DESCRIPTOR_FILE) is taken, beside the same client's processor status
// request and its answer. Needs root; without it the benchmarks report an error.
#include "bench/ManualTimes.h"
#include "bench/management_app_local/WallReplica.h"
#include "bench/video_engine/EngineAloneTicks.h"
#include "management_app_local/tests/E2eClientSupport.h"
#include "management_app_local/tests/E2ePanelsSupport.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include <unistd.h>

namespace {

using namespace e2e_panels;

struct Wall
{
    const char *file;
    int ports;
};

void startToAllAssigned(benchmark::State &state, const Wall &wall)
{
    if (geteuid() != 0) {
        state.SkipWithError("needs root for network namespaces and veth pairs");
        return;
    }
    const QString wallFile = QStringLiteral(CORVANE_SOURCE_DIR "/4_engine/panel_simulator/walls/") + wall.file;
    std::vector<FixTemplateKey> keys;
    const int expected = wall_replica::assignableCards(wallFile, &keys);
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

// ---- A client on the show wall ----

constexpr int MoveIterations = 50;
constexpr int BoardTimeoutMs = 5000;
// The period of the engine's tick statistics in the program's log.
constexpr int StatusWindowMs = 5000;
// A client editing at 20 commands per second.
constexpr int EditIntervalMs = 50;
constexpr quint32 ProcessorStatusRequest = 152;
constexpr quint32 ProcessorStatusResponse = 153;

// The show wall with every card assigned and a management client connected; made by the first
// benchmark that needs it and kept for the next, so that both time the same client.
class ShowWallSession
{
public:
    ShowWallSession() : unit(QStringLiteral("corvane-bench-unit")), network(unit, 4) { m_error = start(); }

    const QString &error() const { return m_error; }

    // The change of the fixture's place to (x, y) committed through the replica.
    bool commitPlace(double x, double y) { return wall_replica::commitPlace(*client, database, fixture, x, y); }

    // Whether the board's tables hold the fixture's card at (x, y).
    bool boardShows(int x, int y) const
    {
        const std::optional<BoardTables> tables = readBoardTables(descriptorFile);
        if (!tables)
            return false;
        return std::any_of(tables->descriptors.begin(), tables->descriptors.end(),
                           [&](const BoardDescriptor &d) { return d.card == fixture.card && d.x == x && d.y == y; });
    }

    // Reads what the unit sends (answering its heartbeats) for about a millisecond.
    void serviceClient()
    {
        e2e_client::Frame frame;
        client->nextFrame(frame, 1);
    }

    NetworkNamespace unit;
    PanelNetwork network;
    PanelSimulatorProcess cards;
    UnitProgram program;
    QString descriptorFile;
    std::unique_ptr<e2e_client::ManagementClient> client;
    QUuid database;
    wall_replica::BoundFixture fixture;

private:
    QString start();
    bool readFixture(quint32 index);

    QString m_error;
};

QString ShowWallSession::start()
{
    if (geteuid() != 0)
        return QStringLiteral("needs root for network namespaces and veth pairs");
    const QString wallFile = QStringLiteral(CORVANE_SOURCE_DIR "/4_engine/panel_simulator/walls/show.json");
    std::vector<FixTemplateKey> keys;
    const int expected = wall_replica::assignableCards(wallFile, &keys);
    if (!network.isValid() || !cards.start(network, wallFile) || !program.addBuiltInPack(keys))
        return QStringLiteral("no panel network");
    descriptorFile = program.folder() + QStringLiteral("/descriptors.txt");
    QProcessEnvironment hooks;
    hooks.insert(QStringLiteral("CORVANE_PROJECT_AT_START"), QStringLiteral("wall"));
    hooks.insert(QStringLiteral("CORVANE_E2E_PLACE_PANELS"), QStringLiteral("1"));
    hooks.insert(QStringLiteral("CORVANE_E2E_DESCRIPTOR_FILE"), descriptorFile);
    hooks.insert(QStringLiteral("CORVANE_STATUS_LOG_SECONDS"), QString::number(StatusWindowMs / 1000));
    if (!program.start(unit, 7, hooks))
        return QStringLiteral("the program did not start");

    // Every assignable card assigned, and a descriptor for each on the board.
    QElapsedTimer waited;
    waited.start();
    auto ready = [&] {
        int assigned = 0;
        for (const auto &card : cards.cards())
            assigned += card.assigned ? 1 : 0;
        const std::optional<BoardTables> tables = readBoardTables(descriptorFile);
        return assigned >= expected && tables && int(tables->descriptors.size()) >= expected;
    };
    while (!ready()) {
        if (waited.elapsed() > 180000 || !program.isRunning())
            return QStringLiteral("the wall was not assigned and on the board in time");
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }

    const uint16_t port = program.waitForManagementPort(60000);
    if (port == 0)
        return QStringLiteral("no management port");
    {
        EnteredNamespace inUnit(unit);
        if (!inUnit.isEntered())
            return QStringLiteral("the unit's namespace cannot be entered");
        client = std::make_unique<e2e_client::ManagementClient>(port);
    }
    const int result = client->connect();
    if (result != e2e_client::Accepted && result != e2e_client::AcceptedWithHardwareError)
        return QStringLiteral("the client was not admitted (%1)").arg(result);
    QString why;
    const std::optional<QUuid> saved = wall_replica::saveProjectAs(*client, QStringLiteral("bench-wall.zvb"), &why);
    if (!saved) {
        return why;
    }
    database = *saved;
    // The first fixture of a receiver card (the distribution unit's is of another kind).
    constexpr quint32 SlotsLookedAt = 16;
    quint32 slot = 0;
    while (slot < SlotsLookedAt && !readFixture(slot))
        ++slot;
    if (slot == SlotsLookedAt)
        return QStringLiteral("no card-bound panel fixture among the first slots");
    return QString();
}

// The fixture of the slot as the unit holds it, when it is bound to a card and on the board.
bool ShowWallSession::readFixture(quint32 index)
{
    const std::optional<wall_replica::ReplicaObject> object =
        wall_replica::readObject(*client, database, e2e_client::replication::FixtureArray, index);
    const std::optional<wall_replica::BoundFixture> bound = object ? wall_replica::boundFixture(*object) : std::nullopt;
    if (!bound) {
        return false;
    }
    fixture = *bound;
    return boardShows(int(fixture.x), int(fixture.y));
}

std::unique_ptr<ShowWallSession> &showWall()
{
    static std::unique_ptr<ShowWallSession> session;
    return session;
}

ShowWallSession *startedShowWall(benchmark::State &state)
{
    if (!showWall())
        showWall() = std::make_unique<ShowWallSession>();
    if (!showWall()->error().isEmpty()) {
        state.SkipWithError(qPrintable(showWall()->error()));
        return nullptr;
    }
    return showWall().get();
}

void BM_ShowWallClientMoveToBoardDescriptor(benchmark::State &state)
{
    ShowWallSession *session = startedShowWall(state);
    if (!session)
        return;
    ManualTimes times(state);
    int moves = 0;
    // The engine takes a change at its next 40 ms tick: each move is made at a point of the period
    // of its own (after a pause of 0 to 39 ms), not in step with the ticks.
    std::minstd_rand phases(90);
    for (auto _ : state) {
        QElapsedTimer paused;
        paused.start();
        const int pauseMs = std::uniform_int_distribution<int>(0, 39)(phases);
        while (paused.elapsed() < pauseMs)
            session->serviceClient();
        // A pixel to the right and back again.
        const double x = session->fixture.x + (moves++ % 2 == 0 ? 1.0 : 0.0);
        const auto start = std::chrono::steady_clock::now();
        if (!session->commitPlace(x, session->fixture.y)) {
            state.SkipWithError("the client's commit was not sent");
            break;
        }
        QElapsedTimer waited;
        waited.start();
        bool shown = false;
        while (!(shown = session->boardShows(int(x), int(session->fixture.y))) && waited.elapsed() < BoardTimeoutMs)
            session->serviceClient();
        const auto end = std::chrono::steady_clock::now();
        if (!shown) {
            state.SkipWithError("the move did not reach the board's descriptors");
            break;
        }
        times.add(start, end);
    }
}
BENCHMARK(BM_ShowWallClientMoveToBoardDescriptor)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(MoveIterations);

void BM_ShowWallClientStatusRoundTrip(benchmark::State &state)
{
    ShowWallSession *session = startedShowWall(state);
    if (!session)
        return;
    ManualTimes times(state);
    for (auto _ : state) {
        e2e_client::Frame frame;
        const auto start = std::chrono::steady_clock::now();
        if (!session->client->send(ProcessorStatusRequest) ||
            !session->client->waitFor(ProcessorStatusResponse, frame, BoardTimeoutMs)) {
            state.SkipWithError("no processor status answer");
            break;
        }
        const auto end = std::chrono::steady_clock::now();
        times.add(start, end);
    }
}
BENCHMARK(BM_ShowWallClientStatusRoundTrip)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(MoveIterations);

// ---- The engine's ticks under edits, beside the engine alone ----

constexpr int TickWindows = 10;
// The engine alone for as long as one window of the wall: 5 s of 40 ms ticks.
constexpr int EngineAloneMoves = StatusWindowMs / 40;
constexpr double EnginePeriodMs = 40.0;

// One window's tick work: median, 99th percentile (nearest rank) and longest, in ms, and the ticks
// over the period.
struct WindowFigures
{
    double median = 0;
    double p99 = 0;
    double longest = 0;
    double overruns = 0;
};

struct TickComparison
{
    std::vector<WindowFigures> editing;
    std::vector<WindowFigures> silent;
    std::vector<WindowFigures> alone;
    int edits = 0;
    qint64 editingMs = 0; // the time the client edited, over the partial windows too
    QString error;
};

// The program's tick statistics over one whole window (its log line "Engine ticks: ... work median
// ... ms, 99th percentile ... ms, longest ... ms, N over the"), with the client moving its fixture
// back and forth at 20 commands per second or silent. The window under way when this starts is
// partial: the next line ends it, and the line after that is the one measured.
std::optional<WindowFigures> wallWindow(ShowWallSession &session, bool editing, int *edits, qint64 *editingMs,
                                        QString *error)
{
    static const QRegularExpression statistics(QStringLiteral(
        "work median ([0-9.]+) ms, 99th percentile ([0-9.]+) ms, longest ([0-9.]+) ms, (\\d+) over the"));
    // Lines logged before this point belong to no window of this one: they are read and passed
    // over.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    while (session.program.waitForLine(statistics, 0)) { }
    QElapsedTimer window;
    window.start();
    int made = 0;
    int lines = 0;
    std::optional<QRegularExpressionMatch> found;
    while (lines < 2 && window.elapsed() < 3 * StatusWindowMs) {
        if (editing && window.elapsed() >= qint64(made) * EditIntervalMs) {
            const double x = session.fixture.x + (made++ % 2 == 0 ? 1.0 : 0.0);
            if (!session.commitPlace(x, session.fixture.y)) {
                *error = QStringLiteral("the client's commit was not sent");
                return std::nullopt;
            }
        }
        session.serviceClient();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        if ((found = session.program.waitForLine(statistics, 0)))
            ++lines;
    }
    if (lines < 2 || !found) {
        *error = QStringLiteral("no whole window of the engine's tick statistics");
        return std::nullopt;
    }
    *edits += made;
    if (editing)
        *editingMs += window.elapsed();
    return WindowFigures{found->captured(1).toDouble(), found->captured(2).toDouble(), found->captured(3).toDouble(),
                         found->captured(4).toDouble()};
}

// The engine alone in this process over as many ticks as a window holds, one of 2048 fixtures
// moved each tick, with the figures the program logs. The client answers the unit's heartbeats
// between the moves.
std::optional<WindowFigures> engineAloneWindow(ShowWallSession &session, QString *error)
{
    engine_alone::Run run = engine_alone::ticksWith2048FixturesOneMoved(EngineAloneMoves, [&session] {
        session.serviceClient();
        return true;
    });
    if (!run.error.empty() || run.workMs.empty()) {
        *error = QString::fromStdString(run.error.empty() ? "the engine alone did not tick" : run.error);
        return std::nullopt;
    }
    std::vector<double> &work = run.workMs;
    std::sort(work.begin(), work.end());
    const size_t count = work.size();
    WindowFigures figures;
    figures.median = work[(count * 50 + 99) / 100 - 1];
    figures.p99 = work[(count * 99 + 99) / 100 - 1];
    figures.longest = work.back();
    figures.overruns = double(work.end() - std::upper_bound(work.begin(), work.end(), EnginePeriodMs));
    return figures;
}

// The windows of the three, measured once and interleaved: a window of edits, the engine alone,
// a silent window, and again, so that a slow moment of a shared machine falls on all three alike.
const TickComparison &tickComparison(ShowWallSession &session)
{
    static std::optional<TickComparison> measured;
    if (measured)
        return *measured;
    measured.emplace();
    TickComparison &c = *measured;
    for (int w = 0; w < TickWindows && c.error.isEmpty(); ++w) {
        int edits = 0;
        const std::optional<WindowFigures> editing = wallWindow(session, true, &edits, &c.editingMs, &c.error);
        const std::optional<WindowFigures> alone = editing ? engineAloneWindow(session, &c.error) : std::nullopt;
        const std::optional<WindowFigures> silent =
            alone ? wallWindow(session, false, &edits, &c.editingMs, &c.error) : std::nullopt;
        if (!silent)
            break;
        c.editing.push_back(*editing);
        c.alone.push_back(*alone);
        c.silent.push_back(*silent);
        c.edits += edits;
    }
    return c;
}

double medianOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// One iteration per window (5 s each); the counters: the median over the windows of their medians
// (median_ms) and 99th percentiles (p99_ms) with the worst window's (p99_worst_ms), the longest
// tick of all (max_ms) and the ticks over the period in all (overruns).
void reportWindows(benchmark::State &state, const std::vector<WindowFigures> TickComparison::*which)
{
    ShowWallSession *session = startedShowWall(state);
    if (!session)
        return;
    const TickComparison &c = tickComparison(*session);
    if (!c.error.isEmpty() || int((c.*which).size()) < TickWindows) {
        state.SkipWithError(qPrintable(c.error.isEmpty() ? QStringLiteral("too few windows") : c.error));
        return;
    }
    const std::vector<WindowFigures> &windows = c.*which;
    for (auto _ : state)
        state.SetIterationTime(double(StatusWindowMs) / 1000.0);
    std::vector<double> medians, p99s;
    double longest = 0, overruns = 0, worstP99 = 0;
    for (const WindowFigures &w : windows) {
        medians.push_back(w.median);
        p99s.push_back(w.p99);
        worstP99 = std::max(worstP99, w.p99);
        longest = std::max(longest, w.longest);
        overruns += w.overruns;
    }
    state.counters["median_ms"] = medianOf(medians);
    state.counters["p99_ms"] = medianOf(p99s);
    state.counters["p99_worst_ms"] = worstP99;
    state.counters["max_ms"] = longest;
    state.counters["overruns"] = overruns;
    state.counters["windows"] = double(windows.size());
    if (which == &TickComparison::editing)
        state.counters["edits_per_s"] = c.edits * 1000.0 / double(std::max<qint64>(1, c.editingMs));
}

void BM_ShowWallTickWorkWhileAClientEdits(benchmark::State &state)
{
    reportWindows(state, &TickComparison::editing);
}
BENCHMARK(BM_ShowWallTickWorkWhileAClientEdits)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(TickWindows);

void BM_ShowWallTickWorkWithoutEdits(benchmark::State &state)
{
    reportWindows(state, &TickComparison::silent);
}
BENCHMARK(BM_ShowWallTickWorkWithoutEdits)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(TickWindows);

void BM_EngineAloneTickWork(benchmark::State &state)
{
    reportWindows(state, &TickComparison::alone);
}
BENCHMARK(BM_EngineAloneTickWork)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(TickWindows);

} // namespace

int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (showWall()) {
        if (showWall()->client)
            showWall()->client->disconnect();
        showWall()->program.terminate();
        showWall().reset();
    }
    benchmark::Shutdown();
    return 0;
}
