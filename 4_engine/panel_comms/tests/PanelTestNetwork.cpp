/*
 * Gives the test process a network of its own and plays the cards' side of the wire. The
 * constructor sets up namespace, mounts, links and interface table in an order where each step
 * relies on the ones before. Incoming frames pass through poll, which records them in one list and
 * sends the simulator's replies. pump, waitFor and waitUntil drive poll in a loop, while
 * serveFromEventLoop has a timer and notifiers call it. The destructor takes everything down
 * again, also after a setup that stopped halfway.
 */
#include "panel_comms/tests/PanelTestNetwork.h"

#include "testing/NetworkCarrier.h"

#include "os/net/NetworkInterfaces.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSocketNotifier>
#include <QTimer>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

namespace panel_test {

namespace {

// The limit applies only while serving from the event loop: frame 20001 makes poll drop the oldest
// 10000 and keep 10001.
constexpr size_t MaximumServedFrames = 20000;

// Port 0 gives "nerin0.tAdirect", port 1 "nerin0.tBdirect". That is 15 characters, the longest
// name Linux allows for an interface.
QString unitName(int port)
{
    return QStringLiteral("nerin0.t%1direct").arg(QChar(char('A' + port)));
}

// Runs ip to its end and fails when it does not start, takes over ten seconds, crashes or returns
// non-zero. The child inherits the namespaces of the calling thread, so this must be called on the
// thread that entered them. The error is written only on failure.
bool run(const QStringList &arguments, QString *error)
{
    QProcess process;
    process.start(QStringLiteral("ip"), arguments);
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *error = QStringLiteral("ip %1: %2")
                     .arg(arguments.join(QLatin1Char(' ')), QString::fromUtf8(process.readAllStandardError()));
        return false;
    }
    return true;
}

} // namespace

PanelTestNetwork::PanelTestNetwork(int ports)
{
    m_clock.start();
    // Noted before the table is replaced, so that the destructor knows whether there was one to
    // bring back.
    m_hadInterfaceTable = networkInterfaceCount() > 0;
    // Namespaces belong to a thread, hence thread-self, and the descriptor has to be opened before
    // unshare to refer to the old network. Close-on-exec keeps it out of the ip processes.
    m_originalNetwork = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    // Reads errno, so it has to be called before anything else can change it.
    const auto failed = [this] { m_error = QString::fromLocal8Bit(strerror(errno)); };
    // The mount tree is made private before anything is mounted, or the new mounts could spread to
    // the rest of the machine. A sysfs mounted after unshare shows the interfaces of the new
    // network.
    if (m_originalNetwork < 0 || unshare(CLONE_NEWNET | CLONE_NEWNS) != 0 ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("sysfs", "/sys", "sysfs", 0, nullptr) != 0) {
        failed();
        return;
    }
    // Counts the mounts that succeeded, so the destructor undoes just those: 1 is /sys, 2 is /sys
    // and /run.
    m_mounted = 1;
    if (mount("tmpfs", "/run", "tmpfs", 0, nullptr) != 0) {
        failed();
        return;
    }
    m_mounted = 2;
    for (int port = 0; port < ports; ++port) {
        const QString unit = unitName(port);
        const QString card = QStringLiteral("card%1").arg(port);
        // One command makes both ends of a pair. Both must then be set up, because a veth end has
        // no carrier while its peer is down.
        if (!run({QStringLiteral("link"), QStringLiteral("add"), unit, QStringLiteral("type"), QStringLiteral("veth"),
                  QStringLiteral("peer"), QStringLiteral("name"), card},
                 &m_error) ||
            !run({QStringLiteral("link"), QStringLiteral("set"), unit, QStringLiteral("up")}, &m_error) ||
            !run({QStringLiteral("link"), QStringLiteral("set"), card, QStringLiteral("up")}, &m_error))
            return;
    }
    // Frames sent before the kernel sees the carrier are dropped while the send succeeds.
    for (int port = 0; port < ports; ++port) {
        for (const QString &end : {unitName(port), QStringLiteral("card%1").arg(port)}) {
            if (!interfaceTransmits({}, end)) {
                m_error = end + QStringLiteral(" never carried frames");
                return;
            }
        }
    }
    // The interface table is the process's: made anew for this namespace.
    shutdownNetworkInterfaces();
    if (!networkInterfacesInit()) {
        m_error = QStringLiteral("no interface table");
        return;
    }
    for (int port = 0; port < ports; ++port) {
        const int index = findNetworkInterface(unitName(port).toStdString());
        std::optional<PacketPort> card = PacketPort::open(QStringLiteral("card%1").arg(port), &m_error);
        if (index < 0 || !card)
            return;
        // Both lists grow together, so a port number indexes the same pair in each.
        m_interfaces.push_back(index);
        m_cards.push_back(std::move(*card));
    }
    m_ok = true;
}

