/*
 * Checks the text encoding of the archive streams: round trips, the exact text on disk, forms
 * found in older files, and refusals. The round-trip table pairs a writer with a comparing reader
 * for each value and runs over the binary encoding too, so both keep the same contract. Other
 * tests write file content by hand, often through fileWith, and compare the message of the
 * exception thrown. Elements are read in the order they were written, since each read expects its
 * own tag next. Tests that use ProbeObject register its class first.
 */
#include "ProbeObject.h"
#include "StreamTestSupport.h"

#include "archive/BinaryInStream.h"
#include "archive/BinaryOutStream.h"
#include "archive/ObjectElement.h"
#include "archive/ObjectFile.h"
#include "archive/StreamFiles.h"
#include "archive/TextInStream.h"
#include "archive/TextOutStream.h"
#include "archive/VersionException.h"

#include "testing/Files.h"

#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace {

using archive_test::failure;
using archive_test::ProbeObject;
using testing_support::readFileBytes;
using testing_support::writeFileBytes;

// One value: how to write it, and how to read it back and compare (true when equal).
struct TextValueCase
{
    // Printed when the comparison fails, as all the values share one file and the position alone
    // would say little.
    std::string name;
    std::function<void(OutStream &)> write;
    std::function<bool(InStream &)> readsBackEqual;
};

// Equality as a round trip needs it, which for floating point is not what the == operator gives.
template<class T> bool sameValue(const T &a, const T &b)
{
    if constexpr (std::is_floating_point_v<T>) {
        // NaN compares unequal even to itself, so two NaNs count as the same value here and a NaN
        // against a number does not.
        if (std::isnan(a) || std::isnan(b))
            return std::isnan(a) && std::isnan(b);
        // -0.0 == 0.0 is true, so the sign bit is compared as well; without it a lost minus sign
        // would go unnoticed.
        return a == b && std::signbit(a) == std::signbit(b);
    } else {
        return a == b;
    }
}

// Both functions hold their own copy of the value, so a case stays usable after the locals it was
// built from are gone. T also picks the stream operator, which is why the table casts its integers
// to the exact kind it wants to test.
template<class T> TextValueCase textValueCase(std::string name, T value)
{
    return {std::move(name), [value](OutStream &out) { out << value; },
            [value](InStream &in) {
                T read{};
                in >> read;
                return sameValue(read, value);
            }};
}

// A vector of the given size with the listed positions set; each position must be below the size,
// so 129 is the last one for a size of 130.
Bitvector bits(size_t size, std::initializer_list<size_t> set)
{
    Bitvector v(size);
    for (size_t i : set)
        v.set(i);
    return v;
}

