/*
 * Fills a project database with the objects the program expects and moves data of old projects to
 * its present place. populateProject runs the steps inside the open edit transaction: they look
 * for an object first, add it with defaults when it is absent, and so leave what a project already
 * stores. Directories are created before the steps that file objects in them, and run-time state
 * is added only for a live project. applyNewProjectData then writes the choices made for a new
 * project over those defaults, so it needs a populated database. Database errors pass through to
 * the caller.
 */
#include "main/ProjectPopulation.h"

#include "command_helpers/FrameStoreDirectory.h"
#include "platform_definitions/PlatformDefinition.h"
#include "vortan_core/Log.h"
#include "zentavo_objects/ActiveAreaPreset.h"
#include "zentavo_objects/ArchiveImageData.h"
#include "zentavo_objects/CameraState.h"
#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/ColourLut3dData.h"
#include "zentavo_objects/ColourParameters.h"
#include "zentavo_objects/ColourPreset.h"
#include "zentavo_objects/ColourSpace.h"
#include "zentavo_objects/ConfiguredFixtures.h"
#include "zentavo_objects/DorskConfiguration.h"
#include "zentavo_objects/EditPreset.h"
#include "zentavo_objects/FailoverNetworkState.h"
#include "zentavo_objects/FailoverProperties.h"
#include "zentavo_objects/FallbackFrame.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureErrors.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/FixtureUsageTracker.h"
#include "zentavo_objects/FrameImageData.h"
#include "zentavo_objects/FrameImageMetadata.h"
#include "zentavo_objects/GroupUsageTracker.h"
#include "zentavo_objects/GuiState.h"
#include "zentavo_objects/IpControlProfile.h"
#include "zentavo_objects/Layer.h"
#include "zentavo_objects/LegacyProjectProperties.h"
#include "zentavo_objects/LiveControlProfile.h"
#include "zentavo_objects/LiveControlState.h"
#include "zentavo_objects/LiveControlValue.h"
#include "zentavo_objects/MirelAdjacentFixtures.h"
#include "zentavo_objects/MirelItems.h"
#include "zentavo_objects/MirelModeData.h"
#include "zentavo_objects/MirelModeState.h"
#include "zentavo_objects/NewProjectData.h"
#include "zentavo_objects/OutputColorimetryState.h"
#include "zentavo_objects/PanelNetworkState.h"
#include "zentavo_objects/PanelOutputState.h"
#include "zentavo_objects/PanelProgress.h"
#include "zentavo_objects/PositionPreset.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/ProjectProperties.h"
#include "zentavo_objects/RemoteAppState.h"
#include "zentavo_objects/SpectralPreviewOutput.h"
#include "zentavo_objects/SpectralPreviewPanelInfo.h"
#include "zentavo_objects/SpectralPreviewUiParams.h"
#include "zentavo_objects/SpectrelPreset.h"
#include "zentavo_objects/SpectrelState.h"
#include "zentavo_objects/StackingCommunicationState.h"
#include "zentavo_objects/StackingMemberState.h"
#include "zentavo_objects/StackingProperties.h"
#include "zentavo_objects/TestPatternProperties.h"
#include "zentavo_objects/VideoInputUsageTracker.h"
#include "zentavo_objects/VideoModeState.h"
#include "zentavo_objects/VideoPipelineState.h"
#include "zentavo_objects/VideoProperties.h"
#include "zentavo_objects/VideoSnapshotState.h"
#include "zentavo_objects/VideoTimingState.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/ArchiveException.h"
#include "archive/ConstArrayIterator.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <exception>
#include <limits>
#include <vector>

