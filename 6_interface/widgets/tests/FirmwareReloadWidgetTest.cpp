// The firmware reload cover: its Cancel button never shows and it draws as the plain progress page
// without one; the event processing after its reports lets timers, paints and posted events run
// while posted user input and ready sockets wait until the report has returned, the input then
// coming in its order; a report made inside a report, and input for a receiver deleted meanwhile.
#include "widgets/progress/FirmwareReloadWidget.h"

#include "testing/Grabs.h"
#include "testing/PaintCounter.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <vector>

namespace firmware_reload_widget_test {

// Records the types (and keys) of the events it gets, in order.
class EventRecorder : public QObject
{
public:
    // Notes the event and then passes it on to QObject as usual. Types other than keys, mouse
    // presses and QEvent::User are left out, so tests can compare the whole list exactly.
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            // Key events are noted as type and key code, so pressing X gives "6 88"; the others
            // are noted by type alone, such as "1000" for QEvent::User.
            seen.push_back(QStringLiteral("%1 %2").arg(int(event->type())).arg(static_cast<QKeyEvent *>(event)->key()));
        } else if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::User) {
            seen.push_back(QString::number(int(event->type())));
        }
        return QObject::event(event);
    }
    QStringList seen;
};

// The event must be on the heap, because postEvent takes ownership and the event queue deletes it
// after delivery.
QKeyEvent *key(QEvent::Type type, int code, const QString &text)
{
    return new QKeyEvent(type, code, Qt::NoModifier, text);
}

// Posts a press and a release for each letter without delivering them. They wait in the queue
// until something processes events.
void postTyping(QObject *receiver, const QString &letters)
{
    for (QChar letter : letters) {
        // Works for lower-case a to z only, where the key codes run in step with the letters: 'c'
        // is 2 after 'a' and gives Key_A + 2, which is Key_C.
        const int code = Qt::Key_A + (letter.toLatin1() - 'a');
        QCoreApplication::postEvent(receiver, key(QEvent::KeyPress, code, letter));
        QCoreApplication::postEvent(receiver, key(QEvent::KeyRelease, code, letter));
    }
}

class FirmwareReloadWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The page reads its time from nowMs, which no test here changes, so for its throttle no
        // time passes between reports.
        page.setClock([this] { return nowMs; });
        page.resize(1200, 800);
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
        edit.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
        // Handles what showing the two windows left in the queue, so that a test starts with its
        // own events.
        QCoreApplication::processEvents();
    }

    // Declared before the page, whose clock reads it, so that it outlives the page.
    uint64_t nowMs = 1000;
    FirmwareReloadWidget page;
    QLineEdit edit;
};

// One way of reporting to the page, with a name for the failure trace.
struct Report
{
    const char *name;
    std::function<void(FirmwareReloadWidget &)> make;
};

// The table is built once. Tests run its entries in order on the same page, so each report finds
// the state the one before it left.
const std::vector<Report> &reports()
{
    static const std::vector<Report> table = {
        {"progress", [](FirmwareReloadWidget &page) { page.setProgress(1, 4); }},
        {"unchanged progress", [](FirmwareReloadWidget &page) { page.setProgress(0, 0); }},
        {"text", [](FirmwareReloadWidget &page) { page.setText(QStringLiteral("Erasing")); }},
    };
    return table;
}

TEST_F(FirmwareReloadWidgetTest, CancelIsNeverShownAndThePageDrawsAsTheProgressPageWithoutIt)
{
    // The button exists as a child even though it is never shown, so it can be looked up and
    // checked.
    auto *cancel = page.findChild<QPushButton *>(QStringLiteral("progressCancel"));
    ASSERT_TRUE(cancel);
    EXPECT_FALSE(cancel->isVisible());
    page.setText(QStringLiteral("Writing"));
    page.setProgress(2, 4);
    EXPECT_FALSE(cancel->isVisible());
    EXPECT_EQ(page.findChild<QLabel *>(QStringLiteral("progressPercentage"))->text(), QStringLiteral("50%"));
    // Clicking where nothing is shown does nothing (there is no reporter to cancel).
    page.cancel();

    // Compares the cover with the plain progress page given the same size, clock, text and count.
    // The round with Cancel shown must differ, which proves that the comparison would notice the
    // button.
    for (bool cancelShown : {false, true}) {
        SCOPED_TRACE(cancelShown);
        ZentavoProgressWidget plain(nullptr);
        plain.setClock([this] { return nowMs; });
        plain.setCancelVisible(cancelShown);
        plain.resize(page.size());
        plain.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&plain));
        plain.setText(QStringLiteral("Writing"));
        plain.setProgress(2, 4);
        QCoreApplication::processEvents();
        const QImage expected = Grabs::image(plain.grab());
        const QImage shown = Grabs::image(page.grab());
        if (cancelShown) {
            EXPECT_NE(shown, expected);
        } else {
            EXPECT_TRUE(Grabs::sameImage(shown, expected, QStringLiteral("firmware-reload-page")));
        }
    }
}

