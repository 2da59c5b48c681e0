// The Format Internal Storage page over a format action that the test drives as the application
// object would: the form, the state texts, what showing the page clears, the project-open warning
// and the button that follows (and triggers) the action.

#include "widgets/settings/FormatInternalStorageWidget.h"
#include "testing/Grabs.h"
#include "vortan_widgets/FeedbackAction.h"
#include "widgets/style/ZentavoStyle.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

const QString FormatText = QStringLiteral("Format Internal Storage");
const QString FormatToolTip =
    QStringLiteral("This will delete all projects, fixture packs and other imported resources.");

class FormatInternalStorageWidgetTest : public ::testing::Test
{
protected:
    FormatInternalStorageWidgetTest()
    {
        action.setText(FormatText);
        action.setToolTip(FormatToolTip);
        page = std::make_unique<FormatInternalStorageWidget>(&action, [this] { return projectOpen; });
        page->resize(400, 300);
    }

    QLabel *label(const char *name) const { return page->findChild<QLabel *>(QLatin1String(name)); }
    QToolButton *button() const { return page->findChild<QToolButton *>(QStringLiteral("actionButton")); }

    void show()
    {
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    }
    void reshow()
    {
        page->hide();
        page->show();
    }

    // What the application object does when a project is opened or closed.
    void setProjectOpen(bool open)
    {
        projectOpen = open;
        action.setEnabled(!open);
    }

    // The page as the operator sees it: state label, button ("text" or "text(off)"), warning.
    std::string seen() const
    {
        return label("stateLabel")->text().toStdString() + " | " + button()->text().toStdString() +
            (button()->isEnabled() ? "" : "(off)") + " | " + label("warningLabel")->text().toStdString();
    }

    FeedbackAction action;
    bool projectOpen = false;
    std::unique_ptr<FormatInternalStorageWidget> page;
};

TEST_F(FormatInternalStorageWidgetTest, TheFormShowsTheActionAndClearsItsPlaceholders)
{
    show();
    EXPECT_EQ(page->objectName(), "ResetSettingsWidget");
    EXPECT_EQ(label("descriptionLabel")->text(), FormatToolTip);
    EXPECT_EQ(button()->defaultAction(), &action);
    EXPECT_EQ(label("warningLabel")->property("label_style").toInt(), 4);
    EXPECT_EQ(seen(), " | Format Internal Storage | ");
    const QMargins margins = page->findChild<QGridLayout *>()->contentsMargins();
    EXPECT_EQ(margins, QMargins(0, 0, 0, 0));
    // The description, the button row and the state in one column, top to bottom.
    EXPECT_LT(label("descriptionLabel")->geometry().bottom(), button()->geometry().top());
    EXPECT_LT(button()->geometry().bottom(), label("stateLabel")->geometry().top());
}

TEST_F(FormatInternalStorageWidgetTest, TheStateLabelFollowsTheAction)
{
    // Also while the page is hidden: the label is up to date when it is shown.
    struct Case
    {
        int state;
        const char *label;
    };
    const Case cases[] = {
        {FeedbackAction::Busy, "Please wait..."},
        {FeedbackAction::Succeeded, "Succeeded"},
        {7, "Succeeded"}, // an unknown state leaves the label as it was
        {FeedbackAction::Failed, "Failed"},
        {FeedbackAction::Idle, ""},
        {-1, ""},
    };
    for (const Case &c : cases) {
        action.setState(c.state);
        EXPECT_EQ(label("stateLabel")->text().toStdString(), c.label) << "state " << c.state;
    }
}

TEST_F(FormatInternalStorageWidgetTest, PressingTheButtonRunsTheOperationItsOwnerScripts)
{
    // The application object's part: it runs the operation when the action is triggered.
    std::vector<std::string> during;
    bool succeeds = true;
    QObject::connect(&action, &QAction::triggered, [&] {
        action.setState(FeedbackAction::Busy);
        during.push_back(seen());
        action.setState(succeeds ? FeedbackAction::Succeeded : FeedbackAction::Failed);
    });
    show();
    QTest::mouseClick(button(), Qt::LeftButton);
    ASSERT_EQ(during.size(), 1u);
    EXPECT_EQ(during[0], "Please wait... | Format Internal Storage(off) | ");
    EXPECT_EQ(seen(), "Succeeded | Format Internal Storage | ");

    succeeds = false;
    QTest::mouseClick(button(), Qt::LeftButton);
    EXPECT_EQ(seen(), "Failed | Format Internal Storage | ");
}

