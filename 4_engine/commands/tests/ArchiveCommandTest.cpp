/*
 * Checks how undoable commands behave between an undo stack and a database that holds one small
 * probe object. The test commands swap the probe's value with their own, so the committed value
 * shows which steps took effect, while a journal records the hooks around each step. The fixture
 * installs an executor that pushes accepted commands on its stack, reports refusals to a recording
 * display and can limit the bytes the history keeps. The tests drive redo, undo, merging, refusal,
 * failure and the dropping of old entries, and compare value, stack and journal after them.
 */
#include "commands/ArchiveCommand.h"
#include "commands/CommandExecutor.h"
#include "commands/UndoHistoryLimit.h"
#include "commands/tests/CommandHarness.h"

#include "archive/ArchiveException.h"
#include "archive/tests/DatabaseTestSupport.h"
#include "commands/ArchiveObjectEvent.h"
#include "testing/LogCapture.h"

#include <QCoreApplication>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using archive_test::ContentArray;
using archive_test::ProbeObject;

// What the commands of one test did, in order.
using Journal = std::vector<std::string>;

// The test's stand-in for the project: one probe object whose value the commands swap.
qint32 committedValue(Archive::ObjectId id)
{
    // For an object that is gone valueOf answers -1, which the creation test and the event
    // recorder rely on.
    return archive_test::valueOf(Archive::getObject(ContentArray, id));
}

// A swap command as the value families write it: one function serves redo and undo. When
// failNext is set, the next step swaps and then meets a database failure.
class SwapValueCommand : public ArchiveCommand
{
public:
    // The text provider keeps the pointer, not a copy of the text, so the text has to outlive the
    // command. The callers here pass string literals.
    SwapValueCommand(Archive::ObjectId objectId, qint32 value, Journal *journal, const char *text = "Set Value")
        : ArchiveCommand([text] { return QCoreApplication::translate("QObject", text); }),
          m_objectId(objectId),
          m_value(value),
          m_journal(journal)
    { }

    // Works for one step only: swap() clears it as it reads it, so the step after a failed one
    // runs normally.
    bool failNext = false;
    qint32 heldValue() const { return m_value; }

protected:
    void redoApply() override { swap(); }
    void undoApply() override { swap(); }
    void beforeApply() override { note("before"); }
    void afterCommit() override { note("commit"); }
    void afterApply() override { note("after"); }

private:
    // Runs inside the transaction of the surrounding step, and a throw from here makes that step
    // fail. After a normal run probe and command have traded values: with 1 committed and 5 held,
    // 5 is committed and 1 is held.
    void swap()
    {
        const Archive::ObjectPtr edited = Archive::editObject(ContentArray, m_objectId);
        auto *probe = edited.as<ProbeObject>();
        std::swap(probe->value, m_value);
        if (std::exchange(failNext, false)) {
            // The transaction refuses the edit; what the swap did to the held value must not stay.
            std::swap(probe->value, m_value);
            throw Archive::archive_exception(27, 0, ContentArray, m_objectId);
        }
    }
    // Adds the hook's name and the last action as a number: 0 before any step, 1 after a redo, 2
    // after an undo. Since the number changes only at the end of a step, the hooks of an undo that
    // follows a redo record 1.
    void note(const char *hook)
    {
        if (m_journal)
            m_journal->push_back(std::string(hook) + ':' + std::to_string(lastAction()));
    }

    Archive::ObjectId m_objectId;
    // The value to put in place at the next step: the new one before a redo, the former one before
    // an undo.
    qint32 m_value;
    // Not owned, and null when the test does not look at the hooks.
    Journal *m_journal;
};

// Two mergeable classes: runs of one class merge, the classes never merge with each other.
template<int Family> class MergingSwapCommand : public SwapValueCommand
{
public:
    using SwapValueCommand::SwapValueCommand;
    // Each Family is a class of its own with its own static, so it draws one number at its first
    // call and keeps it. Commands of two families therefore differ in id, and the stack does not
    // offer them to each other for merging.
    int id() const override
    {
        static const int classId = nextMergeId();
        return classId;
    }
    // The command on top keeps the oldest value; the newest is already in place.
    bool mergeWith(const QUndoCommand *) override { return true; }
};

