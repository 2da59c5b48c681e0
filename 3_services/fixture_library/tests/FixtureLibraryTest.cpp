/*
 * Loads a disk-backed fixture library from small packs installed in a test folder and checks which
 * pack's template it serves for a key. The packs overlap on one shared key, so a change of order,
 * preference or file shows as a new winner for that key while keys with a single provider stay
 * put. Change brackets are followed through a log of the library's signals. Persistence is tested
 * by opening a second library over the same folders. The registration of a global instance runs in
 * a child process, because it would otherwise stay set for the tests that follow.
 */
#include "fixture_library/DiskFixtureLibrary.h"

#include "fixture_library/tests/LibraryFolders.h"

#include "testing/LogCapture.h"
#include "zentavo_objects/ReceiverCardNames.h"

#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace pack_test;

// Named, so that its constants stand apart from the other tests' in a unity build.
namespace library_test {
namespace {

// A, B and C provide this key, so its served name tells which pack won. The two keys below have
// one provider each and act as controls: a change aimed at the shared key must leave them alone.
const FixTemplateKey Shared = makerKey(1);
const FixTemplateKey OnlyA = makerKey(2);
const FixTemplateKey OnlyB = makerKey(3);

// A < B < C in the id order (version 3.1, 3.2, 3.3).
const FixturePack PackA = libraryPack(0xA1, 1, 0, QStringLiteral("A"), {Shared, OnlyA});
const FixturePack PackB = libraryPack(0xB2, 2, 0, QStringLiteral("B"), {Shared, OnlyB});
// C has no key of its own. It can win the shared key by rank or by preference, and its place in
// the order is the other thing tests look at.
const FixturePack PackC = libraryPack(0xC3, 3, 0, QStringLiteral("C"), {Shared});

// The signals of one library, in the order they came.
struct SignalLog
{
    // The connections capture this and name no receiver object, so Qt does not cut them when the
    // log goes away. The log must be alive whenever the library signals, and a copy of it would
    // record nothing, since the lambdas write to the original.
    explicit SignalLog(FixtureLibrary &library)
    {
        QObject::connect(&library, &FixtureLibrary::beginChangeFixtures, [this] { events << "begin"; });
        // The address alone is kept, so that a test can compare which reporter was handed over.
        // The reporter is not used through this pointer.
        QObject::connect(&library, &FixtureLibrary::aboutToEndChangeFixtures, [this](ProgressReporter &handler) {
            events << "aboutToEnd";
            handlers.push_back(&handler);
        });
        // The flag goes into the event text, so one list comparison checks the order, the number
        // and the force of the signals together.
        QObject::connect(&library, &FixtureLibrary::endChangeFixtures,
                         [this](bool force) { events << (force ? "end(force)" : "end"); });
        QObject::connect(&library, &FixtureLibrary::libraryLoaded, [this] { events << "loaded"; });
        QObject::connect(&library, &FixtureLibrary::libraryCleaned, [this] { events << "cleaned"; });
    }
    QStringList events;
    std::vector<ProgressReporter *> handlers;
};

// Scopes nest by depth: the inner one opens and closes silently, and the signals come when the
// outermost one ends. A force asked for at either level has to reach that single end signal.
TEST(FixtureLibraryTest, NestedScopesSignalOnceWithTheOuterHandlerAndAnyForce)
{
    LibraryFolders folders;
    auto library = folders.library();
    SignalLog log(*library);
    ProgressReporter outer;
    ProgressReporter inner;
    EXPECT_FALSE(library->isChangingFixtures());
    {
        FixtureLibrary::ChangeScope outerScope(*library, outer, false);
        {
            FixtureLibrary::ChangeScope innerScope(*library, inner, true);
            EXPECT_TRUE(library->isChangingFixtures());
        }
        // The inner scope has closed by now, yet the log still holds just the begin of the outer
        // one.
        EXPECT_EQ(log.events, QStringList({"begin"}));
        EXPECT_TRUE(library->isChangingFixtures());
    }
    EXPECT_FALSE(library->isChangingFixtures());
    // The outer scope passed false and the inner one true, and the result is "end(force)": the
    // flags are combined, not taken from the scope that happens to close last.
    EXPECT_EQ(log.events, QStringList({"begin", "aboutToEnd", "end(force)"}));
    ASSERT_EQ(log.handlers.size(), 1u);
    EXPECT_EQ(log.handlers[0], &outer);

    // A bracket of its own starts without the force of the last one.
    {
        FixtureLibrary::ChangeScope scope(*library, outer, false);
    }
    // The first bracket left three events, so mid(3) starts at the second begin. A plain "end"
    // shows that the force was reset between brackets.
    EXPECT_EQ(log.events.mid(3), QStringList({"begin", "aboutToEnd", "end"}));
}

// With no pack installed, lookups must still give defined answers: a template the library brings
// itself, fallback names, empty optionals, or a false result that leaves the output alone.
TEST(FixtureLibraryTest, DistributionBoxAndOwnKeysWithoutPacks)
{
    LibraryFolders folders;
    auto library = folders.loadedLibrary();
    // The same last number, 812, is used again below with 1 and 3 in front and is not found. The
    // whole key has to match, not just that part.
    const FixtureTemplate *box = library->findFixtureTemplate(FixTemplateKey(255, 255, 812));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->name, QStringLiteral("Sorel"));
    EXPECT_EQ(box->fixtureClass, FixtureClass::DistributionUnit);
    EXPECT_EQ(library->findFixtureTemplate(FixTemplateKey(1, 3, 812)), nullptr);
    EXPECT_FALSE(FixturePackManager::isValidId(library->sourcePackOf(FixTemplateKey(1, 3, 812))));

