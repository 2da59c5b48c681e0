/*
 * Checks how a commit to the archive reaches the engine's services through the watches the
 * application installs. A StepRecorder listens to the engine trace while it lives; a case commits
 * a change, then compares the recorded step names with the expected ones. A commit on the main
 * thread is handled before it returns, while one made on a worker waits for the event loop, so
 * those cases call processEvents themselves. The watches are installed before each case and
 * removed after it, and the cases take out the objects they add.
 */
#include "main/tests/LaunchedApp.h"

#include "archive/Archive.h"
#include "archive/EditTransaction.h"
#include "engine_record/EngineTrace.h"
#include "engine_record/ToolSet.h"
#include "vortan_core/Log.h"
#include "vortan_core/ProgressReporter.h"
#include "widgets/calvio/AvailableProfiles.h"
#include "widgets/calvio/ProfiledTypes.h"
#include "zentavo_objects/CachedProfile.h"
#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/VideoModeState.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <QThread>

#include <gtest/gtest.h>

#include <thread>

namespace ArchiveWatchesTestSupport {

// The engine steps of the handlers, each with whether it ran on the main thread.
class StepRecorder
{
public:
    // The sink keeps a pointer to this recorder, so the recorder has to stay in place until its
    // destructor removes the sink.
    StepRecorder()
    {
        EngineTrace::setSink([this](const char *step) {
            steps.push_back(QString::fromLatin1(step));
            // Once one step has run on another thread the flag stays false, whatever thread later
            // steps use.
            onMainThread = onMainThread && QThread::currentThread() == QCoreApplication::instance()->thread();
        });
    }
    // Without this, a step traced after the recorder's scope would write into a destroyed vector.
    ~StepRecorder() { EngineTrace::setSink({}); }

    std::vector<QString> steps;
    bool onMainThread = true;
};

// Adds one fixture and returns its id; on the calling thread.
Archive::ObjectId commitFixture()
{
    Archive::EditTransaction transaction;
    // The id starts invalid and is filled in by addObject, so the fixture takes a free slot and
    // the caller can remove it later.
    Archive::ObjectId id = Archive::INVALID_OBJECT;
    Archive::addObject(FIXTURE_ARRAY_ID, id, Archive::ObjectPtr(std::make_unique<Fixture>()));
    transaction.commit();
    return id;
}

void removeFixture(Archive::ObjectId id)
{
    Archive::EditTransaction transaction;
    Archive::removeObject(FIXTURE_ARRAY_ID, Archive::getObject(FIXTURE_ARRAY_ID, id));
    transaction.commit();
}

// Commits on a thread of its own, which ends before this returns.
template<class Edit> void commitOnWorker(Edit edit)
{
    // The caller's current database is read before the thread starts and set again inside it, so
    // the edit goes to the same database.
    const Archive::DatabaseId database = Archive::currentDatabaseId();
    std::thread worker([&] {
        Archive::setCurrentDatabaseId(database);
        edit();
    });
    // Joining keeps the references captured by the edit valid. It does not run the event loop, so
    // changes queued for the main thread are still waiting when this returns.
    worker.join();
}

// The steps a fixture array change tells, in order, of the services the test program builds.
const std::vector<QString> &fixtureChangeSteps()
{
    // Cases compare this list as a whole, so both the order and the absence of further steps
    // count. A service that starts to trace fixture changes, or moves in the order, has to be
    // entered here too.
    static const std::vector<QString> steps = {
        QStringLiteral("ZentavoSelectionManager::handleFixtureArrayChange"),
        QStringLiteral("LayerCache::handleFixtureArrayChange"),
        QStringLiteral("CanvasGeometryCache::onFixtureArrayChange"),
        QStringLiteral("CanvasScene::handleFixtureChanges"),
        QStringLiteral("NetworkLoadCalculator::onFixtureArrayChange"),
        QStringLiteral("FixtureTopology::applyFixtureChanges"),
        QStringLiteral("FixturePainter::onFixturesChanged"),
        QStringLiteral("SupportTracker::onFixturesChanged"),
        QStringLiteral("MirelAdjacencyManager::handleFixturesChange"),
        QStringLiteral("MirelInterface::onFixturesChanged"),
        QStringLiteral("LomexMacRemapper::applyFixtureChanges"),
    };
    return steps;
}

// Removes on destruction the well-known object a case had to add, so that the database is left as
// the case found it (the program's cases share one process and its database).
class AddedObject
{
public:
    // Constructing it changes nothing; only add() makes the destructor remove something.
    explicit AddedObject(const Archive::ObjectRef &ref) : m_ref(ref) { }
    AddedObject(const AddedObject &) = delete;
    AddedObject &operator=(const AddedObject &) = delete;
    ~AddedObject()
    {
        // The object was there before the case, so it stays.
        if (!m_added)
            return;
        Archive::EditTransaction transaction;
        Archive::removeObject(m_ref.arrayId, Archive::getObject(m_ref));
        transaction.commit();
        // Lets changes still queued on the main thread be dealt with before the case goes on to
        // its teardown.
        QCoreApplication::processEvents();
    }
    // Needs a transaction opened by the caller, who also commits it. The archive gets a local copy
    // of the id, so m_ref keeps naming the well-known object for the removal.
    void add(Archive::ObjectPtr object)
    {
        Archive::ObjectId id = m_ref.objectId;
        Archive::addObject(m_ref.arrayId, id, std::move(object));
        m_added = true;
    }

private:
    Archive::ObjectRef m_ref;
    bool m_added = false;
};

} // namespace ArchiveWatchesTestSupport

