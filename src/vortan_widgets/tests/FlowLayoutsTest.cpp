// The flow layout's rows at given widths (also in a shown window's grab), its height for a width
// and its item list; the flowing grid's cells by column count and the gap a destroyed widget
// leaves until the next reflow; the shrink-wrapped list view's size hint from its rows.
#include "vortan_widgets/FlowLayout.h"
#include "vortan_widgets/FlowingGridLayout.h"
#include "vortan_widgets/ShrinkWrappedListView.h"

#include "testing/Grabs.h"

#include <QAbstractItemModelTester>
#include <QStandardItemModel>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace flow_layouts_test {

// A widget of a fixed size painted in one colour.
QWidget *block(QWidget *parent, QSize size, const QColor &colour)
{
    auto *widget = new QWidget(parent);
    widget->setFixedSize(size);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
    return widget;
}

// Joins each widget's rectangle as "(x,y WxH)", so that one string comparison covers the whole
// layout and a failure shows every position at once.
std::string geometries(const std::vector<QWidget *> &widgets)
{
    std::string text;
    for (const QWidget *widget : widgets) {
        const QRect g = widget->geometry();
        text += "(" + std::to_string(g.x()) + "," + std::to_string(g.y()) + " " + std::to_string(g.width()) + "x" +
            std::to_string(g.height()) + ")";
    }
    return text;
}

// Three blocks 30, 40 and 50 wide and 20 high, in red, green and blue, with no margin and gaps of
// 5 both ways. The blocks are children of the container, which deletes them, so the plain pointers
// are not owned here.
class FlowLayoutTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        layout = new FlowLayout(&container, 0, 5, 5);
        for (const auto &[width, colour] :
             {std::pair{30, QColor(255, 0, 0)}, std::pair{40, QColor(0, 255, 0)}, std::pair{50, QColor(0, 0, 255)}}) {
            widgets.push_back(block(&container, QSize(width, 20), colour));
            // Index -1 appends, so the items keep the order of the list above.
            layout->insertWidget(-1, widgets.back());
        }
    }

    QWidget container;
    FlowLayout *layout = nullptr;
    std::vector<QWidget *> widgets;
};

// At width 200 the items start at 0, 30 + 5 = 35 and 35 + 40 + 5 = 80, all in one row. At 80 the
// second still ends at 75, but the third would end at 130, so it starts a row at y = 20 + 5 = 25
// and the height becomes 45.
TEST_F(FlowLayoutTest, ItemsWrapWhenTheirRightEdgeReachesTheInnerRightEdge)
{
    struct Case
    {
        int width;
        std::string geometries;
        int height;
    };
    const Case cases[] = {
        {200, "(0,0 30x20)(35,0 40x20)(80,0 50x20)", 20},
        {80, "(0,0 30x20)(35,0 40x20)(0,25 50x20)", 45},
        // 35 + 40 = 75 is compared with the right edge 74, so the second item wraps already.
        {75, "(0,0 30x20)(0,25 40x20)(0,50 50x20)", 70},
        // The first item of a row never wraps, however narrow the row.
        {10, "(0,0 30x20)(0,25 40x20)(0,50 50x20)", 70},
    };
    for (const Case &c : cases) {
        // The 100 is only the room offered: the expected heights follow from the width alone.
        layout->setGeometry(QRect(0, 0, c.width, 100));
        EXPECT_EQ(geometries(widgets), c.geometries) << c.width;
        EXPECT_EQ(layout->heightForWidth(c.width), c.height) << c.width;
    }
    EXPECT_TRUE(layout->hasHeightForWidth());
    EXPECT_EQ(layout->expandingDirections(), Qt::Orientations());
    // The minimum is the widest item by the highest one, not the sum of a row, because the items
    // can always wrap down to one per row.
    EXPECT_EQ(layout->minimumSize(), QSize(50, 20));
    EXPECT_EQ(layout->sizeHint(), layout->minimumSize());
}