    // The fallback name prints the key's parts in the reverse of the constructor's order, with the
    // last one in hexadecimal: (10, 3, 0x1A2) becomes "0x1a2,3,10".
    EXPECT_EQ(library->fixtureName(FixTemplateKey(10, 3, 0x1A2)), QStringLiteral("Unknown 0x1a2,3,10"));
    EXPECT_EQ(library->manufacturerName(812), QStringLiteral("Mavrel"));
    EXPECT_EQ(library->manufacturerName(0x7777), QStringLiteral("Unknown manufacturer"));
    EXPECT_EQ(library->indexOfPack(PackA.id), -1);
    EXPECT_EQ(library->packIdAt(0), std::nullopt);
    EXPECT_FALSE(library->packName(PackA.id));
    EXPECT_FALSE(library->isBuiltInPack(PackA.id));
    EXPECT_FALSE(library->matchesPlatform(FixTemplateKey(255, 255, 812), PlatformKey(), 4));

    PanelImageHandle handle;
    // This returns true even though no pack provides the key, so a true result does not prove that
    // a template exists.
    EXPECT_TRUE(library->buildPanelImage(handle, Shared, 0));
    EXPECT_EQ(library->panelImageVersion(Shared).revision, 0xFFFF);
    // The buffer is filled beforehand because an empty one could not show whether the failed call
    // had cleared it.
    QByteArray image("untouched");
    EXPECT_FALSE(library->firmwareImage(Shared, 0, image));
    EXPECT_EQ(image, QByteArray("untouched"));
}

TEST(FixtureLibraryTest, LoadRegistersPacksAndServesTheWinners)
{
    LibraryFolders folders;
    folders.install(PackA);
    // B is installed with the extra flag and reports bundle format 1 further down; A is installed
    // without it and reports 0.
    folders.install(PackB, true);
    auto library = folders.library();
    SignalLog log(*library);
    ProgressReporter silent;
    ASSERT_TRUE(library->loadLibrary(silent, nullptr));

    // The library signals its load before the bracket that builds its cache ends.
    EXPECT_EQ(log.events, QStringList({"begin", "loaded", "aboutToEnd", "end"}));
    EXPECT_TRUE(library->isLoaded());
    // No saved order: newest first.
    EXPECT_EQ(folders.orderText(*library), QStringLiteral("B A"));
    EXPECT_EQ(library->packNames(), QStringList({"B", "A"}));
    // The winner is chosen for each key, not for each pack. B ranks first and takes the shared
    // key, but A's own key is still served from A further down the order.
    EXPECT_EQ(servedName(*library, Shared), templateName("B", Shared));
    EXPECT_EQ(servedName(*library, OnlyA), templateName("A", OnlyA));
    EXPECT_EQ(servedName(*library, OnlyB), templateName("B", OnlyB));
    EXPECT_EQ(library->fixtureName(OnlyA), templateName("A", OnlyA));
    EXPECT_TRUE(library->isCachedFrom(Shared, PackB.id));
    EXPECT_FALSE(library->isCachedFrom(Shared, PackA.id));
    EXPECT_EQ(library->sourcePackOf(OnlyA), PackA.id);
    // This lists the providers of the key, including A, which lost it to B.
    EXPECT_EQ(library->packsContainingFixture(Shared), FixturePackIdSet({PackA.id, PackB.id}));
    EXPECT_EQ(library->packBundleFormat(PackB.id), std::optional<quint8>(1));
    EXPECT_EQ(library->packBundleFormat(PackA.id), std::optional<quint8>(0));
    // The display text joins the name, the version and the issue. The issue number 0, seen in the
    // next check, is shown as the letter A.
    EXPECT_EQ(library->packDisplayName(PackA.id).value_or(QString()), QStringLiteral("A: 3.1 Issue A"));
    EXPECT_EQ(library->loadedIssues(PackA.id), std::set<quint8>({0}));
    EXPECT_EQ(library->manufacturerName(TestMaker), QStringLiteral("Brightline"));
    EXPECT_EQ(library->findPack(PackA.id)->name, QStringLiteral("A"));
    // Positions follow the pack order, here B then A, so index 1 is A. Index 2 is past the end and
    // gives null instead of failing.
    EXPECT_EQ(library->packAt(1)->name, QStringLiteral("A"));
    EXPECT_EQ(library->packAt(2), nullptr);

    // Loading again unloads first and comes back the same.
    const FixtureTemplate *shared = library->findFixtureTemplate(Shared);
    ASSERT_TRUE(library->loadLibrary(silent, nullptr));
    EXPECT_EQ(folders.orderText(*library), QStringLiteral("B A"));
    EXPECT_EQ(servedName(*library, Shared), templateName("B", Shared));
    // The pointer was taken before the reload and is merely compared with null. It is not read,
    // because the library it came from has been unloaded in between.
    EXPECT_NE(shared, nullptr);

    // Unloading empties the order and the lookups in memory but leaves the pack's directory in the
    // working folder, which the last check of this test confirms.
    library->unloadLibrary(silent, nullptr);
    EXPECT_FALSE(library->isLoaded());
    EXPECT_TRUE(library->packOrder().empty());
    EXPECT_EQ(library->findFixtureTemplate(Shared), nullptr);
    EXPECT_TRUE(QFileInfo::exists(folders.workingFolder() + QLatin1Char('/') + PackA.id.toString()));
}

// The packs are installed in the order 3, 1, 2, so neither the order of installation nor its
// reverse would give the expected 3, 2, 1.
TEST(FixtureLibraryTest, NoSavedOrderRanksTheNewestPackFirst)
{
    LibraryFolders folders;
    const FixturePack v30 = libraryPack(0x30, 0, 0, QStringLiteral("v3.0"), {Shared});
    const FixturePack v10 = libraryPack(0x10, 0, 0, QStringLiteral("v1.0"), {Shared});
    const FixturePack v20 = libraryPack(0x20, 0, 0, QStringLiteral("v2.0"), {Shared});
    FixturePack packs[] = {v30, v10, v20};
    const quint8 majors[] = {3, 1, 2};
    for (int i = 0; i < 3; ++i) {
        // The helper used for the packs varies the minor version under major 3. The id is
        // therefore rebuilt with another major version, keeping the source id, before the pack is
        // installed under it.
        packs[i].id = FixturePack::Id(packs[i].id.sourceUuid, SoftwareVersion(majors[i], 0, 0), 0);
        folders.install(packs[i]);
    }
    auto library = folders.loadedLibrary();
    EXPECT_EQ(folders.orderText(*library), QStringLiteral("v3.0 v2.0 v1.0"));
    EXPECT_EQ(servedName(*library, Shared), templateName("v3.0", Shared));
}

// The saved ids go in as packs, highest rank first, and the expected order comes out as pack names
// separated by spaces.
struct SavedOrderCase
{
    const char *name;
    std::vector<FixturePack> saved; // empty: no order file
    const char *order;
};

TEST(FixtureLibraryTest, SavedOrderIsRepairedAgainstTheLoadedPacks)
{
    // This pack is never installed, so its id in a saved order matches nothing that was loaded.
    const FixturePack stranger = libraryPack(0xEE, 9, 0, QStringLiteral("X"), {Shared});
    // With C A saved, the missing B (3.2) passes C (3.3) and lands above A (3.1): C B A. With B X
    // A saved, X goes and C, newer than B, is put in front. The duplicate case voids the whole
    // order: merely removing the second A would leave A B and then give C A B, not C B A.
    const SavedOrderCase cases[] = {
        {"a saved order is kept", {PackA, PackC, PackB}, "A C B"},
        {"a missing pack goes above the first older one", {PackC, PackA}, "C B A"},
        {"an unknown pack is dropped", {PackB, stranger, PackA}, "C B A"},
        {"no order file: newest first", {}, "C B A"},
        {"an id twice: newest first", {PackA, PackA, PackB}, "C B A"},
    };
    for (const SavedOrderCase &c : cases) {
        SCOPED_TRACE(c.name);
        LibraryFolders folders;
        for (const FixturePack &pack : {PackA, PackB, PackC})
            folders.install(pack);
        // The order is written before the library exists, since it is the load that reads and
        // repairs it. Folders are made anew for each case, so no saved order carries over into the
        // next.
        if (!c.saved.empty()) {
            FixturePackIdVec saved;
            for (const FixturePack &pack : c.saved)
                saved.push_back(pack.id);
            ProgressReporter silent;
            ASSERT_TRUE(folders.manager()->savePackOrder(saved, silent));
        }
        auto library = folders.loadedLibrary();
        EXPECT_EQ(folders.orderText(*library), QString::fromLatin1(c.order));
        // The winner of the shared key follows the order.
        EXPECT_EQ(library->sourcePackOf(Shared), library->packOrder().front());
    }
}

TEST(FixtureLibraryTest, OrderAndPreferencesPersistAcrossARun)
{
    LibraryFolders folders;
    for (const FixturePack &pack : {PackA, PackB, PackC})
        folders.install(pack);
    ProgressReporter silent;
    {
        auto library = folders.loadedLibrary();
        // A B C is the reverse of the default order, so finding it again in the second run proves
        // that it was read from disk.
        ASSERT_TRUE(library->setPackOrder({PackA.id, PackB.id, PackC.id}, silent, nullptr));
        library->setPackPreference({Shared}, PackC.id, silent);
        EXPECT_EQ(servedName(*library, Shared), templateName("C", Shared));
    }
    // The preference of a pack that is gone by the next run is dropped.
    {
        FixturePackPreferences preferences;
        ProgressReporter quiet;
        auto manager = folders.manager();
        // The saved preferences are loaded first and one entry is added, so the shared key's real
        // preference is still there when the set is written back.
        manager->loadPackPreferences(preferences);
        preferences[OnlyA] = libraryPack(0xEE, 9, 0, QStringLiteral("X"), {}).id;
        ASSERT_TRUE(manager->savePackPreferences(preferences, quiet));
    }
    auto second = folders.loadedLibrary();
    EXPECT_EQ(folders.orderText(*second), QStringLiteral("A B C"));
    // Exact equality checks both directions: the preference for C survived, and the one for the
    // pack that is not installed was removed, so OnlyA is served by its normal provider again.
    EXPECT_EQ(second->libraryData().preferences(), FixturePackPreferences({{Shared, PackC.id}}));
    EXPECT_EQ(servedName(*second, Shared), templateName("C", Shared));
    EXPECT_EQ(servedName(*second, OnlyA), templateName("A", OnlyA));
}

TEST(FixtureLibraryTest, PreferenceChangesTheWinnerInPlace)
{
    LibraryFolders folders;
    folders.install(PackA);
    folders.install(PackB);
    auto library = folders.loadedLibrary();
    ProgressReporter silent;
    // The pointer is taken once and then read again after the change. Code that holds a template
    // sees the new content at the same address, without looking the key up again.
    const FixtureTemplate *shared = library->findFixtureTemplate(Shared);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->name, templateName("B", Shared));

