// The panel processor's change handlers and its geometry: what each project change does to the
// output records, the template layouts and the parameter writes.

#include "video_engine/PanelProcessor.h"

#include "video_engine/PanelProcessorObjects.h"

#include "mirel/MirelVideoInterface.h"
#include "vortan_core/Log.h"
#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/ColourPreset.h"
#include "zentavo_objects/FallbackFrame.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/FixtureUsageTracker.h"
#include "zentavo_objects/FuzzyEqual.h"
#include "zentavo_objects/Group.h"
#include "zentavo_objects/GroupUsageTracker.h"
#include "zentavo_objects/Layer.h"
#include "zentavo_objects/LiveControlProfile.h"
#include "zentavo_objects/OutputColorimetry.h"
#include "zentavo_objects/OutputColorimetryState.h"
#include "zentavo_objects/Panel.h"
#include "zentavo_objects/PositionPreset.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/SpectrelPreset.h"
#include "zentavo_objects/VideoInputState.h"
#include "zentavo_objects/VideoInputUsageTracker.h"
#include "zentavo_objects/VideoModeState.h"
#include "zentavo_objects/VideoProperties.h"

#include "archive/ObjectIterator.h"

#include <QtMath>

#include <algorithm>
#include <cmath>

using namespace panel_processor;

namespace {

// These limits hold the stored origin of a fixture. updateFixturePosition applies them to canvasX
// and canvasY only, so the step vectors are not bound by them.
constexpr qint32 MinCanvasX = -3840;
constexpr qint32 MaxCanvasX = 7680;
constexpr qint32 MinCanvasY = -2160;
constexpr qint32 MaxCanvasY = 4320;

qint32 roundedCoordinate(double value)
{
    // Clamping comes before the cast because converting a double outside the range of qint32 is
    // undefined behaviour. Halves round away from zero, so -2.5 becomes -3.
    return qint32(std::clamp(std::round(value), -2147483648.0, 2147483647.0));
}

QPointF rotated(const QPointF &point, double degrees)
{
    // A positive angle turns the x axis towards the y axis: (1, 0) at 90 degrees becomes (0, 1).
    // The turn is about the origin, so a caller with another pivot subtracts it first and adds it
    // back.
    const double a = qDegreesToRadians(degrees);
    const double c = std::cos(a);
    const double s = std::sin(a);
    return QPointF(point.x() * c - point.y() * s, point.x() * s + point.y() * c);
}

qint32 groupOf(const Fixture &fixture)
{
    // -1 stands for no group. Ids too large for qint32 are treated the same way, so a result of 0
    // or more is a usable group id and callers need only test the sign.
    return fixture.groupId == Archive::INVALID_OBJECT || fixture.groupId > quint32(std::numeric_limits<qint32>::max())
        ? -1
        : qint32(fixture.groupId);
}

// The only template classes with pixels: panels (0) and sub-devices (2).
bool hasPixelLayout(const FixtureTemplate &fixtureTemplate)
{
    return fixtureTemplate.fixtureClass == FixtureClass::Fixture ||
        fixtureTemplate.fixtureClass == FixtureClass::Subdevice;
}

} // namespace

// ---- Geometry ----

void PanelProcessor::addTemplateState(const FixtureTemplate &fixtureTemplate)
{
    // Builds the pixel layout of a template and publishes it through Panel. Templates without
    // pixels or with a default key get neither a layout nor a bit in templatesWithLayout, and the
    // fixture handlers then skip their fixtures.
    if (!hasPixelLayout(fixtureTemplate) || fixtureTemplate.key == FixTemplateKey())
        return;
    const quint32 templateId = fixtureTemplate.id();
    // The bit is set before the checks below because it belongs to the template id, while layouts
    // are stored by key. It therefore stays set when the key already has a layout or the layout is
    // too large to publish.
    if (!templatesWithLayout.set(templateId)) {
        logMessage(LogPriorities::Warning, "PanelProcessor: template id %u beyond %zu templates skipped", templateId,
                   TemplateBits);
        return;
    }
    const quint32 key = packedKey(fixtureTemplate.key);
    if (templateLayouts.count(key))
        return;
    // Without physical scaling the pitch is 1.0 on both axes, so the layout is measured in whole
    // pixels.
    const double pitchX = physicalScaling ? fixtureTemplate.horizontalPitch() : 1.0;
    const double pitchY = physicalScaling ? fixtureTemplate.verticalPitch() : 1.0;
    TemplateLayout &layout = templateLayouts[key] = buildTemplateLayout(
        fixtureTemplate.horizontalPixels, fixtureTemplate.verticalPixels, pitchX, pitchY, canvasScale);

    // The layout records end their block lists within 15 bytes: a larger panel type would be
    // described wrongly, so it gets none.
    if (!fitsLayoutRecords(layout)) {
        // insert reports true only for a key that is new to the set, so the warning appears once
        // per key even when the layouts are rebuilt.
        if (oversizedLayoutsLogged.insert(key).second)
            logMessage(LogPriorities::Warning,
                       "PanelProcessor: template 0x%08x has %u x %u blocks, more than the %u the layout records "
                       "describe; no layout is published for it",
                       key, layout.columns, layout.rows, MaxLayoutBlocksPerAxis);
        return;
    }
    // A layout that is already published is kept, here and in the other branch. To publish a
    // changed one, the old one must first be erased through removeTemplateState or
    // clearTemplateLayouts.
    if (fixtureTemplate.fixtureClass == FixtureClass::Subdevice) {
        if (!Panel::findLayoutMap(fixtureTemplate.key))
            Panel::setLayoutMap(fixtureTemplate.key, std::make_shared<const QByteArray>(pixelOrderList(layout)));
    } else {
        ParametricLayout published;
        if (!Panel::findParametricLayout(fixtureTemplate.key, published))
            Panel::setParametricLayout(fixtureTemplate.key, parametricLayoutRecord(layout));
    }
}

