// The storage-operation settings page over a FeedbackAction driven as the application object
// drives it: the form and its placeholders, the state label through every state, what showing the
// page clears and keeps, the project warning, the button triggering the action, a language change
// and an action that goes first.

#include "widgets/settings/RestoreFactorySettingsWidget.h"

#include "testing/Grabs.h"
#include "vortan_widgets/FeedbackAction.h"
#include "widgets/style/ZentavoStyle.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

const QString RestoreText = QStringLiteral("Restore Factory Settings");
const QString RestoreToolTip = QStringLiteral(
    "This will delete all projects, fixture packs and other imported resources, and reset all preferences and "
    "settings.");
const QString ProjectWarning = QStringLiteral("Unavailable when a project is open");

// The application object as the page sees it: it owns the action, disables it while a project is
// open and, when triggered without one, runs the operation through the action's states.
class ScriptedApplication
{
public:
    ScriptedApplication()
    {
        action.setText(RestoreText);
        action.setToolTip(RestoreToolTip);
        QObject::connect(&action, &QAction::triggered, [this] {
            ++runs;
            if (projectOpen)
                return;
            action.setState(FeedbackAction::Busy);
            seenWhileRunning.push_back(action.isEnabled());
            action.setState(succeeds ? FeedbackAction::Succeeded : FeedbackAction::Failed);
        });
    }

    void setProjectOpen(bool open)
    {
        projectOpen = open;
        action.setEnabled(!open);
    }

    FeedbackAction action;
    bool projectOpen = false;
    bool succeeds = true;
    int runs = 0;
    std::vector<bool> seenWhileRunning;
};

class ResetSettingsWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QApplication::setStyle(ZentavoStyle::instance());
        page = std::make_unique<RestoreFactorySettingsWidget>(&app.action, [this] { return app.projectOpen; });
        page->resize(400, 300);
    }

    void show()
    {
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get(), 10000));
    }
    void reshow()
    {
        page->hide();
        show();
    }

    QString stateText() const { return page->stateLabel->text(); }
    QString warningText() const { return page->warningLabel->text(); }

    ScriptedApplication app;
    std::unique_ptr<RestoreFactorySettingsWidget> page;
};

TEST_F(ResetSettingsWidgetTest, FormShowsTheActionWithThePlaceholdersReplaced)
{
    EXPECT_EQ(page->objectName(), QStringLiteral("ResetSettingsWidget"));
    EXPECT_EQ(page->parentWidget(), nullptr);
    EXPECT_EQ(page->gridLayout->contentsMargins(), QMargins());
    EXPECT_EQ(page->gridLayout->columnCount(), 1);
    EXPECT_EQ(page->descriptionLabel->text(), RestoreToolTip);
    EXPECT_EQ(page->actionButton->defaultAction(), &app.action);
    EXPECT_EQ(page->actionButton->text(), RestoreText);
    EXPECT_TRUE(warningText().isEmpty());
    EXPECT_EQ(page->warningLabel->property("label_style").toInt(), 4);
    EXPECT_TRUE(stateText().isEmpty());
    show();
    // The polish of the first show leaves what the page set.
    EXPECT_EQ(page->descriptionLabel->text(), RestoreToolTip);
    EXPECT_TRUE(stateText().isEmpty());
    EXPECT_TRUE(warningText().isEmpty());
    EXPECT_EQ(page->action(), &app.action);
}

TEST_F(ResetSettingsWidgetTest, StateLabelFollowsEveryStateShownOrNot)
{
    struct Case
    {
        int state;
        QString text;
        bool enabled;
    };
    // In order: each row starts from the state the row before left.
    const Case cases[] = {
        {1, QStringLiteral("Please wait..."), false}, {2, QStringLiteral("Succeeded"), true},
        {7, QStringLiteral("Succeeded"), true},       {3, QStringLiteral("Failed"), true},
        {-1, QStringLiteral("Failed"), true},         {0, QString(), true},
    };
    for (const bool shown : {false, true}) {
        if (shown)
            show();
        for (const Case &c : cases) {
            SCOPED_TRACE(std::to_string(c.state) + (shown ? " shown" : " hidden"));
            app.action.setState(c.state);
            EXPECT_EQ(stateText(), c.text);
            EXPECT_EQ(page->actionButton->isEnabled(), c.enabled);
        }
    }
}

TEST_F(ResetSettingsWidgetTest, ShowingClearsAFinishedRunButKeepsOneInProgress)
{
    struct Case
    {
        int before;
        int after;
        QString text;
        bool enabled;
    };
    for (const Case &c : {Case{FeedbackAction::Succeeded, FeedbackAction::Idle, QString(), true},
                          Case{FeedbackAction::Failed, FeedbackAction::Idle, QString(), true},
                          Case{FeedbackAction::Busy, FeedbackAction::Busy, QStringLiteral("Please wait..."), false},
                          Case{FeedbackAction::Idle, FeedbackAction::Idle, QString(), true}}) {
        SCOPED_TRACE(c.before);
        page->hide();
        app.action.setState(c.before);
        show();
        EXPECT_EQ(app.action.state(), c.after);
        EXPECT_EQ(stateText(), c.text);
        EXPECT_EQ(page->actionButton->isEnabled(), c.enabled);
        app.action.setState(FeedbackAction::Idle);
    }
}

