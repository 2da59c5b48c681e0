// The drag box layout on a shown window of the offscreen platform, driven by QTest presses and
// mouse moves on its widgets: the swap threshold of the middle of a neighbour in both directions
// (vertical and horizontal), the limits set by stops, the leading margin and the parent's last
// pixel, movement across the axis, hidden widgets, taking the dragged item out, following the
// cursor after a scroll, and the dragged widget drawn above or below its neighbours in a grab.
// The stop item keeps the rectangle it is given.
#include "vortan_widgets/DragBoxLayout.h"
#include "vortan_widgets/DragStopLayoutItem.h"

#include "testing/Grabs.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace drag_box_layout_test {

const QColor colours[] = {QColor(200, 0, 0), QColor(0, 200, 0), QColor(0, 0, 200), QColor(200, 200, 0)};

class DragBoxLayoutTest : public ::testing::Test
{
protected:
    // Builds the layout from a recipe: 'w' a widget 100 pixels long along the direction, '|' a
    // stop, 's' a stretch. Margins and spacing are 4.
    void build(QBoxLayout::Direction direction, const char *recipe, const QSize &size)
    {
        layout = new DragBoxLayout(direction, &window);
        layout->setContentsMargins(4, 4, 4, 4);
        layout->setSpacing(4);
        const bool horizontal = direction == QBoxLayout::LeftToRight || direction == QBoxLayout::RightToLeft;
        for (const char *c = recipe; *c; ++c) {
            if (*c == 'w') {
                auto *widget = new QWidget;
                widget->setObjectName(QStringLiteral("editor%1").arg(widgets.size()));
                QPalette palette = widget->palette();
                palette.setColor(QPalette::Window, colours[widgets.size() % 4]);
                widget->setPalette(palette);
                widget->setAutoFillBackground(true);
                if (horizontal)
                    widget->setFixedWidth(100);
                else
                    widget->setFixedHeight(100);
                layout->addWidget(widget);
                widgets.push_back(widget);
            } else if (*c == '|') {
                stops.push_back(new DragStopLayoutItem);
                layout->addItem(stops.back());
            } else {
                layout->addStretch(1);
            }
        }
        window.resize(size);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        layout->activate();
    }

    bool horizontal() const
    {
        return layout->direction() == QBoxLayout::LeftToRight || layout->direction() == QBoxLayout::RightToLeft;
    }

    QPoint along(int distance) const { return horizontal() ? QPoint(distance, 0) : QPoint(0, distance); }

    // Presses the widget at (50, 50) of its own coordinates.
    void press(QWidget *widget) { QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50)); }

    // Moves the pointer to the press point shifted by the offset in parent coordinates, in steps
    // of at most 10 pixels, letting the layout redo its pass after each.
    void dragBy(QWidget *widget, const QPoint &offset)
    {
        const QPoint target = pressParent + offset;
        QPoint at = lastParent;
        while (at != target) {
            const QPoint rest = target - at;
            at += QPoint(qBound(-10, rest.x(), 10), qBound(-10, rest.y(), 10));
            moveTo(widget, at);
        }
    }

    void moveTo(QWidget *widget, const QPoint &parentPos)
    {
        const QPoint local = widget->mapFrom(&window, parentPos);
        QMouseEvent event(QEvent::MouseMove, local, widget->mapToGlobal(local), Qt::NoButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &event);
        layout->activate();
        lastParent = parentPos;
    }

    void start(QWidget *widget)
    {
        press(widget);
        pressParent = lastParent = widget->mapTo(&window, QPoint(50, 50));
    }

    void release(QWidget *widget)
    {
        QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, widget->mapFrom(&window, lastParent));
        layout->activate();
    }

    // The widgets' object-name digits in layout order, hidden ones included.
    QString order() const
    {
        QString text;
        for (int i = 0; i < layout->count(); ++i)
            if (QWidget *widget = layout->itemAt(i)->widget())
                text += widget->objectName().right(1);
        return text;
    }

    int lead(QWidget *widget) const { return horizontal() ? widget->x() : widget->y(); }
    int trail(QWidget *widget) const { return horizontal() ? widget->geometry().right() : widget->geometry().bottom(); }
    static int centre(const QRect &rect, bool horizontal)
    {
        return horizontal ? (rect.left() + rect.right()) / 2 : (rect.top() + rect.bottom()) / 2;
    }

    QWidget window;
    DragBoxLayout *layout = nullptr;
    std::vector<QWidget *> widgets;
    std::vector<DragStopLayoutItem *> stops;
    QPoint pressParent;
    QPoint lastParent;
};

