/*
 * Both resets build the wanted state as a set of new default values, copy into it whatever must
 * survive, and then swap it with the committed settings. The copying happens in prepare(), so an
 * exchange() without it would also reset the parts meant to be kept. prepare() compares the
 * finished target with the committed settings to refuse a reset without effect. After a swap the
 * command holds the former settings, ready for the undo.
 */
#include "commands/VideoResetCommands.h"

#include "commands/CameraPasswordSetting.h"
#include "commands/CommandExecutor.h"
#include "commands/SettingsFieldCommand.h"

#include "platform_definitions/PlatformDefinition.h"
#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/ProjectProperties.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <utility>

namespace {

constexpr char ResetCameraText[] = QT_TRANSLATE_NOOP("QObject", "Reset Camera Properties To Default");
constexpr char ResetNetworkText[] = QT_TRANSLATE_NOOP("QObject", "Reset Network Properties To Default");

// Platforms whose genlock phase and frame-rate multiplication survive a network reset (an unnamed
// feature bit of the platform definitions).
constexpr quint64 KeepsGenlockPhaseOnReset = quint64(1) << 40;

// Every setting, not the object's identity.
void swapVideoSettings(VideoProperties &a, VideoProperties &b)
{
    using std::swap;
    // The settings are swapped one by one, so a new field of VideoProperties has to be added here
    // too, or a network reset would leave it as it is.
    swap(a.outputColourSpace, b.outputColourSpace);
    swap(a.outputBitDepth, b.outputBitDepth);
    swap(a.frameDelay, b.frameDelay);
    swap(a.genlockSource, b.genlockSource);
    swap(a.genlockFrameRate, b.genlockFrameRate);
    swap(a.phaseOffsetType, b.phaseOffsetType);
    swap(a.phaseOffsetFraction, b.phaseOffsetFraction);
    swap(a.frameRateMultiplicationFactor, b.frameRateMultiplicationFactor);
    swap(a.inputRotation, b.inputRotation);
    swap(a.lowLatencyEnabled, b.lowLatencyEnabled);
    swap(a.lowLatencyRequired, b.lowLatencyRequired);
    // The casts narrow both sides to the base class, so the camera section is exchanged as one
    // value.
    swap(static_cast<VideoCameraProperties &>(a), static_cast<VideoCameraProperties &>(b));
}

} // namespace

ResetCameraPropertiesCommand::ResetCameraPropertiesCommand() : ArchiveCommand(translatedUndoText<ResetCameraText>)
{
    m_camera.quentSettings.cameraPassword = defaultCameraPassword();
}

bool ResetCameraPropertiesCommand::prepare()
{
    Archive::ConstObjectPtr holder;
    const auto *video = committedSettings<VideoProperties>(videoPropertiesRef, holder);
    if (!video)
        return false;
    // Copied into the target so that the overrides neither count as a difference below nor change
    // in the exchange.
    m_camera.hiddenMarkerOverrides = video->hiddenMarkerOverrides;
    // Compared with ==, so a NaN rate or fraction counts as a change.
    const bool genlockDiffers = !(video->genlockSource == m_genlockSource) ||
        !(video->genlockFrameRate == m_genlockFrameRate) || video->phaseOffsetType != m_phaseOffsetType ||
        !(video->phaseOffsetFraction == m_phaseOffsetFraction);
    // The cast limits the comparison to the camera section. Other differences, such as a changed
    // bit depth, are not this command's to reset and must not make it run.
    return genlockDiffers || video->frameRateMultiplicationFactor != m_frameRateMultiplicationFactor ||
        static_cast<const VideoCameraProperties &>(*video) != m_camera;
}

void ResetCameraPropertiesCommand::exchange()
{
    Archive::ObjectPtr holder;
    VideoProperties &video = editedSettings<VideoProperties>(videoPropertiesRef, holder);
    using std::swap;
    // These are the fields that prepare() compares. The two lists have to stay equal, or a reset
    // would be accepted for a field it leaves alone, or would change one that was never compared.
    swap(video.genlockSource, m_genlockSource);
    swap(video.genlockFrameRate, m_genlockFrameRate);
    swap(video.phaseOffsetType, m_phaseOffsetType);
    swap(video.phaseOffsetFraction, m_phaseOffsetFraction);
    swap(video.frameRateMultiplicationFactor, m_frameRateMultiplicationFactor);
    swap(static_cast<VideoCameraProperties &>(video), m_camera);
}

ResetNetworkPropertiesCommand::ResetNetworkPropertiesCommand(Check check)
    : ArchiveCommand(translatedUndoText<ResetNetworkText>), m_check(std::move(check))
{ }

bool ResetNetworkPropertiesCommand::prepare()
{
    Archive::ConstObjectPtr videoHolder;
    const auto *video = committedSettings<VideoProperties>(videoPropertiesRef, videoHolder);
    Archive::ConstObjectPtr projectHolder;
    const auto *project = committedSettings<ProjectProperties>(projectPropertiesRef, projectHolder);
    if (!video || !project)
        return false;
    // Assigning through the base class copies only the camera section; the rest of m_settings
    // keeps its default values. The later swap then trades equal camera sections.
    static_cast<VideoCameraProperties &>(m_settings) = *video;
    const CommandExecutor *executor = CommandExecutor::instance();
    const auto platform = executor ? executor->platformDefinition() : nullptr;
    // The genlock source and frame rate are still reset on these platforms; only the three fields
    // copied here stay. Without an executor or a platform nothing is copied.
    if (platform && (platform->features & KeepsGenlockPhaseOnReset)) {
        m_settings.phaseOffsetType = video->phaseOffsetType;
        m_settings.phaseOffsetFraction = video->phaseOffsetFraction;
        m_settings.frameRateMultiplicationFactor = video->frameRateMultiplicationFactor;
    }
    Archive::ConstObjectPtr canvasHolder;
    if (const auto *canvas = committedSettings<CanvasProperties>(canvasPropertiesRef, canvasHolder))
        m_settings.lowLatencyRequired = platform && platform->isLowLatencyRequired(*canvas);
    const quint32 loops = project->redundantNetworkLoops;
    // The check runs after the target is complete but before any edit. With loops at 2 it is asked
    // with 2 and 0; the exchange then leaves 0 in the project and 2 here for the undo.
    if (loops != 0) {
        if (!m_check || !m_check(loops, m_redundantNetworkLoops, text()))
            return false;
        // The user agreed to switch the loops' redundancy off: that alone is a change.
        return true;
    }
    // Reached only when the loops are 0 already, so the video settings alone decide.
    return *video != m_settings;
}

void ResetNetworkPropertiesCommand::exchange()
{
    Archive::ObjectPtr videoHolder;
    // Video settings and project loops are separate archive objects, yet both change in the same
    // step, so one undo brings both back.
    swapVideoSettings(editedSettings<VideoProperties>(videoPropertiesRef, videoHolder), m_settings);
    Archive::ObjectPtr projectHolder;
    std::swap(editedSettings<ProjectProperties>(projectPropertiesRef, projectHolder).redundantNetworkLoops,
              m_redundantNetworkLoops);
}
