/*
 * Derives cable redundancy errors from three inputs: the platform definition, the enabled loops
 * and the topology of the output ports. Each input has a setter that ends in recompute, which
 * replaces m_errors only if the result differs, then emits the signal, updates the fixture errors
 * through the helper and writes the log. The helper exists only between start and reset; outside
 * that time errors are still computed and logged, but no fixture is marked.
 */
#include "models/RedundancyErrorMonitor.h"

#include "archive/Archive.h"
#include "vortan_core/Log.h"
#include "zentavo_objects/PanelNetworkState.h"
#include "zentavo_objects/ProjectProperties.h"
#include "zentavo_objects/RedundantLoop.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <QCoreApplication>

namespace {

// What the monitor asks the platform, under the platform definition's names (the one place that
// maps them):
//  - an output's display name is portName of its output number;
//  - the trunk of an output is trunkOfPort, named by trunkName;
//  - an output whose panels cannot run cable redundancy is a trunk's direct port (isTrunkPort);
//  - the outputs of a processor port are the direct ports of that trunk (trunkPorts with
//    TrunkDirectPort), none on platforms without trunks;
//  - an error's kind is its loop state, numbered as the redundant-loop report numbers its states.
QString outputName(const PlatformDefinition &definition, const OutputPortKey &output)
{
    return definition.portName(quint32(output.output));
}

QString trunkNameOfOutput(const PlatformDefinition &definition, const OutputPortKey &output)
{
    return definition.trunkName(definition.trunkOfPort(quint32(output.output)));
}

bool isRedundancyUnsupportedOutput(const PlatformDefinition &definition, const OutputPortKey &output)
{
    return definition.isTrunkPort(quint32(output.output));
}

std::optional<std::vector<quint32>> outputsOfPort(const PlatformDefinition &definition, quint32 port)
{
    return definition.trunkPorts(OutputPortKind::TrunkDirectPort, port);
}

QLatin1String kindText(const CableRedundancyError &error)
{
    return panelLoopStatusText(RedundantLoopState(quint8(error.state)));
}

// The names of the connected outputs, ", " between them; "No connection" without any.
QString connectionText(const PlatformDefinition &definition, const CableRedundancyError &error)
{
    // The shared list text expects a loop entry, so the connections are repacked into one. Only
    // the output number goes in; the sub-port is dropped.
    RedundantLoopEntry entry{RedundantLoopState(quint8(error.state)), {}};
    for (const OutputPortKey &connected : error.connections)
        entry.outputs.insert(quint32(connected.output));
    return panelConnectionListText(entry, [&](quint32 output) { return definition.portName(output); });
}

template<class T> std::shared_ptr<const T> committed(const Archive::ObjectRef &ref)
{
    // A failed lookup becomes a null pointer, so callers can skip the object with a plain test.
    // The shared pointer keeps the object alive while it is read.
    try {
        return Archive::getObject(ref).shareAs<T>();
    } catch (const Archive::archive_exception &) {
        return nullptr;
    }
}

} // namespace

FixtureRedundancyErrorHelper::FixtureRedundancyErrorHelper(const RedundancyErrorMonitor &monitor)
    : FixtureErrorUpdater(FixtureErrorType::RedundancyCabling), m_monitor(monitor)
{ }

void FixtureRedundancyErrorHelper::update(const std::map<quint32, ConfiguredFixtures::Entry> &fixtureMap)
{
    const RedundancyErrorMonitor::Errors &errors = m_monitor.errors();
    for (const auto &[fixtureId, entry] : fixtureMap) {
        // Errors are keyed by output, so each fixture is matched through its interface. Fixtures
        // without an error are cleared explicitly, which removes a message left from an earlier
        // state.
        const auto error = errors.find(entry.interface);
        if (error == errors.end())
            clearError(fixtureId);
        else
            setError(fixtureId, m_monitor.fixtureErrorText(error->first, error->second));
    }
}

RedundancyErrorMonitor::RedundancyErrorMonitor(QObject *parent) : QObject(parent) { }

RedundancyErrorMonitor::~RedundancyErrorMonitor() = default;

// A null definition is accepted and leads to an empty error set. There is no comparison here as in
// the other setters, but recompute itself stops when the errors stay the same.
void RedundancyErrorMonitor::setPlatformDefinition(std::shared_ptr<const PlatformDefinition> definition)
{
    m_definition = std::move(definition);
    recompute();
}

void RedundancyErrorMonitor::setEnabledLoops(quint32 enabledLoops)
{
    if (enabledLoops == m_enabledLoops)
        return;
    m_enabledLoops = enabledLoops;
    recompute();
}

void RedundancyErrorMonitor::setTopology(const OutputPortMap &links)
{
    if (links == m_topology)
        return;
    m_topology = links;
    recompute();
}

void RedundancyErrorMonitor::onProjectPropertiesChanged(const Archive::ObjectChangeSignal &change)
{
    // When the new object is missing or of another type, the last known loops stay in force.
    if (const ProjectProperties *properties = change.newObject.as<ProjectProperties>())
        setEnabledLoops(properties->redundantNetworkLoops);
}

