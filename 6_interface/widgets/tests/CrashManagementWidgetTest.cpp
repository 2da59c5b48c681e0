// The crash report page over a temporary unit: its report folder under the unit's data
// directory, the application's preferences in a temporary settings store, scripted message boxes
// and the built-in folder chooser answered as a user would.

#include "widgets/settings/CrashManagementWidget.h"
#include "FileBrowserTesting.h"
#include "RecordingBoxes.h"
#include "SettingsStore.h"
#include "appengine/dialogs/MessageBoxes.h"
#include "appengine/notifications/NotificationController.h"
#include "appengine/notifications/UncleanShutdownNotice.h"
#include "appengine/settings/ZentavoPreferences.h"
#include "hardware/UnitSeams.h"
#include "testing/Grabs.h"
#include "testing/PrivateTmpfs.h"
#include "vortan_core/SoftwareWatchdog.h"
#include "zentavo_session_data/StorageLocations.h"

#include <QCheckBox>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <utime.h>

#include <memory>
#include <vector>

namespace {

using file_browser_testing::answerModal;

// Reports with chosen ages are written into a temporary unit's folder, the page is shown over
// them, and its buttons or methods are driven while the tests watch the list, the files, the
// preferences and the recorded message boxes. The fixture redirects settings, storage roots and
// boxes before a page exists and undoes this after the page is gone. Reports and preferences are
// mostly prepared before makePage, since showing the page reads both. Modal dialogs need their
// answer arranged before the call that opens them. The copy tests call the static copyReports
// directly and need no page.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The base supplies the folder tree that exports go to, through path, makeFolder and makeFile. The
// reports themselves live in a separate temporary unit root.
class CrashManagementWidgetTest : public file_browser_testing::BrowserTree
{
protected:
    void SetUp() override
    {
        BrowserTree::SetUp();
        // This must come before the clear below, which would otherwise empty the real settings
        // store. The preferences object is destroyed after that, so that the next instance starts
        // from the emptied store and not from values an earlier test left in memory.
        appengine_testing::useTemporarySettingsStores();
        QSettings().clear();
        ZentavoPreferences::destroyInstance();
        ASSERT_TRUE(unitRoot.isValid());
        Hardware::UnitSeams unit;
        unit.roots = Hardware::StorageRoots(unitRoot.path());
        // The seams have to be in place before dataDirectory is asked, so that the report folder
        // lies under the temporary root and not in the real unit's storage. That matters here, as
        // some tests delete everything in it.
        seams = std::make_unique<Hardware::ScopedUnitSeams>(unit);
        folder = dataDirectory() + QStringLiteral("/crash_dumps");
        ASSERT_TRUE(QDir().mkpath(folder));
        // Only the address of the member is handed over, so TearDown has to take it out again
        // before the fixture is destroyed.
        MessageBoxes::install(&boxes);
    }
    void TearDown() override
    {
        // The page goes first, while the preferences, the storage roots and the box recorder it
        // works with are still in place. The base tree is taken down last, mirroring SetUp.
        page.reset();
        MessageBoxes::install(nullptr);
        ZentavoPreferences::destroyInstance();
        seams.reset();
        BrowserTree::TearDown();
    }

    // A report whose modification time lies the given seconds before a fixed moment.
    void makeReport(const QString &name, int ageSeconds, const QByteArray &bytes = "report")
    {
        const QString path = folder + QLatin1Char('/') + name;
        {
            QFile file(path);
            // A fatal assertion in a helper ends only the helper. The test itself goes on, so the
            // name in the message shows which report was not made.
            ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
            ASSERT_EQ(file.write(bytes), bytes.size());
        }
        // Set once the file is closed, so that no later write moves it.
        const qint64 when = QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC).toSecsSinceEpoch() - ageSeconds;
        // Access and modification time both get the computed moment: an age of 300 gives 11:55:00
        // UTC on the fixed day. The sort order then depends on the ages alone and not on how fast
        // the files were written.
        const struct utimbuf times = {time_t(when), time_t(when)};
        ASSERT_EQ(::utime(QFile::encodeName(path).constData(), &times), 0) << name.toStdString();
    }

