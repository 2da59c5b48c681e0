// The array tools' common part: the pointer dispatcher, the paint order, the template metrics, the
// wiring order, the limits and the fixture painter's hooks, on a recording shape over the real
// property model and canvas scene.

#include "widgets/canvas/CanvasArrayTool.h"
#include "widgets/canvas/ArrayToolGeometry.h"
#include "widgets/canvas/tests/ArrayToolTesting.h"

#include <QImage>
#include <QPainter>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <string>

using namespace array_tool_test;
using P = ArrayToolPropertyModel;

namespace array_tool_test {

// A shape that records which operations ran, in order, as one string.
class RecordingArrayTool : public CanvasArrayTool
{
public:
    using CanvasArrayTool::CanvasArrayTool;

    int shape() const override { return 0; }
    quint32 fixtureCount() const override { return std::min(count(P::Width), limit()); }
    quint32 chainLength() const override { return 1; }
    bool contains(const QPointF &point) const override { return onArray.contains(point); }

    std::string calls;
    // Both contains() and pressAt() test against this rectangle, so (50, 50) is a hit and (500,
    // 500) a miss.
    QRectF onArray{0, 0, 100, 100};
    // The metrics seen when the geometry update ran.
    QSizeF sizeAtUpdate;

protected:
    // Runs lazily: paint() and chainEndPoint() call it while the wiring is dirty. The returned
    // point becomes the chain end.
    QPointF updateWiringPath() override
    {
        calls += "wiring ";
        m_wiringPath = QPainterPath(QPointF(0, 0));
        m_wiringPath.lineTo(10, 0);
        // The rebuild has to clear the flag itself; left set, the second paint would log "wiring "
        // again.
        m_wiringDirty = false;
        return QPointF(10, 0);
    }
    void dragToSize() override { calls += "size "; }
    // Either the state turns to Moving or outside is set. With outside set the dispatcher leaves
    // the event unaccepted, which is how a press off the array leads to the commit.
    void pressAt(bool &outside) override
    {
        calls += "press ";
        if (onArray.contains(m_mousePos))
            m_mouseState = Moving;
        else
            outside = true;
    }
    void dragMove() override { calls += "move "; }
    void dragResize() override { calls += "resize "; }
    void hover(QGraphicsSceneMouseEvent *) override { calls += "hover "; }
    void updateGeometry() override
    {
        calls += "geometry ";
        // Copied at this moment, because a test reading templateSize() afterwards could not tell
        // whether the metrics were ready before the geometry ran.
        sizeAtUpdate = m_templateSize;
        m_wiringDirty = true;
    }
    void paintPreview(QPainter &) override { calls += "preview "; }
    double handleAngle() override
    {
        calls += "handle ";
        return 0;
    }
    double arrowAngle(const Arrow &) const override { return 0; }
};

} // namespace array_tool_test

struct ArrayToolBase : ::testing::Test
{
    // Declared before the tool, which is given pointers into it: members are built in this order
    // and destroyed in reverse.
    ArrayProject array;
    RecordingArrayTool tool{&array.model, array.record()};
};

TEST_F(ArrayToolBase, FirstDragSizesUntilTheReleaseThenPressesMoveOrCommit)
{
    // A new tool starts in Drawing, so this press goes to dragToSize() and not to pressAt(),
    // although (10, 10) lies on the array. Press and drag log one "size " each.
    auto first = press(QPointF(10, 10));
    tool.mouseEvent(first.get());
    EXPECT_TRUE(first->isAccepted());
    auto step = drag(QPointF(30, 30), QPointF(10, 10));
    tool.mouseEvent(step.get());
    EXPECT_TRUE(step->isAccepted());
    EXPECT_TRUE(tool.isHandleShown());
    EXPECT_EQ(tool.handlePos(), QPointF(30, 30));
    EXPECT_EQ(tool.calls, "size size ");
    EXPECT_EQ(tool.mouseState(), CanvasArrayTool::Drawing);

    tool.calls.clear();
    auto up = release(QPointF(30, 30));
    tool.mouseEvent(up.get());
    EXPECT_EQ(tool.mouseState(), CanvasArrayTool::Idle);
    EXPECT_EQ(tool.calls, "hover ");
    EXPECT_FALSE(tool.isHandleShown());

    // On the array: a move; off it: left unaccepted, so the painter commits.
    tool.calls.clear();
    auto on = press(QPointF(50, 50));
    tool.mouseEvent(on.get());
    EXPECT_TRUE(on->isAccepted());
    auto moving = drag(QPointF(60, 50), QPointF(50, 50));
    tool.mouseEvent(moving.get());
    EXPECT_EQ(tool.calls, "press move ");
    auto done = release(QPointF(60, 50));
    tool.mouseEvent(done.get());
    EXPECT_EQ(tool.mouseState(), CanvasArrayTool::Idle);

    auto off = press(QPointF(500, 500));
    tool.mouseEvent(off.get());
    EXPECT_FALSE(off->isAccepted());
}

