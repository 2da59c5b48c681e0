// The adjacency manager on a project database: which fixtures touch, the mirrored lists as the
// project changes, the pause behind seam links waiting for the panels, the transmission check and
// the immediate completion. The timer slots are called directly; the tests check how the timers
// were left.

#include "mirel/tests/MirelTestProject.h"

#include "vortan_core/SoftwareWatchdog.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace mirel_test;

// One project: the database, the interface and the change dispatch, with the cache and the
// manager emptied.
struct Project
{
    explicit Project(bool interpolated = false)
    {
        MirelModeCache::instance().clear();
        manager->reset();
        addProjectObjects(interpolated);
    }
    ~Project()
    {
        manager->reset();
        MirelModeCache::instance().clear();
    }

    // Computes everything pending at once, then drops the links it scheduled as if the panels
    // had confirmed them, so that the ticks run again.
    void settle()
    {
        manager->finishAdjustments();
        edit<MirelAdjacentFixtures>(mirelAdjacentFixturesRef,
                                    [](MirelAdjacentFixtures &a) { a.pendingTransmission.clear(); });
    }
    // Runs the 100 ms ticks until the list is empty (at most `limit`).
    void tick(int limit = 20)
    {
        for (int i = 0; i < limit && !manager->pendingFixtures().empty(); ++i)
            manager->onAdjacencyTimerTimeout();
    }

    // Lets the timer fire on its own (at most 6 s).
    static void waitForTimeout(const QTimer &timer)
    {
        QElapsedTimer clock;
        clock.start();
        while (timer.isActive() && clock.elapsed() < 6000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }

    object_test::ProjectTestDatabase database{mirelArrays()};
    MirelInterface mirel{nullptr};
    ChangeDispatch dispatch{&mirel};
    MirelAdjacencyManager *manager = MirelAdjacencyManager::instance();
};

TEST(MirelAdjacencyManagerTest, TellsWhichEdgesTouch)
{
    const QRectF a(0, 0, 64, 32);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        QRectF b;
        std::pair<qint32, qint32> expected;
    };
    for (const Case &c :
         std::vector<Case>{{QRectF(64, 0.001, 64, 32), {8, 4}}, // right, top edges level within the tolerance
                           {QRectF(64, 0.002, 64, 32), {0, 0}},
                           {QRectF(64.0, 0, 64, 32), {8, 4}},
                           {QRectF(-64, 0, 64, 32), {4, 8}},
                           {QRectF(-63.999, -0.001, 64, 32), {4, 8}},
                           {QRectF(0, 32, 64, 32), {2, 1}}, // below, left edges level
                           {QRectF(0, -32, 64, 32), {1, 2}},
                           {QRectF(0.002, 32, 64, 32), {0, 0}},
                           {QRectF(0, 0, 64, 32), {15, 15}}, // on top of each other
                           {QRectF(0, 0, 32, 16), {15, 15}},
                           {QRectF(64, 10, 64, 32), {0, 0}}, // shifted along the shared edge
                           {QRectF(32, 0, 64, 32), {0, 0}}, // overlapping
                           {QRectF(nan, 0, 64, 32), {0, 0}},
                           {QRectF(64, nan, 64, 32), {0, 0}}})
        EXPECT_EQ(MirelAdjacencyManager::touchingEdges(a, c.b), c.expected)
            << c.b.x() << "," << c.b.y() << " " << c.b.width() << "x" << c.b.height();
}

