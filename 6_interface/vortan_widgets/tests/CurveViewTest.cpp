// The curve view over a fake model of five curves: its geometry and size hints, adding and
// dragging points with any button (a refusing model adds nothing), the end points caught from
// beyond the ends, removal past a neighbour and putting the point back, Escape, the coordinate
// label, and a grab of the curves' stacking and widths.

#include "vortan_widgets/CurveView.h"

#include "testing/Grabs.h"
#include "zentavo_objects/IconFiles.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

namespace {

// Antialiased lines cover their pixels nearly but not always wholly: each channel within the
// tolerance (a line one pixel wide lets about a quarter of what lies under it through).
::testing::AssertionResult pixelNear(const QImage &image, QPoint p, const QColor &colour, const QString &name,
                                     int tolerance = 48)
{
    const QColor c = image.pixelColor(p);
    if (std::abs(c.red() - colour.red()) <= tolerance && std::abs(c.green() - colour.green()) <= tolerance &&
        std::abs(c.blue() - colour.blue()) <= tolerance)
        return ::testing::AssertionSuccess();
    // Reached only on a mismatch, so the grab is kept only for failures, and the message says
    // where.
    return ::testing::AssertionFailure() << "pixel (" << p.x() << ", " << p.y() << ") is " << c.name().toStdString()
                                         << ", expected near " << colour.name().toStdString() << "; grab kept as "
                                         << Grabs::keep(image, name).toStdString();
}

// Stands in for a real model by editing its curves directly and emitting curveChanged after each
// edit. Additions and removals are also logged in calls; moves are not, so an empty log means that
// no point was added or removed, not that nothing was dragged.
class FakeCurves : public AbstractCurveModel
{
public:
    unsigned curveCount() const override { return 5; }
    // An index past the end gives an empty curve. The editing methods below do no such check and
    // rely on the view passing a valid index.
    CubicSplineCurve curve(unsigned index) const override { return index < 5 ? curves[index] : CubicSplineCurve(); }
    QColor curveColour(unsigned index) const override
    {
        const QColor colours[] = {Qt::white, Qt::red, Qt::green, Qt::blue, Qt::yellow};
        return index < 5 ? colours[index] : QColor();
    }
    Qt::PenStyle curvePenStyle(unsigned index) const override
    {
        return index == 4 ? Qt::NoPen : AbstractCurveModel::curvePenStyle(index);
    }
    int addPoint(unsigned c, const QPointF &p) override
    {
        // Logged before the refusal, so a test can tell a request that was turned down from one
        // that was never made.
        calls << QString("add %1 %2,%3").arg(c).arg(p.x(), 0, 'f', 3).arg(p.y(), 0, 'f', 3);
        if (refuse)
            return -1;
        curves[c].addPoint({p.x(), p.y()});
        emit curveChanged(c);
        // The index is looked up after the insertion because the point takes its place in order of
        // x. Adding x = 0.35 between 0.2 and 0.5 gives index 1. The signal has gone out by then,
        // before the caller knows the index.
        return indexOf(c, p.x());
    }
    void movePoint(unsigned c, unsigned point, const QPointF &p) override
    {
        curves[c].setPoint(point, {p.x(), p.y()});
        emit curveChanged(c);
    }
    bool removePoint(unsigned c, unsigned point) override
    {
        calls << QString("remove %1 %2").arg(c).arg(point);
        curves[c].removePoint(point);
        emit curveChanged(c);
        return true;
    }

    int indexOf(unsigned c, double x) const
    {
        const std::vector<SplinePoint> &points = curves[c].points();
        for (size_t i = 0; i < points.size(); ++i) {
            // An exact comparison is enough here, as x is the same double that was just given to
            // the curve.
            if (points[i].x == x)
                return int(i);
        }
        return -1;
    }
    // The points of a curve as "x,y" with two decimals.
    QString points(unsigned c) const
    {
        // Two decimals hide the rounding to whole pixels. On a plot 292 pixels wide, 0.35 is
        // pressed at pixel 102 of the plot, which is 0.3493 and still prints as 0.35.
        QStringList out;
        for (const SplinePoint &p : curves[c].points())
            out << QString("%1,%2").arg(p.x, 0, 'f', 2).arg(p.y, 0, 'f', 2);
        return out.join(' ');
    }

