#include "commands/CanvasPropertyCommands.h"

#include "command_helpers/FixtureEditHelpers.h"
#include "command_helpers/GeometryCache.h"
#include "command_helpers/VideoSnapshotReset.h"
#include "commands/CommandExecutor.h"

#include "platform_definitions/PlatformDefinition.h"
#include "zentavo_objects/ActiveAreaPreset.h"
#include "zentavo_objects/ArchiveImageData.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/VideoProperties.h"
#include "zentavo_objects/VideoSnapshotState.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ConstArrayIterator.h"

#include <QCoreApplication>

#include <cmath>
#include <utility>

namespace {

constexpr char capacityText[] = QT_TRANSLATE_NOOP("QObject", "Set Canvas Capacity");
constexpr char pixelPitchText[] = QT_TRANSLATE_NOOP("QObject", "Set Canvas Pixel Pitch");
constexpr char interpolatedText[] = QT_TRANSLATE_NOOP("QObject", "Set Canvas Interpolated");
constexpr char unitText[] = QT_TRANSLATE_NOOP("QObject", "Set Canvas Units");
constexpr char hdrText[] = QT_TRANSLATE_NOOP("QObject", "Set HDR Enabled");
constexpr char gridColourText[] = QT_TRANSLATE_NOOP("QObject", "Set Canvas Grid Colour");
constexpr char gridSpacingText[] = QT_TRANSLATE_NOOP("QObject", "Set Canvas Grid Spacing");
constexpr char backgroundText[] = QT_TRANSLATE_NOOP("QObject", "Set Canvas Background");
constexpr char clearBackgroundText[] = QT_TRANSLATE_NOOP("QObject", "Clear Canvas Background");
constexpr char backgroundScaleText[] = QT_TRANSLATE_NOOP("QObject", "Set Canvas Background Scale");
constexpr char backgroundPositionText[] = QT_TRANSLATE_NOOP("QObject", "Set Canvas Background Position");
constexpr char backgroundVisibleText[] = QT_TRANSLATE_NOOP("QObject", "Show Background");
constexpr char editsEnabledText[] = QT_TRANSLATE_NOOP("QObject", "Set Canvas Edits Enabled");
constexpr char groupNamesText[] = QT_TRANSLATE_NOOP("QObject", "Set Group Names Visible");

// The internal active input, the genlock source of ultra low latency.
constexpr VideoInputKey ActiveInput{VideoInputKey::Internal, VideoInputKey::ActiveInput};

Archive::ConstObjectPtr committedCanvasObject()
{
    return Archive::getObject(canvasPropertiesRef);
}

CanvasProperties *editedCanvas(const Archive::ObjectPtr &edited)
{
    return edited.as<CanvasProperties>();
}

} // namespace

template<class Value, Value CanvasProperties::*Member> bool SetCanvasFieldCommand<Value, Member>::prepare()
{
    const auto canvas = committedCanvasObject();
    const auto *properties = canvas.as<CanvasProperties>();
    return properties && properties->*Member != m_value;
}

template<class Value, Value CanvasProperties::*Member> void SetCanvasFieldCommand<Value, Member>::swap()
{
    const Archive::ObjectPtr edited = Archive::editObject(canvasPropertiesRef);
    if (CanvasProperties *canvas = editedCanvas(edited))
        std::swap(canvas->*Member, m_value);
}

SetCanvasUnitCommand::SetCanvasUnitCommand(CanvasUnit unit) : SetCanvasFieldCommand(translatedUndoText<unitText>, unit)
{ }

bool SetCanvasUnitCommand::prepare()
{
    if (!SetCanvasFieldCommand::prepare())
        return false;
    const auto canvas = committedCanvasObject();
    return value() == CanvasUnit::Pixels || canvas.as<CanvasProperties>()->interpolated;
}

SetHdrEnabledCommand::SetHdrEnabledCommand(bool enabled) : SetCanvasFieldCommand(translatedUndoText<hdrText>, enabled)
{ }

SetCanvasGridColourCommand::SetCanvasGridColourCommand(const QColor &colour)
    : SetCanvasFieldCommand(translatedUndoText<gridColourText>, colour)
{ }

SetCanvasGridSpacingCommand::SetCanvasGridSpacingCommand(quint16 spacing)
    : SetCanvasFieldCommand(translatedUndoText<gridSpacingText>, spacing)
{ }

SetCanvasBackgroundScaleCommand::SetCanvasBackgroundScaleCommand(double scale)
    : SetCanvasFieldCommand(translatedUndoText<backgroundScaleText>, scale)
{ }

