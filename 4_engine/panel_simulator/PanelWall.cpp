/*
 * Turns JSON text into checked SimulatedCard values, for a whole wall or a single card. Both ways
 * in refuse over-deep nesting before the text reaches the JSON parser, and both end in parseCard,
 * which stops at the first fault. In a wall, each accepted card is then compared with those before
 * it, so that no two share both wire address and port. A fault gives an empty optional with a
 * reason in *error, and no partly read wall gets out.
 */
#include "panel_simulator/PanelWall.h"

#include "vortan_core/JsonNesting.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cctype>

namespace {

// Needs six parts of two characters each, so "0:1a:2b:3c:4d:01" is refused. Bytes are stored as
// they are read: after a failure *mac may hold the first few, and parseCard then drops the card.
bool parseMac(const QString &text, MacAddress *mac)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() != 6)
        return false;
    for (int i = 0; i < 6; ++i) {
        bool ok = false;
        const uint byte = parts[i].toUInt(&ok, 16);
        if (!ok || parts[i].size() != 2 || byte > 0xFF)
            return false;
        (*mac)[i] = quint8(byte);
    }
    return true;
}

// The range is the caller's, not a byte's: ports go to 1023, parameter ids to 0xFFFF. An absent
// value succeeds and leaves *out alone, so what the caller put there beforehand is the default.
bool parseByte(const QJsonValue &value, int maximum, int *out)
{
    if (value.isUndefined())
        return true;
    // Anything but a number becomes -1 and fails the range test. That test stands before the int
    // conversion, which therefore sees values that fit; 2.5 becomes 2, differs from the original
    // and is refused.
    const double number = value.toDouble(-1);
    if (!value.isDouble() || number < 0 || number > maximum || number != int(number))
        return false;
    *out = int(number);
    return true;
}

// The address must be a JSON string; a plain number turns into an empty string here and is
// refused. Base 0 follows the prefix: "0x10" is 16, "10" is 10 and "010" is 8.
bool parseLink(const QJsonValue &value, quint64 *out)
{
    if (value.isUndefined())
        return true;
    bool ok = false;
    *out = value.toString().toULongLong(&ok, 0);
    return ok;
}

