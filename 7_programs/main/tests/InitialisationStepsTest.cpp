// The initialisation steps beside the sequence's order (tested with the launch), the events the
// application object dispatches to the engine and the platform, its event delivery, the launch's
// progress handler and the one box seam.
#include "main/tests/TestManagementApp.h"

#include "appengine/actions/ActionManager.h"
#include "appengine/dialogs/MessageBoxes.h"
#include "appengine/editing/UndoStack.h"
#include "appengine/progress/ZentavoProgressHandler.h"
#include "appengine/selection/ZentavoSelectionManager.h"
#include "appengine/state/StateMachine.h"
#include "archive/Archive.h"
#include "archive/EditTransaction.h"
#include "engine_record/ToolSet.h"
#include "hardware/UnitSeams.h"
#include "live_control_templates/LiveControlLibrary.h"
#include "main/ApplicationEvents.h"
#include "mirel/PanelParameterHooks.h"
#include "mirel/SpectrelServer.h"
#include "models/ClipboardHelper.h"
#include "platform_configurations/PlatformConfiguration.h"
#include "platform_configurations/tests/RecordingModelFactory.h"
#include "processor_comms/RemoteIoMessageReceivedEvent.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/MirelModeData.h"
#include "zentavo_objects/WellKnownObjects.h"
#include "zentavo_session_data/StorageLocations.h"

#include <QAction>
#include <QDir>
#include <QState>
#include <QTemporaryDir>
#include <QUndoStack>

#include <gtest/gtest.h>

namespace startup_test {

// Launches the application once per process on a simulated unit of its own, unless an earlier
// case of the program launched it.
void launchOnce()
{
    // The main window marks a finished launch. Returning here leaves the storage roots set by an
    // earlier launch in place.
    if (headless().hasMainWindow())
        return;
    // The statics are destroyed in reverse order at exit: first the seams, then the unit they were
    // built from, then the folder its roots point into.
    static QTemporaryDir root;
    static Hardware::UnitSeams unit;
    unit.roots = Hardware::StorageRoots(root.path());
    // The seams must be in force before dataDirectory() and storageDirectory() are asked for, so
    // that the folders below are made under the temporary root.
    static Hardware::ScopedUnitSeams seams(unit);
    QDir().mkpath(dataDirectory() + QStringLiteral("/crash_dumps"));
    QDir().mkpath(storageDirectory());
    // sendEvent() delivers before it returns, so the event can live on the stack and the launch
    // has run when this function ends.
    ApplicationLaunchedEvent launched;
    QCoreApplication::sendEvent(&app(), &launched);
}

// Counts the events of one type that reach the object.
class EventCounter : public QObject
{
public:
    explicit EventCounter(QEvent::Type type) : m_type(type) { }
    // Returning false lets the event go on to the watched object, so counting does not change its
    // delivery.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == m_type)
            ++count;
        return false;
    }
    int count = 0;

private:
    QEvent::Type m_type;
};

// The headless interface with an open popover that takes the events of one receiver, and a
// modifier monitor that counts what it sees after delivery.
class PopoverInterface : public HeadlessUserInterface
{
public:
    // The match is on the receiver alone, so events of any type sent to the target are taken.
    // While the target is null, no receiver matches.
    bool filterPopoverEvent(QObject *receiver, QEvent *) override { return receiver == popoverTarget; }
    void monitorEvent(const QEvent *event) override
    {
        // Qt may deliver events of its own while a case runs; counting just the User type keeps
        // them out of the number.
        if (event->type() == QEvent::User)
            ++monitored;
    }
    QObject *popoverTarget = nullptr;
    int monitored = 0;
};

// Records every parameter write list as "<node>: <pid> <value hex>; ...".
class RecordingParameterHooks : public PanelParameterHooks
{
public:
    // Registers the recorder for the whole process. The destructor installs null and not the hooks
    // found before, so the lifetimes of two recorders must not overlap.
    RecordingParameterHooks() { PanelParameterHooks::install(this); }
    ~RecordingParameterHooks() override { PanelParameterHooks::install(nullptr); }
    void writePanelParameterLists(const ParameterWriteList &list, bool) override
    {
        // The node is written in hex and the parameter id in decimal: node 0x100, parameter 516
        // and the bytes 01 00 give "100: 516 0100".
        QStringList parts;
        for (const auto &node : list) {
            for (const auto &write : node.second)
                parts << QStringLiteral("%1: %2 %3")
                             .arg(node.first.value, 0, 16)
                             .arg(write.first.id)
                             .arg(QString::fromLatin1(write.second.toHex()));
        }
        // One string is added per call, even for an empty list. An empty `writes` therefore means
        // that the hook was not called at all.
        writes << parts.join(QStringLiteral("; "));
    }
    QStringList writes;
};