    std::array<CubicSplineCurve, 5> curves;
    bool refuse = false;
    QStringList calls;
};

class CurveViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QPalette palette = view.palette();
        // A black background gives the pixel checks a known colour wherever no curve is drawn.
        palette.setColor(QPalette::Base, Qt::black);
        palette.setColor(QPalette::Mid, Qt::black);
        view.setPalette(palette);
        // A plot square of even side, so that y = 0.5 falls on the middle of a pixel row.
        view.resize(301, 301);
        // Curves 0 to 3 lie on top of each other at y = 0.5, which lets the stacking test see
        // which one is drawn last. Curve 4 lies apart at 0.75.
        for (unsigned c = 0; c < 4; ++c)
            model.curves[c] = CubicSplineCurve({{0.0, 0.5}, {1.0, 0.5}});
        model.curves[4] = CubicSplineCurve({{0.0, 0.75}, {1.0, 0.75}});
        // This curve replaces the flat one from the loop at the same height. Its ends stop at 0.2
        // and 0.8, leaving room to point beyond them.
        model.curves[1] = CubicSplineCurve({{0.2, 0.5}, {0.5, 0.5}, {0.8, 0.5}});
        view.setModel(&model);
        view.show();
        // A fatal failure in SetUp keeps the test body from running, so no test works on a window
        // that was not shown.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    // Rounds to the nearest pixel, so a press may land up to half a pixel away from the model
    // position asked for.
    QPoint pixel(double x, double y) const { return view.toWidget(QPointF(x, y)).toPoint(); }

