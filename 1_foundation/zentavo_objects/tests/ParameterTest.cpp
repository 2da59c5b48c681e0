#include "ObjectTestSupport.h"
#include "TranslationTestSupport.h"

#include "zentavo_objects/Parameter.h"
#include "zentavo_objects/ValueStreams.h"

#include "testing/Bytes.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using object_test::BytesInStream;
using object_test::streamOf;
using testing_support::bytes;
using testing_support::hex;
using translation_test::marked;
using translation_test::MarkingTranslator;
using Type = Parameter::Type;
using Unit = Parameter::Unit;

Parameter definition(Type type, Unit unit, quint8 size, quint32 minimum = 0, quint32 maximum = 0xFFFFFFFF)
{
    Parameter parameter = Parameter::define(PID(0x123), size, Parameter::Access::ReadWrite, type, unit,
                                            Parameter::Cacheable, Parameter::Scope::All);
    if (type != Type::SignedInt) {
        parameter.minimum = minimum;
        parameter.maximum = maximum;
    }
    return parameter;
}

// A value as a short text that names its kind, so that a failure shows both.
// A variant of the check-state type holding any number, as one built from outside data can.
// A variant of the check-state type holding any number, made as a caller's conversion makes it
// (copying a check state that holds no state would itself be undefined).
QVariant checkStateHolding(int number)
{
    QVariant value(number);
    const bool converted = value.convert(qRegisterMetaType<Qt::CheckState>("Qt::CheckState"));
    EXPECT_TRUE(converted) << number;
    EXPECT_EQ(value.userType(), qMetaTypeId<Qt::CheckState>()) << number;
    return value;
}

std::string describe(const QVariant &value)
{
    if (!value.isValid())
        return "invalid";
    if (value.userType() == qMetaTypeId<Qt::CheckState>())
        return "CheckState " + std::to_string(int(value.value<Qt::CheckState>()));
    switch (value.userType()) {
    case QMetaType::UInt:
        return "uint " + std::to_string(value.toUInt());
    case QMetaType::Int:
        return "int " + std::to_string(value.toInt());
    case QMetaType::Double:
        return "double " + QString::number(value.toDouble(), 'g', 17).toStdString();
    case QMetaType::QString:
        return "QString " + value.toString().toStdString();
    case QMetaType::QByteArray:
        return "QByteArray " + hex(value.toByteArray());
    default:
        return std::string("other ") + value.typeName();
    }
}

TEST(ParameterTest, DefaultsAndDefine)
{
    const Parameter parameter;
    EXPECT_EQ(parameter.pid, PID(0xFFFF, 0));
    EXPECT_EQ(parameter.size, 0);
    EXPECT_EQ(parameter.access, Parameter::Access::ReadOnly);
    EXPECT_EQ(parameter.type, Type::UnsignedInt);
    EXPECT_EQ(parameter.unit, Unit::Dimensionless);
    EXPECT_EQ(parameter.minimum, 0u);
    EXPECT_EQ(parameter.maximum, 0xFFFFFFFFu);
    EXPECT_EQ(parameter.defaultValue, 0u);
    EXPECT_EQ(parameter.scope, Parameter::Scope::All);
    EXPECT_EQ(parameter.flags, Parameter::Cacheable);

    const Parameter defined = Parameter::define(PID(0xA200, 3), 32, Parameter::Access::WriteOnly, Type::String,
                                                Unit::Minutes, 9, Parameter::Scope::Processor);
    EXPECT_TRUE(defined.name.isEmpty());
    EXPECT_EQ(defined.pid, PID(0xA200, 3));
    EXPECT_EQ(defined.size, 32);
    EXPECT_EQ(defined.access, Parameter::Access::WriteOnly);
    EXPECT_EQ(defined.type, Type::String);
    EXPECT_EQ(defined.unit, Unit::Minutes);
    EXPECT_EQ(defined.flags, 9u);
    EXPECT_EQ(defined.scope, Parameter::Scope::Processor);
    EXPECT_EQ(defined.minimum, 0u);
    EXPECT_EQ(defined.maximum, 0xFFFFFFFFu);
    EXPECT_EQ(defined.defaultValue, 0u);

    const Parameter signedOne = Parameter::define(PID(1), 2, Parameter::Access::ReadOnly, Type::SignedInt,
                                                  Unit::Dimensionless, 0, Parameter::Scope::All);
    EXPECT_EQ(qint32(signedOne.minimum), -2147483647 - 1);
    EXPECT_EQ(qint32(signedOne.maximum), 2147483647);
}