std::optional<SimulatedCard> parseCard(const QJsonObject &object, QString *error)
{
    SimulatedCard card;
    if (!parseMac(object.value(QStringLiteral("mac")).toString(), &card.mac)) {
        *error = QStringLiteral("no valid \"mac\"");
        return std::nullopt;
    }
    // parseByte writes ints, so the narrower fields are read into these first and cast once their
    // range is known. The starting values are what a card gets when the key is absent.
    int subPort = 0, version = 4, statusA = 0, statusB = 0, flags = 0, writeTransaction = 0;
    if (!parseByte(object.value(QStringLiteral("subPort")), 255, &subPort) ||
        !parseByte(object.value(QStringLiteral("port")), 1023, &card.port) ||
        !parseByte(object.value(QStringLiteral("version")), 4, &version) ||
        !parseByte(object.value(QStringLiteral("statusA")), 255, &statusA) ||
        !parseByte(object.value(QStringLiteral("statusB")), 255, &statusB) ||
        !parseByte(object.value(QStringLiteral("codeListFlags")), 255, &flags) ||
        !parseByte(object.value(QStringLiteral("writeTransaction")), 255, &writeTransaction)) {
        *error = QStringLiteral("a number out of range");
        return std::nullopt;
    }
    if (!parseLink(object.value(QStringLiteral("linkA")), &card.linkA) ||
        !parseLink(object.value(QStringLiteral("linkB")), &card.linkB)) {
        *error = QStringLiteral("a link address that is not a number");
        return std::nullopt;
    }
    card.subPort = quint8(subPort);
    card.version = version;
    card.statusA = quint8(statusA);
    card.statusB = quint8(statusB);
    card.codeListFlags = quint8(flags);
    card.writeTransaction = quint8(writeTransaction);
    card.readZero = object.value(QStringLiteral("readZero")).toBool();

    for (const QJsonValue &value : object.value(QStringLiteral("nodes")).toArray()) {
        const QJsonObject node = value.toObject();
        int subSlot = 0;
        const QString key = node.value(QStringLiteral("template")).toString();
        if (!parseByte(node.value(QStringLiteral("subSlot")), 255, &subSlot) || key.size() != 8) {
            *error = QStringLiteral("a node without a valid sub slot and template");
            return std::nullopt;
        }
        card.nodes.push_back({quint8(subSlot), FixTemplateKey::fromHexString(key)});
    }
    // Also catches a "nodes" that is missing or not an array, since the loop above then runs over
    // nothing.
    if (card.nodes.empty() || (card.version == 1 && card.nodes.size() != 1)) {
        *error = QStringLiteral("a card needs one node (exactly one in version 1)");
        return std::nullopt;
    }
    for (const QJsonValue &value : object.value(QStringLiteral("parameters")).toArray()) {
        const QJsonObject parameter = value.toObject();
        int id = 0, instance = 0, subSlot = 0;
        QByteArray bytes;
        const bool hexOk = parseHexBytes(parameter.value(QStringLiteral("value")).toString(), &bytes);
        if (!parseByte(parameter.value(QStringLiteral("pid")), 0xFFFF, &id) ||
            !parseByte(parameter.value(QStringLiteral("instance")), 255, &instance) ||
            !parseByte(parameter.value(QStringLiteral("subSlot")), 255, &subSlot) || !hexOk || bytes.size() > 255) {
            *error = QStringLiteral("a parameter without a valid pid, instance and value");
            return std::nullopt;
        }
        card.parameters[quint8(subSlot)][{quint16(id), quint8(instance)}] = bytes;
    }
    for (const QJsonValue &value : object.value(QStringLiteral("blocks")).toArray()) {
        const QJsonObject block = value.toObject();
        int id = -1, subSlot = 0;
        QByteArray bytes;
        const bool hexOk = parseHexBytes(block.value(QStringLiteral("value")).toString(), &bytes);
        // parseByte accepts an absent id, so its presence is asked for separately; otherwise the
        // -1 would be cast to block 255.
        if (!block.contains(QStringLiteral("id")) || !parseByte(block.value(QStringLiteral("id")), 255, &id) ||
            !parseByte(block.value(QStringLiteral("subSlot")), 255, &subSlot) || !hexOk) {
            *error = QStringLiteral("a block without a valid id and value");
            return std::nullopt;
        }
        card.blocks[quint8(subSlot)][quint8(id)] = bytes;
    }
    const QJsonValue seamGrid = object.value(QStringLiteral("seamGrid"));
    if (!seamGrid.isUndefined()) {
        const QJsonObject grid = seamGrid.toObject();
        int columns = 0, rows = 0, subSlot = 0;
        if (!parseByte(grid.value(QStringLiteral("columns")), 255, &columns) ||
            !parseByte(grid.value(QStringLiteral("rows")), 255, &rows) ||
            !parseByte(grid.value(QStringLiteral("subSlot")), 255, &subSlot)) {
            *error = QStringLiteral("a seam grid without valid columns, rows and sub slot");
            return std::nullopt;
        }
        // Runs after the listed parameters, so a seam register replaces a listed one with the same
        // sub slot, pid and instance.
        addSeamRegisters(card, quint8(subSlot), columns, rows);
    }
    card.guarded = object.value(QStringLiteral("guarded")).toBool();
    card.refusesAnswers = object.value(QStringLiteral("refusesAnswers")).toBool();
    const QJsonValue challenge = object.value(QStringLiteral("challenge"));
    if (!challenge.isUndefined()) {
        // Not done with parseByte, whose int maximum cannot hold 4294967295. A value that is not a
        // number becomes -1 and is refused, as is a fraction, which the quint32 conversion would
        // shorten.
        const double number = challenge.toDouble(-1);
        if (number < 0 || number > 4294967295.0 || number != quint32(number)) {
            *error = QStringLiteral("a challenge that is not a 32-bit number");
            return std::nullopt;
        }
        card.challenge = quint32(number);
    }
    const QJsonValue loopPort = object.value(QStringLiteral("loopPort"));
    // -1 may be written out but lies below parseByte's range, so it is let through first and the
    // field keeps its own -1. For text or a fraction toInt gives -2, which leads to parseByte and
    // is refused there.
    if (!loopPort.isUndefined() && loopPort.toInt(-2) != -1 && !parseByte(loopPort, 1023, &card.loopPort)) {
        *error = QStringLiteral("loopPort out of range");
        return std::nullopt;
    }
    if (!parseByte(object.value(QStringLiteral("busyReplies")), 99, &card.busyReplies) ||
        !parseByte(object.value(QStringLiteral("busyIntervalMs")), SimulatedCard::MaximumBusyIntervalMs,
                   &card.busyIntervalMs)) {
        *error = QStringLiteral("busyReplies or busyIntervalMs out of range");
        return std::nullopt;
    }
    const QJsonValue dropAfter = object.value(QStringLiteral("dropAfterChunks"));
    if (!dropAfter.isUndefined() && dropAfter.toInt(-2) != -1 &&
        !parseByte(dropAfter, SimulatedCard::MaximumDropAfterChunks, &card.dropAfterChunks)) {
        *error = QStringLiteral("dropAfterChunks out of range");
        return std::nullopt;
    }
    return card;
}

} // namespace

