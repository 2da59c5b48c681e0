/*
 * Reads a description of panel types and builds from it the fixture pack for a given wall. The
 * distinct template keys of the wall's nodes decide what goes in: each adds a fixture entry, a
 * definition file entry and a template, and writeWallFixturePack later turns these into one
 * bundle. The builder relies on parseWallPanelTypes having checked that each type's manufacturer
 * is listed. UUID and creation time derive from the description and the keys, so the same input
 * gives the same identity.
 */
#include "panel_simulator/WallFixturePack.h"

#include "zentavo_objects/BuiltInTemplateData.h"
#include "zentavo_objects/FixtureTemplateNames.h"

#include "vortan_core/JsonNesting.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <set>

namespace {

// The template files' own version and revision.
constexpr SoftwareVersion TemplateToolVersion(1, 0, 0);
constexpr quint16 TemplateRevision = 1;
constexpr quint8 FirmwareVersionBytes = 8;

// Gives the empty result of the description parser; wallFixturePack has another result type and
// sets its errors itself.
std::optional<WallPanelTypes> refuse(QString *error, const QString &reason)
{
    *error = reason;
    return std::nullopt;
}

// Two numbers in (0, maximum]; whole ones when `whole`.
bool parsePair(const QJsonValue &value, double maximum, bool whole, double *first, double *second)
{
    const QJsonArray pair = value.toArray();
    if (!value.isArray() || pair.size() != 2)
        return false;
    for (int i = 0; i < 2; ++i) {
        const double number = pair[i].toDouble(-1);
        if (!pair[i].isDouble() || !std::isfinite(number) || number <= 0 || number > maximum ||
            (whole && number != std::floor(number)))
            return false;
        (i == 0 ? *first : *second) = number;
    }
    return true;
}

// A name of the description, trimmed; null when it holds a character that the pack's XML files
// cannot carry (a control character, a lone surrogate, U+FFFE or U+FFFF).
QString plainText(const QJsonValue &value)
{
    const QString text = value.toString().trimmed();
    // Trimming comes first, so a line break at either end is dropped while one inside the name is
    // refused. Surrogates that form a pair pass.
    if (!text.isValidUtf16())
        return QString();
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control || c.unicode() >= 0xFFFE)
            return QString();
    }
    // Empty and null mean different things to the caller: blank or absent text comes back empty,
    // refused text null. The author is tested with isNull, so an empty author is accepted and one
    // with a control character is not.
    return text.isNull() ? QString(QLatin1String("")) : text;
}

bool parseManufacturerId(const QString &text, quint16 *id)
{
    bool ok = false;
    const uint value = text.toUInt(&ok, 16);
    // Four characters are required, so "ca1" is refused while "0ca1" gives 0x0CA1. 0xFFFF is not
    // accepted as a manufacturer.
    if (!ok || text.size() != 4 || value == 0xFFFF)
        return false;
    *id = quint16(value);
    return true;
}

FixtureTemplate panelTemplate(const WallPanelType &type)
{
    FixtureTemplate panel;
    panel.key = type.key;
    panel.name = type.name;
    panel.fixtureClass = FixtureClass::Fixture;
    panel.setDimensions(type.horizontalPixels, type.verticalPixels, type.widthMm, type.heightMm);
    panel.operatingModes.push_back(defaultOperatingMode());
    // The cards answer their firmware version (PID 2) with the whole eight-byte version record
    // from protocol version 3 on, as the makers' packs define it; the built-in definition of six
    // bytes is for cards of no known type, and a longer answer than it is refused.
    panel.addParameter(Parameter::define(PID(2, 0), FirmwareVersionBytes, Parameter::Access::ReadOnly,
                                         Parameter::Type::ByteArray, Parameter::Unit::Dimensionless,
                                         Parameter::Cacheable | Parameter::Custom, Parameter::Scope::All),
                       false);
    return panel;
}

} // namespace

