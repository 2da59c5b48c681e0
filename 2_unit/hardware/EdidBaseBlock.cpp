#include "hardware/EdidBaseBlock.h"

#include <cmath>

namespace {

constexpr double maxCoordinate = 0.999;

} // namespace

uint16_t chromaticityCode(double coordinate)
{
    const double scaled = coordinate * 1024.0;
    uint16_t code = uint16_t(std::floor(scaled));
    if (coordinate - code / 1024.0 > 1.0 / 2048.0)
        ++code;
    return code;
}

void EdidBaseBlock::reset()
{
    m_bytes.fill(0);
    for (size_t i = 1; i <= 6; ++i)
        m_bytes[i] = 0xFF;
}

void EdidBaseBlock::setDefaults()
{
    m_bytes[18] = 0x01;
    m_bytes[19] = 0x03;
    m_bytes[20] = 0x80;
    m_bytes[23] = 0x87;
    m_bytes[24] = 0x2A;
    setRedPrimary(0.64, 0.33);
    setGreenPrimary(0.30, 0.60);
    setBluePrimary(0.15, 0.06);
    setWhitePoint(0.3127, 0.329);
    for (size_t i = 38; i <= 53; ++i)
        m_bytes[i] = 0x01;
    m_bytes[57] = 0x10;
    m_bytes[75] = 0x10;
}

bool EdidBaseBlock::setCoordinates(double x, double y, int pairShift, size_t pairByte, size_t highByte)
{
    // Written so that a NaN or negative coordinate is refused too.
    if (!(x >= 0.0 && x <= maxCoordinate && y >= 0.0 && y <= maxCoordinate))
        return false;
    const uint16_t codeX = chromaticityCode(x);
    const uint16_t codeY = chromaticityCode(y);
    // The pair byte holds x's two low bits above y's, the first colour in bits 7-4.
    const uint8_t lowBits = uint8_t(((codeX & 3) << 2) | (codeY & 3));
    m_bytes[pairByte] = uint8_t((m_bytes[pairByte] & ~(0x0F << pairShift)) | (lowBits << pairShift));
    m_bytes[highByte] = uint8_t(codeX >> 2);
    m_bytes[highByte + 1] = uint8_t(codeY >> 2);
    return true;
}

bool EdidBaseBlock::setRedPrimary(double x, double y)
{
    return setCoordinates(x, y, 4, 25, 27);
}

bool EdidBaseBlock::setGreenPrimary(double x, double y)
{
    return setCoordinates(x, y, 0, 25, 29);
}

bool EdidBaseBlock::setBluePrimary(double x, double y)
{
    return setCoordinates(x, y, 4, 26, 31);
}

bool EdidBaseBlock::setWhitePoint(double x, double y)
{
    return setCoordinates(x, y, 0, 26, 33);
}

bool EdidBaseBlock::setGamma(float gamma)
{
    if (!(gamma >= 1.0f && gamma <= 3.54f))
        return false;
    // Single precision on purpose: 2.35 gives 134 (0x86), as the unit has always written it.
    const float code = gamma * 100.0f - 100.0f;
    m_bytes[23] = uint8_t(code);
    return true;
}

void EdidBaseBlock::setManufacturer(uint16_t id, uint16_t product)
{
    m_bytes[8] = uint8_t(id & 0xFF);
    m_bytes[9] = uint8_t(id >> 8);
    m_bytes[10] = uint8_t(product & 0xFF);
    m_bytes[11] = uint8_t(product >> 8);
}

void EdidBaseBlock::setExtensionCount(uint8_t count)
{
    m_bytes[126] = count;
}
