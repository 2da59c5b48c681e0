#include "topology/NetworkLoadCalculator.h"

#include "live_control/LiveControlTracker.h"
#include "platform_definitions/PlatformDefinition.h"
#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/ConfiguredFixtures.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/FixtureTemplateNames.h"
#include "zentavo_objects/Group.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/ProjectProperties.h"
#include "zentavo_objects/VideoProperties.h"
#include "zentavo_objects/VideoTimingState.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr quint64 CopperCapacity = 756000000ull;
constexpr quint64 TrunkCapacity = 7560000000ull;
constexpr double ProcessingPixelReferenceRate = 60.0;

// A value that is not a number never equals anything, itself included.
bool sameValue(double a, double b)
{
    return a == b;
}

const FixtureTemplate *bookableTemplate(quint32 templateId, Archive::ConstObjectPtr &holder)
{
    holder = Archive::getObject(FIXTURE_TEMPLATE_ARRAY_ID, templateId);
    const auto *fixtureTemplate = holder.as<FixtureTemplate>();
    if (!fixtureTemplate || fixtureTemplate->fixtureClass == FixtureClass::RootNode ||
        fixtureTemplate->fixtureClass == FixtureClass::DistributionUnit)
        return nullptr;
    return fixtureTemplate;
}

const PositionPreset *positionPresetOf(const Archive::ConstObjectPtr &preset)
{
    const auto *object = preset.as<Preset>();
    return object ? object->positionPreset.get() : nullptr;
}

// The loop partner of an output: the secondary of a primary, the primary of a secondary.
quint32 loopPartner(const PlatformDefinition &platform, quint32 output)
{
    const quint32 secondary = platform.secondaryPort(output);
    return secondary != output ? secondary : platform.primaryPort(output, 0xFFFFFFFFu);
}

} // namespace

bool NetworkLoadCalculator::FixtureLoadEntry::rotationPenaltyApplies() const
{
    if (liveRotation)
        return true;
    if (!rotationPenalty)
        return false;
    double angle = fixtureRotation + groupRotation;
    // Rotations come from project files: an infinite or undefined angle counts as unrotated.
    if (!std::isfinite(angle))
        angle = 0.0;
    angle = std::fmod(angle, 360.0);
    if (angle < 0.0)
        angle += 360.0;
    return angle != 0.0 && angle != 90.0 && angle != 180.0 && angle != 270.0;
}

NetworkLoadCalculator::NetworkLoadCalculator(QObject *parent) : QObject(parent)
{
    qRegisterMetaType<Bitvector>("bitvector");
    m_rotationControlledGroups = Bitvector(LiveControlTracker::GroupCount);
}

NetworkLoadCalculator::~NetworkLoadCalculator() = default;

void NetworkLoadCalculator::setPlatformDefinition(std::shared_ptr<const PlatformDefinition> platformDefinition)
{
    m_platformDefinition = std::move(platformDefinition);
}

void NetworkLoadCalculator::reset()
{
    resetState();
}

void NetworkLoadCalculator::resetState()
{
    m_templateLoads.clear();
    m_fixtureEntries.clear();
    m_rotationControlledGroups.Bitvector::Base::reset();
    m_outputCount = 0;
    m_outputLoads.clear();
    m_totalLoad = 0.0;
    m_bitDepth = 0;
    m_frameRate = -1.0;
    m_pixelPitch = 0.0;
    m_interpolated = false;
    m_currentPreset.reset();
    m_redundantNetworkLoops = 0;
}

const NetworkLoadCalculator::TemplateLoad *NetworkLoadCalculator::templateEntry(quint32 templateId)
{
    const auto found = m_templateLoads.find(templateId);
    if (found != m_templateLoads.end())
        return &found->second;
    const Archive::ConstObjectPtr object = Archive::getObject(FIXTURE_TEMPLATE_ARRAY_ID, templateId);
    const auto *fixtureTemplate = object.as<FixtureTemplate>();
    if (!fixtureTemplate)
        return nullptr;
    double pixels = double(fixtureTemplate->horizontalPixels) * double(fixtureTemplate->verticalPixels);
    if (m_interpolated) {
        if (fixtureTemplate->horizontalPixels > 1)
            pixels *= fixtureTemplate->horizontalPitch() / m_pixelPitch;
        if (fixtureTemplate->verticalPixels > 1)
            pixels *= fixtureTemplate->verticalPitch() / m_pixelPitch;
    }
    TemplateLoad load;
    load.loadFactor = pixels * fixtureTemplate->loadPenalty;
    load.processingPixels = std::max<quint32>(fixtureTemplate->horizontalPixels, 64) *
        std::max<quint32>(fixtureTemplate->verticalPixels, 64);
    return &m_templateLoads.emplace(templateId, load).first->second;
}

