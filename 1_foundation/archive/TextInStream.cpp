/*
 * Reads typed values from a UTF-8 text file in which a value is an element between an opening and
 * a closing tag. Characters pass from fillBuffer, which decodes the file in chunks, through
 * nextChar to the readers of lines, tags and element text. The operator for a single value matches
 * the opening tag, takes the text, matches the closing tag and then parses. One tag can be held as
 * pending, which lets peekType and the list reader look ahead without consuming it. open must
 * succeed first, and values must be read in the order and with the types the file has.
 */
#include "archive/TextInStream.h"

#include "archive/BinaryInStream.h"
#include "archive/ClassRegistry.h"
#include "archive/TextStreamFormat.h"
#include "archive/TypeCodes.h"
#include "archive/VersionException.h"

#include <QBuffer>
#include <QTextCodec>

#include <cstring>
#include <limits>
#include <stdexcept>

using namespace TextStreamFormat;
namespace TypeCode = Archive::TypeCode;

namespace {

// Counted in bytes of the file, so a chunk can decode to fewer characters than this.
constexpr qint64 ReadChunkSize = 64 * 1024;

// Raised for a device error and also when the file ends where a tag or element text is still
// expected.
[[noreturn]] void failTextRead()
{
    throw std::runtime_error("Error reading from file");
}

// Parses at 64 bits and then checks the range of T, so 70000 read as quint16 is refused instead of
// wrapping to 4464. The casts rely on badValue not returning.
template<class T> T checkedInteger(const QString &text)
{
    if constexpr (std::is_unsigned_v<T>) {
        const uint64_t value = parseUInt64(text);
        if (value > std::numeric_limits<T>::max())
            badValue();
        return T(value);
    } else {
        const int64_t value = parseInt64(text);
        if (value < std::numeric_limits<T>::min() || value > std::numeric_limits<T>::max())
            badValue();
        return T(value);
    }
}

// Dates and times in the current ISO form, or the TextDate form of older files; an empty element
// is the null value.
template<class T> T parseDateOrTime(const QString &text, Qt::DateFormat current)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return T();
    // The current form is tried first; the older one is parsed only when that fails.
    T value = T::fromString(trimmed, current);
    if (!value.isValid())
        value = T::fromString(trimmed, Qt::TextDate);
    if (!value.isValid())
        badValue();
    return value;
}

} // namespace

TextInStream::TextInStream() = default;

TextInStream::~TextInStream()
{
    close();
}

// Resets all reading state before the header is read, so one object can read several files in
// turn.
void TextInStream::open(const QString &path, uint16_t maxVersion, QByteArray *streamData)
{
    close();
    m_file.setFileName(path);
    if (!m_file.exists())
        throw std::runtime_error("Unable to open file, file doesn't exist");
    if (!m_file.open(QIODevice::ReadOnly))
        throw std::runtime_error("Unable to open file");
    m_decoder.reset(QTextCodec::codecForName("UTF-8")->makeDecoder());
    m_buffer.clear();
    m_position = 0;
    m_readFailed = false;
    // close leaves a peeked tag pending; without this reset it would be returned as the first tag
    // of the new file.
    m_hasPendingTag = false;
    m_pendingTag.clear();
    readHeader(streamData);
    // Possible only now, since the version comes from the header. streamData has already been
    // filled when this throws.
    if (version() > maxVersion)
        throw version_exception(maxVersion, version());
}

void TextInStream::close()
{
    if (!m_file.isOpen())
        return;
    m_file.close();
    m_decoder.reset();
    m_buffer.clear();
    m_position = 0;
}

void TextInStream::readHeader(QByteArray *streamData)
{
    if (readLine() != QLatin1String(Declaration))
        throw std::runtime_error("Error file not in valid format");
    QString line;
    // Reads at most three lines, so up to two blank ones may stand before the first line with
    // content.
    for (int i = 0; i < 3 && line.isEmpty(); ++i)
        line = readLine();
    const QString dataPrefix = QLatin1String(StreamDataPrefix);
    if (line.startsWith(dataPrefix)) {
        if (streamData) {
            // Drops the prefix and the last two characters of the line: a remainder "abcde" gives
            // "abc". The minimum keeps the count within a remainder shorter than two.
            const QString encoded = line.mid(dataPrefix.size()).chopped(std::min(2, line.size() - dataPrefix.size()));
            *streamData = QByteArray::fromPercentEncoding(encoded.toLatin1());
        }
        // Needed even when the caller passes no streamData, because the version is on the line
        // after it.
        line = readLine();
    }
    const int open = line.indexOf(QLatin1Char('"'));
    const int close = open < 0 ? -1 : line.indexOf(QLatin1Char('"'), open + 1);
    bool ok = false;
    // The version is the number between the first two quotes: in x="12" they are at 2 and 5, so
    // mid(3, 2) gives 12. With a quote missing, ok stays false and the header is refused, as it is
    // for a number above 65535.
    const uint16_t fileVersion = close < 0 ? 0 : line.mid(open + 1, close - open - 1).toUShort(&ok);
    if (!ok)
        throw std::runtime_error("Error file version information not present");
    setVersion(fileVersion);
}

