// The built-in file browser driven as a user does, over a temporary tree whose "usb" folder stands
// in for the mount point, a fake mount and drives fed to the drive watcher by hand: start paths,
// breadcrumbs, drives, scroll positions, the choices of each mode, media coming and going, and
// paths from outside that would leave their roots.
#include "widgets/file_browser/FileBrowserDialog.h"

#include "FileBrowserTesting.h"
#include "MessageBoxAnswers.h"
#include "testing/Grabs.h"
#include "testing/LogCapture.h"
#include "vortan_widgets/BreadcrumbWidget.h"
#include "widgets/file_browser/FileBrowserList.h"
#include "widgets/file_browser/FileBrowserModel.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>

namespace file_browser_dialog_test {

using file_browser_testing::answerModal;
using file_browser_testing::FakeMount;

// The brackets keep a crumb without text visible: the list of drives alone reads "[]", and a
// folder on a drive reads "[][usb][shows]".
QString crumbTexts(const FileBrowserDialog &dialog)
{
    QStringList texts;
    const BreadcrumbWidget *crumbs = dialog.ui().breadcrumbWidget;
    for (int i = 0; i < crumbs->count(); ++i)
        texts << QLatin1Char('[') + crumbs->data(i).toString() + QLatin1Char(']');
    return texts.join(QString());
}

// Joins the names in model order with a space, so names that contain spaces themselves run
// together. An empty list gives an empty string.
QString entryNames(const FileBrowserDialog &dialog)
{
    QStringList names;
    for (int row = 0; row < dialog.model()->rowCount(); ++row)
        names << dialog.model()->index(row).data().toString();
    return names.join(QLatin1Char(' '));
}

// The helpers look rows up by name at the moment of the call, so they work on whatever folder the
// dialog shows by then.
class FileBrowserDialogTest : public file_browser_testing::BrowserDialogTest
{
protected:
    QPushButton *ok() const { return dialog->ui().buttonBox->button(QDialogButtonBox::Ok); }
    QModelIndex entry(const QString &name) const { return dialog->model()->indexOfName(name); }
    QRect rectOf(const QString &name) const { return dialog->ui().fileTable->visualRect(entry(name)); }
    // The ASSERT leaves just this helper when the name is missing; the calling test goes on and
    // fails at its next expectation.
    void click(const QString &name, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        ASSERT_TRUE(entry(name).isValid()) << name.toStdString();
        // visualRect is in viewport coordinates, so the event has to go to the viewport and not to
        // the table around it.
        QTest::mouseClick(dialog->ui().fileTable->viewport(), Qt::LeftButton, modifiers, rectOf(name).center());
    }
    void doubleClick(const QString &name)
    {
        ASSERT_TRUE(entry(name).isValid()) << name.toStdString();
        // Taken once before the first click, so that both clicks land on the same spot even if the
        // first one changes the list.
        const QPoint at = rectOf(name).center();
        QWidget *viewport = dialog->ui().fileTable->viewport();
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, at);
    }
    // Goes through the widget's emitClick instead of a mouse position. Index 0 is the list of
    // drives, 1 the first folder below it.
    void clickCrumb(int index) { dialog->ui().breadcrumbWidget->emitClick(index); }
    // Expects the dialog to show the list of drives and no other drive to be plugged in, since the
    // row is found by the label that drives share.
    void enterDrive(const QString &device)
    {
        DiskNotification::diskChanged(device, true);
        // The plug-in notice reaches the dialog through the event queue; without this the row to
        // double-click would not exist yet.
        QCoreApplication::processEvents();
        doubleClick(QStringLiteral("USB"));
    }
};

TEST_F(FileBrowserDialogTest, AnEmptyStartPathShowsTheDrivesWithNothingToAccept)
{
    dialog->setMode(FileBrowserDialog::Save);
    dialog->setDirectory(QString());
    show();
    EXPECT_EQ(dialog->directory(), QString());
    EXPECT_EQ(crumbTexts(*dialog), QStringLiteral("[]"));
    EXPECT_FALSE(dialog->ui().upButton->isEnabled());
    EXPECT_FALSE(dialog->ui().newFolderButton->isEnabled());
    EXPECT_FALSE(ok()->isEnabled());
    EXPECT_TRUE(dialog->ui().nameEdit->isVisible());
    EXPECT_EQ(dialog->ui().fileTable->selectionMode(), QAbstractItemView::NoSelection);
}

