// The recipient table: layout, colours, edits and their refusals, added and removed rows, the test
// request and the delayed commit.

#include "ModelsTesting.h"

#include "models/EmailSettingsModel.h"

#include <QAbstractItemModelTester>
#include <QColor>
#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using namespace models_testing;
using ErrorType = NotificationsSettings::ErrorType;

// Starts each test with two recipients: row 0 is valid, row 1 has no server and an address whose
// domain has no dot. The model works on the settings object of the fixture, and the tests compare
// both sides.
class EmailSettingsModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        under.addRecipient("smtp.example.com", "ops@example.com");
        under.addRecipient("", "bad-address@example");
        model = std::make_unique<EmailSettingsModel>(under.settings.get());
        tester = std::make_unique<QAbstractItemModelTester>(model.get(),
                                                            QAbstractItemModelTester::FailureReportingMode::Fatal);
        // The signal spy can only record the error argument of invalidDataEntered, and hand it
        // back by value, if Qt's meta type system knows the type.
        qRegisterMetaType<NotificationsSettings::ErrorType>("NotificationsSettings::ErrorType");
    }
    void TearDown() override
    {
        // The tester refers to the model and has to go before it.
        tester.reset();
        model.reset();
    }

    // Reads from the settings and not through the model, so a test can see that an edit has
    // reached the data even while its commit is still waiting.
    QStringList addresses() const
    {
        QStringList all;
        for (const EmailSettings &entry : under.settings->data().emailSettings)
            all << entry.address;
        return all;
    }

    // Declared first and so destroyed last: the model holds a plain pointer to these settings.
    SettingsUnderTest under;
    std::unique_ptr<EmailSettingsModel> model;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(EmailSettingsModelTest, RowsColumnsAndColours)
{
    EXPECT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->columnCount(), 3);
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("SMTP Server"));
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Email Address"));
    EXPECT_EQ(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Test"));
    EXPECT_FALSE(model->headerData(0, Qt::Vertical).isValid());
    EXPECT_EQ(model->data(model->index(0, 0)).toString(), QStringLiteral("smtp.example.com"));
    EXPECT_EQ(model->data(model->index(0, 1), Qt::EditRole).toString(), QStringLiteral("ops@example.com"));
    EXPECT_FALSE(model->data(model->index(0, 2)).isValid());
    EXPECT_FALSE(model->data(model->index(0, 0), Qt::BackgroundRole).isValid());
    // An invalid recipient is coloured in both its server and its address cell, whereas the valid
    // row above returns no colour at all.
    EXPECT_EQ(model->data(model->index(1, 0), Qt::BackgroundRole).value<QColor>(), QColor(Qt::darkRed));
    EXPECT_EQ(model->data(model->index(1, 1), Qt::BackgroundRole).value<QColor>(), QColor(Qt::darkRed));
    // Row 2 is one past the end, and the lookup answers with an empty result.
    EXPECT_FALSE(model->emailSettingsAt(2));
    EXPECT_EQ(model->emailSettingsAt(1)->address, QStringLiteral("bad-address@example"));

    const Qt::ItemFlags plain = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    EXPECT_EQ(model->flags(model->index(0, 0)), plain | Qt::ItemIsEditable);
    EXPECT_EQ(model->flags(model->index(0, 1)), plain | Qt::ItemIsEditable);
    // The test column is not editable, so a view opens no editor on it, yet setData on it is
    // accepted and serves as the test request.
    EXPECT_EQ(model->flags(model->index(0, 2)), plain);
}

