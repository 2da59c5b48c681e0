// The engine record's start-up and teardown and the processor status export.
//
//  - initialise plus shutdown of the record with every object that exists (the fixture library
//    is not part of it), beside the anchor of the same notification settings file loaded alone;
//    goal: under 100 ms of the start-up budget;
//  - the status export in the background over a debugfs listing made by find and head over a tree
//    laid out as the FPGA driver's (8 ports, the scheduler, SID and DMA files), with the main
//    thread's longest stall while it runs as a counter (goal: no stall over 16 ms), beside the
//    anchor of the same listing alone.

#include "appengine/notifications_settings/NotificationsSettings.h"
#include "engine_record/ProcessorStatusExport.h"
#include "engine_record/ZentavoAppEngine.h"

#include "processor_status/ProcessorStatus.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

namespace {

QTemporaryDir &scratch()
{
    static QTemporaryDir dir;
    return dir;
}

QString settingsPath()
{
    return scratch().filePath(QStringLiteral("notifications_settings.xml"));
}

void BM_EngineInitialiseAndShutdown(benchmark::State &state)
{
    for (auto _ : state) {
        ZentavoAppEngine engine;
        engine.notificationsSettingsPath = settingsPath();
        engine.createLogModel();
        engine.initialise();
        engine.shutdown();
    }
}
BENCHMARK(BM_EngineInitialiseAndShutdown)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_NotificationSettingsLoadAlone(benchmark::State &state)
{
    {
        ZentavoAppEngine engine;
        engine.notificationsSettingsPath = settingsPath();
        engine.initialise();
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(NotificationsSettings::load(settingsPath()));
}
BENCHMARK(BM_NotificationSettingsLoadAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

QString debugfsTree()
{
    const QString root = scratch().filePath(QStringLiteral("debug/nerin"));
    if (QDir(root).exists())
        return root;
    const auto write = [](const QString &path, int lines) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        for (int i = 0; i < lines; ++i)
            file.write(QStringLiteral("0x%1: 0x%2\n")
                           .arg(i * 4, 4, 16, QLatin1Char('0'))
                           .arg(i * 2654435761u, 8, 16, QLatin1Char('0'))
                           .toLatin1());
    };
    for (int port = 0; port < 8; ++port)
        for (const char *name : {"status", "counters", "config", "tx_ring", "rx_ring"})
            write(QStringLiteral("%1/port%2/%3").arg(root).arg(port).arg(QLatin1String(name)), 64);
    for (const char *name : {"scheduler/table", "scheduler/state", "sid/regions", "sid/state", "dma/channels", "irq"})
        write(root + QLatin1Char('/') + QLatin1String(name), 256);
    write(root + QStringLiteral("/xcvr/lane0"), 64); // left out by the listing
    return root;
}

QByteArray listing()
{
    QProcess find;
    find.start(QStringLiteral("/usr/bin/find"),
               {debugfsTree(), QStringLiteral("-type"), QStringLiteral("f"), QStringLiteral("-a"), QStringLiteral("("),
                QStringLiteral("!"), QStringLiteral("-wholename"), debugfsTree() + QStringLiteral("/xcvr/*"),
                QStringLiteral(")"), QStringLiteral("-exec"), QStringLiteral("head"), QStringLiteral("-v"),
                QStringLiteral("{}"), QStringLiteral("+")});
    find.waitForFinished(30000);
    return find.readAllStandardOutput();
}

void BM_StatusExportInBackground(benchmark::State &state)
{
    ProcessorStatus status;
    status.setSerialNumber(QStringLiteral("NR-0042"));
    ProcessorStatusExport::Options options;
    options.directory = scratch().path();
    options.dump = &listing;
    qint64 longestStallMs = 0;
    qint64 bytes = 0;
    for (auto _ : state) {
        QObject context;
        QString path;
        bool finished = false;
        exportProcessorStatusInBackground(
            status, &context,
            [&](const QString &written) {
                path = written;
                finished = true;
            },
            options);
        QElapsedTimer sinceLast;
        sinceLast.start();
        while (!finished) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            longestStallMs = std::max(longestStallMs, sinceLast.restart());
        }
        bytes = QFileInfo(path).size();
        QFile::remove(path);
    }
    state.counters["longestStallMs"] = double(longestStallMs);
    state.counters["archiveBytes"] = double(bytes);
}
BENCHMARK(BM_StatusExportInBackground)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DebugfsListingAlone(benchmark::State &state)
{
    qint64 bytes = 0;
    for (auto _ : state)
        bytes = listing().size();
    state.counters["listingBytes"] = double(bytes);
}
BENCHMARK(BM_DebugfsListingAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
