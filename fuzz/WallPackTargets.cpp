// Target of the description of a simulated wall's panel types, the file the demo wall's fixture
// pack is built from: a description that reads has types within its bounds, and the pack of a
// wall with one card of each type holds every type and writes its files.

#include "FuzzTarget.h"

#include "panel_simulator/WallFixturePack.h"
#include "servers/HttpHelpers.h"

namespace fuzz {
namespace {

// ---- wall-panel-types: the description's JSON. A description that gives one object a key twice
// is left alone: Qt 5.15's JSON reader leaks the first value of such a key when it is an object.

void runWallPanelTypes(const uint8_t *data, size_t size)
{
    const QByteArray json = bytesOf(data, size);
    if (jsonRepeatsKey(json))
        return;
    QString error;
    const std::optional<WallPanelTypes> types = parseWallPanelTypes(json, &error);
    if (!types) {
        if (error.isEmpty())
            fail("a refused description names no reason");
        return;
    }
    PanelWall wall;
    quint8 lastByte = 0;
    for (const auto &[key, type] : types->types) {
        if (type.horizontalPixels == 0 || type.horizontalPixels > WallPanelTypes::MaximumPixels ||
            type.verticalPixels == 0 || type.verticalPixels > WallPanelTypes::MaximumPixels || !(type.widthMm > 0) ||
            type.widthMm > WallPanelTypes::MaximumMm || !(type.heightMm > 0) ||
            type.heightMm > WallPanelTypes::MaximumMm || type.name.isEmpty() || !key.isComplete())
            fail("a type that reads is out of bounds");
        SimulatedCard card;
        card.mac = MacAddress{0x00, 0x1a, 0x2b, 0x00, quint8(wall.cards.size() >> 8), ++lastByte};
        card.nodes.push_back({0, key});
        wall.cards.push_back(card);
    }
    const std::optional<WallFixturePack> pack = wallFixturePack(wall, *types, &error);
    if (!pack || pack->templates.size() != types->types.size())
        fail("the pack of a described wall misses a type");
    std::map<QString, QByteArray> files;
    if (!pack->pack.directoryFiles(pack->templates, &files) || files.size() != pack->templates.size() + 2)
        fail("the files of a pack are not written");
}

std::vector<NamedInput> wallPanelTypesSeeds()
{
    const QByteArray pack =
        R"("pack": {"name": "Demo Wall Panels", "uuid": "{1994a760-28bf-4af7-b408-266231fafe24}", "version": "1.0",)"
        R"( "author": "Demo Walls", "created": "2025-01-06T00:00:00Z"})";
    const QByteArray makers = R"("manufacturers": [{"id": "0ca1", "name": "Demo Walls"}])";
    return {
        {QStringLiteral("one-type"),
         "{" + pack + ", " + makers +
             R"(, "types": [{"template": "0ca10101", "name": "Demo 500 Indoor r1", "pixels": [64, 32],)"
             R"( "millimetres": [500, 250]}]})"},
        {QStringLiteral("two-makers"),
         "{" + pack +
             R"(, "manufacturers": [{"id": "0ca1", "name": "Demo Walls"}, {"id": "0cb2", "name": "Other"}],)"
             R"( "types": [{"template": "0ca10201", "name": "A", "pixels": [128, 128], "millimetres": [500, 500]},)"
             R"( {"template": "0cb20101", "name": "B", "pixels": [1, 4096], "millimetres": [0.5, 10000]}]})"},
        {QStringLiteral("no-types"), "{" + pack + ", " + makers + R"(, "types": []})"},
    };
}

// A pack name with control characters, which the pack's XML files cannot carry, was taken and the
// pack's manifest then failed to write.
std::vector<NamedInput> wallPanelTypesRegressions()
{
    return {{QStringLiteral("control-characters"),
             QByteArray(R"({"pack": {"name": "^^Demo", "uuid": "{1994a760-28bf-4af7-b408-266231fafe24}",)"
                        R"( "version": "1.0", "author": "Demo Walls", "created": "2025-01-06T00:00:00Z"},)"
                        R"( "manufacturers": [{"id": "0ca1", "name": "Demo Walls"}], "types": [{"template":)"
                        R"( "0ca10101", "name": "T", "pixels": [64, 32], "millimetres": [500, 250]}]})")
                 .replace('^', '\x14')},
            {QStringLiteral("deep-nesting"), R"({"manufacturers": )" + thousandDeepJson() + "}"}};
}

} // namespace

std::vector<Target> wallPackTargets()
{
    return {{"wall-panel-types", runWallPanelTypes, wallPanelTypesSeeds, wallPanelTypesRegressions}};
}

} // namespace fuzz
