/*
 * Checks that CubeLutReader turns cube table text into 1D or 3D colour tables, rejects bad text
 * with the right status and reads numbers exactly. The tests build the text in memory, then either
 * call parse() on a QTextStream and inspect the reader's status, title and raw entries, or go
 * through readColourLutFile() and readColourLutData(), which hand back a finished table. Entries
 * stay in the reader until a table takes them over, so tests that inspect table1d call parse()
 * alone. The last three tests compare bits instead of using a tolerance, with the text path or
 * from_chars as the reference.
 */
#include "zentavo_objects/CubeLutReader.h"
#include "zentavo_objects/ColourLut1dData.h"
#include "zentavo_objects/ColourLut3dData.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <random>
#include <string>

namespace {

// A cube file of the given size whose entries are their own positions.
QByteArray identityCube(int n)
{
    // The size must be at least 2, since positions are divided by n - 1. The six significant
    // digits that QByteArray::number writes by default are exact for the sizes used here: with 33
    // the step is 1/32 = 0.03125.
    QByteArray text = "TITLE \"Identity\"\nLUT_3D_SIZE " + QByteArray::number(n) + "\n";
    // Blue is the outermost loop and red the innermost because the format lists entries with red
    // changing fastest; another order would exchange channels.
    for (int b = 0; b < n; ++b)
        for (int g = 0; g < n; ++g)
            for (int r = 0; r < n; ++r)
                text += QByteArray::number(double(r) / (n - 1)) + ' ' + QByteArray::number(double(g) / (n - 1)) + ' ' +
                    QByteArray::number(double(b) / (n - 1)) + '\n';
    return text;
}

// The identity table of size 2. Each line is exactly six bytes long, so cutting six bytes off the
// end removes one whole entry.
const QByteArray eightCorners = "0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 1\n";

int statusOf(const QByteArray &text)
{
    CubeLutReader reader;
    // The stream keeps a pointer to this array and reads from it during parse(), so the array has
    // to outlive the stream.
    QByteArray copy = text;
    QTextStream stream(&copy, QIODevice::ReadOnly);
    return reader.parse(stream);
}

// Statuses are written as plain numbers, so renumbering the enumerators fails here. The same fault
// gets a different code in the header and in the data: an indented comment gives 6 before the
// first data line and 10 after it, since # starts a comment only as the first character of a line.
TEST(CubeLutReaderTest, StatusCodes)
{
    // Sizes are tried next to the limits: for 1D, 65536 passes while 1 and 65537 give 9. The last
    // case claims 256 * 256 * 256 = 16777216 entries but has one data line; its size is legal, so
    // the result is 10 for the missing data, not 9.
    const struct
    {
        const char *what;
        QByteArray text;
        int status;
    } cases[] = {
        {"a complete 3D table", "LUT_3D_SIZE 2\n" + eightCorners, 0},
        {"header, comments and empty lines anywhere",
         "# made by hand\n\nTITLE \"t\"\n#\nDOMAIN_MIN 0 0 0\nDOMAIN_MAX 1 1 1\nLUT_3D_SIZE 2\n0 0 0\n\n# x\n1 0 0\n0 "
         "1 "
         "0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 1\n",
         0},
        {"CR LF line ends", "LUT_1D_SIZE 2\r\n0 0 0\r\n1 1 1\r\n", 0},
        {"extra lines after the data are not read", "LUT_1D_SIZE 2\n0 0 0\n1 1 1\nrubbish\n", 0},
        {"text after the numbers is ignored", "LUT_1D_SIZE 2\n0 0 0 # first\n1 1 1 1\n", 0},
        {"1D of 65536 entries is accepted",
         [] {
             // The largest accepted size needs all of its data lines, or the status would be 10
             // instead of 0.
             QByteArray t = "LUT_1D_SIZE 65536\n";
             for (int i = 0; i < 65536; ++i)
                 t += "0.5 0.5 0.5\n";
             return t;
         }(),
         0},
        {"a size in hexadecimal", "LUT_1D_SIZE 0x2\n0 0 0\n1 1 1\n", 0},
        {"a first data line with a minus sign ends the header", "LUT_1D_SIZE 2\n-0.1 0 0\n1 1 1\n", 0},
        {"a first data line with a decimal point ends the header", "LUT_1D_SIZE 2\n.5 0 0\n1 1 1\n", 0},
        {"an empty text", "", 4},
        {"a header that reaches the end", "TITLE \"x\"\nLUT_3D_SIZE 2\n", 4},
        {"unknown keyword", "LUT_3D_SIZE 2\nLUT_3D_INPUT_RANGE 0 1\n" + eightCorners, 6},
        {"a first data line with a letter", "LUT_1D_SIZE 2\nx0 0 0\n1 1 1\n", 6},
        {"both size keywords", "LUT_1D_SIZE 2\nLUT_3D_SIZE 2\n" + eightCorners, 6},
        {"a repeated title", "TITLE \"a\"\nTITLE \"b\"\nLUT_3D_SIZE 2\n" + eightCorners, 6},
        {"a repeated domain", "DOMAIN_MIN 0 0 0\nDOMAIN_MIN 0 0 0\nLUT_3D_SIZE 2\n" + eightCorners, 6},
        {"keywords are case-sensitive", "lut_3d_size 2\n" + eightCorners, 6},
        {"an indented comment in the header", "  # note\nLUT_3D_SIZE 2\n" + eightCorners, 6},
        {"a title without its quote", "TITLE Grade\nLUT_3D_SIZE 2\n" + eightCorners, 7},
        {"a domain that is not increasing", "DOMAIN_MIN 0 0 0\nDOMAIN_MAX 1 0 1\nLUT_3D_SIZE 2\n" + eightCorners, 8},
        {"no size keyword", "TITLE \"x\"\n0 0 0\n", 9},
        {"3D size 1", "LUT_3D_SIZE 1\n0 0 0\n", 9},
        {"3D size 257", "LUT_3D_SIZE 257\n0 0 0\n", 9},
        {"1D size 65537", "LUT_1D_SIZE 65537\n0 0 0\n", 9},
        {"1D size 1", "LUT_1D_SIZE 1\n0 0 0\n", 9},
        {"a size that is not a number", "LUT_3D_SIZE many\n" + eightCorners, 2},
        {"a domain with two numbers", "DOMAIN_MIN 0 0\nLUT_3D_SIZE 2\n" + eightCorners, 2},
        {"one data line too few", "LUT_3D_SIZE 2\n" + eightCorners.left(eightCorners.size() - 6), 10},
        {"a data line with two numbers", "LUT_1D_SIZE 2\n0 0\n1 1 1\n", 10},
        {"an indented comment among the data", "LUT_1D_SIZE 2\n0 0 0\n  # note\n1 1 1\n", 10},
        {"numbers run together", "LUT_1D_SIZE 2\n0,0,0\n1 1 1\n", 10},
        {"a large size claimed by a short text", "LUT_3D_SIZE 256\n0 0 0\n", 10},
    };
    for (const auto &c : cases)
        EXPECT_EQ(statusOf(c.text), c.status) << c.what;
}

TEST(CubeLutReaderTest, ErrorTextNamesTheLimit)
{
    CubeLutReader reader;
    QByteArray text = "LUT_3D_SIZE 300\n";
    QTextStream stream(&text, QIODevice::ReadOnly);
    EXPECT_EQ(reader.parse(stream), CubeLutReader::BadSize);
    EXPECT_EQ(reader.errorText(), QStringLiteral("LUT_3D_SIZE 300 is outside the accepted sizes 2 to 256"));
    // After the failed parse there is nothing to take, so a caller that skips the status check
    // gets a null table.
    EXPECT_FALSE(reader.takeTable());
    // A reader configured with a smaller limit says that one.
    CubeLutReader strict;
    // The limit is a field of the reader and must be set before parse(). Size 66 is one past it
    // but well within the default of 256, so the failure shows that the field is used.
    strict.max3dSize = 65;
    QByteArray big = "LUT_3D_SIZE 66\n";
    QTextStream bigStream(&big, QIODevice::ReadOnly);
    EXPECT_EQ(strict.parse(bigStream), CubeLutReader::BadSize);
    EXPECT_EQ(strict.errorText(), QStringLiteral("LUT_3D_SIZE 66 is outside the accepted sizes 2 to 65"));
}

// The title is what follows the opening quote, without a closing quote only if that is the last
// character of the line. In the third case a space comes after it, so the quote stays in the title
// and the space is dropped.
TEST(CubeLutReaderTest, TitlesKeepWhatFollowsTheQuote)
{
    const struct
    {
        QByteArray line;
        QString title;
    } cases[] = {
        {"TITLE \"Warm look\"", QStringLiteral("Warm look")},
        {"TITLE   \"Spaced\"", QStringLiteral("Spaced")},
        {"TITLE \"Trailing\" ", QStringLiteral("Trailing\"")},
        {"TITLE \"\"", QString()},
    };
    for (const auto &c : cases) {
        CubeLutReader reader;
        QByteArray text = c.line + "\nLUT_1D_SIZE 2\n0 0 0\n1 1 1\n";
        QTextStream stream(&text, QIODevice::ReadOnly);
        ASSERT_EQ(reader.parse(stream), 0) << c.line.constData();
        // QString treats null and empty as equal, so the last case accepts either.
        EXPECT_EQ(reader.title, c.title) << c.line.constData();
    }
}

// Tables come from files the tests write, and from the bytes a remote client posts.
TEST(CubeLutReaderTest, ReadsFilesAndPostedBytes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("corners.cube");
    {
        // The inner scope closes the file, which writes out its buffer, before the reader opens
        // the same path.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The domain differs per channel, so mixing up channels, or minimum and maximum, would
        // show in the checks below.
        file.write("TITLE \"Corners\"\nDOMAIN_MIN 0 -1 0\nDOMAIN_MAX 1 1 2\nLUT_3D_SIZE 2\n" + eightCorners);
    }
    CubeLutReader reader;
    // The caller supplies the reader, so status and error text can still be read after the table
    // has been handed over.
    const std::shared_ptr<ColourLutData> table = readColourLutFile(reader, path);
    ASSERT_TRUE(table);
    EXPECT_EQ(reader.status, 0);
    const auto *cube = dynamic_cast<const ColourLut3dData *>(table.get());
    ASSERT_TRUE(cube);
    EXPECT_EQ(cube->size(), 2u);
    EXPECT_EQ(cube->fileName, QStringLiteral("corners.cube"));
    EXPECT_EQ(cube->title, QStringLiteral("Corners"));
    EXPECT_EQ(cube->domainMin, (Rgbf{0, -1, 0}));
    EXPECT_EQ(cube->domainMax, (Rgbf{1, 1, 2}));
    EXPECT_EQ(cube->source(), ColourLutData::Source::File);
    // The second data line is entry (1, 0, 0): red varies fastest.
    EXPECT_EQ(cube->at(1, 0, 0), (Rgbf{1, 0, 0}));
    EXPECT_EQ(cube->at(0, 1, 0), (Rgbf{0, 1, 0}));
    EXPECT_EQ(cube->at(0, 0, 1), (Rgbf{0, 0, 1}));
    EXPECT_TRUE(reader.table3d.empty()) << "the table took the entries over";
    Rgbf out;
    // The corner table returns the position within the domain, so each output is the input scaled
    // to 0..1: red stays 0.25, green is (0.5 + 1) / 2 = 0.75 and blue is 1.5 / 2 = 0.75.
    cube->apply({0.25f, 0.5f, 1.5f}, out);
    EXPECT_NEAR(out.red, 0.25f, 1e-6f);
    EXPECT_NEAR(out.green, 0.75f, 1e-6f);
    EXPECT_NEAR(out.blue, 0.75f, 1e-6f);

    CubeLutReader missing;
    EXPECT_FALSE(readColourLutFile(missing, dir.filePath("none.cube")));
    EXPECT_EQ(missing.status, CubeLutReader::NotRead) << "a file that cannot be opened is not read";

    CubeLutReader posted;
    const std::shared_ptr<ColourLutData> ramp =
        readColourLutData(posted, "LUT_1D_SIZE 3\n0 0 0\n0.25 0.5 0.75\n1 1 1\n");
    ASSERT_TRUE(ramp);
    const auto *oneD = dynamic_cast<const ColourLut1dData *>(ramp.get());
    ASSERT_TRUE(oneD);
    // Three different values that float holds exactly: a swapped channel fails, and no tolerance
    // is needed.
    EXPECT_EQ(oneD->table[1], (Rgbf{0.25f, 0.5f, 0.75f}));
    EXPECT_TRUE(oneD->fileName.isEmpty());
    EXPECT_EQ(oneD->source(), ColourLutData::Source::Network);
    CubeLutReader bad;
    // The text starts with a letter before any data line, so it is taken for a keyword and
    // rejected as an unknown one.
    EXPECT_FALSE(readColourLutData(bad, "not a table"));
    EXPECT_EQ(bad.status, CubeLutReader::BadKeyword);
}

TEST(CubeLutReaderTest, IdentityFilesMapToThemselves)
{
    // Interpolating linearly between entries that equal their positions gives the input back. Size
    // 2 has a single cell; with 17, an input of 0.13 falls between grid positions, at 0.13 * 16 =
    // 2.08.
    for (int n : {2, 17, 33}) {
        CubeLutReader reader;
        const std::shared_ptr<ColourLutData> table = readColourLutData(reader, identityCube(n));
        ASSERT_TRUE(table) << n << ": " << reader.errorText().toStdString();
        // For a 3D table size() counts the entries along one edge, not n * n * n.
        EXPECT_EQ(table->size(), uint64_t(n));
        // 0 and 1 lie on the first and last grid positions, where there is no further neighbour on
        // one side.
        for (float r : {0.0f, 0.13f, 0.5f, 0.99f, 1.0f})
            for (float b : {0.0f, 0.7f, 1.0f}) {
                Rgbf out;
                table->apply({r, 0.42f, b}, out);
                EXPECT_NEAR(out.red, r, 1e-5f);
                EXPECT_NEAR(out.green, 0.42f, 1e-5f);
                EXPECT_NEAR(out.blue, b, 1e-5f);
            }
    }
}

// The data of a device is read from its bytes, that of a string through the text stream: both
// give the same entries, status and error for every kind of data line.
TEST(CubeLutReaderTest, BytesAndTextReadTheDataAlike)
{
    const QByteArray longToken = "0." + QByteArray(70, '3');
    // Some cases turn on the 64th character of a token. In "0.", 61 zeros and "15", the 1 is
    // character 64 and the 5 is character 65, so a reader that split the token there would find
    // three numbers on a line of two. The test does not fix the outcome, only that both paths
    // agree on it.
    const struct
    {
        const char *what;
        QByteArray data;
    } cases[] = {
        {"plain", "0 0 0\n1 1 1\n"},
        {"CR LF, tabs and signs", "+0.5\t-0.25  1e-1\r\n\t1E0 +2 .5\r\n"},
        {"comments, empty lines and a bare CR", "# a\n\n\r\n0 0 0\n#\n1 1 1"},
        {"no final line end", "0 0 0\n1 1 1"},
        {"a CR at the very end", "0 0 0\n1 1 1\r"},
        {"a token longer than 64 characters", longToken + " 1\n0 0 0\n"},
        {"non-ASCII white space",
         "\xC2\xA0"
         "0 0 0\n1\xC2\xA0"
         "1 1\n"},
        {"other characters after the numbers", "0 0 0 \xC3\xA9t\xC3\xA9\n1 1 1\n"},
        {"a line of two numbers", "0 0 0\n1 1\n"},
        {"a word instead of a number", "0 0 0\nred 1 1\n"},
        {"too few lines", "0 0 0\n"},
        {"nan, inf and out of range", "nan inf -inf\n1e999 0 0\n"},
        {"signs, points and exponents run together", "1-2+3 .5.5\n1e5e5 0 0\n"},
        {"digits up to the 64th character and past it",
         "0." + QByteArray(61, '0') + "15 0\n" + QByteArray(63, '0') + "12 0\n"},
        {"more digits than an exact value holds",
         "12345678901234567890 9007199254740993 0.1234567890123456789012\n0 0 0\n"},
    };
    for (const auto &c : cases) {
        const QByteArray text = "LUT_1D_SIZE 2\n" + c.data;
        CubeLutReader fromBytes;
        QByteArray bytes = text;
        QTextStream byteStream(&bytes, QIODevice::ReadOnly);
        // Decodes the bytes the way fromUtf8() decodes the string below, whatever the locale of
        // the machine; the non-ASCII cases depend on this.
        byteStream.setCodec("UTF-8");
        fromBytes.parse(byteStream);
        CubeLutReader fromText;
        QString string = QString::fromUtf8(text);
        QTextStream textStream(&string, QIODevice::ReadOnly);
        fromText.parse(textStream);
        EXPECT_EQ(fromBytes.status, fromText.status) << c.what;
        EXPECT_EQ(fromBytes.errorText(), fromText.errorText()) << c.what;
        // Stops here on a difference, because the loop indexes both vectors with one counter.
        ASSERT_EQ(fromBytes.table1d.size(), fromText.table1d.size()) << c.what;
        for (size_t i = 0; i < fromText.table1d.size(); ++i) {
            const Rgbf &a = fromBytes.table1d[i];
            const Rgbf &b = fromText.table1d[i];
            // Bit for bit, NaN included.
            EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << c.what << ", entry " << i;
        }
    }
}

// Float values from the exact double value of each number's text, as from_chars reads it:
// tokens around the shortcuts for short plain decimals (19 digits, 2^53, exponents, signs).
TEST(CubeLutReaderTest, NumbersReadAsFromChars)
{
    const char *const tokens[] = {
        "0",
        "-0",
        "+0",
        "1",
        "-1",
        "+1",
        ".5",
        "5.",
        "-.5",
        "+.5",
        "-5.",
        "0.1",
        "0.30000000000000004",
        "1e-5",
        "1E5",
        "1.5e-3",
        "-2.5E+2",
        "1e",
        "1e+",
        "00000000000000000000000001.5",
        "1.00000000000000000000",
        "123456789012345678",
        "1234567890123456789",
        "12345678901234567890",
        "9007199254740992",
        "9007199254740993",
        "0.000000000000000000001",
        "0.0000000000000000000000000000001",
        "3.4028235e38",
        "1.17549435e-38",
        "2.2250738585072014e-308",
        "0.999999940395355",
        "0.99999997",
        "16777217",
        "0.00000000000000000000000000000000000000000000000000000000000001",
        "inf",
        "-inf",
        "nan",
        "infinity",
        "0x10",
        "1.2.3",
        "1-2",
        "--1",
        "++1",
        "+-1",
        "-+1",
        "1,5",
        "7.f",
        "..5",
        "-",
        "+",
        ".",
        "e5",
    };
    for (const char *token : tokens) {
        // The token goes on the second data line because a first one starting with a letter, such
        // as inf or e5, would be taken for a header keyword. Its value ends up in table1d[1].red.
        const QByteArray text = QByteArray("LUT_1D_SIZE 2\n0 0 0\n") + token + " 0 0\n";
        CubeLutReader reader;
        QByteArray bytes = text;
        QTextStream stream(&bytes, QIODevice::ReadOnly);
        reader.parse(stream);
        const char *end = token + std::strlen(token);
        // from_chars accepts no leading plus, so one is skipped. This makes +-1 the number -1,
        // while ++1 still begins with a plus and has to be refused.
        const char *start = *token == '+' ? token + 1 : token;
        double number = 0.0;
        const std::from_chars_result result = std::from_chars(start, end, number);
        if (result.ec != std::errc() || result.ptr == start) {
            EXPECT_EQ(reader.status, CubeLutReader::BadData) << token;
        } else if (result.ptr == end) {
            // Reached only if from_chars used the whole token. For 1e or 0x10 it stops early,
            // after the 1 or the 0, and the reader's result is not compared.
            ASSERT_EQ(reader.status, CubeLutReader::Complete) << token;
            // Rounds to double first and then to float. Reading straight into a float can give
            // another result close to the midpoint between two floats.
            const float expected = float(number);
            EXPECT_EQ(std::memcmp(&reader.table1d[1].red, &expected, sizeof expected), 0) << token;
        }
    }
}

// Many generated plain decimals, of every length of up to 24 digits with and without a point,
// read from bytes give the values from_chars gives.
TEST(CubeLutReaderTest, GeneratedDecimalsReadAsFromChars)
{
    // The fixed seed lets a failure be reproduced. 30000 tokens make 10000 entries of three, below
    // the 1D limit of 65536.
    std::mt19937 random(25);
    std::vector<std::string> tokens;
    for (int i = 0; i < 30000; ++i) {
        std::string token = random() % 4 == 0 ? "-" : "";
        const int digits = 1 + int(random() % 24);
        // Ranges from -1 to digits: 0 puts the point before the first digit, and digits puts it
        // after the last. With three digits, 3 gives a form such as "123.".
        const int point = int(random() % (digits + 2)) - 1; // -1: no point
        for (int d = 0; d < digits; ++d) {
            if (d == point)
                token += '.';
            // For about half the tokens the first digit is taken modulo 1, which forces a 0, so
            // leading zeros are common.
            token += char('0' + random() % (d == 0 && random() % 2 ? 1 : 10));
        }
        if (point == digits)
            token += '.';
        tokens.push_back(token);
    }
    const size_t entries = tokens.size() / 3;
    QByteArray text = "LUT_1D_SIZE " + QByteArray::number(qulonglong(entries)) + "\n";
    for (size_t i = 0; i < entries * 3; i += 3)
        text += QByteArray::fromStdString(tokens[i] + " " + tokens[i + 1] + '\t' + tokens[i + 2] + "\r\n");
    CubeLutReader reader;
    QTextStream stream(&text, QIODevice::ReadOnly);
    ASSERT_EQ(reader.parse(stream), CubeLutReader::Complete) << reader.errorText().toStdString();
    ASSERT_EQ(reader.table1d.size(), entries);
    for (size_t i = 0; i < entries * 3; ++i) {
        double number = 0.0;
        // The tokens have no plus and at least one digit, so from_chars takes each one whole and
        // its result needs no check.
        std::from_chars(tokens[i].data(), tokens[i].data() + tokens[i].size(), number);
        const float expected = float(number);
        const Rgbf &entry = reader.table1d[i / 3];
        // Three tokens fill one entry: token 7 belongs to entry 7 / 3 = 2, and 7 % 3 = 1 selects
        // green.
        const float got = i % 3 == 0 ? entry.red : i % 3 == 1 ? entry.green : entry.blue;
        EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << tokens[i];
    }
}

} // namespace