std::vector<TextValueCase> everyValueKind()
{
    using D = std::numeric_limits<double>;
    using F = std::numeric_limits<float>;
    // Markup characters and a list of mixed types sit inside the map, so nested variants are
    // escaped and typed as well as outer ones.
    QVariantMap map{{"gain", 1.25}, {"name", QStringLiteral("wall <A>")}, {"list", QVariantList{1, "two", 3.5}}};
    DateTime when;
    when.year = 24;
    when.month = 5;
    when.day = 17;
    when.hour = 13;
    when.minute = 45;
    when.second = 30;
    when.hundredths = 99;
    const QDate date(2024, 5, 17);
    const QTime time(13, 45, 30, 123);
    QString allCharacters;
    // Covers U+0001 to U+024F, 591 characters, among them the control characters, the markup
    // characters and letters that take two bytes in UTF-8. The null character is left out.
    for (ushort c = 1; c < 0x250; ++c)
        allCharacters += QChar(c);
    // The first sequence has four bytes in UTF-8 and so becomes a surrogate pair in the QString;
    // an encoder working on single QChars would break it.
    allCharacters += QString::fromUtf8("\xf0\x9f\x8e\xa5 \xe6\x98\xa0\xe5\x83\x8f");
    QByteArray allBytes;
    for (int b = 0; b < 256; ++b)
        allBytes.append(char(b));

    // The cases lean towards the ends of ranges and towards empty or null values. A double such as
    // 1.0 / 3.0 reads back equal only if up to 17 significant digits are written, and a float if
    // up to nine are. The int32 minimum is spelled as a subtraction because 2147483648 does not
    // fit an int before the minus is applied.
    return {
        textValueCase("int64 min", std::numeric_limits<qint64>::min()),
        textValueCase("int64 max", std::numeric_limits<qint64>::max()),
        textValueCase("int32", qint32(-2147483647 - 1)),
        textValueCase("int16", qint16(-32768)),
        textValueCase("int8", qint8(-5)),
        textValueCase("uint64 max", std::numeric_limits<quint64>::max()),
        textValueCase("uint32 max", quint32(0xFFFFFFFFu)),
        textValueCase("uint16 max", quint16(0xFFFF)),
        textValueCase("uint8 max", quint8(255)),
        textValueCase("float tenth", 0.1f),
        textValueCase("float max", F::max()),
        textValueCase("float denormal", F::denorm_min()),
        textValueCase("float negative zero", -0.0f),
        textValueCase("float infinity", -F::infinity()),
        textValueCase("float nan", F::quiet_NaN()),
        textValueCase("double pi", 3.14159265),
        textValueCase("double third", 1.0 / 3.0),
        textValueCase("double max", D::max()),
        textValueCase("double denormal", D::denorm_min()),
        textValueCase("double negative zero", -0.0),
        textValueCase("double infinity", D::infinity()),
        textValueCase("double nan", D::quiet_NaN()),
        textValueCase("bool true", true),
        textValueCase("bool false", false),
        textValueCase("string with entities", QStringLiteral("a<b & 'c' \"d\" &lt; &amp;")),
        textValueCase("string of every character", allCharacters),
        textValueCase("string with spaces and lines", QStringLiteral("  two\nlines\r\n\t ")),
        textValueCase("empty string", QString()),
        textValueCase("QPoint", QPoint(-3, 70000)),
        textValueCase("QPointF", QPointF(0.1, -1e300)),
        textValueCase("byte array of every byte", allBytes),
        textValueCase("byte array with markup", QByteArray("<tag>&amp;</tag>")),
        textValueCase("empty byte array", QByteArray()),
        textValueCase("QUuid", QUuid("{67c8770b-44f1-410a-ab9a-f9b5446f13ee}")),
        textValueCase("null QUuid", QUuid()),
        textValueCase("local date and time with ms", QDateTime(date, time)),
        textValueCase("UTC date and time", QDateTime(date, time, Qt::UTC)),
        textValueCase("date and time with an offset", QDateTime(date, time, Qt::OffsetFromUTC, -5 * 3600)),
        textValueCase("date and time in a zone", QDateTime(date, time, QTimeZone("Europe/London"))),
        textValueCase("null date and time", QDateTime()),
        textValueCase("QDate", date),
        textValueCase("null QDate", QDate()),
        textValueCase("QTime with ms", time),
        textValueCase("null QTime", QTime()),
        textValueCase("QRect", QRect(-10, 20, 300, 4)),
        textValueCase("empty QRect", QRect()),
        textValueCase("QRectF", QRectF(0.5, -0.25, 1e-9, 1920.125)),
        textValueCase("QSize", QSize(1920, -1)),
        textValueCase("QSizeF", QSizeF(1.5, 2.25)),
        textValueCase("variant int", QVariant(42)),
        textValueCase("variant string", QVariant(QStringLiteral("x<y"))),
        textValueCase("variant map", QVariant(map)),
        textValueCase("variant bytes", QVariant(allBytes)),
        textValueCase("invalid variant", QVariant()),
        textValueCase("string list", QStringList{"one", "", "<three>", "&four"}),
        textValueCase("empty string list", QStringList()),
        textValueCase("bitvector", bits(130, {0, 7, 64, 129})),
        textValueCase("empty bitvector", Bitvector()),
        textValueCase("DateTime", when),
        textValueCase("long", long(-1234567890123L)),
        textValueCase("unsigned long", static_cast<unsigned long>(987654321098UL)),
    };
}

