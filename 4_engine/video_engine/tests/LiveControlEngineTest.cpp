// The live-control engine over one DMX universe on a project database: decoding and scaling, the
// output-mode and preset rules, the frame handler's change detection and hold-off, the disabled
// profile, the network sources through fakes, a rolled-back tick, and DMX from the simulated
// coprocessor to an applied gain.

#include "video_engine/LiveControlEngine.h"
#include "hardware/tests/CoprocessorLinkFixture.h"
#include "hardware/tests/SimulatedFpga.h"
#include "video_engine/PanelProcessor.h"
#include "video_engine/ZentavoVideoProcessor.h"
#include "video_engine/tests/InertPanelProcessor.h"

#include "zentavo_objects/ActiveAreaPreset.h"
#include "zentavo_objects/ColourPreset.h"
#include "zentavo_objects/EditPreset.h"
#include "zentavo_objects/LiveControlProfile.h"
#include "zentavo_objects/LiveControlState.h"
#include "zentavo_objects/LiveControlValue.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/VideoModeState.h"
#include "zentavo_objects/WellKnownObjects.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include "archive/Archive.h"
#include "archive/EditTransaction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace live_control_test {

using Frame = std::vector<uint8_t>;

// The fixture adds this input to the video processor, and the black level parameter is later bound
// to it by the same key.
const VideoInputKey sdiKey{VideoInputKey::Sdi, 0};

// Codes used below.
constexpr quint8 BlackLevel = 0;
constexpr quint8 ActiveAreaTop = 10;
constexpr quint8 ActiveAreaLeft = 11;
constexpr quint8 XOffset = 14;
constexpr quint8 RedGain = 17;
constexpr quint8 TestPattern = 21;
constexpr quint8 PresetActivate = 22;
constexpr quint8 Unused = 26;
constexpr quint8 Freeze = 28;
constexpr quint8 Blackout = 29;
constexpr quint8 GlobalTarget = 0;
constexpr quint8 InputTarget = 1;
constexpr quint8 GroupTarget = 2;

// With the defaults a parameter takes one channel and its range 0 to 255 equals the raw range, so
// a raw 50 is recorded as 50.0. byteOrder matters at width 16: 0 takes the first channel as the
// high byte, 1 takes it as the low byte.
LiveControlDef def(quint8 code, quint8 target = GlobalTarget, quint8 width = 8, qint16 minimum = 0,
                   qint16 maximum = 255, quint8 byteOrder = 0)
{
    LiveControlDef parameter;
    parameter.code = code;
    parameter.target = target;
    parameter.width = width;
    parameter.minimum = minimum;
    parameter.maximum = maximum;
    parameter.byteOrder = byteOrder;
    return parameter;
}

// Stands in for the Art-Net node. It logs calls as text in the order they arrive, so a test can
// compare the whole sequence, and it holds queued frames until the engine calls service().
class FakeArtNet : public ArtNetApi
{
public:
    bool open(int32_t interfaceIndex, uint16_t oemCode, uint16_t estaCode, const char *nodeName) override
    {
        calls.push_back("open " + std::to_string(interfaceIndex) + " " + std::to_string(oemCode) + " " +
                        std::to_string(estaCode) + " " + nodeName);
        return opens;
    }
    void close() override { calls.push_back("close"); }
    void service() override
    {
        // A frame goes to the handler registered for its own universe. One without a handler is
        // discarded by the clear below, which is how a frame for another universe gets lost, as on
        // a real network.
        for (const auto &[universe, frame] : incoming) {
            const auto found = handlers.find(universe);
            if (found != handlers.end())
                found->second(frame.data(), uint32_t(frame.size()));
        }
        // A queued frame is delivered at most once. If it stayed, later updates would keep seeing
        // a signal and the tests of a falling signal could not work.
        incoming.clear();
    }
    void setReceiveHandler(uint16_t universe, UniverseHandler handler) override
    {
        // The log entry is made before the handler is moved into the map, because a moved-from
        // std::function can no longer be relied on to tell whether it was set.
        calls.push_back((handler ? "handler " : "no handler ") + std::to_string(universe));
        if (handler)
            handlers[universe] = std::move(handler);
        else
            handlers.erase(universe);
    }
    uint64_t sendsDropped() const override { return dropped; }

    // Set to false before the receivers are opened to make open() report failure; the call is
    // logged either way.
    bool opens = true;
    uint64_t dropped = 0;
    std::vector<std::string> calls;
    std::map<uint16_t, UniverseHandler> handlers;
    std::vector<std::pair<uint16_t, Frame>> incoming;
};

