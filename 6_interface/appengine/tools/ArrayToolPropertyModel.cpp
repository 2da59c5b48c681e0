/*
 * Keeps the editable settings of a fixture array and the actions that go with them, and announces
 * changes through emitValue() so that views can follow. Edits come in through setValue() as
 * absolute values or through stepValue() as increments. Some values depend on others: the width
 * and the fixture size determine a natural radius, which the radius can snap to, and the counts
 * and the shape determine whether the capacity suffices. Dependent fields are generally updated
 * before the announcement, because listeners may read other properties while handling it. Canvas
 * and template data come from the project archive, and a failing read is caught here.
 */
#include "appengine/tools/ArrayToolPropertyModel.h"

#include "command_helpers/CapacityChecks.h"
#include "command_helpers/GeometryCache.h"
#include "command_helpers/ProjectTemplates.h"
#include "platform_definitions/PlatformDefinition.h"
#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/IconFiles.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QIcon>
#include <QState>
#include <QStateMachine>

#include <cmath>
#include <limits>

namespace {

// Marks a count as having no value, which value() reports as an empty QVariant. It is the largest
// signed 32-bit number, so the signed pending count can hold it too.
constexpr quint32 Unset = 0x7FFFFFFF;

// Rows are found by the numeric value of ArrayTopology, so their order must match that enum.
struct TopologyRow
{
    // Kept untranslated, so that retranslate() can look the text up again for the language in use.
    const char *text;
    const char *icon;
};

// Text (translated in the model's context) and icon of each wiring order, by value.
const TopologyRow topologyRows[25] = {
    {QT_TRANSLATE_NOOP("ArrayToolPropertyModel", "No Topology"), ":/icons/topology_none_32x32.png"},
    {QT_TRANSLATE_NOOP("ArrayToolPropertyModel", "LTR TTB Row Topology"), ":/icons/topology_row_ltr_ttb_32x32.png"},
    {QT_TRANSLATE_NOOP("ArrayToolPropertyModel", "RTL TTB Row Topology"), ":/icons/topology_row_rtl_ttb_32x32.png"},
    {QT_TRANSLATE_NOOP("ArrayToolPropertyModel", "LTR BTT Row Topology"), ":/icons/topology_row_ltr_btt_32x32.png"},
    {QT_TRANSLATE_NOOP("ArrayToolPropertyModel", "RTL BTT Row Topology"), ":/icons/topology_row_rtl_btt_32x32.png"},
    {QT_TRANSLATE_NOOP("ArrayToolPropertyModel", "TTB LTR Column Topology"), ":/icons/topology_col_ttb_ltr_32x32.png"},
    {QT_TRANSLATE_NOOP("ArrayToolPropertyModel", "TTB RTL Column Topology"), ":/icons/topology_col_ttb_rtl_32x32.png"},
    {QT_TRANSLATE_NOOP("ArrayToolPropertyModel", "BTT LTR Column Topology"), ":/icons/topology_col_btt_ltr_32x32.png"},
    {QT_TRANSLATE_NOOP("ArrayToolPropertyModel", "BTT RTL Column Topology"), ":/icons/topology_col_btt_rtl_32x32.png"},
    {QT_TRANSLATE_NOOP("ArrayToolPropertyModel", "LTR TTB Snake Topology"), ":/icons/topology_snake_ltr_ttb_32x32.png"},
    {QT_TRANSLATE_NOOP("ArrayToolPropertyModel", "RTL TTB Snake Topology"), ":/icons/topology_snake_rtl_ttb_32x32.png"},
    {QT_TRANSLATE_NOOP("ArrayToolPropertyModel", "LTR BTT Snake Topology"), ":/icons/topology_snake_ltr_btt_32x32.png"},
    {QT_TRANSLATE_NOOP("ArrayToolPropertyModel", "RTL BTT Snake Topology"), ":/icons/topology_snake_rtl_btt_32x32.png"},
    {QT_TRANSLATE_NOOP("ArrayToolPropertyModel", "TTB LTR Snake Topology"), ":/icons/topology_snake_ttb_ltr_32x32.png"},
    {QT_TRANSLATE_NOOP("ArrayToolPropertyModel", "TTB RTL Snake Topology"), ":/icons/topology_snake_ttb_rtl_32x32.png"},
    {QT_TRANSLATE_NOOP("ArrayToolPropertyModel", "BTT LTR Snake Topology"), ":/icons/topology_snake_btt_ltr_32x32.png"},
    {QT_TRANSLATE_NOOP("ArrayToolPropertyModel", "BTT RTL Snake Topology"), ":/icons/topology_snake_btt_rtl_32x32.png"},
    {QT_TRANSLATE_NOOP("ArrayToolPropertyModel", "No Circle Topology"), ":/icons/topology_circle_none_32x32.png"},
    {QT_TRANSLATE_NOOP("ArrayToolPropertyModel", "Clockwise Topology"), ":/icons/topology_circle_clockwise_32x32.png"},
    {QT_TRANSLATE_NOOP("ArrayToolPropertyModel", "Anticlockwise Topology"),
     ":/icons/topology_circle_anticlockwise_32x32.png"},
    {QT_TRANSLATE_NOOP("ArrayToolPropertyModel", "No Radial Topology"), ":/icons/topology_radial_none_32x32.png"},
    {QT_TRANSLATE_NOOP("ArrayToolPropertyModel", "Inward Topology"), ":/icons/topology_radial_in_clockwise_32x32.png"},
    {QT_TRANSLATE_NOOP("ArrayToolPropertyModel", "Outward Topology"),
     ":/icons/topology_radial_out_clockwise_32x32.png"},
    {QT_TRANSLATE_NOOP("ArrayToolPropertyModel", "Clockwise Topology"),
     ":/icons/topology_radial_clockwise_in_32x32.png"},
    {QT_TRANSLATE_NOOP("ArrayToolPropertyModel", "Anticlockwise Topology"),
     ":/icons/topology_radial_anticlockwise_in_32x32.png"},
};

// A checkable action bound to a state: checked exactly while the state is active; checking it by
// hand posts the event that moves the machine into the state.
class ShapeAction : public QAction
{
public:
    // Without a state the action is a plain one that follows no machine.
    ShapeAction(QState *state, QEvent::Type checkedEvent, QObject *parent) : QAction(parent)
    {
        if (!state)
            return;
        connect(state, &QState::entered, this, [this] { setChecked(true); });
        connect(state, &QState::exited, this, [this] { setChecked(false); });
        // The triggered signal comes from activating the action, not from setChecked(), so
        // entering the state does not post the event again. The machine takes ownership of the
        // posted event.
        connect(this, &QAction::triggered, this, [state, checkedEvent](bool checked) {
            if (checked && checkedEvent != QEvent::None && state->machine())
                state->machine()->postEvent(new QEvent(checkedEvent));
        });
    }
};

} // namespace

