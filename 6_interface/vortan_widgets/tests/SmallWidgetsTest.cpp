// The elided label (shortened text, its tool tip, the elide mode taking effect later, the size
// hints), the disclosure button (hiding and showing its widgets, the arrow in a grab), the tool
// button that follows its default action's visibility and the tool widget's shown action, all on
// shown widgets of the offscreen platform.
#include "vortan_widgets/ElidedLabel.h"
#include "vortan_widgets/ProgressiveDisclosureButton.h"
#include "vortan_widgets/ToolWidget.h"
#include "vortan_widgets/VortanToolButton.h"

#include "testing/Grabs.h"

#include <QAction>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QLabel>
#include <QStyle>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <QWidgetAction>

#include <gtest/gtest.h>

#include <memory>

namespace small_widgets_test {

// Wider than the 60 pixels the fixture gives the label, so each test starts with a shortened text.
const QString longText = QStringLiteral("A fairly long name of a processing unit");

class ElidedLabelTest : public ::testing::Test
{
protected:
    // The window has no layout, so the label keeps the geometry set here until a test resizes it.
    // The window owns the label as its child and deletes it, hence no clean-up.
    void SetUp() override
    {
        window.resize(400, 60);
        label = new ElidedLabel(longText, &window);
        label->setObjectName(QStringLiteral("elidedLabel"));
        label->setGeometry(0, 0, 60, 20);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // Sends the help event straight to the label instead of hovering, so no tool tip delay has to
    // pass. The event must come first in the condition: the two later checks read the
    // application-wide tool tip that it brings up.
    bool answersToolTip()
    {
        QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), label->mapToGlobal(QPoint(5, 5)));
        return QCoreApplication::sendEvent(label, &help) && QToolTip::isVisible() && QToolTip::text() == longText;
    }

    QWidget window;
    ElidedLabel *label = nullptr;
};

TEST_F(ElidedLabelTest, ANarrowLabelShortensItsTextAndShowsItWholeAsToolTip)
{
    const QFontMetrics metrics(label->font());
    EXPECT_TRUE(label->isElided());
    // The expected text is measured against the contents rectangle, not the full width, so
    // contents margins would shorten the text further.
    EXPECT_EQ(label->elidedText(), metrics.elidedText(longText, Qt::ElideRight, label->contentsRect().width()));
    EXPECT_EQ(label->property("text").toString(), longText);
    EXPECT_TRUE(answersToolTip());
    // The tool tip is shared by the whole application, so it is dismissed before the next part
    // looks at it.
    QToolTip::hideText();
    // Wide enough again: the whole text, and the label's own tool tip (none) answers.
    label->resize(metrics.horizontalAdvance(longText) + 20, 20);
    EXPECT_FALSE(label->isElided());
    EXPECT_EQ(label->elidedText(), longText);
    // An own tip that differs from the long text shows which path answered: a label that still
    // offered its full text here would fail the comparison below.
    label->setToolTip(QStringLiteral("own tip"));
    QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), label->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(label, &help);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("own tip"));
    QToolTip::hideText();
}

TEST_F(ElidedLabelTest, ANewElideModeShowsAtTheNextResizeOrTextChange)
{
    const QString before = label->elidedText();
    label->setElideMode(Qt::ElideLeft);
    // Setting the mode only stores it. The shortened text is kept from the last computation, so it
    // still ends in the ellipsis on the right.
    EXPECT_EQ(label->elidedText(), before);
    // One pixel more than before is enough. Resizing to the same 60 pixels would send no resize
    // event, and nothing would be computed anew.
    label->resize(61, 20);
    const QFontMetrics metrics(label->font());
    EXPECT_EQ(label->elidedText(), metrics.elidedText(longText, Qt::ElideLeft, label->contentsRect().width()));
    label->setElideMode(Qt::ElideMiddle);
    // The text is the one already set, so this also requires that setting an equal text is not
    // skipped as no change; otherwise the new mode would not show.
    label->setText(longText);
    EXPECT_EQ(label->elidedText(), metrics.elidedText(longText, Qt::ElideMiddle, label->contentsRect().width()));
}

