// The Developer page: one trunk row per trunk of the model, a press on a segment stored in the
// project's PanelNetworkState and shown once the committed object comes back, a refused
// transaction shown in a box with the rows read again, a project closed and another opened in one
// pass of the event loop, the screen metrics, and the two test buttons, each pressed in a child
// process: the crash test ends that process with SIGSEGV, the watchdog test stops its kicks.
#include "widgets/settings/DeveloperWidget.h"
#include "widgets/settings/TrunkDistributionWidget.h"

#include "RecordingBoxes.h"
#include "appengine/dialogs/MessageBoxes.h"
#include "archive/Archive.h"
#include "archive/DatabaseSettings.h"
#include "archive/EditTransaction.h"
#include "archive/ObjectTransponder.h"
#include "platform_definitions/CaskoPlatformDefinition.h"
#include "platform_definitions/VarroPlatformDefinition.h"
#include "testing/ChildEnvironment.h"
#include "testing/Grabs.h"
#include "vortan_core/SoftwareWatchdog.h"
#include "vortan_widgets/SegmentedControl.h"
#include "zentavo_objects/PanelNetworkState.h"
#include "zentavo_objects/ProjectStreamVersion.h"
#include "zentavo_objects/TypeRegistry.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace developer_widget_test {

// The variable that makes this program the child that presses one test button ("crash" or
// "watchdog"); the watchdog child writes a 'k' for each refresh of the watchdog and an 'L' before
// its press to descriptor 3.
constexpr char ChildVariable[] = "CORVANE_DEVELOPER_PAGE_CHILD";
constexpr int ChildMarkerFd = 3;

// The trunk rows of the page as "Trunk A|segment|Current Mode: ..." lines, so one failure shows
// the whole state.
std::vector<std::string> trunkRows(const DeveloperWidget &page)
{
    std::vector<std::string> rows;
    QList<TrunkDistributionModeControl *> controls =
        page.trunkStateWidget->findChildren<TrunkDistributionModeControl *>();
    std::sort(controls.begin(), controls.end(), [](auto *a, auto *b) { return a->trunkIndex() < b->trunkIndex(); });
    for (TrunkDistributionModeControl *control : controls) {
        // The rows of a closed project are hidden until they are deleted; new rows are shown by the
        // next pass of the event loop.
        if (control->isHidden() && control->testAttribute(Qt::WA_WState_ExplicitShowHide))
            continue;
        const auto *name = control->findChild<QLabel *>(QStringLiteral("trunkNameLabel"));
        const auto *segments = control->findChild<SegmentedControl *>(QStringLiteral("trunkModeSegments"));
        const auto *current = control->findChild<QLabel *>(QStringLiteral("currentModeLabel"));
        rows.push_back(name->text().toStdString() + "|" + std::to_string(segments->currentIndex()) + "|" +
                       current->text().toStdString());
    }
    return rows;
}

TrunkDistributionModeControl *trunkRow(const DeveloperWidget &page, int trunk)
{
    for (auto *control : page.trunkStateWidget->findChildren<TrunkDistributionModeControl *>()) {
        if (control->trunkIndex() == trunk &&
            !(control->isHidden() && control->testAttribute(Qt::WA_WState_ExplicitShowHide)))
            return control;
    }
    return nullptr;
}

// Presses and releases the mouse in the middle of the segment, as a user does.
void pressSegment(TrunkDistributionModeControl *row, int index)
{
    ASSERT_NE(row, nullptr);
    // The user presses on what the screen shows: the rows laid out and drawn.
    QCoreApplication::processEvents();
    auto *segments = row->findChild<SegmentedControl *>(QStringLiteral("trunkModeSegments"));
    ASSERT_NE(segments, nullptr);
    int first = -1;
    int last = -1;
    for (int x = 0; x < segments->width(); ++x) {
        if (segments->segmentAt(x) == index) {
            if (first < 0)
                first = x;
            last = x;
        }
    }
    ASSERT_GE(first, 0) << "segment " << index << " not drawn";
    const QPoint point((first + last) / 2, segments->height() / 2);
    QTest::mousePress(segments, Qt::LeftButton, Qt::NoModifier, point);
    QTest::mouseRelease(segments, Qt::LeftButton, Qt::NoModifier, point);
}

