/*
 * Checks a panel's values, versions, errors and stream form. Parameter definitions have to be set
 * first, because a reported value is accepted just for a listed parameter and at its defined size;
 * pending values lie over the reported ones without changing them. Version information is derived
 * from the firmware and configuration values and then cached, so the tests also fix when that
 * cache is renewed. The layout tables are static and shared by all panels. samplePanel and
 * writeSamplePanel describe the same panel, once as an object and once as bytes, and must change
 * together.
 */
#include "ObjectTestSupport.h"

#include "zentavo_objects/Panel.h"
#include "zentavo_objects/ValueStreams.h"

#include "archive/TypeCodes.h"
#include "testing/Bytes.h"

#include <gtest/gtest.h>

namespace {

using object_test::baseBlock;
using object_test::BytesInStream;
using object_test::readObject;
using object_test::roundTrip;
using object_test::streamOf;
using Interface = Panel::Interface;

// Takes int so that bytes such as 0x81 can be written plainly; in a list of signed char they would
// be a narrowing error. Zero bytes are kept like the others.
QByteArray raw(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (const int value : values)
        bytes.append(char(value));
    return bytes;
}

// The suffix is printed as a plain number, so 0x81 appears as 129.
std::string text(const SoftwareVersion &version)
{
    return std::to_string(version.major) + "." + std::to_string(version.minor) + "." + std::to_string(version.patch) +
        "/" + std::to_string(version.suffix);
}

std::string text(const PanelVersionInfo &info)
{
    return "fw " + text(info.firmware) + " cfg " + text(info.configuration) + " rev " +
        std::to_string(info.configurationRevision);
}

// The tests vary the id, size and access; the rest is fixed and the instance is 0.
Parameter panelParameter(quint16 id, quint8 size, Parameter::Access access = Parameter::Access::ReadWrite)
{
    return Parameter::define(PID(id, 0), size, access, Parameter::Type::ByteArray, Parameter::Unit::Dimensionless,
                             Parameter::Cacheable, Parameter::Scope::All);
}

TEST(PanelTest, InterfaceOrder)
{
    // The output decides first and the index breaks ties, so {1, 200} comes before {2, 0}. Equal
    // interfaces must not be less than each other, or they could not serve as map keys.
    const struct
    {
        Interface a;
        Interface b;
        bool less;
    } cases[] = {
        {{5, 3}, {-1, 0}, true}, // no interface sorts after every output
        {{-1, 0}, {5, 3}, false}, {{2, 0}, {2, 1}, true},  {{2, 1}, {2, 0}, false},
        {{1, 200}, {2, 0}, true}, {{2, 0}, {2, 0}, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.a < c.b, c.less) << c.a.output << "/" << int(c.a.dorskIndex) << " < " << c.b.output << "/"
                                     << int(c.b.dorskIndex);
    EXPECT_EQ(Interface(), Interface(-1, 0));
    EXPECT_NE(Interface(2, 0), Interface(2, 1));
}

TEST(PanelTest, DefaultsAndConstruction)
{
    const Panel fresh;
    EXPECT_EQ(fresh.nodeAddress, NodeAddress(0));
    EXPECT_EQ(fresh.key, FixTemplateKey());
    EXPECT_EQ(fresh.interface, Interface(-1, 0));
    EXPECT_EQ(fresh.flags, 0u);
    EXPECT_FALSE(fresh.versionInfo().isValid());
    // Revision 0xFFFF stands for no known revision; zero would be a real one.
    EXPECT_EQ(fresh.versionInfo().configurationRevision, 0xFFFF);

    const Panel panel(NodeAddress(0x1234), FixTemplateKey(1, 2, 3));
    EXPECT_EQ(panel.nodeAddress, NodeAddress(0x1234));
    EXPECT_EQ(panel.key, FixTemplateKey(1, 2, 3));
    EXPECT_EQ(panel.typeId(), 112u);
}

TEST(PanelTest, ParametersFromDefinitions)
{
    Panel panel;
    // Put in by hand to show that setting the definitions replaces the whole map.
    panel.parameters[PID(99)] = {3, raw({1})};
    panel.setParameterDefinitions({panelParameter(2, 4, Parameter::Access::ReadOnly),
                                   panelParameter(7, 2, Parameter::Access::WriteOnly), panelParameter(2, 6),
                                   panelParameter(9, 1)});
    ASSERT_EQ(panel.parameters.size(), 3u); // the old entry is gone, the second PID 2 ignored
    // The value is seeded with zeros at the defined size. Four bytes and access 1 show that the
    // first definition of PID 2 counted, and not the later one with six bytes and read-write
    // access.
    EXPECT_EQ(panel.parameters.at(PID(2)).value, QByteArray(4, '\0'));
    EXPECT_EQ(panel.parameters.at(PID(2)).access, 1u);

    const struct
    {
        quint16 id;
        bool readable;
        bool has;
    } cases[] = {
        {2, true, true},   {2, false, false}, // read only
        {7, true, false},  {7, false, true}, // write only
        {9, true, true},   {9, false, true}, // read-write
        {99, true, false}, {99, false, false}, // unknown
    };
    // The flag chooses the question: true asks whether the parameter can be read, false whether it
    // can be written. An unlisted parameter answers no to both.
    for (const auto &c : cases)
        EXPECT_EQ(panel.hasParameter(PID(c.id), c.readable), c.has) << c.id << " readable " << c.readable;
}

TEST(PanelTest, ReportedAndPendingValues)
{
    Panel panel;
    panel.setParameterDefinitions({panelParameter(5, 4)});

    // Three bytes do not fit a four-byte parameter, so the value is refused and the seeded zeros
    // stay.
    EXPECT_FALSE(panel.setReportedValue(PID(5), raw({1, 2, 3})));
    EXPECT_EQ(panel.parameterValue(PID(5), false), QByteArray(4, '\0'));
    // A report for an unlisted parameter is refused and must not create an entry.
    EXPECT_FALSE(panel.setReportedValue(PID(6), raw({1, 2, 3, 4})));
    EXPECT_TRUE(panel.parameters.count(PID(6)) == 0);
    EXPECT_TRUE(panel.setReportedValue(PID(5), raw({1, 2, 3, 4})));
    EXPECT_EQ(panel.parameterValue(PID(5), true), raw({1, 2, 3, 4}));

    // A null value means removing the pending one. It returns false here because nothing is
    // pending, and true further down, where there is something to remove.
    EXPECT_FALSE(panel.setPendingValue(PID(5), QByteArray()));
    EXPECT_TRUE(panel.setPendingValue(PID(5), raw({9, 9, 9, 9})));
    // With true a pending value hides the reported one; with false the reported value still reads
    // 1, 2, 3, 4.
    EXPECT_EQ(panel.parameterValue(PID(5), true), raw({9, 9, 9, 9}));
    EXPECT_EQ(panel.parameterValue(PID(5), false), raw({1, 2, 3, 4}));
    // A pending value of a parameter the node does not list is still shown with pending values.
    EXPECT_TRUE(panel.setPendingValue(PID(8), raw({7})));
    EXPECT_EQ(panel.parameterValue(PID(8), true), raw({7}));
    EXPECT_TRUE(panel.parameterValue(PID(8), false).isEmpty());
    EXPECT_TRUE(panel.setPendingValue(PID(5), QByteArray()));
    EXPECT_EQ(panel.parameterValue(PID(5), true), raw({1, 2, 3, 4}));
    // An empty but not null value is stored.
    EXPECT_TRUE(panel.setPendingValue(PID(9), QByteArray("")));
    EXPECT_EQ(panel.pendingValues.count(PID(9)), 1u);
}

TEST(PanelTest, TypedValues)
{
    Panel panel;
    Parameter rate = Parameter::define(PID(214), 2, Parameter::Access::ReadOnly, Parameter::Type::UnsignedInt,
                                       Parameter::Unit::Dimensionless, Parameter::Cacheable, Parameter::Scope::All);
    panel.setParameterDefinitions({rate});
    // The bytes are big-endian: 0x00 0x78 is 120.
    ASSERT_TRUE(panel.setReportedValue(PID(214), raw({0x00, 0x78})));
    EXPECT_EQ(panel.typedParameterValue(PID(214), &rate), QVariant(120u));
    // Without a definition there is no type to convert to, and without a stored value there is
    // nothing to convert. Both give an invalid QVariant.
    EXPECT_FALSE(panel.typedParameterValue(PID(214), nullptr).isValid());
    EXPECT_FALSE(panel.typedParameterValue(PID(215), &rate).isValid());
    // Typed reading prefers the pending value as well: 0x00F0 is 240.
    panel.setPendingValue(PID(214), raw({0x00, 0xF0}));
    EXPECT_EQ(panel.typedParameterValue(PID(214), &rate), QVariant(240u));
}

TEST(PanelTest, ErrorStatus)
{
    Panel panel;
    panel.addErrorStatus(0, PID(0x800), raw({1}));
    panel.addErrorStatus(0, PID(0x800), raw({2})); // the first value stays
    panel.addErrorStatus(2, PID(0x801), raw({1})); // no such map
    EXPECT_EQ(panel.errorStatus[0].at(PID(0x800)), raw({1}));
    EXPECT_EQ(panel.errorStatus[0].size(), 1u);
    EXPECT_TRUE(panel.errorStatus[1].empty());

    // With a single entry, the highest severity is that entry's own.
    EXPECT_EQ(panel.maxErrorSeverity(), panelErrorSeverity(0x800));
    EXPECT_TRUE(panel.hasErrorOfSeverity(panelErrorSeverity(0x800)));

    // The severity over both maps is the highest of the keys' severities.
    Panel mixed;
    SeverityLevel highest = SeverityLevel::None;
    for (quint16 id = 0x800; id <= 0x9FF; ++id) {
        // The 512 ids are split over both maps: 0x800 to 0x8FF give index 0, and 0x900 to 0x9FF
        // give index 1.
        mixed.addErrorStatus((id - 0x800) / 256, PID(id), raw({0}));
        highest = std::max(highest, panelErrorSeverity(id));
    }
    EXPECT_EQ(mixed.maxErrorSeverity(), highest);
    // If none of the ids had a severity, the comparison above would hold without testing anything.
    EXPECT_NE(highest, SeverityLevel::None);
    // Index 5 names no map, so the call is ignored and all 512 entries remain.
    mixed.clearErrorStatus(5);
    EXPECT_EQ(mixed.errorStatus[0].size() + mixed.errorStatus[1].size(), 512u);
    mixed.clearErrorStatus(0);
    mixed.clearErrorStatus(1);
    EXPECT_EQ(mixed.maxErrorSeverity(), SeverityLevel::None);
    EXPECT_FALSE(mixed.hasErrorOfSeverity(highest));
}

TEST(PanelTest, Neighbours)
{
    // Bit 0x80 of a port state marks the port that faces the processor, and its neighbour is
    // upstream. When both ports have the bit, A wins. 0x7F has each of the other bits set and
    // still gives no neighbour on either side.
    const struct
    {
        quint8 portA;
        quint8 portB;
        quint64 upstream;
        quint64 downstream;
    } cases[] = {
        {0x80, 0x00, 0xA, 0xB},
        {0x00, 0x80, 0xB, 0xA},
        {0x80, 0x80, 0xA, 0xB},
        {0x7F, 0x7F, 0, 0}, // neither faces the processor
    };
    for (const auto &c : cases) {
        Panel panel;
        panel.portANeighbour = NodeAddress(0xA);
        panel.portBNeighbour = NodeAddress(0xB);
        panel.portAState = c.portA;
        panel.portBState = c.portB;
        EXPECT_EQ(panel.upstreamNeighbour().value, c.upstream) << int(c.portA) << "/" << int(c.portB);
        EXPECT_EQ(panel.downstreamNeighbour().value, c.downstream) << int(c.portA) << "/" << int(c.portB);
    }
}

// The firmware-version rule: which firmware carries the configuration version in its own value.
TEST(PanelTest, VersionDecoding)
{
    const struct
    {
        // Six bytes hold major, minor, patch, suffix and a big-endian revision: 2, 1, 0, 0x05,
        // 0x12, 0x34 is 2.1.0 with revision 0x1234 = 4660. Four bytes of firmware still give a
        // version but no revision, and three give neither.
        QByteArray firmware;
        // The suffix has its kind in the top two bits and a number in the lower six. 0x82 is BETA
        // 2 and 0xD3 = 0xC0 + 19 is DEBUG 19. 0x05 has no kind bits and decodes to 0, which is why
        // that case expects "3.5.1/0".
        QByteArray configuration;
        // "cfg 0.0.0/0 rev 65535" means that neither source gave a configuration version. When the
        // firmware rule does not apply, an incomplete configuration value is kept as it was
        // decoded: 3.7.0 with 2.0.0 and revision 0xFFFF still shows cfg 2.0.0.
        const char *expected;
    } cases[] = {
        // A configuration-version value wins whenever it holds a version and a revision.
        {raw({3, 7, 0, 0, 0, 1}), raw({2, 1, 0, 0, 0, 9}), "fw 3.7.0/0 cfg 2.1.0/0 rev 9"},
        {raw({3, 4, 0, 0, 0, 7}), QByteArray(), "fw 3.4.0/0 cfg 3.4.0/0 rev 7"},
        {raw({3, 7, 0, 0}), QByteArray(), "fw 3.7.0/0 cfg 0.0.0/0 rev 65535"},
        {raw({3, 7, 0, 0, 0, 7}), QByteArray(), "fw 3.7.0/0 cfg 0.0.0/0 rev 65535"},
        // Major 0: all but 0.0.x-less.
        {raw({0, 0, 0, 0, 0, 7}), QByteArray(), "fw 0.0.0/0 cfg 0.0.0/0 rev 65535"},
        {raw({0, 0, 1, 0, 0, 7}), QByteArray(), "fw 0.0.1/0 cfg 0.0.1/0 rev 7"},
        {raw({0, 1, 0, 0, 0, 7}), QByteArray(), "fw 0.1.0/0 cfg 0.1.0/0 rev 7"},
        {raw({1, 0, 0, 0, 0, 7}), QByteArray(), "fw 1.0.0/0 cfg 1.0.0/0 rev 7"},
        {raw({2, 9, 9, 0, 0, 7}), QByteArray(), "fw 2.9.9/0 cfg 2.9.9/0 rev 7"},
        {raw({3, 5, 0, 0, 0, 7}), QByteArray(), "fw 3.5.0/0 cfg 3.5.0/0 rev 7"},
        // 3.5.1: BETA 0-2 and every DEBUG build; a suffix without kind bits is the release.
        {raw({3, 5, 1, 0x05, 0, 7}), QByteArray(), "fw 3.5.1/0 cfg 0.0.0/0 rev 65535"},
        {raw({3, 5, 1, 0x81, 0, 7}), QByteArray(), "fw 3.5.1/129 cfg 3.5.1/129 rev 7"},
        {raw({3, 5, 1, 0x80, 0, 7}), QByteArray(), "fw 3.5.1/128 cfg 3.5.1/128 rev 7"},
        {raw({3, 5, 1, 0x82, 0, 7}), QByteArray(), "fw 3.5.1/130 cfg 3.5.1/130 rev 7"},
        {raw({3, 5, 1, 0x83, 0, 7}), QByteArray(), "fw 3.5.1/131 cfg 0.0.0/0 rev 65535"},
        {raw({3, 5, 1, 0xC0, 0, 7}), QByteArray(), "fw 3.5.1/192 cfg 3.5.1/192 rev 7"},
        {raw({3, 5, 1, 0xFF, 0, 7}), QByteArray(), "fw 3.5.1/255 cfg 3.5.1/255 rev 7"},
        {raw({3, 5, 1, 0x41, 0, 7}), QByteArray(), "fw 3.5.1/65 cfg 0.0.0/0 rev 65535"},
        {raw({3, 5, 2, 0xC1, 0, 7}), QByteArray(), "fw 3.5.2/193 cfg 0.0.0/0 rev 65535"},
        // 3.6.0: DEBUG 1-19 only.
        {raw({3, 6, 0, 0xC1, 0, 7}), QByteArray(), "fw 3.6.0/193 cfg 3.6.0/193 rev 7"},
        {raw({3, 6, 0, 0xD3, 0, 7}), QByteArray(), "fw 3.6.0/211 cfg 3.6.0/211 rev 7"},
        {raw({3, 6, 0, 0xC0, 0, 7}), QByteArray(), "fw 3.6.0/192 cfg 0.0.0/0 rev 65535"},
        {raw({3, 6, 0, 0xD4, 0, 7}), QByteArray(), "fw 3.6.0/212 cfg 0.0.0/0 rev 65535"},
        {raw({3, 6, 0, 0x81, 0, 7}), QByteArray(), "fw 3.6.0/129 cfg 0.0.0/0 rev 65535"},
        {raw({3, 6, 1, 0xC1, 0, 7}), QByteArray(), "fw 3.6.1/193 cfg 0.0.0/0 rev 65535"},
        {raw({4, 0, 0, 0, 0, 7}), QByteArray(), "fw 4.0.0/0 cfg 0.0.0/0 rev 65535"},
        // Firmware that carries it, in a value too short for the revision.
        {raw({3, 4, 0, 0}), QByteArray(), "fw 3.4.0/0 cfg 0.0.0/0 rev 65535"},
        // A configuration value without a version or with revision 0xFFFF gives way to the rule.
        {raw({3, 4, 0, 0, 0, 7}), raw({0, 0, 0, 0, 0, 9}), "fw 3.4.0/0 cfg 3.4.0/0 rev 7"},
        {raw({3, 4, 0, 0, 0, 7}), raw({2, 0, 0, 0, 0xFF, 0xFF}), "fw 3.4.0/0 cfg 3.4.0/0 rev 7"},
        {raw({3, 7, 0, 0, 0, 7}), raw({2, 0, 0, 0, 0xFF, 0xFF}), "fw 3.7.0/0 cfg 2.0.0/0 rev 65535"},
        {raw({3, 7, 0, 0}), raw({2, 1, 0, 0x05, 0x12, 0x34}), "fw 3.7.0/0 cfg 2.1.0/0 rev 4660"},
        {QByteArray(), QByteArray(), "fw 0.0.0/0 cfg 0.0.0/0 rev 65535"},
        {raw({3, 4, 0}), raw({2, 1, 0, 0, 0}), "fw 0.0.0/0 cfg 0.0.0/0 rev 65535"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(text(decodePanelVersions(c.firmware, c.configuration)), c.expected)
            << testing_support::hex(c.firmware) << " / " << testing_support::hex(c.configuration);
}

TEST(PanelTest, VersionCacheFollowsReportedValues)
{
    Panel panel;
    // PID 2 holds the firmware version and PID 28 the configuration version. Both start as six
    // zero bytes, which hold no version, so the configuration version comes from the 3.4.0
    // firmware at first.
    panel.setParameterDefinitions({panelParameter(2, 6), panelParameter(28, 6)});
    ASSERT_TRUE(panel.setReportedValue(Panel::FirmwareVersionPid, raw({3, 4, 0, 0, 0, 7})));
    EXPECT_EQ(text(panel.versionInfo()), "fw 3.4.0/0 cfg 3.4.0/0 rev 7");
    EXPECT_TRUE(panel.versionInfo().isValid());

    // A copy carries the cache; a new firmware value empties it.
    const Panel copy(panel);
    EXPECT_EQ(text(copy.versionInfo()), "fw 3.4.0/0 cfg 3.4.0/0 rev 7");
    ASSERT_TRUE(panel.setReportedValue(Panel::FirmwareVersionPid, raw({3, 8, 0, 0, 0, 7})));
    // The seeded configuration value (six zero bytes) stays: revision 0, no version.
    EXPECT_EQ(text(panel.versionInfo()), "fw 3.8.0/0 cfg 0.0.0/0 rev 0");
    // A known firmware version does not make the information valid while the configuration version
    // is missing.
    EXPECT_FALSE(panel.versionInfo().isValid());
    ASSERT_TRUE(panel.setReportedValue(Panel::ConfigVersionPid, raw({1, 2, 0, 0, 0, 3})));
    EXPECT_EQ(text(panel.versionInfo()), "fw 3.8.0/0 cfg 1.2.0/0 rev 3");

    // Other parameters leave a valid cache alone.
    panel.setParameterDefinitions({panelParameter(2, 6), panelParameter(28, 6), panelParameter(3, 2)});
    panel.setReportedValue(Panel::FirmwareVersionPid, raw({3, 4, 0, 0, 0, 7}));
    // This call also fills the cache, which the next steps depend on.
    EXPECT_EQ(text(panel.versionInfo()), "fw 3.4.0/0 cfg 3.4.0/0 rev 7");
    // Writing to the map directly goes past the setter, so the cache does not notice 3.9.0. Still
    // reading 3.4.0 below proves that reporting PID 3 did not cause a new decode. Code that
    // changes a version value has to use setReportedValue.
    panel.parameters[Panel::FirmwareVersionPid].value = raw({3, 9, 0, 0, 0, 7});
    panel.setReportedValue(PID(3), raw({1, 2}));
    EXPECT_EQ(text(panel.versionInfo()), "fw 3.4.0/0 cfg 3.4.0/0 rev 7");
}

TEST(PanelTest, SerialCardTypeAndFactoryVersion)
{
    Panel panel;
    // The argument is the fallback, returned when the parameter is missing.
    EXPECT_EQ(panel.cardType(7), 7);
    EXPECT_EQ(panel.serialNumber(), QString());
    panel.setParameterDefinitions({panelParameter(3, 8), panelParameter(0xAA41, 2), panelParameter(0xA102, 4)});
    // The parameter is listed now, but its seeded zeros count as no card type, so the fallback
    // still applies.
    EXPECT_EQ(panel.cardType(7), 7);
    // The serial number ends at the zero bytes that pad the field.
    panel.setReportedValue(PID(3), raw({'A', 'B', '1', '2', 0, 0, 0, 0}));
    EXPECT_EQ(panel.serialNumber(), QStringLiteral("AB12"));
    // These are eight bytes of UTF-8, two of the characters taking two bytes each. They fill the
    // field completely, so the text must also end correctly without a zero byte.
    panel.setReportedValue(PID(3), QByteArray("\xC3\xA9t\xC3\xA9xyz", 8));
    EXPECT_EQ(panel.serialNumber(), QString::fromUtf8("\xC3\xA9t\xC3\xA9xyz"));
    // The low byte comes first: read as big-endian, these bytes would give 3072 instead of 12.
    panel.setReportedValue(PID(0xAA41), raw({12, 0}));
    EXPECT_EQ(panel.cardType(7), 12);

    // Seeded zeros are a readable value without a version, hence "Unknown". A suffix on its own,
    // as in the next case, does not make a version either.
    EXPECT_EQ(panel.factoryFirmwareVersionText(), QStringLiteral("Unknown"));
    panel.setReportedValue(PID(0xA102), raw({0, 0, 0, 0x81}));
    EXPECT_EQ(panel.factoryFirmwareVersionText(), QStringLiteral("Unknown"));
    panel.setReportedValue(PID(0xA102), raw({2, 3, 4, 0}));
    EXPECT_EQ(panel.factoryFirmwareVersionText(), QStringLiteral("2.3.4"));
    // A parameter that cannot be read gives "N/A" although its value 2.3.4 is still stored. A
    // missing parameter gives the same text.
    panel.parameters[PID(0xA102)].access = quint32(Parameter::Access::WriteOnly);
    EXPECT_EQ(panel.factoryFirmwareVersionText(), QStringLiteral("N/A"));
    panel.parameters.erase(PID(0xA102));
    EXPECT_EQ(panel.factoryFirmwareVersionText(), QStringLiteral("N/A"));
}

TEST(PanelTest, LayoutTables)
{
    // The tables outlive any single panel, so they are emptied here and again at the end to keep
    // tests from affecting each other.
    Panel::clearLayouts();
    const FixTemplateKey a(1, 2, 3);
    const FixTemplateKey b(4, 5, 6);
    auto map = std::make_shared<const QByteArray>("layout");
    Panel::setLayoutMap(a, map);
    EXPECT_EQ(Panel::findLayoutMap(a), map);
    // An unknown key gives a null pointer, so callers have to check before they use the bytes.
    EXPECT_EQ(Panel::findLayoutMap(b), nullptr);

    ParametricLayout layout;
    layout.words = {1, 2, 3, 4};
    Panel::setParametricLayout(a, layout);
    // Both keys get the same layout, so that erasing a can be seen to leave b in place.
    Panel::setParametricLayout(b, layout);
    ParametricLayout found;
    EXPECT_TRUE(Panel::findParametricLayout(a, found));
    EXPECT_EQ(found, layout);

    // One call removes the key from both tables, the layout map and the parametric layout.
    Panel::eraseLayouts(a);
    EXPECT_EQ(Panel::findLayoutMap(a), nullptr);
    // A failed search returns false and leaves the caller's object as it was.
    ParametricLayout untouched;
    EXPECT_FALSE(Panel::findParametricLayout(a, untouched));
    EXPECT_EQ(untouched, ParametricLayout());
    EXPECT_TRUE(Panel::findParametricLayout(b, found));
    // A reader keeps the bytes it got after the table lets go of them.
    EXPECT_EQ(*map, QByteArray("layout"));
    Panel::clearLayouts();
    EXPECT_FALSE(Panel::findParametricLayout(b, found));
}

Panel samplePanel()
{
    // The fields get distinct values, so that one which is skipped or swapped in the stream or a
    // clone shows up as a difference.
    Panel panel(NodeAddress(0x0011223344550000ull), FixTemplateKey(0x12, 0x34, 0x5678));
    panel.interface = Interface(3, 2);
    panel.portANeighbour = NodeAddress(0xAAAA);
    panel.portBNeighbour = NodeAddress(0xBBBB);
    panel.portAState = 0x81;
    panel.portBState = 0x02;
    panel.viaRedundantOutput = true;
    // The pair is access and value. Firmware 3.4.0 is chosen because it also carries the
    // configuration version, which gives the tests a valid version to check.
    panel.parameters[PID(2, 0)] = {1, raw({3, 4, 0, 0, 0, 7})};
    // The instance of 9 checks that both parts of a PID survive, and not just the id.
    panel.parameters[PID(0xA305, 9)] = {3, raw({0xAB})};
    panel.pendingValues[PID(0xA305, 9)] = raw({0xCD});
    panel.errorStatus[0][PID(0x801, 1)] = raw({1, 2});
    // An entry with an empty value has to be kept too, since the key alone reports the error.
    panel.errorStatus[1][PID(0x900, 0)] = QByteArray();
    panel.flags = 0x0281;
    return panel;
}

void expectSamePanel(const Panel &a, const Panel &b)
{
    // The version information is not compared here; the tests that need it check it separately.
    EXPECT_EQ(a.nodeAddress, b.nodeAddress);
    EXPECT_EQ(a.interface, b.interface);
    EXPECT_EQ(a.key, b.key);
    EXPECT_EQ(a.portANeighbour, b.portANeighbour);
    EXPECT_EQ(a.portBNeighbour, b.portBNeighbour);
    EXPECT_EQ(a.portAState, b.portAState);
    EXPECT_EQ(a.portBState, b.portBState);
    EXPECT_EQ(a.viaRedundantOutput, b.viaRedundantOutput);
    EXPECT_EQ(a.parameters, b.parameters);
    EXPECT_EQ(a.pendingValues, b.pendingValues);
    EXPECT_EQ(a.errorStatus, b.errorStatus);
    EXPECT_EQ(a.flags, b.flags);
}

// The stream form, built field by field.
void writeSamplePanel(OutStream &out)
{
    out << quint64(0x0011223344550000ull);
    // The interface is a nested block, while the address before it and the key after it are
    // written as plain numbers.
    out.beginType(173, true);
    out << quint32(3) << quint8(2);
    out.endType(173);
    out << quint16(0x5678) << quint8(0x34) << quint8(0x12); // manufacturer, family, product
    out << quint64(0xAAAA) << quint64(0xBBBB) << quint8(0x81) << quint8(0x02) << true;
    // A PID is its own block of type 132, with the id before the instance.
    const auto pid = [&](quint16 id, quint16 instance) {
        out.beginType(132, true);
        out << id << instance;
        out.endType(132);
    };
    // The parameters come first of the four maps, in ascending PID order. Each value is a pair
    // block of access and bytes.
    out.beginType(Archive::TypeCode::Map, true);
    out << quint32(2);
    pid(2, 0);
    out.beginType(Archive::TypeCode::Pair, true);
    out << quint32(1) << raw({3, 4, 0, 0, 0, 7});
    out.endType(Archive::TypeCode::Pair);
    pid(0xA305, 9);
    out.beginType(Archive::TypeCode::Pair, true);
    out << quint32(3) << raw({0xAB});
    out.endType(Archive::TypeCode::Pair);
    out.endType(Archive::TypeCode::Map);
    // The pending values and the two error maps hold plain bytes with no pair around them. Each
    // has one entry in the sample.
    const auto map = [&](quint16 id, quint16 instance, const QByteArray &value) {
        out.beginType(Archive::TypeCode::Map, true);
        out << quint32(1);
        pid(id, instance);
        out << value;
        out.endType(Archive::TypeCode::Map);
    };
    // The order is fixed: pending values, then error map 0, then error map 1. Flags come last.
    map(0xA305, 9, raw({0xCD}));
    map(0x801, 1, raw({1, 2}));
    map(0x900, 0, QByteArray());
    out << quint32(0x0281);
}

TEST(PanelTest, StreamForm)
{
    const Panel panel = samplePanel();
    EXPECT_BYTES(streamOf([&](OutStream &out) { panel.write(out); }), streamOf(writeSamplePanel));

    // 403 is the last version with a base block in front and 404 the first without, so both sides
    // of the limit are read.
    const struct
    {
        uint16_t version;
        bool baseBlock;
    } versions[] = {{0, true}, {403, true}, {404, false}, {ProjectStreamVersion, false}};
    for (const auto &v : versions) {
        const QByteArray bytes = streamOf(
            [&](OutStream &out) {
                if (v.baseBlock)
                    baseBlock(out);
                writeSamplePanel(out);
            },
            v.version);
        const auto read = readObject<Panel>(bytes, v.version);
        ASSERT_TRUE(read) << v.version;
        expectSamePanel(*read, panel);
        // The stream has no field for the decoded versions, so they must be worked out again from
        // the firmware value that was read.
        EXPECT_EQ(text(read->versionInfo()), "fw 3.4.0/0 cfg 3.4.0/0 rev 7") << v.version;
    }
    const auto copy = roundTrip(panel);
    ASSERT_TRUE(copy);
    expectSamePanel(*copy, panel);
}

TEST(PanelTest, ReadingReplacesEveryMapAndKeepsTheLastOfTwins)
{
    const QByteArray bytes = streamOf([&](OutStream &out) {
        out << quint64(1);
        writeValueBlock(out, Interface(0, 0));
        out << quint16(1) << quint8(2) << quint8(3) << quint64(0) << quint64(0) << quint8(0) << quint8(0) << false;
        out.beginType(Archive::TypeCode::Map, true);
        out << quint32(2);
        // Both entries name PID 5, with the values 1 and 2. The second replaces the first, which
        // leaves one parameter.
        for (const int value : {1, 2}) {
            writeValueBlock(out, PID(5));
            out.beginType(Archive::TypeCode::Pair, true);
            out << quint32(3) << raw({value});
            out.endType(Archive::TypeCode::Pair);
        }
        out.endType(Archive::TypeCode::Map);
        // Three empty maps follow, one for the pending values and two for the errors. They must
        // clear what the sample panel held.
        for (int m = 0; m < 3; ++m) {
            out.beginType(Archive::TypeCode::Map, true);
            out << quint32(0);
            out.endType(Archive::TypeCode::Map);
        }
        out << quint32(0);
    });
    // Starts from a filled panel, because on a fresh one leftovers could not be noticed.
    Panel panel = samplePanel();
    BytesInStream in(bytes, ProjectStreamVersion);
    panel.read(in.stream());
    ASSERT_EQ(panel.parameters.size(), 1u);
    EXPECT_EQ(panel.parameters.at(PID(5)).value, raw({2}));
    EXPECT_TRUE(panel.pendingValues.empty());
    EXPECT_TRUE(panel.errorStatus[0].empty());
    EXPECT_TRUE(panel.errorStatus[1].empty());
    // The cache of the values held before is gone.
    EXPECT_FALSE(panel.versionInfo().isValid());
}

TEST(PanelTest, CloneCopiesEverything)
{
    const Panel panel = samplePanel();
    // Asking for the versions before cloning means that the clone is taken from a panel whose
    // cache is already filled.
    EXPECT_TRUE(panel.versionInfo().isValid());
    const auto copy = object_test::cloneOf(panel);
    ASSERT_TRUE(copy);
    expectSamePanel(*copy, panel);
    EXPECT_EQ(copy->versionInfo(), panel.versionInfo());
}

} // namespace