SetCanvasBackgroundPositionCommand::SetCanvasBackgroundPositionCommand(const QPointF &position)
    : SetCanvasFieldCommand(translatedUndoText<backgroundPositionText>, position)
{ }

SetCanvasBackgroundVisibleCommand::SetCanvasBackgroundVisibleCommand(bool visible)
    : SetCanvasFieldCommand(translatedUndoText<backgroundVisibleText>, visible)
{ }

SetCanvasEditsEnabledCommand::SetCanvasEditsEnabledCommand(bool enabled)
    : SetCanvasFieldCommand(translatedUndoText<editsEnabledText>, enabled)
{ }

SetGroupNamesVisibleCommand::SetGroupNamesVisibleCommand(bool visible)
    : SetCanvasFieldCommand(translatedUndoText<groupNamesText>, visible)
{ }

SetCanvasCapacityCommand::SetCanvasCapacityCommand(const CanvasCapacity &capacity)
    : ArchiveCommand(translatedUndoText<capacityText>), m_capacity(capacity)
{ }

bool SetCanvasCapacityCommand::prepare()
{
    const auto canvasObject = committedCanvasObject();
    const auto *canvas = canvasObject.as<CanvasProperties>();
    if (!canvas || canvas->capacity == m_capacity)
        return false;
    const QSize size = m_capacity.resolution;

    const auto presetObject = Archive::getObject(editPresetRef);
    if (const auto *preset = presetObject.as<Preset>(); preset && preset->activeAreaPreset) {
        const ActiveAreaPreset &current = *preset->activeAreaPreset;
        QRect area = current.area;
        if (area.right() >= size.width() || area.bottom() >= size.height()) {
            if (area.right() >= size.width())
                area.setRight(size.width() - 1);
            if (area.bottom() >= size.height())
                area.setBottom(size.height() - 1);
            m_activeArea = ActiveArea{area, 0};
        }
    }

    const auto videoObject = Archive::getObject(videoPropertiesRef);
    if (const auto *video = videoObject.as<VideoProperties>()) {
        if (canvas->capacity.ultraLowLatency || !m_capacity.ultraLowLatency) {
            if (video->genlockFrameRate.actualRate() > m_capacity.frameRate.actualRate())
                m_genlockFrameRate = FrameRate(60.0, false);
            else if (video->genlockFrameRate == canvas->capacity.frameRate)
                m_genlockFrameRate = m_capacity.frameRate;
        } else if (video->genlockSource != ActiveInput) {
            m_genlockSource = ActiveInput;
        }
    }

    const double scale = canvas->interpolated ? canvas->pixelPitch : 1.0;
    const QRectF allowed = surroundingRect(size, scale);
    for (auto fixtures = Archive::ConstArrayIterator::committed(FIXTURE_ARRAY_ID); fixtures.next();) {
        const auto *fixture = fixtures.object().as<Fixture>();
        if (!fixture || allowed.contains(fixture->position))
            continue;
        const auto templateObject = Archive::getObject(FIXTURE_TEMPLATE_ARRAY_ID, fixture->templateId);
        const auto *fixtureTemplate = templateObject.as<FixtureTemplate>();
        if (!fixtureTemplate)
            return false;
        const QRectF rect = GeometryCache::instance().templateRect(*fixtureTemplate, false);
        QPointF position = fixture->position;
        if (position.x() < allowed.left())
            position.setX(allowed.left());
        else if (position.x() > allowed.right())
            position.setX(allowed.right() - rect.width());
        if (position.y() < allowed.top())
            position.setY(allowed.top());
        else if (position.y() > allowed.bottom())
            position.setY(allowed.bottom() - rect.height());
        m_fixturePositions[fixtures.id()] = position;
    }
    return true;
}

void SetCanvasCapacityCommand::apply()
{
    const Archive::ObjectPtr editedObject = Archive::editObject(canvasPropertiesRef);
    CanvasProperties *canvas = editedCanvas(editedObject);
    if (!canvas)
        return;
    std::swap(canvas->capacity, m_capacity);
    if (lastAction() == NoActionYet) {
        // Without a platform there is nothing that could require low latency; the flag stays.
        const CommandExecutor *executor = CommandExecutor::instance();
        if (const auto platform = executor ? executor->platformDefinition() : nullptr)
            m_lowLatencyRequired = platform->isLowLatencyRequired(*canvas);
    }
    if (m_lowLatencyRequired || m_genlockSource || m_genlockFrameRate) {
        const Archive::ObjectPtr editedVideo = Archive::editObject(videoPropertiesRef);
        if (auto *video = editedVideo.as<VideoProperties>()) {
            if (m_lowLatencyRequired)
                std::swap(*m_lowLatencyRequired, video->lowLatencyRequired);
            if (m_genlockSource)
                std::swap(*m_genlockSource, video->genlockSource);
            if (m_genlockFrameRate)
                std::swap(*m_genlockFrameRate, video->genlockFrameRate);
        }
    }
    if (m_activeArea) {
        const Archive::ObjectPtr editedPreset = Archive::editObject(editPresetRef);
        auto *preset = editedPreset.as<Preset>();
        if (preset && preset->activeAreaPreset) {
            std::swap(m_activeArea->area, preset->activeAreaPreset->area);
            std::swap(m_activeArea->aspectRatioLock, preset->activeAreaPreset->modeByte);
        }
    }
    for (auto &[fixtureId, position] : m_fixturePositions) {
        const Archive::ObjectPtr edited = Archive::editObject(FIXTURE_ARRAY_ID, fixtureId);
        if (auto *fixture = edited.as<Fixture>())
            std::swap(fixture->position, position);
    }
}

