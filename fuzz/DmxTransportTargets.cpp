// Targets of the DMX network transports (Art-Net, sACN): one received datagram, read by the
// packet reader and handled by the node over a link that delivers it once. The reader must keep what it hands out
// inside the datagram; the handler reads every byte it is given.

#include "FuzzTarget.h"

#include "artnet/ArtNetNode.h"
#include "sacn/SacnTransport.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace fuzz {
namespace {

// With the mask of 0xFFFFFF00 that the Art-Net link reports, both constants share their upper 24
// bits and differ in the last byte, so the datagram comes from another host on the node's own
// subnet.
constexpr uint32_t NodeAddress = 0x0A000005;
constexpr uint32_t Peer = 0x0A000020;

// The datagram in the batch's first slot, cut to the slot as the socket would.
void deliverOnce(const uint8_t *data, size_t size, DatagramBatch &batch)
{
    DatagramBatch::Datagram &slot = batch.datagram(0);
    // The copy is bounded by the slot's capacity, so an input longer than the slot loses its tail
    // here, while the direct parse in the run functions still sees the full input. The length has
    // to be set before the copy, which uses it.
    slot.length = std::min(slot.capacity, size);
    std::memcpy(slot.bytes, data, slot.length);
    batch.setCount(1);
}

// Stands in for the network with fixed answers, so a run depends on the input alone. It keeps the
// caller's pointer without copying, so the input must outlive the link. Once the datagram is out,
// m_delivered makes further calls of receive return 0, which lets a caller that drains the link
// come to an end.
class OneDatagramLink : public ArtNetLink
{
public:
    OneDatagramLink(const uint8_t *data, size_t size) : m_data(data), m_size(size) { }