TEST_F(EmailSettingsModelTest, EditsAndTheirRefusals)
{
    QSignalSpy refused(model.get(), &EmailSettingsModel::invalidDataEntered);
    // No error means that no refusal may be signalled. The timer flag is the state expected after
    // the case, not whether that case started it.
    struct Case
    {
        int row;
        int column;
        const char *value;
        bool accepted;
        std::optional<ErrorType> error;
        bool timer;
    };
    // The cases run in order on one model and build on each other. In the first, the spaces are
    // trimmed and the stored address results, so the edit succeeds without starting the timer. The
    // refused values leave it stopped too. Once a real change has started it, it stays active for
    // the cases that follow.
    const Case cases[] = {
        {0, 1, "  ops@example.com  ", true, std::nullopt, false},
        {1, 0, "", false, ErrorType::Empty, false},
        {0, 1, "ops@no-dot-domain", false, ErrorType::InvalidFormat, false},
        {0, 1, "ops@@example.com", false, ErrorType::InvalidFormat, false},
        {1, 1, "ops@example.com", false, std::nullopt, false}, // taken on another server: accepted below
        {0, 1, "ops@example.co.uk", true, std::nullopt, true},
        {0, 1, "first.last@example.com", true, std::nullopt, true},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.value);
        // Cleared per case, so the count below covers one edit.
        refused.clear();
        const bool accepted = model->setData(model->index(test.row, test.column), QString::fromUtf8(test.value));
        // Recipients are told apart by server and address together: row 0 uses smtp.example.com,
        // row 1 an empty server.
        if (test.row == 1 && test.column == 1) {
            EXPECT_TRUE(accepted) << "the same address on another server is another recipient";
            continue;
        }
        EXPECT_EQ(accepted, test.accepted);
        EXPECT_EQ(refused.count(), test.error ? 1 : 0);
        // The count is tested again because a failed EXPECT does not stop the test, and reading
        // the first record of an empty spy would be invalid.
        if (test.error && refused.count() == 1) {
            EXPECT_EQ(refused.at(0).at(0).value<ErrorType>(), *test.error);
        }
        EXPECT_EQ(model->commitTimer().isActive(), test.timer);
    }
    // Only the last accepted value of each row remains; none of the refused texts reached the
    // settings.
    EXPECT_EQ(addresses(), (QStringList{QStringLiteral("first.last@example.com"), QStringLiteral("ops@example.com")}));
    // Values are taken for the edit role, the default of setData, and refused for the display
    // role.
    EXPECT_FALSE(model->setData(model->index(0, 1), QStringLiteral("x@y.z"), Qt::DisplayRole));
}

TEST_F(EmailSettingsModelTest, RowsAreAddedOneAtATimeAndRemoved)
{
    // More than one row at a time is refused.
    EXPECT_FALSE(model->insertRows(0, 2));
    EXPECT_FALSE(model->insertRows(1, 1)) << "an invalid recipient is not duplicated";
    // Inserting at an existing row copies that recipient and puts the copy behind it. The suffix
    // _1 keeps the two distinct, since they share a server.
    EXPECT_TRUE(model->insertRows(0, 1));
    EXPECT_EQ(addresses(),
              (QStringList{QStringLiteral("ops@example.com"), QStringLiteral("ops_1@example.com"),
                           QStringLiteral("bad-address@example")}));
    // Row 3 equals the row count at this point, which appends an empty recipient instead of
    // copying one.
    EXPECT_TRUE(model->insertRows(3, 1));
    EXPECT_EQ(model->rowCount(), 4);
    EXPECT_EQ(model->emailSettingsAt(3)->address, QString());
    EXPECT_FALSE(model->insertRows(4, 1)) << "a second empty row cannot be told apart";
    // Rows 3 and 4 are asked for and only row 3 exists. The whole request is refused, and row 3 is
    // still there for the next check.
    EXPECT_FALSE(model->removeRows(3, 2));
    // Removes the copy and the invalid recipient, rows 1 and 2, which leaves the first address and
    // the empty row.
    EXPECT_TRUE(model->removeRows(1, 2));
    EXPECT_EQ(addresses(), (QStringList{QStringLiteral("ops@example.com"), QString()}));
    EXPECT_TRUE(model->commitTimer().isActive());
}

TEST_F(EmailSettingsModelTest, TestColumnAsksForATestOfAValidRecipient)
{
    QSignalSpy requested(model.get(), &EmailSettingsModel::testNotificationEventRequested);
    EXPECT_TRUE(model->setData(model->index(0, 2), true));
    // The call reports success for the invalid recipient as well, but sends no request: the single
    // signal below belongs to row 0.
    EXPECT_TRUE(model->setData(model->index(1, 2), true));
    ASSERT_EQ(requested.count(), 1);
    EXPECT_EQ(requested.at(0).at(0).toString(), QStringLiteral("smtp.example.com"));
    EXPECT_EQ(requested.at(0).at(1).toString(), QStringLiteral("ops@example.com"));
}

