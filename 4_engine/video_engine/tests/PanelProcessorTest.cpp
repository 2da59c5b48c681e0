// The panel processor base on a project database, driven through a recording platform subclass:
// the block layouts and their published records, the live-control entry, the output records and
// their firmware flags and counts, the parameter writes as the recorded writer receives them, the
// change handlers, tick, update and rebuild, and the write queue under concurrent use (also under
// ThreadSanitizer).

#include "video_engine/PanelProcessor.h"
#include "testing/Bytes.h"
#include "video_engine/PanelGeometry.h"

#include "mirel/MirelVideoInterface.h"
#include "testing/LogCapture.h"
#include "zentavo_objects/CameraState.h"
#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/ColourPreset.h"
#include "zentavo_objects/ConfiguredFixtures.h"
#include "zentavo_objects/EditPreset.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/FixtureTemplateState.h"
#include "zentavo_objects/FixtureUsageTracker.h"
#include "zentavo_objects/Group.h"
#include "zentavo_objects/GroupUsageTracker.h"
#include "zentavo_objects/Layer.h"
#include "zentavo_objects/LiveControlProfile.h"
#include "zentavo_objects/OutputColorimetry.h"
#include "zentavo_objects/OutputColorimetryState.h"
#include "zentavo_objects/Panel.h"
#include "zentavo_objects/PanelOutputState.h"
#include "zentavo_objects/PositionPreset.h"
#include "zentavo_objects/ProjectProperties.h"
#include "zentavo_objects/SpectrelPreset.h"
#include "zentavo_objects/SpectrelState.h"
#include "zentavo_objects/TestPatternProperties.h"
#include "zentavo_objects/VideoInputUsageTracker.h"
#include "zentavo_objects/VideoModeState.h"
#include "zentavo_objects/VideoProperties.h"
#include "zentavo_objects/VideoTimingState.h"
#include "zentavo_objects/WellKnownObjects.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include "archive/ArrayObjectChange.h"

#include <gtest/gtest.h>

#include <atomic>
#include <sstream>
#include <thread>

namespace panel_processor_test {

constexpr Archive::ArrayId PanelArray = PANEL_ARRAY_ID;

using testing_support::bytes;

// The reference names the current database rather than the fixture's own db, so it resolves only
// while the test's project database is the current one.
Archive::ObjectRef fixtureAt(quint32 id)
{
    return Archive::ObjectRef(Archive::CURRENT_DATABASE, FIXTURE_ARRAY_ID, id);
}

// Two hex digits per byte with a space between them, so n bytes make 3n - 1 characters. The tests
// rely on that length when they cut a prefix: 11 characters are four bytes, 17 are six.
std::string hex(const QByteArray &value)
{
    return value.toHex(' ').toStdString();
}

// Every platform call as a short line; the writer's batches as they arrive.
class RecordingPanelProcessor : public PanelProcessor
{
public:
    using PanelProcessor::queueChangedParameters;
    using PanelProcessor::updateQuent;
    using PanelProcessor::writeCanvasPosition;

    // Calls stay in the order they arrive. A test clears the list just before the step it looks
    // at, and then comparing the whole vector proves the order as well as the absence of any other
    // call.
    std::vector<std::string> calls;
    // The shared lists are kept, not copied, so a batch stays readable after later flushes have
    // added more.
    std::vector<SharedParameterWriteList> batches;
    // Handed to the base by parameterWriteInterval() as the least time between two flushes made by
    // tick(). FlushInterval places its ticks 99 and 101 ms after a flush, so it depends on this
    // value.
    qint64 interval = 100;
    uchar image[MirelImage::PixelOffset] = {}; // a header of 0 x 0 pixels

    // The writer captures this processor by pointer, so it must not be called after the processor
    // is gone. Batches land in the vector without a lock, which suits the tests that flush on
    // their own thread.
    ParameterWriter recorder()
    {
        return [this](SharedParameterWriteList list) { batches.push_back(std::move(list)); };
    }
    // Returns copies, so the result survives a later calls.clear(). A call shorter than the prefix
    // never matches, because compare() then sees strings of different length.
    std::vector<std::string> callsStartingWith(const std::string &prefix) const
    {
        std::vector<std::string> found;
        for (const std::string &call : calls) {
            if (call.compare(0, prefix.size(), prefix) == 0)
                found.push_back(call);
        }
        return found;
    }
    // Lets a test set the Quent settings in place, without going through
    // onVideoPropertiesChange(). Nothing is queued by that alone: updateQuent() has to be called
    // afterwards.
    QuentSettings &quentSettings() { return quent; }
    // The frame rate from which the Quent times for the eye are worked out. Writing it here saves
    // a test from having to drive a whole timing change.
    double &referenceRate() { return referenceFrameRate; }
    PendingWrites &pendingMap() { return pending; }
    std::mutex &mutex() { return writeMutex; }

    void transferMirelImage() override { calls.push_back("transferMirelImage"); }

protected:
    void applyColourPreset(const ColourPreset &) override { calls.push_back("applyColourPreset"); }
    qint64 parameterWriteInterval() override { return interval; }
    bool stillImageUsesInputRaster() override { return true; }
    void initialise() override { calls.push_back("initialise"); }
    void releaseResources() override { calls.push_back("releaseResources"); }
    void startOutput(const QSize &size) override
    {
        calls.push_back("startOutput " + std::to_string(size.width()) + "x" + std::to_string(size.height()));
    }
    void stopOutput() override { calls.push_back("stopOutput"); }
    // The mask has one bit per output port, bit n for port n: a fixture on port 3 gives 0x8 and
    // one on port 6 gives 0x40. A mask of 0 is recorded too, so a call that touches no port can be
    // told from no call.
    void rebuildDescriptors(quint32 mask) override
    {
        std::ostringstream text;
        text << "rebuildDescriptors 0x" << std::hex << mask;
        calls.push_back(text.str());
    }
    void onCanvasSizeChange(const QSize &size) override
    {
        calls.push_back("onCanvasSizeChange " + std::to_string(size.width()) + "x" + std::to_string(size.height()));
    }
    void writeColourTable(const QByteArray &) override { calls.push_back("writeColourTable"); }
    void periodicUpdate() override { calls.push_back("periodicUpdate"); }
    void setMirelMode(bool on) override { calls.push_back(std::string("setMirelMode ") + (on ? "1" : "0")); }
    void setFreeze(bool on) override { calls.push_back(std::string("setFreeze ") + (on ? "1" : "0")); }
    void setBlackout(bool on) override { calls.push_back(std::string("setBlackout ") + (on ? "1" : "0")); }
    void setOutputBitDepth(quint8 depth) override { calls.push_back("setOutputBitDepth " + std::to_string(depth)); }
    void setFrameDelay(quint8 frames) override { calls.push_back("setFrameDelay " + std::to_string(frames)); }
    // Of the still image only the byte count is recorded; size, format and the last argument are
    // dropped, so a test cannot tell two images of equal length apart.
    void showStillImage(const QByteArray &image, const QSize &, quint32, quint8) override
    {
        calls.push_back("showStillImage " + std::to_string(image.size()));
    }
    void setStillImageActive(bool active) override
    {
        calls.push_back(std::string("setStillImageActive ") + (active ? "1" : "0"));
    }
    // Points into this object, so the address stays valid exactly as long as the processor does.
    uchar *mirelImage() override { return image; }
};

// The writes of one node in a batch as "pid[/instance]=hex" lines.
std::map<std::string, std::string> writesOf(const ParameterWriteList &list, quint64 node)
{
    // The keys are text and therefore sort as text: "1207" comes before "700", and the expected
    // lists in the tests are written in that order. A test of the real PID order has to read the
    // batch itself.
    std::map<std::string, std::string> writes;
    const auto found = list.find(NodeAddress(node));
    // A node without writes gives the same empty map as an empty batch, so "nothing was sent to
    // this node" can be checked without looking for the node first.
    if (found == list.end())
        return writes;
    for (const auto &write : found->second) {
        // Instance 0 gets no suffix, so PID 723 shows up as "723", "723/1" and "723/2" for its
        // three instances. Leaving the instance out would make them overwrite each other in the
        // map.
        std::string key = std::to_string(write.first.id);
        if (write.first.instance != 0)
            key += "/" + std::to_string(write.first.instance);
        writes[key] = hex(write.second);
    }
    return writes;
}

// Looks into the queue without flushing it. Each node's pending entries are copied into the list
// form that a batch has, so that writesOf() can format both in the same way.
std::map<std::string, std::string> pendingOf(const PanelProcessor &processor, quint64 node)
{
    ParameterWriteList list;
    for (const auto &entry : processor.pendingWrites())
        list[entry.first].assign(entry.second.begin(), entry.second.end());
    return writesOf(list, node);
}

// Builds instance 0 of a readable and writable parameter, with the size in bytes. What a template
// defines decides which capability flags and writes its fixtures get.
Parameter parameter(quint16 id, quint8 size)
{
    Parameter definition;
    definition.pid = PID(id, 0);
    definition.size = size;
    definition.access = Parameter::Access::ReadWrite;
    return definition;
}

// A project database with every object the processor reads, and a processor on it.
class PanelProcessorTest : public ::testing::Test
{
protected:
    PanelProcessorTest()
        : db({{LAYER_ARRAY_ID, 0x80000000u, QStringLiteral("layer"), 64},
              {FIXTURE_TEMPLATE_STATE_ARRAY_ID, 0x80000000u, QStringLiteral("fixture_template_state"), 128},
              {PanelArray, 0x80000000u, QStringLiteral("panel"), 2048}})
    {
        // Published layouts and the video interface's regions are static state that outlives a
        // test. Without this clearing, a layout published for panelKey by one test would still be
        // found by the next, and OversizedTemplatePublishesNothingAndLogsOnce expects none.
        Panel::clearLayouts();
        MirelVideoInterface::instance().resetRegions();
        db.add(MISC_ARRAY_ID, std::make_unique<CanvasProperties>(), canvasPropertiesRef.objectId);
        db.add(MISC_ARRAY_ID, std::make_unique<VideoProperties>(), videoPropertiesRef.objectId);
        db.add(MISC_ARRAY_ID, std::make_unique<LiveControlProfile>(), liveControlProfileRef.objectId);
        db.add(MISC_ARRAY_ID, std::make_unique<ProjectProperties>(), projectPropertiesRef.objectId);
        db.add(MISC_ARRAY_ID, std::make_unique<TestPatternProperties>(), testPatternPropertiesRef.objectId);
        // The colour and position presets must be there, because the tests edit them straight
        // through these pointers. The spectrel preset stays unset here;
        // ColorimetryFollowsTheTargets creates it when it needs one.
        auto preset = std::make_unique<EditPreset>();
        preset->colourPreset = std::make_unique<ColourPreset>();
        preset->positionPreset = std::make_unique<PositionPreset>();
        db.add(PRESET_ARRAY_ID, std::move(preset), 0);
        db.add(MISC_STATE_ARRAY_ID, std::make_unique<VideoModeState>(), videoModeStateRef.objectId);
        db.add(MISC_STATE_ARRAY_ID, std::make_unique<ConfiguredFixtures>(), configuredFixturesRef.objectId);
        db.add(MISC_STATE_ARRAY_ID, std::make_unique<VideoTimingState>(), videoTimingStateRef.objectId);
        db.add(MISC_STATE_ARRAY_ID, std::make_unique<SpectrelState>(), spectrelStateRef.objectId);
        db.add(MISC_STATE_ARRAY_ID, std::make_unique<OutputColorimetryState>(), outputColorimetryStateRef.objectId);
        db.add(MISC_STATE_ARRAY_ID, std::make_unique<PanelOutputState>(), panelOutputStateRef.objectId);
        db.add(MISC_STATE_ARRAY_ID, std::make_unique<CameraState>(), cameraStateRef.objectId);
        db.add(USAGE_TRACKER_ARRAY_ID, std::make_unique<VideoInputUsageTracker>(), videoInputUsageTrackerRef.objectId);
        db.add(USAGE_TRACKER_ARRAY_ID, std::make_unique<FixtureUsageTracker>(), fixtureUsageTrackerRef.objectId);
        db.add(USAGE_TRACKER_ARRAY_ID, std::make_unique<GroupUsageTracker>(), groupUsageTrackerRef.objectId);
        auto layer = std::make_unique<Layer>();
        // Id 0 is the layer that addFixture() puts every fixture on.
        db.add(LAYER_ARRAY_ID, std::move(layer), 0);
        // Comes last, when the objects above are all in the database. It makes the platform call
        // "initialise", which is therefore the first entry in the list of calls in every test.
        processor.attachPlatform();
    }

