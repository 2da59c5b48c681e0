#include "zentavo_objects/CubeLutReader.h"

#include "zentavo_objects/ColourLut1dData.h"
#include "zentavo_objects/ColourLut3dData.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QTextCodec>
#include <QTextStream>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>

namespace {

// The shortest data line: "0 0 0" and its line end.
constexpr uint64_t MinimumDataLineBytes = 6;

// The text up to the first white space.
QString firstWord(const QString &line)
{
    int end = 0;
    while (end < line.size() && !line.at(end).isSpace())
        ++end;
    return line.left(end);
}

// A number as the text stream reads it: white space skipped, an optional sign, '.' as the
// decimal point and an optional exponent. Advances `at` past it; false when there is none.
bool readNumber(const QString &line, int &at, float &value)
{
    while (at < line.size() && line.at(at).isSpace())
        ++at;
    int start = at;
    if (start < line.size() && line.at(start) == QLatin1Char('+'))
        ++start;
    char digits[64];
    int length = 0;
    for (int i = start; i < line.size() && length < int(sizeof digits); ++i) {
        const ushort c = line.at(i).unicode();
        if (c >= 0x80 || QChar(c).isSpace())
            break;
        digits[length++] = char(c);
    }
    double number = 0.0;
    const std::from_chars_result result = std::from_chars(digits, digits + length, number);
    if (result.ec != std::errc() || result.ptr == digits)
        return false;
    at = start + int(result.ptr - digits);
    value = float(number);
    return true;
}

bool readThree(const QString &line, Rgbf &entry)
{
    int at = 0;
    return readNumber(line, at, entry.red) && readNumber(line, at, entry.green) && readNumber(line, at, entry.blue);
}

// The same on a line of ASCII bytes: the white space of QChar::isSpace below 0x80, a token cut at
// the same 64 characters.
bool isAsciiSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The powers of ten a double holds exactly.
constexpr double ExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr uint64_t WholePowersOfTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

// How many decimal digits the eight bytes at `at` begin with (0 to 8), and their value, eight
// bytes at a time. The eight bytes must be readable; those after the digits do not matter.
int leadingDigits(const char *at, uint64_t &value)
{
    uint64_t word;
    std::memcpy(&word, at, sizeof word);
    // Digits become the bytes 0 to 9; a byte is another character where adding 0x76 or the byte
    // itself sets its top bit. A carry only leaves a byte that is no digit, so every byte up to
    // the first such byte is judged right.
    const uint64_t offsets = word ^ 0x3030303030303030u;
    const uint64_t others = ((offsets + 0x7676767676767676u) | offsets) & 0x8080808080808080u;
    const int count = others ? __builtin_ctzll(others) / 8 : 8;
    if (count == 0) {
        value = 0;
        return 0;
    }
    // The digits to the top bytes, zeros before them, then pairs, fours and the eight combined
    // (the first byte is the most significant digit).
    uint64_t v = offsets << (8 * (8 - count));
    v = v * 10 + (v >> 8);
    v = (((v & 0x000000FF000000FFu) * (100 + (1000000ull << 32))) +
         (((v >> 16) & 0x000000FF000000FFu) * (1 + (10000ull << 32)))) >>
        32;
    value = uint32_t(v);
    return count;
}

// The digits from `at` on, appended to `digits` (wrapping past 19 digits); the end of the digits,
// or null when they run past `limit`. Inlined in both its uses so that the values stay in registers.
[[gnu::always_inline]] inline const char *readDigits(const char *at, const char *limit, uint64_t &digits)
{
    uint64_t value = digits;
    for (;;) {
        uint64_t chunk = 0;
        const int count = leadingDigits(at, chunk);
        if (count > limit - at)
            return nullptr;
        value = value * WholePowersOfTen[count] + chunk;
        at += count;
        if (count < 8) {
            digits = value;
            return at;
        }
    }
}

// The common form of a data number, an optional '-', digits and an optional point with more
// digits, no exponent, up to `limit`; the 8 bytes from `limit` on must be readable. Where it has
// at most 19 digits, their value fits in 53 bits and the power of ten is exact, so one division
// (correctly rounded, like from_chars) gives the value from_chars gives. Null when the text has
// another form or more digits, or its digits run to `limit`: from_chars then reads it.
const char *readPlainDecimal(const char *at, const char *limit, double &number)
{
    const bool negative = at < limit && *at == '-';
    at += negative;
    uint64_t digits = 0;
    const char *const first = at;
    // Most numbers of a table have one digit before the point.
    if (at < limit && isDigit(*at) && (at + 1 == limit || !isDigit(at[1])))
        digits = uint64_t(*at++ - '0');
    else if (!(at = readDigits(at, limit, digits)))
        return nullptr;
    ptrdiff_t count = at - first;
    ptrdiff_t fraction = 0;
    if (at < limit && *at == '.') {
        const char *const point = at;
        at = readDigits(at + 1, limit, digits);
        if (!at)
            return nullptr;
        fraction = at - point - 1;
        count += fraction;
    }
    if (count == 0 || count > 19 || digits > (uint64_t(1) << 53) || (at < limit && (*at == 'e' || *at == 'E')))
        return nullptr;
    static_assert(std::size(ExactPowersOfTen) > 19, "every fraction of up to 19 digits is exact");
    number = double(digits) / ExactPowersOfTen[fraction];
    if (negative)
        number = -number;
    return at;
}

// The token from `start` (cut at white space or `limit`) read by from_chars; kept out of line so
// that the common path of readNumber below needs no registers saved.
[[gnu::noinline]] bool readTokenNumber(const char *&at, const char *start, const char *limit, float &value)
{
    const char *tokenEnd = start;
    while (tokenEnd < limit && !isAsciiSpace(*tokenEnd))
        ++tokenEnd;
    double number = 0.0;
    const std::from_chars_result result = std::from_chars(start, tokenEnd, number);
    if (result.ec != std::errc() || result.ptr == start)
        return false;
    at = result.ptr;
    value = float(number);
    return true;
}

bool readNumber(const char *&at, const char *end, float &value)
{
    const char *start = at;
    while (start < end && isAsciiSpace(*start))
        ++start;
    if (start < end && *start == '+')
        ++start;
    const char *limit = end - start > 64 ? start + 64 : end;
    double number;
    const char *numberEnd = readPlainDecimal(start, limit, number);
    if (!numberEnd)
        return readTokenNumber(at, start, limit, value);
    at = numberEnd;
    value = float(number);
    return true;
}

// The 8 bytes from `end` on must be readable.
bool readThree(const char *at, const char *end, Rgbf &entry)
{
    return readNumber(at, end, entry.red) && readNumber(at, end, entry.green) && readNumber(at, end, entry.blue);
}

// The first byte of [from, end) at or above 0x80, or end; eight bytes a step.
const char *firstNonAscii(const char *from, const char *end)
{
    constexpr uint64_t highBits = 0x8080808080808080u;
    for (; end - from >= 8; from += 8) {
        uint64_t word;
        std::memcpy(&word, from, sizeof word);
        if (word & highBits)
            break;
    }
    while (from < end && uchar(*from) < 0x80)
        ++from;
    return from;
}

// The data lines of a device read as bytes, a chunk at a time, split as QTextStream splits
// lines: at each '\n', a '\r' before it (or at the very end) dropped, the last line unterminated.
// Each byte is searched once for the line end and once for characters outside ASCII, however
// long its line.
class ByteLines
{
public:
    explicit ByteLines(QIODevice &device) : m_device(device) { }

