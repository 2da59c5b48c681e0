// The CSV export of the online devices table over a small table model in a sort and filter proxy
// shown in a table view: the shown columns in model order, the proxy's rows in its order, the
// export texts, quoting and formula-safe texts read back by Python's csv module, the boxes that
// tell the outcome (a full disk on a small tmpfs when run as root), and the save dialog answered
// as a user does, with the settings store in a temporary folder.
#include "widgets/devices/DiscoveredDevicesExport.h"

#include "FileBrowserTesting.h"
#include "SettingsStore.h"
#include "appengine/dialogs/MessageBoxes.h"
#include "models/PanelModel.h"
#include "testing/Bytes.h"
#include "testing/PrivateTmpfs.h"
#include "testing/PythonCsv.h"

#include <QHeaderView>
#include <QJsonArray>
#include <QLocale>
#include <QRegularExpression>
#include <QSettings>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>

#include <gtest/gtest.h>

#include <vector>

namespace discovered_devices_export_test {

// Runs the export of a table against a three-row model behind a sort and filter proxy, then
// compares the written bytes, the returned outcome and the message boxes with what is expected.
// The fixture puts a recording object in the place of real boxes, so a test reads what the user
// would have been told. Hidden columns come from the view's header, while row order and filtering
// come from the proxy, and both are handed to the export. Cases that share one fixture also share
// its header, proxy and recorded boxes, so the loop over them sets these anew before it saves.
constexpr int exportRole = ItemModels::PanelModel::ExportTextRole;

// Records every box and answers its default button.
class RecordedBoxes : public MessageBoxes
{
public:
    struct Box
    {
        Kind kind;
        QString title;
        QString text;
    };
    QMessageBox::StandardButton show(Kind kind, QWidget *, const QString &title, const QString &text,
                                     QMessageBox::StandardButtons buttons,
                                     QMessageBox::StandardButton defaultButton) override
    {
        boxes.push_back({kind, title, text});
        // Returns at once instead of opening a modal box, which would hold up the test until
        // somebody answered it.
        return defaultAnswer(buttons, defaultButton);
    }
    std::vector<Box> boxes;
};

// The file is read without text mode, so line ends are compared byte for byte. The marker for a
// file that cannot be opened keeps it apart from an empty file.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("(no file)");
    return file.readAll();
}

// Devices with their export texts; the display texts differ, so that a file of display texts
// shows.
class DevicesTable : public file_browser_testing::BrowserTree
{
protected:
    void SetUp() override
    {
        // The stores are redirected before anything else, so that the remove below works on the
        // temporary settings. Removing the group also drops a folder remembered by an earlier test
        // of the same process.
        appengine_testing::useTemporarySettingsStores();
        BrowserTree::SetUp();
        QSettings().remove(QStringLiteral("File"));
        MessageBoxes::install(&boxes);
        // The third heading holds a comma, so the header line needs quoting just as the data does.
        model.setHorizontalHeaderLabels({"Port", "Address", "Type, kind", "Name", "Progress", "Factory Firmware"});
        addRow({"1", "10", "Tile, 500", "Left", "45%", "1.0"});
        // The name begins like a formula; the next row has quotes in its name and an empty
        // progress text.
        addRow({"2", "11", "Tile", "=1+1", "Rebooting", "1.0"});
        addRow({"1", "12", "Strip", "Top \"A\"", "", "1.1"});
        proxy.setSourceModel(&model);
        view.setModel(&proxy);
    }
    void TearDown() override
    {
        // The installed pointer leads to a member of this fixture, so it has to be taken out
        // before the fixture is destroyed.
        MessageBoxes::install(nullptr);
        BrowserTree::TearDown();
    }

    // Gives each cell two texts: "Left" is displayed as "shown Left" and exported as "Left". The
    // proxy filters and sorts on the display text by default, so a filter has to use the prefixed
    // form.
    void addRow(const QStringList &texts)
    {
        QList<QStandardItem *> items;
        for (const QString &text : texts) {
            auto *item = new QStandardItem(QStringLiteral("shown ") + text);
            item->setData(text, exportRole);
            items.push_back(item);
        }
        // The model takes ownership of the items here.
        model.appendRow(items);
    }
    QHeaderView &header() { return *view.horizontalHeader(); }

