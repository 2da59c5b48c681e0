// The dialog seam's file and folder choosers as the application's own: each opens the built-in
// browser over the asking widget's window with its mode, caption and patterns, starts at the path
// remembered under its key, answers nothing when cancelled and the chosen path when confirmed,
// and keeps the medium of a file chosen on USB until the dialogs go.
#include "widgets/dialogs/WidgetDialogs.h"

#include "FileBrowserTesting.h"
#include "SettingsStore.h"
#include "widgets/file_browser/FileBrowserModel.h"

#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace widget_dialogs_file_test {

using file_browser_testing::answerModal;
using file_browser_testing::BrowserTree;

// Each case first writes the remembered path into QSettings if it needs one, then arms an answer
// for the modal browser, and only then calls a chooser. The order matters because the chooser
// blocks until the browser closes, so nothing after the call could still answer it.
class WidgetDialogsFiles : public BrowserTree
{
protected:
    void SetUp() override
    {
        // The stores are switched before the first QSettings object is made, because a QSettings
        // settles its location when it is constructed.
        appengine_testing::useTemporarySettingsStores();
        BrowserTree::SetUp();
        // Removing a group name drops every key below it, so a path left by an earlier case, such
        // as File/LastImage, cannot become the starting folder of the next.
        QSettings().remove(QStringLiteral("File"));
        // The window owns the child and deletes it. The choosers are given this child, not the
        // window, so the parent check shows that they went up to the window.
        child = new QWidget(&window);
    }

    QWidget window;
    QWidget *child = nullptr;
};

// What one chooser shows, and its answer as a list (one path or none for the single choosers).
struct Chooser
{
    const char *name;
    // The widget argument is the asking parent, which may be null.
    std::function<QStringList(WidgetDialogs &, QWidget *)> choose;
    FileBrowserDialog::Mode mode;
    const char *caption;
    // Compared with the browser's filters including their order; left empty for the folder row,
    // where the comparison is skipped.
    QStringList patterns;
    // Two rows share File/LastImage, so each loop pass sets the key itself before it opens a
    // browser.
    const char *settingsKey;
    // Null for the save row as well, because its file does not exist beforehand; the confirming
    // case skips both and saving has a case of its own.
    const char *chosenFile; // in "internal"; null for a folder
};

QStringList one(const QString &path)
{
    // An empty path becomes an empty list, not a list holding one empty string, so isEmpty() means
    // cancelled for single and multiple choosers alike.
    return path.isEmpty() ? QStringList() : QStringList{path};
}

// Has to stay above the table: both are initialised at run time in order of definition, and two
// rows copy this list.
const QStringList imagePatterns = {"*.bmp", "*.gif", "*.jpg", "*.jpeg", "*.png", "*.tif", "*.tiff"};

const Chooser choosers[] = {
    {"live-control templates",
     [](WidgetDialogs &dialogs, QWidget *parent) {
         return dialogs.getOpenLiveControlProfileFiles(QStringLiteral("Import templates"), parent);
     },
     FileBrowserDialog::OpenFiles,
     "Import templates",
     {"*.xml"},
     "File/LastLiveControlProfileTemplate",
     "lc.xml"},
    {"background image",
     [](WidgetDialogs &dialogs, QWidget *parent) {
         // The browser is expected to get just the patterns inside the parentheses, here *.png and
         // *.jpg, without the word Pictures.
         return one(dialogs.getOpenBackgroundImageFileName(QStringLiteral("Background"),
                                                           QStringLiteral("Pictures (*.png *.jpg)"), parent));
     },
     FileBrowserDialog::OpenFile,
     "Background",
     {"*.png", "*.jpg"},
     "File/LastBackgroundFile",
     "back.png"},
    {"marker image", [](WidgetDialogs &dialogs, QWidget *parent) { return one(dialogs.getOpenImageFileName(parent)); },
     FileBrowserDialog::OpenFile, "Select an image", imagePatterns, "File/LastImage", "marker.bmp"},
    {"frame-store images",
     [](WidgetDialogs &dialogs, QWidget *parent) { return dialogs.getOpenImageFileNames(parent); },
     FileBrowserDialog::OpenFiles, "Select images", imagePatterns, "File/LastImage", "frame.tiff"},
    {"look-up table",
     [](WidgetDialogs &dialogs, QWidget *parent) { return one(dialogs.getLutFileName(parent)); },
     FileBrowserDialog::OpenFile,
     "Select an LUT",
     {"*.cube"},
     "File/LastLutFile",
     "warm.cube"},
    {"save file",
     [](WidgetDialogs &dialogs, QWidget *parent) {
         // The caller hands over a bare extension and the settings key; csv has to reach the
         // browser as the pattern *.csv.
         return one(dialogs.getSaveFileName(QStringLiteral("Export"), QStringLiteral("Report"), QStringLiteral("csv"),
                                            QStringLiteral("report"), QStringLiteral("File/LastReport"), parent));
     },
     FileBrowserDialog::Save,
     "Export",
     {"*.csv"},
     "File/LastReport",
     nullptr},
    {"folder",
     [](WidgetDialogs &dialogs, QWidget *parent) {
         return one(
             dialogs.getExistingDirectory(QStringLiteral("Export folder"), QStringLiteral("File/LastExport"), parent));
     },
     FileBrowserDialog::Directory,
     "Export folder",
     {},
     "File/LastExport",
     nullptr},
};

