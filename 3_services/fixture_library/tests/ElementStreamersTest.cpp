/*
 * Drives the XML element streamers through text in both directions and compares the exact result.
 * Two templates carry the traffic: one positions a reader on the document element, lets a streamer
 * fill a value and hands back the reader's error state, the other collects what a streamer writes
 * for a value. The tests then fix reading rules such as matching of names, narrowing of numbers
 * and checks on the finished value, beside the precise spelling and order of the written text. A
 * small streamer defined near the end covers the parsing of optional durations in the base class.
 */
#include "fixture_library/CapabilitiesXmlStreamer.h"
#include "fixture_library/ColCalEntryXmlStreamer.h"
#include "fixture_library/DimensionsXmlStreamer.h"
#include "fixture_library/FanControlSettingEntryXmlStreamer.h"
#include "fixture_library/FixTemplateKeyStreamer.h"
#include "fixture_library/NameSetXmlStreamer.h"
#include "fixture_library/OperatingModeEntryXmlStreamer.h"
#include "fixture_library/PairStreamer.h"
#include "fixture_library/PlatformKeyStreamer.h"
#include "fixture_library/PointStreamer.h"
#include "fixture_library/TestPatternXmlStreamer.h"
#include "fixture_library/TopologyLinksXmlStreamer.h"
#include "fixture_library/ZentavoXmlStreamer.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {

// Parses one element (the document element of the text) with the streamer.
template<class S> std::pair<bool, QString> parsed(S streamer, const QString &element, typename S::type &value)
{
    // The reader starts before the document element, and the streamers expect to stand on their
    // own start element, so one step forward is needed before parse.
    QXmlStreamReader reader(element);
    reader.readNextStartElement();
    streamer.parse(reader, value);
    // A streamer reports a refused value by raising an error on the reader, so this one check
    // covers both malformed XML and rejected content.
    return {!reader.hasError(), reader.errorString()};
}

// What the streamer writes for the value, inside a wrapper element for the content-only ones.
template<class S> QString written(S streamer, const typename S::type &value, bool wrap = false)
{
    QString text;
    QXmlStreamWriter writer(&text);
    // Content-only streamers write attributes or children without an element of their own. An
    // attribute needs an open start tag, so the point streamer, for one, could not be used without
    // this wrapper.
    if (wrap)
        writer.writeStartElement(QStringLiteral("Item"));
    streamer.write(writer, value);
    if (wrap)
        writer.writeEndElement();
    return text;
}

TEST(ElementStreamersTest, IdentityReadsAnyBaseAndWritesLowerCaseHex)
{
    FixTemplateKey key;
    // The key takes 8 bits of the product id: 300 - 256 = 44. The child element is passed over
    // without an error.
    EXPECT_TRUE(parsed(FixTemplateKeyStreamer(60),
                       "<Identity ManufacturerId='0x032C' FamilyId='5' ProductId='300'><x/></Identity>", key)
                    .first);
    // The constructor takes product, family and manufacturer in that order, the reverse of the
    // attributes in the text; 812 is 0x032C.
    EXPECT_EQ(key, FixTemplateKey(44, 5, 812));
    // Only the manufacturer is written in hex, padded to four digits; family and product are
    // written in decimal.
    EXPECT_EQ(written(FixTemplateKeyStreamer(60), key),
              "<Identity ManufacturerId=\"0x032c\" FamilyId=\"5\" ProductId=\"44\"/>");

    // One number in three notations: 0x1A2 is 256 + 160 + 2, and the leading zero makes 0642
    // octal, 6 * 64 + 4 * 8 + 2, both 418.
    for (const char *text : {"0x1A2", "418", "0642"}) {
        FixTemplateKey other;
        parsed(FixTemplateKeyStreamer(60), QStringLiteral("<Identity ManufacturerId='%1'/>").arg(text), other);
        EXPECT_EQ(other.manufacturerId, 418) << text;
    }
    FixTemplateKey bad;
    // Element and attribute names are given in other cases than the writer uses, and are still
    // recognised: productId is read below, and familyid is found and then refused for its value.
    const auto [ok, message] = parsed(FixTemplateKeyStreamer(60), "<identity familyid='x' productId='3'/>", bad);
    EXPECT_FALSE(ok);
    // The message is compared as a whole, so the two spaces between "in" and "got" count.
    EXPECT_EQ(message, "Invalid attribute familyid in  got: x");
    EXPECT_EQ(bad.familyId, 0);
    EXPECT_EQ(bad.productId, 3) << "the other attributes are still read";
}

