// The three records of the session archive: their stream forms byte for byte, equality, and
// streams from a peer whose counts or conditions cannot be taken.

#include "SessionArchiveTestSupport.h"

#include "session_archive/SessionArchiveClasses.h"
#include "session_archive/SessionFixtureLibraryData.h"
#include "session_archive/SessionNotificationEventData.h"
#include "session_archive/SessionNotificationsSettings.h"

#include "archive/BinaryInStream.h"
#include "archive/BinaryOutStream.h"
#include "archive/ClassRegistry.h"
#include "testing/Bytes.h"
#include "testing/LogCapture.h"
#include "testing/MemoryLimit.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

namespace {

using session_archive_test::objectBytes;
using testing_support::hexBytes;

// The bytes of the UUID all differ, and so do the version and issue numbers of the two packs, so a
// swapped field or byte order shows in the byte comparisons.
const QUuid SourceUuid("{00112233-4455-6677-8899-aabbccddeeff}");
const FixturePack::Id PackB(SourceUuid, 0x02010000, 1);
const FixturePack::Id PackC(SourceUuid, 0x03000000, 0);
const FixTemplateKey PanelKey(0x05, 0x02, 0x032c); // product, family, manufacturer
// In NoonBytes the day is Julian day 2461392 (258ed0) and 12:00 is 12 x 3600 x 1000 = 43200000
// milliseconds (02932e00).
const QDateTime Noon(QDate(2026, 12, 17), QTime(12, 0), Qt::UTC);
// 2026-12-17 12:00 UTC in the data stream form: Julian day, milliseconds, time kind.
constexpr const char *NoonBytes = "0000000000258ed0 02932e00 01";

// Reads the whole of the bytes into the object; false when the stream refuses them.
bool readInto(const QByteArray &bytes, Archive::ObjectBase &object)
{
    // QBuffer needs an array that it may write to, hence the copy. The stream version must be the
    // one that objectBytes writes with, or the two could differ in their stream form.
    QByteArray copy(bytes);
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    BinaryInStream in;
    in.setVersion(InStream::NewestVersion);
    in.setDevice(&buffer);
    try {
        // A refused read can leave the object partly filled. The result is also false when the
        // object ends before the bytes do, so a true result means that the stream was consumed
        // exactly.
        object.read(in);
    } catch (const std::exception &) {
        return false;
    }
    return in.bytesLeft() == 0;
}

// The element code, the 16 UUID bytes, the version as 8 hex digits and the issue as 2. PackB ends
// in "02010000 01"; rightJustified supplies the leading zeros that QByteArray::number leaves out.
std::string packIdHex(const FixturePack::Id &id)
{
    return "0097 " + id.sourceUuid.toRfc4122().toHex().toStdString() + " " +
        QByteArray::number(id.firmwareVersion, 16).rightJustified(8, '0').toStdString() + " " +
        QByteArray::number(id.issue, 16).rightJustified(2, '0').toStdString();
}

TEST(SessionFixtureLibraryDataTest, EmptyObjectIsFiveEmptyContainersAndTheManufacturers)
{
    const SessionFixtureLibraryData empty;
    const QByteArray expected = hexBytes("0008 00000000 # preferences\n"
                                         "0006 00000000 # order\n"
                                         "0008 00000000 # pack data\n"
                                         "0006 00000000 # library index\n"
                                         "0008 00000000 # template cache\n"
                                         "03f7 00000000 # manufacturers, none\n");
    EXPECT_BYTES(objectBytes(empty), expected);
    SessionFixtureLibraryData read;
    // Filled beforehand, so that reading an empty order has to clear it and not just add nothing.
    read.packOrder = {PackB};
    ASSERT_TRUE(readInto(expected, read));
    EXPECT_TRUE(read.packOrder.empty());
    EXPECT_EQ(read.typeId(), 1000u);
}

TEST(SessionFixtureLibraryDataTest, PreferencesOrderAndManufacturersInTheirElements)
{
    // A key is streamed as family, manufacturer, product: PanelKey gives 02 032c 05. The
    // preferences come out in key order, 032c before 0400, though inserted the other way round,
    // while packOrder keeps its sequence, PackC before PackB.
    SessionFixtureLibraryData data;
    data.packPreferences[FixTemplateKey(1, 1, 0x0400)] = PackC; // written after the lower manufacturer
    data.packPreferences[PanelKey] = PackB;
    data.packOrder = {PackC, PackB};
    data.manufacturersCache.add(5, QStringLiteral("A"));
    const std::string expected = "0008 00000002 0095 02 032c 05 " + packIdHex(PackB) + " 0095 01 0400 01 " +
        packIdHex(PackC) + " 0006 00000002 " + packIdHex(PackC) + " " + packIdHex(PackB) +
        " 0008 00000000 0006 00000000 0008 00000000 03f7 00000001 00000005 00000002 0041";
    EXPECT_BYTES(objectBytes(data), hexBytes(expected.c_str()));
}

TEST(SessionFixtureLibraryDataTest, EveryMemberReadsBackAndCloneCopiesWithoutTheId)
{
    SessionFixtureLibraryData data;
    // A valid id, so that the check for INVALID_OBJECT on the clone means something. The id is not
    // streamed, which is why the clone without it still gives the same bytes.
    data.setId(0);
    FixturePackHeader header;
    header.id = PackB;
    header.name = QStringLiteral("Pack B");
    header.fixtures = {PanelKey};
    data.packData[PackB] = header;
    FixtureLibraryDetail detail;
    detail.manufacturerId = 0x032c;
    detail.manufacturerName = QStringLiteral("Corvane");
    detail.key = PanelKey;
    detail.packId = PackB;
    data.libraryIndex = {detail, detail};
    FixtureTemplateCache entry;
    entry.winningPackId = PackB;
    // A new cache entry already has a template, so it can be filled without creating one.
    entry.fixtureTemplate->key = PanelKey;
    data.templateCache[PanelKey] = entry;
    data.packOrder = {PackB};

    const QByteArray bytes = objectBytes(data);
    SessionFixtureLibraryData read;
    ASSERT_TRUE(readInto(bytes, read));
    ASSERT_EQ(read.packData.size(), 1u);
    EXPECT_EQ(read.packData.at(PackB).name, QStringLiteral("Pack B"));
    ASSERT_EQ(read.libraryIndex.size(), 2u);
    EXPECT_EQ(read.libraryIndex[1].manufacturerName, QStringLiteral("Corvane"));
    ASSERT_EQ(read.templateCache.count(PanelKey), 1u);
    EXPECT_EQ(read.templateCache.at(PanelKey).fixtureTemplate->key, PanelKey);
    // Covers the streamed members that are not compared one by one: a value lost in reading would
    // change the bytes written again.
    EXPECT_BYTES(objectBytes(read), bytes);

    const std::unique_ptr<Archive::ObjectBase> copy = data.clone();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->id(), Archive::INVALID_OBJECT);
    EXPECT_BYTES(objectBytes(*copy), bytes);
}

