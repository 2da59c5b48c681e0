#pragma once
// The names and paths of the built-in file browser that come from outside: names typed or given
// in a rename, disk names reported by the drive watcher, links found on removable media, and the
// name filters of the file dialogs. Qt Core only; pure functions, any thread.

#include <QString>
#include <QStringList>

namespace FileBrowserPaths {

// The name patterns of a QFileDialog-style filter: only its first ";;" part counts; "Text
// (*.a *.b)" gives the patterns between the parentheses (split at spaces, empty parts dropped),
// anything else is itself the one pattern.
QStringList nameFiltersFromFilter(const QString &filter);

// The name cleaned as a file name (sanitiseFileName) when it then names one entry directly inside
// a folder (not empty, not "." or ".."); else a null string. A name from outside passes this
// before it is joined to a folder, so it never leaves that folder.
QString cleanEntryName(const QString &name);

// True when the path, with its links resolved, is the root or lies below it (the root's links
// resolved too). False when either does not exist.
bool isInsideRoot(const QString &path, const QString &root);

// True when the path equals the root or lies below it, compared on the cleaned texts only.
bool isUnderPath(const QString &path, const QString &root);

} // namespace FileBrowserPaths
