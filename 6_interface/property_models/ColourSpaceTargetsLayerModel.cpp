/*
 * Keeps the state that the chart layers share: the stack lock, the saved video mode and the
 * published error bars. Project and stacking changes end in setStackLocked, which alone changes
 * the lock and announces it. Presses reach setTestPattern from outside this class's own press
 * handling, and it writes the video mode in a transaction of its own. Call refresh when a project
 * opens, since setTestPattern shows no primary until a SpectrelState has been taken.
 */
#include "property_models/ColourSpaceTargetsLayerModel.h"

#include "property_models/ColourSpaceSelection.h"
#include "property_models/CommittedObject.h"

#include "vortan_core/Log.h"
#include "zentavo_objects/Chromaticities.h"
#include "zentavo_objects/SpectrelState.h"
#include "zentavo_objects/StackingMemberState.h"
#include "zentavo_objects/StackingProperties.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"

#include <algorithm>

namespace {

QPen cosmeticPen(const QColor &colour)
{
    // A cosmetic pen keeps its width on screen whatever the chart's zoom, which matters because
    // the chart's coordinates are small fractions.
    QPen pen(QBrush(colour), 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    pen.setCosmetic(true);
    return pen;
}

bool sameBars(const std::vector<QLineF> &a, const std::vector<QLineF> &b)
{
    // The sizes are compared first because this form of std::equal reads as many elements from b
    // as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const QLineF &x, const QLineF &y) {
               return ColourSpaceSelection::samePoint(x.p1(), y.p1()) &&
                   ColourSpaceSelection::samePoint(x.p2(), y.p2());
           });
}

} // namespace

ColourSpaceTargetsLayerModel::ColourSpaceTargetsLayerModel(StackGroup group, QObject *parent)
    : ColourTargetsLayerModel(parent),
      m_group(group),
      m_disabledPen(cosmeticPen(Qt::darkGray)),
      m_brushes{QBrush(QColor(255, 128, 128, 192)), QBrush(QColor(128, 255, 128, 192)),
                QBrush(QColor(128, 128, 255, 192)), QBrush(QColor(255, 255, 255, 192))}
{
    // The default brush and pen belong to the base class, so they are assigned here and not in the
    // initialiser list.
    m_defaultBrush = QBrush(QColor(255, 255, 255, 128));
    m_defaultPen = cosmeticPen(Qt::white);
}

bool ColourSpaceTargetsLayerModel::moveTarget(size_t index, const QPointF &xy)
{
    return isMovable(index) && applyTargetMove(index, xy);
}

void ColourSpaceTargetsLayerModel::setTargetPressed(size_t index, bool pressed)
{
    if (pressed && !isMovable(index))
        emit disabledTargetClicked(index);
    onTargetPressed(index, pressed);
}

QPen ColourSpaceTargetsLayerModel::pen(size_t index) const
{
    return isMovable(index) ? m_defaultPen : m_disabledPen;
}

// The lock holds for all targets alike, so the index is unused. An override that disables single
// targets also governs moveTarget, setTargetPressed and pen, but not setTestPattern, which looks
// at the lock itself.
bool ColourSpaceTargetsLayerModel::isMovable(size_t) const
{
    return !m_locked;
}

void ColourSpaceTargetsLayerModel::refresh()
{
    Archive::ConstObjectPtr state = PropertyModels::committedObject(spectrelStateRef);
    m_spectrelState = state.as<SpectrelState>() ? std::move(state) : Archive::ConstObjectPtr();
    refreshStackLock();
}

void ColourSpaceTargetsLayerModel::reset()
{
    restoreSavedMode();
    m_spectrelState = Archive::ConstObjectPtr();
    // Unlocking comes last because it may emit targetDataChanged, whose listeners then find the
    // saved mode and the SpectrelState already gone.
    setStackLocked(false);
}

// In momentary mode, if the outputs show a frame with the pattern disabled, pressing red saves
// (frame, false) and writes (Red, true). Pressing green before the release writes (Green, true)
// and leaves the saved pair alone. The release then writes (frame, false). Sticky mode saves
// nothing, so its release finds nothing to restore.
void ColourSpaceTargetsLayerModel::setTestPattern(TestPatternType type)
{
    if (type == TestPatternType(0)) {
        // The release puts back what the press saved, whatever happened in between.
        restoreSavedMode();
        return;
    }
    const auto *state = m_spectrelState.as<SpectrelState>();
    if (m_locked || !state || state->showTargetOnDrag == SpectrelState::ShowTargetOnDrag::Off)
        return;
    if (state->showTargetOnDrag == SpectrelState::ShowTargetOnDrag::Momentary && !m_savedMode) {
        const Archive::ConstObjectPtr holder = PropertyModels::committedObject(videoModeStateRef);
        const auto *mode = holder.as<VideoModeState>();
        // Without a mode to save, the release could not put anything back, so the press shows
        // nothing.
        if (!mode)
            return;
        m_savedMode = VideoMode(mode->stillImage, mode->testPatternEnabled);
    }
    writeVideoMode(VideoMode(type, true));
}