TEST(ParameterTest, PidOrderAndConstruction)
{
    EXPECT_EQ(PID(), PID(0xFFFF, 0));
    EXPECT_EQ(PID(7), PID(7, 0));
    EXPECT_LT(PID(1, 9), PID(2, 0));
    EXPECT_LT(PID(2, 0), PID(2, 1));
    EXPECT_LT(PID(0x7FFF, 0xFFFF), PID(0x8000, 0));
    EXPECT_FALSE(PID(3, 3) < PID(3, 3));
    ZentavoObjects::registerTypes();
    const QVariant value = QVariant::fromValue(PID(5, 6));
    EXPECT_STREQ(value.typeName(), "PID");
    EXPECT_EQ(value.value<PID>(), PID(5, 6));
}

TEST(ParameterTest, DecodeValue)
{
    const struct
    {
        Type type;
        Unit unit;
        quint8 size;
        QByteArray raw;
        std::string decoded;
        quint32 minimum = 0;
        quint32 maximum = 0xFFFFFFFF;
    } cases[] = {
        {Type::SignedInt, Unit::Dimensionless, 2, bytes({0xFF, 0xFF}), "int -1"},
        {Type::UnsignedInt, Unit::Dimensionless, 2, bytes({0xFF, 0xFF}), "uint 65535"},
        {Type::UnsignedInt, Unit::Dimensionless, 1, bytes({0x80}), "uint 128"},
        {Type::SignedInt, Unit::Dimensionless, 1, bytes({0x80}), "int -128"},
        {Type::UnsignedInt, Unit::Dimensionless, 4, bytes({0xDE, 0xAD, 0xBE, 0xEF}), "uint 3735928559"},
        {Type::SignedInt, Unit::Dimensionless, 4, bytes({0x80, 0x00, 0x00, 0x00}), "int -2147483648"},
        {Type::SignedInt, Unit::DeciCelcius, 2, bytes({0xFF, 0x38}), "double -20"},
        {Type::UnsignedInt, Unit::DeciCelcius, 2, bytes({0x00, 0xD7}), "double 21.5"},
        {Type::UnsignedInt, Unit::HertzRes16, 4, bytes({0x00, 0x01, 0x80, 0x00}), "double 1.5"},
        {Type::SignedInt, Unit::HertzRes16, 4, bytes({0x00, 0x01, 0x80, 0x00}), "invalid"},
        {Type::SignedInt, Unit::Volts, 2, bytes({0x0C, 0xE4}), "double 3.2999999999999998"},
        {Type::UnsignedInt, Unit::Volts, 2, bytes({0x0C, 0xE4}), "invalid"},
        {Type::UnsignedInt, Unit::CentiPercent, 2, bytes({0x09, 0xC4}), "uint 2500"},
        {Type::SignedInt, Unit::RevolutionsPerMinute, 2, bytes({0x09, 0xC4}), "int 2500"},
        {Type::UnsignedInt, Unit::BitMask, 1, bytes({0xA5}), "uint 165"},
        {Type::UnsignedInt, Unit(11), 2, bytes({0x00, 0x01}), "invalid"},
        {Type::SignedInt, Unit(11), 2, bytes({0x00, 0x01}), "invalid"},
        // The length must be the definition's size.
        {Type::UnsignedInt, Unit::Dimensionless, 2, bytes({0x01}), "invalid"},
        {Type::UnsignedInt, Unit::Dimensionless, 2, bytes({0x01, 0x02, 0x03}), "invalid"},
        {Type::ByteArray, Unit::Dimensionless, 2, bytes({0x01, 0x02, 0x03}), "invalid"},
        // Numeric kinds of another size read as 0.
        {Type::UnsignedInt, Unit::Dimensionless, 3, bytes({0x12, 0x34, 0x56}), "uint 0"},
        {Type::SignedInt, Unit::Dimensionless, 8, QByteArray(8, char(0x7F)), "int 0"},
        {Type::String, Unit::Dimensionless, 8, QByteArray("ABC\0XYZ\0", 8), "QString ABC"},
        {Type::String, Unit::Dimensionless, 8, QByteArray("ABCDEFGH"), "QString ABCDEFGH"},
        {Type::String, Unit::Dimensionless, 4, QByteArray("\xC3\xA9t\0", 4), "QString \xC3\xA9t"},
        {Type::String, Unit::Dimensionless, 0, QByteArray(), "QString "},
        {Type::ByteArray, Unit::Dimensionless, 3, bytes({0x00, 0xFF, 0x10}), "QByteArray 00 ff 10"},
        {Type::Boolean, Unit::Dimensionless, 1, bytes({0x00}), "CheckState 0", 0, 1},
        {Type::Boolean, Unit::Dimensionless, 1, bytes({0x01}), "CheckState 2", 0, 1},
        {Type::Boolean, Unit::Dimensionless, 1, bytes({0x02}), "CheckState 1", 0, 1},
        {Type::Boolean, Unit::Dimensionless, 2, bytes({0x00, 0x05}), "CheckState 0", 5, 5},
        // Boolean ignores the unit's scale.
        {Type::Boolean, Unit::DeciCelcius, 2, bytes({0x00, 0x0A}), "CheckState 2", 0, 10},
        {Type(5), Unit::Dimensionless, 1, bytes({0x01}), "invalid"},
    };
    for (const auto &c : cases) {
        const Parameter parameter = definition(c.type, c.unit, c.size, c.minimum, c.maximum);
        EXPECT_EQ(describe(parameter.decodeValue(c.raw)), c.decoded)
            << "type " << int(c.type) << " unit " << int(c.unit) << " raw " << hex(c.raw);
    }
}

