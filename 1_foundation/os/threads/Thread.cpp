/*
 * Runs an entry function on a detached pthread. A detached thread cannot be given to pthread_join,
 * so join waits on a shared condition for the thread's own finished flag. start stores the entry
 * and its argument before it creates the thread; threadMain calls the entry, raises the flag and
 * wakes the joiners.
 */
#include "os/threads/Thread.h"

#include "vortan_core/Log.h"

#include <cerrno>
#include <sched.h>

namespace {

// One mutex and condition serve all joins; joiners re-check their own flag.
pthread_mutex_t joinMutex = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t joinCondition = PTHREAD_COND_INITIALIZER;

} // namespace

int Thread::schedulingPriority(int minimum, int maximum, int priority)
{
    // Linear, rounded down by the integer division: in a range of 1 to 99, priority 4 gives 1 + 98
    // * 4 / 6 = 66. A range of 0 to 0 gives 0 for every step.
    return minimum + (maximum - minimum) * priority / 6;
}

void Thread::start(Entry entry, void *argument, const std::string &name, int priority)
{
    m_entry = entry;
    m_argument = argument;
    m_name = name;
    m_finished = false;

    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);

    int policy = SCHED_OTHER;
    if (pthread_attr_getschedpolicy(&attributes, &policy) != 0) {
        debugPrintf("Unable to set thread priority: couldn't get policy\n");
    } else {
        if (priority > 3 && policy != SCHED_RR)
            policy = SCHED_RR;
        const int minimum = sched_get_priority_min(policy);
        const int maximum = sched_get_priority_max(policy);
        if (minimum == -1 || maximum == -1) {
            debugPrintf("Unable to set thread priority: couldn't get range\n");
        } else {
            sched_param parameters{};
            parameters.sched_priority = schedulingPriority(minimum, maximum, priority);
            // Without PTHREAD_EXPLICIT_SCHED the new thread would take its creator's scheduling
            // and ignore the policy and priority set here.
            if (pthread_attr_setinheritsched(&attributes, PTHREAD_EXPLICIT_SCHED) != 0 ||
                pthread_attr_setschedpolicy(&attributes, policy) != 0 ||
                pthread_attr_setschedparam(&attributes, &parameters) != 0) {
                // Undoes a partly applied setting, so the thread still starts, with its creator's
                // scheduling.
                pthread_attr_setinheritsched(&attributes, PTHREAD_INHERIT_SCHED);
                debugPrintf("Unable to set thread priority\n");
            }
        }
    }

    pthread_t handle = 0;
    int error = pthread_create(&handle, &attributes, threadMain, this);
    if (error == EPERM) {
        // Real-time scheduling is not permitted to this process: run with inherited scheduling.
        pthread_attr_setinheritsched(&attributes, PTHREAD_INHERIT_SCHED);
        error = pthread_create(&handle, &attributes, threadMain, this);
    }
    if (error != 0) {
        debugPrintf("Unable to create thread, error code %d\n", error);
        // No thread exists to raise the flag, and isRunning would stay true without this.
        m_finished = true;
    } else {
        m_handle = handle;
    }
    pthread_attr_destroy(&attributes);
}

void Thread::join()
{
    if (m_handle == 0)
        return;
    pthread_mutex_lock(&joinMutex);
    while (!m_finished.load())
        pthread_cond_wait(&joinCondition, &joinMutex);
    pthread_mutex_unlock(&joinMutex);
    m_handle = 0;
}

void *Thread::threadMain(void *self)
{
    auto *thread = static_cast<Thread *>(self);
    // An exception that left the start routine would terminate the whole process.
    try {
        thread->m_entry(thread->m_argument);
    } catch (...) {
        debugPrintf("Thread %s exited due to uncaught exception\n", thread->m_name.c_str());
    }
    pthread_mutex_lock(&joinMutex);
    // Raised under the mutex, so a joiner cannot miss the broadcast between its test and its wait.
    // The Thread object is not touched after this, since the joiner may then destroy it.
    thread->m_finished = true;
    pthread_cond_broadcast(&joinCondition);
    pthread_mutex_unlock(&joinMutex);
    return nullptr;
}
