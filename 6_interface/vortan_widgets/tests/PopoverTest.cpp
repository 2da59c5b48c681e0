// Popovers in a window on the offscreen platform: the placement table (every side, flips, cut
// lengths, a window too small, the arrow offset near the window's edges), the handles, and the
// input rules driven through an application-wide filter that calls Popover::filterEvent before
// delivery, as the application object does.
#include "vortan_widgets/Popover.h"
#include "vortan_widgets/PopoverWidget.h"

#include "testing/Grabs.h"

#include <QApplication>
#include <QComboBox>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>

// The cases share one named namespace with their fixtures: a case outside the anonymous
// namespace of its fixture trips GCC's subobject-linkage check.
namespace popover_test {

// Content whose size hint and minimum are set by the test, so that expected geometries can be
// worked out by hand. A new hint takes effect through updateGeometry, which posts a layout
// request; a test must deliver posted events before it looks at the result.
class SizedContent : public QWidget
{
public:
    SizedContent(QSize hint, QSize minimum) : m_hint(hint), m_minimum(minimum) { }
    QSize sizeHint() const override { return m_hint; }
    QSize minimumSizeHint() const override { return m_minimum; }
    void setHint(QSize hint)
    {
        m_hint = hint;
        updateGeometry();
    }

private:
    QSize m_hint;
    QSize m_minimum;
};

// PopoverWidget has no meta-object of its own, so findChild cannot tell it from other widgets.
std::vector<PopoverWidget *> popoversOf(const QWidget &window)
{
    // The cast goes over direct children only, in the order of the window's child list. A closed
    // popover can still be among them until its deferred deletion has run.
    std::vector<PopoverWidget *> popovers;
    for (QObject *child : window.children())
        if (auto *popover = dynamic_cast<PopoverWidget *>(child))
            popovers.push_back(popover);
    return popovers;
}

// Takes the last child popover, so that one just shown is found even when an older one still
// awaits deletion. Returns null when the window has none.
PopoverWidget *popoverOf(const QWidget &window)
{
    const auto popovers = popoversOf(window);
    return popovers.empty() ? nullptr : popovers.back();
}

// What the application object's notify does with every event.
class PopoverEventGate : public QObject
{
public:
    // Returning true stops delivery, so a swallowed event does not reach the watched object.
    bool eventFilter(QObject *watched, QEvent *event) override { return Popover::filterEvent(watched, event); }
};

// Gives each case a 400 by 300 window that is already exposed, with the gate installed on the
// application. The expected coordinates in the cases depend on that window size.
class PopoverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.resize(400, 300);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        qApp->installEventFilter(&gate);
    }
    void TearDown() override
    {
        // Popovers are closed while the window and the gate still exist, so none stays open into
        // the next case.
        Popover::closeAll();
        qApp->removeEventFilter(&gate);
        // With no event loop running, a plain sendPostedEvents() holds deferred deletions back, so
        // they are requested by type.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QWidget window;
    PopoverEventGate gate;
};

// One row of the placement table: the input to Popover::show and the placement it must lead to.
struct PlacementCase
{
    const char *name;
    QSize windowSize;
    // In window coordinates. The test maps it back into the anchor widget's own coordinates before
    // showing.
    QRect anchor;
    Qt::Edge side;
    QSize hint;
    QSize minimum;
    // The popover's own edge that faces the anchor, as a Qt::Edge value: below the anchor it is
    // the top edge, 1; to the right of it the left edge, 2. 0 means that no side had room for the
    // minimum and there is no arrow.
    int edge;
    // Along the anchor's side the popover is centred on QRect::center() and then pushed into the
    // window. Anchor x 100 with width 40 has centre 119, so a width of 200 starts at 119 - 100 =
    // 19.
    QRect geometry;
    // How far the push into the window moved the popover away from its centred position, wanted
    // minus actual. An anchor centre of 19 wants x = 19 - 100 = -81 and gets 0, so the arrow
    // shifts by -81.
    int arrowOffset;
};

// GoogleTest finds this overload by argument type and prints the case name instead of the struct's
// raw bytes.
void PrintTo(const PlacementCase &c, std::ostream *os)
{
    *os << c.name;
}

class PopoverPlacement : public ::testing::TestWithParam<PlacementCase>
{ };

