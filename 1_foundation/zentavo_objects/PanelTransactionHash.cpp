/*
 * Packs two numbers and an address into a fixed byte layout and hashes it, so the result does not
 * depend on the host's byte order.
 */
#include "zentavo_objects/PanelTransactionHash.h"

#include <array>

quint32 fnv1a32(const quint8 *bytes, size_t length)
{
    quint32 hash = 0x811C9DC5;
    for (size_t i = 0; i < length; ++i) {
        hash ^= bytes[i];
        hash *= 0x01000193;
    }
    return hash;
}

quint32 panelTransactionHash(const MacAddress &address, qint32 a, qint32 b)
{
    std::array<quint8, 14> key{};
    for (int i = 0; i < 4; ++i) {
        // For a = 0x01020304 the bytes are 04 03 02 01.
        key[size_t(i)] = quint8(quint32(a) >> (8 * i));
        key[size_t(4 + i)] = quint8(quint32(b) >> (8 * i));
    }
    for (size_t i = 0; i < address.size(); ++i)
        key[8 + i] = address[i];
    return fnv1a32(key.data(), key.size());
}
