// The Calvio profile models over the profiles of a small database and a library of two known
// fixture types: the profile table and its columns, the tree of profiled types with its counts,
// the key filter, and the changes of the profile array as the application hands them over. Every
// model under test has a QAbstractItemModelTester attached.

#include "CalvioTesting.h"

#include "widgets/calvio/AvailableProfiles.h"
#include "widgets/calvio/FixTemplateKeyFilter.h"
#include "widgets/calvio/ProfiledTypes.h"

#include "archive/Archive.h"
#include "archive/DatabaseSettings.h"
#include "archive/EditTransaction.h"
#include "fixture_library/DiskFixtureLibrary.h"
#include "fixture_library/FixtureLibraryRoles.h"
#include "fixture_library/internals/FixTemplateCache.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/ProjectStreamVersion.h"
#include "zentavo_objects/TypeRegistry.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Calvio::CachedProfile;
using Calvio::Models::AvailableProfiles;
using Calvio::Models::FixTemplateKeyFilter;
using Calvio::Models::fixTemplateKeyValue;
using Calvio::Models::ProfiledTypes;

// Feeds the Calvio table, tree and filter models with profiles committed to a throwaway archive
// and compares their rows, counts and signals. Models built after a commit read the profile array
// in their constructors; models built before it learn of changes through applyChanges(), to which
// the tests pass hand-made change sets, since a commit alone does not reach them. Type names and
// modes come from the fixture library, whose later changes arrive through its endChangeFixtures
// signal. The filter sits on top of the table and selects rows by the packed 32-bit form of a
// FixTemplateKey.
constexpr quint16 AcmeId = 0x2A;
constexpr quint16 BoltId = 0x2B;
// The arguments are product, family and manufacturer, so TileKey packs to 0x002A0201 and StripKey
// to 0x002A0203. The three Acme keys share family 2, so they differ in the product alone.
const FixTemplateKey TileKey(1, 2, AcmeId); // modes 1 "Full", 2 "Half", 3 "Eco"
const FixTemplateKey StripKey(3, 2, AcmeId); // mode 7 "Only"
const FixTemplateKey BarKey(1, 1, BoltId); // no template
const FixTemplateKey OtherTileKey(2, 2, AcmeId); // no template, same family as TileKey

using ProfilePtr = std::shared_ptr<const CachedProfile>;
using Changes = Archive::ArrayChange<CachedProfile>;

// Fatal mode ends the test program at the first breach of the model contract. The caller must hold
// the returned tester for as long as the model is to be watched.
std::unique_ptr<QAbstractItemModelTester> testerOf(QAbstractItemModel *model)
{
    return std::make_unique<QAbstractItemModelTester>(model, QAbstractItemModelTester::FailureReportingMode::Fatal);
}

OperatingModeEntry calvioMode(quint8 id, const QString &name)
{
    OperatingModeEntry mode;
    mode.id = id;
    mode.names = NameSet(name);
    return mode;
}

// A library in a temporary folder whose manufacturer names the test gives.
class CalvioTestLibrary : public DiskFixtureLibrary
{
public:
    using DiskFixtureLibrary::DiskFixtureLibrary;
    using FixtureLibrary::loadManufacturerNames;
};

