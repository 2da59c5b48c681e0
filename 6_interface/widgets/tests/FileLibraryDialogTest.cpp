// The file library dialog base through a small library over a temporary folder: the buttons'
// states after selections (one table), browse and choose modes, double clicks in each, the
// buttons reaching the derived operations, file names that would leave the folder refused, and a
// grab of each mode.
#include "widgets/dialogs/FileLibraryDialog.h"

#include "testing/Grabs.h"

#include <QCommandLinkButton>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QListView>
#include <QPushButton>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace file_library_dialog_test {

// A library of the files in one folder: delete removes the selected files, activate records the
// chosen file's name.
class FolderLibraryDialog : public FileLibraryDialog
{
public:
    // The folder is read here and again after a delete, not when files change on disk, so the
    // files must exist before the dialog is built. Sorting by name gives the tests fixed rows: 0
    // is alpha.pkg, 1 is beta.pkg and 2 is gamma.pkg.
    explicit FolderLibraryDialog(const QString &path) : folder(path)
    {
        model.setStringList(folder.entryList(QDir::Files, QDir::Name));
        libraryList->setModel(&model);
        // This has to follow setModel, which gives the list a new selection model; a connection
        // made earlier would be to the old one and the buttons would not follow the selection.
        connect(libraryList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                &FileLibraryDialog::cacheSelected);
        // Import does not depend on the selection, so the derived class turns it on once. It is
        // the leading 1 in the strings that states() returns.
        importButton->setEnabled(true);
    }

    void import() override { ++imports; }
    // With no chosen row the index is invalid and its data converts to an empty string, so a call
    // without a choice would still leave an entry in the list.
    void exportSelected() override { exported << chosenIndex().data().toString(); }
    void activateSelected() override { activated << chosenIndex().data().toString(); }
    // Works in two passes, first copying the names out of the selected indexes and then removing
    // the files. A refused name is noted and skipped without stopping the rest, and the list is
    // filled again once at the end.
    void deleteSelected() override
    {
        // These indexes hold good only until the model is reset, which is why the loop below works
        // on names.
        const QModelIndexList selected = libraryList->selectionModel()->selectedIndexes();
        QStringList names;
        for (const QModelIndex &index : selected)
            names << index.data().toString();
        for (const QString &name : names) {
            const QString path = libraryFilePath(folder, name);
            // A null path is how libraryFilePath refuses a name. Nothing is removed for it, and
            // the loop goes on with the next name.
            if (path.isNull()) {
                refused << name;
                continue;
            }
            QFile::remove(path);
        }
        // Reading the folder again, instead of dropping the selected rows, shows what is really
        // left on disk. It resets the model, so the selection goes too.
        model.setStringList(folder.entryList(QDir::Files, QDir::Name));
    }

    QDir folder;
    // Holds bare file names, without a path. A test may put names here that the folder does not
    // contain, to see what a delete does with them.
    QStringListModel model;
    int imports = 0;
    QStringList exported;
    QStringList activated;
    // Names that libraryFilePath turned down, in the order in which they were tried.
    QStringList refused;
};

