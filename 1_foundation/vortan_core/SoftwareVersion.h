#pragma once
// The four-byte version of firmware packages, fixture packs and templates, panel firmware and the
// unit's own software: {major, minor, patch, suffix}. Bits 7-6 of the suffix hold the pre-release
// kind (0 release, 1 RC, 2 BETA, 3 DEBUG), bits 5-0 its number. A suffix below 64 has no kind and
// counts as no suffix.
//
// Order: major, minor, patch ascending; then the kind, where a release is newer than an RC, an RC
// newer than a BETA and a BETA newer than a DEBUG build; then the number ascending. This is the
// order the firmware comparisons and the pack and panel image orderings rely on.
//
// A plain value type; every function may be called from any thread. Registered with Qt's meta
// type system as "SoftwareVersion".

#include <QByteArray>
#include <QMetaType>
#include <QString>

#include <cstdint>
#include <string>
#include <string_view>

struct SoftwareVersion
{
    // The kind bits as they sit in the suffix byte.
    enum class Kind : uint8_t {
        Release = 0x00,
        ReleaseCandidate = 0x40,
        Beta = 0x80,
        Debug = 0xC0,
    };
    static constexpr uint8_t KindMask = 0xC0;
    static constexpr uint8_t NumberMask = 0x3F;

    uint8_t major = 0;
    uint8_t minor = 0;
    uint8_t patch = 0;
    uint8_t suffix = 0;

    constexpr SoftwareVersion() = default;
    constexpr SoftwareVersion(uint8_t majorValue, uint8_t minorValue, uint8_t patchValue, uint8_t suffixValue = 0)
        : major{majorValue}, minor{minorValue}, patch{patchValue}, suffix{suffixValue}
    { }

    constexpr bool hasSuffix() const { return suffix >= 0x40; }
    // Release for a suffix below 64.
    constexpr Kind kind() const { return Kind(hasSuffix() ? (suffix & KindMask) : 0); }
    // The pre-release number, suffix AND 63 (written by the pattern letter "n" even without a kind).
    constexpr uint8_t number() const { return suffix & NumberMask; }

    // Parses the whole text: "M.m", "M.m.p", optionally followed by a space or a dot and "RC",
    // "BETA" or "DEBUG" with a number (case-sensitive). Numbers keep their low 8 bits; the
    // pre-release number is ORed into the kind bits as it is, so a number above 63 changes the
    // kind. Anything else gives 0.0.0.
    static SoftwareVersion fromString(const QString &text);

    // "M.m", with ".p" when full or the patch is not 0; with a suffix, then " " (short) or "."
    // (full), the long kind name and the number: "1.2.3 RC4" / "1.2.3.RC4".
    std::string toStdString(bool full) const;
    QString toString(bool full) const;

    // Four bytes: major, minor, patch, suffix.
    QByteArray toByteArray() const;
    // Reads the four bytes back; missing bytes read as 0, a suffix below 64 is stored as 0.
    static SoftwareVersion fromByteArray(const QByteArray &bytes);

    // The name of a kind: "RC", "BETA", "DEBUG" in the long form, "RC", "B", "D" in the short
    // form; empty for a release.
    static std::string_view kindName(Kind kind, bool longForm);
};

bool operator==(const SoftwareVersion &a, const SoftwareVersion &b);
bool operator<(const SoftwareVersion &a, const SoftwareVersion &b);
inline bool operator!=(const SoftwareVersion &a, const SoftwareVersion &b)
{
    return !(a == b);
}
inline bool operator>(const SoftwareVersion &a, const SoftwareVersion &b)
{
    return b < a;
}
inline bool operator<=(const SoftwareVersion &a, const SoftwareVersion &b)
{
    return !(b < a);
}
inline bool operator>=(const SoftwareVersion &a, const SoftwareVersion &b)
{
    return !(a < b);
}

// Writes the version through a pattern:
//   M, m, p  major, minor, patch;  n  the pre-release number;
//   B, b     the long or short kind name with the number (nothing without a suffix);
//   T, t     the long or short kind name alone;
//   %x       the character x itself;
//   <...>    an optional group, written only when a field inside it is not zero (the kind letters
//            count as not zero when there is a suffix); a group left open at the end is dropped.
// Every other character is copied. "M.m<.p><.B>" gives 1.2, 1.2.3 or 1.2.RC4.
QString formatSoftwareVersion(const SoftwareVersion &version, const QString &pattern);

Q_DECLARE_METATYPE(SoftwareVersion)