namespace {

// Places in the misc array where old projects keep their properties and their test pattern image.
// The steps below read them and move the content on.
constexpr Archive::ObjectId LegacyProjectPropertiesId = 6;
constexpr Archive::ObjectId LegacyTestPatternImageId = 8;
// The processor model of a project that recorded none.
constexpr quint8 NoProcessorModel = 7;

// The context is given by hand because these are free functions without a tr of their own. The
// names of the default preset, layer and preview are translated when they are created and then
// stored as plain text.
QString populationText(const char *text)
{
    return QCoreApplication::translate("ManagementApp", text);
}

// The writable copy of the object at the place in the open transaction; a place that holds no T
// fails the load like any other database error.
template<class T> T &editedSingleton(const Archive::ObjectRef &place)
{
    T *object = Archive::editObject(place).as<T>();
    // The place may be empty or hold an object of another class; both give null here. Throwing
    // spares the callers a null check, so they can use the returned reference directly.
    if (!object)
        throw Archive::archive_exception(Archive::FindError, Archive::CURRENT_DATABASE, place.arrayId, place.objectId);
    return *object;
}

// The result is null when the place holds no T. The pointer belongs to the object that the holder
// refers to, so the caller passes its own holder and keeps it in scope for as long as it uses the
// pointer.
template<class T> const T *pendingSingleton(const Archive::ObjectRef &place, Archive::ConstObjectPtr &holder)
{
    holder = Archive::getPendingObject(place);
    return holder.as<T>();
}

void addUnderNextFreeId(Archive::ArrayId arrayId, std::unique_ptr<Archive::ObjectBase> object,
                        Archive::ObjectId &objectId)
{
    // INVALID_OBJECT asks addObject to choose the id, which it writes back through the reference.
    // Whatever the caller had in the variable is overwritten.
    objectId = Archive::INVALID_OBJECT;
    Archive::addObject(arrayId, objectId, Archive::ObjectPtr(std::move(object)));
}

// What the frame store records of an encoded image: its size, whether it has an alpha channel and
// whether its pixels are deeper than 8 bits a channel. Read from the header where the format
// tells it, else from the decoded picture.
struct StoredImageDescription
{
    QSize size{-1, -1};
    bool hasAlpha = false;
    bool highBitDepth = false;
};

StoredImageDescription describeStoredImage(const QByteArray &bytes)
{
    // QBuffer wants a pointer to a byte array that is not const. The copy shares its bytes with
    // the original, so it costs no second image in memory.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    StoredImageDescription description;
    description.size = reader.size();
    QImage::Format format = reader.imageFormat();
    // The size and the pixel format are both needed, and not every image format gives them in its
    // header. If one is missing the whole picture is decoded, which is slower but yields both.
    if (!description.size.isValid() || format == QImage::Format_Invalid) {
        const QImage image = reader.read();
        if (image.isNull()) {
            logMessage(LogPriorities::Warning, "A stored frame's image cannot be read: %s",
                       qPrintable(reader.errorString()));
            // The description is returned as far as it got: the size is what the header gave, or
            // -1 by -1, and both flags stay false. The caller can still store the frame.
            return description;
        }
        description.size = image.size();
        format = image.format();
    }
    // Whether a format has an alpha channel is asked of a one-pixel image made in that format, so
    // the picture itself need not be decoded for it.
    description.hasAlpha = QImage(1, 1, format).hasAlphaChannel();
    description.highBitDepth = isHighBitDepthFormat(format);
    return description;
}

// The image data of a stored frame, or nothing (logged) when the bytes cannot be compressed.
std::unique_ptr<FrameImageData> frameImageDataOf(const QByteArray &bytes)
{
    // Checked before compression, so no work is spent on an image that would be refused, and the
    // length still fits the qint32 it is stored in.
    if (bytes.size() > MaxFrameImageBytes) {
        logMessage(LogPriorities::Error, "A stored frame's image of %d bytes is larger than a frame may be; not stored",
                   bytes.size());
        return nullptr;
    }
    std::optional<QByteArray> compressed = compressFrameImage(bytes);
    if (!compressed) {
        logMessage(LogPriorities::Error, "A stored frame's image of %d bytes could not be compressed; not stored",
                   bytes.size());
        return nullptr;
    }
    auto data = std::make_unique<FrameImageData>();
    data->compressedImageData = std::move(*compressed);
    // The length of the image before compression, not of the compressed bytes stored beside it.
    data->originalSize = qint32(bytes.size());
    return data;
}

void addCanvasProperties(const PlatformDefinition &definition)
{
    // An existing object is left exactly as the project stored it; the platform's default capacity
    // and the other values below apply only when there is none.
    if (Archive::getObject(canvasPropertiesRef).as<CanvasProperties>())
        return;
    auto canvas = std::make_unique<CanvasProperties>();
    canvas->capacity = definition.defaultCanvasCapacity();
    canvas->pixelPitch = 1.0;
    canvas->interpolated = false;
    canvas->unit = CanvasUnit::Pixels;
    canvas->hdrEnabled = true;
    canvas->gridColour = QColor(Qt::black);
    canvas->gridSpacing = 10;
    canvas->backgroundScale = 1.0;
    canvas->backgroundPosition = QPointF(0.0, 0.0);
    canvas->backgroundVisible = true;
    canvas->editsEnabled = true;
    canvas->groupNamesVisible = false;
    Archive::ObjectId id = canvasPropertiesRef.objectId;
    Archive::addObject(MISC_ARRAY_ID, id, Archive::ObjectPtr(std::move(canvas)));
}

void addVideoProperties(const PlatformDefinition &definition)
{
    if (Archive::getObject(videoPropertiesRef).as<VideoProperties>())
        return;
    auto video = std::make_unique<VideoProperties>();
    // The one setting that depends on the platform; the rest keeps the defaults of
    // VideoProperties.
    video->genlockSource = definition.defaultGenlockSource();
    Archive::ObjectId id = videoPropertiesRef.objectId;
    Archive::addObject(MISC_ARRAY_ID, id, Archive::ObjectPtr(std::move(video)));
}

void addEditPreset()
{
    // When an edit preset exists, nothing in it is touched, not even a part it lacks. The four
    // parts are created only together with a new preset.
    if (Archive::getObject(editPresetRef).as<EditPreset>())
        return;
    auto preset = std::make_unique<EditPreset>();
    // A new edit preset was not recalled from a stored one, so it names no active preset.
    preset->activePresetId = Archive::INVALID_OBJECT;
    preset->name = populationText("Edit preset");
    auto colour = std::make_unique<ColourPreset>();
    // A new project starts from the look a colour reset gives: BT.709 with D65 and gamma 2.35,
    // not the bare record's linear gamma and unset temperature.
    ColourParameters parameters;
    // If the table has no BT.709 entry, the default ColourSpace is used instead of failing the
    // load.
    parameters.colourSpace = colourSpacePreset(ColourSpaceKind::Bt709).value_or(ColourSpace());
    colour->setGroupParameters(Archive::ObjectRef(), parameters);
    preset->setColourPreset(colour);
    auto position = std::make_unique<PositionPreset>();
    preset->setPositionPreset(position);
    auto area = std::make_unique<ActiveAreaPreset>();
    preset->setActiveAreaPreset(area);
    auto spectrel = std::make_unique<SpectrelPreset>();
    preset->setSpectrelPreset(spectrel);
    Archive::ObjectId id = editPresetRef.objectId;
    Archive::addObject(PRESET_ARRAY_ID, id, Archive::ObjectPtr(std::move(preset)));
}

// A project never opens without a layer: the first one takes every fixture.
void addFirstLayer()
{
    // One layer of any kind is enough to skip this step; fixtures that belong to no layer are not
    // collected into it later.
    if (Archive::objectCount(LAYER_ARRAY_ID) != 0)
        return;
    auto layer = std::make_unique<Layer>();
    layer->name = populationText("Layer 1");
    layer->index = -100;
    // The ids are gathered in a loop of their own because the fixtures are edited further down,
    // which should not happen under a running iterator. Objects in the fixture array that are not
    // a Fixture carry no layer id and are left out.
    std::vector<Archive::ObjectId> fixtures;
    for (auto iterator = Archive::ConstArrayIterator::pending(FIXTURE_ARRAY_ID); iterator.next();) {
        if (iterator.object().as<Fixture>())
            fixtures.push_back(iterator.id());
    }
    for (const Archive::ObjectId fixture : fixtures)
        layer->addFixture(fixture);
    Archive::ObjectId layerId;
    addUnderNextFreeId(LAYER_ARRAY_ID, std::move(layer), layerId);
    // The link is kept on both sides: the layer lists its fixtures and each fixture names its
    // layer. The layer's id is known only after it has been added, so this half has to come
    // second.
    for (const Archive::ObjectId fixture : fixtures)
        Archive::editObject(FIXTURE_ARRAY_ID, fixture).as<Fixture>()->layerId = layerId;
}

void addProjectProperties()
{
    // The presence of the old object decides the path: a project that has it gets its properties
    // converted, another one gets the two default objects if they are missing.
    if (Archive::getObject(MISC_ARRAY_ID, LegacyProjectPropertiesId).as<LegacyProjectProperties>()) {
        migrateLegacyProjectProperties();
    } else {
        ensureSingleton<ProjectProperties>(projectPropertiesRef);
        ensureSingleton<TestPatternProperties>(testPatternPropertiesRef);
    }

    // A project that recorded no processor model takes the one its test-pattern settings carry.
    Archive::ConstObjectPtr propertiesHolder;
    // Both objects are read as the transaction sees them, because the branch above may have added
    // them a moment ago.
    Archive::ConstObjectPtr patternHolder;
    const auto *properties = pendingSingleton<ProjectProperties>(projectPropertiesRef, propertiesHolder);
    const auto *pattern = pendingSingleton<TestPatternProperties>(testPatternPropertiesRef, patternHolder);
    // The testPattern field of the properties carries the processor model. A stored 7 with a 3 in
    // the test-pattern settings becomes 3; if the settings hold 7 as well, or the properties
    // already name a model, nothing is edited.
    if (properties && pattern && properties->testPattern == NoProcessorModel &&
        quint8(pattern->testPattern) != NoProcessorModel)
        editedSingleton<ProjectProperties>(projectPropertiesRef).testPattern = quint8(pattern->testPattern);
}

// The frame-store directory as the transaction sees it, as a writable copy.
FrameStoreDirectory &editedFrameStore()
{
    // Throws when the directory is not there, so populateProject has to create it before a step
    // that files frames.
    return editedSingleton<FrameStoreDirectory>(frameStoreDirectoryRef);
}

// The custom test pattern image of old projects becomes a stored frame.
void convertLegacyTestPatternImage()
{
    const Archive::ConstObjectPtr holder = Archive::getObject(MISC_ARRAY_ID, LegacyTestPatternImageId);
    const auto *image = holder.as<ArchiveImageData>();
    if (!image)
        return;
    // An old object without bytes holds no picture to keep, so it skips this block and is simply
    // removed below.
    if (!image->data.isEmpty()) {
        std::unique_ptr<FrameImageData> data = frameImageDataOf(image->data);
        // Kept where it is when it cannot be stored, so that nothing of the project is lost.
        if (!data)
            return;
        const StoredImageDescription description = describeStoredImage(image->data);
        Archive::ObjectId id;
        // The image data goes in first, since the id it receives is the one its description must
        // be filed under.
        addUnderNextFreeId(FRAME_STORE_DATA_ARRAY_ID, std::move(data), id);
        auto metadata = std::make_unique<FrameImageMetadata>();
        metadata->name = std::monostate();
        metadata->imageSize = description.size;
        metadata->imageFlag = description.hasAlpha;
        metadata->highBitDepth = description.highBitDepth;
        metadata->format = 2;
        // As in the migration step for the custom pattern, infinity stands in place of a wanted
        // frame number, and the directory then picks a free one.
        editedFrameStore().addAs(Archive::ObjectPtr(std::move(metadata)), id, Archive::CURRENT_DATABASE,
                                 std::numeric_limits<decimal>::infinity());
    }
    // Comes last, once the frame is filed. With the old object gone, the next load finds nothing
    // to convert and makes no second frame.
    Archive::removeObject(MISC_ARRAY_ID, holder);
}

// Frames of old projects carry their image inside the record; it moves to the frame's image data.
void moveInlineFrameImages()
{
    // The frames concerned are listed first, because the second loop edits the same array that
    // this iterator walks.
    std::vector<Archive::ObjectId> inlineFrames;
    for (auto iterator = Archive::ConstArrayIterator::pending(FRAME_STORE_METADATA_ARRAY_ID); iterator.next();) {
        const auto *metadata = iterator.object().as<FrameImageMetadata>();
        if (metadata && metadata->legacyImageData)
            inlineFrames.push_back(iterator.id());
    }
    for (const Archive::ObjectId id : inlineFrames) {
        FrameImageMetadata &metadata = *Archive::editObject(FRAME_STORE_METADATA_ARRAY_ID, id).as<FrameImageMetadata>();
        std::unique_ptr<FrameImageData> data = frameImageDataOf(*metadata.legacyImageData);
        // On failure the record keeps its inline bytes, so the picture stays in the project and
        // the remaining frames are still handled.
        if (!data)
            continue;
        // The image goes under the frame's own id, not the next free one, since description and
        // image are paired by object id. The separate variable is there because addObject takes
        // the id by reference, while the loop's id is const.
        Archive::ObjectId dataId = id;
        Archive::addObject(FRAME_STORE_DATA_ARRAY_ID, dataId, Archive::ObjectPtr(std::move(data)));
        // Cleared only after the data has been added, so the picture is at no point without a
        // place in the transaction.
        metadata.legacyImageData.reset();
    }
}

// Seam and module items for every fixture that has none; root nodes and sub-fixtures have no
// modules to adjust.
void addMirelItems()
{
    // Only the two ids needed later are copied, so the second loop keeps no pointers into the
    // fixture array.
    std::vector<std::pair<Archive::ObjectId, quint32>> fixtures;
    for (auto iterator = Archive::ConstArrayIterator::pending(FIXTURE_ARRAY_ID); iterator.next();) {
        if (const auto *fixture = iterator.object().as<Fixture>())
            fixtures.emplace_back(iterator.id(), fixture->templateId);
    }
    for (const auto &[fixtureId, templateId] : fixtures) {
        // Items are stored under the id of their fixture, which makes this lookup the test for
        // whether they exist. Present ones, with the adjustments in them, are not replaced.
        if (Archive::getPendingObject(MIREL_ITEMS_ARRAY_ID, fixtureId).as<MirelItems>())
            continue;
        const Archive::ConstObjectPtr templateHolder = Archive::getPendingObject(FIXTURE_TEMPLATE_ARRAY_ID, templateId);
        const auto *fixtureTemplate = templateHolder.as<FixtureTemplate>();
        // A fixture whose template is missing is skipped too, since there is no module layout to
        // build items from.
        if (!fixtureTemplate || fixtureTemplate->fixtureClass == FixtureClass::RootNode ||
            fixtureTemplate->fixtureClass == FixtureClass::Subdevice)
            continue;
        std::unique_ptr<MirelItems> items;
        try {
            items = std::make_unique<MirelItems>(fixtureId, templateId);
        } catch (const Archive::archive_exception &) {
            throw;
        } catch (const std::exception &error) {
            // A template whose module grid does not fit the item numbering leaves its fixture
            // without items rather than the project unopened.
            logMessage(LogPriorities::Warning, "No seam and module items for fixture %u: %s", fixtureId, error.what());
            continue;
        }
        Archive::ObjectId id = fixtureId;
        Archive::addObject(MIREL_ITEMS_ARRAY_ID, id, Archive::ObjectPtr(std::move(items)));
    }
}

void addColourLut()
{
    // Whatever reads as ColourLutData at this place counts as present; only an empty or foreign
    // place gets a new ColourLut3dData.
    if (Archive::getObject(ColourLutData::TableArrayId, ColourLutData::TableObjectId).as<ColourLutData>())
        return;
    Archive::ObjectId id = ColourLutData::TableObjectId;
    Archive::addObject(ColourLutData::TableArrayId, id, Archive::ObjectPtr(std::make_unique<ColourLut3dData>()));
}

void addSimulatedSpectralPreview()
{
    Archive::ConstObjectPtr holder;
    const auto *directory = pendingSingleton<SpectralPreviewDirectory>(spectralPreviewDirectoryRef, holder);
    // The simulated panel is filed under number 0.0, so that number is what tells whether it was
    // added before. A missing directory does not return here; it leads to the exception of
    // editedSingleton below.
    if (directory && directory->objectIdOf(0.0) != Archive::INVALID_OBJECT)
        return;
    auto simulated = std::make_unique<SpectralPreviewPanelInfo>();
    simulated->name = populationText("Simulated");
    simulated->batchHash = 0;
    simulated->params = Veridel::defaultRgbfPanelParams();
    Archive::ObjectId id;
    editedSingleton<SpectralPreviewDirectory>(spectralPreviewDirectoryRef)
        .add(Archive::ObjectPtr(std::move(simulated)), id, Archive::CURRENT_DATABASE, 0.0);
}

// Creates the objects that describe a running system rather than the project's content, which is
// why populateProject calls it for a live project only.
void addRunTimeState(const PlatformDefinition &definition)
{
    ensureSingleton<VideoModeState>(videoModeStateRef);
    ensureSingleton<ConfiguredFixtures>(configuredFixturesRef);
    ensureSingleton<PanelProgress>(panelProgressRef);
    // The only state object here that is built with an argument, the platform's number of trunks.
    ensureSingleton<PanelNetworkState>(panelNetworkStateRef, definition.trunkCount());
    ensureSingleton<VideoTimingState>(videoTimingStateRef);
    ensureSingleton<LiveControlState>(liveControlStateRef);
    ensureSingleton<MirelModeState>(mirelModeStateRef);
    ensureSingleton<MirelAdjacentFixtures>(mirelAdjacentFixturesRef);
    ensureSingleton<RemoteAppState>(remoteAppStateRef);
    ensureSingleton<VideoSnapshotState>(videoSnapshotStateRef);
    ensureSingleton<VideoPipelineState>(videoPipelineStateRef);
    ensureSingleton<PanelOutputState>(panelOutputStateRef);
    ensureSingleton<CameraState>(cameraStateRef);
    ensureSingleton<SpectrelState>(spectrelStateRef);
    ensureSingleton<FailoverNetworkState>(failoverNetworkStateRef);
    ensureSingleton<FixtureErrors>(fixtureErrorsRef);
    ensureSingleton<OutputColorimetryState>(outputColorimetryStateRef);
    ensureSingleton<VideoInputUsageTracker>(videoInputUsageTrackerRef);
    // This is the tracker that ProjectMigration::refreshFixtureTemplates looks up; where it is
    // missing, that step creates no template states and logs a warning.
    ensureSingleton<FixtureUsageTracker>(fixtureUsageTrackerRef);
    ensureSingleton<GroupUsageTracker>(groupUsageTrackerRef);
    ensureSingleton<StackingMemberState>(stackingMemberStateRef);
    ensureSingleton<StackingCommunicationState>(stackingCommunicationStateRef);
    ensureSingleton<SpectralPreviewUiParams>(spectralPreviewUiParamsRef);
    ensureSingleton<SpectralPreviewOutput>(spectralPreviewOutputRef);
}

// One control value per parameter of the profile's template, as far as the control directory
// reaches: a template with more parameters must not make every load of its project fail.
void addLiveControlValues()
{
    Archive::ConstObjectPtr holder;
    // Without a profile there is nothing to take values from, so the step ends quietly.
    // populateProject ensures the profile long before it calls this.
    const auto *profile = pendingSingleton<LiveControlProfile>(liveControlProfileRef, holder);
    if (!profile)
        return;
    const int count = profile->parameterCount();
    // The capacity is brought down to the int range while still 64 bits wide, so a very large one
    // cannot turn negative in the conversion.
    const int capacity = int(
        std::min<uint64_t>(Archive::arrayCapacity(LIVE_CONTROL_ARRAY_ID), uint64_t(std::numeric_limits<int>::max())));
    // With 300 parameters and room for 256 values, the loop fills ids 0 to 255 and the warning
    // names both numbers.
    const int added = std::min(count, capacity);
    if (count > added)
        logMessage(LogPriorities::Warning,
                   "The live-control profile has %d parameters; only the first %d get a control value", count, added);
    for (int index = 0; index < added; ++index) {
        // The parameter index is also the object id. A value already present is kept, so only gaps
        // are filled from the profile.
        if (Archive::getPendingObject(LIVE_CONTROL_ARRAY_ID, Archive::ObjectId(index)).as<LiveControlValue>())
            continue;
        auto value = std::make_unique<LiveControlValue>();
        value->assignFromProfile(*profile, index);
        Archive::ObjectId id = Archive::ObjectId(index);
        Archive::addObject(LIVE_CONTROL_ARRAY_ID, id, Archive::ObjectPtr(std::move(value)));
    }
}

} // namespace

