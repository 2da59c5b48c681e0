/*
 * Checks the profile bundle format and the folder of cached profiles. The helpers build bundles in
 * memory, either through ProfileBundle::save or as hand-made tar archives, so that the reader can
 * be given input the writer would not produce. The first tests cover version texts, the round
 * trip, damaged archives and lenient metadata reading without any database. The fixture at the end
 * adds a temporary folder and an archive database, and follows profiles through adding, reloading
 * and removal, checking files and objects side by side.
 */
#include "fixture_library/CalvioProfiles.h"
#include "fixture_library/CalvioBundleHelper.h"
#include "fixture_library/CalvioProfileBundle.h"
#include "fixture_library/CalvioProfileVersion.h"

#include "fixture_library/tests/PackBuilder.h"

#include "archive/Archive.h"
#include "archive/DatabaseSettings.h"
#include "archive/EditTransaction.h"
#include "zentavo_objects/ProjectStreamVersion.h"
#include "zentavo_objects/TypeRegistry.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pack_test;

namespace {

// Zero and high bytes lead the data, so code that treated the curves as text would not return them
// unchanged.
const QByteArray Curves = QByteArray::fromHex("00010203fffe") + QByteArray(100, 'c');

// The software version carries a suffix and the firmware version does not, so both forms pass
// through the saved version text. The operating mode ids 0 and 3 leave a gap, so ids cannot be
// mistaken for list positions.
Calvio::ProfileBundle sampleBundle()
{
    Calvio::ProfileBundle bundle;
    bundle.metadata.name = QStringLiteral("Warm white");
    bundle.metadata.id = PackUuid;
    bundle.metadata.identity = FixTemplateKey(10, 1, 0x032C);
    bundle.metadata.softwareVersion = SoftwareVersion(2, 1, 0, 0x43);
    bundle.metadata.firmwareVersion = SoftwareVersion(1, 4, 2);
    bundle.metadata.firmwareRevision = 12;
    bundle.metadata.note = QStringLiteral("for the studio");
    bundle.metadata.operatingModes = {{0, QStringLiteral("Normal")}, {3, QStringLiteral("Bright")}};
    bundle.metadata.timestamp = QDateTime(QDate(2024, 2, 3), QTime(4, 5, 6), Qt::UTC);
    bundle.curves = Curves;
    return bundle;
}

// The buffer is handed over unopened, and save has to open it. The check is an EXPECT because
// gtest's ASSERT macros return without a value and do not compile in a function that returns one.
QByteArray savedBundle(const Calvio::ProfileBundle &bundle)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    EXPECT_TRUE(bundle.save(buffer));
    return bytes;
}

std::optional<Calvio::ProfileBundle> loadedBundle(const QByteArray &bytes)
{
    // The buffer stays closed, since load refuses a device that is already open.
    QBuffer buffer;
    buffer.setData(bytes);
    Calvio::ProfileBundle bundle;
    if (!bundle.load(buffer))
        return std::nullopt;
    return bundle;
}

// A gzip-compressed tar of the given members (name and content), in order, written by FileArchive.
QByteArray tarOf(const std::vector<std::pair<QString, QByteArray>> &members)
{
    // Member names and their order are taken as given, which lets a test leave out, misspell or
    // add members.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    FileArchive archive;
    EXPECT_TRUE(archive.open(FileArchive::Write, &buffer, FileArchive::TarGzip));
    for (const auto &[name, content] : members)
        EXPECT_TRUE(archive.addData(content, name));
    EXPECT_TRUE(archive.close());
    return bytes;
}

// Both texts go into one arg call, which fills the places in a single pass; a percent sign
// followed by a digit in the inner XML is therefore not taken for a place.
QByteArray metadataXml(const QString &inner, const QString &root = QStringLiteral("ProfileMetaData"))
{
    return (QStringLiteral("<?xml version=\"1.0\"?>\n<?StreamVersion 1?>\n<%1>%2</%1>\n").arg(root, inner)).toUtf8();
}

} // namespace