// The sACN counterpart of FakeArtNet, with the same log and queue. It differs in that its handlers
// also receive the universe number, and in that open() and setReceiveHandler() report success
// whatever they are given.
class FakeSacn : public SacnApi
{
public:
    bool open(int32_t interfaceIndex, const ComponentId &componentId, const char *sourceName) override
    {
        // The component id is logged as "nil" when it equals a default-constructed one and as
        // "cid" otherwise, so expected logs need not spell out an id.
        calls.push_back("open " + std::to_string(interfaceIndex) + (componentId == ComponentId{} ? " nil " : " cid ") +
                        sourceName);
        return true;
    }
    void close() override { calls.push_back("close"); }
    void service() override
    {
        for (const auto &[universe, frame] : incoming) {
            const auto found = handlers.find(universe);
            if (found != handlers.end())
                found->second(universe, frame.data(), uint32_t(frame.size()));
        }
        incoming.clear();
    }
    bool setReceiveHandler(uint16_t universe, UniverseHandler handler) override
    {
        calls.push_back((handler ? "handler " : "no handler ") + std::to_string(universe));
        if (handler)
            handlers[universe] = std::move(handler);
        else
            handlers.erase(universe);
        return true;
    }
    uint64_t sendsDropped() const override { return dropped; }

    uint64_t dropped = 0;
    std::vector<std::string> calls;
    std::map<uint16_t, UniverseHandler> handlers;
    std::vector<std::pair<uint16_t, Frame>> incoming;
};

std::vector<Archive::ArrayDefinition> liveControlArrays()
{
    return {{LIVE_CONTROL_ARRAY_ID, 0x80000000u, QStringLiteral("control"), 512}};
}

// The project objects the engine reads and writes.
void addLiveControlObjects(object_test::ProjectTestDatabase &db, int values)
{
    // These objects are stored under the ids of their well-known references, so that edit() and
    // committed() reach them through the same references.
    db.add(MISC_ARRAY_ID, std::make_unique<LiveControlProfile>(), liveControlProfileRef.objectId);
    db.add(MISC_ARRAY_ID, std::make_unique<ArchiveDirectory<Preset, PRESET_ARRAY_ID>>(), presetDirectoryRef.objectId);
    db.add(MISC_STATE_ARRAY_ID, std::make_unique<LiveControlState>(), liveControlStateRef.objectId);
    db.add(MISC_STATE_ARRAY_ID, std::make_unique<VideoModeState>(), videoModeStateRef.objectId);
    db.add(PRESET_ARRAY_ID, std::make_unique<EditPreset>(), editPresetRef.objectId);
    // The array of live-control values is an addition to the test database, passed in through
    // liveControlArrays(). A database built without it gets the other objects and no values.
    if (Archive::findArray(LIVE_CONTROL_ARRAY_ID)) {
        // Value i gets object id i, which is the index of the parameter in the profile. recorded()
        // depends on this numbering.
        for (int i = 0; i < values; ++i)
            db.add(LIVE_CONTROL_ARRAY_ID, std::make_unique<LiveControlValue>(), Archive::ObjectId(i));
    }
}

// Changes one object in a transaction of its own. If the object is missing or of another type, the
// assertion returns from this function before the commit, but the calling test carries on.
template<class T> void edit(const Archive::ObjectRef &ref, const std::function<void(T &)> &change)
{
    Archive::EditTransaction transaction;
    T *object = Archive::editObject(ref).as<T>();
    ASSERT_NE(object, nullptr);
    change(*object);
    transaction.commit();
}

// Returns a reference into the object last fetched for this type. The static pointer keeps that
// object alive until the next call with the same T, which replaces it. Copy the result when an
// older state is needed after another call, as the tests do with the profile before an edit.
template<class T> const T &committed(const Archive::ObjectRef &ref)
{
    static Archive::ConstObjectPtr held;
    held = Archive::getObject(ref);
    return *held.as<T>();
}

// A frame with the given bytes from channel 0 on, zero elsewhere.
Frame frameOf(std::initializer_list<uint8_t> bytes, size_t length = 512)
{
    // The list must not be longer than length, since std::copy does not check the size of the
    // frame.
    Frame frame(length, 0);
    std::copy(bytes.begin(), bytes.end(), frame.begin());
    return frame;
}

