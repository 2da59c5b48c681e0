#pragma once
// Icons made from image files: each existing file together with its double-resolution variant
// (the file of the same directory and base name with "@2x" before the suffix), so that a screen
// scaled above 1.5 draws the larger image. Paths may be Qt resource paths (":/icons/…"). Any
// thread; QIcon is implicitly shared.

#include <QIcon>
#include <QString>
#include <QStringList>

// "dir/name@2x.png" for "dir/name.png"; "name@2x" for a path without suffix.
QString hiDpiFilePath(const QString &path);

// Every path whose file exists, with its double-resolution file where that exists too; missing
// files are skipped, so a list without an existing file gives a null icon.
QIcon iconFromFiles(const QStringList &paths);