TEST(MirelAdjacencyManagerTest, ComputesTheMirroredListsOfTouchingFixtures)
{
    // Offsets just under the tolerance and twice that, exact in binary.
    const double under = 1.0 / 1024;
    const double over = 1.0 / 512;
    struct Case
    {
        const char *what;
        bool interpolated;
        QPointF second;
        double firstRotation, secondRotation;
        bool otherLayer;
        // Template of the second fixture: pixel counts and physical size.
        quint32 pixelsAcross, pixelsDown;
        double width, height;
        const char *first, *secondList;
    };
    for (const Case &c :
         std::vector<Case>{{"side by side", false, {64, 0}, 0, 0, false, 64, 32, 64, 32, "1:8/4", "0:4/8"},
                           {"within the tolerance", false, {64, under}, 0, 0, false, 64, 32, 64, 32, "1:8/4", "0:4/8"},
                           {"beyond it", false, {64, over}, 0, 0, false, 64, 32, 64, 32, "", ""},
                           {"below", false, {0, 32}, 0, 0, false, 64, 32, 64, 32, "1:2/1", "0:1/2"},
                           {"on top", false, {0, 0}, 0, 0, false, 64, 32, 64, 32, "1:15/15", "0:15/15"},
                           {"both turned", false, {0, 64}, 90, 90, false, 64, 32, 64, 32, "1:8/4", "0:4/8"},
                           {"turned apart", false, {0, 64}, 90, 90.0000001, false, 64, 32, 64, 32, "", ""},
                           {"other layer", false, {64, 0}, 0, 0, true, 64, 32, 64, 32, "", ""},
                           {"other pixel count", false, {64, 0}, 0, 0, false, 64, 16, 64, 32, "", ""},
                           {"other pitch", false, {64, 0}, 0, 0, false, 64, 32, 128, 64, "1:8/4", "0:4/8"},
                           {"other pitch interpolated", true, {64, 0}, 0, 0, false, 64, 32, 128, 64, "", ""},
                           {"same pitch interpolated", true, {64, 0}, 0, 0, false, 64, 32, 64, 32, "1:8/4", "0:4/8"}}) {
        Project project(c.interpolated);
        addObject(LAYER_ARRAY_ID, std::make_unique<Layer>(), 1);
        const auto own = addTemplate(2, 1, 64, 32);
        const auto other = (c.pixelsDown == 32 && c.width == 64)
            ? own
            : addTemplate(2, 1, c.pixelsAcross, c.pixelsDown, FixtureClass::Fixture, c.width, c.height);
        const quint32 first = addFixture({own, QPointF(0, 0), c.firstRotation});
        const quint32 second = addFixture({other, c.second, c.secondRotation, c.otherLayer ? 1u : 0u});
        project.settle();
        EXPECT_EQ(neighboursOf(first), c.first) << c.what;
        EXPECT_EQ(neighboursOf(second), c.secondList) << c.what;
    }
}

TEST(MirelAdjacencyManagerTest, KeepsTheListsMirroredAsTheProjectChanges)
{
    enum class Change { Move, Unconfigure, Delete };
    for (const Change change : {Change::Move, Change::Unconfigure, Change::Delete}) {
        Project project;
        const auto type = addTemplate(2, 1, 64, 32);
        const quint32 a = addFixture({type});
        const quint32 b = addFixture({type, QPointF(64, 0)});
        const quint32 c = addFixture({type, QPointF(0, 32)});
        project.settle();
        ASSERT_EQ(neighboursOf(a), "1:8/4 2:2/1");
        ASSERT_EQ(neighboursOf(b), "0:4/8");
        ASSERT_EQ(neighboursOf(c), "0:1/2");
        switch (change) {
        case Change::Move:
            moveFixture(b, QPointF(200, 0));
            break;
        case Change::Unconfigure:
            setConfigured(b, false);
            break;
        case Change::Delete:
            removeObject(MIREL_ITEMS_ARRAY_ID, b);
            removeObject(FIXTURE_ARRAY_ID, b);
            setConfigured(b, false);
            break;
        }
        // The change queued b; its computation (or its neighbours', re-queued by it) drops it.
        EXPECT_EQ(project.manager->pendingFixtures(), std::vector<quint32>{b}) << int(change);
        EXPECT_TRUE(project.manager->adjacencyTimer().isActive());
        EXPECT_EQ(project.manager->adjacencyTimer().interval(), 100);
        project.tick();
        EXPECT_EQ(neighboursOf(a), "2:2/1") << int(change);
        EXPECT_EQ(neighboursOf(b), "") << int(change);
        EXPECT_EQ(neighboursOf(c), "0:1/2") << int(change);
        // The dropped pair was published as seams to unlink: b's left seam and a's right seam.
        EXPECT_FALSE(adjacency().unlinkItems.empty());
    }
}

