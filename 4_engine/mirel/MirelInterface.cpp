/*
 * Turns adjustment requests into two-byte parameter writes grouped by card node: a request picks
 * its targets, maps type and colour to a PID id, gathers the writes in a batch and passes them
 * through handOver. New seam pairs go through two timed stages: the first timer sends the reads
 * and records which seam a reply belongs to, the second averages the stored replies and writes
 * them back. Lost partners skip the second stage and are written directly. The change handlers
 * refresh the shape table and its dirty and clear flags, which redrawImage combines with the
 * cursor state and the marks of the mode cache.
 */
#include "mirel/MirelInterface.h"

#include "mirel/MirelModeCache.h"
#include "mirel/MirelVideoInterface.h"

#include "command_helpers/GeometryCache.h"
#include "topology/PanelTopology.h"
#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/Group.h"
#include "zentavo_objects/Panel.h"
#include "zentavo_objects/PositionPreset.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ArchiveException.h"
#include "archive/ConstArrayIterator.h"
#include "archive/EditTransaction.h"

#include <QColor>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

namespace {

using Type = Zentavo::MirelAdjustmentType;

// The unlinked value of a seam that lost its partner.
constexpr qint16 Unlinked = 0x7FFF;

// Parameter ids: seam luminance, start and end, each horizontal / vertical.
constexpr quint16 SeamEdgesHorizontal = 510;
constexpr quint16 SeamEdgesVertical = 511;
// Receives the averaged luminance of a linked pair, or Unlinked once the partner is gone.
constexpr quint16 SeamLinkHorizontal = 514;
constexpr quint16 SeamLinkVertical = 515;
constexpr quint16 SeamModeSwitch = 516;
constexpr quint16 ModuleReset = 581;
constexpr quint16 ModuleModeSwitch = 580;
// Written with instance 0 by finaliseAdjustment; the value tells commit from its opposite.
constexpr quint16 StorageTrigger = 590;

// Seam parameters come in pairs of ids, one per orientation, so callers name both and let the seam
// decide.
quint16 seamPid(quint16 horizontal, quint16 vertical, bool isVertical)
{
    return isVertical ? vertical : horizontal;
}

// The low 16 bits, big-endian two's complement.
QByteArray twoBytes(qint32 value)
{
    // Example: 300 gives 01 2C and -2 gives FF FE. A value outside the signed 16-bit range is not
    // clamped but loses its upper bits, so 70000 (0x11170) is sent as 11 70, which is 4464.
    QByteArray bytes(2, '\0');
    bytes[0] = char(quint8(quint32(value) >> 8));
    bytes[1] = char(quint8(value));
    return bytes;
}

// The index of the colour among red, green, blue, cyan, magenta and yellow, or -1 (also for
// components outside 0..255, which make no colour).
int colourIndex(qint32 red, qint32 green, qint32 blue)
{
    // The cast turns a negative component into a very large number, so one comparison covers both
    // ends of the range.
    if (quint32(red) > 255 || quint32(green) > 255 || quint32(blue) > 255)
        return -1;
    // The order matters: modulePidId multiplies the index by 3 to find the colour's group of ids,
    // so moving an entry would address another colour's parameters.
    static constexpr std::array<std::array<qint32, 3>, 6> colours{
        {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {0, 255, 255}, {255, 0, 255}, {255, 255, 0}}};
    for (size_t k = 0; k < colours.size(); ++k)
        if (colours[k] == std::array<qint32, 3>{red, green, blue})
            return int(k);
    return -1;
}

// The PID id of a module adjustment (or, with reset, of its reset); -1 for none.
int modulePidId(qint32 type, int colour, bool reset)
{
    // Three ids per colour. Saturation (1) of blue (index 2) gives 558 + 6 + 1 = 565, and its
    // reset 528 + 6 + 1 = 535. Only these types need a colour; the later ones ignore it.
    if (type >= 0 && type <= 2)
        return colour < 0 ? -1 : (reset ? 528 : 558) + 3 * colour + type;
    // Types 3 to 6 give 554 to 557, or 524 to 527 for the reset. With the other two branches the
    // adjustment ids fill 550 to 575 and the reset ids 520 to 545, each reset id being 30 below
    // its adjustment id.
    if (type >= 3 && type <= 6)
        return (reset ? 521 : 551) + type;
    if (type >= 7 && type <= 10)
        return (reset ? 513 : 543) + type;
    return -1;
}

// The PID id of a seam adjustment or its reset; -1 for another type.
int seamPidId(qint32 type, bool vertical, bool reset)
{
    // The reset ids are the ones requestSeamValues reads as a seam's present values (510, 600 and
    // 601 when horizontal), while the adjustment ids are separate parameters.
    switch (Type(type)) {
    case Type::SeamLuminance:
        return reset ? seamPid(SeamEdgesHorizontal, SeamEdgesVertical, vertical) : seamPid(512, 513, vertical);
    case Type::SeamStartLuminance:
        return reset ? seamPid(600, 602, vertical) : seamPid(604, 606, vertical);
    case Type::SeamEndLuminance:
        return reset ? seamPid(601, 603, vertical) : seamPid(605, 607, vertical);
    default:
        return -1;
    }
}

// Collects the writes of one request per fixture node; a node's list is made with its first
// write, so a request that writes nothing hands nothing over.
class WriteBatch
{
public:
    // Targets whose fixture is gone are skipped.
    void append(quint32 fixtureId, const PID &pid, const QByteArray &value)
    {
        auto node = m_nodes.find(fixtureId);
        if (node == m_nodes.end()) {
            const auto *fixture = Archive::getObject(FIXTURE_ARRAY_ID, fixtureId).as<Fixture>();
            // The lookup result is kept even when the fixture is gone: the nullopt stops a second
            // archive lookup for the fixture's other seams or modules.
            node =
                m_nodes.emplace(fixtureId, fixture ? std::optional<quint64>(fixture->nodeAddress) : std::nullopt).first;
        }
        if (node->second)
            list[NodeAddress(*node->second)].emplace_back(pid, value);
    }
    // Read by the caller once all appends are done. Fixtures that share a node address add to the
    // same node's list, in the order of the appends.
    ParameterWriteList list;

private:
    std::map<quint32, std::optional<quint64>> m_nodes;
};

} // namespace

