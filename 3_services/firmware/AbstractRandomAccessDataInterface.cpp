/*
 * Guards random access by mode: read() is refused in Write mode and write() in Read mode, each
 * with a trace and false. Otherwise the arguments go unchanged to readInternal() or
 * writeInternal(), whose result is returned.
 */
#include "firmware/AbstractRandomAccessDataInterface.h"

#include "vortan_core/Log.h"

namespace Firmware::ImageInfoV2 {

bool AbstractRandomAccessDataInterface::read(uint8_t *buffer, uint32_t length, uint64_t offset, uint8_t location)
{
    if (m_mode == Mode::Write) {
        logTrace(0, "AbstractRandomAccessDataInterface::read() - In Write mode\n");
        return false;
    }
    return readInternal(buffer, length, offset, location);
}

bool AbstractRandomAccessDataInterface::write(const uint8_t *data, uint32_t length, uint64_t offset, uint8_t location)
{
    if (m_mode == Mode::Read) {
        logTrace(0, "AbstractRandomAccessDataInterface::write() - In Read mode\n");
        return false;
    }
    return writeInternal(data, length, offset, location);
}

} // namespace Firmware::ImageInfoV2
