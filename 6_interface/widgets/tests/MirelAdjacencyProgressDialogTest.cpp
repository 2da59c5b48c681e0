// The adjacency progress dialog over a project database holding the adjacency counts: texts, the
// OK state from the counts, the 10 s timer fired by a sent timer event, notifications before
// start, after the end and late ones, and the routes to accept and reject.
#include "widgets/dialogs/MirelAdjacencyProgressDialog.h"

#include "testing/Grabs.h"
#include "zentavo_objects/MirelAdjacentFixtures.h"
#include "zentavo_objects/WellKnownObjects.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include "archive/Archive.h"
#include "archive/EditTransaction.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QTimerEvent>

#include <gtest/gtest.h>

#include <memory>

namespace mirel_adjacency_dialog_test {

// The tests fill this by position, so {10, 4, 2} means a total of 10, 4 done and 2 queued.
// Changing the order of the fields would silently change what the rows below mean.
struct Counts
{
    quint32 total = 0;
    quint32 done = 0;
    quint32 queued = 0;
};

// Maps the short test names onto the object's own fields: done becomes parametersSent and queued
// becomes fixturesPending. Tests that store the result pass a clone to the database, while notify
// wraps the object itself.
std::shared_ptr<MirelAdjacentFixtures> adjacencyObject(const Counts &counts)
{
    auto object = std::make_shared<MirelAdjacentFixtures>();
    object->parameterTotal = counts.total;
    object->parametersSent = counts.done;
    object->fixturesPending = counts.queued;
    return object;
}

class MirelAdjacencyProgressDialogTest : public ::testing::Test
{
protected:
    // The notification the application object sends after a committed change.
    void notify(const Counts &counts)
    {
        // The signal carries the new counts in its first object pointer and leaves the second
        // empty. It goes straight to the dialog's handler and writes nothing to the database,
        // which keeps whatever counts the test added.
        Archive::ObjectChangeSignal signal(database.id(), mirelAdjacentFixturesRef.arrayId,
                                           mirelAdjacentFixturesRef.objectId,
                                           Archive::ConstObjectPtr(adjacencyObject(counts)), Archive::ConstObjectPtr());
        dialog.onMirelAdjacentFixturesChange(signal);
    }
    // Stands in for the ten second wait. QTimer reacts to an event that carries its own id, so the
    // timer must be running when the id is read. sendEvent delivers at once, so the result can be
    // checked on the next line.
    void fireTimer()
    {
        QTimerEvent event(dialog.okEnableTimer()->timerId());
        QCoreApplication::sendEvent(dialog.okEnableTimer(), &event);
    }