void ColourSpaceTargetsLayerModel::restoreSavedMode()
{
    if (!m_savedMode)
        return;
    // The mode is copied and the member cleared before the write, so a failed write is not tried
    // again by a later release or by reset.
    const VideoMode saved = *m_savedMode;
    m_savedMode.reset();
    writeVideoMode(saved);
}

void ColourSpaceTargetsLayerModel::writeVideoMode(const VideoMode &mode)
{
    const auto edit = [&mode] {
        auto *state = Archive::editObject(videoModeStateRef).as<VideoModeState>();
        // Throwing, and not just returning, sends a missing or foreign object down the same path
        // as other archive failures, where it is logged.
        if (!state)
            throw Archive::archive_exception(Archive::FindError, Archive::CURRENT_DATABASE, videoModeStateRef.arrayId,
                                             videoModeStateRef.objectId);
        state->stillImage = mode.first;
        state->setMode(mode.second);
        return true;
    };
    const auto failed = [](const Archive::archive_exception &failure) {
        logMessage(LogPriorities::Warning, "The primary preview could not be written: %s", failure.what());
    };
    Archive::runEditTransaction(edit, failed);
}

void ColourSpaceTargetsLayerModel::setStackLocked(bool locked)
{
    if (locked == m_locked)
        return;
    m_locked = locked;
    emit targetDataChanged();
}

// The changed half comes from the signal and the other half from the committed project. A new
// object that is empty or of another class gives null, which unlocks the layer.
void ColourSpaceTargetsLayerModel::onStackingPropertiesChanged(const Archive::ObjectChangeSignal &change)
{
    const Archive::ConstObjectPtr member = PropertyModels::committedObject(stackingMemberStateRef);
    setStackLocked(followsLeader(change.newObject.as<StackingProperties>(), member.as<StackingMemberState>()));
}

void ColourSpaceTargetsLayerModel::onStackingMemberStateChanged(const Archive::ObjectChangeSignal &change)
{
    const Archive::ConstObjectPtr properties = PropertyModels::committedObject(stackingPropertiesRef);
    setStackLocked(followsLeader(properties.as<StackingProperties>(), change.newObject.as<StackingMemberState>()));
}

void ColourSpaceTargetsLayerModel::refreshStackLock()
{
    const Archive::ConstObjectPtr properties = PropertyModels::committedObject(stackingPropertiesRef);
    const Archive::ConstObjectPtr member = PropertyModels::committedObject(stackingMemberStateRef);
    setStackLocked(followsLeader(properties.as<StackingProperties>(), member.as<StackingMemberState>()));
}

bool ColourSpaceTargetsLayerModel::followsLeader(const StackingProperties *properties,
                                                 const StackingMemberState *member) const
{
    return properties && properties->mode == StackingMode::Member && member && member->hasStackGroup(int(m_group));
}

void ColourSpaceTargetsLayerModel::setSpectrelState(const Archive::ObjectChangeSignal &change)
{
    m_spectrelState = change.newObject.as<SpectrelState>() ? change.newObject : Archive::ConstObjectPtr();
}

// The comparison is with the bars last published, not last computed, so small drifts add up until
// they exceed the tolerance and are announced.
void ColourSpaceTargetsLayerModel::refreshErrorBars()
{
    std::vector<QLineF> bars = errorBars();
    if (sameBars(bars, m_errorBars))
        return;
    m_errorBars = std::move(bars);
    emit errorBarsChanged();
}

std::optional<QLineF> ColourSpaceTargetsLayerModel::errorBar(const Chromaticities &chromaticities)
{
    const QPointF white = chromaticities.white();
    const QPointF inside = chromaticities.whitePointInside();
    // Comparing by tolerance keeps rounding in the computed inside point from producing a bar of
    // almost no length.
    if (ColourSpaceSelection::samePoint(white, inside))
        return std::nullopt;
    return QLineF(white, inside);
}
