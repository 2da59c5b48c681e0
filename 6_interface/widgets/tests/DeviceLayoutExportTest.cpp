// The texts and the file of the device layout export: the node address and rotation texts over a
// table of cases, every property of fixtures in a small project (template, layer, group, canvas
// place, chain offset), the CSV golden read back by Python's csv module, and the failures a save
// reports (a device not open for writing, a file that cannot be opened, a full disk on a small
// tmpfs when run as root).
#include "widgets/devices/DeviceLayoutExport.h"

#include "testing/Bytes.h"
#include "testing/PrivateTmpfs.h"
#include "testing/PythonCsv.h"
#include "topology/FixtureTopology.h"
#include "topology/PanelTopology.h"
#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/Group.h"
#include "zentavo_objects/Layer.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include <QBuffer>
#include <QDir>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace device_layout_export_test {

namespace Layout = DeviceLayoutExport;
using DeviceLayoutExport::macAddressText;
using DeviceLayoutExport::propertyValues;
using DeviceLayoutExport::rotationText;
using DeviceLayoutExport::Rows;
using DeviceLayoutExport::saveLayoutCsv;
using DeviceLayoutExport::writeLayoutCsv;

// An unreadable file and an empty one both give an empty array, so a caller can only tell them
// from expected content that is not empty.
QByteArray layoutFileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(DeviceLayoutExport, NodeAddressAndRotationTexts)
{
    // The upper 48 bits of the node give the six lower-case hex pairs and the low 16 bits a
    // decimal suffix, left out when zero: 0x0011223344550003 becomes 00:11:22:33:44:55 and then
    // ",3".
    const struct
    {
        quint64 node;
        const char *text;
    } addresses[] = {
        {0, "00:00:00:00:00:00"},
        {0x0011223344550000ull, "00:11:22:33:44:55"},
        {0x0011223344550003ull, "00:11:22:33:44:55,3"},
        {0xFFEEDDCCBBAAFFFFull, "ff:ee:dd:cc:bb:aa,65535"},
    };
    for (const auto &c : addresses) {
        EXPECT_EQ(macAddressText(c.node), QString::fromLatin1(c.text)) << c.text;
    }
    // The group's angle is taken off the fixture's rotation first. A result whose magnitude
    // exceeds 180 is replaced by 360 minus that magnitude, so 200 gives 160, while -90 and 180
    // stay as they are. The text has six significant digits, hence 12.3457.
    const struct
    {
        double rotation;
        double groupAngle;
        const char *text;
    } rotations[] = {
        {10, 330, "40"}, // r = -320, folded to 360 - 320
        {10, 0, "10"},   {200, 0, "160"}, {-90, 0, "-90"}, {180, 0, "180"}, {12.3456789, 0, "12.3457"},
    };
    for (const auto &c : rotations) {
        EXPECT_EQ(rotationText(c.rotation, c.groupAngle), QString::fromLatin1(c.text))
            << c.rotation << " " << c.groupAngle;
    }
}

// A small project with one template, one layer and one group, to which each case adds its
// fixtures. The topology is not kept up to date by addFixture, so a case calls rebuild() after its
// last addition and before it reads chain offsets through values().
class LayoutProject : public ::testing::Test
{
protected:
    LayoutProject()
    {
        database.add(MISC_ARRAY_ID, std::make_unique<CanvasProperties>(), canvasPropertiesRef.objectId);
        auto type = std::make_unique<FixtureTemplate>();
        // The comma here and the quotation marks in the layer's name below must come through
        // propertyValues unchanged, since quoting belongs to the CSV writer alone.
        type->name = QStringLiteral("Tile, 16");
        // The three parts come back as the product, family and manufacturer texts, the first two
        // padded to two hex digits and the last to four.
        type->key = FixTemplateKey(0x0a, 0x01, 0x012c);
        type->setDimensions(16, 16, 8.0, 8.0);
        templateId = database.add(FIXTURE_TEMPLATE_ARRAY_ID, std::move(type));
        auto layer = std::make_unique<::Layer>();
        layer->name = QStringLiteral("Front \"main\"");
        layerId = database.add(LAYER_ARRAY_ID, std::move(layer));
        // The id is fixed at 4 and no name is set, so the expected group text is "Group 5", one
        // more than the id.
        database.add(GROUP_ARRAY_ID, std::make_unique<::Group>(), 4);
    }

    // Returns the id under which the project stores the fixture. A downstream fixture must be
    // added before the one that links to it, because its id is needed here; INVALID_OBJECT leaves
    // the fixture without a link.
    quint32 addFixture(QPointF position, double rotation, quint64 node, quint32 groupId, quint32 downstream)
    {
        auto fixture = std::make_unique<Fixture>(templateId);
        fixture->position = position;
        fixture->rotation = rotation;
        fixture->nodeAddress = node;
        fixture->layerId = layerId;
        fixture->groupId = groupId;
        if (downstream != Archive::INVALID_OBJECT)
            fixture->setLinkTarget(downstream, FixtureTopology::MainLink);
        return database.add(FIXTURE_ARRAY_ID, std::move(fixture));
    }

