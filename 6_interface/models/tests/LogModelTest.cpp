/*
 * Checks the log model and its filter in two ways. Tests about order, capacity and alerts hand
 * lines straight to prependMessage() with chosen times; tests of the sink call logMessage(), often
 * from other threads, and see nothing in the model until the main thread delivers the queued
 * lines. Rows run from newest to oldest, so a full model loses lines at its bottom row. Writer
 * threads are joined before the final counts are read, as lines might otherwise still arrive.
 */
#include "models/LogModel.h"
#include "models/LogFilterModel.h"

#include "vortan_core/Log.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QBrush>
#include <QFont>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// A fixed start time in whole seconds, so the expected order does not depend on the clock.
const QDateTime t0 = QDateTime::fromSecsSinceEpoch(1700000000);

QString message(const LogModel &model, int row)
{
    return model.index(row, LogModel::MessageColumn).data().toString();
}

// Runs the event loop until every queued line of the sink has reached the model.
void deliverQueuedLines()
{
    // Sends queued calls and leaves other events alone; the null receiver means all objects of
    // this thread. Further rounds pick up calls that the earlier ones posted.
    for (int round = 0; round < 3; ++round)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}

// Aborts the process when the guarded code has not finished in time: a deadlock on the log's
// lock blocks the main thread, so only another thread can notice it.
class Watchdog
{
public:
    explicit Watchdog(std::chrono::seconds limit)
        : m_thread([this, limit] {
              std::unique_lock<std::mutex> lock(m_mutex);
              // The predicate is tested before waiting, so a destructor that ran first is not
              // missed. The result is false only if the limit passed with m_finished still unset.
              if (!m_done.wait_for(lock, limit, [this] { return m_finished; })) {
                  fprintf(stderr, "watchdog: the log deadlocked\n");
                  std::abort();
              }
          })
    { }
    ~Watchdog()
    {
        {
            // The lock must be released before the join: the waiting thread needs it to leave
            // wait_for, and joining while holding it would block forever.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_finished = true;
        }
        m_done.notify_one();
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    // Declared last, because members are built in this order and the thread uses the other three
    // as soon as it starts.
    std::thread m_thread;
};

} // namespace

// Priorities 128 to 135 are kept, and their neighbours 127 and 136 leave no row; 128 and 129 are
// kept without a level name of their own. Each case has a fresh model, so a row count of 0 or 1
// speaks for that line alone.
TEST(LogModelTest, KeepsTheAcceptedPrioritiesWithTheirLevelNames)
{
    struct Case
    {
        LogPriority priority;
        const char *level; // nullptr: the line is ignored
    };
    const Case cases[] = {{104, nullptr},    {111, nullptr},    {127, nullptr}, {128, "???"},
                          {129, "???"},      {130, "Critical"}, {131, "Terse"}, {132, "Normal"},
                          {133, "Extended"}, {134, "Verbose"},  {135, "Debug"}, {136, nullptr}};
    for (const Case &c : cases) {
        LogModel model;
        model.prependMessage(c.priority, t0, QStringLiteral("  line\n"));
        SCOPED_TRACE(c.priority);
        if (!c.level) {
            EXPECT_EQ(model.rowCount(), 0);
            continue;
        }
        ASSERT_EQ(model.rowCount(), 1);
        EXPECT_EQ(model.index(0, LogModel::LevelColumn).data().toString(), QString::fromLatin1(c.level));
        EXPECT_EQ(model.index(0, LogModel::MessageColumn).data().toString(), QStringLiteral("line"));
        EXPECT_EQ(model.index(0, LogModel::TimestampColumn).data().toDateTime(), t0);
        for (int column = 0; column < 3; ++column) {
            EXPECT_EQ(model.index(0, column).data(LogModel::PriorityRole).toUInt(), c.priority);
            EXPECT_TRUE(model.index(0, column).data(LogModel::LocalRole).toBool());
        }
    }
    LogModel model;
    model.prependMessage(132, t0, QStringLiteral("from the peer"), false);
    EXPECT_FALSE(model.index(0, 2).data(LogModel::LocalRole).toBool());
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Timestamp"));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Level"));
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Message"));
    EXPECT_FALSE(model.headerData(0, Qt::Vertical).isValid());
}

// Arrival order counts only between equal times: b2 comes after b with the same second and lands
// above it, while z arrives last and still goes to the bottom.
TEST(LogModelTest, OrdersByTimeNewestFirstAndTheLaterOfOneSecondAbove)
{
    LogModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.prependMessage(132, t0, QStringLiteral("a"));
    model.prependMessage(132, t0.addSecs(2), QStringLiteral("c"));
    model.prependMessage(132, t0.addSecs(1), QStringLiteral("b"));
    model.prependMessage(132, t0.addSecs(1), QStringLiteral("b2"));
    model.prependMessage(132, t0.addSecs(-1), QStringLiteral("z"));
    QStringList order;
    for (int row = 0; row < model.rowCount(); ++row)
        order << message(model, row);
    EXPECT_EQ(order, (QStringList{"c", "b2", "b", "a", "z"}));
}

