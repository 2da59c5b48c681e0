// The processor status model that the unit's platform configuration hands out: the management
// address, netmask and gateway written into the engine's record, and a refresh that re-reads the
// record's changing values and reports only what changed.
#include "management_app_local/tests/LocalTestSupport.h"

#include "appengine/notifications/NotificationController.h"
#include "hardware/BoardServices.h"
#include "hardware/BoardState.h"
#include "hardware_simulation/Coprocessor.h"
#include "notifications_system/AbstractProcessorFanFailureEventPayload.h"
#include "notifications_system/NotificationEvent.h"
#include "platform_configurations/PlatformConfiguration.h"
#include "processor_status/ProcessorStatus.h"
#include "property_models/CaskoProcessorStatusPropertyModel.h"
#include "property_models/NerinProcessorStatusPropertyModel.h"
#include "property_models/SelvinProcessorStatusPropertyModel.h"
#include "video_engine/NerinPanelProcessor.h"
#include "video_engine/VideoEngine.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <set>

namespace {

class StatusModel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        launched();
        ASSERT_TRUE(app().platformConfiguration());
        model = app().platformConfiguration()->processorStatusModel();
        ASSERT_TRUE(model);
        status = app().engine().processorStatus();
        ASSERT_TRUE(status);
    }

    ProcessorStatusPropertyModel *model = nullptr;
    ProcessorStatus *status = nullptr;
};

TEST_F(StatusModel, TheManagementFieldsTakeUnsignedValuesAndReportOnlyAChange)
{
    const struct
    {
        int property;
        uint32_t ProcessorStatus::*field;
    } fields[] = {
        {ProcessorStatusRecordModel::ManagementAddress, &ProcessorStatus::managementIp},
        {ProcessorStatusRecordModel::ManagementNetmask, &ProcessorStatus::managementSubnetMask},
        {ProcessorStatusRecordModel::ManagementGateway, &ProcessorStatus::managementGateway},
    };
    // What the unit holds now comes back at the end, so that the case starts from the same state
    // however often it runs in one process.
    std::vector<uint> kept;
    for (const auto &row : fields)
        kept.push_back(status->*row.field);
    QSignalSpy changes(model, &AbstractPropertyModel::valueChanged);
    for (const auto &row : fields) {
        SCOPED_TRACE(row.property);
        const uint value = 0x0A000000u + uint(row.property);
        model->setValue(row.property, QVariant(value + 1));
        changes.clear();
        EXPECT_TRUE(model->setValue(row.property, QVariant(value)));
        EXPECT_EQ(status->*row.field, value);
        EXPECT_EQ(model->value(row.property).toUInt(), value);
        ASSERT_EQ(changes.count(), 1);
        EXPECT_EQ(changes.at(0).at(0).toInt(), row.property);
        EXPECT_EQ(changes.at(0).at(1).toUInt(), value);
        EXPECT_FALSE(model->setValue(row.property, QVariant(value))) << "the same value again";
        EXPECT_EQ(changes.count(), 1) << "the same value again";
        EXPECT_FALSE(model->setValue(row.property, QVariant(QStringLiteral("ten"))));
        EXPECT_EQ(status->*row.field, value);
    }
    EXPECT_FALSE(model->setValue(24, QVariant(1u)));
    for (size_t i = 0; i < kept.size(); ++i)
        model->setValue(fields[i].property, QVariant(kept[i]));
}

TEST_F(StatusModel, AManagementAddressChangeReachesTheRecordAndTheLinkDownZeroesIt)
{
    app().managementAddressChanged(0xC0A80105, 0xFFFFFF00, 0xC0A80101);
    EXPECT_EQ(status->managementIp, 0xC0A80105u);
    EXPECT_EQ(status->managementSubnetMask, 0xFFFFFF00u);
    EXPECT_EQ(status->managementGateway, 0xC0A80101u);
    EXPECT_EQ(model->value(ProcessorStatusRecordModel::ManagementGateway).toUInt(), 0xC0A80101u);
    app().managementAddressChanged(0, 0, 0);
    EXPECT_EQ(status->managementIp, 0u);
    EXPECT_EQ(status->managementSubnetMask, 0u);
    EXPECT_EQ(status->managementGateway, 0u);
}