struct TrunkSeed
{
    quint32 trunk;
    quint32 mode;
    bool autodetect;
};

class DeveloperWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qRegisterMetaType<Archive::ObjectChangeSignal>();
        ZentavoObjects::registerTypes();
        Archive::DatabaseSettings settings;
        settings.name = QStringLiteral("developer-page");
        settings.streamVersion = ProjectStreamVersion;
        databaseId = Archive::createDatabase(settings,
                                             {{MISC_STATE_ARRAY_ID, 0x3FFFFFFFu, QStringLiteral("misc_state"), 32},
                                              {Archive::ArrayDefinition::EndOfTable, 0, QString(), 0}});
        Archive::setCurrentDatabaseId(databaseId);
        follower =
            std::make_unique<Archive::ObjectTransponder>(panelNetworkStateRef.arrayId, panelNetworkStateRef.objectId);
        MessageBoxes::install(&boxes);
    }
    void TearDown() override
    {
        page.reset();
        MessageBoxes::install(nullptr);
        follower.reset();
        Archive::destroyDatabase(databaseId);
    }

    // Model 0 Casko (one trunk), 3 Varro (four).
    static std::shared_ptr<const PlatformDefinition> configuration(quint32 model)
    {
        if (model == 3)
            return std::make_shared<const VarroPlatformDefinition>();
        return std::make_shared<const CaskoPlatformDefinition>();
    }

    // The page shown, following the committed state as the settings screen makes it follow.
    void makePage(quint32 model)
    {
        page = std::make_unique<DeveloperWidget>();
        page->setPlatformConfiguration(configuration(model));
        QObject::connect(
            follower.get(), &Archive::ObjectTransponder::objectChanged, page.get(),
            [this](const Archive::ObjectChangeSignal &change) { page->handleObjectChange(change); },
            Qt::QueuedConnection);
        page->resize(900, 600);
        page->show();
    }

    void commitState(quint32 trunkCount, const std::vector<TrunkSeed> &seeds = {})
    {
        Archive::EditTransaction transaction;
        auto state = std::make_unique<PanelNetworkState>(trunkCount);
        for (const TrunkSeed &seed : seeds) {
            state->setTrunkDistributionMode(seed.trunk, seed.mode);
            state->setTrunkAutodetect(seed.trunk, seed.autodetect);
        }
        if (Archive::getPendingObject(panelNetworkStateRef)) {
            state->setId(panelNetworkStateRef.objectId);
            *Archive::editObject(panelNetworkStateRef).as<PanelNetworkState>() = *state;
        } else {
            Archive::ObjectId id = panelNetworkStateRef.objectId;
            Archive::addObject(panelNetworkStateRef.arrayId, id, Archive::ObjectPtr(std::move(state)));
        }
        transaction.commit();
        QCoreApplication::processEvents();
    }

    // "mode/autodetect" of the stored trunk, "-" without an entry.
    static std::string stored(quint32 trunk)
    {
        const auto *state = Archive::getObject(panelNetworkStateRef).as<PanelNetworkState>();
        if (!state || !state->trunkDistributionMode(trunk))
            return "-";
        return std::to_string(*state->trunkDistributionMode(trunk)) + "/" +
            (state->trunkAutodetect(trunk) ? "auto" : "forced");
    }

    Archive::DatabaseId databaseId = 0;
    std::unique_ptr<Archive::ObjectTransponder> follower;
    RecordingBoxes boxes;
    std::unique_ptr<DeveloperWidget> page;
};

