#include "firmware/CFileRandomAccessDataInterface.h"

#include "vortan_core/Log.h"

namespace Firmware::ImageInfoV2 {

CFileRandomAccessDataInterface::CFileRandomAccessDataInterface(const std::map<uint8_t, std::string> &paths, Mode mode)
    : AbstractRandomAccessDataInterface(mode)
{
    for (const auto &[location, path] : paths)
        m_files[location].path = path;
}

CFileRandomAccessDataInterface::CFileRandomAccessDataInterface(const std::string &path, Mode mode)
    : CFileRandomAccessDataInterface(std::map<uint8_t, std::string>{{0, path}}, mode)
{ }

CFileRandomAccessDataInterface::~CFileRandomAccessDataInterface()
{
    finish();
}

bool CFileRandomAccessDataInterface::init()
{
    if (mode() == Mode::ReadWrite) {
        logTrace(0, "CFileRandomAccessDataInterface::init() - ReadWrite not supported\n");
        return false;
    }
    finish();
    const bool writing = mode() == Mode::Write;
    for (auto &[location, entry] : m_files) {
        entry.file = fopen(entry.path.c_str(), writing ? "wb" : "rb");
        if (!entry.file) {
            logTrace(0, "CFileRandomAccessDataInterface::init() - failed to open %s for %s\n", entry.path.c_str(),
                     writing ? "writing" : "reading");
            finish();
            return false;
        }
    }
    return true;
}

bool CFileRandomAccessDataInterface::finish()
{
    bool ok = true;
    for (auto &[location, entry] : m_files) {
        if (!entry.file)
            continue;
        const int result = fclose(entry.file);
        entry.file = nullptr;
        if (result != 0) {
            logTrace(0, "CFileRandomAccessDataInterface::finished() - fclose() returned %d\n", result);
            ok = false;
        }
    }
    return ok;
}

bool CFileRandomAccessDataInterface::setStartOffset(uint32_t startOffset, uint8_t location)
{
    const auto found = m_files.find(location);
    if (found == m_files.end()) {
        logTrace(0, "CFileRandomAccessDataInterface::setStartOffset() - file not found for location %u\n", location);
        return false;
    }
    found->second.startOffset = startOffset;
    return true;
}

FILE *CFileRandomAccessDataInterface::seekTo(uint64_t offset, uint8_t location, bool forWriting)
{
    const char *operation = forWriting ? "writeInternal" : "readInternal";
    const auto found = m_files.find(location);
    if (found == m_files.end()) {
        logTrace(0, "CFileRandomAccessDataInterface::%s() - file not found for location %u\n", operation, location);
        return nullptr;
    }
    FILE *file = found->second.file;
    if (!file) {
        logTrace(0, "CFileRandomAccessDataInterface::%s() - file not opened for location %u\n", operation, location);
        return nullptr;
    }
    // A location spans 32 bits from its start offset; a position beyond that is refused rather
    // than wrapped onto the location's first bytes.
    const uint64_t position = uint64_t(found->second.startOffset) + offset;
    if (offset > UINT32_MAX || position > UINT32_MAX || fseeko(file, off_t(position), SEEK_SET) != 0) {
        if (forWriting)
            logTrace(0, "CFileRandomAccessDataInterface::writeInternal() - fseek failed for offset 0x%lX\n", offset);
        else
            logTrace(0, "CFileRandomAccessDataInterface::readInternal() - failed to seek to offset 0x%lx\n", offset);
        return nullptr;
    }
    return file;
}

bool CFileRandomAccessDataInterface::readInternal(uint8_t *buffer, uint32_t length, uint64_t offset, uint8_t location)
{
    FILE *file = seekTo(offset, location, false);
    if (!file)
        return false;
    const size_t count = fread(buffer, 1, length, file);
    if (count != length) {
        logTrace(0, "CFileRandomAccessDataInterface::readInternal() - fread() returned %d expected %u\n", int(count),
                 length);
        return false;
    }
    return true;
}

bool CFileRandomAccessDataInterface::writeInternal(const uint8_t *data, uint32_t length, uint64_t offset,
                                                   uint8_t location)
{
    FILE *file = seekTo(offset, location, true);
    if (!file)
        return false;
    // Nothing to write leaves data unread, and it may be null.
    const size_t count = length == 0 ? 0 : fwrite(data, 1, length, file);
    if (count != length) {
        logTrace(0, "CFileRandomAccessDataInterface::writeInternal() - fwrite() returned %d expected %u\n", int(count),
                 length);
        return false;
    }
    return true;
}

} // namespace Firmware::ImageInfoV2