TEST(DragStopLayoutItem, IsAnEmptyItemThatKeepsItsRectangle)
{
    DragStopLayoutItem stop;
    EXPECT_TRUE(stop.isEmpty());
    EXPECT_EQ(stop.expandingDirections(), Qt::Orientations());
    EXPECT_EQ(stop.sizeHint(), QSize(-1, -1));
    EXPECT_EQ(stop.minimumSize(), QSize(-1, -1));
    EXPECT_EQ(stop.maximumSize(), QSize(-1, -1));
    EXPECT_TRUE(stop.geometry().isNull());
    stop.setGeometry(QRect(4, 316, 292, 0));
    EXPECT_EQ(stop.geometry(), QRect(4, 316, 292, 0));
}

struct SwapCase
{
    QBoxLayout::Direction direction;
    int distance;
    const char *order;
};

void PrintTo(const SwapCase &c, std::ostream *out)
{
    *out << (c.direction == QBoxLayout::LeftToRight ? "across " : "down ") << c.distance << " -> " << c.order;
}

class DragBoxLayoutSwap : public DragBoxLayoutTest, public ::testing::WithParamInterface<SwapCase>
{ };

TEST_P(DragBoxLayoutSwap, TheTrailingEdgePassingTheNeighboursMiddleSwaps)
{
    const SwapCase c = GetParam();
    const bool across = c.direction == QBoxLayout::LeftToRight;
    build(c.direction, "www|s", across ? QSize(500, 200) : QSize(200, 500));
    // Slots 4-103, 108-207, 212-311; centres 53, 157, 261.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(lead(widgets[i]), 4 + 104 * i);
    QSignalSpy started(layout, &DragBoxLayout::dragStarted);
    QSignalSpy ended(layout, &DragBoxLayout::dragEnded);
    start(widgets[0]);
    EXPECT_EQ(started.count(), 1);
    dragBy(widgets[0], along(c.distance));
    EXPECT_TRUE(layout->isDragging());
    EXPECT_EQ(order(), QString::fromLatin1(c.order));
    // The widget stays under the pointer wherever its slot went.
    EXPECT_EQ(lead(widgets[0]), 4 + c.distance);
    release(widgets[0]);
    EXPECT_EQ(ended.count(), 1);
    EXPECT_FALSE(layout->isDragging());
    const int slot = QString::fromLatin1(c.order).indexOf(QLatin1Char('0'));
    EXPECT_EQ(lead(widgets[0]), 4 + 104 * slot);

    // And back to the top: the leading edge passing the first widget's middle.
    start(widgets[0]);
    dragBy(widgets[0], along(-300));
    EXPECT_EQ(order(), QStringLiteral("012"));
    EXPECT_EQ(lead(widgets[0]), 4); // held at the leading margin
    release(widgets[0]);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DragBoxLayoutSwap,
    ::testing::Values(SwapCase{QBoxLayout::TopToBottom, 60, "102"}, SwapCase{QBoxLayout::TopToBottom, 50, "012"},
                      SwapCase{QBoxLayout::TopToBottom, 150, "102"}, SwapCase{QBoxLayout::TopToBottom, 160, "120"},
                      SwapCase{QBoxLayout::LeftToRight, 60, "102"}, SwapCase{QBoxLayout::LeftToRight, 50, "012"},
                      SwapCase{QBoxLayout::LeftToRight, 170, "120"}));

