// The launch with the widget interface: the start-up page is shown, fed by the launch's progress
// reporter, while the application initialises; a timer posted before the launch runs in the
// middle of it (the page lets the event loop run after every report) and takes a screenshot
// there; the software watchdog's interface client is marked on the page's progress reports; the
// page is gone once the main window is up. The one-line text input is the input dialog.
#include "main/WidgetUserInterface.h"
#include "main/tests/TestManagementApp.h"

#include "hardware/UnitSeams.h"
#include "main/ApplicationEvents.h"
#include "testing/Grabs.h"
#include "vortan_core/SoftwareWatchdog.h"
#include "widgets/dialogs/ZentavoInputDialog.h"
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
