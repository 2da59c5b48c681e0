// Parsing .cube files of 33, 65 and 256 points per edge (256 is the largest the reader accepts):
// time per file, bytes of text a second, and the peak resident memory of the process afterwards
// (sizes run in ascending order, so each figure is the peak up to that size); beside OpenColorIO
// reading the same 65-point file into a processor (its file cache cleared each time).
#include "zentavo_objects/CubeLutReader.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#ifdef CORVANE_HAVE_OPENCOLORIO
#include <OpenColorIO/OpenColorIO.h>
namespace OCIO = OCIO_NAMESPACE;
#endif

#include <sys/resource.h>

namespace {

QString writeCube(const QTemporaryDir &dir, int n)
{
    const QString path = dir.filePath(QStringLiteral("bench%1.cube").arg(n));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("TITLE \"Bench\"\nLUT_3D_SIZE " + QByteArray::number(n) + "\n");
    QByteArray line;
    for (int b = 0; b < n; ++b)
        for (int g = 0; g < n; ++g) {
            line.clear();
            for (int r = 0; r < n; ++r)
                line += QByteArray::number(double(r) / (n - 1), 'f', 6) + ' ' +
                    QByteArray::number(double(g) / (n - 1), 'f', 6) + ' ' +
                    QByteArray::number(double(b) / (n - 1), 'f', 6) + '\n';
            file.write(line);
        }
    return path;
}

double peakResidentMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

void parseCubeFile(benchmark::State &state)
{
    const int n = int(state.range(0));
    QTemporaryDir dir;
    const QString path = writeCube(dir, n);
    const double fileMiB = double(QFile(path).size()) / (1024.0 * 1024.0);
    for (auto _ : state) {
        CubeLutReader reader;
        std::shared_ptr<ColourLutData> table = readColourLutFile(reader, path);
        if (!table)
            state.SkipWithError("the file did not parse");
        benchmark::DoNotOptimize(table.get());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * QFile(path).size());
    state.counters["file_MiB"] = fileMiB;
    state.counters["table_MiB"] = double(n) * n * n * sizeof(Rgbf) / (1024.0 * 1024.0);
    state.counters["peak_rss_MiB"] = peakResidentMiB();
}

BENCHMARK(parseCubeFile)->Arg(33)->Arg(65)->Unit(benchmark::kMillisecond);
BENCHMARK(parseCubeFile)->Arg(256)->Iterations(1)->Unit(benchmark::kMillisecond);

#ifdef CORVANE_HAVE_OPENCOLORIO
void BM_OpenColorIoCubeFile(benchmark::State &state)
{
    const int n = int(state.range(0));
    QTemporaryDir dir;
    const QString path = writeCube(dir, n);
    for (auto _ : state) {
        // A fresh configuration each time: a configuration keeps the processors it made.
        OCIO::ClearAllCaches();
        OCIO::ConstConfigRcPtr config = OCIO::Config::CreateRaw();
        OCIO::FileTransformRcPtr transform = OCIO::FileTransform::Create();
        transform->setSrc(path.toStdString().c_str());
        transform->setInterpolation(OCIO::INTERP_TETRAHEDRAL);
        OCIO::ConstProcessorRcPtr processor = config->getProcessor(transform);
        benchmark::DoNotOptimize(processor.get());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * QFile(path).size());
}
BENCHMARK(BM_OpenColorIoCubeFile)->Arg(65)->Unit(benchmark::kMillisecond);
#endif

} // namespace
