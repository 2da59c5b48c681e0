/*
 * Converts status frames to and from their fixed byte layout and does the wrapping arithmetic on
 * FSNs. Encoding fills a zeroed array and decoding checks lengths and type before it reads a
 * field, so both must agree on the offsets and flags defined here. The two FSN functions hold no
 * state and serve the protocol's comparisons and takeovers.
 */
#include "appengine/redundancy/RedundancyStatusFrame.h"

#include <QByteArray>

#include <algorithm>
#include <cstring>

namespace Redundancy {

namespace {

constexpr uint8_t FrameStart = 1;
constexpr uint8_t VersionAndType = 0x49;
constexpr uint8_t StatusMessageType = 9;
constexpr uint8_t ModeMask = 0x03;
constexpr uint8_t RequestFlag = 0x04;
constexpr uint8_t ActiveFlag = 0x08;
constexpr uint8_t AlwaysSetFlag = 0x10;
constexpr unsigned SerialOffset = 12;
constexpr unsigned NameOffset = 44;

// At most 31 bytes, cut at a character so that a multi-byte character is never split.
QByteArray textBytes(const QString &text)
{
    QByteArray bytes = text.toLocal8Bit();
    // Drops one character at a time and converts again: 20 two-byte characters make 40 bytes and
    // are cut to 15 characters, 30 bytes.
    for (int characters = text.size(); bytes.size() > int(TextFieldLength - 1) && characters > 0; --characters)
        bytes = text.left(characters - 1).toLocal8Bit();
    return bytes;
}

void writeText(uint8_t *field, const QString &text)
{
    const QByteArray bytes = textBytes(text);
    // No terminator is written; the field must already be zeroed, and the 31-byte limit leaves at
    // least its last byte zero.
    std::memcpy(field, bytes.constData(), size_t(bytes.size()));
}

QString readText(const uint8_t *field)
{
    // Without a zero byte, find returns the end of the field, so the text is then all 32 bytes.
    const uint8_t *end = std::find(field, field + TextFieldLength, uint8_t(0));
    return QString::fromLocal8Bit(reinterpret_cast<const char *>(field), int(end - field));
}

} // namespace

bool StatusFrame::operator==(const StatusFrame &other) const
{
    return fsn == other.fsn && mode == other.mode && failoverRequest == other.failoverRequest &&
        active == other.active && inputLostMs == other.inputLostMs && serial == other.serial && name == other.name;
}

std::array<uint8_t, FrameLength> encodeStatusFrame(const StatusFrame &frame)
{
    // Zeroing supplies byte 7 and the ends of both texts, which are not written below.
    std::array<uint8_t, FrameLength> bytes{};
    bytes[0] = FrameStart;
    bytes[1] = VersionAndType;
    bytes[2] = uint8_t(FrameLength >> 8);
    bytes[3] = uint8_t(FrameLength);
    bytes[4] = uint8_t(frame.fsn >> 8);
    bytes[5] = uint8_t(frame.fsn);
    // An active Primary without a request gives 0x01 | 0x08 | 0x10 = 0x19.
    bytes[6] = uint8_t((uint8_t(frame.mode) & ModeMask) | (frame.failoverRequest ? RequestFlag : 0) |
                       (frame.active ? ActiveFlag : 0) | AlwaysSetFlag);
    bytes[8] = uint8_t(frame.inputLostMs >> 24);
    bytes[9] = uint8_t(frame.inputLostMs >> 16);
    bytes[10] = uint8_t(frame.inputLostMs >> 8);
    bytes[11] = uint8_t(frame.inputLostMs);
    writeText(&bytes[SerialOffset], frame.serial);
    writeText(&bytes[NameOffset], frame.name);
    return bytes;
}

std::optional<StatusFrame> decodeStatusFrame(const uint8_t *payload, unsigned length)
{
    if (!payload || length < FrameLength)
        return std::nullopt;
    // The upper five bits of byte 2 are masked off as they do not belong to the 11-bit length.
    const unsigned ownLength = unsigned(payload[2] & 0x07) << 8 | payload[3];
    if (length < ownLength || payload[0] != FrameStart || (payload[1] & 0x0F) != StatusMessageType)
        return std::nullopt;
    StatusFrame frame;
    frame.fsn = uint16_t(payload[4] << 8 | payload[5]);
    frame.mode = SenderMode(payload[6] & ModeMask);
    frame.failoverRequest = payload[6] & RequestFlag;
    frame.active = payload[6] & ActiveFlag;
    frame.inputLostMs =
        uint32_t(payload[8]) << 24 | uint32_t(payload[9]) << 16 | uint32_t(payload[10]) << 8 | uint32_t(payload[11]);
    frame.serial = readText(payload + SerialOffset);
    frame.name = readText(payload + NameOffset);
    return frame;
}

bool fsnAfter(uint16_t a, uint16_t b)
{
    // The cast brings the int difference back to 16 bits: 2 - 65535 becomes 3, so 2 is after
    // 65535.
    const uint16_t distance = uint16_t(a - b);
    return distance != 0 && distance < 0x8000;
}

uint16_t nextControllingFsn(uint16_t ownFsn, uint16_t partnerFsn)
{
    const bool sameParity = ((ownFsn ^ partnerFsn) & 1) == 0;
    // From partner 65535, an odd own number leads to 1 and an even one to 0.
    return uint16_t(partnerFsn + (sameParity ? 2 : 1));
}

} // namespace Redundancy
