/*
 * Brings a loaded project up to the current rules: it drops distribution units and frames above
 * the platform's limit, refreshes fixture templates from the library and repairs data that old
 * streams stored differently. ManagementApp::migrateProject drives the steps. It walks the
 * fixtures once, hands that survey to the steps that need it, and skips a version-gated step when
 * the array came from a recent enough stream. The steps pass their results on through the open
 * edit transaction, so their order matters where two of them touch the same frames or presets. The
 * returned report feeds the user message of reportMigration.
 */
#include "main/ProjectMigration.h"

#include "main/ManagementApp.h"

#include "command_helpers/FrameStoreDirectory.h"
#include "command_helpers/ProjectTemplates.h"
#include "fixture_library/DiskFixtureLibrary.h"
#include "fixture_library/FixtureLibrary.h"
#include "platform_definitions/PlatformDefinition.h"
#include "zentavo_objects/ArchiveImageData.h"
#include "zentavo_objects/DorskFixture.h"
#include "zentavo_objects/EditPreset.h"
#include "zentavo_objects/FallbackFrame.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/FixtureUsageTracker.h"
#include "zentavo_objects/FrameImageData.h"
#include "zentavo_objects/FrameImageMetadata.h"
#include "zentavo_objects/Layer.h"
#include "zentavo_objects/LegacyHandOver.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/StoredFrameImage.h"
#include "zentavo_objects/VideoProperties.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ArchiveException.h"
#include "archive/ObjectIterator.h"
#include "os/util/Bitvector.h"
#include "vortan_core/Log.h"
#include "vortan_core/ProgressReporter.h"

#include <QCoreApplication>
#include <QImage>

#include <limits>
#include <map>
#include <set>
#include <vector>