TEST(SessionFixtureLibraryDataTest, RepeatedKeyKeepsTheValueReadLast)
{
    // Both entries have PanelKey, and the map ends with one entry, PackC from the second. The
    // other five blocks are empty but must be present for the read to succeed.
    const std::string stream = "0008 00000002 0095 02 032c 05 " + packIdHex(PackB) + " 0095 02 032c 05 " +
        packIdHex(PackC) + " 0006 00000000 0008 00000000 0006 00000000 0008 00000000 03f7 00000000";
    SessionFixtureLibraryData read;
    ASSERT_TRUE(readInto(hexBytes(stream.c_str()), read));
    ASSERT_EQ(read.packPreferences.size(), 1u);
    EXPECT_EQ(read.packPreferences.at(PanelKey), PackC);
}

// Each container in turn announces more entries than the stream can hold.
TEST(SessionFixtureLibraryDataTest, CountsBeyondTheStreamRefuseTheObject)
{
    // Each stream is well formed up to the count under test, so the refusal comes from that count.
    // In the third, 00010000 announces 65536 packs with 2 bytes left; in the fifth, 00001000
    // announces 4096 entries with 6 bytes left.
    const char *streams[] = {
        "0008 7fffffff",
        "0008 00000000 0006 00100000",
        "0008 00000000 0006 00000000 0008 00010000 0097",
        "0008 00000000 0006 00000000 0008 00000000 0006 7fffffff 03f5",
        "0008 00000000 0006 00000000 0008 00000000 0006 00000000 0008 00001000 0095 02032c05",
        "0008 00000000 0006 00000000 0008 00000000 0006 00000000 0008 00000000 03f7 10000000",
    };
    for (const char *stream : streams) {
        SessionFixtureLibraryData read;
        EXPECT_FALSE(readInto(hexBytes(stream), read)) << stream;
    }
}

