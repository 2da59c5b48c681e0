/*
 * Checks how live control profiles, values and states are stored, copied and edited. Small
 * builders make parameters and templates, or write a profile field by field in the layout of an
 * older stream version; the result is read back and flattened to one line of text by describe(),
 * so that a single comparison covers the whole profile. The editing tests follow one rule through
 * the setters and the reader: a profile holds one group and one video input per parameter, and its
 * parameters must begin inside the 512-channel frame. The value tests then take code, target and
 * assignment from such a profile by parameter index.
 */
#include "ObjectTestSupport.h"

#include "zentavo_objects/LiveControlProfile.h"
#include "zentavo_objects/LiveControlState.h"
#include "zentavo_objects/LiveControlValue.h"

#include "testing/Bytes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using object_test::baseBlock;
using object_test::cloneOf;
using object_test::readObject;
using object_test::roundTrip;
using object_test::streamOf;
using testing_support::bytes;

// Byte order, limits and instance keep their defaults, which describe() shows as 0, -32768, 32767
// and 255. The target is 255 as well unless the caller gives one.
LiveControlDef def(quint8 code, quint8 width, quint8 target = 255)
{
    LiveControlDef parameter;
    parameter.code = code;
    parameter.width = width;
    parameter.target = target;
    return parameter;
}

// The parameters all get code 0, since the callers care only about how many there are and how many
// channels each one takes.
LiveControlProfileTemplate templateOf(const std::vector<quint8> &widths, const QString &name = QStringLiteral("T"))
{
    LiveControlProfileTemplate profileTemplate;
    profileTemplate.name = name;
    for (quint8 width : widths)
        profileTemplate.addParameter(def(0, width));
    return profileTemplate;
}

// Parameters are printed as code/width/byte order/minimum/maximum/instance/target and inputs as
// kind:index. The expected strings in the tests below depend on this order, so a new field here
// means changing them too.
std::string describe(const LiveControlProfile &p)
{
    QString text = QStringLiteral("'%1' [").arg(p.name);
    for (const LiveControlDef &d : p.parameters)
        text += QStringLiteral(" %1/%2/%3/%4/%5/%6/%7")
                    .arg(d.code)
                    .arg(d.width)
                    .arg(d.byteOrder)
                    .arg(d.minimum)
                    .arg(d.maximum)
                    .arg(d.instance)
                    .arg(d.target);
    text += QStringLiteral(" ] %1 protocol %2 universe %3 start %4 groups")
                .arg(p.enabled ? "on" : "off")
                .arg(p.protocol)
                .arg(p.universe)
                .arg(p.startAddress());
    // The signed form prints an unassigned group, stored as 0xFFFFFFFF, as -1.
    for (quint32 group : p.channelGroups())
        text += QStringLiteral(" %1").arg(qint32(group));
    text += QStringLiteral(" inputs");
    for (const VideoInputKey &key : p.channelVideoInputs())
        text += QStringLiteral(" %1:%2").arg(key.kind).arg(key.index);
    return text.toStdString();
}

// One parameter in the layout of the stream's version.
void writeDef(OutStream &out, uint16_t version, quint8 code, qint16 minimum, qint16 maximum)
{
    // Type marker 121 stands in front of each parameter. The byte order is present only from
    // version 40 and the target only from version 34, so a reader that gets either limit wrong
    // shifts the fields behind it.
    out.beginType(121, true);
    out << code << quint8(16);
    // The value written is 0 while a stream without the field reads as 1, so the two cases can be
    // told apart in the result.
    if (version >= 40)
        out << quint8(0);
    out << minimum << maximum << quint8(2);
    if (version >= 34)
        out << quint8(1);
}

