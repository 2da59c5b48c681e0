#pragma once
// Reads the text stream encoding (TextStreamFormat.h) from a stream file: the InStream operations
// of the binary stream, each value read from the element its writer made. Elements are matched by
// their tag names; a value element of the wrong kind throws "Tag mismatch when trying to read
// opening tag <expected tag>", malformed numbers "Bad value in text stream", an early end of the
// file "Error reading from file".
//
// One thread at a time.

#include "archive/InStream.h"

#include <QFile>
#include <QString>
#include <QTextDecoder>

#include <memory>

class TextInStream : public InStream
{
public:
    TextInStream();
    ~TextInStream() override;

    // Opens the file and reads its header; the version becomes the file's. Throws "Unable to
    // open file, file doesn't exist", "Unable to open file", "Error file not in valid format",
    // "Error file version information not present", or version_exception ("File version too
    // new") when the file is newer than maxVersion. The stream data of the header is decoded into
    // streamData when given.
    void open(const QString &path, uint16_t maxVersion, QByteArray *streamData = nullptr);
    void close();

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
    // Raw bytes written by TextOutStream::writeRaw; the element must hold exactly length bytes.
    void readRaw(char *destination, uint32_t length) override;
    // The code of the next element, left unread; the registry's "Bad registry lookup, string %1"
    // for an unknown tag.
    uint16_t peekType() override;
    // Throws "Error reading from file" when the file is not open or could not be read.
    void checkStatus() override;
    // An upper bound of the bytes left, for checkCount.
    uint64_t bytesLeft() const override;

private:
    void readHeader(QByteArray *streamData);
    // The next character, or a null character at the end of the data.
    bool nextChar(QChar &c);
    bool fillBuffer();
    QString readLine();
    // The next tag's text between "<" and ">", read ahead into the pending tag when peeked.
    QString readTag();
    QString takeTag();
    QString readElementText();
    QString readValue(uint32_t code);
    // Splits an element's text at commas into exactly count parts.
    QStringList readParts(uint32_t code, int count);
    QByteArray readBytes(uint32_t code);
    [[noreturn]] void tagMismatch(uint32_t code) const;

    QFile m_file;
    std::unique_ptr<QTextDecoder> m_decoder;
    QString m_buffer;
    int m_position = 0;
    bool m_readFailed = false;
    // A tag read ahead by peekType (or while looking for the end of a string list).
    QString m_pendingTag;
    bool m_hasPendingTag = false;
    // The attributes of the element opened last.
    QString m_openAttributes;
};