void PanelProcessor::updateFixtureLayer(quint32 fixtureId, FixtureOutput &record, bool visible)
{
    // Only the place in the adjustment image changes here. The descriptors are left to the caller,
    // which adds the fixture's port to its rebuild mask.
    if (visible)
        allocateAdjustmentRegion(fixtureId, record);
    else
        releaseAdjustmentRegion(fixtureId, record);
}

void PanelProcessor::forEachFixtureWithLayout(
    const std::function<void(quint32, FixtureOutput &, const Fixture &)> &visit)
{
    try {
        Archive::ObjectIterator<Fixture> it(Archive::ConstArrayIterator::committed(FIXTURE_ARRAY_ID));
        while (it.next()) {
            const Fixture &fixture = *it.object();
            // The test is on the template id, so a fixture whose template was never registered, or
            // has been removed, is passed over before its record is looked up.
            if (!templatesWithLayout.test(fixture.templateId))
                continue;
            if (FixtureOutput *record = outputFor(it.id()))
                visit(it.id(), *record, fixture);
        }
    } catch (const Archive::archive_exception &) {
        // No fixture array: no fixtures.
    }
}

void PanelProcessor::rebuildTemplateStates()
{
    // Nothing is cleared first, and addTemplateState keeps a layout that exists. After a change of
    // scale or pitch the caller has to run clearTemplateLayouts beforehand, as
    // onCanvasPropertiesChange does.
    try {
        Archive::ObjectIterator<FixtureTemplate> it(Archive::ConstArrayIterator::committed(FIXTURE_TEMPLATE_ARRAY_ID));
        while (it.next())
            addTemplateState(*it.object());
    } catch (const Archive::archive_exception &) {
        // No template array: no layouts.
    }
}

void PanelProcessor::removeTemplateState(quint32 templateId, const FixTemplateKey &key)
{
    // The id and the key are both needed: the bit is found by id, the stored and published layouts
    // by key. The published copy must go too, or a template added later with the same key would
    // keep the old layout.
    templatesWithLayout.reset(templateId);
    templateLayouts.erase(packedKey(key));
    Panel::eraseLayouts(key);
}

void PanelProcessor::clearTemplateLayouts()
{
    // The bits in templatesWithLayout and the set of logged keys are left alone, so a rebuild does
    // not repeat the warnings about oversized layouts.
    templateLayouts.clear();
    Panel::clearLayouts();
}

bool PanelProcessor::updateFixturePosition(FixtureOutput &record, const Fixture &fixture)
{
    // Works out the fixture's origin on the canvas and the vectors from one pixel to the next
    // along its two axes. Positions are divided by the canvas scale, turned by the fixture's own
    // angle, moved into place, and then turned with the group. The result is true only if the
    // rounded values differ from the record.
    const double s = effectiveCanvasScale();
    const QPointF p = fixture.position / s;
    // Fractions of a degree are dropped towards zero, so 89.9 becomes 89 and -0.5 becomes 0. The
    // preset's group rotation is treated the same way below.
    const double rf = std::trunc(fixture.rotation);
    QPointF t = p;
    double eg = 0.0;
    QPointF pivot;
    const qint32 group = groupOf(fixture);
    if (group >= 0) {
        const GroupPlacement placement =
            positionPreset ? positionPreset->groupPlacement(quint32(group)) : GroupPlacement();
        // The anchor is given relative to the group's offset, so the offset is added to it as well
        // as to the fixture's translation.
        QPointF anchor = (placement.offset + placement.anchorPos) / s;
        t = p + placement.offset / s;
        eg = std::trunc(placement.rotation);
        if (liveControlEnabled) {
            const GroupOffsets &offsets = groupOffsets[group];
            // Live offsets are not divided by the scale, so they must already be in the scaled
            // units. The shift goes to both the anchor and the translation: if it went to one
            // only, a rotated group would swing about a point it had left behind.
            const QPointF shift(offsets.x, offsets.y);
            anchor += shift;
            t += shift;
            eg += offsets.rotation;
        }
        // The pivot lies half a scale unit before the anchor on both axes. At scale 1 an anchor of
        // (1, 1) gives the pivot (0.5, 0.5), so a half turn takes pixel (0, 0) to (1, 1) rather
        // than (2, 2).
        pivot = anchor - QPointF(0.5 * s, 0.5 * s);
    }
    // The order matters: the fixture turns about its own origin before the translation, and the
    // group turns about the pivot after it. Swapping them would make the fixture's own angle move
    // it across the canvas.
    const auto place = [&](const QPointF &q) {
        QPointF point = rotated(q, rf) + t;
        if (eg != 0.0)
            point = rotated(point - pivot, eg) + pivot;
        return point;
    };
    const QPointF origin = place(QPointF(0.0, 0.0));
    const qint32 x = roundedCoordinate(origin.x());
    const qint32 y = roundedCoordinate(origin.y());
    const bool moved = x != record.canvasX || y != record.canvasY;
    record.canvasX = std::clamp(x, MinCanvasX, MaxCanvasX);
    record.canvasY = std::clamp(y, MinCanvasY, MaxCanvasY);

    const double ux = physicalScaling ? record.horizontalPitch : 1.0;
    const double uy = physicalScaling ? record.verticalPitch : 1.0;
    // Subtracting the origin cancels the translation and the pivot, leaving the turned step alone.
    // At scale 1 without physical scaling, a fixture at 90 degrees gets the x step (0, 1) and the
    // y step (-1, 0). At 45 degrees the components of 0.707 round to 1, so the x step is (1, 1).
    const QPointF xStep = place(QPointF(ux / s, 0.0)) - origin;
    const QPointF yStep = place(QPointF(0.0, uy / s)) - origin;
    const qint32 xStepX = roundedCoordinate(xStep.x());
    const qint32 xStepY = roundedCoordinate(xStep.y());
    const qint32 yStepX = roundedCoordinate(yStep.x());
    const qint32 yStepY = roundedCoordinate(yStep.y());
    // The two angles are added without wrapping at 360, so 270 for the group and 180 for the
    // fixture are stored as 450.
    const qint16 rotation = qint16(std::clamp(eg + rf, -32768.0, 32767.0));
    const bool changed = moved || xStepX != record.xStepX || xStepY != record.xStepY || yStepX != record.yStepX ||
        yStepY != record.yStepY || rotation != record.rotation;
    record.xStepX = xStepX;
    record.xStepY = xStepY;
    record.yStepX = yStepX;
    record.yStepY = yStepY;
    record.rotation = rotation;
    // Callers use the result to decide whether the port's descriptors need a rebuild, and an
    // unchanged fixture causes no parameter write.
    if (!changed)
        return false;
    writeCanvasPosition(record);
    return true;
}

