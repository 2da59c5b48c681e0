/*
 * Checks the notification payload classes from outside: the texts they show, their record stream
 * form, and the comparisons that tell whether two payloads concern one subject or are one event.
 * payloadRows is the shared table: one test compares its texts and kinds with the payloads
 * directly, another writes each row to bytes and reads it back through readPayload. A second table
 * drives the comparisons. The remaining tests cover boot details, plural forms under a translation
 * built at run time, and field comparison across unrelated classes.
 */
#include "notifications_system/NotificationPayload.h"

#include "StreamBytes.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTranslator>

#include <gtest/gtest.h>

#include <cmath>
#include <typeinfo>

namespace {

// The shown text puts the third key argument first, so this panel is expected as "0x032c,05,05
// (SN1), 00:11:22:33:44:55".
const PanelIdentity examplePanel{FixTemplateKey(5, 5, 0x032c), QStringLiteral("SN1"),
                                 QStringLiteral("00:11:22:33:44:55")};
const PanelIdentity panelWithoutSerial{FixTemplateKey(5, 5, 0x032c), QString(), QStringLiteral("00:11:22:33:44:56")};
// The number counts from 0 while the shown text counts from 1: 3 is expected as "HDMI 4", and 0
// below as "SDI 1".
const VideoInputKey hdmi4{VideoInputKey::Hdmi, 3};
const VideoInputKey sdi1{VideoInputKey::Sdi, 0};

// A payload with everything the table tests expect of it; name also labels the row in failure
// traces.
struct PayloadRow
{
    NotificationPayload payload;
    const char *name;
    QStringList details;
    // True for a class that ends a condition. Such a row must directly follow the row of the class
    // that raises the condition, because the test looks one row back.
    bool cleared;
};

// One row per class, in the order of the variant, with the texts shown for it.
std::vector<PayloadRow> payloadRows()
{
    return {
        {ProcessorBootEventPayload(),
         "Processor Boot",
         {"Processor Name: (not set)", "Management IP Address: 0.0.0.0", "Boot Reason: Power Up", "No Init Errors"},
         false},
        {ActiveVideoSourceLostEventPayload(hdmi4), "Video Source Lost", {"Source: HDMI 4"}, false},
        {ActiveVideoSourceFoundEventPayload(sdi1), "Video Source Found", {"Source: SDI 1"}, true},
        {ActiveTimingSourceLostEventPayload(sdi1), "Timing Source Lost", {"Source: SDI 1"}, false},
        {ActiveTimingSourceFoundEventPayload(hdmi4), "Timing Source Found", {"Source: HDMI 4"}, true},
        {PanelOfflineEventPayload(examplePanel), "Panel Offline", {"0x032c,05,05 (SN1), 00:11:22:33:44:55"}, false},
        {PanelOnlineEventPayload(PanelIdentity()), "Panel Online", {"0xffff,255,255 (??\?), ???"}, true},
        {DeviceErrorEventPayload(examplePanel, PID(403, 0)),
         "Device Error Event",
         {"0x032c,05,05 (SN1), 00:11:22:33:44:55", "Module 1 Temperature"},
         false},
        {DeviceErrorEventClearedPayload(panelWithoutSerial, PID(1101)),
         "Device Error Cleared",
         {"0x032c,05,05 (??\?), 00:11:22:33:44:56", "???"},
         true},
        {OvertempStateIncreasedEventPayload(QStringLiteral("Hot"),
                                            {{QStringLiteral("CPU"), 45.5f}, {QStringLiteral("FPGA"), 100.0f}}),
         "Overtemp State Increased",
         {"Hot", "CPU: 45.5", "FPGA: 100"},
         false},
        {OvertempStateDecreasedEventPayload(QString(), {{QString(), 21.25f}}),
         "Overtemp State Decreased",
         {"???", "???: 21.25"},
         true},
        {ProcessorFanFailureEventPayload({{0, 0}, {1, 0}, {1, 1}}),
         "Processor Fan Failure",
         {"Fan 2: Status error, Fan 3: Status and speed errors"},
         false},
        // A clearing in which no fan has anything to report: the hardware text is empty.
        {ProcessorFanFailureEventClearedPayload({{1, 1}}), "Processor Fan Failure Cleared", {"???"}, true},
        {CableRedundantLoopErrorEventPayload(QStringLiteral("Incorrect loop connection"), QStringLiteral("2"),
                                             QStringLiteral("3, 4")),
         "Cable Redundant Loop Error",
         {"Incorrect loop connection: 2->3, 4"},
         false},
        {CableRedundantLoopErrorEventClearedPayload(), "Cable Redundant Loop Error Cleared", {": ->"}, true},
        {RedundantPartnerLossEventPayload(QStringLiteral("SN9"), QString(), true),
         "Redundant Partner Lost",
         {"Partner Serial: SN9", "Partner Name: (not set)", "(Backup)"},
         false},
        {RedundantPartnerLossEventClearedPayload(QString(), QStringLiteral("Stage Left"), std::nullopt),
         "Redundant Partner Lost Cleared",
         {"Partner Serial: ???", "Partner Name: Stage Left", "???"},
         true},
        {FailoverEventPayload(QStringLiteral("SN9"), QStringLiteral("Stage Left"), false),
         "Failover",
         {"Partner Serial: SN9", "Partner Name: Stage Left", "(Yielding control)"},
         false},
        {TestNotificationEventPayload(QStringLiteral("smtp.example.com"), QStringLiteral("ops@example.com")),
         "Test Notification Event",
         {"smtp.example.com", "ops@example.com"},
         false},
    };
}

// Reads one payload back and expects its form to use up the bytes exactly; a leftover would mean
// that writing and reading disagree about the fields.
NotificationPayload readPayload(const QByteArray &bytes)
{
    // Starts from the last alternative, so for the other classes the read has to switch the
    // variant's type and cannot pass by leaving the target as it was.
    NotificationPayload payload = TestNotificationEventPayload();
    EXPECT_EQ(readStreamBytes(bytes, payload), 0u);
    return payload;
}

// Compares each row with its payload through the base class, the way code that doesn't know the
// concrete class would.
TEST(PayloadTest, EveryClassWithItsNameDetailsAndKind)
{
    const std::vector<PayloadRow> rows = payloadRows();
    // Has to stop the test: with a class missing from the table, the index comparisons below would
    // no longer line up.
    ASSERT_EQ(rows.size(), std::variant_size_v<NotificationPayload>);
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        const PayloadRow &row = rows[i];
        const AbstractNotificationEventPayload &payload = payloadBase(row.payload);
        EXPECT_EQ(row.payload.index(), i);
        EXPECT_STREQ(payload.name(), row.name);
        EXPECT_EQ(payload.details(), row.details);
        EXPECT_EQ(payload.isClearedEvent(), row.cleared);
        // A clearing class shares the condition of the raise class before it.
        if (row.cleared)
            EXPECT_EQ(payload.condition(), payloadBase(rows[i - 1].payload).condition());
        else
            EXPECT_EQ(QString(payload.name()), notificationConditionString(payload.condition()));
    }
}