// Runs the engine without threads or real time: a test hands in frames directly or through the
// network fakes, calls update() itself, and then reads the effect from the committed objects, the
// video processor or the panel processor.
class LiveControlEngineTest : public ::testing::Test
{
protected:
    // The wait function moves the manual clock forward, so a wait inside the video processor ends
    // at once in real time. The clock is declared before the processor and therefore exists when
    // it is passed in.
    LiveControlEngineTest() : db(liveControlArrays()), video(3, 7, clock, [this](uint32_t ms) { clock.advanceMs(ms); })
    {
        addLiveControlObjects(db, 16);
        video.addInput(sdiKey, 5);
    }
    ~LiveControlEngineTest() override
    {
        // Receivers are closed before the engine stops, while the fakes and processors it points
        // to still exist. Some tests have already made both calls, so both have to accept being
        // repeated.
        engine.closeAll();
        engine.stop();
    }

    // Commits a profile of the parameters from startChannel on and starts the engine on it.
    void useProfile(const std::vector<LiveControlDef> &parameters, quint16 startChannel = 0,
                    uint32_t source = LiveControlEngine::DmxInput, bool enabled = true)
    {
        // The assertions in this lambda leave the lambda and not useProfile(), so after a failed
        // one the edit is still committed and the engine still starts.
        edit<LiveControlProfile>(liveControlProfileRef, [&](LiveControlProfile &profile) {
            LiveControlProfileTemplate layout;
            for (const LiveControlDef &parameter : parameters)
                layout.addParameter(parameter);
            ASSERT_TRUE(profile.setTemplate(layout));
            ASSERT_TRUE(profile.setStartAddress(startChannel));
            profile.protocol = source;
            profile.enabled = enabled;
        });
        // The profile must be committed by now, because the engine works from the committed
        // object. start() comes before openReceivers(), and the tests that restart the engine keep
        // the same order.
        engine.start();
        engine.openReceivers();
    }
    // Enters at the point where DMX frames reach the engine, bypassing any receiver. Nothing is
    // applied until update() runs.
    void send(const Frame &frame) { engine.onDmxFrame(frame.data(), uint32_t(frame.size())); }
    // One new frame followed by one update. Calling engine.update() alone stands for a tick in
    // which no frame arrived.
    void tick(const Frame &frame)
    {
        send(frame);
        engine.update();
    }
    // The index is the position in the profile, not the DMX channel; the two part after a 16-bit
    // parameter. A value that was never recorded reads as infinity, which the tests check with
    // std::isinf.
    double recorded(int index) const
    {
        return committed<LiveControlValue>(
                   Archive::ObjectRef(Archive::CURRENT_DATABASE, LIVE_CONTROL_ARRAY_ID, Archive::ObjectId(index)))
            .value;
    }
    const VideoModeState &mode() const { return committed<VideoModeState>(videoModeStateRef); }
    bool signalPresent() const { return committed<LiveControlState>(liveControlStateRef).signalPresent; }

    object_test::ProjectTestDatabase db;
    HardwareTest::SimulatedFpga fpga;
    ManualWaitClock clock;
    ZentavoVideoProcessor video;
    InertPanelProcessor panels;
    FakeArtNet artNet;
    FakeSacn sacn;
    // Declared last so that it is destroyed first, before the objects it points to. The 4 is the
    // network interface index that reappears in the logged "open 4" calls. The third source, the
    // coprocessor link, stays null here because send() replaces it.
    LiveControlEngine engine{4, &panels, &video, {&artNet, &sacn, nullptr}};
};