MirelInterface::MirelInterface(PanelTopology *topology, QObject *parent)
    : QObject(parent),
      m_topology(topology),
      m_imageRedraw(MirelVideoInterface::instance()),
      m_adjacencyGetTimer(this),
      m_adjacencySetTimer(this)
{
    // Single shot, because a timer is started by the first event of a burst and must fire once for
    // it; the next burst starts it again.
    m_adjacencyGetTimer.setSingleShot(true);
    m_adjacencySetTimer.setSingleShot(true);
    connect(&m_adjacencyGetTimer, &QTimer::timeout, this, &MirelInterface::onAdjacencyGetTimerTimeout);
    connect(&m_adjacencySetTimer, &QTimer::timeout, this, &MirelInterface::onAdjacencySetTimerTimeout);
    // The callback is a plain function with a context pointer, so readTrampoline gets this object
    // back from the context. The object must therefore outlive the reads it has requested.
    m_readCallback.function = &MirelInterface::readTrampoline;
    m_readCallback.context = this;
}

MirelInterface::~MirelInterface() = default;

void MirelInterface::handOver(const ParameterWriteList &list) const
{
    // Requests without a selection or with an unknown type end here with an empty list, and the
    // hooks are not called.
    if (!list.empty())
        PanelParameterHooks::instance().writePanelParameterLists(list, false);
}

void MirelInterface::redraw(const MirelRedrawRequest &request)
{
    // The drawing converts the point to ints: a coordinate that is negative, not finite or beyond
    // the int range keeps the previous point.
    const auto usable = [](double v) {
        return std::isfinite(v) && v >= 0 && v <= double(std::numeric_limits<int>::max());
    };
    // Both coordinates must pass, so a new x is never combined with an old y.
    if (usable(request.cursorPoint.x()) && usable(request.cursorPoint.y()))
        m_cursorPoint = request.cursorPoint;
    // The old pitch is kept beside the new one for the drawing. With -1.0 both stay as they were,
    // so a request without a pitch does not lose the previous value.
    if (request.cursorPitch != -1.0) {
        m_previousPitch = m_cursorPitch;
        m_cursorPitch = request.cursorPitch;
    }
    m_cursorHidden = request.cursorHidden;
    const auto channel = [](qint32 value) { return value >= 0 && value <= 255; };
    // The request's default of -1 fails this test, so a request without a colour, or with one
    // component out of range, leaves the image colour alone.
    if (channel(request.red) && channel(request.green) && channel(request.blue))
        MirelVideoInterface::instance().setImageColour(QColor(request.red, request.green, request.blue));
    m_bandActive = request.bandActive;
    // The fields above are stored even while the image is off, so the next switch-on draws with
    // the latest cursor state.
    if (m_imageEnabled)
        redrawImage();
}

