// The take control screen over a plain action: the picture per model (the plain picture where the
// resources hold no render, none for other models and without a platform), the message following
// the action's enabled state, the button showing and triggering the action, and the layout.

#include "widgets/pages/TakeControlWidget.h"

#include "platform_definitions/CaskoPlatformDefinition.h"
#include "platform_definitions/DunloPlatformDefinition.h"
#include "platform_definitions/FerroPlatformDefinition.h"
#include "platform_definitions/OrlenPlatformDefinition.h"
#include "platform_definitions/VarroPlatformDefinition.h"
#include "testing/Grabs.h"
#include "zentavo_objects/IconFiles.h"

#include <QAction>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace take_control_test {

// Each test builds the page around an action of its own, or none, and reads the picture label,
// message label and button back from it. The platform passed to the page decides the picture, and
// the action's enabled state decides which of the two texts below is shown. Neither depends on the
// other, so the page must go on working when the action is missing or has been destroyed.
const QString AskText =
    QStringLiteral("This processor is being controlled remotely.\nDo you want to take control from the remote user?");
// Shown while the action is disabled. The first line is the same as in the asking text.
const QString BusyText =
    QStringLiteral("This processor is being controlled remotely.\nIt is currently busy with a disk operation.");

TEST(TakeControlWidgetTest, PicturePerModel)
{
    struct Case
    {
        const char *name;
        std::shared_ptr<const PlatformDefinition> definition;
        bool picture;
    };
    // The row without a platform comes last on purpose: by then the label holds a picture, so the
    // page has to take it away and not merely leave it empty.
    const Case cases[] = {
        {"Casko", std::make_shared<const CaskoPlatformDefinition>(), true},
        {"Dunlo", std::make_shared<const DunloPlatformDefinition>(), true},
        {"Ferro", std::make_shared<const FerroPlatformDefinition>(), true},
        {"Varro", std::make_shared<const VarroPlatformDefinition>(), true},
        {"Orlen", std::make_shared<const OrlenPlatformDefinition>(), true},
        {"no platform", nullptr, false},
    };
    QAction action(QStringLiteral("Take Control"), nullptr);
    TakeControlWidget page(&action);
    EXPECT_TRUE(page.renderLabel()->pixmap(Qt::ReturnByValue).isNull()) << "the picture starts empty";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BlankSlateWidget::Platform platform;
        platform.definition = c.definition;
        // The number is 0 for each row, so what changes between rows is the platform definition
        // alone.
        page.setPlatformConfiguration(0, platform);
        const QPixmap picture = page.renderLabel()->pixmap(Qt::ReturnByValue);
        const QPixmap *shown = &picture;
        const bool hasPicture = !picture.isNull();
        ASSERT_EQ(hasPicture, c.picture);
        if (!c.picture)
            continue;
        EXPECT_EQ(shown->width(), int(dpiScaled(640)));
        // The height follows from the already cut width in integer arithmetic. At a scale of 1
        // that is 640 * 720 / 1280 = 360.
        EXPECT_EQ(shown->height(), int(dpiScaled(640)) * 720 / 1280);
        // The plain picture is drawn: its frame differs from its background.
        const QImage image = Grabs::image(*shown);
        // Compares the middle of the picture with a point near its corner, so a picture filled
        // with one colour fails. The message is evaluated only on failure, which is when the grab
        // is kept.
        EXPECT_NE(image.pixel(image.width() / 2, image.height() / 2), image.pixel(2, 2))
            << "grab kept as " << Grabs::keep(image, QStringLiteral("take-control-picture")).toStdString();
    }
    // Other model ids have no picture.
    for (const int model : {4, 5, 7, -1})
        EXPECT_TRUE(TakeControlWidget::remotePicture(model).isNull()) << model;
    // Each model's picture is its own.
    EXPECT_NE(Grabs::image(TakeControlWidget::remotePicture(0)), Grabs::image(TakeControlWidget::remotePicture(1)));
}

