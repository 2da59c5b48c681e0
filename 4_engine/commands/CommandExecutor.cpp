#include "commands/CommandExecutor.h"

#include "commands/ArchiveCommand.h"
#include "commands/UndoHistoryLimit.h"
#include "vortan_core/Log.h"
#include "vortan_core/RemoteOperationScope.h"

#include <QUndoStack>

namespace {

CommandExecutor *installedExecutor = nullptr;

} // namespace

CommandExecutor::~CommandExecutor() = default;

CommandExecutor *CommandExecutor::instance()
{
    return installedExecutor;
}

void CommandExecutor::setInstance(CommandExecutor *executor)
{
    installedExecutor = executor;
}

CommandRefusalDisplay::~CommandRefusalDisplay() = default;

UndoStackCommandExecutor::UndoStackCommandExecutor(QUndoStack *stack, CommandRefusalDisplay *display)
    : m_stack(stack), m_display(display), m_historyByteLimit(DefaultUndoHistoryByteLimit)
{ }

bool UndoStackCommandExecutor::executeCommand(std::unique_ptr<ArchiveCommand> &command)
{
    if (!command || !accepted(*command))
        return false;
    return push(command.release());
}

bool UndoStackCommandExecutor::executeUndoCommand(std::unique_ptr<QUndoCommand> &command)
{
    if (!command)
        return false;
    if (auto *archiveCommand = dynamic_cast<ArchiveCommand *>(command.get());
        archiveCommand && !accepted(*archiveCommand))
        return false;
    return push(command.release());
}

bool UndoStackCommandExecutor::accepted(ArchiveCommand &command)
{
    if (command.prepare())
        return true;
    if (const auto &error = command.error()) {
        // A remote client gets the text in its reply; a box would block the remote operation
        // until someone at the unit clicks, and its event loop would run further operations
        // inside this one.
        RemoteOperationScope *remote = RemoteOperationScope::current();
        if (remote)
            remote->addRefusal(*error);
        if (m_display && !remote)
            m_display->showRefusal(command.text(), *error);
        else
            logQString(LogPriorities::Notice, command.text() + QStringLiteral(": ") + *error);
    }
    return false;
}

bool UndoStackCommandExecutor::push(QUndoCommand *command)
{
    // The stack owns the command from here on; it deletes one whose redo failed (obsolete), so
    // the outcome is read from the failure count, not from the command.
    const unsigned failuresBefore = ArchiveCommand::failedStepCount();
    m_stack->push(command);
    const bool succeeded = ArchiveCommand::failedStepCount() == failuresBefore;
    limitUndoHistoryBytes(*m_stack, m_historyByteLimit);
    return succeeded;
}

bool executeCommand(std::unique_ptr<ArchiveCommand> &command)
{
    CommandExecutor *executor = CommandExecutor::instance();
    return executor && executor->executeCommand(command);
}

bool executeCommandAndDispose(std::unique_ptr<QUndoCommand> command)
{
    CommandExecutor *executor = CommandExecutor::instance();
    return executor && executor->executeUndoCommand(command);
}