PanelTestNetwork::~PanelTestNetwork()
{
    // Notifiers and timers go before the cards: the notifiers watch the cards' descriptors, and
    // the serving callbacks call poll on this object.
    m_servingWakes.clear();
    m_serving.reset();
    m_wakes.clear();
    m_clockTick.reset();
    m_cards.clear();
    shutdownNetworkInterfaces();
    if (m_mounted > 1)
        umount2("/run", MNT_DETACH);
    if (m_mounted > 0)
        umount2("/sys", MNT_DETACH);
    if (m_originalNetwork >= 0) {
        // Only the network namespace is rejoined, not the mount namespace, which is why the two
        // mounts above are undone by hand. The old interface table can be rebuilt only after this.
        setns(m_originalNetwork, CLONE_NEWNET);
        close(m_originalNetwork);
        if (m_hadInterfaceTable)
            networkInterfacesInit();
    }
}

MacAddress PanelTestNetwork::unitMac(int port) const
{
    return networkInterfaceMac(m_interfaces.at(size_t(port)));
}

void PanelTestNetwork::attachSimulator(std::unique_ptr<PanelSimulator> simulator, int intervalMs)
{
    m_simulator = std::move(simulator);
    m_intervalMs = intervalMs;
    // The first round is due at once, so the next poll announces the cards if the interval is
    // above zero; zero or less turns the rounds off.
    m_nextRoundMs = m_clock.elapsed();
}

bool PanelTestNetwork::send(int port, const MacAddress &source, const QByteArray &payload)
{
    std::vector<quint8> bytes(payload.begin(), payload.end());
    return m_cards.at(size_t(port)).send(source, unitMac(port), bytes);
}

void PanelTestNetwork::poll()
{
    for (size_t port = 0; port < m_cards.size(); ++port) {
        // Each port is drained before the next. Frames are recorded even when no simulator
        // answers, and atMs is when the frame was read here.
        while (std::optional<PacketPort::Received> received = m_cards[port].receive()) {
            SentFrame frame;
            frame.port = int(port);
            frame.destination = received->destination;
            frame.payload =
                QByteArray(reinterpret_cast<const char *>(received->payload.data()), int(received->payload.size()));
            frame.atMs = m_clock.elapsed();
            m_frames.push_back(frame);
            // Served from the event loop the collection would grow for as long as the unit runs:
            // the older half goes once it is full.
            if (m_serving && m_frames.size() > MaximumServedFrames) {
                m_frames.erase(m_frames.begin(), m_frames.begin() + std::ptrdiff_t(MaximumServedFrames / 2));
            }
            if (m_simulator && m_answering) {
                const std::vector<PanelSimulator::Frame> replies =
                    m_simulator->receive(int(port), received->source, received->destination, received->payload.data(),
                                         received->payload.size());
                // A reply names its own port, which need not be the one the request came in on.
                for (const PanelSimulator::Frame &reply : replies)
                    m_cards.at(size_t(reply.port)).send(reply.source, reply.destination, reply.bytes);
            }
        }
    }
    if (m_simulator && m_answering) {
        const qint64 now = m_clock.elapsed();
        // The simulator's clock counts in thousandths of a millisecond: 250 ms is passed as
        // 250000.
        for (const PanelSimulator::Frame &reply : m_simulator->advanceClock(now * 1000))
            m_cards.at(size_t(reply.port)).send(reply.source, reply.destination, reply.bytes);
        if (m_intervalMs > 0 && now >= m_nextRoundMs) {
            // Counted from now and not from the due time, so a late poll causes no burst: with
            // 1000 ms, a round due at 5000 but run at 5300 is followed by one at 6300.
            m_nextRoundMs = now + m_intervalMs;
            for (const PanelSimulator::Frame &announcement : m_simulator->announcementRound())
                if (size_t(announcement.port) < m_cards.size())
                    m_cards[size_t(announcement.port)].send(announcement.source, announcement.destination,
                                                            announcement.bytes);
        }
    }
}

// Needs an attached simulator, but works with answering switched off, as poll is not involved.
void PanelTestNetwork::announce(size_t card)
{
    const SimulatedCard &simulated = m_simulator->wall().cards.at(card);
    const std::vector<quint8> bytes = m_simulator->announcement(card);
    send(simulated.port, simulated.wireAddress(),
         QByteArray(reinterpret_cast<const char *>(bytes.data()), int(bytes.size())));
}