TEST(MirelAdjacencyManagerTest, PausesWhileSeamLinksWaitAndChecksTheirTransmission)
{
    Project project;
    const auto type = addTemplate(2, 1, 64, 32);
    const quint32 a = addFixture({type});
    const quint32 b = addFixture({type, QPointF(64, 0)});
    project.manager->reset();
    project.manager->queueAllFixtures();
    EXPECT_EQ(adjacency().fixturesPending, 2u);
    project.manager->onAdjacencyTimerTimeout();
    // a found b: one seam pair (a's right seam, b's left seam), both pending under their owners.
    EXPECT_EQ(adjacency().linkItems, (std::vector<qint32>{qint32(a) * 1024 + 2, qint32(b) * 1024 + 0}));
    EXPECT_EQ(adjacency().pendingTransmission.size(), 2u);
    EXPECT_EQ(adjacency().parameterTotal, 2u);
    EXPECT_EQ(adjacency().fixturesPending, 1u);
    EXPECT_TRUE(project.manager->panelCommsTimer().isActive());
    EXPECT_EQ(project.manager->panelCommsTimer().interval(), 1000);

    // Paused: the tick computes nothing and does not re-arm.
    Project::waitForTimeout(project.manager->adjacencyTimer());
    EXPECT_EQ(project.manager->pendingFixtures(), std::vector<quint32>{b});
    EXPECT_FALSE(project.manager->adjacencyTimer().isActive());
    // Queuing an id already pending does not resume either; a new one does.
    project.manager->queueFixture(b);
    EXPECT_FALSE(project.manager->adjacencyTimer().isActive());

    // The check: nothing confirmed, so the total is written off and the outstanding fixtures are
    // computed again (nothing changed for them), re-armed at 4 s.
    const int changes = project.dispatch.adjacentChanges;
    project.manager->onPanelCommsTimerTimeout();
    EXPECT_EQ(adjacency().parameterTotal, 0u);
    EXPECT_TRUE(adjacency().pendingTransmission.empty());
    EXPECT_EQ(project.manager->retryCount(), 1u);
    EXPECT_EQ(project.manager->panelCommsTimer().interval(), 4000);
    EXPECT_TRUE(project.manager->panelCommsTimer().isActive());
    EXPECT_EQ(project.dispatch.adjacentChanges, changes + 2) << "only the total and the emptied list";

    // The tick runs again now; b's computation finds its list as mirrored and writes nothing.
    const int before = project.dispatch.adjacentChanges;
    project.manager->onAdjacencyTimerTimeout();
    EXPECT_TRUE(project.manager->pendingFixtures().empty());
    EXPECT_EQ(neighboursOf(b), "0:4/8");
    EXPECT_EQ(project.dispatch.adjacentChanges, before + 1) << "only the pending count";

    // A new link while the retry is armed: the next check finds it unconfirmed and drops it.
    const quint32 c = addFixture({type, QPointF(0, 32)});
    project.manager->onAdjacencyTimerTimeout();
    EXPECT_EQ(neighboursOf(c), "0:1/2");
    EXPECT_EQ(adjacency().parameterTotal, 4u); // a's two bottom seams and c's two top seams
    EXPECT_EQ(project.manager->panelCommsTimer().interval(), 1000);
    edit<MirelAdjacentFixtures>(mirelAdjacentFixturesRef, [](MirelAdjacentFixtures &m) { m.parametersSent = 1; });
    Project::waitForTimeout(project.manager->panelCommsTimer());
    EXPECT_EQ(adjacency().parameterTotal, 1u);
    EXPECT_TRUE(adjacency().pendingTransmission.empty());
    EXPECT_EQ(project.manager->retryCount(), 0u);
    EXPECT_FALSE(project.manager->panelCommsTimer().isActive()) << "not re-armed";
    // Counters equal: nothing happens.
    project.manager->onPanelCommsTimerTimeout();
    EXPECT_FALSE(project.manager->panelCommsTimer().isActive());
}

int watchdogRaised = 0;
int watchdogRestored = 0;

