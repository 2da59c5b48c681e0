#pragma once
// Writes the text stream encoding (TextStreamFormat.h) to a stream file: the same OutStream
// operations as the binary stream, each value one element named by its registry tag, each
// stored object an element of its class holding its values one level deeper.
//
// The file is saved as the binary stream files are (OutStreamFile): close() puts it in place and
// throws "Error writing to file" when it could not be saved. One thread at a time.

#include "archive/OutStream.h"
#include "archive/OutStreamFile.h"

#include <QTextStream>

#include <deque>

class RenameJournal;

class TextOutStream : public OutStream
{
public:
    explicit TextOutStream(uint16_t version = NewestVersion, bool safeWrite = true);
    ~TextOutStream() override;

    // Starts a new version of the file and writes the declaration, the stream data line (the
    // bytes percent-encoded; none: empty) and the root line with this stream's version. Throws
    // "Unable to open file".
    void open(const QString &path, const QByteArray *streamData = nullptr, RenameJournal *journal = nullptr);
    // Writes the closing root line and saves the file.
    void close() override;

    using OutStream::operator<<;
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

    // Throws the registry's "Bad registry lookup, number %1" for a code without a tag.
    void beginType(uint32_t code, bool hasContent) override;
    void endType(uint32_t code) override;
    // Raw bytes (the bits of a bit vector) as a base64 "QByteArray" element.
    void writeRaw(const char *source, uint32_t length) override;
    // Throws "Error reading from file" (the text stream's one status text) when the file is not
    // open or a write failed.
    void checkStatus() override;

private:
    void writeHeader(const QByteArray *streamData);
    void writeClosing();
    void writeIndent(int level);
    void beginElement(uint32_t code, bool hasContent, const char *attribute);
    void endElement(uint32_t code, const QString &closingTag);
    void writeValue(uint32_t code, const QString &text);
    void writeBase64(uint32_t code, const QByteArray &bytes);

    OutStreamFile m_file;
    QTextStream m_text;
    int m_level = 0;
    // The levels of the open elements that have content of their own.
    std::deque<int> m_contentLevels;
};