SetCanvasPixelPitchCommand::SetCanvasPixelPitchCommand(double pitch)
    : CanvasPitchCommand(translatedUndoText<pixelPitchText>)
{
    m_change.pixelPitch = pitch;
}

bool SetCanvasPixelPitchCommand::prepare()
{
    // Every coordinate is multiplied and divided by the pitch: NaN, zero or a negative pitch
    // would corrupt them all.
    const double pitch = *m_change.pixelPitch;
    if (!std::isfinite(pitch) || pitch <= 0.0)
        return false;
    const auto canvas = committedCanvasObject();
    const auto *properties = canvas.as<CanvasProperties>();
    return properties && properties->pixelPitch != pitch;
}

SetCanvasInterpolatedCommand::SetCanvasInterpolatedCommand(bool interpolated)
    : CanvasPitchCommand(translatedUndoText<interpolatedText>)
{
    m_change.interpolated = interpolated;
}

bool SetCanvasInterpolatedCommand::prepare()
{
    const auto canvas = committedCanvasObject();
    const auto *properties = canvas.as<CanvasProperties>();
    if (!properties || properties->interpolated == *m_change.interpolated)
        return false;
    if (!*m_change.interpolated) {
        m_change.rescale(properties->pixelPitch, 1.0);
        return true;
    }
    if (Archive::objectCount(FIXTURE_TEMPLATE_ARRAY_ID) == 0)
        return false;
    m_change.rescale(1.0, properties->pixelPitch);
    return true;
}

SetCanvasBackgroundCommand::SetCanvasBackgroundCommand() : ArchiveCommand(translatedUndoText<backgroundText>)
{
    const auto stateObject = Archive::getObject(videoSnapshotStateRef);
    const auto *state = stateObject.as<VideoSnapshotState>();
    if (state && state->completedRequest == VideoSnapshotState::OneArea && !state->image.isNull()) {
        if (const auto encoded = state->encodedImage()) {
            m_imageData = *encoded;
            m_fromSnapshot = true;
        }
    }
}

SetCanvasBackgroundCommand::SetCanvasBackgroundCommand(const QByteArray &imageData)
    : ArchiveCommand(translatedUndoText<backgroundText>), m_imageData(imageData)
{ }

bool SetCanvasBackgroundCommand::prepare()
{
    if (m_imageData.isEmpty())
        return false;
    const auto image = Archive::getObject(archiveImageDataRef);
    const auto *current = image.as<ArchiveImageData>();
    if (current && !current->data.isEmpty()) {
        const auto canvas = committedCanvasObject();
        const auto *properties = canvas.as<CanvasProperties>();
        m_visible = properties ? properties->backgroundVisible : true;
    } else {
        m_visible = true;
    }
    return true;
}

void SetCanvasBackgroundCommand::apply()
{
    if (m_fromSnapshot) {
        ZentavoOperations::resetVideoSnapshot(false);
        m_fromSnapshot = false;
    }
    const Archive::ObjectPtr editedImage = Archive::editObject(archiveImageDataRef);
    if (auto *image = editedImage.as<ArchiveImageData>())
        std::swap(image->data, m_imageData);
    const Archive::ObjectPtr editedObject = Archive::editObject(canvasPropertiesRef);
    if (CanvasProperties *canvas = editedCanvas(editedObject))
        std::swap(canvas->backgroundVisible, m_visible);
}

ClearCanvasBackgroundCommand::ClearCanvasBackgroundCommand() : ArchiveCommand(translatedUndoText<clearBackgroundText>)
{ }

void ClearCanvasBackgroundCommand::swap()
{
    const Archive::ObjectPtr edited = Archive::editObject(archiveImageDataRef);
    if (auto *image = edited.as<ArchiveImageData>())
        std::swap(image->data, m_imageData);
}