// Takes every selected seam whatever the adjustment mode, unlike moduleTargets. The result is a
// copy, so the callers do not walk the cache while they build their writes.
std::vector<std::pair<quint32, std::vector<std::pair<bool, qint32>>>> MirelInterface::seamTargets() const
{
    // (vertical, index) of every selected seam, by fixture.
    std::vector<std::pair<quint32, std::vector<std::pair<bool, qint32>>>> targets;
    for (const auto &[fixtureId, seams] : MirelModeCache::instance().selectedSeams()) {
        std::vector<std::pair<bool, qint32>> list;
        for (const MirelModeCache::SeamInfo &seam : seams)
            list.emplace_back(seam.vertical != 0, seam.index);
        targets.emplace_back(fixtureId, std::move(list));
    }
    return targets;
}

std::map<quint32, std::vector<qint32>> MirelInterface::moduleTargets() const
{
    // Copied before they are walked: the selection may change under a hand-over.
    std::map<quint32, std::vector<qint32>> targets;
    const MirelModeCache &cache = MirelModeCache::instance();
    // Bit 2 takes all modules of the selected fixtures and wins over bit 1, which takes the
    // individually selected modules. With neither bit set there are no targets: the default mode
    // SeamsOnly is 0x3C, and 0x3C & 3 is 0.
    if (m_adjustmentMode & 2) {
        for (const auto &entry : cache.selectedFixtures())
            for (const MirelModeCache::ModuleInfo &module : cache.modules(entry.first))
                targets[entry.first].push_back(module.index);
    } else if (m_adjustmentMode & 1) {
        for (const auto &[fixtureId, modules] : cache.selectedModules())
            for (const MirelModeCache::ModuleInfo &module : modules)
                targets[fixtureId].push_back(module.index);
    }
    return targets;
}

void MirelInterface::applySeamAdjustment(qint32 value, quint16 type)
{
    WriteBatch batch;
    for (const auto &[fixtureId, seams] : seamTargets()) {
        for (const auto &[vertical, index] : seams) {
            // Looked up per seam, because a selection can mix horizontal and vertical seams, which
            // use different ids. A type outside 11 to 13 gives -1 and writes nothing.
            const int id = seamPidId(type, vertical, false);
            if (id >= 0)
                batch.append(fixtureId, PID(quint16(id), quint16(index)), twoBytes(value));
        }
    }
    handOver(batch.list);
}

void MirelInterface::applyModuleAdjustment(qint32 value, quint16 type, qint32 red, qint32 green, qint32 blue)
{
    // Types 0 to 2 need exactly one of the six pure colours: (255, 0, 0) is red, but (254, 0, 0)
    // matches none and ends the request.
    const int id = modulePidId(type, colourIndex(red, green, blue), false);
    if (id < 0)
        return;
    WriteBatch batch;
    for (const auto &[fixtureId, indices] : moduleTargets())
        for (qint32 index : indices)
            batch.append(fixtureId, PID(quint16(id), quint16(index)), twoBytes(value));
    handOver(batch.list);
}

void MirelInterface::resetAdjustment(qint32 type, qint32 red, qint32 green, qint32 blue)
{
    WriteBatch batch;
    // The range check guarantees that seamPidId finds an id, so its result can be cast below
    // without a test for -1. The colour plays no part for seams.
    if (type >= qint32(Type::SeamLuminance) && type <= qint32(Type::SeamEndLuminance)) {
        for (const auto &[fixtureId, seams] : seamTargets())
            for (const auto &[vertical, index] : seams)
                batch.append(fixtureId, PID(quint16(seamPidId(type, vertical, true)), quint16(index)), twoBytes(0));
    } else {
        const int id = modulePidId(type, colourIndex(red, green, blue), true);
        // Reached for an unknown type, or for types 0 to 2 with a colour that is not one of the
        // six.
        if (id < 0)
            return;
        for (const auto &[fixtureId, indices] : moduleTargets())
            for (qint32 index : indices)
                batch.append(fixtureId, PID(quint16(id), quint16(index)), twoBytes(0));
    }
    handOver(batch.list);
}

void MirelInterface::reset(bool seams)
{
    WriteBatch batch;
    if (seams) {
        // The luminance only; start and end values stay.
        for (const auto &[fixtureId, list] : seamTargets())
            for (const auto &[vertical, index] : list)
                batch.append(fixtureId, PID(seamPid(SeamEdgesHorizontal, SeamEdgesVertical, vertical), quint16(index)),
                             twoBytes(0));
    } else {
        // One write per module to a single reset parameter, instead of one per adjustment type as
        // in resetAdjustment. The targets still follow the adjustment mode.
        for (const auto &[fixtureId, indices] : moduleTargets())
            for (qint32 index : indices)
                batch.append(fixtureId, PID(ModuleReset, quint16(index)), twoBytes(0));
    }
    handOver(batch.list);
}

