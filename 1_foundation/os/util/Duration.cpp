/*
 * Converts times between counts and text in two families. Hundredths of a second are combined,
 * split, parsed and written with shared per-unit constants; milliseconds are written by
 * formatDuration, which rounds, and by formatClock, which cuts its decimals but rounds frames.
 * Where parts are summed to a 32-bit result, the sum is formed in 64 bits and limited before it
 * narrows.
 */
#include "os/util/Duration.h"

#include <QRegExp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

int32_t saturate(int64_t value)
{
    return int32_t(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

} // namespace

int32_t durationFromParts(int32_t hours, int32_t minutes, int32_t seconds, int32_t tenths)
{
    // 6000 hours are already 2160000000 hundredths, past the 32-bit maximum, so each product is
    // widened and only the sum is limited.
    return saturate(int64_t(hours) * HundredthsPerHour + int64_t(minutes) * HundredthsPerMinute +
                    int64_t(seconds) * HundredthsPerSecond + int64_t(tenths) * 10);
}

DurationParts splitDuration(int32_t hundredths)
{
    DurationParts parts;
    if (hundredths < 0) {
        // The division truncates toward zero: -250 gives -25 tenths, and -5 gives 0.
        parts.tenths = hundredths / 10;
        return parts;
    }
    // 366150 leaves 6150 after 1 hour, 150 after 1 minute and 50 after 1 second, which is 5
    // tenths.
    parts.hours = hundredths / HundredthsPerHour;
    int32_t rest = hundredths % HundredthsPerHour;
    parts.minutes = rest / HundredthsPerMinute;
    rest %= HundredthsPerMinute;
    parts.seconds = rest / HundredthsPerSecond;
    parts.tenths = (rest % HundredthsPerSecond) / 10;
    return parts;
}

int32_t parseDuration(const QString &text)
{
    // The "s" appended makes a bare number read as seconds. The groups are taken as the match
    // leaves them even when the whole text does not match, so a readable prefix still counts.
    QRegExp pattern(QStringLiteral("((\\d+)[Hh])?\\s*((\\d+)[Mm])?\\s*(([\\d|\\.]+)[Ss])?"));
    pattern.exactMatch(text + QLatin1Char('s'));
    // Groups 2, 4 and 6 hold the numbers without their unit letters. A group that is missing or
    // too large for an int reads as 0.
    const int64_t hours = pattern.cap(2).toInt();
    const int64_t minutes = pattern.cap(4).toInt();
    bool secondsRead = false;
    // The pattern lets several dots through; such a number fails here and the seconds count as 0.
    const double seconds = pattern.cap(6).toDouble(&secondsRead);
    // Limiting the seconds first keeps the product within what llround can return.
    const int64_t secondHundredths = secondsRead ? std::llround(std::min(seconds, 1e9) * 100.0) : 0;
    const int64_t total = hours * HundredthsPerHour + minutes * HundredthsPerMinute + secondHundredths;
    // Only the upper end needs a limit, as the pattern admits no sign. "1h 30m 15" gives 360000 +
    // 180000 + 1500 = 541500.
    return int32_t(std::min<int64_t>(total, MaxParsedDuration));
}

QString formatDurationShort(int32_t hundredths)
{
    const DurationParts parts = splitDuration(hundredths);
    QString text;
    if (parts.hours != 0)
        text += QString::number(parts.hours) + QLatin1String("h ");
    if (parts.minutes != 0)
        text += QString::number(parts.minutes) + QLatin1String("m ");
    if (parts.seconds != 0 || text.isEmpty()) {
        text += QString::number(parts.seconds);
        // splitDuration drops the last digit; subtracting the rebuilt parts recovers it. 105
        // splits into 1 second and 0 tenths, leaving 105 - 100 = 5, so the text is "1.05s".
        const int32_t hundredthDigit =
            hundredths - durationFromParts(parts.hours, parts.minutes, parts.seconds, parts.tenths);
        if (parts.tenths != 0 || hundredthDigit != 0) {
            text += QLatin1Char('.') + QString::number(parts.tenths);
            if (hundredthDigit != 0)
                text += QString::number(hundredthDigit);
        }
        text += QLatin1Char('s');
    }
    return text.trimmed();
}

QString formatDuration(int64_t ms, int decimals, bool alwaysShowSeconds)
{
    decimals = std::clamp(decimals, 0, 3);
    // Half of the last unit shown, added before the split so that a carry reaches the larger
    // units: 59999 ms without decimals becomes 60499 and reads "1m".
    static constexpr int64_t rounding[4] = {500, 50, 5, 0};
    // The largest times cannot be rounded up; they are written as they are.
    constexpr int64_t largest = std::numeric_limits<int64_t>::max();
    ms = ms > largest - rounding[decimals] ? largest : ms + rounding[decimals];

    const int64_t days = ms / 86400000;
    ms %= 86400000;
    const int64_t hours = ms / 3600000;
    ms %= 3600000;
    const int64_t minutes = ms / 60000;
    ms %= 60000;
    const int64_t seconds = ms / 1000;
    const int64_t millis = ms % 1000;

    QString text;
    if (days != 0)
        text += QString::number(days) + QLatin1String("d ");
    if (hours != 0)
        text += QString::number(hours) + QLatin1String("h ");
    if (minutes != 0)
        text += QString::number(minutes) + QLatin1String("m ");

    static constexpr int64_t keptStep[4] = {1000, 100, 10, 1};
    // Still in milliseconds, cut to the decimals shown: 1234 ms with two decimals becomes 1239
    // after rounding, and 239 is cut to 230.
    const int64_t kept = decimals == 0 ? 0 : millis - millis % keptStep[decimals];
    // A time that rounds to zero therefore gives an empty text.
    if (!alwaysShowSeconds && seconds == 0 && kept == 0)
        return text.trimmed();

    text += QString::number(seconds);
    if (decimals > 0) {
        text += QLatin1Char('.');
        if (kept == 0) {
            text += QString(decimals, QLatin1Char('0'));
        } else {
            // Inner zeros are written, trailing zeros are not.
            text += QString::number(kept / 100);
            // For a kept value of 50 the tenths write 0, this step writes 5 and the last zero is
            // dropped, giving ".05".
            if (kept % 100 != 0 && decimals >= 2) {
                text += QString::number(kept / 10 % 10);
                if (kept % 10 != 0 && decimals == 3)
                    text += QString::number(kept % 10);
            }
        }
    }
    text += QLatin1Char('s');
    return text.trimmed();
}

QString formatClock(int64_t ms, int digitsOrRate, bool frameMode, bool compact)
{
    const uint64_t time = uint64_t(std::max<int64_t>(ms, 0));
    const uint64_t fraction = time % 1000;
    // Hours are not wrapped into days, so 25 hours read "25:00:00".
    const uint64_t totalSeconds = time / 1000;
    const uint64_t hours = totalSeconds / 3600;
    const uint64_t minutes = totalSeconds / 60 % 60;
    const uint64_t seconds = totalSeconds % 60;

    auto twoDigits = [](uint64_t value) { return QString::number(value).rightJustified(2, QLatin1Char('0')); };
    QString text;
    if (!compact)
        text = twoDigits(hours) + QLatin1Char(':') + twoDigits(minutes) + QLatin1Char(':') + twoDigits(seconds);
    else if (hours > 0)
        text = QString::number(hours) + QLatin1Char(':') + twoDigits(minutes) + QLatin1Char(':') + twoDigits(seconds);
    else if (minutes > 0)
        text = QString::number(minutes) + QLatin1Char(':') + twoDigits(seconds);
    else
        text = QString::number(seconds);

    if (frameMode) {
        // Adding 500 rounds to the nearest frame: at a rate of 25, 500 ms are 12.5 frames and give
        // 13.
        const int64_t frame = (int64_t(digitsOrRate) * int64_t(fraction) + 500) / 1000;
        text += QLatin1Char('.') + QString::number(frame).rightJustified(2, QLatin1Char('0'));
    } else if (digitsOrRate >= 1 && digitsOrRate <= 3) {
        // Digits are cut, not rounded: 987 ms with one digit gives 9. The padding keeps leading
        // zeros, so 45 ms with two digits gives "04".
        static constexpr uint64_t divisor[4] = {1, 100, 10, 1};
        text += QLatin1Char('.') +
            QString::number(fraction / divisor[digitsOrRate]).rightJustified(digitsOrRate, QLatin1Char('0'));
    }
    return text;
}
