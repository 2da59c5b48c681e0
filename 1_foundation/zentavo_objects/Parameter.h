#pragma once
// The definition of one panel parameter: which PID, how many bytes its raw value has, how those
// bytes turn into a typed value and back, its unit and range, its access, scope and flags. Raw
// values are big-endian and belong to a definition only when their length equals `size`; the
// numeric kinds use sizes 1, 2 and 4. Neither conversion checks against the range: `minimum`,
// `maximum` and `defaultValue` inform the users of the definition (for Boolean, `minimum` is the
// raw value of false and `maximum` that of true). Nested in other values a definition travels in
// a type block of its code (119). A plain value; copy it freely between threads.

#include "zentavo_objects/PID.h"
#include "zentavo_objects/SeverityLevel.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QtGlobal>

#include <cstdint>

class InStream;
class OutStream;

struct Parameter
{
    static constexpr uint32_t staticTypeId() { return 119; }
    uint32_t typeId() const { return staticTypeId(); }

    // The value kind of the raw bytes.
    enum class Type : quint32 {
        UnsignedInt = 0, // big-endian, 1, 2 or 4 bytes
        SignedInt = 1, // two's complement, big-endian, 1, 2 or 4 bytes
        String = 2, // UTF-8, ended by the first zero byte or the end of the field
        ByteArray = 3, // opaque
        Boolean = 4, // unsigned as UnsignedInt: minimum is false, maximum true
    };
    // The unit of the decoded value. Only DeciCelcius (tenths), HertzRes16 (1/65536 steps) and
    // Volts (thousandths) scale; the others are labels.
    enum class Unit : quint32 {
        Dimensionless = 0,
        BitMask = 1,
        DeciCelcius = 2,
        Degrees = 3,
        CentiPercent = 4,
        DeciPercent = 5,
        RevolutionsPerMinute = 6,
        Percent = 7,
        Minutes = 8,
        HertzRes16 = 9,
        Volts = 10,
    };
    enum class Access : quint32 { ReadOnly = 1, WriteOnly = 2, ReadWrite = 3 }; // 0 is no valid access
    // Names and scopesMatch in FixtureTemplateNames.h.
    enum class Scope : qint32 { Invalid = -1, All = 0, Calibration = 1, Processor = 2 };

    // Bits of `flags`; the other bits are always clear.
    static constexpr quint32 Cacheable = 1;
    static constexpr quint32 Visible = 2;
    static constexpr quint32 Persistent = 4;
    static constexpr quint32 Custom = 8;

    // A definition with an empty name and the full range of its kind: minimum 0 and maximum
    // 0xFFFFFFFF, or -2147483648 to 2147483647 (as their bits) for SignedInt; default 0.
    static Parameter define(const PID &pid, quint8 size, Access access, Type type, Unit unit, quint32 flags,
                            Scope scope);

    // The typed value of a raw value: uint or int, double for the scaled units, QString,
    // QByteArray, or a Qt::CheckState for Boolean. Invalid when the length differs from `size`,
    // for an unknown kind, and for a unit the kind cannot carry (Volts unsigned, HertzRes16
    // signed, any unit above Volts). A numeric raw value of another size than 1, 2 or 4 is 0.
    QVariant decodeValue(const QByteArray &raw) const;
    // Exactly `size` bytes; what cannot be converted stays zero (Boolean: becomes `minimum`).
    // Scaled units are multiplied back by the scale of decodeValue: DeciCelcius and HertzRes16
    // truncate toward zero, Volts round to the nearest thousandth. Numbers keep their low bytes.
    QByteArray encodeValue(const QVariant &value) const;

    // The name of the PID in the parameter name table (ParameterStrings), translated, else `name`.
    QString displayName() const;
    // The same with the table's untranslated name; what pack files store.
    QString untranslatedName() const;

    bool hasFlag(quint32 flag) const { return (flags & flag) != 0; }
    void setFlag(quint32 flag, bool on) { flags = on ? (flags | flag) : (flags & ~flag); }

    bool operator==(const Parameter &other) const;
    bool operator!=(const Parameter &other) const { return !(*this == other); }

    QString name; // the parameter's own name, shown when the name table has no row for the PID
    PID pid;
    quint8 size = 0;
    Access access = Access::ReadOnly;
    Type type = Type::UnsignedInt;
    Unit unit = Unit::Dimensionless;
    quint32 minimum = 0;
    quint32 maximum = 0xFFFFFFFF;
    quint32 defaultValue = 0;
    Scope scope = Scope::All;
    quint32 flags = Cacheable;
};

// The enumerator's name ("UnsignedInt", "HertzRes16", "ReadWrite"), translated in the context
// "QObject"; "Invalid", untranslated, for any other value.
QString valueTypeName(Parameter::Type type);
QString unitName(Parameter::Unit unit);
QString accessName(Parameter::Access access);

// The severity of a panel error-status parameter number (the instance does not matter); None for
// every number that is not one.
SeverityLevel panelErrorSeverity(quint16 parameterId);

// The low 16 or 32 bits of the value, most significant byte first.
QByteArray bigEndian16(quint32 value);
QByteArray bigEndian32(quint32 value);

// The body of the type block (the current layout is written; every version from 0 on is read).
// The name written is displayName at the time of writing; a reader drops it, so `name` is never
// set from a stream.
InStream &operator>>(InStream &in, Parameter &parameter);
OutStream &operator<<(OutStream &out, const Parameter &parameter);
