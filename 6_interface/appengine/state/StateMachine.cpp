/*
 * Builds the interface's modes as four parallel regions, each with one active mode, and keeps the
 * mode actions enabled to match. A triggered action posts an event, the event loop delivers it
 * later, and the transitions set up in buildStates decide which regions move. Entering a task
 * state such as topology editing runs enterTask, which stores the task code, pushes an undo mark
 * where asked and calls updateActions. Opening or closing a project and topology changes lead to
 * the same updateActions. OperationScope brackets a project operation with its started and
 * finished events.
 */
#include "appengine/state/StateMachine.h"

#include "appengine/editing/UndoStack.h"
#include "appengine/state/RegisteredEventTypes.h"
#include "appengine/state/SimpleEventTransition.h"
#include "appengine/state/ZentavoState.h"

#include "topology/PanelTopology.h"
#include "vortan_widgets/StateAction.h"
#include "zentavo_objects/IconFiles.h"
#include "zentavo_objects/LiveControlProfile.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ArchiveException.h"

#include <QAction>
#include <QCoreApplication>
#include <QHistoryState>

#include <initializer_list>

// These values are assigned at run time while statics are initialised, so they cannot serve as
// case labels, and a static in another source file must not count on them being set yet.
const int StateMachine::cancelTaskEvent = registeredEventTypes().cancelTask;
const int StateMachine::addOfflineFixturesEvent = registeredEventTypes().addOfflineFixtures;
const int StateMachine::addOnlineFixturesEvent = registeredEventTypes().addOnlineFixtures;
const int StateMachine::finishOnlineFixturesEvent = registeredEventTypes().finishOnlineFixtures;
const int StateMachine::associateStringEvent = registeredEventTypes().associateString;
const int StateMachine::editTopologyEvent = registeredEventTypes().editTopology;
const int StateMachine::finishEditTopologyEvent = registeredEventTypes().finishEditTopology;
const int StateMachine::enterMirelModeEvent = registeredEventTypes().enterMirelMode;
const int StateMachine::exitMirelModeEvent = registeredEventTypes().exitMirelMode;
const int StateMachine::startColourPickerEvent = registeredEventTypes().startColourPicker;
const int StateMachine::finishColourPickerEvent = registeredEventTypes().finishColourPicker;
const int StateMachine::startRecordPresetEvent = registeredEventTypes().startRecordPreset;
const int StateMachine::finishRecordPresetEvent = registeredEventTypes().finishRecordPreset;
const int StateMachine::enterSpectrelModeEvent = registeredEventTypes().enterSpectrelMode;
const int StateMachine::exitSpectrelModeEvent = registeredEventTypes().exitSpectrelMode;
const int StateMachine::startDrawArrayEvent = registeredEventTypes().startDrawArray;
const int StateMachine::startGridArrayEvent = registeredEventTypes().startGridArray;
const int StateMachine::finishDrawArrayEvent = registeredEventTypes().finishDrawArray;
const int StateMachine::gridArrayShapeEvent = registeredEventTypes().gridArrayShape;
const int StateMachine::circleArrayShapeEvent = registeredEventTypes().circleArrayShape;
const int StateMachine::radialArrayShapeEvent = registeredEventTypes().radialArrayShape;
const int StateMachine::projectSaveStartedEvent = registeredEventTypes().projectSaveStarted;
const int StateMachine::projectSaveFinishedEvent = registeredEventTypes().projectSaveFinished;
const int StateMachine::projectCloseStartedEvent = registeredEventTypes().projectCloseStarted;
const int StateMachine::projectCloseFinishedEvent = registeredEventTypes().projectCloseFinished;
const int StateMachine::projectImportStartedEvent = registeredEventTypes().projectImportStarted;
const int StateMachine::projectImportFinishedEvent = registeredEventTypes().projectImportFinished;
const int StateMachine::projectExportStartedEvent = registeredEventTypes().projectExportStarted;
const int StateMachine::projectExportFinishedEvent = registeredEventTypes().projectExportFinished;

// Null until a machine has run createActions. A second machine overwrites them, and the destructor
// resets only those that still belong to the machine being destroyed.
QAction *StateMachine::addFixturesFromLibraryAction = nullptr;
QAction *StateMachine::addFixturesFromNetworkAction = nullptr;
QAction *StateMachine::addFixturesFromNetworkWithoutHighlightAction = nullptr;
QAction *StateMachine::finishAddOnlineFixturesAction = nullptr;
StateAction *StateMachine::editTopologyAction = nullptr;
QAction *StateMachine::finishEditTopologyAction = nullptr;
StateAction *StateMachine::recordPresetAction = nullptr;