TEST_F(FlowLayoutTest, MarginsAndAnEmptyLayout)
{
    QWidget other;
    // A layout on the stack that has a parent must be declared after it: it is then destroyed
    // first, and the parent does not delete it a second time.
    FlowLayout empty(&other, 7, 5, 5);
    // With no items only the margins are left, 7 above and 7 below.
    EXPECT_EQ(empty.heightForWidth(100), 14);
    EXPECT_EQ(empty.count(), 0);
    layout->setContentsMargins(3, 4, 6, 8);
    // Inner width 80 - 9 = 71 from x = 3: 30 at 3, 40 wraps (38 + 40 > 73).
    layout->setGeometry(QRect(0, 0, 80, 100));
    EXPECT_EQ(geometries(widgets), "(3,4 30x20)(3,29 40x20)(3,54 50x20)");
    // Three rows of 20 and two gaps of 5 make the 70 between the top margin 4 and the bottom
    // margin 8.
    EXPECT_EQ(layout->heightForWidth(80), 4 + 70 + 8);
    // The side margins add 3 + 6 = 9 to the widest item, and the top and bottom ones 4 + 8 = 12 to
    // the highest.
    EXPECT_EQ(layout->minimumSize(), QSize(50 + 9, 20 + 12));
}

TEST_F(FlowLayoutTest, InsertTakeAndIgnoredWidgets)
{
    auto *first = block(&container, QSize(10, 10), Qt::black);
    layout->insertWidget(0, first);
    auto *last = block(&container, QSize(10, 10), Qt::black);
    // An index beyond the end appends.
    layout->insertWidget(99, last);
    // Neither a null widget nor the layout's own parent widget is taken in, so the count is 3 + 2
    // = 5.
    layout->insertWidget(1, nullptr);
    layout->insertWidget(1, &container);
    ASSERT_EQ(layout->count(), 5);
    EXPECT_EQ(layout->itemAt(0)->widget(), first);
    EXPECT_EQ(layout->itemAt(1)->widget(), widgets[0]);
    EXPECT_EQ(layout->itemAt(4)->widget(), last);
    // Code that walks a QLayout stops at the first null item, so an index out of range has to give
    // null.
    EXPECT_EQ(layout->itemAt(5), nullptr);
    EXPECT_EQ(layout->itemAt(-1), nullptr);
    EXPECT_EQ(layout->takeAt(7), nullptr);
    // takeAt passes the item to the caller, who must delete it. The widget itself stays alive as a
    // child of the container.
    std::unique_ptr<QLayoutItem> taken(layout->takeAt(0));
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->widget(), first);
    EXPECT_EQ(layout->count(), 4);
}

TEST_F(FlowLayoutTest, AShownWindowDrawsTheRows)
{
    // At width 80 the blue block wraps to y = 25, and the two rows need 45 of the 60 pixels of
    // height.
    container.resize(80, 60);
    container.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&container));
    const QImage grab = Grabs::image(container.grab());
    EXPECT_TRUE(Grabs::regionIs(grab, QRect(0, 0, 30, 20), QColor(255, 0, 0), QStringLiteral("flow-layout-rows")));
    EXPECT_TRUE(Grabs::regionIs(grab, QRect(35, 0, 40, 20), QColor(0, 255, 0), QStringLiteral("flow-layout-rows")));
    EXPECT_TRUE(Grabs::regionIs(grab, QRect(0, 25, 50, 20), QColor(0, 0, 255), QStringLiteral("flow-layout-rows")));
}

// A spacing of -1 is looked up: a layout set on a widget takes the style's metric, and one nested
// in another layout takes the outer spacing. One with neither has nothing to ask and answers -1. A
// given value, such as the 3 here, is kept.
TEST(FlowLayout, NegativeSpacingComesFromTheSurroundings)
{
    QWidget parent;
    FlowLayout inWidget(&parent, 0, -1, -1);
    EXPECT_EQ(inWidget.horizontalSpacing(),
              parent.style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, &parent));
    EXPECT_EQ(inWidget.verticalSpacing(),
              parent.style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing, nullptr, &parent));
    QWidget holder;
    auto *outer = new QVBoxLayout(&holder);
    outer->setSpacing(9);
    auto *nested = new FlowLayout(0, -1, 3);
    // Only addLayout makes outer the parent of nested, so the 9 can be found from here on.
    outer->addLayout(nested);
    EXPECT_EQ(nested->horizontalSpacing(), 9);
    EXPECT_EQ(nested->verticalSpacing(), 3);
    FlowLayout alone(0, -1, -1);
    EXPECT_EQ(alone.horizontalSpacing(), -1);
}

