// The stacking container: the toggle and the section's state per mode and group state, the
// overlays while following, the toggle's edit, texts, the green flash, and that nothing reaches
// the model from the covered section.
#include "property_widgets/StackingPropertiesWidgetContainer.h"
#include "property_widgets/StackingOverlayWidget.h"
#include "property_widgets/StackingWidgetButton.h"

#include "property_widgets/tests/StackingPanel.h"

#include "testing/Grabs.h"
#include "zentavo_objects/IconFiles.h"

#include <QSignalSpy>
#include <QTest>
#include <QToolBar>
#include <QVariantAnimation>

#include <gtest/gtest.h>

namespace stacking_container_test {

using stacking_test::FakePropertyModel;
using stacking_test::reportStackingState;
using stacking_test::StackingPanel;

// The search covers all descendants, so it does not matter how deep in the title bar the button
// sits; a null result means that no such button exists, which StateTable asserts before using it.
StackingWidgetButton *toggleButton(QWidget &container)
{
    return container.findChild<StackingWidgetButton *>();
}

// The size and the pixel format match those of fileImage, because QImage counts two images of
// different size or format as unequal before it looks at a single pixel.
QImage iconImage(const QIcon &icon)
{
    return icon.pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Puts an image into words for the failure message of the icon comparison. A null image has no
// pixel to read, so 0 is printed in place of the colour, which is otherwise shown in hexadecimal.
std::string describe(const QImage &image)
{
    return QStringLiteral("%1x%2 null %3 pixel %4")
        .arg(image.width())
        .arg(image.height())
        .arg(image.isNull())
        .arg(image.isNull() ? 0u : image.pixel(8, 2), 0, 16)
        .toStdString();
}

// The expected picture, read straight from the resources rather than through the action. A path
// that cannot be loaded gives a null image, which describe then reports as "null 1".
QImage fileImage(bool on)
{
    return QImage(on ? QStringLiteral(":/images/style/stacking_on_16x16.png")
                     : QStringLiteral(":/images/style/stacking_off_16x16.png"))
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The recorded edits as "id=value" words.
std::string editsOf(const FakePropertyModel &model)
{
    // The words keep the order of the edits and no edits give an empty string, so a single
    // comparison checks the ids, the values, their order and their number.
    QStringList words;
    for (const auto &edit : model.sets)
        words << QStringLiteral("%1=%2").arg(edit.property).arg(edit.value.toString());
    return words.join(QLatin1Char(' ')).toStdString();
}

// Wants an exact, fully opaque match: qRgb sets alpha to 255, so a green that is blended with the
// background does not count, while one matching pixel is enough.
bool hasPureGreen(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) == qRgb(0, 255, 0))
                return true;
        }
    }
    return false;
}

