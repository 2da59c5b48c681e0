// The splitter (handle drags bounded by the child's minimum, release without movement, hidden and
// deleted children), the shrink-wrapped stack's hints and the action check box's binding.

#include "vortan_widgets/ActionCheckBox.h"
#include "vortan_widgets/ShrinkWrappedStackedWidget.h"
#include "vortan_widgets/VortanSplitter.h"

#include <QAction>
#include <QBoxLayout>
#include <QCoreApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A child with a fixed minimum size hint.
class Child : public QWidget
{
public:
    explicit Child(QSize minimum) : m_minimum(minimum) { }
    QSize minimumSizeHint() const override { return m_minimum; }
    // Twice the minimum, so that a test can tell from the number which of the two hints was used.
    QSize sizeHint() const override { return m_minimum * 2; }

private:
    QSize m_minimum;
};

// In the layout each child is followed by its handle, so the handle of child 0 is item 1 and that
// of child 1 is item 3. The index must be that of an existing child: past the end there is no
// layout item, and its widget is asked for without a check. A widget of another type gives null.
VortanSplitterHandle *handleOf(VortanSplitter &splitter, int index)
{
    return dynamic_cast<VortanSplitterHandle *>(splitter.layout()->itemAt(2 * index + 1)->widget());
}

struct SplitterFixture : ::testing::Test
{
    void SetUp() override
    {
        splitter.resize(400, 100);
        first = new Child(QSize(30, 10));
        second = new Child(QSize(20, 10));
        splitter.addWidget(first);
        splitter.addWidget(second);
        splitter.show();
        QCoreApplication::processEvents();
        // Lays the children out now, so that the tests find them and their handles at their places
        // without waiting for another event.
        splitter.layout()->activate();
    }

    VortanSplitter splitter;
    Child *first = nullptr;
    Child *second = nullptr;
};

TEST_F(SplitterFixture, LaysOutEachChildWithItsHandleAndAStretch)
{
    // Two children with a handle each make 4 items, and the stretch at the end is the fifth.
    ASSERT_EQ(splitter.layout()->count(), 5);
    EXPECT_EQ(splitter.layout()->itemAt(0)->widget(), first);
    EXPECT_NE(handleOf(splitter, 0), nullptr);
    EXPECT_EQ(splitter.layout()->itemAt(2)->widget(), second);
    EXPECT_NE(splitter.layout()->itemAt(4)->spacerItem(), nullptr);
}

// A drag fixes the child's width by setting minimum and maximum to the same number. Positions 5
// and -50 are raised to the hint's 30 and 31 is taken as it is. There is no upper bound: 600 is
// accepted although the splitter is 400 wide.
TEST_F(SplitterFixture, DragsAreBoundedByTheMinimumAndReleaseReports)
{
    QSignalSpy moved(&splitter, &VortanSplitter::splitterMoved);
    VortanSplitterHandle *handle = handleOf(splitter, 0);
    const struct
    {
        int position;
        int width;
    } cases[] = {{120, 120}, {5, 30}, {-50, 30}, {31, 31}, {600, 600}};
    for (const auto &c : cases) {
        handle->dragTo(c.position);
        EXPECT_EQ(first->minimumWidth(), c.width) << c.position;
        EXPECT_EQ(first->maximumWidth(), c.width) << c.position;
    }

    // Press and release without movement still reports the unchanged width.
    handle->dragTo(80);
    // The new width has to be real before the press, as the drag starts from the laid out
    // position.
    splitter.layout()->activate();
    QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(1, 5));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(1, 5));
    // The spy has listened since the start, so a count of 1 also shows that the direct drags above
    // reported nothing; the report comes with the release.
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved[0][0].value<QWidget *>(), first);
    EXPECT_EQ(moved[0][1].toInt(), 80);
    // The right button reports nothing.
    QTest::mouseClick(handle, Qt::RightButton, {}, QPoint(1, 5));
    EXPECT_EQ(moved.count(), 1);
}

TEST_F(SplitterFixture, HandlesFollowTheirChildren)
{
    VortanSplitterHandle *handle = handleOf(splitter, 1);
    // The handle belongs to the child before it, so hiding the second child must hide handle 1 and
    // not the one between the two children.
    second->hide();
    EXPECT_FALSE(handle->isVisible());
    second->show();
    EXPECT_TRUE(handle->isVisible());

    QPointer<VortanSplitterHandle> gone = handle;
    delete second;
    // Child and handle must leave the layout at once, before any event is processed: the first
    // child, its handle and the stretch remain.
    ASSERT_EQ(splitter.layout()->count(), 3);
    ASSERT_NE(splitter.layout()->itemAt(0), nullptr);
    EXPECT_EQ(splitter.layout()->itemAt(0)->widget(), first);
    ASSERT_NE(splitter.layout()->itemAt(2), nullptr);
    EXPECT_NE(splitter.layout()->itemAt(2)->spacerItem(), nullptr);
    // The handle itself may be deleted later than its child; this carries out such pending
    // deletions before the guarded pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());
}

