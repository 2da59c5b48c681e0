/*
 * Builds the variable list for a child process, with the replaced variables first and the rest of
 * the current environment after them.
 */
#include "testing/ChildEnvironment.h"

#include <cstdlib>

extern char **environ;

namespace testing_support {

std::vector<std::string> childEnvironment(const std::string &name, const std::string &value,
                                          const std::string &sanitizerOptions)
{
    const char *const sanitizers[] = {"ASAN_OPTIONS", "TSAN_OPTIONS", "UBSAN_OPTIONS"};
    std::vector<std::string> variables = {name + "=" + value};
    for (const char *sanitizer : sanitizers) {
        const char *options = std::getenv(sanitizer);
        // Existing options stay in front because sanitizers let a later option win: "a=1" and
        // "handle_segv=0" become "a=1:handle_segv=0".
        variables.push_back(std::string(sanitizer) + "=" + (options ? std::string(options) + ":" : "") +
                            sanitizerOptions);
    }
    for (char **each = environ; *each; ++each) {
        const std::string variable = *each;
        const std::string variableName = variable.substr(0, variable.find('='));
        // Variables already added above are left out here, so the child does not get a second,
        // older value.
        bool replaced = variableName == name;
        for (const char *sanitizer : sanitizers)
            replaced = replaced || variableName == sanitizer;
        if (!replaced)
            variables.push_back(variable);
    }
    return variables;
}

} // namespace testing_support
