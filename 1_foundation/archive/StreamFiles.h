#pragma once
// Opens stream files of either encoding, for the code that chooses the encoding at run time
// (single-object files, array files). Failures throw std::runtime_error as the streams do.
// Close an out-stream to learn whether its file was saved (destroying it saves too, silently).

#include "archive/InStream.h"
#include "archive/OutStream.h"

#include <QByteArray>
#include <QString>

#include <memory>

class RenameJournal;

namespace Archive {

// Starts a new version of the file and writes its header; close() puts it in place.
std::unique_ptr<OutStream> openOutStreamFile(const QString &path, bool binary, uint16_t version, bool safeWrite,
                                             const QByteArray *userData = nullptr, RenameJournal *journal = nullptr);
// Opens the file and reads its header; version_exception when it is newer than maxVersion.
std::unique_ptr<InStream> openInStreamFile(const QString &path, bool binary, uint16_t maxVersion,
                                           QByteArray *userData = nullptr);
} // namespace Archive
