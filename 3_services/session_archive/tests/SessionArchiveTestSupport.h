#pragma once
// Shared by the session archive tests and their peer program (a client's replica in a process of
// its own, since one process holds one database 65000): one-line descriptions of the committed
// objects, and edits of each array in one transaction.

#include "session_archive/SessionArchive.h"
#include "session_archive/SessionFixtureLibraryData.h"
#include "session_archive/SessionNotificationEventData.h"
#include "session_archive/SessionNotificationsSettings.h"

#include "archive/Archive.h"
#include "archive/Array.h"
#include "archive/BinaryOutStream.h"
#include "archive/Database.h"
#include "archive/EditTransaction.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QStringList>

#include <functional>
#include <memory>

namespace session_archive_test {

constexpr Archive::DatabaseId ArchiveId = SessionArchive::Detail::databaseId;

inline QByteArray objectBytes(const Archive::ObjectBase &object)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    BinaryOutStream out(InStream::NewestVersion);
    out.setDevice(&buffer);
    object.write(out);
    return bytes;
}

// Every committed object as "array:id=<type>/<digest of its bytes>", arrays in order.
inline QString describeArchive()
{
    Archive::Database &db = Archive::database(ArchiveId);
    std::lock_guard<RecursiveMutex> read(db.readLock());
    QStringList described;
    for (Archive::ArrayId arrayId : db.arrayOrder()) {
        const Archive::Array &array = db.array(arrayId);
        for (size_t index = 0; index < array.slotCount(); ++index) {
            const Archive::ConstObjectPtr slot = array.slot(Archive::ObjectId(index));
            if (!slot)
                continue;
            const QByteArray digest = QCryptographicHash::hash(objectBytes(*slot.get()), QCryptographicHash::Md5);
            described << QStringLiteral("%1:%2=%3/%4")
                             .arg(arrayId)
                             .arg(index)
                             .arg(slot.get()->typeId())
                             .arg(QString::fromLatin1(digest.toHex().left(8)));
        }
    }
    return described.join(QLatin1Char(' '));
}

inline void editArchive(const std::function<void()> &changes)
{
    Archive::EditTransaction transaction(ArchiveId);
    changes();
    transaction.commit();
}

inline Archive::ObjectId addObject(Archive::ArrayId arrayId, std::unique_ptr<Archive::ObjectBase> object)
{
    Archive::ObjectId id = Archive::INVALID_OBJECT;
    editArchive([&] { Archive::addObject(arrayId, id, Archive::ObjectPtr(std::move(object)), ArchiveId); });
    return id;
}

// Changes the object of the array (adding one when it is empty) so that its bytes change: a pack
// order entry, a stored event, a recipient.
inline void changeArray(Archive::ArrayId arrayId, const QString &mark)
{
    if (arrayId == SessionArchive::Detail::notificationEventsArray) {
        addObject(arrayId,
                  std::make_unique<SessionNotificationEventData>(QDateTime::currentDateTimeUtc(),
                                                                 TestNotificationEventPayload()));
        return;
    }
    if (Archive::objectCount(arrayId, ArchiveId) == 0) {
        if (arrayId == SessionArchive::Detail::fixtureLibraryArray)
            addObject(arrayId, std::make_unique<SessionFixtureLibraryData>());
        else
            addObject(arrayId, std::make_unique<SessionNotificationsSettings>());
    }
    editArchive([&] {
        Archive::ObjectPtr object = Archive::editObject(arrayId, 0, ArchiveId);
        if (auto *library = object.as<SessionFixtureLibraryData>())
            library->packOrder.push_back(FixturePack::Id(QUuid::createUuid(), quint32(mark.size()), 0));
        else if (auto *settings = object.as<SessionNotificationsSettings>())
            settings->settings.emailSettings.push_back({QStringLiteral("smtp"), mark + QStringLiteral("@a.b"), {}});
    });
}

} // namespace session_archive_test
