#pragma once
// Wrong cable-redundancy wiring, per panel output: the monitor compares the panel network as
// discovered (the channel loops of PanelNetworkState) with the loops the project enables
// (ProjectProperties), keeps the platform definition's list of redundancy errors per output,
// announces and logs every change of it, and marks every configured fixture on a faulty output
// with a RedundancyCabling fixture error. The output property model and the topology view read
// the list. Nothing is recomputed, announced, logged or written while inputs and result stay the
// same.
//
// The engine creates one; the application object sets the platform definition when the platform
// is set up (before a project opens), calls start when a project has been opened, forwards the
// changes of ProjectProperties, PanelNetworkState and ConfiguredFixtures, and calls reset when
// the project closes. Main thread.

#include "platform_definitions/PlatformDefinition.h"

#include "archive/ObjectChangeSignal.h"
#include "zentavo_objects/ConfiguredFixtures.h"
#include "zentavo_objects/FixtureErrorUpdater.h"
#include "zentavo_objects/OutputPortKey.h"

#include <QObject>

#include <map>
#include <memory>

class RedundancyErrorMonitor;

// Writes the RedundancyCabling errors of the fixtures on faulty outputs. A fixture keeps the text
// it got when its error appeared.
class FixtureRedundancyErrorHelper : public FixtureErrorUpdater
{
public:
    explicit FixtureRedundancyErrorHelper(const RedundancyErrorMonitor &monitor);

    // Every fixture of the first fixture map, whatever its class: an error with the text of its
    // output's error, or none.
    void update(const std::map<quint32, ConfiguredFixtures::Entry> &fixtureMap);

private:
    const RedundancyErrorMonitor &m_monitor;
};

class RedundancyErrorMonitor : public QObject
{
    Q_OBJECT

public:
    using Errors = CableRedundancyErrors;

    explicit RedundancyErrorMonitor(QObject *parent = nullptr);
    ~RedundancyErrorMonitor() override;

    void setPlatformDefinition(std::shared_ptr<const PlatformDefinition> definition);
    // Each recomputes when the value differs from the stored one.
    void setEnabledLoops(quint32 enabledLoops);
    void setTopology(const OutputPortMap &links);

    void onProjectPropertiesChanged(const Archive::ObjectChangeSignal &change);
    void onPanelNetworkStateChanged(const Archive::ObjectChangeSignal &change);
    void onConfiguredFixturesChanged(const Archive::ObjectChangeSignal &change);

    void start();
    // Forgets the project's inputs and errors without a signal; the definition stays.
    void reset();

    const Errors &errors() const { return m_errors; }
    quint32 enabledLoops() const { return m_enabledLoops; }
    const PlatformDefinition *platformDefinition() const { return m_definition.get(); }
    // Null before start and after reset.
    const FixtureRedundancyErrorHelper *errorHelper() const { return m_errorHelper.get(); }

    // Whether an output in the list has panels that cannot run cable redundancy.
    bool hasCableRedundancyErrors() const;
    // Whether the processor port's output is in the list; false on platforms without per-port
    // outputs.
    bool hasPortError(quint32 port) const;

    // The texts of an error as the fixtures and the log show them.
    QString fixtureErrorText(const OutputPortKey &output, const CableRedundancyError &error) const;

signals:
    void badRedundancyConnectionsChanged();

private:
    void recompute();
    void logErrors() const;

    std::shared_ptr<const PlatformDefinition> m_definition;
    std::unique_ptr<FixtureRedundancyErrorHelper> m_errorHelper;
    quint32 m_enabledLoops = 0;
    OutputPortMap m_topology;
    Errors m_errors;
};
