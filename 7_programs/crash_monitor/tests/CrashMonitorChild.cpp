// Plays the application under the crash monitor: the first argument is the crash-dump server's
// descriptor, as the monitor passes it; the crash-dump client is installed with it as the program
// does. The second argument says what to do:
//   lines <n> <end>  writes n lines "line <i>", then ends as <end> says: "segv" (a fault inside
//                    crashMonitorChildFault, called through crashMonitorChildOuter), "exit" (0),
//                    "kill" (SIGKILL, which leaves no dump), "threads" (a fault while a second
//                    thread waits), "stamped" (writes "fault at <ns>", the CLOCK_REALTIME
//                    nanoseconds, then faults as "segv")
//   nul              writes "before", a zero byte and "after" on one line and exits 0
#include "management_app_local/CrashHandler.h"

#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <thread>

volatile int crashMonitorChildSink = 0;

extern "C" __attribute__((noinline)) void crashMonitorChildFault(int depth)
{
    volatile int *nowhere = nullptr;
    crashMonitorChildSink = *nowhere + depth;
}

extern "C" __attribute__((noinline)) void crashMonitorChildOuter(int depth)
{
    crashMonitorChildFault(depth + 1);
    crashMonitorChildSink = depth;
}

int main(int argc, char **argv)
{
    CrashHandlerSettings settings;
    settings.serverDescriptor = crashServerDescriptor(argc, argv);
    CrashHandler handler(settings);
    if (argc < 3)
        return 2;
    if (std::strcmp(argv[2], "nul") == 0) {
        std::fwrite("before\0after\n", 1, 13, stdout);
        std::fflush(stdout);
        return 0;
    }
    if (std::strcmp(argv[2], "lines") != 0 || argc < 5)
        return 2;
    const int count = std::atoi(argv[3]);
    for (int i = 0; i < count; ++i)
        std::printf("line %d\n", i);
    std::fflush(stdout);
    const char *end = argv[4];
    if (std::strcmp(end, "segv") == 0) {
        crashMonitorChildOuter(0);
    } else if (std::strcmp(end, "stamped") == 0) {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        std::printf("fault at %lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
        std::fflush(stdout);
        crashMonitorChildOuter(0);
    } else if (std::strcmp(end, "kill") == 0) {
        std::raise(SIGKILL);
    } else if (std::strcmp(end, "threads") == 0) {
        std::mutex mutex;
        std::condition_variable waiting;
        bool started = false;
        std::thread other([&] {
            std::unique_lock<std::mutex> lock(mutex);
            started = true;
            waiting.notify_all();
            waiting.wait(lock, [] { return false; });
        });
        {
            std::unique_lock<std::mutex> lock(mutex);
            waiting.wait(lock, [&] { return started; });
        }
        crashMonitorChildOuter(0);
        other.join();
    }
    return 0;
}
