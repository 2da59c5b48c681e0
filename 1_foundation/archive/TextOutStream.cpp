/*
 * Turns each value into one text element on its own line and hands the text to the stream file.
 * The value operators format their argument and pass it to writeValue or writeBase64, which wrap
 * it between beginElement and endElement; blocks and string lists use the same pair around nested
 * elements. The current depth and the stack of open content levels, shared by all elements, decide
 * indentation and line breaks, so each begin needs its end. A file must be opened first, which
 * writes the header; closing adds the root's closing line and commits.
 */
#include "archive/TextOutStream.h"

#include "archive/BinaryStreamFormat.h"
#include "archive/TextStreamFormat.h"
#include "archive/TypeCodes.h"

#include <QBuffer>
#include <QDataStream>

#include <stdexcept>

using namespace TextStreamFormat;
namespace TypeCode = Archive::TypeCode;

namespace {

// Pairs and quadruples: the numbers separated by commas.
QString joined(const QStringList &parts)
{
    // A comma is a clear separator because the callers pass plain integers or to_chars output,
    // which uses a point for decimals whatever the locale.
    return parts.join(QLatin1Char(','));
}

} // namespace

TextOutStream::TextOutStream(uint16_t version, bool safeWrite) : OutStream(version, safeWrite) { }

TextOutStream::~TextOutStream()
{
    // While unwinding, the closing root line is left out, so a document cut short by an exception
    // doesn't end like a complete one.
    if (m_file.isOpen() && !m_file.unwinding())
        writeClosing();
    // Read before setDevice, which resets the status to Ok and would hide an earlier write error.
    const bool written = m_text.status() == QTextStream::Ok;
    m_text.setDevice(nullptr);
    m_file.finish(written);
}

void TextOutStream::open(const QString &path, const QByteArray *streamData, RenameJournal *journal)
{
    // Finishes and commits a file still open from an earlier call; on a fresh stream this does
    // nothing.
    close();
    m_file.open(path, journal);
    m_text.setDevice(&m_file.device());
    // Must follow setDevice, which puts the codec back to its default, so it is set again for each
    // file.
    m_text.setCodec("UTF-8");
    // Drops levels left by elements that were not ended in the previous file; otherwise a stale
    // level could put an indent before an unrelated closing tag.
    m_contentLevels.clear();
    writeHeader(streamData);
}

void TextOutStream::writeHeader(const QByteArray *streamData)
{
    // Percent-encoding leaves only letters, digits and a few marks besides the % sequences, so no
    // quote in the data can end the attribute early: the bytes of "a b" become a%20b.
    const QByteArray encoded = streamData ? streamData->toPercentEncoding() : QByteArray();
    m_text << Declaration << '\n'
           << '\n'
           << StreamDataPrefix << QString::fromLatin1(encoded) << "\">\n"
           << RootPrefix << version() << "\">\n";
    // Elements directly under the root start at level 1, that is four spaces in.
    m_level = 1;
}

void TextOutStream::writeClosing()
{
    m_text << RootClose << '\n';
    m_level = 0;
    // Pushes the buffered text to the device now, so that the status the callers read next covers
    // the whole file.
    m_text.flush();
}

void TextOutStream::close()
{
    if (!m_file.isOpen())
        return;
    writeClosing();
    // The order matters: closing line and flush, then the status, then detaching the text stream,
    // and only then the commit, which is told whether all text was written.
    const bool written = m_text.status() == QTextStream::Ok;
    m_text.setDevice(nullptr);
    m_file.commit(written);
}

bool TextOutStream::isOpen() const
{
    return m_file.isOpen() && m_file.device().isWritable();
}

void TextOutStream::writeIndent(int level)
{
    for (int i = 0; i < level; ++i)
        m_text << "    ";
}

