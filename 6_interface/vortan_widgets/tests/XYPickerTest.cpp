// The chromaticity chart: the scene's content and background (also without a worker thread), the
// clipping of the background to the locus in a grab, the middle-button zoom band, hand panning,
// wheel zoom around the pointer, the zoom slots and refitting on resize; the grid and label
// densities by zoom and the black-body locus's temperatures.

#include "vortan_widgets/XYPicker.h"
#include "vortan_widgets/BlackBodyLayerItem.h"
#include "vortan_widgets/ClippedPixmap.h"
#include "vortan_widgets/XYPickerGrid.h"
#include "vortan_widgets/XYPickerLabels.h"
#include "vortan_widgets/XYPickerScene.h"

#include "testing/Grabs.h"
#include "vortan_core/ColourScience.h"

#include <QApplication>
#include <QGraphicsLineItem>
#include <QGraphicsRectItem>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleOptionGraphicsItem>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <system_error>

namespace {

template<typename T> int countItems(const QGraphicsScene &scene)
{
    int n = 0;
    for (QGraphicsItem *item : scene.items())
        n += dynamic_cast<T *>(item) ? 1 : 0;
    return n;
}

QGraphicsRectItem *rubberBand(const QGraphicsScene &scene)
{
    for (QGraphicsItem *item : scene.items()) {
        if (auto *rect = dynamic_cast<QGraphicsRectItem *>(item))
            return rect;
    }
    return nullptr;
}

const ClippedPixmap *background(const QGraphicsScene &scene)
{
    for (QGraphicsItem *item : scene.items()) {
        if (auto *pixmap = dynamic_cast<ClippedPixmap *>(item))
            return pixmap;
    }
    return nullptr;
}

TEST(XYPickerScene, HoldsTheFixedContent)
{
    XYPickerScene scene;
    EXPECT_EQ(countItems<XYPickerDetail::Grid>(scene), 1);
    EXPECT_EQ(countItems<XYPickerDetail::XAxisLabels>(scene), 1);
    EXPECT_EQ(countItems<XYPickerDetail::YAxisLabels>(scene), 1);
    EXPECT_EQ(countItems<QGraphicsLineItem>(scene), 339 + 100);
    EXPECT_EQ(countItems<ClippedPixmap>(scene), 1);
    ASSERT_EQ(countItems<QGraphicsRectItem>(scene), 1);
    EXPECT_FALSE(rubberBand(scene)->isVisible());
    EXPECT_EQ(rubberBand(scene)->zValue(), std::numeric_limits<double>::max());
    EXPECT_EQ(scene.sceneRect(), QRectF(-0.15, -0.1, 1.0, 1.05));

    const ClippedPixmap *item = background(scene);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->pixmap().size(), QSize(40, 45));
    EXPECT_DOUBLE_EQ(item->scale(), 0.02);
    EXPECT_TRUE(item->flags() & QGraphicsItem::ItemClipsToShape);
}

// A unit out of threads still gets its chart: the background is drawn on the calling thread.
TEST(XYPickerScene, RendersHereWhenNoThreadStarts)
{
    int starts = 0;
    const BackgroundTaskStarter refuse = [&starts](std::function<QImage()>) -> std::future<QImage> {
        ++starts;
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    };
    std::unique_ptr<XYPickerScene> scene;
    ASSERT_NO_THROW(scene = std::make_unique<XYPickerScene>(refuse, nullptr));
    EXPECT_EQ(starts, 1);
    XYPickerScene threaded;
    EXPECT_TRUE(Grabs::sameImage(Grabs::image(background(*scene)->pixmap()),
                                 Grabs::image(background(threaded)->pixmap()), "xypicker_background_here"));
}