TEST(VortanSplitter, VerticalSplitsResizeHeights)
{
    VortanSplitter splitter;
    // The orientation is set while the splitter is still empty; it decides the type of the layout
    // and which size policy is restricted.
    splitter.setOrientation(Qt::Vertical);
    EXPECT_NE(qobject_cast<QVBoxLayout *>(splitter.layout()), nullptr);
    EXPECT_EQ(splitter.sizePolicy().verticalPolicy(), QSizePolicy::Minimum);
    auto *child = new Child(QSize(10, 25));
    splitter.addWidget(child);
    splitter.resize(100, 300);
    splitter.show();
    splitter.layout()->activate();
    handleOf(splitter, 0)->dragTo(70);
    EXPECT_EQ(child->maximumHeight(), 70);
    // Here the height of the minimum hint is the bound, so 3 is raised to 25; the hint's width of
    // 10 plays no part.
    handleOf(splitter, 0)->dragTo(3);
    EXPECT_EQ(child->maximumHeight(), 25);
}

TEST(ShrinkWrappedStackedWidget, HintsFollowTheCurrentPage)
{
    ShrinkWrappedStackedWidget stack;
    // An empty stack has no current page to ask, so both hints have to be zero and not invalid.
    EXPECT_EQ(stack.sizeHint(), QSize(0, 0));
    EXPECT_EQ(stack.minimumSizeHint(), QSize(0, 0));
    auto *large = new Child(QSize(200, 150));
    auto *small = new Child(QSize(20, 15));
    stack.addWidget(large);
    stack.addWidget(small);
    // The first page added becomes the current one, so the hint is twice its minimum, 400 by 300.
    EXPECT_EQ(stack.sizeHint(), QSize(400, 300));
    stack.setCurrentWidget(small);
    EXPECT_EQ(stack.sizeHint(), QSize(40, 30));
    EXPECT_EQ(stack.minimumSizeHint(), QSize(20, 15));
    // Full size in one orientation takes the hint over all pages there.
    stack.setFullSizeOrientations(Qt::Horizontal);
    // The width is the largest of all pages, 400, while the height still comes from the small
    // current page, 30.
    EXPECT_EQ(stack.sizeHint(), QSize(400, 30));
    stack.setFullSizeOrientations(Qt::Vertical);
    // Setting the vertical orientation replaces the horizontal one: the width falls back to 40 and
    // the height rises to 300.
    EXPECT_EQ(stack.sizeHint(), QSize(40, 300));
}

TEST(ActionCheckBox, MirrorsAndTriggersItsAction)
{
    QWidget window;
    QAction action(QStringLiteral("Snap"));
    action.setToolTip(QStringLiteral("Snap to grid"));
    auto *box = new ActionCheckBox(&action, &window);
    window.show();
    // The action was created without being checkable; binding it to the box made it so, as an
    // action that is not checkable could not hold the state.
    EXPECT_TRUE(action.isCheckable());
    EXPECT_EQ(box->toolTip(), QStringLiteral("Snap to grid"));
    EXPECT_TRUE(box->text().isEmpty());
    box->setShowActionText(true);
    EXPECT_EQ(box->text(), QStringLiteral("Snap"));

    QSignalSpy toggled(&action, &QAction::toggled);
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_TRUE(action.isChecked());
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(toggled.count(), 1);

    // A change from elsewhere updates the box without its own signals.
    QSignalSpy boxToggled(box, &QCheckBox::toggled);
    // Both spies are created after the click above, so they count only what the action's own
    // change causes.
    QSignalSpy boxClicked(box, &QCheckBox::clicked);
    action.setChecked(false);
    EXPECT_FALSE(box->isChecked());
    // Signals of the box here would look like a click by the user and could send the change back
    // to the action.
    EXPECT_EQ(boxToggled.count() + boxClicked.count(), 0);

    action.setEnabled(false);
    EXPECT_FALSE(box->isEnabled());
    action.setVisible(false);
    EXPECT_FALSE(box->isVisible());
    action.setVisible(true);
    action.setEnabled(true);
    EXPECT_TRUE(box->isVisible());

    // Removing the action from the box unbinds it.
    box->removeAction(&action);
    EXPECT_EQ(box->action(), nullptr);
    action.setChecked(true);
    EXPECT_FALSE(box->isChecked());
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_TRUE(box->isChecked());
    // The three are the first click, the change to unchecked and the change to checked after
    // unbinding. The last click on the box adds none, as it no longer reaches the action.
    EXPECT_EQ(toggled.count(), 3);
}

} // namespace