// A profile of template "Desk" with two 16-bit parameters, on, protocol 1, universe 4, start 10,
// groups 7 and 8, inputs HDMI 1 and {0, 255}, in the layout of the stream's version.
QByteArray profileStream(uint16_t version)
{
    // The order of these writes is the stream format itself: template name, parameters, enabled
    // flag, protocol and universe from version 32, start address, groups, and the input list from
    // version 33.
    return streamOf(
        [&](OutStream &out) {
            // Below version 404 the stream has a base block in front and a type marker 120 before
            // the template part; from 404 it starts directly with the name.
            if (version < 404) {
                baseBlock(out);
                out.beginType(120, true);
            }
            out << QStringLiteral("Desk");
            out.beginType(Archive::TypeCode::Vector, true);
            out << quint32(2);
            writeDef(out, version, 3, -100, 100);
            writeDef(out, version, 2, 0, 1000);
            out << true;
            if (version >= 32)
                out << quint32(1) << quint16(4);
            out << quint16(10);
            out.beginType(Archive::TypeCode::Vector, true);
            out << quint32(2) << quint32(7) << quint32(8);
            if (version >= 33) {
                out.beginType(Archive::TypeCode::Vector, true);
                out << quint32(2);
                // The second key is a default one, so the expected text ends in 0:255.
                for (const VideoInputKey &key : {VideoInputKey{6, 0}, VideoInputKey{}}) {
                    // Keys of streams up to version 49 carry a value in front.
                    if (version <= VideoInputKey::LastVersionWithLeadingValue)
                        out << quint16(0);
                    out << key;
                }
            }
        },
        version);
}

TEST(LiveControlProfileTest, ReadsEveryStreamLayout)
{
    // Most versions come in pairs around a layout change: 33 and 34 for the template, 39 and 40
    // for the byte order, 252 and 253 for the protocol number, 403 and 404 for the leading blocks.
    // The stream stores protocol 1 from version 32 on. Up to 252 it is raised by one and reads as
    // 2; from 253 it is taken as it stands.
    const struct
    {
        uint16_t version;
        const char *read;
    } cases[] = {
        // No protocol and universe: the default protocol 0 is renumbered to 1; the template and
        // both lists are dropped.
        {31, "'' [ ] on protocol 1 universe 0 start 10 groups inputs"},
        // Protocol and universe, no input list yet.
        {32, "'' [ ] on protocol 2 universe 4 start 10 groups inputs"},
        {33, "'' [ ] on protocol 2 universe 4 start 10 groups inputs"},
        // No byte order yet: little-endian.
        {34,
         "'Desk' [ 3/16/1/-100/100/2/1 2/16/1/0/1000/2/1 ] on protocol 2 universe 4 start 10 groups 7 8 inputs 6:0 "
         "0:255"},
        {39,
         "'Desk' [ 3/16/1/-100/100/2/1 2/16/1/0/1000/2/1 ] on protocol 2 universe 4 start 10 groups 7 8 inputs 6:0 "
         "0:255"},
        {40,
         "'Desk' [ 3/16/0/-100/100/2/1 2/16/0/0/1000/2/1 ] on protocol 2 universe 4 start 10 groups 7 8 inputs 6:0 "
         "0:255"},
        {250,
         "'Desk' [ 3/16/0/-100/100/2/1 2/16/0/0/1000/2/1 ] on protocol 2 universe 4 start 10 groups 7 8 inputs 6:0 "
         "0:255"},
        {252,
         "'Desk' [ 3/16/0/-100/100/2/1 2/16/0/0/1000/2/1 ] on protocol 2 universe 4 start 10 groups 7 8 inputs 6:0 "
         "0:255"},
        {253,
         "'Desk' [ 3/16/0/-100/100/2/1 2/16/0/0/1000/2/1 ] on protocol 1 universe 4 start 10 groups 7 8 inputs 6:0 "
         "0:255"},
        {403,
         "'Desk' [ 3/16/0/-100/100/2/1 2/16/0/0/1000/2/1 ] on protocol 1 universe 4 start 10 groups 7 8 inputs 6:0 "
         "0:255"},
        {404,
         "'Desk' [ 3/16/0/-100/100/2/1 2/16/0/0/1000/2/1 ] on protocol 1 universe 4 start 10 groups 7 8 inputs 6:0 "
         "0:255"},
        {ProjectStreamVersion,
         "'Desk' [ 3/16/0/-100/100/2/1 2/16/0/0/1000/2/1 ] on protocol 1 universe 4 start 10 groups 7 8 inputs 6:0 "
         "0:255"},
    };
    for (const auto &c : cases) {
        const std::unique_ptr<LiveControlProfile> read =
            readObject<LiveControlProfile>(profileStream(c.version), c.version);
        // A failed read ends the test here, because the next line dereferences the pointer.
        ASSERT_TRUE(read) << c.version;
        EXPECT_EQ(describe(*read), c.read) << "version " << c.version;
    }
}