// Goes to the committed fixtures that have a node address, not just the selected ones, so it also
// reaches cards whose selection has changed since their adjustment.
void MirelInterface::finaliseAdjustment(bool commit)
{
    const QByteArray value = commit ? QByteArray::fromHex("0001") : QByteArray::fromHex("00ff");
    ParameterWriteList list;
    Archive::ConstArrayIterator fixtures = Archive::ConstArrayIterator::committed(FIXTURE_ARRAY_ID);
    while (fixtures.next())
        if (const auto *fixture = fixtures.object().as<Fixture>(); fixture && fixture->nodeAddress != 0)
            list[NodeAddress(fixture->nodeAddress)].emplace_back(PID(StorageTrigger, 0), value);
    handOver(list);
}

void MirelInterface::sendModeParameter(const MirelModeParameterRequest &request)
{
    const PID pid(request.seamSwitch ? SeamModeSwitch : ModuleModeSwitch, 0);
    QByteArray value(2, '\0');
    // The value goes into the first byte and the second stays 0, so 1 is sent as 01 00. twoBytes
    // would give 00 01, so it cannot be used here.
    value[0] = char(request.value);
    ParameterWriteList list;
    Archive::ConstArrayIterator fixtures = Archive::ConstArrayIterator::committed(FIXTURE_ARRAY_ID);
    while (fixtures.next()) {
        const auto *fixture = fixtures.object().as<Fixture>();
        if (!fixture || fixture->nodeAddress == 0)
            continue;
        // An empty set means no filter. Ids in the set that match no committed fixture have no
        // effect.
        if (!request.fixtureIds.empty() && !request.fixtureIds.count(fixtures.id()))
            continue;
        list[NodeAddress(fixture->nodeAddress)].emplace_back(pid, value);
    }
    handOver(list);
}

void MirelInterface::interrupt(bool enable)
{
    // The flag is passed on as it is: true switches the image on, false switches it off.
    setImageEnabled(enable);
}

void MirelInterface::setImageEnabled(bool enabled)
{
    m_imageEnabled = enabled;
    // While the image is off, shapes and marks can change without being drawn, so each shape is
    // flagged for clearing and drawing anew.
    if (enabled) {
        for (auto &entry : m_shapes) {
            entry.second.dirty = true;
            entry.second.clear = true;
        }
    }
    // Also runs when switching off: the flag was stored first, so the state handed to the drawing
    // already says that the image is disabled.
    redrawImage();
}

void MirelInterface::setAdjustmentMode(quint32 mode)
{
    // Without this return, a repeated request for the same mode would clear the image although
    // nothing had changed.
    if (mode == m_adjustmentMode)
        return;
    m_adjustmentMode = mode;
    MirelVideoInterface::instance().clearImage();
    redrawImage();
}

void MirelInterface::onMirelModeStateChange(const MirelModeState *previous, const MirelModeState *current)
{
    // setImageEnabled redraws: switched on, every fixture is drawn afresh.
    if (const std::optional<bool> active = MirelImageRedraw::modeActiveChange(previous, current))
        setImageEnabled(*active);
}

void MirelInterface::redrawImage()
{
    MirelImageRedraw::State state;
    state.imageEnabled = m_imageEnabled;
    state.adjustmentMode = m_adjustmentMode;
    state.cursorPoint = m_cursorPoint;
    state.cursorPitch = m_cursorPitch;
    state.previousPitch = m_previousPitch;
    state.bandActive = m_bandActive;
    state.bandAnchor = m_bandAnchor;
    state.cursorHidden = m_cursorHidden;
    const MirelModeCache &cache = MirelModeCache::instance();
    // Turns a cache entry into the plain marks the drawing takes: numeric flags become bools, and
    // seams and modules are placed by column and row.
    const auto marks = [&cache](quint32 fixtureId) {
        const MirelModeCache::Entry &entry = cache.entry(fixtureId);
        MirelImageRedraw::Marks fixtureMarks;
        fixtureMarks.seams.reserve(entry.seams.size());
        for (const MirelModeCache::SeamInfo &seam : entry.seams) {
            fixtureMarks.seams.push_back(
                {seam.vertical != 0, seam.column, seam.row, seam.selected != 0, seam.highlighted != 0, seam.edge != 0});
        }
        fixtureMarks.modules.reserve(entry.modules.size());
        for (const MirelModeCache::ModuleInfo &module : entry.modules)
            fixtureMarks.modules.push_back({module.column, module.row, module.selected != 0, module.highlighted != 0});
        fixtureMarks.fixtureSelected = entry.fixtureItem.selected != 0;
        fixtureMarks.fixtureHighlighted = entry.fixtureItem.highlighted != 0;
        return fixtureMarks;
    };
    m_imageRedraw.redraw(state, m_shapes, marks, MirelImageRedraw::canvasPixelPitch());
    // The drawing works on a local copy of the state. Only the band anchor and the previous pitch
    // are taken back, so they carry over to the next redraw; changes to other fields of the copy
    // are lost.
    m_bandAnchor = state.bandAnchor;
    m_previousPitch = state.previousPitch;
}