    // The looked-up object is dereferenced at once, so the id must be one that addFixture
    // returned.
    std::vector<QString> values(quint32 id)
    {
        return propertyValues(*Archive::getObject(FIXTURE_ARRAY_ID, id).as<Fixture>(), id, panels, topology);
    }

    object_test::ProjectTestDatabase database{{{LAYER_ARRAY_ID, 0x80000000u, QStringLiteral("layer"), 100},
                                               {PANEL_ARRAY_ID, 0x80000000u, QStringLiteral("panel"), 2048}}};
    quint32 templateId = 0;
    quint32 layerId = 0;
    // Declared before the topology, which is built with its address, and therefore also destroyed
    // after it.
    PanelTopology panels;
    FixtureTopology topology{&panels};
};

TEST_F(LayoutProject, EveryPropertyOfAFixture)
{
    // Stored first but second in the chain: the next fixture links to it, which gives that one
    // offset 0 and this one offset 1.
    const quint32 second = addFixture({1234567, -3.5}, 200, 0, Archive::INVALID_OBJECT, Archive::INVALID_OBJECT);
    const quint32 first = addFixture({10.4, 20.6}, 30, 0x0011223344550003ull, 4, second);
    topology.rebuild();

    const std::vector<QString> a = values(first);
    // An assertion that stops the case, because the lines below index the vector by property.
    ASSERT_EQ(a.size(), size_t(Layout::PropertyCount));
    EXPECT_EQ(a[Layout::TypeName], QStringLiteral("Tile, 16"));
    EXPECT_EQ(a[Layout::ProductId], QStringLiteral("0x0a"));
    EXPECT_EQ(a[Layout::FamilyId], QStringLiteral("0x01"));
    EXPECT_EQ(a[Layout::ManufacturerId], QStringLiteral("0x012c"));
    // The corner (-0.5, -0.5) turned by 30 degrees about the first pixel's centre lands at
    // (10.717, 20.417).
    EXPECT_EQ(a[Layout::XPosition], QStringLiteral("11"));
    EXPECT_EQ(a[Layout::YPosition], QStringLiteral("20"));
    EXPECT_EQ(a[Layout::Rotation], QStringLiteral("30")) << "a group without a placement is not turned";
    EXPECT_EQ(a[Layout::Group], QStringLiteral("Group 5"));
    EXPECT_EQ(a[Layout::Layer], QStringLiteral("Front \"main\""));
    EXPECT_EQ(a[Layout::FixtureId], QString::number(first));
    EXPECT_EQ(a[Layout::MacAddress], QStringLiteral("00:11:22:33:44:55,3"));
    EXPECT_EQ(a[Layout::SerialNumber], QString()) << "no device discovered";
    EXPECT_EQ(a[Layout::TopologyOffset], QStringLiteral("0"));

    const std::vector<QString> b = values(second);
    // The rounded corner is 1234568, and six significant digits turn it into exponent form.
    EXPECT_EQ(b[Layout::XPosition], QStringLiteral("1.23457e+06"));
    EXPECT_EQ(b[Layout::YPosition], QStringLiteral("-2")) << "the corner turned by 200 degrees: -2.359";
    EXPECT_EQ(b[Layout::Rotation], QStringLiteral("160"));
    EXPECT_EQ(b[Layout::Group], QString());
    EXPECT_EQ(b[Layout::MacAddress], QStringLiteral("00:00:00:00:00:00"));
    EXPECT_EQ(b[Layout::TopologyOffset], QStringLiteral("1"));

    // Without a rotation the corner is the position itself, so this shows plain rounding to the
    // nearest integer: 10.4 to 10 and 20.6 to 21. The rebuild below takes in the fixture added
    // since the last one.
    const quint32 plain = addFixture({10.4, 20.6}, 0, 0, Archive::INVALID_OBJECT, Archive::INVALID_OBJECT);
    topology.rebuild();
    const std::vector<QString> c = values(plain);
    EXPECT_EQ(c[Layout::XPosition], QStringLiteral("10"));
    EXPECT_EQ(c[Layout::YPosition], QStringLiteral("21"));
    EXPECT_EQ(c[Layout::Rotation], QStringLiteral("0"));
}

