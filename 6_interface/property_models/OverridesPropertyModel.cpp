/*
 * Caches what the current selection says about four kinds of override and announces a value when
 * its cached answer changes. selectionChanged stores the kind and ids that the later steps read;
 * refresh then derives the context and calls the two recompute methods, which merge one bool per
 * item into a summary and hand it to store. Later changes of the colour settings or the video
 * properties enter directly at the recompute method concerned. setValue and resetOverrides send
 * commands judged against the cached summaries, so a stale cache would make them drop or misdirect
 * an edit.
 */
#include "property_models/OverridesPropertyModel.h"

#include "appengine/selection/ZentavoSelectionManager.h"
#include "appengine/tools/PresetEditor.h"
#include "commands/HiddenMarkerCommands.h"
#include "platform_definitions/PlatformDefinition.h"
#include "zentavo_objects/ColourPreset.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/IconFiles.h"
#include "zentavo_objects/VideoProperties.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"

#include <QAction>

namespace {

constexpr int FixtureKind = ZentavoSelectionManager::Fixtures;
constexpr int GroupKind = ZentavoSelectionManager::Groups;
// The editor's change bit of the colour settings.
constexpr quint32 ColourChangeBit = 0x8;

void registerOverrideTypes()
{
    // The static local runs the registration once, however many models are built.
    static const bool registered = [] {
        qRegisterMetaType<OverrideContext>("OverrideContext");
        return true;
    }();
    Q_UNUSED(registered);
}

// Calls visit with every set index of the bits, ascending, until it returns false.
template<class Visit> void forEachId(const Bitvector &ids, Visit visit)
{
    for (size_t id = ids.find_first(); id != Bitvector::npos; id = ids.find_next(id)) {
        if (!visit(quint32(id)))
            return;
    }
}

} // namespace

OverridesPropertyModel::OverridesPropertyModel(PresetEditor *editor, QObject *parent,
                                               ZentavoSelectionManager *selection)
    : OverridesModelRole(parent), m_editor(editor), m_selection(selection), m_resetAction(new QAction(this))
{
    registerOverrideTypes();
    m_resetAction->setIcon(iconFromFiles({QStringLiteral(":/icons/reset_to_defaults_16x16.png")}));
    m_resetAction->setEnabled(false);
    connect(m_resetAction, &QAction::triggered, this, &OverridesPropertyModel::resetOverrides);
    // Sets the action's text, so the action must exist by now.
    retranslate();
}

OverridesPropertyModel::~OverridesPropertyModel() = default;

QString OverridesPropertyModel::title() const
{
    return tr("Overrides");
}

QVariant OverridesPropertyModel::summaryValue(const Summary &summary)
{
    // An invalid QVariant stands for "no common answer", which a plain false could not express.
    return summary.isSingle() ? QVariant(summary.value()) : QVariant();
}

QVariant OverridesPropertyModel::value(int property) const
{
    switch (property) {
    case OverridesContext:
        return QVariant::fromValue(m_context);
    case ColourOverridden:
        return summaryValue(m_colourOverridden);
    case VeridelOverridden:
        return summaryValue(m_veridelOverridden);
    case GainsOverridden:
        return summaryValue(m_gainsOverridden);
    case HiddenMarkersOverridden:
        return summaryValue(m_hiddenMarkersOverridden);
    default:
        return QVariant();
    }
}

bool OverridesPropertyModel::setValue(int property, const QVariant &value)
{
    // The range check also protects the array index below: property 1 reads entry 0 and property 4
    // entry 3. The context is read-only and falls out here. The type must be exactly bool, so a
    // number or string that could be converted is refused.
    if (property < ColourOverridden || property > HiddenMarkersOverridden || value.userType() != QMetaType::Bool)
        return false;
    const bool on = value.toBool();
    if (m_selectedIds.none())
        return false;
    const Summary *current[] = {&m_colourOverridden, &m_veridelOverridden, &m_gainsOverridden,
                                &m_hiddenMarkersOverridden};
    // Every item already as asked: the command would change nothing.
    const Summary &summary = *current[property - ColourOverridden];
    // A mixed summary is not single and passes, so a selection that disagrees can be set either
    // way.
    if (summary.isSingle() && summary.value() == on)
        return false;
    switch (property) {
    case ColourOverridden:
        if (!m_editor)
            return false;
        m_editor->setColourOverridden(on);
        return true;
    case VeridelOverridden:
        // Refused for any kind but groups, matching flags(), which shows this property for groups
        // alone.
        if (!m_editor || m_selectionKind != GroupKind)
            return false;
        m_editor->setVeridelOverrideEnabled(on);
        return true;
    case GainsOverridden:
        if (!m_editor)
            return false;
        m_editor->setColourGainsOverridden(on);
        return true;
    default:
        if (!m_hiddenMarkersSupported || m_selectionKind != GroupKind)
            return false;
        // The command gets the ids directly, unlike the editor calls above, and its own result
        // tells whether the edit was accepted.
        return HiddenMarker::Command::overrideEnabled(m_selectedIds, on);
    }
}

