/*
 * Lets the operator wire fixtures by hand with draggable handles on the canvas. begin creates a
 * handle for each link point, and the mouse methods then follow one of two paths. A drag grows
 * m_chain and its ghost links until the release turns them into one topology command; clicks build
 * m_selection and the two end nodes, on which the remove and reverse actions work. m_nodes owns
 * the handles and the other pointers to them are borrowed, so those must be cleared before a
 * handle is deleted. end restores the topology visibility that begin saved.
 */
#include "widgets/canvas/EditTopologyTool.h"

#include "widgets/canvas/CanvasScenePrivate.h"

#include "appengine/actions/ContextMenuActions.h"
#include "appengine/layers/LayerCache.h"
#include "appengine/state/StateMachine.h"
#include "command_helpers/GeometryCache.h"
#include "commands/CommandExecutor.h"
#include "commands/FixtureTopologyCommands.h"
#include "topology/FixtureTopology.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/IconFiles.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ConstArrayIterator.h"

#include <QAction>
#include <QApplication>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QPainter>

#include <set>

namespace {

const QColor topologyNodeBlue(0, 0, 255, 128);
const QColor topologyNodeRed(225, 29, 37);

// Callers test the result for null, as they do with topologyFixtureOf.
const FixtureTemplate *topologyTemplateOf(quint32 templateId)
{
    return Archive::getObject(FIXTURE_TEMPLATE_ARRAY_ID, templateId).as<FixtureTemplate>();
}

const Fixture *topologyFixtureOf(quint32 fixtureId)
{
    return Archive::getObject(FIXTURE_ARRAY_ID, fixtureId).as<Fixture>();
}

} // namespace

TopologyNodeItem::TopologyNodeItem(const FixTemplateKey &templateKey, quint32 templateId, qint32 templateClass,
                                   quint32 fixtureId, quint8 linkPoint)
    : QGraphicsEllipseItem(-5, -5, 10, 10),
      m_templateKey(templateKey),
      m_templateId(templateId),
      m_templateClass(templateClass),
      m_fixtureId(fixtureId),
      m_linkPoint(linkPoint)
{
    setZValue(1000000002);
    // The handle keeps its size on screen at any zoom while its position stays in scene units.
    // This is why nodeAt has to hand the view transform to the hit test.
    setFlag(ItemIgnoresTransformations);
    setBrush(topologyNodeBlue);
}

TopologyNodeItem::~TopologyNodeItem() = default;

void TopologyNodeItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    // The painter is shared with other items, so the hint is put back as it was found.
    const bool antialiased = painter->testRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::Antialiasing, true);
    QGraphicsEllipseItem::paint(painter, option, widget);
    painter->setRenderHint(QPainter::Antialiasing, antialiased);
}

void TopologyNodeItem::setLarge(bool large)
{
    if (large == m_large)
        return;
    m_large = large;
    // Both rectangles are centred on the item's origin, so the handle grows in place and its
    // position need not change.
    setRect(large ? QRectF(-7, -7, 14, 14) : QRectF(-5, -5, 10, 10));
}

void TopologyNodeItem::setHighlighted(bool highlighted)
{
    if (highlighted == m_highlighted)
        return;
    m_highlighted = highlighted;
    setBrush(highlighted ? topologyNodeRed : topologyNodeBlue);
}

// Set by the constructor and cleared by the destructor, so at most one tool may exist at a time
// and users of these pointers must expect null.
QAction *EditTopologyTool::removeLinkAction = nullptr;
QAction *EditTopologyTool::reverseTopologyAction = nullptr;

EditTopologyTool::EditTopologyTool(FixtureTopology *fixtureTopology) : m_topology(fixtureTopology)
{
    removeLinkAction = new QAction(this);
    removeLinkAction->setIcon(iconFromFiles({QStringLiteral(":/icons/topology_delete_22x22.png")}));
    removeLinkAction->setEnabled(false);
    connect(removeLinkAction, &QAction::triggered, this, &EditTopologyTool::removeSelectedLinks);
    reverseTopologyAction = new QAction(this);
    reverseTopologyAction->setIcon(iconFromFiles({QStringLiteral(":/icons/topology_reverse_22x22.png")}));
    reverseTopologyAction->setEnabled(false);
    connect(reverseTopologyAction, &QAction::triggered, this, &EditTopologyTool::reverseSelectedLinks);
    // Runs last because it sets texts only on actions that already exist.
    retranslate();
}

