#pragma once
// The panel processor of the Nerin platform: the FPGA half of PanelProcessor. It owns the
// panel-output scheduler (port addresses, bit depth, blackout fade, freeze, frame delay, output
// enable, trunk modes, frame remapping, the colour table and the descriptor and output tables),
// the SID controller with its two image buffers ("Eco": the 8-bit adjustment image, "Non Eco":
// 32-bit still images) and the 3D LUT of the output colour correction, and implements the base's
// platform operations on them.
//
// Life: constructed with everything closed; attachPlatform opens everything once (a failure is
// logged once and every later operation skips the resources that did not open); the base's
// rebuild, handlers and tick then drive it. Destruction closes every handle.
//
// Threads: the engine thread for everything, except transferMirelImage, which also runs where the
// adjustment interface emits imageUpdated (it reads sidMode, atomic, and transfers the Eco buffer
// under the process-wide DMA lock), and maxFrameTime and bufferFlipDelay, which only read
// registers.

#include "video_engine/PanelProcessor.h"

#include "hardware/DmaHandle.h"
#include "hardware/FpgaNetwork.h"
#include "hardware/Lut3dUpload.h"
#include "hardware/RegisterHandle.h"
#include "os/net/MacAddress.h"
#include "zentavo_objects/PanelNetworkState.h"

#include <QImage>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <vector>

// The unit's services the processor asks at set-up and on network changes: the panel port
// identifiers, the MAC table, the Ethernet I/O card. The defaults reach the unit's own.
struct NerinUnitLinks
{
    std::function<std::vector<quint16>()> panelPortIds;
    std::function<std::vector<MacAddress>()> macAddresses;
    // 0 Ostrel, 1 Brisal, 15 unknown.
    std::function<quint8()> ioCardType;
    std::function<void(quint8 mask)> setRedundancy;
    std::function<void(int trunk, int mode)> setTrunkDistributionMode;

    static NerinUnitLinks unit();
};

// The SID's 10-bit pixel words, repacked in place from the RGB30 layout (red 29-20, green 19-10,
// blue 9-0): the eight high bits of each colour in ARGB32 places (23-0), the two low bits of
// red, green and blue in 29-28, 27-26 and 25-24, bits 31-30 clear.
void packRgb30ForSid(quint32 *pixels, size_t count);

// One trunk's split of its bandwidth between its two Tarvo streams during a descriptor rebuild.
class StreamBandwidth
{
public:
    // bitDepth: 8, 10 or 12; any other logs once and takes the smallest share.
    explicit StreamBandwidth(quint32 bitDepth);
    // The stream (0 or 1) with fewer pixels so far takes pixelCount; ties go to stream 0.
    int assign(qint32 pixelCount);
    // Stream 0 gets its pixels' part of 9.0, kept within 0.7 and the depth's maximum; stream 1
    // the rest.
    double share(int stream);

private:
    double shares[2] = {0.0, 0.0};
    qint32 pixels[2] = {0, 0};
    double maxShare = 6.0;
};

class NerinPanelProcessor : public PanelProcessor
{
    Q_OBJECT

public:
    static constexpr quint32 EcoBufferBytes = 9597016; // 1056 + 4246 x 2260
    static constexpr quint32 NonEcoBufferBytes = 35389472; // 32 + 4096 x 2160 x 4
    static constexpr quint32 AdjustmentHeaderBytes = 1056;
    static constexpr quint32 StillHeaderBytes = 32;
    static constexpr quint32 StillPixelBytes = NonEcoBufferBytes - StillHeaderBytes;
    static constexpr int StillMaxWidth = 4096;
    static constexpr int StillMaxHeight = 2160;
    // Encoded stills larger than this on either side are refused before they are decoded.
    static constexpr int EncodedStillMaxSide = 8192;
    static constexpr quint64 SidDeviceBase = 0x3000000000000000ull;
    static constexpr qint64 SidModeWaitMs = 43;
    static constexpr quint32 MaxDescriptors = Hardware::FpgaNetwork::DescriptorBufferBytes / 16;
    static constexpr int OutputTableEntries = 40;
    static constexpr quint32 DefaultPace = 0x140000;
    static constexpr quint32 StillRequest = 2;