TEST(ElementStreamersTest, PlatformWordsAndOldNumbers)
{
    struct Case
    {
        // The stream version given to the streamer, which decides how the attributes are
        // understood.
        quint32 version;
        const char *element;
        PlatformKey key;
    };
    // The words are case sensitive: Tarvo is read, tarvo becomes Invalid. Version 2 takes numbers,
    // while at version 3 the same '3' is just an unrecognised word. At version 30 an LEDDriverType
    // of PWM overrides the FPGA type Velk; from the same text version 31 keeps Velk.
    const Case cases[] = {
        {60,
         "<Platform CardType='Tarvo' FPGAType='PWM' PhysicalLayer='LVCMOS'/>",
         {FpgaType::Pwm, CardType::Tarvo, PhysicalLayer::Lvcmos}},
        {60,
         "<Platform CardType='Unknown' FPGAType='Unknown' PhysicalLayer='Unknown'/>",
         {FpgaType::Unknown, CardType::Unknown, PhysicalLayer::Invalid}},
        {60,
         "<Platform CardType='tarvo' FPGAType='Other'/>",
         {FpgaType::Invalid, CardType::Invalid, PhysicalLayer::Invalid}},
        {2,
         "<Platform CardType='3' FPGAType='4' PhysicalLayer='0'/>",
         {FpgaType::Velk, CardType::Lomex, PhysicalLayer::Lvcmos}},
        {3, "<Platform CardType='3'/>", {FpgaType::Invalid, CardType::Invalid, PhysicalLayer::Invalid}},
        {30,
         "<Platform FPGAType='Velk' LEDDriverType='PWM'/>",
         {FpgaType::Pwm, CardType::Invalid, PhysicalLayer::Invalid}},
        {31,
         "<Platform FPGAType='Velk' LEDDriverType='PWM'/>",
         {FpgaType::Velk, CardType::Invalid, PhysicalLayer::Invalid}},
    };
    for (const Case &c : cases) {
        PlatformKey key;
        // An unrecognised or absent word is no parse error; it only shows as Invalid in the key.
        EXPECT_TRUE(parsed(PlatformKeyStreamer(c.version), c.element, key).first);
        EXPECT_EQ(key, c.key) << c.version << " " << c.element;
    }
    // Words are written even at version 2, where numbers are read. An Invalid physical layer goes
    // out as "Unknown", which the second row above reads back as Invalid.
    EXPECT_EQ(
        written(PlatformKeyStreamer(2), PlatformKey{FpgaType::Factory, CardType::LomexPlus, PhysicalLayer::Invalid}),
        "<Platform CardType=\"Lomex+\" FPGAType=\"Factory\" PhysicalLayer=\"Unknown\"/>");
}