// Gives each test a fresh database and library. TileKey and StripKey get a type with modes, while
// BarKey and OtherTileKey stay unknown to the library, so the fallback texts can be tested with
// them.
class CalvioModelsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Created before the first assertion: when an assertion in SetUp() fails, the test body is
        // skipped but TearDown() still runs and needs this id.
        databaseId = calvio_testing::createProfileDatabase(QStringLiteral("calvio-models"));

        QFile names(folder.filePath(QStringLiteral("manufacturers.xml")));
        ASSERT_TRUE(names.open(QIODevice::WriteOnly));
        // The ids match AcmeId and BoltId. Bolt has a manufacturer name although none of its types
        // is known, so the tree can show "Bolt" above an unknown type.
        names.write("<Manufacturers><Manufacturer Id='0x2A'><Name>Acme</Name></Manufacturer>"
                    "<Manufacturer Id='0x2B'><Name>Bolt</Name></Manufacturer></Manufacturers>");
        // Closing writes out the buffered bytes; the library opens the file by name on the next
        // line and could otherwise find it incomplete.
        names.close();
        ASSERT_TRUE(library.loadManufacturerNames(names.fileName()));
        setType(TileKey, QStringLiteral("Tile 500"),
                {calvioMode(1, QStringLiteral("Full")), calvioMode(2, QStringLiteral("Half")),
                 calvioMode(3, QStringLiteral("Eco"))});
        setType(StripKey, QStringLiteral("Strip"), {calvioMode(7, QStringLiteral("Only"))});
    }
    void TearDown() override { Archive::destroyDatabase(databaseId); }

    // Calling it again for a known key replaces that type. The test that does so emits
    // endChangeFixtures itself afterwards to let the models know.
    void setType(const FixTemplateKey &key, const QString &name, std::vector<OperatingModeEntry> modes)
    {
        calvio_testing::addFixtureType(library, key, name, std::move(modes));
    }

    // Adds a committed profile and answers it as the change set of its commit would hold it.
    ProfilePtr addProfile(const QString &name, const FixTemplateKey &key, std::map<quint8, QString> modes = {})
    {
        auto profile = std::make_unique<CachedProfile>();
        profile->metadata.name = name;
        profile->metadata.identity = key;
        profile->metadata.softwareVersion = SoftwareVersion(2, 1, 0);
        profile->metadata.firmwareVersion = SoftwareVersion(4, 3, 0);
        profile->metadata.firmwareRevision = 12;
        profile->metadata.note = name + QStringLiteral(" notes");
        profile->metadata.operatingModes = std::move(modes);
        // A fixed time in UTC keeps the date column's expected value independent of the machine's
        // clock and time zone.
        profile->metadata.timestamp = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::UTC);
        return commitProfile(std::move(profile));
    }
    // Takes ownership of the profile and moves it into the archive, then reads the stored object
    // back by the id that addObject() filled in. The shared pointer returned keeps the profile
    // alive after its removal from the array, which the removal tests need for their change sets.
    ProfilePtr commitProfile(std::unique_ptr<CachedProfile> profile)
    {
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::EditTransaction transaction;
        Archive::addObject(Calvio::CachedProfilesArrayId, id, Archive::ObjectPtr(std::move(profile)));
        transaction.commit();
        return Archive::getObject(Calvio::CachedProfilesArrayId, id).shareAs<CachedProfile>();
    }
    // Looks the object up again by id inside the transaction instead of using the caller's
    // pointer, which stays usable afterwards. Models are not told; the test passes the removal on
    // through applyChanges().
    void removeProfile(const ProfilePtr &profile)
    {
        Archive::EditTransaction transaction;
        Archive::removeObject(Calvio::CachedProfilesArrayId,
                              Archive::getObject(Calvio::CachedProfilesArrayId, profile->id()));
        transaction.commit();
    }

    // Reads through index() and data() of the abstract interface, so it works for the table as
    // well as for the filter on top of it.
    static QStringList column(const QAbstractItemModel &model, int column, int role = Qt::DisplayRole)
    {
        QStringList texts;
        for (int row = 0; row < model.rowCount(); ++row)
            texts << model.index(row, column).data(role).toString();
        return texts;
    }
    // "Manufacturer: type (count), ..." per manufacturer row.
    static QStringList tree(const ProfiledTypes &model)
    {
        // Reads the row structures directly rather than through model indexes, because the profile
        // counts are to be checked along with the names.
        QStringList rows;
        for (const ProfiledTypes::ManufacturerRow &manufacturer : model.manufacturers()) {
            QStringList types;
            for (const ProfiledTypes::TypeRow &type : manufacturer.types)
                types << QStringLiteral("%1 (%2)").arg(type.name).arg(type.profileCount);
            rows << manufacturer.name + QStringLiteral(": ") + types.join(QStringLiteral(", "));
        }
        return rows;
    }

    // Must stay declared before the library: the library's initializer uses its path, and reverse
    // destruction removes the folder only after the library is gone.
    QTemporaryDir folder;
    CalvioTestLibrary library{folder.path(), folder.path(), 2, [] {}};
    Archive::DatabaseId databaseId = Archive::INVALID_ID;
};