// Every value kind written to a file of each encoding reads back equal, in sequence and each
// inside a stored object's block, as arrays and objects hold them.
TEST(TextStreamTest, EveryValueReadsBackEqual)
{
    // The blocks below carry this class's type code, so the class has to be known before the first
    // one is written.
    ProbeObject::registerClass();
    QTemporaryDir dir;
    const std::vector<TextValueCase> cases = everyValueKind();
    for (bool binary : {false, true}) {
        SCOPED_TRACE(binary ? "binary" : "text");
        const QString path = dir.filePath(binary ? "values.bin" : "values.txt");
        {
            std::unique_ptr<OutStream> out = Archive::openOutStreamFile(path, binary, 502, true);
            for (const TextValueCase &c : cases) {
                // Each value gets a block of its own, so a reader that takes too little or too
                // much of it also runs into the block's end.
                out->beginType(ProbeObject::Code, true);
                c.write(*out);
                out->endType(ProbeObject::Code);
            }
            // Reports a write that failed on the way before the file is closed.
            out->checkStatus();
            out->close();
        }
        std::unique_ptr<InStream> in = Archive::openInStreamFile(path, binary, 502);
        // Has to walk the same table in the same order as the writing loop, because the file holds
        // no names of the cases.
        for (const TextValueCase &c : cases) {
            in->beginType(ProbeObject::Code);
            EXPECT_TRUE(c.readsBackEqual(*in)) << c.name;
            in->endType(ProbeObject::Code);
        }
    }
}

// Pins the whole file byte for byte, then reads it back. The stream data "a b" stands
// percent-encoded in the StreamData line, as a%20b, and each element in the root is indented by
// four spaces.
TEST(TextStreamTest, FileLayout)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("small.txt");
    const QByteArray streamData("a b");
    {
        TextOutStream out(49);
        out.open(path, &streamData);
        EXPECT_TRUE(out.isOpen());
        out << qint32(5);
        out.close();
        EXPECT_FALSE(out.isOpen());
    }
    // The declaration is a fixed part of the format: the bytes here are one per character whatever
    // encoding it names, and HeaderFailures shows that the reader refuses a different declaration.
    EXPECT_EQ(readFileBytes(path).toStdString(),
              "<?xml version=\"1.0\" encoding=\"UTF-16\" standalone=\"yes\" ?>\n"
              "\n"
              "<StreamData version=\"a%20b\">\n"
              "<ArchiveStream version=\"49\">\n"
              "    <int32>5</int32>\n"
              "</ArchiveStream>\n");

    TextInStream in;
    // Starts with other content to show that open replaces it with the data of the file.
    QByteArray readData("stale");
    in.open(path, 49, &readData);
    EXPECT_EQ(in.version(), 49);
    EXPECT_EQ(readData, streamData);
    qint32 value = 0;
    in >> value;
    EXPECT_EQ(value, 5);

    // No stream data: the two quotes stand together; the destructor closes the file.
    {
        TextOutStream out(3);
        out.open(path);
    }
    // The closing tag in the expected text is what proves that the destructor finished the file.
    EXPECT_TRUE(
        readFileBytes(path).contains("<StreamData version=\"\">\n<ArchiveStream version=\"3\">\n</ArchiveStream>"));
}

