#include "testing/NetworkOfItsOwn.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testing_support {

namespace {

// The namespace's loopback comes down; an ioctl brings it up, without a program to start before
// main.
bool bringLoopbackUp()
{
    const int descriptor = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (descriptor < 0)
        return false;
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    bool up = ::ioctl(descriptor, SIOCGIFFLAGS, &request) == 0;
    if (up) {
        request.ifr_flags = short(request.ifr_flags | IFF_UP);
        up = ::ioctl(descriptor, SIOCSIFFLAGS, &request) == 0;
    }
    ::close(descriptor);
    return up;
}

} // namespace

NetworkOfItsOwn::NetworkOfItsOwn()
{
    if (geteuid() != 0)
        return;
    if (::unshare(CLONE_NEWNET) != 0) {
        std::fprintf(stderr, "no network namespace of its own: %s\n", std::strerror(errno));
        return;
    }
    m_entered = bringLoopbackUp();
    if (!m_entered)
        std::fprintf(stderr, "the namespace's loopback interface did not come up: %s\n", std::strerror(errno));
}

} // namespace testing_support
