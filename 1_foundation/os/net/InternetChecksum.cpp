#include "os/net/InternetChecksum.h"

void InternetChecksum::add(const uint8_t *data, size_t length)
{
    size_t i = 0;
    for (; i + 1 < length; i += 2)
        m_sum += uint32_t(data[i]) << 8 | data[i + 1];
    if (i < length)
        m_sum += uint32_t(data[i]) << 8;
}

uint16_t InternetChecksum::result() const
{
    uint64_t sum = m_sum;
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return uint16_t(~sum);
}
