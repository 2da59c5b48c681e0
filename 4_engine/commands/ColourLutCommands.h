#pragma once
// The undoable edits of the current preset's look-up table: its strength, its on/off switch, the
// table data (object 0 of the "colour_lut_data" array, 16) and the reset of all of it. Tables are
// never copied: the commands hold shared references to the immutable ColourLutData objects and
// exchange them with the database's, so a replace and its undo cost a reference count each, and
// undo gives back the very object that was replaced.
//
// Every refusal is silent. A project without the edit preset's colour part refuses every command;
// one without the table object refuses the replace, treats the table as empty for the strength,
// and resets only the setting. Main thread only.

#include "commands/ExchangeCommand.h"

#include "zentavo_objects/ColourLut.h"

#include "archive/ArchiveTypes.h"
#include "archive/ObjectHandle.h"

class ColourLutData;

// Sets one unsigned 16-bit member of the preset's ColourLut; with alsoEnable each apply also
// exchanges the enabled flag.
template<class Value> class SetColourLutCommand;
template<> class SetColourLutCommand<unsigned short> : public ExchangeCommand
{
public:
    using Member = quint16 ColourLut::*;

    bool prepare() override;

protected:
    SetColourLutCommand(const TextProvider &text, Member member, quint16 value);

    void exchange() override;

    bool m_alsoEnable = false;
    bool m_enabledValue = false;

private:
    quint16 m_value;
    Member m_member;
};

// The strength (thousandths). While a non-empty table is loaded it also switches the LUT on.
// Commands with equal merge keys merge, whatever the key.
class SetColourLutStrengthCommand : public SetColourLutCommand<unsigned short>
{
public:
    SetColourLutStrengthCommand(quint16 strength, quint32 mergeKey);

    int id() const override { return mergeIdOf<SetColourLutStrengthCommand>(); }
    bool mergeWith(const QUndoCommand *other) override;

    quint32 mergeKey() const { return m_mergeKey; }

private:
    quint32 m_mergeKey;
};

class SetColourLutEnabledCommand : public ExchangeCommand
{
public:
    explicit SetColourLutEnabledCommand(bool enabled);

    bool prepare() override;

protected:
    void exchange() override;

private:
    bool m_enabled;
};

// Puts the table data in place of the object of the id (every caller passes 0). Refused only when
// empty data would replace empty data (or there is no data or no object to replace).
class ReplaceColourLutDataCommand : public ExchangeCommand
{
public:
    ReplaceColourLutDataCommand(Archive::ObjectId lutDataId, const Archive::ConstObjectPtr &data);

    bool prepare() override;

    // The data the command holds: the new data before a redo, the replaced data after it.
    const Archive::ConstObjectPtr &heldData() const { return m_data; }

protected:
    void exchange() override;

private:
    Archive::ObjectId m_lutDataId;
    Archive::ConstObjectPtr m_data;
};

// Puts the default setting (strength 1000, table 0, off) and an empty 3D table in place.
class ResetColourLutCommand : public ExchangeCommand
{
public:
    ResetColourLutCommand();
    ~ResetColourLutCommand() override;

    bool prepare() override;

protected:
    void exchange() override;

private:
    ColourLut m_lut;
    Archive::ConstObjectPtr m_data;
    bool m_hasDataObject = true;
};

namespace ColourLutCommands {
// Exchanges the committed object of the table array's id with the held data (Archive::
// replaceObject against the committed sequence number); the held reference changes only once the
// replacement was accepted.
void exchangeLutData(Archive::ObjectId lutDataId, Archive::ConstObjectPtr &held);
// The committed table of the id; null when the slot is empty or holds another class.
const ColourLutData *committedLutData(Archive::ObjectId lutDataId, Archive::ConstObjectPtr &holder);
} // namespace ColourLutCommands
