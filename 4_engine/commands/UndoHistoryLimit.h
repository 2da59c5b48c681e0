#pragma once
// The byte limit of an undo history. Besides the stack's limit in entries, the bytes that its
// commands keep (ArchiveCommand::heldBytes) are bounded: once they exceed the limit, the oldest
// done entries are dropped, one log line for each drop, until the rest fit. The newest done entry
// always stays, and entries that wait for a redo are never dropped (the newer ones build on them).
// Main thread only.

#include <QtGlobal>

class QUndoStack;

// The history of a show may hold a few captured 4K frames, not hundreds.
constexpr quint64 DefaultUndoHistoryByteLimit = quint64(256) << 20;

// The bytes that the commands of the stack keep; entries that are not ArchiveCommands count 0.
quint64 undoHistoryBytes(const QUndoStack &stack);

// Drops the oldest done entries of the stack while its commands keep more than byteLimit bytes,
// without touching the project, and returns how many it dropped. Drops nothing while an entry
// below the newest done one is not an ArchiveCommand (its steps cannot be paused).
int limitUndoHistoryBytes(QUndoStack &stack, quint64 byteLimit);
