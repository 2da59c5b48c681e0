// The flow layout's rows at given widths (also in a shown window's grab), its height for a width
// and its item list; the flowing grid's cells by column count and the gap a destroyed widget
// leaves until the next reflow; the shrink-wrapped list view's size hint from its rows.
#include "vortan_widgets/FlowLayout.h"
#include "vortan_widgets/FlowingGridLayout.h"
#include "vortan_widgets/ShrinkWrappedListView.h"

#include "testing/Grabs.h"

#include <QAbstractItemModelTester>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace flow_layouts_test {

// A widget of a fixed size painted in one colour.
QWidget *block(QWidget *parent, QSize size, const QColor &colour)
{
    // The parent owns the widget, so callers keep plain pointers and delete nothing.
    auto *widget = new QWidget(parent);
    widget->setFixedSize(size);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    // A child widget does not paint its palette's window colour by itself; without this the grabs
    // would show the container's background.
    widget->setAutoFillBackground(true);
    return widget;
}

// Joins the widgets' positions and sizes, relative to their parent, into one string such as "(0,0
// 30x20)(35,0 40x20)", so that a failed comparison shows the whole arrangement at once.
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

// Three blocks 30, 40 and 50 wide and 20 high, in a layout without margins and with 5 pixels
// between items and between rows. The differing widths and colours tell the blocks apart in
// geometries and in grabs.
class FlowLayoutTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        layout = new FlowLayout(&container, 0, 5, 5);
        for (const auto &[width, colour] :
             {std::pair{30, QColor(255, 0, 0)}, std::pair{40, QColor(0, 255, 0)}, std::pair{50, QColor(0, 0, 255)}}) {
            widgets.push_back(block(&container, QSize(width, 20), colour));
            // Index -1 appends, so the layout's order is that of the vector.
            layout->insertWidget(-1, widgets.back());
        }
    }

    QWidget container;
    FlowLayout *layout = nullptr;
    std::vector<QWidget *> widgets;
};

TEST_F(FlowLayoutTest, ItemsWrapWhenTheirRightEdgeReachesTheInnerRightEdge)
{
    struct Case
    {
        int width;
        std::string geometries;
        int height;
    };
    // At width 80 the right edge is 79: the second item ends at 35 + 40 = 75 and stays, the third
    // would end at 80 + 50 = 130 and wraps to y = 20 + 5. The height is then 25 + 20 = 45.
    const Case cases[] = {
        {200, "(0,0 30x20)(35,0 40x20)(80,0 50x20)", 20},
        {80, "(0,0 30x20)(35,0 40x20)(0,25 50x20)", 45},
        // 35 + 40 = 75 is compared with the right edge 74, so the second item wraps already.
        {75, "(0,0 30x20)(0,25 40x20)(0,50 50x20)", 70},
        // The first item of a row never wraps, however narrow the row.
        {10, "(0,0 30x20)(0,25 40x20)(0,50 50x20)", 70},
    };
    for (const Case &c : cases) {
        layout->setGeometry(QRect(0, 0, c.width, 100));
        EXPECT_EQ(geometries(widgets), c.geometries) << c.width;
        EXPECT_EQ(layout->heightForWidth(c.width), c.height) << c.width;
    }
    EXPECT_TRUE(layout->hasHeightForWidth());
    EXPECT_EQ(layout->expandingDirections(), Qt::Orientations());
    // The minimum is the largest single item, not a whole row: wrapping can bring any wider row
    // down to one item, but not below the 50 of the widest.
    EXPECT_EQ(layout->minimumSize(), QSize(50, 20));
    EXPECT_EQ(layout->sizeHint(), layout->minimumSize());
}

