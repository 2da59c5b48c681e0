/*
 * Turns one line of text into one action on a running simulator and returns the outcome as text.
 * The first word picks the command. Commands that need no card are tried first, then the second
 * word is resolved to a card still on the network, and everything after that relies on the
 * resolved index. Changes go straight into the simulator's own card descriptions, states and
 * faults, and nothing is kept here between calls.
 */
#include "panel_simulator/PanelSimulatorControl.h"

#include "panel_simulator/PanelSimulator.h"

#include <QStringList>

#include <optional>
#include <utility>

namespace {

// Base 0 lets the prefix choose the base: "16" and "0x10" both give 16, but a leading zero means
// octal, so "010" gives 8. *out is written even on failure (0 for unreadable text, the value
// itself when it exceeds maximum), so callers must test the result before using it.
bool number(const QString &text, uint maximum, uint *out)
{
    bool ok = false;
    *out = text.toUInt(&ok, 0);
    return ok && *out <= maximum;
}

// Some names change the card's description and the others its CardFaults, which is why both are
// passed in. An unknown name and a value out of range fall through to the same error, with nothing
// changed.
QString setFault(PanelSimulator::CardFaults &faults, SimulatedCard &card, const QString &name, const QString &valueText)
{
    bool ok = false;
    // Signed, unlike number(), because offsets may be negative and -1 has a meaning for
    // "dropafter" and "version". Unreadable text yields 0, a valid value for every fault, so each
    // branch must also test ok, directly or through flag.
    const int value = valueText.toInt(&ok, 0);
    const bool flag = ok && (value == 0 || value == 1);
    if (name == QLatin1String("refuse") && flag)
        card.refusesAnswers = value;
    else if (name == QLatin1String("busy") && ok && value >= 0 && value <= 99)
        card.busyReplies = value;
    else if (name == QLatin1String("busyinterval") && ok && value >= 0 && value <= SimulatedCard::MaximumBusyIntervalMs)
        card.busyIntervalMs = value;
    else if (name == QLatin1String("dropafter") && ok && value >= -1 && value <= SimulatedCard::MaximumDropAfterChunks)
        card.dropAfterChunks = value;
    else if (name == QLatin1String("drop") && ok && value >= 0)
        faults.dropRequests = value;
    else if (name == QLatin1String("errors") && flag)
        faults.errorEveryReply = value;
    else if (name == QLatin1String("noconfirm") && flag)
        faults.neverConfirm = value;
    else if (name == QLatin1String("transaction") && ok && value > -256 && value < 256)
        faults.transactionOffset = value;
    else if (name == QLatin1String("subslot") && ok && value > -256 && value < 256)
        faults.subSlotOffset = value;
    else if (name == QLatin1String("truncate") && flag)
        faults.truncateItems = value;
    else if (name == QLatin1String("overlength") && flag)
        faults.lengthBeyondFrame = value;
    else if (name == QLatin1String("version") && ok && value >= -1 && value <= 15)
        faults.announcedVersion = value;
    else if (name == QLatin1String("delay") && ok && value >= 0 && value <= 600000)
        faults.delayMs = value;
    else
        return QStringLiteral("error: unknown fault or value: %1 %2").arg(name, valueText);
    return QStringLiteral("ok");
}

} // namespace

