/*
 * Places new fixtures on the canvas, singly or as arrays, and pairs detected panels with drawn
 * fixtures. The state machine's entered and exited handlers set the mode; template, root node and
 * port choices then pass through refresh, which settles what the ghost shows and where its link
 * starts. Clicks and array commits become commands, and the created fixtures return through
 * onFixturesChanged, where the port usage is recorded and a full port leads on to the next. The
 * port usage record and its selection are shared by nearly all of these steps and are cleared when
 * adding ends.
 */
#include "appengine/tools/FixturePainter.h"

#include "appengine/dialogs/MessageBoxes.h"
#include "appengine/selection/PropertyWidgetList.h"
#include "appengine/state/StateMachine.h"
#include "appengine/tools/ArrayToolPropertyModel.h"
#include "appengine/tools/AssociationTool.h"

#include "commands/CommandExecutor.h"
#include "commands/FixtureCreationCommands.h"
#include "platform_definitions/PlatformDefinition.h"
#include "property_model_core/AbstractPropertyModel.h"
#include "vortan_widgets/PositionUnitMapper.h"
#include "zentavo_objects/CanvasProperties.h"

#include <QAction>
#include <QCoreApplication>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSimpleTextItem>
#include <QIcon>
#include <QSignalBlocker>
#include <QState>

#include <climits>
#include <cmath>
#include <limits>

namespace {

constexpr double PI = 3.14159265358979323846;

double radians(double degrees)
{
    return degrees * PI / 180.0;
}

// Into (-180, 180].
double wrapDegrees(double r)
{
    // 270 becomes -90, and -180 becomes 180 because the lower bound is excluded.
    while (r > 180.0)
        r -= 360.0;
    while (r <= -180.0)
        r += 360.0;
    return r;
}

// Two coordinates are the same point when one is 0 and they differ by at most 1e-12, or when their
// difference is within 1e-12 of the smaller magnitude.
bool sameCoordinate(double a, double b)
{
    // The relative test below would demand exact equality with 0, as the smaller magnitude is then
    // 0; an absolute limit takes its place.
    if (a == 0.0 || b == 0.0)
        return std::abs(a - b) <= 1e-12;
    return std::abs(a - b) * 1e12 <= std::min(std::abs(a), std::abs(b));
}

bool samePoint(const QPointF &a, const QPointF &b)
{
    return sameCoordinate(a.x(), b.x()) && sameCoordinate(a.y(), b.y());
}

} // namespace

FixturePainter::FixturePainter(AbstractPropertyModel *arrayModel, FixtureTopology *fixtureTopology, QObject *parent)
    : FixturePainter(arrayModel, std::make_unique<ArchivePainterProject>(fixtureTopology), parent)
{ }

FixturePainter::FixturePainter(AbstractPropertyModel *arrayModel, FixtureTopology *fixtureTopology,
                               AssociationTool *associationTool, StateMachine *stateMachine,
                               PropertyWidgetList *propertyWidgetList, QObject *parent)
    : FixturePainter(arrayModel, std::make_unique<ArchivePainterProject>(fixtureTopology), associationTool,
                     stateMachine, propertyWidgetList, parent)
{ }

// The delegated constructor runs first, so the actions, the ghost and the tooltip exist before a
// signal can arrive. Each of the three collaborators may be null, and its connections are then
// left out.
FixturePainter::FixturePainter(AbstractPropertyModel *arrayModel, std::unique_ptr<FixturePainterProject> project,
                               AssociationTool *associationTool, StateMachine *stateMachine,
                               PropertyWidgetList *propertyWidgetList, QObject *parent)
    : FixturePainter(arrayModel, std::move(project), parent)
{
    m_associationTool = associationTool;
    m_stateMachine = stateMachine;
    m_propertyWidgetList = propertyWidgetList;
    if (m_associationTool) {
        connect(m_associationTool, &AssociationTool::fixtureTemplateChanged, this,
                &FixturePainter::setActiveFixtureTemplateKey);
        connect(m_associationTool, &AssociationTool::progress, this,
                [this](size_t indexInBlock, size_t, size_t, size_t) { onAssociationProgress(indexInBlock); });
    }
    if (m_stateMachine)
        connectStateMachine(m_stateMachine);
    if (m_propertyWidgetList) {
        connect(m_propertyWidgetList, &PropertyWidgetList::changed, this, &FixturePainter::filterPropertyWidgetSignals);
        connect(m_propertyWidgetList, &PropertyWidgetList::activated, this,
                &FixturePainter::filterPropertyWidgetSignal);
    }
    // Message boxes are attached in this constructor alone. A painter built without the tools just
    // emits the two requests, and its listeners decide what to show.
    connect(this, &FixturePainter::informationRequested, this, [](const QString &title, const QString &text) {
        MessageBoxes::current().information(nullptr, title, text);
    });
    connect(this, &FixturePainter::importPacksQuestionRequested, this,
            [this](const QString &title, const QString &text) {
                const auto answer = MessageBoxes::current().question(
                    nullptr, title, text, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::NoButton);
                if (answer == QMessageBox::Ok)
                    emit fixtureLibraryRequested();
            });
}

// Either handler may be null, and a null state is skipped. The added state is a child of the
// observed one and is deleted with it.
void FixturePainter::observeState(QState *state, void (FixturePainter::*entered)(), void (FixturePainter::*exited)())
{
    if (!state)
        return;
    // A state of the painter's own inside the machine's parallel state: entered and left with it.
    auto *own = new QState(state);
    if (entered)
        connect(own, &QState::entered, this, entered);
    if (exited)
        connect(own, &QState::exited, this, exited);
}

// The painter posts events and does not switch modes by itself: m_mode changes when the machine
// enters or leaves a state. Code that emits one of these requests must therefore not count on the
// new mode already being set.
void FixturePainter::connectStateMachine(StateMachine *machine)
{
    observeState(machine->addOfflineFixtureState(), &FixturePainter::enteredAddOfflineFixtureState,
                 &FixturePainter::exitedAddOfflineFixtureState);
    observeState(machine->associateFixtureState(), &FixturePainter::enteredAssociateFixtureState,
                 &FixturePainter::exitedAssociateFixtureState);
    observeState(machine->addOnlineFixtureState(), nullptr, &FixturePainter::exitedAddOnlineFixtureState);
    connect(this, &FixturePainter::cancelTaskRequested, machine,
            [machine] { machine->post(StateMachine::cancelTaskEvent); });
    connect(this, &FixturePainter::addOfflineFixturesRequested, machine,
            [machine] { machine->post(StateMachine::addOfflineFixturesEvent); });
    connect(this, &FixturePainter::finishDrawArrayRequested, machine,
            [machine] { machine->post(StateMachine::finishDrawArrayEvent); });
    // startArray decides between the two events from the platform's rotation support.
    connect(this, &FixturePainter::startDrawArrayRequested, machine, [machine](bool gridOnly) {
        machine->post(gridOnly ? StateMachine::startGridArrayEvent : StateMachine::startDrawArrayEvent);
    });
}

// The ghost and the tooltip start hidden and belong to no scene until setScene is called. Without
// an array model the rotation and commit connections are left out, and the other methods check for
// the null model.
FixturePainter::FixturePainter(AbstractPropertyModel *arrayModel, std::unique_ptr<FixturePainterProject> project,
                               QObject *parent)
    : QObject(parent), m_arrayModel(arrayModel), m_project(std::move(project))
{
    createActions();
    m_ghost = new PlainCanvasFixture;
    m_ghost->setVisible(false);
    m_ghost->setState(AssociationCanvasItem::Placing);
    m_toolTip = new QGraphicsSimpleTextItem;
    m_toolTip->setVisible(false);
    m_toolTip->setZValue(1e9 + 1);
    if (m_arrayModel) {
        connect(m_arrayModel, &AbstractPropertyModel::valueChanged, this, &FixturePainter::updateRotationValue);
        if (QAction *commit = m_arrayModel->action(ArrayToolPropertyModel::CommitAction))
            connect(commit, &QAction::triggered, this, &FixturePainter::commitArrayTool);
        if (QAction *discard = m_arrayModel->action(ArrayToolPropertyModel::DiscardAction))
            connect(discard, &QAction::triggered, this, &FixturePainter::discardArrayTool);
    }
}

