#pragma once
// Helpers of the session data tests: a simulated unit's file system in a temporary folder, real
// programs (tar, bsdtar, xmllint, Python) run on the files, and work run in a forked child that
// may kill itself or drop root.

#include "hardware/UnitSeams.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace session_data_testing {

// Every unit path ("/mnt", "/data", "/tmp", ...) below a fresh temporary folder while it lives.
class UnitRoot
{
public:
    UnitRoot();
    ~UnitRoot();

    bool isValid() const { return m_dir.isValid(); }
    // The host path of a unit path.
    QString path(const QString &unitPath) const;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<Hardware::ScopedUnitSeams> m_seams;
};

struct ProgramRun
{
    bool started = false;
    int exitCode = -1;
    QByteArray output; // standard output and error together
};

// Runs the program (with stdin fed from input) and waits up to 60 s.
ProgramRun runProgram(const QString &program, const QStringList &arguments, const QByteArray &input = QByteArray());
// Runs a shell command line through /bin/sh -c.
ProgramRun runShell(const QString &commandLine);
// Runs a Python script with /usr/bin/python3 (Debian's, with its modules).
ProgramRun runPython(const QString &script, const QStringList &arguments = {});

struct ChildRun
{
    bool exited = false;
    int exitCode = -1;
    int signal = 0;
};

// Runs the body in a forked child and waits for it; the child's exit code is what the body
// returns. The body must not use gtest assertions.
ChildRun runInChild(const std::function<int()> &body);
// The same, with the child's user and group changed to nobody first when the process runs as
// root, so that file permissions hold for it. Files it must reach have to be open to all.
ChildRun runUnprivileged(const std::function<int()> &body);

// Makes the tree open to every user (folders 0777, files 0666), so an unprivileged child can use it.
void openTreeToAll(const QString &path);

} // namespace session_data_testing
