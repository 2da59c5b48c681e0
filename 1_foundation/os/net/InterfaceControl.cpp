#include "os/net/InterfaceControl.h"

#include <arpa/inet.h>
#include <net/if.h>
#include <net/route.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace {

std::atomic<int> controlSocket{-1};

ifreq requestFor(const std::string &name)
{
    ifreq request{};
    std::strncpy(request.ifr_name, name.c_str(), IFNAMSIZ - 1);
    return request;
}

void putAddress(sockaddr *target, uint32_t address)
{
    sockaddr_in native{};
    native.sin_family = AF_INET;
    native.sin_addr.s_addr = htonl(address);
    std::memcpy(target, &native, sizeof native);
}

uint32_t takeAddress(const sockaddr &source)
{
    sockaddr_in native;
    std::memcpy(&native, &source, sizeof native);
    return ntohl(native.sin_addr.s_addr);
}

bool control(unsigned long request, void *argument)
{
    return ioctl(controlSocket.load(), request, argument) == 0;
}

bool changeFlags(const std::string &name, unsigned set, unsigned clear)
{
    ifreq request = requestFor(name);
    if (!control(SIOCGIFFLAGS, &request))
        return false;
    request.ifr_flags = short((unsigned(request.ifr_flags) | set) & ~clear);
    return control(SIOCSIFFLAGS, &request);
}

bool changeRoute(unsigned long request, const std::string &name, uint32_t destination, uint32_t genmask,
                 uint32_t gateway, unsigned short flags)
{
    rtentry route{};
    putAddress(&route.rt_dst, destination);
    putAddress(&route.rt_genmask, genmask);
    putAddress(&route.rt_gateway, gateway);
    route.rt_flags = flags;
    char device[IFNAMSIZ] = {};
    std::strncpy(device, name.c_str(), IFNAMSIZ - 1);
    route.rt_dev = device;
    return control(request, &route);
}

} // namespace

bool openInterfaceControlSocket()
{
    if (controlSocket.load() != -1)
        return true;
    const int descriptor = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    controlSocket = descriptor;
    return descriptor != -1;
}

void closeInterfaceControlSocket()
{
    const int descriptor = controlSocket.exchange(-1);
    if (descriptor != -1)
        ::close(descriptor);
}

int interfaceControlSocket()
{
    return controlSocket.load();
}

bool takeInterfaceUp(const std::string &name)
{
    return changeFlags(name, IFF_UP, 0);
}

bool takeInterfaceDown(const std::string &name)
{
    return changeFlags(name, 0, IFF_UP);
}

bool setInterfaceIp(const std::string &name, uint32_t address, uint32_t netmask)
{
    ifreq request = requestFor(name);
    putAddress(&request.ifr_addr, address);
    if (!control(SIOCSIFADDR, &request))
        return false;
    if (netmask != 0) {
        request = requestFor(name);
        putAddress(&request.ifr_netmask, netmask);
        if (!control(SIOCSIFNETMASK, &request))
            return false;
    }
    // IFF_RUNNING is the kernel's to decide; asking for it is harmless.
    return changeFlags(name, IFF_UP | IFF_RUNNING, 0);
}

bool clearInterfaceIp(const std::string &name)
{
    ifreq request = requestFor(name);
    putAddress(&request.ifr_addr, 0);
    return control(SIOCSIFADDR, &request);
}

bool setDefaultRoute(bool add, const std::string &name, uint32_t gateway)
{
    if (gateway == 0)
        return true;
    return changeRoute(add ? SIOCADDRT : SIOCDELRT, name, 0, 0, gateway, RTF_UP | RTF_GATEWAY);
}

bool addRoute(uint32_t address, const std::string &name)
{
    return changeRoute(SIOCADDRT, name, address, 0xFFFFFFFFu, 0, RTF_UP | RTF_HOST);
}

int readInterfaceKernelIndex(const std::string &name)
{
    ifreq request = requestFor(name);
    return control(SIOCGIFINDEX, &request) ? request.ifr_ifindex : 0;
}

MacAddress readInterfaceMac(const std::string &name)
{
    MacAddress mac{};
    ifreq request = requestFor(name);
    if (control(SIOCGIFHWADDR, &request))
        std::memcpy(mac.data(), request.ifr_hwaddr.sa_data, mac.size());
    return mac;
}

uint32_t readInterfaceAddress(const std::string &name)
{
    ifreq request = requestFor(name);
    return control(SIOCGIFADDR, &request) ? takeAddress(request.ifr_addr) : 0;
}

uint32_t readInterfaceNetmask(const std::string &name)
{
    ifreq request = requestFor(name);
    return control(SIOCGIFNETMASK, &request) ? takeAddress(request.ifr_netmask) : 0;
}

bool readInterfaceFlags(const std::string &name, unsigned *flags)
{
    ifreq request = requestFor(name);
    if (!control(SIOCGIFFLAGS, &request))
        return false;
    *flags = unsigned(uint16_t(request.ifr_flags));
    return true;
}
