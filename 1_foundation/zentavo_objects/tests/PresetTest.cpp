/*
 * Checks how presets and the edit preset hold their parts, copy, merge and stream them, in the
 * current stream layout and in older ones. Tests build an object in memory or write a stream by
 * hand, send it through read, write, clone or merge, and often compare whole streams, so that one
 * check covers the streamed fields together. fullPreset gives a filled object, while OldPreset
 * composes the layout of a chosen version and readPreset reads it and checks that no byte is left
 * over. The legacy group placements live outside the presets and are shared, so the test that
 * fills them resets them before and after. The last test sends several classes through files in
 * both encodings.
 */
#include "ObjectTestSupport.h"
#include "VideoInputPresetStreams.h"

#include "zentavo_objects/EditPreset.h"
#include "zentavo_objects/Group.h"
#include "zentavo_objects/LegacyHandOver.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/ValueStreams.h"
#include "zentavo_objects/VideoInputState.h"
#include "zentavo_objects/VideoModeState.h"
#include "zentavo_objects/VideoPipelineState.h"
#include "zentavo_objects/VideoTimingState.h"

#include "archive/ObjectFile.h"

#include "archive/TypeCodes.h"

#include "testing/Bytes.h"
#include "testing/LogCapture.h"

#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

using object_test::baseBlock;
using object_test::BytesInStream;
using object_test::failure;
using object_test::oldInputPresetBody;
using object_test::readObject;
using object_test::streamOf;

// The names count inputs from one and the keys from zero: HDMI 1 is {Hdmi, 0} and SDI 2 is {Sdi,
// 1}. The keys differ in both values, so mixing them up shows in either.
const VideoInputKey presetHdmi1{VideoInputKey::Hdmi, 0};
const VideoInputKey presetSdi2{VideoInputKey::Sdi, 1};

// Stands wherever a preset lacks a part. The tags are written even though nothing lies between
// them, so the parts after it keep their place in the stream.
void nullBlock(OutStream &out)
{
    out.beginType(Archive::TypeCode::Null, false);
    out.endType(Archive::TypeCode::Null);
}

// An empty map is not a NULL block: it has its own type code and still writes a count, here zero.
void emptyMap(OutStream &out)
{
    out.beginType(Archive::TypeCode::Map, true);
    out << quint32(0);
    out.endType(Archive::TypeCode::Map);
}

// The preset's stream as a short text of what it holds, so one failure shows everything.
QByteArray bytesOf(const Preset &preset)
{
    // Goes through write() alone, so two presets with equal bytes are equal only in what is
    // streamed.
    return streamOf([&](OutStream &out) { preset.write(out); });
}

// A preset with every part.
std::unique_ptr<Preset> fullPreset()
{
    // The setters take the unique_ptr by reference and exchange it with the part held before,
    // which is why each part needs a named variable. That variable is null afterwards, because a
    // new preset has nothing to give back.
    auto preset = std::make_unique<Preset>();
    preset->name = QStringLiteral("Show");
    preset->fadeTimeMs = 2500;
    preset->transition = Preset::Transition::FadeThroughBlack;
    preset->recorded = false;
    auto colour = std::make_unique<ColourPreset>();
    colour->gains.red = 5;
    preset->setColourPreset(colour);
    auto position = std::make_unique<PositionPreset>();
    position->addGroupPlacement(3, {1, 2}, {3, 4}, 30);
    preset->setPositionPreset(position);
    auto input = std::make_unique<VideoInputPreset>(presetHdmi1);
    input->window[0] = 8;
    preset->setVideoInputPreset(input);
    // Settings for an input that is not the selected one, so that the map has two entries and
    // tests can tell the selected input from the others.
    auto other = std::make_unique<VideoInputPreset>(presetSdi2);
    preset->setVideoInputPreset(other);
    preset->setVideoInput(presetHdmi1);
    auto area = std::make_unique<ActiveAreaPreset>();
    area->area = QRect(0, 0, 100, 50);
    preset->setActiveAreaPreset(area);
    auto spectrel = std::make_unique<SpectrelPreset>();
    spectrel->setInput(presetHdmi1, Spectrel::InputTargets());
    preset->setSpectrelPreset(spectrel);
    return preset;
}

