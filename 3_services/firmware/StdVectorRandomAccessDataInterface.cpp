/*
 * Keeps random-access bytes in vectors, looked up by location in one of two maps: the read
 * constructor fills m_inputs, the write constructors fill m_outputs, and the other map stays
 * empty. Reads must lie wholly inside the input, while writes extend the output to fit. In write
 * mode init empties the vectors, so it belongs before the first write. getWriteData hands out the
 * same vector that later writes still change.
 */
#include "firmware/StdVectorRandomAccessDataInterface.h"

#include "vortan_core/Log.h"

#include <algorithm>
#include <cstring>

namespace Firmware::ImageInfoV2 {

StdVectorRandomAccessDataInterface::StdVectorRandomAccessDataInterface(std::shared_ptr<const ByteVector> input)
    : AbstractRandomAccessDataInterface(Mode::Read)
{
    // A null vector is stored as it is and refused at the first read, not here.
    m_inputs[0] = std::move(input);
}

StdVectorRandomAccessDataInterface::StdVectorRandomAccessDataInterface()
    : StdVectorRandomAccessDataInterface(std::set<uint8_t>{0})
{ }

StdVectorRandomAccessDataInterface::StdVectorRandomAccessDataInterface(const std::set<uint8_t> &outputLocations)
    : AbstractRandomAccessDataInterface(Mode::Write)
{
    for (uint8_t location : outputLocations)
        m_outputs[location] = std::make_shared<ByteVector>();
}

bool StdVectorRandomAccessDataInterface::init()
{
    for (auto &[location, output] : m_outputs) {
        if (!output) {
            logTrace(0, "StdVectorRandomAccessDataInterface::init() - nullptr??\n");
            return false;
        }
        // Cleared in place, not replaced, so a holder of a pointer from getWriteData sees the
        // vector emptied too.
        output->clear();
    }
    return true;
}

bool StdVectorRandomAccessDataInterface::finish()
{
    return true;
}

std::shared_ptr<ByteVector> StdVectorRandomAccessDataInterface::getWriteData(uint8_t location) const
{
    const auto found = m_outputs.find(location);
    if (found == m_outputs.end()) {
        logTrace(0, "StdVectorRandomAccessDataInterface::getWriteData() - location %u not supported\n", location);
        return nullptr;
    }
    return found->second;
}

bool StdVectorRandomAccessDataInterface::readInternal(uint8_t *buffer, uint32_t length, uint64_t offset,
                                                      uint8_t location)
{
    const auto found = m_inputs.find(location);
    if (found == m_inputs.end()) {
        logTrace(0, "StdVectorRandomAccessDataInterface::readInternal() - location %u not supported\n", location);
        return false;
    }
    const ByteVector *input = found->second.get();
    if (!input) {
        logTrace(0, "StdVectorRandomAccessDataInterface::init() - nullptr??\n");
        return false;
    }
    // The subtraction runs only once offset is known to be within the size, so it cannot go below
    // zero.
    if (offset > input->size() || length > input->size() - offset) {
        logTrace(0,
                 "StdVectorRandomAccessDataInterface::readInternal() - location %u, offset: 0x%lx + len: 0x%x out of "
                 "bounds\n",
                 location, offset, length);
        return false;
    }
    // An empty vector's data() may be null, and memcpy must not be given null even for zero bytes.
    if (length)
        std::memcpy(buffer, input->data() + offset, length);
    return true;
}

bool StdVectorRandomAccessDataInterface::writeInternal(const uint8_t *data, uint32_t length, uint64_t offset,
                                                       uint8_t location)
{
    const auto found = m_outputs.find(location);
    if (found == m_outputs.end() || !found->second) {
        logTrace(0, "StdVectorRandomAccessDataInterface::writeInternal() - location %u not supported\n", location);
        return false;
    }
    ByteVector &output = *found->second;
    // An end beyond what a vector can hold is refused here instead of throwing from resize.
    if (offset > output.max_size() || length > output.max_size() - offset) {
        logTrace(0,
                 "StdVectorRandomAccessDataInterface::writeInternal() - location %u, offset: 0x%lx + len: 0x%x out of "
                 "bounds\n",
                 location, offset, length);
        return false;
    }
    const uint64_t end = offset + length;
    // Grows only: 4 bytes at offset 10 make the size 14, and a later write of 2 bytes at offset 2
    // ends at 4 and leaves it at 14.
    if (output.size() < end)
        output.resize(end, 0);
    if (length)
        std::memcpy(output.data() + offset, data, length);
    return true;
}

} // namespace Firmware::ImageInfoV2