TEST(LiveControlProfileTest, WritesTheCurrentLayoutAndCopies)
{
    LiveControlProfile profile(templateOf({8, 16}, QStringLiteral("Desk")));
    profile.enabled = true;
    profile.protocol = 3;
    profile.universe = 0x0102;
    // 0x1FD is 509. The 8-bit parameter takes that channel and the 16-bit one begins at 510, still
    // inside the frame, so the address is accepted.
    ASSERT_TRUE(profile.setStartAddress(0x1FD));
    // Only parameter 1 gets a group and only parameter 0 an input, so that each list holds one set
    // entry and one default entry: 0xFFFFFFFF for the group, kind 0 and index 255 for the input.
    profile.setChannelGroups({1}, 5);
    profile.setChannelVideoInputs({0}, VideoInputKey{2, 1});
    profile.setMinimum(1, -2);

    const QByteArray written = streamOf([&](OutStream &out) { profile.write(out); });
    // The last 39 bytes are what follows the template: 9 for flag, protocol, universe and start
    // address, 14 for the groups (6 of vector header, two of 4) and 16 for the inputs (6 of
    // header, two of 5). Name and parameters in front are covered by the round trip below.
    EXPECT_BYTES(written.right(39),
                 bytes({
                     0x01, // enabled
                     0x00, 0x00, 0x00, 0x03, // protocol
                     0x01, 0x02, // universe
                     0x01, 0xFD, // start address
                     0x00, 0x06, 0x00, 0x00, 0x00, 0x02, // groups: a vector of 2
                     0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x05, //
                     0x00, 0x06, 0x00, 0x00, 0x00, 0x02, // inputs: a vector of 2
                     0x00, 0x00, 0x00, 0x02, 0x01, 0x00, 0x00, 0x00, 0x00, 0xFF, //
                 }));
    const std::unique_ptr<LiveControlProfile> read = roundTrip(profile);
    ASSERT_TRUE(read);
    EXPECT_EQ(describe(*read), describe(profile));
    const std::unique_ptr<LiveControlProfile> copy = cloneOf(profile);
    ASSERT_TRUE(copy);
    EXPECT_EQ(describe(*copy), describe(profile));
}

TEST(LiveControlProfileTest, ChannelCountIsComputedOnceAndForgottenWhenAParameterIsAdded)
{
    LiveControlProfileTemplate empty;
    EXPECT_EQ(empty.channelCount(), 0);
    LiveControlProfileTemplate desk = templateOf({8, 16, 16});
    // An 8-bit parameter takes one channel and a 16-bit one two: 1 + 2 + 2 = 5. Parameter 2
    // therefore starts at offset 1 + 2 = 3.
    EXPECT_EQ(desk.channelCount(), 5);
    EXPECT_EQ(desk.channelOffset(2), 3);
    // A wrong number put into the cache must come back, which shows that the count is not computed
    // again.
    desk.channelCountCache = 42;
    EXPECT_EQ(desk.channelCount(), 42);
    // Adding a parameter drops the false 42; the new count comes from the widths, 5 + 1 = 6.
    desk.addParameter(def(1, 8));
    EXPECT_EQ(desk.channelCount(), 6);
    // A copy takes the count with it.
    desk.channelCountCache = 9;
    EXPECT_EQ(LiveControlProfile(desk).channelCount(), 9);

    LiveControlProfileTemplate codes;
    for (quint8 code : {0, 30, 31, 5})
        codes.addParameter(def(code, 8));
    // The argument holds parameter indices, not codes. Indices 0, 1 and 3 set the bits of their
    // codes 0, 30 and 5; index 2 has code 31 and sets no bit, and 17 and -1 are out of range and
    // are skipped.
    EXPECT_EQ(codes.parameterCodeSet({0, 1, 2, 3, 17, -1}), (1u << 0) | (1u << 30) | (1u << 5));
}