// ---- Change handlers ----

void PanelProcessor::onFixtureTemplateArrayChange(const Archive::ArrayChangeSignal &signal)
{
    if (!initialised || !signal.changes)
        return;
    // Additions and removals are gathered first so that the colorimetry state is edited once, in a
    // single transaction after the loop.
    struct Entry
    {
        quint32 templateId;
        bool added;
        std::optional<quint16> luminance;
    };
    std::vector<Entry> entries;
    const auto usage = committedObject<FixtureUsageTracker>(fixtureUsageTrackerRef);
    for (const Archive::ArrayObjectChange &change : *signal.changes) {
        const auto *now = change.newObject.as<FixtureTemplate>();
        const auto *before = change.oldObject.as<FixtureTemplate>();
        // Only templates that appear or disappear are handled. One changed in place keeps its
        // layout and its recorded luminance.
        if (now && before)
            continue;
        if (before) {
            if (before->key == FixTemplateKey())
                continue;
            entries.push_back({change.objectId, false, std::nullopt});
            removeTemplateState(change.objectId, before->key);
        } else if (now) {
            if (now->key == FixTemplateKey())
                continue;
            // A template the usage tracker has no colorimetry for records no luminance.
            std::optional<quint16> luminance;
            // The usage tracker maps the key to an index into the colorimetry array. -1 means that
            // there is no entry, or no tracker at all.
            const qint32 index = usage ? usage->templateIndex(now->key) : -1;
            if (index >= 0) {
                if (const auto colorimetry =
                        committedObject<OutputColorimetry>(OUTPUT_COLORIMETRY_ARRAY_ID, quint32(index))) {
                    OutputColorimetry copy(*colorimetry); // the luminance fills caches: not on the shared object
                    luminance = copy.achievableLuminance();
                }
            }
            entries.push_back({change.objectId, true, luminance});
            addTemplateState(*now);
        }
    }
    // This runs before the early return, so the table is rebuilt even when no template was added
    // or removed.
    rebuildColourTable();
    if (entries.empty())
        return;
    // The entries are captured by reference, so the transaction body has to run before this method
    // returns.
    Archive::runEditTransaction([&entries]() {
        auto *state = Archive::editObject(outputColorimetryStateRef).as<OutputColorimetryState>();
        // Returning false reports to the transaction that no edit was made.
        if (!state)
            return false;
        for (const Entry &entry : entries) {
            if (!entry.added)
                state->removeTemplate(entry.templateId);
            else if (entry.luminance)
                state->setLuminance(entry.templateId, *entry.luminance);
        }
        return true;
    });
}

