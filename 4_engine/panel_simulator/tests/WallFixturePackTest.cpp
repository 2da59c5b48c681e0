// The fixture pack of a wall's panel types: the shipped description covers the shipped walls, the
// pack built from it holds exactly the wall's card types and installs as a built-in pack that
// serves each of them, and a description that does not cover its wall or does not read is refused
// with the reason.
#include "panel_simulator/WallFixturePack.h"

#include "fixture_library/tests/LibraryFolders.h"
#include "zentavo_objects/FixtureTemplateNames.h"
#include "zentavo_objects/Panel.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Relative to the working directory, like the wall paths in the tests below.
const char ShippedTypes[] = "../walls/panel-types.json";

// A description of one type, with one field replaced by the case's text.
QByteArray description(const QString &pack, const QString &makers, const QString &types)
{
    // The arg overload with several strings replaces its markers in one pass, so a percent sign
    // inside an inserted text is not taken for a marker.
    return QStringLiteral(R"({"pack": %1, "manufacturers": %2, "types": %3})").arg(pack, makers, types).toUtf8();
}

// The version has two parts on purpose of the reading test below, which expects the absent third
// part to become 0.
const QString GoodPack =
    QStringLiteral(R"({"name": "P", "uuid": "{1994a760-28bf-4af7-b408-266231fafe24}", "version": "1.2",)"
                   R"( "author": "A", "created": "2025-01-06T00:00:00Z"})");
// The id has to equal the first four digits of the template in GoodTypes. If only one of them
// changes, the description is refused because the type's manufacturer is not listed.
const QString GoodMakers = QStringLiteral(R"([{"id": "0ca1", "name": "Demo Walls"}])");
const QString GoodTypes =
    QStringLiteral(R"([{"template": "0ca10101", "name": "T", "pixels": [64, 32], "millimetres": [500, 250]}])");

// An ASSERT cannot be used in a function that returns a value, so a failed load is recorded with
// EXPECT and an empty description is returned. The calling test goes on and may report further
// failures that follow from this one.
WallPanelTypes shippedTypes()
{
    QString error;
    std::optional<WallPanelTypes> types = loadWallPanelTypes(QString::fromLatin1(ShippedTypes), &error);
    EXPECT_TRUE(types) << error.toStdString();
    return types ? *types : WallPanelTypes();
}

// Fails softly in the same way as shippedTypes: the caller gets a wall without cards. The test
// that installs the packs then stops at its check for an empty set of card types.
PanelWall shippedWall(const char *name)
{
    QString error;
    std::optional<PanelWall> wall = loadPanelWall(QString::fromLatin1(name), &error);
    EXPECT_TRUE(wall) << name << ": " << error.toStdString();
    return wall ? *wall : PanelWall();
}

// The wall's card types as the cards announce them, the distribution unit's left out.
std::set<FixTemplateKey> cardTypes(const PanelWall &wall)
{
    std::set<FixTemplateKey> keys;
    for (const SimulatedCard &card : wall.cards) {
        for (const SimulatedNode &node : card.nodes) {
            if (node.key != dorskFixTemplateKey)
                keys.insert(node.key);
        }
    }
    return keys;
}

