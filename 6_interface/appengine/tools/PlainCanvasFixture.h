#pragma once
// The fixture painter's own canvas fixture item: the outline of a template's rectangle with its
// link points, used for the ghost and for the temporary items of an associated array wherever the
// canvas scene makes no items of its own. It stands for a fixture not yet created (fixture id -1).
// With the placing state (0x200) it is drawn at opacity 0.75 above every other canvas item, and
// returns to its own opacity and stacking when the state is cleared. Positioned and rotated about
// its top-left corner unless its owner moves the transform origin. Main thread.

#include "appengine/tools/AssociationCanvas.h"
#include "appengine/tools/FixturePainterProject.h"

#include <QGraphicsRectItem>

class PlainCanvasFixture : public QGraphicsRectItem, public AssociationCanvasItem
{
public:
    // The stacking value of a placed item: above every canvas item.
    static constexpr double PlacingZValue = 1e9;

    explicit PlainCanvasFixture(QGraphicsItem *parent = nullptr, qint32 layerId = -1);

    // The template shown, with the geometry the painter read for it (an empty outline when it was
    // not found or the key is invalid).
    void setTemplate(const FixTemplateKey &key, const PainterTemplate &fixtureTemplate);
    bool rearView() const { return m_rearView; }

    qint32 fixtureId() const override { return -1; }
    FixTemplateKey templateKey() const override { return m_key; }
    qint32 layerId() const override { return m_layerId; }
    qint32 state() const override { return m_state; }
    void setState(qint32 mask) override;
    void clearState(qint32 mask) override;
    QPointF linkOutPoint(quint8 linkPoint) const override;
    QPointF linkInPoint() const override;
    QGraphicsItem *graphicsItem() override { return this; }
    void setTemplateKey(const FixTemplateKey &key) override;
    qint32 templateClass() const override;
    void setRearView(bool rearView) override;

private:
    FixTemplateKey m_key;
    PainterTemplate m_template;
    qint32 m_layerId;
    qint32 m_state = 0;
    bool m_rearView = false;
    // The stacking value before the placing state was set.
    double m_restingZValue = 0.0;
};