void PanelProcessor::onFixtureArrayChange(const Archive::ArrayChangeSignal &signal)
{
    if (!initialised || !signal.changes)
        return;
    const auto groups = committedObject<GroupUsageTracker>(groupUsageTrackerRef);
    const auto video = committedObject<VideoProperties>(videoPropertiesRef);
    // Writes are collected by node address and sent together after the loop, while the mask
    // gathers the ports whose descriptors must be rebuilt once at the end.
    auto batch = std::make_shared<ParameterWriteList>();
    quint32 mask = 0;
    bool removed = false;
    for (const Archive::ArrayObjectChange &change : *signal.changes) {
        const quint32 id = change.objectId;
        FixtureOutput *record = outputFor(id);
        if (!record)
            continue;
        const auto *now = change.newObject.as<Fixture>();
        const auto *before = change.oldObject.as<Fixture>();
        if (!now) {
            // A fixture that neither existed before nor fills its record leaves nothing to undo.
            if (!before && !record->hasFixture())
                continue;
            // The port bit and the adjustment region are read from the record, so both have to be
            // dealt with before it is reset.
            mask |= record->portBit();
            releaseAdjustmentRegion(id, *record);
            forgetFixtureCache(id);
            *record = FixtureOutput();
            removed = true;
            continue;
        }
        if (!templatesWithLayout.test(now->templateId))
            continue;
        bool changed = false;
        bool positionChanged = false;
        if (!before || !record->hasFixture()) {
            // A fixture whose template had no layout when it was added is filled at its next change.
            const qint16 port = record->port;
            const quint8 portByte = record->portByte;
            *record = FixtureOutput();
            // The port comes from the configured fixtures and not from the Fixture object, so it
            // is carried across the reset. Without this the fixture would lose its output until it
            // was configured again.
            record->port = port;
            record->portByte = portByte;
            initFixtureOutput(id, *record, *now);
            writeFixtureParameters(id, *record, true);
            changed = true;
            positionChanged = true;
        } else {
            const bool nodeChanged = record->nodeAddress != now->nodeAddress;
            if (nodeChanged) {
                record->nodeAddress = now->nodeAddress;
                // Address 0 means that the fixture has no node. The old port goes into the mask
                // before it is overwritten, so that its descriptors are rebuilt without this
                // fixture.
                if (now->nodeAddress == 0 && record->port >= 0) {
                    mask |= record->portBit();
                    record->port = -1;
                }
            }
            const qint32 newGroup = groupOf(*now);
            // With the group unchanged, the position is compared with a tolerance and the rotation
            // exactly, so tiny rounding differences in the position do not cause a new
            // calculation.
            if (record->groupId == newGroup) {
                positionChanged = !fuzzyEqual(before->position, now->position) || before->rotation != now->rotation;
                if (nodeChanged && now->nodeAddress != 0)
                    changed = writeFixtureParameters(id, *record, true);
            } else {
                const qint32 oldGroup = record->groupId;
                if (record->port != -1 && groups && record->nodeAddress != 0) {
                    // Slots count from 0 and the value sent is the slot plus one, which leaves 0
                    // to mean no group: slot 0 is sent as 1. A new group without a slot sends
                    // nothing here. updateGroupSlots writes to its members when it is given one.
                    const int newSlot = newGroup >= 0 ? groups->groupSlot(newGroup) : -1;
                    const int oldSlot = oldGroup >= 0 ? groups->groupSlot(oldGroup) : -1;
                    if (newGroup >= 0 && newSlot >= 0)
                        (*batch)[NodeAddress(record->nodeAddress)].emplace_back(PID(1211, 0),
                                                                                singleByte(quint8(newSlot + 1)));
                    else if (newGroup < 0 && oldSlot >= 0)
                        (*batch)[NodeAddress(record->nodeAddress)].emplace_back(PID(1211, 0), singleByte(0));
                }
                // The record takes the new group before it is passed to the calls below, so they
                // work with the new membership.
                record->groupId = newGroup;
                // Hidden markers can be overridden per group, so they need an update only when the
                // group left or the group joined has an override.
                if (video &&
                    ((newGroup >= 0 && video->hiddenMarkerOverrides.count(quint32(newGroup))) ||
                     (oldGroup >= 0 && video->hiddenMarkerOverrides.count(quint32(oldGroup)))))
                    updateHiddenMarkers(id, *record, *video);
                if (record->nodeAddress != 0)
                    changed = writeFixtureParameters(id, *record, true);
            }
            // The descriptors name the node's receiver card: a new node needs them rebuilt even
            // when no parameter changed.
            if (nodeChanged && now->nodeAddress != 0)
                changed = true;
            if (before->layerId != now->layerId) {
                // A layer that cannot be found counts as hidden, so the fixture gives up its
                // adjustment region.
                const auto layer = committedObject<Layer>(LAYER_ARRAY_ID, now->layerId);
                updateFixtureLayer(id, *record, layer && layer->visible);
                changed = true;
            }
        }
        // The call stands on the left of the || so that it runs even when changed is already true.
        // The other way round, the new position would be skipped.
        if (positionChanged)
            changed = updateFixturePosition(*record, *now) || changed;
        if (changed)
            mask |= record->portBit();
    }
    // One clear after the loop is enough, however many fixtures were removed.
    if (removed)
        mirelVideo->clearImage();
    sendImmediately(batch);
    rebuildDescriptors(mask);
}

void PanelProcessor::onGroupArrayChange(const Archive::ArrayChangeSignal &signal)
{
    if (!initialised)
        return;
    if (signal.changes) {
        for (const Archive::ArrayObjectChange &change : *signal.changes) {
            // A change that still has a new object is an addition or an edit. Only a removed group
            // falls through to lose its live gains and offsets, so a later group with the same id
            // does not inherit them.
            if (change.newObject.as<Group>())
                continue;
            groupGains.erase(qint32(change.objectId));
            groupOffsets.erase(qint32(change.objectId));
        }
    }
    // The slots are refreshed even when the signal lists no changes, because the assignment is
    // read from the usage tracker and not from the signal.
    updateGroupSlots();
}

