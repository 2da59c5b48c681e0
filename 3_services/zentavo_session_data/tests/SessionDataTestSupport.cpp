/*
 * Implements the helpers that let tests redirect unit paths and run work in other processes.
 * Programs go through runProgram(), which runShell() and runPython() wrap; in-process work goes
 * through runInChild(), which runUnprivileged() wraps. Failures are reported in the returned
 * struct, whose defaults mean that nothing ran.
 */
#include "SessionDataTestSupport.h"

#include <QDirIterator>
#include <QFile>
#include <QProcess>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace session_data_testing {

UnitRoot::UnitRoot()
{
    // The seams are installed after m_dir exists and, as the later member, are destroyed before
    // it, so paths never point into a deleted folder.
    Hardware::UnitSeams seams;
    seams.roots = Hardware::StorageRoots(m_dir.path());
    m_seams = std::make_unique<Hardware::ScopedUnitSeams>(seams);
}

UnitRoot::~UnitRoot() = default;

QString UnitRoot::path(const QString &unitPath) const
{
    return Hardware::storageRoots().path(unitPath);
}

ProgramRun runProgram(const QString &program, const QStringList &arguments, const QByteArray &input)
{
    ProgramRun run;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted(10000))
        return run;
    run.started = true;
    process.write(input);
    // Closing the channel gives the program end of input; one that reads to the end, such as
    // md5sum, would otherwise wait until the timeout.
    process.closeWriteChannel();
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.output = process.readAll();
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return run;
}

ProgramRun runShell(const QString &commandLine)
{
    return runProgram("/bin/sh", {"-c", commandLine});
}

ProgramRun runPython(const QString &script, const QStringList &arguments)
{
    return runProgram("/usr/bin/python3", QStringList{"-c", script} + arguments);
}

ChildRun runInChild(const std::function<int()> &body)
{
    ChildRun run;
    const pid_t child = ::fork();
    if (child < 0)
        return run;
    if (child == 0) {
        // An exception ends the child with 125. It must not unwind into the copied test runner,
        // and _exit() skips the exit handlers inherited from the parent.
        int code = 125;
        try {
            code = body();
        } catch (...) { }
        ::_exit(code);
    }
    int status = 0;
    // A wait interrupted by a signal is started again.
    while (::waitpid(child, &status, 0) < 0) { }
    if (WIFEXITED(status)) {
        run.exited = true;
        run.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        run.signal = WTERMSIG(status);
    }
    return run;
}

ChildRun runUnprivileged(const std::function<int()> &body)
{
    return runInChild([&body]() {
        // The group must change first: after setuid() the process may no longer change it. Code
        // 124 means the switch failed and the body didn't run.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            return 124;
        return body();
    });
}

void openTreeToAll(const QString &path)
{
    const QFileDevice::Permissions all = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
        QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    // Folders need the execute bits as well, or their entries can't be reached.
    const QFileDevice::Permissions folders =
        all | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    QFile::setPermissions(path, folders);
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString entry = it.next();
        QFile::setPermissions(entry, it.fileInfo().isDir() ? folders : all);
    }
}

} // namespace session_data_testing