// end comes first, since it still uses the actions and the scene. The actions are children of the
// tool and are deleted with it, so the static pointers are cleared here and do not outlive them.
EditTopologyTool::~EditTopologyTool()
{
    end();
    removeLinkAction = nullptr;
    reverseTopologyAction = nullptr;
}

void EditTopologyTool::retranslate()
{
    if (removeLinkAction) {
        removeLinkAction->setText(tr("Remove Link"));
        removeLinkAction->setToolTip(tr("Remove Link"));
        removeLinkAction->setStatusTip(tr("Remove the selected links"));
    }
    if (reverseTopologyAction) {
        reverseTopologyAction->setText(tr("Reverse Topology"));
        reverseTopologyAction->setToolTip(tr("Reverse Topology"));
        reverseTopologyAction->setStatusTip(tr("Reverse the selected links"));
    }
}

void EditTopologyTool::begin(CanvasScenePrivate *scene)
{
    // A second begin without an end first closes the running session, so the earlier scene gets
    // its own visibility back before the new state is saved.
    if (m_scene)
        end();
    m_scene = scene;
    if (!scene)
        return;
    QAction *showTopology = ContextMenuActions::action(ContextMenuActions::ShowTopology);
    // Read before the action is switched on below, otherwise end would restore the forced state
    // instead of the operator's choice. Without the action the scene's own flag is saved.
    m_savedTopologyVisible = showTopology ? showTopology->isChecked() : scene->topologyVisible;
    if (showTopology)
        showTopology->setChecked(true);
    scene->setTopologyVisible(true);
    // Without an open project there is nothing to wire.
    if (Archive::currentDatabaseId() == Archive::INVALID_ID)
        return;
    for (auto it = Archive::ConstArrayIterator::committed(FIXTURE_ARRAY_ID); it.next();) {
        if (const Fixture *fixture = it.object().as<Fixture>())
            addFixtureNodes(*fixture);
    }
}

void EditTopologyTool::end()
{
    // The borrowed pointers, the chain and the selection go before the handles they point to. The
    // end nodes need no change of colour, as their handles are deleted right after.
    m_hovered = m_pressed = m_firstEnd = m_lastEnd = m_chainEnd = m_target = nullptr;
    clearChain();
    m_selection.clear();
    for (auto &[key, item] : m_nodes)
        delete item;
    m_nodes.clear();
    m_ghostLinks.clear();
    if (removeLinkAction)
        removeLinkAction->setEnabled(false);
    if (reverseTopologyAction)
        reverseTopologyAction->setEnabled(false);
    // The scene pointer is dropped last because restoring the visibility needs it. With no scene
    // this is skipped, which makes a repeated end harmless.
    if (m_scene) {
        if (QAction *showTopology = ContextMenuActions::action(ContextMenuActions::ShowTopology))
            showTopology->setChecked(m_savedTopologyVisible);
        m_scene->setTopologyVisible(m_savedTopologyVisible);
    }
    m_scene = nullptr;
}

bool EditTopologyTool::fixtureVisible(quint32 fixtureId) const
{
    return LayerCache::instance()->visibleFixtures().test(fixtureId);
}

// Works out the point in the fixture's own coordinates and maps it to the scene at the end. A port
// sits at its text line, and the own node at the template's incoming link. A root node's own node,
// or one whose template is not found, sits at the centre of the rectangle.
QPointF EditTopologyTool::linkPosition(const Fixture &fixture, quint8 linkPoint) const
{
    const GeometryCache &geometry = GeometryCache::instance();
    const QRectF rect = geometry.fixtureRect(fixture);
    const QTransform transform = geometry.fixtureTransform(fixture, true);
    const FixtureTemplate *fixtureTemplate = topologyTemplateOf(fixture.templateId);
    QPointF local = rect.center();
    if (linkPoint != OwnNode) {
        local = textLinePosition(linkPoint, rect);
    } else if (fixtureTemplate && fixtureTemplate->fixtureClass != FixtureClass::RootNode) {
        local = alignedPoint(qint32(fixtureTemplate->topologyLinks.linkIn), rect, qint32(fixtureTemplate->shape),
                             qint32(fixtureTemplate->shapeOrientation));
    }
    return transform.map(local);
}

