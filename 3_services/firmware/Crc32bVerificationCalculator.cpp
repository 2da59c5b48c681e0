#include "firmware/Crc32bVerificationCalculator.h"

#include "os/util/ByteOrder.h"

namespace Firmware::ImageInfoV2 {

uint32_t Crc32bVerificationCalculator::digestSize(uint32_t) const
{
    return Crc32bDigestSize;
}

VerificationType Crc32bVerificationCalculator::type() const
{
    return VerificationType::Crc32b;
}

void Crc32bVerificationCalculator::reset()
{
    m_crc = 0;
}

void Crc32bVerificationCalculator::update(const uint8_t *data, uint32_t length)
{
    m_crc = crc32Ieee(data, length, m_crc);
}

void Crc32bVerificationCalculator::finish(ByteVector &out) const
{
    out.resize(Crc32bDigestSize);
    writeLittleEndian32(out.data(), m_crc);
}

} // namespace Firmware::ImageInfoV2