    void makePage()
    {
        // Showing matters as much as constructing: the page takes over preferences when shown, and
        // a test that wants another state at that point has to set it before this call.
        page = std::make_unique<CrashManagementWidget>();
        page->show();
    }

    QStringList listed() const
    {
        QStringList names;
        // Read row by row, so the result carries the displayed order as well as the names.
        for (int row = 0; row < page->crashReportList->count(); ++row)
            names << page->crashReportList->item(row)->text();
        return names;
    }

    // The row must exist, as item gives null for one out of range. Rows follow the newest-first
    // order, so a test picks a report by the age it gave it.
    void selectRow(int row) { page->crashReportList->item(row)->setSelected(true); }

    // Fetched anew on each call because the fixture destroys the instance between tests; a kept
    // reference would dangle.
    ZentavoPreferences &preferences() { return *ZentavoPreferences::instance(); }

    // Declared ahead of the seams, so the directory is removed only after they are gone.
    QTemporaryDir unitRoot;
    std::unique_ptr<Hardware::ScopedUnitSeams> seams;
    QString folder;
    RecordingBoxes boxes;
    // Declared last so that it would be destroyed before the other members, even if TearDown had
    // not reset it.
    std::unique_ptr<CrashManagementWidget> page;
};

TEST_F(CrashManagementWidgetTest, ReportsAreListedNewestFirstAndOnlyArchives)
{
    // Written in the order 300, 10, 100 seconds old, so neither the order of creation nor
    // ascending names would give the expected list.
    makeReport(QStringLiteral("crash-2026-02-27.cdp"), 300);
    makeReport(QStringLiteral("crash-2026-03-01.cdp"), 10);
    makeReport(QStringLiteral("crash-2026-02-28.cdp"), 100);
    // The newest entry of all, with age 0; it would head the list if the extension were not
    // checked.
    makeReport(QStringLiteral("notes.txt"), 0);
    // A directory whose name ends like a report must be left out too, so the name alone does not
    // decide.
    ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("folder.cdp")));
    makePage();

    EXPECT_EQ(listed(),
              (QStringList{QStringLiteral("crash-2026-03-01.cdp"), QStringLiteral("crash-2026-02-28.cdp"),
                           QStringLiteral("crash-2026-02-27.cdp")}));
    const QListWidgetItem *first = page->crashReportList->item(0);
    EXPECT_EQ(first->data(CrashManagementWidget::PathRole).toString(),
              QFileInfo(folder + QStringLiteral("/crash-2026-03-01.cdp")).absoluteFilePath());
    EXPECT_FALSE(first->icon().isNull());
    EXPECT_TRUE(page->deleteAllButton->isEnabled());
    // Delete all depends on the list having entries, whereas export and delete depend on a
    // selection, and a fresh page has none.
    EXPECT_FALSE(page->exportButton->isEnabled());
    EXPECT_FALSE(page->deleteButton->isEnabled());
}

TEST_F(CrashManagementWidgetTest, AnEmptyOrMissingFolderGivesAnEmptyList)
{
    makePage();
    EXPECT_EQ(page->crashReportList->count(), 0);
    EXPECT_FALSE(page->deleteAllButton->isEnabled());
    // The second half covers the folder itself being gone: the refresh has to end in the same
    // empty state without failing.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    page->refreshReports();
    EXPECT_EQ(page->crashReportList->count(), 0);
    EXPECT_FALSE(page->deleteAllButton->isEnabled());
}