    RecordedBoxes boxes;
    // Model, proxy and view are declared in this order so that they are destroyed in reverse, each
    // user before the object it reads from.
    QStandardItemModel model;
    QSortFilterProxyModel proxy;
    QTableView view;
};

TEST_F(DevicesTable, WritesTheShownColumnsAndRowsAsTheTableShowsThem)
{
    const struct
    {
        const char *name;
        // Model columns counted from 0, not places on screen.
        std::vector<int> hidden;
        int movedFrom, movedTo; // a section dragged on screen, -1 for none
        const char *filter; // on the "Port" column
        int sortColumn; // -1 for the model's order
        // A hidden column in the middle leaves no gap, but a hidden last column leaves the
        // separator before it. With columns 1 and 5 hidden, the header line is four names followed
        // by a comma, and the data lines end in the same way.
        const char *expected;
    } cases[] = {
        {"every column in the model's order",
         {},
         -1,
         -1,
         "",
         -1,
         "Port,Address,\"Type, kind\",Name,Progress,Factory Firmware\n"
         "1,10,\"Tile, 500\",Left,45%,1.0\n"
         "2,11,Tile,'=1+1,Rebooting,1.0\n"
         "1,12,Strip,\"Top \"\"A\"\"\",,1.1\n"},
        {"sorted on a hidden column, the last column hidden",
         {1, 5},
         -1,
         -1,
         "",
         1,
         "Port,\"Type, kind\",Name,Progress,\n"
         "1,Strip,\"Top \"\"A\"\"\",,\n"
         "2,Tile,'=1+1,Rebooting,\n"
         "1,\"Tile, 500\",Left,45%,\n"},
        {"columns moved on screen stay in the model's order",
         {1, 2, 3, 5},
         4,
         0,
         "",
         -1,
         "Port,Progress,\n"
         "1,45%,\n"
         "2,Rebooting,\n"
         "1,,\n"},
        {"a filter that lets one row through",
         {},
         -1,
         -1,
         "2",
         -1,
         "Port,Address,\"Type, kind\",Name,Progress,Factory Firmware\n"
         "2,11,Tile,'=1+1,Rebooting,1.0\n"},
        {"a filter that lets no row through",
         {},
         -1,
         -1,
         "9",
         -1,
         "Port,Address,\"Type, kind\",Name,Progress,Factory Firmware\n"},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        // The header is shared by the cases, so columns hidden by the one before are shown again
        // first.
        for (int column = 0; column < model.columnCount(); ++column) {
            header().setSectionHidden(column, false);
        }
        for (int column : test.hidden) {
            header().hideSection(column);
        }
        if (test.movedFrom >= 0) {
            // moveSection takes places on screen for both arguments, so the model column is
            // translated first. The move is not undone: the two filter cases after it run with
            // "Progress" still first on screen and still expect the model's order.
            header().moveSection(header().visualIndex(test.movedFrom), test.movedTo);
        }
        proxy.setFilterKeyColumn(0);
        // The fixed text matches anywhere in the cell: "2" becomes "shown 2" and lets through the
        // one row with that port, while "9" matches none. An empty text matches every row and so
        // clears the filter of the case before.
        proxy.setFilterFixedString(*test.filter ? QStringLiteral("shown ") + QString::fromUtf8(test.filter)
                                                : QString());
        // Column -1 puts the proxy back into the model's order. Descending on column 1 gives
        // addresses 12, 11, 10, which reverses the three rows.
        proxy.sort(test.sortColumn, Qt::DescendingOrder);

        const QString target = path(QStringLiteral("internal/devices.csv"));
        // Without this the second case would find two boxes where one is expected.
        boxes.boxes.clear();
        EXPECT_EQ(DiscoveredDevicesExport::saveAndTell(&view, target, header(), proxy),
                  DiscoveredDevicesExport::Outcome::Saved);
        // The cases write to the same path, so a match also shows that the earlier content was
        // replaced and not added to.
        EXPECT_EQ(fileBytes(target).toStdString(), std::string(test.expected));
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].kind, MessageBoxes::Kind::Information);
        EXPECT_EQ(boxes.boxes[0].title, QStringLiteral("Export Discovered Devices"));
        EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("Device data has been saved"));
    }
}