TEST_F(CalvioModelsTest, ColumnsShowTheProfileAndTheModesOfItsTypeThatItMisses)
{
    addProfile(QStringLiteral("partial"), TileKey, {{3, QStringLiteral("x")}, {9, QStringLiteral("y")}});
    addProfile(QStringLiteral("none"), TileKey);
    addProfile(QStringLiteral("all"), StripKey, {{7, QStringLiteral("x")}});
    addProfile(QStringLiteral("unknown"), BarKey, {{1, QStringLiteral("x")}});

    AvailableProfiles model(&library);
    const auto tester = testerOf(&model);
    ASSERT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.columnCount(), 6);
    EXPECT_EQ(column(model, 0), (QStringList{"partial", "none", "all", "unknown"}));
    EXPECT_EQ(model.index(0, 1).data().toDateTime(), QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::UTC));
    EXPECT_EQ(column(model, 2), (QStringList{"Tile 500", "Tile 500", "Strip", library.fixtureName(BarKey)}));
    EXPECT_TRUE(library.fixtureName(BarKey).startsWith(QStringLiteral("Unknown")));
    EXPECT_EQ(column(model, 3), (QStringList{"2.1 4.3 r12", "2.1 4.3 r12", "2.1 4.3 r12", "2.1 4.3 r12"}));
    // A mode is missing when the type has it and the profile does not. "partial" holds 3 and 9 of
    // a type with 1, 2 and 3, so 1 "Full" and 2 "Half" are missing, and the foreign mode 9 is
    // ignored. "none" lacks all three, "all" has the one mode of Strip and gives an empty text,
    // and a type without a template cannot be compared and gives "Unknown".
    EXPECT_EQ(column(model, 4), (QStringList{"Full, Half", "Full, Half, Eco", "", "Unknown"}));
    EXPECT_EQ(column(model, 5), (QStringList{"partial notes", "none notes", "all notes", "unknown notes"}));

    // The tool tip is the notes' alone; other roles and indexes give nothing.
    EXPECT_EQ(model.index(0, 5).data(Qt::ToolTipRole).toString(), QStringLiteral("partial notes"));
    for (int c = 0; c < 5; ++c)
        EXPECT_FALSE(model.index(0, c).data(Qt::ToolTipRole).isValid()) << c;
    EXPECT_FALSE(model.index(0, 0).data(Qt::EditRole).isValid());
    EXPECT_FALSE(model.data(QModelIndex()).isValid());
    EXPECT_EQ(model.profileAt(model.index(3, 0))->metadata.name, QStringLiteral("unknown"));
    // Row 4 is one past the last of four rows, so index() gives an invalid index, which must yield
    // null rather than a stray entry.
    EXPECT_EQ(model.profileAt(model.index(4, 0)), nullptr);
    EXPECT_EQ(model.entryAt(QModelIndex()), nullptr);

    QStringList titles;
    for (int c = 0; c < 6; ++c)
        titles << model.headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(
        titles,
        (QStringList{"Name", "Creation date", "Fixture Type", "Firmware version", "Missing operating modes", "Notes"}));
    EXPECT_FALSE(model.headerData(0, Qt::Vertical).isValid());
    EXPECT_FALSE(model.headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());
    EXPECT_FALSE(model.headerData(6, Qt::Horizontal).isValid());
}

