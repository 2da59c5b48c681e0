#pragma once
// Where the build put the kernel module and the programs that the module tests run.

#include <QString>

class BuiltModule
{
public:
    // The kernel release that the module is built for; empty when no kernel build tree was
    // found at configuration.
    static QString kernelRelease();
    // The module file, empty when it was not built.
    static QString koPath();
    // A file beside the test program.
    static QString besideTests(const QString &name);
    // A program on PATH or in the system folders, empty when there is none.
    static QString program(const QString &name);
    // "why" when the module is missing, else empty.
    static QString missingReason();
};
