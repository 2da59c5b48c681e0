#pragma once
// Field access to the frames of the panel network: the common header, the items of parameter
// messages, the node entries and port flags of announcements, and the request layout of block
// transfers. Frames live in the caller's byte buffers; every function takes the buffer's usable
// size with it and never reads or writes outside it.
//
// Header: byte 0 the start byte, byte 1 the protocol version (bits 7-4) and the frame type (bits
// 3-0), bytes 2-3 the 11-bit frame length ((byte 2 & 7) << 8 | byte 3; writers keep the other
// five bits of byte 2). Multi-byte numbers are big-endian.
//
// Reading: `size` is the number of bytes received. A field counts only when it lies inside both
// the received bytes and the frame's own length; a short or malformed frame gives the failure
// value each function names, never bytes from beyond it. Frames come from the network, so callers
// check those failure values.
//
// Writing: `capacity` is the size of the buffer. A writer that would run past the buffer or past
// the 11-bit length, or push an item count beyond 255, changes nothing and returns false.
//
// Pure functions over the caller's bytes; any thread may call them on a buffer it owns.

#include "os/net/MacAddress.h"
#include "zentavo_objects/FixTemplateKey.h"

#include <QtGlobal>

#include <array>
#include <cstddef>
#include <optional>

namespace PanelFrame {

constexpr size_t HeaderSize = 4;
constexpr int MaximumLength = 0x7FF;
// Parameter messages: the item kind, the item count and the first item.
constexpr size_t ItemKindByte = 6;
constexpr size_t ItemCountByte = 7;
constexpr size_t FirstItemByte = 8;
constexpr int MaximumItemCount = 255;
// Block-transfer requests: the data of the long layout (versions 3 and up) and of the short one.
constexpr size_t LongBlockDataByte = 20;
constexpr size_t ShortBlockDataByte = 17;
constexpr size_t MaximumBlockChunk = 1024;

} // namespace PanelFrame

// The item kinds of parameter messages (byte 6).
enum class PanelItemKind : quint8 {
    Ids = 0, // ids only (a read request)
    Values = 1, // ids with a length byte and data (a read reply)
    Writes = 2, // ids with a length byte and data (a write request)
    IdsWithByte = 3, // ids with one value byte (write acknowledgements)
};

// The protocol version (bits 7-4 of byte 1), or -1 when the frame has no byte 1.
int panelFrameVersion(const quint8 *frame, size_t size);
// The 11-bit frame length, or -1 when the frame is shorter than its header.
int panelFrameLength(const quint8 *frame, size_t size);
// Sets the 11-bit length, keeping the other bits of byte 2; false when the buffer has no header or
// the length exceeds the buffer or 2047.
bool setPanelFrameLength(quint8 *frame, size_t capacity, int length);

// Parameter-message items. From protocol version 2 an item's 16-bit id is followed by a sub-index
// byte. Kinds 1 and 2 carry a length byte L and L data bytes, except that L equal to the marker
// (255 from version 2, 0 before) means an error item with exactly one data byte.
//
// The offset of item i from byte 8, or -1 when i is not below the item count, the kind is above 3
// or the frame does not hold the whole item.
int panelMessageItemOffset(const quint8 *message, size_t size, int i);
// The item's id; 0xFFFF when there is no item i.
quint16 panelMessageItemId(const quint8 *message, size_t size, int i);
// The sub-index byte; 0 in version 1 or when there is no item i.
quint8 panelMessageItemSubIndex(const quint8 *message, size_t size, int i);
// The length byte of a kind 1 or 2 item as sent (the marker included); 0 for other kinds or when
// there is no item i.
quint8 panelMessageItemLength(const quint8 *message, size_t size, int i);
// Kind 3: the value byte; kind 1: the byte after the length byte when the length byte is the
// marker; 0 otherwise.
quint8 panelMessageItemByte(const quint8 *message, size_t size, int i);
// Kinds 1 and 2: copies min(item data length, bufferSize) bytes of the item's data (one byte for
// an error item) to buffer and returns true; false for other kinds or when there is no item i.
bool panelMessageItemData(const quint8 *message, size_t size, int i, quint8 *buffer, size_t bufferSize);

