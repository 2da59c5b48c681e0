#pragma once
// Binary streams over byte arrays, for the archive tests and the fuzz targets (no test framework
// needed).

#include "archive/BinaryInStream.h"
#include "archive/BinaryOutStream.h"

#include <QBuffer>
#include <QByteArray>

#include <functional>

namespace archive_test {

// The bytes a writer produces on a binary stream attached to a buffer.
inline QByteArray writtenBytes(const std::function<void(OutStream &)> &writer, uint16_t version = 0xFFFF)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    BinaryOutStream out(version);
    out.setDevice(&buffer);
    writer(out);
    return data;
}

// A binary in-stream reading a copy of the given bytes.
class BytesInStream
{
public:
    explicit BytesInStream(const QByteArray &data, uint16_t version = 0xFFFF) : m_data(data), m_buffer(&m_data)
    {
        m_buffer.open(QIODevice::ReadOnly);
        m_stream.setDevice(&m_buffer);
        m_stream.setVersion(version);
    }
    BinaryInStream &stream() { return m_stream; }
    qint64 position() const { return m_buffer.pos(); }

private:
    QByteArray m_data;
    QBuffer m_buffer;
    BinaryInStream m_stream;
};

} // namespace archive_test