TEST(ElementStreamersTest, NameSetKeepsNamesNotGiven)
{
    // Puts "old" in the five slots, so a slot the text does not mention can be told from one that
    // was cleared.
    NameSet names(QStringLiteral("old"));
    // Trimming has to come before the cut to 63 characters. Cutting first would leave two spaces
    // and 61 letters, and so 61 letters after the trim instead of 63.
    const QString longName = QStringLiteral("  ") + QString(70, 'n') + QStringLiteral("  ");
    EXPECT_TRUE(parsed(NameSetXmlStreamer(60),
                       QStringLiteral("<NameSet><name>%1</name><Name16> Short </Name16></NameSet>").arg(longName),
                       names)
                    .first);
    // Name16 lands in slot 3, the one written as NameVariant3; the slots without an element keep
    // "old".
    EXPECT_EQ(names.names, (std::array<QString, 5>{QString(63, 'n'), "old", "old", "Short", "old"}));
    NameSet empty;
    empty.setName(2, QStringLiteral("two"));
    // Empty names are written too, as a start and an end tag, so the five elements are there
    // whatever the set holds.
    EXPECT_EQ(written(NameSetXmlStreamer(60), empty),
              "<NameSet><Name></Name><NameVariant1></NameVariant1><NameVariant2>two</NameVariant2>"
              "<NameVariant3></NameVariant3><NameVariant4></NameVariant4></NameSet>");
}

TEST(ElementStreamersTest, DimensionsChecksAndWrites)
{
    struct Case
    {
        const char *children;
        QString message; // null: no error
    };
    // Width and height must be present and above zero, and that complaint wins over a bad pixel
    // count: a lone HorizontalPixels of 0 gives "Invalid dimensions". The pixel message shows only
    // once both sizes are good. The LDM counts may be left out, but a given 0 or -1 is refused. An
    // unknown child such as PixelPitch does no harm.
    const Case cases[] = {
        {"<HorizontalPixels>4</HorizontalPixels><VerticalPixels>2</VerticalPixels><Width>1.5</Width>"
         "<Height>2</Height><PixelPitch>9</PixelPitch>",
         QString()},
        {"<HorizontalPixels>4</HorizontalPixels><VerticalPixels>2</VerticalPixels><Height>2</Height>",
         "Invalid dimensions"},
        {"<VerticalPixels>2</VerticalPixels><Width>1</Width><Height>2</Height>", "Bad horizontal pixels value"},
        {"<HorizontalPixels>4</HorizontalPixels><Width>1</Width><Height>2</Height>", "Bad vertical pixels value"},
        {"<HorizontalPixels>4</HorizontalPixels><VerticalPixels>2</VerticalPixels><Width>0</Width><Height>2</Height>",
         "Invalid dimensions"},
        {"<HorizontalPixels>0</HorizontalPixels>", "Invalid dimensions"},
        // The failing child stops the loop: the width is never read, and the last message stands.
        {"<HorizontalPixels>4</HorizontalPixels><VerticalPixels>x</VerticalPixels><Width>1</Width><Height>2</Height>",
         "Invalid dimensions"},
        {"<HorizontalPixels>4</HorizontalPixels><Width>1</Width><Height>2</Height><VerticalPixels>x</VerticalPixels>",
         "Bad vertical pixels value"},
        {"<HorizontalPixels>4</HorizontalPixels><VerticalPixels>2</VerticalPixels><Width>1</Width><Height>2</Height>"
         "<HorizontalLDMs>0</HorizontalLDMs>",
         "Bad horizontal LDMs value"},
        {"<HorizontalPixels>4</HorizontalPixels><VerticalPixels>2</VerticalPixels><Width>1</Width><Height>2</Height>"
         "<VerticalLDMs>-1</VerticalLDMs>",
         "Bad vertical LDMs value"},
        {"<HorizontalPixels>4</HorizontalPixels><VerticalPixels>2</VerticalPixels><Width>1</Width><Height>x</Height>",
         "Invalid dimensions"},
    };
    for (const Case &c : cases) {
        // A fresh value for each row, since a child missing from the text must not find a number
        // left by the row before.
        Dimensions dimensions;
        const auto [ok, message] = parsed(DimensionsXmlStreamer(60),
                                          QStringLiteral("<Dimensions>%1</Dimensions>").arg(c.children), dimensions);
        // A null message marks the rows that must succeed.
        EXPECT_EQ(ok, c.message.isNull()) << c.children;
        if (!c.message.isNull()) {
            EXPECT_EQ(message, c.message) << c.children;
        }
    }

    Dimensions dimensions;
    // 65539 is 65536 + 3, so 16 bits hold 3, and this narrowed count is what gets written below.
    parsed(DimensionsXmlStreamer(60),
           "<Dimensions><HorizontalPixels>96</HorizontalPixels><VerticalPixels>48</VerticalPixels><Width>500</Width>"
           "<Height>250.5</Height><HorizontalLDMs>65539</HorizontalLDMs><VerticalLDMs>2</VerticalLDMs></Dimensions>",
           dimensions);
    EXPECT_EQ(dimensions.horizontalLdms, 3) << "kept in 16 bits";
    EXPECT_EQ(written(DimensionsXmlStreamer(60), dimensions),
              "<Dimensions><HorizontalPixels>96</HorizontalPixels><VerticalPixels>48</VerticalPixels>"
              "<Width>500</Width><Height>250.5</Height><HorizontalLDMs>3</HorizontalLDMs>"
              "<VerticalLDMs>2</VerticalLDMs></Dimensions>");
    // One count of 0xFFFF is enough to leave out both LDM elements, although the horizontal count
    // is still 3.
    dimensions.verticalLdms = 0xFFFF;
    EXPECT_FALSE(written(DimensionsXmlStreamer(60), dimensions).contains("LDMs"));
    // With an unusable width nothing is written, not even an empty Dimensions element.
    dimensions.width = -1.0;
    EXPECT_EQ(written(DimensionsXmlStreamer(60), dimensions), QString());
}

