// The stacking overlays: when they show, how they follow their target's geometry (one relayout
// per pass of the event loop), the anchored rectangles, presses, and what they paint.
#include "property_widgets/AnchoredStackingOverlay.h"
#include "property_widgets/DiagonallyAnchoredStackingOverlay.h"
#include "property_widgets/StackingOverlayWidget.h"

#include "property_widgets/tests/StackingPanel.h"

#include "testing/Grabs.h"

#include <QMouseEvent>
#include <QPixmapCache>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace stacking_overlay_test {

using stacking_test::FakePropertyModel;
using stacking_test::reportStackingState;

// A window with one target inside it at (10, 20), 200 x 300, that counts the presses it gets.
class Window : public QWidget
{
public:
    Window()
    {
        // The window is larger than the target, which leaves a free area around it for presses
        // that must miss the overlay.
        resize(400, 400);
        target = new QWidget(this);
        target->setGeometry(10, 20, 200, 300);
    }
    int presses = 0;
    // Owned by the window as its child. One test deletes it early, which Qt allows, as a child
    // takes itself off its parent's list.
    QWidget *target;

protected:
    // Qt passes a press that a child does not accept on to its parent, so this counts presses that
    // fall through an overlay as well as direct ones.
    void mousePressEvent(QMouseEvent *) override { ++presses; }
};

// An overlay that counts its relayouts.
class CountingOverlay : public StackingOverlayWidget
{
public:
    using StackingOverlayWidget::StackingOverlayWidget;
    // Counts calls of the hint, which a relayout asks for its rectangle. A test that called it
    // directly would raise the count too.
    QRect geometryHint() const override
    {
        ++relayouts;
        return StackingOverlayWidget::geometryHint();
    }
    // Mutable because geometryHint() is const.
    mutable int relayouts = 0;
};

// Waits until the window is really on screen, since a child counts as visible only inside a
// visible window. The ASSERT leaves only this helper, not the calling test.
void showWindow(QWidget &window)
{
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
}