// Paints the whole popover in one colour and records the edges it is told.
struct MarkingDelegate : Popover::WidgetDelegate
{
    void setEdge(int edge) override { edges.push_back(edge); }
    void paint(QPainter *painter, const QRect &rect, int, int, bool, bool) override
    {
        // The colour must not occur elsewhere in the window, because the test takes these pixels
        // as proof of where the popover is.
        painter->fillRect(rect, QColor(255, 0, 255));
    }
    std::vector<int> edges;
};

TEST_P(PopoverPlacement, PlacesNextToTheAnchor)
{
    const PlacementCase &c = GetParam();
    QWidget window;
    window.resize(c.windowSize);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The anchor is a child, so that its rectangle is mapped into the window.
    QWidget anchor(&window);
    // The anchor widget reaches 5 pixels beyond the wanted rectangle on each side. For {100, 50,
    // 40, 20} it lies at {95, 45, 50, 30}, and the rectangle at (5, 5) inside it maps back to
    // (100, 50). A missing mapping would show up as an offset.
    anchor.setGeometry(c.anchor.translated(-5, -5).adjusted(0, 0, 10, 10));
    anchor.show();
    auto *content = new SizedContent(c.hint, c.minimum);
    MarkingDelegate delegate;
    const PopoverHandle handle =
        Popover::show(content, &anchor, QRect(QPoint(5, 5), c.anchor.size()), c.side, true, &delegate);
    ASSERT_TRUE(handle.isOpen());
    auto *popover = popoverOf(window);
    ASSERT_NE(popover, nullptr);
    EXPECT_EQ(popover->anchorRect(), c.anchor);
    EXPECT_EQ(popover->edge(), c.edge);
    EXPECT_EQ(popover->geometry(), c.geometry);
    EXPECT_EQ(popover->arrowOffset(), c.arrowOffset);
    EXPECT_EQ(handle.content(), content);
    ASSERT_FALSE(delegate.edges.empty());
    // The delegate may be told an edge more than once while the popover is being placed; only the
    // last value has to match.
    EXPECT_EQ(delegate.edges.back(), c.edge);
    // The window's grab shows the popover where it was placed, and only there.
    const QImage grab = window.grab().toImage();
    EXPECT_TRUE(Grabs::regionIs(grab, c.geometry, QColor(255, 0, 255), QStringLiteral("popover-%1").arg(c.name)));
    // One pixel outside the popover, clipped to the window. Clipping can pull a corner back
    // inside: for {0, 0, 200, 250} the top left corner stays (0, 0), which belongs to the popover
    // and is passed over below.
    const QRect around = c.geometry.adjusted(-1, -1, 1, 1) & window.rect();
    for (const QPoint &corner : {around.topLeft(), around.topRight(), around.bottomLeft(), around.bottomRight()})
        if (!c.geometry.contains(corner)) {
            EXPECT_NE(QColor(grab.pixel(corner)), QColor(255, 0, 255)) << corner.x() << "," << corner.y();
        }
    // Closing first hands the content back without a parent, so the delete below is the only one,
    // and it ends the popover's use of the delegate on the stack.
    Popover::closeAll();
    delete content;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Popover, PopoverPlacement,
    ::testing::Values(
        // name, window, anchor, side, size hint, minimum, edge, geometry, arrow offset
        PlacementCase{"Below", {400, 300}, {100, 50, 40, 20}, Qt::BottomEdge, {200, 100}, {50, 30}, 1, {19, 70, 200, 100}, 0},
        PlacementCase{"BelowNearLeftEdge", {400, 300}, {10, 50, 20, 20}, Qt::BottomEdge, {200, 100}, {50, 30}, 1, {0, 70, 200, 100}, -81},
        PlacementCase{"BelowNearRightEdge", {400, 300}, {370, 50, 20, 20}, Qt::BottomEdge, {200, 100}, {50, 30}, 1, {200, 70, 200, 100}, 79},
        PlacementCase{"BelowFlipsAbove", {400, 300}, {100, 250, 40, 20}, Qt::BottomEdge, {200, 100}, {50, 30}, 8, {19, 150, 200, 100}, 0},
        PlacementCase{"BelowFlipsAboveCut", {400, 300}, {100, 180, 40, 20}, Qt::BottomEdge, {200, 250}, {50, 30}, 8, {19, 0, 200, 180}, 0},
        PlacementCase{"BelowCut", {400, 300}, {100, 100, 40, 20}, Qt::BottomEdge, {200, 200}, {50, 30}, 1, {19, 120, 200, 180}, 0},
        PlacementCase{"Above", {400, 300}, {100, 150, 40, 20}, Qt::TopEdge, {200, 100}, {50, 30}, 8, {19, 50, 200, 100}, 0},
        PlacementCase{"AboveFlipsBelow", {400, 300}, {100, 20, 40, 20}, Qt::TopEdge, {200, 100}, {50, 30}, 1, {19, 40, 200, 100}, 0},
        PlacementCase{"Right", {400, 300}, {100, 100, 20, 40}, Qt::RightEdge, {200, 100}, {50, 30}, 2, {120, 69, 200, 100}, 0},
        PlacementCase{"RightFlipsLeft", {400, 300}, {300, 100, 20, 40}, Qt::RightEdge, {200, 100}, {50, 30}, 4, {100, 69, 200, 100}, 0},
        PlacementCase{"LeftFlipsRight", {400, 300}, {100, 100, 20, 40}, Qt::LeftEdge, {200, 100}, {50, 30}, 2, {120, 69, 200, 100}, 0},
        PlacementCase{"LeftNearTop", {400, 300}, {300, 5, 20, 10}, Qt::LeftEdge, {200, 100}, {50, 30}, 4, {100, 0, 200, 100}, -41},
        PlacementCase{"WindowTooSmall", {400, 300}, {100, 120, 40, 20}, Qt::BottomEdge, {200, 250}, {50, 200}, 0, {0, 0, 200, 250}, 0},
        // Rooms of 150 above and below: the tie keeps the requested side.
        PlacementCase{"TieKeepsBelow", {400, 300}, {100, 150, 40, 2}, Qt::BottomEdge, {200, 160}, {50, 30}, 1, {19, 152, 200, 148}, 0}),
    [](const ::testing::TestParamInfo<PlacementCase> &info) { return std::string(info.param.name); });
