// The fixture pack manager over a real library in a temporary folder: the enable states and the
// placeholder texts, the pack list's columns, adding bundles (headers written by Python, the
// question about installed issues), removing, exporting (byte for byte, over an existing file, and
// cancelled while the copy hangs), moving, dropping and restoring the defaults. The pack headers
// model has a model tester attached throughout.

#include "widgets/settings/FixturePacksWidget.h"

#include "FileBrowserTesting.h"
#include "PackPanelsTesting.h"
#include "fixture_library/FixturePackHeadersModel.h"
#include "fixture_library/tests/LibraryFolders.h"
#include "testing/SigpipeBlocked.h"
#include "widgets/progress/ZentavoProgressWidget.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>

using namespace pack_test;
using pack_panels_testing::BoxScript;
using Button = QDialogButtonBox::StandardButton;

namespace fixture_packs_test {
namespace {

// Namespace-scope constants of one file are initialised in the order they stand, so the keys have
// to be defined before the packs that copy them into their key lists.
const FixTemplateKey KeyOne = makerKey(1), KeyTwo = makerKey(2);
// The second number sets the place in the list, higher first, and the packs' names are what
// orderText() prints. With A = 1, B = 2, C = 3 and Empty = 0 installed, the rows are C, B, A,
// Empty.
const FixturePack PackA = libraryPack(0xA1, 1, 0, QStringLiteral("A"), {KeyOne});
const FixturePack PackB = libraryPack(0xB2, 2, 0, QStringLiteral("B"), {KeyOne, KeyTwo});
const FixturePack PackC = libraryPack(0xC3, 3, 0, QStringLiteral("C"), {KeyTwo});
// The oldest, so the last row.
const FixturePack EmptyPack = libraryPack(0xD4, 0, 0, QStringLiteral("Empty"), {});

} // namespace

// The panel with its file questions answered by the test.
class ScriptedPacksWidget : public FixturePacksWidget
{
public:
    using FixturePacksWidget::FixturePacksWidget;

