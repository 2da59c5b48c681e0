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

class SacnTransport : public SacnApi
{
public:
    // service reads every datagram waiting. This bound ends only a call that a sender outpaces
    // (more arrives while it reads than a full receive buffer holds); the rest waits for the next.
    static constexpr int MaxDatagramsPerService = 8192;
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
    void send(TransmitUniverse &universe, int64_t now);
    TransmitUniverse *liveUniverse(int universe);

    std::unique_ptr<SacnLink> m_ownLink;
    SacnLink *m_link;
    std::map<uint16_t, UniverseHandler> m_receivers;
    std::unique_ptr<State> m_state;
    bool m_resendAll = false;
    uint64_t m_read = 0;
};

// The transport of the unit, on the system's sockets: the live-control engine's sACN receiver. It
// lives until the program ends.
SacnTransport &unitSacnTransport();
