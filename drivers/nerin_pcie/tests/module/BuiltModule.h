#pragma once
// Where the build put the kernel modules and the programs that the module tests run.

#include <QString>

class BuiltModule
{
public:
    // The kernel release that the modules are built for; empty when no kernel build tree was
    // found at configuration.
    static QString kernelRelease();
    // The file of a module ("nerin_pcie", "nerin_swd"), empty when it was not built.
    static QString koPath(const QString &module);
    // A file beside the test program.
    static QString besideTests(const QString &name);
    // A program on PATH or in the system folders, empty when there is none.
    static QString program(const QString &name);
    // "why" when a module is missing, else empty.
    static QString missingReason(const QString &module);
};