TEST_F(DeveloperWidgetTest, OneRowPerTrunkOfTheModel)
{
    struct Case
    {
        const char *name;
        quint32 model;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"Casko", 0, {"Trunk A|2|Current Mode: "}},
        {"Varro",
         3,
         {"Trunk A|2|Current Mode: ", "Trunk B|2|Current Mode: ", "Trunk C|2|Current Mode: ",
          "Trunk D|2|Current Mode: "}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // No state object yet: the rows stay at Autodetect with no mode named.
        makePage(c.model);
        page->projectOpened();
        EXPECT_EQ(trunkRows(*page), c.rows);
        const auto *title = page->trunkStateWidget->findChild<QLabel *>(QStringLiteral("trunkTitleLabel"));
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->text(), QStringLiteral("Trunk Distribution Modes"));
        page->projectClosed();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(DeveloperWidgetTest, RowsShowTheCommittedState)
{
    commitState(2, {{0, 0, false}, {1, 1, true}});
    makePage(3);
    page->projectOpened();
    // Trunks 2 and 3 have no entry: "Tarvo" and no segment, as nothing is stored for them.
    EXPECT_EQ(trunkRows(*page),
              (std::vector<std::string>{"Trunk A|0|Current Mode: Sorel", "Trunk B|2|Current Mode: Tarvo",
                                        "Trunk C|-1|Current Mode: Tarvo", "Trunk D|-1|Current Mode: Tarvo"}));

    // A change from elsewhere (the engine's autodetection) reaches the rows.
    commitState(2, {{0, 1, true}, {1, 1, false}});
    EXPECT_EQ(trunkRows(*page),
              (std::vector<std::string>{"Trunk A|2|Current Mode: Tarvo", "Trunk B|1|Current Mode: Tarvo",
                                        "Trunk C|-1|Current Mode: Tarvo", "Trunk D|-1|Current Mode: Tarvo"}));
}

TEST_F(DeveloperWidgetTest, APressIsStoredInOneTransactionAndShownFromTheCommit)
{
    struct Case
    {
        const char *name;
        TrunkSeed seed;
        int pressed;
        std::string stored;
        std::string row;
    };
    const Case cases[] = {
        {"Sorel forced", {1, 1, true}, 0, "0/forced", "Trunk B|0|Current Mode: Sorel"},
        {"Tarvo forced", {1, 0, true}, 1, "1/forced", "Trunk B|1|Current Mode: Tarvo"},
        // The flag only: the stored mode stays, and so does its name.
        {"Autodetect keeps Sorel", {1, 0, false}, 2, "0/auto", "Trunk B|2|Current Mode: Sorel"},
        {"Autodetect keeps Tarvo", {1, 1, false}, 2, "1/auto", "Trunk B|2|Current Mode: Tarvo"},
        // A press on the segment already selected still stores.
        {"the selected segment", {1, 1, false}, 1, "1/forced", "Trunk B|1|Current Mode: Tarvo"},
    };
    makePage(3);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        commitState(4, {c.seed});
        page->projectOpened();
        int commits = 0;
        const QMetaObject::Connection counting =
            QObject::connect(follower.get(), &Archive::ObjectTransponder::objectChanged, [&] { ++commits; });
        pressSegment(trunkRow(*page, 1), c.pressed);
        QCoreApplication::processEvents();
        QObject::disconnect(counting);
        EXPECT_EQ(commits, 1);
        EXPECT_EQ(stored(1), c.stored);
        EXPECT_EQ(stored(0), "0/auto");
        EXPECT_EQ(trunkRows(*page)[1], c.row);
        EXPECT_TRUE(boxes.boxes.empty());
        page->projectClosed();
    }
}

