/*
 * Answers command lines from a table of handlers and keeps a history of them; no process is
 * started. Both execute() and run() go through answerFor(), which records the line, lets an
 * injected fault override the answer, and otherwise calls the matching handler. The table and the
 * history share one mutex, which is released before faults are looked at and handlers run.
 */
#include "hardware_simulation/CommandRunner.h"

#include <QFileInfo>

#include <algorithm>

namespace Simulation {

namespace {

QString fileName(const QString &program)
{
    return QFileInfo(program).fileName();
}

} // namespace

QString CommandRunner::CommandLine::text() const
{
    return (QStringList{program} + arguments).join(' ');
}

CommandRunner::CommandRunner(Faults &faults) : m_faults(faults) { }

Hardware::CommandResult CommandRunner::exited(int exitCode, const QByteArray &output)
{
    Hardware::CommandResult result;
    result.started = true;
    result.finished = true;
    result.exitCode = exitCode;
    result.standardOutput = output;
    return result;
}

Hardware::CommandResult CommandRunner::answerFor(const QString &program, const QStringList &arguments)
{
    const QString name = fileName(program);
    Handler handler;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_history.push_back(CommandLine{program, arguments});
        // The search runs from the newest entry back, so a later answer overrides an earlier one.
        // With an answer for all of mount added first and one for the prefix -o second, mount -o
        // ro takes the second and mount /data falls back to the first.
        for (auto entry = m_table.rbegin(); entry != m_table.rend(); ++entry) {
            // mid() gives a shorter list when there are fewer arguments than the prefix has, so
            // such a line does not match; an empty prefix matches any arguments.
            if (entry->program == name && arguments.mid(0, entry->prefix.size()) == entry->prefix) {
                handler = entry->handler;
                break;
            }
        }
    }
    if (const int code = m_faults.take("command." + name.toStdString()))
        return code == NotStarted ? Hardware::CommandResult() : exited(code);
    if (!handler)
        return Hardware::CommandResult();
    // The handler is a copy called without the lock, so it may itself call answer() or history().
    return handler(CommandLine{program, arguments});
}

int CommandRunner::execute(const QString &program, const QStringList &arguments)
{
    const Hardware::CommandResult result = answerFor(program, arguments);
    if (!result.started)
        return NotStarted;
    if (result.crashed)
        return Crashed;
    return result.exitCode;
}

Hardware::CommandResult CommandRunner::run(const QString &program, const QStringList &arguments, int timeoutMs)
{
    (void)timeoutMs;
    return answerFor(program, arguments);
}

void CommandRunner::answer(const QString &program, const QStringList &prefix, Handler handler)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_table.push_back(Entry{fileName(program), prefix, std::move(handler)});
}

void CommandRunner::answer(const QString &program, int exitCode, const QByteArray &output)
{
    answer(program, QStringList(), [exitCode, output](const CommandLine &) { return exited(exitCode, output); });
}

void CommandRunner::removeAnswers(const QString &program)
{
    std::lock_guard<std::mutex> lock(m_lock);
    const QString name = fileName(program);
    m_table.erase(std::remove_if(m_table.begin(), m_table.end(), [&](const Entry &e) { return e.program == name; }),
                  m_table.end());
}

std::vector<CommandRunner::CommandLine> CommandRunner::history() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_history;
}

QStringList CommandRunner::historyText() const
{
    QStringList lines;
    for (const CommandLine &line : history())
        lines << line.text();
    return lines;
}

void CommandRunner::clearHistory()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_history.clear();
}

} // namespace Simulation
