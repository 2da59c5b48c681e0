#pragma once
// The undoable edits of one stored frame: its name, its user number and its display settings
// (HDR format, scaling, alpha, PQ maximum content light level and its override, colour space,
// native colour space). The value commands exchange their value with the frame's, so one
// routine serves redo and undo; they store what the caller passes and push unchanged values.
// Refusals are silent. Main thread only.

#include "commands/ArchiveCommand.h"

#include "zentavo_objects/FrameImageMetadata.h"
#include "zentavo_objects/HdrFormat.h"
#include "zentavo_objects/SpectrelTargets.h"

#include "vortan_core/ScaleMode.h"

#include <QString>

// Names the frame; prepare refuses a frame whose metadata is not in the committed store.
class EditFrameMetadataCommand : public ArchiveCommand
{
public:
    bool prepare() override;

protected:
    EditFrameMetadataCommand(const TextProvider &textProvider, unsigned int frameId);

    void redoApply() override { exchange(editedMetadata()); }
    void undoApply() override { exchange(editedMetadata()); }
    virtual void exchange(FrameImageMetadata &metadata) = 0;
    // The frame's metadata as a writable copy in the open transaction (kept alive by the command
    // until the next call).
    FrameImageMetadata &editedMetadata();

    unsigned int m_frameId;

private:
    Archive::ObjectPtr m_edited;
};

// Writes the text kind; undo gives back whatever kind the name had (a capture number stays one).
class SetFrameNameCommand : public EditFrameMetadataCommand
{
public:
    SetFrameNameCommand(unsigned int frameId, QString name);
    // Also refused for a null name; an empty one passes.
    bool prepare() override;

protected:
    void redoApply() override;
    void undoApply() override;
    void exchange(FrameImageMetadata &) override { }

private:
    QString m_name;
    FrameImageMetadata::Name m_previousName;
};

class SetFrameHdrFormat : public EditFrameMetadataCommand
{
public:
    SetFrameHdrFormat(unsigned int frameId, HdrFormat format);

protected:
    void exchange(FrameImageMetadata &metadata) override;

private:
    HdrFormat m_format;
};

class SetFrameScalingMode : public EditFrameMetadataCommand
{
public:
    SetFrameScalingMode(unsigned int frameId, Vortan::ScaleMode mode);

protected:
    void exchange(FrameImageMetadata &metadata) override;

private:
    Vortan::ScaleMode m_mode;
};

class SetFrameEnableAlpha : public EditFrameMetadataCommand
{
public:
    SetFrameEnableAlpha(unsigned int frameId, bool enabled);

protected:
    void exchange(FrameImageMetadata &metadata) override;

private:
    bool m_enabled;
};

class SetFramePqOverrideMaxCll : public EditFrameMetadataCommand
{
public:
    SetFramePqOverrideMaxCll(unsigned int frameId, bool override);

protected:
    void exchange(FrameImageMetadata &metadata) override;

private:
    bool m_override;
};

class SetFramePqMaxCll : public EditFrameMetadataCommand
{
public:
    SetFramePqMaxCll(unsigned int frameId, int maxCll);

protected:
    void exchange(FrameImageMetadata &metadata) override;

private:
    int m_maxCll;
};

// Holds a whole target built from Rec. 2020 with D65 and the given gamut, so custom primaries
// the frame had are replaced (and come back on undo).
class SetFrameColourSpace : public EditFrameMetadataCommand
{
public:
    SetFrameColourSpace(unsigned int frameId, Spectrel::RgbTargets gamut);

protected:
    void exchange(FrameImageMetadata &metadata) override;

private:
    Spectrel::Targets m_targets;
};

class SetFrameUseNativeColourSpace : public EditFrameMetadataCommand
{
public:
    SetFrameUseNativeColourSpace(unsigned int frameId, bool useNative);

protected:
    void exchange(FrameImageMetadata &metadata) override;

private:
    bool m_useNative;
};

// Moves the frame to another user number in the frame-store directory.
class SetFrameUserNumber : public ArchiveCommand
{
public:
    SetFrameUserNumber(unsigned int frameId, double number);

    // Refused for a number another frame holds, and for one that is not finite (+infinity means
    // "no number" and NaN would break the directory's order).
    bool prepare() override;

protected:
    void redoApply() override;
    void undoApply() override;

private:
    double m_number;
    double m_previousNumber;
    unsigned int m_frameId;
};
