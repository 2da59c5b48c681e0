#pragma once
// Makes a save of many files into one folder all-or-nothing, also across a crash or a power loss:
// the new files (or whole new sub-folders) are first written as durable temporaries; commit then
// writes a small durable journal naming the renames and removals to make, makes them, syncs the
// folders and removes the journal. A journal on disk is the point of no return: recover() finishes
// the renames it names (every file it names is already durable) before the folder is read again.
// Before the journal is in place nothing the readers know has changed.
//
// Paths are inside the journal's folder (a relative one is taken from the current folder when
// staged); the journal holds them relative to it, and commit refuses a path outside it. Renames are
// made in the order staged, then the removals. A rename's source must not lie inside
// a file or folder that an earlier rename moves. One thread at a time.

#include <QString>

#include <vector>

class RenameJournal
{
public:
    enum class Result {
        // Nothing the readers know changed; the staged temporaries are removed.
        NotWritten,
        Written,
        // The journal is on disk but its renames or syncs did not all succeed: the next recover()
        // finishes them (the folder then holds the new files), and until then the folder must not
        // be read without it.
        Pending,
    };

    // The journal is the file `name` in `folder`.
    RenameJournal(const QString &folder, const QString &name);
    // Removes the temporaries of a journal that was not committed.
    ~RenameJournal();
    RenameJournal(const RenameJournal &) = delete;
    RenameJournal &operator=(const RenameJournal &) = delete;

    // Moves the finished temporary file or folder to the target on commit. A folder target that
    // exists must first be staged away (to a temporaryPathFor name) and listed for removal.
    void stage(const QString &temporary, const QString &target);
    // Removes the file or folder tree on commit, after the renames.
    void addRemoval(const QString &path);
    bool isEmpty() const { return m_plan.renames.empty() && m_plan.removals.empty(); }

    // Finishes a journal an earlier cut save left first (NotWritten when that fails).
    Result commit();
    // For temporaries staged inside a folder that is itself a temporary, staged as a whole in
    // another journal: makes the renames now, without a journal or syncs of its own (the other
    // journal's commit syncs the folder). False at the first failure.
    bool moveInTemporaryFolder();
    QString errorString() const { return m_error; }

    // Finishes the journal `name` a cut save left in the folder and removes it. True when there
    // was none or it is now finished; false, with the error, when it cannot be read or finished.
    static bool recover(const QString &folder, const QString &name, QString *error = nullptr);
    // Removes the temporary files and folders ("*.XXXXXX.tmp") that a cut save left in the folder
    // and in its sub-folders. Call after recover() succeeded.
    static void removeLeftovers(const QString &folder);
    // Removes a file, or a folder with everything in it, through FileCalls. True when nothing is
    // left at the path.
    static bool removeTree(const QString &path);

private:
    // What a staged file was when the journal was written: its size and time survive the rename.
    struct Staged
    {
        static Staged of(const QString &path);
        // Whether the file at the path may be the staged one (any entry, for a folder).
        bool mayBe(const QString &path) const;

        bool known = false;
        qint64 size = 0;
        qint64 modifiedS = 0;
    };
    struct Rename
    {
        QString from;
        QString to;
        Staged staged;
    };
    struct Plan
    {
        std::vector<Rename> renames;
        std::vector<QString> removals;
    };
    // Which renames of a cut save were made. False with the error when a staged file is gone but
    // not at its target.
    static bool findMade(const Plan &plan, std::vector<bool> &made, QString &error);
    // Makes the renames not yet made in order, syncs the folders, removes, removes the journal.
    // False with the error at the first failure.
    static bool carryOut(const QString &journalPath, const Plan &plan, const std::vector<bool> &made, QString &error);
    void removeTemporaries();

    QString m_folder;
    QString m_journalPath;
    Plan m_plan;
    bool m_committed = false;
    QString m_error;
};
