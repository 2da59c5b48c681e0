// The file dialogs over the built-in browser, answered as a user does, with the settings store in
// a temporary folder: the remembered paths under "File/", the patterns taken from a filter, the
// save name's cleaning and extension, the overwrite question, and an existing file that stays
// whole until the caller's write replaces it.
#include "widgets/dialogs/FileDialogs.h"

#include "FileBrowserTesting.h"
#include "MessageBoxAnswers.h"
#include "SettingsStore.h"
#include "testing/PrivateTmpfs.h"
#include "widgets/file_browser/FileBrowserList.h"
#include "widgets/file_browser/FileBrowserModel.h"
#include "widgets/file_browser/WindowFileDialogs.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

namespace file_dialogs_test {

using file_browser_testing::answerModal;
using file_browser_testing::BrowserTree;

TEST(FileDialogs, NameFiltersFromFilter)
{
    // The patterns come from the last brackets of the first ";;" section, split at blanks: "Odd
    // (a) (b c)" gives b and c, and a double blank adds no empty pattern. An empty first section
    // gives one empty pattern, and text without a closing bracket is taken whole as a pattern.
    const struct
    {
        const char *filter;
        QStringList patterns;
    } cases[] = {
        {"Images (*.bmp *.gif *.jpg *.jpeg *.png *.tif *.tiff)",
         {"*.bmp", "*.gif", "*.jpg", "*.jpeg", "*.png", "*.tif", "*.tiff"}},
        {"JSON file(*.json)", {"*.json"}},
        {"*.xml", {"*.xml"}},
        {"Packs (*.ldx  *.ldxz);;All (*)", {"*.ldx", "*.ldxz"}},
        {";;Text (*.txt)", {""}},
        {"Odd (a) (b c)", {"b", "c"}},
        {"Open (*.a", {"Open (*.a"}},
    };
    for (const auto &test : cases)
        EXPECT_EQ(FileDialogs::nameFiltersFromFilter(QLatin1String(test.filter)), test.patterns) << test.filter;
    // Seven patterns, as many as in the spelled-out image filter of the first case.
    EXPECT_EQ(FileDialogs::nameFiltersFromFilter(FileDialogs::imageFilter()).size(), 7);
}

// Adds a settings store of its own to the temporary tree, so a test can set a remembered path and
// read back what a dialog stored.
class FileDialogsTest : public BrowserTree
{
protected:
    void SetUp() override
    {
        // Comes first, so that no setting is read from or written to the user's own store.
        appengine_testing::useTemporarySettingsStores();
        BrowserTree::SetUp();
        // Removing the group name removes the keys below it, so a path remembered by an earlier
        // test does not decide where this one starts.
        QSettings().remove(QStringLiteral("File"));
    }

    // Answers the browser by typing the name and pressing Ok, or cancels it for a null name.
    static void typeName(const QString &name, QString *startName = nullptr)
    {
        // This only queues the answer. It must be called before the dialog function, which blocks
        // in its own event loop until the answer closes the browser.
        file_browser_testing::typeSaveName(name, startName);
    }
    QString save(const QString &defaultName, FileDialogs::SaveStatus *status)
    {
        // Blocks until a queued answer has closed the browser and any box after it. The extension
        // "zvb" is passed without a dot.
        return FileDialogs::getSaveFileName(nullptr, QStringLiteral("Save"), QStringLiteral("Project"),
                                            QStringLiteral("zvb"), defaultName, key, nullptr, status);
    }
    // A new QSettings reads the stored value at each call; a missing key gives an empty string.
    QString remembered() const { return QSettings().value(key).toString(); }