void MirelInterface::clear()
{
    // A project opened right after (a remote open closes and opens at once) must not get this
    // project's unlinks and reads for fixtures of the same ids.
    m_adjacencyGetTimer.stop();
    // Both timers stop before the queues go, so neither stage starts later for the old project.
    // Once the routes are gone, a late reply finds no seam and stores no value. Image flag, cursor
    // and adjustment mode are kept.
    m_adjacencySetTimer.stop();
    m_pendingLinks.clear();
    m_pendingUnlinks.clear();
    m_readRoutes.clear();
    m_seamValues.clear();
    m_linkQueue.clear();
    m_shapes.clear();
}

// --- The shape table ---

void MirelInterface::updateFixtureShape(const Fixture &fixture)
{
    // Without canvas properties or the fixture's template there is no geometry to compute, so an
    // existing entry keeps its old shape and a new one is not made.
    const auto *canvas = Archive::getObject(canvasPropertiesRef).as<CanvasProperties>();
    if (!canvas || !Archive::getObject(FIXTURE_TEMPLATE_ARRAY_ID, fixture.templateId).as<FixtureTemplate>())
        return;
    const GeometryCache &geometry = GeometryCache::instance();
    const QTransform transform = geometry.fixtureTransform(fixture, true);
    const QRectF rect = geometry.fixtureRect(fixture.id());
    auto found = m_shapes.find(fixture.id());
    if (found == m_shapes.end()) {
        MirelFixtureShape shape;
        // Set only when the entry is created; later calls leave it, even if the canvas settings
        // have changed.
        shape.pitch = canvas->interpolated ? canvas->pixelPitch : 1.0;
        found = m_shapes.emplace(fixture.id(), shape).first;
    }
    // The pitch, the band and pointer flags and the segments stay as they are.
    MirelFixtureShape &shape = found->second;
    shape.transform = transform;
    shape.size = rect.size();
    bool invertible = false;
    shape.inverse = transform.inverted(&invertible);
    // A transform that cannot be inverted, such as a scale of zero, gets the identity as its
    // inverse.
    if (!invertible)
        shape.inverse = QTransform();
    // The rectangle starts at the origin because the transform already places the fixture. The
    // outline keeps the rotation, while the bounds are the upright box around it.
    shape.outline = transform.map(QPolygonF(QRectF(QPointF(0, 0), rect.size())));
    shape.bounds = shape.outline.boundingRect();
    shape.dirty = true;
    // Both flags are needed: the fixture may have moved, so its old marks must go as well as new
    // ones be drawn.
    shape.clear = true;
}

void MirelInterface::rebuildShapes()
{
    // Adds or refreshes entries but erases none; entries leave the table through clear or
    // onMirelItemsChanged.
    Archive::ConstArrayIterator fixtures = Archive::ConstArrayIterator::committed(FIXTURE_ARRAY_ID);
    while (fixtures.next())
        if (const auto *fixture = fixtures.object().as<Fixture>())
            updateFixtureShape(*fixture);
}

// Handles modified fixtures only. Entries are made and erased with the fixture's adjustment items
// in onMirelItemsChanged.
void MirelInterface::onFixturesChanged(const Archive::ArrayChange<Fixture> &change)
{
    for (const auto &modified : change.changed)
        updateFixtureShape(*modified.newObject);
}

bool MirelInterface::markShapeDirty(quint32 fixtureId)
{
    const auto found = m_shapes.find(fixtureId);
    if (found == m_shapes.end())
        return false;
    found->second.dirty = true;
    return true;
}

