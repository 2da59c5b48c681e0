#include "firmware/Crc64ecmaMt25qBoostVerificationCalculator.h"

#include "os/util/ByteOrder.h"

namespace Firmware::ImageInfoV2 {

namespace {

constexpr uint64_t Polynomial = 0x42F0E1EBA9EA3693ull;

uint64_t reverse64(uint64_t value)
{
    uint64_t reversed = 0;
    for (int bit = 0; bit < 64; ++bit, value >>= 1)
        reversed = reversed << 1 | (value & 1);
    return reversed;
}

uint8_t reverse8(uint8_t value)
{
    uint8_t reversed = 0;
    for (int bit = 0; bit < 8; ++bit, value >>= 1)
        reversed = uint8_t(reversed << 1 | (value & 1));
    return reversed;
}

} // namespace

const Crc64ecmaMt25qBoostVerificationCalculator::Table &Crc64ecmaMt25qBoostVerificationCalculator::table()
{
    // Entry i of a reflected table is the forward CRC of byte reverse(i), bit-reversed: the
    // forward CRC of each byte is computed most significant bit first from zero and stored at
    // the index of its reversed bits.
    static const Table instance = [] {
        Table t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint64_t crc = uint64_t(i) << 56;
            for (int step = 0; step < 8; ++step)
                crc = (crc & 0x8000000000000000ull) ? (crc << 1) ^ Polynomial : crc << 1;
            t[reverse8(uint8_t(i))] = reverse64(crc);
        }
        return t;
    }();
    return instance;
}

uint32_t Crc64ecmaMt25qBoostVerificationCalculator::digestSize(uint32_t) const
{
    return Crc64DigestSize;
}

VerificationType Crc64ecmaMt25qBoostVerificationCalculator::type() const
{
    return VerificationType::Crc64EcmaMt25;
}

void Crc64ecmaMt25qBoostVerificationCalculator::reset()
{
    m_register = 0;
}

void Crc64ecmaMt25qBoostVerificationCalculator::update(const uint8_t *data, uint32_t length)
{
    const Table &t = table();
    uint64_t crc = m_register;
    for (uint32_t i = 0; i < length; ++i)
        crc = (crc >> 8) ^ t[(crc ^ data[i]) & 0xFF];
    m_register = crc;
}

void Crc64ecmaMt25qBoostVerificationCalculator::finish(ByteVector &out) const
{
    out.resize(Crc64DigestSize);
    writeLittleEndian64(out.data(), reverse64(m_register));
}

} // namespace Firmware::ImageInfoV2
