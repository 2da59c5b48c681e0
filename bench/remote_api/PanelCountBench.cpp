// The remote control's recount of the online and error figures after a change of the panel
// array: 2,200 panels, every tenth reporting an error, of four templates in the fixture library
// (one a root node). Beside it, one pass over the same committed panels without lookups.

#include "remote_api/controller/LocalRemoteIoController.h"

#include "archive/Archive.h"
#include "archive/ConstArrayIterator.h"
#include "archive/EditTransaction.h"
#include "fixture_library/DiskFixtureLibrary.h"
#include "fixture_library/internals/FixTemplateCache.h"
#include "zentavo_objects/Panel.h"
#include "zentavo_objects/Parameter.h"
#include "zentavo_objects/ProjectStreamVersion.h"
#include "zentavo_objects/TypeRegistry.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <QTemporaryDir>
#include <QUuid>

#include <benchmark/benchmark.h>

namespace {

constexpr quint32 PanelCount = 2200;

quint16 errorParameter()
{
    for (quint16 id = 0; id < 4096; ++id) {
        if (panelErrorSeverity(id) == SeverityLevel::Error)
            return id;
    }
    return 0;
}

// The project and library, made once for the program.
void prepare()
{
    static const bool made = [] {
        ZentavoObjects::registerTypes();
        static QTemporaryDir folder;
        auto *library = new DiskFixtureLibrary(folder.path(), folder.path(), 2, [] {});
        FixtureLibrary::setInstance(library);
        for (quint8 product = 1; product <= 4; ++product) {
            FixTemplateCache::Entry entry;
            entry.fixtureTemplate = std::make_unique<FixtureTemplate>();
            entry.fixtureTemplate->fixtureClass = product == 4 ? FixtureClass::RootNode : FixtureClass::Fixture;
            entry.loaded = true;
            library->insertFixtureCacheEntry(FixTemplateKey(product, 1, 0x0100), entry);
        }
        Archive::DatabaseSettings settings;
        settings.name = QStringLiteral("remote-bench");
        settings.streamVersion = ProjectStreamVersion;
        const Archive::DatabaseId id =
            Archive::createDatabase(settings,
                                    {{PANEL_ARRAY_ID, 0x3FFFFFFFu, QStringLiteral("panels"), 4096},
                                     {Archive::ArrayDefinition::EndOfTable, 0, QString(), 0}});
        Archive::setCurrentDatabaseId(id);
        Archive::setDatabaseUuid(QUuid::createUuid(), id);
        const PID error(errorParameter());
        Archive::EditTransaction transaction;
        for (quint32 index = 0; index < PanelCount; ++index) {
            auto panel =
                std::make_unique<Panel>(NodeAddress(0x1000 + index), FixTemplateKey(quint8(1 + index % 4), 1, 0x0100));
            if (index % 10 == 0)
                panel->errorStatus[0][error] = QByteArray(1, '\1');
            Archive::ObjectId objectId = index;
            Archive::addObject(PANEL_ARRAY_ID, objectId, Archive::ObjectPtr(std::move(panel)));
        }
        transaction.commit();
        return true;
    }();
    (void)made;
}

void panelCountsRecounted(benchmark::State &state)
{
    prepare();
    LocalRemoteIoController remote({});
    for (auto _ : state) {
        remote.onPanelsChanged();
        benchmark::DoNotOptimize(remote.onlineDeviceCount());
    }
    state.counters["online"] = remote.onlineDeviceCount();
    state.counters["errors"] = remote.errorDeviceCount();
}
BENCHMARK(panelCountsRecounted)->UseRealTime()->Unit(benchmark::kMillisecond);

void panelArrayWalked(benchmark::State &state)
{
    prepare();
    for (auto _ : state) {
        quint32 panels = 0;
        Archive::ConstArrayIterator walk = Archive::ConstArrayIterator::committed(PANEL_ARRAY_ID);
        while (walk.next())
            panels += dynamic_cast<const Panel *>(walk.object().get()) != nullptr;
        benchmark::DoNotOptimize(panels);
    }
}
BENCHMARK(panelArrayWalked)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
