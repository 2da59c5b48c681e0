#pragma once
// The whole EDID (the base block and its extensions, 128 bytes each): the checks and the
// diagnostic export. Any thread may call.

#include <QByteArray>
#include <QSize>
#include <QString>

#include <cstdint>
#include <utility>

class CeaExtensionBlock;
class EdidBaseBlock;

// The 256 bytes of a base block and its extension.
QByteArray edidBytes(const EdidBaseBlock &base, const CeaExtensionBlock &extension);

// True when the base block and each of the extensions its byte 126 counts sum to 0 modulo 256;
// false without data or when a counted extension is not in the data.
bool isValidEdid(const QByteArray &edid);

// (byte 21, byte 22), the screen size in centimetres, when the base block's checksum is right;
// (-1, -1) otherwise.
std::pair<int, int> edidScreenSize(const QByteArray &edid);

// True when a's area is below b's.
bool smallerArea(const QSize &a, const QSize &b);

// 1 for a single one of bits 0-7, 2 for a single one of bits 8-15, 3 for bit 23 alone, 0 for
// anything else.
int singleFlagGroup(uint32_t mask);

// Writes "<prefix>_edid<index>.bin" (the 256 bytes as "0x.." text, 16 a line) and
// "<prefix>_edid<index>.xml" into the directory, replacing what the files held. A file that
// cannot be written is skipped without a message; an EDID that is not 256 bytes writes nothing.
void writeEdidFiles(const QByteArray &edid, const QString &directory, const QString &prefix, unsigned index);
