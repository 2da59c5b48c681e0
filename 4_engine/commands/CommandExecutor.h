#pragma once
// Where commands enter the undo stack: the application object's executor. The process has one
// executor, installed by whoever owns the undo stack; executeCommand and
// executeCommandAndDispose reach it. Main thread only.

#include <QString>

#include <memory>

class ArchiveCommand;
class PlatformDefinition;
class QUndoCommand;
class QUndoStack;

class CommandExecutor
{
public:
    virtual ~CommandExecutor();

    // Prepares the command and, when it is accepted, takes it out of the pointer and pushes it.
    // Returns true when it was pushed and its first redo succeeded. A refused command stays in
    // the pointer.
    virtual bool executeCommand(std::unique_ptr<ArchiveCommand> &command) = 0;
    // The same for a command typed as QUndoCommand; one that is not an ArchiveCommand has no
    // prepare step and is pushed as it is.
    virtual bool executeUndoCommand(std::unique_ptr<QUndoCommand> &command) = 0;
    // The definition of the current platform configuration, empty when there is none.
    virtual std::shared_ptr<const PlatformDefinition> platformDefinition() const = 0;

    // The installed executor, null when none is (not owned).
    static CommandExecutor *instance();
    static void setInstance(CommandExecutor *executor);
};

// Tells the user why a command was refused: a modal message box on the unit, a record in tests.
class CommandRefusalDisplay
{
public:
    virtual ~CommandRefusalDisplay();
    virtual void showRefusal(const QString &title, const QString &message) = 0;
};

// The executor over one QUndoStack. Without a refusal display, refusals are only logged; inside a
// RemoteOperationScope they are logged and handed to the scope, never displayed. After each push
// the history is held to its byte limit (UndoHistoryLimit.h).
class UndoStackCommandExecutor : public CommandExecutor
{
public:
    // Neither is owned; both must outlive the executor.
    explicit UndoStackCommandExecutor(QUndoStack *stack, CommandRefusalDisplay *display = nullptr);

    bool executeCommand(std::unique_ptr<ArchiveCommand> &command) override;
    bool executeUndoCommand(std::unique_ptr<QUndoCommand> &command) override;
    std::shared_ptr<const PlatformDefinition> platformDefinition() const override { return m_platform; }
    void setPlatformDefinition(std::shared_ptr<const PlatformDefinition> platform) { m_platform = std::move(platform); }
    void setHistoryByteLimit(quint64 byteLimit) { m_historyByteLimit = byteLimit; }

private:
    bool accepted(ArchiveCommand &command);
    bool push(QUndoCommand *command);

    QUndoStack *m_stack;
    CommandRefusalDisplay *m_display;
    std::shared_ptr<const PlatformDefinition> m_platform;
    quint64 m_historyByteLimit;
};

// Hand the command to the installed executor; false when none is installed. executeCommand
// empties the pointer only when the command was taken; executeCommandAndDispose destroys a
// command that was refused.
bool executeCommand(std::unique_ptr<ArchiveCommand> &command);
bool executeCommandAndDispose(std::unique_ptr<QUndoCommand> command);