TEST(ParameterTest, BooleansTravelAsTheCheckStateMetaType)
{
    const QVariant value = definition(Type::Boolean, Unit::Dimensionless, 1, 0, 1).decodeValue(bytes({0x01}));
    EXPECT_STREQ(value.typeName(), "Qt::CheckState");
}

TEST(ParameterTest, EncodeValue)
{
    const struct
    {
        Type type;
        Unit unit;
        quint8 size;
        QVariant value;
        QByteArray raw;
        quint32 minimum = 0;
        quint32 maximum = 0xFFFFFFFF;
    } cases[] = {
        {Type::SignedInt, Unit::DeciCelcius, 2, -20.0, bytes({0xFF, 0x38})},
        {Type::SignedInt, Unit::DeciCelcius, 2, 21.57, bytes({0x00, 0xD7})},
        {Type::SignedInt, Unit::DeciCelcius, 2, -21.57, bytes({0xFF, 0x29})},
        {Type::UnsignedInt, Unit::HertzRes16, 4, 1.5, bytes({0x00, 0x01, 0x80, 0x00})},
        // Volts are scaled as they decode: 3.3 V is 3300 mV.
        {Type::SignedInt, Unit::Volts, 2, 3.3, bytes({0x0C, 0xE4})},
        {Type::SignedInt, Unit::Volts, 2, 1.001, bytes({0x03, 0xE9})},
        {Type::SignedInt, Unit::Volts, 2, -12.5, bytes({0xCF, 0x2C})},
        {Type::UnsignedInt, Unit::Volts, 2, 5.0, bytes({0x13, 0x88})},
        {Type::SignedInt, Unit::Volts, 4, std::nan(""), bytes({0x00, 0x00, 0x00, 0x00})},
        {Type::SignedInt, Unit::Dimensionless, 2, -1, bytes({0xFF, 0xFF})},
        {Type::UnsignedInt, Unit::Dimensionless, 1, 300, bytes({0x2C})},
        {Type::UnsignedInt, Unit::Percent, 4, 0x01020304u, bytes({0x01, 0x02, 0x03, 0x04})},
        {Type::SignedInt, Unit::BitMask, 2, 0xBEEFu, bytes({0xBE, 0xEF})},
        {Type::UnsignedInt, Unit(11), 2, 5, bytes({0x00, 0x00})},
        {Type::UnsignedInt, Unit::Dimensionless, 3, 0x123456, bytes({0x00, 0x00, 0x00})},
        {Type::String, Unit::Dimensionless, 8, QStringLiteral("ABC"), QByteArray("ABC\0\0\0\0\0", 8)},
        {Type::String, Unit::Dimensionless, 8, QStringLiteral("ABCDEFGHIJ"), QByteArray("ABCDEFGH")},
        {Type::String, Unit::Dimensionless, 3, QString::fromUtf8("\xC3\xA9t\xC3\xA9"), QByteArray("\xC3\xA9t")},
        {Type::ByteArray, Unit::Dimensionless, 3, QByteArray("\x01\x02", 2), bytes({0x01, 0x02, 0x00})},
        {Type::ByteArray, Unit::Dimensionless, 2, QByteArray("\x01\x02\x03", 3), bytes({0x01, 0x02})},
        {Type::Boolean, Unit::Dimensionless, 1, QVariant::fromValue(Qt::PartiallyChecked), bytes({0x01}), 0, 1},
        {Type::Boolean, Unit::Dimensionless, 1, QVariant::fromValue(Qt::Checked), bytes({0x01}), 0, 1},
        {Type::Boolean, Unit::Dimensionless, 1, QVariant::fromValue(Qt::Unchecked), bytes({0x00}), 0, 1},
        {Type::Boolean, Unit::Dimensionless, 2, QVariant::fromValue(Qt::Checked), bytes({0x00, 0x0A}), 5, 10},
        {Type::Boolean, Unit::Dimensionless, 2, QVariant::fromValue(Qt::Unchecked), bytes({0x00, 0x05}), 5, 10},
        // Other kinds are converted to a check state; what does not convert is false.
        {Type::Boolean, Unit::Dimensionless, 1, 2, bytes({0x01}), 0, 1},
        {Type::Boolean, Unit::Dimensionless, 1, 0, bytes({0x00}), 0, 1},
        {Type::Boolean, Unit::Dimensionless, 1, QVariant(), bytes({0x07}), 7, 9},
        // A number that is no check state, converted or held under the check-state type, is false.
        {Type::Boolean, Unit::Dimensionless, 1, 7, bytes({0x00}), 0, 1},
        {Type::Boolean, Unit::Dimensionless, 1, -1, bytes({0x00}), 0, 1},
        {Type::Boolean, Unit::Dimensionless, 1, checkStateHolding(255), bytes({0x00}), 0, 1},
        {Type::Boolean, Unit::Dimensionless, 1, checkStateHolding(2), bytes({0x01}), 0, 1},
        {Type(5), Unit::Dimensionless, 2, 5, bytes({0x00, 0x00})},
    };
    for (const auto &c : cases) {
        const Parameter parameter = definition(c.type, c.unit, c.size, c.minimum, c.maximum);
        EXPECT_BYTES(parameter.encodeValue(c.value), c.raw)
            << "type " << int(c.type) << " unit " << int(c.unit) << " value " << describe(c.value);
    }
}

