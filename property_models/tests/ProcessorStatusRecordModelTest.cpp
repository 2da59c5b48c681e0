// The processor status model over a record of its own: storage, fans and the over-temperature
// state with their flags, banners and events, what a retranslation announces, and the checks of
// an edit of the management network settings.

#include "property_models/ProcessorStatusRecordModel.h"

#include "property_models/tests/PropertyModelTesting.h"

#include "appengine/notifications/NotificationController.h"
#include "notifications_system/AbstractOvertempStateEventPayload.h"
#include "notifications_system/AbstractProcessorFanFailureEventPayload.h"
#include "notifications_system/NotificationEvent.h"

#include <QCoreApplication>
#include <QEvent>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace processor_status_model_test {

using Model = ProcessorStatusRecordModel;
using property_model_test::SignalRecord;

// The over-temperature and fan events posted to the application object, in order: "increased
// <state>", "decreased <state>", "fan failure <faults>", "fan cleared <faults>" (faults as
// "status/speed" per fan).
class StatusEvents : public QObject
{
public:
    // The filter sits on the application object, so the application must exist before the fixture
    // is built. Qt drops the filter by itself when this object is destroyed.
    StatusEvents() { QCoreApplication::instance()->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The type is checked before the cast below, which checks nothing itself. Other events
        // pass on to the application.
        if (event->type() != NotificationEvent::eventType())
            return false;
        // The payload is a variant, and the chain below picks its line by the alternative held. A
        // notification event with another payload is neither recorded nor held back.
        const auto &payload = static_cast<NotificationEvent *>(event)->payload;
        const auto faults = [](const Hardware::FanHealth &fans) {
            std::string text;
            for (const auto &[status, speed] : fans)
                text += (text.empty() ? "" : " ") + std::to_string(status) + "/" + std::to_string(speed);
            return text;
        };
        if (const auto *up = std::get_if<OvertempStateIncreasedEventPayload>(&payload))
            seen.push_back("increased " + up->state.toStdString());
        else if (const auto *down = std::get_if<OvertempStateDecreasedEventPayload>(&payload))
            seen.push_back("decreased " + down->state.toStdString());
        else if (const auto *failed = std::get_if<ProcessorFanFailureEventPayload>(&payload))
            seen.push_back("fan failure " + faults(failed->fans));
        else if (const auto *cleared = std::get_if<ProcessorFanFailureEventClearedPayload>(&payload))
            seen.push_back("fan cleared " + faults(cleared->fans));
        else
            return false;
        // Returning true ends the delivery here, so the application object never handles the
        // recorded events.
        return true;
    }
    // What came since the last call, joined by "; ".
    std::string take()
    {
        // Posted events wait in a queue until an event loop runs, and no test here runs one.
        // Delivering them now lets the filter fill the list before it is read.
        QCoreApplication::sendPostedEvents();
        std::string text;
        for (const std::string &entry : seen)
            text += (text.empty() ? "" : "; ") + entry;
        // Emptied so that the next call reports only what a later refresh posts.
        seen.clear();
        return text;
    }
    std::vector<std::string> seen;
};

class ProcessorStatusModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A Casko record: two fans, no hardware refresh of the record.
        status.family = ProcessorStatus::Casko;
        for (int fan = 0; fan < 2; ++fan) {
            status.casko.fanOk[fan] = 1;
            status.casko.fanSpeed[fan] = 3000;
        }
        status.userStorageCapacity = 1000;
        status.userStorageAvailable = 500;
        status.systemStorageCapacity = 2000;
        status.systemStorageAvailable = 1500;
        // The model reads the record and the temperature state through these callbacks, so a test
        // changes the fixture's fields directly and then calls refresh. The record is filled
        // beforehand, so the model starts from healthy fans and ample free storage.
        model = std::make_unique<Model>([this] { return &status; }, ProcessorStatusVariant::Casko, nullptr,
                                        Model::TimingSource(), [this] { return overtemp; });
    }
    void TearDown() override
    {
        // The model goes while the record its callback points to still exists. The notifications
        // belong to no fixture, so they are cleared for the next test to start without a banner.
        model.reset();
        NotificationController::clearAll();
    }

    static std::string banner(const NotificationId &id)
    {
        // Gives "text (level, flags)", or "none" when no notification has this id, so one string
        // comparison covers presence, wording and severity.
        const auto notification = NotificationController::notification(id);
        if (!notification)
            return "none";
        return notification->text().toStdString() + " (" + std::to_string(notification->level) + ", " +
            std::to_string(notification->flags) + ")";
    }

    // Members are destroyed in reverse order, so the model would go before the record and the
    // state it reads even without the reset in TearDown.
    ProcessorStatus status;
    int overtemp = 0;
    std::unique_ptr<Model> model;
    StatusEvents events;
};

