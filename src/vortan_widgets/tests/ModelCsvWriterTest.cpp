/*
 * Writes a small log-like model as CSV into a memory buffer and compares the whole text, header
 * line included. The cases vary the orientation and the set of hidden columns; the last test
 * passes a buffer that cannot be written to.
 */
#include "vortan_widgets/ModelCsvWriter.h"

#include <QBuffer>
#include <QStandardItemModel>

#include <gtest/gtest.h>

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

// Builds a set of hidden columns: the first value stands for column 0, and true hides the column.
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
    // The message with a comma and the one with quotes are both expected inside quotes, the inner
    // quotes doubled; the plain cells stay bare. An empty set hides nothing.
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
        // Success is expected for the vertical case too, although it writes no text.
        EXPECT_TRUE(writeModelAsCsv(&buffer, model.get(), c.orientation, c.hidden, Qt::DisplayRole)) << c.name;
        EXPECT_EQ(buffer.data().toStdString(), std::string(c.expected)) << c.name;
    }
}

TEST(ModelCsvWriterTest, AFailedWriteIsReported)
{
    const auto model = logLikeModel();
    QBuffer buffer;
    // A buffer opened only for reading refuses writes, which the function has to pass on as false.
    buffer.open(QIODevice::ReadOnly);
    EXPECT_FALSE(writeModelAsCsv(&buffer, model.get(), Qt::Horizontal, {}, Qt::DisplayRole));
}
