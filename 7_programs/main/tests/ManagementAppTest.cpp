/*
 * Exercises the application object against a headless interface and a simulated unit: its
 * construction, actions, main-thread events, messages, launch, platform selection and destruction.
 * One application object serves the whole process, and the fixture clears just the recorded calls
 * and interface events, so other state carries over between cases. The launch takes effect once:
 * cases that need it call launch(), which changes nothing when repeated, and the launch case skips
 * itself if a window exists. Cases that need a fresh process, or that destroy the application, run
 * in a child and report through its exit code.
 */
#include "main/tests/TestManagementApp.h"

#include "appengine/layers/LayerCache.h"
#include "appengine/notifications/NotificationController.h"
#include "appengine/selection/ZentavoSelectionManager.h"
#include "appengine/settings/PersistentRecentFiles.h"
#include "hardware/UnitSeams.h"
#include "main/ApplicationEvents.h"
#include "main/UserInterface.h"
#include "main_work_area/WorkAreaActions.h"
#include "platform_configurations/tests/RecordingModelFactory.h"
#include "property_widgets/MirelToolActions.h"
#include "video_engine/VideoEngineEvents.h"
#include "vortan_widgets/FeedbackAction.h"
#include "widgets/settings/ProcessorFirmwareDelegate.h"
#include "zentavo_objects/CanvasCapacity.h"
#include "zentavo_objects/FrameRate.h"
#include "zentavo_session_data/StorageLocations.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTranslator>
#include <QWidget>

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace {

// Marks every text it translates, so a text set without the translation function shows.
class MarkingTranslator : public QTranslator
{
public:
    // A translator without loaded data counts as empty, and Qt announces no language change for an
    // empty one, so this one claims to have texts.
    bool isEmpty() const override { return false; }
    QString translate(const char *, const char *sourceText, const char *, int) const override
    {
        return QStringLiteral("<<") + QString::fromUtf8(sourceText) + QStringLiteral(">>");
    }
};

// Orders two values through the comparators registered for their meta type: -1, 0 or 1.
template<class T> int metaCompare(const T &a, const T &b)
{
    // Starts at 2, which no comparison gives, so a type without registered comparators cannot pass
    // for an equal pair.
    int result = 2;
    EXPECT_TRUE(QMetaType::compare(&a, &b, qMetaTypeId<T>(), &result));
    return result;
}

// The simulated unit's file system for the whole run: its data partition holds the processor
// properties and the crash marker.
struct UnitRoot
{
    UnitRoot()
    {
        Hardware::UnitSeams unit;
        unit.roots = Hardware::StorageRoots(root.path());
        seams = std::make_unique<Hardware::ScopedUnitSeams>(unit);
        QDir().mkpath(dataDirectory() + QStringLiteral("/crash_dumps"));
        QDir().mkpath(storageDirectory());
    }
    // Declared before the seams, so the folder exists when they are set up and is removed only
    // after they are gone.
    QTemporaryDir root;
    std::unique_ptr<Hardware::ScopedUnitSeams> seams;
};

UnitRoot &unitRoot()
{
    // Built at the first call, so a case can have the unit's folders in place without launching,
    // for instance to plant a crash marker.
    static UnitRoot root;
    return root;
}

// Launches the application once per process (the launch runs once).
void launch()
{
    // The unit must stand before the event is sent, as the launch looks for the crash marker in
    // the data directory.
    unitRoot();
    ApplicationLaunchedEvent launched;
    QCoreApplication::sendEvent(&app(), &launched);
}

} // namespace

class ManagementAppTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Only the records are cleared. Enabled actions, the error code, the platform and the
        // launched state stay as the case before left them.
        app().calls.clear();
        headless().clear();
    }
};

