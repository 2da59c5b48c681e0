// Reading and completing 6,000 template files, as the fixture library does on the way to the
// unit's first screen: 20 packs of 300 generated templates each (fixtures, sub-devices and root
// nodes, and per pack one 8 x 8 LDM colour-correction panel), read with the processing unit's
// parameter scope and kept, as the library's cache keeps them. In the same run the anchor reads
// the same files with `xmllint --stream --noout`, one process per pack. Reported: wall time per
// run, the resident memory the kept templates take, and the peak resident memory (for xmllint:
// the largest of its processes, as GNU time measures it).
//
// The completion benchmark adds the per-LDM sets of growing module grids at the front of the
// parameter list: its time must grow with the number of definitions, not with its square.
#include "fixture_library/FixtureTemplateStreamer.h"

#include "zentavo_objects/BuiltInTemplateData.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int PackCount = 20;
constexpr int TemplatesPerPack = 300;

void registerLdmTemplates()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    for (quint16 id = 520; id <= 545; ++id)
        addLdmParameterTemplate(Parameter::define(PID(id, 0), 2, Parameter::Access::ReadWrite,
                                                  Parameter::Type::ByteArray, Parameter::Unit::Dimensionless,
                                                  Parameter::Custom, Parameter::Scope::All));
}

// One generated panel type of the pack; index 0 of every pack is the 8 x 8 LDM panel.
FixtureTemplate generatedTemplate(int pack, int index)
{
    FixtureTemplate t;
    // Product and family ids of 255 name no panel type.
    t.key = FixTemplateKey(quint8(index % 250), quint8(index / 250 + 1), quint16(0x100 + pack));
    t.name = QStringLiteral("Panel %1-%2").arg(pack).arg(index);
    t.shortName = QStringLiteral("P%1").arg(index);
    t.author = QStringLiteral("Bench");
    t.revision = quint16(index);
    t.icType = LedDriverType::MBI5353A;
    t.maxFrameRate = 120.0;
    t.platformKey = PlatformKey{FpgaType::Pwm, CardType::Tarvo, PhysicalLayer::Lvcmos};
    const int kind = index % 10;
    t.fixtureClass = kind == 9 ? FixtureClass::RootNode : kind == 8 ? FixtureClass::Subdevice : FixtureClass::Fixture;
    if (t.fixtureClass == FixtureClass::RootNode) {
        t.portCount = 4;
        t.maxDevicesPerPort = 16;
        t.maxPixelsPerPort = 65536;
        for (quint8 product = 0; product < 6; ++product)
            t.subDevices[FixTemplateKey(product, 9, quint16(0x100 + pack))] = product % 2;
    } else {
        t.setDimensions(128, 128, 500.0, 500.0);
        t.setLdmCounts(2, 2);
        t.luminance = 1500;
    }
    if (index == 0) {
        t.capabilities = TemplateCapability::ColourCorrection;
        t.setLdmCounts(8, 8);
    }
    for (quint16 i = 0; i < 20; ++i) {
        Parameter p = Parameter::define(PID(quint16(0x7000 + i), 0), quint8(1 + i % 4), Parameter::Access::ReadWrite,
                                        i % 3 ? Parameter::Type::UnsignedInt : Parameter::Type::SignedInt,
                                        Parameter::Unit::Dimensionless, Parameter::Cacheable | Parameter::Visible,
                                        i % 5 == 0 ? Parameter::Scope::Calibration : Parameter::Scope::All);
        p.name = QStringLiteral("Setting %1").arg(i);
        t.addParameter(p, false);
    }
    t.testPatterns = {{32, QStringLiteral("Ramp")}, {33, QStringLiteral("Grid")}, {40, QStringLiteral("Lines")}};
    t.colourCalibrations = {
        {1, QStringLiteral("Factory"), CalibrationType::CorvaneCalibration, Parameter::Scope::All, true},
        {2, QStringLiteral("Studio"), CalibrationType::CorvaneRaw, Parameter::Scope::Calibration, false}};
    OperatingModeEntry mode = defaultOperatingMode();
    t.operatingModes = {mode};
    mode.id = 1;
    mode.names.setName(0, QStringLiteral("Bright Mode"));
    t.operatingModes.push_back(mode);
    return t;
}

struct Packs
{
    QTemporaryDir dir;
    std::vector<std::vector<QString>> files; // per pack
    qint64 bytes = 0;

