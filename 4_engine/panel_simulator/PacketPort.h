#pragma once
// One network interface on the cards' side of the panel network: a raw packet socket for the
// Ethernet type 0x8944 that sends whole Ethernet frames, so that one socket can speak for many
// cards with their own source addresses.
//
// Owns its descriptor; move-only. Non-blocking; the owner polls descriptor(). Any one thread.

#include "os/net/MacAddress.h"

#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <optional>
#include <vector>

class PacketPort
{
public:
    static constexpr quint16 EtherType = 0x8944;
    static constexpr size_t HeaderSize = 14;

    struct Received
    {
        MacAddress source{};
        MacAddress destination{};
        std::vector<quint8> payload;
    };

    // The socket bound to the named interface, or nothing with the reason in *error.
    static std::optional<PacketPort> open(const QString &interfaceName, QString *error);
    PacketPort(PacketPort &&other) noexcept;
    PacketPort &operator=(PacketPort &&other) noexcept;
    PacketPort(const PacketPort &) = delete;
    PacketPort &operator=(const PacketPort &) = delete;
    ~PacketPort();

    int descriptor() const { return descriptor_; }
    // True when the kernel took the whole frame.
    bool send(const MacAddress &source, const MacAddress &destination, const std::vector<quint8> &payload);
    // The next frame of our Ethernet type waiting on the socket, or nothing.
    std::optional<Received> receive();

private:
    PacketPort(int descriptor, int interfaceIndex) : descriptor_(descriptor), interfaceIndex_(interfaceIndex) { }

    int descriptor_ = -1;
    int interfaceIndex_ = 0;
};
