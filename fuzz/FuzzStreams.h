#pragma once
// Binary streams over byte arrays at the project's stream version, for the targets and their
// seeds.

#include "archive/BinaryInStream.h"
#include "archive/BinaryOutStream.h"
#include "zentavo_objects/ProjectStreamVersion.h"

#include <QBuffer>
#include <QByteArray>

#include <functional>

namespace fuzz {

// The bytes a writer puts on a binary stream.
inline QByteArray writtenBytes(const std::function<void(OutStream &)> &writer)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    BinaryOutStream out(ProjectStreamVersion);
    out.setDevice(&buffer);
    writer(out);
    return data;
}

// A binary in-stream reading a copy of the bytes.
class BytesInStream
{
public:
    explicit BytesInStream(const QByteArray &data, uint16_t version = ProjectStreamVersion)
        : m_data(data), m_buffer(&m_data)
    {
        m_buffer.open(QIODevice::ReadOnly);
        m_stream.setDevice(&m_buffer);
        m_stream.setVersion(version);
    }
    BinaryInStream &stream() { return m_stream; }

private:
    QByteArray m_data;
    QBuffer m_buffer;
    BinaryInStream m_stream;
};

} // namespace fuzz