void MirelInterface::onMirelItemsChanged(const Archive::ArrayChange<MirelItems> &change)
{
    // The items object shares its id with its fixture, so that id leads straight to the fixture
    // and to the shape.
    for (const auto &added : change.added)
        if (const auto *fixture = Archive::getObject(FIXTURE_ARRAY_ID, added->id()).as<Fixture>())
            updateFixtureShape(*fixture);
    for (const auto &removed : change.removed)
        m_shapes.erase(removed->id());
    bool marked = false;
    for (const auto &modified : change.changed)
        marked = markShapeDirty(modified.objectId) || marked;
    // Queued, so the redraw runs from the event loop after this change has been handled. The call
    // goes by name, so redrawImage must stay a slot or be invokable.
    if (marked && m_imageEnabled)
        QMetaObject::invokeMethod(this, "redrawImage", Qt::QueuedConnection);
}

void MirelInterface::onLayersChanged(const Archive::ArrayChange<Layer> &change)
{
    for (const auto &modified : change.changed) {
        // Other layer edits do not affect the marks. A visibility change needs the clear flag too,
        // since a hidden layer's marks must disappear.
        if (modified.oldObject->visible == modified.newObject->visible)
            continue;
        for (quint32 fixtureId : modified.newObject->fixtures) {
            const auto found = m_shapes.find(fixtureId);
            if (found != m_shapes.end()) {
                found->second.dirty = true;
                found->second.clear = true;
            }
        }
    }
    QMetaObject::invokeMethod(this, "redrawImage", Qt::QueuedConnection);
}

void MirelInterface::onPresetChanged(const Preset *previous, const Preset *current)
{
    // Shapes are refreshed here only for a change from one position preset to another; if either
    // side has none, nothing is compared.
    if (!previous || !current || !previous->positionPreset || !current->positionPreset)
        return;
    const auto &before = previous->positionPreset->placements();
    const auto &after = current->positionPreset->placements();
    for (const auto &[groupId, placement] : after) {
        const auto old = before.find(groupId);
        // A group that is only in the new preset is skipped, as there is no earlier placement to
        // compare with.
        if (old == before.end())
            continue;
        // Offsets compare fuzzily per coordinate (QPointF), rotations exactly; anchors not at all.
        if (old->second.offset == placement.offset && old->second.rotation == placement.rotation)
            continue;
        const auto *group = Archive::getObject(GROUP_ARRAY_ID, groupId).as<Group>();
        if (!group)
            continue;
        for (const quint32 fixtureId : group->fixtureBitset())
            if (const auto *fixture = Archive::getObject(FIXTURE_ARRAY_ID, fixtureId).as<Fixture>())
                updateFixtureShape(*fixture);
    }
}

// --- Seam link transmission ---

void MirelInterface::onAdjacentFixturesChanged(const MirelAdjacentFixtures *previous,
                                               const MirelAdjacentFixtures *current)
{
    if (!current)
        return;
    // Static so that the references below can bind to a list that outlives the expression, without
    // copying the lists.
    static const std::vector<qint32> none;
    const std::vector<qint32> &previousLinks = previous ? previous->linkItems : none;
    const std::vector<qint32> &previousUnlinks = previous ? previous->unlinkItems : none;
    // A running timer is not restarted: the first change of a burst fixes the moment.
    if (!current->linkItems.empty() && current->linkItems != previousLinks) {
        // The list holds pairs one after another: {5, 9, 7, 8} gives (5, 9) and (7, 8). With an
        // odd count the last item has no partner and is ignored.
        for (size_t k = 0; k + 1 < current->linkItems.size(); k += 2)
            m_pendingLinks.emplace_back(quint64(current->linkItems[k]), quint64(current->linkItems[k + 1]));
        if (!m_adjacencyGetTimer.isActive())
            m_adjacencyGetTimer.start(AdjacencyGetMs);
    }
    if (!current->unlinkItems.empty() && current->unlinkItems != previousUnlinks) {
        for (qint32 id : current->unlinkItems)
            m_pendingUnlinks.push_back(quint64(id));
        if (!m_adjacencyGetTimer.isActive())
            m_adjacencyGetTimer.start(AdjacencyGetMs);
    }
}

// Sorts the pending seams by fixture and sends them off. Links are read first and need the second
// stage, so their pairs move to m_linkQueue; unlinks need no old value and are finished here.
void MirelInterface::onAdjacencyGetTimerTimeout()
{
    if (m_pendingLinks.empty() && m_pendingUnlinks.empty())
        return;
    if (!m_pendingLinks.empty()) {
        Grouping grouping;
        for (const SeamPair &pair : m_pendingLinks) {
            grouping[quint32(MirelModeCache::fixtureOfItemId(qint32(pair.first)))].push_back(pair.first);
            grouping[quint32(MirelModeCache::fixtureOfItemId(qint32(pair.second)))].push_back(pair.second);
            m_linkQueue.push_back(pair);
        }
        requestSeamValues(grouping, false);
    }
    if (!m_pendingUnlinks.empty()) {
        Grouping grouping;
        for (quint64 seam : m_pendingUnlinks)
            grouping[quint32(MirelModeCache::fixtureOfItemId(qint32(seam)))].push_back(seam);
        requestSeamValues(grouping, true);
    }
    m_pendingLinks.clear();
    m_pendingUnlinks.clear();
}

