/*
 * Decodes a variant by reading its type id and null flag, then choosing the read that matches the
 * type. The public read starts readAtDepth at depth 0; list, map and hash elements are variants
 * themselves and come back to it one level deeper. Type ids are filtered through isStoredType
 * before a value is read, and container counts are checked before their loops run. All state lives
 * in the arguments and on the call stack.
 */
#include "archive/VariantReader.h"

#include "archive/InStream.h"

#include <QByteArrayList>
#include <QMetaType>

#include <climits>
#include <new>
#include <stdexcept>

namespace {

// The smallest encodings of one element: a variant is its type id and null flag, a string or byte
// array its length.
constexpr uint64_t MinimumVariantBytes = 5;
constexpr uint64_t MinimumLengthPrefixedBytes = 4;

[[noreturn]] void failCorruptVariant()
{
    throw std::runtime_error("Corrupt data in stream");
}

// Also serves strings, byte arrays, string lists and date-times, whose length or kind the stream's
// own operator handles. T must be the C++ type of the type id being read, since fromValue gives
// the variant the id of T.
template<class T> QVariant readFixed(InStream &in)
{
    T value{};
    in >> value;
    return QVariant::fromValue(value);
}

// Reads the uint32 count of a container and checks it against the bytes left.
quint32 readElementCount(InStream &in, uint64_t minimumBytesEach)
{
    quint32 count = 0;
    in >> count;
    in.checkCount(count, minimumBytesEach);
    return count;
}

} // namespace

// The variant is built completely before it is assigned, so a throw leaves the caller's value
// alone. Nested variants go through readAtDepth directly, so a failed allocation at any depth is
// translated once, here.
void VariantReader::read(InStream &in, QVariant &value)
{
    try {
        value = readAtDepth(in, 0);
    } catch (const std::bad_alloc &) {
        throw std::runtime_error("Not enough memory for the data in the stream");
    }
}

// Keep this list in step with the switch in readAtDepth: a type added only here is still refused
// by that switch's default, and one added only there is refused before the switch is reached.
bool VariantReader::isStoredType(int typeId)
{
    switch (typeId) {
    case QMetaType::UnknownType:
    case QMetaType::Bool:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Float:
    case QMetaType::Double:
    case QMetaType::QChar:
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::QStringList:
    case QMetaType::QByteArrayList:
    case QMetaType::QVariantList:
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash:
    case QMetaType::QDate:
    case QMetaType::QTime:
    case QMetaType::QDateTime:
    case QMetaType::QUuid:
    case QMetaType::QPoint:
    case QMetaType::QPointF:
    case QMetaType::QSize:
    case QMetaType::QSizeF:
    case QMetaType::QRect:
    case QMetaType::QRectF:
        return true;
    default:
        return false;
    }
}