// With INVALID_OBJECT the archive picks the id and puts it into the local parameter, which is then
// returned. A given id places the object where a well-known reference looks for it.
Archive::ObjectId addCommitted(Archive::ArrayId array, std::unique_ptr<Archive::ObjectBase> object,
                               Archive::ObjectId id = Archive::INVALID_OBJECT)
{
    Archive::EditTransaction transaction;
    Archive::addObject(array, id, Archive::ObjectPtr(std::move(object)));
    // The change is committed before the helper returns, so a case can send its event straight
    // afterwards and find the object.
    transaction.commit();
    return id;
}

void removeCommitted(Archive::ArrayId array, Archive::ObjectId id)
{
    Archive::EditTransaction transaction;
    Archive::removeObject(array, Archive::getObject(array, id));
    transaction.commit();
}

} // namespace startup_test

using namespace startup_test;

class InitialisationStepsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The launch comes first because it records hook calls and interface events itself.
        // Clearing them afterwards leaves a case with its own records alone.
        launchOnce();
        ASSERT_TRUE(headless().hasMainWindow());
        app().calls.clear();
        headless().clear();
    }
};

TEST_F(InitialisationStepsTest, ClipboardHelperAndLiveControlsExistOnce)
{
    ClipboardHelper *clipboard = ClipboardHelper::instance();
    ASSERT_NE(clipboard, nullptr);
    EXPECT_EQ(clipboard->copyAction()->shortcut(), QKeySequence(QKeySequence::Copy));
    EXPECT_EQ(clipboard->pasteAction()->shortcut(), QKeySequence(QKeySequence::Paste));
    EXPECT_EQ(clipboard->copyAction()->text(), QStringLiteral("Copy"));
    EXPECT_FALSE(clipboard->pasteAction()->isEnabled());

    ASSERT_NE(LiveControlLibrary::instance(), nullptr);
    EXPECT_EQ(LiveControlLibrary::instance()->data(LiveControlLibrary::instance()->index(0, 0)).toString(),
              QStringLiteral("None"));

    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    // The launch has made the instance already, so another create() must abort. The death test
    // does that in a child process, and the helper of this process stays as it is.
    EXPECT_DEATH(ClipboardHelper::create(), "Assert: '!instance' is FALSE");
}

TEST_F(InitialisationStepsTest, MirelModeSwitchesTheSpectrelZebraOffWhileItLasts)
{
    StateMachine *machine = app().engine().toolSet->stateMachine.get();
    SpectrelServer *server = app().engine().spectrelServer.get();
    ASSERT_NE(server, nullptr);
    // The state is found by its object name anywhere below the Mirel mode state, so renaming it
    // breaks this lookup even if the switching still works.
    ASSERT_NE(machine->mirelModeState()->findChild<QState *>(QStringLiteral("spectrelOffState")), nullptr);
    // post() only queues an event. The queue is worked off before each reading of the zebra flag,
    // here to start from a settled machine.
    machine->processPendingEvents();
    EXPECT_TRUE(server->zebraEnabled());
    machine->post(StateMachine::enterMirelModeEvent);
    machine->processPendingEvents();
    EXPECT_FALSE(server->zebraEnabled());
    // Leaving the mode is both the second half of the check and the clean-up: the machine is
    // shared, and later cases expect to start outside Mirel mode.
    machine->post(StateMachine::exitMirelModeEvent);
    machine->processPendingEvents();
    EXPECT_TRUE(server->zebraEnabled());
}

TEST_F(InitialisationStepsTest, ActionManagerSignalsReachTheSelectionEdits)
{
    // The bits are indexed by object id, so the vector has to be larger than the ids the archive
    // hands out.
    Bitvector selected(2200);
    for (int index = 0; index < 2; ++index)
        selected.set(addCommitted(FIXTURE_ARRAY_ID, std::make_unique<Fixture>()));
    auto *selection = ZentavoSelectionManager::instance();
    selection->selectFixtures(selected, SelectionManager::Clear | SelectionManager::Select);
    // The stack belongs to the shared engine, so the case compares with the count found here
    // instead of assuming an empty stack.
    QUndoStack &stack = *app().engine().toolSet->undoStack->activeStack();
    const int before = stack.count();

    ActionManager *manager = ActionManager::instance();
    manager->action(ActionManager::GroupFixtures)->trigger();
    EXPECT_EQ(stack.count(), before + 1) << "the group action runs groupSelection";
    // The signal is emitted directly, without an action or a menu, so this checks the connection
    // made by the initialisation. One more command on the stack shows that the edit ran.
    emit manager->setLayerOfSelectedFixturesTriggered(-1);
    EXPECT_EQ(stack.count(), before + 2) << "the layer signal runs setLayerOfSelectedFixtures";

    // The selection and the undo stack outlive the case, so both are emptied for the cases that
    // follow.
    selection->clearSelection(ZentavoSelectionManager::NoKind);
    stack.clear();
}

