/*
 * Moves sets of fixtures out of and back into the project for delete, copy drag and paste. prepare
 * checks the request and collects what later steps need, beforeApply announces a coming removal,
 * and redoApply and undoApply change the archive. lastAction still names the previous action while
 * these run, so NoActionYet marks the first redo, which does the original work. Later passes only
 * shuttle the same objects through each command's snapshot, which the removal fills and the next
 * restore reads.
 */
#include "commands/FixtureDeletionCommands.h"

#include "command_helpers/FixtureEditHelpers.h"
#include "command_helpers/StackingOrder.h"
#include "commands/CommandExecutor.h"
#include "commands/FixtureObjectEvents.h"

#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/Group.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ArchiveException.h"
#include "archive/EditTransaction.h"
#include "vortan_core/Log.h"

#include <QCoreApplication>

#include <map>

namespace {

// QT_TRANSLATE_NOOP only marks the text for extraction; the lookup happens at use and must name
// the same "QObject" context. These are named arrays because a string literal cannot be a template
// argument of translatedUndoText.
const char DeleteFixturesText[] = QT_TRANSLATE_NOOP("QObject", "Delete Fixtures");
const char DuplicateFixturesText[] = QT_TRANSLATE_NOOP("QObject", "Duplicate Fixtures");
const char PasteFixturesText[] = QT_TRANSLATE_NOOP("QObject", "Paste Fixtures");
const char DuplicateFixturesFailedText[] =
    QT_TRANSLATE_NOOP("QObject", "Failed to duplicate fixtures. An archive exception occurred.");

// Widens a copy so that two sets can be compared at the same length; a longer set keeps its size,
// so no id is cut off.
Bitvector sized(const Bitvector &ids, size_t bits)
{
    Bitvector result(ids);
    result.resize(std::max(result.size(), bits));
    return result;
}

} // namespace

// Ids without a committed fixture are skipped, and a fixture whose template cannot be found counts
// as an ordinary one. For example, three ids naming a root node, a plain fixture and nothing ask
// for room for one fixture and one root node.
CheckResult checkFixtureCopyCapacity(const Bitvector &fixtureIds)
{
    uint64_t fixtures = 0;
    uint64_t rootNodes = 0;
    for (const quint32 id : fixtureIds) {
        const Archive::ConstObjectPtr object = Archive::getObject(FIXTURE_ARRAY_ID, id);
        const auto *fixture = object.as<Fixture>();
        if (!fixture)
            continue;
        const auto templateObject = Archive::getObject(FIXTURE_TEMPLATE_ARRAY_ID, fixture->templateId);
        const auto *fixtureTemplate = templateObject.as<FixtureTemplate>();
        if (fixtureTemplate && fixtureTemplate->fixtureClass == FixtureClass::RootNode)
            ++rootNodes;
        else
            ++fixtures;
    }
    return checkFixtureCapacity(fixtures, rootNodes);
}

CopyResult createFixtureDuplicates(const Bitvector &fixtureIds, quint32 &focusFixtureId)
{
    if (CheckResult room = checkFixtureCopyCapacity(fixtureIds); !room)
        return room.error();
    const qint32 stackingOrder = nextStackingOrder();
    Bitvector copies(Group::FixtureBits);
    // Works on a local focus, so the caller's id stays unchanged if the copying fails.
    quint32 focus = focusFixtureId;
    try {
        Archive::EditTransaction transaction;
        duplicateFixtures(fixtureIds, {}, copies, focus);
        transaction.commit();
    } catch (const Archive::archive_exception &failure) {
        // The transaction is rolled back: no copy remains, and the stacking order number they
        // took is free again.
        setNextStackingOrder(stackingOrder);
        logMessage(LogPriorities::Error, "Duplicating fixtures failed: %s", failure.what());
        return QCoreApplication::translate("QObject", DuplicateFixturesFailedText);
    }
    focusFixtureId = focus;
    return copies;
}

DeleteFixturesCommand::DeleteFixturesCommand(const Bitvector &fixtureIds, QUndoCommand *parent)
    : ArchiveCommand(translatedUndoText<DeleteFixturesText>, parent),
      m_fixtures(fixtureIds),
      m_emptiedGroups(Group::GroupBits)
{ }

bool DeleteFixturesCommand::prepare()
{
    // Collects the leaving fixtures by group. Comparing these sets with the full membership below
    // shows which groups end up empty: with members 4, 7 and 9, deleting 4 and 7 keeps the group,
    // while deleting all three marks it.
    std::map<quint32, Bitvector> leaving;
    bool anyFixture = false;
    for (const quint32 id : m_fixtures) {
        const Archive::ConstObjectPtr object = Archive::getObject(FIXTURE_ARRAY_ID, id);
        const auto *fixture = object.as<Fixture>();
        if (!fixture)
            continue;
        anyFixture = true;
        if (fixture->groupId == Archive::INVALID_OBJECT)
            continue;
        Bitvector &members = leaving[fixture->groupId];
        // A new map entry starts as an empty bitvector, so it needs its full width before a bit is
        // set.
        members.resize(Group::FixtureBits);
        members.set(id, true);
    }
    if (!anyFixture)
        return false;
    for (const auto &[groupId, members] : leaving) {
        const Archive::ConstObjectPtr object = Archive::getObject(GROUP_ARRAY_ID, groupId);
        const auto *group = object.as<Group>();
        if (group && group->fixtureBitset() == sized(members, Group::FixtureBits))
            m_emptiedGroups.set(groupId, true);
    }
    return true;
}

