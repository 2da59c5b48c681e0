/*
 * Posts events to a StateMachine and compares its active states, task code, undo marks, actions
 * and tool tips with expected values. The fixture hands each machine the same undo stack and panel
 * topology; post() sends an event and processes it at once, and configuration() turns the active
 * states into one comparable string. The table tests build a new machine for each row, then
 * destroy it and pop the marks left on the shared stack, so that no row inherits from the one
 * before. The actions are static members of StateMachine, so successive machines work on the same
 * ones.
 */
#include "appengine/state/StateMachine.h"

#include "appengine/editing/UndoStack.h"
#include "appengine/state/RegisteredEventTypes.h"
#include "appengine/state/SimpleEventTransition.h"

#include "command_helpers/ProjectTemplates.h"
#include "platform_definitions/OrlenPlatformDefinition.h"
#include "topology/PanelTopology.h"
#include "vortan_widgets/StateAction.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/LiveControlProfile.h"
#include "zentavo_objects/WellKnownObjects.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include "archive/Archive.h"
#include "archive/EditTransaction.h"

#include "testing/LogCapture.h"

#include <QAbstractTransition>
#include <QAction>
#include <QCoreApplication>
#include <QSignalSpy>
#include <QTranslator>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using SM = StateMachine;

// The leaves and compound states of the four regions, in region order, by object name.
const char *const namedStates[] = {
    "idleState",
    "addOfflineFixtureState",
    "addOnlineFixtureState",
    "chooseStringState",
    "associateFixtureState",
    "editTopologyState",
    "mirelModeState",
    "colourPickerState",
    "spectrelModeState",
    "notRecordingPresetState",
    "recordPresetState",
    "idleArrayState",
    "drawArrayState",
    "gridArrayState",
    "circleArrayState",
    "radialArrayState",
    "projectIdleState",
    "projectSavingState",
    "projectClosingState",
    "projectImportingState",
    "projectExportingState",
};

// The only key the fixture's template lookup knows. addOnlinePanels() gives it to its panels, so
// their type resolves to libraryTemplate; another key yields nullptr.
constexpr FixTemplateKey panelKey{1, 1, 0x0ca1};

// A machine over an undo stack with one command, a panel topology and a project database.
class StateMachineTest : public ::testing::Test
{
protected:
    // The lookup and the platform definition are in place before the machine is built. The final
    // processPendingEvents() lets the machine enter its initial states, so a test starts from a
    // settled configuration.
    void SetUp() override
    {
        libraryTemplate->key = panelKey;
        // The lambda keeps a pointer to this fixture and returns a pointer that libraryTemplate
        // still owns. It must therefore be withdrawn in TearDown(), before the fixture is
        // destroyed.
        setLibraryTemplateLookup([this](const FixTemplateKey &key) -> const FixtureTemplate * {
            return key == panelKey ? libraryTemplate.get() : nullptr;
        });
        topology.setPlatformDefinition(std::make_shared<OrlenPlatformDefinition>());
        machine = std::make_unique<StateMachine>(&undoStack, &topology);
        machine->processPendingEvents();
    }
    void TearDown() override
    {
        // The machine goes first, while the lookup, the topology and the undo stack still exist.
        machine.reset();
        setLibraryTemplateLookup(nullptr);
    }

    // Processing right after posting means that a check, or the next event, meets the
    // configuration this event led to.
    void post(int type)
    {
        machine->post(type);
        machine->processPendingEvents();
    }
    // Each event is fully processed before the next is posted. An empty list does nothing, which
    // the tables use for rows that start from the initial configuration.
    void post(const std::vector<int> &types)
    {
        for (int type : types)
            post(type);
    }

    // The active named states, "State" left off: "idle notRecordingPreset idleArray projectIdle".
    std::string configuration() const
    {
        // States without an entry in namedStates may be in this set, but they never reach the
        // text.
        std::set<QString> active;
        for (QAbstractState *state : machine->configuration())
            active.insert(state->objectName());
        std::string text;
        // Walking namedStates rather than the set fixes the order, so the result does not depend
        // on how the machine lists its active states. A compound state comes before its inner
        // state, as in "drawArray gridArray".
        for (const char *name : namedStates) {
            if (!active.count(QString::fromLatin1(name)))
                continue;
            std::string shortName = name;
            // Cuts the five letters of "State": "gridArrayState" has 14 characters and becomes
            // "gridArray" with 9. An entry in namedStates must therefore end in "State".
            shortName.resize(shortName.size() - 5);
            text += (text.empty() ? "" : " ") + shortName;
        }
        return text;
    }