TEST(XYPickerScene, BackgroundIsAQuarterBright)
{
    Spectrum white;
    makeBlackBodySpectrum(white, 6500);
    const QImage image = renderXYPickerBackground(0.02, white);
    ASSERT_EQ(image.size(), QSize(40, 45));
    // Each pixel is a quarter of its chromaticity's display colour, black where that leaves 0 ... 255.
    const QPoint pixels[] = {{16, 16}, {5, 30}, {30, 10}, {20, 2}, {2, 2}, {39, 44}};
    for (const QPoint &p : pixels) {
        SCOPED_TRACE(p.x() * 100 + p.y());
        const double x = p.x() * 0.02, y = p.y() * 0.02;
        const CieXyz c = xyzToDisplayRgb(CieXyz{x, y, 1 - x - y}, white);
        const double r = std::trunc(c.X / 4), g = std::trunc(c.Y / 4), b = std::trunc(c.Z / 4);
        const bool inRange = r >= 0 && r <= 255 && g >= 0 && g <= 255 && b >= 0 && b <= 255;
        EXPECT_EQ(image.pixel(p), inRange ? qRgb(int(r), int(g), int(b)) : qRgb(0, 0, 0));
    }
    const QColor nearWhite = image.pixelColor(16, 16);
    EXPECT_GT(nearWhite.red(), 40);
    EXPECT_LE(nearWhite.red(), 64);
}

class XYPickerView : public ::testing::Test
{
protected:
    void SetUp() override
    {
        view.resize(600, 600);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        view.zoomToFit();
    }

    void mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, at, view.viewport()->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &event);
    }

    void wheel(QPoint at, int delta)
    {
        QWheelEvent event(at, view.viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.viewport(), &event);
    }

    double scale() const { return view.transform().m11(); }

    XYPicker view;
};

TEST_F(XYPickerView, BackgroundOutsideTheLocusIsNeverShown)
{
    XYPickerScene &scene = *view.pickerScene();
    for (QGraphicsItem *item : scene.items()) {
        if (!dynamic_cast<ClippedPixmap *>(item))
            item->hide();
    }
    scene.setBackgroundBrush(QColor(0, 255, 0));
    // (0.4, 0.04) lies below the line of purples, where the unclipped background has a colour.
    const QImage unclipped = Grabs::image(background(scene)->pixmap());
    ASSERT_NE(unclipped.pixel(20, 2), qRgb(0, 0, 0));
    const QImage grab = Grabs::image(view.viewport()->grab());
    EXPECT_TRUE(Grabs::pixelIs(grab, view.mapFromScene(0.4, 0.04), QColor(0, 255, 0), "xypicker_clipped"));
    EXPECT_TRUE(Grabs::pixelIs(grab, view.mapFromScene(0.75, 0.5), QColor(0, 255, 0), "xypicker_clipped"));
    EXPECT_NE(grab.pixelColor(view.mapFromScene(0.3, 0.4)), QColor(0, 255, 0))
        << Grabs::keep(grab, "xypicker_inside").toStdString();
}

// Only the labels are shown: text appears under the axis at the values the zoom labels.
TEST_F(XYPickerView, LabelsFollowTheZoom)
{
    XYPickerScene &scene = *view.pickerScene();
    for (QGraphicsItem *item : scene.items()) {
        if (!dynamic_cast<XYPickerDetail::Labels *>(item))
            item->hide();
    }
    scene.setBackgroundBrush(QColor(Qt::white));
    // Any pixel other than the background in the view pixels of a scene rectangle.
    const auto inked = [this](const QImage &grab, const QRectF &sceneRect) {
        const QRect r = view.mapFromScene(sceneRect).boundingRect().intersected(grab.rect());
        for (int y = r.top(); y <= r.bottom(); ++y) {
            for (int x = r.left(); x <= r.right(); ++x) {
                if (grab.pixelColor(x, y) != Qt::white)
                    return true;
            }
        }
        return false;
    };
    const auto under = [](double v, double zoom) {
        return QRectF(v - 0.0015 / zoom, -0.03 / zoom - 0.01, 0.003 / zoom, 0.02 / zoom);
    };

    // Fitted: 0.4 is labelled (which values are skipped is the table test's; on a dense screen the
    // labels are wider than their centring allows for, so gaps are not probed here).
    QImage grab = Grabs::image(view.viewport()->grab());
    EXPECT_TRUE(inked(grab, under(0.4, 1))) << Grabs::keep(grab, "xypicker_labels_fitted").toStdString();

    // About five times the first scale: the multiples of 0.05 too.
    view.scale(5, 5);
    view.centerOn(0.45, 0.0);
    grab = Grabs::image(view.viewport()->grab());
    EXPECT_TRUE(inked(grab, under(0.45, 5))) << Grabs::keep(grab, "xypicker_labels_zoomed").toStdString();

    // Below half the first scale nothing is written at all.
    view.zoomToFit();
    view.scale(0.4, 0.4);
    grab = Grabs::image(view.viewport()->grab());
    EXPECT_TRUE(Grabs::regionIs(grab, grab.rect(), Qt::white, "xypicker_labels_none"));
}

