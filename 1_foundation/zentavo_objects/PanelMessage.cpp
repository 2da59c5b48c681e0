#include "zentavo_objects/PanelMessage.h"

#include "os/util/ByteOrder.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t VersionByte = 1;
constexpr size_t LengthHighByte = 2;
constexpr size_t LengthLowByte = 3;
constexpr quint8 LengthHighMask = 0x07;
constexpr quint8 VersionThreeByte1 = 0x30;
constexpr int ExtendedIdVersion = 2;
constexpr quint8 ExtendedMarker = 255;
constexpr quint8 PlainMarker = 0;

// The bytes of a received frame that belong to it: the received ones, but no more than the length
// field claims.
size_t frameLimit(const quint8 *frame, size_t size)
{
    const int length = panelFrameLength(frame, size);
    return length < 0 ? 0 : std::min(size, size_t(length));
}

int versionOf(const quint8 *frame)
{
    return frame[VersionByte] >> 4;
}

size_t idSize(int version)
{
    return version >= ExtendedIdVersion ? 3 : 2;
}

quint8 marker(int version)
{
    return version >= ExtendedIdVersion ? ExtendedMarker : PlainMarker;
}

// The data length that an item's length byte stands for.
size_t dataLength(quint8 lengthByte, int version)
{
    return lengthByte == marker(version) ? 1 : lengthByte;
}

bool isDataKind(quint8 kind)
{
    return kind == quint8(PanelItemKind::Values) || kind == quint8(PanelItemKind::Writes);
}

// A parameter message as far as it can be read: its version, kind, count and the end of its items.
struct MessageView
{
    const quint8 *bytes = nullptr;
    size_t limit = 0;
    int version = 0;
    quint8 kind = 0;
    int count = 0;
};

std::optional<MessageView> messageView(const quint8 *message, size_t size)
{
    const size_t limit = frameLimit(message, size);
    if (limit < PanelFrame::FirstItemByte)
        return std::nullopt;
    return MessageView{message, limit, versionOf(message), message[PanelFrame::ItemKindByte],
                       message[PanelFrame::ItemCountByte]};
}

// The offset of item i of a readable message and its size, when the whole item lies inside.
struct ItemPlace
{
    size_t offset = 0;
    size_t size = 0;
};

std::optional<ItemPlace> itemPlace(const MessageView &view, int i)
{
    if (i < 0 || i >= view.count || view.kind > quint8(PanelItemKind::IdsWithByte))
        return std::nullopt;
    const size_t ids = idSize(view.version);
    const size_t room = view.limit - PanelFrame::FirstItemByte;
    ItemPlace place;
    if (!isDataKind(view.kind)) {
        place.size = view.kind == quint8(PanelItemKind::Ids) ? ids : ids + 1;
        place.offset = size_t(i) * place.size;
    } else {
        // Walk the items before i: each is its id, its length byte and its data.
        for (int j = 0;; ++j) {
            if (place.offset + ids >= room)
                return std::nullopt;
            const quint8 lengthByte = view.bytes[PanelFrame::FirstItemByte + place.offset + ids];
            place.size = ids + 1 + dataLength(lengthByte, view.version);
            if (j == i)
                break;
            place.offset += place.size;
        }
    }
    if (place.offset + place.size > room)
        return std::nullopt;
    return place;
}

// The item's bytes, when the message holds item i.
const quint8 *itemBytes(const quint8 *message, size_t size, int i, MessageView &view)
{
    const std::optional<MessageView> readable = messageView(message, size);
    if (!readable)
        return nullptr;
    view = *readable;
    const std::optional<ItemPlace> place = itemPlace(view, i);
    return place ? message + PanelFrame::FirstItemByte + place->offset : nullptr;
}

// Room for `itemBytes` more bytes and `items` more items at the end of a message being built.
struct AppendPlace
{
    size_t length = 0;
    int version = 0;
    quint8 kind = 0;
};

std::optional<AppendPlace> appendPlace(const quint8 *message, size_t capacity, size_t itemBytes, int items)
{
    const int length = panelFrameLength(message, capacity);
    if (length < int(PanelFrame::FirstItemByte) || size_t(length) > capacity)
        return std::nullopt;
    const size_t end = size_t(length) + itemBytes;
    if (end > capacity || end > size_t(PanelFrame::MaximumLength))
        return std::nullopt;
    if (items < 0 || message[PanelFrame::ItemCountByte] + items > PanelFrame::MaximumItemCount)
        return std::nullopt;
    return AppendPlace{size_t(length), versionOf(message), message[PanelFrame::ItemKindByte]};
}