    library->setPackPreference({Shared}, PackA.id, silent);
    EXPECT_EQ(library->findFixtureTemplate(Shared), shared);
    EXPECT_EQ(shared->name, templateName("A", Shared));
    EXPECT_TRUE(library->isCachedFrom(Shared, PackA.id));

    // A preferred pack that does not provide the key wins it, and the earlier template stays.
    library->setPackPreference({Shared}, PackC.id, silent);
    // C is not installed in this test. The preference is still reported as the source, while the
    // served content remains what was last read, that of A.
    EXPECT_EQ(library->sourcePackOf(Shared), PackC.id);
    EXPECT_EQ(servedName(*library, Shared), templateName("A", Shared));

    // Without a preference the pack order decides again, and B ranks first.
    library->clearPackPreference({Shared}, silent);
    EXPECT_EQ(servedName(*library, Shared), templateName("B", Shared));
    EXPECT_TRUE(library->libraryData().preferences().empty());
}

TEST(FixtureLibraryTest, PreferenceChangeRereadsOnlyTheKeyWhoseWinnerChanged)
{
    LibraryFolders folders;
    folders.install(PackA);
    folders.install(PackB);
    auto library = folders.loadedLibrary();
    // Files of keys whose winner stays are broken after the load: a rebuild that read them
    // again would fail them.
    for (const FixTemplateKey &key : {OnlyA, OnlyB})
        ASSERT_TRUE(writeBytes(folders.templatePath(key == OnlyA ? PackA : PackB, key), "<broken"));
    // Capturing starts after the load, so the log holds just what the preference change writes.
    testing_support::LogCapture log;
    ProgressReporter silent;
    library->setPackPreference({Shared}, PackA.id, silent);
    EXPECT_EQ(servedName(*library, Shared), templateName("A", Shared));
    EXPECT_EQ(servedName(*library, OnlyA), templateName("A", OnlyA));
    EXPECT_EQ(servedName(*library, OnlyB), templateName("B", OnlyB));
    // The served names above could also come from templates kept after a failed read. The missing
    // failure report is what shows that the broken files were not read.
    EXPECT_EQ(log.text().find("failed to load"), std::string::npos) << log.text();
}

