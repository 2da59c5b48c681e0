#pragma once
// Recording the current preset into a numbered preset and applying a numbered preset to the
// current one. Both work by exchange: the command holds the content the target is to get and
// each step swaps it with the target's, keeping the group usage tracker in step. Content comes
// from the project on the first run only. Events go to the application object synchronously:
// PresetRecordedEvent after the first recording committed, ObjectRemovedEvent before the undo
// of a recording that created its preset, PresetAppliedEvent after every committed apply and
// its undo. User numbers that are not finite are refused (recording takes +infinity as the
// lowest free whole number). Main thread only.

#include "commands/ArchiveCommand.h"

#include "zentavo_objects/ActiveAreaPreset.h"
#include "zentavo_objects/ColourPreset.h"
#include "zentavo_objects/PositionPreset.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/SpectrelPreset.h"
#include "zentavo_objects/VideoInputKey.h"
#include "zentavo_objects/VideoInputPreset.h"

#include "archive/ObjectHandle.h"

#include <QtGlobal>

#include <memory>
#include <optional>
#include <set>

// The per-input settings a command gives a preset: exchanged with the preset's entry for their
// key, or, when the preset has none, filed and taken out again by the next exchange, so that
// every exchange is undone by the next one.
class VideoInputSettingsSlot
{
public:
    void exchangeWith(Preset &preset);

    std::unique_ptr<VideoInputPreset> settings;

private:
    std::optional<VideoInputKey> m_filedKey;
};

// Recording replaces the preset's whole content with the kinds recorded; position records the
// placements of the given groups (all zero for a group the current preset does not place), and
// a recording without groups records no position. The preset becomes applicable.
class RecordPresetCommand : public ArchiveCommand
{
public:
    RecordPresetCommand(double userNumber, Preset::Kinds kinds, const std::set<unsigned int> &groupIds);

    bool prepare() override;

    // Known after prepare; a new preset's id after the first run.
    quint32 presetId() const { return m_presetId; }
    double userNumber() const { return m_userNumber; }

protected:
    void redoApply() override;
    void undoApply() override;
    void beforeApply() override;
    void afterCommit() override;

private:
    void captureContent(const Preset &current);
    void exchangeContent(Preset &preset);
    void exchangeExisting();

    double m_userNumber;
    Preset::Kinds m_kinds;
    std::set<unsigned int> m_groupIds;
    quint32 m_presetId = Archive::INVALID_OBJECT;
    Archive::ConstObjectPtr m_removedPreset;
    bool m_newPreset = false;
    bool m_keptApplicable = true;
    VideoInputKey m_videoInput;
    std::unique_ptr<ColourPreset> m_colour;
    std::unique_ptr<PositionPreset> m_position;
    VideoInputSettingsSlot m_input;
    std::unique_ptr<ActiveAreaPreset> m_area;
    std::unique_ptr<SpectrelPreset> m_spectrel;
};

// Copies the kinds the stored preset holds into the current preset and names it the active one,
// with its fade time and transition; kinds it lacks leave the current content alone. Position
// merges: only groups the current preset places take the stored placement. Applying one preset
// several times in a row is one undo step.
class ApplyPresetCommand : public ArchiveCommand
{
public:
    explicit ApplyPresetCommand(double userNumber);

    // Refused when no applicable preset has the number.
    bool prepare() override;
    int id() const override { return mergeIdOf<ApplyPresetCommand>(); }
    bool mergeWith(const QUndoCommand *other) override;

protected:
    void redoApply() override { apply(); }
    void undoApply() override { apply(); }
    void afterCommit() override;

private:
    void apply();

    double m_userNumber;
    quint32 m_presetId = Archive::INVALID_OBJECT;
    Preset::Kinds m_kinds;
    VideoInputKey m_videoInput;
    bool m_hasArea = false;
    std::unique_ptr<ColourPreset> m_colour;
    std::unique_ptr<PositionPreset> m_position;
    VideoInputSettingsSlot m_input;
    std::unique_ptr<ActiveAreaPreset> m_area;
    std::unique_ptr<SpectrelPreset> m_spectrel;
    std::optional<std::set<quint32>> m_appliedGroups;
};