TEST_F(LayoutProject, AMissingTemplateOrLayerLeavesItsTextsEmpty)
{
    // The fixture is never added to the project, and its template 77 and layer 55 are not there
    // either. The lookups have to yield empty texts, while the fixture id still appears because it
    // is passed as an argument.
    Fixture loose(77);
    loose.layerId = 55;
    const std::vector<QString> texts = propertyValues(loose, 9, panels, topology);
    EXPECT_EQ(texts[Layout::TypeName], QString());
    EXPECT_EQ(texts[Layout::ProductId], QString());
    EXPECT_EQ(texts[Layout::Layer], QString());
    EXPECT_EQ(texts[Layout::FixtureId], QStringLiteral("9"));
}

// Between them the rows hold each reason for quoting: a comma, a quotation mark and a line break
// inside a cell. The last row has no cells at all.
const Rows goldenRows{
    {"Type Name", "MAC Address", "Layer"},
    {"Tile, 16", "00:11:22:33:44:55,3", "Front \"main\""},
    {"Plain", "00:00:00:00:00:00", "two\nlines"},
    {},
};

TEST(DeviceLayoutExport, WritesRfc4180QuotedLinesThatPythonReadsBack)
{
    QBuffer buffer;
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    ASSERT_TRUE(writeLayoutCsv(buffer, goldenRows));
    // Only cells that need it are quoted, and a quotation mark inside one is doubled. Each row
    // ends in a single line feed, so the row without cells adds just that character.
    EXPECT_EQ(buffer.data().toStdString(),
              "Type Name,MAC Address,Layer\n"
              "\"Tile, 16\",\"00:11:22:33:44:55,3\",\"Front \"\"main\"\"\"\n"
              "Plain,00:00:00:00:00:00,\"two\nlines\"\n"
              "\n");

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("layout.csv"));
    ASSERT_TRUE(saveLayoutCsv(path, goldenRows));
    const testing_support::CsvReadBack read = testing_support::readCsvWithPython(path);
    // Without a usable Python the case is skipped, but only after the exact bytes were compared
    // above. An error from a Python that did run fails the case.
    if (!read.available)
        GTEST_SKIP() << read.error.toStdString();
    ASSERT_TRUE(read.error.isEmpty()) << read.error.toStdString();
    // Still four rows although the file has five line feeds, as the one inside the quoted cell
    // does not end its row.
    ASSERT_EQ(read.rows.size(), 4);
    for (int row = 0; row < 3; ++row) {
        const QJsonArray fields = read.rows[row].toArray();
        ASSERT_EQ(fields.size(), 3) << row;
        for (int cell = 0; cell < 3; ++cell) {
            EXPECT_EQ(fields[cell].toString(), goldenRows[size_t(row)][size_t(cell)]) << row << " " << cell;
        }
    }
    EXPECT_TRUE(read.rows[3].toArray().isEmpty()) << "an empty row is an empty line";
}

TEST(DeviceLayoutExport, FailuresAreReported)
{
    QBuffer closed;
    EXPECT_FALSE(writeLayoutCsv(closed, goldenRows)) << "not open";
    QBuffer readOnly;
    ASSERT_TRUE(readOnly.open(QIODevice::ReadOnly));
    EXPECT_FALSE(writeLayoutCsv(readOnly, goldenRows)) << "not writable";

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The directory "missing" does not exist, and the save must report that instead of creating
    // it.
    EXPECT_FALSE(saveLayoutCsv(dir.filePath(QStringLiteral("missing/layout.csv")), goldenRows));
}

TEST(DeviceLayoutExport, AFullDiskIsReportedAndKeepsTheOldFile)
{
    SKIP_UNLESS_ROOT("mount a small tmpfs in a private mount namespace");
    Rows rows;
    // Each row takes at least 203 bytes (200 letters, a comma, one digit or more and the line
    // feed), so 2000 rows exceed 400,000 bytes and cannot fit the 65,536 bytes of the mount.
    const QString longText(200, QLatin1Char('x'));
    for (int row = 0; row < 2000; ++row) {
        rows.push_back({longText, QString::number(row)});
    }
    // The body reports through its return value: an empty string means success, any other text
    // names the step that failed.
    RUN_ON_PRIVATE_TMPFS(64 << 10, [&](const QString &mount) -> std::string {
        const QString target = mount + QStringLiteral("/layout.csv");
        QFile old(target);
        if (!old.open(QIODevice::WriteOnly) || old.write("old") != 3)
            return "could not write the old file";
        // Closed before the save, so that the three bytes are in the file and not in a buffer.
        old.close();
        if (saveLayoutCsv(target, rows))
            return "the full disk was reported as success";
        // This holds only if the save leaves the target alone until the new content is complete;
        // truncating it and writing in place would lose the old bytes.
        if (layoutFileBytes(target) != "old")
            return "the old file was not kept";
        return std::string();
    });
}

} // namespace device_layout_export_test