TEST(LogModelTest, AFullModelDropsItsOldestLine)
{
    LogModel model;
    // Line i carries t0 plus i seconds, so "0" is the oldest and sits in the bottom row.
    for (int i = 0; i < LogModel::Capacity; ++i)
        model.prependMessage(132, t0.addSecs(i), QString::number(i));
    ASSERT_EQ(model.rowCount(), LogModel::Capacity);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy alerts(&model, &LogModel::criticalAlert);

    model.prependMessage(132, t0.addSecs(LogModel::Capacity), QStringLiteral("newest"));
    EXPECT_EQ(inserted.count(), 1);
    ASSERT_EQ(removed.count(), 1);
    // Argument 1 of rowsRemoved is the first removed row. Row Capacity exists only while the model
    // holds one line too many, so the new line is inserted first and the oldest removed after it.
    EXPECT_EQ(removed[0][1].toInt(), LogModel::Capacity);
    EXPECT_EQ(message(model, 0), QStringLiteral("newest"));
    EXPECT_EQ(message(model, LogModel::Capacity - 1), QStringLiteral("1"));

    // Older than every kept line: gone without a signal, a critical one without an alert.
    model.prependMessage(130, t0, QStringLiteral("too old"));
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(alerts.count(), 0);
    EXPECT_EQ(model.rowCount(), LogModel::Capacity);
}

TEST(LogModelTest, TheFirstCriticalLineAlertsOnceUntilCleared)
{
    LogModel model;
    QSignalSpy alerts(&model, &LogModel::criticalAlert);
    model.clearCriticalAlert();
    EXPECT_EQ(alerts.count(), 0);
    model.prependMessage(131, t0, QStringLiteral("terse"));
    model.prependMessage(130, t0, QStringLiteral("first"));
    model.prependMessage(130, t0, QStringLiteral("second"));
    // Priority 131 does not alert, and "second" finds the alert already standing.
    ASSERT_EQ(alerts.count(), 1);
    EXPECT_TRUE(alerts[0][0].toBool());
    model.clearCriticalAlert();
    ASSERT_EQ(alerts.count(), 2);
    EXPECT_FALSE(alerts[1][0].toBool());
    model.prependMessage(130, t0, QStringLiteral("third"));
    ASSERT_EQ(alerts.count(), 3);
    EXPECT_TRUE(alerts[2][0].toBool());
}

TEST(LogModelTest, TheSinkQueuesLoggedLinesWithoutTheirNewline)
{
    LogModel model;
    logMessage(LogPriorities::Warning, "port %d up", 3);
    // Leaves no row: the count after delivery is 1, from the warning alone.
    logTrace(0, "trace line\n");
    // Queued, even on the model's own thread.
    EXPECT_EQ(model.rowCount(), 0);
    deliverQueuedLines();
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(message(model, 0), QStringLiteral("port 3 up"));
    EXPECT_EQ(model.index(0, 1).data().toString(), QStringLiteral("Normal"));
}

// A slot that logs would block here if the log's lock were held while the model signals. Six rows
// are expected: the critical line, the line from the alert slot, and "inserted 1" to "inserted 4",
// as the counter ends the chain at the fifth insertion signal.
TEST(LogModelTest, ASlotThatLogsWhileALineIsInsertedFinishes)
{
    LogModel model;
    LogFilterModel filter(&model);
    int logged = 0;
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&] {
        if (++logged < 5)
            logMessage(LogPriorities::Warning, "inserted %d", logged);
    });
    QObject::connect(&model, &LogModel::criticalAlert,
                     [&](bool) { logMessage(LogPriorities::Warning, "alert while inserting"); });
    // The limit is longer than the 30 seconds of the check below, so slow delivery fails as a
    // normal test and the abort is left for a blocked main thread.
    Watchdog watchdog(std::chrono::seconds(60));
    logMessage(LogPriorities::Critical, "critical");
    QTRY_COMPARE_WITH_TIMEOUT(model.rowCount(), 6, 30000);
}

