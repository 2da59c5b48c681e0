#pragma once
// What the output shows instead of live video, gathered from the three objects that hold it: the
// test pattern switch and choice and the fallback preview (VideoModeState), the fallback frame
// (FallbackFrame) and the freeze button frame (ProjectProperties). Each command computes in
// prepare the whole state it wants; one apply routine exchanges it with the project's, writing
// only the objects whose part changes, so one undo step can switch a pattern on and the preview
// off together. Refusals are silent. Main thread only.

#include "commands/ArchiveCommand.h"

#include "zentavo_objects/TestPatternType.h"

#include <optional>
#include <variant>

struct StillImageState
{
    // A built-in pattern or the id of a stored frame.
    using Pattern = std::variant<TestPatternType, unsigned int>;

    bool testPatternEnabled = false;
    Pattern testPattern = TestPatternType(0);
    bool fallbackFrameEnabled = false;
    // 0xFFFFFFFF: none.
    unsigned int fallbackFrame = 0xFFFFFFFFu;
    bool fallbackPreview = false;
    std::optional<unsigned int> freezeButtonFrame;

    bool operator==(const StillImageState &other) const;
    bool operator!=(const StillImageState &other) const { return !(*this == other); }
};

// As the open edit transaction sees the objects; outside one, as committed. Missing objects read
// as their defaults.
StillImageState readStillImageState();

// Writes the target inside the open transaction and returns the committed state from before. The
// preview is written as false while another output-mode switch (override flag, freeze, blackout,
// Mirel video) is on.
StillImageState applyStillImageState(const StillImageState &target);

class StillImageCommand : public ArchiveCommand
{
protected:
    explicit StillImageCommand(const TextProvider &textProvider);

    // Stores the state wanted; true when it differs from the current one.
    bool want(const StillImageState &state);

    void redoApply() override { exchange(); }
    void undoApply() override { exchange(); }

private:
    void exchange() { m_state = applyStillImageState(m_state); }

    StillImageState m_state;
};

// Selects a pattern or stored frame; with enable set, also switches the pattern on and the
// preview off.
class SetTestPatternType : public StillImageCommand
{
public:
    SetTestPatternType(StillImageState::Pattern pattern, bool enable);
    bool prepare() override;

private:
    StillImageState::Pattern m_pattern;
    bool m_enable;
};

// Switching the pattern either way also clears the preview.
class SetTestPatternEnabled : public StillImageCommand
{
public:
    explicit SetTestPatternEnabled(bool enabled);
    bool prepare() override;

private:
    bool m_enabled;
};

// Chooses the fallback frame; with enable set, also enables it. The preview then follows the
// fallback switch unless a pattern is on.
class SetFallbackFrame : public StillImageCommand
{
public:
    SetFallbackFrame(unsigned int frameId, bool enable);
    bool prepare() override;

private:
    unsigned int m_frameId;
    bool m_enable;
};

class SetFallbackFrameEnabled : public StillImageCommand
{
public:
    explicit SetFallbackFrameEnabled(bool enabled);
    bool prepare() override;

private:
    bool m_enabled;
};
