/*
 * Runs FixturePackManager on temporary working and built-in folders and checks what it leaves on
 * disk. An installed pack is a folder named by its id beside a bundle file, and marker files with
 * the same base name record whether it was added by hand or suppressed. Many tests therefore
 * compare the whole listing of the working folder before and after a call, then load the pack
 * again to see that it still works. The manager gets its file system flush as a callback, which
 * lets the last tests hold a flush open and watch the progress display.
 */
#include "fixture_library/FixturePackManager.h"

#include "fixture_library/tests/PackManagerFolders.h"

#include "testing/LogCapture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <future>

#include <gtest/gtest.h>

using namespace pack_test;

namespace {

// The two ids differ, and PackA sorts before PackB. Tests that need a variant copy one of these
// and change a field other than the id, so the variant lands on the same installed pack.
const FixturePack PackA = packWithId(0xA1, 1, 0, QStringLiteral("Pack A"));
const FixturePack PackB = packWithId(0xB2, 2, 1, QStringLiteral("Pack B"));

// The id text is the base name of what a pack has in the working folder: for an id text X these
// are X, X.ldx or X.ldxz, X.nonbuiltin and X.suppress.
QString idText(const FixturePack &pack)
{
    return pack.id.toString();
}

TEST(FixturePackManagerTest, AddedPackIsInstalledMarkedAndLoadsAsNotBuiltIn)
{
    PackManagerFolders folders;
    FixturePack builtInRecord = PackA;
    // The bundle claims to be built in. The claim must not survive addPack, which marks the pack
    // with a .nonbuiltin file, and the loaded record has to say false.
    builtInRecord.builtIn = true;
    const QString bundle = folders.bundle(builtInRecord, QStringLiteral("a.ldx"));
    auto manager = folders.manager();
    ProgressReporter progress;
    CollectedMessages messages;

    EXPECT_EQ(manager->addPack(bundle, progress, &messages), PackA.id);
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join(QLatin1Char('\n')).toStdString();
    // Comparing the full listing also shows that no temporary file or folder from the extraction
    // stays behind.
    EXPECT_EQ(folders.workingEntries(),
              QStringList({idText(PackA), idText(PackA) + ".ldx", idText(PackA) + ".nonbuiltin"}));
    // The installed bundle is a byte for byte copy of the file given. The second argument of
    // bundleFilePath chooses between the plain name (false) and the compressed one (true).
    EXPECT_EQ(fileBytes(manager->bundleFilePath(PackA.id, false)), fileBytes(bundle));
    EXPECT_TRUE(manager->isInstalled(PackA.id));
    // The folders count the calls of the flush callback. The exact number is left open, but adding
    // a pack has to flush at least once.
    EXPECT_GT(folders.flushes.load(), 0);

    LoadedPacks loaded;
    EXPECT_TRUE(manager->loadAvailablePack(PackA.id, loaded.callback(), progress, &messages));
    ASSERT_EQ(loaded.packs.size(), 1u);
    EXPECT_EQ(loaded.packs[0].name, QStringLiteral("Pack A"));
    EXPECT_FALSE(loaded.packs[0].builtIn);
    EXPECT_EQ(loaded.packs[0].format, FixturePack::PlainBundle);
}

TEST(FixturePackManagerTest, CompressedSuffixGivesTheCompressedBundleAndFormat)
{
    PackManagerFolders folders;
    auto manager = folders.manager();
    ProgressReporter progress;
    EXPECT_EQ(manager->addPack(folders.bundle(PackA, QStringLiteral("a.ldxz")), progress, nullptr), PackA.id);
    EXPECT_TRUE(QFileInfo::exists(manager->bundleFilePath(PackA.id, true)));
    // Only one of the two bundle names may exist, so the plain name must stay unused for a
    // compressed file.
    EXPECT_FALSE(QFileInfo::exists(manager->bundleFilePath(PackA.id, false)));
    LoadedPacks loaded;
    manager->loadAvailablePacks(loaded.callback(), progress, nullptr);
    ASSERT_EQ(loaded.packs.size(), 1u);
    EXPECT_EQ(loaded.packs[0].format, FixturePack::CompressedBundle);
}

TEST(FixturePackManagerTest, InvalidFilesAreRefusedAndChangeNothing)
{
    PackManagerFolders folders;
    auto manager = folders.manager();
    ProgressReporter progress;
    // A pack is installed first, so that the listing taken next has entries a refused file could
    // disturb.
    ASSERT_EQ(manager->addPack(folders.bundle(PackA, QStringLiteral("a.ldx")), progress, nullptr), PackA.id);
    const QStringList before = folders.workingEntries();

    const FixturePack::Id nullUuid(QUuid(), SoftwareVersion(1, 0, 0), 0);
    const FixturePack::Id noVersion(PackA.id.sourceUuid, 0xFFFFFFFF, 0);
    // The last three cases have a header followed by 64 filler bytes, so each differs from a good
    // file in one header value and is not merely cut off after the header.
    const struct
    {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"no header", QByteArray("not a bundle at all, just text")},
        {"format 3", bundleHeader(3, PackA.id) + QByteArray(64, 'x')},
        {"null uuid", bundleHeader(1, nullUuid) + QByteArray(64, 'x')},
        {"firmware version all ones", bundleHeader(1, noVersion) + QByteArray(64, 'x')},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folders.path(QStringLiteral("bad.ldx"));
        ASSERT_TRUE(writeBytes(path, c.bytes));
        CollectedMessages messages;
        const FixturePack::Id id = manager->addPack(path, progress, &messages);
        EXPECT_FALSE(FixturePackManager::isValidId(id));
        // The text is the same for each kind of bad file, and it is the only message.
        EXPECT_EQ(messages.texts, QStringList({QStringLiteral("Invalid fixture pack ") + path}));
        EXPECT_EQ(folders.workingEntries(), before);
    }
}

