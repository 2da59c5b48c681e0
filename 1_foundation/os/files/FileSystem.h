#pragma once
// File and directory helpers of the OS layer: safe file names, free file and directory names,
// deleting and copying trees, and the texts of file errors. All work on Qt's file classes, report
// failure through their result and never throw. Any thread may call them; they do not lock.
//
// Symbolic links are never followed into: deleting removes the link itself, copying recreates a
// link to a directory as a link, so a tree holding a link to "/" or to its own parent is neither
// emptied outside itself nor copied forever.

#include <QString>

// Replaces every backslash, slash, question mark, vertical bar, asterisk, caret, less-than,
// greater-than, colon and double quote by "_" (one for one), then drops the leading dots, so that
// the result is never a hidden name, "." or "..", and cleaning it again leaves it as it is.
// Changes the name in place and returns it.
QString &sanitiseFileName(QString &name);

// True when the name is one entry directly inside a folder: not empty, no "/" and no NUL, and not
// "." or "..". Names from clients pass this before they are joined to a folder.
bool isPlainFileName(const QString &name);

// True when the name holds a character other than digits, ASCII letters, ".", "_" and "-".
bool hasInvalidFileNameCharacters(const QString &name);
// Replaces every run of such characters by the replacement text, in place.
QString &replaceInvalidFileNameCharacters(QString &name, const QString &replacement);

// A file name (not a path) not yet taken in the directory: baseName + extension, else
// baseName + "(n)" + extension for n = 1, 2, ... The extension gets a leading "." unless it is
// empty or has one. A directory that does not exist makes the first candidate the answer.
QString uniqueFileName(const QString &baseName, const QString &extension, const QString &directory);

// Creates a new directory below parentPath (a null path: the system temporary folder) named
// prefix, else prefix + n for n = 0, 1, 2, ... Returns its absolute path, or a null string when
// it cannot be created.
QString createUniqueDirectory(const QString &prefix, const QString &parentPath = QString());

// Deletes a file, a link or a directory tree (hidden entries included); with contentsOnly a
// directory is emptied and kept. False when nothing exists at the path, when the path is relative
// (refused, and reported as an internal error) or at the first entry that cannot be removed; what
// was removed before stays removed. Permissions are never changed.
bool deletePath(const QString &path, bool contentsOnly = false);

// Copies a file or a directory tree (hidden entries are not copied). An existing destination
// file counts as copied and is kept as it is.
bool copyRecursively(const QString &source, const QString &destination);
// The same, except that a missing source fails and an existing destination file makes the copy
// fail. For a directory source a relative destination is taken relative to the source.
bool copyPath(const QString &source, const QString &destination);

// Flushes a directory's entries (names created, renamed or removed in it) to the disk. False when
// the directory cannot be opened or synced.
bool syncDirectory(const QString &path);

namespace FileUtils {

// The translated text of a QFileDevice::FileError value; "Unknown error" for other values.
QString errorText(int fileError);

} // namespace FileUtils
