// The processor status model that the unit's platform configuration hands out: the management
// address, netmask and gateway written into the engine's record, and a refresh that re-reads the
// record's changing values and reports only what changed.
#include "main/management_app_local/tests/LocalTestSupport.h"

#include "hardware/BoardServices.h"
#include "platform_configurations/PlatformConfiguration.h"
#include "processor_status/ProcessorStatus.h"
#include "property_models/ProcessorStatusRecordModel.h"
#include "video_engine/NerinPanelProcessor.h"
#include "video_engine/VideoEngine.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Both pointers are borrowed from the application and its engine, which are launched once per
// process. A test therefore cannot count on a fresh record and sets the values that it depends on.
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
    QSignalSpy changes(model, &AbstractPropertyModel::valueChanged);
    const struct
    {
        int property;
        // The pointer to member ties each model property to the record field behind it, so one
        // loop can check the write on both sides.
        uint32_t ProcessorStatus::*field;
    } fields[] = {
        {ProcessorStatusRecordModel::ManagementAddress, &ProcessorStatus::managementIp},
        {ProcessorStatusRecordModel::ManagementNetmask, &ProcessorStatus::managementSubnetMask},
        {ProcessorStatusRecordModel::ManagementGateway, &ProcessorStatus::managementGateway},
    };
    for (const auto &row : fields) {
        SCOPED_TRACE(row.property);
        // The property number is added to the base to give each row its own value: a property
        // numbered 3 would get 0x0A000003, or 10.0.0.3. A write that landed in another row's field
        // would show.
        const uint value = 0x0A000000u + uint(row.property);
        changes.clear();
        EXPECT_TRUE(model->setValue(row.property, QVariant(value)));
        EXPECT_EQ(status->*row.field, value);
        EXPECT_EQ(model->value(row.property).toUInt(), value);
        ASSERT_EQ(changes.count(), 1);
        EXPECT_EQ(changes.at(0).at(0).toInt(), row.property);
        EXPECT_EQ(changes.at(0).at(1).toUInt(), value);
        // Setting an equal value still returns true, but the signal count stays at 1.
        EXPECT_TRUE(model->setValue(row.property, QVariant(value)));
        EXPECT_EQ(changes.count(), 1) << "the same value again";
        // Text that does not convert to an unsigned number is refused, and the field keeps its
        // earlier value.
        EXPECT_FALSE(model->setValue(row.property, QVariant(QStringLiteral("ten"))));
        EXPECT_EQ(status->*row.field, value);
    }
    // The value is of the kind accepted above, so the refusal here comes from the property number.
    EXPECT_FALSE(model->setValue(24, QVariant(1u)));
}

TEST_F(StatusModel, AManagementAddressChangeReachesTheRecordAndTheLinkDownZeroesIt)
{
    app().managementAddressChanged(0xC0A80105, 0xFFFFFF00, 0xC0A80101);
    EXPECT_EQ(status->managementIp, 0xC0A80105u);
    EXPECT_EQ(status->managementSubnetMask, 0xFFFFFF00u);
    EXPECT_EQ(status->managementGateway, 0xC0A80101u);
    EXPECT_EQ(model->value(ProcessorStatusRecordModel::ManagementGateway).toUInt(), 0xC0A80101u);
    // Zeros have to overwrite the old values, not be passed over as empty.
    app().managementAddressChanged(0, 0, 0);
    EXPECT_EQ(status->managementIp, 0u);
    EXPECT_EQ(status->managementSubnetMask, 0u);
    EXPECT_EQ(status->managementGateway, 0u);
}

TEST_F(StatusModel, ARefreshReReadsTheChangingValuesAndReportsWhatChanged)
{
    ASSERT_EQ(status->family, ProcessorStatus::Nerin) << "the simulated unit is of the Nerin family";
    // Gives the gateway a known value, so that the 2 written further down is a change whatever an
    // earlier test left behind.
    model->setValue(ProcessorStatusRecordModel::ManagementGateway, QVariant(1u));
    // What the launch filled into the record since the model was made is reported once.
    model->refresh();
    // The spy is made after the first refresh, so the reports of that refresh are not counted.
    QSignalSpy changes(model, &AbstractPropertyModel::valueChanged);
    model->refresh();
    EXPECT_EQ(changes.count(), 0) << "nothing changed";

    // These writes go straight into the record, past setValue(), so no signal comes before the
    // refresh. The first three are junk that the refresh must replace with live readings; the
    // gateway has to stay and be noticed as changed.
    status->overtempState = 0xDEAD;
    status->nerin.fanSpeed[0] = 0xBEEF;
    status->nerin.maxFrameTime[3] = 0xABCD;
    status->managementGateway = 2;
    model->refresh();
    EXPECT_EQ(status->overtempState, uint32_t(Hardware::overtempState()));
    EXPECT_EQ(status->nerin.fanSpeed[0], Hardware::fanSpeed(0).rpm);
    ASSERT_TRUE(videoEngine());
    EXPECT_EQ(status->nerin.maxFrameTime[3], videoEngine()->panels().maxFrameTime(3));
    // Replacing the junk gives no signal of its own; the one report is the gateway going from 1 to
    // 2.
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.at(0).at(0).toInt(), ProcessorStatusRecordModel::ManagementGateway);
    EXPECT_EQ(changes.at(0).at(1).toUInt(), 2u);
}

} // namespace