TEST_F(FlowLayoutTest, MarginsAndAnEmptyLayout)
{
    QWidget other;
    // Declared after its parent widget, so it is destroyed first and detaches itself; in the other
    // order the widget would delete a layout that lives on the stack.
    FlowLayout empty(&other, 7, 5, 5);
    // Without items just the top and bottom margins of 7 are left.
    EXPECT_EQ(empty.heightForWidth(100), 14);
    EXPECT_EQ(empty.count(), 0);
    layout->setContentsMargins(3, 4, 6, 8);
    // Inner width 80 - 9 = 71 from x = 3: 30 at 3, 40 wraps (38 + 40 > 73).
    layout->setGeometry(QRect(0, 0, 80, 100));
    EXPECT_EQ(geometries(widgets), "(3,4 30x20)(3,29 40x20)(3,54 50x20)");
    // Top margin, three rows of 20 with two gaps of 5, bottom margin: 82.
    EXPECT_EQ(layout->heightForWidth(80), 4 + 70 + 8);
    EXPECT_EQ(layout->minimumSize(), QSize(50 + 9, 20 + 12));
}

TEST_F(FlowLayoutTest, InsertTakeAndIgnoredWidgets)
{
    auto *first = block(&container, QSize(10, 10), Qt::black);
    layout->insertWidget(0, first);
    auto *last = block(&container, QSize(10, 10), Qt::black);
    // An index beyond the end appends, so this block comes to stand at index 4.
    layout->insertWidget(99, last);
    layout->insertWidget(1, nullptr);
    // Neither a null widget nor the layout's own container may become an item; the count below
    // stays at the three blocks plus the two added here.
    layout->insertWidget(1, &container);
    // Fatal on a mismatch, because the following lines dereference the items.
    ASSERT_EQ(layout->count(), 5);
    EXPECT_EQ(layout->itemAt(0)->widget(), first);
    EXPECT_EQ(layout->itemAt(1)->widget(), widgets[0]);
    EXPECT_EQ(layout->itemAt(4)->widget(), last);
    EXPECT_EQ(layout->itemAt(5), nullptr);
    EXPECT_EQ(layout->itemAt(-1), nullptr);
    // Taking from an index out of range returns null and must remove nothing, which the count of 4
    // at the end confirms.
    EXPECT_EQ(layout->takeAt(7), nullptr);
    // takeAt hands the item over to the caller, so the unique_ptr deletes it. The widget itself
    // remains a child of the container.
    std::unique_ptr<QLayoutItem> taken(layout->takeAt(0));
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->widget(), first);
    EXPECT_EQ(layout->count(), 4);
}

TEST_F(FlowLayoutTest, AShownWindowDrawsTheRows)
{
    // The same width as the second case of the wrapping test, but here the window's own layout
    // pass places the items: red and green share the first row and blue starts at y = 25.
    container.resize(80, 60);
    container.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&container));
    const QImage grab = Grabs::image(container.grab());
    EXPECT_TRUE(Grabs::regionIs(grab, QRect(0, 0, 30, 20), QColor(255, 0, 0), QStringLiteral("flow-layout-rows")));
    EXPECT_TRUE(Grabs::regionIs(grab, QRect(35, 0, 40, 20), QColor(0, 255, 0), QStringLiteral("flow-layout-rows")));
    EXPECT_TRUE(Grabs::regionIs(grab, QRect(0, 25, 50, 20), QColor(0, 0, 255), QStringLiteral("flow-layout-rows")));
}

TEST(FlowLayout, NegativeSpacingComesFromTheSurroundings)
{
    QWidget parent;
    // With a widget as parent, a spacing of -1 is looked up in that widget's style.
    FlowLayout inWidget(&parent, 0, -1, -1);
    EXPECT_EQ(inWidget.horizontalSpacing(),
              parent.style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, &parent));
    EXPECT_EQ(inWidget.verticalSpacing(),
              parent.style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing, nullptr, &parent));
    QWidget holder;
    auto *outer = new QVBoxLayout(&holder);
    outer->setSpacing(9);
    auto *nested = new FlowLayout(0, -1, 3);
    // Adding the layout makes the outer one its parent. The horizontal -1 then resolves to the
    // outer spacing of 9, while the explicit vertical 3 is kept.
    outer->addLayout(nested);
    EXPECT_EQ(nested->horizontalSpacing(), 9);
    EXPECT_EQ(nested->verticalSpacing(), 3);
    // With no parent there is nothing to ask, and the -1 comes back as it is.
    FlowLayout alone(0, -1, -1);
    EXPECT_EQ(alone.horizontalSpacing(), -1);
}