TEST(FixtureLibraryTest, FirmwareAndFactoryImagesAndReceiverCards)
{
    LibraryFolders folders;
    FixturePack withImage = PackA;
    FixturePack::FirmwarePart config;
    config.sectionType = FixturePack::Config;
    // An option marked AnyCardType answers whatever card type is asked for, so the lookup with
    // card type 3 below finds this file. The file's content is the word "image" and its name,
    // which identifies it.
    config.options = {{FixturePack::FirmwarePart::AnyCardType, fixTemplateFileName(OnlyA, FileType::FixtureConfig)}};
    withImage.fixtures[OnlyA].parts = {config};
    folders.install(withImage);
    auto library = folders.loadedLibrary();
    QByteArray image;
    EXPECT_TRUE(library->firmwareImage(OnlyA, 3, image));
    EXPECT_EQ(image, "image " + fixTemplateFileName(OnlyA, FileType::FixtureConfig).toUtf8());
    EXPECT_FALSE(library->firmwareImage(Shared, 3, image));

    // Receiver cards and factory images only once a factory image directory is set.
    const FixTemplateKey card(1, 3, 812);
    // This key depends on the factory image directory: before it is set there is no platform key,
    // and afterwards the same key resolves to a card type.
    EXPECT_EQ(library->platformKey(card), std::nullopt);
    EXPECT_EQ(library->factoryImagePath(int(CardType::Lomex)), QString());
    const QString images = folders.path(QStringLiteral("factory"));
    const QString lomexImage = factoryImageFileName(CardType::Lomex);
    // The Lomex file is the one image written here. The path for Tarvo therefore stays empty
    // although the directory is set.
    ASSERT_TRUE(writeBytes(images + QLatin1Char('/') + lomexImage, "factory"));
    library->setFactoryImageDirectory(images);
    EXPECT_EQ(library->factoryImagePath(int(CardType::Lomex)), QDir(images).absoluteFilePath(lomexImage));
    EXPECT_EQ(library->factoryImagePath(int(CardType::Tarvo)), QString());
    ASSERT_TRUE(library->platformKey(card));
    EXPECT_EQ(library->platformKey(card)->cardType, CardType::Lomex);
    EXPECT_NE(library->fixtureName(card), QStringLiteral("Unknown 0x32c,3,1"));
    // 812 is 0x32c in the fallback name. Changing the first part from 1 to 2 gives a key that is
    // still unknown, so setting the directory does not name arbitrary keys.
    EXPECT_EQ(library->fixtureName(FixTemplateKey(2, 3, 812)), QStringLiteral("Unknown 0x32c,3,2"));
}

