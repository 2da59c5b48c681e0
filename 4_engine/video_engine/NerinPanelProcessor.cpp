#include "video_engine/NerinPanelProcessor.h"

#include "video_engine/PanelProcessorObjects.h"

#include "hardware/BoardServices.h"
#include "hardware/IoEthNames.h"
#include "hardware/PanelVlans.h"
#include "hardware/WholePages.h"
#include "mirel/MirelVideoInterface.h"
#include "nerin_ioeth/IoEth.h"
#include "vortan_core/Log.h"
#include "zentavo_objects/ColourPreset.h"
#include "zentavo_objects/FrameRemappingSettings.h"
#include "zentavo_objects/ProjectProperties.h"
#include "zentavo_objects/VideoTimingState.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace panel_processor;

namespace {

// The scheduler's pace of a stream with share g of its trunk: 2.5 / g in unsigned fixed point
// with 16 fractional bits, shifted left by 3; the default pace when it does not fit [0, 4).
std::optional<quint32> paceOfShare(double share)
{
    const double x = 2.5 / share;
    if (!(x >= 0.0 && x < 4.0))
        return std::nullopt;
    return quint32(x * 65536.0 + 0.5) << 3;
}

} // namespace

NerinUnitLinks NerinUnitLinks::unit()
{
    NerinUnitLinks links;
    links.panelPortIds = [] { return Hardware::panelPortIds(); };
    links.macAddresses = [] {
        const auto &table = Hardware::macAddresses();
        return std::vector<MacAddress>(table.begin(), table.end());
    };
    links.ioCardType = [] { return IoEth::boardType(); };
    links.setRedundancy = [](quint8 mask) { IoEth::setRedundancy(mask); };
    links.setTrunkDistributionMode = [](int trunk, int mode) { IoEth::setTrunkDistributionMode(trunk, mode); };
    return links;
}

StreamBandwidth::StreamBandwidth(quint32 bitDepth)
{
    switch (bitDepth) {
    case 8:
        maxShare = 6.0;
        break;
    case 10:
        maxShare = 7.5;
        break;
    case 12:
        maxShare = 8.3;
        break;
    default:
        logMessage(LogPriorities::Critical,
                   "Bit Depth for Tarvo stream missing or malformed, proceeding with "
                   "minimum stream bandwidth.\n");
        maxShare = 6.0;
        break;
    }
}

int StreamBandwidth::assign(qint32 pixelCount)
{
    const int stream = pixels[1] < pixels[0] ? 1 : 0;
    pixels[stream] += pixelCount;
    return stream;
}

double StreamBandwidth::share(int stream)
{
    const double total = double(pixels[0]) + double(pixels[1]);
    const double x = total == 0.0 ? maxShare : double(pixels[0]) * 9.0 / total;
    shares[0] = x < 0.7 ? 0.7 : std::min(maxShare, x);
    shares[1] = 9.0 - shares[0];
    return shares[stream == 0 ? 0 : 1];
}

NerinPanelProcessor::NerinPanelProcessor(QObject *parent, NerinUnitLinks unitLinks)
    : PanelProcessor(parent), links(std::move(unitLinks))
{ }

NerinPanelProcessor::~NerinPanelProcessor()
{
    // Destroyed without a shutdown: the adjustment interface must not keep drawing into the buffer.
    if (adjustmentImage && MirelVideoInterface::instance().imageBuffer() == adjustmentImage)
        MirelVideoInterface::instance().setImageBuffer(nullptr);
    trunkStates.clear();
    stillImage = QImage();
    nonEcoBuffer.close();
    ecoBuffer.close();
    sidController.close();
    scheduler.close();
}

void NerinPanelProcessor::failInitialise(const char *message)
{
    debugPrintf("%s", message);
    logMessage(LogPriorities::Critical, "%s", message);
    initError = message;
}