TEST_F(FileBrowserDialogTest, ModesSetSelectionAndTheNameField)
{
    const struct
    {
        FileBrowserDialog::Mode mode;
        QAbstractItemView::SelectionMode selection;
        bool nameField;
    } cases[] = {
        {FileBrowserDialog::Save, QAbstractItemView::NoSelection, true},
        {FileBrowserDialog::OpenFile, QAbstractItemView::SingleSelection, false},
        {FileBrowserDialog::OpenFiles, QAbstractItemView::ExtendedSelection, false},
        {FileBrowserDialog::Directory, QAbstractItemView::NoSelection, false},
    };
    // isVisible is false for any child of a hidden window, so the name field can be checked only
    // once the dialog is shown.
    show();
    for (const auto &test : cases) {
        // One dialog goes through the modes in turn, so the step from Save to OpenFile also proves
        // that the name field is hidden again.
        dialog->setMode(test.mode);
        EXPECT_EQ(dialog->ui().fileTable->selectionMode(), test.selection) << test.mode;
        EXPECT_EQ(dialog->ui().nameEdit->isVisible(), test.nameField) << test.mode;
        EXPECT_EQ(dialog->ui().filenameLabel->isVisible(), test.nameField) << test.mode;
    }
}

TEST_F(FileBrowserDialogTest, ASaveStartPathOnTheRememberedMediumMountsItAndFillsTheName)
{
    makeFolder(QStringLiteral("usb/shows"));
    // A path below the mount point does not tell which device it belongs to; the remembered device
    // supplies that, and it must be plugged in as well.
    FileBrowserDialog::setLastUsbDevice(QStringLiteral("sdb1"));
    DiskNotification::diskChanged(QStringLiteral("sdb1"), true);
    dialog->setMode(FileBrowserDialog::Save);
    dialog->setDirectory(path(QStringLiteral("usb/shows/tour.zvb")));
    show();
    EXPECT_EQ(mount->mounts, std::vector<QString>{QStringLiteral("/dev/sdb1")});
    EXPECT_EQ(dialog->directory(), path(QStringLiteral("usb/shows")));
    EXPECT_EQ(dialog->ui().nameEdit->text(), QStringLiteral("tour.zvb"));
    EXPECT_EQ(crumbTexts(*dialog), QStringLiteral("[][usb][shows]"));
    // The medium of the start path is the one whose removal is watched.
    EXPECT_EQ(dialog->currentDevice(), QStringLiteral("sdb1"));
    EXPECT_TRUE(ok()->isEnabled());
    // The file was never created: in Save mode the result is the shown folder joined with the name
    // field, whether or not such a file exists.
    EXPECT_EQ(dialog->selectedFile(), path(QStringLiteral("usb/shows/tour.zvb")));
}

TEST_F(FileBrowserDialogTest, AStartPathOnAMediumThatCannotBeMountedOpensTheDrives)
{
    makeFolder(QStringLiteral("usb/shows"));
    DiskNotification::diskChanged(QStringLiteral("sdb1"), true);
    for (const char *device : {"", "sdb1"}) {
        FileBrowserDialog::setLastUsbDevice(QLatin1String(device));
        // The fake notes a mount attempt even when it refuses it, which is what the check after
        // the loop relies on.
        mount->canMount = false;
        dialog->setMode(FileBrowserDialog::Directory);
        dialog->setDirectory(path(QStringLiteral("usb/shows")));
        EXPECT_EQ(dialog->directory(), QString()) << device;
        EXPECT_EQ(crumbTexts(*dialog), QStringLiteral("[]")) << device;
        EXPECT_FALSE(dialog->canAccept()) << device;
    }
    // Counts the attempts of both rounds together, so a single entry shows that one of them gave
    // up before trying to mount.
    EXPECT_EQ(mount->mounts, std::vector<QString>{QStringLiteral("/dev/sdb1")}) << "no device remembered: no mount";
}

