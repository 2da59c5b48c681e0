/*
 * Collects the gamuts that panels report and derives from them a gamut set per fixture template
 * and one gamut common to the templates. Panel changes update the table and mark template keys
 * dirty; a single-shot timer then writes the results in one edit transaction. A second path turns
 * the two highlight flags of the committed state into zebra parameters for the panels, gated by
 * m_zebraEnabled. It runs when panels are added, when the state changes and when the gate is
 * switched, and its writes leave through send, which queues them.
 */
#include "mirel/SpectrelServer.h"

#include "command_helpers/ProjectTemplates.h"
#include "topology/UnitApplicationHooks.h"
#include "vortan_core/Geometry.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/FixtureTemplateState.h"
#include "zentavo_objects/FixtureUsageTracker.h"
#include "zentavo_objects/SpectrelState.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ArchiveException.h"
#include "archive/ConstArrayIterator.h"
#include "archive/ObjectIterator.h"

#include <QMetaObject>

#include <cmath>

namespace {

const PID ZebraOutOfGamut(1205, 0);
const PID ZebraOverbright(1206, 0);
const PID AchievableColour(1210, 0);

// The BT.2020 primaries that the common gamut is fitted towards.
const QPointF ReferenceRed(0.708, 0.292);
const QPointF ReferenceGreen(0.170, 0.797);
const QPointF ReferenceBlue(0.131, 0.046);

// Null means that the state could not be read; onPanelsChanged then takes both highlights as off,
// and setZebraEnabled writes nothing.
std::shared_ptr<const SpectrelState> committedState()
{
    try {
        return Archive::getObject(spectrelStateRef).shareAs<SpectrelState>();
    } catch (const Archive::archive_exception &) {
        return nullptr;
    }
}

// The vertex farthest from the segment; the first of equals wins.
QPointF farthestFrom(const std::vector<QPointF> &polygon, const QPointF &start, const QPointF &end)
{
    // With the strict comparison against 0, an empty polygon or one lying wholly on the segment
    // gives (0, 0).
    double best = 0.0;
    QPointF found(0.0, 0.0);
    for (const QPointF &vertex : polygon) {
        const double distance = closestPointOnSegment(vertex, start, end).distance;
        if (distance > best) {
            best = distance;
            found = vertex;
        }
    }
    return found;
}

QByteArray zebraByte(bool on)
{
    return QByteArray(1, on ? char(1) : char(0));
}

} // namespace

SpectrelServer::SpectrelServer(QObject *parent) : QObject(parent)
{
    registerParameterWriteListTypes();
    m_refreshTimer.setSingleShot(true);
    m_refreshTimer.setInterval(RefreshIntervalMs);
    connect(&m_refreshTimer, &QTimer::timeout, this, &SpectrelServer::refreshDirtyGamuts);
}

std::optional<SpectrelGamut> SpectrelServer::fromAchievableColour(const QByteArray &value)
{
    // The first byte is read as signed, so 0 and 0x80 to 0xFF mean no gamut, as does a value
    // shorter than 21 bytes.
    if (value.size() < 21 || qint8(value.at(0)) <= 0)
        return std::nullopt;
    return Chromaticities::fromPanelBlock(reinterpret_cast<const quint8 *>(value.constData()), size_t(value.size()));
}

void SpectrelServer::onPanelsChanged(const Archive::ArrayChange<Panel> &change)
{
    const auto state = committedState();
    const bool outOfGamut = state && state->highlightOutOfGamut;
    const bool overbright = state && state->highlightOverbright;
    ParameterWriteList writes;
    const FixTemplateKey defaultKey;

    for (const auto &panel : change.added) {
        if (panel->key == defaultKey)
            continue;
        PanelGamutEntry entry{panel->nodeAddress.value, panel->id(), panel->key,
                              fromAchievableColour(panel->parameterValue(AchievableColour, true))};
        // A new panel without a gamut would add nothing to its template's set, so it causes no
        // refresh.
        if (entry.gamut)
            m_dirtyTemplates.insert(panel->key);
        m_panelGamuts.insert(entry);
        // A new panel is sent just the flags that are on; with both off, or the gate closed, it
        // gets no list at all.
        if (m_zebraEnabled && (outOfGamut || overbright)) {
            auto &list = writes[panel->nodeAddress];
            if (outOfGamut)
                list.emplace_back(ZebraOutOfGamut, zebraByte(true));
            if (overbright)
                list.emplace_back(ZebraOverbright, zebraByte(true));
        }
    }
    for (const auto &panel : change.removed) {
        if (m_panelGamuts.eraseByPanel(panel->id()))
            m_dirtyTemplates.insert(panel->key);
    }
    for (const auto &modification : change.changed) {
        PanelGamutEntry *entry = m_panelGamuts.findByPanel(modification.objectId);
        if (!entry)
            continue;
        const Panel &before = *modification.oldObject;
        const Panel &after = *modification.newObject;
        if (!(before.key == after.key)) {
            // Both keys become dirty, because the panel's gamut leaves the old template's set and
            // joins the new one's.
            m_dirtyTemplates.insert(before.key);
            m_dirtyTemplates.insert(after.key);
            m_panelGamuts.setTemplateKey(modification.objectId, after.key);
            entry = m_panelGamuts.findByPanel(modification.objectId);
        }
        const QByteArray oldValue = before.parameterValue(AchievableColour, true);
        const QByteArray newValue = after.parameterValue(AchievableColour, true);
        // The raw bytes are compared, so a change to some other parameter of the panel does not
        // cause a refresh.
        if (oldValue != newValue) {
            entry->gamut = fromAchievableColour(newValue);
            m_dirtyTemplates.insert(after.key);
        }
    }
    send(writes);
    // A running timer is not restarted: a steady stream of changes cannot put the refresh off, and
    // keys marked meanwhile join the same transaction.
    if (!m_dirtyTemplates.empty() && !m_refreshTimer.isActive())
        m_refreshTimer.start();
}

