/*
 * Checks which bytes the panel OSD controller writes, to which panels, and how its shown and
 * large-font flags move with each command. Commands enter as key presses, as direct calls or as
 * switch-off requests; RecordingApp collects what goes out, list writes in batches and node-set
 * writes in singles. take() returns the batches as text and empties them, so each expectation
 * covers only what was sent since the previous take(). The flags live in the controller and carry
 * over from one step to the next within a test.
 */
#include "appengine/wall/PanelOsdController.h"

#include "appengine/selection/SelectionManager.h"
#include "appengine/tests/WallTesting.h"

#include <QAction>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace wall_test {
namespace {

class PanelOsdControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        project.addString(1, 3);
        selection.select(PANEL_ARRAY_ID, 1, SelectionManager::Select);
        selection.select(PANEL_ARRAY_ID, 3, SelectionManager::Select);
        // Panel 40 is selected but not in the project.
        selection.select(PANEL_ARRAY_ID, 40, SelectionManager::Select);
    }

    // The controller is given the address of selection, so selection must be declared before it
    // and is destroyed after it.
    WallProject project;
    RecordingApp app;
    SelectionManager selection{{{PANEL_ARRAY_ID, 2048}}};
    PanelOsdController controller{&selection};
};

TEST_F(PanelOsdControllerTest, ShortcutsWriteTheirCommandToTheSelectedPanels)
{
    QWidget window;
    window.addActions(controller.actions());
    window.show();
    // Shortcuts fire only in an active window, so the key presses below would be lost without this
    // wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QSignalSpy repaint(&controller, &PanelOsdController::repaintOsdWidget);

    struct Row
    {
        Qt::Key key;
        const char *writes;
        bool shownAfter;
        bool largeAfter;
    };
    // The rows run on one controller and depend on their order. Key 0 clears the shown flag, Up
    // leaves it cleared, and Right sets it again; only the = and - keys move the font flag.
    const Row rows[] = {
        {Qt::Key_3, "1: 26=03; 3: 26=03", true, false},     {Qt::Key_Down, "1: 26=fd; 3: 26=fd", true, false},
        {Qt::Key_0, "1: 25=00; 3: 25=00", false, false},    {Qt::Key_Up, "1: 26=fe; 3: 26=fe", false, false},
        {Qt::Key_Right, "1: 26=fb; 3: 26=fb", true, false}, {Qt::Key_Left, "1: 26=fc; 3: 26=fc", true, false},
        {Qt::Key_Equal, "1: 27=01; 3: 27=01", true, true},  {Qt::Key_Minus, "1: 27=00; 3: 27=00", true, false},
        {Qt::Key_8, "1: 26=08; 3: 26=08", true, false},     {Qt::Key_1, "1: 26=01; 3: 26=01", true, false},
    };
    for (const Row &row : rows) {
        QTest::keyClick(&window, row.key, Qt::ControlModifier | Qt::AltModifier);
        EXPECT_EQ(app.take(), row.writes) << "key " << row.key;
        EXPECT_EQ(controller.isOsdShown(), row.shownAfter) << "key " << row.key;
        EXPECT_EQ(controller.largeFonts(), row.largeAfter) << "key " << row.key;
    }
    // One repaint per command, also for those that leave both flags as they were, such as Up after
    // 0.
    EXPECT_EQ(repaint.count(), int(std::size(rows)));
    // Without Ctrl+Alt nothing is sent.
    QTest::keyClick(&window, Qt::Key_3);
    EXPECT_EQ(app.take(), "");
}

TEST_F(PanelOsdControllerTest, ActionsInTheirOrder)
{
    const QList<QAction *> actions = controller.actions();
    ASSERT_EQ(actions.size(), 15);
    const char *keys[] = {"Ctrl+Alt+0", "Ctrl+Alt+1",     "Ctrl+Alt+2",    "Ctrl+Alt+3",    "Ctrl+Alt+4",
                          "Ctrl+Alt+5", "Ctrl+Alt+6",     "Ctrl+Alt+7",    "Ctrl+Alt+8",    "Ctrl+Alt+=",
                          "Ctrl+Alt+-", "Ctrl+Alt+Right", "Ctrl+Alt+Left", "Ctrl+Alt+Down", "Ctrl+Alt+Up"};
    for (int i = 0; i < 15; ++i) {
        EXPECT_EQ(actions[i]->shortcut().toString().toStdString(), keys[i]);
        EXPECT_FALSE(actions[i]->autoRepeat());
        EXPECT_TRUE(actions[i]->text().isEmpty());
        EXPECT_EQ(actions[i]->parent(), &controller);
    }
}