TEST_F(ArrayToolBase, PressOffTheArrayDuringTheFirstDragIsTakenBySizing)
{
    // (900, 900) is outside onArray, yet pressAt() is not asked while the state is still Drawing,
    // so the event is accepted rather than left for a commit.
    auto far = press(QPointF(900, 900));
    tool.mouseEvent(far.get());
    EXPECT_TRUE(far->isAccepted());
    EXPECT_EQ(tool.calls, "size ");
}

TEST_F(ArrayToolBase, RightPressWhileTheLeftIsHeldIsAMove)
{
    // Ends the initial Drawing state; without it the next press would size the array instead of
    // starting a move.
    auto up = release(QPointF(0, 0));
    tool.mouseEvent(up.get());
    auto on = press(QPointF(50, 50));
    tool.mouseEvent(on.get());
    tool.calls.clear();
    // A second button arrives as a press event of its own. Since the left button is still among
    // the held ones, the dispatcher has to continue the move and not call pressAt() again.
    auto right = mouse(QEvent::GraphicsSceneMousePress, QPointF(55, 50), Qt::RightButton,
                       Qt::LeftButton | Qt::RightButton, QPointF(50, 50));
    tool.mouseEvent(right.get());
    EXPECT_EQ(tool.calls, "move ");
    EXPECT_TRUE(right->isAccepted());
    EXPECT_EQ(tool.mouseState(), CanvasArrayTool::Moving);
}

TEST_F(ArrayToolBase, SetTopologyUpdatesAndSignalsOnlyOnAChange)
{
    QSignalSpy changed(&tool, &ArrayTool::topologyChanged);
    tool.setTopology(ArrayTopology::NoTopology);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(tool.calls, "");
    tool.setTopology(ArrayTopology::LtrTtbSnake);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(tool.calls, "geometry ");
    EXPECT_TRUE(tool.isWiringDirty());
    EXPECT_EQ(tool.topology(), ArrayTopology::LtrTtbSnake);
}

TEST_F(ArrayToolBase, TemplateChangeReadsMetricsBeforeTheGeometryAndEveryChangeReportsTheCount)
{
    QSignalSpy counts(&tool, &ArrayTool::countChanged);
    array.model.setValue(P::Width, 7u);
    EXPECT_EQ(tool.calls, "geometry ");
    ASSERT_EQ(counts.count(), 1);
    EXPECT_EQ(counts.last().at(0).toUInt(), 7u);
    // The tool was built after the model got its template key, but it reads the metrics when the
    // key is reported as changed; until then the size is invalid.
    EXPECT_EQ(tool.templateSize(), QSizeF(-1, -1));

    tool.onPropertyChanged(P::TemplateKey, QVariant::fromValue(canvas_drag_test::DragPanelKey));
    EXPECT_EQ(tool.sizeAtUpdate, QSizeF(40, 40));
    EXPECT_EQ(tool.templateMinSide(), 40);
    // Half the canvas unit (1) plus the template rectangle's origin.
    EXPECT_EQ(tool.pixelOffset(), array.model.value(P::FixtureOffset).toPointF() + QPointF(0.5, 0.5));
    EXPECT_FALSE(tool.hasEdgeLinks());

    // A value that names no template, or is no key at all.
    for (const QVariant &none : {QVariant::fromValue(FixTemplateKey()), QVariant(QStringLiteral("x"))}) {
        // The loop starts from valid 40 x 40 metrics, so this shows that they are cleared and not
        // merely left unset.
        tool.onPropertyChanged(P::TemplateKey, none);
        EXPECT_EQ(tool.templateSize(), QSizeF(-1, -1));
        EXPECT_EQ(tool.templateMinSide(), 0);
        EXPECT_EQ(tool.pixelOffset(), QPointF(0, 0));
    }
}