// clang-format on

TEST_F(PopoverTest, WithoutArrowAPopoverStaysAtTheOriginWhenItsContentGrows)
{
    // The anchor at y 120 with height 20 leaves 120 pixels above and 160 below, both less than the
    // minimum height of 200, so the popover falls back to edge 0.
    SizedContent content({200, 250}, {50, 200});
    const PopoverHandle handle = Popover::show(&content, &window, QRect(100, 120, 40, 20), Qt::BottomEdge, true);
    auto *popover = popoverOf(window);
    ASSERT_NE(popover, nullptr);
    ASSERT_EQ(popover->edge(), 0);
    content.setHint({220, 280});
    // The larger hint arrives as a posted layout request, so the popover has not reacted before
    // this call.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(popover->edge(), 0);
    EXPECT_EQ(popover->geometry(), QRect(0, 0, 220, 280));
}

TEST_F(PopoverTest, GrowingContentRepositions)
{
    SizedContent content({100, 50}, {50, 30});
    const PopoverHandle handle = Popover::show(&content, &window, QRect(100, 50, 40, 20), Qt::BottomEdge, true);
    auto *popover = popoverOf(window);
    ASSERT_EQ(popover->geometry(), QRect(69, 70, 100, 50));
    content.setHint({200, 100});
    QCoreApplication::sendPostedEvents();
    // The centre stays at 119 while the width doubles, so x moves from 119 - 50 = 69 to 119 - 100
    // = 19.
    EXPECT_EQ(popover->geometry(), QRect(19, 70, 200, 100));
}

