/*
 * Keeps a list of child items in step with the model, an item's place in the list being its index
 * in the model. A count change trims or extends the list at its end and then refreshes the items,
 * while a data change only refreshes them. During a refresh m_updating is set, which makes the
 * items accept their new positions without asking the model.
 */
#include "vortan_widgets/ColourTargetsLayerItem.h"

#include "vortan_widgets/ColourTargetItem.h"
#include "vortan_widgets/WatchedModel.h"

ColourTargetsLayerItem::ColourTargetsLayerItem(QGraphicsItem *parent) : XYPickerLayerItem(parent) { }

void ColourTargetsLayerItem::setModel(ColourTargetsLayerModel *model)
{
    if (!replaceWatchedModel(m_model, model, this))
        return;
    if (model) {
        connect(model, &ColourTargetsLayerModel::targetCountChanged, this, &ColourTargetsLayerItem::rebuildTargets);
        connect(model, &ColourTargetsLayerModel::targetDataChanged, this, &ColourTargetsLayerItem::updateTargets);
    }
    // Also runs for a null model, where it deletes the items.
    rebuildTargets();
}

void ColourTargetsLayerItem::setTargetShape(int shape)
{
    if (shape == m_targetShape)
        return;
    m_targetShape = shape;
    if (m_model) {
        for (ColourTargetItem *target : qAsConst(m_targets))
            target->setShape(shape);
    }
}

void ColourTargetsLayerItem::rebuildTargets()
{
    if (!m_model) {
        qDeleteAll(m_targets);
        m_targets.clear();
        return;
    }
    const int n = int(m_model->count());
    // Removing from the end leaves the other indices valid: going from 5 to 3 deletes items 4 and
    // 3.
    while (m_targets.size() > n)
        delete m_targets.takeLast();
    while (m_targets.size() < n) {
        auto *target = new ColourTargetItem(this);
        // The size before the append is the index the new item will have.
        target->setIndex(m_targets.size());
        target->setShape(m_targetShape);
        m_targets.append(target);
    }
    updateTargets();
}

void ColourTargetsLayerItem::updateTargets()
{
    if (!m_model)
        return;
    // setPos calls the item's itemChange at once, so the flag must be set around the whole loop.
    m_updating = true;
    for (int i = 0; m_model && i < m_targets.size(); ++i) {
        ColourTargetItem *target = m_targets[i];
        target->setPos(m_model->position(size_t(i)));
        target->setBrush(m_model->brush(size_t(i)));
        target->setPen(m_model->pen(size_t(i)));
        target->setFlag(QGraphicsItem::ItemIsMovable, m_model->isMovable(size_t(i)));
    }
    m_updating = false;
}

void ColourTargetsLayerItem::paint(QPainter *, const QStyleOptionGraphicsItem *, QWidget *) { }