TEST_F(FileBrowserDialogTest, AnInternalStartPathOpensItsDeepestExistingFolder)
{
    makeFolder(QStringLiteral("internal/a/b"));
    makeFile(QStringLiteral("internal/a/b/file.txt"));
    // The cases are a path to a file, which opens its folder; missing folders, which are dropped
    // until one exists; and a path with ".." and a trailing separator, which is cleaned first.
    const struct
    {
        const char *start;
        const char *shown;
    } cases[] = {
        {"internal/a/b/file.txt", "internal/a/b"},
        {"internal/a/gone/deeper", "internal/a"},
        {"internal/a/b/../b/", "internal/a/b"},
    };
    dialog->setMode(FileBrowserDialog::OpenFile);
    for (const auto &test : cases) {
        dialog->setDirectory(path(QLatin1String(test.start)));
        EXPECT_EQ(dialog->directory(), path(QLatin1String(test.shown))) << test.start;
        // A clean absolute path has one separator per folder. "/tmp/a/b" has three, and the crumbs
        // are the drives, "/", "tmp", "a" and "b": five, or three plus two.
        EXPECT_EQ(dialog->crumbs().size(),
                  size_t(QDir::cleanPath(path(QLatin1String(test.shown))).count(QLatin1Char('/')) + 2))
            << test.start << ": the drives, \"/\" and one per folder";
        EXPECT_TRUE(dialog->ui().upButton->isEnabled());
    }
    dialog->setDirectory(QStringLiteral("relative/path"));
    EXPECT_EQ(dialog->directory(), QString()) << "a relative path has no folders";
    // Paths outside the mount point must not touch the removable drive.
    EXPECT_TRUE(mount->mounts.empty());
}

TEST_F(FileBrowserDialogTest, EnteringADriveShowsUsbWhileAStartPathShowsLowerCase)
{
    makeFolder(QStringLiteral("usb/shows"));
    show();
    // Entering from the list takes the crumb's label from the drive's row, "USB", while the start
    // path below is labelled by its folder name, "usb".
    enterDrive(QStringLiteral("sdb1"));
    EXPECT_EQ(mount->mounts, std::vector<QString>{QStringLiteral("/dev/sdb1")});
    EXPECT_EQ(dialog->directory(), path(QStringLiteral("usb")));
    EXPECT_EQ(crumbTexts(*dialog), QStringLiteral("[][USB]"));
    EXPECT_EQ(dialog->currentDevice(), QStringLiteral("sdb1"));
    EXPECT_EQ(FileBrowserDialog::lastUsbDevice(), QStringLiteral("sdb1"));
    doubleClick(QStringLiteral("shows"));
    EXPECT_EQ(crumbTexts(*dialog), QStringLiteral("[][USB][shows]"));

    // The first dialog is still open and holds the mount, so this one must join it instead of
    // mounting the device again.
    FileBrowserDialog second;
    second.setDirectory(path(QStringLiteral("usb/shows")));
    EXPECT_EQ(crumbTexts(second), QStringLiteral("[][usb][shows]"));
    EXPECT_EQ(mount->mounts.size(), 1u) << "the mounted guard is shared";
}

TEST_F(FileBrowserDialogTest, ADriveThatCannotBeMountedIsNotEnteredAndSaysWhy)
{
    struct Case
    {
        const char *what;
        std::function<void(FakeMount &)> prepare;
        int error; // the reason the log names
        const char *reason; // the box's
    };
    // Lives outside the cases because one case takes this guard and the next one gives it back;
    // their order in the table therefore matters.
    boost::shared_ptr<MountGuard> otherDrive;
    const Case cases[] = {
        {"no FAT file system", [](FakeMount &m) { m.refusal = EINVAL; }, EINVAL,
         "It holds no FAT file system that the unit can read."},
        {"pulled out", [](FakeMount &m) { m.refusal = ENOENT; }, ENOENT, "The drive is no longer there."},
        {"not allowed", [](FakeMount &m) { m.refusal = EACCES; }, EACCES, "The unit is not allowed to mount it."},
        {"another reason", [](FakeMount &m) { m.refusal = EIO; }, EIO, "Input/output error"},
        {"no reason given", [](FakeMount &m) { m.refusal = 0; }, EIO, "Input/output error"},
        {"another drive mounted",
         [&](FakeMount &m) {
             // The loop has just switched mounting off, so it is switched on again for the other
             // drive to be mounted at all. The guard then occupies the single mount.
             m.canMount = true;
             otherDrive = acquireMountGuard(QStringLiteral("sdc1"));
         },
         EBUSY, "Another USB drive is mounted, and only one can be used at a time."},
        {"no mount operations",
         [&](FakeMount &) {
             // Releasing the other drive first makes this case about missing operations and not
             // about a drive still mounted.
             otherDrive.reset();
             setMountGuardOperations(nullptr);
         },
         ENOSYS, "This program has no access to removable media."},
    };
    show();
    DiskNotification::diskChanged(QStringLiteral("sdb1"), true);
    QCoreApplication::processEvents();
    // The drive stays listed throughout: each refused attempt has to leave the list of drives on
    // show, or the next case would find no row to double-click.
    for (const Case &c : cases) {
        mount->canMount = false;
        c.prepare(*mount);
        // A fresh capture for each case, because two cases expect the same EIO message and an
        // earlier one could otherwise satisfy the later check.
        testing_support::LogCapture log;
        BoxAnswer answer;
        // Has to be arranged before the double click, since the message box appears and is closed
        // within that call.
        file_browser_testing::recordAndClose(&answer);
        doubleClick(QStringLiteral("USB"));
        EXPECT_EQ(answer.shown, 1) << c.what;
        EXPECT_EQ(answer.title, QStringLiteral("USB Drive")) << c.what;
        EXPECT_EQ(answer.text, QStringLiteral("The USB drive could not be opened.\n\n") + QString::fromUtf8(c.reason))
            << c.what;
        // The log is compared with strerror's own text, so the check follows the system's wording;
        // the box's reasons are spelled out in the table.
        EXPECT_TRUE(log.contains(std::string("USB drive sdb1 could not be opened: ") + strerror(c.error)))
            << c.what << ": " << log.text();
        EXPECT_EQ(dialog->directory(), QString()) << c.what;
        EXPECT_EQ(crumbTexts(*dialog), QStringLiteral("[]")) << c.what;
        // A drive that could not be opened must not be remembered for later start paths.
        EXPECT_EQ(FileBrowserDialog::lastUsbDevice(), QString()) << c.what;
    }
}