    // Each listed PID is defined with a size of 2 whatever it really carries, since the tests look
    // at whether a PID is present: 217 is later written with five bytes all the same. The default
    // physical size of -1 x -1 stands for no usable size, and such a template is placed without
    // scaling.
    quint32 addTemplate(const FixTemplateKey &key, quint32 width, quint32 height, std::vector<quint16> pids = {},
                        FixtureClass fixtureClass = FixtureClass::Fixture, QSizeF physical = QSizeF(-1, -1))
    {
        auto fixtureTemplate = std::make_unique<FixtureTemplate>();
        fixtureTemplate->key = key;
        fixtureTemplate->fixtureClass = fixtureClass;
        fixtureTemplate->setDimensions(width, height, physical.width(), physical.height());
        for (const quint16 pid : pids)
            fixtureTemplate->addParameter(parameter(pid, 2), false);
        return db.add(FIXTURE_TEMPLATE_ARRAY_ID, std::move(fixtureTemplate));
    }

    // Adds to the database and tells the processor nothing. A fixture added before rebuild() is
    // picked up there; one added later has to be delivered through
    // onFixtureArrayChange(added(...)).
    quint32 addFixture(quint32 templateId, QPointF position, quint64 node, double rotation = 0.0,
                       quint32 group = Archive::INVALID_OBJECT, quint32 id = Archive::INVALID_OBJECT)
    {
        auto fixture = std::make_unique<Fixture>(templateId);
        fixture->position = position;
        fixture->rotation = rotation;
        fixture->nodeAddress = node;
        fixture->groupId = group;
        fixture->layerId = 0;
        return db.add(FIXTURE_ARRAY_ID, std::move(fixture), id);
    }

    // Edits one object in a transaction; the change as the array transponder delivers it.
    template<class T, class F> Archive::ArrayChangeSignal edit(const Archive::ObjectRef &ref, F change)
    {
        // Taken before the transaction, and the pointer keeps the old version alive after the
        // commit, so a handler can compare both. The processor itself hears nothing of the edit:
        // the caller passes the returned signal on, or drops it when a later rebuild() or tick()
        // reads the object anyway.
        const Archive::ConstObjectPtr before = Archive::getObject(ref);
        {
            // The inner scope ends the transaction before the object is read again, so the signal
            // carries the committed version.
            Archive::EditTransaction transaction;
            change(*Archive::editObject(ref).as<T>());
            transaction.commit();
        }
        return changeSignal(ref.arrayId, ref.objectId, Archive::getObject(ref), before);
    }

    // A set with a single change. A null "now" means the object was removed and a null "before"
    // means it was added, which is how added() and removed() use it.
    Archive::ArrayChangeSignal changeSignal(Archive::ArrayId arrayId, Archive::ObjectId id, Archive::ConstObjectPtr now,
                                            Archive::ConstObjectPtr before)
    {
        auto set = std::make_shared<Archive::ArrayChangeSet>();
        set->insert(Archive::ArrayObjectChange{id, std::move(now), std::move(before)});
        return Archive::ArrayChangeSignal(db.id(), arrayId, set);
    }

    // The object must already be in the array, as it is fetched at the time of the call.
    Archive::ArrayChangeSignal added(Archive::ArrayId arrayId, Archive::ObjectId id)
    {
        return changeSignal(arrayId, id, Archive::getObject(arrayId, id), Archive::ConstObjectPtr());
    }

    Archive::ArrayChangeSignal removed(Archive::ArrayId arrayId, Archive::ObjectId id)
    {
        // Held across the commit: once the object has left the array, this pointer is the only way
        // for the handler to learn its key, port or node.
        const Archive::ConstObjectPtr before = Archive::getObject(arrayId, id);
        {
            Archive::EditTransaction transaction;
            Archive::removeObject(arrayId, before);
            transaction.commit();
        }
        return changeSignal(arrayId, id, Archive::ConstObjectPtr(), before);
    }

    // Puts the fixture on a panel of the given firmware at the output and delivers the change.
    void configure(quint32 fixtureId, qint32 port, quint8 major = 4, quint8 minor = 0,
                   quint32 panelId = Archive::INVALID_OBJECT)
    {
        // Without a given panel a new one is made for the fixture. Its node address is derived
        // from the fixture id, so that panels of different fixtures do not share one.
        if (panelId == Archive::INVALID_OBJECT) {
            auto panel = std::make_unique<Panel>(NodeAddress(0x100 + fixtureId), FixTemplateKey());
            panel->setParameterDefinitions({parameter(2, 4)});
            // The firmware version is what the panel last reported for PID 2: major first, then
            // minor, in a parameter of four bytes. Firmware 3.4 is reported as 03 04 00 00.
            panel->setReportedValue(PID(2, 0), bytes({major, minor, 0, 0}));
            panelId = db.add(PanelArray, std::move(panel));
        }
        ConfiguredFixtures::Entry entry;
        entry.fixtureClass = 0;
        entry.panelId = panelId;
        entry.interface = Panel::Interface(port, 0);
        // The processor must have been rebuilt before, because the entry is applied to the
        // fixture's output record and there are no records until then.
        deliverConfigured([&](ConfiguredFixtures &configured) { configured.setFixture(fixtureId, entry); });
    }

    template<class F> void deliverConfigured(F change)
    {
        // Works like edit(), but this handler takes the change of one object rather than of an
        // array, and the change is delivered at once.
        const Archive::ConstObjectPtr before = Archive::getObject(configuredFixturesRef);
        {
            Archive::EditTransaction transaction;
            change(*Archive::editObject(configuredFixturesRef).as<ConfiguredFixtures>());
            transaction.commit();
        }
        processor.onConfiguredFixturesChange(
            Archive::ObjectChangeSignal(db.id(), MISC_STATE_ARRAY_ID, configuredFixturesRef.objectId,
                                        Archive::getObject(configuredFixturesRef), before));
    }

    // Fetched anew on each call, so a tick after an edit is given the edited preset and not the
    // one from before.
    const Preset &preset() { return *Archive::getObject(editPresetRef).as<Preset>(); }

    // Flushes what is pending and returns the batch (empty when nothing was sent).
    ParameterWriteList flush()
    {
        // The count tells whether this flush delivered anything. Returning the last batch without
        // that check would hand out an older one whenever the queue was empty. It needs recorder()
        // as the writer given to rebuild().
        const size_t before = processor.batches.size();
        processor.doPendingParamWrites();
        return processor.batches.size() > before ? *processor.batches.back() : ParameterWriteList();
    }

    // Declared before the processor on purpose: members are built in this order and destroyed in
    // reverse, so the database exists for the processor's whole life.
    object_test::ProjectTestDatabase db;
    RecordingPanelProcessor processor;
};

// As a number the key is packed as 300 << 16 | 2 << 8 | 1 = 19661313, the form in which the output
// records and the map of layouts hold it. A third part above 255 shows that it takes more than one
// byte.
const FixTemplateKey panelKey{1, 2, 300};
const FixTemplateKey subDeviceKey{3, 4, 300};

} // namespace panel_processor_test

using namespace panel_processor_test;

// ---- Geometry ----

TEST(PanelGeometry, SplitIntoRuns)
{
    // The longest run allowed is bound = floor(limit x scale / pitch), and the number of runs is
    // count / bound rounded up. 64 pixels with a bound of 30 need 3 runs; their ends fall at
    // floor(64 x i / 3) = 21, 42 and 64, which makes 21, 21, 22. So the lengths differ by one at
    // most and the longer ones tend to the end.
    struct Case
    {
        quint32 count, limit;
        double pitch, scale;
        std::vector<quint32> runs;
    };
    const Case cases[] = {
        {100, 30, 1.0, 1.0, {25, 25, 25, 25}},
        {100, 22, 1.0, 1.0, {20, 20, 20, 20, 20}},
        {64, 30, 1.0, 1.0, {21, 21, 22}},
        {60, 30, 1.0, 1.0, {30, 30}},
        {7, 30, 1.0, 1.0, {7}},
        {1, 30, 1.0, 1.0, {1}},
        {31, 30, 1.0, 1.0, {15, 16}},
        {64, 30, 2.0, 1.0, {12, 13, 13, 13, 13}}, // bound 15
        {0, 30, 1.0, 1.0, {}},
        {64, 30, 0.0, 1.0, {}}, // no physical size: no runs instead of a division by zero
        {64, 30, -0.5, 1.0, {}},
        {64, 30, 1.0, 0.0, {}},
        {64, 30, 40.0, 1.0, {}}, // bound 0
        {0xFFFFFFFF, 30, 1.0, 1.0, {}}, // count - 1 + bound wraps
    };
    // The failing row is named in the message, because every row runs through the same line. An
    // empty list is the answer to every input that allows no run.
    for (const Case &c : cases) {
        std::vector<quint32> runs;
        splitIntoRuns(c.count, c.limit, runs, c.pitch, c.scale);
        EXPECT_EQ(runs, c.runs) << c.count << " " << c.limit << " " << c.pitch << " " << c.scale;
    }
}