TEST_F(DeveloperWidgetTest, APressWithoutAStoredEntryChangesNothing)
{
    makePage(3);
    page->projectOpened();
    // No state object at all: the transaction commits and edits nothing.
    pressSegment(trunkRow(*page, 0), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(stored(0), "-");
    EXPECT_TRUE(boxes.boxes.empty());

    // A state without the trunk: nothing is stored and the row shows no forced mode.
    commitState(1);
    pressSegment(trunkRow(*page, 3), 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(stored(3), "-");
    EXPECT_EQ(trunkRows(*page)[3], "Trunk D|-1|Current Mode: Tarvo");
}

TEST_F(DeveloperWidgetTest, ARefusedTransactionIsShownAndTheModeReadAgain)
{
    commitState(4, {{2, 1, true}});
    makePage(3);
    page->projectOpened();
    {
        // The thread's own open transaction makes the page's refused (a second one on a thread).
        Archive::EditTransaction open;
        pressSegment(trunkRow(*page, 2), 0);
        open.abort();
    }
    QCoreApplication::processEvents();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].kind, MessageBoxes::Kind::Warning);
    EXPECT_EQ(boxes.boxes[0].title, QStringLiteral("Trunk Distribution Modes"));
    EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("The trunk distribution mode could not be changed."));
    // The pressed segment does not stay: the row shows what is stored.
    EXPECT_EQ(stored(2), "1/auto");
    EXPECT_EQ(trunkRows(*page)[2], "Trunk C|2|Current Mode: Tarvo");

    // The next press, with nothing in the way, is stored.
    pressSegment(trunkRow(*page, 2), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(stored(2), "0/forced");
    EXPECT_EQ(trunkRows(*page)[2], "Trunk C|0|Current Mode: Sorel");
    EXPECT_EQ(boxes.boxes.size(), 1u);
}

TEST_F(DeveloperWidgetTest, CloseAndOpenInOnePassShowTheNewRows)
{
    commitState(4, {{0, 0, false}});
    makePage(3);
    page->projectOpened();
    ASSERT_EQ(trunkRows(*page).size(), 4u);

    // Closing removes every row and the title at once.
    page->projectClosed();
    EXPECT_EQ(page->trunkStateWidget->layout(), nullptr);
    EXPECT_TRUE(trunkRows(*page).empty());
    EXPECT_EQ(page->trunkWidget(), nullptr);

    // The next project's rows in the same pass, before the old ones are deleted.
    commitState(4, {{0, 1, false}});
    page->projectOpened();
    ASSERT_NE(page->trunkStateWidget->layout(), nullptr);
    EXPECT_EQ(page->trunkStateWidget->layout()->count(), 2); // the title and the grid
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(page->trunkStateWidget->findChildren<TrunkDistributionModeControl *>().size(), 4);
    EXPECT_EQ(trunkRows(*page)[0], "Trunk A|1|Current Mode: Tarvo");
    QApplication::processEvents();
    const TrunkDistributionModeControl *row = trunkRow(*page, 3);
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->isVisible());
    EXPECT_GT(row->height(), 0);

    // The rows are drawn: the strip of the first row is not one plain colour.
    const QImage grab = Grabs::image(
        page->grab(trunkRow(*page, 0)->geometry().translated(page->trunkStateWidget->mapTo(page.get(), QPoint(0, 0)))));
    bool varied = false;
    for (int y = 0; y < grab.height() && !varied; ++y) {
        for (int x = 0; x < grab.width() && !varied; ++x)
            varied = grab.pixel(x, y) != grab.pixel(0, 0);
    }
    EXPECT_TRUE(varied) << Grabs::keep(grab, QStringLiteral("developer-page-reopened-row")).toStdString();
}

TEST_F(DeveloperWidgetTest, CallsWithoutAProjectOrConfigurationDoNothing)
{
    page = std::make_unique<DeveloperWidget>();
    // No configuration yet: no rows; an empty one is ignored.
    page->projectOpened();
    EXPECT_EQ(page->trunkWidget(), nullptr);
    page->setPlatformConfiguration(nullptr);
    page->projectOpened();
    EXPECT_EQ(page->trunkWidget(), nullptr);
    page->projectClosed();

    page->setPlatformConfiguration(configuration(0));
    page->setPlatformConfiguration(nullptr);
    // A change before any project, and one whose object is not the state, are ignored.
    Archive::ObjectChangeSignal change;
    page->handleObjectChange(change);
    page->projectOpened();
    ASSERT_NE(page->trunkWidget(), nullptr);
    page->handleObjectChange(change);
    EXPECT_EQ(trunkRows(*page), std::vector<std::string>{"Trunk A|2|Current Mode: "});
}