TEST_F(CrashManagementWidgetTest, ShowingThePageMirrorsThePreferences)
{
    struct Case
    {
        bool showDialog;
        int timeout;
        bool infoShown;
        const char *text;
    };
    // The note is hidden in just one combination, the dialog shown with no timeout. A timeout
    // above 0 or a suppressed dialog brings it up. Zero is displayed as the word Never instead of
    // a number of seconds.
    const Case cases[] = {
        {true, 0, false, "Never"},
        {true, 30, true, "30 secs"},
        {false, 0, true, "Never"},
        {false, 45, true, "45 secs"},
    };
    makePage();
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.showDialog) + " " + std::to_string(c.timeout));
        // Hidden first so that the show further down is a real one and takes the preferences over
        // again.
        page->hide();
        preferences().setValue(ZentavoPreferences::ShowCrashDialog, c.showDialog);
        preferences().setValue(ZentavoPreferences::CrashRestartTimeout, c.timeout);
        // Set to true before the show because an edit would clear it; the check at the end of the
        // loop then proves that filling the controls is not taken for an edit.
        preferences().setValue(ZentavoPreferences::UseDefaultCrashSettings, true);
        page->show();
        EXPECT_EQ(page->showCrashDialogEdit->isChecked(), c.showDialog);
        EXPECT_EQ(page->restartTimeoutEdit->value(), c.timeout);
        EXPECT_EQ(page->restartTimeoutEdit->text(), QLatin1String(c.text));
        EXPECT_EQ(page->restartTimeoutEdit->isEnabled(), c.showDialog);
        // Visibility is asked relative to the page, so the answer does not depend on the page
        // itself being on screen.
        EXPECT_EQ(page->autoSaveInfoLabel->isVisibleTo(page.get()), c.infoShown);
        EXPECT_TRUE(preferences().value(ZentavoPreferences::UseDefaultCrashSettings).toBool())
            << "showing changes no preference";
    }
}

TEST_F(CrashManagementWidgetTest, EditsWriteThePreferencesAndLeaveTheFactoryChoice)
{
    preferences().setValue(ZentavoPreferences::ShowCrashDialog, true);
    preferences().setValue(ZentavoPreferences::CrashRestartTimeout, 20);
    preferences().setValue(ZentavoPreferences::UseDefaultCrashSettings, true);
    makePage();

    // Turning the dialog off counts as an edit and drops the factory choice. The timeout cannot be
    // edited without the dialog, and the note appears although the timeout stays at 20.
    page->showCrashDialogEdit->click();
    EXPECT_FALSE(preferences().value(ZentavoPreferences::ShowCrashDialog).toBool());
    EXPECT_FALSE(preferences().value(ZentavoPreferences::UseDefaultCrashSettings).toBool());
    EXPECT_FALSE(page->restartTimeoutEdit->isEnabled());
    EXPECT_TRUE(page->autoSaveInfoLabel->isVisibleTo(page.get()));

    // Put back to true so that the second click has to clear it on its own, and not pass on what
    // the first click left.
    preferences().setValue(ZentavoPreferences::UseDefaultCrashSettings, true);
    page->showCrashDialogEdit->click();
    EXPECT_TRUE(preferences().value(ZentavoPreferences::ShowCrashDialog).toBool());
    EXPECT_FALSE(preferences().value(ZentavoPreferences::UseDefaultCrashSettings).toBool());
    EXPECT_EQ(preferences().value(ZentavoPreferences::CrashRestartTimeout).toInt(), 20) << "the timeout is kept";
    EXPECT_TRUE(page->restartTimeoutEdit->isEnabled());
    // The dialog is on again, but the kept timeout of 20 still calls for the note.
    EXPECT_TRUE(page->autoSaveInfoLabel->isVisibleTo(page.get()));

    preferences().setValue(ZentavoPreferences::UseDefaultCrashSettings, true);
    // With the dialog on and the timeout at 0, this reaches the one combination in which the note
    // is hidden.
    page->restartTimeoutEdit->setValue(0);
    EXPECT_EQ(preferences().value(ZentavoPreferences::CrashRestartTimeout).toInt(), 0);
    EXPECT_FALSE(preferences().value(ZentavoPreferences::UseDefaultCrashSettings).toBool());
    EXPECT_FALSE(page->autoSaveInfoLabel->isVisibleTo(page.get()));
}

