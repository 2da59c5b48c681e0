#pragma once
// Writes the binary stream encoding (BinaryStreamFormat.h) to a stream file, with its header, or
// to an outside device (a buffer for a packet), without one.
//
// Numbers, flags, strings, byte arrays and type codes are encoded here, not by QDataStream (whose
// per-value device write was most of a stream's cost), into the same bytes. A file stream collects
// them in a buffer of its own that reaches the file when it fills, on checkStatus, close and
// dataStream(); an outside device gets every value as it is written, since its owner may read it
// while the stream is still attached.
//
// One thread at a time.

#include "archive/OutStream.h"

#include "archive/OutStreamFile.h"

#include <QDataStream>
#include <QtEndian>

#include <cstring>
#include <vector>

class RenameJournal;

class QIODevice;

class BinaryOutStream : public OutStream
{
public:
    explicit BinaryOutStream(uint16_t version = NewestVersion, bool safeWrite = true);
    ~BinaryOutStream() override;

    // Starts a new version of the file (see OutStreamFile: the old one stays until close) and
    // writes the header with this stream's version and the user data (none: a null byte array).
    // Throws "Unable to open file".
    void open(const QString &path, const QByteArray *userData = nullptr, RenameJournal *journal = nullptr);
    // Writes to an outside device (not owned, must outlive the stream) instead of a file; no
    // header is written.
    void setDevice(QIODevice *device);
    // Puts the file in place, flushed and synced to disk with its folder; throws "Error writing
    // to file" when it could not be saved, the old file then being intact. Every file is saved
    // this way, whatever safeWrite says. A stream on an outside device does nothing. The
    // destructor closes too, but cannot report a failure (see OutStreamFile).
    void close() override;

    // The data stream under this stream, for a writer that puts a header of its own in front:
    // what was written through this stream is handed to the device first. Write through the data
    // stream before writing through this stream again, never interleaved with a reference kept.
    QDataStream &dataStream();
    // Its device and status only.
    const QDataStream &dataStream() const { return m_data; }

    using OutStream::operator<<;
    // The file is open for writing (an outside device does not count).
    bool isOpen() const override;
    OutStream &operator<<(qint64 value) override;
    OutStream &operator<<(qint32 value) override;
    OutStream &operator<<(qint16 value) override;
    OutStream &operator<<(qint8 value) override;
    OutStream &operator<<(quint64 value) override;
    OutStream &operator<<(quint32 value) override;
    OutStream &operator<<(quint16 value) override;
    OutStream &operator<<(quint8 value) override;
    OutStream &operator<<(float value) override;
    OutStream &operator<<(double value) override;
    OutStream &operator<<(bool value) override;
    OutStream &operator<<(const QString &value) override;
    OutStream &operator<<(const QPoint &value) override;
    OutStream &operator<<(const QPointF &value) override;
    OutStream &operator<<(const QByteArray &value) override;
    OutStream &operator<<(const QUuid &value) override;
    OutStream &operator<<(const QDateTime &value) override;
    OutStream &operator<<(const QDate &value) override;
    OutStream &operator<<(const QTime &value) override;
    OutStream &operator<<(const QRect &value) override;
    OutStream &operator<<(const QRectF &value) override;
    OutStream &operator<<(const QSize &value) override;
    OutStream &operator<<(const QSizeF &value) override;
    OutStream &operator<<(const QVariant &value) override;
    OutStream &operator<<(const QStringList &value) override;

    void beginType(uint32_t code, bool hasContent) override;
    void endType(uint32_t code) override;
    void writeRaw(const char *source, uint32_t length) override;
    // Throws "Error writing to file" when writing a file that is not open or reports an error.
    void checkStatus() override;

protected:
    // Starts a new version of the file without writing a header.
    void openFile(const QString &path, RenameJournal *journal = nullptr);

private:
    void writeHeader(const QByteArray *userData);
    // Hands one encoded value to the buffer (file) or the device; nothing after a failed write,
    // as QDataStream does.
    void put(const char *data, int length)
    {
        if (size_t(m_putEnd - m_putAt) >= size_t(length)) {
            std::memcpy(m_putAt, data, size_t(length));
            m_putAt += length;
            return;
        }
        putChecked(data, length);
    }
    void putChecked(const char *data, int length);
    // A string that does not fit the buffer's room, or any string for an outside device.
    void putStringChecked(const QString &value);
    // A number big-endian, straight into the buffer when it has room.
    template<class T> OutStream &putNumber(T value)
    {
        if (size_t(m_putEnd - m_putAt) >= sizeof(T)) {
            qToBigEndian(value, m_putAt);
            m_putAt += sizeof(T);
            return *this;
        }
        return putNumberChecked(value);
    }
    template<class T> OutStream &putNumberChecked(T value);
    // Sets m_putEnd after the buffer, m_failed or m_encodeHere changed.
    void updateRoom();
    // Written by QDataStream: what is buffered goes first.
    template<class T> OutStream &putThroughDataStream(const T &value);
    // Writes the buffer out; a short write fails the data stream's status.
    void flushPending();
    void failWrite();
    void writeLengthPrefixed(const char *data, quint32 length);

    OutStreamFile m_file;
    QIODevice *m_device = nullptr;
    QDataStream m_data;
    // The encoded bytes of a file stream not yet handed to the file: those before m_putAt.
    std::vector<char> m_pending;
    char *m_putAt = nullptr;
    // The end of the room the fast paths may fill: the buffer's end while values are encoded here
    // into it and no write has failed, else m_putAt, so that every value takes the checked path.
    // Never before m_putAt.
    char *m_putEnd = nullptr;
    // Values are encoded here; false once dataStream() was handed out, whose settings may then
    // differ from the encoding's, until the next open or setDevice.
    bool m_encodeHere = true;
    // The data stream's status is not Ok (kept here, read for every value).
    bool m_failed = false;
};