double NetworkLoadCalculator::fixtureLoad(bool penalty, double loadFactor) const
{
    const double factor = penalty ? loadFactor + loadFactor : loadFactor;
    double load = (3.0 * m_bitDepth) * factor * m_frameRate;
    if (m_ultraLowLatency)
        load = load + load;
    return load;
}

quint32 NetworkLoadCalculator::processingRate(quint32 templateId)
{
    const TemplateLoad *load = templateEntry(templateId);
    if (!load)
        return 0;
    double pixels = double(load->processingPixels);
    if (m_frameRate > ProcessingPixelReferenceRate)
        pixels *= m_frameRate / ProcessingPixelReferenceRate;
    if (m_ultraLowLatency)
        pixels = pixels + pixels;
    return quint32(pixels);
}

bool NetworkLoadCalculator::isProcessingPixelModel() const
{
    const PlatformType type = m_platformDefinition->platformType();
    return type == PlatformType::Varro || type == PlatformType::Orlen;
}

void NetworkLoadCalculator::setGroupOf(FixtureLoadEntry &entry, quint32 groupId) const
{
    entry.groupRotation = 0.0;
    entry.liveRotation = false;
    if (groupId == Archive::INVALID_OBJECT)
        return;
    if (const PositionPreset *position = positionPresetOf(m_currentPreset))
        entry.groupRotation = position->groupPlacement(groupId).rotation;
    entry.liveRotation =
        (LiveControlTracker::instance().groupControls(groupId) >> LiveControlTracker::RotationOffsetCode) & 1;
}

void NetworkLoadCalculator::addFixture(quint32 fixtureId, quint32 output, bool immediate)
{
    if (!m_platformDefinition || !isOutputUsable(output))
        return;
    const Archive::ConstObjectPtr object = Archive::getObject(FIXTURE_ARRAY_ID, fixtureId);
    const auto *fixture = object.as<Fixture>();
    if (!fixture)
        return;
    Archive::ConstObjectPtr templateHolder;
    const FixtureTemplate *fixtureTemplate = bookableTemplate(fixture->templateId, templateHolder);
    if (!fixtureTemplate)
        return;

    FixtureLoadEntry &entry = m_fixtureEntries[fixtureId];
    entry.templateId = fixture->templateId;
    entry.output = output;
    entry.rotationPenalty = fixtureTemplate->rotationPenalty;
    entry.fixtureRotation = fixture->rotation;
    setGroupOf(entry, fixture->groupId);

    if (!immediate || !isBookable() || output >= m_outputLoads.size())
        return;
    const TemplateLoad *load = templateEntry(entry.templateId);
    if (!load)
        return;
    const double bits = fixtureLoad(entry.rotationPenaltyApplies(), load->loadFactor);
    m_outputLoads[output] += bits;
    m_totalLoad += isProcessingPixelModel() ? double(processingRate(entry.templateId)) : bits;
}

void NetworkLoadCalculator::removeFixture(quint32 fixtureId, quint32 output)
{
    if (!m_platformDefinition || !isOutputUsable(output))
        return;
    const auto found = m_fixtureEntries.find(fixtureId);
    if (found == m_fixtureEntries.end())
        return;
    if (isBookable() && output < m_outputLoads.size()) {
        if (const TemplateLoad *load = templateEntry(found->second.templateId)) {
            const double bits = fixtureLoad(found->second.rotationPenaltyApplies(), load->loadFactor);
            m_outputLoads[output] -= bits;
            m_totalLoad -= isProcessingPixelModel() ? double(processingRate(found->second.templateId)) : bits;
        }
    }
    m_fixtureEntries.erase(found);
}

