#pragma once
// A compact calendar time of seven one-byte fields, streamed as the "DateTime" block (code 35)
// holding the fields as uint8 values in declaration order.

#include <cstdint>

struct DateTime
{
    uint8_t year = 0; // years since 2000
    uint8_t month = 0; // 1 to 12, 0 when unset
    uint8_t day = 0; // 1 to 31, 0 when unset
    uint8_t hour = 0;
    uint8_t minute = 0;
    uint8_t second = 0;
    uint8_t hundredths = 0;

    bool operator==(const DateTime &other) const
    {
        return year == other.year && month == other.month && day == other.day && hour == other.hour &&
            minute == other.minute && second == other.second && hundredths == other.hundredths;
    }
    bool operator!=(const DateTime &other) const { return !(*this == other); }
};
