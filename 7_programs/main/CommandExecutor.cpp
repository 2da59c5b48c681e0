// The application object's executor of undoable edits, the edits it builds from the current
// selection, and the log export.
#include "main/ManagementApp.h"

#include "appengine/editing/UndoStack.h"
#include "appengine/selection/ZentavoSelectionManager.h"
#include "commands/ArchiveCommand.h"
#include "commands/FixtureAssociationCommands.h"
#include "commands/FixtureDeletionCommands.h"
#include "commands/FixturePlacementCommands.h"
#include "commands/FixtureTypeCommands.h"
#include "commands/GroupMembershipCommands.h"
#include "commands/LayerCommands.h"
#include "engine_record/ToolSet.h"
#include "main/UserInterface.h"
#include "models/LogModel.h"
#include "vortan_core/Log.h"
#include "vortan_widgets/ModelCsvWriter.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/Group.h"

#include "archive/Archive.h"
#include "archive/ArchiveException.h"

#include <QAction>
#include <QMessageBox>
#include <QSaveFile>
#include <QUndoStack>

namespace CommandExecutorDetail {

// Refusals go to the one box seam of the interface.
class RefusalBox : public CommandRefusalDisplay
{
public:
    void showRefusal(const QString &title, const QString &message) override
    {
        UserInterface::instance().showBox(UserInterface::BoxKind::Critical, title, message);
    }
};

// Has static storage because executors receive its address; it holds no state, so all edits can
// share it.
RefusalBox refusalBox;

} // namespace CommandExecutorDetail

// Lends the command to the general executor under its base type and then puts whatever is left
// back into the caller's pointer. If the executor took ownership, release() yields null and the
// caller ends up with null; if the edit was refused before that, the caller still owns its
// command. The downcast relies on the executor leaving either null or the same object, not a
// different QUndoCommand.
bool ManagementApp::executeCommand(std::unique_ptr<ArchiveCommand> &command)
{
    std::unique_ptr<QUndoCommand> undoCommand(command.release());
    const bool pushed = executeUndoCommand(undoCommand);
    command.reset(static_cast<ArchiveCommand *>(undoCommand.release()));
    return pushed;
}

bool ManagementApp::executeUndoCommand(std::unique_ptr<QUndoCommand> &command)
{
    // The tool set, its undo stack and the active stack may each be missing, and all three cases
    // end in the one null test below.
    UndoStack *undoStack = m_engine.toolSet ? m_engine.toolSet->undoStack.get() : nullptr;
    QUndoStack *stack = undoStack ? undoStack->activeStack() : nullptr;
    if (!stack) {
        // Before the engine is built there is nothing to edit.
        if (command)
            logMessage(LogPriorities::Warning, "Edit '%s' refused: no undo stack", qUtf8Printable(command->text()));
        // The command stays in the caller's pointer on this path, so the caller decides whether to
        // keep or destroy it.
        return false;
    }
    UndoStackCommandExecutor executor(stack, &CommandExecutorDetail::refusalBox);
    return executor.executeUndoCommand(command);
}

// For callers that need no result: the parameter owns the command, so anything the executor did
// not take is destroyed on return.
void ManagementApp::executeAndDispose(std::unique_ptr<ArchiveCommand> command)
{
    executeCommand(command);
}

// Returns an empty set when there is no selection manager, so callers test only for any() or
// none().
Bitvector ManagementApp::fixturesOfSelection() const
{
    const auto *selection = ZentavoSelectionManager::instance();
    return selection ? selection->fixturesOfCurrentKind() : Bitvector();
}

namespace CommandExecutorDetail {

// Null covers both a missing selection manager and an empty fixture selection, which lets callers
// use the result directly as their condition. Unlike fixturesOfSelection(), it reads the Fixtures
// selection whatever the current kind is.
const Bitvector *selectedFixtures()
{
    auto *selection = ZentavoSelectionManager::instance();
    if (!selection)
        return nullptr;
    const Bitvector &fixtures = selection->selection(ZentavoSelectionManager::Fixtures);
    return fixtures.any() ? &fixtures : nullptr;
}

// Takes untranslated text and translates it here in the QObject context. Callers therefore have to
// mark their literals with QT_TRANSLATE_NOOP and that same context, or the translation tools will
// not collect them.
bool confirm(const char *title, const char *question)
{
    const int answer = UserInterface::instance().question(QObject::tr(title), QObject::tr(question),
                                                          QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::NoButton);
    // Cancelling counts as a refusal, like any answer other than Ok.
    return answer == QMessageBox::Ok;
}

} // namespace CommandExecutorDetail

bool ManagementApp::confirmUngroup()
{
    return CommandExecutorDetail::confirm(
        QT_TRANSLATE_NOOP("QObject", "Ungroup Selection"),
        QT_TRANSLATE_NOOP("QObject", "Ungrouping will delete position preset information for the group. Continue?"));
}