void NetworkLoadCalculator::applyRotationPenaltyChange(bool before, bool after, const FixtureLoadEntry &entry)
{
    if (!m_platformDefinition || !isBookable() || entry.output >= m_outputLoads.size())
        return;
    const TemplateLoad *load = templateEntry(entry.templateId);
    if (!load)
        return;
    const double old = fixtureLoad(before, load->loadFactor);
    const double now = fixtureLoad(after, load->loadFactor);
    m_outputLoads[entry.output] -= old;
    m_outputLoads[entry.output] += now;
    if (!isProcessingPixelModel())
        m_totalLoad = m_totalLoad - old + now;
}

void NetworkLoadCalculator::recalculate()
{
    if (!m_platformDefinition || m_suspended || m_outputCount == 0)
        return;
    const std::vector<double> previous = std::move(m_outputLoads);
    const double previousTotal = m_totalLoad;
    m_outputLoads.assign(m_outputCount, 0.0);
    m_totalLoad = 0.0;
    if (isBookable()) {
        const bool processingPixels = isProcessingPixelModel();
        for (const auto &[fixtureId, entry] : m_fixtureEntries) {
            Q_UNUSED(fixtureId);
            const TemplateLoad *load = templateEntry(entry.templateId);
            if (!load || entry.output >= m_outputCount)
                continue;
            const double bits = fixtureLoad(entry.rotationPenaltyApplies(), load->loadFactor);
            m_outputLoads[entry.output] += bits;
            m_totalLoad += processingPixels ? double(processingRate(entry.templateId)) : bits;
        }
    }
    Bitvector changed(m_outputCount);
    bool any = false;
    for (quint32 output = 0; output < m_outputCount; ++output) {
        if (output >= previous.size() || !sameValue(previous[output], m_outputLoads[output])) {
            changed.set(output);
            any = true;
        }
    }
    // The total can change alone (processing pixels are booked at a frame rate of 0, where the
    // outputs carry nothing): its readers listen to the same signal, with no output named.
    if (any || !sameValue(previousTotal, m_totalLoad))
        emitLoadsChanged(changed);
    m_dirty = false;
}

void NetworkLoadCalculator::reload()
{
    if (!m_platformDefinition)
        return;
    m_suspended = true;
    const std::vector<quint32> outputs = m_platformDefinition->ports();
    m_outputCount = outputs.empty() ? 0 : *std::max_element(outputs.begin(), outputs.end()) + 1;
    m_outputLoads.resize(m_outputCount, 0.0);

    m_currentPreset = Archive::getObject(editPresetRef);
    if (!m_currentPreset.as<Preset>())
        m_currentPreset.reset();

    // A project without one of its settings objects keeps the values read before.
    const Archive::ConstObjectPtr canvas = Archive::getObject(canvasPropertiesRef);
    if (const auto *object = canvas.as<CanvasProperties>())
        applyCanvasProperties(*object);
    const Archive::ConstObjectPtr project = Archive::getObject(projectPropertiesRef);
    if (const auto *object = project.as<ProjectProperties>())
        applyProjectProperties(*object);
    const Archive::ConstObjectPtr video = Archive::getObject(videoPropertiesRef);
    if (const auto *object = video.as<VideoProperties>())
        applyVideoProperties(*object);
    const Archive::ConstObjectPtr timing = Archive::getObject(videoTimingStateRef);
    if (const auto *object = timing.as<VideoTimingState>())
        applyVideoTimingState(*object);

    m_rotationControlledGroups = LiveControlTracker::instance().rotationControlledGroups();

    const Archive::ConstObjectPtr configured = Archive::getObject(configuredFixturesRef);
    if (const auto *object = configured.as<ConfiguredFixtures>()) {
        for (const auto &[fixtureId, record] : object->fixtures())
            addFixture(fixtureId, quint32(record.interface.output), false);
    }
    m_suspended = false;
    recalculate();
}

void NetworkLoadCalculator::applyCanvasProperties(const CanvasProperties &canvas)
{
    if (sameValue(canvas.pixelPitch, m_pixelPitch) && canvas.interpolated == m_interpolated &&
        canvas.capacity.ultraLowLatency == m_ultraLowLatency)
        return;
    m_pixelPitch = canvas.pixelPitch;
    m_interpolated = canvas.interpolated;
    m_ultraLowLatency = canvas.capacity.ultraLowLatency;
    m_templateLoads.clear();
    m_dirty = true;
}