TEST(PresetTest, NewPresetWritesFourNullPartsAndAnEmptyMap)
{
    const Preset preset;
    EXPECT_EQ(preset.kinds, Preset::Kinds());
    EXPECT_EQ(preset.videoInput, VideoInputKey());
    EXPECT_TRUE(preset.recorded);
    const QByteArray expected = streamOf([](OutStream &out) {
        // Name, kinds, fade time, transition and recorded flag, in stream order. The explicit
        // widths matter: kinds and transition take one byte each, the fade time four.
        out << QString() << quint8(0) << quint32(0) << quint8(0) << true;
        // The order is colour, position, selected input, map of input settings, active area,
        // Spectrel targets. A part that moves or vanishes changes the bytes.
        nullBlock(out);
        nullBlock(out);
        out << VideoInputKey();
        emptyMap(out);
        nullBlock(out);
        nullBlock(out);
    });
    EXPECT_BYTES(bytesOf(preset), expected);
    const std::unique_ptr<Preset> read = object_test::roundTrip(preset);
    EXPECT_BYTES(bytesOf(*read), expected);
}

TEST(PresetTest, FullPresetReadsBackAndCopiesDeeply)
{
    const std::unique_ptr<Preset> preset = fullPreset();
    // Five sorts of part give four bits: the active area has no bit of its own and counts towards
    // VideoInput.
    EXPECT_EQ(preset->kinds, Preset::Colour | Preset::Position | Preset::VideoInput | Preset::SpectrelColourSpace);
    const std::unique_ptr<Preset> read = object_test::roundTrip(*preset);
    EXPECT_BYTES(bytesOf(*read), bytesOf(*preset));
    EXPECT_EQ(read->kinds, preset->kinds);

    preset->setId(4);
    const std::unique_ptr<Preset> copy = object_test::cloneOf(*preset);
    ASSERT_TRUE(copy);
    EXPECT_BYTES(bytesOf(*copy), bytesOf(*preset));
    EXPECT_NE(copy->colourPreset.get(), preset->colourPreset.get());
    // The original is changed after copying. If the copy shared its parts, it would now show 99
    // and 6 instead of 8 and 5.
    preset->videoInputPreset(presetHdmi1)->window[0] = 99;
    preset->colourPreset->gains.red = 6;
    EXPECT_EQ(copy->videoInputPreset(presetHdmi1)->window[0], 8);
    EXPECT_EQ(copy->colourPreset->gains.red, 5);

    // Assignment keeps the parts that the source lacks.
    Preset target;
    auto area = std::make_unique<ActiveAreaPreset>();
    area->modeByte = 9;
    target.setActiveAreaPreset(area);
    Preset source;
    source.name = QStringLiteral("n");
    target = source;
    EXPECT_EQ(target.name, QStringLiteral("n"));
    ASSERT_TRUE(target.activeAreaPreset);
    EXPECT_EQ(target.activeAreaPreset->modeByte, 9);
    // Self-assignment must not clear the object before it is read; the name has to survive.
    target = target;
    EXPECT_EQ(target.name, QStringLiteral("n"));
}

TEST(PresetTest, DisplayNames)
{
    Preset preset;
    // The number is cut towards zero, not rounded or floored: 7.9 gives 7 and -2.5 gives -2.
    // Without a number the largest 32-bit signed value appears. A name, once set, replaces the
    // whole text, number included.
    EXPECT_EQ(presetDisplayName(preset, 7.9), QStringLiteral("Preset 7"));
    EXPECT_EQ(presetDisplayName(preset, -2.5), QStringLiteral("Preset -2"));
    EXPECT_EQ(presetDisplayName(preset, std::nullopt), QStringLiteral("Preset 2147483647"));
    preset.name = QStringLiteral("Walk-in");
    EXPECT_EQ(presetDisplayName(preset, 7.9), QStringLiteral("Walk-in"));
}

