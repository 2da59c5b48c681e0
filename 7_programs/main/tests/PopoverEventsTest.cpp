// Popovers see the program's input through the application object's notify: a press on the
// anchor closes the popover without reaching the anchor, a press elsewhere closes it and acts
// where it lands, Escape closes only the top popover and a window resize closes all.
#include "main/ManagementApp.h"
#include "vortan_widgets/Popover.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

// The cases share one named namespace with their fixtures: a case outside the anonymous
// namespace of its fixture trips GCC's subobject-linkage check.
namespace popover_events_test {

class PopoverEvents : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.resize(400, 300);
        anchor = new QPushButton(QStringLiteral("anchor"), &window);
        anchor->setGeometry(10, 10, 100, 24);
        other = new QPushButton(QStringLiteral("other"), &window);
        other->setGeometry(10, 250, 100, 24);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    void TearDown() override
    {
        Popover::closeAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    PopoverHandle open(QWidget *content, QWidget *at)
    {
        return Popover::show(content, at, at->rect(), Qt::BottomEdge, true);
    }

    QWidget window;
    QPushButton *anchor = nullptr;
    QPushButton *other = nullptr;
};

TEST_F(PopoverEvents, PressesThroughNotify)
{
    ASSERT_NE(dynamic_cast<ManagementApp *>(qApp), nullptr);
    QPushButton content(QStringLiteral("content"));
    QSignalSpy anchorPressed(anchor, &QPushButton::pressed);
    QSignalSpy otherClicked(other, &QPushButton::clicked);
    QSignalSpy contentClicked(&content, &QPushButton::clicked);

    struct Step
    {
        const char *name;
        QWidget *target;
        bool stillOpen;
        int anchorPresses;
        int otherClicks;
        int contentClicks;
    };
    const Step steps[] = {
        {"press on the anchor", anchor, false, 0, 0, 0},
        {"click on another button", other, false, 0, 1, 0},
        {"click inside the popover", &content, true, 0, 1, 1},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        if (!content.isVisible())
            open(&content, anchor);
        ASSERT_TRUE(content.isVisible());
        const QPoint at = step.target->mapTo(&window, step.target->rect().center());
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, at);
        EXPECT_EQ(content.isVisible(), step.stillOpen);
        EXPECT_EQ(anchorPressed.count(), step.anchorPresses);
        EXPECT_EQ(otherClicked.count(), step.otherClicks);
        EXPECT_EQ(contentClicked.count(), step.contentClicks);
    }
}

TEST_F(PopoverEvents, EscapeClosesTheTopOneAndResizeAll)
{
    QPushButton first(QStringLiteral("first"));
    QPushButton second(QStringLiteral("second"));
    open(&first, anchor);
    open(&second, other);
    second.setFocus();
    QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
    EXPECT_TRUE(first.isVisible());
    EXPECT_FALSE(second.isVisible());
    open(&second, other);
    window.resize(420, 320);
    EXPECT_FALSE(first.isVisible());
    EXPECT_FALSE(second.isVisible());
}

} // namespace popover_events_test