// Refuses in prepare, with or without a text for the user.
class RefusingCommand : public SwapValueCommand
{
public:
    // The value 99 must never reach the database; seeing it there would mean that a refused
    // command ran.
    RefusingCommand(Archive::ObjectId objectId, std::optional<QString> reason)
        : SwapValueCommand(objectId, 99, nullptr, "Refused Edit"), m_reason(std::move(reason))
    { }
    bool prepare() override
    {
        // An error text is set only when there is a reason. An empty optional stands for a silent
        // refusal, which is not the same as a refusal with an empty text.
        if (m_reason)
            setError(*m_reason);
        return false;
    }

private:
    std::optional<QString> m_reason;
};

// Creates one probe and announces it as the creating commands do.
class CreateProbeCommand : public ArchiveCommand
{
public:
    CreateProbeCommand() : ArchiveCommand([] { return QStringLiteral("Create Probe"); }) { }
    // Set by the first redo through addObject; before that it names no object.
    Archive::ObjectId createdId = Archive::INVALID_OBJECT;

protected:
    void redoApply() override
    {
        // Nothing is held before the first undo, so the first redo adds a new probe. Later redos
        // restore the removed object instead, since adding again would not bring it back under its
        // old id.
        if (!m_removed) {
            Archive::addObject(ContentArray, createdId, Archive::ObjectPtr(archive_test::probe(7)));
        } else {
            Archive::restoreObject(ContentArray, m_removed);
        }
    }
    void undoApply() override
    {
        // The object has to be fetched before it is removed, because the next redo restores it
        // from this pointer.
        m_removed = Archive::getObject(ContentArray, createdId);
        Archive::removeObject(ContentArray, m_removed);
    }
    void beforeApply() override
    {
        // This hook runs before redos as well; a last action of redo means that the coming step is
        // the undo. Sending the event here, and not after the commit, lets a listener still read
        // the object.
        if (lastAction() == LastActionRedo) {
            ObjectRemovedEvent event(ContentArray, createdId);
            QCoreApplication::sendEvent(QCoreApplication::instance(), &event);
        }
    }
    void afterCommit() override
    {
        // The last action is not updated until the step ends, so it is still NoActionYet during
        // the first redo and only then. Waiting for the commit means that a listener finds the new
        // object in the database.
        if (lastAction() == NoActionYet) {
            ObjectCreatedEvent event(ContentArray, createdId);
            QCoreApplication::sendEvent(QCoreApplication::instance(), &event);
        }
    }

private:
    Archive::ConstObjectPtr m_removed;
};

class RecordingDisplay : public CommandRefusalDisplay
{
public:
    void showRefusal(const QString &title, const QString &message) override
    {
        // Title and message are joined into one string, so a test can compare both at once, as in
        // "Refused Edit | Too many fixtures".
        shown.push_back(title.toStdString() + " | " + message.toStdString());
    }
    std::vector<std::string> shown;
};

// Records the object events the application object would see, with whether the object still
// existed when the event arrived.
class EventRecorder : public QObject
{
public:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Other events of the application object pass through here too; they get a null kind and
        // are not recorded.
        const char *kind = event->type() == ObjectCreatedEvent::eventType() ? "created"
            : event->type() == ObjectRemovedEvent::eventType()              ? "removed"
                                                                            : nullptr;
        if (kind) {
            const auto *objectEvent = static_cast<ArchiveObjectEvent *>(event);
            const Archive::ObjectId id = objectEvent->singleSelectedId();
            // Presence is judged by the value: an object that is gone reads as -1, so this works
            // only for probes with a value of 0 or more.
            const bool present = archive_test::valueOf(Archive::getObject(ContentArray, id)) >= 0;
            // The event type is tested first because the cast is valid only for a created event.
            const bool flagged =
                event->type() == ObjectCreatedEvent::eventType() && static_cast<ObjectCreatedEvent *>(event)->flag;
            events.push_back(std::string(kind) + (present ? ":present" : ":absent") + (flagged ? ":flag" : ""));
        }
        // False lets the event go on to the application object; the recorder only listens.
        return false;
    }
    std::vector<std::string> events;
};

