/*
 * Exercises the operations of DiskFixtureLibrary that change packs: adding, deleting, reordering,
 * preferring, restoring, exporting and unloading. The tests install small bundles in temporary
 * folders, load a library from them, call one operation and then compare the pack order, the
 * templates served and often the files on disk. Because the packs A to D share one template key,
 * the name served for that key shows which pack is in front. Loading a second library from the
 * same folders shows what was stored. The export tests also depend on the global thread pool,
 * where the copy runs, and on the event loop that exportPack keeps turning while it waits.
 */
#include "fixture_library/DiskFixtureLibrary.h"

#include "fixture_library/tests/LibraryFolders.h"
#include "testing/SigpipeBlocked.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QThreadPool>
#include <QTimer>

#include <chrono>
#include <future>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace pack_test;

// Named, so that its constants stand apart from the other tests' in a unity build.
namespace pack_operations_test {
namespace {

// Shared is in packs A to D, so its served name follows the order; OnlyA is in pack A alone and
// tells whether A's content is present at all, wherever A stands.
const FixTemplateKey Shared = makerKey(1);
const FixTemplateKey OnlyA = makerKey(2);

// A < B < C < D in the id order.
const FixturePack PackA = libraryPack(0xA1, 1, 0, QStringLiteral("A"), {Shared, OnlyA});
const FixturePack PackB = libraryPack(0xB2, 2, 0, QStringLiteral("B"), {Shared});
const FixturePack PackC = libraryPack(0xC3, 3, 0, QStringLiteral("C"), {Shared});
const FixturePack PackD = libraryPack(0xD4, 4, 0, QStringLiteral("D"), {Shared});

QString joined(const QStringList &texts)
{
    return texts.join(QLatin1Char('\n'));
}

// A loaded library of A, B, C and D in the order A B C D.
struct FourPacks
{
    // The order is set explicitly after loading, so the tests do not rest on the order that
    // loading itself gives.
    FourPacks()
    {
        for (const FixturePack &pack : {PackA, PackB, PackC, PackD})
            folders.install(pack);
        library = folders.loadedLibrary();
        EXPECT_TRUE(library->setPackOrder({PackA.id, PackB.id, PackC.id, PackD.id}, silent, nullptr));
    }
    QString order() const { return folders.orderText(*library); }

