#pragma once
// What Archive::openDatabase attaches a database's file with.

#include "archive/ArchiveTypes.h"
#include "archive/DatabaseCallbacks.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

class ProgressReporter;

namespace Archive {

struct DatabaseFileSettings
{
    // The stream file (its suffix names the encoding) or the directory of array files.
    QString path;
    // The newest stream version the load accepts.
    uint16_t streamVersion = 0;
    // Load the existing file (true) or start a new one there (false).
    bool openExisting = true;
    // Installed into the database when given; not owned.
    const DatabaseCallbacks *callbacks = nullptr;
    // Receives the progress of a load; not owned, may be null.
    ProgressReporter *progress = nullptr;
    // Filled by the load: which arrays were read at which stream version.
    VersionsSeen versionsSeen;
    // In: the bytes the database writes at the head of its files. Out, after a load: the bytes
    // read from the file (the database keeps writing the ones it was attached with).
    QByteArray header;
};

} // namespace Archive
