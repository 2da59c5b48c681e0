/*
 * Checks ManufacturersXmlStreamer in both directions through in-memory buffers. Reading feeds a
 * small XML body through readManufacturers and compares the table, flattened by textOf into
 * "id=name" pairs, with an expected string. Writing saves a table, looks for the exact spelling of
 * the ids and reads the bytes back into an equal table.
 */
#include "fixture_library/ManufacturersXmlStreamer.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {

ManufacturerNames readManufacturers(const QByteArray &body, bool *ok = nullptr)
{
    QBuffer buffer;
    // The prolog is added here, so a body must start at its root element.
    buffer.setData("<?xml version=\"1.0\"?>\n<?StreamVersion 60?>\n" + body);
    buffer.open(QIODevice::ReadOnly);
    ManufacturerNames table;
    const auto [loaded, message] = ManufacturersXmlStreamer().load(&buffer, table);
    if (ok)
        *ok = loaded;
    return table;
}

QString textOf(const ManufacturerNames &table)
{
    QStringList pairs;
    for (const auto &pair : table.left)
        pairs << QStringLiteral("%1=%2").arg(pair.first).arg(pair.second);
    return pairs.join(' ');
}

QByteArray writtenManufacturers(const ManufacturerNames &table)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(ManufacturersXmlStreamer().save(&buffer, table));
    return bytes;
}

} // namespace

TEST(ManufacturersXmlStreamerTest, ReadsPairsAsTheFirstElementOfAnIdOrANameGivesThem)
{
    struct Case
    {
        const char *what;
        const char *body;
        const char *expected;
    };
    // A later entry loses if its id or its name is taken. In the first case 0x2A, octal 052
    // (5*8+2) and 42 are all the id 42, so only A stays; in the second the name A keeps id 1.
    const Case cases[] = {
        {"every base",
         "<Manufacturers><Manufacturer Id='0x2A'><Name>A</Name></Manufacturer>"
         "<Manufacturer Id='052'><Name>B</Name></Manufacturer>"
         "<Manufacturer Id='42'><Name>C</Name></Manufacturer></Manufacturers>",
         "42=A"},
        {"same name, other id",
         "<M><Manufacturer Id='1'><Name>A</Name></Manufacturer>"
         "<Manufacturer Id='2'><Name>A</Name></Manufacturer></M>",
         "1=A"},
        {"names in any case, other children skipped",
         "<x><manufacturer ID='7' Other='1'><NAME>Seven</NAME><Logo><a/></Logo></manufacturer><Else/></x>", "7=Seven"},
        {"id that is not a number is 0", "<x><Manufacturer Id='x'><Name>Zero</Name></Manufacturer></x>", "0=Zero"},
        {"an element without id or name does not repeat the one before",
         "<x><Manufacturer Id='5'><Name>Five</Name></Manufacturer><Manufacturer><Name>None</Name></Manufacturer>"
         "<Manufacturer Id='6'/></x>",
         "0=None 5=Five 6="},
    };
    for (const Case &c : cases) {
        bool ok = false;
        EXPECT_EQ(textOf(readManufacturers(c.body, &ok)), QString::fromLatin1(c.expected)) << c.what;
        EXPECT_TRUE(ok) << c.what;
    }
    // Starts as true so that only a failed load can clear it; here Manufacturer is never closed.
    bool ok = true;
    readManufacturers("<x><Manufacturer Id='1'><Name>A</Name></x>", &ok);
    EXPECT_FALSE(ok);
}

TEST(ManufacturersXmlStreamerTest, WritesAscendingIdsInLowerCaseHexAndReadsThemBack)
{
    ManufacturerNames table;
    table.insert(ManufacturerNames::value_type(5, QStringLiteral("Five")));
    table.insert(ManufacturerNames::value_type(1, QStringLiteral("One")));
    table.insert(ManufacturerNames::value_type(42, QStringLiteral("Forty-two")));
    table.insert(ManufacturerNames::value_type(0x12345, QStringLiteral("Wide")));
    const QByteArray written = writtenManufacturers(table);
    EXPECT_TRUE(written.contains("<?StreamVersion 60?>"));
    const int one = written.indexOf("Id=\"0x0001\"");
    const int five = written.indexOf("Id=\"0x0005\"");
    // indexOf gives -1 for absent text, so without this check a missing id 1 would still pass the
    // order test below.
    EXPECT_GE(one, 0);
    EXPECT_GT(five, one);
    // Ids are padded to four hex digits, so 42 becomes 0x002a, while a wider one such as 0x12345
    // keeps its five.
    EXPECT_TRUE(written.contains("Id=\"0x002a\""));
    EXPECT_TRUE(written.contains("Id=\"0x12345\""));
    // The written prolog is cut off because readManufacturers adds its own, and a second XML
    // declaration is not well-formed.
    EXPECT_EQ(textOf(readManufacturers(written.mid(written.indexOf("<Manufacturers")))), textOf(table));
    EXPECT_TRUE(writtenManufacturers(ManufacturerNames()).contains("<Manufacturers/>"));
}
