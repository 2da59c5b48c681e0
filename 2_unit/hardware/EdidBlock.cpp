#include "hardware/EdidBlock.h"

#include <numeric>

uint8_t edidBlockSum(const uint8_t *block)
{
    return uint8_t(std::accumulate(block, block + EdidBlock::Size, 0u));
}

void EdidBlock::updateChecksum()
{
    m_bytes[Size - 1] = 0;
    m_bytes[Size - 1] = uint8_t(-edidBlockSum(m_bytes.data()));
}