TEST_F(PopoverTest, VisibleContentOpensNothingAndKeepsTheHandle)
{
    auto *content = new SizedContent({100, 50}, {50, 30});
    PopoverHandle handle = Popover::show(content, &window, QRect(10, 10, 10, 10), Qt::BottomEdge, true);
    ASSERT_TRUE(handle.isOpen());
    // The content is already visible in a popover, so this call opens no second one and returns an
    // empty handle.
    const PopoverHandle again = Popover::show(content, &window, QRect(10, 10, 10, 10), Qt::BottomEdge, true);
    EXPECT_FALSE(again.isOpen());
    EXPECT_EQ(again.content(), nullptr);
    // Assigning an empty handle leaves the old one as it was. Code that stores the result of every
    // show therefore does not lose its open popover by asking twice.
    handle = again;
    EXPECT_TRUE(handle.isOpen());
    EXPECT_EQ(handle.content(), content);
    EXPECT_EQ(popoversOf(window).size(), 1);
    const PopoverHandle copy(handle);
    handle.close();
    EXPECT_FALSE(content->isVisible());
    EXPECT_EQ(content->parentWidget(), nullptr); // back with its old (absent) parent
    // Deletes the closed popover for real, so that the checks below prove the copied handle
    // notices it and does not dangle.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(copy.isOpen());
    EXPECT_EQ(copy.content(), nullptr);
    delete content;
}

TEST_F(PopoverTest, ContentGoesBackToItsParentHidden)
{
    // The holder is never shown, so the content can only be visible because the popover took it
    // over. After closing it is the holder's child again and is deleted with it.
    QWidget holder;
    auto *content = new SizedContent({100, 50}, {50, 30});
    content->setParent(&holder);
    PopoverHandle handle = Popover::show(content, &window, QRect(10, 10, 10, 10), Qt::BottomEdge, true);
    EXPECT_TRUE(content->isVisible());
    EXPECT_NE(content->parentWidget(), &holder);
    Popover::closeAll();
    EXPECT_EQ(content->parentWidget(), &holder);
    EXPECT_FALSE(content->isVisible());
    EXPECT_FALSE(handle.isOpen() && handle.content());
}

// Three popovers, each anchored on a button of the window and holding a button of its own.
struct ThreePopovers
{
    explicit ThreePopovers(QWidget &window)
    {
        // The order of showing is the stacking order: popover 0 is at the bottom and popover 2 on
        // top.
        for (int i = 0; i < 3; ++i) {
            anchors[i] = new QPushButton(QStringLiteral("anchor %1").arg(i), &window);
            anchors[i]->setGeometry(10 + 120 * i, 10, 100, 24);
            anchors[i]->show();
            contents[i] = new QPushButton(QStringLiteral("content %1").arg(i));
            contents[i]->setFixedSize(80, 30);
            handles[i] = Popover::show(contents[i], anchors[i], anchors[i]->rect(), Qt::BottomEdge, true);
        }
    }
    ~ThreePopovers()
    {
        // The contents belong to this struct, but open popovers hold them as children. Closing
        // gives them back before they are deleted.
        Popover::closeAll();
        for (QPushButton *content : contents)
            delete content;
    }
    // Closing hides the content at once, while the popover object may live a little longer, so
    // visibility is the prompt answer.
    bool open(int i) const { return contents[i]->isVisible(); }

    QPushButton *anchors[3];
    QPushButton *contents[3];
    PopoverHandle handles[3];
};

TEST_F(PopoverTest, EscapeClosesOnlyTheTopPopover)
{
    ThreePopovers popovers(window);
    // Keys sent to the window handle go to the focus widget, which needs an active window. Sending
    // them there also takes them through the application, where the gate sees them.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    popovers.contents[2]->setFocus();
    QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
    EXPECT_TRUE(popovers.open(0));
    EXPECT_TRUE(popovers.open(1));
    EXPECT_FALSE(popovers.open(2));
}

TEST_F(PopoverTest, WindowResizeClosesAll)
{
    ThreePopovers popovers(window);
    // The size has to differ from the fixture's 400 by 300, or there would be no resize event.
    window.resize(420, 320);
    EXPECT_FALSE(popovers.open(0) || popovers.open(1) || popovers.open(2));
}

TEST_F(PopoverTest, CloseContainingClosesThatPopoverAndThoseAbove)
{
    ThreePopovers popovers(window);
    // The argument is a widget inside popover 1. Popover 2 was opened later and goes with it,
    // while popover 0 below stays.
    Popover::closeContaining(popovers.contents[1]);
    EXPECT_TRUE(popovers.open(0));
    EXPECT_FALSE(popovers.open(1));
    EXPECT_FALSE(popovers.open(2));
    Popover::closeContaining(&window); // in no popover: all
    EXPECT_FALSE(popovers.open(0));
}

