/*
 * Runs FixturePackStreamer over small manifests held in memory and checks the pack that comes out,
 * the text it writes and the messages of refused documents. Results are often flattened to one
 * string, so that order, defaults and dropped entries show in a single comparison. Further tests
 * cover the name, query and firmware path functions of FixturePack and a round trip of the
 * revision log. The sample pack and its keys come from PackBuilder; the firmware path test is the
 * one that needs a real folder.
 */
#include "fixture_library/FixturePack.h"
#include "fixture_library/FixturePackStreamer.h"
#include "fixture_library/RevisionLogStreamer.h"

#include "fixture_library/tests/PackBuilder.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pack_test;

namespace {

// Keeps the outcome of a load next to the pack it filled, so that a test can examine a refused
// document as well as an accepted one.
struct ReadManifest
{
    bool ok = false;
    QString message;
    FixturePack pack;
};

// A manifest document: the instruction for the version (none without one) and the body.
ReadManifest readManifest(const QString &body, std::optional<int> version = 60)
{
    // A manifest written by the streamer already has a declaration and a version instruction, so
    // callers cut both off before passing it in: XML allows its declaration at the very start and
    // nowhere else.
    QString text = QStringLiteral("<?xml version=\"1.0\"?>\n");
    if (version)
        text += QStringLiteral("<?StreamVersion %1?>\n").arg(*version);
    text += body;
    QBuffer buffer;
    buffer.setData(text.toUtf8());
    buffer.open(QIODevice::ReadOnly);
    ReadManifest result;
    const auto [ok, message] = FixturePackStreamer().load(&buffer, result.pack);
    result.ok = ok;
    result.message = message;
    return result;
}

// A failed save is recorded as a test failure, yet whatever was written is still returned and the
// caller goes on to its own checks.
QByteArray writtenManifest(const FixturePack &pack)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(FixturePackStreamer().save(&buffer, pack));
    return bytes;
}

QString fixtureList(const QString &fixtures)
{
    return QStringLiteral("<FixturePackage FormatVersion='2'><FixtureList>") + fixtures +
        QStringLiteral("</FixtureList></FixturePackage>");
}

// Carries the firmware in both forms at once, the Fpga and Nios elements and a Firmware element
// with section 4, so the parts that come out tell which form was read. The ids 0x032c, 1 and 10
// are those of PanelKey and also give the file name 032c010a.ldc, as 10 is 0a in hex.
const QString OldFirmwareFixture =
    QStringLiteral("<Fixture ManufacturerId='0x032c' FamilyId='1' ProductId='10'><Name>P</Name>"
                   "<Fpga>p.fpga</Fpga><Nios>p.nios</Nios>"
                   "<Firmware><Part SectionType='4'><Option File='d.bin'/></Part></Firmware></Fixture>");

// Gives text such as "3[5:a.ldc,6:b.ldc]": section type, then card type and file of each option,
// with -1 for an option that names no card. A missing fixture gets a marker of its own, which
// keeps it apart from a fixture without parts, whose text is empty.
QString partsOf(const FixturePack &pack, const FixTemplateKey &key)
{
    QStringList parts;
    const auto found = pack.fixtures.find(key);
    if (found == pack.fixtures.end())
        return QStringLiteral("<absent>");
    for (const FixturePack::FirmwarePart &part : found->second.parts) {
        QStringList options;
        for (const auto &[card, file] : part.options)
            options << QStringLiteral("%1:%2").arg(card).arg(file);
        parts << QStringLiteral("%1[%2]").arg(part.sectionType).arg(options.join(','));
    }
    return parts.join(' ');
}

} // namespace