// Deleting a graphics item takes it out of its scene. A scene deletes the items it still holds, so
// a scene that is destroyed before the painter must be detached with setScene(nullptr) first.
FixturePainter::~FixturePainter()
{
    delete m_toolTip;
    delete m_ghost;
}

void FixturePainter::createActions()
{
    m_joinAction = new QAction(this);
    m_joinAction->setCheckable(true);
    // toggled also fires when the code changes the check state, so unchecking in endAdding updates
    // the links just as a click does.
    connect(m_joinAction, &QAction::toggled, this, &FixturePainter::joinFixtures);
    m_previousPortAction = new QAction(this);
    // The port actions stay hidden until selectRootNode finds a root node with at least one
    // sub-fixture in the library.
    m_previousPortAction->setVisible(false);
    connect(m_previousPortAction, &QAction::triggered, this, &FixturePainter::selectPreviousPort);
    m_nextPortAction = new QAction(this);
    m_nextPortAction->setVisible(false);
    connect(m_nextPortAction, &QAction::triggered, this, &FixturePainter::selectNextPort);
    m_finishAction = new QAction(QIcon(QStringLiteral(":/icons/back_22x22.png")), QString(), this);
    connect(m_finishAction, &QAction::triggered, this, &FixturePainter::endAddOfflineFixtures);
    retranslateActions();
}

// Texts are kept apart from the creation so that they can be set again for another language
// without new actions or connections.
void FixturePainter::retranslateActions()
{
    m_joinAction->setText(tr("Join Fixtures"));
    m_joinAction->setToolTip(tr("Join Fixtures"));
    m_joinAction->setStatusTip(tr("Join new fixtures to the last added fixture"));
    m_previousPortAction->setText(tr("Previous Port"));
    m_previousPortAction->setToolTip(tr("Previous Port"));
    m_previousPortAction->setStatusTip(tr("Switch port on root node"));
    m_nextPortAction->setText(tr("Next Port"));
    m_nextPortAction->setToolTip(tr("Next Port"));
    m_nextPortAction->setStatusTip(tr("Switch port on root node"));
    m_finishAction->setText(tr("Finish"));
    m_finishAction->setToolTip(tr("Finish"));
    m_finishAction->setStatusTip(tr("Finish adding new fixtures"));
}

// Each item leaves its old scene before joining the new one; null just takes both out.
void FixturePainter::setScene(QGraphicsScene *scene)
{
    for (QGraphicsItem *item : {static_cast<QGraphicsItem *>(m_ghost), static_cast<QGraphicsItem *>(m_toolTip)}) {
        if (item->scene())
            item->scene()->removeItem(item);
        if (scene)
            scene->addItem(item);
    }
}

void FixturePainter::setRotationSupport(const PlatformDefinition &platform)
{
    m_rotationSupport = qint32(platform.rotationSupport());
}

void FixturePainter::setPlatformDefinition(std::shared_ptr<const PlatformDefinition> definition)
{
    // A null definition keeps the rotation support that was last set.
    if (definition)
        setRotationSupport(*definition);
}

// The pitch is renewed before the ghost lays itself out again. The rotation is reset last and
// thereby also reaches the array model, which has been reset by then.
void FixturePainter::resetForProject()
{
    m_pixelPitch = m_project->pixelPitch();
    m_halfPitch = QPointF(m_pixelPitch / 2, m_pixelPitch / 2);
    m_ghost->relayout();
    if (auto *model = qobject_cast<ArrayToolPropertyModel *>(m_arrayModel)) {
        model->reset();
        // The chosen template outlives the project, the array panel's model forgets it: it gets
        // it back, or the next array of that type would have cells of no size.
        applyArrayModelTemplate();
    }
    // This deletes the tool directly, without the finish event that discardArrayTool would post.
    if (m_arrayTool)
        setArrayTool(nullptr);
    if (m_rotation != 0.0)
        setNewFixtureRotation(0.0);
}

void FixturePainter::onCanvasPropertiesChanged(const CanvasProperties *canvas)
{
    // A missing canvas or a pitch that is not positive falls back to 1, so the half pitch is never
    // zero. A pitch of 4 gives a half pitch of (2, 2).
    m_pixelPitch = canvas && canvas->pixelPitch > 0.0 ? canvas->pixelPitch : 1.0;
    m_halfPitch = QPointF(m_pixelPitch / 2, m_pixelPitch / 2);
    m_ghost->relayout();
    auto *model = qobject_cast<ArrayToolPropertyModel *>(m_arrayModel);
    if (model && canvas)
        model->updateCanvas(*canvas);
}

void FixturePainter::setLayerItem(QGraphicsItem *item, quint32 layerObjectId)
{
    m_layerItem = item;
    m_layerObjectId = layerObjectId;
}

void FixturePainter::setRearView(bool rearView)
{
    if (rearView == m_rearView)
        return;
    m_rearView = rearView;
    m_ghost->setRearView(rearView);
    updateToolTipPlacement();
}

// Rotation.

void FixturePainter::setNewFixtureRotation(double rotation)
{
    // This check also ends the round trip with the array model: the setValue at the end can report
    // back through updateRotationValue, which then arrives with an equal value.
    if (rotation == m_rotation)
        return;
    m_rotation = rotation;
    // The centre is taken before the turn and restored after it, so the ghost rotates in place
    // under the cursor.
    const QPointF centre = ghostCentre();
    m_ghost->setRotation(m_rotation);
    setPosition(centre - m_ghost->rect().center());
    if (m_ghostLinkVisible)
        emit ghostLinkChanged();
    updateToolTipPlacement();
    emit newFixtureRotationChanged(rotation);
    if (m_arrayModel)
        m_arrayModel->setValue(ArrayRotationProperty, rotation);
}

// Steps are whole degrees; one step up from 180 wraps to -179.
void FixturePainter::offsetNewFixtureRotation(int steps)
{
    setNewFixtureRotation(wrapDegrees(m_rotation + steps));
}

void FixturePainter::updateRotationValue(int id, const QVariant &value)
{
    if (id != ArrayRotationProperty)
        return;
    // The change comes from the array model, so the painter's own signals, ghostLinkChanged among
    // them, stay silent while it is applied.
    const QSignalBlocker blocker(this);
    setNewFixtureRotation(value.toDouble());
}

// Returns false when the wheel is not meant for rotation, so the caller can use it otherwise. That
// is the case without Alt held or with rotation support 0.
bool FixturePainter::wheelRotate(double delta, Qt::KeyboardModifiers modifiers)
{
    if (m_rotationSupport == 0 || !(modifiers & Qt::AltModifier))
        return false;
    // Qt reports 120 for one notch of an ordinary wheel; finer devices give fractions.
    const float steps = float(delta / 120.0);
    double r = m_rotation;
    // Support 1 turns by 90 degrees a notch, whether Shift is held or not.
    if (m_rotationSupport == 1) {
        r += double(steps) * 90.0;
    } else if (modifiers & Qt::ShiftModifier) {
        r += double(steps);
    } else {
        // Snap to a multiple of 5 towards the turning direction, then one 5-degree step.
        r = steps >= 0 ? std::floor(r / 5.0) * 5.0 : std::ceil(r / 5.0) * 5.0;
        // From 12 degrees, turning up gives 10 + 5 = 15 and turning down gives 15 - 5 = 10. The
        // sign of the movement counts here, not its size.
        r += steps >= 0 ? 5.0 : -5.0;
    }
    r = wrapDegrees(r);
    // Cuts to two decimals towards zero: -12.349 becomes -12.34.
    r = double(qint64(r * 100.0)) / 100.0;
    setNewFixtureRotation(r);
    return true;
}

void FixturePainter::updateToolTipPlacement()
{
    // Beyond a quarter turn either way the fixture counts as upside down, and the rear view then
    // swaps the placements the other way round. At 0 degrees front and rear give 0 and 1; at 135
    // degrees they give 3 and 2.
    const bool front = m_rotation >= -90.0 && m_rotation <= 90.0;
    m_toolTipPlacement = front ? int(m_rearView) : 2 + int(!m_rearView);
}

// Ghost geometry and visibility.

QPointF FixturePainter::ghostCentre() const
{
    return m_ghost->mapToScene(m_ghost->rect().center());
}