TEST_F(ResetSettingsWidgetTest, PressingTheButtonRunsTheOperationThroughItsStates)
{
    show();
    QSignalSpy states(&app.action, &FeedbackAction::stateChanged);
    QTest::mouseClick(page->actionButton, Qt::LeftButton);
    EXPECT_EQ(app.runs, 1);
    ASSERT_EQ(states.count(), 2);
    EXPECT_EQ(states.at(0).at(0).toInt(), 1);
    EXPECT_EQ(states.at(1).at(0).toInt(), 2);
    EXPECT_EQ(app.seenWhileRunning, std::vector<bool>{false});
    EXPECT_EQ(stateText(), QStringLiteral("Succeeded"));

    // Shown anew, the page offers the operation again; this run fails.
    reshow();
    EXPECT_TRUE(stateText().isEmpty());
    app.succeeds = false;
    QTest::mouseClick(page->actionButton, Qt::LeftButton);
    EXPECT_EQ(app.runs, 2);
    EXPECT_EQ(stateText(), QStringLiteral("Failed"));
    EXPECT_TRUE(page->actionButton->isEnabled());
}

TEST_F(ResetSettingsWidgetTest, BlockedWithAProjectOpen)
{
    // A run finished before the project was opened: showing the page clears it, and going back to
    // idle does not offer the operation again while the project is open.
    app.action.setState(FeedbackAction::Succeeded);
    app.setProjectOpen(true);
    show();
    EXPECT_EQ(app.action.state(), FeedbackAction::Idle);
    EXPECT_TRUE(stateText().isEmpty());
    EXPECT_EQ(warningText(), ProjectWarning);
    EXPECT_FALSE(page->actionButton->isEnabled());
    QTest::mouseClick(page->actionButton, Qt::LeftButton);
    EXPECT_EQ(app.runs, 0) << "a disabled button triggers nothing";
    // Triggered from elsewhere, the application object refuses and the page shows no state.
    app.action.trigger();
    EXPECT_EQ(app.runs, 1);
    EXPECT_EQ(app.action.state(), FeedbackAction::Idle);
    EXPECT_TRUE(stateText().isEmpty());

    // The warning is read when the page is shown, not while it stays shown.
    app.setProjectOpen(false);
    EXPECT_TRUE(page->actionButton->isEnabled());
    EXPECT_EQ(warningText(), ProjectWarning);
    reshow();
    EXPECT_TRUE(warningText().isEmpty());

    // Opening a project while the page is shown greys the button and leaves the warning.
    app.setProjectOpen(true);
    EXPECT_FALSE(page->actionButton->isEnabled());
    EXPECT_TRUE(warningText().isEmpty());
    reshow();
    EXPECT_EQ(warningText(), ProjectWarning);
}

TEST_F(ResetSettingsWidgetTest, WarningIsDrawnInTheWarningRed)
{
    app.setProjectOpen(true);
    show();
    EXPECT_EQ(page->warningLabel->palette().color(QPalette::WindowText), QColor(225, 29, 37));
    EXPECT_EQ(page->warningLabel->font().weight(), QFont::Bold);
    const QImage grab = Grabs::image(page->warningLabel->grab());
    bool red = false;
    for (int y = 0; y < grab.height() && !red; ++y) {
        for (int x = 0; x < grab.width() && !red; ++x)
            red = grab.pixelColor(x, y) == QColor(225, 29, 37);
    }
    if (!red)
        Grabs::keep(grab, QStringLiteral("ResetSettingsWidget-warning"));
    EXPECT_TRUE(red) << "no pixel of the warning is drawn in the warning red";
}

TEST_F(ResetSettingsWidgetTest, LanguageChangeRereadsTheDescriptionAndKeepsTheState)
{
    app.setProjectOpen(true);
    show();
    app.action.setState(FeedbackAction::Failed);
    app.action.setToolTip(QStringLiteral("Translated description"));
    QEvent change(QEvent::LanguageChange);
    QApplication::sendEvent(page.get(), &change);
    EXPECT_EQ(page->descriptionLabel->text(), QStringLiteral("Translated description"));
    EXPECT_EQ(stateText(), QStringLiteral("Failed"));
    EXPECT_EQ(warningText(), ProjectWarning);
}

TEST(ResetSettingsWidget, AnActionThatGoesFirstLeavesAPageOfferingNothing)
{
    auto action = std::make_unique<FeedbackAction>();
    action->setToolTip(QStringLiteral("Gone soon"));
    RestoreFactorySettingsWidget page(action.get(), [] { return false; });
    action.reset();
    EXPECT_EQ(page.action(), nullptr);
    page.show();
    QEvent change(QEvent::LanguageChange);
    QApplication::sendEvent(&page, &change);
    EXPECT_TRUE(page.descriptionLabel->text().isEmpty());
    EXPECT_TRUE(page.stateLabel->text().isEmpty());

    RestoreFactorySettingsWidget without(nullptr, {});
    without.show();
    EXPECT_FALSE(without.actionButton->isEnabled());
    EXPECT_TRUE(without.descriptionLabel->text().isEmpty());
    EXPECT_TRUE(without.warningLabel->text().isEmpty());
}

} // namespace
