/*
 * Drives the application's command executor and the selection edits built on it, then compares the
 * undo stack, the recorded message boxes and the archive's objects with what is expected. A
 * command is asked by prepare first; one that is refused, or whose run fails, must leave no entry
 * on the stack. The edit cases commit their own fixtures and groups, select them through the
 * shared selection manager and call the application's methods. Stack, selection and database
 * outlive a case, so SetUp clears the stack and the boxes, and cases that select or add something
 * undo that at their end.
 */
#include "main/tests/LaunchedApp.h"

#include "appengine/editing/UndoStack.h"
#include "appengine/selection/ZentavoSelectionManager.h"
#include "archive/Archive.h"
#include "archive/ArchiveException.h"
#include "archive/EditTransaction.h"
#include "commands/ArchiveCommand.h"
#include "engine_record/ToolSet.h"
#include "models/LogModel.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/Group.h"
#include "zentavo_objects/GroupUsageTracker.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <QAction>
#include <QFile>
#include <QMessageBox>
#include <QUndoStack>

#include <gtest/gtest.h>

namespace CommandExecutorTestSupport {

// A command whose prepare answers as told (with an optional reason) and whose redo either
// commits nothing or fails inside its transaction. Mergeable commands merge into each other.
class ScriptedCommand : public ArchiveCommand
{
public:
    // The text handed to the base class turns up twice in the checks: as the title of the box for
    // a refusal and as the entry on the undo stack.
    ScriptedCommand(bool accepts, std::optional<QString> reason, bool failsOnRedo, bool mergeable = false)
        : ArchiveCommand([] { return QStringLiteral("Scripted Edit"); }),
          m_accepts(accepts),
          m_reason(std::move(reason)),
          m_fails(failsOnRedo),
          m_mergeable(mergeable)
    { }

    // Reason and answer are independent. A refusal without a reason sets no error, and the table
    // below expects no box for it.
    bool prepare() override
    {
        if (m_reason)
            setError(*m_reason);
        return m_accepts;
    }
    // QUndoStack tries to merge only commands with equal ids other than -1, so -1 keeps ordinary
    // scripted commands apart.
    int id() const override { return m_mergeable ? mergeIdOf<ScriptedCommand>() : -1; }
    // Nothing has to be taken over from the other command, because neither of them changes
    // anything.
    bool mergeWith(const QUndoCommand *) override { return m_mergeable; }

protected:
    // The exception stands for an archive error in the middle of a run; a command that is not told
    // to fail leaves the archive as it is.
    void redoApply() override
    {
        if (m_fails)
            throw Archive::archive_exception(8);
    }
    void undoApply() override { }

private:
    bool m_accepts;
    std::optional<QString> m_reason;
    bool m_fails;
    bool m_mergeable;
};

// Looked up anew on each call, so the helpers follow whichever stack is active at that moment.
QUndoStack &activeStack()
{
    return *LaunchedApp::launched().engine().toolSet->undoStack->activeStack();
}

// Lists the entries from the oldest to the newest. count() includes undone commands, so these
// would show up too.
QStringList stackTexts()
{
    QStringList texts;
    for (int index = 0; index < activeStack().count(); ++index)
        texts << activeStack().text(index);
    return texts;
}

// One string for each box, such as "Scripted Edit: Too many fixtures", lets a case compare title,
// text and number of boxes at once.
QStringList boxTexts()
{
    QStringList texts;
    for (const auto &box : headless().boxes())
        texts << box.title + QStringLiteral(": ") + box.text;
    return texts;
}

} // namespace CommandExecutorTestSupport

using namespace CommandExecutorTestSupport;

class CommandExecutorTest : public ::testing::Test
{
protected:
    // The selection is not reset here; cases that change it clear it themselves.
    void SetUp() override
    {
        LaunchedApp::launched();
        activeStack().clear();
        headless().clear();
    }
};