// The ghost moves first, since the link end and the tooltip corner are both mapped through its new
// position. The tooltip sits at the top left of the box around the rotated outline.
void FixturePainter::setPosition(const QPointF &position)
{
    m_position = position;
    m_ghost->setPos(position);
    if (m_ghostTemplate.found)
        setGhostLinkEnd(m_ghost->mapToScene(m_ghostTemplate.linkIn));
    m_toolTip->setPos(m_ghost->mapToScene(m_ghost->boundingRect()).boundingRect().topLeft());
    m_toolTip->setText(toolTipText());
}

QString FixturePainter::toolTipText() const
{
    // The ghost's position lies half a pixel inside the fixture position that is stored, so the
    // text shows the same value that createFixtureAtGhost passes on.
    return PositionUnitMapper::formatPosition(m_position - m_halfPitch);
}

// Keeps the ghost's centre where it is while the size changes. An incomplete key just drops the
// template facts and leaves the outline as it was; the visibility check hides the ghost in that
// case.
void FixturePainter::setGhostTemplate(const FixTemplateKey &key)
{
    const QPointF centre = ghostCentre();
    m_ghostTemplate = key.isComplete() ? m_project->fixtureTemplate(key) : PainterTemplate();
    if (!key.isComplete())
        return;
    // A template that cannot be found shows an empty outline.
    m_ghost->setTemplate(key, m_ghostTemplate);
    // The pivot must follow the new outline before the rotation is applied, or the ghost would
    // turn about the old template's centre. With a 100 by 50 outline and its centre at (200, 100),
    // the position becomes (150, 75).
    m_ghost->setTransformOriginPoint(m_ghost->rect().center());
    m_ghost->setRotation(m_rotation);
    setPosition(centre - m_ghost->rect().center());
    if (m_ghostLinkVisible)
        emit ghostLinkChanged();
}

bool FixturePainter::isGhostVisible() const
{
    return m_ghost->isVisible();
}

// Four conditions must hold together: the mode wants a ghost, it is not switched off for an array,
// the cursor is over the canvas, and the template key is complete.
void FixturePainter::updateGhostVisibility()
{
    const bool visible = m_ghostWanted && m_ghostShown && m_cursorOnCanvas && m_activeTemplateKey.isComplete();
    if (visible == m_ghost->isVisible())
        return;
    m_ghost->setVisible(visible);
    // Has to follow setVisible, because the link is shown only with a visible ghost.
    refreshGhostLinkVisible();
    m_toolTip->setVisible(visible);
}

void FixturePainter::setGhostShown(bool shown)
{
    if (shown == m_ghostShown)
        return;
    m_ghostShown = shown;
    updateGhostVisibility();
}

void FixturePainter::setCursorOnCanvas(bool onCanvas)
{
    if (onCanvas == m_cursorOnCanvas)
        return;
    m_cursorOnCanvas = onCanvas;
    // Crossing the edge in either direction renews the wish for a ghost; on leaving, the cursor
    // flag still hides it.
    m_ghostWanted = true;
    updateGhostVisibility();
    refresh();
    if (!onCanvas && m_associationTool)
        m_associationTool->setHoveredFixture(nullptr);
}

void FixturePainter::setGhostLinkStart(const QPointF &point)
{
    // Tiny rounding differences count as the same point, so repeated refreshes do not cause
    // needless link signals.
    if (samePoint(point, m_ghostLinkStart))
        return;
    // The point is stored even while the link is hidden, so that it is right when the link
    // appears.
    m_ghostLinkStart = point;
    if (m_ghostLinkVisible)
        emit ghostLinkChanged();
}

void FixturePainter::setGhostLinkEnd(const QPointF &point)
{
    if (samePoint(point, m_ghostLinkEnd))
        return;
    m_ghostLinkEnd = point;
    if (m_ghostLinkVisible)
        emit ghostLinkChanged();
}

void FixturePainter::refreshGhostLinkVisible()
{
    bool wanted = false;
    // While associating, a link needs a root node with a chosen port, and it disappears once an
    // array is drawn.
    if (m_mode == PainterMode::Associate) {
        wanted = rootNodeId() != NoFixture && portSelected() && !arrayDrawn();
    } else {
        const auto target = joinTarget(currentPort());
        const bool joining = m_joinAction->isChecked();
        // With nothing recorded to join to, the ghost can still follow on from an array that is
        // being drawn, if joining is on. With a target, a selected port is enough without the join
        // action.
        if (target.first == NoFixture)
            wanted = joining && arrayDrawn();
        else
            wanted = joining || portSelected();
        // A root node template gets no incoming link, and neither does one that cannot be found.
        wanted = wanted && m_ghostTemplate.found && m_ghostTemplate.fixtureClass != PortUsageClass::RootNode;
    }
    const bool visible = m_ghost->isVisible() && wanted;
    if (visible == m_ghostLinkVisible)
        return;
    m_ghostLinkVisible = visible;
    emit ghostLinkChanged();
}

// Finds the point in the target fixture's own coordinates and maps it through that fixture's
// transform. Without a target or its fixture the previous start stays.
void FixturePainter::updateGhostLinkStart(quint8 port)
{
    const auto [id, targetPort] = joinTarget(port);
    if (id == NoFixture)
        return;
    const PainterFixture fixture = m_project->fixture(id);
    if (!fixture.found)
        return;
    const PainterTemplate fixtureTemplate = m_project->fixtureTemplate(fixture.templateKey);
    QPointF local;
    if (id == rootNodeId() && targetPort != NoPort) {
        // The port's label line: three quarters across, in the middle of line `port`.
        const QRectF &r = fixture.rect;
        // For a rectangle of 200 by 100 at the origin with four ports, port 1 lies at x 150 and y
        // 25 * 1.5 = 37.5. The minimum of 1 prevents a division by zero when the template is not
        // found.
        const double lineHeight = r.height() / std::max<int>(1, fixtureTemplate.portCount);
        local = QPointF(r.left() + r.width() * 0.75, r.top() + lineHeight * (targetPort + 0.5));
    } else {
        local = fixtureTemplate.found ? fixtureTemplate.linkOut : fixture.rect.center();
    }
    setGhostLinkStart(fixture.transform.map(local));
}

RootNodePortUsage::JoinTarget FixturePainter::joinTarget(quint8 port) const
{
    return m_usage.joinTarget(port, m_activeTemplateClass, m_mode == PainterMode::Associate);
}

// The port selection does not see the array tool by itself; without this copy it would go on with
// the figures of an earlier array.
void FixturePainter::syncArraySelection()
{
    m_usage.selection.arrayDrawn = arrayDrawn();
    m_usage.selection.arrayWiredCount = m_arrayTool ? m_arrayTool->wiredCount() : 0;
}

// Brings the ghost, its link and the current port into line with the selection, and is called
// after nearly every change. The array figures are copied first because the port questions depend
// on the selection. The link's visibility comes last, since it reads the template chosen here.
void FixturePainter::refresh()
{
    syncArraySelection();
    if (m_mode == PainterMode::Associate) {
        if (rootNodeId() != NoFixture && portSelected())
            updateGhostLinkStart(currentPort());
    } else if (m_libraryTemplateClass == PortUsageClass::RootNode && m_rootNodeTemplateId != NoFixture && adding()) {
        const quint8 port = currentPort();
        if (port == NoPort) {
            setGhostTemplate(m_activeTemplateKey);
        } else if (m_usage.isPortFull(rootNodeId(), port)) {
            // The current port has no room left: the next one is looked for on a copy, so the
            // selection stays untouched until a usable port is known.
            const PortUsageRecord *root = m_usage.find(rootNodeId());
            quint8 next = port;
            m_usage.stepPort(next, root ? root->portCount : 0, false, !m_subFixtureMode);
            if (next == NoPort) {
                setGhostTemplate(m_activeTemplateKey);
            } else if (next == port && m_subFixtureMode) {
                // No other port takes a sub-fixture. The flag remembers that until a port with
                // room is found or adding ends.
                m_portExhausted = true;
            } else if (next != port) {
                updateGhostLinkStart(next);
                // A drawn array will be wired to the current port when it is committed, so just
                // the ghost's link moves on to the next port until then.
                if (!arrayDrawn())
                    m_usage.selection.currentPort = next;
                setGhostTemplate(m_activeTemplateKey);
                m_portExhausted = false;
            }
        } else {
            // The ghost stands for the fixture after the array, so its link starts at the last
            // cell of the array's chain.
            if (arrayDrawn())
                setGhostLinkStart(m_arrayTool->chainEndPoint());
            else
                updateGhostLinkStart(port);
            setGhostTemplate(m_activeTemplateKey);
            m_portExhausted = false;
        }
    } else if (m_joinAction->isChecked() && arrayDrawn()) {
        setGhostLinkStart(m_arrayTool->chainEndPoint());
    } else {
        updateGhostLinkStart(NoPort);
    }
    refreshGhostLinkVisible();
}

