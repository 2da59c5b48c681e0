#include "vortan_core/SoftwareVersion.h"

#include <QRegExp>

namespace {

// Registered by name so that queued connections and models can carry versions in QVariants.
[[maybe_unused]] const int softwareVersionMetaTypeId = qRegisterMetaType<SoftwareVersion>("SoftwareVersion");

uint8_t lowByte(const QString &digits)
{
    return uint8_t(digits.toUInt() & 0xFF);
}

// Kind code 0..3 with the order inverted, so that a larger rank is newer: DEBUG < BETA < RC <
// release.
int kindRank(const SoftwareVersion &v)
{
    return 3 - (int(v.kind()) >> 6);
}

QString kindText(const SoftwareVersion &v, bool longForm)
{
    const std::string_view name = SoftwareVersion::kindName(v.kind(), longForm);
    return QString::fromLatin1(name.data(), int(name.size()));
}

} // namespace

SoftwareVersion SoftwareVersion::fromString(const QString &text)
{
    QRegExp pattern(QStringLiteral("(\\d+)\\.(\\d+)(?:\\.(\\d+))?(?:[ \\.](RC|BETA|DEBUG)(\\d+))?"));
    if (!pattern.exactMatch(text))
        return {};
    uint8_t kind = 0;
    const QString kindText = pattern.cap(4);
    if (kindText == QLatin1String("RC"))
        kind = uint8_t(Kind::ReleaseCandidate);
    else if (kindText == QLatin1String("BETA"))
        kind = uint8_t(Kind::Beta);
    else if (kindText == QLatin1String("DEBUG"))
        kind = uint8_t(Kind::Debug);
    const uint8_t suffixByte = kind ? uint8_t(kind | lowByte(pattern.cap(5))) : 0;
    return SoftwareVersion(lowByte(pattern.cap(1)), lowByte(pattern.cap(2)), lowByte(pattern.cap(3)), suffixByte);
}

std::string SoftwareVersion::toStdString(bool full) const
{
    std::string text = std::to_string(major) + '.' + std::to_string(minor);
    if (full || patch != 0)
        text += '.' + std::to_string(patch);
    if (!hasSuffix())
        return text;
    text += full ? '.' : ' ';
    text += kindName(kind(), true);
    text += std::to_string(number());
    return text;
}

QString SoftwareVersion::toString(bool full) const
{
    return QString::fromStdString(toStdString(full));
}

QByteArray SoftwareVersion::toByteArray() const
{
    const char data[4] = {char(major), char(minor), char(patch), char(suffix)};
    return QByteArray(data, 4);
}

SoftwareVersion SoftwareVersion::fromByteArray(const QByteArray &bytes)
{
    auto byteAt = [&bytes](int i) { return i < bytes.size() ? uint8_t(bytes.at(i)) : uint8_t(0); };
    const uint8_t suffixByte = byteAt(3);
    return SoftwareVersion(byteAt(0), byteAt(1), byteAt(2), suffixByte >= 0x40 ? suffixByte : 0);
}

std::string_view SoftwareVersion::kindName(Kind kind, bool longForm)
{
    switch (kind) {
    case Kind::ReleaseCandidate:
        return "RC";
    case Kind::Beta:
        return longForm ? "BETA" : "B";
    case Kind::Debug:
        return longForm ? "DEBUG" : "D";
    case Kind::Release:
        break;
    }
    return {};
}

bool operator==(const SoftwareVersion &a, const SoftwareVersion &b)
{
    return a.major == b.major && a.minor == b.minor && a.patch == b.patch && a.kind() == b.kind() &&
        (!a.hasSuffix() || a.number() == b.number());
}

bool operator<(const SoftwareVersion &a, const SoftwareVersion &b)
{
    if (a.major != b.major)
        return a.major < b.major;
    if (a.minor != b.minor)
        return a.minor < b.minor;
    if (a.patch != b.patch)
        return a.patch < b.patch;
    if (kindRank(a) != kindRank(b))
        return kindRank(a) < kindRank(b);
    return a.hasSuffix() && a.number() < b.number();
}

QString formatSoftwareVersion(const SoftwareVersion &version, const QString &pattern)
{
    const QString kindLong = kindText(version, true);
    const QString kindShort = kindText(version, false);
    const QString number = QString::number(version.number());

    QString output;
    QString group;
    bool inGroup = false;
    bool groupNonZero = false;
    for (int i = 0; i < pattern.size(); ++i) {
        QString &target = inGroup ? group : output;
        const QChar c = pattern.at(i);
        QString field;
        bool nonZero = false;
        switch (c.unicode()) {
        case 'M':
            field = QString::number(version.major);
            nonZero = version.major != 0;
            break;
        case 'm':
            field = QString::number(version.minor);
            nonZero = version.minor != 0;
            break;
        case 'p':
            field = QString::number(version.patch);
            nonZero = version.patch != 0;
            break;
        case 'n':
            field = number;
            nonZero = version.number() != 0;
            break;
        case 'B':
        case 'b':
        case 'T':
        case 't':
            nonZero = version.hasSuffix();
            if (nonZero) {
                field = (c == QLatin1Char('B') || c == QLatin1Char('T')) ? kindLong : kindShort;
                if (c == QLatin1Char('B') || c == QLatin1Char('b'))
                    field += number;
            }
            break;
        case '%':
            if (++i == pattern.size())
                return output;
            target += pattern.at(i);
            continue;
        case '<':
            if (inGroup) {
                target += c;
            } else {
                inGroup = true;
                group.clear();
                groupNonZero = false;
            }
            continue;
        case '>':
            if (inGroup) {
                if (groupNonZero)
                    output += group;
                inGroup = false;
            } else {
                target += c;
            }
            continue;
        default:
            target += c;
            continue;
        }
        target += field;
        groupNonZero = groupNonZero || nonZero;
    }
    return output;
}
