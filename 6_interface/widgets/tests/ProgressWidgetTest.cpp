// The progress page with an injected clock for its 30 ms repaint throttle (repaints counted at
// the bar and the text label), its percentage, heading and Cancel; and the start-up page fed by a
// real progress reporter with the real software watchdog holding one enabled client.
#include "widgets/progress/InitialisationProgressWidget.h"
#include "widgets/progress/ZentavoProgressWidget.h"

#include "testing/PaintCounter.h"
#include "vortan_core/ProgressReporter.h"
#include "vortan_core/SoftwareWatchdog.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <gtest/gtest.h>

#include <map>

// The cases share one named namespace with their fixtures: a case outside the anonymous
// namespace of its fixture trips GCC's subobject-linkage check.
namespace progress_widget_test {

class ProgressWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        page.setClock([this] { return nowMs; });
        page.resize(1600, 1000);
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
        QCoreApplication::processEvents();
        bar = page.findChild<QProgressBar *>(QStringLiteral("progressBar"));
        text = page.findChild<QLabel *>(QStringLiteral("progressText"));
        percentage = page.findChild<QLabel *>(QStringLiteral("progressPercentage"));
        heading = page.findChild<QLabel *>(QStringLiteral("progressHeading"));
        cancel = page.findChild<QPushButton *>(QStringLiteral("progressCancel"));
        ASSERT_TRUE(bar && text && percentage && heading && cancel);
        bar->installEventFilter(&paints);
        text->installEventFilter(&paints);
    }

    // Repaints of the bar and the text label since the last call.
    std::pair<int, int> takePaints()
    {
        const std::pair<int, int> result(paints.counts[bar], paints.counts[text]);
        paints.counts.clear();
        return result;
    }

    ProgressReporter reporter;
    ZentavoProgressWidget page{&reporter};
    uint64_t nowMs = 1000;
    PaintCounter paints;
    QProgressBar *bar = nullptr;
    QLabel *text = nullptr;
    QLabel *percentage = nullptr;
    QLabel *heading = nullptr;
    QPushButton *cancel = nullptr;
};