TEST_F(WidgetDialogsFiles, EachChooserOpensTheBrowserOverTheWindowAndCancelsToNothing)
{
    for (const Chooser &chooser : choosers) {
        SCOPED_TRACE(chooser.name);
        QSettings().setValue(QLatin1String(chooser.settingsKey), path(QStringLiteral("internal")));
        // The expectations on the browser run only inside the answer. Without this flag a chooser
        // that returned an empty list without opening anything would pass.
        bool shown = false;
        answerModal<FileBrowserDialog>([&](FileBrowserDialog *dialog) {
            shown = true;
            EXPECT_EQ(dialog->mode(), chooser.mode);
            // The child was passed as parent, yet the browser has to sit on the top-level window.
            EXPECT_EQ(dialog->parentWidget(), &window);
            EXPECT_EQ(dialog->windowTitle(), QLatin1String(chooser.caption));
            if (chooser.mode != FileBrowserDialog::Directory) {
                EXPECT_EQ(dialog->model()->nameFilters(), chooser.patterns);
            }
            EXPECT_EQ(dialog->directory(), path(QStringLiteral("internal")));
            dialog->reject();
        });
        WidgetDialogs dialogs;
        EXPECT_TRUE(chooser.choose(dialogs, child).isEmpty());
        EXPECT_TRUE(shown);
        EXPECT_EQ(QSettings().value(QLatin1String(chooser.settingsKey)).toString(), path(QStringLiteral("internal")))
            << "a cancelled choice remembers nothing";
    }
}

TEST_F(WidgetDialogsFiles, AChosenFileIsAnsweredAndRemembered)
{
    for (const Chooser &chooser : choosers) {
        if (!chooser.chosenFile)
            continue;
        SCOPED_TRACE(chooser.name);
        const QString file = QStringLiteral("internal/") + QLatin1String(chooser.chosenFile);
        makeFile(file);
        // The key holds the file and not its folder, so the browser has to open in the folder
        // containing it for the click by name to find a row.
        QSettings().setValue(QLatin1String(chooser.settingsKey), path(file));
        answerModal<FileBrowserDialog>([&](FileBrowserDialog *dialog) {
            file_browser_testing::clickName(dialog, QLatin1String(chooser.chosenFile));
            file_browser_testing::pressOk(dialog);
        });
        WidgetDialogs dialogs;
        // A null parent is passed here, so the choosers also have to work without an asking
        // widget. The multiple choosers answer a list of one.
        EXPECT_EQ(chooser.choose(dialogs, nullptr), QStringList{path(file)});
        EXPECT_EQ(QSettings().value(QLatin1String(chooser.settingsKey)).toString(), path(file));
        // Keeps one row's file out of the next row's listing: marker.bmp would also match the
        // patterns of the frame-store images.
        QFile::remove(path(file));
    }
}

TEST_F(WidgetDialogsFiles, TheSaveNamesANewFileInTheRememberedFolder)
{
    // This case never creates old.csv; only its folder counts. The suggested name report and the
    // extension csv then give internal/report.csv.
    QSettings().setValue(QStringLiteral("File/LastReport"), path(QStringLiteral("internal/old.csv")));
    answerModal<FileBrowserDialog>([](FileBrowserDialog *dialog) {
        // The name is offered without its extension, which is added to the answer.
        EXPECT_EQ(dialog->ui().nameEdit->text(), QStringLiteral("report"));
        file_browser_testing::pressOk(dialog);
    });
    WidgetDialogs dialogs;
    EXPECT_EQ(dialogs.getSaveFileName(QStringLiteral("Export"), QStringLiteral("Report"), QStringLiteral("csv"),
                                      QStringLiteral("report"), QStringLiteral("File/LastReport"), nullptr),
              path(QStringLiteral("internal/report.csv")));
}

TEST_F(WidgetDialogsFiles, AFolderWithoutAKeyIsNotRemembered)
{
    answerModal<FileBrowserDialog>([](FileBrowserDialog *dialog) { dialog->reject(); });
    WidgetDialogs dialogs;
    EXPECT_TRUE(dialogs.getExistingDirectory(QStringLiteral("Folder"), QString(), nullptr).isEmpty());
    // SetUp emptied the File group, so a key found under it here could only come from this call.
    EXPECT_TRUE(QSettings().allKeys().filter(QStringLiteral("File")).isEmpty());
}

TEST_F(WidgetDialogsFiles, TheMediumOfTheLastChoiceIsHeldUntilTheDialogsGo)
{
    makeFile(QStringLiteral("usb/warm.cube"));
    DiskNotification::diskChanged(QStringLiteral("sdb1"), true);
    const auto chooseOnMedium = [] {
        answerModal<FileBrowserDialog>([](FileBrowserDialog *dialog) {
            // No path is remembered for look-up tables, so the browser starts at its list of
            // places, where row 0 leads into the medium; only then can the file be clicked by
            // name.
            file_browser_testing::doubleClickRow(dialog, 0);
            file_browser_testing::clickName(dialog, QStringLiteral("warm.cube"));
            file_browser_testing::pressOk(dialog);
        });
    };
    {
        // The inner scope destroys the dialogs before the last check, which is what releases the
        // medium.
        WidgetDialogs dialogs;
        chooseOnMedium();
        EXPECT_EQ(dialogs.getLutFileName(nullptr), path(QStringLiteral("usb/warm.cube")));
        EXPECT_EQ(mount->unmounts, 0) << "the chosen file stays readable";

        // A cancelled choice keeps the medium of the earlier one.
        answerModal<FileBrowserDialog>([](FileBrowserDialog *dialog) { dialog->reject(); });
        EXPECT_TRUE(dialogs.getLutFileName(nullptr).isEmpty());
        EXPECT_EQ(mount->unmounts, 0);
    }
    // Exactly one unmount: neither the cancelled second call nor the destruction may release the
    // medium twice.
    EXPECT_EQ(mount->unmounts, 1);
}

} // namespace widget_dialogs_file_test
