#include "zentavo_objects/CubeLutReader.h"

#include "zentavo_objects/ColourLut1dData.h"
#include "zentavo_objects/ColourLut3dData.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <algorithm>
#include <charconv>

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

void CubeLutReader::readData(QTextStream &text)
{
    std::vector<Rgbf> &table = m_size3d != 0 ? table3d : table1d;
    const uint64_t count = m_size3d != 0 ? uint64_t(m_size3d) * m_size3d * m_size3d : uint64_t(m_size1d);
    reserveEntries(text, table, count);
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
