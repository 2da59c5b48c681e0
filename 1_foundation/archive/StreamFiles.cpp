/*
 * Picks the stream class for the requested encoding and opens it. The stream is owned by a
 * unique_ptr before open runs, so if open throws, the stream is destroyed and the caller gets
 * nothing.
 */
#include "archive/StreamFiles.h"

#include "archive/BinaryInStream.h"
#include "archive/BinaryOutStream.h"
#include "archive/TextInStream.h"
#include "archive/TextOutStream.h"

namespace Archive {

std::unique_ptr<OutStream> openOutStreamFile(const QString &path, bool binary, uint16_t version, bool safeWrite,
                                             const QByteArray *userData, RenameJournal *journal)
{
    if (binary) {
        // The version is set at construction because open already writes the header that records
        // it.
        auto stream = std::make_unique<BinaryOutStream>(version, safeWrite);
        stream->open(path, userData, journal);
        return stream;
    }
    auto stream = std::make_unique<TextOutStream>(version, safeWrite);
    stream->open(path, userData, journal);
    return stream;
}

// The encoding is not detected from the file: binary must match the way it was written.
std::unique_ptr<InStream> openInStreamFile(const QString &path, bool binary, uint16_t maxVersion, QByteArray *userData)
{
    if (binary) {
        auto stream = std::make_unique<BinaryInStream>();
        stream->open(path, maxVersion, userData);
        return stream;
    }
    auto stream = std::make_unique<TextInStream>();
    stream->open(path, maxVersion, userData);
    return stream;
}

} // namespace Archive