void EditTopologyTool::addFixture(quint32 fixtureId)
{
    if (const Fixture *fixture = topologyFixtureOf(fixtureId))
        addFixtureNodes(*fixture);
}

void EditTopologyTool::addFixtureNodes(const Fixture &fixture)
{
    if (!m_scene)
        return;
    const quint32 fixtureId = fixture.id();
    const FixtureTemplate *fixtureTemplate = topologyTemplateOf(fixture.templateId);
    const FixTemplateKey key = fixtureTemplate ? fixtureTemplate->key : FixTemplateKey();
    const qint32 templateClass = fixtureTemplate ? qint32(fixtureTemplate->fixtureClass) : 0;
    // The own node comes first and is there for each fixture; a root node with 4 ports gets five
    // handles, with link points 255, 0, 1, 2 and 3.
    std::vector<quint8> linkPoints{OwnNode};
    if (fixtureTemplate && fixtureTemplate->fixtureClass == FixtureClass::RootNode) {
        // Port n + 1 is link point n; 255 is the fixture's own node, so at most 255 ports.
        const int ports = std::min<int>(fixtureTemplate->portCount, OwnNode);
        for (int port = 0; port < ports; ++port)
            linkPoints.push_back(quint8(port));
    }
    const bool visible = fixtureVisible(fixtureId);
    for (const quint8 linkPoint : linkPoints) {
        // Indexing creates an empty slot for a new key, while an existing handle is replaced.
        // Adding a fixture again therefore refreshes it without leaving a second handle behind.
        TopologyNodeItem *&slot = m_nodes[{fixtureId, linkPoint}];
        if (slot) {
            forget(slot);
            delete slot;
        }
        slot = new TopologyNodeItem(key, fixture.templateId, templateClass, fixtureId, linkPoint);
        slot->setPos(linkPosition(fixture, linkPoint));
        slot->setVisible(visible);
        m_scene->scene->addItem(slot);
    }
}

// Must run before a handle is deleted. It clears the matching borrowed pointers and takes the
// handle out of the selection.
void EditTopologyTool::forget(TopologyNodeItem *item)
{
    for (TopologyNodeItem **reference : {&m_hovered, &m_pressed, &m_firstEnd, &m_lastEnd, &m_target}) {
        if (*reference == item)
            *reference = nullptr;
    }
    m_selection.removeAll(item);
}

void EditTopologyTool::removeFixture(quint32 fixtureId)
{
    // Keys sort by fixture and then by link point, and OwnNode is the largest link point, so these
    // two bounds enclose all handles of the fixture.
    const auto first = m_nodes.lower_bound({fixtureId, 0});
    const auto last = m_nodes.upper_bound({fixtureId, OwnNode});
    if (first == last)
        return;
    bool chainEndGone = false;
    for (auto it = first; it != last; ++it) {
        // Compared before the handle is deleted, because the outcome decides below whether the
        // whole drag ends or the chain merely loses a link.
        chainEndGone = chainEndGone || it->second == m_chainEnd;
        forget(it->second);
        delete it->second;
    }
    // Erased before cancelDrag, whose visibility pass walks m_nodes and would otherwise touch
    // deleted handles.
    m_nodes.erase(first, last);
    if (chainEndGone) {
        // The drag lost its start: it ends as with Escape.
        m_chainEnd = nullptr;
        cancelDrag();
    } else if (std::find(m_chain.begin(), m_chain.end(), fixtureId) != m_chain.end()) {
        // A removed fixture never reaches a command.
        m_chain.remove(fixtureId);
        // Ghost links are keyed by fixture and link point. The chain's first fixture starts at
        // m_chainLinkPoint and later ones normally at their own node, so both keys are removed.
        m_ghostLinks.removeLink(fixtureId, m_chainLinkPoint);
        m_ghostLinks.removeLink(fixtureId, OwnNode);
        emit topologyChanged();
    }
    updateActions();
}