std::optional<WallPanelTypes> parseWallPanelTypes(const QByteArray &json, QString *error)
{
    if (jsonNestsDeeperThan(json))
        return refuse(error, jsonNestingMessage());
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    // Syntax errors are told apart from valid JSON of the wrong kind, for which the parser has no
    // message to show.
    if (parseError.error != QJsonParseError::NoError)
        return refuse(error, QStringLiteral("not JSON: %1").arg(parseError.errorString()));
    if (!document.isObject())
        return refuse(error, QStringLiteral("not a JSON object"));
    WallPanelTypes described;
    const QJsonObject pack = document.object().value(QStringLiteral("pack")).toObject();
    described.packName = plainText(pack.value(QStringLiteral("name")));
    described.packUuid = QUuid(pack.value(QStringLiteral("uuid")).toString());
    described.version = SoftwareVersion::fromString(pack.value(QStringLiteral("version")).toString());
    described.author = plainText(pack.value(QStringLiteral("author")));
    described.created = QDateTime::fromString(pack.value(QStringLiteral("created")).toString(), Qt::ISODate);
    // A missing "pack" ends here too: it was read as an empty object, which leaves the name empty.
    if (described.packName.isEmpty() || described.author.isNull() || described.packUuid.isNull() ||
        described.version == SoftwareVersion() || !described.created.isValid())
        return refuse(error,
                      QStringLiteral("\"pack\" needs a name, a UUID, a version and a creation time (and "
                                     "texts without control characters)"));

    for (const QJsonValue &value : document.object().value(QStringLiteral("manufacturers")).toArray()) {
        const QJsonObject maker = value.toObject();
        quint16 id = 0;
        const QString name = plainText(maker.value(QStringLiteral("name")));
        if (!parseManufacturerId(maker.value(QStringLiteral("id")).toString(), &id) || name.isEmpty())
            return refuse(error, QStringLiteral("a manufacturer without a valid id and name"));
        // The table is keyed both ways, so insert fails on a repeated id and also on a repeated
        // name under a new id.
        if (!described.manufacturers.insert(ManufacturerNames::value_type(id, name)).second)
            return refuse(error, QStringLiteral("manufacturer %1 or its name twice").arg(manufacturerIdText(id)));
    }

    const QJsonArray types = document.object().value(QStringLiteral("types")).toArray();
    if (types.isEmpty())
        return refuse(error, QStringLiteral("no \"types\""));
    for (const QJsonValue &value : types) {
        const QJsonObject object = value.toObject();
        const QString keyText = object.value(QStringLiteral("template")).toString();
        WallPanelType type;
        type.key = FixTemplateKey::fromHexString(keyText);
        type.name = plainText(object.value(QStringLiteral("name")));
        double columns = 0, rows = 0;
        const bool sized =
            parsePair(object.value(QStringLiteral("pixels")), WallPanelTypes::MaximumPixels, true, &columns, &rows) &&
            parsePair(object.value(QStringLiteral("millimetres")), WallPanelTypes::MaximumMm, false, &type.widthMm,
                      &type.heightMm);
        // Writing the key back and comparing it with the text catches characters that
        // fromHexString did not take as given. The text is lowered first, so "0CA10101" is
        // accepted and is the same type as "0ca10101".
        if (keyText.size() != 8 || type.key.toHexString() != keyText.toLower() || !type.key.isComplete() ||
            type.name.isEmpty() || !sized)
            return refuse(error, QStringLiteral("a type without a valid template, name, pixels and millimetres"));
        // wallFixturePack fetches the manufacturer's name with at(), which throws for an unknown
        // id; this test is what rules that out.
        if (described.manufacturers.left.count(type.key.manufacturerId) == 0)
            return refuse(error, QStringLiteral("type %1: its manufacturer is not listed").arg(keyText));
        type.horizontalPixels = quint32(columns);
        type.verticalPixels = quint32(rows);
        if (!described.types.emplace(type.key, type).second)
            return refuse(error, QStringLiteral("type %1 twice").arg(keyText));
    }
    return described;
}