// A profile reads its parameters from one 512-channel frame: every parameter must begin inside
// it, whether the layout comes from an edit or from a stored project.
TEST(LiveControlProfileTest, ParametersMustBeginInsideTheDmxFrame)
{
    // What counts is the channel where the last parameter begins. Two 16-bit parameters at 509
    // begin at 509 and 511 and fit; at 510 the second would begin at 512. An address of 512 or
    // more is refused even for a layout without parameters.
    const struct
    {
        std::vector<quint8> widths;
        quint16 startAddress;
        bool fits;
    } cases[] = {
        {{}, 0, true},
        {{}, 511, true},
        {{}, 512, false},
        {{8}, 511, true},
        {{8}, 512, false},
        {{8, 16}, 509, true},
        // A 16-bit parameter on the last channel is read from that channel alone.
        {{16, 16}, 509, true},
        {{16, 16}, 510, false},
        {std::vector<quint8>(512, 8), 0, true},
        {std::vector<quint8>(512, 8), 1, false},
        {std::vector<quint8>(513, 8), 0, false},
        {{8}, 0xFFFF, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.widths.size() << " parameters at " << c.startAddress);
        const LiveControlProfileTemplate layout = templateOf(c.widths);
        EXPECT_EQ(layout.fitsChannelFrame(c.startAddress), c.fits);

        LiveControlProfile moved(layout);
        EXPECT_EQ(moved.setStartAddress(c.startAddress), c.fits);
        // A refused address leaves the old one, here the initial 0, in place.
        EXPECT_EQ(moved.startAddress(), c.fits ? c.startAddress : 0);

        LiveControlProfile placed;
        // The address is set first, on a profile without parameters, where anything up to 511 is
        // accepted. It is capped so that this step succeeds and the check falls on setTemplate().
        ASSERT_TRUE(placed.setStartAddress(std::min<quint16>(c.startAddress, 511)));
        placed.setChannelGroups({0}, 3);
        // The answer can differ from c.fits because of the cap: one 8-bit parameter at 512 does
        // not fit, but at the capped 511 it does.
        const bool templateFits = layout.fitsChannelFrame(placed.startAddress());
        EXPECT_EQ(placed.setTemplate(layout), templateFits);
        // A refused template leaves the profile without parameters, as it was.
        EXPECT_EQ(placed.parameterCount(), templateFits ? int(c.widths.size()) : 0);

        // A stored profile that does not fit keeps its content but is switched off.
        const QByteArray stored = streamOf([&](OutStream &out) {
            out << QStringLiteral("T");
            out.beginType(Archive::TypeCode::Vector, true);
            out << quint32(c.widths.size());
            for (quint8 width : c.widths) {
                out.beginType(121, true);
                out << def(0, width);
            }
            // The profile is stored as enabled, so the flag can only be off after reading if the
            // reader cleared it.
            out << true << quint32(2) << quint16(1) << c.startAddress;
            // Both assignment lists are stored empty, whatever the number of parameters; the
            // reader fills them up to the template.
            for (int list = 0; list < 2; ++list) {
                out.beginType(Archive::TypeCode::Vector, true);
                out << quint32(0);
            }
        });
        const std::unique_ptr<LiveControlProfile> read = readObject<LiveControlProfile>(stored, ProjectStreamVersion);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->enabled, c.fits);
        // Unlike setStartAddress(), reading does not drop an address that does not fit, and the
        // parameters stay too.
        EXPECT_EQ(read->startAddress(), c.startAddress);
        EXPECT_EQ(read->parameterCount(), int(c.widths.size()));
        EXPECT_EQ(read->layoutFits(), c.fits);
    }
}