// A block is at most 127 pixels long: 127 stays whole and 128 is halved. 256 needs three blocks of
// 85 with one pixel over, and here the surplus goes to the first block, unlike the runs above,
// where it goes towards the end.
TEST(PanelGeometry, BlockSizes)
{
    EXPECT_EQ(blockSizes(256), (std::vector<quint32>{86, 85, 85}));
    EXPECT_EQ(blockSizes(300), (std::vector<quint32>{100, 100, 100}));
    EXPECT_EQ(blockSizes(127), (std::vector<quint32>{127}));
    EXPECT_EQ(blockSizes(128), (std::vector<quint32>{64, 64}));
    EXPECT_EQ(blockSizes(1), (std::vector<quint32>{1}));
    EXPECT_TRUE(blockSizes(0).empty());
}

TEST(PanelGeometry, LayoutOfThreeBlocks)
{
    // 300 columns make three blocks of 100 and 100 rows make one. Each block is then split into
    // runs on its own: 100 pixels give 4 runs of 25 for the limit of 30 and 5 runs of 20 for the
    // limit of 22.
    const TemplateLayout layout = buildTemplateLayout(300, 100, 1.0, 1.0, 1.0);
    ASSERT_EQ(layout.blocks.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const TemplateBlock &block = layout.blocks[i];
        EXPECT_EQ(block.x, 100 * i);
        EXPECT_EQ(block.y, 0u);
        EXPECT_EQ(block.width, 100u);
        EXPECT_EQ(block.height, 100u);
        EXPECT_EQ(block.widthRuns30, (std::vector<quint32>{25, 25, 25, 25}));
        EXPECT_EQ(block.heightRuns30, (std::vector<quint32>{25, 25, 25, 25}));
        EXPECT_EQ(block.widthRuns22, (std::vector<quint32>{20, 20, 20, 20, 20}));
    }
    // The record has a fixed length of 32 bytes: two leading bytes, then 15 places for widths and
    // 15 for heights. Places without a block are 0, and a block of 100 pixels reads as 64 in hex.
    EXPECT_EQ(hex(parametricLayoutBytes(parametricLayoutRecord(layout))),
              "01 00 " // kind 1, reserved
              "64 64 64 00 00 00 00 00 00 00 00 00 00 00 00 " // column widths
              "64 00 00 00 00 00 00 00 00 00 00 00 00 00 00"); // row heights
    EXPECT_TRUE(buildTemplateLayout(0, 100, 1.0, 1.0, 1.0).blocks.empty());
}

TEST(PanelGeometry, PixelOrderListGolden)
{
    // 130 x 2: two blocks of 65 columns; the first block's two rows come before the second's.
    const TemplateLayout wide = buildTemplateLayout(130, 2, 1.0, 1.0, 1.0);
    // One leading byte is followed by four bytes for each pixel. The order is block by block and,
    // within a block, row by row, so each block here takes 65 x 2 = 130 entries and the second
    // block starts at entry 130.
    const QByteArray list = pixelOrderList(wide);
    ASSERT_EQ(list.size(), 1 + 130 * 2 * 4);
    const auto entry = [&list](int index) {
        const int at = 1 + index * 4;
        // The bytes go through quint8 because QByteArray holds char, which may be signed. The last
        // pixel has x = 129, low byte 0x81; sign-extended, it would set the whole upper byte in
        // the OR and read as -127.
        return std::make_pair(qint16(quint8(list[at]) | quint8(list[at + 1]) << 8),
                              qint16(quint8(list[at + 2]) | quint8(list[at + 3]) << 8));
    };
    EXPECT_EQ(entry(0), std::make_pair(qint16(0), qint16(0)));
    EXPECT_EQ(entry(64), std::make_pair(qint16(64), qint16(0)));
    EXPECT_EQ(entry(65), std::make_pair(qint16(0), qint16(1))); // second row of the first block
    EXPECT_EQ(entry(130), std::make_pair(qint16(65), qint16(0))); // then the second block
    EXPECT_EQ(entry(259), std::make_pair(qint16(129), qint16(1)));

    EXPECT_EQ(hex(pixelOrderList(buildTemplateLayout(3, 2, 1.0, 1.0, 1.0))),
              "00 " // leading byte
              "00 00 00 00 01 00 00 00 02 00 00 00 " // row 0: x 0, 1, 2 (little-endian x, y)
              "00 00 01 00 01 00 01 00 02 00 01 00"); // row 1
}

// 14 blocks of 127 pixels are 1778 in each direction. One pixel more needs a fifteenth block, and
// that is refused for width and height separately, however small the other side is.
TEST(PanelGeometry, LayoutRecordLimits)
{
    EXPECT_TRUE(fitsLayoutRecords(buildTemplateLayout(14 * 127, 14 * 127, 1.0, 1.0, 1.0)));
    EXPECT_FALSE(fitsLayoutRecords(buildTemplateLayout(14 * 127 + 1, 10, 1.0, 1.0, 1.0)));
    EXPECT_FALSE(fitsLayoutRecords(buildTemplateLayout(10, 14 * 127 + 1, 1.0, 1.0, 1.0)));
}

// ---- State and live control ----

TEST_F(PanelProcessorTest, NewProcessorDefaults)
{
    // This one has seen neither attachPlatform() nor rebuild(), so it shows the bare member
    // values. -1 marks a slot without a group, a brightness that is not set and a canvas size that
    // is not known yet.
    RecordingPanelProcessor fresh;
    EXPECT_FALSE(fresh.isInitialised());
    EXPECT_TRUE(fresh.outputRecords().empty());
    for (const auto &slot : fresh.groupColourSlots()) {
        EXPECT_EQ(slot.groupId, -1);
        EXPECT_EQ(slot.brightness, -1);
        EXPECT_DOUBLE_EQ(slot.gamma, 2.35);
        EXPECT_EQ(slot.temperature, 6504);
    }
    EXPECT_EQ(fresh.globalLiveGains(), ColourGains());
    EXPECT_EQ(fresh.currentCanvasSize(), QSize(-1, -1));
    // This is the fixture's own processor, which was attached in the constructor, not the fresh
    // one.
    EXPECT_EQ(processor.calls.front(), "initialise");
}

TEST_F(PanelProcessorTest, GlobalLiveControlValues)
{
    struct Case
    {
        quint32 op;
        double value;
        quint16 stored;
    };
    // Ops 17 to 20 set red, green, blue and intensity in percent of 65535. The value is clamped to
    // 0 to 100 first and the result is cut off, not rounded: 50 gives 32767.5 and is stored as
    // 32767.
    const Case gains[] = {{17, 150, 0xFFFF}, {18, 50, 32767}, {19, 0, 0}, {20, -5, 0}, {17, 100, 0xFFFF}};
    for (const Case &c : gains) {
        processor.applyLiveControl(-1, c.op, c.value);
        const ColourGains &g = processor.globalLiveGains();
        const quint16 actual = c.op == 17 ? g.red : c.op == 18 ? g.green : c.op == 19 ? g.blue : g.intensity;
        EXPECT_EQ(actual, c.stored) << c.op << " " << c.value;
    }
    // Checked before the overrides below are applied, so the flag is known to come from the gains
    // alone.
    EXPECT_EQ(processor.liveControlDirtyFlags(), PanelProcessor::GlobalColourDirty);

    // Op 26 is stored in hundredths of a percent and clamped at 10000: 12.5 becomes 1250 and 101
    // becomes 10000. The other ops keep their unit, rounded to a whole number, as 99.5 becomes
    // 100, and a negative value becomes 0.
    const Case overrides[] = {{26, 12.5, 1250}, {26, 100, 10000},   {26, 101, 10000}, {26, 0, 0},
                              {23, 99.5, 100},  {24, 6500.4, 6500}, {25, 9625, 9625}, {27, -3, 0}};
    for (const Case &c : overrides) {
        processor.applyLiveControl(-1, c.op, c.value);
        EXPECT_EQ(processor.globalLiveOverrides().at(qint32(c.op)), c.stored) << c.op << " " << c.value;
    }
    processor.applyLiveControl(-1, 21, 50); // no such global op
    EXPECT_EQ(processor.globalLiveOverrides().count(21), 0u);
}

TEST_F(PanelProcessorTest, GroupLiveControlValues)
{
    // Ops 14, 15 and 16 are the x, y and rotation offset of a group. The fraction is cut off
    // towards zero, so 12.9 gives 12 and -3.7 gives -3, where the global brightness above would be
    // rounded.
    processor.applyLiveControl(4, 14, 12.9);
    processor.applyLiveControl(4, 15, -3.7);
    processor.applyLiveControl(4, 16, 90);
    const auto &offsets = processor.groupLiveOffsets().at(4);
    EXPECT_EQ(offsets.x, 12);
    EXPECT_EQ(offsets.y, -3);
    EXPECT_EQ(offsets.rotation, 90);
    EXPECT_EQ(processor.liveControlDirtyFlags(), PanelProcessor::GroupPositionDirty);

    // A group without a colour slot takes no brightness.
    processor.applyLiveControl(4, 23, 500);
    EXPECT_EQ(processor.liveControlDirtyFlags(), PanelProcessor::GroupPositionDirty);

    // A group beyond the 200 group bits is skipped with a log line.
    testing_support::LogCapture log;
    processor.applyLiveControl(250, 14, 5);
    EXPECT_TRUE(log.contains("group 250"));
}

