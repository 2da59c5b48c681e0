/*
 * Serves bounded reads from a byte array held in memory. There is nothing to open or close, so
 * init and finish only report success and a read works without them.
 */
#include "firmware/QByteArrayRandomAccessDataInterface.h"

#include "vortan_core/Log.h"

#include <cstring>

namespace Firmware::ImageInfoV2 {

QByteArrayRandomAccessDataInterface::QByteArrayRandomAccessDataInterface(const QByteArray &data)
    : AbstractRandomAccessDataInterface(Mode::Read), m_data(data)
{ }

bool QByteArrayRandomAccessDataInterface::init()
{
    return true;
}

bool QByteArrayRandomAccessDataInterface::finish()
{
    return true;
}

bool QByteArrayRandomAccessDataInterface::readInternal(uint8_t *buffer, uint32_t length, uint64_t offset,
                                                       uint8_t location)
{
    if (location != 0) {
        logTrace(0, "QByteArrayRandomAccessDataInterface::readInternal() - location %u not supported\n", location);
        return false;
    }
    const auto size = uint64_t(m_data.size());
    // Subtracting instead of adding keeps the test from wrapping: with 10 bytes, offset 8 and
    // length 4 compare 4 > 2 and are refused, while offset 10 with length 0 passes.
    if (offset > size || length > size - offset) {
        logTrace(0,
                 "QByteArrayRandomAccessDataInterface::readInternal() - location %u, offset: 0x%lx + len: 0x%x out of "
                 "bounds\n",
                 location, offset, length);
        return false;
    }
    if (length)
        std::memcpy(buffer, m_data.constData() + offset, length);
    return true;
}

bool QByteArrayRandomAccessDataInterface::writeInternal(const uint8_t *, uint32_t, uint64_t, uint8_t)
{
    return false;
}

} // namespace Firmware::ImageInfoV2
