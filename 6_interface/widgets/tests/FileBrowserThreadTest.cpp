// The file browser's media calls from the drive watcher's thread: they run on the main thread,
// and dialogs come and go while the watcher reports (run under ThreadSanitizer too).
#include "widgets/file_browser/FileBrowserDialog.h"

#include "FileBrowserTesting.h"
#include "widgets/file_browser/FileBrowserModel.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace file_browser_thread_test {

class FileBrowserThreadTest : public file_browser_testing::BrowserDialogTest
{
protected:
    int rows() const { return dialog->model()->rowCount(); }
};

TEST_F(FileBrowserThreadTest, ACallbackFromTheWatcherThreadRunsOnTheMainThread)
{
    show();
    std::thread watcher([] { DiskNotification::diskChanged(QStringLiteral("sdb1"), true); });
    watcher.join();
    EXPECT_EQ(rows(), 0) << "queued, not yet run";
    QCoreApplication::processEvents();
    EXPECT_EQ(rows(), 1);
}

TEST_F(FileBrowserThreadTest, ADialogStillHearsOfMediaAfterAnotherOneClosed)
{
    show();
    {
        FileBrowserDialog other;
    }
    std::thread watcher([] { DiskNotification::diskChanged(QStringLiteral("sdb1"), true); });
    watcher.join();
    QCoreApplication::processEvents();
    EXPECT_EQ(rows(), 1);
}

TEST_F(FileBrowserThreadTest, DialogsComeAndGoWhileTheWatcherReports)
{
    dialog.reset();
    // The watcher reports once each time the main thread moves on a step, so the reports land
    // while dialogs are built, shown and destroyed. A watcher reporting freely would outrun a slow
    // main thread (ThreadSanitizer, a busy machine) and the queue would grow without end.
    std::atomic<int> step{0};
    std::atomic<bool> running{true};
    std::thread watcher([&running, &step] {
        int reported = 0;
        while (running) {
            const int now = step.load();
            if (now == reported) {
                std::this_thread::yield();
                continue;
            }
            reported = now;
            DiskNotification::diskChanged(QStringLiteral("sdd1"), true);
            DiskNotification::diskChanged(QStringLiteral("sdd1"), false);
        }
    });
    for (int i = 0; i < 100; ++i) {
        auto first = std::make_unique<FileBrowserDialog>();
        ++step;
        auto second = std::make_unique<FileBrowserDialog>();
        ++step;
        QCoreApplication::processEvents();
        first.reset();
        ++step;
        QCoreApplication::processEvents();
        second.reset();
        ++step;
    }
    running = false;
    watcher.join();
    QCoreApplication::processEvents();
}

} // namespace file_browser_thread_test
