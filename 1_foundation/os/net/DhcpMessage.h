#pragma once
// The DHCP message (RFC 2131) as the client sends and reads it: a fixed 580-byte buffer with the
// BOOTP header, the magic cookie and 340 bytes of options. Multi-byte fields are in network byte
// order, except the transaction id, whose four bytes are the client's value in host order (a
// reply is matched by the same four bytes).

#include "os/net/MacAddress.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace DhcpMessageType {
constexpr uint8_t Discover = 1;
constexpr uint8_t Offer = 2;
constexpr uint8_t Request = 3;
constexpr uint8_t Ack = 5;
constexpr uint8_t Nak = 6;
constexpr uint8_t Release = 7;
} // namespace DhcpMessageType

namespace DhcpOptionCode {
constexpr uint8_t Pad = 0;
constexpr uint8_t SubnetMask = 1;
constexpr uint8_t Router = 3;
constexpr uint8_t RequestedAddress = 50;
constexpr uint8_t LeaseTime = 51;
constexpr uint8_t MessageType = 53;
constexpr uint8_t ServerIdentifier = 54;
constexpr uint8_t ParameterRequestList = 55;
constexpr uint8_t MaximumMessageSize = 57;
constexpr uint8_t ClientIdentifier = 61;
constexpr uint8_t End = 255;
} // namespace DhcpOptionCode

class DhcpMessage
{
public:
    static constexpr size_t Size = 580;
    static constexpr size_t OpOffset = 0;
    static constexpr size_t HtypeOffset = 1;
    static constexpr size_t HlenOffset = 2;
    static constexpr size_t XidOffset = 4;
    static constexpr size_t CiaddrOffset = 12;
    static constexpr size_t YiaddrOffset = 16;
    static constexpr size_t ChaddrOffset = 28;
    static constexpr size_t CookieOffset = 236;
    static constexpr size_t OptionsOffset = 240;
    static constexpr size_t OptionsSize = Size - OptionsOffset;

    DhcpMessage() { clear(); }
    void clear() { m_bytes.fill(0); }

    uint8_t *data() { return m_bytes.data(); }
    const uint8_t *data() const { return m_bytes.data(); }

    // A client message: op 1, Ethernet, the transaction id, the MAC in chaddr, the magic cookie,
    // then option 53 with the type and option 61 (1 and the MAC).
    static DhcpMessage clientMessage(uint8_t type, uint32_t xid, const MacAddress &mac);

    uint32_t xid() const;
    uint32_t yiaddr() const { return readAddress(YiaddrOffset); }
    void setCiaddr(uint32_t address) { writeAddress(CiaddrOffset, address); }
    bool chaddrIs(const MacAddress &mac) const;
    bool hasMagicCookie() const;

    // The data of the first option with that code within the first optionsLength bytes of the
    // options area (clamped to it), and its length; null when it is not there. Pads count one
    // byte, the end marker ends the walk, and an option that runs past the area is not there.
    const uint8_t *findOption(uint8_t code, size_t optionsLength, uint8_t *length) const;
    // The 4-byte option as a host-order address, or false when it is absent or shorter.
    bool addressOption(uint8_t code, size_t optionsLength, uint32_t *value) const;

    uint32_t readAddress(size_t offset) const;
    void writeAddress(size_t offset, uint32_t address);

private:
    std::array<uint8_t, Size> m_bytes;
};

// Appends an option before the end marker, with a new end marker after it. An option that
// together with the end marker would not fit in the options area is left out.
void addDhcpOption(DhcpMessage &message, uint8_t code, uint8_t length, const uint8_t *data);
// The same for a 4-byte address in host order.
void addDhcpAddressOption(DhcpMessage &message, uint8_t code, uint32_t address);