// Pins how single values look on disk and reads the same file back. Files already saved depend on
// these texts, so a change to one of them is a change of the format.
TEST(TextStreamTest, ValueTexts)
{
    ProbeObject::registerClass();
    QTemporaryDir dir;
    const QString path = dir.filePath("texts.txt");
    {
        TextOutStream out(502);
        out.open(path);
        out << QStringLiteral("a<b & 'c'") << 3.14159265 << QDate(2024, 5, 17) << QSizeF(1.5, 2.25)
            << QRect(1, 2, 30, 40) << quint8(200) << qint8(-5) << true;
        ProbeObject probe(7, "x");
        Archive::writeObjectElement(out, &probe);
        Archive::writeObjectElement(out, nullptr);
        out.close();
    }
    const QString text = QString::fromUtf8(readFileBytes(path));
    // Each text starts and ends with a line break, so a match covers whole lines including their
    // indentation, eight spaces inside the object. The entities carry no semicolon and a QDate
    // element is closed by QDateTime; readers have to accept both. 3.14159265 keeps all its
    // digits, and a null object becomes an empty NULL element.
    for (const char *expected : {
             "\n    <string>a&ltb &amp &aposc&apos</string>\n",
             "\n    <double>3.14159265</double>\n",
             "\n    <QDate>2024-05-17</QDateTime>\n",
             "\n    <QSizeF>1.5,2.25</QSizeF>\n",
             "\n    <QRect>1,2,30,40</QRect>\n",
             "\n    <uint8>200</uint8>\n",
             "\n    <int8>-5</int8>\n",
             "\n    <bool>1</bool>\n",
             "\n    <ProbeObject>\n        <int32>7</int32>\n        <string>x</string>\n    </ProbeObject>\n",
             "\n    <NULL></NULL>\n",
         })
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\nin:\n" << text.toStdString();

    TextInStream in;
    in.open(path, 502);
    QString string;
    double number = 0;
    QDate date;
    QSizeF size;
    QRect rect;
    quint8 u8 = 0;
    qint8 i8 = 0;
    bool flag = false;
    in >> string >> number >> date >> size >> rect >> u8 >> i8 >> flag;
    EXPECT_EQ(string, "a<b & 'c'");
    EXPECT_EQ(number, 3.14159265);
    EXPECT_EQ(rect, QRect(1, 2, 30, 40));
    EXPECT_EQ(i8, -5);
    // Peeking gives the class code without consuming the opening tag, which readObjectElement
    // still needs to find.
    EXPECT_EQ(in.peekType(), ProbeObject::Code);
    std::unique_ptr<Archive::ObjectBase> object = Archive::readObjectElement(in);
    ASSERT_TRUE(object);
    EXPECT_EQ(static_cast<ProbeObject &>(*object).value, 7);
    // A null pointer is the regular result for a NULL element, not a failure.
    EXPECT_FALSE(Archive::readObjectElement(in)) << "the NULL element";
}

// What files of the older writer hold: plain byte arrays, empty variants and lists, six-digit
// numbers and TextDate dates and times.
TEST(TextStreamTest, ReadsTheOlderForms)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("old.txt");
    // The header carries version 120, below the 502 passed to open, so the file is accepted and
    // version() returns the file's own number.
    ASSERT_TRUE(writeFileBytes(path,
                               "<?xml version=\"1.0\" encoding=\"UTF-16\" standalone=\"yes\" ?>\n"
                               "\n"
                               "<StreamData version=\"\">\n"
                               "<ArchiveStream version=\"120\">\n"
                               "    <QByteArray>plain text</QByteArray>\n"
                               "    <QVariant></QVariant>\n"
                               "    <QStringList></QStringList>\n"
                               "    <double>3.14159</double>\n"
                               "    <float>1e+06</float>\n"
                               "    <QDateTime>Thu Dec 17 21:14:05 2020</QDateTime>\n"
                               "    <QTime>21:14:05</QTime>\n"
                               "    <QDate>Thu Dec 17 2020</QDateTime>\n"
                               "</ArchiveStream>\n"));
    TextInStream in;
    in.open(path, 502);
    EXPECT_EQ(in.version(), 120);
    QByteArray bytes;
    // The variant and the list start with content because their empty elements act differently:
    // the variant keeps its 17, while the list is cleared.
    QVariant variant(17);
    QStringList list{"stale"};
    double number = 0;
    float single = 0;
    QDateTime when;
    QTime time;
    QDate date;
    in >> bytes >> variant >> list >> number >> single >> when >> time >> date;
    EXPECT_EQ(bytes, "plain text");
    EXPECT_EQ(variant, QVariant(17)) << "an empty variant element leaves the value";
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(number, 3.14159);
    EXPECT_EQ(single, 1e6f);
    // The weekday form carries no milliseconds or zone, so the result equals a local date and time
    // at the full second.
    EXPECT_EQ(when, QDateTime(QDate(2020, 12, 17), QTime(21, 14, 5)));
    EXPECT_EQ(time, QTime(21, 14, 5));
    EXPECT_EQ(date, QDate(2020, 12, 17));
}

