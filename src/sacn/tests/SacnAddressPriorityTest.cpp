// The per-address priority packet a universe is started with: each address's priority is sent as
// given up to the highest valid one, 200; above it the address falls back to the universe's
// priority.
#include "sacn/SacnTransport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A link that is up and keeps what is sent; nothing is received.
class SendingLink : public SacnLink
{
public:
    bool interfaceAddress(int, uint32_t *address) override
    {
        *address = 0x0A000005;
        return true;
    }
    bool openSendSocket(int, uint32_t) override { return true; }
    bool openReceiveSocket(int) override { return true; }
    void closeReceiveSocket() override { }
    void closeSockets() override { }
    void joinGroup(uint32_t, bool, int) override { }
    ssize_t receive(uint8_t *, size_t) override { return 0; }
    void send(const uint8_t *data, size_t length, uint32_t) override { sent.emplace_back(data, data + length); }
    int64_t nowMs() override { return 5000; }

    std::vector<std::vector<uint8_t>> sent;
};

TEST(SacnAddressPriority, PrioritiesUpTo200AreSentAsGivenAndHigherOnesTakeTheUniverses)
{
    constexpr uint8_t UniversePriority = 120;
    struct Case
    {
        size_t address;
        uint8_t given;
        uint8_t sent;
    };
    const Case cases[] = {
        {0, 0, 0},
        {1, 1, 1},
        {2, 119, 119},
        {3, 121, 121},
        {4, 199, 199},
        {5, 200, 200},
        {6, 201, UniversePriority},
        {7, 254, UniversePriority},
        {511, 255, UniversePriority},
    };
    std::vector<uint8_t> priorities(512, 100);
    for (const Case &c : cases)
        priorities[c.address] = c.given;
    SendingLink link;
    SacnTransport transport(&link);
    ASSERT_TRUE(transport.open(1, {}, "CorvaneProcessor"));
    transport.startUniverse(9, UniversePriority, priorities.data());
    transport.setResendAll(true);
    transport.service();
    std::vector<uint8_t> priorityPacket;
    for (const std::vector<uint8_t> &datagram : link.sent) {
        if (datagram.size() > sacn::StartCodeOffset && datagram[sacn::StartCodeOffset] == sacn::PriorityStartCode)
            priorityPacket = datagram;
    }
    ASSERT_EQ(priorityPacket.size(), sacn::PacketSize);
    for (const Case &c : cases) {
        EXPECT_EQ(int(priorityPacket[sacn::SlotsOffset + c.address]), int(c.sent))
            << "address " << c.address << " given priority " << int(c.given);
    }
    EXPECT_EQ(int(priorityPacket[sacn::SlotsOffset + 8]), 100);
}

} // namespace