void addSeamRegisters(SimulatedCard &card, quint8 subSlot, int columns, int rows)
{
    std::map<SimulatedPid, QByteArray> &table = card.parameters[subSlot];
    const QByteArray zero(2, '\0');
    const QByteArray unlinked = QByteArray::fromHex("7fff");
    auto add = [&](int instance, std::initializer_list<quint16> adjusted, std::initializer_list<quint16> linked) {
        // Skipped, not wrapped: cast to a byte, instance 256 would land on the key of instance 0.
        if (instance > 255)
            return;
        for (quint16 id : adjusted)
            table[{id, quint8(instance)}] = zero;
        for (quint16 id : linked)
            table[{id, quint8(instance)}] = unlinked;
    };
    for (int row = 0; row <= rows; ++row)
        for (int column = 0; column < columns; ++column)
            add(column + row * columns, {510, 600, 601}, {514, 608, 609});
    // A row has one more vertical seam than it has columns, hence the wider step: with 2 columns,
    // row 0 takes instances 0 to 2 and row 1 starts at 3. A step of 2 would make the rows overlap.
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column <= columns; ++column)
            add(column + row * (columns + 1), {511, 602, 603}, {515, 610, 611});
}

bool parseHexBytes(const QString &text, QByteArray *bytes)
{
    if (text.size() % 2 != 0)
        return false;
    // fromHex skips characters that are not hex digits instead of failing, so they have to be
    // found first. *bytes is written after both tests and keeps its content on failure.
    for (const QChar c : text) {
        if (!isxdigit(c.toLatin1()))
            return false;
    }
    *bytes = QByteArray::fromHex(text.toLatin1());
    return true;
}

std::optional<SimulatedCard> parseSimulatedCard(const QByteArray &json, QString *error)
{
    if (jsonNestsDeeperThan(json)) {
        *error = jsonNestingMessage();
        return std::nullopt;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    // A failed parse leaves a null document, so this one test covers bad syntax as well as a
    // top-level array.
    if (!document.isObject()) {
        *error = QStringLiteral("not a JSON object: %1").arg(parseError.errorString());
        return std::nullopt;
    }
    return parseCard(document.object(), error);
}

MacAddress SimulatedCard::wireAddress() const
{
    MacAddress address = mac;
    // With sub-port 3, 00:1a:2b:3c:4d:01 becomes 03:1a:2b:3c:4d:01. Cards whose MACs differ in the
    // first byte alone therefore share an address when their sub-ports are equal.
    address[0] = subPort;
    return address;
}

std::optional<PanelWall> parsePanelWall(const QByteArray &json, QString *error)
{
    if (jsonNestsDeeperThan(json)) {
        *error = jsonNestingMessage();
        return std::nullopt;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (!document.isObject()) {
        *error = QStringLiteral("not a JSON object: %1").arg(parseError.errorString());
        return std::nullopt;
    }
    PanelWall wall;
    const QJsonArray cards = document.object().value(QStringLiteral("cards")).toArray();
    // Tested before any card is parsed, which also bounds the pairwise comparison below. A
    // description without "cards" passes as an empty wall.
    if (size_t(cards.size()) > PanelWall::MaximumCards) {
        *error =
            QStringLiteral("%1 cards, more than the %2 a wall may have").arg(cards.size()).arg(PanelWall::MaximumCards);
        return std::nullopt;
    }
    for (int i = 0; i < cards.size(); ++i) {
        QString reason;
        std::optional<SimulatedCard> card = parseCard(cards[i].toObject(), &reason);
        if (!card) {
            *error = QStringLiteral("card %1: %2").arg(i).arg(reason);
            return std::nullopt;
        }
        for (const SimulatedCard &other : wall.cards) {
            // The same wire address may appear again on another output port.
            if (other.wireAddress() == card->wireAddress() && other.port == card->port) {
                *error = QStringLiteral("card %1: its address is taken").arg(i);
                return std::nullopt;
            }
        }
        wall.cards.push_back(std::move(*card));
    }
    return wall;
}

QString macAddressText(const MacAddress &mac)
{
    return QString::asprintf("%02x:%02x:%02x:%02x:%02x:%02x", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
}

// The path is put in front of the message when the file cannot be opened; a fault in its content
// is passed on as parsePanelWall words it.
std::optional<PanelWall> loadPanelWall(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    return parsePanelWall(file.readAll(), error);
}
