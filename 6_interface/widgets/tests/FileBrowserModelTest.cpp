// The file browser's list under QAbstractItemModelTester over a temporary folder: the listing
// order and patterns, the drives, new folder names, renames (cleaned, refused, kept in the
// folder), the roles, and the icons by file type.
#include "widgets/file_browser/FileBrowserModel.h"

#include "FileBrowserTesting.h"
#include "widgets/file_browser/ZentavoFileIconProvider.h"

#include <QAbstractItemModelTester>
#include <QFileInfo>
#include <QImage>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace file_browser_model_test {

using file_browser_testing::BrowserTree;

// "name:type" per row, "d" folder, "f" file, "u" drive, "*" when editable.
QString rows(const FileBrowserModel &model)
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row);
        // value() needs the variant to carry the enum type itself, which RolesOfAFile checks
        // through the type name.
        const auto type = index.data(FileBrowserModel::TypeRole).value<FileBrowserModel::Type>();
        QString text = index.data().toString() + QLatin1Char(':') +
            QLatin1Char(type == FileBrowserModel::Directory   ? 'd'
                            : type == FileBrowserModel::Drive ? 'u'
                                                              : 'f');
        if (model.flags(index) & Qt::ItemIsEditable)
            text += QLatin1Char('*');
        texts << text;
    }
    // A new folder thus reads "New Folder 3:d*". Names are not quoted, so a name with blanks is
    // told apart by its ":d" or ":f" ending.
    return texts.join(QLatin1Char(' '));
}

