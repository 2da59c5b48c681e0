#include "os/net/DatagramBatch.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <vector>

struct DatagramBatch::Private
{
    std::vector<uint8_t> bytes;
    std::vector<Datagram> datagrams;
    std::vector<mmsghdr> headers;
    std::vector<iovec> vectors;
    std::vector<sockaddr_in> sources;
};

DatagramBatch::DatagramBatch(int slotCount, size_t slotBytes)
    : m_private(new Private), m_slots(std::clamp(slotCount, 1, MaxSlots))
{
    Private &p = *m_private;
    const size_t count = size_t(m_slots);
    p.bytes.resize(count * slotBytes);
    p.datagrams.resize(count);
    p.headers.resize(count);
    p.vectors.resize(count);
    p.sources.resize(count);
    for (size_t n = 0; n < count; ++n) {
        p.datagrams[n].bytes = p.bytes.data() + n * slotBytes;
        p.datagrams[n].capacity = slotBytes;
    }
}

DatagramBatch::~DatagramBatch() = default;

DatagramBatch::Datagram &DatagramBatch::datagram(int slot)
{
    return m_private->datagrams[size_t(slot)];
}

const DatagramBatch::Datagram &DatagramBatch::datagram(int slot) const
{
    return m_private->datagrams[size_t(slot)];
}

void DatagramBatch::setCount(int count)
{
    m_count = std::clamp(count, 0, m_slots);
}

int DatagramBatch::receive(int descriptor)
{
    m_count = 0;
    if (descriptor < 0)
        return 0;
    Private &p = *m_private;
    // recvmmsg writes the lengths back into the headers: set every one afresh.
    for (size_t n = 0; n < size_t(m_slots); ++n) {
        p.vectors[n] = {p.datagrams[n].bytes, p.datagrams[n].capacity};
        msghdr &header = p.headers[n].msg_hdr;
        header = msghdr{};
        header.msg_name = &p.sources[n];
        header.msg_namelen = sizeof p.sources[n];
        header.msg_iov = &p.vectors[n];
        header.msg_iovlen = 1;
        p.headers[n].msg_len = 0;
    }
    int got = 0;
    do {
        got = ::recvmmsg(descriptor, p.headers.data(), unsigned(m_slots), MSG_DONTWAIT, nullptr);
    } while (got < 0 && errno == EINTR);
    if (got < 0)
        return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
    for (size_t n = 0; n < size_t(got); ++n) {
        Datagram &datagram = p.datagrams[n];
        datagram.length = std::min<size_t>(p.headers[n].msg_len, datagram.capacity);
        datagram.sourceAddress = ntohl(p.sources[n].sin_addr.s_addr);
        datagram.sourcePort = ntohs(p.sources[n].sin_port);
    }
    m_count = got;
    return got;
}