TEST_F(CalvioModelsTest, VersionTextsUseTheShortFormOfEachVersion)
{
    // A patch number of 0 is dropped, so 2.1.0 reads "2.1" and 2.1.5 stays whole, but a minor
    // number of 0 is kept, as in "10.0". The revision 0xFFFF must read 65535, which a signed
    // 16-bit conversion would turn into -1.
    const struct
    {
        SoftwareVersion version;
        SoftwareVersion firmware;
        quint16 revision;
        const char *text;
    } cases[] = {
        {SoftwareVersion(2, 1, 0), SoftwareVersion(4, 3, 0), 12, "2.1 4.3 r12"},
        {SoftwareVersion(2, 1, 5), SoftwareVersion(10, 0, 0), 0, "2.1.5 10.0 r0"},
        {SoftwareVersion(1, 0, 0), SoftwareVersion(1, 0, 0), 0xFFFF, "1.0 1.0 r65535"},
    };
    for (const auto &c : cases) {
        auto profile = std::make_unique<CachedProfile>();
        profile->metadata.identity = TileKey;
        profile->metadata.softwareVersion = c.version;
        profile->metadata.firmwareVersion = c.firmware;
        profile->metadata.firmwareRevision = c.revision;
        commitProfile(std::move(profile));
    }
    AvailableProfiles model(&library);
    // One expectation covers all cases because the rows follow the order of the commits.
    EXPECT_EQ(column(model, 3), (QStringList{"2.1 4.3 r12", "2.1.5 10.0 r0", "1.0 1.0 r65535"}));
}

TEST_F(CalvioModelsTest, WithoutAProfileArrayBothModelsAreEmpty)
{
    // With no current database there is no profile array for the constructors to read.
    Archive::setCurrentDatabaseId(Archive::INVALID_ID);
    AvailableProfiles table(&library);
    ProfiledTypes types(&library);
    // Set back before the checks, which shows that the models do not fill themselves later when a
    // database becomes current.
    Archive::setCurrentDatabaseId(databaseId);
    EXPECT_EQ(table.rowCount(), 0);
    EXPECT_EQ(types.rowCount(), 0);
}

TEST_F(CalvioModelsTest, TheTreeCountsProfilesPerTypeAndGivesKeysAndNames)
{
    addProfile(QStringLiteral("a"), TileKey);
    addProfile(QStringLiteral("b"), BarKey);
    addProfile(QStringLiteral("c"), TileKey);
    addProfile(QStringLiteral("d"), StripKey);

    ProfiledTypes model(&library);
    const auto tester = testerOf(&model);
    // Profiles "a" and "c" share TileKey and are counted in one type row, so four profiles give
    // three type rows under two manufacturers.
    EXPECT_EQ(tree(model),
              (QStringList{"Acme: Tile 500 (2), Strip (1)", "Bolt: " + library.fixtureName(BarKey) + " (1)"}));
    const QModelIndex acme = model.index(0, 0);
    EXPECT_EQ(acme.data().toString(), QStringLiteral("Acme"));
    // A manufacturer row has no product or family of its own and gives 0xFF for both. The filter
    // takes the same key as "every type of this manufacturer", so the value of a tree row can be
    // passed to it directly.
    EXPECT_EQ(acme.data(FixTemplateKeyRole).value<FixTemplateKey>(), FixTemplateKey(0xFF, 0xFF, AcmeId));
    // Checks the stored type itself, because value<FixTemplateKey>() would also accept a variant
    // that can merely be converted.
    EXPECT_EQ(QMetaType::typeName(acme.data(FixTemplateKeyRole).userType()), QByteArray("FixTemplateKey"));
    EXPECT_EQ(model.rowCount(acme), 2);
    const QModelIndex strip = model.index(1, 0, acme);
    EXPECT_EQ(strip.data().toString(), QStringLiteral("Strip"));
    EXPECT_EQ(strip.data(FixTemplateKeyRole).value<FixTemplateKey>(), StripKey);
    EXPECT_EQ(strip.parent(), acme);
    // The id 0 equals the row of Acme, not Strip's own row 1. Manufacturer rows carry a marker
    // instead, so the two levels can be told apart by the id alone.
    EXPECT_EQ(strip.internalId(), quintptr(0));
    EXPECT_EQ(acme.internalId(), ProfiledTypes::ManufacturerMarker);
    EXPECT_EQ(model.rowCount(strip), 0);
    EXPECT_FALSE(model.index(0, 1).isValid());
    // Passes whether index() refuses the row or data() does; what counts is that nothing is read
    // beyond the types of Acme.
    EXPECT_FALSE(model.index(5, 0, acme).data().isValid()) << "a type row out of range";
    EXPECT_FALSE(model.index(7, 0).data().isValid()) << "a manufacturer row out of range";
    EXPECT_FALSE(strip.data(Qt::ToolTipRole).isValid());
    EXPECT_FALSE(model.headerData(0, Qt::Horizontal).isValid());
}