void NetworkLoadCalculator::applyVideoProperties(const VideoProperties &video)
{
    const quint32 depth = video.outputBitDepth;
    if (depth == m_bitDepth)
        return;
    m_bitDepth = depth;
    m_dirty = true;
}

void NetworkLoadCalculator::applyVideoTimingState(const VideoTimingState &timing)
{
    if (sameValue(timing.outputFrameRate, m_frameRate))
        return;
    m_frameRate = timing.outputFrameRate;
    m_dirty = true;
}

void NetworkLoadCalculator::applyProjectProperties(const ProjectProperties &project)
{
    if (project.redundantNetworkLoops == m_redundantNetworkLoops)
        return;
    m_redundantNetworkLoops = project.redundantNetworkLoops;
    Bitvector all(m_outputCount);
    all.Bitvector::Base::set();
    emit loadsChanged(all);
}

void NetworkLoadCalculator::onFixtureTemplateArrayChange(const Archive::ArrayChangeSignal &change)
{
    if (!change.changes)
        return;
    for (const Archive::ArrayObjectChange &templateChange : *change.changes) {
        if (templateChange.newObject)
            continue;
        const quint32 templateId = templateChange.objectId;
        m_templateLoads.erase(templateId);
        for (auto entry = m_fixtureEntries.begin(); entry != m_fixtureEntries.end();) {
            if (entry->second.templateId == templateId)
                entry = m_fixtureEntries.erase(entry);
            else
                ++entry;
        }
    }
}

void NetworkLoadCalculator::onCanvasPropertiesChange(const Archive::ObjectChangeSignal &change)
{
    if (const auto *canvas = change.newObject.as<CanvasProperties>())
        applyCanvasProperties(*canvas);
}

void NetworkLoadCalculator::onVideoPropertiesChange(const Archive::ObjectChangeSignal &change)
{
    if (const auto *video = change.newObject.as<VideoProperties>())
        applyVideoProperties(*video);
}

void NetworkLoadCalculator::onVideoTimingStateChange(const Archive::ObjectChangeSignal &change)
{
    if (const auto *timing = change.newObject.as<VideoTimingState>())
        applyVideoTimingState(*timing);
}

void NetworkLoadCalculator::onProjectPropertiesChange(const Archive::ObjectChangeSignal &change)
{
    if (const auto *project = change.newObject.as<ProjectProperties>())
        applyProjectProperties(*project);
}

void NetworkLoadCalculator::onFixtureArrayChange(const Archive::ArrayChange<Fixture> &changes)
{
    Bitvector changed(m_outputCount);
    for (const auto &removed : changes.removed)
        m_fixtureEntries.erase(removed->id());
    for (const auto &modification : changes.changed) {
        const Fixture &old = *modification.oldObject;
        const Fixture &now = *modification.newObject;
        Archive::ConstObjectPtr templateHolder;
        if (!bookableTemplate(now.templateId, templateHolder))
            continue;
        const auto found = m_fixtureEntries.find(modification.objectId);
        if (found == m_fixtureEntries.end()) {
            m_dirty = true;
            continue;
        }
        FixtureLoadEntry &entry = found->second;
        const bool before = entry.rotationPenaltyApplies();
        entry.fixtureRotation = now.rotation;
        if (now.groupId != old.groupId)
            setGroupOf(entry, now.groupId);
        const bool after = entry.rotationPenaltyApplies();
        if (before != after) {
            applyRotationPenaltyChange(before, after, entry);
            changed.set(entry.output);
        }
    }
    if (!changes.removed.empty())
        m_dirty = true;
    else if (changed.any())
        emitLoadsChanged(changed);
}

void NetworkLoadCalculator::updateGroupEntries(quint32 groupId, Bitvector &changed,
                                               const std::function<void(FixtureLoadEntry &)> &update)
{
    const Archive::ConstObjectPtr groupObject = Archive::getObject(GROUP_ARRAY_ID, groupId);
    const auto *group = groupObject.as<Group>();
    if (!group)
        return;
    for (const quint32 fixtureId : group->fixtures) {
        const auto found = m_fixtureEntries.find(fixtureId);
        if (found == m_fixtureEntries.end())
            continue;
        const bool before = found->second.rotationPenaltyApplies();
        update(found->second);
        const bool after = found->second.rotationPenaltyApplies();
        if (before != after) {
            applyRotationPenaltyChange(before, after, found->second);
            changed.set(found->second.output);
        }
    }
}

