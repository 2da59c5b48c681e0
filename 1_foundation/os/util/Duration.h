#pragma once
// Durations and their texts.
//
// A short duration is a signed 32-bit count of hundredths of a second (1 = 10 ms), written and
// read as "1h 2m 3.45s". A long duration is a signed 64-bit count of milliseconds, written as a
// compact text ("1d 2h 3m 4s") or as a clock ("01:02:03.456"). Pure functions; any thread.

#include <QString>

#include <cstdint>

// Hundredths per unit.
constexpr int32_t HundredthsPerHour = 360000;
constexpr int32_t HundredthsPerMinute = 6000;
constexpr int32_t HundredthsPerSecond = 100;
// The largest duration parseDuration returns (24 hours).
constexpr int32_t MaxParsedDuration = 8640000;

// hours * 360000 + minutes * 6000 + seconds * 100 + tenths * 10, saturated to the 32-bit range.
int32_t durationFromParts(int32_t hours, int32_t minutes, int32_t seconds, int32_t tenths);

struct DurationParts
{
    int32_t hours = 0;
    int32_t minutes = 0;
    int32_t seconds = 0;
    int32_t tenths = 0;
};
// Splits into whole hours, minutes, seconds and tenths; the hundredth digit is dropped. A value
// below 0 gives all zero except tenths, which takes hundredths / 10.
DurationParts splitDuration(int32_t hundredths);

// Reads "1h 30m 15", "2H5M0", "90" (a bare number is seconds) or "1.5s"; hours and minutes are
// whole numbers, seconds may have decimals (rounded to hundredths). Unreadable parts count as 0;
// the result is at most 24 hours.
int32_t parseDuration(const QString &text);

// "1h 1m 1.5s", "1.05s", "0s", "1h 1m": hours and minutes when not 0; seconds when not 0 or when
// nothing else was written, with tenths and hundredths when they are not 0 (not after hours or
// minutes with zero seconds).
QString formatDurationShort(int32_t hundredths);

// "1d 2h 3m 4s": days, hours and minutes when not 0, then the seconds with 0 to 3 decimals
// (rounded; trailing zeros of a non-zero fraction dropped, a zero fraction written as ".0", ".00"
// or ".000"). Zero seconds are left out unless alwaysShowSeconds is set. Decimals outside 0 to 3
// are taken as the nearest of them.
QString formatDuration(int64_t ms, int decimals, bool alwaysShowSeconds);

// A clock text. Not compact: "HH:MM:SS"; compact: "H:MM:SS" from one hour, "M:SS" from one minute,
// else "S". Then, in frame mode, "." and the frame number (digitsOrRate is the frame rate) in two
// digits; otherwise, for digitsOrRate of 1 to 3, "." and that many digits of the milliseconds.
// A negative time is written as 0.
QString formatClock(int64_t ms, int digitsOrRate, bool frameMode, bool compact);