// The actions must exist before retranslate() runs, because it writes their texts through the
// stored pointers.
ArrayToolPropertyModel::ArrayToolPropertyModel(const ArrayShapeStates &states) : AbstractPropertyModel(nullptr)
{
    qRegisterMetaType<ArrayTopology>("ArrayTopology");
    qRegisterMetaType<FixTemplateKey>("FixTemplateKey");
    createActions(states);
    retranslate();
}

void ArrayToolPropertyModel::createActions(const ArrayShapeStates &states)
{
    m_commitAction =
        new QAction(iconFromFiles({QStringLiteral(":/icons/done_16x16.png"), QStringLiteral(":/icons/done_22x22.png")}),
                    QString(), this);
    m_commitAction->setEnabled(false);
    m_commitAction->setVisible(false);
    m_discardAction = new QAction(
        iconFromFiles({QStringLiteral(":/icons/cancel_16x16.png"), QStringLiteral(":/icons/cancel_22x22.png")}),
        QString(), this);
    m_discardAction->setEnabled(false);
    m_discardAction->setVisible(false);

    // Builds the action for one shape; a null shape state yields an action without an observer.
    // Only the grid action starts checked.
    const auto shapeAction = [this](QState *shapeState, QEvent::Type event, bool checked) {
        // An observer state: the shape states are parallel, so it is entered and left with its parent.
        QState *observer = shapeState ? new QState(shapeState) : nullptr;
        QAction *action = new ShapeAction(observer, event, this);
        action->setCheckable(true);
        action->setChecked(checked);
        action->setEnabled(false);
        return action;
    };
    m_gridShapeAction = shapeAction(states.grid, states.gridEvent, true);
    m_circleShapeAction = shapeAction(states.circle, states.circleEvent, false);
    m_radialShapeAction = shapeAction(states.radial, states.radialEvent, false);

    // One handler serves all three groups: it takes the signal to emit as a member pointer and
    // reads the chosen order from the data that addTopologyAction() stored in the action.
    const auto group = [this](void (ArrayToolPropertyModel::*signal)(ArrayTopology)) {
        auto *actionGroup = new QActionGroup(this);
        actionGroup->setExclusive(true);
        connect(actionGroup, &QActionGroup::triggered, this,
                [this, signal](QAction *action) { emit(this->*signal)(action->data().value<ArrayTopology>()); });
        return actionGroup;
    };
    m_gridGroup = group(&ArrayToolPropertyModel::gridTopologyChanged);
    m_circleGroup = group(&ArrayToolPropertyModel::circleTopologyChanged);
    m_radialGroup = group(&ArrayToolPropertyModel::radialTopologyChanged);

    for (int value = 0; value < 25; ++value) {
        // Values 0 to 16 are grid orders, 17 to 19 circle orders and 20 to 24 radial orders.
        // Separate exclusive groups let each shape keep its own checked order.
        QActionGroup *actionGroup = value <= 16 ? m_gridGroup : value <= 19 ? m_circleGroup : m_radialGroup;
        addTopologyAction(QString::fromLatin1(topologyRows[value].icon), ArrayTopology(value), actionGroup);
    }
}