// Runs the steps in an order that some of them rely on: the frame-store directory comes before the
// legacy test pattern, the spectral preview directory before the simulated panel, and the
// live-control profile before its values. Without liveProject the run-time objects are not added.
void populateProject(const DatabaseOpenParameters &, bool liveProject, const PlatformDefinition &definition)
{
    addCanvasProperties(definition);
    addVideoProperties(definition);
    ensureSingleton<LiveControlProfile>(liveControlProfileRef);
    ensureSingleton<IpControlProfile>(ipControlProfileRef);
    ensureSingleton<StackingProperties>(stackingPropertiesRef);
    ensureSingleton<GuiState>(guiStateRef);
    addEditPreset();
    ensureSingleton<ArchiveDirectory<Preset, PRESET_ARRAY_ID>>(presetDirectoryRef);
    ensureSingleton<FrameStoreDirectory>(frameStoreDirectoryRef);
    ensureSingleton<SpectralPreviewDirectory>(spectralPreviewDirectoryRef);
    addFirstLayer();
    ensureSingleton<MirelModeData>(mirelModeDataRef);
    ensureSingleton<ArchiveImageData>(archiveImageDataRef);
    ensureSingleton<DorskConfiguration>(dorskConfigurationRef);
    ensureSingleton<FailoverProperties>(failoverPropertiesRef);
    ensureSingleton<FallbackFrame>(fallbackFrameRef);
    addProjectProperties();
    convertLegacyTestPatternImage();
    moveInlineFrameImages();
    addMirelItems();
    addColourLut();
    addSimulatedSpectralPreview();
    if (liveProject) {
        addRunTimeState(definition);
        addLiveControlValues();
    }
}