namespace {

QString translated(const char *text)
{
    return QCoreApplication::translate("StateMachine", text);
}

// The name becomes the object name, which ZentavoState writes to the log. With a null parent the
// caller must give the state an owner, as buildStates does with addState.
ZentavoState *makeState(const char *name, QState::ChildMode childMode, QState *parent)
{
    auto *state = new ZentavoState(childMode, parent);
    state->setObjectName(QString::fromLatin1(name));
    return state;
}

// Adds one transition per source on the event type.
void addTransitions(int eventType, std::initializer_list<QState *> sources, QAbstractState *target)
{
    // A transition object belongs to a single source state, so each source gets its own;
    // addTransition takes ownership of it.
    for (QState *source : sources) {
        auto *transition = new SimpleEventTransition(eventType);
        transition->setTargetState(target);
        source->addTransition(transition);
    }
}

// The project's live-control profile: whether it is present and whether its control is on.
struct LiveControlState
{
    bool present = false;
    bool enabled = false;
};

// A failed cast and an archive exception give the same answer, present false and enabled false, so
// callers need no error handling of their own.
LiveControlState liveControlState()
{
    LiveControlState state;
    try {
        const Archive::ConstObjectPtr object = Archive::getObject(liveControlProfileRef);
        if (const auto *profile = object.as<LiveControlProfile>()) {
            state.present = true;
            state.enabled = profile->enabled;
        }
    } catch (const Archive::archive_exception &) {
        // No project database: no profile.
    }
    return state;
}

} // namespace

// The two events must be a matching pair. With projectSaveStartedEvent and
// projectExportFinishedEvent, the saving state would have no transition for the second event, so
// the region would stay in saving and drop later started events. The machine is held by reference
// and must outlive the scope.
StateMachine::OperationScope::OperationScope(StateMachine &machine, int startedEvent, int finishedEvent)
    : m_machine(machine), m_finishedEvent(finishedEvent)
{
    m_machine.post(startedEvent);
    m_machine.processPendingEvents();
}

StateMachine::OperationScope::~OperationScope()
{
    // Back-to-back scopes still work: the next constructor posts its started event behind this
    // one, and processing takes the region to idle first and then into the new operation.
    m_machine.post(m_finishedEvent);
}

// The undo stack must not be null, because the handlers of the marked tasks use it unchecked.
StateMachine::StateMachine(UndoStack *undoStack, PanelTopology *panelTopology, QObject *parent)
    : QStateMachine(parent), m_undoStack(undoStack), m_panelTopology(panelTopology)
{
    // States come first because createActions attaches observers to them. buildStates already
    // calls start(), but Qt enters the initial states through a queued call, so the actions exist
    // by the time enterTask reaches updateActions.
    buildStates();
    createActions();
    if (m_panelTopology)
        connect(m_panelTopology, &PanelTopology::changed, this, &StateMachine::onTopologyChanged);
}

StateMachine::~StateMachine()
{
    // The task states pop their marks on exit; a machine torn down leaves the stack alone.
    for (QState *state : {m_addOfflineFixtureState, m_addOnlineFixtureState, m_editTopologyState})
        disconnect(state, nullptr, this, nullptr);
    // The base destructor deletes the child actions afterwards, so the shared pointers are cleared
    // here. The parent check matters with two machines: if a newer one has replaced the pointers,
    // destroying the older leaves them alone.
    for (QAction **action :
         {&addFixturesFromLibraryAction, &addFixturesFromNetworkAction, &addFixturesFromNetworkWithoutHighlightAction,
          &finishAddOnlineFixturesAction, &finishEditTopologyAction}) {
        if (*action && (*action)->parent() == this)
            *action = nullptr;
    }
    for (StateAction **action : {&editTopologyAction, &recordPresetAction}) {
        if (*action && (*action)->parent() == this)
            *action = nullptr;
    }
}