    const QString key = QStringLiteral("File/LastProject");
};

TEST_F(FileDialogsTest, SaveNamesAreCleanedAndGetTheExtension)
{
    // The extension is compared with case, so "x.ZVB" becomes "x.ZVB.zvb". A trailing dot stays,
    // giving "end..zvb", while leading dots go. The seven special characters after "q" turn into
    // seven underscores.
    const struct
    {
        const char *typed;
        const char *saved;
    } cases[] = {
        {"tour", "tour.zvb"},   {"tour.zvb", "tour.zvb"}, {".hidden", "hidden.zvb"},  {"a:b", "a_b.zvb"},
        {"x.ZVB", "x.ZVB.zvb"}, {"end.", "end..zvb"},     {"..hidden", "hidden.zvb"}, {"q?\"<>|*^", "q_______.zvb"},
    };
    // The remembered file need not exist; its folder is where the browser starts.
    QSettings().setValue(key, path(QStringLiteral("internal/old.zvb")));
    for (const auto &test : cases) {
        // Starts as the opposite of the expected outcome, so a status that is never written shows
        // up as a failure.
        FileDialogs::SaveStatus status = FileDialogs::Cancelled;
        typeName(QString::fromUtf8(test.typed));
        const QString result = save(QStringLiteral("proposed"), &status);
        EXPECT_EQ(status, FileDialogs::Accepted) << test.typed;
        EXPECT_EQ(result, path(QStringLiteral("internal/") + QString::fromUtf8(test.saved))) << test.typed;
        // The key takes the full path with the extension added, and the next pass starts from it.
        // No file is written here, so no overwrite question comes up between the cases.
        EXPECT_EQ(remembered(), result) << test.typed;
    }
}

TEST_F(FileDialogsTest, TheSaveStartsAtTheRememberedFolderWithTheDefaultName)
{
    QString startName;
    FileDialogs::SaveStatus status = FileDialogs::Accepted;
    // The null name cancels the browser after its proposed name has been copied out.
    typeName(QString(), &startName);
    EXPECT_TRUE(save(QStringLiteral("proposed"), &status).isNull());
    EXPECT_EQ(status, FileDialogs::Cancelled);
    EXPECT_EQ(startName, QStringLiteral("proposed"));
    EXPECT_FALSE(QSettings().contains(key)) << "a cancelled dialog remembers nothing";

    // With a remembered file present, a given default name still wins over that file's name, and
    // cancelling leaves the key as it was.
    QSettings().setValue(key, path(QStringLiteral("internal/old.zvb")));
    typeName(QString(), &startName);
    save(QStringLiteral("next"), &status);
    EXPECT_EQ(startName, QStringLiteral("next"));
    EXPECT_EQ(remembered(), path(QStringLiteral("internal/old.zvb")));
    typeName(QString(), &startName);
    // Without a default name the browser proposes the file name of the remembered path.
    save(QString(), &status);
    EXPECT_EQ(startName, QStringLiteral("old.zvb"));
}

TEST_F(FileDialogsTest, AnExistingFileIsAskedAboutAndStaysWholeUntilReplaced)
{
    makeFile(QStringLiteral("internal/tour.zvb"), "old project");
    QSettings().setValue(key, path(QStringLiteral("internal/x.zvb")));
    const QString target = path(QStringLiteral("internal/tour.zvb"));

    BoxAnswer question;
    FileDialogs::SaveStatus status = FileDialogs::Accepted;
    // Both answers are queued up front. The second one meets the browser first, sees that it is no
    // message box, and tries again on later turns until the question appears.
    typeName(QStringLiteral("tour"));
    file_browser_testing::recordAndClose(&question);
    EXPECT_TRUE(save(QString(), &status).isNull());
    EXPECT_EQ(status, FileDialogs::OverwriteDeclined);
    EXPECT_EQ(question.title, QStringLiteral("Overwrite Confirmation"));
    // The question names the full path with the extension, although just "tour" was typed.
    EXPECT_EQ(question.text, target + QStringLiteral(" already exists."));
    EXPECT_EQ(remembered(), target) << "the key holds the new name also when declined";

    typeName(QStringLiteral("tour"));
    answerModal<ZentavoMessageBox>([](ZentavoMessageBox *box) { clickButton(box, QStringLiteral("Overwrite")); });
    // Accepting returns the path but does not touch the file; replacing it is left to the caller,
    // as the old content read below shows.
    EXPECT_EQ(save(QString(), &status), target);
    EXPECT_EQ(status, FileDialogs::Accepted);
    QFile kept(target);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly)) << "the old file is still there";
    EXPECT_EQ(kept.readAll(), QByteArray("old project"));
    kept.close();

    // The caller's write fails half-way: the old file stays as it was.
    {
        // QSaveFile writes to a temporary file and renames it over the target on commit. After
        // cancelWriting() the commit returns false and the half-written text is dropped.
        QSaveFile write(target);
        ASSERT_TRUE(write.open(QIODevice::WriteOnly));
        write.write("new proj");
        write.cancelWriting();
        EXPECT_FALSE(write.commit());
    }
    // Opened anew by name, so this reads what now stands at the target and not a file held open
    // from before.
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("old project"));
}

