// The scheduler's panel descriptor and output tables as the simulated board decodes them: the
// words of each field, tables that become the scheduler's only when register 0x7C announces them,
// a transfer's length as the descriptor count, and what the decoder reports as not fitting.

#include "hardware_simulation/blocks/PanelDescriptorDecoder.h"
#include "hardware_simulation/Board.h"
#include "hardware_simulation/blocks/SchedulerControl.h"
#include "hardware_simulation/blocks/StandardBlocks.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Simulation;

namespace {

using Tables = PanelDescriptorDecoder::Tables;

// A fixture at (100, 50), 128 x 64 pixels, a quarter turn, unity gains, port 0x203, card
// 22:33:44, followed by another of its card.
constexpr uint32_t FollowedWords[4] = {0x88010180, 0x00C3260C, 0x38008008, 0x22334420};
// The same, last of its card (bit 7 clear).
constexpr uint32_t LastWords[4] = {0x88010100, 0x00C3260C, 0x38008008, 0x22334420};
// A fixture at (0, 0), 128 x 64, no turn, gains 2048/1024/0, port 5, card DD:EE:FF, the firmware
// flag set, last of its card.
constexpr uint32_t FlaggedWords[4] = {0x08010040, 0x00C00600, 0x58004000, 0xDDEEFF00};

constexpr uint32_t DefaultPace = 0x140000;

std::vector<uint8_t> littleEndian(const std::vector<uint32_t> &words)
{
    std::vector<uint8_t> bytes;
    for (uint32_t word : words)
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(uint8_t(word >> shift));
    return bytes;
}

// An output table entry: start index and pixels, pace.
std::vector<uint32_t> outputEntry(uint32_t start, uint32_t pixels, uint32_t pace = DefaultPace)
{
    return {(start & 0xFF) << 24 | pixels, pace | start >> 8};
}

// Two fixtures of card 22:33:44 on output 1 and one of card DD:EE:FF on output 3.
struct TableWords
{
    std::vector<uint32_t> descriptors;
    std::vector<uint32_t> outputs;
};

TableWords threeFixtures()
{
    TableWords words;
    for (const uint32_t *descriptor : {FollowedWords, LastWords, FlaggedWords})
        words.descriptors.insert(words.descriptors.end(), descriptor, descriptor + 4);
    const std::pair<uint32_t, uint32_t> entries[] = {{0, 0}, {0, 2 * 128 * 64}, {2, 0}, {2, 128 * 64}};
    for (int t = 0; t < PanelDescriptorDecoder::Outputs; ++t) {
        const auto entry = t < 4 ? entries[t] : std::make_pair(3u, 0u);
        const std::vector<uint32_t> pair = outputEntry(entry.first, entry.second);
        words.outputs.insert(words.outputs.end(), pair.begin(), pair.end());
    }
    return words;
}

class PanelDescriptorDecoderTest : public ::testing::Test
{
protected:
    PanelDescriptorDecoderTest()
    {
        attachStandardBlocks(board);
        decoder = board.dma().decoderAt<PanelDescriptorDecoder>(PanelDescriptorDecoder::Base);
        control = board.blockAt<SchedulerControl>(SchedulerControl::Bar, SchedulerControl::Offset);
    }

    // The transfers and the announcement of a commit, as the scheduler receives them.
    void commit(const TableWords &words)
    {
        const std::vector<uint8_t> descriptors = littleEndian(words.descriptors);
        const std::vector<uint8_t> outputs = littleEndian(words.outputs);
        if (!descriptors.empty())
            board.dma().write(PanelDescriptorDecoder::Base, descriptors.data(), descriptors.size());
        board.dma().write(PanelDescriptorDecoder::Base + PanelDescriptorDecoder::OutputTableOffset, outputs.data(),
                          outputs.size());
        control->write(SchedulerControl::TablesRegister, 1);
    }