TEST(PresetTest, VideoInputKindFollowsInputAndActiveArea)
{
    Preset preset;
    // The VideoInput bit depends on the selected input: it is set when the map has settings for
    // that input or when an active area is present. Storing settings for SDI 2 while another input
    // is selected therefore leaves it clear, and selecting SDI 2 turns it on.
    auto sdi = std::make_unique<VideoInputPreset>(presetSdi2);
    preset.setVideoInputPreset(sdi);
    EXPECT_FALSE(sdi);
    EXPECT_FALSE(preset.kinds & Preset::VideoInput) << "settings of another input than the selected one";
    preset.setVideoInput(presetSdi2);
    EXPECT_TRUE(preset.kinds & Preset::VideoInput);
    auto replacement = std::make_unique<VideoInputPreset>(presetSdi2);
    replacement->procAmp[0] = 1;
    preset.setVideoInputPreset(replacement);
    ASSERT_TRUE(replacement) << "the previous settings come back";
    // The 100 is the default of the settings stored first, which the setter handed back in
    // exchange for the new ones with 1.
    EXPECT_EQ(replacement->procAmp[0], 100);
    EXPECT_EQ(preset.videoInputPreset(presetSdi2)->procAmp[0], 1);
    // For input settings a null pointer is ignored, since it carries no key that could name an
    // entry to remove. The colour and active area setters behave differently: there null takes the
    // part out.
    std::unique_ptr<VideoInputPreset> none;
    preset.setVideoInputPreset(none);
    EXPECT_EQ(preset.videoInputPresets.size(), 1u);

    preset.setVideoInput(presetHdmi1);
    EXPECT_FALSE(preset.kinds & Preset::VideoInput);
    auto area = std::make_unique<ActiveAreaPreset>();
    // HDMI 1 has no settings in this preset, so here the active area alone sets the bit, and
    // taking it out clears the bit again.
    preset.setActiveAreaPreset(area);
    EXPECT_TRUE(preset.kinds & Preset::VideoInput);
    std::unique_ptr<ActiveAreaPreset> taken;
    preset.setActiveAreaPreset(taken);
    EXPECT_TRUE(taken);
    EXPECT_FALSE(preset.kinds & Preset::VideoInput);
    EXPECT_EQ(preset.videoInputPreset(presetHdmi1), nullptr);

    std::unique_ptr<ColourPreset> colour = std::make_unique<ColourPreset>();
    preset.setColourPreset(colour);
    EXPECT_FALSE(colour);
    EXPECT_TRUE(preset.kinds & Preset::Colour);
    // The first call left the variable null, so this second call removes the part, hands it back
    // and clears the Colour bit.
    preset.setColourPreset(colour);
    EXPECT_TRUE(colour);
    EXPECT_FALSE(preset.kinds & Preset::Colour);
}

TEST(PresetTest, SwapContentExchangesAndRecomputesKinds)
{
    Preset preset;
    // All eight bits are set to show which ones are recomputed. The four known bits (1, 2, 4 and
    // 16) follow the parts that were swapped in, so Position ends up clear; the others are carried
    // over as given: 0xFF without 23 leaves 0xE8.
    Preset::Kinds kinds = Preset::Kinds(0xFF);
    auto input = std::make_unique<VideoInputPreset>();
    std::unique_ptr<ActiveAreaPreset> area;
    auto colour = std::make_unique<ColourPreset>();
    std::unique_ptr<PositionPreset> position;
    auto spectrel = std::make_unique<SpectrelPreset>();
    preset.swapContent(kinds, input, area, colour, position, spectrel);
    // The arguments receive what the preset held before, which for a new preset is no kinds and no
    // parts.
    EXPECT_EQ(kinds, Preset::Kinds());
    EXPECT_FALSE(input || colour || spectrel);
    EXPECT_TRUE(preset.kinds & Preset::Colour);
    EXPECT_FALSE(preset.kinds & Preset::Position);
    EXPECT_TRUE(preset.kinds & Preset::SpectrelColourSpace);
    // The default key of VideoInputPreset equals the input that a new preset has selected, so
    // these settings count as those of the selected input.
    EXPECT_TRUE(preset.kinds & Preset::VideoInput) << "settings for the selected input {0, 255}";
    EXPECT_EQ(preset.kinds &
                  ~Preset::Kinds(Preset::Colour | Preset::Position | Preset::VideoInput | Preset::SpectrelColourSpace),
              Preset::Kinds(0xFF & ~(1 | 2 | 4 | 16)));
}