TEST_F(FileDialogsTest, AFileThatCannotBeReplacedIsReported)
{
    // A folder stands where the typed name leads: "taken" becomes "taken.zvb", which exists but
    // cannot be replaced by a file.
    makeFolder(QStringLiteral("internal/taken.zvb"));
    QSettings().setValue(key, path(QStringLiteral("internal/x.zvb")));
    FileDialogs::SaveStatus status = FileDialogs::Accepted;
    typeName(QStringLiteral("taken"));
    BoxAnswer report;
    // The question is answered Overwrite (then the error box comes).
    answerModal<ZentavoMessageBox>([&report](ZentavoMessageBox *box) {
        // Queued before the click, because the error box runs its own event loop and needs an
        // answer waiting. The timer fires on a later turn, when the question has been answered.
        file_browser_testing::recordAndClose(&report);
        clickButton(box, QStringLiteral("Overwrite"));
    });
    EXPECT_TRUE(save(QString(), &status).isNull());
    EXPECT_EQ(status, FileDialogs::RemoveFailed);
    EXPECT_EQ(report.shown, 1);
    EXPECT_EQ(report.title, QStringLiteral("Error"));
    EXPECT_EQ(report.text, QStringLiteral("Failed to remove ") + path(QStringLiteral("internal/taken.zvb")));
    // The failed replacement leaves the folder in place.
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("internal/taken.zvb"))).isDir());
}