// Every raw value that decodes encodes back to itself, for every kind, unit and numeric size.
TEST(ParameterTest, DecodedValuesEncodeBackToTheirRawBytes)
{
    const auto rawOf = [](quint32 number, int size) {
        return size == 1 ? QByteArray(1, char(number)) : size == 2 ? bigEndian16(number) : bigEndian32(number);
    };
    for (Type type : {Type::UnsignedInt, Type::SignedInt, Type::Boolean}) {
        for (quint32 unit = 0; unit <= 11; ++unit) {
            for (int size : {1, 2, 4}) {
                const Parameter parameter = definition(type, Unit(unit), quint8(size), 3, 200);
                std::vector<quint32> numbers;
                if (size <= 2) {
                    for (quint32 number = 0; number < (1u << (8 * size)); ++number)
                        numbers.push_back(number);
                } else {
                    for (quint32 number = 0; number < 0xFFFF0000u; number += 0x00FEDCBAu)
                        numbers.push_back(number);
                    numbers.insert(numbers.end(), {0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu, 1u});
                }
                int mismatches = 0;
                for (quint32 number : numbers) {
                    const QByteArray raw = rawOf(number, size);
                    const QVariant decoded = parameter.decodeValue(raw);
                    if (!decoded.isValid() || (type == Type::Boolean && number != 3 && number != 200))
                        continue;
                    if (parameter.encodeValue(decoded) != raw && ++mismatches <= 3)
                        ADD_FAILURE() << "type " << int(type) << " unit " << unit << " raw " << hex(raw)
                                      << " decodes as " << describe(decoded) << " and encodes as "
                                      << hex(parameter.encodeValue(decoded));
                }
            }
        }
    }
    for (const QByteArray &raw : {QByteArray("AB\0\0", 4), QByteArray("ABCD"), QByteArray(4, '\0')}) {
        const Parameter text = definition(Type::String, Unit::Dimensionless, 4);
        EXPECT_BYTES(text.encodeValue(text.decodeValue(raw)), raw);
        const Parameter opaque = definition(Type::ByteArray, Unit::Dimensionless, 4);
        EXPECT_BYTES(opaque.encodeValue(opaque.decodeValue(raw)), raw);
    }
}