void SpectrelServer::onStateChanged(const SpectrelState *previous, const SpectrelState *current)
{
    applyStateChange(previous, current);
}

void SpectrelServer::applyStateChange(const SpectrelState *previous, const SpectrelState *current)
{
    if (!current)
        return;
    int outOfGamut = current->highlightOutOfGamut ? On : Off;
    int overbright = current->highlightOverbright ? On : Off;
    // Without a previous state both flags are written. Otherwise a flag that kept its value
    // becomes Unchanged and is left out: going from (on, off) to (on, on) sends just the
    // overbright parameter.
    if (previous) {
        const bool sameOutOfGamut = current->highlightOutOfGamut == previous->highlightOutOfGamut;
        const bool sameOverbright = current->highlightOverbright == previous->highlightOverbright;
        if (sameOutOfGamut && sameOverbright)
            return;
        if (sameOutOfGamut)
            outOfGamut = Unchanged;
        if (sameOverbright)
            overbright = Unchanged;
    }
    writeZebraParameters(outOfGamut, overbright);
}

void SpectrelServer::setZebraEnabled(bool enabled)
{
    if (enabled == m_zebraEnabled)
        return;
    // Set before the write, since writeZebraParameters combines the flags with it: switching off
    // sends 0 for both parameters even where the state has them on.
    m_zebraEnabled = enabled;
    const auto state = committedState();
    if (!state)
        return;
    writeZebraParameters(state->highlightOutOfGamut ? On : Off, state->highlightOverbright ? On : Off);
}

void SpectrelServer::stopRefreshTimer()
{
    m_refreshTimer.stop();
    // Kept, the old project's entries would refuse the next project's panels of the same node
    // addresses or ids (the unique indices) and leave them with the old template and gamut.
    m_panelGamuts.clear();
    // A key left here would be processed in the next project's first refresh.
    m_dirtyTemplates.clear();
}

void SpectrelServer::writeZebraParameters(int outOfGamut, int overbright)
{
    ParameterWriteList writes;
    try {
        if (Archive::findArray(PANEL_ARRAY_ID)) {
            Archive::ObjectIterator<Panel> panels(Archive::ConstArrayIterator::committed(PANEL_ARRAY_ID));
            while (panels.next()) {
                // Covers the committed panels from the array itself, not the table, so panels with
                // a default key, which onPanelsChanged passes over, are written too.
                auto &list = writes[panels.object()->nodeAddress];
                if (outOfGamut != Unchanged)
                    list.emplace_back(ZebraOutOfGamut, zebraByte(outOfGamut == On && m_zebraEnabled));
                if (overbright != Unchanged)
                    list.emplace_back(ZebraOverbright, zebraByte(overbright == On && m_zebraEnabled));
            }
        }
    } catch (const Archive::archive_exception &) {
        // The list is sent after the whole walk, so an exception halfway leaves no panel written.
        return;
    }
    send(writes);
}

void SpectrelServer::send(const ParameterWriteList &list)
{
    if (list.empty())
        return;
    if (m_application) {
        // Queued, so the write runs from the event loop after the present handler has returned.
        // The target is looked up by name and argument types at run time: renaming it, or leaving
        // out the type registration in the constructor, still compiles but the call fails.
        QMetaObject::invokeMethod(m_application, "setPanelParameters", Qt::QueuedConnection,
                                  Q_ARG(ParameterWriteList, list), Q_ARG(bool, false));
    } else if (UnitApplicationHooks::instance()) {
        QMetaObject::invokeMethod(this, "deliverToHooks", Qt::QueuedConnection, Q_ARG(ParameterWriteList, list));
    }
}

