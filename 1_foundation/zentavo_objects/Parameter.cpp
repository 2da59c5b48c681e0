/*
 * Turns raw panel bytes into typed values and back, and streams the definitions that govern this.
 * decodeValue and encodeValue each choose by type and then by unit and rely on the same big-endian
 * layout, so a scale or kind changed in one needs the same change in the other. The stream writer
 * knows a single layout, whereas the reader tests the version field by field and derives some
 * flags that older streams lack. Names come from the name table at the time of the call, with the
 * definition's own name as the fallback.
 */
#include "zentavo_objects/Parameter.h"

#include "zentavo_objects/ParameterStrings.h"
#include "zentavo_objects/ValueStreams.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"

#include "vortan_core/Log.h"

#include <QCoreApplication>

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>

namespace {

// Registers the type once, on first use. Decoding and encoding share this id, so a variant made by
// decodeValue is recognised by encodeValue without conversion.
int checkStateTypeId()
{
    static const int id = qRegisterMetaType<Qt::CheckState>("Qt::CheckState");
    return id;
}

// Reads through uchar because plain char may be signed, and a byte such as 0xFF would then spread
// ones over the higher bits.
quint32 readUnsigned(const QByteArray &raw)
{
    const auto *bytes = reinterpret_cast<const uchar *>(raw.constData());
    switch (raw.size()) {
    case 1:
        return bytes[0];
    case 2:
        return quint32(bytes[0]) << 8 | bytes[1];
    case 4:
        return quint32(bytes[0]) << 24 | quint32(bytes[1]) << 16 | quint32(bytes[2]) << 8 | bytes[3];
    default:
        return 0;
    }
}

// The narrowing cast extends the sign from the field's own width: the bytes FF 38 are 0xFF38,
// which as qint16 is -200.
qint32 readSigned(const QByteArray &raw)
{
    const quint32 bits = readUnsigned(raw);
    switch (raw.size()) {
    case 1:
        return qint8(bits);
    case 2:
        return qint16(bits);
    default:
        return qint32(bits);
    }
}

// The field's present size picks the width and stays the same. Higher bits are dropped: 300 in a
// one-byte field becomes 44.
void storeBigEndian(QByteArray &field, quint32 number)
{
    switch (field.size()) {
    case 1:
        field[0] = char(number);
        break;
    case 2:
        field = bigEndian16(number);
        break;
    case 4:
        field = bigEndian32(number);
        break;
    default:
        break; // no numeric form: the zero bytes stay
    }
}

constexpr double Int64Limit = 9223372036854775808.0; // 2^63

// Truncated toward zero; NaN gives 0 and values beyond 64 bits saturate (a plain conversion
// would be undefined there).
qint64 truncatedToInteger(double value)
{
    // NaN fails both comparisons below, so it has to be caught before the conversion.
    if (std::isnan(value))
        return 0;
    // The two bounds differ because 2^63 itself does not fit into qint64, while -2^63 does.
    if (value >= Int64Limit)
        return std::numeric_limits<qint64>::max();
    if (value < -Int64Limit)
        return std::numeric_limits<qint64>::min();
    return qint64(value);
}

// std::round takes halves away from zero, so 2.5 gives 3 and -2.5 gives -3.
qint64 roundedToInteger(double value)
{
    return truncatedToInteger(std::round(value));
}

QString copyOfTableName(const PID &pid, bool translated, const QString &ownName)
{
    const ParameterStrings::Name found = ParameterStrings::name(pid, translated);
    return found.found ? found.text : ownName;
}

// Definitions of streams before version 280 carry no Cacheable byte: these numbers (the
// identity texts and the adjustment values) were never cached.
bool wasUncacheable(quint16 id)
{
    return id == 15 || id == 16 || id == 18 || id == 510 || id == 511 || (id >= 520 && id <= 545);
}

QString translatedOrInvalid(const char *name)
{
    return name ? QCoreApplication::translate("QObject", name) : QStringLiteral("Invalid");
}

} // namespace

Parameter Parameter::define(const PID &pid, quint8 size, Access access, Type type, Unit unit, quint32 flags,
                            Scope scope)
{
    Parameter parameter;
    parameter.pid = pid;
    parameter.size = size;
    parameter.access = access;
    parameter.type = type;
    parameter.unit = unit;
    parameter.flags = flags;
    parameter.scope = scope;
    // The range fields are unsigned, so signed limits are held as bit patterns. Cast them to
    // qint32 before comparing, or the minimum looks larger than the maximum.
    if (type == Type::SignedInt) {
        parameter.minimum = 0x80000000u;
        parameter.maximum = 0x7FFFFFFFu;
    }
    return parameter;
}