TEST_F(EmailSettingsModelTest, DestroyingTheModelCommitsAPendingEdit)
{
    QSignalSpy committed(under.settings.get(), &NotificationsSettings::committed);
    QSignalSpy resets(model.get(), &QAbstractItemModel::modelReset);
    ASSERT_TRUE(model->setData(model->index(0, 0), QStringLiteral("smtp.new.com")));
    // The edit is in the settings by now but waits for its delay. Destroying the model commits it
    // at once, without the timer running out.
    EXPECT_EQ(committed.count(), 0);
    tester.reset();
    model.reset();
    EXPECT_EQ(committed.count(), 1);

    model = std::make_unique<EmailSettingsModel>(under.settings.get());
    QSignalSpy laterResets(model.get(), &QAbstractItemModel::modelReset);
    under.settings->resetToDefaults();
    EXPECT_EQ(laterResets.count(), 1) << "replaced settings reset the model";
}

// Several edits on a manual clock: one commit, 1500 ms after the last of them.
TEST(EmailSettingsModelCommit, OneCommitFifteenHundredMillisecondsAfterTheLastEdit)
{
    SettingsUnderTest under;
    under.addRecipient("smtp.example.com", "ops@example.com");
    // Declared before the model, which uses it for its timer, and therefore destroyed after it.
    ManualWaitClock clock;
    EmailSettingsModel model(under.settings.get(), nullptr, clock);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy committed(under.settings.get(), &NotificationsSettings::committed);
    // Moving the clock alone is not enough: posted events must be delivered as well before the
    // result is checked, as no event loop runs here.
    const auto advance = [&](uint64_t ms) {
        clock.advanceMs(ms);
        QCoreApplication::sendPostedEvents();
    };

    ASSERT_TRUE(model.setData(model.index(0, 0), QStringLiteral("smtp.one.com")));
    advance(1000);
    ASSERT_TRUE(model.insertRows(1, 1));
    advance(1000);
    ASSERT_TRUE(model.setData(model.index(1, 1), QStringLiteral("second@example.com")));
    advance(1000);
    ASSERT_TRUE(model.removeRows(1, 1));
    // The edits happen at 0, 1000, 2000 and 3000 ms, so this reaches 4499 ms. A delay counted from
    // the first edit would have ended at 1500 ms; counted from the last, it ends at 4500 ms, one
    // step further on.
    advance(1499);
    EXPECT_EQ(committed.count(), 0) << "every edit starts the delay again";
    advance(1);
    EXPECT_EQ(committed.count(), 1);
    // The timer does not repeat: another minute without edits brings no second commit.
    advance(60000);
    EXPECT_EQ(committed.count(), 1) << "one commit only";
}

// The change signal resets the model only when the conditions or the recipients differ.
TEST(EmailSettingsModelReset, OnlyWhenConditionsOrRecipientsDiffer)
{
    SettingsUnderTest under;
    under.addRecipient("smtp.example.com", "ops@example.com");
    EmailSettingsModel model(under.settings.get());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // A copy of the current data. Each variant below differs from it in one respect, so a reset
    // can be traced to that difference.
    const NotificationsSettingsData base = under.settings->data();

    NotificationsSettingsData otherRecipient = base;
    otherRecipient.emailSettings.front().address = QStringLiteral("other@example.com");
    NotificationsSettingsData moreRecipients = base;
    moreRecipients.emailSettings.push_back(base.emailSettings.front());
    NotificationsSettingsData otherCondition = base;
    // Inverted instead of set to a fixed value, so it differs whatever the default is.
    otherCondition.notificationSettings[Condition::PanelOffline].notifyOnErrorCleared =
        !otherCondition.notificationSettings[Condition::PanelOffline].notifyOnErrorCleared;
    NotificationsSettingsData otherDelay = base;
    otherDelay.notificationSettings[Condition::DeviceError].notifyAfter = std::chrono::seconds(42);
    NotificationsSettingsData fewerConditions = base;
    fewerConditions.notificationSettings.clear();

    struct Case
    {
        const char *name;
        // Refers to the variants above without copying them, so they have to outlive the table.
        const NotificationsSettingsData &newData;
        int resets;
    };
    const Case cases[] = {
        {"equal", base, 0},
        {"another address", otherRecipient, 1},
        {"another recipient", moreRecipients, 1},
        {"another condition flag", otherCondition, 1},
        {"another delay", otherDelay, 1},
        {"fewer conditions", fewerConditions, base.notificationSettings.empty() ? 0 : 1},
    };
    for (const Case &test : cases) {
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        // Emitted by hand with old and new data while the settings themselves stay as they are.
        // Each case therefore starts from the same base, whatever the one before it did.
        emit under.settings->changed(base, test.newData);
        EXPECT_EQ(resets.count(), test.resets) << test.name;
    }
}

} // namespace