TEST_F(FileBrowserDialogTest, UpRestoresTheScrollPositionOfTheFolderLeft)
{
    // Numbers are padded to two digits, as in "folder 07", so sorting by text leaves "folder 59"
    // as the last row.
    for (int i = 0; i < 60; ++i)
        makeFolder(QStringLiteral("internal/folder %1").arg(i, 2, 10, QLatin1Char('0')));
    dialog->setMode(FileBrowserDialog::OpenFile);
    dialog->setDirectory(path(QStringLiteral("internal")) + QLatin1Char('/'));
    show();
    QScrollBar *scroll = dialog->ui().fileTable->verticalScrollBar();
    // Without a real scroll range the position would be 0 before and after, and the test would
    // prove nothing.
    ASSERT_GT(scroll->maximum(), 20);
    // Scrolling to the end also brings the last row into view, so that it can be double-clicked
    // below.
    scroll->setValue(scroll->maximum());
    const int kept = scroll->value();
    const QString visible = QStringLiteral("folder 59");
    doubleClick(visible);
    EXPECT_EQ(dialog->directory(), path(QStringLiteral("internal/folder 59")));
    EXPECT_EQ(scroll->value(), 0);
    QTest::mouseClick(dialog->ui().upButton, Qt::LeftButton);
    EXPECT_EQ(dialog->directory(), path(QStringLiteral("internal")));
    EXPECT_EQ(scroll->value(), kept);
}

TEST_F(FileBrowserDialogTest, UpAtTheListOfDrivesDoesNothing)
{
    show();
    // A disabled button ignores mouse clicks, so it is enabled by force to reach the handler while
    // there is no folder to go up to.
    dialog->ui().upButton->setEnabled(true);
    QTest::mouseClick(dialog->ui().upButton, Qt::LeftButton);
    EXPECT_EQ(dialog->crumbs().size(), 1u);
    EXPECT_EQ(dialog->directory(), QString());
}

TEST_F(FileBrowserDialogTest, TheFirstBreadcrumbLeavesTheDriveAndUnmountsIt)
{
    makeFolder(QStringLiteral("usb/a/b"));
    show();
    enterDrive(QStringLiteral("sdb1"));
    doubleClick(QStringLiteral("a"));
    doubleClick(QStringLiteral("b"));
    // The crumbs are now the drives, USB, a and b, so index 1 jumps from the deepest folder
    // straight back to the drive's top folder.
    clickCrumb(1);
    EXPECT_EQ(dialog->directory(), path(QStringLiteral("usb")));
    EXPECT_EQ(crumbTexts(*dialog), QStringLiteral("[][USB]"));
    EXPECT_EQ(mount->unmounts, 0) << "a breadcrumb inside the drive keeps the mount";
    clickCrumb(1);
    EXPECT_EQ(crumbTexts(*dialog), QStringLiteral("[][USB]")) << "the shown folder's crumb does nothing";
    clickCrumb(0);
    // Leaving for the list drops the dialog's hold on the mount, and as no one else holds it the
    // drive is unmounted. It is still plugged in, so it stays listed.
    EXPECT_EQ(dialog->directory(), QString());
    EXPECT_EQ(entryNames(*dialog), QStringLiteral("USB"));
    EXPECT_EQ(mount->unmounts, 1);
    EXPECT_EQ(dialog->currentDevice(), QString());
    EXPECT_FALSE(dialog->mountGuard());
}

