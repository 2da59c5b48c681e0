/*
 * Answers a view's questions about a flat, one-column list straight from the platform definition.
 * rowCount() sets the bounds, hasIndex() in index() checks requests against them, and data() maps
 * the row back to a preset or to the optional last row. Because both count and lookup depend on
 * the same order, presets first, the two must change together.
 */
#include "models/CanvasCapacityModel.h"

#include "platform_definitions/PlatformDefinition.h"

#include <QCoreApplication>

namespace ItemModels {

CanvasCapacityModel::CanvasCapacityModel(const PlatformDefinition *definition, QObject *parent)
    : QAbstractItemModel(parent), m_definition(definition)
{ }

QModelIndex CanvasCapacityModel::index(int row, int column, const QModelIndex &parent) const
{
    // An index only for a row and column that exist, so no view reads past the list.
    return hasIndex(row, column, parent) ? createIndex(row, column) : QModelIndex();
}

QModelIndex CanvasCapacityModel::parent(const QModelIndex &) const
{
    return QModelIndex();
}

int CanvasCapacityModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_definition)
        return 0;
    const int presets = int(m_definition->canvasCapacityPresets().size());
    // With five presets and the feature bit set the count is 6, and the extra row is row 5, which
    // data() recognises by row == presets.size().
    return presets + ((m_definition->features & CustomCapacityFeature) ? 1 : 0);
}

int CanvasCapacityModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant CanvasCapacityModel::data(const QModelIndex &index, int role) const
{
    // The negative test must come before the cast to size_t below, which would turn -1 into a huge
    // row number.
    if (!index.isValid() || !m_definition || index.row() < 0)
        return QVariant();
    const std::vector<CanvasCapacityPreset> presets = m_definition->canvasCapacityPresets();
    const size_t row = size_t(index.row());
    if (row < presets.size()) {
        if (role == Qt::DisplayRole)
            return canvasCapacityPresetText(presets[row]);
        if (role == CapacityRole)
            return QVariant::fromValue(presets[row].capacity);
        return QVariant();
    }
    if (row == presets.size() && (m_definition->features & CustomCapacityFeature) && role == Qt::DisplayRole) {
        return (m_definition->features & PlatformFeature::UltraLowLatency)
            ? QCoreApplication::translate("QObject", "Custom/Ultra Low Latency...")
            : QCoreApplication::translate("QObject", "Custom...");
    }
    return QVariant();
}

} // namespace ItemModels
