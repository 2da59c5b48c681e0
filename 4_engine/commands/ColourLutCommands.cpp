/*
 * Swaps the LUT setting in the edited preset, and the table object in the archive, with values
 * kept in the command, so running the same exchange twice restores the start. Each prepare reads
 * committed objects only and refuses an edit it finds to change nothing. Setting changes go
 * through the preset from ColourCommands, table changes through exchangeLutData, and the reset
 * does both, relying on what its prepare found out.
 */
#include "commands/ColourLutCommands.h"

#include "commands/ColourParameterCommands.h"

#include "zentavo_objects/ColourLut3dData.h"
#include "zentavo_objects/ColourLutData.h"
#include "zentavo_objects/ColourPreset.h"

#include "archive/Archive.h"

#include <QCoreApplication>

#include <utility>

namespace {

constexpr char lutReplaceText[] = QT_TRANSLATE_NOOP("QObject", "Replace LUT Data");
constexpr char lutEnabledText[] = QT_TRANSLATE_NOOP("QObject", "Set 3D LUT Enabled");
constexpr char lutStrengthText[] = QT_TRANSLATE_NOOP("QObject", "Set 3D LUT Strength");
constexpr char lutResetText[] = QT_TRANSLATE_NOOP("QObject", "Reset 3D LUT To Default");

// A missing table and a table of size 0 count alike as no table.
bool holdsTable(const ColourLutData *data)
{
    return data && data->size() != 0;
}

} // namespace

namespace ColourLutCommands {

// The returned pointer is borrowed from the object in holder, so the caller must keep holder alive
// for as long as it uses the table.
const ColourLutData *committedLutData(Archive::ObjectId lutDataId, Archive::ConstObjectPtr &holder)
{
    try {
        holder = Archive::getObject(ColourLutData::TableArrayId, lutDataId);
    } catch (const Archive::archive_exception &) {
        // An id beyond the array (from a remote client or a damaged file) names no table.
        holder.reset();
    }
    return holder.as<ColourLutData>();
}

// Unlike committedLutData, nothing is caught here: an archive exception passes to the caller, with
// held unchanged.
void exchangeLutData(Archive::ObjectId lutDataId, Archive::ConstObjectPtr &held)
{
    Archive::ConstObjectPtr committed = Archive::getObject(ColourLutData::TableArrayId, lutDataId);
    // The database takes the held object itself; ColourLutData is never changed in place, so
    // sharing it with the command (and with the undo stack's other versions) is safe.
    const Archive::ObjectPtr replacement(std::const_pointer_cast<Archive::ObjectBase>(held.shared()));
    Archive::replaceObject(ColourLutData::TableArrayId, lutDataId, committed.sequence(), replacement);
    // With table A stored and B held, the first call stores B and holds A, and a second call puts
    // A back.
    held = std::move(committed);
}

} // namespace ColourLutCommands

SetColourLutCommand<unsigned short>::SetColourLutCommand(const TextProvider &text, Member member, quint16 value)
    : ExchangeCommand(text), m_value(value), m_member(member)
{ }

bool SetColourLutCommand<unsigned short>::prepare()
{
    Archive::ConstObjectPtr holder;
    const ColourPreset *colour = ColourCommands::committedColourPreset(holder);
    // Only the member decides; the enabled flag is not compared.
    return colour && colour->lut.*m_member != m_value;
}

void SetColourLutCommand<unsigned short>::exchange()
{
    Archive::ObjectPtr holder;
    ColourPreset *colour = ColourCommands::editedColourPreset(holder);
    if (!colour)
        return;
    // With strength 1000 and the LUT off, a command for 500 that also enables leaves 500 and on in
    // the preset and keeps 1000 and off for the undo.
    std::swap(colour->lut.*m_member, m_value);
    if (m_alsoEnable)
        std::swap(colour->lut.enabled, m_enabledValue);
}

