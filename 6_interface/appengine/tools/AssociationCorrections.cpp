/*
 * Holds pairs of fixture and node address in two maps that mirror each other, one for each lookup
 * direction, and turns them into association commands on request. A change to the maps ends in
 * updateActions(), which derives the state of both actions and of the notification from the maps
 * and the fixture selection. Applying starts with the command: the pairs leave the maps only after
 * it was accepted. setUpdatesBlocked() lets a caller refill the maps and pay for a single update
 * at the end.
 */
#include "appengine/tools/AssociationCorrections.h"

#include "appengine/actions/ContextMenuActions.h"
#include "appengine/notifications/NotificationController.h"
#include "appengine/selection/ZentavoSelectionManager.h"

#include "commands/CommandExecutor.h"
#include "commands/FixtureAssociationCommands.h"

#include "zentavo_objects/IconFiles.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "os/util/Bitvector.h"

#include <QAction>
#include <QCoreApplication>

namespace {

// Drawn during static initialisation, before main.
const NotificationId correctionsNotificationId = NotificationController::createId();

// Leaves the text to retranslate() and starts disabled, as there are no corrections yet;
// updateActions() enables it later.
QAction *newAction(QObject *parent)
{
    auto *action = new QAction(parent);
    action->setIcon(iconFromFiles({QStringLiteral(":/icons/correct_association_16x16.png"),
                                   QStringLiteral(":/icons/correct_association_22x22.png")}));
    action->setEnabled(false);
    return action;
}

} // namespace

AssociationCorrections::AssociationCorrections() : m_applySelected(newAction(this)), m_applyAll(newAction(this))
{
    connect(m_applySelected, &QAction::triggered, this, &AssociationCorrections::applySelectedCorrections);
    connect(m_applyAll, &QAction::triggered, this, &AssociationCorrections::applyCorrections);
    // Only the action for the selected fixtures goes into the context menu; "apply all" is offered
    // through the notification.
    ContextMenuActions::registerAction(ContextMenuActions::CorrectAssociation, m_applySelected);
    retranslate();
}

AssociationCorrections::~AssociationCorrections()
{
    // The posted notification refers to m_applyAll, a child of this object, so it has to go before
    // the action is destroyed.
    if (NotificationController::contains(correctionsNotificationId))
        NotificationController::remove(correctionsNotificationId);
}

const QUuid &AssociationCorrections::notificationId()
{
    return correctionsNotificationId;
}

void AssociationCorrections::retranslate()
{
    for (QAction *action : {m_applySelected, m_applyAll}) {
        action->setText(tr("Correct Association"));
        action->setToolTip(tr("Correct Association"));
    }
    m_applySelected->setStatusTip(tr("Apply the detected correction"));
    m_applyAll->setStatusTip(tr("Apply all detected corrections to association"));
}

void AssociationCorrections::addCorrection(Archive::ObjectId fixtureId, quint64 nodeAddress)
{
    // The first pair wins. After fixture 5 was paired with node 16, both (5, 32) and (6, 16) are
    // dropped, which keeps the two maps the same size and exact inverses of each other.
    if (m_byFixture.count(fixtureId) || m_byNode.count(nodeAddress))
        return;
    m_byFixture.emplace(fixtureId, nodeAddress);
    m_byNode.emplace(nodeAddress, fixtureId);
    updateActions();
}

void AssociationCorrections::erase(std::map<Archive::ObjectId, quint64>::iterator entry)
{
    // The node entry goes first: its key is read through the iterator, which is invalid once
    // m_byFixture has erased it. The actions are not updated here, so a caller can erase several
    // pairs and update once.
    m_byNode.erase(entry->second);
    m_byFixture.erase(entry);
}

bool AssociationCorrections::removeFixture(Archive::ObjectId fixtureId)
{
    const auto found = m_byFixture.find(fixtureId);
    if (found == m_byFixture.end())
        return false;
    erase(found);
    updateActions();
    return true;
}

