// The notification settings' mirror in the session archive: written on commit through a write
// accessor; followed, adopted and saved through a read accessor while a client edits it; broken
// change sets ignored.

#include "appengine/notifications_settings/NotificationsSettings.h"

#include "session_archive/SessionAccessors.h"

#include "testing/LogCapture.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// Starts each test in the writing role: the settings hold a write accessor, their entry is in the
// archive, and mirror and working copy both contain the defaults.
class NotificationsSettingsMirrorTest : public ::testing::Test
{
protected:
    using Writer = DatabaseWrapper::ArchiveInterface::WriteAccessor<SessionNotificationsSettings>;
    using Reader = DatabaseWrapper::ArchiveInterface::ReadAccessor<SessionNotificationsSettings>;

    void SetUp() override
    {
        // The archive comes first because the accessors are built without being told which archive
        // to use. TearDown goes the other way round, so the settings and their accessor are gone
        // before the archive.
        archive = std::make_unique<SessionArchive>();
        settings = std::make_unique<NotificationsSettings>(path());
        settings->resetToDefaults();
        // Has to precede createSessionArchiveEntry(): without a write accessor no entry is made
        // and the id stays invalid.
        settings->setDatabaseWriteInterface(std::make_unique<Writer>());
        settings->createSessionArchiveEntry();
        // Kept apart from the settings object, so that the mirror can still be reached after a
        // test has moved from it.
        mirrorId = settings->sessionObjectId();
    }
    void TearDown() override
    {
        settings.reset();
        archive.reset();
    }

    QString path() const { return folder.filePath(QStringLiteral("notifications_settings.xml")); }

    NotificationsSettingsData mirror() const
    {
        const auto object = Reader().object(mirrorId);
        // A missing object gives empty data, which differs from the defaults, so a comparison
        // fails instead of reading through null.
        return object ? object->settings : NotificationsSettingsData();
    }

    // An edit of the mirror as a remote client's replica would commit it.
    void clientSets(Condition condition, std::chrono::seconds delay)
    {
        // Uses a writer of its own and goes past the settings object, which can learn of the edit
        // only through its read accessor.
        auto transaction = Writer().beginTransaction();
        transaction->modify(mirrorId, [&](const Archive::ObjectId &, SessionNotificationsSettings &object) {
            object.settings.notificationSettings[condition].notifyAfter = delay;
        });
        transaction->commit();
    }

    QTemporaryDir folder;
    std::unique_ptr<SessionArchive> archive;
    std::unique_ptr<NotificationsSettings> settings;
    quint32 mirrorId = NotificationsSettings::InvalidSessionObjectId;
};

TEST_F(NotificationsSettingsMirrorTest, CommitWritesTheMirror)
{
    ASSERT_NE(settings->sessionObjectId(), NotificationsSettings::InvalidSessionObjectId);
    EXPECT_EQ(mirror(), settings->data());
    settings->setNotifyAfter(30s, Condition::PanelOffline);
    EXPECT_NE(mirror(), settings->data()) << "an edit alone stays in the working copy";
    settings->commit();
    EXPECT_EQ(mirror(), settings->data());
}

TEST_F(NotificationsSettingsMirrorTest, WhileAClientIsConnectedItsEditsAreAdoptedAndSaved)
{
    // The roles are swapped: while the client edits, the settings only follow the mirror and do
    // not write it.
    settings->setDatabaseWriteInterface(nullptr);
    settings->setDatabaseReadInterface(std::make_unique<Reader>());
    // Connected after SetUp, so the change made by resetToDefaults() is not counted.
    QSignalSpy changed(settings.get(), &NotificationsSettings::changed);
    clientSets(Condition::DeviceError, 45s);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(settings->notifyAfter(Condition::DeviceError), std::optional<std::chrono::seconds>(45s));
    auto [saved, messages] = NotificationsSettings::load(path());
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(saved.data(), settings->data()) << "the adopted settings were saved";

    // A move hands the subscription on.
    NotificationsSettings moved(std::move(*settings));
    clientSets(Condition::DeviceError, 50s);
    EXPECT_EQ(moved.notifyAfter(Condition::DeviceError), std::optional<std::chrono::seconds>(50s));

    // And back: the unit's commits write the mirror again, the mirror's edits are no longer
    // followed.
    moved.setDatabaseReadInterface(nullptr);
    moved.setDatabaseWriteInterface(std::make_unique<Writer>());
    clientSets(Condition::DeviceError, 55s);
    EXPECT_EQ(moved.notifyAfter(Condition::DeviceError), std::optional<std::chrono::seconds>(50s));
    moved.setNotifyAfter(20s, Condition::PanelOffline);
    moved.commit();
    // The mirror held the client's 55 s until this commit. It must now show the unit's 50 s again,
    // together with the 20 s for Panel Offline.
    EXPECT_EQ(Reader().object(moved.sessionObjectId())->settings, moved.data());
}

TEST_F(NotificationsSettingsMirrorTest, ChangeSetsOtherThanOneModificationAreLoggedAndIgnored)
{
    settings->setDatabaseReadInterface(std::make_unique<Reader>());
    const NotificationsSettingsData before = settings->data();
    testing_support::LogCapture log;
    {
        // This removal travels through the archive and reaches the settings by their subscription.
        // The change sets below are handed to the slot directly.
        auto transaction = Writer().beginTransaction();
        transaction->remove(settings->sessionObjectId());
        transaction->commit();
    }
    EXPECT_TRUE(log.contains("We do not support adding or removing notifications settings.")) << log.text();

    // Empty data, unlike the defaults the settings hold, so adopting it by mistake would show in
    // the last comparison.
    auto object = std::make_shared<const SessionNotificationsSettings>(NotificationsSettingsData());
    Archive::ArrayChange<SessionNotificationsSettings> changes;
    changes.changed = {{0, object, object}, {1, object, object}};
    settings->onSessionSettingsChanged(changes);
    EXPECT_TRUE(log.contains("Trap: 'changes.changed.size() > 1' is TRUE")) << log.text();
    // Cut back to one modification, which alone would be acceptable, so that the added object is
    // the only reason for refusal. The same is done before the check for removed objects.
    changes.changed.resize(1);
    changes.added.push_back(object);
    settings->onSessionSettingsChanged(changes);
    EXPECT_TRUE(log.contains("Trap: 'changes.added.size()' is TRUE")) << log.text();
    changes.added.clear();
    changes.removed.push_back(object);
    settings->onSessionSettingsChanged(changes);
    EXPECT_TRUE(log.contains("Trap: 'changes.removed.size()' is TRUE")) << log.text();
    EXPECT_EQ(settings->data(), before);
}

TEST(NotificationsSettingsMirrorWithoutAccessorTest, NothingIsWrittenWithoutAWriteAccessor)
{
    // There is no SessionArchive here at all, and the settings have no file path either.
    NotificationsSettings settings;
    settings.createSessionArchiveEntry();
    EXPECT_EQ(settings.sessionObjectId(), NotificationsSettings::InvalidSessionObjectId);
    settings.writeToSessionArchive(); // no archive, no accessor: nothing happens
}

} // namespace
