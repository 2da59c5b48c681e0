// The whole unit soaked as a show uses it, for ten minutes by default (CORVANE_SOAK_SECONDS, 60
// to 86400, sets another length): corvane-app on the simulated unit with the show-sized demo wall
// (208 cards on four ports, played by corvane-panel-sim), its window up on the vnc platform, and
// around it:
// - an operator at the window through its VNC server: a click on the canvas, select all, a move
//   by an arrow key, undo, redo, one step every 250 ms;
// - a management client editing at 20 commands per second: moves of a card-bound fixture through
//   its replica of the project and processor status requests. The unit suspends local editing
//   while a client holds it, so the two take turns: the client for 30 s of every minute, the
//   operator for the other 30 s. The client's first turn switches control over IP on, as its
//   settings do;
// - a remote controller polling and setting the output brightness through the web server at 50
//   requests per second, all the time;
// - cards leaving and coming back every 15 s, in turn at the ends of the four chains: one falls
//   silent for 10 s, the next is taken away and put back as a new card 10 s later.
// The figures: the engine's ticks over the 40 ms period (the program's tick statistics, logged
// every 5 s), the program's errors beyond a first start's own, its resident memory after the
// first minute and at the end, and what the peers saw. Needs root (network namespaces).
#include "bench/management_app_local/WallReplica.h"
#include "bench/soak/SoakPeers.h"
#include "management_app_local/tests/E2eClientSupport.h"
#include "management_app_local/tests/E2ePanelsSupport.h"
#include "management_app_local/tests/E2eSupport.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include <unistd.h>

namespace {

using namespace e2e_panels;
using namespace soak_bench;

constexpr int DefaultSoakSeconds = 600;
constexpr int StatusLogSeconds = 5;
constexpr qint64 CycleMs = 60000;
constexpr qint64 ClientTurnMs = 30000;
constexpr qint64 CommandPeriodMs = 50;
constexpr int WebRequestsPerSecond = 50;
constexpr qint64 OperatorStepMs = 250;
constexpr qint64 ChurnPeriodMs = 15000;
constexpr qint64 AwayMs = 10000;
// Announcement rounds of the simulator (200 ms each) for 10 s.
constexpr int SilentRounds = 50;
constexpr qint64 SteadyAfterMs = 60000;
constexpr quint16 VncPort = 5900;
constexpr uint16_t ProcessorStatusRequest = 152;
constexpr uint16_t ProcessorStatusResponse = 153;
// The wall's chain ends (linkB none), one on each port.
constexpr int ChainEnds[] = {51, 103, 155, 206};
constexpr quint32 SlotsLookedAt = 16;

int soakSeconds()
{
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("CORVANE_SOAK_SECONDS", &ok);
    return ok && seconds >= 60 && seconds <= 86400 ? seconds : DefaultSoakSeconds;
}

qint64 residentKb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    static const QRegularExpression rss(QStringLiteral("^VmRSS:\\s+(\\d+) kB"), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = rss.match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toLongLong() : 0;
}

// The engine's tick statistics over the soak, from the program's lines "Engine ticks: N in S s,
// work median M ms, 99th percentile P ms, longest L ms, K over the 40 ms period".
struct TickFigures
{
    int windows = 0;
    qint64 ticks = 0;
    qint64 overruns = 0;
    double longestMs = 0.0;
    double worstP99Ms = 0.0;
    std::vector<double> medians;
};

// The program's output read line by line as it grows: its tick statistics (once the soak runs)
// and the lines that report an error other than those of every first start of a simulated unit
// (no settings stored yet, no system log daemon).
class LogReader
{
public:
    void read(const QString &output, bool soaking)
    {
        static const QRegularExpression ticks(
            QStringLiteral(R"(Engine ticks: (\d+) in [0-9.]+ s, work median ([0-9.]+) ms, 99th percentile ([0-9.]+) )"
                           R"(ms, longest ([0-9.]+) ms, (\d+) over the)"));
        static const QRegularExpression error(QStringLiteral(
            R"(Log\[(error|critical|alert|emergency)\]|Error .* at line \d+|QObject::|QSocketNotifier:|QThread:|ASSERT)"));
        static const QRegularExpression expected(QStringLiteral(
            R"(Failed to load new or old format properties file|Issues found when loading notifications )"
            R"(settings|Could not run "(killall )?syslogd")"));
        int end = 0;
        while ((end = output.indexOf(QLatin1Char('\n'), m_from)) >= 0) {
            const QString line = output.mid(m_from, end - m_from);
            m_from = end + 1;
            if (error.match(line).hasMatch() && !expected.match(line).hasMatch()) {
                unexpected << line;
            }
            const QRegularExpressionMatch match = ticks.match(line);
            if (!soaking || !match.hasMatch()) {
                continue;
            }
            ++figures.windows;
            figures.ticks += match.captured(1).toLongLong();
            figures.medians.push_back(match.captured(2).toDouble());
            figures.worstP99Ms = std::max(figures.worstP99Ms, match.captured(3).toDouble());
            figures.longestMs = std::max(figures.longestMs, match.captured(4).toDouble());
            figures.overruns += match.captured(5).toLongLong();
        }
    }

