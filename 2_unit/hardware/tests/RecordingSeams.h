#pragma once
// A command runner and mounts that record what hardware access asks of them and answer from
// what the test set, for the tests of code that runs programs and mounts file systems.

#include "hardware/CommandRunner.h"
#include "hardware/SystemMounts.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <cerrno>

namespace testing_support {

// Records every command line as one text; the line numbered failAt (from 0) exits with
// failCode, and a program in outputs answers run() with that output.
class RecordingRunner : public Hardware::CommandRunner
{
public:
    int execute(const QString &program, const QStringList &arguments) override
    {
        lines << (QStringList{program} + arguments).join(' ');
        return lines.size() - 1 == failAt ? failCode : 0;
    }
    Hardware::CommandResult run(const QString &program, const QStringList &arguments, int) override
    {
        Hardware::CommandResult result;
        result.exitCode = execute(program, arguments);
        result.started = result.exitCode != NotStarted;
        result.finished = result.started;
        result.standardOutput = outputs.value(program);
        return result;
    }
    QStringList lines;
    int failAt = -1;
    int failCode = 1;
    QMap<QString, QByteArray> outputs;
};

// Records "mount <source> <target> <type> <flags>" and "umount <target>"; a target in
// unmountErrors fails its unmount with that errno, one in mountErrors its mount.
class RecordingMounts : public Hardware::SystemMounts
{
public:
    int mount(const char *source, const char *target, const char *type, unsigned long flags, const void *) override
    {
        lines << QStringLiteral("mount %1 %2 %3 %4").arg(source, target, type).arg(flags);
        return fail(mountErrors.value(target));
    }
    int unmount(const char *target) override
    {
        lines << QStringLiteral("umount %1").arg(target);
        return fail(unmountErrors.value(target));
    }
    QStringList lines;
    QMap<QString, int> mountErrors;
    QMap<QString, int> unmountErrors;

private:
    static int fail(int error)
    {
        if (!error)
            return 0;
        errno = error;
        return -1;
    }
};

} // namespace testing_support
