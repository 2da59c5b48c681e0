// Installs the crash-dump client as the program does and then crashes as the first argument says:
// "segv", "abort" or "overflow"; the second argument, when given, is the server descriptor (as
// the crash monitor passes it). "exit" installs, removes and exits 0.
#include "management_app_local/CrashHandler.h"

#include <cstdlib>
#include <cstring>

namespace {

volatile int sink = 0;

int recurse(int depth)
{
    volatile char frame[1024];
    frame[0] = char(depth);
    // Far beyond any stack: the recursion ends by overflowing it.
    if (depth > (1 << 30))
        return frame[0];
    return recurse(depth + 1) + frame[0];
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    char *programArguments[] = {argv[0], argc > 2 ? argv[2] : nullptr, nullptr};
    CrashHandlerSettings settings;
    settings.serverDescriptor = crashServerDescriptor(argc > 2 ? 2 : 1, programArguments);
    {
        CrashHandler handler(settings);
        if (std::strcmp(argv[1], "segv") == 0) {
            volatile int *nowhere = nullptr;
            sink = *nowhere;
        } else if (std::strcmp(argv[1], "abort") == 0) {
            std::abort();
        } else if (std::strcmp(argv[1], "overflow") == 0) {
            sink = recurse(0);
        }
    }
    return 0;
}