// A bundle with a good header but a broken archive, announced under an installed pack's id,
// leaves that pack, its bundle and its markers as they were.
TEST(FixturePackManagerTest, BadBundleLeavesTheInstalledPack)
{
    PackManagerFolders folders;
    auto manager = folders.manager();
    ProgressReporter progress;
    const QString good = folders.bundle(PackA, QStringLiteral("a.ldx"));
    ASSERT_EQ(manager->addPack(good, progress, nullptr), PackA.id);
    const QStringList before = folders.workingEntries();

    const QString bad = folders.path(QStringLiteral("broken.ldx"));
    // The length is passed explicitly: 2 bytes of gzip signature plus the 12 characters of "
    // broken gzip" make 14. The header is accepted and names PackA, so the failure comes only when
    // the archive is unpacked.
    ASSERT_TRUE(writeBytes(bad, bundleHeader(1, PackA.id) + QByteArray("\x1f\x8b broken gzip", 14)));
    CollectedMessages messages;
    const FixturePackManager::ImportResult result = manager->importPackFile(bad, progress, &messages);
    EXPECT_FALSE(FixturePackManager::isValidId(result.first));
    ASSERT_FALSE(messages.texts.isEmpty());
    // Only the last message is fixed, since the unpacking step may report its own error first.
    EXPECT_EQ(messages.texts.last(), QStringLiteral("Unable to extract '%1'.").arg(bad));
    EXPECT_EQ(folders.workingEntries(), before);
    EXPECT_EQ(fileBytes(manager->bundleFilePath(PackA.id, false)), fileBytes(good));
    LoadedPacks loaded;
    // The unchanged listing does not prove that the folder's content survived, so the pack is
    // loaded once more.
    EXPECT_TRUE(manager->loadAvailablePack(PackA.id, loaded.callback(), progress, nullptr));
}

TEST(FixturePackManagerTest, ImportingAnInstalledIdReplacesItsBundleAndFolder)
{
    PackManagerFolders folders;
    auto manager = folders.manager();
    ProgressReporter progress;
    ASSERT_EQ(manager->addPack(folders.bundle(PackA, QStringLiteral("a.ldx")), progress, nullptr), PackA.id);
    // A suppression marker is placed by hand beside the installed pack. The listing below has no
    // .suppress entry, so importing must delete it.
    ASSERT_TRUE(writeBytes(manager->suppressionFilePath(PackA.id), QByteArray()));

    // Same id but another name, so the second bundle has different bytes and the loaded name tells
    // which version is installed.
    FixturePack renamed = PackA;
    renamed.name = QStringLiteral("Pack A again");
    const QString second = folders.bundle(renamed, QStringLiteral("a2.ldx"));
    CollectedMessages messages;
    EXPECT_EQ(manager->importPackFile(second, progress, &messages).first, PackA.id);
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(fileBytes(manager->bundleFilePath(PackA.id, false)), fileBytes(second));
    EXPECT_EQ(folders.workingEntries(),
              QStringList({idText(PackA), idText(PackA) + ".ldx", idText(PackA) + ".nonbuiltin"}));
    LoadedPacks loaded;
    ASSERT_TRUE(manager->loadAvailablePack(PackA.id, loaded.callback(), progress, nullptr));
    EXPECT_EQ(loaded.packs[0].name, QStringLiteral("Pack A again"));
}