TEST_F(FileBrowserDialogTest, OpenFileKeepsTheFileWhenAFolderIsSelectedAfterIt)
{
    makeFile(QStringLiteral("internal/show.zvb"));
    makeFolder(QStringLiteral("internal/sub"));
    dialog->setMode(FileBrowserDialog::OpenFile);
    dialog->setDirectory(path(QStringLiteral("internal/show.zvb")));
    show();
    EXPECT_FALSE(ok()->isEnabled());
    click(QStringLiteral("show.zvb"));
    // The table allows a single selection, so this click takes it away from the file; the chosen
    // file must survive that change.
    click(QStringLiteral("sub"));
    EXPECT_TRUE(ok()->isEnabled());
    EXPECT_EQ(dialog->selectedFile(), path(QStringLiteral("internal/show.zvb")));
    // In this mode the choice comes through selectedFile and the list stays empty; in OpenFiles
    // mode it is the other way round.
    EXPECT_TRUE(dialog->selectedFiles().isEmpty());
}

TEST_F(FileBrowserDialogTest, OpenFilesGivesTheSelectedFilesOnly)
{
    for (const char *name : {"internal/a.zvb", "internal/b.zvb", "internal/c.zvb"})
        makeFile(QLatin1String(name));
    makeFolder(QStringLiteral("internal/sub"));
    dialog->setMode(FileBrowserDialog::OpenFiles);
    dialog->setDirectory(path(QStringLiteral("internal")) + QLatin1Char('/'));
    show();
    click(QStringLiteral("a.zvb"));
    click(QStringLiteral("c.zvb"), Qt::ControlModifier);
    // The folder joins the selection, yet it must neither appear among the chosen files nor keep
    // OK from being enabled.
    click(QStringLiteral("sub"), Qt::ControlModifier);
    QStringList chosen = dialog->selectedFiles();
    // Sorted so that the comparison does not depend on the order in which the selection reports
    // its rows.
    chosen.sort();
    EXPECT_EQ(chosen, QStringList({path(QStringLiteral("internal/a.zvb")), path(QStringLiteral("internal/c.zvb"))}));
    EXPECT_EQ(dialog->selectedFile(), QString());
    EXPECT_TRUE(ok()->isEnabled());
}

TEST_F(FileBrowserDialogTest, DoubleClickingAFileInDirectoryModeAcceptsTheFolder)
{
    makeFile(QStringLiteral("internal/show.zvb"));
    dialog->setMode(FileBrowserDialog::Directory);
    dialog->setDirectory(path(QStringLiteral("internal")) + QLatin1Char('/'));
    show();
    QSignalSpy accepted(dialog.get(), &QDialog::accepted);
    doubleClick(QStringLiteral("show.zvb"));
    // The helper sends a single click before the double click; a count of one shows that the
    // dialog was accepted just once.
    EXPECT_EQ(accepted.size(), 1);
    EXPECT_EQ(dialog->result(), int(QDialog::Accepted));
    EXPECT_EQ(dialog->directory(), path(QStringLiteral("internal")));
}

TEST_F(FileBrowserDialogTest, SavingTakesAClickedFileNameAndRefusesNamesOutsideTheFolder)
{
    makeFile(QStringLiteral("internal/old.zvb"));
    dialog->setMode(FileBrowserDialog::Save);
    dialog->setDirectory(path(QStringLiteral("internal")) + QLatin1Char('/'));
    show();
    EXPECT_EQ(dialog->ui().nameEdit->text(), QString()) << "a start path ending in a separator names no file";
    // Save mode has no selection in the table, so the name must be taken from the click itself.
    click(QStringLiteral("old.zvb"));
    EXPECT_EQ(dialog->ui().nameEdit->text(), QStringLiteral("old.zvb"));
    // Names with a separator could lead out of the shown folder and are refused, as are names made
    // of dots alone. A colon is accepted here.
    const struct
    {
        const char *typed;
        bool accepted;
    } cases[] = {
        {"new.zvb", true}, {"a:b", true}, {"../../etc/passwd", false}, {"sub/new", false}, {"..", false}, {".", false},
        {"...", false},    {"", false},
    };
    for (const auto &test : cases) {
        QLineEdit *edit = dialog->ui().nameEdit;
        edit->clear();
        QTest::keyClicks(edit, QString::fromUtf8(test.typed));
        // QLineEdit sends this signal on Return or when it loses focus, and neither happens here,
        // so the test emits it.
        emit edit->editingFinished();
        EXPECT_EQ(ok()->isEnabled(), test.accepted) << test.typed;
        // A refused name must give a null path and not the bare folder, so a caller can tell it
        // from a choice.
        EXPECT_EQ(dialog->selectedFile().isNull(), !test.accepted) << test.typed;
    }
}

