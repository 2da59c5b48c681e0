/*
 * Checks the XML file of the notification settings in both directions: what resetToDefaults() and
 * commit() leave on disk, and what load() makes of sound, damaged and half-valid text. Small
 * builders put the entries together, document() adds the two prolog lines, and loadText() writes
 * the bytes into the fixture's temporary folder and loads them back. load() returns the settings
 * together with a list of messages. Broken XML costs the whole file and leaves empty data, while a
 * faulty entry costs only itself and the rest is filled up with defaults. The last test needs a
 * folder that refuses writes and gets it in one of two ways, depending on the user who runs it.
 */
#include "appengine/notifications_settings/NotificationsSettings.h"

#include "testing/Bytes.h"
#include "testing/Files.h"
#include "testing/PrivateTmpfs.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

const char *const fileName = "notifications_settings.xml";

// Each test gets its own fixture object and so its own empty folder, which QTemporaryDir deletes
// at the end. No settings file exists until a test writes one.
class NotificationsSettingsFileTest : public ::testing::Test
{
protected:
    QString path() const { return folder.filePath(QString::fromLatin1(fileName)); }

    std::pair<NotificationsSettings, QStringList> loadText(const QByteArray &content)
    {
        // EXPECT rather than ASSERT, because an ASSERT returns without a value and cannot be used
        // in a function that returns one.
        EXPECT_TRUE(testing_support::writeFileBytes(path(), content));
        return NotificationsSettings::load(path());
    }

    QTemporaryDir folder;
};

QByteArray document(const QByteArray &body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<?StreamVersion 60?>\n" + body + "\n";
}

// Flag and delay are passed as text, so that values which are no numbers, such as "yes" or "soon",
// can be written too. With a null notifyAfter the element is left out altogether, which is not the
// same as a delay of 0.
QByteArray conditionEntry(const char *name, const char *flag = "0", const char *notifyAfter = nullptr)
{
    QByteArray entry = QByteArray("<NotificationSettings><Condition>") + name + "</Condition>";
    if (notifyAfter)
        entry += QByteArray("<NotifyAfter>") + notifyAfter + "</NotifyAfter>";
    return entry + "<NotifyOnErrorCleared>" + flag + "</NotifyOnErrorCleared></NotificationSettings>";
}

// Nothing is escaped here: markup inside the address becomes real elements, which one of the
// rejected files relies on. The extra elements follow the address inside the same recipient.
QByteArray recipientEntry(const char *server, const char *address, const QByteArray &extra = QByteArray())
{
    return QByteArray("<EmailAddress><SmtpServer>") + server + "</SmtpServer><Address>" + address + "</Address>" +
        extra + "</EmailAddress>";
}

// What load() ends with when a file has a root but no usable entry: normalise() fills the empty
// object with the default conditions. The expected results of the dropped and mended entries start
// from this.
NotificationsSettingsData defaults()
{
    NotificationsSettings settings;
    settings.normalise();
    return settings.data();
}

TEST_F(NotificationsSettingsFileTest, DefaultsSurviveTheFile)
{
    NotificationsSettings settings(path());
    settings.resetToDefaults();
    auto [loaded, messages] = NotificationsSettings::load(path());
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    EXPECT_EQ(loaded.data(), settings.data());

    const QByteArray written = testing_support::readFileBytes(path());
    EXPECT_TRUE(
        written.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<?StreamVersion 60?>\n"
                           "<NotificationsSettings>\n"))
        << written.toStdString();
    // Ten of the eleven conditions are written, as the test notification has no entry. Seven are
    // time-based and carry the default of 5 seconds; the other three have no NotifyAfter element.
    EXPECT_EQ(written.count("<NotificationSettings>"), 10);
    EXPECT_EQ(written.count("<NotifyAfter>5</NotifyAfter>"), 7);
    // An empty recipient list leaves no element behind, not even an empty one.
    EXPECT_FALSE(written.contains("EmailAddresses"));
    EXPECT_FALSE(written.contains("Test Notification Event"));
    // An independent parser confirms that the file is well formed. The xmllint program has to be
    // installed: QProcess::execute returns a negative value when it cannot start it, and the test
    // fails.
    EXPECT_EQ(QProcess::execute(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path()}), 0);
}

