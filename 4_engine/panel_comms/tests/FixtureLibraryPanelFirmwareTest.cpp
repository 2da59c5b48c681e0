// The panel firmware the controller gets from the unit's fixture library: the version a pack
// gives a panel type, and the image built for a receiver card type, with the library's texts when
// it has none.
#include "panel_comms/FixtureLibraryPanelFirmware.h"

#include "fixture_library/tests/LibraryFolders.h"

#include <gtest/gtest.h>

namespace panel_firmware_test {

using pack_test::LibraryFolders;
using pack_test::makerKey;

const FixTemplateKey PanelType = makerKey(1);
const FixTemplateKey NoFirmware = makerKey(2);
const QString SectionFile = PanelType.toHexString() + QStringLiteral("_lomex.bin");

// Pack 3.4.0 "A": PanelType's one section (FPGA) has a file for Lomex cards (type 3) only; NoFirmware
// lists no section.
FixturePack lomexOnlyPack()
{
    FixturePack pack = pack_test::libraryPack(1, 4, 0, QStringLiteral("A"), {PanelType, NoFirmware});
    FixturePack::FirmwarePart part;
    part.sectionType = FixturePack::Fpga;
    part.options = {{3, SectionFile}};
    pack.fixtures[PanelType].parts = {part};
    return pack;
}

QString versionText(const PanelVersionInfo &info)
{
    return info.firmware.toString(true) + QLatin1Char('/') + info.configuration.toString(true) + QLatin1Char('/') +
        QString::number(info.configurationRevision);
}

TEST(FixtureLibraryPanelFirmware, VersionsAreThoseOfThePackThatGivesThePanelType)
{
    LibraryFolders folders;
    folders.install(lomexOnlyPack());
    auto library = folders.loadedLibrary();
    const FixtureLibraryPanelFirmware firmware(library.get());
    const FixtureLibraryPanelFirmware none(nullptr);
    const QString empty = versionText(PanelVersionInfo());
    EXPECT_EQ(versionText(firmware.firmwareVersion(PanelType)), QStringLiteral("3.4.0/2.0.0/7"));
    EXPECT_EQ(versionText(firmware.firmwareVersion(makerKey(9))), empty);
    EXPECT_EQ(firmware.firmwareVersion(makerKey(9)).configurationRevision, 0xFFFF);
    EXPECT_EQ(versionText(none.firmwareVersion(PanelType)), empty);
}

struct ImageCase
{
    const char *name;
    FixTemplateKey key;
    quint8 cardType;
    bool withLibrary;
    const char *error; // null: the image is built
};

TEST(FixtureLibraryPanelFirmware, BuildsTheImageOfTheCardTypeOrGivesTheLibrarysText)
{
    LibraryFolders folders;
    folders.install(lomexOnlyPack());
    auto library = folders.loadedLibrary();
    const ImageCase cases[] = {
        {"Lomex card", PanelType, 3, true, nullptr},
        {"Lomex+ card", PanelType, 4, true, "No firmware images for card type 'Lomex+' were found in pack 'A'."},
        {"no card type", PanelType, 0, true, "No firmware images for card type 'Unknown' were found in pack 'A'."},
        {"type without sections", NoFirmware, 3, true,
         "No firmware images for card type 'Lomex' were found in pack 'A'."},
        {"type of no pack", makerKey(9), 3, true, "Could not find fixture key '0x01a2,03,09' in the fixture library."},
        {"no library", PanelType, 3, false, "Could not find fixture key '0x01a2,03,01' in the fixture library."},
    };
    // The sectioned container of one section: header length 32, then the section after it.
    const QByteArray section = "image " + SectionFile.toUtf8();
    for (const ImageCase &c : cases) {
        SCOPED_TRACE(c.name);
        const FixtureLibraryPanelFirmware firmware(c.withLibrary ? library.get() : nullptr);
        QString error = QStringLiteral("<untouched>");
        const std::optional<QByteArray> image = firmware.firmwareImage(c.key, c.cardType, &error);
        if (c.error) {
            EXPECT_FALSE(image);
            EXPECT_EQ(error.toStdString(), c.error);
            continue;
        }
        ASSERT_TRUE(image) << error.toStdString();
        EXPECT_EQ(error, QStringLiteral("<untouched>"));
        EXPECT_EQ(image->size(), 32 + section.size());
        EXPECT_EQ(image->left(4).toHex().toStdString(), "20000000");
        EXPECT_EQ(image->mid(32).toStdString(), section.toStdString());
    }
}

TEST(FixtureLibraryPanelFirmware, AnImageOutlivesTheLibrarysHoldOnIt)
{
    LibraryFolders folders;
    folders.install(lomexOnlyPack());
    auto library = folders.loadedLibrary();
    const FixtureLibraryPanelFirmware firmware(library.get());
    const std::optional<QByteArray> first = firmware.firmwareImage(PanelType, 3, nullptr);
    ASSERT_TRUE(first);
    // The library holds no bytes once its handle is gone; the copy given out still has them, and
    // the next request builds the same image again.
    PanelImageHandle handle;
    ASSERT_FALSE(library->buildPanelImage(handle, PanelType, 3));
    EXPECT_EQ(handle.blob()->users, 1);
    handle.release();
    const std::optional<QByteArray> second = firmware.firmwareImage(PanelType, 3, nullptr);
    ASSERT_TRUE(second);
    EXPECT_EQ(first->toHex().toStdString(), second->toHex().toStdString());
    EXPECT_EQ(first->size(), 32 + int(("image " + SectionFile).size()));
}

} // namespace panel_firmware_test