TEST_F(ProgressWidgetTest, NewPageShowsTheOutlineWithoutHeadingOrPercentage)
{
    EXPECT_FALSE(heading->isVisible());
    EXPECT_TRUE(percentage->text().isEmpty());
    EXPECT_TRUE(cancel->isVisible());
    EXPECT_EQ(cancel->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(bar->width(), 400);
    EXPECT_FALSE(bar->isTextVisible());
    EXPECT_DOUBLE_EQ(heading->font().pointSizeF(), 18.0);
    EXPECT_DOUBLE_EQ(text->font().pointSizeF(), 14.0);
}

TEST_F(ProgressWidgetTest, Percentages)
{
    struct Case
    {
        quint64 done;
        quint64 total;
        const char *shown; // null: hidden
    };
    for (const Case &c :
         {Case{3, 4, "75%"}, Case{1, 3, "33%"}, Case{0, 5, "0%"}, Case{6, 4, "150%"}, Case{2, 0, nullptr}}) {
        SCOPED_TRACE(c.done * 1000 + c.total);
        nowMs += 100;
        page.setProgress(c.done, c.total);
        EXPECT_EQ(percentage->isVisible(), c.shown != nullptr);
        if (c.shown) {
            EXPECT_EQ(percentage->text(), QString::fromLatin1(c.shown));
        }
        EXPECT_EQ(quint64(bar->maximum()), c.total);
        if (c.done <= c.total) { // the bar itself refuses a value past its maximum
            EXPECT_EQ(quint64(bar->value()), c.done);
        }
    }
}

TEST_F(ProgressWidgetTest, RepaintThrottleOnTheInjectedClock)
{
    struct Step
    {
        uint64_t atMs;
        quint64 done;
        quint64 total;
        int barPaints;
        int textPaints;
    };
    // clang-format off
    const Step steps[] = {
        // A range or value change is the bar's own business (QProgressBar repaints itself once);
        // the page forces no repaint of the text then.
        {1000, 0, 0, 1, 0}, // the bar becomes busy
        {1020, 0, 0, 0, 0}, // unchanged within 30 ms
        {1030, 0, 0, 0, 0}, // exactly 30 ms
        {1031, 0, 0, 1, 1}, // more than 30 ms: bar and text repainted
        {1050, 0, 0, 0, 0},
        {1062, 0, 0, 1, 1},
        {1063, 1, 4, 1, 0}, // counts changed: range and value only; the period restarts
        {1090, 1, 4, 0, 0},
        {1093, 1, 4, 0, 0},
        {1094, 1, 4, 1, 1},
        {1095, 2, 4, 1, 0},
    };
    // clang-format on
    for (const Step &step : steps) {
        SCOPED_TRACE(step.atMs);
        nowMs = step.atMs;
        page.setProgress(step.done, step.total);
        EXPECT_EQ(takePaints(), std::make_pair(step.barPaints, step.textPaints));
    }
}

TEST_F(ProgressWidgetTest, TextAndHeadingRepaintAtOnce)
{
    page.setText(QStringLiteral("Saving"));
    EXPECT_EQ(text->text(), QStringLiteral("Saving"));
    EXPECT_EQ(takePaints().second, 1);
    page.setHeading(QStringLiteral("Project"));
    EXPECT_TRUE(heading->isVisible());
    page.setHeading(QString());
    EXPECT_FALSE(heading->isVisible());
}

TEST_F(ProgressWidgetTest, CancelSetsTheReportersFlagOncePerClick)
{
    int stores = 0;
    for (int click = 0; click < 2; ++click) {
        reporter.resetCancel();
        QTest::mouseClick(cancel, Qt::LeftButton);
        stores += reporter.isCancelled() ? 1 : 0;
    }
    EXPECT_EQ(stores, 2);
    EXPECT_TRUE(page.isVisible());
    page.setCancelVisible(false);
    EXPECT_FALSE(cancel->isVisible());

    ZentavoProgressWidget withoutReporter(nullptr);
    withoutReporter.cancel(); // nothing to set
    page.setCancelReporter(nullptr);
    reporter.resetCancel();
    page.cancel();
    EXPECT_FALSE(reporter.isCancelled());
}

TEST_F(ProgressWidgetTest, LanguageChangeSetsTheCancelTextAgain)
{
    QTranslator translator;
    ASSERT_TRUE(translator.load(QStringLiteral(":/translations/widgets_xx.qm")));
    QCoreApplication::installTranslator(&translator);
    QCoreApplication::processEvents();
    EXPECT_EQ(cancel->text(), QStringLiteral("XX Cancel"));
    QCoreApplication::removeTranslator(&translator);
    QCoreApplication::processEvents();
    EXPECT_EQ(cancel->text(), QStringLiteral("Cancel"));
}

class StartupPageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        installWatchdogCallbacks([this] { ++tickles; }, nullptr, nullptr);
        setWatchdogClientEnabled(WatchdogClient::Interface, true);
        page.show();
    }
    void TearDown() override
    {
        setWatchdogClientEnabled(WatchdogClient::Interface, false);
        installWatchdogCallbacks(nullptr, nullptr, nullptr);
    }

    QString shownText() const { return page.findChild<QLabel *>(QStringLiteral("progressText"))->text(); }

    int tickles = 0;
    ProgressReporter reporter;
    InitialisationProgressWidget page{&reporter};
};

TEST_F(StartupPageTest, TextsJoinTheDetailAndCancelIsNeverShown)
{
    EXPECT_FALSE(page.findChild<QPushButton *>(QStringLiteral("progressCancel"))->isVisible());
    reporter.setText(QStringLiteral("Starting"));
    EXPECT_EQ(shownText(), QStringLiteral("Starting"));
    reporter.setDetailText(QStringLiteral("Loading Projects"));
    EXPECT_EQ(shownText(), QStringLiteral("Starting - Loading Projects"));
    reporter.setDetailText(QString());
    EXPECT_EQ(shownText(), QStringLiteral("Starting"));
    EXPECT_FALSE(page.findChild<QPushButton *>(QStringLiteral("progressCancel"))->isVisible());
}

TEST_F(StartupPageTest, EveryProgressReportMarksTheInterfaceAlive)
{
    reporter.beginStage(3);
    EXPECT_EQ(tickles, 1);
    reporter.advance();
    reporter.advance();
    EXPECT_EQ(tickles, 3);
    // Also when done and total did not change.
    page.setProgress(2, 3);
    page.setProgress(2, 3);
    EXPECT_EQ(tickles, 5);
    reporter.endStage();
    EXPECT_EQ(tickles, 6);
    reporter.setText(QStringLiteral("text reports do not kick"));
    EXPECT_EQ(tickles, 6);
}

TEST_F(StartupPageTest, QueuedTimersRunDuringReports)
{
    bool ran = false;
    QTimer::singleShot(0, [&] { ran = true; });
    reporter.setText(QStringLiteral("Starting"));
    EXPECT_TRUE(ran);
    ran = false;
    QTimer::singleShot(0, [&] { ran = true; });
    reporter.beginStage(2);
    EXPECT_TRUE(ran);
    reporter.endStage();
}

} // namespace progress_widget_test
