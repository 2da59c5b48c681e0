// The processor status models of the families over a record of their own: storage, fans and the
// over-temperature state with their flags, banners and events, what a retranslation and a refresh
// announce, the management settings, and the checks of an edit of the network settings.

#include "property_models/CaskoProcessorStatusPropertyModel.h"
#include "property_models/NerinProcessorStatusPropertyModel.h"
#include "property_models/PcProcessorStatusPropertyModel.h"
#include "property_models/SelvinProcessorStatusPropertyModel.h"

#include "property_models/tests/PropertyModelTesting.h"

#include "appengine/notifications/NotificationController.h"
#include "notifications_system/AbstractOvertempStateEventPayload.h"
#include "notifications_system/AbstractProcessorFanFailureEventPayload.h"
#include "notifications_system/NotificationEvent.h"

#include <QCoreApplication>
#include <QEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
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
    // The filter sits on the application object, so that object must exist before a StatusEvents
    // is made. QObject removes the filter again when this object is destroyed.
    StatusEvents() { QCoreApplication::instance()->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The type test has to come before the static_cast below, which is valid only for a
        // NotificationEvent.
        if (event->type() != NotificationEvent::eventType())
            return false;
        const auto &payload = static_cast<NotificationEvent *>(event)->payload;
        // One pair per fan, in fan order: "0/1 0/0" means the first fan has a speed fault and the
        // second has none.
        const auto faults = [](const Hardware::FanHealth &fans) {
            std::string text;
            for (const auto &[status, speed] : fans)
                text += (text.empty() ? "" : " ") + std::to_string(status) + "/" + std::to_string(speed);
            return text;
        };
        // get_if gives null unless the payload holds that alternative, so one branch at most
        // records the event. A notification of another kind returns false and goes on to its
        // receiver; a recorded one stops here.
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
        return true;
    }
    // What came since the last call, joined by "; ".
    std::string take()
    {
        // Posted events wait in Qt's queue and the tests run no event loop, so they are delivered
        // here; otherwise the list would still be empty after a refresh.
        QCoreApplication::sendPostedEvents();
        std::string text;
        for (const std::string &entry : seen)
            text += (text.empty() ? "" : "; ") + entry;
        seen.clear();
        return text;
    }
    std::vector<std::string> seen;
};

// The family's model over the record, reading no hardware.
std::unique_ptr<Model> modelOf(
    ProcessorStatus::Family family, ProcessorStatus &status, Model::OvertempSource overtemp = [] { return 0; })
{
    // The getter holds a reference, so the record must outlive the model. Changes a test makes to
    // it are seen at the model's next read.
    auto record = [&status] { return &status; };
    // Doing nothing here leaves the test's own numbers in the record when the model is refreshed.
    const Model::HardwareRead nothing = [](ProcessorStatus &) {};
    switch (family) {
    case ProcessorStatus::Nerin:
        return std::make_unique<NerinProcessorStatusPropertyModel>(record, nullptr, nothing, overtemp);
    case ProcessorStatus::Casko:
        return std::make_unique<CaskoProcessorStatusPropertyModel>(record, nullptr, nothing, overtemp);
    case ProcessorStatus::Selvin:
        return std::make_unique<SelvinProcessorStatusPropertyModel>(record, nullptr, nothing, overtemp);
    default:
        return std::make_unique<PcProcessorStatusPropertyModel>(record, nullptr, nothing, overtemp);
    }
}

class ProcessorStatusModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A Casko record: two fans, no hardware refresh of the record.
        status.family = ProcessorStatus::Casko;
        // Status 1 and 3000 rpm are both in order, so a test starts with no fan fault. The record
        // is filled before the model is made, since the model compares later refreshes with what
        // it found then.
        for (int fan = 0; fan < 2; ++fan) {
            status.casko.fanOk[fan] = 1;
            status.casko.fanSpeed[fan] = 3000;
        }
        status.userStorageCapacity = 1000;
        status.userStorageAvailable = 500;
        status.systemStorageCapacity = 2000;
        status.systemStorageAvailable = 1500;
        // The source reads the member at each call, so a test changes the state by assigning
        // overtemp and refreshing.
        model = modelOf(ProcessorStatus::Casko, status, [this] { return overtemp; });
    }
    void TearDown() override
    {
        model.reset();
        // Notifications are held globally, so a banner left by one test would show up in the next.
        NotificationController::clearAll();
    }

    static std::string banner(const NotificationId &id)
    {
        const auto notification = NotificationController::notification(id);
        if (!notification)
            return "none";
        return notification->text().toStdString() + " (" + std::to_string(notification->level) + ", " +
            std::to_string(notification->flags) + ")";
    }

    ProcessorStatus status;
    int overtemp = 0;
    std::unique_ptr<Model> model;
    // Built with the fixture, before SetUp makes the model, so events from the model's creation
    // are recorded too.
    StatusEvents events;
};