TEST_F(CommandExecutorTest, PrepareDecidesAndTheStackHoldsOnlyWhatRan)
{
    // The first three values after the name configure the command; pushed, boxes and stack are the
    // expected outcome.
    struct Case
    {
        const char *name;
        bool accepts;
        std::optional<QString> reason;
        bool failsOnRedo;
        bool pushed;
        QStringList boxes;
        QStringList stack;
    };
    // In the last row accepts is true but pushed is false: the command passes prepare, throws in
    // its run, and is expected to leave neither an entry nor a box.
    const Case cases[] = {
        {"refused with a reason",
         false,
         QStringLiteral("Too many fixtures"),
         false,
         false,
         {QStringLiteral("Scripted Edit: Too many fixtures")},
         {}},
        {"refused silently", false, std::nullopt, false, false, {}, {}},
        {"pushed and run", true, std::nullopt, false, true, {}, {QStringLiteral("Scripted Edit")}},
        // The failed run was rolled back: the stack must not keep an entry that undo would apply.
        {"pushed and failing", true, std::nullopt, true, false, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        activeStack().clear();
        headless().clear();
        // Held in a variable, since the executor takes the pointer by reference and the case
        // checks afterwards whether it was emptied.
        std::unique_ptr<ArchiveCommand> command = std::make_unique<ScriptedCommand>(c.accepts, c.reason, c.failsOnRedo);
        EXPECT_EQ(ManagementApp::instance()->executeCommand(command), c.pushed);
        // Ownership follows accepts, not pushed. A refused command stays with the caller, while
        // one that passed prepare is gone from here even if its run failed and the stack kept
        // nothing.
        EXPECT_EQ(command == nullptr, c.accepts) << "the caller keeps exactly the commands that were not pushed";
        EXPECT_EQ(boxTexts(), c.boxes);
        EXPECT_EQ(stackTexts(), c.stack);

        // The free function reaches the same executor and disposes of a command not pushed.
        activeStack().clear();
        // Both records are cleared again, otherwise the second run would be compared with the
        // results of the first as well.
        headless().clear();
        EXPECT_EQ(executeCommandAndDispose(std::make_unique<ScriptedCommand>(c.accepts, c.reason, c.failsOnRedo)),
                  c.pushed);
        EXPECT_EQ(boxTexts(), c.boxes);
        EXPECT_EQ(stackTexts(), c.stack);
    }
}

TEST_F(CommandExecutorTest, ACommandMergedIntoThePreviousOneCountsAsPushed)
{
    // Leaves one entry on the stack for the second command to merge into; fatal, since the rest
    // would mean nothing without it.
    ASSERT_TRUE(executeCommandAndDispose(std::make_unique<ScriptedCommand>(true, std::nullopt, false, true)));
    std::unique_ptr<ArchiveCommand> second = std::make_unique<ScriptedCommand>(true, std::nullopt, false, true);
    EXPECT_TRUE(executeCommand(second));
    // The pointer is emptied although no entry of its own was added: the stack took the command
    // and merged it.
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(activeStack().count(), 1);
}

TEST_F(CommandExecutorTest, SelectionEditsNeedASelectionThatFits)
{
    auto &application = LaunchedApp::launched();
    auto *selection = ZentavoSelectionManager::instance();
    ASSERT_NE(selection, nullptr);
    // Starts from an empty selection, whatever an earlier case left selected.
    selection->clearSelection(ZentavoSelectionManager::NoKind);
    QAction groupEntry;
    groupEntry.setData(0u);
    // The lambdas capture by reference, so the application and the action must outlive the loop
    // below; both do.
    const std::vector<std::pair<const char *, std::function<void()>>> edits = {
        {"group", [&] { application.groupSelection(); }},
        {"ungroup", [&] { application.ungroupSelection(); }},
        {"add to group", [&] { application.addSelectionToGroup(&groupEntry); }},
        {"remove from group", [&] { application.removeSelectionFromGroup(); }},
        {"send to back", [&] { application.sendSelectionToBack(); }},
        {"disassociate", [&] { application.disassociateSelection(); }},
        {"new layer", [&] { application.setLayerOfSelectedFixtures(-1); }},
        {"layer 0", [&] { application.setLayerOfSelectedFixtures(0); }},
        {"delete", [&] { application.deleteSelection(); }},
    };
    for (const auto &edit : edits) {
        edit.second();
        // Checked after each edit, so a failure names the edit that caused it. Neither a command
        // nor a message is expected: an empty selection is passed over silently.
        EXPECT_EQ(activeStack().count(), 0) << edit.first << " built a command with nothing selected";
        EXPECT_TRUE(headless().boxes().empty()) << edit.first;
    }
    // No value means that nothing is selected. Selected fixtures without a group give -1 instead,
    // as the next case shows.
    EXPECT_FALSE(application.commonGroup().has_value());
}

// The same selection first serves an edit that must do nothing, then one that must delete both
// fixtures in a single undo entry.
TEST_F(CommandExecutorTest, DeletingSelectedFixturesPushesOneEdit)
{
    auto &application = LaunchedApp::launched();
    std::vector<Archive::ObjectId> ids;
    {
        Archive::EditTransaction transaction;
        for (int index = 0; index < 2; ++index) {
            // Reset to invalid in each pass, so that the second fixture gets a slot of its own
            // instead of the first one's id.
            Archive::ObjectId id = Archive::INVALID_OBJECT;
            Archive::addObject(FIXTURE_ARRAY_ID, id, Archive::ObjectPtr(std::make_unique<Fixture>()));
            ids.push_back(id);
        }
        transaction.commit();
    }
    auto *selection = ZentavoSelectionManager::instance();
    Bitvector selected(2200);
    for (const Archive::ObjectId id : ids)
        selected.set(id);
    selection->selectFixtures(selected, SelectionManager::Clear | SelectionManager::Select);
    // Selected and ungrouped: the common group is "none", which cannot be ungrouped.
    application.updateCommonGroup();
    // The optional holds a value here, -1, which is different from being empty.
    EXPECT_EQ(application.commonGroup(), std::optional<qint32>(-1));
    application.ungroupSelection();
    // Confirms that -1 is not taken for a group to dissolve.
    EXPECT_EQ(activeStack().count(), 0);

    application.deleteSelection();
    // Two fixtures, one entry: a single undo step covers the whole selection.
    EXPECT_EQ(stackTexts(), QStringList{QStringLiteral("Delete Fixtures")});
    for (const Archive::ObjectId id : ids)
        EXPECT_EQ(Archive::getObject(FIXTURE_ARRAY_ID, id).as<Fixture>(), nullptr);
    selection->clearSelection(ZentavoSelectionManager::NoKind);
    // The entry refers to fixtures of this case, so it must not stay for later ones.
    activeStack().clear();
}

TEST_F(CommandExecutorTest, TheLogIsSavedWholeOrNotAtAll)
{
    auto &application = LaunchedApp::launched();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("log.csv"));

    // Cancelled: nothing written, nothing shown.
    application.saveLog();
    // With no file choice scripted the dialog counts as cancelled; the only event is the dialog
    // itself.
    EXPECT_EQ(headless().events(), std::vector<QString>{QStringLiteral("save dialog Save log log.csv")});
    EXPECT_FALSE(QFile::exists(path));
    // The application's "Save Log..." action (the start screen's log page shows it) asks the same way.
    headless().clear();
    // Fatal, as the action is triggered through this pointer.
    ASSERT_NE(ManagementApp::saveLogAction, nullptr);
    ManagementApp::saveLogAction->trigger();
    EXPECT_EQ(headless().events(), std::vector<QString>{QStringLiteral("save dialog Save log log.csv")});

    headless().clear();
    // Answers the next save dialog with the path in the temporary folder.
    headless().scriptFileChoice({path, 0});
    application.saveLog();
    EXPECT_TRUE(headless().boxes().empty());
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray header = written.readLine();
    // A header with n commas has n + 1 fields, so a log model with 5 columns needs 4 commas. This
    // holds as long as no column title contains a comma itself.
    EXPECT_EQ(header.count(',') + 1, application.engine().logModel->columnCount()) << header.toStdString();

    // A folder that does not exist: the box names the path.
    headless().clear();
    // The subfolder "gone" is never created, so the file cannot be opened for writing.
    const QString missing = folder.filePath(QStringLiteral("gone/log.csv"));
    headless().scriptFileChoice({missing, 0});
    application.saveLog();
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("Save log: Failed to save log to ") + missing});
}

