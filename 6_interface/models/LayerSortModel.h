#pragma once
// The layers in stacking order, top first: sorted on column 0, descending by the committed
// layers' order values, re-sorted as the layers change. A row whose layer cannot be read (or an
// invalid index) counts as lower than every layer, so such rows sit at the bottom and the order
// stays a strict weak ordering. Main thread only.

#include <QSortFilterProxyModel>

class LayerSortModel : public QSortFilterProxyModel
{
public:
    explicit LayerSortModel(QObject *parent = nullptr);

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
};