TEST_F(CalvioModelsTest, ChangesAddAndRemoveRowsInOrderOfArrival)
{
    AvailableProfiles table(&library);
    ProfiledTypes types(&library);
    const auto tableTester = testerOf(&table);
    const auto typesTester = testerOf(&types);

    // The notice of a new profile comes before its row.
    QList<QPair<quint32, int>> notices;
    // Records the row count at the moment of the signal. The expected counts 0, 1, 2 and 3 show
    // that the profiles are inserted one at a time, each one announced just before its own row
    // appears.
    QObject::connect(&table, &AvailableProfiles::newProfile, [&](quint32 key) {
        notices.append({key, table.rowCount()});
    });

    const ProfilePtr a = addProfile(QStringLiteral("a"), TileKey);
    const ProfilePtr b = addProfile(QStringLiteral("b"), StripKey);
    const ProfilePtr c = addProfile(QStringLiteral("c"), TileKey);
    const ProfilePtr d = addProfile(QStringLiteral("d"), BarKey);
    // The three lists are the added, removed and modified profiles. The four commits above have
    // not touched the models, so the first notice still finds an empty table.
    const Changes added{{a, b, c, d}, {}, {}};
    types.applyChanges(added);
    table.applyChanges(added);
    EXPECT_EQ(column(table, 0), (QStringList{"a", "b", "c", "d"}));
    EXPECT_EQ(notices,
              (QList<QPair<quint32, int>>{{fixTemplateKeyValue(TileKey), 0},
                                          {fixTemplateKeyValue(StripKey), 1},
                                          {fixTemplateKeyValue(TileKey), 2},
                                          {fixTemplateKeyValue(BarKey), 3}}));
    const QString barName = library.fixtureName(BarKey);
    EXPECT_EQ(tree(types), (QStringList{"Acme: Tile 500 (2), Strip (1)", "Bolt: " + barName + " (1)"}));

    // One of two profiles of a key leaves its row; the last of a type takes the type row; the
    // last type of a manufacturer takes the manufacturer row in the same notification.
    QSignalSpy typeRemovals(&types, &QAbstractItemModel::rowsAboutToBeRemoved);
    // Each removal hits another case: "a" leaves "c" in the Tile row (2 to 1), "b" was the last
    // Strip but Acme keeps Tile, and "d" was the last profile of Bolt.
    removeProfile(a);
    removeProfile(b);
    removeProfile(d);
    const Changes removed{{}, {a, b, d}, {}};
    types.applyChanges(removed);
    table.applyChanges(removed);
    EXPECT_EQ(column(table, 0), (QStringList{"c"}));
    EXPECT_EQ(tree(types), (QStringList{"Acme: Tile 500 (1)"}));
    // Two signals for three profiles: "a" lowers a count without removing a row, and Bolt goes as
    // one top-level row without a separate signal for the type row below it.
    ASSERT_EQ(typeRemovals.size(), 2);
    EXPECT_EQ(typeRemovals[0][0].toModelIndex(), types.index(0, 0)) << "Strip within Acme";
    EXPECT_EQ(typeRemovals[0][1].toInt(), 1);
    EXPECT_FALSE(typeRemovals[1][0].toModelIndex().isValid()) << "Bolt with its only type";
    EXPECT_EQ(typeRemovals[1][1].toInt(), 1);

    // A removed profile the models do not hold (no row has its id, the tree not its key)
    // changes nothing; a profile added afterwards comes last, and a new type of a new
    // manufacturer brings both rows.
    auto stray = std::make_shared<CachedProfile>();
    // The stray profile was never committed. Its manufacturer Acme is in the tree but its type is
    // not, so the search for its key must fail at the type level without lowering another type's
    // count.
    stray->metadata.identity = OtherTileKey;
    const ProfilePtr e = addProfile(QStringLiteral("e"), BarKey);
    const Changes again{{e}, {stray}, {}};
    types.applyChanges(again);
    table.applyChanges(again);
    EXPECT_EQ(column(table, 0), (QStringList{"c", "e"}));
    EXPECT_EQ(tree(types), (QStringList{"Acme: Tile 500 (1)", "Bolt: " + barName + " (1)"}));

    // Everything gone.
    removeProfile(c);
    removeProfile(e);
    // "c" and "e" are each the last profile of their manufacturer, so both top-level rows go in
    // one call and the second must still be found after the first has shifted the rows.
    const Changes all{{}, {c, e}, {}};
    types.applyChanges(all);
    table.applyChanges(all);
    EXPECT_EQ(table.rowCount(), 0);
    EXPECT_EQ(types.rowCount(), 0);
}