QVariant Parameter::decodeValue(const QByteArray &raw) const
{
    // Everything below may rely on the raw value having exactly the defined length.
    if (raw.size() != size)
        return QVariant();
    switch (type) {
    case Type::UnsignedInt:
    case Type::SignedInt: {
        const bool isSigned = type == Type::SignedInt;
        // 64 bits hold both the largest unsigned and the most negative signed 32-bit number, so
        // one variable serves both kinds.
        const qint64 number = isSigned ? qint64(readSigned(raw)) : qint64(readUnsigned(raw));
        switch (unit) {
        case Unit::DeciCelcius:
            // The raw bytes 00 FB are 251 and give 25.1.
            return number / 10.0;
        case Unit::HertzRes16:
            // The raw bytes 00 3C 00 00 are 3932160 and give 60.0.
            return isSigned ? QVariant() : QVariant(number / 65536.0);
        case Unit::Volts:
            return isSigned ? QVariant(number / 1000.0) : QVariant();
        default:
            // Units read from a stream are cast from a byte unchecked, so values beyond the
            // enumerators can arrive here.
            if (quint32(unit) > quint32(Unit::Volts))
                return QVariant();
            return isSigned ? QVariant(qint32(number)) : QVariant(quint32(number));
        }
    }
    case Type::String:
        // The length is bounded by the field, since a text that fills it has no terminating zero.
        return QString::fromUtf8(raw.constData(), int(qstrnlen(raw.constData(), uint(raw.size()))));
    case Type::ByteArray:
        return raw;
    case Type::Boolean: {
        const quint32 number = readUnsigned(raw);
        // With minimum 0 and maximum 1, a raw 2 is partially checked. The maximum left by define
        // is 0xFFFFFFFF, so a Boolean definition needs its own maximum before a raw 1 reads as
        // checked. When both limits are equal, the unchecked test wins.
        const Qt::CheckState state =
            number == minimum ? Qt::Unchecked : (number == maximum ? Qt::Checked : Qt::PartiallyChecked);
        return QVariant(checkStateTypeId(), &state);
    }
    }
    // Reached for a type outside the enumerators, which a stream can also deliver.
    return QVariant();
}

QByteArray Parameter::encodeValue(const QVariant &value) const
{
    // Zeroed up front, so every path returns the full size and short texts and byte arrays are
    // padded with zeros.
    QByteArray field(size, '\0');
    const auto copyInto = [&field](const QByteArray &bytes) {
        // A longer value is cut at the field's end. The cut counts bytes, so it can fall inside a
        // multi-byte UTF-8 character.
        std::memcpy(field.data(), bytes.constData(), size_t(qMin(field.size(), bytes.size())));
    };
    switch (type) {
    case Type::String:
        copyInto(value.toString().toUtf8());
        return field;
    case Type::ByteArray:
        copyInto(value.toByteArray());
        return field;
    case Type::Boolean: {
        // The state is taken as its number: a variant can hold any number under the check-state
        // type, and only the three states are values of it.
        static_assert(sizeof(Qt::CheckState) == sizeof(int), "a check state is stored as an int");
        int state = Qt::Unchecked;
        if (value.userType() == checkStateTypeId()) {
            std::memcpy(&state, value.constData(), sizeof(state));
        } else {
            // Converts a copy, as the argument is const. If the conversion fails, the state stays
            // unchecked and the minimum is written.
            QVariant converted = value;
            if (converted.convert(checkStateTypeId()))
                std::memcpy(&state, converted.constData(), sizeof(state));
        }
        if (state != Qt::Unchecked && state != Qt::PartiallyChecked && state != Qt::Checked) {
            logMessage(LogPriorities::Warning,
                       "Check state %d of parameter 0x%04x.%u is no state; written as unchecked", state,
                       unsigned(pid.id), unsigned(pid.instance));
            state = Qt::Unchecked;
        }
        // Partially checked is written as the maximum, so a raw value between the limits does not
        // survive decoding and encoding again.
        storeBigEndian(field, state == Qt::Unchecked ? minimum : maximum);
        return field;
    }
    case Type::UnsignedInt:
    case Type::SignedInt: {
        quint32 number = 0;
        switch (unit) {
        case Unit::DeciCelcius:
            // Going through a 64-bit integer keeps negative values defined: -20.0 becomes -200,
            // then 0xFFFFFF38, and a two-byte field stores FF 38. 25.19 is cut to 251.
            number = quint32(truncatedToInteger(value.toDouble() * 10.0));
            break;
        case Unit::HertzRes16:
            // 59.94 Hz gives 3928227.84 and is stored as 3928227.
            number = quint32(truncatedToInteger(value.toDouble() * 65536.0));
            break;
        case Unit::Volts:
            // The same scale as decoding. Rounding, not truncation: 1.001 V is 1000.9999... mV in
            // binary floating point and must still give 1001.
            number = quint32(roundedToInteger(value.toDouble() * 1000.0));
            break;
        case Unit::BitMask:
            // A mask is taken as unsigned even for SignedInt, since its top bit is a flag and not
            // a sign.
            number = value.toUInt();
            break;
        default:
            // An unknown unit leaves the number at 0, so the field is written as zeros.
            if (quint32(unit) > quint32(Unit::Volts))
                break;
            number = type == Type::SignedInt ? quint32(value.toInt()) : value.toUInt();
            break;
        }
        storeBigEndian(field, number);
        return field;
    }
    }
    return field;
}

