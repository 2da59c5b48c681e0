/*
 * Pins the archive streams' wire format from both sides: values are written through
 * BinaryOutStream and compared with literal bytes, then those bytes are read back through
 * BinaryInStream. Many reads are repeated over different sources, namely an opened file, bytes
 * handed over with setBytes, and an outside device, because each must give the same values and the
 * same error texts. Errors are checked by running a call inside failure() and comparing the text
 * it gives. In the file tests a writer is closed or leaves its scope before the file is examined,
 * since values may still sit in its buffer until then.
 */
#include "StreamTestSupport.h"

#include "archive/BinaryInStream.h"
#include "archive/BinaryOutStream.h"
#include "archive/BinaryStreamFormat.h"
#include "archive/OldBinaryOutStream.h"
#include "archive/TypeCodes.h"
#include "archive/VersionException.h"

#include "os/files/FileCalls.h"

#include "testing/Bytes.h"
#include "testing/FaultyFileCalls.h"
#include "testing/MemoryLimit.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace {

using archive_test::BytesInStream;
using archive_test::failure;
using archive_test::writtenBytes;
using testing_support::bytes;

// Uses EXPECT rather than ASSERT because a fatal gtest assertion can only return from a void
// function. If the file cannot be opened, the result is empty and the caller's comparison fails as
// well.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// WriteOnly truncates, so loops can reuse one path without bytes of the previous case remaining.
// The QFile destructor flushes and closes, which means the content is on disk when this returns. A
// failed ASSERT leaves just this helper, and the calling test goes on.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// One value: how it is written, the exact bytes, and a check that reading those bytes gives it back.
struct ValueCase
{
    // Given to SCOPED_TRACE, so a failure inside the loop shows which row of the table it came
    // from.
    const char *name;
    std::function<void(OutStream &)> write;
    QByteArray expected;
    std::function<void(InStream &)> readAndCheck;
};

// Builds both directions of a case from one value. T is deduced from the argument and selects the
// stream operator under test, which is why the table spells out casts such as qint16(-2): a bare
// -2 would test the int form. Both lambdas copy the value and so may outlive the call, but the
// name is kept as a pointer and has to be a literal.
template<class T> ValueCase valueCase(const char *name, T value, QByteArray expected)
{
    return ValueCase{name, [value](OutStream &out) { out << value; }, expected,
                     [value, name](InStream &in) {
                         T read{};
                         in >> read;
                         // A null and an empty QString or QByteArray compare equal here, so for
                         // those rows it is the exact byte comparison that tells the two apart.
                         EXPECT_EQ(read, value) << name;
                     }};
}

TEST(BinaryStreamTest, TypedValuesHaveTheirExactBytesAndReadBack)
{
    // Ten bits take two bytes. Bit 0 is the lowest bit of the first byte (0x01), and bit 9 is bit
    // 1 of the second (0x02), so a wrong bit order or a lost last byte would show.
    Bitvector bits(10);
    bits.set(0);
    bits.set(9);
    // Every field gets a different value, so two fields written in the wrong order change the
    // bytes. After the two-byte code 0x0023 each field takes one byte, in the order set here.
    DateTime when;
    when.year = 24;
    when.month = 5;
    when.day = 17;
    when.hour = 13;
    when.minute = 45;
    when.second = 30;
    when.hundredths = 99;

    // Numbers are big-endian. Strings carry their length in bytes, not characters: two UTF-16
    // characters give 4. A length of 0xFFFFFFFF marks null, while 0 means empty. QRect stores its
    // corners, so QRect(1, 2, 3, 4) ends in right 1+3-1=3 and bottom 2+4-1=5. Dates are 64-bit
    // Julian days (0x256859 is 2451545) and times are milliseconds (one hour is 3600000, or
    // 0x36EE80). A QVariant is a four-byte type, a null flag and then its value.
    const ValueCase cases[] = {
        valueCase("int64", qint64(-2), bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE})),
        valueCase("int32", qint32(0x01020304), bytes({0x01, 0x02, 0x03, 0x04})),
        valueCase("int16", qint16(-2), bytes({0xFF, 0xFE})),
        valueCase("int8", qint8(-5), bytes({0xFB})),
        valueCase("uint64", quint64(0x0102030405060708ull), bytes({1, 2, 3, 4, 5, 6, 7, 8})),
        valueCase("uint32", quint32(0xFFFFFFFEu), bytes({0xFF, 0xFF, 0xFF, 0xFE})),
        valueCase("uint16", quint16(0xABCD), bytes({0xAB, 0xCD})),
        valueCase("uint8", quint8(200), bytes({200})),
        // Floats are widened to 8-byte doubles.
        valueCase("float", 1.5f, bytes({0x3F, 0xF8, 0, 0, 0, 0, 0, 0})),
        valueCase("double", -2.0, bytes({0xC0, 0, 0, 0, 0, 0, 0, 0})),
        valueCase("bool", true, bytes({1})),
        valueCase("null string", QString(), bytes({0xFF, 0xFF, 0xFF, 0xFF})),
        valueCase("empty string", QString(""), bytes({0, 0, 0, 0})),
        valueCase("string", QStringLiteral("A\u00e9"), bytes({0, 0, 0, 4, 0, 0x41, 0, 0xE9})),
        valueCase("QPoint", QPoint(1, -1), bytes({0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF})),
        valueCase("QPointF", QPointF(0.5, 2), bytes({0x3F, 0xE0, 0, 0, 0, 0, 0, 0, 0x40, 0, 0, 0, 0, 0, 0, 0})),
        valueCase("null byte array", QByteArray(), bytes({0xFF, 0xFF, 0xFF, 0xFF})),
        valueCase("byte array", QByteArray("\x01\x02", 2), bytes({0, 0, 0, 2, 1, 2})),
        valueCase(
            "QUuid", QUuid("{00112233-4455-6677-8899-aabbccddeeff}"),
            bytes({0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF})),
        valueCase("QDateTime UTC", QDateTime(QDate(2000, 1, 1), QTime(0, 0, 1), Qt::UTC),
                  bytes({0, 0, 0, 0, 0, 0x25, 0x68, 0x59, 0, 0, 0x03, 0xE8, 1})),
        valueCase("null QDate", QDate(), bytes({0x80, 0, 0, 0, 0, 0, 0, 0})),
        valueCase("QDate", QDate(2000, 1, 1), bytes({0, 0, 0, 0, 0, 0x25, 0x68, 0x59})),
        valueCase("null QTime", QTime(), bytes({0xFF, 0xFF, 0xFF, 0xFF})),
        valueCase("QTime", QTime(1, 0), bytes({0x00, 0x36, 0xEE, 0x80})),
        valueCase("QRect", QRect(1, 2, 3, 4), bytes({0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 5})),
        valueCase("QRectF", QRectF(0, 0, 1, 2), bytes({0,    0,    0, 0, 0, 0, 0, 0, 0,    0, 0, 0, 0, 0, 0, 0,
                                                       0x3F, 0xF0, 0, 0, 0, 0, 0, 0, 0x40, 0, 0, 0, 0, 0, 0, 0})),
        valueCase("QSize", QSize(640, 480), bytes({0, 0, 0x02, 0x80, 0, 0, 0x01, 0xE0})),
        valueCase("QSizeF", QSizeF(1, 0), bytes({0x3F, 0xF0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})),
        valueCase("QVariant int", QVariant(7), bytes({0, 0, 0, 2, 0, 0, 0, 0, 7})),
        valueCase("QVariant list", QVariant(QVariantList{QVariant(true)}),
                  bytes({0, 0, 0, 9, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1})),
        valueCase("QVariant map", QVariant(QVariantMap{{QStringLiteral("a"), QVariant(QStringList{})}}),
                  bytes({0, 0, 0, 8, 0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0x61, 0, 0, 0, 11, 0, 0, 0, 0, 0})),
        valueCase("invalid QVariant", QVariant(), bytes({0, 0, 0, 0, 1})),
        valueCase("QStringList", QStringList{QStringLiteral("a"), QString()},
                  bytes({0, 0, 0, 2, 0, 0, 0, 2, 0, 0x61, 0xFF, 0xFF, 0xFF, 0xFF})),
        valueCase("empty QStringList", QStringList(), bytes({0, 0, 0, 0})),
        // Block 24, the bit count, then the bits least significant first.
        valueCase("bit vector", bits, bytes({0x00, 0x18, 0, 0, 0, 0x0A, 0x01, 0x02})),
        valueCase("empty bit vector", Bitvector(), bytes({0x00, 0x18, 0, 0, 0, 0})),
        valueCase("DateTime", when, bytes({0x00, 0x23, 24, 5, 17, 13, 45, 30, 99})),
        valueCase("long", long(-3), bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFD})),
        valueCase("unsigned long", static_cast<unsigned long>(5), bytes({0, 0, 0, 0, 0, 0, 0, 5})),
        {"type block",
         [](OutStream &out) {
             // Opening a block writes its two-byte code, 52 as 0x0034 and 18 as 0x0012, for either
             // value of the flag. The four expected bytes leave no room for anything from endType.
             out.beginType(52, true);
             out.endType(52);
             out.beginType(18, false);
             out.endType(18);
         },
         bytes({0x00, 0x34, 0x00, 0x12}),
         [](InStream &in) {
             // Peeking must leave the position alone, because the beginType that follows has to
             // read the same code again.
             EXPECT_EQ(in.peekType(), 52);
             EXPECT_EQ(in.beginType(52), 52u);
             in.endType(52);
             in.beginType(18);
             in.endType(18);
         }},
    };
    // Each case goes through the writer first, and the reader is fed what was really written
    // rather than the expected bytes. A byte mismatch is therefore reported on its own, and the
    // read still shows whether the two sides agree with each other.
    for (const ValueCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray written = writtenBytes(c.write);
        EXPECT_BYTES(written, c.expected);
        BytesInStream in(written);
        c.readAndCheck(in.stream());
        // A value can compare equal although the reader took too few bytes, and the next value in
        // a real stream would then start at the wrong place.
        EXPECT_EQ(in.stream().bytesLeft(), 0u) << "the reader must consume exactly what was written";
    }
}