    bool interfaceState(int, InterfaceState *state) override
    {
        state->address = NodeAddress;
        state->netmask = 0xFFFFFF00;
        return true;
    }
    bool openSocket(int, int *) override { return true; }
    void closeSocket() override { }
    int receive(DatagramBatch &batch) override
    {
        if (m_delivered)
            return 0;
        m_delivered = true;
        deliverOnce(m_data, m_size, batch);
        // deliverOnce fills in bytes, length and count but no sender, so the source address and
        // port are added here, after the slot has been filled.
        batch.datagram(0).sourceAddress = Peer;
        batch.datagram(0).sourcePort = artnet::Port;
        return 1;
    }
    bool send(const uint8_t *, size_t length, uint32_t) override
    {
        if (length > artnet::MaxDatagram)
            fail("a datagram longer than the buffer was sent");
        return true;
    }
    // The clock stands still at 0, so no interval measured with it can elapse during a run.
    int64_t nowUs() override { return 0; }

private:
    const uint8_t *m_data;
    size_t m_size;
    bool m_delivered = false;
};

// ---- artnet-datagram: one UDP datagram on port 6454.

void runArtNetDatagram(const uint8_t *data, size_t size)
{
    // The parser is first checked on its own, before a node exists. The data must start inside the
    // input and end no later than its last byte, and the limits on length and Port-Address apply
    // to ArtDmx alone; other kinds skip the check.
    const artnet::Received received = artnet::parse(data, size);
    if (received.kind == artnet::Received::Dmx &&
        (received.data < data || received.data + received.length > data + size ||
         received.length > artnet::MaxDmxLength || received.portAddress > artnet::MaxPortAddress))
        fail("ArtDmx data outside the datagram, of a bad length or to a Port-Address above 15 bits");
    OneDatagramLink link(data, size);
    // The node holds a pointer to the link. The link is declared first and therefore destroyed
    // last, so the pointer is still good in the node's destructor.
    ArtNetNode node(&link);
    if (!node.open(0, 0x00FF, 0, "fuzz"))
        fail("the node did not open");
    uint64_t sum = 0;
    // Summing the channels touches the whole range the node hands over, so a wrong length turns
    // into a real read outside the buffer that a memory checker can report. The sum is used again
    // for the sent channels below, which keeps the reads from being pointless work.
    const auto handler = [&sum](const uint8_t *channels, uint32_t length) {
        for (uint32_t i = 0; i < length; ++i)
            sum += channels[i];
    };
    node.setReceiveHandler(0, handler);
    // Bytes 14 and 15 hold the Port-Address, low byte first: 0x03, 0x01 gives 0x0103. Registering
    // the handler for the input's own address lets datagrams to addresses other than 0 find a
    // handler too. Index 15 is read, hence the minimum of 16 bytes.
    if (size >= 16)
        node.setReceiveHandler(uint16_t(data[14] | (data[15] << 8)), handler);
    node.startOutput(1, false, {});
    node.service();
    // The cast keeps the low eight bits of the sum: three channels at 0x80 add up to 384, which
    // becomes 128. The packet sent thus varies with what was received, and its length is checked
    // in the link's send.
    const uint8_t channels[2] = {uint8_t(sum), 0};
    node.sendDmx(0, channels, sizeof channels);
}

QByteArray bytes(const std::vector<uint8_t> &data)
{
    return QByteArray(reinterpret_cast<const char *>(data.data()), int(data.size()));
}

// The buffer is exactly the header plus the given channels, set to 0x80. The length goes to the
// writer as it is, including the 0 and 1 that two seeds ask for.
std::vector<uint8_t> artDmx(uint16_t portAddress, size_t length)
{
    std::vector<uint8_t> data(artnet::DmxHeaderSize + length);
    std::vector<uint8_t> channels(length, 0x80);
    artnet::writeDmx(1, portAddress, channels.data(), length, data.data());
    return data;
}

std::vector<NamedInput> artNetSeeds()
{
    std::vector<uint8_t> poll(artnet::PollSize);
    artnet::writePoll(poll.data());
    // Changed after writePoll has run, because the writer fills the same buffer.
    poll[12] = 1;
    artnet::PollReplyFields fields;
    fields.address = Peer;
    fields.numPorts = 1;
    fields.portTypes = {0x80, 0};
    std::vector<uint8_t> reply(artnet::PollReplySize);
    artnet::writePollReply(fields, reply.data());
    return {
        {QStringLiteral("dmx"), bytes(artDmx(0, 512))},
        {QStringLiteral("dmx-short"), bytes(artDmx(0x0103, 3))},
        {QStringLiteral("dmx-length-0"), bytes(artDmx(0, 0))},
        {QStringLiteral("dmx-length-1"), bytes(artDmx(0, 1))},
        {QStringLiteral("dmx-top-port-address"), bytes(artDmx(0x7FFF, 2))},
        {QStringLiteral("poll"), bytes(poll)},
        {QStringLiteral("poll-reply"), bytes(reply)},
    };
}

// Each input breaks one rule of a well-formed ArtDmx. The length field is bytes 16 and 17, high
// byte first, so 600 is stored as 2 and 88. Cutting to 17 bytes removes the low length byte;
// cutting to 20 leaves two channel bytes where eight are declared; 0x8001 sets bit 15, one above
// the 15-bit range.
std::vector<NamedInput> artNetRegressions()
{
    std::vector<uint8_t> seventeen = artDmx(0, 4);
    seventeen.resize(17);
    std::vector<uint8_t> longLength = artDmx(0, 512);
    longLength[16] = 600 >> 8;
    longLength[17] = 600 & 0xFF;
    std::vector<uint8_t> pastEnd = artDmx(0, 8);
    pastEnd.resize(20);
    std::vector<uint8_t> topBit = artDmx(0x8001, 2);
    return {
        {QStringLiteral("dmx-port-address-bit-15"), bytes(topBit)},
        {QStringLiteral("dmx-17-bytes"), bytes(seventeen)},
        {QStringLiteral("dmx-length-600"), bytes(longLength)},
        {QStringLiteral("dmx-length-past-end"), bytes(pastEnd)},
    };
}

// The sACN counterpart of OneDatagramLink, with the same single delivery and the same borrowed
// pointer. It fills in no sender, and what is sent is accepted without a check of its length.
class OneSacnDatagramLink : public SacnLink
{
public:
    OneSacnDatagramLink(const uint8_t *data, size_t size) : m_data(data), m_size(size) { }