TEST_F(PanelProcessorTest, LiveGainsReachTheRecords)
{
    const quint32 templateId = addTemplate(panelKey, 16, 16);
    const quint32 id = addFixture(templateId, {0, 0}, 0x3100);
    processor.rebuild(processor.recorder());
    configure(id, 6);
    // Off: live gains change nothing.
    processor.applyLiveControl(-1, 17, 50);
    // The gain applied while live control is off is stored all the same. It still raises a dirty
    // flag, so the pending step runs and rebuilds descriptors, but with a mask of 0 because no
    // record changed.
    processor.calls.clear();
    processor.applyPendingLiveControl();
    EXPECT_EQ(processor.outputRecords()[id].redGain, 4095);
    EXPECT_EQ(processor.callsStartingWith("rebuildDescriptors"), (std::vector<std::string>{"rebuildDescriptors 0x0"}));
    LiveControlProfile on;
    on.enabled = true;
    // Switching on brings the stored 50 percent into the records without a new applyLiveControl():
    // 32767 scaled from 16 to 12 bits is 2047.
    processor.onLiveControlProfileChange(&on);
    EXPECT_EQ(processor.outputRecords()[id].redGain, 2047);
    processor.applyLiveControl(-1, 17, 25);
    processor.calls.clear();
    processor.applyPendingLiveControl();
    // 25 percent is stored as 16383 and scaled to 1023. Green was never set and stays at full
    // scale, and the mask of 0x40 is the fixture's port 6.
    EXPECT_EQ(processor.outputRecords()[id].redGain, 1023);
    EXPECT_EQ(processor.outputRecords()[id].greenGain, 4095);
    EXPECT_EQ(processor.callsStartingWith("rebuildDescriptors"), (std::vector<std::string>{"rebuildDescriptors 0x40"}));
}

// A value equal to the stored one is not a change, so no flag is raised and the pending step makes
// no platform call at all. Without this a controller that keeps repeating its position would
// rebuild descriptors each time.
TEST_F(PanelProcessorTest, RepeatedGroupOffsetSetsNoFlag)
{
    processor.rebuild(processor.recorder());
    processor.applyLiveControl(2, 14, 7);
    processor.applyPendingLiveControl();
    processor.calls.clear();
    processor.applyLiveControl(2, 14, 7);
    EXPECT_EQ(processor.liveControlDirtyFlags(), 0u);
    processor.applyPendingLiveControl();
    EXPECT_TRUE(processor.callsStartingWith("rebuildDescriptors").empty());
}

// ---- Output records ----

TEST_F(PanelProcessorTest, CapabilityFlagsFromTemplate)
{
    const quint32 plain = addTemplate(panelKey, 64, 32, {212, 712});
    const quint32 sub = addTemplate(subDeviceKey, 8, 8, {211, 215, 217, 222, 226, 227, 720}, FixtureClass::Subdevice);
    processor.rebuild(processor.recorder());
    // Added after rebuild(), so the processor learns of both through the signals below. Neither
    // fixture gets a panel, which keeps the firmware flags 0x0010 and 0x0200 out of the expected
    // values.
    const quint32 a = addFixture(plain, {0, 0}, 0x1000);
    const quint32 b = addFixture(sub, {100, 0}, 0x2000);
    processor.onFixtureArrayChange(added(FIXTURE_ARRAY_ID, a));
    processor.onFixtureArrayChange(added(FIXTURE_ARRAY_ID, b));
    EXPECT_EQ(processor.outputRecords()[a].flags, 0x0004 | 0x0040);
    // Eight flags for this template: one for each of its seven PIDs and one for being a subdevice.
    EXPECT_EQ(processor.outputRecords()[b].flags,
              0x0001 | 0x0002 | 0x0008 | 0x0020 | 0x0080 | 0x0100 | 0x0400 | 0x0800);
    EXPECT_EQ(processor.outputRecords()[a].templateKey, 300u << 16 | 2u << 8 | 1u);
    EXPECT_EQ(processor.outputRecords()[a].width, 64);
    EXPECT_EQ(processor.outputRecords()[a].height, 32);
}

TEST_F(PanelProcessorTest, FirmwareFlagsAndCounts)
{
    struct Case
    {
        quint8 major, minor;
        quint16 flags; // of a template with Quent
        qint32 legacy, noQuent;
    };
    // The rows sit on either side of each limit. Firmware 2.9 is legacy and 3.1 is not; 3.1 loses
    // the Quent flag 0x0020 and counts as a panel without it, while 3.4 keeps it; 0x0200 is still
    // set at 3.4 and gone at 3.5.
    const Case cases[] = {
        {2, 9, 0x0010 | 0x0200, 1, 1},
        {3, 1, 0x0200, 0, 1},
        {3, 4, 0x0020 | 0x0200, 0, 0},
        {3, 5, 0x0020, 0, 0},
    };
    const quint32 templateId = addTemplate(panelKey, 16, 16, {217});
    processor.rebuild(processor.recorder());
    quint32 fixtureId = 0;
    for (const Case &c : cases) {
        const quint32 id = addFixture(templateId, {0, 0}, 0x5000 + fixtureId);
        processor.onFixtureArrayChange(added(FIXTURE_ARRAY_ID, id));
        configure(id, 1, c.major, c.minor);
        EXPECT_EQ(processor.outputRecords()[id].flags, c.flags) << int(c.major) << "." << int(c.minor);
        EXPECT_EQ(processor.panelOutputCounts().legacyFirmwareCount, c.legacy);
        EXPECT_EQ(processor.panelOutputCounts().noQuentCount, c.noQuent);
        // The counts are kept in the processor and also committed to the database state, so both
        // places have to agree after each change.
        const auto state = Archive::getObject(panelOutputStateRef).as<PanelOutputState>();
        EXPECT_EQ(state->oldFirmwarePanelCount, quint32(c.legacy));
        EXPECT_EQ(state->quentUnsupportedPanelCount, quint32(c.noQuent));
        // Removing the entry takes its panel out of both counts again. Otherwise the next row
        // would start from the old numbers and its expected counts would be wrong.
        deliverConfigured([&](ConfiguredFixtures &configured) { configured.removeFixture(id); });
        EXPECT_EQ(processor.panelOutputCounts().legacyFirmwareCount, 0);
        EXPECT_EQ(processor.panelOutputCounts().noQuentCount, 0);
        ++fixtureId;
    }
}

TEST_F(PanelProcessorTest, PanelThatComesBackCountsOnce)
{
    const quint32 templateId = addTemplate(panelKey, 16, 16);
    processor.rebuild(processor.recorder());
    const quint32 id = addFixture(templateId, {0, 0}, 0x7000);
    processor.onFixtureArrayChange(added(FIXTURE_ARRAY_ID, id));
    configure(id, 0, 2, 0);
    // configure() creates the panel without returning its id, so the id is read back from the
    // entry. The same panel has to be used below, as a new one would rightly be counted
    // separately.
    const quint32 panelId = Archive::getObject(configuredFixturesRef).as<ConfiguredFixtures>()->panelOfFixture(id);
    // The panel is classified again when its entry changes panel and comes back.
    ConfiguredFixtures::Entry entry;
    entry.panelId = panelId;
    entry.interface = Panel::Interface(0, 0);
    deliverConfigured([&](ConfiguredFixtures &configured) { configured.removeFixture(id); });
    deliverConfigured([&](ConfiguredFixtures &configured) { configured.setFixture(id, entry); });
    EXPECT_EQ(processor.panelOutputCounts().legacyFirmwareCount, 1);
    EXPECT_EQ(processor.panelOutputCounts().noQuentCount, 1);
    const Panel *panel = Archive::getObject(PanelArray, panelId).as<Panel>();
    FixtureOutput record = processor.outputRecords()[id];
    // Classifying the same panel again must not raise the count, since counting goes by panel and
    // not by call. The record is a copy, so the processor's own one is left as it was.
    processor.classifyConfiguredPanel(id, record, *panel);
    processor.classifyConfiguredPanel(id, record, *panel);
    EXPECT_EQ(processor.panelOutputCounts().legacyFirmwareCount, 1);
}

// Gains are scaled from 65535 down to 4095 and cut off: 32768 x 4095 / 65535 = 2047.5 gives 2047.
// Shifting right by four bits would give 2048 instead, so the two are not interchangeable.
TEST_F(PanelProcessorTest, ColourGainsOfRecords)
{
    edit<Preset>(editPresetRef, [](Preset &p) {
        p.colourPreset->gains.red = 65535;
        p.colourPreset->gains.green = 32768;
        p.colourPreset->gains.blue = 0;
        p.colourPreset->gains.intensity = 65535;
    });
    const quint32 templateId = addTemplate(panelKey, 16, 16);
    const quint32 id = addFixture(templateId, {0, 0}, 0x3000);
    processor.rebuild(processor.recorder());
    const FixtureOutput &record = processor.outputRecords()[id];
    EXPECT_EQ(record.redGain, 4095);
    EXPECT_EQ(record.greenGain, 2047);
    EXPECT_EQ(record.blueGain, 0);
}

TEST_F(PanelProcessorTest, HighRateBlanking)
{
    const quint32 templateId = addTemplate(panelKey, 16, 16);
    const quint32 id = addFixture(templateId, {0, 0}, 0x3000);
    processor.rebuild(processor.recorder());
    configure(id, 5);
    struct Case
    {
        double rate;
        quint16 gain;
        std::vector<std::string> rebuilds;
    };
    // The rows build on each other: what counts is crossing 251 Hz. 300 blanks the gains and
    // rebuilds port 5, 480 is still blanked and causes no further rebuild, and 60 restores the
    // gains with one more rebuild.
    const Case cases[] = {
        {240, 4095, {}},
        {300, 0, {"rebuildDescriptors 0x20"}},
        {480, 0, {}},
        {60, 4095, {"rebuildDescriptors 0x20"}},
    };
    qint64 now = 1000;
    for (const Case &c : cases) {
        // The signal is dropped on purpose, because tick() reads the timing state from the
        // database itself.
        edit<VideoTimingState>(videoTimingStateRef, [&](VideoTimingState &s) { s.outputFrameRate = c.rate; });
        processor.calls.clear();
        processor.tick(now += 40, preset());
        EXPECT_EQ(processor.outputRecords()[id].redGain, c.gain) << c.rate;
        EXPECT_EQ(processor.callsStartingWith("rebuildDescriptors"), c.rebuilds) << c.rate;
        EXPECT_EQ(processor.isHighFrameRate(), c.rate > 251) << c.rate;
    }
}

// ---- Layouts and placement ----

TEST_F(PanelProcessorTest, LayoutsArePublishedPerKind)
{
    // The fixture class decides the form: a fixture gets the short parametric record, a subdevice
    // the full list of pixels, and a root node neither.
    addTemplate(panelKey, 300, 100);
    addTemplate(subDeviceKey, 3, 2, {}, FixtureClass::Subdevice);
    addTemplate(FixTemplateKey(9, 9, 9), 4, 4, {}, FixtureClass::RootNode);
    processor.rebuild(processor.recorder());
    ParametricLayout record;
    ASSERT_TRUE(Panel::findParametricLayout(panelKey, record));
    // The first 17 characters are six bytes: the two leading ones, the three column widths of 100
    // and the first empty place.
    EXPECT_EQ(hex(parametricLayoutBytes(record)).substr(0, 17), "01 00 64 64 64 00");
    const auto map = Panel::findLayoutMap(subDeviceKey);
    ASSERT_TRUE(map);
    // One leading byte and four for each of the 6 pixels, 25 in all.
    EXPECT_EQ(map->size(), 1 + 3 * 2 * 4);
    EXPECT_FALSE(Panel::findParametricLayout(subDeviceKey, record));
    EXPECT_FALSE(Panel::findParametricLayout(FixTemplateKey(9, 9, 9), record)); // root nodes have no pixels
    EXPECT_EQ(processor.layouts().size(), 2u);
}

