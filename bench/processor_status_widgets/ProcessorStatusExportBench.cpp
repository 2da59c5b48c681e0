// Export on the processor status page of a Varro unit, from the click until the save dialog is
// up (then cancelled), with a debugfs listing of the size the driver gives (eight ports and the
// engine's tables); the main thread's longest stall meanwhile (between two turns of its event
// loop); beside the same bundle built on the main thread.

#include "processor_status_pages/ProcessorStatusWidget.h"

#include "platform_definitions/VarroPlatformDefinition.h"
#include "processor_status/ProcessorStatus.h"
#include "property_models/NerinProcessorStatusPropertyModel.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>

namespace {

QByteArray statusBenchListing()
{
    QByteArray listing;
    for (int file = 0; file < 48; ++file) {
        listing += "==> /sys/kernel/debug/nerin/port" + QByteArray::number(file % 8) + "/table" +
            QByteArray::number(file) + " <==\n";
        for (int line = 0; line < 128; ++line)
            listing += "0x" + QByteArray::number(line * 4, 16) + ": 0x" +
                QByteArray::number(quint32(line * 2654435761u), 16) + "\n";
    }
    return listing;
}

struct StatusBenchUnit
{
    StatusBenchUnit()
    {
        if (!folder.isValid())
            std::abort();
        record.family = ProcessorStatus::Nerin;
        record.setSerialNumber(QStringLiteral("VR-0042"));
        options.directory = folder.path();
        const QByteArray listing = statusBenchListing();
        options.dump = [listing] { return listing; };
    }
    QTemporaryDir folder;
    ProcessorStatus record;
    NerinProcessorStatusPropertyModel model{[this] { return &record; }, nullptr, [](ProcessorStatus &) {},
                                            [] { return 0; }};
    ProcessorStatusExport::Options options;
};

void statusPageExportUntilDialog(benchmark::State &state)
{
    StatusBenchUnit unit;
    ProcessorStatusWidget page([&unit] { return static_cast<const ProcessorStatus *>(&unit.record); });
    BlankSlateWidget::Platform platform;
    platform.definition = std::make_shared<VarroPlatformDefinition>();
    platform.statusModel = &unit.model;
    page.setPlatform(platform);
    page.setExportOptions(unit.options);
    page.show();
    auto *button = page.findChild<QPushButton *>(QStringLiteral("exportButton"));

    qint64 longestStallMs = 0;
    for (auto _ : state) {
        bool dialogShown = false;
        QElapsedTimer sinceLastTurn;
        // Every turn of the main thread's event loop, the dialog's own included.
        QTimer turns;
        turns.setInterval(0);
        QObject::connect(&turns, &QTimer::timeout, [&] {
            longestStallMs = std::max(longestStallMs, sinceLastTurn.restart());
            if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                dialogShown = true;
                dialog->reject();
            }
        });
        sinceLastTurn.start();
        turns.start();
        QTest::mouseClick(button, Qt::LeftButton);
        while (!dialogShown || !button->isEnabled())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        turns.stop();
    }
    state.counters["longestStallMs"] = double(longestStallMs);
}
BENCHMARK(statusPageExportUntilDialog)->Unit(benchmark::kMillisecond)->UseRealTime();

void statusBundleOnTheMainThread(benchmark::State &state)
{
    StatusBenchUnit unit;
    for (auto _ : state) {
        const QString path = exportProcessorStatus(unit.record, unit.options);
        if (path.isNull())
            std::abort();
        QFile::remove(path);
    }
}
BENCHMARK(statusBundleOnTheMainThread)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
