#pragma once
// The list behind the canvas size choosers: one row per canvas capacity preset of the platform, in
// its order, and, when the platform allows custom canvases (feature 0x2000), a last "Custom..."
// row ("Custom/Ultra Low Latency..." with ultra low latency). A preset row carries its
// CanvasCapacity in CapacityRole; the custom row has none there, which is how a chooser tells it
// apart. The model keeps no rows: every call asks the platform definition, which must outlive it.
// Main thread.

#include <QAbstractItemModel>

class PlatformDefinition;

namespace ItemModels {

class CanvasCapacityModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    static constexpr int CapacityRole = Qt::UserRole;
    // The platform feature that adds the custom row.
    static constexpr quint64 CustomCapacityFeature = 0x2000;

    explicit CanvasCapacityModel(const PlatformDefinition *definition, QObject *parent = nullptr);

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    const PlatformDefinition *m_definition;
};

} // namespace ItemModels
