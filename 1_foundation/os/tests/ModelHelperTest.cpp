// The runs of a row set as model ranges: the indexes that forModelIndexes hands over and the
// dataChanged signals of emitBatchedDataChanged, both as short strings, on a table model checked
// by QAbstractItemModelTester.
#include "os/util/ModelHelper.h"

#include <QAbstractItemModelTester>
#include <QAbstractTableModel>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Ten rows of three columns whose cells show their row and column.
class RunsModel : public QAbstractTableModel, public ModelHelper
{
public:
    // A valid parent has no rows, so the model is a flat table and not a tree, as
    // QAbstractItemModelTester expects of one.
    int rowCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : 10; }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : 3; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return QVariant();
        // Row 4, column 2 reads 42; with three columns no two cells share a value.
        return index.row() * 10 + index.column();
    }

protected:
    // ModelHelper's hook for the signal: emitBatchedDataChanged reaches dataChanged through this
    // override, where the spy picks it up.
    void emitDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight) override
    {
        emit dataChanged(topLeft, bottomRight);
    }
};

// Both corners are inclusive. Nothing separates one range from the next, so comparing the joined
// text also checks the number and order of the runs.
std::string rangeText(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    return "(" + std::to_string(topLeft.row()) + "," + std::to_string(topLeft.column()) + ")-(" +
        std::to_string(bottomRight.row()) + "," + std::to_string(bottomRight.column()) + ")";
}

// Each row must be below size, since the bit vector is created with exactly that many bits.
Bitvector rowSet(size_t size, std::initializer_list<uint32_t> rows)
{
    Bitvector bits(size);
    for (uint32_t row : rows)
        bits.set(row);
    return bits;
}

struct RangeCase
{
    const char *name;
    Bitvector rows;
    // -1 here means from column 0, and -1 in lastColumn means up to the model's last column: 1 and
    // -1 give columns 1 to 2.
    int firstColumn;
    int lastColumn;
    std::string ranges;
};

const std::vector<RangeCase> &rangeCases()
{
    // The sets have ten bits to match the model's ten rows. The last case has no bits at all and,
    // like a set with none set, must give no range.
    static const std::vector<RangeCase> cases = {
        {"a run and a single row, every column", rowSet(10, {2, 3, 4, 7}), -1, -1, "(2,0)-(4,2)(7,0)-(7,2)"},
        {"one column", rowSet(10, {2, 3, 4, 7}), 1, 1, "(2,1)-(4,1)(7,1)-(7,1)"},
        {"from a column to the last", rowSet(10, {0, 9}), 1, -1, "(0,1)-(0,2)(9,1)-(9,2)"},
        {"every row", rowSet(10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}), -1, -1, "(0,0)-(9,2)"},
        {"no bit set", Bitvector(10), -1, -1, ""},
        {"empty set", Bitvector(), -1, -1, ""},
    };
    return cases;
}

TEST(ModelRowRuns, ForModelIndexesGivesOneRangePerRun)
{
    RunsModel model;
    // In Fatal mode a broken model rule ends the test program at once. Declared after the model,
    // the tester is destroyed before it.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    for (const RangeCase &c : rangeCases()) {
        std::string ranges;
        Vortan::forModelIndexes(&model, c.rows, c.firstColumn, c.lastColumn,
                                [&](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                                    EXPECT_EQ(topLeft.model(), &model);
                                    ranges += rangeText(topLeft, bottomRight);
                                });
        EXPECT_EQ(ranges, c.ranges) << c.name;
    }
}

TEST(ModelRowRuns, EmitBatchedDataChangedSignalsOncePerRun)
{
    RunsModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy spy(&model, &QAbstractItemModel::dataChanged);
    for (const RangeCase &c : rangeCases()) {
        // One spy serves every case, so signals left from the previous case would otherwise be
        // added to this one's text.
        spy.clear();
        model.emitBatchedDataChanged(model, c.rows, c.firstColumn, c.lastColumn);
        std::string ranges;
        // Arguments 0 and 1 of dataChanged are the two corners; the roles that follow are not
        // compared.
        for (const QList<QVariant> &signal : spy)
            ranges += rangeText(signal.at(0).toModelIndex(), signal.at(1).toModelIndex());
        EXPECT_EQ(ranges, c.ranges) << c.name;
    }
}

TEST(ModelRowRuns, AnEmptyCallbackThrowsAtTheFirstRun)
{
    RunsModel model;
    const std::function<void(const QModelIndex &, const QModelIndex &)> none;
    // No bit is set, so the empty function is never called and nothing is thrown.
    EXPECT_NO_THROW(Vortan::forModelIndexes(&model, Bitvector(10), -1, -1, none));
    EXPECT_THROW(Vortan::forModelIndexes(&model, rowSet(10, {4}), -1, -1, none), std::bad_function_call);
}

} // namespace
