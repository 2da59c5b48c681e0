#pragma once
// The timings and limits of the transport and the heartbeat manager. The product uses the
// defaults; tests shorten the times.

#include <cstdint>

struct ProcessorCommsSettings
{
    // One heartbeat tick; a peer silent for four ticks is dropped.
    int heartbeatIntervalMs = 1000;
    // A heartbeat connection that has not announced a pairing id within this time is closed.
    int heartbeatPairingTimeoutMs = 10000;
    // Heartbeat connections beyond this number are refused.
    int maxHeartbeatConnections = 64;
    // Payload bytes of packets kept for after the running packet while a wait runs; a connection
    // that would pass it is not read until the wait ends.
    uint32_t maxDeferredBytes = 16u << 20;
    // The address the management and heartbeat ports listen on, in host order: 0, every
    // interface, on the unit (its management network); loopback on a development machine.
    uint32_t listenAddress = 0;
};