AbstractPropertyModel::Flags OverridesPropertyModel::flags(int property) const
{
    const Flags shown(Enabled | Visible);
    // Hidden drops Visible but keeps Enabled.
    const Flags hidden(Enabled);
    switch (property) {
    case OverridesContext:
        return Flags(Enabled | Visible | Alternate);
    case ColourOverridden:
        // Hidden for fixtures only, so it is also shown while no usable kind is selected; the next
        // two cases are shown for groups only.
        return m_selectionKind == FixtureKind ? hidden : shown;
    case VeridelOverridden:
        return m_selectionKind == GroupKind ? shown : hidden;
    case HiddenMarkersOverridden:
        return m_hiddenMarkersSupported && m_selectionKind == GroupKind ? shown : hidden;
    default:
        return shown;
    }
}

QAction *OverridesPropertyModel::action(int number)
{
    return number == 0 ? m_resetAction : nullptr;
}

void OverridesPropertyModel::retranslate()
{
    m_resetAction->setText(tr("Reset To Defaults"));
}

void OverridesPropertyModel::attach(const PlatformDefinition &definition)
{
    // The capability has to be stored before refresh(), because recomputeHiddenMarkers reads it to
    // decide whether to look at the groups at all.
    const bool supported = (definition.features & PlatformFeature::FrameRemapping) != 0;
    if (supported != m_hiddenMarkersSupported) {
        m_hiddenMarkersSupported = supported;
        emitFlagsChanged(HiddenMarkersOverridden);
    }
    refresh();
    // The stored handle keeps a second attach without a detach from connecting again, which would
    // run the slot twice per change.
    if (m_editor && !m_editorConnection)
        m_editorConnection =
            connect(m_editor, &PresetEditor::changed, this, &OverridesPropertyModel::onPresetEditorChanged);
}

void OverridesPropertyModel::detach()
{
    disconnect(m_editorConnection);
    m_editorConnection = {};
}

ZentavoSelectionManager *OverridesPropertyModel::selection() const
{
    // Looked up on each call rather than kept, and it may be null; selectionChanged checks for
    // that.
    return m_selection ? m_selection : ZentavoSelectionManager::instance();
}

void OverridesPropertyModel::selectionChanged(const IdChangeSet &deselected, const IdChangeSet &selected)
{
    const bool relevant = deselected.hasType(FixtureKind) || deselected.hasType(GroupKind) ||
        selected.hasType(FixtureKind) || selected.hasType(GroupKind);
    ZentavoSelectionManager *manager = selection();
    if (!relevant || !manager)
        return;
    // With panels as the current kind the model works on the fixture selection, so no other method
    // needs a panel case.
    int kind = manager->currentKind();
    if (kind == ZentavoSelectionManager::Panels)
        kind = FixtureKind;
    if (kind != m_selectionKind) {
        m_selectionKind = kind;
        // The gains are left out because their flags do not depend on the kind.
        for (int property : {ColourOverridden, VeridelOverridden, HiddenMarkersOverridden})
            emitFlagsChanged(property);
    }
    // Any other kind empties the ids. The loops then visit nothing and setValue refuses edits, so
    // a kind such as the initial -1 is never used to address an object.
    if (kind == FixtureKind || kind == GroupKind)
        m_selectedIds = manager->selection(ZentavoSelectionManager::TypeId(kind));
    else
        m_selectedIds = Bitvector();
    refresh();
}

void OverridesPropertyModel::refresh()
{
    // Mixed is also the answer when nothing is selected or the kind is neither fixture nor group.
    OverrideContext context = OverrideContext::Mixed;
    if (m_selectionKind == GroupKind) {
        context = OverrideContext::Global;
    } else if (m_selectionKind == FixtureKind) {
        Summary grouped;
        forEachId(m_selectedIds, [&grouped](quint32 id) {
            const Archive::ConstObjectPtr object = Archive::getObject(FIXTURE_ARRAY_ID, id);
            const auto *fixture = object.as<Fixture>();
            // An id without a fixture record gives no answer, so merging both values forces Mixed
            // and ends the loop.
            if (!fixture) {
                grouped.merge(false);
                grouped.merge(true);
                return false;
            }
            // Two fixtures that both have a group give Group, two without give Global, and one of
            // each gives Mixed, after which further items cannot change the result.
            grouped.merge(fixture->groupId != Archive::INVALID_OBJECT);
            return grouped.state() != Summary::Mixed;
        });
        if (grouped.isSingle())
            context = grouped.value() ? OverrideContext::Group : OverrideContext::Global;
    }
    if (context != m_context) {
        m_context = context;
        emitValueChanged(OverridesContext);
    }
    recomputeColour();
    // The temporary returned by getObject lives until the end of this statement, so the raw
    // pointer may be used during the call but must not be stored.
    recomputeHiddenMarkers(Archive::getObject(videoPropertiesRef).as<VideoProperties>());
}

