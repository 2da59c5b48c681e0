#include "commands/ArchiveCommand.h"

#include "command_helpers/StepCommitActions.h"

#include "archive/ArchiveException.h"
#include "archive/EditTransaction.h"
#include "vortan_core/Log.h"

namespace {

// Main thread only, like everything the commands do.
int mergeIdCounter = 0;
unsigned failedSteps = 0;
int pausedStepScopes = 0;

QString checkedText(const ArchiveCommand::TextProvider &textProvider)
{
    if (!textProvider)
        throw std::bad_function_call();
    return textProvider();
}

} // namespace

ArchiveCommand::ArchiveCommand(const TextProvider &textProvider, QUndoCommand *parent)
    : QUndoCommand(checkedText(textProvider), parent), m_textProvider(textProvider)
{ }

ArchiveCommand::~ArchiveCommand() = default;

bool ArchiveCommand::prepare()
{
    return true;
}

void ArchiveCommand::undo()
{
    runStep(LastActionUndo);
}

void ArchiveCommand::redo()
{
    runStep(LastActionRedo);
}

void ArchiveCommand::runStep(int action)
{
    if (pausedStepScopes > 0)
        return;
    beforeApply();
    try {
        // What the apply step leaves for after the commit (state outside the database, records
        // of what it did) is dropped when the step fails.
        StepCommitActions commitActions;
        Archive::EditTransaction transaction;
        if (action == LastActionRedo)
            redoApply();
        else
            undoApply();
        transaction.commit();
        commitActions.run();
        afterCommit();
    } catch (const Archive::archive_exception &failure) {
        // The transaction has been aborted, so the project is as before the step. The command
        // cannot stand for an edit that did not happen: the stack drops it.
        ++failedSteps;
        logMessage(LogPriorities::Error, "Edit '%s' failed on %s: %s", qUtf8Printable(text()),
                   action == LastActionRedo ? "redo" : "undo", failure.what());
        setObsolete(true);
    }
    afterApply();
    m_lastAction = action;
}

void ArchiveCommand::retranslate()
{
    setText(m_textProvider());
}

ArchiveCommand::PausedSteps::PausedSteps()
{
    ++pausedStepScopes;
}

ArchiveCommand::PausedSteps::~PausedSteps()
{
    --pausedStepScopes;
}

unsigned ArchiveCommand::failedStepCount()
{
    return failedSteps;
}

int ArchiveCommand::nextMergeId()
{
    return mergeIdCounter++;
}
