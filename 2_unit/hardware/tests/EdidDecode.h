#pragma once
// Debian's edid-decode as an independent reader of the EDIDs the toolkit writes.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace edid_decode {

struct Result
{
    bool ran = false; // the program started and ended by itself
    int exitCode = -1; // 0 when it found no failure
    QString output; // standard output and error
};

// Runs edid-decode with the arguments, the input (if any) on its standard input.
Result run(const QStringList &arguments, const QByteArray &input = QByteArray());

// `edid-decode -c` of the EDID bytes; passed when it found no failure.
Result check(const QByteArray &edid);
bool passed(const Result &result);
// The failure messages of a check, without the block and section names.
QStringList failures(const Result &result);

} // namespace edid_decode

// Asserts that edid-decode -c finds no failure in the EDID, and prints its report otherwise.
#define EXPECT_EDID_DECODE_PASSES(edid)                                                                                \
    do {                                                                                                               \
        const edid_decode::Result decoded = edid_decode::check(edid);                                                  \
        EXPECT_TRUE(edid_decode::passed(decoded)) << decoded.output.toStdString();                                     \
    } while (false)