class FileLibraryDialogTest : public ::testing::Test
{
protected:
    // Writes the three files before building the dialog, since its constructor lists the folder.
    // The wait for exposure comes last because the tests send mouse clicks and ask the list for
    // the positions of its rows.
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        for (const char *name : {"alpha.pkg", "beta.pkg", "gamma.pkg"}) {
            QFile file(root.filePath(QLatin1String(name)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("x");
        }
        dialog = std::make_unique<FolderLibraryDialog>(root.path());
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    }

    // Finds a widget by its object name, so the names set in the form are part of what is tested.
    // A missing one is reported with EXPECT, because ASSERT cannot be used in a function that
    // returns a value, and null is returned.
    template<typename T> T *child(const char *name) const
    {
        T *found = dialog->findChild<T *>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QListView *list() const { return child<QListView>("libraryList"); }
    QDialogButtonBox *box() const { return child<QDialogButtonBox>("buttonBox"); }
    // Selects exactly the given rows, adding them one at a time, so the dialog is told of each
    // step. For {0, 2} it first sees row 0 alone and then both rows, and has to give up the choice
    // it could make after the first step.
    void select(std::initializer_list<int> rows)
    {
        list()->selectionModel()->clearSelection();
        for (int row : rows)
            list()->selectionModel()->select(dialog->model.index(row), QItemSelectionModel::Select);
    }
    // Import, export, activate, delete and Ok as "1" (enabled) and "0"; "-" where there is no Ok.
    QString states() const
    {
        QString text;
        for (const char *name : {"importButton", "exportButton", "activateButton", "deleteButton"})
            text += child<QWidget>(name)->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        // A button box returns null for a standard button it does not have, which is the case in
        // browse mode, where Close is its only one.
        QPushButton *ok = box()->button(QDialogButtonBox::Ok);
        text += !ok ? QLatin1Char('-') : ok->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return text;
    }
    void doubleClickRow(int row)
    {
        // visualRect answers in viewport coordinates, so the clicks have to go to the viewport and
        // not to the list itself.
        const QRect rect = list()->visualRect(dialog->model.index(row));
        // A double click as the platform delivers it: a click, then the second press as a double click.
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
        QTest::mouseDClick(list()->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    }

    // Declared before the dialog, so it is destroyed after it and the folder is there for as long
    // as the dialog lives.
    QTemporaryDir root;
    std::unique_ptr<FolderLibraryDialog> dialog;
};

TEST_F(FileLibraryDialogTest, TheFormAndTheBrowseMode)
{
    EXPECT_EQ(dialog->objectName(), QStringLiteral("FileLibraryDialog"));
    // 600 wide unless the four command buttons need more.
    EXPECT_EQ(dialog->height(), 451);
    EXPECT_EQ(dialog->width(), std::max(600, dialog->minimumSize().width()));
    // No test code has set a mode yet, so this is the mode a new dialog starts in.
    EXPECT_EQ(dialog->mode(), int(FileLibraryDialog::Browse));
    EXPECT_EQ(list()->selectionMode(), QAbstractItemView::ExtendedSelection);
    struct Text
    {
        const char *name;
        const char *text;
        const char *description;
    };
    for (const Text &t : {Text{"importButton", "Import...", "Import files from removable media"},
                          Text{"exportButton", "Export...", "Export file to removable media"},
                          Text{"activateButton", "Activate", "Activate the selected file"},
                          Text{"deleteButton", "Delete", "Delete files from the processor"}}) {
        auto *button = child<QCommandLinkButton>(t.name);
        EXPECT_EQ(button->text(), QLatin1String(t.text));
        EXPECT_EQ(button->description(), QLatin1String(t.description));
        EXPECT_TRUE(button->isVisible()) << t.name;
    }
    EXPECT_EQ(child<QCommandLinkButton>("importButton")->iconSize(), QSize(32, 32));
    EXPECT_EQ(box()->standardButtons(), QDialogButtonBox::Close);
    EXPECT_EQ(states(), QStringLiteral("1000-")) << "the derived library enabled Import";
    Grabs::keep(Grabs::image(dialog->grab()), QStringLiteral("file-library-browse"));
    QTest::mouseClick(box()->button(QDialogButtonBox::Close), Qt::LeftButton);
    // Rejected is 0, which is also the result of a dialog that has not been closed, so the check
    // below that the window is gone is the one that shows the click had an effect.
    EXPECT_EQ(dialog->result(), int(QDialog::Rejected));
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(FileLibraryDialogTest, TheSelectionEnablesTheButtons)
{
    // One row of the table: the mode, the rows to select, and the expected states() string and
    // chosen name.
    struct Case
    {
        int mode;
        std::initializer_list<int> rows;
        const char *states;
        const char *chosen; // "" for none
    };
    // One selected row enables export, activate and delete, while two leave delete alone, since
    // the others work on a single file. In choose mode the activate button is hidden, yet its
    // enabled state still follows the selection, hence the fourth 1 place in "11111" is delete and
    // the fifth is Ok.
    const Case cases[] = {
        {FileLibraryDialog::Browse, {1}, "1111-", "beta.pkg"}, {FileLibraryDialog::Browse, {0, 2}, "1001-", ""},
        {FileLibraryDialog::Browse, {}, "1000-", ""},          {FileLibraryDialog::Choose, {2}, "11111", "gamma.pkg"},
        {FileLibraryDialog::Choose, {0, 1}, "10010", ""},      {FileLibraryDialog::Choose, {}, "10000", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.states);
        // The mode is set first because it decides whether there is an Ok button for the selection
        // to enable. The cases share one dialog, so each starts from the mode and selection of the
        // one before.
        dialog->setMode(c.mode);
        select(c.rows);
        EXPECT_EQ(states(), QLatin1String(c.states));
        // An invalid index gives an empty string, which is how "no choice" matches the "" in the
        // table.
        EXPECT_EQ(dialog->chosenIndex().data().toString(), QLatin1String(c.chosen));
    }
}

TEST_F(FileLibraryDialogTest, TheChooseMode)
{
    dialog->setMode(FileLibraryDialog::Choose);
    EXPECT_FALSE(child<QWidget>("activateButton")->isVisible());
    EXPECT_EQ(box()->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_FALSE(box()->button(QDialogButtonBox::Ok)->isEnabled());
    Grabs::keep(Grabs::image(dialog->grab()), QStringLiteral("file-library-choose"));
    select({1});
    QTest::mouseClick(box()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_EQ(dialog->result(), int(QDialog::Accepted));
    // The choice must still be readable after the dialog has closed, as that is when a caller asks
    // for it.
    EXPECT_EQ(dialog->chosenIndex().data().toString(), QStringLiteral("beta.pkg"));

    // Back to browsing: Ok no longer accepts, Close rejects.
    dialog->setMode(FileLibraryDialog::Browse);
    // Accepting hid the dialog, so it is shown again before the next click.
    dialog->show();
    EXPECT_EQ(box()->standardButtons(), QDialogButtonBox::Close);
    QTest::mouseClick(box()->button(QDialogButtonBox::Close), Qt::LeftButton);
    EXPECT_EQ(dialog->result(), int(QDialog::Rejected));
}

TEST_F(FileLibraryDialogTest, DoubleClicks)
{
    dialog->setMode(FileLibraryDialog::Choose);
    doubleClickRow(2);
    EXPECT_EQ(dialog->result(), int(QDialog::Accepted));
    EXPECT_EQ(dialog->chosenIndex().data().toString(), QStringLiteral("gamma.pkg"));
    EXPECT_TRUE(dialog->activated.isEmpty()) << "choosing activates nothing";

    // A second dialog is used because the first already has the result Accepted, which would hide
    // a double click that did nothing.
    auto browsing = std::make_unique<FolderLibraryDialog>(root.path());
    dialog = std::move(browsing);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    doubleClickRow(0);
    // While browsing, a double click both activates the file and closes the dialog as accepted; in
    // choose mode it only accepts.
    EXPECT_EQ(dialog->result(), int(QDialog::Accepted));
    EXPECT_EQ(dialog->activated, QStringList{QStringLiteral("alpha.pkg")});
}

TEST_F(FileLibraryDialogTest, TheButtonsRunTheOperations)
{
    QTest::mouseClick(child<QWidget>("importButton"), Qt::LeftButton);
    EXPECT_EQ(dialog->imports, 1);
    // Export and Activate are disabled until one row is selected, and a disabled button ignores
    // clicks.
    select({1});
    QTest::mouseClick(child<QWidget>("exportButton"), Qt::LeftButton);
    QTest::mouseClick(child<QWidget>("activateButton"), Qt::LeftButton);
    EXPECT_EQ(dialog->exported, QStringList{QStringLiteral("beta.pkg")});
    EXPECT_EQ(dialog->activated, QStringList{QStringLiteral("beta.pkg")});
    select({0, 1});
    QTest::mouseClick(child<QWidget>("deleteButton"), Qt::LeftButton);
    EXPECT_EQ(QDir(root.path()).entryList(QDir::Files), QStringList{QStringLiteral("gamma.pkg")});
    EXPECT_FALSE(dialog->chosenIndex().isValid()) << "the chosen row left the model";
}

TEST_F(FileLibraryDialogTest, NamesThatLeaveTheFolderAreRefused)
{
    // A file beside the library that a hostile name would reach.
    QTemporaryDir outside;
    const QString victim = outside.filePath(QStringLiteral("victim"));
    QFile file(victim);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // Both temporary folders are created in the same parent, so going up one level from the
    // library and down into the other folder reaches the file. The absolute path in victim names
    // the same file directly.
    const QString escape = QStringLiteral("../") + QDir(outside.path()).dirName() + QStringLiteral("/victim");
    // The names go straight into the model, past the folder listing, which would not yield the
    // first three. The good name comes last, to show that refusals before it do not stop its
    // removal.
    dialog->model.setStringList({escape, victim, QStringLiteral(".."), QStringLiteral("beta.pkg")});
    select({0, 1, 2, 3});
    QTest::mouseClick(child<QWidget>("deleteButton"), Qt::LeftButton);
    EXPECT_EQ(dialog->refused, (QStringList{escape, victim, QStringLiteral("..")}));
    EXPECT_TRUE(QFile::exists(victim));
    EXPECT_EQ(QDir(root.path()).entryList(QDir::Files),
              (QStringList{QStringLiteral("alpha.pkg"), QStringLiteral("gamma.pkg")}));

    const QDir folder(root.path());
    EXPECT_EQ(FileLibraryDialog::libraryFilePath(folder, QStringLiteral("alpha.pkg")),
              folder.absoluteFilePath(QStringLiteral("alpha.pkg")));
    // The refused kinds in turn: no name, the folder itself, an absolute path, a path with a
    // subfolder, and a name with a null character inside, which a C string interface would cut
    // short to "a".
    for (const QString &name : {QString(), QStringLiteral("."), QStringLiteral("/etc/passwd"), QStringLiteral("a/b"),
                                QStringLiteral("a") + QChar(0) + QStringLiteral("b")})
        EXPECT_TRUE(FileLibraryDialog::libraryFilePath(folder, name).isNull()) << name.toStdString();
}

} // namespace file_library_dialog_test