void PanelProcessor::onLayerArrayChange(const Archive::ArrayChangeSignal &signal)
{
    if (!initialised || !signal.changes)
        return;
    // A new layer counts as a change whether it is visible or not. A removed layer does not count,
    // because it has no new object.
    const bool visibilityChanged =
        std::any_of(signal.changes->begin(), signal.changes->end(), [](const Archive::ArrayObjectChange &change) {
            const auto *now = change.newObject.as<Layer>();
            const auto *before = change.oldObject.as<Layer>();
            return now && (!before || before->visible != now->visible);
        });
    if (!visibilityChanged)
        return;
    // Every hidden layer first, then every visible one: the places that hidden fixtures give
    // back in the adjustment image are free for the fixtures shown by the same change.
    quint32 mask = 0;
    for (const bool visible : {false, true}) {
        try {
            Archive::ObjectIterator<Layer> it(Archive::ConstArrayIterator::committed(LAYER_ARRAY_ID));
            while (it.next()) {
                const Layer &layer = *it.object();
                if (layer.visible != visible)
                    continue;
                // Both passes go over the whole layer array and not just the changed layers, so
                // the ports of fixtures in unchanged layers enter the mask too.
                for (const quint32 fixtureId : layer.fixtures) {
                    FixtureOutput *record = outputFor(fixtureId);
                    if (!record || !record->hasFixture() || record->width == 0xFFFF || record->height == 0xFFFF)
                        continue;
                    updateFixtureLayer(fixtureId, *record, visible);
                    mask |= record->portBit();
                }
            }
        } catch (const Archive::archive_exception &) {
            return; // no layer array: nothing is placed
        }
    }
    rebuildDescriptors(mask);
}

void PanelProcessor::updateGroupSlots()
{
    const auto tracker = committedObject<GroupUsageTracker>(groupUsageTrackerRef);
    auto batch = std::make_shared<ParameterWriteList>();
    // The default object is static because params below is a reference, which must stay valid when
    // there is no colour preset.
    static const ColourParameters defaultParameters;
    for (int j = 0; j < GroupSlotCount; ++j) {
        const qint32 g = tracker ? tracker->groupAtSlot(j) : -1;
        GroupColourSlot &slot = groupSlots[size_t(j)];
        if (g != slot.groupId) {
            // When a slot becomes empty, its former group is read so that its members can be told.
            // If group 7 takes slot 2, its members are sent 3; if slot 2 is then emptied, the
            // members of group 7 are sent 0.
            const qint32 readId = g != -1 ? g : slot.groupId;
            const auto group = readId >= 0 ? committedObject<Group>(GROUP_ARRAY_ID, quint32(readId)) : nullptr;
            if (group) {
                const QByteArray value = singleByte(g == -1 ? 0 : quint8(j + 1));
                for (const quint32 member : group->fixtures) {
                    // The group's list may name fixtures beyond the output records or without a
                    // node, and there is nowhere to send the value for those.
                    if (member >= outputs.size() || outputs[member].nodeAddress == 0)
                        continue;
                    (*batch)[NodeAddress(outputs[member].nodeAddress)] = {{PID(1211, 0), value}};
                }
            }
            slot.groupId = g;
        }
        // An empty slot takes the preset's parameters for an empty reference, so its colours are
        // still defined. Without a preset the defaults serve for both cases.
        const ColourParameters &params = !colourPreset ? defaultParameters
            : g == -1                                  ? colourPreset->parametersFor(Archive::ObjectRef())
                                                       : colourPreset->parametersFor(groupRef(quint32(g)));
        // The slot's brightness is signed, -1 standing for none: larger limits saturate.
        slot.brightness =
            qint16(std::min<quint16>(params.applyLimitOverride(lowestLuminance, highestLuminance), 32767));
        slot.temperature = params.colourSpace.temperature;
        // The slot keeps gamma as a plain number, converted here from units of 1/4096, because
        // colourTable hands it straight to colourWord.
        slot.gamma = params.colourSpace.gamma / 4096.0;
    }
    sendImmediately(batch);
}

void PanelProcessor::applyPendingLiveControl()
{
    // Live changes only set flags until this method runs, so several changes in a row cost one
    // pass over the fixtures.
    if (!initialised || liveDirty == 0)
        return;
    quint32 mask = 0;
    for (quint32 id = 0; id < outputs.size(); ++id) {
        FixtureOutput &record = outputs[id];
        if (!record.hasFixture())
            continue;
        if (colourPreset) {
            // The level that sets a fixture's gains decides which live change reaches it. Without
            // an override it follows the global controls, with a group override it follows its own
            // group, and with any other kind live colour is ignored. The sign of groupId is tested
            // first because -1 cast to size_t would be a huge index.
            const qint32 kind = colourPreset->isGainsOverridden(fixtureRef(id));
            const bool colour = kind == ColourPreset::NotOverridden ? (liveDirty & GlobalColourDirty) != 0
                : kind == ColourPreset::GroupLevel ? (liveDirty & GroupColourDirty) && record.groupId >= 0 &&
                    groupsColourChanged.test(size_t(record.groupId))
                                                   : false;
            if (colour && writeFixtureParameters(id, record, false))
                mask |= record.portBit();
        }
        // A group's live offsets move its fixtures whatever their gains come from.
        if (positionPreset && (liveDirty & GroupPositionDirty) && record.groupId >= 0 &&
            groupsPositionChanged.test(size_t(record.groupId))) {
            if (const auto fixture = committedObject<Fixture>(FIXTURE_ARRAY_ID, id)) {
                if (updateFixturePosition(record, *fixture))
                    mask |= record.portBit();
            }
        }
    }
    rebuildDescriptors(mask);
    // The flags and both group sets are cleared together after the loop, which reads them for each
    // fixture. Clearing one without the other would let old groups be handled again with the next
    // change.
    liveDirty = 0;
    groupsColourChanged = Bitvector(GroupBits);
    groupsPositionChanged = Bitvector(GroupBits);
}

