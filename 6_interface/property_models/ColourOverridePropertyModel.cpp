/*
 * Merges the colour settings of the selected items into one summary per setting and tells
 * listeners which of them moved. refreshFromEditor rebuilds m_merged from the editor's preset and
 * the two preview objects, compares it with the previous state and emits the differences; value()
 * and flags() read that merged state and never ask the editor. An edit goes through the base class
 * to the editor and leaves m_merged alone, so it shows here only after the next refresh. Calvio
 * support is joined separately, at the end of a refresh or when the tracker reports a selected
 * group.
 */
#include "property_models/ColourOverridePropertyModel.h"

#include "appengine/selection/IdChangeSet.h"
#include "appengine/selection/ZentavoSelectionManager.h"
#include "appengine/tools/PresetEditor.h"
#include "zentavo_objects/ColourPreset.h"
#include "zentavo_objects/SpectralPreviewOutput.h"
#include "zentavo_objects/SpectralPreviewUiParams.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"

namespace {

// These kinds are also used as archive array ids when refreshFromEditor builds an item's
// reference, so both numberings have to agree. Fixture 5 and group 5 thus name different objects.
constexpr int FixtureKind = ZentavoSelectionManager::Fixtures;
constexpr int GroupKind = ZentavoSelectionManager::Groups;
// The stack group of the selection's colour: one without a name.
constexpr StackGroup OverrideStackGroup = StackGroup(10);

// The variant carries T itself, so a quint16 stays an unsigned short. A merged false is a valid
// variant; a caller has to test isValid to tell it from mixed or empty.
template<class T> QVariant summaryValue(const SelectionSummary<T> &summary)
{
    return summary.isSingle() ? QVariant::fromValue(summary.value()) : QVariant();
}

// Widens the 16-bit settings, so that a merged 3200 leaves as an unsigned int and not as an
// unsigned short.
template<class T> QVariant uintValue(const SelectionSummary<T> &summary)
{
    return summary.isSingle() ? QVariant(quint32(summary.value())) : QVariant();
}

} // namespace

// The manager pointer is kept as given, null included, and resolved by selection() at each use.
// Nothing is read here: the summaries stay empty until the first refreshFromEditor.
ColourOverridePropertyModel::ColourOverridePropertyModel(PresetEditor *presetEditor,
                                                         Calvio::SupportTracker *supportTracker, QObject *parent,
                                                         ZentavoSelectionManager *selection)
    : ColourPropertyModel(presetEditor, supportTracker, OverrideStackGroup, parent), m_selection(selection)
{ }

QString ColourOverridePropertyModel::title() const
{
    return tr("Colour");
}

