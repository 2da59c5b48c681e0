/*
 * Creates the in-memory session database, gives it its UUID and deletes it again at the end. The
 * constructor takes settings and array table from one shared description and puts the current
 * database id back if creation changed it. The id it stores then steers the rest: the destructor
 * deletes only under the fixed id, the replication callback compares against it, and the pull task
 * gets a copy.
 */
#include "session_archive/SessionArchiveInternals.h"

#include "session_archive/SessionArchive.h"
#include "session_archive/SessionArchiveClasses.h"

#include "archive/Archive.h"
#include "comm/Synchro.h"
#include "vortan_core/Log.h"

#include <QThreadPool>
#include <QtConcurrent>

#include <vector>

namespace {

// The source named in this component's internal error reports.
constexpr const char *SourcePath = "src/zentavo_session_data/internals/session_archive_internals";
constexpr int PullTimeoutMs = 10000;
// Run-time state: never saved, never marking the database modified.
constexpr uint32_t RunTimeStateFormat = 0x3FFFFFFF;

struct SessionArchiveDescription
{
    Archive::DatabaseSettings settings;
    std::vector<Archive::ArrayDefinition> table;
};

const SessionArchiveDescription &sessionArchiveDescription()
{
    // Built by the lambda at the first call and shared afterwards; the language makes this
    // initialisation thread-safe.
    static const SessionArchiveDescription description = [] {
        SessionArchiveDescription built;
        built.settings.name = QStringLiteral("SessionArchive");
        built.settings.singleFile = true;
        built.settings.binary = true;
        built.settings.binarySuffix = QStringLiteral(".msa");
        built.settings.textSuffix = QStringLiteral(".msat");
        built.settings.indexFileName = QStringLiteral("session_archive_detail");
        built.settings.streamVersion = 0;
        // Both delays are off, as the database is held in memory only and has nothing to save.
        built.settings.autoSaveDelayMs = Archive::DatabaseSettings::AutoSaveOff;
        built.settings.autoSaveMaxDelayMs = Archive::DatabaseSettings::AutoSaveOff;
        built.settings.safeWrite = true;
        // Each row gives array id, format, an empty name and the capacity. The EndOfTable row
        // closes the table, so a new array goes above it.
        built.table = {
            {SessionArchive::Detail::fixtureLibraryArray, RunTimeStateFormat, QString(), 1},
            {SessionArchive::Detail::notificationEventsArray, RunTimeStateFormat, QString(), 65535},
            {SessionArchive::Detail::notificationSettingsArray, RunTimeStateFormat, QString(), 1},
            {Archive::ArrayDefinition::EndOfTable, 0, QString(), 0},
        };
        return built;
    }();
    return description;
}

// The records are registered before main runs whenever the archive is linked in.
const bool classesRegistered = (registerSessionArchiveClasses(), true);

} // namespace

SessionArchiveInternals::SessionArchiveInternals(const std::optional<QUuid> &uuid)
{
    (void)classesRegistered;
    // Read before the creation, which may change the current id; afterwards it would be too late
    // to know what to restore.
    const Archive::DatabaseId previous = Archive::currentDatabaseId();
    const SessionArchiveDescription &description = sessionArchiveDescription();
    m_databaseId = Archive::createDatabase(description.settings, description.table, SessionArchive::Detail::databaseId);
    // The stored id is the one actually returned. If it differs from 65000, the destructor leaves
    // that database alone.
    if (m_databaseId != SessionArchive::Detail::databaseId)
        reportInternalError("Logic error: 'databaseId == SessionArchive::Detail::databaseId' is FALSE", __LINE__,
                            SourcePath);
    // The first database of the process becomes current; the session archive must not.
    if (Archive::currentDatabaseId() != previous)
        Archive::setCurrentDatabaseId(previous);
    // A UUID that is passed in is used as it is, even a null one; only a missing optional brings a
    // random one. A client's replica depends on this to carry the unit's UUID.
    Archive::setDatabaseUuid(uuid ? *uuid : QUuid::createUuid(), m_databaseId);
}

SessionArchiveInternals::~SessionArchiveInternals()
{
    if (m_databaseId != SessionArchive::Detail::databaseId)
        return;
    // A destructor must not let an exception out, as that would end the program, so a failed
    // deletion is only logged.
    try {
        Archive::clearDatabase(m_databaseId);
        Archive::destroyDatabase(m_databaseId);
    } catch (const std::exception &error) {
        logMessage(LogPriorities::Error, "Session archive not deleted: %s", error.what());
    }
}

void SessionArchiveInternals::onRemoteEdit(uint32_t databaseId, const Comm::ChangeMap &, Comm::RemoteEvent,
                                           const QVariant &)
{
    if (databaseId != m_databaseId)
        reportFatalError("Assert: 'dbId == databaseId.untyped()' is FALSE", __LINE__, SourcePath);
    logMessage(LogPriorities::Debug, "RemoteEdit to session archive occurred");
}

QFuture<int> SessionArchiveInternals::pullRemoteData(const QVariant &peer)
{
    // The task works on copies of the id and the peer and never touches this object, but the
    // database behind the id must still exist while it runs.
    const Archive::DatabaseId databaseId = m_databaseId;
    return QtConcurrent::run(QThreadPool::globalInstance(),
                             [databaseId, peer] { return Comm::synchroniseDatabase(PullTimeoutMs, peer, databaseId); });
}
