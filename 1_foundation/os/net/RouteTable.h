#pragma once
// The kernel's IPv4 routing table as "/proc/net/route" shows it.

#include <string>

#include <cstdint>

// The gateway (host order) of the first up route with destination 0 through the interface in a
// route file of that layout; 0 when there is none or the file cannot be read.
uint32_t defaultGatewayFromRouteFile(const char *path, const std::string &interfaceName);