// Writes the id (and from version 2 the sub-index) at p; returns the byte after them.
quint8 *writeId(quint8 *p, int version, quint16 id, quint8 subIndex)
{
    writeBigEndian16(p, id);
    p += 2;
    if (version >= ExtendedIdVersion)
        *p++ = subIndex;
    return p;
}

void finishAppend(quint8 *message, const AppendPlace &place, size_t itemBytes, int items)
{
    message[PanelFrame::ItemCountByte] = quint8(message[PanelFrame::ItemCountByte] + items);
    setPanelFrameLength(message, place.length + itemBytes, int(place.length + itemBytes));
}

bool isLongBlockLayout(const quint8 *frame)
{
    return frame[VersionByte] >= VersionThreeByte1;
}

} // namespace

int panelFrameVersion(const quint8 *frame, size_t size)
{
    return size > VersionByte ? versionOf(frame) : -1;
}

int panelFrameLength(const quint8 *frame, size_t size)
{
    if (size < PanelFrame::HeaderSize)
        return -1;
    return (frame[LengthHighByte] & LengthHighMask) << 8 | frame[LengthLowByte];
}

bool setPanelFrameLength(quint8 *frame, size_t capacity, int length)
{
    if (capacity < PanelFrame::HeaderSize || length < 0 || length > PanelFrame::MaximumLength ||
        size_t(length) > capacity)
        return false;
    frame[LengthHighByte] = quint8((frame[LengthHighByte] & ~LengthHighMask) | ((length >> 8) & LengthHighMask));
    frame[LengthLowByte] = quint8(length);
    return true;
}

int panelMessageItemOffset(const quint8 *message, size_t size, int i)
{
    const std::optional<MessageView> view = messageView(message, size);
    if (!view)
        return -1;
    const std::optional<ItemPlace> place = itemPlace(*view, i);
    return place ? int(place->offset) : -1;
}

quint16 panelMessageItemId(const quint8 *message, size_t size, int i)
{
    MessageView view;
    const quint8 *item = itemBytes(message, size, i, view);
    return item ? readBigEndian16(item) : 0xFFFF;
}

quint8 panelMessageItemSubIndex(const quint8 *message, size_t size, int i)
{
    MessageView view;
    const quint8 *item = itemBytes(message, size, i, view);
    return item && view.version >= ExtendedIdVersion ? item[2] : 0;
}

quint8 panelMessageItemLength(const quint8 *message, size_t size, int i)
{
    MessageView view;
    const quint8 *item = itemBytes(message, size, i, view);
    return item && isDataKind(view.kind) ? item[idSize(view.version)] : 0;
}

quint8 panelMessageItemByte(const quint8 *message, size_t size, int i)
{
    MessageView view;
    const quint8 *item = itemBytes(message, size, i, view);
    if (!item)
        return 0;
    const size_t ids = idSize(view.version);
    if (view.kind == quint8(PanelItemKind::IdsWithByte))
        return item[ids];
    if (view.kind == quint8(PanelItemKind::Values) && item[ids] == marker(view.version))
        return item[ids + 1];
    return 0;
}

bool panelMessageItemData(const quint8 *message, size_t size, int i, quint8 *buffer, size_t bufferSize)
{
    MessageView view;
    const quint8 *item = itemBytes(message, size, i, view);
    if (!item || !isDataKind(view.kind))
        return false;
    const size_t ids = idSize(view.version);
    const size_t length = std::min(dataLength(item[ids], view.version), bufferSize);
    if (length)
        std::memcpy(buffer, item + ids + 1, length);
    return true;
}

bool panelMessageAppendId(quint8 *message, size_t capacity, quint16 id, quint8 subIndex)
{
    if (capacity < PanelFrame::FirstItemByte || message[PanelFrame::ItemKindByte] != quint8(PanelItemKind::Ids))
        return false;
    const size_t itemSize = idSize(versionOf(message));
    const std::optional<AppendPlace> place = appendPlace(message, capacity, itemSize, 1);
    if (!place)
        return false;
    writeId(message + place->length, place->version, id, subIndex);
    finishAppend(message, *place, itemSize, 1);
    return true;
}