TEST_F(CalvioModelsTest, AnAdditionAndARemovalOfTheSameKeyInOneChangeKeepTheTypeRow)
{
    // Committed before the models exist, so both start with this profile and a Strip count of 1.
    const ProfilePtr a = addProfile(QStringLiteral("a"), StripKey);
    ProfiledTypes types(&library);
    AvailableProfiles table(&library);
    const auto typesTester = testerOf(&types);
    const auto tableTester = testerOf(&table);
    QSignalSpy removals(&types, &QAbstractItemModel::rowsRemoved);

    removeProfile(a);
    const ProfilePtr b = addProfile(QStringLiteral("b"), StripKey);
    // Additions are applied first, so the count goes 1, 2, 1. The other order would pass through
    // 0, remove the row and insert it again, and views would lose its selection and expansion.
    const Changes change{{b}, {a}, {}};
    types.applyChanges(change);
    table.applyChanges(change);
    EXPECT_EQ(tree(types), (QStringList{"Acme: Strip (1)"}));
    EXPECT_EQ(removals.size(), 0) << "added first, so the count never reaches 0";
    EXPECT_EQ(column(table, 0), (QStringList{"b"}));
}

TEST_F(CalvioModelsTest, AModifiedProfileChangesNeitherModel)
{
    const ProfilePtr before = addProfile(QStringLiteral("a"), TileKey);
    ProfiledTypes types(&library);
    AvailableProfiles table(&library);
    auto changed = std::make_shared<CachedProfile>(*before);
    // Changes the type and the name, which the tree and the table show, so any handling of the
    // modified list would be visible in the checks below.
    changed->metadata.identity = StripKey;
    changed->metadata.name = QStringLiteral("renamed");
    // An entry of the modified list holds the id, the profile before and the profile after. Both
    // models leave that list alone and keep showing the old state.
    types.applyChanges({{}, {}, {{before->id(), before, changed}}});
    table.applyChanges({{}, {}, {{before->id(), before, changed}}});
    EXPECT_EQ(column(table, 0), (QStringList{"a"}));
    EXPECT_EQ(tree(types), (QStringList{"Acme: Tile 500 (1)"}));
}