TEST_F(FormatInternalStorageWidgetTest, ShowingThePageClearsAFinishedRunButNotOneInProgress)
{
    show();
    for (const int finished : {int(FeedbackAction::Succeeded), int(FeedbackAction::Failed)}) {
        action.setState(finished);
        reshow();
        EXPECT_EQ(action.state(), FeedbackAction::Idle);
        EXPECT_EQ(seen(), " | Format Internal Storage | ") << "after state " << finished;
    }

    // A run that a factory reset or a remote client started while the page was hidden.
    page->hide();
    action.setState(FeedbackAction::Busy);
    page->show();
    EXPECT_EQ(action.state(), FeedbackAction::Busy);
    EXPECT_EQ(seen(), "Please wait... | Format Internal Storage(off) | ");
    QSignalSpy triggered(&action, &QAction::triggered);
    QTest::mouseClick(button(), Qt::LeftButton);
    EXPECT_EQ(triggered.count(), 0);
}

TEST_F(FormatInternalStorageWidgetTest, AnOpenProjectIsWarnedAboutWhenThePageIsShown)
{
    QSignalSpy triggered(&action, &QAction::triggered);
    setProjectOpen(true);
    show();
    EXPECT_EQ(seen(), " | Format Internal Storage(off) | Unavailable when a project is open");
    QTest::mouseClick(button(), Qt::LeftButton);
    EXPECT_EQ(triggered.count(), 0);

    // Closing the project enables the button at once; the warning waits for the next showing.
    setProjectOpen(false);
    EXPECT_EQ(seen(), " | Format Internal Storage | Unavailable when a project is open");
    reshow();
    EXPECT_EQ(seen(), " | Format Internal Storage | ");

    // Opening one while the page is shown greys the button and leaves the warning as it was.
    setProjectOpen(true);
    EXPECT_EQ(seen(), " | Format Internal Storage(off) | ");
    reshow();
    EXPECT_EQ(seen(), " | Format Internal Storage(off) | Unavailable when a project is open");
}

TEST_F(FormatInternalStorageWidgetTest, ClearingAFinishedRunKeepsTheButtonOffWhileAProjectIsOpen)
{
    // Going back to idle enables the action; with a project open the operation would be refused.
    show();
    action.setState(FeedbackAction::Succeeded);
    setProjectOpen(true);
    reshow();
    EXPECT_EQ(action.state(), FeedbackAction::Idle);
    EXPECT_FALSE(action.isEnabled());
    EXPECT_EQ(seen(), " | Format Internal Storage(off) | Unavailable when a project is open");

    setProjectOpen(false);
    reshow();
    EXPECT_EQ(seen(), " | Format Internal Storage | ");
}

TEST_F(FormatInternalStorageWidgetTest, TheDescriptionFollowsTheActionOnALanguageChange)
{
    show();
    // The application object retranslates the action; the page then takes the new tool tip.
    action.setToolTip(QStringLiteral("xx-description"));
    action.setText(QStringLiteral("xx-format"));
    QEvent change(QEvent::LanguageChange);
    QApplication::sendEvent(page.get(), &change);
    EXPECT_EQ(label("descriptionLabel")->text(), "xx-description");
    EXPECT_EQ(button()->text(), "xx-format");
}

TEST_F(FormatInternalStorageWidgetTest, TheWarningIsDrawnInBoldRed)
{
    // The application style draws "label_style" 4 in its error red.
    label("warningLabel")->setStyle(ZentavoStyle::instance());
    setProjectOpen(true);
    show();
    const QImage grab = Grabs::image(page->grab());
    const QRect area = label("warningLabel")->geometry();
    bool red = false;
    for (int y = area.top(); y <= area.bottom() && !red; ++y) {
        for (int x = area.left(); x <= area.right() && !red; ++x)
            red = grab.pixelColor(x, y) == QColor(225, 29, 37);
    }
    EXPECT_TRUE(red) << qPrintable(Grabs::keep(grab, "format-storage-warning"));
    EXPECT_TRUE(label("warningLabel")->font().bold());
}

} // namespace