    Board board{BoardProfile()};
    std::shared_ptr<PanelDescriptorDecoder> decoder;
    std::shared_ptr<SchedulerControl> control;
};

std::string problemsOf(const Tables &tables)
{
    std::string text;
    for (const std::string &problem : tables.problems)
        text += problem + "\n";
    return text;
}

TEST(PanelDescriptorFields, DecodeFromTheirBitsOfEachWord)
{
    const PanelDescriptorDecoder::Descriptor followed = PanelDescriptorDecoder::decodedDescriptor(FollowedWords);
    EXPECT_EQ(followed.width, 128u);
    EXPECT_EQ(followed.height, 64u);
    EXPECT_EQ(followed.quarterTurns, 1u);
    EXPECT_TRUE(followed.followed);
    EXPECT_FALSE(followed.firmwareFlag);
    EXPECT_EQ(followed.x, 100);
    EXPECT_EQ(followed.y, 50); // bits 1-0 in word 0, 12-2 in word 1
    EXPECT_EQ(followed.red, 2048u);
    EXPECT_EQ(followed.green, 2048u);
    EXPECT_EQ(followed.blue, 2048u); // bits 11-8 in word 2, 7-0 in word 1
    EXPECT_EQ(followed.port, 0x203u); // bits 3-0 in word 2, 11-4 in word 3
    EXPECT_EQ(followed.card, 0x223344u);
    EXPECT_EQ(followed.reservedBits, 0u);

    const PanelDescriptorDecoder::Descriptor flagged = PanelDescriptorDecoder::decodedDescriptor(FlaggedWords);
    EXPECT_EQ(flagged.quarterTurns, 0u);
    EXPECT_FALSE(flagged.followed);
    EXPECT_TRUE(flagged.firmwareFlag);
    EXPECT_EQ(flagged.x, 0);
    EXPECT_EQ(flagged.y, 0);
    EXPECT_EQ(flagged.red, 2048u);
    EXPECT_EQ(flagged.green, 1024u);
    EXPECT_EQ(flagged.blue, 0u);
    EXPECT_EQ(flagged.port, 5u);
    EXPECT_EQ(flagged.card, 0xDDEEFFu);

    // The ends of the 13-bit places: -2048 and 6143.
    const uint32_t lowest[4] = {0, 0x00800400, 0, 0};
    EXPECT_EQ(PanelDescriptorDecoder::decodedDescriptor(lowest).x, -2048);
    EXPECT_EQ(PanelDescriptorDecoder::decodedDescriptor(lowest).y, -2048);
    const uint32_t highest[4] = {0xC0000000, 0x007FFBFF, 0, 0};
    EXPECT_EQ(PanelDescriptorDecoder::decodedDescriptor(highest).x, 6143);
    EXPECT_EQ(PanelDescriptorDecoder::decodedDescriptor(highest).y, 6143);

    // An output entry whose start index needs its upper three bits.
    const std::vector<uint32_t> entry = outputEntry(0x523, 16384, 0x471C8);
    const PanelDescriptorDecoder::Output output = PanelDescriptorDecoder::decodedOutput(entry.data());
    EXPECT_EQ(output.start, 0x523u);
    EXPECT_EQ(output.pixels, 16384u);
    EXPECT_EQ(output.pace, 0x471C8u);
}

TEST_F(PanelDescriptorDecoderTest, TablesBecomeTheSchedulersWhenAnnounced)
{
    ASSERT_TRUE(decoder);
    const TableWords words = threeFixtures();
    const std::vector<uint8_t> descriptors = littleEndian(words.descriptors);
    board.dma().write(PanelDescriptorDecoder::Base, descriptors.data(), descriptors.size());
    EXPECT_TRUE(decoder->tables().descriptors.empty()) << "transferred, not yet announced";
    EXPECT_EQ(decoder->announcements(), 0);

    commit(words);
    Tables tables = decoder->tables();
    EXPECT_EQ(tables.announcements, 1);
    ASSERT_EQ(tables.descriptors.size(), 3u);
    EXPECT_EQ(tables.descriptors[0].output, 1);
    EXPECT_EQ(tables.descriptors[1].output, 1);
    EXPECT_EQ(tables.descriptors[2].output, 3);
    EXPECT_EQ(tables.descriptors[2].card, 0xDDEEFFu);
    EXPECT_EQ(tables.outputs[3].start, 2u);
    EXPECT_EQ(tables.outputs[39].pace, DefaultPace);
    EXPECT_TRUE(tables.problems.empty()) << problemsOf(tables);

    // A write of 0: no tables.
    control->write(SchedulerControl::TablesRegister, 0);
    tables = decoder->tables();
    EXPECT_EQ(tables.announcements, 2);
    EXPECT_TRUE(tables.descriptors.empty());
    EXPECT_EQ(tables.outputs[1].pixels, 0u);

    // A shorter transfer over the old bytes: its own length is the count.
    TableWords one;
    one.descriptors.assign(FlaggedWords, FlaggedWords + 4);
    for (int t = 0; t < PanelDescriptorDecoder::Outputs; ++t) {
        const std::vector<uint32_t> pair = outputEntry(t == 0 ? 0 : 1, t == 0 ? 128 * 64 : 0);
        one.outputs.insert(one.outputs.end(), pair.begin(), pair.end());
    }
    commit(one);
    tables = decoder->tables();
    ASSERT_EQ(tables.descriptors.size(), 1u);
    EXPECT_EQ(tables.descriptors[0].output, 0);
    EXPECT_TRUE(tables.problems.empty()) << problemsOf(tables);

    // Announced again without a new transfer: the scheduler has no descriptors to take.
    control->write(SchedulerControl::TablesRegister, 1);
    EXPECT_TRUE(decoder->tables().descriptors.empty());
    EXPECT_EQ(control->announcements(), 3) << "the control window still counts the announcements";
}

TEST_F(PanelDescriptorDecoderTest, ReportsTablesThatDoNotFitTogether)
{
    struct Case
    {
        const char *name;
        std::function<void(TableWords &)> change;
        const char *problem;
    };
    const Case cases[] = {
        {"the first of the card says nothing follows", [](TableWords &w) { w.descriptors[0] &= ~0x80u; },
         "descriptor 0 is followed by one of its card on output 1 without saying so"},
        {"the last of the card says one follows", [](TableWords &w) { w.descriptors[4] |= 0x80u; },
         "descriptor 1 says a descriptor of its card follows on output 1, and none does"},
        {"bits 5-0 of word 0 set", [](TableWords &w) { w.descriptors[8] |= 0x01u; },
         "descriptor 2 sets bits 5-0 of word 0 (0x01)"},
        {"an output's pixels", [](TableWords &w) { w.outputs[6] = (w.outputs[6] & 0xFF000000u) | 1u; },
         "output 3 holds 8192 pixels by its descriptors, 1 by its entry"},
        {"a start beyond the descriptors", [](TableWords &w) { w.outputs[78] = 9u << 24; },
         "output 39 starts at 9, beyond the 3 descriptors"},
        {"a start below the one before", [](TableWords &w) { w.outputs[6] = 1u << 24 | 128 * 64; },
         "output 2 starts at 2, after the next output's start (1)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TableWords words = threeFixtures();
        c.change(words);
        commit(words);
        const Tables tables = decoder->tables();
        bool found = false;
        for (const std::string &problem : tables.problems)
            found = found || problem.find(c.problem) != std::string::npos;
        EXPECT_TRUE(found) << problemsOf(tables);
    }
}

TEST_F(PanelDescriptorDecoderTest, TheListenerHearsEveryAnnouncementAsText)
{
    std::vector<std::string> heard;
    decoder->setListener([&heard](const Tables &tables) { heard.push_back(describedTables(tables)); });
    commit(threeFixtures());
    control->write(SchedulerControl::TablesRegister, 0);
    control->write(SchedulerControl::TablesRegister, 2); // neither value: not an announcement
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0],
              "tables 1 fixtures 3 problems 0\n"
              "descriptor 1 223344 100 50 128 64 1 203\n"
              "descriptor 1 223344 100 50 128 64 1 203\n"
              "descriptor 3 ddeeff 0 0 128 64 0 005\n");
    EXPECT_EQ(heard[1], "tables 2 fixtures 0 problems 0\n");
    EXPECT_TRUE(decoder->waitForAnnouncement(1, std::chrono::milliseconds(0)));
    EXPECT_FALSE(decoder->waitForAnnouncement(2, std::chrono::milliseconds(1)));
}

} // namespace
