// An overlay deletes itself when its target goes, so a container that replaces its content while
// following must not delete that overlay a second time. Built into a program of its own under
// AddressSanitizer too, where a second delete stops the test.
#include "property_widgets/StackingOverlayWidget.h"
#include "property_widgets/StackingPropertiesWidgetContainer.h"

#include "property_widgets/tests/StackingPanel.h"

#include <QCoreApplication>
#include <QPointer>

#include <gtest/gtest.h>

#include <memory>

namespace stacking_lifetime_test {

using stacking_test::FakePropertyModel;
using stacking_test::reportStackingState;
using stacking_test::StackingPanel;

void runDeferredDeletes()
{
    // An overlay's own deleteLater is posted while the content is deleted.
    for (int pass = 0; pass < 3; ++pass)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

struct Following
{
    StackingPanel panel;
    FakePropertyModel model;
    QPointer<StackingOverlayWidget> overlay;

    Following()
    {
        panel.setModel(&model);
        panel.show();
        reportStackingState(model, StackingMode::Member, true, true);
        overlay = panel.overlays().value(0);
    }
};

TEST(StackingOverlayLifetimeTest, ContentReplacedWhileFollowingThenEditable)
{
    Following f;
    ASSERT_FALSE(f.overlay.isNull());
    QPointer<QWidget> old = f.panel.contentWidget();
    f.panel.setContentWidget(new QWidget);
    runDeferredDeletes();
    ASSERT_TRUE(old.isNull());
    EXPECT_TRUE(f.overlay.isNull()) << "the overlay went with its target";
    EXPECT_TRUE(f.panel.overlays().isEmpty());

    f.model.announce(3, false);
    EXPECT_TRUE(f.panel.overlays().isEmpty());
    EXPECT_TRUE(f.panel.contentWidget()->isEnabled());

    // Following again covers the new content.
    f.model.announce(3, true);
    ASSERT_EQ(f.panel.overlays().size(), 1);
    EXPECT_EQ(f.panel.overlays().front()->target(), f.panel.contentWidget());
    EXPECT_FALSE(f.panel.contentWidget()->isEnabled());
}

TEST(StackingOverlayLifetimeTest, ContentGoneButOverlayNotYetDeletedThenEditable)
{
    Following f;
    QWidget *old = f.panel.contentWidget();
    f.panel.setContentWidget(new QWidget);
    delete old; // the overlay's deleteLater is now pending
    ASSERT_FALSE(f.overlay.isNull());
    f.model.announce(3, false);
    EXPECT_TRUE(f.overlay.isNull()) << "deleted by the container";
    runDeferredDeletes();
    EXPECT_TRUE(f.panel.overlays().isEmpty());
}

TEST(StackingOverlayLifetimeTest, ContentReplacedThenEditableBeforeAnyDeferredDeletion)
{
    Following f;
    f.panel.setContentWidget(new QWidget);
    f.model.announce(3, false);
    EXPECT_TRUE(f.overlay.isNull());
    runDeferredDeletes();
    EXPECT_TRUE(f.panel.overlays().isEmpty());
}

TEST(StackingOverlayLifetimeTest, PanelDestroyedWithOverlaysInEveryState)
{
    auto f = std::make_unique<Following>();
    QWidget *old = f->panel.contentWidget();
    f->panel.setContentWidget(new QWidget);
    delete old;
    f.reset();
    runDeferredDeletes();

    auto g = std::make_unique<Following>();
    g->panel.setContentWidget(new QWidget);
    runDeferredDeletes();
    ASSERT_TRUE(g->overlay.isNull());
    g.reset();
}

} // namespace stacking_lifetime_test