TEST(TakeControlWidgetTest, MessageFollowsTheActionsEnabledState)
{
    QAction action(QStringLiteral("Take Control"), nullptr);
    // The tool tip differs from both messages, so the text check below also shows that the page
    // does not take its message from it.
    action.setToolTip(QStringLiteral("Take control from the remote user"));
    TakeControlWidget page(&action);
    EXPECT_EQ(page.messageLabel()->text(), AskText);
    EXPECT_EQ(page.messageLabel()->font().pointSize(), 14);
    EXPECT_EQ(page.takeControlButton()->defaultAction(), &action);
    // The button has no text of its own here; it comes from the default action.
    EXPECT_EQ(page.takeControlButton()->text(), QStringLiteral("Take Control"));
    EXPECT_EQ(page.takeControlButton()->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    EXPECT_EQ(page.takeControlButton()->focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(page.takeControlButton()->autoRaise());
    EXPECT_EQ(page.takeControlButton()->iconSize(), QSize(int(dpiScaled(32)), int(dpiScaled(32))));

    // A disk operation for the remote client disables the action, whether the page shows or not.
    action.setEnabled(false);
    // The page has not been shown yet, so the message must follow the action's change signal and
    // not wait for a show event.
    EXPECT_EQ(page.messageLabel()->text(), BusyText);
    EXPECT_FALSE(page.takeControlButton()->isEnabled());
    page.resize(800, 600);
    page.show();
    // The click below needs a page that is really on the screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page, 10000));
    action.setEnabled(true);
    EXPECT_EQ(page.messageLabel()->text(), AskText);
    EXPECT_TRUE(page.takeControlButton()->isEnabled());

    QSignalSpy triggered(&action, &QAction::triggered);
    QTest::mouseClick(page.takeControlButton(), Qt::LeftButton);
    // Exactly one: the button triggers its default action by itself, and a second connection from
    // the page would count twice.
    EXPECT_EQ(triggered.count(), 1);
}

TEST(TakeControlWidgetTest, LayoutTopToBottom)
{
    TakeControlWidget page(nullptr);
    auto *layout = qobject_cast<QVBoxLayout *>(page.layout());
    ASSERT_NE(layout, nullptr);
    // A default QMargins is zero on all four sides, so the page adds no border around its
    // contents.
    EXPECT_EQ(layout->contentsMargins(), QMargins());
    ASSERT_EQ(layout->count(), 5);
    EXPECT_EQ(layout->itemAt(0)->widget(), page.renderLabel());
    EXPECT_EQ(layout->itemAt(2)->widget(), page.messageLabel());
    EXPECT_EQ(layout->itemAt(3)->widget(), page.takeControlButton());
    // The last item is an empty spacer with stretch 1. It takes up spare height at the bottom and
    // keeps the picture, message and button at the top.
    EXPECT_NE(layout->itemAt(4)->spacerItem(), nullptr);
    EXPECT_EQ(layout->stretch(4), 1);
    // Without an action the page still asks and its button offers nothing.
    EXPECT_EQ(page.messageLabel()->text(), AskText);
    EXPECT_EQ(page.takeControlButton()->defaultAction(), nullptr);
}

TEST(TakeControlWidgetTest, AnActionThatGoesFirstLeavesThePageUsable)
{
    // Held by a pointer so that it can be destroyed before the page. As a plain local declared
    // first it would outlive the page.
    auto action = std::make_unique<QAction>(QStringLiteral("Take Control"), nullptr);
    TakeControlWidget page(action.get());
    action.reset();
    // The page must not touch the destroyed action. It goes back to the asking text, as it does
    // when made without one.
    EXPECT_EQ(page.messageLabel()->text(), AskText);
    BlankSlateWidget::Platform platform;
    platform.definition = std::make_shared<const CaskoPlatformDefinition>();
    // Setting a platform afterwards still brings up the picture, so this path does not need the
    // action.
    page.setPlatformConfiguration(0, platform);
    EXPECT_FALSE(page.renderLabel()->pixmap(Qt::ReturnByValue).isNull());
}

} // namespace take_control_test
