#pragma once
// The content of the replication tests' databases, shared by the tests, the peer program of the
// two-process test and the benchmarks: the array table, the settings, edits of one transaction
// and a one-string description of every committed slot.

#include "../../archive/tests/ProbeObject.h"

#include "archive/Archive.h"
#include "archive/ArchiveException.h"
#include "archive/Array.h"
#include "archive/Database.h"
#include "archive/EditTransaction.h"

#include <QStringList>
#include <QtEndian>

#include <atomic>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace comm_test {

using archive_test::ProbeObject;

// Array 1: content with room for ids beyond 16 bits; 2: run-time state; 3: small.
constexpr Archive::ArrayId ContentArray = 1;
constexpr Archive::ArrayId StateArray = 2;
constexpr Archive::ArrayId SmallArray = 3;

inline std::vector<Archive::ArrayDefinition> replicaTable(uint64_t smallCapacity = 3)
{
    return {
        {ContentArray, 0x80000000u, QStringLiteral("content"), 70000},
        {StateArray, 0x3FFFFFFFu, QStringLiteral("state"), 100},
        {SmallArray, 0x80000001u, QStringLiteral("small"), smallCapacity},
        {Archive::ArrayDefinition::EndOfTable, 0, QString(), 0},
    };
}

inline Archive::DatabaseSettings replicaSettings()
{
    Archive::DatabaseSettings settings;
    settings.name = QStringLiteral("replica");
    settings.binary = true;
    settings.binarySuffix = QStringLiteral("bin");
    settings.textSuffix = QStringLiteral("txt");
    settings.streamVersion = 502;
    return settings;
}

// Polls until the condition holds; false after timeoutMs (by default only a bound against a hang,
// generous for a loaded machine).
inline bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 30000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// The kind of a whole message, -1 when it is too short.
inline int64_t kindOf(const QByteArray &message)
{
    if (message.size() < 20)
        return -1;
    return qFromBigEndian<quint32>(reinterpret_cast<const uchar *>(message.constData()) + 16);
}

// Every committed slot of a database as "array:index=value/name@sequence", one string per
// database, so that a failed comparison shows both replicas whole.
inline QString describeDatabase(Archive::DatabaseId databaseId)
{
    Archive::Database &db = Archive::database(databaseId);
    std::lock_guard<RecursiveMutex> read(db.readLock());
    QStringList described;
    for (Archive::ArrayId arrayId : db.arrayOrder()) {
        const Archive::Array &array = db.array(arrayId);
        for (size_t index = 0; index < array.slotCount(); ++index) {
            const Archive::ConstObjectPtr slot = array.slot(Archive::ObjectId(index));
            if (!slot)
                continue;
            const ProbeObject *probe = slot.as<ProbeObject>();
            described << QStringLiteral("%1:%2=%3/%4@%5")
                             .arg(arrayId)
                             .arg(index)
                             .arg(probe ? probe->value : -1)
                             .arg(probe ? probe->name : QString())
                             .arg(slot.sequence());
        }
    }
    return described.join(QLatin1Char(' '));
}

inline std::vector<std::pair<Archive::ArrayId, uint32_t>> checksumsOf(Archive::DatabaseId databaseId)
{
    std::vector<std::pair<Archive::ArrayId, uint32_t>> checksums;
    Archive::database(databaseId).arrayChecksums(checksums);
    return checksums;
}

// One edit transaction on a database.
inline void edit(Archive::DatabaseId databaseId, const std::function<void()> &changes)
{
    Archive::EditTransaction transaction(databaseId);
    changes();
    transaction.commit();
}

inline Archive::ObjectId addProbe(Archive::DatabaseId databaseId, qint32 value, Archive::ArrayId arrayId = ContentArray,
                                  Archive::ObjectId id = Archive::INVALID_OBJECT)
{
    edit(databaseId,
         [&] { Archive::addObject(arrayId, id, Archive::ObjectPtr(archive_test::probe(value)), databaseId); });
    return id;
}

inline void setProbe(Archive::DatabaseId databaseId, Archive::ObjectId id, qint32 value,
                     Archive::ArrayId arrayId = ContentArray)
{
    edit(databaseId, [&] {
        Archive::ObjectPtr object = Archive::editObject(arrayId, id, databaseId);
        object.as<ProbeObject>()->value = value;
    });
}

inline void removeProbe(Archive::DatabaseId databaseId, Archive::ObjectId id, Archive::ArrayId arrayId = ContentArray)
{
    edit(databaseId, [&] { Archive::removeObject(arrayId, Archive::getObject(arrayId, id, databaseId), databaseId); });
}

// Commits on one side as fast as it can, changing a few objects in turn, until stopped. A writer
// given mayCommit waits while it says no, as a writer on a real link waits while its socket's
// buffers are full. A commit refused because a peer's change reached the slot between the edit
// and the commit is tried again with the next value, as the application's edits are: the refusal
// is counted, and lastValues holds what was committed last to each object.
class Writer
{
public:
    Writer(Archive::DatabaseId databaseId, std::vector<Archive::ObjectId> ids, std::function<bool()> mayCommit = {})
        : m_databaseId(databaseId),
          m_ids(std::move(ids)),
          m_mayCommit(std::move(mayCommit)),
          m_thread([this] { run(); })
    { }
    ~Writer() { stop(); }
    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    int commits() const { return m_commits.load(); }
    int refusedCommits() const { return m_refused.load(); }
    // Only once stopped: the value committed last to each object, in the order of the ids.
    const std::vector<qint32> &lastValues() const { return m_lastValues; }
    // Only once stopped: the first error other than a refused commit, empty when none.
    const std::string &error() const { return m_error; }

private:
    void run()
    {
        m_lastValues.assign(m_ids.size(), 0);
        for (qint32 value = 100; !m_stop.load(); ++value) {
            while (m_mayCommit && !m_mayCommit() && !m_stop.load())
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            const size_t index = size_t(value) % m_ids.size();
            try {
                setProbe(m_databaseId, m_ids[index], value);
                m_lastValues[index] = value;
                ++m_commits;
            } catch (const Archive::archive_exception &error) {
                if (error.code() != Archive::CommitFailure) {
                    m_error = error.what();
                    return;
                }
                ++m_refused;
            }
        }
    }
    Archive::DatabaseId m_databaseId;
    std::vector<Archive::ObjectId> m_ids;
    std::function<bool()> m_mayCommit;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_commits{0};
    std::atomic<int> m_refused{0};
    std::vector<qint32> m_lastValues;
    std::string m_error;
    std::thread m_thread;
};

} // namespace comm_test