QVariant ColourOverridePropertyModel::value(int property) const
{
    const Merged &m = m_merged;
    const auto isTrue = [](const SelectionSummary<bool> &flag) { return flag.isSingle() && flag.value(); };
    switch (property) {
    case Brightness:
        // A single summary can still hold an empty optional, when no selected item overrides the
        // luminance; the common luminance then stands in. Items with 500 and with no override
        // disagree, so the result is invalid.
        if (!m.luminance.isSingle())
            return QVariant();
        return m.luminance.value().value ? quint32(*m.luminance.value().value) : commonAchievableLuminance();
    // Unlike the settings it is made from, this one is always valid: a mixed flag counts as off
    // and a mixed limit as absent. With 1000 achievable, overdrive mixed and the limit on at 800
    // the result is 800; if the items' limits differ it is 1000.
    case MaxBrightness: {
        std::optional<quint32> limit;
        if (m.limit.isSingle())
            limit = m.limit.value();
        return maxBrightness(maxAchievableLuminance(), isTrue(m.overdrive), isTrue(m.limitEnabled), limit);
    }
    case OverdriveEnabled:
        return summaryValue(m.overdrive);
    case BrightnessLimitEnabled:
        return summaryValue(m.limitEnabled);
    case BrightnessLimitValue:
        return summaryValue(m.limit);
    case VeridelEnabled:
        return summaryValue(m.veridel);
    case SpectralPreference:
        return summaryValue(m.preference);
    case SpectralBoost:
        return summaryValue(m.boost);
    case SpectralBalanceEnabled:
        return summaryValue(m.balanceEnabled);
    case RedSpectralBalance:
        return summaryValue(m.redBalance);
    case GreenSpectralBalance:
        return summaryValue(m.greenBalance);
    case BlueSpectralBalance:
        return summaryValue(m.blueBalance);
    case SpectralPreviewTemperature:
        return summaryValue(m.previewTemperature);
    case SpectralPreviewType:
        return summaryValue(m.previewType);
    case IntensityGain:
        return uintValue(m.intensity);
    case RedGain:
        return uintValue(m.red);
    case GreenGain:
        return uintValue(m.green);
    case BlueGain:
        return uintValue(m.blue);
    case ColourTemperature:
        return uintValue(m.temperature);
    case Gamma:
        return uintValue(m.gamma);
    case LowEndBoost:
        return uintValue(m.lowEndBoost);
    case UmbrelEnabled:
        return summaryValue(m.umbrel);
    case ExtendedBitDepthEnabled:
        return summaryValue(m.extendedBitDepth);
    case CalvioEnabled:
        // The result is a valid false here, not an invalid value, so a mixed Umbrel does not look
        // like a mixed Calvio. Because of this dependence a change of Umbrel has to announce this
        // property too.
        return umbrelOn() ? summaryValue(m.calvio) : QVariant(false);
    case SpectralPreviewGains:
        return summaryValue(m.previewGains);
    default:
        return ColourPropertyModel::value(property);
    }
}

bool ColourOverridePropertyModel::setValue(int property, const QVariant &value)
{
    // The stack group has no name: nothing to switch.
    if (property < FirstOwnProperty)
        return false;
    // The true selects the setters' override form. The two preview settings do not use it, as the
    // base writes them to one shared object.
    return setColourValue(property, value, true);
}

AbstractPropertyModel::Flags ColourOverridePropertyModel::flags(int property) const
{
    Flags result = ColourPropertyModel::flags(property);
    // Only Enabled is cleared, so the property stays visible. The condition is the one value()
    // uses, which keeps the greyed state and the forced false together.
    if (property == CalvioEnabled && !umbrelOn())
        result &= ~Flags(Enabled);
    return result;
}

ZentavoSelectionManager *ColourOverridePropertyModel::selection() const
{
    return m_selection ? m_selection : ZentavoSelectionManager::instance();
}

int ColourOverridePropertyModel::selectionKind(Bitvector &ids) const
{
    ZentavoSelectionManager *manager = selection();
    int kind = manager ? manager->currentKind() : -1;
    // Panels become fixtures before the ids are read, so the ids returned are those of the fixture
    // selection and match the array the kind names.
    if (kind == ZentavoSelectionManager::Panels)
        kind = FixtureKind;
    // A missing manager arrives here as -1 and leaves with an empty id set, so the manager is used
    // only below this test.
    if (kind != FixtureKind && kind != GroupKind) {
        ids = Bitvector();
        return -1;
    }
    ids = manager->selection(ZentavoSelectionManager::TypeId(kind));
    return kind;
}

void ColourOverridePropertyModel::selectionChanged(const IdChangeSet &deselected, const IdChangeSet &selected)
{
    // Both sets are tested, since deselecting the last group brings no new selection but still has
    // to empty the summaries.
    if (deselected.hasType(FixtureKind) || deselected.hasType(GroupKind) || selected.hasType(FixtureKind) ||
        selected.hasType(GroupKind))
        refreshFromEditor();
}

