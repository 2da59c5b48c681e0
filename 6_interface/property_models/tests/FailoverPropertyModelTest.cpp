// The failover model over a project with failover settings and the redundancy manager's network
// state: the derived statuses of both processors, the edits as failover commands, the disable
// confirmation, the duplicate-role notification, the actions and the video loss timer on a
// manual clock.
#include "property_models/FailoverPropertyModel.h"

#include "property_models/tests/PropertyModelTesting.h"

#include "appengine/notifications/NotificationController.h"
#include "appengine/selection/PropertyWidgetList.h"
#include "appengine/tools/CurrentInputLockSource.h"
#include "commands/tests/CommandHarness.h"
#include "commands/tests/SettingsProject.h"
#include "zentavo_objects/FailoverNetworkState.h"
#include "zentavo_objects/FailoverProperties.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>

namespace property_model_test {
namespace {

using command_test::commitEdit;

// A lock source the tests switch by hand. It is handed to the model by pointer, so it has to
// outlive the model: in the fixture it is declared before the model, and in the video loss test it
// is a local created earlier.
class FakeLockSource : public CurrentInputLockSource
{
public:
    bool isCurrentInputLocked() const override { return locked; }
    void set(bool lock)
    {
        // The flag is stored before the signal goes out, so a slot that asks
        // isCurrentInputLocked() in response already reads the new state. The signal is emitted on
        // every call, even when the value stays the same.
        locked = lock;
        emit currentInputLockChanged(lock);
    }
    // Locked from the start, so while failover is on this unit's own video status reads 3 with an
    // absence of 0 until a test calls set(false).
    bool locked = true;
};

// What setNetwork writes about the other unit: no partner record at all, a partner with an absence
// of 0, or a known partner that has been absent for 12.
enum class Partner { Missing, Present, Absent12 };

// Drives the model from committed project changes. setProperties and setNetwork commit an edit,
// the two followers pass the change on to the model, and state() reads the result back as one line
// of text. The dialog and the failover request are replaced by counters.
class FailoverModelTest : public command_test::CommandHarnessTest
{
protected:
    std::unique_ptr<object_test::ProjectTestDatabase> makeProject() override
    {
        return settings_test::makeSettingsProject();
    }

    void SetUp() override
    {
        CommandHarnessTest::SetUp();
        // Notifications are reached through static functions and so are shared between tests; a
        // duplicate-role entry left by an earlier test would make the contains() checks wrong.
        NotificationController::clearAll();
        // The request function only counts its calls, which lets a test tell a triggered action
        // from one that was ignored.
        model = std::make_unique<FailoverPropertyModel>(false, &lock, [this] {
            ++requests;
            return true;
        });
        // Stands in for the modal question box, which would otherwise block the test until someone
        // answered it.
        model->setDisableConfirmation([this] {
            ++confirmations;
            return confirmAnswer;
        });
        // The followers call into the model, so they are created after it and released before it.
        // Without them a committed edit would not reach the model in these tests.
        propertiesFollower =
            std::make_unique<ObjectFollower>(failoverPropertiesRef, [this](const Archive::ObjectChangeSignal &c) {
                model->failoverPropertiesChanged(c);
            });
        stateFollower =
            std::make_unique<ObjectFollower>(failoverNetworkStateRef, [this](const Archive::ObjectChangeSignal &c) {
                model->failoverNetworkStateChanged(c);
            });
        // Reads the project's initial state; from here on the followers keep the model up to date.
        model->refresh();
    }

    void TearDown() override
    {
        // The followers go first because their callbacks dereference the model; a change delivered
        // after model.reset() would use a null pointer.
        stateFollower.reset();
        propertiesFollower.reset();
        model.reset();
        NotificationController::clearAll();
        CommandHarnessTest::TearDown();
    }

    // Commits the enabled flag and the role together as one change. Modes and timeouts keep their
    // values, which the role test relies on for its stored mode.
    static void setProperties(bool enabled, FailoverRole role)
    {
        commitEdit([&] {
            auto *properties = Archive::editObject(failoverPropertiesRef).as<FailoverProperties>();
            properties->enabled = enabled;
            properties->role = role;
        });
    }