// Creates the state tree and its transitions, then starts the machine. A transition is listed
// under the states it may leave from, so an event that arrives in another state has no effect in
// that region. The regions see the same event independently, which lets one cancelTaskEvent end a
// task, a recording and an array together.
void StateMachine::buildStates()
{
    auto *rootState = makeState("rootState", QState::ParallelStates, nullptr);
    addState(rootState);
    const auto parallel = QState::ParallelStates;
    const auto exclusive = QState::ExclusiveStates;

    // The task region.
    auto *taskState = makeState("taskState", exclusive, rootState);
    m_idleState = makeState("idleState", parallel, taskState);
    connect(m_idleState, &QState::entered, this, [this] { enterTask(TaskIdle, false); });
    m_addOfflineFixtureState = makeState("addOfflineFixtureState", parallel, taskState);
    connect(m_addOfflineFixtureState, &QState::entered, this, [this] { enterTask(TaskAddOfflineFixtures, true); });
    // Tied to the exit rather than to an event, the pop covers finish, cancel and a jump to
    // another mode alike: one pop for each push made on entry.
    connect(m_addOfflineFixtureState, &QState::exited, this, [this] { m_undoStack->popUndoMark(); });
    m_addOnlineFixtureState = makeState("addOnlineFixtureState", parallel, taskState);
    connect(m_addOnlineFixtureState, &QState::entered, this, [this] { enterTask(TaskAddOnlineFixtures, true); });
    connect(m_addOnlineFixtureState, &QState::exited, this, [this] { m_undoStack->popUndoMark(); });
    // The choice between the two steps needs its own exclusive state, because the children of the
    // parallel parent are all active at once.
    auto *addOnlineFixtureInternalState =
        makeState("addOnlineFixtureInternalState", exclusive, m_addOnlineFixtureState);
    m_chooseStringState = makeState("chooseStringState", parallel, addOnlineFixtureInternalState);
    m_associateFixtureState = makeState("associateFixtureState", parallel, addOnlineFixtureInternalState);
    addOnlineFixtureInternalState->setInitialState(m_chooseStringState);
    m_editTopologyState = makeState("editTopologyState", parallel, taskState);
    connect(m_editTopologyState, &QState::entered, this, [this] { enterTask(TaskEditTopology, true); });
    connect(m_editTopologyState, &QState::exited, this, [this] { m_undoStack->popUndoMark(); });
    m_mirelModeState = makeState("mirelModeState", parallel, taskState);
    connect(m_mirelModeState, &QState::entered, this, [this] { enterTask(TaskMirelMode, false); });
    m_colourPickerState = makeState("colourPickerState", parallel, taskState);
    m_spectrelModeState = makeState("spectrelModeState", parallel, taskState);
    connect(m_spectrelModeState, &QState::entered, this, [this] { enterTask(TaskSpectrelMode, false); });
    taskState->setInitialState(m_idleState);

    // Mirel mode is not in this list: a cancel leaves it running, and exitMirelModeEvent is what
    // ends it.
    addTransitions(cancelTaskEvent,
                   {m_addOfflineFixtureState, m_addOnlineFixtureState, m_editTopologyState, m_colourPickerState,
                    m_spectrelModeState},
                   m_idleState);
    addTransitions(addOfflineFixturesEvent, {m_idleState}, m_addOfflineFixtureState);
    addTransitions(addOnlineFixturesEvent, {m_idleState}, m_addOnlineFixtureState);
    // Both steps lie inside the online task, so moving between them neither exits the task nor
    // touches its undo mark. A cancel leaves the whole task, and the next entry begins at
    // chooseStringState again.
    addTransitions(addOnlineFixturesEvent, {m_associateFixtureState}, m_chooseStringState);
    addTransitions(finishOnlineFixturesEvent, {m_addOnlineFixtureState}, m_idleState);
    // From the associate state this leads back to the same state, which exits and re-enters it, so
    // its observers are notified for each further event.
    addTransitions(associateStringEvent, {m_chooseStringState, m_associateFixtureState}, m_associateFixtureState);
    addTransitions(editTopologyEvent, {m_idleState}, m_editTopologyState);
    addTransitions(finishEditTopologyEvent, {m_editTopologyState}, m_idleState);
    addTransitions(enterMirelModeEvent, {m_idleState, m_mirelModeState}, m_mirelModeState);
    addTransitions(exitMirelModeEvent, {m_mirelModeState}, m_idleState);
    addTransitions(startColourPickerEvent, {m_idleState}, m_colourPickerState);
    addTransitions(finishColourPickerEvent, {m_colourPickerState}, m_idleState);
    // From topology editing this skips idle: the editing mark is popped on the way out, then the
    // task code becomes TaskSpectrelMode.
    addTransitions(enterSpectrelModeEvent, {m_idleState, m_editTopologyState}, m_spectrelModeState);
    addTransitions(exitSpectrelModeEvent, {m_spectrelModeState}, m_idleState);

    // Preset recording.
    auto *presetState = makeState("presetState", exclusive, rootState);
    auto *notRecordingPresetState = makeState("notRecordingPresetState", exclusive, presetState);
    m_recordPresetState = makeState("recordPresetState", parallel, presetState);
    presetState->setInitialState(notRecordingPresetState);
    addTransitions(cancelTaskEvent, {m_recordPresetState}, notRecordingPresetState);
    addTransitions(startRecordPresetEvent, {notRecordingPresetState}, m_recordPresetState);
    addTransitions(finishRecordPresetEvent, {m_recordPresetState}, notRecordingPresetState);

    // The array being drawn, resuming in the shape last used.
    auto *canvasArrayState = makeState("canvasArrayState", exclusive, rootState);
    m_idleArrayState = makeState("idleArrayState", exclusive, canvasArrayState);
    m_drawArrayState = makeState("drawArrayState", parallel, canvasArrayState);
    auto *arrayShapeState = makeState("arrayShapeState", exclusive, m_drawArrayState);
    m_gridArrayState = makeState("gridArrayState", parallel, arrayShapeState);
    m_circleArrayState = makeState("circleArrayState", parallel, arrayShapeState);
    m_radialArrayState = makeState("radialArrayState", parallel, arrayShapeState);
    // A shallow history remembers which direct child of arrayShapeState was active when it was
    // left. After drawing a circle and finishing, startDrawArrayEvent comes back to the circle;
    // the first time it picks the grid.
    auto *shapeHistory = new QHistoryState(QHistoryState::ShallowHistory, arrayShapeState);
    shapeHistory->setDefaultState(m_gridArrayState);
    arrayShapeState->setInitialState(shapeHistory);
    canvasArrayState->setInitialState(m_idleArrayState);
    addTransitions(cancelTaskEvent, {m_drawArrayState}, m_idleArrayState);
    addTransitions(startDrawArrayEvent, {m_idleArrayState}, m_drawArrayState);
    // Targets the shape itself, so the history is bypassed; Qt enters drawArrayState and
    // arrayShapeState on the way.
    addTransitions(startGridArrayEvent, {m_idleArrayState}, m_gridArrayState);
    addTransitions(finishDrawArrayEvent, {m_drawArrayState}, m_idleArrayState);
    // Each shape event has the other two shapes as sources, so choosing the current shape again is
    // dropped, and a change of shape keeps drawArrayState active.
    addTransitions(gridArrayShapeEvent, {m_circleArrayState, m_radialArrayState}, m_gridArrayState);
    addTransitions(circleArrayShapeEvent, {m_gridArrayState, m_radialArrayState}, m_circleArrayState);
    addTransitions(radialArrayShapeEvent, {m_gridArrayState, m_circleArrayState}, m_radialArrayState);

    // The long project operations.
    auto *projectOperationState = makeState("projectOperationState", exclusive, rootState);
    m_projectIdleState = makeState("projectIdleState", parallel, projectOperationState);
    m_projectSavingState = makeState("projectSavingState", parallel, projectOperationState);
    m_projectClosingState = makeState("projectClosingState", parallel, projectOperationState);
    m_projectImportingState = makeState("projectImportingState", parallel, projectOperationState);
    m_projectExportingState = makeState("projectExportingState", parallel, projectOperationState);
    projectOperationState->setInitialState(m_projectIdleState);
    // Operations do not nest. An import started during a close is dropped, and so is its finished
    // event, because the closing state has no transition for either; the region returns to idle on
    // projectCloseFinishedEvent.
    addTransitions(projectSaveStartedEvent, {m_projectIdleState}, m_projectSavingState);
    addTransitions(projectSaveFinishedEvent, {m_projectSavingState}, m_projectIdleState);
    addTransitions(projectCloseStartedEvent, {m_projectIdleState}, m_projectClosingState);
    addTransitions(projectCloseFinishedEvent, {m_projectClosingState}, m_projectIdleState);
    addTransitions(projectImportStartedEvent, {m_projectIdleState}, m_projectImportingState);
    addTransitions(projectImportFinishedEvent, {m_projectImportingState}, m_projectIdleState);
    addTransitions(projectExportStartedEvent, {m_projectIdleState}, m_projectExportingState);
    addTransitions(projectExportFinishedEvent, {m_projectExportingState}, m_projectIdleState);

    setInitialState(rootState);
    start();
}