TEST(CalvioProfilesTest, VersionTexts)
{
    struct Case
    {
        const char *text;
        SoftwareVersion software;
        SoftwareVersion firmware;
        quint16 revision;
    };
    // A lone version before the revision serves as both software and firmware version. Without a
    // revision, "2.0 1.4" yields no version at all and the revision 65535, while the unreadable
    // "rx" yields 0 and keeps both versions. A suffix joined by a dot belongs to the software
    // version; in "2.1 RC3 1.4 r12" the space cuts it off, and the firmware version is lost with
    // it.
    const Case cases[] = {
        {"1.4 r12", SoftwareVersion(1, 4, 0), SoftwareVersion(1, 4, 0), 12},
        {"2.0 1.4 r12", SoftwareVersion(2, 0, 0), SoftwareVersion(1, 4, 0), 12},
        {"2.0 1.4", SoftwareVersion(), SoftwareVersion(), 65535},
        {"2.0 1.4 r12 r3", SoftwareVersion(2, 0, 0), SoftwareVersion(), 65535},
        {"2.1 RC3 1.4 r12", SoftwareVersion(2, 1, 0), SoftwareVersion(), 12},
        {"2.1.RC3 1.4.2 RC1 r12", SoftwareVersion(2, 1, 0, 0x43), SoftwareVersion(1, 4, 2, 0x41), 12},
        {"2.1 1.4.2 rx", SoftwareVersion(2, 1, 0), SoftwareVersion(1, 4, 2), 0},
        {"", SoftwareVersion(), SoftwareVersion(), 65535},
        {"0.0 0.0 r65535", SoftwareVersion(), SoftwareVersion(), 65535},
    };
    for (const Case &c : cases) {
        const Calvio::ProfileVersion version = Calvio::parseProfileVersion(QString::fromLatin1(c.text));
        EXPECT_EQ(version.softwareVersion, c.software) << c.text;
        EXPECT_EQ(version.firmwareVersion, c.firmware) << c.text;
        EXPECT_EQ(version.firmwareRevision, c.revision) << c.text;
    }
    // A third number of zero is left out of the text, so 2.1.0 becomes 2.1 while 1.4.2 stays
    // whole.
    EXPECT_EQ(Calvio::profileVersionText(SoftwareVersion(2, 1, 0), {SoftwareVersion(1, 4, 2), 12}),
              QStringLiteral("2.1 1.4.2 r12"));
    // Default values give the same text as the last row of the table above, so an empty version
    // also survives writing and reading.
    EXPECT_EQ(Calvio::profileVersionText(SoftwareVersion(), {}), QStringLiteral("0.0 0.0 r65535"));
    // A software version with a suffix is written in the form the reader takes back.
    const QString withSuffix =
        Calvio::profileVersionText(SoftwareVersion(2, 1, 0, 0x43), {SoftwareVersion(1, 4, 0, 0x82), 12});
    // The written text itself is not compared, only what the reader makes of it; it is printed if
    // a check fails.
    const Calvio::ProfileVersion back = Calvio::parseProfileVersion(withSuffix);
    EXPECT_EQ(back.softwareVersion, SoftwareVersion(2, 1, 0, 0x43)) << withSuffix.toStdString();
    EXPECT_EQ(back.firmwareVersion, SoftwareVersion(1, 4, 0, 0x82)) << withSuffix.toStdString();
    EXPECT_EQ(back.firmwareRevision, 12);
    EXPECT_EQ(firmwareVersionToString({SoftwareVersion(1, 4, 2), 12}), QStringLiteral("1.4.2 r12"));
}