// Only the grid is shown: one-pixel lines at the multiples of the zoom's spacings, the major ones
// twice as strong as the minor ones, drawn in exclusion (lighter on black, darker on white), and
// none between them.
TEST_F(XYPickerView, GridLinesFollowTheZoom)
{
    XYPickerScene &scene = *view.pickerScene();
    for (QGraphicsItem *item : scene.items()) {
        if (!dynamic_cast<XYPickerDetail::Grid *>(item))
            item->hide();
    }
    QPalette palette = scene.palette();
    palette.setColor(QPalette::Mid, Qt::white);
    scene.setPalette(palette);
    // The grey of the column nearest to scene x (one pixel either side) closest to the wanted one.
    const auto greyNear = [this](const QImage &grab, double x, double y, int wanted) {
        const QPoint p = view.mapFromScene(QPointF(x, y));
        int best = -1;
        for (int dx = -1; dx <= 1; ++dx) {
            const int grey = qRed(grab.pixel(p.x() + dx, p.y()));
            if (best < 0 || std::abs(grey - wanted) < std::abs(best - wanted))
                best = grey;
        }
        return best;
    };

    struct Case
    {
        const char *name;
        double zoom;
        QColor paper;
        int major, minor;
    };
    const Case cases[] = {
        {"fitted on black", 1, Qt::black, 128, 64},
        {"zoomed 5 times on black", 5, Qt::black, 128, 64},
        {"fitted on white", 1, Qt::white, 127, 191},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        scene.setBackgroundBrush(c.paper);
        view.zoomToFit();
        view.scale(c.zoom, c.zoom);
        view.centerOn(0.4, 0.45);
        const double zoom = XYPickerDetail::gridZoom(view.transform().m11());
        const double major = XYPickerDetail::majorGridSpacing(zoom), minor = XYPickerDetail::minorGridSpacing(zoom);
        const QImage grab = Grabs::image(view.viewport()->grab());
        const QString name = QString("xypicker_grid_%1").arg(c.zoom);
        // A major line, a minor line that is no major one, and the middle between two minor lines.
        const double onMajor = std::round(0.4 / major) * major;
        const double onMinor = onMajor + minor;
        const double between = onMajor + minor / 2;
        const double y = 0.45 + minor / 4;
        EXPECT_NEAR(greyNear(grab, onMajor, y, c.major), c.major, 2) << Grabs::keep(grab, name).toStdString();
        EXPECT_NEAR(greyNear(grab, onMinor, y, c.minor), c.minor, 2) << Grabs::keep(grab, name).toStdString();
        EXPECT_EQ(grab.pixelColor(view.mapFromScene(QPointF(between, y))), c.paper)
            << Grabs::keep(grab, name).toStdString();
        // The horizontal lines likewise.
        const QPoint row = view.mapFromScene(QPointF(0.4 + minor / 4, std::round(0.45 / major) * major));
        int best = 0;
        for (int dy = -1; dy <= 1; ++dy)
            best = std::abs(qRed(grab.pixel(row.x(), row.y() + dy)) - c.major) < std::abs(best - c.major)
                ? qRed(grab.pixel(row.x(), row.y() + dy))
                : best;
        EXPECT_NEAR(best, c.major, 2) << Grabs::keep(grab, name).toStdString();
    }
}

