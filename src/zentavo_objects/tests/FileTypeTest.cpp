/*
 * Checks the file type tables in both directions, from type to extension, display name and filter,
 * and from display name back to type. Further cases pin down which texts pass through translation
 * and the values of the application constants. The type numbers are written out as integers, so
 * renumbering the enumeration makes these cases fail.
 */
#include "TranslationTestSupport.h"

#include "zentavo_objects/FileType.h"
#include "zentavo_objects/FixtureTemplateNames.h"

#include <gtest/gtest.h>

namespace {

using translation_test::marked;
using translation_test::MarkingTranslator;

TEST(FileTypeTest, ExtensionsDisplayNamesAndFilters)
{
    // Types 9, 11 and 15 have an extension but no display name, and 5 and 14 share both name and
    // filter. The last two rows, 16 and -1, lie outside the known types and expect placeholders.
    const struct
    {
        int type;
        const char *extension;
        const char *displayName;
        const char *filter;
    } cases[] = {
        {0, "zvb", "Corvane Project", "*.zvb"},
        {1, "fw", "Processor Firmware", "*.fw"},
        {2, "ldc", "Fixture Config", "*.ldc"},
        {3, "ldd", "Fixture Definition", "*.ldd"},
        {4, "zvt", "Corvane Project (Text)", "*.zvt"},
        {5, "ldx", "Fixture Pack Archive", "Fixture Pack (*.ldx *.ldxz)"},
        {6, "xml", "Manifest", "*.xml"},
        {7, "xml", "Manufacturer List", "*.xml"},
        {8, "fpga", "FPGA Image", "*.fpga"},
        {9, "efpga", "???", "*.efpga"},
        {10, "nios", "NIOS Image", "*.nios"},
        {11, "mirel", "???", "*.mirel"},
        {12, "kvp", "Calvio Profiles", "*.kvp"},
        {13, "zip", "Processor Status", "*.zip"},
        {14, "ldxz", "Fixture Pack Archive", "Fixture Pack (*.ldx *.ldxz)"},
        {15, "iiv2", "???", "*.iiv2"},
        {16, "???", "???", "*.???"},
        {-1, "???", "???", "*.???"},
    };
    for (const auto &c : cases) {
        const FileType type = FileType(c.type);
        // The type number is added to the message because a failure inside the loop would not show
        // which row it came from.
        EXPECT_EQ(fileTypeExtension(type), QLatin1String(c.extension)) << c.type;
        EXPECT_EQ(fileTypeDisplayName(type), QLatin1String(c.displayName)) << c.type;
        EXPECT_EQ(fileTypeFilter(type), QLatin1String(c.filter)) << c.type;
    }
}

TEST(FileTypeTest, OnlyThePackFilterIsTranslatedAndDisplayNamesNever)
{
    // The translator marks the text it handles, so an unmarked result shows that no translation
    // took place.
    const MarkingTranslator translator;
    EXPECT_EQ(fileTypeFilter(FileType::CompressedFixturePack),
              marked("FixturePackFilter", QStringLiteral("Fixture Pack (*.ldx *.ldxz)")));
    EXPECT_EQ(fileTypeFilter(FileType::Project), QStringLiteral("*.zvb"));
    EXPECT_EQ(fileTypeDisplayName(FileType::Project), QStringLiteral("Corvane Project"));
}

TEST(FileTypeTest, FromDisplayNameGivesTheLowestMatchIgnoringCase)
{
    const struct
    {
        const char *text;
        int type;
    } cases[] = {
        {"Corvane Project", 0},
        {"fpga image", 8},
        {"FPGA IMAGE", 8},
        {"Fixture Pack Archive", 5},
        {"???", 9},
        {"Manifest ", -1},
        {"Manifest", 6},
        {"", -1},
        {"zvb", -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(fileTypeFromDisplayName(QLatin1String(c.text)), c.type) << c.text;
}

TEST(FileTypeTest, ApplicationConstants)
{
    EXPECT_EQ(dorskFixTemplateKey, FixTemplateKey(255, 255, 812));
    EXPECT_EQ(QString(manufacturerShortName), QStringLiteral("Mavrel"));
    EXPECT_EQ(QString(organisationName), QStringLiteral("RezoziDezinology"));
    // Only requires some domain to be set, without fixing its text.
    EXPECT_FALSE(QString(organisationDomain).isEmpty());
    EXPECT_EQ(QString(defaultVersionFormat), QStringLiteral("M.m<.p><.B>"));
}

} // namespace