TEST_F(ProcessorStatusModelTest, StorageBelowATenthFreeIsFlagged)
{
    // The threshold is the capacity divided by ten in whole numbers, and only less than that is
    // flagged: 99 is below 1000 / 10, 100 is not. With a capacity of 9 the tenth is 0, so even
    // nothing free is not flagged. The last row guards against 32-bit overflow: available * 10
    // would wrap to 0xFFFFFFF6, below the capacity, and flag storage that is entirely free.
    const struct
    {
        uint32_t capacity, available;
        bool flagged;
    } cases[] = {{1000, 99, true}, {1000, 100, false}, {0, 0, false}, {9, 0, false}, {0xFFFFFFFF, 0xFFFFFFFF, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.capacity) + "/" + std::to_string(c.available));
        // No refresh follows these writes, so the checks below need values and flags worked out
        // from the record at the time of the call.
        status.userStorageCapacity = status.systemStorageCapacity = c.capacity;
        status.userStorageAvailable = status.systemStorageAvailable = c.available;
        for (int id : {Model::UserStorageAvailable, Model::SystemStorageAvailable})
            EXPECT_EQ(uint(model->flags(id)), c.flagged ? 0x1003u : 0x3u);
        EXPECT_EQ(model->value(Model::UserStorageAvailable).toUInt(), c.available);
    }
    // A refresh reports the change of the value and of the flags once.
    status.userStorageCapacity = 1000;
    status.userStorageAvailable = 500;
    // This refresh settles the model at 500 of 1000 before recording starts, so the large numbers
    // of the last case do not show up as a change.
    model->refresh();
    SignalRecord record(*model);
    // 50 is below the tenth of 100, so value 21 and its flags change together while the system
    // storage stays silent.
    status.userStorageAvailable = 50;
    model->refresh();
    EXPECT_EQ(record.take(), "v21=50 f21=0x1003");
    model->refresh();
    EXPECT_EQ(record.take(), "");
}

TEST_F(ProcessorStatusModelTest, FanFaultsRaiseTheBannerAndOneEventPerChange)
{
    // The steps build on one another, since each refresh is compared with the one before. A
    // failure event marks only the faults that are new: in the third step fan 1 still turns at
    // 999, yet the text is "0/0 1/0". The cleared text "1/0 0/1" has its zeros at fan 1's speed
    // and fan 2's status, the two readings that recovered.
    struct Step
    {
        const char *name;
        uint16_t speed1, speed2;
        uint8_t ok1, ok2;
        const char *events;
        bool banner;
    } steps[] = {
        {"start-up, fans in order", 3000, 3000, 1, 1, "", false},
        {"fan 1 at 999 rpm", 999, 3000, 1, 1, "fan failure 0/1 0/0", true},
        {"fan 2 reports an error as well", 999, 3000, 1, 0, "fan failure 0/0 1/0", true},
        {"nothing new", 999, 3000, 1, 0, "", true},
        {"both recover, fan 1 at 1000 rpm", 1000, 3000, 1, 1, "fan cleared 1/0 0/1", false},
        {"in order", 1000, 3000, 1, 1, "", false},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        status.casko.fanSpeed[0] = step.speed1;
        status.casko.fanSpeed[1] = step.speed2;
        status.casko.fanOk[0] = step.ok1;
        status.casko.fanOk[1] = step.ok2;
        model->refresh();
        EXPECT_EQ(events.take(), step.events);
        // The banner stands as long as either fan has a fault, so it also stays through the step
        // that posts no event.
        EXPECT_EQ(banner(Model::fanNotificationId),
                  step.banner ? "There is a problem with the fans. There is a risk of overheating. (2, 1)" : "none");
        // Each flag follows its own reading, unlike the banner: a slow fan 1 marks its speed and
        // leaves its status alone. The limit is exclusive, so 1000 rpm is in order.
        EXPECT_EQ(uint(model->flags(Model::Fan1Speed)), step.speed1 < 1000 ? 0x1003u : 0x3u);
        EXPECT_EQ(uint(model->flags(Model::Fan1Status + 1)), step.ok2 ? 0x3u : 0x1003u);
    }
    // The values keep the last step's record. Speed ids run on from fan to fan, and the id two
    // past fan 1's would be a third fan's, which yields an invalid value here.
    EXPECT_EQ(model->value(Model::Fan1Speed).toInt(), 1000);
    EXPECT_TRUE(model->value(Model::Fan1Status).toBool());
    EXPECT_FALSE(model->value(Model::Fan1Speed + 2).isValid()) << "Casko has two fans";
}

TEST_F(ProcessorStatusModelTest, AFanFailedAtStartIsReportedButNothingClears)
{
    // The fault is present at the model's very first refresh, which must report it and not take it
    // as the state to start from.
    status.casko.fanOk[1] = 0;
    model->refresh();
    EXPECT_EQ(events.take(), "fan failure 0/0 1/0");
    EXPECT_NE(banner(Model::fanNotificationId), "none");
}

