/*
 * Changes the project's one VideoProperties object through undoable commands that work in two
 * stages. The prepare methods read the committed object and decide whether there is anything to
 * do; the apply methods then open the object for editing and write to it. A value command keeps
 * one value that changes places with the stored field, so redo and undo have to alternate,
 * starting with a redo. The reset command instead takes a copy of the whole remapping list in
 * prepare and writes it back on undo, so its prepare has to run before it is applied.
 */
#include "commands/OutputVideoCommands.h"

#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ArchiveException.h"
#include "archive/ObjectHandle.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// QT_TRANSLATE_NOOP marks a literal for the translation tools and leaves it unchanged. These are
// named arrays because translatedUndoText takes them as template arguments, which a string literal
// cannot be.
constexpr char OutputBitDepthText[] = QT_TRANSLATE_NOOP("QObject", "Set Output Bit Depth");
constexpr char FrameDelayText[] = QT_TRANSLATE_NOOP("QObject", "Set Frame Delay");
constexpr char GenlockSourceText[] = QT_TRANSLATE_NOOP("QObject", "Set Genlock Source");
constexpr char GenlockFrameRateText[] = QT_TRANSLATE_NOOP("QObject", "Set Genlock Frame Rate");
constexpr char PhaseOffsetModeText[] = QT_TRANSLATE_NOOP("QObject", "Set Genlock Phase Offset Mode");
constexpr char PhaseOffsetFractionText[] = QT_TRANSLATE_NOOP("QObject", "Set Genlock Phase Offset Fraction");
constexpr char MultiplicationText[] = QT_TRANSLATE_NOOP("QObject", "Set Frame Rate Multiplication Factor");
constexpr char RemappingEnabledText[] = QT_TRANSLATE_NOOP("QObject", "Set Frame Remapping Enabled");
constexpr char LockHiddenMarkersText[] = QT_TRANSLATE_NOOP("QObject", "Lock Hidden Marker Controls");
constexpr char UnlockHiddenMarkersText[] = QT_TRANSLATE_NOOP("QObject", "Unlock Hidden Marker Controls");
constexpr char InputRotationText[] = QT_TRANSLATE_NOOP("QObject", "Set Input Rotation");
constexpr char LowLatencyText[] = QT_TRANSLATE_NOOP("QObject", "Toggle Low Latency Enabled");
constexpr char RemappingOffsetText[] = QT_TRANSLATE_NOOP("QObject", "Set Frame Remapping Video Offset");
constexpr char RemappingColourText[] = QT_TRANSLATE_NOOP("QObject", "Set Frame Remapping Colour");
constexpr char ResetRemappingText[] = QT_TRANSLATE_NOOP("QObject", "Reset Frame Remapping To Defaults");

// The list holds one entry per output frame of an 8-bit index.
constexpr unsigned int LastRemappingIndex = 255;

// Gives null when the object is missing or of another type, which the prepare methods turn into a
// refusal. The caller supplies the holder so that the handle outlives the returned pointer.
const VideoProperties *committedVideoProperties(Archive::ConstObjectPtr &holder)
{
    holder = Archive::getObject(videoPropertiesRef);
    return holder.as<VideoProperties>();
}

// Throws where the read-only lookup gives null, because an exchange has no result with which to
// report a missing object. The holder must stay in scope for as long as the returned reference is
// used.
VideoProperties &editedVideoProperties(Archive::ObjectPtr &holder)
{
    // The type is checked on the pending object first, so a missing or foreign object leads to the
    // exception without having been opened for editing.
    if (Archive::getPendingObject(videoPropertiesRef).as<VideoProperties>()) {
        holder = Archive::editObject(videoPropertiesRef);
        if (auto *video = holder.as<VideoProperties>())
            return *video;
    }
    throw Archive::archive_exception(Archive::FindError, Archive::CURRENT_DATABASE, videoPropertiesRef.arrayId,
                                     videoPropertiesRef.objectId);
}

double clampedPhaseFraction(double fraction)
{
    // std::clamp would hand NaN back, as both of its comparisons are false. A stored NaN would
    // also differ from itself, so prepare would take a repeated request for a change. Other values
    // are limited: 1.5 becomes 1.0 and -0.25 stays.
    if (std::isnan(fraction))
        return -1.0;
    return std::clamp(fraction, -1.0, 1.0);
}

} // namespace