void ColourOverridePropertyModel::refreshFromEditor()
{
    // The old state is copied and the member rebuilt before the first signal, so that a listener
    // calling value() from a signal reads the new state.
    const Merged old = m_merged;
    m_merged = Merged();
    Merged &m = m_merged;

    Bitvector ids;
    const int kind = selectionKind(ids);
    // Without an editor the items are merged from a default ColourPreset, so a selection still
    // gives values and not invalid ones.
    const ColourPreset colour = presetEditor() ? presetEditor()->colourSettings() : ColourPreset();
    const Archive::ConstObjectPtr uiObject = Archive::getObject(spectralPreviewUiParamsRef);
    const auto *ui = uiObject.as<SpectralPreviewUiParams>();
    const Archive::ConstObjectPtr outputObject = Archive::getObject(spectralPreviewOutputRef);
    const auto *output = outputObject.as<SpectralPreviewOutput>();
    // With no usable selection the loop is skipped and the summaries stay empty, so the
    // comparisons below announce each setting that had a value before.
    if (kind >= 0) {
        for (size_t id = ids.find_first(); id != Bitvector::npos; id = ids.find_next(id)) {
            const Archive::ObjectRef ref(Archive::CURRENT_DATABASE, Archive::ArrayId(kind), Archive::ObjectId(id));
            const ColourParameters &p = colour.parametersFor(ref);
            // The wrapper makes "not overridden" a value of its own that items can agree on.
            m.luminance.merge(Luminance{p.luminance});
            m.overdrive.merge(p.overdrive);
            m.limitEnabled.merge(p.brightnessLimitEnabled);
            m.limit.merge(p.brightnessLimit);
            m.umbrel.merge(p.umbrelEnabled);
            m.extendedBitDepth.merge(p.extendedBitDepthEnabled);
            m.calvio.merge(p.calvioEnabled);
            m.temperature.merge(p.colourSpace.temperature);
            m.gamma.merge(p.colourSpace.gamma);
            m.lowEndBoost.merge(p.lowEndBoost);
            const VeridelParameters &v = colour.veridelParametersFor(ref);
            m.veridel.merge(v.enabled);
            m.preference.merge(v.spectralPreference);
            m.boost.merge(v.spectralBoost);
            m.balanceEnabled.merge(v.spectralBalanceEnabled);
            m.redBalance.merge(v.redBalance);
            m.greenBalance.merge(v.greenBalance);
            m.blueBalance.merge(v.blueBalance);
            const ColourGains &g = colour.gainsFor(ref);
            m.intensity.merge(g.intensity);
            m.red.merge(g.red);
            m.green.merge(g.green);
            m.blue.merge(g.blue);
            // These two are the same for every item. Merging them inside the loop leaves them
            // invalid while nothing is selected; without the object they stay invalid too.
            if (ui) {
                m.previewTemperature.merge(ui->temperature);
                m.previewType.merge(ui->selectedBatchHash);
            }
            // The drives computed for the item, else the global ones.
            if (output) {
                const auto found = output->groups.find(quint32(id));
                m.previewGains.merge(found != output->groups.end() ? found->second : output->global);
            }
        }
    }

    // Compares per setting, so unchanged ones cause no signal. MaxBrightness depends on three
    // settings and may be sent up to three times in one refresh.
    const auto announce = [this](bool changed, std::initializer_list<int> properties) {
        if (changed) {
            for (int property : properties)
                emitValueChanged(property);
        }
    };
    announce(old.luminance != m.luminance, {Brightness});
    announce(old.overdrive != m.overdrive, {OverdriveEnabled, MaxBrightness});
    announce(old.limitEnabled != m.limitEnabled, {BrightnessLimitEnabled, MaxBrightness});
    announce(old.limit != m.limit, {BrightnessLimitValue, MaxBrightness});
    announce(old.veridel != m.veridel, {VeridelEnabled});
    announce(old.preference != m.preference, {SpectralPreference});
    announce(old.boost != m.boost, {SpectralBoost});
    announce(old.balanceEnabled != m.balanceEnabled, {SpectralBalanceEnabled});
    announce(old.redBalance != m.redBalance, {RedSpectralBalance});
    announce(old.greenBalance != m.greenBalance, {GreenSpectralBalance});
    announce(old.blueBalance != m.blueBalance, {BlueSpectralBalance});
    announce(old.intensity != m.intensity, {IntensityGain});
    announce(old.red != m.red, {RedGain});
    announce(old.green != m.green, {GreenGain});
    announce(old.blue != m.blue, {BlueGain});
    announce(old.temperature != m.temperature, {ColourTemperature});
    announce(old.gamma != m.gamma, {Gamma});
    announce(old.lowEndBoost != m.lowEndBoost, {LowEndBoost});
    announce(old.extendedBitDepth != m.extendedBitDepth, {ExtendedBitDepthEnabled});
    // Calvio's value and its Enabled flag both hang on Umbrel, so they are announced even when the
    // stored Calvio setting did not move.
    if (old.umbrel != m.umbrel) {
        emitValueChanged(UmbrelEnabled);
        emitValueChanged(CalvioEnabled);
        emitFlagsChanged(CalvioEnabled);
    }
    announce(old.calvio != m.calvio, {CalvioEnabled});
    announce(old.previewGains != m.previewGains, {SpectralPreviewGains});
    announce(old.previewTemperature != m.previewTemperature, {SpectralPreviewTemperature});
    announce(old.previewType != m.previewType, {SpectralPreviewType});

    // Has to follow the rebuild, as it reads the merged Calvio flag; it gets the same kind and ids
    // as the merge above.
    updateCalvioSupport(kind, ids);
}

