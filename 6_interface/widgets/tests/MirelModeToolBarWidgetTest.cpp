// The Mirel mode tool bar: the fifteen buttons bound to the tool's shared actions (set here to
// test actions), the key texts, and the hold-to-show video button through the application hooks
// (a fake that answers like the application object, which reports every switch back).
#include "widgets/canvas/MirelModeToolBarWidget.h"

#include "widgets/canvas/MirelModeTool.h"
#include "widgets/canvas/MirelToolHooks.h"

#include "testing/Grabs.h"
#include "zentavo_objects/IconFiles.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QEvent>
#include <QPixmap>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace mirel_tool_bar_test {

// Records the video switches and reports them back as the application object does.
class VideoHooks : public MirelToolHooks
{
public:
    // The button shows the opposite of the argument: switching with false checks it, switching
    // with true unchecks it. Without a tool bar the call is just recorded.
    void setMirelVideoEnabled(bool on) override
    {
        calls.push_back(on);
        if (toolBar)
            toolBar->setVideoButtonChecked(!on);
    }
    // Holds the arguments in call order, so the tests can check both how many switches were made
    // and their sequence.
    std::vector<bool> calls;
    // Not owned. SetUp fills it once the tool bar exists and TearDown clears it before the tool
    // bar is destroyed.
    MirelModeToolBarWidget *toolBar = nullptr;
};

// Ties one shared action to the button and key text expected for it. The slot is the address of
// the tool's static pointer, so the fixture can set and clear the action through it and the tests
// read the current one.
struct BoundAction
{
    QAction **slot;
    const char *button;
    const char *key;
};

// The order matters. The first eight rows, F1 to F8, go into the selection group and the other
// seven into the colour group, and the position also picks the entry of keyLabels() to compare. A
// row added among the first eight means changing the 8 in SetUp.
const BoundAction boundActions[] = {
    {&MirelModeTool::allSeamsAction, "allSeamsButton", "F1"},
    {&MirelModeTool::horizontalSeamsAction, "horizontalSeamsButton", "F2"},
    {&MirelModeTool::verticalSeamsAction, "verticalSeamsButton", "F3"},
    {&MirelModeTool::allEdgeSeamsAction, "allEdgeSeamsButton", "F4"},
    {&MirelModeTool::horizontalEdgeSeamsAction, "horizontalEdgeSeamsButton", "F5"},
    {&MirelModeTool::verticalEdgeSeamsAction, "verticalEdgeSeamsButton", "F6"},
    {&MirelModeTool::modulesAction, "smallModulesButton", "F7"},
    {&MirelModeTool::panelsAction, "largeModulesButton", "F8"},
    {&MirelModeTool::whiteAction, "whiteButton", "A"},
    {&MirelModeTool::redAction, "redButton", "S"},
    {&MirelModeTool::greenAction, "greenButton", "D"},
    {&MirelModeTool::blueAction, "blueButton", "F"},
    {&MirelModeTool::cyanAction, "cyanButton", "G"},
    {&MirelModeTool::magentaAction, "magentaButton", "H"},
    {&MirelModeTool::yellowAction, "yellowButton", "J"},
};

class MirelModeToolBarWidgetTest : public ::testing::Test
{
protected:
    // The actions must be in place before the tool bar is built, because its constructor binds the
    // buttons to those that exist by then.
    void SetUp() override
    {
        // An action group is exclusive by default, so checking one colour unchecks the previous
        // one and leaves the selection group alone.
        selection = new QActionGroup(&owner);
        colours = new QActionGroup(&owner);
        int index = 0;
        for (const BoundAction &bound : boundActions) {
            auto *action = new QAction(QStringLiteral("action %1").arg(index), &owner);
            action->setCheckable(true);
            // Numbered tips differ from action to action, so a button bound to the wrong one also
            // shows the wrong tip.
            action->setToolTip(QStringLiteral("tip %1").arg(index));
            QPixmap picture(8, 8);
            picture.fill(Qt::red);
            action->setIcon(QIcon(picture));
            (index < 8 ? selection : colours)->addAction(action);
            *bound.slot = action;
            ++index;
        }
        auto hooks = std::make_unique<VideoHooks>();
        // Taken before the move below, which leaves the local pointer empty. The installed hooks
        // own the object from then on, and this is just a way to look at its calls.
        videoHooks = hooks.get();
        // install() hands back the hooks that were active, kept here so that TearDown can put them
        // back for other tests.
        previousHooks = MirelToolHooks::install(std::move(hooks));
        toolBar = std::make_unique<MirelModeToolBarWidget>();
        videoHooks->toolBar = toolBar.get();
        toolBar->show();
    }
    void TearDown() override
    {
        // Cleared first, so that a switch reported during the teardown cannot reach a tool bar
        // that is gone.
        videoHooks->toolBar = nullptr;
        toolBar.reset();
        // This also releases the fake, as the returned pointer is not kept; videoHooks must not be
        // used after this line.
        MirelToolHooks::install(std::move(previousHooks));
        // The actions die with owner when the fixture is destroyed, so the tool's static pointers
        // are emptied to keep them from outliving their targets.
        for (const BoundAction &bound : boundActions)
            *bound.slot = nullptr;
    }
    // Looks the button up by object name and gives null if there is none, which is why the loop
    // over the table asserts on the result before using it.
    QToolButton *button(const char *name) const { return toolBar->findChild<QToolButton *>(QLatin1String(name)); }

