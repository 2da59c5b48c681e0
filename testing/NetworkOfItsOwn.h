#pragma once
// A network namespace of the test program's own, for cases that bind ports.

#include <string>

namespace testing_support {

// Constructed while the process has its one thread (at namespace scope in one source of a test
// program, or first thing in its main), it moves the process into a network namespace of its own
// with its loopback up (as root), so every thread and child made later binds there. No other program can then take
// a port between a case's check that it is free and its bind. Without root, or where the kernel
// refuses, the machine's network stays (said once on standard error when root was refused), and
// the cases that need the network of their own skip with the reason (SKIP_WITHOUT_NETWORK_OF_ITS_OWN);
// the others take the ports the kernel hands out.
class NetworkOfItsOwn
{
public:
    NetworkOfItsOwn();
    bool entered() const { return m_entered; }
    // Why the process stays on the machine's network; empty once entered.
    const std::string &whyNot() const { return m_whyNot; }

private:
    bool m_entered = false;
    std::string m_whyNot;
};

// Why the process is not in a network of its own (no NetworkOfItsOwn made one, or the last one made
// could not): empty when it is.
std::string withoutNetworkOfItsOwn();

} // namespace testing_support

// Skips the current test, with the reason, unless the process is in a network of its own: for a
// case that binds ports no other program may take meanwhile (a run of them next to one found free).
#define SKIP_WITHOUT_NETWORK_OF_ITS_OWN()                                                                              \
    do {                                                                                                               \
        if (const std::string why = ::testing_support::withoutNetworkOfItsOwn(); !why.empty())                         \
            GTEST_SKIP() << "needs a network of its own: " << why;                                                     \
    } while (false)
