/*
 * Treats test pattern, fallback frame and freeze button frame as one StillImageState, although
 * they are stored in three objects. Each command's prepare reads the present state, changes its
 * part and passes the result to want, which keeps it as the command's target and reports whether
 * anything differs. applyStillImageState writes a target back, touching only the objects whose
 * fields differ, and returns the state it replaced. The prepare methods also decide when the
 * fallback preview may show, since it must give way to the test pattern.
 */
#include "commands/StillImageCommands.h"

#include "zentavo_objects/FallbackFrame.h"
#include "zentavo_objects/ProjectProperties.h"
#include "zentavo_objects/VideoModeState.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ObjectHandle.h"

namespace {

constexpr char SetTestPatternText[] = QT_TRANSLATE_NOOP("QObject", "Set Test Pattern");
constexpr char SetTestPatternEnabledText[] = QT_TRANSLATE_NOOP("QObject", "Set Test Pattern Enabled");
constexpr char SetFallbackFrameText[] = QT_TRANSLATE_NOOP("QObject", "Set Fallback Frame");
constexpr char SetFallbackFrameEnabledText[] = QT_TRANSLATE_NOOP("QObject", "Set fallback frame enabled");

// An object that is missing or of another type leaves its fields at the defaults of
// StillImageState, so callers need no null checks.
StillImageState stateOf(const Archive::ConstObjectPtr &mode, const Archive::ConstObjectPtr &fallback,
                        const Archive::ConstObjectPtr &properties)
{
    StillImageState state;
    if (const auto *video = mode.as<VideoModeState>()) {
        state.testPatternEnabled = video->testPatternEnabled;
        state.testPattern = video->stillImage;
        state.fallbackPreview = video->fallbackFlag;
    }
    if (const auto *frame = fallback.as<FallbackFrame>()) {
        state.fallbackFrameEnabled = frame->enabled;
        state.fallbackFrame = frame->frame;
    }
    if (const auto *project = properties.as<ProjectProperties>())
        state.freezeButtonFrame = project->freezeButtonFrame;
    return state;
}

} // namespace

// This comparison decides in want whether a command has anything to do; a field added to the state
// but not compared here would make changes to it go unnoticed.
bool StillImageState::operator==(const StillImageState &other) const
{
    return testPatternEnabled == other.testPatternEnabled && testPattern == other.testPattern &&
        fallbackFrameEnabled == other.fallbackFrameEnabled && fallbackFrame == other.fallbackFrame &&
        fallbackPreview == other.fallbackPreview && freezeButtonFrame == other.freezeButtonFrame;
}

// Inside an open transaction the pending objects are read, so edits made earlier in that
// transaction are already part of the state.
StillImageState readStillImageState()
{
    if (!Archive::inTransaction())
        return stateOf(Archive::getObject(videoModeStateRef), Archive::getObject(fallbackFrameRef),
                       Archive::getObject(projectPropertiesRef));
    return stateOf(Archive::getPendingObject(videoModeStateRef), Archive::getPendingObject(fallbackFrameRef),
                   Archive::getPendingObject(projectPropertiesRef));
}