    // False at the end of the input, or when reading failed (then failed()). `ascii` tells
    // whether the line holds only ASCII characters. At least 8 bytes after `end` are readable.
    bool next(const char *&begin, const char *&end, bool &ascii)
    {
        for (;;) {
            const char *data = m_buffer.data();
            const void *newline =
                m_searched < m_size ? std::memchr(data + m_searched, '\n', m_size - m_searched) : nullptr;
            if (newline || m_ended) {
                if (!newline && m_at >= m_size)
                    return false;
                begin = data + m_at;
                end = newline ? static_cast<const char *>(newline) : data + m_size;
                m_at = size_t(end - data) + (newline ? 1 : 0);
                m_searched = m_at;
                m_consumed += qint64(m_at) - qint64(begin - data);
                ascii = data + m_nonAscii >= end;
                if (m_nonAscii < m_at)
                    m_nonAscii = size_t(firstNonAscii(data + m_at, data + m_size) - data);
                if (end > begin && end[-1] == '\r')
                    --end;
                return true;
            }
            m_buffer.resize(m_size);
            m_buffer.erase(0, m_at);
            m_searched = m_size - m_at;
            m_nonAscii -= m_at;
            m_at = 0;
            const size_t kept = m_buffer.size();
            m_buffer.resize(kept + ChunkBytes);
            const qint64 got = m_device.read(&m_buffer[kept], qint64(ChunkBytes));
            m_size = kept + size_t(std::max<qint64>(got, 0));
            m_buffer.resize(m_size);
            m_buffer.append(Padding, '\0');
            if (m_nonAscii == kept)
                m_nonAscii = size_t(firstNonAscii(m_buffer.data() + kept, m_buffer.data() + m_size) - m_buffer.data());
            if (got < 0)
                m_failed = true;
            if (got <= 0)
                m_ended = true;
        }
    }
    bool failed() const { return m_failed; }
    // The bytes of the lines handed out, line ends included.
    qint64 consumed() const { return m_consumed; }

private:
    static constexpr size_t ChunkBytes = 1 << 20;
    // Zero bytes after the data, so that numbers are read eight bytes at a time up to a line's end.
    static constexpr size_t Padding = 16;