TEST(FixtureLibraryTest, TemplateThatFailsToLoadIsNotHandedOutAndReportedOnce)
{
    LibraryFolders folders;
    folders.install(PackA);
    folders.install(PackB);
    // B wins the shared key, but its file is broken after the install.
    QFile broken(folders.templatePath(PackB, Shared));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    broken.write("<FixtureTemplate><broken");
    broken.close();

    // Capturing has to begin before the load, because that is when the broken file is read and
    // reported.
    testing_support::LogCapture log;
    auto library = folders.loadedLibrary();
    // There is no fall back to A's intact copy: B stays the recorded winner of the key, and the
    // lookup gives null.
    EXPECT_EQ(library->findFixtureTemplate(Shared), nullptr);
    EXPECT_TRUE(library->isCachedFrom(Shared, PackB.id));
    EXPECT_EQ(servedName(*library, OnlyB), templateName("B", OnlyB));
    // The failed source left the manufacturers; the other pack's source of the key stays.
    const ManusContainer::ManuEntry *maker = library->manufacturers().find(TestMaker);
    ASSERT_NE(maker, nullptr);
    // Both packs listed a source for the shared key. One entry must be left, and it must be A's.
    int sharedSources = 0;
    for (const ManusContainer::SourceEntry &source : maker->sources) {
        if (source.key == Shared) {
            ++sharedSources;
            EXPECT_EQ(source.packId, PackA.id);
        }
    }
    EXPECT_EQ(sharedSources, 1);

    // Further brackets do not read or report it again.
    ProgressReporter silent;
    // Setting the order to what it already is opens another change bracket without moving any
    // winner.
    library->setPackOrder(library->packOrder(), silent, nullptr);
    const std::string text = log.text();
    const std::string failure = "The following fixtures failed to load and will not be available";
    const auto first = text.find(failure);
    ASSERT_NE(first, std::string::npos) << text;
    // The search resumes one character after the first hit, so a second report anywhere later in
    // the log would be found.
    EXPECT_EQ(text.find(failure, first + 1), std::string::npos) << text;
    // The report names the template as B calls it, a name that cannot come from the broken file,
    // which holds just a cut-off tag.
    EXPECT_NE(text.find(templateName("B", Shared).toStdString()), std::string::npos) << text;

    // With the failed source gone, a preference for the other pack reloads the key from it.
    library->setPackPreference({OnlyA}, PackA.id, silent);
    // Ranking A above B makes A the winner of the shared key, and its intact file is read. The
    // earlier failure does not block the key for good.
    library->setPackOrder({PackA.id, PackB.id}, silent, nullptr);
    EXPECT_EQ(servedName(*library, Shared), templateName("A", Shared));
}