    // Parent of the groups and of the test actions, which it deletes along with itself.
    QObject owner;
    QActionGroup *selection = nullptr;
    QActionGroup *colours = nullptr;
    VideoHooks *videoHooks = nullptr;
    std::unique_ptr<MirelToolHooks> previousHooks;
    std::unique_ptr<MirelModeToolBarWidget> toolBar;
};

TEST_F(MirelModeToolBarWidgetTest, ButtonsShowTheToolsActionsUnderTheirKeys)
{
    EXPECT_EQ(toolBar->objectName(), QStringLiteral("MirelModeToolBarWidget"));
    const int side = int(dpiScaled(32));
    const auto labels = toolBar->keyLabels();
    int index = 0;
    for (const BoundAction &bound : boundActions) {
        QToolButton *shown = button(bound.button);
        // Asserted rather than expected, since the lines below dereference the button.
        ASSERT_TRUE(shown) << bound.button;
        EXPECT_EQ(shown->defaultAction(), *bound.slot) << bound.button;
        EXPECT_EQ(shown->toolTip(), (*bound.slot)->toolTip()) << bound.button;
        EXPECT_TRUE(shown->autoRaise()) << bound.button;
        EXPECT_EQ(shown->iconSize(), QSize(side, side)) << bound.button;
        EXPECT_EQ(labels[size_t(index)]->text(), QLatin1String(bound.key)) << bound.button;
        // The key sits right above its button.
        const QRect key = labels[size_t(index)]->geometry();
        // The centre of the button must lie within the width of its key label. Vertical positions
        // grow downwards, so a label above the button has the smaller bottom value.
        EXPECT_GE(shown->geometry().center().x(), key.left()) << bound.button;
        EXPECT_LE(shown->geometry().center().x(), key.right()) << bound.button;
        EXPECT_LT(labels[size_t(index)]->geometry().bottom(), shown->geometry().top()) << bound.button;
        ++index;
    }
    EXPECT_EQ(toolBar->videoLabel->text(), QStringLiteral("Tab"));
    EXPECT_EQ(toolBar->colourBackLabel->text(), QStringLiteral("Ctrl+Space"));
    EXPECT_EQ(toolBar->colourNextLabel->text(), QStringLiteral("Space"));
    EXPECT_EQ(toolBar->label_17->text(), QStringLiteral("Display Colour"));
    EXPECT_EQ(toolBar->label_14->text(), QStringLiteral("Seams"));
    EXPECT_EQ(toolBar->label_15->text(), QStringLiteral("Colour"));
    EXPECT_EQ(toolBar->label_19->text(), QStringLiteral("Video"));
    EXPECT_EQ(toolBar->videoButton->text(), QStringLiteral("Display Video"));
    EXPECT_TRUE(toolBar->videoButton->isCheckable());
    EXPECT_FALSE(toolBar->videoButton->icon().isNull());
    EXPECT_TRUE(!toolBar->arrowLeftLabel->pixmap(Qt::ReturnByValue).isNull());
    EXPECT_TRUE(!toolBar->arrowRightLabel->pixmap(Qt::ReturnByValue).isNull());
    // The light grey has to be set for the inactive and disabled states as well, or the palette's
    // own colours for them would show through.
    EXPECT_EQ(toolBar->whiteLabel->palette().color(QPalette::Inactive, QPalette::WindowText), QColor(224, 224, 224));
    EXPECT_EQ(toolBar->colourNextLabel->palette().color(QPalette::Disabled, QPalette::WindowText),
              QColor(224, 224, 224));
}