// Creates the actions as children of the machine, replacing the shared pointers. Their texts are
// left to retranslateActions, which runs last because it uses every one of them.
void StateMachine::createActions()
{
    const auto icon = [](const char *path) { return iconFromFiles({QString::fromLatin1(path)}); };

    addFixturesFromLibraryAction = new QAction(this);
    addFixturesFromLibraryAction->setIcon(icon(":/icons/fixture_library_22x22.png"));
    addFixturesFromLibraryAction->setEnabled(false);
    connect(addFixturesFromLibraryAction, &QAction::triggered, this, [this] {
        // Asked on the click and not in updateActions, since the check may prompt the user and
        // updateActions runs on each topology change.
        if (fixturesAvailable())
            post(addOfflineFixturesEvent);
    });

    addFixturesFromNetworkAction = new QAction(this);
    addFixturesFromNetworkAction->setIcon(icon(":/icons/fixture_network_22x22.png"));
    connect(addFixturesFromNetworkAction, &QAction::triggered, this, [this] {
        if (fixturesAvailable())
            post(addOnlineFixturesEvent);
    });

    addFixturesFromNetworkWithoutHighlightAction = new QAction(this);
    addFixturesFromNetworkWithoutHighlightAction->setIcon(icon(":/icons/fixture_network_22x22.png"));
    connect(addFixturesFromNetworkWithoutHighlightAction, &QAction::triggered, this, [this] {
        if (fixturesAvailable())
            post(addOnlineFixturesEvent);
    });

    finishAddOnlineFixturesAction = new QAction(this);
    finishAddOnlineFixturesAction->setIcon(icon(":/icons/back_22x22.png"));
    connect(finishAddOnlineFixturesAction, &QAction::triggered, this, [this] { post(finishOnlineFixturesEvent); });

    // Bound to observers of their states, so each is checked exactly while its state is active.
    auto *editTopologyObserver = new QState(m_editTopologyState);
    editTopologyAction = new StateAction(editTopologyObserver, this);
    editTopologyAction->setIcon(icon(":/icons/topology_22x22.png"));
    editTopologyAction->setStates(editTopologyEvent, finishEditTopologyEvent);
    editTopologyAction->setEnabled(false);
    // A trigger that checks it posts the enter event once more, which the machine drops while
    // editing. One that unchecks it posts nothing more: an enter event after the exit event would
    // start editing again.
    connect(editTopologyAction, &QAction::triggered, this, [this](bool checked) {
        if (checked)
            post(editTopologyEvent);
    });

    finishEditTopologyAction = new QAction(this);
    finishEditTopologyAction->setIcon(icon(":/icons/back_22x22.png"));
    // This is the cancel event and not finishEditTopologyEvent, so it also ends a recording or an
    // array in progress in the other regions.
    connect(finishEditTopologyAction, &QAction::triggered, this, [this] { post(cancelTaskEvent); });

    auto *recordPresetObserver = new QState(m_recordPresetState);
    recordPresetAction = new StateAction(recordPresetObserver, this);
    recordPresetAction->setIcon(icon(":/icons/record_preset_22x22.png"));
    recordPresetAction->setStates(startRecordPresetEvent, finishRecordPresetEvent);

    retranslateActions();
}

