// The chart's data layers over fake models: gamut polygons (odd-even fill, empty polygons
// skipped), point clouds (dots of a constant size on screen) and draggable targets (a drag asks the
// model on every step; refused, fixed and orphaned targets stay put; the target list follows the
// model's count), each without a model, with a destroyed one and with the model it already has.
// Pixels are probed in grabs of a shown chart, so that the dense-screen run checks the scaled
// sizes.

#include "vortan_widgets/ColourTargetItem.h"
#include "vortan_widgets/ColourTargetsLayerItem.h"
#include "vortan_widgets/GamutTrianglesLayerItem.h"
#include "vortan_widgets/PointCloudLayerItem.h"
#include "vortan_widgets/StaticGamutsLayerModel.h"
#include "vortan_widgets/XYPicker.h"
#include "vortan_widgets/XYPickerScene.h"

#include "testing/Grabs.h"
#include "zentavo_objects/IconFiles.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Feeds the chart's layers from small fake models that the tests change by hand, then compares
// what is painted, placed and asked with what the models hold. The shared fixture shows one chart,
// hides its own content and turns chromaticities into view pixels for the probes. Layers learn of
// a change through the models' signals, so the data is altered first and the signal sent after.
// Paper is the scene's background, so a spot that no layer paints reads as paper.
const QColor paper(255, 255, 255);
const QColor red(255, 0, 0);
const QColor green(0, 160, 0);
const QColor blue(0, 0, 255);

// Gamut polygons that record which pens the layer asked for.
class RecordingGamuts : public StaticGamutsLayerModel
{
public:
    // Records the index and then answers as the base does, so the recording leaves the painted
    // result unchanged.
    QPen pen(size_t index) const override
    {
        penAsked.push_back(index);
        return StaticGamutsLayerModel::pen(index);
    }

    mutable std::vector<size_t> penAsked;
};

class FakePoints : public PointCloudLayerModel
{
public:
    size_t count() const override { return size_t(points.size()); }
    // QList::value answers an index past the end with a default point (0, 0) instead of asserting,
    // so a stale index cannot stop the test.
    QPointF position(size_t index) const override { return points.value(int(index)); }

    QList<QPointF> points;
};

class ColouredPoints : public FakePoints
{
public:
    // With fewer colours than points, the points left over get an invalid QColor.
    QColor colour(size_t index) const override { return colours.value(int(index)); }

    QList<QColor> colours;
};

// Targets that keep the base's refusing moveTarget.
class FixedTargets : public ColourTargetsLayerModel
{
public:
    size_t count() const override
    {
        // Counted so that a test can tell whether the layer read the model again; mutable because
        // count() is const.
        ++countAsked;
        return size_t(points.size());
    }
    QPointF position(size_t index) const override { return points.value(int(index)); }
    QBrush brush(size_t) const override { return QBrush(red); }
    QPen pen(size_t) const override { return QPen(Qt::NoPen); }

    // Shrinks or grows the list at its end, so the targets that remain keep their index and
    // position. New ones stand in a row: growing from 1 to 3 appends x = 0.3 and 0.4, both at y =
    // 0.3. The signal comes once, after the list is complete, because a listener may read count
    // and positions at once.
    void setCount(int n)
    {
        while (points.size() > n)
            points.removeLast();
        while (points.size() < n)
            points.append(QPointF(0.2 + 0.1 * points.size(), 0.3));
        emit targetCountChanged();
    }

    QList<QPointF> points;
    mutable int countAsked = 0;
};

// Targets that take every move of a movable target, record the calls and tell the change.
class MovableTargets : public FixedTargets
{
public:
    // Logs the call before the movable check, so even a refused attempt leaves a "move" entry. The
    // position is stored before the signal, so that a listener reads the new one.
    bool moveTarget(size_t index, const QPointF &xy) override
    {
        calls << QString("move %1").arg(index);
        if (!isMovable(index))
            return false;
        points[int(index)] = xy;
        emit targetDataChanged();
        return true;
    }
    void setTargetPressed(size_t index, bool pressed) override
    {
        calls << QString("%1 %2").arg(pressed ? "press" : "release").arg(index);
    }
    bool isMovable(size_t index) const override { return !fixed.contains(int(index)); }

