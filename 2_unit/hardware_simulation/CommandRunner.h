#pragma once
// The simulated unit's programs: every command line is recorded and answered from a table, and
// nothing is ever started on the host. A program is looked up by its file name ("mount" for
// "/bin/mount"); among the entries whose argument prefix matches, the latest added answers. A
// command line without an answer counts as a program that could not be started.
//
// Fault point: "command.<program>" (the file name): the command ends with the injected value as
// its exit code; CommandRunner::NotStarted makes it fail to start.
//
// Threads: any thread may call; handlers run on the caller's thread, without the runner's lock.

#include "hardware/CommandRunner.h"
#include "hardware_simulation/Faults.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <mutex>
#include <vector>

namespace Simulation {

class CommandRunner : public Hardware::CommandRunner
{
public:
    struct CommandLine
    {
        QString program; // as the caller gave it
        QStringList arguments;
        // The program and its arguments separated by blanks.
        QString text() const;
    };
    using Handler = std::function<Hardware::CommandResult(const CommandLine &)>;

    explicit CommandRunner(Faults &faults);

    int execute(const QString &program, const QStringList &arguments) override;
    Hardware::CommandResult run(const QString &program, const QStringList &arguments, int timeoutMs) override;

    // Answers the program's command lines that begin with the arguments of prefix.
    void answer(const QString &program, const QStringList &prefix, Handler handler);
    // Answers every command line of the program with an exit code and standard output.
    void answer(const QString &program, int exitCode, const QByteArray &output = QByteArray());
    void removeAnswers(const QString &program);

    // Every command line, in order, answered or not.
    std::vector<CommandLine> history() const;
    QStringList historyText() const;
    void clearHistory();

    // A finished command with that exit code and output.
    static Hardware::CommandResult exited(int exitCode, const QByteArray &output = QByteArray());

private:
    struct Entry
    {
        QString program;
        QStringList prefix;
        Handler handler;
    };

    Hardware::CommandResult answerFor(const QString &program, const QStringList &arguments);

    Faults &m_faults;
    mutable std::mutex m_lock;
    std::vector<Entry> m_table;
    std::vector<CommandLine> m_history;
};

} // namespace Simulation
