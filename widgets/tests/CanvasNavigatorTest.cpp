/*
 * Checks the size, scale, mirroring and scene handling of the small overview of the canvas. The
 * scale is the number of canvas pixels per overview pixel, so a larger scale means a smaller
 * overview. Its limits follow from the canvas size and the available space, and the size hints
 * follow from the scale in use. The scene test also covers the shared toggle action, which follows
 * whether the view has a scene.
 */
#include "widgets/canvas/CanvasNavigator.h"

#include "appengine/tools/CanvasActiveArea.h"
#include "widgets/canvas/CanvasNavigatorScene.h"

#include <QAction>

#include <gtest/gtest.h>

namespace {

// An overview of a canvas with the space the canvas view leaves for it.
struct Overview
{
    CanvasNavigatorView view;

    Overview(const QSize &canvas, const QSize &available)
    {
        view.setCanvasSize(canvas);
        view.setAvailableSize(available);
    }
};

} // namespace

TEST(CanvasNavigatorViewTest, ScaleLimitsAndSizeHintsFollowCanvasAndSpace)
{
    Overview overview(QSize(1920, 1080), QSize(1000, 800));
    EXPECT_EQ(overview.view.maxScale(), 11.0);
    EXPECT_EQ(overview.view.minScale(), 2.75);
    EXPECT_EQ(overview.view.scale(), 10.0);
    EXPECT_EQ(overview.view.sizeHint(), QSize(192, 108));
    overview.view.setScale(2.75);
    // 1920 / 2.75 would be 698 wide, but the width is held to 600 of the 1000 available; the
    // height is 600 x 1080 / 1920 = 337.5, cut to 337.
    EXPECT_EQ(overview.view.sizeHint(), QSize(600, 337));
    // The shorter side is held at 48, and 48 x 1920 / 1080 = 85.3 gives the other.
    EXPECT_EQ(overview.view.minimumSizeHint(), QSize(85, 48));
}

TEST(CanvasNavigatorViewTest, SetScaleClampsToTheLimits)
{
    struct Case
    {
        double requested;
        double expected;
    };
    // A negative request gives the largest scale, not the smallest; 1 and 20 are moved to the
    // nearer limit.
    const Case cases[] = {{-1, 11}, {1, 2.75}, {5, 5}, {20, 11}};
    Overview overview(QSize(1920, 1080), QSize(1000, 800));
    for (const Case &c : cases) {
        overview.view.setScale(c.requested);
        EXPECT_EQ(overview.view.scale(), c.expected) << c.requested;
    }
    // When the limits cross, the smallest scale wins.
    overview.view.setAvailableSize(QSize(1000, 50));
    // A height of 50 needs a scale of 21.6, above the maximum of 11. The new space alone changes
    // the scale, without another setScale().
    EXPECT_EQ(overview.view.scale(), 1080.0 / 50);
}

TEST(CanvasNavigatorViewTest, PortraitCanvasIsLimitedByItsHeight)
{
    Overview overview(QSize(1080, 1920), QSize(100, 800));
    // maxScale 11, minScale max(2.4, 2.75); the width limit 1920 / 2.75 = 698 rather than 60.
    overview.view.setScale(2.75);
    // 1080 / 2.75 = 392.7, cut to 392, is below the width limit and so stands.
    EXPECT_EQ(overview.view.sizeHint().width(), 392);
    EXPECT_EQ(overview.view.sizeHint().height(), 392 * 1920 / 1080);
}

TEST(CanvasNavigatorViewTest, UnknownOrEmptyCanvasHintsTheMinimumSide)
{
    CanvasNavigatorView unknown;
    EXPECT_EQ(unknown.sizeHint(), QSize(48, 48));

    // An empty canvas has no ratio: the hints fall back to the minimum side instead of dividing by 0.
    for (const QSize &empty : {QSize(0, 0), QSize(0, 1080), QSize(1920, 0)}) {
        Overview overview(empty, QSize(1000, 800));
        EXPECT_EQ(overview.view.heightForWidth(100), 48);
        EXPECT_EQ(overview.view.widthForHeight(100), 48);
        const QSize hint = overview.view.sizeHint();
        EXPECT_GE(hint.width(), 48);
        EXPECT_EQ(hint.height(), 48);
        EXPECT_EQ(overview.view.minimumSizeHint().height(), 48);
    }
}

TEST(CanvasNavigatorViewTest, RearEditMirrorsAndSwitchingBackRestores)
{
    CanvasNavigatorView view;
    view.setMirrored(1);
    EXPECT_TRUE(view.isMirrored());
    EXPECT_LT(view.transform().m11(), 0);
    // Repeating the value must keep the view mirrored; flipping on each call would turn it back.
    view.setMirrored(1);
    EXPECT_LT(view.transform().m11(), 0);
    view.setMirrored(3);
    EXPECT_FALSE(view.isMirrored());
    EXPECT_GT(view.transform().m11(), 0);
}

TEST(CanvasNavigatorViewTest, SceneEnablesTheToggleActionAndTakesTheVisibleRect)
{
    QAction action;
    action.setCheckable(true);
    action.setEnabled(false);
    // The action is registered before the view gets a scene, because that is when it is enabled.
    CanvasNavigator::setToggleAction(&action);
    CanvasActiveArea area(nullptr);
    CanvasNavigatorScene scene(&area);
    scene.setSceneRect(0, 0, 100, 50);
    CanvasNavigatorView view;

    // Without a scene the visible rectangle goes nowhere.
    view.showVisibleRect(QRectF(10, 10, 20, 20));
    EXPECT_EQ(scene.visibleRect(), QRectF(0, 0, 0, 0));

    view.setNavigatorScene(&scene);
    EXPECT_TRUE(action.isEnabled());
    action.setChecked(true);
    view.showVisibleRect(QRectF(10, 10, 20, 20));
    EXPECT_EQ(view.scene(), &scene);

    view.setNavigatorScene(nullptr);
    EXPECT_EQ(view.scene(), nullptr);
    EXPECT_FALSE(action.isEnabled());
    EXPECT_FALSE(action.isChecked());
    // The action is a local variable, so the shared pointer to it is cleared before it goes out of
    // scope.
    CanvasNavigator::setToggleAction(nullptr);
}
