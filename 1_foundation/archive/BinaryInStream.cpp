#include "archive/BinaryInStream.h"

#include "archive/BinaryStreamFormat.h"
#include "archive/ClassRegistry.h"
#include "archive/VariantReader.h"
#include "archive/VersionException.h"

#include <QIODevice>
#include <QTimeZone>
#include <QtEndian>

#include <climits>
#include <cstring>
#include <new>
#include <stdexcept>

namespace {

// The length a null string or byte array is written with.
constexpr quint32 NullLength = 0xFFFFFFFFu;
// A string of a string list is at least its length.
constexpr uint64_t MinimumStringBytes = 4;
// Larger files are read through the data stream rather than whole into memory.
constexpr qint64 MaxFileBytesInMemory = qint64(1) << 30;

[[noreturn]] void failRead()
{
    throw std::runtime_error("Error reading from file");
}

[[noreturn]] void failCorrupt()
{
    throw std::runtime_error("Corrupt data in stream");
}

[[noreturn]] void failPastEnd()
{
    throw std::runtime_error("Read past the end of the data");
}

// A failed allocation of a value's buffer is the stream's error.
template<class Make> auto makeOrFail(Make make)
{
    try {
        return make();
    } catch (const std::bad_alloc &) {
        throw std::runtime_error("Not enough memory for the data in the stream");
    }
}

// Big-endian UTF-16 code units into a string's own, in a loop the compiler unrolls and
// vectorises (Qt's swap costs a call and set-up per string, more than a short name's units).
void fromBigEndianUnits(const char *source, int count, QChar *destination)
{
    for (int i = 0; i < count; ++i)
        destination[i] = QChar(qFromBigEndian<quint16>(source + 2 * i));
}

// Out of line, so that the opening of every type block stays a few instructions.
[[noreturn]] Q_NEVER_INLINE void failTagMismatch(uint32_t code)
{
    throw std::runtime_error(QStringLiteral("Tag mismatch when trying to read opening tag %1")
                                 .arg(Archive::ClassRegistry::instance().tagName(code))
                                 .toLatin1()
                                 .toStdString());
}

[[noreturn]] void failInvalidFormat()
{
    throw std::runtime_error("Error file not in valid format");
}

} // namespace

BinaryInStream::BinaryInStream()
{
    BinaryStreamFormat::resetDataStream(m_data);
}

BinaryInStream::~BinaryInStream()
{
    close();
}

void BinaryInStream::open(const QString &path, uint16_t maxVersion, QByteArray *userData)
{
    detach();
    m_file.setFileName(path);
    if (!m_file.exists())
        throw std::runtime_error("Unable to open file, file doesn't exist");
    if (!m_file.open(QIODevice::ReadOnly))
        throw std::runtime_error("Unable to open file");
    m_fileSize = m_file.size();
    m_data.setDevice(&m_file);
    resetDecoding();
    readHeader(userData);
    if (version() > maxVersion)
        throw version_exception(maxVersion, version());
    // The rest is read whole and decoded from memory; a file too large for one byte array is read
    // through the data stream.
    if (m_fileSize > MaxFileBytesInMemory)
        return;
    try {
        m_bytes = m_file.readAll();
    } catch (const std::bad_alloc &) {
        throw std::runtime_error("Not enough memory for the data in the stream");
    }
    // Nothing reads the file after this, so its state is settled.
    m_fileRead = m_file.error() == QFileDevice::NoError;
    decodeBytes();
}

void BinaryInStream::decodeBytes()
{
    m_memory.setBuffer(&m_bytes);
    m_memory.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    m_data.setDevice(&m_memory);
    m_view = &m_memory;
    m_position = 0;
    updateFastPath();
}

void BinaryInStream::updateFastPath()
{
    const bool fast = m_view == &m_memory && !m_failed;
    m_fastData = fast ? m_bytes.constData() : nullptr;
    m_fastEnd = fast ? m_bytes.size() : -1;
}

void BinaryInStream::readHeader(QByteArray *userData)
{
    quint64 magic = 0;
    quint16 streamVersion = 0;
    QByteArray data;
    m_data >> magic;
    if (m_data.status() != QDataStream::Ok)
        failInvalidFormat();
    if (magic == BinaryStreamFormat::Magic)
        m_data >> streamVersion >> data;
    else if (magic == BinaryStreamFormat::OldMagic)
        m_data >> data >> streamVersion;
    else
        failInvalidFormat();
    if (m_data.status() != QDataStream::Ok)
        failInvalidFormat();
    setVersion(streamVersion);
    if (userData)
        *userData = data;
}

