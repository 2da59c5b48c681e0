/*
 * Encodes values big-endian itself and gathers them in m_pending for a file, or passes them
 * straight on to an outside device, whose buffer stays empty. Types without an encoding here go
 * through m_data, and so does everything once dataStream has handed m_data out; pending bytes are
 * flushed first so the output keeps its order. Write failures do not throw where they happen:
 * failWrite records them in m_failed and in the status of m_data. For a file they surface in
 * checkStatus or close.
 */
#include "archive/BinaryOutStream.h"

#include "archive/BinaryStreamFormat.h"

#include <QIODevice>
#include <QtEndian>

#include <cstring>
#include <stdexcept>
#include <string>

namespace {

// The length a null string or byte array is written with.
constexpr quint32 NullLength = 0xFFFFFFFFu;
// A file stream's buffer: the file device's own buffer size, so that each flush goes straight to
// the file.
constexpr size_t PendingBytes = 64 * 1024;

} // namespace

BinaryOutStream::BinaryOutStream(uint16_t version, bool safeWrite) : OutStream(version, safeWrite)
{
    BinaryStreamFormat::resetDataStream(m_data);
}

// The status is taken after the flush, since the flush may be what fails.
BinaryOutStream::~BinaryOutStream()
{
    flushPending();
    const bool written = m_data.status() == QDataStream::Ok;
    m_data.setDevice(nullptr);
    m_file.finish(written);
}

void BinaryOutStream::openFile(const QString &path, RenameJournal *journal)
{
    close();
    m_device = nullptr;
    m_file.open(path, journal);
    m_data.setDevice(&m_file.device());
    BinaryStreamFormat::resetDataStream(m_data);
    m_encodeHere = true;
    m_failed = false;
    // A buffer with a size is what marks a file stream for put, putNumber and putChecked.
    m_pending.resize(PendingBytes);
    m_pendingBytes = 0;
}

void BinaryOutStream::open(const QString &path, const QByteArray *userData, RenameJournal *journal)
{
    openFile(path, journal);
    writeHeader(userData);
}

// The field order must match the Magic branch of BinaryInStream::readHeader.
void BinaryOutStream::writeHeader(const QByteArray *userData)
{
    *this << BinaryStreamFormat::Magic << quint16(version()) << (userData ? *userData : QByteArray());
}

void BinaryOutStream::setDevice(QIODevice *device)
{
    close();
    m_device = device;
    m_data.setDevice(device);
    BinaryStreamFormat::resetDataStream(m_data);
    m_encodeHere = true;
    m_failed = false;
    m_pending.clear();
    m_pending.shrink_to_fit();
    m_pendingBytes = 0;
}

// The last buffered bytes must be flushed before the status is read, because it tells commit
// whether the contents are complete. The buffer is freed and the stream detached before commit,
// which may throw.
void BinaryOutStream::close()
{
    if (!m_file.isOpen())
        return;
    flushPending();
    m_pending.clear();
    m_pending.shrink_to_fit();
    const bool written = m_data.status() == QDataStream::Ok;
    m_data.setDevice(nullptr);
    m_file.commit(written);
}

// The caller may keep the reference and change byte order or precision, or write directly. So
// nothing may stay in m_pending, and from here until the next openFile or setDevice values are
// encoded by m_data.
QDataStream &BinaryOutStream::dataStream()
{
    flushPending();
    m_encodeHere = false;
    return m_data;
}

bool BinaryOutStream::isOpen() const
{
    return m_file.isOpen() && m_file.device().isWritable();
}

void BinaryOutStream::flushPending()
{
    if (m_pendingBytes == 0)
        return;
    const qint64 length = qint64(m_pendingBytes);
    // Reset before writing, so that bytes whose write failed are dropped and not sent again. A
    // short write counts as a failure.
    m_pendingBytes = 0;
    QIODevice *device = m_data.device();
    if (!m_failed && (!device || device->write(m_pending.data(), length) != length))
        failWrite();
}

// The quick path, for bytes that fit: 6 bytes at position 65530 fill the buffer exactly, while 7
// go to putChecked. With an empty buffer, as on an outside device, any data goes there.
void BinaryOutStream::put(const char *data, int length)
{
    if (m_pendingBytes + size_t(length) <= m_pending.size() && !m_failed) {
        std::memcpy(m_pending.data() + m_pendingBytes, data, size_t(length));
        m_pendingBytes += size_t(length);
        return;
    }
    putChecked(data, length);
}

