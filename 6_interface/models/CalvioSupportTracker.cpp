/*
 * Tracks, for the global colour settings and for each group with its own override, which
 * configured fixtures can apply the Calvio correction. A fixture is a member of one scope: its
 * group's if that has an override, otherwise the global one. start fills the global scope and
 * syncWithColourSettings moves members out to group scopes; the change handlers then adjust single
 * fixtures. Errors are raised only in partly supported scopes, and FixtureErrorHelper turns the
 * recorded ones into a notification. Handlers collect changed scopes and announce them together
 * through emitSupportChanged.
 */
#include "models/CalvioSupportTracker.h"

#include "appengine/notifications/NotificationController.h"
#include "archive/Archive.h"
#include "archive/ArrayChange.h"
#include "topology/ConfiguredFixturesChangeSet.h"
#include "zentavo_objects/ConfiguredFixtures.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/Group.h"
#include "zentavo_objects/Panel.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <QCoreApplication>

namespace Calvio {

namespace {

// The parameter a template defines when its panels can apply the correction ("Calvio").
constexpr PID CalvioPid{215, 0};
// The panel's status "Calvio can only be enabled if there are valid linearity curves, Umbrel is
// enabled and the panel is currently in a Spectrel-enabled calibration bank": 0 means it cannot.
constexpr PID CalvioStatusPid{0x941, 0};

// The committed object, or none when it or its database or array is missing.
Archive::ConstObjectPtr committed(Archive::ArrayId arrayId, Archive::ObjectId objectId)
{
    // A failed lookup becomes an empty pointer, so callers test the result instead of catching
    // exceptions.
    try {
        return Archive::getObject(arrayId, objectId);
    } catch (const Archive::archive_exception &) {
        return Archive::ConstObjectPtr();
    }
}

std::shared_ptr<const Fixture> fixtureOf(Archive::ObjectId fixtureId)
{
    return committed(FIXTURE_ARRAY_ID, fixtureId).shareAs<Fixture>();
}

// Expects unsupported to be a subset of members. With members 1, 2 and 3, unsupported 2 gives
// PartlySupported, all three give NoneSupported and none gives AllSupported. Equality is tested
// first, so two equal empty sets, a scope without members, count as NoneSupported.
SupportLevel supportLevel(const Bitvector &members, const Bitvector &unsupported)
{
    if (unsupported == members)
        return SupportLevel::NoneSupported;
    return unsupported.any() ? SupportLevel::PartlySupported : SupportLevel::AllSupported;
}

// False also for a scope that is switched off, which has no support value.
bool isPartly(const std::optional<ScopeSupport> &support)
{
    return support && support->level == SupportLevel::PartlySupported;
}

// The record counts while it has a display class (fixture or sub-fixture).
bool isConfigured(const ConfiguredFixtures::Entry &entry)
{
    return ConfiguredFixtures::isDisplayClass(entry.fixtureClass);
}

} // namespace

SupportTracker::FixtureErrorHelper::FixtureErrorHelper() : FixtureErrorUpdater(FixtureErrorType::CalvioUnsupportedPanel)
{ }

// Takes the notification down with the helper, so none outlives the tracking that posted it.
SupportTracker::FixtureErrorHelper::~FixtureErrorHelper()
{
    NotificationController::remove(notificationId());
}

// The id is created on first use and shared by all helpers, so a later helper addresses the same
// notification as an earlier one.
NotificationId SupportTracker::FixtureErrorHelper::notificationId()
{
    static const NotificationId id = NotificationController::createId();
    return id;
}

bool SupportTracker::FixtureErrorHelper::updateArchive()
{
    // The base class has to write first, because the notification counts the fixtures recorded
    // after the update. When nothing was written the notification is left alone.
    const bool written = FixtureErrorUpdater::updateArchive();
    if (written)
        updateNotification();
    return written;
}

// The count follows the fixtures now holding the error; an unchanged positive count posts again
// only when the notification was dismissed.
void SupportTracker::FixtureErrorHelper::updateNotification()
{
    const qint32 n = qint32(recordedFixtures().count());
    if (n == *m_count) {
        if (n == 0 || NotificationController::contains(notificationId()))
            return;
    } else {
        *m_count = n;
    }
    if (n == 0)
        NotificationController::remove(notificationId());
    else
        postErrorNotification();
}

void SupportTracker::FixtureErrorHelper::postErrorNotification()
{
    Notification notification;
    notification.level = Notification::Error;
    notification.flags = 0;
    // The callback holds a copy of the m_count pointer, not of the number, so the text gives the
    // count at the time it is called. That is why updateNotification stores the new count before
    // posting.
    notification.text = [count = m_count] {
        return QCoreApplication::translate(
            "CalvioFixtureErrors", "Nonuniform Calvio correction caused by %n unsupported panel(s)", nullptr, *count);
    };
    notification.toolTip = [] { return QString(); };
    NotificationController::post(notification, notificationId());
}

SupportTracker::SupportTracker(PresetEditor *presetEditor, QObject *parent)
    : QObject(parent), m_presetEditor(presetEditor)
{ }

SupportTracker::~SupportTracker()
{
    // Ends the connection while the members still exist; QObject's own destructor would do so only
    // after they are destroyed, and the connected lambda uses them.
    disconnect(m_presetConnection);
}

// Looks only among the group scopes and returns null for an id that has none, whereas scopeSupport
// falls back to the global scope. A non-null result may still hold an empty optional, meaning the
// scope is switched off. The pointer refers into the stored entry and must not be kept past the
// scope's removal.
const std::optional<ScopeSupport> *SupportTracker::support(Archive::ObjectId scopeId) const
{
    const auto found = m_groupScopes.find(scopeId);
    return found == m_groupScopes.end() ? nullptr : &found->second.support;
}

const std::optional<ScopeSupport> &SupportTracker::scopeSupport(Archive::ObjectId scopeId) const
{
    return entryOf(scopeId).support;
}

// A group has a scope of its own only while the colour settings hold an override for it; fixtures
// of other groups belong to the global scope.
Archive::ObjectId SupportTracker::scopeOf(Archive::ObjectId groupId) const
{
    return m_groupScopes.count(groupId) ? groupId : GlobalScope;
}

const Bitvector &SupportTracker::scopeMembers(Archive::ObjectId scopeId) const
{
    return entryOf(scopeId).members;
}

// An id without a group scope yields the global entry, so callers that need to tell the two apart
// look in m_groupScopes themselves or use the entry's scopeId.
ScopeEntry &SupportTracker::entryOf(Archive::ObjectId scopeId)
{
    const auto found = m_groupScopes.find(scopeId);
    return found == m_groupScopes.end() ? m_global : found->second;
}

const ScopeEntry &SupportTracker::entryOf(Archive::ObjectId scopeId) const
{
    const auto found = m_groupScopes.find(scopeId);
    return found == m_groupScopes.end() ? m_global : found->second;
}

const ConfiguredFixtures *SupportTracker::configured() const
{
    return m_configuredFixtures.as<ConfiguredFixtures>();
}

// Expects the state that reset leaves: group scopes and the global support value are not cleared
// here, and all configured fixtures with a panel are put in the global scope.
void SupportTracker::start()
{
    m_configuredFixtures = committed(configuredFixturesRef.arrayId, configuredFixturesRef.objectId);
    // The old helper is destroyed before the new one is made, because its destructor removes the
    // notification under the id both share.
    m_errorHelper.reset();
    m_errorHelper = std::make_unique<FixtureErrorHelper>();
    m_global.members = Bitvector(FixtureErrorUpdater::FixtureSlots);
    if (const ConfiguredFixtures *fixtures = configured()) {
        // Membership needs both a display class and a panel. The handlers below keep to the same
        // rule when fixtures come and go.
        for (const auto &[fixtureId, entry] : fixtures->fixtures())
            if (isConfigured(entry) && entry.panelId != ConfiguredFixtures::NoPanel)
                m_global.members.set(fixtureId);
    }
    // Runs after the global members are filled in, since addScope takes a group's members out of
    // that set.
    syncWithColourSettings();
    // Dropping an earlier connection first keeps a second start from syncing twice per change.
    disconnect(m_presetConnection);
    if (m_presetEditor) {
        m_presetConnection =
            connect(m_presetEditor, &PresetEditor::changed, this, [this](PresetEditor::ChangeFlags flags) {
                if (flags & PresetEditor::ColourChanged)
                    syncWithColourSettings();
            });
    }
}

// Pending scope changes are discarded, so no supportChanged is emitted for the scopes that vanish
// here. Destroying the helper also removes its notification.
void SupportTracker::reset()
{
    disconnect(m_presetConnection);
    m_changedScopes.clear();
    m_groupScopes.clear();
    m_global = ScopeEntry{GlobalScope, std::nullopt, Bitvector(FixtureErrorUpdater::FixtureSlots)};
    m_errorHelper.reset();
    m_configuredFixtures.reset();
}

bool SupportTracker::panelSupportsCalvio(const Panel &panel)
{
    const auto &status = panel.errorStatus[1];
    // A panel that does not report the status is taken as able; only a reported zero rules it out.
    const auto found = status.find(CalvioStatusPid);
    if (found == status.end())
        return true;
    // A 16-bit value, most significant byte first; missing bytes count as zero.
    const QByteArray &raw = found->second;
    // Bytes 00 00 give false, 00 01 and 01 00 give true. An empty value counts as zero and gives
    // false, unlike a missing entry above.
    return (raw.size() > 0 && raw[0] != 0) || (raw.size() > 1 && raw[1] != 0);
}

bool SupportTracker::templateSupportsCalvio(const Fixture &fixture) const
{
    // The pointer object stays in scope so that the template remains valid while it is searched.
    const auto object = committed(FIXTURE_TEMPLATE_ARRAY_ID, fixture.templateId);
    const FixtureTemplate *fixtureTemplate = object.as<FixtureTemplate>();
    return fixtureTemplate && fixtureTemplate->findParameter(CalvioPid);
}

// Finds the panel through the stored m_configuredFixtures, so that record must be current.
// supportsOnPanel takes the panel from its caller instead.
bool SupportTracker::fixtureSupportsCalvio(const Fixture &fixture) const
{
    const ConfiguredFixtures *fixtures = configured();
    if (!fixtures || !templateSupportsCalvio(fixture))
        return false;
    const quint32 panelId = fixtures->panelOfFixture(fixture.id());
    if (panelId == ConfiguredFixtures::NoPanel)
        return false;
    const auto panel = committed(PANEL_ARRAY_ID, panelId);
    return panel.as<Panel>() && panelSupportsCalvio(*panel.as<Panel>());
}

// The template's and the given panel's conditions; false when the panel is missing.
bool SupportTracker::supportsOnPanel(const Fixture &fixture, Archive::ObjectId panelId) const
{
    const auto panel = committed(PANEL_ARRAY_ID, panelId);
    return templateSupportsCalvio(fixture) && panel.as<Panel>() && panelSupportsCalvio(*panel.as<Panel>());
}

// Judges each member afresh from the archive. A member whose fixture cannot be read counts as
// unsupported.
ScopeSupport SupportTracker::computeSupport(const Bitvector &members) const
{
    ScopeSupport support;
    for (const quint32 fixtureId : members) {
        const auto fixture = fixtureOf(fixtureId);
        if (!fixture || !fixtureSupportsCalvio(*fixture))
            support.unsupported.set(fixtureId);
    }
    support.level = supportLevel(members, support.unsupported);
    return support;
}

// Only a switched-on scope that is partly supported holds errors, one per unsupported member.
void SupportTracker::raiseErrors(const std::optional<ScopeSupport> &support, Archive::ObjectId fixtureId)
{
    if (!isPartly(support) || !m_errorHelper)
        return;
    // As a fixtureId, GlobalScope means all unsupported members of the support passed in,
    // whichever scope that belongs to; it does not select the global scope.
    if (fixtureId == GlobalScope)
        m_errorHelper->setErrors(support->unsupported);
    else
        m_errorHelper->setError(fixtureId, QVariant());
}

// Reads the level and the unsupported set to know what to clear, so it must run before the level
// is changed or the support is reset. GlobalScope has the same meaning here as in raiseErrors.
void SupportTracker::dropErrors(const std::optional<ScopeSupport> &support, Archive::ObjectId fixtureId)
{
    if (!isPartly(support) || !m_errorHelper)
        return;
    if (fixtureId == GlobalScope)
        m_errorHelper->clearErrors(support->unsupported);
    else
        m_errorHelper->clearError(fixtureId);
}

// After members moved between the global scope and a group scope.
void SupportTracker::recomputeGlobalSupport()
{
    // A switched-off scope keeps only its members; its support is computed when it is switched on.
    if (!m_global.support)
        return;
    const ScopeSupport recomputed = computeSupport(m_global.members);
    if (recomputed == *m_global.support)
        return;
    // Errors of the old set are cleared before the new set is stored, then the new set's are
    // raised, so fixtures that left the scope do not keep theirs.
    dropErrors(m_global.support, GlobalScope);
    m_global.support = recomputed;
    markChanged(GlobalScope);
    raiseErrors(m_global.support, GlobalScope);
}

void SupportTracker::setScopeEnabled(Archive::ObjectId scopeId, bool enabled)
{
    ScopeEntry &entry = entryOf(scopeId);
    // The presence of the support value is itself the on/off state, so an unchanged setting ends
    // here without recomputing.
    if (entry.support.has_value() == enabled)
        return;
    if (enabled) {
        entry.support = computeSupport(entry.members);
        raiseErrors(entry.support, GlobalScope);
    } else {
        // The errors must go first, as dropErrors finds them through the support value that the
        // next line discards.
        dropErrors(entry.support, GlobalScope);
        entry.support.reset();
    }
    // The entry's own id is used because entryOf may have fallen back to the global scope.
    markChanged(entry.scopeId);
}

// Moves the group's fixtures out of the global scope into a new one. With global members 1, 2, 3
// and 4 and a group of 3, 4 and 9, the scope gets 3 and 4 and the global scope keeps 1 and 2;
// fixture 9 is not configured and joins neither. A missing group gives an empty scope.
void SupportTracker::addScope(Archive::ObjectId groupId, bool enabled)
{
    Bitvector members(FixtureErrorUpdater::FixtureSlots);
    const auto object = committed(GROUP_ARRAY_ID, groupId);
    if (const Group *group = object.as<Group>()) {
        Bitvector groupMembers = group->fixtureBitset();
        // Brings the group's bits to the same length as the global set before the two are
        // intersected.
        groupMembers.resize(FixtureErrorUpdater::FixtureSlots);
        members = m_global.members & groupMembers;
    }
    if (members.any()) {
        m_global.members -= members;
        // This comes before the new scope's errors are raised. Recomputing may clear the global
        // scope's old errors, which can include fixtures that just moved, and would wipe errors
        // raised earlier.
        recomputeGlobalSupport();
    }
    ScopeEntry entry{groupId, std::nullopt, members};
    if (enabled)
        entry.support = computeSupport(members);
    const ScopeEntry &added = m_groupScopes.insert_or_assign(groupId, std::move(entry)).first->second;
    markChanged(groupId);
    raiseErrors(added.support, GlobalScope);
}

void SupportTracker::removeScope(Archive::ObjectId scopeId)
{
    const auto found = m_groupScopes.find(scopeId);
    if (found == m_groupScopes.end())
        return;
    const ScopeEntry &entry = found->second;
    if (entry.members.any()) {
        // Members return to the global scope, the removed scope's errors are dropped, and only
        // then is the global support recomputed. That order lets the recomputation raise errors
        // for the returned fixtures without the drop clearing them again.
        m_global.members |= entry.members;
        dropErrors(entry.support, GlobalScope);
        recomputeGlobalSupport();
    }
    // entry refers into the map, so erasing comes after its last use.
    m_groupScopes.erase(found);
    markChanged(scopeId);
}

// Walks the scopes and overrides side by side and brings the scopes into line. With scopes 5 and 8
// and overrides 5 and 7, scope 5 gets its on/off state checked, 7 is added and 8 is removed.
// Without a preset editor a default ColourPreset applies.
void SupportTracker::syncWithColourSettings()
{
    const ColourPreset colour = m_presetEditor ? m_presetEditor->colourSettings() : ColourPreset();
    setScopeEnabled(GlobalScope, colour.parameters.calvioEnabled);
    // The scopes and the group overrides, together in id order.
    auto scope = m_groupScopes.begin();
    auto override = colour.groupParameters.begin();
    while (scope != m_groupScopes.end() || override != colour.groupParameters.end()) {
        if (override == colour.groupParameters.end() ||
            (scope != m_groupScopes.end() && scope->first < override->first)) {
            const Archive::ObjectId gone = scope->first;
            // The iterator moves on before the removal, which erases the element it pointed to.
            ++scope;
            removeScope(gone);
        } else if (scope == m_groupScopes.end() || override->first < scope->first) {
            // The new id sorts before the current scope, or after all of them at the end, so the
            // walk does not visit it again.
            addScope(override->first, override->second.calvioEnabled);
            ++override;
        } else {
            setScopeEnabled(scope->first, override->second.calvioEnabled);
            ++scope;
            ++override;
        }
    }
    emitSupportChanged();
}

void SupportTracker::setFixtureSupported(const Fixture &fixture, bool supported)
{
    ScopeEntry &entry = entryOf(scopeOf(fixture.groupId));
    const quint32 id = fixture.id();
    // Nothing to do when the fixture is not a member, the scope is off, or the recorded state
    // already equals the requested one.
    if (!entry.members.test(id) || !entry.support || entry.support->unsupported.test(id) != supported)
        return;
    ScopeSupport &support = *entry.support;
    if (supported) {
        support.unsupported.reset(id);
        dropErrors(entry.support, id);
    } else {
        support.unsupported.set(id);
        raiseErrors(entry.support, id);
    }
    const SupportLevel level = supportLevel(entry.members, support.unsupported);
    // Raising and dropping act only on a partly supported level, so surrounding the change with
    // both covers every transition. With members 1 and 2 both unsupported, 2 becoming supported
    // turns NoneSupported into PartlySupported: the drop does nothing and the raise adds the error
    // for 1. In the reverse case the drop clears both.
    if (level != support.level) {
        dropErrors(entry.support, GlobalScope);
        support.level = level;
        raiseErrors(entry.support, GlobalScope);
    }
    markChanged(entry.scopeId);
}

// Membership is recorded even while the scope is off, so that switching it on later computes over
// the right fixtures. A fixture that is already a member is left as it is.
void SupportTracker::addFixtureToScope(const Fixture &fixture, bool supported)
{
    ScopeEntry &entry = entryOf(scopeOf(fixture.groupId));
    const quint32 id = fixture.id();
    if (entry.members.test(id))
        return;
    entry.members.set(id);
    if (!entry.support)
        return;
    ScopeSupport &support = *entry.support;
    if (supported) {
        // The level can only leave NoneSupported.
        const SupportLevel level = supportLevel(entry.members, support.unsupported);
        // Neither the unsupported set nor the level changed, so listeners need no signal.
        if (level == support.level)
            return;
        support.level = level;
        raiseErrors(entry.support, GlobalScope);
    } else {
        support.unsupported.set(id);
        raiseErrors(entry.support, id);
        const SupportLevel level = supportLevel(entry.members, support.unsupported);
        // An unsupported fixture joining a partly supported scope leaves it partly supported, so
        // no older errors need clearing. From AllSupported the level becomes PartlySupported and
        // the raise takes effect.
        if (level != support.level) {
            support.level = level;
            raiseErrors(entry.support, GlobalScope);
        }
    }
    markChanged(entry.scopeId);
}

// Finds the scope through the group id of the fixture passed in, so after a group change the
// caller must pass the object from before it.
void SupportTracker::removeFixtureFromScope(const Fixture &fixture)
{
    ScopeEntry &entry = entryOf(scopeOf(fixture.groupId));
    const quint32 id = fixture.id();
    if (!entry.members.test(id))
        return;
    entry.members.reset(id);
    if (!entry.support)
        return;
    ScopeSupport &support = *entry.support;
    // The level after the removal is worked out on a copy, because the error calls below still
    // need the old level and bits. Removing a member cannot make a scope partly supported, so
    // errors are only dropped here, not raised.
    const SupportLevel level = [&] {
        Bitvector unsupported = support.unsupported;
        unsupported.reset(id);
        return supportLevel(entry.members, unsupported);
    }();
    if (support.unsupported.test(id)) {
        dropErrors(entry.support, id);
        support.unsupported.reset(id);
        if (level != support.level) {
            dropErrors(entry.support, GlobalScope);
            support.level = level;
        }
    } else {
        // The level can only leave PartlySupported or AllSupported.
        if (level == support.level)
            return;
        // With members 1 and 2 and only 1 unsupported, removing 2 leaves NoneSupported, and the
        // error of 1 is cleared.
        dropErrors(entry.support, GlobalScope);
        support.level = level;
    }
    markChanged(entry.scopeId);
}

void SupportTracker::onFixtureConfigured(Archive::ObjectId fixtureId, Archive::ObjectId panelId)
{
    // A configured fixture without a panel is not a member of a scope.
    if (panelId == ConfiguredFixtures::NoPanel)
        return;
    if (const auto fixture = fixtureOf(fixtureId))
        addFixtureToScope(*fixture, supportsOnPanel(*fixture, panelId));
}

void SupportTracker::onFixtureUnconfigured(Archive::ObjectId fixtureId)
{
    // A fixture that can no longer be read is skipped here; onFixturesChanged removes deleted
    // fixtures using the object from before the deletion.
    if (const auto fixture = fixtureOf(fixtureId))
        removeFixtureFromScope(*fixture);
}

void SupportTracker::onFixturePanelChanged(Archive::ObjectId fixtureId, Archive::ObjectId panelId)
{
    if (panelId == ConfiguredFixtures::NoPanel) {
        onFixtureUnconfigured(fixtureId);
        return;
    }
    // Changing from one panel to another keeps the membership and only judges support again.
    if (const auto fixture = fixtureOf(fixtureId))
        setFixtureSupported(*fixture, supportsOnPanel(*fixture, panelId));
}

void SupportTracker::onConfiguredFixturesChanged(const ConfiguredFixturesChangeSet &changes)
{
    // Refreshed first, because fixtureSupportsCalvio and the other handlers look up panels in this
    // copy.
    m_configuredFixtures = committed(configuredFixturesRef.arrayId, configuredFixturesRef.objectId);
    constexpr quint32 NoPanel = ConfiguredFixtures::NoPanel;
    for (const auto &[fixtureId, entry] : changes.removed)
        if (isConfigured(entry))
            onFixtureUnconfigured(fixtureId);
    for (const auto &[fixtureId, entry] : changes.added)
        if (isConfigured(entry) && entry.panelId != NoPanel)
            onFixtureConfigured(fixtureId, entry.panelId);
    for (const auto &[fixtureId, entries] : changes.changed) {
        const auto &[before, after] = entries;
        const bool wasConfigured = isConfigured(before);
        const bool isNowConfigured = isConfigured(after);
        // A change into a display class may still come without a panel; onFixtureConfigured
        // ignores that case.
        if (wasConfigured != isNowConfigured) {
            if (isNowConfigured)
                onFixtureConfigured(fixtureId, after.panelId);
            else
                onFixtureUnconfigured(fixtureId);
        } else if (isNowConfigured && before.panelId != after.panelId) {
            // Losing the panel ends the membership and gaining one starts it, just as if the
            // fixture had been removed or added.
            if (after.panelId == NoPanel)
                onFixtureUnconfigured(fixtureId);
            else if (before.panelId == NoPanel)
                onFixtureConfigured(fixtureId, after.panelId);
            else
                onFixturePanelChanged(fixtureId, after.panelId);
        }
    }
    emitSupportChanged();
}

void SupportTracker::onFixturesChanged(const Archive::ArrayChangeSignal &signal)
{
    const ConfiguredFixtures *fixtures = configured();
    if (!fixtures || !signal.changes)
        return;
    const auto change = Archive::ArrayChange<Fixture>::fromChangeSet(*signal.changes);
    // The removed objects still carry their group id, which is needed to find the scope they were
    // in.
    for (const auto &removed : change.removed)
        removeFixtureFromScope(*removed);
    for (const auto &modified : change.changed) {
        if (!fixtures->fixtures().count(modified.objectId))
            continue;
        const Fixture &before = *modified.oldObject;
        const Fixture &after = *modified.newObject;
        // Only a member moves: a fixture outside every scope (not configured) stays outside.
        if (before.groupId != after.groupId && scopeOf(before.groupId) != scopeOf(after.groupId) &&
            entryOf(scopeOf(before.groupId)).members.test(modified.objectId)) {
            // The old object leads to the scope being left and the new one to the scope being
            // joined. A move between two groups without overrides stays in the global scope and
            // does not get here.
            removeFixtureFromScope(before);
            addFixtureToScope(after, fixtureSupportsCalvio(after));
        }
        if (before.templateId != after.templateId) {
            const bool supported = fixtureSupportsCalvio(after);
            // If the fixture has just joined a scope above, its state is already recorded and
            // setFixtureSupported returns without effect.
            if (fixtureSupportsCalvio(before) != supported)
                setFixtureSupported(after, supported);
        }
    }
    emitSupportChanged();
}

void SupportTracker::onPanelsChanged(const Archive::ArrayChangeSignal &signal)
{
    const ConfiguredFixtures *fixtures = configured();
    if (!fixtures || !signal.changes)
        return;
    const auto change = Archive::ArrayChange<Panel>::fromChangeSet(*signal.changes);
    for (const auto &modified : change.changed) {
        const bool supported = panelSupportsCalvio(*modified.newObject);
        // Panels change for many reasons; only a flip of the Calvio status matters here.
        if (panelSupportsCalvio(*modified.oldObject) == supported)
            continue;
        const quint32 fixtureId = fixtures->fixtureOfPanel(modified.objectId);
        if (fixtureId == ConfiguredFixtures::NoFixture)
            continue;
        if (const auto fixture = fixtureOf(fixtureId))
            setFixtureSupported(*fixture, supported);
    }
    emitSupportChanged();
}

void SupportTracker::emitSupportChanged()
{
    if (m_changedScopes.empty())
        return;
    // The set is taken over and emptied before the signal goes out, so a slot that calls back into
    // the tracker starts a new set and neither loses ids nor repeats these.
    ScopeIds scopeIds = std::move(m_changedScopes);
    m_changedScopes.clear();
    emit supportChanged(scopeIds);
}

} // namespace Calvio