// The text stays empty until retranslate() fills it in through the map entry made here.
void ArrayToolPropertyModel::addTopologyAction(const QString &iconPath, ArrayTopology topology, QActionGroup *group)
{
    auto *action = new QAction(QIcon(iconPath), QString(), this);
    action->setData(QVariant::fromValue(topology));
    action->setCheckable(true);
    action->setChecked(false);
    group->addAction(action);
    m_topologyActions[topology] = action;
}

// Can be called repeatedly, as it only overwrites texts and leaves the checked and enabled states
// alone.
void ArrayToolPropertyModel::retranslate()
{
    const auto texts = [](QAction *action, const QString &text, const QString &toolTip, const QString &statusTip) {
        action->setText(text);
        action->setToolTip(toolTip);
        action->setStatusTip(statusTip);
    };
    texts(m_commitAction, tr("Commit Array"), tr("Commit Array"), tr("Commit the array of fixtures"));
    texts(m_discardAction, tr("Discard Array"), tr("Discard Array"), tr("Discard the array of fixtures"));
    texts(m_gridShapeAction, tr("Grid"), tr("Draw rectangular array of fixtures"),
          tr("Draw rectangular array of fixtures"));
    texts(m_circleShapeAction, tr("Circle"), tr("Draw ring of fixtures"), tr("Draw ring of fixtures"));
    texts(m_radialShapeAction, tr("Radial"), tr("Draw radial spokes of fixtures"),
          tr("Draw radial spokes of fixtures"));
    for (auto &[topology, action] : m_topologyActions)
        action->setText(tr(topologyRows[size_t(topology)].text));
}

// Properties without a value, and unknown ones, give an empty QVariant. For counts the mark is
// Unset, for the floating-point properties it is infinity.
QVariant ArrayToolPropertyModel::value(int property) const
{
    switch (property) {
    case CanvasSize:
        return m_canvasSize;
    case UnitScale:
        return m_unitScale;
    case Width:
    case Height: {
        const quint32 count = property == Width ? m_width : m_height;
        return count == Unset ? QVariant() : QVariant(uint(count));
    }
    case TemplateKey:
        return QVariant::fromValue(m_fixtureTemplate);
    case FixtureSize:
        return m_fixtureSize;
    case FixtureOffset:
        return m_fixtureOffset;
    case GroupFixtures:
        return m_groupFixtures;
    case CapacityAvailable:
        return m_capacityAvailable;
    case PendingFixtureCount:
        return m_pendingFixtureCount == int(Unset) ? QVariant() : QVariant(m_pendingFixtureCount);
    default:
        break;
    }
    // Relies on the enum keeping the floating-point properties together from HSpace to Radius; a
    // property of another type placed between them would be read from the wrong storage.
    if (property >= HSpace && property <= Radius) {
        const double number = stored(property);
        return number == std::numeric_limits<double>::infinity() ? QVariant() : QVariant(number);
    }
    return QVariant();
}