TEST(FixtureLibraryTest, ProjectTemplatesServeTheKeysNoPackProvides)
{
    LibraryFolders folders;
    folders.install(PackA);
    auto library = folders.loadedLibrary();
    ProgressReporter silent;
    const FixTemplateKey projectOnly = makerKey(40);
    FixtureTemplate own = panelTemplate(projectOnly, QStringLiteral("Project panel"));
    // This copy uses a key that the installed pack A also provides, while the other template's key
    // has no provider among the packs.
    FixtureTemplate shadow = panelTemplate(OnlyA, QStringLiteral("Project copy of A"));
    library->addProjectTemplates({own, shadow}, silent);

    EXPECT_EQ(library->sourcePackOf(projectOnly), ProjectFixPack::projectPackId());
    EXPECT_EQ(servedName(*library, projectOnly), QStringLiteral("Project panel"));
    // An installed pack wins over the project's copy.
    EXPECT_EQ(servedName(*library, OnlyA), templateName("A", OnlyA));
    // The project pack is not counted among the installed packs, yet it can be found by its id,
    // and the address shows that it is the library's own object.
    EXPECT_FALSE(library->hasPack(ProjectFixPack::projectPackId()));
    EXPECT_EQ(library->findPack(ProjectFixPack::projectPackId()), &library->projectPack());

    // A changed template is read again; the served pointer stays.
    const FixtureTemplate *served = library->findFixtureTemplate(projectOnly);
    own.name = QStringLiteral("Project panel, edited");
    library->updateProjectTemplates({}, {}, {own});
    EXPECT_EQ(library->findFixtureTemplate(projectOnly), served);
    EXPECT_EQ(served->name, QStringLiteral("Project panel, edited"));

    // The project's templates survive a reload of the packs.
    library->loadLibrary(silent, nullptr);
    EXPECT_EQ(servedName(*library, projectOnly), QStringLiteral("Project panel, edited"));

    // Clearing removes the key that just the project provided. OnlyA was served by the installed
    // pack throughout and does not change.
    library->clearProjectTemplates(silent);
    EXPECT_EQ(library->findFixtureTemplate(projectOnly), nullptr);
    EXPECT_EQ(servedName(*library, OnlyA), templateName("A", OnlyA));
}