TEST_F(PopoverTest, PressOnTheAnchorClosesWithoutReachingIt)
{
    auto *anchor = new QPushButton(QStringLiteral("anchor"), &window);
    anchor->setGeometry(150, 10, 100, 24);
    anchor->show();
    auto *other = new QPushButton(QStringLiteral("other"), &window);
    other->setGeometry(150, 250, 100, 24);
    other->show();
    SizedContent content({100, 50}, {50, 30});
    // Both signals are watched, because a press that got through without its release would show
    // only in pressed.
    QSignalSpy anchorPressed(anchor, &QPushButton::pressed);
    QSignalSpy anchorClicked(anchor, &QPushButton::clicked);
    QSignalSpy otherClicked(other, &QPushButton::clicked);

    PopoverHandle handle = Popover::show(&content, anchor, anchor->rect(), Qt::BottomEdge, true);
    // The click goes to the window handle, not to the button, so it takes the normal delivery path
    // past the gate.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, anchor->geometry().center());
    EXPECT_FALSE(handle.isOpen() && content.isVisible());
    EXPECT_EQ(anchorPressed.count(), 0);
    EXPECT_EQ(anchorClicked.count(), 0);

    handle = Popover::show(&content, anchor, anchor->rect(), Qt::BottomEdge, true);
    ASSERT_TRUE(content.isVisible());
    // A press elsewhere also closes the popover but is passed on, so one click both dismisses it
    // and works the other button. The button at y 250 lies well clear of the popover.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, other->geometry().center());
    EXPECT_FALSE(content.isVisible());
    EXPECT_EQ(otherClicked.count(), 1);

    // A press inside the popover leaves it open.
    handle = Popover::show(&content, anchor, anchor->rect(), Qt::BottomEdge, true);
    auto *popover = popoverOf(window);
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, popover->geometry().center());
    EXPECT_TRUE(content.isVisible());
}