void EditTopologyTool::updateFixture(quint32 fixtureId)
{
    const Fixture *fixture = topologyFixtureOf(fixtureId);
    if (!fixture)
        return;
    // Moves the handles that exist and creates or deletes none. The loop stops at the first key of
    // another fixture.
    for (auto it = m_nodes.lower_bound({fixtureId, 0}); it != m_nodes.end() && it->first.first == fixtureId; ++it)
        it->second->setPos(linkPosition(*fixture, it->first.second));
}

void EditTopologyTool::setLayerVisible(quint32 layerId, bool visible)
{
    LayerCache *layers = LayerCache::instance();
    // A layer keeps its root nodes in a set of their own, so both sets must be walked for the port
    // handles to follow the layer too.
    for (const Bitvector *fixtures : {&layers->fixturesOfLayer(layerId), &layers->rootNodesOfLayer(layerId)}) {
        for (const quint32 fixtureId : *fixtures) {
            for (auto it = m_nodes.lower_bound({fixtureId, 0}); it != m_nodes.end() && it->first.first == fixtureId;
                 ++it)
                it->second->setVisible(visible);
        }
    }
}

TopologyNodeItem *EditTopologyTool::node(quint32 fixtureId, quint8 linkPoint) const
{
    // find is used because indexing would insert an empty entry for an unknown key.
    const auto found = m_nodes.find({fixtureId, linkPoint});
    return found == m_nodes.end() ? nullptr : found->second;
}

TopologyNodeItem *EditTopologyTool::nodeAt(const QPointF &scenePos) const
{
    if (!m_scene)
        return nullptr;
    QGraphicsScene &scene = *m_scene->scene;
    const QList<QGraphicsView *> views = scene.views();
    // The handles ignore the zoom, so their shape in the scene depends on the view; the first view
    // is used, or the identity when there is none. The descending order makes the topmost handle
    // win.
    const QTransform viewTransform = views.isEmpty() ? QTransform() : views.first()->viewportTransform();
    for (QGraphicsItem *item : scene.items(scenePos, Qt::IntersectsItemShape, Qt::DescendingOrder, viewTransform)) {
        // Hidden handles are never found.
        if (item->type() == TopologyNodeItem::Type && item->isVisible())
            return static_cast<TopologyNodeItem *>(item);
    }
    return nullptr;
}

// Returns the links of the selected handles to normal before the handles are forgotten, since the
// selection is the record of what was highlighted. The red end nodes stay as they are; setEndNodes
// changes those.
void EditTopologyTool::clearSelection()
{
    if (m_scene) {
        for (const TopologyNodeItem *entry : m_selection)
            m_scene->links.setLinkState(entry->fixtureId(), entry->linkPoint(), CanvasLink::Normal);
    }
    m_selection.clear();
    emit topologyChanged();
    updateActions();
}

void EditTopologyTool::reapplyHighlighting()
{
    if (!m_scene)
        return;
    // The run's links leave every handle of the selection but the last.
    for (int index = 0; index + 1 < m_selection.size(); ++index)
        m_scene->links.setLinkState(m_selection[index]->fixtureId(), m_selection[index]->linkPoint(),
                                    CanvasLink::Highlighted);
}

void EditTopologyTool::setEndNodes(TopologyNodeItem *first, TopologyNodeItem *last)
{
    if (first != m_firstEnd) {
        if (m_firstEnd)
            m_firstEnd->setHighlighted(false);
        m_firstEnd = first;
        if (first)
            first->setHighlighted(true);
    }
    if (last != m_lastEnd) {
        if (m_lastEnd)
            m_lastEnd->setHighlighted(false);
        m_lastEnd = last;
        if (last)
            last->setHighlighted(true);
    }
}

