#pragma once
// The fixture pack of a simulated wall: the panel types of the wall's cards, described once (read
// from JSON, walls/panel-types.json) and built into the pack that the unit needs to support those
// cards, so that a wall and its pack cannot drift apart: every card type of the wall must be
// described (except the distribution unit's, dorskFixTemplateKey, which the fixture library knows
// itself), and the pack holds the wall's types and no others.
//
// {"pack": {"name": "Demo Wall Panels", "uuid": "{6f0c...}", "version": "1.0",
//           "author": "Demo Walls", "created": "2025-01-06T00:00:00Z"},
//  "manufacturers": [{"id": "0ca1", "name": "Demo Walls"}],
//  "types": [{"template": "0ca10101", "name": "Demo 500 Indoor r1", "pixels": [64, 32],
//             "millimetres": [500, 250]}]}
//
// "id" is a manufacturer id in hexadecimal, "template" a FixTemplateKey hex form whose
// manufacturer is listed; "pixels" are the columns and rows of the panel (1 to 4096), "millimetres"
// its width and height (above 0, up to 10 m). The pack is a built-in Golden pack of format version
// 2, issue A, with one definition file per type (its dimensions, the default operating mode and
// the cards' eight-byte firmware version parameter); the pack's version is the firmware the
// wall's cards run, and its template files' version and revision the configuration they report;
// its UUID is made from the description's UUID and the wall's types (a name-based UUID), so a wall
// of other types has a pack of its own.
//
// Pure functions; any thread.

#include "fixture_library/FixturePack.h"
#include "panel_simulator/PanelWall.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <map>
#include <optional>
#include <vector>

struct WallPanelType
{
    FixTemplateKey key;
    QString name;
    quint32 horizontalPixels = 0;
    quint32 verticalPixels = 0;
    double widthMm = 0.0;
    double heightMm = 0.0;
};

struct WallPanelTypes
{
    // The bounds of a description.
    static constexpr quint32 MaximumPixels = 4096;
    static constexpr double MaximumMm = 10000.0;

    QString packName;
    QUuid packUuid;
    SoftwareVersion version;
    QString author;
    QDateTime created;
    ManufacturerNames manufacturers;
    std::map<FixTemplateKey, WallPanelType> types;
};

// Reads a description; nothing, with the reason in *error, when it is malformed.
std::optional<WallPanelTypes> parseWallPanelTypes(const QByteArray &json, QString *error);
std::optional<WallPanelTypes> loadWallPanelTypes(const QString &path, QString *error);

struct WallFixturePack
{
    FixturePack pack;
    std::vector<FixtureTemplate> templates; // in key order
};

// The pack of the wall's card types; nothing, with the reason in *error (naming the first card
// whose type is not described), when the description does not cover the wall.
std::optional<WallFixturePack> wallFixturePack(const PanelWall &wall, const WallPanelTypes &types, QString *error);
// Writes the pack's bundle file (FixturePack::writeBundle).
bool writeWallFixturePack(const WallFixturePack &pack, const QString &bundlePath, QString *error);
