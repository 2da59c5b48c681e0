// A shrink-wrapped list view on a shown window whose size hint is asked after each of 1,000 rows
// inserted one by one (a hint that measured the laid-out rows would lay out and walk every row
// after each insert), beside one bulk insert of the same rows and one hint (goal: the whole
// one-by-one run under 100 ms).
#include "vortan_widgets/ShrinkWrappedListView.h"

#include <QCoreApplication>
#include <QStandardItemModel>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int Rows = 1000;

QList<QStandardItem *> makeRows()
{
    QList<QStandardItem *> rows;
    for (int row = 0; row < Rows; ++row)
        rows.append(new QStandardItem(QStringLiteral("Layer %1").arg(row)));
    return rows;
}

// An empty model in a shown view, as a panel holds it.
struct ShownList
{
    ShownList()
    {
        view.setModel(&model);
        view.show();
        QCoreApplication::processEvents();
    }

    QStandardItemModel model;
    ShrinkWrappedListView view;
};

void BM_ShrinkWrappedRowsOneByOne(benchmark::State &state)
{
    for (auto _ : state) {
        ShownList list;
        int height = 0;
        for (QStandardItem *item : makeRows()) {
            list.model.appendRow(item);
            height = list.view.sizeHint().height();
        }
        benchmark::DoNotOptimize(height);
    }
}

void BM_ShrinkWrappedRowsInBulk(benchmark::State &state)
{
    for (auto _ : state) {
        ShownList list;
        list.model.invisibleRootItem()->appendRows(makeRows());
        benchmark::DoNotOptimize(list.view.sizeHint().height());
    }
}

BENCHMARK(BM_ShrinkWrappedRowsOneByOne)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ShrinkWrappedRowsInBulk)->Unit(benchmark::kMillisecond);

} // namespace
