#pragma once
// Reads the binary stream encoding (BinaryStreamFormat.h) from a stream file, from bytes in
// memory (a packet's payload) or from an outside device (a buffer holding a message). Unlike a
// bare QDataStream it never hands out zeros for data that is not there: a read past the end,
// corrupt data and counts larger than the bytes left throw std::runtime_error. Only bytes given
// to setBytes may be read with zeros past their end instead (setZerosPastEnd). Variants are read
// by VariantReader, which says which types are read and the rule every reader of outside data
// follows.
//
// A file (up to 1 GiB) is read whole into memory when opened. Numbers, flags, strings, byte arrays and type
// codes are decoded straight from the bytes in memory (the file's, bytes given to setBytes, or an
// outside QBuffer's, whose position follows every value read and so costs a seek per value); the
// other values, and any other outside device, go through QDataStream.
//
// One thread at a time.

#include "archive/InStream.h"

#include <QBuffer>
#include <QByteArray>
#include <QDataStream>
#include <QFile>
#include <QtEndian>

class QIODevice;

class BinaryInStream : public InStream
{
public:
    BinaryInStream();
    ~BinaryInStream() override;

    // Opens a stream file and reads its header; the version becomes the file's. Throws
    // "Unable to open file, file doesn't exist", "Unable to open file", "Error file not in valid
    // format", or version_exception when the file is newer than maxVersion. The user data of the
    // header is copied into userData when given.
    void open(const QString &path, uint16_t maxVersion, QByteArray *userData = nullptr);
    // Reads from an outside device (not owned, must outlive the stream) instead of a file; no
    // header is read and the version stays as set.
    void setDevice(QIODevice *device);
    // Reads a stream held in memory (a packet's payload, a file's bytes) as an opened file's bytes
    // are read, from a shared copy of bytes; no header is read and the version stays as set. It
    // counts as an outside device: isOpen is true and close leaves it.
    void setBytes(const QByteArray &bytes);
    // For bytes given to setBytes (a packet's payload, whose older senders send fewer fields):
    // a read past their end gives what a bare data stream gives there (numbers 0, empty strings,
    // byte arrays and lists, default values of the other types) instead of throwing. A tag read
    // there is 0, so a type block still fails; corrupt data and lengths or counts larger than the
    // bytes left still throw. Off by default; kept across setBytes.
    void setZerosPastEnd(bool zeros);
    void close();

    // Floats are read as 8-byte doubles unless switched to single precision (old streams).
    void setFloatingPointPrecision(QDataStream::FloatingPointPrecision precision);
    QDataStream::FloatingPointPrecision floatingPointPrecision() const;
    // The data stream under this stream, for a reader of its own: from then on every value goes
    // through it, until the next open or setDevice.
    QDataStream &dataStream();
    // Its device and status only.
    const QDataStream &dataStream() const { return m_data; }

    using InStream::operator>>;
    bool isOpen() const override;
    InStream &operator>>(qint64 &value) override;
    InStream &operator>>(qint32 &value) override;
    InStream &operator>>(qint16 &value) override;
    InStream &operator>>(qint8 &value) override;
    InStream &operator>>(quint64 &value) override;
    InStream &operator>>(quint32 &value) override;
    InStream &operator>>(quint16 &value) override;
    InStream &operator>>(quint8 &value) override;
    InStream &operator>>(float &value) override;
    InStream &operator>>(double &value) override;
    InStream &operator>>(bool &value) override;
    InStream &operator>>(QString &value) override;
    InStream &operator>>(QPoint &value) override;
    InStream &operator>>(QPointF &value) override;
    InStream &operator>>(QByteArray &value) override;
    InStream &operator>>(QUuid &value) override;
    InStream &operator>>(QDateTime &value) override;
    InStream &operator>>(QDate &value) override;
    InStream &operator>>(QTime &value) override;
    InStream &operator>>(QRect &value) override;
    InStream &operator>>(QRectF &value) override;
    InStream &operator>>(QSize &value) override;
    InStream &operator>>(QSizeF &value) override;
    InStream &operator>>(QVariant &value) override;
    InStream &operator>>(QStringList &value) override;

    uint32_t beginType(uint32_t code) override;
    void endType(uint32_t code) override;
    void readRaw(char *destination, uint32_t length) override;
    // At the end of the data: 0.
    uint16_t peekType() override;
    // Throws "Error reading from file" when reading a file that is not open or reports an error.
    // Final: peekType skips it where it has nothing to ask.
    void checkStatus() final;
    uint64_t bytesLeft() const override;

private:
    // The strings decoded from memory that are kept for their repeats: how many, and the longest.
    static constexpr int KeptStrings = 4;
    static constexpr quint32 KeptStringBytes = 64;
    // A slot takes every new string until it missed this many times in a row, then every
    // RefreshEvery-th.
    static constexpr quint32 RefreshedMisses = 8;
    static constexpr quint32 RefreshEvery = 16;