TEST_F(NotificationsSettingsFileTest, RecipientsAndEntriesSurviveTheFile)
{
    NotificationsSettings settings(path());
    settings.resetToDefaults();
    EmailSettings ops{QStringLiteral("smtp.example.com"), QStringLiteral("ops@example.com"), {}};
    // Panel Offline is switched on before Processor Boot, but the file is expected to list
    // Processor Boot first. The order comes from the conditions and not from the order of the
    // calls.
    ops.setEnabledForCondition(Condition::PanelOffline, true);
    ops.setEnabledForCondition(Condition::ProcessorBoot, true);
    ops.setEnabledForCondition(Condition::Failover, false);
    settings.addEmailSettings(ops);
    // This address serves two checks: the ampersand has to be escaped in the XML, and the address
    // itself does not pass the format check on loading. Adding it succeeds, since
    // addEmailSettings() does not check the format.
    settings.addEmailSettings({QStringLiteral("smtp.example.com"), QStringLiteral("a&b@example.com"), {}});
    settings.setNotifyAfter(90s, Condition::DeviceError);
    settings.setNotifyOnErrorCleared(true, Condition::OvertempStateIncreased);
    settings.commit();

    const QByteArray written = testing_support::readFileBytes(path());
    EXPECT_TRUE(
        written.contains("<Condition>Processor Boot</Condition>\n                <Condition>Panel Offline</Condition>"))
        << written.toStdString();
    // A bare ampersand would make the XML malformed, and then load() would refuse the whole file
    // and not just this recipient.
    EXPECT_TRUE(written.contains("a&amp;b@example.com"));
    EXPECT_EQ(QProcess::execute(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path()}), 0);

    auto [loaded, messages] = NotificationsSettings::load(path());
    // The second address is ill formed: it is written as the user left it and refused when read.
    EXPECT_EQ(messages, QStringList({"Invalid data in email address 'a&b@example.com'."}));
    // Stops the test here if the count is wrong, because emailSettingsAt() returns null for an
    // index outside the list and the result is dereferenced below.
    ASSERT_EQ(loaded.emailSettingsCount(), 1);
    ops.enabledConditions.erase(Condition::Failover); // a false flag is not written
    EXPECT_EQ(*loaded.emailSettingsAt(0), ops);
    // Only the condition entries are compared, since the recipients differ by the refused address.
    EXPECT_EQ(loaded.data().notificationSettings, settings.data().notificationSettings);
}

