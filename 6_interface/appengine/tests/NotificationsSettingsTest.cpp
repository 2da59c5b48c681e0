/*
 * Exercises the settings object itself: its defaults, the entry of each condition, adopting and
 * moving whole sets, and adding, finding, removing and editing recipients. Setters and recipient
 * edits change only the working data. resetToDefaults() and adoptSettings() emit `changed` when
 * the data really differ, and commit() saves the file and emits `committed`. A recorder collects
 * the `changed` signals, and the recipients are flattened to texts for comparison. The larger
 * tests run through tables and build a new object for each row, so no row depends on another.
 */
#include "appengine/notifications_settings/NotificationsSettings.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace std::chrono_literals;
using ErrorType = NotificationsSettings::ErrorType;

// Every emission of `changed`, with its two values.
struct ChangeRecorder
{
    // The lambda keeps the address of this recorder and the connection has no context object. The
    // recorder must therefore not be copied or moved, and no `changed` may be emitted after it is
    // gone.
    explicit ChangeRecorder(NotificationsSettings &settings)
    {
        QObject::connect(&settings, &NotificationsSettings::changed,
                         [this](const NotificationsSettingsData &oldData, const NotificationsSettingsData &newData) {
                             // Both values are copied, since the references need not outlive the
                             // signal.
                             changes.push_back({oldData, newData});
                         });
    }
    std::vector<std::pair<NotificationsSettingsData, NotificationsSettingsData>> changes;
};

// Nothing is checked here, so empty and ill-formed recipients can be built as well. No condition
// is enabled.
EmailSettings recipient(const char *server, const char *address)
{
    return EmailSettings{QString::fromUtf8(server), QString::fromUtf8(address), {}};
}

// The recipients as "server/address" texts, so that one failure shows the whole list.
QStringList recipients(const NotificationsSettings &settings)
{
    QStringList texts;
    for (const EmailSettings &entry : settings.data().emailSettings)
        texts << entry.smtpServer + QLatin1Char('/') + entry.address;
    return texts;
}

TEST(NotificationsSettingsTest, DefaultsAfterAReset)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("notifications_settings.xml"));
    NotificationsSettings settings(path);
    ChangeRecorder recorder(settings);
    settings.resetToDefaults();

    // One signal covers the whole reset, from empty data to the full defaults, and not one for
    // each condition.
    ASSERT_EQ(recorder.changes.size(), 1u);
    EXPECT_EQ(recorder.changes[0].first, NotificationsSettingsData());
    EXPECT_EQ(recorder.changes[0].second, settings.data());
    // The reset writes the file by itself; no commit() was called.
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_TRUE(settings.data().emailSettings.empty());
    ASSERT_EQ(settings.data().notificationSettings.size(), 10u);
    // Value 10 is the test notification. It gets no entry, yet the getters can still be asked
    // about it and answer false and no delay.
    for (int value = 0; value <= 10; ++value) {
        const Condition condition = Condition(value);
        SCOPED_TRACE(value);
        EXPECT_EQ(settings.hasNotificationSetting(condition), value != 10);
        EXPECT_FALSE(settings.notifyOnErrorCleared(condition));
        EXPECT_EQ(settings.notifyAfter(condition),
                  isNotificationConditionTimeBased(condition) ? std::optional(5s) : std::nullopt);
    }

    // A second reset changes nothing and writes nothing.
    QFile::remove(path);
    // The file was deleted just before, so a needless write would bring it back.
    settings.resetToDefaults();
    EXPECT_EQ(recorder.changes.size(), 1u);
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST(NotificationsSettingsTest, Normalise)
{
    NotificationsSettings settings;
    // Set on purpose with valid values: normalise() has to drop this entry whatever it contains.
    settings.setNotificationSetting(Condition::TestNotification, {10s, true});
    settings.setNotifyAfter(30s, Condition::DeviceError);
    settings.setNotifyOnErrorCleared(true, Condition::ProcessorFanFailure);
    // A delay of 0 s is a value that was set, not a missing one, so it must not be replaced by the
    // default of 5 s.
    settings.setNotifyAfter(0s, Condition::ActiveVideoSourceLost);
    settings.normalise();

    EXPECT_FALSE(settings.hasNotificationSetting(Condition::TestNotification));
    EXPECT_EQ(settings.notifyAfter(Condition::DeviceError), 30s);
    EXPECT_EQ(settings.notifyAfter(Condition::ActiveVideoSourceLost), 0s);
    EXPECT_EQ(settings.notifyAfter(Condition::PanelOffline), 5s);
    // Only the flag was set before. The missing delay is filled in and the flag stays as it was.
    EXPECT_EQ(settings.notifyAfter(Condition::ProcessorFanFailure), 5s);
    EXPECT_TRUE(settings.notifyOnErrorCleared(Condition::ProcessorFanFailure));
    // Failover is not time-based, so its new entry gets no delay.
    EXPECT_EQ(settings.notifyAfter(Condition::Failover), std::nullopt);
    // Three of the entries set above remain, the test notification is gone, and seven missing
    // conditions were added.
    EXPECT_EQ(settings.data().notificationSettings.size(), 10u);
}