// Each row builds its own panel and model, so nothing a previous row reported can carry over into
// the next.
TEST(StackingPropertiesWidgetContainerTest, StateTable)
{
    // The first four fields are what a row sets up, the last four what the panel has to show for
    // it.
    struct Case
    {
        StackingMode mode;
        bool enabled;
        bool active;
        bool allowed;
        bool toggleVisible;
        bool toggleEnabled;
        bool iconOn;
        bool following;
    };
    const StackingMode D = StackingMode::Disabled, M = StackingMode::Member, L = StackingMode::Leader;
    // As Disabled the toggle is hidden, and nothing follows even with an active group. A Leader
    // sees the toggle, may use it only when allowed, and its icon tells whether the group is
    // enabled. For a Member the icon and the following both depend on active alone: {M, false,
    // true, true} follows with the icon on although the group is not enabled, and the last row
    // follows although the toggle is not allowed.
    const Case cases[] = {
        {D, false, false, true, false, false, false, false}, {D, true, true, true, false, false, true, false},
        {L, true, false, true, true, true, true, false},     {L, false, true, true, true, true, false, false},
        {L, true, true, false, true, false, true, false},    {L, false, false, false, true, false, false, false},
        {M, true, false, true, true, false, false, false},   {M, false, true, true, true, false, true, true},
        {M, true, true, true, true, false, true, true},      {M, true, true, false, true, false, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << int(c.mode) << " enabled " << c.enabled << " active "
                                          << c.active << " allowed " << c.allowed);
        StackingPanel panel;
        // Set before any report arrives, so the reports that follow have to respect it: the Leader
        // rows without it end with a visible but disabled toggle.
        panel.setStackingToggleEnabled(c.allowed);
        FakePropertyModel model;
        // Property 6 is what StackingPanel names as its tool-bar action, so this action belongs to
        // the section and has to be locked along with it.
        QAction *modelAction = model.addAction(6, QStringLiteral("Apply"));
        panel.setModel(&model);
        panel.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
        // Three separate announcements, so the panel passes through intermediate states; the
        // checks below see what is left after the last one.
        reportStackingState(model, c.mode, c.enabled, c.active);

        QAction *toggle = panel.stackingAction();
        EXPECT_EQ(toggle->objectName(), QStringLiteral("toggleStacking"));
        EXPECT_EQ(toggle->isVisible(), c.toggleVisible);
        EXPECT_EQ(toggle->isEnabled(), c.toggleEnabled);
        EXPECT_EQ(iconImage(toggle->icon()), fileImage(c.iconOn))
            << describe(iconImage(toggle->icon())) << " / " << describe(fileImage(c.iconOn));
        EXPECT_EQ(panel.stackingAction()->isFollowing(), c.following);
        StackingWidgetButton *button = toggleButton(panel);
        ASSERT_NE(button, nullptr);
        // The title bar lays its buttons out, and shows them, when the event loop runs.
        if (c.toggleVisible)
            EXPECT_TRUE(QTest::qWaitFor([&] { return button->isVisible(); }, 10000));
        else
            EXPECT_FALSE(button->isVisible());
        EXPECT_EQ(button->toolButtonStyle(), c.following ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
        // Overlay, content, the panel's own action and the model's action have to switch together;
        // one left enabled would let the user edit a section that is led from elsewhere.
        EXPECT_EQ(panel.overlays().size(), c.following ? 1 : 0);
        EXPECT_EQ(panel.contentWidget()->isEnabled(), !c.following);
        EXPECT_EQ(panel.panelAction->isEnabled(), !c.following);
        EXPECT_EQ(modelAction->isEnabled(), !c.following) << "the model's tool-bar action";
        // Pin and Close act on the panel and not on the values, so they stay usable even while the
        // section follows.
        panel.setPinActionVisible(true);
        EXPECT_TRUE(panel.pinAction()->isEnabled());
        EXPECT_TRUE(panel.closeAction()->isEnabled());
        if (c.following) {
            StackingOverlayWidget *overlay = panel.overlays().front();
            EXPECT_EQ(overlay->target(), panel.contentWidget());
            EXPECT_EQ(overlay->model(), &model);
            EXPECT_TRUE(overlay->isVisible());
        }
    }
}

TEST(StackingPropertiesWidgetContainerTest, TheToggleStandsLeftOfPinAndAppearsOnReportsOnly)
{
    StackingPanel panel;
    FakePropertyModel model;
    // Keys 1, 2 and 3 hold the mode, group enabled and group active. Storing them announces
    // nothing, so the toggle has to stay hidden until the first report, even with a Leader waiting
    // in the model.
    model.values = {{1, QVariant::fromValue(StackingMode::Leader)}, {2, true}, {3, false}};
    panel.setModel(&model);
    EXPECT_FALSE(panel.stackingAction()->isVisible()) << "binding reads nothing";
    model.announce(1, QVariant::fromValue(StackingMode::Leader));
    EXPECT_TRUE(panel.stackingAction()->isVisible());
    model.announce(1, QStringLiteral("no mode"));
    EXPECT_FALSE(panel.stackingAction()->isVisible()) << "a mode that does not convert counts as Disabled";

    // The panel added its own action after the toggle: it stands between the toggle and Pin.
    const QList<QAction *> bar = panel.findChild<QToolBar *>()->actions();
    const int toggleAt = bar.indexOf(panel.stackingAction());
    // indexOf gives -1 for a missing action, and the positions after it would then be counted from
    // the front of the bar. Past the end, value() returns null, so a missing neighbour fails its
    // comparison.
    ASSERT_GE(toggleAt, 0);
    EXPECT_EQ(bar.value(toggleAt + 1), panel.panelAction);
    EXPECT_EQ(bar.value(toggleAt + 2), panel.pinAction());
}

TEST(StackingPropertiesWidgetContainerTest, OverlaysComeOnceAndGoWithTheFollowing)
{
    StackingPanel panel;
    FakePropertyModel model;
    panel.setModel(&model);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    reportStackingState(model, StackingMode::Member, false, true);
    ASSERT_EQ(panel.overlays().size(), 1);
    // A QPointer turns null when its overlay is deleted, which is how the test can tell a removed
    // overlay from one that was only dropped from the list.
    const QPointer<StackingOverlayWidget> first = panel.overlays().front();
    // A direct update and a repeated report both run through the state again with nothing changed;
    // the existing overlay has to be kept, not replaced or joined by another.
    panel.updateStackingState();
    model.announce(1, QVariant::fromValue(StackingMode::Member));
    ASSERT_EQ(panel.overlays().size(), 1);
    EXPECT_EQ(panel.overlays().front(), first.data()) << "a second report makes no second overlay";

    model.announce(3, false);
    // No event loop runs between the report and this check, so the overlay has to be deleted at
    // once; a deletion left to the event loop would still show a live pointer here.
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(panel.overlays().isEmpty());
    EXPECT_TRUE(panel.contentWidget()->isEnabled());
    EXPECT_TRUE(panel.panelAction->isEnabled());
    model.announce(3, true);
    ASSERT_EQ(panel.overlays().size(), 1);
    EXPECT_FALSE(panel.contentWidget()->isEnabled());
    // Only the bottom corners get the scaled edge value. Together with margins of 1 on the left,
    // right and bottom and 0 on top, the overlay is open towards the title bar.
    const int side = int(dpiScaled(4));
    StackingOverlayWidget *overlay = panel.overlays().front();
    EXPECT_EQ(overlay->edgeValue(StackingOverlayWidget::BottomLeft), side);
    EXPECT_EQ(overlay->edgeValue(StackingOverlayWidget::BottomRight), side);
    EXPECT_EQ(overlay->edgeValue(StackingOverlayWidget::TopLeft), 0);
    EXPECT_EQ(overlay->contentsMargins(), QMargins(1, 0, 1, 1));
    // The overlay takes its final place only once the event loop has laid the panel out, hence the
    // wait instead of a direct comparison.
    ASSERT_TRUE(QTest::qWaitFor([&] { return overlay->geometry() == panel.contentWidget()->geometry(); }, 10000));

    // Rebound, the overlay follows the new model's state; the container keeps what was reported.
    FakePropertyModel other;
    // The container still counts as following, so the same overlay object stays and is handed the
    // new model; it hides until that model has reported its own state.
    panel.setModel(&other);
    ASSERT_EQ(panel.overlays().size(), 1);
    EXPECT_EQ(overlay->model(), &other);
    EXPECT_FALSE(overlay->isVisible());
    reportStackingState(other, StackingMode::Member, true, true);
    EXPECT_TRUE(overlay->isVisible());
}

TEST(StackingPropertiesWidgetContainerTest, TheToggleSwitchesTheGroupThroughTheModel)
{
    StackingPanel panel;
    panel.stackingAction()->trigger(); // without a model: nothing
    FakePropertyModel model;
    panel.setModel(&model);
    panel.stackingAction()->trigger();
    // Written by hand so that the second trigger reads "on". The toggle sends the opposite of what
    // the model holds at that moment: nothing stored gives true, true gives false.
    model.values[2] = true;
    panel.stackingAction()->trigger();
    ASSERT_EQ(model.sets.size(), 2u);
    EXPECT_EQ(model.sets[0], (FakePropertyModel::Edit{2, QVariant(true)})) << "an invalid value counts as off";
    EXPECT_EQ(model.sets[1], (FakePropertyModel::Edit{2, QVariant(false)}));
}

TEST(StackingPropertiesWidgetContainerTest, TextsNameTheGroup)
{
    struct Case
    {
        QVariant group;
        QString tooltip;
    };
    // The group may come as the enum or as a plain number: 5 gives the Colour Correction text. A
    // number without a group name, such as 10, falls back to the plain text, just like a missing
    // value.
    const Case cases[] = {
        {QVariant(), QStringLiteral("Stacking")},
        {QVariant::fromValue(StackGroup::Freeze), QStringLiteral("Freeze Stacking")},
        {5, QStringLiteral("Colour Correction Stacking")},
        {10, QStringLiteral("Stacking")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tooltip.toStdString());
        StackingPanel panel;
        EXPECT_EQ(panel.stackingAction()->toolTip(), QStringLiteral("Stacking")) << "no model";
        FakePropertyModel model;
        // Stored before the model is bound and not announced afterwards, so the tooltip can be
        // right only if the group is read from the model itself, unlike the state, which waits for
        // reports.
        model.values[0] = c.group;
        panel.setModel(&model);
        EXPECT_EQ(panel.stackingAction()->text(), QStringLiteral("Stacking"));
        EXPECT_EQ(panel.stackingAction()->toolTip(), c.tooltip);
        // The argument is the fallback: with no valid value in the model Camera comes back,
        // otherwise the result is that of stackGroupOf for the stored value.
        EXPECT_EQ(panel.stackGroup(StackGroup::Camera),
                  c.group.isValid() ? stackGroupOf(c.group, StackGroup::Camera) : StackGroup::Camera);
    }
}

TEST(StackingPropertiesWidgetContainerTest, AClickOnAnOverlayFlashesTheToggleGreen)
{
    StackingPanel panel;
    FakePropertyModel model;
    panel.setModel(&model);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    reportStackingState(model, StackingMode::Member, true, true);
    StackingOverlayWidget *overlay = panel.overlays().front();
    ASSERT_TRUE(QTest::qWaitFor([&] { return overlay->geometry() == panel.contentWidget()->geometry(); }, 10000));

    QVariantAnimation *highlight = panel.stackingAction()->highlightAnimation();
    EXPECT_EQ(highlight->startValue().toInt(), 20);
    EXPECT_EQ(highlight->endValue().toInt(), 0);
    EXPECT_EQ(highlight->duration(), 400);
    // Long enough that it is still running at the second click, however slow the machine.
    highlight->setDuration(1000 * 1000);
    // The spy keeps signal arguments as QVariant, which needs the state type to be registered;
    // otherwise the states could not be read back when the starts are counted.
    qRegisterMetaType<QAbstractAnimation::State>();
    QSignalSpy states(highlight, &QAbstractAnimation::stateChanged);
    const QPoint inside = panel.contentWidget()->geometry().center();
    // The click goes to the window and not to a widget, so Qt delivers it to whatever lies on top
    // at that point; sent to the content directly, it would bypass the overlay.
    QTest::mouseClick(panel.windowHandle(), Qt::LeftButton, {}, inside);
    ASSERT_EQ(highlight->state(), QAbstractAnimation::Running);
    // Moved to the middle of the 1000 seconds, so a restart shows as a time below 500 seconds.
    // Running alone would prove nothing, as it also holds when the second click is ignored.
    highlight->setCurrentTime(500 * 1000);
    QTest::mouseClick(panel.windowHandle(), Qt::LeftButton, {}, inside);
    EXPECT_EQ(highlight->state(), QAbstractAnimation::Running);
    EXPECT_LT(highlight->currentTime(), 500 * 1000) << "restarted";
    // The first argument of stateChanged is the new state. Two changes to Running mean that the
    // second click stopped the animation and started it again, rather than only setting its time
    // back.
    int starts = 0;
    for (const QList<QVariant> &change : states)
        starts += change.at(0).value<QAbstractAnimation::State>() == QAbstractAnimation::Running;
    EXPECT_EQ(starts, 2);

    // At the start of a flash the button is painted green; at rest it is not.
    StackingWidgetButton *button = toggleButton(panel);
    panel.flashStackingAction();
    EXPECT_TRUE(hasPureGreen(Grabs::image(button->grab())))
        << qPrintable(Grabs::keep(Grabs::image(button->grab()), QStringLiteral("stacking-toggle-flash")));
    // The animation is stopped long before it has run down to 0, and the button has to lose its
    // green even so.
    highlight->stop();
    EXPECT_FALSE(hasPureGreen(Grabs::image(button->grab())));
}

TEST(StackingPropertiesWidgetContainerTest, TheFollowingButtonIsNarrowerThanAPlainOne)
{
    StackingPanel panel;
    FakePropertyModel model;
    panel.setModel(&model);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    StackingWidgetButton *button = toggleButton(panel);
    reportStackingState(model, StackingMode::Leader, true, true);
    // The qualified call skips the button's own override and gives the width of a plain tool
    // button with the same text, font and style. As Leader both have to agree.
    EXPECT_EQ(button->sizeHint(), button->QToolButton::sizeHint());
    reportStackingState(model, StackingMode::Member, true, true);
    ASSERT_EQ(button->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    // The cast comes after the subtraction, so a fraction from the scaling is cut off the result.
    // Where dpiScaled(4) is 4 the button is 8 pixels narrower: a plain width of 100 becomes 92.
    EXPECT_EQ(button->sizeHint().width(), int(button->QToolButton::sizeHint().width() - (dpiScaled(4) + 4)));
    const QFont font = button->font();
    EXPECT_EQ(font.family(), QStringLiteral("FreeSans"));
    EXPECT_EQ(font.pointSizeF(), 9.0);
    EXPECT_TRUE(font.bold());
    EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
    // With this direction Qt puts the icon to the right of the text.
    EXPECT_EQ(button->layoutDirection(), Qt::RightToLeft);
}

TEST(StackingPropertiesWidgetContainerTest, NoEditLeavesAFollowingSection)
{
    StackingPanel panel;
    FakePropertyModel model;
    panel.setModel(&model);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    // Keys sent to a window reach its focus widget, and that needs the window to be active.
    panel.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
    QWindow *window = panel.windowHandle();
    // On the indicator: a check box reacts to its indicator and text only.
    const int half = panel.lockBox->height() / 2;
    const QPoint box = panel.lockBox->mapTo(&panel, QPoint(half, half));
    const QPoint level = panel.levelBox->mapTo(&panel, panel.levelBox->rect().center());

    // While editable the same clicks and keys do reach the model.
    QTest::mouseClick(window, Qt::LeftButton, {}, box);
    // This click also gives the spin box the focus, so the Up key that follows steps it from 0 to
    // 1 and sends the second edit.
    QTest::mouseClick(window, Qt::LeftButton, {}, level);
    QTest::keyClick(window, Qt::Key_Up);
    EXPECT_EQ(editsOf(model), "4=true 5=1");
    model.sets.clear();

    reportStackingState(model, StackingMode::Member, true, true);
    StackingOverlayWidget *overlay = panel.overlays().front();
    ASSERT_TRUE(QTest::qWaitFor([&] { return overlay->geometry() == panel.contentWidget()->geometry(); }, 10000));
    QTest::mouseClick(window, Qt::LeftButton, {}, box);
    QTest::mouseClick(window, Qt::LeftButton, {}, level);
    // Up and PageUp would step the spin box if it had kept the focus, Tab tries to move into the
    // covered content, and Space would switch the check box if it got there.
    for (Qt::Key key : {Qt::Key_Up, Qt::Key_Tab, Qt::Key_Space, Qt::Key_Tab, Qt::Key_Up, Qt::Key_PageUp})
        QTest::keyClick(window, key);
    EXPECT_EQ(editsOf(model), "");
    // The widgets are checked as well as the model, since a box could change on screen without
    // sending anything. Checked and 1 are what the clicks before the report left behind.
    EXPECT_TRUE(panel.lockBox->isChecked()) << "the box keeps the state it had";
    EXPECT_EQ(panel.levelBox->value(), 1);
}

} // namespace stacking_container_test
