#pragma once
// Adapts a freshly populated project to this program and to the hardware it runs on. Some rules
// run on every load; the others only for a directory read from a stream older than the version
// that changed it (directoryVersion of the read's ArrayVersionMap). The application object's
// migrateProject runs them in this order inside the load's edit transaction; each step is a free
// function here so that it can be run and tested on its own.
//
// Every function edits the current database inside the calling thread's open edit transaction and
// reads the objects as that transaction sees them; database failures throw
// Archive::archive_exception, which rolls the whole load back. Main thread.

#include "main/ProjectDatabase.h"

#include "zentavo_objects/FixtureUsageTracker.h"

#include "os/util/Bitvector.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <map>
#include <vector>

class FixtureLibrary;

namespace ProjectMigration {

// The stream versions that introduced the changes the version-gated rules make up for.
constexpr uint16_t LayerMembersVersion = 122;
constexpr uint16_t EmbeddedImagesVersion = 126;
constexpr uint16_t UnusedTemplatesKeptVersion = 250;
constexpr uint16_t EditPresetClassVersion = 320;
constexpr uint16_t ColourLutReferenceVersion = 363;
constexpr uint16_t MarkersModeVersion = 421;
constexpr uint16_t FrameFormatNameVersion = 449;

// What the user is told once the project is open.
struct Report
{
    // Frames removed because the platform stores fewer.
    quint32 droppedFrames = 0;
    quint32 frameLimit = 0;
};

// What the rules need of the fixture directory, gathered in one walk: the distribution units, the
// template ids the other fixtures use (ids beyond the 128 template slots, as a damaged file may
// hold, count for none) and each layer's fixtures.
struct FixtureSurvey
{
    std::vector<Archive::ObjectId> distributionUnits;
    Bitvector usedTemplates = Bitvector(FixtureUsageTracker::TemplateSlots);
    std::map<quint32, std::vector<quint32>> layerFixtures;
};
FixtureSurvey surveyFixtures();

// Every distribution unit (DorskFixture) of the survey is removed.
void removeDistributionUnits(const FixtureSurvey &survey);
// Every fixture template of fixture class 3 (distribution unit) is removed.
void removeDistributionUnitTemplates();

// Walks the templates in ascending id order. Below version 250 a template that no fixture of the
// survey uses is removed. Each other template found in the library (when there is one) takes every field of the
// library's copy but its id; then its state objects are created through the fixture usage tracker (none without a
// tracker). When the library is a DiskFixtureLibrary, the refreshed and the unknown templates are added to its project
// pack.
void refreshFixtureTemplates(uint16_t fixtureVersion, const FixtureSurvey &survey, FixtureLibrary *library);

// Every fixture's id enters the member set of the layer it names; a missing layer is skipped.
void addLayerMembers(const FixtureSurvey &survey);

// The images that old canvas and video property streams left aside on this thread: the canvas
// background becomes the bytes of the ArchiveImageData (misc/7), the custom test pattern a stored
// frame. Both holders are emptied.
void takeOverLegacyImages();
// Files an image as a stored frame named as the custom test pattern: its compressed bytes under
// the next free id of frame_store_data, its description under the same id in frame_store and the
// lowest free frame number from 1. Empty bytes add nothing. The object id, or INVALID_OBJECT.
Archive::ObjectId addCustomTestPatternFrame(const QByteArray &image);

// Keeps the first `limit` frames by id of frame_store and removes the rest: their descriptions,
// every image of frame_store_data whose id no kept description has (those of removed frames and
// orphans), and the frame-store directory entries that led to removed frames. Logs the limit and
// the number of frames dropped when there were more. Returns the number of descriptions removed.
quint32 applyFrameLimit(quint32 limit);

// Descriptions without an image format name get the name detected from the image of the same id.
void fillFrameFormatNames();

// The plain Preset at preset/0 of old streams becomes an EditPreset recalled from no preset.
void convertEditPreset();
// Colour presets that name a colour-LUT table other than 0 name table 0, the project's one table.
void resetColourLutReferences();
// Hidden-marker sets of streams before the markers mode: enabled controls mean star-tracker
// markers, the only kind those versions had.
void setMarkersModeOfOldSets();
// The fallback frame is never active when a project opens.
void clearFallbackFrame();

// The translated text of the frame-limit line and message.
QString frameLimitText(quint32 limit, quint32 dropped);

} // namespace ProjectMigration
