// The bridge's mirroring of a manager change against the selection model's own select.
//
// 20,000 rows hold the ids in reverse order; the change selects the 10,000 even ids, so the view
// gets 10,000 one-row ranges, the worst case for both. Each iteration selects and then deselects
// them again, so every iteration starts from an empty selection.

#include "appengine/object_models/ArchiveObjectModel.h"
#include "appengine/selection/SelectionModelBridge.h"

#include <QListView>

#include <benchmark/benchmark.h>

namespace {

constexpr Archive::ObjectId RowCount = 20000;
constexpr IdChangeSet::TypeId Fixtures = 2;

class ListBridge : public SelectionModelBridge
{
public:
    using SelectionModelBridge::SelectionModelBridge;

protected:
    bool acceptsType(IdChangeSet::TypeId typeId) const override { return typeId == Fixtures; }
    QModelIndex indexForId(IdChangeSet::TypeId, Archive::ObjectId objectId) const override
    {
        return ArchiveObjectModel::findRow(model(), objectId);
    }
    void selectIndex(const QModelIndex &, SelectionManager::SelectionFlags) override { }
    void beginCollect() override { }
    bool collectIndex(const QModelIndex &) override { return false; }
    void commitCollected(SelectionManager::SelectionFlags &) override { }
    void clearManagerSelection() override { }
};

void fill(ArchiveObjectModel &model)
{
    std::vector<ArchiveObjectModel::Row> rows;
    for (Archive::ObjectId row = 0; row < RowCount; ++row)
        rows.push_back({RowCount - 1 - row, QString(), {}});
    model.appendRows(std::move(rows));
}

IdChangeSet evenIds()
{
    IdChangeSet set;
    Bitvector &ids = set.ids(Fixtures);
    ids.resize(RowCount);
    for (Archive::ObjectId id = 0; id < RowCount; id += 2)
        ids.set(id);
    return set;
}

void BM_BridgeMirrorsIntoView(benchmark::State &state)
{
    ArchiveObjectModel model;
    fill(model);
    ListBridge bridge(&model);
    QListView view;
    view.setModel(&model);
    view.setSelectionModel(&bridge);
    const IdChangeSet changed = evenIds();
    const IdChangeSet none;
    for (auto _ : state) {
        bridge.handleSelectionChange(none, changed);
        bridge.handleSelectionChange(changed, none);
    }
    state.counters["ids"] = double(changed.ids(Fixtures).count());
}
BENCHMARK(BM_BridgeMirrorsIntoView)->Unit(benchmark::kMillisecond);

// The anchor: the same row ranges, built beforehand, selected and deselected directly.
void BM_PlainSelectIntoView(benchmark::State &state)
{
    ArchiveObjectModel model;
    fill(model);
    QItemSelectionModel selectionModel(&model);
    QListView view;
    view.setModel(&model);
    view.setSelectionModel(&selectionModel);
    QItemSelection selection;
    for (Archive::ObjectId id = 0; id < RowCount; id += 2) {
        const QModelIndex index = model.index(int(RowCount - 1 - id), 0);
        selection.prepend(QItemSelectionRange(index, index));
    }
    for (auto _ : state) {
        selectionModel.select(selection, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        selectionModel.select(selection, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    }
    state.counters["ids"] = double(selection.size());
}
BENCHMARK(BM_PlainSelectIntoView)->Unit(benchmark::kMillisecond);

} // namespace