TEST(FixturePackManagerTest, SuppressedBuiltinPackStaysRemovedUntilAddedAgain)
{
    PackManagerFolders folders;
    FixturePack builtIn = PackB;
    builtIn.builtIn = true;
    ASSERT_TRUE(folders.writeBundle(folders.builtinFolder() + "/b.ldx", builtIn));
    ProgressReporter progress;
    // One collector serves the whole test and is checked at the end, so no step may leave a
    // message, including the calls that find nothing to add.
    CollectedMessages messages;
    {
        auto manager = folders.manager();
        // The result tells whether something was installed, not whether the call went well: true
        // the first time, false once the pack is there.
        EXPECT_TRUE(manager->addMissingBuiltinPacks(progress, &messages));
        EXPECT_FALSE(manager->addMissingBuiltinPacks(progress, &messages)); // installed already
        EXPECT_TRUE(manager->isInstalled(PackB.id));
        LoadedPacks loaded;
        manager->loadAvailablePacks(loaded.callback(), progress, &messages);
        ASSERT_EQ(loaded.packs.size(), 1u);
        // Installed from the built-in folder by this route, the pack keeps its flag, unlike one
        // added through addPack.
        EXPECT_TRUE(loaded.packs[0].builtIn);

        EXPECT_TRUE(manager->removePack(PackB.id, true, progress, &messages));
        // The marker is the single entry left. It has to outlive the pack, because the bundle in
        // the built-in folder is still there and would otherwise be installed again by the next
        // call.
        EXPECT_EQ(folders.workingEntries(), QStringList({idText(PackB) + ".suppress"}));
        EXPECT_FALSE(manager->addMissingBuiltinPacks(progress, &messages));
        EXPECT_FALSE(manager->isInstalled(PackB.id));
    }
    // A new manager (the next start) sees the marker as well.
    auto manager = folders.manager();
    EXPECT_FALSE(manager->addMissingBuiltinPacks(progress, &messages));
    // Adding the pack explicitly overrides the suppression and deletes the marker. The pack now
    // counts as not built in, even though the file comes from the built-in folder.
    EXPECT_EQ(manager->addPack(folders.builtinFolder() + "/b.ldx", progress, &messages), PackB.id);
    EXPECT_EQ(folders.workingEntries(),
              QStringList({idText(PackB), idText(PackB) + ".ldx", idText(PackB) + ".nonbuiltin"}));
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join(QLatin1Char('\n')).toStdString();
}

TEST(FixturePackManagerTest, BuiltinPackWithoutItsBundleIsInstalledAgain)
{
    PackManagerFolders folders;
    // The suffix is written in capitals, so this also checks that it is matched without regard to
    // case.
    ASSERT_TRUE(folders.writeBundle(folders.builtinFolder() + "/b.LDX", PackB));
    ProgressReporter progress;
    auto manager = folders.manager();
    ASSERT_TRUE(manager->addMissingBuiltinPacks(progress, nullptr));
    // Only the bundle goes and the pack folder stays. The folder alone must not count as complete
    // here, or the bundle would never come back.
    ASSERT_TRUE(QFile::remove(manager->bundleFilePath(PackB.id, false)));
    EXPECT_TRUE(manager->addMissingBuiltinPacks(progress, nullptr));
    EXPECT_TRUE(QFileInfo::exists(manager->bundleFilePath(PackB.id, false)));
}