TEST_F(DragBoxLayoutTest, StopsFenceTheDragOffAndTheRunCannotLeaveThem)
{
    build(QBoxLayout::TopToBottom, "w|ww|s", QSize(200, 500));
    const int upper = centre(stops[0]->geometry(), false);
    const int lower = centre(stops[1]->geometry(), false);
    EXPECT_GT(upper, widgets[0]->geometry().bottom());
    EXPECT_LE(upper, widgets[1]->y());

    start(widgets[1]);
    dragBy(widgets[1], QPoint(0, -200));
    EXPECT_EQ(order(), QStringLiteral("012"));
    EXPECT_EQ(widgets[1]->y(), upper);
    dragBy(widgets[1], QPoint(0, 300));
    EXPECT_EQ(order(), QStringLiteral("021"));
    EXPECT_EQ(widgets[1]->geometry().bottom(), lower);
    release(widgets[1]);
    EXPECT_EQ(order(), QStringLiteral("021"));

    // The widget before the first stop: from the leading margin to that stop.
    start(widgets[0]);
    dragBy(widgets[0], QPoint(0, 300));
    EXPECT_EQ(widgets[0]->geometry().bottom(), upper);
    EXPECT_EQ(order(), QStringLiteral("021"));
    dragBy(widgets[0], QPoint(0, -300));
    EXPECT_EQ(widgets[0]->y(), 4);
    release(widgets[0]);
}

TEST_F(DragBoxLayoutTest, WithoutAStopAfterItTheRunEndsAtTheParentsLastPixel)
{
    build(QBoxLayout::TopToBottom, "www", QSize(200, 316));
    start(widgets[1]);
    dragBy(widgets[1], QPoint(0, 400));
    EXPECT_EQ(order(), QStringLiteral("021"));
    EXPECT_EQ(widgets[1]->geometry().bottom(), window.height() - 1);
    release(widgets[1]);
    EXPECT_EQ(widgets[1]->geometry(), QRect(4, 212, 192, 100));
}

TEST_F(DragBoxLayoutTest, MovementAcrossTheAxisOnlyMovesNothing)
{
    build(QBoxLayout::TopToBottom, "www|s", QSize(200, 500));
    start(widgets[0]);
    // Within the threshold across the axis: no drag yet.
    moveTo(widgets[0], pressParent + QPoint(40, 0));
    EXPECT_FALSE(layout->isDragging());
    EXPECT_EQ(widgets[0]->pos(), QPoint(4, 4));
    const int threshold = QApplication::startDragDistance();
    moveTo(widgets[0], pressParent + QPoint(40, threshold - 1));
    EXPECT_FALSE(layout->isDragging());
    EXPECT_EQ(widgets[0]->pos(), QPoint(4, 4));
    moveTo(widgets[0], pressParent + QPoint(40, 20));
    EXPECT_TRUE(layout->isDragging());
    EXPECT_EQ(widgets[0]->pos(), QPoint(4, 24));
    // Sideways after the threshold: the drag runs, nothing moves.
    moveTo(widgets[0], pressParent + QPoint(-30, 20));
    EXPECT_TRUE(layout->isDragging());
    EXPECT_EQ(widgets[0]->pos(), QPoint(4, 24));
    release(widgets[0]);
    EXPECT_EQ(widgets[0]->pos(), QPoint(4, 4));
}

TEST_F(DragBoxLayoutTest, HiddenWidgetsAreNeverReorderTargets)
{
    build(QBoxLayout::TopToBottom, "www|s", QSize(200, 500));
    widgets[1]->hide();
    layout->activate();
    EXPECT_EQ(widgets[2]->y(), 108);
    start(widgets[0]);
    dragBy(widgets[0], QPoint(0, 30));
    EXPECT_EQ(order(), QStringLiteral("012"));
    dragBy(widgets[0], QPoint(0, 60));
    EXPECT_EQ(order(), QStringLiteral("120"));
    release(widgets[0]);
    EXPECT_EQ(widgets[0]->y(), 108);
    EXPECT_EQ(widgets[2]->y(), 4);
}