// Three fixtures, two of them in a group, show how far an edit reaches: a preset selection touches
// none, a group selection touches its two members and leaves the third alone.
TEST_F(CommandExecutorTest, SelectedGroupsStandForTheirMembersAndPresetsForNothing)
{
    auto &application = LaunchedApp::launched();
    std::vector<Archive::ObjectId> fixtures;
    Archive::ObjectId groupId = Archive::INVALID_OBJECT;
    {
        Archive::EditTransaction transaction;
        for (int index = 0; index < 3; ++index) {
            Archive::ObjectId id = Archive::INVALID_OBJECT;
            Archive::addObject(FIXTURE_ARRAY_ID, id, Archive::ObjectPtr(std::make_unique<Fixture>()));
            fixtures.push_back(id);
        }
        // The group is made after the fixtures, since it needs their ids, and in the same
        // transaction.
        auto group = std::make_unique<Group>();
        group->addFixture(fixtures[0]);
        group->addFixture(fixtures[1]);
        Archive::addObject(GROUP_ARRAY_ID, groupId, Archive::ObjectPtr(std::move(group)));
        // Membership has two sides. The group lists its fixtures, and each member must carry the
        // group's id, which is known only after the group was added.
        for (int index = 0; index < 2; ++index)
            Archive::editObject(FIXTURE_ARRAY_ID, fixtures[index]).as<Fixture>()->groupId = groupId;
        transaction.commit();
    }
    auto *selection = ZentavoSelectionManager::instance();

    // Presets selected: the fixture edits have no fixtures to act on.
    Bitvector presets(129);
    presets.set(1);
    selection->selectPresets(presets, SelectionManager::Clear | SelectionManager::Select);
    // Fatal, because with another kind of selection the empty stack below would prove nothing.
    ASSERT_EQ(selection->currentKind(), ZentavoSelectionManager::Presets);
    application.deleteSelection();
    application.sendSelectionToBack();
    application.setLayerOfSelectedFixtures(-1);
    application.ungroupSelection();
    // One check serves all four edits, as any of them would have left an entry.
    EXPECT_EQ(activeStack().count(), 0);

    Bitvector groups(200);
    groups.set(groupId);
    selection->selectGroups(groups, SelectionManager::Clear | SelectionManager::Select);
    ASSERT_EQ(selection->currentKind(), ZentavoSelectionManager::Groups);
    application.deleteSelection();
    // The entry speaks of fixtures although a group was selected: the group was resolved to its
    // members.
    EXPECT_EQ(stackTexts(), QStringList{QStringLiteral("Delete Fixtures")});
    EXPECT_EQ(Archive::getObject(FIXTURE_ARRAY_ID, fixtures[0]).as<Fixture>(), nullptr);
    EXPECT_EQ(Archive::getObject(FIXTURE_ARRAY_ID, fixtures[1]).as<Fixture>(), nullptr);
    EXPECT_NE(Archive::getObject(FIXTURE_ARRAY_ID, fixtures[2]).as<Fixture>(), nullptr) << "not a member";

    selection->clearSelection(ZentavoSelectionManager::NoKind);
    activeStack().clear();
    Archive::EditTransaction transaction;
    // The third fixture survived the deletion, so the case has to remove it by hand.
    Archive::removeObject(FIXTURE_ARRAY_ID, Archive::getObject(FIXTURE_ARRAY_ID, fixtures[2]));
    // The group is looked up first and removed only if it is still there, so the cleanup works
    // whether or not it went with its members.
    if (const Archive::ConstObjectPtr group = Archive::getObject(GROUP_ARRAY_ID, groupId); group.as<Group>())
        Archive::removeObject(GROUP_ARRAY_ID, group);
    transaction.commit();
}