TEST_F(FileBrowserDialogTest, ANewFolderIsMadeSelectedAndRenamedInPlace)
{
    dialog->setMode(FileBrowserDialog::OpenFile);
    dialog->setDirectory(path(QStringLiteral("internal")) + QLatin1Char('/'));
    show();
    QTest::mouseClick(dialog->ui().newFolderButton, Qt::LeftButton);
    // The folder is on disk under its default name before any editing, so the typed name is
    // applied as a rename.
    ASSERT_TRUE(QFileInfo(path(QStringLiteral("internal/New Folder"))).isDir());
    auto *editor = dialog->ui().fileTable->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr) << "the name is edited in place";
    // Typing replaces the selected text; otherwise the new name could be mixed with the default
    // one.
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Shows:2026"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the delegate commits by a queued call
    // The colon typed above becomes an underscore on disk, and the list must show the name that
    // was really used.
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("internal/Shows_2026"))).isDir());
    EXPECT_EQ(entryNames(*dialog), QStringLiteral("Shows_2026"));
}

TEST_F(FileBrowserDialogTest, AFolderLinkLeadingOffTheMediumIsNotEntered)
{
    makeFolder(QStringLiteral("internal/private"));
    // The link lies inside the mount point but points to a folder beside it, so its path looks
    // local while its target is not.
    ASSERT_TRUE(QFile::link(path(QStringLiteral("internal")), path(QStringLiteral("usb/escape"))));
    makeFolder(QStringLiteral("usb/own"));
    show();
    enterDrive(QStringLiteral("sdb1"));
    doubleClick(QStringLiteral("escape"));
    EXPECT_EQ(dialog->directory(), path(QStringLiteral("usb")));
    // An ordinary folder opens from the same place, which shows that the refusal above was about
    // the link's target.
    doubleClick(QStringLiteral("own"));
    EXPECT_EQ(dialog->directory(), path(QStringLiteral("usb/own")));

    FileBrowserDialog::setLastUsbDevice(QStringLiteral("sdb1"));
    FileBrowserDialog second;
    // The same rule for start paths: although "escape/private" exists through the link, the walk
    // ends at the last folder that is really on the medium.
    second.setDirectory(path(QStringLiteral("usb/escape/private")));
    EXPECT_EQ(second.directory(), path(QStringLiteral("usb"))) << "a start path through the link stops on the medium";
}

TEST_F(FileBrowserDialogTest, AMediumPluggedInIsListedWhenTheDrivesAreShown)
{
    show();
    DiskNotification::diskChanged(QStringLiteral("sdb1"), true);
    EXPECT_EQ(entryNames(*dialog), QString()) << "the call is queued to the dialog";
    QCoreApplication::processEvents();
    EXPECT_EQ(entryNames(*dialog), QStringLiteral("USB"));

    makeFolder(QStringLiteral("internal/sub"));
    dialog->setDirectory(path(QStringLiteral("internal")) + QLatin1Char('/'));
    // Plugged in while a folder is shown: the new drive must not appear among the folder's
    // entries, but has to be there on return to the list.
    DiskNotification::diskChanged(QStringLiteral("sdc1"), true);
    QCoreApplication::processEvents();
    EXPECT_EQ(entryNames(*dialog), QStringLiteral("sub"));
    clickCrumb(0);
    EXPECT_EQ(entryNames(*dialog), QStringLiteral("USB USB"));
}

