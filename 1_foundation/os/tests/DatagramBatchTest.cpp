/*
 * Checks reading several waiting datagrams from a socket into a fixed number of fixed-size slots.
 * Real loopback sockets supply the datagrams, and each receive() replaces the batch that
 * datagram() and count() describe. The edge cases are an empty queue, a datagram longer than its
 * slot, a descriptor that is no socket, and slot counts outside the allowed range.
 */
#include "os/net/DatagramBatch.h"
#include "os/net/Socket.h"

#include "TestAddresses.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <string>

namespace {

std::string text(const DatagramBatch::Datagram &datagram)
{
    return std::string(reinterpret_cast<const char *>(datagram.bytes), datagram.length);
}

// A blocking socket: the read must not wait on it all the same.
TEST(DatagramBatchTest, ReadsWhatIsWaitingInOrderUpToItsSlotsAndNeverWaits)
{
    Socket receiver, sender;
    ASSERT_TRUE(receiver.create(false, 0));
    ASSERT_TRUE(receiver.bind(SocketAddress::fromAddressAndPort(Loopback, 0)));
    ASSERT_TRUE(sender.create(false, 0));
    ASSERT_TRUE(sender.bind(SocketAddress::fromAddressAndPort(Loopback, 0)));
    // Three slots of 4 bytes: the five datagrams sent below need two reads, and the 6-byte one
    // does not fit its slot.
    DatagramBatch batch(3, 4);
    EXPECT_EQ(batch.receive(receiver.handle()), 0);
    EXPECT_EQ(batch.count(), 0);
    // Loopback queues a datagram before sendto returns.
    for (const char *datagram : {"a", "bb", "", "dddd", "eeeeee"})
        ASSERT_EQ(sender.sendTo(datagram, std::strlen(datagram), receiver.localAddress()),
                  ssize_t(std::strlen(datagram)));
    ASSERT_EQ(batch.receive(receiver.handle()), 3);
    EXPECT_EQ(text(batch.datagram(0)), "a");
    EXPECT_EQ(text(batch.datagram(1)), "bb");
    // An empty datagram takes a slot of its own and counts towards the 3.
    EXPECT_EQ(text(batch.datagram(2)), "");
    const SocketAddress from = sender.localAddress();
    for (int slot = 0; slot < 3; ++slot) {
        EXPECT_EQ(batch.datagram(slot).sourceAddress, from.address()) << slot;
        EXPECT_EQ(batch.datagram(slot).sourcePort, from.port()) << slot;
    }
    ASSERT_EQ(batch.receive(receiver.handle()), 2);
    EXPECT_EQ(text(batch.datagram(0)), "dddd");
    EXPECT_EQ(text(batch.datagram(1)), "eeee") << "cut to the slot";
    EXPECT_EQ(batch.count(), 2);
    EXPECT_EQ(batch.receive(receiver.handle()), 0);
    EXPECT_EQ(batch.count(), 0);
    receiver.close();
    sender.close();
}

TEST(DatagramBatchTest, NoSocketIsNothingWaitingAndAnotherDescriptorAnError)
{
    // One slot too many is cut to MaxSlots; at the end of this test, 0 slots become 1.
    DatagramBatch batch(DatagramBatch::MaxSlots + 1, 16);
    EXPECT_EQ(batch.slotCount(), DatagramBatch::MaxSlots);
    EXPECT_EQ(batch.receive(-1), 0);
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    // A pipe is a valid descriptor but not a socket, so the read fails, and a failure leaves the
    // batch empty.
    EXPECT_EQ(batch.receive(pipeEnds[0]), -1);
    EXPECT_EQ(batch.count(), 0);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    EXPECT_EQ(DatagramBatch(0, 16).slotCount(), 1);
}

} // namespace
