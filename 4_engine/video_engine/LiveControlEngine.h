#pragma once
// Applies one DMX512 universe to the unit under the project's LiveControlProfile: the block of
// channels that starts at the profile's start channel is decoded parameter by parameter (8 or 16
// bits, either byte order), scaled into each parameter's range and handed to the video processor
// (processing amplifier, active area), to the panel processor (group and global colour, position
// and brightness), to the output mode (test pattern, freeze, blackout) or to preset recall. Each
// scaled value is recorded in its LiveControlValue; LiveControlState's signal-present flag stays
// on while a frame arrived within the last SignalHoldoffTicks ticks.
//
// The universe comes from the unit's own DMX input (the coprocessor link), from Art-Net or from
// sACN, as the profile's source says (1, 2, 3; anything else receives nothing). A frame is
// decoded only in the tick after it differed from the latest frame before it, or after a profile
// change, so a steady stream costs one comparison per frame and no database traffic.
//
// Threads: the constructor, start, stop, openReceivers and closeAll on the main thread while no
// engine thread runs; update, onProfileChanged and the frame handlers (called inside update's
// service calls) on the engine thread. Locks: at most one of the Art-Net, DMX input and sACN locks
// is held at a time, frameLock may be taken inside any of them; all are recursive.

#include "hardware/CoprocessorLink.h"
#include "video_engine/ArtNetApi.h"
#include "video_engine/SacnApi.h"

#include "archive/ObjectHandle.h"
#include "os/threads/RecursiveMutex.h"

#include <array>
#include <cstdint>

class EditPreset;
class LiveControlProfile;
class PanelProcessor;
class Preset;
class VideoModeState;
class ZentavoVideoProcessor;

class LiveControlEngine
{
public:
    static constexpr int FrameBytes = 512;
    static constexpr int SignalHoldoffTicks = 25;
    static constexpr uint16_t NoValue = 65535;
    // The node identity Art-Net reports in poll replies: the OEM code and the ESTA manufacturer
    // code of the build (0x7FF0 lies in ESTA's range for prototypes).
    static constexpr uint16_t ArtNetOemCode = 0x00FF;
    static constexpr uint16_t EstaManufacturerCode = 0x7FF0;
    static constexpr const char *NodeName = "CorvaneProcessor";

    enum Source : uint32_t { NoSource = 0, DmxInput = 1, ArtNet = 2, Sacn = 3 };

    // Where the universe can come from; any of them may be null (that source then receives
    // nothing). Not owned.
    struct Receivers
    {
        ArtNetApi *artNet = nullptr;
        SacnApi *sacn = nullptr;
        Hardware::CoprocessorLink *dmxInput = nullptr;
    };

    // interfaceIndex -1: the network receivers are never opened. Either processor may be null;
    // its parameters are then recorded but applied nowhere.
    LiveControlEngine(int32_t interfaceIndex, PanelProcessor *panelProcessor, ZentavoVideoProcessor *videoProcessor,
                      Receivers receivers);
    ~LiveControlEngine();
    LiveControlEngine(const LiveControlEngine &) = delete;
    LiveControlEngine &operator=(const LiveControlEngine &) = delete;

    // Takes the committed profile and registers the handler of its universe with its network
    // source; the test-pattern and preset memories are forgotten, the signal hold-off ends.
    void start();
    // Removes the handler and releases the profile.
    void stop();
    // Opens the held profile's receiver; the first frame that arrives is then applied in full.
    void openReceivers();
    void closeArtNet();
    void closeDmxInput();
    void closeSacn();
    void closeAll();

    // The committed profile before and after a change; the change is applied at the next tick.
    // Acts only when both exist.
    void onProfileChanged(const LiveControlProfile *previous, const LiveControlProfile *current);
    // One engine tick: receive and apply; nothing while no receiver is open.
    void update();

    // The frame handler of every source: channel bytes without the start code. A frame of a new
    // length other than 512 is dropped once (receivers send a few short frames while a desk
    // starts); a frame longer than 512 bytes is cut to 512.
    void onDmxFrame(const uint8_t *channels, uint32_t length);
    void onSacnFrame(uint16_t universe, const uint8_t *channels, uint32_t length);

    // The sends each network receiver dropped since it was made (0 for one that is absent). On the
    // engine thread, or the main thread while no engine thread runs.
    struct SendsDropped
    {
        uint64_t artNet = 0;
        uint64_t sacn = 0;
    };
    SendsDropped sendsDropped();

    const Receivers &receivers() const { return m_receivers; }
    bool artNetOpen() const { return m_artNetOpen; }
    bool dmxInputActive() const { return m_dmxInputActive; }
    bool sacnOpen() const { return m_sacnOpen; }
    int signalHoldoff() const { return m_signalHoldoff; }
    // The latest accepted frame, zero-padded to 512 bytes.
    const std::array<uint8_t, FrameBytes> &currentFrame() const { return *m_currentBuffer; }

private:
    struct RuleMemory
    {
        uint16_t testPattern = NoValue;
        uint16_t freeze = NoValue;
        uint16_t blackout = NoValue;
        uint16_t preset = NoValue;
    };

    void applyValues();
    // Walks the profile's parameters over the current frame; whether anything was written.
    bool applyParameters(const LiveControlProfile &profile);
    bool recordValue(int index, double scaled);
    bool applyTestPattern(uint16_t raw);
    bool applyFlag(uint16_t raw, uint16_t &last, bool VideoModeState::*flag);
    bool applyPreset(uint16_t raw);
    bool activatePreset(double number);
    bool openArtNet();
    bool openSacn();
    void setArtNetHandler(uint16_t universe, bool on);
    void setSacnHandler(uint16_t universe, bool on);
    const LiveControlProfile *heldProfile() const;

    const int32_t m_interfaceIndex;
    PanelProcessor *const m_panelProcessor;
    ZentavoVideoProcessor *const m_videoProcessor;
    const Receivers m_receivers;
    Archive::ConstObjectPtr m_profile;
    bool m_profileChanged = false;
    bool m_artNetOpen = false;
    bool m_dmxInputActive = false;
    bool m_sacnOpen = false;
    RuleMemory m_last;

    // Receive state. The handler fills m_receiveBuffer and exchanges it with m_currentBuffer
    // under m_frameLock; the decoder reads m_currentBuffer under the same lock.
    std::array<std::array<uint8_t, FrameBytes>, 2> m_buffers{};
    std::array<uint8_t, FrameBytes> *m_currentBuffer = &m_buffers[0];
    std::array<uint8_t, FrameBytes> *m_receiveBuffer = &m_buffers[1];
    bool m_frameChanged = false;
    bool m_frameArrived = false;
    uint32_t m_lastFrameLength = 0;
    int m_signalHoldoff = 0;

    RecursiveMutex m_artNetLock;
    RecursiveMutex m_dmxInputLock;
    RecursiveMutex m_sacnLock;
    RecursiveMutex m_frameLock;
};