class ArchiveCommandTest : public archive_test::DatabaseTest
{
protected:
    // The base class comes first because databaseId is used right after it. Each test then starts
    // with one committed probe of value 1 and an installed executor.
    void SetUp() override
    {
        DatabaseTest::SetUp();
        Archive::setCurrentDatabaseId(databaseId);
        objectId = addCommitted({1})[0];
        CommandExecutor::setInstance(&executor);
    }
    // The stack is cleared before the base class tears down, so commands that still hold archive
    // objects are destroyed while the database is in place.
    void TearDown() override
    {
        CommandExecutor::setInstance(nullptr);
        stack.clear();
        DatabaseTest::TearDown();
    }

    // Pushes through the installed executor; returns what executeCommand answered.
    template<class Command> bool execute(std::unique_ptr<Command> command)
    {
        // executeCommand takes a reference to a base class pointer and leaves a refused command in
        // it. Here that pointer is local, so a command that was not taken ends with this function.
        std::unique_ptr<ArchiveCommand> pointer = std::move(command);
        return executeCommand(pointer);
    }

    Archive::ObjectId objectId = Archive::INVALID_OBJECT;
    QUndoStack stack;
    RecordingDisplay display;
    // Holds the addresses of the stack and the display and so is declared after them: members are
    // destroyed in reverse order, which ends the executor first.
    UndoStackCommandExecutor executor{&stack, &display};
    Journal journal;
};

TEST_F(ArchiveCommandTest, ASwapCommandRedoesUndoesAndRedoesThroughTheStack)
{
    ASSERT_TRUE(execute(std::make_unique<SwapValueCommand>(objectId, 5, &journal)));
    EXPECT_EQ(stack.count(), 1);
    EXPECT_EQ(committedValue(objectId), 5);
    stack.undo();
    EXPECT_EQ(committedValue(objectId), 1);
    stack.redo();
    EXPECT_EQ(committedValue(objectId), 5);
    // Three hooks for each of the three steps. The numbers are the action before the step: 0 for
    // none, 1 for the redo, 2 for the undo.
    const Journal expected{"before:0", "commit:0", "after:0",  "before:1", "commit:1",
                           "after:1",  "before:2", "commit:2", "after:2"};
    EXPECT_EQ(journal, expected) << "hooks in order; lastAction is written at the end of each step";
    EXPECT_EQ(stack.text(0).toStdString(), "Set Value");
}

TEST_F(ArchiveCommandTest, AnEmptyTextProviderThrowsBeforeAnythingExists)
{
    // Calling an empty std::function throws, so the exception shows that the constructor already
    // asks the provider for the text.
    struct Bare : ArchiveCommand
    {
        Bare() : ArchiveCommand(TextProvider()) { }
        void redoApply() override { }
        void undoApply() override { }
    };
    EXPECT_THROW(Bare(), std::bad_function_call);
}

TEST_F(ArchiveCommandTest, RefusalsLeaveTheCommandWithTheCallerAndShowOnlyATextGiven)
{
    struct Case
    {
        std::optional<QString> reason;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {std::nullopt, {}},
        {QStringLiteral("Too many fixtures"), {"Refused Edit | Too many fixtures"}},
    };
    for (const Case &c : cases) {
        display.shown.clear();
        std::unique_ptr<ArchiveCommand> command = std::make_unique<RefusingCommand>(objectId, c.reason);
        EXPECT_FALSE(executeCommand(command));
        EXPECT_NE(command, nullptr) << "the caller keeps a refused command";
        EXPECT_EQ(display.shown, c.shown);
        EXPECT_EQ(stack.count(), 0);
        EXPECT_EQ(committedValue(objectId), 1);
        // The disposing form also answers false. It stands after the checks on the display, and
        // the next case starts with a cleared list, so whatever it shows is not counted.
        EXPECT_FALSE(executeCommandAndDispose(std::make_unique<RefusingCommand>(objectId, c.reason)));
    }
}

