// The panel error table's handling of a discovery burst: 2,048 panels that each report three
// errors arrive in one array change, then one change clears every error, beside the engine's
// 40 ms tick. Each line goes to a counting log sink, each panel gets its on-screen notice (its
// template looked up through the project's usage tracker) and every event is posted (and dropped
// by the application object between iterations).

#include "models/PanelErrorModel.h"

#include "appengine/notifications/NotificationController.h"
#include "vortan_core/Log.h"
#include "zentavo_objects/FixtureUsageTracker.h"
#include "zentavo_objects/Panel.h"
#include "zentavo_objects/ProjectStreamVersion.h"
#include "zentavo_objects/TypeRegistry.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/EditTransaction.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

using ErrorModels::PanelErrorModel;

constexpr quint32 PanelCount = 2048;

// The last argument is the pointer handed to addLogSink, here the address of Burst::logLines. The
// line's text is ignored, so the timing holds no cost of writing a log out.
void countingSink(LogPriority, time_t, const char *, void *lines)
{
    ++*static_cast<size_t *>(lines);
}

// Builds the project and both array changes once, ahead of any timed loop, so that an iteration
// pays just for the model's handling of a change.
struct Burst
{
    Burst()
    {
        ZentavoObjects::registerTypes();
        Archive::DatabaseSettings settings;
        settings.name = QStringLiteral("panel-error-bench");
        settings.streamVersion = ProjectStreamVersion;
        databaseId = Archive::createDatabase(settings,
                                             {{PANEL_ARRAY_ID, 0x3FFFFFFFu, QStringLiteral("panels"), 2048},
                                              {MISC_STATE_ARRAY_ID, 0x3FFFFFFFu, QStringLiteral("misc_state"), 32},
                                              {USAGE_TRACKER_ARRAY_ID, 0x3FFFFFFFu, QStringLiteral("trackers"), 8},
                                              {Archive::ArrayDefinition::EndOfTable, 0, QString(), 0}});
        // The addObject calls below name no database, so the new one has to be current before they
        // run.
        Archive::setCurrentDatabaseId(databaseId);
        Archive::EditTransaction transaction;
        // As in every project: the notices look the panels' templates up through it.
        Archive::ObjectId trackerId = fixtureUsageTrackerRef.objectId;
        Archive::addObject(USAGE_TRACKER_ARRAY_ID, trackerId,
                           Archive::ObjectPtr(std::make_unique<FixtureUsageTracker>()));
        for (quint32 id = 0; id < PanelCount; ++id) {
            // The id is added before the shift, so each panel gets its own address with the low 16
            // bits zero: id 5 gives 0x001a2b0000050000.
            auto reporting = std::make_shared<Panel>(NodeAddress((0x001a2b000000ull + id) << 16), FixTemplateKey());
            reporting->setId(id);
            reporting->pendingValues[Panel::SerialNumberPid] = QByteArray("SN") + QByteArray::number(id);
            reporting->addErrorStatus(0, PID(2305, 0), {});
            reporting->addErrorStatus(0, PID(2336, 1), QByteArray::fromHex("000004B0"));
            reporting->addErrorStatus(0, PID(2338, 0), {});
            // Copied once the three errors are in place, so the before and after panels of the
            // clearing change differ in errorStatus alone.
            auto quiet = std::make_shared<Panel>(*reporting);
            quiet->errorStatus = {};
            Archive::ObjectId objectId = id;
            // The database gets a copy of its own; the reporting panel itself is shared by both
            // changes and must stay unmodified from here on.
            Archive::addObject(PANEL_ARRAY_ID, objectId, Archive::ObjectPtr(std::make_unique<Panel>(*reporting)));
            added.added.push_back(reporting);
            cleared.changed.push_back({id, reporting, quiet});
        }
        transaction.commit();
        // Added last, so that lines logged during the set-up are not counted.
        addLogSink(countingSink, &logLines);
    }
    ~Burst()
    {
        // The sink holds a pointer to logLines, so it is removed, with the same function and
        // pointer, before that member goes away.
        removeLogSink(countingSink, &logLines);
        NotificationController::clearAll();
        Archive::destroyDatabase(databaseId);
    }

    Archive::DatabaseId databaseId = 0;
    Archive::ArrayChange<Panel> added;
    Archive::ArrayChange<Panel> cleared;
    size_t logLines = 0;
};

// Built on the first call and shared by both benchmarks, so logLines keeps growing from one run to
// the next.
Burst &burst()
{
    static Burst instance;
    return instance;
}

// Every iteration applies both changes to the model, first added and then cleared, and
// measureClear selects which one is timed. The table is therefore empty again when the next
// iteration starts.
void run(benchmark::State &state, bool measureClear)
{
    Burst &b = burst();
    PanelErrorModel model;
    size_t signalled = 0;
    QObject::connect(&model, &PanelErrorModel::errorsChanged, [&] { ++signalled; });
    // The count carries over from earlier runs, so this run's lines are a difference.
    const size_t linesBefore = b.logLines;
    for (auto _ : state) {
        if (measureClear) {
            state.PauseTiming();
            model.onPanelArrayChange(b.added);
            // Handles what the untimed fill posted, so that it does not weigh on the timed clear.
            QCoreApplication::processEvents();
            state.ResumeTiming();
            model.onPanelArrayChange(b.cleared);
        } else {
            model.onPanelArrayChange(b.added);
        }
        state.PauseTiming();
        // A timed add must leave 3 x 2,048 = 6,144 rows, a timed clear none.
        if (model.rowCount() != (measureClear ? 0 : int(3 * PanelCount)))
            state.SkipWithError("wrong row count");
        if (!measureClear)
            model.onPanelArrayChange(b.cleared);
        // Drained while the timer is paused, so posted events neither count nor pile up across
        // iterations.
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["rows"] = double(3 * PanelCount);
    // Two changes per iteration, timed or not, so this is the average number of signals per
    // change.
    state.counters["errorsChanged"] = double(signalled) / double(2 * state.iterations());
    // Both halves log; each iteration times one of them.
    state.counters["linesPerSecond"] =
        benchmark::Counter(double(b.logLines - linesBefore) / 2.0, benchmark::Counter::kIsRate);
}

void panelErrorBurstAdded(benchmark::State &state)
{
    run(state, false);
}
BENCHMARK(panelErrorBurstAdded)->Unit(benchmark::kMillisecond)->UseRealTime();

void panelErrorBurstCleared(benchmark::State &state)
{
    run(state, true);
}
BENCHMARK(panelErrorBurstCleared)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