void BinaryInStream::setDevice(QIODevice *device)
{
    detach();
    m_device = device;
    m_data.setDevice(device);
    resetDecoding();
    // A QBuffer's bytes are decoded where they lie; a subclass may read differently.
    m_view = device && device->metaObject() == &QBuffer::staticMetaObject ? static_cast<QBuffer *>(device) : nullptr;
    updateFastPath();
}

void BinaryInStream::setZerosPastEnd(bool zeros)
{
    m_zerosPastEnd = zeros;
}

void BinaryInStream::setBytes(const QByteArray &bytes)
{
    detach();
    m_bytes = bytes;
    decodeBytes();
    resetDecoding();
    m_device = &m_memory;
}

void BinaryInStream::resetDecoding()
{
    BinaryStreamFormat::resetDataStream(m_data);
    m_doublePrecision = true;
    m_failed = false;
    updateFastPath();
}

void BinaryInStream::close()
{
    if (m_file.isOpen())
        detach();
}

void BinaryInStream::detach()
{
    m_data.setDevice(nullptr);
    m_device = nullptr;
    m_view = nullptr;
    m_memory.close();
    m_bytes.clear();
    m_position = 0;
    updateFastPath();
    m_fileRead = false;
    if (m_file.isOpen())
        m_file.close();
}

QDataStream &BinaryInStream::dataStream()
{
    syncBeforeDataStream();
    m_view = nullptr;
    updateFastPath();
    return m_data;
}

void BinaryInStream::setFloatingPointPrecision(QDataStream::FloatingPointPrecision precision)
{
    m_data.setFloatingPointPrecision(precision);
    m_doublePrecision = precision == QDataStream::DoublePrecision;
}

QDataStream::FloatingPointPrecision BinaryInStream::floatingPointPrecision() const
{
    return m_data.floatingPointPrecision();
}

bool BinaryInStream::isOpen() const
{
    if (m_device)
        return true;
    return m_file.isOpen() && m_file.isReadable();
}

void BinaryInStream::throwOnFailedRead()
{
    switch (m_data.status()) {
    case QDataStream::Ok:
        return;
    case QDataStream::ReadPastEnd:
        failPastEnd();
    default:
        failCorrupt();
    }
}

bool BinaryInStream::holdsPosition() const
{
    return m_view == &m_memory || (m_view && m_nesting > 0);
}

void BinaryInStream::syncBeforeDataStream()
{
    if (holdsPosition())
        m_view->seek(m_position);
}

void BinaryInStream::syncAfterDataStream()
{
    if (holdsPosition())
        m_position = m_view->pos();
}

// An outside buffer's position is taken once when a value of several fields (a string, a
// variant, a date-time) begins and put back once when it ends, its fields read in between from
// the position held here.
BinaryInStream::OneValue::OneValue(BinaryInStream &in) : m_in(in)
{
    if (m_in.m_nesting++ == 0 && m_in.m_view && m_in.m_view != &m_in.m_memory)
        m_in.m_position = m_in.m_view->pos();
}

BinaryInStream::OneValue::~OneValue()
{
    if (--m_in.m_nesting == 0 && m_in.m_view && m_in.m_view != &m_in.m_memory)
        m_in.m_view->seek(m_in.m_position);
}

template<class T> InStream &BinaryInStream::readValue(T &value)
{
    if (!m_data.device())
        failRead();
    syncBeforeDataStream();
    m_data >> value;
    syncAfterDataStream();
    if (m_zerosPastEnd && m_data.status() == QDataStream::ReadPastEnd) {
        // What the data stream made of the last bytes is dropped: past the end a value is empty.
        value = T();
        m_data.resetStatus();
    }
    m_failed = m_data.status() != QDataStream::Ok;
    updateFastPath();
    throwOnFailedRead();
    return *this;
}

