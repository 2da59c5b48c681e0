/*
 * Tests the reader of simulated panel walls, first on short JSON texts written into the tests and
 * then on wall files loaded by relative path, which only works from the expected working
 * directory. The inline cases check how fields reach a SimulatedCard, what absent fields become,
 * and that a refused text leaves a reason in the error string. The file cases check card counts,
 * serial numbers and link statuses. The last case builds a fixture pack from the panel types the
 * walls name and looks them up in a library loaded from it.
 */
#include "panel_simulator/PanelWall.h"

#include "fixture_library/tests/LibraryFolders.h"
#include "zentavo_objects/FixtureTemplateNames.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(PanelWall, ReadsACard)
{
    QString error;
    const std::optional<PanelWall> wall = parsePanelWall(R"({"cards": [{
        "mac": "00:1a:2b:3c:4d:01", "subPort": 2, "port": 1, "version": 3,
        "linkA": "0x001a2b3c4d000000", "statusA": 129, "codeListFlags": 1, "readZero": true,
        "writeTransaction": 9,
        "nodes": [{"subSlot": 0, "template": "0ca10102"}, {"subSlot": 4, "template": "0ca10205"}],
        "parameters": [{"pid": 2, "value": "0102"}, {"pid": 700, "instance": 1, "subSlot": 4, "value": ""}],
        "refusesAnswers": true, "busyReplies": 7, "busyIntervalMs": 800, "dropAfterChunks": 2}]})",
                                                         &error);
    // A refused text gives an empty optional, so the ASSERT has to end the test before the wall is
    // dereferenced below.
    ASSERT_TRUE(wall) << error.toStdString();
    ASSERT_EQ(wall->cards.size(), 1u);
    const SimulatedCard &card = wall->cards[0];
    // The text gives 00:1a:2b:3c:4d:01 and the wire address begins with 02. Only bit 1 of the
    // first byte differs, the bit that marks an Ethernet address as locally administered.
    EXPECT_EQ(card.wireAddress(), (MacAddress{0x02, 0x1a, 0x2b, 0x3c, 0x4d, 0x01}));
    EXPECT_EQ(card.port, 1);
    EXPECT_EQ(card.version, 3);
    EXPECT_EQ(card.linkA, 0x001a2b3c4d000000u);
    // The text has no linkB. An absent link reads as 0, which the link test further down takes as
    // no neighbouring card.
    EXPECT_EQ(card.linkB, 0u);
    EXPECT_EQ(card.statusA, 129);
    EXPECT_TRUE(card.readZero);
    EXPECT_EQ(card.writeTransaction, 9);
    ASSERT_EQ(card.nodes.size(), 2u);
    EXPECT_EQ(card.nodes[1].subSlot, 4);
    // The text form has its most significant digits first, while the constructor takes the lowest
    // byte first: "0ca10205" splits into 0ca1, 02 and 05 and becomes (0x05, 0x02, 0x0ca1).
    EXPECT_EQ(card.nodes[1].key, FixTemplateKey(0x05, 0x02, 0x0ca1));
    // Parameters are held by sub-slot first and then by the pair of pid and instance. This one
    // names neither a sub-slot nor an instance, so both read as 0.
    EXPECT_EQ(card.parameters.at(0).at({2, 0}), QByteArray::fromHex("0102"));
    // An empty value is still a held parameter. Were it dropped while reading, at() would throw
    // here.
    EXPECT_EQ(card.parameters.at(4).at({700, 1}), QByteArray());
    EXPECT_TRUE(card.refusesAnswers);
    EXPECT_EQ(card.busyReplies, 7);
    EXPECT_EQ(card.busyIntervalMs, 800);
    EXPECT_EQ(card.dropAfterChunks, 2);
    // Without them a card takes every answer, works at once and stays.
    const std::optional<PanelWall> plain =
        parsePanelWall(R"({"cards": [{"mac": "00:1a:2b:3c:4d:01", "nodes": [{"template": "0ca10102"}]}]})", &error);
    ASSERT_TRUE(plain) << error.toStdString();
    EXPECT_FALSE(plain->cards[0].refusesAnswers);
    EXPECT_EQ(plain->cards[0].busyIntervalMs, 0);
    // -1 stands for a description without the field. It is not the start of an open negative
    // range: the malformed cases below include -2.
    EXPECT_EQ(plain->cards[0].dropAfterChunks, -1);
}