TEST_F(PanelProcessorTest, OversizedTemplatePublishesNothingAndLogsOnce)
{
    // 2000 columns would need 16 blocks and a record takes 14. The capture starts before
    // rebuild(), because that is where the line is logged for the first time.
    testing_support::LogCapture log;
    addTemplate(panelKey, 2000, 100);
    processor.rebuild(processor.recorder());
    // A canvas scaling change builds every layout again.
    const auto change = edit<CanvasProperties>(canvasPropertiesRef, [](CanvasProperties &c) {
        c.interpolated = true;
        c.pixelPitch = 2.0;
    });
    processor.onCanvasPropertiesChange(*Archive::getObject(canvasPropertiesRef).as<CanvasProperties>());
    ParametricLayout record;
    EXPECT_FALSE(Panel::findParametricLayout(panelKey, record));
    // Counts lines rather than asking whether there is one: the layout is built twice here, and
    // the second attempt must stay silent.
    size_t lines = 0;
    for (const std::string &line : log.lines())
        lines += line.find("no layout is published") != std::string::npos ? 1 : 0;
    EXPECT_EQ(lines, 1u);
}

TEST_F(PanelProcessorTest, PlacementClampsAndSteps)
{
    const quint32 templateId = addTemplate(panelKey, 16, 16);
    processor.rebuild(processor.recorder());
    struct Case
    {
        QPointF position;
        double rotation;
        qint32 x, y;
        qint32 xStep[2], yStep[2];
        qint16 rotationOut;
    };
    // Positions are rounded to whole pixels, 20.5 to 21. The steps say where the next template
    // pixel lies on the canvas: at 90 degrees a step in x goes one down (0, 1) and a step in y
    // goes one to the left (-1, 0). The last two rows run into the limits of 7680 to the right,
    // -3840 to the left and -2160 at the top.
    const Case cases[] = {
        {{10.4, 20.5}, 0, 10, 21, {1, 0}, {0, 1}, 0}, {{0, 0}, 90, 0, 0, {0, 1}, {-1, 0}, 90},
        {{0, 0}, 180, 0, 0, {-1, 0}, {0, -1}, 180},   {{0, 0}, -90, 0, 0, {0, -1}, {1, 0}, -90},
        {{10000, 0}, 0, 7680, 0, {1, 0}, {0, 1}, 0},  {{-5000, -9000}, 0, -3840, -2160, {1, 0}, {0, 1}, 0},
    };
    for (const Case &c : cases) {
        Fixture fixture(templateId);
        fixture.position = c.position;
        fixture.rotation = c.rotation;
        // A new record for each row, so that no row finds its result already in place and is
        // reported as unmoved.
        FixtureOutput record;
        EXPECT_TRUE(processor.updateFixturePosition(record, fixture));
        EXPECT_EQ(record.canvasX, c.x);
        EXPECT_EQ(record.canvasY, c.y);
        EXPECT_EQ(record.xStepX, c.xStep[0]);
        EXPECT_EQ(record.xStepY, c.xStep[1]);
        EXPECT_EQ(record.yStepX, c.yStep[0]);
        EXPECT_EQ(record.yStepY, c.yStep[1]);
        EXPECT_EQ(record.rotation, c.rotationOut);
    }
    // A clamped placement counts as moved every time; an unclamped one only once.
    Fixture far(templateId);
    far.position = QPointF(10000, 0);
    FixtureOutput record;
    EXPECT_TRUE(processor.updateFixturePosition(record, far));
    EXPECT_TRUE(processor.updateFixturePosition(record, far));
    Fixture near(templateId);
    near.position = QPointF(5, 5);
    EXPECT_TRUE(processor.updateFixturePosition(record, near));
    EXPECT_FALSE(processor.updateFixturePosition(record, near));
}

TEST_F(PanelProcessorTest, PhysicalScaling)
{
    // Canvas units of 2 mm, panels of 16 pixels over 8 mm: a pitch of 0.5 mm.
    edit<CanvasProperties>(canvasPropertiesRef, [](CanvasProperties &c) {
        c.interpolated = true;
        c.pixelPitch = 2.0;
    });
    const quint32 templateId = addTemplate(panelKey, 160, 16, {}, FixtureClass::Fixture, QSizeF(80.0, 8.0));
    // The position is in millimetres here: 40 and 20 divided by the canvas pitch of 2 land on
    // canvas pixel 20, 10.
    const quint32 id = addFixture(templateId, {40, 20}, 0xE000);
    processor.rebuild(processor.recorder());
    const FixtureOutput &record = processor.outputRecords()[id];
    EXPECT_EQ(record.canvasX, 20);
    EXPECT_EQ(record.canvasY, 10);
    // One template pixel is a quarter of a canvas pixel.
    EXPECT_EQ(record.xStepX, 0);
    EXPECT_EQ(record.yStepY, 0);
    const auto writes = writesOf(flush(), 0xE000);
    // The panel is told its place in its own pixels rather than in canvas pixels: 20 x 2 / 0.5 =
    // 80, which is 50 in hex, and 10 x 2 / 0.5 = 40, which is 28.
    EXPECT_EQ(writes.at("700"), "00 50"); // 20 x 2 / 0.5
    EXPECT_EQ(writes.at("701"), "00 28");
    // Runs of at most floor(30 x 2 / 0.5) = 120 and floor(22 x 2 / 0.5) = 88 pixels.
    const TemplateLayout &layout = processor.layouts().at(300u << 16 | 2u << 8 | 1u);
    // 160 columns make two blocks of 80. As 80 is below both 120 and 88, each block is a single
    // run for either limit.
    ASSERT_EQ(layout.blocks.size(), 2u);
    EXPECT_EQ(layout.blocks[0].widthRuns30, (std::vector<quint32>{80}));
    EXPECT_EQ(layout.blocks[0].widthRuns22, (std::vector<quint32>{80}));
    EXPECT_EQ(layout.blocks[0].heightRuns30, (std::vector<quint32>{16}));
}

TEST_F(PanelProcessorTest, PlacementBeforeTheCanvasIsUnscaled)
{
    // Before any canvas handler the scale is 0; positions are taken as they are.
    const quint32 templateId = addTemplate(panelKey, 16, 16);
    Fixture fixture(templateId);
    fixture.position = QPointF(30, 40);
    FixtureOutput record;
    EXPECT_EQ(processor.currentCanvasScale(), 0.0);
    EXPECT_TRUE(processor.updateFixturePosition(record, fixture));
    EXPECT_EQ(record.canvasX, 30);
    EXPECT_EQ(record.canvasY, 40);

    // A canvas whose stored pitch is 0 likewise.
    edit<CanvasProperties>(canvasPropertiesRef, [](CanvasProperties &c) {
        c.interpolated = true;
        c.pixelPitch = 0.0;
    });
    // Here a canvas handler does run, yet a pitch of 0 must not become a divisor. The fixture is
    // moved to 31, 41 so that the update has a change to report.
    processor.rebuild(processor.recorder());
    EXPECT_EQ(processor.currentCanvasScale(), 0.0);
    fixture.position = QPointF(31, 41);
    EXPECT_TRUE(processor.updateFixturePosition(record, fixture));
    EXPECT_EQ(record.canvasX, 31);
    EXPECT_EQ(record.canvasY, 41);
}

TEST_F(PanelProcessorTest, GroupPlacementAndLiveOffsets)
{
    edit<Preset>(editPresetRef, [](Preset &p) { p.positionPreset->addGroupPlacement(3, {100, 0}, {0, 0}, 0); });
    const quint32 templateId = addTemplate(panelKey, 16, 16);
    const quint32 id = addFixture(templateId, {10, 10}, 0x4000, 0, 3);
    processor.rebuild(processor.recorder());
    EXPECT_EQ(processor.outputRecords()[id].canvasX, 110);

    // Live offsets count only while live control is on.
    processor.applyLiveControl(3, 14, 5);
    processor.applyPendingLiveControl();
    EXPECT_EQ(processor.outputRecords()[id].canvasX, 110);
    LiveControlProfile on;
    on.enabled = true;
    processor.onLiveControlProfileChange(&on);
    processor.applyLiveControl(3, 14, 7);
    processor.calls.clear();
    processor.applyPendingLiveControl();
    // The new offset replaces the earlier one instead of adding to it: 110 + 7 = 117, not 122.
    EXPECT_EQ(processor.outputRecords()[id].canvasX, 117);
}

// ---- Parameter writes ----

TEST_F(PanelProcessorTest, SameParameterTwiceInOneIntervalIsOneWrite)
{
    // No fixture is needed for this, as writeCanvasPosition() takes the node address and the place
    // from the record it is given. The queue keeps one value per node and PID, so the later 2
    // replaces the 1 that was never sent.
    processor.rebuild(processor.recorder());
    FixtureOutput record;
    record.nodeAddress = 0xABC;
    record.canvasX = 1;
    processor.writeCanvasPosition(record);
    record.canvasX = 2;
    processor.writeCanvasPosition(record);
    const ParameterWriteList batch = flush();
    ASSERT_EQ(batch.size(), 1u);
    EXPECT_EQ(writesOf(batch, 0xABC).at("700"), "00 02");
    // In PID order.
    std::vector<quint16> ids;
    for (const auto &write : batch.at(NodeAddress(0xABC)))
        ids.push_back(write.first.id);
    EXPECT_EQ(ids, (std::vector<quint16>{700, 701, 702, 1207}));
}