using namespace ArchiveWatchesTestSupport;

class ArchiveWatchesTest : public ::testing::Test
{
protected:
    // Installing here means that each case starts with the watches on; cases about opening or
    // closing a project remove them first.
    void SetUp() override
    {
        LaunchedApp::launched().installArchiveWatches();
        headless().clear();
    }
    void TearDown() override
    {
        // The watches go first and the loop runs after, so a change still queued from this case is
        // dropped here and cannot reach the next one.
        app().removeArchiveWatches();
        QCoreApplication::processEvents();
    }
};

TEST_F(ArchiveWatchesTest, TheTablesWatchFifteenArraysAndThirtyFiveObjects)
{
    // The order counts as well as the content. Array 11 is not among them, which a later case uses
    // for a signal nobody handles.
    const std::vector<Archive::ArrayId> arrays = {1, 2, 3, 4, 5, 6, 8, 10, 12, 14, 15, 16, 17, 18, 20};
    EXPECT_EQ(ManagementApp::watchedArrays(), arrays);
    const auto objects = ManagementApp::watchedObjects();
    // Fatal on a wrong size, because front() and back() below need a list that is not empty.
    ASSERT_EQ(objects.size(), 35u);
    for (const auto &key : objects)
        EXPECT_EQ(key.databaseId, 0u) << key.arrayId << "/" << key.objectId;
    EXPECT_EQ(objects.front().arrayId, 0u);
    EXPECT_EQ(objects.back().arrayId, 9u);
    EXPECT_EQ(objects.back().objectId, 21u);

    // Every array and object of the tables exists in the project database, so each is watched.
    QStringList refused;
    // The lambda captures nothing, so the list of refusals travels through userData. Removal names
    // the same sink and the same pointer.
    const LogSink sink = [](LogPriority, time_t, const char *text, void *userData) {
        if (QByteArray(text).contains("is not watched"))
            *static_cast<QStringList *>(userData) << QString::fromUtf8(text);
    };
    addLogSink(sink, &refused);
    // SetUp has installed the watches already; installing again with the sink attached makes a
    // refusal show up in the log text.
    app().installArchiveWatches();
    removeLogSink(sink, &refused);
    EXPECT_TRUE(refused.isEmpty()) << refused.join(QLatin1Char('\n')).toStdString();
}

TEST_F(ArchiveWatchesTest, AMainThreadCommitIsHandledBeforeItReturnsInTheFixedOrder)
{
    Archive::ObjectId id;
    std::vector<QString> steps;
    {
        // The recorder's scope ends before the fixture is removed, so the copied steps belong to
        // the adding commit alone. No event loop runs in between: the steps must have been
        // recorded inside commit.
        StepRecorder recorder;
        id = commitFixture();
        steps = recorder.steps;
    }
    removeFixture(id);
    EXPECT_EQ(steps, fixtureChangeSteps());
}

TEST_F(ArchiveWatchesTest, AnObjectChangeTellsItsServicesInOrder)
{
    // Declared before the recorder and so destroyed after it: the removal of an added object is
    // not recorded.
    AddedObject added(canvasPropertiesRef);
    StepRecorder recorder;
    {
        Archive::EditTransaction transaction;
        // The object may or may not exist, depending on what ran before in this process. Editing
        // and adding must both tell the same services; the added 1.0 makes sure that an edit
        // really changes the value.
        if (Archive::getObject(canvasPropertiesRef).as<CanvasProperties>()) {
            Archive::editObject(canvasPropertiesRef).as<CanvasProperties>()->pixelPitch += 1.0;
        } else {
            added.add(Archive::ObjectPtr(std::make_unique<CanvasProperties>()));
        }
        transaction.commit();
    }
    const std::vector<QString> expected = {QStringLiteral("CanvasGeometryCache::onCanvasPropertiesChange"),
                                           QStringLiteral("CanvasActiveArea::onCanvasPropertiesChanged"),
                                           QStringLiteral("NetworkLoadCalculator::onCanvasPropertiesChange"),
                                           QStringLiteral("AddFixtureProxyModel::canvasPropertiesChanged"),
                                           QStringLiteral("FixturePainter::onCanvasPropertiesChanged"),
                                           QStringLiteral("CanvasScene::onCanvasPropertiesChanged")};
    // Compared outside the transaction's scope, after the commit has run the handlers.
    EXPECT_EQ(recorder.steps, expected);
}