TEST_F(XYPickerView, MiddleDragZoomsToTheBand)
{
    XYPickerScene &scene = *view.pickerScene();
    QSignalSpy drawn(&scene, &XYPickerScene::middleMouseRubberBandDrawn);
    const QPoint centre(300, 300);

    // Shorter than the start-drag distance: no band, nothing emitted.
    mouse(QEvent::MouseButtonPress, centre, Qt::MiddleButton, Qt::MiddleButton);
    mouse(QEvent::MouseMove, centre + QPoint(1, 1), Qt::NoButton, Qt::MiddleButton);
    EXPECT_FALSE(rubberBand(scene)->isVisible());
    mouse(QEvent::MouseButtonRelease, centre + QPoint(1, 1), Qt::MiddleButton, Qt::NoButton);
    EXPECT_EQ(drawn.count(), 0);

    const QPoint offsets[] = {{60, 40}, {-60, 40}, {60, -40}, {-60, -40}};
    for (const QPoint &offset : offsets) {
        SCOPED_TRACE(QString("%1,%2").arg(offset.x()).arg(offset.y()).toStdString());
        view.zoomToFit();
        const double fitted = scale();
        const QRectF expected = QRectF(view.mapToScene(centre), view.mapToScene(centre + offset)).normalized();
        mouse(QEvent::MouseButtonPress, centre, Qt::MiddleButton, Qt::MiddleButton);
        mouse(QEvent::MouseMove, centre + offset, Qt::NoButton, Qt::MiddleButton);
        EXPECT_TRUE(rubberBand(scene)->isVisible());
        mouse(QEvent::MouseButtonRelease, centre + offset, Qt::MiddleButton, Qt::NoButton);
        ASSERT_EQ(drawn.count(), 1);
        const QRectF rect = drawn.takeFirst().at(0).toRectF();
        EXPECT_NEAR(rect.left(), expected.left(), 1e-9);
        EXPECT_NEAR(rect.top(), expected.top(), 1e-9);
        EXPECT_NEAR(rect.width(), expected.width(), 1e-9);
        EXPECT_NEAR(rect.height(), expected.height(), 1e-9);
        EXPECT_FALSE(rubberBand(scene)->isVisible());
        EXPECT_GT(scale(), fitted * 4);
        EXPECT_NEAR(view.mapToScene(view.viewport()->rect().center()).x(), rect.center().x(), rect.width() * 0.05);
    }
}

TEST_F(XYPickerView, LeftDragPansAZoomedChart)
{
    view.zoomIn();
    view.zoomIn();
    ASSERT_TRUE(view.canScroll());
    const QPointF before = view.mapToScene(view.viewport()->rect().center());
    const QPoint centre(300, 300);
    mouse(QEvent::MouseButtonPress, centre, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseMove, centre + QPoint(40, 30), Qt::NoButton, Qt::LeftButton);
    EXPECT_FALSE(rubberBand(*view.pickerScene())->isVisible());
    mouse(QEvent::MouseButtonRelease, centre + QPoint(40, 30), Qt::LeftButton, Qt::NoButton);
    const QPointF after = view.mapToScene(view.viewport()->rect().center());
    // The chart follows the hand: the centre moves left and (y mirrored) up in chromaticity.
    EXPECT_LT(after.x(), before.x());
    EXPECT_GT(after.y(), before.y());
}

TEST_F(XYPickerView, WheelZoomsAroundThePointer)
{
    const double fitted = scale();
    const QPoint at(200, 350);
    wheel(at, -120);
    EXPECT_DOUBLE_EQ(scale(), fitted);
    EXPECT_FALSE(view.canScroll());

    QTest::mouseMove(view.viewport(), at);
    const QPointF under = view.mapToScene(at);
    wheel(at, 120);
    EXPECT_NEAR(scale() / fitted, std::pow(1.01, 12), 1e-9);
    const QPointF stillUnder = view.mapToScene(at);
    const double pixel = 1.0 / scale();
    EXPECT_NEAR(stillUnder.x(), under.x(), 2 * pixel);
    EXPECT_NEAR(stillUnder.y(), under.y(), 2 * pixel);
    EXPECT_EQ(view.transformationAnchor(), QGraphicsView::AnchorViewCenter);
}