TEST_F(ProcessorStatusModelTest, StorageBelowATenthFreeIsFlagged)
{
    // The limit is capacity / 10 in whole numbers: 1000 gives 100, so 99 is flagged and 100 isn't;
    // 9 gives 0, and nothing free isn't below 0. The last row guards against multiplying instead:
    // 0xFFFFFFFF times ten wraps in 32 bits to 0xFFFFFFF6, which is smaller than the capacity and
    // would raise the flag.
    const struct
    {
        uint32_t capacity, available;
        bool flagged;
    } cases[] = {{1000, 99, true}, {1000, 100, false}, {0, 0, false}, {9, 0, false}, {0xFFFFFFFF, 0xFFFFFFFF, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.capacity) + "/" + std::to_string(c.available));
        status.userStorageCapacity = status.systemStorageCapacity = c.capacity;
        status.userStorageAvailable = status.systemStorageAvailable = c.available;
        // 0x1000 is the warning bit on top of the usual 3. There is no refresh in this loop, so
        // flags and value must be worked out from the record at the moment of asking.
        for (int id : {Model::UserStorageAvailable, Model::SystemStorageAvailable})
            EXPECT_EQ(uint(model->flags(id)), c.flagged ? 0x1003u : 0x3u);
        EXPECT_EQ(model->value(Model::UserStorageAvailable).toUInt(), c.available);
    }
    // A refresh reports the change of the value and of the flags once.
    status.userStorageCapacity = 1000;
    status.userStorageAvailable = 500;
    // This refresh takes in what the loop left behind. The recorder is attached after it, so just
    // the drop to 50 is seen: 50 is below 1000 / 10, which changes value and flags together.
    model->refresh();
    SignalRecord record(*model);
    status.userStorageAvailable = 50;
    model->refresh();
    EXPECT_EQ(record.take(), "v21=50 f21=0x1003");
    model->refresh();
    EXPECT_EQ(record.take(), "");
}

TEST_F(ProcessorStatusModelTest, FanFaultsRaiseTheBannerAndOneEventPerChange)
{
    // Each step builds on the one before, so their order matters. A failure event carries just the
    // new faults: in the third step fan 1 is still slow but prints 0/0, as it was reported a step
    // earlier. The speed limit is 1000 rpm: 999 is a fault, 1000 is not.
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
        // The banner goes by the present faults, not by the event, so it stays up in the step that
        // has nothing new to report.
        EXPECT_EQ(banner(Model::fanNotificationId),
                  step.banner ? "There is a problem with the fans. There is a risk of overheating. (2, 1)" : "none");
        EXPECT_EQ(uint(model->flags(Model::Fan1Speed)), step.speed1 < 1000 ? 0x1003u : 0x3u);
        EXPECT_EQ(uint(model->flags(Model::Fan1Status + 1)), step.ok2 ? 0x3u : 0x1003u);
    }
    EXPECT_EQ(model->value(Model::Fan1Speed).toInt(), 1000);
    EXPECT_TRUE(model->value(Model::Fan1Status).toBool());
    EXPECT_FALSE(model->value(Model::Fan1Speed + 2).isValid()) << "Casko has two fans";
}

TEST_F(ProcessorStatusModelTest, AFanFailedAtStartIsReportedButNothingClears)
{
    status.casko.fanOk[1] = 0;
    model->refresh();
    EXPECT_EQ(events.take(), "fan failure 0/0 1/0");
    EXPECT_NE(banner(Model::fanNotificationId), "none");
}