void PanelProcessor::onLiveControlProfileChange(const LiveControlProfile *profile)
{
    const bool was = liveControlEnabled;
    // This must be set before the loop below, because updateFixturePosition adds the live offsets
    // only while it is true.
    liveControlEnabled = profile && profile->enabled;
    if (!was && !liveControlEnabled) {
        globalOverrides.clear();
        globalGains.reset();
        groupGains.clear();
        groupOffsets.clear();
    }
    if (outputs.empty()) {
        rebuildDescriptors(0);
        return;
    }
    quint32 mask = 0;
    for (quint32 id = 0; id < outputs.size(); ++id) {
        FixtureOutput &record = outputs[id];
        if (!record.hasFixture() || !colourPreset)
            continue;
        if (writeFixtureParameters(id, record, false))
            mask |= record.portBit();
        // Live offsets belong to groups, so switching live control can move only fixtures that
        // have one.
        if (record.groupId != -1) {
            if (const auto fixture = committedObject<Fixture>(FIXTURE_ARRAY_ID, id)) {
                if (updateFixturePosition(record, *fixture))
                    mask |= record.portBit();
            }
        }
    }
    rebuildDescriptors(mask);
}

void PanelProcessor::onCanvasPropertiesChange(const CanvasProperties &canvas)
{
    const QSize size = canvas.capacity.resolution;
    if (size != canvasSize) {
        canvasSize = size;
        onCanvasSizeChange(canvasSize);
    }
    const bool on = canvas.interpolated;
    // Without interpolation the scale is fixed at 1.0, so a change of pixel pitch has no effect
    // while it is off.
    const double scale = on ? canvas.pixelPitch : 1.0;
    if (scale == canvasScale && on == physicalScaling)
        return;
    canvasScale = scale;
    physicalScaling = on;
    // The clear has to come first: addTemplateState keeps a layout that exists, so without it the
    // layouts would stay at the old scale. The templates are rebuilt before the fixtures are
    // placed again.
    clearTemplateLayouts();
    rebuildTemplateStates();
    if (outputs.empty())
        return;
    quint32 mask = 0;
    forEachFixtureWithLayout([&](quint32, FixtureOutput &record, const Fixture &fixture) {
        if (updateFixturePosition(record, fixture))
            mask |= record.portBit();
    });
    rebuildDescriptors(mask);
}

void PanelProcessor::onVideoPropertiesChange(const VideoProperties &old, const VideoProperties &now, double)
{
    // Settings are compared one by one so that an edit to one of them does not send the others
    // again.
    if (old.outputBitDepth != now.outputBitDepth)
        setOutputBitDepth(now.outputBitDepth);
    if (old.frameDelay != now.frameDelay)
        setFrameDelay(now.frameDelay);
    if (old.frameRateMultiplicationFactor != now.frameRateMultiplicationFactor ||
        old.frameRemappingEnabled != now.frameRemappingEnabled || !(old.frameRemapping == now.frameRemapping)) {
        setFrameRemapping(now.frameRemappingEnabled, now.frameRateMultiplicationFactor, now.frameRemapping);
        // A factor of 0 still counts as one output frame.
        outputFrameCount = std::max<quint32>(1, now.frameRateMultiplicationFactor);
    }
    const bool quentChanged = !(old.quentSettings == now.quentSettings);
    if (quentChanged) {
        quent = now.quentSettings;
        updateQuent(false);
    }
    // Hidden markers are left alone in this mode. onVideoModeStateChange refreshes them when the
    // mode is left, so a change made meanwhile is not lost.
    if (!mirelMode &&
        (quentChanged || old.hiddenMarkers != now.hiddenMarkers ||
         old.hiddenMarkerOverrides != now.hiddenMarkerOverrides))
        updateAllHiddenMarkers(now);
}

void PanelProcessor::onCameraStateChange(const CameraState &state)
{
    // The fields are copied before updateQuent is called, so that it runs with the new camera
    // state in place.
    camera.shutterAngle = state.shutterAngle;
    camera.reserved = state.reserved;
    camera.frameRate = state.frameRate;
    camera.connection = state.connection;
    updateQuent(false);
}