// The fixture attaches the tester to the still empty model before the test body runs, so the first
// listing and what follows are checked against Qt's model rules.
class FileBrowserModelTest : public BrowserTree
{
protected:
    void SetUp() override
    {
        BrowserTree::SetUp();
        // In Warning mode a broken model rule is logged and the test goes on to its own
        // expectations.
        tester =
            std::make_unique<QAbstractItemModelTester>(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    }

    FileBrowserModel model;
    // Declared after the model, so it is destroyed before the model it watches.
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(FileBrowserModelTest, ListsFoldersFirstThenFilesInNaturalOrder)
{
    EXPECT_EQ(model.rowCount(), 0) << "nothing before the first refresh";
    // The files are made out of their expected order, so a list in creation order would not pass.
    // The dot file is left out of the listing.
    for (const char *name : {"internal/b", "internal/a10", "internal/a9", "internal/a09", "internal/.hidden"})
        makeFile(QLatin1String(name));
    makeFolder(QStringLiteral("internal/z"));
    makeFolder(QStringLiteral("internal/y2"));
    makeFolder(QStringLiteral("internal/y10"));
    // Setting the folder fills the list at once, without a call of refresh(). Numbers count as
    // numbers: y2 comes before y10, where plain character order would put y10 first.
    model.setDirectory(path(QStringLiteral("internal")));
    // "a09" and "a9" compare equal in the natural order; both are listed.
    EXPECT_EQ(rows(model), QStringLiteral("y2:d y10:d z:d a09:f a9:f a10:f b:f"));
}

TEST_F(FileBrowserModelTest, PatternsMatchFilesWithoutCaseAndKeepEveryFolder)
{
    // A pattern must match the whole name: "A.LDX" fits "*.ldx" despite its case, while
    // "d.ldx.txt" does not, because more follows the suffix.
    for (const char *name : {"internal/A.LDX", "internal/b.ldxz", "internal/c.txt", "internal/d.ldx.txt"})
        makeFile(QLatin1String(name));
    makeFolder(QStringLiteral("internal/sub"));
    model.setDirectory(path(QStringLiteral("internal")));
    // New patterns apply to the folder already listed, with no second setDirectory().
    model.setNameFilters({QStringLiteral("*.ldx"), QStringLiteral("*.ldxz")});
    EXPECT_EQ(rows(model), QStringLiteral("sub:d A.LDX:f b.ldxz:f"));
    // An empty pattern list means no filtering, so the two files dropped before come back.
    model.setNameFilters({});
    EXPECT_EQ(rows(model), QStringLiteral("sub:d A.LDX:f b.ldxz:f c.txt:f d.ldx.txt:f"));
}

TEST_F(FileBrowserModelTest, AMissingFolderListsNothing)
{
    model.setDirectory(path(QStringLiteral("gone")));
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(FileBrowserModelTest, TheListOfDrivesShowsEachMediumAsUsb)
{
    // The empty path stands for the list of drives rather than for a folder.
    model.setDirectory(QString());
    EXPECT_EQ(model.rowCount(), 0) << "no medium present";
    DiskNotification::diskChanged(QStringLiteral("sdb1"), true);
    DiskNotification::diskChanged(QStringLiteral("sdc1"), true);
    // A name that is no entry of the device folder is never offered.
    DiskNotification::diskChanged(QStringLiteral("../sda1"), true);
    // The rows are compared after a refresh, which takes in the media reported since
    // setDirectory().
    model.refresh();
    EXPECT_EQ(rows(model), QStringLiteral("USB:u USB:u"));
    // Row 1 is sdc1, the second medium reported. Both rows show the same text "USB", so the path,
    // file name and edit text have to tell them apart.
    const QModelIndex drive = model.index(1);
    EXPECT_EQ(drive.data(FileBrowserModel::PathRole).toString(), QStringLiteral("/sdc1"));
    EXPECT_EQ(drive.data(FileBrowserModel::FileNameRole).toString(), QStringLiteral("sdc1"));
    EXPECT_EQ(drive.data(Qt::EditRole).toString(), QStringLiteral("sdc1"));
    EXPECT_FALSE(drive.data(Qt::DecorationRole).value<QIcon>().isNull());
    EXPECT_FALSE(drive.data(Qt::ToolTipRole).isValid());
    EXPECT_FALSE(model.index(2).data().isValid()) << "a row outside the list";
    EXPECT_FALSE(model.createFolder().isValid()) << "no folder at the list of drives";
    EXPECT_FALSE(model.setData(drive, QStringLiteral("x"))) << "drives are not renamed";
}

TEST_F(FileBrowserModelTest, RolesOfAFile)
{
    makeFile(QStringLiteral("internal/show.zvb"));
    model.setDirectory(path(QStringLiteral("internal")));
    const QModelIndex file = model.index(0);
    EXPECT_EQ(file.data(FileBrowserModel::PathRole).toString(), path(QStringLiteral("internal/show.zvb")));
    // Comparing with a std::string compares the characters, where two plain pointers would compare
    // addresses.
    EXPECT_EQ(file.data(FileBrowserModel::TypeRole).typeName(), std::string("FileBrowserModel::Type"));
    // Equality, not a bit test: an ordinary file must not be editable, and no further flag may
    // appear.
    EXPECT_EQ(model.flags(file), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    EXPECT_EQ(model.indexOfName(QStringLiteral("show.zvb")), file);
    // The lookup takes the whole name with its extension; "show" finds no row and gives an invalid
    // index.
    EXPECT_FALSE(model.indexOfName(QStringLiteral("show")).isValid());
}

TEST_F(FileBrowserModelTest, ANewFolderTakesTheFirstFreeNameAndIsEditableUntilItsFirstEdit)
{
    // A folder holds the plain name and a file holds number 2. Files count as taken too, so the
    // first free name is "New Folder 3".
    makeFolder(QStringLiteral("internal/New Folder"));
    makeFile(QStringLiteral("internal/New Folder 2"));
    model.setDirectory(path(QStringLiteral("internal")));
    const QModelIndex created = model.createFolder();
    ASSERT_TRUE(created.isValid());
    EXPECT_EQ(created.data().toString(), QStringLiteral("New Folder 3"));
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("internal/New Folder 3"))).isDir());
    // The new folder is sorted in among the folders, ahead of the file "New Folder 2", and it
    // alone carries the editable mark.
    EXPECT_EQ(rows(model), QStringLiteral("New Folder:d New Folder 3:d* New Folder 2:f"));
    // A refused edit ends the editable state too.
    EXPECT_FALSE(model.setData(created, QStringLiteral("New Folder")));
    EXPECT_EQ(rows(model), QStringLiteral("New Folder:d New Folder 3:d New Folder 2:f"));
}

TEST_F(FileBrowserModelTest, ANewFolderInAFolderThatCannotBeWrittenIsRefused)
{
    // A folder that does not exist refuses the new one for root as well, whom permission bits
    // would not stop.
    model.setDirectory(path(QStringLiteral("gone")));
    EXPECT_FALSE(model.createFolder().isValid());
}

TEST_F(FileBrowserModelTest, RenamesAreCleanedAndStayInTheFolder)
{
    // Leading dots are dropped, and ":" and "/" become "_": "../../escape" loses its first two
    // dots and ends as "_.._escape". Names made of dots alone leave nothing and are refused like
    // the empty one; "taken" is refused because that file exists.
    const struct
    {
        const char *typed;
        bool renamed;
        const char *name; // on disk afterwards
    } cases[] = {
        {"a:b", true, "a_b"},  {".hidden", true, "hidden"}, {"x/y", true, "x_y"}, {"../../escape", true, "_.._escape"},
        {"..a", true, "a"},    {"taken", false, "old"},     {"", false, "old"},   {"..", false, "old"},
        {"...", false, "old"}, {"....", false, "old"},      {".", false, "old"},
    };
    for (const auto &test : cases) {
        // Each case starts from a fresh folder, since an earlier rename has moved "old" away and
        // left its new name behind.
        QDir(path(QStringLiteral("internal"))).removeRecursively();
        makeFolder(QStringLiteral("internal"));
        makeFile(QStringLiteral("internal/old"), "old");
        makeFile(QStringLiteral("internal/taken"), "taken");
        // The path is the same on each pass, yet the folder must be read again: after the first
        // case the list still holds "a_b" where "old" is needed.
        model.setDirectory(path(QStringLiteral("internal")));
        const QModelIndex old = model.indexOfName(QStringLiteral("old"));
        // Created after the listing, so it counts the signals of the rename alone.
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        EXPECT_EQ(model.setData(old, QString::fromUtf8(test.typed)), test.renamed) << test.typed;
        // The index taken before the rename still points at the file: the row keeps its place even
        // for "x_y", which would sort after "taken".
        EXPECT_EQ(old.data().toString(), QString::fromUtf8(test.name)) << test.typed;
        EXPECT_EQ(changed.size(), test.renamed ? 1 : 0) << test.typed;
        QFile moved(path(QStringLiteral("internal/") + QString::fromUtf8(test.name)));
        EXPECT_TRUE(moved.open(QIODevice::ReadOnly)) << test.typed;
        // The bytes show that the file itself was moved, not a new one made under the name.
        EXPECT_EQ(moved.readAll(), QByteArray("old")) << test.typed;
        // The root holds just the folders "internal" and "usb"; any other entry listed here would
        // have come from a rename.
        EXPECT_EQ(QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  QStringList({QStringLiteral("internal"), QStringLiteral("usb")}))
            << test.typed << ": nothing lands outside the folder";
    }
}

TEST_F(FileBrowserModelTest, OtherRolesAreNotEdits)
{
    makeFile(QStringLiteral("internal/old"));
    model.setDirectory(path(QStringLiteral("internal")));
    // Renaming goes through the edit role, the default of setData(); a display text is refused and
    // the disk stays as it was.
    EXPECT_FALSE(model.setData(model.index(0), QStringLiteral("new"), Qt::DisplayRole));
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("internal/old"))));
}