TEST_F(ProcessorStatusModelTest, TheOvertemperatureBannerFollowsTheState)
{
    // Steps run in order, since the banner also names the state left behind. A jump from 0 to 2
    // gives one event, not one per state passed. Staying at 1 posts nothing and leaves the older
    // banner, and a return to Safe removes it.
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
        EXPECT_EQ(model->value(Model::OvertempState).toInt(), step.state > 3 ? 0 : step.state);
        // The model writes the state into the record itself during the refresh, with anything
        // above 3 stored as 0.
        EXPECT_EQ(status.overtempState, uint32_t(step.state > 3 ? 0 : step.state));
    }
    // The state is reported as it changes.
    std::string states;
    // Other ids may be announced as well, so only those of id 44 are kept. Six steps leave four
    // entries: the first 0 and the second 1 change nothing.
    for (const QString &entry : QString::fromStdString(record.take()).split(QLatin1Char(' ')))
        if (entry.startsWith(QLatin1String("v44=")))
            states += (states.empty() ? "" : " ") + entry.toStdString();
    EXPECT_EQ(states, "v44=2 v44=3 v44=1 v44=0");
}

// "v<id>" and "f<id>" of every signal of the model, in order.
std::string announced(Model &model, const std::function<void()> &action)
{
    std::string ids;
    const auto add = [&ids](const char *kind, int id) {
        ids += (ids.empty() ? "" : " ") + (kind + std::to_string(id));
    };
    const QMetaObject::Connection values =
        QObject::connect(&model, &AbstractPropertyModel::valueChanged, [&](int id, const QVariant &) { add("v", id); });
    const QMetaObject::Connection flags = QObject::connect(&model, &AbstractPropertyModel::flagsChanged,
                                                           [&](int id, AbstractPropertyModel::Flags) { add("f", id); });
    action();
    // The lambdas refer to locals of this function and the model lives on, so both connections
    // must end before it returns.
    QObject::disconnect(values);
    QObject::disconnect(flags);
    return ids;
}

TEST_F(ProcessorStatusModelTest, RetranslationAnnouncesEveryValueAndTheVariableFlagsPerFamily)
{
    // Each family announces this ahead of its own part: the values first, then the flags of the
    // two storage ids, which change with free space. The own lists also put values before flags.
    // Ids 47 and 50 are in Nerin's list alone, as it has a third fan.
    const std::string common = "v0 v1 v9 v10 v16 v17 v18 v19 v20 v21 v22 v23 v51 v52 v53 v25 v26 v27 v44 f21 f23";
    const struct
    {
        ProcessorStatus::Family family;
        const char *own;
    } cases[] = {
        {ProcessorStatus::Nerin,
         "v5 v7 v8 v11 v14 v15 v28 v29 v32 v34 v35 v36 v37 v38 v39 v40 v41 v42 v45 v46 v47 v48 v49 v50 v64 v65 v66 "
         "v68 v69 v70 v71 v72 v73 v74 v75 v76 v89 v90 v91 v92 v93 f37 f38 f39 f40 f41 f42 f45 f46 f47 f48 f49 f50 f68 "
         "f73 f74 f75 f76 f91 f92 f93"},
        {ProcessorStatus::Casko,
         "v2 v3 v4 v5 v6 v11 v12 v13 v30 v31 v32 v33 v45 v46 v48 v49 v54 v55 v56 v57 v58 v59 v60 v61 v62 v63 v64 v65 "
         "v67 v69 v70 v71 v72 v77 v78 v79 v80 v81 v82 v83 v84 v85 v86 v87 v88 f45 f46 f48 f49 f77 f87 f88"},
        {ProcessorStatus::Selvin,
         "v2 v5 v11 v33 v45 v46 v48 v49 v69 v70 v71 v72 v83 v84 v85 v86 f45 f46 f48 f49 f84 f85 f86"},
        {ProcessorStatus::NoFamily, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.family));
        // A model reads its family part only if the record names the same family, so this is set
        // before the model is made.
        status.family = c.family;
        const std::unique_ptr<Model> family = modelOf(c.family, status);
        EXPECT_EQ(announced(*family, [&family] { family->retranslate(); }), common + (*c.own ? " " : "") + c.own);
    }
}