// Eight threads log at once while the main thread delivers; each thread's lines keep their order
// and the newest Capacity lines stay. The testers walk the whole model after every change, so
// they watch a smaller run.
void logFromThreads(int perThread, bool withTesters)
{
    constexpr int threads = 8;
    LogModel model;
    LogFilterModel filter(&model);
    // Debug lets all the logged lines through, so both models must end with the same row count.
    filter.setMaximumPriority(LogPriorities::Debug);
    std::unique_ptr<QAbstractItemModelTester> modelTester, filterTester;
    if (withTesters) {
        modelTester =
            std::make_unique<QAbstractItemModelTester>(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        filterTester =
            std::make_unique<QAbstractItemModelTester>(&filter, QAbstractItemModelTester::FailureReportingMode::QtTest);
    }
    QSignalSpy alerts(&model, &LogModel::criticalAlert);

    std::atomic<int> finished{0};
    std::vector<std::thread> writers;
    // Each writer takes its own copy of t, which the loop changes; finished is shared by reference
    // and outlives the threads because they are joined below.
    for (int t = 0; t < threads; ++t)
        writers.emplace_back([t, perThread, &finished] {
            for (int n = 0; n < perThread; ++n)
                logMessage(LogPriorities::Notice, "t%d n%d", t, n);
            ++finished;
        });
    // Runs the event loop while the writers are still logging, so delivery and logging overlap.
    // Joining first would leave all lines to one late delivery.
    QTRY_COMPARE_WITH_TIMEOUT(finished.load(), threads, 120000);
    for (std::thread &writer : writers)
        writer.join();
    deliverQueuedLines();

    EXPECT_EQ(model.rowCount(), std::min(LogModel::Capacity, threads * perThread));
    EXPECT_EQ(filter.rowCount(), model.rowCount());
    EXPECT_EQ(alerts.count(), 0);
    // Starts one above the highest number a thread logs. Rows go back in time, so the numbers of
    // one thread must fall on the way down: n8 below n9 passes, n9 below n8 fails.
    std::vector<int> lastSeen(threads, perThread);
    for (int row = 0; row < model.rowCount(); ++row) {
        if (row > 0) {
            EXPECT_GE(model.index(row - 1, 0).data().toDateTime(), model.index(row, 0).data().toDateTime());
        }
        int t = -1, n = -1;
        if (sscanf(qPrintable(message(model, row)), "t%d n%d", &t, &n) != 2)
            continue; // the line that counts dropped lines
        ASSERT_TRUE(t >= 0 && t < threads);
        EXPECT_LT(n, lastSeen[size_t(t)]) << "row " << row;
        lastSeen[size_t(t)] = n;
    }
}

TEST(LogModelTest, LinesFromManyThreadsKeepTheirOrder)
{
    logFromThreads(10000, false);
}

TEST(LogModelTest, LinesFromManyThreadsPassTheModelTesters)
{
    logFromThreads(50, true);
}

// The line that counts the dropped lines is the newest of its batch; the batch's surviving lines
// arrive as one run of rows.
TEST(LogModelTest, ABusyModelThreadDropsTheOldestQueuedLinesAndSaysHowMany)
{
    LogModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    int insertions = 0;
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&] { ++insertions; });
    // The main thread delivers nothing while the writer runs.
    std::thread writer([] {
        // With 500 lines too many, n0 to n499 fall out of the queue. The line with the count takes
        // row 0, and 999 of the rest fill the model, from n10499 in row 1 down to n9501.
        for (int n = 0; n < LogModel::PendingCapacity + 500; ++n)
            logMessage(LogPriorities::Warning, "n%d", n);
    });
    writer.join();
    deliverQueuedLines();
    ASSERT_EQ(model.rowCount(), LogModel::Capacity);
    EXPECT_EQ(message(model, 0), QStringLiteral("500 log lines were dropped while the interface was busy"));
    EXPECT_EQ(message(model, 1), QStringLiteral("n10499"));
    EXPECT_EQ(message(model, LogModel::Capacity - 1), QStringLiteral("n9501"));
    EXPECT_EQ(insertions, 1);
}

// A batch leaves the alert as its lines one by one would: a critical line that entered the model
// alerts even when later lines of its batch push it out; one older than every kept line of a
// full model does not.
TEST(LogModelTest, ABatchAlertsOnlyForACriticalLineThatEntered)
{
    {
        LogModel model;
        QSignalSpy alerts(&model, &LogModel::criticalAlert);
        // An hour ahead of the clock, so a line logged now is older than all the kept ones.
        const QDateTime later = QDateTime::currentDateTime().addSecs(3600);
        for (int n = 0; n < LogModel::Capacity; ++n)
            model.prependMessage(LogPriorities::Notice, later, QStringLiteral("kept %1").arg(n));
        std::thread writer([] { logMessage(LogPriorities::Critical, "too old"); });
        writer.join();
        deliverQueuedLines();
        EXPECT_EQ(alerts.count(), 0);
        EXPECT_EQ(model.rowCount(), LogModel::Capacity);
        EXPECT_EQ(message(model, LogModel::Capacity - 1), QStringLiteral("kept 0"));
    }
    {
        LogModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy alerts(&model, &LogModel::criticalAlert);
        std::thread writer([] {
            logMessage(LogPriorities::Critical, "critical first");
            // Together with the critical line this makes 1011 lines for 1000 places: the critical
            // line and n0 to n9 are pushed out, yet the alert stays.
            for (int n = 0; n < LogModel::Capacity + 10; ++n)
                logMessage(LogPriorities::Notice, "n%d", n);
        });
        writer.join();
        deliverQueuedLines();
        ASSERT_EQ(alerts.count(), 1);
        EXPECT_TRUE(alerts.first().first().toBool());
        EXPECT_EQ(model.rowCount(), LogModel::Capacity);
        EXPECT_EQ(message(model, LogModel::Capacity - 1), QStringLiteral("n10"));
    }
}