void MirelInterface::requestSeamValues(const Grouping &grouping, bool write)
{
    const MirelModeCache &cache = MirelModeCache::instance();
    PanelParameterHooks &hooks = PanelParameterHooks::instance();
    DoneList done;
    for (const auto &[fixtureId, seams] : grouping) {
        const auto *fixture = Archive::getObject(FIXTURE_ARRAY_ID, fixtureId).as<Fixture>();
        if (!fixture)
            continue;
        const quint64 node = fixture->nodeAddress;
        for (quint64 seamId : seams) {
            if (!cache.hasSeam(qint32(seamId)))
                continue;
            const MirelModeCache::SeamInfo &seam = cache.seam(qint32(seamId));
            const quint16 instance = quint16(seam.index);
            // The unlinked value does not depend on what the card holds, so it is written without
            // a read and the seam counts as done at once.
            if (write) {
                hooks.writePanelParameter({node},
                                          PID(seamPid(SeamLinkHorizontal, SeamLinkVertical, seam.vertical), instance),
                                          twoBytes(Unlinked), false);
                done.emplace_back(fixtureId, qint32(seamId));
                continue;
            }
            // Three reads per seam: luminance, start and end. onAdjacencySetTimerTimeout takes a
            // complete set of three as the sign that start and end can be averaged.
            std::set<PID> pids;
            for (const quint16 id : {seamPid(SeamEdgesHorizontal, SeamEdgesVertical, seam.vertical),
                                     seamPid(600, 602, seam.vertical), seamPid(601, 603, seam.vertical)}) {
                pids.insert(PID(id, instance));
                // The key packs the id into the upper 16 bits and the instance into the lower
                // ones: id 510 with instance 3 is 0x01FE0003. The route is stored before the read
                // is requested, so it is there whenever the reply arrives.
                m_readRoutes[{node, quint32(id) << 16 | instance}] = seamId;
            }
            hooks.readPanelParameters(node, pids, m_readCallback);
        }
    }
    if (!done.empty())
        markLinksTransmitted(done);
}

void MirelInterface::readTrampoline(void *context, quint64 nodeAddress, quint32 packedPid, quint32 status)
{
    static_cast<MirelInterface *>(context)->onParameterRead(nodeAddress, packedPid, status);
}

// The reply only tells which parameter arrived; its value is fetched from the Panel object that
// the topology assigns to the node. A failed read is ignored and does not start the second timer.
void MirelInterface::onParameterRead(quint64 nodeAddress, quint32 packedPid, quint32 status)
{
    if (status != 0 || !m_topology)
        return;
    const quint32 panelId = m_topology->panelIdForNode(nodeAddress);
    const auto *panel = Archive::getObject(PANEL_ARRAY_ID, panelId).as<Panel>();
    if (!panel)
        return;
    const auto route = m_readRoutes.find({nodeAddress, packedPid});
    if (route != m_readRoutes.end()) {
        // The bytes are joined as unsigned before the sign is applied: FF 38 becomes 0xFF38, which
        // is -200.
        const QByteArray value = panel->parameterValue(PID(quint16(packedPid >> 16), quint16(packedPid)), false);
        // A value too short for a seam value makes no entry; the pair is counted done without it.
        if (value.size() >= 2)
            m_seamValues[route->second][quint16(packedPid >> 16)] =
                qint16(quint16(quint8(value[0])) << 8 | quint8(value[1]));
    }
    // The first successful reply fixes the moment; later ones do not push it back. Replies have
    // AdjacencySetMs from then to be included in the averages.
    if (!m_adjacencySetTimer.isActive())
        m_adjacencySetTimer.start(AdjacencySetMs);
}