TEST_F(StatusModel, ARefreshReReadsTheChangingValuesAndReportsWhatChanged)
{
    ASSERT_EQ(status->family, ProcessorStatus::Nerin) << "the simulated unit is of the Nerin family";
    model->setValue(ProcessorStatusRecordModel::ManagementGateway, QVariant(1u));
    // What the launch filled into the record since the model was made is reported once.
    model->refresh();
    // The measured values (storage on a disk that other programs use, temperatures) may really
    // change between two refreshes: what is reported must be exactly what changed.
    const auto snapshot = [this] {
        std::map<int, QVariant> values;
        for (int id = 20; id <= 93; ++id)
            values[id] = model->value(id);
        return values;
    };
    const auto changedBetween = [](const std::map<int, QVariant> &before, const std::map<int, QVariant> &after) {
        std::set<int> ids;
        for (const auto &[id, value] : before)
            if (after.at(id) != value)
                ids.insert(id);
        return ids;
    };
    QSignalSpy changes(model, &AbstractPropertyModel::valueChanged);
    const auto reported = [&changes] {
        std::set<int> ids;
        for (const QList<QVariant> &arguments : changes)
            ids.insert(arguments.at(0).toInt());
        changes.clear();
        return ids;
    };
    std::map<int, QVariant> before = snapshot();
    model->refresh();
    EXPECT_EQ(reported(), changedBetween(before, snapshot()));

    before = snapshot();
    status->overtempState = 0xDEAD;
    status->nerin.fanSpeed[0] = 0xBEEF;
    status->nerin.maxFrameTime[3] = 0xABCD;
    status->managementGateway = 2;
    model->refresh();
    EXPECT_EQ(status->overtempState, uint32_t(Hardware::overtempState()));
    EXPECT_EQ(status->nerin.fanSpeed[0], Hardware::fanSpeed(0).rpm);
    ASSERT_TRUE(videoEngine());
    EXPECT_EQ(status->nerin.maxFrameTime[3], videoEngine()->panels().maxFrameTime(3));
    const std::set<int> ids = reported();
    EXPECT_EQ(ids, changedBetween(before, snapshot()));
    EXPECT_EQ(ids.count(ProcessorStatusRecordModel::ManagementGateway), 1u);
    EXPECT_EQ(model->value(ProcessorStatusRecordModel::ManagementGateway).toUInt(), 2u);
}

// The status on the unit's poll timer: what the simulated coprocessor measures reaches the model
// on the twentieth tick, and a fan stopped in the simulation raises the fan banner and one
// failure event. The sensor polls run on a clock of the test's own.
uint64_t sensorClockMs = 0;
uint64_t sensorClock()
{
    return sensorClockMs;
}

class StatusOnThePollTimer : public StatusModel, public QObject
{
protected:
    void SetUp() override
    {
        StatusModel::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(status->family, ProcessorStatus::Nerin);
        original = simulatedUnit().coprocessor().profile();
        previousClock = Hardware::boardState().clockMs;
        // On from where the unit's own clock is, so that the next poll falls due as it would.
        sensorClockMs = std::max(previousClock ? previousClock() : 0, Hardware::boardState().nextSensorReadMs);
        Hardware::boardState().clockMs = sensorClock;
        QCoreApplication::instance()->installEventFilter(this);
        // Fans and sensors as the unit runs, seen once by the model.
        tickToTheNextRefresh();
        failures = cleared = 0;
    }
    void TearDown() override
    {
        QCoreApplication::instance()->removeEventFilter(this);
        simulatedUnit().coprocessor().setProfile(original);
        tickToTheNextRefresh();
        Hardware::boardState().clockMs = previousClock;
        // The polls fall due on the unit's own clock again.
        Hardware::boardState().nextSensorReadMs = 0;
        NotificationController::remove(ProcessorStatusPropertyModel::fanNotificationId);
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != NotificationEvent::eventType())
            return false;
        const auto &payload = static_cast<NotificationEvent *>(event)->payload;
        if (const auto *failure = std::get_if<ProcessorFanFailureEventPayload>(&payload)) {
            ++failures;
            lastFailure = failure->fans;
            return true;
        }
        if (std::get_if<ProcessorFanFailureEventClearedPayload>(&payload)) {
            ++cleared;
            return true;
        }
        return false;
    }
    // Ticks up to the next tick that refreshes the status, the sensors due at each tick; the
    // values after each tick before it.
    std::vector<QVariant> tickToTheNextRefresh(int property = Nothing)
    {
        std::vector<QVariant> before;
        do {
            sensorClockMs += 1000;
            app().processorTick();
            if (app().tickCounter() % 20 != 0)
                before.push_back(model->value(property));
        } while (app().tickCounter() % 20 != 0);
        QCoreApplication::sendPostedEvents();
        return before;
    }

    static constexpr int Nothing = -1;
    Simulation::CoprocessorProfile original;
    uint64_t (*previousClock)() = nullptr;
    int failures = 0;
    int cleared = 0;
    Hardware::FanHealth lastFailure;
};

