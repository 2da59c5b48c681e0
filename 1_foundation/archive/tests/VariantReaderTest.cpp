/*
 * Checks how values are read back from a binary stream: good ones against the sample and against
 * Qt's own reader, damaged ones against the exact error text. Each value becomes a byte array,
 * either written through OutStream or put together by hand, and BytesInStream opens that array for
 * the read under test. The variant tests cover the types VariantReader accepts, the built-in types
 * it refuses and malformed input. The last two tests read strings, byte arrays and date-times
 * without a variant around them.
 */
#include "StreamTestSupport.h"

#include "archive/BinaryStreamFormat.h"
#include "archive/VariantReader.h"

#include "testing/Bytes.h"

#include <QBuffer>
#include <QDataStream>
#include <QPolygon>
#include <QTimeZone>
#include <QtEndian>

#include <gtest/gtest.h>

#include <vector>

namespace {

using archive_test::BytesInStream;
using archive_test::failure;
using archive_test::writtenBytes;
using testing_support::bytes;

// What Qt's own reader makes of the bytes: the reading of older releases, the oracle of what a
// stored type must read back as.
QVariant readByQt(const QByteArray &data)
{
    // The settings go in before the first read, because the layout QDataStream expects of a
    // variant depends on its version and byte order.
    QDataStream stream(data);
    BinaryStreamFormat::resetDataStream(stream);
    QVariant value;
    stream >> value;
    return value;
}

// Several neighbours in this list differ in one property alone: null and empty strings and byte
// arrays stand side by side, and one date and time appears as local time, UTC and with an offset
// of 3600 seconds. A type newly accepted by the reader needs a sample here, or its round trip
// stays untested.
std::vector<QVariant> storedSamples()
{
    // Numbers are picked so that a wrong width or sign shows: 250 does not fit a signed byte,
    // 60000 does not fit a signed 16-bit integer, and 0xFFFFFFFFFF needs 40 bits.
    return {
        QVariant(),
        QVariant(true),
        QVariant::fromValue(char('x')),
        QVariant::fromValue(qint8(-3)),
        QVariant::fromValue(quint8(250)),
        QVariant::fromValue(qint16(-300)),
        QVariant::fromValue(quint16(60000)),
        QVariant(-7),
        QVariant(7u),
        QVariant::fromValue(long(-1234567890123)),
        QVariant::fromValue(static_cast<unsigned long>(1234567890123)),
        QVariant(qint64(-5)),
        QVariant(quint64(0xFFFFFFFFFFull)),
        QVariant(1.5f),
        QVariant(-0.25),
        QVariant(QChar(0x263A)),
        QVariant(QStringLiteral("wall \u00e9")),
        QVariant(QString()),
        QVariant(QString("")),
        QVariant(QByteArray("\x00\x01\xFF", 3)),
        QVariant(QByteArray()),
        QVariant(QByteArray("")),
        QVariant(QStringList{QStringLiteral("a"), QString(), QStringLiteral("")}),
        QVariant::fromValue(QByteArrayList{"one", QByteArray()}),
        QVariant(QVariantList{1, QStringLiteral("two"), QVariantList{3.5}}),
        QVariant(QVariantMap{{"gain", 1.25}, {"name", QStringLiteral("x")}, {"nested", QVariantMap{{"a", 1}}}}),
        QVariant(QVariantHash{{"a", 1}, {"b", QByteArray("b")}}),
        QVariant(QDate(2024, 2, 29)),
        QVariant(QTime(23, 59, 59, 999)),
        QVariant(QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::LocalTime)),
        QVariant(QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::UTC)),
        QVariant(QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::OffsetFromUTC, 3600)),
        QVariant(QDateTime(QDate(2020, 7, 2), QTime(3, 4, 5), QTimeZone("Europe/Zurich"))),
        QVariant(QUuid("{00112233-4455-6677-8899-aabbccddeeff}")),
        QVariant(QPoint(-1, 2)),
        QVariant(QPointF(0.5, -2)),
        QVariant(QSize(640, 480)),
        QVariant(QSizeF(1.5, 2)),
        QVariant(QRect(1, 2, 3, 4)),
        QVariant(QRectF(0, 0.5, 1, 2)),
        QVariant(QVariant::Int),
        QVariant(QVariant::String),
        QVariant(QVariant::DateTime),
    };
}