// The overlay rendered alone on a transparent image.
QImage rendered(QWidget &overlay)
{
    QImage image(overlay.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Without the flag for the window background, nothing but the overlay's own painting lands on
    // the image, and unpainted pixels keep an alpha of 0.
    overlay.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image.convertToFormat(QImage::Format_ARGB32);
}

// The overlay's fill, RGB 64, 64, 64 at half opacity, as it lands on a transparent image.
QColor expectedFill()
{
    QColor fill(64, 64, 64);
    fill.setAlphaF(0.5);
    // Takes the colour through the same two image formats as rendered(), so both sides of a
    // comparison carry the same rounding.
    QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
    image.fill(fill);
    return image.convertToFormat(QImage::Format_ARGB32).pixelColor(0, 0);
}

TEST(StackingOverlayTest, ShowsExactlyWhileAMemberFollowsTheLeader)
{
    struct Case
    {
        const char *name;
        QVariant mode;
        QVariant active;
        bool shown;
    };
    // An integer 1 converts to the member mode and counts as such, a string does not, and an empty
    // value for the active property counts as false.
    const Case cases[] = {
        {"member, active", QVariant::fromValue(StackingMode::Member), true, true},
        {"member as an integer", 1, true, true},
        {"member, inactive", QVariant::fromValue(StackingMode::Member), false, false},
        {"member, no active value", QVariant::fromValue(StackingMode::Member), QVariant(), false},
        {"leader, active", QVariant::fromValue(StackingMode::Leader), true, false},
        {"disabled, active", QVariant::fromValue(StackingMode::Disabled), true, false},
        {"mode that does not convert", QStringLiteral("member"), true, false},
        {"no mode", QVariant(), true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Window window;
        showWindow(window);
        FakePropertyModel model;
        // Property 1 carries the mode and property 3 the active flag. They are written without a
        // report, so the overlay has to read them when it gets the model.
        model.values[1] = c.mode;
        model.values[3] = c.active;
        StackingOverlayWidget overlay(window.target);
        // The overlay is a sibling of its target, not a child, so it can cover the target and stay
        // enabled while the target is disabled.
        EXPECT_EQ(overlay.parentWidget(), &window);
        EXPECT_FALSE(overlay.isVisible());
        overlay.setModel(&model);
        EXPECT_EQ(overlay.isVisible(), c.shown);
        // Reports of the two properties move it in and out again.
        model.announce(3, false);
        EXPECT_FALSE(overlay.isVisible());
        // Needed for the cases that began as leader, as disabled or without a usable mode; without
        // it the next report would not show the overlay.
        model.announce(1, QVariant::fromValue(StackingMode::Member));
        model.announce(3, true);
        EXPECT_TRUE(overlay.isVisible());
        model.announce(1, QVariant::fromValue(StackingMode::Leader));
        EXPECT_FALSE(overlay.isVisible());
    }
}

TEST(StackingOverlayTest, FollowsTheTargetsVisibilityAndParent)
{
    Window window;
    showWindow(window);
    FakePropertyModel model;
    reportStackingState(model, StackingMode::Member, true, true);
    window.target->hide();
    StackingOverlayWidget overlay(window.target);
    overlay.setModel(&model);
    EXPECT_FALSE(overlay.isVisible()) << "no overlay over a hidden target";
    window.target->show();
    EXPECT_TRUE(overlay.isVisible());
    window.target->hide();
    EXPECT_FALSE(overlay.isVisible());
    window.target->show();
    EXPECT_TRUE(overlay.isVisible());

    // Moved to another parent, it goes along; without one it would be a window and stays hidden.
    QWidget other(&window);
    // A child made after its parent was shown stays hidden until it is shown itself.
    other.show();
    window.target->setParent(&other);
    // setParent() hides a widget, so the target has to be shown again each time before the overlay
    // can reappear.
    window.target->show();
    EXPECT_EQ(overlay.parentWidget(), &other);
    EXPECT_TRUE(overlay.isVisible());
    window.target->setParent(nullptr);
    window.target->show();
    EXPECT_EQ(overlay.parentWidget(), nullptr);
    EXPECT_FALSE(overlay.isVisible());
    // Gives the target an owner again, so it is destroyed with the window.
    window.target->setParent(&window);
}

TEST(StackingOverlayTest, AnActiveOverlayDisablesItsTargetWhileFollowing)
{
    Window window;
    showWindow(window);
    FakePropertyModel model;
    reportStackingState(model, StackingMode::Member, true, true);
    StackingOverlayWidget overlay(window.target);
    overlay.setModel(&model);
    // Following alone only covers the target; it takes the active flag as well to disable it.
    EXPECT_TRUE(window.target->isEnabled()) << "an inactive overlay leaves the target alone";
    overlay.setOverlayActive(true);
    EXPECT_FALSE(window.target->isEnabled());
    model.announce(3, false);
    EXPECT_TRUE(window.target->isEnabled());
    model.announce(3, true);
    EXPECT_FALSE(window.target->isEnabled());
    // Clearing the flag applies the state once more: still following, so still disabled.
    overlay.setOverlayActive(false);
    EXPECT_FALSE(window.target->isEnabled());
    model.announce(3, false);
    EXPECT_FALSE(window.target->isEnabled()) << "no longer active: the target is left as it was";
}

TEST(StackingOverlayTest, MovesAndResizesInOnePassGiveOneRelayout)
{
    Window window;
    showWindow(window);
    CountingOverlay overlay(window.target);
    // The first relayout also comes from the event loop. It has to be over before counting starts,
    // or it would be added to the first pass.
    ASSERT_TRUE(QTest::qWaitFor([&] { return overlay.relayouts > 0; }, 10000));
    EXPECT_EQ(overlay.geometry(), QRect(10, 20, 200, 300));
    for (int pass = 1; pass <= 3; ++pass) {
        overlay.relayouts = 0;
        for (int step = 0; step < 10; ++step) {
            // Ten resizes and ten moves per pass, each with new values, so each is a real geometry
            // change that could trigger a relayout.
            window.target->resize(200 + step, 300 - pass * step);
            window.target->move(10 + step, 20 + pass);
        }
        overlay.setAnchorMargins(QMargins(pass, 0, 0, 0));
        EXPECT_EQ(overlay.relayouts, 0) << "nothing until the event loop runs";
        ASSERT_TRUE(QTest::qWaitFor([&] { return overlay.relayouts > 0; }, 10000));
        // Runs whatever is still queued, so that a second relayout would show in the count.
        QCoreApplication::processEvents();
        EXPECT_EQ(overlay.relayouts, 1);
        // The last step is 9, which puts the target at x 19 with a width of 209. The left margin
        // then moves the left edge out by the pass number: pass 2 gives x 17, y 22, width 211 and
        // height 282.
        EXPECT_EQ(overlay.geometry(), QRect(19 - pass, 20 + pass, 209 + pass, 300 - pass * 9));
    }
}

TEST(StackingOverlayTest, AnchoredRectangles)
{
    // The anchors inside the 200 x 300 target: one at (20, 50) 100 x 30, one at (30, 200) 100 x 40.
    struct Case
    {
        const char *name;
        bool diagonal;
        bool top;
        // Picks which edge of the anchor counts. For the top anchor, true starts the overlay at
        // its first row, 50, and false just below it, 50 + 30 = 80.
        bool topEdge;
        bool bottom;
        bool bottomEdge;
        QMargins margins;
        // Given in the target's own coordinates by two corners, both inside the rectangle, so a
        // height of 300 ends at row 299.
        QRect hint;
    };
    // Margins push the edges outwards. Between the anchors the rows run from 80 to 239; margins of
    // 1, 2, 3 and 4 make that 78 to 243, and columns 0 to 199 become -1 to 202. The diagonal kind
    // runs from the top anchor's upper left corner to the bottom anchor's lower right one, column
    // 30 + 100 - 1 = 129.
    const Case cases[] = {
        {"no anchors", false, false, false, false, false, {}, QRect(QPoint(0, 0), QPoint(199, 299))},
        {"below the top anchor", false, true, false, false, false, {}, QRect(QPoint(0, 80), QPoint(199, 299))},
        {"from the top anchor's edge", false, true, true, false, false, {}, QRect(QPoint(0, 50), QPoint(199, 299))},
        {"to the bottom anchor's first row",
         false,
         false,
         false,
         true,
         true,
         {},
         QRect(QPoint(0, 0), QPoint(199, 200))},
        {"to the bottom anchor's last row",
         false,
         false,
         false,
         true,
         false,
         {},
         QRect(QPoint(0, 0), QPoint(199, 239))},
        {"both, with margins", false, true, false, true, false, QMargins(1, 2, 3, 4),
         QRect(QPoint(-1, 78), QPoint(202, 243))},
        {"diagonal without anchors", true, false, false, false, false, {}, QRect(QPoint(0, 0), QPoint(199, 299))},
        {"diagonal, both (edge flags unused)",
         true,
         true,
         true,
         true,
         true,
         {},
         QRect(QPoint(20, 50), QPoint(129, 239))},
        {"diagonal with margins", true, true, false, true, false, QMargins(1, 2, 3, 4),
         QRect(QPoint(19, 48), QPoint(132, 243))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Window window;
        auto *topAnchor = new QWidget(window.target);
        topAnchor->setGeometry(20, 50, 100, 30);
        auto *bottomAnchor = new QWidget(window.target);
        bottomAnchor->setGeometry(30, 200, 100, 40);
        // Declared after the window and so destroyed before it; the window, its parent, never
        // deletes it a second time.
        std::unique_ptr<AnchoredStackingOverlay> overlay(c.diagonal
                                                             ? new DiagonallyAnchoredStackingOverlay(window.target)
                                                             : new AnchoredStackingOverlay(window.target));
        if (c.top)
            overlay->setWatchedWidget(true, topAnchor, c.topEdge);
        if (c.bottom)
            overlay->setWatchedWidget(false, bottomAnchor, c.bottomEdge);
        overlay->setAnchorMargins(c.margins);
        EXPECT_EQ(overlay->geometryHint(), c.hint);
        // Called directly, so the rectangle is applied at once and the window need not be shown
        // nor the event loop run.
        overlay->relayout();
        EXPECT_EQ(overlay->geometry(), c.hint.translated(10, 20)) << "placed in the target's parent";
    }
}

TEST(StackingOverlayTest, AnchorsRelayoutAndGoneTargetsGiveNoRectangle)
{
    Window window;
    showWindow(window);
    auto *anchor = new QWidget(window.target);
    anchor->setGeometry(0, 50, 100, 30);
    anchor->show();
    // Held by a QPointer because the overlay deletes itself once its target is gone, and the
    // pointer then turns null.
    QPointer<AnchoredStackingOverlay> overlay = new AnchoredStackingOverlay(window.target);
    overlay->setWatchedWidget(true, anchor, false);
    overlay->relayout();
    // The target's own offset of 20, plus the row below the anchor, 50 + 30.
    EXPECT_EQ(overlay->geometry().top(), 20 + 80);
    // Only the anchor moves and the target stays put, so the overlay has to watch the anchor too.
    // The relayout is queued, hence the wait.
    anchor->move(0, 60);
    ASSERT_TRUE(QTest::qWaitFor([&] { return overlay->geometry().top() == 20 + 90; }, 10000));
    // An anchor outside the target counts as none.
    QWidget outside;
    outside.resize(10, 10);
    overlay->setWatchedWidget(true, &outside, false);
    EXPECT_EQ(overlay->geometryHint().top(), 0);

    delete window.target;
    EXPECT_EQ(overlay->geometryHint(), QRect());
    ASSERT_FALSE(overlay.isNull()) << "deleted later, not at once";
    // A deferred deletion runs only when its event is delivered, so it is sent here by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(overlay.isNull());
}

TEST(StackingOverlayTest, ALeftPressClicksAndNoPressGoesThrough)
{
    Window window;
    showWindow(window);
    FakePropertyModel model;
    reportStackingState(model, StackingMode::Member, true, true);
    StackingOverlayWidget overlay(window.target);
    overlay.setModel(&model);
    // Places the overlay over the target now, without waiting for the queued relayout, so that the
    // presses below meet it.
    overlay.relayout();
    ASSERT_TRUE(overlay.isVisible());
    QSignalSpy clicked(&overlay, &StackingOverlayWidget::clicked);
    // Sent to the window's handle and not to the overlay, so Qt itself finds the widget under the
    // point, as with a real mouse. The point (50, 50) lies inside the target's area.
    QTest::mousePress(window.windowHandle(), Qt::RightButton, {}, QPoint(50, 50));
    QTest::mouseRelease(window.windowHandle(), Qt::RightButton, {}, QPoint(50, 50));
    EXPECT_EQ(clicked.count(), 0);
    QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, QPoint(50, 50));
    QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_EQ(clicked.count(), 1);
    // Covers the right press as well: it gives no click, yet it must not reach the window either.
    EXPECT_EQ(window.presses, 0) << "the window behind the overlay saw a press";
    QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, QPoint(300, 350));
    EXPECT_EQ(window.presses, 1) << "outside the overlay the window is reached";
}

TEST(StackingOverlayTest, PaintsHalfGreyWithCornersAndASharedSymbol)
{
    Window window;
    StackingOverlayWidget overlay(window.target);
    // A width of 40 and an inset of 10 on both sides mean that the symbol needs 60 pixels of room.
    overlay.setIconWidth(40);
    overlay.setIconInset(10);
    overlay.relayout();
    const QColor fill = expectedFill();
    const QString name = QStringLiteral("stacking-overlay");

    QImage image = rendered(overlay);
    EXPECT_TRUE(Grabs::pixelIs(image, QPoint(0, 0), fill, name));
    EXPECT_TRUE(Grabs::pixelIs(image, QPoint(199, 299), fill, name)) << "all corners sharp: a plain rectangle";
    // The symbol is 40 x 30 around the middle of a 200 x 300 overlay, so it spans about rows 135
    // to 164, and this point is inside it.
    EXPECT_NE(image.pixelColor(100, 140), fill) << "no symbol in the middle";

    // One rounded corner: that corner is cut, the others stay sharp.
    overlay.setEdgeValue(StackingOverlayWidget::BottomRight, 40);
    image = rendered(overlay);
    EXPECT_EQ(image.pixelColor(199, 299).alpha(), 0);
    EXPECT_TRUE(Grabs::pixelIs(image, QPoint(0, 299), fill, name));
    EXPECT_TRUE(Grabs::pixelIs(image, QPoint(199, 0), fill, name));
    EXPECT_TRUE(Grabs::pixelIs(image, QPoint(0, 0), fill, name));

    // Contents margins leave strips unpainted.
    overlay.setEdgeValues(0);
    // Left, top, right and bottom: column 0 and row 299 stay blank, while row 0 is painted from
    // column 1 on.
    overlay.setContentsMargins(1, 0, 1, 1);
    image = rendered(overlay);
    EXPECT_EQ(image.pixelColor(0, 100).alpha(), 0);
    EXPECT_EQ(image.pixelColor(100, 299).alpha(), 0);
    EXPECT_TRUE(Grabs::pixelIs(image, QPoint(1, 0), fill, name));

    // Narrower than the symbol and twice its inset: no symbol.
    window.target->resize(59, 300);
    overlay.relayout();
    image = rendered(overlay);
    EXPECT_TRUE(Grabs::pixelIs(image, QPoint(29, 150), fill, name + QStringLiteral("-narrow")));

    // A second overlay of the same width uses the same cached pixmap.
    QPixmap cached;
    // The key is made from the symbol's width alone, so overlays of equal width find the same
    // entry.
    ASSERT_TRUE(QPixmapCache::find(StackingOverlayWidget::symbolCacheKey(40), &cached));
    Window other;
    StackingOverlayWidget second(other.target);
    second.setIconWidth(40);
    second.relayout();
    const QImage secondImage = rendered(second);
    QPixmap after;
    ASSERT_TRUE(QPixmapCache::find(StackingOverlayWidget::symbolCacheKey(40), &after));
    // Equal cache keys mean the same pixmap data: painting the second overlay neither rebuilt nor
    // replaced it.
    EXPECT_EQ(after.cacheKey(), cached.cacheKey());
    EXPECT_EQ(cached.size(), QSize(40, 30));
}

} // namespace stacking_overlay_test
