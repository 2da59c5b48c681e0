/*
 * Encodes values as big-endian bytes between m_putAt and m_putEnd, or hands them to m_data where
 * Qt's own encoding is wanted. A value that fits the room is stored at once; otherwise the checked
 * variants flush, write past the buffer or drop the bytes after a failure. updateRoom decides
 * which way values go, so it has to run after each change to the buffer, m_failed or m_encodeHere.
 * Whatever goes through m_data flushes the buffer first, which keeps the bytes in call order. A
 * failed write is remembered rather than thrown, and surfaces in checkStatus or close.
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
// A string reaches an outside device in writes of its length and up to this many code units.
constexpr int ChunkUnits = 512;

// UTF-16 code units big-endian, in a loop the compiler unrolls and vectorises (Qt's swap costs a
// call and set-up per string, more than a short name's units).
void toBigEndianUnits(const QChar *source, int count, char *destination)
{
    // The destination needs 2 * count bytes; the unit 0x0041 becomes 00 41.
    for (int i = 0; i < count; ++i)
        qToBigEndian<quint16>(source[i].unicode(), destination + 2 * i);
}

} // namespace

BinaryOutStream::BinaryOutStream(uint16_t version, bool safeWrite) : OutStream(version, safeWrite)
{
    BinaryStreamFormat::resetDataStream(m_data);
}

BinaryOutStream::~BinaryOutStream()
{
    // The flush comes before the status is read, because a short write shows up only there. m_data
    // is detached before m_file finishes, since it points at a device that m_file holds.
    flushPending();
    const bool written = m_data.status() == QDataStream::Ok;
    m_data.setDevice(nullptr);
    m_file.finish(written);
}

void BinaryOutStream::openFile(const QString &path, RenameJournal *journal)
{
    close();
    // A null m_device is what makes checkStatus apply the file checks.
    m_device = nullptr;
    m_file.open(path, journal);
    m_data.setDevice(&m_file.device());
    // Undoes any settings changed through dataStream() and clears an earlier file's error, so
    // m_encodeHere and m_failed can be set back below.
    BinaryStreamFormat::resetDataStream(m_data);
    m_encodeHere = true;
    m_failed = false;
    m_pending.resize(PendingBytes);
    // Taken after the resize, which may move the storage.
    m_putAt = m_pending.data();
    updateRoom();
}

void BinaryOutStream::open(const QString &path, const QByteArray *userData, RenameJournal *journal)
{
    openFile(path, journal);
    writeHeader(userData);
}

// The header takes the same path as any value: 8 + 2 + 4 = 14 bytes without user data. An empty
// but non-null array gets length 0, not the null length.
void BinaryOutStream::writeHeader(const QByteArray *userData)
{
    *this << BinaryStreamFormat::Magic << quint16(version()) << (userData ? *userData : QByteArray());
}

void BinaryOutStream::setDevice(QIODevice *device)
{
    // Commits a file that is still open, so this call can throw before the device is changed.
    close();
    m_device = device;
    m_data.setDevice(device);
    BinaryStreamFormat::resetDataStream(m_data);
    m_encodeHere = true;
    m_failed = false;
    m_pending.clear();
    m_pending.shrink_to_fit();
    // With no buffer, updateRoom leaves no room, and each encoded value goes through putChecked to
    // the device.
    m_putAt = nullptr;
    updateRoom();
}

void BinaryOutStream::close()
{
    if (!m_file.isOpen())
        return;
    flushPending();
    m_pending.clear();
    m_pending.shrink_to_fit();
    m_putAt = nullptr;
    updateRoom();
    // Read after the flush, so that a failure on the last bytes counts. Buffer and device are let
    // go before commit, which may throw.
    const bool written = m_data.status() == QDataStream::Ok;
    m_data.setDevice(nullptr);
    m_file.commit(written);
}

QDataStream &BinaryOutStream::dataStream()
{
    flushPending();
    // From here on the operators write through m_data, until openFile or setDevice turns encoding
    // here back on.
    m_encodeHere = false;
    updateRoom();
    return m_data;
}

bool BinaryOutStream::isOpen() const
{
    return m_file.isOpen() && m_file.device().isWritable();
}

void BinaryOutStream::updateRoom()
{
    // The fast paths cast m_putEnd - m_putAt to size_t, so an end before m_putAt would wrap to a
    // huge room. Equal pointers give a room of 0.
    m_putEnd = m_encodeHere && !m_failed && !m_pending.empty() ? m_pending.data() + m_pending.size() : m_putAt;
}

void BinaryOutStream::flushPending()
{
    const qint64 length = m_putAt - m_pending.data();
    if (length == 0)
        return;
    // Emptied before the write, so these bytes are never written twice; after a failure they are
    // simply dropped.
    m_putAt = m_pending.data();
    updateRoom();
    QIODevice *device = m_data.device();
    if (!m_failed && (!device || device->write(m_pending.data(), length) != length))
        failWrite();
}

// Out of line, as putNumberChecked, so that the fast paths in the header need no stack frame.
Q_NEVER_INLINE void BinaryOutStream::putChecked(const char *data, int length)
{
    if (m_failed)
        return;
    // With 65,530 bytes pending, an 8-byte value finds room for 6, so the buffer is flushed and
    // the value starts it anew. A block of 100,000 bytes exceeds even the empty buffer and goes
    // straight to the device, behind the bytes just flushed.
    if (!m_pending.empty()) {
        if (size_t(m_pending.data() + m_pending.size() - m_putAt) < size_t(length)) {
            flushPending();
            if (m_failed)
                return;
            if (size_t(length) > m_pending.size()) {
                if (!m_failed && m_data.device()->write(data, length) != length)
                    failWrite();
                return;
            }
        }
        std::memcpy(m_putAt, data, size_t(length));
        m_putAt += length;
        return;
    }
    QIODevice *device = m_data.device();
    if (device && device->write(data, length) != length)
        failWrite();
}

void BinaryOutStream::failWrite()
{
    // The status is what close and checkStatus look at; m_failed is the quick test for later
    // values, which putChecked then discards.
    m_data.setStatus(QDataStream::WriteFailed);
    m_failed = true;
    updateRoom();
}

template<class T> Q_NEVER_INLINE OutStream &BinaryOutStream::putNumberChecked(T value)
{
    // Settles the m_encodeHere case here, so putChecked only receives bytes that are already
    // encoded. The 32-bit value 258 becomes 00 00 01 02.
    if (!m_encodeHere)
        return putThroughDataStream(value);
    uchar bytes[sizeof(T)];
    qToBigEndian(value, bytes);
    putChecked(reinterpret_cast<const char *>(bytes), int(sizeof(T)));
    return *this;
}

template<class T> OutStream &BinaryOutStream::putThroughDataStream(const T &value)
{
    // Without this flush the value would land in front of bytes written earlier but still
    // buffered.
    flushPending();
    m_data << value;
    m_failed = m_data.status() != QDataStream::Ok;
    updateRoom();
    return *this;
}

void BinaryOutStream::writeLengthPrefixed(const char *data, quint32 length)
{
    // Three bytes "abc" give 00 00 00 03 61 62 63. Null data is the caller's case, since length 0
    // here means empty.
    putNumber(length);
    if (length)
        put(data, int(length));
}

OutStream &BinaryOutStream::operator<<(qint64 value)
{
    // The overload chosen fixes the width in the stream: a qint16 of -2 takes two bytes, FF FE,
    // while a qint32 of -2 takes four.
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
    // Once dataStream() was handed out, its precision setting decides the width, so no widening is
    // done here.
    if (!m_encodeHere)
        return putThroughDataStream(value);
    return *this << double(value);
}

OutStream &BinaryOutStream::operator<<(double value)
{
    if (!m_encodeHere)
        return putThroughDataStream(value);
    quint64 bits = 0;
    // Copies the bit pattern, so that it can be swapped as an integer: 1.0 is written as 3F F0 and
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
    const quint32 byteLength = quint32(units) * 2u;
    // One test covers length and text, so a string is stored whole or not at all here: "ab" needs
    // 4 + 4 bytes and becomes 00 00 00 04 00 61 00 62.
    if (size_t(m_putEnd - m_putAt) >= sizeof byteLength + byteLength) {
        qToBigEndian(byteLength, m_putAt);
        toBigEndianUnits(value.constData(), units, m_putAt + sizeof byteLength);
        m_putAt += sizeof byteLength + byteLength;
        return *this;
    }
    putStringChecked(value);
    return *this;
}

// In chunks, the length in front of the first: a short string reaches a device in one write.
Q_NEVER_INLINE void BinaryOutStream::putStringChecked(const QString &value)
{
    const int units = value.size();
    const quint32 byteLength = quint32(units) * 2u;
    char chunk[sizeof byteLength + 2 * ChunkUnits];
    qToBigEndian(byteLength, chunk);
    int chunkBytes = int(sizeof byteLength);
    int done = 0;
    // The body runs at least once, so an empty string still writes its length. For 600 units the
    // first pass puts 4 + 1024 bytes and the second the remaining 176, from the start of the
    // chunk.
    do {
        const int part = qMin(ChunkUnits, units - done);
        toBigEndianUnits(value.constData() + done, part, chunk + chunkBytes);
        put(chunk, chunkBytes + part * 2);
        chunkBytes = 0;
        done += part;
    } while (done < units);
}

OutStream &BinaryOutStream::operator<<(const QPoint &value)
{
    // Qt's compound types keep QDataStream's own layout. In a file stream each one costs a flush
    // of whatever is pending.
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

OutStream &BinaryOutStream::operator<<(const QVariant &value)
{
    return putThroughDataStream(value);
}

OutStream &BinaryOutStream::operator<<(const QStringList &value)
{
    if (!m_encodeHere)
        return putThroughDataStream(value);
    // The count is followed by each string in its own form, so null entries survive; an empty list
    // is just four zero bytes.
    putNumber(quint32(value.size()));
    for (const QString &text : value)
        *this << text;
    return *this;
}

void BinaryOutStream::beginType(uint32_t code, bool)
{
    // Checked before anything is written; the cast below would otherwise turn 65537 into 1.
    if (code > 0xFFFFu)
        throw std::runtime_error("Type code " + std::to_string(code) + " does not fit a binary stream");
    putNumber(quint16(code));
}

// A block has no end mark in this encoding.
void BinaryOutStream::endType(uint32_t) { }

void BinaryOutStream::writeRaw(const char *source, uint32_t length)
{
    if (!length)
        return;
    // No flush is needed: dataStream() emptied the buffer when it turned encoding off, and nothing
    // fills it until the next openFile or setDevice.
    if (!m_encodeHere) {
        m_data.writeRawData(source, int(length));
        m_failed = m_data.status() != QDataStream::Ok;
        updateRoom();
        return;
    }
    put(source, int(length));
}

void BinaryOutStream::checkStatus()
{
    // Brings out errors of bytes still buffered before the checks below. For an outside device
    // nothing is thrown; its owner can read the status from dataStream().
    flushPending();
    if (m_device)
        return;
    if (!m_file.isOpen() || m_file.device().failed() || m_data.status() != QDataStream::Ok)
        throw std::runtime_error("Error writing to file");
}