TEST_F(ArrayToolBase, PaintRunsPreviewHandleWiringInOrderAndLeavesNoPenOrBrush)
{
    QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        // The inner scope ends this painter before the second one opens, since an image takes one
        // active painter at a time.
        QPainter painter(&image);
        painter.scale(4, 4);
        tool.paint(painter);
        EXPECT_EQ(painter.pen().style(), Qt::NoPen);
        EXPECT_EQ(painter.brush().style(), Qt::NoBrush);
    }
    // No drag has shown the handle yet, so "handle " is missing; the wiring is rebuilt because a
    // new tool starts dirty.
    EXPECT_EQ(tool.calls, "preview wiring ");
    EXPECT_DOUBLE_EQ(tool.levelOfDetail(), 4.0);

    tool.calls.clear();
    auto step = drag(QPointF(30, 30));
    tool.mouseEvent(step.get());
    tool.calls.clear();
    QPainter painter(&image);
    tool.paint(painter);
    // The wiring is clean: it is not rebuilt.
    EXPECT_EQ(tool.calls, "preview handle ");
}

TEST_F(ArrayToolBase, TheLimitIsCappedAtTheRoomLeftInTheProject)
{
    for (quint32 id = 0; id < 3; ++id)
        array.project.addFixture(id, QPointF(100 * id, 0));
    // 0xFFFFFFFF sets no limit of its own, so the three fixtures just added decide: 2197 + 3 =
    // 2200.
    tool.setMaximumCount(0xFFFFFFFF);
    EXPECT_EQ(tool.maximumCount(), 0xFFFFFFFFu);
    array.model.setValue(P::Width, 1000000u);
    EXPECT_EQ(tool.cellCount(), 2197u);
    tool.setMaximumCount(12);
    EXPECT_EQ(tool.cellCount(), 12u);
}

TEST_F(ArrayToolBase, PainterHooksStoreTheGhostLinkAndTheChainEnd)
{
    tool.setIncomingLink(QPointF(3, 4), true);
    EXPECT_TRUE(tool.isGhostLinkShown());
    EXPECT_EQ(tool.ghostLink().p1(), QPointF(3, 4));
    EXPECT_EQ(tool.calls, "geometry ");
    tool.calls.clear();
    tool.setIncomingLink(QPointF(5, 6), true);
    // Unchanged visibility: no geometry update.
    EXPECT_EQ(tool.calls, "");
    // The wiring is still dirty from the first call, so asking for the end rebuilds it before
    // answering.
    EXPECT_EQ(tool.chainEndPoint(), QPointF(10, 0));
    EXPECT_EQ(tool.calls, "wiring ");
    EXPECT_FALSE(tool.isWiringDirty());
}

TEST_F(ArrayToolBase, TheCursorPictureIsTwiceAsWideAsHigh)
{
    ASSERT_FALSE(tool.cursorPixmap().isNull());
    EXPECT_EQ(tool.cursorPixmap().width(), 2 * tool.cursorPixmap().height());
}

TEST(ArrayToolHandleSquare, CornerIsTruncatedAndTheSideRoundedUp)
{
    struct Case
    {
        QPointF at;
        double offset;
        double side;
        QRectF expected;
    };
    // In the second row 100.7 - 2.5 = 98.2 becomes 98 and 50.2 - 2.5 = 47.7 becomes 47; in the
    // third the side 80.1 becomes 81.
    const Case cases[] = {
        {{100, 100}, 10, 20, {90, 90, 20, 20}},
        {{100.7, 50.2}, 2.5, 5, {98, 47, 5, 5}},
        // 25 %: 80 scene units for 20 screen pixels.
        {{0, 0}, 40, 80.1, {-40, -40, 81, 81}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ArrayToolGeometry::handleSquare(c.at, c.offset, c.side), c.expected) << c.at.x();
}

TEST(ArrayToolSceneUnits, ScreenStepOfZeroGivesZero)
{
    auto still = mouse(QEvent::GraphicsSceneMouseMove, QPointF(10, 10), Qt::NoButton, Qt::NoButton);
    // Last and current screen positions are equal, so there is no step to divide by; callers get 0
    // and not infinity.
    EXPECT_EQ(ArrayToolGeometry::sceneUnitsPerScreenPixel(*still), 0.0);
    auto moved = mouse(QEvent::GraphicsSceneMouseMove, QPointF(10, 10), Qt::NoButton, Qt::NoButton, QPointF(4, 10));
    // The scene step is 10 - 4 = 6 units and the screen step 10 - 7 = 3 pixels, hence 2 units per
    // pixel.
    moved->setLastScreenPos(QPoint(7, 10));
    EXPECT_DOUBLE_EQ(ArrayToolGeometry::sceneUnitsPerScreenPixel(*moved), 2.0);
}