// Gives each widget's cell as "(row,column)", or "(-)" when the grid does not hold it. The item
// index is looked up first because getItemPosition takes an index, not a widget.
std::string cells(const FlowingGridLayout &grid, const std::vector<QWidget *> &widgets)
{
    std::string text;
    for (QWidget *widget : widgets) {
        const int index = grid.indexOf(widget);
        if (index < 0) {
            text += "(-)";
            continue;
        }
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        grid.getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
        text += "(" + std::to_string(row) + "," + std::to_string(column) + ")";
    }
    return text;
}

TEST(FlowingGridLayout, PlacesRowByRowAndReflowsOnAColumnCount)
{
    QWidget container;
    auto *grid = new FlowingGridLayout(&container);
    // Until a count is set no row is ever full.
    EXPECT_EQ(grid->columnCount(), INT_MAX);
    grid->setColumnCount(10);
    std::vector<QWidget *> widgets;
    // With 10 columns a widget's row is its index divided by 10 and its column the remainder, so
    // widgets 10 and 11 land in (1,0) and (1,1).
    for (int i = 0; i < 12; ++i) {
        widgets.push_back(new QWidget(&container));
        grid->insertWidget(i, widgets.back());
    }
    EXPECT_EQ(cells(*grid, widgets), "(0,0)(0,1)(0,2)(0,3)(0,4)(0,5)(0,6)(0,7)(0,8)(0,9)(1,0)(1,1)");
    grid->setColumnCount(4);
    EXPECT_EQ(cells(*grid, widgets), "(0,0)(0,1)(0,2)(0,3)(1,0)(1,1)(1,2)(1,3)(2,0)(2,1)(2,2)(2,3)");
    // A destroyed widget leaves its cell empty until the next reflow closes the gap.
    delete widgets[5];
    // The dangling pointer must leave the test's own list too. The widgets after it keep their
    // cells, which is why (1,1) is missing below.
    widgets.erase(widgets.begin() + 5);
    EXPECT_EQ(cells(*grid, widgets), "(0,0)(0,1)(0,2)(0,3)(1,0)(1,2)(1,3)(2,0)(2,1)(2,2)(2,3)");
    // The count is 4 already: setting the same value still reflows.
    grid->setColumnCount(4);
    EXPECT_EQ(cells(*grid, widgets), "(0,0)(0,1)(0,2)(0,3)(1,0)(1,1)(1,2)(1,3)(2,0)(2,1)(2,2)");
    // An insertion before the end joins the list there and reflows; one beyond leaves a gap.
    auto *front = new QWidget(&container);
    grid->insertWidget(0, front);
    // Eleven widgets were left, so the last one moves from index 10 to 11, which is row 2, column
    // 3.
    EXPECT_EQ(cells(*grid, {front, widgets[0], widgets[10]}), "(0,0)(0,1)(2,3)");
    auto *far = new QWidget(&container);
    grid->insertWidget(20, far);
    // Index 20 in 4 columns is row 5, column 0, although the rows between are not filled.
    EXPECT_EQ(cells(*grid, {far}), "(5,0)");
    // A count below 1 is one column.
    grid->setColumnCount(0);
    EXPECT_EQ(grid->columnCount(), 1);
    EXPECT_EQ(cells(*grid, {front, widgets[0]}), "(0,0)(1,0)");
}

TEST(FlowingGridLayout, WithoutACountEverythingIsOneRow)
{
    QWidget container;
    auto *grid = new FlowingGridLayout(&container);
    std::vector<QWidget *> widgets;
    for (int i = 0; i < 3; ++i) {
        widgets.push_back(new QWidget(&container));
        grid->insertWidget(i, widgets.back());
    }
    // A null widget is ignored: had it taken index 0, the others would have moved along by one.
    grid->insertWidget(0, nullptr);
    EXPECT_EQ(cells(*grid, widgets), "(0,0)(0,1)(0,2)");
}

// Rows whose size hints have the given heights.
std::unique_ptr<QStandardItemModel> rowsOfHeights(const std::vector<int> &heights)
{
    auto model = std::make_unique<QStandardItemModel>();
    for (int height : heights) {
        auto *item = new QStandardItem(QStringLiteral("row"));
        // The width grows with the height, so the highest row is also the widest: 80 for a height
        // of 20, 84 for 24.
        item->setSizeHint(QSize(60 + height, height));
        model->appendRow(item);
    }
    return model;
}

