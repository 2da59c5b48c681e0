// The event processor's pass over a network outage (2,048 panels offline, then the same 2,048
// online) beside the engine's 40 ms tick; and an e-mail record for three recipients of an SMTP
// server that accepts connections and never greets: the main thread's handling (the messages are
// queued for the worker) beside sending the three messages on the calling thread.
//
// The silent server listens on 127.0.0.1:25 of a network namespace of the benchmark alone; without
// the privilege to make one the e-mail benchmarks report the reason and skip.

#include "notifications_dispatch/EmailEventHandler.h"
#include "notifications_dispatch/EventQueue.h"

#include "appengine/notifications_settings/NotificationsSettings.h"

#include "zentavo_session_data/ProcessorProperties.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace {

using namespace std::chrono_literals;

const QDateTime Start(QDate(2026, 5, 6), QTime(7, 8, 9));

PanelIdentity panel(int number)
{
    PanelIdentity identity;
    identity.serialNumber = QStringLiteral("SN-%1").arg(number);
    identity.macAddress = QStringLiteral("00:11:22:33:%1:%2").arg(number / 256, 2, 16).arg(number % 256, 2, 16);
    return identity;
}

// Every panel goes offline within 2 s, and comes back online a gap later, in the same order.
SessionNotificationEventData outage(qint64 gapMs)
{
    constexpr int Panels = 2048;
    SessionNotificationEventData pending;
    pending.condition = Condition::PanelOffline;
    for (int i = 0; i < Panels; ++i)
        pending.events.emplace_back(Start.addMSecs(i), PanelOfflineEventPayload(panel(i)));
    for (int i = 0; i < Panels; ++i)
        pending.events.emplace_back(Start.addMSecs(gapMs + i), PanelOnlineEventPayload(panel(i)));
    return pending;
}

void queuePass(benchmark::State &state, qint64 gapMs, bool notifyOnErrorCleared)
{
    const SessionNotificationEventData burst = outage(gapMs);
    const QDateTime now = Start.addSecs(20);
    size_t reported = 0;
    for (auto _ : state) {
        state.PauseTiming();
        SessionNotificationEventData pending = burst;
        state.ResumeTiming();
        const SessionNotificationEventData deferred = filterPendingEvents(pending, notifyOnErrorCleared, 5, now);
        reported = pending.events.size();
        benchmark::DoNotOptimize(deferred);
    }
    state.counters["reported"] = double(reported);
}

// The outage is over within 2 s: every pair cancels.
void queuePassOfAShortOutage(benchmark::State &state)
{
    queuePass(state, 2000, false);
}
BENCHMARK(queuePassOfAShortOutage)->Unit(benchmark::kMillisecond);

// Clearing notified and the panels back 6 s later: every entry is reported.
void queuePassOfALongOutage(benchmark::State &state)
{
    queuePass(state, 6000, true);
}
BENCHMARK(queuePassOfALongOutage)->Unit(benchmark::kMillisecond);

// A network namespace of this process with loopback up and a listener on 127.0.0.1:25 that
// completes connections in the kernel and never answers them. Empty reason on success.
struct SilentServer
{
    SilentServer()
    {
        if (unshare(CLONE_NEWNET) != 0) {
            reason = std::string("no network namespace: ") + strerror(errno);
            return;
        }
        const int control = socket(AF_INET, SOCK_DGRAM, 0);
        ifreq request{};
        std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
        if (control < 0 || ioctl(control, SIOCGIFFLAGS, &request) != 0 ||
            (request.ifr_flags |= IFF_UP, ioctl(control, SIOCSIFFLAGS, &request) != 0)) {
            reason = std::string("loopback not up: ") + strerror(errno);
        }
        if (control >= 0)
            close(control);
        listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(25);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (reason.empty() &&
            (bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0 || listen(listener, 64) != 0))
            reason = std::string("port 25 not bound: ") + strerror(errno);
    }
    ~SilentServer()
    {
        if (listener >= 0)
            close(listener);
    }

    int listener = -1;
    std::string reason;
};

SilentServer &silentServer()
{
    static SilentServer server;
    return server;
}

struct Mailer
{
    Mailer() : handler(&model, &settings.data())
    {
        static ProcessorProperties *properties = ProcessorProperties::create();
        Q_UNUSED(properties)
        for (const char *address : {"a@example.com", "b@example.com", "c@example.com"}) {
            EmailSettings entry{QStringLiteral("127.0.0.1"), QString::fromLatin1(address), {}};
            entry.setEnabledForCondition(Condition::ProcessorBoot, true);
            settings.addEmailSettings(entry);
        }
        handler.setTimeouts({200ms, 400ms});
    }

    quint32 model = 3;
    NotificationsSettings settings;
    EmailEventHandler handler;
    SessionNotificationEventData record{Start, ProcessorBootEventPayload(QStringLiteral("wall"), 0xC0A80032, 1, 0)};
};

void mainThreadHandlingOfThreeRecipients(benchmark::State &state)
{
    if (!silentServer().reason.empty()) {
        state.SkipWithError(silentServer().reason.c_str());
        return;
    }
    Mailer mailer;
    for (auto _ : state) {
        mailer.handler.handleEvent(mailer.record);
        state.PauseTiming();
        mailer.handler.waitUntilIdle(10s);
        state.ResumeTiming();
    }
}
BENCHMARK(mainThreadHandlingOfThreeRecipients)->Unit(benchmark::kMillisecond)->Iterations(5);

void unthreadedSendsToThreeRecipients(benchmark::State &state)
{
    if (!silentServer().reason.empty()) {
        state.SkipWithError(silentServer().reason.c_str());
        return;
    }
    Mailer mailer;
    const QString subject = mailer.handler.subjectOf(mailer.record);
    const QString body = EmailEventHandler::bodyOf(mailer.record);
    for (auto _ : state) {
        for (const EmailSettings &recipient : mailer.settings.data().emailSettings)
            mailer.handler.sendEmail(subject, body, recipient);
    }
}
BENCHMARK(unthreadedSendsToThreeRecipients)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