QVariant VariantReader::readAtDepth(InStream &in, int depth)
{
    // Checked before anything is read, which bounds the recursion and so the stack. The outermost
    // variant has depth 0, so depth 64 is still read and depth 65 fails.
    if (depth > MaxDepth)
        failCorruptVariant();
    quint32 typeId = 0;
    qint8 isNull = 0;
    in >> typeId >> isNull;
    // User types carry their name next; none of them is stored, so none is read.
    if (typeId == QMetaType::UnknownType)
        return QVariant();
    // The range test comes first because an id above INT_MAX would not keep its value when
    // converted to int for isStoredType.
    if (typeId > quint32(INT_MAX) || !isStoredType(int(typeId)))
        failCorruptVariant();

    // The value's bytes follow even when the null flag is set, so they are read in either case;
    // skipping them would make the next read start in the middle of this variant.
    QVariant result;
    switch (typeId) {
    case QMetaType::Bool:
        result = readFixed<bool>(in);
        break;
    // char is a type of its own in C++, apart from signed char, so the byte is read as a number
    // and converted back to keep the id Char.
    case QMetaType::Char: {
        qint8 number = 0;
        in >> number;
        result = QVariant::fromValue(char(number));
        break;
    }
    case QMetaType::SChar:
        result = readFixed<qint8>(in);
        break;
    case QMetaType::UChar:
        result = readFixed<quint8>(in);
        break;
    case QMetaType::Short:
        result = readFixed<qint16>(in);
        break;
    case QMetaType::UShort:
        result = readFixed<quint16>(in);
        break;
    case QMetaType::Int:
        result = readFixed<qint32>(in);
        break;
    case QMetaType::UInt:
        result = readFixed<quint32>(in);
        break;
    // long and unsigned long stay distinct from the 64-bit types even where they are as wide, so
    // reading them as such keeps their own ids.
    case QMetaType::Long:
        result = readFixed<long>(in);
        break;
    case QMetaType::ULong:
        result = readFixed<unsigned long>(in);
        break;
    case QMetaType::LongLong:
        result = readFixed<qint64>(in);
        break;
    case QMetaType::ULongLong:
        result = readFixed<quint64>(in);
        break;
    case QMetaType::Float:
        result = readFixed<float>(in);
        break;
    case QMetaType::Double:
        result = readFixed<double>(in);
        break;
    // Stored as one UTF-16 code unit, so it is read as a 16-bit number.
    case QMetaType::QChar: {
        quint16 unit = 0;
        in >> unit;
        result = QVariant::fromValue(QChar(unit));
        break;
    }
    case QMetaType::QString:
        result = readFixed<QString>(in);
        break;
    case QMetaType::QByteArray:
        result = readFixed<QByteArray>(in);
        break;
    case QMetaType::QStringList:
        result = readFixed<QStringList>(in);
        break;
    case QMetaType::QByteArrayList: {
        QByteArrayList list;
        // Each element has at least its 4-byte length, even when empty: 20 bytes can hold no more
        // than 5 elements.
        const quint32 count = readElementCount(in, MinimumLengthPrefixedBytes);
        for (quint32 i = 0; i < count; ++i) {
            QByteArray element;
            in >> element;
            list.append(element);
        }
        result = QVariant::fromValue(list);
        break;
    }
    case QMetaType::QVariantList: {
        QVariantList list;
        // An invalid variant is the shortest element, 4 bytes of type id and 1 of null flag, so 12
        // bytes can hold no more than 2.
        const quint32 count = readElementCount(in, MinimumVariantBytes);
        for (quint32 i = 0; i < count; ++i)
            list.append(readAtDepth(in, depth + 1));
        result = list;
        break;
    }
    // Both kinds have the same layout, a count and then key and variant pairs, so they share the
    // loop; only the container matching the type id is filled.
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        QVariantMap map;
        QVariantHash hash;
        // The shortest entry is an empty key and an invalid variant, 4 + 5 = 9 bytes, so 90 bytes
        // can hold no more than 10 entries.
        const quint32 count = readElementCount(in, MinimumLengthPrefixedBytes + MinimumVariantBytes);
        for (quint32 i = 0; i < count; ++i) {
            QString key;
            in >> key;
            QVariant element = readAtDepth(in, depth + 1);
            // A repeated key keeps the value read last.
            if (typeId == QMetaType::QVariantMap)
                map.insert(key, element);
            else
                hash.insert(key, element);
        }
        // Each branch is wrapped in QVariant because the conditional operator needs one common
        // type for the map and the hash.
        result = typeId == QMetaType::QVariantMap ? QVariant(map) : QVariant(hash);
        break;
    }
    case QMetaType::QDate:
        result = readFixed<QDate>(in);
        break;
    case QMetaType::QTime:
        result = readFixed<QTime>(in);
        break;
    case QMetaType::QDateTime:
        result = readFixed<QDateTime>(in);
        break;
    case QMetaType::QUuid:
        result = readFixed<QUuid>(in);
        break;
    case QMetaType::QPoint:
        result = readFixed<QPoint>(in);
        break;
    case QMetaType::QPointF:
        result = readFixed<QPointF>(in);
        break;
    case QMetaType::QSize:
        result = readFixed<QSize>(in);
        break;
    case QMetaType::QSizeF:
        result = readFixed<QSizeF>(in);
        break;
    case QMetaType::QRect:
        result = readFixed<QRect>(in);
        break;
    case QMetaType::QRectF:
        result = readFixed<QRectF>(in);
        break;
    // Reached only by a type that isStoredType accepts but that has no case above; it fails rather
    // than returning an empty result with the value's bytes unread.
    default:
        failCorruptVariant();
    }
    // A null variant keeps its type and holds that type's default value, as Qt's reader gives.
    if (isNull)
        return QVariant(QVariant::Type(typeId));
    return result;
}
