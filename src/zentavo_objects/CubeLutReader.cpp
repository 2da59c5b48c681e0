/*
 * Parses a text colour table: a header of keyword lines, then one line of three numbers per entry.
 * parse resets the reader, reads the header, checks it and then reads the data, from the device's
 * bytes where the encoding allows and otherwise line by line through the text stream. The status
 * member steers all of this: it starts as Complete, and the first failure ends the parse.
 * takeTable then moves the entries into a shared table object, so it belongs after parse and once
 * per parse. The two free functions at the end wrap this sequence for a file and for bytes in
 * memory.
 */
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
#include <cstring>
#include <string>

namespace {

// The shortest data line: "0 0 0" and its line end.
constexpr uint64_t MinimumDataLineBytes = 6;

// The text up to the first white space.
QString firstWord(const QString &line)
{
    // A line that begins with white space gives an empty word.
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
    // std::from_chars takes a minus sign but no plus, so a plus is stepped over here.
    int start = at;
    if (start < line.size() && line.at(start) == QLatin1Char('+'))
        ++start;
    // std::from_chars works on plain chars, so the token is copied out of the UTF-16 string; it
    // needs no terminating zero, as the end is passed along.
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
    // A number out of range for double also counts as unreadable.
    if (result.ec != std::errc() || result.ptr == digits)
        return false;
    // The copy began at start, so the offset in digits carries over to the line: in "+0.5 1" three
    // characters are used and at becomes 4. Text glued to a number stays for the next read, which
    // then fails on it.
    at = start + int(result.ptr - digits);
    value = float(number);
    return true;
}

bool readThree(const QString &line, Rgbf &entry)
{
    // Text after the third number is ignored. On failure the entry may be partly filled, so
    // callers drop it.
    int at = 0;
    return readNumber(line, at, entry.red) && readNumber(line, at, entry.green) && readNumber(line, at, entry.blue);
}

// The same on a line of ASCII bytes: the white space of QChar::isSpace below 0x80, a token cut at
// the same 64 characters.
bool isAsciiSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool readNumber(const char *&at, const char *end, float &value)
{
    while (at < end && isAsciiSpace(*at))
        ++at;
    const char *start = at;
    if (start < end && *start == '+')
        ++start;
    // Keep this limit equal to the digits buffer of the QString overload, or the same line could
    // read differently on the two paths.
    const char *limit = end - start > 64 ? start + 64 : end;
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

bool readThree(const char *at, const char *end, Rgbf &entry)
{
    return readNumber(at, end, entry.red) && readNumber(at, end, entry.green) && readNumber(at, end, entry.blue);
}

// The data lines of a device read as bytes, a chunk at a time, split as QTextStream splits
// lines: at each '\n', a '\r' before it (or at the very end) dropped, the last line unterminated.
class ByteLines
{
public:
    explicit ByteLines(QIODevice &device) : m_device(device) { }

    // False at the end of the input, or when reading failed (then failed()).
    bool next(const char *&begin, const char *&end)
    {
        // Each round either hands out a line from the buffer or fetches another chunk. The
        // pointers handed out lead into m_buffer and hold only until the next call, which may
        // erase or resize it.
        for (;;) {
            const char *data = m_buffer.data();
            const void *newline =
                m_at < m_buffer.size() ? std::memchr(data + m_at, '\n', m_buffer.size() - m_at) : nullptr;
            // Once the input has ended, what is left without a newline counts as the last line;
            // with nothing left the answer is false.
            if (newline || m_ended) {
                if (!newline && m_at >= m_buffer.size())
                    return false;
                begin = data + m_at;
                end = newline ? static_cast<const char *>(newline) : data + m_buffer.size();
                m_at = size_t(end - data) + (newline ? 1 : 0);
                // Counted before the '\r' is dropped, so that consumed() matches device positions:
                // "0 0 1\r\n" adds 7 although 5 characters are handed out.
                m_consumed += qint64(end - begin) + (newline ? 1 : 0);
                if (end > begin && end[-1] == '\r')
                    --end;
                return true;
            }
            // Only the unfinished line is kept and moved to the front, so the buffer grows beyond
            // a chunk only by the length of that line.
            m_buffer.erase(0, m_at);
            m_at = 0;
            const size_t kept = m_buffer.size();
            m_buffer.resize(kept + ChunkBytes);
            const qint64 got = m_device.read(&m_buffer[kept], qint64(ChunkBytes));
            // Cuts the buffer back to the bytes that really arrived; an error reports -1, which
            // must not shrink the kept part.
            m_buffer.resize(kept + size_t(std::max<qint64>(got, 0)));
            // A failure also ends the input, so the kept tail is still handed out as a line before
            // next returns false. Callers have to ask failed() to tell an error from a normal end.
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

    QIODevice &m_device;
    std::string m_buffer;
    size_t m_at = 0;
    qint64 m_consumed = 0;
    bool m_ended = false;
    bool m_failed = false;
};

bool below(const Rgbf &low, const Rgbf &high)
{
    // Every channel has to be strictly lower; an equal pair or a NaN in any channel gives false.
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
    // Only the first character marks a comment, so a comment sign after leading spaces does not
    // count.
    while (text.readLineInto(&line)) {
        if (!line.isEmpty() && line.at(0) != commentChar)
            return line;
    }
    // The null string returned after this says nothing by itself; callers look at status. The end
    // of the text is reported as a header failure, which readData rewords for its own case.
    if (text.status() != QTextStream::Ok)
        fail(StreamError, QStringLiteral("The table text could not be read"));
    else
        fail(EndOfHeader, QStringLiteral("The table text ends in its header"));
    return QString();
}

int CubeLutReader::parse(QTextStream &text)
{
    // Must come before readHeader, whose loop runs only while the status is Complete. The resets
    // let one reader parse several tables in turn.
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
        // Checked only after the whole header, since sizes and domain limits may come in any order
        // and a missing limit keeps its default.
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
        // Remembered before reading, because the line that ends the header is already the first
        // entry and has to be read again by readData.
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
        // A second title does not match here and falls through to the repeated-keyword failure at
        // the end of the loop; the domain keywords work the same way.
        if (word == titleKeyword && !titleRead) {
            titleRead = true;
            int at = 0;
            while (at < rest.size() && rest.at(at).isSpace())
                ++at;
            if (at >= rest.size() || rest.at(at) != quoteChar) {
                fail(BadTitle, QStringLiteral("%1 does not begin with %2").arg(titleKeyword, quoteChar));
                return;
            }
            // Takes everything after the opening quote and drops the last character, the place of
            // the closing quote.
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
            // No return is needed: the failure changes status, and the loop condition ends the
            // header.
            if (arguments.status() != QTextStream::Ok)
                fail(StreamError, QStringLiteral("%1 needs three numbers").arg(word));
            continue;
        }
        const bool is1d = word == size1dKeyword;
        if (is1d || word == size3dKeyword) {
            // A size of either kind rules out another, so at most one of the two is nonzero and
            // readData and takeTable can choose the table by m_size3d alone.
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
    // The header's count is capped by what the remaining text could hold: a size of 65 asks for
    // 274625 entries, but with 600 bytes left only 100 are reserved. This is capacity only; the
    // vector still grows if needed.
    table.reserve(size_t(std::min<uint64_t>(count, uint64_t(std::max<qint64>(bytesLeft, 0)) / MinimumDataLineBytes)));
}

// True means the data was dealt with, even if it failed, and status tells which. False means no
// entry was read and the caller has to use the text stream.
bool CubeLutReader::readDataBytes(QTextStream &text, std::vector<Rgbf> &table, uint64_t count)
{
    QIODevice *device = text.device();
    // Encodings that keep ASCII as it is: UTF-8, ISO 8859-1 and US-ASCII.
    QTextCodec *codec = text.codec();
    const int mib = codec ? codec->mibEnum() : 0;
    // In these encodings a byte below 0x80 is always a whole character, so lines, spaces and the
    // comment sign can be found in raw bytes. A sequential device cannot seek to the start of the
    // data.
    if (!device || device->isSequential() || (mib != 106 && mib != 4 && mib != 3) || commentChar.unicode() >= 0x80)
        return false;
    const qint64 start = text.pos();
    // The text stream reads ahead, so the device usually stands beyond the stream's own position
    // and has to be moved back.
    if (start < 0 || !device->seek(start))
        return false;
    const char comment = char(commentChar.unicode());
    ByteLines lines(*device);
    const char *begin = nullptr;
    const char *end = nullptr;
    uint64_t i = 0;
    while (i < count && lines.next(begin, end)) {
        // Blank and comment lines do not advance i, so entry numbers in messages count data lines
        // only.
        if (begin == end || *begin == comment)
            continue;
        Rgbf entry;
        bool ascii = true;
        for (const char *c = begin; c < end && ascii; ++c)
            ascii = uchar(*c) < 0x80;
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
    // Asked first, because a read error also leaves the table short and would otherwise be
    // reported as missing entries.
    if (lines.failed())
        fail(StreamError, QStringLiteral("The table text could not be read"));
    else if (i < count)
        fail(BadData, QStringLiteral("The table ends after %1 of its %2 entries").arg(i).arg(count));
    // The stream knows nothing of the bytes read past it, so it is moved behind the last line
    // used.
    text.seek(start + lines.consumed());
    return true;
}

void CubeLutReader::readData(QTextStream &text)
{
    std::vector<Rgbf> &table = m_size3d != 0 ? table3d : table1d;
    // The cast on the first factor makes the whole product 64 bits wide.
    const uint64_t count = m_size3d != 0 ? uint64_t(m_size3d) * m_size3d * m_size3d : uint64_t(m_size1d);
    reserveEntries(text, table, count);
    // The data of a device is read from its bytes, without a QString per line.
    if (readDataBytes(text, table, count))
        return;
    // Reached for text held in a string, sequential devices and other encodings.
    for (uint64_t i = 0; i < count; ++i) {
        const QString line = readSignificantLine(text);
        // Here the end of the text means missing entries, so the header failure is replaced.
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
        // The table object may refuse the entries; the caller then gets null although status is
        // still Complete.
        if (!cube->setEntries(uint32_t(m_size3d), std::move(table3d)))
            return nullptr;
        table = cube;
    } else {
        auto ramp = std::make_shared<ColourLut1dData>();
        ramp->table = std::move(table1d);
        table = ramp;
    }
    // A moved-from vector has no promised content, so both are emptied explicitly.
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
    // Returns before the reader is touched, so its status and message still belong to an earlier
    // parse.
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
    // QBuffer wants a pointer to a non-const array, and the copy has to outlive it. With a
    // seekable device under the stream, readDataBytes can serve this case too.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QTextStream text(&buffer);
    reader.parse(text);
    return reader.takeTable();
}