    bool interfaceAddress(int, uint32_t *address) override
    {
        *address = NodeAddress;
        return true;
    }
    bool openSendSocket(int, uint32_t) override { return true; }
    bool openReceiveSocket(int) override { return true; }
    void closeReceiveSocket() override { }
    void closeSockets() override { }
    void joinGroup(uint32_t, bool, int) override { }
    int receive(DatagramBatch &batch) override
    {
        if (m_delivered)
            return 0;
        m_delivered = true;
        deliverOnce(m_data, m_size, batch);
        return 1;
    }
    bool send(const uint8_t *, size_t, uint32_t) override { return true; }
    int64_t nowUs() override { return 0; }

private:
    const uint8_t *m_data;
    size_t m_size;
    bool m_delivered = false;
};

// ---- sacn-datagram: one UDP datagram on port 5568.

void runSacnDatagram(const uint8_t *data, size_t size)
{
    sacn::DataPacket packet;
    // The packet's fields are looked at only when parse succeeds, since the left side of the
    // condition is evaluated first; after a refusal they may hold nothing useful.
    if (sacn::parse(data, size, &packet) &&
        (packet.channels < data || packet.channels + packet.slotCount > data + size || packet.slotCount > 512))
        fail("sACN slots outside the datagram or too many");
    OneSacnDatagramLink link(data, size);
    SacnTransport transport(&link);
    uint64_t sum = 0;
    const auto handler = [&sum](uint16_t, const uint8_t *channels, uint32_t length) {
        for (uint32_t i = 0; i < length; ++i)
            sum += channels[i];
    };
    // Universe 1 is the one the seeds use. The input's own universe is registered as well, from
    // bytes 113 and 114, high byte first, so 0x01, 0x03 is 259. Index 114 is read, hence the
    // minimum of 115 bytes. Here the handlers are in place before the transport opens.
    transport.setReceiveHandler(1, handler);
    if (size >= 115)
        transport.setReceiveHandler(uint16_t((data[113] << 8) | data[114]), handler);
    if (!transport.open(0, {}, "fuzz"))
        fail("the transport did not open");
    transport.service();
}

// The count includes the start code, so 513 stands for 512 slots and 11 for ten. setPropertyCount
// returns the size that goes with the count, and the copy is cut to it.
std::vector<uint8_t> e131(uint16_t universe, uint16_t count)
{
    sacn::Packet packet = sacn::blankPacket();
    sacn::writeSource(packet, {}, 100, universe, "desk");
    const size_t size = sacn::setPropertyCount(packet, count);
    return std::vector<uint8_t>(packet.begin(), packet.begin() + size);
}

std::vector<NamedInput> sacnSeeds()
{
    return {
        {QStringLiteral("full-universe"), bytes(e131(1, 513))},
        {QStringLiteral("short-universe"), bytes(e131(1, 11))},
    };
}

std::vector<NamedInput> sacnRegressions()
{
    // The preview bit is added with OR to keep the other option bits. The property count is bytes
    // 123 and 124, high byte first: 2 and 88 claim 600 values in a datagram that holds 513. In the
    // short one, changing 11 to 12 claims one value more than is there; its high byte is already
    // 0.
    std::vector<uint8_t> preview = e131(1, 513);
    preview[112] |= sacn::PreviewBit;
    std::vector<uint8_t> tooMany = e131(1, 513);
    tooMany[123] = 600 >> 8;
    tooMany[124] = 600 & 0xFF;
    std::vector<uint8_t> countPastEnd = e131(1, 11);
    countPastEnd[124] = 12;
    return {
        {QStringLiteral("preview"), bytes(preview)},
        {QStringLiteral("600-values"), bytes(tooMany)},
        {QStringLiteral("count-past-end"), bytes(countPastEnd)},
    };
}

} // namespace

std::vector<Target> dmxTransportTargets()
{
    return {
        {"artnet-datagram", runArtNetDatagram, artNetSeeds, artNetRegressions},
        {"sacn-datagram", runSacnDatagram, sacnSeeds, sacnRegressions},
    };
}

} // namespace fuzz