    QList<int> fixed;
    QStringList calls;
};

class XYPickerLayers : public ::testing::Test
{
protected:
    // The fit comes after the window is exposed, when the viewport has its real size; the probes
    // depend on that scale.
    void SetUp() override
    {
        view.pickerScene()->setBackgroundBrush(paper);
        view.resize(600, 600);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        view.zoomToFit();
    }

    // Adds the layer and hides the chart's own content, so that only the layer draws over the paper.
    template<typename Layer> Layer *add(Layer *layer)
    {
        // Hides whatever the scene holds at this moment, earlier test layers included. A test with
        // two layers therefore passes the second one to addItem directly.
        for (QGraphicsItem *item : view.pickerScene()->items())
            item->hide();
        // The scene takes ownership of the layer, so the tests never delete one.
        view.pickerScene()->addItem(layer);
        return layer;
    }

    QImage grab() { return Grabs::image(view.viewport()->grab()); }
    // Rounds to whole view pixels, and holds only for the current zoom and scroll position; ask
    // again after either changes.
    QPoint at(double x, double y) const { return view.mapFromScene(QPointF(x, y)); }

    // For a move, button is NoButton while buttons names those still held; without the held button
    // the move would not count as a drag. sendEvent returns after the handlers have run, so
    // results can be checked straight away.
    void mouse(QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, pos, view.viewport()->mapToGlobal(pos), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &event);
    }

    // A left-button drag in view pixels, in four steps.
    void drag(QPoint from, QPoint to)
    {
        // Multiplying before dividing makes the last step land exactly on the end point: an offset
        // of (40, -60) gives (10, -15), (20, -30), (30, -45) and (40, -60). The release there adds
        // no further distance.
        QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier, from);
        for (int step = 1; step <= 4; ++step)
            mouse(QEvent::MouseMove, from + (to - from) * step / 4, Qt::NoButton, Qt::LeftButton);
        QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, to);
    }

    // Scales a device-independent length for the screen and cuts it to whole pixels.
    static int px(double length) { return int(dpiScaled(length)); }

    XYPicker view;
};

TEST_F(XYPickerLayers, GamutPolygonsFillOddEvenAndSkipEmptyOnes)
{
    RecordingGamuts model;
    model.setDefaultBrush(QBrush(green));
    model.setDefaultPen(QPen(Qt::NoPen));
    // A pentagram: its centre is enclosed twice, so odd-even leaves it empty.
    QPolygonF star;
    // Each step turns by 144 degrees, two fifths of a circle, so the outline joins every second
    // corner and crosses itself. The first corner is the top one, at (0.4, 0.7).
    for (int k = 0; k < 5; ++k) {
        const double angle = M_PI / 2 + k * 4 * M_PI / 5;
        star << QPointF(0.4 + 0.25 * std::cos(angle), 0.45 + 0.25 * std::sin(angle));
    }
    model.entries = {{"empty", QPolygonF()}, {"star", star}};
    auto *layer = add(new GamutTrianglesLayerItem());
    layer->setModel(&model);

    const QImage image = grab();
    // The three probes are the doubly enclosed centre, the top arm just below its tip at y = 0.7,
    // and a spot outside the star.
    EXPECT_TRUE(Grabs::pixelIs(image, at(0.4, 0.45), paper, "xypicker_gamut_star"));
    EXPECT_TRUE(Grabs::pixelIs(image, at(0.4, 0.66), green, "xypicker_gamut_star"));
    EXPECT_TRUE(Grabs::pixelIs(image, at(0.7, 0.2), paper, "xypicker_gamut_star"));
    // Index 0 is the empty polygon: the layer must pass over it before asking for a pen, and ask
    // once for the star.
    EXPECT_EQ(model.penAsked, std::vector<size_t>{1});
    EXPECT_EQ(model.text(1), QString());
}