TEST_F(CrashManagementWidgetTest, PreferencesChangedElsewhereReachTheControls)
{
    preferences().setValue(ZentavoPreferences::ShowCrashDialog, false);
    preferences().setValue(ZentavoPreferences::CrashRestartTimeout, 0);
    makePage();
    // The state before (dialog off) and the state after (dialog on, 5 seconds) both call for the
    // note, so its visibility should come out the same at the end.
    const bool infoShown = page->autoSaveInfoLabel->isVisibleTo(page.get());
    preferences().setValue(ZentavoPreferences::UseDefaultCrashSettings, true);

    // What a factory reset leaves for the next start.
    preferences().setValue(ZentavoPreferences::ShowCrashDialog, true);
    // Changed while the page is visible, without hiding and showing it, so the controls have to
    // follow the preference's own change.
    preferences().setValue(ZentavoPreferences::CrashRestartTimeout, 5);
    EXPECT_TRUE(page->showCrashDialogEdit->isChecked());
    EXPECT_TRUE(page->restartTimeoutEdit->isEnabled());
    EXPECT_EQ(page->restartTimeoutEdit->text(), QStringLiteral("5 secs"));
    EXPECT_TRUE(preferences().value(ZentavoPreferences::UseDefaultCrashSettings).toBool())
        << "a change from elsewhere is not an edit";
    EXPECT_EQ(page->autoSaveInfoLabel->isVisibleTo(page.get()), infoShown);
}

TEST_F(CrashManagementWidgetTest, ShowingThePageTakesTheUncleanShutdownNoticeAway)
{
    Notification notice;
    notice.text = [] { return QStringLiteral("did not shut down cleanly"); };
    NotificationController::post(notice, uncleanShutdownNotificationId());
    // Confirms that the notice was really posted; without this, its absence after makePage would
    // prove nothing.
    ASSERT_TRUE(NotificationController::contains(uncleanShutdownNotificationId()));
    makePage();
    EXPECT_FALSE(NotificationController::contains(uncleanShutdownNotificationId()));
}

TEST_F(CrashManagementWidgetTest, SelectionEnablesExportAndDelete)
{
    makeReport(QStringLiteral("a.cdp"), 10);
    makePage();
    selectRow(0);
    EXPECT_TRUE(page->exportButton->isEnabled());
    EXPECT_TRUE(page->deleteButton->isEnabled());
    // Clearing the selection has to disable the buttons again, so they follow the selection in
    // both directions.
    page->crashReportList->clearSelection();
    EXPECT_FALSE(page->exportButton->isEnabled());
    EXPECT_FALSE(page->deleteButton->isEnabled());
}

TEST_F(CrashManagementWidgetTest, ExportCopiesUnderTheSameNamesAndReportsWhatWasKept)
{
    makeReport(QStringLiteral("new.cdp"), 10, "new report");
    makeReport(QStringLiteral("old.cdp"), 20, "old report");
    makeFolder(QStringLiteral("internal/export"));
    // The target already holds a file named like the second report, with other bytes, so
    // overwriting would be visible in its contents.
    makeFile(QStringLiteral("internal/export/old.cdp"), "already there");
    makePage();
    // Lets both rows be selected together, so one export meets a free name and a taken one.
    page->crashReportList->setSelectionMode(QAbstractItemView::MultiSelection);
    selectRow(0);
    selectRow(1);

    const QString target = path(QStringLiteral("internal/export"));
    QString caption;
    // Arranged before the click because the chooser is modal: the click does not return until the
    // dialog has been answered. The locals captured by reference are alive throughout.
    answerModal<FileBrowserDialog>([&](FileBrowserDialog *dialog) {
        caption = dialog->windowTitle();
        dialog->setDirectory(target);
        // The directory was set from code, so the buttons are updated for it before OK is pressed.
        dialog->updateButtons();
        file_browser_testing::pressOk(dialog);
    });
    QTest::mouseClick(page->exportButton, Qt::LeftButton);

    EXPECT_EQ(caption, QStringLiteral("Export crash reports"));
    EXPECT_EQ(contents(target + QStringLiteral("/new.cdp")), QByteArray("new report"));
    // The file that was there keeps its bytes; a name clash counts as a failed copy and does not
    // replace anything.
    EXPECT_EQ(contents(target + QStringLiteral("/old.cdp")), QByteArray("already there"));
    // The chosen folder is remembered in the settings.
    EXPECT_EQ(QSettings().value(QStringLiteral("File/LastCrashReportExport")).toString(), target);
    // One warning for the whole export, and it names the clashing report but not the one that was
    // copied.
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].kind, MessageBoxes::Kind::Warning);
    EXPECT_TRUE(boxes.boxes[0].text.contains(QStringLiteral("old.cdp"))) << boxes.boxes[0].text.toStdString();
    EXPECT_FALSE(boxes.boxes[0].text.contains(QStringLiteral("new.cdp"))) << boxes.boxes[0].text.toStdString();
    EXPECT_EQ(listed().size(), 2) << "the sources stay";
}

