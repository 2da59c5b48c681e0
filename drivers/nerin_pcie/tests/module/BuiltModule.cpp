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

QString BuiltModule::koPath()
{
    QString path = QDir::cleanPath(besideTests(QStringLiteral(NERIN_MODULE_FROM_TESTS)));
    return QFileInfo::exists(path) ? path : QString();
}

QString BuiltModule::program(const QString &name)
{
    QString found = QStandardPaths::findExecutable(name);
    if (found.isEmpty())
        found = QStandardPaths::findExecutable(name, {"/usr/sbin", "/sbin", "/usr/bin"});
    return found;
}

QString BuiltModule::missingReason()
{
    if (kernelRelease().isEmpty())
        return "no kernel build tree was found at configuration (install linux-headers-amd64)";
    if (koPath().isEmpty())
        return "the kernel module was not built";
    return {};
}