// Writes the opening tag and goes one level deeper. With content, the line ends here and the level
// is remembered, so that endElement knows to indent the closing tag; without it, the value follows
// on the same line.
void TextOutStream::beginElement(uint32_t code, bool hasContent, const char *attribute)
{
    // Looked up before anything is written: a code without a tag throws here and leaves both the
    // text and the level as they were.
    const QString tag = tagName(code);
    writeIndent(m_level);
    m_text << '<' << tag;
    if (attribute)
        m_text << ' ' << attribute;
    m_text << '>';
    if (hasContent) {
        m_text << '\n';
        m_contentLevels.push_back(m_level);
    }
    ++m_level;
}

// Pairs with beginElement by level alone, not by name, which is why a date can close under another
// tag. Example: a block opened at level 1 pushes 1 and sets the level to 2; a value inside goes to
// 3 and back to 2, which is not 1, so it closes on its own line. The block's end returns to 1,
// matches, indents and pops.
void TextOutStream::endElement(uint32_t code, const QString &closingTag)
{
    Q_UNUSED(code);
    --m_level;
    if (!m_contentLevels.empty() && m_contentLevels.back() == m_level) {
        writeIndent(m_level);
        m_contentLevels.pop_back();
    }
    m_text << "</" << closingTag << ">\n";
}

void TextOutStream::beginType(uint32_t code, bool hasContent)
{
    beginElement(code, hasContent, nullptr);
}

void TextOutStream::endType(uint32_t code)
{
    endElement(code, tagName(code));
}

// The text goes out as it is, so callers must pass text free of markup characters; strings go
// through escape first.
void TextOutStream::writeValue(uint32_t code, const QString &text)
{
    beginType(code, false);
    m_text << text;
    endType(code);
}

void TextOutStream::writeBase64(uint32_t code, const QByteArray &bytes)
{
    // Calls beginElement directly because beginType can't pass an attribute. The base64 alphabet
    // holds no markup characters, so no escaping is needed.
    beginElement(code, false, Base64Attribute);
    m_text << QString::fromLatin1(bytes.toBase64());
    endType(code);
}

OutStream &TextOutStream::operator<<(qint64 value)
{
    writeValue(TypeCode::Int64, QString::number(value));
    return *this;
}

OutStream &TextOutStream::operator<<(qint32 value)
{
    writeValue(TypeCode::Int32, QString::number(value));
    return *this;
}

OutStream &TextOutStream::operator<<(qint16 value)
{
    writeValue(TypeCode::Int16, QString::number(value));
    return *this;
}

OutStream &TextOutStream::operator<<(qint8 value)
{
    writeValue(TypeCode::Int8, QString::number(int(value)));
    return *this;
}

OutStream &TextOutStream::operator<<(quint64 value)
{
    writeValue(TypeCode::UInt64, QString::number(value));
    return *this;
}

OutStream &TextOutStream::operator<<(quint32 value)
{
    writeValue(TypeCode::UInt32, QString::number(value));
    return *this;
}

OutStream &TextOutStream::operator<<(quint16 value)
{
    writeValue(TypeCode::UInt16, QString::number(value));
    return *this;
}

OutStream &TextOutStream::operator<<(quint8 value)
{
    writeValue(TypeCode::UInt8, QString::number(unsigned(value)));
    return *this;
}

OutStream &TextOutStream::operator<<(float value)
{
    // Formatted as a float, not widened to double: 0.1f gives 0.1, where the widened value would
    // give 0.10000000149011612.
    writeValue(TypeCode::Float, formatFloat(value));
    return *this;
}

OutStream &TextOutStream::operator<<(double value)
{
    writeValue(TypeCode::Double, formatDouble(value));
    return *this;
}

OutStream &TextOutStream::operator<<(bool value)
{
    writeValue(TypeCode::Bool, value ? QStringLiteral("1") : QStringLiteral("0"));
    return *this;
}

OutStream &TextOutStream::operator<<(const QString &value)
{
    writeValue(TypeCode::String, escape(value));
    return *this;
}