TEST_F(XYPickerLayers, GamutAndPointLayersWithoutAModelPaintNothing)
{
    // Held by pointer so that the models can be destroyed while their layers are still in the
    // scene.
    auto points = std::make_unique<ColouredPoints>();
    points->points = {{0.3, 0.3}};
    points->colours = {blue};
    auto gamuts = std::make_unique<StaticGamutsLayerModel>();
    gamuts->setDefaultBrush(QBrush(green));
    gamuts->entries = {{"square", QPolygonF(QRectF(0.5, 0.5, 0.1, 0.1))}};
    auto *gamutLayer = add(new GamutTrianglesLayerItem());
    auto *pointLayer = new PointCloudLayerItem();
    view.pickerScene()->addItem(pointLayer);
    // Taken while neither layer has a model; the same picture must come back once the models are
    // gone.
    const QImage blank = grab();

    gamutLayer->setModel(gamuts.get());
    pointLayer->setModel(points.get());
    QImage image = grab();
    EXPECT_TRUE(Grabs::pixelIs(image, at(0.55, 0.55), green, "xypicker_layers_models"));
    EXPECT_TRUE(Grabs::pixelIs(image, at(0.3, 0.3), blue, "xypicker_layers_models"));

    // No setModel(nullptr) is called: the layers have to notice the destruction themselves and
    // stop using the pointers.
    gamuts.reset();
    points.reset();
    EXPECT_EQ(gamutLayer->model(), nullptr);
    EXPECT_TRUE(Grabs::sameImage(grab(), blank, "xypicker_layers_destroyed_models"));
}

// Counts the paints of a gamut layer, to see that the same model asks for none.
class CountingGamutLayer : public GamutTrianglesLayerItem
{
public:
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override
    {
        ++paints;
        GamutTrianglesLayerItem::paint(painter, option, widget);
    }
    int paints = 0;
};

TEST_F(XYPickerLayers, TheSameModelAgainChangesNothing)
{
    // A model on the stack dies at the end of the test body, before the fixture's view and its
    // layers, so the layers must also outlive their models here.
    StaticGamutsLayerModel gamuts;
    auto *gamutLayer = add(new CountingGamutLayer());
    gamutLayer->setModel(&gamuts);
    // Lets the repaint caused by the first setModel happen now; otherwise it would be counted
    // against the second call.
    QApplication::processEvents();
    gamutLayer->paints = 0;
    gamutLayer->setModel(&gamuts);
    QApplication::processEvents();
    EXPECT_EQ(gamutLayer->paints, 0);
    // The counterpart to the zero above: a real change does reach paint, so the counter would have
    // shown a needless repaint.
    emit gamuts.triangleDataChanged();
    QApplication::processEvents();
    EXPECT_GT(gamutLayer->paints, 0);

    FixedTargets targets;
    targets.setCount(2);
    auto *targetLayer = new ColourTargetsLayerItem();
    view.pickerScene()->addItem(targetLayer);
    targetLayer->setModel(&targets);
    const QList<ColourTargetItem *> items = targetLayer->targets();
    targets.countAsked = 0;
    targetLayer->setModel(&targets);
    EXPECT_EQ(targets.countAsked, 0);
    // Compares pointers, so rebuilding equal targets would fail too.
    EXPECT_EQ(targetLayer->targets(), items);
}