// What each family announces at a refresh once everything it reports has changed, in order.
TEST_F(ProcessorStatusModelTest, ARefreshAnnouncesTheLiveValuesOfTheFamily)
{
    // Unlike a retranslation, a refresh sends the flags of a fan or storage right after its value,
    // and leaves out what did not change. NoFamily stays silent even though state and storage
    // change for it as well.
    const struct
    {
        ProcessorStatus::Family family;
        int ports;
        const char *live;
    } cases[] = {
        {ProcessorStatus::Nerin, 0,
         "v28 v29 v32 v34 v35 v36 v37 v38 v39 v40 v41 v42 v44 v45 f45 v46 f46 v47 f47 v48 f48 v49 f49 v50 f50 v89 v90 "
         "v91 v92 v93 v21 f21 v23 f23"},
        {ProcessorStatus::Casko, 5,
         "v30 v31 v32 v33 v44 v45 f45 v46 f46 v48 f48 v49 f49 v83 v84 v85 v86 v87 v21 f21 v23 f23"},
        {ProcessorStatus::Selvin, 6, "v33 v44 v45 f45 v46 f46 v48 f48 v49 f49 v83 v84 v85 v86 v21 f21 v23 f23"},
        {ProcessorStatus::NoFamily, 0, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.family));
        ProcessorStatus record;
        record.family = c.family;
        record.portCount = uint8_t(c.ports);
        record.userStorageCapacity = record.systemStorageCapacity = 1000;
        record.userStorageAvailable = record.systemStorageAvailable = 500;
        // The card sensors of Nerin answer only with a card of kind 0; without it their ids would
        // have no reading that could change.
        record.nerin.ioCardPresent = 1;
        record.nerin.ioCardType = 0;
        // Every family's fans alike.
        const auto setFans = [&record](uint8_t ok, uint16_t rpm) {
            for (int fan = 0; fan < 3; ++fan) {
                record.nerin.fanOk[fan] = ok;
                record.nerin.fanSpeed[fan] = rpm;
            }
            for (int fan = 0; fan < 2; ++fan) {
                record.casko.fanOk[fan] = record.selvin.fanOk[fan] = ok;
                record.casko.fanSpeed[fan] = record.selvin.fanSpeed[fan] = rpm;
            }
        };
        setFans(1, 3000);
        int state = 0;
        const std::unique_ptr<Model> family = modelOf(c.family, record, [&state] { return state; });
        // Making the model already notes the present readings, so this refresh must be silent.
        // Those readings are the baseline for the changes below.
        EXPECT_EQ(announced(*family, [&family] { family->refresh(); }), "") << "nothing changed since it was made";
        // Everything live changes: hot, stopped fans, full storage, new readings and counters.
        state = 1;
        record.userStorageAvailable = record.systemStorageAvailable = 1;
        for (uint16_t &t : record.nerin.temperatures)
            t = 400;
        for (uint16_t &t : record.casko.temperatures)
            t = 400;
        record.selvin.dspTemperature = 400;
        // Status 0 and 10 rpm are both faults, so the status and the speed of each fan change in
        // value and flags.
        setFans(0, 10);
        // port + 1 keeps the first port's counter from being 0. Six are written even where fewer
        // are announced: Casko with 5 ports tells ids 83 to 87, and Selvin 83 to 86 although its
        // portCount is 6.
        for (int port = 0; port < 6; ++port)
            record.casko.droppedPackets.a[port] = record.selvin.droppedPackets.a[port] = uint32_t(port + 1);
        record.nerin.bufferFlipDelay = 7;
        for (uint32_t &t : record.nerin.maxFrameTime)
            t = 9;
        const std::string live = announced(*family, [&family] { family->refresh(); });
        EXPECT_EQ(live, c.live);
        EXPECT_EQ(family->fanFaults().size(),
                  c.family == ProcessorStatus::Nerin          ? 3u
                      : c.family == ProcessorStatus::NoFamily ? 0u
                                                              : 2u);
        // Banners are global and the fixture's recorder catches the events of each model, so both
        // are emptied before the next family.
        NotificationController::clearAll();
        events.take();
    }
}