    // Panels online: each a string of its own on port 0 of a known type.
    void addOnlinePanels(const std::vector<std::pair<quint32, int>> &strings)
    {
        // Takes pairs of port and panel count: {{1, 2}, {2, 1}} makes panels 0 and 1 on port 1 and
        // panel 2 on port 2. The ids start at 0 again in each call, so tests that add panels twice
        // reset the topology in between.
        Archive::ArrayChange<Panel> change;
        quint32 id = 0;
        for (const auto &[port, count] : strings) {
            for (int i = 0; i < count; ++i, ++id) {
                // The id is worked into the address to make it unique: id 0 gives
                // 0x001a2b3c00010000 and id 1 gives 0x001a2b3c00020000.
                auto panel =
                    std::make_shared<Panel>(NodeAddress(0x001a2b3c0000ull << 16 | quint64(id + 1) << 16), panelKey);
                panel->setId(id);
                panel->portAState = Panel::UpstreamPortBit;
                // Cabled one behind the other within a string.
                panel->portANeighbour = NodeAddress(0x7700000000000000ull + port * 100 + i);
                // Port B of one panel carries the same address as port A of the next: on port 1
                // the offsets are 100 and 101 for the first panel, 101 and 102 for the second. The
                // factor 100 keeps the strings apart as long as a string has fewer than 100
                // panels.
                panel->portBNeighbour = NodeAddress(0x7700000000000000ull + port * 100 + i + 1);
                panel->interface = {qint32(port), 0};
                panel->flags = 8;
                change.added.push_back(panel);
            }
        }
        // The panels arrive as one change, so the topology never sees half a string.
        topology.applyPanelChanges(change);
    }

    object_test::ProjectTestDatabase database;
    std::shared_ptr<FixtureTemplate> libraryTemplate = std::make_shared<FixtureTemplate>();
    UndoStack undoStack{12u};
    PanelTopology topology;
    // Declared after the undo stack and the topology, whose addresses it receives, and so
    // destroyed before them.
    std::unique_ptr<StateMachine> machine;
};

TEST_F(StateMachineTest, InitialConfiguration)
{
    EXPECT_TRUE(machine->isRunning());
    EXPECT_EQ(configuration(), "idle notRecordingPreset idleArray projectIdle");
    EXPECT_EQ(machine->taskCode(), 0);
    EXPECT_TRUE(undoStack.marks().empty());
    // Ties the accessors to the object names, on which configuration() depends: a renamed state
    // would silently drop out of its text.
    EXPECT_EQ(machine->idleState()->objectName(), "idleState");
    EXPECT_EQ(machine->projectExportingState()->objectName(), "projectExportingState");
}

// Every state of the tree is a ZentavoState, and the 42 transitions are children of their states.
TEST_F(StateMachineTest, TreeAndEventTypes)
{
    // findChildren() searches recursively, so nested states and the transitions below them are
    // counted too.
    const auto states = machine->findChildren<QAbstractState *>();
    int zentavoStates = 0;
    // inherits() compares class names in the meta-object, so the class itself need not be known
    // here.
    for (QAbstractState *state : states)
        zentavoStates += state->inherits("ZentavoState") ? 1 : 0;
    // The total is higher than the 21 names in namedStates, because that list leaves some states
    // of the tree out. A new state changes this number even if it is not listed there.
    EXPECT_EQ(zentavoStates, 28);
    EXPECT_EQ(machine->findChildren<SimpleEventTransition *>().size(), 42);

    const RegisteredEventTypes &types = registeredEventTypes();
    // Reads the event types as a row of 32 ints that begins with viewAutoScroll. The order and
    // type of the members and the count here have to change together.
    const int *first = &types.viewAutoScroll;
    std::set<int> distinct(first, first + 32);
    // A set keeps one of several equal values, so a size of 32 proves that no two events share a
    // number. Two that did would trigger each other's transitions.
    EXPECT_EQ(distinct.size(), 32u);
    // QEvent::registerEventType() hands out numbers from the top down, so the type registered
    // earlier is the greater one.
    EXPECT_GT(types.viewAutoScroll, types.cancelTask) << "registered in table order";
    EXPECT_GT(types.projectExportFinished, types.graphicsSceneLeave);
    EXPECT_EQ(SM::cancelTaskEvent, types.cancelTask);
}