QString Parameter::displayName() const
{
    return copyOfTableName(pid, true, name);
}

QString Parameter::untranslatedName() const
{
    return copyOfTableName(pid, false, name);
}

bool Parameter::operator==(const Parameter &other) const
{
    // Compares the stored name, not the displayed one, so the language has no influence. A
    // definition with a name of its own differs from its copy read back from a stream, because the
    // reader leaves the name alone.
    return name == other.name && pid == other.pid && size == other.size && access == other.access &&
        type == other.type && unit == other.unit && minimum == other.minimum && maximum == other.maximum &&
        defaultValue == other.defaultValue && scope == other.scope && flags == other.flags;
}

QString valueTypeName(Parameter::Type type)
{
    static const char *const Names[] = {
        QT_TRANSLATE_NOOP("QObject", "UnsignedInt"), QT_TRANSLATE_NOOP("QObject", "SignedInt"),
        QT_TRANSLATE_NOOP("QObject", "String"),      QT_TRANSLATE_NOOP("QObject", "ByteArray"),
        QT_TRANSLATE_NOOP("QObject", "Boolean"),
    };
    // The enumerator's value is the index, so the names must stay in the order of the enumeration.
    const quint32 index = quint32(type);
    return translatedOrInvalid(index < std::size(Names) ? Names[index] : nullptr);
}

QString unitName(Parameter::Unit unit)
{
    // A new unit needs its name at the matching position here. The conversions also treat anything
    // above Volts as unknown, so those tests have to move with it.
    static const char *const Names[] = {
        QT_TRANSLATE_NOOP("QObject", "Dimensionless"),
        QT_TRANSLATE_NOOP("QObject", "BitMask"),
        QT_TRANSLATE_NOOP("QObject", "DeciCelcius"),
        QT_TRANSLATE_NOOP("QObject", "Degrees"),
        QT_TRANSLATE_NOOP("QObject", "CentiPercent"),
        QT_TRANSLATE_NOOP("QObject", "DeciPercent"),
        QT_TRANSLATE_NOOP("QObject", "RevolutionsPerMinute"),
        QT_TRANSLATE_NOOP("QObject", "Percent"),
        QT_TRANSLATE_NOOP("QObject", "Minutes"),
        QT_TRANSLATE_NOOP("QObject", "HertzRes16"),
        QT_TRANSLATE_NOOP("QObject", "Volts"),
    };
    const quint32 index = quint32(unit);
    return translatedOrInvalid(index < std::size(Names) ? Names[index] : nullptr);
}

QString accessName(Parameter::Access access)
{
    // The values start at 1, so a switch takes the place of an index. There is no default: 0 or 4
    // falls through to the invalid name below.
    switch (access) {
    case Parameter::Access::ReadOnly:
        return translatedOrInvalid(QT_TRANSLATE_NOOP("QObject", "ReadOnly"));
    case Parameter::Access::WriteOnly:
        return translatedOrInvalid(QT_TRANSLATE_NOOP("QObject", "WriteOnly"));
    case Parameter::Access::ReadWrite:
        return translatedOrInvalid(QT_TRANSLATE_NOOP("QObject", "ReadWrite"));
    }
    return translatedOrInvalid(nullptr);
}

