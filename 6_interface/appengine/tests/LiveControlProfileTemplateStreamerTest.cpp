/*
 * Feeds small XML documents, held in memory, to LiveControlProfileTemplateStreamer::load and
 * checks either the template it fills or the exact message it refuses with. templateFile and
 * control build the documents from fragments, and readTemplate runs one load and packs flag,
 * message and template into a ReadResult. The bulk is a table of Case rows driven through one
 * parameterised test, so a new rule of the format usually needs just a new row. The separate tests
 * at the end check what the table's two counts can't show: field values, the numbering of subsets
 * and the writing side.
 */
#include "live_control_templates/LiveControlProfileTemplateStreamer.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include <cctype>
#include <ostream>
#include <tuple>

namespace {

struct ReadResult
{
    bool ok = false;
    QString error;
    LiveControlProfileTemplate profileTemplate;
};

// Runs one load over a copy of the bytes, since QBuffer needs a non-const array that outlives it;
// data is declared before buffer for that reason. The flag and message that load returns are
// unpacked by std::tie straight into the result.
ReadResult readTemplate(const QByteArray &bytes)
{
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    ReadResult result;
    LiveControlProfileTemplateStreamer streamer(LiveControlProfileTemplateStreamer::CurrentStreamVersion);
    std::tie(result.ok, result.error) = streamer.load(&buffer, result.profileTemplate);
    return result;
}

// Wraps the fragment in the least a readable file needs: a name and one LiveControls list. Both
// arguments go in as raw XML without escaping. An empty name still writes the Name element, which
// is how the "missing name" row is made.
QByteArray templateFile(const QByteArray &controls, const QByteArray &name = "Test")
{
    return "<?xml version=\"1.0\"?>\n<?StreamVersion 60?>\n<Profile><Name>" + name + "</Name><LiveControls>" +
        controls + "</LiveControls></Profile>\n";
}

// Puts extra after the Type element, so it can carry any sibling markup: a size, limits, a byte
// order or an element the reader does not know.
QByteArray control(const QByteArray &type, const QByteArray &extra = QByteArray())
{
    return "<LiveControl><Type>" + type + "</Type>" + extra + "</LiveControl>";
}

// One row of the table. Rows are filled by position, so a new field belongs at the end, or each
// row that sets prefix needs changing.
struct Case
{
    const char *title;
    QByteArray file;
    // Empty when the file reads; else the expected message (a prefix when prefix is set).
    QString error;
    // A negative count means "not checked". Rows that leave the counts out get -1; the error rows
    // that write {} to reach prefix get 0, which has no effect because counts are compared only
    // when no error is expected.
    int definitions = -1;
    // Counts 8-bit channels, not controls: a 16-bit control takes two, as in the "names in any
    // case" row with 1 definition and 2 channels.
    int channels = -1;
    bool prefix = false;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case.
// Failure output then names the row by its title in place of a dump of the object.
void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.title;
}

class LiveControlTemplateReading : public ::testing::TestWithParam<Case>
{ };

TEST_P(LiveControlTemplateReading, ReadsOrRefuses)
{
    const Case &c = GetParam();
    ReadResult result = readTemplate(c.file);
    if (c.error.isEmpty()) {
        // The assertion stops the test here on a refused file, so the counts below are read just
        // from a template that loaded, and the reader's own message is printed.
        ASSERT_TRUE(result.ok) << qPrintable(result.error);
        if (c.definitions >= 0) {
            EXPECT_EQ(result.profileTemplate.parameterCount(), c.definitions);
        }
        if (c.channels >= 0) {
            EXPECT_EQ(result.profileTemplate.channelCount(), c.channels);
        }
    } else {
        EXPECT_FALSE(result.ok);
        if (c.prefix) {
            // A prefix comparison suits messages whose tail comes from the XML parser or holds a
            // position, which the table does not pin down.
            EXPECT_TRUE(result.error.startsWith(c.error)) << qPrintable(result.error);
        } else {
            EXPECT_EQ(result.error, c.error);
        }
    }
}

// Fills the channel limit exactly: 128 copies of two 16-bit controls give 128 * 2 = 256
// definitions and 256 * 2 = 512 channels. One more 8-bit control in front makes 513, which must be
// refused.
const QByteArray groupXY = "<Group instances=\"128\">" + control("X Offset", "<Size>16</Size>") +
    control("Y Offset", "<Size>16</Size>") + "</Group>";

// Several rows sit on either side of a limit or aim at one conversion. Instance counts follow C
// prefixes, so "010" is octal and gives 8 copies, while 0 still gives one. 256 copies of Red Gain
// take just 256 channels, so that row meets the subset limit and not the channel limit. Size 264
// is 256 + 8 and would pass as 8 if it were cut to a byte before the check. An empty group adds no
// definitions however large its count. A property may repeat across subsets, but not within one.
INSTANTIATE_TEST_SUITE_P(
    Cases, LiveControlTemplateReading,
    ::testing::Values(
        Case{"one control", templateFile(control("Freeze")), {}, 1, 1},
        Case{"names in any case",
             "<p><nAmE>T</nAmE><LIVECONTROLS><livecontrol><TYPE>Freeze</TYPE><size>16</size></livecontrol>"
             "</LIVECONTROLS></p>",
             {},
             1,
             2},
        Case{"parameter name case-sensitive", templateFile(control("freeze")), "Bad type: freeze"},
        Case{"byte order exact", templateFile(control("Freeze", "<ByteOrder>big-endian</ByteOrder>")),
             "Bad byte order"},
        Case{"unknown elements skipped",
             "<p><Name>T</Name><Group><LiveControl><Type>Nope</Type></LiveControl></Group><LiveControls>" +
                 control("Freeze", "<Colour><Deep/></Colour>") + "</LiveControls></p>",
             {},
             1},
        Case{"global black level", templateFile(control("Black Level")), "Black Level is not a valid Global property"},
        Case{"video input black level", templateFile("<VideoInput>" + control("Black Level") + "</VideoInput>"), {}, 1},
        Case{"two global blackouts", templateFile(control("Blackout") + control("Blackout")),
             "Blackout is already assigned to a channel"},
        Case{"global and group red gain",
             templateFile(control("Red Gain") + "<Group>" + control("Red Gain") + "</Group><Group>" +
                          control("Red Gain") + "</Group>"),
             {},
             3},
        Case{"twice in one group", templateFile("<Group>" + control("Red Gain") + control("Red Gain") + "</Group>"),
             "Red Gain is already assigned to a channel in this subset"},
        Case{"instances decimal", templateFile("<Group instances=\"2\">" + control("Red Gain") + "</Group>"), {}, 2},
        Case{"instances hexadecimal",
             templateFile("<Group instances=\"0x2\">" + control("Red Gain") + "</Group>"),
             {},
             2},
        Case{"instances octal", templateFile("<Group instances=\"010\">" + control("Red Gain") + "</Group>"), {}, 8},
        Case{"instances zero", templateFile("<Group instances=\"0\">" + control("Red Gain") + "</Group>"), {}, 1},
        Case{
            "instances in capitals", templateFile("<Group INSTANCES=\"2\">" + control("Red Gain") + "</Group>"), {}, 2},
        Case{"instances not a number", templateFile("<Group instances=\"two\">" + control("Red Gain") + "</Group>"),
             "Bad instances value"},
        Case{"unknown attribute", templateFile("<Group Count=\"2\">" + control("Red Gain") + "</Group>"),
             "Unexpected attribute: count"},
        Case{"512 channels", templateFile(groupXY), {}, 256, 512},
        Case{"513 channels", templateFile(control("Freeze") + groupXY), "The channel count is greater than 512"},
        Case{"lists joined in document order",
             "<p><Name>T</Name><LiveControls><Group>" + control("Red Gain", "<Size>16</Size>") +
                 "</Group></LiveControls><LiveControls>" + control("Freeze") + "</LiveControls></p>",
             {},
             2,
             3},
        // A count this large must be refused before any copy is made.
        Case{"instances 0xFFFFFFFF",
             templateFile("<Group instances=\"0xFFFFFFFF\">" + control("Red Gain") + "</Group>"),
             "The channel count is greater than 512"},
        Case{"instances 0xFFFFFFFF of an empty group",
             templateFile("<Group instances=\"0xFFFFFFFF\"></Group>" + control("Freeze")),
             {},
             1},
        Case{"more than 255 subsets", templateFile("<Group instances=\"256\">" + control("Red Gain") + "</Group>"),
             "More than 255 subsets"},
        Case{"255 subsets", templateFile("<Group instances=\"255\">" + control("Red Gain") + "</Group>"), {}, 255},
        Case{"size not a number", templateFile(control("Freeze", "<Size>big</Size>")), "Bad size"},
        Case{"size 12", templateFile(control("Freeze", "<Size>12</Size>")), "Size must be 8 or 16 bits"},
        Case{"size 264", templateFile(control("Freeze", "<Size>264</Size>")), "Size must be 8 or 16 bits"},
        Case{"min not a number", templateFile(control("Freeze", "<Min>low</Min>")), "Bad min"},
        Case{"max not a number", templateFile(control("Freeze", "<Max>high</Max>")), "Bad max"},
        Case{"min beyond 16 bits", templateFile(control("Freeze", "<Min>-32769</Min>")), "Bad min"},
        Case{"max beyond 16 bits", templateFile(control("Freeze", "<Max>65536</Max>")), "Bad max"},
        Case{"unknown first type", templateFile(control("Nope")), "Bad type: Nope"},
        Case{"missing type", templateFile("<LiveControl><Size>8</Size></LiveControl>"), "Missing type"},
        Case{"missing name", templateFile(control("Freeze"), ""), "Name is missing"},
        Case{"no controls", templateFile(""), "No controls were found"},
        Case{"child element in a value",
             templateFile("<LiveControl><Type>Free<b/>ze</Type></LiveControl>"),
             "Expected character data.",
             {},
             {},
             true},
        Case{"empty file", QByteArray(), "Error near line ", {}, {}, true},
        Case{"stream version 3",
             "<?StreamVersion 3?><p><Name>T</Name><LiveControls>" + control("Freeze") + "</LiveControls></p>",
             {},
             1},
        Case{
            "no stream version", "<p><Name>T</Name><LiveControls>" + control("Freeze") + "</LiveControls></p>", {}, 1}),
    [](const ::testing::TestParamInfo<Case> &info) {
        // GoogleTest accepts only letters, digits and underscores in parameter names and needs
        // them unique, so "size 12" becomes "size_12". Two titles that differ just in punctuation
        // would collide. The cast keeps isalnum defined for negative char values.
        std::string name;
        for (const char *c = info.param.title; *c; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

// Copies of a group are laid out whole, one after the other: Freeze, then X Offset and Red Gain
// three times. That makes 1 + 3 * 2 = 7 definitions and 1 + 3 * (2 + 1) = 10 channels.
TEST(LiveControlTemplateReader, FillsDefinitionsInChannelOrder)
{
    ReadResult result = readTemplate(templateFile(
        control("Freeze") + "<Group instances=\"3\">" +
        control("X Offset", "<Size>16</Size><ByteOrder>Little-endian</ByteOrder><Min>-100</Min><Max>100</Max>") +
        control("Red Gain") + "</Group>"));
    ASSERT_TRUE(result.ok) << qPrintable(result.error);
    LiveControlProfileTemplate &t = result.profileTemplate;
    EXPECT_EQ(t.name, QStringLiteral("Test"));
    ASSERT_EQ(t.parameterCount(), 7);
    EXPECT_EQ(t.channelCount(), 10);
    // Freeze gives nothing but its type, so these are the defaults: 8 bits, byte order 0 and the
    // full signed 16-bit range. Instance 255 marks a control outside any subset, which fits with
    // subsets being limited to 255, numbered from 0.
    const LiveControlDef &freeze = t.parameter(0);
    EXPECT_EQ(freeze.code, 28);
    EXPECT_EQ(freeze.width, 8);
    EXPECT_EQ(freeze.byteOrder, 0);
    EXPECT_EQ(freeze.minimum, -32768);
    EXPECT_EQ(freeze.maximum, 32767);
    EXPECT_EQ(freeze.instance, 255);
    EXPECT_EQ(freeze.target, 0);
    for (int copy = 0; copy < 3; ++copy) {
        // Each copy takes two places after Freeze, so copy 2 has X Offset at 1 + 4 = 5 and Red
        // Gain at 6.
        const LiveControlDef &x = t.parameter(1 + 2 * copy);
        const LiveControlDef &red = t.parameter(2 + 2 * copy);
        EXPECT_EQ(x.code, 14);
        EXPECT_EQ(x.width, 16);
        EXPECT_EQ(x.byteOrder, 1);
        EXPECT_EQ(x.minimum, -100);
        EXPECT_EQ(x.maximum, 100);
        EXPECT_EQ(x.instance, copy);
        EXPECT_EQ(x.target, 2);
        EXPECT_EQ(red.code, 17);
        EXPECT_EQ(red.instance, copy);
    }
}

// Subset numbers run on across LiveControls lists and across kinds of subset: the two Gamma copies
// take 0 and 1, so the video input in the second list gets 2. Of repeated Name, Size and Min
// elements the last one counts.
TEST(LiveControlTemplateReader, NumbersSubsetsInDocumentOrderAndTakesLaterValues)
{
    ReadResult result = readTemplate("<p><Name>A</Name><Name>B</Name><LiveControls><Group instances=\"2\">" +
                                     control("Gamma") + "</Group></LiveControls><LiveControls><VideoInput>" +
                                     control("Hue", "<Size>16</Size><Size>8</Size><Min>1</Min><Min>2</Min>") +
                                     "</VideoInput></LiveControls></p>");
    ASSERT_TRUE(result.ok) << qPrintable(result.error);
    EXPECT_EQ(result.profileTemplate.name, QStringLiteral("B"));
    ASSERT_EQ(result.profileTemplate.parameterCount(), 3);
    EXPECT_EQ(result.profileTemplate.parameter(2).instance, 2);
    EXPECT_EQ(result.profileTemplate.parameter(2).target, 1);
    EXPECT_EQ(result.profileTemplate.parameter(2).width, 8);
    EXPECT_EQ(result.profileTemplate.parameter(2).minimum, 2);
}

TEST(LiveControlTemplateReader, WritesNothing)
{
    LiveControlProfileTemplate t;
    t.name = QStringLiteral("T");
    // With a parameter present, an empty result shows that write puts out nothing at all, not just
    // nothing for an empty template.
    t.addParameter(LiveControlDef());
    QByteArray bytes;
    QXmlStreamWriter writer(&bytes);
    LiveControlProfileTemplateStreamer streamer(LiveControlProfileTemplateStreamer::CurrentStreamVersion);
    streamer.write(writer, t);
    EXPECT_TRUE(bytes.isEmpty());
}

} // namespace