// A seam grid fills sub-slot 0 of the card with two-byte registers, one instance per seam. The
// test flattens both the registers and the expected table into one text, so a missing, extra or
// wrong register shows up as a difference between two strings.
TEST(PanelWall, GivesACardTheSeamRegistersOfItsGrid)
{
    QString error;
    const std::optional<PanelWall> wall = parsePanelWall(R"({"cards": [{"mac": "00:1a:2b:3c:4d:01",
        "nodes": [{"subSlot": 0, "template": "0ca10102"}], "seamGrid": {"columns": 2, "rows": 1}}]})",
                                                         &error);
    ASSERT_TRUE(wall) << error.toStdString();
    // 2 x 1: horizontal seams 0..3 (two columns, two row boundaries), vertical 0..2.
    std::string text;
    // The map is walked in key order, by pid and then by instance. The table below must therefore
    // keep its pids ascending, or equal contents would compare as different.
    for (const auto &[pid, value] : wall->cards[0].parameters.at(0))
        text += std::to_string(pid.first) + "," + std::to_string(pid.second) + "=" + value.toHex().toStdString() + " ";
    std::string expected;
    // Each row gives a pid, its starting value and its number of instances. Horizontal seams are 2
    // columns times 2 row boundaries, so 4; vertical seams are 3 column boundaries times 1 row, so
    // 3. Six pids of each kind make 24 + 18 = 42 registers.
    for (const auto &[ids, count] :
         std::vector<std::pair<std::vector<std::pair<int, const char *>>, int>>{{{{510, "0000"}}, 4},
                                                                                {{{511, "0000"}}, 3},
                                                                                {{{514, "7fff"}}, 4},
                                                                                {{{515, "7fff"}}, 3},
                                                                                {{{600, "0000"}}, 4},
                                                                                {{{601, "0000"}}, 4},
                                                                                {{{602, "0000"}}, 3},
                                                                                {{{603, "0000"}}, 3},
                                                                                {{{608, "7fff"}}, 4},
                                                                                {{{609, "7fff"}}, 4},
                                                                                {{{610, "7fff"}}, 3},
                                                                                {{{611, "7fff"}}, 3}})
        for (int instance = 0; instance < count; ++instance)
            expected += std::to_string(ids[0].first) + "," + std::to_string(instance) + "=" + ids[0].second + " ";
    EXPECT_EQ(text, expected);
    // The card and the row count are the same as in the accepted text above, so it is the 300
    // columns that get this one refused.
    EXPECT_FALSE(parsePanelWall(R"({"cards": [{"mac": "00:1a:2b:3c:4d:01",
        "nodes": [{"subSlot": 0, "template": "0ca10102"}], "seamGrid": {"columns": 300, "rows": 1}}]})",
                                &error));
}

TEST(PanelWall, RefusesMalformedDescriptions)
{
    // Several values sit just past a limit: sub-slot 256 and pid 65536 are the first that do not
    // fit 8 and 16 bits, and version 5 follows the highest version the shipped walls are checked
    // for. The value "0" is half a byte of hex. A second node is refused on a version 1 card, and
    // the last cases cover a repeated MAC address and numbers out of range or not whole.
    const char *const cases[] = {
        "[]",
        R"({"cards": [{"mac": "00:1a:2b:3c:4d", "nodes": [{"template": "0ca10102"}]}]})",
        R"({"cards": [{"mac": "00:1a:2b:3c:4d:zz", "nodes": [{"template": "0ca10102"}]}]})",
        R"({"cards": [{"mac": "00:1a:2b:3c:4d:01", "nodes": []}]})",
        R"({"cards": [{"mac": "00:1a:2b:3c:4d:01", "version": 5, "nodes": [{"template": "0ca10102"}]}]})",
        R"({"cards": [{"mac": "00:1a:2b:3c:4d:01", "version": 1,
            "nodes": [{"template": "0ca10102"}, {"subSlot": 1, "template": "0ca10102"}]}]})",
        R"({"cards": [{"mac": "00:1a:2b:3c:4d:01", "nodes": [{"subSlot": 256, "template": "0ca10102"}]}]})",
        R"({"cards": [{"mac": "00:1a:2b:3c:4d:01", "nodes": [{"template": "0ca1"}]}]})",
        R"({"cards": [{"mac": "00:1a:2b:3c:4d:01", "linkA": "x", "nodes": [{"template": "0ca10102"}]}]})",
        R"({"cards": [{"mac": "00:1a:2b:3c:4d:01", "nodes": [{"template": "0ca10102"}],
            "parameters": [{"pid": 65536, "value": "00"}]}]})",
        R"({"cards": [{"mac": "00:1a:2b:3c:4d:01", "nodes": [{"template": "0ca10102"}],
            "parameters": [{"pid": 2, "value": "0"}]}]})",
        R"({"cards": [{"mac": "00:1a:2b:3c:4d:01", "nodes": [{"template": "0ca10102"}]},
                      {"mac": "00:1a:2b:3c:4d:01", "nodes": [{"template": "0ca10102"}]}]})",
        R"({"cards": [{"mac": "00:1a:2b:3c:4d:01", "nodes": [{"template": "0ca10102"}], "busyIntervalMs": 60001}]})",
        R"({"cards": [{"mac": "00:1a:2b:3c:4d:01", "nodes": [{"template": "0ca10102"}], "dropAfterChunks": -2}]})",
        R"({"cards": [{"mac": "00:1a:2b:3c:4d:01", "nodes": [{"template": "0ca10102"}], "dropAfterChunks": 1.5}]})",
    };
    for (const char *text : cases) {
        SCOPED_TRACE(text);
        // The string is new for each case, so a reason left by an earlier text cannot satisfy the
        // check that this one gave its own.
        QString error;
        EXPECT_FALSE(parsePanelWall(text, &error));
        EXPECT_FALSE(error.isEmpty());
    }
    // The brackets balance, so the text is well-formed JSON nested 101 levels deep, counting the
    // outer object. The exact message shows that the depth is what gets it refused.
    const QByteArray tooDeep = R"({"cards": )" + QByteArray(100, '[') + QByteArray(100, ']') + "}";
    QString wallError;
    EXPECT_FALSE(parsePanelWall(tooDeep, &wallError));
    EXPECT_EQ(wallError.toStdString(), "nested deeper than 64 levels");
    QString cardError;
    // The single-card reader gets the same text, although it describes a wall. That it answers
    // with the depth message shows the limit is applied before the card's fields are looked at.
    EXPECT_FALSE(parseSimulatedCard(tooDeep, &cardError));
    EXPECT_EQ(cardError.toStdString(), "nested deeper than 64 levels");
}

