/*
 * Checks how FixtureTemplateStreamer turns a template document into a FixtureTemplate and back.
 * Most tests take a TemplateDocument, whose parts have usable defaults, change what is under test
 * and pass it to loadTemplate, which returns the success flag, message, stream version and
 * template. Besides parsing, a load upgrades old documents, filters parameters and calibration
 * banks by scope and adds built-in parameters. The round-trip test also writes with savedTemplate
 * and compares through describe. The per-module definitions live in a table shared by the whole
 * process and must be registered before a template that needs them is loaded.
 */
#include "TemplateDescription.h"
#include "TemplateDocument.h"

#include "fixture_library/FixtureTemplateStreamer.h"

#include "zentavo_objects/BuiltInTemplateData.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

namespace {

using template_test::describe;
using template_test::loadTemplate;
using template_test::savedTemplate;
using template_test::TemplateDocument;
using template_test::withPhysical;

// One for each id from 520 to 545, 545 - 520 + 1 = 26. The parameter count in the completion test
// depends on it, so it must follow the loop below.
constexpr size_t PerLdmTemplates = 26;

// The processing unit's per-module definitions (PID 520 to 545), registered once for the process
// as the application does before the fixture library starts.
void registerLdmTemplates()
{
    // Two tests call this in one process. The table is shared, so without the flag the second call
    // would register the definitions again.
    static std::once_flag once;
    std::call_once(once, [] {
        for (quint16 id = 520; id <= 545; ++id)
            addLdmParameterTemplate(Parameter::define(PID(id, 0), 2, Parameter::Access::ReadWrite,
                                                      Parameter::Type::ByteArray, Parameter::Unit::Dimensionless,
                                                      Parameter::Custom, Parameter::Scope::All));
    });
}

TemplateDocument withBody(const QString &body)
{
    TemplateDocument document;
    document.body = body;
    return document;
}

// A root node needs a port count, so children has to bring one if the load is to succeed.
TemplateDocument rootNode(const QString &children)
{
    return withBody(QStringLiteral("<Class Type='Root Node'>") + children + QStringLiteral("</Class>"));
}

// The failures of the template format and of the element streamers under it: each a document and
// the message the load reports.
TEST(FixtureTemplateStreamerTest, ErrorsAsATable)
{
    // A null message means that the wording is not compared, just that there is some; the unclosed
    // document uses this.
    struct Case
    {
        const char *name;
        TemplateDocument document;
        QString message;
    };
    // The identity stands ahead of the name here. Its failure ends the reading before the name is
    // reached, so the missing name is what gets reported.
    TemplateDocument identityWithoutProduct;
    identityWithoutProduct.identity = QStringLiteral("<Identity ManufacturerId='1' FamilyId='2'/>");
    // The text in before goes ahead of the identity. With the name and the operating modes moved
    // there, both are already read when the identity fails, and the identity's own message comes
    // through.
    TemplateDocument identityAfterName = identityWithoutProduct;
    identityAfterName.before = identityAfterName.name + identityAfterName.operatingModes;
    identityAfterName.name.clear();
    identityAfterName.operatingModes.clear();
    TemplateDocument badFamilyAfterName;
    badFamilyAfterName.before = badFamilyAfterName.name + badFamilyAfterName.operatingModes;
    badFamilyAfterName.name.clear();
    badFamilyAfterName.operatingModes.clear();
    badFamilyAfterName.identity = QStringLiteral("<Identity ManufacturerId='1' FamilyId='x' ProductId='3'/>");
    TemplateDocument noName;
    noName.name.clear();
    TemplateDocument emptyName;
    emptyName.name = QStringLiteral("<Name></Name>");
    TemplateDocument noModes;
    noModes.operatingModes.clear();
    TemplateDocument noNameNoModes = noModes;
    noNameNoModes.name.clear();
    // Version 51 is the first that must bring its own modes; up to 50 the load adds a default one,
    // as the upgrade test shows.
    TemplateDocument emptyModes;
    emptyModes.operatingModes = QStringLiteral("<OperatingModes/>");
    emptyModes.streamVersion = 51;
    TemplateDocument noIdentity;
    noIdentity.identity.clear();
    TemplateDocument noIdentityNoName = noIdentity;
    noIdentityNoName.name.clear();
    // An old document may carry its key in the root's attributes. These lack the product id, so
    // the key stays incomplete.
    TemplateDocument noKeyAtAll;
    noKeyAtAll.streamVersion.reset();
    noKeyAtAll.identity.clear();
    noKeyAtAll.rootAttributes = QStringLiteral("ManufacturerId='1' FamilyId='2'");

    // Where several parts are missing, the name is reported first. Words must match in letter
    // case, and the expected case differs by element: RGB and Yes, but single for the gain
    // control. A sub-device may be listed twice with the same group; a different group is the
    // error. The order of elements matters too: even a radius of 0 is refused while the dimensions
    // have not been read.
    const Case cases[] = {
        {"identity without product id; the name after it is not read", identityWithoutProduct,
         "<Name> element is missing"},
        {"identity without product id", identityAfterName,
         "Manufacturer, family and product ID attributes must be specified"},
        {"identity attribute not a number", badFamilyAfterName, "Invalid attribute FamilyId in  got: x"},
        {"no key at all in an old document", noKeyAtAll,
         "Manufacturer, family and product ID attributes must be specified"},
        // Once loaded under the default key, its saved form did not load again.
        {"no identity in a version-60 document", noIdentity, "<Identity> element is missing"},
        {"neither identity nor name", noIdentityNoName, "<Name> element is missing"},
        {"no name", noName, "<Name> element is missing"},
        {"empty name", emptyName, "<Name> element is missing"},
        {"no operating modes", noModes, "Operating modes are missing"},
        {"neither name nor operating modes", noNameNoModes, "<Name> element is missing"},
        {"empty operating modes in version 51", emptyModes, "Operating modes are missing"},
        {"class word in other letter case", withBody("<Class Type='root node'/>"),
         "Unrecognised fixture class: root node"},
        {"root node without port count", rootNode(""), "PortCount is missing"},
        {"root node with port count 0", rootNode("<PortCount>0</PortCount>"), "PortCount is missing"},
        {"root node with port count not a number", rootNode("<PortCount>x</PortCount>"), "PortCount is missing"},
        {"auto-detect in lower case, any class", withBody("<Class Type='Fixture'><AutoDetect>yes</AutoDetect></Class>"),
         "Bad auto-detect value"},
        {"maximum devices 0", rootNode("<PortCount>2</PortCount><MaximumDevicesPerPort>0</MaximumDevicesPerPort>"),
         "Bad maximum device count value"},
        {"maximum pixels not a number",
         rootNode("<PortCount>2</PortCount><MaximumPixelsPerPort>x</MaximumPixelsPerPort>"),
         "Bad maximum pixel count value"},
        {"sub-device family in hex",
         rootNode("<PortCount>2</PortCount><SubDevice ManufacturerId='1' FamilyId='0x01' ProductId='2'/>"),
         "Bad family ID"},
        {"sub-device manufacturer not a number", rootNode("<PortCount>2</PortCount><SubDevice ManufacturerId='m'/>"),
         "Bad manufacturer ID"},
        {"sub-device product not a number", rootNode("<PortCount>2</PortCount><SubDevice ProductId='p'/>"),
         "Bad product ID"},
        {"sub-device group 4294967295",
         rootNode(
             "<PortCount>2</PortCount><SubDevice ManufacturerId='1' FamilyId='1' ProductId='2' Group='4294967295'/>"),
         "Bad group number"},
        {"sub-device group negative",
         rootNode("<PortCount>2</PortCount><SubDevice ManufacturerId='1' FamilyId='1' ProductId='2' Group='-1'/>"),
         "Bad group number"},
        {"sub-device without product", rootNode("<PortCount>2</PortCount><SubDevice ManufacturerId='1' FamilyId='1'/>"),
         "Manufacturer, family and product ID attributes for sub-fixture must be specified"},
        {"sub-device twice with other groups",
         rootNode("<PortCount>2</PortCount><SubDevice ManufacturerId='1' FamilyId='1' ProductId='2' Group='1'/>"
                  "<SubDevice ManufacturerId='1' FamilyId='1' ProductId='2' Group='2'/>"),
         "Duplicate sub-fixture found with a different group number"},
        {"max frame rate not a number", withBody("<MaxFrameRate>fast</MaxFrameRate>"), "Bad max frame rate value"},
        {"dimensions without horizontal pixels",
         withBody("<PhysicalProperties><Dimensions><VerticalPixels>2</VerticalPixels><Width>4</Width>"
                  "<Height>2</Height></Dimensions></PhysicalProperties>"),
         "Bad horizontal pixels value"},
        {"dimensions without width",
         withBody(
             "<PhysicalProperties><Dimensions><HorizontalPixels>4</HorizontalPixels><VerticalPixels>2</VerticalPixels>"
             "<Height>2</Height></Dimensions></PhysicalProperties>"),
         "Invalid dimensions"},
        {"width 0 reports the later message",
         withBody(
             "<PhysicalProperties><Dimensions><HorizontalPixels>4</HorizontalPixels><VerticalPixels>2</VerticalPixels>"
             "<Width>0</Width><Height>2</Height></Dimensions></PhysicalProperties>"),
         "Invalid dimensions"},
        {"shape unknown", withPhysical("<Shape>Circle</Shape>"), "Bad shape value"},
        {"orientation unknown", withPhysical("<ShapeOrientation>Up</ShapeOrientation>"), "Bad orientation value"},
        {"radius larger than the panel", withPhysical("<ShapeRadius>25</ShapeRadius>"), "Bad radius value"},
        {"radius before the dimensions",
         withBody("<PhysicalProperties><ShapeRadius>0</ShapeRadius></PhysicalProperties>"), "Bad radius value"},
        {"luminance not a number", withPhysical("<Luminance>bright</Luminance>"), "Bad luminance value"},
        {"frame delay not a number", withPhysical("<FrameDelay>-1</FrameDelay>"), "Bad frame delay value"},
        {"load penalty negative", withPhysical("<LoadPenalty>-1</LoadPenalty>"), "Bad load penalty value"},
        {"load penalty not a number", withPhysical("<LoadPenalty>high</LoadPenalty>"), "Bad load penalty value"},
        {"load penalty not finite", withPhysical("<LoadPenalty>inf</LoadPenalty>"), "Bad load penalty value"},
        {"rotation penalty in lower case", withPhysical("<RotationPenalty>no</RotationPenalty>"),
         "Bad rotation penalty value"},
        {"link point in other case", withBody("<CanvasProperties><LinkIn>centre</LinkIn></CanvasProperties>"),
         "Bad link point name"},
        {"LED type in lower case", withBody("<LedType>rgb</LedType>"), "Unknown LED type: rgb"},
        {"current gains with an unknown child", withBody("<CurrentGains><Foo>1</Foo></CurrentGains>"),
         "Unknown tag: foo"},
        {"default current gain not a number",
         withBody("<CurrentGains><DefaultCurrentGain>x</DefaultCurrentGain></CurrentGains>"),
         "Bad default current gain value"},
        {"gain control word in other case", withBody("<CurrentGains><GainControl>Single</GainControl></CurrentGains>"),
         "Bad gain control type value"},
        {"gain register not a number",
         withBody("<CurrentGains><Settings><Setting registervalue='x' display='a'/></Settings></CurrentGains>"),
         "Bad register value"},
        {"built-in test pattern", withBody("<TestPatterns><TestPattern Id='3' Name='x'/></TestPatterns>"),
         "Test pattern 3 is a built-in pattern"},
        {"colour calibration without a name",
         withBody("<ColourCalibrations><ColourCalibration id='1' name=''/></ColourCalibrations>"),
         "Colour Calibration 1 must have a name"},
        {"parameter of size 0", withBody("<Parameters><Parameter Pid='5'><Size>0</Size></Parameter></Parameters>"),
         "item 5 (Current Luminance) must have a size"},
        {"parameter with a bad range",
         withBody("<Parameters><Parameter Pid='5'><Size>1</Size><Minimum>3</Minimum><Maximum>2</Maximum></Parameter>"
                  "</Parameters>"),
         "item 5 (Current Luminance) minimum value is greater than maximum value"},
        {"capability holding an element", withBody("<Capabilities><Capability>a<b/></Capability></Capabilities>"),
         "Expected character data."},
        {"unclosed document element", withBody("<Name>cut"), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const template_test::Loaded loaded = loadTemplate(c.document);
        EXPECT_FALSE(loaded.ok);
        // isNull() and not isEmpty(): a null QString asks for any message, whereas an empty one
        // would be compared like the rest.
        if (!c.message.isNull()) {
            EXPECT_EQ(loaded.message, c.message);
        } else {
            EXPECT_FALSE(loaded.message.isEmpty());
        }
    }
}

// Mixes valid values with ones that cannot be read. The load has to succeed, because the bad
// values used here fall back to defaults, unlike those in the error table.
TEST(FixtureTemplateStreamerTest, ReadsEveryPartOfAPanelType)
{
    TemplateDocument document;
    document.identity = QStringLiteral("<identity manufacturerid='0x1a2' familyid='3' productid='4'/>");
    // Several entries are there to be passed over. The sub-device with manufacturer q would fail
    // in a root node, but the class is Fixture and its children are skipped. The Name inside
    // Unknown must not replace the template's own. Test pattern 40 occurs twice to show that the
    // later name stays, and METADATA in capitals, like the lower-case identity above, shows that
    // element names ignore letter case.
    document.body = QStringLiteral(
        "<METADATA><Author>Ann</Author><Wrapper><TilewrightVersion>2.1 RC3</TilewrightVersion></Wrapper>"
        "<Revision>x</Revision><Note>n</Note></METADATA>"
        "<ShortName> TP </ShortName><ExternalEeprom>x</ExternalEeprom>"
        "<Platform CardType='Lomex' FPGAType='Velk' PhysicalLayer='LVCMOS'/>"
        "<Class Type='Fixture'><PortCount>9</PortCount><SubDevice ManufacturerId='q'/><AutoDetect>Yes</AutoDetect>"
        "</Class>"
        "<IcType>NoSuchChip</IcType><MaxFrameRate>59.94</MaxFrameRate>"
        "<PhysicalProperties><Dimensions><HorizontalPixels>8</HorizontalPixels><VerticalPixels>4</VerticalPixels>"
        "<Width>80</Width><Height>40</Height><HorizontalLDMs>2</HorizontalLDMs></Dimensions>"
        "<Shape>Rounded Rectangle</Shape><ShapeOrientation>Top Right</ShapeOrientation><ShapeRadius>5</ShapeRadius>"
        "<Luminance>1200</Luminance><FrameDelay>258</FrameDelay><LoadPenalty>2</LoadPenalty>"
        "<RotationPenalty>No</RotationPenalty><CobAssembly>yes</CobAssembly></PhysicalProperties>"
        "<CanvasProperties><LinkIn>Left</LinkIn></CanvasProperties>"
        "<ReleaseStatus>Public</ReleaseStatus><LedType>RGBF</LedType>"
        "<TestPatterns><TestPattern Id='40' Name='Grid'/><TestPattern Id='40' Name='Grid 2'/><Other/></TestPatterns>"
        "<FanControlSettings><FanControlSetting><Id>3</Id><Name>Quiet</Name></FanControlSetting></FanControlSettings>"
        "<CurrentGains><DefaultCurrentGain>300</DefaultCurrentGain><GainControl>individual</GainControl>"
        "<Settings><Setting display='Low'/><Setting registervalue='2' display='High'/><Other/></Settings>"
        "</CurrentGains><Unknown><Name>ignored</Name></Unknown>");
    const template_test::Loaded loaded = loadTemplate(document);
    ASSERT_TRUE(loaded.ok) << loaded.message.toStdString();
    const FixtureTemplate &t = loaded.fixtureTemplate;
    // The key is built from product, family and manufacturer, the reverse of the attribute order
    // in the document.
    EXPECT_EQ(t.key, FixTemplateKey(4, 3, 0x1A2));
    EXPECT_EQ(t.name, "Test panel");
    EXPECT_EQ(t.shortName, " TP ");
    EXPECT_EQ(t.author, "Ann");
    EXPECT_EQ(t.tilewrightVersion, SoftwareVersion(2, 1, 0, 0x43)) << "metadata children are found at any depth";
    // A revision that is not a number becomes 0, and the x given for ExternalEeprom likewise
    // becomes false.
    EXPECT_EQ(t.revision, 0);
    EXPECT_EQ(t.md5Sum, QString()) << "a missing metadata child gets its default";
    EXPECT_FALSE(t.externalEeprom);
    EXPECT_EQ(t.platformKey, (PlatformKey{FpgaType::Velk, CardType::Lomex, PhysicalLayer::Lvcmos}));
    EXPECT_EQ(t.fixtureClass, FixtureClass::Fixture);
    EXPECT_EQ(t.portCount, 0) << "root-node children are skipped for other classes";
    EXPECT_FALSE(t.autoDetect);
    // An unknown IcType is accepted and kept as Invalid, whereas an unknown LED type stops the
    // load.
    EXPECT_EQ(t.icType, LedDriverType::Invalid);
    EXPECT_EQ(t.maxFrameRate, 59.94);
    EXPECT_EQ(t.horizontalPixels, 8u);
    EXPECT_EQ(t.physicalSize, QSizeF(80, 40));
    // The pitch is 80 / 8 = 10 across and 40 / 4 = 10 down; the origin lies half a pitch out in
    // both directions, hence -5.
    EXPECT_EQ(t.pixelOrigin, QPointF(-5, -5));
    EXPECT_EQ(t.horizontalLdms, 1) << "LDM counts only when both are given";
    EXPECT_EQ(t.shape, FixtureShape::RoundedRectangleConvex);
    EXPECT_EQ(t.shapeOrientation, ShapeOrientation::TopRight);
    EXPECT_EQ(t.shapeRadius, 5.0);
    EXPECT_EQ(t.luminance, 1200u);
    // 258 is 256 + 2, and the frame delay keeps the low 8 bits. The default current gain below is
    // cut the same way: 300 - 256 = 44.
    EXPECT_EQ(t.frameDelay, 2);
    EXPECT_EQ(t.loadPenalty, 2.0);
    EXPECT_FALSE(t.rotationPenalty);
    EXPECT_FALSE(t.cobAssembly);
    EXPECT_EQ(t.topologyLinks.linkIn, LinkAlignment::Left);
    EXPECT_EQ(t.releaseStatus, ReleaseStatus::Invalid) << "the release status is not read";
    EXPECT_EQ(t.ledType, LedType::Rgbf);
    EXPECT_EQ(t.testPatterns.at(40), "Grid 2");
    EXPECT_EQ(t.testPatterns.at(1), "Identify");
    // Six patterns are built in, Identify among them, and id 40 makes the seventh.
    EXPECT_EQ(t.testPatterns.size(), 7u);
    ASSERT_EQ(t.fanControlSettings.size(), 1u);
    EXPECT_EQ(t.fanControlSettings[0], (FanControlSettingEntry{3, "Quiet"}));
    EXPECT_EQ(t.defaultCurrentGain, 44);
    EXPECT_EQ(t.gainControl, GainControl::Individual);
    // A setting without a register value is kept under 255.
    EXPECT_EQ(t.currentGainSettings, (std::map<quint8, QString>{{255, "Low"}, {2, "High"}}));
    ASSERT_EQ(t.operatingModes.size(), 1u);
    EXPECT_EQ(t.operatingModes[0].description, "Only");
    // Argument 0 selects the set for fixtures and 1 the one for root nodes. Nothing else is added,
    // as the document has no capability, no EEPROM and no parameters of its own.
    EXPECT_EQ(t.parameters.size(), builtInParameters(0).size());
}

// The stream version decides where the key may stand, whether a default operating mode is added
// and whether CobAssembly inside Class is read.
TEST(FixtureTemplateStreamerTest, OldDocumentsAreUpgraded)
{
    TemplateDocument rootKey;
    // A document without the version instruction counts as version 0, and its key may then come
    // from the root's attributes.
    rootKey.streamVersion.reset();
    rootKey.identity.clear();
    rootKey.rootAttributes = QStringLiteral("ManufacturerId='0x10' FamilyId='2' ProductId='3'");
    template_test::Loaded loaded = loadTemplate(rootKey);
    ASSERT_TRUE(loaded.ok) << loaded.message.toStdString();
    EXPECT_EQ(loaded.streamVersion, 0u);
    EXPECT_EQ(loaded.fixtureTemplate.key, FixTemplateKey(3, 2, 16));
    EXPECT_EQ(loaded.fixtureTemplate.operatingModes.size(), 2u) << "version 0 gets the default mode too";

    TemplateDocument bothKeys = rootKey;
    bothKeys.identity = QStringLiteral("<Identity ManufacturerId='5' FamilyId='6' ProductId='7'/>");
    EXPECT_EQ(loadTemplate(bothKeys).fixtureTemplate.key, FixTemplateKey(7, 6, 5)) << "the identity element wins";

    TemplateDocument newerRootKey = rootKey;
    newerRootKey.streamVersion = 60;
    // Version 60 ignores the root's attributes: without its identity element it has no key.
    loaded = loadTemplate(newerRootKey);
    EXPECT_FALSE(loaded.ok);
    EXPECT_EQ(loaded.message, QStringLiteral("<Identity> element is missing"));
    EXPECT_EQ(loaded.fixtureTemplate.key, FixTemplateKey());

    // 50 is the last version that gets the default mode. It is added although the document has two
    // modes already, and it goes to the end, at index 2.
    TemplateDocument fifty;
    fifty.streamVersion = 50;
    fifty.operatingModes = QStringLiteral("<OperatingModes><OperatingMode><Id>1</Id></OperatingMode>"
                                          "<OperatingMode><Id>2</Id></OperatingMode></OperatingModes>");
    loaded = loadTemplate(fifty);
    ASSERT_TRUE(loaded.ok) << loaded.message.toStdString();
    ASSERT_EQ(loaded.fixtureTemplate.operatingModes.size(), 3u);
    EXPECT_EQ(loaded.fixtureTemplate.operatingModes[2], defaultOperatingMode());

    // The added default mode is enough, so at version 50 a document may have no modes at all.
    TemplateDocument fiftyNoModes;
    fiftyNoModes.streamVersion = 50;
    fiftyNoModes.operatingModes.clear();
    EXPECT_TRUE(loadTemplate(fiftyNoModes).ok);

    // Of these three versions 57 alone reads CobAssembly inside Class; its neighbours 56 and 58
    // ignore the element without failing.
    for (const int version : {56, 57, 58}) {
        TemplateDocument cob = withBody("<Class Type='Subdevice'><CobAssembly>true</CobAssembly></Class>");
        cob.streamVersion = version;
        loaded = loadTemplate(cob);
        ASSERT_TRUE(loaded.ok) << loaded.message.toStdString();
        EXPECT_EQ(loaded.fixtureTemplate.cobAssembly, version == 57) << version;
        EXPECT_EQ(loaded.fixtureTemplate.fixtureClass, FixtureClass::Subdevice);
    }
}

TEST(FixtureTemplateStreamerTest, RootNodesAndTheirSubDevices)
{
    // The three manufacturer ids are one number: 0x1A2 is 418, and so is octal 0642 (6 * 64 + 4 *
    // 8 + 2). The first two entries are therefore the same sub-device in the same group, which is
    // accepted and kept once. The third differs in its product id and has no group. The device
    // count, 65537, is 65536 + 1 and ends as 1.
    const template_test::Loaded loaded = loadTemplate(
        rootNode("<AutoDetect>Yes</AutoDetect><PortCount>65540</PortCount>"
                 "<MaximumDevicesPerPort>65537</MaximumDevicesPerPort><MaximumPixelsPerPort>99</MaximumPixelsPerPort>"
                 "<SubDevice ManufacturerId='0x1A2' FamilyId='1' ProductId='2' Group='3'/>"
                 "<SubDevice manufacturerid='418' familyid='1' productid='2' group='3'><Junk/></SubDevice>"
                 "<SubDevice ManufacturerId='0642' FamilyId='1' ProductId='3'/>"));
    ASSERT_TRUE(loaded.ok) << loaded.message.toStdString();
    const FixtureTemplate &t = loaded.fixtureTemplate;
    EXPECT_TRUE(t.autoDetect);
    EXPECT_EQ(t.portCount, 4) << "kept in 16 bits";
    EXPECT_EQ(t.maxDevicesPerPort, 1);
    EXPECT_EQ(t.maxPixelsPerPort, 99u);
    EXPECT_EQ(t.subDevices,
              (std::map<FixTemplateKey, qint32>{{FixTemplateKey(2, 1, 418), 3},
                                                {FixTemplateKey(3, 1, 418), FixtureTemplate::NoGroup}}));
    EXPECT_EQ(t.parameters.size(), builtInParameters(1).size());
}

// Parameters and calibration banks of another scope than the filter's are dropped; the others
// keep their document order.
TEST(FixtureTemplateStreamerTest, ScopeFiltersOverParametersAndBanks)
{
    // The scope is an attribute or, for 0x7004, a child element, and both count. An entry without
    // a scope passes each of the three filters, as does the bank with scope all.
    const TemplateDocument document =
        withBody("<Parameters><Parameter Pid='0x7001' scope='processor'><Size>1</Size></Parameter>"
                 "<Parameter Pid='0x7002'><Size>1</Size></Parameter>"
                 "<Parameter Pid='0x7003' scope='calibration'><Size>1</Size></Parameter>"
                 "<Parameter Pid='0x7004'><Size>1</Size><Scope>processor</Scope></Parameter></Parameters>"
                 "<ColourCalibrations><ColourCalibration id='1' name='a' scope='calibration'/>"
                 "<ColourCalibration id='2' name='b'/><ColourCalibration scope='processor' id='3' name='c'/>"
                 "<ColourCalibration id='4' name='d' scope='all'/></ColourCalibrations>");
    struct Case
    {
        Parameter::Scope filter;
        std::vector<quint16> parameters;
        std::vector<quint32> banks;
    };
    // Calibration drops 0x7001, 0x7004 and bank 3, which belong to the processor. Processor in
    // turn drops 0x7003 and bank 1. Under All the lists are complete.
    const Case cases[] = {
        {Parameter::Scope::All, {0x7001, 0x7002, 0x7003, 0x7004}, {1, 2, 3, 4}},
        {Parameter::Scope::Calibration, {0x7002, 0x7003}, {1, 2, 4}},
        {Parameter::Scope::Processor, {0x7001, 0x7002, 0x7004}, {2, 3, 4}},
    };
    for (const Case &c : cases) {
        const template_test::Loaded loaded = loadTemplate(document, c.filter);
        ASSERT_TRUE(loaded.ok) << loaded.message.toStdString();
        std::vector<quint16> parameters;
        for (const Parameter &p : loaded.fixtureTemplate.parameters) {
            // The load also adds built-in parameters, so the comparison is limited to the id range
            // this document uses.
            if (p.pid.id >= 0x7000 && p.pid.id < 0x7100)
                parameters.push_back(p.pid.id);
        }
        std::vector<quint32> banks;
        for (const ColCalEntry &bank : loaded.fixtureTemplate.colourCalibrations)
            banks.push_back(bank.id);
        EXPECT_EQ(parameters, c.parameters) << int(c.filter);
        EXPECT_EQ(banks, c.banks) << int(c.filter);
    }
}

// The parameters end up in groups with fixed positions: the built-in set at 0 to 16, the LDM set
// at 17 to 189, the colour-correction set at 190 to 198, the document's own two at 199 and 200 and
// the EEPROM definition at 201. The index checks below rest on this layout, so a change to the
// size of one group shifts the ones after it.
TEST(FixtureTemplateStreamerTest, CompletionAddsWhatEveryTemplateOfItsKindHas)
{
    registerLdmTemplates();
    TemplateDocument document = withBody(
        "<PhysicalProperties><Dimensions><HorizontalPixels>64</HorizontalPixels><VerticalPixels>96</VerticalPixels>"
        "<Width>200</Width><Height>300</Height><HorizontalLDMs>2</HorizontalLDMs><VerticalLDMs>3</VerticalLDMs>"
        "</Dimensions></PhysicalProperties>"
        "<Capabilities><Capability>colourcorrection</Capability></Capabilities><ExternalEeprom>1</ExternalEeprom>"
        "<Parameters><Parameter Pid='0x7001'><Size>1</Size></Parameter>"
        "<Parameter Pid='100'><Size>2</Size><Type>bytearray</Type></Parameter></Parameters>");
    const template_test::Loaded loaded = loadTemplate(document);
    ASSERT_TRUE(loaded.ok) << loaded.message.toStdString();
    const ParameterList &parameters = loaded.fixtureTemplate.parameters;
    // For 2 by 3 LDMs this is 8 + 9 + 6 * 26 = 173, which makes the total below 2 + 9 + 173 + 17 +
    // 1 = 202.
    const size_t ldm = 2 * 4 + 3 * 3 + 6 * PerLdmTemplates;
    // The document's two, the colour-correction set less PID 100 (the document has it), the LDM
    // set, the built-in set of fixtures and the EEPROM definition.
    EXPECT_EQ(parameters.size(), 2 + 9 + ldm + 17 + 1);
    // Id 100 also belongs to the colour-correction set, so this is the case where an added
    // definition meets one from the document. The ASSERT guards the dereference that follows.
    ASSERT_NE(parameters.find(PID(100, 0)), nullptr);
    EXPECT_EQ(parameters.find(PID(100, 0))->size, 2) << "the document's definition is kept";
    EXPECT_EQ(parameters[parameters.size() - 3].pid, PID(0x7001, 0)) << "the document's come after the added ones";
    // This definition comes from ExternalEeprom being 1. It goes to the back, unlike the added
    // sets, which go to the front.
    EXPECT_EQ(parameters.back().pid, PID(0xA200, 0));
    EXPECT_EQ(parameters.back().type, Parameter::Type::String);
    EXPECT_EQ(parameters[0].pid, builtInParameters(0).back().pid) << "each added at the front, the last first";
    EXPECT_EQ(parameters[16].pid, builtInParameters(0).front().pid);
    // Six modules have the instances 0 to 5, so the definition added last is id 545 for instance
    // 5, and it leads its group.
    EXPECT_EQ(parameters[17].pid, PID(545, 5)) << "then the LDM set, last first";
    EXPECT_EQ(parameters[17 + ldm].pid, PID(590, 0)) << "then the colour-correction set, last first";
    // Instances count from 0, so 8 is the ninth and last.
    EXPECT_NE(parameters.find(PID(511, 8)), nullptr);
    EXPECT_EQ(parameters.find(PID(511, 9)), nullptr);
    EXPECT_EQ(loaded.fixtureTemplate.testPatterns.size(), 6u);

    // The per-module definitions are registered by now, yet a document without the capability gets
    // just the built-in set.
    const template_test::Loaded plain = loadTemplate(TemplateDocument());
    ASSERT_TRUE(plain.ok);
    EXPECT_EQ(plain.fixtureTemplate.parameters.size(), 17u) << "without the capability no LDM set";
}

// A template written and read back is the template; the file passes xmllint.
TEST(FixtureTemplateStreamerTest, EveryClassRoundTripsThroughItsFile)
{
    // Tests can be run alone or in another order, so this one registers the definitions itself.
    // The fixture case needs them, as it has the colour-correction capability and 8 by 8 LDMs.
    registerLdmTemplates();
    // Shared by the three classes and full of values that are easy to lose in writing: an
    // ampersand that has to be escaped again, parameter 0x7001 with instance 2 ahead of 1, a
    // negative minimum and a maximum of 4000000000, above the signed 32-bit limit of 2147483647.
    const QString common = QStringLiteral(
        "<MetaData><Author>Ann &amp; Bo</Author><TilewrightVersion>3.2.1 BETA4</TilewrightVersion>"
        "<Revision>12</Revision><Md5Sum>abc</Md5Sum><Timestamp>2024</Timestamp><Note>n</Note></MetaData>"
        "<ShortName>TP</ShortName><ExternalEeprom>1</ExternalEeprom><IcType>MBI5353A</IcType>"
        "<MaxFrameRate>119.88</MaxFrameRate><LedType>RGBF</LedType>"
        "<Parameters><Parameter Pid='0x7001' instance='2' scope='processor'><Name>Own</Name><Size>4</Size>"
        "<Type>signedint</Type><Unit>degrees</Unit><Access>readwrite</Access><Minimum>-20</Minimum>"
        "<Maximum>20</Maximum><Custom>true</Custom></Parameter>"
        "<Parameter Pid='0x7002'><Size>4</Size><Maximum>4000000000</Maximum><Visible>false</Visible></Parameter>"
        "<Parameter Pid='0x7001' instance='1'><Size>1</Size><Cacheable>false</Cacheable></Parameter></Parameters>"
        "<TestPatterns><TestPattern Id='32' Name='Ramp'/><TestPattern Id='254' Name='Last'/></TestPatterns>"
        "<CurrentGains><DefaultCurrentGain>7</DefaultCurrentGain><GainControl>single</GainControl>"
        "<Settings><Setting registervalue='1' display='Low'/><Setting registervalue='9' display='High'/></Settings>"
        "</CurrentGains>");
    // Goes into the fixture case alone. A root node is written without PhysicalProperties, so
    // these values could not come back from its file.
    const QString physical = QStringLiteral(
        "<Platform CardType='Tarvo' FPGAType='PWM' PhysicalLayer='LVCMOS'/>"
        "<PhysicalProperties><Dimensions><HorizontalPixels>64</HorizontalPixels><VerticalPixels>32</VerticalPixels>"
        "<Width>250.5</Width><Height>125.25</Height><HorizontalLDMs>8</HorizontalLDMs><VerticalLDMs>8</VerticalLDMs>"
        "</Dimensions><Shape>Semicircle</Shape><ShapeOrientation>Left</ShapeOrientation><ShapeRadius>12.5</ShapeRadius>"
        "<Luminance>1500</Luminance><FrameDelay>3</FrameDelay><LoadPenalty>1.5</LoadPenalty>"
        "<RotationPenalty>No</RotationPenalty><CobAssembly>true</CobAssembly></PhysicalProperties>");
    // Bank 3 has the optional attributes that bank 1 leaves out, so both forms go through the
    // writer.
    const QString calibrations = QStringLiteral(
        "<ColourCalibrations><ColourCalibration id='3' name='Cal' type='Corvane Calibration' scope='calibration' "
        "HasMlcData='1'/><ColourCalibration id='1' name='Raw' type='Corvane Raw'/></ColourCalibrations>");
    // The first mode has a name set and a description, the second just an id, so empty parts have
    // to survive as well.
    const QString modes = QStringLiteral(
        "<OperatingModes><OperatingMode><NameSet><Name>Bright</Name><NameVariant2>Brt</NameVariant2></NameSet>"
        "<Id>4</Id><Description>Day</Description></OperatingMode><OperatingMode><Id>5</Id></OperatingMode>"
        "</OperatingModes>");
    const QString fans = QStringLiteral(
        "<FanControlSettings><FanControlSetting><Id>2</Id><Name>Quiet</Name></FanControlSetting></FanControlSettings>");

    struct Case
    {
        const char *name;
        QString body;
    };
    // Group 4000000000 does not fit a signed 32-bit number; the qint32 in the sub-device map holds
    // it as 4000000000 - 4294967296 = -294967296. It has to be written as the unsigned number
    // again, since the reader refuses a negative group.
    const Case cases[] = {
        {"fixture",
         "<Class Type='Fixture'/><Capabilities><Capability>ColourCorrection</Capability>"
         "<Capability>FramerateLock</Capability></Capabilities>" +
             physical + calibrations + fans},
        {"root node",
         QStringLiteral("<Platform CardType='Lomex' FPGAType='Factory' PhysicalLayer='LVCMOS'/>"
                        "<Class Type='Root Node'><AutoDetect>Yes</AutoDetect><PortCount>4</PortCount>"
                        "<MaximumDevicesPerPort>12</MaximumDevicesPerPort>"
                        "<MaximumPixelsPerPort>70000</MaximumPixelsPerPort>"
                        "<SubDevice ManufacturerId='0x0100' FamilyId='2' ProductId='1' Group='3'/>"
                        "<SubDevice ManufacturerId='0x0042' FamilyId='1' ProductId='9'/>"
                        "<SubDevice ManufacturerId='0x0043' FamilyId='1' ProductId='9' Group='4000000000'/>"
                        "</Class>") +
             fans},
        {"sub-device",
         QStringLiteral(
             "<Class Type='Subdevice'/><CanvasProperties><LinkIn>Top</LinkIn><LinkOut>Bottom</LinkOut>"
             "</CanvasProperties>"
             "<PhysicalProperties><Dimensions><HorizontalPixels>16</HorizontalPixels>"
             "<VerticalPixels>16</VerticalPixels><Width>40</Width><Height>40</Height></Dimensions>"
             "<Shape>Triangle</Shape><ShapeOrientation>Bottom Right</ShapeOrientation></PhysicalProperties>") +
             calibrations},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The path is empty when xmllint is not installed; the other checks run without it.
    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TemplateDocument document;
        document.operatingModes = modes;
        document.body = common + c.body;
        // This load is the reference. The comparison is between the template before writing and
        // after reading back, not with the document text, whose meaning the reading tests cover.
        const template_test::Loaded first = loadTemplate(document);
        ASSERT_TRUE(first.ok) << first.message.toStdString();

        const QByteArray written = savedTemplate(first.fixtureTemplate);
        ASSERT_FALSE(written.isEmpty());
        const QString path = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".ldd"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(written);
        // Closing flushes the data, so that xmllint sees the complete file.
        file.close();
        if (!xmllint.isEmpty()) {
            QProcess lint;
            // With --noout the document is not echoed and the exit code carries the result. The
            // path is an argument of its own, so the space in "root node" needs no quoting.
            lint.start(xmllint, {QStringLiteral("--noout"), path});
            // False here means that the process did not start or took longer than 30 seconds, so
            // the exit code is read for a finished run only.
            ASSERT_TRUE(lint.waitForFinished(30000));
            EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
        }

        const template_test::Loaded second = loadTemplate(written);
        ASSERT_TRUE(second.ok) << second.message.toStdString() << "\n" << written.toStdString();
        EXPECT_EQ(describe(second.fixtureTemplate), describe(first.fixtureTemplate));
        EXPECT_EQ(savedTemplate(second.fixtureTemplate), written) << "writing again gives the same file";
    }
    // The skip comes last, after the other checks have run for all classes. It does not hide a
    // failure recorded before it.
    if (xmllint.isEmpty())
        GTEST_SKIP() << "xmllint is not installed: the written files were not checked by it";
}

// The template is built in code and not loaded, so nothing has been completed and the text shows
// what the writer makes of these members and of the defaults.
TEST(FixtureTemplateStreamerTest, WritesTheCanonicalOrder)
{
    FixtureTemplate t;
    // In the text the manufacturer comes first and is padded to four hex digits, 0x032C, while
    // family and product are decimal.
    t.key = FixTemplateKey(2, 1, 0x32C);
    t.name = QStringLiteral("P");
    t.fixtureClass = FixtureClass::RootNode;
    t.portCount = 2;
    // NoGroup leaves the Group attribute out; the expected text checks this by closing the element
    // right after ProductId.
    t.subDevices = {{FixTemplateKey(9, 1, 0x42), FixtureTemplate::NoGroup}};
    t.operatingModes = {defaultOperatingMode()};
    const QString written = QString::fromUtf8(savedTemplate(t));
    // The backslash in the question-mark texts keeps two question marks and the following < from
    // forming a trigraph, which would turn into a brace. The texts themselves are three and four
    // plain question marks.
    const QStringList order{"<MetaData>",
                            "<Identity ManufacturerId=\"0x032C\" FamilyId=\"1\" ProductId=\"2\"/>",
                            "<Name>P</Name>",
                            "<ShortName></ShortName>",
                            "<ExternalEeprom>0</ExternalEeprom>",
                            "<IcType>??\?</IcType>",
                            "<MaxFrameRate>0</MaxFrameRate>",
                            "<Platform ",
                            "<ReleaseStatus>???\?</ReleaseStatus>",
                            "<LedType>RGB</LedType>",
                            "<Class Type=\"Root Node\">",
                            "<AutoDetect>No</AutoDetect>",
                            "<SubDevice ManufacturerId=\"0x0042\" FamilyId=\"1\" ProductId=\"9\"/>",
                            "<OperatingModes>",
                            "</Fixture>"};
    int at = 0;
    for (const QString &part : order) {
        const int found = written.indexOf(part, at);
        EXPECT_GE(found, at) << part.toStdString() << " in\n" << written.toStdString();
        // A missing piece gives -1, and max() then keeps the old position, so the pieces after it
        // are still checked against the last one found. With at being 40, a miss leaves it at 40.
        at = std::max(at, found);
    }
    EXPECT_FALSE(written.contains("PhysicalProperties")) << "root nodes have none";
    // The template has neither gain control nor test patterns, and both sections are left out,
    // unlike ShortName, which is written even when empty.
    EXPECT_FALSE(written.contains("CurrentGains")) << "gain control none";
    EXPECT_FALSE(written.contains("TestPatterns"));
}

} // namespace