void StateMachine::retranslateActions()
{
    const auto apply = [](QAction *action, const char *text, const char *toolTip, const char *statusTip) {
        action->setText(translated(text));
        if (toolTip)
            action->setToolTip(translated(toolTip));
        action->setStatusTip(translated(statusTip));
    };
    apply(addFixturesFromLibraryAction, "Add Fixtures From Library", "Add Fixtures From Library",
          "Start placing new fixtures on the canvas");
    addFixturesFromNetworkAction->setText(translated("Add Fixtures From Network"));
    updateNetworkActionToolTips();
    addFixturesFromNetworkAction->setStatusTip(translated("Start placing discovered devices on the canvas"));
    apply(addFixturesFromNetworkWithoutHighlightAction, "Add Fixtures From Network Without Highlight",
          "Add Fixtures From Network Without Highlight",
          "Start placing discovered devices on the canvas (without highlight)");
    apply(finishAddOnlineFixturesAction, "Finish", "Finish", "Finish adding online fixtures");
    apply(editTopologyAction, "Edit Topology", "Edit Topology", "Start editing fixture topology on the canvas");
    apply(finishEditTopologyAction, "Finish", "Finish", "Finish editing topology");
    apply(recordPresetAction, "Record...", "Record...", "Save the current settings as a preset");
}