// Takes each shipped wall through the whole path: description and wall make a pack, the pack is
// written as a bundle, a library loads the bundle, and the templates it serves are compared with
// the description and with what the cards hold.
TEST(WallFixturePack, TheShippedWallsPacksServeEachCardTypeAsBuiltIn)
{
    // Read once for both walls, since a single description has to cover the types of each.
    const WallPanelTypes types = shippedTypes();
    for (const char *name : {"../walls/small.json", "../walls/show.json"}) {
        SCOPED_TRACE(name);
        const PanelWall wall = shippedWall(name);
        const std::set<FixTemplateKey> expected = cardTypes(wall);
        ASSERT_FALSE(expected.empty());
        QString error;
        const std::optional<WallFixturePack> built = wallFixturePack(wall, types, &error);
        ASSERT_TRUE(built) << error.toStdString();
        // Comparing whole sets catches an error in either direction, a card type missing from the
        // pack as well as a described type that this wall does not use.
        std::set<FixTemplateKey> inPack;
        for (const auto &entry : built->pack.fixtures)
            inPack.insert(entry.first);
        EXPECT_EQ(inPack, expected) << "the pack holds the wall's card types and no others";

        // Installed as the unit installs it: a bundle in the built-in folder, loaded by the library.
        pack_test::LibraryFolders folders;
        const QString bundle = folders.builtinFolder() + QStringLiteral("/demo-wall.ldx");
        // The bundle has to be in the folder before loadedLibrary runs below, because that call is
        // what loads it.
        ASSERT_TRUE(writeWallFixturePack(*built, bundle, &error)) << error.toStdString();
        pack_test::CollectedMessages messages;
        const std::unique_ptr<DiskFixtureLibrary> library = folders.loadedLibrary(&messages);
        EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join(QLatin1Char('\n')).toStdString();
        // The size and the count together say that this pack was loaded and that no other was.
        EXPECT_EQ(library->loadedPackIds().size(), 1u);
        EXPECT_EQ(library->loadedPackIds().count(built->pack.id), 1u);
        EXPECT_TRUE(library->isBuiltInPack(built->pack.id));
        for (const SimulatedCard &card : wall.cards) {
            for (const SimulatedNode &node : card.nodes) {
                // The distribution unit's type is looked up too, although the pack does not hold
                // it. Only the comparison with the description is skipped for it, as it has no
                // entry there.
                const FixtureTemplate *served = library->findFixtureTemplate(node.key);
                ASSERT_NE(served, nullptr)
                    << macAddressText(card.mac).toStdString() << " " << node.key.toHexString().toStdString();
                if (node.key == dorskFixTemplateKey)
                    continue;
                // at() finds the key because wallFixturePack has accepted the wall, and it refuses
                // one with a type the description lacks.
                const WallPanelType &described = types.types.at(node.key);
                EXPECT_EQ(served->name, described.name);
                EXPECT_EQ(served->fixtureClass, FixtureClass::Fixture);
                EXPECT_EQ(served->horizontalPixels, described.horizontalPixels);
                EXPECT_EQ(served->verticalPixels, described.verticalPixels);
                EXPECT_EQ(served->physicalSize, QSizeF(described.widthMm, described.heightMm));
                EXPECT_FALSE(served->operatingModes.empty());
                // The parameters read below are those of sub-slot 0, so they can only be compared
                // with the template of the node in that slot. Cards older than version 4 are left
                // out as well.
                if (node.subSlot != 0 || card.version < 4 || std::string(name) != "../walls/show.json")
                    continue;
                // A card of the show wall answers its firmware and configuration versions in the
                // sizes its type defines (a longer answer is refused), and they are the ones its
                // pack carries, so the unit's table shows them as current. (The small wall's
                // configuration values tell its cards apart in the frame tests.)
                const std::map<SimulatedPid, QByteArray> &held = card.parameters.at(0);
                // These two parameters are the ones decodePanelVersions takes. The presence check
                // on each of them also keeps the at() calls after the loop from throwing.
                for (const SimulatedPid &pid : {SimulatedPid{2, 0}, SimulatedPid{28, 0}}) {
                    const Parameter *defined = served->findParameter(PID(pid.first, pid.second));
                    ASSERT_NE(defined, nullptr) << pid.first;
                    ASSERT_EQ(held.count(pid), 1u) << pid.first;
                    EXPECT_EQ(held.at(pid).size(), int(defined->size))
                        << macAddressText(card.mac).toStdString() << " PID " << pid.first;
                }
                // The firmware version comes back as the pack's version, and the configuration
                // version and its revision as the tool version and revision. A change to the
                // shipped description's versions therefore needs the same change in the wall's
                // parameters.
                const PanelVersionInfo versions = decodePanelVersions(held.at({2, 0}), held.at({28, 0}));
                const PanelImageVersion carried = library->panelImageVersion(node.key);
                EXPECT_EQ(versions.firmware, carried.packVersion) << macAddressText(card.mac).toStdString();
                EXPECT_EQ(versions.configuration, carried.toolVersion) << macAddressText(card.mac).toStdString();
                EXPECT_EQ(versions.configurationRevision, carried.revision) << macAddressText(card.mac).toStdString();
            }
        }
        EXPECT_EQ(library->manufacturerName(0x0CA1), QStringLiteral("Demo Walls"));
    }
}