// Overwrites the defaults in the objects that populateProject created. It expects them to be
// there; a missing one makes editedSingleton throw. Options that the platform lacks are ignored,
// not reported.
void applyNewProjectData(const NewProjectData &data, const PlatformDefinition &definition)
{
    auto &properties = editedSingleton<ProjectProperties>(projectPropertiesRef);
    // The field named testPattern holds the processor model, the same one addProjectProperties
    // fills for old projects.
    properties.testPattern = data.processorModel;

    auto &canvas = editedSingleton<CanvasProperties>(canvasPropertiesRef);
    canvas.capacity = data.canvasCapacity;
    canvas.hdrEnabled = data.hdr;

    // The platform judges the canvas by the capacity and HDR setting just written, so this call
    // has to follow both assignments.
    const bool required = definition.isLowLatencyRequired(canvas);
    const bool ultraLowLatency = data.canvasCapacity.ultraLowLatency;
    // If none of the three conditions holds, the video properties are not opened and keep their
    // defaults. If latency is only required, not chosen, enabled is stored as false and required
    // as true.
    if (data.lowLatency || required || ultraLowLatency) {
        auto &video = editedSingleton<VideoProperties>(videoPropertiesRef);
        video.lowLatencyEnabled = data.lowLatency;
        video.lowLatencyRequired = required;
        // Ultra-low latency replaces the platform's default genlock source, set by
        // addVideoProperties, with the internal one.
        if (ultraLowLatency)
            video.genlockSource = VideoInputKey{VideoInputKey::Internal, VideoInputKey::ActiveInput};
    }

    auto &mirel = editedSingleton<MirelModeData>(mirelModeDataRef);
    mirel.seamCorrectionEnabled = data.seamBrightnessCorrection;
    mirel.moduleCmsEnabled = data.moduleColourCorrection;

    // A count of 0 means no choice was made, so the stored default stays. The feature test ignores
    // the setting on a platform without cable redundancy.
    if ((definition.features & PlatformFeature::CableRedundancy) && data.redundantNetworkLoops != 0)
        properties.redundantNetworkLoops = data.redundantNetworkLoops;

    constexpr quint8 FailoverOff = 0;
    constexpr quint8 FailoverPrimary = 1;
    if ((definition.features & PlatformFeature::ProcessorRedundancy) && data.failoverDefaultState != FailoverOff) {
        auto &failover = editedSingleton<FailoverProperties>(failoverPropertiesRef);
        failover.enabled = true;
        // State 1 gives the primary role and any other value that gets here, such as 2, the backup
        // role. State 0 was ruled out above, so failover then stays as it was.
        failover.role = data.failoverDefaultState == FailoverPrimary ? FailoverRole::Primary : FailoverRole::Backup;
    }

    auto &preset = editedSingleton<EditPreset>(editPresetRef);
    // The edit preset made by addEditPreset has an area part already, but one that came with the
    // project may lack it, and the area is written through this pointer below.
    if (!preset.activeAreaPreset) {
        auto area = std::make_unique<ActiveAreaPreset>();
        preset.setActiveAreaPreset(area);
    }
    const QSize size = data.canvasCapacity.resolution;
    // This QRect constructor takes the bottom-right corner as part of the rectangle, hence the
    // minus one: a canvas of 1920 by 1080 gives the corners 0, 0 and 1919, 1079, and the width is
    // again 1920.
    preset.activeAreaPreset->area = QRect(QPoint(0, 0), QPoint(size.width() - 1, size.height() - 1));
    preset.updateVideoInputKind();
}