TEST(FixturePackManagerTest, ScanFindsInstalledPacksAndBuiltinFilesAcrossARestart)
{
    PackManagerFolders folders;
    ProgressReporter progress;
    ASSERT_TRUE(folders.writeBundle(folders.builtinFolder() + "/b.ldxz", PackB));
    // Two bad files with different treatment: the visible one is reported when the folder is
    // scanned, the hidden one is passed over without a word.
    ASSERT_TRUE(writeBytes(folders.builtinFolder() + "/junk.ldx", "junk"));
    ASSERT_TRUE(writeBytes(folders.builtinFolder() + "/.hidden.ldx", "junk"));
    {
        // The first manager is destroyed at the end of this block, so the second one can know the
        // packs only from what is on disk.
        auto manager = folders.manager();
        ASSERT_EQ(manager->addPack(folders.bundle(PackA, QStringLiteral("a.ldxz")), progress, nullptr), PackA.id);
        ASSERT_TRUE(manager->addMissingBuiltinPacks(progress, nullptr));
    }
    // A bundle without its folder is not installed.
    ASSERT_TRUE(folders.writeBundle(folders.workingFolder() + "/loose.ldx", packWithId(0xC3, 3, 0, "Loose")));

    // The capture has to surround the creation of the manager, because the scan that prints the
    // warning runs there.
    testing::internal::CaptureStderr();
    auto manager = folders.manager();
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find("Got invalid builtin file " + (folders.builtinFolder() + "/junk.ldx").toStdString()),
              std::string::npos);
    EXPECT_EQ(printed.find(".hidden"), std::string::npos);
    EXPECT_EQ(manager->builtinFiles().size(), 1u);
    // Both packs came from .ldxz files and both map to true. The loose bundle is absent because it
    // has no pack folder.
    const std::map<FixturePack::Id, bool> expected{{PackA.id, true}, {PackB.id, true}};
    EXPECT_EQ(manager->availablePacks(), expected);

    LoadedPacks loaded;
    manager->loadAvailablePacks(loaded.callback(), progress, nullptr);
    ASSERT_EQ(loaded.packs.size(), 2u);
    EXPECT_EQ(loaded.packs[0].id, PackA.id); // id order: version 3.1 before 3.2
    EXPECT_EQ(loaded.packs[1].id, PackB.id);
}

TEST(FixturePackManagerTest, RemovingReportsWhatStayed)
{
    PackManagerFolders folders;
    auto manager = folders.manager();
    ProgressReporter progress;
    CollectedMessages messages;
    // Not installed: nothing to do, nothing touched.
    EXPECT_TRUE(manager->removePack(PackA.id, true, progress, &messages));
    EXPECT_TRUE(folders.workingEntries().isEmpty());

    ASSERT_EQ(manager->addPack(folders.bundle(PackA, QStringLiteral("a.ldx")), progress, nullptr), PackA.id);
    // A folder where the other bundle file belongs cannot be removed as a file.
    ASSERT_TRUE(writeBytes(manager->bundleFilePath(PackA.id, true) + "/content", "x"));
    // A failed step does not undo the others. The call returns false and names the bundle, but the
    // pack folder is gone, and with it the installed state.
    EXPECT_FALSE(manager->removePack(PackA.id, false, progress, &messages));
    EXPECT_EQ(messages.texts, QStringList({QStringLiteral("Failed to remove bundle file for pack ") + idText(PackA)}));
    EXPECT_FALSE(manager->isInstalled(PackA.id)); // its pack folder is gone
    EXPECT_FALSE(QFileInfo::exists(manager->packFolderPath(PackA.id)));
}

TEST(FixturePackManagerTest, CleanWithAnEmptyWorkingFolderLeavesTheCurrentDirectory)
{
    QTemporaryDir current;
    ASSERT_TRUE(current.isValid());
    const QString before = QDir::currentPath();
    // Qt takes an empty path as the current directory, so a clean that used its empty working
    // folder would delete what is here. The current directory is moved to a temporary one, and
    // keep.txt shows whether anything was deleted.
    ASSERT_TRUE(QDir::setCurrent(current.path()));
    ASSERT_TRUE(writeBytes(current.filePath(QStringLiteral("keep.txt")), "kept"));
    FixturePackManager manager(QString(), QString(), [] {});
    ProgressReporter progress;
    CollectedMessages messages;
    // Refusing is reported as a failure, with one message, and not passed off as a clean that had
    // nothing to do.
    EXPECT_FALSE(manager.clean(progress, &messages));
    EXPECT_TRUE(QFileInfo::exists(current.filePath(QStringLiteral("keep.txt"))));
    EXPECT_EQ(messages.texts.size(), 1);
    // The current directory belongs to the whole process. It is put back for later tests and
    // before the temporary folder is deleted.
    QDir::setCurrent(before);
}

