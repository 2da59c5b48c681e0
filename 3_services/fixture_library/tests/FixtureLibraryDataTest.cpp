/*
 * Checks how the fixture library decides which pack supplies a fixture and how it keeps the
 * results. Packs are added to the store with a header, then an order is set or repaired, and order
 * and preferences together name the winning pack of a key. The template cache holds what was
 * loaded from that winner, while the manufacturer container lists the sources of a fixture by
 * asking the store for pack positions. The later tests cover the project's own pack, which lives
 * in memory, and the binary records, which must read back exactly as many bytes as were written.
 */
#include "fixture_library/internals/FixtureLibraryData.h"
#include "fixture_library/internals/FixTemplateCache.h"
#include "fixture_library/internals/FixtureLibraryRecords.h"
#include "fixture_library/internals/ManufacturersCache.h"
#include "fixture_library/internals/ManusContainer.h"

#include "fixture_library/ProjectFixPack.h"
#include "fixture_library/tests/PackManagerFolders.h"

#include "archive/tests/StreamTestSupport.h"
#include "zentavo_objects/ProjectStreamVersion.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pack_test;

namespace {

// Builds a valid id from small numbers. Bytes 6 and 8 carry the version 4 and variant bits of an
// RFC 4122 UUID, and the last byte tells the packs apart. Ids that differ only in the issue are
// issues of the same pack.
FixturePack::Id packId(quint8 uuidByte, quint8 major, quint8 issue = 0)
{
    QByteArray uuid(16, '\0');
    uuid[6] = 0x40;
    uuid[8] = char(0x80);
    uuid[15] = char(uuidByte);
    return FixturePack::Id(QUuid::fromRfc4122(uuid), SoftwareVersion(major, 0, 0), issue);
}

// The versions rise from 1.0 to 3.0, so newest first reads C, B, A. X is not added to any store
// and stands for a pack that is not loaded.
const FixturePack::Id A = packId(1, 1);
const FixturePack::Id B = packId(2, 2);
const FixturePack::Id C = packId(3, 3);
const FixturePack::Id X = packId(9, 9);
// Both keys have manufacturer 0x0100 and family 1; only the product differs, so K1 sorts before
// K2.
const FixTemplateKey K1(1, 1, 0x0100);
const FixTemplateKey K2(2, 1, 0x0100);

// Name and firmware version are derived from the id, so two issues of one version get the same
// name.
FixturePackHeader header(const FixturePack::Id &id, std::set<FixTemplateKey> fixtures, bool builtIn = false)
{
    FixturePackHeader h;
    h.id = id;
    h.name = QStringLiteral("Pack %1").arg(id.softwareVersion().toString(false));
    h.firmwareVersion = id.softwareVersion();
    h.fixtures = std::move(fixtures);
    h.builtIn = builtIn;
    return h;
}

// A store with the given packs added in that order.
FixtureLibraryData storeWith(const std::vector<std::pair<FixturePack::Id, std::set<FixTemplateKey>>> &packs)
{
    FixtureLibraryData data;
    for (const auto &[id, fixtures] : packs)
        data.addPack(id, header(id, fixtures));
    return data;
}

// Turns an order into a short word, so a failed comparison is readable; an id outside the four
// constants shows as a question mark.
std::string orderText(const FixturePackIdVec &order)
{
    std::string text;
    for (const FixturePack::Id &id : order)
        text += id == A ? "A" : id == B ? "B" : id == C ? "C" : id == X ? "X" : "?";
    return text;
}

TEST(FixtureLibraryDataTest, OrderFixUp)
{
    // With C and A requested, B (2.0) goes in front of A (1.0), the first older pack. In B, X, A
    // the X is dropped, and C then goes in front of B. The order A, A, B has as many entries as
    // there are packs, so a check of the length alone would accept it; the repeat discards the
    // whole request.
    const struct
    {
        const char *name;
        FixturePackIdVec requested;
        const char *expected;
    } cases[] = {
        {"no order file: newest first", {}, "CBA"},
        {"a missing pack lands above the first older one", {C, A}, "CBA"},
        {"an unloaded id is dropped", {B, X, A}, "CBA"},
        {"a matching order is kept", {A, C, B}, "ACB"},
        {"an id named twice: all newest first", {A, A, B}, "CBA"},
        {"only unloaded ids", {X}, "CBA"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FixtureLibraryData data = storeWith({{A, {K1}}, {B, {K1}}, {C, {K1}}});
        data.fixUpPackOrder(c.requested);
        EXPECT_EQ(orderText(data.packOrder()), c.expected);
        // Whatever was requested, the repaired order must fit the loaded packs.
        EXPECT_TRUE(data.orderMatchesPacks(data.packOrder()));
    }
}

TEST(FixtureLibraryDataTest, MovePacks)
{
    const struct
    {
        // Positions in the order: count packs starting at from are moved to the pack at to.
        quint32 from, to, count;
        bool result;
        std::vector<int> expected;
    } cases[] = {
        {5, 1, 2, true, {0, 5, 6, 1, 2, 3, 4, 7}},  {1, 5, 2, true, {0, 3, 4, 5, 1, 2, 6, 7}},
        {2, 4, 3, false, {0, 1, 2, 3, 4, 5, 6, 7}}, // target inside the block
        {3, 3, 5, true, {0, 1, 2, 3, 4, 5, 6, 7}},  {0, 5, 0, true, {0, 1, 2, 3, 4, 5, 6, 7}},
        {8, 1, 1, false, {0, 1, 2, 3, 4, 5, 6, 7}}, {1, 8, 1, false, {0, 1, 2, 3, 4, 5, 6, 7}},
        {6, 1, 3, false, {0, 1, 2, 3, 4, 5, 6, 7}}, // block runs past the end
        {7, 0, 1, true, {7, 0, 1, 2, 3, 4, 5, 6}},  {0, 7, 1, true, {1, 2, 3, 4, 5, 6, 7, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " " << c.to << " " << c.count);
        // A new store per row, since a successful move changes the order for good.
        FixtureLibraryData data;
        FixturePackIdVec ids;
        for (quint8 i = 0; i < 8; ++i)
            ids.push_back(packId(quint8(i + 1), quint8(i + 1)));
        for (const FixturePack::Id &id : ids)
            data.addPack(id, header(id, {}));
        // Adding alone leaves the newest pack in front. Setting the order explicitly puts the
        // packs at positions 0 to 7, so the numbers in the table are both pack and position.
        ASSERT_TRUE(data.setPackOrder(ids, false));
        // Moving up puts the block in front of the target: 5 and 6 land before 1. Moving down puts
        // it behind: 1 and 2 land after 5. A count of 0, or a target equal to the start, succeeds
        // without a change. A block of 3 from position 6 would end at 9 of 8 and is refused, and a
        // refused move leaves the order as it was.
        EXPECT_EQ(data.movePacks(c.from, c.to, c.count), c.result);
        std::vector<int> order;
        // Translates the ids back to their starting positions for the comparison.
        for (const FixturePack::Id &id : data.packOrder())
            order.push_back(int(std::find(ids.begin(), ids.end(), id) - ids.begin()));
        EXPECT_EQ(order, c.expected);
    }
}

TEST(FixtureLibraryDataTest, Winners)
{
    const struct
    {
        const char *name;
        FixturePackIdVec order;
        FixturePackPreferences preferences;
        FixTemplateKey key;
        // Empty when no pack lists the key.
        std::optional<FixturePack::Id> winner;
    } cases[] = {
        {"first of the order listing the key", {C, B, A}, {}, K1, B},
        {"order decides, not the version", {A, C, B}, {}, K1, A},
        {"only one pack lists it", {C, B, A}, {}, K2, A},
        {"preferred pack wins", {C, B, A}, {{K1, A}}, K1, A},
        {"a preferred pack not listing the key still wins", {C, B, A}, {{K1, C}}, K1, C},
        {"a default-id preference is ignored", {C, B, A}, {{K1, FixturePack::Id()}}, K1, B},
        {"a preference for an unloaded pack is dropped", {C, B, A}, {{K1, X}}, K1, B},
        {"no pack lists it", {C, B, A}, {}, FixTemplateKey(9, 9, 9), std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // C lists no fixtures, so it can win only through a preference; A alone lists K2.
        FixtureLibraryData data = storeWith({{A, {K1, K2}}, {B, {K1}}, {C, {}}});
        data.fixUpPackOrder(c.order);
        // A preference counts before the order and is not checked against the pack's fixtures. It
        // is ignored when it holds a default id or names a pack that is not loaded, and the order
        // then decides.
        data.setPreferences(c.preferences);
        EXPECT_EQ(data.winningPackOf(c.key), c.winner);
    }
}

TEST(FixtureLibraryDataTest, OldestPackWinsASharedKeyWhenItWasLoadedFirst)
{
    // Without an order file the newest pack ranks first; the loading order makes no difference.
    FixtureLibraryData data = storeWith({{C, {K1}}, {A, {K1}}, {B, {}}});
    // An empty request ranks the packs by version, which puts C (3.0) ahead although A is in the
    // store as well.
    data.fixUpPackOrder({});
    EXPECT_EQ(data.winningPackOf(K1), C);
    // With the oldest first in the saved order, it wins.
    data.fixUpPackOrder({A, C, B});
    EXPECT_EQ(data.winningPackOf(K1), A);
}

TEST(FixtureLibraryDataTest, OrderNamingAMissingHeaderIsPassedOver)
{
    FixtureLibraryData data = storeWith({{A, {K1}}});
    // With true the order is taken as it is, even though X was never added. The search for a
    // winner must then skip an id without a header instead of stopping there.
    ASSERT_TRUE(data.setPackOrder({X, A}, true));
    EXPECT_EQ(data.winningPackOf(K1), A);
}

TEST(FixtureLibraryDataTest, PacksAndQueries)
{
    FixtureLibraryData data;
    data.addPack(A, header(A, {K1}, true));
    data.addPack(B, header(B, {K1, K2}));
    // Same UUID and version as B but issue 2, so the store must treat it as a pack of its own.
    const FixturePack::Id bIssueC = packId(2, 2, 2);
    data.addPack(bIssueC, header(bIssueC, {K2}));
    EXPECT_EQ(data.builtInPackIds(), FixturePackIdVec({A}));
    EXPECT_TRUE(data.isBuiltInPack(A));
    EXPECT_FALSE(data.isBuiltInPack(X));
    EXPECT_EQ(data.packsContainingFixture(K2), FixturePackIdSet({B, bIssueC}));
    // Compares UUID and version and ignores the issue, so asking with B also finds issue 2.
    EXPECT_EQ(data.issuesOf(B), std::set<quint8>({0, 2}));
    // The title joins the pack name with the version and the issue, counted in letters from A:
    // issue 2 is C.
    EXPECT_EQ(data.packTitle(bIssueC), QStringLiteral("Pack 2.0: 2.0 Issue C"));
    EXPECT_FALSE(data.packTitle(X));
    // The newest pack comes first without an explicit order, and among equal versions the higher
    // issue ranks above the lower, so A is last of the three.
    EXPECT_EQ(data.indexOfPack(A), 2u);
    EXPECT_FALSE(data.indexOfPack(X));
    EXPECT_EQ(data.packIdAt(0), bIssueC);
    EXPECT_FALSE(data.packIdAt(3));
    // With false an order must name each loaded pack exactly once. The first attempt leaves out a
    // pack; the second has the right length but repeats A.
    EXPECT_FALSE(data.setPackOrder({A, B}, false));
    EXPECT_FALSE(data.setPackOrder({A, A, B}, false));
    EXPECT_TRUE(data.setPackOrder({A, bIssueC, B}, false));

    data.setPreference(K1, B);
    data.setPreference(K2, A);
    // Forces B into the order twice, so that the removal below has to clear both places and not
    // just the first.
    ASSERT_TRUE(data.setPackOrder({A, B, bIssueC, B}, true));
    data.removePack(B);
    EXPECT_EQ(data.packOrder(), FixturePackIdVec({A, bIssueC}));
    // Removing B also takes the preference that names it; the one for A stays, although A does not
    // list K2.
    EXPECT_EQ(data.preferences(), (FixturePackPreferences{{K2, A}}));
    EXPECT_EQ(data.findPack(B), nullptr);
}

// A pack that exists only as a listing, without files behind it, for tests that need keys and
// names but no template contents.
FixturePack listingPack(const FixturePack::Id &id, const std::vector<FixTemplateKey> &keys,
                        const ManufacturerNames &names = {})
{
    FixturePack pack;
    pack.id = id;
    for (const FixTemplateKey &key : keys) {
        FixturePack::FixtureEntry entry;
        entry.key = key;
        entry.name = QStringLiteral("Panel %1").arg(key.productId);
        pack.fixtures[key] = entry;
    }
    // Names the pack brings for its manufacturers; empty by default, so the name has to come from
    // elsewhere.
    pack.manufacturers = names;
    return pack;
}

TEST(FixTemplateCacheTest, BuiltInTemplateAndOwnManufacturerKeys)
{
    FixTemplateCache cache;
    // The built-in template belongs to no pack, which is why its entry carries a default winning
    // id.
    cache.ensureBuiltInTemplate();
    const FixtureTemplate *box = cache.fixtureTemplate(FixTemplateKey(255, 255, 812));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->name, QStringLiteral("Sorel"));
    EXPECT_EQ(box->shortName, QStringLiteral("Sorel"));
    EXPECT_EQ(box->fixtureClass, FixtureClass::DistributionUnit);
    EXPECT_EQ(cache.entries().at(FixTemplateCache::BuiltInKey).winningPackId, FixturePack::Id());
    // A second call must not add another entry.
    cache.ensureBuiltInTemplate();
    EXPECT_EQ(cache.size(), 1u);

    FixturePack pack = listingPack(A, {FixTemplateKey(1, 7, 812)});
    cache.loadWinningTemplate(FixTemplateKey(1, 7, 812), A, pack, true);
    EXPECT_EQ(cache.fixtureTemplate(FixTemplateKey(1, 7, 812)), nullptr);
}

// The test packs' panel types are of manufacturer 812, which fixtureTemplate answers only for
// the distribution box: these tests look at the entry itself.
const FixtureTemplate *loadedTemplate(const FixTemplateCache &cache, const FixTemplateKey &key)
{
    const auto it = cache.entries().find(key);
    return it != cache.entries().end() && it->second.loaded ? it->second.fixtureTemplate.get() : nullptr;
}

TEST(FixTemplateCacheTest, WinningTemplatesFromAPackDirectory)
{
    QTemporaryDir folder;
    ASSERT_TRUE(writePackDirectory(folder.path()));
    FixturePack pack;
    ProgressReporter progress;
    // The definition files are read later from this folder, so it has to outlive the loads made
    // through the pack.
    ASSERT_TRUE(pack.load(folder.path(), progress, nullptr));

    FixTemplateCache cache;
    // Not the winner: a blank entry, nothing handed out.
    EXPECT_FALSE(cache.loadWinningTemplate(PanelKey, pack.id, pack, false));
    EXPECT_EQ(loadedTemplate(cache, PanelKey), nullptr);
    EXPECT_FALSE(cache.isWinningPack(PanelKey, pack.id));

    // The result is an optional text naming the fixture that failed, so an empty one means there
    // is nothing to report.
    EXPECT_FALSE(cache.loadWinningTemplate(PanelKey, pack.id, pack, true));
    ASSERT_NE(loadedTemplate(cache, PanelKey), nullptr);
    EXPECT_EQ(loadedTemplate(cache, PanelKey)->name, QStringLiteral("Panel A"));
    EXPECT_TRUE(cache.isWinningPack(PanelKey, pack.id));

    // A winner that won already is not read again: its file can go.
    ASSERT_TRUE(QFile::remove(folder.filePath(fixTemplateFileName(PanelKey, FileType::FixtureDefinition))));
    EXPECT_FALSE(cache.loadWinningTemplate(PanelKey, pack.id, pack, true));
    EXPECT_NE(loadedTemplate(cache, PanelKey), nullptr);

    // A copy holds its own template.
    const FixTemplateCache copy = cache;
    // Copying the cache clones the templates. With a shared template, a change or drop in one
    // cache would reach the other.
    EXPECT_NE(loadedTemplate(copy, PanelKey), loadedTemplate(cache, PanelKey));

    cache.dropTemplate(PanelKey, A); // not the winner: nothing changes
    EXPECT_NE(loadedTemplate(cache, PanelKey), nullptr);
    // Only the winner may drop the template; the call above with another pack's id has to be
    // harmless.
    cache.dropTemplate(PanelKey, pack.id);
    EXPECT_EQ(loadedTemplate(cache, PanelKey), nullptr);
}

// A failed read is reported once and hands out no template.
TEST(FixTemplateCacheTest, FailedLoadGivesNoTemplate)
{
    QTemporaryDir folder;
    ASSERT_TRUE(writePackDirectory(folder.path()));
    // Spoils one definition after the folder is complete. The pack still loads below, so the
    // damage only shows when the cache reads that template.
    ASSERT_TRUE(writeBytes(folder.filePath(fixTemplateFileName(OtherPanelKey, FileType::FixtureDefinition)),
                           "<FixtureTemplate><broken"));
    FixturePack pack;
    ProgressReporter progress;
    ASSERT_TRUE(pack.load(folder.path(), progress, nullptr));
    FixTemplateCache cache;
    // On failure the result is the name from the pack's listing, fit for a message.
    EXPECT_EQ(cache.loadWinningTemplate(OtherPanelKey, pack.id, pack, true), QStringLiteral("Panel B"));
    EXPECT_EQ(loadedTemplate(cache, OtherPanelKey), nullptr);
    // The pack is recorded as winner despite the failure. That is what stops the next call from
    // trying the file again and reporting it a second time.
    EXPECT_TRUE(cache.isWinningPack(OtherPanelKey, pack.id));
    EXPECT_FALSE(cache.loadWinningTemplate(OtherPanelKey, pack.id, pack, true));
    FixTemplateKey unlisted(5, 5, 5);
    // A key the pack does not list has no name to report, so the message gives the key in hex
    // instead.
    EXPECT_EQ(cache.loadWinningTemplate(unlisted, pack.id, pack, true), QStringLiteral("Fixture 0x00050505 not found"));
}

TEST(FixTemplateCacheTest, EraseIfVisitsKeysInOrder)
{
    FixTemplateCache cache;
    cache.ensureBuiltInTemplate();
    FixturePack pack = listingPack(A, {K1, K2});
    // K2 goes in before K1, so the visiting order below cannot come from the order of loading.
    // Passing false still creates an entry, only without a template.
    cache.loadWinningTemplate(K2, A, pack, false);
    cache.loadWinningTemplate(K1, A, pack, false);
    std::vector<FixTemplateKey> visited;
    cache.eraseIf([&](const FixTemplateKey &key) {
        visited.push_back(key);
        // Returning true erases the entry. K1 and K2 go while the walk is under way, yet the
        // built-in key after them must still be visited, and it is the one that remains.
        return key.manufacturerId == 0x0100;
    });
    EXPECT_EQ(visited, (std::vector<FixTemplateKey>{K1, K2, FixTemplateCache::BuiltInKey}));
    EXPECT_EQ(cache.size(), 1u);
}

TEST(ManusContainerTest, NamesFromPacksAndTheSystemTable)
{
    const FixTemplateKey key123(1, 1, 0x0123);
    ManufacturersCache system;
    ManusContainer withSystemName;
    ASSERT_TRUE(system.add(0x0123, QStringLiteral("System Name")));
    // The pack brings no name of its own, so the one from the system table is used.
    withSystemName.addPackFixtures(listingPack(A, {key123}), system);
    EXPECT_EQ(withSystemName.nameOf(0x0123), QStringLiteral("System Name"));

    ManufacturersCache empty;
    ManusContainer manus;
    manus.addPackFixtures(listingPack(A, {key123}), empty);
    // The entry holds a placeholder with the id in four hex digits, but nameOf answers nothing for
    // it, so callers can tell an unknown name from a real one.
    EXPECT_EQ(manus.find(0x0123)->name, QStringLiteral("Unknown (0x0123)"));
    EXPECT_FALSE(manus.nameOf(0x0123));
    ManufacturerNames named;
    named.insert(ManufacturerNames::value_type(0x0123, QStringLiteral("Acme")));
    manus.addPackFixtures(listingPack(B, {key123}, named), empty);
    // A real name from a later pack replaces the placeholder.
    EXPECT_EQ(manus.nameOf(0x0123), QStringLiteral("Acme"));
    ManufacturerNames other;
    other.insert(ManufacturerNames::value_type(0x0123, QStringLiteral("Other")));
    manus.addPackFixtures(listingPack(C, {key123}, other), empty);
    // Once there is a real name, a different one from a further pack does not displace it, even
    // though that pack is newer.
    EXPECT_EQ(manus.nameOf(0x0123), QStringLiteral("Acme"));
}

TEST(ManusContainerTest, SourcesFollowThePackOrder)
{
    FixtureLibraryData data = storeWith({{A, {K1}}, {B, {K1}}, {C, {K1, K2}}});
    data.fixUpPackOrder({});
    ManufacturersCache system;
    ManusContainer manus;
    // The container knows no pack order of its own and asks this function for positions. It
    // captures the store by reference, so the store must live as long as the container uses it.
    manus.setPackPositions(
        [&data](const FixturePack::Id &id) { return data.indexOfPack(id).value_or(ManusContainer::NotInOrder); });
    for (const FixturePack::Id &id : {A, B, C})
        manus.addPackFixtures(listingPack(id, id == C ? std::vector{K1, K2} : std::vector{K1}), system);
    // Writes each source as pack letter and product number, so C1 is K1 from pack C.
    const auto sourceText = [&manus] {
        std::string text;
        for (const auto &source : manus.find(0x0100)->sources)
            text += (source.packId == A ? "A" : source.packId == B ? "B" : "C") + std::to_string(source.key.productId);
        return text;
    };
    // Sources are sorted by key first and by pack position within a key. That is why C2 stands
    // last although C is the first pack, and why adding A, B, C still gives C1 B1 A1.
    EXPECT_EQ(sourceText(), "C1B1A1C2");
    // Takes A from the last place to the front, giving A, C, B.
    ASSERT_TRUE(data.movePacks(2, 0, 1));
    // The store does not tell the container about the move; without this call the sources would
    // keep their former order.
    manus.reorderSources();
    EXPECT_EQ(sourceText(), "A1C1B1C2");
    // Removes one key of one pack, leaving C as the source of K2; removing the pack's sources
    // below takes that one as well.
    manus.removeSource(K1, C);
    EXPECT_EQ(sourceText(), "A1B1C2");
    manus.removePackSources(C);
    EXPECT_EQ(sourceText(), "A1B1");
}

TEST(ManusContainerTest, RowsAndDuplicates)
{
    ManufacturersCache system;
    ManusContainer manus;
    // Same product and family but three manufacturers, so the container gets three rows.
    const FixTemplateKey first(1, 1, 0x0001), second(1, 1, 0x0002), third(1, 1, 0x0003);
    manus.addPackFixtures(listingPack(A, {first, second, third}), system);
    EXPECT_EQ(manus.rowOf(0x0003), 2u);
    // This was the manufacturer's only source, so its row disappears and the one below moves up
    // from 2 to 1.
    manus.removeSource(second, A);
    EXPECT_EQ(manus.count(), 2u);
    EXPECT_EQ(manus.rowOf(0x0002), ManusContainer::NoRow);
    EXPECT_EQ(manus.rowOf(0x0003), 1u);
    // Two packs outside the order listing one key: the first source stays.
    manus.addPackFixtures(listingPack(B, {first}), system);
    // No position function is set here, so neither pack has a place that would rank it above the
    // other, and the second is not added.
    EXPECT_EQ(manus.find(0x0001)->sources.size(), 1u);
    EXPECT_EQ(manus.find(0x0001)->sources[0].packId, A);
    // The pack does not list this key, so there is nothing to add.
    EXPECT_FALSE(manus.addPackFixture(listingPack(B, {first}), second, system));
}

TEST(ManufacturersCacheTest, LoadsTheSystemFileAndKeepsBothSidesUnique)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("manufacturers.xml"));
    ManufacturersCache cache;
    // The file does not exist yet; that gives false and nothing worse.
    EXPECT_FALSE(cache.loadFromFile(path));
    ASSERT_TRUE(writeBytes(path,
                           "<?xml version=\"1.0\"?><?StreamVersion 60?><Manufacturers>"
                           "<Manufacturer Id=\"0x0005\"><Name>Same</Name></Manufacturer>"
                           "<Manufacturer Id=\"0x0006\"><Name>Same</Name></Manufacturer>"
                           "<Manufacturer Id=\"0x0007\"><Name>Seven</Name></Manufacturer>"
                           "</Manufacturers>"));
    // Id 6 repeats a name that id 5 already holds and is skipped, but loading carries on to id 7
    // and still counts as a success.
    EXPECT_TRUE(cache.loadFromFile(path));
    EXPECT_EQ(cache.nameOf(5), QStringLiteral("Same"));
    EXPECT_FALSE(cache.nameOf(6));
    EXPECT_EQ(cache.nameOf(7), QStringLiteral("Seven"));
}

} // namespace

