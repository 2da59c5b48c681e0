/*
 * Keeps the decoded custom marker images (one global, one per group override) and pushes each
 * fixture's cut-out to its panel when something that shapes the picture changes. The on...Changed
 * handlers work out which groups or fixtures are affected, take a Pass from beginPass and stop if
 * it is not ready. Sending then narrows from sendToGroup or sendToFixtureId to sendImage, which
 * fits the image once per entry and rotation and has encodeForFixture cut and pack the fixture's
 * part. Entries have to be up to date before a pass begins, because the pass remembers them by
 * address.
 */
#include "video_engine/HiddenMarkerImageCache.h"

#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/EditPreset.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FuzzyEqual.h"
#include "zentavo_objects/Group.h"
#include "zentavo_objects/HiddenMarkerParameters.h"
#include "zentavo_objects/Panel.h"
#include "zentavo_objects/VideoProperties.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "command_helpers/GeometryCache.h"
#include "vortan_core/Log.h"

#include <algorithm>
#include <cmath>

namespace {

const ConfiguredFixtures::Entry noEntry;

bool isCustomImageMode(const HiddenMarkerParameters &parameters)
{
    return parameters.markersMode == HiddenMarker::MarkersMode::CustomImage;
}

bool supportsCustomMarkers(const Panel &panel)
{
    const SoftwareVersion firmware = panel.versionInfo().firmware;
    return firmware.major > HiddenMarkerImageCache::MinimumFirmwareMajor ||
        (firmware.major == HiddenMarkerImageCache::MinimumFirmwareMajor &&
         firmware.minor >= HiddenMarkerImageCache::MinimumFirmwareMinor);
}

// The returned pointer belongs to the object in holder. Keep holder in scope while using it, and
// expect the pointer to be stale once holder is reused for the next fixture.
const Fixture *fixtureOf(quint32 fixtureId, Archive::ConstObjectPtr &holder)
{
    holder = Archive::getObject(FIXTURE_ARRAY_ID, fixtureId);
    return holder.as<Fixture>();
}

} // namespace

// What one round of sending shares: the receiver, the configured fixtures, the active area, the
// canvas scale and the images prepared so far (one per entry and rotation).
struct HiddenMarkerImageCache::Pass
{
    // The handlers send nothing unless this holds. It also guarantees that configured is non-null,
    // which the send methods dereference unchecked.
    bool ready() const { return sender && configured && configured->displayFixtureCount() > 0 && hasActiveArea; }

    std::shared_ptr<MarkerImageSender> sender;
    // Keeps alive the object that configured points into for as long as the pass lasts.
    Archive::ConstObjectPtr configuredHolder;
    const ConfiguredFixtures *configured = nullptr;
    QRect activeArea;
    bool hasActiveArea = false;
    bool scaled = false;
    double scale = 1.0;
    // Keyed by the entry's address, so no entry may be erased or replaced during a pass.
    // m_defaultEntry and the nodes of m_groupEntries keep their addresses otherwise.
    std::map<std::pair<const MarkerImageEntry *, double>, QImage> prepared;
};

void HiddenMarkerImageCache::rebuild()
{
    // Cleared before the lookup, so that a project without video properties keeps no images of the
    // one opened before it.
    m_groupEntries.clear();
    const auto properties = Archive::getObject(videoPropertiesRef).as<VideoProperties>();
    if (!properties) {
        m_defaultEntry = MarkerImageEntry();
        return;
    }
    // An override gets an entry even when its image is null. Its group then shows no image instead
    // of falling back to the global one.
    for (const auto &[groupId, parameters] : properties->hiddenMarkerOverrides)
        m_groupEntries[groupId] = MarkerImageEntry{
            decodeMarkerImage(parameters.imageFile.data, parameters.imageFile.name), parameters.scalingMode};
    const HiddenMarkerParameters &global = properties->hiddenMarkers;
    m_defaultEntry =
        MarkerImageEntry{decodeMarkerImage(global.imageFile.data, global.imageFile.name), global.scalingMode};
}

// Returns a reference to the stored entry, not a copy, because sendImage uses its address as the
// key of the prepared images.
const MarkerImageEntry &HiddenMarkerImageCache::imageFor(quint32 groupId) const
{
    const auto found = m_groupEntries.find(groupId);
    return found == m_groupEntries.end() ? m_defaultEntry : found->second;
}

