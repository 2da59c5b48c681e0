#pragma once
// A byte stream on a stdio file, open between init and finish.

#include "firmware/AbstractSequentialDataInterface.h"

#include <cstdio>
#include <string>

namespace Firmware::ImageInfoV2 {

class CFileSequentialDataInterface : public AbstractSequentialDataInterface
{
public:
    CFileSequentialDataInterface(const std::string &path, Mode mode);
    ~CFileSequentialDataInterface() override;

    CFileSequentialDataInterface(const CFileSequentialDataInterface &) = delete;
    CFileSequentialDataInterface &operator=(const CFileSequentialDataInterface &) = delete;

    // Opens the file: "rb" in Read mode, "wb" otherwise.
    bool init() override;
    bool finish() override;
    // The length of the open file; 0 without one or when it cannot be found.
    uint64_t size() override;
    bool read(ByteVector &out) override;
    bool write(const uint8_t *data, uint32_t length) override;

private:
    const std::string m_path;
    FILE *m_file = nullptr;
};

} // namespace Firmware::ImageInfoV2