TEST_F(XYPickerLayers, DotsKeepTheirSizeOnScreen)
{
    ColouredPoints model;
    model.points = {{0.3, 0.3}, {0.5, 0.4}};
    model.colours = {blue, red};
    auto *layer = add(new PointCloudLayerItem());
    layer->setModel(&model);
    // The dot's radius in view pixels. The probes keep two pixels off the edge on either side,
    // which leaves room for smoothing and rounding.
    const int r = px(3);
    const QPoint right(1, 0);

    for (double zoom : {1.0, 4.0}) {
        SCOPED_TRACE(zoom);
        view.zoomToFit();
        view.scale(zoom, zoom);
        // The midpoint of the two dots, so both stay in view when zoomed in.
        view.centerOn(0.4, 0.35);
        const QImage image = grab();
        const QString name = QString("xypicker_points_%1").arg(zoom);
        EXPECT_TRUE(Grabs::pixelIs(image, at(0.3, 0.3), blue, name));
        EXPECT_TRUE(Grabs::pixelIs(image, at(0.5, 0.4) + right * (r - 2), red, name));
        EXPECT_TRUE(Grabs::pixelIs(image, at(0.5, 0.4) + right * (r + 2), paper, name));
        EXPECT_TRUE(Grabs::pixelIs(image, at(0.5, 0.4) - right * (r + 2), paper, name));
    }

    // Moving a point shows after the model tells it.
    model.points[0] = QPointF(0.2, 0.6);
    // The fake sends nothing when its list is edited, so the test has to tell the layer.
    emit model.pointDataChanged();
    // Undoes the zoom of the last round, so that the old and new places are both in view.
    view.zoomToFit();
    const QImage moved = grab();
    EXPECT_TRUE(Grabs::pixelIs(moved, at(0.2, 0.6), blue, "xypicker_points_moved"));
    EXPECT_TRUE(Grabs::pixelIs(moved, at(0.3, 0.3), paper, "xypicker_points_moved"));
}

TEST_F(XYPickerLayers, DotsWithoutAColourUseTheInvalidColoursBrush)
{
    FakePoints model;
    model.points = {{0.4, 0.4}};
    auto *layer = add(new PointCloudLayerItem());
    layer->setModel(&model);
    EXPECT_FALSE(model.colour(0).isValid());
    // Qt itself paints the expected colour, with a brush made from an invalid colour, so no value
    // is written down here. The painter is a temporary that ends with its statement, before the
    // pixel is read.
    QImage reference(1, 1, QImage::Format_ARGB32);
    reference.fill(paper);
    QPainter(&reference).fillRect(reference.rect(), QBrush(QColor(), Qt::SolidPattern));
    EXPECT_TRUE(Grabs::pixelIs(grab(), at(0.4, 0.4), reference.pixelColor(0, 0), "xypicker_points_no_colour"));
}