// One written byte array feeds both readers, so a difference between them comes from the reading
// and not from the writing.
TEST(VariantReaderTest, EveryStoredTypeReadsBackAsQtReadsIt)
{
    for (const QVariant &sample : storedSamples()) {
        // An invalid variant has a null type name, so the trace gets a word of its own for it.
        SCOPED_TRACE(sample.typeName() ? sample.typeName() : "invalid");
        // The first sample is an invalid variant, so type id 0 has to count as a stored type too.
        ASSERT_TRUE(VariantReader::isStoredType(sample.userType()));
        const QByteArray written = writtenBytes([&](OutStream &out) { out << sample; });
        BytesInStream in(written);
        QVariant read;
        in.stream() >> read;
        const QVariant byQt = readByQt(written);
        // The type is compared by itself because QVariant's == converts between types: an int 5
        // equals a 64-bit 5.
        EXPECT_EQ(read.userType(), byQt.userType());
        EXPECT_EQ(read, byQt);
        EXPECT_EQ(read, sample);
        // A null string equals an empty one under ==, so the comparisons above would miss the loss
        // of nullness. The next check asks the same of the value converted to a byte array.
        EXPECT_EQ(read.isNull(), sample.isNull());
        EXPECT_EQ(read.toByteArray().isNull(), sample.toByteArray().isNull());
        EXPECT_EQ(in.stream().bytesLeft(), 0u) << "the reader must consume exactly what was written";
    }
}

// Selects the types whose bytes the next test lays out by hand; constructing a QPixmap without an
// application object, for one, ends the process.
bool needsGuiApplication(int typeId)
{
    return typeId == QMetaType::QPixmap || typeId == QMetaType::QBitmap || typeId == QMetaType::QCursor ||
        typeId == QMetaType::QIcon;
}

// Every other built-in type, Qt Gui's included (QPolygon, QBrush, QPalette, QImage...), and every
// user type is refused before its value is looked at.
TEST(VariantReaderTest, EveryOtherTypeIsRefused)
{
    // Writing a polygon loads Qt Gui's readers and writers of its types.
    const QVariant polygon = QVariant::fromValue(QPolygon(QVector<QPoint>{QPoint(1, 2)}));
    // The loop below skips unregistered types, so without this check a missing polygon type would
    // go unnoticed.
    ASSERT_TRUE(QMetaType::isRegistered(QMetaType::QPolygon));
    // Writing a polygon works; the refusal tested below belongs to the reading side.
    ASSERT_FALSE(writtenBytes([&](OutStream &out) { out << polygon; }).isEmpty());
    int refused = 0;
    // Starts at 1 because 0 is the id of the invalid variant, which is a stored type.
    for (int typeId = 1; typeId <= QMetaType::HighestInternalId; ++typeId) {
        if (VariantReader::isStoredType(typeId) || !QMetaType::isRegistered(typeId))
            continue;
        SCOPED_TRACE(QMetaType::typeName(typeId));
        // Only what Qt can write could come from a file (the others have no data-stream form).
        QByteArray written;
        if (needsGuiApplication(typeId)) {
            // These cannot be made without a QGuiApplication; the reader refuses by type before
            // the value, so their header and a few bytes stand for what Qt writes.
            written =
                bytes({quint8(typeId >> 24), quint8(typeId >> 16), quint8(typeId >> 8), quint8(typeId), 0, 0, 0, 0, 0});
        } else {
            // A null copy pointer makes QVariant default-construct a value of the type, so Qt
            // itself produces the bytes to be refused.
            QDataStream stream(&written, QIODevice::WriteOnly);
            BinaryStreamFormat::resetDataStream(stream);
            stream << QVariant(typeId, nullptr);
            // The first four bytes must spell the id under test, big-endian. A type written under
            // another id, or not written at all, would prove nothing about its own refusal, so it
            // is passed over and not counted.
            if (stream.status() != QDataStream::Ok || written.size() < 4 ||
                qFromBigEndian<quint32>(written.constData()) != quint32(typeId))
                continue;
        }
        BytesInStream in(written);
        QVariant read(5);
        EXPECT_EQ(failure([&] { in.stream() >> read; }), "Corrupt data in stream");
        EXPECT_EQ(read, QVariant(5)) << "a refused variant leaves the target";
        ++refused;
    }
    // Guards against an empty pass: if the conditions above skipped each type, the loop would
    // check nothing and still succeed.
    EXPECT_GT(refused, 0);
}