// Both bounds are exclusive: with a natural radius of 100, 100.5 is near but 101 is not. A natural
// radius of 0 is near to nothing, so no snapping happens then.
bool ArrayToolPropertyModel::nearNaturalRadius(double radius) const
{
    return radius > 0.99 * m_naturalRadius && radius < 1.01 * m_naturalRadius;
}

// Returns true when the stored value changed and false when it was equal or the property cannot be
// set here. The template key, for example, has its own setter.
bool ArrayToolPropertyModel::setValue(int property, const QVariant &value)
{
    switch (property) {
    case Width:
    case Height: {
        const quint32 count = value.toUInt();
        quint32 &target = property == Width ? m_width : m_height;
        if (count == target)
            return false;
        target = count;
        // The natural radius is current when Width is announced: the panels mark it on their
        // radius sliders.
        if (property == Width)
            updateNaturalRadius();
        emitValue(property);
        if (property == Width) {
            // A grid always takes over the natural radius. A circle or radial array does so only
            // if its stored radius lies within one percent of the newly computed one, so a clearly
            // different radius survives a change of width.
            if (m_shape == 0 || ((m_shape == 1 || m_shape == 2) && nearNaturalRadius(stored(Radius)))) {
                stored(Radius) = m_naturalRadius;
                emitValue(Radius);
            }
        }
        // May call setValue() again for CapacityAvailable. That branch does not come back to
        // updateCapacity(), so the recursion ends there.
        updateCapacity();
        return true;
    }
    // Snaps to the natural radius: if that is 100, an input of 100.5 is stored as 100. The value
    // is announced even when nothing changed, so that a control still showing 100.5 is put back to
    // 100.
    case Radius: {
        double radius = value.toDouble();
        if (nearNaturalRadius(radius))
            radius = m_naturalRadius;
        if (radius == stored(Radius)) {
            emitValue(Radius);
            return false;
        }
        stored(Radius) = radius;
        emitValue(Radius);
        return true;
    }
    case GroupFixtures:
    case CapacityAvailable: {
        bool &target = property == GroupFixtures ? m_groupFixtures : m_capacityAvailable;
        const bool flag = value.toBool();
        if (flag == target)
            return false;
        target = flag;
        emitValue(property);
        return true;
    }
    case PendingFixtureCount: {
        const int count = value.toInt();
        if (count == m_pendingFixtureCount)
            return false;
        m_pendingFixtureCount = count;
        emitValue(property);
        updateCapacity();
        return true;
    }
    default:
        break;
    }
    // Radius is handled above because of its snapping, so this range ends at YPosition.
    if (property >= HSpace && property <= YPosition) {
        const double number = value.toDouble();
        if (number == stored(property))
            return false;
        stored(property) = number;
        emitValue(property);
        return true;
    }
    return false;
}

// Steps of lengths are multiplied by the unit scale, so one step is one canvas unit; steps of
// rotations are whole degrees and are not scaled.
bool ArrayToolPropertyModel::stepValue(int property, const QVariant &steps)
{
    const double count = steps.toDouble();
    switch (property) {
    case HSpace:
    case VSpace: {
        const double candidate = count * m_unitScale + stored(property);
        const double fixtureExtent = property == HSpace ? m_fixtureSize.width() : m_fixtureSize.height();
        // The spacing may go negative, but by no more than the fixture's own extent: with a width
        // of 20 and a unit scale of 1, a step from -20 to -21 is refused.
        if (candidate < -fixtureExtent)
            return false;
        stored(property) = candidate;
        emitValue(property);
        return true;
    }
    case FixtureRotation:
    case GridRotation: {
        // Wraps in the direction of the step: 180 plus 1 gives 181, stored as -179, and -179 minus
        // 1 gives -180, stored as 180. At most one full turn is corrected per call.
        double candidate = count + stored(property);
        if (candidate > 180.0 && count > 0.0)
            candidate -= 360.0;
        else if (candidate < -179.0 && count < 0.0)
            candidate += 360.0;
        stored(property) = candidate;
        emitValue(property);
        return true;
    }
    case XOrigin:
    case YOrigin:
    case XPosition:
    case YPosition:
        if (count == 0.0)
            return false;
        return setValue(property, count * m_unitScale + stored(property));
    case Radius: {
        const double candidate = count * m_unitScale + stored(Radius);
        if (candidate > 1.01 * m_naturalRadius || candidate < 0.99 * m_naturalRadius)
            stored(Radius) = candidate;
        emitValue(Radius);
        return true;
    }
    default:
        return false;
    }
}

