#pragma once
// The description of a simulated wall: the receiver cards on the far side of the unit's panel
// ports, read from JSON.
//
// {"cards": [{"mac": "00:1a:2b:3c:4d:01", "subPort": 0, "port": 0, "version": 4,
//             "linkA": "0x0000...", "linkB": "0x...", "statusA": 1, "statusB": 0,
//             "codeListFlags": 0, "readZero": false, "writeTransaction": 0,
//             "nodes": [{"subSlot": 0, "template": "032c0101"}],
//             "parameters": [{"pid": 2, "instance": 0, "value": "0102030405060708"}],
//             "blocks": [{"id": 49, "subSlot": 0, "value": "00ff..."}],
//             "guarded": false, "challenge": 305419896, "refusesAnswers": false,
//             "busyReplies": 0, "busyIntervalMs": 0, "dropAfterChunks": -1, "loopPort": -1,
//             "seamGrid": {"columns": 2, "rows": 1, "subSlot": 0}}]}
//
// "mac" is the card's address; on the wire its first byte is replaced by "subPort" (the sub-port
// behind a trunk output, 0 on a direct one). "port" is the unit's output port the card sits on. Port statuses are the
// bytes as the card's protocol version sends them (from version 2 on: bit 0 the port is fitted, bits 2 to 4 it has a
// link, 0x10 for the walls' gigabit cables, bit 7 it faces the unit). Templates are FixTemplateKey hex forms; values
// are hexadecimal bytes. A guarded card answers a block request whose challenge answer is wrong with its challenge; one
// that refuses answers challenges every block request, whatever it holds. A card with busy replies reports its progress
// that many times before its reply to a block request, each report and the reply busyIntervalMs after the one before
// (at once with 0). A card with dropAfterChunks n >= 0 takes n data chunks of block writes and falls off the network at
// the next one (it neither announces nor answers until it is silenced for 0 rounds); it then takes chunks again.

#include "os/net/MacAddress.h"
#include "zentavo_objects/FixTemplateKey.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <optional>
#include <utility>
#include <vector>

struct SimulatedNode
{
    quint8 subSlot = 0;
    FixTemplateKey key;
};

// A parameter is named by its id and instance.
using SimulatedPid = std::pair<quint16, quint8>;

struct SimulatedCard
{
    // The bounds of busyIntervalMs and dropAfterChunks.
    static constexpr int MaximumBusyIntervalMs = 60000;
    static constexpr int MaximumDropAfterChunks = 1 << 20;

    MacAddress mac{};
    quint8 subPort = 0;
    int port = 0;
    int version = 4;
    quint64 linkA = 0;
    quint64 linkB = 0;
    quint8 statusA = 0;
    quint8 statusB = 0;
    quint8 codeListFlags = 0;
    bool readZero = false;
    quint8 writeTransaction = 0;
    std::vector<SimulatedNode> nodes;
    // Per sub slot: the card's parameter table.
    std::map<quint8, std::map<SimulatedPid, QByteArray>> parameters;
    // Per sub slot: the blocks the card holds, by block id (written ones are stored here).
    std::map<quint8, std::map<quint8, QByteArray>> blocks;
    bool guarded = false;
    quint32 challenge = 0x12345678;
    bool refusesAnswers = false;
    int busyReplies = 0;
    int busyIntervalMs = 0;
    int dropAfterChunks = -1;
    int loopPort = -1;

    // The source address of the card's frames: the MAC with its first byte replaced by the
    // sub-port.
    MacAddress wireAddress() const;
};

struct PanelWall
{
    // Twice the nodes a unit tracks: room for a wall beyond the unit's limit, but a bound on what
    // a description or the control channel makes the simulator hold (removed cards keep their
    // places).
    static constexpr size_t MaximumCards = 4096;

    std::vector<SimulatedCard> cards;
};

// The seam registers of a card whose panel has a module grid of columns x rows, added to the
// parameter table of the sub slot ("seamGrid" in a wall description). Each seam has its index as
// the instance: horizontal seams column + row x columns (row 0..rows), vertical ones column +
// row x (columns + 1) (column 0..columns). Horizontal / vertical: the seam value 510 / 511 and
// its start and end values 600, 601 / 602, 603, read-write, all 0; the linked values 514 / 515
// and the linked start and end 608, 609 / 610, 611, written by the unit, 0x7FFF (unlinked). Two
// bytes each, signed big-endian. Instances above 255 do not fit the frames and are left out.
void addSeamRegisters(SimulatedCard &card, quint8 subSlot, int columns, int rows);

// A MAC address as a description writes it: "00:1a:2b:3c:4d:01".
QString macAddressText(const MacAddress &mac);

// Hexadecimal digits, two per byte, into *bytes; false for anything else.
bool parseHexBytes(const QString &text, QByteArray *bytes);

// Reads one card of a wall description (a JSON object, as in "cards"); nothing, with the reason in
// *error, when it is malformed.
std::optional<SimulatedCard> parseSimulatedCard(const QByteArray &json, QString *error);

// Reads a wall description; nothing, with the reason in *error, when it is malformed.
std::optional<PanelWall> parsePanelWall(const QByteArray &json, QString *error);
std::optional<PanelWall> loadPanelWall(const QString &path, QString *error);
