// The start screen over a real project library in a temporary library folder.

#include "widgets/blank_slate/BlankSlateWidget.h"
#include "widgets/dialogs/ZentavoMessageBox.h"
#include "widgets/project/CreateProjectWidget.h"
#include "widgets/tests/MessageBoxAnswers.h"

#include "appengine/project_loading/ProjectManagementDelegate.h"
#include "hardware/UnitSeams.h"
#include "testing/Grabs.h"
#include "vortan_widgets/SearchField.h"
#include "vortan_widgets/SegmentedControl.h"
#include "zentavo_session_data/ProjectLibrary.h"
#include "zentavo_session_data/StorageLocations.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace blank_slate_widget_test {

// Touches no project file: open, export and delete append the name they are given, so a test can
// compare content, order and number of calls at once. Because a delete is merely recorded, the
// projects stay listed and later steps can use the same rows again.
class RecordingDelegate : public ProjectManagementDelegate
{
public:
    bool newProject(const NewProjectData &) override { return true; }
    void createProject(const QString &) override { }
    void browseAndOpenProject() override { }
    void openProjectFile(const QString &name) override { opened << name; }
    void importProjectFile() override { ++imports; }
    void exportProjectFile(const QString &name) override { exported << name; }
    void deleteProjectFile(const QString &name) override { deleted << name; }

    QStringList opened;
    QStringList exported;
    QStringList deleted;
    int imports = 0;
};

class BlankSlateTest : public ::testing::Test
{
protected:
    // The steps depend on each other: the storage roots must point at the temporary folder before
    // the projects directory is asked for, and the files must have their times before the library
    // and then the screen are made. A failed assertion here makes GoogleTest skip the test body
    // but still run TearDown.
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        Hardware::UnitSeams unit;
        unit.roots = Hardware::StorageRoots(root.path());
        seams = std::make_unique<Hardware::ScopedUnitSeams>(unit);
        ASSERT_TRUE(QDir().mkpath(projectsDirectory()));
        // Names against times: alphabetical order is not the order of age.
        const QDateTime now = QDateTime::currentDateTime();
        // Ages of 300, 100 and 200 seconds give Alpha, Gamma Show, Beta from newest to oldest.
        // That is the order the screen starts with, so row 1 means Gamma Show in the tests that
        // leave the sorting alone.
        addProject(QStringLiteral("Beta.zvb"), now.addSecs(-300));
        addProject(QStringLiteral("Alpha.zvb"), now.addSecs(-100));
        addProject(QStringLiteral("Gamma Show.zvb"), now.addSecs(-200));
        ProjectLibrary::create();
        screen = std::make_unique<BlankSlateWidget>(&logModel, &delegate);
        screen->resize(1024, 700);
        screen->show();
        screen->activateWindow();
        QApplication::processEvents();
        list = screen->findChild<QListView *>(QStringLiteral("projectList"));
        search = screen->findChild<SearchField *>(QStringLiteral("searchField"));
        sort = screen->findChild<SegmentedControl *>(QStringLiteral("sortControl"));
        ASSERT_TRUE(list && search && sort);
        // Watches the list's model for the rest of the test; in Fatal mode an inconsistent change
        // of rows aborts the program at the signal that caused it.
        filterTester = std::make_unique<QAbstractItemModelTester>(
            list->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    }
    // Undoes SetUp in reverse: the tester goes before the screen whose list it watches, and the
    // screen before the library it shows.
    void TearDown() override
    {
        filterTester.reset();
        screen.reset();
        ProjectLibrary::destroy();
    }

