#pragma once
// The 64-bit address of a device on the panel network: the MAC address of its receiver card in
// bits 63-16 (first byte highest) and the sub slot in bits 15-0 (0 the receiver card itself, the
// root node; other values a sub-device behind it). Addresses made from received frames have 0 in
// bits 63-56: the first byte on the wire is the sub-port, not part of the device's identity.
// Ordered as an unsigned number, as every table keyed by it is.
//
// It lives with the object model because the panel records store it; the panel network code
// builds on the object model, not the other way round.

#include "os/net/MacAddress.h"

#include <QMetaType>
#include <QString>
#include <QtGlobal>

struct NodeAddress
{
    constexpr NodeAddress() = default;
    constexpr explicit NodeAddress(quint64 value) : value(value) { }
    // The MAC address as a 48-bit big-endian number × 65536 + the sub slot.
    static NodeAddress fromMacAddress(const MacAddress &mac, quint16 subSlot);

    MacAddress getMacAddress() const;
    constexpr quint16 subSlot() const { return quint16(value); }
    constexpr bool isRootNode() const { return subSlot() == 0; }

    // Six two-digit lower-case hexadecimal bytes joined by colons, then a comma and the decimal sub
    // slot when it is not 0: "00:1a:2b:3c:4d:5e", "00:1a:2b:3c:4d:5e,17".
    QString toString() const;

    constexpr bool operator==(const NodeAddress &other) const { return value == other.value; }
    constexpr bool operator!=(const NodeAddress &other) const { return value != other.value; }
    constexpr bool operator<(const NodeAddress &other) const { return value < other.value; }

    quint64 value = 0;
};

// The organisation prefix (first three MAC bytes) of the Lomex receiver cards; the simulated
// walls give their cards the same prefix.
constexpr quint32 receiverCardOui = 0x001a2b;

// Registered under the name "NodeAddress" where a model carries it in a QVariant.
Q_DECLARE_METATYPE(NodeAddress)