bool panelMessageAppendData(quint8 *message, size_t capacity, quint16 id, quint8 subIndex, const quint8 *data,
                            size_t length)
{
    if (capacity < PanelFrame::FirstItemByte || !isDataKind(message[PanelFrame::ItemKindByte]) || length > 255)
        return false;
    const size_t itemSize = idSize(versionOf(message)) + 1 + length;
    const std::optional<AppendPlace> place = appendPlace(message, capacity, itemSize, 1);
    if (!place)
        return false;
    quint8 *p = writeId(message + place->length, place->version, id, subIndex);
    *p++ = quint8(length);
    if (length)
        std::memcpy(p, data, length);
    finishAppend(message, *place, itemSize, 1);
    return true;
}

bool panelMessageAppendByte(quint8 *message, size_t capacity, quint16 id, quint8 subIndex, quint8 value)
{
    if (capacity < PanelFrame::FirstItemByte)
        return false;
    const quint8 kind = message[PanelFrame::ItemKindByte];
    const bool values = kind == quint8(PanelItemKind::Values);
    if (!values && kind != quint8(PanelItemKind::IdsWithByte))
        return false;
    const int version = versionOf(message);
    const size_t itemSize = idSize(version) + (values ? 2 : 1);
    const std::optional<AppendPlace> place = appendPlace(message, capacity, itemSize, 1);
    if (!place)
        return false;
    quint8 *p = writeId(message + place->length, version, id, subIndex);
    if (values)
        *p++ = marker(version);
    *p = value;
    finishAppend(message, *place, itemSize, 1);
    return true;
}

bool panelMessageAppendRaw(quint8 *message, size_t capacity, const quint8 *bytes, size_t length, int itemCount)
{
    if (capacity < PanelFrame::FirstItemByte)
        return false;
    const quint8 kind = message[PanelFrame::ItemKindByte];
    if (kind != quint8(PanelItemKind::Values) && kind != quint8(PanelItemKind::IdsWithByte))
        return false;
    const std::optional<AppendPlace> place = appendPlace(message, capacity, length, itemCount);
    if (!place)
        return false;
    if (length)
        std::memcpy(message + place->length, bytes, length);
    finishAppend(message, *place, length, itemCount);
    return true;
}

bool panelMessageSetLength(quint8 *message, size_t capacity, int payloadLength)
{
    return payloadLength >= 0 && setPanelFrameLength(message, capacity, payloadLength + 20);
}

namespace {

constexpr size_t EntrySize = 5;

struct EntryLayout
{
    int fixedLength; // the length of a frame with one entry, less its last byte's place
    size_t firstEntry;
    size_t laterEntries; // entry i > 0 at laterEntries + 5 i
};

EntryLayout entryLayout(int version)
{
    switch (version) {
    case 1:
        return {29, 24, 24};
    case 2:
        return {29, 25, 25};
    case 3:
        return {29, 26, 27};
    default:
        // Version 4 adds three bytes to the fixed part; version 0 lays entries out as 3 and 4.
        return {version == 0 ? 29 : 32, 26, 27};
    }
}

size_t entryOffset(const EntryLayout &layout, int version, int i)
{
    if (i == 0 || version == 1)
        return layout.firstEntry;
    return layout.laterEntries + EntrySize * size_t(i);
}

} // namespace

int announcementEntryCount(const quint8 *frame, size_t size)
{
    const int length = panelFrameLength(frame, size);
    if (length < 0)
        return 0;
    const int version = versionOf(frame);
    const EntryLayout layout = entryLayout(version);
    if (length < layout.fixedLength)
        return 0;
    const int claimed = (length - layout.fixedLength) / int(EntrySize) + 1;
    // A frame may claim more entries than it holds; count only those that lie inside it.
    const size_t limit = frameLimit(frame, size);
    int held = 0;
    while (held < claimed && entryOffset(layout, version, held) + EntrySize <= limit)
        ++held;
    return held;
}

std::optional<AnnouncementEntry> announcementEntry(const quint8 *frame, size_t size, int i)
{
    if (i < 0 || i >= announcementEntryCount(frame, size))
        return std::nullopt;
    const int version = versionOf(frame);
    const quint8 *entry = frame + entryOffset(entryLayout(version), version, i);
    AnnouncementEntry result;
    result.subSlot = entry[0];
    result.key.manufacturerId = readBigEndian16(entry + 1);
    result.key.familyId = entry[3];
    result.key.productId = entry[4];
    return result;
}

