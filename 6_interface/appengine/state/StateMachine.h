#pragma once
// The interface state machine: the modes of the interface in four parallel regions of one root
// state (the canvas task, preset recording, the array being drawn and its shape, the long project
// operation), switched only by plain QEvents of the registered types below, posted with
// QStateMachine::postEvent. An event no active state has a transition for is dropped. Other
// components follow a mode by attaching a plain QState as a child of one of the stored states
// (every leaf is parallel, so an observer is entered and exited with it) or by binding a
// StateAction to one.
//
// The machine also owns the seven mode actions and their enabling rules: after every task change,
// project open or close, topology change and live-control change, updateActions enables them from
// the task code, the project's live-control profile (array 0, object 3) and the panel topology.
//
// Entering the task states of adding fixtures and editing the topology pushes an undo mark;
// leaving them pops it. Created by the tool set without a parent; the machine starts itself, so
// the initial configuration is entered once the event loop runs (or processPendingEvents).
// Main thread only.

#include <QStateMachine>

#include <functional>
#include <memory>

class PanelTopology;
class QAction;
class StateAction;
class UndoStack;

class StateMachine : public QStateMachine
{
    Q_OBJECT

public:
    // Task codes.
    static constexpr quint8 TaskIdle = 0;
    static constexpr quint8 TaskAddOfflineFixtures = 1;
    static constexpr quint8 TaskAddOnlineFixtures = 2;
    static constexpr quint8 TaskEditTopology = 5;
    static constexpr quint8 TaskMirelMode = 6;
    static constexpr quint8 TaskSpectrelMode = 8;

    // The event types of the machine, registered at program start (see RegisteredEventTypes.h).
    static const int cancelTaskEvent;
    static const int addOfflineFixturesEvent;
    static const int addOnlineFixturesEvent;
    static const int finishOnlineFixturesEvent;
    static const int associateStringEvent;
    static const int editTopologyEvent;
    static const int finishEditTopologyEvent;
    static const int enterMirelModeEvent;
    static const int exitMirelModeEvent;
    static const int startColourPickerEvent;
    static const int finishColourPickerEvent;
    static const int startRecordPresetEvent;
    static const int finishRecordPresetEvent;
    static const int enterSpectrelModeEvent;
    static const int exitSpectrelModeEvent;
    static const int startDrawArrayEvent;
    static const int startGridArrayEvent;
    static const int finishDrawArrayEvent;
    static const int gridArrayShapeEvent;
    static const int circleArrayShapeEvent;
    static const int radialArrayShapeEvent;
    static const int projectSaveStartedEvent;
    static const int projectSaveFinishedEvent;
    static const int projectCloseStartedEvent;
    static const int projectCloseFinishedEvent;
    static const int projectImportStartedEvent;
    static const int projectImportFinishedEvent;
    static const int projectExportStartedEvent;
    static const int projectExportFinishedEvent;

    // The mode actions, children of the machine that created them (the last one constructed).
    static QAction *addFixturesFromLibraryAction;
    static QAction *addFixturesFromNetworkAction;
    static QAction *addFixturesFromNetworkWithoutHighlightAction;
    static QAction *finishAddOnlineFixturesAction;
    static StateAction *editTopologyAction;
    static QAction *finishEditTopologyAction;
    static StateAction *recordPresetAction;

    // Posts the started event of a project operation and processes it, so that the operation's
    // state is active before the work begins; posts the finished event when the scope ends by any
    // path, without forcing its processing.
    class OperationScope
    {
    public:
        OperationScope(StateMachine &machine, int startedEvent, int finishedEvent);
        ~OperationScope();
        OperationScope(const OperationScope &) = delete;
        OperationScope &operator=(const OperationScope &) = delete;

    private:
        StateMachine &m_machine;
        int m_finishedEvent;
    };

    // Neither pointer is owned; the topology may be null (no network actions then).
    StateMachine(UndoStack *undoStack, PanelTopology *panelTopology, QObject *parent = nullptr);
    ~StateMachine() override;

    QState *idleState() const { return m_idleState; }
    QState *addOfflineFixtureState() const { return m_addOfflineFixtureState; }
    QState *addOnlineFixtureState() const { return m_addOnlineFixtureState; }
    QState *chooseStringState() const { return m_chooseStringState; }
    QState *associateFixtureState() const { return m_associateFixtureState; }
    QState *idleArrayState() const { return m_idleArrayState; }
    QState *drawArrayState() const { return m_drawArrayState; }
    QState *gridArrayState() const { return m_gridArrayState; }
    QState *circleArrayState() const { return m_circleArrayState; }
    QState *radialArrayState() const { return m_radialArrayState; }
    QState *editTopologyState() const { return m_editTopologyState; }
    QState *mirelModeState() const { return m_mirelModeState; }
    QState *colourPickerState() const { return m_colourPickerState; }
    QState *recordPresetState() const { return m_recordPresetState; }
    QState *spectrelModeState() const { return m_spectrelModeState; }
    QState *projectIdleState() const { return m_projectIdleState; }
    QState *projectSavingState() const { return m_projectSavingState; }
    QState *projectClosingState() const { return m_projectClosingState; }
    QState *projectImportingState() const { return m_projectImportingState; }
    QState *projectExportingState() const { return m_projectExportingState; }

    quint8 taskCode() const { return m_taskCode; }
    bool isProjectOpen() const { return m_projectOpen; }

    void projectOpened();
    void projectClosed();

    // Processes the events already posted to the machine before returning.
    void processPendingEvents();
    // Posts a plain event of the type.
    void post(int eventType);

    // Whether the fixture library holds a template, asking the user to import packs when not
    // (the application object's check); without one installed, fixtures count as available.
    void setFixturesAvailableCheck(std::function<bool()> check);
    // The application object's Mirel mode action, enabled by the rules; may be null.
    void setMirelModeAction(QAction *action);

    // The enabling rules of the mode actions.
    void updateActions();
    void retranslateActions();
    void updateNetworkActionToolTips();
    void onTopologyChanged();

private:
    void buildStates();
    void createActions();
    void enterTask(quint8 taskCode, bool pushMark);
    bool fixturesAvailable() const;

    bool m_projectOpen = false;
    UndoStack *m_undoStack;
    PanelTopology *m_panelTopology;
    quint8 m_taskCode = TaskIdle;
    QState *m_idleState = nullptr;
    QState *m_addOfflineFixtureState = nullptr;
    QState *m_addOnlineFixtureState = nullptr;
    QState *m_chooseStringState = nullptr;
    QState *m_associateFixtureState = nullptr;
    QState *m_idleArrayState = nullptr;
    QState *m_drawArrayState = nullptr;
    QState *m_gridArrayState = nullptr;
    QState *m_circleArrayState = nullptr;
    QState *m_radialArrayState = nullptr;
    QState *m_editTopologyState = nullptr;
    QState *m_mirelModeState = nullptr;
    QState *m_colourPickerState = nullptr;
    QState *m_recordPresetState = nullptr;
    QState *m_spectrelModeState = nullptr;
    QState *m_projectIdleState = nullptr;
    QState *m_projectSavingState = nullptr;
    QState *m_projectClosingState = nullptr;
    QState *m_projectImportingState = nullptr;
    QState *m_projectExportingState = nullptr;
    std::function<bool()> m_fixturesAvailable;
    QAction *m_mirelModeAction = nullptr;
};