TEST(ElementStreamersTest, CanvasLinksAndCapabilities)
{
    TopologyLinks links;
    EXPECT_TRUE(parsed(TopologyLinksXmlStreamer(60),
                       "<CanvasProperties><LinkIn>Top</LinkIn><LinkOut>Right</LinkOut>"
                       "</CanvasProperties>",
                       links)
                    .first);
    EXPECT_EQ(links, (TopologyLinks{LinkAlignment::Top, LinkAlignment::Right}));
    // Parses into the same links again: the lower-case word is refused, and the Top from the first
    // text must survive the failure.
    const auto [ok, message] = parsed(TopologyLinksXmlStreamer(60),
                                      "<CanvasProperties><LinkIn>centre</LinkIn>"
                                      "</CanvasProperties>",
                                      links);
    EXPECT_FALSE(ok);
    EXPECT_EQ(message, "Bad link point name");
    EXPECT_EQ(links.linkIn, LinkAlignment::Top);
    // Links that were never set produce no element.
    EXPECT_EQ(written(TopologyLinksXmlStreamer(60), TopologyLinks()), QString());
    // One set link is enough to write both, the unset one as three question marks. The backslash
    // keeps the last question marks and the following "<" from forming a trigraph, which older
    // language modes would turn into a brace.
    EXPECT_EQ(written(TopologyLinksXmlStreamer(60), TopologyLinks{LinkAlignment::Invalid, LinkAlignment::Centre}),
              "<CanvasProperties><LinkIn>??\?</LinkIn><LinkOut>Centre</LinkOut></CanvasProperties>");

    // Starts at 1 and ends at 5, that is 4 + 1. The capability name is matched whatever its case,
    // and a child of another name is passed over as long as it holds only text.
    quint32 capabilities = 1;
    EXPECT_TRUE(parsed(CapabilitiesXmlStreamer(60, 0),
                       "<Capabilities><Capability>framerateLOCK</Capability><Capability>Unknown</Capability>"
                       "<Other>text</Other></Capabilities>",
                       capabilities)
                    .first);
    EXPECT_EQ(capabilities, 5u);
    EXPECT_FALSE(
        parsed(CapabilitiesXmlStreamer(60, 0), "<Capabilities><Other><x/></Other></Capabilities>", capabilities).first)
        << "with behaviour 0 an unknown child holding elements is an error";
    // Seven bits are set but six names come out, so one of these bits has no element. The names
    // are written in alphabetical order.
    EXPECT_EQ(written(CapabilitiesXmlStreamer(60, 0), 0x7Fu),
              "<Capabilities><Capability>ColourCorrection</Capability><Capability>ColourData</Capability>"
              "<Capability>FramerateLock</Capability><Capability>PixelLayouts</Capability>"
              "<Capability>SubDisplaySupport</Capability><Capability>VariableBitsPerColour</Capability>"
              "</Capabilities>");
    // Unlike the canvas links, an empty set still writes its element.
    EXPECT_EQ(written(CapabilitiesXmlStreamer(60, 0), 0u), "<Capabilities/>");
}

