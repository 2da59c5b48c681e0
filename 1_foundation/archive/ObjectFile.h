#pragma once
// One stored object alone in a stream file: the header, then an "ArchiveFileObjectPtr" block
// holding the object element. Failures are reported only by the results.

#include "archive/ObjectHandle.h"

#include <QString>

#include <cstdint>

namespace Archive {

// Writes a new stream file (binary, or text when binary is false) with the given stream version,
// flushed and synced on close. False on any stream failure.
bool writeObjectFile(const ConstObjectPtr &object, const QString &path, bool binary, uint16_t version);
// Reads it back; an empty handle when the path is not a regular file, the file is newer than
// maxVersion or any read fails. A file holding the "NULL" element also gives an empty handle.
ConstObjectPtr readObjectFile(const QString &path, bool binary, uint16_t maxVersion);

} // namespace Archive