// Templates, root nodes and ports.

void FixturePainter::setActiveFixtureTemplateKey(const FixTemplateKey &key)
{
    // Callers may set the key again without effect, which also ends the calls that come back here
    // through the template filter.
    if (key == m_activeTemplateKey)
        return;
    m_activeTemplateKey = key;
    bool dropRoot = false;
    // The port's own template needs no lookup: it is a sub-fixture by its role. Other keys take
    // the class known from the library selection or are looked up, and one that is not found
    // counts as no template.
    if (key == m_portTemplateKey && key.isComplete()) {
        m_activeTemplateClass = PortUsageClass::SubFixture;
        dropRoot = !portSelected();
    } else {
        if (!key.isComplete())
            m_activeTemplateClass = PortUsageClass::NoTemplate;
        else if (key == m_libraryTemplateKey)
            m_activeTemplateClass = m_libraryTemplateClass;
        else {
            const PainterTemplate t = m_project->fixtureTemplate(key);
            m_activeTemplateClass = t.found ? t.fixtureClass : PortUsageClass::NoTemplate;
        }
        // The root node stays selected for a root node template, or for a sub-fixture while a port
        // is selected. Any other template breaks the relation to the port.
        dropRoot = m_activeTemplateClass != PortUsageClass::RootNode &&
            !(m_activeTemplateClass == PortUsageClass::SubFixture && portSelected());
    }
    // Dropping the root node can re-enter this method through rebuildTemplateFilter and set
    // another key. The lines below therefore read the member and not the argument.
    if (dropRoot && adding())
        selectRootNode(NoFixture);
    else if (dropRoot && m_mode == PainterMode::Associate)
        setAssociationRootNode(NoFixture);
    setGhostTemplate(m_activeTemplateKey);
    updateGhostVisibility();
    // An array cannot go on without a template that gives its cells a size.
    if (m_activeTemplateClass == PortUsageClass::NoTemplate && m_arrayTool)
        discardArrayTool();
    applyArrayModelTemplate();
    if (m_activeTemplateClass != PortUsageClass::NoTemplate)
        updateArrayLimit();
    refresh();
    emit fixtureTemplateChanged(m_activeTemplateKey);
}

void FixturePainter::applyArrayModelTemplate()
{
    // A complete key whose template was not found also has the class NoTemplate, so the panel
    // receives an empty key for it.
    setArrayModelTemplate(m_activeTemplateClass == PortUsageClass::NoTemplate ? FixTemplateKey() : m_activeTemplateKey);
}

void FixturePainter::setArrayModelTemplate(const FixTemplateKey &key)
{
    // The array panel's model takes the template through its own setter (it derives the fixture
    // size from it); its value 13 cannot be written. A plain model gets the value.
    if (auto *model = qobject_cast<ArrayToolPropertyModel *>(m_arrayModel))
        model->setFixtureTemplateKey(key);
    else if (m_arrayModel)
        m_arrayModel->setValue(TemplateKeyProperty, QVariant::fromValue(key));
}

// Without a port the choice becomes both the library template and the active one. With a port
// selected it replaces the port's sub-fixture instead, and only if the filter holds it and its
// template is found. An empty choice clears the active template but leaves the port's template
// remembered.
void FixturePainter::setLibrarySelection(const FixTemplateKey &key)
{
    if (!portSelected()) {
        if (key != m_libraryTemplateKey) {
            m_libraryTemplateKey = key;
            if (key.isComplete()) {
                const PainterTemplate t = m_project->fixtureTemplate(key);
                m_libraryTemplateClass = t.found ? t.fixtureClass : PortUsageClass::NoTemplate;
            }
        }
        setActiveFixtureTemplateKey(m_libraryTemplateKey);
    } else if (!key.isComplete()) {
        setActiveFixtureTemplateKey(FixTemplateKey());
    } else if (m_templateFilter.count(key) != 0 && m_project->fixtureTemplate(key).found) {
        setPortTemplate(key);
    }
    refresh();
}

// The pixel count goes into the selection before the template becomes active, because activating
// it recalculates the array limit and checks whether the port is full. An empty key takes the
// count of an empty template.
void FixturePainter::setPortTemplate(const FixTemplateKey &key)
{
    if (key == m_portTemplateKey)
        return;
    m_portTemplateKey = key;
    const PainterTemplate t = key.isComplete() ? m_project->fixtureTemplate(key) : PainterTemplate();
    m_usage.selection.pixelsPerFixture = t.pixelCount;
    if (portSelected())
        setActiveFixtureTemplateKey(m_portTemplateKey);
    refresh();
}

// A different root node starts without a port, since port numbers mean nothing across root nodes.
// The library class is set from the id alone and decides which branch refresh takes.
void FixturePainter::setRootNodeId(quint32 id)
{
    if (id == rootNodeId())
        return;
    m_usage.selection.rootNodeId = id;
    m_usage.selection.currentPort = NoPort;
    m_libraryTemplateClass = id != NoFixture ? PortUsageClass::RootNode : PortUsageClass::Fixture;
}

// Works by template object id, so going from one root node to another of the same template does
// not read the limits again. The port's template survives only if the new root node lists it.
void FixturePainter::readRootNodeTemplate(quint32 fixtureId)
{
    if (fixtureId == NoFixture) {
        if (m_rootNodeTemplateId == NoFixture)
            return;
        m_rootNodeTemplateId = NoFixture;
        m_subDeviceMap.clear();
    } else {
        const PainterFixture fixture = m_project->fixture(fixtureId);
        if (fixture.templateObjectId == m_rootNodeTemplateId)
            return;
        m_rootNodeTemplateId = fixture.templateObjectId;
        m_subDeviceMap.clear();
        const PainterTemplate t = m_project->fixtureTemplate(fixture.templateKey);
        if (t.found && t.fixtureClass == PortUsageClass::RootNode) {
            m_usage.selection.maxFixturesPerPort = t.maxFixturesPerPort;
            m_usage.selection.maxPixelsPerPort = t.maxPixelsPerPort;
            m_subDeviceMap = t.subDevices;
            if (m_subDeviceMap.empty() ||
                (m_portTemplateKey.isComplete() && m_subDeviceMap.count(m_portTemplateKey) == 0))
                setPortTemplate(FixTemplateKey());
        }
    }
    rebuildTemplateFilter();
}

// The id is set first, as the template filter depends on it; then the sub-fixture list is read,
// from which the visibility of the port actions follows.
void FixturePainter::selectRootNode(quint32 id)
{
    if (id == rootNodeId())
        return;
    setRootNodeId(id);
    readRootNodeTemplate(rootNodeId());
    const bool ports = rootNodeId() != NoFixture && hasPlaceableSubFixture(m_subDeviceMap);
    for (QAction *action : {m_previousPortAction, m_nextPortAction}) {
        action->setVisible(ports);
        action->setEnabled(ports);
    }
    refresh();
}

// Returns true only if the port really changed; recordFixture relies on that to notice that no
// port is left.
bool FixturePainter::selectNextPort()
{
    if (rootNodeId() == NoFixture || !adding() || !hasPlaceableSubFixture(m_subDeviceMap))
        return false;
    return stepRootNodePort(false);
}

bool FixturePainter::selectPreviousPort()
{
    if (rootNodeId() == NoFixture || !adding() || !hasPlaceableSubFixture(m_subDeviceMap))
        return false;
    return stepRootNodePort(true);
}

