// The Nerin panel processor on the simulated board: a descriptor rebuild of 2048 fixtures on 40
// outputs (the scheduler takes the tables at once, so no wait is measured) beside one plain
// 32 KiB DMA through the same kind of handle; one colour table (354 register writes and the
// commit); one 3840 x 2160 still (decode, scale to 1920 x 1080 or kept at its size, repack,
// transfer and the mode switch). The budget is the engine's 40 ms tick, which each of them stalls.

#include "video_engine/NerinPanelProcessor.h"

#include "hardware/tests/SimulatedFpga.h"
#include "hardware_simulation/blocks/SchedulerControl.h"
#include "mirel/MirelVideoInterface.h"
#include "zentavo_objects/PanelNetworkState.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include "archive/EditTransaction.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <benchmark/benchmark.h>

namespace {

class BenchNerin : public NerinPanelProcessor
{
public:
    using NerinPanelProcessor::NerinPanelProcessor;
    using NerinPanelProcessor::rebuildColourTable;
    using NerinPanelProcessor::rebuildDescriptors;
    using NerinPanelProcessor::setOutputBitDepth;
    using NerinPanelProcessor::setStillImageActive;
    using NerinPanelProcessor::showStillImage;
    using NerinPanelProcessor::startOutput;

    std::vector<FixtureOutput> &records() { return outputs; }
    void setStillShown() { storedFrameActive = 1; }
};

NerinUnitLinks benchLinks()
{
    NerinUnitLinks links;
    links.panelPortIds = [] {
        std::vector<quint16> ports(48);
        for (size_t n = 0; n < ports.size(); ++n)
            ports[n] = quint16(n + 1);
        return ports;
    };
    links.macAddresses = [] { return std::vector<MacAddress>(8, MacAddress{0, 1, 2, 3, 4, 5}); };
    links.ioCardType = [] { return quint8(1); };
    return links;
}

struct Board
{
    Board()
    {
        db.add(MISC_STATE_ARRAY_ID, std::make_unique<PanelNetworkState>(0), panelNetworkStateRef.objectId);
        {
            Archive::EditTransaction transaction;
            Archive::editObject(panelNetworkStateRef).as<PanelNetworkState>()->trunks[0].distributionMode = 0;
            transaction.commit();
        }
        fpga.board.log().setCapacity(16);
        processor.attachPlatform();
        processor.setOutputBitDepth(10);
        processor.startOutput(QSize());
        auto &records = processor.records();
        records.assign(PanelProcessor::OutputCount, FixtureOutput());
        for (quint32 i = 0; i < 2048; ++i) {
            FixtureOutput &record = records[i];
            record.templateKey = 1;
            record.port = qint16(i % 40);
            record.nodeAddress = quint64(i / 8 + 1) << 16 | (i % 8); // eight fixtures a card
            record.width = 128;
            record.height = 64;
            record.canvasX = qint32(i % 32) * 128;
            record.canvasY = qint32(i / 32) * 64;
            record.redGain = record.greenGain = record.blueGain = 4095;
        }
    }
    ~Board() { MirelVideoInterface::instance().setImageBuffer(nullptr); }

    HardwareTest::SimulatedBoard fpga;
    object_test::ProjectTestDatabase db;
    BenchNerin processor{nullptr, benchLinks()};
};

void BM_NerinDescriptorRebuild2048(benchmark::State &state)
{
    Board board;
    for (auto _ : state)
        board.processor.rebuildDescriptors(0xFFFFFFFF);
}
BENCHMARK(BM_NerinDescriptorRebuild2048)->Unit(benchmark::kMicrosecond);

void BM_PlainDescriptorBufferDma(benchmark::State &state)
{
    Board board;
    Hardware::DmaHandle handle;
    handle.open(Hardware::FpgaNetwork::DescriptorBufferBytes);
    for (auto _ : state)
        handle.writeToDevice(Hardware::FpgaNetwork::DescriptorBufferBytes, 0,
                             Hardware::FpgaNetwork::DescriptorDeviceAddress);
}
BENCHMARK(BM_PlainDescriptorBufferDma)->Unit(benchmark::kMicrosecond);

void BM_NerinColourTable(benchmark::State &state)
{
    Board board;
    for (auto _ : state)
        board.processor.rebuildColourTable();
}
BENCHMARK(BM_NerinColourTable)->Unit(benchmark::kMicrosecond);

QByteArray stillPng()
{
    QImage image(3840, 2160, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x & 0xFF, y & 0xFF, (x ^ y) & 0xFF));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG", 100);
    return png;
}

void BM_NerinStill3840x2160(benchmark::State &state)
{
    Board board;
    const QByteArray png = stillPng();
    board.processor.setStillShown();
    const QSize target(int(state.range(0)) * 16 / 9, int(state.range(0)));
    for (auto _ : state)
        board.processor.showStillImage(png, target, 1, 0);
}
// Scaled to 1920 x 1080, and shown at its own size.
BENCHMARK(BM_NerinStill3840x2160)->Arg(1080)->Arg(2160)->Unit(benchmark::kMillisecond);

// The decoding of the same PNG alone, the part of the still the processor does not control.
void BM_DecodeStillPng(benchmark::State &state)
{
    const QByteArray png = stillPng();
    for (auto _ : state)
        benchmark::DoNotOptimize(QImage::fromData(png, "PNG"));
}
BENCHMARK(BM_DecodeStillPng)->Unit(benchmark::kMillisecond);

} // namespace