TEST(NotificationsSettingsTest, ConditionEntries)
{
    NotificationsSettings settings;
    // Asking about a condition without an entry is allowed: the getters answer with no delay and
    // false.
    EXPECT_FALSE(settings.hasNotificationSetting(Condition::PanelOffline));
    EXPECT_EQ(settings.notifyAfter(Condition::PanelOffline), std::nullopt);
    EXPECT_FALSE(settings.notifyOnErrorCleared(Condition::PanelOffline));
    settings.setNotifyOnErrorCleared(true, Condition::PanelOffline);
    EXPECT_TRUE(settings.hasNotificationSetting(Condition::PanelOffline));
    // The setter created the entry but left the delay open, even though Panel Offline is
    // time-based. The default comes only with normalise().
    EXPECT_EQ(settings.notifyAfter(Condition::PanelOffline), std::nullopt);
    settings.setNotifyAfter(12s, Condition::PanelOffline);
    // The second setter completes the existing entry and keeps the flag.
    EXPECT_EQ(settings.data().notificationSettings.at(Condition::PanelOffline),
              (NotificationConditionSettings{12s, true}));

    EXPECT_EQ(NotificationsSettings::conditionAt(0), Condition::ProcessorBoot);
    EXPECT_EQ(NotificationsSettings::conditionAt(10), Condition::TestNotification);
    // Indexes run from 0 to 10. Anything outside gives no condition rather than an invalid enum
    // value.
    EXPECT_EQ(NotificationsSettings::conditionAt(11), std::nullopt);
    EXPECT_EQ(NotificationsSettings::conditionAt(-1), std::nullopt);
    EXPECT_EQ(NotificationsSettings::conditionDisplayName(Condition::DeviceError), "Device Error Event");
}

TEST(NotificationsSettingsTest, AdoptingSettings)
{
    NotificationsSettings settings;
    settings.setNotifyAfter(7s, Condition::PanelOffline);
    ChangeRecorder recorder(settings);

    NotificationsSettings same;
    same.setNotifyAfter(7s, Condition::PanelOffline);
    // Equal data in a different object count as no change: the answer is false and no signal is
    // sent.
    EXPECT_FALSE(settings.adoptSettings(same));
    EXPECT_TRUE(recorder.changes.empty());

    NotificationsSettings other;
    other.addEmailSettings(recipient("smtp", "ops@example.com"));
    // Both copies have to be taken before the call, because adoptSettings() changes its argument
    // as well.
    const NotificationsSettingsData before = settings.data();
    const NotificationsSettingsData after = other.data();
    EXPECT_TRUE(settings.adoptSettings(other));
    ASSERT_EQ(recorder.changes.size(), 1u);
    EXPECT_EQ(recorder.changes[0].first, before);
    EXPECT_EQ(recorder.changes[0].second, after);
    EXPECT_EQ(settings.data(), after);
    EXPECT_EQ(other.data(), before); // the two were swapped
}

TEST(NotificationsSettingsTest, CommitSavesAndAnnounces)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("notifications_settings.xml"));
    NotificationsSettings settings(path);
    int committed = 0;
    QObject::connect(&settings, &NotificationsSettings::committed, [&committed] { ++committed; });
    settings.addEmailSettings(recipient("smtp", "ops@example.com"));
    settings.commit();
    EXPECT_EQ(committed, 1);
    auto [loaded, messages] = NotificationsSettings::load(path);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    EXPECT_EQ(recipients(loaded), QStringList({"smtp/ops@example.com"}));
    // Without a write accessor commit() still saves the file, but no entry is made in the session
    // archive.
    EXPECT_EQ(settings.sessionObjectId(), NotificationsSettings::InvalidSessionObjectId);
}