// Follows the scene's links from the first fixture to the last, highlighting each link and
// collecting its handles. Starting at port 2 of fixture 10 with 11 and 12 behind it, the selection
// becomes (10, 2), (11, own), (12, own). When first and last are the same fixture, the start
// handle alone is selected.
void EditTopologyTool::selectLinks(quint32 firstFixture, quint8 linkPoint, quint32 lastFixture)
{
    clearSelection();
    if (!m_scene)
        return;
    if (TopologyNodeItem *start = node(firstFixture, linkPoint))
        m_selection.append(start);
    quint32 current = firstFixture;
    quint8 point = linkPoint;
    std::set<quint32> seen{current};
    while (current != lastFixture) {
        const CanvasLink *link = m_scene->links.link(current, point);
        // A broken string, or one that runs back into itself, selects nothing.
        if (!link || !seen.insert(link->to).second) {
            clearSelection();
            return;
        }
        m_scene->links.setLinkState(current, point, CanvasLink::Highlighted);
        current = link->to;
        // The given link point applies to the first hop; from there on the string runs from own
        // node to own node.
        point = OwnNode;
        if (TopologyNodeItem *own = node(current, OwnNode))
            m_selection.append(own);
    }
    if (!m_selection.isEmpty())
        setEndNodes(m_selection.first(), m_selection.last());
}

void EditTopologyTool::updateActions()
{
    if (removeLinkAction)
        removeLinkAction->setEnabled(!m_selection.isEmpty());
    // Reversing needs at least one link, hence two handles, and a run that starts at an own node,
    // not at a port.
    if (reverseTopologyAction)
        reverseTopologyAction->setEnabled(m_selection.size() >= 2 && m_selection.first()->linkPoint() == OwnNode);
}

void EditTopologyTool::mousePress(QGraphicsSceneMouseEvent *event, int clickCount)
{
    TopologyNodeItem *hovered = m_hovered;
    if (!hovered) {
        clearSelection();
        setEndNodes(nullptr, nullptr);
        updateActions();
        return;
    }
    if (clickCount == 2) {
        // A double click selects the whole string through the handle. The string lists fixtures
        // without link points, so the start's link point is found by asking what feeds the second
        // fixture.
        const std::list<quint32> string = m_topology->string(hovered->fixtureId(), hovered->linkPoint(), true);
        if (string.size() >= 2) {
            const quint32 second = *std::next(string.begin());
            const quint8 linkPoint = m_topology->upstreamLink(second).second;
            selectLinks(string.front(), linkPoint, string.back());
        }
        updateActions();
        return;
    }
    if (clickCount != 1) {
        updateActions();
        return;
    }
    // The anchor is the handle of an earlier plain click, set in mouseRelease. The run is selected
    // only when the clicked fixture lies downstream of it.
    if ((event->modifiers() & Qt::ShiftModifier) && m_firstEnd &&
        m_topology->isDownstream(m_firstEnd->fixtureId(), m_firstEnd->linkPoint(), hovered->fixtureId())) {
        selectLinks(m_firstEnd->fixtureId(), m_firstEnd->linkPoint(), hovered->fixtureId());
        // If the run could not be followed, the click falls through and is handled as a plain
        // press.
        if (!m_selection.isEmpty()) {
            updateActions();
            return;
        }
    }
    // Only arms the gesture: mouseMove turns it into a drag once the pointer has gone far enough,
    // otherwise mouseRelease makes it the anchor.
    m_pressed = hovered;
    m_pressScreenPos = event->buttonDownScreenPos(Qt::LeftButton);
    clearSelection();
    setEndNodes(nullptr, nullptr);
    updateActions();
}

