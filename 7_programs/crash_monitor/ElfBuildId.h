#pragma once
// The GNU build identifier of an ELF file (the NT_GNU_BUILD_ID note of a PT_NOTE segment), which
// debuggers match against the module records of a minidump. 64-bit little-endian files only. The
// reader takes any bytes: it checks every offset and size against the file before it reads.
// Any thread.

#include <QByteArray>

class QIODevice;

// Empty when the device holds no such ELF file or no build identifier. The device is open for
// reading and seekable; its position is changed.
QByteArray elfBuildId(QIODevice *device);
// The same for a file on disk.
QByteArray elfBuildId(const QString &path);
