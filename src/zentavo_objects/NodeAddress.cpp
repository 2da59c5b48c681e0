/*
 * Packs a six-byte MAC address into the upper 48 bits of a 64-bit value and a sub-slot into the
 * lower 16, then unpacks or prints them.
 */
#include "zentavo_objects/NodeAddress.h"

NodeAddress NodeAddress::fromMacAddress(const MacAddress &mac, quint16 subSlot)
{
    quint64 value = 0;
    for (quint8 byte : mac)
        value = value << 8 | byte;
    return NodeAddress(value << 16 | subSlot);
}

MacAddress NodeAddress::getMacAddress() const
{
    MacAddress mac{};
    // Byte 0 comes from bits 56 to 63; byte 5 is shifted by 56 - 40 = 16, just above the sub-slot.
    for (int i = 0; i < 6; ++i)
        mac[size_t(i)] = quint8(value >> (56 - 8 * i));
    return mac;
}

QString NodeAddress::toString() const
{
    const MacAddress mac = getMacAddress();
    QString text = QString::asprintf("%02x:%02x:%02x:%02x:%02x:%02x", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
    if (subSlot() != 0)
        text += QString::asprintf(",%d", int(subSlot()));
    return text;
}