void PanelTestNetwork::serveFromEventLoop()
{
    if (m_serving) {
        return;
    }
    // A non-null m_serving also tells poll to limit the collected frames.
    m_serving = std::make_unique<QTimer>();
    // The simulated cards' clock and announcement rounds; frames coming in wake it at once.
    m_serving->setInterval(5);
    QObject::connect(m_serving.get(), &QTimer::timeout, [this] { poll(); });
    m_serving->start();
    for (const PacketPort &card : m_cards) {
        auto notifier = std::make_unique<QSocketNotifier>(card.descriptor(), QSocketNotifier::Read);
        QObject::connect(notifier.get(), &QSocketNotifier::activated, [this] { poll(); });
        m_servingWakes.push_back(std::move(notifier));
    }
}

void PanelTestNetwork::pump(int ms)
{
    // Each pass handles what is there, then waits in the event loop until something comes: a
    // frame at a card's end (the notifiers), the controller's own sockets and timers, or the next
    // millisecond of the simulated cards' clock. A reply so goes out as soon as its frame came in.
    if (!m_clockTick) {
        m_clockTick = std::make_unique<QTimer>();
        m_clockTick->setTimerType(Qt::PreciseTimer);
        m_clockTick->start(1);
        // These notifiers have no slot; they exist to end the wait below, and poll then reads the
        // frames.
        for (const PacketPort &card : m_cards)
            m_wakes.push_back(std::make_unique<QSocketNotifier>(card.descriptor(), QSocketNotifier::Read));
    }
    const qint64 end = m_clock.elapsed() + ms;
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        // processEvents leaves deferred deletions alone when called outside a running event loop,
        // so they are delivered explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        poll();
        // Tested after poll, so even pump(0) makes one full pass.
        if (m_clock.elapsed() >= end)
            return;
        // Blocks until an event comes; the one millisecond tick bounds the wait.
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

std::optional<SentFrame> PanelTestNetwork::waitFor(const std::function<bool(const SentFrame &)> &accept, int timeoutMs)
{
    const qint64 end = m_clock.elapsed() + timeoutMs;
    for (;;) {
        // Every pass starts at the oldest frame, so the predicate sees the same frame repeatedly
        // and should keep no count of its own.
        for (auto it = m_frames.begin(); it != m_frames.end(); ++it) {
            if (accept(*it)) {
                // Copied before the erase, which destroys the original. A match at index 3 removes
                // frames 0 to 3, so successive waits go forward in time; a timeout removes
                // nothing.
                const SentFrame frame = *it;
                m_frames.erase(m_frames.begin(), it + 1);
                return frame;
            }
        }
        if (m_clock.elapsed() >= end)
            return std::nullopt;
        pump(1);
    }
}

bool PanelTestNetwork::waitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    const qint64 end = m_clock.elapsed() + timeoutMs;
    while (!condition()) {
        if (m_clock.elapsed() >= end)
            return false;
        pump(1);
    }
    return true;
}

bool isFrameType(const SentFrame &frame, int type)
{
    // The type is the low half of byte 1, so 0x15 counts as type 5. Shorter payloads match no
    // type.
    return frame.payload.size() >= 4 && (quint8(frame.payload[1]) & 0x0F) == type;
}

std::vector<QByteArray> framesOfHexDump(const QString &dump)
{
    // Starts with one empty frame so that back() is valid; repeated blank lines add no further
    // ones, and an unused last one is removed at the end.
    std::vector<QByteArray> frames(1);
    for (const QString &line : dump.split(QLatin1Char('\n'))) {
        if (line.trimmed().isEmpty()) {
            if (!frames.back().isEmpty())
                frames.emplace_back();
            continue;
        }
        if (line.size() < 6 || line[4] != QLatin1Char(' '))
            continue;
        // Sixteen bytes of two digits and a space fill 48 columns from column 6, which stops short
        // of the text column.
        for (const QString &word : line.mid(6, 48).split(QLatin1Char(' '), Qt::SkipEmptyParts))
            frames.back().append(char(word.toUInt(nullptr, 16)));
    }
    if (frames.back().isEmpty())
        frames.pop_back();
    return frames;
}

bool isParameterFrame(const SentFrame &frame, int operation)
{
    return isFrameType(frame, 5) && frame.payload.size() > 7 && quint8(frame.payload[6]) == operation;
}

} // namespace panel_test