bool HiddenMarkerImageCache::markerSettingsDiffer(const HiddenMarkerParameters &a, const HiddenMarkerParameters &b)
{
    // Everything but the image and its scaling.
    HiddenMarkerParameters left = a;
    HiddenMarkerParameters right = b;
    // Blanking the image and scaling in both copies leaves the comparison to the remaining
    // settings, so a setting added to the type's own comparison counts here without further work.
    left.imageFile = right.imageFile = CustomMarkersImage();
    left.scalingMode = right.scalingMode = Vortan::ScaleMode::None;
    return left != right;
}

// Brings one entry in line with an edit of its image, file name or scaling, and returns true when
// the picture changes. An edit that touches another marker setting, or a mode other than the
// custom image, returns false and leaves the entry as it was.
bool HiddenMarkerImageCache::updateEntry(const HiddenMarkerParameters &previous, const HiddenMarkerParameters &current,
                                         quint32 groupId)
{
    if (markerSettingsDiffer(previous, current) || !isCustomImageMode(current))
        return false;
    const auto found = m_groupEntries.find(groupId);
    // A groupId without an entry selects the global entry; onVideoPropertiesChanged passes
    // INVALID_OBJECT for that purpose.
    MarkerImageEntry &entry = found == m_groupEntries.end() ? m_defaultEntry : found->second;
    entry.scaleMode = current.scalingMode;
    bool changed = current.scalingMode != previous.scalingMode;
    // A new file name over the same bytes shows the same picture.
    if (current.imageFile.data != previous.imageFile.data) {
        // Decoding is the costly step, so it runs only for different bytes; a change of scaling
        // alone reuses the decoded image.
        entry.image = decodeMarkerImage(current.imageFile.data, current.imageFile.name);
        changed = true;
    }
    return changed;
}

// Matches m_groupEntries to the current overrides and returns the groups to send again: those that
// lost an override, gained one, or had its picture changed. globalChanged must already be known,
// so the global entry is updated before this call.
std::vector<quint32> HiddenMarkerImageCache::syncGroupImages(const VideoProperties *previous,
                                                             const VideoProperties &current, bool globalChanged)
{
    std::vector<quint32> collected;
    const auto &overrides = current.hiddenMarkerOverrides;
    for (auto entry = m_groupEntries.begin(); entry != m_groupEntries.end();) {
        if (overrides.count(entry->first) == 0) {
            // The group falls back to the global image; a changed global image reaches it anyway.
            if (!globalChanged)
                collected.push_back(entry->first);
            // erase returns the following entry, so the loop advances here without touching the
            // erased one.
            entry = m_groupEntries.erase(entry);
        } else {
            ++entry;
        }
    }
    for (const auto &[groupId, parameters] : overrides) {
        if (m_groupEntries.count(groupId) == 0) {
            m_groupEntries[groupId] = MarkerImageEntry{
                decodeMarkerImage(parameters.imageFile.data, parameters.imageFile.name), parameters.scalingMode};
            collected.push_back(groupId);
            continue;
        }
        // With no earlier state there is nothing to compare, so an entry that already exists stays
        // as it is and is not sent.
        if (!previous)
            continue;
        const auto before = previous->hiddenMarkerOverrides.find(groupId);
        if (before != previous->hiddenMarkerOverrides.end() && updateEntry(before->second, parameters, groupId))
            collected.push_back(groupId);
    }
    // Removed groups were collected before added and changed ones; sorting merges them into
    // ascending order. Removing 7 and adding 3 gives 3, 7. No id appears twice, since a removed
    // group is not among the overrides.
    std::sort(collected.begin(), collected.end());
    return collected;
}

void HiddenMarkerImageCache::onVideoPropertiesChanged(const VideoProperties *previous, const VideoProperties &current)
{
    const HiddenMarkerParameters noParameters;
    const bool globalChanged =
        updateEntry(previous ? previous->hiddenMarkers : noParameters, current.hiddenMarkers, Archive::INVALID_OBJECT);
    const std::vector<quint32> groups = syncGroupImages(previous, current, globalChanged);
    // Begun after both updates, so the entries keep their addresses during the pass. The updates
    // happen even when the pass is not ready, which keeps the images current for later sends.
    Pass pass = beginPass();
    if (!pass.ready())
        return;
    for (quint32 groupId : groups)
        sendToGroup(pass, groupId, imageFor(groupId));
    if (globalChanged)
        sendToGroup(pass, Archive::INVALID_OBJECT, m_defaultEntry);
}

