/*
 * Builds the records that a settings edit is to write, then swaps them with the configuration's on
 * redo and undo. The shared constructor filters the units and applies the new value to copies of
 * their records; each concrete command only supplies its text, a test for the value, a setter and,
 * for 8-bit fields, a range check. Refusal is decided during construction and merely reported by
 * prepare().
 */
#include "commands/DorskCommands.h"

#include "commands/SettingsFieldCommand.h"

#include "zentavo_objects/DorskConfiguration.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <algorithm>

namespace {

// The texts are named arrays because translatedUndoText takes them as template arguments, which a
// string literal cannot be; the macro marks them for translation without translating them here.
constexpr char NameText[] = QT_TRANSLATE_NOOP("QObject", "Set Distribution Unit Name");
constexpr char BrightnessText[] = QT_TRANSLATE_NOOP("QObject", "Set Distribution Unit Screen Brightness");
constexpr char ShowIdText[] = QT_TRANSLATE_NOOP("QObject", "Set Distribution Unit Show ID Timeout");
constexpr char BlackoutText[] = QT_TRANSLATE_NOOP("QObject", "Set Distribution Unit Blackout Timeout");
constexpr char LinkLedText[] = QT_TRANSLATE_NOOP("QObject", "Set Distribution Unit LED Blackout Linked To Screen");

// The highest output and chain place a position may name.
constexpr quint32 LastPositionIndex = 255;
constexpr unsigned int LastByteValue = 255;

bool isReachable(const DorskPosition &position)
{
    return position.output <= LastPositionIndex && position.index <= LastPositionIndex;
}

// Drops the empty places at the ends of the chains and the empty chains at the end, which
// setProperties grew to reach records that are cleared again, so that an undo leaves the
// configuration as it was.
void trimEmptyTails(DorskConfiguration &configuration)
{
    // The chains are trimmed before the list of chains, since trimming can empty one. Only tails
    // go: a place's index is its position, so with places empty, used, empty the first stays and
    // the last is dropped.
    for (DorskConfiguration::Chain &chain : configuration.units) {
        while (!chain.empty() && !chain.back())
            chain.pop_back();
    }
    while (!configuration.units.empty() && configuration.units.back().empty())
        configuration.units.pop_back();
}

} // namespace

// One position out of reach refuses the whole command, not just that unit. Both callbacks run only
// inside this constructor, which is why the derived classes may capture their arguments by
// reference.
SetDorskPropertiesCommand::SetDorskPropertiesCommand(const TextProvider &textProvider, const Positions &positions,
                                                     const std::function<bool(const DorskProperties &)> &holdsValue,
                                                     const std::function<void(DorskProperties &)> &setValue,
                                                     bool valueFits)
    : ArchiveCommand(textProvider), m_usable(valueFits && std::all_of(positions.begin(), positions.end(), isReachable))
{
    if (!m_usable)
        return;
    Archive::ConstObjectPtr holder;
    const auto *configuration = committedSettings<DorskConfiguration>(dorskConfigurationRef, holder);
    if (!configuration) {
        m_usable = false;
        return;
    }
    for (const DorskPosition &position : positions) {
        std::optional<DorskProperties> record = configuration->properties(position);
        // A unit without a record never counts as holding the value, so it gets a record even when
        // the value equals the new-record default.
        if (record && holdsValue(*record))
            continue;
        if (!record)
            record.emplace();
        setValue(*record);
        m_records[position] = record;
    }
}

bool SetDorskPropertiesCommand::prepare()
{
    // An empty selection passes the range check in the constructor and is refused here, for want
    // of records.
    return m_usable && !m_records.empty();
}

void SetDorskPropertiesCommand::exchange()
{
    Archive::ObjectPtr holder;
    DorskConfiguration &configuration = editedSettings<DorskConfiguration>(dorskConfigurationRef, holder);
    bool cleared = false;
    for (auto &[position, record] : m_records) {
        // Taken before the write, since it becomes the content of the slot for the opposite step.
        std::optional<DorskProperties> previous = configuration.properties(position);
        if (record) {
            configuration.setProperties(position, *record);
        } else {
            configuration.clearProperties(position);
            cleared = true;
        }
        record = std::move(previous);
    }
    // Waits until the whole loop is done, so that the tails are judged with every record in its
    // final state. A pass that only writes records empties no place and needs no trimming.
    if (cleared)
        trimEmptyTails(configuration);
}

SetDorskNameCommand::SetDorskNameCommand(const Positions &positions, const QString &name)
    : SetDorskPropertiesCommand(
          translatedUndoText<NameText>, positions, [&](const DorskProperties &record) { return record.name == name; },
          [&](DorskProperties &record) { record.name = name; })
{ }

// The test compares the full value and the setter narrows it to 8 bits. The range check keeps the
// setter from running on a value that would wrap, such as 300, which would be stored as 44.
SetDorskScreenBrightnessCommand::SetDorskScreenBrightnessCommand(const Positions &positions, unsigned int brightness)
    : SetDorskPropertiesCommand(
          translatedUndoText<BrightnessText>, positions,
          [&](const DorskProperties &record) { return record.screenBrightness == brightness; },
          [&](DorskProperties &record) { record.screenBrightness = quint8(brightness); }, brightness <= LastByteValue)
{ }

bool SetDorskScreenBrightnessCommand::mergeWith(const QUndoCommand *other)
{
    // The cast relies on the undo stack offering only commands with the same id. The newer records
    // are not taken over, because this command already holds the values from before the first
    // step. Units that held a value already are missing from the keys: with unit 1 at 40 and unit
    // 2 at 50, setting both to 50 records only unit 1, and a following 51 records both, so the two
    // steps stay separate.
    const Records &theirs = static_cast<const SetDorskScreenBrightnessCommand *>(other)->records();
    return theirs.size() == records().size() &&
        std::equal(theirs.begin(), theirs.end(), records().begin(),
                   [](const auto &a, const auto &b) { return a.first == b.first; });
}

SetDorskShowIdTimeoutCommand::SetDorskShowIdTimeoutCommand(const Positions &positions, unsigned int minutes)
    : SetDorskPropertiesCommand(
          translatedUndoText<ShowIdText>, positions,
          [&](const DorskProperties &record) { return record.showIdTimeout == minutes; },
          [&](DorskProperties &record) { record.showIdTimeout = quint8(minutes); }, minutes <= LastByteValue)
{ }

SetDorskBlackoutTimeoutCommand::SetDorskBlackoutTimeoutCommand(const Positions &positions, unsigned int minutes)
    : SetDorskPropertiesCommand(
          translatedUndoText<BlackoutText>, positions,
          [&](const DorskProperties &record) { return record.blackoutTimeout == minutes; },
          [&](DorskProperties &record) { record.blackoutTimeout = quint8(minutes); }, minutes <= LastByteValue)
{ }

// A flag has no range to exceed, so the default valueFits applies and only the positions can make
// this command unusable, apart from a missing configuration.
SetDorskLinkLedBlackoutCommand::SetDorskLinkLedBlackoutCommand(const Positions &positions, bool linked)
    : SetDorskPropertiesCommand(
          translatedUndoText<LinkLedText>, positions,
          [&](const DorskProperties &record) { return record.linkLedBlackout == linked; },
          [&](DorskProperties &record) { record.linkLedBlackout = linked; })
{ }