SeverityLevel panelErrorSeverity(quint16 parameterId)
{
    // Listed number by number because the severities are interleaved. Gaps count as no error: 2304
    // gives None although 2303 is an error and 2305 a warning.
    switch (parameterId) {
    case 2081:
    case 2084:
    case 2112:
    case 2303:
    case 2306:
    case 2307:
    case 2309:
    case 2310:
    case 2311:
    case 2313:
    case 2314:
    case 2338:
    case 2368:
    case 2370:
    case 2371:
        return SeverityLevel::Error;
    case 2080:
    case 2082:
    case 2083:
    case 2113:
    case 2305:
    case 2308:
    case 2312:
    case 2336:
    case 2337:
        return SeverityLevel::Warning;
    case 2369:
        return SeverityLevel::Information;
    default:
        return SeverityLevel::None;
    }
}

QByteArray bigEndian16(quint32 value)
{
    // Bits above the lowest 16 are dropped: 0x12345 gives the bytes 23 45.
    const char bytes[] = {char(value >> 8), char(value)};
    return QByteArray(bytes, 2);
}

QByteArray bigEndian32(quint32 value)
{
    const char bytes[] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    return QByteArray(bytes, 4);
}

OutStream &operator<<(OutStream &out, const Parameter &parameter)
{
    writeValueBlock(out, parameter.pid);
    out << parameter.size << quint8(parameter.access) << parameter.displayName() << quint8(parameter.type)
        << quint8(parameter.unit) << quint8(parameter.scope) << parameter.minimum << parameter.maximum
        << parameter.defaultValue;
    // The flags travel as four separate bools in this order, which is not the order of their bits;
    // the reader has to follow it.
    return out << parameter.hasFlag(Parameter::Visible) << parameter.hasFlag(Parameter::Cacheable)
               << parameter.hasFlag(Parameter::Persistent) << parameter.hasFlag(Parameter::Custom);
}

InStream &operator>>(InStream &in, Parameter &parameter)
{
    const uint16_t version = in.version();
    // Up to version 17 the PID is a bare number without a type block.
    if (version <= 17) {
        quint16 id = 0;
        in >> id;
        parameter.pid = PID(id);
    } else {
        readValueBlock(in, parameter.pid);
    }
    QString writtenName; // the display name of the writer's language: not the parameter's own name
    quint8 access = 0;
    quint8 type = 0;
    quint8 unit = 0;
    in >> parameter.size >> access >> writtenName >> type >> unit;
    parameter.access = Parameter::Access(access);
    parameter.type = Parameter::Type(type);
    parameter.unit = Parameter::Unit(unit);
    // A field the version lacks keeps what the target already holds, so read into a newly
    // constructed Parameter. The same goes for the range, the default and the Custom flag.
    if (version >= 202) {
        quint8 scope = 0;
        in >> scope;
        parameter.scope = Parameter::Scope(scope);
    }
    if (version >= 51)
        in >> parameter.minimum >> parameter.maximum;
    // Versions 60 to 62 wrote no default.
    if ((version >= 54 && version <= 59) || version >= 63)
        in >> parameter.defaultValue;

    // Bools, as the writer writes them (one byte either way in binary streams; text streams name
    // the kind).
    const auto readFlag = [&](quint32 flag) {
        bool stored = false;
        in >> stored;
        parameter.setFlag(flag, stored);
    };
    if (version >= 2)
        readFlag(Parameter::Visible);
    else
        parameter.setFlag(Parameter::Visible, true);
    // The fallback depends on the PID read above: in a version 279 stream number 530 becomes
    // uncacheable and number 600 cacheable.
    if (version >= 280)
        readFlag(Parameter::Cacheable);
    else
        parameter.setFlag(Parameter::Cacheable, !wasUncacheable(parameter.pid.id));
    // Before version 23 only PID 200, instance 0, counts as persistent; for every other PID the
    // flag is cleared.
    if (version >= 23)
        readFlag(Parameter::Persistent);
    else
        parameter.setFlag(Parameter::Persistent, parameter.pid == PID(200, 0));
    if (version >= 202)
        readFlag(Parameter::Custom);
    return in;
}