// Only the two rotations depend on the platform: support level 0 hides them, level 1 shows them
// with a warning, and any other level shows them normally.
AbstractPropertyModel::Flags ArrayToolPropertyModel::flags(int property) const
{
    if (property == FixtureRotation || property == GridRotation) {
        switch (m_rotationSupport) {
        case 0:
            return Flags(Enabled);
        case 1:
            return Flags(Enabled | Visible | Warning);
        default:
            break;
        }
    }
    return Flags(Enabled | Visible);
}

QAction *ArrayToolPropertyModel::action(int id)
{
    // The low eight bits select the kind of action and the bits above carry the wiring order, so
    // TopologyAction with 18 shifted left by 8 returns the action for order 18, the clockwise
    // circle.
    switch (id & 0xFF) {
    case CommitAction:
        return m_commitAction;
    case DiscardAction:
        return m_discardAction;
    case GridShapeAction:
        return m_gridShapeAction;
    case CircleShapeAction:
        return m_circleShapeAction;
    case RadialShapeAction:
        return m_radialShapeAction;
    case TopologyAction: {
        const int topology = id >> 8;
        // Checked at both ends, since a negative id stays negative after the shift on common
        // platforms.
        return topology >= 0 && topology < 25 ? findAction(ArrayTopology(topology)) : nullptr;
    }
    default:
        return nullptr;
    }
}

QAction *ArrayToolPropertyModel::findAction(ArrayTopology topology) const
{
    // Uses find() because indexing the map would insert an empty entry for an unknown order, and
    // is not possible on a const map.
    const auto found = m_topologyActions.find(topology);
    return found == m_topologyActions.end() ? nullptr : found->second;
}

void ArrayToolPropertyModel::setRotationSupport(const PlatformDefinition &platform)
{
    const quint32 support = platform.rotationSupport();
    if (support == m_rotationSupport)
        return;
    // Stored before the signals, because flags() computes its answer from it.
    m_rotationSupport = support;
    emit flagsChanged(FixtureRotation, flags(FixtureRotation));
    emit flagsChanged(GridRotation, flags(GridRotation));
}

void ArrayToolPropertyModel::updateCanvas(const CanvasProperties &canvas)
{
    const QSize size = canvas.capacity.resolution;
    // An interpolated canvas measures in units of its pixel pitch, others in whole pixels: 800
    // pixels at a pitch of 2.5 make a canvas width of 2000, without interpolation 800.
    const double scale = canvas.interpolated ? canvas.pixelPitch : 1.0;
    const bool sizeChanged = size != m_canvasSize;
    const bool scaleChanged = scale != m_unitScale;
    if (!sizeChanged && !scaleChanged)
        return;
    // Size and scale are both stored before either is announced, so a listener to one never reads
    // a stale value of the other.
    m_canvasSize = size;
    m_unitScale = scale;
    m_canvasWidth = size.width() * scale;
    if (sizeChanged)
        emitValue(CanvasSize);
    if (scaleChanged)
        emitValue(UnitScale);
}

void ArrayToolPropertyModel::onCanvasPropertiesChanged(const Archive::ObjectChangeSignal &change)
{
    // Changes whose new object is not the canvas properties are ignored.
    if (const auto *canvas = change.newObject.as<CanvasProperties>())
        updateCanvas(*canvas);
}

// An incomplete key, a template that is not found or a failing archive read all leave an empty
// rectangle, and so a fixture size of zero and an offset at the origin.
void ArrayToolPropertyModel::setFixtureTemplateKey(const FixTemplateKey &key)
{
    if (key == m_fixtureTemplate)
        return;
    m_fixtureTemplate = key;
    QRectF rect;
    if (key.isComplete()) {
        try {
            if (const auto fixtureTemplate = findFixtureTemplate(key, nullptr))
                rect = GeometryCache::instance().templateRect(*fixtureTemplate, false);
        } catch (const Archive::archive_exception &) {
            // No project: an empty rectangle.
        }
    }
    // The size must be in place before the natural radius is computed from it. It has no
    // announcement of its own here, so views should read it again on TemplateKey. The stored
    // radius is not adjusted.
    m_fixtureSize = rect.size();
    updateNaturalRadius();
    emitValue(TemplateKey);
    if (rect.topLeft() != m_fixtureOffset) {
        m_fixtureOffset = rect.topLeft();
        emitValue(FixtureOffset);
    }
}

