/*
 * Holds the fixed lines of the text encoding and the conversions between values and their text:
 * codes to tags, strings to escaped strings, numbers to digits, each with its inverse. The
 * functions keep no state between calls, so they need no order. Numbers go through the two
 * templates built on to_chars and from_chars, which ignore the locale; unusable number text ends
 * in badValue.
 */
#include "archive/TextStreamFormat.h"

#include "archive/ClassRegistry.h"
#include "archive/TypeCodes.h"

#include <charconv>
#include <stdexcept>
#include <system_error>

namespace TextStreamFormat {

const char *const Declaration = "<?xml version=\"1.0\" encoding=\"UTF-16\" standalone=\"yes\" ?>";
// This prefix and the next stop inside the attribute's opening quote; the writer adds the value,
// the closing quote and the bracket.
const char *const StreamDataPrefix = "<StreamData version=\"";
const char *const RootPrefix = "<ArchiveStream version=\"";
const char *const RootClose = "</ArchiveStream>";
const char *const Base64Attribute = "encoding=\"base64\"";

namespace {

const QString &pointTag()
{
    static const QString tag = QStringLiteral("QPoint");
    return tag;
}

// The whole trimmed text must be consumed: "42" passes, "42x" stops at the x and fails, as do a
// leading plus and a number out of T's range. Characters outside Latin-1 become question marks and
// fail too.
template<class T> T parseNumber(const QString &text)
{
    const QByteArray bytes = text.trimmed().toLatin1();
    T value{};
    const char *end = bytes.constData() + bytes.size();
    const std::from_chars_result result = std::from_chars(bytes.constData(), end, value);
    if (bytes.isEmpty() || result.ec != std::errc() || result.ptr != end)
        badValue();
    return value;
}

template<class T> QString formatNumber(T value)
{
    // The longest shortest-form double, such as -2.2250738585072014e-308, takes 24 characters, so
    // the buffer can't run out. to_chars adds no terminator, hence the explicit length.
    char buffer[64];
    const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, int(result.ptr - buffer));
}

} // namespace

QString tagName(uint32_t code)
{
    if (code == Archive::TypeCode::Point)
        return pointTag();
    return Archive::ClassRegistry::instance().tagName(code);
}

uint32_t codeForTag(const QString &tag)
{
    // Mirrors the special case in tagName; both must stay, or written points could not be read
    // back.
    if (tag == pointTag())
        return Archive::TypeCode::Point;
    return Archive::ClassRegistry::instance().codeForTag(tag);
}

// Works in one pass over the source, so the ampersands it adds are not escaped again.
QString escape(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&':
            escaped += QLatin1String("&amp");
            break;
        case '<':
            escaped += QLatin1String("&lt");
            break;
        case '>':
            escaped += QLatin1String("&gt");
            break;
        case '"':
            escaped += QLatin1String("&quot");
            break;
        case '\'':
            escaped += QLatin1String("&apos");
            break;
        default:
            escaped += c;
            break;
        }
    }
    return escaped;
}

QString unescape(const QString &text)
{
    // "&amp" goes last: every "&" of the text was written as "&amp", so the other four can only
    // come from their own characters.
    QString plain = text;
    plain.replace(QLatin1String("&lt"), QLatin1String("<"));
    plain.replace(QLatin1String("&gt"), QLatin1String(">"));
    plain.replace(QLatin1String("&quot"), QLatin1String("\""));
    plain.replace(QLatin1String("&apos"), QLatin1String("'"));
    // Example: the text "&lt" was written as "&amplt". The replacements above find nothing in it,
    // and this one restores "&lt".
    plain.replace(QLatin1String("&amp"), QLatin1String("&"));
    return plain;
}

QString formatDouble(double value)
{
    return formatNumber(value);
}

QString formatFloat(float value)
{
    return formatNumber(value);
}

double parseDouble(const QString &text)
{
    return parseNumber<double>(text);
}

float parseFloat(const QString &text)
{
    // Parsed straight to float, so 1e40 fails here although it would fit a double.
    return parseNumber<float>(text);
}

int64_t parseInt64(const QString &text)
{
    // Accepts the full 64-bit range; a caller wanting a narrower type must check the range itself.
    return parseNumber<int64_t>(text);
}

uint64_t parseUInt64(const QString &text)
{
    return parseNumber<uint64_t>(text);
}

void badValue()
{
    throw std::runtime_error("Bad value in text stream");
}

} // namespace TextStreamFormat