TEST(BinaryStreamTest, NullVariantKeepsItsType)
{
    // This constructor makes a null variant of type int, unlike QVariant(0), which holds a value.
    const QByteArray written = writtenBytes([](OutStream &out) { out << QVariant(QVariant::Int); });
    // Type 2, null flag 1, and then four zero bytes: a null variant still carries a payload of its
    // type's size, which the reader has to consume.
    EXPECT_BYTES(written, bytes({0, 0, 0, 2, 1, 0, 0, 0, 0}));
    BytesInStream in(written);
    QVariant read;
    in.stream() >> read;
    EXPECT_EQ(read.type(), QVariant::Int);
    EXPECT_TRUE(read.isNull());
}

TEST(BinaryStreamTest, FileHeaderBytes)
{
    QTemporaryDir dir;
    const QString plain = dir.filePath("plain.bin");
    {
        // Version 450 appears in the header as 0x01C2. The inner scope matters: the stream is not
        // closed explicitly, so its destructor has to finish the file before fileBytes reads it.
        BinaryOutStream out(450, false);
        out.open(plain);
        EXPECT_TRUE(out.isOpen());
        out << qint32(5);
        out.checkStatus();
    }
    // The header is eight magic bytes, the two-byte version and the user data as a counted byte
    // array. No user data was passed to open, so its length is the null marker 0xFFFFFFFF, and the
    // value 5 follows directly.
    EXPECT_BYTES(
        fileBytes(plain),
        bytes({0x5C, 0x5C, 0xFF, 0x33, 0x5C, 0x5C, 0x33, 0xFF, 0x01, 0xC2, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 5}));

    const QString withData = dir.filePath("data.bin");
    const QByteArray userData("ab");
    {
        BinaryOutStream out(3, false);
        // Nothing is written after open, yet the file is complete: the header comes from open
        // itself, with the length 2 and the bytes of "ab" in the user data's place.
        out.open(withData, &userData);
    }
    EXPECT_BYTES(fileBytes(withData),
                 bytes({0x5C, 0x5C, 0xFF, 0x33, 0x5C, 0x5C, 0x33, 0xFF, 0x00, 0x03, 0, 0, 0, 2, 0x61, 0x62}));
}

