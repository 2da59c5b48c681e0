/*
 * Feeds small item models to writeModelAsCsv and checks the text that comes out. One test compares
 * in-memory output with literal strings for several hidden-column sets and for the vertical
 * orientation, and another gives the writer a device that refuses writes. The last writes a real
 * file with commas, quotes, line breaks and a non-ASCII letter, compares it with a stored file and
 * then has Python parse it back into cells. The table exportedCells supplies both the model and
 * the expected cells, so changing it also means changing the stored file.
 */
#include "vortan_widgets/ModelCsvWriter.h"

#include "testing/PythonCsv.h"

#include <QAbstractItemModelTester>
#include <QBuffer>
#include <QFile>
#include <QJsonArray>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Two rows under the header "Time", "Level", "Message"; the message cells hold a comma and a quote.
std::unique_ptr<QStandardItemModel> logLikeModel()
{
    auto model = std::make_unique<QStandardItemModel>(2, 3);
    model->setHorizontalHeaderLabels({QStringLiteral("Time"), QStringLiteral("Level"), QStringLiteral("Message")});
    const char *cells[2][3] = {{"10:00", "Info", "started, all well"}, {"10:01", "Error", "said \"no\""}};
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 3; ++column)
            model->setItem(row, column, new QStandardItem(QString::fromUtf8(cells[row][column])));
    return model;
}

// The position in the list is the column number and true means hidden, so {false, true, false}
// hides column 1 of three.
QBitArray bits(std::initializer_list<bool> values)
{
    QBitArray array(int(values.size()));
    int index = 0;
    for (bool value : values)
        array.setBit(index++, value);
    return array;
}

} // namespace

TEST(ModelCsvWriterTest, WritesTheWrittenColumnsOfEveryRow)
{
    struct Case
    {
        const char *name;
        Qt::Orientation orientation;
        QBitArray hidden;
        const char *expected;
    };
    // A written column is followed by a comma unless it is the model's last column, whatever is
    // hidden after it. Hiding column 1 of 3 therefore gives "Time,Message", while hiding column 2
    // leaves "Time,Level,".
    const Case cases[] = {
        {"all columns",
         Qt::Horizontal,
         {},
         "Time,Level,Message\n10:00,Info,\"started, all well\"\n10:01,Error,\"said \"\"no\"\"\"\n"},
        {"middle hidden", Qt::Horizontal, bits({false, true, false}),
         "Time,Message\n10:00,\"started, all well\"\n10:01,\"said \"\"no\"\"\"\n"},
        // The last written column is not the model's last, so its comma stays.
        {"last hidden", Qt::Horizontal, bits({false, false, true}), "Time,Level,\n10:00,Info,\n10:01,Error,\n"},
        // Columns at or beyond a non-empty set's size are not written.
        {"short set", Qt::Horizontal, bits({false}), "Time,\n10:00,\n10:01,\n"},
        {"vertical", Qt::Vertical, {}, ""},
    };
    const auto model = logLikeModel();
    for (const Case &c : cases) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        // The vertical case must also return true: having nothing to write does not count as a
        // failure.
        EXPECT_TRUE(writeModelAsCsv(&buffer, model.get(), c.orientation, c.hidden, Qt::DisplayRole)) << c.name;
        EXPECT_EQ(buffer.data().toStdString(), std::string(c.expected)) << c.name;
    }
}

TEST(ModelCsvWriterTest, AFailedWriteIsReported)
{
    const auto model = logLikeModel();
    QBuffer buffer;
    // A buffer opened only for reading refuses writes, which stands in for a full or broken disk.
    buffer.open(QIODevice::ReadOnly);
    EXPECT_FALSE(writeModelAsCsv(&buffer, model.get(), Qt::Horizontal, {}, Qt::DisplayRole));
}

namespace {

// The cells a reader of the file must get back: the header and four rows, with the hidden
// column left out.
const std::vector<std::vector<const char *>> exportedCells = {
    {"Name", "Address", "Note, free text"},   {"Panel 1", "10.0.0.1", "plain"},
    {"Wall, left", "10.0.0.2", "say \"hi\""}, {"Log", "10.0.0.3", "line one\nline two"},
    {"B\u00fcro", "10.0.0.4", "a\r\nb"},
};

// Four columns, the second ("Hidden") hidden by the export.
std::unique_ptr<QStandardItemModel> deviceLikeModel()
{
    // Entry 0 of exportedCells is the header, so its five entries make four model rows.
    auto model = std::make_unique<QStandardItemModel>(int(exportedCells.size()) - 1, 4);
    const auto text = [](const char *utf8) { return QString::fromUtf8(utf8); };
    model->setHorizontalHeaderLabels(
        {text(exportedCells[0][0]), QStringLiteral("Hidden"), text(exportedCells[0][1]), text(exportedCells[0][2])});
    for (int row = 0; row + 1 < int(exportedCells.size()); ++row) {
        const auto &cells = exportedCells[size_t(row) + 1];
        model->setItem(row, 0, new QStandardItem(text(cells[0])));
        // The hidden cells hold a comma and quotes too, so a leak would change the row's text and
        // its cell count.
        model->setItem(row, 1, new QStandardItem(QStringLiteral("secret, \"%1\"").arg(row)));
        model->setItem(row, 2, new QStandardItem(text(cells[1])));
        model->setItem(row, 3, new QStandardItem(text(cells[2])));
    }
    return model;
}

} // namespace

TEST(ModelCsvWriterTest, GoldenFileReadsBackWithPythonsCsvModule)
{
    const auto model = deviceLikeModel();
    // The tester checks the model's own consistency and aborts on a breach, so a later mismatch
    // cannot come from a malformed model.
    QAbstractItemModelTester tester(model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("devices.csv"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(
        writeModelAsCsv(&file, model.get(), Qt::Horizontal, bits({false, true, false, false}), Qt::DisplayRole));
    // Closing flushes the buffered bytes; without it the second handle on the same path could read
    // a shorter file.
    file.close();

    QFile written(path);
    // The path is relative, so the test has to run from the directory that holds data.
    QFile golden(QStringLiteral("data/model_export.csv"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << "data/model_export.csv beside the test";
    // Neither file is opened in text mode, so line endings are compared as they are stored,
    // including the "\r\n" inside the last cell.
    EXPECT_EQ(written.readAll().toStdString(), golden.readAll().toStdString());

    const testing_support::CsvReadBack read = testing_support::readCsvWithPython(path);
    // The skip comes after the stored-file comparison, so that check still counts on a machine
    // where Python cannot be used.
    if (!read.available)
        GTEST_SKIP() << read.error.toStdString();
    ASSERT_TRUE(read.error.isEmpty()) << read.error.toStdString();
    const QJsonArray rows = read.rows;
    ASSERT_EQ(rows.size(), int(exportedCells.size()));
    for (int row = 0; row < rows.size(); ++row) {
        const QJsonArray cells = rows.at(row).toArray();
        const auto &expected = exportedCells[size_t(row)];
        // The lengths must match before the loop below uses the column to index the expected row.
        ASSERT_EQ(cells.size(), int(expected.size())) << "row " << row;
        for (int column = 0; column < cells.size(); ++column)
            EXPECT_EQ(cells.at(column).toString(), QString::fromUtf8(expected[size_t(column)]))
                << "row " << row << ", column " << column;
    }
}