void BinaryOutStream::putChecked(const char *data, int length)
{
    if (m_failed)
        return;
    if (!m_pending.empty()) {
        if (m_pendingBytes + size_t(length) > m_pending.size()) {
            // With 65530 bytes pending, 10 new ones cause a flush and then start the buffer
            // afresh; a block of 70000 is written directly after the flush, so the order holds.
            flushPending();
            if (size_t(length) > m_pending.size()) {
                if (!m_failed && m_data.device()->write(data, length) != length)
                    failWrite();
                return;
            }
        }
        std::memcpy(m_pending.data() + m_pendingBytes, data, size_t(length));
        m_pendingBytes += size_t(length);
        return;
    }
    QIODevice *device = m_data.device();
    if (device && device->write(data, length) != length)
        failWrite();
}

// Both marks are needed: m_failed stops further writes here, while close, checkStatus and the
// destructor look at the status of m_data.
void BinaryOutStream::failWrite()
{
    m_data.setStatus(QDataStream::WriteFailed);
    m_failed = true;
}

template<class T> OutStream &BinaryOutStream::putNumber(T value)
{
    if (!m_encodeHere)
        return putThroughDataStream(value);
    // Straight into a file stream's buffer when it has room.
    if (m_pendingBytes + sizeof(T) <= m_pending.size() && !m_failed) {
        qToBigEndian(value, m_pending.data() + m_pendingBytes);
        m_pendingBytes += sizeof(T);
        return *this;
    }
    // Reached when the buffer is full, after a failure, or on an outside device.
    uchar bytes[sizeof(T)];
    qToBigEndian(value, bytes);
    putChecked(reinterpret_cast<const char *>(bytes), int(sizeof(T)));
    return *this;
}

// m_data writes straight to the device, so pending bytes must go out first; each such value
// therefore costs a file stream a flush. Taking m_failed from the status loses no earlier failure,
// since failWrite sets that too.
template<class T> OutStream &BinaryOutStream::putThroughDataStream(const T &value)
{
    flushPending();
    m_data << value;
    m_failed = m_data.status() != QDataStream::Ok;
    return *this;
}

void BinaryOutStream::writeLengthPrefixed(const char *data, quint32 length)
{
    putNumber(length);
    if (length)
        put(data, int(length));
}

OutStream &BinaryOutStream::operator<<(qint64 value)
{
    return putNumber(value);
}

OutStream &BinaryOutStream::operator<<(qint32 value)
{
    return putNumber(value);
}

OutStream &BinaryOutStream::operator<<(qint16 value)
{
    return putNumber(value);
}

OutStream &BinaryOutStream::operator<<(qint8 value)
{
    return putNumber(value);
}

OutStream &BinaryOutStream::operator<<(quint64 value)
{
    return putNumber(value);
}

OutStream &BinaryOutStream::operator<<(quint32 value)
{
    return putNumber(value);
}

OutStream &BinaryOutStream::operator<<(quint16 value)
{
    return putNumber(value);
}

OutStream &BinaryOutStream::operator<<(quint8 value)
{
    return putNumber(value);
}

// Floats are widened to doubles, as the encoding's data stream does.
OutStream &BinaryOutStream::operator<<(float value)
{
    if (!m_encodeHere)
        return putThroughDataStream(value);
    return *this << double(value);
}

OutStream &BinaryOutStream::operator<<(double value)
{
    if (!m_encodeHere)
        return putThroughDataStream(value);
    quint64 bits = 0;
    // Copies the bit pattern so that putNumber can order the bytes: 1.0 is written as 3F F0 and
    // six zero bytes.
    std::memcpy(&bits, &value, sizeof bits);
    return putNumber(bits);
}

OutStream &BinaryOutStream::operator<<(bool value)
{
    return putNumber(qint8(value ? 1 : 0));
}