// Found and lost are two payload kinds of one condition, which lets the tests below vary the kind
// while condition and time stay equal.
SessionNotificationEventData::Event videoEvent(bool found, const QDateTime &time = Noon)
{
    if (found)
        return {time, ActiveVideoSourceFoundEventPayload()};
    return {time, ActiveVideoSourceLostEventPayload()};
}

TEST(SessionNotificationEventDataTest, OneEventInItsPairAndVariantElements)
{
    const SessionNotificationEventData data(Noon, ProcessorBootEventPayload(QStringLiteral("U"), 0x0a000001, 2, 0));
    EXPECT_EQ(data.condition, Condition::ProcessorBoot);
    const std::string expected = std::string("0006 00000001 # one event\n"
                                             "0010 # pair\n") +
        NoonBytes +
        "\n0027 00000000 # variant, kind 0\n"
        "00000002 0055 0a000001 02 00000000 # name, address, boot reason, init errors\n";
    const QByteArray bytes = hexBytes(expected.c_str());
    EXPECT_BYTES(objectBytes(data), bytes);

    SessionNotificationEventData read;
    ASSERT_TRUE(readInto(bytes, read));
    EXPECT_EQ(read.condition, Condition::TestNotification); // not streamed
    // Equality includes the condition, so it is copied over before the objects are compared.
    read.condition = data.condition;
    EXPECT_EQ(read, data);
    EXPECT_FALSE(data.clone());

    const SessionNotificationEventData empty;
    EXPECT_BYTES(objectBytes(empty), hexBytes("0006 00000000"));
}

TEST(SessionNotificationEventDataTest, KindAboveTheLastKeepsTheDefaultPayload)
{
    // Kind 19 is followed at once by the next pair element, with no payload bytes. The reader must
    // take none for it, or 0010 would be read as payload and the second event lost.
    const std::string stream = std::string("0006 00000002 0010 ") + NoonBytes + " 0027 00000013 # kind 19\n" + "0010 " +
        NoonBytes + " 0027 00000012 # kind 18, a test notification\n" + "00000000 00000000";
    SessionNotificationEventData read;
    ASSERT_TRUE(readInto(hexBytes(stream.c_str()), read)) << "the stream goes on after the unknown kind";
    ASSERT_EQ(read.events.size(), 2u);
    EXPECT_EQ(read.events[0].second.index(), 0u);
    EXPECT_EQ(read.events[1].second.index(), 18u);
}

TEST(SessionNotificationEventDataTest, ConditionsNamesAndEquality)
{
    EXPECT_EQ(SessionNotificationEventData::conditionOfEvents({}), Condition::TestNotification);
    EXPECT_EQ(SessionNotificationEventData::conditionOfEvents({videoEvent(false), videoEvent(true)}),
              Condition::ActiveVideoSourceLost);
    EXPECT_EQ(SessionNotificationEventData::conditionOfEvents({videoEvent(false), {Noon, PanelOfflineEventPayload()}}),
              Condition::TestNotification);

    SessionNotificationEventData found(videoEvent(true).first, videoEvent(true).second);
    EXPECT_EQ(found.name(), QStringLiteral("Video Source Found"));
    EXPECT_EQ(SessionNotificationEventData().name(), QString());

    SessionNotificationEventData lost(videoEvent(false).first, videoEvent(false).second);
    EXPECT_NE(found, lost) << "same condition and time, different kinds";
    SessionNotificationEventData later = lost;
    later.events[0].first = Noon.addSecs(1);
    EXPECT_NE(later, lost);

    // Events go in at the end, so the found event (kind 2) lands at index 1. The condition is left
    // as it was, and it still fits because both events share it.
    lost.appendEvents(found);
    ASSERT_EQ(lost.events.size(), 2u);
    EXPECT_EQ(lost.events[1].second.index(), 2u);
    EXPECT_EQ(lost.condition, Condition::ActiveVideoSourceLost);
}

TEST(SessionNotificationEventDataTest, EventCountBeyondTheStreamIsRefused)
{
    SessionNotificationEventData read;
    // Two bytes are left after a count of 2147483647. The check comes before the first event is
    // added, so the list is still empty after the refusal.
    EXPECT_FALSE(readInto(hexBytes("0006 7fffffff 0010"), read));
    EXPECT_TRUE(read.events.empty());
}

