/*
 * Streams bytes through a vector in a mode fixed at construction: reads copy from the caller's
 * vector and move m_position on, writes append to the owned vector and leave m_position alone.
 * Calling init again rewinds a reader or empties a writer. The vector pointer of the other mode
 * stays null, so size, read and write test the mode first.
 */
#include "firmware/StdVectorSequentialDataInterface.h"

#include "vortan_core/Log.h"

#include <algorithm>

namespace Firmware::ImageInfoV2 {

StdVectorSequentialDataInterface::StdVectorSequentialDataInterface(const ByteVector *readData)
    : AbstractSequentialDataInterface(Mode::Read), m_readData(readData)
{ }

StdVectorSequentialDataInterface::StdVectorSequentialDataInterface()
    : AbstractSequentialDataInterface(Mode::Write), m_writeData(std::make_shared<ByteVector>())
{ }

bool StdVectorSequentialDataInterface::init()
{
    m_position = 0;
    if (mode() == Mode::Read && !m_readData) {
        logTrace(0, "StdVectorSequentialDataInterface::init() ::Read but readData is nullptr\n");
        return false;
    }
    // Null in Read mode, hence the test. Clearing in place also empties a vector that getWriteData
    // handed out.
    if (m_writeData)
        m_writeData->clear();
    return true;
}

bool StdVectorSequentialDataInterface::finish()
{
    return true;
}

uint64_t StdVectorSequentialDataInterface::size()
{
    if (mode() == Mode::Write)
        return uint64_t(m_writeData->size());
    return m_readData ? uint64_t(m_readData->size()) : 0;
}

bool StdVectorSequentialDataInterface::read(ByteVector &out)
{
    if (mode() == Mode::Write) {
        logTrace(0, "StdVectorSequentialDataInterface::read() - In ::Write mode\n");
        return false;
    }
    if (!m_readData) {
        logTrace(0, "StdVectorSequentialDataInterface::init() ::Read but readData is nullptr\n");
        return false;
    }
    if (m_position > m_readData->size()) {
        logTrace(0, "StdVectorSequentialDataInterface::read() - offset out of bounds\n");
        return false;
    }
    // The size of `out` is the request and the resize below is the answer: with 10 bytes, requests
    // of 5, 8 and 8 give 5, 5 and 0, and the last one still returns true.
    const size_t count = std::min(out.size(), m_readData->size() - m_position);
    std::copy_n(m_readData->begin() + m_position, count, out.begin());
    out.resize(count);
    m_position += uint32_t(count);
    return true;
}

bool StdVectorSequentialDataInterface::write(const uint8_t *data, uint32_t length)
{
    if (mode() != Mode::Write) {
        logTrace(0, "StdVectorSequentialDataInterface::write() - In Read mode\n");
        return false;
    }
    m_writeData->insert(m_writeData->end(), data, data + length);
    return true;
}

std::shared_ptr<ByteVector> StdVectorSequentialDataInterface::getWriteData() const
{
    return m_writeData;
}

} // namespace Firmware::ImageInfoV2
