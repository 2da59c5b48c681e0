// The dispatcher and the logging handler: log lines of one and several entries, the handlers'
// order, what is dispatched of a commit and what is not.

#include "DispatchTesting.h"

#include "notifications_dispatch/EventDispatcher.h"
#include "notifications_dispatch/EventProcessor.h"
#include "notifications_dispatch/LoggingEventHandler.h"

#include "session_archive/SessionArchive.h"

#include "testing/LogCapture.h"

#include <gtest/gtest.h>

namespace {

using namespace dispatch_testing;

TEST(LoggingEventHandlerTest, OneLinePerRecord)
{
    // Taken from the payload itself, so the test fixes how the log line is put together and not
    // the wording of the details.
    const QString offlineDetails = payloadBase(offline('A')).details().join(QStringLiteral(", "));
    ASSERT_FALSE(offlineDetails.isEmpty());
    EXPECT_EQ(LoggingEventHandler::logLine(recordOf({entryAt(0, offline('A'))})),
              QStringLiteral("Panel Offline. ") + offlineDetails);
    // 61000 ms after 07:08:09 is 07:09:10, so seconds and minutes both change between the two
    // entries.
    EXPECT_EQ(LoggingEventHandler::logLine(recordOf({entryAt(0, offline('A')), entryAt(61000, offline('B'))})),
              QStringLiteral("Panel Offline. 07:08:09 06/05/2026 %1\n07:09:10 06/05/2026 %2")
                  .arg(offlineDetails, payloadBase(offline('B')).details().join(QStringLiteral(", "))));
    // With no entries the name and the body are both empty, and only the separator is left.
    EXPECT_EQ(LoggingEventHandler::logLine(SessionNotificationEventData()), QStringLiteral(". "));

    testing_support::LogCapture log;
    LoggingEventHandler().handleEvent(recordOf({entryAt(0, offline('A')), entryAt(1000, offline('B'))}));
    // The text has a line feed between its two entries, yet it counts as one captured line because
    // it was logged in one call.
    ASSERT_EQ(log.lines().size(), 1u) << "several entries, one log call";
    EXPECT_EQ(
        log.lines()[0],
        (LoggingEventHandler::logLine(recordOf({entryAt(0, offline('A')), entryAt(1000, offline('B'))})).toStdString() +
         "\n"));
}

// Records what it is handed, under a name, into a shared journal.
class RecordingHandler : public AbstractEventHandler
{
public:
    // Keeps a reference to the journal, which therefore has to outlive the handler. Several
    // handlers write to the same journal, so its order shows who was called first.
    RecordingHandler(QString name, std::vector<std::pair<QString, SessionNotificationEventData>> &journal)
        : m_name(std::move(name)), m_journal(journal)
    { }
    void handleEvent(const SessionNotificationEventData &record) override { m_journal.emplace_back(m_name, record); }

private:
    QString m_name;
    std::vector<std::pair<QString, SessionNotificationEventData>> &m_journal;
};

class EventDispatcherTest : public ::testing::Test
{
protected:
    void SetUp() override { archive = std::make_unique<SessionArchive>(); }
    void TearDown() override
    {
        // The dispatcher is destroyed while the archive it listens to still exists.
        dispatcher.reset();
        archive.reset();
    }

    // Passes ownership of the handlers to the dispatcher; their order in the vector is the order
    // in which the tests expect them to be called. Records stored before this call do not reach
    // the journal.
    void createDispatcher()
    {
        std::vector<std::unique_ptr<AbstractEventHandler>> handlers;
        handlers.push_back(std::make_unique<LoggingEventHandler>());
        handlers.push_back(std::make_unique<RecordingHandler>(QStringLiteral("first"), journal));
        handlers.push_back(std::make_unique<RecordingHandler>(QStringLiteral("second"), journal));
        dispatcher = std::make_unique<EventDispatcher>(
            std::make_unique<DatabaseWrapper::ArchiveInterface::ReadAccessor<SessionNotificationEventData>>(),
            std::move(handlers));
    }

    // Adds a copy of the record in a transaction of its own. Handlers of an existing dispatcher
    // have run by the time this returns, so tests can look at the journal directly, without an
    // event loop. The id is needed to remove the record later.
    Archive::ObjectId store(const SessionNotificationEventData &record)
    {
        auto transaction = writer.beginTransaction();
        const Archive::ObjectId id = transaction->add(SessionNotificationEventData(record));
        transaction->commit();
        return id;
    }

