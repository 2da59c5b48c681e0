#pragma once
// The chart layer of a targets model: one ColourTargetItem per target, placed, filled, outlined
// and made movable as the model says. The items are rebuilt on targetCountChanged (items beyond
// the new count deleted, missing ones created) and updated on targetDataChanged. The model is not
// owned: when it is destroyed the targets stay where they are and refuse every move until a model
// is set again; setModel(nullptr) deletes them. The layer paints nothing itself. Interface thread.

#include "vortan_widgets/ColourTargetsLayerModel.h"
#include "vortan_widgets/XYPickerLayerItem.h"

#include <QList>
#include <QObject>
#include <QPointer>

class ColourTargetItem;

class ColourTargetsLayerItem : public QObject, public XYPickerLayerItem
{
    Q_OBJECT

public:
    explicit ColourTargetsLayerItem(QGraphicsItem *parent = nullptr);

    ColourTargetsLayerModel *model() const { return m_model; }
    // Null is allowed; the model it already has changes nothing.
    void setModel(ColourTargetsLayerModel *model);

    int targetShape() const { return m_targetShape; }
    // 0 ellipse, 1 rectangle (ColourTargetItem::setShape); given to every target.
    void setTargetShape(int shape);

    const QList<ColourTargetItem *> &targets() const { return m_targets; }
    // True while the layer itself moves the targets to the model's positions.
    bool isUpdating() const { return m_updating; }

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

public slots:
    void rebuildTargets();
    void updateTargets();

private:
    QPointer<ColourTargetsLayerModel> m_model;
    int m_targetShape = 0;
    QList<ColourTargetItem *> m_targets;
    bool m_updating = false;
};
