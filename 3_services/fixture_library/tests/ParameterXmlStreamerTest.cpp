#include "fixture_library/ParameterXmlStreamer.h"

#include <gtest/gtest.h>

namespace {

struct Read
{
    bool ok;
    QString message;
    Parameter parameter;
};

Read readParameter(const QString &element, Parameter::Scope filter = Parameter::Scope::All)
{
    QXmlStreamReader reader(element);
    reader.readNextStartElement();
    Read read{false, QString(), Parameter()};
    ParameterXmlStreamer(60, 2, filter).parse(reader, read.parameter);
    read.ok = !reader.hasError();
    read.message = reader.errorString();
    return read;
}

QString element(const QString &attributes, const QString &children)
{
    return QStringLiteral("<Parameter %1>%2</Parameter>").arg(attributes, children);
}

const QString SizeAndType = QStringLiteral("<Size>2</Size><Type>unsignedint</Type>");

TEST(ParameterXmlStreamerTest, ReadsTheFieldsOfADefinition)
{
    const Read read = readParameter(
        element("PID='0x41B' Instance='3' scope='calibration'",
                "<Name>Gain</Name><Size>4</Size><Type>signedint</Type><Unit>degrees</Unit><Access>readwrite</Access>"
                "<Visible>false</Visible><Cacheable>false</Cacheable><Persistent>true</Persistent><Custom>true</Custom>"
                "<Minimum>-10</Minimum><Maximum>10</Maximum><Default>-3</Default><Unknown><x/></Unknown>"));
    ASSERT_TRUE(read.ok) << read.message.toStdString();
    const Parameter &p = read.parameter;
    EXPECT_EQ(p.pid, PID(0x41B, 2));
    EXPECT_EQ(p.name, "Gain");
    EXPECT_EQ(p.size, 4);
    EXPECT_EQ(p.type, Parameter::Type::SignedInt);
    EXPECT_EQ(p.unit, Parameter::Unit::Degrees);
    EXPECT_EQ(p.access, Parameter::Access::ReadWrite);
    EXPECT_EQ(p.scope, Parameter::Scope::Calibration);
    EXPECT_EQ(p.flags, Parameter::Persistent | Parameter::Custom);
    EXPECT_EQ(qint32(p.minimum), -10);
    EXPECT_EQ(qint32(p.maximum), 10);
    EXPECT_EQ(qint32(p.defaultValue), -3);

    const Read plain = readParameter(element("Pid='7'", "<Size>1</Size>"));
    ASSERT_TRUE(plain.ok);
    EXPECT_EQ(plain.parameter.flags, Parameter::Cacheable | Parameter::Visible) << "visible unless the file says";
    EXPECT_EQ(plain.parameter.pid, PID(7, 0));
}

// The checks of a definition, each case one element: the PID id it ends with and the message.
TEST(ParameterXmlStreamerTest, ChecksAsATable)
{
    struct Case
    {
        QString attributes;
        QString children;
        quint16 id;
        QString message; // null: no error
        Parameter::Scope filter = Parameter::Scope::All;
    };
    const QString range = QStringLiteral("range specified but is not a numeric type");
    const Case cases[] = {
        {"", SizeAndType, 0xFFFF, "Bad PID value"},
        {"Pid='abc'", SizeAndType, 0xFFFF, "Bad PID value"},
        {"Pid='0x10'", SizeAndType, 16, QString()},
        {"Pid='010'", SizeAndType, 8, QString()},
        {"Pid='5' instance='0'", SizeAndType, 0xFFFF, "Bad instance value"},
        {"Pid='5' instance='256'", SizeAndType, 5, QString()},
        {"Pid='5' instance='many'", SizeAndType, 5, QString()},
        {"Pid='5' instance='257'", SizeAndType, 0xFFFF, "Bad instance value"},
        {"Pid='5' scope='processor'", SizeAndType, 0xFFFF, QString(), Parameter::Scope::Calibration},
        {"Pid='5' scope='processor'", SizeAndType, 5, QString(), Parameter::Scope::All},
        {"Pid='5' scope='all'", SizeAndType, 5, QString(), Parameter::Scope::Calibration},
        {"Pid='5' scope='calibration'", SizeAndType, 5, QString(), Parameter::Scope::Calibration},
        {"Pid='5' scope='Processor'", SizeAndType, 0xFFFF, "Unrecognised scope value"},
        {"Pid='5'", SizeAndType + "<Scope>everywhere</Scope>", 0xFFFF, "Unrecognised scope value"},
        // The failing child stops the loop before Size; the name is that of PID 0xFFFF by then.
        {"Pid='5'", "<Scope>everywhere</Scope>" + SizeAndType, 0xFFFF, "item 5 () must have a size"},
        {"Pid='5'", "<Type>unsignedint</Type>", 5, "item 5 (Current Luminance) must have a size"},
        {"Pid='5'", "<Size>0</Size>", 5, "item 5 (Current Luminance) must have a size"},
        {"Pid='4000'", "<Name>Own</Name><Size>x</Size><Type>string</Type>", 4000, "item 4000 (Own) must have a size"},
        {"Pid='4000'", "<Name>Own</Name><Size>2</Size><Type>float</Type>", 4000, "Bad item type"},
        {"Pid='4000'", "<Size>2</Size><Unit>kelvin</Unit>", 4000, "Bad unit"},
        {"Pid='4000'", "<Size>2</Size><Access>rw</Access>", 4000, "Bad item access value"},
        {"Pid='4000'", "<Size>2</Size><Visible>TRUE</Visible>", 4000, "Bad item visible value"},
        {"Pid='4000'", "<Size>2</Size><Cacheable>1</Cacheable>", 4000, "Bad item cacheable value"},
        {"Pid='4000'", "<Size>2</Size><Persistent>yes</Persistent>", 4000, "Bad item persistent value"},
        {"Pid='4000'", "<Size>2</Size><Custom/>", 4000, "Bad item custom value"},
        {"Pid='4000'", "<Size>2</Size><Minimum></Minimum>", 4000, "Bad item minimum"},
        {"Pid='4000'", "<Size>2</Size><Maximum/>", 4000, "Bad item maximum"},
        {"Pid='4000'", "<Size>2</Size><Default></Default>", 4000, "Bad item default"},
        {"Pid='4000'", "<Name>S</Name><Size>2</Size><Type>string</Type><Default>5</Default>", 4000,
         "item 4000 (S) has a default specified but is not a numeric type"},
        {"Pid='4000'", "<Name>S</Name><Size>2</Size><Type>bytearray</Type><Maximum>5</Maximum><Default>1</Default>",
         4000, "item 4000 (S) has a " + range},
        {"Pid='4000'", "<Name>B</Name><Size>2</Size><Unit>bitmask</Unit><Default>5</Default>", 4000,
         "item 4000 (B) has a default specified but is not a numeric type"},
        {"Pid='4000'", "<Name>B</Name><Size>2</Size><Unit>bitmask</Unit><Minimum>1</Minimum>", 4000,
         "item 4000 (B) has a " + range},
        {"Pid='4000'", "<Name>I</Name><Size>2</Size><Type>signedint</Type><Default>5</Default>", 4000,
         "item 4000 (I) has a default specified but it is not between the minimum and maximum values"},
        {"Pid='4000'",
         "<Size>2</Size><Type>signedint</Type><Minimum>-10</Minimum><Maximum>10</Maximum><Default>5</Default>", 4000,
         QString()},
        {"Pid='4000'", "<Name>U</Name><Size>2</Size><Minimum>10</Minimum><Maximum>5</Maximum>", 4000,
         "item 4000 (U) minimum value is greater than maximum value"},
        {"Pid='4000'", "<Name>U</Name><Size>2</Size><Minimum>-1</Minimum>", 4000,
         "item 4000 (U) has a bad minimum value"},
        {"Pid='4000'", "<Name>U</Name><Size>2</Size><Maximum>4294967296</Maximum>", 4000,
         "item 4000 (U) has a bad maximum value"},
        {"Pid='4000'", "<Name>U</Name><Size>2</Size><Minimum>2</Minimum><Default>x</Default>", 4000,
         "item 4000 (U) has a bad default value"},
        {"Pid='4000'", "<Name>U</Name><Size>2</Size><Minimum>2</Minimum><Default>1</Default>", 4000,
         "item 4000 (U) has a default specified but it is not between the minimum and maximum values"},
        {"Pid='4000'", "<Size>2</Size><Type>boolean</Type><Maximum>4294967295</Maximum><Default>9</Default>", 4000,
         QString()},
        {"Pid='4000'", "<Size>2</Size><Name>a<b/></Name>", 4000, "Expected character data."},
    };
    for (const Case &c : cases) {
        const QString text = element(c.attributes, c.children);
        const Read read = readParameter(text, c.filter);
        EXPECT_EQ(read.parameter.pid.id, c.id) << text.toStdString();
        EXPECT_EQ(read.ok, c.message.isNull()) << text.toStdString() << ": " << read.message.toStdString();
        if (!c.message.isNull()) {
            EXPECT_EQ(read.message, c.message) << text.toStdString();
        }
    }
    EXPECT_EQ(readParameter(element("Pid='5' instance='256'", SizeAndType)).parameter.pid.instance, 255);
    EXPECT_EQ(readParameter(element("Pid='5' instance='many'", SizeAndType)).parameter.pid.instance, 255);
    EXPECT_EQ(readParameter(element("Pid='5' scope='processor'", SizeAndType)).parameter.scope,
              Parameter::Scope::Processor);
}

QString writtenParameter(const Parameter &parameter, std::map<quint16, quint32> counts)
{
    QString text;
    QXmlStreamWriter writer(&text);
    ParameterXmlStreamer(60, 2, Parameter::Scope::All, std::move(counts)).write(writer, parameter);
    return text;
}

TEST(ParameterXmlStreamerTest, WritesTheCanonicalForm)
{
    Parameter p = Parameter::define(PID(2000, 0), 4, Parameter::Access::ReadWrite, Parameter::Type::UnsignedInt,
                                    Parameter::Unit::Percent, Parameter::Persistent | Parameter::Custom,
                                    Parameter::Scope::Processor);
    p.name = QStringLiteral("Own");
    p.defaultValue = 7;
    EXPECT_EQ(writtenParameter(p, {{2000, 1}}),
              "<Parameter Pid=\"0x07D0\" scope=\"processor\"><Name>Own</Name><Size>4</Size><Type>unsignedint</Type>"
              "<Unit>percent</Unit><Access>readwrite</Access><Persistent>true</Persistent><Visible>false</Visible>"
              "<Cacheable>false</Cacheable><Custom>true</Custom></Parameter>");
    EXPECT_TRUE(writtenParameter(p, {{2000, 2}}).contains("instance=\"1\""));
    EXPECT_TRUE(writtenParameter(p, {}).contains("instance=\"1\"")) << "an id not counted counts 0";
    p.pid = PID(1050, 4);
    EXPECT_TRUE(writtenParameter(p, {{1050, 1}}).startsWith("<Parameter Pid=\"1050\" instance=\"5\""));
    p.pid = PID(1051, 0);
    EXPECT_TRUE(writtenParameter(p, {{1051, 1}}).startsWith("<Parameter Pid=\"0x041B\" scope"));

    // The built-in name of a PID is written untranslated.
    const Parameter builtIn = Parameter::define(PID(5, 0), 4, Parameter::Access::ReadWrite,
                                                Parameter::Type::UnsignedInt, Parameter::Unit::Dimensionless,
                                                Parameter::Cacheable | Parameter::Visible, Parameter::Scope::All);
    EXPECT_EQ(writtenParameter(builtIn, {{5, 1}}),
              "<Parameter Pid=\"5\"><Name>Current Luminance</Name><Size>4</Size><Type>unsignedint</Type>"
              "<Access>readwrite</Access></Parameter>");
}

// Whatever range the writer writes reads back equal: signed limits as signed numbers, unsigned
// ones (a maximum above 2^31 - 1 included) as unsigned numbers.
TEST(ParameterXmlStreamerTest, RangesReadBackEqual)
{
    struct Case
    {
        Parameter::Type type;
        quint32 minimum;
        quint32 maximum;
        const char *minimumText;
        const char *maximumText;
    };
    const Case cases[] = {
        {Parameter::Type::SignedInt, quint32(-10), 10, "-10", "10"},
        {Parameter::Type::SignedInt, 0x80000000u, 0x7FFFFFFFu, "-2147483648", "2147483647"},
        {Parameter::Type::UnsignedInt, 0, 0xFFFFFFFEu, "0", "4294967294"},
        {Parameter::Type::UnsignedInt, 0x80000000u, 0xFFFFFFFFu, "2147483648", "4294967295"},
        {Parameter::Type::Boolean, 1, 0xFFFFFFF0u, "1", "4294967280"},
    };
    for (const Case &c : cases) {
        Parameter p =
            Parameter::define(PID(77, 0), 4, Parameter::Access::ReadOnly, c.type, Parameter::Unit::Dimensionless,
                              Parameter::Cacheable | Parameter::Visible, Parameter::Scope::All);
        p.minimum = c.minimum;
        p.maximum = c.maximum;
        const QString text = writtenParameter(p, {{77, 1}});
        EXPECT_TRUE(text.contains(
            QStringLiteral("<Minimum>%1</Minimum><Maximum>%2</Maximum>").arg(c.minimumText, c.maximumText)))
            << text.toStdString();
        const Read read = readParameter(text);
        ASSERT_TRUE(read.ok) << text.toStdString() << ": " << read.message.toStdString();
        EXPECT_EQ(read.parameter.minimum, c.minimum) << text.toStdString();
        EXPECT_EQ(read.parameter.maximum, c.maximum) << text.toStdString();
        EXPECT_EQ(read.parameter.pid, p.pid);
        EXPECT_EQ(read.parameter.flags, p.flags);
    }
    Parameter unlimited = Parameter::define(PID(77, 0), 4, Parameter::Access::ReadOnly, Parameter::Type::UnsignedInt,
                                            Parameter::Unit::Dimensionless, 3, Parameter::Scope::All);
    EXPECT_FALSE(writtenParameter(unlimited, {{77, 1}}).contains("Minimum"));
}

} // namespace