// What one shipped wall must contain. The two minimum fields are lower bounds, so a wall may gain
// cards without a change here, while ports, distribution units and older versions are compared
// exactly.
struct ShippedWall
{
    const char *name;
    size_t minimumCards;
    // The number of different port values among the cards, not the highest port number.
    int ports;
    int distributionUnits;
    size_t minimumAssignable; // receiver cards of protocol version 4, which the unit assigns
    std::set<int> olderVersions; // the older protocol versions among the cards
    bool serialNumbers; // every card reports a serial number of its own, which names it in the log
};

// The walls the project ships, one file at a time: the small one for tests, the show-sized one
// for development machines and benchmarks (at least 200 cards to assign, and a card of each older
// protocol version, which the unit finds and does not assign).
TEST(PanelWall, ShippedWallsLoad)
{
    const FixTemplateKey distributionUnit(0xFF, 0xFF, 0x032c);
    const ShippedWall walls[] = {{"../walls/small.json", 4, 1, 0, 4, {}, false},
                                 {"../walls/show.json", 200, 4, 1, 200, {0, 1, 2, 3}, true}};
    for (const ShippedWall &shipped : walls) {
        SCOPED_TRACE(shipped.name);
        QString error;
        const std::optional<PanelWall> wall = loadPanelWall(QString::fromLatin1(shipped.name), &error);
        ASSERT_TRUE(wall) << error.toStdString();
        EXPECT_GE(wall->cards.size(), shipped.minimumCards);
        std::set<int> ports;
        std::set<int> older;
        int units = 0;
        size_t assignable = 0;
        std::set<QByteArray> serials;
        for (const SimulatedCard &card : wall->cards) {
            ports.insert(card.port);
            if (shipped.serialNumbers) {
                // Both lookups use find and an ASSERT, so a card without the parameter fails with
                // a message instead of an exception from at(). The serial number is pid 3,
                // instance 0, of sub-slot 0.
                const auto slot = card.parameters.find(0);
                ASSERT_NE(slot, card.parameters.end());
                const auto serial = slot->second.find({3, 0});
                ASSERT_NE(serial, slot->second.end()) << "a card without a serial number";
                // insert reports false in its second member when the value is already in the set,
                // so two cards sharing a serial number fail here and the message shows which
                // number it is.
                EXPECT_TRUE(serials.insert(serial->second).second) << serial->second.toStdString();
            }
            // Reading the first node without a check relies on the reader refusing a card with an
            // empty node list, which is one of the malformed cases above.
            const bool unit = card.nodes[0].key == distributionUnit;
            units += unit ? 1 : 0;
            // The condition groups as (!unit && card.version == 4) ? 1 : 0, so a distribution unit
            // does not count as assignable whatever its version.
            assignable += !unit && card.version == 4 ? 1 : 0;
            // Distribution units are not left out here. The empty set expected of the small wall
            // therefore means that none of its cards, units included, is older than version 4.
            if (card.version < 4)
                older.insert(card.version);
        }
        EXPECT_EQ(int(ports.size()), shipped.ports);
        EXPECT_EQ(units, shipped.distributionUnits);
        EXPECT_GE(assignable, shipped.minimumAssignable);
        EXPECT_EQ(older, shipped.olderVersions);
    }
}

