#pragma once
// The redo/undo/redo test of undoable commands, shared by the test programs of the command
// libraries.
//
// A row sets up the project, runs its commands through the installed executor and says what must
// happen: pushed (leaving a number of undo entries, fewer when commands merge), refused (with the
// text the user is shown, or silently), or a database failure injected into the last command's
// redo or undo. Whatever the outcome, the project snapshot is compared at every step: after the
// run, undo gives the state from before, redo the state of the first redo (under the same ids),
// undo again the state from before; a refused or failed step leaves the state as it was. The
// object events the application object would see are recorded per step.
//
// Rows are plain values, so a table of them reads as the list of cases:
//
//     runRows({
//         {"hdr off", {}, {make<SetHdrEnabledCommand>(false)}, pushed(),
//          [] { EXPECT_FALSE(canvas().hdrEnabled); }},
//         {"hdr unchanged", {}, {make<SetHdrEnabledCommand>(true)}, refused()},
//         {"failing", {}, {make<SetHdrEnabledCommand>(false)}, failedRedo()},
//     });
//
// Main thread only.

#include "commands/ArchiveCommand.h"
#include "commands/CommandExecutor.h"

#include "zentavo_objects/ColourPreset.h"
#include "zentavo_objects/FixTemplateKey.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include "archive/ArchiveException.h"
#include "os/util/Bitvector.h"

#include <QObject>
#include <QString>
#include <QTranslator>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace command_test {

// Every committed object of every array of the current database, each as its id and its object
// element, written by the text stream, without the slot's sequence number and stamp (which change
// with every commit, also one that puts the old object back). The text stream writes reals in
// their shortest exact form, so equal text is equal state; as a string, a failure shows the diff.
using ProjectSnapshot = std::string;
ProjectSnapshot snapshotProject();

// Which steps of a command built for a failure row meet a database failure. The failure comes
// after the command's own edits, so the rollback has something to take back.
struct InjectedFailure
{
    bool redo = false;
    bool undo = false;
};

// Thrown by an injected failure: an ordinary database error.
Archive::archive_exception injectedDatabaseError();

template<class Command> class FailingCommand final : public Command
{
public:
    template<class... Args>
    explicit FailingCommand(const InjectedFailure *failure, Args &&...args)
        : Command(std::forward<Args>(args)...), m_failure(failure)
    { }

protected:
    void redoApply() override
    {
        Command::redoApply();
        if (m_failure->redo)
            throw injectedDatabaseError();
    }
    void undoApply() override
    {
        Command::undoApply();
        if (m_failure->undo)
            throw injectedDatabaseError();
    }

private:
    const InjectedFailure *m_failure;
};

// Builds a row's command; with a failure switch, the failing form of it.
using CommandFactory = std::function<std::unique_ptr<ArchiveCommand>(const InjectedFailure *)>;

// The factory of Command(args...); the arguments are copied into it.
template<class Command, class... Args> CommandFactory make(Args... args)
{
    return [=](const InjectedFailure *failure) -> std::unique_ptr<ArchiveCommand> {
        if (failure)
            return std::make_unique<FailingCommand<Command>>(failure, args...);
        return std::make_unique<Command>(args...);
    };
}

// A command whose redo and undo are the given edits, for rows that test helpers which run inside
// a command's transaction.
class EditStepCommand : public ArchiveCommand
{
public:
    EditStepCommand(std::function<void()> redo, std::function<void()> undo,
                    const QString &text = QStringLiteral("Edit Step"));

protected:
    void redoApply() override { m_redo(); }
    void undoApply() override { m_undo(); }

private:
    std::function<void()> m_redo;
    std::function<void()> m_undo;
};

// What a row's run must end in.
struct Outcome
{
    enum class Kind { Pushed, Refused, FailedRedo, FailedUndo };
    Kind kind = Kind::Pushed;
    // Pushed: the undo entries the commands leave; -1: one per command.
    int entries = -1;
    // Refused: the text shown to the user (title " | " message); none for a silent refusal.
    std::optional<std::string> shown;
};
// Every command is pushed; `entries` entries remain (fewer when they merge), -1: one each.
Outcome pushed(int entries = -1);
// The last command is refused (the earlier ones pushed), silently or with the text shown.
Outcome refused();
Outcome refused(const std::string &title, const std::string &message);
// The last command's first redo, or its first undo, meets a database failure.
Outcome failedRedo();
Outcome failedUndo();

struct CommandRow
{
    CommandRow(std::string name, std::function<void()> setup, std::vector<CommandFactory> commands, Outcome outcome,
               std::function<void()> predicate = {}, std::optional<std::string> undoText = std::nullopt,
               std::optional<std::vector<std::string>> events = std::nullopt)
        : name(std::move(name)),
          setup(std::move(setup)),
          commands(std::move(commands)),
          outcome(std::move(outcome)),
          predicate(std::move(predicate)),
          undoText(std::move(undoText)),
          events(std::move(events))
    { }

    std::string name;
    // Committed edits before the commands (the row's own project state); may be empty.
    std::function<void()> setup;
    std::vector<CommandFactory> commands;
    Outcome outcome;
    // Checks of the state after the commands, run after the first redo and after the redo that
    // follows the undo; may be empty.
    std::function<void()> predicate;
    // The undo text of the newest entry, when given.
    std::optional<std::string> undoText;
    // When given: every object event of the row, in order, each as "<step> <kind> <array> <ids>"
    // (steps "redo", "undo", "redo again", "undo again"; kinds "created", "removed",
    // "left group", "recorded", "applied"; ids as "{1,2}").
    std::optional<std::vector<std::string>> events;
};