void PanelProcessor::onPresetChange(const Preset &preset, quint32 bits)
{
    if (!initialised)
        return;
    const bool colour = (bits & Preset::ColourChanged) != 0;
    const bool position = (bits & Preset::PositionChanged) != 0;
    if (colour) {
        // The preset is copied, so later edits to the project object do not reach this class
        // without another change call. A missing colour preset becomes a default one and not null.
        colourPreset = preset.colourPreset ? std::make_unique<ColourPreset>(*preset.colourPreset)
                                           : std::make_unique<ColourPreset>();
        updateGroupSlots();
        refreshBrightnessLimits();
        applyColourPreset(*colourPreset);
    }
    // Unlike the colour preset, a missing position preset is kept as null, and
    // updateFixturePosition then uses a default placement for the groups.
    if (position)
        positionPreset = preset.positionPreset ? std::make_unique<PositionPreset>(*preset.positionPreset) : nullptr;
    if (bits & Preset::InputSettingsChanged) {
        const bool keyChanged = preset.videoInput != activeVideoInput;
        if (keyChanged) {
            activeVideoInput = preset.videoInput;
            // An input without a slot leaves activeInputState null, and whiteBalanceGains then
            // works with default chromaticities.
            const qint32 slot = videoInputUsage ? videoInputUsage->inputSlot(activeVideoInput) : -1;
            activeInputState =
                slot >= 0 ? committedObject<VideoInputState>(VIDEO_INPUT_ARRAY_ID, quint32(slot)) : nullptr;
        }
        // The table depends on both the input and the colour preset, so a change to either forces
        // a rebuild. The else branch covers a colour change alone, so one preset change never
        // builds the table twice.
        updateOutputMode(keyChanged || colour);
    } else if (colour) {
        rebuildColourTable();
    }
    // The fixtures depend only on the colour and position parts, so a change to the input settings
    // alone ends here.
    if (!colour && !position)
        return;
    quint32 mask = 0;
    for (quint32 id = 0; id < outputs.size(); ++id) {
        FixtureOutput &record = outputs[id];
        if (!record.hasFixture())
            continue;
        if (colour && writeFixtureParameters(id, record, false))
            mask |= record.portBit();
        if (position) {
            if (const auto fixture = committedObject<Fixture>(FIXTURE_ARRAY_ID, id)) {
                if (updateFixturePosition(record, *fixture))
                    mask |= record.portBit();
            }
        }
    }
    rebuildDescriptors(mask);
}

void PanelProcessor::onConfiguredFixturesChange(const Archive::ObjectChangeSignal &signal)
{
    if (!initialised)
        return;
    // An empty map stands in for a missing object, so that adding or removing the whole object
    // goes through the same loop. It is static because oldMap and newMap are references to it.
    static const std::map<quint32, ConfiguredFixtures::Entry> none;
    const auto *before = signal.oldObject.as<ConfiguredFixtures>();
    const auto *now = signal.newObject.as<ConfiguredFixtures>();
    const auto &oldMap = before ? before->fixtures() : none;
    const auto &newMap = now ? now->fixtures() : none;

    // The shared objects are fetched once here, so that the fixtures configured in the loop all
    // use the same ones.
    ConfigureContext context;
    context.groups = committedObject<GroupUsageTracker>(groupUsageTrackerRef);
    context.fixtureUsage = committedObject<FixtureUsageTracker>(fixtureUsageTrackerRef);
    context.colorimetry = committedObject<OutputColorimetryState>(outputColorimetryStateRef);
    context.video = committedObject<VideoProperties>(videoPropertiesRef);
    context.batch = std::make_shared<ParameterWriteList>();

    auto o = oldMap.begin();
    auto n = newMap.begin();
    // The two maps are walked side by side, which relies on both being sorted by fixture id. With
    // old ids 1 and 3 and new ids 3 and 4, fixture 1 is dropped, 3 is compared and 4 is
    // configured.
    while (o != oldMap.end() || n != newMap.end()) {
        if (o == oldMap.end() || (n != newMap.end() && n->first < o->first)) {
            configureFixture(n->first, n->second, context);
            ++n;
        } else if (n == newMap.end() || o->first < n->first) {
            if (FixtureOutput *record = outputFor(o->first)) {
                // The old port is added to the mask before it is set to -1, so that its
                // descriptors are rebuilt without the fixture.
                if (record->hasFixture())
                    context.mask |= record->portBit();
                record->port = -1;
            }
            forgetConfiguredPanel(o->first);
            forgetFixtureCache(o->first);
            ++o;
        } else {
            FixtureOutput *record = outputFor(n->first);
            // The output number is limited to what the record can hold, with -1 meaning no port.
            // An output of 40000 would become 32767.
            const qint16 port = qint16(std::clamp<qint32>(n->second.interface.output, -1, 32767));
            if (record && record->hasFixture() &&
                (record->port != port || record->portByte != n->second.interface.dorskIndex)) {
                // Both ports need new descriptors, the one the fixture leaves and the one it
                // joins, so the bit is added before and after the change.
                context.mask |= record->portBit();
                record->port = port;
                record->portByte = n->second.interface.dorskIndex;
                context.mask |= record->portBit();
            }
            ++o;
            ++n;
        }
    }
    sendImmediately(context.batch);
    storePanelOutputCounts();
    rebuildDescriptors(context.mask);
}