// Lists the row and column of the given widgets in the order of the vector, not of the grid. A gap
// in the grid therefore shows as a jump between neighbouring entries, and a widget the grid does
// not hold as "(-)".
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
    // The count before one is set; with it no index in use reaches a second row.
    EXPECT_EQ(grid->columnCount(), INT_MAX);
    grid->setColumnCount(10);
    std::vector<QWidget *> widgets;
    for (int i = 0; i < 12; ++i) {
        widgets.push_back(new QWidget(&container));
        // List position i goes to row i / 10 and column i % 10, so the twelfth widget, i = 11,
        // lands in (1,1).
        grid->insertWidget(i, widgets.back());
    }
    EXPECT_EQ(cells(*grid, widgets), "(0,0)(0,1)(0,2)(0,3)(0,4)(0,5)(0,6)(0,7)(0,8)(0,9)(1,0)(1,1)");
    // The widgets already placed move at once: i = 11 now goes to row 11 / 4 = 2, column 11 % 4 =
    // 3.
    grid->setColumnCount(4);
    EXPECT_EQ(cells(*grid, widgets), "(0,0)(0,1)(0,2)(0,3)(1,0)(1,1)(1,2)(1,3)(2,0)(2,1)(2,2)(2,3)");
    // A destroyed widget leaves its cell empty until the next reflow closes the gap.
    delete widgets[5];
    // The vector must drop the deleted pointer too, so that cells() is not asked about a widget
    // that no longer exists. The cell missing from the next string is (1,1).
    widgets.erase(widgets.begin() + 5);
    EXPECT_EQ(cells(*grid, widgets), "(0,0)(0,1)(0,2)(0,3)(1,0)(1,2)(1,3)(2,0)(2,1)(2,2)(2,3)");
    // Setting the count it already has still reflows: the eleven remaining widgets close up and
    // the last moves from (2,3) to (2,2).
    grid->setColumnCount(4);
    EXPECT_EQ(cells(*grid, widgets), "(0,0)(0,1)(0,2)(0,3)(1,0)(1,1)(1,2)(1,3)(2,0)(2,1)(2,2)");
    // An insertion before the end joins the list there and reflows; one beyond leaves a gap.
    auto *front = new QWidget(&container);
    grid->insertWidget(0, front);
    // The new widget shifts the others by one, so widgets[10], the last, goes from position 10 to
    // 11 and with it to (2,3).
    EXPECT_EQ(cells(*grid, {front, widgets[0], widgets[10]}), "(0,0)(0,1)(2,3)");
    auto *far = new QWidget(&container);
    // Positions 0 to 11 are taken; 20 is used as given, and 20 / 4 = 5 with remainder 0 is the
    // cell, with 12 to 19 left empty.
    grid->insertWidget(20, far);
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
    // A null widget takes no position, so the three others are not shifted.
    grid->insertWidget(0, nullptr);
    EXPECT_EQ(cells(*grid, widgets), "(0,0)(0,1)(0,2)");
}

// Rows whose size hints have the given heights.
std::unique_ptr<QStandardItemModel> rowsOfHeights(const std::vector<int> &heights)
{
    auto model = std::make_unique<QStandardItemModel>();
    for (int height : heights) {
        auto *item = new QStandardItem(QStringLiteral("row"));
        // The width grows with the height, so the tallest row is also the widest: 24 high gives 84
        // wide.
        item->setSizeHint(QSize(60 + height, height));
        model->appendRow(item);
    }
    return model;
}