    // As the redundancy manager writes it: the active flag, the partner once heard (never
    // forgotten by the manager; Missing is a state without one), then its absences.
    static void setNetwork(std::optional<bool> active, Partner partner, FailoverRole partnerRole = FailoverRole::Backup)
    {
        commitEdit([&] {
            auto *state = Archive::editObject(failoverNetworkStateRef).as<FailoverNetworkState>();
            state->active = active;
            // Clearing the partner first keeps the role, serial, name and absences of an earlier
            // call from leaking into this one.
            state->partner.reset();
            // The return leaves only the lambda, so the edit is still committed, with the new
            // active flag and no partner.
            if (partner == Partner::Missing)
                return;
            state->setPartnerRole(partnerRole);
            state->setPartnerSerial(QStringLiteral("VR-0042"));
            state->setPartnerName(QStringLiteral("Stage Left"));
            // Only the partner's own absence varies; its video absence is 0 in every state these
            // tests write.
            state->setPartnerAbsenceDuration(partner == Partner::Absent12 ? 12 : 0);
            state->setPartnerVideoAbsenceDuration(0);
        });
    }

    // Properties 9 to 17 and the failover action ("on"/"off", the arrow "<" or ">").
    std::string state() const
    {
        // Each property is followed by a space, so the text ends in "on >" or "off <". The
        // changeover test compares just the last four characters.
        std::string result;
        for (int property = FailoverPropertyModel::PartnerText; property <= FailoverPropertyModel::BackupVideoAbsence;
             ++property)
            result += std::to_string(property) + "=" + text(model->value(property)) + " ";
        QAction *action = model->action(0);
        return result + (action->isEnabled() ? "on" : "off") + (arrowPointsRight(action->icon()) ? " >" : " <");
    }

    // The head of the arrow holds more ink than its tail.
    static bool arrowPointsRight(const QIcon &icon)
    {
        // Uses the first size the icon offers. An image without pixels leaves both sums at 0 and
        // so counts as pointing left.
        const QImage image = icon.pixmap(icon.availableSizes().value(0)).toImage();
        long left = 0;
        long right = 0;
        // Compares the outer quarter of each side, column x with its mirror image: at a width of
        // 32, columns 0 to 7 against 31 to 24. Summing alpha makes the result independent of the
        // arrow's colour.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width() / 4; ++x) {
                left += qAlpha(image.pixel(x, y));
                right += qAlpha(image.pixel(image.width() - 1 - x, y));
            }
        return right > left;
    }

