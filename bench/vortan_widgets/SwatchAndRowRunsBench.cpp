// Two costs of views that paint many swatches and models that change scattered rows: a
// checkerboard brush taken from the shared texture cache beside one whose texture is drawn each
// time (what every swatch paid before the cache), and the dataChanged signals of 504 changed rows
// of 1000 in 63 runs sent once per run beside once per row.
#include "vortan_widgets/CheckerboardBrush.h"

#include "os/util/ModelHelper.h"

#include <QAbstractTableModel>
#include <QPainter>
#include <QPixmap>

#include <benchmark/benchmark.h>

namespace {

void BM_CheckerboardFromCache(benchmark::State &state)
{
    // A swatch somewhere on screen keeps the texture in the cache, as a shown view does.
    const CheckerboardBrush held(10);
    for (auto _ : state) {
        const CheckerboardBrush brush(10);
        benchmark::DoNotOptimize(brush.texture().cacheKey());
    }
}

void BM_CheckerboardDrawnEachTime(benchmark::State &state)
{
    for (auto _ : state) {
        QPixmap pixmap(20, 20);
        pixmap.fill(QColor(128, 128, 128));
        QPainter painter(&pixmap);
        painter.fillRect(0, 0, 10, 10, QColor(192, 192, 192));
        painter.fillRect(10, 10, 10, 10, QColor(192, 192, 192));
        painter.end();
        const QBrush brush(pixmap);
        benchmark::DoNotOptimize(brush.texture().cacheKey());
    }
}

// 1000 rows of 4 columns; a connected receiver counts the signals, as a view would take them.
class RowsModel : public QAbstractTableModel, public ModelHelper
{
public:
    int rowCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : 1000; }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : 4; }
    QVariant data(const QModelIndex &, int) const override { return QVariant(); }

protected:
    void emitDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight) override
    {
        emit dataChanged(topLeft, bottomRight);
    }
};

// Runs of 8 rows every 16 rows, from row 0 (504 rows in 63 runs).
Bitvector changedRows()
{
    Bitvector rows(1000);
    for (uint32_t start = 0; start < 1000; start += 16)
        for (uint32_t row = start; row < start + 8 && row < 1000; ++row)
            rows.set(row);
    return rows;
}

void BM_ChangedRowsInRuns(benchmark::State &state)
{
    RowsModel model;
    int received = 0;
    QObject::connect(&model, &QAbstractItemModel::dataChanged, [&received] { ++received; });
    const Bitvector rows = changedRows();
    for (auto _ : state)
        model.emitBatchedDataChanged(model, rows, -1, -1);
    state.counters["rows"] = double(rows.count());
    state.counters["signals"] = double(received) / double(state.iterations());
}

void BM_ChangedRowsOneByOne(benchmark::State &state)
{
    RowsModel model;
    int received = 0;
    QObject::connect(&model, &QAbstractItemModel::dataChanged, [&received] { ++received; });
    const Bitvector rows = changedRows();
    for (auto _ : state)
        for (uint32_t row : rows)
            emit model.dataChanged(model.index(int(row), 0), model.index(int(row), 3));
    state.counters["rows"] = double(rows.count());
    state.counters["signals"] = double(received) / double(state.iterations());
}

BENCHMARK(BM_CheckerboardFromCache);
BENCHMARK(BM_CheckerboardDrawnEachTime);
BENCHMARK(BM_ChangedRowsInRuns);
BENCHMARK(BM_ChangedRowsOneByOne);

} // namespace