// The show-sized wall's cards (the wall that run-unit and the window tests play) report a link
// (bits 2 to 4 of the port status) on each port that is cabled: to the next card (a link address)
// or to the unit (the port that faces it, bit 7), and none on the free port at the end of a
// string. Protocol version 1 sends its statuses in an older layout and is left out. (The small
// wall is a fixture of the frame tests, which compare its bytes.)
TEST(PanelWall, TheShowWallReportsALinkOnEveryCabledPort)
{
    for (const char *name : {"../walls/show.json"}) {
        QString error;
        const std::optional<PanelWall> wall = loadPanelWall(QString::fromLatin1(name), &error);
        ASSERT_TRUE(wall) << name << ": " << error.toStdString();
        int linked = 0;
        for (const SimulatedCard &card : wall->cards) {
            if (card.version == 1)
                continue;
            // Pairs each port's status with the link of the same port, so that one loop body
            // checks both sides of a card.
            const std::pair<quint8, quint64> ports[] = {{card.statusA, card.linkA}, {card.statusB, card.linkB}};
            for (const auto &[status, link] : ports) {
                if (!(status & 0x01))
                    continue;
                // Status 0x85 with link 0 is cabled because of bit 7, and 0x85 & 0x1C = 0x04
                // reports the link, so it passes. Status 0x01 with link 0 is a free port, and bits
                // 2 to 4 must be clear. A port with bit 0 clear has been skipped already.
                const bool cabled = link != 0 || (status & 0x80);
                EXPECT_EQ(bool(status & 0x1C), cabled)
                    << name << " " << macAddressText(card.mac).toStdString() << " status " << int(status);
                linked += cabled ? 1 : 0;
            }
        }
        // Without this the test would also pass on a wall where no port was checked or none was
        // cabled.
        EXPECT_GT(linked, 0) << name;
    }
}

// Every panel type the shipped walls name is in a pack the tests build, so that a unit loading
// that pack knows each card announced; the distribution unit's type is the library's own.
TEST(PanelWall, ShippedWallsNamePanelTypesOfATestPack)
{
    // A set, because many cards share a type and both walls may name the same one; the pack needs
    // each type once.
    std::set<FixTemplateKey> named;
    for (const char *name : {"../walls/small.json", "../walls/show.json"}) {
        QString error;
        const std::optional<PanelWall> wall = loadPanelWall(QString::fromLatin1(name), &error);
        ASSERT_TRUE(wall) << name << ": " << error.toStdString();
        for (const SimulatedCard &card : wall->cards) {
            for (const SimulatedNode &node : card.nodes)
                named.insert(node.key);
        }
    }
    std::vector<FixTemplateKey> panelTypes;
    for (const FixTemplateKey &key : named) {
        if (key != dorskFixTemplateKey)
            panelTypes.push_back(key);
    }
    ASSERT_FALSE(panelTypes.empty());

    pack_test::LibraryFolders folders;
    const FixturePack pack = pack_test::libraryPack(0x52, 1, 0, QStringLiteral("Simulated wall"), panelTypes);
    folders.install(pack);
    pack_test::CollectedMessages messages;
    const std::unique_ptr<DiskFixtureLibrary> library = folders.loadedLibrary(&messages);
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join(QLatin1Char('\n')).toStdString();
    // This walks the named types and not panelTypes, so the distribution unit's type, which was
    // kept out of the pack, is looked up as well and must still be found.
    for (const FixTemplateKey &key : named) {
        SCOPED_TRACE(key.toHexString().toStdString());
        const FixtureTemplate *found = library->findFixtureTemplate(key);
        ASSERT_NE(found, nullptr);
        if (key == dorskFixTemplateKey) {
            EXPECT_EQ(found->fixtureClass, FixtureClass::DistributionUnit);
        } else {
            EXPECT_EQ(found->name, pack_test::templateName(pack.name, key));
            // A matching name alone would not show where the template came from; the source pack
            // ties it to the pack installed above.
            EXPECT_EQ(library->sourcePackOf(key), pack.id);
        }
    }
}

} // namespace
