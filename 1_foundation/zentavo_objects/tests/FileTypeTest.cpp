#include "TranslationTestSupport.h"

#include "zentavo_objects/FileType.h"
#include "zentavo_objects/FixtureTemplateNames.h"

#include <QDebug>

#include <gtest/gtest.h>

namespace {

using translation_test::marked;
using translation_test::MarkingTranslator;

TEST(FileTypeTest, ExtensionsDisplayNamesAndFilters)
{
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
        EXPECT_EQ(fileTypeExtension(type), QLatin1String(c.extension)) << c.type;
        EXPECT_EQ(fileTypeDisplayName(type), QLatin1String(c.displayName)) << c.type;
        EXPECT_EQ(fileTypeFilter(type), QLatin1String(c.filter)) << c.type;
    }
}

TEST(FileTypeTest, OnlyThePackFilterIsTranslatedAndDisplayNamesNever)
{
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
    EXPECT_FALSE(QString(organisationDomain).isEmpty());
    EXPECT_EQ(QString(defaultVersionFormat), QStringLiteral("M.m<.p><.B>"));
}

TEST(FileTypeTest, TemplateKeyTextForms)
{
    const struct
    {
        FixTemplateKey key;
        const char *text;
        const char *hex;
    } cases[] = {
        {dorskFixTemplateKey, "0x032c,255,255", "032cffff"},
        {FixTemplateKey(5, 5, 812), "0x032c,05,05", "032c0505"},
        {FixTemplateKey(0, 0, 0), "0x0000,00,00", "00000000"},
        {FixTemplateKey(100, 9, 0xABCD), "0xabcd,09,100", "abcd0964"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.key.toString(), QLatin1String(c.text));
        EXPECT_EQ(c.key.toHexString(), QLatin1String(c.hex));
        EXPECT_EQ(FixTemplateKey::fromHexString(QLatin1String(c.hex)), c.key) << c.hex;
    }
    EXPECT_EQ(fixTemplateFileName(dorskFixTemplateKey, FileType::FixtureDefinition), QStringLiteral("032cffff.ldd"));
    EXPECT_EQ(manufacturerIdText(812), QStringLiteral("0x032c"));
    EXPECT_EQ(manufacturerIdText(0xFFFF), QStringLiteral("0xffff"));
}

TEST(FileTypeTest, TemplateKeyFromHexText)
{
    const struct
    {
        const char *text;
        FixTemplateKey key;
    } cases[] = {
        {"032C0505", FixTemplateKey(5, 5, 812)}, {"032c050", FixTemplateKey()},
        {"032c05050", FixTemplateKey()},         {"", FixTemplateKey()},
        {"zz2c0505", FixTemplateKey(5, 5, 0)},   {"032czz05", FixTemplateKey(5, 0, 812)},
        {"032c05zz", FixTemplateKey(0, 5, 812)}, {"+32c0505", FixTemplateKey(5, 5, 0)},
    };
    for (const auto &c : cases) {
        const FixTemplateKey key = FixTemplateKey::fromHexString(QLatin1String(c.text));
        EXPECT_EQ(key, c.key) << c.text << " gave " << key.toString().toStdString();
    }
}

TEST(FileTypeTest, TemplateKeyDebugForm)
{
    QString text;
    QDebug(&text) << dorskFixTemplateKey;
    EXPECT_EQ(text, QStringLiteral("{ 812 255 255 } "));
    text.clear();
    QDebug(&text).nospace() << dorskFixTemplateKey;
    EXPECT_EQ(text, QStringLiteral("{812255255}"));
}

} // namespace
