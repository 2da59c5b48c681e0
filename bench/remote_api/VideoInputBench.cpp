// A get of the whole input subtree (the active input and every port of the model) through
// RemoteIoController::handleOperation over a project on a Casko (DVI 0, SDI 0 and 1) and an
// Orlen (SDI 0, HDMI 0), beside a get of one input endpoint in the same run. Goal: under 5 ms on
// the main thread, far inside the processor's 100 ms tick.

#include "remote_api/RemoteIoController.h"
#include "remote_api/controller/EndPointRegistry.h"
#include "remote_api/registry/RegistryTables.h"

#include "commands/CommandExecutor.h"
#include "platform_definitions/CaskoPlatformDefinition.h"
#include "platform_definitions/OrlenPlatformDefinition.h"
#include "zentavo_objects/EditPreset.h"
#include "zentavo_objects/VideoInputState.h"
#include "zentavo_objects/VideoInputUsageTracker.h"
#include "zentavo_objects/VideoProperties.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include <QUndoStack>
#include <QUuid>

#include <benchmark/benchmark.h>

namespace {

struct InputBenchProject
{
    explicit InputBenchProject(std::shared_ptr<const PlatformDefinition> platform)
    {
        Archive::setDatabaseUuid(QUuid::createUuid(), database.id());
        database.add(MISC_ARRAY_ID, std::make_unique<VideoProperties>(), videoPropertiesRef.objectId);
        const std::vector<VideoInputKey> inputs = platform->videoInputs();
        auto preset = std::make_unique<EditPreset>();
        auto tracker = std::make_unique<VideoInputUsageTracker>();
        quint32 slot = 1;
        for (const VideoInputKey &key : inputs) {
            auto settings = std::make_unique<VideoInputPreset>(key);
            preset->setVideoInputPreset(settings);
            auto state = std::make_unique<VideoInputState>();
            state->key = key;
            state->resolution = QSize(3840, 2160);
            tracker->addInput(slot, key);
            database.add(VIDEO_INPUT_ARRAY_ID, std::move(state), slot++);
        }
        preset->setVideoInput(inputs.front());
        auto spectrel = std::make_unique<SpectrelPreset>();
        preset->setSpectrelPreset(spectrel);
        database.add(PRESET_ARRAY_ID, std::move(preset), editPresetRef.objectId);
        database.add(USAGE_TRACKER_ARRAY_ID, std::move(tracker), videoInputUsageTrackerRef.objectId);
        executor.setPlatformDefinition(std::move(platform));
        CommandExecutor::setInstance(&executor);
        RemoteApi::buildPathTree(tree, RemoteApi::endPointPaths(), RemoteApi::groupPaths(), RemoteApi::collections());
        RemoteApi::installRegistry(RemoteApi::enumTypes(), RemoteApi::endPointDescriptors(), RemoteApi::groupHandlers(),
                                   tree);
    }
    ~InputBenchProject()
    {
        CommandExecutor::setInstance(nullptr);
        RemoteApi::initialiseRegistry();
    }

    object_test::ProjectTestDatabase database;
    QUndoStack stack;
    UndoStackCommandExecutor executor{&stack};
    RemoteApi::PathTree tree;
};

void runGet(benchmark::State &state, std::shared_ptr<const PlatformDefinition> platform, const char *path)
{
    InputBenchProject project(std::move(platform));
    RemoteIoController controller({});
    OperationInput input;
    input.operation = RemoteApi::Operation::Get;
    input.path = RemoteApi::splitPath(QLatin1String(path), QLatin1Char('/'));
    input.source = RemoteApi::ServerKind::Web;
    for (auto _ : state) {
        const RemoteApi::Response response = controller.handleOperation(input);
        benchmark::DoNotOptimize(response.result);
        if (response.code != RemoteApi::Code::Ok) {
            state.SkipWithError("get failed");
            break;
        }
    }
}

void BM_GetWholeInputCasko(benchmark::State &state)
{
    runGet(state, std::make_shared<CaskoPlatformDefinition>(), "input");
}
BENCHMARK(BM_GetWholeInputCasko)->Unit(benchmark::kMicrosecond);

void BM_GetWholeInputOrlen(benchmark::State &state)
{
    runGet(state, std::make_shared<OrlenPlatformDefinition>(), "input");
}
BENCHMARK(BM_GetWholeInputOrlen)->Unit(benchmark::kMicrosecond);

void BM_GetOneInputEndPoint(benchmark::State &state)
{
    runGet(state, std::make_shared<OrlenPlatformDefinition>(), "input/ports/hdmi/0/proc-amp/contrast");
}
BENCHMARK(BM_GetOneInputEndPoint)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