TEST(ZentavoFileIconProvider, GivesTheApplicationsIconsByCaseSensitiveSuffix)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const ZentavoFileIconProvider provider;
    // Both helpers convert to one pixel format, because images of different formats do not compare
    // equal even when they look the same.
    const auto pictureOf = [](const QIcon &icon) {
        return icon.pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    };
    const auto resource = [](const char *name) {
        return QImage(QStringLiteral(":/file_icons/") + QLatin1String(name))
            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    };
    const struct
    {
        const char *file;
        const char *picture; // empty: the platform's icon
    } cases[] = {
        {"show.zvb", "project_file_32x32.png"},
        {"unit.fw", "firmware_file_32x32.png"},
        {"pack.ldx", "fixture_pack_file_32x32.png"},
        {"pack.ldxz", "fixture_pack_file_32x32.png"},
        {"SHOW.ZVB", ""},
        {"notes.txt", ""},
    };
    for (const auto &test : cases) {
        // An empty file is enough, as the icon follows from the name's suffix and not from the
        // content.
        const QString filePath = QDir(folder.path()).filePath(QLatin1String(test.file));
        QFile file(filePath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        const QImage shown = pictureOf(provider.icon(QFileInfo(filePath)));
        if (*test.picture) {
            EXPECT_EQ(shown, resource(test.picture)) << test.file;
        } else {
            // The platform's icon differs between systems, so the test checks just that it is none
            // of the application's three file pictures.
            for (const char *own : {"project_file_32x32.png", "firmware_file_32x32.png", "fixture_pack_file_32x32.png"})
                EXPECT_NE(shown, resource(own)) << test.file;
        }
    }
    // Asking by path and asking by icon type must lead to the same pictures. The root path "/"
    // counts as a drive, not as a folder.
    EXPECT_EQ(pictureOf(provider.icon(QFileInfo(folder.path()))), resource("folder_closed_32x32.png"));
    EXPECT_EQ(pictureOf(provider.icon(QFileInfo(QStringLiteral("/")))), resource("usb_drive_32x32.png"));
    EXPECT_EQ(pictureOf(provider.icon(QFileIconProvider::Drive)), resource("usb_drive_32x32.png"));
    EXPECT_EQ(pictureOf(provider.icon(QFileIconProvider::Folder)), resource("folder_closed_32x32.png"));
}

} // namespace file_browser_model_test
