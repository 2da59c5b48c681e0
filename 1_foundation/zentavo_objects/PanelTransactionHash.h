#pragma once
// The key under which the panel controller keeps an outstanding transaction: 32-bit FNV-1a
// (offset basis 0x811C9DC5, prime 0x01000193) over a and b as four little-endian bytes each, then
// the six bytes of the panel's MAC address in order. Pure; any thread.

#include "os/net/MacAddress.h"

#include <QtGlobal>

#include <cstddef>

// 32-bit FNV-1a of a byte string.
quint32 fnv1a32(const quint8 *bytes, size_t length);

quint32 panelTransactionHash(const MacAddress &address, qint32 a, qint32 b);