// Checks the details as well as isSameEvent, so a field that the comparison overlooked but the
// text shows would still be noticed. No temperature in the rows is NaN, which would fail
// isSameEvent even after a perfect round trip.
TEST(PayloadTest, EveryClassSurvivesTheRecordStreamForm)
{
    for (const PayloadRow &row : payloadRows()) {
        SCOPED_TRACE(row.name);
        const NotificationPayload read = readPayload(streamBytes(row.payload));
        EXPECT_EQ(read.index(), row.payload.index());
        EXPECT_TRUE(payloadBase(read).isSameEvent(payloadBase(row.payload)));
        EXPECT_EQ(payloadBase(read).details(), row.details);
    }
}

TEST(PayloadTest, BootReasonAndInitErrorsOfAProcessorBoot)
{
    // The address is read from its highest byte down: C0, A8, 0A, 05 gives 192.168.10.5. The flags
    // 0x10040 are 0x40 (Ethernet IO Card) and 0x10000 (Coprocessor), listed from the lowest bit
    // up.
    const ProcessorBootEventPayload boot(QStringLiteral("Main"), 0xC0A80A05, 12, 0x10040);
    EXPECT_EQ(boot.details(),
              QStringList({"Processor Name: Main", "Management IP Address: 192.168.10.5", "Boot Reason: Overtemp",
                           "Init Error(s): Ethernet IO Card, Coprocessor"}));
    // Flags without a name leave nothing to list.
    const ProcessorBootEventPayload unnamed(QStringLiteral("Main"), 0, 99, 0x4000);
    // Skips the name and address lines. The flags are not zero, so the line is not "No Init
    // Errors" although no name can be given.
    EXPECT_EQ(unnamed.details().mid(2), QStringList({"Boot Reason: Unknown", "Init Error(s): ???"}));
}