void NerinPanelProcessor::initialise()
{
    // A second call would open nothing new and append the port identifiers again.
    if (attempted)
        return;
    attempted = true;
    portIds = links.panelPortIds ? links.panelPortIds() : std::vector<quint16>();
    ostrelCard = links.ioCardType && links.ioCardType() == IoEth::OstrelBoard;

    if (!scheduler.initScheduler()) {
        failInitialise("NerinPanelProcessor: Failed to initialise scheduler\n");
        return;
    }
    schedulerOpen = true;
    if (!Hardware::FpgaNetwork::initSidController(sidController)) {
        failInitialise("NerinPanelProcessor: Failed to initialise SID controller\n");
        return;
    }
    sidOpen = true;
    if (!ecoBuffer.open(Hardware::wholePages(EcoBufferBytes))) {
        failInitialise("NerinPanelProcessor: Failed to initialise SID DMA handle (Eco)\n");
        return;
    }
    uchar *eco = ecoBuffer.buffer();
    qToLittleEndian<quint16>(quint16(MirelVideoInterface::ImageWidth), eco);
    qToLittleEndian<quint16>(quint16(MirelVideoInterface::ImageHeight), eco + 2);
    std::memset(eco + 32, 0, EcoBufferBytes - 32);
    adjustmentImage = eco;
    if (!nonEcoBuffer.open(Hardware::wholePages(NonEcoBufferBytes))) {
        failInitialise("NerinPanelProcessor: Failed to initialise SID DMA handle (Non Eco)\n");
        return;
    }
    stillImageHeader = nonEcoBuffer.buffer();

    const std::vector<MacAddress> macs = links.macAddresses ? links.macAddresses() : std::vector<MacAddress>();
    const quint32 ports = ostrelCard ? 4 : 8;
    for (quint32 port = 0; port < ports && port < macs.size(); ++port) {
        const MacAddress &mac = macs[port];
        scheduler.setPortAddress(port, quint32(mac[3]) << 16 | quint32(mac[4]) << 8 | mac[5]);
    }
    descriptors = reinterpret_cast<quint32 *>(scheduler.descriptorBuffer());
    outputTable = reinterpret_cast<quint32 *>(scheduler.outputTableBuffer());

    if (!lut.allocateLut3dBuffer()) {
        failInitialise("NerinPanelProcessor: Failed to initialise 3d LUT\n");
        return;
    }
    lutOpen = true;
    ready = true;
}

quint32 NerinPanelProcessor::maxFrameTime(quint32 port) const
{
    return schedulerOpen ? scheduler.portPeriodMax(port) : 0;
}

qint64 NerinPanelProcessor::bufferFlipDelay() const
{
    return schedulerOpen ? scheduler.timingNanoseconds() : -1;
}

void NerinPanelProcessor::applyColourPreset(const ColourPreset &preset)
{
    if (!lutOpen)
        return;
    ColourCorrectorList chain;
    preset.buildColourCorrectors(chain);
    lut.uploadLut3d(chain);
}

void NerinPanelProcessor::releaseResources()
{
    bitDepth = 0;
    trunkStates.clear();
}

void NerinPanelProcessor::startOutput(const QSize &)
{
    if (schedulerOpen)
        scheduler.setOutputEnabled(true);
    // Without project properties the redundancy stays as the card has it.
    if (const auto project = committedObject<ProjectProperties>(projectPropertiesRef)) {
        if (links.setRedundancy)
            links.setRedundancy(quint8(project->redundantNetworkLoops & 0x3));
    }
    if (const auto network = committedObject<PanelNetworkState>(panelNetworkStateRef))
        trunkStates = network->trunks;
}

void NerinPanelProcessor::stopOutput()
{
    if (schedulerOpen)
        scheduler.setOutputEnabled(false);
}

void NerinPanelProcessor::onPanelNetworkStateChange(const Archive::ObjectChangeSignal &signal)
{
    if (!ostrelCard)
        return;
    const auto *before = signal.oldObject.as<PanelNetworkState>();
    const auto *now = signal.newObject.as<PanelNetworkState>();
    const auto modeOf = [](const PanelNetworkState *state, quint32 trunk) -> std::optional<quint32> {
        return state ? state->trunkDistributionMode(trunk) : std::nullopt;
    };
    bool changed = false;
    for (quint32 trunk = 0; trunk < 4; ++trunk) {
        const std::optional<quint32> oldMode = modeOf(before, trunk);
        const std::optional<quint32> newMode = modeOf(now, trunk);
        if (oldMode == newMode)
            continue;
        const bool tarvo = newMode && *newMode == 1;
        if (schedulerOpen) {
            scheduler.setPortFlagA(trunk, tarvo);
            scheduler.setPortFlagB(trunk, tarvo);
        }
        if (links.setTrunkDistributionMode)
            links.setTrunkDistributionMode(int(trunk), newMode ? int(*newMode) : 0);
        changed = true;
    }
    if (!changed)
        return;
    trunkStates = now ? now->trunks : std::map<quint32, PanelNetworkState::TrunkState>();
    rebuildDescriptors(0xFFFFFFFF);
}

void NerinPanelProcessor::onInputRasterChange(const InputRaster &)
{
    applyStillImageSelection();
    rebuildDescriptors(0xFFFFFFFF);
}

void NerinPanelProcessor::writeColourTable(const QByteArray &colourTable)
{
    if (!schedulerOpen)
        return;
    std::array<uint32_t, Hardware::FpgaNetwork::TableWords> words{};
    const auto *bytes = reinterpret_cast<const uchar *>(colourTable.constData());
    const size_t available = size_t(colourTable.size()) / 4;
    for (size_t i = 0; i < words.size() && i < available; ++i)
        words[i] = qFromLittleEndian<quint32>(bytes + 4 * i);
    scheduler.loadTable(words);
}