TEST(LiveControlProfileTest, AssignmentsFollowTheTemplateAndIgnoreIndicesOutOfRange)
{
    LiveControlProfile profile(templateOf({8, 8, 8, 8, 8}));
    // The five parameters have indices 0 to 4, so 5 and -1 here and 9 in the next call are
    // skipped, while the valid indices in the same list still take effect.
    profile.setChannelGroups({0, 2, 5, -1}, 4);
    profile.setChannelVideoInputs({1, 2, 9}, VideoInputKey{6, 3});
    EXPECT_EQ(describe(profile),
              "'T' [ 0/8/0/-32768/32767/255/255 0/8/0/-32768/32767/255/255 0/8/0/-32768/32767/255/255 "
              "0/8/0/-32768/32767/255/255 0/8/0/-32768/32767/255/255 ] off protocol 0 universe 0 start 0 "
              "groups 4 -1 4 -1 -1 inputs 0:255 6:3 6:3 0:255 0:255");
    EXPECT_EQ(profile.channelsWithGroup(4), (std::vector<int>{0, 2}));
    EXPECT_EQ(profile.channelsWithVideoInput(VideoInputKey{6, 3}), (std::vector<int>{1, 2}));
    EXPECT_TRUE(profile.channelsWithVideoInput(VideoInputKey{6, 4}).empty());
    EXPECT_EQ(profile.channelGroup(5), LiveControlProfile::NoGroup);
    EXPECT_EQ(profile.channelGroup(-1), LiveControlProfile::NoGroup);
    EXPECT_EQ(profile.channelVideoInput(5), VideoInputKey());
    // Setting a limit out of range does nothing, and asking for one returns the widest limit,
    // -32768 or 32767, instead of failing.
    profile.setMinimum(5, 1);
    profile.setMaximum(-1, 1);
    EXPECT_EQ(profile.minimum(5), -32768);
    EXPECT_EQ(profile.maximum(-1), 32767);
    profile.setMaximum(4, 9);
    EXPECT_EQ(profile.maximum(4), 9);

    // The own template changes nothing; another one clears every assignment.
    ASSERT_TRUE(profile.setTemplate(profile));
    EXPECT_EQ(profile.channelsWithGroup(4), (std::vector<int>{0, 2}));
    // The lists shrink with the template from five entries to three, and the old group 4 and input
    // 6:3 are gone rather than carried over by index.
    ASSERT_TRUE(profile.setTemplate(templateOf({16, 8, 8}, QStringLiteral("Small"))));
    EXPECT_EQ(describe(profile),
              "'Small' [ 0/16/0/-32768/32767/255/255 0/8/0/-32768/32767/255/255 0/8/0/-32768/32767/255/255 ] off "
              "protocol 0 universe 0 start 0 groups -1 -1 -1 inputs 0:255 0:255 0:255");
}

// Lists of another length than the template, from a damaged stream, are cut or filled to one
// entry per parameter.
TEST(LiveControlProfileTest, ReadingKeepsOneAssignmentPerParameter)
{
    // The template has two parameters, so the rows give lists that are empty, one entry short and
    // one entry too long. Missing entries become -1 and 0:255; surplus ones are dropped from the
    // end.
    const struct
    {
        std::vector<quint32> groups;
        std::vector<VideoInputKey> inputs;
        const char *read;
    } cases[] = {
        {{}, {}, "groups -1 -1 inputs 0:255 0:255"},
        {{5}, {{1, 0}}, "groups 5 -1 inputs 1:0 0:255"},
        {{5, 6, 7}, {{1, 0}, {1, 1}, {1, 2}}, "groups 5 6 inputs 1:0 1:1"},
    };
    for (const auto &c : cases) {
        const QByteArray stored = streamOf([&](OutStream &out) {
            out << templateOf({8, 8}) << false << quint32(0) << quint16(0) << quint16(0);
            out.beginType(Archive::TypeCode::Vector, true);
            out << quint32(c.groups.size());
            for (quint32 group : c.groups)
                out << group;
            out.beginType(Archive::TypeCode::Vector, true);
            out << quint32(c.inputs.size());
            for (const VideoInputKey &key : c.inputs)
                out << key;
        });
        const std::unique_ptr<LiveControlProfile> read = readObject<LiveControlProfile>(stored, ProjectStreamVersion);
        ASSERT_TRUE(read);
        const std::string text = describe(*read);
        // The text is compared from "groups" on, as the part before it is the same in the three
        // cases.
        EXPECT_EQ(text.substr(text.find("groups")), c.read);
    }
}

