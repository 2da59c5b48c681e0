/*
 * Decides which live control values take over the colour properties of the selection. takeControls
 * turns the override context and the two override flags into one mode for the gains and one for
 * the other colour properties, then walks the committed values once and hands the matching ones to
 * setControlled. Changes of the overrides model and of the selection both lead to
 * overrideContextChanged, which rebuilds the controls before it announces the gains. Neither the
 * context nor the relevant groups are stored; each pass asks for them again.
 */
#include "property_models/ColourOverrideProxyPropertyModel.h"

#include "property_models/ColourPropertyModel.h"
#include "property_models/OverridesPropertyModel.h"

#include "appengine/selection/IdChangeSet.h"
#include "appengine/selection/ZentavoSelectionManager.h"
#include "vortan_core/Log.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/LiveControlValue.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ConstArrayIterator.h"

namespace {

constexpr quint8 GroupTarget = 2;

// Which value objects drive a property: the global ones, those aimed at the relevant groups, or
// none.
enum class Mode { Global, Groups, None };

Mode modeOf(int context, const QVariant &overridden)
{
    // Validity is tested apart from the flag, since toBool gives false for an invalid variant. In
    // context 1 a mixed flag would otherwise pass for "not overridden" and choose Groups where
    // None is due.
    const bool valid = overridden.isValid();
    if (context == 0)
        return valid && overridden.toBool() ? Mode::Groups : Mode::Global;
    if (context == 1)
        return valid && !overridden.toBool() ? Mode::Groups : Mode::None;
    return Mode::None;
}

bool isGain(int property)
{
    // Relies on the four gain ids being consecutive, 21 to 24; an id placed between them would
    // follow the gains' mode.
    return property >= ColourPropertyModel::IntensityGain && property <= ColourPropertyModel::BlueGain;
}

} // namespace

ColourOverrideProxyPropertyModel::ColourOverrideProxyPropertyModel(AbstractPropertyModel *source,
                                                                   AbstractPropertyModel *overrides, QObject *parent,
                                                                   ZentavoSelectionManager *selection)
    : ColourProxyPropertyModel(parent), m_overrides(overrides), m_selection(selection)
{
    setSourceModel(source);
    if (overrides) {
        connect(overrides, &AbstractPropertyModel::valueChanged, this, [this](int property, const QVariant &) {
            // Ids 0 to 3 take in the context and both flags that takeControls reads; a change of a
            // higher id causes no rebuild.
            if (property >= 0 && property <= OverridesPropertyModel::GainsOverridden)
                overrideContextChanged();
        });
    }
}

ZentavoSelectionManager *ColourOverrideProxyPropertyModel::selection() const
{
    return m_selection ? m_selection : ZentavoSelectionManager::instance();
}

int ColourOverrideProxyPropertyModel::overrideContext() const
{
    // m_overrides is a QPointer, so an overrides model that has been deleted reads as null here
    // and gives context 2, which lets no value take control.
    const QVariant context = m_overrides ? m_overrides->value(OverridesPropertyModel::OverridesContext) : QVariant();
    if (!context.isValid())
        return 2;
    // A value held as OverrideContext is taken out by its own type; the number path below serves a
    // model that gives a plain integer.
    if (context.userType() == qMetaTypeId<OverrideContext>())
        return int(context.value<OverrideContext>());
    bool ok = false;
    const int number = context.toInt(&ok);
    // A valid value that does not convert to a number counts as context 0, unlike an invalid one.
    return ok ? number : 0;
}

void ColourOverrideProxyPropertyModel::overrideContextChanged()
{
    // The rebuild comes first, so that listeners reading a gain on the signals below meet the new
    // controls. The gains are announced each time, whether or not the rebuild changed them.
    rebuildControls();
    for (int property : {ColourPropertyModel::IntensityGain, ColourPropertyModel::RedGain,
                         ColourPropertyModel::GreenGain, ColourPropertyModel::BlueGain})
        emitValueChanged(property);
    for (int property : {ColourPropertyModel::IntensityGain, ColourPropertyModel::RedGain,
                         ColourPropertyModel::GreenGain, ColourPropertyModel::BlueGain})
        emitFlagsChanged(property);
}

