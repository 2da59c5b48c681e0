/*
 * Pins down which recipients count as well formed and how recipients and whole settings compare.
 * The address pattern is tested alone first, then together with the server's own conditions. The
 * remaining tests separate identity, which looks at server and address, from full equality, which
 * also takes in the stored condition entries and, for the settings, the delays and the recipient
 * list.
 */
#include "notifications_system/EmailSettings.h"
#include "notifications_system/NotificationsSettingsData.h"

#include <gtest/gtest.h>

namespace {

TEST(EmailSettingsTest, AddressPattern)
{
    const struct
    {
        const char *address;
        bool valid;
    } cases[] = {
        {"ops@example.com", true},
        {"first.last@example.com", true},
        {"first_last2@example.com", true},
        {"  ops@example.com  ", true}, // trimmed before the match
        {"a.@b.c", true},
        // The addresses of ordinary mail systems.
        {"first.middle.last@example.com", true},
        {"ops@mail.example.com", true},
        {"first.last@example.co.uk", true},
        {"a-b@example.com", true},
        {"a+b@example.com", true},
        {"ops@ex-ample.com", true},
        {"ops@example", false},
        {"ops@example.", false},
        {"ops@.example.com", false},
        {"ops..x@example.com", false},
        {"ops@example.com\r\nRCPT TO:<x@example.com>", false},
        {"ops\t@example.com", false},
        {"ops@exa mple.com", false},
        {"a@b@example.com", false},
        {"opsexample.com", false},
        {"o ps@example.com", false},
        {"j\xc3\xb6rg@example.com", false},
        {".ops@example.com", false},
        {"@example.com", false},
        {"ops@@example.com", false},
        {"", false},
    };
    // Decoding as UTF-8 turns the bytes c3 b6 into one non-ASCII letter, which is the reason that
    // row is refused.
    for (const auto &c : cases)
        EXPECT_EQ(isValidEmailAddress(QString::fromUtf8(c.address)), c.valid) << c.address;
}

TEST(EmailSettingsTest, ARecipientNeedsAServerAndAWellFormedAddress)
{
    // Blanks around the address are tolerated here too, but a server made only of blanks counts as
    // empty.
    EXPECT_TRUE(isValidEmailAddress(EmailSettings{QStringLiteral("smtp"), QStringLiteral(" ops@example.com "), {}}));
    EXPECT_FALSE(isValidEmailAddress(EmailSettings{QStringLiteral("   "), QStringLiteral("ops@example.com"), {}}));
    EXPECT_FALSE(isValidEmailAddress(EmailSettings{QStringLiteral("smtp"), QStringLiteral("ops"), {}}));
    // A line break in the server would reach the mail client's dialogue.
    EXPECT_FALSE(
        isValidEmailAddress(EmailSettings{QStringLiteral("smtp\r\nQUIT"), QStringLiteral("ops@example.com"), {}}));
    // Control characters other than line breaks are refused as well.
    EXPECT_FALSE(isValidEmailAddress(EmailSettings{QStringLiteral("smtp\x01"), QStringLiteral("ops@example.com"), {}}));
}

TEST(EmailSettingsTest, IdentityEqualityAndConditionFlags)
{
    EmailSettings a{QStringLiteral("smtp"), QStringLiteral("ops@example.com"), {}};
    EXPECT_FALSE(a.isEnabledForCondition(Condition::PanelOffline));
    a.setEnabledForCondition(Condition::PanelOffline, true);
    // Storing false still inserts an entry, so the map holds two entries although only one
    // condition is enabled.
    a.setEnabledForCondition(Condition::Failover, false);
    EXPECT_TRUE(a.isEnabledForCondition(Condition::PanelOffline));
    EXPECT_FALSE(a.isEnabledForCondition(Condition::Failover));
    EXPECT_EQ(a.enabledConditions.size(), 2u);

    EmailSettings b{QStringLiteral("smtp"), QStringLiteral("ops@example.com"), {}};
    // The flags differ at this point, so identity holds while equality does not.
    EXPECT_TRUE(a.hasSameIdentity(b));
    EXPECT_NE(a, b);
    b.setEnabledForCondition(Condition::PanelOffline, true);
    EXPECT_NE(a, b); // a holds a false entry for Failover that b lacks
    b.setEnabledForCondition(Condition::Failover, false);
    EXPECT_EQ(a, b);

    EmailSettings otherCase = b;
    // Only the case of one letter changes, which is enough to make another identity.
    otherCase.address = QStringLiteral("Ops@example.com");
    EXPECT_FALSE(a.hasSameIdentity(otherCase));
    EmailSettings otherServer = b;
    otherServer.smtpServer = QStringLiteral("smtp2");
    EXPECT_FALSE(a.hasSameIdentity(otherServer));
}

TEST(EmailSettingsTest, SettingsDataEquality)
{
    NotificationsSettingsData a;
    a.notificationSettings[Condition::PanelOffline] = {std::chrono::seconds(5), false};
    NotificationsSettingsData b = a;
    EXPECT_EQ(a, b);
    // A delay of zero seconds is a configured value and differs from five; the reset below removes
    // the delay altogether, which is a difference too.
    b.notificationSettings[Condition::PanelOffline].notifyAfter = std::chrono::seconds(0);
    EXPECT_NE(a, b);
    b = a;
    b.notificationSettings[Condition::PanelOffline].notifyAfter.reset();
    EXPECT_NE(a, b);
    b = a;
    // The condition maps are equal again here, so the extra recipient alone must make the
    // difference.
    b.emailSettings.push_back({QStringLiteral("smtp"), QStringLiteral("ops@example.com"), {}});
    EXPECT_NE(a, b);
}

} // namespace