    TickFigures figures;
    QStringList unexpected;

private:
    int m_from = 0;
};

// A card of the wall file as the simulator's add command takes it.
QString cardJson(const QString &wallFile, int index)
{
    QFile file(wallFile);
    if (!file.open(QIODevice::ReadOnly)) {
        return QString();
    }
    const QJsonObject card =
        QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("cards")).toArray().at(index).toObject();
    return QString::fromUtf8(QJsonDocument(card).toJson(QJsonDocument::Compact));
}

// The soak's running parts and what they counted.
class Soak
{
public:
    Soak() : m_unit(QStringLiteral("corvane-soak-unit")), m_network(m_unit, 4) { }

    // Everything up to the wall assigned and the operator connected; the reason when it failed.
    QString start();
    // The soak for the time; the reason when it could not go on.
    QString run(qint64 soakMs);
    // Counters and the report on standard error.
    void report(benchmark::State &state, qint64 soakMs);
    void stop();

private:
    QString startClientTurn(int turn);
    QString endClientTurn();
    QString clientStep(qint64 atMs);
    bool operatorStep();
    QString churn();
    QString bringCardBack();
    int assignedCards();
    void readLog(bool soaking) { m_log.read(m_program.output(), soaking); }

    NetworkNamespace m_unit;
    PanelNetwork m_network;
    PanelSimulatorProcess m_cards;
    UnitProgram m_program;
    VncOperator m_operator;
    WebController m_web;
    QString m_wallFile = QStringLiteral(CORVANE_SOURCE_DIR "/4_engine/panel_simulator/walls/show.json");
    int m_expectedCards = 0;
    uint16_t m_managementPort = 0;
    LogReader m_log;

    // The client's turn.
    std::unique_ptr<e2e_client::ManagementClient> m_client;
    QUuid m_database;
    wall_replica::BoundFixture m_fixture;
    double m_homeX = 0.0;
    qint64 m_turnStartMs = 0;
    int m_turnCommands = 0;
    std::optional<double> m_lastClientX;
    bool m_webStarted = false;

    // The operator's turn.
    int m_operatorSteps = 0;
    int m_operatorStepsThisTurn = 0;
    int m_operatorTurn = 0;

    // The cards' churn: which chain end comes next, the one taken away and when it comes back.
    int m_churnTurn = 0;
    int m_chainEnds[4] = {ChainEnds[0], ChainEnds[1], ChainEnds[2], ChainEnds[3]};
    int m_awaySlot = -1;
    qint64 m_awayUntilMs = 0;
    QString m_awayCard;
    QString m_awayMac;

    // Counts.
    int m_clientTurns = 0;
    int m_clientCommands = 0;
    int m_statusRequests = 0;
    int m_statusAnswers = 0;
    qint64 m_clientMs = 0;
    int m_operatorMovesSeen = 0;
    int m_operatorTurnsChecked = 0;
    int m_cardsSilenced = 0;
    int m_cardsReplaced = 0;
    int m_assignedAtEnd = 0;
    qint64 m_steadyKb = 0;
    qint64 m_endKb = 0;
    // The resident memory at the end of each minute, for the shape of its growth.
    std::vector<qint64> m_residentByMinute;
    QElapsedTimer m_clock;
    qint64 m_soakMs = 0;
};