// As the data stream does: after one failed read every later one fails, and a short read consumes
// what was left. Out of line, as the other slow paths below, so that the fast paths of the
// header's inline readers need no stack frame.
Q_NEVER_INLINE const char *BinaryInStream::takeChecked(quint32 length)
{
    if (m_failed)
        throwOnFailedRead();
    if (m_view == &m_memory) {
        const char *at = m_bytes.constData() + m_position;
        if (m_bytes.size() - m_position < qint64(length)) {
            m_position = m_bytes.size();
            if (m_zerosPastEnd) {
                m_zeros.fill('\0', int(length));
                return m_zeros.constData();
            }
            failShortRead();
        }
        m_position += length;
        return at;
    }
    if (!m_view->isReadable())
        failShortRead();
    const QByteArray &bytes = m_view->data();
    const bool held = m_nesting > 0;
    const qint64 position = held ? m_position : m_view->pos();
    if (bytes.size() - position < qint64(length)) {
        const qint64 end = qMax(position, qint64(bytes.size()));
        if (held)
            m_position = end;
        else
            m_view->seek(end);
        failShortRead();
    }
    if (held)
        m_position = position + length;
    else
        m_view->seek(position + length);
    return bytes.constData() + position;
}

void BinaryInStream::failShortRead()
{
    m_data.setStatus(QDataStream::ReadPastEnd);
    m_failed = true;
    updateFastPath();
    failPastEnd();
}

template<class T> Q_NEVER_INLINE InStream &BinaryInStream::readNumberChecked(T &value)
{
    if (!m_view)
        return readValue(value);
    value = T();
    value = qFromBigEndian<T>(take(sizeof(T)));
    return *this;
}

InStream &BinaryInStream::operator>>(qint64 &value)
{
    return readNumber(value);
}

InStream &BinaryInStream::operator>>(qint32 &value)
{
    return readNumber(value);
}

InStream &BinaryInStream::operator>>(qint16 &value)
{
    return readNumber(value);
}

InStream &BinaryInStream::operator>>(qint8 &value)
{
    return readNumber(value);
}

InStream &BinaryInStream::operator>>(quint64 &value)
{
    return readNumber(value);
}

InStream &BinaryInStream::operator>>(quint32 &value)
{
    return readNumber(value);
}

InStream &BinaryInStream::operator>>(quint16 &value)
{
    return readNumber(value);
}

InStream &BinaryInStream::operator>>(quint8 &value)
{
    return readNumber(value);
}

// In the encoding floats are doubles; under single precision (old streams) the data stream reads
// both as 4-byte floats.
InStream &BinaryInStream::operator>>(float &value)
{
    if (!decodesFloats())
        return readValue(value);
    double wide = 0;
    *this >> wide;
    value = float(wide);
    return *this;
}

InStream &BinaryInStream::operator>>(double &value)
{
    if (!decodesFloats())
        return readValue(value);
    quint64 bits = 0;
    readNumber(bits);
    std::memcpy(&value, &bits, sizeof value);
    return *this;
}

InStream &BinaryInStream::operator>>(bool &value)
{
    if (!m_view)
        return readValue(value);
    qint8 byte = 0;
    readNumber(byte);
    value = byte != 0;
    return *this;
}

InStream &BinaryInStream::operator>>(QString &value)
{
    // The file's or the given bytes: the position is held here already.
    if (m_view == &m_memory) {
        value = readString();
        return *this;
    }
    const OneValue one(*this);
    value = readString();
    return *this;
}

InStream &BinaryInStream::operator>>(QPoint &value)
{
    return readValue(value);
}

InStream &BinaryInStream::operator>>(QPointF &value)
{
    return readValue(value);
}

// Qt's readers of strings and byte arrays size their buffer from the length before reading; these
// check the length against the bytes left first.
InStream &BinaryInStream::operator>>(QByteArray &value)
{
    const OneValue one(*this);
    quint32 length = 0;
    readNumber(length);
    if (length == NullLength) {
        value = QByteArray();
        return *this;
    }
    // A length of 0 is an empty array, not a null one.
    if (m_view) {
        checkLength(length);
        QByteArray bytes = makeOrFail([length] { return QByteArray(int(length), Qt::Uninitialized); });
        std::memcpy(bytes.data(), take(length), length);
        value = bytes;
        return *this;
    }
    QByteArray bytes("");
    readLengthPrefixed(length, [&bytes](int size) {
        bytes.resize(size);
        return bytes.data();
    });
    value = bytes;
    return *this;
}

InStream &BinaryInStream::operator>>(QUuid &value)
{
    return readValue(value);
}