    // Members are destroyed in reverse order, so the library goes before the reporter and before
    // the folders it was loaded from.
    LibraryFolders folders;
    ProgressReporter silent;
    std::unique_ptr<DiskFixtureLibrary> library;
};

TEST(PackOperationsTest, AddedPackComesFirstAndWins)
{
    FourPacks four;
    const FixturePack packE = libraryPack(0xE5, 0, 0, QStringLiteral("E"), {Shared});
    CollectedMessages messages;
    EXPECT_TRUE(four.library->addPack(four.folders.incoming(packE, "e.ldx"), packE.id, false, four.silent, &messages))
        << joined(messages.texts).toStdString();
    EXPECT_EQ(four.order(), QStringLiteral("E A B C D"));
    EXPECT_EQ(servedName(*four.library, Shared), templateName("E", Shared));
    EXPECT_TRUE(four.library->packManager().isInstalled(packE.id));

    // The order reached disk: the next run finds it.
    auto next = four.folders.loadedLibrary();
    EXPECT_EQ(four.folders.orderText(*next), QStringLiteral("E A B C D"));
}

TEST(PackOperationsTest, ReinstalledPackKeepsItsPlace)
{
    FourPacks four;
    // Same id as PackC but one more key. Serving key 9 afterwards proves that the content was
    // replaced, while the unchanged order proves that a known id is not moved to the front as a
    // new one is.
    FixturePack newerC = libraryPack(0xC3, 3, 0, QStringLiteral("C"), {Shared, makerKey(9)});
    EXPECT_TRUE(four.library->addPack(four.folders.incoming(newerC, "c2.ldx"), PackC.id, false, four.silent, nullptr));
    EXPECT_EQ(four.order(), QStringLiteral("A B C D"));
    EXPECT_EQ(servedName(*four.library, makerKey(9)), templateName("C", makerKey(9)));
    EXPECT_EQ(four.library->packsContainingFixture(makerKey(9)), FixturePackIdSet({PackC.id}));
}

TEST(PackOperationsTest, BundleOfAnotherIdIsRefusedAndTheInstalledPackStays)
{
    FourPacks four;
    const QStringList before = four.folders.workingEntries();
    // The bundle carries its own id but is offered as PackA. It also contains OnlyA, so if its
    // content had slipped in under A's id, that key would be served with the forged pack's name.
    const FixturePack forged = libraryPack(0xEE, 9, 0, QStringLiteral("Forged"), {Shared, OnlyA});
    CollectedMessages messages;
    EXPECT_FALSE(
        four.library->addPack(four.folders.incoming(forged, "forged.ldx"), PackA.id, false, four.silent, &messages));
    // Must be an ASSERT, as the next line indexes the first message. That message has to name the
    // id that was asked for.
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_TRUE(messages.texts[0].contains(PackA.id.toString())) << messages.texts[0].toStdString();
    EXPECT_EQ(four.order(), QStringLiteral("A B C D"));
    EXPECT_EQ(servedName(*four.library, OnlyA), templateName("A", OnlyA));
    EXPECT_FALSE(four.library->hasPack(forged.id));
    // Equal entries before and after mean that neither a partly unpacked pack nor a copied bundle
    // stays in the working folder.
    EXPECT_EQ(four.folders.workingEntries(), before);
}

TEST(PackOperationsTest, BadBundleLeavesTheWorkingPack)
{
    FourPacks four;
    const QStringList before = four.folders.workingEntries();
    const QString bad = four.folders.path(QStringLiteral("broken.ldx"));
    // The header is valid and names PackB, so the id matches and the failure has to come from the
    // archive. Its 14 bytes are the two gzip magic bytes and 12 characters of text that are no
    // gzip stream.
    ASSERT_TRUE(writeBytes(bad, bundleHeader(1, PackB.id) + QByteArray("\x1f\x8b broken gzip", 14)));
    CollectedMessages messages;
    EXPECT_FALSE(four.library->addPack(bad, PackB.id, true, four.silent, &messages));
    EXPECT_FALSE(messages.texts.isEmpty());
    EXPECT_EQ(four.order(), QStringLiteral("A B C D"));
    EXPECT_TRUE(four.library->hasPack(PackB.id));
    EXPECT_EQ(four.folders.workingEntries(), before);

    // Nor does a file that is no bundle at all.
    const QString garbage = four.folders.path(QStringLiteral("garbage.ldx"));
    ASSERT_TRUE(writeBytes(garbage, "not a pack"));
    EXPECT_FALSE(four.library->addPack(garbage, PackB.id, false, four.silent, &messages));
    // The last text is checked because the collector still holds those of the broken bundle above.
    EXPECT_EQ(messages.texts.last(), QStringLiteral("Invalid fixture pack %1").arg(garbage));
    EXPECT_EQ(four.folders.workingEntries(), before);
}

TEST(PackOperationsTest, NewIssueRemovesTheOlderIssuesOfItsRelease)
{
    LibraryFolders folders;
    // The three packs share uuid and version and differ only in the issue number 0, 1 or 2, which
    // makes them issues of one release.
    const FixturePack issueA = libraryPack(0x11, 5, 0, QStringLiteral("R issue A"), {Shared});
    const FixturePack issueB = libraryPack(0x11, 5, 1, QStringLiteral("R issue B"), {Shared});
    const FixturePack issueC = libraryPack(0x11, 5, 2, QStringLiteral("R issue C"), {Shared});
    folders.install(PackA);
    folders.installBuiltIn(issueA);
    folders.install(issueB);
    auto library = folders.loadedLibrary();
    ProgressReporter silent;
    // The query goes by release: it is asked with the id of issue 2, which is not installed yet,
    // and answers with the loaded issues 0 and 1.
    ASSERT_EQ(library->loadedIssues(issueC.id), std::set<quint8>({0, 1}));

    EXPECT_TRUE(library->addPack(folders.incoming(issueC, "c.ldx"), issueC.id, true, silent, nullptr));
    EXPECT_EQ(folders.orderText(*library), QStringLiteral("R issue C A"));
    EXPECT_EQ(library->loadedIssues(issueC.id), std::set<quint8>({2}));
    // Removed without a suppression marker: the built-in issue returns at the next load.
    EXPECT_FALSE(QFileInfo::exists(library->packManager().suppressionFilePath(issueA.id)));
    library->loadLibrary(silent, nullptr);
    // Issue 0 is back from the built-in folder, while issue 1, which was only installed in the
    // working folder, is gone for good.
    EXPECT_EQ(library->loadedIssues(issueC.id), std::set<quint8>({0, 2}));
}

TEST(PackOperationsTest, DeletingReportsWhatHappened)
{
    FourPacks four;
    const FixturePack unknown = libraryPack(0xEE, 9, 0, QStringLiteral("X"), {});
    // An id that is not installed and the project pack are both refused, and neither attempt
    // disturbs the order.
    EXPECT_FALSE(four.library->deletePack(unknown.id, four.silent, nullptr));
    EXPECT_FALSE(four.library->deletePack(ProjectFixPack::projectPackId(), four.silent, nullptr));
    EXPECT_EQ(four.order(), QStringLiteral("A B C D"));

    EXPECT_TRUE(four.library->deletePack(PackA.id, four.silent, nullptr));
    EXPECT_EQ(four.order(), QStringLiteral("B C D"));
    // "-" is what servedName gives when no pack has the key. Shared passes to B, the next pack in
    // the order.
    EXPECT_EQ(servedName(*four.library, OnlyA), QStringLiteral("-"));
    EXPECT_EQ(servedName(*four.library, Shared), templateName("B", Shared));
    EXPECT_FALSE(four.library->packManager().isInstalled(PackA.id));

    // One unknown id fails the call; the others are still deleted.
    EXPECT_FALSE(four.library->deletePacks({PackB.id, unknown.id, PackD.id}, four.silent, nullptr));
    EXPECT_EQ(four.order(), QStringLiteral("C"));
    EXPECT_TRUE(four.library->deleteAllPacks(four.silent, nullptr));
    EXPECT_TRUE(four.library->packOrder().empty());
    EXPECT_EQ(servedName(*four.library, Shared), QStringLiteral("-"));
}

TEST(PackOperationsTest, DeletedBuiltInPackStaysAwayUnlessAllWereDeleted)
{
    LibraryFolders folders;
    folders.installBuiltIn(PackA);
    folders.installBuiltIn(PackB);
    auto library = folders.loadedLibrary();
    ProgressReporter silent;
    ASSERT_TRUE(library->isBuiltInPack(PackA.id));
    // Deleting one built-in pack must outlast a reload, although its bundle is still in the
    // built-in folder.
    EXPECT_TRUE(library->deletePack(PackA.id, silent, nullptr));
    library->loadLibrary(silent, nullptr);
    EXPECT_EQ(folders.orderText(*library), QStringLiteral("B"));

    EXPECT_TRUE(library->deleteAllPacks(silent, nullptr));
    library->loadLibrary(silent, nullptr);
    // Deleting all packs does not keep B away, so the reload brings it back. A stays absent
    // because its own earlier deletion still counts.
    EXPECT_EQ(folders.orderText(*library), QStringLiteral("B"));
}

// One call of movePacks on A B C D. When a block moves back, newIdx is the final place of its last
// pack: moving 2 packs from 1 to 3 gives A D B C, with C at index 3. When it moves forward, newIdx
// is the place of its first: 2 packs from 2 to 0 give C D A B.
struct MoveCase
{
    uint oldIdx;
    uint newIdx;
    uint count;
    bool result;
    const char *order;
};

TEST(PackOperationsTest, MovePacksTable)
{
    // A count of 0 and a move onto the same place succeed without a change. A target inside the
    // moved block (0 to 1 with 2 packs), an index of 4 and a block past the end are refused. In
    // the last case 3 + 0xFFFFFFFF wraps to 2 in 32 bits, so a plain sum compared with the size
    // would let it through.
    const MoveCase cases[] = {
        {0, 2, 1, true, "B C A D"},  {3, 1, 1, true, "A D B C"},           {1, 3, 2, true, "A D B C"},
        {2, 0, 2, true, "C D A B"},  {0, 0, 1, true, "A B C D"},           {1, 2, 0, true, "A B C D"},
        {0, 1, 2, false, "A B C D"}, {2, 1, 3, false, "A B C D"},          {4, 0, 1, false, "A B C D"},
        {0, 4, 1, false, "A B C D"}, {3, 0, 0xFFFFFFFF, false, "A B C D"},
    };
    FourPacks four;
    const FixturePackIdVec start = four.library->packOrder();
    for (const MoveCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.oldIdx << " -> " << c.newIdx << " x" << c.count);
        // Earlier cases leave the packs reordered, so each one starts again from A B C D.
        ASSERT_TRUE(four.library->setPackOrder(start, four.silent, nullptr));
        EXPECT_EQ(four.library->movePacks(c.oldIdx, c.newIdx, c.count, four.silent, nullptr), c.result);
        EXPECT_EQ(four.order(), QString::fromLatin1(c.order));
        // The winner follows the order.
        EXPECT_EQ(four.library->sourcePackOf(Shared), four.library->packOrder().front());
        EXPECT_EQ(servedName(*four.library, Shared),
                  templateName(four.folders.names[four.library->packOrder().front()], Shared));
    }
}

TEST(PackOperationsTest, PackOrderIsAcceptedOnlyAsAPermutation)
{
    FourPacks four;
    const FixturePack stranger = libraryPack(0xEE, 9, 0, QStringLiteral("X"), {});
    // Counts the ends of change brackets. A refused order still closes its bracket, so the three
    // refusals below give exactly 3, and listeners that reacted to a begin also get their end.
    int brackets = 0;
    QObject::connect(four.library.get(), &FixtureLibrary::endChangeFixtures, [&brackets](bool) { ++brackets; });
    EXPECT_FALSE(four.library->setPackOrder({PackD.id, PackC.id, PackB.id}, four.silent, nullptr));
    EXPECT_FALSE(
        four.library->setPackOrder({PackD.id, PackC.id, PackB.id, PackA.id, stranger.id}, four.silent, nullptr));
    // Four ids, as many as are loaded, but a stranger stands in for A: comparing sizes alone would
    // accept it.
    EXPECT_FALSE(four.library->setPackOrder({PackD.id, PackC.id, PackB.id, stranger.id}, four.silent, nullptr));
    EXPECT_EQ(four.order(), QStringLiteral("A B C D"));
    EXPECT_EQ(brackets, 3);
    EXPECT_TRUE(four.library->setPackOrder({PackD.id, PackC.id, PackB.id, PackA.id}, four.silent, nullptr));
    EXPECT_EQ(four.order(), QStringLiteral("D C B A"));
    EXPECT_EQ(servedName(*four.library, Shared), templateName("D", Shared));
}

TEST(PackOperationsTest, PreferenceOfARootNodeCoversItsSubDevices)
{
    LibraryFolders folders;
    folders.install(PackA);
    auto library = folders.loadedLibrary();
    ProgressReporter silent;
    const FixTemplateKey root = makerKey(50);
    const FixTemplateKey subDevice = makerKey(51);
    FixtureTemplate rootTemplate = panelTemplate(root, QStringLiteral("Root"));
    rootTemplate.fixtureClass = FixtureClass::RootNode;
    // This link makes the sub-device belong to the root, and rootKeysOf then finds the root from
    // the sub-device's key.
    rootTemplate.setSubDeviceGroup(subDevice, 0);
    FixtureTemplate subTemplate = panelTemplate(subDevice, QStringLiteral("Sub"));
    subTemplate.fixtureClass = FixtureClass::Subdevice;
    library->addProjectTemplates({rootTemplate, subTemplate}, silent);
    EXPECT_EQ(library->rootKeysOf(subDevice), std::set<FixTemplateKey>({root}));

    // A sub-device alone is passed over, as is a key without a template.
    library->setPackPreference({subDevice, makerKey(99)}, PackA.id, silent);
    EXPECT_TRUE(library->libraryData().preferences().empty());
    library->setPackPreference({root}, PackA.id, silent);
    // Setting the root alone records an entry for the sub-device too. PackA contains neither key,
    // so a preference does not require the chosen pack to hold the template.
    EXPECT_EQ(library->libraryData().preferences(), FixturePackPreferences({{root, PackA.id}, {subDevice, PackA.id}}));
    FixturePackPreferences stored;
    // Reading through the pack manager shows that the preferences were already stored by the call,
    // not just kept in memory.
    library->packManager().loadPackPreferences(stored);
    EXPECT_EQ(stored, library->libraryData().preferences());
}

TEST(PackOperationsTest, RestoreDefaultsLeavesTheBuiltInPacks)
{
    LibraryFolders folders;
    folders.installBuiltIn(PackB);
    folders.installBuiltIn(PackA);
    folders.install(PackC);
    auto library = folders.loadedLibrary();
    ProgressReporter silent;
    // Three things for the restore to undo: an order of the user's own, a preference and a deleted
    // built-in pack. The installed PackC has to disappear as well.
    ASSERT_TRUE(library->setPackOrder({PackA.id, PackC.id, PackB.id}, silent, nullptr));
    library->setPackPreference({Shared}, PackA.id, silent);
    ASSERT_TRUE(library->deletePack(PackA.id, silent, nullptr));

    bool forced = false;
    // Keeps the argument of the latest signal. It starts as false, so true can only come from a
    // bracket that ended with force set.
    QObject::connect(library.get(), &FixtureLibrary::endChangeFixtures, [&forced](bool force) { forced = force; });
    EXPECT_TRUE(library->restoreDefaults(true, silent, nullptr));
    EXPECT_TRUE(forced);
    // A is back despite its deletion and C is gone. Loading afresh puts the higher id first, hence
    // B before A.
    EXPECT_EQ(folders.orderText(*library), QStringLiteral("B A"));
    EXPECT_TRUE(library->libraryData().preferences().empty());
    auto next = folders.loadedLibrary();
    EXPECT_EQ(folders.orderText(*next), QStringLiteral("B A"));

    // With false the built-in packs are not brought back either: the call succeeds and leaves the
    // library empty and unloaded.
    EXPECT_TRUE(library->restoreDefaults(false, silent, nullptr));
    EXPECT_TRUE(library->packOrder().empty());
    EXPECT_FALSE(library->isLoaded());
}

TEST(PackOperationsTest, RestoreDefaultsReportsABuiltInPackThatDoesNotExpand)
{
    LibraryFolders folders;
    folders.installBuiltIn(PackA);
    // The header is readable and the archive is not, so the failure comes while expanding. The
    // call then returns false, yet the intact pack A is still loaded.
    ASSERT_TRUE(writeBytes(folders.builtinFolder() + "/broken.ldx",
                           bundleHeader(1, PackB.id) + QByteArray("\x1f\x8b broken gzip", 14)));
    auto library = folders.library();
    ProgressReporter silent;
    CollectedMessages messages;
    EXPECT_FALSE(library->restoreDefaults(true, silent, &messages));
    EXPECT_FALSE(messages.texts.isEmpty());
    EXPECT_EQ(folders.orderText(*library), QStringLiteral("A"));
}

TEST(PackOperationsTest, ExportCopiesTheBundleFile)
{
    LibraryFolders folders;
    folders.install(PackA, true);
    auto library = folders.loadedLibrary();
    ProgressReporter silent;
    const QFileInfo target(folders.path(QStringLiteral("exported.ldxz")));
    EXPECT_TRUE(library->exportPack(PackA.id, target, silent));
    // The export is a byte-for-byte copy of the installed bundle, not an archive packed anew.
    EXPECT_EQ(fileBytes(target.filePath()), fileBytes(library->packManager().bundleFilePath(PackA.id, true)));

    EXPECT_FALSE(library->exportPack(PackA.id, target, silent)); // the file exists
    // PackB is not installed, and the project pack is refused as well, so both calls fail although
    // their targets are free.
    EXPECT_FALSE(library->exportPack(PackB.id, QFileInfo(folders.path("b.ldx")), silent));
    EXPECT_FALSE(library->exportPack(ProjectFixPack::projectPackId(), QFileInfo(folders.path("p.ldx")), silent));
}

// The files beside the export target that are not the target: none may stay behind.
QStringList exportLeftovers(const QFileInfo &target)
{
    // Matches names made of the target's name, a dot and a suffix, such as exported.ldx.abc, but
    // not the target itself. QDir::System also lists pipes and other special files.
    QStringList names = target.dir().entryList({target.fileName() + QStringLiteral(".*")}, QDir::Files | QDir::System);
    return names;
}

TEST(PackOperationsTest, ExportToAnExistingFileOrFromAMissingBundleFailsWithoutLeftovers)
{
    LibraryFolders folders;
    folders.install(PackA);
    auto library = folders.loadedLibrary();
    ProgressReporter silent;
    const QFileInfo existing(folders.path(QStringLiteral("existing.ldx")));
    ASSERT_TRUE(writeBytes(existing.filePath(), "kept"));
    EXPECT_FALSE(library->exportPack(PackA.id, existing, silent));
    EXPECT_EQ(fileBytes(existing.filePath()), QByteArray("kept"));

    // Removed behind the library's back: PackA is still loaded, so the export gets as far as
    // looking for the file before it fails.
    ASSERT_TRUE(QFile::remove(library->packManager().bundleFilePath(PackA.id, false)));
    const QFileInfo target(folders.path(QStringLiteral("exported.ldx")));
    EXPECT_FALSE(library->exportPack(PackA.id, target, silent));
    EXPECT_FALSE(target.exists());
    EXPECT_EQ(exportLeftovers(target), QStringList());
}

// A copy that hangs (its source is a pipe nobody writes to, as a stalled medium would): the
// cancel ends the wait, and once the copy ends on its own its temporary file goes.
TEST(PackOperationsTest, ACancelledExportReturnsAtOnceAndItsCopyCleansUp)
{
    LibraryFolders folders;
    folders.install(PackA);
    auto library = folders.loadedLibrary();
    const QString bundle = library->packManager().bundleFilePath(PackA.id, false);
    ASSERT_TRUE(QFile::remove(bundle));
    // The pipe takes the bundle's place and name. Opening a pipe for reading blocks until someone
    // opens it for writing, which stalls the copy.
    ASSERT_EQ(::mkfifo(QFile::encodeName(bundle).constData(), 0600), 0);

    ProgressReporter handler;
    // The timer can only fire if exportPack runs the event loop while it waits for the copy.
    QTimer::singleShot(50, [&handler] { handler.cancel(); });
    const QFileInfo target(folders.path(QStringLiteral("exported.ldx")));
    EXPECT_FALSE(library->exportPack(PackA.id, target, handler));
    EXPECT_FALSE(target.exists());

    // The stalled copy goes on until its source ends. Cancelled, it may close the pipe as soon as
    // it is opened: the late bytes then meet no reader, which fails the write, not the program.
    {
        // Declared before the writer, so it is destroyed after it and also covers the writer's
        // close.
        const testing_support::SigpipeBlocked sigpipeBlocked;
        QFile writer(bundle);
        ASSERT_TRUE(writer.open(QIODevice::WriteOnly));
        writer.write("late bytes");
        writer.close();
    }
    // The copy removes its temporary file on a pool thread, so the folder may only be checked once
    // the pool is idle.
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(10000));
    EXPECT_FALSE(target.exists());
    EXPECT_EQ(exportLeftovers(target), QStringList());
}