TEST(ElementStreamersTest, TestPatternChecks)
{
    struct Case
    {
        const char *element;
        // The number left in the pair after parsing, checked on failure as well because it is
        // stored before the checks run.
        quint8 number;
        QString message;
    };
    // The id is cut to 8 bits before it is checked: 256 becomes 0 and is then refused as built-in
    // pattern 0, which is also the number in the message. A missing or unreadable id leaves 0 too
    // but gets the other message, so the two cases are told apart. The name is checked before the
    // built-in range, hence the first message for 31.
    const Case cases[] = {
        {"<TestPattern Id='40' Name='Grid'/>", 40, QString()},
        {"<TestPattern Id='31' Name=''/>", 31, "Test pattern 31 must have a name"},
        {"<TestPattern Id='31' Name='x'/>", 31, "Test pattern 31 is a built-in pattern"},
        {"<TestPattern Id='256' Name='x'/>", 0, "Test pattern 0 is a built-in pattern"},
        {"<TestPattern Id='255' Name='x'/>", 255, "Bad test pattern id"},
        {"<TestPattern Name='x'/>", 0, "Bad test pattern id"},
        {"<TestPattern Id='x' Name='x'/>", 0, "Bad test pattern id"},
    };
    for (const Case &c : cases) {
        // Both members start out empty, so a number of 0 can also mean that nothing was read.
        std::pair<quint8, QString> pattern;
        const auto [ok, message] = parsed(TestPatternXmlStreamer(60), c.element, pattern);
        EXPECT_EQ(pattern.first, c.number) << c.element;
        EXPECT_EQ(ok, c.message.isNull()) << c.element;
        if (!c.message.isNull()) {
            EXPECT_EQ(message, c.message) << c.element;
        }
    }
    // The ampersand is escaped by the XML writer, not by the caller.
    EXPECT_EQ(written(TestPatternXmlStreamer(60), std::make_pair(quint8(33), QStringLiteral("R&D"))),
              "<TestPattern Id=\"33\" Name=\"R&amp;D\"/>");
}

