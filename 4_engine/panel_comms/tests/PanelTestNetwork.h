#pragma once
// The panel network of a controller test: veth pairs in a network namespace of the test process
// alone, the unit's ends named as the unit names its ports ("nerin0.tAdirect", ...) and opened by
// the controller, the cards' ends ("card0", ...) opened here. Frames the controller sends are
// collected with the time they came in; a test answers them by hand or lets simulated cards
// (PanelSimulator, in this process) answer them and announce themselves.
//
// Needs root; tests check SKIP_UNLESS_ROOT first. Main thread only.

#include "panel_simulator/PacketPort.h"
#include "panel_simulator/PanelSimulator.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace panel_test {

struct SentFrame
{
    int port = 0;
    MacAddress destination{};
    QByteArray payload;
    qint64 atMs = 0; // since the network was made
};

class PanelTestNetwork
{
public:
    // Enters a network and mount namespace of the process's own (once per process is enough, a
    // second call makes a fresh one) and makes `ports` veth pairs; check ok(). The destructor
    // brings the calling thread back to the network it came from, with /sys and /run as they
    // were and the interface table it had, for the cases that follow in the process.
    explicit PanelTestNetwork(int ports);
    ~PanelTestNetwork();
    PanelTestNetwork(const PanelTestNetwork &) = delete;
    PanelTestNetwork &operator=(const PanelTestNetwork &) = delete;

    bool ok() const { return m_ok; }
    const QString &error() const { return m_error; }
    // The network interface indices of the unit's ends, in port order.
    const std::vector<int> &portInterfaces() const { return m_interfaces; }
    MacAddress unitMac(int port) const;

    // Simulated cards answer every frame that comes in and announce every intervalMs while
    // events are pumped; null for hand-made answers only.
    void attachSimulator(std::unique_ptr<PanelSimulator> simulator, int intervalMs);
    PanelSimulator *simulator() { return m_simulator.get(); }
    // From now on the simulated cards also answer and announce whenever the event loop runs (a
    // widget test's QTest events, a modal dialog's loop), not only inside pump and the waits; the
    // collected frames are then the latest ten thousand or more.
    void serveFromEventLoop();
    // Off: the simulated cards neither answer nor announce; the test does (announce()).
    void setAnswering(bool answering) { m_answering = answering; }
    // The simulated card's announcement, sent once.
    void announce(size_t card);

    // Sends a frame to the unit on a port, from a card's wire address.
    bool send(int port, const MacAddress &source, const QByteArray &payload);
    // Processes events and collects frames for the given time.
    void pump(int ms);
    // Pumps until a collected frame satisfies the predicate (which may look at all frames) or the
    // time runs out; the frame, taken out of the collection with every frame before it.
    std::optional<SentFrame> waitFor(const std::function<bool(const SentFrame &)> &accept, int timeoutMs = 3000);
    // Pumps until the condition holds or the time runs out (by default only a bound against a hang).
    bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 30000);
    std::vector<SentFrame> &frames() { return m_frames; }
    qint64 elapsedMs() const { return m_clock.elapsed(); }

private:
    void poll();

    bool m_ok = false;
    QString m_error;
    int m_originalNetwork = -1;
    int m_mounted = 0; // of /sys and /run
    bool m_hadInterfaceTable = false;
    std::vector<int> m_interfaces;
    std::vector<PacketPort> m_cards;
    std::vector<SentFrame> m_frames;
    std::unique_ptr<PanelSimulator> m_simulator;
    int m_intervalMs = 0;
    bool m_answering = true;
    qint64 m_nextRoundMs = 0;
    QElapsedTimer m_clock;
    // What wakes a pump's wait: made at the first pump, on the thread that pumps.
    std::unique_ptr<QTimer> m_clockTick;
    std::vector<std::unique_ptr<QSocketNotifier>> m_wakes;
    // What serves the cards from the event loop, once asked for.
    std::unique_ptr<QTimer> m_serving;
    std::vector<std::unique_ptr<QSocketNotifier>> m_servingWakes;
};

// A frame type test for the predicates.
bool isFrameType(const SentFrame &frame, int type);
// The bytes of every frame of `tshark -x` output (an offset, then up to 16 hexadecimal bytes a
// line; a blank line between frames), Ethernet header first.
std::vector<QByteArray> framesOfHexDump(const QString &dump);
// A type 5 frame with operation `operation` (byte 6).
bool isParameterFrame(const SentFrame &frame, int operation);

} // namespace panel_test