TEST_F(CommandExecutorTest, UngroupingAGroupThatPresetsPlaceAsksFirst)
{
    auto &application = LaunchedApp::launched();
    Archive::ObjectId fixtureId = Archive::INVALID_OBJECT;
    Archive::ObjectId groupId = Archive::INVALID_OBJECT;
    {
        Archive::EditTransaction transaction;
        Archive::addObject(FIXTURE_ARRAY_ID, fixtureId, Archive::ObjectPtr(std::make_unique<Fixture>()));
        auto group = std::make_unique<Group>();
        group->addFixture(fixtureId);
        Archive::addObject(GROUP_ARRAY_ID, groupId, Archive::ObjectPtr(std::move(group)));
        Archive::editObject(FIXTURE_ARRAY_ID, fixtureId).as<Fixture>()->groupId = groupId;
        auto tracker = std::make_unique<GroupUsageTracker>();
        // Notes preset 1 as a user of the group; this entry is what makes ungrouping ask.
        tracker->presetsOfGroup[groupId] = {1};
        Archive::ObjectId trackerId = groupUsageTrackerRef.objectId;
        // The tracker lives at a fixed id that may be taken already. The old one is removed in the
        // same transaction, so the new one can use its slot.
        if (Archive::getObject(groupUsageTrackerRef))
            Archive::removeObject(USAGE_TRACKER_ARRAY_ID, Archive::getObject(groupUsageTrackerRef));
        Archive::addObject(USAGE_TRACKER_ARRAY_ID, trackerId, Archive::ObjectPtr(std::move(tracker)));
        transaction.commit();
    }
    auto *selection = ZentavoSelectionManager::instance();
    Bitvector groups(200);
    groups.set(groupId);
    selection->selectGroups(groups, SelectionManager::Clear | SelectionManager::Select);

    // The headless interface records a question as one line of kind, title and text, so this
    // checks the wording too.
    const QString question = QStringLiteral("question Ungroup Selection: Ungrouping will delete position preset "
                                            "information for the group. Continue?");
    // Cancel, and the box closed without an answer: one question, nothing else, nothing pushed.
    for (const std::optional<int> answer : {std::optional<int>(QMessageBox::Cancel), std::optional<int>()}) {
        // Clearing in each round keeps the expected number of questions at exactly one.
        headless().clear();
        // An empty optional scripts no answer, which plays the box being closed; it must count as
        // a refusal, just like Cancel.
        if (answer)
            headless().scriptAnswer(*answer);
        application.ungroupSelection();
        EXPECT_EQ(headless().events(), std::vector<QString>{question});
        EXPECT_EQ(activeStack().count(), 0);
        // The group is read from the archive again, since an empty stack alone would not show that
        // it survived.
        EXPECT_NE(Archive::getObject(GROUP_ARRAY_ID, groupId).as<Group>(), nullptr);
    }

    headless().clear();
    headless().scriptAnswer(QMessageBox::Ok);
    application.ungroupSelection();
    // Agreeing gives the same single question and no further message.
    EXPECT_EQ(headless().events(), std::vector<QString>{question});
    EXPECT_EQ(stackTexts(), QStringList{QStringLiteral("Ungroup Fixtures")});
    EXPECT_EQ(Archive::getObject(GROUP_ARRAY_ID, groupId).as<Group>(), nullptr);

    selection->clearSelection(ZentavoSelectionManager::NoKind);
    activeStack().clear();
    Archive::EditTransaction transaction;
    // Ungrouping has already removed the group, so only the fixture is left to take out here.
    Archive::removeObject(FIXTURE_ARRAY_ID, Archive::getObject(FIXTURE_ARRAY_ID, fixtureId));
    transaction.commit();
}