// A shown list of rows 20, 20 and 24 high with a frame of 1 and no spacing, so that expected sizes
// can be written as plain sums.
class ShrinkWrappedListViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        view.setFrameStyle(QFrame::Box | QFrame::Plain);
        view.setLineWidth(1);
        view.setSpacing(0);
        view.setModel(model.get());
        view.show();
        // A fatal failure in SetUp keeps the test body from running, so the tests can count on a
        // shown view and a frame of 1.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        ASSERT_EQ(view.frameWidth(), 1);
    }

    // Declared before the tester and the view, which refer to it, and so destroyed after them.
    std::unique_ptr<QStandardItemModel> model = rowsOfHeights({20, 20, 24});
    // Checks the model's signals and indexes while the tests change it, and aborts on an
    // inconsistency, so a wrong hint cannot be put down to a misbehaving model.
    QAbstractItemModelTester tester{model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal};
    ShrinkWrappedListView view;
};

TEST_F(ShrinkWrappedListViewTest, TheHintIsTheRowsPlusSpacingFrameAndScrollBar)
{
    EXPECT_EQ(view.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    EXPECT_EQ(view.sizePolicy().verticalPolicy(), QSizePolicy::Preferred);
    const int scrollBar = view.style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // Width: the widest row of 84, the scroll bar and the frame on both sides. Height: 20 + 20 +
    // 24 = 64 plus the same 2 for the frame.
    EXPECT_EQ(view.sizeHint(), QSize(84 + scrollBar + 2, 66));
    // The model's changes invalidate the hint.
    model->appendRow(new QStandardItem(QStringLiteral("more")));
    // This row has no size hint of its own; its height depends on font and style and has to be
    // measured.
    const int added = view.visualRect(model->index(3, 0)).height();
    EXPECT_EQ(view.sizeHint().height(), 66 + added);
    model->removeRow(3);
    EXPECT_EQ(view.sizeHint().height(), 66);
    model->item(0)->setSizeHint(QSize(200, 30));
    // The first row changed from 20 to 30: 30 + 20 + 24 = 74, plus 2 for the frame. It is now the
    // widest as well.
    EXPECT_EQ(view.sizeHint(), QSize(200 + scrollBar + 2, 76));
}

TEST_F(ShrinkWrappedListViewTest, OrientationsSwitchedOffTakeTheScrollAreasHint)
{
    // The qualified call goes past the override and yields the plain scroll area's hint to compare
    // with.
    const QSize area = view.QAbstractScrollArea::sizeHint();
    view.setShrinkWrapOrientations(Qt::Horizontal);
    EXPECT_EQ(view.sizeHint().height(), area.height());
    // No invalidateSizeHint() between these calls: changing the orientations has to drop the
    // cached hint by itself.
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
    // The same 64 of rows, now with a frame of 3 above and below.
    EXPECT_EQ(view.sizeHint().height(), 64 + 6);

    QStandardItemModel empty;
    ShrinkWrappedListView bare;
    bare.setFrameStyle(QFrame::NoFrame);
    bare.setShrinkWrapOrientations(Qt::Vertical);
    bare.setModel(&empty);
    // No rows and no frame add up to 0, a height that must not be mistaken for a cached result.
    EXPECT_EQ(bare.sizeHint().height(), 0);
    // Computed again on the next call, so the new frame counts.
    bare.setFrameStyle(QFrame::Box | QFrame::Plain);
    bare.setLineWidth(2);
    EXPECT_EQ(bare.sizeHint().height(), 4);
    // A view without a model measures no rows.
    ShrinkWrappedListView none;
    none.setFrameStyle(QFrame::NoFrame);
    none.setModel(nullptr);
    // No rows and no frame leave the scroll bar's width alone.
    EXPECT_EQ(none.sizeHint().width(), none.style()->pixelMetric(QStyle::PM_ScrollBarExtent));
}

// The hint from the rows as Qt has laid them out: each row's visual height and the widest
// delegate hint, with spacing, frame and scroll bar.
QSize laidOutHint(ShrinkWrappedListView &view)
{
    // Works out the expected hint independently of the widget's own calculation. The view must
    // have a model, and the visualRect calls make Qt finish a pending layout, so a test that wants
    // the hint from before the layout has to ask for it first.
    int sum = 0;
    int widest = 0;
    QAbstractItemModel *model = view.model();
    for (int row = 0; row < model->rowCount(view.rootIndex()); ++row) {
        // Column 0 is read whichever column the view shows.
        const QModelIndex index = model->index(row, 0, view.rootIndex());
        // Spacing lies above and below a row, so a spacing of 2 adds 4 to it. A hidden row has an
        // empty rectangle and contributes its spacing alone.
        sum += view.visualRect(index).height() + 2 * view.spacing();
        widest = std::max(widest, view.sizeHintForIndex(index).width());
    }
    return QSize(widest + 2 * view.spacing() + view.style()->pixelMetric(QStyle::PM_ScrollBarExtent) +
                     2 * view.frameWidth(),
                 sum + 2 * view.frameWidth());
}

// Rows of text (their heights from the font) and of given size hints, under a sorting and
// filtering proxy.
class ShrinkWrappedRowsTest : public ::testing::Test
{
public:
    // SetUp and the members are public because the lambdas in the tests reach them through a
    // ShrinkWrappedRowsTest reference, which protected access does not allow from the derived test
    // classes.
    void SetUp() override
    {
        for (const QString &text : {QStringLiteral("delta"), QStringLiteral("alpha"), QStringLiteral("charlie")})
            source.appendRow(new QStandardItem(text));
        auto *sized = new QStandardItem(QStringLiteral("bravo"));
        // The one row with a fixed size among three measured by their text, so both ways of sizing
        // are mixed.
        sized->setSizeHint(QSize(150, 31));
        source.appendRow(sized);
        proxy.setSourceModel(&source);
        view.setSpacing(2);
        view.setModel(&proxy);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    // The order of declaration matters: the view goes first on destruction, then the testers, then
    // the proxy, and the source it reads from last.
    QStandardItemModel source;
    QSortFilterProxyModel proxy;
    QAbstractItemModelTester sourceTester{&source, QAbstractItemModelTester::FailureReportingMode::Fatal};
    QAbstractItemModelTester proxyTester{&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal};
    ShrinkWrappedListView view;
};

TEST_F(ShrinkWrappedRowsTest, TheHintFollowsEveryKindOfModelChange)
{
    struct Case
    {
        const char *name;
        std::function<void(ShrinkWrappedRowsTest &)> change;
    };
    // The changes build on one another in the one fixture, so their order counts. After "removed
    // two", for example, delta, charlie, bravo and echo remain, and the filter for "a" then drops
    // echo.
    const Case cases[] = {
        {"none", [](ShrinkWrappedRowsTest &) {}},
        {"appended", [](ShrinkWrappedRowsTest &t) { t.source.appendRow(new QStandardItem(QStringLiteral("echo"))); }},
        {"inserted first",
         [](ShrinkWrappedRowsTest &t) {
             auto *item = new QStandardItem(QStringLiteral("tall"));
             item->setSizeHint(QSize(40, 45));
             t.source.insertRow(0, item);
         }},
        {"inserted in the middle",
         [](ShrinkWrappedRowsTest &t) {
             t.source.insertRow(2, new QStandardItem(QStringLiteral("a rather wider row of text")));
         }},
        {"size hint changed", [](ShrinkWrappedRowsTest &t) { t.source.item(1)->setSizeHint(QSize(20, 12)); }},
        {"text changed", [](ShrinkWrappedRowsTest &t) { t.source.item(3)->setText(QStringLiteral("x")); }},
        {"removed first", [](ShrinkWrappedRowsTest &t) { t.source.removeRow(0); }},
        {"removed two", [](ShrinkWrappedRowsTest &t) { t.source.removeRows(1, 2); }},
        {"sorted", [](ShrinkWrappedRowsTest &t) { t.proxy.sort(0); }},
        {"filtered", [](ShrinkWrappedRowsTest &t) { t.proxy.setFilterFixedString(QStringLiteral("a")); }},
        {"sorted backwards", [](ShrinkWrappedRowsTest &t) { t.proxy.sort(0, Qt::DescendingOrder); }},
        {"filter cleared", [](ShrinkWrappedRowsTest &t) { t.proxy.setFilterFixedString(QString()); }},
        {"reset",
         [](ShrinkWrappedRowsTest &t) {
             t.source.clear();
             for (int height : {14, 26})
                 t.source.appendRow(new QStandardItem(QStringLiteral("row %1").arg(height)));
             // The second row alone gets a set size; the first keeps the height its font gives,
             // whatever number its text contains.
             t.source.item(1)->setSizeHint(QSize(33, 26));
         }},
        {"emptied", [](ShrinkWrappedRowsTest &t) { t.source.removeRows(0, t.source.rowCount()); }},
        {"refilled", [](ShrinkWrappedRowsTest &t) { t.source.appendRow(new QStandardItem(QStringLiteral("one"))); }},
    };
    for (const Case &c : cases) {
        c.change(*this);
        // Asked before laidOutHint makes Qt lay out the changed rows, so the hint must be right
        // without a finished layout.
        const QSize hint = view.sizeHint();
        EXPECT_EQ(hint, laidOutHint(view)) << c.name;
        // Asked again after the layout, the same.
        EXPECT_EQ(view.sizeHint(), hint) << c.name;
    }
}

TEST_F(ShrinkWrappedRowsTest, ChangesOfTheViewCountWhenTheHintIsComputedAgain)
{
    struct Case
    {
        const char *name;
        std::function<void(ShrinkWrappedListView &)> change;
    };
    // These changes accumulate too: most are undone by the next entry, but the doubled font and
    // the spacing of 5 stay, and the loop adds a row per case.
    const Case cases[] = {
        {"hidden row", [](ShrinkWrappedListView &v) { v.setRowHidden(1, true); }},
        {"shown again", [](ShrinkWrappedListView &v) { v.setRowHidden(1, false); }},
        {"larger font",
         [](ShrinkWrappedListView &v) {
             QFont font = v.font();
             font.setPointSize(font.pointSize() * 2);
             v.setFont(font);
         }},
        {"uniform sizes", [](ShrinkWrappedListView &v) { v.setUniformItemSizes(true); }},
        {"uniform sizes off", [](ShrinkWrappedListView &v) { v.setUniformItemSizes(false); }},
        {"word wrap", [](ShrinkWrappedListView &v) { v.setWordWrap(true); }},
        {"word wrap off", [](ShrinkWrappedListView &v) { v.setWordWrap(false); }},
        {"icon mode", [](ShrinkWrappedListView &v) { v.setViewMode(QListView::IconMode); }},
        {"list mode", [](ShrinkWrappedListView &v) { v.setViewMode(QListView::ListMode); }},
        {"spacing", [](ShrinkWrappedListView &v) { v.setSpacing(5); }},
        {"other column", [](ShrinkWrappedListView &v) { v.setModelColumn(1); }},
        {"first column", [](ShrinkWrappedListView &v) { v.setModelColumn(0); }},
    };
    // A second column, so that another model column can be shown.
    source.setColumnCount(2);
    for (const Case &c : cases) {
        c.change(view);
        // Needed because a change of the view, like the line width above, may leave the cached
        // hint in place.
        view.invalidateSizeHint();
        EXPECT_EQ(view.sizeHint(), laidOutHint(view)) << c.name;
        // A model change after the view's change.
        source.appendRow(new QStandardItem(QStringLiteral("more")));
        // This time nothing is invalidated by hand: the appended row's signal has to do it, under
        // the view settings just changed.
        EXPECT_EQ(view.sizeHint(), laidOutHint(view)) << c.name;
    }
}

// A delegate whose rows are a chosen height, which it can change and announce.
class TallRowsDelegate : public QStyledItemDelegate
{
public:
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The height replaces even a size set on the item: the 150 x 31 row becomes 157 x 40 with
        // the defaults.
        return QSize(QStyledItemDelegate::sizeHint(option, index).width() + extraWidth, height);
    }

    // Plain fields: assigning them tells no one, so the tests emit sizeHintChanged themselves.
    int height = 40;
    int extraWidth = 7;
};

TEST_F(ShrinkWrappedRowsTest, OtherDelegatesAndTheirAnnouncedChanges)
{
    auto &all = *new TallRowsDelegate;
    // A view does not take ownership of its delegate; the parent makes sure it is deleted with the
    // view.
    all.setParent(&view);
    view.setItemDelegate(&all);
    view.invalidateSizeHint();
    EXPECT_EQ(view.sizeHint(), laidOutHint(view));
    // Four rows of 40, each with a spacing of 2 above and below, and the frame: 176 plus the
    // frame.
    EXPECT_EQ(view.sizeHint().height(), 4 * (40 + 4) + 2 * view.frameWidth());

    auto &one = *new TallRowsDelegate;
    one.setParent(&view);
    one.height = 70;
    one.extraWidth = 300;
    // A row's delegate takes precedence over the view's. Its 70 and the extra width of 300 change
    // the sum of the heights and the widest row together.
    view.setItemDelegateForRow(2, &one);
    view.invalidateSizeHint();
    EXPECT_EQ(view.sizeHint(), laidOutHint(view));

    // A delegate's own change, announced for one row, counts at the next computation.
    one.height = 10;
    // The index belongs to the proxy, since that is the model the view shows.
    emit one.sizeHintChanged(proxy.index(2, 0));
    view.invalidateSizeHint();
    EXPECT_EQ(view.sizeHint(), laidOutHint(view));
    all.height = 25;
    for (int row = 0; row < proxy.rowCount(); ++row)
        emit all.sizeHintChanged(proxy.index(row, 0));
    // The new row's signal brings about the computation, with no invalidation by hand. Row 2 keeps
    // its own delegate's 10 while the four others are 25 high.
    source.appendRow(new QStandardItem(QStringLiteral("last")));
    EXPECT_EQ(view.sizeHint(), laidOutHint(view));
}

TEST_F(ShrinkWrappedRowsTest, AnotherModelOrRootIsMeasuredAfresh)
{
    const QSize before = view.sizeHint();
    QStandardItemModel tree;
    QAbstractItemModelTester treeTester{&tree, QAbstractItemModelTester::FailureReportingMode::Fatal};
    auto *parent = new QStandardItem(QStringLiteral("parent"));
    for (int height : {11, 22, 33}) {
        auto *child = new QStandardItem(QStringLiteral("child"));
        child->setSizeHint(QSize(50, height));
        parent->appendRow(child);
    }
    tree.appendRow(parent);
    // Setting another model must drop the cached hint by itself; the tree shows one top-level row
    // at first.
    view.setModel(&tree);
    EXPECT_EQ(view.sizeHint(), laidOutHint(view));
    view.setRootIndex(tree.index(0, 0));
    // A new root index, unlike a new model, is followed by an invalidation by hand.
    view.invalidateSizeHint();
    EXPECT_EQ(view.sizeHint(), laidOutHint(view));
    // The children's 11 + 22 + 33 = 66, three times the spacing of 4, and the frame.
    EXPECT_EQ(view.sizeHint().height(), 66 + 3 * 4 + 2 * view.frameWidth());
    // Rows added below another parent leave the shown rows alone.
    tree.appendRow(new QStandardItem(QStringLiteral("sibling")));
    EXPECT_EQ(view.sizeHint(), laidOutHint(view));
    parent->appendRow(new QStandardItem(QStringLiteral("fourth")));
    EXPECT_EQ(view.sizeHint(), laidOutHint(view));

    // Back to the first model: its rows, not the tree's, and none of the tree's signals.
    view.setModel(&proxy);
    // The proxy did not change in the meantime, so its hint must come out as it was at the start.
    EXPECT_EQ(view.sizeHint(), before);
    const QSize kept = view.sizeHint();
    parent->appendRow(new QStandardItem(QStringLiteral("fifth")));
    EXPECT_EQ(view.sizeHint(), kept);
}

} // namespace flow_layouts_test