// Qt's reader would take any Qt::TimeSpec byte and build a time zone from any name, opening the
// zone file it names; this one takes the four known kinds and only the zones this system knows.
InStream &BinaryInStream::operator>>(QDateTime &value)
{
    const OneValue one(*this);
    QDate date;
    QTime time;
    qint8 timeKind = 0;
    *this >> date >> time >> timeKind;
    switch (timeKind) {
    case Qt::LocalTime:
    case Qt::UTC:
        value = QDateTime(date, time, Qt::TimeSpec(timeKind));
        break;
    case Qt::OffsetFromUTC: {
        qint32 offsetSeconds = 0;
        *this >> offsetSeconds;
        value = QDateTime(date, time, Qt::OffsetFromUTC, offsetSeconds);
        break;
    }
    case Qt::TimeZone: {
        const QByteArray zoneId = readString().toUtf8();
        if (!QTimeZone::isTimeZoneIdAvailable(zoneId))
            failCorrupt();
        value = QDateTime(date, time, QTimeZone(zoneId));
        break;
    }
    default:
        failCorrupt();
    }
    return *this;
}

InStream &BinaryInStream::operator>>(QDate &value)
{
    return readValue(value);
}

InStream &BinaryInStream::operator>>(QTime &value)
{
    return readValue(value);
}

InStream &BinaryInStream::operator>>(QRect &value)
{
    return readValue(value);
}

InStream &BinaryInStream::operator>>(QRectF &value)
{
    return readValue(value);
}

InStream &BinaryInStream::operator>>(QSize &value)
{
    return readValue(value);
}

InStream &BinaryInStream::operator>>(QSizeF &value)
{
    return readValue(value);
}

InStream &BinaryInStream::operator>>(QVariant &value)
{
    const OneValue one(*this);
    VariantReader::read(*this, value);
    return *this;
}

InStream &BinaryInStream::operator>>(QStringList &value)
{
    const OneValue one(*this);
    readStringList(value);
    return *this;
}

QString BinaryInStream::readString()
{
    // A string the bytes in memory hold whole (the null length is odd, so not among them); any
    // other takes the checks below.
    if (m_fastEnd - m_position >= 4) {
        const quint32 length = qFromBigEndian<quint32>(m_fastData + m_position);
        if (length % 2 == 0 && qint64(length) <= m_fastEnd - m_position - 4) {
            const char *source = m_fastData + m_position + 4;
            m_position += 4 + qint64(length);
            return decodeString(source, length);
        }
    }
    quint32 byteLength = 0;
    readNumber(byteLength);
    if (byteLength == NullLength)
        return QString();
    if (byteLength % 2)
        failCorrupt();
    if (m_view) {
        // Sized once the length has passed the checks, then swapped straight from memory (an
        // empty string is not a null one).
        checkLength(byteLength);
        return decodeString(take(byteLength), byteLength);
    }
    QString text(QLatin1String(""));
    readLengthPrefixed(byteLength, [&text](int size) {
        text.resize(size / 2);
        return reinterpret_cast<char *>(text.data());
    });
    qFromBigEndian<quint16>(text.constData(), text.size(), text.data());
    return text;
}

QString BinaryInStream::decodeString(const char *source, quint32 byteLength)
{
    if (byteLength == 0)
        return QString(QLatin1String(""));
    if (byteLength > KeptStringBytes) {
        QString text = makeOrFail([byteLength] { return QString(int(byteLength / 2), Qt::Uninitialized); });
        fromBigEndianUnits(source, text.size(), text.data());
        return text;
    }
    DecodedString &kept = m_decoded[(byteLength / 2) % KeptStrings];
    if (kept.byteLength == byteLength && std::memcmp(kept.bytes, source, byteLength) == 0) {
        kept.misses = 0;
        return kept.text;
    }
    QString text = makeOrFail([byteLength] { return QString(int(byteLength / 2), Qt::Uninitialized); });
    fromBigEndianUnits(source, text.size(), text.data());
    // A slot whose strings keep changing (names that are all different) is refreshed only now
    // and then, so that such strings cost little more than the comparison.
    if (kept.misses < RefreshedMisses || kept.misses % RefreshEvery == 0) {
        kept.byteLength = byteLength;
        std::memcpy(kept.bytes, source, byteLength);
        kept.text = text;
    }
    ++kept.misses;
    return text;
}

void BinaryInStream::checkLengthFully(quint32 length) const
{
    if (length > uint32_t(INT_MAX))
        failCorrupt();
    checkCount(length, 1);
}