    template<class T> InStream &readValue(T &value);
    // A fixed-size big-endian number, straight from bytes in memory when they hold it, else by
    // readNumberChecked.
    template<class T> InStream &readNumber(T &value)
    {
        if (m_fastEnd - m_position >= qint64(sizeof(T))) {
            value = qFromBigEndian<T>(m_fastData + m_position);
            m_position += qint64(sizeof(T));
            return *this;
        }
        return readNumberChecked(value);
    }
    template<class T> InStream &readNumberChecked(T &value);
    // The next length bytes in memory, consumed; throws as a failed read of the data stream would.
    const char *take(quint32 length)
    {
        if (m_fastEnd - m_position >= qint64(length)) {
            const char *at = m_fastData + m_position;
            m_position += length;
            return at;
        }
        return takeChecked(length);
    }
    const char *takeChecked(quint32 length);
    [[noreturn]] void failShortRead();
    // Values are decoded from memory and the floating-point setting is the encoding's own.
    bool decodesFloats() const { return m_view && m_doublePrecision; }
    // The read position is m_position (a file's bytes, or an outside buffer within OneValue), not
    // the device's.
    bool holdsPosition() const;
    // Before and after a value read through the data stream while the position is held here.
    void syncBeforeDataStream();
    void syncAfterDataStream();
    class OneValue
    {
    public:
        explicit OneValue(BinaryInStream &in);
        ~OneValue();
        OneValue(const OneValue &) = delete;
        OneValue &operator=(const OneValue &) = delete;

    private:
        BinaryInStream &m_in;
    };
    // Throws when the data stream has run past the end or met corrupt data.
    void throwOnFailedRead();
    // Leaves the file, the bytes or the outside device read so far.
    void detach();
    // The data stream in the encoding's settings, its status cleared.
    void resetDecoding();
    // Decodes m_bytes from its start, straight from memory.
    void decodeBytes();
    // Sets m_fastData and m_fastEnd after m_view or m_failed changed.
    void updateFastPath();
    void readHeader(QByteArray *userData);
    void readStringList(QStringList &value);
    template<class List, class ReadElement>
    void readCountedList(List &list, uint64_t minimumBytesEach, ReadElement readElement);
    QString readString();
    // Throws for a length that cannot be a value's: beyond an int, or beyond the bytes left.
    // Bytes in memory that hold the length answer at once; any other length takes the full checks.
    void checkLength(quint32 length) const
    {
        if (qint64(length) > m_fastEnd - m_position)
            checkLengthFully(length);
    }
    void checkLengthFully(quint32 length) const;
    // A string of byteLength bytes at source, decoded from memory: the one decoded last with the
    // same bytes when there is one, else a new one, which is kept for the next.
    QString decodeString(const char *source, quint32 byteLength);
    // Reads length bytes into the buffer that resize(size) makes room for and returns.
    template<class Resize> void readLengthPrefixed(quint32 length, Resize resize);

    QFile m_file;
    // The outside device, or &m_memory for bytes given to setBytes.
    QIODevice *m_device = nullptr;
    QDataStream m_data;
    // A file's bytes after its header (or the bytes given to setBytes), and the buffer the data
    // stream reads them through.
    QByteArray m_bytes;
    QBuffer m_memory;
    // Where values are decoded from: &m_memory (position m_position), an outside QBuffer (its own
    // position), or null (through the data stream).
    QBuffer *m_view = nullptr;
    qint64 m_position = 0;
    // While values are decoded from m_bytes and no read has failed: its bytes and their count.
    // Otherwise m_fastEnd is -1, so that no length passes the one comparison of the fast paths.
    const char *m_fastData = nullptr;
    qint64 m_fastEnd = -1;
    // Depth of OneValue scopes.
    int m_nesting = 0;
    // Reads past the end of bytes in memory give zeros (setZerosPastEnd), from this buffer.
    bool m_zerosPastEnd = false;
    QByteArray m_zeros;
    bool m_doublePrecision = true;
    // The data stream's status is not Ok (kept here, read for every value).
    bool m_failed = false;
    qint64 m_fileSize = 0;
    // The file is open and was read whole without an error (checkStatus has nothing to ask it).
    bool m_fileRead = false;
    // Strings decoded from memory, one per slot chosen by their length, kept with a copy of their
    // bytes: the objects of an array repeat names and texts, and a repeat shares the string kept
    // (one allocation less per object) instead of making its own.
    struct DecodedString
    {
        quint32 byteLength = 0;
        // Strings of this slot's lengths decoded since its last repeat.
        quint32 misses = 0;
        char bytes[KeptStringBytes];
        QString text;
    };
    DecodedString m_decoded[KeptStrings];
};