void SpectrelServer::deliverToHooks(const ParameterWriteList &writes)
{
    // Asked for again, because the hooks may have been removed between queueing and delivery.
    if (UnitApplicationHooks *hooks = UnitApplicationHooks::instance())
        hooks->setPanelParameters(writes, false);
}

void SpectrelServer::refreshDirtyGamuts()
{
    if (m_dirtyTemplates.empty())
        return;
    // A failed transaction commits nothing; the dirty set goes all the same.
    Archive::runEditTransaction([this] { return refreshEdit(); }, [](const Archive::archive_exception &) {});
    m_dirtyTemplates.clear();
}

bool SpectrelServer::refreshEdit()
{
    // Reads the pending objects, so that it sees what this transaction has already changed.
    // Without a tracker the template sets are skipped, but the common gamut is still recomputed.
    if (Archive::getPendingObject(fixtureUsageTrackerRef).shareAs<FixtureUsageTracker>()) {
        auto *tracker = Archive::editObject(fixtureUsageTrackerRef).as<FixtureUsageTracker>();
        for (const FixTemplateKey &key : m_dirtyTemplates) {
            qint32 id = tracker->templateIndex(key);
            // The template has no state objects yet; they are made here, and the returned index
            // serves as the object id below. A key whose template cannot be found is passed over.
            if (id == -1) {
                const std::shared_ptr<const FixtureTemplate> fixtureTemplate = findFixtureTemplate(key, nullptr);
                if (!fixtureTemplate)
                    continue;
                id = addFixtureTemplateStateObjects(*fixtureTemplate, *tracker);
            }
            // Rebuilt in full from the table, so the gamuts of removed panels drop out, and the
            // set ends empty when no panel of the key reports one.
            GamutSet gamuts;
            for (const SpectrelGamut &gamut : m_panelGamuts.gamutsOf(key))
                gamuts.insert(gamut);
            const Archive::ObjectRef stateRef(Archive::CURRENT_DATABASE, FIXTURE_TEMPLATE_STATE_ARRAY_ID,
                                              Archive::ObjectId(id));
            if (!Archive::getPendingObject(stateRef).shareAs<FixtureTemplateState>())
                continue;
            Archive::editObject(stateRef).as<FixtureTemplateState>()->gamuts = std::move(gamuts);
        }
    }
    updateCommonGamut();
    return true;
}

void SpectrelServer::updateCommonGamut()
{
    // Intersects the gamut triangles of all template states, not just the dirty ones. The optional
    // tells "no gamut seen yet" from an intersection that has become empty; with a plain vector
    // the next triangle would wrongly start afresh.
    std::optional<std::vector<QPointF>> polygon;
    if (Archive::findArray(FIXTURE_TEMPLATE_STATE_ARRAY_ID)) {
        Archive::ObjectIterator<FixtureTemplateState> states(
            Archive::ConstArrayIterator::pending(FIXTURE_TEMPLATE_STATE_ARRAY_ID));
        while (states.next()) {
            for (const SpectrelGamut &gamut : states.object()->gamuts) {
                // Red, blue, green: clockwise in the chromaticity plane.
                const std::vector<QPointF> triangle{gamut.red(), gamut.blue(), gamut.green()};
                polygon = polygon ? clipPolygon(*polygon, triangle) : triangle;
            }
        }
    }
    if (!Archive::getPendingObject(spectrelStateRef).shareAs<SpectrelState>())
        return;
    auto *state = Archive::editObject(spectrelStateRef).as<SpectrelState>();
    // Fewer than three vertices enclose no area: the gamuts have nothing in common, or none was
    // reported, and a former result is removed.
    if (!polygon || polygon->size() < 3) {
        if (state->achievableGamut)
            state->achievableGamut.reset();
        return;
    }
    SpectrelGamut common; // BT.2020, D65, 1000 nits
    // Clipping can leave more than three corners, so each primary is the corner farthest from the
    // opposite reference edge. For a single triangle (0.64, 0.33), (0.30, 0.60), (0.15, 0.06) the
    // distances from the green-blue edge are about 0.49, 0.14 and 0.02, so the first becomes red.
    common.setRed(farthestFrom(*polygon, ReferenceGreen, ReferenceBlue));
    common.setGreen(farthestFrom(*polygon, ReferenceBlue, ReferenceRed));
    common.setBlue(farthestFrom(*polygon, ReferenceRed, ReferenceGreen));
    state->achievableGamut = common;
}