// The list of drives says so while no drive is plugged in; a listed drive, or an empty folder of
// one, shows no such words.
TEST_F(FileBrowserDialogTest, TheListOfDrivesSaysWhenNoDriveIsPluggedIn)
{
    // Runs the queued notices first, then looks the label up anew, since it may not exist yet. The
    // fixed texts tell a missing label from a hidden one.
    const auto note = [this] {
        QCoreApplication::processEvents();
        const auto *label = dialog->ui().fileTable->findChild<QLabel *>(QStringLiteral("emptyNote"));
        if (!label)
            return QStringLiteral("no note");
        return label->isVisible() ? label->text() : QStringLiteral("hidden");
    };
    show();
    EXPECT_EQ(note(), QStringLiteral("No USB drive is plugged in."));
    enterDrive(QStringLiteral("sdb1"));
    EXPECT_EQ(dialog->directory(), path(QStringLiteral("usb")));
    EXPECT_EQ(entryNames(*dialog), QString());
    EXPECT_EQ(note(), QStringLiteral("hidden")) << "an empty folder";
    clickCrumb(0);
    EXPECT_EQ(entryNames(*dialog), QStringLiteral("USB"));
    EXPECT_EQ(note(), QStringLiteral("hidden")) << "a drive listed";
    // The drive was left through the first crumb, so no removal warning is expected and no answer
    // to a box is arranged.
    DiskNotification::diskChanged(QStringLiteral("sdb1"), false);
    EXPECT_EQ(note(), QStringLiteral("No USB drive is plugged in.")) << "the drive pulled out";
}

TEST_F(FileBrowserDialogTest, PullingTheShownMediumWarnsOnceAndShowsTheDrives)
{
    makeFolder(QStringLiteral("usb/shows"));
    show();
    enterDrive(QStringLiteral("sdb1"));
    doubleClick(QStringLiteral("shows"));
    BoxAnswer answer;
    file_browser_testing::recordAndClose(&answer);
    // Another drive comes and goes first; its removal must not warn, so the single box counted
    // below belongs to sdb1.
    DiskNotification::diskChanged(QStringLiteral("sdc1"), true);
    DiskNotification::diskChanged(QStringLiteral("sdc1"), false);
    DiskNotification::diskChanged(QStringLiteral("sdb1"), false);
    // The box appears while the queued notices are handled, so its answer had to be arranged
    // before this point.
    QCoreApplication::processEvents();
    EXPECT_EQ(answer.shown, 1);
    EXPECT_EQ(answer.title, QStringLiteral("Media removal"));
    EXPECT_EQ(answer.text, QStringLiteral("Media was removed improperly."));
    EXPECT_EQ(dialog->directory(), QString());
    EXPECT_EQ(crumbTexts(*dialog), QStringLiteral("[]"));
    // The dialog gives the mount back even though the device is already gone.
    EXPECT_EQ(mount->unmounts, 1);
}

TEST_F(FileBrowserDialogTest, PullingTheMediumOfAStartPathIsNoticedToo)
{
    makeFolder(QStringLiteral("usb/shows"));
    FileBrowserDialog::setLastUsbDevice(QStringLiteral("sdb1"));
    DiskNotification::diskChanged(QStringLiteral("sdb1"), true);
    dialog->setMode(FileBrowserDialog::Save);
    // The medium is reached through the path alone, without entering it from the list, so this
    // checks that such a dialog also watches its device.
    dialog->setDirectory(path(QStringLiteral("usb/shows/tour.zvb")));
    show();
    ASSERT_TRUE(ok()->isEnabled());
    BoxAnswer answer;
    file_browser_testing::recordAndClose(&answer);
    DiskNotification::diskChanged(QStringLiteral("sdb1"), false);
    QCoreApplication::processEvents();
    EXPECT_EQ(answer.shown, 1);
    EXPECT_EQ(dialog->directory(), QString());
    EXPECT_FALSE(ok()->isEnabled());
    EXPECT_TRUE(dialog->selectedFile().isNull()) << "nothing under the mount point is offered without a medium";
}

// A caller holds the mount of the file it chose (an import) while the stick is pulled out: the
// next browser started on that file offers neither the stick's folder nor the stick.
TEST_F(FileBrowserDialogTest, AStartPathOnAPulledMediumOpensTheDrivesAlsoWhileItsMountIsHeld)
{
    makeFile(QStringLiteral("usb/pack.ldx"));
    show();
    enterDrive(QStringLiteral("sdb1"));
    // Taken while the dialog still holds the mount, so both share one guard and the device is
    // mounted once, as the last check confirms.
    const boost::shared_ptr<MountGuard> importing = acquireMountGuard(QStringLiteral("sdb1"));
    clickCrumb(0);
    ASSERT_TRUE(importing->isMounted()) << "the caller's hold keeps the mount";
    DiskNotification::diskChanged(QStringLiteral("sdb1"), false);
    QCoreApplication::processEvents();

    // Made after the removal, so it sees a mount that is still held for a device no longer plugged
    // in. Being mounted is not enough for the start path to open.
    FileBrowserDialog next;
    next.setMode(FileBrowserDialog::OpenFile);
    next.setDirectory(path(QStringLiteral("usb/pack.ldx")));
    EXPECT_EQ(next.directory(), QString());
    EXPECT_EQ(crumbTexts(next), QStringLiteral("[]"));
    EXPECT_EQ(entryNames(next), QString()) << "the pulled stick is not listed";
    EXPECT_EQ(mount->mounts.size(), 1u);
}

