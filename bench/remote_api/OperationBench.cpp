// One get and one set of a single endpoint (presets/active/number, an own getter and setter)
// through RemoteIoController::handleOperation over the recording registry of the controller's
// tests, beside a bare call of the same handler in the same run. Goal: under 20 us above the
// bare call, far inside the 40 ms engine tick.

#include "ControllerRegistry.h"

#include "remote_api/RemoteIoController.h"

#include <benchmark/benchmark.h>

namespace {

constexpr RemoteApi::EndPointId ActivePresetNumber = 6;

OperationInput request(quint8 operation, const QVariantMap &body = {})
{
    OperationInput input;
    input.operation = operation;
    input.path = RemoteApi::splitPath(QStringLiteral("presets/active/number"), QLatin1Char('/'));
    input.body = body;
    input.source = RemoteApi::ServerKind::Web;
    return input;
}

void runOperation(benchmark::State &state, const OperationInput &input)
{
    remote_test::installTestRegistry();
    RemoteIoController controller({});
    for (auto _ : state) {
        const RemoteApi::Response response = controller.handleOperation(input);
        benchmark::DoNotOptimize(response.code);
        if (response.code != RemoteApi::Code::Ok) {
            state.SkipWithError("operation failed");
            break;
        }
        remote_test::handlers().calls.clear();
    }
}

void BM_GetOneEndPoint(benchmark::State &state)
{
    runOperation(state, request(RemoteApi::Operation::Get));
}
BENCHMARK(BM_GetOneEndPoint);

void BM_SetOneEndPoint(benchmark::State &state)
{
    runOperation(state, request(RemoteApi::Operation::Set, {{QString(), 7}}));
}
BENCHMARK(BM_SetOneEndPoint);

void BM_BareGetterCall(benchmark::State &state)
{
    remote_test::installTestRegistry();
    const RemoteApi::EndPointDescriptor *descriptor = RemoteApi::findEndPoint(ActivePresetNumber);
    for (auto _ : state) {
        const RemoteApi::TransactionResult result = descriptor->getter(QVariant(), ActivePresetNumber);
        benchmark::DoNotOptimize(result.results.size());
        remote_test::handlers().calls.clear();
    }
}
BENCHMARK(BM_BareGetterCall);

void BM_BareSetterCall(benchmark::State &state)
{
    remote_test::installTestRegistry();
    const RemoteApi::EndPointDescriptor *descriptor = RemoteApi::findEndPoint(ActivePresetNumber);
    const QVariant value(7);
    for (auto _ : state) {
        const RemoteApi::TransactionResult result = descriptor->setter(QVariant(), ActivePresetNumber, value);
        benchmark::DoNotOptimize(result.results.size());
        remote_test::handlers().calls.clear();
    }
}
BENCHMARK(BM_BareSetterCall);

} // namespace

BENCHMARK_MAIN();