TEST_F(NotificationsSettingsFileTest, EmptySettingsWriteNoRoot)
{
    NotificationsSettings empty(path());
    empty.commit();
    // Only the two prolog lines are written when there is neither a condition nor a recipient.
    EXPECT_EQ(testing_support::readFileBytes(path()),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<?StreamVersion 60?>\n");
    // Reading this file back gives empty data and not the defaults. Missing conditions are filled
    // in only when the file has a root element.
    auto [loaded, messages] = NotificationsSettings::load(path());
    EXPECT_EQ(loaded.data(), NotificationsSettingsData());
}

TEST_F(NotificationsSettingsFileTest, FilesThatCannotBeUsed)
{
    // The beginning shared by all parse errors. It names the file without its folder, whereas the
    // message about a missing file gives the full path.
    const QString errors = QStringLiteral("Errors while parsing XML data in notifications settings file "
                                          "'notifications_settings.xml'. This data will not be loaded. ");
    {
        auto [loaded, messages] = NotificationsSettings::load(QString());
        EXPECT_EQ(messages, QStringList({"Invalid notifications settings file name"}));
    }
    {
        auto [loaded, messages] = NotificationsSettings::load(path());
        EXPECT_EQ(
            messages,
            QStringList({QStringLiteral("Notifications settings file '%1' does not exist or is empty").arg(path())}));
    }
    {
        // A file of zero bytes is reported with the same message as a missing one.
        auto [loaded, messages] = loadText(QByteArray());
        EXPECT_EQ(
            messages,
            QStringList({QStringLiteral("Notifications settings file '%1' does not exist or is empty").arg(path())}));
    }
    {
        // The empty file left by the previous block has to go first, since a folder of the same
        // name cannot be made beside it. The folder is removed again at the end of this block so
        // that loadText() can write a file there.
        ASSERT_TRUE(QFile::remove(path()));
        ASSERT_TRUE(QDir().mkpath(path())); // exists, has a size and cannot be opened as a file
        auto [loaded, messages] = NotificationsSettings::load(path());
        EXPECT_EQ(messages, QStringList({"Could not open notifications settings file 'notifications_settings.xml'"}));
        ASSERT_TRUE(QDir(path()).removeRecursively());
    }

    const struct
    {
        const char *what;
        QByteArray content;
        QString message;
        // True where the parser's own wording follows the prefix. That text is not pinned down;
        // the test only asks that there is some.
        bool prefixOnly;
    } rejected[] = {
        {"malformed before the root, with its line", "\n\n<!oops>\n", errors + "Error near line 3: ", true},
        {"malformed inside the root",
         document("<NotificationsSettings>" + conditionEntry("Panel Offline") + "</Settings>"), errors, true},
        {"a flag that is no number",
         document("<NotificationsSettings>" + conditionEntry("Panel Offline", "yes") + "</NotificationsSettings>"),
         errors + "Invalid element NotifyOnErrorCleared got: yes", false},
        {"an element inside a text",
         document("<NotificationsSettings><EmailAddresses>" + recipientEntry("smtp", "<b>ops@example.com</b>") +
                  "</EmailAddresses></NotificationsSettings>"),
         errors, true},
    };
    for (const auto &c : rejected) {
        SCOPED_TRACE(c.what);
        // A readable entry before the fault is not kept either.
        auto [loaded, messages] = loadText(c.content);
        // Empty data and not the ten defaults: a discarded file is not filled up.
        EXPECT_EQ(loaded.data(), NotificationsSettingsData());
        // Exactly one message is expected, and the checks below read messages[0], so the test must
        // stop here if there is none.
        ASSERT_EQ(messages.size(), 1);
        if (c.prefixOnly) {
            EXPECT_TRUE(messages[0].startsWith(c.message)) << messages[0].toStdString();
            EXPECT_GT(messages[0].size(), c.message.size());
        } else {
            EXPECT_EQ(messages[0], c.message);
        }
    }
}

// In all these files the XML is sound, so loading goes on past the faulty entry. Each row gives
// the messages and the difference from the defaults.
TEST_F(NotificationsSettingsFileTest, EntriesThatAreDroppedOrMended)
{
    const struct
    {
        const char *what;
        QByteArray body;
        QStringList messages;
        // Left empty where the entry leaves no trace, in which case the result must equal the
        // defaults exactly.
        std::function<void(NotificationsSettingsData &)> expected; // applied to the defaults
    } cases[] = {
        {"flag 2 reads as true",
         conditionEntry("Panel Offline", "2"),
         {},
         [](NotificationsSettingsData &d) {
             // The entry has no NotifyAfter, so the delay is filled in with the default 5 s and
             // only the flag differs.
             d.notificationSettings[Condition::PanelOffline].notifyOnErrorCleared = true;
         }},
        {"a duplicate condition: the first wins",
         conditionEntry("Panel Offline", "1", "7") + conditionEntry("Panel Offline", "0", "9"),
         {"Notification condition 'Panel Offline' already defined."},
         [](NotificationsSettingsData &d) {
             // The second entry, with 9 s and flag 0, adds only its message; neither of its values
             // is mixed into the first.
             d.notificationSettings[Condition::PanelOffline] = {7s, true};
         }},
        {"NotifyAfter on a condition that is not time-based",
         conditionEntry("Failover", "1", "30"),
         {"Notification condition 'Failover' is not time-based. It should not have a 'NotifyAfter' setting."},
         [](NotificationsSettingsData &d) {
             // Only the delay of 30 is dropped. The flag of the same entry still counts.
             d.notificationSettings[Condition::Failover] = {std::nullopt, true};
         }},
        {"NotifyAfter that is no number reads as 0 s",
         conditionEntry("Device Error Event", "0", "soon"),
         {},
         [](NotificationsSettingsData &d) { d.notificationSettings[Condition::DeviceError].notifyAfter = 0s; }},
        {"an unknown condition",
         conditionEntry("Panel Online"),
         {"Invalid notification condition in notification settings(invalid name = 'Panel Online'."},
         {}},
        {"a condition name in lower case",
         conditionEntry("panel offline"),
         {"Invalid notification condition in notification settings(invalid name = 'panel offline'."},
         {}},
        {"an entry without a condition",
         "<NotificationSettings><NotifyOnErrorCleared>1</NotifyOnErrorCleared></NotificationSettings>",
         {"Invalid notification condition in notification settings(invalid name = ''."},
         {}},
        {"the test notification is removed without a message", conditionEntry("Test Notification Event", "1"), {}, {}},
        {"a blank server",
         "<EmailAddresses>" + recipientEntry("  ", "ops@example.com") + "</EmailAddresses>",
         {"Invalid data in email address 'ops@example.com'."},
         {}},
        {"an ill-formed address",
         "<EmailAddresses>" + recipientEntry("smtp", "ops@example") + "</EmailAddresses>",
         {"Invalid data in email address 'ops@example'."},
         {}},
        {"a duplicate address, and the same address on another server",
         "<EmailAddresses>" + recipientEntry("smtp", "ops@example.com") + recipientEntry("smtp", "ops@example.com") +
             "</EmailAddresses><EmailAddresses>" + recipientEntry("smtp2", "ops@example.com") + "</EmailAddresses>",
         {"Email address 'ops@example.com' already defined."},
         [](NotificationsSettingsData &d) {
             // Server and address together identify a recipient: the second entry repeats the
             // first and is dropped, while the third has another server and stays. Recipients from
             // two EmailAddresses elements end up in one list.
             d.emailSettings = {{QStringLiteral("smtp"), QStringLiteral("ops@example.com"), {}},
                                {QStringLiteral("smtp2"), QStringLiteral("ops@example.com"), {}}};
         }},
        {"an unknown condition of a recipient, with the address read so far",
         "<EmailAddresses><EmailAddress><SmtpServer>smtp</SmtpServer><EnabledForConditions><Condition>Nope</Condition>"
         "<Condition>Failover</Condition></EnabledForConditions><Address> ops@example.com </Address>"
         "<EnabledForConditions><Condition>Bad</Condition><Condition>Processor Boot</Condition></EnabledForConditions>"
         "</EmailAddress></EmailAddresses>",
         {"Invalid notification condition in email address setting ''(invalid name = 'Nope').",
          "Invalid notification condition in email address setting ' ops@example.com '(invalid name = 'Bad')."},
         [](NotificationsSettingsData &d) {
             // The messages quote the address as far as it is known: still empty for 'Nope', which
             // comes before the Address element, and complete for 'Bad'. Both condition lists of
             // the recipient are joined, and the blanks around the address are kept.
             d.emailSettings = {{QStringLiteral("smtp"),
                                 QStringLiteral(" ops@example.com "),
                                 {{Condition::ProcessorBoot, true}, {Condition::Failover, true}}}};
         }},
        {"unknown elements inside and beneath the root",
         "<Colour>red</Colour><Extra><NotificationSettings><Condition>Failover</Condition>"
         "<NotifyOnErrorCleared>1</NotifyOnErrorCleared></NotificationSettings></Extra>" +
             conditionEntry("Panel Offline", "1")
                 .replace("<Condition>", "<Unknown><Deep>x</Deep></Unknown><Condition>") +
             "<EmailAddresses><Other/>" + recipientEntry("smtp", "ops@example.com", "<Note>n</Note>") +
             "</EmailAddresses>",
         {},
         [](NotificationsSettingsData &d) {
             // An unknown element is skipped with all it contains. The Failover entry inside Extra
             // therefore has no effect, while the elements after Unknown, Other and Note are read
             // as usual.
             d.notificationSettings[Condition::PanelOffline].notifyOnErrorCleared = true;
             d.emailSettings = {{QStringLiteral("smtp"), QStringLiteral("ops@example.com"), {}}};
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        auto [loaded, messages] = loadText(document("<NotificationsSettings>" + c.body + "</NotificationsSettings>"));
        EXPECT_EQ(messages, c.messages);
        // Made anew for each row, because the row's function changes it.
        NotificationsSettingsData expected = defaults();
        if (c.expected)
            c.expected(expected);
        EXPECT_EQ(loaded.data(), expected);
    }
}

TEST_F(NotificationsSettingsFileTest, TheRootElementsNameIsNotChecked)
{
    // The start and end tags still have to match; it is their mismatch that gets a similar file
    // rejected above.
    auto [loaded, messages] = loadText(document("<Settings>" + conditionEntry("Failover", "1") + "</Settings>"));
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(loaded.notifyOnErrorCleared(Condition::Failover));
    // One entry was read and nine were filled in, so defaults are added under this root as well.
    EXPECT_EQ(loaded.data().notificationSettings.size(), 10u);
}

TEST_F(NotificationsSettingsFileTest, AnUnwritableFolderKeepsThePreviousFile)
{
    // Returns a text that is empty on success, so that the same check can run in the ordinary
    // folder and on the private tmpfs. The folder has to be writable at first: the previous file
    // is written before makeUnwritable() is called.
    const auto keepsPreviousFile = [](const QString &folder,
                                      const std::function<bool()> &makeUnwritable) -> std::string {
        const QString target = folder + QStringLiteral("/notifications_settings.xml");
        NotificationsSettings settings(target);
        settings.resetToDefaults();
        const QByteArray before = testing_support::readFileBytes(target);
        if (!makeUnwritable())
            return "could not make the folder unwritable";
        // The new data must differ from the old, or a file that was written again could not be
        // told from one left alone.
        settings.addEmailSettings({QStringLiteral("smtp"), QStringLiteral("ops@example.com"), {}});
        settings.commit();
        if (testing_support::readFileBytes(target) != before)
            return "the previous file was changed";
        // Exactly the settings file may remain. Hidden files are counted as well, since a
        // temporary file may have a name that starts with a dot.
        if (QDir(folder).entryList(QDir::Files | QDir::Hidden).size() != 1)
            return "a temporary file was left";
        return std::string();
    };

    if (!testing_support::isRoot()) {
        const QString target = folder.path();
        const std::string failure = keepsPreviousFile(target, [&target] {
            // Without the write permission no file can be created, renamed or deleted in the
            // folder. Reading and entering it stay allowed, because the check still lists the
            // folder and reads the file.
            return QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        });
        // Given back before the result is judged, whatever it is: the temporary folder could not
        // delete its contents otherwise.
        QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        EXPECT_EQ(failure, "");
        return;
    }
    // Root writes through permissions: a tmpfs of its own is remounted read-only instead.
    RUN_ON_PRIVATE_TMPFS(1 << 20, [&keepsPreviousFile](const QString &mountPoint) {
        return keepsPreviousFile(mountPoint, [&mountPoint] {
            // A remount changes the flags of the mount that is already there, so source and file
            // system type can be null. The call returns 0 on success.
            return ::mount(nullptr, mountPoint.toLocal8Bit().constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) ==
                0;
        });
    });
}

} // namespace
