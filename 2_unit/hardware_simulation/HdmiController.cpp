/*
 * Plays a serial device on a pseudo-terminal: a thread waits on the master side and answers each
 * query byte with the current answer text, while clients open the slave side by its name. The
 * answer, the callback and the query count are shared with the calling threads under one lock. A
 * pipe wakes the thread when the object is destroyed.
 */
#include "hardware_simulation/HdmiController.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace Simulation {

HdmiController::HdmiController(Faults &faults) : m_faults(faults)
{
    setVersion(1, 4, 7, false);
    m_master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    char name[128];
    if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0 ||
        ptsname_r(m_master, name, sizeof(name)) != 0 || pipe2(m_wake, O_CLOEXEC) != 0) {
        if (m_master >= 0)
            ::close(m_master);
        m_master = -1;
        return;
    }
    // Held open for the object's lifetime, so the master sees no hang-up when a client closes its
    // own descriptor.
    m_slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios settings;
    if (tcgetattr(m_slave, &settings) == 0) {
        // Raw mode turns off echo, which would otherwise send the answers back to the master as
        // incoming bytes.
        cfmakeraw(&settings);
        cfsetspeed(&settings, B115200);
        tcsetattr(m_slave, TCSANOW, &settings);
    }
    m_portName = QString::fromLocal8Bit(name);
    m_thread = std::thread([this] { answerLoop(); });
}

HdmiController::~HdmiController()
{
    // The thread waits without a timeout, so a byte in the pipe has to end it. It is joined before
    // the descriptors close because it still uses them; after a failed setup there is no thread to
    // join.
    if (m_thread.joinable()) {
        const char stop = 0;
        (void)!::write(m_wake[1], &stop, 1);
        m_thread.join();
    }
    for (int descriptor : {m_master, m_slave, m_wake[0], m_wake[1]}) {
        if (descriptor >= 0)
            ::close(descriptor);
    }
}

void HdmiController::setVersion(int major, int minor, int build, bool beta)
{
    setAnswer(std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(build) +
              (beta ? ".BETA" : "") + "\n");
}

void HdmiController::setAnswer(const std::string &answer)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_answer = answer;
}

std::string HdmiController::answer() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_answer;
}

void HdmiController::onQuery(std::function<void()> callback)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_onQuery = std::move(callback);
}

int HdmiController::queries() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_queries;
}

void HdmiController::answerLoop()
{
    pollfd waits[2] = {{m_master, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
    while (true) {
        if (::poll(waits, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (waits[1].revents)
            return;
        char bytes[256];
        const ssize_t count = ::read(m_master, bytes, sizeof(bytes));
        if (count <= 0)
            continue;
        for (ssize_t i = 0; i < count; i++) {
            // Queries are counted by byte, not by read: "v\nv" arriving at once gets two answers,
            // and other bytes are ignored.
            if (bytes[i] != 'v')
                continue;
            std::function<void()> beforeAnswer;
            {
                std::lock_guard<std::mutex> lock(m_lock);
                // Copied so that it runs without the lock and may call setAnswer; the answer is
                // fetched afterwards, so such a change already applies to this query.
                beforeAnswer = m_onQuery;
            }
            if (beforeAnswer)
                beforeAnswer();
            std::string answer;
            {
                std::lock_guard<std::mutex> lock(m_lock);
                ++m_queries;
                answer = m_answer;
            }
            // Taken after the count, so a query left unanswered by plan still shows in queries.
            if (m_faults.take("hdmi.silent"))
                continue;
            (void)!::write(m_master, answer.data(), answer.size());
        }
    }
}

} // namespace Simulation