// Without a translation the source text "Init Error(s)" appears, as the test above expects. Here a
// small translation is compiled into a temporary folder and installed, so that the count of flags
// selects the form.
TEST(PayloadTest, InitErrorsUseThePluralFormOfTheirCount)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString qm = folder.filePath(QStringLiteral("notification_plurals.qm"));
    const QString lrelease = QLibraryInfo::location(QLibraryInfo::BinariesPath) + QStringLiteral("/lrelease");
    // Runs lrelease and waits for it; a tool that cannot be started also gives a nonzero result
    // and ends the test here.
    ASSERT_EQ(QProcess::execute(lrelease,
                                {QStringLiteral("-silent"), QStringLiteral(NOTIFICATION_PLURALS_TRANSLATION),
                                 QStringLiteral("-qm"), qm}),
              0)
        << "lrelease (qttools5-dev-tools) builds the test translation";
    QTranslator translator;
    ASSERT_TRUE(translator.load(qm));
    QCoreApplication::installTranslator(&translator);

    // Three set bits ask for the plural form with its number, while the single bit below asks for
    // the form without one.
    const ProcessorBootEventPayload three(QString(), 0, 0, 0x1 | 0x40 | 0x10000);
    const ProcessorBootEventPayload one(QString(), 0, 0, 0x200000);
    const QString threeLine = three.details().value(3);
    const QString oneLine = one.details().value(3);
    // Removed before the checks, so that other tests in this process see the source texts again.
    QCoreApplication::removeTranslator(&translator);

    EXPECT_EQ(threeLine, "Init Errors (3): PIC, Ethernet IO Card, Coprocessor");
    EXPECT_EQ(oneLine, "Init Error: DIP");
}

// A pair of payloads and how they must compare. The same subject needs equal fields and a shared
// condition; the same event needs the same class too, so a raise and its clearing share only the
// subject.
struct SubjectRow
{
    const char *what;
    NotificationPayload left;
    NotificationPayload right;
    bool sameSubject;
    bool sameEvent;
};

