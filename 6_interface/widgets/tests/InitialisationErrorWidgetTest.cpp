// The hardware failure screen: the failed components listed from the mask (one per line, in bit
// order; a mask without names keeps the list), its fixed texts and fonts, the focus on OK; OK,
// Escape and a hide from elsewhere each end the wait while other keys do not; a second wait while
// one runs returns at once; the processor picture follows the platform.
#include "widgets/pages/InitialisationErrorWidget.h"

#include "hardware/HardwareTexts.h"
#include "platform_definitions/CaskoPlatformDefinition.h"
#include "platform_definitions/VarroPlatformDefinition.h"
#include "testing/Grabs.h"
#include "testing/LogCapture.h"
#include "widgets/labels/DeviceRenderLabel.h"

#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace initialisation_error_widget_test {

namespace InitResult = Hardware::InitResult;

// Looks a label up by its object name, so these tests depend on the names set inside the widget.
// findChild gives null when no QLabel child has that name.
QLabel *errorScreenLabel(InitialisationErrorWidget &widget, const char *name)
{
    return widget.findChild<QLabel *>(QLatin1String(name));
}

// Runs exec() with the action posted to run inside the wait; a wait that the action does not end
// is ended by a generous guard so that the test fails instead of hanging.
struct WaitOutcome
{
    // Starts at -1 so that the 0 the tests expect can only have come from exec().
    int result = -1;
    bool endedByGuard = false;
};

// The zero timer cannot fire before an event loop runs, so the action is queued here and finds the
// wait already under way once exec() spins. The widget is the context object of both connections,
// so neither callback can run after it is destroyed.
WaitOutcome runErrorScreen(InitialisationErrorWidget &widget, const std::function<void()> &action)
{
    WaitOutcome outcome;
    QTimer::singleShot(0, &widget, action);
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &widget, [&] {
        // A hide from elsewhere also makes exec() return 0, so the result alone cannot tell a
        // guarded end from a real one; this flag does.
        outcome.endedByGuard = true;
        widget.hide();
    });
    // In milliseconds, so half a minute. The guard is a local and stops when the function returns,
    // so its lambda does not outlive the outcome it refers to.
    guard.start(30000);
    outcome.result = widget.exec();
    return outcome;
}

TEST(InitialisationErrorWidget, ListsTheFailedComponentsInBitOrder)
{
    struct Case
    {
        const char *name;
        quint32 mask;
        const char *list;
        bool wraps;
    };
    // The second mask is written Dip, Pic, Coprocessor but expected as PIC, Coprocessor, DIP: the
    // bit values set the order, not the way the mask was put together. In the third, 0x4000 and
    // 0x80000000 have no name and must not leave empty lines.
    const Case cases[] = {
        {"one", InitResult::EthernetIoCard, "Ethernet IO Card", false},
        {"three", InitResult::Dip | InitResult::Pic | InitResult::Coprocessor, "PIC\nCoprocessor\nDIP", true},
        {"unnamed bits and a named one", 0x4000u | 0x80000000u | InitResult::Fans, "Fans", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        InitialisationErrorWidget widget;
        widget.setHardwareState(c.mask, nullptr, false);
        // The mask is kept whole, with the bits that have no name and never reach the list.
        EXPECT_EQ(widget.initResult(), c.mask);
        widget.resize(1280, 720);
        widget.show();
        QLabel *list = errorScreenLabel(widget, "listLabel");
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->text(), QLatin1String(c.list));
        // Checks the label against the text helper as well as the literal, so a renamed component
        // has to be changed in both places.
        EXPECT_EQ(list->text().split(QLatin1Char('\n')), Hardware::initResultTexts(c.mask));
        EXPECT_EQ(list->wordWrap(), c.wraps);
        EXPECT_EQ(errorScreenLabel(widget, "headlineLabel")->text(),
                  QStringLiteral("The following components had problems while booting:"));
        // focusWidget() tells which child holds the focus within this window, so the check does
        // not need the window to be active.
        EXPECT_EQ(widget.focusWidget(), widget.findChild<QPushButton *>(QStringLiteral("okButton")));
        if (c.wraps)
            Grabs::keep(Grabs::image(widget.grab()), QStringLiteral("initialisation-error-three"));
    }
}

// Both states go to the same widget, because the rule concerns what the first leaves behind: a
// mask that yields no names must not clear the list.
TEST(InitialisationErrorWidget, MaskWithoutNamesKeepsTheList)
{
    InitialisationErrorWidget widget;
    widget.setHardwareState(InitResult::Pic | InitResult::Leds, nullptr, false);
    widget.show();
    QLabel *list = errorScreenLabel(widget, "listLabel");
    EXPECT_EQ(list->text(), QStringLiteral("PIC\nLEDs"));
    widget.hide();
    widget.setHardwareState(0x4000u, nullptr, false);
    widget.show();
    EXPECT_EQ(list->text(), QStringLiteral("PIC\nLEDs"));
    // The two-line list switched wrapping on, and the mask without names must leave that alone
    // too.
    EXPECT_TRUE(list->wordWrap());
}