// Decides between sending to every configured fixture, to the groups whose placement changed, or
// to nobody. The new active area comes from the archive through beginPass, not from current, so
// the change must already be readable there.
void HiddenMarkerImageCache::onEditPresetChanged(const EditPreset *previous, const EditPreset *current)
{
    if (!current)
        return;
    Pass pass = beginPass();
    if (!pass.ready())
        return;
    const QRect before = previous && previous->activeAreaPreset ? previous->activeAreaPreset->area : QRect();
    if (before != pass.activeArea) {
        // Every picture is cut from the active area: send them all.
        for (const auto &configured : pass.configured->fixtures())
            sendToFixtureId(pass, configured.first);
        return;
    }
    // Stands in for a missing position preset on either side, so that gaining one is compared
    // group by group like any other edit.
    const PositionPreset noPositions;
    const PositionPreset &positionsBefore =
        previous && previous->positionPreset ? *previous->positionPreset : noPositions;
    const PositionPreset &positions = current->positionPreset ? *current->positionPreset : noPositions;
    if (!positions.differs(positionsBefore))
        return;
    for (const auto &[groupId, placement] : positions.placements()) {
        const GroupPlacement old = positionsBefore.groupPlacement(groupId);
        // Offset and anchor are compared with a tolerance, so rounding alone sends nothing; the
        // rotation has to match exactly.
        if (!fuzzyEqual(placement.offset, old.offset) || !fuzzyEqual(placement.anchorPos, old.anchorPos) ||
            placement.rotation != old.rotation)
            sendToGroup(pass, groupId, imageFor(groupId));
    }
}

void HiddenMarkerImageCache::onConfiguredFixturesChanged(const ConfiguredFixturesChange &change)
{
    Pass pass = beginPass();
    if (!pass.ready())
        return;
    for (quint32 fixtureId : change.added)
        sendToFixtureId(pass, fixtureId);
    for (const auto &[fixtureId, records] : change.changed) {
        // A changed record that keeps its panel needs no send. A new panel has not been given this
        // fixture's picture by the cache.
        if (records.first.panelId != records.second.panelId)
            sendToFixtureId(pass, fixtureId);
    }
}

void HiddenMarkerImageCache::onFixturesChanged(const std::vector<FixtureChange> &changes)
{
    Pass pass = beginPass();
    if (!pass.ready())
        return;
    for (const FixtureChange &change : changes) {
        if (!change.previous || !change.current)
            continue; // added fixtures arrive with their configured panel; removed ones have none
        const Fixture &before = *change.previous;
        const Fixture &fixture = *change.current;
        if (pass.configured->panelOfFixture(fixture.id()) == ConfiguredFixtures::NoPanel)
            continue;
        const bool groupChanged = before.groupId != fixture.groupId;
        // Changing group matters by itself only if one of the two groups has an override.
        // Otherwise both use the global image, and the position check below decides.
        if (groupChanged && (m_groupEntries.count(before.groupId) != 0 || m_groupEntries.count(fixture.groupId) != 0)) {
            sendImage(pass, fixture, imageFor(fixture.groupId));
            continue;
        }
        if (fuzzyEqual(before.position, fixture.position) && before.rotation == fixture.rotation)
            continue;
        // A fixture that joins a group moves with it; the group's own move sends it.
        if (before.groupId == Archive::INVALID_OBJECT && fixture.groupId != Archive::INVALID_OBJECT)
            continue;
        sendImage(pass, fixture, imageFor(fixture.groupId));
    }
}

HiddenMarkerImageCache::Pass HiddenMarkerImageCache::beginPass() const
{
    Pass pass;
    // The lock gives shared ownership, so the controller cannot be destroyed while the pass is
    // sending.
    pass.sender = m_panelController.lock();
    if (!pass.sender)
        return pass;
    try {
        readProject(pass);
    } catch (const Archive::archive_exception &) {
        // A fresh Pass discards whatever readProject had filled in before it threw, so ready() is
        // false.
        return Pass(); // no project database: nothing to send to
    }
    return pass;
}

void HiddenMarkerImageCache::readProject(Pass &pass)
{
    pass.configuredHolder = Archive::getObject(configuredFixturesRef);
    pass.configured = pass.configuredHolder.as<ConfiguredFixtures>();
    const auto preset = Archive::getObject(editPresetRef);
    if (const auto *edit = preset.as<EditPreset>(); edit && edit->activeAreaPreset) {
        pass.activeArea = edit->activeAreaPreset->area;
        pass.hasActiveArea = true;
    }
    // Requiring a positive pitch keeps the division in encodeForFixture from dividing by zero.
    if (const auto canvas = Archive::getObject(canvasPropertiesRef).as<CanvasProperties>();
        canvas && canvas->interpolated && canvas->pixelPitch > 0) {
        pass.scaled = true;
        pass.scale = canvas->pixelPitch;
    }
}