// The test pattern switched on: the Spectrel tool's output actions, the active area and the
// canvas's blanking of the video follow it.
TEST_F(ArchiveWatchesTest, AVideoModeStateChangeTellsTheToolsAndTheCanvas)
{
    AddedObject added(videoModeStateRef);
    StepRecorder recorder;
    {
        Archive::EditTransaction transaction;
        if (Archive::getObject(videoModeStateRef).as<VideoModeState>()) {
            auto *state = Archive::editObject(videoModeStateRef).as<VideoModeState>();
            // Flipping the present mode makes this a change whichever state the database holds.
            state->setMode(!state->testPatternEnabled);
        } else {
            added.add(Archive::ObjectPtr(std::make_unique<VideoModeState>()));
        }
        transaction.commit();
    }
    const std::vector<QString> expected = {QStringLiteral("SpectrelTool::videoModeStateChanged"),
                                           QStringLiteral("CanvasActiveArea::onVideoModeStateChanged"),
                                           QStringLiteral("CanvasScene::handleVideoModeStateChange")};
    EXPECT_EQ(recorder.steps, expected);
}

TEST_F(ArchiveWatchesTest, AWorkerCommitIsHandledOnTheMainThreadWhenTheLoopRuns)
{
    // Lives through both halves of the case, so it sees steps on the worker as well as those run
    // by the loop.
    StepRecorder recorder;
    Archive::ObjectId id = Archive::INVALID_OBJECT;
    commitOnWorker([&] { id = commitFixture(); });
    // The worker has ended but no events were processed, so the change is only queued.
    EXPECT_TRUE(recorder.steps.empty()) << "handled on the committing thread";
    // Delivers the queued change on this thread; the same steps must come in the same order as for
    // a direct commit.
    QCoreApplication::processEvents();
    EXPECT_EQ(recorder.steps, fixtureChangeSteps());
    EXPECT_TRUE(recorder.onMainThread);
    recorder.steps.clear();
    removeFixture(id);
}

TEST_F(ArchiveWatchesTest, AChangeQueuedBeforeACloseIsDroppedAfterTheNextOpen)
{
    StepRecorder recorder;
    Archive::ObjectId id = Archive::INVALID_OBJECT;
    commitOnWorker([&] { id = commitFixture(); });
    // Close and open again before the main thread sees the queued change.
    app().removeArchiveWatches();
    // The watches are on again when the loop runs, so being installed is not enough for the old
    // change to pass: it belongs to the earlier installation.
    app().installArchiveWatches();
    QCoreApplication::processEvents();
    EXPECT_TRUE(recorder.steps.empty()) << "a change of the closed project reached the new one";

    // Delivered while closed: dropped as well.
    commitOnWorker([&] { removeFixture(id); });
    // Here the order is turned round: the watches are removed while the change is queued and stay
    // off when the loop runs. The commit above also takes the fixture out of the database again.
    app().removeArchiveWatches();
    QCoreApplication::processEvents();
    EXPECT_TRUE(recorder.steps.empty());
}

TEST_F(ArchiveWatchesTest, UnwatchedArraysAndInstallingTwiceGiveNoExtraCalls)
{
    // The second installation, after the one in SetUp. Were the array watched twice, the list
    // would hold more than its 11 steps.
    app().installArchiveWatches();
    StepRecorder recorder;
    const Archive::ObjectId id = commitFixture();
    EXPECT_EQ(recorder.steps, fixtureChangeSteps()) << "each array is watched once";
    recorder.steps.clear();
    removeFixture(id);
    recorder.steps.clear();

    // A signal of an array without a handler is dropped.
    app().arrayTransponderCallbackDispatcher(Archive::ArrayChangeSignal(0, 11, nullptr));
    // Both dispatchers are called directly, without a commit, because no watch would deliver a
    // signal for array 11.
    app().objectTransponderCallbackDispatcher(Archive::ObjectChangeSignal(0, 11, 1, {}, {}));
    EXPECT_TRUE(recorder.steps.empty());
}

TEST_F(ArchiveWatchesTest, TheEditCallbackBringsTheNetworkLoadsUpToDate)
{
    StepRecorder recorder;
    // Called directly and without any change in the archive, so the recorded step can come only
    // from the callback.
    app().archiveEditCallback(app().projectDatabaseId());
    EXPECT_EQ(recorder.steps, std::vector<QString>{QStringLiteral("NetworkLoadCalculator::onArchiveEdit")});
}