// Goes through the ways open can fail and pins each message. One reader serves all the files, so a
// failed open has to leave it fit for the next.
TEST(TextStreamTest, HeaderFailures)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("bad.txt");
    TextInStream in;
    EXPECT_EQ(failure([&] { in.open(dir.filePath("missing.txt"), 502); }), "Unable to open file, file doesn't exist");
    const struct
    {
        const char *name;
        const char *content;
        const char *error;
    } cases[] = {
        {"other declaration", "<?xml version=\"1.0\"?>\n\n<StreamData version=\"\">\n<ArchiveStream version=\"1\">\n",
         "Error file not in valid format"},
        {"empty file", "", "Error file not in valid format"},
        {"root without quotes",
         "<?xml version=\"1.0\" encoding=\"UTF-16\" standalone=\"yes\" ?>\n\n<StreamData "
         "version=\"\">\n<ArchiveStream>\n",
         "Error file version information not present"},
        {"no root", "<?xml version=\"1.0\" encoding=\"UTF-16\" standalone=\"yes\" ?>\n\n\n\n\n",
         "Error file version information not present"},
        {"version not a number",
         "<?xml version=\"1.0\" encoding=\"UTF-16\" standalone=\"yes\" ?>\n\n<StreamData version=\"\">\n"
         "<ArchiveStream version=\"x\">\n",
         "Error file version information not present"},
    };
    // Each case overwrites the same path before the reader opens it again.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeFileBytes(path, c.content));
        EXPECT_EQ(failure([&] { in.open(path, 502); }), c.error);
    }

    // 503 is just one above the supported 502, the smallest version that must be refused, and the
    // exception has to carry both numbers.
    ASSERT_TRUE(writeFileBytes(path,
                               "<?xml version=\"1.0\" encoding=\"UTF-16\" standalone=\"yes\" ?>\n\n"
                               "<StreamData version=\"\">\n<ArchiveStream version=\"503\">\n"));
    EXPECT_TRUE(archive_test::refusesNewerFile([&] { in.open(path, 502); }, 502, 503));

    TextOutStream out;
    // The missing folders are not created for the caller; the open fails instead.
    EXPECT_EQ(failure([&] { out.open(dir.filePath("no/such/dir/x.txt")); }), "Unable to open file");
    // A stream that isn't open fails its status check, with the same message as the closed
    // in-stream in PeekLeavesTheTagForTheNextRead.
    EXPECT_EQ(failure([&] { out.checkStatus(); }), "Error reading from file");
}

// A file holding the given elements after a valid header.
QString fileWith(const QTemporaryDir &dir, const char *elements)
{
    // The name is the same for every call, so a second call on the same folder replaces the
    // content of the first.
    const QString path = dir.filePath("elements.txt");
    // The root is left without its closing tags, so a read past the given elements meets the end
    // of the file. The QByteArray is there to make the + a concatenation.
    writeFileBytes(path,
                   QByteArray("<?xml version=\"1.0\" encoding=\"UTF-16\" standalone=\"yes\" ?>\n\n"
                              "<StreamData version=\"\">\n<ArchiveStream version=\"502\">\n") +
                       elements);
    return path;
}

