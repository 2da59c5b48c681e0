/*
 * Pairs fixtures on the canvas with the panels of a discovered string and turns the result into
 * one association command. beginAssociation() fills m_pending in string order; associate() then
 * grows m_chain, whose entry i belongs to panel i. The first m_associatedCount entries are
 * confirmed, and those behind them are proposals read from the project's wiring, to be accepted or
 * dropped later. m_steps records how many entries associate() and acceptProposals() confirmed, so
 * that unwind() takes back a whole step. The project changes only in commit(); reset() empties the
 * chain.
 */
#include "appengine/tools/AssociationTool.h"

#include "appengine/dialogs/MessageBoxes.h"
#include "appengine/tools/ArrayToolPropertyModel.h"
#include "appengine/wall/HighlightTool.h"

#include "command_helpers/CapacityChecks.h"
#include "command_helpers/FixtureEditHelpers.h"
#include "command_helpers/ProjectTemplates.h"
#include "commands/CommandExecutor.h"
#include "commands/FixtureAssociationCommands.h"
#include "fixture_library/FixtureLibrary.h"
#include "fixture_library/FixtureLibraryModels.h"
#include "vortan_core/Log.h"
#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/IconFiles.h"
#include "zentavo_objects/Panel.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"

#include <QAction>
#include <QGraphicsItem>
#include <QSortFilterProxyModel>
#include <QStateMachine>
#include <QStringList>

#include <algorithm>

namespace {

// The default link point, the one through which one fixture of a chain feeds the next. Only the
// link out of a sub-device's parent uses another port.
constexpr quint8 ChainLinkPoint = 255;

// Returned by reference so that setLibraryTypeCheck() can assign through it. While a check is set,
// it replaces the library lookup in libraryOffers() for every instance of the tool.
AssociationTool::LibraryTypeCheck &libraryTypeCheck()
{
    static AssociationTool::LibraryTypeCheck check;
    return check;
}

bool libraryOffers(const FixTemplateKey &key)
{
    if (libraryTypeCheck())
        return libraryTypeCheck()(key);
    FixtureLibrary *library = FixtureLibrary::instance();
    if (!library)
        return false;
    // Asks the library's proxy model, so the answer depends on what that model lists. Without a
    // library, or with a model of another type, nothing counts as offered.
    const auto *proxy = qobject_cast<const QSortFilterProxyModel *>(library->fixtureLibraryProxyModel());
    return proxy && indexOfFixture(*proxy, key, 0).isValid();
}

// The library's name of the type, else its three key ids.
QString typeName(const FixTemplateKey &key)
{
    if (FixtureLibrary *library = FixtureLibrary::instance()) {
        if (const FixtureTemplate *fixtureTemplate = library->findFixtureTemplate(key))
            return fixtureTemplate->name;
    }
    return QStringLiteral("%1/%2/%3").arg(key.manufacturerId).arg(key.familyId).arg(key.productId);
}

// Turns the archive's exception for an object that cannot be read into an empty pointer, so
// callers need only test the result of as<>().
Archive::ConstObjectPtr committed(Archive::ArrayId arrayId, quint32 objectId)
{
    try {
        return Archive::getObject(arrayId, objectId);
    } catch (const Archive::archive_exception &) {
        return {};
    }
}

std::shared_ptr<const FixtureTemplate> templateOf(const FixTemplateKey &key)
{
    try {
        return findFixtureTemplate(key, nullptr);
    } catch (const Archive::archive_exception &) {
        return nullptr;
    }
}

} // namespace

AssociationTool::AssociationTool(ArrayToolPropertyModel *arrayModel, HighlightTool *highlightTool,
                                 PanelTopology *topology, const AssociationEvents &events)
    : m_arrayModel(arrayModel), m_highlightTool(highlightTool), m_topology(topology), m_events(events)
{
    // Qt needs these types registered by name to carry them as signal arguments through queued
    // connections.
    qRegisterMetaType<size_t>("size_t");
    qRegisterMetaType<FixTemplateKey>("FixTemplateKey");
    createActions();
}

AssociationTool::~AssociationTool() = default;

void AssociationTool::setLibraryTypeCheck(LibraryTypeCheck check)
{
    libraryTypeCheck() = std::move(check);
}

