#pragma once
// The undoable edits of the current preset's video input: which input feeds it, the settings
// kept for one input and the return of one input's settings to the defaults of its kind. Each
// apply first sets the preset's fade time to 0 (undo does not bring an earlier one back), then
// exchanges the held value with the preset's, so one routine serves redo and undo. Refusals are
// silent. Main thread only.

#include "commands/ArchiveCommand.h"

#include "zentavo_objects/VideoInputKey.h"
#include "zentavo_objects/VideoInputPreset.h"

#include <memory>

class SetInputSourceCommand : public ArchiveCommand
{
public:
    explicit SetInputSourceCommand(const VideoInputKey &key);

    // Refused for the input already selected and for one the preset keeps no settings for.
    bool prepare() override;

protected:
    void redoApply() override { exchange(); }
    void undoApply() override { exchange(); }

private:
    void exchange();

    VideoInputKey m_key;
};

// The settings are given as a whole record, naming the input by its own key. An edit of the
// input area (window and colour space) switches the active area's scaler on when it is off; the
// undo switches it off again. Commands with one merge key form one undo step; key -1 never
// merges.
class SetInputPropertiesCommand : public ArchiveCommand
{
public:
    SetInputPropertiesCommand(const VideoInputPreset &properties, unsigned int mergeKey);

    // Refused when the settings are the preset's already or the preset keeps none for the input.
    bool prepare() override;
    int id() const override { return mergeIdOf<SetInputPropertiesCommand>(); }
    bool mergeWith(const QUndoCommand *other) override;

protected:
    void redoApply() override { exchange(); }
    void undoApply() override { exchange(); }

private:
    void exchange();

    std::unique_ptr<VideoInputPreset> m_record;
    bool m_changesScaler = false;
    bool m_scalerEnabled = false;
    unsigned int m_mergeKey;
};

class ResetVideoInputPropertiesToDefaultsCommand : public ArchiveCommand
{
public:
    explicit ResetVideoInputPropertiesToDefaultsCommand(const VideoInputKey &key);

    // Refused when the preset keeps no settings for the input or they are the defaults already.
    bool prepare() override;

protected:
    void redoApply() override { exchange(); }
    void undoApply() override { exchange(); }

private:
    void exchange();

    std::unique_ptr<VideoInputPreset> m_record;
};
