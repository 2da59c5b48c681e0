#pragma once
// The peers of the soak that are not the unit's own protocol: an operator at the program's window
// through its VNC server (the program on the vnc platform; keys and pointer as a VNC viewer sends
// them), and a remote controller polling and setting through the web server on a thread of its
// own at a steady rate of requests. Both speak the wire protocols themselves, over loopback in
// the unit's network namespace.

#include "management_app_local/tests/E2ePanelsSupport.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

namespace soak_bench {

// X keysyms of the keys the operator uses.
enum Keysym : quint32 {
    KeyA = 0x61,
    KeyZ = 0x7a,
    KeyShiftedZ = 0x5a,
    KeyLeft = 0xff51,
    KeyRight = 0xff53,
    KeyShift = 0xffe1,
    KeyControl = 0xffe3,
};

// A VNC viewer's input side (RFB 3.3 or 3.8, no security): it sends key and pointer events and reads
// and drops what the server sends; it asks for no picture. Main thread.
class VncOperator
{
public:
    VncOperator() = default;
    ~VncOperator();
    VncOperator(const VncOperator &) = delete;
    VncOperator &operator=(const VncOperator &) = delete;

    // Connects in the namespace and completes the handshake, trying until the time runs out (the
    // server listens once the program's window exists); false with the reason in error().
    bool connect(const e2e_panels::NetworkNamespace &unit, quint16 port, int timeoutMs);
    int width() const { return m_width; }
    int height() const { return m_height; }
    const QString &error() const { return m_error; }

    // A click of the left button at the point.
    bool click(int x, int y);
    // The key pressed and released with the modifiers (keysyms) held around it.
    bool chord(std::initializer_list<quint32> modifiers, quint32 key);
    // Reads and drops what the server sent; false once the connection is gone.
    bool drain();

private:
    bool sendAll(const QByteArray &bytes);
    bool receive(char *into, int size, int timeoutMs);
    bool key(quint32 keysym, bool down);
    bool pointer(int x, int y, quint8 buttons);

    int m_socket = -1;
    int m_width = 0;
    int m_height = 0;
    QString m_error;
};

// What the remote controller saw.
struct WebFigures
{
    int requests = 0;
    int answered = 0; // status 200
    int refused = 0; // another status, with a reply
    int failed = 0; // no reply: refused connection, cut off, time-out
    double longestMs = 0.0;
    QStringList firstProblems; // the first few, for the report
};

// GET requests against the web server at a steady rate: polls of an endpoint and, every fourth
// request, a set of it to a value that changes each time. One connection a request, as scripts
// and show controllers use it.
class WebController
{
public:
    WebController() = default;
    ~WebController();
    WebController(const WebController &) = delete;
    WebController &operator=(const WebController &) = delete;

    // Starts the thread, which enters the namespace (which must outlive the controller); requests
    // go to 127.0.0.1:port.
    void start(const e2e_panels::NetworkNamespace &unit, quint16 port, int perSecond);
    void stop();
    WebFigures figures() const;

private:
    void run(const e2e_panels::NetworkNamespace &unit, quint16 port, int perSecond);
    void record(int status, const QByteArray &reply, double ms, const QByteArray &request);

    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    WebFigures m_figures;
};

} // namespace soak_bench