TEST_F(InitialisationStepsTest, ConnectedFixturesGetTheMirelCorrectionSwitches)
{
    RecordingParameterHooks hooks;
    const auto fixtureAt = [](quint64 node) {
        auto fixture = std::make_unique<Fixture>();
        fixture->nodeAddress = node;
        return addCommitted(FIXTURE_ARRAY_ID, std::move(fixture));
    };
    // Two fixtures have a node address and the third has 0, which counts as having no panel to
    // write to.
    const Archive::ObjectId first = fixtureAt(0x100);
    const Archive::ObjectId second = fixtureAt(0x200);
    const Archive::ObjectId withoutPanel = fixtureAt(0);

    // Without the project's Mirel settings nothing is sent.
    FixtureConnectionEvent beforeSettings({first});
    EXPECT_TRUE(app().event(&beforeSettings));
    EXPECT_TRUE(hooks.writes.isEmpty());

    // The two switches get opposite values, so a mix-up of their parameters would show: 516 must
    // carry 0100 and 580 must carry 0000.
    auto settings = std::make_unique<MirelModeData>();
    settings->seamCorrectionEnabled = true;
    settings->moduleCmsEnabled = false;
    // The settings go in under the id of the well-known reference, which is where the application
    // looks them up when fixtures connect.
    addCommitted(MISC_ARRAY_ID, std::move(settings), mirelModeDataRef.objectId);

    FixtureConnectionEvent none({});
    EXPECT_TRUE(app().event(&none));
    EXPECT_TRUE(hooks.writes.isEmpty()) << "an empty set sends nothing, not every fixture";

    // The fixture without a node is dropped from the set. The remaining one gets two separate
    // write lists, one per parameter.
    FixtureConnectionEvent some({first, withoutPanel});
    EXPECT_TRUE(app().event(&some));
    EXPECT_EQ(hooks.writes, (QStringList{QStringLiteral("100: 516 0100"), QStringLiteral("100: 580 0000")}));

    hooks.writes.clear();
    // The writes are grouped by parameter and not by fixture: two nodes still make two lists, each
    // naming nodes 100 and 200.
    FixtureConnectionEvent both({first, second});
    EXPECT_TRUE(app().event(&both));
    EXPECT_EQ(
        hooks.writes,
        (QStringList{QStringLiteral("100: 516 0100; 200: 516 0100"), QStringLiteral("100: 580 0000; 200: 580 0000")}));

    // The settings must go as well as the fixtures, or a later connection event in this process
    // would send writes.
    removeCommitted(MISC_ARRAY_ID, mirelModeDataRef.objectId);
    for (const Archive::ObjectId id : {first, second, withoutPanel})
        removeCommitted(FIXTURE_ARRAY_ID, id);
}

TEST_F(InitialisationStepsTest, RemoteControlAnswersGoToThePlatformConfiguration)
{

    // The event counts as handled even when there is no configuration to pass it to.
    RemoteIoMessageReceivedEvent withoutPlatform(true);
    EXPECT_TRUE(app().event(&withoutPlatform));

    configuration_test::Log log;
    configuration_test::RecordingModelFactory factory(log);
    // The factory has to be set before the selection, which builds the configuration's models
    // through it.
    app().setPlatformModelFactory(&factory);
    app().selectPlatform(6, false);
    ASSERT_TRUE(app().platformConfiguration());
    // A filter sees what is sent to its object through Qt's delivery, so a count of 1 shows that
    // the application passed the event on.
    EventCounter counter(RemoteIoMessageReceivedEvent::eventType());
    app().platformConfiguration()->installEventFilter(&counter);
    RemoteIoMessageReceivedEvent received(false);
    EXPECT_TRUE(app().event(&received));
    EXPECT_EQ(counter.count, 1) << "the remote-control answer goes to the platform configuration";
    app().platformConfiguration()->removeEventFilter(&counter);
    // Type 7 has no configuration, so selecting it drops the one built with the local factory. The
    // application's pointer to that factory is cleared first, as the factory ends with this case.
    app().setPlatformModelFactory(nullptr);
    app().selectPlatform(7, false);
}

