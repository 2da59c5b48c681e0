#pragma once
// Finds which configured fixtures touch along which edges and keeps the result in the project's
// MirelAdjacentFixtures object ("misc_state" 9, object 6), mirrored on both sides: when A lists
// {B, a, b}, B lists {A, b, a}. Every change of fixtures, layers or the configuration queues the
// fixtures concerned; a 100 ms single-shot timer computes one of them per tick. A computation that
// finds adjacencies gained or lost publishes the seam pairs to link (`linkItems`) and the seams to
// unlink (`unlinkItems`), files the new link items under `pendingTransmission` and adds them to
// `parameterTotal`; the seam link transmission confirms them into `parametersSent`. A second
// single-shot timer checks 1 s (then 4 s) later that everything scheduled reached the panels.
//
// Edge bits (in the fixture's own unrotated frame, y down): 1 top, 2 bottom, 4 left, 8 right;
// 15 for two fixtures on top of each other.
//
// One object per process, created by instance() and never destroyed. Main thread only: the
// change handlers run inside change notifications and therefore open no transaction; the timer
// slots and finishAdjustments (always queued) do.

#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/MirelAdjacentFixtures.h"

#include "archive/ArrayChange.h"
#include "archive/ArrayChangeSignal.h"
#include "archive/ObjectChangeSignal.h"

#include <QObject>
#include <QRectF>
#include <QTimer>

#include <set>
#include <utility>
#include <vector>

class MirelAdjacencyManager : public QObject
{
    Q_OBJECT

public:
    static constexpr int AdjacencyTickMs = 100;
    static constexpr int TransmissionCheckMs = 1000;
    static constexpr int TransmissionRetryMs = 4000;
    // Two edges touch when they lie within this distance, in the units of the own frame.
    static constexpr double TouchTolerance = 0.001;

    // Fixtures that became configured and those no longer configured (the first fixture map).
    struct ConfigurationDifference
    {
        std::set<quint32> configured;
        std::set<quint32> unconfigured;
    };

    static MirelAdjacencyManager *instance();

    void queueFixture(quint32 fixtureId);
    // Every fixture of the committed fixture array, duplicates not checked; publishes the count.
    void queueAllFixtures();
    void handleFixturesChange(const Archive::ArrayChange<Fixture> &change);
    void handleLayersChange(const Archive::ArrayChangeSignal &change);
    void handleConfiguredFixturesChange(const ConfigurationDifference &difference);
    // Queues finishAdjustments when finishRequested has just been set.
    void handleAdjacentFixturesChange(const Archive::ObjectChangeSignal &change);
    // At project close: both timers stopped, the retry count and the pending fixtures cleared.
    void reset();

    // (own edges, other edges) of two rectangles in the own frame; (0, 0) when they do not touch.
    static std::pair<qint32, qint32> touchingEdges(const QRectF &own, const QRectF &other);

    const std::vector<quint32> &pendingFixtures() const { return m_pendingFixtures; }
    quint32 retryCount() const { return m_retryCount; }
    const QTimer &adjacencyTimer() const { return m_adjacencyTimer; }
    const QTimer &panelCommsTimer() const { return m_panelCommsTimer; }

public slots:
    void onAdjacencyTimerTimeout();
    void onPanelCommsTimerTimeout();
    // Rebases the counters, computes every pending fixture at once and arms the 4 s check.
    void finishAdjustments();

private:
    MirelAdjacencyManager();

    void computeAdjacency(quint32 fixtureId);
    void queueNeighbours(quint32 fixtureId);
    std::vector<qint32> collectSeamPairs(quint32 fixtureId,
                                         const std::vector<MirelAdjacentFixtures::AdjacentEdge> &records,
                                         bool ownAlone) const;
    void setFixturesPending(quint32 count);
    void setParameterTotal(quint32 total);
    void clearPendingTransmission();
    bool isPending(quint32 fixtureId) const;

    std::vector<quint32> m_pendingFixtures;
    QTimer m_adjacencyTimer;
    QTimer m_panelCommsTimer;
    quint32 m_retryCount = 0;
};