TEST_F(ManagementAppTest, ConstructionSetsIdentityFontAndMetaTypes)
{
    EXPECT_EQ(QCoreApplication::organizationName(), QStringLiteral("RezoziDezinology"));
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("Corvane"));
    EXPECT_EQ(QApplication::font().family(), QStringLiteral("droid sans"));
    EXPECT_DOUBLE_EQ(QApplication::font().pointSizeF(), 9.0);
    EXPECT_EQ(qgetenv("QT_HIGHDPI_DISABLE_2X_IMAGE_LOADING"), QByteArray("1"));
    // The lookup goes by the registered name as a string, so the spelling given at registration
    // matters, including the namespace.
    for (const char *name : {"Archive::DatabaseId", "ParameterWriteList", "CanvasCapacity", "FrameRate"})
        EXPECT_NE(QMetaType::type(name), QMetaType::UnknownType) << name;

    // A default meta value of a frame rate is 60 Hz, not fractional.
    const QVariant rate(QMetaType::type("FrameRate"), nullptr);
    EXPECT_EQ(rate.value<FrameRate>(), FrameRate(60.0, false));

    // The comparators order variants as the types do.
    EXPECT_EQ(metaCompare(FrameRate(60.0, true), FrameRate(60.0, false)), -1);
    // Equal values must give 0. In the line above, the fractional 60 Hz sorts before the full 60
    // Hz.
    EXPECT_EQ(metaCompare(FrameRate(50.0, false), FrameRate(50.0, false)), 0);
    CanvasCapacity small(QSize(1920, 1080), FrameRate(60.0, false));
    CanvasCapacity wide(QSize(3840, 1080), FrameRate(30.0, false));
    CanvasCapacity tall(QSize(1920, 2160), FrameRate(30.0, false));
    CanvasCapacity fast(QSize(1920, 1080), FrameRate(120.0, false));
    CanvasCapacity lowLatency = small;
    lowLatency.ultraLowLatency = true;
    // Size decides before rate: `wide` and `tall` run at 30 Hz and still sort after `small` at 60
    // Hz. `tall` and `wide` have the same area, 1920 x 2160 = 3840 x 1080, and the smaller width
    // sorts first. At equal size the rate decides, and at equal rate the low-latency flag.
    EXPECT_EQ(metaCompare(small, wide), -1);
    EXPECT_EQ(metaCompare(small, tall), -1);
    EXPECT_EQ(metaCompare(tall, wide), -1);
    EXPECT_EQ(metaCompare(small, fast), -1);
    EXPECT_EQ(metaCompare(small, lowLatency), -1);
    EXPECT_EQ(metaCompare(lowLatency, small), 1);
    EXPECT_EQ(metaCompare(small, CanvasCapacity(small)), 0);
}

TEST_F(ManagementAppTest, WithoutFirmwareDelegateTheSettingsPageFindsNone)
{
    EXPECT_EQ(app().processorFirmwareDelegate(), nullptr);
    EXPECT_EQ(ProcessorFirmwareDelegate::ofApplication(), nullptr);
}

TEST_F(ManagementAppTest, HardwareInitialisedIgnoresOnlyThreeBits)
{
    // 0x104800 is 0x800, 0x4000 and 0x100000 together, the three ignored bits, and still counts as
    // initialised. Adding bit 0 gives 0x104801, which does not.
    const struct
    {
        quint32 code;
        bool initialised;
    } rows[] = {{0, true},    {0x800, true},   {0x4000, true},      {0x100000, true}, {0x104800, true},
                {0x1, false}, {0x1000, false}, {0x80000000, false}, {0x104801, false}};
    for (const auto &row : rows) {
        app().setHardwareErrorCode(row.code);
        EXPECT_EQ(app().isHardwareInitialised(), row.initialised) << std::hex << row.code;
    }
    // The code stays in the shared application object, so it is put back for the cases that
    // follow.
    app().setHardwareErrorCode(0);
}