TEST_F(LiveControlEngineTest, ScalesEachWidthAndByteOrderIntoTheRange)
{
    // One parameter on its start channel, the two raw bytes placed there, and the value expected
    // after scaling. An 8-bit parameter ignores the second byte.
    struct Case
    {
        const char *name;
        LiveControlDef parameter;
        quint16 startChannel;
        uint8_t first, second; // the parameter's channels
        double scaled;
    };
    // The scaled value is minimum + raw * (maximum - minimum) / full scale, with full scale 255 or
    // 65535. Raw 51 in -50 to 50 gives -50 + 51 * 100 / 255 = -30. The bytes 1, 2 read as 1 * 256
    // + 2 = 258 with the high byte first and as 2 * 256 + 1 = 513 with the low byte first.
    const Case cases[] = {
        {"8-bit zero", def(ActiveAreaTop, GlobalTarget, 8, 0, 100), 0, 0, 0, 0.0},
        {"8-bit full", def(ActiveAreaTop, GlobalTarget, 8, 0, 100), 0, 255, 0, 100.0},
        {"8-bit negative range", def(ActiveAreaTop, GlobalTarget, 8, -50, 50), 0, 51, 0, -30.0},
        {"16-bit full", def(ActiveAreaTop, GlobalTarget, 16, 0, 100), 0, 255, 255, 100.0},
        {"16-bit big-endian", def(ActiveAreaTop, GlobalTarget, 16, 0, 32767), 0, 1, 2, 258.0 * 32767 / 65535},
        {"16-bit little-endian", def(ActiveAreaTop, GlobalTarget, 16, 0, 32767, 1), 0, 1, 2, 513.0 * 32767 / 65535},
        // On the last channel the missing byte reads as 0 and nothing past the frame is read.
        {"16-bit big-endian on 511", def(ActiveAreaTop, GlobalTarget, 16, 0, 32767), 511, 3, 0, 768.0 * 32767 / 65535},
        {"16-bit little-endian on 511", def(ActiveAreaTop, GlobalTarget, 16, 0, 32767, 1), 511, 3, 0,
         3.0 * 32767 / 65535},
    };
    for (const Case &c : cases) {
        useProfile({c.parameter}, c.startChannel);
        Frame frame(512, 0);
        frame[c.startChannel] = c.first;
        // Channel 511 is the last one, so there is no place for a second byte.
        if (c.startChannel + 1 < 512)
            frame[c.startChannel + 1] = c.second;
        tick(frame);
        EXPECT_DOUBLE_EQ(recorded(0), c.scaled) << c.name;
        // The record keeps the fraction while the offset is cut to a whole number: 258 * 32767 /
        // 65535 is about 128.998, which is recorded as such but gives an offset of 128.
        EXPECT_EQ(video.activeAreaOffsets().top, int16_t(c.scaled)) << c.name;
        tick(Frame(512, 0xEE)); // the next case starts from a changed frame
    }
}

TEST_F(LiveControlEngineTest, EachKindOfParameterReachesItsTarget)
{
    edit<LiveControlProfile>(liveControlProfileRef, [](LiveControlProfile &) {});
    // The 16-bit parameter takes channels 5 and 6, so the last one has index 6 but reads channel
    // 7.
    useProfile({def(BlackLevel, InputTarget, 8, 0, 100), def(ActiveAreaLeft, GlobalTarget, 8, -100, 100),
                def(XOffset, GroupTarget, 8, 0, 255), def(RedGain, GlobalTarget, 8, 0, 100),
                def(RedGain, GroupTarget, 8, 0, 100), def(Unused, GlobalTarget, 16), def(RedGain, GroupTarget)});
    // Input and group are bound in a second edit, once the template is in place. The last red gain
    // is deliberately left out of the group list.
    edit<LiveControlProfile>(liveControlProfileRef, [](LiveControlProfile &profile) {
        profile.setChannelVideoInputs({0}, sdiKey);
        profile.setChannelGroups({2, 4}, 7);
    });
    // Starting again makes the engine take up the bindings just committed.
    engine.start();
    // Channels: black level, left, X offset, global red, group red, two unused, group red of no group.
    tick(frameOf({255, 0, 40, 0, 255, 9, 9, 255}));
    ASSERT_NE(video.procAmp(sdiKey), nullptr);
    EXPECT_EQ(video.procAmp(sdiKey)->trim(0), 100);
    EXPECT_EQ(video.activeAreaOffsets().left, -100);
    // Global and group red get opposite raw values, so a mix-up of the two targets would show. 0 %
    // becomes 0 and 100 % becomes 0xFFFF.
    EXPECT_EQ(panels.globalLiveGains().red, 0);
    // Must be fatal, because at(7) below throws when the group is absent.
    ASSERT_EQ(panels.groupLiveGains().count(7), 1u);
    EXPECT_EQ(panels.groupLiveGains().at(7).red, 0xFFFF);
    EXPECT_EQ(panels.groupLiveGains().size(), 1u); // the parameter without a group applies nowhere
    EXPECT_DOUBLE_EQ(recorded(0), 100.0);
    EXPECT_DOUBLE_EQ(recorded(2), 40.0);
    EXPECT_DOUBLE_EQ(recorded(4), 100.0);
    EXPECT_TRUE(std::isinf(recorded(5))); // skipped channels record nothing
    EXPECT_DOUBLE_EQ(recorded(6), 255.0); // recorded though applied nowhere
}

