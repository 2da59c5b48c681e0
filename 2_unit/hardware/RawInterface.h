#pragma once
// Frames of one Ethernet type on one network interface, below IP: the panel network's VLAN
// interfaces carry the panel protocol this way. Frames are given and delivered without their
// Ethernet header; the kernel adds and removes header and VLAN tag.
//
// Lives on the thread that created it: the read notifier, the re-queued reads and the callback
// run on that thread's event loop, and send is called from it too. A send waits at most
// SendWaitMs for room in the socket's send buffer, so a stalled interface never hangs the loop.
//
// A stand-in without a socket (a test's or a fuzz target's) derives from it: it takes what is sent
// in its own send, and hands frames to the owner's callback with deliver.

#include "os/net/MacAddress.h"

#include <QObject>

#include <cstdint>

class QSocketNotifier;

namespace Hardware {

class RawInterface : public QObject
{
    Q_OBJECT

public:
    // (source address, destination address (always zero), interface number, payload, payload
    // length, user value)
    using ReceiveCallback = void (*)(const MacAddress &source, const MacAddress &destination, int interfaceNumber,
                                     const uint8_t *payload, unsigned length, void *userValue);

    static constexpr int MaxPayloadBytes = 1500;
    static constexpr int DatagramsPerActivation = 10;
    static constexpr int SendWaitMs = 100;

    // An interface on the process's interface list (loaded first when it is not yet), or null.
    static RawInterface *create(int interfaceNumber, uint16_t ethertype);
    ~RawInterface() override;

    // True when the kernel took the whole payload in one datagram.
    virtual bool send(const MacAddress &destination, const uint8_t *payload, unsigned length);
    // Hands a frame to the callback (when there is one) as a received frame, from that source.
    void deliver(const MacAddress &source, const uint8_t *payload, unsigned length);
    int interfaceNumber() const { return m_interfaceNumber; }

    ReceiveCallback callback = nullptr;
    void *userValue = nullptr;

public slots:
    void onActivity();

protected:
    // A stand-in of that interface number without a socket: it receives nothing by itself.
    explicit RawInterface(int interfaceNumber);

private:
    RawInterface(int descriptor, uint16_t ethertype, int kernelIndex, int interfaceNumber);

    int m_descriptor;
    int m_ethertype;
    int m_kernelIndex;
    int m_interfaceNumber;
    QSocketNotifier *m_notifier;
};

} // namespace Hardware