TEST(BinaryStreamTest, ReadsBothHeaderLayouts)
{
    QTemporaryDir dir;
    // The last magic byte selects the layout: 0xFF for version then user data, 0x01 for user data
    // then version. Each content ends with the int32 9, which is read correctly only if the header
    // was consumed to its exact end.
    struct Case
    {
        const char *name;
        QByteArray content;
        uint16_t version;
        QByteArray userData;
    } cases[] = {
        {"current layout",
         bytes({0x5C, 0x5C, 0xFF, 0x33, 0x5C, 0x5C, 0x33, 0xFF, 0x01, 0xC2, 0, 0, 0, 1, 0x7A, 0, 0, 0, 9}), 450,
         QByteArray("z")},
        {"current layout, no user data",
         bytes({0x5C, 0x5C, 0xFF, 0x33, 0x5C, 0x5C, 0x33, 0xFF, 0x00, 0x10, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 9}), 16,
         QByteArray()},
        // The older layout puts the user data before the version.
        {"older layout",
         bytes({0x5C, 0x5C, 0xFF, 0x33, 0x5C, 0x5C, 0x33, 0x01, 0, 0, 0, 2, 0x61, 0x62, 0x00, 0x04, 0, 0, 0, 9}), 4,
         QByteArray("ab")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath("in.bin");
        writeFile(path, c.content);
        BinaryInStream in;
        // Starts with content so that the test notices an open that leaves the caller's array
        // untouched. A file without user data has to replace it with a null array.
        QByteArray userData("stale");
        in.open(path, 450, &userData);
        EXPECT_TRUE(in.isOpen());
        // The version reported is the one stored in the file, not the 450 passed to open, which is
        // the highest version accepted.
        EXPECT_EQ(in.version(), c.version);
        EXPECT_EQ(userData, c.userData);
        // Needed beside the comparison above, because QByteArray's == does not distinguish null
        // from empty.
        EXPECT_EQ(userData.isNull(), c.userData.isNull());
        qint32 content = 0;
        in >> content;
        EXPECT_EQ(content, 9);
    }
}

TEST(BinaryStreamTest, OpenFailures)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("bad.bin");
    // One stream serves all the failing opens below, so each of them also shows that an earlier
    // failure does not change the error of the next.
    BinaryInStream in;
    EXPECT_EQ(failure([&] { in.open(dir.filePath("missing.bin"), 450); }), "Unable to open file, file doesn't exist");

    // Each row breaks the header at a different point: the last magic byte, no data at all, inside
    // the magic, inside the version, and user data that announces 9 bytes but has 1. All give the
    // same format error, so a damaged header does not surface as a count or end-of-data error.
    struct Case
    {
        const char *name;
        QByteArray content;
    } invalid[] = {
        {"other magic", bytes({0x5C, 0x5C, 0xFF, 0x33, 0x5C, 0x5C, 0x33, 0xFE, 0x01, 0xC2, 0xFF, 0xFF, 0xFF, 0xFF})},
        {"empty file", QByteArray()},
        {"truncated magic", bytes({0x5C, 0x5C, 0xFF})},
        {"truncated version", bytes({0x5C, 0x5C, 0xFF, 0x33, 0x5C, 0x5C, 0x33, 0xFF, 0x01})},
        {"truncated user data", bytes({0x5C, 0x5C, 0xFF, 0x33, 0x5C, 0x5C, 0x33, 0xFF, 0x01, 0xC2, 0, 0, 0, 9, 1})},
    };
    for (const Case &c : invalid) {
        SCOPED_TRACE(c.name);
        writeFile(path, c.content);
        EXPECT_EQ(failure([&] { in.open(path, 450); }), "Error file not in valid format");
    }

    // 0x01C3 is 451, one above the accepted 450. The header is otherwise well formed, so the
    // refusal can come from the version alone, and it has to report both numbers.
    writeFile(path, bytes({0x5C, 0x5C, 0xFF, 0x33, 0x5C, 0x5C, 0x33, 0xFF, 0x01, 0xC3, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_TRUE(archive_test::refusesNewerFile([&] { in.open(path, 450); }, 450, 451));

    BinaryOutStream out;
    // The directory does not exist and open does not create it. The stream then stays closed, and
    // checkStatus reports a write error instead of passing for a stream that has no file.
    EXPECT_EQ(failure([&] { out.open(dir.filePath("no/such/dir/x.bin")); }), "Unable to open file");
    EXPECT_FALSE(out.isOpen());
    EXPECT_EQ(failure([&] { out.checkStatus(); }), "Error writing to file");
}

TEST(BinaryStreamTest, FileRoundTripAndClose)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("round.bin");
    {
        BinaryOutStream out(502, true);
        out.open(path);
        out << QStringLiteral("fixture") << 2.5f << quint64(7);
        // Checked before close so that a write error shows up while the stream is still open. The
        // values may still be in the buffer at this point, and close has its own report.
        out.checkStatus();
        out.close();
        EXPECT_FALSE(out.isOpen());
    }
    BinaryInStream in;
    in.open(path, 502);
    QString text;
    // 2.5 is exact in both float and double, so widening it on write and narrowing it on read
    // loses nothing and plain equality is enough.
    float value = 0;
    quint64 count = 0;
    in >> text >> value >> count;
    EXPECT_EQ(text, QStringLiteral("fixture"));
    EXPECT_EQ(value, 2.5f);
    EXPECT_EQ(count, 7u);
    EXPECT_EQ(in.bytesLeft(), 0u);
    in.checkStatus();
    in.close();
    EXPECT_FALSE(in.isOpen());
    // Without a source the error is the general read error, not "Read past the end of the data".
    // Callers can thus tell a closed stream from one that has run out.
    EXPECT_EQ(failure([&] { in.checkStatus(); }), "Error reading from file");
    EXPECT_EQ(failure([&] { in >> count; }), "Error reading from file");
}

TEST(BinaryStreamTest, OlderHeaderIsWrittenByItsWriter)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("old.bin");
    {
        // The test writes the older header itself through the data stream. The expected bytes
        // begin with that magic, so this writer's open adds no header of its own.
        OldBinaryOutStream out(4, false);
        out.open(path);
        out.dataStream().setVersion(QDataStream::Qt_5_9);
        // The order is the older layout's: the magic ending in 01, then the user data (null, so
        // 0xFFFFFFFF), then the version as 16 bits. The casts fix the width of each field.
        out.dataStream() << quint64(0x5C5CFF335C5C3301ull) << QByteArray() << qint16(4);
        // Written through the stream after direct use of its data stream. It has to land behind
        // the header, so the two ways of writing must share one position.
        out << qint32(1);
    }
    EXPECT_BYTES(
        fileBytes(path),
        bytes({0x5C, 0x5C, 0xFF, 0x33, 0x5C, 0x5C, 0x33, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x04, 0, 0, 0, 1}));
    BinaryInStream in;
    in.open(path, 450);
    // Found behind the user data. A reader that assumed the current layout would take 0xFFFF, the
    // first half of the null marker, for the version.
    EXPECT_EQ(in.version(), 4);
}

TEST(BinaryStreamTest, TypeBlocksAndPeeking)
{
    // 0x35 is 53 where 52 is expected. The message names the expected tag, ObjectBase, and not the
    // one found.
    BytesInStream mismatch(bytes({0x00, 0x35}));
    EXPECT_EQ(failure([&] { mismatch.stream().beginType(52); }),
              "Tag mismatch when trying to read opening tag ObjectBase");

    // An expected code without a tag name cannot name the mismatch: the registry's error instead.
    BytesInStream unnamed(bytes({0x00, 0x35}));
    EXPECT_EQ(failure([&] { unnamed.stream().beginType(17); }), "Bad registry lookup, number 17");

    // Three bytes: a complete code and one left over. Peeking twice gives 0x66 both times with the
    // position still at 0, and beginType then takes two bytes and leaves one, too few for another
    // peek.
    BytesInStream peek(bytes({0x00, 0x66, 0x01}));
    EXPECT_EQ(peek.stream().peekType(), 0x66);
    EXPECT_EQ(peek.stream().peekType(), 0x66);
    EXPECT_EQ(peek.position(), 0);
    peek.stream().beginType(0x66);
    // Fewer than two bytes left: nothing to peek.
    EXPECT_EQ(peek.stream().peekType(), 0);

    // Braces are needed here: with parentheses the line would declare a function.
    BytesInStream empty{QByteArray()};
    EXPECT_EQ(empty.stream().peekType(), 0);

    // The same steps on bytes held in memory. Peeking at the end gives 0 without an error, but
    // beginType in the same place must fail, so a peeked 0 does not promise that a code can be
    // read.
    BinaryInStream inMemory;
    inMemory.setBytes(bytes({0x00, 0x66, 0x01}));
    EXPECT_EQ(inMemory.peekType(), 0x66);
    EXPECT_EQ(inMemory.bytesLeft(), 3u);
    inMemory.beginType(0x66);
    EXPECT_EQ(inMemory.peekType(), 0);
    EXPECT_EQ(failure([&] { inMemory.beginType(0x66); }), "Read past the end of the data");
}

// Repeated strings may share what was decoded before: every string still reads back as written,
// null and empty ones stay apart, and changing one read string changes no other.
TEST(BinaryStreamTest, RepeatedStringsReadBackAsWritten)
{
    // A character takes two bytes, so 32 characters are exactly at the 64-byte limit and the 33
    // below are just past it. Both are written twice to cover a repeat on either side of the
    // limit.
    const QString kept(32, QChar(0x263A)); // 64 bytes, the longest kept for its repeats
    const QString longer(33, QChar(0x263A));
    // The order sets up the mix-ups that sharing could cause. "fixturf" has the length of
    // "fixture" and differs in its last character, "ab" is a prefix of "abcdef", and null and
    // empty alternate. "fixture" returns at indices 1, 3 and 16, the last after all the others
    // have been read.
    const QStringList texts{
        QStringLiteral("fixture"),
        QStringLiteral("fixture"),
        QStringLiteral("fixturf"),
        QStringLiteral("fixture"),
        QString(),
        QString(QLatin1String("")),
        QString(),
        QString(QLatin1String("")),
        QStringLiteral("ab"),
        QStringLiteral("abcdef"),
        QStringLiteral("ab"),
        QStringLiteral("abcdef"),
        kept,
        kept,
        longer,
        longer,
        QStringLiteral("fixture"),
    };
    QTemporaryDir dir;
    const QString path = dir.filePath("strings.bin");
    {
        BinaryOutStream out(502, false);
        out.open(path);
        for (const QString &text : texts)
            out << text;
        out.close();
    }
    // Magic, version and the length of null user data. What follows is the bare content, which
    // setBytes and setDevice take without a header.
    constexpr int HeaderBytes = 8 + 2 + 4;
    const QByteArray data = fileBytes(path).mid(HeaderBytes);
    const auto readAll = [&](InStream &in, const char *source) {
        std::vector<QString> read(size_t(texts.size()));
        // All strings are read before any is compared, so a later read that disturbed an earlier
        // string would be seen.
        for (QString &text : read)
            in >> text;
        for (int i = 0; i < texts.size(); ++i) {
            EXPECT_EQ(read[size_t(i)], texts[i]) << source << " string " << i;
            // Equality alone would accept an empty string where a null one was written.
            EXPECT_EQ(read[size_t(i)].isNull(), texts[i].isNull()) << source << " string " << i;
        }
        // Writing through the index must detach this string from any it shares data with.
        // "fixture" turns into "mixture" here, while indices 1 and 16, which hold the same text,
        // have to stay unchanged.
        read[0][0] = QLatin1Char('m');
        EXPECT_EQ(read[0], QStringLiteral("mixture")) << source;
        EXPECT_EQ(read[1], QStringLiteral("fixture")) << source;
        EXPECT_EQ(read[16], QStringLiteral("fixture")) << source;
        EXPECT_EQ(in.bytesLeft(), 0u) << source;
    };
    {
        BinaryInStream in;
        in.open(path, 502);
        readAll(in, "file");
    }
    {
        BinaryInStream in;
        in.setBytes(data);
        readAll(in, "bytes");
    }
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    BinaryInStream in;
    in.setDevice(&buffer);
    readAll(in, "buffer");
}

// A file stream's buffer that fails to reach the file takes no more values: every kind written
// after the failed write is dropped, and close reports the failure.
TEST(BinaryStreamTest, NothingIsBufferedAfterAFailedWrite)
{
    const QString text = QStringLiteral("fixture");
    // 700 characters are 1400 bytes, so this text is past the 64-byte limit for kept strings and a
    // few dozen of them fill the buffer.
    const QString longText(700, QChar(0x263A));
    const struct
    {
        // Used in the file name as well as the trace, so each kind of value gets a file of its
        // own.
        const char *name;
        std::function<void(OutStream &)> write;
    } cases[] = {
        {"numbers", [](OutStream &out) { out << quint32(1) << qint64(2) << 3.5 << true; }},
        {"strings", [&](OutStream &out) { out << text << QString() << longText; }},
        {"byte arrays", [](OutStream &out) { out << QByteArray("raw") << QByteArray(70000, 'x'); }},
        {"raw bytes and type blocks",
         [](OutStream &out) {
             out.beginType(Archive::TypeCode::ObjectBase, true);
             out.writeRaw("raw", 3);
             out.endType(Archive::TypeCode::ObjectBase);
         }},
    };
    QTemporaryDir dir;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString("failed %1.bin").arg(c.name));
        testing_support::FaultyFileCalls calls;
        // Declared before the stream and so destroyed after it: the replaced file calls stay in
        // force until the stream has released its file.
        const ScopedFileCalls installed(calls);
        BinaryOutStream out(502, false);
        // Has to come before the failure is armed. Opening makes file calls of its own, and the
        // failing call is counted from the number reached after it.
        out.open(path);
        // The next file call is the write of the full buffer.
        calls.failAt(calls.calls() + 1);
        // Until the write failed, then past the buffer's 64 KiB many times over.
        int afterFailure = 0;
        // The first limit only stops the loop if the failure never comes. The smallest round, a
        // two-byte code and three raw bytes, fills 64 KiB after about 13,100 rounds, far below a
        // million. The round that meets the failure is already counted in afterFailure.
        for (int i = 0; i < 1000000 && afterFailure < 10000; ++i) {
            c.write(out);
            if (!calls.injected().empty())
                ++afterFailure;
        }
        // Falls short if the write never failed. It also shows that writing after the failure
        // throws nothing: the values are dropped and the loop keeps going.
        EXPECT_EQ(afterFailure, 10000);
        // Reporting does not clear the error, so close has to fail as well after checkStatus
        // already has.
        EXPECT_EQ(failure([&] { out.checkStatus(); }), "Error writing to file");
        EXPECT_EQ(failure([&] { out.close(); }), "Error writing to file");
        // A failed close leaves no partial file behind that could later be opened as a complete
        // one.
        EXPECT_FALSE(QFileInfo::exists(path));
    }
}