TEST(ParameterTest, BigEndianHelpersKeepTheLowBits)
{
    EXPECT_BYTES(bigEndian16(0x12345678u), bytes({0x56, 0x78}));
    EXPECT_BYTES(bigEndian32(0x12345678u), bytes({0x12, 0x34, 0x56, 0x78}));
    EXPECT_BYTES(bigEndian16(0), bytes({0x00, 0x00}));
}

TEST(ParameterTest, KindUnitAndAccessNames)
{
    EXPECT_EQ(valueTypeName(Type::UnsignedInt), QStringLiteral("UnsignedInt"));
    EXPECT_EQ(valueTypeName(Type::Boolean), QStringLiteral("Boolean"));
    EXPECT_EQ(valueTypeName(Type(5)), QStringLiteral("Invalid"));
    EXPECT_EQ(unitName(Unit::RevolutionsPerMinute), QStringLiteral("RevolutionsPerMinute"));
    EXPECT_EQ(unitName(Unit::HertzRes16), QStringLiteral("HertzRes16"));
    EXPECT_EQ(unitName(Unit(11)), QStringLiteral("Invalid"));
    EXPECT_EQ(accessName(Parameter::Access::ReadWrite), QStringLiteral("ReadWrite"));
    EXPECT_EQ(accessName(Parameter::Access(0)), QStringLiteral("Invalid"));

    const MarkingTranslator translator;
    EXPECT_EQ(valueTypeName(Type::SignedInt), marked("QObject", QStringLiteral("SignedInt")));
    EXPECT_EQ(unitName(Unit::Volts), marked("QObject", QStringLiteral("Volts")));
    EXPECT_EQ(accessName(Parameter::Access::WriteOnly), marked("QObject", QStringLiteral("WriteOnly")));
    EXPECT_EQ(accessName(Parameter::Access(4)), QStringLiteral("Invalid"));
}