bool FixturePainter::stepRootNodePort(bool backwards)
{
    // A drawn array is bound to its port, so the port cannot change before the array is committed
    // or discarded.
    if (arrayDrawn())
        return false;
    m_savedLinkStart = QPointF();
    const PortUsageRecord *root = m_usage.find(rootNodeId());
    if (!root)
        return false;
    // Each root node's record keeps its own selected port, and stepping starts from there rather
    // than from the current selection.
    quint8 port = root->selectedPort;
    m_usage.stepPort(port, root->portCount, backwards, m_mode != PainterMode::AddSubFixtures && !m_subFixtureMode);
    m_usage.setSelectedPort(rootNodeId(), port);
    if (port == currentPort())
        return false;
    m_usage.selection.currentPort = port;
    // The filter comes first because rebuilding it may choose another port template, which the
    // next line then activates. Without a port the library template returns.
    rebuildTemplateFilter();
    setActiveFixtureTemplateKey(port == NoPort ? m_libraryTemplateKey : m_portTemplateKey);
    // With a port selected the new fixtures are wired to it anyway, so the join action has nothing
    // to decide.
    m_joinAction->setVisible(port == NoPort);
    refresh();
    return true;
}

void FixturePainter::rebuildTemplateFilter()
{
    std::set<FixTemplateKey> filter;
    // Without a root node and port there is nothing to restrict: the filter becomes empty, which
    // isTemplateAllowed reads as everything allowed.
    if (rootNodeId() == NoFixture || !portSelected()) {
        if (m_templateFilter.empty())
            return;
    } else {
        const bool keepPort = m_mode == PainterMode::AddSubFixtures && !m_subFixtureMode;
        // Gives the pixel count of a template, or -1 for one that is not found, so a missing
        // template cannot pass for one with 0 pixels.
        const auto lookup = [this](const FixTemplateKey &key) -> qint64 {
            const PainterTemplate t = m_project->fixtureTemplate(key);
            return t.found ? qint64(t.pixelCount) : -1;
        };
        filter = m_usage.templateFilterFor(m_subDeviceMap, lookup, keepPort ? currentPort() : NoPort, !keepPort);
        if (filter == m_templateFilter)
            return;
    }
    m_templateFilter = std::move(filter);
    emit fixtureTemplateFilterChanged();
    if (rootNodeId() == NoFixture) {
        setActiveFixtureTemplateKey(m_libraryTemplateKey);
        return;
    }
    // Settles which sub-fixture the port gets under the new filter: the present one stays while it
    // is permitted, next comes the active template if it is a permitted sub-fixture, and last the
    // first entry of the filter.
    const bool activeIn = m_templateFilter.count(m_activeTemplateKey) != 0;
    if (m_portTemplateKey.isComplete() && activeIn)
        return;
    if (m_templateFilter.count(m_portTemplateKey) != 0)
        return;
    if (activeIn && m_activeTemplateClass == PortUsageClass::SubFixture)
        setPortTemplate(m_activeTemplateKey);
    else if (!m_templateFilter.empty() && m_project->fixtureTemplate(*m_templateFilter.begin()).found)
        setPortTemplate(*m_templateFilter.begin());
}

bool FixturePainter::isTemplateAllowed(const FixTemplateKey &key) const
{
    return m_templateFilter.empty() || m_templateFilter.count(key) != 0;
}

bool FixturePainter::hasPlaceableSubFixture(const std::map<FixTemplateKey, qint32> &subDeviceMap) const
{
    for (const auto &entry : subDeviceMap)
        if (m_project->isInLibrary(entry.first))
            return true;
    return false;
}

// Port usage of the adding period.

void FixturePainter::recordFixture(quint32 id)
{
    // Gathers the facts about one fixture for the port usage record and then moves the selection
    // on: a root node becomes the selected one, an ordinary fixture drops it, and a sub-fixture
    // may fill its port.
    const PainterFixture fixture = m_project->fixture(id);
    PortUsageFixture facts;
    facts.id = id;
    const PainterTemplate t = fixture.found ? m_project->fixtureTemplate(fixture.templateKey) : PainterTemplate();
    facts.hasTemplate = t.found;
    facts.fixtureClass = t.fixtureClass;
    facts.templateKey = fixture.templateKey;
    facts.pixelCount = t.pixelCount;
    facts.portCount = t.portCount;
    if (t.found && t.fixtureClass == PortUsageClass::SubFixture) {
        if (!m_savedLinkStart.isNull())
            m_savedLinkStart = QPointF();
        const auto [root, port] = m_project->feedingPort(id);
        facts.feedingRootNode = root;
        facts.feedingPort = port;
        const PainterFixture rootFixture = root != NoFixture ? m_project->fixture(root) : PainterFixture();
        if (rootFixture.found) {
            const PainterTemplate rootTemplate = m_project->fixtureTemplate(rootFixture.templateKey);
            // The group comes from the root node's own list; a sub-fixture that is not listed
            // there gets -1.
            const auto group = rootTemplate.subDevices.find(fixture.templateKey);
            facts.subDeviceGroup = group != rootTemplate.subDevices.end() ? group->second : -1;
        }
    }
    // A fixture the record does not take changes no selection. Neither does one recorded while
    // idle, as addSubFixtures can do before the adding state is entered.
    if (!m_usage.recordFixture(facts) || m_mode == PainterMode::Idle)
        return;
    if (facts.fixtureClass == PortUsageClass::RootNode && t.found) {
        selectRootNode(id);
    } else if (facts.fixtureClass == PortUsageClass::SubFixture && t.found) {
        // The condition does work as well: once the port is full, selectNextPort moves to another
        // one. Adding ends only if that fails in the mode that adds to an existing root node. The
        // early return skips refresh because ending resets the selection.
        if (rootNodeId() == NoFixture || !portSelected()) {
            selectRootNode(NoFixture);
        } else if (m_usage.isPortFull(rootNodeId(), currentPort()) && !selectNextPort() &&
                   m_mode == PainterMode::AddSubFixtures) {
            endAddOfflineFixtures();
            return;
        }
    } else if (facts.fixtureClass == PortUsageClass::Fixture && t.found) {
        selectRootNode(NoFixture);
    }
    refresh();
}

// Additions are recorded before removals are forgotten. Outside an adding period changes are
// ignored, as the record covers just that period.
void FixturePainter::onFixturesChanged(const std::vector<quint32> &added, const std::vector<quint32> &removed)
{
    if (!adding())
        return;
    for (quint32 id : added)
        recordFixture(id);
    if (removed.empty())
        return;
    for (quint32 id : removed)
        m_usage.forgetFixture(id);
    refresh();
    // Only the loss of the selected root node as the last removed fixture calls for a new
    // selection.
    if (removed.back() != rootNodeId())
        return;
    if (m_usage.isEmpty()) {
        selectRootNode(NoFixture);
    } else {
        // Falls back to the newest recorded fixture that is not a sub-fixture. If that is an
        // ordinary fixture, no root node is selected, because new fixtures would follow on from
        // it.
        const PortUsageRecord *head =
            m_usage.findNewest([](const PortUsageRecord &r) { return r.fixtureClass != PortUsageClass::SubFixture; });
        if (head)
            selectRootNode(head->fixtureClass == PortUsageClass::RootNode ? head->id : NoFixture);
    }
    refresh();
}