// A text that starts with =, +, - or @ gets an apostrophe in front unless the whole of it reads as
// a number. So "-5" and "+3.5e2" stay as they are, while "-2+3", a lone "-" and "-1e" with its
// unfinished exponent are marked. The same signs further inside, as in "a=b", change nothing.
TEST(DiscoveredDevicesExport, SpreadsheetSafeTexts)
{
    const struct
    {
        const char *text;
        const char *written;
    } cases[] = {
        {"", ""},          {"Left", "Left"}, {"=1+1", "'=1+1"},      {"+SUM(A1)", "'+SUM(A1)"}, {"-2+3", "'-2+3"},
        {"@cmd", "'@cmd"}, {"-", "'-"},      {"-5", "-5"},           {"+3.5e2", "+3.5e2"},      {"-.5", "-.5"},
        {"45%", "45%"},    {"a=b", "a=b"},   {"'quoted", "'quoted"}, {"-1e", "'-1e"},
    };
    for (const auto &test : cases) {
        EXPECT_EQ(DiscoveredDevicesExport::spreadsheetSafeText(QString::fromUtf8(test.text)),
                  QString::fromUtf8(test.written))
            << test.text;
    }
}

TEST(DiscoveredDevicesExport, TheProposedNameCarriesTheLocalTime)
{
    const QDateTime time(QDate(2026, 12, 14), QTime(23, 16, 37));
    const QString name = DiscoveredDevicesExport::defaultFileName(time);
    // Weekday and month depend on the system's language, so they are matched as any two words. The
    // time has dots because a colon is not allowed in file names on Windows.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Discovered Devices - \\S+ \\S+ 14 23\\.16\\.37 2026\\.csv$"))
                    .match(name)
                    .hasMatch())
        << name.toStdString();
    const QLocale::Language language = QLocale::system().language();
    // The exact name can be compared just where the day and month names are known to be English.
    if (language == QLocale::English || language == QLocale::C) {
        EXPECT_EQ(name, QStringLiteral("Discovered Devices - Mon Dec 14 23.16.37 2026.csv"));
    }
}

TEST_F(DevicesTable, PythonReadsEveryFieldBack)
{
    // These three names hold what a CSV field must quote: a comma, a quote and a line break.
    addRow({"3", "13", "Tile", "a, b", "", "1.0"});
    addRow({"3", "14", "Tile", "say \"hi\"", "", "1.0"});
    addRow({"3", "15", "Tile", "two\nlines", "", "1.0"});
    header().hideSection(5);
    const QString target = path(QStringLiteral("internal/devices.csv"));
    // save takes the hidden columns instead of the header and shows no box; 6 is the model's
    // column count.
    ASSERT_EQ(DiscoveredDevicesExport::save(target, proxy, DiscoveredDevicesExport::hiddenColumns(header(), 6)),
              DiscoveredDevicesExport::Outcome::Saved);

    const testing_support::CsvReadBack read = testing_support::readCsvWithPython(target);
    if (!read.available)
        GTEST_SKIP() << read.error.toStdString();
    ASSERT_TRUE(read.error.isEmpty()) << read.error.toStdString();
    const QJsonArray rows = read.rows;
    // Six data rows and the header make seven. A line break written without quotes would split its
    // row and raise the count.
    ASSERT_EQ(rows.size(), 1 + model.rowCount());
    // The hidden last column leaves an empty field at the end of each row, so the header's field
    // count is the measure for the others.
    const int fields = rows.at(0).toArray().size();
    for (int row = 0; row < rows.size(); ++row) {
        EXPECT_EQ(rows.at(row).toArray().size(), fields) << "row " << row;
    }
    EXPECT_EQ(rows.at(0).toArray().at(2).toString(), QStringLiteral("Type, kind"));
    // Doubled quotes are undone by the reader, but the apostrophe before the formula is part of
    // the text and comes back with it.
    const QStringList names = {"Left", "'=1+1", "Top \"A\"", "a, b", "say \"hi\"", "two\nlines"};
    for (int row = 1; row < rows.size(); ++row) {
        EXPECT_EQ(rows.at(row).toArray().at(3).toString(), names.at(row - 1)) << "row " << row;
    }
}

