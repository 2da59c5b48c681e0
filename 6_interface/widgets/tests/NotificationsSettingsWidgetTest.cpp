// The notification settings page over real settings in a temporary folder: the recipient rows and
// the conditions model's recipient columns kept in step, the button states, the boxes of refused
// edits and failed test e-mails, and the import and export of the settings file.

#include "widgets/settings/NotificationsSettingsWidget.h"
#include "models/EmailSettingsModel.h"
#include "models/NotificationSettingsModel.h"
#include "models/NotificationSettingsProxyModel.h"
#include "platform_definitions/VarroPlatformDefinition.h"
#include "widgets/dialogs/ZentavoMessageBox.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Answers the modal boxes that come with a button of the given text and records what they said.
struct PageBoxes
{
    // Holds copies of the texts, so a test can check what a box said after it has closed.
    struct Shown
    {
        QString title;
        QString text;
        QString informativeText;
    };

    // Answers the next count boxes, each with the button of the text (or a rejection when it has
    // none); pollsLeft bounds how often the event loop is asked for the next box.
    void answerWith(const QString &buttonText, int count = 1, int pollsLeft = 2000)
    {
        // Call this before the action that opens the box. That action does not return until the
        // box is closed, and the zero timer fires inside the event loop that the box runs
        // meanwhile.
        QTimer::singleShot(0, [this, buttonText, count, pollsLeft] {
            // A poll that finds the helper disarmed, or no boxes left to answer, ends the chain by
            // starting no further timer.
            if (!armed || count <= 0) {
                return;
            }
            auto *box = dynamic_cast<ZentavoMessageBox *>(QApplication::activeModalWidget());
            // The box just answered can still be the active one when the next poll runs, so it is
            // passed over, not answered twice. Each look without a new box uses up one poll; with
            // 2000 the helper gives up after 2001 such looks.
            if (!box || box == lastBox) {
                if (pollsLeft > 0) {
                    answerWith(buttonText, count, pollsLeft - 1);
                }
                return;
            }
            lastBox = box;
            // The texts are read before the click, since the click may close the box. The labels
            // are looked up by object name and used without a check, so those names in the message
            // box must stay as they are.
            shown.push_back({box->windowTitle(), box->findChild<QLabel *>(QStringLiteral("messageText"))->text(),
                             box->findChild<QLabel *>(QStringLiteral("messageInformativeText"))->text()});
            bool clicked = false;
            for (QPushButton *button : box->findChildren<QPushButton *>()) {
                // The text must match exactly, so an ampersand for a shortcut would count as part
                // of it. The loop stops at the click because the buttons may be gone once the box
                // closes.
                if (button->text() == buttonText) {
                    QTest::mouseClick(button, Qt::LeftButton);
                    clicked = true;
                    break;
                }
            }
            if (!clicked) {
                // Without a matching button the box is still closed, or the call that opened it
                // would not return and the test would hang. Tests use this to get past a second
                // box that lacks the button.
                box->reject();
            }
            // The polls left are handed on, not renewed, so all boxes of one call share the same
            // budget. With a count of 1 the next timer sees 0 and ends.
            answerWith(buttonText, count - 1, pollsLeft);
        });
    }

    // A QPointer goes null when its box is destroyed, so a later box that happens to get the same
    // address is not taken for the one already answered.
    QPointer<ZentavoMessageBox> lastBox;
    bool armed = true;
    std::vector<Shown> shown;
};