TEST_F(XYPickerView, ZoomSlots)
{
    const double fitted = scale();
    view.zoomOut();
    EXPECT_DOUBLE_EQ(scale(), fitted);
    view.zoomIn();
    EXPECT_DOUBLE_EQ(scale(), fitted * 2);
    view.zoomOut();
    EXPECT_DOUBLE_EQ(scale(), fitted);
    EXPECT_LT(view.transform().m22(), 0); // y grows upwards

    view.zoomToItems({}, 0.0f);
    EXPECT_DOUBLE_EQ(scale(), fitted);
}

TEST_F(XYPickerView, ResizeRefitsOnlyAFittedChart)
{
    const double fitted = scale();
    view.resize(300, 300);
    QApplication::processEvents();
    EXPECT_NEAR(scale(), fitted / 2, fitted * 0.05);

    view.zoomIn();
    view.zoomIn();
    const double zoomed = scale();
    view.resize(500, 500);
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(scale(), zoomed);
}

TEST(XYPickerGrid, SpacingAndLabelsByZoom)
{
    struct Case
    {
        double zoom, minor, major;
        int firstLabels[4];
        int labelCount;
    };
    const Case cases[] = {
        {0.1, 0.05, 0.1, {}, 0},
        {0.5, 0.025, 0.1, {}, 0},
        {1, 0.02, 0.1, {0, 10, 20, 30}, 9},
        {5, 0.005, 0.05, {0, 5, 10, 15}, 17},
        {20, 0.0025, 0.02, {0, 2, 4, 6}, 41},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.zoom);
        EXPECT_DOUBLE_EQ(XYPickerDetail::minorGridSpacing(c.zoom), c.minor);
        EXPECT_DOUBLE_EQ(XYPickerDetail::majorGridSpacing(c.zoom), c.major);
        const QVector<int> labels = XYPickerDetail::labelledHundredths(c.zoom, 0.8);
        ASSERT_EQ(labels.size(), c.labelCount);
        for (int i = 0; i < std::min(c.labelCount, 4); ++i)
            EXPECT_EQ(labels[i], c.firstLabels[i]);
        if (c.labelCount) {
            EXPECT_EQ(labels.back(), 80);
        }
    }
    // Zoom 20 skips the odd multiples of 0.05.
    EXPECT_FALSE(XYPickerDetail::labelledHundredths(20, 0.8).contains(5));
    EXPECT_EQ(XYPickerDetail::labelledHundredths(1, 0.9).back(), 90);
}

TEST(XYPickerGrid, LinesStartAtTheAxes)
{
    const QVector<QLineF> lines = XYPickerDetail::gridLines(QRectF(-0.01, -0.01, 0.81, 0.91), 0.1, -0.01);
    ASSERT_EQ(lines.size(), 9 + 10);
    EXPECT_EQ(lines.front(), QLineF(0, -0.01, 0, 0.9));
    EXPECT_EQ(lines.back(), QLineF(-0.01, 0.9, 0.8, 0.9));
    const QVector<QLineF> part = XYPickerDetail::gridLines(QRectF(0.31, 0.42, 0.1, 0.1), 0.02, -0.005);
    ASSERT_EQ(part.size(), 5 + 6);
    EXPECT_NEAR(part.front().x1(), 0.32, 1e-12);
}

TEST(XYPickerGrid, PaintsNothingOutsideItsBounds)
{
    XYPickerDetail::Grid grid;
    QImage image(50, 50, QImage::Format_ARGB32);
    image.fill(Qt::white);
    const QImage blank = image;
    QPainter painter(&image);
    painter.scale(500, 500);
    QStyleOptionGraphicsItem option;
    option.exposedRect = QRectF(2, 2, 0.1, 0.1);
    grid.paint(&painter, &option, nullptr);
    painter.end();
    EXPECT_TRUE(Grabs::sameImage(image, blank, "xypicker_grid_outside"));
}