NotificationsSettingsData sampleSettings()
{
    NotificationsSettingsData settings;
    EmailSettings recipient;
    recipient.smtpServer = QStringLiteral("s");
    recipient.address = QStringLiteral("a@b.c");
    // The higher condition is set first here and below, so the order in SampleSettingsBytes, 1
    // before 3, comes from the sorted maps and not from the order of insertion. The flag set to
    // false is stored as an entry of its own.
    recipient.setEnabledForCondition(Condition::PanelOffline, true);
    recipient.setEnabledForCondition(Condition::ActiveVideoSourceLost, false);
    settings.emailSettings.push_back(recipient);
    NotificationConditionSettings panel;
    // A delay of 0 seconds is a value, not the lack of one: it is streamed as 01 and eight zero
    // bytes, where the default settings of the other condition give 00.
    panel.notifyAfter = std::chrono::seconds(0);
    panel.notifyOnErrorCleared = true;
    settings.notificationSettings[Condition::PanelOffline] = panel;
    settings.notificationSettings[Condition::ActiveVideoSourceLost] = NotificationConditionSettings();
    return settings;
}

constexpr const char *SampleSettingsBytes = "0006 00000001 # one recipient\n"
                                            "00000002 0073 # server\n"
                                            "0000000a 0061 0040 0062 002e 0063 # address\n"
                                            "0008 00000002 01 00 03 01 # flags in condition order\n"
                                            "0008 00000002 # two conditions\n"
                                            "01 00 0025 00 # condition 1: no delay\n"
                                            "03 01 0025 01 0000000000000000 # condition 3: 0 s, cleared\n";

TEST(SessionNotificationsSettingsTest, RecipientsAndConditionsInConditionOrder)
{
    const SessionNotificationsSettings object(sampleSettings());
    EXPECT_BYTES(objectBytes(object), hexBytes(SampleSettingsBytes));
    SessionNotificationsSettings read;
    ASSERT_TRUE(readInto(hexBytes(SampleSettingsBytes), read));
    EXPECT_EQ(read.settings, sampleSettings());
    EXPECT_FALSE(read.settings.notificationSettings.at(Condition::ActiveVideoSourceLost).notifyAfter);
    ASSERT_TRUE(read.settings.notificationSettings.at(Condition::PanelOffline).notifyAfter);
    EXPECT_EQ(read.settings.notificationSettings.at(Condition::PanelOffline).notifyAfter->count(), 0);

    const std::unique_ptr<Archive::ObjectBase> copy = object.clone();
    ASSERT_TRUE(copy);
    EXPECT_EQ(static_cast<const SessionNotificationsSettings &>(*copy).settings, sampleSettings());

    // The recipient's identity leaves the condition flags out, while equality includes them:
    // enabling one more condition keeps the first and breaks the second.
    EmailSettings other = sampleSettings().emailSettings[0];
    other.setEnabledForCondition(Condition::Failover, true);
    EXPECT_TRUE(other.hasSameIdentity(sampleSettings().emailSettings[0]));
    EXPECT_NE(other, sampleSettings().emailSettings[0]);
}

TEST(SessionNotificationsSettingsTest, ConditionsAboveTheLastAreDroppedWithALogLine)
{
    testing_support::LogCapture log;
    SessionNotificationsSettings read;
    // Conditions 0b (11) and ff (255) each come before a valid entry for condition 3. That entry
    // is read correctly only if the dropped one was consumed whole: its flag in the first map, its
    // flag and optional element in the second.
    ASSERT_TRUE(readInto(hexBytes("0006 00000001 00000000 00000000 0008 00000002 0b 01 03 01\n"
                                  "0008 00000002 ff 01 0025 00 03 00 0025 00"),
                         read));
    ASSERT_EQ(read.settings.emailSettings.size(), 1u);
    EXPECT_EQ(read.settings.emailSettings[0].enabledConditions,
              (std::map<Condition, bool>{{Condition::PanelOffline, true}}));
    EXPECT_EQ(read.settings.notificationSettings.size(), 1u);
    EXPECT_EQ(read.settings.notificationSettings.count(Condition::PanelOffline), 1u);
    EXPECT_TRUE(log.contains("unknown condition 11")) << log.text();
    EXPECT_TRUE(log.contains("unknown condition 255")) << log.text();
}