TEST_F(ArchiveWatchesTest, OpeningAProjectReloadsEveryServiceThenWatches)
{
    app().removeArchiveWatches();
    std::vector<uint64_t> positions;
    // Only reports with a total of 11 are kept, which leaves out progress reported on another
    // scale.
    ProgressReporter progress([&](uint64_t position, uint64_t total, void *) {
        if (total == 11)
            positions.push_back(position);
    });
    // The second round passes no reporter, since a project can be opened without one. Positions
    // are therefore collected in the first round only.
    for (ProgressReporter *reporter : {&progress, static_cast<ProgressReporter *>(nullptr)}) {
        SCOPED_TRACE(reporter ? "with progress" : "without progress");
        headless().clear();
        // With the watches off beforehand, the check below proves that opening the project
        // installs them.
        app().removeArchiveWatches();
        StepRecorder recorder;
        app().onProjectOpened(reporter);
        EXPECT_TRUE(app().archiveWatchesInstalled());
        EXPECT_EQ(headless().events(), std::vector<QString>{QStringLiteral("project page")});
        // Gives the index of the first occurrence. A step that never ran gets the size of the
        // list, one past the last index.
        const auto position = [&](const char *step) {
            return std::find(recorder.steps.begin(), recorder.steps.end(), QString::fromLatin1(step)) -
                recorder.steps.begin();
        };
        const char *order[] = {
            "PanelTopology::loadProject", "CanvasGeometryCache::reload",   "LayerCache::reload",
            "CanvasActiveArea::reload",   "NetworkLoadCalculator::reload", "FixtureTopology::rebuild",
            "PresetEditor::loadInputs",   "ToolSet::projectOpened"};
        // Other steps may lie between two neighbours; only their relative order is fixed. A
        // missing step sits at the end position, so the comparison with its successor fails.
        for (size_t index = 1; index < std::size(order); ++index)
            EXPECT_LT(position(order[index - 1]), position(order[index])) << order[index];
        // The last step has no successor to expose it, so its presence needs a check of its own.
        EXPECT_LT(position(order[std::size(order) - 1]), qsizetype(recorder.steps.size()));
    }
    std::vector<uint64_t> expected;
    for (uint64_t step = 1; step <= 11; ++step)
        expected.push_back(step);
    // std::includes needs both ranges sorted, so the positions have to come in ascending order.
    // Repeats are accepted: 1, 1, 2 and so on up to 11 still passes.
    EXPECT_TRUE(std::includes(positions.begin(), positions.end(), expected.begin(), expected.end()))
        << "steps 1 to 11 on the progress handler";
}

TEST_F(ArchiveWatchesTest, TheProfileModelsOfAnOpenProjectFollowTheProfileArray)
{
    // Opens the project afresh, so that the tool set's profile models exist and are watched.
    app().removeArchiveWatches();
    app().onProjectOpened(nullptr);
    ToolSet &tools = *app().engine().toolSet;
    ASSERT_TRUE(tools.profiledTypes);
    ASSERT_TRUE(tools.availableProfiles);
    // The count is taken as a base, as the database may already hold profiles.
    const int rows = tools.availableProfiles->rowCount();

    StepRecorder recorder;
    Archive::ObjectId id = Archive::INVALID_OBJECT;
    {
        auto profile = std::make_unique<Calvio::CachedProfile>();
        profile->metadata.name = QStringLiteral("watched");
        profile->metadata.identity = FixTemplateKey(1, 2, 0x2A);
        Archive::EditTransaction transaction;
        Archive::addObject(Calvio::CachedProfilesArrayId, id, Archive::ObjectPtr(std::move(profile)));
        transaction.commit();
    }
    // An exact list: no service other than the two models traces a step for this change.
    EXPECT_EQ(recorder.steps,
              (std::vector<QString>{QStringLiteral("ProfiledTypes::applyChanges"),
                                    QStringLiteral("AvailableProfiles::applyChanges")}));
    // Fatal, because the next line reads the row at index rows, which exists only if one was
    // added.
    ASSERT_EQ(tools.availableProfiles->rowCount(), rows + 1);
    EXPECT_EQ(tools.availableProfiles->index(rows, 0).data().toString(), QStringLiteral("watched"));

    {
        // Puts the database back and at the same time shows that the model follows a removal.
        Archive::EditTransaction transaction;
        Archive::removeObject(Calvio::CachedProfilesArrayId, Archive::getObject(Calvio::CachedProfilesArrayId, id));
        transaction.commit();
    }
    EXPECT_EQ(tools.availableProfiles->rowCount(), rows);
}
