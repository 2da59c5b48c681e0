#include "BuiltModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString BuiltModule::kernelRelease()
{
    return QStringLiteral(NERIN_KERNEL_RELEASE);
}

QString BuiltModule::besideTests(const QString &name)
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(name);
}

QString BuiltModule::koPath(const QString &module)
{
    QString fromTests;
    if (module == "nerin_pcie")
        fromTests = QStringLiteral(NERIN_PCIE_MODULE_FROM_TESTS);
    else if (module == "nerin_swd")
        fromTests = QStringLiteral(NERIN_SWD_MODULE_FROM_TESTS);
    if (fromTests.isEmpty())
        return {};
    QString path = QDir::cleanPath(besideTests(fromTests));
    return QFileInfo(path).isFile() ? path : QString();
}

QString BuiltModule::program(const QString &name)
{
    QString found = QStandardPaths::findExecutable(name);
    if (found.isEmpty())
        found = QStandardPaths::findExecutable(name, {"/usr/sbin", "/sbin", "/usr/bin"});
    return found;
}

QString BuiltModule::missingReason(const QString &module)
{
    if (kernelRelease().isEmpty())
        return "no kernel build tree was found at configuration (install linux-headers-amd64)";
    if (koPath(module).isEmpty())
        return "the kernel module " + module + " was not built";
    return {};
}
