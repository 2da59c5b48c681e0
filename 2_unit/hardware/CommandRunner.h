#pragma once
// How hardware access runs the programs of the appliance image ("ip", "tc", "ifconfig", "hdparm",
// "mkfs.ext4", "date", "hwclock", "modprobe", "/bin/mount", "/bin/umount", "/usr/bin/find", and
// "reboot" or "shutdown"): either run and wait for the exit code, or start with a bounded wait and
// take the standard output. Any thread may call; each call blocks until its program has ended or
// its wait is over.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace Hardware {

struct CommandResult
{
    bool started = false; // false when the program could not be started
    bool finished = false; // it ended within the wait (a normal exit or a crash)
    bool crashed = false;
    int exitCode = -1; // meaningful after a normal exit
    QByteArray standardOutput;

    bool succeeded() const { return finished && !crashed && exitCode == 0; }
};

class CommandRunner
{
public:
    static constexpr int NotStarted = -2;
    static constexpr int Crashed = -1;

    virtual ~CommandRunner() = default;

    // Runs the program and waits for it without a bound: its exit code, Crashed or NotStarted (the
    // results of QProcess::execute). Its output goes to the unit's own standard output.
    virtual int execute(const QString &program, const QStringList &arguments) = 0;
    // Starts the program and waits at most timeoutMs for it to end; one that is still running then
    // is killed and reported as not finished. Standard output is captured, standard error passed on.
    virtual CommandResult run(const QString &program, const QStringList &arguments, int timeoutMs) = 0;
};

} // namespace Hardware