TEST(CalvioProfilesTest, SavedBundleLoadsBackAndListsWithTar)
{
    // The first half compares the reader with the writer. The second half uses tar and xmllint, so
    // that a mistake shared by both sides would still show.
    const Calvio::ProfileBundle bundle = sampleBundle();
    const QByteArray bytes = savedBundle(bundle);
    const auto loaded = loadedBundle(bytes);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->metadata, bundle.metadata);
    EXPECT_EQ(loaded->curves, Curves);

    const QString tar = QStandardPaths::findExecutable(QStringLiteral("tar"));
    // The round trip above has already been checked when a system without tar skips the rest.
    if (tar.isEmpty())
        GTEST_SKIP() << "GNU tar is needed for the listing";
    QTemporaryDir folder;
    ASSERT_TRUE(writeBytes(folder.filePath(QStringLiteral("p.kvp")), bytes));
    std::string listing;
    ASSERT_TRUE(runProgram(tar, {QStringLiteral("-tvzf"), QStringLiteral("p.kvp")}, folder.path(), &listing))
        << listing;
    const std::size_t metadata = listing.find("metadata.xml");
    const std::size_t curves = listing.find("curves.dat");
    ASSERT_NE(metadata, std::string::npos) << listing;
    EXPECT_GT(curves, metadata) << listing;
    // rfind looks backwards from the name metadata.xml; a match at 0 means that it stands on the
    // first line of the listing and that its mode is rw-r--r--. The next check looks for the same
    // mode at the start of a later line.
    EXPECT_EQ(listing.rfind("-rw-r--r--", metadata), 0u) << listing;
    EXPECT_NE(listing.find("\n-rw-r--r--"), std::string::npos) << listing;
    // The metadata is plain XML of version 1 that xmllint accepts.
    ASSERT_TRUE(runProgram(tar, {QStringLiteral("-xzf"), QStringLiteral("p.kvp")}, folder.path(), &listing));
    const QByteArray xml = fileBytes(folder.filePath(QStringLiteral("metadata.xml")));
    EXPECT_TRUE(xml.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<?StreamVersion 1?>\n"));
    // Software version, firmware version and revision share one element, with the suffix 0x43
    // written as RC3.
    EXPECT_TRUE(xml.contains("<Version>2.1.RC3 1.4.2 r12</Version>")) << xml.toStdString();
    EXPECT_TRUE(xml.contains("<OperatingMode id=\"3\" Name=\"Bright\"/>")) << xml.toStdString();
    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    // xmllint is optional: where it is missing, only this check is left out and the test still
    // counts as run.
    if (!xmllint.isEmpty()) {
        EXPECT_TRUE(
            runProgram(xmllint, {QStringLiteral("--noout"), QStringLiteral("metadata.xml")}, folder.path(), &listing))
            << listing;
    }
}

