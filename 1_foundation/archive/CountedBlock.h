#pragma once
// Counted blocks: a type block (vector, list, map, set, array) holding a 32-bit entry count and
// then that many entries. The count comes from outside (a project file, a peer): the reader checks
// it against the bytes left before it drives a loop or an allocation, so that a hostile count
// fails at once instead of looping for billions of entries or sizing a container on the file's
// word. Every reader of such a block goes through readCountedBlock, every writer through
// writeCountedBlock.
//
// The minimum size of an entry is the fewest bytes it takes in a binary stream (text streams take
// more), stated by the types of its fields: minimumBytes<quint32, quint8>() for a uint32 and a
// uint8, TypeBlock for the 16-bit code that opens a nested value block (whose fields add their
// own). Stating more than an entry can take would refuse valid files: count only what every
// entry surely holds.

#include "archive/InStream.h"
#include "archive/OutStream.h"

#include <QByteArray>
#include <QPoint>
#include <QPointF>
#include <QString>
#include <QUuid>
#include <QVariant>

#include <cstdint>
#include <type_traits>
#include <utility>

namespace Archive {

// The code that opens a nested type block.
struct TypeBlock
{ };

template<class T> struct MinimumStreamBytes
{
    static_assert(std::is_arithmetic_v<T>, "state the minimum size of this field type");
    // Floating-point values may be stored in single precision by old streams.
    static constexpr uint64_t value = std::is_same_v<T, bool> ? 1 : sizeof(T);
};
template<> struct MinimumStreamBytes<TypeBlock>
{
    static constexpr uint64_t value = 2;
};
// Strings and byte arrays: their 32-bit length (a null or empty one has nothing behind it).
template<> struct MinimumStreamBytes<QString>
{
    static constexpr uint64_t value = 4;
};
template<> struct MinimumStreamBytes<QByteArray>
{
    static constexpr uint64_t value = 4;
};
template<> struct MinimumStreamBytes<QUuid>
{
    static constexpr uint64_t value = 16;
};
// A variant: its type and null flag.
template<> struct MinimumStreamBytes<QVariant>
{
    static constexpr uint64_t value = 5;
};
template<> struct MinimumStreamBytes<QPoint>
{
    static constexpr uint64_t value = 8;
};
template<> struct MinimumStreamBytes<QPointF>
{
    static constexpr uint64_t value = 16;
};

template<class... Fields> constexpr uint64_t minimumBytes()
{
    return (MinimumStreamBytes<Fields>::value + ... + 0);
}

// Reads a 32-bit count and checks that count entries of at least minimumEntryBytes fit in the
// bytes left; throws std::runtime_error ("Count <n> exceeds the data left in the stream")
// otherwise. For counts that stand without a block of their own.
uint32_t readCount(InStream &in, uint64_t minimumEntryBytes);

// Opens the type block `code`, reads and checks its count (readCount), calls readEntry(index) (or
// readEntry() when it takes no index) for index 0 to count - 1 and closes the block. Returns the
// count. checkLimits(count), when given, runs first: a reader whose format bounds the count
// refuses more there (by throwing std::runtime_error).
template<class ReadEntry, class CheckLimits>
uint32_t readCountedBlock(InStream &in, uint32_t code, uint64_t minimumEntryBytes, ReadEntry &&readEntry,
                          CheckLimits &&checkLimits)
{
    in.beginType(code);
    quint32 count = 0;
    in >> count;
    checkLimits(uint32_t(count));
    in.checkCount(count, minimumEntryBytes);
    for (uint32_t index = 0; index < count; ++index) {
        if constexpr (std::is_invocable_v<ReadEntry &, uint32_t>)
            readEntry(index);
        else
            readEntry();
    }
    in.endType(code);
    return count;
}

template<class ReadEntry>
uint32_t readCountedBlock(InStream &in, uint32_t code, uint64_t minimumEntryBytes, ReadEntry &&readEntry)
{
    return readCountedBlock(in, code, minimumEntryBytes, std::forward<ReadEntry>(readEntry), [](uint32_t) {});
}

// Writes the type block `code` with the number of entries and writeEntry(entry) for each, in the
// range's order.
template<class Range, class WriteEntry>
void writeCountedBlock(OutStream &out, uint32_t code, const Range &entries, WriteEntry &&writeEntry)
{
    out.beginType(code, true);
    out << quint32(entries.size());
    for (const auto &entry : entries)
        writeEntry(entry);
    out.endType(code);
}

} // namespace Archive