TEST(InitialisationErrorWidget, FixedTextsAndFonts)
{
    InitialisationErrorWidget widget;
    QLabel *title = errorScreenLabel(widget, "titleLabel");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("Hardware Failure"));
    EXPECT_EQ(title->font().pointSize(), 14);
    // 75 is bold on the 0 to 99 weight scale that QFont uses here; the labels checked below must
    // have another weight.
    EXPECT_EQ(title->font().weight(), 75);
    EXPECT_EQ(errorScreenLabel(widget, "noteLabel")->text(), QStringLiteral("Processor functionality may be limited."));
    for (const char *name : {"headlineLabel", "listLabel", "noteLabel"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(errorScreenLabel(widget, name)->font().pointSize(), 12);
        EXPECT_NE(errorScreenLabel(widget, name)->font().weight(), 75);
    }
    EXPECT_EQ(widget.findChild<QPushButton *>(QStringLiteral("okButton"))->text(), QStringLiteral("OK"));
    // A default QMargins is zero on each side, so the layout reaches the edges of the widget.
    EXPECT_EQ(widget.layout()->contentsMargins(), QMargins());
}

TEST(InitialisationErrorWidget, OkEscapeAndHideEndTheWait)
{
    struct Case
    {
        const char *name;
        // Takes the widget as an argument because each case below builds a new one.
        std::function<void(InitialisationErrorWidget &)> close;
    };
    const Case cases[] = {
        {"OK",
         [](InitialisationErrorWidget &w) {
             QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("okButton")), Qt::LeftButton);
         }},
        {"Escape", [](InitialisationErrorWidget &w) { QTest::keyClick(&w, Qt::Key_Escape); }},
        {"hidden from elsewhere", [](InitialisationErrorWidget &w) { w.hide(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        InitialisationErrorWidget widget;
        widget.setHardwareState(InitResult::Switch, nullptr, false);
        widget.show();
        bool waitedThroughOtherKey = false;
        // The order inside matters: first the keys that must be ignored, then the waiting state,
        // and the close last, since after it isWaiting() could no longer show that the keys had
        // left the wait running.
        const WaitOutcome outcome = runErrorScreen(widget, [&] {
            QTest::keyClick(&widget, Qt::Key_A);
            QTest::keyClick(&widget, Qt::Key_Return, Qt::ShiftModifier);
            waitedThroughOtherKey = widget.isWaiting();
            c.close(widget);
        });
        EXPECT_EQ(outcome.result, 0);
        EXPECT_FALSE(outcome.endedByGuard);
        EXPECT_TRUE(waitedThroughOtherKey);
        EXPECT_FALSE(widget.isWaiting());
    }
}

TEST(InitialisationErrorWidget, SecondWaitReturnsAtOnce)
{
    // Set up before the wait so that the message logged by the second exec() is caught.
    testing_support::LogCapture log;
    InitialisationErrorWidget widget;
    widget.show();
    int inner = -1;
    bool stillWaiting = false;
    const WaitOutcome outcome = runErrorScreen(widget, [&] {
        // Called from inside the running wait. Should it block instead of returning, the guard
        // would hide the widget and endedByGuard would fail the test.
        inner = widget.exec(-1, false);
        // Read before Escape is sent: the refused call must leave the outer wait running, and
        // Escape is what ends it.
        stillWaiting = widget.isWaiting();
        QTest::keyClick(&widget, Qt::Key_Escape);
    });
    EXPECT_EQ(inner, 0);
    EXPECT_TRUE(stillWaiting);
    EXPECT_EQ(outcome.result, 0);
    EXPECT_FALSE(outcome.endedByGuard);
    EXPECT_NE(log.text().find("was run while it waits"), std::string::npos);
}

TEST(InitialisationErrorWidget, PictureFollowsThePlatform)
{
    InitialisationErrorWidget widget;
    auto *render = widget.findChild<DeviceRenderLabel *>(QStringLiteral("renderLabel"));
    ASSERT_NE(render, nullptr);
    // Before a platform is set the picture is the outline, the same as for a null definition
    // below.
    EXPECT_EQ(render->platformModel(), DeviceRenderLabel::OutlineModel);
    EXPECT_FALSE(render->pixmap(Qt::ReturnByValue).isNull());
    struct Case
    {
        const char *name;
        std::shared_ptr<const PlatformDefinition> definition;
        bool variant;
        int model;
    };
    // The cases run in this order on one widget, so the last shows that the outline comes back
    // after a real model, not just that it is the initial picture.
    const Case cases[] = {
        {"Casko", std::make_shared<const CaskoPlatformDefinition>(), false, 0},
        {"Varro", std::make_shared<const VarroPlatformDefinition>(), false, 3},
        {"none", nullptr, false, DeviceRenderLabel::OutlineModel},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BlankSlateWidget::Platform platform;
        platform.definition = c.definition;
        platform.variant = c.variant;
        widget.setPlatformConfiguration(InitResult::MainFpga, platform);
        EXPECT_EQ(render->platformModel(), c.model);
        EXPECT_EQ(widget.initResult(), InitResult::MainFpga);
        EXPECT_FALSE(render->pixmap(Qt::ReturnByValue).isNull());
    }
}

} // namespace initialisation_error_widget_test