SetColourLutStrengthCommand::SetColourLutStrengthCommand(quint16 strength, quint32 mergeKey)
    : SetColourLutCommand(translatedUndoText<lutStrengthText>, &ColourLut::strength, strength), m_mergeKey(mergeKey)
{
    Archive::ConstObjectPtr holder;
    // The choice is made once, at construction, from the committed table object; later applies do
    // not look at the table again.
    if (holdsTable(ColourLutCommands::committedLutData(ColourLutData::TableObjectId, holder))) {
        m_alsoEnable = true;
        m_enabledValue = true;
    }
}

bool SetColourLutStrengthCommand::mergeWith(const QUndoCommand *other)
{
    // Nothing is copied from the newer command. After 1000 to 900 to 800 this one still holds
    // 1000, so its undo puts 1000 back and picks up 800 for the redo.
    const auto *newer = dynamic_cast<const SetColourLutStrengthCommand *>(other);
    return newer && newer->m_mergeKey == m_mergeKey;
}

SetColourLutEnabledCommand::SetColourLutEnabledCommand(bool enabled)
    : ExchangeCommand(translatedUndoText<lutEnabledText>), m_enabled(enabled)
{ }

bool SetColourLutEnabledCommand::prepare()
{
    Archive::ConstObjectPtr holder;
    const ColourPreset *colour = ColourCommands::committedColourPreset(holder);
    return colour && colour->lut.enabled != m_enabled;
}

void SetColourLutEnabledCommand::exchange()
{
    Archive::ObjectPtr holder;
    if (ColourPreset *colour = ColourCommands::editedColourPreset(holder))
        std::swap(colour->lut.enabled, m_enabled);
}

ReplaceColourLutDataCommand::ReplaceColourLutDataCommand(Archive::ObjectId lutDataId,
                                                         const Archive::ConstObjectPtr &data)
    : ExchangeCommand(translatedUndoText<lutReplaceText>), m_lutDataId(lutDataId), m_data(data)
{ }

bool ReplaceColourLutDataCommand::prepare()
{
    Archive::ConstObjectPtr presetHolder;
    if (!ColourCommands::committedColourPreset(presetHolder))
        return false;
    Archive::ConstObjectPtr holder;
    const ColourLutData *current = ColourLutCommands::committedLutData(m_lutDataId, holder);
    const auto *replacement = m_data.as<ColourLutData>();
    // A damaged or foreign file may lack the object: there is nothing to replace.
    if (!current || !replacement)
        return false;
    // Two non-empty tables are not compared, so replacing a table with an equal one is accepted.
    return holdsTable(current) || holdsTable(replacement);
}

void ReplaceColourLutDataCommand::exchange()
{
    ColourLutCommands::exchangeLutData(m_lutDataId, m_data);
}

ResetColourLutCommand::ResetColourLutCommand()
    : ExchangeCommand(translatedUndoText<lutResetText>), m_data(std::make_unique<ColourLut3dData>())
{ }

ResetColourLutCommand::~ResetColourLutCommand() = default;

bool ResetColourLutCommand::prepare()
{
    Archive::ConstObjectPtr presetHolder;
    const ColourPreset *colour = ColourCommands::committedColourPreset(presetHolder);
    if (!colour)
        return false;
    Archive::ConstObjectPtr tableHolder;
    // Noted before the first accepting return, because exchange needs it whichever test below lets
    // the reset through.
    m_hasDataObject = ColourLutCommands::committedLutData(ColourLutData::TableObjectId, tableHolder) != nullptr;
    if (colour->lut != m_lut)
        return true;
    Archive::ConstObjectPtr namedHolder;
    return holdsTable(ColourLutCommands::committedLutData(colour->lut.dataId, namedHolder));
}

void ResetColourLutCommand::exchange()
{
    Archive::ObjectPtr holder;
    ColourPreset *colour = ColourCommands::editedColourPreset(holder);
    if (!colour)
        return;
    // The table goes first: if its replacement throws, the setting has not been swapped yet.
    if (m_hasDataObject)
        ColourLutCommands::exchangeLutData(ColourLutData::TableObjectId, m_data);
    std::swap(colour->lut, m_lut);
}