TEST_F(FileBrowserDialogTest, TheStaticChoiceHandsOverTheMountOnAccept)
{
    makeFile(QStringLiteral("usb/show.zvb"));
    // Removes the fixture's dialog, leaving the one created inside the static call for the handler
    // to work on.
    dialog.reset();
    DiskNotification::diskChanged(QStringLiteral("sdb1"), true);
    boost::shared_ptr<MountGuard> guard;
    // Set up before getOpenFileName, because that call does not return until its dialog is closed.
    answerModal<FileBrowserDialog>([](FileBrowserDialog *shown) {
        // Row 0 is the only drive plugged in; opening it mounts the medium that the caller
        // receives later.
        file_browser_testing::doubleClickRow(shown, 0);
        file_browser_testing::clickName(shown, QStringLiteral("show.zvb"));
        file_browser_testing::pressOk(shown);
    });
    const QString chosen = FileBrowserDialog::getOpenFileName(nullptr, QStringLiteral("Open"), QString(),
                                                              {QStringLiteral("*.zvb")}, &guard);
    EXPECT_EQ(chosen, path(QStringLiteral("usb/show.zvb")));
    ASSERT_TRUE(guard);
    EXPECT_TRUE(guard->isMounted());
    EXPECT_EQ(mount->unmounts, 0) << "the caller's copy keeps the medium";
    // The dialog is gone by now, so this was the last hold and giving it up unmounts the drive.
    guard.reset();
    EXPECT_EQ(mount->unmounts, 1);

    boost::shared_ptr<MountGuard> untouched;
    answerModal<FileBrowserDialog>([](FileBrowserDialog *shown) {
        EXPECT_EQ(shown->windowTitle(), QStringLiteral("Folder"));
        // A rejected dialog returns a null path and leaves the caller's guard empty, even with a
        // start path at the mount point.
        shown->reject();
    });
    EXPECT_TRUE(FileBrowserDialog::getExistingDirectory(nullptr, QStringLiteral("Folder"), path(QStringLiteral("usb")),
                                                        &untouched)
                    .isNull());
    EXPECT_FALSE(untouched);
}

TEST_F(FileBrowserDialogTest, Grab)
{
    makeFolder(QStringLiteral("internal/shows"));
    makeFile(QStringLiteral("internal/tour.zvb"));
    makeFile(QStringLiteral("internal/pack.ldx"));
    dialog->setMode(FileBrowserDialog::Save);
    dialog->setWindowTitle(QStringLiteral("Save Project"));
    dialog->setDirectory(path(QStringLiteral("internal/tour.zvb")));
    show();
    const QImage shot = Grabs::image(dialog->grab());
    // The search below uses widget positions as pixel positions, which holds only when the picture
    // has the dialog's size.
    EXPECT_EQ(shot.size(), dialog->size());
    // White names on the dialog's own background.
    const QRect nameRect = dialog->ui().fileTable->visualRect(entry(QStringLiteral("tour.zvb")));
    bool white = false;
    // The row's rectangle is relative to the viewport while the picture covers the whole dialog,
    // so its corner is mapped first.
    const QPoint origin = dialog->ui().fileTable->viewport()->mapTo(dialog.get(), nameRect.topLeft());
    // Stops at the first pure white pixel. Smoothed glyph edges are blends with the background, so
    // one fully covered pixel is enough as proof.
    for (int x = 0; x < nameRect.width() && !white; ++x)
        for (int y = 0; y < nameRect.height() && !white; ++y)
            white = shot.pixelColor(origin + QPoint(x, y)) == QColor(Qt::white);
    // The picture is kept only on failure, and its place goes into the message so that it can be
    // looked at.
    if (!white) {
        ADD_FAILURE() << "no white text in the list; grab kept at "
                      << Grabs::keep(shot, QStringLiteral("FileBrowserDialog")).toStdString();
    }
}

} // namespace file_browser_dialog_test