TEST(CalvioProfilesTest, LoadingAsATable)
{
    // Metadata that loads, so in the rows that use it a refusal must come from the curves, the
    // member names or the archive.
    const QByteArray goodMeta = metadataXml(QStringLiteral("<CommonData><Name>n</Name></CommonData>"));
    struct Case
    {
        const char *what;
        QByteArray bytes;
        bool loads;
    };
    // The first row must stay first, because the checks after the loop use its bytes again. Both
    // members must be present under their exact names at the top level, while other members are
    // ignored. The curves must hold at least one byte, and MaxCurvesBytes + 1 is the smallest size
    // over the limit.
    const Case cases[] = {
        {"only an empty root", tarOf({{"metadata.xml", metadataXml(QString())}, {"curves.dat", "c"}}), true},
        {"empty curves", tarOf({{"metadata.xml", goodMeta}, {"curves.dat", QByteArray()}}), false},
        {"no curves", tarOf({{"metadata.xml", goodMeta}}), false},
        {"no metadata", tarOf({{"curves.dat", "c"}}), false},
        {"members in a folder", tarOf({{"p/metadata.xml", goodMeta}, {"p/curves.dat", "c"}}), false},
        {"members spelled otherwise", tarOf({{"Metadata.xml", goodMeta}, {"curves.dat", "c"}}), false},
        {"extra members beside them",
         tarOf({{"readme", "r"}, {"metadata.xml", goodMeta}, {"x/y", "z"}, {"curves.dat", "c"}}), true},
        {"broken metadata", tarOf({{"metadata.xml", "<a><b></a>"}, {"curves.dat", "c"}}), false},
        {"an element inside a text element",
         tarOf({{"metadata.xml", metadataXml(QStringLiteral("<CommonData><Note>a<b/></Note></CommonData>"))},
                {"curves.dat", "c"}}),
         false},
        {"an id that is not a number",
         tarOf({{"metadata.xml",
                 metadataXml(QStringLiteral("<CommonData><OperatingModes><OperatingMode id='x'/>"
                                            "</OperatingModes></CommonData>"))},
                {"curves.dat", "c"}}),
         false},
        {"too large curves",
         tarOf({{"metadata.xml", goodMeta}, {"curves.dat", QByteArray(Calvio::BundleHelper::MaxCurvesBytes + 1, 'c')}}),
         false},
        {"not an archive", QByteArray("plain text"), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(loadedBundle(c.bytes).has_value(), c.loads) << c.what;

    // A root without content loads and leaves the metadata equal to a default-built object.
    const auto fresh = loadedBundle(cases[0].bytes);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->metadata, Calvio::CommonMetadata());

    // An open device is refused.
    QBuffer open;
    // These bytes loaded above, so the refusal can only come from the device being open.
    open.setData(cases[0].bytes);
    open.open(QIODevice::ReadOnly);
    Calvio::ProfileBundle bundle;
    EXPECT_FALSE(bundle.load(open));
}

TEST(CalvioProfilesTest, MetadataReadingRules)
{
    // One document gathers the lenient cases: another root name, tags and attributes in other
    // letter cases, repeated elements, unreadable values and unknown elements. None of them makes
    // the load fail, unlike the id 'x' in the table test.
    const QByteArray xml = metadataXml(
        QStringLiteral(
            "<commondata><NAME>first</NAME><Name>second</Name><Id>abc</Id><Identity/><Timestamp>yesterday</Timestamp>"
            "<Unknown><Name>skipped</Name></Unknown>"
            "<OperatingModes><OperatingMode id='3' Name='kept'/><OperatingMode id='3' "
            "Name='dropped'/><Other/></OperatingModes>"
            "<operatingmodes><OperatingMode ID='300' name='wide'><x/></OperatingMode><OperatingMode/></operatingmodes>"
            "<Version>2.0 1.4 r12</Version></commondata>"),
        QStringLiteral("Whatever"));
    const auto loaded = loadedBundle(tarOf({{"metadata.xml", xml}, {"curves.dat", "c"}}));
    ASSERT_TRUE(loaded);
    const Calvio::CommonMetadata &m = loaded->metadata;
    // The last Name directly inside the common data wins. The one inside Unknown comes later
    // still, but is skipped together with its parent.
    EXPECT_EQ(m.name, QStringLiteral("second"));
    // An unreadable id or timestamp and an empty identity leave the default value in place.
    EXPECT_TRUE(m.id.isNull());
    EXPECT_EQ(m.identity, FixTemplateKey());
    EXPECT_FALSE(m.timestamp.isValid());
    // Both lists are merged into one map. Of the two modes with id 3 the first stays, 300 is cut
    // to its low byte (300 - 256 = 44), and a mode without attributes becomes id 0 with an empty
    // name.
    EXPECT_EQ(m.operatingModes,
              (std::map<quint8, QString>{{0, QString()}, {3, QStringLiteral("kept")}, {44, QStringLiteral("wide")}}));
    EXPECT_EQ(m.softwareVersion, SoftwareVersion(2, 0, 0));
    EXPECT_EQ(m.firmwareVersion, SoftwareVersion(1, 4, 0));
    EXPECT_EQ(m.firmwareRevision, 12);
}

// The profile folder and the objects of array "calvio_profiles".
class CalvioFolderTest : public ::testing::Test
{
protected:
    // The test also calls this by itself after destroying the database, to get an empty one while
    // the folder keeps its files.
    void SetUp() override
    {
        ZentavoObjects::registerTypes();
        Archive::DatabaseSettings settings;
        settings.name = QStringLiteral("calvio-profiles");
        settings.streamVersion = ProjectStreamVersion;
        // The database holds the profile array alone; the EndOfTable entry closes the list of
        // definitions.
        databaseId = Archive::createDatabase(settings,
                                             {{Calvio::CachedProfilesArrayId, 0x3FFFFFFFu,
                                               QStringLiteral("calvio_profiles"), Calvio::CachedProfilesArrayCapacity},
                                              {Archive::ArrayDefinition::EndOfTable, 0, QString(), 0}});
        // The calls in the test name no database, so they work on the one made current here.
        Archive::setCurrentDatabaseId(databaseId);
    }
    // databaseId is replaced by each SetUp, so this destroys the newest database; the test
    // destroys the earlier one itself.
    void TearDown() override { Archive::destroyDatabase(databaseId); }

    QStringList profileNames() const
    {
        QStringList names;
        // Eight ids are enough for the few profiles made here. An id without a profile gives a
        // null pointer and is passed over, and sorting makes the result independent of which ids
        // were used.
        for (Archive::ObjectId id = 0; id < 8; ++id) {
            const Archive::ConstObjectPtr object = Archive::getObject(Calvio::CachedProfilesArrayId, id);
            if (const auto *profile = object.as<Calvio::CachedProfile>())
                names << profile->metadata.name;
        }
        names.sort();
        return names;
    }

    Archive::DatabaseId databaseId = Archive::INVALID_ID;
    QTemporaryDir folder;
};

TEST_F(CalvioFolderTest, AddLoadReadAndRemove)
{
    // The steps build on each other: the file written by the first add is still in the folder for
    // the reload, the transaction and the removal checks.
    Calvio::ProfileBundle bundle = sampleBundle();
    const Archive::ObjectPtr added = Calvio::addCachedProfile(folder.path(), savedBundle(bundle));
    ASSERT_TRUE(added);
    const auto *profile = added.as<Calvio::CachedProfile>();
    ASSERT_NE(profile, nullptr);
    EXPECT_TRUE(QFileInfo(profile->path).fileName().startsWith(QStringLiteral("profile-")));
    EXPECT_TRUE(profile->path.endsWith(QStringLiteral(".kvp")));
    EXPECT_TRUE(QFileInfo::exists(profile->path));
    // Curves are read through the profile's path, so this shows that the file on disk holds the
    // complete bundle.
    EXPECT_EQ(Calvio::readProfileCurves(*profile), Curves);
    EXPECT_EQ(profileNames(), QStringList{QStringLiteral("Warm white")});

    // Bytes that are no bundle leave no file behind.
    EXPECT_FALSE(Calvio::addCachedProfile(folder.path(), "not a bundle"));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 1);

    // Rebuilt from the folder: every bundle gets an object, other files none.
    bundle.metadata.name = QStringLiteral("Cold");
    ASSERT_TRUE(writeBytes(folder.filePath(QStringLiteral("cold.kvp")), savedBundle(bundle)));
    ASSERT_TRUE(writeBytes(folder.filePath(QStringLiteral("notes.txt")), "text"));
    // The hidden file is a valid bundle, so only its name can keep it out; if it were loaded,
    // "Cold" would appear twice in the names.
    ASSERT_TRUE(writeBytes(folder.filePath(QStringLiteral(".hidden.kvp")), savedBundle(bundle)));
    // Dropping the database and setting up a new one loses the objects but not the files, so the
    // names found afterwards come from the folder alone.
    Archive::destroyDatabase(databaseId);
    SetUp();
    Calvio::loadCachedProfiles(folder.path());
    EXPECT_EQ(profileNames(), (QStringList{QStringLiteral("Cold"), QStringLiteral("Warm white")}));

    // Inside an open transaction of the thread the folder operations fail.
    {
        // The transaction lasts until the end of this block, so both calls meet it open.
        Archive::EditTransaction open;
        Calvio::loadCachedProfiles(folder.path());
        EXPECT_FALSE(Calvio::addCachedProfile(folder.path(), savedBundle(bundle)));
    }
    // The three files are the added profile, cold.kvp and notes.txt; QDir::Files alone does not
    // list the hidden one. The refused add has left no file, and the two objects are unchanged.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 3);
    EXPECT_EQ(profileNames().size(), 2);

    Archive::ObjectId cold = Archive::INVALID_OBJECT;
    Archive::ObjectId warm = Archive::INVALID_OBJECT;
    // The ids are looked up by name, since the order in which the folder was loaded is not
    // assumed.
    for (Archive::ObjectId id = 0; id < 8; ++id) {
        const Archive::ConstObjectPtr object = Archive::getObject(Calvio::CachedProfilesArrayId, id);
        if (const auto *p = object.as<Calvio::CachedProfile>())
            (p->metadata.name == QStringLiteral("Cold") ? cold : warm) = id;
    }
    // Removal takes both the file and the object, so a second call with the same id finds nothing
    // and fails.
    ASSERT_TRUE(Calvio::removeCachedProfile(cold));
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("cold.kvp"))));
    EXPECT_EQ(profileNames(), QStringList{QStringLiteral("Warm white")});
    EXPECT_FALSE(Calvio::removeCachedProfile(cold));

    // A profile whose file is gone stays, and reads no curves.
    const Archive::ConstObjectPtr object = Archive::getObject(Calvio::CachedProfilesArrayId, warm);
    // The file is deleted behind the library's back. Removal then fails and keeps the object, and
    // reading gives empty curves instead of an error.
    ASSERT_TRUE(QFile::remove(object.as<Calvio::CachedProfile>()->path));
    EXPECT_FALSE(Calvio::removeCachedProfile(warm));
    EXPECT_EQ(profileNames(), QStringList{QStringLiteral("Warm white")});
    EXPECT_TRUE(Calvio::readProfileCurves(*object.as<Calvio::CachedProfile>()).isEmpty());
}
