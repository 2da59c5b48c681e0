/*
 * Builds the exception with a fixed message; the two versions travel as numbers.
 */
#include "archive/VersionException.h"

version_exception::version_exception(uint16_t supportedVersion, uint16_t fileVersion)
    : std::runtime_error("File version too new"), m_supportedVersion(supportedVersion), m_fileVersion(fileVersion)
{ }
