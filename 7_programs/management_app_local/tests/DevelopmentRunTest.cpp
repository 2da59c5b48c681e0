// What a development run takes from its environment: the project to open at start is a plain file
// name in the projects folder, never a path.
#include "management_app_local/DevelopmentRun.h"

#include "testing/Environment.h"

#include <gtest/gtest.h>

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