void ColourOverrideProxyPropertyModel::selectionChanged(const IdChangeSet &deselected, const IdChangeSet &selected)
{
    const int fixtures = ZentavoSelectionManager::Fixtures;
    const int groups = ZentavoSelectionManager::Groups;
    if (deselected.hasType(fixtures) || deselected.hasType(groups) || selected.hasType(fixtures) ||
        selected.hasType(groups))
        overrideContextChanged();
}

Bitvector ColourOverrideProxyPropertyModel::relevantGroups() const
{
    // One bit per group id, so several fixtures of one group count once: fixtures 3 and 4 in group
    // 7 leave a count of 1, and group 7 can still show a single value.
    Bitvector groups(GroupSlots);
    ZentavoSelectionManager *manager = selection();
    if (!manager)
        return groups;
    // Ids that do not fit the bit set are gathered and logged after the loop, which keeps a large
    // selection from writing one line per item.
    std::vector<quint32> outside;
    const auto add = [&](quint32 group) {
        if (group < GroupSlots)
            groups.set(group);
        else
            outside.push_back(group);
    };
    const int kind = manager->currentKind();
    if (kind == ZentavoSelectionManager::Fixtures) {
        const Bitvector fixtures = manager->selection(ZentavoSelectionManager::Fixtures);
        for (size_t id = fixtures.find_first(); id != Bitvector::npos; id = fixtures.find_next(id)) {
            const Archive::ConstObjectPtr object = Archive::getObject(FIXTURE_ARRAY_ID, Archive::ObjectId(id));
            const auto *fixture = object.as<Fixture>();
            // A fixture that no longer exists or belongs to no group adds nothing.
            if (fixture && fixture->groupId != Archive::INVALID_OBJECT)
                add(fixture->groupId);
        }
    } else if (kind == ZentavoSelectionManager::Groups || kind == ZentavoSelectionManager::Panels) {
        // The selected groups are read in both cases, also when panels are the current kind.
        const Bitvector selected = manager->selection(ZentavoSelectionManager::Groups);
        for (size_t id = selected.find_first(); id != Bitvector::npos; id = selected.find_next(id))
            add(quint32(id));
    }
    if (!outside.empty())
        logMessage(LogPriorities::Warning, "Live control: %zu selected group id(s) from %zu up left out, first %u",
                   outside.size(), GroupSlots, outside.front());
    return groups;
}

void ColourOverrideProxyPropertyModel::takeControls()
{
    const int context = overrideContext();
    const QVariant colourOverridden =
        m_overrides ? m_overrides->value(OverridesPropertyModel::ColourOverridden) : QVariant();
    const QVariant gainsOverridden =
        m_overrides ? m_overrides->value(OverridesPropertyModel::GainsOverridden) : QVariant();
    const Mode colourMode = modeOf(context, colourOverridden);
    const Mode gainsMode = modeOf(context, gainsOverridden);
    // The groups are looked up only when a mode needs them; otherwise the set stays empty and no
    // warning about left-out ids is logged.
    Bitvector groups(GroupSlots);
    if (colourMode == Mode::Groups || gainsMode == Mode::Groups)
        groups = relevantGroups();
    const size_t groupCount = groups.count();

    Archive::ConstArrayIterator values = Archive::ConstArrayIterator::committed(LIVE_CONTROL_ARRAY_ID);
    while (values.next()) {
        const auto *value = values.object().as<LiveControlValue>();
        if (!value)
            continue;
        // A code that maps to no property gives a negative number, and its value object is passed
        // over.
        const int property = propertyOfCode(value->code);
        if (property < 0)
            continue;
        const Mode mode = isGain(property) ? gainsMode : colourMode;
        if (mode == Mode::Global && value->target == GlobalTarget) {
            setControlled(property, value->value, values.id());
        } else if (mode == Mode::Groups && value->target == GroupTarget && groups.test(value->group)) {
            // The count is of the relevant groups, not of those that have a value. With groups 3
            // and 5 selected and one value aimed at group 3, the property still gets the empty
            // list, as the value does not speak for group 5.
            if (groupCount == 1)
                setControlled(property, value->value, values.id());
            else
                setControlled(property, std::vector<std::pair<double, quint32>>());
        }
    }
}