OutStream &TextOutStream::operator<<(const QPoint &value)
{
    writeValue(TypeCode::Point, joined({QString::number(value.x()), QString::number(value.y())}));
    return *this;
}

OutStream &TextOutStream::operator<<(const QPointF &value)
{
    writeValue(TypeCode::PointF, joined({formatDouble(value.x()), formatDouble(value.y())}));
    return *this;
}

OutStream &TextOutStream::operator<<(const QByteArray &value)
{
    writeBase64(TypeCode::ByteArray, value);
    return *this;
}

OutStream &TextOutStream::operator<<(const QUuid &value)
{
    writeValue(TypeCode::Uuid, value.toString());
    return *this;
}

OutStream &TextOutStream::operator<<(const QDateTime &value)
{
    // An invalid date or time formats as an empty string and so becomes an empty element; the same
    // holds for QDate and QTime.
    writeValue(TypeCode::QDateTimeValue, value.toString(Qt::ISODateWithMs));
    return *this;
}

OutStream &TextOutStream::operator<<(const QDate &value)
{
    // The element opens as "QDate" and closes as "QDateTime", as files of this format always have.
    beginType(TypeCode::QDateValue, false);
    m_text << value.toString(Qt::ISODate);
    endType(TypeCode::QDateTimeValue);
    return *this;
}

OutStream &TextOutStream::operator<<(const QTime &value)
{
    writeValue(TypeCode::QTimeValue, value.toString(Qt::ISODateWithMs));
    return *this;
}

OutStream &TextOutStream::operator<<(const QRect &value)
{
    // Position and size, not corners: a rectangle at 1,2 that is 3 wide and 4 high is written as
    // 1,2,3,4.
    writeValue(TypeCode::Rect,
               joined({QString::number(value.x()), QString::number(value.y()), QString::number(value.width()),
                       QString::number(value.height())}));
    return *this;
}

OutStream &TextOutStream::operator<<(const QRectF &value)
{
    writeValue(TypeCode::RectF,
               joined({formatDouble(value.x()), formatDouble(value.y()), formatDouble(value.width()),
                       formatDouble(value.height())}));
    return *this;
}

OutStream &TextOutStream::operator<<(const QSize &value)
{
    writeValue(TypeCode::Size, joined({QString::number(value.width()), QString::number(value.height())}));
    return *this;
}

OutStream &TextOutStream::operator<<(const QSizeF &value)
{
    writeValue(TypeCode::SizeF, joined({formatDouble(value.width()), formatDouble(value.height())}));
    return *this;
}

OutStream &TextOutStream::operator<<(const QVariant &value)
{
    // Any variant, in the binary encoding's data-stream form.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QDataStream data(&buffer);
    BinaryStreamFormat::resetDataStream(data);
    data << value;
    // Checked before writeBase64, so a variant that can't be encoded throws without leaving a
    // half-written element in the file.
    if (data.status() != QDataStream::Ok)
        throw std::runtime_error("Unable to write a variant of type " + std::string(value.typeName()));
    writeBase64(TypeCode::Variant, bytes);
    return *this;
}

OutStream &TextOutStream::operator<<(const QStringList &value)
{
    // An empty list is opened without content, so both its tags stand on one line; otherwise each
    // string is an element one level deeper.
    beginType(TypeCode::StringList, !value.isEmpty());
    for (const QString &text : value)
        *this << text;
    endType(TypeCode::StringList);
    return *this;
}

void TextOutStream::writeRaw(const char *source, uint32_t length)
{
    writeBase64(TypeCode::ByteArray, QByteArray(source, int(length)));
}

void TextOutStream::checkStatus()
{
    // Text still in the text stream's buffer has not reached the device, so a write error may show
    // only at a later check or at close.
    if (!m_file.isOpen() || m_file.device().failed() || m_text.status() != QTextStream::Ok)
        throw std::runtime_error("Error reading from file");
}