TEST(ParameterTest, PanelErrorSeverities)
{
    const std::pair<SeverityLevel, std::vector<quint16>> levels[] = {
        {SeverityLevel::Error,
         {2081, 2084, 2112, 2303, 2306, 2307, 2309, 2310, 2311, 2313, 2314, 2338, 2368, 2370, 2371}},
        {SeverityLevel::Warning, {2080, 2082, 2083, 2113, 2305, 2308, 2312, 2336, 2337}},
        {SeverityLevel::Information, {2369}},
    };
    std::map<quint16, SeverityLevel> expected;
    for (const auto &[level, ids] : levels)
        for (quint16 id : ids)
            expected[id] = level;
    for (quint32 id = 0; id <= 0xFFFF; ++id) {
        const auto found = expected.find(quint16(id));
        const SeverityLevel level = found == expected.end() ? SeverityLevel::None : found->second;
        EXPECT_EQ(panelErrorSeverity(quint16(id)), level) << id;
    }
    EXPECT_EQ(panelErrorSeverity(2064), SeverityLevel::None);
}

TEST(ParameterTest, DisplayNamesComeFromTheNameTableFirst)
{
    Parameter parameter = definition(Type::UnsignedInt, Unit::Dimensionless, 1);
    parameter.name = QStringLiteral("Own name");
    parameter.pid = PID(6);
    EXPECT_EQ(parameter.displayName(), QStringLiteral("Own name"));
    EXPECT_EQ(parameter.untranslatedName(), QStringLiteral("Own name"));
    parameter.pid = PID(401, 7);
    EXPECT_EQ(parameter.displayName(), QStringLiteral("Temperature"));
    parameter.pid = PID(1101);
    EXPECT_EQ(parameter.displayName(), QString());

    parameter.pid = PID(2);
    const MarkingTranslator translator;
    EXPECT_EQ(parameter.displayName(), marked("ParameterStrings", QStringLiteral("Firmware Version")));
    EXPECT_EQ(parameter.untranslatedName(), QStringLiteral("Firmware Version"));
}

// The fields of a definition as streams of a given version hold them, written field by field.
struct OldDefinition
{
    PID pid{0x0456, 3};
    quint8 size = 2;
    quint8 access = 3;
    quint8 type = 1;
    quint8 unit = 2;
    quint8 scope = 2;
    quint32 minimum = 0xFFFFFF00u;
    quint32 maximum = 0x100u;
    quint32 defaultValue = 0x20u;
    quint8 visible = 0;
    quint8 cacheable = 0;
    quint8 persistent = 1;
    quint8 custom = 1;

    QByteArray bytesAt(uint16_t version) const
    {
        return streamOf(
            [&](OutStream &out) {
                if (version <= 17)
                    out << pid.id;
                else
                    writeValueBlock(out, pid);
                out << size << access << QStringLiteral("Written name") << type << unit;
                if (version >= 202)
                    out << scope;
                if (version >= 51)
                    out << minimum << maximum;
                if ((version >= 54 && version <= 59) || version >= 63)
                    out << defaultValue;
                if (version >= 2)
                    out << visible;
                if (version >= 280)
                    out << cacheable;
                if (version >= 23)
                    out << persistent;
                if (version >= 202)
                    out << custom;
            },
            version);
    }
};

Parameter readParameterAt(const QByteArray &data, uint16_t version, Parameter parameter = Parameter())
{
    BytesInStream in(data, version);
    in.stream() >> parameter;
    EXPECT_EQ(in.stream().bytesLeft(), 0u) << "version " << version;
    return parameter;
}

TEST(ParameterTest, WritesTheCurrentLayout)
{
    Parameter parameter =
        Parameter::define(PID(0x0102, 0x0304), 4, Parameter::Access::ReadWrite, Type::SignedInt, Unit::Volts,
                          Parameter::Visible | Parameter::Custom, Parameter::Scope::Calibration);
    parameter.name = QStringLiteral("N");
    parameter.defaultValue = 0x0A0B0C0D;
    const QByteArray written = streamOf([&](OutStream &out) { out << parameter; });
    EXPECT_BYTES(written,
                 bytes({
                     0x00, 0x84, 0x01, 0x02, 0x03, 0x04, // PID block 132: id, instance
                     0x04, // size
                     0x03, // access
                     0x00, 0x00, 0x00, 0x02, 0x00, 0x4E, // name "N", UTF-16
                     0x01, // type
                     0x0A, // unit
                     0x01, // scope
                     0x80, 0x00, 0x00, 0x00, // minimum
                     0x7F, 0xFF, 0xFF, 0xFF, // maximum
                     0x0A, 0x0B, 0x0C, 0x0D, // default
                     0x01, 0x00, 0x00, 0x01, // visible, cacheable, persistent, custom
                 }));
}