// Makes sure an unread character is available and returns false at the end of the file or on an
// error. It loops because a chunk may decode to no characters, for example when it holds only part
// of one.
bool TextInStream::fillBuffer()
{
    while (m_position >= m_buffer.size()) {
        if (!m_file.isOpen())
            return false;
        const QByteArray chunk = m_file.read(ReadChunkSize);
        if (chunk.isEmpty()) {
            // Both cases return false; the flag is what lets checkStatus tell a failed read from a
            // normal end.
            if (m_file.error() != QFileDevice::NoError)
                m_readFailed = true;
            return false;
        }
        // A character split between two chunks is completed by the decoder on the next one.
        m_buffer = m_decoder->toUnicode(chunk);
        m_position = 0;
    }
    return true;
}

bool TextInStream::nextChar(QChar &c)
{
    if (!fillBuffer())
        return false;
    c = m_buffer.at(m_position++);
    return true;
}

// Returns what it has when the file ends, without throwing, so the end looks like an empty line.
// readHeader then fails on the missing declaration or version.
QString TextInStream::readLine()
{
    QString line;
    QChar c;
    while (nextChar(c) && c != QLatin1Char('\n'))
        line += c;
    if (line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    return line;
}

// Returns the next tag without its angle brackets and keeps it pending, so repeated calls give the
// same tag until takeTag consumes it. Anything before the "<", such as line breaks and indentation
// between elements, is skipped.
QString TextInStream::readTag()
{
    if (m_hasPendingTag)
        return m_pendingTag;
    QChar c;
    do {
        if (!nextChar(c))
            failTextRead();
    } while (c != QLatin1Char('<'));
    QString tag;
    for (;;) {
        if (!nextChar(c))
            failTextRead();
        if (c == QLatin1Char('>'))
            break;
        tag += c;
    }
    m_pendingTag = tag;
    m_hasPendingTag = true;
    return tag;
}

QString TextInStream::takeTag()
{
    const QString tag = readTag();
    m_hasPendingTag = false;
    m_pendingTag.clear();
    return tag;
}

QString TextInStream::readElementText()
{
    QString text;
    QChar c;
    for (;;) {
        if (!nextChar(c))
            failTextRead();
        // nextChar has just advanced within the current buffer, so m_position is at least 1 and
        // stepping back cannot cross into an earlier chunk.
        if (c == QLatin1Char('<')) {
            // The "<" opens the closing tag: leave it for endType.
            --m_position;
            return text;
        }
        text += c;
    }
}

[[noreturn]] void TextInStream::tagMismatch(uint32_t code) const
{
    throw std::runtime_error(
        QStringLiteral("Tag mismatch when trying to read opening tag %1").arg(tagName(code)).toLatin1().toStdString());
}

// Splits the tag at its first space into name and attributes: "a b" has the name "a" and the
// attributes "b". The tag is consumed even when it does not match, so a caller that has to choose
// by type must use peekType first.
uint32_t TextInStream::beginType(uint32_t code)
{
    const QString expected = tagName(code);
    const QString tag = takeTag();
    const int space = tag.indexOf(QLatin1Char(' '));
    if ((space < 0 ? tag : tag.left(space)) != expected)
        tagMismatch(code);
    // Holds the attributes of the latest opening tag only; the next beginType overwrites them.
    m_openAttributes = space < 0 ? QString() : tag.mid(space + 1).trimmed();
    return code;
}

// Compares the whole tag, so a closing tag with anything after its name is a mismatch.
void TextInStream::endType(uint32_t code)
{
    if (takeTag() != QLatin1Char('/') + tagName(code))
        tagMismatch(code);
}

// The tag stays pending, so the beginType that follows sees the same one.
uint16_t TextInStream::peekType()
{
    const QString tag = readTag();
    checkStatus();
    const int space = tag.indexOf(QLatin1Char(' '));
    return uint16_t(codeForTag(space < 0 ? tag : tag.left(space)));
}

QString TextInStream::readValue(uint32_t code)
{
    beginType(code);
    const QString text = readElementText();
    endType(code);
    return text;
}

// Reads a comma-separated element: "3,4" with count 2 gives "3" and "4", while "3,4,5" is refused.
// Callers index the parts without a check of their own, so the exact count matters.
QStringList TextInStream::readParts(uint32_t code, int count)
{
    const QStringList parts = readValue(code).split(QLatin1Char(','));
    if (parts.size() != count)
        badValue();
    return parts;
}

QByteArray TextInStream::readBytes(uint32_t code)
{
    beginType(code);
    const bool base64 = m_openAttributes == QLatin1String(Base64Attribute);
    const QString text = readElementText();
    endType(code);
    // Without the base64 attribute the element text itself is the data, taken as UTF-8 and not
    // unescaped.
    if (!base64)
        return text.toUtf8();
    // Spaces and line breaks around the data are allowed; an invalid character inside it makes the
    // decoding fail instead of being skipped.
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(text.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        badValue();
    return decoded.decoded;
}

InStream &TextInStream::operator>>(qint64 &value)
{
    value = parseInt64(readValue(TypeCode::Int64));
    return *this;
}

InStream &TextInStream::operator>>(qint32 &value)
{
    value = checkedInteger<qint32>(readValue(TypeCode::Int32));
    return *this;
}

InStream &TextInStream::operator>>(qint16 &value)
{
    value = checkedInteger<qint16>(readValue(TypeCode::Int16));
    return *this;
}

InStream &TextInStream::operator>>(qint8 &value)
{
    // Older files may hold any decimal here; the low eight bits are the value.
    value = qint8(parseInt64(readValue(TypeCode::Int8)));
    return *this;
}

InStream &TextInStream::operator>>(quint64 &value)
{
    value = parseUInt64(readValue(TypeCode::UInt64));
    return *this;
}

InStream &TextInStream::operator>>(quint32 &value)
{
    value = checkedInteger<quint32>(readValue(TypeCode::UInt32));
    return *this;
}

InStream &TextInStream::operator>>(quint16 &value)
{
    value = checkedInteger<quint16>(readValue(TypeCode::UInt16));
    return *this;
}

InStream &TextInStream::operator>>(quint8 &value)
{
    // Keeps the low eight bits, as for qint8: 300 becomes 44.
    value = quint8(parseInt64(readValue(TypeCode::UInt8)));
    return *this;
}

InStream &TextInStream::operator>>(float &value)
{
    value = parseFloat(readValue(TypeCode::Float));
    return *this;
}

InStream &TextInStream::operator>>(double &value)
{
    value = parseDouble(readValue(TypeCode::Double));
    return *this;
}

// Accepts just "1" and "0", with white space around them; words such as "true" are refused.
InStream &TextInStream::operator>>(bool &value)
{
    const QString text = readValue(TypeCode::Bool).trimmed();
    if (text != QLatin1String("1") && text != QLatin1String("0"))
        badValue();
    value = text == QLatin1String("1");
    return *this;
}

InStream &TextInStream::operator>>(QString &value)
{
    // Unescaping comes after the element has been cut out, so a "<" that it produces cannot be
    // taken for the start of a tag.
    value = unescape(readValue(TypeCode::String));
    return *this;
}

InStream &TextInStream::operator>>(QPoint &value)
{
    const QStringList parts = readParts(TypeCode::Point, 2);
    value = QPoint(checkedInteger<int>(parts[0]), checkedInteger<int>(parts[1]));
    return *this;
}

InStream &TextInStream::operator>>(QPointF &value)
{
    const QStringList parts = readParts(TypeCode::PointF, 2);
    value = QPointF(parseDouble(parts[0]), parseDouble(parts[1]));
    return *this;
}

InStream &TextInStream::operator>>(QByteArray &value)
{
    value = readBytes(TypeCode::ByteArray);
    return *this;
}

InStream &TextInStream::operator>>(QUuid &value)
{
    const QString text = readValue(TypeCode::Uuid).trimmed();
    const QUuid uuid(text);
    // QUuid gives a null id for malformed text as well as for a stored null id; comparing with the
    // null id's own text tells the two apart.
    if (uuid.isNull() && text != QUuid().toString())
        badValue();
    value = uuid;
    return *this;
}

InStream &TextInStream::operator>>(QDateTime &value)
{
    value = parseDateOrTime<QDateTime>(readValue(TypeCode::QDateTimeValue), Qt::ISODateWithMs);
    return *this;
}

InStream &TextInStream::operator>>(QDate &value)
{
    beginType(TypeCode::QDateValue);
    const QString text = readElementText();
    endType(TypeCode::QDateTimeValue);
    value = parseDateOrTime<QDate>(text, Qt::ISODate);
    return *this;
}

InStream &TextInStream::operator>>(QTime &value)
{
    value = parseDateOrTime<QTime>(readValue(TypeCode::QTimeValue), Qt::ISODateWithMs);
    return *this;
}

InStream &TextInStream::operator>>(QRect &value)
{
    const QStringList parts = readParts(TypeCode::Rect, 4);
    // The parts are x, y, width and height, not two corners.
    value = QRect(checkedInteger<int>(parts[0]), checkedInteger<int>(parts[1]), checkedInteger<int>(parts[2]),
                  checkedInteger<int>(parts[3]));
    return *this;
}

InStream &TextInStream::operator>>(QRectF &value)
{
    const QStringList parts = readParts(TypeCode::RectF, 4);
    value = QRectF(parseDouble(parts[0]), parseDouble(parts[1]), parseDouble(parts[2]), parseDouble(parts[3]));
    return *this;
}

InStream &TextInStream::operator>>(QSize &value)
{
    const QStringList parts = readParts(TypeCode::Size, 2);
    value = QSize(checkedInteger<int>(parts[0]), checkedInteger<int>(parts[1]));
    return *this;
}

InStream &TextInStream::operator>>(QSizeF &value)
{
    const QStringList parts = readParts(TypeCode::SizeF, 2);
    value = QSizeF(parseDouble(parts[0]), parseDouble(parts[1]));
    return *this;
}

InStream &TextInStream::operator>>(QVariant &value)
{
    beginType(TypeCode::Variant);
    // Tells the current form, base64 of a variant in data-stream form, from the older one.
    const bool base64 = m_openAttributes == QLatin1String(Base64Attribute);
    const QString text = readElementText();
    endType(TypeCode::Variant);
    // Older files hold an empty element: the variant keeps what it had.
    if (!base64)
        return *this;
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(text.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        badValue();
    // The binary reader checks every count of the data-stream form against what is there.
    QBuffer buffer;
    buffer.setData(decoded.decoded);
    buffer.open(QIODevice::ReadOnly);
    // Declared after the buffer, so it is destroyed first, while its device still exists.
    BinaryInStream data;
    data.setDevice(&buffer);
    data >> value;
    return *this;
}

// Collects strings until the pending tag is a closing one. readTag only looks, so the string
// reader or endType still gets that tag; an empty list goes straight to endType.
InStream &TextInStream::operator>>(QStringList &value)
{
    beginType(TypeCode::StringList);
    QStringList list;
    while (!readTag().startsWith(QLatin1Char('/'))) {
        QString text;
        *this >> text;
        list.append(text);
    }
    endType(TypeCode::StringList);
    // Assigned last, so value is unchanged if a string in the list cannot be read.
    value = list;
    return *this;
}

// Raw data is stored as a byte array element, and its size must equal length exactly; on a
// mismatch nothing is copied.
void TextInStream::readRaw(char *destination, uint32_t length)
{
    const QByteArray bytes = readBytes(TypeCode::ByteArray);
    if (uint32_t(bytes.size()) != length)
        throw std::runtime_error("Corrupt data in stream");
    if (length)
        std::memcpy(destination, bytes.constData(), length);
}

bool TextInStream::isOpen() const
{
    return m_file.isOpen() && m_file.isReadable();
}

// A failed read is remembered until the next open, so the error is still reported when the check
// comes later.
void TextInStream::checkStatus()
{
    if (!m_file.isOpen() || m_readFailed || m_file.error() != QFileDevice::NoError)
        failTextRead();
}

// Estimates the unread bytes as those not yet taken from the file plus three for each decoded
// character still in the buffer. With 4464 bytes left in the file and 10 characters buffered it
// returns 4494, which is on the high side for plain ASCII text.
uint64_t TextInStream::bytesLeft() const
{
    if (!m_file.isOpen())
        return 0;
    // A decoded character came from at most three bytes (a surrogate pair from four).
    const qint64 unread = std::max<qint64>(0, m_file.size() - m_file.pos());
    return uint64_t(unread) + 3 * uint64_t(std::max(0, m_buffer.size() - m_position));
}