// The undo stack, the executor and the event recorder of a harness run, installed while the
// object lives.
class CommandHarness : public CommandRefusalDisplay
{
public:
    CommandHarness();
    ~CommandHarness() override;
    CommandHarness(const CommandHarness &) = delete;
    CommandHarness &operator=(const CommandHarness &) = delete;

    QUndoStack &stack() { return m_stack; }
    UndoStackCommandExecutor &executor() { return m_executor; }

    // Runs the row on the current project and leaves the stack empty.
    void run(const CommandRow &row);

    // The refusals shown so far, as "title | message".
    const std::vector<std::string> &shownRefusals() const { return m_shown; }
    void showRefusal(const QString &title, const QString &message) override;

private:
    class EventRecorder;

    QUndoStack m_stack;
    UndoStackCommandExecutor m_executor{&m_stack, this};
    std::unique_ptr<EventRecorder> m_recorder;
    std::vector<std::string> m_shown;
};

// A small project (the project arrays with the panel, layer, template state, seam item and live-control value
// arrays): two
// panel templates and a root-node template (keys of maker 0x1A2) with the fixture and group usage
// trackers; six fixtures, three in group A on layer 1, two in group B on layer 2, one root node
// in neither group on layer 1; three presets: the edit preset (colour with an override and gains
// for group A, placements of both groups), preset 1 (colour defaults and a placement of group B)
// and preset 2 (only the placement of group A), numbered 1 and 2 in the preset directory; the
// canvas (1920x1080 at 50 Hz) and the video properties.
class SmallProject : public object_test::ProjectTestDatabase
{
public:
    SmallProject();

    static constexpr FixTemplateKey panelKey{1, 3, 0x1A2};
    static constexpr FixTemplateKey otherPanelKey{2, 3, 0x1A2};
    static constexpr FixTemplateKey rootKey{3, 3, 0x1A2};

    Archive::ObjectId panelTemplate = Archive::INVALID_OBJECT;
    Archive::ObjectId otherPanelTemplate = Archive::INVALID_OBJECT;
    Archive::ObjectId rootTemplate = Archive::INVALID_OBJECT;
    Archive::ObjectId groupA = Archive::INVALID_OBJECT;
    Archive::ObjectId groupB = Archive::INVALID_OBJECT;
    Archive::ObjectId firstLayer = Archive::INVALID_OBJECT;
    Archive::ObjectId secondLayer = Archive::INVALID_OBJECT;
    // Group A's, then group B's, then the root node.
    std::vector<Archive::ObjectId> fixtures;
    Archive::ObjectId firstPreset = Archive::INVALID_OBJECT;
    Archive::ObjectId secondPreset = Archive::INVALID_OBJECT;
};

// A test fixture with a harness and a project from makeProject (made again for every row that
// runRows runs, so each row starts from the same state).
class CommandHarnessTest : public ::testing::Test
{
protected:
    void SetUp() override { m_project = makeProject(); }
    void TearDown() override
    {
        harness.stack().clear();
        m_project.reset();
    }

    // The project; the default is the small project.
    virtual std::unique_ptr<object_test::ProjectTestDatabase> makeProject();
    // Called with a row's project set up, before its first command.
    virtual void beforeCommands() { }

    void runRows(const std::vector<CommandRow> &rows);
    // The row on a project made for it.
    void runRow(const CommandRow &row);

    object_test::ProjectTestDatabase &project() const { return *m_project; }
    // The same, for a fixture that keeps the default makeProject.
    SmallProject &smallProject() const { return static_cast<SmallProject &>(*m_project); }

private:
    std::unique_ptr<object_test::ProjectTestDatabase> m_project;

protected:
    // Declared after the project, so that its stack goes first.
    CommandHarness harness;
};

// A factory that hands over one command built beforehand (not for failure rows).
CommandFactory once(std::unique_ptr<ArchiveCommand> command);

// Builds the translation of a .ts file (a path from the test's folder) with lrelease
// (qttools5-dev-tools) into the folder; returns the .qm's path, empty when lrelease is not
// installed (the caller skips) or the build failed (reported as a test failure).
QString buildTestTranslation(const QString &tsPath, const QString &folder);

// Translates every text of the context "QObject" as "[de] <source>", so that a test sees that a
// command's text goes through the translation there, whatever translations the tree holds.
class MarkingTranslator : public QTranslator
{
public:
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *sourceText, const char *disambiguation = nullptr,
                      int n = -1) const override;
};

// Each command's text after a retranslation under the marking translator ("[de] " and the
// text), then after one without it (the text).
void expectRetranslated(const std::vector<std::pair<std::unique_ptr<ArchiveCommand>, std::string>> &commands);

// The set of the ids.
Bitvector idSet(std::initializer_list<quint32> ids);

// Runs the edit in one committed transaction of the current database.
void commitEdit(const std::function<void()> &edit);

// A copy of the committed edit preset's colour part (a default one when there is none).
ColourPreset committedColour();
// Commits the change of the edit preset's colour part.
void editColour(const std::function<void(ColourPreset &)> &change);

} // namespace command_test
