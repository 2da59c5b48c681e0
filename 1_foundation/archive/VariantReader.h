#pragma once
// Reads a QVariant in its data-stream form (uint32 type id, int8 null flag, then the value) from
// any archive stream: project and object files, text exports (the variant in base64), processor
// packets and replication messages. All of them come from outside the unit.
//
// Only the types this system stores are read, each by its own bounded reader below; any other type
// id, user types included, fails the read with the stream's error ("Corrupt data in stream"):
//
//   invalid          nothing after the null flag
//   bool, char, signed and unsigned char, short, unsigned short, int, unsigned int, long,
//   unsigned long, long long, unsigned long long, float, double, QChar
//                    fixed size
//   QString, QByteArray
//                    uint32 length, checked against the bytes left before anything is sized
//   QStringList, QByteArrayList, QVariantList
//                    uint32 count, checked against the bytes left; elements appended as read
//   QVariantMap, QVariantHash
//                    uint32 count, checked; then per entry a QString key and a variant
//   QDate, QTime, QUuid, QPoint, QPointF, QSize, QSizeF, QRect, QRectF
//                    fixed size
//   QDateTime        date, time, int8 time kind (local time, UTC, offset from UTC with an int32
//                    offset, or a time zone given by a QString id that this system knows)
//
// The rule for every reader of outside data, this one and those written later:
// - Nothing read from outside reaches QMetaType::load, QDataStream's QVariant reader or a Qt
//   container reader: they reserve whatever count the bytes announce, and Qt Gui's readers
//   dereference the failed allocation. A type added here comes with its own reader.
// - A count or length read from the data passes InStream::checkCount (against the bytes left)
//   before it sizes or drives anything; containers grow as their elements are read.
// - An enumeration read from the data, and every number turned into one, is checked against its
//   values: an unknown value takes the documented default (logging one line) or fails the read.
// - Every failure is the stream's std::runtime_error, a failed allocation included: nothing
//   else (std::bad_alloc, Qt's own errors) leaves a reader.
//
// Nesting of variant containers deeper than MaxDepth is taken for corrupt data. One thread at a
// time, like the stream it reads.

#include <QVariant>

class InStream;

class VariantReader
{
public:
    static constexpr int MaxDepth = 64;

    // Reads one variant from the stream into value (left unchanged when the read throws).
    static void read(InStream &in, QVariant &value);

    // Whether a variant of this type id is read (and so may be stored).
    static bool isStoredType(int typeId);

private:
    static QVariant readAtDepth(InStream &in, int depth);
};