TEST(PackOperationsTest, PackBeingExportedIsNotRemoved)
{
    FourPacks four;
    // Every pool thread waits until the attempts below ran, so the copy runs only afterwards and
    // the export keeps the event loop turning meanwhile. (They give up after a while, so that an
    // attempt that wrongly goes ahead and waits for the pool fails instead of hanging.)
    QThreadPool *pool = QThreadPool::globalInstance();
    std::promise<void> release;
    // A shared future can be copied into each job, and a single set_value then wakes them all.
    std::shared_future<void> released = release.get_future().share();
    // One waiting job per thread fills the pool, so the export's copy stays queued behind them.
    for (int i = 0; i < pool->maxThreadCount(); ++i)
        pool->start([released] { released.wait_for(std::chrono::seconds(10)); });

    // All three start as true, so the test also fails if the timer's lambda never runs.
    bool deleted = true;
    bool restored = true;
    bool replaced = true;
    CollectedMessages messages;
    // Runs inside exportPack, from the event loop it turns, and so while PackB's export is
    // pending. It uses a reporter of its own because four.silent is busy with the export.
    QTimer::singleShot(0, [&] {
        ProgressReporter quiet;
        deleted = four.library->deletePack(PackB.id, quiet, &messages);
        restored = four.library->restoreDefaults(true, quiet, &messages);
        replaced =
            four.library->addPack(four.folders.incoming(PackB, "b-again.ldx"), PackB.id, false, quiet, &messages);
        // Must come after the three attempts: it frees the pool threads, and the copy can then
        // finish and end the protection of the pack.
        release.set_value();
    });
    const QFileInfo target(four.folders.path(QStringLiteral("exported.ldx")));
    EXPECT_TRUE(four.library->exportPack(PackB.id, target, four.silent));
    EXPECT_FALSE(deleted);
    EXPECT_FALSE(restored);
    EXPECT_FALSE(replaced);
    // Each refused attempt reports exactly one message.
    EXPECT_EQ(messages.texts.size(), 3) << joined(messages.texts).toStdString();
    EXPECT_EQ(fileBytes(target.filePath()), fileBytes(four.library->packManager().bundleFilePath(PackB.id, false)));
    EXPECT_EQ(four.order(), QStringLiteral("A B C D"));

    // Once the copy is done the pack can go.
    EXPECT_TRUE(four.library->deletePack(PackB.id, four.silent, nullptr));
}

