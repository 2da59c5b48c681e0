#pragma once
// Reads the binary stream encoding (BinaryStreamFormat.h) from a stream file or from an outside
// device (a buffer holding a packet). Unlike a bare QDataStream it never hands out zeros for data
// that is not there: a read past the end, corrupt data and counts larger than the bytes left
// throw std::runtime_error. Variants are read by VariantReader, which says which types are read
// and the rule every reader of outside data follows.
//
// One thread at a time.

#include "archive/InStream.h"

#include <QDataStream>
#include <QFile>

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
    void close();

    // Floats are read as 8-byte doubles unless switched to single precision (old streams).
    void setFloatingPointPrecision(QDataStream::FloatingPointPrecision precision);
    QDataStream::FloatingPointPrecision floatingPointPrecision() const;
    QDataStream &dataStream() { return m_data; }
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
    void checkStatus() override;
    uint64_t bytesLeft() const override;

private:
    template<class T> InStream &readValue(T &value);
    // Throws when the data stream has run past the end or met corrupt data.
    void throwOnFailedRead();
    void readHeader(QByteArray *userData);
    void readStringList(QStringList &value);
    template<class List, class ReadElement>
    void readCountedList(List &list, uint64_t minimumBytesEach, ReadElement readElement);
    QString readString();
    // Reads length bytes into the buffer that resize(size) makes room for and returns.
    template<class Resize> void readLengthPrefixed(quint32 length, Resize resize);

    QFile m_file;
    QIODevice *m_device = nullptr;
    QDataStream m_data;
    qint64 m_fileSize = 0;
};