void EditTopologyTool::mouseMove(QGraphicsSceneMouseEvent *event)
{
    const QPointF scenePos = event->scenePos();
    if (m_pressed && !m_chainEnd) {
        // Measured in screen pixels, so the threshold feels the same at any zoom.
        const QPoint moved = event->screenPos() - m_pressScreenPos;
        if (moved.manhattanLength() < QApplication::startDragDistance())
            return;
        // The chain end and link point must be set before appendToChain: it looks up the root by
        // the link point and hides handles according to the chain end.
        m_chainEnd = m_pressed;
        m_chainLinkPoint = m_pressed->linkPoint();
        appendToChain(m_pressed, scenePos);
        m_pressed->setLarge(false);
        setEndNodes(nullptr, nullptr);
    }
    TopologyNodeItem *under = nodeAt(scenePos);
    if (under != m_hovered) {
        if (m_hovered && m_hovered == m_target && m_chainEnd && !m_chain.empty()) {
            // Leaving the handle it snapped to: the target joins the chain.
            TopologyNodeItem *target = m_target;
            // The pending line to the pointer is replaced by a fixed link between the two handles.
            // Its key uses the old chain end, so m_chainEnd may move on only afterwards.
            m_ghostLinks.removeLink(m_chain.back(), m_chainEnd->linkPoint());
            m_ghostLinks.setLink(m_chain.back(), m_chainEnd->linkPoint(), target->fixtureId(), m_chainEnd->pos(),
                                 target->pos(), m_chainEnd->pos(), target->pos());
            m_ghostLinks.setLinkState(m_chain.back(), m_chainEnd->linkPoint(), CanvasLink::Added);
            m_chainEnd = target;
            appendToChain(target, scenePos);
        }
        if (m_hovered)
            m_hovered->setLarge(false);
        m_hovered = under;
        if (!under) {
            m_target = nullptr;
        } else if (!m_chainEnd) {
            under->setLarge(true);
        } else {
            // A handle becomes a target if its fixture is not in the chain yet and the chain's
            // start does not already hang below it. Otherwise the new link would close a loop.
            const bool inChain = std::find(m_chain.begin(), m_chain.end(), under->fixtureId()) != m_chain.end();
            if (!inChain && !m_topology->isDownstream(under->fixtureId(), under->linkPoint(), m_chain.front()))
                m_target = under;
            if (m_target)
                m_target->setLarge(true);
        }
    }
    if (m_chainEnd && !m_chain.empty()) {
        const CanvasLink *ghost = m_ghostLinks.link(m_chain.back(), m_chainEnd->linkPoint());
        // The start point is kept from the existing ghost link; the free end follows the pointer
        // or snaps to the target.
        const QPointF start = ghost ? ghost->line.p1() : m_chainEnd->pos();
        const QPointF end = m_target ? m_target->pos() : scenePos;
        m_ghostLinks.setLink(m_chain.back(), m_chainEnd->linkPoint(), CanvasLink::NoItem, start, end, start, end);
        m_ghostLinks.setLinkState(m_chain.back(), m_chainEnd->linkPoint(), CanvasLink::Pending);
        // The margin is 6 view pixels, for example 3 scene units at scale 2. The previous area is
        // joined in so that the old line is erased together with drawing the new one.
        const double margin = 6 / (m_scene ? m_scene->viewScale() : 1.0);
        const QRectF grown = QRectF(start, end).normalized().adjusted(-margin, -margin, margin, margin);
        emit topologyChanged(grown.united(m_lastDirty));
        m_lastDirty = grown;
    }
}

void EditTopologyTool::mouseRelease(QGraphicsSceneMouseEvent *)
{
    if (m_chainEnd) {
        // A target still under the pointer has not been joined by mouseMove, which adds a handle
        // only when the pointer leaves it.
        if (m_target && m_target != m_chainEnd)
            m_chain.push_back(m_target->fixtureId());
        const std::list<quint32> chain = m_chain;
        const quint8 linkPoint = m_chainLinkPoint;
        std::unique_ptr<ArchiveCommand> command = std::make_unique<SetFixtureTopologyCommand>(chain, linkPoint);
        // selectLinks walks the scene's links, so it can find the new run only after the command
        // has succeeded and they are up to date. A chain of one fixture has no link to select.
        if (executeCommand(command) && chain.size() >= 2) {
            selectLinks(chain.front(), linkPoint, chain.back());
            if (removeLinkAction)
                removeLinkAction->setEnabled(true);
            if (reverseTopologyAction)
                reverseTopologyAction->setEnabled(true);
        }
        clearChain();
        // Cleared before updateNodeVisibility, because with a chain end set the handles would
        // still be filtered as during a drag.
        m_chainEnd = nullptr;
        emit topologyChanged();
        m_lastDirty = QRectF();
        updateNodeVisibility();
    } else if (m_pressed) {
        // The anchor of a later Shift+click.
        setEndNodes(m_pressed, nullptr);
    }
    m_pressed = nullptr;
    m_target = nullptr;
}

