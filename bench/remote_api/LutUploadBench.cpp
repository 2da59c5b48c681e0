// A ".cube" upload of 33 and 65 points per side through RemoteIoController::handleOperation, as a
// web client sends it (set processing/3d-lut/data with the text), over a project on a Varro: the
// text is read and the table replaced on the main thread. Beside it, the read of the same text
// alone. Goal: 33 points under 100 ms, the processor's tick.

#include "CubeText.h"
#include "OverrideProjectObjects.h"

#include "remote_api/RemoteIoController.h"
#include "remote_api/controller/EndPointRegistry.h"
#include "remote_api/registry/RegistryTables.h"

#include "commands/CommandExecutor.h"
#include "platform_definitions/VarroPlatformDefinition.h"
#include "zentavo_objects/ColourLutData.h"
#include "zentavo_objects/CubeLutReader.h"

#include <QUndoStack>

#include <benchmark/benchmark.h>

namespace {

struct LutBenchProject
{
    LutBenchProject()
    {
        endpoint_test::addOverrideProjectObjects(database);
        executor.setPlatformDefinition(std::make_shared<VarroPlatformDefinition>());
        CommandExecutor::setInstance(&executor);
        RemoteApi::buildPathTree(tree, RemoteApi::endPointPaths(), RemoteApi::groupPaths(), RemoteApi::collections());
        RemoteApi::installRegistry(RemoteApi::enumTypes(), RemoteApi::endPointDescriptors(), RemoteApi::groupHandlers(),
                                   tree);
    }
    ~LutBenchProject()
    {
        CommandExecutor::setInstance(nullptr);
        RemoteApi::initialiseRegistry();
    }

    object_test::ProjectTestDatabase database{endpoint_test::frameStoreArrays()};
    QUndoStack stack;
    UndoStackCommandExecutor executor{&stack};
    RemoteApi::PathTree tree;
};

void BM_LutUploadThroughHandleOperation(benchmark::State &state)
{
    LutBenchProject project;
    RemoteIoController controller({});
    OperationInput input;
    input.operation = RemoteApi::Operation::Set;
    input.path = RemoteApi::splitPath(QStringLiteral("processing/3d-lut/data"), QLatin1Char('/'));
    input.body = {{QStringLiteral("value"), QString::fromLatin1(endpoint_test::cubeText(int(state.range(0))))}};
    input.source = RemoteApi::ServerKind::Web;
    for (auto _ : state) {
        const RemoteApi::Response response = controller.handleOperation(input);
        benchmark::DoNotOptimize(response.result);
        if (response.code != RemoteApi::Code::Ok) {
            state.SkipWithError("upload refused");
            break;
        }
        state.PauseTiming();
        project.stack.clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LutUploadThroughHandleOperation)->Arg(33)->Arg(65)->Unit(benchmark::kMillisecond);

void BM_LutTextReadAlone(benchmark::State &state)
{
    const QByteArray text = endpoint_test::cubeText(int(state.range(0)));
    for (auto _ : state) {
        CubeLutReader reader;
        reader.max3dSize = 65;
        benchmark::DoNotOptimize(readColourLutData(reader, text));
    }
}
BENCHMARK(BM_LutTextReadAlone)->Arg(33)->Arg(65)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