TEST(NotificationsSettingsTest, MovingHandsOverEverything)
{
    // The folder need not exist: nothing is committed here, so the path is only carried along as
    // text.
    NotificationsSettings source(QStringLiteral("/somewhere/notifications_settings.xml"));
    source.addEmailSettings(recipient("smtp", "ops@example.com"));
    source.setNotifyAfter(9s, Condition::PanelOffline);
    const NotificationsSettingsData data = source.data();
    NotificationsSettings moved(std::move(source));
    EXPECT_EQ(moved.data(), data);
    EXPECT_EQ(moved.filePath(), "/somewhere/notifications_settings.xml");
    // The source is read after the move on purpose: it must be left empty and not merely
    // unspecified.
    EXPECT_EQ(source.data(), NotificationsSettingsData());
    EXPECT_EQ(moved.parent(), nullptr);
    // The type has to be known to Qt by this name, which queued connections need to copy the
    // arguments of a signal.
    EXPECT_NE(QMetaType::type("NotificationsSettingsData"), int(QMetaType::UnknownType));
}

TEST(NotificationsSettingsTest, AddingRecipients)
{
    const struct
    {
        const char *what;
        std::vector<EmailSettings> added;
        // One answer for each added recipient, in the same order. No value means it was added.
        // Without an @ there is no place for the suffix, so the copy stays a duplicate and is
        // refused with AlreadyExists.
        std::vector<std::optional<ErrorType>> answers;
        // The list in its stored order, since the place of a renamed copy is part of what is
        // checked.
        QStringList result;
    } cases[] = {
        {"twice: the copy follows with _1",
         {recipient("S", "a@x.com"), recipient("S", "a@x.com")},
         {std::nullopt, std::nullopt},
         {"S/a@x.com", "S/a_1@x.com"}},
        {"three times: _2 goes directly after the first",
         {recipient("S", "a@x.com"), recipient("S", "a@x.com"), recipient("S", "a@x.com")},
         {std::nullopt, std::nullopt, std::nullopt},
         {"S/a@x.com", "S/a_2@x.com", "S/a_1@x.com"}},
        {"a copy of a later entry goes after that entry",
         {recipient("S", "a@x.com"), recipient("S", "b@x.com"), recipient("S", "a@x.com"), recipient("S", "b@x.com")},
         {std::nullopt, std::nullopt, std::nullopt, std::nullopt},
         {"S/a@x.com", "S/a_1@x.com", "S/b@x.com", "S/b_1@x.com"}},
        {"the same address on another server",
         {recipient("S", "a@x.com"), recipient("T", "a@x.com")},
         {std::nullopt, std::nullopt},
         {"S/a@x.com", "T/a@x.com"}},
        {"every @ of the address is renamed",
         {recipient("S", "a@b@x.com"), recipient("S", "a@b@x.com")},
         {std::nullopt, std::nullopt},
         {"S/a@b@x.com", "S/a_1@b_1@x.com"}},
        {"an address without @ cannot be renamed",
         {recipient("", ""), recipient("", ""), recipient("S", "ops"), recipient("S", "ops")},
         {std::nullopt, ErrorType::AlreadyExists, std::nullopt, ErrorType::AlreadyExists},
         {"/", "S/ops"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        NotificationsSettings settings;
        ChangeRecorder recorder(settings);
        for (size_t i = 0; i < c.added.size(); ++i)
            EXPECT_EQ(settings.addEmailSettings(c.added[i]), c.answers[i]) << i;
        EXPECT_EQ(recipients(settings), c.result);
        // Adding alone sends no `changed`, whether the recipient was taken as it is, renamed or
        // refused.
        EXPECT_TRUE(recorder.changes.empty());
    }
}

TEST(NotificationsSettingsTest, FindingAndRemovingRecipients)
{
    NotificationsSettings settings;
    for (const char *address : {"a@x.com", "b@x.com", "c@x.com"})
        settings.addEmailSettings(recipient("S", address));
    EXPECT_EQ(settings.emailSettingsAt(1)->address, "b@x.com");
    EXPECT_EQ(settings.emailSettingsAt(3), nullptr);
    EXPECT_EQ(settings.emailSettingsAt(-1), nullptr);
    // Compares pointers: the search returns the stored entry itself and not a copy of it.
    EXPECT_EQ(settings.findEmailSettings(QStringLiteral("S"), QStringLiteral("c@x.com")), settings.emailSettingsAt(2));
    EXPECT_EQ(settings.findEmailSettings(QStringLiteral("T"), QStringLiteral("c@x.com")), nullptr);
    EXPECT_TRUE(settings.containsEmailSettings(recipient("S", "b@x.com")));
    // The second argument is an index to leave out, not one to start from. The entry for b is at
    // index 1, so skipping 1 finds nothing while skipping 0 still finds it.
    EXPECT_FALSE(settings.containsEmailSettings(recipient("S", "b@x.com"), 1));
    EXPECT_TRUE(settings.containsEmailSettings(recipient("S", "b@x.com"), 0));

    // The range is half open: first is removed and last is not, so {1, 2} takes away only b and
    // {0, 3} all three. An empty or reversed range, or one that reaches outside the list, removes
    // nothing at all; {0, 4} is not cut down to the three entries.
    const struct
    {
        int first;
        int last;
        QStringList result;
    } removals[] = {
        {1, 1, {"S/a@x.com", "S/b@x.com", "S/c@x.com"}},
        {2, 1, {"S/a@x.com", "S/b@x.com", "S/c@x.com"}},
        {-1, 1, {"S/a@x.com", "S/b@x.com", "S/c@x.com"}},
        {0, 4, {"S/a@x.com", "S/b@x.com", "S/c@x.com"}},
        {1, 2, {"S/a@x.com", "S/c@x.com"}},
        {2, 3, {"S/a@x.com", "S/b@x.com"}},
        {3, 3, {"S/a@x.com", "S/b@x.com", "S/c@x.com"}},
        {0, 3, {}},
    };
    for (const auto &r : removals) {
        SCOPED_TRACE(std::to_string(r.first) + ".." + std::to_string(r.last));
        // The settings are a QObject and cannot be copied, so the list is built again entry by
        // entry. The addresses differ, so none is renamed on the way.
        NotificationsSettings copy;
        for (const EmailSettings &entry : settings.data().emailSettings)
            copy.addEmailSettings(entry);
        copy.removeEmailSettings(r.first, r.last);
        EXPECT_EQ(recipients(copy), r.result);
    }
    NotificationsSettings empty;
    // An empty range on an empty list must be harmless too.
    empty.removeEmailSettings(0, 0);
    EXPECT_EQ(empty.emailSettingsCount(), 0);
}

TEST(NotificationsSettingsTest, EditingRecipients)
{
    const struct
    {
        const char *what;
        bool server; // edits the server, else the address
        const char *value;
        // No value means the edit was accepted.
        std::optional<ErrorType> answer;
    } cases[] = {
        {"one dot in the local part", false, "first.last@example.com", std::nullopt},
        {"three-part domain", false, "ops@mail.example.com", std::nullopt},
        {"hyphen in the local part", false, "ops-team@example.com", std::nullopt},
        {"hyphen in the domain", false, "ops@ex-ample.com", std::nullopt},
        {"plus sign in the local part", false, "ops+tag@example.com", std::nullopt},
        {"line break in the address", false, "ops@example.com\r\nRCPT", ErrorType::InvalidFormat},
        {"second at sign", false, "ops@x@example.com", ErrorType::InvalidFormat},
        {"domain without a dot", false, "ops@example", ErrorType::InvalidFormat},
        {"surrounding blanks", false, " ops2@example.com", ErrorType::InvalidFormat},
        {"empty", false, "", ErrorType::Empty},
        {"the address of the other entry", false, "b@example.com", ErrorType::AlreadyExists},
        {"the address it already has", false, "a@example.com", ErrorType::AlreadyExists},
        {"another server", true, "smtp2", std::nullopt},
        {"the server it already has", true, "smtp", ErrorType::AlreadyExists},
        {"empty server", true, "", ErrorType::Empty},
        {"line break in the server", true, "smtp\r\nQUIT", ErrorType::InvalidFormat},
        {"the server of the same address elsewhere", true, "other", ErrorType::AlreadyExists},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        NotificationsSettings settings;
        settings.addEmailSettings(recipient("smtp", "a@example.com"));
        settings.addEmailSettings(recipient("smtp", "b@example.com"));
        settings.addEmailSettings(recipient("other", "a@example.com"));
        const NotificationsSettingsData before = settings.data();
        // A copy, because the setters look up the entry to edit by its contents, and a reference
        // would point into the list that is being edited.
        const EmailSettings entry = *settings.emailSettingsAt(0);
        const QString value = QString::fromUtf8(c.value);
        const std::optional<ErrorType> answer =
            c.server ? settings.setSmtpServer(entry, value) : settings.setEmailAddress(entry, value);
        EXPECT_EQ(answer, c.answer);
        if (answer) {
            // A refused edit must leave the whole list as it was, not only the entry concerned.
            EXPECT_EQ(settings.data(), before);
        } else {
            // An edited entry keeps its place, so it is still found at index 0.
            const EmailSettings &edited = *settings.emailSettingsAt(0);
            EXPECT_EQ(c.server ? edited.smtpServer : edited.address, value);
        }
    }
}

} // namespace
