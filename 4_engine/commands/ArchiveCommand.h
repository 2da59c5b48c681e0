#pragma once
// The base of every undoable edit of the project: a QUndoCommand whose undo and redo each run the
// command's apply step inside one edit transaction of the current project database.
//
// A command is built with the values it is to put in place, tested once by prepare against the
// committed project (outside any transaction), then pushed on the undo stack, which runs redo at
// once. Subclasses write redoApply and undoApply and may use the three hooks, which read
// lastAction to tell the first execution (0), an undo after a redo (1) and a redo after an undo
// (2).
//
// A step that fails with Archive::archive_exception is rolled back, logged once and marks the
// command obsolete, so the undo stack drops it instead of keeping an entry that holds values
// the project never took. Everything runs on the main thread.
//
// The undo history is bounded in bytes as well as in entries: a command that keeps data the
// project no longer holds (a removed frame's image, say) reports it through heldBytes.

#include <QCoreApplication>
#include <QString>
#include <QUndoCommand>

#include <functional>
#include <optional>

class ArchiveCommand : public QUndoCommand
{
public:
    // Returns the undo text, translated into the current language.
    using TextProvider = std::function<QString()>;

    // What lastAction holds.
    static constexpr int NoActionYet = 0;
    static constexpr int LastActionRedo = 1;
    static constexpr int LastActionUndo = 2;

    ~ArchiveCommand() override;

    void undo() final;
    void redo() final;

    // Called once, by the executor, before the push. True: the command may be pushed. False: it
    // is refused; with error() set the user is told why, without it the refusal is silent.
    virtual bool prepare();

    const std::optional<QString> &error() const { return m_error; }
    int lastAction() const { return m_lastAction; }

    // Sets the command's text again from its text provider (after a change of language).
    void retranslate();
    const TextProvider &textProvider() const { return m_textProvider; }

    // The bytes this command keeps for its undo or redo that the project does not hold (removed
    // objects, frames not yet handed over). 0 for a command that keeps only a few values.
    virtual quint64 heldBytes() const { return 0; }

    // While one lives, undo and redo of every command do nothing at all (no hook, no transaction,
    // lastAction unchanged): the undo history walks through its entries this way to drop the
    // oldest without touching the project.
    class PausedSteps
    {
    public:
        PausedSteps();
        ~PausedSteps();
        PausedSteps(const PausedSteps &) = delete;
        PausedSteps &operator=(const PausedSteps &) = delete;
    };

    // The number of steps of any command that failed so far in this process; the executor
    // compares it around a push to learn whether the first redo failed.
    static unsigned failedStepCount();

protected:
    // Throws std::bad_function_call when textProvider is empty.
    explicit ArchiveCommand(const TextProvider &textProvider, QUndoCommand *parent = nullptr);

    // Called with the calling thread's edit transaction open; database accessors throw
    // Archive::archive_exception on failure.
    virtual void redoApply() = 0;
    virtual void undoApply() = 0;

    // Before the transaction opens.
    virtual void beforeApply() { }
    // After a successful commit, inside the step.
    virtual void afterCommit() { }
    // At the end of every step, also after a failed one.
    virtual void afterApply() { }

    void setError(const QString &text) { m_error = text; }

    // The next value of the process-wide merge id counter (0 first). A mergeable class keeps one
    // in a function-local static of its id():
    //     int id() const override { static const int classId = nextMergeId(); return classId; }
    static int nextMergeId();
    // The same, kept once per class: a mergeable class returns mergeIdOf<ItsClass>() from id().
    template<class Command> static int mergeIdOf()
    {
        static const int classId = nextMergeId();
        return classId;
    }

private:
    void runStep(int action);

    std::optional<QString> m_error;
    TextProvider m_textProvider;
    int m_lastAction = NoActionYet;
};

// A text provider of a fixed English undo text (declared with QT_TRANSLATE_NOOP("QObject", ...)),
// translated in the context "QObject" at every call.
template<const char *Text> QString translatedUndoText()
{
    return QCoreApplication::translate("QObject", Text);
}