std::optional<quint8> announcementFlags(const quint8 *frame, size_t size, bool second)
{
    const size_t byte = second ? 21 : 20;
    if (frameLimit(frame, size) <= byte)
        return std::nullopt;
    const quint8 status = frame[byte];
    if (versionOf(frame) != 1)
        return status;
    quint8 remapped = quint8(((status >> 1) & 0x03) | (status & 0x81));
    if (status & 0x08)
        remapped |= 0x02;
    return remapped;
}

bool announcementAppendTaggedBlock(quint8 *frame, size_t capacity, quint8 value, const PanelFrameBlock &block)
{
    constexpr size_t TagByte = 51;
    constexpr size_t BlockByte = 52;
    constexpr int Added = 38;
    const int length = panelFrameLength(frame, capacity);
    if (length < 0 || capacity < BlockByte + block.size() || length + Added > PanelFrame::MaximumLength ||
        size_t(length + Added) > capacity)
        return false;
    frame[TagByte] = value;
    std::memcpy(frame + BlockByte, block.data(), block.size());
    return setPanelFrameLength(frame, capacity, length + Added);
}

bool announcementAppendBlock(quint8 *frame, size_t capacity, const PanelFrameBlock &block)
{
    constexpr int FirstBlockLength = 46;
    constexpr size_t SecondBlockByte = 78;
    constexpr int FullLength = 110;
    const int length = panelFrameLength(frame, capacity);
    if (length < 0 || length >= FullLength)
        return false;
    const size_t at = length == FirstBlockLength ? size_t(FirstBlockLength) : SecondBlockByte;
    const int newLength = length + int(block.size());
    if (at + block.size() > capacity || size_t(newLength) > capacity)
        return false;
    std::memcpy(frame + at, block.data(), block.size());
    return setPanelFrameLength(frame, capacity, newLength);
}

bool blockFrameInit(quint8 *frame, size_t capacity, quint8 item, quint8 kind)
{
    if (capacity < PanelFrame::LongBlockDataByte)
        return false;
    frame[6] = kind;
    frame[7] = item;
    std::memset(frame + 8, 0, PanelFrame::LongBlockDataByte - 8);
    return true;
}

bool blockFrameSetPayload(quint8 *frame, size_t capacity, const quint8 *data, size_t n)
{
    if (capacity < PanelFrame::HeaderSize)
        return false;
    n = std::min(n, PanelFrame::MaximumBlockChunk);
    const size_t at = isLongBlockLayout(frame) ? PanelFrame::LongBlockDataByte : PanelFrame::ShortBlockDataByte;
    if (at + n > capacity)
        return false;
    if (n)
        std::memcpy(frame + at, data, n);
    return setPanelFrameLength(frame, capacity, int(at + n));
}

bool blockFrameSetWord(quint8 *frame, size_t capacity, quint32 value)
{
    constexpr size_t WordEnd = PanelFrame::LongBlockDataByte + 4;
    if (capacity < WordEnd)
        return false;
    writeBigEndian32(frame + PanelFrame::LongBlockDataByte, value);
    return setPanelFrameLength(frame, capacity, int(WordEnd));
}

bool blockFrameSetVersion(quint8 *frame, size_t capacity, int version)
{
    constexpr size_t RemovedFrom = 8;
    constexpr size_t KeptFrom = 11;
    if (capacity < PanelFrame::HeaderSize || version < 0 || version > 15)
        return false;
    const bool convert = version <= 2 && isLongBlockLayout(frame);
    if (convert) {
        const int length = panelFrameLength(frame, capacity);
        if (length < int(KeptFrom) || size_t(length) > capacity)
            return false;
        std::memmove(frame + RemovedFrom, frame + KeptFrom, size_t(length) - KeptFrom);
        setPanelFrameLength(frame, capacity, length - 3);
    }
    frame[VersionByte] = quint8((version << 4) | (frame[VersionByte] & 0x0F));
    return true;
}

quint32 panelChallengeAnswer(const MacAddress &mac, quint8 blockId, quint32 challenge)
{
    constexpr quint32 OffsetBasis = 2166136261u;
    constexpr quint32 Prime = 16777619u;
    quint32 hash = OffsetBasis;
    auto mix = [&hash](quint8 byte) { hash = (hash ^ byte) * Prime; };
    for (quint8 byte : mac)
        mix(byte);
    mix(blockId);
    for (int shift = 24; shift >= 0; shift -= 8)
        mix(quint8(challenge >> shift));
    return hash;
}