void AssociationTool::createActions()
{
    const auto make = [this](const char *icon) {
        const QString base = QStringLiteral(":/icons/%1").arg(QLatin1String(icon));
        return new QAction(iconFromFiles({base + QStringLiteral("_16x16.png"), base + QStringLiteral("_22x22.png")}),
                           QString(), this);
    };
    m_unwindAction = make("undo");
    m_commitAction = make("done");
    m_discardAction = make("cancel");
    connect(m_unwindAction, &QAction::triggered, this, &AssociationTool::unwind);
    connect(m_commitAction, &QAction::triggered, this, &AssociationTool::commit);
    connect(m_discardAction, &QAction::triggered, this, &AssociationTool::cancel);
    retranslate();
}

void AssociationTool::retranslate()
{
    const auto texts = [](QAction *action, const QString &text, const QString &statusTip) {
        action->setText(text);
        action->setToolTip(text);
        action->setStatusTip(statusTip);
    };
    texts(m_unwindAction, tr("Unwind Association"), tr("Disassociate the previous fixture"));
    texts(m_commitAction, tr("Commit Association"), tr("Commit the proposed fixture association"));
    texts(m_discardAction, tr("Discard Association"), tr("Discard the proposed fixture association"));
}

// Accessors

FixTemplateKey AssociationTool::templateKeyAt(int offset) const
{
    // The index is clamped to both ends. With 3 pending panels, position 2 and offset 1 give
    // min(3, 2) = 2, the last panel, so the key stays that of the last panel once all are used up.
    // Signed 64-bit arithmetic keeps a negative offset from wrapping round. With nothing pending
    // the key is a default one.
    if (m_pending.empty())
        return FixTemplateKey();
    const qint64 index = std::min<qint64>(qint64(position()) + offset, qint64(m_pending.size()) - 1);
    return m_pending[size_t(std::max<qint64>(index, 0))].templateKey;
}

quint64 AssociationTool::currentPanelAddress() const
{
    // Past the last panel the address is 0, the same value with which commit() and cancel() end
    // the identifying of a panel.
    return position() < m_pending.size() ? m_pending[position()].nodeAddress : 0;
}

QString AssociationTool::currentPanelSerial() const
{
    return position() < m_pending.size() ? m_pending[position()].serialNumber : QString();
}

int AssociationTool::remainingPanelCount() const
{
    return std::max(0, int(m_pending.size()) - int(position()));
}

// Counts from the current position, not from the start of the block: for panel types A, A, B the
// result is 2 at position 0 and 1 at position 1.
int AssociationTool::currentRunLength() const
{
    if (position() >= m_pending.size())
        return 0;
    const FixTemplateKey key = m_pending[position()].templateKey;
    int length = 0;
    for (size_t i = position(); i < m_pending.size() && m_pending[i].templateKey == key; ++i)
        ++length;
    return length;
}

bool AssociationTool::templateMatches(const FixTemplateKey &key, unsigned index) const
{
    return index < m_pending.size() && m_pending[index].templateKey == key;
}

bool AssociationTool::canAssociate(const AssociationCanvasItem *item) const
{
    // A chain never grows past the pending panels: each entry pairs with one.
    return item && m_associatedCount < m_pending.size() && item->templateKey() == templateKeyAt(0) &&
        !(item->state() & AssociationCanvasItem::Associated);
}

// The caller takes the key before it changes anything and passes it here afterwards, so that
// listeners hear of a change of type but not of each step within a run of equal panels.
void AssociationTool::emitIfKeyChanged(const FixTemplateKey &before)
{
    const FixTemplateKey now = templateKeyAt(0);
    if (now != before)
        emit fixtureTemplateChanged(now);
}

void AssociationTool::setPendingFixtureCount(int count)
{
    if (m_arrayModel)
        m_arrayModel->setValue(ArrayToolPropertyModel::PendingFixtureCount, count);
}

void AssociationTool::post(QEvent::Type type)
{
    // The state machine takes ownership of the posted event. Without a machine, or for an event
    // type left at None, nothing is posted.
    if (m_events.machine && type != QEvent::None)
        m_events.machine->postEvent(new QEvent(type), QStateMachine::NormalPriority);
}

// Starting an association

