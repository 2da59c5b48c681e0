#pragma once
// The environment of a child that runs the test program again to die in a chosen way.

#include <string>
#include <vector>

namespace testing_support {

// This process's environment with `name` set to `value`, and sanitizerOptions (such as
// "handle_segv=0") added to each sanitizer's options, so that the sanitizers leave the faults the
// child makes to what the case watches. Each entry is "NAME=value", for execve.
std::vector<std::string> childEnvironment(const std::string &name, const std::string &value,
                                          const std::string &sanitizerOptions);

} // namespace testing_support