// Ends the drag without running a command. As in mouseRelease, the chain end is cleared before the
// visibility pass, so the handles hidden for the drag come back.
void EditTopologyTool::cancelDrag()
{
    clearChain();
    m_chainEnd = nullptr;
    m_pressed = nullptr;
    m_target = nullptr;
    emit topologyChanged();
    m_lastDirty = QRectF();
    updateNodeVisibility();
}

void EditTopologyTool::keyPress(QKeyEvent *event)
{
    // During a drag Escape gives up just the drag; pressed again without one, it triggers the
    // action that finishes editing.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        if (m_chainEnd) {
            cancelDrag();
        } else if (StateMachine::finishEditTopologyAction) {
            StateMachine::finishEditTopologyAction->trigger();
        }
    } else if (event->key() == Qt::Key_Delete) {
        event->accept();
        removeSelectedLinks();
    } else {
        // An ignored key event is passed on, so other keys keep working outside the tool.
        event->ignore();
    }
}

void EditTopologyTool::appendToChain(TopologyNodeItem *handle, const QPointF &mousePos)
{
    m_chain.push_back(handle->fixtureId());
    m_ghostLinks.setLink(handle->fixtureId(), handle->linkPoint(), CanvasLink::NoItem, handle->pos(), mousePos,
                         handle->pos(), mousePos);
    m_ghostLinks.setLinkState(handle->fixtureId(), handle->linkPoint(), CanvasLink::Pending);
    // Done for the first fixture alone, as those that follow hang on the same root.
    if (m_chain.size() == 1)
        updateChainRoot();
    // The first class 2 handle in the chain settles the sub-device group, and -1 means not
    // settled. Types of other groups are then dropped: with A and B in group 0 and C in group 1,
    // joining A leaves A and B.
    if (m_subDeviceGroup == -1 && handle->templateClass() == 2 && m_rootTemplateId != NoFixture) {
        if (const FixtureTemplate *root = topologyTemplateOf(m_rootTemplateId))
            m_subDeviceGroup = root->subDeviceGroup(handle->templateKey());
    }
    if (m_subDeviceGroup != -1) {
        for (auto it = m_allowedTypes.begin(); it != m_allowedTypes.end();)
            it = it->second != m_subDeviceGroup ? m_allowedTypes.erase(it) : std::next(it);
    }
    updateNodeVisibility();
}

void EditTopologyTool::updateChainRoot()
{
    // Everything is reset first, so each early return below leaves a consistent state of no root
    // and no allowed types.
    m_chainRoot = NoFixture;
    m_chainRootPort = OwnNode;
    m_rootTemplateId = NoFixture;
    m_allowedTypes.clear();
    if (m_chain.empty())
        return;
    const quint32 first = m_chain.front();
    // From an own node the search goes upstream until a link leaves a port: if 12 is fed by 11,
    // and 11 by port 2 of 10, the root is 10 with port 2. A chain that starts at a port has its
    // own first fixture as root.
    if (m_chainLinkPoint == OwnNode) {
        quint32 current = first;
        std::set<quint32> seen{current};
        while (true) {
            const FixtureTopology::LinkPoint feeder = m_topology->upstreamLink(current);
            // No feeder, or a wiring that runs back into itself: no root.
            if (feeder.first == FixtureTopology::NoFixture || !seen.insert(feeder.first).second)
                return;
            if (feeder.second != OwnNode) {
                m_chainRoot = feeder.first;
                m_chainRootPort = feeder.second;
                break;
            }
            current = feeder.first;
        }
    } else {
        m_chainRoot = first;
        m_chainRootPort = m_chainLinkPoint;
    }
    const Fixture *root = topologyFixtureOf(m_chainRoot);
    if (!root)
        return;
    m_rootTemplateId = root->templateId;
    const FixtureTemplate *rootTemplate = topologyTemplateOf(root->templateId);
    if (rootTemplate && rootTemplate->fixtureClass == FixtureClass::RootNode)
        m_allowedTypes = rootTemplate->subDevices;
}