TEST_F(ArchiveCommandTest, WithoutAnExecutorNothingIsPushed)
{
    // Undoes the fixture's installation for this test. Having no executor is treated like a
    // refusal: the answer is false and the caller keeps the command.
    CommandExecutor::setInstance(nullptr);
    std::unique_ptr<ArchiveCommand> command = std::make_unique<SwapValueCommand>(objectId, 5, nullptr);
    EXPECT_FALSE(executeCommand(command));
    EXPECT_NE(command, nullptr);
    EXPECT_EQ(committedValue(objectId), 1);
}

TEST_F(ArchiveCommandTest, ExecuteCommandAndDisposePushesAnAcceptedCommand)
{
    EXPECT_TRUE(executeCommandAndDispose(std::make_unique<SwapValueCommand>(objectId, 8, nullptr)));
    EXPECT_EQ(stack.count(), 1);
    EXPECT_EQ(committedValue(objectId), 8);
}

TEST_F(ArchiveCommandTest, ARunOfOneMergeableClassIsOneUndoStep)
{
    // The first command swaps 1 for 5 and holds 1. The second puts 6 in place and is merged away,
    // then the third does the same with 7. Undo swaps 7 with the held 1, and redo swaps them back.
    ASSERT_TRUE(execute(std::make_unique<MergingSwapCommand<0>>(objectId, 5, nullptr)));
    ASSERT_TRUE(execute(std::make_unique<MergingSwapCommand<0>>(objectId, 6, nullptr)));
    ASSERT_TRUE(execute(std::make_unique<MergingSwapCommand<0>>(objectId, 7, nullptr)));
    EXPECT_EQ(stack.count(), 1);
    EXPECT_EQ(committedValue(objectId), 7);
    stack.undo();
    EXPECT_EQ(committedValue(objectId), 1) << "the value from before the first command";
    stack.redo();
    EXPECT_EQ(committedValue(objectId), 7) << "the value of the last command";
}

TEST_F(ArchiveCommandTest, TwoMergeableClassesNeverMergeAndTakeIdsInTurn)
{
    // Families 1 and 2 appear in no other test, so neither class has drawn its number yet. That
    // makes the order of the two id() calls below decide who gets the lower one.
    MergingSwapCommand<1> first(objectId, 5, nullptr);
    MergingSwapCommand<2> second(objectId, 6, nullptr);
    const int firstId = first.id();
    EXPECT_EQ(second.id(), firstId + 1) << "the next class asked takes the next number";
    EXPECT_EQ(first.id(), firstId) << "a class keeps its number";
    // -1 is the default id of QUndoCommand and means that a command takes no part in merging.
    EXPECT_EQ(SwapValueCommand(objectId, 1, nullptr).id(), -1);

    ASSERT_TRUE(execute(std::make_unique<MergingSwapCommand<1>>(objectId, 5, nullptr)));
    ASSERT_TRUE(execute(std::make_unique<MergingSwapCommand<2>>(objectId, 6, nullptr)));
    EXPECT_EQ(stack.count(), 2);
}

TEST_F(ArchiveCommandTest, AFailedFirstRedoChangesNothingAndIsDropped)
{
    // Created before the push, so that the line logged by the failing redo falls into the capture.
    testing_support::LogCapture log;
    auto command = std::make_unique<SwapValueCommand>(objectId, 5, &journal);
    command->failNext = true;
    EXPECT_FALSE(execute(std::move(command))) << "the first redo failed";
    EXPECT_EQ(committedValue(objectId), 1);
    EXPECT_EQ(stack.count(), 0) << "no entry stands for an edit that did not happen";
    // The commit entry is missing because the step threw. Both numbers are 0, as no earlier step
    // had ended.
    const Journal expected{"before:0", "after:0"};
    EXPECT_EQ(journal, expected) << "afterCommit is skipped, afterApply still runs";
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains("Edit 'Set Value' failed on redo")) << log.text();
}

