/*
 * Builds the chromaticity chart once, in the constructor, and then handles the middle-button
 * rubber band. The coloured background is a small image computed through a replaceable task
 * starter while the outline is put together on the calling thread; the two meet at the end of
 * buildSpectralLocus(). The white reference must be filled before that call. The mouse handlers
 * share the press position and the rubber band item, and a finished drag is reported as a signal
 * carrying the scene rectangle.
 */
#include "vortan_widgets/XYPickerScene.h"

#include "vortan_core/CieStandardObserver.h"
#include "vortan_core/ColourScience.h"
#include "vortan_widgets/ClippedPixmap.h"
#include "vortan_widgets/XYPickerGrid.h"
#include "vortan_widgets/XYPickerLabels.h"

#include <QApplication>
#include <QGraphicsLineItem>
#include <QGraphicsRectItem>
#include <QGraphicsSceneMouseEvent>
#include <QPalette>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <limits>
#include <system_error>

namespace {

// Serves as the chart distance between background pixels, the item's scale and the divisor of the
// polygon, so these three fit together.
constexpr double BackgroundStep = 0.02;
constexpr double WhiteX = 0.3127;
constexpr double WhiteY = 0.329;

// The display colour of a chromaticity, three doubles 0 ... 255 in X, Y and Z.
CieXyz displayColour(double X, double Y, double Z, const Spectrum &white)
{
    return xyzToDisplayRgb(CieXyz{X, Y, Z}, white);
}

// Locus points are drawn 1 % further from the white point so that the lines stay clear of the
// background's edge.
QPointF pushedOut(double x, double y)
{
    // An x of 0.7127 lies 0.4 from the white point and moves to 0.7167.
    return QPointF((x - WhiteX) * 1.01 + WhiteX, (y - WhiteY) * 1.01 + WhiteY);
}

// The mean of two neighbouring colours lightened halfway towards white.
QColor segmentColour(const CieXyz &a, const CieXyz &b)
{
    // Adding 510 and dividing by 4 averages the mean of p and q with 255: 100 and 200 give 202.
    const auto channel = [](double p, double q) { return std::clamp(int((p + q + 510.0) * 0.25), 0, 255); };
    return QColor(channel(a.X, b.X), channel(a.Y, b.Y), channel(a.Z, b.Z));
}

void addSegment(QGraphicsScene *scene, QPen &pen, const QPointF &from, const QPointF &to, const QColor &colour)
{
    pen.setColor(colour);
    QGraphicsLineItem *line = scene->addLine(QLineF(from, to), pen);
    // Above the grid (2) and below the layers (4).
    line->setZValue(3);
}

} // namespace

QImage renderXYPickerBackground(double step, const Spectrum &white)
{
    // A step of 0.02 gives 40 by 45 pixels.
    const int width = int(0.8 / step);
    const int height = int(0.9 / step);
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(QColor(Qt::black));
    for (int i = 0; i < height; ++i) {
        for (int j = 0; j < width; ++j) {
            // Pixel (10, 15) stands for x 0.2 and y 0.3 at that step, leaving 0.5 for the third
            // component. Row 0 is y = 0, which the view's mirroring puts at the bottom.
            const double x = j * step;
            const double y = i * step;
            const CieXyz c = displayColour(x, y, 1.0 - x - y, white);
            // Channels are cut to a quarter before the range test, which darkens the background. A
            // pixel that fails the test in any channel keeps the black fill.
            const double red = std::trunc(0.25 * c.X);
            const double green = std::trunc(0.25 * c.Y);
            const double blue = std::trunc(0.25 * c.Z);
            const auto inRange = [](double v) { return v >= 0.0 && v <= 255.0; };
            if (inRange(red) && inRange(green) && inRange(blue))
                image.setPixel(j, i, qRgb(int(red), int(green), int(blue)));
        }
    }
    return image;
}

BackgroundTaskStarter asyncBackgroundTaskStarter()
{
    // The async policy demands a separate thread and throws std::system_error when none can be
    // started, which buildSpectralLocus() catches. The default policy could postpone the work
    // until get().
    return [](std::function<QImage()> work) { return std::async(std::launch::async, std::move(work)); };
}

XYPickerScene::XYPickerScene(QObject *parent) : XYPickerScene(asyncBackgroundTaskStarter(), parent) { }

