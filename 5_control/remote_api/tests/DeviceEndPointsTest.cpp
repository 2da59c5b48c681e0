// The discovered panels, their counts and the unit's sensors through the controller the
// application holds, with the program's registry and a fixture library of the process: panels
// addressed by their lower-cased serial, their firmware text and type name, the counts of
// devices/statistics, and the temperatures and fans of each family of processor status record
// (the sensors answer without a project).

#include "ProcessFixtureLibrary.h"

#include "remote_api/controller/LocalRemoteIoController.h"
#include "remote_api/endpoints/EndPointHandlers.h"

#include "archive/Archive.h"
#include "archive/EditTransaction.h"
#include "fixture_library/internals/FixTemplateCache.h"
#include "processor_status/ProcessorStatus.h"
#include "zentavo_objects/ConfiguredFixtures.h"
#include "zentavo_objects/Panel.h"
#include "zentavo_objects/TypeRegistry.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <QJsonDocument>
#include <QUuid>

#include <gtest/gtest.h>

#include <string>

using namespace RemoteApi;

namespace {

constexpr FixTemplateKey TileKey{1, 1, 0x0100};
constexpr FixTemplateKey UnknownKey{7, 2, 0x3a};

std::string compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

class DeviceEndPointsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ZentavoObjects::registerTypes();
        FixTemplateCache::Entry entry;
        entry.fixtureTemplate = std::make_unique<FixtureTemplate>();
        entry.fixtureTemplate->fixtureClass = FixtureClass::Fixture;
        entry.fixtureTemplate->name = QStringLiteral("Tile 500");
        entry.loaded = true;
        remote_test::processFixtureLibrary().insertFixtureCacheEntry(TileKey, entry);

        databaseId = remote_test::createPanelProjectDatabase(QStringLiteral("remote-devices"));
        auto fixtures = std::make_unique<ConfiguredFixtures>();
        add(MISC_STATE_ARRAY_ID, configuredFixturesRef.objectId, std::move(fixtures));
    }
    void TearDown() override { Archive::destroyDatabase(databaseId); }

    void add(Archive::ArrayId array, Archive::ObjectId id, std::unique_ptr<Archive::ObjectBase> object)
    {
        Archive::EditTransaction transaction;
        Archive::addObject(array, id, Archive::ObjectPtr(std::move(object)));
        transaction.commit();
    }
    // A panel with its serial and, when given, the raw firmware and configuration version values.
    void addPanel(Archive::ObjectId id, const FixTemplateKey &key, const QByteArray &serial,
                  const QByteArray &firmware = QByteArray(), const QByteArray &configuration = QByteArray())
    {
        auto panel = std::make_unique<Panel>(NodeAddress(0x200 + id), key);
        panel->pendingValues[Panel::SerialNumberPid] = serial;
        if (!firmware.isEmpty())
            panel->pendingValues[Panel::FirmwareVersionPid] = firmware;
        if (!configuration.isEmpty())
            panel->pendingValues[Panel::ConfigVersionPid] = configuration;
        add(PANEL_ARRAY_ID, id, std::move(panel));
        remote.onPanelsChanged();
    }
    Response get(const QString &path)
    {
        OperationInput input;
        input.operation = Operation::Get;
        input.path = splitPath(path, QLatin1Char('/'));
        input.source = ServerKind::Telnet;
        return remote.remoteIo().handleOperation(input);
    }
    void closeProject() { Archive::setDatabaseUuid(QUuid(), databaseId); }

    Archive::DatabaseId databaseId = Archive::INVALID_ID;
    ProcessorStatus status;
    LocalRemoteIoController remote{{}, [this] {
                                       RemoteIoController::Services services;
                                       services.processorStatus = [this] { return &status; };
                                       return services;
                                   }()};
};