bool AssociationTool::beginAssociation(const PanelTopology::PanelInfo &string)
{
    if (!m_chain.empty())
        reset();
    m_pending.clear();
    m_blocks.clear();
    m_associatedCount = 0;
    m_proposalEnd = 0;

    // All types are checked before any panel is queued, so a refusal leaves m_pending and m_blocks
    // empty and one message can name every missing type, each once.
    QStringList missing;
    for (const PanelTopology::DeviceEntry &entry : string.entries) {
        if (!entry.counted || libraryOffers(entry.templateKey))
            continue;
        const QString name = typeName(entry.templateKey);
        if (!missing.contains(name))
            missing << name;
    }
    if (!missing.isEmpty()) {
        const QString names = missing.join(QStringLiteral(", "));
        // The log keeps the reason after the box is gone.
        logMessage(LogPriorities::Warning,
                   "Association refused: the following panel types are missing from the Fixture Library: %s",
                   qPrintable(names));
        MessageBoxes::current().critical(
            nullptr, QObject::tr("Error"),
            QObject::tr("The following panel types are missing from the Fixture Library: %1").arg(names));
        return false;
    }

    for (const PanelTopology::DeviceEntry &entry : string.entries) {
        if (!entry.counted)
            continue;
        PendingPanel pending{entry.nodeAddress, entry.templateKey, QString()};
        // A sub-device is found through its parent device.
        const quint64 device = entry.nodeAddress & ~quint64(0xFFFF);
        const quint32 panelId = m_topology ? m_topology->panelIdForNode(device) : PanelTopology::NoId;
        if (panelId != PanelTopology::NoId) {
            const Archive::ConstObjectPtr object = committed(PANEL_ARRAY_ID, panelId);
            if (const auto *panel = object.as<Panel>())
                pending.serialNumber = panel->serialNumber();
        }
        const int index = int(m_pending.size());
        // A new block starts wherever the type differs from the panel before. Types A, A, B give
        // block 0 at key 0 with size 2 and block 1 at key 2 with size 1. The key is the index of
        // the block's first panel, on which the lookup in updateProgress() relies.
        if (m_pending.empty() || m_pending.back().templateKey != entry.templateKey) {
            const int blockIndex = int(m_blocks.size());
            m_blocks[index] = Block{blockIndex, 0, entry.templateKey};
        }
        m_pending.push_back(pending);
        // The block with the highest key is the one just opened or continued, as the indexes only
        // grow.
        ++m_blocks.rbegin()->second.size;
    }

    m_unwindAction->setEnabled(false);
    // Commit is possible with an empty chain too; it then runs no command and only posts its
    // event.
    m_commitAction->setEnabled(!m_pending.empty());
    m_discardAction->setEnabled(!m_pending.empty());
    const FixTemplateKey key = templateKeyAt(0);
    if (key != FixTemplateKey())
        emit fixtureTemplateChanged(key);
    if (!m_pending.empty())
        updateProgress();
    ++m_beganCount;
    post(m_events.associateStringEvent);
    return true;
}

// Growing the chain

quint64 AssociationTool::newFixtureCount() const
{
    // Items with id -1 have no fixture in the project yet. They are counted over the whole chain,
    // because the project knows nothing of them until the commit.
    const auto isNew = [](const ChainEntry &entry) { return entry.item->fixtureId() == -1; };
    return quint64(std::count_if(m_chain.begin(), m_chain.end(), isNew));
}

bool AssociationTool::newFixturesFit(quint64 count, const QString &boxTitle)
{
    CheckResult capacity = CheckResult(BOOST_OUTCOME_V2_NAMESPACE::success());
    try {
        capacity = checkFixtureCapacity(count, 0);
    } catch (const Archive::archive_exception &) {
        return false;
    }
    if (!capacity) {
        MessageBoxes::current().critical(nullptr, boxTitle, capacity.error());
        return false;
    }
    return true;
}