TEST(ParameterTest, ReadsEveryVersionThreshold)
{
    const OldDefinition stored;
    // What each version gives, read into a factory-fresh definition.
    const struct
    {
        uint16_t version;
        quint16 instance;
        quint8 scope;
        bool range;
        bool defaultValue;
        quint32 flags;
    } cases[] = {
        {1, 0, 0, false, false, Parameter::Visible | Parameter::Cacheable},
        {2, 0, 0, false, false, Parameter::Cacheable},
        {17, 0, 0, false, false, Parameter::Cacheable},
        {18, 3, 0, false, false, Parameter::Cacheable},
        {22, 3, 0, false, false, Parameter::Cacheable},
        {23, 3, 0, false, false, Parameter::Cacheable | Parameter::Persistent},
        {50, 3, 0, false, false, Parameter::Cacheable | Parameter::Persistent},
        {51, 3, 0, true, false, Parameter::Cacheable | Parameter::Persistent},
        {53, 3, 0, true, false, Parameter::Cacheable | Parameter::Persistent},
        {54, 3, 0, true, true, Parameter::Cacheable | Parameter::Persistent},
        {59, 3, 0, true, true, Parameter::Cacheable | Parameter::Persistent},
        {60, 3, 0, true, false, Parameter::Cacheable | Parameter::Persistent},
        {62, 3, 0, true, false, Parameter::Cacheable | Parameter::Persistent},
        {63, 3, 0, true, true, Parameter::Cacheable | Parameter::Persistent},
        {201, 3, 0, true, true, Parameter::Cacheable | Parameter::Persistent},
        {202, 3, 2, true, true, Parameter::Cacheable | Parameter::Persistent | Parameter::Custom},
        {279, 3, 2, true, true, Parameter::Cacheable | Parameter::Persistent | Parameter::Custom},
        {280, 3, 2, true, true, Parameter::Persistent | Parameter::Custom},
        {502, 3, 2, true, true, Parameter::Persistent | Parameter::Custom},
    };
    for (const auto &c : cases) {
        const Parameter read = readParameterAt(stored.bytesAt(c.version), c.version);
        EXPECT_EQ(read.pid, PID(0x0456, c.instance)) << c.version;
        EXPECT_TRUE(read.name.isEmpty()) << c.version;
        EXPECT_EQ(read.size, 2) << c.version;
        EXPECT_EQ(read.access, Parameter::Access::ReadWrite) << c.version;
        EXPECT_EQ(read.type, Type::SignedInt) << c.version;
        EXPECT_EQ(read.unit, Unit::DeciCelcius) << c.version;
        EXPECT_EQ(read.scope, Parameter::Scope(c.scope)) << c.version;
        EXPECT_EQ(read.minimum, c.range ? stored.minimum : 0u) << c.version;
        EXPECT_EQ(read.maximum, c.range ? stored.maximum : 0xFFFFFFFFu) << c.version;
        EXPECT_EQ(read.defaultValue, c.defaultValue ? stored.defaultValue : 0u) << c.version;
        EXPECT_EQ(read.flags, c.flags) << c.version;
    }
}

TEST(ParameterTest, FieldsAVersionDoesNotCarryKeepTheirValues)
{
    Parameter before;
    before.name = QStringLiteral("Kept");
    before.defaultValue = 77;
    before.flags = Parameter::Custom;
    OldDefinition stored;
    stored.custom = 0;
    const Parameter read = readParameterAt(stored.bytesAt(61), 61, before);
    EXPECT_EQ(read.defaultValue, 77u);
    EXPECT_EQ(read.name, QStringLiteral("Kept"));
    EXPECT_TRUE(read.hasFlag(Parameter::Custom)); // no Custom byte before version 202
    // Any non-zero flag byte sets the flag.
    stored.visible = 0x80;
    stored.custom = 2;
    const Parameter current = readParameterAt(stored.bytesAt(502), 502, before);
    EXPECT_TRUE(current.hasFlag(Parameter::Visible));
    EXPECT_TRUE(current.hasFlag(Parameter::Custom));
}