TEST(LiveControlValueTest, TakesItsTargetFromTheProfile)
{
    LiveControlProfileTemplate layout;
    // One parameter for each kind of target: 1 for a video input, 2 for a group and 0 for global.
    layout.addParameter(def(3, 8, 1));
    layout.addParameter(def(17, 8, 2));
    layout.addParameter(def(29, 8, 0));
    LiveControlProfile profile(layout);
    profile.setChannelVideoInputs({0}, VideoInputKey{2, 1});
    profile.setChannelGroups({1}, 12);

    // The last case uses index 3, one past the three parameters. It gives code 31 and target 255
    // and resets both input and group, as the global parameter does.
    const struct
    {
        int index;
        quint8 code;
        quint8 target;
        VideoInputKey key;
        quint32 group;
    } cases[] = {
        // A video-input parameter leaves the group as it was, a group parameter the input.
        {0, 3, 1, {2, 1}, 77},
        {1, 17, 2, {6, 6}, 12},
        {2, 29, 0, {}, LiveControlProfile::NoGroup},
        {3, 31, 255, {}, LiveControlProfile::NoGroup},
    };
    for (const auto &c : cases) {
        LiveControlValue value;
        // The value starts with an input and a group that the profile does not contain. If 6:6 or
        // 77 is still there afterwards, the call left that field alone.
        value.videoInputKey = VideoInputKey{6, 6};
        value.group = 77;
        value.value = 0.5;
        value.assignFromProfile(profile, c.index);
        EXPECT_EQ(value.code, c.code) << c.index;
        EXPECT_EQ(value.target, c.target) << c.index;
        EXPECT_EQ(value.videoInputKey, c.key) << c.index;
        EXPECT_EQ(value.group, c.group) << c.index;
        // The earlier 0.5 belonged to another parameter, so the number is replaced by infinity in
        // each case, even for an index out of range.
        EXPECT_TRUE(std::isinf(value.value)) << c.index;
    }
}

TEST(LiveControlValueTest, StreamsAndCopiesEveryField)
{
    LiveControlValue value;
    value.code = 17;
    value.target = 2;
    value.videoInputKey = VideoInputKey{1, 0};
    value.group = 9;
    value.value = 0.25;
    // The layout has no type markers or padding: 1 + 1 + 5 + 4 + 8 = 19 bytes. The number is a
    // big-endian IEEE double, where 0.25 is 0x3FD0 followed by six zero bytes.
    EXPECT_BYTES(streamOf([&](OutStream &out) { value.write(out); }),
                 bytes({0x11, 0x02, // code, target
                        0x00, 0x00, 0x00, 0x01, 0x00, // input key
                        0x00, 0x00, 0x00, 0x09, // group
                        0x3F, 0xD0, 0, 0, 0, 0, 0, 0})); // value
    // Streaming and cloning are checked alike, so a new field left out of either one shows up here
    // once it is added to the checks. The loop takes references because the list's unique pointers
    // cannot be copied.
    for (const std::unique_ptr<LiveControlValue> &copy : {roundTrip(value), cloneOf(value)}) {
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->code, 17);
        EXPECT_EQ(copy->target, 2);
        EXPECT_EQ(copy->videoInputKey, (VideoInputKey{1, 0}));
        EXPECT_EQ(copy->group, 9u);
        EXPECT_EQ(copy->value, 0.25);
    }

    LiveControlState state;
    state.secondFlag = true;
    // One byte per flag, signalPresent first. Only the second flag is set, so swapped flags would
    // be noticed.
    EXPECT_BYTES(streamOf([&](OutStream &out) { state.write(out); }), bytes({0x00, 0x01}));
    for (const std::unique_ptr<LiveControlState> &copy : {roundTrip(state), cloneOf(state)}) {
        ASSERT_TRUE(copy);
        EXPECT_FALSE(copy->signalPresent);
        EXPECT_TRUE(copy->secondFlag);
    }
}

} // namespace