// Bytes given to the stream are read as an opened file's, but count as an outside device.
TEST(BinaryStreamTest, BytesInMemory)
{
    // In order: the int32 7, a string of 2 bytes ("A"), the int16 0 and the int16 5. The reads
    // below take them in turn.
    QByteArray data = bytes({0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00, 0x02, 0x00, 0x41, 0x00, 0x00, 0x00, 0x05});
    BinaryInStream in;
    in.setVersion(450);
    in.setBytes(data);
    // The stream reads its own copy: the caller's bytes may change.
    data[3] = 0x08;
    EXPECT_TRUE(in.isOpen());
    EXPECT_EQ(in.version(), 450);
    in.checkStatus();
    // Closing does not drop bytes given to the stream, just as it leaves an outside device alone:
    // the stream stays open and the reads below continue on the same data.
    in.close();
    EXPECT_TRUE(in.isOpen());
    qint32 number = 0;
    in >> number;
    EXPECT_EQ(number, 7);
    QString text;
    in >> text;
    EXPECT_EQ(text, QStringLiteral("A"));
    // The data stream takes over where the stream stands, and the rest goes through it.
    qint16 zero = -1;
    // Ten bytes have been read by now, all through the stream's own operators. The data stream
    // must start from there, and the next read through the stream must in turn see the two bytes
    // taken here.
    in.dataStream() >> zero;
    EXPECT_EQ(zero, 0);
    qint16 five = 0;
    in >> five;
    EXPECT_EQ(five, 5);
    EXPECT_EQ(in.bytesLeft(), 0u);
    EXPECT_EQ(failure([&] { in >> five; }), "Read past the end of the data");

    // After a short read every later read fails, as the data stream's do.
    in.setBytes(bytes({0x00, 0x01, 0x02}));
    // Four bytes are wanted and three are present. The failed read uses up the rest, so bytesLeft
    // is 0 afterwards.
    qint32 tooLong = 0;
    EXPECT_EQ(failure([&] { in >> tooLong; }), "Read past the end of the data");
    EXPECT_EQ(in.bytesLeft(), 0u);
    // An int16 would have fitted into the three bytes, so this fails because of the earlier short
    // read and not because of the size of the data.
    EXPECT_EQ(failure([&] { in >> zero; }), "Read past the end of the data");

    // Opening a file, or an outside device, leaves the bytes.
    QTemporaryDir dir;
    const QString path = dir.filePath("after.bin");
    {
        BinaryOutStream out(502, false);
        out.open(path);
        out << qint32(9);
        out.close();
    }
    // These bytes hold 1 and the file opened next holds 9, so the value read shows which source is
    // in use.
    in.setBytes(bytes({0x00, 0x00, 0x00, 0x01}));
    in.open(path, 502);
    in >> number;
    EXPECT_EQ(number, 9);
    // Works the other way too: new bytes replace the open file as the source without a close in
    // between.
    in.setBytes(bytes({0x00, 0x00, 0x00, 0x03}));
    in >> number;
    EXPECT_EQ(number, 3);
    // Removes the source altogether. The bytes given before do not come back, and reading reports
    // a missing source rather than the end of the data.
    in.setDevice(nullptr);
    EXPECT_FALSE(in.isOpen());
    EXPECT_EQ(failure([&] { in >> number; }), "Error reading from file");
}