namespace {

TEST(ProjectFixPackTest, MirrorsTheProjectTemplates)
{
    ProjectFixPack pack;
    // The project pack has a fixed id, so it can be recognised without loading anything; its
    // version is 0.0 and its issue is A.
    EXPECT_EQ(pack.id.toString(), QStringLiteral("{50505050-4040-3030-2020-101010101010}_0.0_Issue_A"));
    EXPECT_TRUE(FixturePackManager::isValidId(pack.id));
    EXPECT_EQ(pack.name, QStringLiteral("Local Project"));

    FixtureTemplate panel = panelTemplate(PanelKey, QStringLiteral("First"));
    panel.revision = 3;
    panel.note = QStringLiteral("note");
    pack.addTemplate(panel);
    // Same key with a new name: adding it again replaces the first template instead of putting a
    // second one beside it.
    panel.name = QStringLiteral("Second");
    pack.addTemplate(panel);
    ASSERT_EQ(pack.fixtures.size(), 1u);
    EXPECT_EQ(pack.fixtures.at(PanelKey).name, QStringLiteral("Second"));
    // The listing entry is filled from the template, with the template's note becoming the release
    // note.
    EXPECT_EQ(pack.fixtures.at(PanelKey).revision, 3);
    EXPECT_EQ(pack.fixtures.at(PanelKey).releaseNote, QStringLiteral("note"));
    EXPECT_EQ(pack.templates().size(), 1u);

    FixtureTemplate loaded;
    // No folder is involved; the template comes from those added above.
    EXPECT_TRUE(pack.loadFixtureTemplate(PanelKey, loaded, 2));
    EXPECT_EQ(loaded.name, QStringLiteral("Second"));
    // Filled beforehand to show that a failed load leaves the caller's template untouched.
    FixtureTemplate untouched = panelTemplate(OtherPanelKey, QStringLiteral("Mine"));
    EXPECT_FALSE(pack.loadFixtureTemplate(OtherPanelKey, untouched, 2));
    EXPECT_EQ(untouched.name, QStringLiteral("Mine"));

    pack.removeTemplate(untouched); // absent: nothing changes
    EXPECT_EQ(pack.fixtures.size(), 1u);
    pack.clear();
    EXPECT_TRUE(pack.fixtures.empty());
    EXPECT_TRUE(pack.templates().empty());
    // Clearing removes the contents but not the identity of the pack.
    EXPECT_EQ(pack.id, ProjectFixPack::projectPackId());
}

} // namespace