// All three packs come from one description, so a difference between their ids can only come from
// the walls. The show wall is loaded and built twice to show that nothing else, such as the time
// of the run, enters the id.
TEST(WallFixturePack, AWallOfOtherTypesHasAPackOfItsOwn)
{
    const WallPanelTypes types = shippedTypes();
    QString error;
    const std::optional<WallFixturePack> small = wallFixturePack(shippedWall("../walls/small.json"), types, &error);
    const std::optional<WallFixturePack> show = wallFixturePack(shippedWall("../walls/show.json"), types, &error);
    const std::optional<WallFixturePack> again = wallFixturePack(shippedWall("../walls/show.json"), types, &error);
    ASSERT_TRUE(small && show && again) << error.toStdString();
    EXPECT_NE(small->pack.id, show->pack.id);
    EXPECT_EQ(show->pack.id, again->pack.id) << "the same wall always makes the same pack";
    // The version inside the pack's id is the one the description gives.
    EXPECT_EQ(show->pack.id.softwareVersion(), types.version);
    EXPECT_TRUE(show->pack.builtIn);
}

// The first card is a distribution unit and needs no description, and the second has a described
// type. The third fails on its second node, so the test also shows that nodes after the first are
// checked and that the reason names the card and the type.
TEST(WallFixturePack, AWallWithACardTypeNotDescribedIsRefusedNamingTheCard)
{
    QString error;
    const std::optional<PanelWall> wall = parsePanelWall(
        R"({"cards": [{"mac": "00:1a:2b:00:00:fe", "nodes": [{"template": "032cffff"}]},
                      {"mac": "00:1a:2b:01:00:01", "nodes": [{"template": "0ca10101"}]},
                      {"mac": "00:1a:2b:01:00:02", "nodes": [{"template": "0ca10101"}, {"subSlot": 1, "template": "0ca10909"}]}]})",
        &error);
    ASSERT_TRUE(wall) << error.toStdString();
    EXPECT_FALSE(wallFixturePack(*wall, shippedTypes(), &error));
    EXPECT_EQ(error, QStringLiteral("card 00:1a:2b:01:00:02: its panel type 0ca10909 is not described"));

    // With the distribution unit left out there is no type to put in a pack. This is refused with
    // a reason of its own instead of giving an empty pack.
    const std::optional<PanelWall> onlyAHub =
        parsePanelWall(R"({"cards": [{"mac": "00:1a:2b:00:00:fe", "nodes": [{"template": "032cffff"}]}]})", &error);
    ASSERT_TRUE(onlyAHub) << error.toStdString();
    EXPECT_FALSE(wallFixturePack(*onlyAHub, shippedTypes(), &error));
    EXPECT_EQ(error, QStringLiteral("the wall has no panel"));
}

