// libstdc++'s timed mutex waits (try_lock_for on the steady clock) call pthread_mutex_clocklock,
// which this ThreadSanitizer runtime does not intercept: a lock taken that way would be invisible
// to it, and its unlock reported as the unlock of a mutex held elsewhere. The sanitizer program
// routes the call to pthread_mutex_timedlock, which the runtime intercepts, with the deadline
// moved to the real-time clock.
#include <pthread.h>
#include <time.h>

extern "C" int pthread_mutex_clocklock(pthread_mutex_t *mutex, clockid_t clock,
                                       const struct timespec *deadline) noexcept
{
    if (clock == CLOCK_REALTIME)
        return pthread_mutex_timedlock(mutex, deadline);
    timespec now{};
    timespec realNow{};
    clock_gettime(clock, &now);
    clock_gettime(CLOCK_REALTIME, &realNow);
    constexpr long long NsPerSecond = 1000000000LL;
    long long leftNs = (deadline->tv_sec - now.tv_sec) * NsPerSecond + (deadline->tv_nsec - now.tv_nsec);
    if (leftNs < 0)
        leftNs = 0;
    const long long targetNs = realNow.tv_nsec + leftNs;
    const timespec target{realNow.tv_sec + time_t(targetNs / NsPerSecond), long(targetNs % NsPerSecond)};
    return pthread_mutex_timedlock(mutex, &target);
}