int Soak::assignedCards()
{
    int assigned = 0;
    for (const auto &card : m_cards.cards()) {
        assigned += card.assigned ? 1 : 0;
    }
    return assigned;
}

QString Soak::start()
{
    if (geteuid() != 0) {
        return QStringLiteral("needs root for network namespaces and veth pairs");
    }
    std::vector<FixTemplateKey> keys;
    m_expectedCards = wall_replica::assignableCards(m_wallFile, &keys);
    if (!m_network.isValid() || !m_cards.start(m_network, m_wallFile) || !m_program.addBuiltInPack(keys)) {
        return QStringLiteral("no panel network: ") + m_network.error();
    }
    QProcessEnvironment hooks;
    hooks.insert(QStringLiteral("CORVANE_PROJECT_AT_START"), QStringLiteral("soak-wall"));
    hooks.insert(QStringLiteral("CORVANE_E2E_PLACE_PANELS"), QStringLiteral("1"));
    hooks.insert(QStringLiteral("CORVANE_STATUS_LOG_SECONDS"), QString::number(StatusLogSeconds));
    hooks.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("vnc:size=1280x800:port=%1").arg(VncPort));
    if (!m_program.start(m_unit, 7, hooks)) {
        return QStringLiteral("the program did not start");
    }
    QElapsedTimer waited;
    waited.start();
    while (assignedCards() < m_expectedCards) {
        if (waited.elapsed() > 180000 || !m_program.isRunning()) {
            return QStringLiteral("%1 of %2 cards assigned").arg(assignedCards()).arg(m_expectedCards);
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    m_managementPort = m_program.waitForManagementPort(60000);
    if (m_managementPort == 0) {
        return QStringLiteral("no management port");
    }
    if (!m_operator.connect(m_unit, VncPort, 60000)) {
        return m_operator.error();
    }
    readLog(false);
    return QString();
}

QString Soak::startClientTurn(int turn)
{
    {
        EnteredNamespace inUnit(m_unit);
        if (!inUnit.isEntered()) {
            return QStringLiteral("the unit's namespace cannot be entered");
        }
        m_client = std::make_unique<e2e_client::ManagementClient>(m_managementPort);
    }
    // The last turn's client may not be gone for the unit yet.
    const int result = m_client->connectAfterOtherLeft();
    if (result != e2e_client::Accepted && result != e2e_client::AcceptedWithHardwareError) {
        return QStringLiteral("the client was not admitted (%1)").arg(result);
    }
    QString why;
    const std::optional<QUuid> database =
        wall_replica::saveProjectAs(*m_client, QStringLiteral("soak-%1.zvb").arg(turn), &why);
    if (!database) {
        return why;
    }
    m_database = *database;
    if (!m_webStarted) {
        quint16 webPort = 0;
        if (!wall_replica::enableIpControl(*m_client, m_database, &webPort)) {
            return QStringLiteral("control over IP could not be switched on");
        }
        const bool listening = pumpEventsUntil(
            [&] {
                const std::set<uint16_t> ports = e2e::listeningPorts(m_program.pid());
                return ports.count(webPort) > 0 || !m_program.isRunning();
            },
            60000);
        if (!listening || !m_program.isRunning()) {
            return QStringLiteral("the web server does not listen on port %1").arg(webPort);
        }
        m_web.start(m_unit, webPort, WebRequestsPerSecond);
        m_webStarted = true;
    }
    quint32 slot = 0;
    std::optional<wall_replica::BoundFixture> found;
    for (; slot < SlotsLookedAt && !found; ++slot) {
        const std::optional<wall_replica::ReplicaObject> object =
            wall_replica::readObject(*m_client, m_database, e2e_client::replication::FixtureArray, slot);
        found = object ? wall_replica::boundFixture(*object) : std::nullopt;
    }
    if (!found) {
        return QStringLiteral("no card-bound panel fixture among the first slots");
    }
    m_fixture = *found;
    // The operator moved every fixture since the last turn: this one is elsewhere.
    if (m_lastClientX && m_operatorStepsThisTurn > 0) {
        ++m_operatorTurnsChecked;
        m_operatorMovesSeen += m_fixture.x != *m_lastClientX ? 1 : 0;
    }
    m_homeX = m_fixture.x;
    m_turnStartMs = m_clock.elapsed();
    m_turnCommands = 0;
    ++m_clientTurns;
    return QString();
}

QString Soak::clientStep(qint64 atMs)
{
    e2e_client::Frame frame;
    for (int frames = 0; frames < 32 && m_client->nextFrame(frame, 1); ++frames) {
        m_statusAnswers += frame.type == ProcessorStatusResponse ? 1 : 0;
    }
    if (!m_client->isConnected()) {
        return QStringLiteral("the unit dropped the management client");
    }
    if (atMs - m_turnStartMs < qint64(m_turnCommands) * CommandPeriodMs) {
        return QString();
    }
    // A pixel to the right and back, between status requests.
    bool sent = false;
    if (m_turnCommands % 2 == 0) {
        const double x = m_homeX + (m_turnCommands % 4 == 0 ? 1.0 : 0.0);
        sent = wall_replica::commitPlace(*m_client, m_database, m_fixture, x, m_fixture.y);
    } else {
        sent = m_client->send(ProcessorStatusRequest);
        ++m_statusRequests;
    }
    if (!sent) {
        return QStringLiteral("the client's command was not sent");
    }
    ++m_turnCommands;
    ++m_clientCommands;
    return QString();
}

QString Soak::endClientTurn()
{
    // Home again, every status request answered, and gone as a client goes.
    if (!wall_replica::commitPlace(*m_client, m_database, m_fixture, m_homeX, m_fixture.y)) {
        return QStringLiteral("the client's last move was not sent");
    }
    QElapsedTimer waited;
    waited.start();
    e2e_client::Frame frame;
    while (m_statusAnswers < m_statusRequests && waited.elapsed() < 10000 && m_client->isConnected()) {
        if (m_client->nextFrame(frame, 100)) {
            m_statusAnswers += frame.type == ProcessorStatusResponse ? 1 : 0;
        }
    }
    m_clientMs += m_clock.elapsed() - m_turnStartMs;
    m_client->disconnect();
    m_client.reset();
    m_lastClientX = m_homeX;
    m_operatorStepsThisTurn = 0;
    ++m_operatorTurn;
    return QString();
}

bool Soak::operatorStep()
{
    // Each fifth step moves the selection: to the right in one turn, back to the left in the next.
    const quint32 arrow = m_operatorTurn % 2 == 1 ? KeyRight : KeyLeft;
    bool sent = false;
    switch (m_operatorSteps % 5) {
    case 0:
        sent = m_operator.click(m_operator.width() / 2, m_operator.height() / 2);
        break;
    case 1:
        sent = m_operator.chord({KeyControl}, KeyA);
        break;
    case 2:
        sent = m_operator.chord({}, arrow);
        break;
    case 3:
        sent = m_operator.chord({KeyControl}, KeyZ);
        break;
    default:
        sent = m_operator.chord({KeyControl, KeyShift}, KeyShiftedZ);
        break;
    }
    ++m_operatorSteps;
    ++m_operatorStepsThisTurn;
    return sent;
}

QString Soak::bringCardBack()
{
    bool ok = false;
    const QStringList answer = m_cards.control(QStringLiteral("add ") + m_awayCard);
    m_chainEnds[m_awaySlot] = answer.value(0).toInt(&ok);
    if (!ok) {
        return QStringLiteral("the simulator did not take the card back: ") + answer.join(QLatin1Char(' '));
    }
    std::fprintf(stderr, "%.1f s: card %s back as %d\n", double(m_clock.elapsed()) / 1000.0, qPrintable(m_awayMac),
                 m_chainEnds[m_awaySlot]);
    m_awaySlot = -1;
    ++m_cardsReplaced;
    return QString();
}

QString Soak::churn()
{
    const qint64 now = m_clock.elapsed();
    if (m_awaySlot >= 0 && now >= m_awayUntilMs) {
        return bringCardBack();
    }
    // No card leaves in the soak's last seconds: it could not come back within them.
    if (now < qint64(m_churnTurn + 1) * ChurnPeriodMs || m_soakMs - now < AwayMs + ChurnPeriodMs / 3) {
        return QString();
    }
    const int slot = m_churnTurn % 4;
    const int card = m_chainEnds[slot];
    if (m_churnTurn++ % 2 == 0) {
        const QStringList answer = m_cards.control(QStringLiteral("silence %1 %2").arg(card).arg(SilentRounds));
        if (answer.value(0) != QLatin1String("ok")) {
            return QStringLiteral("the simulator did not silence card %1").arg(card);
        }
        std::fprintf(stderr, "%.1f s: card %d silent\n", double(now) / 1000.0, card);
        ++m_cardsSilenced;
    } else if (m_awaySlot < 0) {
        m_awayCard = cardJson(m_wallFile, ChainEnds[slot]);
        m_awayMac = QJsonDocument::fromJson(m_awayCard.toUtf8()).object().value(QStringLiteral("mac")).toString();
        if (m_awayCard.isEmpty() || m_cards.control(QStringLiteral("remove %1").arg(card)).value(0) != "ok") {
            return QStringLiteral("the simulator did not take card %1 away").arg(card);
        }
        std::fprintf(stderr, "%.1f s: card %d (%s) away\n", double(now) / 1000.0, card, qPrintable(m_awayMac));
        m_awaySlot = slot;
        m_awayUntilMs = now + AwayMs;
    }
    return QString();
}

QString Soak::run(qint64 soakMs)
{
    m_soakMs = soakMs;
    m_clock.start();
    const qint64 steadyAtMs = std::min(SteadyAfterMs, soakMs / 2);
    qint64 nextOperatorMs = 0;
    qint64 nextLogReadMs = 0;
    int turn = 0;
    while (m_clock.elapsed() < soakMs) {
        const qint64 now = m_clock.elapsed();
        if (!m_program.isRunning()) {
            return QStringLiteral("the program ended during the soak");
        }
        const bool clientsTurn = now % CycleMs < ClientTurnMs && soakMs - now > 5000;
        QString failed;
        if (clientsTurn && !m_client) {
            failed = startClientTurn(turn++);
        } else if (!clientsTurn && m_client) {
            failed = endClientTurn();
        } else if (m_client) {
            failed = clientStep(now);
        } else {
            if (now >= nextOperatorMs) {
                if (!operatorStep()) {
                    return QStringLiteral("the VNC server dropped the operator");
                }
                nextOperatorMs = now + OperatorStepMs;
            }
            m_program.process().waitForReadyRead(2);
        }
        if (failed.isEmpty()) {
            failed = churn();
        }
        if (!failed.isEmpty()) {
            return failed;
        }
        if (!m_operator.drain()) {
            return QStringLiteral("the VNC server closed the operator's connection");
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        if (now >= nextLogReadMs) {
            readLog(true);
            nextLogReadMs = now + 1000;
        }
        if (m_steadyKb == 0 && now >= steadyAtMs) {
            m_steadyKb = residentKb(m_program.pid());
        }
        if (now >= qint64(m_residentByMinute.size() + 1) * 60000) {
            m_residentByMinute.push_back(residentKb(m_program.pid()));
        }
    }
    m_endKb = residentKb(m_program.pid());
    if (m_client) {
        const QString failed = endClientTurn();
        if (!failed.isEmpty()) {
            return failed;
        }
    }
    m_web.stop();
    // Every card back in the end.
    if (m_awaySlot >= 0) {
        const QString failed = bringCardBack();
        if (!failed.isEmpty()) {
            return failed;
        }
    }
    pumpEventsUntil([&] { return (m_assignedAtEnd = assignedCards()) >= m_expectedCards; }, 60000);
    readLog(true);
    return QString();
}

void Soak::report(benchmark::State &state, qint64 soakMs)
{
    const TickFigures &ticks = m_log.figures;
    const WebFigures web = m_web.figures();
    std::vector<double> medians = ticks.medians;
    std::sort(medians.begin(), medians.end());
    state.counters["tick_windows"] = ticks.windows;
    state.counters["ticks"] = double(ticks.ticks);
    state.counters["overruns"] = double(ticks.overruns);
    state.counters["tick_median_ms"] = medians.empty() ? 0.0 : medians[medians.size() / 2];
    state.counters["tick_p99_worst_ms"] = ticks.worstP99Ms;
    state.counters["tick_max_ms"] = ticks.longestMs;
    state.counters["unexpected_errors"] = m_log.unexpected.size();
    state.counters["rss_steady_kb"] = double(m_steadyKb);
    state.counters["rss_end_kb"] = double(m_endKb);
    state.counters["rss_growth_pct"] = m_steadyKb > 0 ? 100.0 * double(m_endKb - m_steadyKb) / double(m_steadyKb) : 0.0;
    state.counters["client_turns"] = m_clientTurns;
    state.counters["client_commands_per_s"] = m_clientCommands * 1000.0 / double(std::max<qint64>(1, m_clientMs));
    state.counters["status_unanswered"] = m_statusRequests - m_statusAnswers;
    state.counters["operator_steps"] = m_operatorSteps;
    state.counters["operator_turns_seen"] = m_operatorMovesSeen;
    state.counters["operator_turns_checked"] = m_operatorTurnsChecked;
    state.counters["web_requests"] = web.requests;
    state.counters["web_per_s"] = web.requests * 1000.0 / double(soakMs);
    state.counters["web_refused"] = web.refused;
    state.counters["web_failed"] = web.failed;
    state.counters["web_max_ms"] = web.longestMs;
    state.counters["cards_silenced"] = m_cardsSilenced;
    state.counters["cards_replaced"] = m_cardsReplaced;
    state.counters["cards_assigned_end"] = m_assignedAtEnd;
    state.counters["cards_expected"] = m_expectedCards;
    std::fprintf(stderr,
                 "Soak of %lld s: %lld ticks in %d windows, %lld over the 40 ms period, longest %.2f ms, worst 99th "
                 "percentile %.2f ms; resident memory %lld kB after %lld s, %lld kB at the end; client %d turns, %d "
                 "commands, %d of %d status requests answered; operator %d steps, moves seen in %d of %d turns; web "
                 "%d requests (%d answered, %d refused, %d failed, longest %.1f ms); cards %d silenced, %d replaced, "
                 "%d of %d assigned at the end\n",
                 (long long)(soakMs / 1000), (long long)ticks.ticks, ticks.windows, (long long)ticks.overruns,
                 ticks.longestMs, ticks.worstP99Ms, (long long)m_steadyKb,
                 (long long)(std::min(SteadyAfterMs, soakMs / 2) / 1000), (long long)m_endKb, m_clientTurns,
                 m_clientCommands, m_statusAnswers, m_statusRequests, m_operatorSteps, m_operatorMovesSeen,
                 m_operatorTurnsChecked, web.requests, web.answered, web.refused, web.failed, web.longestMs,
                 m_cardsSilenced, m_cardsReplaced, m_assignedAtEnd, m_expectedCards);
    QStringList minutes;
    for (const qint64 kb : m_residentByMinute) {
        minutes << QString::number(kb);
    }
    std::fprintf(stderr, "resident memory at the end of each minute (kB): %s\n",
                 qPrintable(minutes.join(QStringLiteral(", "))));
    for (const QString &problem : web.firstProblems) {
        std::fprintf(stderr, "web: %s\n", qPrintable(problem));
    }
    for (int i = 0; i < std::min(20, int(m_log.unexpected.size())); ++i) {
        std::fprintf(stderr, "unexpected: %s\n", qPrintable(m_log.unexpected[i]));
    }
}

void Soak::stop()
{
    m_web.stop();
    if (m_client) {
        m_client->disconnect();
        m_client.reset();
    }
    m_program.terminate();
}

void BM_SoakWithTheInterfaceUp(benchmark::State &state)
{
    const qint64 soakMs = qint64(soakSeconds()) * 1000;
    for (auto _ : state) {
        Soak soak;
        QString failed = soak.start();
        if (failed.isEmpty()) {
            failed = soak.run(soakMs);
        }
        soak.report(state, soakMs);
        soak.stop();
        if (!failed.isEmpty()) {
            state.SkipWithError(qPrintable(failed));
            break;
        }
        state.SetIterationTime(double(soakMs) / 1000.0);
    }
}
BENCHMARK(BM_SoakWithTheInterfaceUp)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