// The Pc answers the common part with plain flags; a model reads no family part but its own.
TEST_F(ProcessorStatusModelTest, EachFamilyAnswersOnlyItsOwnPart)
{
    // 1 of 1000 free is flagged on Casko, as the check on the fixture's model below shows; the Pc
    // keeps the plain 3 for the same record.
    status.userStorageAvailable = 1;
    const std::unique_ptr<Model> pc = modelOf(ProcessorStatus::NoFamily, status);
    EXPECT_EQ(uint(pc->flags(Model::UserStorageAvailable)), 0x3u);
    EXPECT_EQ(uint(pc->flags(Model::Fan1Speed)), 0x3u);
    EXPECT_EQ(pc->value(Model::UserStorageAvailable).toUInt(), 1u);
    EXPECT_FALSE(pc->value(Model::Fan1Speed).isValid());
    EXPECT_FALSE(pc->value(77).isValid());
    EXPECT_TRUE(pc->fanFaults().empty());
    EXPECT_EQ(uint(model->flags(Model::UserStorageAvailable)), 0x1003u);

    // A Selvin model over this Casko record: the Casko part is not its to read.
    const std::unique_ptr<Model> selvin = modelOf(ProcessorStatus::Selvin, status);
    EXPECT_FALSE(selvin->value(Model::Fan1Speed).isValid());
    // Id 2 is in Selvin's own list too, yet it reads invalid here because the record says Casko.
    EXPECT_FALSE(selvin->value(2).isValid());
    EXPECT_TRUE(selvin->fanFaults().empty());
    EXPECT_TRUE(model->value(77).isValid());
    EXPECT_FALSE(model->value(Model::Fan1Speed + 2).isValid()) << "Casko has two fans";
    EXPECT_FALSE(model->value(28).isValid()) << "the ambient sensor is Nerin's";
}

// The management settings are the unit's report: a value is taken as it is, once.
TEST_F(ProcessorStatusModelTest, TheManagementSettingsAreWrittenWhenTheyDiffer)
{
    SignalRecord record(*model);
    EXPECT_TRUE(model->setValue(Model::ManagementAddress, QVariant(0xC0A80105u)));
    EXPECT_EQ(status.managementIp, 0xC0A80105u);
    EXPECT_EQ(record.take(), "v25=3232235781");
    EXPECT_FALSE(model->setValue(Model::ManagementAddress, QVariant(0xC0A80105u))) << "the stored address";
    EXPECT_EQ(record.take(), "");
    // Written behind the model's back and back again: still told, as the record changed.
    status.managementIp = 1;
    // The comparison is with the record, not with what was last announced. The record now holds 1,
    // so the same address counts as a change and is told again.
    EXPECT_TRUE(model->setValue(Model::ManagementAddress, QVariant(0xC0A80105u)));
    EXPECT_EQ(record.take(), "v25=3232235781");
    EXPECT_FALSE(model->setValue(Model::ManagementGateway, QVariant(0u))) << "the stored gateway";
    EXPECT_EQ(record.take(), "");
    // These are refused whatever the record holds: text that is no number, an id that takes no
    // write, and a reading of the unit.
    EXPECT_FALSE(model->setValue(Model::ManagementNetmask, QVariant(QStringLiteral("mask"))));
    EXPECT_FALSE(model->setValue(24, QVariant(1u)));
    EXPECT_FALSE(model->setValue(Model::Fan1Speed, QVariant(1u)));
}