// (events before, posted event) -> (configuration, task code, undo marks).
TEST_F(StateMachineTest, TransitionTable)
{
    // One row replays the events in before on a new machine, posts event, and compares the three
    // results that follow it.
    struct Row
    {
        // Goes into the trace of a failed check, since the loop reports the same source line for
        // every row.
        const char *name;
        std::vector<int> before;
        int event;
        const char *configuration;
        // Zero stands for no task. The colour picker also leaves it at zero, although it is a
        // state of its own, so only the configuration tells the two apart.
        int task;
        // Adding fixtures, offline or online, and editing the topology hold one mark while they
        // last. Spectrel, Mirel, the colour picker, recording and array drawing hold none.
        size_t marks;
    };
    // A dropped event shows as a row whose result equals the state before it. The regions move
    // independently, but one cancel event can act in several: it ends a task, a recording and an
    // array together, while Mirel mode ignores it. The array shape has a memory: start, circle,
    // finish, start comes back to the circle, whereas the grid start event goes to the grid
    // whatever was used last.
    const Row rows[] = {
        {"cancel while idle changes nothing",
         {},
         SM::cancelTaskEvent,
         "idle notRecordingPreset idleArray projectIdle",
         0,
         0},
        {"add from library",
         {},
         SM::addOfflineFixturesEvent,
         "addOfflineFixture notRecordingPreset idleArray projectIdle",
         1,
         1},
        {"cancel leaves the task and the array in one step",
         {SM::addOfflineFixturesEvent, SM::startDrawArrayEvent},
         SM::cancelTaskEvent,
         "idle notRecordingPreset idleArray projectIdle",
         0,
         0},
        {"cancel in three regions",
         {SM::startRecordPresetEvent, SM::addOfflineFixturesEvent, SM::startGridArrayEvent},
         SM::cancelTaskEvent,
         "idle notRecordingPreset idleArray projectIdle",
         0,
         0},
        {"adding online starts by choosing a string",
         {},
         SM::addOnlineFixturesEvent,
         "addOnlineFixture chooseString notRecordingPreset idleArray projectIdle",
         2,
         1},
        {"associate a string",
         {SM::addOnlineFixturesEvent},
         SM::associateStringEvent,
         "addOnlineFixture associateFixture notRecordingPreset idleArray projectIdle",
         2,
         1},
        {"associate again",
         {SM::addOnlineFixturesEvent, SM::associateStringEvent},
         SM::associateStringEvent,
         "addOnlineFixture associateFixture notRecordingPreset idleArray projectIdle",
         2,
         1},
        {"commit returns to choosing",
         {SM::addOnlineFixturesEvent, SM::associateStringEvent},
         SM::addOnlineFixturesEvent,
         "addOnlineFixture chooseString notRecordingPreset idleArray projectIdle",
         2,
         1},
        {"finish adding online",
         {SM::addOnlineFixturesEvent, SM::associateStringEvent},
         SM::finishOnlineFixturesEvent,
         "idle notRecordingPreset idleArray projectIdle",
         0,
         0},
        {"finish online while idle is dropped",
         {},
         SM::finishOnlineFixturesEvent,
         "idle notRecordingPreset idleArray projectIdle",
         0,
         0},
        {"a task cannot start inside another",
         {SM::addOfflineFixturesEvent},
         SM::editTopologyEvent,
         "addOfflineFixture notRecordingPreset idleArray projectIdle",
         1,
         1},
        {"edit topology", {}, SM::editTopologyEvent, "editTopology notRecordingPreset idleArray projectIdle", 5, 1},
        {"finish topology",
         {SM::editTopologyEvent},
         SM::finishEditTopologyEvent,
         "idle notRecordingPreset idleArray projectIdle",
         0,
         0},
        {"Spectrel from topology editing",
         {SM::editTopologyEvent},
         SM::enterSpectrelModeEvent,
         "spectrelMode notRecordingPreset idleArray projectIdle",
         8,
         0},
        {"Spectrel while adding is dropped",
         {SM::addOfflineFixturesEvent},
         SM::enterSpectrelModeEvent,
         "addOfflineFixture notRecordingPreset idleArray projectIdle",
         1,
         1},
        {"leave Spectrel",
         {SM::enterSpectrelModeEvent},
         SM::exitSpectrelModeEvent,
         "idle notRecordingPreset idleArray projectIdle",
         0,
         0},
        {"cancel leaves Spectrel",
         {SM::enterSpectrelModeEvent},
         SM::cancelTaskEvent,
         "idle notRecordingPreset idleArray projectIdle",
         0,
         0},
        {"Mirel re-entry",
         {SM::enterMirelModeEvent},
         SM::enterMirelModeEvent,
         "mirelMode notRecordingPreset idleArray projectIdle",
         6,
         0},
        {"cancel in Mirel mode is dropped",
         {SM::enterMirelModeEvent},
         SM::cancelTaskEvent,
         "mirelMode notRecordingPreset idleArray projectIdle",
         6,
         0},
        {"leave Mirel",
         {SM::enterMirelModeEvent},
         SM::exitMirelModeEvent,
         "idle notRecordingPreset idleArray projectIdle",
         0,
         0},
        {"colour picker keeps the task code",
         {},
         SM::startColourPickerEvent,
         "colourPicker notRecordingPreset idleArray projectIdle",
         0,
         0},
        {"picker start again is dropped",
         {SM::startColourPickerEvent},
         SM::startColourPickerEvent,
         "colourPicker notRecordingPreset idleArray projectIdle",
         0,
         0},
        {"picker finish",
         {SM::startColourPickerEvent},
         SM::finishColourPickerEvent,
         "idle notRecordingPreset idleArray projectIdle",
         0,
         0},
        {"record a preset", {}, SM::startRecordPresetEvent, "idle recordPreset idleArray projectIdle", 0, 0},
        {"finish recording",
         {SM::startRecordPresetEvent},
         SM::finishRecordPresetEvent,
         "idle notRecordingPreset idleArray projectIdle",
         0,
         0},
        {"first array is a grid",
         {},
         SM::startDrawArrayEvent,
         "idle notRecordingPreset drawArray gridArray projectIdle",
         0,
         0},
        {"shape change",
         {SM::startDrawArrayEvent},
         SM::circleArrayShapeEvent,
         "idle notRecordingPreset drawArray circleArray projectIdle",
         0,
         0},
        {"same shape is dropped",
         {SM::startDrawArrayEvent},
         SM::gridArrayShapeEvent,
         "idle notRecordingPreset drawArray gridArray projectIdle",
         0,
         0},
        {"array resumes in the last shape",
         {SM::startDrawArrayEvent, SM::circleArrayShapeEvent, SM::finishDrawArrayEvent},
         SM::startDrawArrayEvent,
         "idle notRecordingPreset drawArray circleArray projectIdle",
         0,
         0},
        {"radial then resume",
         {SM::startGridArrayEvent, SM::radialArrayShapeEvent, SM::cancelTaskEvent},
         SM::startDrawArrayEvent,
         "idle notRecordingPreset drawArray radialArray projectIdle",
         0,
         0},
        {"grid start always a grid",
         {SM::startDrawArrayEvent, SM::circleArrayShapeEvent, SM::finishDrawArrayEvent},
         SM::startGridArrayEvent,
         "idle notRecordingPreset drawArray gridArray projectIdle",
         0,
         0},
        {"save", {}, SM::projectSaveStartedEvent, "idle notRecordingPreset idleArray projectSaving", 0, 0},
        {"close finished while saving is dropped",
         {SM::projectSaveStartedEvent},
         SM::projectCloseFinishedEvent,
         "idle notRecordingPreset idleArray projectSaving",
         0,
         0},
        {"import while exporting is dropped",
         {SM::projectExportStartedEvent},
         SM::projectImportStartedEvent,
         "idle notRecordingPreset idleArray projectExporting",
         0,
         0},
        {"close", {}, SM::projectCloseStartedEvent, "idle notRecordingPreset idleArray projectClosing", 0, 0},
        {"close finished",
         {SM::projectCloseStartedEvent},
         SM::projectCloseFinishedEvent,
         "idle notRecordingPreset idleArray projectIdle",
         0,
         0},
        {"import", {}, SM::projectImportStartedEvent, "idle notRecordingPreset idleArray projectImporting", 0, 0},
        {"import finished",
         {SM::projectImportStartedEvent},
         SM::projectImportFinishedEvent,
         "idle notRecordingPreset idleArray projectIdle",
         0,
         0},
        {"export finished",
         {SM::projectExportStartedEvent},
         SM::projectExportFinishedEvent,
         "idle notRecordingPreset idleArray projectIdle",
         0,
         0},
        {"the canvas's own types are dropped",
         {SM::addOfflineFixturesEvent},
         registeredEventTypes().viewAutoScroll,
         "addOfflineFixture notRecordingPreset idleArray projectIdle",
         1,
         1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh machine for each row; the history of the array shape is part of the state.
        machine = std::make_unique<StateMachine>(&undoStack, &topology);
        // Lets the new machine enter its initial states before the row's first event arrives.
        machine->processPendingEvents();
        post(row.before);
        post(row.event);
        EXPECT_EQ(configuration(), row.configuration);
        EXPECT_EQ(machine->taskCode(), row.task);
        EXPECT_EQ(undoStack.marks().size(), row.marks);
        // Some rows end inside a task and leave a mark on the shared stack. "add from library"
        // ends with one, and the next row expects none, so whatever remains after the machine is
        // gone is popped here.
        machine.reset();
        while (!undoStack.marks().empty())
            undoStack.popUndoMark();
    }
}

TEST_F(StateMachineTest, ReentryAndObserversRunAgain)
{
    // A child state added from outside is entered and left with its parent, so its signals count
    // the parent's entries and exits. In Qt this needs a parallel parent or the child as its
    // initial state. Being a local, the observer is destroyed before TearDown() and removes itself
    // from the machine's tree.
    QState observer(machine->mirelModeState());
    QSignalSpy entered(&observer, &QState::entered);
    QSignalSpy exited(&observer, &QState::exited);
    post({SM::enterMirelModeEvent, SM::enterMirelModeEvent});
    // The first event enters the state, the second leaves it and enters it again: two entries and
    // one exit. A transition that stayed inside the state would give one and none.
    EXPECT_EQ(entered.count(), 2);
    EXPECT_EQ(exited.count(), 1);

    QState associating(machine->associateFixtureState());
    QSignalSpy associated(&associating, &QState::entered);
    // Mirel mode is left first, so that adding online starts from idle. The two associate events
    // then enter the inner state twice.
    post({SM::exitMirelModeEvent, SM::addOnlineFixturesEvent, SM::associateStringEvent, SM::associateStringEvent});
    EXPECT_EQ(associated.count(), 2);
    // The mark belongs to the surrounding task of adding online fixtures, which stays active
    // throughout.
    EXPECT_EQ(undoStack.marks().size(), 1u) << "re-entering the inner state leaves the mark alone";
}

TEST_F(StateMachineTest, TaskMarksBlockUndoInsideTheTask)
{
    // A command without effect, as QUndoCommand's own undo() and redo() do nothing beyond their
    // children. It only gives the stack something to undo; with an empty stack the action would be
    // disabled in any case and the test would prove nothing.
    class Step : public QUndoCommand
    { };
    // QUndoStack takes ownership of the command.
    undoStack.mainStack()->push(new Step);
    post(SM::addOfflineFixturesEvent);
    EXPECT_FALSE(UndoStack::undoAction->isEnabled());
    post(SM::cancelTaskEvent);
    EXPECT_TRUE(UndoStack::undoAction->isEnabled());
}

TEST_F(StateMachineTest, NestedSaveScopes)
{
    {
        // The state is checked with no processing in between, so the scope's constructor must have
        // processed the start event itself.
        SM::OperationScope save(*machine, SM::projectSaveStartedEvent, SM::projectSaveFinishedEvent);
        EXPECT_EQ(configuration(), "idle notRecordingPreset idleArray projectSaving") << "before the work begins";
        {
            // The second start finds the machine already saving and is dropped. Scopes are not
            // counted: the inner finish returns the project region to idle while the outer scope
            // is still open.
            SM::OperationScope copy(*machine, SM::projectSaveStartedEvent, SM::projectSaveFinishedEvent);
            EXPECT_EQ(configuration(), "idle notRecordingPreset idleArray projectSaving");
        }
        machine->processPendingEvents();
        EXPECT_EQ(configuration(), "idle notRecordingPreset idleArray projectIdle") << "after the first finish";
    }
    machine->processPendingEvents();
    EXPECT_EQ(configuration(), "idle notRecordingPreset idleArray projectIdle") << "the second finish is dropped";

    // Unwinding runs the scope's destructor, so the finish event is posted although the work
    // failed, and the machine does not stay in the closing state.
    try {
        SM::OperationScope close(*machine, SM::projectCloseStartedEvent, SM::projectCloseFinishedEvent);
        throw std::runtime_error("close failed");
    } catch (const std::runtime_error &) { }
    machine->processPendingEvents();
    EXPECT_EQ(configuration(), "idle notRecordingPreset idleArray projectIdle") << "left by an exception";
}

TEST_F(StateMachineTest, EntryAndExitAreLogged)
{
    post(SM::addOfflineFixturesEvent);
    // The capture starts after the task was entered, so the text holds only what the cancel event
    // causes.
    testing_support::LogCapture log;
    post(SM::cancelTaskEvent);
    // Both lines are searched as one string, which demands that the exit comes directly before the
    // entry. Other messages may surround them.
    EXPECT_NE(log.text().find("Exited state addOfflineFixtureState\nEntered state idleState\n"), std::string::npos)
        << log.text();
}

// The plural forms of the network summary, as a translator gives them.
class PluralTranslator : public QTranslator
{
public:
    // The returned text keeps its "%n"; Qt puts the number in afterwards. With n = 3, "%n
    // device(s)" becomes "%n devices" and then "3 devices". A null string means that there is no
    // translation here, and Qt falls back to the source text.
    QString translate(const char *context, const char *sourceText, const char *, int n) const override
    {
        if (QByteArray(context) != "StateMachine")
            return {};
        const QByteArray text(sourceText);
        if (text == "%n device(s)")
            return n == 1 ? QStringLiteral("%n device") : QStringLiteral("%n devices");
        if (text == "%n string(s)")
            return n == 1 ? QStringLiteral("%n string") : QStringLiteral("%n strings");
        return {};
    }
    // A QTranslator with no file loaded counts as empty, and installTranslator() then returns
    // false and announces no language change. Answering false makes this one a full translator.
    bool isEmpty() const override { return false; }
};

TEST_F(StateMachineTest, NetworkToolTips)
{
    EXPECT_EQ(SM::addFixturesFromNetworkAction->toolTip().toStdString(), "Add Fixtures From Network");
    // Two panels on port 1 and one on port 2 give the 3 devices and 2 strings expected below. The
    // tool tip is read without processing events, so it has to follow the topology change
    // directly.
    addOnlinePanels({{1, 2}, {2, 1}});
    EXPECT_EQ(SM::addFixturesFromNetworkAction->toolTip().toStdString(),
              "Add Fixtures From Network - 3 device(s)/2 string(s)");
    // A topology change writes the same summary to both network actions, which is why the second
    // one loses its own wording.
    EXPECT_EQ(SM::addFixturesFromNetworkWithoutHighlightAction->toolTip(), SM::addFixturesFromNetworkAction->toolTip());

    PluralTranslator translator;
    QCoreApplication::installTranslator(&translator);
    // Has to rebuild the summary from the present counts, as no panel has changed since the
    // translator was installed.
    machine->retranslateActions();
    EXPECT_EQ(SM::addFixturesFromNetworkAction->toolTip().toStdString(),
              "Add Fixtures From Network - 3 devices/2 strings");
    EXPECT_EQ(SM::addFixturesFromNetworkWithoutHighlightAction->toolTip().toStdString(),
              "Add Fixtures From Network Without Highlight")
        << "its own tool tip until the next topology change";
    // Empties the topology, so the single panel that follows gives 1 and 1 and exercises both
    // singular forms.
    topology.reset();
    addOnlinePanels({{1, 1}});
    EXPECT_EQ(SM::addFixturesFromNetworkWithoutHighlightAction->toolTip().toStdString(),
              "Add Fixtures From Network - 1 device/1 string");
    // The application outlives the test, and later tests expect untranslated texts. The checks
    // above do not end the test when they fail, so this line is still reached.
    QCoreApplication::removeTranslator(&translator);
}

// (project open, task, online fixtures, live-control profile) -> the enabled actions.
TEST_F(StateMachineTest, EnablingRules)
{
    // OtherObject stores a FixtureTemplate under the live-control profile's id. The rules must
    // treat that like no profile at all, not read it as one.
    enum Profile { NoProfile, OtherObject, ControlOff, ControlOn };
    struct Row
    {
        bool open;
        // Posted after the project was opened, so the row shows what the actions look like during
        // that task.
        std::vector<int> task;
        bool online;
        Profile profile;
        // The names in the order of the actions table below, separated by spaces. The comparison
        // is exact, so an action enabled by mistake fails the row as well.
        const char *enabled;
    };
    // The rows vary one condition at a time. Online panels bring the two network actions, and
    // topology needs a profile that exists and is switched off. Spectrel mode leaves only
    // recording; Mirel mode, adding fixtures and editing the topology disable all six, and the
    // colour picker changes nothing.
    const Row rows[] = {
        {false, {}, true, ControlOff, ""},
        {false, {SM::enterSpectrelModeEvent}, true, ControlOff, ""},
        {true, {}, false, NoProfile, "library record mirel"},
        {true, {}, true, NoProfile, "library network network-plain record mirel"},
        {true, {}, true, OtherObject, "library network network-plain record mirel"},
        {true, {}, true, ControlOff, "library network network-plain topology record mirel"},
        {true, {}, true, ControlOn, "library network network-plain record mirel"},
        {true, {SM::enterSpectrelModeEvent}, true, ControlOff, "record"},
        {true, {SM::enterMirelModeEvent}, true, ControlOff, ""},
        {true, {SM::addOfflineFixturesEvent}, true, ControlOff, ""},
        {true, {SM::addOnlineFixturesEvent}, true, ControlOff, ""},
        {true, {SM::editTopologyEvent}, true, ControlOff, ""},
        {true, {SM::startColourPickerEvent}, true, ControlOff, "library network network-plain topology record mirel"},
    };
    // Mirel's action is handed to the machine rather than being one of its static members. It is
    // declared outside the loop so that it outlives each row's machine. A QAction starts enabled,
    // so the first row shows that the machine switches it off.
    QAction mirelAction;
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "open " << row.open << ", online " << row.online << ", profile "
                                        << row.profile << ", events " << row.task.size());
        // A new database for each row, so a profile added for one row is gone in the next.
        object_test::ProjectTestDatabase project;
        if (row.profile == OtherObject)
            project.add(MISC_ARRAY_ID, std::make_unique<FixtureTemplate>(), liveControlProfileRef.objectId);
        if (row.profile == ControlOff || row.profile == ControlOn) {
            auto profile = std::make_unique<LiveControlProfile>();
            profile->enabled = row.profile == ControlOn;
            project.add(MISC_ARRAY_ID, std::move(profile), liveControlProfileRef.objectId);
        }
        // Panels are added before the machine exists, so it has to read the topology itself and
        // cannot rely on a later change to tell it about them.
        topology.reset();
        if (row.online)
            addOnlinePanels({{1, 1}});
        machine = std::make_unique<StateMachine>(&undoStack, &topology);
        machine->setMirelModeAction(&mirelAction);
        machine->processPendingEvents();
        if (row.open)
            machine->projectOpened();
        // A task left active here ends with the machine at the bottom of the loop.
        post(row.task);

        std::string enabled;
        const std::pair<const char *, QAction *> actions[] = {
            {"library", SM::addFixturesFromLibraryAction},
            {"network", SM::addFixturesFromNetworkAction},
            {"network-plain", SM::addFixturesFromNetworkWithoutHighlightAction},
            {"topology", SM::editTopologyAction},
            {"record", SM::recordPresetAction},
            {"mirel", &mirelAction},
        };
        for (const auto &[name, action] : actions) {
            if (action->isEnabled())
                enabled += (enabled.empty() ? "" : " ") + std::string(name);
        }
        EXPECT_EQ(enabled, row.enabled);
        EXPECT_TRUE(SM::finishAddOnlineFixturesAction->isEnabled()) << "the rules never touch Finish";
        EXPECT_TRUE(SM::finishEditTopologyAction->isEnabled());
        // The machine goes before its project and before the next row resets the topology. Marks
        // of a task still running are then popped, as in the transition table.
        machine.reset();
        while (!undoStack.marks().empty())
            undoStack.popUndoMark();
    }
}

