/*
 * Keeps the per-condition switches of an e-mail entry, compares entries and checks their server
 * and address. Identity covers server and address only, while equality also includes the switches.
 */
#include "notifications_system/EmailSettings.h"

#include <algorithm>

bool EmailSettings::isEnabledForCondition(Condition condition) const
{
    const auto found = enabledConditions.find(condition);
    // A condition without an entry counts as disabled, and the lookup does not add one.
    return found != enabledConditions.end() && found->second;
}

void EmailSettings::setEnabledForCondition(Condition condition, bool enabled)
{
    enabledConditions[condition] = enabled;
}

bool EmailSettings::hasSameIdentity(const EmailSettings &other) const
{
    return smtpServer == other.smtpServer && address == other.address;
}

bool EmailSettings::operator==(const EmailSettings &other) const
{
    // The maps are compared entry by entry: a stored false differs from a missing entry, though
    // both mean disabled.
    return hasSameIdentity(other) && enabledConditions == other.enabledConditions;
}

const std::regex &emailAddressPattern()
{
    // Built once, on the first call, and shared afterwards, since constructing a regex is costly.
    static const std::regex pattern(R"([\w+-]+(\.[\w+-]+)*\.?@[\w-]+(\.[\w-]+)+)", std::regex::ECMAScript);
    return pattern;
}

bool isValidEmailAddress(const QString &address)
{
    const std::string text = address.trimmed().toStdString();
    // regex_match requires the whole trimmed text to fit, not just a part of it.
    return std::regex_match(text, emailAddressPattern());
}

bool isValidEmailAddress(const EmailSettings &entry)
{
    const QString server = entry.smtpServer.trimmed();
    return !server.isEmpty() && !holdsControlCharacter(server) && isValidEmailAddress(entry.address);
}

bool holdsControlCharacter(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
}
