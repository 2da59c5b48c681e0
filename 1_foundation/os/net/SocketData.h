#pragma once
// The record that all copies of one Socket share: the descriptor, -1 when there is none.
// Destroying it does not close the descriptor; Socket::close does. The descriptor is atomic
// because one thread may close the socket while another is waiting on it.

#include <atomic>

struct SocketData
{
    explicit SocketData(int initial = -1) : descriptor(initial) { }

    std::atomic<int> descriptor;
};