TEST(FixturePackManagerTest, CleanEmptiesTheWorkingFolder)
{
    PackManagerFolders folders;
    auto manager = folders.manager();
    ProgressReporter progress;
    manager->clean(progress, nullptr); // empty folder: nothing happens
    ASSERT_EQ(manager->addPack(folders.bundle(PackA, QStringLiteral("a.ldx")), progress, nullptr), PackA.id);
    // Saving an order creates a file in the working folder that belongs to no single pack, so the
    // clean has to remove more than pack entries.
    ASSERT_TRUE(manager->savePackOrder({PackA.id}, progress));
    EXPECT_TRUE(manager->clean(progress, nullptr));
    EXPECT_TRUE(folders.workingEntries().isEmpty());
    EXPECT_TRUE(manager->availablePacks().empty());
    // The file went with the clean, so the same order is written again: an order the user sets
    // back to the one cleaned away is not lost.
    EXPECT_TRUE(manager->savePackOrder({PackA.id}, progress));
    EXPECT_TRUE(QFileInfo::exists(manager->packOrderFilePath()));
}

// A pack of a newer (or no) format version under an installed id is refused before anything is
// replaced: the installed pack stays and loads.
TEST(FixturePackManagerTest, NewerFormatVersionIsRefusedBeforeTheInstalledPackIsReplaced)
{
    // The value 0xFFFF is 65535 and so also greater than 3, but it stands for no version and needs
    // its own message. It therefore has to be told apart before the comparison with the supported
    // version.
    const struct
    {
        quint16 formatVersion;
        const char *message;
    } cases[] = {
        {4, "Pack 'Pack A' has format version 4, newer than the software's 3, and so cannot be added."},
        {0xFFFF, "Pack 'Pack A' has no format version and so cannot be added."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.formatVersion);
        PackManagerFolders folders;
        auto manager = folders.manager();
        ProgressReporter progress;
        ASSERT_EQ(manager->addPack(folders.bundle(PackA, QStringLiteral("a.ldx")), progress, nullptr), PackA.id);
        // The listing shows names only, so the bundle's bytes are kept as well. A replaced bundle
        // would have the same name.
        const QStringList before = folders.workingEntries();
        const QByteArray installedBundle = fileBytes(manager->bundleFilePath(PackA.id, false));

        FixturePack newer = PackA;
        newer.formatVersion = c.formatVersion;
        CollectedMessages messages;
        EXPECT_FALSE(FixturePackManager::isValidId(
            manager->addPack(folders.bundle(newer, QStringLiteral("newer.ldx")), progress, &messages)));
        ASSERT_FALSE(messages.texts.isEmpty());
        // The reason has to come first; further messages may follow it.
        EXPECT_EQ(messages.texts.first(), QString::fromUtf8(c.message));
        EXPECT_EQ(folders.workingEntries(), before);
        EXPECT_EQ(fileBytes(manager->bundleFilePath(PackA.id, false)), installedBundle);

        LoadedPacks loaded;
        EXPECT_TRUE(manager->loadAvailablePack(PackA.id, loaded.callback(), progress, nullptr));
        ASSERT_EQ(loaded.packs.size(), 1u);
        EXPECT_EQ(loaded.packs[0].name, QStringLiteral("Pack A"));
    }
}

// A pack directory of a newer format left in the working folder (by newer software) is not loaded.
TEST(FixturePackManagerTest, NewerFormatVersionIsNotLoaded)
{
    PackManagerFolders folders;
    auto manager = folders.manager();
    ProgressReporter progress;
    ASSERT_EQ(manager->addPack(folders.bundle(PackA, QStringLiteral("a.ldx")), progress, nullptr), PackA.id);
    FixturePack newer = PackA;
    newer.formatVersion = 4;
    // The folder is swapped behind the manager's back, while the bundle and marker stay as they
    // were. That leaves the check made at loading, not the one in addPack, to catch the version.
    ASSERT_TRUE(QDir(manager->packFolderPath(PackA.id)).removeRecursively());
    ASSERT_TRUE(writePackDirectory(manager->packFolderPath(PackA.id), newer));
    CollectedMessages messages;
    LoadedPacks loaded;
    EXPECT_FALSE(manager->loadAvailablePack(PackA.id, loaded.callback(), progress, &messages));
    EXPECT_TRUE(loaded.packs.empty());
    EXPECT_EQ(messages.texts,
              QStringList({"Pack 'Pack A' has a newer format version than the software and so cannot be added."}));
    // Being installed does not depend on being loadable, so the pack can still be found and
    // removed.
    EXPECT_TRUE(manager->isInstalled(PackA.id));
}