TEST(ElementStreamersTest, ColourCalibrationScopeFilter)
{
    struct Case
    {
        // The scope the caller asks for; All accepts entries of other scopes.
        Parameter::Scope filter;
        const char *element;
        quint32 id;
        QString message;
    };
    // An entry outside the filter is no error, but leaves the id at 0xFFFFFFFF, wherever the scope
    // stands among the attributes. That is why 4294967295, the same value, is refused as a real
    // id. An entry of scope all passes a narrower filter. Scope words are case sensitive, so
    // "Processor" fails, with the id already stored.
    const Case cases[] = {
        {Parameter::Scope::Calibration, "<ColourCalibration id='4' name='a' scope='processor'/>", 0xFFFFFFFF,
         QString()},
        {Parameter::Scope::Calibration, "<ColourCalibration scope='processor' id='4' name='a'/>", 0xFFFFFFFF,
         QString()},
        {Parameter::Scope::All, "<ColourCalibration id='4' name='a' scope='processor'/>", 4, QString()},
        {Parameter::Scope::Processor, "<ColourCalibration id='4' name='a' scope='all'/>", 4, QString()},
        {Parameter::Scope::Processor, "<ColourCalibration id='4' name='a' scope='processor'/>", 4, QString()},
        {Parameter::Scope::All, "<ColourCalibration id='4' name='a' scope='Processor'/>", 4,
         "Unrecognised scope value: Processor"},
        {Parameter::Scope::All, "<ColourCalibration id='x' name='a'/>", 0, "Bad colour calibration id"},
        {Parameter::Scope::All, "<ColourCalibration id='4294967295' name='a'/>", 0xFFFFFFFF,
         "Bad colour calibration id"},
        {Parameter::Scope::All, "<ColourCalibration id='9' name=''/>", 9, "Colour Calibration 9 must have a name"},
    };
    for (const Case &c : cases) {
        ColCalEntry entry;
        const auto [ok, message] = parsed(ColCalEntryXmlStreamer(60, 2, c.filter), c.element, entry);
        // Callers can recognise a filtered entry only by this id, since parsing reports success
        // for it.
        EXPECT_EQ(entry.id, c.id) << c.element;
        EXPECT_EQ(ok, c.message.isNull()) << c.element;
        if (!c.message.isNull()) {
            EXPECT_EQ(message, c.message) << c.element;
        }
    }

    ColCalEntry entry;
    // HasMlcData is read as a flag: '3' counts as true and comes back out as "1".
    parsed(ColCalEntryXmlStreamer(60, 2, Parameter::Scope::All),
           "<ColourCalibration id='2' name='Cal' type='Corvane Calibration' scope='calibration' HasMlcData='3'/>",
           entry);
    EXPECT_EQ(entry, (ColCalEntry{2, "Cal", CalibrationType::CorvaneCalibration, Parameter::Scope::Calibration, true}));
    EXPECT_EQ(written(ColCalEntryXmlStreamer(60, 2, Parameter::Scope::All), entry),
              "<ColourCalibration id=\"2\" name=\"Cal\" scope=\"calibration\" type=\"Corvane Calibration\" "
              "HasMlcData=\"1\"/>");
    // Scope All is written by leaving the attribute out, and an Invalid type as four question
    // marks. HasMlcData is left out here as well, although the flag in the entry is still set.
    entry.type = CalibrationType::Invalid;
    entry.scope = Parameter::Scope::All;
    EXPECT_EQ(written(ColCalEntryXmlStreamer(60, 2, Parameter::Scope::All), entry),
              "<ColourCalibration id=\"2\" name=\"Cal\" type=\"????\"/>");
    parsed(ColCalEntryXmlStreamer(60, 2, Parameter::Scope::All), "<ColourCalibration id='2' name='Cal' type='x'/>",
           entry);
    EXPECT_EQ(entry.type, CalibrationType::Invalid);
}

TEST(ElementStreamersTest, OperatingModesFansAndPoints)
{
    OperatingModeEntry mode;
    // The id is kept in 8 bits, 260 - 256 = 4. It comes first in the text here but is written
    // after the names, so reading does not depend on the order of the children.
    EXPECT_TRUE(parsed(OperatingModeEntryXmlStreamer(60),
                       "<OperatingMode><Id>260</Id><Description>D</Description><NameSet><Name>M</Name></NameSet>"
                       "</OperatingMode>",
                       mode)
                    .first);
    EXPECT_EQ(mode.id, 4);
    // The text names only the first slot; the other four keep the default an entry is created
    // with.
    EXPECT_EQ(mode.names.names,
              (std::array<QString, 5>{"M", "New Operating Mode", "New Operating Mode", "New Operating Mode",
                                      "New Operating Mode"}));
    EXPECT_TRUE(written(OperatingModeEntryXmlStreamer(60), mode, true).startsWith("<Item><NameSet><Name>M</Name>"));
    EXPECT_TRUE(written(OperatingModeEntryXmlStreamer(60), mode, true)
                    .endsWith("</NameSet><Id>4</Id>"
                              "<Description>D</Description></Item>"));

    FanControlSettingEntry fan;
    // An unreadable id is not an error here and reads as 0. The name of the enclosing element is
    // not checked either.
    EXPECT_TRUE(parsed(FanControlSettingEntryXmlStreamer(60), "<F><Id>x</Id><Name>Quiet</Name></F>", fan).first);
    EXPECT_EQ(fan, (FanControlSettingEntry{0, "Quiet"}));
    EXPECT_EQ(written(FanControlSettingEntryXmlStreamer(60), FanControlSettingEntry{7, "Q"}, true),
              "<Item><Id>7</Id><Name>Q</Name></Item>");

    // Starts away from zero to show that the unreadable y is set to 0 rather than left at 9.
    QPointF point(9, 9);
    EXPECT_TRUE(parsed(PointStreamer(60), "<P x='1.5' y='q'><child/></P>", point).first);
    EXPECT_EQ(point, QPointF(1.5, 0));
    EXPECT_EQ(written(PointStreamer(60), QPointF(0.25, -3), true), "<Item x=\"0.25\" y=\"-3\"/>");
}