// A read of the stream from bytes, and the refusal it meets.
struct ReadCase
{
    const char *name;
    QByteArray data;
    std::function<void(InStream &)> read;
    const char *error;
};

// Every counted form of the stream, given a hostile count, is refused by its check against the
// bytes left before anything is sized on it: the read runs in a child whose memory is held small,
// where a reader that reserved first would run out of memory instead.
TEST(BinaryStreamTest, HostileCountsAreRefusedBeforeAnythingIsReserved)
{
    // The counts stop at 0x7FFFFFFF because 0xFFFFFFFF would mean null for strings and byte
    // arrays. The string's count is one lower, and therefore even, so that the check for odd
    // lengths cannot be what refuses it. The variant rows put the same count behind a type and a
    // null flag.
    const ReadCase cases[] = {
        {"byte array", bytes({0x7F, 0xFF, 0xFF, 0xFF, 1, 2, 3}),
         [](InStream &in) {
             QByteArray v;
             in >> v;
         },
         "Count 2147483647 exceeds the data left in the stream"},
        {"string", bytes({0x7F, 0xFF, 0xFF, 0xFE, 0, 0x41}),
         [](InStream &in) {
             QString v;
             in >> v;
         },
         "Count 2147483646 exceeds the data left in the stream"},
        {"string list", bytes({0x7F, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}),
         [](InStream &in) {
             QStringList v;
             in >> v;
         },
         "Count 2147483647 exceeds the data left in the stream"},
        {"bit vector", bytes({0x00, 0x18, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}),
         [](InStream &in) {
             // The count is in bits and the error is in bytes: 4294967295 bits need 536870912.
             // Adding 7 to round up wraps around in 32 bits and would leave 0, so the size has to
             // be worked out in a wider type.
             Bitvector v;
             in >> v;
         },
         "Count 536870912 exceeds the data left in the stream"},
        {"variant list", bytes({0, 0, 0, 9, 0, 0x7F, 0xFF, 0xFF, 0xFF, 0, 0, 0, 2, 0}),
         [](InStream &in) {
             // A variant's contents need the same check as a value read directly. The type is 9, a
             // list, and the announced count sits right behind the null flag.
             QVariant v;
             in >> v;
         },
         "Count 2147483647 exceeds the data left in the stream"},
        {"variant map", bytes({0, 0, 0, 8, 0, 0x7F, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}),
         [](InStream &in) {
             QVariant v;
             in >> v;
         },
         "Count 2147483647 exceeds the data left in the stream"},
        {"variant byte array", bytes({0, 0, 0, 12, 0, 0x7F, 0xFF, 0xFF, 0xFF, 0}),
         [](InStream &in) {
             QVariant v;
             in >> v;
         },
         "Count 2147483647 exceeds the data left in the stream"},
        {"variant string", bytes({0, 0, 0, 10, 0, 0x7F, 0xFF, 0xFF, 0xFE, 0}),
         [](InStream &in) {
             QVariant v;
             in >> v;
         },
         "Count 2147483646 exceeds the data left in the stream"},
    };
    for (const auto &c : cases) {
        // The stream is built inside the callback so that its whole life falls under the limit.
        // The outcome is the text of the error, and running out of memory would give a different
        // one.
        const std::string outcome = testing_support::outcomeUnderMemoryLimit([&] {
            BytesInStream in(c.data);
            c.read(in.stream());
        });
        EXPECT_EQ(outcome, c.error) << c.name;
    }
}