    QIODevice &m_device;
    // m_size bytes of input, then the padding.
    std::string m_buffer;
    size_t m_size = 0;
    // The next line begins at m_at; m_at to m_searched holds no line end; m_nonAscii is the first
    // byte from m_at on at or above 0x80, or m_size.
    size_t m_at = 0;
    size_t m_searched = 0;
    size_t m_nonAscii = 0;
    qint64 m_consumed = 0;
    bool m_ended = false;
    bool m_failed = false;
};

bool below(const Rgbf &low, const Rgbf &high)
{
    return low.red < high.red && low.green < high.green && low.blue < high.blue;
}

} // namespace

void CubeLutReader::fail(Status failure, const QString &why)
{
    status = failure;
    m_errorText = why;
}

QString CubeLutReader::readSignificantLine(QTextStream &text)
{
    QString line;
    while (text.readLineInto(&line)) {
        if (!line.isEmpty() && line.at(0) != commentChar)
            return line;
    }
    if (text.status() != QTextStream::Ok)
        fail(StreamError, QStringLiteral("The table text could not be read"));
    else
        fail(EndOfHeader, QStringLiteral("The table text ends in its header"));
    return QString();
}

int CubeLutReader::parse(QTextStream &text)
{
    status = Complete;
    m_errorText.clear();
    title.clear();
    table1d.clear();
    table3d.clear();
    domainMin = {0.0f, 0.0f, 0.0f};
    domainMax = {1.0f, 1.0f, 1.0f};
    m_size1d = 0;
    m_size3d = 0;
    readHeader(text);
    if (status == Complete) {
        if (m_size1d == 0 && m_size3d == 0)
            fail(BadSize, QStringLiteral("The table has no %1 or %2").arg(size1dKeyword, size3dKeyword));
        else if (!below(domainMin, domainMax))
            fail(BadDomain, QStringLiteral("%1 is not below %2").arg(domainMinKeyword, domainMaxKeyword));
    }
    if (status == Complete)
        readData(text);
    return status;
}

void CubeLutReader::readHeader(QTextStream &text)
{
    bool titleRead = false;
    bool minimumRead = false;
    bool maximumRead = false;
    while (status == Complete) {
        const qint64 lineStart = text.pos();
        const QString line = readSignificantLine(text);
        if (status != Complete)
            return;
        const QString word = firstWord(line);
        // A word from "+1" to "9..." (a sign, '.', ',', '/' or a digit first) opens the data.
        if (word > QLatin1String("+") && word < QLatin1String(":")) {
            text.seek(lineStart);
            return;
        }
        QString rest = line.mid(word.size());
        QTextStream arguments(&rest, QIODevice::ReadOnly);
        if (word == titleKeyword && !titleRead) {
            titleRead = true;
            int at = 0;
            while (at < rest.size() && rest.at(at).isSpace())
                ++at;
            if (at >= rest.size() || rest.at(at) != quoteChar) {
                fail(BadTitle, QStringLiteral("%1 does not begin with %2").arg(titleKeyword, quoteChar));
                return;
            }
            title = rest.mid(at + 1);
            title.chop(1);
            continue;
        }
        const bool isMinimum = word == domainMinKeyword && !minimumRead;
        const bool isMaximum = word == domainMaxKeyword && !maximumRead;
        if (isMinimum || isMaximum) {
            Rgbf &domain = isMinimum ? domainMin : domainMax;
            (isMinimum ? minimumRead : maximumRead) = true;
            arguments >> domain.red >> domain.green >> domain.blue;
            if (arguments.status() != QTextStream::Ok)
                fail(StreamError, QStringLiteral("%1 needs three numbers").arg(word));
            continue;
        }
        const bool is1d = word == size1dKeyword;
        if (is1d || word == size3dKeyword) {
            if (m_size1d != 0 || m_size3d != 0) {
                fail(BadKeyword, QStringLiteral("A second size keyword, %1").arg(word));
                return;
            }
            int size = 0;
            arguments >> size;
            if (arguments.status() != QTextStream::Ok) {
                fail(StreamError, QStringLiteral("%1 needs a whole number").arg(word));
                return;
            }
            const int minimum = is1d ? min1dSize : min3dSize;
            const int maximum = is1d ? max1dSize : max3dSize;
            if (size < minimum || size > maximum) {
                fail(BadSize,
                     QStringLiteral("%1 %2 is outside the accepted sizes %3 to %4")
                         .arg(word)
                         .arg(size)
                         .arg(minimum)
                         .arg(maximum));
                return;
            }
            (is1d ? m_size1d : m_size3d) = size;
            continue;
        }
        fail(BadKeyword, QStringLiteral("Unknown or repeated keyword \"%1\"").arg(word));
    }
}

