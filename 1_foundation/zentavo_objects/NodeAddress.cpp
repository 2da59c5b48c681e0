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
    for (int i = 0; i < 6; ++i)
        mac[size_t(i)] = quint8(value >> (56 - 8 * i));
    return mac;
}

// Formatted by hand: the panel error table writes one address per log line and event, and a
// formatted print costs more than the rest of such a line.
QString NodeAddress::toString() const
{
    static constexpr char digits[] = "0123456789abcdef";
    const MacAddress mac = getMacAddress();
    char text[17];
    for (int i = 0; i < 6; ++i) {
        text[3 * i] = digits[mac[i] >> 4];
        text[3 * i + 1] = digits[mac[i] & 0x0F];
        if (i < 5)
            text[3 * i + 2] = ':';
    }
    QString result = QString::fromLatin1(text, int(sizeof text));
    if (subSlot() != 0)
        result += QLatin1Char(',') + QString::number(subSlot());
    return result;
}