    explicit NerinPanelProcessor(QObject *parent = nullptr, NerinUnitLinks links = NerinUnitLinks::unit());
    ~NerinPanelProcessor() override;

    // True once every resource opened; false before attachPlatform and after a failure, whose
    // message hardwareError holds (for the engine start to report).
    bool hardwareReady() const { return ready; }
    const char *hardwareError() const { return initError; }

    // Register reads for the processor status.
    quint32 maxFrameTime(quint32 port) const;
    qint64 bufferFlipDelay() const;

    // PanelNetworkState changed (Ostrel only): trunk modes to the scheduler and the card, then
    // every descriptor again.
    void onPanelNetworkStateChange(const Archive::ObjectChangeSignal &signal);

    // Read access for tests and the engine.
    quint32 currentSidMode() const { return sidMode.load(); }
    quint32 currentBitDepth() const { return bitDepth; }
    bool isOstrelCard() const { return ostrelCard; }
    const std::vector<quint16> &portIdentifiers() const { return portIds; }
    const QImage &preparedStillImage() const { return stillImage; }
    // The 40 output-table entries as last built (two words each); null before set-up.
    const quint32 *outputTableWords() const { return outputTable; }

    // How long the engine thread has waited on the board since construction: for the scheduler
    // to take new tables, and for the SID to show a requested mode. Engine thread.
    struct BoardWaits
    {
        std::chrono::nanoseconds schedulerReady{0};
        std::chrono::nanoseconds sidMode{0};
    };
    const BoardWaits &boardWaits() const { return waits; }

public slots:
    void transferMirelImage() override;

protected:
    void applyColourPreset(const ColourPreset &preset) override;
    qint64 parameterWriteInterval() override { return 100; }
    bool stillImageUsesInputRaster() override { return true; }
    void initialise() override;
    void releaseResources() override;
    void startOutput(const QSize &canvas) override;
    void stopOutput() override;
    void rebuildDescriptors(quint32 portMask) override;
    void onInputRasterChange(const InputRaster &raster) override;
    void writeColourTable(const QByteArray &colourTable) override;
    void setOutputMode(quint8 mode) override;
    void periodicUpdate() override;
    void setMirelMode(bool on) override;
    void setFreeze(bool on) override;
    void setBlackout(bool on) override;
    void setOutputBitDepth(quint8 depth) override;
    void setFrameDelay(quint8 frames) override;
    void showStillImage(const QByteArray &image, const QSize &size, quint32 scaleMode, quint8 alpha) override;
    void setStillImageActive(bool active) override;
    void setFrameRemapping(bool enabled, quint32 factor, const std::vector<FrameRemappingSettings> &entries) override;
    uchar *mirelImage() override;

private:
    // The four words of one descriptor at words[wordIndex...], advancing wordIndex.
    void writeDescriptor(const FixtureOutput &record, quint32 &wordIndex, bool notLast);
    bool setImageRequest(quint32 bits, bool on);
    void requestStillImage(bool on);
    void refreshStillImage();
    void transferStillImage(quint32 pixelBytes);
    void waitForModeSwitch();
    void writeSidMode(quint32 mode);
    // Logs the first failure of initialise and keeps it for the engine start.
    void failInitialise(const char *message);

    NerinUnitLinks links;
    std::vector<quint16> portIds;
    bool ostrelCard = false;
    Hardware::FpgaNetwork scheduler;
    Hardware::RegisterHandle sidController;
    quint32 *descriptors = nullptr;
    quint32 *outputTable = nullptr;
    Hardware::DmaHandle ecoBuffer;
    uchar *adjustmentImage = nullptr;
    Hardware::DmaHandle nonEcoBuffer;
    uchar *stillImageHeader = nullptr;
    Hardware::Lut3dUpload lut;
    quint32 imageRequests = 0;
    bool stillImageAlpha = false;
    QImage stillImage;
    std::atomic<quint32> sidMode{0};
    quint32 bitDepth = 0;
    std::map<quint32, PanelNetworkState::TrunkState> trunkStates;
    BoardWaits waits;

    // What opened; a closed resource is skipped rather than written.
    bool attempted = false;
    bool ready = false;
    bool schedulerOpen = false;
    bool sidOpen = false;
    bool lutOpen = false;
    const char *initError = nullptr;
};