// A byte length, then the UTF-16 code units big-endian; a null string has the null length.
OutStream &BinaryOutStream::operator<<(const QString &value)
{
    if (!m_encodeHere)
        return putThroughDataStream(value);
    if (value.isNull())
        return putNumber(NullLength);
    const int units = value.size();
    // Two bytes per code unit: "AB" gives length 4, then 00 41 00 42.
    const quint32 byteLength = quint32(units) * 2u;
    putNumber(byteLength);
    if (m_pendingBytes + byteLength <= m_pending.size() && !m_failed) {
        qToBigEndian<quint16>(value.constData(), units, m_pending.data() + m_pendingBytes);
        m_pendingBytes += byteLength;
        return *this;
    }
    // Without room for the whole text, it is swapped piecewise on the stack: 1200 units go out as
    // 512, 512 and 176.
    constexpr int ChunkUnits = 512;
    quint16 swapped[ChunkUnits];
    for (int done = 0; done < units; done += ChunkUnits) {
        const int part = qMin(ChunkUnits, units - done);
        qToBigEndian<quint16>(value.constData() + done, part, swapped);
        put(reinterpret_cast<const char *>(swapped), part * 2);
    }
    return *this;
}

OutStream &BinaryOutStream::operator<<(const QPoint &value)
{
    return putThroughDataStream(value);
}

OutStream &BinaryOutStream::operator<<(const QPointF &value)
{
    return putThroughDataStream(value);
}

OutStream &BinaryOutStream::operator<<(const QByteArray &value)
{
    if (!m_encodeHere)
        return putThroughDataStream(value);
    // Keeps null apart from empty, which is written as length 0 with no bytes after it.
    if (value.isNull())
        return putNumber(NullLength);
    writeLengthPrefixed(value.constData(), quint32(value.size()));
    return *this;
}

OutStream &BinaryOutStream::operator<<(const QUuid &value)
{
    return putThroughDataStream(value);
}

OutStream &BinaryOutStream::operator<<(const QDateTime &value)
{
    return putThroughDataStream(value);
}

OutStream &BinaryOutStream::operator<<(const QDate &value)
{
    return putThroughDataStream(value);
}

OutStream &BinaryOutStream::operator<<(const QTime &value)
{
    return putThroughDataStream(value);
}

OutStream &BinaryOutStream::operator<<(const QRect &value)
{
    return putThroughDataStream(value);
}

OutStream &BinaryOutStream::operator<<(const QRectF &value)
{
    return putThroughDataStream(value);
}

OutStream &BinaryOutStream::operator<<(const QSize &value)
{
    return putThroughDataStream(value);
}

OutStream &BinaryOutStream::operator<<(const QSizeF &value)
{
    return putThroughDataStream(value);
}

// BinaryInStream::readVariant decodes this layout by hand, so the two must stay in step.
OutStream &BinaryOutStream::operator<<(const QVariant &value)
{
    return putThroughDataStream(value);
}

OutStream &BinaryOutStream::operator<<(const QStringList &value)
{
    if (!m_encodeHere)
        return putThroughDataStream(value);
    putNumber(quint32(value.size()));
    for (const QString &text : value)
        *this << text;
    return *this;
}

void BinaryOutStream::beginType(uint32_t code, bool)
{
    // Refused before anything is written, because the cast would turn 0x10001 into the
    // valid-looking code 1.
    if (code > 0xFFFFu)
        throw std::runtime_error("Type code " + std::to_string(code) + " does not fit a binary stream");
    putNumber(quint16(code));
}

void BinaryOutStream::endType(uint32_t) { }

// No length is written, so the reader must already know it when calling readRaw.
void BinaryOutStream::writeRaw(const char *source, uint32_t length)
{
    if (!length)
        return;
    // No flush is needed here: dataStream emptied the buffer, and nothing is added to it while
    // m_encodeHere is false.
    if (!m_encodeHere) {
        m_data.writeRawData(source, int(length));
        m_failed = m_data.status() != QDataStream::Ok;
        return;
    }
    put(source, int(length));
}

// Flushes first so that an error in bytes still buffered is seen now. On an outside device it
// returns without reporting failures.
void BinaryOutStream::checkStatus()
{
    flushPending();
    if (m_device)
        return;
    if (!m_file.isOpen() || m_file.device().failed() || m_data.status() != QDataStream::Ok)
        throw std::runtime_error("Error writing to file");
}