TEST(BlackBodyLayer, TemperaturesOfTheRange)
{
    const std::vector<uint32_t> expected = {2000, 2200, 2420, 2662, 2928, 3220, 3542, 3896,  4285, 4713,
                                            5184, 5702, 6272, 6899, 7588, 8346, 9180, 10098, 11000};
    EXPECT_EQ(blackBodyTemperatures(2000, 11000), expected);

    BlackBodyLayerItem layer;
    layer.setMinimumTemperature(2000);
    layer.setMaximumTemperature(11000);
    layer.setMinimumTemperature(12000);
    EXPECT_EQ(layer.minimumTemperature(), 12000u);
    EXPECT_EQ(layer.maximumTemperature(), 12000u);
    EXPECT_EQ(blackBodyTemperatures(12000, 12000), std::vector<uint32_t>{12000});
    layer.setMaximumTemperature(5000);
    EXPECT_EQ(layer.minimumTemperature(), 5000u);
    EXPECT_TRUE(blackBodyTemperatures(6000, 5000).empty());
}

// The constructed range 0 ... 25000 K used to step by trunc(1.1 T), which never leaves 0 K: one
// paint never returned. Stepping now starts at 10 K and moves at least 1 K (a hang here ends on
// the test's time-out).
TEST(BlackBodyLayer, UnsetRangePaintsAndReturns)
{
    const std::vector<uint32_t> walk = blackBodyTemperatures(0, 25000);
    ASSERT_FALSE(walk.empty());
    EXPECT_EQ(walk.front(), 10u);
    EXPECT_EQ(walk.back(), 25000u);
    for (size_t i = 1; i < walk.size(); ++i)
        EXPECT_GT(walk[i], walk[i - 1]);
    EXPECT_EQ(blackBodyTemperatures(0, 3), (std::vector<uint32_t>{3}));
    EXPECT_EQ(blackBodyTemperatures(0, 0), std::vector<uint32_t>{0});

    BlackBodyLayerItem layer;
    QImage image(400, 400, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.translate(0, 400);
    painter.scale(500, -500);
    QStyleOptionGraphicsItem option;
    option.exposedRect = layer.boundingRect();
    layer.paint(&painter, &option, nullptr);
    painter.end();
    // The 3000 K point of the locus (x 0.437, y 0.404) is drawn.
    bool drawn = false;
    for (int dx = -3; dx <= 3; ++dx) {
        for (int dy = -3; dy <= 3; ++dy)
            drawn = drawn || image.pixelColor(int(0.437 * 500) + dx, 400 - int(0.404 * 500) + dy) != Qt::white;
    }
    EXPECT_TRUE(drawn) << Grabs::keep(image, "blackbody_unset_range").toStdString();
}

TEST(XYPickerLayer, PressesFallThrough)
{
    XYPicker view;
    auto *layer = new BlackBodyLayerItem();
    layer->setMinimumTemperature(2000);
    layer->setMaximumTemperature(11000);
    view.pickerScene()->addItem(layer);
    EXPECT_EQ(layer->zValue(), 4);
    EXPECT_EQ(layer->boundingRect(), QRectF(0, 0, 0.8, 0.9));
    // The size of every chart of this program: the first chart a process paints sets the scale of
    // every later chart's grid and labels, which the cases are written against.
    view.resize(600, 600);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.zoomIn();
    view.zoomIn();
    const QPoint centre(300, 300);
    const QPointF before = view.mapToScene(centre);
    QMouseEvent press(QEvent::MouseButtonPress, centre, view.viewport()->mapToGlobal(centre), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &press);
    EXPECT_EQ(view.pickerScene()->mouseGrabberItem(), nullptr);
    QMouseEvent move(QEvent::MouseMove, centre + QPoint(30, 0), view.viewport()->mapToGlobal(centre + QPoint(30, 0)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &move);
    // The view beneath got the press and pans.
    EXPECT_LT(view.mapToScene(centre).x(), before.x());
}

} // namespace
