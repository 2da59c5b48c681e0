/*
 * Each test writes a small fixture pack into a temporary directory, loads it with
 * FixturePack::load and checks the record, the messages and the files reached through it
 * afterwards. The loads go through one helper, which passes on the result, the messages and the
 * pack together. Templates and firmware images are read from the pack's directory after the load,
 * so tests can change files between the load and a read. The remaining tests damage the directory
 * before loading, or write a manifest whose file names point elsewhere.
 */
#include "fixture_library/FixturePack.h"

#include "fixture_library/tests/PackBuilder.h"

#include "vortan_core/MessageHandler.h"
#include "vortan_core/ProgressReporter.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pack_test;

namespace {

// Outcome of one load. The messages are copied here because their collector goes out of scope when
// loadPack returns.
struct LoadedPack
{
    bool ok = false;
    QStringList messages;
    FixturePack pack;
};

// Passing withMessages as false gives load a null message handler, which must not change the
// result. The stage count is checked on failing loads too, so an early return inside load has to
// close the stages it opened.
LoadedPack loadPack(const QString &path, bool withMessages = true)
{
    LoadedPack loaded;
    CollectedMessages messages;
    ProgressReporter progress([](uint64_t, uint64_t, void *) {});
    loaded.ok = loaded.pack.load(path, progress, withMessages ? &messages : nullptr);
    EXPECT_EQ(progress.stageCount(), 0u) << "every stage is closed";
    loaded.messages = messages.texts;
    return loaded;
}

} // namespace

TEST(FixturePackDirectoryTest, LoadsAPackDirectory)
{
    QTemporaryDir folder;
    ASSERT_TRUE(writePackDirectory(folder.path()));
    LoadedPack loaded = loadPack(folder.path());
    ASSERT_TRUE(loaded.ok) << loaded.messages.join('\n').toStdString();
    EXPECT_TRUE(loaded.messages.isEmpty());
    EXPECT_TRUE(loaded.pack == packRecord());
    EXPECT_EQ(loaded.pack.manufacturerName(0x032C), QStringLiteral("Corvane"));
    EXPECT_EQ(loaded.pack.directory.path(), folder.path());

    FixtureTemplate t;
    ASSERT_TRUE(loaded.pack.loadFixtureTemplate(PanelKey, t, 2));
    EXPECT_EQ(t.name, QStringLiteral("Panel A"));
    EXPECT_EQ(t.key, PanelKey);

    // With 4 the FPGA image comes from the file with the _4 suffix, while the config image comes
    // from the file without a suffix. The images arrive in the order FPGA, then config.
    const auto images = loaded.pack.readFirmwareImages(PanelKey, 4);
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[0], FixturePack::FirmwareImage(FixturePack::Fpga, "image 032c010a_4.fpga"));
    EXPECT_EQ(images[1], FixturePack::FirmwareImage(FixturePack::Config, "image 032c010a.ldc"));
    // With 0 the _4 file is passed over, so the image returned is the .ldc one.
    EXPECT_EQ(loaded.pack.firmwareImage(PanelKey, 0), QByteArray("image 032c010a.ldc"));
}

TEST(FixturePackDirectoryTest, LoadFailuresAsATable)
{
    // One way to damage a good pack, with the result expected from load. Message is a prefix of
    // the text, not the whole of it.
    struct Case
    {
        const char *what;
        std::function<void(const QString &)> spoil;
        bool loads;
        const char *message; // with %1 for the directory
    };
    const Case cases[] = {
        {"no directory", [](const QString &dir) { QDir(dir).removeRecursively(); }, false,
         "Failed to load, directory '%1' not found."},
        {"empty manifest", [](const QString &dir) { writeBytes(dir + "/manifest.xml", QByteArray()); }, false,
         "Missing or empty manifest file '%1/manifest.xml'."},
        {"broken manifest", [](const QString &dir) { writeBytes(dir + "/manifest.xml", "<FixturePackage>"); }, false,
         "Error parsing file '%1/manifest.xml':\n\n"},
        {"no manufacturers", [](const QString &dir) { QFile::remove(dir + "/manufacturers.xml"); }, false,
         "Missing or empty manufacturers file '%1/manufacturers.xml'."},
        {"broken manufacturers", [](const QString &dir) { writeBytes(dir + "/manufacturers.xml", "<a><b></a>"); },
         false, "Error parsing file '%1/manufacturers.xml':\n\n"},
        {"listed files missing and empty",
         [](const QString &dir) {
             // One listed file is removed and the other emptied, and both must appear in a single
             // message. This is the only case that still loads: missing content files are
             // reported, whereas a bad manifest or manufacturers file ends the load.
             QFile::remove(dir + "/032c010b.ldd");
             writeBytes(dir + "/032c010a.ldd", QByteArray());
         },
         true, "Pack 'Test Panels' is missing or has empty files:\n032c010a.ldd\n032c010b.ldd"},
    };
    for (const Case &c : cases) {
        // A new folder for each case keeps the damage of one case out of the next.
        QTemporaryDir folder;
        ASSERT_TRUE(writePackDirectory(folder.path()));
        c.spoil(folder.path());
        const LoadedPack loaded = loadPack(folder.path());
        EXPECT_EQ(loaded.ok, c.loads) << c.what;
        ASSERT_EQ(loaded.messages.size(), 1) << c.what << ": " << loaded.messages.join('|').toStdString();
        // Only the start is compared, because after "Error parsing file ...:" and the blank line
        // the parser's own text may follow. For a folder /tmp/x the second case expects "Missing
        // or empty manifest file '/tmp/x/manifest.xml'."
        EXPECT_TRUE(loaded.messages.front().startsWith(
            QString::fromLatin1(c.message).replace(QStringLiteral("%1"), folder.path())))
            << c.what << ": " << loaded.messages.front().toStdString();
        // The same damaged folder is loaded again without a message handler, so the failure paths
        // run with a null pointer as well.
        const LoadedPack silent = loadPack(folder.path(), false);
        EXPECT_EQ(silent.ok, c.loads) << c.what;
    }
}

