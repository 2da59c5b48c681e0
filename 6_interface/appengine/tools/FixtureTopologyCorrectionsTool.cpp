/*
 * Collects the project's fixture strings and the discovered panel chains into one
 * TopologyCheck::Inputs value and hands it to TopologyCheck::run() together with the three
 * correction stores kept here. Control normally enters through scheduleCheck(): the timer fires,
 * and timerEvent() runs the check and then emits the signal. A direct call of
 * detectTopologyErrors() does the same work without emitting. Either topology may be null, and its
 * part of the inputs then stays empty.
 */
#include "appengine/tools/FixtureTopologyCorrectionsTool.h"

#include "topology/FixtureTopology.h"
#include "topology/PanelTopology.h"

#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/FixtureUsageTracker.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ArchiveException.h"

#include <QTimerEvent>

#include <memory>

FixtureTopologyCorrectionsTool::FixtureTopologyCorrectionsTool(FixtureTopology *fixtureTopology,
                                                               PanelTopology *panelTopology, QObject *parent)
    : QObject(parent), m_fixtureTopology(fixtureTopology), m_panelTopology(panelTopology)
{
    // Only the discovered network is connected here; a change on the project side needs its own
    // call of scheduleCheck().
    if (m_panelTopology)
        connect(m_panelTopology, &PanelTopology::changed, this, &FixtureTopologyCorrectionsTool::scheduleCheck);
}

FixtureTopologyCorrectionsTool::~FixtureTopologyCorrectionsTool() = default;

void FixtureTopologyCorrectionsTool::scheduleCheck()
{
    if (m_checkTimerId == -1)
        m_checkTimerId = startTimer(CheckDelayMs, Qt::CoarseTimer);
}

void FixtureTopologyCorrectionsTool::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_checkTimerId || m_checkTimerId == -1)
        return;
    // A QObject timer repeats until it is killed. The id goes back to -1 before the check runs, so
    // a trigger that arrives during the check can start a new timer instead of being taken for a
    // pending one.
    killTimer(m_checkTimerId);
    m_checkTimerId = -1;
    detectTopologyErrors();
    emit topologyErrorsChanged();
}

TopologyCheck::Inputs FixtureTopologyCorrectionsTool::gatherInputs() const
{
    TopologyCheck::Inputs inputs;
    if (m_fixtureTopology) {
        for (const FixtureString &string : m_fixtureTopology->strings()) {
            TopologyCheck::FixtureChain chain;
            chain.rootFixtureId = string.rootFixture;
            chain.port = string.port;
            chain.nodes.reserve(size_t(string.fixtures.size()));
            for (const FixtureInfo &info : string.fixtures)
                chain.nodes.push_back({info.fixtureId, info.templateKey, info.nodeAddress});
            inputs.fixtureChains.push_back(std::move(chain));
        }
        // The lambda captures a plain copy of the pointer rather than this, so the inputs do not
        // depend on the tool, but the fixture topology must outlive them.
        const FixtureTopology *topology = m_fixtureTopology;
        inputs.upstreamLinkIndex = [topology](quint32 fixtureId) { return topology->upstreamLink(fixtureId).second; };
    }
    if (m_panelTopology) {
        const auto infos = m_panelTopology->onlinePanelInfos(PanelTopology::UnknownPort, true);
        inputs.discoveredChains.reserve(size_t(infos.size()));
        for (const PanelTopology::PanelInfo &info : infos) {
            TopologyCheck::DiscoveredChain chain;
            chain.devices.reserve(size_t(info.entries.size()));
            for (const PanelTopology::DeviceEntry &entry : info.entries)
                chain.devices.push_back({entry.nodeAddress, entry.templateKey, entry.fixtureClass});
            inputs.discoveredChains.push_back(std::move(chain));
        }
    }
    // The tracker is shared: it stays valid for the check even when a commit replaces it.
    std::shared_ptr<const FixtureUsageTracker> tracker;
    try {
        tracker = Archive::getObject(fixtureUsageTrackerRef).shareAs<FixtureUsageTracker>();
    } catch (const Archive::archive_exception &) {
        // No project database: no fixture is associated.
    }
    // Captured by value, so the closure shares ownership of the tracker. With no tracker each
    // address maps to NoFixture.
    inputs.fixtureOfNode = [tracker](quint64 address) {
        return tracker ? tracker->fixtureOfNode(address) : TopologyCheck::NoFixture;
    };
    // Runs when the check asks, not while the inputs are gathered, so it reads the database as it
    // is then. Both arrays are looked up first; a missing array or an object of another type
    // counts as 0 ports.
    inputs.portCount = [](quint32 fixtureId) -> quint16 {
        if (!Archive::findArray(FIXTURE_ARRAY_ID) || !Archive::findArray(FIXTURE_TEMPLATE_ARRAY_ID))
            return 0;
        const Archive::ConstObjectPtr fixture = Archive::getObject(FIXTURE_ARRAY_ID, fixtureId);
        const auto *baseFixture = fixture.as<Fixture>();
        if (!baseFixture)
            return 0;
        const Archive::ConstObjectPtr fixtureTemplate =
            Archive::getObject(FIXTURE_TEMPLATE_ARRAY_ID, baseFixture->templateId);
        const auto *rootTemplate = fixtureTemplate.as<FixtureTemplate>();
        return rootTemplate ? rootTemplate->portCount : 0;
    };
    return inputs;
}

void FixtureTopologyCorrectionsTool::detectTopologyErrors()
{
    TopologyCheck::run(gatherInputs(), {m_topologyCorrections, m_associationCorrections, m_rootNodeCorrections},
                       m_reportedRoots);
}

void FixtureTopologyCorrectionsTool::clearCorrections()
{
    // The logged roots go too, so the next project can report its own. A timer already running is
    // not stopped.
    m_topologyCorrections.clear();
    m_associationCorrections.clear();
    m_rootNodeCorrections.clear();
    m_reportedRoots.clear();
}

void FixtureTopologyCorrectionsTool::fixturesRemoved(const Archive::ArrayChange<Fixture> &changes)
{
    // Done now because the check that would replace these entries comes only after the delay.
    for (const auto &fixture : changes.removed)
        m_associationCorrections.removeFixture(fixture->id());
    if (!changes.removed.empty())
        scheduleCheck();
}

void FixtureTopologyCorrectionsTool::retranslate()
{
    m_topologyCorrections.retranslate();
    m_associationCorrections.retranslate();
}