namespace ProjectMigration {

namespace {

// The ids of one array as the open transaction sees it, ascending.
std::vector<Archive::ObjectId> pendingIds(Archive::ArrayId arrayId)
{
    // The ids are copied out first, so a caller can edit or remove objects of the same array while
    // looping over the result, with no iterator still running on it.
    std::vector<Archive::ObjectId> ids;
    auto iterator = Archive::ConstArrayIterator::pending(arrayId);
    while (iterator.next())
        ids.push_back(iterator.id());
    return ids;
}

// The object is fetched as the transaction sees it, so the removal also works on one that was
// added or edited earlier in the same transaction.
void removePending(Archive::ArrayId arrayId, Archive::ObjectId id)
{
    Archive::removeObject(arrayId, Archive::getPendingObject(arrayId, id));
}

} // namespace

// Sorts each fixture into one of two groups in a single pass. Nothing is modified here, so the
// result can be taken before the removals and still be used after them.
FixtureSurvey surveyFixtures()
{
    FixtureSurvey survey;
    Archive::ObjectIterator<BaseFixture> fixtures(Archive::ConstArrayIterator::pending(FIXTURE_ARRAY_ID));
    while (fixtures.next()) {
        const BaseFixture *fixture = fixtures.object();
        // A distribution unit leaves the loop here, so it neither marks its template as used nor
        // appears among a layer's fixtures. That keeps the survey valid once
        // removeDistributionUnits has run.
        if (dynamic_cast<const DorskFixture *>(fixture)) {
            survey.distributionUnits.push_back(fixtures.id());
            continue;
        }
        // The bit set has TemplateSlots bits, so the test keeps a damaged id from setting a bit
        // outside it: with 128 slots, id 127 is recorded and id 128 is ignored.
        if (fixture->templateId < FixtureUsageTracker::TemplateSlots)
            survey.usedTemplates.set(fixture->templateId);
        // Only a Fixture carries the layer id read here; another kind of BaseFixture still counts
        // as a user of its template but joins no layer.
        if (const auto *placed = dynamic_cast<const Fixture *>(fixture))
            survey.layerFixtures[placed->layerId].push_back(fixtures.id());
    }
    return survey;
}

void removeDistributionUnits(const FixtureSurvey &survey)
{
    for (const Archive::ObjectId id : survey.distributionUnits)
        removePending(FIXTURE_ARRAY_ID, id);
}

void removeDistributionUnitTemplates()
{
    // Matching ids are gathered before the first removal, because removing templates inside the
    // loop would change the array the iterator is walking.
    std::vector<Archive::ObjectId> units;
    Archive::ObjectIterator<FixtureTemplate> templates(Archive::ConstArrayIterator::pending(FIXTURE_TEMPLATE_ARRAY_ID));
    while (templates.next()) {
        if (templates.object()->fixtureClass == FixtureClass::DistributionUnit)
            units.push_back(templates.id());
    }
    for (const Archive::ObjectId id : units)
        removePending(FIXTURE_TEMPLATE_ARRAY_ID, id);
}

// For each template, decides between removing it, overwriting it from the library and keeping it
// as it is. The survivors are collected in projectPackTemplates, which serves both the state
// objects and the disk library at the end.
void refreshFixtureTemplates(uint16_t fixtureVersion, const FixtureSurvey &survey, FixtureLibrary *library)
{
    // The gate looks at the version of the fixture array: 249 drops unused templates, 250 keeps
    // them.
    const bool dropUnused = fixtureVersion < UnusedTemplatesKeptVersion;
    // Edited only when a template is kept: a project without templates leaves it untouched.
    Archive::ObjectPtr trackerHolder;
    const bool hasTracker = bool(Archive::getPendingObject(fixtureUsageTrackerRef).as<FixtureUsageTracker>());

    std::vector<FixtureTemplate> projectPackTemplates;
    for (const Archive::ObjectId id : pendingIds(FIXTURE_TEMPLATE_ARRAY_ID)) {
        const Archive::ConstObjectPtr current = Archive::getPendingObject(FIXTURE_TEMPLATE_ARRAY_ID, id);
        const auto *projectTemplate = current.as<FixtureTemplate>();
        if (!projectTemplate)
            continue;
        // This test comes before the library lookup, so a dropped template gets no refresh, no
        // state objects and no place in the project pack.
        if (dropUnused && !survey.usedTemplates.test(id)) {
            Archive::removeObject(FIXTURE_TEMPLATE_ARRAY_ID, current);
            continue;
        }
        // The lookup goes by the template's key, not by its id, as the id is only this project's
        // slot. Without a library the pointer stays null and the project's own copy is used.
        const FixtureTemplate *libraryTemplate = library ? library->findFixtureTemplate(projectTemplate->key) : nullptr;
        if (libraryTemplate) {
            const Archive::ObjectPtr edited = Archive::editObject(FIXTURE_TEMPLATE_ARRAY_ID, id);
            auto &target = *edited.as<FixtureTemplate>();
            target = *libraryTemplate;
            // The assignment above also copied the library's id. Fixtures refer to a template by
            // its id in this project, so that id has to be put back.
            target.setId(id);
            projectPackTemplates.push_back(*libraryTemplate);
        } else {
            projectPackTemplates.push_back(*projectTemplate);
        }
        if (hasTracker) {
            // The tracker is opened for editing at the first kept template, and the same writable
            // copy then serves the rest of the loop.
            if (!trackerHolder)
                trackerHolder = Archive::editObject(fixtureUsageTrackerRef);
            addFixtureTemplateStateObjects(projectPackTemplates.back(), *trackerHolder.as<FixtureUsageTracker>());
        }
    }
    if (!hasTracker && !projectPackTemplates.empty())
        logMessage(LogPriorities::Warning, "The project has no fixture usage tracker; template states not created");

    // The cast gives null both for a null library and for one of another class, so the one test
    // below covers both cases.
    auto *disk = qobject_cast<DiskFixtureLibrary *>(library);
    if (disk && !projectPackTemplates.empty()) {
        ProgressReporter silent;
        disk->addProjectTemplates(projectPackTemplates, silent);
    }
}

// Layers are handled one at a time, so each existing layer is opened for editing once, however
// many fixtures name it. The survey holds no distribution units, so none of them can become a
// member.
void addLayerMembers(const FixtureSurvey &survey)
{
    for (const auto &[layerId, fixtureIds] : survey.layerFixtures) {
        if (!Archive::getPendingObject(LAYER_ARRAY_ID, layerId).as<Layer>())
            continue;
        const Archive::ObjectPtr edited = Archive::editObject(LAYER_ARRAY_ID, layerId);
        auto &layer = *edited.as<Layer>();
        for (const quint32 fixtureId : fixtureIds)
            layer.addFixture(fixtureId);
    }
}

void takeOverLegacyImages()
{
    // This is a reference to the holder itself, not a copy, so the clear further down empties what
    // the stream reader left behind and a later load on this thread cannot pick the same image up
    // again.
    QByteArray &background = legacyCanvasBackgroundImage();
    if (!background.isEmpty()) {
        // An ArchiveImageData may already stand at this place, in which case only its bytes are
        // replaced; adding a second object under the same id is left to the case where there is
        // none.
        if (Archive::getPendingObject(archiveImageDataRef).as<ArchiveImageData>()) {
            const Archive::ObjectPtr edited = Archive::editObject(archiveImageDataRef);
            edited.as<ArchiveImageData>()->data = background;
        } else {
            auto image = std::make_unique<ArchiveImageData>();
            image->data = background;
            Archive::ObjectId id = archiveImageDataRef.objectId;
            Archive::addObject(MISC_ARRAY_ID, id, Archive::ObjectPtr(std::move(image)));
        }
        background.clear();
    }
    QByteArray &testPattern = legacyVideoImage();
    if (!testPattern.isEmpty()) {
        addCustomTestPatternFrame(testPattern);
        testPattern.clear();
    }
}

Archive::ObjectId addCustomTestPatternFrame(const QByteArray &image)
{
    if (image.isEmpty())
        return Archive::INVALID_OBJECT;
    // Compression comes before anything is added, so a failure returns with the frame store
    // unchanged.
    const std::optional<QByteArray> compressed = compressFrameImage(image);
    if (!compressed) {
        logMessage(LogPriorities::Error, "The custom test pattern image could not be compressed; not stored");
        return Archive::INVALID_OBJECT;
    }
    auto data = std::make_unique<FrameImageData>();
    // The length before compression is kept beside the compressed bytes: an image of 5000 bytes
    // that packs to 3000 records 5000 here.
    data->originalSize = qint32(image.size());
    data->compressedImageData = *compressed;
    // INVALID_OBJECT asks for the next free id, which addObject writes back into the variable. The
    // data must go in first, because the description below is filed under that same id.
    Archive::ObjectId id = Archive::INVALID_OBJECT;
    Archive::addObject(FRAME_STORE_DATA_ARRAY_ID, id, Archive::ObjectPtr(std::move(data)));

    // The picture is decoded only to describe it. Bytes that Qt cannot decode give a null image,
    // so the frame is then recorded with size 0 by 0 and no alpha channel.
    const QImage decoded = QImage::fromData(image);
    auto metadata = std::make_unique<FrameImageMetadata>();
    metadata->name = std::monostate();
    metadata->imageFormat = imageFormatOfData(image);
    metadata->imageSize = decoded.size();
    metadata->imageFlag = decoded.hasAlphaChannel();
    metadata->highBitDepth = isHighBitDepthFormat(decoded.format());
    Archive::ObjectPtr directoryHolder;
    FrameStoreDirectory &directory = editedFrameStoreDirectory(directoryHolder);
    directory.addAs(Archive::ObjectPtr(std::move(metadata)), id, Archive::CURRENT_DATABASE,
                    std::numeric_limits<decimal>::infinity());
    return id;
}

// Works from two id lists taken before any change. With limit 3, frames 1, 2, 5, 9 and images 1,
// 2, 5, 7, 9, the kept set is 1, 2, 5; description 9 goes, images 7 and 9 go, and the result is 1.
quint32 applyFrameLimit(quint32 limit)
{
    const std::vector<Archive::ObjectId> frames = pendingIds(FRAME_STORE_METADATA_ARRAY_ID);
    const std::vector<Archive::ObjectId> images = pendingIds(FRAME_STORE_DATA_ARRAY_ID);
    // Both arrays have to fit for the early return, so orphan images stay in a project that is
    // within the limit. Two frames with four images under a limit of 3 go on: no description is
    // dropped, but the orphans are removed.
    if (frames.size() <= limit && images.size() <= limit)
        return 0;

    // The ids are ascending, so the kept frames are those with the lowest object ids, which need
    // not be those with the lowest frame numbers. The min keeps the end of the range inside the
    // list when there are fewer frames than the limit.
    const std::set<Archive::ObjectId> kept(frames.begin(), frames.begin() + std::min<size_t>(limit, frames.size()));
    const quint32 dropped = quint32(frames.size() - kept.size());
    logQString(LogPriorities::Debug, frameLimitText(limit, dropped));

    std::set<Archive::ObjectId> removed;
    for (size_t i = kept.size(); i < frames.size(); ++i) {
        removePending(FRAME_STORE_METADATA_ARRAY_ID, frames[i]);
        removed.insert(frames[i]);
    }
    // An image without a kept description can never be shown again.
    for (const Archive::ObjectId id : images) {
        if (!kept.count(id))
            removePending(FRAME_STORE_DATA_ARRAY_ID, id);
    }
    // The directory is opened for editing only when descriptions were removed; removing orphan
    // images alone leaves it as it is.
    if (!removed.empty() && Archive::getPendingObject(frameStoreDirectoryRef).as<FrameStoreDirectory>()) {
        Archive::ObjectPtr directoryHolder;
        FrameStoreDirectory &directory = editedFrameStoreDirectory(directoryHolder);
        // The numbers are collected first because eraseNumber changes the map that the loop above
        // walks.
        std::vector<decimal> numbers;
        for (const auto &[number, id] : directory.byNumber()) {
            if (removed.count(id))
                numbers.push_back(number);
        }
        for (const decimal number : numbers)
            directory.eraseNumber(number);
    }
    return dropped;
}

void fillFrameFormatNames()
{
    for (const Archive::ObjectId id : pendingIds(FRAME_STORE_METADATA_ARRAY_ID)) {
        const auto *metadata = Archive::getPendingObject(FRAME_STORE_METADATA_ARRAY_ID, id).as<FrameImageMetadata>();
        // A name that is already there is kept, so running this twice changes nothing more.
        if (!metadata || !metadata->imageFormat.isEmpty())
            continue;
        // Paired by id: a frame's description and image share their object id.
        const Archive::ConstObjectPtr imageHolder = Archive::getPendingObject(FRAME_STORE_DATA_ARRAY_ID, id);
        const auto *image = imageHolder.as<FrameImageData>();
        if (!image)
            continue;
        const std::optional<QByteArray> bytes = image->uncompressedImage();
        const QByteArray format = bytes ? imageFormatOfData(*bytes) : QByteArray();
        // Bytes that cannot be unpacked and formats that are not recognised both end here, and the
        // description keeps its empty name without being opened for editing.
        if (format.isEmpty())
            continue;
        const Archive::ObjectPtr edited = Archive::editObject(FRAME_STORE_METADATA_ARRAY_ID, id);
        edited.as<FrameImageMetadata>()->imageFormat = format;
    }
}

void convertEditPreset()
{
    const Archive::ConstObjectPtr committed = Archive::getObject(editPresetRef);
    const auto *preset = committed.as<Preset>();
    // An object that is already an EditPreset, or no Preset at all, needs no conversion.
    if (!preset || committed.as<EditPreset>())
        return;
    auto converted = std::make_unique<EditPreset>();
    // Only the Preset part of the new object is assigned. What EditPreset adds keeps its defaults,
    // apart from the active preset id set below.
    static_cast<Preset &>(*converted) = *preset;
    converted->activePresetId = Archive::INVALID_OBJECT;
    // The object at the place is replaced as a whole since its class changes, which an edit in
    // place could not do. The sequence passed is that of the object the copy was made from.
    Archive::replaceObject(PRESET_ARRAY_ID, editPresetRef.objectId, committed.sequence(),
                           Archive::ObjectPtr(std::move(converted)));
}

void resetColourLutReferences()
{
    for (const Archive::ObjectId id : pendingIds(PRESET_ARRAY_ID)) {
        const auto *preset = Archive::getPendingObject(PRESET_ARRAY_ID, id).as<Preset>();
        // Presets without a colour part, or already naming table 0, are passed over, so they do
        // not become edits of the transaction.
        if (!preset || !preset->colourPreset || preset->colourPreset->lut.dataId == 0)
            continue;
        const Archive::ObjectPtr edited = Archive::editObject(PRESET_ARRAY_ID, id);
        edited.as<Preset>()->colourPreset->lut.dataId = 0;
    }
}

void setMarkersModeOfOldSets()
{
    const auto *properties = Archive::getPendingObject(videoPropertiesRef).as<VideoProperties>();
    if (!properties)
        return;
    // A set counts as old when its controls are on and its mode is None. Disabled sets stay at
    // None, and a set that already has a mode keeps it.
    const auto needsMode = [](const HiddenMarkerParameters &set) {
        return set.controlsEnabled && set.markersMode == HiddenMarker::MarkersMode::None;
    };
    // The sets are first checked read-only, so that the video properties are opened for editing
    // only if at least one of them will change.
    bool any = needsMode(properties->hiddenMarkers);
    for (const auto &entry : properties->hiddenMarkerOverrides)
        any = any || needsMode(entry.second);
    if (!any)
        return;
    const Archive::ObjectPtr edited = Archive::editObject(videoPropertiesRef);
    auto &target = *edited.as<VideoProperties>();
    const auto setMode = [&](HiddenMarkerParameters &set) {
        if (needsMode(set))
            set.markersMode = HiddenMarker::MarkersMode::StarTracker;
    };
    setMode(target.hiddenMarkers);
    for (auto &entry : target.hiddenMarkerOverrides)
        setMode(entry.second);
}

void clearFallbackFrame()
{
    const auto *fallback = Archive::getPendingObject(fallbackFrameRef).as<FallbackFrame>();
    // Only an enabled fallback frame is edited; otherwise the load adds no change to this object.
    if (!fallback || !fallback->enabled)
        return;
    const Archive::ObjectPtr edited = Archive::editObject(fallbackFrameRef);
    edited.as<FallbackFrame>()->enabled = false;
}

QString frameLimitText(quint32 limit, quint32 dropped)
{
    // The text is looked up in the ManagementApp context, because a free function has no tr of its
    // own. A limit of 100 and 4 dropped frames give "This platform only supports 100 frames.
    // Discarding 4 extra frames".
    return QCoreApplication::translate("ManagementApp",
                                       "This platform only supports %1 frames. Discarding %2 extra frames")
        .arg(limit)
        .arg(dropped);
}

} // namespace ProjectMigration

