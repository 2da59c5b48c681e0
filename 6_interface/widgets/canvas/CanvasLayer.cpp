#include "widgets/canvas/CanvasLayer.h"

CanvasLayer::CanvasLayer(quint32 layerId, QGraphicsItem *parent) : QGraphicsItem(parent), m_layerId(layerId)
{
    // The children paint; the layer item itself is never drawn.
    setFlag(ItemHasNoContents);
}

CanvasLayer::~CanvasLayer() = default;

void CanvasLayer::paint(QPainter *, const QStyleOptionGraphicsItem *, QWidget *) { }
