#include "os/net/RouteTable.h"

#include <arpa/inet.h>
#include <net/route.h>

#include <cstdio>

uint32_t defaultGatewayFromRouteFile(const char *path, const std::string &interfaceName)
{
    FILE *file = std::fopen(path, "r");
    if (!file)
        return 0;
    uint32_t result = 0;
    if (std::fscanf(file, "%*[^\n]\n") != EOF) {
        char name[64];
        unsigned long destination, mask;
        unsigned gateway;
        unsigned flags;
        int references, use, metric, mtu, window, irtt;
        // The file holds the gateway as the kernel's network-order word printed in hex.
        while (std::fscanf(file, "%63s%lx%x%X%d%d%d%lx%d%d%d\n", name, &destination, &gateway, &flags, &references,
                           &use, &metric, &mask, &mtu, &window, &irtt) == 11) {
            if ((flags & RTF_UP) && interfaceName == name && destination == 0) {
                result = ntohl(gateway);
                break;
            }
        }
    }
    std::fclose(file);
    return result;
}