void RedundancyErrorMonitor::onPanelNetworkStateChanged(const Archive::ObjectChangeSignal &change)
{
    if (const PanelNetworkState *network = change.newObject.as<PanelNetworkState>())
        setTopology(network->channelLoops.loops);
}

void RedundancyErrorMonitor::onConfiguredFixturesChanged(const Archive::ObjectChangeSignal &change)
{
    const ConfiguredFixtures *fixtures = change.newObject.as<ConfiguredFixtures>();
    // The errors themselves do not depend on the configured fixtures, so it is enough to assign
    // the existing ones to the new set of fixtures.
    if (fixtures && m_errorHelper)
        m_errorHelper->update(fixtures->fixtures());
}

void RedundancyErrorMonitor::start()
{
    // The old helper is destroyed before the new one is built; assigning alone would let both
    // exist for a moment.
    m_errorHelper.reset();
    // The helper has to exist before the values are read, so that a recompute triggered by the
    // setters reaches the fixtures.
    m_errorHelper = std::make_unique<FixtureRedundancyErrorHelper>(*this);
    if (const auto properties = committed<ProjectProperties>(projectPropertiesRef))
        setEnabledLoops(properties->redundantNetworkLoops);
    if (const auto network = committed<PanelNetworkState>(panelNetworkStateRef))
        setTopology(network->channelLoops.loops);
}

// Writes the members directly instead of using the setters, so closing down emits no signal and
// logs nothing. The platform definition is kept for the next start.
void RedundancyErrorMonitor::reset()
{
    m_enabledLoops = 0;
    m_topology.clear();
    m_errors.clear();
    m_errorHelper.reset();
}

bool RedundancyErrorMonitor::hasCableRedundancyErrors() const
{
    if (!m_definition)
        return false;
    // Only errors on outputs that are direct trunk ports count; a loop error on another output
    // leaves the result false.
    for (const auto &entry : m_errors)
        if (isRedundancyUnsupportedOutput(*m_definition, entry.first))
            return true;
    return false;
}

bool RedundancyErrorMonitor::hasPortError(quint32 port) const
{
    if (!m_definition)
        return false;
    const auto outputs = outputsOfPort(*m_definition, port);
    if (!outputs || outputs->empty())
        return false;
    // Any sub-port of the output.
    const auto found = m_errors.lower_bound(OutputPortKey(qint32(outputs->front()), 0));
    return found != m_errors.end() && quint32(found->first.output) == outputs->front();
}

QString RedundancyErrorMonitor::fixtureErrorText(const OutputPortKey &output, const CableRedundancyError &error) const
{
    if (!m_definition)
        return QString();
    // On such an output the lack of support is the whole message; the loop state and the
    // connections are not mentioned.
    if (isRedundancyUnsupportedOutput(*m_definition, output))
        return QCoreApplication::translate("QObject",
                                           "Trunk %1: Tarvo panels currently do not support cable redundancy")
            .arg(trunkNameOfOutput(*m_definition, output));
    // Passing all texts in one arg call replaces the markers together, so a percent sign followed
    // by a digit in an output name is not taken for a marker.
    return QStringLiteral("%1: %2=>%3")
        .arg(QCoreApplication::translate("QObject", kindText(error).data()), outputName(*m_definition, output),
             connectionText(*m_definition, error));
}

void RedundancyErrorMonitor::recompute()
{
    Errors errors;
    if (m_definition)
        errors = m_definition->redundancyErrors(m_enabledLoops, m_topology);
    if (errors == m_errors)
        return;
    // The new errors are stored before the signal, because listeners and the helper read them back
    // through the monitor.
    m_errors = std::move(errors);
    emit badRedundancyConnectionsChanged();
    if (m_errorHelper) {
        if (const auto fixtures = committed<ConfiguredFixtures>(configuredFixturesRef))
            m_errorHelper->update(fixtures->fixtures());
    }
    logErrors();
}

void RedundancyErrorMonitor::logErrors() const
{
    // As recompute calls this only after a change, an empty set means that earlier errors have
    // just gone.
    if (m_errors.empty()) {
        logMessage(LogPriorities::Warning, "[Redundancy Topology]: No errors detected");
        return;
    }
    // The definition can be dereferenced here, because recompute produces errors only when there
    // is one.
    for (const auto &[output, error] : m_errors) {
        if (isRedundancyUnsupportedOutput(*m_definition, output)) {
            logMessage(LogPriorities::Critical,
                       "[Redundancy Topology]: Trunk %s: Tarvo panels currently do not support cable redundancy.",
                       trunkNameOfOutput(*m_definition, output).toLocal8Bit().constData());
        } else {
            // The temporary byte arrays live until the end of the full statement, so the pointers
            // stay valid during the call.
            logMessage(LogPriorities::Critical, "[Redundancy Topology]: %s: %s=>%s", kindText(error).data(),
                       outputName(*m_definition, output).toLocal8Bit().constData(),
                       connectionText(*m_definition, error).toLocal8Bit().constData());
        }
    }
}