// Prepares adding to an existing root node and returns true once the adding state has been
// requested. It records what is already wired, then looks for a sub-fixture that still fits on a
// port.
bool FixturePainter::addSubFixtures(quint32 rootNodeId)
{
    const PainterFixture fixture = m_project->fixture(rootNodeId);
    const PainterTemplate t = fixture.found ? m_project->fixtureTemplate(fixture.templateKey) : PainterTemplate();
    if (!t.found || t.fixtureClass != PortUsageClass::RootNode)
        return false;
    if (!hasPlaceableSubFixture(t.subDevices)) {
        emit importPacksQuestionRequested(
            QCoreApplication::translate("QObject", "No Valid Sub-Fixtures"),
            QCoreApplication::translate("QObject",
                                        "There are no sub-fixtures present in the Fixture "
                                        "Library for this root node. Would you like to "
                                        "import packs?"));
        return false;
    }
    // The record must exist before ports are stepped, since stepRootNodePort looks the root node
    // up there.
    recordFixture(rootNodeId);
    selectRootNode(rootNodeId);
    // Everything already wired to the ports; a damaged project's loop ends at a recorded fixture.
    for (quint16 port = 0; port < std::min<quint16>(t.portCount, NoPort); ++port) {
        // The loop stops below NoPort, so a port number cannot be taken for that marker. The first
        // step leaves through the root node's port, later ones through the data output of each
        // fixture.
        quint32 next = m_project->downstreamFixture(rootNodeId, quint8(port));
        while (next != NoFixture && !m_usage.find(next)) {
            recordFixture(next);
            next = m_project->downstreamFixture(next, NoPort);
        }
    }
    for (const auto &entry : t.subDevices) {
        const PainterTemplate sub =
            entry.first.isComplete() ? m_project->fixtureTemplate(entry.first) : PainterTemplate();
        if (!sub.found)
            continue;
        // Tests a port search with this sub-fixture's pixel count and then puts the selection
        // back, so a sub-fixture that does not fit leaves no trace.
        PortSelection trial = m_usage.selection;
        trial.pixelsPerFixture = sub.pixelCount;
        const PortSelection kept = m_usage.selection;
        m_usage.selection = trial;
        quint8 port = NoPort;
        m_usage.stepPort(port, t.portCount, false, m_mode != PainterMode::AddSubFixtures);
        m_usage.selection = kept;
        // The first sub-fixture with a free port is taken. The records made above are still there
        // when the state is entered, which is how enteredAddOfflineFixtureState recognises this
        // mode.
        if (port != NoPort) {
            setPortTemplate(entry.first);
            stepRootNodePort(false);
            m_subFixtureMode = true;
            emit addOfflineFixturesRequested();
            return true;
        }
    }
    emit informationRequested(QCoreApplication::translate("QObject", "No space for sub-fixtures"),
                              QCoreApplication::translate("QObject", "All ports on the selected root node are full."));
    // The records have to go, or the next adding period would take itself for one that continues
    // this root node.
    endAdding();
    return false;
}

// Creating fixtures.

RootNodePortUsage::JoinTarget FixturePainter::createJoinTarget() const
{
    // A selected port links the new fixture even when joining is off; with neither, it is created
    // without an incoming link.
    if (m_joinAction->isChecked() || portSelected())
        return joinTarget(currentPort());
    return {NoFixture, NoPort};
}

void FixturePainter::createFixtureAtGhost()
{
    if (!m_layerItem)
        return;
    const auto [target, port] = createJoinTarget();
    // The half pitch is taken off again to get the stored position: at a pitch of 4, a ghost at
    // (102, 52) creates a fixture at (100, 50).
    std::unique_ptr<ArchiveCommand> command = std::make_unique<CreateFixtureCommand>(
        m_activeTemplateKey, m_position - m_halfPitch, m_rotation, m_layerObjectId, target, port);
    command->setText(QCoreApplication::translate("FixturePainter", "Create Fixture"));
    // A refused command leaves everything as it was; the new fixture comes back as a change.
    executeCommand(command);
}

// Root nodes cannot be placed as an array. The ghost is switched off here, and finishArray
// switches it on again outside association.
bool FixturePainter::startArray()
{
    if (m_activeTemplateClass == PortUsageClass::RootNode)
        return false;
    setGhostShown(false);
    // Rotation support 2 also permits the shapes that need free angles; otherwise just the grid is
    // offered.
    emit startDrawArrayRequested(m_rotationSupport != 2);
    return true;
}

// Replaces the current tool and deletes the old one. The first refresh updates the ghost link's
// start, which updateArrayLink then takes as the point where the array's chain begins.
void FixturePainter::setArrayTool(ArrayTool *tool)
{
    refresh();
    if (m_arrayTool && m_arrayTool != tool)
        delete m_arrayTool.data();
    m_arrayTool = tool;
    if (tool) {
        connect(tool, &ArrayTool::countChanged, this, &FixturePainter::onArrayCountChanged);
        connect(tool, &ArrayTool::topologyChanged, this, &FixturePainter::onArrayToolTopologyChanged);
        tool->setAssociation(m_mode == PainterMode::Associate);
        updateArrayLimit();
        updateArrayLink();
    }
    refresh();
    if (m_arrayModel) {
        for (int id = ArrayToolPropertyModel::CommitAction; id <= ArrayToolPropertyModel::RadialShapeAction; ++id) {
            QAction *action = m_arrayModel->action(id);
            if (!action)
                continue;
            action->setEnabled(tool != nullptr);
            // Without a tool the shape actions are merely disabled, while commit and discard also
            // disappear.
            if (id <= ArrayToolPropertyModel::DiscardAction)
                action->setVisible(tool != nullptr);
        }
    }
}

void FixturePainter::updateArrayLimit()
{
    if (!m_arrayTool)
        return;
    // While adding, the selected port's remaining room bounds the array.
    if (adding())
        m_arrayTool->setMaximumCount(m_usage.portCapacity());
    else if (m_mode == PainterMode::Associate && m_associationTool)
        // No more cells than pending panels in a row share the current one's template.
        m_arrayTool->setMaximumCount(quint32(std::max(0, m_associationTool->currentRunLength())));
}

// Tells the array where its incoming link begins, or that it has none when neither a port nor
// joining asks for one.
void FixturePainter::updateArrayLink()
{
    if (!m_arrayTool)
        return;
    if (!portSelected() && !m_joinAction->isChecked()) {
        m_arrayTool->setIncomingLink(QPointF(), false);
        return;
    }
    // The start is saved once per array, because refresh later moves the ghost link to the array's
    // end. A null point means nothing is saved, so whoever ends the array has to clear it.
    if (m_savedLinkStart.isNull())
        m_savedLinkStart = m_ghostLinkStart;
    m_arrayTool->setIncomingLink(m_savedLinkStart, joinTarget(currentPort()).first != NoFixture);
}

void FixturePainter::onArrayCountChanged(uint count)
{
    if (m_arrayTool && m_mode == PainterMode::Associate && m_associationTool) {
        // With room for 4 cells and 4 drawn, the ghost takes the template at index 4, the fifth
        // pending panel. Below the limit it returns to the first pending panel.
        if (count >= m_arrayTool->maximumCount()) {
            // The ghost shows the panel that follows the array, while one remains.
            const FixTemplateKey following = m_associationTool->templateKeyAt(int(std::min<uint>(count, INT_MAX)));
            if (following.isComplete())
                setGhostTemplate(following);
            // With 6 panels left and 4 drawn the ghost stays; with exactly 4 left it is hidden.
            m_ghostWanted = qint64(count) < qint64(m_associationTool->remainingPanelCount());
        } else {
            setGhostTemplate(m_associationTool->templateKeyAt(0));
            m_ghostWanted = true;
        }
        updateGhostVisibility();
    }
    refresh();
}

void FixturePainter::onArrayToolTopologyChanged()
{
    // Another wiring order moves the end of the chain, where the ghost's link starts.
    refresh();
}

// Reads the array panel afresh on each call, so a commit uses what the panel shows at that moment.
// Without a model the default properties are returned.
FixtureArrayProperties FixturePainter::arrayProperties() const
{
    FixtureArrayProperties p;
    if (!m_arrayModel)
        return p;
    const auto number = [this](int id) { return m_arrayModel->value(id).toDouble(); };
    p.firstCount = m_arrayModel->value(CountProperty).toUInt();
    p.secondCount = m_arrayModel->value(RowsProperty).toUInt();
    p.horizontalSpacing = number(HorizontalSpacingProperty);
    p.verticalSpacing = number(VerticalSpacingProperty);
    p.fixtureRotation = number(FixtureRotationProperty);
    p.arrayRotation = number(ArrayRotationProperty);
    p.position = QPointF(number(OriginXProperty), number(OriginYProperty));
    p.radius = number(RadiusProperty);
    p.createGroup = m_arrayModel->value(GroupFixturesProperty).toBool();
    return p;
}