template<class Value> bool VideoPropertyCommand<Value>::prepare()
{
    Archive::ConstObjectPtr holder;
    const VideoProperties *video = committedVideoProperties(holder);
    // Written as a negated == so that the value type needs no != operator.
    return video && !(video->*m_field == m_value);
}

// Its own inverse: with 8 stored and 10 requested, redo stores 10 and keeps 8, and undo stores 8
// and keeps 10. After the first run m_value is therefore no longer the requested value. If the
// object is missing, the exception comes before the swap and m_value stays as it was.
template<class Value> void VideoPropertyCommand<Value>::exchange()
{
    Archive::ObjectPtr holder;
    std::swap(editedVideoProperties(holder).*m_field, m_value);
}

// The template's prepare and exchange are defined in this file, so other files can link only to
// the types instantiated here. A command with a new value type needs its own line.
template class VideoPropertyCommand<quint8>;
template class VideoPropertyCommand<quint16>;
template class VideoPropertyCommand<bool>;
template class VideoPropertyCommand<double>;
template class VideoPropertyCommand<VideoInputKey>;
template class VideoPropertyCommand<FrameRate>;
template class VideoPropertyCommand<PhaseOffsetType>;

// m_fits is judged from the int, because the conversion to quint8 has already lost the answer: 266
// would be held as 10 and -1 as 255.
SetOutputBitDepth::SetOutputBitDepth(int depth)
    : VideoPropertyCommand(translatedUndoText<OutputBitDepthText>, &VideoProperties::outputBitDepth, quint8(depth)),
      m_fits(depth >= 0 && depth <= 0xFF)
{ }

bool SetOutputBitDepth::prepare()
{
    // A depth stored in its low 8 bits would read back as another depth than asked.
    return m_fits && VideoPropertyCommand::prepare();
}

SetFrameDelay::SetFrameDelay(unsigned char frames)
    : VideoPropertyCommand(translatedUndoText<FrameDelayText>, &VideoProperties::frameDelay, frames)
{ }

SetGenlockSource::SetGenlockSource(const VideoInputKey &source)
    : VideoPropertyCommand(translatedUndoText<GenlockSourceText>, &VideoProperties::genlockSource, source)
{ }

SetGenlockFrameRate::SetGenlockFrameRate(const FrameRate &rate)
    : VideoPropertyCommand(translatedUndoText<GenlockFrameRateText>, &VideoProperties::genlockFrameRate, rate)
{ }

// Has to run before the first exchange, since m_value holds the former rate afterwards.
bool SetGenlockFrameRate::prepare()
{
    // A rate that is not finite and positive would reach the genlock set-up.
    return std::isfinite(m_value.rate) && m_value.rate > 0 && VideoPropertyCommand::prepare();
}

SetGenlockPhaseOffsetMode::SetGenlockPhaseOffsetMode(PhaseOffsetType mode)
    : VideoPropertyCommand(translatedUndoText<PhaseOffsetModeText>, &VideoProperties::phaseOffsetType, mode)
{ }

// Clamping happens before the base class stores the value, so prepare compares the clamped one:
// asking for 3.0 while 1.0 is stored counts as no change.
SetGenlockPhaseOffsetFraction::SetGenlockPhaseOffsetFraction(double fraction)
    : VideoPropertyCommand(translatedUndoText<PhaseOffsetFractionText>, &VideoProperties::phaseOffsetFraction,
                           clampedPhaseFraction(fraction))
{ }

SetFrameRateMultiplicationFactor::SetFrameRateMultiplicationFactor(unsigned char factor)
    : VideoPropertyCommand(translatedUndoText<MultiplicationText>, &VideoProperties::frameRateMultiplicationFactor,
                           factor)
{ }

SetFrameRemappingEnabled::SetFrameRemappingEnabled(bool enabled)
    : VideoPropertyCommand(translatedUndoText<RemappingEnabledText>,
                           static_cast<bool VideoProperties::*>(&VideoProperties::frameRemappingEnabled), enabled)
{ }