// Decides which handles a drag may connect to. nodeAt skips hidden handles, so hiding one also
// rules it out as a target.
bool EditTopologyTool::isNodeShown(const TopologyNodeItem &node) const
{
    if (!fixtureVisible(node.fixtureId()))
        return false;
    if (!m_chainEnd)
        return true;
    if (std::find(m_chain.begin(), m_chain.end(), node.fixtureId()) != m_chain.end())
        return false;
    // A handle that already feeds the chain end is hidden, since linking to it would close a loop.
    if (m_topology->isDownstream(node.fixtureId(), node.linkPoint(), m_chainEnd->fixtureId()))
        return false;
    const bool allowedKnown = !m_allowedTypes.empty();
    const bool allowed = m_allowedTypes.count(node.templateKey()) != 0;
    // The own node of a class 2 fixture continues to the root's allowed types, or to class 2 when
    // none are known. Other own nodes connect only to own nodes outside class 2.
    if (m_chainEnd->linkPoint() == OwnNode) {
        if (m_chainEnd->templateClass() == 2)
            return allowedKnown ? allowed : node.templateClass() == 2;
        return node.linkPoint() == OwnNode && node.templateClass() != 2;
    }
    if (allowedKnown)
        return allowed;
    // From a port without known types, a class 2 fixture still accepts only class 2, while other
    // classes leave the choice open.
    return m_chainEnd->templateClass() != 2 || node.templateClass() == 2;
}

// Has to run after each change to the chain, its end or the allowed types, because isNodeShown
// reads all three.
void EditTopologyTool::updateNodeVisibility()
{
    for (auto &[key, item] : m_nodes)
        item->setVisible(isNodeShown(*item));
}

void EditTopologyTool::clearChain()
{
    m_chain.clear();
    m_chainLinkPoint = OwnNode;
    m_ghostLinks.clear();
    m_subDeviceGroup = -1;
    // With the chain already empty this just resets the root and the allowed types. m_chainEnd is
    // not touched here; callers clear it themselves.
    updateChainRoot();
}

void EditTopologyTool::removeSelectedLinks()
{
    if (m_selection.size() < 2)
        return;
    auto command = std::make_unique<UnlinkFixturesCommand>();
    // The last handle only ends the run and has no selected link of its own, so three handles give
    // two unlinks, carried out as one command.
    for (int i = 0; i + 1 < m_selection.size(); ++i)
        command->addUnlink(m_selection[i]->fixtureId(), m_selection[i]->linkPoint());
    // addUnlink needs the concrete type, while executeCommand takes the base pointer, so ownership
    // moves over once the command is filled.
    std::unique_ptr<ArchiveCommand> archiveCommand = std::move(command);
    if (!executeCommand(archiveCommand))
        return;
    dropSelection();
}

void EditTopologyTool::reverseSelectedLinks()
{
    // A plain click sets only the first end, so both are needed before there is a run to reverse.
    if (!m_firstEnd || !m_lastEnd)
        return;
    std::unique_ptr<ArchiveCommand> command =
        std::make_unique<ReverseTopologyCommand>(m_firstEnd->fixtureId(), m_lastEnd->fixtureId());
    // A reverse that was refused still ends the selection.
    executeCommand(command);
    dropSelection();
}

// Unlike clearSelection, this leaves the state of the links alone and also removes the red from
// the end nodes.
void EditTopologyTool::dropSelection()
{
    m_selection.clear();
    setEndNodes(nullptr, nullptr);
    emit topologyChanged();
    if (removeLinkAction)
        removeLinkAction->setEnabled(false);
    if (reverseTopologyAction)
        reverseTopologyAction->setEnabled(false);
}

void EditTopologyTool::paint(QPainter &painter, const QRectF &exposed) const
{
    // Draws the links of the running drag; the handles are scene items and are painted by the
    // scene.
    m_ghostLinks.paint(painter, exposed);
}