void NerinPanelProcessor::setOutputMode(quint8 mode)
{
    if (schedulerOpen)
        scheduler.setTableByte(mode);
}

void NerinPanelProcessor::periodicUpdate()
{
    if (schedulerOpen)
        scheduler.triggerUpdate();
}

void NerinPanelProcessor::setFreeze(bool on)
{
    if (schedulerOpen)
        scheduler.setTimingByte(on ? 1 : 0);
}

void NerinPanelProcessor::setBlackout(bool on)
{
    const double sign = on ? -1.0 : 1.0;
    const double fade = double(blackoutFadeTime);
    const auto timing = committedObject<VideoTimingState>(videoTimingStateRef);
    const double rate = timing ? timing->outputFrameRate : 0.0;
    // Without a timing reference (or a fade) the blackout takes effect at the next frame.
    double step = sign;
    if (std::fabs(fade) > 0.00001 && rate > 0.0 && std::isfinite(rate))
        step = sign / (fade * rate);
    if (!std::isfinite(step))
        step = sign;
    // Within the register's 32 bits of 17 fractional bits.
    step = std::clamp(step, double(INT32_MIN) / 131072.0, double(INT32_MAX) / 131072.0);
    if (schedulerOpen)
        scheduler.setScaleFactor(step);
}

void NerinPanelProcessor::setOutputBitDepth(quint8 depth)
{
    bitDepth = depth;
    if (schedulerOpen && !scheduler.setBitDepth(depth))
        logMessage(LogPriorities::Critical, "NerinPanelProcessor: output bit depth %u is not 8, 10 or 12\n", depth);
}

void NerinPanelProcessor::setFrameDelay(quint8 frames)
{
    if (schedulerOpen)
        scheduler.setTimingWord(frames);
}

void NerinPanelProcessor::setFrameRemapping(bool enabled, quint32 factor,
                                            const std::vector<FrameRemappingSettings> &entries)
{
    if (!schedulerOpen)
        return;
    const bool active = enabled && factor > 1;
    for (quint32 i = 0; i < Hardware::FpgaNetwork::OverlayEntries; ++i) {
        quint32 entry = Hardware::FpgaNetwork::overlayOffEntry();
        if (active && i < entries.size() && i < factor) {
            const FrameRemappingSettings &setting = entries[i];
            if (setting.isColour()) {
                const QColor colour = setting.colour();
                entry = Hardware::FpgaNetwork::overlayColourEntry(quint8(colour.red()), quint8(colour.green()),
                                                                  quint8(colour.blue()));
            } else {
                const QPoint offset = setting.videoOffset();
                entry = Hardware::FpgaNetwork::overlayPositionEntry(qint16(offset.x()), qint16(offset.y()));
            }
        }
        scheduler.setOverlayEntry(i, entry);
    }
}

uchar *NerinPanelProcessor::mirelImage()
{
    return adjustmentImage;
}

// ---- Descriptors ----

void NerinPanelProcessor::writeDescriptor(const FixtureOutput &record, quint32 &wordIndex, bool notLast)
{
    quint32 red = quint32(record.redGain) * 2048 / 4095;
    quint32 green = quint32(record.greenGain) * 2048 / 4095;
    quint32 blue = quint32(record.blueGain) * 2048 / 4095;

    qint32 dx = 0;
    qint32 dy = 0;
    quint32 quarterTurns = 0;
    bool unplaced = false;
    if (!mirelMode) {
        dx = record.canvasX - inputRaster.left;
        dy = record.canvasY - inputRaster.top;
        quarterTurns = quint32(record.rotation / 90) & 3;
    } else if (quint16(record.adjustmentX) != 0xFFFF && quint16(record.adjustmentY) != 0xFFFF) {
        dx = quint16(record.adjustmentX);
        dy = quint16(record.adjustmentY);
    } else {
        unplaced = true;
        red = green = blue = 0;
    }

    quint32 port = portIds[size_t(record.port)];
    if (ostrelCard)
        port = IoEth::portWithSubPort(quint16(port), record.portByte);

    const qint32 x = dx - 2048;
    const qint32 y = dy - 2048;
    quint32 word0 = (quint32(record.width) & 0x3FF) << 20 | (quint32(record.height) & 0x3FF) << 10 | quarterTurns << 8 |
        (notLast ? 0x80u : 0u) | ((record.flags & FixtureOutputFlag::LegacyFirmware) ? 0x40u : 0u);
    quint32 word1;
    if (unplaced) {
        word1 = 0x00C00600;
    } else {
        word0 |= (quint32(y) & 0x3) << 30;
        word1 = (blue & 0xFF) << 24 | (quint32(x) & 0x1FFF) << 11 | (quint32(y >> 2) & 0x7FF);
    }
    const quint32 word2 = (port & 0xF) << 28 | (red & 0xFFF) << 16 | (green & 0xFFF) << 4 | (blue >> 8 & 0xF);
    const quint64 node = record.nodeAddress;
    const quint32 word3 = quint32(node >> 32 & 0xFF) << 24 | quint32(node >> 24 & 0xFF) << 16 |
        quint32(node >> 16 & 0xFF) << 8 | (port >> 4 & 0xFF);
    for (const quint32 word : {word0, word1, word2, word3})
        descriptors[wordIndex++] = qToLittleEndian(word);
}