TEST_F(CrashManagementWidgetTest, ACancelledExportCopiesNothing)
{
    makeReport(QStringLiteral("a.cdp"), 10);
    makeFolder(QStringLiteral("usb/export"));
    makePage();
    selectRow(0);
    answerModal<FileBrowserDialog>([](FileBrowserDialog *dialog) { dialog->reject(); });
    // Called directly, since the button's wiring is already covered by the export test. Rejecting
    // the chooser must end it without a file or a message.
    page->exportSelectedReports();
    EXPECT_TRUE(QDir(path(QStringLiteral("usb/export"))).isEmpty());
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(CrashManagementWidgetTest, EachCopyRunsInsideItsOwnWatchdogOverride)
{
    makeReport(QStringLiteral("a.cdp"), 10);
    makeReport(QStringLiteral("b.cdp"), 20);
    makeFolder(QStringLiteral("internal/export"));
    std::vector<QString> calls;
    // The callbacks write to one shared list, so the order of raising and restoring can be checked
    // along with the number of calls.
    installWatchdogCallbacks(
        {}, [&](uint32_t seconds) { calls.push_back(QStringLiteral("raise %1").arg(seconds)); },
        [&] { calls.push_back(QStringLiteral("restore")); });
    const QStringList failed =
        CrashManagementWidget::copyReports({folder + QStringLiteral("/a.cdp"), folder + QStringLiteral("/b.cdp")},
                                           path(QStringLiteral("internal/export")));
    // The callbacks refer to the local vector, so they have to be removed before this function
    // returns.
    installWatchdogCallbacks({}, {}, {});
    EXPECT_TRUE(failed.isEmpty());
    // One pair for each file: a single override around both copies would give only one raise and
    // one restore, and the second copy would have to share the time of the first.
    EXPECT_EQ(calls,
              (std::vector<QString>{QStringLiteral("raise 60"), QStringLiteral("restore"), QStringLiteral("raise 60"),
                                    QStringLiteral("restore")}));
}

TEST_F(CrashManagementWidgetTest, CopiesOntoAFullMediumAreReportedAndLeaveNoPart)
{
    makeReport(QStringLiteral("small.cdp"), 10, QByteArray(1000, 's'));
    makeReport(QStringLiteral("large.cdp"), 20, QByteArray(512 * 1024, 'l'));
    const QStringList sources{folder + QStringLiteral("/small.cdp"), folder + QStringLiteral("/large.cdp")};
    // The medium holds 128 KiB, so the 1000 byte report fits and the 512 KiB one runs out of room
    // partway. The lambda hands back a description of what went wrong, and an empty string when
    // all is as expected.
    RUN_ON_PRIVATE_TMPFS(128 * 1024, [&](const QString &mountPoint) -> std::string {
        const QStringList failed = CrashManagementWidget::copyReports(sources, mountPoint);
        if (failed != QStringList{QStringLiteral("large.cdp")})
            return "failed: " + failed.join(QLatin1Char(',')).toStdString();
        // Hidden entries are included so that a partial file left under a dot name would be
        // noticed as well.
        const QStringList left = QDir(mountPoint).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        if (left != QStringList{QStringLiteral("small.cdp")})
            return "left on the medium: " + left.join(QLatin1Char(',')).toStdString();
        return std::string();
    });
}

TEST_F(CrashManagementWidgetTest, DeleteRemovesTheSelectedReportAndReportsOneThatWouldNotGo)
{
    makeReport(QStringLiteral("keep.cdp"), 10);
    makeReport(QStringLiteral("gone.cdp"), 20);
    makePage();
    // Row 1 is gone.cdp, the older of the two, so deleting the first row by mistake would be
    // caught.
    selectRow(1);
    QTest::mouseClick(page->deleteButton, Qt::LeftButton);
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/gone.cdp")));
    EXPECT_EQ(listed(), QStringList{QStringLiteral("keep.cdp")});
    EXPECT_TRUE(boxes.boxes.empty());

    // Removed behind the page's back: the removal fails and says so.
    selectRow(0);
    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/keep.cdp")));
    page->deleteSelectedReports();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_TRUE(boxes.boxes[0].text.contains(QStringLiteral("keep.cdp"))) << boxes.boxes[0].text.toStdString();
    // The list is read again even after a failed removal, so the row of the vanished file does not
    // linger.
    EXPECT_EQ(page->crashReportList->count(), 0);
    EXPECT_FALSE(page->deleteAllButton->isEnabled());
}

TEST_F(CrashManagementWidgetTest, DeleteAllAsksFirstThenEmptiesTheFolderWithoutFollowingLinks)
{
    makeReport(QStringLiteral("a.cdp"), 10);
    // The list will not show this file, the text file, the nested folders or the link, yet delete
    // all has to remove them, as it empties the folder and not just the listed reports.
    makeReport(QStringLiteral(".hidden"), 0);
    makeReport(QStringLiteral("other.txt"), 0);
    ASSERT_TRUE(QDir(folder).mkpath(QStringLiteral("sub/deeper")));
    makeFolder(QStringLiteral("internal/linked"));
    makeFile(QStringLiteral("internal/linked/precious.cdp"), "keep me");
    // The link sits in the report folder and points to a directory outside it. A recursive removal
    // that went through it would delete precious.cdp.
    ASSERT_TRUE(QFile::link(path(QStringLiteral("internal/linked")), folder + QStringLiteral("/link")));
    makePage();

    boxes.questionAnswer = QMessageBox::No;
    QTest::mouseClick(page->deleteAllButton, Qt::LeftButton);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].kind, MessageBoxes::Kind::Question);
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/a.cdp"))) << "declined: nothing goes";
    EXPECT_EQ(listed(), QStringList{QStringLiteral("a.cdp")});

    boxes.questionAnswer = QMessageBox::Yes;
    QTest::mouseClick(page->deleteAllButton, Qt::LeftButton);
    // The count goes from 1 to 2 by the second question alone; a failed removal would have added a
    // further box.
    EXPECT_EQ(boxes.boxes.size(), 2u) << "no failure to report";
    // The folder itself has to survive its emptying. The listing that follows includes hidden and
    // system entries, because QDir counts a link with a missing target among the latter.
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_TRUE(
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_EQ(contents(path(QStringLiteral("internal/linked/precious.cdp"))), QByteArray("keep me"));
    EXPECT_EQ(page->crashReportList->count(), 0);
    EXPECT_FALSE(page->deleteAllButton->isEnabled());
}