TEST(FixtureLibraryTest, InstanceIsNullUntilRegisteredAndASecondRegistrationIsFatal)
{
    // This needs a process in which nothing has registered an instance yet, which is why the
    // registration below must not happen in this process.
    EXPECT_EQ(FixtureLibrary::instance(), nullptr);
    EXPECT_FALSE(FixtureLibrary::hasAnyFixture());
    // In this style the child runs the test program afresh instead of continuing from a bare fork,
    // which is unreliable once threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The block runs in the child, so its registration never reaches this process. If the first
    // registration did not take, exit(3) ends the child without the expected text, and the test
    // fails instead of passing on the wrong death. The libraries are released from their owners
    // because the instance is set from a raw pointer.
    EXPECT_DEATH(
        {
            LibraryFolders folders;
            folders.install(PackA);
            auto first = folders.loadedLibrary();
            DiskFixtureLibrary *registered = first.release();
            FixtureLibrary::setInstance(registered);
            if (FixtureLibrary::instance() != registered || !FixtureLibrary::hasAnyFixture())
                std::exit(3);
            FixtureLibrary::setInstance(folders.library().release());
        },
        "Error Trap: 'pInstance' is TRUE at line [0-9]+ in file src/fixture_library/fixture_library");
}

} // namespace
} // namespace library_test