TEST_F(CalvioModelsTest, LibraryChangesRenameTypesButLeaveTheMissingModes)
{
    addProfile(QStringLiteral("a"), TileKey, {{1, QStringLiteral("x")}});
    addProfile(QStringLiteral("b"), StripKey);
    AvailableProfiles table(&library);
    ProfiledTypes types(&library);
    const auto tableTester = testerOf(&table);
    const auto typesTester = testerOf(&types);
    QSignalSpy tableChanges(&table, &QAbstractItemModel::dataChanged);
    QSignalSpy typeChanges(&types, &QAbstractItemModel::dataChanged);

    // The new type has only mode 1, which profile "a" holds. If the modes were compared again, its
    // missing modes would be empty instead of the "Half, Eco" found when the table was built.
    setType(TileKey, QStringLiteral("Tile 600"), {calvioMode(1, QStringLiteral("Full"))});
    emit library.endChangeFixtures(false);

    EXPECT_EQ(column(table, 2), (QStringList{"Tile 600", "Strip"}));
    EXPECT_EQ(column(table, 4), (QStringList{"Half, Eco", "Only"})) << "the modes are not read again";
    EXPECT_EQ(tree(types), (QStringList{"Acme: Tile 600 (1), Strip (1)"}));
    // One signal spans the type column from the first row to the last, for the display role alone;
    // the other columns do not depend on the type's name.
    ASSERT_EQ(tableChanges.size(), 1);
    EXPECT_EQ(tableChanges[0][0].toModelIndex(), table.index(0, 2));
    EXPECT_EQ(tableChanges[0][1].toModelIndex(), table.index(1, 2));
    EXPECT_EQ(tableChanges[0][2].value<QVector<int>>(), QVector<int>{Qt::DisplayRole});
    // The manufacturer rows, then the type rows of each manufacturer.
    ASSERT_EQ(typeChanges.size(), 2);
    // A dataChanged range must lie under a single parent, so the tree needs one signal for the top
    // level and one more per manufacturer, which makes two with Acme alone.
    EXPECT_EQ(typeChanges[0][0].toModelIndex(), types.index(0, 0));
    EXPECT_EQ(typeChanges[0][1].toModelIndex(), types.index(0, 0));
    EXPECT_EQ(typeChanges[1][0].toModelIndex(), types.index(0, 0, types.index(0, 0)));
    EXPECT_EQ(typeChanges[1][1].toModelIndex(), types.index(1, 0, types.index(0, 0)));
    EXPECT_EQ(typeChanges[1][2].value<QVector<int>>(), QVector<int>{Qt::DisplayRole});

    // Nothing to tell once the models are empty.
    Changes removed;
    // The profiles are collected from the table before any removal is applied, because profileAt()
    // needs their rows. They stay in the archive; only the models are told that they are gone.
    for (int row = 0; row < table.rowCount(); ++row)
        removed.removed.push_back(table.profileAt(table.index(row, 0)));
    types.applyChanges(removed);
    table.applyChanges(removed);
    tableChanges.clear();
    typeChanges.clear();
    // An empty model has no last row, so a refresh must skip the signal instead of sending a range
    // that ends at row -1.
    table.refreshFixtureNames();
    types.refreshNames();
    EXPECT_EQ(tableChanges.size(), 0);
    EXPECT_EQ(typeChanges.size(), 0);
}

TEST_F(CalvioModelsTest, ALibraryGoneBeforeTheModelsLeavesTheKeysAsNames)
{
    addProfile(QStringLiteral("a"), TileKey);
    // Gives the second library a folder of its own, apart from the one the fixture's library uses.
    QTemporaryDir own;
    auto shortLived = std::make_unique<CalvioTestLibrary>(own.path(), own.path(), 2, [] {});
    AvailableProfiles table(shortLived.get());
    ProfiledTypes types(shortLived.get());
    // The models receive a plain pointer and do not own the library, so they must notice its end;
    // the refreshes below would otherwise use a deleted object.
    shortLived.reset();
    table.refreshFixtureNames();
    types.refreshNames();
    // Without a library the type is named by the text of its key and the manufacturer by the text
    // of its id, while the profile count stays.
    EXPECT_EQ(column(table, 2), QStringList{TileKey.toString()});
    EXPECT_EQ(
        tree(types),
        QStringList{manufacturerIdText(AcmeId) + QStringLiteral(": ") + TileKey.toString() + QStringLiteral(" (1)")});
}

