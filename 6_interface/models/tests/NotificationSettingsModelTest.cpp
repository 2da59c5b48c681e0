// The condition table and its platform filter: layout, flags and edits, the delayed commit, the
// import, and the rows each platform shows.

#include "ModelsTesting.h"

#include "models/NotificationSettingsModel.h"
#include "models/NotificationSettingsProxyModel.h"
#include "os/threads/WaitClock.h"

#include "platform_definitions/VarroPlatformDefinition.h"
#include "testing/LogCapture.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace models_testing;
using namespace std::chrono_literals;

// Runs the condition table over real settings that hold two recipients, with a clock the tests
// move by hand. Edits enter through setData() or straight through the settings, and the tests then
// read the settings, the model's signals and the saved file. QAbstractItemModelTester watches the
// model throughout and aborts the process on a broken model contract, so even a test that checks
// little covers index and signal consistency.
class NotificationSettingsModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both recipients share one address and differ only in the server, so columns 3 and 4 can
        // be told apart only by position. They are added before the model exists, which therefore
        // starts with its three fixed columns plus two.
        under.addRecipient("smtp.example.com", "ops@example.com");
        under.addRecipient("smtp.other.com", "ops@example.com");
        model = std::make_unique<NotificationSettingsModel>(under.settings.get(), nullptr, clock);
        tester = std::make_unique<QAbstractItemModelTester>(model.get(),
                                                            QAbstractItemModelTester::FailureReportingMode::Fatal);
    }
    void TearDown() override
    {
        // The tester goes before the model it watches. The model goes while the settings still
        // exist, because its destruction may commit a pending edit to them. A test that has
        // already reset both loses nothing here, as resetting an empty pointer does nothing.
        tester.reset();
        model.reset();
    }

    // The source row is the condition's integer value, which the proxy tests below rely on too.
    QModelIndex cell(Condition condition, int column) const { return model->index(int(condition), column); }

    // Moves the model's clock on and runs the timer checks it posts.
    void advance(uint64_t ms)
    {
        // The clock moves first, so that the checks run by processEvents() see the new time.
        clock.advanceMs(ms);
        QCoreApplication::processEvents();
    }

    // Members are destroyed in reverse order, so the clock and the settings, declared first,
    // outlive the model that was given both.
    ManualWaitClock clock;
    SettingsUnderTest under;
    std::unique_ptr<NotificationSettingsModel> model;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(NotificationSettingsModelTest, RowsColumnsAndFlags)
{
    // Ten rows hold as long as the settings have no entry for the test notification; the last test
    // of the file adds one and gets eleven.
    EXPECT_EQ(model->rowCount(), 10);
    EXPECT_EQ(model->columnCount(), 5);
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Condition"));
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Notify After (seconds)"));
    EXPECT_EQ(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Notify On Error Cleared"));
    EXPECT_EQ(model->headerData(3, Qt::Horizontal).toString(), QStringLiteral("ops@example.com"));
    EXPECT_EQ(model->headerData(4, Qt::Horizontal).toString(), QStringLiteral("ops@example.com"));
    // Section 5 is one past the last column.
    EXPECT_FALSE(model->headerData(5, Qt::Horizontal).isValid());
    EXPECT_FALSE(model->headerData(0, Qt::Vertical).isValid());

    EXPECT_EQ(model->data(cell(Condition::PanelOffline, 0)).toString(),
              NotificationsSettings::conditionDisplayName(Condition::PanelOffline));
    EXPECT_EQ(model->data(cell(Condition::PanelOffline, 1)), QVariant::fromValue<long>(5));
    // A condition without a delay gives an invalid value, not 0, so an empty cell stays distinct
    // from a delay of zero seconds.
    EXPECT_FALSE(model->data(cell(Condition::ProcessorBoot, 1)).isValid());
    EXPECT_FALSE(model->data(cell(Condition::OvertempStateIncreased, 1)).isValid());
    EXPECT_EQ(model->data(cell(Condition::PanelOffline, 2), Qt::CheckStateRole), QVariant(int(Qt::Unchecked)));
    EXPECT_EQ(model->data(cell(Condition::PanelOffline, 3), Qt::CheckStateRole), QVariant(int(Qt::Unchecked)));
    EXPECT_FALSE(model->data(cell(Condition::PanelOffline, 1), Qt::CheckStateRole).isValid());

    const Qt::ItemFlags plain = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    EXPECT_EQ(model->flags(cell(Condition::PanelOffline, 0)), plain);
    EXPECT_EQ(model->flags(cell(Condition::PanelOffline, 1)), plain | Qt::ItemIsEditable);
    EXPECT_EQ(model->flags(cell(Condition::ProcessorBoot, 1)), plain);
    EXPECT_EQ(model->flags(cell(Condition::OvertempStateIncreased, 1)), plain);
    EXPECT_EQ(model->flags(cell(Condition::PanelOffline, 2)), plain | Qt::ItemIsUserCheckable);
    EXPECT_EQ(model->flags(cell(Condition::OvertempStateIncreased, 2)), plain | Qt::ItemIsUserCheckable);
    // An inapplicable check box loses all its flags, whereas an inapplicable delay cell only loses
    // ItemIsEditable. This goes by cell, not by row: Failover has no flags in column 2 and is
    // still checkable in recipient column 4.
    EXPECT_EQ(model->flags(cell(Condition::ProcessorBoot, 2)), Qt::NoItemFlags);
    EXPECT_EQ(model->flags(cell(Condition::Failover, 2)), Qt::NoItemFlags);
    EXPECT_EQ(model->flags(cell(Condition::Failover, 4)), plain | Qt::ItemIsUserCheckable);
    EXPECT_EQ(model->flags(QModelIndex()), Qt::NoItemFlags);
}

TEST_F(NotificationSettingsModelTest, EditsChangeTheSettingsInPlace)
{
    struct Case
    {
        Condition condition;
        int column;
        QVariant value;
        int role;
        // What setData() returns, which is not proof of a stored value: the delay for
        // ProcessorBoot is accepted, yet its setting stays without one.
        bool accepted;
    };
    const Case cases[] = {
        {Condition::PanelOffline, 1, QStringLiteral("30"), Qt::EditRole, true},
        {Condition::DeviceError, 1, QStringLiteral("abc"), Qt::EditRole, true},
        {Condition::ProcessorBoot, 1, QStringLiteral("12"), Qt::EditRole, true},
        {Condition::PanelOffline, 2, int(Qt::Checked), Qt::CheckStateRole, true},
        {Condition::DeviceError, 4, QVariant::fromValue(Qt::Checked), Qt::CheckStateRole, true},
        {Condition::PanelOffline, 0, QStringLiteral("name"), Qt::EditRole, false},
        {Condition::PanelOffline, 5, int(Qt::Checked), Qt::CheckStateRole, false},
    };
    // All edits are applied before anything is checked. Each accepted case has a cell of its own,
    // so none hides the result of another.
    for (const Case &test : cases)
        EXPECT_EQ(model->setData(cell(test.condition, test.column), test.value, test.role), test.accepted);
    const NotificationsSettings &settings = *under.settings;
    EXPECT_EQ(settings.notifyAfter(Condition::PanelOffline), std::optional<std::chrono::seconds>(30s));
    // Text that is not a number is taken as 0 seconds and not refused.
    EXPECT_EQ(settings.notifyAfter(Condition::DeviceError), std::optional<std::chrono::seconds>(0s));
    EXPECT_EQ(settings.notifyAfter(Condition::ProcessorBoot), std::nullopt);
    EXPECT_TRUE(settings.notifyOnErrorCleared(Condition::PanelOffline));
    // Column 4 is recipient 4 - 3 = 1. Recipient 0 has the same address and must stay off, which
    // shows that the edit goes by position.
    EXPECT_TRUE(settings.emailSettingsAt(1)->isEnabledForCondition(Condition::DeviceError));
    EXPECT_FALSE(settings.emailSettingsAt(0)->isEnabledForCondition(Condition::DeviceError));
    EXPECT_EQ(model->data(cell(Condition::DeviceError, 4), Qt::CheckStateRole), QVariant(int(Qt::Checked)));
}

TEST_F(NotificationSettingsModelTest, EditsAreCommittedOnce1500msAfterTheLastOrWhenTheModelGoes)
{
    QSignalSpy committed(under.settings.get(), &NotificationsSettings::committed);
    // The edits fall at 0, 1000 and 2000 ms and the loop ends at 3000 ms. Each edit restarts the
    // 1500 ms wait, so the commit is due at 3500 ms; a wait counted from the first edit would have
    // ended at 1500 ms, inside the loop.
    for (int seconds : {10, 20, 30}) {
        model->setData(cell(Condition::PanelOffline, 1), seconds);
        advance(1000);
    }
    EXPECT_EQ(model->commitTimer().interval(), 1500);
    EXPECT_EQ(committed.count(), 0) << "committed before 1500 ms after the last edit";
    // This reaches 3499 ms, one short of the due time, and the next step reaches it exactly.
    advance(499);
    EXPECT_EQ(committed.count(), 0) << "committed before 1500 ms after the last edit";
    advance(1);
    EXPECT_EQ(committed.count(), 1) << "not committed 1500 ms after the last edit";
    advance(3000);
    EXPECT_EQ(committed.count(), 1) << "three edits, one commit";
    // Loading the file again shows that the commit wrote the last of the three values to disk.
    auto [saved, messages] = NotificationsSettings::load(under.settings->filePath());
    EXPECT_EQ(saved.notifyAfter(Condition::PanelOffline), std::optional<std::chrono::seconds>(30s));

    // The clock does not move after this edit, so only the model's destruction can commit it.
    model->setData(cell(Condition::PanelOffline, 1), 40);
    tester.reset();
    model.reset();
    EXPECT_EQ(committed.count(), 2) << "destroying the model flushes the edit";
}

TEST_F(NotificationSettingsModelTest, ImportTakesOnlyAFileWithoutProblems)
{
    const QString good = under.path("good.xml");
    under.settings->setNotifyAfter(45s, Condition::DeviceError);
    model->exportFile(good);
    // A value other than the exported 45 s is put back, so that a successful import is visible.
    under.settings->setNotifyAfter(5s, Condition::DeviceError);

    QFile file(good);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray text = file.readAll();
    file.close();
    const QByteArray name = notificationConditionString(Condition::PanelOffline).toUtf8();
    // Without the name in the export the replacement below would change nothing, and the "bad"
    // file would be a good one.
    ASSERT_TRUE(text.contains(name));
    const QString bad = under.path("bad.xml");
    QFile badFile(bad);
    ASSERT_TRUE(badFile.open(QIODevice::WriteOnly));
    badFile.write(QByteArray(text).replace(name, "NoSuchCondition"));
    badFile.close();

    QSignalSpy resets(model.get(), &QAbstractItemModel::modelReset);
    // A copy of all the data, so that a partly applied import would show as well.
    const NotificationsSettingsData before = under.settings->data();
    testing_support::LogCapture log;
    EXPECT_FALSE(model->importFile(bad));
    EXPECT_EQ(under.settings->data(), before);
    EXPECT_TRUE(log.contains("Errors while parsing XML data in imported file")) << log.text();
    EXPECT_EQ(resets.count(), 0);

    EXPECT_TRUE(model->importFile(good));
    EXPECT_EQ(under.settings->notifyAfter(Condition::DeviceError), std::optional<std::chrono::seconds>(45s));
    // The number of resets is left open; only the repeated import below must cause none.
    EXPECT_GE(resets.count(), 1);
    resets.clear();
    EXPECT_TRUE(model->importFile(good)) << "equal data is accepted";
    EXPECT_EQ(resets.count(), 0) << "and changes nothing";
}

TEST_F(NotificationSettingsModelTest, RecipientColumnsFollowTheRecipientList)
{
    QSignalSpy inserted(model.get(), &QAbstractItemModel::columnsInserted);
    // The recipient joins the settings before insertColumns() is called for it, while on removal
    // the columns go first and the settings follow.
    under.addRecipient("smtp.third.com", "third@example.com");
    EXPECT_TRUE(model->insertColumns(2 + 3, 1));
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_FALSE(model->insertColumns(3, 2));
    EXPECT_FALSE(model->insertColumns(-1, 1));
    EXPECT_EQ(model->columnCount(), 6);

    // Columns 5 and 6 are asked for, but 5 is the last of the six.
    EXPECT_FALSE(model->removeColumns(5, 2));
    // Recipient 0 sits in column 3, so the first two recipients leave and the third moves from
    // column 5 to column 3.
    EXPECT_TRUE(model->removeColumns(0 + 3, 2));
    under.settings->removeEmailSettings(0, 2);
    EXPECT_EQ(model->columnCount(), 4);
    EXPECT_EQ(model->headerData(3, Qt::Horizontal).toString(), QStringLiteral("third@example.com"));
}

TEST(NotificationSettingsProxyModelTest, HidesWhatThePlatformCannotRaise)
{
    SettingsUnderTest under;
    NotificationSettingsModel model(under.settings.get());
    NotificationSettingsProxyModel proxy(under.settings.get());
    proxy.setSourceModel(&model);
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Lists the source rows behind the visible ones, which are the condition numbers, in the order
    // shown.
    const auto shown = [&proxy] {
        QList<int> conditions;
        for (int row = 0; row < proxy.rowCount(); ++row)
            conditions << proxy.mapToSource(proxy.index(row, 0)).row();
        return conditions;
    };
    EXPECT_EQ(shown(), (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9})) << "without a platform every condition shows";

    auto definition = std::make_shared<VarroPlatformDefinition>();
    struct Case
    {
        // Without features six conditions remain. Genlock adds 2, CableRedundancy adds 7,
        // ProcessorRedundancy adds 8 and 9, and all three together give the full ten.
        quint64 features;
        QList<int> conditions;
    } cases[] = {
        {0, {0, 1, 3, 4, 5, 6}},
        {PlatformFeature::Genlock, {0, 1, 2, 3, 4, 5, 6}},
        {PlatformFeature::CableRedundancy, {0, 1, 3, 4, 5, 6, 7}},
        {PlatformFeature::ProcessorRedundancy, {0, 1, 3, 4, 5, 6, 8, 9}},
        {PlatformFeature::Genlock | PlatformFeature::CableRedundancy | PlatformFeature::ProcessorRedundancy,
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
    };
    for (const Case &test : cases) {
        // The same definition object is changed and handed over again, so the proxy has to filter
        // anew even when the pointer is equal.
        definition->features = test.features;
        proxy.setPlatformDefinition(definition);
        EXPECT_EQ(shown(), test.conditions) << test.features;
    }
}

TEST(NotificationSettingsProxyModelTest, NeverShowsTheTestNotification)
{
    SettingsUnderTest under;
    // Setting a delay of nullopt is enough to give the test notification an entry, and with it an
    // eleventh source row.
    under.settings->setNotifyAfter(std::nullopt, Condition::TestNotification);
    NotificationSettingsModel model(under.settings.get());
    NotificationSettingsProxyModel proxy(under.settings.get());
    proxy.setSourceModel(&model);
    EXPECT_EQ(model.rowCount(), 11);
    // No platform is set here, so the row is hidden independently of the platform filter.
    EXPECT_EQ(proxy.rowCount(), 10);
}

} // namespace
