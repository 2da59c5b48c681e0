#include "os/net/RawSocket.h"

#include <arpa/inet.h>
#include <linux/if_packet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

int openRawSocket(uint16_t ethertype, int kernelIndex, const MacAddress *peer)
{
    // Made for no protocol, so it hears nothing until bound: a socket made for the type hears it on
    // every interface, and would keep what the other interfaces received before the bind.
    const int descriptor = socket(AF_PACKET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (descriptor == -1)
        return -1;
    sockaddr_ll link{};
    link.sll_family = AF_PACKET;
    link.sll_protocol = htons(ethertype);
    link.sll_ifindex = kernelIndex;
    if (peer) {
        link.sll_halen = 6;
        std::memcpy(link.sll_addr, peer->data(), 6);
    }
    if (bind(descriptor, reinterpret_cast<const sockaddr *>(&link), sizeof link) != 0) {
        close(descriptor);
        return -1;
    }
    return descriptor;
}
