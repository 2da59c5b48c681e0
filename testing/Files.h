#pragma once
// File helpers of the tests: whole-file reads and writes and folder listings.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace testing_support {

// The file's bytes, or "<missing>" when it cannot be read.
QByteArray readFileBytes(const QString &path);
// Writes the bytes, making missing parent folders; false on failure.
bool writeFileBytes(const QString &path, const QByteArray &content = QByteArray("x"));
// Every entry of the folder (hidden ones too), sorted by name.
QStringList folderEntries(const QString &path);

} // namespace testing_support