TEST_F(InitialisationStepsTest, AnOpenPopoverTakesEventsBeforeDelivery)
{
    auto popover = std::make_unique<PopoverInterface>();
    // The interface's ownership moves into install(), so a plain pointer is kept to set the target
    // and read the count.
    PopoverInterface *ui = popover.get();
    auto previous = UserInterface::install(std::move(popover));

    QObject taken;
    QObject delivered;
    EventCounter takenCounter(QEvent::User);
    EventCounter deliveredCounter(QEvent::User);
    taken.installEventFilter(&takenCounter);
    delivered.installEventFilter(&deliveredCounter);
    ui->popoverTarget = &taken;

    QEvent first(QEvent::User);
    // The popover takes the first event, so not even the object's own filter sees it and its count
    // stays 0. The second event reaches its receiver, then the monitor: both count 1.
    QCoreApplication::sendEvent(&taken, &first);
    QEvent second(QEvent::User);
    QCoreApplication::sendEvent(&delivered, &second);
    EXPECT_EQ(takenCounter.count, 0);
    EXPECT_EQ(deliveredCounter.count, 1);
    EXPECT_EQ(ui->monitored, 1) << "the monitor sees only what was delivered";

    // Puts the headless interface back for the other cases. The popover interface handed back is
    // dropped at once, so `ui` must not be used after this.
    UserInterface::install(std::move(previous));
}

TEST_F(InitialisationStepsTest, TheLaunchProgressHandlerDrivesTheProgressDisplayAndTheBusyFlag)
{
    ZentavoProgressHandler *launchProgress = app().launchProgressHandler();
    ASSERT_NE(launchProgress, nullptr);
    EXPECT_FALSE(app().isBusy());
    ProgressReporter &progress = launchProgress->handler();
    // The stage has two steps. After the first advance the display shows 1/2 and the application
    // is busy; the second advance and the end of the stage clear the flag.
    progress.beginStage(2);
    progress.setText(QStringLiteral("Opening"));
    progress.advance();
    EXPECT_TRUE(app().isBusy());
    progress.advance();
    progress.endStage();
    EXPECT_FALSE(app().isBusy());
    QStringList shown;
    for (const QString &event : headless().events())
        shown << event;
    // The two entries are looked for anywhere in the record, so further progress events between
    // them do not fail the case.
    EXPECT_TRUE(shown.contains(QStringLiteral("operation progress 1/2")))
        << shown.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("operation text Opening")))
        << shown.join(QStringLiteral(", ")).toStdString();
}

TEST_F(InitialisationStepsTest, EngineBoxesGoThroughTheInterface)
{
    // Without a scripted answer the default button is returned, such as Cancel in the Warning row.
    // With no default, Ok alone gives Ok, Yes and No give Yes, and no buttons give NoButton. A
    // scripted answer wins over the default, as No does over Yes in the fourth row.
    const struct
    {
        MessageBoxes::Kind kind;
        UserInterface::BoxKind shown;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton defaultButton;
        int scripted; // -1: none
        QMessageBox::StandardButton answer;
    } rows[] = {
        {MessageBoxes::Kind::Critical, UserInterface::BoxKind::Critical, QMessageBox::Ok, QMessageBox::NoButton, -1,
         QMessageBox::Ok},
        {MessageBoxes::Kind::Warning, UserInterface::BoxKind::Warning, QMessageBox::Ok | QMessageBox::Cancel,
         QMessageBox::Cancel, -1, QMessageBox::Cancel},
        {MessageBoxes::Kind::Question, UserInterface::BoxKind::Question, QMessageBox::Yes | QMessageBox::No,
         QMessageBox::NoButton, -1, QMessageBox::Yes},
        {MessageBoxes::Kind::Question, UserInterface::BoxKind::Question, QMessageBox::Yes | QMessageBox::No,
         QMessageBox::Yes, QMessageBox::No, QMessageBox::No},
        {MessageBoxes::Kind::Information, UserInterface::BoxKind::Information, QMessageBox::NoButton,
         QMessageBox::NoButton, -1, QMessageBox::NoButton},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(testing::Message() << "kind " << int(row.kind) << " scripted " << row.scripted);
        // The checks below compare the whole record with one box, so the previous row's box has to
        // go first.
        headless().clear();
        // The answer must be queued before show(), which returns without waiting for a user.
        if (row.scripted >= 0)
            headless().scriptAnswer(row.scripted);
        const auto answer = MessageBoxes::current().show(row.kind, nullptr, QStringLiteral("Title"),
                                                         QStringLiteral("Text"), row.buttons, row.defaultButton);
        EXPECT_EQ(answer, row.answer);
        ASSERT_EQ(headless().boxes().size(), 1u);
        EXPECT_EQ(headless().boxes()[0].kind, row.shown);
        EXPECT_EQ(headless().events(), std::vector<QString>{QStringLiteral("box Title: Text")});
    }
}
