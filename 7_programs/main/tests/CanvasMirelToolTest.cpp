// The canvas's Mirel tool behind the application's seam: the lookup of the scene's tool, the
// questions through the UserInterface and the panel parameter writes by node address.

#include "main/tests/AppTesting.h"

#include "engine_record/ToolSet.h"
#include "main/CanvasMirelTool.h"
#include "mirel/MirelInterface.h"
#include "mirel/PanelParameterHooks.h"
#include "widgets/canvas/MirelModeTool.h"

#include <QAction>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <functional>

#include <string>
#include <vector>

using namespace app_testing;

struct CanvasMirelParameterHooks : PanelParameterHooks
{
    std::vector<std::string> writes;
    void writePanelParameter(const std::set<quint64> &nodes, const PID &pid, const QByteArray &value,
                             bool checkValid) override
    {
        std::string text;
        for (const quint64 node : nodes)
            text += QString::number(node, 16).toStdString() + " ";
        writes.push_back(text + std::to_string(pid.id) + "=" + value.toHex().toStdString() +
                         (checkValid ? " checked" : ""));
    }
};

class CanvasMirelToolTest : public AppProjectTest
{
protected:
    void SetUp() override
    {
        AppProjectTest::SetUp();
        installCanvasMirelTool(app());
        PanelParameterHooks::install(&parameters);
    }
    void TearDown() override
    {
        PanelParameterHooks::install(nullptr);
        uninstallCanvasMirelTool();
        AppProjectTest::TearDown();
    }
    static CanvasMirelTool &seam() { return static_cast<CanvasMirelTool &>(MirelToolInterface::instance()); }

    CanvasMirelParameterHooks parameters;
};

TEST_F(CanvasMirelToolTest, TheSeamReachesTheSceneTool)
{
    ASSERT_TRUE(app().engine().toolSet && app().engine().toolSet->canvasScene);
    MirelModeTool *tool = seam().tool();
    ASSERT_NE(tool, nullptr);
    // The filter goes back only while the mode runs.
    seam().installEventFilter();
    EXPECT_FALSE(tool->isFiltering());
    // The exit question is the tool's, through the UserInterface; Cancel keeps everything.
    headless().clear();
    headless().scriptAnswer(QMessageBox::Cancel);
    EXPECT_FALSE(seam().confirmExit(QStringLiteral("Leave?")));
    ASSERT_EQ(headless().boxes().size(), 1u);
    EXPECT_EQ(headless().boxes()[0].title, QStringLiteral("Exit MIREL Mode"));
    headless().scriptAnswer(QMessageBox::Ok);
    EXPECT_TRUE(seam().confirmExit(QStringLiteral("Leave?")));
}

TEST_F(CanvasMirelToolTest, PanelParametersGoToTheFixturesNodes)
{
    // Fixture 5 is associated; fixture 3 has no node and is left out.
    MirelToolHooks::instance().setFixtureParameters({3, 5}, 7, QByteArray(1, '\0'));
    ASSERT_EQ(parameters.writes.size(), 1u);
    EXPECT_EQ(parameters.writes[0], QString::number(AssociatedNode, 16).toStdString() + " 7=00 checked");
    // No fixture with a node: nothing is written.
    MirelToolHooks::instance().setFixtureParameters({3}, 7, QByteArray(1, '\0'));
    EXPECT_EQ(parameters.writes.size(), 1u);
}

TEST_F(CanvasMirelToolTest, ResetQuestionsAnswerYesOnlyForYes)
{
    for (const int answer : {int(QMessageBox::Yes), int(QMessageBox::Cancel)}) {
        headless().clear();
        headless().scriptAnswer(answer);
        EXPECT_EQ(MirelToolHooks::instance().askReset(QStringLiteral("Reset Selected Seams?"), QStringLiteral("t")),
                  answer == QMessageBox::Yes);
    }
}

// Every adjustment the tool asks of the engine (a seam or module nudge, a reset of held types or
// of the selection) is a change that committing or discarding then asks about; a redraw is none.
TEST_F(CanvasMirelToolTest, AdjustmentsThroughTheHooksAreChangesToAskAbout)
{
    const struct
    {
        const char *name;
        std::function<void()> request;
        bool change;
    } cases[] = {
        {"a redraw", [] { MirelToolHooks::instance().requestMirelRedraw(MirelRedrawRequest()); }, false},
        {"a seam nudge", [] { MirelToolHooks::instance().requestSeamAdjustment(50, 1); }, true},
        {"a module nudge", [] { MirelToolHooks::instance().requestModuleAdjustment(5, 4, 255, 0, 0); }, true},
        {"a reset of a type", [] { MirelToolHooks::instance().requestAdjustmentReset(1, 0, 0, 0); }, true},
        {"a reset of the seams", [] { MirelToolHooks::instance().requestMirelReset(true); }, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        app().finishMirelMode(false, QString());
        app().enterMirelMode();
        c.request();
        EXPECT_EQ(app().hasMirelAdjustments(), c.change);
        headless().clear();
        headless().scriptAnswer(QMessageBox::Ok);
        app().discardMirelMode();
        EXPECT_EQ(headless().boxes().size(), c.change ? 1u : 0u);
        EXPECT_FALSE(app().hasMirelAdjustments());
    }
    app().engine().toolSet->stateMachine->processPendingEvents();
}