TEST_F(CrashManagementWidgetTest, ASelectedRowIsPaintedInTheHighlightColour)
{
    makeReport(QStringLiteral("a.cdp"), 10);
    makeReport(QStringLiteral("b.cdp"), 20);
    makePage();
    // A fixed size, set before the grab, so that the rows are laid out the same way on each run.
    page->resize(440, 353);
    selectRow(0);
    QListWidget *list = page->crashReportList;
    EXPECT_EQ(list->visualItemRect(list->item(0)).height(), 50);
    const QImage shot = Grabs::image(list->viewport()->grab());
    const QRect selected = list->visualItemRect(list->item(0));
    // Both palette groups are accepted, because whether the list paints as active depends on the
    // window having the focus, which a test run cannot count on.
    const QColor highlight = list->palette().color(QPalette::Active, QPalette::Highlight);
    const QColor inactiveHighlight = list->palette().color(QPalette::Inactive, QPalette::Highlight);
    // Close to the right edge and the top of the row, away from the icon and the short name, so
    // the pixel shows the row's background.
    const QPoint probe(selected.right() - 5, selected.top() + 3);
    const QColor seen = shot.pixelColor(probe);
    if (seen != highlight && seen != inactiveHighlight) {
        ADD_FAILURE() << "selected row not highlighted; grab kept at "
                      << Grabs::keep(shot, QStringLiteral("CrashReportSelectedRow")).toStdString();
    }
    const QRect other = list->visualItemRect(list->item(1));
    // The same offset in the second row. Without this, a list filled entirely with the highlight
    // colour would pass.
    const QColor unselected = shot.pixelColor(QPoint(other.right() - 5, other.top() + 3));
    EXPECT_NE(unselected, seen) << "only the selected row is filled";
}

} // namespace