TEST_F(DevicesTable, AFileThatCannotBeOpenedIsTold)
{
    // The folder does not exist, so opening fails before a byte is written.
    const QString target = path(QStringLiteral("missing/devices.csv"));
    EXPECT_EQ(DiscoveredDevicesExport::saveAndTell(&view, target, header(), proxy),
              DiscoveredDevicesExport::Outcome::NotOpened);
    EXPECT_FALSE(QFile::exists(target));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    // A file that cannot be opened gives an Information box without the path; a failed write gives
    // a Critical one that names the file.
    EXPECT_EQ(boxes.boxes[0].kind, MessageBoxes::Kind::Information);
    EXPECT_EQ(boxes.boxes[0].title, QStringLiteral("Export Discovered Devices"));
    EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("Failed to save device data"));
}

TEST_F(DevicesTable, AFullDiskIsToldAndKeepsTheOldFile)
{
    SKIP_UNLESS_ROOT("mount a small tmpfs in a private mount namespace");
    const QString longText(200, QLatin1Char('x'));
    for (int row = 0; row < 2000; ++row) {
        // Each row is over 400 bytes, so 2000 rows are more than 800,000 bytes against the 65,536
        // of the mount.
        addRow({"1", QString::number(row), longText, longText, "", "1.0"});
    }
    // The body reports a failure as text, and an empty text means success.
    RUN_ON_PRIVATE_TMPFS(64 << 10, [&](const QString &mount) -> std::string {
        const QString target = mount + QStringLiteral("/devices.csv");
        QFile old(target);
        if (!old.open(QIODevice::WriteOnly) || old.write("old") != 3)
            return "could not write the old file";
        // Closed first, so that the old bytes are on the disk before the export starts.
        old.close();
        boxes.boxes.clear();
        if (DiscoveredDevicesExport::saveAndTell(&view, target, header(), proxy) !=
            DiscoveredDevicesExport::Outcome::WriteFailed)
            return "the full disk was not noticed";
        if (boxes.boxes.size() != 1 || boxes.boxes[0].kind != MessageBoxes::Kind::Critical)
            return "no critical box";
        if (boxes.boxes[0].text != QStringLiteral("Failed to save device data to ") + target)
            return "the box says: " + boxes.boxes[0].text.toStdString();
        // The old content survives just when the target is left untouched until the new file is
        // complete.
        if (fileBytes(target) != "old")
            return "the old file was not kept";
        // No partly written helper file may stay beside the target either.
        if (QDir(mount).entryList(QDir::Files) != QStringList{QStringLiteral("devices.csv")})
            return "left behind: " + QDir(mount).entryList(QDir::Files).join(' ').toStdString();
        return std::string();
    });
}

TEST_F(DevicesTable, TheExportAsksForTheFileAndRemembersTheFolder)
{
    // The remembered value is a file path, and its folder is where the dialog has to start: the
    // bare name typed below ends up in "internal".
    QSettings().setValue(QStringLiteral("File/LastPanelExport"), path(QStringLiteral("internal/old.csv")));
    const QDateTime time(QDate(2026, 12, 14), QTime(23, 16, 37));

    QString proposed;
    // The answer is arranged before the call, because the export does not return until its dialog
    // is closed. The empty name stands for cancelling.
    file_browser_testing::typeSaveName(QString(), &proposed);
    DiscoveredDevicesExport::exportDiscoveredDevices(&view, header(), proxy, time);
    EXPECT_EQ(proposed, DiscoveredDevicesExport::defaultFileName(time));
    EXPECT_TRUE(boxes.boxes.empty()) << "a cancelled dialog shows nothing";
    EXPECT_TRUE(QDir(path(QStringLiteral("internal"))).entryList(QDir::Files).isEmpty());

    header().hideSection(5);
    // Typed without a suffix; the file is expected as "devices.csv".
    file_browser_testing::typeSaveName(QStringLiteral("devices"), &proposed);
    DiscoveredDevicesExport::exportDiscoveredDevices(&view, header(), proxy, time);
    const QString target = path(QStringLiteral("internal/devices.csv"));
    EXPECT_EQ(fileBytes(target).split('\n').value(0), QByteArray("Port,Address,\"Type, kind\",Name,Progress,"));
    EXPECT_EQ(QSettings().value(QStringLiteral("File/LastPanelExport")).toString(), target);
    // The cancelled run added no box, so the single one belongs to the second run.
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("Device data has been saved"));
}

} // namespace discovered_devices_export_test
