// The launch with the widget interface: the start-up page is shown, fed by the launch's progress
// reporter, while the application initialises; a timer posted before the launch runs in the
// middle of it (the page lets the event loop run after every report) and takes a screenshot
// there; the software watchdog's interface client is marked on the page's progress reports; the
// page is gone once the main window is up. The one-line text input is the input dialog; a prompt
// is the prompt page, shown full screen until its button is pressed, refusing a second prompt
// while it waits.
#include "main/WidgetUserInterface.h"
#include "main/tests/TestManagementApp.h"

#include "hardware/UnitSeams.h"
#include "main/ApplicationEvents.h"
#include "testing/Grabs.h"
#include "vortan_core/SoftwareWatchdog.h"
#include "widgets/dialogs/ZentavoInputDialog.h"
#include "widgets/pages/ZentavoPromptDialog.h"
#include "widgets/progress/InitialisationProgressWidget.h"
#include "zentavo_session_data/StorageLocations.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

WidgetUserInterface &ui()
{
    return static_cast<WidgetUserInterface &>(UserInterface::instance());
}

bool recorded(const QString &event)
{
    const auto &events = ui().events();
    return std::find(events.begin(), events.end(), event) != events.end();
}

} // namespace

TEST(StartupPage, ShownAndFedWhileTheApplicationInitialises)
{
    QTemporaryDir root;
    Hardware::UnitSeams unit;
    unit.roots = Hardware::StorageRoots(root.path());
    Hardware::ScopedUnitSeams seams(unit);
    QDir().mkpath(dataDirectory() + QStringLiteral("/crash_dumps"));
    QDir().mkpath(storageDirectory());

    int tickles = 0;
    installWatchdogCallbacks([&] { ++tickles; }, nullptr, nullptr);
    setWatchdogClientEnabled(WatchdogClient::Interface, true);

    struct Seen
    {
        bool ran = false;
        bool pageShown = false;
        bool cancelShown = true;
        QString text;
        QSize size;
    } seen;
    // Posted before the launch: it can only run inside one of the page's reports.
    QTimer::singleShot(0, [&] {
        seen.ran = true;
        InitialisationProgressWidget *page = ui().progressPage();
        if (!page)
            return;
        seen.pageShown = page->isVisible();
        seen.cancelShown = page->findChild<QPushButton *>(QStringLiteral("progressCancel"))->isVisible();
        seen.text = page->findChild<QLabel *>(QStringLiteral("progressText"))->text();
        seen.size = page->size();
        Grabs::keep(Grabs::image(page->grab()), QStringLiteral("startup-page"));
    });
    ApplicationLaunchedEvent launched;
    QCoreApplication::sendEvent(qApp, &launched);

    EXPECT_TRUE(seen.ran);
    EXPECT_TRUE(seen.pageShown);
    EXPECT_FALSE(seen.cancelShown);
    EXPECT_EQ(seen.text, QStringLiteral("Starting"));
    EXPECT_EQ(seen.size, QGuiApplication::primaryScreen()->size());
    EXPECT_GT(tickles, 0);
    EXPECT_TRUE(recorded(QStringLiteral("progress page")));
    EXPECT_TRUE(recorded(QStringLiteral("show main window")));
    EXPECT_TRUE(recorded(QStringLiteral("delete progress page")));
    EXPECT_EQ(ui().progressPage(), nullptr);

    setWatchdogClientEnabled(WatchdogClient::Interface, false);
    installWatchdogCallbacks(nullptr, nullptr, nullptr);
}

TEST(StartupPage, DetailTextIsJoinedToTheMainText)
{
    ProgressReporter progress;
    ui().showProgressPage(progress, nullptr);
    progress.setText(QStringLiteral("Starting"));
    ui().setProgressPageDetail(QStringLiteral("Loading Projects"));
    EXPECT_EQ(ui().progressPage()->findChild<QLabel *>(QStringLiteral("progressText"))->text(),
              QStringLiteral("Starting - Loading Projects"));
    EXPECT_EQ(ui().progressPageObject(), ui().progressPage());
    ui().deleteProgressPage();
    // The reporter outlives the page: its later reports go nowhere.
    progress.beginStage(2);
    progress.setText(QStringLiteral("after"));
    progress.endStage();
    EXPECT_NE(ui().progressPageObject(), nullptr);
}

TEST(StartupPage, TextInputIsTheInputDialog)
{
    QTimer::singleShot(0, [] {
        auto *dialog = dynamic_cast<ZentavoInputDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("New Project"));
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("inputLineEdit"));
        EXPECT_EQ(edit->maxLength(), 100);
        edit->setText(QStringLiteral("Show"));
        dialog->accept();
    });
    EXPECT_EQ(ui().getText(QStringLiteral("New Project"), QStringLiteral("Choose a name for the project"), 100,
                           QStringLiteral("Untitled")),
              QStringLiteral("Show"));
}

TEST(StartupPage, PromptsAreThePromptPage)
{
    struct Seen
    {
        bool visible = false;
        QString text;
        QString button;
        QSize size;
        bool secondReturned = false;
    };
    struct Case
    {
        const char *buttonText;
        const char *shownButton;
    };
    for (const Case &c : {Case{"Reboot now", "Reboot now"}, Case{"", "OK"}}) {
        SCOPED_TRACE(c.shownButton);
        Seen seen;
        QTimer::singleShot(0, [&] {
            ZentavoPromptDialog *page = ui().promptPage();
            ASSERT_NE(page, nullptr);
            seen.visible = page->isVisible();
            seen.text = page->findChild<QLabel *>(QStringLiteral("promptLabel"))->text();
            auto *button = page->findChild<QPushButton *>(QStringLiteral("promptButton"));
            seen.button = button->text();
            seen.size = page->size();
            // A prompt from a nested loop while this one waits returns at once.
            ui().showPrompt(QStringLiteral("Second"), QString(), QString(), 0);
            seen.secondReturned = true;
            EXPECT_TRUE(page->isWaiting());
            Grabs::keep(Grabs::image(page->grab()), QStringLiteral("prompt-page"));
            QTest::mouseClick(button, Qt::LeftButton);
        });
        // No time-out: only the button ends this wait.
        ui().showPrompt(QStringLiteral("Firmware reload is complete. The processor will now reboot."),
                        QStringLiteral(":/images/firmware_reloading.png"), QLatin1String(c.buttonText), 0);
        EXPECT_TRUE(seen.visible);
        EXPECT_EQ(seen.text, QStringLiteral("Firmware reload is complete. The processor will now reboot."));
        EXPECT_EQ(seen.button, QLatin1String(c.shownButton));
        EXPECT_EQ(seen.size, QGuiApplication::primaryScreen()->size());
        EXPECT_TRUE(seen.secondReturned);
        EXPECT_FALSE(ui().promptPage()->isVisible());
        EXPECT_FALSE(ui().promptPage()->isWaiting());
        EXPECT_FALSE(ui().promptPage()->isTimerActive());
        EXPECT_TRUE(recorded(QStringLiteral("prompt Firmware reload is complete. The processor will now reboot. 0s")));
    }
}