TEST(SessionNotificationsSettingsTest, CountsBeyondTheStreamRefuseTheObject)
{
    // In the second stream 4096 flags are announced with room for one entry, in the third 1048576
    // conditions with the 5 bytes of one entry. Both are refused, although the first entry would
    // fit.
    const char *streams[] = {
        "0006 7fffffff 00000000",
        "0006 00000001 00000000 00000000 0008 00001000 0301",
        "0006 00000000 0008 00100000 03 01 0025 00",
    };
    for (const char *stream : streams) {
        SessionNotificationsSettings read;
        EXPECT_FALSE(readInto(hexBytes(stream), read)) << stream;
    }
}

// A hostile count in any block of the three records is refused by its check against the bytes
// left, before a container is sized on it: the reader runs in a child whose memory is held small,
// where one that reserved first would run out of memory instead.
TEST(SessionRecordsTest, HostileCountsAreRefusedBeforeAnythingIsReserved)
{
    // make builds the object only when called, so this happens under the memory limit and not
    // while the table is set up; what names the case in a failure.
    struct Case
    {
        const char *what;
        std::function<std::unique_ptr<Archive::ObjectBase>()> make;
        const char *stream;
    };
    const auto library = [] { return std::make_unique<SessionFixtureLibraryData>(); };
    const auto event = [] { return std::make_unique<SessionNotificationEventData>(); };
    const auto settings = [] { return std::make_unique<SessionNotificationsSettings>(); };
    // The counts before 7fffffff are true in each stream, so that one alone can stop the reader.
    const Case cases[] = {
        {"library preferences", library, "0008 7fffffff"},
        {"library manufacturers", library, "0008 00000000 0006 7fffffff"},
        {"library pack data", library, "0008 00000000 0006 00000000 0008 7fffffff 0097"},
        {"library details", library, "0008 00000000 0006 00000000 0008 00000000 0006 7fffffff 03f5"},
        {"library fifth block", library,
         "0008 00000000 0006 00000000 0008 00000000 0006 00000000 0008 7fffffff 0095 02032c05"},
        {"events", event, "0006 7fffffff 0010"},
        {"recipients", settings, "0006 7fffffff 00000000"},
        {"recipient flags", settings, "0006 00000001 00000000 00000000 0008 7fffffff 0301"},
        {"conditions", settings, "0006 00000000 0008 7fffffff 03 01 0025 00"},
    };
    for (const Case &c : cases) {
        const QByteArray bytes = hexBytes(c.stream);
        const std::string outcome = testing_support::outcomeUnderMemoryLimit([&] {
            QByteArray copy(bytes);
            QBuffer buffer(&copy);
            buffer.open(QIODevice::ReadOnly);
            BinaryInStream in;
            in.setVersion(InStream::NewestVersion);
            in.setDevice(&buffer);
            c.make()->read(in);
        });
        // 7fffffff is 2147483647. The whole text is compared because a reader that ran out of
        // memory would also have failed, only with another outcome.
        EXPECT_EQ(outcome, "Count 2147483647 exceeds the data left in the stream") << c.what;
    }
}

TEST(SessionArchiveClassesTest, RegistryCreatesEveryRecordByCodeAndTag)
{
    // Registration comes first, since the lookups below go to the process-wide registry that it
    // fills.
    registerSessionArchiveClasses();
    const Archive::ClassRegistry &registry = Archive::ClassRegistry::instance();
    const std::pair<uint32_t, const char *> entries[] = {
        {1000, "SessionFixtureLibraryData"},    {1001, "FixtureLibraryData"},   {1002, "SessionNotificationEventData"},
        {1013, "FixtureLibraryDetail"},         {1014, "FixtureTemplateCache"}, {1015, "ManufacturersCache"},
        {1016, "SessionNotificationsSettings"},
    };
    // Checked in both directions, so a tag registered under the wrong code fails whichever way it
    // is looked up.
    for (const auto &[code, tag] : entries) {
        EXPECT_EQ(registry.tagName(code), QLatin1String(tag)) << code;
        EXPECT_EQ(registry.codeForTag(QLatin1String(tag)), code) << tag;
    }
    EXPECT_EQ(registry.create(1002)->typeId(), 1002u);
    EXPECT_EQ(static_cast<SessionNotificationEventData &>(*registry.create(1002)).condition,
              Condition::TestNotification);
    // A cache entry from the registry must have its template from the start, as one made directly
    // has.
    EXPECT_TRUE(registry.create<FixtureTemplateCache>(1014)->fixtureTemplate);
}

} // namespace