TEST(BinaryStreamTest, DataThatIsNotThereIsAnErrorNotZeros)
{
    const ReadCase cases[] = {
        {"int32 past the end", bytes({0, 0, 1}),
         [](InStream &in) {
             // May stay uninitialised because the read throws before the value is used.
             qint32 v;
             in >> v;
         },
         "Read past the end of the data"},
        {"block code past the end", bytes({0}), [](InStream &in) { in.beginType(52); },
         "Read past the end of the data"},
        {"string longer than the data", bytes({0, 0, 0, 8, 0, 0x41}),
         [](InStream &in) {
             // The length, 8, is complete and only the text is short, so the error names the
             // count. A cut inside the length itself gives the end-of-data error instead.
             QString v;
             in >> v;
         },
         "Count 8 exceeds the data left in the stream"},
        {"string of an odd byte count", bytes({0, 0, 0, 3, 0, 0x41, 0}),
         [](InStream &in) {
             // All 3 announced bytes are present, so the count check passes. The refusal comes
             // from the length being odd, which UTF-16 text cannot have.
             QString v;
             in >> v;
         },
         "Corrupt data in stream"},
        {"huge byte array", bytes({0x7F, 0xFF, 0xFF, 0xFF, 1, 2, 3}),
         [](InStream &in) {
             QByteArray v;
             in >> v;
         },
         "Count 2147483647 exceeds the data left in the stream"},
        {"huge string list count", bytes({0x40, 0, 0, 0, 0, 0, 0, 0}),
         [](InStream &in) {
             // 0x40000000 is chosen for its product: each string needs at least its four-byte
             // length, and this count times 4 wraps to 0 in 32 bits, which would look as if it
             // fitted.
             QStringList v;
             in >> v;
         },
         "Count 1073741824 exceeds the data left in the stream"},
        {"huge bit vector", bytes({0x00, 0x18, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}),
         [](InStream &in) {
             Bitvector v;
             in >> v;
         },
         "Count 536870912 exceeds the data left in the stream"},
        {"huge variant list", bytes({0, 0, 0, 9, 0, 0x7F, 0xFF, 0xFF, 0xFF, 0, 0, 0, 2, 0}),
         [](InStream &in) {
             QVariant v;
             in >> v;
         },
         "Count 2147483647 exceeds the data left in the stream"},
        {"unknown variant type", bytes({0, 0, 0x7F, 0xFF, 0, 0, 0, 0, 0}),
         [](InStream &in) {
             QVariant v;
             in >> v;
         },
         "Corrupt data in stream"},
        {"unknown user variant type", bytes({0, 0, 0x04, 0x00, 0, 0, 0, 0, 2, 0x51, 0x00}),
         [](InStream &in) {
             // Type 0x0400 is Qt's marker for a user type, and the type's name follows as a
             // counted byte array. The name is not registered, so the variant cannot be built.
             QVariant v;
             in >> v;
         },
         "Corrupt data in stream"},
        {"raw bytes past the end", bytes({1, 2}),
         [](InStream &in) {
             // Raw reads report the number of bytes asked for, unlike a number cut short, which
             // gives the end-of-data error.
             char raw[4];
             in.readRaw(raw, 4);
         },
         "Count 4 exceeds the data left in the stream"},
    };
    for (const ReadCase &c : cases) {
        SCOPED_TRACE(c.name);
        BytesInStream in(c.data);
        EXPECT_EQ(failure([&] { c.read(in.stream()); }), c.error);
        // The same checks where the bytes are decoded in memory.
        BinaryInStream inMemory;
        inMemory.setBytes(c.data);
        EXPECT_EQ(failure([&] { c.read(inMemory); }), c.error);
    }
}

// Reads one value of the type, for tables of reads.
template<class T> void readOne(InStream &in)
{
    T value;
    in >> value;
}

// Hostile bytes get the same refusal whether they are decoded straight from memory (bytes given
// to setBytes, a stream file read whole) or read through an outside buffer: the short cuts of the
// in-memory reads check everything the general reads check.
TEST(BinaryStreamTest, HostileBytesAreRefusedAlikeOnEveryReadPath)
{
    using Archive::TypeCode::ObjectBase;
    // The rows are cuts and mismatches that a reader working straight on memory could miss: a tag
    // with its bytes swapped (0x3400), a length one above what is left, a cut inside a tag or a
    // length, and an error that appears after earlier reads succeeded.
    const ReadCase cases[] = {
        {"opening tag of another type", bytes({0x00, 0x35, 0, 0, 0, 0}), [](InStream &in) { in.beginType(ObjectBase); },
         "Tag mismatch when trying to read opening tag ObjectBase"},
        {"opening tag with its bytes swapped", bytes({0x34, 0x00, 0, 0}),
         [](InStream &in) { in.beginType(ObjectBase); }, "Tag mismatch when trying to read opening tag ObjectBase"},
        {"zero tag", bytes({0x00, 0x00, 0x00, 0x34}), [](InStream &in) { in.beginType(ObjectBase); },
         "Tag mismatch when trying to read opening tag ObjectBase"},
        {"unnamed tag that does not match", bytes({0x00, 0x35}), [](InStream &in) { in.beginType(17); },
         "Bad registry lookup, number 17"},
        {"inner tag that does not match", bytes({0x00, 0x34, 0x00, 0x00, 0x00, 0x02, 0x00, 0x35}),
         [](InStream &in) {
             // The outer tag and the int32 2 are valid, so the mismatch is met in the middle of
             // the data. The position has to be right after both for 0x0035 to be taken as the
             // tag.
             in.beginType(ObjectBase);
             qint32 v;
             in >> v;
             in.beginType(ObjectBase);
         },
         "Tag mismatch when trying to read opening tag ObjectBase"},
        {"tag cut after one byte", bytes({0x00}), [](InStream &in) { in.beginType(ObjectBase); },
         "Read past the end of the data"},
        {"string of an odd byte count", bytes({0, 0, 0, 3, 0, 0x41, 0, 0}), readOne<QString>, "Corrupt data in stream"},
        {"string one byte longer than the data", bytes({0, 0, 0, 4, 0, 0x41, 0}), readOne<QString>,
         "Count 4 exceeds the data left in the stream"},
        {"string length cut", bytes({0, 0, 0}), readOne<QString>, "Read past the end of the data"},
        {"byte array one byte longer than the data", bytes({0, 0, 0, 3, 1, 2}), readOne<QByteArray>,
         "Count 3 exceeds the data left in the stream"},
        {"string list whose second string is cut", bytes({0, 0, 0, 2, 0, 0, 0, 2, 0, 0x41, 0, 0, 0, 2, 0}),
         readOne<QStringList>, "Count 2 exceeds the data left in the stream"},
        {"number cut after a tag", bytes({0x00, 0x34, 0, 0, 0}),
         [](InStream &in) {
             // The tag takes two of the five bytes and leaves three for a four-byte number.
             in.beginType(ObjectBase);
             qint32 v;
             in >> v;
         },
         "Read past the end of the data"},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("hostile.bin");
    for (const ReadCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh stream is used for each path, because a failed read can leave a stream where
        // every later read fails too.
        BytesInStream outside(c.data);
        EXPECT_EQ(failure([&] { c.read(outside.stream()); }), c.error) << "outside buffer";
        BinaryInStream given;
        given.setBytes(c.data);
        EXPECT_EQ(failure([&] { c.read(given); }), c.error) << "bytes in memory";
        {
            // A stream closed without writing a value gives a file that is just the header. The
            // row's bytes are then appended behind it, which puts malformed content into a file
            // whose header still passes open.
            BinaryOutStream out(502, false);
            out.open(path);
            out.close();
        }
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::Append));
        ASSERT_EQ(file.write(c.data), c.data.size());
        // Must come before the stream opens the path, or the appended bytes could still be in
        // QFile's buffer.
        file.close();
        BinaryInStream stored;
        stored.open(path, 502);
        EXPECT_EQ(failure([&] { c.read(stored); }), c.error) << "stream file";
    }
}

