/*
 * Opens binary archive streams on a path and hands them over through the general stream
 * interfaces. A request for text throws before any stream is made, so the path is not touched. The
 * writer takes its version when constructed, the reader its highest version when opened.
 */
#include "archive/StreamFiles.h"

#include "archive/BinaryInStream.h"
#include "archive/BinaryOutStream.h"

#include <stdexcept>

namespace Archive {

namespace {

[[noreturn]] void noTextStreams()
{
    throw std::runtime_error("Text streams are not available");
}

} // namespace

std::unique_ptr<OutStream> openOutStreamFile(const QString &path, bool binary, uint16_t version, bool safeWrite,
                                             const QByteArray *userData)
{
    if (!binary)
        noTextStreams();
    auto stream = std::make_unique<BinaryOutStream>(version, safeWrite);
    // If open throws, the unique_ptr frees the stream and the caller receives nothing.
    stream->open(path, userData);
    return stream;
}

std::unique_ptr<InStream> openInStreamFile(const QString &path, bool binary, uint16_t maxVersion, QByteArray *userData)
{
    if (!binary)
        noTextStreams();
    auto stream = std::make_unique<BinaryInStream>();
    stream->open(path, maxVersion, userData);
    return stream;
}

} // namespace Archive
