/*
 * Builds the whole message in the base-class initialiser, so the code is the one part kept as a
 * member.
 */
#include "zentavo_objects/UnsupportedStreamError.h"

#include <string>

UnsupportedStreamError::UnsupportedStreamError(const char *className, uint32_t code, Direction direction)
    : std::runtime_error(std::string(className) + " (type " + std::to_string(code) + ") cannot be " +
                         (direction == Direction::Read ? "read from" : "written to") + " a stream yet"),
      m_code(code)
{ }