void PanelProcessor::configureFixture(quint32 fixtureId, const ConfiguredFixtures::Entry &entry,
                                      ConfigureContext &context)
{
    FixtureOutput *record = outputFor(fixtureId);
    // An entry whose record holds no fixture yet is passed over, because there is no position,
    // group or template to send.
    if (!record || !record->hasFixture())
        return;
    record->port = qint16(std::clamp<qint32>(entry.interface.output, -1, 32767));
    record->portByte = entry.interface.dorskIndex;
    // The bit is taken after the new port is stored, so the mask names the port the fixture is now
    // on.
    context.mask |= record->portBit();
    if (const auto panel = committedObject<Panel>(PANEL_ARRAY, entry.panelId))
        classifyConfiguredPanel(fixtureId, *record, *panel);
    // The group value is the slot plus one, the same coding as in onFixtureArrayChange. A group
    // without a slot sends nothing.
    if (record->groupId != -1 && context.groups && record->nodeAddress != 0) {
        const int slot = context.groups->groupSlot(record->groupId);
        if (slot >= 0)
            (*context.batch)[NodeAddress(record->nodeAddress)].emplace_back(PID(1211, 0), singleByte(quint8(slot + 1)));
    }
    if (context.colorimetry && context.fixtureUsage) {
        // The record knows only the template key, so the usage tracker turns it into the template
        // id under which onFixtureTemplateArrayChange stored the luminance. If either lookup
        // fails, no brightness limit is queued.
        const qint32 templateId = context.fixtureUsage->templateObjectId(unpackedKey(record->templateKey));
        const auto luminance = templateId >= 0 ? context.colorimetry->luminanceFor(quint32(templateId)) : std::nullopt;
        if (luminance)
            queueWrite(NodeAddress(record->nodeAddress), PID(1213, 0), brightnessLimitValue(fixtureId, *luminance));
    }
    // updateFixturePosition writes only when something has moved, so a node that has just been
    // configured needs the stored position sent here.
    writeCanvasPosition(*record);
    queueQuentWrites(*record, true, true, true);
    if (context.video)
        updateHiddenMarkers(fixtureId, *record, *context.video);
    writeFixtureParameters(fixtureId, *record, true);
}

void PanelProcessor::onVideoModeStateChange(const VideoModeState *state)
{
    // A missing state counts as everything off, here and in the tests that follow.
    const quint8 newFreeze = state && state->freeze ? 1 : 0;
    if (newFreeze != freeze) {
        freeze = newFreeze;
        setFreeze(freeze != 0);
    }
    const quint8 newBlackout = state && state->blackout ? 1 : 0;
    if (newBlackout != blackout) {
        blackout = newBlackout;
        setBlackout(blackout != 0);
        refreshHiddenMarkers();
    }
    const bool fallback = state && state->fallbackFlag;
    // The test pattern and the fallback both give mode 1. Which picture is shown is settled
    // further down.
    const quint8 mode = state ? quint8(state->testPatternEnabled ? 1 : fallback ? 1 : 0) : 0;
    if (mode != stillImageMode) {
        // This must be stored before updateOutputMode, because colourSourceMode reads it.
        stillImageMode = mode;
        updateOutputMode(false);
    }
    const bool storedChoice = state && std::holds_alternative<quint32>(state->stillImage);
    // The fallback frame wins over a stored still when both are asked for. If the chosen frame
    // cannot be found, the picture on show is left as it is.
    if (fallback) {
        if (const auto frame = committedObject<FallbackFrame>(fallbackFrameRef))
            showStoredFrame(frame->frame);
    } else if (storedChoice) {
        if (const auto selection = currentStillImageSelection(*state))
            showStoredFrame(*selection);
    } else if (stillImageShown) {
        // The flag limits the clearing call to the first change after a still was on show.
        stillImageShown = false;
        showStillImage(QByteArray(), outputSize(), 0, 0);
    }
    // Stored frames count as active only while mode is set. A test pattern that is not chosen by
    // frame number gives mode 1 but stored 0.
    const quint8 stored = mode != 0 && (fallback || storedChoice) ? 1 : 0;
    if (stored != storedFrameActive) {
        storedFrameActive = stored;
        setStillImageActive(stored != 0);
    }
    const bool mirel = state && state->mirelVideo;
    // Only the change into or out of the mode is acted on, so a repeated state does not send the
    // image again.
    if (mirel && !mirelMode) {
        mirelMode = 1;
        refreshHiddenMarkers();
        // A default preset is put in force while colourPreset keeps the project's own, so that it
        // can be applied again on leaving.
        if (colourPreset)
            applyColourPreset(ColourPreset());
        // The mask has every bit set, so the descriptors of all ports it covers are rebuilt and
        // not only those of changed fixtures.
        rebuildDescriptors(0xFFFFFFFF);
        setMirelMode(true);
        transferMirelImage();
        // The rebuild is forced because the table must be sent anew even if the curve code is the
        // same in both modes.
        updateOutputMode(true);
    } else if (!mirel && mirelMode) {
        // The flag is cleared first so that colourSourceMode, reached through updateOutputMode
        // below, no longer reports the adjustment source.
        mirelMode = 0;
        refreshHiddenMarkers();
        if (colourPreset)
            applyColourPreset(*colourPreset);
        rebuildDescriptors(0xFFFFFFFF);
        setMirelMode(false);
        updateOutputMode(true);
    }
}