TEST(WallFixturePack, ReadsADescriptionAndRefusesMalformedOnes)
{
    QString error;
    const std::optional<WallPanelTypes> good =
        parseWallPanelTypes(description(GoodPack, GoodMakers, GoodTypes), &error);
    ASSERT_TRUE(good) << error.toStdString();
    EXPECT_EQ(good->packName, QStringLiteral("P"));
    // The text says "1.2"; the part it leaves out reads as 0.
    EXPECT_EQ(good->version, SoftwareVersion(1, 2, 0));
    ASSERT_EQ(good->types.size(), 1u);
    const WallPanelType &type = good->types.begin()->second;
    EXPECT_EQ(type.key, FixTemplateKey(1, 1, 0x0CA1));
    EXPECT_EQ(type.horizontalPixels, 64u);
    EXPECT_EQ(type.verticalPixels, 32u);
    EXPECT_EQ(type.widthMm, 500.0);

    struct Case
    {
        QByteArray json;
        std::string reason;
    };
    const QString typeForm = QStringLiteral(R"({"template": "%1", "name": "T", "pixels": %2, "millimetres": %3})");
    // Builds a description with a single type and valid surroundings. Pixels and millimetres are
    // passed as JSON text, so a case can give a fraction or an array of the wrong length.
    const auto oneType = [&](const QString &key, const QString &pixels, const QString &mm) {
        return description(GoodPack, GoodMakers, QLatin1Char('[') + typeForm.arg(key, pixels, mm) + QLatin1Char(']'));
    };
    // Faults in a type's own fields share this one reason, which does not say which field was at
    // fault.
    const std::string refusedType = "a type without a valid template, name, pixels and millimetres";
    const Case cases[] = {
        {"[]", "not a JSON object"},
        {"{", "not JSON: unterminated object"},
        {description(GoodPack, GoodMakers, QString(100, QLatin1Char('[')) + QString(100, QLatin1Char(']'))),
         "nested deeper than 64 levels"},
        {description(R"({"name": "P", "version": "1.0", "created": "2025-01-06T00:00:00Z"})", GoodMakers, GoodTypes),
         "\"pack\" needs a name, a UUID, a version and a creation time (and texts without control characters)"},
        {description(R"({"name": "P\u0014", "uuid": "{1994a760-28bf-4af7-b408-266231fafe24}", "version": "1.0",)"
                     R"( "created": "2025-01-06T00:00:00Z"})",
                     GoodMakers, GoodTypes),
         "\"pack\" needs a name, a UUID, a version and a creation time (and texts without control characters)"},
        {description(GoodPack, R"([{"id": "ca1", "name": "Demo"}])", GoodTypes),
         "a manufacturer without a valid id and name"},
        {description(GoodPack, R"([{"id": "0ca1", "name": "Demo\ufffe"}])", GoodTypes),
         "a manufacturer without a valid id and name"},
        {description(GoodPack, R"([{"id": "0ca1", "name": "A"}, {"id": "0ca1", "name": "B"}])", GoodTypes),
         "manufacturer 0x0ca1 or its name twice"},
        {description(GoodPack, GoodMakers, "[]"), "no \"types\""},
        {oneType("0ca1010", "[64, 32]", "[500, 250]"), refusedType},
        {oneType("0ca1ff01", "[64, 32]", "[500, 250]"), refusedType},
        {oneType("0ca10101", "[0, 32]", "[500, 250]"), refusedType},
        {oneType("0ca10101", "[4097, 32]", "[500, 250]"), refusedType},
        {oneType("0ca10101", "[64.5, 32]", "[500, 250]"), refusedType},
        {oneType("0ca10101", "[64, 32]", "[500]"), refusedType},
        {oneType("0ca10101", "[64, 32]", "[500, 10001]"), refusedType},
        {description(GoodPack, GoodMakers,
                     R"([{"template": "0ca10101", "name": "T\ud800", "pixels": [64, 32], "millimetres": [500, 250]}])"),
         refusedType},
        {oneType("032c0101", "[64, 32]", "[500, 250]"), "type 032c0101: its manufacturer is not listed"},
        {description(GoodPack, GoodMakers,
                     QLatin1Char('[') + GoodTypes.mid(1, GoodTypes.size() - 2) + ", " +
                         GoodTypes.mid(1, GoodTypes.size() - 2) + QLatin1Char(']')),
         "type 0ca10101 twice"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json.toStdString());
        // The string is shared by all cases, so it is emptied to keep an earlier reason from
        // matching here.
        error.clear();
        EXPECT_FALSE(parseWallPanelTypes(c.json, &error));
        EXPECT_EQ(error.toStdString(), c.reason);
    }
}

} // namespace
