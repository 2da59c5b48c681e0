#pragma once
// The failure of a registered type whose stream form this build does not have yet. A reader that
// skipped such a value would leave the stream at the wrong place and corrupt every value after
// it, so reading (and writing) one fails the whole stream operation instead.

#include <cstdint>
#include <stdexcept>

class UnsupportedStreamError : public std::runtime_error
{
public:
    enum class Direction { Read, Write };

    // "<className> (type <code>) cannot be read from a stream yet" (or "written to").
    UnsupportedStreamError(const char *className, uint32_t code, Direction direction);

    uint32_t code() const { return m_code; }

private:
    uint32_t m_code;
};
