#include "os/net/DhcpMessage.h"

#include "os/util/ByteOrder.h"

#include <cstring>

namespace {

constexpr uint8_t MagicCookie[4] = {99, 130, 83, 99};

} // namespace

DhcpMessage DhcpMessage::clientMessage(uint8_t type, uint32_t xid, const MacAddress &mac)
{
    DhcpMessage message;
    uint8_t *bytes = message.data();
    bytes[OpOffset] = 1;
    bytes[HtypeOffset] = 1;
    bytes[HlenOffset] = 6;
    std::memcpy(bytes + XidOffset, &xid, 4);
    std::memcpy(bytes + ChaddrOffset, mac.data(), mac.size());
    std::memcpy(bytes + CookieOffset, MagicCookie, 4);
    addDhcpOption(message, DhcpOptionCode::MessageType, 1, &type);
    uint8_t clientId[7] = {1};
    std::memcpy(clientId + 1, mac.data(), mac.size());
    addDhcpOption(message, DhcpOptionCode::ClientIdentifier, sizeof clientId, clientId);
    return message;
}

uint32_t DhcpMessage::xid() const
{
    uint32_t value;
    std::memcpy(&value, m_bytes.data() + XidOffset, 4);
    return value;
}

bool DhcpMessage::chaddrIs(const MacAddress &mac) const
{
    return std::memcmp(m_bytes.data() + ChaddrOffset, mac.data(), mac.size()) == 0;
}

bool DhcpMessage::hasMagicCookie() const
{
    return std::memcmp(m_bytes.data() + CookieOffset, MagicCookie, 4) == 0;
}

const uint8_t *DhcpMessage::findOption(uint8_t code, size_t optionsLength, uint8_t *length) const
{
    const uint8_t *options = m_bytes.data() + OptionsOffset;
    const size_t end = optionsLength < OptionsSize ? optionsLength : OptionsSize;
    size_t position = 0;
    while (position < end) {
        const uint8_t current = options[position];
        if (current == DhcpOptionCode::End)
            return nullptr;
        if (current == DhcpOptionCode::Pad) {
            ++position;
            continue;
        }
        if (position + 2 > end)
            return nullptr;
        const uint8_t size = options[position + 1];
        if (position + 2 + size > end)
            return nullptr;
        if (current == code) {
            *length = size;
            return options + position + 2;
        }
        position += 2 + size;
    }
    return nullptr;
}

bool DhcpMessage::addressOption(uint8_t code, size_t optionsLength, uint32_t *value) const
{
    uint8_t length = 0;
    const uint8_t *data = findOption(code, optionsLength, &length);
    if (!data || length < 4)
        return false;
    *value = readBigEndian32(data);
    return true;
}

uint32_t DhcpMessage::readAddress(size_t offset) const
{
    return readBigEndian32(m_bytes.data() + offset);
}

void DhcpMessage::writeAddress(size_t offset, uint32_t address)
{
    writeBigEndian32(m_bytes.data() + offset, address);
}

void addDhcpOption(DhcpMessage &message, uint8_t code, uint8_t length, const uint8_t *data)
{
    uint8_t *options = message.data() + DhcpMessage::OptionsOffset;
    size_t position = 0;
    // Find the end marker; a cleared area (all pads) counts as empty.
    bool empty = true;
    for (size_t i = 0; i < DhcpMessage::OptionsSize; ++i) {
        if (options[i] != 0) {
            empty = false;
            break;
        }
    }
    if (!empty) {
        while (position < DhcpMessage::OptionsSize && options[position] != DhcpOptionCode::End) {
            if (options[position] == DhcpOptionCode::Pad)
                ++position;
            else if (position + 1 < DhcpMessage::OptionsSize)
                position += 2 + options[position + 1];
            else
                return; // a malformed list: nothing is added
        }
        if (position + length + 3 > DhcpMessage::OptionsSize)
            return;
    }
    options[position] = code;
    options[position + 1] = length;
    std::memcpy(options + position + 2, data, length);
    options[position + 2 + length] = DhcpOptionCode::End;
}

void addDhcpAddressOption(DhcpMessage &message, uint8_t code, uint32_t address)
{
    uint8_t data[4];
    writeBigEndian32(data, address);
    addDhcpOption(message, code, 4, data);
}