bool AssociationTool::associate(AssociationCanvasItem *item, int layer, bool accept, bool grouped)
{
    // The capacity is asked for all new fixtures together: two new items in the chain and a third
    // one now make a request for 3. An existing fixture adds nothing.
    if (!newFixturesFit(newFixtureCount() + (item && item->fixtureId() == -1 ? 1 : 0),
                        QStringLiteral("Association Tool")))
        return false;
    if (!canAssociate(item))
        return false;

    const FixTemplateKey keyBefore = templateKeyAt(0);
    const unsigned before = m_associatedCount;
    // True means that the item was itself a proposal and is now confirmed together with those
    // before it. Otherwise the proposals are settled and the item joins the end of the chain as a
    // new entry.
    if (!resolveProposals(accept, item)) {
        m_chain.push_back({item, layer, grouped ? m_groupCounter : -1});
        item->setState(AssociationCanvasItem::Associated);
        // The first entry has no predecessor in the chain. Only when it is a sub-device does it
        // get a link, from the fixture of its parent device.
        if (m_associatedCount != 0) {
            linkToPrevious(m_chain.size() - 1, true);
        } else if (const auto fixtureTemplate = templateOf(keyBefore)) {
            if (fixtureTemplate->fixtureClass == FixtureClass::Subdevice)
                linkFromParent();
        }
        ++m_associatedCount;
        if (m_lookAhead)
            ++m_lookAheadIndex;
        // Has to follow the increment: proposals start at m_associatedCount, and the type of each
        // is compared with the pending panel at that index.
        proposeFollowingFixtures();
    }
    emitIfKeyChanged(keyBefore);
    setPendingFixtureCount(int(m_chain.size()));
    m_unwindAction->setEnabled(true);
    m_commitAction->setEnabled(true);
    // One user step may confirm several entries. Accepting up to the third proposal records 3, and
    // a single unwind() takes all three back.
    m_steps.append(int(m_associatedCount - before));
    updateProgress();
    return true;
}

bool AssociationTool::resolveProposals(bool accept, const AssociationCanvasItem *target)
{
    // With 2 of 5 entries confirmed and the target at index 3, accepting confirms entries 2 and 3,
    // raises the count to 4 and returns true; entry 4 stays a proposal. Without a target every
    // proposal is accepted. When not accepting, the links into the proposals are removed and the
    // chain is cut back to its confirmed part.
    for (size_t i = m_associatedCount; i < m_chain.size(); ++i) {
        AssociationCanvasItem *item = m_chain[i].item;
        item->clearState(AssociationCanvasItem::Proposed | AssociationCanvasItem::LookAhead);
        if (accept) {
            item->setState(AssociationCanvasItem::Associated);
            // A link is found by the chain index of its source. Proposals never sit at index 0,
            // since they are only made behind an existing entry, so i - 1 is a valid entry.
            m_links.setLinkState(quint32(int(i) - 1), ChainLinkPoint, CanvasLink::Normal);
            ++m_associatedCount;
            if (item == target)
                return true;
        } else {
            m_links.removeLinkTo(quint32(i));
        }
    }
    if (!accept)
        m_chain.resize(m_associatedCount);
    emit topologyChanged();
    return false;
}

void AssociationTool::acceptProposals()
{
    const unsigned before = m_associatedCount;
    // No item matches the null target, so the loop runs through all proposals. They are recorded
    // as one step for unwind().
    resolveProposals(true, nullptr);
    m_steps.append(int(m_associatedCount - before));
    updateProgress();
}

void AssociationTool::proposeFollowingFixtures()
{
    m_proposalEnd = m_associatedCount;
    if (m_chain.empty())
        return;
    // The walk follows the wiring stored in the project from the last entry on. A new item has id
    // -1 and no stored wiring, so nothing is proposed behind it.
    qint32 fixtureId = m_chain.back().item->fixtureId();
    while (fixtureId != -1) {
        const Archive::ConstObjectPtr object = committed(FIXTURE_ARRAY_ID, quint32(fixtureId));
        const auto *fixture = object.as<Fixture>();
        if (!fixture)
            break;
        const quint32 target = fixture->linkTarget(ChainLinkPoint);
        // 0xFFFFFFFF stands for a link point that leads nowhere; the stored chain ends here.
        if (target == 0xFFFFFFFF || !m_scene)
            break;
        AssociationCanvasItem *next = m_scene->fixtureItem(qint32(target));
        if (!next || (next->state() & AssociationCanvasItem::Associated))
            break;
        // A wiring loop in the project must not put one fixture into the chain twice.
        const bool inChain =
            std::any_of(m_chain.begin(), m_chain.end(), [next](const ChainEntry &entry) { return entry.item == next; });
        // m_proposalEnd is the index of the panel that the next fixture would take. With types A,
        // A, B and one entry confirmed, the next fixture must be an A and the one after it a B;
        // index 3 then lies past the end and stops the walk.
        if (inChain || !templateMatches(next->templateKey(), m_proposalEnd))
            break;
        next->setState(AssociationCanvasItem::Proposed);
        // Layer and group matter only for new fixtures; for an existing one commitList() passes
        // just its id and the node address.
        m_chain.push_back({next, next->layerId(), -1});
        linkToPrevious(m_chain.size() - 1, false);
        ++m_proposalEnd;
        fixtureId = next->fixtureId();
    }
    emit topologyChanged();
}