// Appending items at the frame's current length (at least 8), adding 1 to the count and the
// item's size to the length. Each refuses the kinds it does not belong to.
// Kind 0: the id (and the sub-index from version 2).
bool panelMessageAppendId(quint8 *message, size_t capacity, quint16 id, quint8 subIndex);
// Kinds 1 and 2: the id (and sub-index), the length byte and the data; the data is at most 255
// bytes.
bool panelMessageAppendData(quint8 *message, size_t capacity, quint16 id, quint8 subIndex, const quint8 *data,
                            size_t length);
// Kinds 1 and 3: the id (and sub-index), then for kind 1 the marker and the value, for kind 3 the
// value.
bool panelMessageAppendByte(quint8 *message, size_t capacity, quint16 id, quint8 subIndex, quint8 value);
// Kinds 1 and 3: copies `length` bytes of ready-made items at the current length and adds
// `itemCount` to the count.
bool panelMessageAppendRaw(quint8 *message, size_t capacity, const quint8 *bytes, size_t length, int itemCount);
// Sets the frame length to payloadLength + 20.
bool panelMessageSetLength(quint8 *message, size_t capacity, int payloadLength);

// Announcements. Node entries are five bytes: the sub slot and the FixTemplateKey (32 bits:
// manufacturer id, family id, product id).
struct AnnouncementEntry
{
    quint8 subSlot = 0;
    FixTemplateKey key;
};
// The number of node entries the frame holds: (length - 29) / 5 + 1 up to version 3 and
// (length - 32) / 5 + 1 from version 4, never below 0 and never more than lie inside the frame.
int announcementEntryCount(const quint8 *frame, size_t size);
// Entry i: version 1 at byte 24 (every index reads the same entry); version 2 at 25 + 5i; other
// versions entry 0 at 26 and entry i > 0 at 27 + 5i. Nothing when i is not below the count.
std::optional<AnnouncementEntry> announcementEntry(const quint8 *frame, size_t size, int i);
// The status byte of data port A (byte 20) or B (byte 21, second). Version 1 statuses are
// remapped to the later layout: ((s >> 1) & 3) | (s & 0x81), with bit 1 also set when bit 3 is.
std::optional<quint8> announcementFlags(const quint8 *frame, size_t size, bool second);

using PanelFrameBlock = std::array<quint8, 32>;
// Announcement replies: sets byte 51 to value, stores the block at byte 52 and adds 38 to the
// length.
bool announcementAppendTaggedBlock(quint8 *frame, size_t capacity, quint8 value, const PanelFrameBlock &block);
// Announcement replies: stores the block at byte 46 when the length is exactly 46, else at byte
// 78, and adds 32 to the length; a frame of length 110 or more is left alone (false).
bool announcementAppendBlock(quint8 *frame, size_t capacity, const PanelFrameBlock &block);

// Block-transfer requests, built in the long layout of versions 3 and 4.
// Byte 6 = operation kind, byte 7 = block id (item), bytes 8-19 cleared.
bool blockFrameInit(quint8 *frame, size_t capacity, quint8 item, quint8 kind);
// Stores min(n, 1024) data bytes at byte 20 (versions 3 and up: byte 1 at least 48) or 17 and
// sets the length to 20 + n or 17 + n.
bool blockFrameSetPayload(quint8 *frame, size_t capacity, const quint8 *data, size_t n);
// Stores the 32-bit value at byte 20 and sets the length to 24.
bool blockFrameSetWord(quint8 *frame, size_t capacity, quint32 value);
// Sets the version nibble. Moving a long-layout frame to version 2 or lower also converts it to
// the short layout: bytes 8-10 go, everything from byte 11 moves down by three and the length
// drops by 3. A frame already in the short layout is not converted again.
bool blockFrameSetVersion(quint8 *frame, size_t capacity, int version);

// The answer to a card's block-transfer challenge, as the receiver cards compute it: 32-bit FNV-1a
// over the node's six MAC bytes (first byte as in its node address), the block id and the
// challenge in big-endian order.
quint32 panelChallengeAnswer(const MacAddress &mac, quint8 blockId, quint32 challenge);