namespace {

// Writes a value at the project stream version and reads it into a default-constructed one at the
// same version.
template<class T> T recordRoundTrip(const T &value)
{
    const QByteArray bytes = archive_test::writtenBytes([&](OutStream &out) { out << value; }, ProjectStreamVersion);
    archive_test::BytesInStream in(bytes, ProjectStreamVersion);
    T read;
    in.stream() >> read;
    // A reader that stops short or runs on would shift whatever follows it in a stream, which
    // comparing the fields alone would not show.
    EXPECT_EQ(in.stream().bytesLeft(), 0u);
    return read;
}

TEST(FixtureLibraryRecordsTest, RecordsReadBackAsWritten)
{
    FixturePack pack = packRecord();
    pack.builtIn = true;
    const FixturePackHeader written(pack, FixturePack::PlainBundle);
    EXPECT_EQ(written.bundleFileName, pack.bundleFileName(false, false));
    EXPECT_EQ(written.fixtures, (std::set<FixTemplateKey>{PanelKey, OtherPanelKey}));
    FixturePackHeader unknownType = written;
    // The release type travels as one byte, so -1 comes back as 255.
    unknownType.releaseType = -1;
    const FixturePackHeader read = recordRoundTrip(unknownType);
    EXPECT_EQ(read.id, written.id);
    EXPECT_EQ(read.name, written.name);
    EXPECT_EQ(read.releaseType, 255);
    EXPECT_EQ(read.bundleFormat, FixturePack::PlainBundle);
    EXPECT_EQ(read.bundleFileName, written.bundleFileName);
    EXPECT_TRUE(read.builtIn);
    EXPECT_EQ(read.firmwareVersion, SoftwareVersion(3, 7, 1));
    EXPECT_EQ(read.creationDate, written.creationDate);
    EXPECT_EQ(read.creationOrganisation, QStringLiteral("Bench"));
    EXPECT_EQ(read.fixtures, written.fixtures);

    // The record flattens a manufacturer and one of its sources into a single row, so the entry's
    // own list of sources can stay empty.
    ManusContainer::ManuEntry manufacturer{0x032C, QStringLiteral("Corvane"), {}};
    const ManuSourceRecord source(manufacturer, {PanelKey, pack.id, pack.fixtures.at(PanelKey)});
    const ManuSourceRecord sourceRead = recordRoundTrip(source);
    EXPECT_EQ(sourceRead.manufacturerId, 0x032C);
    EXPECT_EQ(sourceRead.manufacturerName, QStringLiteral("Corvane"));
    EXPECT_EQ(sourceRead.key, PanelKey);
    EXPECT_EQ(sourceRead.packId, pack.id);
    EXPECT_EQ(sourceRead.entry.name, QStringLiteral("Panel A"));

    // Ids 5 and 6 with one name read back as the pair of 5 only.
    const QByteArray names = archive_test::writtenBytes(
        [](OutStream &out) {
            // The layout is a count followed by id and name pairs. The reader has to consume the
            // second pair even though it then discards it.
            out << quint32(2) << quint32(5) << QStringLiteral("Same") << quint32(6) << QStringLiteral("Same");
        },
        ProjectStreamVersion);
    archive_test::BytesInStream in(names, ProjectStreamVersion);
    ManufacturersCache cache;
    in.stream() >> cache;
    // Reading keeps ids and names unique on both sides, the same rule as when loading from the
    // system file.
    EXPECT_EQ(cache.names().size(), 1u);
    EXPECT_EQ(cache.nameOf(5), QStringLiteral("Same"));
    const ManufacturersCache again = recordRoundTrip(cache);
    EXPECT_EQ(again.nameOf(5), QStringLiteral("Same"));
}

TEST(FixtureLibraryRecordsTest, CacheEntriesCarryTheirTemplate)
{
    FixTemplateCache::Entry entry;
    entry.winningPackId = packRecord().id;
    *entry.fixtureTemplate = panelTemplate(PanelKey, QStringLiteral("Panel A"));
    const QByteArray bytes =
        archive_test::writtenBytes([&](OutStream &out) { writeCacheEntry(out, entry); }, ProjectStreamVersion);
    archive_test::BytesInStream in(bytes, ProjectStreamVersion);
    FixTemplateCache::Entry read;
    readCacheEntry(in.stream(), read);
    EXPECT_EQ(read.winningPackId, entry.winningPackId);
    ASSERT_TRUE(read.fixtureTemplate);
    EXPECT_EQ(read.fixtureTemplate->name, QStringLiteral("Panel A"));
    // The test never sets this flag on the entry it writes; a record with a template reads back as
    // loaded.
    EXPECT_TRUE(read.loaded);

    // An entry whose template was dropped travels as a blank one that is not handed out.
    FixTemplateCache::Entry dropped;
    // A new entry comes with a template, so it has to be taken away to get the dropped state.
    dropped.fixtureTemplate.reset();
    const QByteArray droppedBytes =
        archive_test::writtenBytes([&](OutStream &out) { writeCacheEntry(out, dropped); }, ProjectStreamVersion);
    archive_test::BytesInStream droppedIn(droppedBytes, ProjectStreamVersion);
    FixTemplateCache::Entry droppedRead;
    readCacheEntry(droppedIn.stream(), droppedRead);
    EXPECT_FALSE(droppedRead.loaded);
}

} // namespace