void AssociationTool::associateFixtures(const QList<AssociationCanvasItem *> &items, int layer, bool grouped)
{
    const FixTemplateKey keyBefore = templateKeyAt(0);
    // associate() would announce every intermediate state. The signals are held back during the
    // loop, and the earlier blocking state is restored afterwards, so a caller's own block
    // survives.
    const bool wasBlocked = blockSignals(true);
    for (int i = 0; i < items.size(); ++i) {
        const bool associated = associate(items[i], layer, false, grouped);
        if (!associated && items[i] && items[i]->fixtureId() == -1) {
            // Not taken into the chain: a new item would stay on the canvas with no fixture.
            if (m_hovered == items[i])
                m_hovered = nullptr;
            delete items[i];
        }
        // Once the panels are used up, the remaining items join without one. Four matching items
        // on two pending panels: the first two are associated, the other two are appended with
        // address 0.
        if (!associated || m_associatedCount == m_pending.size()) {
            for (int j = i + 1; j < items.size(); ++j)
                appendUnassociated(items[j], layer, grouped);
            break;
        }
    }
    blockSignals(wasBlocked);
    emitIfKeyChanged(keyBefore);
    setPendingFixtureCount(int(m_chain.size()));
    // The whole batch shares one group number; the increment gives the next grouped batch a number
    // of its own. Ungrouped entries carry -1.
    if (grouped)
        ++m_groupCounter;
    setPendingFixtureCount(int(m_chain.size()));
    updateProgress();
}

void AssociationTool::appendUnassociated(AssociationCanvasItem *item, int layer, bool grouped)
{
    if (!item)
        return;
    m_chain.push_back({item, layer, grouped ? m_groupCounter : -1});
    // The placeholder panel with address 0 gives the item a partner in m_pending. commitList()
    // stops at the shorter of the two lists and would otherwise leave the item out.
    m_pending.push_back({0, item->templateKey(), QString()});
    ++m_associatedCount;
    ++m_proposalEnd;
}

// Taking steps back

void AssociationTool::releaseItem(AssociationCanvasItem *item, qint32 bits)
{
    // A new item exists only for this association and is deleted, after the hover pointer to it
    // was dropped. The item of an existing fixture stays on the canvas and loses only the given
    // state bits, so the caller must not use the item after this call.
    if (item->fixtureId() == -1) {
        if (m_hovered == item)
            m_hovered = nullptr;
        delete item;
    } else {
        item->clearState(bits);
    }
}

void AssociationTool::unwind()
{
    if (!m_steps.isEmpty())
        unwindSteps(m_steps.takeLast());
    setPendingFixtureCount(int(m_chain.size()));
}

bool AssociationTool::unwindSteps(int count)
{
    if (m_associatedCount == 0)
        return false;
    const FixTemplateKey keyBefore = templateKeyAt(0);
    // A negative count becomes 0 and a count that is too large is limited to the confirmed
    // entries, so the loop cannot run past the start of the chain.
    const unsigned steps = std::min(unsigned(std::max(count, 0)), m_associatedCount);
    // The proposals must go first: only then is the last entry of the chain a confirmed one, and
    // they would no longer follow from the shortened chain anyway.
    resolveProposals(false, nullptr);
    for (unsigned i = 0; i < steps; ++i) {
        // Copied, because the entry is popped before its item is released. The link is removed
        // while the entry's index is still size - 1, the key under which the link was stored.
        const ChainEntry entry = m_chain.back();
        m_links.removeLinkTo(quint32(m_chain.size() - 1));
        m_chain.pop_back();
        releaseItem(entry.item, AssociationCanvasItem::Associated);
        --m_associatedCount;
    }
    if (!m_chain.empty())
        proposeFollowingFixtures();
    emit topologyChanged();
    if (m_associatedCount == 0)
        m_unwindAction->setEnabled(false);
    emitIfKeyChanged(keyBefore);
    setPendingFixtureCount(int(m_chain.size()));
    updateProgress();
    return true;
}