TEST_F(LiveControlEngineTest, TestPatternBands)
{
    useProfile({def(TestPattern)});
    // A raw value and the state expected after it. From 10 to 139 the pattern is (raw - 10) / 5 +
    // 1 in whole numbers: 14 gives 1, 15 gives 2 and 139 gives 26. The steps depend on their
    // order, since 9 and 140 leave the previously selected pattern in place.
    struct Step
    {
        uint8_t raw;
        bool on;
        uint32_t pattern;
    };
    // 9 turns the pattern off, each band of five values selects one, 140 and above do nothing.
    const Step steps[] = {{10, true, 1},   {9, false, 1},   {14, true, 1}, {15, true, 2},
                          {139, true, 26}, {140, true, 26}, {9, false, 26}};
    for (const Step &s : steps) {
        tick(frameOf({s.raw}));
        EXPECT_EQ(mode().testPatternEnabled, s.on) << int(s.raw);
        EXPECT_EQ(std::get<TestPatternType>(mode().stillImage), TestPatternType(s.pattern)) << int(s.raw);
    }
    // After a restart the same value applies again.
    edit<VideoModeState>(videoModeStateRef, [](VideoModeState &state) { state.setMode(true); });
    // The last step already sent 9, so this frame is a repeat and must not undo the pattern that
    // was switched on by hand.
    tick(frameOf({9}));
    EXPECT_TRUE(mode().testPatternEnabled);
    engine.closeAll();
    engine.start();
    engine.openReceivers();
    tick(frameOf({9}));
    EXPECT_FALSE(mode().testPatternEnabled);
}

TEST_F(LiveControlEngineTest, FreezeAndBlackoutFollowChangedValuesOnly)
{
    useProfile({def(Freeze), def(Blackout)});
    tick(frameOf({9, 10}));
    // The switching point lies between 9 and 10: 9 leaves freeze off while 10 turns blackout on.
    EXPECT_FALSE(mode().freeze);
    EXPECT_TRUE(mode().blackout);
    tick(frameOf({10, 10}));
    EXPECT_TRUE(mode().freeze);
    // A repeated value does nothing even when the user changed the flag meanwhile.
    edit<VideoModeState>(videoModeStateRef, [](VideoModeState &state) { state.freeze = false; });
    // Blackout moves from 10 to 11 so that the frame as a whole has changed. Freeze then stays off
    // because its own value is unchanged, not because the frame was skipped.
    tick(frameOf({10, 11}));
    EXPECT_FALSE(mode().freeze);
    // A restart does not forget them.
    engine.closeAll();
    engine.start();
    engine.openReceivers();
    // Unlike the test pattern and the preset recall, freeze keeps its last value across a restart,
    // so the repeated 10 still does nothing.
    tick(frameOf({10, 11}));
    EXPECT_FALSE(mode().freeze);
}

TEST_F(LiveControlEngineTest, SixteenBitFreezeHeldAtFullScaleCountsAsUnchanged)
{
    useProfile({def(Freeze, GlobalTarget, 16)});
    // This is the first frame the engine gets, and full scale is far above the switching point,
    // yet freeze stays off because 65535 is taken as the value already held.
    tick(frameOf({255, 255}));
    EXPECT_FALSE(mode().freeze);
}

TEST_F(LiveControlEngineTest, PresetRecall)
{
    // Presets 1 and 129 exist; 2 does not.
    auto addPreset = [this](double number, quint8 red) {
        // The two presets differ in their red gain, so the test can tell that the contents were
        // copied into the edit preset and not just the id.
        auto preset = std::make_unique<Preset>();
        auto colour = std::make_unique<ColourPreset>();
        colour->gains.red = red;
        preset->setColourPreset(colour);
        const Archive::ObjectId id = db.add(PRESET_ARRAY_ID, std::move(preset));
        // Recall finds a preset by its number through the directory, so adding the object to the
        // array is not enough.
        edit<ArchiveDirectory<Preset, PRESET_ARRAY_ID>>(
            presetDirectoryRef,
            [&](ArchiveDirectory<Preset, PRESET_ARRAY_ID> &directory) { directory.enter(number, id); });
        return id;
    };
    const Archive::ObjectId first = addPreset(1, 11);
    const Archive::ObjectId last = addPreset(129, 22);
    useProfile({def(PresetActivate)});
    auto editPreset = [] { return committed<EditPreset>(editPresetRef).activePresetId; };
    // The preset number is raw - 126: 127 recalls preset 1, 128 preset 2 and 255 preset 129. 126
    // is the highest value that recalls nothing.
    tick(frameOf({126}));
    EXPECT_EQ(editPreset(), Archive::INVALID_OBJECT);
    tick(frameOf({127}));
    EXPECT_EQ(editPreset(), first);
    ASSERT_NE(committed<EditPreset>(editPresetRef).colourPreset, nullptr);
    EXPECT_EQ(committed<EditPreset>(editPresetRef).colourPreset->gains.red, 11);
    tick(frameOf({255}));
    EXPECT_EQ(editPreset(), last);
    tick(frameOf({128})); // no preset 2
    EXPECT_EQ(editPreset(), last);
    // The same value again after a restart recalls again.
    tick(frameOf({127}));
    EXPECT_EQ(editPreset(), first);
    // Clearing the active id makes a second recall visible; otherwise the id would be the same
    // whether or not the repeated 127 was acted on.
    edit<EditPreset>(editPresetRef, [](EditPreset &preset) { preset.activePresetId = Archive::INVALID_OBJECT; });
    tick(frameOf({127}));
    EXPECT_EQ(editPreset(), Archive::INVALID_OBJECT);
    engine.closeAll();
    engine.start();
    engine.openReceivers();
    tick(frameOf({127}));
    EXPECT_EQ(editPreset(), first);
}