TEST_F(PanelProcessorTest, CanvasPositionValues)
{
    processor.rebuild(processor.recorder());
    struct Case
    {
        qint32 x, y;
        qint16 rotation;
        const char *x700, *y701, *r702, *zebra;
    };
    // x and y go out as 16-bit two's complement, high byte first: -3 is ff fd. The rotation is
    // sent in quarter turns from 0 to 3, so -90 and -450 both become 3. PID 1207 joins the low
    // four bits of y and x in one byte: y 5 and x -3 (13) give 5d, y -1 (15) and x 18 (2) give f2.
    const Case cases[] = {
        {-3, 5, 0, "ff fd", "00 05", "00", "5d"},   {0, 0, -90, "00 00", "00 00", "03", "00"},
        {18, -1, 90, "00 12", "ff ff", "01", "f2"}, {0, 0, 180, "00 00", "00 00", "02", "00"},
        {0, 0, -450, "00 00", "00 00", "03", "00"},
    };
    for (const Case &c : cases) {
        FixtureOutput record;
        record.nodeAddress = 0x77;
        record.canvasX = c.x;
        record.canvasY = c.y;
        record.rotation = c.rotation;
        processor.writeCanvasPosition(record);
        const auto writes = writesOf(flush(), 0x77);
        EXPECT_EQ(writes.at("700"), c.x700) << c.x << "," << c.y;
        EXPECT_EQ(writes.at("701"), c.y701);
        EXPECT_EQ(writes.at("702"), c.r702) << c.rotation;
        EXPECT_EQ(writes.at("1207"), c.zebra);
    }
}

// The template offers five more PIDs, but a fixture without an entry has port -1, and colour and
// processing values wait until it has a port. Its canvas place is sent regardless.
TEST_F(PanelProcessorTest, UnconfiguredFixtureGetsCanvasWritesOnly)
{
    const quint32 templateId = addTemplate(panelKey, 16, 16, {211, 212, 215, 222, 720});
    const quint32 id = addFixture(templateId, {4, 4}, 0x8000);
    processor.rebuild(processor.recorder());
    const auto writes = writesOf(flush(), 0x8000);
    std::vector<std::string> ids;
    for (const auto &write : writes)
        ids.push_back(write.first);
    EXPECT_EQ(ids, (std::vector<std::string>{"1207", "700", "701", "702"}));
    EXPECT_EQ(processor.outputRecords()[id].port, -1);
}

TEST_F(PanelProcessorTest, ConfiguredFixtureGetsItsFullSet)
{
    edit<Preset>(editPresetRef, [](Preset &p) {
        p.colourPreset->parameters.umbrelEnabled = false;
        p.colourPreset->parameters.calvioEnabled = true;
        p.colourPreset->parameters.lowEndBoost = 1234;
    });
    const quint32 templateId = addTemplate(panelKey, 16, 16, {211, 212, 215, 222});
    const quint32 id = addFixture(templateId, {4, 4}, 0x8000);
    processor.rebuild(processor.recorder());
    // Takes away the canvas writes queued by rebuild(), so that PID 700 in the next batch shows
    // that configuring sends the place again.
    flush();
    configure(id, 2, 2, 0);
    const auto writes = writesOf(flush(), 0x8000);
    EXPECT_EQ(writes.at("212"), "00");
    EXPECT_EQ(writes.at("215"), "00"); // Calvio only with Umbrel
    EXPECT_EQ(writes.at("211"), "04 d2");
    EXPECT_EQ(writes.at("222"), "01");
    EXPECT_EQ(writes.count("5"), 1u); // firmware 2.x takes luminance, white and gamma
    EXPECT_EQ(writes.count("202"), 1u);
    // Compares lengths alone: PID 203 has to be ten bytes long, whatever they hold.
    EXPECT_EQ(writes.at("203").size(), std::string("00 00 00 00 00 00 00 00 00 00").size());
    EXPECT_EQ(writes.count("700"), 1u);

    // Unchanged values are not sent again; a live-control override of the low end boost is.
    processor.onPresetChange(preset(), Preset::ColourChanged);
    EXPECT_EQ(writesOf(flush(), 0x8000), (std::map<std::string, std::string>{}));
    LiveControlProfile on;
    on.enabled = true;
    processor.onLiveControlProfileChange(&on);
    processor.applyLiveControl(-1, 26, 37.5);
    processor.applyPendingLiveControl();
    // The override of 37.5 percent is 3750, or 0e a6. The other values are unchanged, so the batch
    // holds nothing else for this node.
    EXPECT_EQ(writesOf(flush(), 0x8000), (std::map<std::string, std::string>{{"211", "0e a6"}}));
    // A null profile counts as switched off, and the preset's own 1234 is sent again, because it
    // differs from the last value sent.
    processor.onLiveControlProfileChange(nullptr);
    EXPECT_EQ(writesOf(flush(), 0x8000), (std::map<std::string, std::string>{{"211", "04 d2"}}));
}

TEST_F(PanelProcessorTest, VeridelWrites)
{
    edit<Preset>(editPresetRef, [](Preset &p) {
        VeridelParameters &veridel = p.colourPreset->veridel;
        veridel.enabled = true;
        veridel.spectralPreference = 42.005;
        veridel.spectralBoost = 1.5;
        veridel.spectralBalanceEnabled = true;
        veridel.redBalance = 10;
        veridel.greenBalance = 20;
        veridel.blueBalance = 30;
    });
    const quint32 templateId = addTemplate(panelKey, 16, 16, {720});
    const quint32 id = addFixture(templateId, {0, 0}, 0xD000);
    processor.rebuild(processor.recorder());
    configure(id, 0);
    // All Veridel numbers are sent in hundredths as two bytes, high byte first: a balance of 10
    // goes out as 1000, or 03 e8. The instances run red, blue, green, which is not the order of
    // the preset's fields.
    const auto writes = writesOf(flush(), 0xD000);
    EXPECT_EQ(writes.at("720"), "01");
    EXPECT_EQ(writes.at("721"), "10 69"); // 4201
    EXPECT_EQ(writes.at("722"), "00 96"); // 150
    EXPECT_EQ(writes.at("723"), "03 e8"); // instance 0: red
    EXPECT_EQ(writes.at("723/1"), "0b b8"); // instance 1: blue
    EXPECT_EQ(writes.at("723/2"), "07 d0"); // instance 2: green

    // Balance off: the three go as 0; only they change.
    edit<Preset>(editPresetRef, [](Preset &p) { p.colourPreset->veridel.spectralBalanceEnabled = false; });
    processor.onPresetChange(preset(), Preset::ColourChanged);
    EXPECT_EQ(writesOf(flush(), 0xD000),
              (std::map<std::string, std::string>{{"723", "00 00"}, {"723/1", "00 00"}, {"723/2", "00 00"}}));
}

TEST_F(PanelProcessorTest, QuentCameraTimesStayInTheirThirtyTwoBits)
{
    const quint32 templateId = addTemplate(panelKey, 16, 16, {217});
    const quint32 id = addFixture(templateId, {0, 0}, 0x9000);
    processor.rebuild(processor.recorder());
    // Quent is written to panels whose firmware takes it, and 4.0 does. The flush that follows
    // leaves an empty queue for the first row.
    configure(id, 0, 4, 0);
    flush();
    struct Case
    {
        const char *name;
        QuentMode mode;
        double shutterMs;
        double cameraAngle, cameraRate;
        const char *time; // PID 217's first four bytes
    };
    // The open time is in nanoseconds. From a camera it is angle / 360 / rate, so 180 degrees at
    // 50 Hz are 0.01 s; a rate of 0 or below gives 0 instead of a division. 10000000 ms would be
    // 10^13 ns and is held at the largest 32-bit value, where a plain conversion would keep just
    // the low bits.
    const Case cases[] = {
        {"a camera without a rate", QuentMode::FollowCamera, 0.0, 180.0, 0.0, "00 00 00 00"},
        {"a camera at a negative rate", QuentMode::FollowCamera, 0.0, 180.0, -25.0, "00 00 00 00"},
        {"180 degrees at 50 Hz", QuentMode::FollowCamera, 0.0, 180.0, 50.0, "00 98 96 80"}, // 10000000
        {"a shutter longer than 32 bits hold", QuentMode::Speed, 10000000.0, 0.0, 0.0, "ff ff ff ff"},
        {"a negative shutter time", QuentMode::Speed, -5.0, 0.0, 0.0, "00 00 00 00"},
    };
    for (const Case &c : cases) {
        QuentSettings &quent = processor.quentSettings();
        quent.viewer = QuentViewer::Camera;
        quent.mode = c.mode;
        quent.time = c.shutterMs;
        CameraState camera;
        camera.connection = CameraState::Connected;
        camera.shutterAngle = c.cameraAngle;
        camera.frameRate = c.cameraRate;
        processor.onCameraStateChange(camera);
        // With true the value is queued even when it equals the last one sent. The first two rows
        // both give 0, and without it the second would find no write for PID 217.
        processor.updateQuent(true);
        // The first 11 characters are the four bytes of the time; the byte after them is left out
        // of the comparison.
        EXPECT_EQ(writesOf(flush(), 0x9000).at("217").substr(0, 11), c.time) << c.name;
    }
}

TEST_F(PanelProcessorTest, QuentTimes)
{
    const quint32 templateId = addTemplate(panelKey, 16, 16, {217, 226});
    const quint32 id = addFixture(templateId, {0, 0}, 0x9000);
    processor.rebuild(processor.recorder());
    configure(id, 0, 4, 0);
    flush();
    struct Case
    {
        const char *name;
        double rate;
        DarkTimeMode mode;
        double darkMs;
        const char *pid217;
    };
    // The open time is the frame, 10^9 / rate nanoseconds, less the dark time: at 60 Hz and 25 %
    // dark, three quarters of 16666666 are 12500000. It never falls below 0, and at the slow rates
    // of the first two rows it is 0 whatever the dark time.
    const Case cases[] = {
        {"23 Hz is below the shutter range", 23.0, DarkTimeMode::Time, 1.0, "00 00 00 00 01"},
        {"20 Hz in percent is below it too", 20.0, DarkTimeMode::Percentage, 25.0, "00 00 00 00 01"},
        {"50 Hz, 4 ms dark", 50.0, DarkTimeMode::Time, 4.0, "00 f4 24 00 01"}, // 20000000 - 4000000
        {"60 Hz, 1 ms dark", 60.0, DarkTimeMode::Time, 1.0, "00 ef 0d ea 01"}, // 16666666 - 1000000
        {"a dark time longer than the frame leaves none", 60.0, DarkTimeMode::Time, 40.0, "00 00 00 00 01"},
        {"60 Hz, 25 % dark", 60.0, DarkTimeMode::Percentage, 25.0, "00 be bc 20 01"}, // 12500000
        {"more than 100 % dark leaves none", 60.0, DarkTimeMode::Percentage, 150.0, "00 00 00 00 01"},
    };
    for (const Case &c : cases) {
        QuentSettings &quent = processor.quentSettings();
        quent.viewer = QuentViewer::Eye;
        quent.insertDarkTime = true;
        quent.darkTimeMode = c.mode;
        quent.darkTime = QuentSettings::MsAsDouble(c.darkMs);
        // The same number goes into both fields, and the mode picks the one that counts.
        quent.darkTimePercent = c.darkMs;
        processor.referenceRate() = c.rate;
        processor.updateQuent(true);
        const auto writes = writesOf(flush(), 0x9000);
        EXPECT_EQ(writes.at("217"), c.pid217) << c.name;
        EXPECT_EQ(writes.at("226"), "01") << c.name;
    }
    // Nothing changed: nothing queued.
    processor.updateQuent(false);
    EXPECT_TRUE(writesOf(flush(), 0x9000).empty());
}

