#include "commands/FrameMetadataCommands.h"

#include "command_helpers/FrameStoreDirectory.h"

#include "archive/Archive.h"
#include "archive/ArchiveException.h"

#include <cmath>
#include <limits>
#include <utility>

namespace {

constexpr char RenameFrameText[] = QT_TRANSLATE_NOOP("QObject", "Rename Frame");
constexpr char SetFrameFormatText[] = QT_TRANSLATE_NOOP("QObject", "Set Frame Format");
constexpr char SetFrameScalingModeText[] = QT_TRANSLATE_NOOP("QObject", "Set Frame Scaling Mode");
constexpr char SetFrameEnableAlphaText[] = QT_TRANSLATE_NOOP("QObject", "Set Frame Enable Alpha");
constexpr char SetFramePqOverrideText[] = QT_TRANSLATE_NOOP("QObject", "Set Frame PQ Override Max CLL");
constexpr char SetFramePqMaxCllText[] = QT_TRANSLATE_NOOP("QObject", "Set Frame PQ Max CLL");
constexpr char SetFrameColourSpaceText[] = QT_TRANSLATE_NOOP("QObject", "Set Frame Colour Space");
constexpr char SetFrameNativeText[] = QT_TRANSLATE_NOOP("QObject", "Set Frame To Use Native Colour Space");
constexpr char SetFrameUserNumberText[] = QT_TRANSLATE_NOOP("QObject", "Set Frame User Number");

} // namespace

EditFrameMetadataCommand::EditFrameMetadataCommand(const TextProvider &textProvider, unsigned int frameId)
    : ArchiveCommand(textProvider), m_frameId(frameId)
{ }

bool EditFrameMetadataCommand::prepare()
{
    return Archive::getObject(FRAME_STORE_METADATA_ARRAY_ID, m_frameId).as<FrameImageMetadata>();
}

FrameImageMetadata &EditFrameMetadataCommand::editedMetadata()
{
    m_edited = Archive::editObject(FRAME_STORE_METADATA_ARRAY_ID, m_frameId);
    if (auto *metadata = m_edited.as<FrameImageMetadata>())
        return *metadata;
    throw Archive::archive_exception(Archive::FindError, Archive::CURRENT_DATABASE, FRAME_STORE_METADATA_ARRAY_ID,
                                     m_frameId);
}

SetFrameNameCommand::SetFrameNameCommand(unsigned int frameId, QString name)
    : EditFrameMetadataCommand(translatedUndoText<RenameFrameText>, frameId), m_name(std::move(name))
{ }

bool SetFrameNameCommand::prepare()
{
    return !m_name.isNull() && EditFrameMetadataCommand::prepare();
}

void SetFrameNameCommand::redoApply()
{
    FrameImageMetadata &metadata = editedMetadata();
    m_previousName = metadata.name;
    metadata.name = m_name;
}

void SetFrameNameCommand::undoApply()
{
    FrameImageMetadata &metadata = editedMetadata();
    if (const auto *text = std::get_if<QString>(&metadata.name))
        m_name = *text;
    metadata.name = m_previousName;
}

SetFrameHdrFormat::SetFrameHdrFormat(unsigned int frameId, HdrFormat format)
    : EditFrameMetadataCommand(translatedUndoText<SetFrameFormatText>, frameId), m_format(format)
{ }

void SetFrameHdrFormat::exchange(FrameImageMetadata &metadata)
{
    const auto previous = HdrFormat(metadata.format);
    metadata.format = quint32(m_format);
    m_format = previous;
}

SetFrameScalingMode::SetFrameScalingMode(unsigned int frameId, Vortan::ScaleMode mode)
    : EditFrameMetadataCommand(translatedUndoText<SetFrameScalingModeText>, frameId), m_mode(mode)
{ }

void SetFrameScalingMode::exchange(FrameImageMetadata &metadata)
{
    const auto previous = Vortan::ScaleMode(metadata.scalingMode);
    metadata.scalingMode = quint8(m_mode);
    m_mode = previous;
}

SetFrameEnableAlpha::SetFrameEnableAlpha(unsigned int frameId, bool enabled)
    : EditFrameMetadataCommand(translatedUndoText<SetFrameEnableAlphaText>, frameId), m_enabled(enabled)
{ }

void SetFrameEnableAlpha::exchange(FrameImageMetadata &metadata)
{
    std::swap(metadata.formatFlag, m_enabled);
}

SetFramePqOverrideMaxCll::SetFramePqOverrideMaxCll(unsigned int frameId, bool override)
    : EditFrameMetadataCommand(translatedUndoText<SetFramePqOverrideText>, frameId), m_override(override)
{ }

void SetFramePqOverrideMaxCll::exchange(FrameImageMetadata &metadata)
{
    std::swap(metadata.pqMaxCllOverride, m_override);
}

SetFramePqMaxCll::SetFramePqMaxCll(unsigned int frameId, int maxCll)
    : EditFrameMetadataCommand(translatedUndoText<SetFramePqMaxCllText>, frameId), m_maxCll(maxCll)
{ }

void SetFramePqMaxCll::exchange(FrameImageMetadata &metadata)
{
    std::swap(metadata.pqMaxCll, m_maxCll);
}

SetFrameColourSpace::SetFrameColourSpace(unsigned int frameId, Spectrel::RgbTargets gamut)
    : EditFrameMetadataCommand(translatedUndoText<SetFrameColourSpaceText>, frameId)
{
    // A default target is Rec. 2020 primaries with the D65 white at 6500 K.
    m_targets.setGamut(gamut);
}

void SetFrameColourSpace::exchange(FrameImageMetadata &metadata)
{
    std::swap(metadata.colourTargets, m_targets);
}

SetFrameUseNativeColourSpace::SetFrameUseNativeColourSpace(unsigned int frameId, bool useNative)
    : EditFrameMetadataCommand(translatedUndoText<SetFrameNativeText>, frameId), m_useNative(useNative)
{ }

void SetFrameUseNativeColourSpace::exchange(FrameImageMetadata &metadata)
{
    std::swap(metadata.nativeFlag, m_useNative);
}

SetFrameUserNumber::SetFrameUserNumber(unsigned int frameId, double number)
    : ArchiveCommand(translatedUndoText<SetFrameUserNumberText>),
      m_number(number),
      m_previousNumber(std::numeric_limits<double>::infinity()),
      m_frameId(frameId)
{ }

bool SetFrameUserNumber::prepare()
{
    return std::isfinite(m_number) && !isFrameUserNumberTaken(m_number);
}

void SetFrameUserNumber::redoApply()
{
    Archive::ObjectPtr holder;
    FrameStoreDirectory &directory = editedFrameStoreDirectory(holder);
    m_previousNumber = directory.numberOf(m_frameId).value_or(std::numeric_limits<double>::infinity());
    directory.renumber(m_previousNumber, m_number, Archive::CURRENT_DATABASE);
}

void SetFrameUserNumber::undoApply()
{
    Archive::ObjectPtr holder;
    editedFrameStoreDirectory(holder).renumber(m_number, m_previousNumber, Archive::CURRENT_DATABASE);
}