TEST_F(ArchiveCommandTest, AFailedUndoKeepsTheEditAndDropsTheEntry)
{
    auto owned = std::make_unique<SwapValueCommand>(objectId, 5, nullptr);
    // The stack takes over the command, so a plain pointer is kept to make it fail later. It must
    // not be used after the failed undo, which removes the entry.
    SwapValueCommand *command = owned.get();
    ASSERT_TRUE(execute(std::move(owned)));
    ASSERT_TRUE(execute(std::make_unique<SwapValueCommand>(objectId, 6, nullptr)));
    stack.undo();
    ASSERT_EQ(committedValue(objectId), 5);
    command->failNext = true;
    // The first entry should go from 5 back to 1 but fails, so 5 stays and the entry is dropped.
    // The second entry, undone before, holds 6 and now stands at index 0, ready for a redo.
    stack.undo();
    EXPECT_EQ(committedValue(objectId), 5) << "the failed undo changed nothing";
    EXPECT_EQ(stack.count(), 1) << "the failed entry is gone, the later one stays";
    EXPECT_EQ(stack.index(), 0);
    stack.redo();
    EXPECT_EQ(committedValue(objectId), 6);
    stack.undo();
    EXPECT_EQ(committedValue(objectId), 5) << "the remaining entry still holds the right value";
}

TEST_F(ArchiveCommandTest, AStepInsideAnOpenTransactionFailsAndChangesNothing)
{
    // Driven directly and not through the stack, because a stack would drop the failed command and
    // leave nothing to inspect.
    SwapValueCommand command(objectId, 5, &journal);
    {
        // The inner block ends the outer transaction before the committed value is read.
        Archive::EditTransaction outer(databaseId);
        command.redo();
    }
    EXPECT_EQ(committedValue(objectId), 1);
    EXPECT_TRUE(command.isObsolete());
    EXPECT_EQ(command.heldValue(), 5) << "the held value changes only with a committed step";
    // A failed step is still recorded as the last action.
    EXPECT_EQ(command.lastAction(), ArchiveCommand::LastActionRedo);
}

TEST_F(ArchiveCommandTest, CreationIsAnnouncedOnTheFirstRedoAndRemovalBeforeTheObjectGoes)
{
    EventRecorder recorder;
    // The commands send their events to the application object, so the filter has to sit there to
    // see them.
    QCoreApplication::instance()->installEventFilter(&recorder);
    auto owned = std::make_unique<CreateProbeCommand>();
    CreateProbeCommand *command = owned.get();
    ASSERT_TRUE(execute(std::move(owned)));
    const Archive::ObjectId created = command->createdId;
    stack.undo();
    EXPECT_EQ(archive_test::valueOf(Archive::getObject(ContentArray, created)), -1);
    stack.redo();
    EXPECT_EQ(committedValue(command->createdId), 7);
    // Listeners and later commands may refer to the object by its id, so a redo that gave it a new
    // one would break them.
    EXPECT_EQ(command->createdId, created) << "the object comes back under its id";
    QCoreApplication::instance()->removeEventFilter(&recorder);
    // Three steps give only two events: the second redo restores the object without announcing it
    // as created.
    const std::vector<std::string> expected{"created:present", "removed:present"};
    EXPECT_EQ(recorder.events, expected);
}

TEST_F(ArchiveCommandTest, RetranslateAsksTheTextProviderAgain)
{
    QString language = QStringLiteral("first");
    struct Named : ArchiveCommand
    {
        // The provider reads the string through the pointer at each call, so changing the variable
        // plays the part of a change of language.
        explicit Named(const QString *language) : ArchiveCommand([language] { return *language; }) { }
        void redoApply() override { }
        void undoApply() override { }
    };
    Named command(&language);
    EXPECT_EQ(command.text(), QStringLiteral("first"));
    language = QStringLiteral("second");
    command.retranslate();
    EXPECT_EQ(command.text(), QStringLiteral("second"));
}