TEST_F(StatusOnThePollTimer, TheCoprocessorsReadingsReachTheModelOnTheTwentiethTick)
{
    constexpr int FpgaTemperature = 32;
    Simulation::CoprocessorProfile warmer = original;
    warmer.fanSpeeds = {{2500, 2600, 2700}};
    warmer.temperatures[0] = 800; // the FPGA sensor: 50 degrees
    simulatedUnit().coprocessor().setProfile(warmer);
    const QVariant was = model->value(ProcessorStatusRecordModel::Fan1Speed);
    for (const QVariant &between : tickToTheNextRefresh(ProcessorStatusRecordModel::Fan1Speed))
        EXPECT_EQ(between, was) << "only the twentieth tick refreshes";
    EXPECT_EQ(model->value(ProcessorStatusRecordModel::Fan1Speed).toInt(), 2500);
    EXPECT_EQ(model->value(ProcessorStatusRecordModel::Fan1Speed + 2).toInt(), 2700);
    EXPECT_FLOAT_EQ(model->value(FpgaTemperature).toFloat(), 50.0f);
    EXPECT_FALSE(NotificationController::contains(ProcessorStatusPropertyModel::fanNotificationId));
    EXPECT_EQ(failures + cleared, 0);
}

TEST_F(StatusOnThePollTimer, AStoppedFanRaisesTheBannerAndOneEvent)
{
    Simulation::CoprocessorProfile stopped = original;
    stopped.fanSpeeds[1] = 0;
    simulatedUnit().coprocessor().setProfile(stopped);
    tickToTheNextRefresh();
    EXPECT_TRUE(NotificationController::contains(ProcessorStatusPropertyModel::fanNotificationId));
    EXPECT_TRUE(model->flags(ProcessorStatusRecordModel::Fan1Speed + 1) & AbstractPropertyModel::Indicator1);
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(lastFailure, (Hardware::FanHealth{{0, 0}, {1, 1}, {0, 0}}));
    // Still stopped: nothing new.
    tickToTheNextRefresh();
    EXPECT_EQ(failures, 1);
    // Running again: the banner goes, and the recovery is one event.
    simulatedUnit().coprocessor().setProfile(original);
    tickToTheNextRefresh();
    EXPECT_FALSE(NotificationController::contains(ProcessorStatusPropertyModel::fanNotificationId));
    EXPECT_EQ(cleared, 1);
}

TEST_F(StatusModel, TheUnitHandsOutTheModelOfItsFamily)
{
    EXPECT_TRUE(qobject_cast<NerinProcessorStatusPropertyModel *>(model)) << model->metaObject()->className();
}

// The models of the other families over a record of their own on the simulated unit's hardware:
// a refresh re-reads the storage, the fans and the temperatures the board has into the record,
// and a stopped fan raises the banner and one event.
struct OtherFamily
{
    const char *name;
    ProcessorStatus::Family family;
    // The property of a sensor the simulated board has, -1 for none.
    int fpgaTemperature;
};

void PrintTo(const OtherFamily &family, std::ostream *out)
{
    *out << family.name;
}

