#pragma once
// The simulated HDMI microcontroller at the far end of a pseudo-terminal: the program opens the
// terminal's name as its serial port (in place of "ttyS1"), writes "v" and reads one line with the
// running firmware's version, "major.minor.build" and ".BETA" for a beta build. Other bytes are
// ignored.
//
// Settings of the simulation: firmware 1.4.7, not a beta; the terminal is raw (no echo, no line
// editing), as the serial port is. A test can change the answer (a malformed line) or silence it.
//
// Fault point: "hdmi.silent" (one "v" each, or Always) is not answered.
//
// Threads: the answering thread runs from construction to destruction; any thread may call.

#include "hardware_simulation/Faults.h"

#include <QString>

#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace Simulation {

class HdmiController
{
public:
    explicit HdmiController(Faults &faults);
    ~HdmiController();
    HdmiController(const HdmiController &) = delete;
    HdmiController &operator=(const HdmiController &) = delete;

    // False when no pseudo-terminal could be had; the port name is then empty.
    bool isRunning() const { return m_master >= 0; }
    // The terminal's path, a QSerialPort port name.
    QString portName() const { return m_portName; }

    void setVersion(int major, int minor, int build, bool beta);
    // The whole answer to "v", line end included.
    void setAnswer(const std::string &answer);
    std::string answer() const;
    // How many version queries came in.
    int queries() const;
    // Called for each query before it is answered (the unit brings a chip that came out of reset
    // up first).
    void onQuery(std::function<void()> callback);

private:
    void answerLoop();

    Faults &m_faults;
    int m_master = -1;
    int m_slave = -1; // kept open, so that the master never sees the terminal hang up
    int m_wake[2] = {-1, -1};
    QString m_portName;
    mutable std::mutex m_lock;
    std::string m_answer;
    int m_queries = 0;
    std::function<void()> m_onQuery;
    std::thread m_thread;
};

} // namespace Simulation