// Forgets the saved link start and then either creates the fixtures, associates the cells or
// simply ends the array, depending on the mode.
void FixturePainter::commitArrayTool()
{
    m_savedLinkStart = QPointF();
    if (!m_arrayTool)
        return;
    const FixtureArrayProperties properties = arrayProperties();
    const int shape = m_arrayTool->shape();
    // A circle has no second count, so a zero there does not make it empty.
    const bool empty = properties.firstCount == 0 || (shape != 1 && properties.secondCount == 0);
    if ((empty && m_mode != PainterMode::Associate) || m_mode == PainterMode::Idle) {
        finishArray();
        return;
    }
    if (adding()) {
        // The flag covers exactly the run of the command and is cleared whether or not the command
        // was accepted.
        m_usage.selection.committing = true;
        const bool created = commitOfflineArray(m_arrayTool->topology());
        m_usage.selection.committing = false;
        // A refused command leaves the array on the canvas.
        if (created)
            finishArray();
        return;
    }
    // Associating: a failed capacity check or a missing template keeps the array for the user to
    // change; without a layer or with an unknown shape the array ends.
    if (!empty && m_layerItem && shape >= 0 && shape <= 2 && !associateArray())
        return;
    // Once no panel is left the association is complete and is committed together with this array.
    if (m_associationTool && m_associationTool->remainingPanelCount() == 0)
        m_associationTool->commit();
    finishArray();
}

bool FixturePainter::associateArray()
{
    const FixtureArrayProperties properties = arrayProperties();
    const int shape = m_arrayTool->shape();
    // 64 bits: two 32-bit counts and what the tool holds cannot wrap into a small figure.
    const quint64 cells = arrayCellCount(shape, properties.firstCount, properties.secondCount);
    const quint64 held = m_associationTool ? m_associationTool->newFixtureCount() : 0;
    // The sum stops at the largest value instead of wrapping, so an enormous array cannot look
    // small to the check below.
    const quint64 wanted =
        cells > std::numeric_limits<quint64>::max() - held ? std::numeric_limits<quint64>::max() : held + cells;
    // Checked before an item is made, so a refusal has nothing to clean up and the array stays on
    // the canvas.
    if (!AssociationTool::newFixturesFit(wanted, QStringLiteral("Associate Fixtures")))
        return false;
    const PainterTemplate fixtureTemplate = m_project->fixtureTemplate(m_activeTemplateKey);
    if (!fixtureTemplate.found)
        return false;
    const std::vector<ArrayCellPlacement> placements =
        arrayLayout(shape, properties, m_arrayTool->topology(), fixtureTemplate.rect.size(), m_pixelPitch,
                    m_arrayTool->cellCount());
    QList<AssociationCanvasItem *> items;
    for (const ArrayCellPlacement &cell : placements) {
        // The canvas scene may supply its own item; without a scene, or if it returns none, a
        // plain outline stands in.
        AssociationCanvasItem *item =
            m_canvasScene ? m_canvasScene->createFixtureItem(m_activeTemplateKey, m_layerItem) : nullptr;
        if (!item) {
            auto *plain = new PlainCanvasFixture(m_layerItem, qint32(m_layerObjectId));
            plain->setTemplate(m_activeTemplateKey, fixtureTemplate);
            item = plain;
        }
        QGraphicsItem *graphics = item->graphicsItem();
        // An item without a graphics object cannot be placed, so it is deleted here and does not
        // reach the association tool.
        if (!graphics) {
            delete item;
            continue;
        }
        graphics->setZValue(PlainCanvasFixture::PlacingZValue);
        graphics->setPos(cell.position);
        graphics->setRotation(cell.rotation);
        items.append(item);
    }
    // The association tool takes the items over (it deletes those it drops).
    if (m_associationTool)
        m_associationTool->associateFixtures(items, qint32(m_layerObjectId), properties.createGroup);
    else
        qDeleteAll(items);
    return true;
}

void FixturePainter::publishArrayStart()
{
    // Once startArray has switched the ghost off, the start point stays as it was published
    // before.
    if (!m_ghostShown || !m_arrayModel)
        return;
    const QPointF centre = ghostCentre();
    m_arrayModel->setValue(StartXProperty, centre.x());
    m_arrayModel->setValue(StartYProperty, centre.y());
}

bool FixturePainter::forwardPressToArrayTool(QGraphicsSceneMouseEvent *press)
{
    if (!m_arrayTool || !press)
        return false;
    // Qt delivers mouse presses already accepted, so the flag is cleared first; afterwards it
    // tells whether the tool used the press. An unused press commits the array and returns false,
    // leaving the click to the caller.
    press->setAccepted(false);
    m_arrayTool->mousePress(press);
    if (press->isAccepted())
        return true;
    commitArrayTool();
    return false;
}

// Pairs a single item with the current panel, and commits the association when that was the last
// one. Returns false without a layer, outside association or when the tool declines.
bool FixturePainter::associateItem(AssociationCanvasItem *item, bool grouped)
{
    if (!item || !m_layerItem || m_mode != PainterMode::Associate || !m_associationTool)
        return false;
    if (!m_associationTool->associate(item, qint32(m_layerObjectId), false, grouped))
        return false;
    if (m_associationTool->remainingPanelCount() == 0)
        m_associationTool->commit();
    return true;
}

// Creates the whole array with one command, wired to the same target a single fixture would get.
// The port's capacity goes along with it. A missing layer, an unknown shape or a refused command
// returns false, and the array remains.
bool FixturePainter::commitOfflineArray(ArrayTopology topology)
{
    if (!m_layerItem)
        return false;
    const auto [target, port] = createJoinTarget();
    const quint32 capacity = m_usage.portCapacity();
    const FixtureArrayProperties properties = arrayProperties();
    std::unique_ptr<ArchiveCommand> command;
    switch (m_arrayTool->shape()) {
    case 0:
        command = std::make_unique<CreateGridFixturesCommand>(m_activeTemplateKey, m_layerObjectId, topology,
                                                              properties, target, port, capacity);
        break;
    case 1:
        command = std::make_unique<CreateCircleFixturesCommand>(m_activeTemplateKey, m_layerObjectId, topology,
                                                                properties, target, port, capacity);
        break;
    case 2:
        command = std::make_unique<CreateRadialFixturesCommand>(m_activeTemplateKey, m_layerObjectId, topology,
                                                                properties, target, port, capacity);
        break;
    default:
        return false;
    }
    return executeCommand(command);
}

void FixturePainter::finishArray()
{
    emit finishDrawArrayRequested();
    // Disconnected before the counts are reset, so that the tool's reaction to the new values no
    // longer reaches the ghost.
    if (m_arrayTool)
        disconnect(m_arrayTool, nullptr, this, nullptr);
    if (m_arrayModel) {
        // The shape decides whether the row count returns to 1 too; the other shapes keep theirs.
        const bool grid = m_arrayTool && m_arrayTool->shape() == 0;
        m_arrayModel->setValue(CountProperty, 1u);
        if (grid)
            m_arrayModel->setValue(RowsProperty, 1u);
    }
    if (m_mode != PainterMode::Associate)
        setGhostShown(true);
    refresh();
}

// Returns the ghost to where it was before the array: the link starts again at the saved point,
// and a ghost that had changed to the root node because the port was filled shows the port's
// sub-fixture again. The saved point is cleared after it has been used.
void FixturePainter::discardArrayTool()
{
    if ((m_libraryTemplateClass == PortUsageClass::RootNode && m_mode != PainterMode::Associate) ||
        m_joinAction->isChecked()) {
        m_ghostLinkStart = m_savedLinkStart;
        if (m_ghostTemplate.found && m_ghostTemplate.fixtureClass == PortUsageClass::RootNode) {
            setGhostTemplate(m_portTemplateKey);
            m_portExhausted = false;
        }
    }
    m_savedLinkStart = QPointF();
    finishArray();
}

quint64 FixturePainter::arrayCellCount(int shape, quint32 first, quint32 second)
{
    // One factor is widened before multiplying: 65536 by 65536 gives 4294967296, which 32 bits
    // would turn into 0.
    return shape == 1 ? quint64(first) : quint64(first) * second;
}