    FakeLockSource lock;
    int requests = 0;
    int confirmations = 0;
    // By default the question is answered with no, so a test that wants failover switched off
    // beside a present partner has to set this to true.
    bool confirmAnswer = false;
    std::unique_ptr<FailoverPropertyModel> model;
    std::unique_ptr<ObjectFollower> propertiesFollower;
    std::unique_ptr<ObjectFollower> stateFollower;
};

// Ids 10 to 13 describe the primary whichever this unit is; the partner's absence shows on its
// side; the action is enabled only with both processors standing by or active.
TEST_F(FailoverModelTest, StatusesOfBothProcessors)
{
    // One combination of this unit's role, its active flag (empty while undecided) and the
    // partner, with the text state() must give.
    struct Row
    {
        const char *name;
        FailoverRole role;
        std::optional<bool> active;
        Partner partner;
        std::string expected;
    };
    // The partner text is the name followed by the serial in parentheses, as setNetwork writes
    // them.
    const std::string name = "Stage Left (VR-0042)";
    // Even ids hold statuses (3 active, 2 standing by, 4 absent, 1 no partner, 0 none), and the
    // odd id after each holds its absence. 10 to 13 are the primary's, 14 to 17 the backup's. For
    // a standby backup whose partner is absent for 12, this unit gives 14=2 and the partner gives
    // 10=4 11=12, with its video at 12=0. The arrow points right when this unit is an active
    // primary or a backup that is not active; undecided counts as not active.
    const Row rows[] = {
        {"primary active, partner standby", FailoverRole::Primary, true, Partner::Present,
         "9=" + name + " 10=3 11=0 12=3 13=0 14=2 15=0 16=3 17=0 on >"},
        {"primary standby, partner active", FailoverRole::Primary, false, Partner::Present,
         "9=" + name + " 10=2 11=0 12=3 13=0 14=3 15=0 16=3 17=0 on <"},
        {"primary undecided", FailoverRole::Primary, std::nullopt, Partner::Present,
         "9=" + name + " 10=2 11=0 12=3 13=0 14=2 15=0 16=3 17=0 on <"},
        {"primary active, partner absent 12 s", FailoverRole::Primary, true, Partner::Absent12,
         "9=" + name + " 10=3 11=0 12=3 13=0 14=4 15=12 16=0 17=0 off >"},
        {"primary active, no partner", FailoverRole::Primary, true, Partner::Missing,
         "9=- 10=3 11=0 12=3 13=0 14=1 15=0 16=0 17=0 off >"},
        {"backup active, partner standby", FailoverRole::Backup, true, Partner::Present,
         "9=" + name + " 10=2 11=0 12=3 13=0 14=3 15=0 16=3 17=0 on <"},
        {"backup standby, partner active", FailoverRole::Backup, false, Partner::Present,
         "9=" + name + " 10=3 11=0 12=3 13=0 14=2 15=0 16=3 17=0 on >"},
        {"backup undecided", FailoverRole::Backup, std::nullopt, Partner::Present,
         "9=" + name + " 10=2 11=0 12=3 13=0 14=2 15=0 16=3 17=0 on >"},
        {"backup standby, partner absent 12 s", FailoverRole::Backup, false, Partner::Absent12,
         "9=" + name + " 10=4 11=12 12=0 13=0 14=2 15=0 16=3 17=0 off >"},
        {"backup active, no partner", FailoverRole::Backup, true, Partner::Missing,
         "9=- 10=1 11=0 12=0 13=0 14=3 15=0 16=3 17=0 off <"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Going through the opposite role first makes every row cross a role change, even when
        // neighbouring rows share a role. With a present partner left from the row before, both
        // units briefly have the same role, so the notification check below also proves that this
        // passing conflict was cleared.
        setProperties(true, row.role == FailoverRole::Primary ? FailoverRole::Backup : FailoverRole::Primary);
        setProperties(true, row.role);
        setNetwork(row.active, row.partner,
                   row.role == FailoverRole::Primary ? FailoverRole::Backup : FailoverRole::Primary);
        EXPECT_EQ(state(), row.expected);
        EXPECT_FALSE(NotificationController::contains(FailoverModelRole::duplicateRoleNotificationId));
    }
}

// A changeover swaps the statuses and the arrow; the role moves the values between the sides and
// disables mode 3, which then reads false.
TEST_F(FailoverModelTest, ChangeoverAndRole)
{
    // Ids 3 to 6 are the four modes, and this one is read through id 6.
    commitEdit([] {
        Archive::editObject(failoverPropertiesRef).as<FailoverProperties>()->setMode(FailoverMode::PreferPrimary, true);
    });
    setProperties(true, FailoverRole::Primary);
    setNetwork(true, Partner::Present);
    EXPECT_EQ(model->value(6).toBool(), true);
    EXPECT_EQ(model->flags(6),
              AbstractPropertyModel::Flags(AbstractPropertyModel::Enabled | AbstractPropertyModel::Visible));

    // Created after the setup edits, so only the signals of the changeover are recorded.
    SignalRecord record(*model);
    setNetwork(false, Partner::Present);
    // Only the two processor statuses move. The video statuses stay at 3 and are not announced.
    EXPECT_EQ(record.take(), "v10=2 v14=3");
    EXPECT_EQ(state().substr(state().size() - 4), "on <");

    setProperties(true, FailoverRole::Backup);
    // A role change announces the partner text and the statuses of both sides, even 12 and 16,
    // which still read 3. This unit is standing by, so as backup it now gives 14=2 and the partner
    // gives 10=3. The partner still reports the backup role, which shows that the sides follow
    // this unit's role alone.
    EXPECT_EQ(record.take(), "v2=1 v6=false f6=0x2 v9=Stage Left (VR-0042) v10=3 v12=3 v14=2 v16=3");
    EXPECT_EQ(model->flags(6), AbstractPropertyModel::Flags(AbstractPropertyModel::Visible));
    // The stored mode is still true, since setProperties leaves the modes alone; only the value
    // shown by the model is false.
    EXPECT_EQ(model->value(6).toBool(), false);
    EXPECT_EQ(model->value(2).value<FailoverRole>(), FailoverRole::Backup);
}

// Switching off: 1, 9, 10 and 14 and the video statuses that change; afterwards 9 is invalid and
// every status 0.
TEST_F(FailoverModelTest, DisablingClearsTheStatuses)
{
    setProperties(true, FailoverRole::Primary);
    setNetwork(true, Partner::Present);
    SignalRecord record(*model);
    // The network state keeps its active flag and its partner, so everything that clears below
    // follows from the enabled flag alone.
    setProperties(false, FailoverRole::Primary);
    // The video statuses are announced before the enabled flag and the rest. The absences were
    // already 0 and are not announced.
    EXPECT_EQ(record.take(), "v12=0 v16=0 v1=false v9=- v10=0 v14=0");
    EXPECT_EQ(state(), "9=- 10=0 11=0 12=0 13=0 14=0 15=0 16=0 17=0 off <");
}

// Both units primary (or both backup) with the partner standing by or active: one error
// notification that cannot be hidden; a role change of either unit removes it, and closing the
// project removes it too.
TEST_F(FailoverModelTest, DuplicateRoleNotification)
{
    const NotificationId id = FailoverModelRole::duplicateRoleNotificationId;
    setProperties(true, FailoverRole::Primary);
    setNetwork(false, Partner::Present, FailoverRole::Primary);
    ASSERT_TRUE(NotificationController::contains(id));
    const auto notification = NotificationController::notification(id);
    EXPECT_EQ(notification->text().toStdString(), "Both redundant processors are set to primary.");
    EXPECT_EQ(notification->toolTip().toStdString(), "");
    EXPECT_EQ(notification->level, Notification::Error);
    EXPECT_EQ(notification->flags, uint(Notification::NoDismiss));
    EXPECT_EQ(notification->action, PropertyWidgetList::showFailoverSettingsAction);

    // Here the partner's role changes; in the next step this unit's role does, which brings the
    // conflict back with the other text.
    setNetwork(false, Partner::Present, FailoverRole::Backup);
    EXPECT_FALSE(NotificationController::contains(id));
    setProperties(true, FailoverRole::Backup);
    ASSERT_TRUE(NotificationController::contains(id));
    EXPECT_EQ(NotificationController::notification(id)->text().toStdString(),
              "Both redundant processors are set to backup.");
    // The roles are still equal, but an absent partner is no conflict. Its return in the next step
    // raises the notification again.
    setNetwork(false, Partner::Absent12, FailoverRole::Backup);
    EXPECT_FALSE(NotificationController::contains(id));
    setNetwork(false, Partner::Present, FailoverRole::Backup);
    EXPECT_TRUE(NotificationController::contains(id));
    // Called while the stored state still describes a conflict, so only the closing itself can
    // have removed the notification.
    model->projectClosed();
    EXPECT_FALSE(NotificationController::contains(id));
}

// Each edit is its command; what does not fit (a timeout of 0 s or beyond 16 bits, a role beyond
// backup, a read-only or unknown id) is refused without one.
TEST_F(FailoverModelTest, EditsAreCommands)
{
    // One call of setValue, whether it must report success, and the committed settings afterwards.
    struct Row
    {
        int property;
        QVariant value;
        bool pushed;
        std::string expected; // enabled role modes timeouts afterwards
    };
    // The rows build on each other, so their order matters: each starts from the settings the
    // previous one left. The modes go from 1010 to 0010, 0110, 0100 and 0101 as ids 3 to 6 are
    // set. Setting a value that is already stored is refused too: id 7 refuses 1 while it holds 1,
    // whereas id 8 takes 1 after 65535. A fractional timeout such as 2.5 is refused instead of
    // being rounded.
    const Row rows[] = {
        {1, true, true, "1 0 1010 1 1"},
        {1, true, false, "1 0 1010 1 1"},
        {2, QVariant::fromValue(FailoverRole::Backup), true, "1 1 1010 1 1"},
        {2, 0, true, "1 0 1010 1 1"},
        {2, 2, false, "1 0 1010 1 1"},
        {2, QStringLiteral("backup"), false, "1 0 1010 1 1"},
        {3, false, true, "1 0 0010 1 1"},
        {4, true, true, "1 0 0110 1 1"},
        {5, false, true, "1 0 0100 1 1"},
        {6, true, true, "1 0 0101 1 1"},
        {6, QVariant(), false, "1 0 0101 1 1"},
        {7, 0, false, "1 0 0101 1 1"},
        {7, 1, false, "1 0 0101 1 1"},
        {7, 65535, true, "1 0 0101 65535 1"},
        {7, 65536, false, "1 0 0101 65535 1"},
        {7, 2.5, false, "1 0 0101 65535 1"},
        {8, 0, false, "1 0 0101 65535 1"},
        {8, 65535, true, "1 0 0101 65535 65535"},
        {8, 1, true, "1 0 0101 65535 1"},
        {8, 65536, false, "1 0 0101 65535 1"},
        {8, -1, false, "1 0 0101 65535 1"},
        {0, 1u, false, "1 0 0101 65535 1"},
        {9, QStringLiteral("x"), false, "1 0 0101 65535 1"},
        {10, 3, false, "1 0 0101 65535 1"},
        {18, true, false, "1 0 0101 65535 1"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::to_string(row.property) + " " + text(row.value));
        EXPECT_EQ(model->setValue(row.property, row.value), row.pushed);
        // Reads the committed object and not the model, so a refused edit that still changed the
        // project would show up.
        const auto properties = settings_test::committed<FailoverProperties>(failoverPropertiesRef);
        std::string modes;
        for (bool mode : properties.modes)
            modes += mode ? "1" : "0";
        EXPECT_EQ(std::to_string(properties.enabled) + " " + std::to_string(int(properties.role)) + " " + modes + " " +
                      std::to_string(properties.partnerTimeout) + " " + std::to_string(properties.partnerVideoTimeout),
                  row.expected);
        EXPECT_EQ(model->value(7).toUInt(), properties.partnerTimeout);
    }
}

// Switching off beside a present partner asks first: no stays on, yes switches off; without a
// partner nothing is asked.
TEST_F(FailoverModelTest, DisableConfirmation)
{
    setProperties(true, FailoverRole::Primary);
    setNetwork(true, Partner::Present);
    // The default answer is no: the edit reports failure and failover stays on, although the
    // question was asked once.
    EXPECT_FALSE(model->setValue(1, false));
    EXPECT_EQ(confirmations, 1);
    EXPECT_TRUE(model->value(1).toBool());
    confirmAnswer = true;
    EXPECT_TRUE(model->setValue(1, false));
    EXPECT_EQ(confirmations, 2);
    EXPECT_FALSE(model->value(1).toBool());

    // Switches failover back on through the project and not through the model, so the count of
    // questions is not touched.
    setProperties(true, FailoverRole::Primary);
    setNetwork(true, Partner::Absent12);
    // A partner that is known but absent does not count as present, so the edit goes through and
    // the count stays at 2.
    EXPECT_TRUE(model->setValue(1, false));
    EXPECT_EQ(confirmations, 2);
}

// The application's box: "Disable Anyway" goes on, Cancel keeps failover on.
TEST_F(FailoverModelTest, DisableConfirmationBox)
{
    model->setDisableConfirmation({});
    setProperties(true, FailoverRole::Primary);
    setNetwork(true, Partner::Present);
    std::string seen;
    // Has to be called before setValue, which does not return while the box is open. The zero
    // timer fires inside the box's own event loop, where the box is the active modal widget.
    const auto answer = [&seen](bool disable) {
        QTimer::singleShot(0, [&seen, disable] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            seen = box->text().toStdString() + " / " + box->informativeText().toStdString();
            // To disable, the button is found by its text; to cancel, by its standard role, so the
            // label of the Cancel button does not matter.
            for (QAbstractButton *button : box->buttons())
                if ((button->text() == "Disable Anyway") == disable &&
                    box->buttonRole(button) != QMessageBox::InvalidRole)
                    if (disable || box->standardButton(button) == QMessageBox::Cancel) {
                        button->click();
                        return;
                    }
            // Reached only when no button matched, because the return after the click leaves the
            // lambda.
            ADD_FAILURE() << "no such button";
        });
    };
    answer(false);
    EXPECT_FALSE(model->setValue(1, false));
    EXPECT_EQ(seen,
              "Redundant processor detected. / To avoid network instability, please disconnect the other processor "
              "before disabling processor redundancy.");
    EXPECT_TRUE(model->value(1).toBool());
    answer(true);
    EXPECT_TRUE(model->setValue(1, false));
    EXPECT_FALSE(model->value(1).toBool());
}

// The actions: texts, the request through the application's function (only while enabled), and
// the reset in one undo step, nothing pushed when everything is at its default.
TEST_F(FailoverModelTest, Actions)
{
    QAction *failover = model->action(0);
    QAction *reset = model->action(1);
    ASSERT_TRUE(failover && reset);
    EXPECT_EQ(model->action(2), nullptr);
    EXPECT_EQ(model->title(), "Failover");
    EXPECT_EQ(failover->text(), "Failover");
    EXPECT_EQ(reset->text(), "Reset To Defaults");
    EXPECT_EQ(reset->toolTip(), "Reset the failover settings to defaults");
    EXPECT_EQ(reset->statusTip(), "Reset the failover settings to defaults");
    EXPECT_EQ(FailoverPropertyModel::currentFailoverAction(), failover);

    // Failover is off in the fresh project, so the action is disabled and trigger() on a disabled
    // QAction does nothing.
    failover->trigger();
    EXPECT_EQ(requests, 0);
    setProperties(true, FailoverRole::Backup);
    setNetwork(false, Partner::Present, FailoverRole::Primary);
    failover->trigger();
    EXPECT_EQ(requests, 1);

    // Moves further settings off their defaults, so the reset has to restore the role, a mode and
    // a timeout besides the enabled flag.
    commitEdit([] {
        auto *properties = Archive::editObject(failoverPropertiesRef).as<FailoverProperties>();
        properties->partnerTimeout = 30;
        properties->setMode(FailoverMode::OnPartnerVideoFail, true);
    });
    // Taken after the setup edits, so the comparisons below count only what the reset pushes.
    const int before = harness.stack().count();
    // The reset switches failover off beside a present partner although confirmAnswer is false, so
    // the disable question does not hold it back.
    reset->trigger();
    EXPECT_EQ(harness.stack().count(), before + 1);
    const auto properties = settings_test::committed<FailoverProperties>(failoverPropertiesRef);
    EXPECT_FALSE(properties.enabled);
    EXPECT_EQ(properties.role, FailoverRole::Primary);
    EXPECT_EQ(properties.modes, (std::array<bool, 4>{true, false, true, false}));
    EXPECT_EQ(properties.partnerTimeout, 1);
    EXPECT_EQ(properties.partnerVideoTimeout, 1);
    EXPECT_EQ(state(), "9=- 10=0 11=0 12=0 13=0 14=0 15=0 16=0 17=0 off <");
    // Everything is at its default now, so the second reset adds no undo step.
    reset->trigger();
    EXPECT_EQ(harness.stack().count(), before + 1);
    // A single undo brings back both the timeout and the enabled flag, which shows that the reset
    // was one step.
    harness.stack().undo();
    EXPECT_EQ(model->value(7).toUInt(), 30u);
    EXPECT_TRUE(model->value(1).toBool());
}

// The class-wide failover action goes with its model.
TEST_F(FailoverModelTest, FailoverActionGoesWithTheModel)
{
    EXPECT_EQ(FailoverPropertyModel::currentFailoverAction(), model->action(0));
    // Same order as in TearDown, which later resets the empty pointers again without effect.
    stateFollower.reset();
    propertiesFollower.reset();
    model.reset();
    EXPECT_EQ(FailoverPropertyModel::currentFailoverAction(), nullptr);
}

// Lost input: 4 at once, the absence counts whole seconds on the clock with the status emitted on
// each tick; regained, 3 and 0. Closing stops the timer.
TEST(FailoverVideoLoss, CountsSecondsOnTheClock)
{
    // Builds its own harness and project instead of using the fixture, because the model takes its
    // clock at construction. The model is declared after the clock and the lock source it uses, so
    // it is destroyed before them.
    command_test::CommandHarness harness;
    auto project = settings_test::makeSettingsProject();
    // Done before refresh(), since no follower passes later edits to this model. The role stays
    // primary, so this unit's video is ids 12 and 13.
    commitEdit([] { Archive::editObject(failoverPropertiesRef).as<FailoverProperties>()->enabled = true; });
    ManualWaitClock clock;
    FakeLockSource lock;
    FailoverPropertyModel model(false, &lock, {}, nullptr, clock);
    model.refresh();
    EXPECT_EQ(text(model.value(12)), "3");
    SignalRecord record(model);
    // Moving the clock is not enough by itself: the timer's check is posted, and processEvents()
    // runs it.
    const auto advance = [&](uint64_t ms) {
        clock.advanceMs(ms);
        QCoreApplication::processEvents();
    };

    lock.set(false);
    EXPECT_EQ(model.value(12).value<FailoverProcessorStatus>(), FailoverProcessorStatus::Absent);
    EXPECT_EQ(model.value(13).toUInt(), 0u);
    // The count changes only on a full second: 999 ms still reads 0, one more millisecond makes 1,
    // and another 1000 ms makes 2.
    advance(999);
    EXPECT_EQ(model.value(13).toUInt(), 0u);
    advance(1);
    EXPECT_EQ(model.value(13).toUInt(), 1u);
    advance(1000);
    EXPECT_EQ(model.value(13).toUInt(), 2u);
    const std::string emitted = record.take();
    EXPECT_EQ(emitted.substr(0, 4), "v12=");
    // Three announcements in all: one for the loss and one for each of the two ticks.
    EXPECT_EQ(std::count(emitted.begin(), emitted.end(), 'v'), 3) << emitted;

    lock.set(true);
    EXPECT_EQ(model.value(12).value<FailoverProcessorStatus>(), FailoverProcessorStatus::Active);
    EXPECT_EQ(model.value(13).toUInt(), 0u);
    // Loses the input again so that the timer is running when the project closes; otherwise the
    // silence below would prove nothing.
    lock.set(false);
    model.projectClosed();
    // Drops what the second loss and the closing announced. The 5000 ms that follow would be five
    // ticks if the timer were still running.
    record.take();
    advance(5000);
    EXPECT_EQ(record.take(), "");
    EXPECT_EQ(model.value(13).toUInt(), 0u);
    // No longer following the lock.
    lock.set(true);
    // The source did emit its signal, so an empty record means the model no longer reacts to it.
    EXPECT_EQ(record.take(), "");
}

} // namespace
} // namespace property_model_test