void MirelInterface::onAdjacencySetTimerTimeout()
{
    const MirelModeCache &cache = MirelModeCache::instance();
    ParameterWriteList list;
    DoneList done;
    for (const auto &[a, b] : m_linkQueue) {
        // A pair whose seam or fixture has gone in the meantime is dropped without being counted
        // as done.
        if (!cache.hasSeam(qint32(a)) || !cache.hasSeam(qint32(b)))
            continue;
        const quint32 fixtureA = quint32(MirelModeCache::fixtureOfItemId(qint32(a)));
        const quint32 fixtureB = quint32(MirelModeCache::fixtureOfItemId(qint32(b)));
        if (!Archive::getObject(FIXTURE_ARRAY_ID, fixtureA).as<Fixture>() ||
            !Archive::getObject(FIXTURE_ARRAY_ID, fixtureB).as<Fixture>())
            continue;
        const auto valuesA = m_seamValues.find(a);
        const auto valuesB = m_seamValues.find(b);
        if (valuesA != m_seamValues.end() && valuesB != m_seamValues.end()) {
            // The orientation of the first seam selects the ids for both, as the two are averaged
            // parameter by parameter.
            const bool vertical = cache.seam(qint32(a)).vertical;
            // With all three values on both sides, start and end are averaged separately into 608
            // and 609, or 610 and 611 when vertical. If one is missing, only the luminance is
            // averaged, into the link parameter.
            if (valuesA->second.size() == 3 && valuesB->second.size() == 3) {
                equalise(seamPid(600, 602, vertical), seamPid(608, 610, vertical), a, b, list);
                equalise(seamPid(601, 603, vertical), seamPid(609, 611, vertical), a, b, list);
            } else {
                equalise(seamPid(SeamEdgesHorizontal, SeamEdgesVertical, vertical),
                         seamPid(SeamLinkHorizontal, SeamLinkVertical, vertical), a, b, list);
            }
            // Used values are dropped so that a later link of the same seam works with fresh
            // reads. Another queued pair with this seam finds no values and is counted done
            // without a write.
            m_seamValues.erase(a);
            m_seamValues.erase(b);
        }
        done.emplace_back(fixtureA, qint32(a));
        done.emplace_back(fixtureB, qint32(b));
    }
    m_linkQueue.clear();
    handOver(list);
    if (!done.empty())
        markLinksTransmitted(done);
}

void MirelInterface::equalise(quint16 readId, quint16 writeId, quint64 a, quint64 b, ParameterWriteList &list)
{
    auto valueOf = [&](quint64 seam) -> qint32 {
        // A missing value is recorded as 0.
        return m_seamValues[seam][readId];
    };
    const qint32 valueA = valueOf(a);
    const qint32 valueB = valueOf(b);
    const MirelModeCache &cache = MirelModeCache::instance();
    // The partner seam's id is in the upper 32 bits of the result, and a negative result means
    // none. The pair is written only if the cache still names b as the partner of a; b is masked
    // because a negative id was sign-extended when it was widened.
    const qint64 continuing = cache.adjacentSeam(qint32(a));
    if (continuing < 0 || quint64(continuing) >> 32 != (b & 0xFFFFFFFFu))
        return;
    // Halved toward zero.
    const QByteArray value = twoBytes((valueA + valueB) / 2);
    // Both seams get the same value, each under its own index and on its own fixture's node.
    for (const quint64 seam : {a, b}) {
        const quint32 fixtureId = quint32(MirelModeCache::fixtureOfItemId(qint32(seam)));
        const auto *fixture = Archive::getObject(FIXTURE_ARRAY_ID, fixtureId).as<Fixture>();
        if (fixture)
            list[NodeAddress(fixture->nodeAddress)].emplace_back(PID(writeId, quint16(cache.seam(qint32(seam)).index)),
                                                                 value);
    }
}

void MirelInterface::markLinksTransmitted(const DoneList &done)
{
    try {
        Archive::EditTransaction transaction;
        auto *adjacent = Archive::editObject(mirelAdjacentFixturesRef).as<MirelAdjacentFixtures>();
        if (!adjacent)
            return;
        // The changes are made on a copy, which replaces the stored map in one step before the
        // commit.
        std::map<quint32, std::vector<qint32>> pending = adjacent->pendingTransmission;
        for (const auto &[fixtureId, seamId] : done) {
            const auto found = pending.find(fixtureId);
            // No entry means nothing is outstanding for this fixture, for example because an
            // earlier item of this loop emptied and erased it.
            if (found == pending.end())
                continue;
            std::vector<qint32> &list = found->second;
            const auto item = std::find(list.begin(), list.end(), seamId);
            if (item != list.end())
                list.erase(item);
            if (list.empty())
                pending.erase(found);
        }
        adjacent->pendingTransmission = std::move(pending);
        // Counts each item passed in, including one that was not found in the pending lists.
        adjacent->parametersSent += quint32(done.size());
        transaction.commit();
    } catch (const Archive::archive_exception &) {
        // The transmission check writes the outstanding count off or computes again.
    }
}