TEST_F(LiveControlEngineTest, FrameLengthsAndChangeDetection)
{
    // The parameters sit on channels 24 and 25, just past the end of the 24-byte frames used
    // below.
    useProfile({def(ActiveAreaTop), def(ActiveAreaLeft, GlobalTarget, 8, 0, 255)}, 24);
    // A short frame of a new length is dropped; the next of that length reads 24-511 as 0.
    Frame full(512, 0);
    full[24] = 50;
    tick(full);
    EXPECT_DOUBLE_EQ(recorded(0), 50.0);
    // The first 24-byte frame after one of 512 bytes is ignored, so the 50 stays. The second has a
    // length already seen and is accepted, and channel 24 then reads as 0.
    tick(Frame(24, 7));
    EXPECT_DOUBLE_EQ(recorded(0), 50.0);
    tick(Frame(24, 7));
    EXPECT_DOUBLE_EQ(recorded(0), 0.0);
    EXPECT_EQ(engine.currentFrame()[23], 7);
    EXPECT_EQ(engine.currentFrame()[24], 0);

    // A frame longer than the universe is cut to 512 bytes.
    Frame longer(600, 0);
    longer[24] = 60;
    longer[550] = 99;
    tick(longer);
    EXPECT_DOUBLE_EQ(recorded(0), 60.0);

    // A, B, A: the return to A is applied at once.
    Frame a(512, 0), b(512, 0);
    a[24] = 10;
    b[24] = 20;
    tick(a);
    // The repeat makes A the settled frame before B arrives, so the later return to A is a real
    // change.
    tick(a);
    EXPECT_DOUBLE_EQ(recorded(0), 10.0);
    tick(b);
    EXPECT_DOUBLE_EQ(recorded(0), 20.0);
    tick(a);
    EXPECT_DOUBLE_EQ(recorded(0), 10.0);

    // An unchanged frame applies nothing again: a value the user put back stays.
    video.setActiveAreaOffset(ActiveAreaTop, 3.0);
    // The frame still carries 10 for this offset, so an offset of 3 afterwards shows that nothing
    // was written again.
    tick(a);
    EXPECT_EQ(video.activeAreaOffsets().top, 3);
}

TEST_F(LiveControlEngineTest, SignalHoldoff)
{
    useProfile({def(ActiveAreaTop)});
    EXPECT_FALSE(signalPresent());
    tick(frameOf({5}));
    EXPECT_TRUE(signalPresent());
    // The tick above brought a frame. The signal then survives SignalHoldoffTicks - 1 updates
    // without one, and the update after the loop, the SignalHoldoffTicks-th, drops it.
    for (int i = 1; i < LiveControlEngine::SignalHoldoffTicks; ++i) {
        engine.update();
        ASSERT_TRUE(signalPresent()) << i;
    }
    engine.update();
    EXPECT_FALSE(signalPresent());
    EXPECT_DOUBLE_EQ(recorded(0), 5.0); // values stay
    // Without an open receiver update does nothing.
    tick(frameOf({6}));
    engine.closeAll();
    // With no receiver open these updates do not count towards the hold-off, so the signal raised
    // by the last frame stays recorded.
    for (int i = 0; i < 30; ++i)
        engine.update();
    EXPECT_TRUE(signalPresent());
}

