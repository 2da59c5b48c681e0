#pragma once
// Finds which of the unit's panel ports are joined by cable loops (redundant loops): sends a small
// topology probe (type 7) out of one port after the other, notes on which ports each of its own
// probes comes back, and after every sweep writes the result into the project's PanelNetworkState
// as a map from port to the ports on which that port's probe was heard, only when the map changed.
//
// Pacing by Ethernet I/O card: board type 0 (four trunks of ten outputs, five sub-ports each) sends
// up to 200 probes every 15 ms; board type 1 (eight direct ports) up to 8 every 375 ms; either way a
// sweep lasts about 3 s and is followed by a 2 s pause. The second port or trunk of an enabled
// redundant loop sends none of its own. Another board type sends nothing (logged once).
//
// Probe (7 bytes, to FF:FF:FF:FF:FF:FF through {t * 10 + o, s + 1} on trunks, {port, 0} direct):
// 01, 0x47 (version 4, type 7), 00 07 (length), trunk t or 0, output o or port, sub-port s or 0.
//
// Created once by the processor-side application after the hardware came up; lives on the main
// thread, where its timer fires and the panel controller delivers frames.

#include "topology/TopologyFrameChannel.h"

#include "zentavo_objects/ChannelLoopState.h"
#include "zentavo_objects/Panel.h"

#include "os/net/MacAddress.h"

#include <QObject>
#include <QtGlobal>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class PlatformDefinition;
class QTimer;

// The unit's side of the probes: the I/O card type and the addresses of its panel ports (entry n
// for port n, or for trunk n on the trunk card).
struct TopologyPortTable
{
    quint8 boardType = 15;
    std::array<MacAddress, 8> macAddresses{};

    // As the hardware bring-up found them.
    static TopologyPortTable ofUnit();
};

class TopologyDiscovery : public QObject
{
public:
    static constexpr quint8 TrunkBoard = 0;
    static constexpr quint8 DirectBoard = 1;
    static constexpr int SweepMs = 3000;
    static constexpr int PauseMs = 2000;
    static constexpr int ProbeLength = 7;

    // Monotonic milliseconds.
    using Clock = std::function<quint64()>;

    // Installs its frame handler on the channel, which must outlive it; nothing is sent until start.
    TopologyDiscovery(TopologyFrameChannel *channel, std::shared_ptr<const PlatformDefinition> platformDefinition,
                      QObject *parent = nullptr);
    TopologyDiscovery(TopologyFrameChannel *channel, std::shared_ptr<const PlatformDefinition> platformDefinition,
                      const TopologyPortTable &ports, Clock clock, QObject *parent = nullptr);
    ~TopologyDiscovery() override;

    // Stores the redundant loop mask (bit k: ports or trunks 2k and 2k + 1 form a loop), restarts
    // the sweep at its first probe and starts the probe timer.
    void start(quint32 enabledRedundantLoops);
    // Stops the timer and forgets the last written map; the next start writes anew when it differs.
    void stop();

    // The installed handler: keeps the replies to this unit's own probes.
    void onTopologyFrame(const MacAddress &source, const Panel::Interface &receivedOn, const quint8 *frame);
    // One probe interval: the next probe, or at the end of the pause the write and the next sweep.
    void onTimer();
    // Turns the sweep's replies into the port-connection map and writes it when it changed.
    void update();

    int probeIntervalMs() const { return m_intervalMs; }
    bool isProbing() const { return m_probing; }
    const ChannelLoopState &lastWritten() const { return m_lastWritten; }

private:
    struct Reply
    {
        Panel::Interface receivedOn;
        quint8 trunk = 0; // byte 4
        quint8 output = 0; // byte 5
        quint8 subPort = 0; // byte 6
        MacAddress source{};
    };

    bool isTrunkMode() const { return m_boardType == TrunkBoard; }
    void restartSweep();
    void sendProbe();
    // Moves to the next probe; true when the sweep is complete.
    bool advance();
    // The port table entry of index, compared with the first bytes cleared (received addresses
    // carry 0 there); false for an index beyond the table.
    bool isPortAddress(quint8 index, const MacAddress &source) const;

    TopologyFrameChannel *m_channel;
    std::shared_ptr<const PlatformDefinition> m_platformDefinition;
    Clock m_clock;
    quint8 m_boardType = 15;
    std::array<MacAddress, 8> m_portAddresses{};
    quint32 m_enabledRedundantLoops = 0;
    quint32 m_trunkCount = 0;
    quint32 m_subPortCount = 0;
    quint32 m_outputCount = 0;
    int m_intervalMs = SweepMs;
    QTimer *m_timer;
    bool m_probing = true;
    quint64 m_deadlineMs = 0;
    ChannelLoopState m_lastWritten;
    quint32 m_trunk = 0;
    quint32 m_subPort = 0;
    quint32 m_output = 0;
    std::vector<Reply> m_replies;
    bool m_boardReported = false;
};