TEST(BinaryStreamTest, BytesInMemoryMayReadZerosPastTheirEnd)
{
    // A packet's payload from an older peer: the fields it leaves out read as a bare data
    // stream's values; corrupt data, counts beyond the bytes and tags still fail.
    BinaryInStream in;
    // Set once: it stays in force for the later setBytes calls in this test, as the last read
    // shows.
    in.setZerosPastEnd(true);
    // One whole int32 and a single extra byte, so the second number is cut short rather than
    // missing.
    in.setBytes(bytes({0x00, 0x00, 0x00, 0x07, 0x12}));
    qint32 seven = 0;
    // This and the variables below start with values that differ from the expected result, so a
    // read that leaves its target untouched is noticed.
    qint32 cut = -1;
    QString text = QStringLiteral("x");
    QByteArray array = "x";
    QUuid uuid = QUuid::createUuid();
    QDateTime time = QDateTime::currentDateTime();
    QStringList list{QStringLiteral("x")};
    quint8 zero = 9;
    char raw[3] = {1, 1, 1};
    in >> seven >> cut >> text >> array >> uuid >> time >> list >> zero;
    in.readRaw(raw, 3);
    EXPECT_EQ(seven, 7);
    // The leftover 0x12 is dropped and not used as the high byte, which would have given
    // 0x12000000.
    EXPECT_EQ(cut, 0) << "a number cut short";
    EXPECT_TRUE(text.isEmpty());
    EXPECT_TRUE(array.isEmpty());
    EXPECT_TRUE(uuid.isNull());
    EXPECT_FALSE(time.isValid());
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(zero, 0);
    EXPECT_EQ(QByteArray(raw, 3), QByteArray(3, '\0'));
    // The code reads as 0 past the end, and 0 is not 52. Zero filling therefore does not let a
    // block open that is not there.
    EXPECT_EQ(failure([&] { in.beginType(52); }), "Tag mismatch when trying to read opening tag ObjectBase");

    // The length is present and says 8 with two bytes left. A field that is announced but cut is
    // still an error, in contrast to one left out entirely.
    in.setBytes(bytes({0, 0, 0, 8, 0, 0x41}));
    EXPECT_EQ(failure([&] { in >> text; }), "Count 8 exceeds the data left in the stream");
    in.setBytes(bytes({0, 0, 0, 3, 0, 0x41, 0}));
    EXPECT_EQ(failure([&] { in >> text; }), "Corrupt data in stream");
    // Raw bytes that begin inside the data keep what is there.
    in.setBytes(bytes({5, 6}));
    // Two bytes come from the data and just the third is filled with zero.
    in.readRaw(raw, 3);
    EXPECT_EQ(QByteArray(raw, 3), bytes({5, 6, 0}));
}

TEST(BinaryStreamTest, DeeplyNestedVariantsAreRefused)
{
    // Each step adds a list variant holding one element (type 9, null flag, count 1), and an
    // invalid variant closes the chain. Every count is correct and no bytes are missing, so the
    // depth of 100 is the only ground for refusal. Without a bound the recursion could go as deep
    // as the data allows.
    QByteArray data;
    for (int i = 0; i < 100; ++i)
        data += bytes({0, 0, 0, 9, 0, 0, 0, 0, 1});
    data += bytes({0, 0, 0, 0, 1});
    BytesInStream in(data);
    QVariant v;
    EXPECT_EQ(failure([&] { in.stream() >> v; }), "Corrupt data in stream");
}

TEST(BinaryStreamTest, CountsAreCheckedAgainstTheBytesLeft)
{
    // With 12 bytes left, 3 items of 4 bytes fit exactly and 0 items of any size fit, while 4
    // items of 4 need 16. The largest 64-bit count has a product that does not fit into 64 bits,
    // and it must be refused and printed in full.
    BytesInStream in(QByteArray(12, '\0'));
    in.stream().checkCount(3, 4);
    in.stream().checkCount(0, 100);
    EXPECT_EQ(failure([&] { in.stream().checkCount(4, 4); }), "Count 4 exceeds the data left in the stream");
    EXPECT_EQ(failure([&] { in.stream().checkCount(std::numeric_limits<uint64_t>::max(), 2); }),
              "Count 18446744073709551615 exceeds the data left in the stream");
}

TEST(BinaryStreamTest, SinglePrecisionFloatsForOldStreams)
{
    // 1.5 twice, first as a four-byte float and then as an eight-byte double.
    BytesInStream in(bytes({0x3F, 0xC0, 0, 0, 0x3F, 0xF8, 0, 0, 0, 0, 0, 0}));
    in.stream().setFloatingPointPrecision(QDataStream::SinglePrecision);
    float single = 0;
    in.stream() >> single;
    EXPECT_EQ(single, 1.5f);
    // Precision can be changed between two reads of one stream. The second read takes all eight
    // bytes, where single precision would have stopped after four.
    in.stream().setFloatingPointPrecision(QDataStream::DoublePrecision);
    float widened = 0;
    in.stream() >> widened;
    EXPECT_EQ(widened, 1.5f);
}

TEST(BinaryStreamTest, StreamStateOnDevices)
{
    BytesInStream in(QByteArray(4, '\0'));
    EXPECT_TRUE(in.stream().isOpen());
    EXPECT_TRUE(in.stream().isValid());
    // 0xFFFF is the version of a stream that has been given none, both on a device and, further
    // down, on one without any source.
    EXPECT_EQ(in.stream().version(), 0xFFFF);
    in.stream().checkStatus();

    BinaryInStream closed;
    EXPECT_FALSE(closed.isOpen());
    EXPECT_EQ(closed.version(), 0xFFFF);

    // An out-stream on an outside device does not count as open, and has nothing to check.
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    // Differs from the input side, where a stream on an outside device does count as open. Code
    // that asks isOpen before writing has to allow for this, while version, checkStatus and close
    // can be used without an error.
    BinaryOutStream out(7);
    out.setDevice(&buffer);
    EXPECT_FALSE(out.isOpen());
    EXPECT_EQ(out.version(), 7);
    EXPECT_TRUE(out.safeWrite());
    out.checkStatus();
    out.close();
}

TEST(BinaryStreamTest, ContextValues)
{
    BinaryInStream in;
    EXPECT_FALSE(in.context(0).isValid());
    // Storing at index 2 first leaves a gap: 0 and 1 have to read as invalid variants, and so does
    // 3, which lies beyond the last stored value.
    in.setContext(2, QVariant(7u));
    EXPECT_FALSE(in.context(0).isValid());
    EXPECT_FALSE(in.context(1).isValid());
    EXPECT_EQ(in.context(2).toUInt(), 7u);
    EXPECT_FALSE(in.context(3).isValid());
    // Indices start at 0: -1 is neither stored nor found, and leaves the others alone.
    in.setContext(-1, QVariant(5u));
    EXPECT_FALSE(in.context(-1).isValid());
    EXPECT_EQ(in.context(2).toUInt(), 7u);
    // Fills the gap left below index 2.
    in.setContext(0, QVariant(9u));
    EXPECT_EQ(in.context(0).toUInt(), 9u);
    // Storing an invalid variant is how a value is removed, since reading it back looks the same
    // as an index that was not set.
    in.setContext(2, QVariant());
    EXPECT_FALSE(in.context(2).isValid());
}

} // namespace

