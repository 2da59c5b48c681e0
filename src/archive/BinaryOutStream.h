#pragma once
// Writes the binary stream encoding (BinaryStreamFormat.h) to a stream file, with its header, or
// to an outside device (a buffer for a packet), without one.
//
// One thread at a time.

#include "archive/OutStream.h"

#include "archive/OutStreamFile.h"

#include <QDataStream>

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

    QDataStream &dataStream() { return m_data; }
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

    OutStreamFile m_file;
    QIODevice *m_device = nullptr;
    QDataStream m_data;
};