void NetworkLoadCalculator::onCurrentPresetChange(const Archive::ObjectChangeSignal &change)
{
    Bitvector changed(m_outputCount);
    m_currentPreset = change.newObject;
    const PositionPreset *oldPosition = positionPresetOf(change.oldObject);
    const PositionPreset *newPosition = positionPresetOf(change.newObject);
    if (oldPosition && newPosition) {
        const auto &oldPlacements = oldPosition->placements();
        const auto &newPlacements = newPosition->placements();
        auto old = oldPlacements.begin();
        auto now = newPlacements.begin();
        while (old != oldPlacements.end() && now != newPlacements.end()) {
            if (old->first < now->first) {
                ++old;
                continue;
            }
            if (now->first < old->first) {
                ++now;
                continue;
            }
            const quint32 groupId = now->first;
            const double rotation = now->second.rotation;
            const bool differs = !sameValue(old->second.rotation, rotation);
            ++old;
            ++now;
            if (!differs)
                continue;
            updateGroupEntries(groupId, changed,
                               [rotation](FixtureLoadEntry &entry) { entry.groupRotation = rotation; });
        }
    }
    if (changed.any())
        emitLoadsChanged(changed);
}

void NetworkLoadCalculator::onLiveControlChange()
{
    Bitvector changed(m_outputCount);
    const Bitvector &current = LiveControlTracker::instance().rotationControlledGroups();
    Bitvector diff(m_rotationControlledGroups.size());
    for (quint32 group = 0; group < m_rotationControlledGroups.size(); ++group)
        diff[group] = m_rotationControlledGroups.test(group) != current.test(group);
    if (diff.none())
        return;
    for (const quint32 groupId : diff) {
        const bool controlled = current.test(groupId);
        updateGroupEntries(groupId, changed,
                           [controlled](FixtureLoadEntry &entry) { entry.liveRotation = controlled; });
    }
    m_rotationControlledGroups = current;
    if (changed.any())
        emitLoadsChanged(changed);
}

void NetworkLoadCalculator::onConfiguredFixturesChange(const ConfiguredFixturesChangeSet &changes)
{
    const auto below = [this](qint32 output) { return output >= 0 && quint32(output) < m_outputCount; };
    if (m_dirty) {
        // The recalculation at the end of the edit books every entry afresh: only the outputs are
        // taken over now, so that a moved fixture is not left booked where it was.
        for (const auto &[fixtureId, record] : changes.added) {
            if (below(record.interface.output))
                addFixture(fixtureId, quint32(record.interface.output), false);
        }
        for (const auto &[fixtureId, record] : changes.removed) {
            if (below(record.interface.output))
                m_fixtureEntries.erase(fixtureId);
        }
        for (const auto &[fixtureId, records] : changes.changed) {
            if (!below(records.first.interface.output) || !below(records.second.interface.output))
                continue;
            m_fixtureEntries.erase(fixtureId);
            addFixture(fixtureId, quint32(records.second.interface.output), false);
        }
        return;
    }
    Bitvector changed(m_outputCount);
    for (const auto &[fixtureId, record] : changes.added) {
        if (!below(record.interface.output))
            continue;
        addFixture(fixtureId, quint32(record.interface.output), true);
        changed.set(quint32(record.interface.output));
    }
    for (const auto &[fixtureId, record] : changes.removed) {
        if (!below(record.interface.output))
            continue;
        removeFixture(fixtureId, quint32(record.interface.output));
        changed.set(quint32(record.interface.output));
    }
    for (const auto &[fixtureId, records] : changes.changed) {
        const qint32 old = records.first.interface.output;
        const qint32 now = records.second.interface.output;
        if (!below(old) || !below(now))
            continue;
        removeFixture(fixtureId, quint32(old));
        addFixture(fixtureId, quint32(now), true);
        changed.set(quint32(old));
        changed.set(quint32(now));
    }
    if (changed.any())
        emitLoadsChanged(changed);
}

void NetworkLoadCalculator::onArchiveEdit()
{
    if (m_dirty)
        recalculate();
}

