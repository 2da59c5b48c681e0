#pragma once
// The kernel's link events (carrier and administrative state) through a NETLINK_ROUTE socket.
// Link bits are those of LinkStateBits (InterfaceConfig.h).

#include <cstddef>
#include <cstdint>
#include <string>

// Opens a close-on-exec netlink socket subscribed to link changes into *descriptor (-1 when it
// cannot be created or bound, and the result is then -1); otherwise returns the interface's
// current link bits (0 when they cannot be read).
int openLinkMonitor(const std::string &name, int *descriptor);

// Reads once from the link monitor and returns the link bits that the last message about the
// interface with that kernel index carries; -1 when the read fails or no message is about it.
int readLinkState(int descriptor, int kernelIndex);

// The walk of readLinkState over received bytes. Stops at the end, at a remainder shorter than a
// message header, or at a message whose length is shorter than its header or longer than what
// remains.
int linkStateFromNetlink(const uint8_t *data, size_t length, int kernelIndex);
