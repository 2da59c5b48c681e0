#include "os/net/NetworkBackend.h"

bool NetworkBackend::sendFrameOnce(uint16_t ethertype, int kernelIndex, const MacAddress &destination,
                                   const uint8_t *data, size_t length)
{
    const int descriptor = openRawSocket(ethertype, kernelIndex);
    if (descriptor == -1)
        return false;
    const bool sent = sendFrame(descriptor, ethertype, kernelIndex, destination, data, length);
    closeSocket(descriptor);
    return sent;
}