TEST_F(ProcessorStatusModelTest, TheOvertemperatureBannerFollowsTheState)
{
    // Each text names the state before and the state after, so the order of the steps matters. A
    // repeated state posts nothing and leaves the earlier banner standing. The flag 1 comes with
    // Overtemp alone, and a return to Safe removes the banner.
    struct Step
    {
        int state;
        const char *events;
        const char *banner;
    } steps[] = {
        {0, "", "none"},
        {2, "increased Very Hot", "The temperature state of the processor increased from Safe to Very Hot. (2, 0)"},
        {3, "increased Overtemp", "The temperature state of the processor increased from Very Hot to Overtemp. (2, 1)"},
        {1, "decreased Hot", "The temperature state of the processor decreased from Overtemp to Hot. (2, 0)"},
        {1, "", "The temperature state of the processor decreased from Overtemp to Hot. (2, 0)"},
        {7, "decreased Safe", "none"}, // not a state: Safe
    };
    SignalRecord record(*model);
    for (const Step &step : steps) {
        SCOPED_TRACE(step.state);
        overtemp = step.state;
        model->refresh();
        EXPECT_EQ(events.take(), step.events);
        EXPECT_EQ(banner(Model::overtempNotificationId), step.banner);
        // States run from 0 to 3, and a reading above that counts as 0: the 7 of the last step
        // becomes Safe.
        EXPECT_EQ(model->value(Model::OvertempState).toInt(), step.state > 3 ? 0 : step.state);
        // A refresh also writes the corrected state back into the record.
        EXPECT_EQ(status.overtempState, uint32_t(step.state > 3 ? 0 : step.state));
    }
    // The state is reported as it changes.
    std::string states;
    // The recorder ran through all steps, so its text holds other signals too, and only the
    // entries of value 44 are kept. Six refreshes leave four entries, because the first step and
    // the repeated 1 change nothing.
    for (const QString &entry : QString::fromStdString(record.take()).split(QLatin1Char(' ')))
        if (entry.startsWith(QLatin1String("v44=")))
            states += (states.empty() ? "" : " ") + entry.toStdString();
    EXPECT_EQ(states, "v44=2 v44=3 v44=1 v44=0");
}

TEST_F(ProcessorStatusModelTest, RetranslationAnnouncesEveryValueAndTheVariableFlags)
{
    // Nothing in the record changes here, so every entry comes from the retranslation alone. Flags
    // are announced just for storage and fans, whose flags depend on readings. Ids 47 and 50 are
    // absent because this model has two fans.
    SignalRecord record(*model);
    model->retranslate();
    EXPECT_EQ(record.take(),
              "v0=<SoftwareVersion> v1=<QString> v9=0 v10=<QString> v16=0 v17=100 v18=100 v20=1000 "
              "v21=500 v22=2000 v23=1500 v25=0 v26=0 v27=0 v44=0 f21=0x3 f23=0x3 v45=3000 v46=3000 "
              "v48=true v49=true f45=0x3 f46=0x3 f48=0x3 f49=0x3");
}

TEST_F(ProcessorStatusModelTest, NetworkSettingsAreCheckedTogether)
{
    const quint32 mask24 = 0xFFFFFF00;
    // Addresses are numbers with the first octet in the top byte, and a gateway of 0 means none.
    // The subnet check compares both sides under the mask: 0xC0A80105 gives 0xC0A80100 while
    // 0xC0A80201 gives 0xC0A80200, so that row is refused. In the last row both sides give
    // 0xE0000000, so the subnet comparison is not what refuses it.
    const struct
    {
        const char *name;
        quint32 address, netmask, gateway;
        bool accepted;
    } cases[] = {
        {"a plain /24", 0xC0A80105, mask24, 0xC0A80101, true},
        {"no gateway", 0xC0A80105, mask24, 0, true},
        {"a /30", 0x0A000001, 0xFFFFFFFC, 0x0A000002, true},
        {"a mask with a hole", 0xC0A80105, 0xFFFF00FF, 0xC0A80101, false},
        {"a mask of 0", 0xC0A80105, 0, 0, false},
        {"address 0.0.0.0", 0, mask24, 0, false},
        {"address 255.255.255.255", 0xFFFFFFFF, mask24, 0, false},
        {"loopback", 0x7F000001, 0xFF000000, 0, false},
        {"multicast", 0xE0000001, mask24, 0, false},
        {"gateway outside the subnet", 0xC0A80105, mask24, 0xC0A80201, false},
        {"gateway the address itself", 0xC0A80105, mask24, 0xC0A80105, false},
        {"multicast gateway", 0xE0000005, 0xF0000000, 0xE0000001, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A marker value is set anew for each case, because an accepted edit overwrites it. Mask
        // and gateway are not reset and may hold an earlier case's values, so a refusal is checked
        // by the address alone.
        status.managementIp = 0x0A0A0A0A;
        SignalRecord record(*model);
        EXPECT_EQ(model->editNetworkSettings(c.address, c.netmask, c.gateway), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(status.managementIp, c.address);
            EXPECT_EQ(status.managementSubnetMask, c.netmask);
            EXPECT_EQ(status.managementGateway, c.gateway);
        } else {
            EXPECT_EQ(status.managementIp, 0x0A0A0A0Au) << "nothing written";
            EXPECT_EQ(record.take(), "");
        }
    }
}

} // namespace processor_status_model_test