TEST_F(PanelProcessorTest, IdenticalMarkerListQueuesNothing)
{
    processor.rebuild(processor.recorder());
    FixtureOutput record;
    record.nodeAddress = 0x55;
    // The cache belongs to the caller and holds what was last queued. It starts empty, so the
    // first call sends both values and fills it, and the second finds them equal and queues
    // nothing.
    PanelProcessor::ParameterList cache;
    const PanelProcessor::ParameterList list{{PID(710, 0), bytes({1})}, {PID(711, 0), bytes({2, 3})}};
    processor.queueChangedParameters(record, cache, list);
    EXPECT_EQ(writesOf(flush(), 0x55).size(), 2u);
    processor.queueChangedParameters(record, cache, list);
    EXPECT_TRUE(flush().empty());
    // A changed value and a new PID are sent; a cached PID missing from the list stays cached.
    const PanelProcessor::ParameterList next{{PID(711, 0), bytes({2, 4})}, {PID(712, 0), bytes({9})}};
    processor.queueChangedParameters(record, cache, next);
    EXPECT_EQ(writesOf(flush(), 0x55), (std::map<std::string, std::string>{{"711", "02 04"}, {"712", "09"}}));
    ASSERT_EQ(cache.size(), 3u);
    EXPECT_EQ(cache[0].first, PID(710, 0));
}

TEST_F(PanelProcessorTest, FlushInterval)
{
    processor.rebuild(processor.recorder());
    FixtureOutput record;
    record.nodeAddress = 0x66;
    processor.tick(1000, preset()); // the first flush: the clock is past the first interval
    processor.writeCanvasPosition(record);
    processor.tick(1001, preset());
    ASSERT_EQ(processor.batches.size(), 1u);
    processor.writeCanvasPosition(record);
    // The interval is 100 ms, so at 99 ms the second write has to stay in the queue, and at 101 ms
    // it goes out.
    processor.tick(1100, preset()); // 99 ms after the flush
    EXPECT_EQ(processor.batches.size(), 1u);
    processor.tick(1102, preset()); // 101 ms
    EXPECT_EQ(processor.batches.size(), 2u);
    EXPECT_TRUE(processor.pendingWrites().empty());
}

TEST_F(PanelProcessorTest, PeriodicStepEveryFiveSeconds)
{
    processor.rebuild(processor.recorder());
    // More than 5000 ms have to pass. 5001 is the first step, 9000 comes 3999 ms after it and does
    // nothing, and 10002 comes 5001 ms after it and is the second.
    processor.tick(5001, preset());
    processor.tick(9000, preset());
    processor.tick(10002, preset());
    EXPECT_EQ(processor.callsStartingWith("periodicUpdate").size(), 2u);
}

// ---- Handlers ----

TEST_F(PanelProcessorTest, RemovalOnPortThree)
{
    const quint32 templateId = addTemplate(panelKey, 16, 16, {212});
    const quint32 id = addFixture(templateId, {0, 0}, 0xA000);
    processor.rebuild(processor.recorder());
    configure(id, 3);
    // The queue and the calls are both emptied here, so whatever appears afterwards comes from the
    // removal.
    flush();
    processor.calls.clear();
    processor.onFixtureArrayChange(removed(FIXTURE_ARRAY_ID, id));
    EXPECT_EQ(processor.callsStartingWith("rebuildDescriptors"), (std::vector<std::string>{"rebuildDescriptors 0x8"}));
    // A removed fixture is sent nothing more, but its port 3 still has to be rebuilt so that the
    // output stops carrying it.
    EXPECT_TRUE(flush().empty());
    EXPECT_FALSE(processor.outputRecords()[id].hasFixture());
    EXPECT_EQ(processor.outputRecords()[id].port, -1);
}

TEST_F(PanelProcessorTest, GroupMovesSendTheSpectrelGroup)
{
    const quint32 templateId = addTemplate(panelKey, 16, 16);
    auto group = std::make_unique<Group>();
    db.add(GROUP_ARRAY_ID, std::move(group), 7);
    db.add(GROUP_ARRAY_ID, std::make_unique<Group>(), 8);
    // A group is sent as its slot number plus one, which leaves 0 for "no group". Group 8 in slot
    // 0 is therefore 01.
    edit<GroupUsageTracker>(groupUsageTrackerRef, [](GroupUsageTracker &t) {
        t.groupSlots[4].groupId = 7;
        t.groupSlots[0].groupId = 8;
    });
    const quint32 id = addFixture(templateId, {0, 0}, 0xB000, 0, 7);
    processor.rebuild(processor.recorder());
    configure(id, 1);
    processor.batches.clear();

    processor.onFixtureArrayChange(
        edit<Fixture>(fixtureAt(id), [](Fixture &f) { f.groupId = Archive::INVALID_OBJECT; }));
    // The batch is there without a flush or a tick, so a change of group is sent straight away.
    ASSERT_EQ(processor.batches.size(), 1u);
    EXPECT_EQ(writesOf(*processor.batches[0], 0xB000), (std::map<std::string, std::string>{{"1211", "00"}}));
    processor.onFixtureArrayChange(edit<Fixture>(fixtureAt(id), [](Fixture &f) { f.groupId = 8; }));
    ASSERT_EQ(processor.batches.size(), 2u);
    EXPECT_EQ(writesOf(*processor.batches[1], 0xB000), (std::map<std::string, std::string>{{"1211", "01"}}));
}

// The size alone changes, so nothing but the size is passed on. A change of the pitch or the
// interpolation would build the layouts anew.
TEST_F(PanelProcessorTest, SizeOnlyCanvasChange)
{
    processor.rebuild(processor.recorder());
    processor.calls.clear();
    edit<CanvasProperties>(canvasPropertiesRef, [](CanvasProperties &c) { c.capacity.resolution = QSize(3840, 2160); });
    processor.onCanvasPropertiesChange(*Archive::getObject(canvasPropertiesRef).as<CanvasProperties>());
    EXPECT_EQ(processor.calls, (std::vector<std::string>{"onCanvasSizeChange 3840x2160"}));
}

TEST_F(PanelProcessorTest, VideoPropertiesChanges)
{
    const quint32 templateId = addTemplate(panelKey, 16, 16, {217});
    const quint32 id = addFixture(templateId, {0, 0}, 0x6100);
    processor.rebuild(processor.recorder());
    configure(id, 0, 4, 0);
    flush();
    VideoProperties old;
    VideoProperties now = old;
    now.outputBitDepth = 10;
    now.frameDelay = 2;
    processor.calls.clear();
    // The handler compares old and new field by field. Bit depth and frame delay are matters of
    // the platform, so two calls are made and no panel is written to.
    processor.onVideoPropertiesChange(old, now, 0.0);
    EXPECT_EQ(processor.calls, (std::vector<std::string>{"setOutputBitDepth 10", "setFrameDelay 2"}));
    EXPECT_TRUE(flush().empty());

    // A shutter speed for the camera: 1/100 s.
    VideoProperties camera = now;
    camera.quentSettings.viewer = QuentViewer::Camera;
    camera.quentSettings.mode = QuentMode::Speed;
    camera.quentSettings.time = 10.0;
    processor.onVideoPropertiesChange(now, camera, 0.0);
    const auto writes = writesOf(flush(), 0x6100);
    // 10 ms are 10000000 ns, the same four bytes that 180 degrees at 50 Hz give.
    EXPECT_EQ(writes.at("217"), "00 98 96 80 01"); // 10000000 ns, refresh rate first
    EXPECT_EQ(writes.at("223"), "ff ff ff ff"); // any sensor
}

TEST_F(PanelProcessorTest, AbsentVideoModeAfterBlackout)
{
    processor.rebuild(processor.recorder());
    VideoModeState state;
    state.blackout = true;
    processor.onVideoModeStateChange(&state);
    processor.calls.clear();
    // An absent state is treated like one with everything off, so the blackout is lifted. No other
    // call may be made, because nothing else differs.
    processor.onVideoModeStateChange(nullptr);
    EXPECT_EQ(processor.calls, (std::vector<std::string>{"setBlackout 0"}));
    // The adjustment image on and off; the colour table follows each switch.
    state.blackout = false;
    state.mirelVideo = true;
    processor.calls.clear();
    processor.onVideoModeStateChange(&state);
    // The whole list is compared, so the order is part of the check: the gains and descriptors
    // come first, then the mode switch, and the image is transferred after the mode is on.
    // Switching off has no image to transfer. The mask has all 32 bits set, so no port is left
    // out.
    EXPECT_EQ(processor.calls,
              (std::vector<std::string>{"applyColourPreset", "rebuildDescriptors 0xffffffff", "setMirelMode 1",
                                        "transferMirelImage", "writeColourTable"}));
    processor.calls.clear();
    processor.onVideoModeStateChange(nullptr);
    EXPECT_EQ(processor.calls,
              (std::vector<std::string>{"applyColourPreset", "rebuildDescriptors 0xffffffff", "setMirelMode 0",
                                        "writeColourTable"}));
}

TEST_F(PanelProcessorTest, RebuildSizesRecordsAndQueuesNoPortGatedWrites)
{
    const quint32 templateId = addTemplate(panelKey, 16, 16, {211, 212, 217, 226});
    const quint32 id = addFixture(templateId, {0, 0}, 0xC000);
    ConfiguredFixtures::Entry entry;
    entry.interface = Panel::Interface(4, 0);
    // Edited without telling the processor, since rebuild() reads the entries itself. The entry
    // names no panel, just port 4.
    edit<ConfiguredFixtures>(configuredFixturesRef, [&](ConfiguredFixtures &c) { c.setFixture(id, entry); });
    processor.rebuild(processor.recorder());
    // The number of records is fixed and does not depend on how many fixtures there are; a
    // fixture's id is its index.
    EXPECT_EQ(processor.outputRecords().size(), 2200u);
    EXPECT_TRUE(processor.isInitialised());
    EXPECT_EQ(processor.outputRecords()[id].port, 4);
    std::vector<std::string> ids;
    // rebuild() leaves its writes in the queue for the next flush, so they are read from there.
    // PIDs 211, 212, 217 and 226 are missing although the template has them and the record already
    // has its port.
    for (const auto &write : pendingOf(processor, 0xC000))
        ids.push_back(write.first);
    EXPECT_EQ(ids, (std::vector<std::string>{"1207", "700", "701", "702"}));
    EXPECT_EQ(processor.callsStartingWith("setOutputBitDepth"), (std::vector<std::string>{"setOutputBitDepth 12"}));
    EXPECT_EQ(processor.callsStartingWith("rebuildDescriptors").back(), "rebuildDescriptors 0x10");

    // Again without a reset: still 2200 records; reset empties them and drops what is pending.
    processor.rebuild(processor.recorder());
    EXPECT_EQ(processor.outputRecords().size(), 2200u);
    processor.reset();
    EXPECT_TRUE(processor.outputRecords().empty());
    EXPECT_TRUE(processor.pendingWrites().empty());
    EXPECT_FALSE(processor.isInitialised());
    processor.doPendingParamWrites(); // without a writer: dropped
}