void DeleteFixturesCommand::redoApply()
{
    // The removal comes before the refit, so templates that went with the fixtures no longer
    // count. The refit is worked out on the first redo only; later passes apply the change already
    // held.
    FixtureSetSnapshot::remove(m_fixtures, m_snapshot);
    // The canvas pitch follows the finest template still in use.
    if (lastAction() == NoActionYet)
        m_pitchChange.refitAfterRemoval();
    m_pitchChange.apply();
}

void DeleteFixturesCommand::undoApply()
{
    FixtureSetSnapshot::restore(m_snapshot);
    m_pitchChange.apply();
}

void DeleteFixturesCommand::beforeApply()
{
    // True before the first redo and after an undo, which are the two cases where a redo follows.
    if (lastAction() != LastActionRedo)
        sendObjectsRemoved(FIXTURE_ARRAY_ID, m_fixtures,
                           Archive::ObjectBitvectorMap{{GROUP_ARRAY_ID, m_emptiedGroups}});
}

DuplicateFixturesCommand::DuplicateFixturesCommand(const Bitvector &copies, const QPointF &offset, QUndoCommand *parent)
    : ArchiveCommand(translatedUndoText<DuplicateFixturesText>, parent), m_copies(copies), m_offset(offset)
{ }

void DuplicateFixturesCommand::redoApply()
{
    // The copies already exist at the first redo, so they only need moving. Undo takes its
    // snapshot after that move, so a restore must not add the offset again: a copy moved from x 5
    // to 15 comes back at 15, not 25.
    if (lastAction() == NoActionYet)
        offsetFixtures(m_copies, m_offset);
    else
        FixtureSetSnapshot::restore(m_snapshot);
}

void DuplicateFixturesCommand::undoApply()
{
    FixtureSetSnapshot::remove(m_copies, m_snapshot);
}

void DuplicateFixturesCommand::beforeApply()
{
    // Here the removal is the undo, so the event goes out when the last action was a redo.
    if (lastAction() == LastActionRedo)
        sendObjectsRemoved(FIXTURE_ARRAY_ID, m_copies);
}

ClipboardPasteCommand::ClipboardPasteCommand(const TextProvider &textProvider, const ClipboardFixtures &clipboard,
                                             quint32 layerId, const QPointF &offset, QUndoCommand *parent)
    : ArchiveCommand(textProvider, parent),
      m_clipboard(clipboard),
      m_layerId(layerId),
      m_offset(offset),
      m_created(Group::FixtureBits)
{ }

bool ClipboardPasteCommand::prepare()
{
    if (m_layerId == Archive::INVALID_OBJECT)
        return false;
    const CommandExecutor *executor = CommandExecutor::instance();
    const auto platform = executor ? executor->platformDefinition() : nullptr;
    if (!platform)
        return false;
    // Numbers are checked before room and templates, so a broken clipboard gets its own message
    // whatever else is wrong with it.
    if (!isFinitePoint(m_offset) || !hasFiniteGeometry(m_clipboard) || !hasFiniteContent()) {
        setError(invalidClipboardText());
        return false;
    }
    if (const CheckResult room = checkContent(); !room) {
        setError(room.error());
        return false;
    }
    // This check is also handed m_pitchChange, the same object that redo and undo apply later, so
    // prepare has to run before the first redo.
    if (const CheckResult checked = checkClipboardFixtures(m_clipboard.fixtures, m_pitchChange, *platform); !checked) {
        setError(checked.error());
        return false;
    }
    return true;
}

void ClipboardPasteCommand::redoApply()
{
    if (lastAction() == NoActionYet) {
        // pasteFixtures fills the map from clipboard ids to new ids, which afterPaste needs to
        // connect a subclass's own objects. Both run once; pasting again on a later redo would
        // create other fixtures instead of bringing back the ones in m_created.
        std::map<quint32, quint32> idMap;
        pasteFixtures(m_clipboard, m_offset, m_layerId, m_created, idMap);
        afterPaste(idMap);
    } else {
        FixtureSetSnapshot::restore(m_snapshot);
    }
    m_pitchChange.apply();
}

void ClipboardPasteCommand::undoApply()
{
    FixtureSetSnapshot::remove(m_created, m_snapshot);
    m_pitchChange.apply();
}

void ClipboardPasteCommand::beforeApply()
{
    if (lastAction() == LastActionRedo)
        sendRemoved();
}

void ClipboardPasteCommand::afterCommit()
{
    // Waits for the commit, so receivers of the event find the new fixtures in the archive. Only
    // the first redo sends it from here.
    if (lastAction() == NoActionYet)
        sendCreated();
}

PasteFixtureCommand::PasteFixtureCommand(const ClipboardFixtures &clipboard, quint32 layerId, const QPointF &offset,
                                         QUndoCommand *parent)
    : ClipboardPasteCommand(translatedUndoText<PasteFixturesText>, clipboard, layerId, offset, parent)
{ }

void PasteFixtureCommand::sendRemoved() const
{
    sendObjectsRemoved(FIXTURE_ARRAY_ID, createdFixtures());
}

void PasteFixtureCommand::sendCreated() const
{
    sendObjectsCreated(FIXTURE_ARRAY_ID, createdFixtures());
}