// Lays the cells out in the order of the wiring, as the topology iterator delivers them, and stops
// after maxCells. Positions are the items' top-left corners before rotation; an unknown shape
// gives an empty list.
std::vector<ArrayCellPlacement> FixturePainter::arrayLayout(int shape, const FixtureArrayProperties &p,
                                                            ArrayTopology topology, const QSizeF &size,
                                                            double pixelPitch, quint64 maxCells)
{
    std::vector<ArrayCellPlacement> cells;
    const double w = size.width();
    const double h = size.height();
    const double a = radians(p.arrayRotation);
    // Circle and radial items are centred on their point: the corner is the centre plus the
    // rotated (-w/2, -h/2).
    const auto centred = [&](const QPointF &centre, double degrees) {
        // For a 100 by 50 item turned by 90 degrees, (-50, -25) rotates to (25, -50), so the
        // corner lies there relative to the centre.
        const double r = radians(degrees);
        const QPointF half(-w / 2, -h / 2);
        return ArrayCellPlacement{centre +
                                      QPointF(half.x() * std::cos(r) - half.y() * std::sin(r),
                                              half.x() * std::sin(r) + half.y() * std::cos(r)),
                                  degrees};
    };
    ArrayTopologyIterator it = shape == 1 ? ArrayTopologyIterator(p.firstCount, topology)
                                          : ArrayTopologyIterator(p.firstCount, p.secondCount, topology);
    while (cells.size() < maxCells && it.next()) {
        if (shape == 0) {
            // Offsets are worked out unrotated and then turned about the array's position. With
            // width 100, spacing 10 and pitch 2, column 2 starts at 110 * 2 + 1 = 221.
            const double x0 = (w + p.horizontalSpacing) * it.column() + pixelPitch / 2;
            const double y0 = (h + p.verticalSpacing) * it.row() + pixelPitch / 2;
            cells.push_back(
                {p.position + QPointF(x0 * std::cos(a) - y0 * std::sin(a), x0 * std::sin(a) + y0 * std::cos(a)),
                 p.arrayRotation + p.fixtureRotation});
        } else if (shape == 1) {
            // Eight items put index 2 at 90 degrees. Angle 0 is straight above the centre, because
            // y grows downwards and the cosine is subtracted, so index 2 lands to the right. Each
            // item also turns by its step.
            const double step = 360.0 * it.circleIndex() / p.firstCount;
            const double theta = radians(p.arrayRotation + step);
            const QPointF centre(p.position.x() + p.radius * std::sin(theta),
                                 p.position.y() - p.radius * std::cos(theta));
            cells.push_back(centred(centre, p.arrayRotation + p.fixtureRotation + step));
        } else if (shape == 2) {
            // Whole degrees between spokes.
            const int step = p.firstCount == 0 ? 0 : int(360 / p.firstCount);
            // Seven spokes are 51 degrees apart, since 360 / 7 is cut to whole degrees; the
            // remaining 3 degrees widen the gap between the last and the first.
            const double thetaDegrees = p.arrayRotation + it.column() * step;
            // Row 0 is the outermost. With 3 rows, height 10, spacing 2 and radius 50 the
            // distances are 74, 62 and 50.
            const double d = (double(p.secondCount) - it.row() - 1) * (h + p.verticalSpacing) + p.radius;
            const double theta = radians(thetaDegrees);
            const QPointF centre(p.position.x() + d * std::sin(theta), p.position.y() - d * std::cos(theta));
            cells.push_back(centred(centre, thetaDegrees + p.fixtureRotation));
        } else {
            break;
        }
    }
    return cells;
}

// Modes.

void FixturePainter::enteredAddOfflineFixtureState()
{
    // Records that already exist come from addSubFixtures, so this period continues an existing
    // root node. Otherwise it starts from the library's template.
    if (!m_usage.isEmpty()) {
        m_mode = PainterMode::AddSubFixtures;
    } else {
        m_mode = PainterMode::AddFromLibrary;
        setActiveFixtureTemplateKey(m_libraryTemplateKey);
    }
    m_ghostWanted = true;
    updateGhostVisibility();
    refresh();
}

void FixturePainter::exitedAddOfflineFixtureState()
{
    // The mode is idle before the reset, so the methods that endAdding calls no longer act as if
    // fixtures were being added.
    m_mode = PainterMode::Idle;
    endAdding();
}

void FixturePainter::exitedAddOnlineFixtureState()
{
    endAdding();
}

// The count of begun associations is noted here, so the exit can tell whether a new one has
// started meanwhile.
void FixturePainter::enteredAssociateFixtureState()
{
    m_mode = PainterMode::Associate;
    m_enteredBeganCount = m_associationTool ? m_associationTool->beganCount() : 0;
    setActiveFixtureTemplateKey(m_associationTool ? m_associationTool->templateKeyAt(0) : FixTemplateKey());
    m_ghost->setState(AssociationCanvasItem::HoveredTarget);
    refresh();
}

void FixturePainter::exitedAssociateFixtureState()
{
    // Idle comes before the array is discarded, so finishArray switches the ghost on again. The
    // end of this method switches it off, unless a new association has begun.
    m_mode = PainterMode::Idle;
    if (m_arrayTool)
        discardArrayTool();
    // A string chosen while associating re-enters the state at once: its pending panels, and the
    // root node and ghost its first progress set, must survive the exit.
    if (m_associationTool && m_associationTool->beganCount() != m_enteredBeganCount)
        return;
    setRootNodeId(NoFixture);
    m_ghost->clearState(AssociationCanvasItem::HoveredTarget);
    if (m_associationTool)
        m_associationTool->reset();
    m_ghostWanted = false;
    setGhostShown(false);
}

void FixturePainter::onAssociationProgress(size_t indexInBlock)
{
    // Later panels of a block are fed by the panel before them, so no root node is the start of
    // their link.
    if (indexInBlock != 0) {
        setAssociationRootNode(NoFixture);
    } else {
        // The first panel of a block is wired to a root node's port (or to none): the ghost link
        // starts there.
        const quint64 address = m_associationTool ? m_associationTool->currentPanelAddress() : 0;
        const auto [root, port] = m_project->resolveNodeAddress(address);
        setAssociationRootNode(root);
        // Set after the root node, because changing the root node resets the port.
        m_usage.selection.currentPort = root != NoFixture ? port : NoPort;
        m_ghostWanted = true;
        updateGhostVisibility();
    }
    setActiveFixtureTemplateKey(m_associationTool ? m_associationTool->templateKeyAt(0) : FixTemplateKey());
    refresh();
}

// Sets the id and the template id alone. The sub-fixture list, the template filter and the port
// actions that selectRootNode maintains belong to adding and stay untouched.
void FixturePainter::setAssociationRootNode(quint32 id)
{
    setRootNodeId(id);
    m_rootNodeTemplateId = id == NoFixture ? NoFixture : m_project->fixture(id).templateObjectId;
}

// Puts the adding state back to its start and may be called when nothing was being added. The
// records go first, as an empty record is what makes the next period start from the library.
void FixturePainter::endAdding()
{
    m_usage.clear();
    // Setting the empty key also discards an array that is still drawn.
    setActiveFixtureTemplateKey(FixTemplateKey());
    selectRootNode(NoFixture);
    m_portTemplateKey = FixTemplateKey();
    m_usage.selection.pixelsPerFixture = 0;
    m_ghostWanted = false;
    setGhostShown(false);
    m_subFixtureMode = false;
    m_portExhausted = false;
    m_savedLinkStart = m_ghostLinkStart = m_ghostLinkEnd = QPointF();
    // Unchecking runs joinFixtures if joining was on, and therefore comes after the link points
    // have been cleared.
    m_joinAction->setChecked(false);
}

// The array is given up first, then the state machine is asked to leave; the clean-up follows in
// the exited handler.
void FixturePainter::endAddOfflineFixtures()
{
    if (!adding())
        return;
    if (m_arrayTool)
        discardArrayTool();
    emit cancelTaskRequested();
}

void FixturePainter::filterPropertyWidgetSignals(const QList<PropertyId> &oldIds, const QList<PropertyId> &newIds)
{
    // Both the panels that disappear and those that appear are checked, so either can end the
    // adding.
    for (const QList<PropertyId> *ids : {&oldIds, &newIds})
        for (PropertyId id : *ids)
            filterPropertyWidgetSignal(id);
}

void FixturePainter::filterPropertyWidgetSignal(int id)
{
    if (!adding())
        return;
    // The listed ids end the adding, while ones between them such as 18 and 22 leave it running.
    const bool ends = (id >= 7 && id <= 17) || (id >= 19 && id <= 21) || id == 23 || id == 30 || id == 31;
    if (ends)
        endAddOfflineFixtures();
}

void FixturePainter::joinFixtures()
{
    // The array's link comes first: it may still need to save the ghost link's start, which
    // refresh moves to the end of the array when joining is on.
    updateArrayLink();
    refresh();
}
