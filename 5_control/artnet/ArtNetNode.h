#pragma once
// A small Art-Net node (protocol version 14, UDP port 6454) on one network interface: it hands
// received ArtDmx of the Port-Addresses with a handler to their handlers and answers ArtPoll with
// ArtPollReply so that desks find the unit. As a controller (startOutput) it also polls the
// network every 1500 ms, keeps a table of the nodes that want each universe and sends ArtDmx.
//
// One service call sends at most one ArtPollReply to each destination: the one to the broadcast
// address answers every poll of the call that asked for a broadcast reply, the one to a source
// every poll of that source that asked for its own. So however many hosts flood the node with
// polls, a desk's poll is answered in the call that reads it, and no poller draws more than one
// reply a call. Sends never wait: one that cannot go at once is dropped and counted
// (sendsDropped).
//
// Threads: no lock of its own; the caller serialises every call (the live-control engine holds
// its Art-Net lock). Handlers run inside service, on its caller's thread.

#include "artnet/ArtNetLink.h"
#include "artnet/ArtNetPacket.h"
#include "video_engine/ArtNetApi.h"

#include <bitset>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <unordered_set>
#include <vector>

class ArtNetNode : public ArtNetApi
{
public:
    // service reads the datagrams waiting in batches of this many, for at most ReadBudgetUs (a
    // tenth of the 40 ms engine tick; the last batch may run past it). What is still waiting then
    // stays in the socket for the next call, so no rate of datagrams holds the tick, and nothing
    // is thrown away here. DMX is state: of a batch's frames of one Port-Address only the newest
    // reaches the handler, once, after the batch is read.
    static constexpr int BatchSlots = 64;
    static constexpr int64_t ReadBudgetUs = 4000;

    // The link must outlive the node; without one the node uses the system's sockets.
    explicit ArtNetNode(ArtNetLink *link = nullptr);
    ~ArtNetNode() override;

    // Writes "Interface %d not connected\n" or "Failed to create ArtNet socket %d\n" to the debug
    // output and returns false when the interface is down or the socket cannot be made. Opening
    // while open closes first.
    bool open(int32_t interfaceIndex, uint16_t oemCode, uint16_t estaCode, const char *shortName) override;
    void close() override;
    bool isOpen() const { return m_state != nullptr; }
    void service() override;
    // Works open or closed; an empty handler removes the Port-Address. A Port-Address above 15
    // bits can never arrive: its handler is not registered and the refusal is logged.
    void setReceiveHandler(uint16_t portAddress, UniverseHandler handler) override;

    // Controller side. False when closed or the count is above 32768.
    bool startOutput(uint64_t universeCount, bool unicastOnly, const std::set<int> &alwaysBroadcast);
    void stopOutput();
    // Universe 0-255, length 1-512. Sends nothing until the node has seen its own ArtPollReply.
    void sendDmx(int universe, const uint8_t *data, size_t length);
    void sendPoll();
    // Sends the first length bytes of the outgoing buffer to the address, port 6454.
    void sendDatagram(size_t length, uint32_t address);

    // Datagrams read by service since construction, whatever became of them.
    uint64_t datagramsRead() const { return m_read; }
    uint64_t sendsDropped() const override { return m_sendsDropped; }
    // The nodes of a universe's table and their ages (controller side).
    std::map<uint32_t, int> nodesOf(int universe) const;

private:
    struct State;

    void handle(const DatagramBatch::Datagram &datagram);
    // Hands each Port-Address's newest frame of the batch to its handler.
    void deliverNewest();
    void reply(uint32_t destination);
    void ageNodes();

    std::unique_ptr<ArtNetLink> m_ownLink;
    ArtNetLink *m_link;
    std::map<uint16_t, UniverseHandler> m_receivers;
    std::unique_ptr<State> m_state;
    DatagramBatch m_batch{BatchSlots, artnet::MaxDatagram};
    // The newest ArtDmx of each Port-Address with a handler in the batch being read, pointing into it.
    std::vector<artnet::Received> m_newest;
    uint64_t m_read = 0;
    uint64_t m_sendsDropped = 0;
    // The destinations of the replies sent in this service call.
    std::unordered_set<uint32_t> m_repliedTo;
};

// The node of the unit, on the system's sockets: the live-control engine's Art-Net receiver. It
// lives until the program ends.
ArtNetNode &unitArtNetNode();
