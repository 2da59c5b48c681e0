#pragma once
// The fixed content of the CIE 1931 xy chromaticity chart: a dim colour background clipped to the
// spectral locus, the locus and the line of purples drawn in tints of their own colours, the grid,
// the axis labels and a rubber band that the middle mouse button draws. Scene units are
// chromaticity coordinates, x to the right and y upwards (the view mirrors y). Users add layer
// items (z-value 4) on top. Lives on the interface thread; only the background is rendered on a
// worker thread during construction, and the constructor waits for it.

#include "vortan_core/Spectrum.h"

#include <QGraphicsScene>
#include <QImage>

#include <functional>
#include <future>

class QGraphicsRectItem;

// The background image: trunc(0.8 / step) x trunc(0.9 / step) pixels, pixel (column j, row i) the
// chromaticity (j step, i step) in a quarter of its display colour around white; pixels whose
// colour falls outside 0 ... 255 stay opaque black. Any thread.
QImage renderXYPickerBackground(double step, const Spectrum &white);

// Starts work on its own thread and hands back its future; throws std::system_error when no thread
// can be started.
using BackgroundTaskStarter = std::function<std::future<QImage>(std::function<QImage()>)>;
// std::async with std::launch::async.
BackgroundTaskStarter asyncBackgroundTaskStarter();

class XYPickerScene : public QGraphicsScene
{
    Q_OBJECT
public:
    explicit XYPickerScene(QObject *parent = nullptr);
    // The same with the background's worker started by start; when start cannot start a thread the
    // background is rendered on the calling thread instead.
    XYPickerScene(const BackgroundTaskStarter &start, QObject *parent);

signals:
    // The normalised rectangle (scene units) of a finished middle-button drag.
    void middleMouseRubberBandDrawn(QRectF rect);

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

private:
    void buildSpectralLocus(const BackgroundTaskStarter &start);

    Spectrum m_white;
    QGraphicsRectItem *m_rubberBand = nullptr;
    double m_startSceneX = 0.0;
    double m_startSceneY = 0.0;
    double m_startScreenX = 0.0;
    double m_startScreenY = 0.0;
};