TEST_F(MirelModeToolBarWidgetTest, ButtonsFollowAndTriggerTheirActions)
{
    QToolButton *red = button("redButton");
    QToolButton *white = button("whiteButton");
    MirelModeTool::whiteAction->setChecked(true);
    EXPECT_TRUE(white->isChecked());
    // Triggered from elsewhere (the key of the action): the button follows.
    MirelModeTool::redAction->trigger();
    EXPECT_TRUE(red->isChecked());
    // Nothing unchecks white directly: the exclusive colour group does it when red is checked, and
    // the button takes the state over from its action.
    EXPECT_FALSE(white->isChecked());
    // Clicked: the action is triggered.
    QSignalSpy triggered(MirelModeTool::verticalSeamsAction, &QAction::triggered);
    QTest::mouseClick(button("verticalSeamsButton"), Qt::LeftButton);
    EXPECT_EQ(triggered.count(), 1);
    EXPECT_TRUE(MirelModeTool::verticalSeamsAction->isChecked());
    // The enabled state reaches the button through the same binding as the checked state.
    MirelModeTool::yellowAction->setEnabled(false);
    EXPECT_FALSE(button("yellowButton")->isEnabled());
}

TEST_F(MirelModeToolBarWidgetTest, ActionsMadeAfterTheToolBarAreBoundWhenShown)
{
    // The action itself stays alive under owner; just the tool's pointer is emptied, which looks
    // to the tool bar like an action not made yet.
    QAction *made = MirelModeTool::cyanAction;
    MirelModeTool::cyanAction = nullptr;
    MirelModeToolBarWidget late;
    // An empty pointer leaves its button without an action at construction, while the other
    // buttons are bound as usual.
    EXPECT_EQ(late.cyanButton->defaultAction(), nullptr);
    EXPECT_EQ(late.whiteButton->defaultAction(), MirelModeTool::whiteAction);
    MirelModeTool::cyanAction = made;
    // Showing the tool bar looks at the pointers again and fills the gap.
    late.show();
    EXPECT_EQ(late.cyanButton->defaultAction(), made);
    // A tool that goes takes its actions with it; the buttons then hold none.
    delete MirelModeTool::magentaAction;
    // The deleted action has already left its parent and its buttons, but the static pointer does
    // not know that and would dangle.
    MirelModeTool::magentaAction = nullptr;
    EXPECT_EQ(late.magentaButton->defaultAction(), nullptr);
}

TEST_F(MirelModeToolBarWidgetTest, VideoButtonShowsTheVideoWhileHeld)
{
    QToolButton *video = toolBar->videoButton;
    // The press alone must switch, without waiting for the release. It asks for false, and the
    // check mark comes from the hooks answering back.
    QTest::mousePress(video, Qt::LeftButton);
    EXPECT_EQ(videoHooks->calls, std::vector<bool>{false});
    EXPECT_TRUE(video->isChecked());
    // A checkable button also toggles itself on release, so this checks that its own toggle and
    // the answer from the hooks together end in the unchecked state.
    QTest::mouseRelease(video, Qt::LeftButton);
    EXPECT_EQ(videoHooks->calls, (std::vector<bool>{false, true}));
    EXPECT_FALSE(video->isChecked());
    // A plain click ends unchecked with the adjustment image shown.
    QTest::mouseClick(video, Qt::LeftButton);
    EXPECT_EQ(videoHooks->calls, (std::vector<bool>{false, true, false, true}));
    EXPECT_FALSE(video->isChecked());
}

TEST_F(MirelModeToolBarWidgetTest, VideoSwitchedElsewhereChecksTheButton)
{
    // The Tab key of the tool switches through the application, which reports it back.
    MirelToolHooks::instance().setMirelVideoEnabled(false);
    EXPECT_TRUE(toolBar->videoButton->isChecked());
    MirelToolHooks::instance().setMirelVideoEnabled(true);
    EXPECT_FALSE(toolBar->videoButton->isChecked());
    // Exactly the two calls made here: setting the button from a report must not start another
    // switch, or the report and the switch would call each other in a loop.
    EXPECT_EQ(videoHooks->calls.size(), 2u);
}

TEST_F(MirelModeToolBarWidgetTest, LanguageChangeSetsTheTextsAgain)
{
    // The texts are spoiled first, so finding the right ones afterwards proves that the event set
    // them again. The three stand for the video button, a key label and a group heading.
    toolBar->videoButton->setText(QStringLiteral("x"));
    toolBar->allSeamsLabel->setText(QStringLiteral("x"));
    toolBar->label_14->setText(QStringLiteral("x"));
    QEvent change(QEvent::LanguageChange);
    // Delivered directly to the tool bar and handled before the call returns, so the checks need
    // no event loop.
    QApplication::sendEvent(toolBar.get(), &change);
    EXPECT_EQ(toolBar->videoButton->text(), QStringLiteral("Display Video"));
    EXPECT_EQ(toolBar->allSeamsLabel->text(), QStringLiteral("F1"));
    EXPECT_EQ(toolBar->label_14->text(), QStringLiteral("Seams"));
}

} // namespace mirel_tool_bar_test