TEST_F(ElidedLabelTest, SizeHintsAndClear)
{
    const QFontMetrics metrics(label->font());
    // The margins are left 2, top 3, right 4 and bottom 5, so they add 2 + 4 = 6 to the width and
    // 3 + 5 = 8 to the height of the size hint.
    label->setContentsMargins(2, 3, 4, 5);
    label->setText(longText);
    EXPECT_EQ(label->sizeHint(), QSize(metrics.horizontalAdvance(longText) + 6, metrics.height() + 8));
    // The zero minimum lets a layout squeeze the label below its text, which is what makes
    // shortening possible there.
    EXPECT_EQ(label->minimumSizeHint(), QSize(0, 0));
    EXPECT_EQ(label->sizePolicy().horizontalPolicy(), QSizePolicy::Maximum);
    EXPECT_EQ(label->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    EXPECT_EQ(label->alignment(), Qt::AlignLeft | Qt::AlignVCenter);
    label->clear();
    // Checks for a null string, which is stricter than empty: a label cleared by setting "" would
    // fail here.
    EXPECT_TRUE(label->text().isNull());
    EXPECT_FALSE(label->isElided());
    // Without text only the 6 pixels of side margins remain in the width, while the height still
    // holds one line of the font.
    EXPECT_EQ(label->sizeHint(), QSize(6, metrics.height() + 8));
}

class DisclosureTest : public ::testing::Test
{
protected:
    // Nothing is added to the button here, so both labels are shown with the window, and each test
    // decides which of them the button holds.
    void SetUp() override
    {
        window.resize(200, 200);
        button = new ProgressiveDisclosureButton(&window);
        button->setObjectName(QStringLiteral("disclosure"));
        button->setText(QStringLiteral("Advanced"));
        button->setGeometry(0, 0, 150, 20);
        first = new QLabel(QStringLiteral("first"), &window);
        first->move(0, 40);
        second = new QLabel(QStringLiteral("second"), &window);
        second->move(0, 80);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    QWidget window;
    ProgressiveDisclosureButton *button = nullptr;
    QLabel *first = nullptr;
    QLabel *second = nullptr;
};

TEST_F(DisclosureTest, ClicksShowAndHideTheWidgets)
{
    EXPECT_TRUE(button->isCheckable());
    EXPECT_FALSE(button->isChecked());
    button->addWidget(first);
    button->addWidget(second);
    // Adding a widget a second time must do no harm: the clicks below still have to show and hide
    // it once per click.
    button->addWidget(first);
    // The button is unchecked, so adding a widget hides it at once and not only at the next click.
    EXPECT_FALSE(first->isVisible());
    EXPECT_FALSE(second->isVisible());
    const QImage closed = Grabs::image(button->grab());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(button->isChecked());
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(second->isVisible());
    // The arrow turned: the square at the left is drawn differently, the text is not.
    const QImage open = Grabs::image(button->grab());
    // The arrow takes a square as wide as the button is high. With the 150 by 20 button, columns 0
    // to 19 are compared for the arrow and 22 to 149 for the text; the 2 columns between are left
    // out.
    const int h = button->height();
    EXPECT_NE(closed.copy(0, 0, h, h), open.copy(0, 0, h, h)) << Grabs::keep(open, "disclosure-open").toStdString();
    EXPECT_EQ(closed.copy(h + 2, 0, button->width() - h - 2, h), open.copy(h + 2, 0, button->width() - h - 2, h));
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(first->isVisible());
    // A removed widget is shown whatever the state.
    button->removeWidget(second);
    EXPECT_TRUE(second->isVisible());
    EXPECT_FALSE(button->holds(second));
    // Two clicks open and close the button again. If it still held the second label, the closing
    // click would hide it.
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(second->isVisible());
}

TEST_F(DisclosureTest, ADestroyedWidgetLeavesTheSetAndTheHintFollowsTheText)
{
    button->addWidget(first);
    // The label is deleted while the button still holds it. The click below would reach a dangling
    // pointer if the button did not drop destroyed widgets by itself.
    delete first;
    first = nullptr;
    EXPECT_NO_FATAL_FAILURE(QTest::mouseClick(button, Qt::LeftButton));
    const QFontMetrics metrics(button->font());
    // The hint is a square of the font's height for the arrow, then 2 pixels, then the text, all
    // one line high.
    EXPECT_EQ(button->minimumSizeHint(),
              QSize(metrics.height() + metrics.horizontalAdvance(QStringLiteral("Advanced")) + 2, metrics.height()));
    EXPECT_EQ(button->sizeHint(), button->minimumSizeHint());
}

TEST(VortanToolButton, FollowsItsDefaultActionsVisibility)
{
    QWidget window;
    QAction action(QStringLiteral("Tool"));
    // Hidden before it becomes the default action, so the button has to take over the current
    // state and not only later changes. Showing the window shows its children too, unless they
    // were hidden explicitly.
    action.setVisible(false);
    auto *button = new VortanToolButton(&window);
    button->setDefaultAction(&action);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_FALSE(button->isVisible());
    action.setVisible(true);
    EXPECT_TRUE(button->isVisible());
    action.setVisible(false);
    EXPECT_FALSE(button->isVisible());
    // Another action of the button does not decide.
    QAction other(QStringLiteral("Other"));
    action.setVisible(true);
    button->addAction(&other);
    // This change reaches the button as an action event like those above, but must be ignored
    // because the action is not the default one.
    other.setVisible(false);
    EXPECT_TRUE(button->isVisible());
}

TEST(ToolWidget, ShowsTheFirstActionAndRebuildsWhenItGoes)
{
    QWidget window;
    QAction first(QStringLiteral("First"));
    QAction second(QStringLiteral("Second"));
    auto *tool = new ToolWidget(&first, &window);
    tool->addAction(&second);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(tool->sizePolicy().controlType(), QSizePolicy::ToolButton);
    ASSERT_EQ(tool->shownAction(), &first);
    auto *button = qobject_cast<QToolButton *>(tool->shownWidget());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->defaultAction(), &first);
    EXPECT_TRUE(button->autoRaise());
    EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
    // The icon size comes from the style's metric for button icons, so the expected side is asked
    // from the same style instead of being a fixed number.
    const int side = tool->style()->pixelMetric(QStyle::PM_ButtonIconSize, nullptr, tool);
    EXPECT_EQ(button->iconSize(), QSize(side, side));
    // Replacing the action by itself changes nothing.
    tool->setAction(&first);
    // The same pointer means that no new button was built, so settings and state of the shown one
    // survive.
    EXPECT_EQ(tool->shownWidget(), button);
    // Removing the first shows a new button for the second.
    tool->removeAction(&first);
    EXPECT_EQ(tool->shownAction(), &second);
    auto *next = qobject_cast<QToolButton *>(tool->shownWidget());
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->defaultAction(), &second);
    // The replaced button is detached from its parent but must still exist here. Deleting it at
    // once in the tool widget would turn this line into a read of freed memory.
    EXPECT_EQ(button->parent(), nullptr);
    // The settings reach the shown button; an invalid icon size is passed on as it is.
    tool->setAutoRaise(false);
    tool->setToolButtonStyle(Qt::ToolButtonTextOnly);
    EXPECT_FALSE(next->autoRaise());
    EXPECT_EQ(next->toolButtonStyle(), Qt::ToolButtonTextOnly);
    tool->setIconSize(QSize(24, 24));
    EXPECT_EQ(next->iconSize(), QSize(24, 24));
    // A button given no valid size answers its style's default, as a fresh one does.
    tool->setIconSize(QSize(-1, -1));
    EXPECT_EQ(next->iconSize(), QToolButton().iconSize());
    tool->setAction(&first);
    auto *rebuilt = qobject_cast<QToolButton *>(tool->shownWidget());
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(rebuilt->defaultAction(), &first);
    // A rebuild does not repeat the invalid size: the new button gets the style's metric again, as
    // the very first one did.
    EXPECT_EQ(rebuilt->iconSize(), QSize(side, side));
    tool->setAction(nullptr);
    EXPECT_EQ(tool->shownWidget(), nullptr);
    // No event loop runs in this test, so deletions put off until later are carried out here,
    // before the window goes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A widget action whose widgets count their creation.
class CountingWidgetAction : public QWidgetAction
{
public:
    using QWidgetAction::QWidgetAction;
    int created = 0;

protected:
    // Called when a widget is requested for the action and no default widget is set, so the
    // counter tells how often the tool widget asked for one.
    QWidget *createWidget(QWidget *parent) override
    {
        ++created;
        return new QLabel(QStringLiteral("widget"), parent);
    }
};

TEST(ToolWidget, AWidgetActionShowsItsOwnWidget)
{
    QWidget window;
    CountingWidgetAction action(nullptr);
    auto *tool = new ToolWidget(&action, &window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // One request for one tool widget: asking again on show or on a layout pass would create a
    // second label.
    EXPECT_EQ(action.created, 1);
    ASSERT_NE(qobject_cast<QLabel *>(tool->shownWidget()), nullptr);
    // With this attribute the layout places the widget by its real rectangle and not by the
    // style's layout item margins.
    EXPECT_TRUE(tool->shownWidget()->testAttribute(Qt::WA_LayoutUsesWidgetRect));
    // The shown widget is a label and not a tool button, so the icon size has nothing to reach and
    // the call must simply pass.
    tool->setIconSize(QSize(30, 30));
    tool->setAction(nullptr);
    EXPECT_EQ(tool->shownWidget(), nullptr);
}

} // namespace small_widgets_test
