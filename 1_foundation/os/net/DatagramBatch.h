#pragma once
// Room for a batch of received datagrams, and the read that fills it: every datagram waiting on a
// socket, up to the batch's slot count, in one system call (recvmmsg) that never waits. The slots
// and their bytes are allocated once, at construction. Fakes of a socket fill the slots with
// datagram() and setCount().
//
// Threads: one thread at a time.

#include <cstddef>
#include <cstdint>
#include <memory>

class DatagramBatch
{
public:
    struct Datagram
    {
        uint8_t *bytes = nullptr;
        // The room in bytes; a longer datagram is cut to it.
        size_t capacity = 0;
        size_t length = 0;
        // Host order.
        uint32_t sourceAddress = 0;
        uint16_t sourcePort = 0;
    };

    // slotCount: 1 to MaxSlots (clamped); slotBytes: the largest datagram kept whole.
    DatagramBatch(int slotCount, size_t slotBytes);
    ~DatagramBatch();
    DatagramBatch(const DatagramBatch &) = delete;
    DatagramBatch &operator=(const DatagramBatch &) = delete;

    static constexpr int MaxSlots = 256;

    int slotCount() const { return m_slots; }
    // The datagrams of the last read, slots 0 to count() - 1.
    int count() const { return m_count; }
    Datagram &datagram(int slot);
    const Datagram &datagram(int slot) const;
    void setCount(int count);

    // Reads the datagrams waiting on the descriptor into the slots from the first: how many, 0
    // when none is waiting (or the descriptor is -1), -1 on another error (count() is then 0).
    int receive(int descriptor);

private:
    struct Private;
    std::unique_ptr<Private> m_private;
    int m_slots = 0;
    int m_count = 0;
};