TEST(PackOperationsTest, CleanUnloadsAndForgetsWithoutTouchingFiles)
{
    LibraryFolders folders;
    auto empty = folders.library();
    QSignalSpy emptyCleaned(empty.get(), &FixtureLibrary::libraryCleaned);
    empty->cleanLibrary();
    // With nothing loaded, cleaning sends no signal.
    EXPECT_EQ(emptyCleaned.count(), 0);

    folders.install(PackA);
    auto library = folders.loadedLibrary();
    QSignalSpy cleaned(library.get(), &FixtureLibrary::libraryCleaned);
    const QStringList files = folders.workingEntries();
    library->cleanLibrary();
    EXPECT_EQ(cleaned.count(), 1);
    EXPECT_TRUE(library->packOrder().empty());
    // The manager forgets the packs it found as well, although their files are untouched, as the
    // comparison below shows.
    EXPECT_TRUE(library->packManager().availablePacks().empty());
    EXPECT_EQ(folders.workingEntries(), files);
}

TEST(PackOperationsTest, UnloadWhenIdleWaitsForTheBracketToEnd)
{
    LibraryFolders folders;
    folders.install(PackA);
    auto library = folders.loadedLibrary();
    ProgressReporter silent;
    {
        // While this scope lives a change bracket is open, and the unload request has to wait.
        FixtureLibrary::ChangeScope scope(*library, silent, false);
        library->unloadLibraryWhenIdle();
        EXPECT_TRUE(library->isLoaded());
    }
    // Closing the bracket only queues the unload. It takes a pass of the event loop to carry it
    // out, so code right after the scope still sees a loaded library.
    EXPECT_TRUE(library->isLoaded());
    QCoreApplication::processEvents();
    EXPECT_FALSE(library->isLoaded());
    EXPECT_TRUE(library->packOrder().empty());

    // Later brackets do not unload again.
    library->loadLibrary(silent, nullptr);
    QCoreApplication::processEvents();
    // The request was used up by the first unload, so the library loaded again stays loaded.
    EXPECT_TRUE(library->isLoaded());
}

} // namespace
} // namespace pack_operations_test