void CubeLutReader::reserveEntries(QTextStream &text, std::vector<Rgbf> &table, uint64_t count)
{
    qint64 bytesLeft = 0;
    if (text.device())
        bytesLeft = text.device()->size() - text.pos();
    else if (text.string())
        bytesLeft = text.string()->size() - text.pos();
    table.reserve(size_t(std::min<uint64_t>(count, uint64_t(std::max<qint64>(bytesLeft, 0)) / MinimumDataLineBytes)));
}

bool CubeLutReader::readDataBytes(QTextStream &text, std::vector<Rgbf> &table, uint64_t count)
{
    QIODevice *device = text.device();
    // Encodings that keep ASCII as it is: UTF-8, ISO 8859-1 and US-ASCII.
    QTextCodec *codec = text.codec();
    const int mib = codec ? codec->mibEnum() : 0;
    if (!device || device->isSequential() || (mib != 106 && mib != 4 && mib != 3) || commentChar.unicode() >= 0x80)
        return false;
    const qint64 start = text.pos();
    if (start < 0 || !device->seek(start))
        return false;
    const char comment = char(commentChar.unicode());
    ByteLines lines(*device);
    const char *begin = nullptr;
    const char *end = nullptr;
    bool ascii = true;
    uint64_t i = 0;
    while (i < count && lines.next(begin, end, ascii)) {
        if (begin == end || *begin == comment)
            continue;
        Rgbf entry;
        // A line with other characters is decoded and read as the text stream would.
        const bool read =
            ascii ? readThree(begin, end, entry) : readThree(codec->toUnicode(begin, int(end - begin)), entry);
        if (!read) {
            fail(BadData, QStringLiteral("Entry %1 does not begin with three numbers").arg(i + 1));
            return true;
        }
        table.push_back(entry);
        ++i;
    }
    if (lines.failed())
        fail(StreamError, QStringLiteral("The table text could not be read"));
    else if (i < count)
        fail(BadData, QStringLiteral("The table ends after %1 of its %2 entries").arg(i).arg(count));
    text.seek(start + lines.consumed());
    return true;
}

void CubeLutReader::readData(QTextStream &text)
{
    std::vector<Rgbf> &table = m_size3d != 0 ? table3d : table1d;
    const uint64_t count = m_size3d != 0 ? uint64_t(m_size3d) * m_size3d * m_size3d : uint64_t(m_size1d);
    reserveEntries(text, table, count);
    // The data of a device is read from its bytes, without a QString per line.
    if (readDataBytes(text, table, count))
        return;
    for (uint64_t i = 0; i < count; ++i) {
        const QString line = readSignificantLine(text);
        if (status == EndOfHeader) {
            fail(BadData, QStringLiteral("The table ends after %1 of its %2 entries").arg(i).arg(count));
            return;
        }
        if (status != Complete)
            return;
        Rgbf entry;
        if (!readThree(line, entry)) {
            fail(BadData, QStringLiteral("Entry %1 does not begin with three numbers").arg(i + 1));
            return;
        }
        table.push_back(entry);
    }
}

std::shared_ptr<ColourLutData> CubeLutReader::takeTable()
{
    if (status != Complete)
        return nullptr;
    std::shared_ptr<ColourLutData> table;
    if (m_size3d != 0) {
        auto cube = std::make_shared<ColourLut3dData>();
        if (!cube->setEntries(uint32_t(m_size3d), std::move(table3d)))
            return nullptr;
        table = cube;
    } else {
        auto ramp = std::make_shared<ColourLut1dData>();
        ramp->table = std::move(table1d);
        table = ramp;
    }
    table3d.clear();
    table1d.clear();
    table->title = title;
    table->domainMin = domainMin;
    table->domainMax = domainMax;
    return table;
}

std::shared_ptr<ColourLutData> readColourLutFile(CubeLutReader &reader, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    QTextStream text(&file);
    reader.parse(text);
    file.close();
    std::shared_ptr<ColourLutData> table = reader.takeTable();
    if (table)
        table->fileName = QFileInfo(path).fileName();
    return table;
}

std::shared_ptr<ColourLutData> readColourLutData(CubeLutReader &reader, const QByteArray &bytes)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QTextStream text(&buffer);
    reader.parse(text);
    return reader.takeTable();
}
