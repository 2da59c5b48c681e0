#pragma once
// Spinning the main thread's event loop until a condition holds, for the servers' tests that
// wait for real events (a worker's operation, a datagram, a child process). Main thread.

#include <QEventLoop>
#include <QTimer>

namespace server_test {

// Spins until done() holds; false when it did not within the guard time (a hang, not a measure
// of speed).
template<typename Done> bool spinUntil(Done done, int guardMs = 30000)
{
    QEventLoop loop;
    QTimer guard;
    guard.setSingleShot(true);
    guard.start(guardMs);
    while (!done() && guard.isActive())
        loop.processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    return done();
}

} // namespace server_test