TEST_F(FirmwareReloadWidgetTest, PostedInputWaitsUntilTheReportReturnsThenComesInOrder)
{
    for (const Report &report : reports()) {
        SCOPED_TRACE(report.name);
        edit.clear();
        edit.setFocus();
        EventRecorder recorder;
        bool timerRan = false;
        // A timer of zero length fires only when events are processed, so it shows that the report
        // itself did so.
        QTimer::singleShot(0, [&] { timerRan = true; });
        postTyping(&edit, QStringLiteral("abc"));
        QCoreApplication::postEvent(&recorder, key(QEvent::KeyPress, Qt::Key_X, QStringLiteral("x")));
        QCoreApplication::postEvent(
            &recorder,
            new QMouseEvent(QEvent::MouseButtonPress, QPointF(1, 1), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
        // Posted between the input events for the same receiver. It is not user input, so it has
        // to be delivered during the report and overtake the key and mouse presses posted before
        // it.
        QCoreApplication::postEvent(&recorder, new QEvent(QEvent::User));
        QCoreApplication::postEvent(&recorder, key(QEvent::KeyRelease, Qt::Key_X, QStringLiteral("x")));

        report.make(page);
        EXPECT_TRUE(timerRan);
        EXPECT_EQ(edit.text(), QString());
        // Nothing but the user event may have arrived by the time the report returns.
        EXPECT_EQ(recorder.seen, QStringList{QString::number(int(QEvent::User))});

        QCoreApplication::processEvents();
        EXPECT_EQ(edit.text(), QStringLiteral("abc"));
        // The held input follows the user event in the order it was posted: key press, mouse
        // press, key release.
        const QStringList expected = {
            QString::number(int(QEvent::User)),
            QStringLiteral("%1 %2").arg(int(QEvent::KeyPress)).arg(int(Qt::Key_X)),
            QString::number(int(QEvent::MouseButtonPress)),
            QStringLiteral("%1 %2").arg(int(QEvent::KeyRelease)).arg(int(Qt::Key_X)),
        };
        EXPECT_EQ(recorder.seen, expected);
    }
}

TEST_F(FirmwareReloadWidgetTest, ReadySocketsWaitUntilTheReportReturns)
{
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // One byte makes the read end ready before the first report, and as nothing reads it the pipe
    // stays ready throughout.
    ASSERT_EQ(::write(fds[1], "x", 1), 1);
    int activations = 0;
    {
        // Lives in its own block so that it is destroyed before the descriptor it watches is
        // closed.
        QSocketNotifier notifier(fds[0], QSocketNotifier::Read);
        QObject::connect(&notifier, &QSocketNotifier::activated, [&] {
            ++activations;
            // The byte is never read, so an enabled notifier would fire again on every turn of the
            // event loop. Turning it off makes the expected count exactly 1.
            notifier.setEnabled(false);
        });
        for (const Report &report : reports()) {
            SCOPED_TRACE(report.name);
            report.make(page);
            EXPECT_EQ(activations, 0);
        }
        // Outside a report the event loop may deliver the activation that was held back; this runs
        // the loop until it comes.
        QTRY_VERIFY_WITH_TIMEOUT(activations == 1, 10000);
    }
    ::close(fds[0]);
    ::close(fds[1]);
}

TEST_F(FirmwareReloadWidgetTest, EveryReportRepaintsThePendingParts)
{
    PaintCounter paints;
    auto *text = page.findChild<QLabel *>(QStringLiteral("progressText"));
    ASSERT_TRUE(text);
    page.installEventFilter(&paints);
    text->installEventFilter(&paints);
    // A reload that reports only texts: the text at each one, and what was waiting to be painted.
    for (const char *step : {"Erasing", "Writing", "Verifying"}) {
        SCOPED_TRACE(step);
        paints.counts.clear();
        // update() only schedules a paint. The counts below are read without processing events
        // here, so the paint must have run inside setText.
        page.update();
        page.setText(QLatin1String(step));
        // At least one, not exactly one, because the number of paints for a change is not fixed.
        EXPECT_GE(paints.counts[text], 1);
        EXPECT_GE(paints.counts[&page], 1);
        EXPECT_EQ(text->text(), QLatin1String(step));
    }
    // An unchanged count inside the throttle paints nothing itself, yet pending paints still run.
    page.setProgress(1, 4);
    // Clears what the first report painted, so that only the second, equal report is counted.
    paints.counts.clear();
    page.update();
    page.setProgress(1, 4);
    EXPECT_GE(paints.counts[&page], 1);
}

TEST_F(FirmwareReloadWidgetTest, InputDuringAReportInsideAReportWaitsForTheOuterOne)
{
    edit.setFocus();
    // The starting text is not empty, so the check below also fails if the timer never ran.
    QString textAfterInner = QStringLiteral("not run");
    postTyping(&edit, QStringLiteral("a"));
    QTimer::singleShot(0, [&] {
        // This runs inside the outer report, with "a" already held back. The inner report must not
        // let out either letter when it returns, and both must later arrive in the order they were
        // posted.
        postTyping(&edit, QStringLiteral("b"));
        page.setText(QStringLiteral("inner"));
        textAfterInner = edit.text();
    });
    page.setProgress(1, 2);
    EXPECT_EQ(textAfterInner, QString());
    EXPECT_EQ(edit.text(), QString());
    QCoreApplication::processEvents();
    EXPECT_EQ(edit.text(), QStringLiteral("ab"));
}

TEST_F(FirmwareReloadWidgetTest, InputForAReceiverDeletedDuringTheReportIsDropped)
{
    edit.setFocus();
    // On the heap because the timer deletes it while the report is running, when its key press has
    // been posted but not delivered.
    auto *gone = new EventRecorder;
    EventRecorder kept;
    QCoreApplication::postEvent(gone, key(QEvent::KeyPress, Qt::Key_A, QStringLiteral("a")));
    QCoreApplication::postEvent(&kept, key(QEvent::KeyPress, Qt::Key_B, QStringLiteral("b")));
    QTimer::singleShot(0, [&] { delete gone; });
    page.setText(QStringLiteral("Erasing"));
    EXPECT_TRUE(kept.seen.isEmpty());
    QCoreApplication::processEvents();
    // Dropping the input of the deleted receiver must not lose what was posted for the other one.
    EXPECT_EQ(kept.seen, QStringList{QStringLiteral("%1 %2").arg(int(QEvent::KeyPress)).arg(int(Qt::Key_B))});
}

TEST_F(FirmwareReloadWidgetTest, AShortcutKeyPostedDuringAReportFiresOnlyAfterIt)
{
    QAction action(&edit);
    action.setShortcut(QKeySequence(Qt::Key_F5));
    action.setShortcutContext(Qt::WindowShortcut);
    edit.addAction(&action);
    int triggered = 0;
    QObject::connect(&action, &QAction::triggered, [&] { ++triggered; });
    edit.activateWindow();
    // A window shortcut fires only while its window is active, so the test waits for that before
    // posting keys.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&edit));
    edit.setFocus();
    // The first round makes no report and shows that a posted F5 does trigger the action; without
    // it, the zero in the second round would prove little.
    for (bool duringReport : {false, true}) {
        SCOPED_TRACE(duringReport);
        triggered = 0;
        QCoreApplication::postEvent(&edit, key(QEvent::KeyPress, Qt::Key_F5, QString()));
        QCoreApplication::postEvent(&edit, key(QEvent::KeyRelease, Qt::Key_F5, QString()));
        if (duringReport) {
            page.setText(QStringLiteral("Erasing"));
            EXPECT_EQ(triggered, 0);
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(triggered, 1);
    }
}

} // namespace firmware_reload_widget_test