    // Declared before the dialog, so it is built first and destroyed last; the dialog lives
    // entirely within the life of the database.
    object_test::ProjectTestDatabase database;
    MirelAdjacencyProgressDialog dialog;
};

TEST_F(MirelAdjacencyProgressDialogTest, FormTextsAndIcon)
{
    dialog.show();
    EXPECT_EQ(dialog.objectName(), QStringLiteral("MirelAdjacencyProgressDialog"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Entering MIREL Mode"));
    EXPECT_EQ(dialog.label->text(), QStringLiteral("Entering Mirel Mode will disable video output."));
    EXPECT_EQ(dialog.adjacencyLabel->text(),
              QStringLiteral("All panel adjacencies must be calculated before entering MIREL mode."));
    EXPECT_TRUE(dialog.options() & ZentavoDialog::HighlightOnShow);
    EXPECT_TRUE(dialog.okButton());
    EXPECT_TRUE(dialog.buttonBox->button(QDialogButtonBox::Cancel));
    // Built, not started: OK as the form leaves it.
    EXPECT_TRUE(dialog.okButton()->isEnabled());
    // The expected picture is taken from the running style at the style's own size, so the check
    // holds whichever style the test machine uses. Both images are converted to one pixel format
    // before they are compared.
    const int size = QApplication::style()->pixelMetric(QStyle::PM_MessageBoxIconSize);
    const QImage expected = QApplication::style()
                                ->standardIcon(QStyle::SP_MessageBoxWarning)
                                .pixmap(size, size)
                                .toImage()
                                .convertToFormat(QImage::Format_ARGB32);
    EXPECT_TRUE(
        Grabs::sameImage(dialog.iconLabel->pixmap(Qt::ReturnByValue).toImage().convertToFormat(QImage::Format_ARGB32),
                         expected, QStringLiteral("MirelAdjacencyProgressDialog-icon")));
}

TEST_F(MirelAdjacencyProgressDialogTest, OkStateAtStartFollowsTheCounts)
{
    // The bar's maximum is total plus queued and its value is done: {10, 10, 2} gives 10 of 12. OK
    // is enabled at start when done has reached total and nothing is queued, which also covers all
    // zeros. In the last row the sum no longer fits an int, so both numbers are scaled: the
    // maximum becomes 0x7fffffff, and as done is half the sum, the value is half of that, rounded
    // down.
    const struct
    {
        const char *name;
        Counts counts;
        bool progressShown;
        bool okEnabled;
        int maximum, value;
    } cases[] = {
        {"all counts zero", {0, 0, 0}, false, true, 0, 0},
        {"running", {10, 4, 0}, true, false, 10, 4},
        {"fixtures queued", {10, 10, 2}, true, false, 12, 10},
        {"complete", {10, 10, 0}, true, true, 10, 10},
        // The bar cannot show 12 of 10; the counts still say complete.
        {"done above total", {10, 12, 0}, true, true, 10, 10},
        {"large counts", {0xffffffffu, 0xffffffffu, 0xffffffffu}, true, false, 0x7fffffff, 0x3fffffff},
    };
    for (const auto &row : cases) {
        // A fresh database and dialog for each row, so that no counts, timer or button state
        // carries over. The object is added before start(), which takes the opening state from it.
        object_test::ProjectTestDatabase rowDatabase;
        rowDatabase.add(mirelAdjacentFixturesRef.arrayId, adjacencyObject(row.counts)->clone(),
                        mirelAdjacentFixturesRef.objectId);
        MirelAdjacencyProgressDialog rowDialog;
        // isVisible() is true for a child widget only if its window is shown too, so the
        // visibility checks below depend on this call.
        rowDialog.show();
        rowDialog.start();
        EXPECT_EQ(rowDialog.progressBar->isVisible(), row.progressShown) << row.name;
        EXPECT_EQ(rowDialog.adjacencyLabel->isVisible(), row.progressShown) << row.name;
        EXPECT_TRUE(rowDialog.label->isVisible()) << row.name;
        EXPECT_EQ(rowDialog.okButton()->isEnabled(), row.okEnabled) << row.name;
        // The timer is needed just while OK is held back, so the two states must be opposite in
        // every row.
        EXPECT_EQ(rowDialog.okEnableTimer()->isActive(), !row.okEnabled) << row.name;
        EXPECT_EQ(rowDialog.progressBar->maximum(), row.maximum) << row.name;
        EXPECT_EQ(rowDialog.progressBar->value(), row.value) << row.name;
    }
}

TEST_F(MirelAdjacencyProgressDialogTest, MissingObjectCountsAsNothingPending)
{
    // No object was added, so start() finds no counts and treats the wait as already over.
    dialog.start();
    EXPECT_TRUE(dialog.okButton()->isEnabled());
    // isHidden() reads the widget's own flag and so works here, where the dialog itself is not
    // shown.
    EXPECT_TRUE(dialog.progressBar->isHidden());
    // 1 of 5 would hold OK back at start, but once OK has been enabled a notification does not
    // disable it.
    notify({5, 1, 0});
    EXPECT_TRUE(dialog.okButton()->isEnabled());
}

TEST_F(MirelAdjacencyProgressDialogTest, TheTimerEnablesOkAndALateNotificationKeepsIt)
{
    database.add(mirelAdjacentFixturesRef.arrayId, adjacencyObject({10, 2, 3})->clone(),
                 mirelAdjacentFixturesRef.objectId);
    dialog.show();
    dialog.start();
    ASSERT_FALSE(dialog.okButton()->isEnabled());
    // Checks the real length of the wait without sitting through it; fireTimer() below then ends
    // it early.
    EXPECT_EQ(dialog.okEnableTimer()->interval(), 10000);
    EXPECT_TRUE(dialog.okEnableTimer()->isSingleShot());
    // Progress moves from 2 to 5, yet 5 of 10 is still unfinished, so OK has to wait.
    notify({10, 5, 0});
    EXPECT_FALSE(dialog.okButton()->isEnabled());
    EXPECT_EQ(dialog.progressBar->value(), 5);
    fireTimer();
    EXPECT_TRUE(dialog.okButton()->isEnabled());
    // The timer ends the wait for OK but not the display: the bar still moves on to 6.
    notify({10, 6, 0});
    EXPECT_TRUE(dialog.okButton()->isEnabled());
    EXPECT_EQ(dialog.progressBar->value(), 6);
}

TEST_F(MirelAdjacencyProgressDialogTest, CompletionEnablesOkStopsTheTimerAndStays)
{
    database.add(mirelAdjacentFixturesRef.arrayId, adjacencyObject({10, 2, 0})->clone(),
                 mirelAdjacentFixturesRef.objectId);
    dialog.show();
    dialog.start();
    // 10 of 10 with nothing queued completes the work before the timer has fired, so the timer has
    // to be stopped here.
    notify({10, 10, 0});
    EXPECT_TRUE(dialog.okButton()->isEnabled());
    EXPECT_FALSE(dialog.okEnableTimer()->isActive());
    EXPECT_EQ(dialog.progressBar->value(), dialog.progressBar->maximum());
    // New fixtures queued afterwards do not take OK back.
    notify({10, 10, 4});
    EXPECT_TRUE(dialog.okButton()->isEnabled());
    // All counts back to zero hide the progress and the note; the dialog shrinks.
    const int heightWithProgress = dialog.height();
    notify({0, 0, 0});
    EXPECT_TRUE(dialog.progressBar->isHidden());
    EXPECT_TRUE(dialog.adjacencyLabel->isHidden());
    // No events are processed between the notification and this check, so the dialog must already
    // have its smaller size when the handler returns.
    EXPECT_LT(dialog.height(), heightWithProgress);
}

TEST_F(MirelAdjacencyProgressDialogTest, NotificationsOutsideTheWaitChangeNothing)
{
    // Before start() the counts are ignored: the bar stays at 0 instead of going to 1, and OK
    // keeps the state from the form.
    notify({10, 1, 0});
    EXPECT_TRUE(dialog.okButton()->isEnabled());
    EXPECT_EQ(dialog.progressBar->value(), 0);
    database.add(mirelAdjacentFixturesRef.arrayId, adjacencyObject({10, 2, 0})->clone(),
                 mirelAdjacentFixturesRef.objectId);
    dialog.start();
    // Rejecting ends the wait with OK still disabled and the bar at the 2 read by start(). The
    // completed counts sent next must change neither, unlike a notification that arrives after the
    // timer.
    dialog.reject();
    EXPECT_FALSE(dialog.isWaitingForAdjacency());
    notify({10, 10, 0});
    EXPECT_FALSE(dialog.okButton()->isEnabled());
    EXPECT_EQ(dialog.progressBar->value(), 2);
}

TEST_F(MirelAdjacencyProgressDialogTest, AcceptOnlyWhileOkIsEnabled)
{
    database.add(mirelAdjacentFixturesRef.arrayId, adjacencyObject({10, 2, 0})->clone(),
                 mirelAdjacentFixturesRef.objectId);
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    QSignalSpy rejected(&dialog, &QDialog::rejected);
    dialog.show();
    dialog.start();
    // Return would press the default button, and the direct accept() goes round the buttons
    // altogether. Both must be ignored while OK is disabled, so accept() has to check the state
    // itself.
    QTest::keyClick(&dialog, Qt::Key_Return);
    dialog.accept();
    EXPECT_EQ(accepted.count(), 0);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.isWaitingForAdjacency());
    notify({10, 10, 0});
    // The counts are now complete, so the same route is open: one accepted signal, no rejected
    // one, and the wait ends with the dialog.
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    EXPECT_EQ(accepted.count(), 1);
    EXPECT_EQ(rejected.count(), 0);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(dialog.isWaitingForAdjacency());
}

TEST_F(MirelAdjacencyProgressDialogTest, CancelAndEscapeReject)
{
    // Rejecting closes the dialog and ends its wait, so each route gets a dialog and a database of
    // its own.
    for (const bool escape : {false, true}) {
        object_test::ProjectTestDatabase rowDatabase;
        rowDatabase.add(mirelAdjacentFixturesRef.arrayId, adjacencyObject({10, 2, 0})->clone(),
                        mirelAdjacentFixturesRef.objectId);
        MirelAdjacencyProgressDialog rowDialog;
        QSignalSpy rejected(&rowDialog, &QDialog::rejected);
        rowDialog.show();
        rowDialog.start();
        if (escape)
            QTest::keyClick(&rowDialog, Qt::Key_Escape);
        else
            QTest::mouseClick(rowDialog.buttonBox->button(QDialogButtonBox::Cancel), Qt::LeftButton);
        EXPECT_EQ(rejected.count(), 1) << escape;
        EXPECT_FALSE(rowDialog.isVisible()) << escape;
        // A timer left running would still fire on a dialog that has already been closed.
        EXPECT_FALSE(rowDialog.okEnableTimer()->isActive()) << escape;
    }
}

} // namespace mirel_adjacency_dialog_test