// The pair of two sibling elements the pack preferences are made of.
TEST(ElementStreamersTest, PairStreamerReadsAndWritesTwoSiblings)
{
    using KeyPair = PairStreamer<FixTemplateKeyStreamer, FixTemplateKeyStreamer>;
    // The two names tell the pair which child belongs to which half when reading.
    KeyPair streamer(60, FixTemplateKeyStreamer(60), FixTemplateKeyStreamer(60), QStringLiteral("Identity"),
                     QStringLiteral("Other"));
    KeyPair::Pair pair;
    // The children come in reverse order and one in lower case: the halves are found by name, not
    // by position.
    EXPECT_TRUE(parsed(streamer,
                       "<Pref><other ManufacturerId='1' FamilyId='2' ProductId='3'/>"
                       "<Identity ManufacturerId='4' FamilyId='5' ProductId='6'/></Pref>",
                       pair)
                    .first);
    EXPECT_EQ(pair.first, FixTemplateKey(6, 5, 4));
    EXPECT_EQ(pair.second, FixTemplateKey(3, 2, 1));
    // The key streamer writes its own element name, so the second half appears as Identity and not
    // under the name it was read by.
    EXPECT_EQ(written(streamer, pair, true),
              "<Item><Identity ManufacturerId=\"0x0004\" FamilyId=\"5\" ProductId=\"6\"/>"
              "<Identity ManufacturerId=\"0x0001\" FamilyId=\"2\" ProductId=\"3\"/></Item>");
}

struct Timed
{
    std::optional<std::chrono::seconds> timeout;
};

// The least a streamer needs to read one optional child: a map from element name to parser, handed
// to the base class.
class TimedStreamer : public ZentavoXmlStreamer<Timed>
{
public:
    TimedStreamer() : ZentavoXmlStreamer<Timed>(60) { }
    void parse(QXmlStreamReader &reader, Timed &value) override
    {
        // The parser is tied to the field of this particular value, so the map is built anew on
        // each call.
        ElementParserMap elements;
        elements[QStringLiteral("Timeout")] = makeElementParser(value.timeout);
        parseElements(reader, value, elements);
    }
    // Writes nothing, as the test only reads.
    void write(QXmlStreamWriter &, const Timed &) override { }
};

TEST(ElementStreamersTest, OptionalSecondsAreSetEvenFromLetters)
{
    Timed timed;
    // Without the element the optional stays empty, which is how "not given" differs from zero
    // seconds.
    parsed(TimedStreamer(), "<T/>", timed);
    EXPECT_FALSE(timed.timeout);
    parsed(TimedStreamer(), "<T><Timeout>-12</Timeout></T>", timed);
    EXPECT_EQ(timed.timeout, std::chrono::seconds(-12));
    // Text that is not a number sets the optional to 0 seconds, replacing the -12 from before
    // instead of clearing it.
    parsed(TimedStreamer(), "<T><timeout>soon</timeout></T>", timed);
    EXPECT_EQ(timed.timeout, std::chrono::seconds(0));
    // The behaviour a streamer gets when its constructor passes only the version.
    EXPECT_EQ(TimedStreamer().unknownElementBehaviour, 2u);
}

} // namespace