TEST(FixturePackManifestTest, WrittenManifestReadsBackEqual)
{
    FixturePack pack = packRecord();
    pack.builtIn = true;
    FixturePack::FileEntry fpga;
    fpga.fileType = quint32(FileType::FpgaImage);
    fpga.fileName = QStringLiteral("a.fpga");
    fpga.version = SoftwareVersion(1, 2, 0, 0x43);
    pack.files.insert(fpga);
    FixturePack::FileEntry names;
    names.fileType = quint32(FileType::ManufacturerList);
    names.fileName = QStringLiteral("other.xml");
    const QByteArray written = writtenManifest(pack);
    EXPECT_TRUE(
        written.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<?StreamVersion 60?>"));
    const ReadManifest read = readManifest(QString::fromUtf8(written.mid(written.indexOf("<FixturePackage"))));
    ASSERT_TRUE(read.ok) << read.message.toStdString();
    EXPECT_TRUE(read.pack == pack);
    // These members are compared one by one as well, so the test does not depend on which of them
    // operator== takes into account.
    EXPECT_EQ(read.pack.author, pack.author);
    EXPECT_EQ(read.pack.creationDate, pack.creationDate);
    EXPECT_EQ(read.pack.organisation, pack.organisation);
    EXPECT_EQ(read.pack.machine, pack.machine);
    EXPECT_EQ(read.pack.creationNote, pack.creationNote);
    EXPECT_TRUE(read.pack.builtIn);
    EXPECT_EQ(partsOf(read.pack, PanelKey), partsOf(pack, PanelKey));

    // The two fixed files come first whatever the set holds; another pack not built in writes no
    // BuiltIn element.
    const int manifestAt = written.indexOf("FileType=\"Manifest\">manifest.xml");
    const int namesAt = written.indexOf("FileType=\"Manufacturer List\">manufacturers.xml");
    // indexOf gives -1 for text that is not there, so the chain proves presence as well as order:
    // a missing manufacturer list or definition would be -1 and fail its comparison.
    EXPECT_GE(manifestAt, 0);
    EXPECT_GT(namesAt, manifestAt);
    EXPECT_LT(namesAt, written.indexOf("FileType=\"Fixture Definition\""));
    EXPECT_TRUE(written.contains("<!--FPGA-->"));
    EXPECT_TRUE(written.contains("Version=\"1.2.RC3\""));
    pack.builtIn = false;
    EXPECT_FALSE(writtenManifest(pack).contains("BuiltIn"));
}

// Two format changes are tested on either side: 45 and 46 for the firmware form, 55 and 56 for the
// date form. A document without the instruction behaves like the oldest one.
TEST(FixturePackManifestTest, VersionThresholds)
{
    struct Case
    {
        std::optional<int> version;
        const char *parts;
        bool dateRead; // the English date (up to 55) or the ISO one (from 56)
    };
    // Below 46 sections 1 and 2 come from the Fpga and Nios elements, and section 3 gets a file
    // named after the fixture key, which the document does not mention. From 46 on the Firmware
    // element supplies the parts instead.
    const Case cases[] = {
        {std::nullopt, "1[-1:p.fpga] 2[-1:p.nios] 3[-1:032c010a.ldc]", true},
        {45, "1[-1:p.fpga] 2[-1:p.nios] 3[-1:032c010a.ldc]", true},
        {46, "4[-1:d.bin]", true},
        {55, "4[-1:d.bin]", true},
        {56, "4[-1:d.bin]", false},
        {60, "4[-1:d.bin]", false},
    };
    for (const Case &c : cases) {
        const QString label = c.version ? QString::number(*c.version) : QStringLiteral("none");
        for (const bool englishDate : {true, false}) {
            const QString date =
                englishDate ? QStringLiteral("5 March 2014 14:07:09") : QStringLiteral("2014-03-05T14:07:09");
            const ReadManifest read = readManifest(
                QStringLiteral("<FixturePackage><MetaData><CreationDate>%1</CreationDate></MetaData><FixtureList>%2"
                               "</FixtureList></FixturePackage>")
                    .arg(date, OldFirmwareFixture),
                c.version);
            ASSERT_TRUE(read.ok) << label.toStdString();
            EXPECT_EQ(partsOf(read.pack, PanelKey), QString::fromLatin1(c.parts)) << label.toStdString();
            // A date in the wrong form does not fail the load, it just stays invalid. For 56
            // dateRead is false, so the ISO text (englishDate false) must be valid and the English
            // one must not.
            EXPECT_EQ(read.pack.creationDate.isValid(), englishDate == c.dateRead)
                << label.toStdString() << englishDate;
            if (read.pack.creationDate.isValid()) {
                EXPECT_EQ(read.pack.creationDate, QDateTime(QDate(2014, 3, 5), QTime(14, 7, 9))) << label.toStdString();
            }
        }
    }
}

TEST(FixturePackManifestTest, MetadataValues)
{
    struct Case
    {
        const char *metadata;
        quint8 issue;
        bool builtIn;
        qint32 type;
    };
    // Issue letters count from A as 0, so C is 2 and Q is 16; an empty or lower-case letter gives
    // 255, the unknown issue. Issue and PackId set the same member and the later one wins: C
    // followed by 5 ends as 5, and 5 followed by C ends as 2. BuiltIn and Type need exact letter
    // case, and an unrecognised type leaves -1.
    const Case cases[] = {
        {"<Issue>b</Issue>", 255, false, -1},
        {"<Issue></Issue>", 255, false, -1},
        {"<Issue>Q</Issue>", 16, false, -1},
        // Beyond 8 bits: passed over, not cut to 44.
        {"<PackId Issue='300'/>", 255, false, -1},
        {"<PackId Issue='3'/><PackId Issue='300'/>", 3, false, -1},
        // "#" keeps an issue of 26 or more that the identity holds, and only such an issue.
        {"<PackId Issue='30'/><Issue>#</Issue>", 30, false, -1},
        {"<PackId Issue='5'/><Issue>#</Issue>", 255, false, -1},
        {"<PackId Issue='30'/><Issue>b</Issue>", 255, false, -1},
        {"<Issue>C</Issue><PackId Issue='5'/>", 5, false, -1},
        {"<PackId Issue='5'/><Issue>C</Issue>", 2, false, -1},
        {"<BuiltIn>True</BuiltIn><Type>golden</Type>", 255, false, -1},
        {"<BuiltIn>true</BuiltIn><Type>Golden</Type>", 255, true, 0},
        {"<Type>Testing</Type>", 255, false, 1},
    };
    for (const Case &c : cases) {
        const ReadManifest read =
            readManifest(QStringLiteral("<FixturePackage><MetaData>%1</MetaData></FixturePackage>").arg(c.metadata));
        ASSERT_TRUE(read.ok) << c.metadata;
        EXPECT_EQ(read.pack.id.issue, c.issue) << c.metadata;
        EXPECT_EQ(read.pack.builtIn, c.builtIn) << c.metadata;
        EXPECT_EQ(read.pack.type, c.type) << c.metadata;
    }
    // Every issue the identity can hold reads back as it was written.
    for (int issue = 0; issue <= 255; ++issue) {
        FixturePack written = packRecord();
        written.setIssue(quint8(issue));
        QByteArray bytes = writtenManifest(written);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        FixturePack back;
        ASSERT_TRUE(FixturePackStreamer().load(&buffer, back).first) << issue;
        EXPECT_EQ(back.id, written.id) << issue;
    }
    FixturePack unknownIssue = packRecord();
    unknownIssue.setIssue(255);
    EXPECT_TRUE(unknownIssue.id.toString().endsWith(QStringLiteral("_Issue_#")));
    EXPECT_TRUE(writtenManifest(unknownIssue).contains("<Issue>#</Issue>"));
    const ReadManifest id = readManifest(QStringLiteral(
        "<FixturePackage FormatVersion='65539'><MetaData><PackId SourceUUID='6b1f3c2a-9d4e-4f7a-8b21-0c5d3e7f9a10' "
        "FirmwareVersion='3.6.2 BETA4'/><CreationSource Organisation='O' Machine='M'><x/></CreationSource>"
        "</MetaData></FixturePackage>"));
    EXPECT_EQ(id.pack.id.sourceUuid, PackUuid);
    EXPECT_EQ(id.pack.id.softwareVersion(), SoftwareVersion(3, 6, 2, 0x84));
    EXPECT_EQ(id.pack.id.issue, 0xFF);
    // 65539 is 65536 + 3: the format version keeps its low 16 bits, unlike an issue that does not
    // fit, which is passed over.
    EXPECT_EQ(id.pack.formatVersion, 3);
    EXPECT_EQ(id.pack.organisation, QStringLiteral("O"));
    EXPECT_EQ(id.pack.machine, QStringLiteral("M"));
}

TEST(FixturePackManifestTest, FileList)
{
    // The kind is matched without regard to case, so "fpga image" is understood. An entry is
    // golden when its Type is exactly Golden or is not given; Debug and lower-case golden both
    // yield 0. The manifest and manufacturer list entries are not kept in the set, since the
    // writer adds those two itself.
    const ReadManifest read = readManifest(QStringLiteral(
        "<FixturePackage><FileList>"
        "<File FileType='fpga image' Version='1.2'>b.fpga</File>"
        "<File FileType='Manifest'>manifest.xml</File><File FileType='Manufacturer List'>manufacturers.xml</File>"
        "<File FileType='No such kind'>z.bin</File>"
        "<File FileType='Fixture Config' Type='Debug' TilewrightVersion='2.1' Revision='9'>a.ldc</File>"
        "<File FileType='Fixture Config' Type='Golden'>a.ldc</File>"
        "<File FileType='Fixture Definition' Type='golden'>a.ldc</File>"
        "</FileList></FixturePackage>"));
    ASSERT_TRUE(read.ok);
    QStringList entries;
    for (const FixturePack::FileEntry &entry : read.pack.files)
        entries << QStringLiteral("%1:%2:%3:%4:%5")
                       .arg(qint64(entry.fileType))
                       .arg(entry.fileName)
                       .arg(entry.golden)
                       .arg(entry.revision)
                       .arg(formatSoftwareVersion(entry.version, QStringLiteral("M.m")));
    // One entry per type and name (the first stays), ordered by type; an unknown kind sorts last.
    EXPECT_EQ(entries.join(' '),
              QStringLiteral("2:a.ldc:0:9:0.0 3:a.ldc:0:65535:0.0 8:b.fpga:1:65535:1.2 "
                             "4294967295:z.bin:1:65535:0.0"));
    // Written back as "???", an unknown kind reads back as the first kind with that name.
    const ReadManifest again = readManifest(QString::fromUtf8(writtenManifest(read.pack)).section('\n', 2));
    ASSERT_TRUE(again.ok);
    EXPECT_EQ(std::prev(again.pack.files.end())->fileType, 9u);
}

TEST(FixturePackManifestTest, FixtureList)
{
    // Manufacturer ids follow C notation: 2066, 0x812 and octal 04022 (4 * 512 + 2 * 8 + 2) are
    // one number. 0812 has an 8 in an octal number, so it reads as 0 and the fixture is kept under
    // manufacturer 0. The fixtures without a product id or with manufacturer 0xFFFF are dropped
    // without failing the load. Of two fixtures with one key the later replaces the earlier, the
    // reverse of the file list.
    const ReadManifest keys = readManifest(fixtureList(QStringLiteral(
        "<Fixture ManufacturerId='2066' FamilyId='1' ProductId='1'><Name>first</Name></Fixture>"
        "<Fixture ManufacturerId='0x812' FamilyId='1' ProductId='2'><Name>hex</Name></Fixture>"
        "<Fixture ManufacturerId='04022' FamilyId='1' ProductId='3'><Name>octal</Name></Fixture>"
        "<Fixture ManufacturerId='0812' FamilyId='1' ProductId='4'><Name>bad octal</Name><Class>Root "
        "Node</Class></Fixture>"
        "<Fixture ManufacturerId='2066' FamilyId='1'><Name>no product</Name></Fixture>"
        "<Fixture ManufacturerId='0xFFFF' FamilyId='1' ProductId='5'><Name>no manufacturer</Name></Fixture>"
        "<Fixture ManufacturerId='2066' FamilyId='1' "
        "ProductId='1'><Name>later</Name><Class>fixture</Class></Fixture>")));
    ASSERT_TRUE(keys.ok) << keys.message.toStdString();
    QStringList names;
    for (const auto &[key, entry] : keys.pack.fixtures)
        names << QStringLiteral("%1:%2:%3").arg(key.toString(), entry.name).arg(entry.fixtureClass);
    EXPECT_EQ(names.join(' '),
              QStringLiteral("0x0000,01,04:bad octal:1 0x0812,01,01:later:4 0x0812,01,02:hex:-1 "
                             "0x0812,01,03:octal:-1"));

    // Parts keep document order, so section 3 stays ahead of 1, while options are sorted by card
    // type. CardType abc reads as 0 and a missing one as -1. The second option for card 0,
    // dup.fpga, is dropped because the card is already taken.
    const ReadManifest options = readManifest(fixtureList(QStringLiteral(
        "<Fixture ManufacturerId='0x032c' FamilyId='1' ProductId='10'><Firmware>"
        "<Part SectionType='3'><Option CardType='5' File='a.ldc'/><Option CardType='6' File='b.ldc'/></Part>"
        "<Part SectionType='1'><Option CardType='abc' File='z.fpga'/><Option File='any.fpga'/>"
        "<Option CardType='0' File='dup.fpga'/></Part>"
        "</Firmware></Fixture>")));
    ASSERT_TRUE(options.ok) << options.message.toStdString();
    EXPECT_EQ(partsOf(options.pack, PanelKey), QStringLiteral("3[5:a.ldc,6:b.ldc] 1[-1:any.fpga,0:z.fpga]"));
    // Written without card types on a part other than FPGA: the two options collapse on reading.
    const ReadManifest again = readManifest(QString::fromUtf8(writtenManifest(options.pack)).section('\n', 2));
    EXPECT_EQ(partsOf(again.pack, PanelKey), QStringLiteral("3[-1:a.ldc] 1[-1:any.fpga,0:z.fpga]"));

    // A sub-device is written without firmware, so its parts do not survive.
    FixturePack subDevices = packRecord();
    subDevices.fixtures[PanelKey].fixtureClass = 2;
    const ReadManifest withoutParts = readManifest(QString::fromUtf8(writtenManifest(subDevices)).section('\n', 2));
    // Empty text means that the fixture was found and has no parts; a lost fixture would show the
    // marker for an absent one.
    EXPECT_EQ(partsOf(withoutParts.pack, PanelKey), QString());
    EXPECT_EQ(withoutParts.pack.fixtures.at(PanelKey).fixtureClass, 2);
}

TEST(FixturePackManifestTest, FailuresAsATable)
{
    struct Case
    {
        const char *fixture;
        const char *message;
    };
    // A section type that is absent, 0 or not a number counts as missing, as does an absent or
    // empty file name. Card type 4294967295 has the same 32 bits as -1, the value of an option
    // without a card, and is refused on section 1.
    const Case cases[] = {
        {"<Firmware><Part><Option File='a'/></Part></Firmware>", "Section type is missing from firmware part."},
        {"<Firmware><Part SectionType='0'/></Firmware>", "Section type is missing from firmware part."},
        {"<Firmware><Part SectionType='x'/></Firmware>", "Section type is missing from firmware part."},
        {"<Firmware><Part SectionType='1'><Option CardType='4294967295' File='a'/></Part></Firmware>",
         "Card type for firmware part \"1\" is invalid."},
        {"<Firmware><Part SectionType='2'><Option CardType='1'/></Part></Firmware>",
         "File option is missing from firmware part \"2\"."},
        {"<Firmware><Part SectionType='6'><Option File=''/></Part></Firmware>",
         "File option is missing from firmware part \"6\"."},
    };
    for (const Case &c : cases) {
        const ReadManifest read = readManifest(fixtureList(
            QStringLiteral("<Fixture ManufacturerId='1' FamilyId='1' ProductId='1'>%1</Fixture>").arg(c.fixture)));
        EXPECT_FALSE(read.ok) << c.fixture;
        EXPECT_EQ(read.message, QString::fromLatin1(c.message)) << c.fixture;
    }
    // FamilyId does not take hex, although ManufacturerId does, and the bad value fails the whole
    // load.
    const ReadManifest badFamily =
        readManifest(fixtureList(QStringLiteral("<Fixture ManufacturerId='1' FamilyId='0x01' ProductId='1'/>")));
    EXPECT_FALSE(badFamily.ok);
    EXPECT_TRUE(badFamily.message.startsWith(QStringLiteral("Invalid attribute FamilyId in ")))
        << badFamily.message.toStdString();
    // A card type of 4294967295 is refused only on an FPGA part.
    const ReadManifest otherPart = readManifest(fixtureList(
        QStringLiteral("<Fixture ManufacturerId='1' FamilyId='1' ProductId='1'><Firmware><Part SectionType='3'>"
                       "<Option CardType='4294967295' File='a'/></Part></Firmware></Fixture>")));
    EXPECT_TRUE(otherPart.ok);
}

// In packs of certain versions a fixture or file without a tool version takes the version of the
// pack on loading.
TEST(FixturePackManifestTest, ToolVersionsOfOldPacksAreBackFilled)
{
    struct Case
    {
        SoftwareVersion pack;
        bool backFilled;
    };
    // There are two ranges and not one cut-off. The first takes in the older versions and reaches
    // into 3.5.1, where 0x82 and 0xC7 are still filled in but 0x83 and 0x41 are not. The second
    // lies within 3.6.0, from 0xC1 to 0xD3, with 0xC0 and 0xD4 just outside.
    const Case cases[] = {
        {SoftwareVersion(2, 9, 9), true},        {SoftwareVersion(3, 4, 0, 0xC1), true},
        {SoftwareVersion(3, 5, 0, 0x41), true},  {SoftwareVersion(3, 5, 1, 0x82), true},
        {SoftwareVersion(3, 5, 1, 0x83), false}, {SoftwareVersion(3, 5, 1, 0xC7), true},
        {SoftwareVersion(3, 5, 1, 0x41), false}, {SoftwareVersion(3, 5, 1), false},
        {SoftwareVersion(3, 6, 0), false},       {SoftwareVersion(3, 6, 0, 0xC0), false},
        {SoftwareVersion(3, 6, 0, 0xC1), true},  {SoftwareVersion(3, 6, 0, 0xD3), true},
        {SoftwareVersion(3, 6, 0, 0xD4), false}, {SoftwareVersion(3, 7, 0), false},
    };
    for (const Case &c : cases) {
        // The version goes in as text and is compared as a number afterwards, so this form must
        // read back as the same version.
        const QString version = c.pack.toString(false);
        const ReadManifest read = readManifest(
            QStringLiteral("<FixturePackage><MetaData><PackId FirmwareVersion='%1'/></MetaData>"
                           "<FileList><File FileType='Fixture Config' TilewrightVersion='0.0.0 RC2'>a.ldc</File>"
                           "<File FileType='Fixture Config' TilewrightVersion='1.0'>b.ldc</File></FileList>"
                           "<FixtureList><Fixture ManufacturerId='1' FamilyId='1' ProductId='1'/></FixtureList>"
                           "</FixturePackage>")
                .arg(version));
        ASSERT_TRUE(read.ok) << version.toStdString();
        const SoftwareVersion expected = c.backFilled ? c.pack : SoftwareVersion();
        EXPECT_EQ(read.pack.fixtures.begin()->second.toolVersion, expected) << version.toStdString();
        // a.ldc gives 0.0.0 RC2. With all three numbers 0 it counts as having no version, so the
        // pack's version replaces it where filling in applies; elsewhere 0.0.0 with 0x42 stays.
        EXPECT_EQ(read.pack.files.begin()->toolVersion, c.backFilled ? c.pack : SoftwareVersion(0, 0, 0, 0x42))
            << version.toStdString();
        // Files of one kind sort by name, so b.ldc is second. It states a version, 1.0, and keeps
        // it in every case.
        EXPECT_EQ(std::next(read.pack.files.begin())->toolVersion, SoftwareVersion(1, 0, 0)) << version.toStdString();
    }
    // Without a PackId the version is 255.255.255: nothing is filled in.
    const ReadManifest noId =
        readManifest(fixtureList(QStringLiteral("<Fixture ManufacturerId='1' FamilyId='1' ProductId='1'/>")));
    EXPECT_EQ(noId.pack.fixtures.begin()->second.toolVersion, SoftwareVersion());
}

TEST(FixturePackManifestTest, NamesAndQueries)
{
    FixturePack pack = packRecord();
    pack.name = QStringLiteral("Acme Panels");
    pack.id = FixturePack::Id(PackUuid, SoftwareVersion(1, 2, 0, 0x43), 1);
    pack.directory = QDir(QStringLiteral("/packs/work/acme"));
    EXPECT_EQ(pack.bundleFileName(false, false), QStringLiteral("Acme_Panels_1.2.RC3_IssueB.ldx"));
    // The first argument asks for the folder, the second for the compressed ending. bundleFileName
    // places the bundle beside the pack folder, in /packs/work, while plainBundleFileName places
    // it inside, in /packs/work/acme.
    EXPECT_EQ(pack.bundleFileName(true, true), QStringLiteral("/packs/work/Acme_Panels_1.2.RC3_IssueB.ldxz"));
    EXPECT_EQ(pack.plainBundleFileName(false, true), QStringLiteral("Acme_Panels.ldxz"));
    EXPECT_EQ(pack.plainBundleFileName(true, false), QStringLiteral("/packs/work/acme/Acme_Panels.ldx"));
    // For these two types the name carries a date and time in place of the issue, so its shape is
    // checked and not its value.
    for (const qint32 type : {qint32(FixturePack::Testing), -1}) {
        pack.type = type;
        EXPECT_TRUE(QRegularExpression(
                        QStringLiteral("^Acme_Panels_1\\.2\\.RC3_\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d\\.ldx$"))
                        .match(pack.bundleFileName(false, false))
                        .hasMatch())
            << pack.bundleFileName(false, false).toStdString();
    }
    EXPECT_TRUE(FixturePack::isCompressedBundleFile(QFileInfo(QStringLiteral("a.ldxz"))));
    EXPECT_FALSE(FixturePack::isCompressedBundleFile(QFileInfo(QStringLiteral("a.LDXZ"))));
    EXPECT_EQ(FixturePack::bundleFileType(QFileInfo(QStringLiteral("a.ldx"))), FileType::FixturePack);
    EXPECT_EQ(FixturePack::fileName(FixturePack::Changes), QStringLiteral("changes.txt"));
    EXPECT_EQ(FixturePack::fileName(FixturePack::PackFile(5)), QStringLiteral("???"));
    EXPECT_EQ(FixturePack::buildTypeName(7), QStringLiteral("N/A"));
    EXPECT_EQ(FixturePack::sectionTypeName(2), QStringLiteral("Nios FW"));
    EXPECT_EQ(FixturePack::sectionTypeName(99), QStringLiteral("Dorsk Blobs"));

    // The pack has version 1.2.0 with 0x43. For that same version, true moves the issue from 1 to
    // 2 and false leaves it alone. Plain 1.2.0 differs in its last number, so it counts as another
    // version and the issue starts again at 0.
    pack.advanceIssue(SoftwareVersion(1, 2, 0, 0x43), true);
    EXPECT_EQ(pack.id.issue, 2);
    pack.advanceIssue(SoftwareVersion(1, 2, 0, 0x43), false);
    EXPECT_EQ(pack.id.issue, 2);
    pack.advanceIssue(SoftwareVersion(1, 2, 0), true);
    EXPECT_EQ(pack.id.issue, 0);

    // The key takes product, family and manufacturer, the reverse of the printed 0x032c010a.
    // Erasing by key does nothing if the entry is already absent.
    const FixTemplateKey absent(0x0A, 0x01, 0x032C);
    pack.fixtures.erase(absent);
    EXPECT_EQ(pack.fixtureName(absent), QStringLiteral("Fixture 0x032c010a not found"));
    EXPECT_EQ(pack.fixtureName(OtherPanelKey), QStringLiteral("Panel B"));
    EXPECT_EQ(pack.fixtureClass(absent), -1);
    EXPECT_FALSE(pack.containsFixture(absent));
    EXPECT_EQ(pack.fixtureVersion(absent).revision, 0xFFFF);
    EXPECT_EQ(pack.fixtureVersion(OtherPanelKey).revision, 7);
    EXPECT_EQ(pack.fixtureVersion(OtherPanelKey).packVersion, SoftwareVersion(1, 2, 0, 0x43));
    EXPECT_EQ(pack.manufacturerName(0x032C), QStringLiteral("Corvane"));
    EXPECT_EQ(pack.manufacturerName(1), QStringLiteral("Unknown (0x0001)"));
}

TEST(FixturePackManifestTest, FirmwareFilesStayInsideThePack)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    FixturePack pack = packRecord();
    pack.directory = QDir(folder.path());
    const QString base = QDir::cleanPath(folder.path());
    // The pack is captured by reference, so each call sees the format version set just before it.
    // The path is copied because replace() changes the string.
    const auto files = [&](int cardType) {
        QStringList list;
        for (const auto &[section, path] : pack.firmwareFiles(PanelKey, cardType))
            list << QStringLiteral("%1=%2").arg(section).arg(QString(path).replace(base, QStringLiteral("@")));
        return list.join(' ');
    };
    // The folder is still empty, so a path is given whether or not the file exists. A section
    // without an option for the card is listed all the same, with an empty path, as section 1 is
    // for card 7.
    EXPECT_EQ(files(4), QStringLiteral("1=@/032c010a_4.fpga 3=@/032c010a.ldc"));
    EXPECT_EQ(files(7), QStringLiteral("1= 3=@/032c010a.ldc"));
    // With format version 0, card 4 gets nothing at all, not even the file of section 3, while
    // card 3 still gets its list.
    pack.formatVersion = 0;
    EXPECT_EQ(files(4), QString());
    EXPECT_EQ(files(3), QStringLiteral("1= 3=@/032c010a.ldc"));
    EXPECT_TRUE(pack.firmwareFiles(FixTemplateKey(1, 2, 3), 0).empty());

    // Names that leave the pack give no path: an absolute one, "..", and a link out of the pack.
    ASSERT_TRUE(writeBytes(folder.filePath(QStringLiteral("outside/secret")), "secret"));
    ASSERT_TRUE(QDir().mkpath(folder.filePath(QStringLiteral("pack"))));
    // The link lies inside the pack by name and its target outside, so comparing path text alone
    // would not notice it.
    ASSERT_TRUE(QFile::link(folder.filePath(QStringLiteral("outside/secret")),
                            folder.filePath(QStringLiteral("pack/link.ldc"))));
    pack.directory = QDir(folder.filePath(QStringLiteral("pack")));
    pack.formatVersion = 2;
    // ../outside/secret leads to the file created above, so its empty path comes from leaving the
    // pack and not from a missing file. The name starting with sub comes down to the same place
    // once its dots are resolved.
    for (const char *name : {"/etc/shadow", "../outside/secret", "sub/../../outside/secret", "link.ldc"}) {
        // The option names no card, so it fits the card type 0 asked for below and the name is
        // really looked at.
        pack.fixtures[PanelKey].parts = {FixturePack::FirmwarePart{3, {{-1, QString::fromLatin1(name)}}}};
        const auto found = pack.firmwareFiles(PanelKey, 0);
        ASSERT_EQ(found.size(), 1u) << name;
        EXPECT_TRUE(found.front().second.isEmpty()) << name;
        EXPECT_TRUE(pack.readFirmwareImages(PanelKey, 0).empty()) << name;
    }
}

TEST(FixturePackManifestTest, RevisionLogRoundTrip)
{
    RevisionLog log;
    log.name = QStringLiteral("Test Panels");
    log.entries.push_back({QStringLiteral("3.7.1"), QStringLiteral("A"), QStringLiteral("me"),
                           QStringLiteral("yesterday"), QStringLiteral("O"), QStringLiteral("M"),
                           QStringLiteral("n1")});
    log.entries.push_back(
        {QStringLiteral("x"), QStringLiteral("#"), QString(), QString(), QString(), QString(), QStringLiteral("n2")});
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    ASSERT_TRUE(RevisionLogStreamer().save(&out, log));
    EXPECT_TRUE(bytes.contains("<RevisionLog>"));
    QBuffer in;
    // "RevisionLog>" ends both the start tag and the end tag of the root, so one replace() renames
    // the two together. The load below shows that the reader accepts a root called Log.
    in.setData(QByteArray(bytes).replace("RevisionLog>", "Log>"));
    in.open(QIODevice::ReadOnly);
    RevisionLog read;
    ASSERT_TRUE(RevisionLogStreamer().load(&in, read).first);
    EXPECT_EQ(read.name, log.name);
    EXPECT_EQ(read.entries, log.entries);
}