TEST_F(DeviceEndPointsTest, PanelsAreAddressedByTheirSerialInLowerCase)
{
    addPanel(4, TileKey, "AB12CD", QByteArray("\x02\x03\x01\x00", 4), QByteArray("\x04\x00\x02\x00\x00\x11", 6));
    addPanel(9, UnknownKey, "ef34");

    // The collection lists the panels by object id and names each by its serial in lower case.
    QList<QVariant> keys;
    EXPECT_EQ(listDeviceKeys(keys).effectiveCode(), Code::Ok);
    ASSERT_EQ(keys, (QList<QVariant>{quint32(4), quint32(9)}));
    EXPECT_EQ(deviceKeyToText(keys[0]), QStringLiteral("ab12cd"));
    EXPECT_EQ(deviceKeyToText(keys[1]), QStringLiteral("ef34"));
    EXPECT_EQ(compact(get(QStringLiteral("devices/items/ab12cd")).result),
              R"({"ab12cd":{"firmware":"2.3.1 4.0.2 r17","type":"Tile 500"}})");
    // A panel that has not reported its versions, of a type the library does not hold.
    EXPECT_EQ(compact(get(QStringLiteral("devices/items/ef34")).result),
              R"({"ef34":{"firmware":"unknown","type":"Unknown 0x3a,2,7"}})");

    const Response missing = get(QStringLiteral("devices/items/0000/type"));
    EXPECT_EQ(missing.code, Code::ObjectNotFound);
    EXPECT_TRUE(missing.messages.contains(QStringLiteral("Device not found")));
    // The collection's names are lower-case: a serial in capitals names no panel.
    EXPECT_FALSE(deviceKeyFromText(QStringLiteral("AB12CD")).isValid());
    EXPECT_EQ(deviceKeyFromText(QStringLiteral("ab12cd")), QVariant(quint32(4)));
    const TransactionResult capitals = getDevice(deviceKeyFromText(QStringLiteral("AB12CD")), {81});
    EXPECT_EQ(capitals.effectiveCode(), Code::ObjectNotFound);
    EXPECT_EQ(capitals.messages, QStringList{QStringLiteral("Device not found")});
}

TEST_F(DeviceEndPointsTest, TheFirmwareTextIsUnknownUntilBothVersionsAndTheRevisionAreKnown)
{
    const struct
    {
        QByteArray firmware;
        QByteArray configuration;
        const char *text;
    } cases[] = {
        {QByteArray("\x05\x01\x00\x00", 4), QByteArray("\x04\x00\x02\x00\x00\x11", 6), "5.1 4.0.2 r17"},
        {QByteArray("\x05\x01\x00\x00", 4), QByteArray("\x04\x00\x02\x00\xff\xff", 6), "unknown"},
        {QByteArray("\x00\x00\x00\x00", 4), QByteArray("\x04\x00\x02\x00\x00\x11", 6), "unknown"},
        {QByteArray("\x05\x01\x00\x00", 4), QByteArray("\x00\x00\x00\x00\x00\x11", 6), "unknown"},
    };
    Archive::ObjectId id = 1;
    for (const auto &each : cases) {
        const QString serial = QStringLiteral("s%1").arg(id);
        addPanel(id++, TileKey, serial.toLatin1(), each.firmware, each.configuration);
        EXPECT_EQ(get(QStringLiteral("devices/items/%1/firmware").arg(serial))
                      .result.value(QStringLiteral("firmware"))
                      .toString()
                      .toStdString(),
                  each.text);
    }
}

TEST_F(DeviceEndPointsTest, StatisticsAreTheCountsTheControllerKeeps)
{
    addPanel(1, TileKey, "a1");
    addPanel(2, TileKey, "a2");
    addPanel(3, UnknownKey, "a3");
    EXPECT_EQ(compact(get(QStringLiteral("devices/statistics")).result),
              QStringLiteral(R"({"statistics":{"associated-count":%1,"error-count":%2,"online-count":%3}})")
                  .arg(remote.associatedDeviceCount())
                  .arg(remote.errorDeviceCount())
                  .arg(remote.onlineDeviceCount())
                  .toStdString());
    EXPECT_EQ(remote.onlineDeviceCount(), 2u);

    closeProject();
    EXPECT_EQ(get(QStringLiteral("devices/statistics/online-count")).code, Code::NoProjectLoaded);
    EXPECT_EQ(get(QStringLiteral("devices/items/a1/type")).code, Code::NoProjectLoaded);
}