TEST_F(XYPickerLayers, TargetsFollowTheModel)
{
    MovableTargets model;
    model.setCount(3);
    // Set before setModel because changing this list sends no signal.
    model.fixed = {2};
    auto *layer = add(new ColourTargetsLayerItem());
    layer->setModel(&model);
    ASSERT_EQ(layer->targets().size(), 3);
    for (int i = 0; i < 3; ++i) {
        ColourTargetItem *target = layer->targets()[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(target->index(), i);
        EXPECT_EQ(target->parentItem(), layer);
        EXPECT_EQ(target->pos(), model.points[i]);
        EXPECT_EQ(target->targetShape(), int(ColourTargetItem::Ellipse));
        EXPECT_EQ(bool(target->flags() & QGraphicsItem::ItemIsMovable), i != 2);
        EXPECT_EQ(target->cursor().shape(), i != 2 ? Qt::ArrowCursor : Qt::ForbiddenCursor);
        EXPECT_EQ(target->brush().color(), red);
    }

    // 3 -> 1 keeps the first target; back to 3 makes two new ones with the layer's shape.
    layer->setTargetShape(ColourTargetItem::Rectangle);
    // Kept to show that shrinking and growing leave the surviving item itself in place, not a
    // copy.
    ColourTargetItem *first = layer->targets()[0];
    model.setCount(1);
    ASSERT_EQ(layer->targets().size(), 1);
    EXPECT_EQ(layer->targets()[0], first);
    // The removed targets must leave the layer's children as well as its list, or they would still
    // be drawn.
    EXPECT_EQ(layer->childItems().size(), 1);
    model.setCount(3);
    ASSERT_EQ(layer->targets().size(), 3);
    EXPECT_EQ(layer->targets()[0], first);
    for (int i = 1; i < 3; ++i) {
        EXPECT_EQ(layer->targets()[i]->index(), i);
        EXPECT_EQ(layer->targets()[i]->targetShape(), int(ColourTargetItem::Rectangle));
        EXPECT_EQ(layer->targets()[i]->pos(), model.points[i]);
    }
    EXPECT_EQ(layer->childItems().size(), 3);

    // Taking the model away removes the targets, unlike destroying it, which leaves them standing.
    layer->setModel(nullptr);
    EXPECT_TRUE(layer->targets().isEmpty());
    EXPECT_TRUE(layer->childItems().isEmpty());
}

TEST_F(XYPickerLayers, DraggingATargetAsksTheModelAtEveryStep)
{
    MovableTargets model;
    model.setCount(2);
    model.fixed = {1};
    auto *layer = add(new ColourTargetsLayerItem());
    layer->setModel(&model);

    const QPoint from = at(0.2, 0.3), to = from + QPoint(40, -60);
    drag(from, to);
    const QPointF landed = view.mapToScene(to);
    // Allows one and a half pixels, converted to chromaticity by the view's scale. The press point
    // is rounded to a whole pixel, so it can lie slightly off the target's centre, and the drag
    // keeps that offset.
    EXPECT_NEAR(model.points[0].x(), landed.x(), 1.5 / view.transform().m11());
    EXPECT_NEAR(model.points[0].y(), landed.y(), 1.5 / view.transform().m11());
    EXPECT_EQ(layer->targets()[0]->pos(), model.points[0]);
    // One move for each of drag()'s four steps, enclosed by press and release.
    EXPECT_EQ(model.calls.join(", ").toStdString(), "press 0, move 0, move 0, move 0, move 0, release 0");
    QImage image = grab();
    EXPECT_TRUE(Grabs::pixelIs(image, to, red, "xypicker_target_dragged"));
    EXPECT_TRUE(Grabs::pixelIs(image, from, paper, "xypicker_target_dragged"));

    // A fixed target stays; its press and release still reach the model, in pairs.
    model.calls.clear();
    const QPoint fixedAt = at(0.3, 0.3);
    drag(fixedAt, fixedAt + QPoint(50, 50));
    // The stored x is 0.2 + 0.1, which is not exactly 0.3 in binary; QPointF's comparison is fuzzy
    // and accepts it.
    EXPECT_EQ(model.points[1], QPointF(0.3, 0.3));
    EXPECT_EQ(layer->targets()[1]->pos(), QPointF(0.3, 0.3));
    // Since the fake logs refused moves too, the absence of "move 1" shows that the model was not
    // even asked.
    EXPECT_EQ(model.calls.join(", ").toStdString(), "press 1, release 1");
}

TEST_F(XYPickerLayers, RefusedAndOrphanedTargetsStayPut)
{
    auto model = std::make_unique<FixedTargets>();
    model->setCount(1);
    auto *layer = add(new ColourTargetsLayerItem());
    layer->setModel(model.get());
    ColourTargetItem *target = layer->targets()[0];
    // The model calls the target movable and yet refuses the move. Without this flag the drag
    // would prove nothing about refusal.
    ASSERT_TRUE(target->flags() & QGraphicsItem::ItemIsMovable);

    const QPoint from = at(0.2, 0.3);
    drag(from, from + QPoint(60, 20));
    EXPECT_EQ(target->pos(), QPointF(0.2, 0.3));

    model.reset();
    // The item outlives its model, so the pointer taken above may still be used.
    ASSERT_EQ(layer->targets().size(), 1);
    drag(from, from + QPoint(60, 20));
    EXPECT_EQ(target->pos(), QPointF(0.2, 0.3));
    EXPECT_TRUE(Grabs::pixelIs(grab(), from, red, "xypicker_target_orphaned"));
}

// The target is a disc or a square of 12 device-independent pixels at any zoom.
TEST_F(XYPickerLayers, TargetShapesAndSize)
{
    FixedTargets model;
    model.setCount(1);
    auto *layer = add(new ColourTargetsLayerItem());
    layer->setModel(&model);
    const int half = px(6);
    // For half = 6, corner is (5, 5), about 7.1 from the centre: outside the disc but inside the
    // square, which tells the shapes apart. side at 4 lies within both, outside at 8 within
    // neither.
    const QPoint corner(half - 1, half - 1), side(half - 2, 0), outside(half + 2, 0);

    for (double zoom : {1.0, 5.0}) {
        SCOPED_TRACE(zoom);
        view.zoomToFit();
        view.scale(zoom, zoom);
        view.centerOn(0.2, 0.3);
        const QString name = QString("xypicker_target_shape_%1").arg(zoom);
        layer->setTargetShape(ColourTargetItem::Ellipse);
        QImage image = grab();
        // Asked anew at each zoom, since scaling and centring move the target in the view.
        const QPoint c = at(0.2, 0.3);
        EXPECT_TRUE(Grabs::pixelIs(image, c, red, name));
        EXPECT_TRUE(Grabs::pixelIs(image, c + side, red, name));
        EXPECT_TRUE(Grabs::pixelIs(image, c + outside, paper, name));
        EXPECT_TRUE(Grabs::pixelIs(image, c + corner, paper, name));

        layer->setTargetShape(ColourTargetItem::Rectangle);
        image = grab();
        EXPECT_TRUE(Grabs::pixelIs(image, c + corner - QPoint(1, 1), red, name));
        EXPECT_TRUE(Grabs::pixelIs(image, c + outside, paper, name));

        // A number that names neither shape draws nothing, so the paper shows even at the centre.
        layer->setTargetShape(7);
        EXPECT_TRUE(Grabs::pixelIs(grab(), c, paper, name));
    }
}

TEST(XYPickerLayerModels, Defaults)
{
    FixedTargets targets;
    // The qualified name calls the base's version whatever a subclass overrides.
    EXPECT_FALSE(targets.ColourTargetsLayerModel::moveTarget(0, QPointF(0.1, 0.1)));
    EXPECT_TRUE(targets.isMovable(0));
    EXPECT_EQ(targets.defaultBrush().style(), Qt::SolidPattern);
    // Half-transparent white: 0x8080 of 0xFFFF is about 0.502, or 128 on the 8-bit scale. rgba64
    // compares all 16 bits of each channel.
    EXPECT_EQ(targets.defaultBrush().color().rgba64(), QRgba64::fromRgba64(0xFFFF, 0xFFFF, 0xFFFF, 0x8080));
    EXPECT_EQ(targets.defaultPen().color(), QColor(Qt::white));
    EXPECT_TRUE(targets.defaultPen().isCosmetic());
    EXPECT_EQ(targets.defaultPen().capStyle(), Qt::SquareCap);
    EXPECT_EQ(targets.defaultPen().joinStyle(), Qt::BevelJoin);

    StaticGamutsLayerModel gamuts;
    EXPECT_EQ(gamuts.count(), 0u);
    // There are no entries at all, so any index is past the end and must give an empty polygon.
    EXPECT_TRUE(gamuts.polygon(3).isEmpty());
    EXPECT_EQ(gamuts.brush(0).style(), Qt::NoBrush);
    EXPECT_EQ(gamuts.pen(0).color(), QColor(Qt::white));
    // In Qt a pen of width 0 is cosmetic: one pixel wide at any zoom.
    EXPECT_EQ(gamuts.pen(0).widthF(), 0.0);
    EXPECT_EQ(gamuts.pen(0).joinStyle(), Qt::BevelJoin);

    GamutTrianglesLayerItem layer;
    EXPECT_EQ(layer.boundingRect(), QRectF(0, 0, 0.8, 0.9));
    EXPECT_EQ(layer.zValue(), 4);
}

} // namespace