    QString bundleFile;
    // The hold on the USB medium the bundle was chosen on; empty for none.
    FileDialogs::MountGuardHold medium;
    // The target the next export gets. Empty makes chooseExportFile() report Cancelled, any other
    // text Accepted.
    QString exportFile;
    // What the panel proposed in its last export request, kept so that a test can compare it after
    // the call.
    QString offeredName;
    QString offeredType;
    QString offeredExtension;

protected:
    // Answers at once instead of opening a dialog. The caller has to pass a guard, as it is
    // written without a null check; the test's own hold stays in medium.
    QString chooseBundleFile(FileDialogs::MountGuardHold *guard) override
    {
        *guard = medium;
        return bundleFile;
    }
    // Records the proposal, then derives the status from exportFile alone, so a test chooses
    // between cancel and accept by clearing or setting that one field. The mount guard is left as
    // the caller passed it.
    QString chooseExportFile(const QString &typeName, const QString &extension, const QString &defaultName,
                             FileDialogs::MountGuardHold *, FileDialogs::SaveStatus *status) override
    {
        offeredType = typeName;
        offeredExtension = extension;
        offeredName = defaultName;
        *status = exportFile.isEmpty() ? FileDialogs::Cancelled : FileDialogs::Accepted;
        return exportFile;
    }
};

// Holds one library on disk and one panel over it. A test calls make() first, since library,
// tester and panel are null until then, drives the panel's slots directly, and calls settle()
// before it looks at state that arrives through queued signals. The list on disk is checked with
// orderText(), the view with selectedRows() and enabledActions().
class FixturePacksWidgetTest : public ::testing::Test
{
protected:
    // Builds everything a test needs from the packs given. It returns void because gtest's ASSERT
    // macros can only be used in such functions.
    void make(const std::vector<FixturePack> &packs, const std::vector<FixturePack> &builtIn = {})
    {
        // The packs go into the folder before the library is loaded from it. A test can install
        // more into the folder before calling make(), as the export test does with its PackB.
        for (const FixturePack &pack : packs)
            folders->install(pack);
        for (const FixturePack &pack : builtIn)
            folders->installBuiltIn(pack);
        library = folders->loadedLibrary();
        // Attached before the panel exists, so the model is watched from the panel's first use of
        // it. In Fatal mode a broken model rule ends the test run at the spot where it happens,
        // not as a later failed expectation.
        tester = std::make_unique<QAbstractItemModelTester>(library->packHeadersModel(),
                                                            QAbstractItemModelTester::FailureReportingMode::Fatal);
        panel = std::make_unique<ScriptedPacksWidget>(library.get());
        panel->resize(847, 637);
        // The window has to be really exposed, because some tests check what is drawn in it.
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get(), 10000));
        settle();
    }
    void TearDown() override
    {
        // The users go before what they use: the panel and the tester both work on the model that
        // belongs to the library. The folder is left alone, so the files outlive the library.
        // Resetting an empty pointer does nothing, so a test can call this by hand and gtest can
        // call it again at the end.
        panel.reset();
        tester.reset();
        library.reset();
    }

    // Lets the queued signals of the library and the selection arrive.
    static void settle()
    {
        // A slot run in one pass can queue another signal, so several passes are made. No time is
        // waited for: work on another thread is not covered by this.
        for (int turn = 0; turn < 3; ++turn)
            QCoreApplication::processEvents();
    }
    const Ui::FixturePacksWidget &form() const { return panel->form(); }
    QAction *action(FixturePacksWidget::ActionIndex index) const { return panel->action(index); }
    // Makes exactly these rows the selection and returns with the panel already updated. An empty
    // list leaves nothing selected and no current row.
    void selectRows(const std::vector<int> &rows)
    {
        QItemSelectionModel *selection = form().addedPacksView->selectionModel();
        // Clearing first makes the selection change even when the same rows are chosen again,
        // which the language change test relies on to get its text recomputed.
        selection->clear();
        for (int row : rows)
            selection->select(library->packHeadersModel()->index(row, 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // The current row is set apart with NoUpdate, so that it moves to the first given row
        // without altering the selection. For {1, 2} both rows stay selected and row 1 is current.
        if (!rows.empty())
            selection->setCurrentIndex(library->packHeadersModel()->index(rows.front(), 0),
                                       QItemSelectionModel::NoUpdate);
        settle();
    }
    std::vector<int> selectedRows() const
    {
        std::vector<int> rows;
        for (const QModelIndex &index : form().addedPacksView->selectionModel()->selectedRows())
            rows.push_back(index.row());
        // The selection model promises no order, while the tests compare with ascending lists.
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    // "remove export up down" of the enabled selection-dependent actions, add and restore apart.
    QString enabledActions() const
    {
        QStringList names;
        // The table fixes the order of the words, so the expected texts are written in this order.
        // With none enabled the result is an empty string.
        const std::pair<FixturePacksWidget::ActionIndex, const char *> actions[] = {
            {FixturePacksWidget::RemoveAction, "remove"},
            {FixturePacksWidget::ExportAction, "export"},
            {FixturePacksWidget::MoveUpAction, "up"},
            {FixturePacksWidget::MoveDownAction, "down"}};
        for (const auto &[index, name] : actions) {
            if (action(index)->isEnabled())
                names << QLatin1String(name);
        }
        return names.join(QLatin1Char(' '));
    }
    // A file of the bytes that Python's struct module writes.
    QString pythonFile(const QString &name, const QString &expression)
    {
        // The path reaches Python as an argument and only the expression is pasted into the
        // script, so the path needs no quoting. A failed run is reported with EXPECT, as ASSERT
        // cannot be used in a function that returns a value; the path comes back in either case.
        const QString path = folders->path(name);
        EXPECT_TRUE(
            runPython(QStringLiteral("import struct,sys\nopen(sys.argv[1],'wb').write(%1)").arg(expression), {path}));
        return path;
    }

    // Declared in the order of dependence. Members are destroyed in reverse, so the panel goes
    // first and the folder last even without TearDown().
    std::unique_ptr<LibraryFolders> folders = std::make_unique<LibraryFolders>();
    std::unique_ptr<DiskFixtureLibrary> library;
    std::unique_ptr<QAbstractItemModelTester> tester;
    std::unique_ptr<ScriptedPacksWidget> panel;
};

TEST_F(FixturePacksWidgetTest, ActionsPlaceholderAndColumnsFollowTheSelection)
{
    // Gives the rows C, B, A, Empty, to which the row numbers below refer.
    make({PackA, PackB, PackC, EmptyPack});
    // The list: seven columns, the comment hidden; the actions in their order with their texts.
    const QAbstractItemModel *headers = form().addedPacksView->model();
    // The titles are read from the model, which still names the comment column; that it is hidden
    // is a matter of the view and is checked there.
    QStringList titles;
    for (int column = 0; column < headers->columnCount(); ++column)
        titles << headers->headerData(column, Qt::Horizontal).toString();
    EXPECT_EQ(titles.join(QLatin1Char('|')),
              QStringLiteral("Pack Name|Firmware Version|Issue|Status|Source|Creation Date|Pack Comment"));
    for (int column = 0; column < 7; ++column)
        EXPECT_EQ(form().addedPacksView->isColumnHidden(column), column == 6) << column;
    QStringList texts;
    for (QAction *shown : panel->actions())
        texts << shown->text();
    EXPECT_EQ(texts.join(QLatin1Char('|')), QStringLiteral("Add|Remove|Export|Move Up|Move Down|Restore Defaults"));
    EXPECT_EQ(action(FixturePacksWidget::AddAction)->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+A")));
    for (QAction *shown : panel->actions())
        EXPECT_FALSE(shown->icon().isNull()) << shown->text().toStdString();

    // At the start the first pack is selected.
    EXPECT_EQ(selectedRows(), std::vector<int>{0});
    // The label is compared only where details is false, since the placeholder page is shown then.
    // The first row cannot move up and the last cannot move down. Two rows leave only remove,
    // because export and the moves work on a single pack. Row 3 shows that a pack without usable
    // fixtures can still be removed, exported and moved.
    const struct
    {
        std::vector<int> rows;
        const char *actions;
        bool details;
        const char *label;
    } cases[] = {
        {{}, "", false, "No Fixture Pack selected"},
        {{0}, "remove export down", true, ""},
        // The last pack holds nothing this processor supports.
        {{3}, "remove export up", false, "This processor does not support any fixtures contained in this pack"},
        {{1, 2}, "remove", false, "Multiple Fixture Packs selected"},
    };
    for (const auto &c : cases) {
        selectRows(c.rows);
        // Rows {0} and {3} share the name "1 rows". The drawing names still differ, because only
        // one of the two shows the placeholder: they end in 0, 1 and 2.
        const std::string name = std::to_string(c.rows.size()) + " rows";
        EXPECT_EQ(enabledActions(), QLatin1String(c.actions)) << name;
        EXPECT_TRUE(action(FixturePacksWidget::AddAction)->isEnabled());
        EXPECT_TRUE(action(FixturePacksWidget::RestoreAction)->isEnabled());
        EXPECT_EQ(form().stackedWidget->currentWidget() == form().packPage, c.details) << name;
        if (!c.details) {
            EXPECT_EQ(form().noPackLabel->text(), QLatin1String(c.label)) << name;
            EXPECT_TRUE(pack_panels_testing::drawnIn(*panel, *form().noPackLabel, true,
                                                     QStringLiteral("packs-placeholder-%1").arg(c.rows.size())));
        } else {
            EXPECT_EQ(form().singlePackView->model()->rowCount(), 1) << name;
            EXPECT_TRUE(
                pack_panels_testing::drawnIn(*panel, *form().singlePackView, true, QStringLiteral("packs-details")));
        }
    }

    // A language change shows the form's own text until the next selection recomputes it.
    selectRows({1, 2});
    // sendEvent() delivers at once and does not take ownership, so an event on the stack is fine
    // and no settle() is needed before the next check.
    QEvent languageChange(QEvent::LanguageChange);
    QCoreApplication::sendEvent(panel.get(), &languageChange);
    EXPECT_EQ(form().noPackLabel->text(), QStringLiteral("No pack selected"));
    EXPECT_EQ(action(FixturePacksWidget::RestoreAction)->text(), QStringLiteral("Restore Defaults"));
    selectRows({1, 2});
    EXPECT_EQ(form().noPackLabel->text(), QStringLiteral("Multiple Fixture Packs selected"));

    // A library without packs.
    ProgressReporter silent;
    // The packs are deleted behind the panel's back, so it learns of it only through the library's
    // signals. Nothing is selected afterwards either, yet the text for an empty library has to win
    // over "No Fixture Pack selected".
    ASSERT_TRUE(library->deleteAllPacks(silent, nullptr));
    settle();
    EXPECT_EQ(enabledActions(), QString());
    EXPECT_EQ(form().noPackLabel->text(),
              QStringLiteral("No imported fixtures found. Please add a Fixture Pack (*.ldx or *.ldxz file)"));
    EXPECT_TRUE(pack_panels_testing::drawnIn(*panel, *form().noPackLabel, true, QStringLiteral("packs-empty")));
}

TEST_F(FixturePacksWidgetTest, BundleFilesThatAreNoPackAreRefusedBeforeTheLibraryIsAsked)
{
    make({PackA});
    // A text is the whole message, an extra only its last line, for the case where further lines
    // stand before it. The format '<IH' packs 4 + 2 = 6 bytes without padding, so 24 more make a
    // header of 30; "short" ends at 29. "magic" has the full length and differs in its first
    // number only. "payload" has a header that passes, so the error comes from adding the archive.
    const struct
    {
        const char *name;
        const char *python; // null: no file
        const char *text;
        const char *extra;
    } cases[] = {
        {"missing.ldx", nullptr, "Cannot open %1", nullptr},
        {"magic.ldx", "struct.pack('<IH', 0x0800002B, 1) + bytes(24)", "%1 does not contain a valid fixture pack",
         nullptr},
        {"short.ldx", "struct.pack('<IH', 0x0800002A, 1) + bytes(23)", "%1 does not contain a valid fixture pack",
         nullptr},
        {"payload.ldx", "struct.pack('<IH', 0x0800002A, 1) + bytes(24) + b'not an archive'", nullptr,
         "Fixture Library failed to add archive %1 "},
    };
    for (const auto &c : cases) {
        // Without a Python expression the path is only composed and no file is created.
        const QString path = c.python ? pythonFile(QLatin1String(c.name), QLatin1String(c.python))
                                      : folders->path(QLatin1String(c.name));
        panel->bundleFile = path;
        BoxScript boxes;
        // The answer has to be set before the call, because addPackFromFile() returns only after
        // its box was closed.
        boxes.answer({Button::Ok});
        panel->addPackFromFile();
        ASSERT_EQ(boxes.seen().size(), 1u) << c.name;
        EXPECT_EQ(boxes.seen()[0].title, QStringLiteral("Add Pack Error")) << c.name;
        const QStringList lines = boxes.seen()[0].text.split(QLatin1Char('\n'));
        if (c.text) {
            EXPECT_EQ(lines, QStringList{QLatin1String(c.text).arg(path)}) << c.name;
        }
        if (c.extra) {
            EXPECT_GE(lines.size(), 2) << c.name;
            EXPECT_EQ(lines.back(), QLatin1String(c.extra).arg(path)) << c.name;
        }
        // Lets late signals arrive first, so that an unwanted change of the list or the selection
        // would be seen by the checks that follow.
        settle();
        EXPECT_EQ(folders->orderText(*library), QStringLiteral("A")) << c.name;
        EXPECT_EQ(selectedRows(), std::vector<int>{0}) << c.name;
    }
}

TEST_F(FixturePacksWidgetTest, AnInstalledPackIsAskedAboutAndOnlyYesRemovesOtherIssues)
{
    // The same pack as PackA in a second issue. Its own name lets the order text tell the two
    // apart when both are installed.
    const FixturePack otherIssue = libraryPack(0xA1, 1, 1, QStringLiteral("A1"), {KeyOne});
    const struct
    {
        const char *name;
        std::vector<FixturePack> installed;
        Button answer;
        QDialogButtonBox::StandardButtons buttons;
        const char *text;
        // Overwriting an identical pack keeps its place: "B A" stays "B A". A newly added issue
        // goes to the top although its number is lower than B's, giving "A B A1" when the other
        // issue is kept and "A B" when it is removed. A null text above means that an earlier case
        // already compares that question.
        const char *order;
    } cases[] = {
        {"same, cancel",
         {PackA, PackB},
         Button::Cancel,
         Button::Yes | Button::Cancel,
         "An identical pack already exists in the library which will be overwritten.\nDo you wish to continue?",
         "B A"},
        {"same, yes", {PackA, PackB}, Button::Yes, Button::Yes | Button::Cancel, nullptr, "B A"},
        {"other issue, no",
         {otherIssue, PackB},
         Button::No,
         Button::Yes | Button::No | Button::Cancel,
         "Other issues of this pack also exist in the library. Do you wish to remove them on import?",
         "A B A1"},
        {"other issue, yes",
         {otherIssue, PackB},
         Button::Yes,
         Button::Yes | Button::No | Button::Cancel,
         nullptr,
         "A B"},
        {"other issue, cancel",
         {otherIssue, PackB},
         Button::Cancel,
         Button::Yes | Button::No | Button::Cancel,
         nullptr,
         "B A1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs an untouched library, so the fixture is rebuilt within one test. The old
        // library is closed before its folder is replaced.
        TearDown();
        folders = std::make_unique<LibraryFolders>();
        make(c.installed);
        panel->bundleFile = folders->incoming(PackA, QStringLiteral("again.ldx"));
        BoxScript boxes;
        boxes.answer({c.answer});
        panel->addPackFromFile();
        settle();
        ASSERT_EQ(boxes.seen().size(), 1u);
        EXPECT_EQ(boxes.seen()[0].title, QStringLiteral("Pack already exists"));
        EXPECT_EQ(boxes.seen()[0].buttons, c.buttons);
        if (c.text) {
            EXPECT_EQ(boxes.seen()[0].text, QLatin1String(c.text));
        }
        EXPECT_EQ(folders->orderText(*library), QLatin1String(c.order));
        // Yes and No both import, so the added pack is selected in both: row 1 for "same, yes",
        // where A stands below B, and row 0 for the other issue. Only Cancel leaves the import
        // undone.
        if (c.answer != Button::Cancel) {
            const std::vector<int> added{library->indexOfPack(PackA.id)};
            EXPECT_EQ(selectedRows(), added);
            EXPECT_EQ(form().stackedWidget->currentWidget(), form().packPage);
        }
    }
}

// The bundle chosen on a USB stick that is pulled out while the question about the installed pack
// is open: the import ends without the pack and says why.
TEST_F(FixturePacksWidgetTest, AStickPulledOutWhileAskedEndsTheImportAndSaysSo)
{
    make({PackA, PackB});
    const QString before = folders->orderText(*library);
    // The stick is announced before the guard on it is made, and the assertion below makes sure
    // the import starts from a mounted medium. The mount itself is faked, so no device is needed.
    DiskNotification::diskChanged(QStringLiteral("sdb1"), true);
    panel->medium.reset(
        new MountGuard(QStringLiteral("/dev/sdb1"), std::make_shared<file_browser_testing::FakeMount>()));
    ASSERT_TRUE(panel->medium->isMounted());
    panel->bundleFile = folders->incoming(PackA, QStringLiteral("again.ldx"));
    // Once the question shows: the stick out, then Yes, then the error box closed. The script's
    // copy shares its record of the boxes.
    BoxScript boxes;
    file_browser_testing::answerModal<ZentavoMessageBox>([boxes](ZentavoMessageBox *) mutable {
        // The removal has to come before the answers are set. With the order reversed, Yes could
        // be given while the stick still counts as present, and the import would go through.
        DiskNotification::diskChanged(QStringLiteral("sdb1"), false);
        boxes.answer({Button::Yes, Button::Ok});
    });
    panel->addPackFromFile();
    settle();
    // Stopped before the first ASSERT, which would leave the test at once and skip it.
    DiskNotification::stop();
    ASSERT_EQ(boxes.seen().size(), 2u);
    EXPECT_EQ(boxes.seen()[0].title, QStringLiteral("Pack already exists"));
    EXPECT_EQ(boxes.seen()[1].title, QStringLiteral("Add Pack Error"));
    EXPECT_TRUE(boxes.seen()[1].text.contains(QStringLiteral("Media was removed improperly.")))
        << boxes.seen()[1].text.toStdString();
    EXPECT_EQ(folders->orderText(*library), before);
}

TEST_F(FixturePacksWidgetTest, RemovingAsksWithTheTextOfItsPacksAndReselectsTheFirst)
{
    const FixturePack builtInA = libraryPack(0xE5, 5, 0, QStringLiteral("Shipped"), {KeyOne});
    const FixturePack builtInB = libraryPack(0xE6, 6, 0, QStringLiteral("Shipped2"), {KeyTwo});
    make({PackA, PackB}, {builtInA, builtInB});
    // The question is put together from these parts. As soon as one user pack is chosen it starts
    // with the user text, and a built-in pack among them adds the note; built-in packs alone get
    // their own text.
    const QString userText = QStringLiteral(
        "This operation will remove the chosen pack and make its contents permanently unavailable unless re-added.");
    const QString builtInNote =
        QStringLiteral("\n\nThis includes a built-in pack which can be restored with 'Restore Defaults'.");
    const QString onlyBuiltIn = QStringLiteral("This operation will remove the chosen pack and make its contents "
                                               "unavailable unless it is restored with 'Restore Defaults'.");
    const QString question = QStringLiteral("\n\nContinue?");
    // The cases share one library, so the three cancelled ones come first and must leave all four
    // packs in place. Only the last one removes anything.
    const struct
    {
        std::vector<FixturePack> packs;
        Button answer;
        QString text;
    } cases[] = {
        {{PackA, builtInA}, Button::Cancel, userText + builtInNote + question},
        {{builtInA, builtInB}, Button::Cancel, onlyBuiltIn + question},
        {{PackA}, Button::Cancel, userText + question},
        {{PackA, builtInA}, Button::Ok, userText + builtInNote + question},
    };
    for (const auto &c : cases) {
        std::vector<int> rows;
        // The expected order is derived from the order found before the call, so the test does not
        // depend on where built-in packs are sorted in. Splitting at blanks and removing by name
        // work because the names are unique and hold no blanks.
        QStringList expected = folders->orderText(*library).split(QLatin1Char(' '));
        for (const FixturePack &pack : c.packs) {
            rows.push_back(library->indexOfPack(pack.id));
            if (c.answer == Button::Ok)
                expected.removeAll(pack.name);
        }
        selectRows(rows);
        BoxScript boxes;
        boxes.answer({c.answer});
        panel->removeSelectedPacks();
        settle();
        ASSERT_EQ(boxes.seen().size(), 1u);
        EXPECT_EQ(boxes.seen()[0].title, QStringLiteral("Remove Fixture Pack"));
        EXPECT_EQ(boxes.seen()[0].text, c.text);
        EXPECT_EQ(boxes.seen()[0].buttons, Button::Ok | Button::Cancel);
        EXPECT_EQ(folders->orderText(*library), expected.join(QLatin1Char(' ')));
    }
    // The removed packs were the selected ones, so the selection has to move to a row that still
    // exists. Four packs less the two removed leave two.
    EXPECT_EQ(selectedRows(), std::vector<int>{0});
    EXPECT_EQ(folders->orderText(*library).split(QLatin1Char(' ')).size(), 2);
}

TEST_F(FixturePacksWidgetTest, ExportWritesTheInstalledBundleAlsoOverAnExistingFile)
{
    // Installed with the flag set, which has to be passed again to bundleFilePath() below to find
    // the file. This is the pack for which the extension ldxz is expected.
    folders->install(PackB, true);
    make({PackA});
    selectRows({library->indexOfPack(PackB.id)});
    const QString installed = library->packManager().bundleFilePath(PackB.id, true);
    EXPECT_TRUE(action(FixturePacksWidget::ExportAction)->isEnabled());

    // The first round writes to a free name, the second over a file with other content, which must
    // be replaced completely.
    for (const bool existing : {false, true}) {
        const QString target = folders->path(QStringLiteral("usb/exported.ldxz"));
        // The target's folder is not part of the library folders' layout here, so it is created
        // first.
        QDir().mkpath(QFileInfo(target).absolutePath());
        if (existing) {
            ASSERT_TRUE(writeBytes(target, "older export"));
        }
        panel->exportFile = target;
        BoxScript boxes;
        boxes.answer({Button::Ok});
        panel->exportSelectedPack();
        ASSERT_EQ(boxes.seen().size(), 1u);
        EXPECT_EQ(boxes.seen()[0].title, QStringLiteral("Fixture Pack Exported"));
        EXPECT_EQ(boxes.seen()[0].text, QStringLiteral("Pack 'B' was exported successfully"));
        EXPECT_EQ(panel->offeredName, *library->packFileName(PackB.id));
        EXPECT_EQ(panel->offeredExtension, QStringLiteral("ldxz"));
        EXPECT_EQ(panel->offeredType, QStringLiteral("Fixture Pack Archive"));
        // cmp returns 0 only if both files are equal in every byte. If it cannot be started,
        // execute() returns a negative value, so that fails the check too.
        EXPECT_EQ(QProcess::execute(QStringLiteral("cmp"), {installed, target}), 0) << existing;
        // Hidden entries are listed as well, so a temporary file left by the export would show up
        // even if its name began with a dot.
        EXPECT_EQ(
            QDir(QFileInfo(target).absolutePath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList{QStringLiteral("exported.ldxz")});
        // Removed so that the last check of the test can tell that the cancelled export wrote
        // nothing.
        QFile::remove(target);
    }

    // A cancelled choice exports nothing and shows nothing.
    panel->exportFile.clear();
    // No answers are set up for this call, since a cancelled choice must not bring up a box.
    panel->exportSelectedPack();
    EXPECT_FALSE(QFileInfo::exists(folders->path(QStringLiteral("usb/exported.ldxz"))));
}

TEST_F(FixturePacksWidgetTest, CancelEndsAnExportWhoseCopyHangs)
{
    make({PackA});
    // The bundle becomes a pipe that nobody writes to until the export was cancelled.
    const QString bundle = library->packManager().bundleFilePath(PackA.id, false);
    ASSERT_TRUE(QFile::remove(bundle));
    // Opening a pipe for reading blocks until somebody opens it for writing. Under the bundle's
    // own path it therefore stops the copy for as long as the test wants.
    ASSERT_EQ(::mkfifo(QFile::encodeName(bundle).constData(), 0600), 0);
    ProgressReporter handler;
    panel->setProgressHandler(&handler);
    const QString target = folders->path(QStringLiteral("hung.ldx"));
    panel->exportFile = target;

    bool coverShown = false;
    // Set up before the export, because exportSelectedPack() runs its own wait and the timer fires
    // inside it. The click on the cover's cancel button is what lets the call return.
    QTimer::singleShot(50, [this, &coverShown] {
        auto *cover = panel->findChild<ZentavoProgressWidget *>(QStringLiteral("exportProgress"));
        coverShown = cover && cover->isVisible();
        if (cover)
            QTest::mouseClick(cover->findChild<QPushButton *>(QStringLiteral("progressCancel")), Qt::LeftButton);
    });
    BoxScript boxes;
    boxes.answer({Button::Ok});
    panel->exportSelectedPack();
    EXPECT_TRUE(coverShown);
    // The call has returned while the copy on the pool's thread can still be stuck at the pipe.
    // The error is reported without waiting for it.
    ASSERT_EQ(boxes.seen().size(), 1u);
    EXPECT_EQ(boxes.seen()[0].title, QStringLiteral("Pack Export Error"));
    EXPECT_EQ(boxes.seen()[0].text, QStringLiteral("Pack 'A' could not be copied to '%1'").arg(target));
    EXPECT_FALSE(handler.isCancelled()) << "the next operation starts uncancelled";

    // The cancelled copy may close the pipe as soon as it is opened: the late bytes then meet no
    // reader, which must fail the write, not end the test with SIGPIPE.
    {
        const testing_support::SigpipeBlocked sigpipeBlocked;
        QFile writer(bundle);
        // Opening for writing waits for a reader in turn, so this and the blocked copy release
        // each other.
        ASSERT_TRUE(writer.open(QIODevice::WriteOnly));
        // The result is not checked, because the write may succeed or fail depending on how soon
        // the copy closes its end.
        writer.write("late");
        writer.close();
    }
    // The copy has to be finished before the folder is examined, as it could still create or
    // remove its file, and before TearDown() takes the library away.
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(10000));
    // The pattern also catches a partial file whose name starts like the target's.
    EXPECT_EQ(QDir(folders->path(QString())).entryList({QStringLiteral("hung*")}, QDir::AllEntries), QStringList());
}

TEST_F(FixturePacksWidgetTest, MovesDropsAndRestoringTheDefaultsKeepASelectedRow)
{
    const FixturePack shipped = libraryPack(0xE5, 5, 0, QStringLiteral("Shipped"), {KeyOne});
    make({PackA, PackB, PackC}, {shipped});
    const QStringList start = folders->orderText(*library).split(QLatin1Char(' '));
    ASSERT_EQ(start.size(), 4);
    // Writes an expected order as indices into the starting order, so the test need not know where
    // the built-in pack stands. order({0, 2, 1, 3}) is the start with its two middle packs
    // swapped.
    const auto order = [&start](std::vector<int> at) {
        QStringList names;
        for (int index : at)
            names << start[index];
        return names.join(QLatin1Char(' '));
    };

    selectRows({1});
    panel->movePackDown();
    settle();
    EXPECT_EQ(folders->orderText(*library), order({0, 2, 1, 3}));
    EXPECT_EQ(selectedRows(), std::vector<int>{2});
    // The second move follows without settle(), so the selection must already be on the moved
    // pack. From 0 2 1 3 the pack at row 2 goes up to give 0 1 2 3, then 1 0 2 3, and ends at row
    // 0.
    panel->movePackUp();
    panel->movePackUp();
    settle();
    EXPECT_EQ(folders->orderText(*library), order({1, 0, 2, 3}));
    EXPECT_EQ(selectedRows(), std::vector<int>{0});
    EXPECT_EQ(enabledActions(), QStringLiteral("remove export down"));

    // Dropping row 0 on row 3: the model asks for the new order, the panel applies it and selects
    // the dropped pack.
    FixturePackHeadersModel *headers = library->packHeadersModel();
    // Kept by its id, since the row is no longer valid after the drop.
    const FixturePack::Id dropped = library->packOrder().front();
    FixturePackIdVec moved;
    // The expected order comes from the model's own function. What is checked here is that the
    // drop leads to that order in the library, not the rule by which it is computed.
    const FixturePackIdVec wanted = FixturePackHeadersModel::reorderedPacks(library->packOrder(), {0}, 3, moved);
    // mimeData() hands its result over to the caller, so the test has to delete it.
    std::unique_ptr<QMimeData> dragged(headers->mimeData({headers->index(0, 0)}));
    ASSERT_TRUE(headers->dropMimeData(dragged.get(), Qt::MoveAction, 3, 0, QModelIndex()));
    settle();
    EXPECT_EQ(library->packOrder(), wanted);
    EXPECT_EQ(selectedRows(), std::vector<int>{library->indexOfPack(dropped)});

    // Restoring asks; Cancel keeps everything, Ok leaves the shipped pack, selected.
    for (const Button answer : {Button::Cancel, Button::Ok}) {
        // Cancel comes first, so that Ok starts from the full set of four packs. Row 2 is gone
        // after Ok, which leaves one pack, so the selection has to move to row 0.
        selectRows({2});
        BoxScript boxes;
        boxes.answer({answer});
        panel->restoreDefaultPacks();
        settle();
        ASSERT_EQ(boxes.seen().size(), 1u);
        EXPECT_EQ(boxes.seen()[0].title, QStringLiteral("Restore Default Fixture Packs"));
        EXPECT_EQ(boxes.seen()[0].buttons, Button::Ok | Button::Cancel);
        EXPECT_EQ(folders->orderText(*library).split(QLatin1Char(' ')).size(), answer == Button::Ok ? 1 : 4);
    }
    EXPECT_EQ(folders->orderText(*library), QStringLiteral("Shipped"));
    EXPECT_EQ(selectedRows(), std::vector<int>{0});
    EXPECT_EQ(form().stackedWidget->currentWidget(), form().packPage);
}

} // namespace fixture_packs_test