TEST_F(DeveloperWidgetTest, ScreenMetricsOfThePagesScreen)
{
    page = std::make_unique<DeveloperWidget>();
    QLabel *const displays[] = {page->widthDisplay,        page->heightDisplay,       page->physicalDpiDisplay,
                                page->physicalDpiXDisplay, page->physicalDpiYDisplay, page->logicalDpiDisplay,
                                page->logicalDpiXDisplay,  page->logicalDpiYDisplay,  page->devicePixelRatioDisplay};
    for (QLabel *display : displays)
        EXPECT_TRUE(display->text().isEmpty());

    page->show();
    const QScreen *screen = page->windowHandle()->screen();
    ASSERT_NE(screen, nullptr);
    const QString expected[] = {QString::number(screen->size().width()),
                                QString::number(screen->size().height()),
                                QString::number(screen->physicalDotsPerInch(), 'g', 6),
                                QString::number(screen->physicalDotsPerInchX(), 'g', 6),
                                QString::number(screen->physicalDotsPerInchY(), 'g', 6),
                                QString::number(screen->logicalDotsPerInch(), 'g', 6),
                                QString::number(screen->logicalDotsPerInchX(), 'g', 6),
                                QString::number(screen->logicalDotsPerInchY(), 'g', 6),
                                QString::number(screen->devicePixelRatio(), 'g', 6)};
    for (size_t i = 0; i < std::size(displays); ++i)
        EXPECT_EQ(displays[i]->text(), expected[i]) << displays[i]->objectName().toStdString();

    // In a window that has no native window yet there is no screen to read: all nine empty.
    QWidget holder;
    page->setParent(&holder);
    QTest::mouseClick(page->refreshScreenMetricsButton, Qt::LeftButton);
    for (QLabel *display : displays)
        EXPECT_TRUE(display->text().isEmpty()) << display->objectName().toStdString();

    // Showing the page again reads them again.
    holder.show();
    for (size_t i = 0; i < std::size(displays); ++i)
        EXPECT_EQ(displays[i]->text(), expected[i]) << displays[i]->objectName().toStdString();
    page->setParent(nullptr);
}

// The child's side: presses the button the variable names and never returns.
class DeveloperChildEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        const char *mode = std::getenv(ChildVariable);
        if (!mode)
            return;
        auto *page = new DeveloperWidget;
        page->show();
        if (std::strcmp(mode, "crash") == 0) {
            QTest::mouseClick(page->crashTestButton, Qt::LeftButton);
        } else if (std::strcmp(mode, "watchdog") == 0) {
            static DeveloperWidget *pressed = page;
            // The first refresh presses the button, from the event loop as a user's click comes.
            installWatchdogCallbacks(
                [] {
                    (void)!write(ChildMarkerFd, "k", 1);
                    static bool once = false;
                    if (std::exchange(once, true))
                        return;
                    QTimer::singleShot(0, pressed, [] {
                        (void)!write(ChildMarkerFd, "L", 1);
                        QTest::mouseClick(pressed->watchdogTestButton, Qt::LeftButton);
                    });
                },
                nullptr, nullptr);
            setWatchdogClientEnabled(WatchdogClient::Interface, true);
            // The interface thread's periodic work, which kicks the watchdog.
            QTimer kicks;
            QObject::connect(&kicks, &QTimer::timeout, [] { kickWatchdog(WatchdogClient::Interface); });
            kicks.start(1);
            QEventLoop().exec();
        }
        // Only a button that returned gets here.
        _exit(3);
    }
};

const ::testing::Environment *const developerChildEnvironment =
    ::testing::AddGlobalTestEnvironment(new DeveloperChildEnvironment);

// This program run again as the child; its standard error and its descriptor 3 come back as
// pipes, its standard output goes to /dev/null.
struct Child
{
    pid_t pid = -1;
    int errors = -1;
    int markers = -1;