// Each case reads one broken element and pins the message: a tag mismatch names the kind that was
// asked for, a text that doesn't fit the kind is a bad value, and a file that ends too soon is a
// read error.
TEST(TextStreamTest, ReadFailures)
{
    QTemporaryDir dir;
    const struct
    {
        const char *name;
        const char *elements;
        // A function for each case, since the type of the variable read into decides which element
        // is expected.
        std::function<void(InStream &)> read;
        const char *error;
    } cases[] = {
        {"another kind", "<uint32>5</uint32>",
         [](InStream &in) {
             qint32 v;
             in >> v;
         },
         "Tag mismatch when trying to read opening tag int32"},
        {"wrong closing tag", "<int32>5</int16>",
         [](InStream &in) {
             qint32 v;
             in >> v;
         },
         "Tag mismatch when trying to read opening tag int32"},
        {"not a number", "<int32>5x</int32>",
         [](InStream &in) {
             // The whole text has to be a number; the leading 5 is not taken on its own.
             qint32 v;
             in >> v;
         },
         "Bad value in text stream"},
        {"out of range", "<int16>70000</int16>",
         [](InStream &in) {
             // 70000 is above 32767, the highest qint16, and is refused instead of being cut to
             // its low 16 bits.
             qint16 v;
             in >> v;
         },
         "Bad value in text stream"},
        {"negative unsigned", "<uint32>-1</uint32>",
         [](InStream &in) {
             // Refused, not wrapped round to 4294967295.
             quint32 v;
             in >> v;
         },
         "Bad value in text stream"},
        {"bool", "<bool>2</bool>",
         [](InStream &in) {
             // A number other than 0 or 1 is not taken as true here.
             bool v;
             in >> v;
         },
         "Bad value in text stream"},
        {"pair", "<QPointF>1</QPointF>",
         [](InStream &in) {
             // A point needs two numbers separated by a comma, and here the second is absent.
             QPointF v;
             in >> v;
         },
         "Bad value in text stream"},
        {"base64", "<QByteArray encoding=\"base64\">!!</QByteArray>",
         [](InStream &in) {
             // An exclamation mark is outside the base64 alphabet and must not be skipped
             // silently.
             QByteArray v;
             in >> v;
         },
         "Bad value in text stream"},
        {"uuid", "<QUuid>nonsense</QUuid>",
         [](InStream &in) {
             QUuid v;
             in >> v;
         },
         "Bad value in text stream"},
        {"date", "<QDate>yesterday</QDateTime>",
         [](InStream &in) {
             // The element closes with QDateTime as a written QDate does, so that the failure
             // comes from the value and not from the tag.
             QDate v;
             in >> v;
         },
         "Bad value in text stream"},
        {"truncated", "<int32>5",
         [](InStream &in) {
             // The number is complete but its closing tag is not there, so the read still fails.
             qint32 v;
             in >> v;
         },
         "Error reading from file"},
        {"nothing left", "",
         [](InStream &in) {
             qint32 v;
             in >> v;
         },
         "Error reading from file"},
        {"unknown tag", "<Nonsense>", [](InStream &in) { in.peekType(); }, "Bad registry lookup, string Nonsense"},
        {"raw bytes of another length", "<QByteArray encoding=\"base64\">AAE=</QByteArray>",
         [](InStream &in) {
             // Four base64 characters with one padding sign hold two bytes, one fewer than the
             // three asked for, so the length doesn't match.
             char buffer[3];
             in.readRaw(buffer, 3);
         },
         "Corrupt data in stream"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TextInStream in;
        // Opened outside the checked function, so a failure in the header can't pass for the
        // expected failure of the read.
        in.open(fileWith(dir, c.elements), 502);
        EXPECT_EQ(failure([&] { c.read(in); }), c.error);
    }
}

// The value of one integer element of the kind, as text, or the read's failure.
template<class T> std::string readIntegerText(const QTemporaryDir &dir, const std::string &elements)
{
    TextInStream in;
    in.open(fileWith(dir, elements.c_str()), 502);
    T value = 0;
    const std::string error = failure([&] { in >> value; });
    // std::to_string has no overload for the 8-bit kinds and promotes them to int, so they come
    // out as numbers and not as characters.
    return error == "no exception" ? std::to_string(value) : error;
}

// Each integer kind at both ends of its range: the end is read, one beyond it refused, except that
// the 8-bit kinds keep the low eight bits of any decimal, as older files need.
TEST(TextStreamTest, IntegersAtTheEndsOfTheirRange)
{
    QTemporaryDir dir;
    const char *const bad = "Bad value in text stream";
    // The two "Reads" columns hold what a value just outside the range gives. For the 8-bit kinds
    // that is the value modulo 256 brought into range: -129 + 256 = 127 and 128 - 256 = -128 for
    // int8, -1 + 256 = 255 and 256 - 256 = 0 for uint8. For the wider kinds it is the error
    // message.
    const struct
    {
        const char *tag;
        std::string (*read)(const QTemporaryDir &, const std::string &);
        const char *lowest;
        const char *belowLowest;
        const char *belowLowestReads;
        const char *highest;
        const char *aboveHighest;
        const char *aboveHighestReads;
    } cases[] = {
        {"int8", readIntegerText<qint8>, "-128", "-129", "127", "127", "128", "-128"},
        {"int16", readIntegerText<qint16>, "-32768", "-32769", bad, "32767", "32768", bad},
        {"int32", readIntegerText<qint32>, "-2147483648", "-2147483649", bad, "2147483647", "2147483648", bad},
        {"int64", readIntegerText<qint64>, "-9223372036854775808", "-9223372036854775809", bad, "9223372036854775807",
         "9223372036854775808", bad},
        {"uint8", readIntegerText<quint8>, "0", "-1", "255", "255", "256", "0"},
        {"uint16", readIntegerText<quint16>, "0", "-1", bad, "65535", "65536", bad},
        {"uint32", readIntegerText<quint32>, "0", "-1", bad, "4294967295", "4294967296", bad},
        {"uint64", readIntegerText<quint64>, "0", "-1", bad, "18446744073709551615", "18446744073709551616", bad},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tag);
        const auto element = [&](const char *text) {
            return std::string("<") + c.tag + ">" + text + "</" + c.tag + ">\n";
        };
        EXPECT_EQ(c.read(dir, element(c.lowest)), c.lowest);
        // readIntegerText returns a value or a message as the same kind of string, so one
        // comparison serves both outcomes.
        EXPECT_EQ(c.read(dir, element(c.belowLowest)), c.belowLowestReads);
        EXPECT_EQ(c.read(dir, element(c.highest)), c.highest);
        EXPECT_EQ(c.read(dir, element(c.aboveHighest)), c.aboveHighestReads);
    }
}