TEST(LogFilterModelTest, HidesLinesAboveTheThresholdAndTheLevelColumn)
{
    LogModel model;
    LogFilterModel filter(&model);
    QAbstractItemModelTester tester(&filter, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Later seconds for higher priorities put 135 in row 0 and 130 in the bottom row. The default
    // threshold of 132 shows 130, 131 and 132.
    for (LogPriority priority = 130; priority <= 135; ++priority)
        model.prependMessage(priority, t0.addSecs(priority), QString::number(priority));
    EXPECT_EQ(filter.maximumPriority(), 132u);
    EXPECT_EQ(filter.columnCount(), 2);
    EXPECT_EQ(filter.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Message"));
    EXPECT_EQ(filter.rowCount(), 3);
    filter.setMaximumPriority(135);
    EXPECT_EQ(filter.rowCount(), 6);
    filter.setMaximumPriority(130);
    ASSERT_EQ(filter.rowCount(), 1);

    const QModelIndex critical = filter.index(0, 1);
    EXPECT_EQ(critical.data().toString(), QStringLiteral("130"));
    EXPECT_TRUE(critical.data(Qt::FontRole).value<QFont>().bold());
    EXPECT_EQ(critical.data(Qt::ForegroundRole).value<QBrush>().color(), QColor(225, 29, 37));
    filter.setMaximumPriority(135);
    // Rows 0 to 2 now hold 135, 134 and 133, so 132 is in row 3. Column 0 is the timestamp, as
    // hiding the level moves the message to column 1.
    const QModelIndex normal = filter.index(3, 0);
    ASSERT_EQ(normal.data(LogModel::PriorityRole).toUInt(), 132u);
    EXPECT_FALSE(normal.data(Qt::FontRole).isValid());
    EXPECT_FALSE(normal.data(Qt::ForegroundRole).isValid());
}

TEST(LogModelTest, SavesCommaSeparatedTextThatReadsBackCellForCell)
{
    // Python's csv module serves as an independent reader, so a mistake shared by a writer and
    // reader of our own cannot hide.
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    LogModel model;
    const QStringList messages = {QStringLiteral("plain"), QStringLiteral("a, b"), QStringLiteral("said \"no\", twice"),
                                  QStringLiteral("first\r\nsecond\nthird\rfourth")};
    // Each message is a second older than the one before, so model row i holds messages[i].
    for (int i = 0; i < messages.size(); ++i)
        model.prependMessage(132, t0.addSecs(-i), messages[i]);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("log.csv"));
    ASSERT_TRUE(model.saveToFile(path));

    QProcess reader;
    // The empty newline argument stops Python from translating line ends, so carriage returns and
    // line feeds inside a cell come back as written. JSON then carries the cells over without
    // ambiguity.
    reader.start(python,
                 {QStringLiteral("-c"),
                  QStringLiteral("import csv, json, sys\n"
                                 "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                                 "    print(json.dumps(list(csv.reader(f))))\n"),
                  path});
    ASSERT_TRUE(reader.waitForFinished(60000));
    ASSERT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    const QJsonArray rows = QJsonDocument::fromJson(reader.readAllStandardOutput()).array();
    ASSERT_EQ(rows.size(), messages.size() + 1);
    EXPECT_EQ(rows[0].toArray().toVariantList(),
              (QVariantList{QStringLiteral("Timestamp"), QStringLiteral("Level"), QStringLiteral("Message")}));
    for (int i = 0; i < messages.size(); ++i) {
        const QJsonArray row = rows[i + 1].toArray();
        ASSERT_EQ(row.size(), 3);
        EXPECT_EQ(row[0].toString(), QVariant(t0.addSecs(-i)).toString());
        EXPECT_EQ(row[1].toString(), QStringLiteral("Normal"));
        EXPECT_EQ(row[2].toString(), messages[i].trimmed());
    }

    // The folder does not exist, so the file cannot be created and the failure has to reach the
    // caller.
    EXPECT_FALSE(model.saveToFile(folder.filePath(QStringLiteral("missing/log.csv"))));
}