    Packs()
    {
        registerLdmTemplates();
        files.resize(PackCount);
        for (int pack = 0; pack < PackCount; ++pack) {
            const QString folder = dir.filePath(QStringLiteral("pack%1").arg(pack));
            QDir().mkpath(folder);
            for (int index = 0; index < TemplatesPerPack; ++index) {
                const FixtureTemplate t = generatedTemplate(pack, index);
                const QString path = folder + '/' + t.key.toHexString() + QStringLiteral(".ldd");
                QFile file(path);
                file.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Truncate);
                FixtureTemplateStreamer().save(&file, t);
                bytes += file.size();
                files[size_t(pack)].push_back(path);
            }
        }
    }
};

Packs &packs()
{
    static Packs p;
    return p;
}

double residentMiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0.0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0.0;
}

double peakMiB(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

void readAndCompleteTemplates(benchmark::State &state)
{
    Packs &p = packs();
    // Measured on the first run: later runs reuse the heap the first one freed.
    double keptMiB = 0.0;
    bool first = true;
    for (auto _ : state) {
        const double before = residentMiB();
        std::vector<FixtureTemplate> cache;
        cache.reserve(size_t(PackCount) * TemplatesPerPack);
        for (const std::vector<QString> &pack : p.files) {
            for (const QString &path : pack) {
                QFile file(path);
                if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
                    state.SkipWithError("a template file did not open");
                    return;
                }
                FixtureTemplate t;
                FixtureTemplateStreamer streamer(FixtureTemplateStreamer::CurrentStreamVersion,
                                                 Parameter::Scope::Processor);
                const auto [loaded, message] = streamer.load(&file, t);
                if (!loaded) {
                    state.SkipWithError((path + QStringLiteral(": ") + message).toUtf8().constData());
                    return;
                }
                cache.push_back(std::move(t));
            }
        }
        if (first)
            keptMiB = residentMiB() - before;
        first = false;
        benchmark::DoNotOptimize(cache.data());
    }
    state.counters["templates"] = double(PackCount) * TemplatesPerPack;
    state.counters["files_MiB"] = double(p.bytes) / (1024.0 * 1024.0);
    state.counters["kept_MiB"] = keptMiB;
    state.counters["peak_rss_MiB"] = peakMiB(RUSAGE_SELF);
}

// The peak of a child says nothing of xmllint's own memory: a child begins as a copy of this
// process. GNU time (its own small process) reports the peak of the xmllint it starts.
void xmllintStream(benchmark::State &state)
{
    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    const QString time = QStandardPaths::findExecutable(QStringLiteral("time"), {QStringLiteral("/usr/bin")});
    if (xmllint.isEmpty() || time.isEmpty()) {
        state.SkipWithError("xmllint (libxml2-utils) or GNU time is not installed");
        return;
    }
    Packs &p = packs();
    const QString peakFile = p.dir.filePath(QStringLiteral("xmllint-peak"));
    std::vector<std::string> commands;
    for (const std::vector<QString> &pack : p.files) {
        std::string command = time.toStdString() + " -f %M -o '" + peakFile.toStdString() + "' " +
            xmllint.toStdString() + " --stream --noout";
        for (const QString &path : pack)
            command += " '" + path.toStdString() + "'";
        commands.push_back(command);
    }
    double peakKiB = 0.0;
    for (auto _ : state) {
        for (const std::string &command : commands) {
            if (std::system(command.c_str()) != 0) {
                state.SkipWithError("xmllint failed");
                return;
            }
            state.PauseTiming();
            QFile peak(peakFile);
            if (peak.open(QIODevice::ReadOnly))
                peakKiB = std::max(peakKiB, peak.readAll().trimmed().toDouble());
            state.ResumeTiming();
        }
    }
    state.counters["templates"] = double(PackCount) * TemplatesPerPack;
    state.counters["files_MiB"] = double(p.bytes) / (1024.0 * 1024.0);
    state.counters["peak_rss_MiB"] = peakKiB / 1024.0;
}

// Completing one colour-correction template of n x n modules: (n + 1) n edges each way and 26
// definitions per module, each added at the front.
void completeLdmTemplate(benchmark::State &state)
{
    registerLdmTemplates();
    const auto n = quint16(state.range(0));
    size_t definitions = 0;
    for (auto _ : state) {
        FixtureTemplate t;
        t.capabilities = TemplateCapability::ColourCorrection;
        t.setLdmCounts(n, n);
        FixtureTemplateStreamer::completeTemplate(t);
        definitions = t.parameters.size();
        benchmark::DoNotOptimize(definitions);
    }
    state.counters["definitions"] = double(definitions);
    state.SetComplexityN(int64_t(definitions));
}

} // namespace

// xmllint runs second so that the peak of our process is the peak of our read alone.
BENCHMARK(readAndCompleteTemplates)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(xmllintStream)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(completeLdmTemplate)->RangeMultiplier(2)->Range(4, 32)->Unit(benchmark::kMicrosecond)->Complexity();