class OtherFamilyOnTheUnit : public StatusOnThePollTimer, public ::testing::WithParamInterface<OtherFamily>
{
protected:
    void SetUp() override
    {
        StatusOnThePollTimer::SetUp();
        if (HasFatalFailure())
            return;
        const ProcessorStatus::FirmwareIdentity firmware{SoftwareVersion(1, 2, 3), QByteArrayLiteral("abc")};
        if (GetParam().family == ProcessorStatus::Casko) {
            own.fillCasko(firmware);
            family = std::make_unique<CaskoProcessorStatusPropertyModel>([this] { return &own; }, nullptr);
        } else {
            own.fillSelvin(firmware);
            family = std::make_unique<SelvinProcessorStatusPropertyModel>([this] { return &own; }, nullptr);
        }
    }
    void TearDown() override
    {
        family.reset();
        StatusOnThePollTimer::TearDown();
    }
    // The next sensor poll falls due, and the family's model refreshes (the unit's own model does
    // not: no tick runs).
    void refreshFamily()
    {
        sensorClockMs += 1000;
        family->refresh();
        QCoreApplication::sendPostedEvents();
    }

    ProcessorStatus own;
    std::unique_ptr<ProcessorStatusRecordModel> family;
};

TEST_P(OtherFamilyOnTheUnit, ARefreshReadsTheFansAndTemperaturesOfTheHardware)
{
    Simulation::CoprocessorProfile warmer = original;
    warmer.fanSpeeds = {{2500, 2600, 2700}};
    warmer.temperatures[0] = 800; // the FPGA sensor: 50 degrees
    simulatedUnit().coprocessor().setProfile(warmer);
    constexpr uint32_t Unread = 0x0BADF00D;
    own.userStorageAvailable = Unread;
    QSignalSpy changes(family.get(), &AbstractPropertyModel::valueChanged);
    refreshFamily();
    EXPECT_EQ(family->value(ProcessorStatusRecordModel::Fan1Speed).toInt(), 2500);
    EXPECT_EQ(family->value(ProcessorStatusRecordModel::Fan1Speed + 1).toInt(), 2600);
    EXPECT_FALSE(family->value(ProcessorStatusRecordModel::Fan1Speed + 2).isValid()) << "two fans";
    EXPECT_TRUE(family->value(ProcessorStatusRecordModel::Fan1Status).toBool());
    // Other programs share the disk, so its free space is only known to have been read again.
    EXPECT_NE(own.userStorageAvailable, Unread);
    if (GetParam().fpgaTemperature >= 0) {
        EXPECT_FLOAT_EQ(family->value(GetParam().fpgaTemperature).toFloat(), 50.0f);
    }
    std::set<int> reported;
    for (const QList<QVariant> &arguments : changes)
        reported.insert(arguments.at(0).toInt());
    EXPECT_EQ(reported.count(ProcessorStatusRecordModel::Fan1Speed), 1u);
    EXPECT_EQ(reported.count(ProcessorStatusRecordModel::Fan1Status), 1u) << "the fill left the fans stopped";
    EXPECT_FALSE(NotificationController::contains(ProcessorStatusPropertyModel::fanNotificationId));
    EXPECT_EQ(failures + cleared, 0) << "fans in order at the first check";
}

TEST_P(OtherFamilyOnTheUnit, AStoppedFanRaisesTheBannerAndOneEvent)
{
    refreshFamily();
    Simulation::CoprocessorProfile stopped = original;
    stopped.fanSpeeds[1] = 0;
    simulatedUnit().coprocessor().setProfile(stopped);
    refreshFamily();
    EXPECT_TRUE(NotificationController::contains(ProcessorStatusPropertyModel::fanNotificationId));
    EXPECT_TRUE(family->flags(ProcessorStatusRecordModel::Fan1Speed + 1) & AbstractPropertyModel::Indicator1);
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(lastFailure, (Hardware::FanHealth{{0, 0}, {1, 1}}));
    refreshFamily();
    EXPECT_EQ(failures, 1) << "still stopped: nothing new";
    simulatedUnit().coprocessor().setProfile(original);
    refreshFamily();
    EXPECT_FALSE(NotificationController::contains(ProcessorStatusPropertyModel::fanNotificationId));
    EXPECT_EQ(cleared, 1);
}

INSTANTIATE_TEST_SUITE_P(Families, OtherFamilyOnTheUnit,
                         ::testing::Values(OtherFamily{"Casko", ProcessorStatus::Casko, 32},
                                           OtherFamily{"Selvin", ProcessorStatus::Selvin, -1}),
                         [](const ::testing::TestParamInfo<OtherFamily> &info) { return info.param.name; });

} // namespace