TEST_F(ArchiveCommandTest, EveryOutcomeThroughTheHarnessLeavesTheProjectAsItSays)
{
    using namespace command_test;
    CommandHarness harness;
    // A local copy lets the checks in the rows capture the id by value instead of the fixture.
    const Archive::ObjectId id = objectId;
    // The two failing rows use an ordinary swap command and leave failNext unset, so the failure
    // has to come from the harness and not from the command. Families 3 to 5 are used only here,
    // and the merged run is expected as one entry while the two classes give two.
    const std::vector<CommandRow> rows = {
        {"swap",
         {},
         {make<SwapValueCommand>(id, 5, nullptr, "Set Value")},
         pushed(),
         [id] { EXPECT_EQ(committedValue(id), 5); },
         "Set Value"},
        {"a merged run",
         {},
         {make<MergingSwapCommand<3>>(id, 5, nullptr, "Set Value"),
          make<MergingSwapCommand<3>>(id, 6, nullptr, "Set Value"),
          make<MergingSwapCommand<3>>(id, 7, nullptr, "Set Value")},
         pushed(1),
         [id] { EXPECT_EQ(committedValue(id), 7); }},
        {"two classes",
         {},
         {make<MergingSwapCommand<4>>(id, 5, nullptr, "Set Value"),
          make<MergingSwapCommand<5>>(id, 6, nullptr, "Set Value")},
         pushed(2),
         [id] { EXPECT_EQ(committedValue(id), 6); }},
        {"failing redo", {}, {make<SwapValueCommand>(id, 5, nullptr, "Set Value")}, failedRedo()},
        {"failing undo", {}, {make<SwapValueCommand>(id, 5, nullptr, "Set Value")}, failedUndo()},
        {"refused with a text",
         {},
         {make<RefusingCommand>(id, std::optional<QString>(QStringLiteral("Too many")))},
         refused("Refused Edit", "Too many")},
        {"refused silently", {}, {make<RefusingCommand>(id, std::optional<QString>())}, refused()},
    };
    for (const CommandRow &row : rows)
        harness.run(row);
}

// A swap command that keeps the given bytes for its undo, as a command holding a removed frame.
class HeavySwapCommand : public SwapValueCommand
{
public:
    HeavySwapCommand(Archive::ObjectId objectId, qint32 value, quint64 bytes, Journal *journal)
        : SwapValueCommand(objectId, value, journal), m_bytes(bytes)
    { }
    // Only a reported size; no memory of that size is allocated, so the tests can choose numbers
    // that are easy to add up.
    quint64 heldBytes() const override { return m_bytes; }

private:
    quint64 m_bytes;
};

TEST_F(ArchiveCommandTest, TheUndoHistoryDropsItsOldestEntriesOnceOverItsByteLimit)
{
    testing_support::LogCapture log;
    // With 100 bytes an entry two fit into 250. The third push makes 300 and drops one entry, and
    // so do the fourth and the fifth, which gives three log lines and leaves two entries.
    executor.setHistoryByteLimit(250);
    for (qint32 value = 10; value < 15; ++value) {
        ASSERT_TRUE(execute(std::make_unique<HeavySwapCommand>(objectId, value, 100, &journal)));
        EXPECT_LE(undoHistoryBytes(stack), 250u) << "after the push of " << value;
    }
    EXPECT_EQ(stack.count(), 2);
    EXPECT_EQ(stack.index(), 2);
    EXPECT_EQ(committedValue(objectId), 14);
    // Five pushes with three hooks each make 15. An entry that was really undone while being
    // dropped would add more.
    EXPECT_EQ(journal.size(), 15u) << "dropping entries runs no step of any command";
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 3u) << log.text();
    EXPECT_NE(lines[0].find("Undo history over its limit"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("dropped the 1 oldest entries (100 bytes)"), std::string::npos) << lines[0];

    // The entries kept are those that set 13 and 14, so undoing both goes from 14 over 13 to 12,
    // and the three dropped edits stay in place.
    stack.undo();
    stack.undo();
    EXPECT_EQ(committedValue(objectId), 12) << "the entries kept are the newest two";
    EXPECT_FALSE(stack.canUndo());
    stack.redo();
    stack.redo();
    EXPECT_EQ(committedValue(objectId), 14);
}