TEST_F(LiveControlEngineTest, DisabledProfileKeepsTheSignalAndAppliesNothing)
{
    useProfile({def(ActiveAreaTop)}, 0, LiveControlEngine::DmxInput, false);
    tick(frameOf({8}));
    EXPECT_TRUE(signalPresent());
    // The frame was seen, as the signal shows, but its value was not recorded.
    EXPECT_TRUE(std::isinf(recorded(0)));

    // Has to be a copy: the engine compares old and new profile, and the next committed() call
    // lets go of the object behind a reference.
    const LiveControlProfile before = committed<LiveControlProfile>(liveControlProfileRef);
    edit<LiveControlProfile>(liveControlProfileRef, [](LiveControlProfile &profile) { profile.enabled = true; });
    engine.onProfileChanged(&before, &committed<LiveControlProfile>(liveControlProfileRef));
    // The bytes are the same as before. They still have to apply, because enabling the profile
    // must not leave the engine waiting for the console to change a value.
    tick(frameOf({8}));
    EXPECT_DOUBLE_EQ(recorded(0), 8.0);
}

TEST_F(LiveControlEngineTest, NetworkSourcesThroughTheirReceivers)
{
    useProfile({def(ActiveAreaTop)}, 0, LiveControlEngine::ArtNet);
    EXPECT_TRUE(engine.artNetOpen());
    // The handler is registered by start() and the socket opened by openReceivers(), so the
    // handler comes first in the log.
    EXPECT_EQ(artNet.calls, (std::vector<std::string>{"handler 0", "open 4 255 32752 CorvaneProcessor"}));
    artNet.incoming.push_back({0, frameOf({30})});
    artNet.incoming.push_back({1, frameOf({40})}); // another universe
    engine.update();
    EXPECT_DOUBLE_EQ(recorded(0), 30.0);
    EXPECT_TRUE(signalPresent());

    // A universe change moves the handler and keeps the socket.
    LiveControlProfile before = committed<LiveControlProfile>(liveControlProfileRef);
    edit<LiveControlProfile>(liveControlProfileRef, [](LiveControlProfile &profile) { profile.universe = 1; });
    artNet.calls.clear();
    engine.onProfileChanged(&before, &committed<LiveControlProfile>(liveControlProfileRef));
    // Neither "close" nor "open" may appear here, since a change of universe does not need a new
    // socket.
    EXPECT_EQ(artNet.calls, (std::vector<std::string>{"no handler 0", "handler 1"}));

    // Art-Net to sACN: Art-Net closes, sACN opens, the signal falls next tick without a frame.
    before = committed<LiveControlProfile>(liveControlProfileRef);
    edit<LiveControlProfile>(liveControlProfileRef,
                             [](LiveControlProfile &profile) { profile.protocol = LiveControlEngine::Sacn; });
    artNet.calls.clear();
    engine.onProfileChanged(&before, &committed<LiveControlProfile>(liveControlProfileRef));
    EXPECT_EQ(artNet.calls, (std::vector<std::string>{"close", "no handler 1"}));
    EXPECT_EQ(sacn.calls, (std::vector<std::string>{"handler 1", "open 4 nil CorvaneProcessor"}));
    EXPECT_FALSE(engine.artNetOpen());
    EXPECT_TRUE(engine.sacnOpen());
    engine.update();
    EXPECT_TRUE(signalPresent()); // the profile change tick
    // The second update drops the signal without waiting out the full hold-off, because the source
    // it came from is gone.
    engine.update();
    EXPECT_FALSE(signalPresent());
    sacn.incoming.push_back({1, frameOf({70})});
    engine.update();
    EXPECT_TRUE(signalPresent());
    EXPECT_DOUBLE_EQ(recorded(0), 70.0);

    engine.closeAll();
    engine.stop();
    EXPECT_EQ(sacn.calls.back(), "no handler 1");
}

TEST_F(LiveControlEngineTest, ReceiversThatCannotOpenOrNoInterface)
{
    artNet.opens = false;
    useProfile({def(ActiveAreaTop)}, 0, LiveControlEngine::ArtNet);
    EXPECT_FALSE(engine.artNetOpen());
    // The fake would deliver this frame if it were serviced, as a handler is registered. The value
    // stays unrecorded because the engine does not service a receiver that failed to open.
    artNet.incoming.push_back({0, frameOf({30})});
    engine.update();
    EXPECT_TRUE(std::isinf(recorded(0)));

    // An interface index of -1 means that there is no network interface. The fake is set to
    // succeed again, so a receiver that stays closed is the engine's own decision, and the log
    // shows that open() was not even tried.
    LiveControlEngine offline(-1, &panels, &video, {&artNet, &sacn, nullptr});
    artNet.opens = true;
    artNet.calls.clear();
    offline.start();
    offline.openReceivers();
    EXPECT_FALSE(offline.artNetOpen());
    EXPECT_EQ(artNet.calls, (std::vector<std::string>{"handler 0"}));
    offline.stop();
}