// A shown view with a one pixel frame and no spacing over rows 20, 20 and 24 high. The model is
// declared first because members are destroyed in reverse order: the view and the tester go before
// the model they use.
class ShrinkWrappedListViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A plain box frame is as wide as its line width, whatever the style, so the expected
        // sizes can be exact.
        view.setFrameStyle(QFrame::Box | QFrame::Plain);
        view.setLineWidth(1);
        view.setSpacing(0);
        view.setModel(model.get());
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        ASSERT_EQ(view.frameWidth(), 1);
    }

    std::unique_ptr<QStandardItemModel> model = rowsOfHeights({20, 20, 24});
    QAbstractItemModelTester tester{model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal};
    ShrinkWrappedListView view;
};

TEST_F(ShrinkWrappedListViewTest, TheHintIsTheRowsPlusSpacingFrameAndScrollBar)
{
    EXPECT_EQ(view.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    EXPECT_EQ(view.sizePolicy().verticalPolicy(), QSizePolicy::Preferred);
    const int scrollBar = view.style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // The widest row is 60 + 24 = 84, and the heights sum to 64; the frame adds 1 on each side,
    // giving 66 for the height.
    EXPECT_EQ(view.sizeHint(), QSize(84 + scrollBar + 2, 66));
    // The model's changes invalidate the hint.
    model->appendRow(new QStandardItem(QStringLiteral("more")));
    // This row has no size hint of its own, so its height depends on font and style and is read
    // from the view.
    const int added = view.visualRect(model->index(3, 0)).height();
    EXPECT_EQ(view.sizeHint().height(), 66 + added);
    model->removeRow(3);
    EXPECT_EQ(view.sizeHint().height(), 66);
    // The first row grows from 20 to 30, which makes 66 into 76, and its 200 is now the greatest
    // width.
    model->item(0)->setSizeHint(QSize(200, 30));
    EXPECT_EQ(view.sizeHint(), QSize(200 + scrollBar + 2, 76));
}

TEST_F(ShrinkWrappedListViewTest, OrientationsSwitchedOffTakeTheScrollAreasHint)
{
    // The qualified call passes over the view's own sizeHint to get the size it falls back to.
    const QSize area = view.QAbstractScrollArea::sizeHint();
    view.setShrinkWrapOrientations(Qt::Horizontal);
    EXPECT_EQ(view.sizeHint().height(), area.height());
    view.setShrinkWrapOrientations(Qt::Vertical);
    EXPECT_EQ(view.sizeHint(), QSize(area.width(), 66));
    view.setShrinkWrapOrientations(Qt::Orientations());
    EXPECT_EQ(view.sizeHint(), area);
}

TEST_F(ShrinkWrappedListViewTest, AHintIsCachedButAZeroOneIsNot)
{
    const QSize hint = view.sizeHint();
    // A frame change does not invalidate: the cached hint stays.
    view.setLineWidth(3);
    EXPECT_EQ(view.sizeHint(), hint);
    view.invalidateSizeHint();
    // The rows' 64 plus the new frame of 3 above and below.
    EXPECT_EQ(view.sizeHint().height(), 64 + 6);

    // Declared before the view, so that the model outlives it.
    QStandardItemModel empty;
    ShrinkWrappedListView bare;
    bare.setFrameStyle(QFrame::NoFrame);
    // Only the height follows the rows; with no rows and no frame it is 0, which does not count as
    // a cached hint.
    bare.setShrinkWrapOrientations(Qt::Vertical);
    bare.setModel(&empty);
    EXPECT_EQ(bare.sizeHint().height(), 0);
    // Computed again on the next call, so the new frame counts.
    bare.setFrameStyle(QFrame::Box | QFrame::Plain);
    bare.setLineWidth(2);
    EXPECT_EQ(bare.sizeHint().height(), 4);
    // A view without a model measures no rows.
    ShrinkWrappedListView none;
    none.setFrameStyle(QFrame::NoFrame);
    none.setModel(nullptr);
    // No rows, no spacing and no frame leave just the scroll bar's room.
    EXPECT_EQ(none.sizeHint().width(), none.style()->pixelMetric(QStyle::PM_ScrollBarExtent));
}

} // namespace flow_layouts_test