TEST_F(CalvioModelsTest, TheFilterKeepsEveryRowOneManufacturerOrOneType)
{
    addProfile(QStringLiteral("tile"), TileKey);
    addProfile(QStringLiteral("strip"), StripKey);
    addProfile(QStringLiteral("bar"), BarKey);
    addProfile(QStringLiteral("other tile"), OtherTileKey);
    AvailableProfiles table(&library);
    FixTemplateKeyFilter filter;
    EXPECT_EQ(filter.key(), FixTemplateKeyFilter::NoFilter);
    filter.setSourceModel(&table);
    EXPECT_EQ(filter.source(), &table);
    const auto tester = testerOf(&filter);

    // All bits set keeps every row, and 0xFF for both product and family keeps the whole
    // manufacturer. A single 0xFF, as in (0xFF, 2, Acme) or (1, 0xFF, Bolt), is accepted too. The
    // manufacturer is no wildcard by itself: (1, 2, 0xFFFF) matches nothing although TileKey has
    // the same product and family. A key no profile has, such as (9, 9, Acme), leaves the table
    // empty.
    const struct
    {
        quint32 key;
        QStringList names;
    } cases[] = {
        {0xFFFFFFFFu, {"tile", "strip", "bar", "other tile"}},
        {fixTemplateKeyValue(FixTemplateKey(0xFF, 0xFF, AcmeId)), {"tile", "strip", "other tile"}},
        {fixTemplateKeyValue(FixTemplateKey(0xFF, 2, AcmeId)), {"tile", "strip", "other tile"}},
        {fixTemplateKeyValue(FixTemplateKey(1, 0xFF, BoltId)), {"bar"}},
        {fixTemplateKeyValue(FixTemplateKey(1, 2, 0xFFFF)), {}},
        {fixTemplateKeyValue(TileKey), {"tile"}},
        {fixTemplateKeyValue(OtherTileKey), {"other tile"}},
        {fixTemplateKeyValue(FixTemplateKey(9, 9, AcmeId)), {}},
    };
    for (const auto &c : cases) {
        // The same filter goes through all cases, so each key must also bring back rows that the
        // previous one hid.
        filter.setKey(c.key);
        EXPECT_EQ(filter.key(), c.key);
        EXPECT_EQ(column(filter, 0), c.names) << std::hex << c.key;
    }

    // An equal key does not filter again.
    int layouts = 0;
    QObject::connect(&filter, &QAbstractItemModel::layoutAboutToBeChanged, [&] { ++layouts; });
    QObject::connect(&filter, &QAbstractItemModel::modelAboutToBeReset, [&] { ++layouts; });
    // The last case above left the filter at this very key, so the call repeats it. The check
    // depends on that case staying last.
    filter.setKey(fixTemplateKeyValue(FixTemplateKey(9, 9, AcmeId)));
    EXPECT_EQ(layouts, 0);
    filter.setKey(fixTemplateKeyValue(TileKey));
    EXPECT_EQ(column(filter, 0), (QStringList{"tile"}));

    // Rows the table gains later pass through the same key.
    filter.setKey(fixTemplateKeyValue(StripKey));
    const ProfilePtr strip2 = addProfile(QStringLiteral("strip 2"), StripKey);
    const ProfilePtr tile2 = addProfile(QStringLiteral("tile 2"), TileKey);
    // The filter gets no change set itself; it follows the row insertions of its source table and
    // lets "strip 2" pass but not "tile 2".
    table.applyChanges({{strip2, tile2}, {}, {}});
    EXPECT_EQ(column(filter, 0), (QStringList{"strip", "strip 2"}));
}

TEST_F(CalvioModelsTest, KeyValuesPackManufacturerFamilyAndProduct)
{
    // The manufacturer takes the upper 16 bits, the family the next 8 and the product the lowest
    // 8: 0x012A, 0x02 and 0x03 give 0x012A0203. Distinct values in each part would reveal swapped
    // fields.
    EXPECT_EQ(fixTemplateKeyValue(FixTemplateKey(0x03, 0x02, 0x012A)), 0x012A0203u);
    // A default key has all bits set, the value with which the filter keeps every row.
    EXPECT_EQ(fixTemplateKeyValue(FixTemplateKey()), 0xFFFFFFFFu);
    EXPECT_EQ(Calvio::Models::fixTemplateKeyFromValue(0x012A0203u), FixTemplateKey(0x03, 0x02, 0x012A));
}

} // namespace
