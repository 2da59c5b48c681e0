/*
 * Builds a one-column list of frame rates from the standard table plus at most one extra row, and
 * filters such rows by a maximum. Both models take their canvas either from the committed object
 * or from a change signal's new object, and withCanvas skips the update when the object is of
 * another type. The source model then edits its extra row, while the proxy stores a new maximum
 * and filters again. The proxy knows its source only through the value under FrameRateRole.
 */
#include "models/GenlockFrameRateModels.h"

#include "models/CommittedObjects.h"

#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/WellKnownObjects.h"

namespace ItemModels {

namespace {

// The slowest maximum the proxy uses: a slower canvas still offers every rate up to 60 Hz.
constexpr FrameRate LowestMaximum{60.0, false};

void registerFrameRateType()
{
    // The function-local static registers the type once, whichever model is constructed first.
    static const int id = qRegisterMetaType<FrameRate>("FrameRate");
    Q_UNUSED(id)
}

QStandardItem *makeItem(const FrameRate &rate)
{
    auto *item = new QStandardItem(rate.toString());
    item->setData(QVariant::fromValue(rate), GenlockFrameRateModel::FrameRateRole);
    item->setEditable(false);
    return item;
}

// Applies the object when it is a CanvasProperties; the handle keeps it alive for the call.
template<class Apply> void withCanvas(const Archive::ConstObjectPtr &object, Apply apply)
{
    if (const auto *canvas = object.as<CanvasProperties>())
        apply(*canvas);
}

} // namespace

GenlockFrameRateModel::GenlockFrameRateModel(QObject *parent) : QStandardItemModel(0, 1, parent)
{
    registerFrameRateType();
    for (const FrameRate &rate : standardFrameRates)
        appendRow(makeItem(rate));
}

void GenlockFrameRateModel::refresh()
{
    withCanvas(committedObject(canvasPropertiesRef), [this](const CanvasProperties &c) { updateCustomRow(c); });
}

void GenlockFrameRateModel::canvasPropertiesChanged(const Archive::ObjectChangeSignal &change)
{
    withCanvas(change.newObject, [this](const CanvasProperties &c) { updateCustomRow(c); });
}

void GenlockFrameRateModel::updateCustomRow(const CanvasProperties &canvas)
{
    const FrameRate rate = canvas.capacity.frameRate;
    // A standard rate already has its row, so an extra row left from an earlier canvas rate goes.
    if (std::find(standardFrameRates.begin(), standardFrameRates.end(), rate) != standardFrameRates.end()) {
        removeCustomRow();
        return;
    }
    if (!m_custom) {
        m_custom = makeItem(rate);
        // appendRow hands the item to the model, so m_custom is a plain observer from here on. The
        // row stands after the standard ones.
        appendRow(m_custom);
        return;
    }
    // Changing the existing item keeps its row, so indexes and selections on it stay valid.
    m_custom->setText(rate.toString());
    m_custom->setData(QVariant::fromValue(rate), FrameRateRole);
}

void GenlockFrameRateModel::removeCustomRow()
{
    if (!m_custom)
        return;
    // The row number must be read first, and the pointer is cleared before removeRow deletes the
    // item, so a slot running during the removal finds no dangling m_custom.
    const int row = m_custom->row();
    m_custom = nullptr;
    removeRow(row);
}

GenlockFrameRateProxyModel::GenlockFrameRateProxyModel(QObject *parent) : QSortFilterProxyModel(parent)
{
    registerFrameRateType();
    setSortRole(GenlockFrameRateModel::FrameRateRole);
    setDynamicSortFilter(true);
}

void GenlockFrameRateProxyModel::refresh()
{
    withCanvas(committedObject(canvasPropertiesRef), [this](const CanvasProperties &c) { updateMaximum(c); });
}

void GenlockFrameRateProxyModel::canvasPropertiesChanged(const Archive::ObjectChangeSignal &change)
{
    withCanvas(change.newObject, [this](const CanvasProperties &c) { updateMaximum(c); });
}

void GenlockFrameRateProxyModel::updateMaximum(const CanvasProperties &canvas)
{
    // A canvas at 24 Hz ends up with 60 Hz as its maximum, while one at 120 Hz keeps 120 Hz.
    FrameRate maximum = canvas.capacity.frameRate;
    // A rate that is not a number compares below nothing: it falls back to the lowest maximum too.
    if (!(maximum.actualRate() >= LowestMaximum.actualRate()))
        maximum = LowestMaximum;
    if (maximum == m_maximum)
        return;
    // The new maximum must be stored before the filter runs, because filterAcceptsRow reads it.
    m_maximum = maximum;
    invalidateFilter();
}

bool GenlockFrameRateProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    const QAbstractItemModel *source = sourceModel();
    if (!source)
        return false;
    const QModelIndex index = source->index(sourceRow, 0, sourceParent);
    if (index.row() < 0 || index.column() < 0 || !index.model())
        return false;
    const QVariant value = index.data(GenlockFrameRateModel::FrameRateRole);
    // A row that carries no FrameRate counts as the lowest maximum and therefore stays visible.
    FrameRate rate = LowestMaximum;
    if (value.canConvert<FrameRate>())
        rate = value.value<FrameRate>();
    return rate.actualRate() <= m_maximum.actualRate();
}

} // namespace ItemModels
