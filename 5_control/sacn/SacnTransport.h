#pragma once
// A small streaming-ACN (E1.31) receiver and sender on one network interface: UDP port 5568, one
// multicast group 239.255.hi.lo per universe. It hands each valid data packet of a universe with
// a handler to that handler, and sends universes of its own, each resent at least every 800 ms,
// with an optional per-address priority packet.
//
// Threads: no lock of its own; the caller serialises every call (the live-control engine holds
// its sACN lock). Handlers run inside service, on its caller's thread.

#include "sacn/SacnLink.h"
#include "sacn/SacnPacket.h"
#include "video_engine/SacnApi.h"

#include <map>
#include <memory>
#include <vector>

class SacnTransport : public SacnApi
{
public:
    // service reads the datagrams waiting in batches of this many, for at most ReadBudgetUs (a
    // tenth of the 40 ms engine tick; the last batch may run past it). What is still waiting then
    // stays in the socket for the next call, so no rate of datagrams holds the tick, and nothing
    // is thrown away here. DMX is state: of a batch's packets of one universe only the newest
    // reaches the handler, once, after the batch is read. Sends never wait: one that cannot go at
    // once is dropped and counted (sendsDropped).
    static constexpr int BatchSlots = 64;
    static constexpr int64_t ReadBudgetUs = 4000;
    static constexpr int64_t ResendIntervalMs = 800;

    enum UniverseState { Idle = 0, Active = 1, Changed = 2 };

    // The link must outlive the transport; without one it uses the system's sockets.
    explicit SacnTransport(SacnLink *link = nullptr);
    ~SacnTransport() override;

    // False, with nothing open, when the interface is down or a socket cannot be made. Joins the
    // group of every universe with a handler. Opening while open closes first.
    bool open(int32_t interfaceIndex, const ComponentId &cid, const char *sourceName) override;
    void close() override;
    bool isOpen() const { return m_state != nullptr; }
    void service() override;
    // Works open or closed. While open the first handler opens the receive socket (false, and
    // nothing registered, when that fails) and the last one removed closes it.
    bool setReceiveHandler(uint16_t universe, UniverseHandler handler) override;

    // Sending side (does nothing while closed). priorities: 512 per-address priorities or null.
    void startUniverse(int universe, uint8_t priority, const uint8_t *priorities);
    void setUniverseData(int universe, const uint8_t *data);
    // The universe's state before the call (Idle when unknown).
    int setSlot(int universe, int index, uint8_t value);
    int stopUniverse(int universe);
    void setResendAll(bool on) { m_resendAll = on; }

    // Datagrams read by service since construction, whatever became of them.
    uint64_t datagramsRead() const { return m_read; }
    uint64_t sendsDropped() const override { return m_sendsDropped; }

private:
    struct TransmitUniverse
    {
        int universe = 0;
        int64_t lastSendMs = 0;
        int state = Idle;
        sacn::Packet data;
        std::shared_ptr<sacn::Packet> priority;
    };
    struct State
    {
        int32_t interfaceIndex = 0;
        ComponentId cid{};
        char sourceName[64] = {};
        bool receiving = false;
        std::map<int, TransmitUniverse> transmit;
    };

    bool openReceiveSocket();
    void send(TransmitUniverse &universe, int64_t nowMs);
    void sendPacket(const sacn::Packet &packet, uint32_t group);
    // Hands each universe's newest packet of the batch to its handler.
    void deliverNewest();
    TransmitUniverse *liveUniverse(int universe);

    std::unique_ptr<SacnLink> m_ownLink;
    SacnLink *m_link;
    std::map<uint16_t, UniverseHandler> m_receivers;
    std::unique_ptr<State> m_state;
    bool m_resendAll = false;
    DatagramBatch m_batch{BatchSlots, sacn::PacketSize};
    // The newest valid packet of each universe with a handler in the batch being read, pointing
    // into it.
    std::vector<sacn::DataPacket> m_newest;
    uint64_t m_read = 0;
    uint64_t m_sendsDropped = 0;
};

// The transport of the unit, on the system's sockets: the live-control engine's sACN receiver. It
// lives until the program ends.
SacnTransport &unitSacnTransport();