void OverridesPropertyModel::recomputeColour()
{
    // One local copy serves all three loops; without an editor, default settings are evaluated
    // instead.
    const ColourPreset colour = m_editor ? m_editor->colourSettings() : ColourPreset();
    const auto ref = [this](quint32 id) {
        // The selection kind doubles as the archive array id, so ids and kind must belong
        // together, as selectionChanged leaves them.
        return Archive::ObjectRef(Archive::CURRENT_DATABASE, Archive::ArrayId(m_selectionKind), id);
    };
    Summary colourOverridden;
    forEachId(m_selectedIds, [&](quint32 id) {
        // True only if the settings name the selection's own kind. A selected fixture for which
        // they answer with the group kind counts as not overridden.
        colourOverridden.merge(colour.overrideGroupOf(ref(id)) == m_selectionKind);
        return colourOverridden.state() != Summary::Mixed;
    });
    Summary veridelOverridden;
    // Other kinds get a definite false instead of an unset summary.
    if (m_selectionKind != GroupKind) {
        veridelOverridden.merge(false);
    } else {
        forEachId(m_selectedIds, [&](quint32 id) {
            veridelOverridden.merge(colour.hasVeridelOverride(id));
            return veridelOverridden.state() != Summary::Mixed;
        });
    }
    Summary gainsOverridden;
    forEachId(m_selectedIds, [&](quint32 id) {
        gainsOverridden.merge(colour.isGainsOverridden(ref(id)) == m_selectionKind);
        return gainsOverridden.state() != Summary::Mixed;
    });
    // Everything is computed before the first store, but each store notifies at once: a listener
    // reacting directly to the first still reads the old values of the later ones.
    store(ColourOverridden, m_colourOverridden, colourOverridden);
    store(VeridelOverridden, m_veridelOverridden, veridelOverridden);
    store(GainsOverridden, m_gainsOverridden, gainsOverridden);
    updateAction();
}

void OverridesPropertyModel::recomputeHiddenMarkers(const VideoProperties *video)
{
    Summary overridden;
    if (!m_hiddenMarkersSupported || m_selectionKind != GroupKind) {
        overridden.merge(false);
    } else {
        forEachId(m_selectedIds, [&](quint32 id) {
            // Without video properties each group counts as not overridden.
            overridden.merge(video && video->hasHiddenMarkerOverride(id));
            return overridden.state() != Summary::Mixed;
        });
    }
    store(HiddenMarkersOverridden, m_hiddenMarkersOverridden, overridden);
    updateAction();
}

void OverridesPropertyModel::store(int property, Summary &stored, const Summary &computed)
{
    if (computed == stored)
        return;
    // Stored before the notification, so a listener that calls value() gets the new state.
    stored = computed;
    emitValueChanged(property);
}

void OverridesPropertyModel::updateAction()
{
    // Only a unanimous true enables the reset. With one of three groups overridden the summary is
    // mixed and does not count.
    bool any = false;
    for (const Summary *summary :
         {&m_colourOverridden, &m_veridelOverridden, &m_gainsOverridden, &m_hiddenMarkersOverridden})
        any = any || (summary->isSingle() && summary->value());
    m_resetAction->setEnabled(any);
}

void OverridesPropertyModel::onPresetEditorChanged(quint32 flags)
{
    // Other change bits cannot alter the three colour summaries, so they cost nothing here.
    if (flags & ColourChangeBit)
        recomputeColour();
}

void OverridesPropertyModel::videoPropertiesChanged(const Archive::ObjectChangeSignal &change)
{
    // In these cases refresh() has already stored a plain false that no video change can alter.
    if (!m_hiddenMarkersSupported || m_selectionKind != GroupKind)
        return;
    const auto *before = change.oldObject.as<VideoProperties>();
    const auto *after = change.newObject.as<VideoProperties>();
    // Compares only the keys, in step, after the sizes, so neither iterator runs past its end.
    // Keys 3, 7 becoming 3, 9 lead to a recompute; a changed value behind an unchanged key does
    // not. If either record is absent, the comparison is skipped and the summary recomputed.
    if (before && after) {
        bool same = before->hiddenMarkerOverrides.size() == after->hiddenMarkerOverrides.size();
        for (auto b = before->hiddenMarkerOverrides.begin(), a = after->hiddenMarkerOverrides.begin();
             same && b != before->hiddenMarkerOverrides.end(); ++b, ++a)
            same = b->first == a->first;
        if (same)
            return;
    }
    recomputeHiddenMarkers(after);
}

void OverridesPropertyModel::resetOverrides()
{
    const auto isTrue = [](const Summary &summary) { return summary.isSingle() && summary.value(); };
    // One call covers all three colour summaries, so it is made once even if several are true.
    if (m_editor && (isTrue(m_colourOverridden) || isTrue(m_veridelOverridden) || isTrue(m_gainsOverridden)))
        m_editor->resetColourParameters(true);
    // This summary can be true only for a group selection on a supporting platform, so the ids
    // passed are group ids.
    if (isTrue(m_hiddenMarkersOverridden))
        HiddenMarker::Command::resetControls(m_selectedIds);
}