TEST(ParameterTest, OldStreamsDeriveCacheableAndPersistentFromThePid)
{
    const struct
    {
        PID pid;
        uint16_t version;
        bool cacheable;
        bool persistent;
    } cases[] = {
        {PID(520), 279, false, true},  {PID(519), 279, true, true},    {PID(545), 279, false, true},
        {PID(546), 279, true, true},   {PID(15), 279, false, true},    {PID(16), 279, false, true},
        {PID(17), 279, true, true},    {PID(18), 279, false, true},    {PID(510), 279, false, true},
        {PID(511), 279, false, true},  {PID(512), 279, true, true},    {PID(520), 280, true, true},
        {PID(200, 0), 22, true, true}, {PID(200, 1), 22, true, false}, {PID(201, 0), 22, true, false},
    };
    for (const auto &c : cases) {
        OldDefinition stored;
        stored.pid = c.pid;
        stored.cacheable = 1;
        stored.persistent = 1;
        const Parameter read = readParameterAt(stored.bytesAt(c.version), c.version);
        EXPECT_EQ(read.hasFlag(Parameter::Cacheable), c.cacheable) << c.pid.id << ":" << c.pid.instance;
        EXPECT_EQ(read.hasFlag(Parameter::Persistent), c.persistent) << c.pid.id << ":" << c.pid.instance;
    }
}

TEST(ParameterTest, RoundTripDropsTheWrittenName)
{
    ZentavoObjects::registerTypes();
    for (const PID &pid : {PID(2), PID(6), PID(0x9999, 4)}) {
        Parameter parameter =
            Parameter::define(pid, 8, Parameter::Access::ReadOnly, Type::String, Unit::Dimensionless,
                              Parameter::Visible | Parameter::Persistent, Parameter::Scope::Processor);
        parameter.name = QStringLiteral("Own");
        parameter.minimum = 1;
        parameter.defaultValue = 9;
        const QByteArray written = streamOf([&](OutStream &out) { writeValueBlock(out, parameter); });
        BytesInStream in(written);
        const std::unique_ptr<Parameter> read = Archive::ClassRegistry::instance().create<Parameter>(119);
        readValueBlock(in.stream(), *read);
        Parameter expected = parameter;
        expected.name.clear();
        EXPECT_EQ(*read, expected) << pid.id;
    }
    Parameter named = Parameter::define(PID(2), 8, Parameter::Access::ReadOnly, Type::String, Unit::Dimensionless, 0,
                                        Parameter::Scope::All);
    named.name = QStringLiteral("Own");
    const Parameter read = readParameterAt(streamOf([&](OutStream &out) { out << named; }), ProjectStreamVersion);
    EXPECT_TRUE(read.name.isEmpty());
    EXPECT_EQ(read.displayName(), QStringLiteral("Firmware Version"));
}

TEST(ParameterTest, TheWrittenNameIsTheDisplayNameOfTheCurrentLanguage)
{
    Parameter parameter = definition(Type::UnsignedInt, Unit::Dimensionless, 1);
    parameter.pid = PID(3);
    parameter.name = QStringLiteral("Own");
    const MarkingTranslator translator;
    const QByteArray written = streamOf([&](OutStream &out) { out << parameter; });
    BytesInStream in(written);
    PID pid;
    quint8 size = 0;
    quint8 access = 0;
    QString name;
    readValueBlock(in.stream(), pid);
    in.stream() >> size >> access >> name;
    EXPECT_EQ(name, marked("ParameterStrings", QStringLiteral("Serial Number")));
}

} // namespace