// Three devices on two strings give "Add Fixtures From Network - 3 device(s)/2 string(s)" when no
// translation is loaded; with no devices or no topology the bare text stays.
void StateMachine::updateNetworkActionToolTips()
{
    QString summary = translated("Add Fixtures From Network");
    const quint32 devices = m_panelTopology ? m_panelTopology->onlineFixtureCount() : 0;
    if (devices != 0) {
        const quint32 strings = m_panelTopology->stringCount();
        // The count goes to translate so that the plural form can follow the number, which
        // translated() has no parameter for.
        summary += QStringLiteral(" - ") +
            QCoreApplication::translate("StateMachine", "%n device(s)", "", int(devices)) + QStringLiteral("/") +
            QCoreApplication::translate("StateMachine", "%n string(s)", "", int(strings));
    }
    addFixturesFromNetworkAction->setToolTip(summary);
    addFixturesFromNetworkWithoutHighlightAction->setToolTip(summary);
}

void StateMachine::onTopologyChanged()
{
    updateActions();
    updateNetworkActionToolTips();
}

// Recomputes the enabled flags from the current state each time, so callers need not say what
// changed.
void StateMachine::updateActions()
{
    if (!m_projectOpen) {
        for (QAction *action :
             {addFixturesFromLibraryAction, addFixturesFromNetworkAction, addFixturesFromNetworkWithoutHighlightAction,
              static_cast<QAction *>(editTopologyAction), static_cast<QAction *>(recordPresetAction),
              m_mirelModeAction}) {
            if (action)
                action->setEnabled(false);
        }
        return;
    }
    const LiveControlState liveControl = liveControlState();
    // Live control switched on ends topology editing: the action's exit event leaves the state.
    if (liveControl.present && liveControl.enabled && editTopologyAction->isChecked())
        editTopologyAction->setChecked(false);

    // Unchecking above does not itself change m_taskCode; enterTask does that when idle is
    // entered, and then runs these rules again. Until then idle is false here.
    const bool idle = m_taskCode == TaskIdle;
    const bool onlineFixtures = m_panelTopology && m_panelTopology->hasOnlineFixtures();
    addFixturesFromLibraryAction->setEnabled(idle);
    addFixturesFromNetworkAction->setEnabled(idle && onlineFixtures);
    addFixturesFromNetworkWithoutHighlightAction->setEnabled(idle && onlineFixtures);
    // When idle, a missing profile or one that is enabled gives false; a present profile that is
    // off gives true.
    editTopologyAction->setEnabled(idle && liveControl.present && !liveControl.enabled);
    recordPresetAction->setEnabled(idle || m_taskCode == TaskSpectrelMode);
    if (m_mirelModeAction)
        m_mirelModeAction->setEnabled(idle);
}

void StateMachine::projectOpened()
{
    m_projectOpen = true;
    updateActions();
}

void StateMachine::projectClosed()
{
    // Changes the flag and the actions; no event is posted, so the active states stay as they are.
    m_projectOpen = false;
    updateActions();
}

// The receiver and type filter keep this narrow: user input, painting and events of other objects
// stay queued, while any queued call to the machine runs, including its start.
void StateMachine::processPendingEvents()
{
    // The machine schedules its event processing as a queued call to itself.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void StateMachine::post(int eventType)
{
    // The machine takes ownership of the event, so it must come from new. Qt accepts events from
    // the moment start() was called, so one posted before the initial states are entered is kept.
    postEvent(new QEvent(QEvent::Type(eventType)));
}

void StateMachine::setFixturesAvailableCheck(std::function<bool()> check)
{
    m_fixturesAvailable = std::move(check);
}

void StateMachine::setMirelModeAction(QAction *action)
{
    // The pointer is kept but not owned; whoever deletes the action must first pass null here,
    // since updateActions uses it on the next change.
    m_mirelModeAction = action;
    updateActions();
}

// The code is stored before updateActions runs, because the rules compare it with TaskIdle. A
// state that passes true for pushMark must also pop the mark on its exit.
void StateMachine::enterTask(quint8 taskCode, bool pushMark)
{
    m_taskCode = taskCode;
    if (pushMark)
        m_undoStack->pushUndoMark();
    updateActions();
}

bool StateMachine::fixturesAvailable() const
{
    // An empty std::function throws when called, so the test for one has to come first.
    return !m_fixturesAvailable || m_fixturesAvailable();
}
