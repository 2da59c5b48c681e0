#pragma once
// Results of the synchronisation steps and of a whole synchronisation. The numbers travel as the
// status of the answering side's replies.

namespace Comm {

enum SyncResult : int {
    SyncDone = 0,
    // A local slot changed between the first and the second step.
    SyncLocalChanged = 1,
    // The answering side found one of its slots older than it had reported.
    SyncRemoteWentBack = 2,
    // No answer, replication stopped, sending off, or a malformed answer.
    SyncNoAnswer = 3,
    // The answering side could not apply (or refused) the objects sent to it.
    SyncRemoteFailed = 4,
    // No controller for the database, or the answering side's objects could not be applied here.
    SyncLocalFailed = 5,
};

} // namespace Comm
