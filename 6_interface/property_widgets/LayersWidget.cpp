/*
 * Shows the layers model in a list and keeps the list's selection in step with the property
 * model's current layer. The constructor builds the form, gives the list its model and binds the
 * property model. From then on updatePropertyValue() turns an id into a selected row and
 * onSelectionChanged() turns the selected row into an id; a selection made by the first runs
 * through the second too and writes the same id back. onModelChanged() swaps the two layer
 * actions.
 */
#include "property_widgets/LayersWidget.h"

#include "models/LayerDelegate.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QItemSelectionModel>

LayersWidget::LayersWidget(AbstractPropertyModel *model, QAbstractItemModel *layers, QWidget *parent)
    : PropertiesWidgetContainer(parent), m_layers(layers)
{
    // layersList is null until the form is built, so this comes before any use of it.
    setContentWidget(new UiPayload<Ui::LayersWidget>(this));
    setCloseVisible(false);

    QPalette palette = layersList->palette();
    palette.setColor(QPalette::All, QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::All, QPalette::Text, Qt::white);
    layersList->setPalette(palette);
    layersList->setItemDelegate(new LayerDelegate(layersList));

    layersList->setDragEnabled(true);
    layersList->viewport()->setAcceptDrops(true);
    layersList->setDropIndicatorShown(true);
    layersList->setDragDropMode(QAbstractItemView::DragDrop);
    layersList->setSelectionMode(QAbstractItemView::SingleSelection);
    layersList->setShrinkWrapOrientations(Qt::Vertical);

    layersList->setModel(layers);
    setModel(model);

    if (layers) {
        // setModel() gives the list a new selection model, so this connection has to follow it.
        connect(layersList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                &LayersWidget::onSelectionChanged);
    }
}

LayersWidget::~LayersWidget()
{
    disconnectChildren();
}

void LayersWidget::updatePropertyValue(int id, const QVariant &value)
{
    // The QPointer reads as null once the layers model is deleted.
    if (id != CurrentLayer || !m_layers)
        return;
    const quint32 target = value.toUInt();
    const int rows = m_layers->rowCount();
    for (int row = 0; row < rows; ++row) {
        const QModelIndex index = m_layers->index(row, 0);
        if (index.data(LayerIdRole).toUInt() == target) {
            layersList->setCurrentIndex(index);
            return;
        }
    }
}

void LayersWidget::onModelChanged()
{
    // Actions of a model bound before are not this model's to offer.
    for (const QPointer<QAction> &old : {m_addAction, m_removeAction}) {
        if (old)
            removeAction(old);
    }
    m_addAction = nullptr;
    m_removeAction = nullptr;
    AbstractPropertyModel *bound = model();
    if (!bound)
        return;
    m_addAction = bound->action(AddLayerAction);
    m_removeAction = bound->action(RemoveLayerAction);
    for (QAction *action : {m_addAction.data(), m_removeAction.data()}) {
        if (action)
            addAction(action);
    }
    refreshPropertyValue(CurrentLayer);
}

void LayersWidget::onSelectionChanged(const QItemSelection &, const QItemSelection &)
{
    // Stays NoLayer when the selection is cleared, so the model hears of that too.
    quint32 id = NoLayer;
    const QModelIndexList selected = layersList->selectionModel()->selectedIndexes();
    if (selected.size() == 1)
        id = selected.first().data(LayerIdRole).toUInt();
    setModelValue(CurrentLayer, QVariant(id));
}