// Hover and look-ahead

void AssociationTool::setHoveredFixture(AssociationCanvasItem *item)
{
    if (item == m_hovered)
        return;
    const FixTemplateKey keyBefore = templateKeyAt(0);
    if (m_hovered) {
        // The old marks must be cleared before m_hovered changes, since markLookAhead() finds the
        // end of its range by the hovered item. The new range is marked after the change.
        m_hovered->clearState(AssociationCanvasItem::HoveredTarget);
        if (m_lookAhead)
            markLookAhead(false);
    }
    m_hovered = item;
    if (m_hovered)
        m_hovered->setState(AssociationCanvasItem::HoveredTarget);
    if (m_lookAhead)
        markLookAhead(true);
    emitIfKeyChanged(keyBefore);
}

void AssociationTool::setLookAhead(bool on)
{
    const FixTemplateKey keyBefore = templateKeyAt(0);
    m_lookAhead = on;
    markLookAhead(on);
    updateProgress();
    emitIfKeyChanged(keyBefore);
}

void AssociationTool::markLookAhead(bool mark)
{
    // Covers the proposals before the hovered item, which itself gets no mark. With 2 entries
    // confirmed and the hovered item at index 4, entries 2 and 3 are marked and the look-ahead
    // index becomes 4. If the hovered item is not among the proposals, the range reaches to the
    // end of the chain. Unmarking sets the index to 0.
    size_t i = m_associatedCount;
    for (; i < m_chain.size() && m_chain[i].item != m_hovered; ++i) {
        if (mark)
            m_chain[i].item->setState(AssociationCanvasItem::LookAhead);
        else
            m_chain[i].item->clearState(AssociationCanvasItem::LookAhead);
    }
    m_lookAheadIndex = mark ? unsigned(i) : 0;
}

void AssociationTool::updateProgress()
{
    if (m_pending.empty() || m_blocks.empty())
        return;
    const int p = int(std::min<size_t>(m_pending.size(), position()));
    // upper_bound() finds the first block that starts after p, so the one before it contains p;
    // block key 0 always exists, so stepping back is valid. For types A, A, B, p = 1 reports step
    // 1 of 2 in block 0, and p = 3, past the last panel, reports step 1 of 1 in block 1.
    auto block = m_blocks.upper_bound(p);
    --block;
    if (m_highlightTool)
        m_highlightTool->identifyNode(currentPanelAddress());
    emit progress(size_t(p - block->first), size_t(block->second.size), size_t(block->second.blockIndex),
                  m_blocks.size());
}

// Links

void AssociationTool::linkToPrevious(size_t index, bool confirmed)
{
    // Index must be at least 1. The chain index of the source serves as the key of the link, that
    // of the target as its end.
    addLink(int(index) - 1, ChainLinkPoint, m_chain[index - 1].item, int(index), m_chain[index].item, confirmed);
}

void AssociationTool::linkFromParent()
{
    // Looks up the parent by the first pending panel, as only the head of the chain can hang on a
    // fixture outside it. If the parent has no fixture or no item on the canvas, the chain simply
    // starts without a link.
    if (!m_scene || m_chain.empty() || m_pending.empty())
        return;
    SubDeviceLocation parent;
    try {
        parent = locateSubDevice(m_pending.front().nodeAddress);
    } catch (const Archive::archive_exception &) {
        return;
    }
    if (parent.fixtureId == -1)
        return;
    if (AssociationCanvasItem *item = m_scene->fixtureItem(parent.fixtureId))
        addLink(-1, parent.port, item, 0, m_chain.front().item, true);
}

void AssociationTool::addLink(int source, quint8 linkPoint, AssociationCanvasItem *from, int target,
                              AssociationCanvasItem *to, bool confirmed)
{
    QGraphicsItem *fromItem = from->graphicsItem();
    QGraphicsItem *toItem = to->graphicsItem();
    // Chain positions as the table's keys: the link out of the string's parent (-1) has none.
    const quint32 fromKey = source < 0 ? CanvasLink::NoItem : quint32(source);
    // Link points and centres are in the coordinates of each item, which may be moved and rotated,
    // so all are mapped to the scene before the table stores them.
    m_links.setLink(fromKey, linkPoint, quint32(target), fromItem->mapToScene(from->linkOutPoint(linkPoint)),
                    toItem->mapToScene(to->linkInPoint()), fromItem->mapToScene(fromItem->boundingRect().center()),
                    toItem->mapToScene(toItem->boundingRect().center()));
    // Proposals are pending until the user accepts them.
    m_links.setLinkState(fromKey, linkPoint, confirmed ? CanvasLink::Normal : CanvasLink::Pending);
    emit topologyChanged();
}