TEST_F(PanelProcessorTest, IdleTickCommitsNothing)
{
    const quint32 templateId = addTemplate(panelKey, 16, 16);
    auto state = std::make_unique<FixtureTemplateState>(panelKey);
    db.add(FIXTURE_TEMPLATE_STATE_ARRAY_ID, std::move(state), 0);
    auto colorimetry = std::make_unique<OutputColorimetry>(
        *Archive::getObject(FIXTURE_TEMPLATE_ARRAY_ID, templateId).as<FixtureTemplate>());
    db.add(OUTPUT_COLORIMETRY_ARRAY_ID, std::move(colorimetry), 0);
    // The index 0 has to agree with the id 0 under which the template's state and colorimetry were
    // added, as it leads from the template key to those objects.
    edit<FixtureUsageTracker>(fixtureUsageTrackerRef, [&](FixtureUsageTracker &t) {
        t.templateUsage[panelKey].templateObjectId = templateId;
        t.templateIndices[panelKey] = 0;
    });
    processor.rebuild(processor.recorder());
    processor.tick(100, preset()); // brings the colorimetry in line once
    const auto colorimetryBefore = Archive::getObject(OUTPUT_COLORIMETRY_ARRAY_ID, 0);
    const auto stateBefore = Archive::getObject(outputColorimetryStateRef);
    EXPECT_TRUE(stateBefore.as<OutputColorimetryState>()->luminanceFor(templateId).has_value());
    for (qint64 now = 140; now < 400; now += 40)
        processor.tick(now, preset());
    // Compares addresses, not contents: a commit puts a new object in place even if its values are
    // equal. The pointers held from before keep the old objects alive, so their addresses cannot
    // be used again and make a new object look like the old one.
    EXPECT_EQ(Archive::getObject(OUTPUT_COLORIMETRY_ARRAY_ID, 0).get(), colorimetryBefore.get());
    EXPECT_EQ(Archive::getObject(outputColorimetryStateRef).get(), stateBefore.get());
}

// The processor's half of a fixture on a receiver card: one full set, then nothing while nothing
// changes.
TEST_F(PanelProcessorTest, ConfiguredFixtureIsWrittenOnceWhileUnchanged)
{
    const quint32 templateId = addTemplate(panelKey, 16, 16);
    const quint32 id = addFixture(templateId, {8, 8}, 0xF000);
    processor.rebuild(processor.recorder());
    // No flush comes between rebuild() and this, so the canvas writes of both meet in the queue
    // and are sent as one. With a flush in between, PIDs 700 to 702 and 1207 would be counted
    // twice. Firmware 2.1 adds PIDs 5, 202 and 203.
    configure(id, 0, 2, 1);
    qint64 now = 1000;
    // The 20 ticks span 760 ms, several flush intervals, so a value that was queued again on each
    // tick would be counted more than once.
    for (int i = 0; i < 20; ++i)
        processor.tick(now += 40, preset());
    std::map<std::string, int> sent;
    for (const auto &batch : processor.batches) {
        for (const auto &write : writesOf(*batch, 0xF000))
            ++sent[write.first];
    }
    EXPECT_EQ(sent,
              (std::map<std::string, int>{
                  {"1207", 1}, {"202", 1}, {"203", 1}, {"5", 1}, {"700", 1}, {"701", 1}, {"702", 1}}));
}

// A colour-space target of the live preset reaches the panel type's colorimetry at the next tick,
// once; its luminance goes into the state and to the panels as their brightness limit.
TEST_F(PanelProcessorTest, ColorimetryFollowsTheTargets)
{
    const quint32 templateId = addTemplate(panelKey, 16, 16);
    // The luminance has to be set before the colorimetry object below is created, since that is
    // built from the template as it stands then.
    edit<FixtureTemplate>(Archive::ObjectRef(Archive::CURRENT_DATABASE, FIXTURE_TEMPLATE_ARRAY_ID, templateId),
                          [](FixtureTemplate &t) { t.luminance = 1200; });
    db.add(FIXTURE_TEMPLATE_STATE_ARRAY_ID, std::make_unique<FixtureTemplateState>(panelKey), 0);
    db.add(OUTPUT_COLORIMETRY_ARRAY_ID,
           std::make_unique<OutputColorimetry>(
               *Archive::getObject(FIXTURE_TEMPLATE_ARRAY_ID, templateId).as<FixtureTemplate>()),
           0);
    edit<FixtureUsageTracker>(fixtureUsageTrackerRef, [&](FixtureUsageTracker &t) {
        t.templateUsage[panelKey].templateObjectId = templateId;
        t.templateIndices[panelKey] = 0;
    });
    addFixture(templateId, {0, 0}, 0xF100);
    processor.rebuild(processor.recorder());
    flush();
    processor.tick(100, preset());
    EXPECT_EQ(Archive::getObject(outputColorimetryStateRef).as<OutputColorimetryState>()->luminanceFor(templateId),
              std::optional<quint16>(1200));
    // 1200 is 04 b0 in hex. It is read from the queue, so the check does not depend on whether a
    // flush was due at this tick.
    EXPECT_EQ(pendingOf(processor, 0xF100).at("1213"), "04 b0");
    // Without a target for this panel type the output matches the input.
    EXPECT_TRUE(Archive::getObject(OUTPUT_COLORIMETRY_ARRAY_ID, 0).as<OutputColorimetry>()->matchInput());

    edit<Preset>(editPresetRef, [](Preset &p) {
        p.spectrelPreset = std::make_unique<SpectrelPreset>();
        Spectrel::OutputTargets targets;
        targets.setGamut(Spectrel::RgbTargets::Rec709);
        targets.lumaOnlyFraction = 30;
        p.spectrelPreset->setOutput(panelKey, targets);
    });
    processor.tick(140, preset());
    // Kept so that the next tick can be shown to leave this very object in place: the same target
    // is brought over once and not committed again.
    const auto changed = Archive::getObject(OUTPUT_COLORIMETRY_ARRAY_ID, 0);
    const auto *colorimetry = changed.as<OutputColorimetry>();
    EXPECT_FALSE(colorimetry->matchInput());
    EXPECT_EQ(colorimetry->blendPercent(), 30);
    EXPECT_NEAR(colorimetry->output().red().x(), 0.64, 1e-9);
    processor.tick(180, preset());
    EXPECT_EQ(Archive::getObject(OUTPUT_COLORIMETRY_ARRAY_ID, 0).get(), changed.get());
}

TEST_F(PanelProcessorTest, TemplateArrayChanges)
{
    processor.rebuild(processor.recorder());
    const quint32 templateId = addTemplate(panelKey, 300, 100);
    processor.onFixtureTemplateArrayChange(added(FIXTURE_TEMPLATE_ARRAY_ID, templateId));
    EXPECT_TRUE(processor.hasTemplateLayout(templateId));
    ParametricLayout record;
    EXPECT_TRUE(Panel::findParametricLayout(panelKey, record));
    // removed() has already taken the template out of the database when the handler runs, so the
    // key under which the layout was published comes from the old version in the signal. The
    // layout and its published record must both go.
    processor.onFixtureTemplateArrayChange(removed(FIXTURE_TEMPLATE_ARRAY_ID, templateId));
    EXPECT_FALSE(processor.hasTemplateLayout(templateId));
    EXPECT_FALSE(Panel::findParametricLayout(panelKey, record));
    EXPECT_TRUE(processor.layouts().empty());
}

TEST_F(PanelProcessorTest, IdsBeyondTheRecordsAreSkipped)
{
    processor.rebuild(processor.recorder());
    testing_support::LogCapture log;
    ConfiguredFixtures::Entry entry;
    entry.interface = Panel::Interface(1, 0);
    // There are 2200 records, so 2500 has no place among them. The entry has to be skipped with a
    // log line, as using the id as an index would reach past the end.
    deliverConfigured([&](ConfiguredFixtures &c) { c.setFixture(2500, entry); });
    EXPECT_TRUE(log.contains("fixture id 2500"));
    FixtureTemplate fixtureTemplate;
    fixtureTemplate.key = panelKey;
    fixtureTemplate.setId(130);
    fixtureTemplate.setDimensions(8, 8, -1, -1);
    // Called directly with a template that was never added to the database, which is enough
    // because the id is checked first.
    processor.addTemplateState(fixtureTemplate);
    EXPECT_TRUE(log.contains("template id 130"));
}

// The write queue while another thread reads it and the engine flushes.
TEST_F(PanelProcessorTest, WriteQueueUnderConcurrentReaders)
{
    // Atomic because the writer adds to it from inside the processor's flush. It adds the number
    // of nodes in each batch, not the number of writes.
    std::atomic<int> delivered{0};
    processor.rebuild([&delivered](SharedParameterWriteList list) { delivered += int(list->size()); });
    std::atomic<bool> done{false};
    // Reads the queue in a loop for as long as the main thread queues and flushes, so that a read
    // can meet either at any moment. The values read do not matter here.
    std::thread reader([&]() {
        while (!done)
            (void)processor.pendingWrites();
    });
    FixtureOutput record;
    for (int i = 0; i < 2000; ++i) {
        // Seven nodes take turns, so ten writes between two flushes reach all seven, and some of
        // them replace a value that is still in the queue.
        record.nodeAddress = 0x1000 + quint64(i % 7);
        record.canvasX = i;
        processor.writeCanvasPosition(record);
        if (i % 10 == 9)
            processor.doPendingParamWrites();
    }
    // Has to come before join(), because the reader leaves its loop on this flag alone and the
    // test would otherwise hang.
    done = true;
    reader.join();
    EXPECT_GT(delivered.load(), 0);
}
