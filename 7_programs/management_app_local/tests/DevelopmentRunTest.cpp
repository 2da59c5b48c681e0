// What a development run takes from its environment (the project to open at start is a plain file
// name in the projects folder, never a path) and what its panel status line counts.
#include "management_app_local/DevelopmentRun.h"

#include "panel_comms/PanelNetworkFrames.h"
#include "testing/Environment.h"
#include "zentavo_objects/FixtureTemplateNames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(DevelopmentRun, TheProjectAtStartIsAPlainFileName)
{
    const struct
    {
        const char *value;
        const char *name;
    } cases[] = {{"show", "show.zvb"},
                 {" show ", "show.zvb"},
                 {"show.zvb", "show.zvb"},
                 {"old.zvt", "old.zvt"},
                 {"", ""},
                 {"../show", ""},
                 {"/tmp/show", ""},
                 {"a/b", ""},
                 {"..", ""},
                 {".", ""},
                 {nullptr, ""}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value ? c.value : "unset");
        const testing_support::ScopedEnvironment environment("CORVANE_PROJECT_AT_START", c.value);
        EXPECT_EQ(projectAtStartName().toStdString(), c.name);
    }
}

// The status line's counts: every node announced is found, those with a committed panel are in
// the project, and the panels with a fixture are assigned; a distribution unit's own fixture,
// which every project gives it, is no panel assigned.
TEST(DevelopmentRun, TheAssignedCountHoldsPanelsOnly)
{
    const auto node = [](bool pending, qint32 panelId, qint32 fixtureId, const FixTemplateKey &key) {
        PanelController::NodeState state;
        state.pending = pending;
        state.panelId = panelId;
        state.fixtureId = fixtureId;
        state.templateKey = PanelNetwork::templateKeyValue(key);
        return state;
    };
    const FixTemplateKey panel(1, 1, 0x0CA1);
    const struct
    {
        const char *name;
        std::vector<PanelController::NodeState> states;
        const char *counts;
    } cases[] = {
        {"none", {}, "0 0 0"},
        {"a panel just announced", {node(true, -1, -1, panel)}, "1 0 0"},
        {"a panel in the project", {node(false, 3, -1, panel)}, "1 1 0"},
        {"a panel assigned", {node(false, 3, 7, panel)}, "1 1 1"},
        {"a fresh project's distribution unit with its fixture", {node(false, 4, 0, dorskFixTemplateKey)}, "1 1 0"},
        {"both",
         {node(false, 3, 7, panel), node(false, 4, 0, dorskFixTemplateKey), node(false, 5, -1, panel)},
         "3 3 1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const PanelCounts counts = countPanels(c.states);
        EXPECT_EQ(std::to_string(counts.found) + " " + std::to_string(counts.inProject) + " " +
                      std::to_string(counts.assigned),
                  c.counts);
    }
}
