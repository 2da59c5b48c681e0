// Targets of the notification settings: one e-mail recipient as the settings file holds it (its
// server, address and conditions), and the whole settings file as the unit loads it.

#include "FuzzTarget.h"
#include "XmlRoundTrip.h"

#include "appengine/notifications_settings/EmailSettingsStreamer.h"
#include "appengine/notifications_settings/NotificationsSettings.h"

#include <QFile>

#include <cstdio>

namespace fuzz {
namespace {

EmailSettingsStreamer emailStreamer()
{
    return EmailSettingsStreamer();
}

// ---- email-settings: an "EmailAddress" document.

void runEmailSettings(const uint8_t *data, size_t size)
{
    roundTrip<EmailSettings>(data, size, emailStreamer);
}

std::vector<NamedInput> emailSettingsSeeds()
{
    EmailSettings recipient;
    recipient.smtpServer = QStringLiteral("mail.example.org");
    recipient.address = QStringLiteral("operator@example.org");
    recipient.setEnabledForCondition(Condition(0), true);
    recipient.setEnabledForCondition(Condition(3), false);
    recipient.setEnabledForCondition(Condition(5), true);
    EmailSettings none;
    none.smtpServer = QStringLiteral("smtp");
    none.address = QStringLiteral("a.b@c.d");
    return {seedOf("recipient", recipient, emailStreamer), seedOf("no-conditions", none, emailStreamer)};
}

// ---- notification-settings: "notifications_settings.xml" loaded as the unit loads it; what loads
// is saved, and the saved file loads as the same settings and saves to the same bytes.

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void runNotificationSettings(const uint8_t *data, size_t size)
{
    const QString path = scratchFolder() + QStringLiteral("/notifications_settings.xml");
    const QString savedPath = scratchFolder() + QStringLiteral("/notifications_settings-saved.xml");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytesOf(data, size)) != qint64(size))
            fail("cannot write an input file");
    }
    QFile::remove(savedPath);
    const auto loaded = NotificationsSettings::load(path);
    loaded.first.save(savedPath);
    const QByteArray saved = fileBytes(savedPath);
    if (saved.isEmpty())
        fail("loaded notification settings cannot be saved");
    const auto again = NotificationsSettings::load(savedPath);
    // Settings without recipients and condition entries are saved without a root element, which
    // reads as a document that ends early: as the same empty settings, with a message.
    const NotificationsSettingsData &settings = loaded.first.data();
    const bool empty = settings.emailSettings.empty() && settings.notificationSettings.empty();
    if (!again.second.isEmpty() && !empty) {
        std::fprintf(stderr, "%s\n", qPrintable(again.second.join(QLatin1Char('\n'))));
        fail("the saved notification settings load with messages");
    }
    if (!(again.first.data() == loaded.first.data()))
        fail("the saved notification settings load as others");
    again.first.save(savedPath);
    if (fileBytes(savedPath) != saved)
        fail("the saved notification settings save to other bytes");
}

std::vector<NamedInput> notificationSettingsSeeds()
{
    const QString path = scratchFolder() + QStringLiteral("/notifications_settings-seed.xml");
    NotificationsSettings settings;
    EmailSettings recipient;
    recipient.smtpServer = QStringLiteral("mail.example.org");
    recipient.address = QStringLiteral("operator@example.org");
    recipient.setEnabledForCondition(Condition(0), true);
    recipient.setEnabledForCondition(Condition(4), true);
    settings.addEmailSettings(recipient);
    recipient.address = QStringLiteral("night@example.org");
    recipient.setEnabledForCondition(Condition(2), true);
    settings.addEmailSettings(recipient);
    settings.normalise();
    settings.setNotifyAfter(std::chrono::seconds(90), Condition(1));
    settings.setNotifyOnErrorCleared(true, Condition(3));
    settings.save(path);
    std::vector<NamedInput> seeds{{QStringLiteral("recipients-and-conditions"), fileBytes(path)}};
    NotificationsSettings defaults;
    defaults.normalise();
    defaults.save(path);
    seeds.push_back({QStringLiteral("defaults"), fileBytes(path)});
    QFile::remove(path);
    return seeds;
}

} // namespace

std::vector<Target> notificationTargets()
{
    return {
        {"email-settings", runEmailSettings, emailSettingsSeeds, nullptr},
        {"notification-settings", runNotificationSettings, notificationSettingsSeeds, nullptr},
    };
}

} // namespace fuzz
