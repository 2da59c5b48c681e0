#pragma once
// The limits a rectangle editor keeps a rectangle within: the smallest and largest left, top,
// width and height, and the clamping of a rectangle to them. The canvas's constrainers
// (widgets/canvas/RectConstrainers.h) derive from it. Main thread only.

#include "vortan_widgets/Edges.h"

#include <QObject>
#include <QRect>

class RectConstrainer : public QObject
{
    Q_OBJECT

public:
    explicit RectConstrainer(QObject *parent = nullptr) : QObject(parent) { }

public slots:
    virtual int minimumX() = 0;
    virtual int maximumX() = 0;
    virtual int minimumY() = 0;
    virtual int maximumY() = 0;
    virtual int minimumWidth() = 0;
    virtual int maximumWidth() = 0;
    virtual int minimumHeight() = 0;
    virtual int maximumHeight() = 0;
    // Clamps the rectangle in place; `edges` are the edges being edited. Returns them together
    // with the edges it moved.
    virtual Vortan::Edges constrain(QRect &rect, Vortan::Edges edges) = 0;

signals:
    // The limits changed.
    void constraintsChanged();
};