TEST_F(ProcessorStatusModelTest, ValuesAndHiddenPartsOfTheFamilies)
{
    // Nerin: versions, addresses, the card of kind 0 with its temperatures, engine timings.
    status.family = ProcessorStatus::Nerin;
    ProcessorStatus::NerinPart &n = status.nerin;
    n.mainFpgaVersion = {3, 14};
    // Bytes are joined with the highest first: 1, 2, 3 give 65536 + 512 + 3 = 66051. The four phy
    // bytes 0, 1, 2, 3 below come to the same number.
    const uint8_t mcu[] = {1, 2, 3};
    std::copy(std::begin(mcu), std::end(mcu), n.mainMcuVersion);
    n.fpgaMacA = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e};
    n.ioCardPresent = 1;
    n.ioCardType = 0;
    n.ioCardRevision = 4;
    n.temperatures[10] = 400; // 50 degrees in eighths
    n.maxFrameTime[2] = 16000;
    const uint8_t phy[] = {0, 1, 2, 3};
    std::copy(std::begin(phy), std::end(phy), n.phyFirmwareVersion);
    std::unique_ptr<Model> current = modelOf(ProcessorStatus::Nerin, status);
    // Captured by reference, so after current is given the next family's model the same helper
    // reads from that one.
    const auto valueText = [&current](int id) { return property_model_test::text(current->value(id)); };
    EXPECT_EQ(valueText(5), "3.14");
    EXPECT_EQ(valueText(7), std::to_string(65536 + 2 * 256 + 3));
    EXPECT_EQ(valueText(14), "00:1a:2b:3c:4d:5e");
    EXPECT_EQ(valueText(15), "-") << "all zeros";
    EXPECT_EQ(valueText(37), "50");
    EXPECT_EQ(valueText(65), "4");
    EXPECT_EQ(valueText(68), std::to_string(0x00010203));
    EXPECT_EQ(valueText(92), "16000");
    EXPECT_EQ(valueText(2), "-") << "no boot loader version on Nerin";
    // A shown property has flags 3 and a hidden one 1.
    const auto flagsOf = [&current](std::initializer_list<int> ids) {
        std::string text;
        for (int id : ids)
            text += (text.empty() ? "" : " ") + std::to_string(uint(current->flags(id)));
        return text;
    };
    // Kind 0: MAC addresses 5 to 8 hidden.
    EXPECT_EQ(flagsOf({37, 42, 68, 73, 76, 91, 93, 90}), "3 3 3 1 1 3 3 3");
    // Changing the kind swaps two groups: 37, 42, 68, 91 and 93 go to 1 while 73 and 76 go to 3.
    // Id 90 does not depend on the kind. No refresh is needed, as n refers into the record.
    n.ioCardType = 1;
    EXPECT_EQ(flagsOf({37, 42, 68, 73, 76, 91, 93, 90}), "1 1 1 3 3 1 1 3");
    EXPECT_EQ(valueText(37), "-") << "no card sensors on kind 1";
    n.ioCardPresent = 0;
    EXPECT_EQ(flagsOf({37, 42}), "1 1");
    EXPECT_EQ(valueText(65), "-");
    EXPECT_EQ(valueText(69), "-");

    // Casko: cards, the expansion card, the ports.
    status.family = ProcessorStatus::Casko;
    current = modelOf(ProcessorStatus::Casko, status);
    ProcessorStatus::CaskoPart &c = status.casko;
    status.bootLoaderMajor = 2;
    status.bootLoaderMinor = 5;
    // One unknown half is enough: id 6 has no value although the other half is 1.
    c.dspFpgaVersion = {ProcessorStatus::UnknownVersionHalf, 1};
    c.sdiCard.present = 1;
    c.sdiCard.revision = 7;
    std::strcpy(c.sdiCard.serial, "SDI-1");
    // Index 4 is the fifth port, id 83 + 4 = 87. Just the first and last counters are set, so a
    // mix-up of the four would show.
    c.droppedPackets.a[4] = 11;
    c.droppedPackets.d[4] = 44;
    status.portCount = 4;
    EXPECT_EQ(valueText(2), std::to_string(2 * 256 + 5));
    EXPECT_EQ(valueText(6), "-") << "an unknown half";
    EXPECT_EQ(valueText(59), "7");
    EXPECT_EQ(valueText(60), "SDI-1");
    EXPECT_EQ(valueText(62), "-") << "no DMX card";
    EXPECT_FALSE(current->value(77).toBool());
    // With portCount at 4 the fifth port is hidden, but its counters can still be read.
    const DroppedPackets fifth = current->value(87).value<DroppedPackets>();
    EXPECT_EQ(fifth.counters, (std::array<quint32, 4>{11, 0, 0, 44}));
    EXPECT_EQ(flagsOf({77, 86, 87, 88}), "1 3 1 1");
    status.portCount = 5;
    c.ethExpCard.present = 1;
    // Five ports cover ids 83 to 87, so 88 stays hidden.
    EXPECT_EQ(flagsOf({77, 87, 88}), "3 3 1");

    // Selvin: one port shows one counter.
    status.family = ProcessorStatus::Selvin;
    current = modelOf(ProcessorStatus::Selvin, status);
    // With one port id 83 is shown and 84 to 86 are hidden; id 87 has no value on Selvin at all.
    status.portCount = 1;
    EXPECT_EQ(flagsOf({83, 84, 85, 86}), "3 1 1 1");
    EXPECT_EQ(valueText(87), "-");
    EXPECT_EQ(valueText(33), "0");
    EXPECT_EQ(valueText(30), "-") << "front temperature is Casko's";
}

TEST_F(ProcessorStatusModelTest, NetworkSettingsAreCheckedTogether)
{
    const quint32 mask24 = 0xFFFFFF00;
    // Address and gateway of the /30 row both give 0x0A000000 under the mask, so they share a
    // subnet; the gateway outside gives 0xC0A80200 against 0xC0A80100. 0xFFFF00FF is refused
    // because its one bits are not in a single run. A gateway of 0 means none and skips the subnet
    // test.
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
        // A marker that no row uses as its address, so a refused edit that wrote anyway would be
        // noticed, and an accepted one must replace it.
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
