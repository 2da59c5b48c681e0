#pragma once
// A mix-in of item models that announce changed rows in batches: emitBatchedDataChanged calls
// the model's emitDataChanged once per run of consecutive set rows, so a model that changed
// scattered rows tells its views in as few signals as possible. A model overrides
// emitDataChanged to choose the roles it names. Vortan::forModelIndexes hands the same ranges to
// any callback. Main thread, like the model.

#include "os/util/Bitvector.h"

#include <QAbstractItemModel>
#include <QModelIndex>

#include <functional>

namespace Vortan {

// Calls fn once per run of set rows, ascending, with the run's top-left and bottom-right indexes
// under the root. Nothing when no bit is set. A first column of -1 means 0, a last column of -1
// the model's last column. An empty fn throws std::bad_function_call at the first run.
inline void forModelIndexes(const QAbstractItemModel *model, const Bitvector &rows, int firstColumn, int lastColumn,
                            const std::function<void(const QModelIndex &topLeft, const QModelIndex &bottomRight)> &fn)
{
    if (rows.none())
        return;
    const int first = firstColumn < 0 ? 0 : firstColumn;
    const int last = lastColumn < 0 ? model->columnCount() - 1 : lastColumn;
    rows.forEachRange([&](uint32_t firstRow, uint32_t lastRow) {
        fn(model->index(int(firstRow), first), model->index(int(lastRow), last));
    });
}

} // namespace Vortan

class ModelHelper
{
public:
    virtual ~ModelHelper() = default;

    // Nothing when no bit is set. A first column of -1 means 0, a last column of -1 the model's
    // last column.
    void emitBatchedDataChanged(const QAbstractItemModel &model, const Bitvector &rows, int firstColumn, int lastColumn)
    {
        Vortan::forModelIndexes(&model, rows, firstColumn, lastColumn,
                                [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                                    emitDataChanged(topLeft, bottomRight);
                                });
    }

protected:
    // Emits dataChanged from topLeft to bottomRight.
    virtual void emitDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight) = 0;
};