void NetworkLoadCalculator::emitLoadsChanged(const Bitvector &changed)
{
    if (!m_platformDefinition || m_redundantNetworkLoops == 0) {
        emit loadsChanged(changed);
        return;
    }
    Bitvector reported(changed.size());
    for (const quint32 output : changed) {
        reported.set(output);
        reported.set(loopPartner(*m_platformDefinition, output));
    }
    emit loadsChanged(reported);
}

quint32 NetworkLoadCalculator::effectiveOutput(quint32 output) const
{
    if (m_platformDefinition && m_redundantNetworkLoops != 0)
        return m_platformDefinition->primaryPort(output, m_redundantNetworkLoops);
    return output;
}

bool NetworkLoadCalculator::isOutputUsable(quint32 output) const
{
    if (!m_platformDefinition)
        return false;
    const std::optional<OutputPortKind> kind = m_platformDefinition->portKind(output);
    return kind && *kind != OutputPortKind::TrunkSwitchPort;
}

quint64 NetworkLoadCalculator::outputCapacity(quint32 output) const
{
    if (!m_platformDefinition)
        return 0;
    const std::optional<OutputPortKind> kind = m_platformDefinition->portKind(output);
    if (!kind)
        return 0;
    switch (*kind) {
    case OutputPortKind::TrunkOutput:
    case OutputPortKind::DirectOutput:
        return CopperCapacity;
    case OutputPortKind::TrunkDirectPort:
        return TrunkCapacity;
    case OutputPortKind::TrunkSwitchPort:
        return 0;
    }
    return 0;
}

double NetworkLoadCalculator::totalCapacity() const
{
    if (!m_platformDefinition)
        return 0.0;
    switch (m_platformDefinition->platformType()) {
    case PlatformType::Casko:
    case PlatformType::Ferro:
    case PlatformType::PC:
        return m_bitDepth == 10 ? 3780000000.0 : m_bitDepth == 12 ? 4536000000.0 : 3024000000.0;
    case PlatformType::Dunlo:
        return m_bitDepth == 10 ? 945000000.0 : m_bitDepth == 12 ? 1134000000.0 : 756000000.0;
    case PlatformType::Varro:
        return 9000000.0;
    case PlatformType::Orlen:
        return 4500000.0;
    }
    return 0.0;
}

double NetworkLoadCalculator::outputLoadFraction(quint32 output) const
{
    const quint32 effective = effectiveOutput(output);
    if (effective >= m_outputLoads.size())
        return 0.0;
    const double load = m_outputLoads[effective];
    // An output without capacity and without load is not loaded at all.
    if (load == 0.0)
        return 0.0;
    return std::min(load / double(outputCapacity(effective)), 1.0);
}

bool NetworkLoadCalculator::isOutputOverloaded(quint32 output) const
{
    const quint32 effective = effectiveOutput(output);
    return effective < m_outputLoads.size() && m_outputLoads[effective] > double(outputCapacity(effective));
}

bool NetworkLoadCalculator::isAnyOutputOverloaded() const
{
    for (quint32 output = 0; output < m_outputLoads.size(); ++output) {
        if (m_outputLoads[output] > double(outputCapacity(output)))
            return true;
    }
    return false;
}

bool NetworkLoadCalculator::isTrunkOverloaded(quint32 trunk) const
{
    if (!m_platformDefinition || trunk >= m_platformDefinition->trunkCount())
        return false;
    // A platform gives a trunk either its switched outputs or its direct port: the lists present
    // are looked at, and a trunk without either is never overloaded.
    std::vector<quint32> ports =
        m_platformDefinition->trunkPorts(OutputPortKind::DirectOutput, trunk).value_or(std::vector<quint32>());
    const std::optional<std::vector<quint32>> direct =
        m_platformDefinition->trunkPorts(OutputPortKind::TrunkDirectPort, trunk);
    if (direct && !direct->empty())
        ports.push_back(direct->front());
    return std::any_of(ports.begin(), ports.end(), [this](quint32 port) {
        return port < m_outputLoads.size() && m_outputLoads[port] > double(outputCapacity(port));
    });
}

double NetworkLoadCalculator::totalLoadFraction() const
{
    if (m_totalLoad == 0.0)
        return 0.0;
    return std::min(m_totalLoad / totalCapacity(), 1.0);
}

bool NetworkLoadCalculator::isTotalOverloaded() const
{
    return m_totalLoad > totalCapacity();
}
