#include "commands/UndoHistoryLimit.h"

#include "commands/ArchiveCommand.h"
#include "vortan_core/Log.h"

#include <QUndoStack>

namespace {

const ArchiveCommand *archiveCommandAt(const QUndoStack &stack, int index)
{
    return dynamic_cast<const ArchiveCommand *>(stack.command(index));
}

quint64 heldBytesAt(const QUndoStack &stack, int index)
{
    const ArchiveCommand *command = archiveCommandAt(stack, index);
    return command ? command->heldBytes() : 0;
}

} // namespace

quint64 undoHistoryBytes(const QUndoStack &stack)
{
    quint64 bytes = 0;
    for (int index = 0; index < stack.count(); ++index)
        bytes += heldBytesAt(stack, index);
    return bytes;
}

int limitUndoHistoryBytes(QUndoStack &stack, quint64 byteLimit)
{
    quint64 bytes = undoHistoryBytes(stack);
    const int done = stack.index();
    int dropCount = 0;
    quint64 droppedBytes = 0;
    while (bytes > byteLimit && dropCount < done - 1) {
        const quint64 held = heldBytesAt(stack, dropCount);
        bytes -= held;
        droppedBytes += held;
        ++dropCount;
    }
    if (dropCount == 0)
        return 0;
    for (int index = 0; index < done; ++index) {
        if (!archiveCommandAt(stack, index))
            return 0;
    }

    // The stack deletes an obsolete entry as it steps over it. With the steps paused, walking to
    // the bottom and back up drops the oldest entries and leaves the project as it is; the stack
    // reports the new index when the walk is done.
    for (int index = 0; index < dropCount; ++index)
        const_cast<QUndoCommand *>(stack.command(index))->setObsolete(true);
    {
        ArchiveCommand::PausedSteps paused;
        stack.setIndex(0);
        if (stack.index() != 0) {
            // An open macro keeps the stack where it is: nothing was dropped.
            for (int index = 0; index < dropCount; ++index)
                const_cast<QUndoCommand *>(stack.command(index))->setObsolete(false);
            return 0;
        }
        stack.setIndex(done - dropCount);
    }
    logMessage(
        LogPriorities::Notice, "Undo history over its limit of %llu MiB: dropped the %d oldest entries (%llu bytes)",
        static_cast<unsigned long long>(byteLimit >> 20), dropCount, static_cast<unsigned long long>(droppedBytes));
    return dropCount;
}
