#include "appengine/progress/ZentavoProgressHandler.h"

#include "vortan_core/SoftwareWatchdog.h"

#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class ZentavoProgressHandlerTest : public ::testing::Test
{
protected:
    ZentavoProgressHandlerTest()
    {
        installWatchdogCallbacks([this] { ++tickles; }, {}, {});
        setWatchdogClientEnabled(0, true);
    }
    ~ZentavoProgressHandlerTest() override
    {
        setWatchdogClientEnabled(0, false);
        installWatchdogCallbacks({}, {}, {});
    }

    static std::vector<std::string> texts(const QSignalSpy &spy)
    {
        std::vector<std::string> all;
        for (const QList<QVariant> &arguments : spy)
            all.push_back(arguments[0].toString().toStdString());
        return all;
    }

    int tickles = 0;
    ZentavoProgressHandler handler{QEventLoop::AllEvents, 100};
};

TEST_F(ZentavoProgressHandlerTest, ReportsBusyFlagAndTheClosingTexts)
{
    QSignalSpy progress(&handler, &ZentavoProgressHandler::progress);
    QSignalSpy info(&handler, &ZentavoProgressHandler::progressInfo);
    EXPECT_FALSE(handler.isBusy());
    ProgressReporter &reporter = handler.handler();
    reporter.beginStage(10);
    reporter.setText(QStringLiteral("Loading Projects"));
    reporter.setPosition(3);
    ASSERT_GE(progress.size(), 2);
    EXPECT_EQ(progress.last()[0].toULongLong(), 3u);
    EXPECT_EQ(progress.last()[1].toULongLong(), 10u);
    EXPECT_TRUE(handler.isBusy());
    reporter.setDetailText(QStringLiteral("show.zvb"));
    info.clear();
    reporter.endStage();
    EXPECT_EQ(progress.last()[0].toULongLong(), 10u);
    EXPECT_EQ(progress.last()[1].toULongLong(), 10u);
    EXPECT_FALSE(handler.isBusy());
    EXPECT_EQ(texts(info), (std::vector<std::string>{" - show.zvb", ""})) << "the main text, then the detail cleared";
    EXPECT_EQ(reporter.text(), QString());
}

TEST_F(ZentavoProgressHandlerTest, TextsJoinMainAndDetail)
{
    QSignalSpy info(&handler, &ZentavoProgressHandler::progressInfo);
    handler.handler().setText(QStringLiteral("Loading Projects"));
    handler.handler().setDetailText(QStringLiteral("Opening show.zvb"));
    handler.handler().setDetailText(QString());
    EXPECT_EQ(
        texts(info),
        (std::vector<std::string>{"Loading Projects", "Loading Projects - Opening show.zvb", "Loading Projects"}));
}

TEST_F(ZentavoProgressHandlerTest, EveryReportFeedsTheWatchdogAlsoAtTotalZero)
{
    QSignalSpy progress(&handler, &ZentavoProgressHandler::progress);
    ProgressReporter &reporter = handler.handler();
    reporter.beginIndeterminateStage();
    ASSERT_EQ(progress.size(), 1);
    EXPECT_EQ(progress[0][0].toULongLong(), 0u);
    EXPECT_EQ(progress[0][1].toULongLong(), 0u) << "done equal to total 0";
    EXPECT_EQ(tickles, 1);
    EXPECT_TRUE(handler.isBusy()) << "the open stage keeps the operation busy";
    reporter.advance();
    reporter.advance();
    EXPECT_EQ(tickles, 3);
    EXPECT_TRUE(handler.isBusy());
    reporter.endStage();
    EXPECT_EQ(tickles, 4);
    EXPECT_FALSE(handler.isBusy());
}

TEST_F(ZentavoProgressHandlerTest, EventProcessingIsCappedAtTheMaximumTime)
{
    // A timer far beyond the cap: the report runs what is pending and returns without waiting
    // for it, however slowly this machine runs (the cap's own length is not held to real time).
    bool zeroTimerRan = false;
    bool longTimerRan = false;
    QTimer::singleShot(0, [&] { zeroTimerRan = true; });
    QTimer longTimer;
    longTimer.setSingleShot(true);
    QObject::connect(&longTimer, &QTimer::timeout, [&] { longTimerRan = true; });
    longTimer.start(60000);
    handler.handler().setText(QStringLiteral("Saving"));
    EXPECT_TRUE(zeroTimerRan) << "pending events run inside the report";
    EXPECT_FALSE(longTimerRan) << "the report does not wait for the 60 s timer";
    EXPECT_TRUE(longTimer.isActive());
}

TEST_F(ZentavoProgressHandlerTest, DestructionWithOpenStagesReportsCompletion)
{
    auto owned = std::make_unique<ZentavoProgressHandler>(QEventLoop::ExcludeSocketNotifiers);
    QSignalSpy progress(owned.get(), &ZentavoProgressHandler::progress);
    QSignalSpy info(owned.get(), &ZentavoProgressHandler::progressInfo);
    owned->handler().beginStage(5);
    owned->handler().beginStage(2);
    owned->handler().setText(QStringLiteral("Importing"));
    EXPECT_TRUE(owned->isBusy());
    bool ranDuringDestruction = false;
    QTimer::singleShot(0, [&] { ranDuringDestruction = true; });
    progress.clear();
    info.clear();
    const int before = tickles;
    owned.reset();
    ASSERT_EQ(progress.size(), 1);
    EXPECT_EQ(progress[0][0].toULongLong(), 1u);
    EXPECT_EQ(progress[0][1].toULongLong(), 1u);
    EXPECT_EQ(texts(info).back(), "");
    EXPECT_EQ(tickles, before + 1);
    EXPECT_FALSE(ranDuringDestruction) << "no events run into a handler being destroyed";
    QCoreApplication::processEvents();
    EXPECT_TRUE(ranDuringDestruction);
}

// A project operation as the application runs them: refused while the progress handler is busy.
struct ProjectOperations
{
    ZentavoProgressHandler &progress;
    std::function<void()> duringStep;
    int started = 0;
    int refused = 0;

    bool open(bool indeterminate)
    {
        if (progress.isBusy()) {
            ++refused;
            return false;
        }
        ++started;
        ProgressReporter &reporter = progress.handler();
        if (indeterminate)
            reporter.beginIndeterminateStage();
        else
            reporter.beginStage(3);
        for (int step = 0; step < 3; ++step) {
            if (duringStep)
                duringStep();
            reporter.advance();
        }
        reporter.endStage();
        return true;
    }
};

TEST_F(ZentavoProgressHandlerTest, AClickDuringAReportStartsNoSecondOperation)
{
    for (bool indeterminate : {false, true}) {
        ProjectOperations operations{handler, {}};
        QPushButton button(QStringLiteral("Open"));
        button.resize(80, 30);
        button.show();
        QObject::connect(&button, &QPushButton::clicked, [&] { operations.open(indeterminate); });
        operations.duringStep = [&] {
            // The user clicks while the operation reports.
            const QPointF at(10, 10);
            QCoreApplication::postEvent(
                &button, new QMouseEvent(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
            QCoreApplication::postEvent(
                &button, new QMouseEvent(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
        };
        EXPECT_TRUE(operations.open(indeterminate));
        EXPECT_EQ(operations.started, 1) << indeterminate;
        EXPECT_GE(operations.refused, 1) << "the clicks came while the operation ran";
        EXPECT_FALSE(handler.isBusy());
        operations.duringStep = nullptr;
        QCoreApplication::processEvents();
        EXPECT_EQ(operations.started, 1);
    }
}

} // namespace