TEST_F(ManagementAppTest, JoinWithDetail)
{
    // Without a text the detail stands alone, with no parentheses, and two empty parts give an
    // empty string.
    EXPECT_EQ(ManagementApp::joinWithDetail(QString(), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(ManagementApp::joinWithDetail(QStringLiteral("t"), QStringLiteral("d")), QStringLiteral("t (d)"));
    EXPECT_EQ(ManagementApp::joinWithDetail(QString(), QString()), QString());
}

// The enabling is that of no open project, as every close leaves it (the cases before this one
// in the process may have opened and closed projects).
TEST_F(ManagementAppTest, ActionsHaveTheirTextsShortcutsAndEnabling)
{
    app().disableProjectActions();
    app().retranslate();
    // An empty tool tip in a row means that the action has none of its own. An empty status tip is
    // compared as it is.
    const struct
    {
        QAction *action;
        const char *text;
        const char *toolTip;
        const char *statusTip;
        bool enabled;
        QList<QKeySequence> shortcuts;
        bool icon;
    } rows[] = {
        {ManagementApp::saveAsAction, "Save As...", "Save As...", "", false,
         QKeySequence::keyBindings(QKeySequence::SaveAs), true},
        {ManagementApp::saveCopyAction, "Save A Copy...", "Save A Copy...", "", false, {}, true},
        {ManagementApp::closeAction, "Close", "Close", "", false, {QKeySequence(Qt::CTRL + Qt::Key_W)}, true},
        {ManagementApp::shutdownAction, "Shutdown", "Shutdown", "", true, QKeySequence::keyBindings(QKeySequence::Quit),
         true},
        {ManagementApp::mirelAction,
         "Mirel",
         "Mirel",
         "",
         true,
         {QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_O)},
         true},
        {ManagementApp::addSubFixturesAction, "Add Sub-fixtures", "", "", false, {}, false},
        {ManagementApp::selectGroupedFixturesAction,
         "Select Grouped Fixtures",
         "Select Grouped Fixtures",
         "Select all of the fixtures in the group",
         false,
         {},
         false},
        {ManagementApp::selectStringAction,
         "Select String",
         "Select String",
         "Select all of the fixtures in the string",
         false,
         {},
         false},
        {ManagementApp::selectSameTypeAction,
         "Select Fixtures With Same Type",
         "Select Fixtures With Same Type",
         "Select all fixtures with the same type",
         false,
         {},
         false},
        {ManagementApp::deleteAction, "Delete", "Delete", "Delete the selected items", false,
         QKeySequence::keyBindings(QKeySequence::Delete) + QList<QKeySequence>{QKeySequence(Qt::Key_Backspace)}, true},
        {ManagementApp::restoreFactorySettingsAction,
         "Restore Factory Settings",
         "This will delete all projects, fixture packs and other imported resources, and reset all preferences and "
         "settings.",
         "",
         true,
         {},
         false},
        {ManagementApp::formatInternalStorageAction,
         "Format Internal Storage",
         "This will delete all projects, fixture packs and other imported resources.",
         "",
         true,
         {},
         false},
        {ManagementApp::calvioProfilesAction,
         "Calvio Profiles",
         "Upload Calvio Profiles",
         "Upload Calvio Profiles",
         false,
         {},
         false},
        {ManagementApp::saveLogAction, "Save Log...", "Save the log", "", true, {}, true},
    };
    for (const auto &row : rows) {
        ASSERT_NE(row.action, nullptr) << row.text;
        SCOPED_TRACE(row.text);
        // The parent matters beyond ownership: the language case finds the actions through the
        // application's children, so an action without this parent would escape its check.
        EXPECT_EQ(row.action->parent(), &app());
        EXPECT_EQ(row.action->text(), QString::fromUtf8(row.text));
        // QAction gives its text as the tool tip when none is set, so the sub-fixtures row expects
        // "Add Sub-fixtures" here.
        EXPECT_EQ(row.action->toolTip(),
                  QString::fromUtf8(row.toolTip).isEmpty() ? row.action->text() : QString::fromUtf8(row.toolTip));
        EXPECT_EQ(row.action->statusTip(), QString::fromUtf8(row.statusTip));
        EXPECT_EQ(row.action->isEnabled(), row.enabled);
        EXPECT_EQ(row.action->shortcuts(), row.shortcuts);
        EXPECT_EQ(!row.action->icon().isNull(), row.icon);
    }
    // The application-wide context is what lets Backspace delete while a window other than the one
    // holding the action is active.
    EXPECT_EQ(ManagementApp::deleteAction->shortcutContext(), Qt::ApplicationShortcut);
    EXPECT_NE(qobject_cast<FeedbackAction *>(ManagementApp::restoreFactorySettingsAction), nullptr);
}

TEST_F(ManagementAppTest, ActionsCallTheHooks)
{
    const struct
    {
        QAction *action;
        const char *call;
    } rows[] = {
        {ManagementApp::saveAsAction, "promptSaveProjectAs"},
        {ManagementApp::saveCopyAction, "backupProject"},
        {ManagementApp::closeAction, "closeProject 1"},
        {ManagementApp::shutdownAction, "requestShutdown 1"},
        {ManagementApp::mirelAction, "beginMirelMode 1"},
        {ManagementApp::calvioProfilesAction, "calvioOperationDelegate"},
    };
    for (const auto &row : rows) {
        // Cleared for each row, so comparing the whole list shows that the action calls its one
        // hook and no other.
        app().calls.clear();
        row.action->setEnabled(true);
        row.action->trigger();
        EXPECT_EQ(app().calls, QStringList{QString::fromUtf8(row.call)});
    }
    // Holds because the Calvio row comes last: after asking for the delegate the action goes on to
    // the interface, whose newest event is then the upload.
    EXPECT_EQ(headless().events().back(), QStringLiteral("calvio upload"));
    ManagementApp::saveAsAction->setEnabled(false);
    ManagementApp::saveCopyAction->setEnabled(false);
    ManagementApp::closeAction->setEnabled(false);
}

TEST_F(ManagementAppTest, BackspaceTriggersDeleteInAnyWindow)
{
    int triggered = 0;
    const auto connection = QObject::connect(ManagementApp::deleteAction, &QAction::triggered, [&] { ++triggered; });
    // The main window shows the action; the key goes to another window.
    QWidget mainWindow;
    // A shortcut is live only while its action is on a widget, so the action sits on one window
    // and the key goes to the other.
    mainWindow.addAction(ManagementApp::deleteAction);
    mainWindow.show();
    QWidget window;
    window.show();
    window.activateWindow();
    // Shortcuts are matched against the active window, so the keys must wait until this one is
    // active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    QTest::keyClick(&window, Qt::Key_Backspace);
    EXPECT_EQ(triggered, 0) << "disabled";
    ManagementApp::deleteAction->setEnabled(true);
    QTest::keyClick(&window, Qt::Key_Backspace);
    EXPECT_EQ(triggered, 1);
    ManagementApp::deleteAction->setEnabled(false);
    mainWindow.removeAction(ManagementApp::deleteAction);
    // The connected lambda holds a reference to the local counter while the action lives on, so
    // the connection must be cut before the case ends.
    QObject::disconnect(connection);
}

TEST_F(ManagementAppTest, LanguageSwitchRetranslatesEveryAction)
{
    MarkingTranslator translator;
    QCoreApplication::installTranslator(&translator);
    // Called directly, so the texts are set again at this point whatever the translator's
    // installation has set off.
    app().retranslate();
    // The search covers the application's children at any depth, so an action added later is
    // checked too. A text set without the translation function lacks the leading "<<".
    for (QAction *action : app().findChildren<QAction *>()) {
        for (const QString &text : {action->text(), action->toolTip(), action->statusTip()}) {
            if (!text.isEmpty()) {
                EXPECT_TRUE(text.startsWith(QStringLiteral("<<"))) << qPrintable(text);
            }
        }
    }
    QCoreApplication::removeTranslator(&translator);
    // Takes the markers out again; otherwise later cases would compare with texts such as
    // "<<Close>>".
    app().retranslate();
    EXPECT_EQ(ManagementApp::saveAsAction->text(), QStringLiteral("Save As..."));
}

TEST_F(ManagementAppTest, RunOnMainEventRunsAndFulfilsItsPromise)
{
    int runs = 0;
    // Handing the event straight to event() skips the queue, so the callable has run when the call
    // returns.
    RunOnMainEvent plain([&] { ++runs; });
    EXPECT_TRUE(app().event(&plain));
    EXPECT_EQ(runs, 1);

    std::promise<void> promise;
    auto future = promise.get_future();
    {
        // The plain event made `runs` 1, the first delivery here makes it 2 and the second leaves
        // it there. The event dies at the end of the block, and its destructor must not fail a
        // promise already fulfilled, which get() checks below.
        RunOnMainEvent withPromise([&] { ++runs; }, &promise);
        EXPECT_TRUE(app().event(&withPromise));
        // A second delivery neither runs it again nor touches the promise.
        EXPECT_TRUE(app().event(&withPromise));
    }
    EXPECT_EQ(runs, 2);
    EXPECT_NO_THROW(future.get());
}

TEST_F(ManagementAppTest, DiscardedRunOnMainEventFailsItsPromise)
{
    std::promise<void> promise;
    auto future = promise.get_future();
    bool ran = false;
    // Stands for an event dropped before delivery. Its destructor has to fail the promise, or a
    // thread waiting on the future would hang.
    delete new RunOnMainEvent([&] { ran = true; }, &promise);
    EXPECT_FALSE(ran);
    // The zero timeout demands that the future is ready right after the deletion. It is asserted
    // first because get() would otherwise block.
    ASSERT_EQ(future.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    EXPECT_THROW(future.get(), std::future_error);

    // A callable that throws fails the promise with its exception.
    std::promise<void> failing;
    auto failed = failing.get_future();
    RunOnMainEvent throwing([] { throw std::runtime_error("no"); }, &failing);
    // The exception goes into the promise and not out of event(), which still reports the event as
    // handled. The waiting thread gets it from its future.
    EXPECT_TRUE(app().event(&throwing));
    EXPECT_THROW(failed.get(), std::runtime_error);
}

TEST_F(ManagementAppTest, PosterOnAnotherThreadWaitsForTheMainThread)
{
    std::thread::id ranOn;
    std::promise<void> promise;
    std::thread poster([&] {
        auto future = promise.get_future();
        // The queue takes ownership of the posted event, hence the heap allocation. The promise
        // belongs to the case and outlives both the event and the thread.
        QCoreApplication::postEvent(&app(), new RunOnMainEvent([&] { ranOn = std::this_thread::get_id(); }, &promise));
        future.wait();
    });
    // The macro processes events while it waits, and that is what delivers the posted one. The id
    // is both written and read on the main thread.
    QTRY_VERIFY_WITH_TIMEOUT(ranOn != std::thread::id(), 5000);
    poster.join();
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST_F(ManagementAppTest, CommitCallbackOffTheMainThreadNeverWaits)
{
    // The main thread joins the committing thread without processing events: a blocking queued
    // call would hang here.
    std::thread committer([] { app().databaseCallbacks().commitCallback(7); });
    committer.join();
    // Delivers what the other thread's commit queued, so that it runs inside this case and not in
    // a later one.
    QCoreApplication::processEvents();
    // No project is open: the delivered call does nothing; the callback also runs on the main thread.
    app().databaseCallbacks().commitCallback(7);
    ASSERT_NE(app().databaseCallbacks().objectStarted, nullptr);
}

TEST_F(ManagementAppTest, VideoEventsWithoutPlatformChangeNothing)
{
    // The case means something only while no platform is selected, so a platform left over from
    // another case stops it here.
    ASSERT_FALSE(app().platformConfiguration());
    EXPECT_EQ(app().platformDefinition(), nullptr);
    // 4 x 2 pixels of 32 bits each, the size announced to the preview event, which takes them as
    // bytes.
    std::vector<uint32_t> pixels(4 * 2, 0xFF0000u);
    VideoPreviewEvent preview(4, 2, reinterpret_cast<const uint8_t *>(pixels.data()));
    EXPECT_TRUE(app().event(&preview));
    VideoEvent video(VideoInputKey(), QVariant::fromValue(QImage(4, 2, QImage::Format_RGB32)));
    EXPECT_TRUE(app().event(&video));
    // The histogram is null here, and the event must still count as handled.
    HistogramEvent histogram(VideoInputKey(), nullptr);
    EXPECT_TRUE(app().event(&histogram));
}

TEST_F(ManagementAppTest, MessagesShowBoxesWithTheirTitles)
{
    // These calls show their box at once, so no events are processed before the check. The forms
    // with one argument leave the title empty.
    app().message(QStringLiteral("plain"));
    app().message(QStringLiteral("Title"), QStringLiteral("with title"));
    app().report(QStringLiteral("reported"));
    app().reportWithContext(QStringLiteral("Context"), QStringLiteral("in context"));
    const auto &boxes = headless().boxes();
    ASSERT_EQ(boxes.size(), 4u);
    const std::pair<QString, QString> expected[] = {{QString(), QStringLiteral("plain")},
                                                    {QStringLiteral("Title"), QStringLiteral("with title")},
                                                    {QString(), QStringLiteral("reported")},
                                                    {QStringLiteral("Context"), QStringLiteral("in context")}};
    for (size_t i = 0; i < boxes.size(); ++i) {
        EXPECT_EQ(boxes[i].kind, UserInterface::BoxKind::Information);
        EXPECT_EQ(boxes[i].title, expected[i].first);
        EXPECT_EQ(boxes[i].text, expected[i].second);
    }
}

TEST_F(ManagementAppTest, ReportedMessagesAppearAfterTheOperationInOrder)
{
    // An operation reports two messages; nothing is shown until it has returned.
    const auto operation = [] {
        app().reportMessage(QStringLiteral("Load"), QStringLiteral("first"));
        app().reportMessage(QStringLiteral("Load"), QStringLiteral("second"));
        return headless().boxes().size();
    };
    // The count is taken inside the operation, after both reports: 0 means that they were only
    // queued. Processing events then shows them in the order reported.
    EXPECT_EQ(operation(), 0u);
    QCoreApplication::processEvents();
    const auto &boxes = headless().boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].title, QStringLiteral("Load"));
    EXPECT_EQ(boxes[0].text, QStringLiteral("first"));
    EXPECT_EQ(boxes[1].text, QStringLiteral("second"));
}

// The first case that launches: the launch happens once per process.
TEST_F(ManagementAppTest, LaunchRunsOnceAndReportsAnUncleanShutdown)
{
    unitRoot();
    // The order of the steps can be seen only at the first launch, so the case gives way if
    // another one has launched already.
    if (headless().hasMainWindow())
        GTEST_SKIP() << "launched by an earlier case";
    const QString marker = dataDirectory() + QStringLiteral("/crash_dumps/.unclean_exit");
    {
        // An empty marker file is enough to stand for a previous run that did not end cleanly.
        QFile file(marker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    int posted = 0;
    // The listener counts just the adding of this one notification. It refers to a local counter
    // and must be removed before the case ends.
    const int listener = NotificationController::addListener(
        [&](const NotificationId &id, NotificationController::SignalType type, void *) {
            if (id == ManagementApp::uncleanShutdownNotificationId() && type == NotificationController::Added)
                ++posted;
        },
        nullptr);

    // canLaunch false: no page, no window, no initialisation.
    app().launchAllowed = false;
    // The refused launch may ask the hook and do nothing else. The marker must survive it, and it
    // must not use up the one launch, as the next event has to succeed.
    ApplicationLaunchedEvent refused;
    QCoreApplication::sendEvent(&app(), &refused);
    EXPECT_EQ(app().calls, QStringList{QStringLiteral("canLaunch")});
    EXPECT_TRUE(headless().events().empty());
    EXPECT_FALSE(headless().hasMainWindow());
    EXPECT_TRUE(QFile::exists(marker));

    app().calls.clear();
    app().launchAllowed = true;
    QCoreApplication::postEvent(&app(), new ApplicationLaunchedEvent);
    QCoreApplication::processEvents();
    // The order is part of the check: hardware, fixture library and notification settings come
    // before the backend, and onLaunched comes last.
    EXPECT_EQ(app().calls.join(QStringLiteral(", ")).toStdString(),
              "canLaunch, initialiseHardware Starting, initialiseFixtureLibrary, applyNotificationSettings, "
              "startBackend Loading Live Controls, onLaunched");
    // The window is created before the progress page but shown only when the engine and hardware
    // steps are through. The page is hidden and deleted after that.
    EXPECT_EQ(headless().events(),
              (std::vector<QString>{QStringLiteral("create main window"), QStringLiteral("progress page"),
                                    QStringLiteral("engine"), QStringLiteral("hardware state 0"),
                                    QStringLiteral("show main window"), QStringLiteral("hide progress page"),
                                    QStringLiteral("delete progress page")}));
    EXPECT_TRUE(headless().hasMainWindow());
    EXPECT_EQ(headless().engine(), &app().engine());
    // The launch removes the marker, so the next start does not report the same crash again. The
    // notice was posted once, although two launch events were sent.
    EXPECT_FALSE(QFile::exists(marker));
    EXPECT_EQ(posted, 1);
    const auto notice = NotificationController::notification(ManagementApp::uncleanShutdownNotificationId());
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->level, Notification::Warning);
    EXPECT_EQ(notice->flags, 0x12u);
    EXPECT_EQ(notice->text(),
              QStringLiteral("Corvane didn't shutdown cleanly last time. A crash report has been saved."));

    // A second launch event does nothing.
    app().calls.clear();
    ApplicationLaunchedEvent again;
    // Not even canLaunch is asked again, which the empty call list shows.
    QCoreApplication::sendEvent(&app(), &again);
    EXPECT_TRUE(app().calls.isEmpty());
    NotificationController::removeListener(listener);
}

TEST_F(ManagementAppTest, InitialisationCreatesTheSingletonsOnce)
{
    // Sending the launch event again changes nothing, so this works whether or not an earlier case
    // launched.
    launch();
    ASSERT_TRUE(headless().hasMainWindow());
    EXPECT_NE(LayerCache::instance(), nullptr);
    EXPECT_NE(ZentavoSelectionManager::instance(), nullptr);
    EXPECT_NE(ProcessorProperties::instance(), nullptr);
    ASSERT_NE(app().recentFiles(), nullptr);
    EXPECT_EQ(app().recentFiles()->keyPrefix(), QStringLiteral("File/RecentFile"));
    EXPECT_TRUE(app().engine().toolSetReady);
    EXPECT_NE(app().engine().logModel, nullptr);

    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    // In the threadsafe style the child runs this case from its start, launch included, and then
    // aborts at the second create(). The singletons of this process are not touched.
    EXPECT_DEATH(ProcessorProperties::create(), "Assert: '!instance' is FALSE");
    EXPECT_DEATH(LayerCache::create(), "Assert: '!instance' is FALSE");
}

TEST_F(ManagementAppTest, AFailedHardwareHookDoesNotStopTheSequence)
{
    // The initialisation runs once per process: a child started afresh runs this one.
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    const auto child = [] {
        unitRoot();
        app().hardwareAnswer = false;
        app().calls.clear();
        // A fresh reporter has no text yet, so the hardware call is recorded with nothing behind
        // its name, where the launch case has "Starting".
        ProgressReporter progress;
        const bool result = app().initialise(progress);
        const QStringList expected{QStringLiteral("initialiseHardware "), QStringLiteral("initialiseFixtureLibrary"),
                                   QStringLiteral("applyNotificationSettings"),
                                   QStringLiteral("startBackend Loading Live Controls")};
        // The exit code carries the result to the parent. It is 0 if initialise() returned false
        // for the failed hardware while the other steps still ran and the layer cache exists.
        std::exit(!result && app().calls == expected && LayerCache::instance() ? 0 : 1);
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "");
}

TEST_F(ManagementAppTest, SelectPlatformKeepsTheSameTypeAndVariant)
{
    launch();
    configuration_test::Log log;
    configuration_test::RecordingModelFactory factory(log);
    app().setPlatformModelFactory(&factory);

    // The rows build on each other: 6 without variant is new, the same again is kept, and 6 with
    // the variant is new again. Types 4, 5 and 7 have no configuration, yet selecting them still
    // counts as a change, as it replaces the old one with none.
    const struct
    {
        quint32 type;
        bool variant;
        // A new configuration (or none) replaced the old one.
        bool created;
        bool exists;
    } rows[] = {
        {6, false, true, true},  {6, false, false, true}, {6, true, true, true},   {3, true, true, true},
        {4, false, true, false}, {5, false, true, false}, {7, false, true, false}, {0, false, true, true},
        {1, false, true, true},  {2, true, true, true},   {2, true, false, true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(testing::Message() << "type " << row.type << " variant " << row.variant);
        const auto before = app().platformConfiguration();
        app().calls.clear();
        app().selectPlatform(row.type, row.variant);
        const auto after = app().platformConfiguration();
        if (!row.created) {
            EXPECT_EQ(after, before);
        } else if (row.exists) {
            EXPECT_NE(after, before);
        }
        // A change calls one hook, even when it ends without a configuration; selecting the same
        // type and variant again calls none.
        EXPECT_EQ(app().calls.size(), row.created ? 1 : 0);
        EXPECT_EQ(bool(after), row.exists);
        if (after) {
            EXPECT_EQ(after->definition()->platformType(), PlatformType(row.type));
            EXPECT_EQ(after->variant(), row.variant);
            EXPECT_EQ(app().platformDefinition(), after->definition());
            EXPECT_EQ(app().engine().platformModel, row.type);
        }
    }
    // Clears the pointer before the local factory goes. Type 6 then differs from the last row's
    // type 2, so the old configuration is dropped and none takes its place.
    app().setPlatformModelFactory(nullptr);
    app().selectPlatform(6, true);
    EXPECT_FALSE(app().platformConfiguration()) << "no factory, no configuration";
}

TEST_F(ManagementAppTest, DestroyInstanceShutsDownAndLeavesTheLayerCache)
{
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    // Destroying the application here would take it away from the remaining cases, so a child
    // process does it.
    const auto child = [] {
        launch();
        ManagementApp::destroyInstance();
        // The layer cache is the exception: it must still exist when the application, the
        // selection manager and the main window are gone. The static action pointers must be null
        // by then, not left pointing at deleted actions.
        const bool gone = !ManagementApp::instance() && !ZentavoSelectionManager::instance() &&
            !headless().hasMainWindow() && LayerCache::instance() && !ManagementApp::saveAsAction;
        std::exit(gone ? 0 : 1);
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "");
}

// The main work area finds the application's actions where it looks for them, and the project's
// path (none while no project is open).
TEST_F(ManagementAppTest, TheWorkAreaFindsTheApplicationsActions)
{
    app();
    const std::pair<WorkAreaActions::Entry, QAction *> rows[] = {
        {WorkAreaActions::SaveAs, ManagementApp::saveAsAction},
        {WorkAreaActions::SaveACopy, ManagementApp::saveCopyAction},
        {WorkAreaActions::Close, ManagementApp::closeAction},
        {WorkAreaActions::Shutdown, ManagementApp::shutdownAction},
        {WorkAreaActions::Delete, ManagementApp::deleteAction},
        {WorkAreaActions::Mirel, ManagementApp::mirelAction},
        {WorkAreaActions::CalvioProfiles, ManagementApp::calvioProfilesAction},
        {WorkAreaActions::SaveLog, ManagementApp::saveLogAction},
    };
    for (const auto &[entry, action] : rows) {
        SCOPED_TRACE(entry);
        // Asserted first, because two null pointers would compare equal below and hide a missing
        // action.
        ASSERT_TRUE(action);
        EXPECT_EQ(WorkAreaActions::action(entry), action);
    }
    EXPECT_EQ(WorkAreaActions::projectPath(), app().projectPath());
    // The panels place the same mode action.
    EXPECT_EQ(MirelToolActions::modeAction(), ManagementApp::mirelAction);
}