// Builds the page over real settings and models. The page and the recipients model get plain
// pointers to the settings, so tests fill the settings first, then call makePage, and leave the
// tearing down to the fixture.
class NotificationsSettingsWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // Lets Qt carry the error type in signal arguments under this name, for example over a
        // queued connection.
        qRegisterMetaType<NotificationsSettings::ErrorType>("NotificationsSettings::ErrorType");
        settings =
            std::make_unique<NotificationsSettings>(folder.filePath(QStringLiteral("notifications_settings.xml")));
        // The defaults hold condition entries but no recipients, which is what the tests of an
        // empty recipient table rely on.
        settings->resetToDefaults();
    }
    // Goes from the users to what they use: the testers watch the models, the page refers to the
    // recipients model, and that model refers to the settings. One test also calls this by hand
    // between its cases, so it must work more than once on the same fixture.
    void TearDown() override
    {
        // Ends a chain of polls that is still waiting for a box. SetUp does not arm the helper
        // again, so after a TearDown called by hand no boxes are answered.
        boxes.armed = false;
        conditionsTester.reset();
        recipientsTester.reset();
        page.reset();
        recipients.reset();
    }

    // Writes to the settings directly, not through the model, so the checks on edits do not apply
    // and a test can add an invalid row, such as one with an empty server. Call it before
    // makePage, so that the model and the page start with these rows.
    void addRecipients(std::initializer_list<std::pair<const char *, const char *>> entries)
    {
        for (const auto &entry : entries) {
            settings->addEmailSettings(
                EmailSettings{QString::fromLatin1(entry.first), QString::fromLatin1(entry.second), {}});
        }
    }

    // The two callables stand in for the file dialogs. They read the paths when they are called,
    // so a test may set a path after the page is made; an empty path acts as a cancelled choice.
    void makePage()
    {
        recipients = std::make_unique<EmailSettingsModel>(settings.get());
        page = std::make_unique<NotificationsSettingsWidget>(
            settings.get(), nullptr, [this](QWidget *) { return exportPath; },
            [this](QWidget *) { return importPath; });
        page->setEmailSettingsModel(recipients.get());
        // The testers follow the signals of both models from here on and abort the test at the
        // first inconsistent insert, remove or reset, even where the test itself checks nothing of
        // the kind.
        recipientsTester = std::make_unique<QAbstractItemModelTester>(
            recipients.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        conditionsTester = std::make_unique<QAbstractItemModelTester>(
            page->conditionsModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        page->resize(600, 700);
        page->show();
    }

    // Reads the settings, not the model, so a comparison with it shows that an edit in the table
    // has reached the stored data.
    QStringList addresses() const
    {
        QStringList all;
        for (const EmailSettings &entry : settings->data().emailSettings) {
            all << entry.address;
        }
        return all;
    }

    QStringList conditionHeaders() const
    {
        QStringList all;
        NotificationSettingsModel *model = page->conditionsModel();
        // The first three columns are fixed and the recipients follow, one column each. With two
        // recipients the model has 5 columns and the loop reads 3 and 4.
        for (int column = 3; column < model->columnCount(); ++column) {
            all << model->headerData(column, Qt::Horizontal).toString();
        }
        return all;
    }

    // Replaces the current selection. The Rows flag widens each index to its whole row, which the
    // button states and isRowSelected depend on.
    void selectRows(std::initializer_list<int> rows)
    {
        QItemSelectionModel *selection = page->emailSettingsView->selectionModel();
        selection->clearSelection();
        for (int row : rows) {
            selection->select(recipients->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }

    // Declared first and so destroyed last: the folder is removed only after the settings and the
    // page that use its files are gone.
    QTemporaryDir folder;
    std::unique_ptr<NotificationsSettings> settings;
    std::unique_ptr<EmailSettingsModel> recipients;
    std::unique_ptr<NotificationsSettingsWidget> page;
    std::unique_ptr<QAbstractItemModelTester> recipientsTester;
    std::unique_ptr<QAbstractItemModelTester> conditionsTester;
    QString exportPath;
    QString importPath;
    PageBoxes boxes;
};

TEST_F(NotificationsSettingsWidgetTest, StartsWithTheFormsStatesAndBindsTheTables)
{
    NotificationsSettingsWidget unbound(settings.get());
    EXPECT_FALSE(unbound.exportButton->isEnabled());
    EXPECT_FALSE(unbound.duplicateButton->isEnabled());
    EXPECT_FALSE(unbound.removeButton->isEnabled());
    EXPECT_TRUE(unbound.importButton->isEnabled());
    EXPECT_EQ(unbound.emailSettingsView->model(), nullptr);
    // Adding without a recipients model must do nothing. It is called directly here, so the check
    // does not depend on the state of the add button.
    unbound.addRecipient();
    EXPECT_TRUE(settings->data().emailSettings.empty());

    makePage();
    EXPECT_EQ(page->emailSettingsView->model(), recipients.get());
    EXPECT_EQ(page->notificationsSettingsView->model(), page->conditionsProxy());
    EXPECT_TRUE(page->exportButton->isEnabled()); // the defaults hold condition entries
    EXPECT_TRUE(page->addButton->isEnabled());
    EXPECT_FALSE(page->removeButton->isEnabled());

    // Taking the model away unbinds the table. The click that follows must not reach the old
    // model, which the test still owns, and the conditions keep just their three fixed columns.
    page->setEmailSettingsModel(nullptr);
    EXPECT_EQ(page->emailSettingsView->model(), nullptr);
    QTest::mouseClick(page->addButton, Qt::LeftButton);
    EXPECT_EQ(recipients->rowCount(), 0);
    EXPECT_EQ(page->conditionsModel()->columnCount(), 3);
}

TEST_F(NotificationsSettingsWidgetTest, APlatformBindsTheRecipientsAndFiltersTheConditions)
{
    makePage();
    const int allConditions = page->conditionsProxy()->rowCount();
    auto definition = std::make_shared<VarroPlatformDefinition>();
    // With no features at all, conditions that need one are filtered out.
    definition->features = 0;
    page->setPlatformConfiguration(recipients.get(), definition);
    EXPECT_EQ(page->emailSettingsView->model(), recipients.get());
    const int filtered = page->conditionsProxy()->rowCount();
    // Compared with the count before, not with a fixed number, so new default conditions do not
    // break the test.
    EXPECT_LT(filtered, allConditions);

    // No configuration: the recipient table is unbound, the conditions keep their filter.
    page->setPlatformConfiguration(nullptr, nullptr);
    EXPECT_EQ(page->emailSettingsView->model(), nullptr);
    EXPECT_EQ(page->conditionsProxy()->rowCount(), filtered);
}

TEST_F(NotificationsSettingsWidgetTest, AddOnAnEmptyTableAddsRowZeroAndConditionColumnThree)
{
    makePage();
    ASSERT_EQ(page->conditionsModel()->columnCount(), 3);
    QTest::mouseClick(page->addButton, Qt::LeftButton);
    ASSERT_EQ(recipients->rowCount(), 1);
    // Three fixed columns and one for the new recipient: the page has to insert the condition
    // column together with the row.
    EXPECT_EQ(page->conditionsModel()->columnCount(), 4);
    EXPECT_TRUE(page->emailSettingsView->selectionModel()->isRowSelected(0, QModelIndex()));
    // The test button is a widget placed on the view at column 2, not model data, so the page has
    // to create one for an added row too.
    auto *button = qobject_cast<QPushButton *>(page->emailSettingsView->indexWidget(recipients->index(0, 2)));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("Send Test"));
    EXPECT_TRUE(page->removeButton->isEnabled());
    EXPECT_FALSE(page->duplicateButton->isEnabled()); // the new row is blank
}

TEST_F(NotificationsSettingsWidgetTest, DuplicateNeedsOneValidSelectedRow)
{
    addRecipients({{"smtp.example.com", "ops@example.com"},
                   {"smtp.example.com", "night@example.com"},
                   {"", "noserver@example.com"}});
    makePage();
    // The third recipient has no server, so row 2 is the invalid one. The three refusals cover no
    // row, too many rows and one unusable row.
    const struct
    {
        const char *name;
        std::vector<int> rows;
    } refused[] = {{"nothing selected", {}}, {"two rows", {0, 1}}, {"invalid row", {2}}};
    for (const auto &c : refused) {
        SCOPED_TRACE(c.name);
        QItemSelectionModel *selection = page->emailSettingsView->selectionModel();
        selection->clearSelection();
        for (int row : c.rows) {
            selection->select(recipients->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        EXPECT_FALSE(page->duplicateButton->isEnabled());
        // A click on a disabled button would do nothing, so the method is called directly to check
        // that it refuses by itself. Three recipients keep the conditions at 3 + 3 = 6 columns.
        page->duplicateRecipient();
        EXPECT_EQ(recipients->rowCount(), 3);
        EXPECT_EQ(page->conditionsModel()->columnCount(), 6);
    }

    selectRows({0});
    EXPECT_TRUE(page->duplicateButton->isEnabled());
    QTest::mouseClick(page->duplicateButton, Qt::LeftButton);
    // The copy goes directly below its source, not to the end, and its address is made unique by a
    // suffix before the @.
    EXPECT_EQ(addresses(),
              (QStringList{"ops@example.com", "ops_1@example.com", "night@example.com", "noserver@example.com"}));
    EXPECT_EQ(page->conditionsModel()->columnCount(), 7);
    // The order is compared as well as the count: the new condition column has to be inserted at
    // 4, next to its source at 3, and not appended after the others.
    EXPECT_EQ(conditionHeaders(), addresses());
    EXPECT_TRUE(page->emailSettingsView->selectionModel()->isRowSelected(0, QModelIndex()));
}

TEST_F(NotificationsSettingsWidgetTest, RemoveTakesTheSelectedRowsAndTheirColumns)
{
    const struct
    {
        const char *name;
        std::vector<int> rows;
        QStringList left;
    } cases[] = {
        {"one range of two rows", {1, 2}, {"a@example.com", "d@example.com"}},
        // Two ranges: the lower one goes first so the upper one still names its rows.
        {"two ranges", {0, 2}, {"b@example.com", "d@example.com"}},
        {"two ranges listed bottom first", {3, 1}, {"a@example.com", "c@example.com"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Run by hand so that each case starts with a new page and four new recipients; the test
        // framework does this only once per test.
        TearDown();
        SetUp();
        addRecipients({{"smtp", "a@example.com"},
                       {"smtp", "b@example.com"},
                       {"smtp", "c@example.com"},
                       {"smtp", "d@example.com"}});
        makePage();
        QItemSelectionModel *selection = page->emailSettingsView->selectionModel();
        // This case is selected as a single range over columns 0 to 2, while the others add their
        // rows one at a time, which gives separate ranges for rows that do not touch.
        if (c.rows == std::vector<int>{1, 2}) {
            selection->select(QItemSelection(recipients->index(1, 0), recipients->index(2, 2)),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
        } else {
            for (int row : c.rows) {
                selection->select(recipients->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
            }
        }
        // Why the order of removal matters: with rows 0 and 2 selected, taking row 0 first would
        // move c to row 1, and row 2 would then name d.
        QTest::mouseClick(page->removeButton, Qt::LeftButton);
        EXPECT_EQ(addresses(), c.left);
        EXPECT_EQ(conditionHeaders(), c.left);
    }
}

TEST_F(NotificationsSettingsWidgetTest, RefusedEditsShowOneBoxEvenAfterRebinding)
{
    addRecipients({{"smtp", "a@example.com"}, {"smtp", "b@example.com"}});
    makePage();
    // A second and third binding of the same model must not double the handlers.
    page->setEmailSettingsModel(recipients.get());
    page->setEmailSettingsModel(recipients.get());
    // Column 0 is the server and column 1 the address. The word is the part of the message that
    // tells the kinds of error apart; the third case repeats the address of row 0.
    const struct
    {
        int column;
        const char *value;
        const char *word;
    } cases[] = {
        {1, "nodot@example", "format invalid"},
        {1, "   ", "empty"},
        {1, "a@example.com", "already exist"},
        {0, "smtp\r\nQUIT", "format invalid"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        boxes.shown.clear();
        // Just one answer is prepared. A handler connected twice would open a second box that this
        // does not cover, so the list is cleared first and must then hold exactly one entry.
        boxes.answerWith(QStringLiteral("OK"));
        EXPECT_FALSE(recipients->setData(recipients->index(1, c.column), QString::fromLatin1(c.value)));
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].title, QStringLiteral("Errors in email settings"));
        EXPECT_EQ(boxes.shown[0].text,
                  QStringLiteral("Email settings %1. Please enter new settings.").arg(QString::fromLatin1(c.word)));
        // A refused edit must leave both fields of the stored recipient as they were, not only
        // make setData return false.
        EXPECT_EQ(addresses(), (QStringList{"a@example.com", "b@example.com"}));
        EXPECT_EQ(settings->data().emailSettings[1].smtpServer, QStringLiteral("smtp"));
    }

    // The addresses of ordinary mail systems are taken.
    boxes.armed = false;
    for (const char *address :
         {"first.last@example.co.uk", "ops@mail.example.com", "a-b@example.com", "a+b@example.com"}) {
        EXPECT_TRUE(recipients->setData(recipients->index(1, 1), QString::fromLatin1(address))) << address;
        EXPECT_EQ(settings->data().emailSettings[1].address, QString::fromLatin1(address));
    }
}

TEST_F(NotificationsSettingsWidgetTest, SendTestAsksForAValidRowOnly)
{
    addRecipients({{"smtp.example.com", "ops@example.com"}, {"  ", "blank@example.com"}});
    makePage();
    QSignalSpy requests(recipients.get(), &EmailSettingsModel::testNotificationEventRequested);
    // The row with the blank server is clicked first, so the single request expected below also
    // shows that its two spaces were not taken for a server name.
    for (int row : {1, 0}) {
        auto *button = qobject_cast<QPushButton *>(page->emailSettingsView->indexWidget(recipients->index(row, 2)));
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0][0].toString(), QStringLiteral("smtp.example.com"));
    EXPECT_EQ(requests[0][1].toString(), QStringLiteral("ops@example.com"));
}

TEST_F(NotificationsSettingsWidgetTest, AFailedTestEmailIsShownAndASuccessIsNot)
{
    makePage();
    // A success is reported before an answer is prepared, so nothing is waiting to close a box at
    // this point.
    page->onTestEmailResult(QStringLiteral("smtp.example.com"), QStringLiteral("ops@example.com"), true);
    boxes.answerWith(QStringLiteral("OK"));
    page->onTestEmailResult(QStringLiteral("smtp.example.com"), QStringLiteral("ops@example.com"), false);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].title, QStringLiteral("Test Email Failed"));
    // The main text stays empty; the message is in the informative text, with server and address
    // joined by a colon.
    EXPECT_EQ(boxes.shown[0].text, QString());
    EXPECT_EQ(boxes.shown[0].informativeText,
              QStringLiteral("Test email to 'smtp.example.com:ops@example.com' was unsuccessful"));
}

TEST_F(NotificationsSettingsWidgetTest, ImportRefusesBadFilesAndLeavesTheSettings)
{
    addRecipients({{"smtp", "keep@example.com"}});
    makePage();
    // A real export is the starting point, so each derived case below differs from a good file in
    // one place and it is that place which makes the import fail.
    exportPath = folder.filePath(QStringLiteral("good.xml"));
    page->exportSettings();
    QFile good(exportPath);
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray goodText = good.readAll();
    // If the export did not contain the address, the replacements of it would change nothing and
    // those cases would import a good file.
    ASSERT_TRUE(goodText.contains("keep@example.com"));

    // The line breaks are written as XML character references, which the parser turns into a real
    // carriage return and line feed inside the value. Each case edits its own copy, because
    // replace changes the array in place.
    const struct
    {
        const char *name;
        QByteArray text;
    } cases[] = {
        {"malformed XML", "<NotificationsSettings><EmailAddress>"},
        {"a bad address", QByteArray(goodText).replace("keep@example.com", "not an address")},
        {"a line break in the server", QByteArray(goodText).replace(">smtp<", ">smtp&#13;&#10;QUIT<")},
        {"a line break in the address",
         QByteArray(goodText).replace("keep@example.com", "keep@example.com&#13;&#10;RCPT")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        importPath = folder.filePath(QStringLiteral("bad.xml"));
        QFile bad(importPath);
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly | QIODevice::Truncate));
        bad.write(c.text);
        // Closing writes out the buffered text before the import opens the same path.
        bad.close();
        boxes.shown.clear();
        // Two boxes are expected: the question, answered with Yes, and then the report of the
        // failure, which is rejected if it has no such button.
        boxes.answerWith(QStringLiteral("Yes"), 2);
        page->importSettings();
        ASSERT_EQ(boxes.shown.size(), 2u);
        EXPECT_EQ(boxes.shown[0].title, QStringLiteral("Overwrite Confirmation"));
        EXPECT_EQ(boxes.shown[0].text, QStringLiteral("Settings are not empty. Overwrite?"));
        EXPECT_EQ(boxes.shown[1].title, QStringLiteral("Import failed"));
        EXPECT_EQ(boxes.shown[1].informativeText,
                  QStringLiteral("Import of this file failed due to an error.\nSettings data unchanged."));
        EXPECT_EQ(addresses(), QStringList{"keep@example.com"});
        // Three fixed columns and the one kept recipient: the failed import has not touched the
        // conditions either.
        EXPECT_EQ(page->conditionsModel()->columnCount(), 4);
    }
}

TEST_F(NotificationsSettingsWidgetTest, ExportThenImportRestoresTheRecipientsAndTheSelection)
{
    addRecipients({{"smtp", "first@example.com"}, {"smtp", "second@example.com"}});
    makePage();
    exportPath = folder.filePath(QStringLiteral("notifications_settings_export.xml"));
    page->exportSettings();
    selectRows({0});
    QTest::mouseClick(page->removeButton, Qt::LeftButton);
    ASSERT_EQ(addresses(), QStringList{"second@example.com"});
    // The second recipient is now at row 0. Selecting it gives the import a selection to restore
    // once the row has moved.
    selectRows({0});

    // "No", then a cancelled file choice, change nothing.
    importPath = exportPath;
    boxes.answerWith(QStringLiteral("No"));
    page->importSettings();
    // The list is not cleared in this test, so the expected sizes add up over the three attempts:
    // 1, 2, 3.
    EXPECT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(addresses(), QStringList{"second@example.com"});

    // The empty path makes the file choice count as cancelled. The question is still asked, so it
    // comes before the choice of a file.
    importPath.clear();
    boxes.answerWith(QStringLiteral("Yes"));
    page->importSettings();
    EXPECT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(addresses(), QStringList{"second@example.com"});

    importPath = exportPath;
    boxes.answerWith(QStringLiteral("Yes"));
    page->importSettings();
    EXPECT_EQ(boxes.shown.size(), 3u); // only the question
    EXPECT_EQ(addresses(), (QStringList{"first@example.com", "second@example.com"}));
    EXPECT_EQ(recipients->rowCount(), 2);
    // Three fixed columns and two recipients: the imported one has its condition column back.
    EXPECT_EQ(page->conditionsModel()->columnCount(), 5);
    EXPECT_EQ(conditionHeaders(), addresses());
    // The remembered recipient is selected again at its new row.
    EXPECT_TRUE(page->emailSettingsView->selectionModel()->isRowSelected(1, QModelIndex()));
    // The rows were replaced by the import, so the page has to place the test buttons on them
    // again.
    EXPECT_NE(page->emailSettingsView->indexWidget(recipients->index(1, 2)), nullptr);
}

TEST_F(NotificationsSettingsWidgetTest, ALanguageChangeSetsTheTextsAgain)
{
    makePage();
    // The texts are emptied first, otherwise they would already be right and the check would pass
    // without the page doing anything. The event is sent directly and no translator is installed,
    // so the source texts come back.
    page->addButton->setText(QString());
    page->notificationsLabel->setText(QString());
    QEvent change(QEvent::LanguageChange);
    QApplication::sendEvent(page.get(), &change);
    EXPECT_EQ(page->addButton->text(), QStringLiteral("Add"));
    EXPECT_EQ(page->notificationsLabel->text(), QStringLiteral("Notifications"));
}

} // namespace
