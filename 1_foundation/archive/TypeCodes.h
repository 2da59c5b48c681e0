#pragma once
// Registry codes of the stream value kinds and of the archive's own kinds that the archive code
// writes itself. The class registry holds the tag name of each.

#include <cstdint>

namespace Archive::TypeCode {

constexpr uint32_t Int64 = 36;
constexpr uint32_t Int32 = 0;
constexpr uint32_t Int16 = 1;
constexpr uint32_t Int8 = 2;
constexpr uint32_t UInt64 = 28;
constexpr uint32_t UInt32 = 3;
constexpr uint32_t UInt16 = 4;
constexpr uint32_t UInt8 = 5;
constexpr uint32_t Float = 10;
constexpr uint32_t Double = 11;
constexpr uint32_t Bool = 12;
constexpr uint32_t String = 13;
constexpr uint32_t Vector = 6;
constexpr uint32_t List = 7;
constexpr uint32_t Map = 8;
constexpr uint32_t Set = 9;
constexpr uint32_t Uuid = 14;
constexpr uint32_t Pair = 16;
constexpr uint32_t Point = 17; // has no tag name
constexpr uint32_t Null = 18;
constexpr uint32_t ByteArray = 21;
constexpr uint32_t QDateTimeValue = 22;
constexpr uint32_t QDateValue = 23;
constexpr uint32_t Bitvector = 24;
constexpr uint32_t QTimeValue = 25;
constexpr uint32_t Rect = 26;
constexpr uint32_t Size = 27;
constexpr uint32_t PointF = 29;
constexpr uint32_t SizeF = 30;
constexpr uint32_t Variant = 32;
constexpr uint32_t StringList = 33;
constexpr uint32_t Array = 34;
constexpr uint32_t DateTime = 35;
constexpr uint32_t Optional = 37;
constexpr uint32_t RectF = 38;
// One alternative of a closed set: a uint32 index, then that alternative's value.
constexpr uint32_t VariantBlock = 39;
// A time span: int64 numerator and denominator of its unit in seconds, then the count.
constexpr uint32_t Duration = 40;

constexpr uint32_t ArchiveDatabase = 50;
constexpr uint32_t ArchiveArray = 51;
constexpr uint32_t ObjectBase = 52;
constexpr uint32_t DirectoryBase = 53;
constexpr uint32_t ArchiveFileObjectPtr = 54;
constexpr uint32_t ObjectTag = 55;

} // namespace Archive::TypeCode