TEST(TextStreamTest, PeekLeavesTheTagForTheNextRead)
{
    QTemporaryDir dir;
    TextInStream in;
    in.open(fileWith(dir, "    <uint16>7</uint16>\n    <QPoint>1,2</QPoint>\n"), 502);
    EXPECT_EQ(in.peekType(), Archive::TypeCode::UInt16);
    // The second peek shows that the first consumed nothing; the read after it still finds its
    // opening tag.
    EXPECT_EQ(in.peekType(), Archive::TypeCode::UInt16);
    quint16 value = 0;
    in >> value;
    EXPECT_EQ(value, 7);
    // After a read the next peek must look at the file again and not repeat the tag it gave
    // before.
    EXPECT_EQ(in.peekType(), Archive::TypeCode::Point);
    QPoint point;
    in >> point;
    EXPECT_EQ(point, QPoint(1, 2));
    in.checkStatus();
    in.close();
    EXPECT_FALSE(in.isOpen());
    // Closing ends the good status that the check above found.
    EXPECT_EQ(failure([&] { in.checkStatus(); }), "Error reading from file");
}

TEST(TextStreamTest, ObjectFilesInText)
{
    ProbeObject::registerClass();
    QTemporaryDir dir;
    const QString path = dir.filePath("object.txt");
    // The name holds markup characters, which must not be taken for a tag when the object is read
    // back.
    auto probe = std::make_shared<ProbeObject>(12, QStringLiteral("<name>"));
    ASSERT_TRUE(Archive::writeObjectFile(Archive::ConstObjectPtr(probe), path, false, 502));
    Archive::ConstObjectPtr read = Archive::readObjectFile(path, false, 502);
    ASSERT_TRUE(read);
    EXPECT_EQ(static_cast<const ProbeObject &>(*read).name, "<name>");
    // Reading with the wrong encoding gives a null pointer here and no exception, so a caller has
    // to test the result.
    EXPECT_FALSE(Archive::readObjectFile(path, true, 502)) << "not a binary file";
}

} // namespace
