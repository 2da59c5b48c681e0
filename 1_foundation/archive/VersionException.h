#pragma once
// Thrown by stream readers when a file's stream version is newer than the reader accepts.

#include <cstdint>
#include <stdexcept>

class version_exception : public std::runtime_error
{
public:
    version_exception(uint16_t supportedVersion, uint16_t fileVersion);

    // The newest version the reader accepted, and the version found in the file.
    uint16_t supportedVersion() const { return m_supportedVersion; }
    uint16_t fileVersion() const { return m_fileVersion; }

private:
    uint16_t m_supportedVersion;
    uint16_t m_fileVersion;
};