XYPickerScene::XYPickerScene(const BackgroundTaskStarter &start, QObject *parent) : QGraphicsScene(parent)
{
    makeBlackBodySpectrum(m_white, 6500);
    setBackgroundBrush(QBrush(palette().color(QPalette::Base)));
    // Spans x -0.15 to 0.85 and y -0.1 to 0.95, which just encloses the bounds of both axis label
    // items. XYPicker's zoomToFit() shows this rectangle.
    setSceneRect(-0.15, -0.1, 1.0, 1.05);
    addItem(new XYPickerDetail::Grid());
    addItem(new XYPickerDetail::XAxisLabels());
    addItem(new XYPickerDetail::YAxisLabels());
    buildSpectralLocus(start);

    QPen bandPen(QBrush(Qt::white), 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    bandPen.setCosmetic(true);
    m_rubberBand = new QGraphicsRectItem();
    m_rubberBand->setPen(bandPen);
    m_rubberBand->setBrush(QColor(255, 255, 255, 70));
    // Keeps the band above everything else in the scene.
    m_rubberBand->setZValue(std::numeric_limits<double>::max());
    m_rubberBand->hide();
    addItem(m_rubberBand);
}

void XYPickerScene::buildSpectralLocus(const BackgroundTaskStarter &start)
{
    QPen pen;
    pen.setWidth(0);
    pen.setCosmetic(true);
    QPolygonF polygon;
    polygon.reserve(CieObserverRowCount);

    // The worker reads only the white reference, which stays as it is from here on.
    const Spectrum &white = m_white;
    const auto render = [&white] { return renderXYPickerBackground(BackgroundStep, white); };
    std::future<QImage> background;
    try {
        background = start(render);
    } catch (const std::system_error &) {
        // No thread to be had (resources exhausted): the chart is still needed, so draw the small
        // image here rather than fail the construction.
    }

    const CieObserverTable &observer = cieStandardObserver1nm();
    QPointF previousPoint;
    CieXyz previousColour;
    for (int i = 0; i < CieObserverRowCount; ++i) {
        const double X = observer.xBar[i];
        const double Y = observer.yBar[i];
        const double Z = observer.zBar[i];
        const double sum = X + Y + Z;
        const QPointF point = pushedOut(X / sum, Y / sum);
        const CieXyz colour = displayColour(X, Y, Z, m_white);
        if (i >= 1)
            addSegment(this, pen, previousPoint, point, segmentColour(previousColour, colour));
        // The polygon is in image pixels, not chart units: x 0.3 becomes 15. The item's scale of
        // BackgroundStep turns it back.
        polygon.append(point / BackgroundStep);
        previousPoint = point;
        previousColour = colour;
    }

    const auto chromaticity = [&observer](int row) {
        const double sum = observer.xBar[row] + observer.yBar[row] + observer.zBar[row];
        return QPointF(observer.xBar[row] / sum, observer.yBar[row] / sum);
    };
    // The straight line that closes the outline runs from the last row of the table back to the
    // first.
    const QPointF a = chromaticity(CieObserverRowCount - 1);
    const QPointF b = chromaticity(0);
    // Step 0 draws nothing but sets the start point and its colour from the normalised
    // chromaticity; the other 100 steps add a segment each.
    for (int k = 0; k <= 100; ++k) {
        const QPointF q = a + (b - a) * (k / 100.0);
        const CieXyz colour = displayColour(q.x(), q.y(), 1.0 - q.x() - q.y(), m_white);
        const QPointF point = pushedOut(q.x(), q.y());
        if (k >= 1)
            addSegment(this, pen, previousPoint, point, segmentColour(previousColour, colour));
        previousPoint = point;
        previousColour = colour;
    }

    // The future is invalid when no thread could be started, and the image is then rendered here.
    // Otherwise get() waits for the worker, so its reference to m_white is finished with before
    // this returns. The pixmap is made on this thread because QPixmap belongs to the interface
    // thread.
    const QImage image = background.valid() ? background.get() : render();
    auto *item = new ClippedPixmap(QPixmap::fromImage(image), polygon);
    item->setScale(BackgroundStep);
    item->setZValue(0);
    addItem(item);
}

void XYPickerScene::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    if (event->button() == Qt::MiddleButton) {
        // Keeps the start twice: the scene position is a corner of the band, the screen position
        // measures the drag in pixels whatever the zoom.
        m_startSceneX = event->scenePos().x();
        m_startSceneY = event->scenePos().y();
        m_startScreenX = event->screenPos().x();
        m_startScreenY = event->screenPos().y();
    }
    QGraphicsScene::mousePressEvent(event);
}

void XYPickerScene::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (event->buttons() & Qt::MiddleButton) {
        const double distance =
            std::abs(event->screenPos().x() - m_startScreenX) + std::abs(event->screenPos().y() - m_startScreenY);
        // The distance is the sum of both axes, so 6 and 5 pixels count as 11. Moving back within
        // the limit hides the band, which cancels the zoom.
        if (distance >= QApplication::startDragDistance()) {
            // Normalising gives a positive width and height for drags in any direction.
            m_rubberBand->setRect(QRectF(QPointF(m_startSceneX, m_startSceneY), event->scenePos()).normalized());
            m_rubberBand->show();
            event->accept();
        } else {
            m_rubberBand->hide();
        }
    }
    QGraphicsScene::mouseMoveEvent(event);
}

void XYPickerScene::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    // A middle click without a real drag leaves the band hidden and emits nothing.
    if (m_rubberBand->isVisible() && event->button() == Qt::MiddleButton) {
        emit middleMouseRubberBandDrawn(m_rubberBand->rect());
        m_rubberBand->hide();
        event->accept();
    }
    QGraphicsScene::mouseReleaseEvent(event);
}
