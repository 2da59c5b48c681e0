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
// main. 0, or the error that kept it down.
int bringLoopbackUp()
{
    const int descriptor = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (descriptor < 0)
        return errno;
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    int error = ::ioctl(descriptor, SIOCGIFFLAGS, &request) == 0 ? 0 : errno;
    if (error == 0) {
        request.ifr_flags = short(request.ifr_flags | IFF_UP);
        error = ::ioctl(descriptor, SIOCSIFFLAGS, &request) == 0 ? 0 : errno;
    }
    ::close(descriptor);
    return error;
}

// The process's last NetworkOfItsOwn; main thread.
const NetworkOfItsOwn *processNetwork = nullptr;

} // namespace

NetworkOfItsOwn::NetworkOfItsOwn()
{
    processNetwork = this;
    if (geteuid() != 0) {
        m_whyNot = "the process does not run as root";
        return;
    }
    if (::unshare(CLONE_NEWNET) != 0) {
        m_whyNot = std::string("the kernel refused a network namespace: ") + std::strerror(errno);
    } else if (const int error = bringLoopbackUp(); error != 0) {
        m_whyNot = std::string("the namespace's loopback interface did not come up: ") + std::strerror(error);
    } else {
        m_entered = true;
        return;
    }
    std::fprintf(stderr, "no network namespace of its own: %s\n", m_whyNot.c_str());
}

std::string withoutNetworkOfItsOwn()
{
    if (!processNetwork)
        return "the program enters none";
    return processNetwork->whyNot();
}

} // namespace testing_support