TEST_F(StateMachineTest, ActionsPostTheirEvents)
{
    object_test::ProjectTestDatabase project;
    // Without a profile the topology action would stay disabled, as the enabling rules show.
    project.add(MISC_ARRAY_ID, std::make_unique<LiveControlProfile>(), liveControlProfileRef.objectId);
    machine->projectOpened();

    bool available = false;
    // The variable is captured by reference, so changing it below changes the next answer without
    // setting the check again.
    machine->setFixturesAvailableCheck([&available] { return available; });
    SM::addFixturesFromLibraryAction->trigger();
    machine->processPendingEvents();
    EXPECT_EQ(machine->taskCode(), 0) << "no fixtures in the library: nothing posted";
    available = true;
    SM::addFixturesFromLibraryAction->trigger();
    machine->processPendingEvents();
    EXPECT_EQ(machine->taskCode(), 1);
    post(SM::cancelTaskEvent);

    // The network actions need at least one panel online.
    addOnlinePanels({{1, 1}});
    SM::addFixturesFromNetworkWithoutHighlightAction->trigger();
    machine->processPendingEvents();
    EXPECT_EQ(machine->taskCode(), 2);
    SM::finishAddOnlineFixturesAction->trigger();
    machine->processPendingEvents();
    EXPECT_EQ(machine->taskCode(), 0);

    SM::editTopologyAction->trigger();
    machine->processPendingEvents();
    EXPECT_EQ(machine->taskCode(), 5);
    EXPECT_TRUE(SM::editTopologyAction->isChecked());
    SM::editTopologyAction->trigger();
    machine->processPendingEvents();
    EXPECT_EQ(machine->taskCode(), 0) << "unchecking finishes";
    EXPECT_FALSE(SM::editTopologyAction->isChecked());
    SM::editTopologyAction->trigger();
    machine->processPendingEvents();
    // The other way out: Finish must clear the check mark of the toggle action too, or the next
    // click on it would uncheck it instead of starting the task.
    SM::finishEditTopologyAction->trigger();
    machine->processPendingEvents();
    EXPECT_EQ(machine->taskCode(), 0);
    EXPECT_FALSE(SM::editTopologyAction->isChecked());

    SM::recordPresetAction->trigger();
    machine->processPendingEvents();
    // Recording has no task code, so the active states are inspected instead.
    EXPECT_TRUE(machine->configuration().contains(machine->recordPresetState()));
    post(SM::finishRecordPresetEvent);
    EXPECT_FALSE(SM::recordPresetAction->isChecked());

    // Live control switched on while editing ends the editing.
    SM::editTopologyAction->trigger();
    machine->processPendingEvents();
    // Ends the test if editing did not start. The checks below expect idle, and would otherwise
    // pass without showing that anything was ended.
    ASSERT_EQ(machine->taskCode(), 5);
    {
        // The change is made and committed inside its own scope, so updateActions() finds the new
        // value in the project.
        Archive::EditTransaction transaction(project.id());
        Archive::editObject(liveControlProfileRef).as<LiveControlProfile>()->enabled = true;
        transaction.commit();
    }
    machine->updateActions();
    // Leaving the task goes through the event queue, so the configuration is settled only after
    // this call.
    machine->processPendingEvents();
    EXPECT_EQ(configuration(), "idle notRecordingPreset idleArray projectIdle");
    EXPECT_FALSE(SM::editTopologyAction->isEnabled());
    // Editing ended from outside must take its mark along, or undo would stay blocked at idle.
    EXPECT_TRUE(undoStack.marks().empty());

    // Closing the project disables the actions although the machine keeps running and the panel is
    // still online.
    machine->projectClosed();
    EXPECT_FALSE(SM::addFixturesFromLibraryAction->isEnabled());
    EXPECT_FALSE(SM::recordPresetAction->isEnabled());
}

} // namespace