// *quit is only ever set to true, never cleared, so the caller must initialise it. A known command
// with the wrong number of words matches no branch and ends in one of the "unknown command"
// errors.
QString runControlCommand(PanelSimulator &simulator, const QString &line, bool *quit)
{
    const QStringList words = line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return QStringLiteral("error: empty command");
    const QString &command = words[0];
    const size_t cards = simulator.wall().cards.size();
    if (command == QLatin1String("quit") && words.size() == 1) {
        *quit = true;
        return QStringLiteral("ok");
    }
    if (command == QLatin1String("list") && words.size() == 1) {
        QStringList lines;
        // Removed cards are skipped but still counted by i, so the printed index stays the one
        // other commands accept: with card 1 of three removed, the lines start with 0 and 2. With
        // no card left the answer is an empty string.
        for (size_t i = 0; i < cards; ++i) {
            const SimulatedCard &card = simulator.wall().cards[i];
            const PanelSimulator::CardState &state = simulator.state(i);
            if (state.removed)
                continue;
            lines << QStringLiteral("%1 %2 port %3 version %4 assigned %5 requests %6 assignments %7 reboots %8")
                         .arg(i)
                         .arg(macAddressText(card.wireAddress()))
                         .arg(card.port)
                         .arg(card.version)
                         .arg(state.assigned ? 1 : 0)
                         .arg(state.requestsReceived)
                         .arg(state.assignmentsReceived)
                         .arg(state.rebootsReceived);
        }
        return lines.join(QLatin1Char('\n'));
    }
    if (command == QLatin1String("add") && words.size() >= 2) {
        QString error;
        // The JSON is cut from the original line, not rebuilt from words, because simplified()
        // would also collapse runs of spaces inside its strings. Trimming first puts the command
        // at position 0, so mid() removes exactly its name.
        std::optional<SimulatedCard> card = parseSimulatedCard(line.trimmed().mid(command.size()).toUtf8(), &error);
        // Parsing and adding share one error string, so whichever step fails supplies the reason.
        std::optional<size_t> index = card ? simulator.addCard(std::move(*card), &error) : std::nullopt;
        if (!index)
            return QStringLiteral("error: bad card: %1").arg(error);
        return QString::number(*index);
    }
    uint card = 0;
    // The order of these tests matters: state() throws on a bad index, so it is reached only once
    // the index is known to be in range. With no cards the maximum is 0 and "0" would pass
    // number(), hence the separate test for an empty wall.
    if (words.size() < 2 || !number(words[1], uint(cards ? cards - 1 : 0), &card) || cards == 0 ||
        simulator.state(card).removed)
        return QStringLiteral("error: unknown command or card: %1").arg(line.simplified());
    if (command == QLatin1String("remove") && words.size() == 2) {
        simulator.removeCard(card);
        return QStringLiteral("ok");
    }
    if (command == QLatin1String("silence") && words.size() == 3) {
        uint rounds = 0;
        if (!number(words[2], 1000000, &rounds))
            return QStringLiteral("error: bad round count");
        // The limit of 1000000 also keeps the conversion to int from overflowing.
        simulator.silence(card, int(rounds));
        return QStringLiteral("ok");
    }
    if (command == QLatin1String("assignment") && words.size() == 2) {
        const std::vector<quint8> &frame = simulator.state(card).assignment;
        if (frame.empty())
            return QStringLiteral("error: no assignment received");
        return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(frame.data()), int(frame.size())).toHex());
    }
    if (command == QLatin1String("move") && words.size() == 3) {
        uint port = 0;
        if (!number(words[2], 1023, &port))
            return QStringLiteral("error: bad port");
        QString error;
        if (!simulator.moveCard(card, int(port), &error))
            return QStringLiteral("error: %1").arg(error);
        return QStringLiteral("ok");
    }
    if (command == QLatin1String("type") && words.size() == 4) {
        uint slot = 0;
        QByteArray key;
        // The parsed bytes serve only to check that the template is valid hexadecimal of exactly
        // four bytes; the key itself is read from the text again below.
        if (!number(words[2], 255, &slot) || !parseHexBytes(words[3], &key) || key.size() != 4)
            return QStringLiteral("error: bad sub slot or template");
        // Only the first node with this sub slot is changed.
        for (SimulatedNode &node : simulator.card(card).nodes) {
            if (node.subSlot == slot) {
                node.key = FixTemplateKey::fromHexString(words[3]);
                return QStringLiteral("ok");
            }
        }
        return QStringLiteral("error: no such node");
    }
    if (command == QLatin1String("fault") && words.size() == 4)
        return setFault(simulator.faults(card), simulator.card(card), words[2], words[3]);
    if (command == QLatin1String("block") && words.size() == 4) {
        uint slot = 0, block = 0;
        if (!number(words[2], 255, &slot) || !number(words[3], 255, &block))
            return QStringLiteral("error: bad sub slot or block id");
        // Looked up with find() and count() so that asking about a block never creates an entry
        // for it.
        const auto &blocks = simulator.card(card).blocks;
        const auto held = blocks.find(quint8(slot));
        if (held == blocks.end() || !held->second.count(quint8(block)))
            return QStringLiteral("error: no such block");
        return QString::fromLatin1(held->second.at(quint8(block)).toHex());
    }
    uint subSlot = 0, pid = 0, instance = 0;
    const bool get = command == QLatin1String("get") && words.size() == 5;
    const bool set = command == QLatin1String("set") && words.size() == 6;
    if (!get && !set)
        return QStringLiteral("error: unknown command: %1").arg(line.simplified());
    if (!number(words[2], 255, &subSlot) || !number(words[3], 0xFFFF, &pid) || !number(words[4], 255, &instance))
        return QStringLiteral("error: bad sub slot, pid or instance");
    // A reference, so that set writes into the card itself; indexing creates the table when the
    // sub slot has none yet, which lets set add a first parameter there.
    auto &table = simulator.card(card).parameters[quint8(subSlot)];
    // Pid and instance together form the key: after "set 0 1 0x10 2 0a0b", "get 0 1 16 2" answers
    // 0a0b, while instance 3 remains a separate entry.
    const SimulatedPid key{quint16(pid), quint8(instance)};
    if (get) {
        const auto it = table.find(key);
        return it == table.end() ? QStringLiteral("error: no such parameter") : QString::fromLatin1(it->second.toHex());
    }
    QByteArray value;
    // Checked before the assignment, so a bad value leaves an existing parameter as it was.
    if (!parseHexBytes(words[5], &value) || value.size() > 255)
        return QStringLiteral("error: bad value");
    table[key] = value;
    return QStringLiteral("ok");
}