// The combo box's list is a popup window of its own and not a part of the popover's area. A press
// there must not count as a press outside, or choosing an entry would close the popover.
TEST_F(PopoverTest, PressInTheContentsComboListKeepsThePopover)
{
    auto *content = new QComboBox;
    content->addItems({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
    PopoverHandle handle = Popover::show(content, &window, QRect(150, 10, 50, 20), Qt::BottomEdge, true);
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    content->showPopup();
    QWidget *list = QApplication::activePopupWidget();
    ASSERT_NE(list, nullptr);
    // The list may reach outside the popover; press on a part of it that does.
    const QRect listRect = list->geometry();
    // A top-level window's geometry is in global coordinates, so the popover's rectangle is mapped
    // to them before the two are compared.
    const QRect popoverRect(popoverOf(window)->mapToGlobal(QPoint(0, 0)), popoverOf(window)->size());
    QPoint press = listRect.bottomLeft() + QPoint(2, -2);
    // If the list lay within the popover at this point, the check below would pass without testing
    // anything.
    ASSERT_FALSE(popoverRect.contains(press));
    QMouseEvent event(QEvent::MouseButtonPress, list->mapFromGlobal(press), press, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // The filter is called directly with the list as receiver. False means the press goes on to
    // the list.
    EXPECT_FALSE(Popover::filterEvent(list, &event));
    EXPECT_TRUE(content->isVisible());
    content->hidePopup();
    Popover::closeAll();
    delete content;
}

TEST_F(PopoverTest, WheelOutsideTheTopPopoverIsSwallowed)
{
    SizedContent content({100, 50}, {50, 30});
    PopoverHandle handle = Popover::show(&content, &window, QRect(150, 10, 50, 20), Qt::BottomEdge, true);
    auto *popover = popoverOf(window);
    // Sends one wheel event at a window position straight to the filter and returns whether it was
    // swallowed.
    const auto wheelAt = [&](const QPoint &local) {
        const QPoint global = window.mapToGlobal(local);
        QWheelEvent wheel(QPointF(local), QPointF(global), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        return Popover::filterEvent(&window, &wheel);
    };
    // The popover covers {124, 30, 100, 50}, so (5, 250) is outside it. Unlike a press, the wheel
    // is swallowed there without closing anything.
    EXPECT_TRUE(wheelAt(QPoint(5, 250)));
    EXPECT_FALSE(wheelAt(popover->geometry().center()));
    EXPECT_TRUE(content.isVisible());
}

TEST_F(PopoverTest, HidingTheAnchorCloses)
{
    auto *anchor = new QPushButton(QStringLiteral("anchor"), &window);
    // A child added to a window already shown starts hidden. Without this call the hide below
    // would change nothing and send no hide event.
    anchor->show();
    SizedContent content({100, 50}, {50, 30});
    PopoverHandle handle = Popover::show(&content, anchor, anchor->rect(), Qt::BottomEdge, true);
    anchor->hide();
    EXPECT_FALSE(content.isVisible());
}

TEST_F(PopoverTest, NoPopoverNoFiltering)
{
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // With nothing open the filter must let everything through, since it sees every event of the
    // application.
    EXPECT_FALSE(Popover::filterEvent(&window, &press));
}

TEST_F(PopoverTest, BaseDelegatePaintsTheWindowBrush)
{
    SizedContent content({100, 50}, {50, 30});
    // Keeps Qt from filling the content's background, so the sampled corner pixel shows what the
    // popover itself painted.
    content.setAttribute(Qt::WA_NoSystemBackground);
    PopoverHandle handle = Popover::show(&content, &window, QRect(150, 10, 50, 20), Qt::BottomEdge, true);
    auto *popover = popoverOf(window);
    const QImage grab = popover->grab(QRect(0, 0, 4, 4)).toImage();
    EXPECT_EQ(QColor(grab.pixel(1, 1)), QPalette().color(QPalette::Current, QPalette::Window));
}

TEST(PopoverExit, ApplicationObjectsMayGoWithAPopoverOpen)
{
    // A window destroyed with its popover open takes the popover off the stack: the next event
    // must not reach a deleted popover.
    auto window = std::make_unique<QWidget>();
    window->resize(200, 200);
    window->show();
    auto *content = new SizedContent({50, 50}, {10, 10});
    const PopoverHandle handle = Popover::show(content, window.get(), QRect(10, 10, 10, 10), Qt::BottomEdge, true);
    ASSERT_TRUE(handle.isOpen());
    // Turns null if the content is destroyed along with the window, which the checks after the
    // reset would report.
    const QPointer<QWidget> contentGuard(content);
    window.reset();
    EXPECT_FALSE(handle.isOpen());
    QEvent event(QEvent::User);
    // The stack must be empty by now. An entry left behind would make the filter work with a
    // popover that no longer exists.
    EXPECT_FALSE(Popover::filterEvent(qApp, &event));
    // The window hid the popover on its way out, which gave the content back to its owner.
    ASSERT_FALSE(contentGuard.isNull());
    EXPECT_EQ(contentGuard->parentWidget(), nullptr);
    // Back without a parent, the content belongs to the test again.
    delete contentGuard.data();
}

} // namespace popover_test

namespace popover_test {

TEST_F(PopoverTest, AClosedPopoverLeavesItsDelegateAlone)
{
    // A popover closes at once but is deleted later; its layout may still ask for a new size in
    // between, and the delegate (the caller's) may be gone by then.
    struct CountingDelegate : Popover::WidgetDelegate
    {
        void setEdge(int) override { ++*calls; }
        QMargins contentsMargins(bool) override
        {
            ++*calls;
            return QMargins();
        }
        // The counter lives outside the delegate, so it can still be read after the delegate is
        // destroyed.
        int *calls;
    };
    int calls = 0;
    auto delegate = std::make_unique<CountingDelegate>();
    delegate->calls = &calls;
    SizedContent content({100, 50}, {50, 30});
    PopoverHandle handle =
        Popover::show(&content, &window, QRect(150, 10, 50, 20), Qt::BottomEdge, true, delegate.get());
    Popover::closeAll();
    // Taken after closing, so that calls made while the popover opens and closes are allowed; only
    // later ones fail the test.
    const int callsWhenClosed = calls;
    // The delegate goes before the pending events are delivered, which is the order a caller may
    // well produce.
    delegate.reset();
    // Delivers pending layout requests while the closed popover still exists; the next line then
    // deletes it. Neither step may call the delegate.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(calls, callsWhenClosed);
    EXPECT_FALSE(handle.isOpen());
}

} // namespace popover_test