void ArrayToolPropertyModel::setShape(int shape)
{
    if (shape == m_shape)
        return;
    m_shape = shape;
    // The shape decides how cells are counted, so the same width and height can pass the capacity
    // check as a circle and fail it as a grid.
    updateCapacity();
    emitAllValues();
}

void ArrayToolPropertyModel::reset()
{
    resetValues();
    // Stands for no shape; updateCapacity() then skips the check and reports the capacity as
    // available.
    m_shape = -1;
    refresh();
}

void ArrayToolPropertyModel::refresh()
{
    try {
        const Archive::ConstObjectPtr canvas =
            Archive::getObject(canvasPropertiesRef.arrayId, canvasPropertiesRef.objectId);
        if (const auto *properties = canvas.as<CanvasProperties>())
            updateCanvas(*properties);
    } catch (const Archive::archive_exception &) {
        // No project: the canvas values stay.
    }
}

void ArrayToolPropertyModel::resetKeepingTemplate()
{
    // Copied first because resetValues() clears the key and announces it as empty. The second
    // round of announcements gives listeners the kept key back. Shape and canvas values are not
    // touched.
    const FixTemplateKey kept = m_fixtureTemplate;
    resetValues();
    m_fixtureTemplate = kept;
    emitAllValues();
}

// Computes the radius, measured to the fixtures' centres, at which a ring of Width fixtures closes
// side by side. Fewer than three fixtures enclose no ring, and the tangent would be useless there,
// so the result is 0.
void ArrayToolPropertyModel::updateNaturalRadius()
{
    if (m_width <= 2) {
        m_naturalRadius = 0.0;
        return;
    }
    // The angle in single precision, as the canvas's ring geometry computes it.
    const float halfAngle = 3.14159274f / float(m_width);
    // The width term is the distance from the centre to the side of a regular polygon, and half
    // the height leads on to the fixture's middle. Four fixtures of 10 by 6 have a half angle of
    // 45 degrees, so (10 / 1 + 6) * 0.5 gives 8.
    m_naturalRadius = (m_fixtureSize.width() / std::tan(double(halfAngle)) + m_fixtureSize.height()) * 0.5;
}

// Needs to run after each change of width, height, shape or pending count, since the available
// flag is stored rather than computed on reading.
void ArrayToolPropertyModel::updateCapacity()
{
    bool available = true;
    if (m_shape >= 0 && m_shape <= 2) {
        // In 64 bits: counts near the 32-bit limit must fail the check, not wrap into a small one.
        const quint64 cells = m_shape == 1 ? quint64(m_width) : quint64(m_width) * quint64(m_height);
        // Pending fixtures are added to the array's own cells; a negative count is treated as zero
        // so that it cannot make room. A 10 by 5 grid with 20 pending asks for 70, a circle of
        // width 10 with 20 pending for 30.
        const quint64 count = cells + quint64(std::max(m_pendingFixtureCount, 0));
        try {
            available = bool(checkFixtureCapacity(count, 0));
        } catch (const Archive::archive_exception &) {
            // If the archive cannot answer, the capacity counts as missing instead of being
            // assumed.
            available = false;
        }
    }
    if (available != m_capacityAvailable)
        setValue(CapacityAvailable, available);
}

// Announces the values whether or not they changed. Canvas size and unit scale are left out, as
// updateCanvas() announces those.
void ArrayToolPropertyModel::emitAllValues()
{
    for (int property : {Width, Height, HSpace, VSpace, FixtureRotation, GridRotation, XPosition, YPosition, Radius,
                         GroupFixtures, CapacityAvailable, TemplateKey, PendingFixtureCount})
        emitValue(property);
}

void ArrayToolPropertyModel::resetValues()
{
    // The fields are written directly and not through setValue(), so that the first announcement
    // already finds all of them reset and no snapping or capacity check runs in between.
    m_width = 1;
    m_height = 1;
    m_doubles.fill(0.0);
    m_groupFixtures = false;
    m_capacityAvailable = true;
    m_fixtureTemplate = FixTemplateKey();
    m_fixtureOffset = QPointF(0.0, 0.0);
    emitAllValues();
}