ProjectMigration::Report ManagementApp::migrateProject(const ArrayVersionMap &versions,
                                                       const PlatformDefinition &definition)
{
    using namespace ProjectMigration;
    // The comparison is strict: an array read at version 125 gets the step of version 126, one
    // read at 126 does not.
    const auto olderThan = [&](Archive::ArrayId array, uint16_t version) {
        return directoryVersion(versions, array) < version;
    };
    Report report;
    // One survey serves the unit removal, the template refresh and the layer members, which saves
    // two more walks over the fixtures.
    const FixtureSurvey survey = surveyFixtures();
    removeDistributionUnits(survey);
    removeDistributionUnitTemplates();
    ProjectMigration::refreshFixtureTemplates(directoryVersion(versions, FIXTURE_ARRAY_ID), survey,
                                              m_engine.fixtureLibrary);
    if (olderThan(LAYER_ARRAY_ID, LayerMembersVersion))
        addLayerMembers(survey);
    // Runs before the frame limit, so that a test pattern taken over as a stored frame is counted
    // against the platform's maximum like the others.
    if (olderThan(MISC_ARRAY_ID, EmbeddedImagesVersion))
        takeOverLegacyImages();
    report.frameLimit = definition.maximumStoredFrames();
    report.droppedFrames = applyFrameLimit(report.frameLimit);
    // Placed after the limit, so no image is unpacked for a frame that is about to be discarded.
    if (olderThan(FRAME_STORE_METADATA_ARRAY_ID, FrameFormatNameVersion))
        fillFrameFormatNames();
    // The conversion reads the committed preset, not the pending one, so it has to come before
    // steps that edit presets in this transaction.
    if (olderThan(PRESET_ARRAY_ID, EditPresetClassVersion))
        convertEditPreset();
    if (olderThan(PRESET_ARRAY_ID, ColourLutReferenceVersion))
        resetColourLutReferences();
    if (olderThan(PRESET_ARRAY_ID, MarkersModeVersion))
        setMarkersModeOfOldSets();
    clearFallbackFrame();
    return report;
}

// Takes a new survey, since this entry runs apart from migrateProject. It removes no distribution
// units; the version alone decides whether unused templates are dropped.
void ManagementApp::refreshFixtureTemplates(uint16_t version)
{
    ProjectMigration::refreshFixtureTemplates(version, ProjectMigration::surveyFixtures(), m_engine.fixtureLibrary);
}

void ManagementApp::reportMigration(const ProjectMigration::Report &report)
{
    // Only removed descriptions count here, so a load that removed nothing but orphan images shows
    // no message.
    if (report.droppedFrames == 0)
        return;
    reportMessage(tr("Stored frames discarded"),
                  ProjectMigration::frameLimitText(report.frameLimit, report.droppedFrames));
}