TEST(FileDialogs, AFileInAReadOnlyFolderCannotBeReplaced)
{
    // Permission bits stop an ordinary user but not root, so the two cases need different ways to
    // make the folder read-only.
    if (geteuid() != 0) {
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString file = QDir(folder.path()).filePath(QStringLiteral("a.zvb"));
        // The temporary QFile creates an empty file and closes it at the end of the statement.
        QFile(file).open(QIODevice::WriteOnly);
        EXPECT_TRUE(FileDialogs::canReplaceFile(file));
        // The file's own permissions stay unchanged. Replacing a file means making and renaming
        // entries in its folder, so the folder's write bit decides.
        QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::ExeOwner);
        EXPECT_FALSE(FileDialogs::canReplaceFile(file));
        // The write bit is given back so that QTemporaryDir can delete the file and the folder.
        QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return;
    }
    // Root writes into any folder of a writable mount: a read-only mount it is.
    RUN_ON_PRIVATE_TMPFS(1 << 20, [](const QString &mountPoint) -> std::string {
        const QString file = mountPoint + QStringLiteral("/a.zvb");
        // The file is closed again before the remount below; a file still open for writing would
        // make the system refuse to turn the mount read-only.
        if (!QFile(file).open(QIODevice::WriteOnly))
            return "cannot make the file";
        // Checked while still writable, so that the refusal after the remount can be put down to
        // the read-only mount.
        if (!FileDialogs::canReplaceFile(file))
            return "a writable folder refused";
        const QByteArray point = QFile::encodeName(mountPoint);
        // A remount changes the flags of the mount already at this point, so source and type can
        // stay null. The encoded path is kept in a variable because mount() gets a pointer into
        // it.
        if (::mount(nullptr, point.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            return "cannot remount read-only";
        if (FileDialogs::canReplaceFile(file))
            return "a file on a read-only mount counted as replaceable";
        // The empty text means success; the other returns say which step failed.
        return std::string();
    });
}

TEST_F(FileDialogsTest, OpenChoicesRememberTheChosenPath)
{
    makeFile(QStringLiteral("internal/a.kvp"));
    makeFile(QStringLiteral("internal/b.kvp"));
    makeFile(QStringLiteral("internal/c.txt"));
    const QString calvioKey = QStringLiteral("File/LastCalvioFile");
    // Nothing is remembered under this key yet, and the empty directory is the list of drives.
    answerModal<FileBrowserDialog>([](FileBrowserDialog *shown) {
        EXPECT_EQ(shown->directory(), QString()) << "first use starts at the drives";
        shown->reject();
    });
    EXPECT_TRUE(FileDialogs::getCalvioProfileFileName(nullptr, nullptr).isNull());
    EXPECT_FALSE(QSettings().contains(calvioKey));

    // The remembered file differs from the one chosen below, so the key's new value proves that
    // the choice was stored.
    QSettings().setValue(calvioKey, path(QStringLiteral("internal/b.kvp")));
    QString listed;
    answerModal<FileBrowserDialog>([&listed](FileBrowserDialog *shown) {
        EXPECT_EQ(shown->windowTitle(), QStringLiteral("Select a Calvio profile"));
        // The names are collected before the click, while the browser still shows the folder as it
        // opened. The text file is missing from them because the profile filter hides it.
        for (int row = 0; row < shown->model()->rowCount(); ++row)
            listed += shown->model()->index(row).data().toString() + QLatin1Char(' ');
        file_browser_testing::clickName(shown, QStringLiteral("a.kvp"));
        file_browser_testing::pressOk(shown);
    });
    EXPECT_EQ(FileDialogs::getCalvioProfileFileName(nullptr, nullptr), path(QStringLiteral("internal/a.kvp")));
    EXPECT_EQ(listed, QStringLiteral("a.kvp b.kvp "));
    EXPECT_EQ(QSettings().value(calvioKey).toString(), path(QStringLiteral("internal/a.kvp")));

    // An empty filter lists every file.
    listed.clear();
    QSettings().setValue(key, path(QStringLiteral("internal/a.kvp")));
    answerModal<FileBrowserDialog>([&listed](FileBrowserDialog *shown) {
        for (int row = 0; row < shown->model()->rowCount(); ++row)
            listed += shown->model()->index(row).data().toString() + QLatin1Char(' ');
        shown->reject();
    });
    // The browser is cancelled and the result is not used; this call serves just to see what an
    // empty filter lists.
    FileDialogs::getOpenFileNames(nullptr, QStringLiteral("Any"), QString(), key, nullptr);
    EXPECT_EQ(listed, QStringLiteral("a.kvp b.kvp c.txt "));
}

TEST_F(FileDialogsTest, ConfirmOverwriteOffersSkipOnlyWhenAllowed)
{
    // Allowing Skip adds a third button. Escape means Cancel with or without it.
    const struct
    {
        bool allowSkip;
        const char *click; // null: Escape
        FileDialogs::OverwriteChoice choice;
        int buttons;
    } cases[] = {
        {true, "Skip", FileDialogs::Skip, 3},     {true, "Overwrite", FileDialogs::Overwrite, 3},
        {true, nullptr, FileDialogs::Cancel, 3},  {false, "Overwrite", FileDialogs::Overwrite, 2},
        {false, nullptr, FileDialogs::Cancel, 2},
    };
    for (const auto &test : cases) {
        int buttons = 0;
        answerModal<ZentavoMessageBox>([&test, &buttons](ZentavoMessageBox *box) {
            // Counted before the answer, while the box is still open.
            buttons = box->findChildren<QPushButton *>().size();
            if (test.click)
                clickButton(box, QLatin1String(test.click));
            else
                QTest::keyClick(box, Qt::Key_Escape);
        });
        // The captured references stay valid, as the answer runs inside this call, before it
        // returns.
        EXPECT_EQ(FileDialogs::confirmOverwrite(nullptr, QStringLiteral("/x"), test.allowSkip), test.choice)
            << test.click;
        EXPECT_EQ(buttons, test.buttons) << test.click;
    }
}

TEST_F(FileDialogsTest, TheWindowsSaveAnswersInTheWindowsStatusCodes)
{
    makeFile(QStringLiteral("internal/tour.zvb"));
    QSettings().setValue(key, path(QStringLiteral("internal/x.zvb")));
    // Cancelling the browser itself gives status 1, and no overwrite question follows.
    typeName(QString());
    EXPECT_EQ(WindowFileDialogs::getSaveFileName(nullptr, QStringLiteral("Save"), QStringLiteral("Project"),
                                                 QStringLiteral("zvb"), QStringLiteral("tour"), key)
                  .status,
              1);
    typeName(QStringLiteral("tour"));
    // The file exists, so the question comes, and Escape declines it. That gives status 2, apart
    // from the 1 of a cancelled browser.
    answerModal<ZentavoMessageBox>([](ZentavoMessageBox *box) { QTest::keyClick(box, Qt::Key_Escape); });
    EXPECT_EQ(WindowFileDialogs::getSaveFileName(nullptr, QStringLiteral("Save"), QStringLiteral("Project"),
                                                 QStringLiteral("zvb"), QString(), key)
                  .status,
              2);
    typeName(QStringLiteral("new"));
    const WindowFileDialogs::SaveChoice chosen = WindowFileDialogs::getSaveFileName(
        nullptr, QStringLiteral("Save"), QStringLiteral("Project"), QStringLiteral("zvb"), QString(), key);
    // No file has this name, so no question is asked and the choice is accepted with status 0.
    EXPECT_EQ(chosen.status, 0);
    EXPECT_EQ(chosen.path, path(QStringLiteral("internal/new.zvb")));
    answerModal<ZentavoMessageBox>([](ZentavoMessageBox *box) { clickButton(box, QStringLiteral("Skip")); });
    // In the overwrite question the codes have another meaning: 1 is Skip here, and 2 is the
    // cancel by Escape.
    EXPECT_EQ(WindowFileDialogs::confirmOverwriteOrSkip(nullptr, QStringLiteral("x")), 1);
    answerModal<ZentavoMessageBox>([](ZentavoMessageBox *box) { QTest::keyClick(box, Qt::Key_Escape); });
    EXPECT_EQ(WindowFileDialogs::confirmOverwrite(nullptr, QStringLiteral("x")), 2);
}

TEST_F(FileDialogsTest, TheWindowKeepsTheMediumOfItsLastChoice)
{
    // The fake mount only records the request, so the file is put beforehand into the folder that
    // stands in for the mount point.
    makeFile(QStringLiteral("usb/show.zvb"));
    DiskNotification::diskChanged(QStringLiteral("sdb1"), true);
    answerModal<FileBrowserDialog>([](FileBrowserDialog *shown) {
        // Row 0 is the one reported drive. It has to be opened first, since the file can be
        // clicked by name only once the mount point is listed.
        file_browser_testing::doubleClickRow(shown, 0);
        file_browser_testing::clickName(shown, QStringLiteral("show.zvb"));
        file_browser_testing::pressOk(shown);
    });
    EXPECT_EQ(WindowFileDialogs::chooseOpenFileName(nullptr, QStringLiteral("Open"), QStringLiteral("*.zvb"), key),
              path(QStringLiteral("usb/show.zvb")));
    // The browser has closed by now, yet the medium stays mounted for the caller to read the file,
    // until it is released explicitly.
    EXPECT_TRUE(WindowFileDialogs::holdsMedium());
    EXPECT_EQ(mount->unmounts, 0) << "the chosen file stays readable";
    WindowFileDialogs::releaseHeldMedium();
    // Exactly one unmount: the release does it, and closing the browser did not.
    EXPECT_EQ(mount->unmounts, 1);
}

// The crash reporter's chooser (Qt's own dialog) asks before it names an existing file and
// leaves that file whole: the caller writes beside it and renames over it.
TEST_F(FileDialogsTest, TheQtDialogsSaveKeepsAnExistingFileUntilItIsReplaced)
{
    makeFile(QStringLiteral("internal/crash.cdp"), "old report");
    const QString target = path(QStringLiteral("internal/crash.cdp"));
    // Here the key holds a folder, where the tests above store the path of a file.
    QSettings().setValue(QStringLiteral("File/LastSavePath"), path(QStringLiteral("internal")));
    const auto chooseTarget = [&target] {
        // The path is copied into the answer, which runs later, once chooseTarget() has returned.
        answerModal<QFileDialog>([target](QFileDialog *dialog) {
            dialog->selectFile(target);
            static_cast<QDialog *>(dialog)->accept(); // QFileDialog::accept, protected there
        });
    };
    const auto saveReport = [] {
        return FileDialogs::getSaveFileName(nullptr, QStringLiteral("Save crash report"),
                                            QStringLiteral("Crash reports"), QStringLiteral("cdp"),
                                            QStringLiteral("crash.cdp"), QStringLiteral("File/LastSavePath"));
    };

    chooseTarget();
    // Queued behind the chooser's answer, it retries until the message box is the active one. Skip
    // counts as a refusal here, so the caller gets an empty path.
    answerModal<ZentavoMessageBox>([](ZentavoMessageBox *box) { clickButton(box, QStringLiteral("Skip")); });
    EXPECT_TRUE(saveReport().isEmpty());

    chooseTarget();
    answerModal<ZentavoMessageBox>([](ZentavoMessageBox *box) { clickButton(box, QStringLiteral("Overwrite")); });
    // Overwrite gives the path back, and the old report is still whole for the caller to replace.
    EXPECT_EQ(saveReport(), target);
    QFile kept(target);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly)) << "the old file is still there";
    EXPECT_EQ(kept.readAll(), QByteArray("old report"));
}

} // namespace file_dialogs_test