bool ManagementApp::confirmRemoveFromGroup()
{
    return CommandExecutorDetail::confirm(
        QT_TRANSLATE_NOOP("QObject", "Remove Fixtures From Group"),
        QT_TRANSLATE_NOOP("QObject",
                          "Removing all fixtures from a group will delete position preset information for "
                          "the group. Continue?"));
}

void ManagementApp::groupSelection()
{
    if (const Bitvector *fixtures = CommandExecutorDetail::selectedFixtures())
        executeAndDispose(std::make_unique<CreateGroupCommand>(*fixtures));
}

void ManagementApp::ungroupSelection()
{
    auto *selection = ZentavoSelectionManager::instance();
    if (!selection)
        return;
    // The question is passed to the command as a callable rather than asked here. It captures
    // this, so the application object must still exist whenever it is called.
    const auto confirmation = [this] { return confirmUngroup(); };
    const qint32 kind = selection->currentKind();
    // With groups selected, the whole group selection is handed over.
    if (kind == ZentavoSelectionManager::Groups) {
        executeAndDispose(
            std::make_unique<DeleteGroupsCommand>(selection->selection(ZentavoSelectionManager::Groups), confirmation));
    } else if ((kind == ZentavoSelectionManager::Fixtures || kind == ZentavoSelectionManager::Panels) &&
               m_commonGroup && *m_commonGroup != -1) {
        // With fixtures or panels selected, the target is the one group in m_commonGroup. The
        // value must be present and not -1 before the cast: 7 deletes group 7, while -1 would turn
        // into 4294967295.
        executeAndDispose(std::make_unique<DeleteGroupsCommand>(unsigned(*m_commonGroup), confirmation));
    }
}

void ManagementApp::addSelectionToGroup(QAction *groupAction)
{
    const Bitvector *fixtures = CommandExecutorDetail::selectedFixtures();
    if (!fixtures || !groupAction)
        return;
    // The group id travels in the action's data, so whoever builds the menu must store it there;
    // toUInt() gives 0 for data that is not a number.
    executeAndDispose(std::make_unique<AddFixturesToGroupCommand>(*fixtures, groupAction->data().toUInt()));
}

void ManagementApp::removeSelectionFromGroup()
{
    if (const Bitvector *fixtures = CommandExecutorDetail::selectedFixtures())
        executeAndDispose(
            std::make_unique<RemoveFixturesFromGroupCommand>(*fixtures, [this] { return confirmRemoveFromGroup(); }));
}

void ManagementApp::sendSelectionToBack()
{
    // Works on the fixtures of the current selection kind, not on the Fixtures selection alone, as
    // do the layer change and the deletion below.
    const Bitvector fixtures = fixturesOfSelection();
    if (fixtures.any())
        executeAndDispose(std::make_unique<SendFixturesToBackCommand>(fixtures));
}

void ManagementApp::disassociateSelection()
{
    if (const Bitvector *fixtures = CommandExecutorDetail::selectedFixtures())
        executeAndDispose(std::make_unique<DisassociateFixturesCommand>(*fixtures));
}

void ManagementApp::setLayerOfSelectedFixtures(int layerId)
{
    // Checked before the layer id is looked at, so an empty selection does not create a new layer.
    // An id of 3 sends the fixtures to layer 3; -1 has to be caught before the cast to unsigned.
    const Bitvector fixtures = fixturesOfSelection();
    if (fixtures.none())
        return;
    // -1 is the "Move To New Layer" entry.
    if (layerId == -1)
        executeAndDispose(std::make_unique<CreateLayerAndSendFixturesCommand>(fixtures));
    else
        executeAndDispose(std::make_unique<SendFixturesToLayerCommand>(fixtures, quint32(layerId)));
}

void ManagementApp::deleteSelection()
{
    const Bitvector fixtures = fixturesOfSelection();
    if (fixtures.any())
        executeAndDispose(std::make_unique<DeleteFixturesCommand>(fixtures));
}

void ManagementApp::saveLog()
{
    const UserInterface::FileChoice choice =
        UserInterface::instance().getSaveFileName(tr("Save log"), tr("CSV files"), QStringLiteral("csv"),
                                                  QStringLiteral("log.csv"), QStringLiteral("File/LastLog"));
    // A nonzero status or an empty path ends the export silently, without an error box.
    if (choice.status != 0 || choice.path.isEmpty())
        return;
    const QString path = choice.path;
    // The old file is replaced only once the whole log is on disk: a full disk or a failed write
    // leaves it as it was.
    QString error = QStringLiteral("no log model");
    // Without a log model the && skips saveToFile(), so the preset error text remains and becomes
    // the reported reason.
    const bool saved = m_engine.logModel && m_engine.logModel->saveToFile(path, &error);
    if (!saved) {
        // The detailed reason goes to the log only; the box shown to the user names just the path.
        logMessage(LogPriorities::Error, "Saving the log to %s failed: %s", qUtf8Printable(path),
                   qUtf8Printable(error));
        UserInterface::instance().showBox(UserInterface::BoxKind::Critical, tr("Save log"),
                                          tr("Failed to save log to %1").arg(path));
    }
}
