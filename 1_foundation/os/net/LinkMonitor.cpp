#include "os/net/LinkMonitor.h"

#include "os/net/InterfaceConfig.h"
#include "os/net/InterfaceControl.h"

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace {

int linkBitsOf(unsigned kernelFlags)
{
    int bits = 0;
    if (kernelFlags & IFF_UP)
        bits |= LinkStateBits::Up;
    if (kernelFlags & IFF_RUNNING)
        bits |= LinkStateBits::Running;
    return bits;
}

} // namespace

int openLinkMonitor(const std::string &name, int *descriptor)
{
    *descriptor = -1;
    const int monitor = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (monitor == -1)
        return -1;
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    address.nl_groups = RTMGRP_LINK;
    if (bind(monitor, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        close(monitor);
        return -1;
    }
    *descriptor = monitor;
    unsigned flags = 0;
    return readInterfaceFlags(name, &flags) ? linkBitsOf(flags) : 0;
}

int readLinkState(int descriptor, int kernelIndex)
{
    uint8_t buffer[2048];
    const ssize_t received = recv(descriptor, buffer, sizeof buffer, 0);
    if (received <= 0)
        return -1;
    return linkStateFromNetlink(buffer, size_t(received), kernelIndex);
}

int linkStateFromNetlink(const uint8_t *data, size_t length, int kernelIndex)
{
    int result = -1;
    size_t offset = 0;
    while (length - offset >= sizeof(nlmsghdr)) {
        nlmsghdr header;
        std::memcpy(&header, data + offset, sizeof header);
        if (header.nlmsg_len < sizeof header || header.nlmsg_len > length - offset)
            break;
        if ((header.nlmsg_type == RTM_NEWLINK || header.nlmsg_type == RTM_DELLINK) &&
            header.nlmsg_len >= NLMSG_LENGTH(sizeof(ifinfomsg))) {
            ifinfomsg info;
            std::memcpy(&info, data + offset + NLMSG_HDRLEN, sizeof info);
            if (info.ifi_index == kernelIndex)
                result = linkBitsOf(info.ifi_flags);
        }
        const size_t step = NLMSG_ALIGN(header.nlmsg_len);
        if (step >= length - offset)
            break;
        offset += step;
    }
    return result;
}
