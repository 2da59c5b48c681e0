// Target of the notification settings: one e-mail recipient as the settings file holds it (its
// server, address and conditions).

#include "FuzzTarget.h"
#include "XmlRoundTrip.h"

#include "appengine/notifications_settings/EmailSettingsStreamer.h"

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

} // namespace

std::vector<Target> notificationTargets()
{
    return {
        {"email-settings", runEmailSettings, emailSettingsSeeds, nullptr},
    };
}

} // namespace fuzz