TEST(FixturePackManagerTest, CopyFailuresAreFailures)
{
    PackManagerFolders folders;
    auto manager = folders.manager();
    ProgressReporter progress;
    const QString source = folders.path(QStringLiteral("source.bin"));
    ASSERT_TRUE(writeBytes(source, "content"));
    // Copying a file onto itself must fail without harming it. The last copy in this test depends
    // on that, since it expects the source to still hold "content".
    EXPECT_FALSE(manager->checkCopyFile(source, source, progress));
    EXPECT_FALSE(manager->checkCopyFile(folders.path(QStringLiteral("missing")), folders.path("t"), progress));
    // The copy does not create missing folders for its target.
    EXPECT_FALSE(manager->checkCopyFile(source, folders.path(QStringLiteral("no/such/folder/t")), progress));
    EXPECT_TRUE(manager->checkCopyFile(source, folders.path(QStringLiteral("copy.bin")), progress));
    EXPECT_EQ(fileBytes(folders.path(QStringLiteral("copy.bin"))), QByteArray("content"));
}

TEST(FixturePackManagerTest, FlushInsideAFlushIsRefusedAndAQuickFlushShowsNothing)
{
    PackManagerFolders folders;
    // The flush callback blocks until this promise is set, and it is set by a timer on the test's
    // own thread. That works only because syncFileSystem runs the callback on another thread and
    // keeps an event loop going meanwhile; on the same thread the test would hang.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> flushes{0};
    // The shared future is copied into the callback, because a plain future cannot be copied and
    // the callback is called twice. By the second flush the promise is already set, so the wait
    // returns at once.
    FixturePackManager manager(folders.workingFolder(), folders.builtinFolder(), [&flushes, released] {
        ++flushes;
        released.wait();
    });
    std::vector<QString> detailTexts;
    ProgressReporter progress(nullptr,
                              [&](const QString &, const QString &detail, void *) { detailTexts.push_back(detail); });

    // While the flush waits, a queued call in the nested loop asks for another one.
    QTimer::singleShot(0, [&] {
        testing::internal::CaptureStderr();
        // The nested call must return without flushing, and it only prints the error. The promise
        // is set after it, so the first flush is certain to be still running at this point.
        manager.syncFileSystem(progress);
        const std::string printed = testing::internal::GetCapturedStderr();
        EXPECT_NE(printed.find("Logic error: 'doingFlush' is TRUE"), std::string::npos) << printed;
        release.set_value();
    });
    manager.syncFileSystem(progress);
    // One call so far means that the refused request neither ran the callback nor was queued for
    // later.
    EXPECT_EQ(flushes.load(), 1);
    EXPECT_TRUE(detailTexts.empty());
    // A second flush after the first has ended must go through, which shows that the flag is
    // cleared again.
    manager.syncFileSystem(progress);
    EXPECT_EQ(flushes.load(), 2);
}

// The flush ends only once the stage has shown (or after 60 s, which fails the test).
TEST(FixturePackManagerTest, SlowFlushShowsItsStage)
{
    PackManagerFolders folders;
    std::promise<void> shown;
    std::shared_future<void> stageShown = shown.get_future().share();
    // The flush waits for the display it is meant to trigger, so the test needs no guess at how
    // long the delay before showing a stage is. The limit only keeps a failing test from hanging.
    FixturePackManager manager(folders.workingFolder(), folders.builtinFolder(),
                               [stageShown] { stageShown.wait_for(std::chrono::seconds(60)); });
    std::vector<QString> detailTexts;
    ProgressReporter progress([](uint64_t, uint64_t, void *) {},
                              [&](const QString &, const QString &detail, void *) {
                                  // A promise may be set only once and throws on a second try, so
                                  // only the first text releases the flush. The text is stored
                                  // after the check, which would otherwise never find the list
                                  // empty.
                                  if (detailTexts.empty())
                                      shown.set_value();
                                  detailTexts.push_back(detail);
                              });
    manager.syncFileSystem(progress);
    ASSERT_FALSE(detailTexts.empty());
    EXPECT_EQ(detailTexts.front(), QStringLiteral("syncing filesystem"));
    // The stage that was shown has to be closed again by the time the call returns.
    EXPECT_EQ(progress.stageCount(), 0u);
}

} // namespace