TEST(PresetTest, MergingPositionsTwiceRestores)
{
    Preset preset;
    auto mine = std::make_unique<PositionPreset>();
    mine->addGroupPlacement(1, {1, 1}, {}, 10);
    mine->addGroupPlacement(2, {2, 2}, {}, 20);
    preset.setPositionPreset(mine);
    auto holder = std::make_unique<PositionPreset>();
    holder->addGroupPlacement(2, {5, 5}, {}, 50);
    holder->addGroupPlacement(3, {6, 6}, {}, 60);
    // Merging exchanges the placements of groups that the preset already holds. Group 2 is in
    // both, so rotations 20 and 50 change places and a second merge changes them back. Group 3 is
    // only in the holder: the preset does not gain it, and the holder keeps the id with rotation 0
    // instead of 60.
    preset.mergePositionPreset(holder);
    EXPECT_EQ(preset.positionPreset->groupPlacement(2).rotation, 50.0);
    EXPECT_EQ(preset.positionPreset->groupIds(), (std::set<quint32>{1, 2})) << "group 3 is not added";
    EXPECT_EQ(holder->groupPlacement(2).rotation, 20.0);
    EXPECT_EQ(holder->groupPlacement(3).rotation, 0.0);
    EXPECT_EQ(holder->groupIds(), (std::set<quint32>{2, 3}));
    preset.mergePositionPreset(holder);
    EXPECT_EQ(preset.positionPreset->groupPlacement(2).rotation, 20.0);
    EXPECT_EQ(holder->groupPlacement(2).rotation, 50.0);
}