    // A failed assertion returns from this helper alone and SetUp carries on, but the recorded
    // fatal failure still keeps the test body from running.
    static void addProject(const QString &name, const QDateTime &modified)
    {
        QFile file(QDir(projectsDirectory()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("project");
        // Written out first, so that closing the file does not stamp it again.
        ASSERT_TRUE(file.flush());
        // Qt can set the time only while the file is open, so this comes before the destructor
        // closes it.
        ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    }

    QAction *action(const char *name) const { return screen->findChild<QAction *>(QLatin1String(name)); }

    // File names in the order of the list's model, that is, after searching and sorting, so one
    // comparison covers both which projects are listed and their order.
    QStringList rows() const
    {
        QStringList names;
        for (int row = 0; row < list->model()->rowCount(); ++row)
            names << list->model()->index(row, 0).data(Qt::UserRole + 1).toString();
        return names;
    }

    // The numbers are rows under the current search and sort order. The plain Select flag adds to
    // the selection, so the clearing first is what drops the previous one; an empty list leaves
    // nothing selected.
    void selectRows(std::initializer_list<int> selected)
    {
        list->clearSelection();
        for (int row : selected)
            list->selectionModel()->select(list->model()->index(row, 0), QItemSelectionModel::Select);
    }

    // Members are destroyed from the last to the first, so the temporary folder outlives the seams
    // that point into it, and the delegate and log model outlive the screen that was given their
    // addresses.
    QTemporaryDir root;
    std::unique_ptr<Hardware::ScopedUnitSeams> seams;
    QStandardItemModel logModel;
    RecordingDelegate delegate;
    std::unique_ptr<BlankSlateWidget> screen;
    std::unique_ptr<QAbstractItemModelTester> filterTester;
    QListView *list = nullptr;
    SearchField *search = nullptr;
    SegmentedControl *sort = nullptr;
};

TEST_F(BlankSlateTest, ActionTextsAndStatesFollowTheSelection)
{
    EXPECT_EQ(action("newAction")->text(), QStringLiteral("New..."));
    EXPECT_EQ(action("newAction")->shortcut(), QKeySequence(QKeySequence::New));
    EXPECT_EQ(action("deleteAction")->toolTip(), QStringLiteral("Delete projects from the processor"));

    struct Case
    {
        std::initializer_list<int> rows;
        bool open, exportable, remove;
    };
    // None, one and two rows: opening and exporting need exactly one project, deleting at least
    // one.
    const Case cases[] = {{{}, false, false, false}, {{0}, true, true, true}, {{0, 2}, false, false, true}};
    for (const Case &c : cases) {
        selectRows(c.rows);
        SCOPED_TRACE(c.rows.size());
        EXPECT_EQ(action("openAction")->isEnabled(), c.open);
        EXPECT_EQ(action("exportAction")->isEnabled(), c.exportable);
        EXPECT_EQ(action("deleteAction")->isEnabled(), c.remove);
        EXPECT_TRUE(action("newAction")->isEnabled());
        EXPECT_TRUE(action("importAction")->isEnabled());
    }

    selectRows({1});
    action("openAction")->trigger();
    action("exportAction")->trigger();
    action("importAction")->trigger();
    EXPECT_EQ(delegate.opened, QStringList{rows().at(1)});
    EXPECT_EQ(delegate.exported, QStringList{rows().at(1)});
    EXPECT_EQ(delegate.imports, 1);

    // A double click opens that row.
    const QRect rect = list->visualRect(list->model()->index(2, 0));
    ASSERT_EQ(list->indexAt(rect.center()).row(), 2);
    // The view takes a double click as the second press after a click.
    const int before = delegate.opened.size();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    ASSERT_EQ(delegate.opened.size(), before + 1);
    EXPECT_EQ(delegate.opened.last(), rows().at(2));
}

TEST_F(BlankSlateTest, SortsByDateNewestFirstAndByName)
{
    EXPECT_EQ(sort->itemText(sort->currentIndex()), QStringLiteral("Date"));
    EXPECT_EQ(rows(), (QStringList{"Alpha.zvb", "Gamma Show.zvb", "Beta.zvb"}));
    // Index 0 sorts by name and index 1 by date; going back to 1 shows that the first order is
    // restored.
    sort->setCurrentIndex(0);
    EXPECT_EQ(sort->itemText(0), QStringLiteral("Name"));
    EXPECT_EQ(rows(), (QStringList{"Alpha.zvb", "Beta.zvb", "Gamma Show.zvb"}));
    sort->setCurrentIndex(1);
    EXPECT_EQ(rows(), (QStringList{"Alpha.zvb", "Gamma Show.zvb", "Beta.zvb"}));
}

TEST_F(BlankSlateTest, SearchIgnoresCaseAndEscapeOrShowingClearsIt)
{
    search->setFocus();
    QTest::keyClicks(search, QStringLiteral("GAM"));
    EXPECT_EQ(rows(), QStringList{"Gamma Show.zvb"});

    // The rows of the list are drawn: the filtered row's area differs from the empty area below.
    QApplication::processEvents();
    const QImage grab = Grabs::image(list->grab());
    // The row's rectangle is in viewport coordinates but the picture is of the whole list, hence
    // the shift by the viewport's position. The comparison area starts two row heights lower,
    // where the third project was drawn before the search.
    const QRect row = list->visualRect(list->model()->index(0, 0)).translated(list->viewport()->pos());
    const QImage empty = grab.copy(row.translated(0, row.height() * 2));
    // GoogleTest evaluates the streamed part only when the check fails, so the picture is kept
    // just for failures.
    EXPECT_FALSE(Grabs::sameImage(grab.copy(row), empty, QStringLiteral("blank-slate-search")))
        << Grabs::keep(grab, QStringLiteral("blank-slate-search")).toStdString();

    // The key goes to the screen, not to the search field, so the screen itself has to handle it.
    QTest::keyClick(screen.get(), Qt::Key_Escape);
    EXPECT_TRUE(search->text().isEmpty());
    EXPECT_EQ(rows().size(), 3);

    search->setText(QStringLiteral("beta"));
    // With "beta" searched for, row 0 is Beta.zvb; there is both a text and a selection for the
    // next showing to clear.
    selectRows({0});
    screen->hide();
    screen->show();
    QApplication::processEvents();
    EXPECT_TRUE(search->text().isEmpty());
    EXPECT_TRUE(list->selectionModel()->selectedIndexes().isEmpty());
    EXPECT_FALSE(action("deleteAction")->isEnabled());
}

TEST_F(BlankSlateTest, DeleteAsksFirstAndCancelOrEscapeDeleteNothing)
{
    struct Case
    {
        std::initializer_list<int> rows;
        QString text;
        std::function<void(ZentavoMessageBox *)> answer;
        bool deletes;
    };
    const QString one = QStringLiteral("The selected project will be permanently deleted.");
    const QString several = QStringLiteral("The selected projects will be permanently deleted.");
    const auto cancel = [](ZentavoMessageBox *box) { clickButton(box, QStringLiteral("Cancel")); };
    const auto escape = [](ZentavoMessageBox *box) { QTest::keyClick(box, Qt::Key_Escape); };
    const auto confirm = [](ZentavoMessageBox *box) { clickButton(box, QStringLiteral("Delete")); };
    const Case cases[] = {
        {{0}, one, cancel, false}, {{0, 1}, several, escape, false}, {{0, 2}, several, confirm, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        delegate.deleted.clear();
        selectRows(c.rows);
        // The names are read before the trigger, while the row numbers still belong to the
        // selection just made.
        QStringList expected;
        for (int row : c.rows)
            expected << rows().at(row);
        BoxAnswer answer;
        // Armed before the trigger, because the count is checked as soon as trigger() returns,
        // with no event processing in between.
        answer.arm(c.answer);
        action("deleteAction")->trigger();
        EXPECT_EQ(answer.shown, 1);
        EXPECT_EQ(answer.title, QStringLiteral("Delete Projects"));
        EXPECT_EQ(answer.text, c.text);
        EXPECT_EQ(delegate.deleted, c.deletes ? expected : QStringList());
    }

    // Nothing selected: no question.
    list->clearSelection();
    BoxAnswer answer;
    answer.arm(cancel);
    action("deleteAction")->trigger();
    // Gives a box opened by a queued event the chance to appear before the count of 0 is checked.
    QApplication::processEvents();
    EXPECT_EQ(answer.shown, 0);
}

TEST_F(BlankSlateTest, NewAndLogShowTheirPages)
{
    auto *form = screen->findChild<CreateProjectWidget *>();
    QWidget *logPage = screen->findChild<QWidget *>(QStringLiteral("logPage"));
    ASSERT_TRUE(form && logPage);
    // The log page is opened first so that the page before the form is not the one the screen
    // starts with; a form that went back to a fixed start page would fail below.
    action("logAction")->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(logPage->isVisible());
    action("newAction")->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(form->isVisible());
    // Cancel on the form returns to the page before.
    emit form->rejected();
    QApplication::processEvents();
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(logPage->isVisible());
}

} // namespace blank_slate_widget_test