TEST_F(DeviceEndPointsTest, WithoutACounterTheStatisticsFail)
{
    RemoteIoController bare({});
    OperationInput input;
    input.operation = Operation::Get;
    input.path = splitPath(QStringLiteral("devices/statistics/online-count"), QLatin1Char('/'));
    EXPECT_EQ(bare.handleOperation(input).code, Code::OperationFailed);
}

// Raw temperatures count eighths of a degree.
TEST_F(DeviceEndPointsTest, TemperaturesAndFansOfEachFamily)
{
    ProcessorStatus casko;
    casko.family = ProcessorStatus::Casko;
    for (int i = 0; i < 5; ++i)
        casko.casko.temperatures[i] = quint16((30 + i) * 8);
    casko.casko.fanSpeed[0] = 2400;
    casko.casko.fanOk[0] = 1;
    casko.casko.fanSpeed[1] = 0;
    casko.casko.fanOk[1] = 0;

    ProcessorStatus selvin;
    selvin.family = ProcessorStatus::Selvin;
    selvin.selvin.dspTemperature = 41 * 8 + 4;
    selvin.selvin.fanSpeed[0] = 1800;
    selvin.selvin.fanOk[0] = 1;

    ProcessorStatus nerin;
    nerin.family = ProcessorStatus::Nerin;
    for (int i = 0; i < 16; ++i)
        nerin.nerin.temperatures[i] = quint16((50 + i) * 8);
    nerin.nerin.ioCardType = 0;
    nerin.nerin.fanSpeed[2] = 3100;
    nerin.nerin.fanOk[2] = 1;

    const struct
    {
        const char *name;
        const ProcessorStatus *record;
        const char *temperatures;
        const char *fans;
    } cases[] = {
        {"Casko", &casko, R"({"temperature":{"dsp":34,"fpga":32,"front":30,"rear":31}})",
         R"({"fan":{"case":{"one":{"speed":2400,"status":true},"two":{"speed":0,"status":false}},)"
         R"("fpga":{"speed":null,"status":null}}})"},
        {"Selvin", &selvin, R"({"temperature":{"front":41.5}})",
         R"({"fan":{"case":{"one":{"speed":1800,"status":true},"two":{"speed":0,"status":false}},)"
         R"("fpga":{"speed":null,"status":null}}})"},
        {"Nerin", &nerin,
         R"({"temperature":{"ambient":55,"cpu":58,"ethernet":{"copper":{"a":60,"b":61},)"
         R"("sfp":{"a":62,"b":63,"c":64,"d":65}},"fpga":52,"gpu":59,"main":56,"psu":57}})",
         R"({"fan":{"case":{"one":{"speed":0,"status":false},"two":{"speed":0,"status":false}},)"
         R"("fpga":{"speed":3100,"status":true}}})"},
    };
    closeProject();
    for (const auto &each : cases) {
        status = *each.record;
        const Response temperatures = get(QStringLiteral("system/temperature"));
        EXPECT_EQ(temperatures.code, Code::Ok) << each.name;
        EXPECT_EQ(compact(temperatures.result), each.temperatures) << each.name;
        EXPECT_EQ(compact(get(QStringLiteral("system/fan")).result), each.fans) << each.name;
    }
    // A sensor the hardware lacks answers code 1, which the controller reports as a path the unit
    // does not have.
    status = selvin;
    EXPECT_EQ(get(QStringLiteral("system/temperature/dsp")).code, Code::PathNotFound);
    EXPECT_EQ(get(QStringLiteral("system/temperature/front")).code, Code::Ok);
    // The handlers' own answers: outside an operation there is no status record.
    const EndPointResult dsp = getTemperature(QVariant(), {371}).results.at(371);
    EXPECT_EQ(dsp.code, Code::NotSupported);
    EXPECT_EQ(dsp.message, QStringLiteral("Temperature Sensor not supported on this platform"));
    EXPECT_EQ(getFan(QVariant(), {383}).results.at(383).code, Code::Ok);
    EXPECT_EQ(getFan(QVariant(), {368}).results.at(368).message, QStringLiteral("Fan not supported on this platform"));
}

} // namespace