    ~Child()
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (errors >= 0)
            close(errors);
        if (markers >= 0)
            close(markers);
    }

    // The exit status once the child has ended, bounded against a hang.
    std::optional<int> wait()
    {
        for (int tries = 0; tries < 3000; ++tries) {
            int status = 0;
            const pid_t ended = waitpid(pid, &status, WNOHANG);
            if (ended == pid) {
                pid = -1;
                return status;
            }
            usleep(10000);
        }
        return std::nullopt;
    }
};

std::string readAll(int fd)
{
    std::string text;
    char buffer[512];
    pollfd readable{fd, POLLIN, 0};
    // Until the child's end closes the pipe; 30 s against a hang.
    while (poll(&readable, 1, 30000) > 0) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0)
            break;
        text.append(buffer, size_t(got));
    }
    return text;
}

void startChild(Child &child, const char *mode)
{
    int errors[2];
    int markers[2];
    ASSERT_EQ(pipe(errors), 0);
    ASSERT_EQ(pipe(markers), 0);
    char self[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    // One quick case, so that the environment runs; the sanitizers leave the fault to the kernel.
    std::string filter = "--gtest_filter=DeveloperWidgetTest.CallsWithoutAProjectOrConfigurationDoNothing";
    std::vector<std::string> variables = testing_support::childEnvironment(ChildVariable, mode, "handle_segv=0");
    std::vector<char *> envp;
    for (std::string &variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    char *argv[] = {self, filter.data(), nullptr};
    const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(devNull, 0);

    child.pid = fork();
    ASSERT_GE(child.pid, 0);
    if (child.pid == 0) {
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        dup2(devNull, STDOUT_FILENO);
        dup2(errors[1], STDERR_FILENO);
        dup2(markers[1], ChildMarkerFd);
        execve(self, argv, envp.data());
        _exit(127);
    }
    close(devNull);
    close(errors[1]);
    close(markers[1]);
    child.errors = errors[0];
    child.markers = markers[0];
}

TEST(DeveloperTestButtons, TheCrashTestEndsTheProcessWithASegmentationFault)
{
    Child child;
    startChild(child, "crash");
    ASSERT_GT(child.pid, 0);
    const std::string errors = readAll(child.errors);
    const std::optional<int> status = child.wait();
    ASSERT_TRUE(status.has_value()) << "the child did not end";
    ASSERT_TRUE(WIFSIGNALED(*status)) << "exit status " << WEXITSTATUS(*status) << "\n" << errors;
    EXPECT_EQ(WTERMSIG(*status), SIGSEGV);
    EXPECT_NE(errors.find("Crash test\n"), std::string::npos) << errors;
}

TEST(DeveloperTestButtons, TheWatchdogTestStopsTheKicks)
{
    Child child;
    startChild(child, "watchdog");
    ASSERT_GT(child.pid, 0);
    std::string marks;
    pollfd readable{child.markers, POLLIN, 0};
    char mark = 0;
    while (mark != 'L' && poll(&readable, 1, 30000) > 0 && read(child.markers, &mark, 1) == 1)
        marks += mark;
    ASSERT_EQ(mark, 'L') << "the child never pressed the button: " << marks;
    EXPECT_NE(marks.find('k'), std::string::npos) << "the watchdog was never refreshed before the press";

    // Nothing kicks the watchdog once the button is pressed, so nothing more comes; the short poll
    // only gives a kick that should not happen the chance to show.
    const int ready = poll(&readable, 1, 300);
    EXPECT_EQ(ready, 0) << "after the press: " << (ready > 0 && read(child.markers, &mark, 1) == 1 ? mark : '?');
    int status = 0;
    EXPECT_EQ(waitpid(child.pid, &status, WNOHANG), 0) << "the child ended by itself";

    ASSERT_EQ(kill(child.pid, SIGKILL), 0);
    const std::optional<int> ended = child.wait();
    ASSERT_TRUE(ended.has_value());
    ASSERT_TRUE(WIFSIGNALED(*ended));
    EXPECT_EQ(WTERMSIG(*ended), SIGKILL);
}

} // namespace developer_widget_test