void HiddenMarkerImageCache::sendToGroup(Pass &pass, quint32 groupId, const MarkerImageEntry &entry)
{
    Archive::ConstObjectPtr holder;
    const auto group =
        groupId == Archive::INVALID_OBJECT ? Archive::ConstObjectPtr() : Archive::getObject(GROUP_ARRAY_ID, groupId);
    // An existing group is handled here completely, even when it has no members; it must not reach
    // the project-wide loop below.
    if (const auto *members = group.as<Group>()) {
        for (quint32 fixtureId : members->fixtures) {
            if (pass.configured->panelOfFixture(fixtureId) == ConfiguredFixtures::NoPanel)
                continue;
            if (const Fixture *fixture = fixtureOf(fixtureId, holder))
                sendImage(pass, *fixture, entry);
        }
        return;
    }
    // The global image, or a group that is gone: every fixture without an override of its own.
    for (const auto &configured : pass.configured->fixtures()) {
        const Fixture *fixture = fixtureOf(configured.first, holder);
        if (fixture && m_groupEntries.count(fixture->groupId) == 0)
            sendImage(pass, *fixture, entry);
    }
}

void HiddenMarkerImageCache::sendToFixtureId(Pass &pass, quint32 fixtureId)
{
    Archive::ConstObjectPtr holder;
    if (const Fixture *fixture = fixtureOf(fixtureId, holder))
        sendImage(pass, *fixture, imageFor(fixture->groupId));
}

// Sends one fixture's part, or a single zero byte when there is no image. A fixture without a
// panel, or on a panel with older firmware, is skipped.
void HiddenMarkerImageCache::sendImage(Pass &pass, const Fixture &fixture, const MarkerImageEntry &entry)
{
    const quint32 panelId = pass.configured->panelOfFixture(fixture.id());
    if (panelId == ConfiguredFixtures::NoPanel)
        return;
    const auto panel = Archive::getObject(PANEL_ARRAY_ID, panelId);
    if (!panel.as<Panel>() || !supportsCustomMarkers(*panel.as<Panel>()))
        return;
    QByteArray payload(1, '\0');
    if (!entry.image.isNull()) {
        // try_emplace inserts only for a new key. Twenty fixtures at 0 degrees and five at 90 with
        // the same entry cost two calls of prepareImage, not 25.
        auto [found, inserted] = pass.prepared.try_emplace({&entry, fixture.rotation});
        if (inserted)
            found->second = prepareImage(entry.image, entry.scaleMode, fixture.rotation, pass.activeArea.size());
        if (!found->second.isNull())
            payload = encodeForFixture(pass, found->second, fixture);
    }
    // An empty payload means the geometry was out of range or the packed size did not come out, so
    // nothing is sent.
    if (!payload.isEmpty())
        pass.sender->sendMarkerImage(fixture.nodeAddress, payload);
}

QByteArray HiddenMarkerImageCache::encodeForFixture(const Pass &pass, const QImage &prepared,
                                                    const Fixture &fixture) const
{
    const GeometryCache &geometry = GeometryCache::instance();
    // The bounds are those of the fixture after its transform, so w and h describe the turned
    // shape on the canvas.
    const QRectF bounds = geometry.fixtureTransform(fixture, true).mapRect(geometry.fixtureRect(fixture));
    const double w = bounds.width();
    const double h = bounds.height();
    double x = bounds.x() - pass.activeArea.left();
    double y = bounds.y() - pass.activeArea.top();
    // The fraction is cut off before the quarter turn is chosen: 89.9 gives 89 and case 0, while
    // -90 becomes 270 and case 3.
    int degrees = int(geometry.fixtureAngle(fixture, true));
    if (degrees < 0)
        degrees += 360;
    // The card fills the fixture from its own first pixel, which the turn moved to another corner.
    switch (degrees / 90) {
    case 1:
        x -= h - 1;
        break;
    case 2:
        x -= w - 1;
        y -= h - 1;
        break;
    case 3:
        y -= w - 1;
        break;
    default:
        break;
    }
    // Divides after the corner shift, so the shift is scaled too: an x of 300 at a pitch of 2.5
    // becomes 120.
    if (pass.scaled) {
        x /= pass.scale;
        y /= pass.scale;
    }
    // A size beyond any canvas is no fixture's; its payload could not be the card's either.
    if (!(w >= 0 && h >= 0 && w * h <= double(MaximumImagePixels)) || !std::isfinite(x) || !std::isfinite(y) ||
        std::abs(x) > MaximumImageSide || std::abs(y) > MaximumImageSide)
        return QByteArray();
    // The size check above is negated as a whole so that a NaN size fails it too, and it keeps
    // these int conversions in range. A 128 x 128 part gives 8192 bytes.
    return packNibbles(prepared, int(x), int(y), int(w), int(h));
}
