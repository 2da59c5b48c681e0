#pragma once
// The programs of the command runner run as child processes (QProcess).

#include "hardware/CommandRunner.h"

namespace Hardware {

class ProcessCommandRunner : public CommandRunner
{
public:
    int execute(const QString &program, const QStringList &arguments) override;
    CommandResult run(const QString &program, const QStringList &arguments, int timeoutMs) override;
};

} // namespace Hardware