TEST(PayloadTest, SubjectsAndEvents)
{
    // Differs from examplePanel in the MAC address alone, which is enough to make it another
    // subject.
    PanelIdentity otherMac = examplePanel;
    otherMac.macAddress = QStringLiteral("00:11:22:33:44:57");
    // NaN is unequal to itself, so two payloads built from the same NaN reading count as different
    // subjects.
    const float nan = std::nanf("");
    // Pairs mostly differ in one respect, so that a failing row points to the field or class at
    // fault. An unknown partner role equals another unknown one, but not a known primary.
    const SubjectRow rows[] = {
        {"panel offline and online", PanelOfflineEventPayload(examplePanel), PanelOnlineEventPayload(examplePanel),
         true, false},
        {"panel offline twice", PanelOfflineEventPayload(examplePanel), PanelOfflineEventPayload(examplePanel), true,
         true},
        {"other MAC address", PanelOfflineEventPayload(examplePanel), PanelOfflineEventPayload(otherMac), false, false},
        {"device error and its clearing", DeviceErrorEventPayload(examplePanel, PID(403, 1)),
         DeviceErrorEventClearedPayload(examplePanel, PID(403, 1)), true, false},
        {"PID instance", DeviceErrorEventPayload(examplePanel, PID(403, 0)),
         DeviceErrorEventPayload(examplePanel, PID(403, 1)), false, false},
        {"PID id", DeviceErrorEventPayload(examplePanel, PID(403, 0)),
         DeviceErrorEventPayload(examplePanel, PID(404, 0)), false, false},
        {"partner role unknown and primary",
         RedundantPartnerLossEventPayload(QStringLiteral("S"), QStringLiteral("N"), std::nullopt),
         RedundantPartnerLossEventPayload(QStringLiteral("S"), QStringLiteral("N"), false), false, false},
        {"partner role unknown twice",
         RedundantPartnerLossEventPayload(QStringLiteral("S"), QStringLiteral("N"), std::nullopt),
         RedundantPartnerLossEventClearedPayload(QStringLiteral("S"), QStringLiteral("N"), std::nullopt), true, false},
        {"partner role primary and backup",
         RedundantPartnerLossEventPayload(QStringLiteral("S"), QStringLiteral("N"), false),
         RedundantPartnerLossEventPayload(QStringLiteral("S"), QStringLiteral("N"), true), false, false},
        {"partner role backup twice", RedundantPartnerLossEventPayload(QStringLiteral("S"), QStringLiteral("N"), true),
         RedundantPartnerLossEventPayload(QStringLiteral("S"), QStringLiteral("N"), true), true, true},
        {"video and timing source of one input", ActiveVideoSourceLostEventPayload(hdmi4),
         ActiveTimingSourceLostEventPayload(hdmi4), false, false},
        {"video source found and lost", ActiveVideoSourceFoundEventPayload(hdmi4),
         ActiveVideoSourceLostEventPayload(hdmi4), true, false},
        {"other video input", ActiveVideoSourceLostEventPayload(hdmi4), ActiveVideoSourceLostEventPayload(sdi1), false,
         false},
        {"NaN temperature", OvertempStateIncreasedEventPayload(QStringLiteral("Hot"), {{QStringLiteral("CPU"), nan}}),
         OvertempStateIncreasedEventPayload(QStringLiteral("Hot"), {{QStringLiteral("CPU"), nan}}), false, false},
        {"over-temperature and its decrease",
         OvertempStateIncreasedEventPayload(QStringLiteral("Hot"), {{QStringLiteral("CPU"), 80}}),
         OvertempStateDecreasedEventPayload(QStringLiteral("Hot"), {{QStringLiteral("CPU"), 80}}), true, false},
        {"one more reading", OvertempStateIncreasedEventPayload(QStringLiteral("Hot"), {{QStringLiteral("CPU"), 80}}),
         OvertempStateIncreasedEventPayload(QStringLiteral("Hot"),
                                            {{QStringLiteral("CPU"), 80}, {QStringLiteral("FPGA"), 70}}),
         false, false},
        {"fan flags", ProcessorFanFailureEventPayload({{1, 0}}), ProcessorFanFailureEventPayload({{0, 1}}), false,
         false},
        {"fan failure and its clearing", ProcessorFanFailureEventPayload({{1, 0}}),
         ProcessorFanFailureEventClearedPayload({{1, 0}}), true, false},
        {"cable loop output",
         CableRedundantLoopErrorEventPayload(QStringLiteral("L"), QStringLiteral("1"), QStringLiteral("2")),
         CableRedundantLoopErrorEventPayload(QStringLiteral("L"), QStringLiteral("1"), QStringLiteral("3")), false,
         false},
        {"failover direction", FailoverEventPayload(QStringLiteral("S"), QStringLiteral("N"), true),
         FailoverEventPayload(QStringLiteral("S"), QStringLiteral("N"), false), false, false},
        {"processor boot", ProcessorBootEventPayload(QStringLiteral("P"), 1, 2, 3),
         ProcessorBootEventPayload(QStringLiteral("P"), 1, 2, 3), true, true},
        {"processor boot reason", ProcessorBootEventPayload(QStringLiteral("P"), 1, 2, 3),
         ProcessorBootEventPayload(QStringLiteral("P"), 1, 0, 3), false, false},
        {"test recipient", TestNotificationEventPayload(QStringLiteral("a"), QStringLiteral("b")),
         TestNotificationEventPayload(QStringLiteral("a"), QStringLiteral("c")), false, false},
    };
    for (const SubjectRow &row : rows) {
        SCOPED_TRACE(row.what);
        const AbstractNotificationEventPayload &left = payloadBase(row.left);
        const AbstractNotificationEventPayload &right = payloadBase(row.right);
        // Subject equality is asked from both sides, since a raise and its clearing are different
        // classes and either may be the one asking.
        EXPECT_EQ(left.isSameSubject(right), row.sameSubject);
        EXPECT_EQ(right.isSameSubject(left), row.sameSubject);
        EXPECT_EQ(left.isSameEvent(right), row.sameEvent);
        // The operators must agree with isSameEvent, not with the looser isSameSubject.
        EXPECT_EQ(left == right, row.sameEvent);
        EXPECT_EQ(left != right, !row.sameEvent);
    }
}

TEST(PayloadTest, FieldsOfAnotherFamilyAreNotComparable)
{
    const PanelOfflineEventPayload panel(examplePanel);
    const DeviceErrorEventPayload device(examplePanel, PID(403, 0));
    // Both payloads hold the same panel, yet comparing fields throws because the classes are
    // unrelated. Callers of hasEqualFields must therefore settle the family first; isSameSubject
    // answers false for the same pair.
    EXPECT_THROW(panel.hasEqualFields(device), std::bad_cast);
    EXPECT_FALSE(panel.isSameSubject(device));
}

} // namespace