template<class Resize> void BinaryInStream::readLengthPrefixed(quint32 length, Resize resize)
{
    checkLength(length);
    try {
        // A source that cannot tell its length (a socket) is read in steps, so a length it does
        // not hold sizes no more than one step beyond what arrived.
        constexpr quint32 Step = 1024 * 1024;
        quint32 done = 0;
        while (done < length) {
            const quint32 part = bytesLeft() == UnknownLength ? qMin(Step, length - done) : length - done;
            char *destination = resize(int(done + part));
            readRaw(destination + done, part);
            done += part;
        }
    } catch (const std::bad_alloc &) {
        throw std::runtime_error("Not enough memory for the data in the stream");
    }
}

void BinaryInStream::readStringList(QStringList &value)
{
    QStringList list;
    readCountedList(list, MinimumStringBytes, [this] { return readString(); });
    value = list;
}

template<class List, class ReadElement>
void BinaryInStream::readCountedList(List &list, uint64_t minimumBytesEach, ReadElement readElement)
{
    quint32 count = 0;
    *this >> count;
    checkCount(count, minimumBytesEach);
    for (quint32 i = 0; i < count; ++i)
        list.append(readElement());
}

uint32_t BinaryInStream::beginType(uint32_t code)
{
    if (m_fastEnd - m_position >= 2) {
        const quint16 found = qFromBigEndian<quint16>(m_fastData + m_position);
        m_position += 2;
        if (found != code)
            failTagMismatch(code);
        return code;
    }
    quint16 found = 0;
    readNumber(found);
    if (found != code)
        failTagMismatch(code);
    return code;
}

void BinaryInStream::endType(uint32_t) { }

void BinaryInStream::readRaw(char *destination, uint32_t length)
{
    if (length == 0)
        return;
    if (!m_data.device())
        failRead();
    if (m_zerosPastEnd && m_view == &m_memory && qint64(length) > m_bytes.size() - m_position) {
        const qint64 left = qMax<qint64>(0, m_bytes.size() - m_position);
        std::memcpy(destination, m_bytes.constData() + m_position, size_t(left));
        std::memset(destination + left, 0, size_t(length - left));
        m_position = m_bytes.size();
        return;
    }
    checkLength(length);
    if (m_view) {
        std::memcpy(destination, take(length), length);
        return;
    }
    if (m_data.readRawData(destination, int(length)) != int(length))
        throw std::runtime_error("Read past the end of the data");
}

uint16_t BinaryInStream::peekType()
{
    // Bytes in memory, given or of a file read whole without an error: checkStatus would pass.
    if (m_fastEnd - m_position >= 2 && (m_device || m_fileRead))
        return qFromBigEndian<quint16>(m_fastData + m_position);
    checkStatus();
    if (m_fastEnd - m_position >= 2)
        return qFromBigEndian<quint16>(m_fastData + m_position);
    if (m_view == &m_memory)
        return m_bytes.size() - m_position < 2 ? 0 : qFromBigEndian<quint16>(m_bytes.constData() + m_position);
    // An outside buffer is peeked where its bytes lie, not through the device's read and seek.
    if (m_view) {
        const QByteArray &bytes = m_view->data();
        const qint64 position = holdsPosition() ? m_position : m_view->pos();
        if (!m_view->isReadable() || bytes.size() - position < 2)
            return 0;
        return qFromBigEndian<quint16>(bytes.constData() + position);
    }
    QIODevice *device = m_data.device();
    if (!device)
        return 0;
    char bytes[2];
    if (device->peek(bytes, 2) != 2)
        return 0;
    return uint16_t((uint8_t(bytes[0]) << 8) | uint8_t(bytes[1]));
}

void BinaryInStream::checkStatus()
{
    if (m_device || m_fileRead)
        return;
    if (!m_file.isOpen() || m_file.error() != QFileDevice::NoError)
        failRead();
}

uint64_t BinaryInStream::bytesLeft() const
{
    if (m_view == &m_memory)
        return uint64_t(m_bytes.size() - m_position);
    if (m_device) {
        if (m_device->isSequential())
            return UnknownLength;
        const qint64 left = m_device->size() - (holdsPosition() ? m_position : m_device->pos());
        return left > 0 ? uint64_t(left) : 0;
    }
    if (!m_file.isOpen())
        return 0;
    const QIODevice *source = m_data.device();
    if (source == &m_memory)
        return uint64_t(qMax(qint64(0), m_memory.size() - m_memory.pos()));
    const qint64 left = m_fileSize - m_file.pos();
    return left > 0 ? uint64_t(left) : 0;
}
