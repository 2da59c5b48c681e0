#pragma once
// Random access on stdio files: one file per location, each with a start offset at which the
// location's offset 0 lies. Read or Write mode; files are open only between init and finish.
// A location addresses at most 4 GiB: a start offset plus offset beyond 32 bits is refused.

#include "firmware/AbstractRandomAccessDataInterface.h"

#include <cstdio>
#include <map>
#include <string>

namespace Firmware::ImageInfoV2 {

class CFileRandomAccessDataInterface : public AbstractRandomAccessDataInterface
{
public:
    CFileRandomAccessDataInterface(const std::map<uint8_t, std::string> &paths, Mode mode);
    // One file, as location 0.
    CFileRandomAccessDataInterface(const std::string &path, Mode mode);
    ~CFileRandomAccessDataInterface() override;

    CFileRandomAccessDataInterface(const CFileRandomAccessDataInterface &) = delete;
    CFileRandomAccessDataInterface &operator=(const CFileRandomAccessDataInterface &) = delete;

    // Opens every file in ascending location order ("wb" to write, "rb" to read); on a failure
    // closes what it opened. ReadWrite is refused.
    bool init() override;
    // Closes every open file; false when a close failed (the others are closed all the same).
    bool finish() override;

    bool setStartOffset(uint32_t startOffset, uint8_t location);

protected:
    bool readInternal(uint8_t *buffer, uint32_t length, uint64_t offset, uint8_t location) override;
    bool writeInternal(const uint8_t *data, uint32_t length, uint64_t offset, uint8_t location) override;

private:
    struct LocationFile
    {
        std::string path;
        uint32_t startOffset = 0;
        FILE *file = nullptr;
    };

    // The open file of a location positioned at `offset`, or nullptr after logging why not.
    FILE *seekTo(uint64_t offset, uint8_t location, bool forWriting);

    std::map<uint8_t, LocationFile> m_files;
};

} // namespace Firmware::ImageInfoV2