void AssociationTool::paintLinks(QPainter &painter, const QRectF &exposed) const
{
    m_links.paint(painter, exposed);
}

// Ending an association

void AssociationTool::commit()
{
    // Ends the identifying of the current panel. After a refused command, updateProgress() starts
    // it again for the panel at the current position.
    if (m_highlightTool)
        m_highlightTool->identifyNode(0);
    if (!m_chain.empty()) {
        const std::list<AssociateFixturesCommand::Input> inputs = commitList();
        std::unique_ptr<ArchiveCommand> command = std::make_unique<AssociateFixturesCommand>(inputs, true);
        if (!executeCommand(command)) {
            // Refused (the executor told the user why): the chain stays, and so does the mode.
            updateProgress();
            return;
        }
    }
    post(m_events.addOnlineFixturesEvent);
}

std::list<AssociateFixturesCommand::Input> AssociationTool::commitList() const
{
    double half = 0.5;
    const Archive::ConstObjectPtr canvasObject = committed(canvasPropertiesRef.arrayId, canvasPropertiesRef.objectId);
    // On an interpolated canvas the offset is half the pixel pitch, a pitch of 4 giving 2;
    // otherwise, or when the canvas settings cannot be read, it is 0.5. An item at (100.5, 20.5)
    // is then stored at (100, 20).
    if (const auto *canvas = canvasObject.as<CanvasProperties>())
        half = canvas->interpolated ? canvas->pixelPitch * 0.5 : 0.5;
    std::list<AssociateFixturesCommand::Input> inputs;
    // Chain and panels are paired by index. The loop covers the whole chain, so entries that are
    // still proposals go into the command along with the confirmed ones.
    for (size_t i = 0; i < m_chain.size() && i < m_pending.size(); ++i) {
        const ChainEntry &entry = m_chain[i];
        const PendingPanel &panel = m_pending[i];
        const qint32 fixtureId = entry.item->fixtureId();
        if (fixtureId != -1) {
            inputs.push_back(AssociateFixturesCommand::ExistingFixture{quint32(fixtureId), panel.nodeAddress});
            continue;
        }
        const QGraphicsItem *item = entry.item->graphicsItem();
        inputs.push_back(AssociateFixturesCommand::NewFixture{panel.templateKey, quint32(entry.layer),
                                                              entry.groupNumber, item->pos() - QPointF(half, half),
                                                              item->rotation(), panel.nodeAddress});
    }
    return inputs;
}

void AssociationTool::cancel()
{
    if (m_highlightTool)
        m_highlightTool->identifyNode(0);
    // Posts the same event as a successful commit, but runs no command. The chain is left as it
    // is; reset() releases it.
    post(m_events.addOnlineFixturesEvent);
}

void AssociationTool::reset()
{
    // Has to come before m_pending is cleared, because templateKeyAt() reads the current key from
    // there. Listeners get an empty key only if a complete one was in force.
    if (templateKeyAt(0).isComplete())
        emit fixtureTemplateChanged(FixTemplateKey());
    const bool hadChain = !m_chain.empty();
    for (const ChainEntry &entry : m_chain)
        releaseItem(entry.item,
                    AssociationCanvasItem::Proposed | AssociationCanvasItem::LookAhead |
                        AssociationCanvasItem::Associated);
    m_chain.clear();
    if (hadChain) {
        m_links.clear();
        emit topologyChanged();
    }
    // releaseItem() has already set m_hovered to null if it deleted that item, so what is left
    // here still exists.
    if (m_hovered)
        m_hovered->clearState(AssociationCanvasItem::HoveredTarget);
    m_hovered = nullptr;
    m_associatedCount = 0;
    m_proposalEnd = 0;
    m_groupCounter = 0;
    m_lookAheadIndex = 0;
    m_lookAhead = false;
    m_pending.clear();
    m_steps.clear();
    setPendingFixtureCount(0);
    updateProgress();
}