    std::unique_ptr<SessionArchive> archive;
    DatabaseWrapper::ArchiveInterface::WriteAccessor<SessionNotificationEventData> writer;
    std::vector<std::pair<QString, SessionNotificationEventData>> journal;
    std::unique_ptr<EventDispatcher> dispatcher;
};

TEST_F(EventDispatcherTest, EveryAddedRecordReachesEveryHandlerInOrder)
{
    store(recordOf({entryAt(0, boot(QStringLiteral("before")))}));
    // Starts before the dispatcher is created, so if the older record were handed on at creation,
    // its text would show up in this log.
    testing_support::LogCapture log;
    createDispatcher();
    EXPECT_TRUE(journal.empty()) << "a record stored before the dispatcher is not handed on";

    const SessionNotificationEventData record = recordOf({entryAt(0, offline('A')), entryAt(10, offline('B'))});
    store(record);
    // One record times two recording handlers; the logging handler leaves its trace in the log
    // instead.
    ASSERT_EQ(journal.size(), 2u);
    EXPECT_EQ(journal[0].first, QStringLiteral("first"));
    EXPECT_EQ(journal[1].first, QStringLiteral("second"));
    EXPECT_EQ(journal[0].second, record);
    EXPECT_EQ(journal[1].second, record);
    ASSERT_EQ(log.lines().size(), 1u) << "the logging handler ran first, once";
    EXPECT_FALSE(log.contains("before"));

    // The processor's stores reach the handlers before the store returns.
    EventProcessor processor(
        std::make_unique<DatabaseWrapper::ArchiveInterface::WriteAccessor<SessionNotificationEventData>>());
    processor.storeEvent(recordOf({entryAt(0, boot())}));
    // The two entries from before plus one for each recording handler.
    EXPECT_EQ(journal.size(), 4u);
}

TEST_F(EventDispatcherTest, SeveralAddedRecordsOfOneCommitAreAllHandedOn)
{
    createDispatcher();
    {
        auto transaction = writer.beginTransaction();
        transaction->add(recordOf({entryAt(0, boot(QStringLiteral("one")))}));
        transaction->add(recordOf({entryAt(0, boot(QStringLiteral("two")))}));
        transaction->commit();
    }
    // Two records times two recording handlers. Entries 0 and 1 belong to the first record and 2
    // and 3 to the second: a record goes through all handlers before the next one starts.
    ASSERT_EQ(journal.size(), 4u);
    EXPECT_EQ(std::get<ProcessorBootEventPayload>(journal[0].second.events[0].second).processorName,
              QStringLiteral("one"));
    EXPECT_EQ(std::get<ProcessorBootEventPayload>(journal[2].second.events[0].second).processorName,
              QStringLiteral("two"));
}

TEST_F(EventDispatcherTest, RemovedOrChangedRecordsAreLoggedAndIgnored)
{
    // Stored before the dispatcher exists, so adding it leaves no entry and the journal must still
    // be empty after the removal.
    const Archive::ObjectId id = store(recordOf({entryAt(0, boot())}));
    createDispatcher();
    testing_support::LogCapture log;
    {
        auto transaction = writer.beginTransaction();
        transaction->remove(id);
        transaction->commit();
    }
    EXPECT_TRUE(journal.empty());
    EXPECT_TRUE(log.contains("We do not support changing or removing events after initialisation")) << log.text();

    log.clear();
    // Built by hand and passed straight to the dispatcher, so that one change holds an added, a
    // changed and a removed record together.
    Archive::ArrayChange<SessionNotificationEventData> changes;
    auto record = std::make_shared<const SessionNotificationEventData>(recordOf({entryAt(0, boot())}));
    changes.added.push_back(record);
    changes.changed.push_back({5, record, record});
    changes.removed.push_back(record);
    dispatcher->onEventArrayChange(changes);
    EXPECT_TRUE(log.contains("Trap: 'changes.changed.size()' is TRUE")) << log.text();
    EXPECT_TRUE(log.contains("Trap: 'changes.removed.size()' is TRUE")) << log.text();
    // Only the added record counts, once for each of the two recording handlers; the traps are
    // logged and do not stop the dispatch.
    EXPECT_EQ(journal.size(), 2u) << "the added record is still handed on";
}

} // namespace