TEST(PresetTest, MergeReportsWhatChanged)
{
    const std::unique_ptr<Preset> source = fullPreset();
    Preset copy(*source);
    // The copy equals its source, so nothing is taken over and the mask of changes is zero.
    EXPECT_EQ(copy.mergeFrom(*source), 0u);

    // Each row changes one thing in a copy of the source and names the bit that merging must
    // report for it. Settings of an input that is not selected count too, as does an input the
    // target does not have yet. Name and fade time are not merged, so changing them reports 0.
    const struct
    {
        const char *what;
        std::function<void(Preset &)> change;
        quint32 mask;
    } cases[] = {
        {"colour", [](Preset &p) { p.colourPreset->gains.blue = 1; }, Preset::ColourChanged},
        {"position", [](Preset &p) { p.positionPreset->setGroupRotation(3, 31); }, Preset::PositionChanged},
        {"input settings", [](Preset &p) { p.videoInputPreset(presetSdi2)->procAmp[1] = 7; },
         Preset::InputSettingsChanged},
        {"new input",
         [](Preset &p) {
             auto added = std::make_unique<VideoInputPreset>(VideoInputKey{VideoInputKey::Sdi, 3});
             p.setVideoInputPreset(added);
         },
         Preset::InputSettingsChanged},
        {"active area", [](Preset &p) { p.activeAreaPreset->flag = false; }, Preset::ActiveAreaChanged},
        {"spectrel", [](Preset &p) { p.spectrelPreset->setInput(presetSdi2, Spectrel::InputTargets()); },
         Preset::SpectrelChanged},
        {"only scalars",
         [](Preset &p) {
             p.name = QStringLiteral("other");
             p.fadeTimeMs = 1;
         },
         0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Preset changed(*source);
        c.change(changed);
        // The target is a fresh copy for each row, so changes merged for one row cannot add bits
        // to the mask of the next.
        Preset target(*source);
        EXPECT_EQ(target.mergeFrom(changed), c.mask);
        EXPECT_EQ(target.mergeFrom(changed), 0u) << "merged already";
        EXPECT_EQ(target.name, source->name);
    }
    // A source with only a different colour part leaves everything else alone.
    Preset onlyColour;
    auto colour = std::make_unique<ColourPreset>();
    onlyColour.setColourPreset(colour);
    Preset target(*source);
    // The parts that the source lacks are not treated as removals; only the colour bit comes back.
    EXPECT_EQ(target.mergeFrom(onlyColour), quint32(Preset::ColourChanged));
    Preset expected(*source);
    // Assigned directly, past the setter. The kinds stay right because the full preset already had
    // a colour part.
    expected.colourPreset = std::make_unique<ColourPreset>();
    EXPECT_BYTES(bytesOf(target), bytesOf(expected));
}

// A preset stream of an old version: NULL colour and position unless given, then the input part
// of the version, the masking block of 300 to 500 and the Spectrel block from 320.
struct OldPreset
{
    // The version decides both which fields bytes() writes and the version the stream itself is
    // opened with. It can be changed after construction, because the bytes are composed at each
    // call.
    explicit OldPreset(uint16_t streamVersion) : version(streamVersion) { }

    uint16_t version;
    quint8 transition = 1;
    std::function<void(OutStream &)> position = nullBlock;
    // Left empty, it makes bytes() write the version's own form of "no input": a NULL block before
    // 250, or a default key, an empty map and a NULL active area from 250 on.
    std::function<void(OutStream &)> inputPart;
    std::function<void(OutStream &)> masking = nullBlock;

    QByteArray bytes() const
    {
        return streamOf(
            [&](OutStream &out) {
                // Up to 403 the fields of the base class stand in a block in front; from 404 the
                // preset's own fields come first.
                if (version < 404)
                    baseBlock(out);
                out << QStringLiteral("Old") << quint8(Preset::Colour) << quint32(40) << transition;
                // Written as false because a new preset has true: a reader that skips the flag, or
                // takes it from a version without one, gives itself away.
                if (version >= 283)
                    out << false;
                nullBlock(out);
                position(out);
                if (inputPart) {
                    inputPart(out);
                } else if (version >= 250) {
                    out << VideoInputKey();
                    emptyMap(out);
                    nullBlock(out);
                } else {
                    nullBlock(out);
                }
                if (version >= 300 && version <= 500)
                    masking(out);
                if (version >= 320)
                    nullBlock(out);
            },
            version);
    }
};

// Reads a preset as part of a project of the given version. The id travels in slot 0 of the
// stream's context and must be set before read(), which lets old versions treat the edit preset,
// id 0, differently. No id leaves the slot unset. The check for remaining bytes shows whether
// reader and layout agree on the length.
std::unique_ptr<Preset> readPreset(const QByteArray &bytes, uint16_t version, std::optional<quint32> id)
{
    BytesInStream in(bytes, version);
    if (id)
        in.stream().setContext(0, QVariant::fromValue(*id));
    auto preset = std::make_unique<Preset>();
    preset->read(in.stream());
    EXPECT_EQ(in.stream().bytesLeft(), 0u) << "version " << version;
    return preset;
}

TEST(PresetTest, ReadsTheScalarsOfEveryLayout)
{
    const struct
    {
        uint16_t version;
        Preset::Transition transition;
        // The rows stand on both sides of each edge: 99 and 100 for the transition, 249 and 250
        // for the input part, 282 and 283 for the recorded flag. Version 99 stores transition 1
        // like the others, yet it must read as a plain fade.
        bool recorded;
    } cases[] = {{99, Preset::Transition::Fade, true},
                 {100, Preset::Transition::FadeThroughBlack, true},
                 {249, Preset::Transition::FadeThroughBlack, true},
                 {250, Preset::Transition::FadeThroughBlack, true},
                 {282, Preset::Transition::FadeThroughBlack, true},
                 {283, Preset::Transition::FadeThroughBlack, false},
                 {ProjectStreamVersion, Preset::Transition::FadeThroughBlack, false}};
    for (const auto &c : cases) {
        const std::unique_ptr<Preset> preset = readPreset(OldPreset(c.version).bytes(), c.version, 5);
        EXPECT_EQ(preset->name, QStringLiteral("Old"));
        EXPECT_EQ(preset->fadeTimeMs, 40u);
        EXPECT_EQ(preset->transition, c.transition) << c.version;
        EXPECT_EQ(preset->recorded, c.recorded) << c.version;
    }
}

TEST(PresetTest, UnknownTransitionsFade)
{
    const struct
    {
        quint8 stored;
        Preset::Transition read;
    } cases[] = {{0, Preset::Transition::Fade},
                 {1, Preset::Transition::FadeThroughBlack},
                 {2, Preset::Transition::Fade},
                 {255, Preset::Transition::Fade}};
    for (const auto &c : cases) {
        OldPreset old(ProjectStreamVersion);
        old.transition = c.stored;
        // Must exist before the read to catch its message. Values 0 and 1 are known and stay
        // silent; 2 and 255 fall back to a fade and are logged.
        testing_support::LogCapture log;
        const std::unique_ptr<Preset> preset = readPreset(old.bytes(), ProjectStreamVersion, 5);
        EXPECT_EQ(preset->transition, c.read) << int(c.stored);
        EXPECT_EQ(log.contains("unknown transition"), c.stored > 1) << int(c.stored);
    }
}

TEST(PresetTest, OldStreamsGiveTheEditPresetEmptySpectrelTargets)
{
    const struct
    {
        uint16_t version;
        std::optional<quint32> id;
        bool spectrel;
    } cases[] = {{310, 5u, false}, {310, 0u, true}, {319, 0u, true}, {310, std::nullopt, false}, {320, 0u, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "version " << c.version);
        const std::unique_ptr<Preset> preset = readPreset(OldPreset(c.version).bytes(), c.version, c.id);
        EXPECT_EQ(bool(preset->spectrelPreset), c.spectrel);
        EXPECT_EQ(bool(preset->kinds & Preset::SpectrelColourSpace), c.spectrel);
    }
}

TEST(PresetTest, OldStreamsHoldOneInputWithItsActiveArea)
{
    OldPreset old{240};
    old.inputPart = [](OutStream &out) {
        // Before 250 there is no key or map, just one block of input settings. The rectangle and
        // mode byte of the active area follow after its closing tag, not inside it.
        out.beginType(VideoInputPreset::staticTypeId(), true);
        const QByteArray body = oldInputPresetBody(240, {3, 1}, false);
        out.writeRaw(body.constData(), uint32_t(body.size()));
        out.endType(VideoInputPreset::staticTypeId());
        out << QRect(5, 6, 70, 80) << quint8(2);
    };
    // Read without readPreset, because the stream's context has to be looked at after the read.
    BytesInStream in(old.bytes(), 240);
    Preset preset;
    preset.read(in.stream());
    EXPECT_EQ(in.stream().bytesLeft(), 0u);
    EXPECT_FALSE(in.stream().context(1).isValid()) << "the pointer does not outlive the read";
    // The key comes from the settings block itself; the stream names no selected input separately.
    EXPECT_EQ(preset.videoInput, (VideoInputKey{3, 1}));
    ASSERT_EQ(preset.videoInputPresets.size(), 1u);
    EXPECT_EQ(preset.videoInputPreset({3, 1})->window[0], 11);
    ASSERT_TRUE(preset.activeAreaPreset);
    EXPECT_EQ(preset.activeAreaPreset->area, QRect(5, 6, 70, 80));
    EXPECT_EQ(preset.activeAreaPreset->modeByte, 2);

    // A NULL block leaves the preset without input or area.
    const std::unique_ptr<Preset> none = readPreset(OldPreset(240).bytes(), 240, 3);
    EXPECT_TRUE(none->videoInputPresets.empty());
    EXPECT_FALSE(none->activeAreaPreset);
}

TEST(PresetTest, ObsoleteMaskingBlocksAreSkipped)
{
    OldPreset old{400};
    old.masking = [](OutStream &out) {
        // One block nested in another, with fields of different sizes, so that skipping has to get
        // past the inner closing tag and stop exactly at the outer one. The random id does no
        // harm, since no value in here is compared.
        out.beginType(200, true);
        out.beginType(201, true);
        out << quint8(1) << true << QRect(1, 1, 1, 1) << QUuid::createUuid() << quint8(2) << qint32(3) << qint32(4)
            << quint32(5);
        out.endType(201);
        out.endType(200);
    };
    // Both sides of both edges: 299 and 501 hold no masking block.
    for (uint16_t version : {uint16_t(299), uint16_t(300), uint16_t(400), uint16_t(500), uint16_t(501)}) {
        old.version = version;
        // The results are dropped on purpose: the test lies in readPreset, which fails if the
        // masking block is read short, read too far or expected where the version has none. The
        // second call does the same with a NULL block.
        readPreset(old.bytes(), version, 1);
        readPreset(OldPreset(version).bytes(), version, 1);
    }
}

TEST(PresetTest, VersionSixEditPresetTakesTheGroupPlacements)
{
    auto withPosition = [](OutStream &out) {
        PositionPreset position;
        position.addGroupPlacement(1, {9, 9}, {9, 9}, 9);
        writeValueBlock(out, position);
    };
    // Starts from an empty set, so the count of two below covers just the entries added here.
    beginLegacyLoad();
    legacyGroupPlacements()[4] = {{1, 2}, {3, 4}, 45};
    legacyGroupPlacements()[1] = {{0, 0}, {0, 0}, 10};
    OldPreset old{6};
    old.position = withPosition;
    const std::unique_ptr<Preset> recorded = readPreset(old.bytes(), 6, 2);
    EXPECT_EQ(recorded->positionPreset->groupIds(), (std::set<quint32>{1}));
    EXPECT_EQ(legacyGroupPlacements().size(), 2u) << "only the edit preset takes them";

    const std::unique_ptr<Preset> edit = readPreset(old.bytes(), 6, 0);
    // Group 1 is in both places, and the legacy rotation 10 wins over the 9 from the stream. Group
    // 4 is only among the legacy placements and is added, unlike in mergePositionPreset, which
    // adds no groups.
    EXPECT_EQ(edit->positionPreset->groupIds(), (std::set<quint32>{1, 4}));
    EXPECT_EQ(edit->positionPreset->groupPlacement(4).rotation, 45.0);
    EXPECT_EQ(edit->positionPreset->groupPlacement(1).rotation, 10.0);
    EXPECT_TRUE(legacyGroupPlacements().empty()) << "taken over, so nothing reaches the next project";

    // Without a position part the placements are not merged, and still used up.
    legacyGroupPlacements()[4] = {{1, 2}, {3, 4}, 45};
    const std::unique_ptr<Preset> bare = readPreset(OldPreset(6).bytes(), 6, 0);
    EXPECT_FALSE(bare->positionPreset);
    EXPECT_TRUE(legacyGroupPlacements().empty());
    // Version 7 holds no placements.
    legacyGroupPlacements()[4] = {{1, 2}, {3, 4}, 45};
    old.version = 7;
    EXPECT_EQ(readPreset(old.bytes(), 7, 0)->positionPreset->groupIds(), (std::set<quint32>{1}));
    // Clears the shared placements again, so that the entry added for version 7 cannot reach a
    // later test.
    beginLegacyLoad();
}

// Nested blocks of another class than the part (the system never writes one) are refused, not
// created through the registry.
TEST(PresetTest, RefusesForeignNestedBlocks)
{
    ZentavoObjects::registerTypes(); // the error names the expected tag
    const std::unique_ptr<Preset> preset = fullPreset();
    const QByteArray good = bytesOf(*preset);
    const QByteArray colourBlock = streamOf([&](OutStream &out) { writeValueBlock(out, *preset->colourPreset); });
    // Finds the colour block by its own bytes, so the test needs no fixed offset. A result of -1
    // would mean it is missing, and 0 is impossible because the name comes first.
    const int colourAt = good.indexOf(colourBlock);
    ASSERT_GT(colourAt, 0);
    for (const quint16 foreign : {quint16(105), quint16(100), quint16(221)}) {
        QByteArray bad = good;
        // A block opens with its two-byte tag, high byte first: 105 becomes 0 and 105. Only these
        // bytes change, so the rest of the stream stays valid and the tag alone causes the
        // failure.
        bad[colourAt] = char(foreign >> 8);
        bad[colourAt + 1] = char(foreign & 0xFF);
        BytesInStream in(bad, ProjectStreamVersion);
        Preset read;
        EXPECT_EQ(failure([&] { read.read(in.stream()); }),
                  "Tag mismatch when trying to read opening tag " + std::string("ColourPreset"))
            << foreign;
    }
}

TEST(PresetTest, MapEntriesWithoutSettingsAreDropped)
{
    const QByteArray stream = streamOf([](OutStream &out) {
        out << QString() << quint8(0) << quint32(0) << quint8(0) << true;
        nullBlock(out);
        nullBlock(out);
        out << presetHdmi1;
        out.beginType(Archive::TypeCode::Map, true);
        // Three entries for two keys: SDI 2 with settings, HDMI 1 with NULL, then SDI 2 again with
        // NULL. The last entry for a key decides, so the settings read first are dropped as well
        // and the map ends up empty.
        out << quint32(3) << presetSdi2;
        writeValueBlock(out, VideoInputPreset(presetSdi2));
        out << presetHdmi1;
        nullBlock(out);
        out << presetSdi2;
        nullBlock(out);
        out.endType(Archive::TypeCode::Map);
        nullBlock(out);
        nullBlock(out);
    });
    const std::unique_ptr<Preset> preset = readPreset(stream, ProjectStreamVersion, 1);
    EXPECT_TRUE(preset->videoInputPresets.empty()) << "a later NULL for a key drops its settings too";
}

TEST(EditPresetTest, StreamsTheActivePresetAndForgetsItInCopies)
{
    EditPreset edit;
    EXPECT_EQ(edit.activePresetId, Archive::INVALID_OBJECT);
    edit.activePresetId = 12;
    edit.name = QStringLiteral("Edit preset");
    edit.setId(0);
    const std::unique_ptr<EditPreset> copy = object_test::cloneOf(edit);
    ASSERT_TRUE(copy);
    // A clone keeps the preset's fields but not which preset was active, whereas the stream does
    // keep the id, as the round trip below shows.
    EXPECT_EQ(copy->activePresetId, Archive::INVALID_OBJECT);
    EXPECT_EQ(copy->name, edit.name);

    const QByteArray stream = streamOf([&](OutStream &out) { edit.write(out); });
    // The id is the last field, four bytes with the high byte first, so 12 ends the stream as 0,
    // 0, 0, 12.
    EXPECT_BYTES(stream.right(4), testing_support::bytes({0, 0, 0, 12}));
    EXPECT_EQ(object_test::roundTrip(edit)->activePresetId, 12u);

    // Before 404 the preset's fields stand in a block of 103.
    const QByteArray old = streamOf(
        [](OutStream &out) {
            out.beginType(Preset::staticTypeId(), true);
            // The body is written raw between the tags because it already is a complete preset
            // layout of version 403, base block included. The id comes after the closing tag.
            const QByteArray body = OldPreset(403).bytes();
            out.writeRaw(body.constData(), uint32_t(body.size()));
            out.endType(Preset::staticTypeId());
            out << quint32(7);
        },
        403);
    const std::unique_ptr<EditPreset> read = readObject<EditPreset>(old, 403);
    EXPECT_EQ(read->name, QStringLiteral("Old"));
    EXPECT_EQ(read->activePresetId, 7u);

    // From 404 they stand bare, followed by the id.
    const QByteArray bare = OldPreset(404).bytes() + testing_support::bytes({0, 0, 0, 9});
    const std::unique_ptr<EditPreset> fromBare = readObject<EditPreset>(bare, 404);
    ASSERT_TRUE(fromBare);
    EXPECT_EQ(fromBare->name, QStringLiteral("Old"));
    EXPECT_EQ(fromBare->activePresetId, 9u);
}

// Project files and text exports hold these objects as elements of their codes; both encodings
// must give the same object back.
TEST(PresetObjectFilesTest, StoredClassesReadBackFromBinaryAndTextFiles)
{
    // The files are read without naming a class, so the types must be registered before the reader
    // can create objects from the stored type.
    ZentavoObjects::registerTypes();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::vector<std::unique_ptr<Archive::ObjectBase>> objects;
    objects.push_back(fullPreset());
    auto edit = std::make_unique<EditPreset>();
    // Assigns through the base class, which fills only the preset part of the edit preset; the
    // active id is set separately afterwards.
    static_cast<Preset &>(*edit) = *fullPreset();
    edit->activePresetId = 3;
    objects.push_back(std::move(edit));
    auto group = std::make_unique<Group>();
    // The characters <, & and > have a meaning in markup, so they show whether the text encoding
    // brings a name back unchanged.
    group->name = QStringLiteral("Group <&>");
    group->colour = QColor(10, 20, 30, 40);
    group->addFixture(2199);
    objects.push_back(std::move(group));
    auto input = std::make_unique<VideoInputState>();
    input->key = presetHdmi1;
    input->resolution = QSize(1280, 720);
    // Fractions such as 0.3127, and the 59.94 below, have no exact binary form. The text file must
    // keep enough digits to restore the very same value, or the byte comparison fails.
    input->hdrStatus.white = QPointF(0.3127, 0.329);
    objects.push_back(std::move(input));
    auto mode = std::make_unique<VideoModeState>();
    mode->stillImage = quint32(4);
    mode->blackout = true;
    objects.push_back(std::move(mode));
    auto timing = std::make_unique<VideoTimingState>();
    timing->setInputFrameRate(presetSdi2, 59.94);
    objects.push_back(std::move(timing));
    auto pipeline = std::make_unique<VideoPipelineState>();
    pipeline->area = QRect(1, 2, 3, 4);
    objects.push_back(std::move(pipeline));
    for (auto &made : objects) {
        // Takes the object out of the vector, leaving an empty pointer there; both encodings then
        // write the same unchanged object.
        const Archive::ConstObjectPtr object(std::move(made));
        for (const bool binary : {true, false}) {
            SCOPED_TRACE(testing::Message() << object->typeId() << (binary ? " binary" : " text"));
            const QString path =
                dir.filePath(QStringLiteral("%1.%2").arg(object->typeId()).arg(binary ? "bin" : "txt"));
            ASSERT_TRUE(Archive::writeObjectFile(object, path, binary, ProjectStreamVersion));
            const Archive::ConstObjectPtr read = Archive::readObjectFile(path, binary, ProjectStreamVersion);
            ASSERT_TRUE(read);
            EXPECT_EQ(read->typeId(), object->typeId());
            // Both sides are streamed in binary whatever the file's encoding was, so text and
            // binary files are held to the same standard.
            EXPECT_BYTES(streamOf([&](OutStream &out) { read->write(out); }),
                         streamOf([&](OutStream &out) { object->write(out); }));
        }
    }
}

} // namespace