TEST_F(PanelOsdControllerTest, WidgetCommandsAndToggles)
{
    // The control widget's digit 0 is a page command and clears the shown flag too.
    controller.toggleOsd();
    EXPECT_EQ(app.take(), "1: 25=01; 3: 25=01");
    EXPECT_TRUE(controller.isOsdShown());
    // Here 0 is written to 26, while the shortcut Ctrl+Alt+0 writes 0 to 25; both end with the
    // flag cleared.
    controller.sendOsdCommand(PanelOsdController::PageCommand, 0);
    EXPECT_EQ(app.take(), "1: 26=00; 3: 26=00");
    EXPECT_FALSE(controller.isOsdShown());

    controller.setLargeFonts(true);
    controller.toggleFonts();
    EXPECT_EQ(app.take(), "1: 27=01; 3: 27=01 | 1: 27=00; 3: 27=00");
    EXPECT_FALSE(controller.largeFonts());
    EXPECT_EQ(app.checkValidFlags.size(), 0u);

    // With nothing selected an empty list goes out and the page flags stay.
    selection.clear(SelectionManager::AllTypes);
    // With panels selected, a page such as 3 sets the shown flag. Here it stays false, which shows
    // that the flag follows the write and not the request.
    controller.sendOsdCommand(PanelOsdController::PageCommand, 4);
    ASSERT_EQ(app.batches.size(), 1u);
    EXPECT_TRUE(app.batches[0].empty());
    EXPECT_FALSE(app.checkValidFlags[0]);
    EXPECT_FALSE(controller.isOsdShown());
    // The toggle changes its flag before sending.
    controller.toggleOsd();
    EXPECT_TRUE(controller.isOsdShown());
}

TEST_F(PanelOsdControllerTest, SwitchOff)
{
    QSignalSpy repaint(&controller, &PanelOsdController::repaintOsdWidget);
    controller.disableOsd({});
    EXPECT_TRUE(app.singles.empty());
    EXPECT_EQ(repaint.count(), 0);

    controller.toggleOsd();
    app.take();
    // Node 2 is not among the selected panels 1 and 3: the given set decides who is written to,
    // not the selection.
    controller.disableOsd({NodeAddress(node(2))});
    ASSERT_EQ(app.singles.size(), 1u);
    EXPECT_EQ(app.singles[0].nodes, std::set<NodeAddress>{NodeAddress(node(2))});
    EXPECT_EQ(app.singles[0].pid, PID(25, 0));
    EXPECT_EQ(app.singles[0].value, QByteArray(1, '\0'));
    EXPECT_TRUE(app.singles[0].checkValid);
    EXPECT_TRUE(controller.isOsdShown()) << "a set switched off leaves the flag";

    // Covers the project's three nodes whatever is selected, and unlike a switch-off of single
    // nodes it clears the shown flag.
    controller.deactivateAllPanels();
    ASSERT_EQ(app.singles.size(), 2u);
    EXPECT_EQ(app.singles[1].nodes,
              (std::set<NodeAddress>{NodeAddress(node(1)), NodeAddress(node(2)), NodeAddress(node(3))}));
    EXPECT_FALSE(controller.isOsdShown());
    // The empty set gave no repaint, so the three come from the toggle, the switch-off of node 2
    // and the deactivation.
    EXPECT_EQ(repaint.count(), 3);
}

} // namespace
} // namespace wall_test

namespace wall_test {
namespace {

// Panel 1 is selected but there is no project to find it in. A command then still sends one batch,
// an empty one, while deactivating all panels sends nothing at all.
TEST(PanelOsdControllerWithoutProject, CommandsSendNothing)
{
    RecordingApp app;
    SelectionManager selection{{{PANEL_ARRAY_ID, 2048}}};
    selection.select(PANEL_ARRAY_ID, 1, SelectionManager::Select);
    PanelOsdController controller(&selection);
    controller.sendOsdCommand(PanelOsdController::PageCommand, 2);
    ASSERT_EQ(app.batches.size(), 1u);
    EXPECT_TRUE(app.batches[0].empty());
    controller.deactivateAllPanels();
    EXPECT_TRUE(app.singles.empty());
}

} // namespace
} // namespace wall_test
