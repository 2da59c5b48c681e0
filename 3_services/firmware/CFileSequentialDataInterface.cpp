#include "firmware/CFileSequentialDataInterface.h"

#include "vortan_core/Log.h"

namespace Firmware::ImageInfoV2 {

CFileSequentialDataInterface::CFileSequentialDataInterface(const std::string &path, Mode mode)
    : AbstractSequentialDataInterface(mode), m_path(path)
{ }

CFileSequentialDataInterface::~CFileSequentialDataInterface()
{
    finish();
}

bool CFileSequentialDataInterface::init()
{
    finish();
    const bool reading = mode() == Mode::Read;
    m_file = fopen(m_path.c_str(), reading ? "rb" : "wb");
    if (!m_file) {
        logTrace(0, "CFileSequentialDataInterface::init() - Failed to open file %s for %s\n", m_path.c_str(),
                 reading ? "reading" : "writing");
        return false;
    }
    return true;
}

bool CFileSequentialDataInterface::finish()
{
    if (!m_file)
        return true;
    const int result = fclose(m_file);
    m_file = nullptr;
    if (result != 0) {
        logTrace(0, "CFileSequentialDataInterface::finish() - fclose() return %d\n", result);
        return false;
    }
    return true;
}

uint64_t CFileSequentialDataInterface::size()
{
    if (!m_file)
        return 0;
    const off_t position = ftello(m_file);
    if (position < 0 || fseeko(m_file, 0, SEEK_END) != 0)
        return 0;
    const off_t end = ftello(m_file);
    if (fseeko(m_file, position, SEEK_SET) != 0 || end < 0)
        return 0;
    return uint64_t(end);
}

bool CFileSequentialDataInterface::read(ByteVector &out)
{
    if (!m_file) {
        logTrace(0, "CFileSequentialDataInterface::read() - File not open\n");
        return false;
    }
    if (mode() != Mode::Read) {
        logTrace(0, "CFileSequentialDataInterface::read() - In Write mode\n");
        return false;
    }
    const size_t count = fread(out.data(), 1, out.size(), m_file);
    out.resize(count);
    if (ferror(m_file)) {
        logTrace(0, "CFileSequentialDataInterface::read() - ferror() returned %d\n", ferror(m_file));
        return false;
    }
    return true;
}

bool CFileSequentialDataInterface::write(const uint8_t *data, uint32_t length)
{
    if (!m_file) {
        logTrace(0, "CFileSequentialDataInterface::write() - File not opened\n");
        return false;
    }
    if (mode() != Mode::Write) {
        logTrace(0, "CFileSequentialDataInterface::write() - In Read mode\n");
        return false;
    }
    // Nothing to write leaves data unread, and it may be null.
    const size_t count = length == 0 ? 0 : fwrite(data, 1, length, m_file);
    if (count != length) {
        logTrace(0, "CFileSequentialDataInterface::write() - fwrite returned %d expected %u\n", int(count), length);
        return false;
    }
    return true;
}

} // namespace Firmware::ImageInfoV2