std::optional<WallPanelTypes> loadWallPanelTypes(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(error, QStringLiteral("%1: %2").arg(path, file.errorString()));
    std::optional<WallPanelTypes> types = parseWallPanelTypes(file.readAll(), error);
    // The old reason is read before *error is assigned, so the message becomes the path followed
    // by the parser's words.
    if (!types)
        *error = QStringLiteral("%1: %2").arg(path, *error);
    return types;
}

std::optional<WallFixturePack> wallFixturePack(const PanelWall &wall, const WallPanelTypes &types, QString *error)
{
    // A set, so that a repeated type counts once and the order of the cards in the wall does not
    // affect the pack.
    std::set<FixTemplateKey> keys;
    for (const SimulatedCard &card : wall.cards) {
        for (const SimulatedNode &node : card.nodes) {
            // These nodes need no description; a wall made of them alone leaves the set empty and
            // is refused below.
            if (node.key == dorskFixTemplateKey)
                continue;
            if (types.types.count(node.key) == 0) {
                *error = QStringLiteral("card %1: its panel type %2 is not described")
                             .arg(macAddressText(card.mac), node.key.toHexString());
                return std::nullopt;
            }
            keys.insert(node.key);
        }
    }
    if (keys.empty()) {
        *error = QStringLiteral("the wall has no panel");
        return std::nullopt;
    }

    WallFixturePack built;
    FixturePack &pack = built.pack;
    QStringList keyTexts;
    for (const FixTemplateKey &key : keys)
        keyTexts << key.toHexString();
    pack.formatVersion = 2;
    // The name hashed with packUuid is the sorted key list, for instance "0ca10101 0ca10102". The
    // same types give the same UUID again, and one type more gives another. The version is not
    // part of the hash but stands beside it in the id.
    pack.id = FixturePack::Id(QUuid::createUuidV5(types.packUuid, keyTexts.join(QLatin1Char(' '))), types.version, 0);
    pack.name = types.packName;
    pack.type = FixturePack::Golden;
    pack.author = types.author;
    pack.creationDate = types.created.toUTC();
    pack.organisation = types.author;
    pack.creationNote = QStringLiteral("The panel types of the simulated wall's cards");
    pack.builtIn = true;
    std::set<quint16> makers;
    // Each key gets a fixture entry, a file entry and a template, with the same tool version and
    // revision in both entries. Walking the set is what puts the templates in key order.
    for (const FixTemplateKey &key : keys) {
        const WallPanelType &type = types.types.at(key);
        FixturePack::FixtureEntry entry;
        entry.key = key;
        entry.fixtureClass = qint32(FixtureClass::Fixture);
        entry.name = type.name;
        entry.toolVersion = TemplateToolVersion;
        entry.revision = TemplateRevision;
        pack.fixtures[key] = entry;
        FixturePack::FileEntry definition;
        definition.fileType = quint32(FileType::FixtureDefinition);
        definition.fileName = fixTemplateFileName(key, FileType::FixtureDefinition);
        definition.toolVersion = TemplateToolVersion;
        definition.revision = TemplateRevision;
        pack.files.insert(definition);
        built.templates.push_back(panelTemplate(type));
        makers.insert(key.manufacturerId);
    }
    // Manufacturers that the description lists but the wall does not use are left out.
    for (const quint16 maker : makers)
        pack.manufacturers.insert(ManufacturerNames::value_type(maker, types.manufacturers.left.at(maker)));
    return built;
}

bool writeWallFixturePack(const WallFixturePack &built, const QString &bundlePath, QString *error)
{
    std::map<QString, QByteArray> files;
    // The files are made in memory first, so a failure here comes before bundlePath is used.
    // directoryFiles is not given *error, hence the message set here; writeBundle receives the
    // pointer itself.
    if (!built.pack.directoryFiles(built.templates, &files)) {
        *error = QStringLiteral("the files of pack %1 could not be written").arg(built.pack.name);
        return false;
    }
    return built.pack.writeBundle(files, bundlePath, error);
}