TEST(FixturePackDirectoryTest, MissingTemplatesAndFirmwareAreLeftOut)
{
    QTemporaryDir folder;
    ASSERT_TRUE(writePackDirectory(folder.path()));
    LoadedPack loaded = loadPack(folder.path());
    ASSERT_TRUE(loaded.ok);
    FixtureTemplate t;
    EXPECT_FALSE(loaded.pack.loadFixtureTemplate(FixTemplateKey(1, 1, 1), t, 0));
    // The pack was loaded while this file was still intact. A false result now shows that the
    // template is read from disk at the call and not kept from the load.
    writeBytes(folder.filePath(QStringLiteral("032c010b.ldd")), "<Fixture><Name>broken");
    EXPECT_FALSE(loaded.pack.loadFixtureTemplate(OtherPanelKey, t, 0));

    // A part whose file is gone is skipped instead of giving an empty entry, so the config image
    // moves up to index 0.
    QFile::remove(folder.filePath(QStringLiteral("032c010a_4.fpga")));
    const auto images = loaded.pack.readFirmwareImages(PanelKey, 4);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].first, quint32(FixturePack::Config));
    // An empty file counts as no image. With the FPGA file already removed nothing is left for
    // this key, and the result is a null array.
    writeBytes(folder.filePath(QStringLiteral("032c010a.ldc")), QByteArray());
    EXPECT_TRUE(loaded.pack.firmwareImage(PanelKey, 4).isNull());
    loaded.pack.fixtures[OtherPanelKey].parts.pop_back();
    EXPECT_TRUE(loaded.pack.firmwareImage(OtherPanelKey, 0).isNull());
}

TEST(FixturePackDirectoryTest, AManifestCannotNameFilesOutsideThePack)
{
    QTemporaryDir folder;
    const QString packDir = folder.filePath(QStringLiteral("pack"));
    FixturePack hostile = packRecord();
    // The target really exists and has content, so an empty result below cannot be explained by a
    // missing file.
    ASSERT_TRUE(writeBytes(folder.filePath(QStringLiteral("other/secret.fpga")), "secret"));
    // Three spellings that leave the pack directory: an absolute path to the existing file, a
    // relative path with "..", and an absolute system path.
    hostile.fixtures[PanelKey].parts = {
        FixturePack::FirmwarePart{FixturePack::Fpga, {{-1, folder.filePath(QStringLiteral("other/secret.fpga"))}}},
        FixturePack::FirmwarePart{FixturePack::Config, {{-1, QStringLiteral("../other/secret.fpga")}}},
        FixturePack::FirmwarePart{FixturePack::NiosFw, {{-1, QStringLiteral("/etc/shadow")}}}};
    // The outside file is also put in the pack's file list, to see whether the presence check
    // would find it there.
    FixturePack::FileEntry outside;
    outside.fileType = quint32(FileType::FixtureConfig);
    outside.fileName = QStringLiteral("../other/secret.fpga");
    hostile.files.insert(outside);
    // The directory is first written from the normal record, then only the manifest is replaced.
    // The order matters, since writing the directory second would put the normal manifest back.
    ASSERT_TRUE(writePackDirectory(packDir, packRecord()));
    ASSERT_TRUE(saveXml(FixturePackStreamer(), packDir + QStringLiteral("/manifest.xml"), hostile));
    const LoadedPack loaded = loadPack(packDir);
    ASSERT_TRUE(loaded.ok);
    // The file outside is neither read nor counted as present.
    EXPECT_TRUE(loaded.pack.readFirmwareImages(PanelKey, 0).empty());
    // The load succeeds, but the outside entry is listed as missing although the file exists.
    ASSERT_EQ(loaded.messages.size(), 1);
    EXPECT_TRUE(loaded.messages.front().endsWith(QStringLiteral("\n../other/secret.fpga")));
}