    // The event is sent to the view directly and the real pointer stays where it is.
    void move(QPoint at, Qt::MouseButtons buttons = Qt::NoButton)
    {
        QMouseEvent event(QEvent::MouseMove, at, view.mapToGlobal(at), Qt::NoButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(&view, &event);
    }
    // Points at the position first, as the pointer does before a press.
    void press(QPoint at, Qt::MouseButton button = Qt::LeftButton)
    {
        move(at);
        QTest::mousePress(&view, button, Qt::NoModifier, at);
    }
    void release(QPoint at, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseRelease(&view, button, Qt::NoModifier, at);
    }

    // The plot's margin in pixels. The tests also use it as the distance within which a point is
    // caught.
    static int m() { return int(dpiScaled(4)); }

    // The model is declared before the view so that it is destroyed after it; the view holds a
    // pointer to the model until then.
    FakeCurves model;
    CurveView view;
};

TEST_F(CurveViewTest, GeometryAndSizeHints)
{
    const QRect plot = view.plotRect();
    // With a margin of 4 the plot is 301 - 8 - 1 = 292 pixels wide and high.
    EXPECT_EQ(plot, QRect(m(), m(), 301 - 2 * m() - 1, 301 - 2 * m() - 1));
    // Model y grows upwards and widget y downwards, so (0, 1) is the top left corner of the plot.
    EXPECT_EQ(view.toWidget(QPointF(0, 1)), QPointF(m(), m()));
    EXPECT_EQ(view.toWidget(QPointF(1, 0)), QPointF(m() + plot.width(), m() + plot.height()));
    EXPECT_EQ(view.toModel(QPointF(m() + plot.width() / 2.0, m()), false), QPointF(0.5, 1));
    // The flag asks for clamping: -50 is left of the plot and 400 below it, so both coordinates
    // come back as 0.
    EXPECT_EQ(view.toModel(QPointF(-50, 400), true), QPointF(0, 0));

    CurveView other;
    other.resize(300, 200);
    EXPECT_TRUE(other.hasHeightForWidth());
    EXPECT_EQ(other.heightForWidth(300), 300);
    EXPECT_EQ(other.sizeHint(), QSize(200, 200));
    EXPECT_EQ(other.minimumSizeHint(), QSize(200, 200));
    // Clicking gives the view the keyboard focus, which it needs to receive Escape. Mouse tracking
    // makes Qt deliver moves with no button held, without which nothing could be hovered.
    EXPECT_EQ(other.focusPolicy(), Qt::ClickFocus);
    EXPECT_TRUE(other.hasMouseTracking());
}

TEST_F(CurveViewTest, APressOnEmptySpaceAddsAndDragsAPoint)
{
    view.setCurrentCurve(1);
    const QPoint at = pixel(0.35, 0.25);
    press(at);
    EXPECT_TRUE(view.isDragging());
    // The new point falls between 0.2 and 0.5, so it has index 1, and the same press already drags
    // it.
    EXPECT_EQ(view.hoveredPoint(), 1);
    EXPECT_EQ(view.cursor().shape(), Qt::BlankCursor);
    EXPECT_EQ(model.points(1), "0.20,0.50 0.35,0.25 0.50,0.50 0.80,0.50");
    move(pixel(0.3, 0.1), Qt::LeftButton);
    release(pixel(0.3, 0.1));
    EXPECT_FALSE(view.isDragging());
    EXPECT_EQ(view.cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(model.points(1), "0.20,0.50 0.30,0.10 0.50,0.50 0.80,0.50");

    // Below the square the point is added on its bottom edge.
    model.calls.clear();
    // Row 299 lies in the margin below the plot, which ends at 296 for a margin of 4. The y is
    // clamped to 0 and the press still counts.
    press(QPoint(pixel(0.75, 0).x(), 299));
    release(QPoint(pixel(0.75, 0).x(), 299));
    EXPECT_EQ(model.calls.join(", ").toStdString(), "add 1 0.750,0.000");

    // A refusing model adds nothing and nothing is dragged.
    model.refuse = true;
    model.calls.clear();
    press(pixel(0.1, 0.9));
    EXPECT_FALSE(view.isDragging());
    // The model is asked exactly once, and its answer of -1 starts no drag.
    EXPECT_EQ(model.calls.size(), 1);
    EXPECT_EQ(model.points(1), "0.20,0.50 0.30,0.10 0.50,0.50 0.75,0.00 0.80,0.50");
}

TEST_F(CurveViewTest, NothingHappensWithoutACurrentCurveOrModel)
{
    // The fixture sets a model but no current curve, so this press has nothing to act on. The
    // second half turns it round: a current curve but no model.
    press(pixel(0.35, 0.25));
    EXPECT_FALSE(view.isDragging());
    EXPECT_TRUE(model.calls.isEmpty());
    view.setCurrentCurve(1);
    view.setModel(nullptr);
    press(pixel(0.35, 0.25));
    EXPECT_FALSE(view.isDragging());
    EXPECT_TRUE(model.calls.isEmpty());
}

TEST_F(CurveViewTest, TheEndPointsAreCaughtFromBeyondTheEnds)
{
    view.setCurrentCurve(1);
    // The first point is at x = 0.2, some 50 pixels to the right, yet it is caught because the
    // pointer is beyond the curve's end and within the margin's distance of its height. One pixel
    // more than the margin, checked below, is too far.
    move(pixel(0.02, 0.5) + QPoint(0, m() - 1));
    EXPECT_EQ(view.hoveredPoint(), 0);
    move(pixel(0.99, 0.5));
    EXPECT_EQ(view.hoveredPoint(), 2);
    move(pixel(0.02, 0.5) + QPoint(0, m() + 1));
    EXPECT_EQ(view.hoveredPoint(), -1);

    // The pressed point is dragged with the pointer's offset kept.
    const QPoint from = pixel(0.05, 0.5);
    const QPoint delta(20, -30);
    // The point moves by the same distance as the pointer, starting from its own pixel and not
    // from the place pressed. With a margin of 4, x = 0.2 is pixel 62, and 62 + 20 = 82 gives 78 /
    // 292 = 0.267. The rounding to a pixel comes before the delta is added, and the exact
    // comparisons below depend on that order.
    const QPointF expected = view.toModel(view.toWidget(QPointF(0.2, 0.5)).toPoint() + delta, true);
    press(from, Qt::RightButton);
    EXPECT_TRUE(view.isDragging());
    // The press caught an existing point, so the model was not asked for a new one.
    EXPECT_TRUE(model.calls.isEmpty());
    move(from + delta, Qt::RightButton);
    release(from + delta, Qt::RightButton);
    ASSERT_EQ(model.curves[1].points().size(), 3u);
    EXPECT_DOUBLE_EQ(model.curves[1].points()[0].x, expected.x());
    EXPECT_DOUBLE_EQ(model.curves[1].points()[0].y, expected.y());
}

TEST_F(CurveViewTest, DraggingPastANeighbourRemovesThePointAndBackPutsItIn)
{
    view.setCurrentCurve(1);
    press(pixel(0.5, 0.5));
    // The neighbour is at 0.8, so 0.85 is past it. The point leaves the model but the drag goes
    // on, which is why hoveredPoint() is -1 while isDragging() stays true.
    move(pixel(0.85, 0.6), Qt::LeftButton);
    EXPECT_EQ(model.points(1), "0.20,0.50 0.80,0.50");
    EXPECT_EQ(view.hoveredPoint(), -1);
    EXPECT_EQ(view.cursor().shape(), Qt::ArrowCursor);
    // Escape does nothing while the point is gone.
    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_TRUE(view.isDragging());

    // 0.6 is between the neighbours again, so the same drag puts the point back at the pointer's
    // place and hides the cursor once more.
    move(pixel(0.6, 0.4), Qt::LeftButton);
    EXPECT_EQ(model.points(1), "0.20,0.50 0.60,0.40 0.80,0.50");
    EXPECT_EQ(view.hoveredPoint(), 1);
    EXPECT_EQ(view.cursor().shape(), Qt::BlankCursor);

    // Onto the neighbour's x counts as past it; a release leaves the point removed.
    view.setLabelVisible(true);
    move(pixel(0.2, 0.4), Qt::LeftButton);
    EXPECT_EQ(model.points(1), "0.20,0.50 0.80,0.50");
    release(pixel(0.2, 0.4));
    EXPECT_FALSE(view.isDragging());
    EXPECT_EQ(view.labelValue(), CurveView::noValue());
    EXPECT_EQ(model.points(1), "0.20,0.50 0.80,0.50");
}

TEST_F(CurveViewTest, EscapePutsTheDraggedPointBack)
{
    view.setCurrentCurve(1);
    press(pixel(0.5, 0.5));
    move(pixel(0.6, 0.9), Qt::LeftButton);
    EXPECT_EQ(model.points(1), "0.20,0.50 0.60,0.90 0.80,0.50");
    // The point returns to where it was when pressed, and the drag ends with the button still
    // down. The release that follows must then change nothing.
    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_FALSE(view.isDragging());
    EXPECT_EQ(model.points(1), "0.20,0.50 0.50,0.50 0.80,0.50");
    release(pixel(0.6, 0.9));
    EXPECT_EQ(model.points(1), "0.20,0.50 0.50,0.50 0.80,0.50");
}

TEST_F(CurveViewTest, TheLabelShowsTheHoveredPointOrThePointer)
{
    QPalette palette = view.palette();
    // White text on the black base makes the label visible in the grabs compared below.
    palette.setColor(QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::Text, Qt::white);
    view.setPalette(palette);
    view.setCurrentCurve(1);
    view.setLabelVisible(true);
    model.curves[1] = CubicSplineCurve({{0.2, 0.5}, {0.5, 0.4567}});
    // The test writes the model's curve directly, past the methods that emit the signal, so it has
    // to announce the change itself.
    emit model.curveChanged(1);
    move(pixel(0.5, 0.4567));
    // Over a point, the label takes the point's own coordinates and not the pointer's. With a
    // margin of 4 the pixel would read back as 0.4555 and print 0.455, where the point gives
    // 0.457.
    EXPECT_EQ(view.labelValue(), QPointF(0.5, 0.4567));
    EXPECT_EQ(view.labelText(view.labelValue()), "x: 0.500\ny: 0.457");

    // A quarter of 292 is 73, a whole number of pixels, so the pointer's position reads back
    // without rounding.
    move(pixel(0.25, 0.75));
    EXPECT_EQ(view.hoveredPoint(), -1);
    EXPECT_EQ(view.labelText(view.labelValue()), "x: 0.250\ny: 0.750");
    QImage shown = Grabs::image(view.grab());

    // Outside the square, and after leaving, no label.
    move(QPoint(1, 1));
    EXPECT_EQ(view.labelValue(), CurveView::noValue());
    QImage hidden = Grabs::image(view.grab());
    const QRect r = view.labelRect();
    EXPECT_TRUE(Grabs::pixelIs(hidden, r.center(), Qt::black, "curve_view_label_hidden"));
    // Only the label's rectangle is compared, so differences elsewhere in the view do not count.
    EXPECT_TRUE(shown.copy(r) != hidden.copy(r)) << Grabs::keep(shown, "curve_view_label_shown").toStdString();
    // Brings the label back first; otherwise noValue() would be left over from the move outside
    // and would say nothing about the Leave event.
    move(pixel(0.25, 0.75));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&view, &leave);
    EXPECT_EQ(view.labelValue(), CurveView::noValue());

    view.setLabelFormat("%1 / %2");
    EXPECT_EQ(view.labelText(QPointF(0.25, 1)), "0.250 / 1.000");
    // The rectangle is sized for a sample text in the current format plus a margin on each side,
    // so it does not depend on the value being shown.
    EXPECT_EQ(view.labelRect().size(), QFontMetrics(view.font()).size(0, "0.000 / 0.000") + QSize(2 * m(), 2 * m()));
}

TEST_F(CurveViewTest, TheCurrentCurveIsDrawnLastAndWide)
{
    // Grid lines could cross the sampled pixels and be taken for curves.
    view.setGridVisible(false);
    // x = 0.4 lies between the points of curve 1 at 0.2 and 0.5, so the samples fall on lines and
    // not on a point.
    const int x = pixel(0.4, 0.5).x();
    const int row = view.plotRect().top() + view.plotRect().height() / 2;
    const int row75 = view.plotRect().top() + view.plotRect().height() / 4;

    // Without a current curve the curves are drawn from the last to the first: the first on top.
    QImage image = Grabs::image(view.grab());
    // The wider tolerance allows for the red curve below. If a quarter of it shows through white,
    // green and blue drop to about 191, which is 64 off: too much for the usual 48 but within 100.
    EXPECT_TRUE(pixelNear(image, QPoint(x, row), Qt::white, "curve_view_stacking", 100));
    // Black one row above shows that a curve that is not current is a single pixel wide.
    EXPECT_TRUE(pixelNear(image, QPoint(x, row - 1), Qt::black, "curve_view_stacking"));
    // The fifth curve has no pen.
    EXPECT_TRUE(pixelNear(image, QPoint(x, row75), Qt::black, "curve_view_stacking"));

    // The current curve is drawn over the white one that was on top before. Green on the rows from
    // -1 to +1 and black on +2 make it three pixels wide.
    view.setCurrentCurve(2);
    image = Grabs::image(view.grab());
    EXPECT_TRUE(pixelNear(image, QPoint(x, row), Qt::green, "curve_view_current"));
    EXPECT_TRUE(pixelNear(image, QPoint(x, row - 1), Qt::green, "curve_view_current"));
    EXPECT_TRUE(pixelNear(image, QPoint(x, row + 1), Qt::green, "curve_view_current"));
    EXPECT_TRUE(pixelNear(image, QPoint(x, row + 2), Qt::black, "curve_view_current"));

    // A changed curve is drawn again from the model.
    model.curves[2] = CubicSplineCurve({{0.0, 0.75}, {1.0, 0.75}});
    emit model.curveChanged(2);
    image = Grabs::image(view.grab());
    EXPECT_TRUE(pixelNear(image, QPoint(x, row75), Qt::green, "curve_view_changed"));
    // With the green curve moved away, the old row shows the white curve again, so the earlier
    // drawing was not kept.
    EXPECT_TRUE(pixelNear(image, QPoint(x, row), Qt::white, "curve_view_changed", 100));
}

} // namespace