// Every kind of value, many times over (beyond a file stream's 64 KiB buffer, strings beyond one
// swap chunk), mixing those the streams encode themselves with those QDataStream encodes: a file,
// an outside buffer and a bare QDataStream hold the same bytes, and the file's, the bytes' and the
// buffer's readers give the values back, an outside buffer's position following every value.
TEST(BinaryStreamTest, FilesAndBuffersHoldTheDataStreamsBytes)
{
    const QString longText(700, QChar(0x263A));
    // A name-based UUID is the same on every call and every run, where a random one would make the
    // bytes differ from run to run.
    const QUuid uuid = QUuid::createUuidV5(QUuid(), QStringLiteral("bench"));
    // Generic, so the same statements run on a plain QDataStream and on the archive streams, and a
    // difference in the bytes can only come from the stream.
    const auto writeAll = [&](auto &out) {
        for (int i = 0; i < 600; ++i) {
            // The narrow casts wrap for larger rounds, for example at quint8(256), which is 0. The
            // reader's checks use the same expressions and so expect the same wrapped values.
            out << qint8(-i) << quint8(i) << qint16(-i * 3) << quint16(i * 5) << qint32(-i * 70001)
                << quint32(i * 90001u) << qint64(-i * 0x123456789ll) << quint64(i * 0x987654321ull) << bool(i % 2)
                << float(i * 0.5f) << double(i / 7.0) << QString::number(i) << QString() << QString(QLatin1String(""))
                << QByteArray("raw", 3) << QByteArray() << QByteArray("") << uuid << QPoint(i, -i) << QVariant(i)
                << QStringList{QStringLiteral("a"), QString::number(i)};
            // Six long texts, in rounds 0, 100 and so on to 500. The reader has to test the same
            // condition or it would lose its place.
            if (i % 100 == 0)
                out << longText;
        }
    };
    QByteArray expected;
    {
        QDataStream data(&expected, QIODevice::WriteOnly);
        // Gives the bare data stream the format settings of the archive streams, on which its
        // output depends. The comparison means nothing without it.
        BinaryStreamFormat::resetDataStream(data);
        writeAll(data);
    }
    // Guards the test itself: with less data the file stream's buffer would not overflow before
    // close, and the writes in the middle of a run would go untested.
    ASSERT_GT(expected.size(), 64 * 1024);
    QTemporaryDir dir;
    const QString path = dir.filePath("values.bin");
    {
        BinaryOutStream out(502, true);
        out.open(path);
        writeAll(out);
        out.close();
    }
    constexpr int HeaderBytes = 8 + 2 + 4;
    EXPECT_BYTES(fileBytes(path).mid(HeaderBytes), expected);
    QByteArray written;
    {
        QBuffer buffer(&written);
        buffer.open(QIODevice::WriteOnly);
        BinaryOutStream out(502);
        out.setDevice(&buffer);
        writeAll(out);
        // An outside device has every value as soon as it is written.
        EXPECT_EQ(written.size(), expected.size());
    }
    EXPECT_BYTES(written, expected);

    // afterFields(i) runs after the fields the stream decodes itself, in the middle of round i.
    const auto readAll = [&](InStream &in, const std::function<void(int)> &atRoundStart,
                             const std::function<void(int)> &afterFields) {
        for (int i = 0; i < 600; ++i) {
            atRoundStart(i);
            qint8 i8 = 0;
            quint8 u8 = 0;
            qint16 i16 = 0;
            quint16 u16 = 0;
            qint32 i32 = 0;
            quint32 u32 = 0;
            qint64 i64 = 0;
            quint64 u64 = 0;
            bool flag = false;
            float f = 0;
            double d = 0;
            QString number, null, empty;
            QByteArray raw, nullBytes, emptyBytes;
            QUuid id;
            QPoint point;
            QVariant variant;
            QStringList list;
            in >> i8 >> u8 >> i16 >> u16 >> i32 >> u32 >> i64 >> u64 >> flag >> f >> d >> number >> null >> empty >>
                raw >> nullBytes >> emptyBytes;
            afterFields(i);
            in >> id >> point >> variant >> list;
            // The checks are fatal, since after one wrong value the later ones would mostly repeat
            // the same failure. They return from this lambda alone, so the check of bytesLeft
            // after the call still runs.
            ASSERT_EQ(i8, qint8(-i));
            ASSERT_EQ(u8, quint8(i));
            ASSERT_EQ(i16, qint16(-i * 3));
            ASSERT_EQ(u16, quint16(i * 5));
            ASSERT_EQ(i32, qint32(-i * 70001));
            ASSERT_EQ(u32, quint32(i * 90001u));
            ASSERT_EQ(i64, qint64(-i * 0x123456789ll));
            ASSERT_EQ(u64, quint64(i * 0x987654321ull));
            ASSERT_EQ(flag, bool(i % 2));
            ASSERT_EQ(f, float(i * 0.5f));
            ASSERT_EQ(d, double(i / 7.0));
            ASSERT_EQ(number, QString::number(i));
            ASSERT_TRUE(null.isNull());
            // Both halves are needed: a null string is empty too, so isEmpty alone would not show
            // that the two kinds stayed apart.
            ASSERT_TRUE(empty.isEmpty() && !empty.isNull());
            ASSERT_EQ(raw, QByteArray("raw"));
            ASSERT_TRUE(nullBytes.isNull());
            ASSERT_TRUE(emptyBytes.isEmpty() && !emptyBytes.isNull());
            ASSERT_EQ(id, uuid);
            ASSERT_EQ(point, QPoint(i, -i));
            ASSERT_EQ(variant, QVariant(i));
            ASSERT_EQ(list, (QStringList{QStringLiteral("a"), QString::number(i)}));
            if (i % 100 == 0) {
                QString text;
                in >> text;
                ASSERT_EQ(text, longText);
            }
        }
    };
    {
        BinaryInStream in;
        in.open(path, 502);
        readAll(
            in, [](int) {}, [](int) {});
        EXPECT_EQ(in.bytesLeft(), 0u);
    }
    {
        // The bare data stream's output is used as input here, so the reader is tested against
        // bytes that the archive writer had no part in.
        BinaryInStream in;
        in.setBytes(expected);
        readAll(
            in, [](int) {}, [](int) {});
        EXPECT_EQ(in.bytesLeft(), 0u);
    }
    QBuffer buffer;
    buffer.setData(expected);
    buffer.open(QIODevice::ReadOnly);
    BinaryInStream in;
    in.setDevice(&buffer);
    // Up to its UUID a round holds 47 bytes of numbers, the number's text (a length and two bytes a
    // character), 4 + 4 for the null and empty strings and 4 + 3, 4 and 4 for the byte arrays.
    qint64 roundStart = 0;
    // The fixed part is 47 + 4 + 8 + 15 = 74 bytes, and each digit adds 2: round 0 gives 76 and
    // round 100 gives 80. The start is taken anew each round, so a long text at the end of one
    // does not count towards the next. A reader that took bytes ahead of the values from an
    // outside device would fail here.
    readAll(
        in, [&](int) { roundStart = buffer.pos(); },
        [&](int i) { ASSERT_EQ(buffer.pos() - roundStart, 74 + 2 * QString::number(i).size()) << "round " << i; });
    // The device itself has to stand at the end, beside the stream's own count of nothing left.
    EXPECT_EQ(buffer.pos(), expected.size());
    EXPECT_EQ(in.bytesLeft(), 0u);
}