// The expected text tells which check stopped the read: "Count" for a length or count larger than
// the bytes left, "Corrupt data" for a value or type that is wrong in itself, "Read past the end"
// for a value cut short.
TEST(VariantReaderTest, HostileVariantsFailWithTheStreamError)
{
    struct Case
    {
        const char *name;
        QByteArray data;
        std::string error;
    };
    // 0x7FFFFFFE is 2147483646, the number in the expected messages. It still fits a signed int,
    // and it is even, so as the byte length of a UTF-16 string it is not already wrong for being
    // odd.
    const QByteArray huge = bytes({0x7F, 0xFF, 0xFF, 0xFE});
    // Lays out a variant as Qt stores it: the type id in four big-endian bytes, a null flag of 0,
    // then the value. QMetaType::QString is 10, so its header is 00 00 00 0A 00.
    const auto variantOf = [](quint32 typeId, const QByteArray &value) {
        return bytes({quint8(typeId >> 24), quint8(typeId >> 16), quint8(typeId >> 8), quint8(typeId), 0}) + value;
    };
    // The polygon rows carry the same huge count as the list rows but expect "Corrupt data", which
    // shows that the type is refused before its count is read. In the date-time rows twelve zero
    // bytes stand for date (8) and time (4); the next byte is the time kind, where 0 to 3 are
    // known and 3 announces a zone name. That name's length counts bytes: 12 for the six
    // characters of "../etc".
    const Case cases[] = {
        {"string of a huge length", variantOf(QMetaType::QString, huge),
         "Count 2147483646 exceeds the data left in the stream"},
        {"string of an odd length", variantOf(QMetaType::QString, bytes({0, 0, 0, 3, 0, 0x41, 0})),
         "Corrupt data in stream"},
        {"string longer than int", variantOf(QMetaType::QString, bytes({0xFF, 0xFF, 0xFF, 0xFE})),
         "Corrupt data in stream"},
        {"byte array of a huge length", variantOf(QMetaType::QByteArray, huge),
         "Count 2147483646 exceeds the data left in the stream"},
        {"string list of a huge count", variantOf(QMetaType::QStringList, huge),
         "Count 2147483646 exceeds the data left in the stream"},
        {"string list with a huge string", variantOf(QMetaType::QStringList, bytes({0, 0, 0, 1}) + huge),
         "Count 2147483646 exceeds the data left in the stream"},
        {"byte array list of a huge count", variantOf(QMetaType::QByteArrayList, huge),
         "Count 2147483646 exceeds the data left in the stream"},
        {"variant list of a huge count", variantOf(QMetaType::QVariantList, huge),
         "Count 2147483646 exceeds the data left in the stream"},
        {"variant map of a huge count", variantOf(QMetaType::QVariantMap, huge),
         "Count 2147483646 exceeds the data left in the stream"},
        {"variant hash of a huge count", variantOf(QMetaType::QVariantHash, huge),
         "Count 2147483646 exceeds the data left in the stream"},
        {"map with a huge key", variantOf(QMetaType::QVariantMap, bytes({0, 0, 0, 1}) + huge + QByteArray(8, '\0')),
         "Count 2147483646 exceeds the data left in the stream"},
        {"date-time zone name of a huge length",
         variantOf(QMetaType::QDateTime, QByteArray(8, '\0') + QByteArray(4, '\0') + bytes({3}) + huge),
         "Count 2147483646 exceeds the data left in the stream"},
        {"polygon of a huge count", variantOf(QMetaType::QPolygon, huge), "Corrupt data in stream"},
        {"polygonF of a huge count", variantOf(QMetaType::QPolygonF, huge), "Corrupt data in stream"},
        {"easing curve", variantOf(QMetaType::QEasingCurve, huge), "Corrupt data in stream"},
        {"unknown type id", variantOf(0x7FFF, QByteArray()), "Corrupt data in stream"},
        {"type id beyond int", variantOf(0xFFFFFFFF, QByteArray()), "Corrupt data in stream"},
        {"registered user type", variantOf(QMetaType::User, bytes({0, 0, 0, 7}) + QByteArray("QPoint\0", 7)),
         "Corrupt data in stream"},
        {"date-time of an unknown time kind", variantOf(QMetaType::QDateTime, QByteArray(12, '\0') + bytes({4})),
         "Corrupt data in stream"},
        {"date-time of a negative time kind", variantOf(QMetaType::QDateTime, QByteArray(12, '\0') + bytes({0xFF})),
         "Corrupt data in stream"},
        // The zone name would name a file below the zone folder.
        {"date-time of an unknown zone",
         variantOf(QMetaType::QDateTime,
                   QByteArray(12, '\0') + bytes({3, 0, 0, 0, 12, 0, '.', 0, '.', 0, '/', 0, 'e', 0, 't', 0, 'c'})),
         "Corrupt data in stream"},
        {"list holding a polygon",
         variantOf(QMetaType::QVariantList, bytes({0, 0, 0, 1}) + variantOf(QMetaType::QPolygon, huge)),
         "Corrupt data in stream"},
        {"truncated int", variantOf(QMetaType::Int, bytes({0, 0})), "Read past the end of the data"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new stream for each row, since the one before was left in the middle of its data by
        // the failure.
        BytesInStream in(c.data);
        QVariant read;
        EXPECT_EQ(failure([&] { in.stream() >> read; }), c.error);
    }
}

// Stored parameter values tell an empty value from none.
TEST(VariantReaderTest, EmptyAndNullStringsAndByteArraysStayApart)
{
    // Four length words, read in order: 0 means present but empty, and 0xFFFFFFFF is Qt's mark for
    // null. The first two go to the byte arrays, the last two to the strings.
    BytesInStream in(bytes({0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
    QByteArray empty, none;
    QString emptyText, noText;
    in.stream() >> empty >> none >> emptyText >> noText;
    // isEmpty is true for a null value as well, so isNull has to be asked too.
    EXPECT_TRUE(empty.isEmpty() && !empty.isNull());
    EXPECT_TRUE(none.isNull());
    EXPECT_TRUE(emptyText.isEmpty() && !emptyText.isNull());
    EXPECT_TRUE(noText.isNull());
}

// Strings and byte arrays outside variants take the same bounded readers.
TEST(VariantReaderTest, TypedStringsAndDatesAreBoundedToo)
{
    {
        // The length claims 2147483646 bytes where two follow.
        BytesInStream in(bytes({0x7F, 0xFF, 0xFF, 0xFE, 0, 0x41}));
        QString text;
        EXPECT_EQ(failure([&] { in.stream() >> text; }), "Count 2147483646 exceeds the data left in the stream");
    }
    {
        BytesInStream in(bytes({0x7F, 0xFF, 0xFF, 0xFE, 0x41}));
        QByteArray data;
        EXPECT_EQ(failure([&] { in.stream() >> data; }), "Count 2147483646 exceeds the data left in the stream");
    }
    {
        // Date and time take the twelve zero bytes, then 9 arrives as the time kind, outside the
        // known 0 to 3.
        BytesInStream in(QByteArray(12, '\0') + bytes({9}));
        QDateTime when;
        EXPECT_EQ(failure([&] { in.stream() >> when; }), "Corrupt data in stream");
    }
}

} // namespace