void AssociationCorrections::clear()
{
    if (m_byFixture.empty())
        return;
    m_byFixture.clear();
    m_byNode.clear();
    updateActions();
}

void AssociationCorrections::setUpdatesBlocked(bool blocked)
{
    // A plain flag, not a counter: one call with false ends the blocking however many calls with
    // true came before. Requests made meanwhile collapse into one update.
    m_updatesBlocked = blocked;
    if (!blocked && m_updatePending)
        updateActions();
}

bool AssociationCorrections::hasCorrectionFor(const Bitvector &fixtureIds) const
{
    for (const auto &entry : m_byFixture)
        if (fixtureIds.test(entry.first))
            return true;
    return false;
}

void AssociationCorrections::updateActions()
{
    if (m_updatesBlocked) {
        m_updatePending = true;
        return;
    }
    if (hasCorrections()) {
        const SelectionManager *selection = ZentavoSelectionManager::instance();
        // Needs both a fixture selection and a correction for at least one selected fixture, so
        // the result goes stale when either changes and this method has to run again.
        m_applySelected->setEnabled(selection && selection->isSelected(FIXTURE_ARRAY_ID, SelectionManager::AnyObject) &&
                                    hasCorrectionFor(selection->selection(FIXTURE_ARRAY_ID)));
        m_applyAll->setEnabled(true);
        // Runs after each change of the maps, so the notification is posted only when it is not
        // already standing. Its text is a function that translates whenever it is called.
        if (!NotificationController::contains(correctionsNotificationId)) {
            Notification notification;
            notification.text = [] {
                return QCoreApplication::translate("AssociationCorrections",
                                                   "The discovered topology doesn't match the expected topology but "
                                                   "contains errors that can be corrected.");
            };
            notification.action = m_applyAll;
            notification.level = Notification::Information;
            notification.flags = Notification::NoDismiss;
            NotificationController::post(notification, correctionsNotificationId);
        }
    } else {
        m_applySelected->setEnabled(false);
        m_applyAll->setEnabled(false);
        if (NotificationController::contains(correctionsNotificationId))
            NotificationController::remove(correctionsNotificationId);
    }
    // Reached only by an update that really ran; the blocked path returns earlier and leaves the
    // request pending.
    m_updatePending = false;
}

// Leaves the maps alone. The callers remove the applied pairs, and only on true, so that a refused
// command loses nothing.
bool AssociationCorrections::apply(const std::map<Archive::ObjectId, quint64> &corrections)
{
    std::list<AssociateFixturesCommand::Input> fixtures;
    for (const auto &[fixtureId, nodeAddress] : corrections)
        fixtures.emplace_back(AssociateFixturesCommand::ExistingFixture{fixtureId, nodeAddress});
    std::unique_ptr<ArchiveCommand> command = std::make_unique<AssociateFixturesCommand>(fixtures, false);
    // A refused command stays in the pointer and is deleted with it.
    return executeCommand(command);
}

void AssociationCorrections::applySelectedCorrections()
{
    const SelectionManager *selection = ZentavoSelectionManager::instance();
    if (!selection || !selection->isSelected(FIXTURE_ARRAY_ID, SelectionManager::AnyObject))
        return;
    const Bitvector &selected = selection->selection(FIXTURE_ARRAY_ID);
    // The chosen pairs are copied, because the command needs a map of its own and the originals
    // must stay until it has been accepted.
    std::map<Archive::ObjectId, quint64> chosen;
    for (const auto &entry : m_byFixture)
        if (selected.test(entry.first))
            chosen.insert(entry);
    if (chosen.empty() || !apply(chosen))
        return;
    for (const auto &entry : chosen)
        erase(m_byFixture.find(entry.first));
    updateActions();
}

void AssociationCorrections::applyCorrections()
{
    if (m_byFixture.empty() || !apply(m_byFixture))
        return;
    m_byFixture.clear();
    m_byNode.clear();
    updateActions();
}