void NerinPanelProcessor::rebuildDescriptors(quint32 portMask)
{
    if (portMask == 0)
        return;
    if (bitDepth == 0) {
        logMessage(LogPriorities::Critical, "Current bit depth not set, failed to rebuild descriptors.");
        return;
    }
    if (trunkStates.empty()) {
        logMessage(LogPriorities::Critical, "Current Trunk Details not found, failed to rebuild descriptors.");
        return;
    }
    if (!schedulerOpen || !descriptors || !outputTable)
        return;

    std::map<quint32, StreamBandwidth> bandwidth;
    for (const auto &entry : trunkStates) {
        if (entry.second.distributionMode == 1)
            bandwidth.emplace(entry.first, StreamBandwidth(bitDepth));
    }

    // Per output: receiver card (MAC bytes, numeric order) -> node address -> fixture index.
    using Card = std::map<quint64, size_t>;
    std::array<std::map<quint64, Card>, OutputTableEntries> buckets;
    quint32 leftOut = 0;
    for (size_t i = 0; i < outputs.size(); ++i) {
        const FixtureOutput &record = outputs[i];
        if (!record.hasFixture() || record.port < 0)
            continue;
        const qint32 dx = mirelMode ? 0 : record.canvasX - inputRaster.left;
        const qint32 dy = mirelMode ? 0 : record.canvasY - inputRaster.top;
        // No port identifier, or fields it would not fit: the fixture is left out (before it
        // takes a share of a trunk's streams).
        if (size_t(record.port) >= portIds.size() || record.width >= 1024 || record.height >= 1024 || dx < -2048 ||
            dx > 6143 || dy < -2048 || dy > 6143) {
            ++leftOut;
            continue;
        }
        qint32 out = record.port;
        if (out > 43 && ostrelCard) {
            const auto trunk = bandwidth.find(quint32(out - 44));
            if (trunk != bandwidth.end()) {
                const int stream = trunk->second.assign(qint32(record.width) * qint32(record.height));
                out = (out - 44) * 10 + stream;
            }
        }
        // Outputs 40 to 43, and trunks without Tarvo streams, have no bucket.
        if (out >= OutputTableEntries) {
            ++leftOut;
            continue;
        }
        const quint64 mac = record.nodeAddress >> 16;
        buckets[size_t(out)][mac][record.nodeAddress] = i;
    }

    quint32 count = 0;
    quint32 wordIndex = 0;
    quint32 dropped = 0;
    for (int t = 0; t < OutputTableEntries; ++t) {
        const quint32 start = count;
        quint32 pixels = 0;
        for (const auto &card : buckets[size_t(t)]) {
            size_t k = 0;
            for (const auto &fixture : card.second) {
                ++k;
                if (count >= MaxDescriptors) {
                    ++dropped;
                    continue;
                }
                const FixtureOutput &record = outputs[fixture.second];
                writeDescriptor(record, wordIndex, k != card.second.size());
                ++count;
                pixels += quint32(record.width) * quint32(record.height);
            }
        }
        quint32 pace = DefaultPace;
        if (ostrelCard && t % 10 <= 1) {
            const auto trunk = bandwidth.find(quint32(t / 10));
            if (trunk != bandwidth.end()) {
                const double share = trunk->second.share(t % 10);
                if (const auto computed = paceOfShare(share))
                    pace = *computed;
                else
                    logMessage(LogPriorities::Critical,
                               "NerinPanelProcessor: stream share %f of output %d out of range, default pace used",
                               share, t);
            }
        }
        outputTable[2 * t] = qToLittleEndian(start << 24 | (pixels & 0xFFFFFF));
        outputTable[2 * t + 1] = qToLittleEndian(pace | (start >> 8 & 0x7));
    }
    if (leftOut > 0)
        logMessage(LogPriorities::Warning,
                   "NerinPanelProcessor: %u fixtures left out of the panel descriptors (no output, port, size or "
                   "position the scheduler can take)",
                   leftOut);
    if (dropped > 0)
        logMessage(LogPriorities::Critical,
                   "NerinPanelProcessor: %u fixtures beyond the %u panel descriptors the scheduler holds left out",
                   dropped, MaxDescriptors);
    std::chrono::nanoseconds waited{0};
    scheduler.waitSchedulerReady(count, &waited);
    waits.schedulerReady += waited;
}