// The text follows the argument and not m_value, which changes places with the stored flag on each
// exchange.
SetHiddenMarkerLockEnabled::SetHiddenMarkerLockEnabled(bool locked)
    : VideoPropertyCommand(locked ? translatedUndoText<LockHiddenMarkersText>
                                  : translatedUndoText<UnlockHiddenMarkersText>,
                           static_cast<bool VideoProperties::*>(&VideoProperties::hiddenMarkerLockEnabled), locked)
{ }

// Since prepare accepts without looking at the project, a missing VideoProperties shows up as the
// exception from exchange and not as a refusal.
SetInputRotation::SetInputRotation(unsigned short rotation)
    : VideoPropertyCommand(translatedUndoText<InputRotationText>, &VideoProperties::inputRotation, rotation)
{ }

SetLowLatencyEnabled::SetLowLatencyEnabled(bool enabled)
    : VideoPropertyCommand(translatedUndoText<LowLatencyText>, &VideoProperties::lowLatencyEnabled, enabled)
{ }

// The offset goes into an otherwise default entry, and exchange writes that entry as a whole. What
// the frame held before is replaced, not combined with the new offset.
SetFrameRemappingSettings::SetFrameRemappingSettings(unsigned int index, const QPoint &offset)
    : ArchiveCommand(translatedUndoText<RemappingOffsetText>), m_index(index), m_colour(false)
{
    m_settings.setVideoOffset(offset);
}

SetFrameRemappingSettings::SetFrameRemappingSettings(unsigned int index, const QColor &colour)
    : ArchiveCommand(translatedUndoText<RemappingColourText>), m_index(index), m_colour(true)
{
    m_settings.setColour(colour);
}

bool SetFrameRemappingSettings::prepare()
{
    // Reducing a larger index to 8 bits would edit another frame.
    if (m_index > LastRemappingIndex)
        return false;
    // Reached with an index of 0 to 255. Whole entries are compared, so a request equal to the
    // committed entry adds no step.
    Archive::ConstObjectPtr holder;
    const VideoProperties *video = committedVideoProperties(holder);
    return video && video->frameRemappingSettings(m_index) != m_settings;
}

// Qt offers only commands with the same id, which makes the cast valid, and it has already run the
// other command. Nothing needs copying from it: if frame 3 goes from default to offset 5 and then
// 9, this command still holds the default while the project holds 9. Undo puts the default back
// and picks up 9 for the next redo.
bool SetFrameRemappingSettings::mergeWith(const QUndoCommand *other)
{
    const auto *command = static_cast<const SetFrameRemappingSettings *>(other);
    return command->m_index == m_index && command->m_colour == m_colour;
}

void SetFrameRemappingSettings::exchange()
{
    Archive::ObjectPtr holder;
    VideoProperties &video = editedVideoProperties(holder);
    // A copy taken before the write, because the next line overwrites the entry that undo needs.
    const FrameRemappingSettings previous = video.frameRemappingSettings(m_index);
    video.setFrameRemappingSettings(m_index, m_settings);
    m_settings = previous;
}

ResetFrameRemappingCommand::ResetFrameRemappingCommand() : ArchiveCommand(translatedUndoText<ResetRemappingText>) { }

bool ResetFrameRemappingCommand::prepare()
{
    Archive::ConstObjectPtr holder;
    const VideoProperties *video = committedVideoProperties(holder);
    if (!video)
        return false;
    // The copy undo works from. It has to be taken here, while the list is still full, because
    // redoApply clears the list without saving it.
    m_saved = video->frameRemappingList();
    const FrameRemappingSettings zero;
    for (const FrameRemappingSettings &entry : m_saved) {
        if (entry != zero)
            return true;
    }
    return false;
}

void ResetFrameRemappingCommand::redoApply()
{
    Archive::ObjectPtr holder;
    editedVideoProperties(holder).clearFrameRemapping();
}

// Position in m_saved is the output frame index, so entry 7 goes back to frame 7. The copy is left
// intact, which lets undo and redo be repeated without another prepare.
void ResetFrameRemappingCommand::undoApply()
{
    Archive::ObjectPtr holder;
    VideoProperties &video = editedVideoProperties(holder);
    for (size_t index = 0; index < m_saved.size(); ++index)
        video.setFrameRemappingSettings(index, m_saved[index]);
}
