#pragma once
// A network namespace of the test program's own, for cases that bind ports.

namespace testing_support {

// Constructed while the process has its one thread (at namespace scope in one source of a test
// program, or first thing in its main), it moves the process into a network namespace of its own
// with its loopback up (as root), so every thread and child made later binds there. No other program can then take
// a port between a case's check that it is free and its bind. Without root, or where the kernel
// refuses, the machine's network stays (said once on standard error when root was refused).
class NetworkOfItsOwn
{
public:
    NetworkOfItsOwn();
    bool entered() const { return m_entered; }

private:
    bool m_entered = false;
};

} // namespace testing_support