StillImageState applyStillImageState(const StillImageState &target)
{
    const Archive::ConstObjectPtr committedMode = Archive::getObject(videoModeStateRef);
    // Taken before the first edit below, because it is both the basis for finding differences and
    // the return value.
    const StillImageState old =
        stateOf(committedMode, Archive::getObject(fallbackFrameRef), Archive::getObject(projectPropertiesRef));

    // The preview is requested by the target but granted only while override, freeze, blackout and
    // mirelVideo are all off. With blackout on, a requested preview is written as false.
    bool preview = target.fallbackPreview;
    if (const auto *mode = committedMode.as<VideoModeState>())
        preview = preview && !(mode->overrideFlag || mode->freeze || mode->blackout || mode->mirelVideo);

    if (target.fallbackFrame != old.fallbackFrame || target.fallbackFrameEnabled != old.fallbackFrameEnabled) {
        const Archive::ObjectPtr edited = Archive::editObject(fallbackFrameRef);
        if (auto *frame = edited.as<FallbackFrame>()) {
            frame->enabled = target.fallbackFrameEnabled;
            frame->frame = target.fallbackFrame;
        }
    }
    // Compares the granted preview, not the requested one: if blackout holds back a preview that
    // was already off and nothing else differs, the mode object is not edited.
    if (target.testPatternEnabled != old.testPatternEnabled || preview != old.fallbackPreview ||
        target.testPattern != old.testPattern) {
        const Archive::ObjectPtr edited = Archive::editObject(videoModeStateRef);
        if (auto *mode = edited.as<VideoModeState>()) {
            // Called before the two assignments, so the target's pattern and the granted preview
            // stand whatever setMode does to those fields.
            mode->setMode(target.testPatternEnabled);
            mode->stillImage = target.testPattern;
            mode->fallbackFlag = preview;
        }
    }
    // The prepare methods below pass this frame through as they read it; it is part of the state
    // without being changed by them.
    if (target.freezeButtonFrame != old.freezeButtonFrame) {
        const Archive::ObjectPtr edited = Archive::editObject(projectPropertiesRef);
        if (auto *project = edited.as<ProjectProperties>())
            project->freezeButtonFrame = target.freezeButtonFrame;
    }
    return old;
}

StillImageCommand::StillImageCommand(const TextProvider &textProvider) : ArchiveCommand(textProvider) { }

// The target is stored before the comparison, so m_state is replaced even when the answer is
// false.
bool StillImageCommand::want(const StillImageState &state)
{
    m_state = state;
    return state != readStillImageState();
}

SetTestPatternType::SetTestPatternType(StillImageState::Pattern pattern, bool enable)
    : StillImageCommand(translatedUndoText<SetTestPatternText>), m_pattern(pattern), m_enable(enable)
{ }

bool SetTestPatternType::prepare()
{
    // Reading here and not in the constructor takes the fields this command does not set from the
    // state at the time of prepare.
    StillImageState state = readStillImageState();
    state.testPattern = m_pattern;
    // Without enable only the choice of pattern changes, and what is showing stays. With it the
    // pattern is switched on and the preview off, so the two are not on together.
    if (m_enable) {
        state.testPatternEnabled = true;
        state.fallbackPreview = false;
    }
    return want(state);
}

SetTestPatternEnabled::SetTestPatternEnabled(bool enabled)
    : StillImageCommand(translatedUndoText<SetTestPatternEnabledText>), m_enabled(enabled)
{ }

bool SetTestPatternEnabled::prepare()
{
    StillImageState state = readStillImageState();
    // Cleared in both directions: switching the test pattern off does not bring a fallback preview
    // back.
    state.fallbackPreview = false;
    state.testPatternEnabled = m_enabled;
    return want(state);
}

SetFallbackFrame::SetFallbackFrame(unsigned int frameId, bool enable)
    : StillImageCommand(translatedUndoText<SetFallbackFrameText>), m_frameId(frameId), m_enable(enable)
{ }

bool SetFallbackFrame::prepare()
{
    StillImageState state = readStillImageState();
    state.fallbackFrame = m_frameId;
    if (m_enable)
        state.fallbackFrameEnabled = true;
    // Follows the enabled state even when this command did not set it: choosing another frame
    // while the fallback is enabled turns the preview on, unless a test pattern is showing.
    state.fallbackPreview = state.fallbackFrameEnabled && !state.testPatternEnabled;
    return want(state);
}

SetFallbackFrameEnabled::SetFallbackFrameEnabled(bool enabled)
    : StillImageCommand(translatedUndoText<SetFallbackFrameEnabledText>), m_enabled(enabled)
{ }

bool SetFallbackFrameEnabled::prepare()
{
    StillImageState state = readStillImageState();
    state.fallbackFrameEnabled = m_enabled;
    // Enabling during a test pattern stores the fallback as enabled but without preview; disabling
    // ends the preview in either case.
    state.fallbackPreview = m_enabled && !state.testPatternEnabled;
    return want(state);
}