TEST_F(DragBoxLayoutTest, TakingTheDraggedItemOutEndsTheDragSilently)
{
    build(QBoxLayout::TopToBottom, "www|s", QSize(200, 500));
    QSignalSpy started(layout, &DragBoxLayout::dragStarted);
    QSignalSpy ended(layout, &DragBoxLayout::dragEnded);
    start(widgets[1]);
    dragBy(widgets[1], QPoint(0, 30));
    ASSERT_TRUE(layout->isDragging());
    delete layout->takeAt(layout->indexOf(widgets[1]));
    EXPECT_FALSE(layout->isDragging());
    dragBy(widgets[1], QPoint(0, 80));
    release(widgets[1]);
    EXPECT_EQ(ended.count(), 0);
    EXPECT_EQ(order(), QStringLiteral("02"));
    // No longer watched: a press on it starts nothing.
    press(widgets[1]);
    EXPECT_EQ(started.count(), 1);

    // Removing a widget by QLayout::removeWidget ends its drag the same way; so does deleting it.
    start(widgets[2]);
    dragBy(widgets[2], QPoint(0, -30));
    ASSERT_TRUE(layout->isDragging());
    layout->removeWidget(widgets[2]);
    EXPECT_FALSE(layout->isDragging());
    EXPECT_EQ(order(), QStringLiteral("0"));
    start(widgets[0]);
    dragBy(widgets[0], QPoint(0, 30));
    delete widgets[0];
    EXPECT_FALSE(layout->isDragging());
    EXPECT_EQ(layout->count(), 2); // the stop and the stretch
    EXPECT_EQ(ended.count(), 0);
}

TEST_F(DragBoxLayoutTest, APressWithoutADragEndsOnRelease)
{
    build(QBoxLayout::TopToBottom, "www|s", QSize(200, 500));
    QSignalSpy started(layout, &DragBoxLayout::dragStarted);
    QSignalSpy ended(layout, &DragBoxLayout::dragEnded);
    start(widgets[0]);
    release(widgets[0]);
    EXPECT_EQ(started.count(), 1);
    EXPECT_EQ(ended.count(), 1);
    // A later move without a press drags nothing.
    moveTo(widgets[0], pressParent + QPoint(0, 80));
    EXPECT_FALSE(layout->isDragging());
    EXPECT_EQ(widgets[0]->pos(), QPoint(4, 4));
    // Other buttons start nothing.
    QTest::mousePress(widgets[0], Qt::RightButton, Qt::NoModifier, QPoint(50, 50));
    QTest::mouseRelease(widgets[0], Qt::RightButton, Qt::NoModifier, QPoint(50, 50));
    EXPECT_EQ(started.count(), 1);
}

TEST_F(DragBoxLayoutTest, AScrollUnderARestingPointerRunsTheDragStepAgain)
{
    build(QBoxLayout::TopToBottom, "www|s", QSize(200, 500));
    start(widgets[0]);
    // Before the drag runs the step is not taken.
    QCursor::setPos(window.mapToGlobal(pressParent + QPoint(0, 60)));
    layout->updateDrag(QPoint());
    layout->activate();
    EXPECT_EQ(widgets[0]->pos(), QPoint(4, 4));
    dragBy(widgets[0], QPoint(0, 20));
    QCursor::setPos(window.mapToGlobal(pressParent + QPoint(0, 60)));
    layout->updateDrag(QPoint());
    layout->activate();
    EXPECT_EQ(order(), QStringLiteral("102"));
    EXPECT_EQ(widgets[0]->y(), 64);
    lastParent = pressParent + QPoint(0, 60);
    release(widgets[0]);
}

TEST_F(DragBoxLayoutTest, TheDraggedWidgetIsDrawnAboveItsNeighboursOnlyWhenRaised)
{
    build(QBoxLayout::TopToBottom, "www|s", QSize(200, 500));
    for (const bool raise : {false, true}) {
        layout->setOption(DragBoxLayout::RaiseOnDrag, raise);
        EXPECT_EQ(layout->options(), raise ? int(DragBoxLayout::RaiseOnDrag) : 0);
        start(widgets[0]);
        dragBy(widgets[0], QPoint(0, 50));
        // The dragged widget spans 54-153 over the second's 108-207.
        const QImage grab = Grabs::image(window.grab());
        const QString name =
            QStringLiteral("dragbox_drag_%1").arg(raise ? QStringLiteral("raised") : QStringLiteral("flat"));
        EXPECT_TRUE(Grabs::pixelIs(grab, QPoint(100, 80), colours[0], name));
        EXPECT_TRUE(Grabs::pixelIs(grab, QPoint(100, 130), raise ? colours[0] : colours[1], name));
        EXPECT_TRUE(Grabs::pixelIs(grab, QPoint(100, 180), colours[1], name));
        EXPECT_TRUE(Grabs::pixelIs(grab, QPoint(100, 30), window.palette().color(QPalette::Window), name));
        release(widgets[0]);
    }
}

} // namespace drag_box_layout_test
