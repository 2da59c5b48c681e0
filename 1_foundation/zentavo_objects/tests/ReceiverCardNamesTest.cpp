/*
 * Checks the lookups between receiver card types, FPGA types and physical layers and their names,
 * sizes and firmware file names against tables of literal values. Inputs are mostly plain integers
 * cast to the enum, so a table can also hold values that the lookups have no answer for. Names are
 * tested in both directions, and the two directions fail differently: a number without a name
 * gives the text Unknown, while a text without a number gives an invalid value. The tests share no
 * state, so their order does not matter.
 */
#include "TranslationTestSupport.h"

#include "zentavo_objects/ReceiverCardNames.h"

#include <gtest/gtest.h>

namespace {

using translation_test::marked;
using translation_test::MarkingTranslator;

TEST(ReceiverCardNamesTest, CardTypeNames)
{
    // Only 3, 4 and 5 have a name of their own; the neighbours 2 and 6 and the negative -1 fall
    // back to Unknown.
    const struct
    {
        int type;
        const char *name;
    } names[] = {{-1, "Unknown"}, {0, "Unknown"}, {2, "Unknown"}, {3, "Lomex"},
                 {4, "Lomex+"},   {5, "Tarvo"},   {6, "Unknown"}};
    for (const auto &c : names) {
        EXPECT_STREQ(receiverCardTypeName(CardType(c.type)), c.name) << c.type;
        EXPECT_EQ(receiverCardTypeText(CardType(c.type)), QLatin1String(c.name)) << c.type;
    }
    // Not an exact inverse of the table above: types 2 and 6 print as Unknown, but Unknown reads
    // back as 0. The match is exact, so another case or a trailing space gives -1, which keeps a
    // failed lookup apart from type 0.
    const struct
    {
        const char *name;
        int type;
    } lookups[] = {{"Unknown", 0}, {"Lomex", 3}, {"Lomex+", 4}, {"Tarvo", 5}, {"lomex", -1}, {"Lomex ", -1}, {"", -1}};
    for (const auto &c : lookups)
        EXPECT_EQ(cardTypeFromName(c.name), CardType(c.type)) << c.name;
}

TEST(ReceiverCardNamesTest, FpgaTypeAndPhysicalLayerNames)
{
    // The numbering has a gap: 2 lies between two named types and still gives Unknown.
    const struct
    {
        int type;
        const char *name;
    } names[] = {{0, "Unknown"}, {1, "Factory"}, {2, "Unknown"}, {3, "PWM"}, {4, "Velk"}, {5, "Unknown"}};
    for (const auto &c : names)
        EXPECT_STREQ(fpgaTypeName(FpgaType(c.type)), c.name) << c.type;
    const struct
    {
        const char *name;
        int type;
    } lookups[] = {{"Unknown", 0}, {"Factory", 1}, {"PWM", 3}, {"Velk", 4}, {"pwm", -1}, {"", -1}};
    for (const auto &c : lookups)
        EXPECT_EQ(fpgaTypeFromName(c.name), FpgaType(c.type)) << c.name;

    {
        const MarkingTranslator translator;
        // The display name is expected as marked text of the context QObject, the fallback Unknown
        // included, whereas fpgaTypeName returns the bare name.
        EXPECT_EQ(fpgaTypeDisplayName(FpgaType::Velk), marked("QObject", QStringLiteral("Velk")));
        EXPECT_EQ(fpgaTypeDisplayName(FpgaType(2)), marked("QObject", QStringLiteral("Unknown")));
    }

    EXPECT_STREQ(physicalLayerName(PhysicalLayer::Lvcmos), "LVCMOS");
    EXPECT_STREQ(physicalLayerName(PhysicalLayer(1)), "Unknown");
    EXPECT_EQ(physicalLayerFromName("LVCMOS"), PhysicalLayer::Lvcmos);
    EXPECT_EQ(physicalLayerFromName("lvcmos"), PhysicalLayer::Invalid);
    // Differs from the card and FPGA lookups, which turn Unknown into 0: here it is an unmatched
    // name like the others.
    EXPECT_EQ(physicalLayerFromName("Unknown"), PhysicalLayer::Invalid);
}

TEST(ReceiverCardNamesTest, CardTypeNumbers)
{
    // Type 5 has blocks four times as large as types 3 and 4 (4 x 262144 = 1048576). A type
    // without a card gives 0, so code that divides by the block size must rule that out first.
    const struct
    {
        int type;
        bool lomex;
        quint32 blockSize;
    } cases[] = {{0, false, 0},     {2, false, 0},       {3, true, 262144},
                 {4, true, 262144}, {5, false, 1048576}, {6, false, 0}};
    for (const auto &c : cases) {
        EXPECT_EQ(isLomexCard(CardType(c.type)), c.lomex) << c.type;
        EXPECT_EQ(cardBlockSize(CardType(c.type)), c.blockSize) << c.type;
    }
    EXPECT_EQ(plusCardType(true), CardType::LomexPlus);
    EXPECT_EQ(plusCardType(false), CardType::Lomex);

    // The layout starts as 1 to 5, values that no card has, so a call that leaves the structure
    // alone shows up as the same five numbers.
    const auto layoutOf = [](CardType type) {
        CardMemoryLayout layout{1, 2, 3, 4, 5};
        cardMemoryLayout(type, layout);
        return std::vector<quint32>{layout.flashSizeBytes, layout.sectorSizeBytes, layout.imageSlotSizeBytes,
                                    layout.firstDataOffsetBytes, layout.secondDataOffsetBytes};
    };
    // The second data area starts one image slot after the first: 26214400 + 1048576 = 27262976.
    // The Tarvo layout keeps the same rule with its larger slot: 27262976 + 2097152 = 29360128.
    const std::vector<quint32> lomex{33554432, 65536, 1048576, 26214400, 27262976};
    EXPECT_EQ(layoutOf(CardType::Lomex), lomex);
    EXPECT_EQ(layoutOf(CardType::LomexPlus), lomex);
    EXPECT_EQ(layoutOf(CardType::Tarvo), (std::vector<quint32>{67108864, 65536, 2097152, 27262976, 29360128}));
    EXPECT_EQ(layoutOf(CardType(2)), (std::vector<quint32>{1, 2, 3, 4, 5}));
}

TEST(ReceiverCardNamesTest, FirmwareImageFileNames)
{
    EXPECT_EQ(factoryImageFileName(CardType::Lomex), QStringLiteral("mavrel_lomex_factory.bin"));
    EXPECT_EQ(factoryImageFileName(CardType::LomexPlus), QStringLiteral("mavrel_lomexplus_factory.bin"));
    EXPECT_EQ(factoryImageFileName(CardType::Tarvo), QStringLiteral("mavrel_tarvo_factory.bin"));
    EXPECT_EQ(factoryImageFileName(CardType(2)), QStringLiteral("Unknown"));

    // The flag outranks the card type: type 0 has no file of its own but gets the velk name when
    // the flag is set. The %1 stays unfilled in the result, for the caller to replace.
    const struct
    {
        int type;
        bool velk;
        const char *name;
    } nios[] = {{0, true, "velk_%1.nios"},    {5, true, "velk_%1.nios"},    {3, false, "pelgor_%1.nios"},
                {4, false, "pelgor_%1.nios"}, {5, false, "tolvik_%1.nios"}, {6, false, "Unknown"}};
    for (const auto &c : nios)
        EXPECT_EQ(niosImageFileName(CardType(c.type), c.velk), QLatin1String(c.name)) << c.type << c.velk;

    // Here types 3 and 4 have different names, although they share one .nios name. With the flag
    // off, the rows that find a file have FPGA type 3; types 1 and 4 give Unknown even for a known
    // card.
    const struct
    {
        int type;
        int fpga;
        bool velk;
        const char *name;
    } efpga[] = {
        {5, 1, true, "velk_%1.efpga"},
        {5, 1, false, "Unknown"},
        {3, 3, false, "pelgor_lvcmos_pwm_%1.efpga"},
        {4, 3, false, "ruskel_lvcmos_pwm_%1.efpga"},
        {5, 3, false, "tolvik_lvcmos_pwm_%1.efpga"},
        {2, 3, false, "Unknown"},
        {4, 4, false, "Unknown"},
    };
    for (const auto &c : efpga)
        EXPECT_EQ(efpgaImageFileName(CardType(c.type), FpgaType(c.fpga), c.velk), QLatin1String(c.name))
            << c.type << " " << c.fpga << " " << c.velk;
}

} // namespace