// A group the tracker knows nothing of, or holds no data for, leaves the selection without data.
void ColourOverridePropertyModel::updateCalvioSupport(int kind, const Bitvector &ids)
{
    std::optional<Calvio::ScopeSupportData> result;
    const bool calvioOn = m_merged.calvio.isSingle() && m_merged.calvio.value();
    if (calvioOn && kind == GroupKind && supportTracker()) {
        bool first = true;
        for (size_t id = ids.find_first(); id != Bitvector::npos; id = ids.find_next(id)) {
            const std::optional<Calvio::ScopeSupport> *entry = supportTracker()->support(Archive::ObjectId(id));
            const std::optional<Calvio::ScopeSupportData> data = entry ? supportData(*entry) : std::nullopt;
            if (!data) {
                // One group without data discards what the earlier groups gave, so a partial join
                // is not shown as the answer for the selection.
                result.reset();
                break;
            }
            if (first) {
                result = data;
                first = false;
                continue;
            }
            // Once the level is partly supported, no later group moves it away, so the order of
            // the groups does not affect the result.
            if (result->level != data->level)
                result->level = qint32(Calvio::SupportLevel::PartlySupported);
            // Both masks are brought to the longer length before they are joined: lengths 4 and 6
            // become 6 and 6. A bit set for one group is set in the result.
            Bitvector joined = result->unsupported;
            const size_t bits = std::max(joined.size(), data->unsupported.size());
            joined.resize(bits);
            Bitvector other = data->unsupported;
            other.resize(bits);
            joined |= other;
            result->unsupported = joined;
        }
    }
    // An empty result is passed on as well, which clears the support shown for an earlier
    // selection.
    setCalvioSupport(result);
}

void ColourOverridePropertyModel::calvioSupportChanged(const Calvio::SupportTracker::ScopeIds &scopeIds)
{
    Bitvector ids;
    if (selectionKind(ids) != GroupKind)
        return;
    // One selected group among the reported scopes is enough, because the update joins all
    // selected groups again.
    for (Archive::ObjectId scope : scopeIds) {
        if (ids.test(scope)) {
            updateCalvioSupport(GroupKind, ids);
            return;
        }
    }
}

void ColourOverridePropertyModel::resetToDefaults()
{
    // m_merged is not reset here; it is rebuilt when the editor reports a colour change. Without
    // an editor the action does nothing.
    if (presetEditor())
        presetEditor()->resetColourParameters(true);
}