TEST(MirelAdjacencyManagerTest, FinishesEverythingPendingUnderTheWatchdogOverride)
{
    Project project;
    installWatchdogCallbacks([] {}, [](uint32_t seconds) { watchdogRaised += seconds == 60; },
                             [] { ++watchdogRestored; });
    const auto type = addTemplate(2, 1, 64, 32);
    addFixture({type});
    addFixture({type, QPointF(64, 0)});
    addFixture({type, QPointF(200, 0), 0.0, 0, 0, false}); // not configured: dropped uncomputed
    edit<MirelAdjacentFixtures>(mirelAdjacentFixturesRef, [](MirelAdjacentFixtures &m) {
        m.parameterTotal = 4;
        m.parametersSent = 10;
        m.finishRequested = true;
    });
    // The flag's change queues the finish; it never runs inside the notification.
    EXPECT_FALSE(project.manager->pendingFixtures().empty());
    QCoreApplication::processEvents();
    EXPECT_TRUE(project.manager->pendingFixtures().empty());
    EXPECT_FALSE(adjacency().finishRequested);
    // 4 - 10 is raised to 0; the two links found then add their items.
    EXPECT_EQ(adjacency().parameterTotal, 2u);
    EXPECT_EQ(adjacency().parametersSent, 0u);
    EXPECT_EQ(adjacency().fixturesPending, 0u);
    EXPECT_EQ(neighboursOf(0), "1:8/4");
    EXPECT_EQ(project.manager->panelCommsTimer().interval(), 4000);
    EXPECT_EQ(project.manager->retryCount(), 0u);
    EXPECT_EQ(watchdogRaised, 1);
    EXPECT_EQ(watchdogRestored, 1);

    // A change that finds the flag set already queues no second finish.
    edit<MirelAdjacentFixtures>(mirelAdjacentFixturesRef, [](MirelAdjacentFixtures &m) { m.finishRequested = true; });
    edit<MirelAdjacentFixtures>(mirelAdjacentFixturesRef, [](MirelAdjacentFixtures &m) { m.parametersSent = 3; });
    QCoreApplication::processEvents();
    EXPECT_FALSE(adjacency().finishRequested);
    EXPECT_EQ(watchdogRaised, 2);
    EXPECT_EQ(watchdogRestored, 2);
    installWatchdogCallbacks({}, {}, {});
}

TEST(MirelAdjacencyManagerTest, WritesNothingWhenTheResultIsUnchanged)
{
    Project project;
    const auto type = addTemplate(2, 1, 64, 32);
    addFixture({type});
    addFixture({type, QPointF(64, 0)});
    project.settle();
    const std::vector<qint32> links = adjacency().linkItems;
    ASSERT_FALSE(links.empty());
    const int changes = project.dispatch.adjacentChanges;
    project.manager->queueFixture(0);
    project.manager->queueFixture(1);
    project.tick();
    // The pending count only (1, then 0); the lists and link items stay.
    EXPECT_EQ(project.dispatch.adjacentChanges, changes + 2);
    EXPECT_EQ(adjacency().linkItems, links);
    EXPECT_EQ(project.manager->panelCommsTimer().interval(), 4000) << "the finish's check, not restarted";
    // A tick with nothing pending does nothing.
    project.manager->onAdjacencyTimerTimeout();
    EXPECT_EQ(project.dispatch.adjacentChanges, changes + 2);
    // A layer change queues its fixtures; a rename of a fixture does not.
    edit<Layer>(LAYER_ARRAY_ID, 0, [](Layer &layer) { layer.name = QStringLiteral("front"); });
    EXPECT_EQ(project.manager->pendingFixtures(), (std::vector<quint32>{0, 1}));
    project.manager->reset();
    edit<Fixture>(FIXTURE_ARRAY_ID, 0, [](Fixture &f) { f.locked = true; });
    EXPECT_TRUE(project.manager->pendingFixtures().empty());
    edit<Fixture>(FIXTURE_ARRAY_ID, 0, [](Fixture &f) { f.position = QPointF(0, 1e-13); });
    EXPECT_TRUE(project.manager->pendingFixtures().empty()) << "fuzzily equal";
    edit<Fixture>(FIXTURE_ARRAY_ID, 0, [](Fixture &f) { f.rotation = 1e-13; });
    EXPECT_EQ(project.manager->pendingFixtures(), std::vector<quint32>{0});
}

} // namespace