TEST_F(ArchiveCommandTest, TheByteLimitKeepsTheNewestEntryAndDropsAsFewAsFit)
{
    struct Row
    {
        const char *name;
        std::vector<quint64> bytes;
        quint64 limit;
        int entries;
        size_t lines;
    };
    // The limit is applied after each push. In the fourth row the first three make 300 and fit;
    // the 400 makes 700, and all three must go to get under 450. In the last row the second push
    // makes 400 and drops the 300, after which the other three fit. In the second row 500 stays
    // although it is over 250, being the newest.
    const std::vector<Row> rows{
        {"within the limit", {100, 100}, 200, 2, 0},
        {"the newest stays alone over the limit", {100, 500}, 250, 1, 1},
        {"entries that keep nothing never count", {0, 0, 0, 0}, 0, 4, 0},
        {"several go in one drop", {100, 100, 100, 400}, 450, 1, 1},
        {"only as many as needed", {300, 100, 100, 100}, 350, 3, 1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        stack.clear();
        // Each row starts from the value the previous one ended with, since clearing the stack
        // undoes nothing. Reading it here gives the expected end for rows that drop no entry.
        const qint32 before = committedValue(objectId);
        testing_support::LogCapture log;
        executor.setHistoryByteLimit(row.limit);
        qint32 value = 10;
        for (quint64 bytes : row.bytes)
            ASSERT_TRUE(execute(std::make_unique<HeavySwapCommand>(objectId, value++, bytes, nullptr)));
        EXPECT_EQ(stack.count(), row.entries);
        EXPECT_EQ(log.lines().size(), row.lines) << log.text();
        while (stack.canUndo())
            stack.undo();
        // The values run up from 10, so this is the one set by the oldest entry left. In the last
        // row 10 + 4 - 3 = 11, and undoing everything ends at 10. A result of 10 means that
        // nothing was dropped.
        const qint32 oldestKept = 10 + qint32(row.bytes.size()) - row.entries;
        EXPECT_EQ(committedValue(objectId), oldestKept == 10 ? before : oldestKept - 1)
            << "undoing every entry kept ends at the value before the oldest one kept";
    }
}

TEST_F(ArchiveCommandTest, EntriesWaitingForARedoAndStepsThatCannotPauseAreKept)
{
    // Large enough for the four entries of 100 bytes, so the pushes drop nothing and the limit can
    // be applied by hand below.
    executor.setHistoryByteLimit(1000);
    for (qint32 value = 10; value < 14; ++value)
        ASSERT_TRUE(execute(std::make_unique<HeavySwapCommand>(objectId, value, 100, &journal)));
    stack.undo();
    stack.undo();
    ASSERT_EQ(committedValue(objectId), 11);
    const size_t steps = journal.size();
    // Two entries are done and two wait for a redo. Only the oldest done entry goes, though the
    // 300 bytes left still exceed 100: the newest done one and the waiting ones are kept. The
    // answer is the number of entries dropped.
    EXPECT_EQ(limitUndoHistoryBytes(stack, 100), 1) << "the newest done entry stays";
    EXPECT_EQ(journal.size(), steps);
    EXPECT_EQ(stack.count(), 3);
    // The index moves from 2 to 1 with the dropped entry, so the next redo is still the one that
    // sets 12.
    EXPECT_EQ(stack.index(), 1);
    EXPECT_EQ(committedValue(objectId), 11);
    stack.redo();
    stack.redo();
    EXPECT_EQ(committedValue(objectId), 13) << "the entries waiting for a redo still redo";

    stack.clear();
    int bareSteps = 0;
    // Derives from QUndoCommand directly, so it has none of the hooks of ArchiveCommand and counts
    // each real call of its steps.
    struct BareCommand : QUndoCommand
    {
        explicit BareCommand(int *steps) : steps(steps) { }
        void undo() override { ++*steps; }
        void redo() override { ++*steps; }
        int *steps;
    };
    std::unique_ptr<QUndoCommand> bare = std::make_unique<BareCommand>(&bareSteps);
    ASSERT_TRUE(executor.executeUndoCommand(bare));
    // The three swaps make 300 bytes against 150, so entries would be due to go, but the oldest
    // one is the bare command and it holds back the whole drop.
    executor.setHistoryByteLimit(150);
    for (qint32 value = 20; value < 23; ++value)
        ASSERT_TRUE(execute(std::make_unique<HeavySwapCommand>(objectId, value, 100, nullptr)));
    EXPECT_EQ(stack.count(), 4) << "a bare command's steps would run for real: nothing is dropped";
    // The one step counted is the redo run by its own push; trying to shorten the history added
    // none.
    EXPECT_EQ(bareSteps, 1);
}

} // namespace