TEST_F(LiveControlEngineTest, RolledBackTickKeepsTheFrameAndRulesPending)
{
    useProfile({def(TestPattern), def(Freeze), def(ActiveAreaTop)});
    tick(frameOf({10, 0, 1}));
    // Sets up a state that the next frame changes in all three parameters: pattern off, freeze on,
    // offset 2.
    ASSERT_TRUE(mode().testPatternEnabled);

    // A database without the live-control values: recording throws and the tick rolls back.
    const Archive::DatabaseId project = Archive::currentDatabaseId();
    {
        object_test::ProjectTestDatabase broken;
        addLiveControlObjects(broken, 0);
        // The new database starts with its own profile, so the project's one is copied over to
        // keep the engine on the same parameters.
        edit<LiveControlProfile>(liveControlProfileRef, [&](LiveControlProfile &profile) {
            profile = committed<LiveControlProfile>(Archive::ObjectRef(project, MISC_ARRAY_ID, 3));
        });
        tick(frameOf({9, 10, 2}));
        // The 10 would have turned freeze on. It is still off because the failed recording took
        // back the mode changes made earlier in the same tick.
        EXPECT_FALSE(mode().freeze);
        EXPECT_FALSE(mode().testPatternEnabled);
    }
    // Everything that follows must read and write the project database again, since the references
    // resolve against the current one.
    Archive::setCurrentDatabaseId(project);
    // The same frame again is applied in full: the commands were not lost.
    tick(frameOf({9, 10, 2}));
    EXPECT_FALSE(mode().testPatternEnabled);
    EXPECT_TRUE(mode().freeze);
    EXPECT_DOUBLE_EQ(recorded(2), 2.0);
}

// DMX from the simulated coprocessor through the link to an applied group gain.
class LiveControlDmxInputTest : public coprocessor_link_test::SimulatedLinkTest
{
protected:
    LiveControlDmxInputTest() : db(liveControlArrays()) { addLiveControlObjects(db, 4); }

    object_test::ProjectTestDatabase db;
    InertPanelProcessor panels;
};

TEST_F(LiveControlDmxInputTest, FrameFromTheCoprocessorReachesTheGain)
{
    // Neither network interface, video processor nor network receivers are given: a DMX gain needs
    // the link and the panel processor alone.
    LiveControlEngine engine(-1, &panels, nullptr, {nullptr, nullptr, &link});
    edit<LiveControlProfile>(liveControlProfileRef, [](LiveControlProfile &profile) {
        LiveControlProfileTemplate layout;
        layout.addParameter(def(RedGain, GroupTarget, 8, 0, 100));
        ASSERT_TRUE(profile.setTemplate(layout));
        ASSERT_TRUE(profile.setStartAddress(100));
        profile.setChannelGroups({0}, 3);
        profile.protocol = LiveControlEngine::DmxInput;
        profile.enabled = true;
    });
    engine.start();
    engine.openReceivers();
    EXPECT_TRUE(engine.dmxInputActive());

    Frame frame(513, 0); // start code, then the slots
    frame[101] = 0; // red gain of group 3 at channel 100: 0 %
    coprocessor.sendDmxFrame(frame);
    int ticks = 0;
    // The frame crosses the simulated link in its own time, so the engine is updated until the
    // gain arrives. The group must be present as well as zero, because a group without an entry
    // has not received anything yet.
    ASSERT_TRUE(coprocessor_link_test::eventually([&] {
        engine.update();
        ++ticks;
        const auto found = panels.groupLiveGains().find(3);
        return found != panels.groupLiveGains().end() && found->second.red == 0;
    }));
    EXPECT_DOUBLE_EQ(
        committed<LiveControlValue>(Archive::ObjectRef(Archive::CURRENT_DATABASE, LIVE_CONTROL_ARRAY_ID, 0)).value,
        0.0);
    EXPECT_TRUE(committed<LiveControlState>(liveControlStateRef).signalPresent);
    // The engine is local to the test, so it is closed and stopped here, before it goes out of
    // scope and while the fixture's link still exists.
    engine.closeAll();
    engine.stop();
}

} // namespace live_control_test
