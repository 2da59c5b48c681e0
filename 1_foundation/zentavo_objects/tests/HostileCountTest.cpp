// Every reader of a counted block (vector, list, map, set, array) must check the count it reads
// against the bytes left before it reads a single entry: a count from a file or a peer may be
// anything. Each stored class and value type is written, then read back once per counted block
// with that block's count raised past the bytes left; the read must fail before it reads on.
// A reader without the check loops into the data (or sizes a container on the file's word) and
// fails this test, whichever error it meets later.

#include "ObjectSamples.h"
#include "ObjectTestSupport.h"

#include "zentavo_objects/ActiveAreaPreset.h"
#include "zentavo_objects/CanvasCapacity.h"
#include "zentavo_objects/ChannelLoopState.h"
#include "zentavo_objects/Chromaticities.h"
#include "zentavo_objects/ColourCorrection.h"
#include "zentavo_objects/ColourCurves.h"
#include "zentavo_objects/ColourGains.h"
#include "zentavo_objects/ColourLut.h"
#include "zentavo_objects/ColourLut1dData.h"
#include "zentavo_objects/ColourLut3dData.h"
#include "zentavo_objects/ColourParameters.h"
#include "zentavo_objects/ColourPreset.h"
#include "zentavo_objects/ColourReplace.h"
#include "zentavo_objects/ColourSpace.h"
#include "zentavo_objects/ConfiguredFixtures.h"
#include "zentavo_objects/DorskProperties.h"
#include "zentavo_objects/FixTemplateKey.h"
#include "zentavo_objects/FrameRemappingSettings.h"
#include "zentavo_objects/HiddenMarkerParameters.h"
#include "zentavo_objects/LiveControlDef.h"
#include "zentavo_objects/LiveControlProfileTemplate.h"
#include "zentavo_objects/MirelModule.h"
#include "zentavo_objects/MirelSeam.h"
#include "zentavo_objects/PID.h"
#include "zentavo_objects/Panel.h"
#include "zentavo_objects/PanelNetworkState.h"
#include "zentavo_objects/Parameter.h"
#include "zentavo_objects/PositionPreset.h"
#include "zentavo_objects/QuentSettings.h"
#include "zentavo_objects/SpectrelPreset.h"
#include "zentavo_objects/SpectrelTargets.h"
#include "zentavo_objects/UnsupportedStreamError.h"
#include "zentavo_objects/VeridelParameters.h"
#include "zentavo_objects/VideoInputPreset.h"

#include "archive/ClassRegistry.h"
#include "archive/TypeCodes.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <map>
#include <stdexcept>
#include <string>

namespace {

using object_test::BytesInStream;
using object_test::streamOf;

bool isCountedBlock(uint32_t code)
{
    using namespace Archive::TypeCode;
    return code == Vector || code == List || code == Map || code == Set || code == Array;
}

// Reads through another stream. The count that follows the opening of the counted block number
// `target` (in reading order) is replaced by one larger than the bytes left; every read after
// that one is counted. Without a target it only counts the blocks.
class HostileCountStream : public InStream
{
public:
    HostileCountStream(InStream &in, int target) : m_in(in), m_target(target) { setVersion(in.version()); }

    int blocksSeen() const { return m_blocksSeen; }
    bool replaced() const { return m_replaced; }
    int readsAfterReplacing() const { return m_readsAfter; }

    bool isOpen() const override { return m_in.isOpen(); }
    bool isValid() const override { return m_in.isValid(); }
    uint64_t bytesLeft() const override { return m_in.bytesLeft(); }

    InStream &operator>>(quint32 &value) override
    {
        const bool isCount = m_countNext;
        noteRead();
        m_in >> value;
        if (isCount && m_blocksSeen++ == m_target) {
            const uint64_t hostile = m_in.bytesLeft() + 1;
            value = quint32(std::min<uint64_t>(hostile, std::numeric_limits<quint32>::max()));
            m_replaced = true;
        }
        return *this;
    }
    InStream &operator>>(qint64 &value) override { return pass(value); }
    InStream &operator>>(qint32 &value) override { return pass(value); }
    InStream &operator>>(qint16 &value) override { return pass(value); }
    InStream &operator>>(qint8 &value) override { return pass(value); }
    InStream &operator>>(quint64 &value) override { return pass(value); }
    InStream &operator>>(quint16 &value) override { return pass(value); }
    InStream &operator>>(quint8 &value) override { return pass(value); }
    InStream &operator>>(float &value) override { return pass(value); }
    InStream &operator>>(double &value) override { return pass(value); }
    InStream &operator>>(bool &value) override { return pass(value); }
    InStream &operator>>(QString &value) override { return pass(value); }
    InStream &operator>>(QPoint &value) override { return pass(value); }
    InStream &operator>>(QPointF &value) override { return pass(value); }
    InStream &operator>>(QByteArray &value) override { return pass(value); }
    InStream &operator>>(QUuid &value) override { return pass(value); }
    InStream &operator>>(QDateTime &value) override { return pass(value); }
    InStream &operator>>(QDate &value) override { return pass(value); }
    InStream &operator>>(QTime &value) override { return pass(value); }
    InStream &operator>>(QRect &value) override { return pass(value); }
    InStream &operator>>(QRectF &value) override { return pass(value); }
    InStream &operator>>(QSize &value) override { return pass(value); }
    InStream &operator>>(QSizeF &value) override { return pass(value); }
    InStream &operator>>(QVariant &value) override { return pass(value); }
    InStream &operator>>(QStringList &value) override { return pass(value); }

    uint32_t beginType(uint32_t code) override
    {
        noteRead();
        const uint32_t found = m_in.beginType(code);
        m_countNext = isCountedBlock(code);
        return found;
    }
    void endType(uint32_t code) override
    {
        noteRead();
        m_in.endType(code);
    }
    void readRaw(char *destination, uint32_t length) override
    {
        noteRead();
        m_in.readRaw(destination, length);
    }
    uint16_t peekType() override
    {
        noteRead();
        return m_in.peekType();
    }
    void checkStatus() override { m_in.checkStatus(); }

private:
    template<class T> InStream &pass(T &value)
    {
        noteRead();
        m_in >> value;
        return *this;
    }
    void noteRead()
    {
        m_countNext = false;
        if (m_replaced)
            ++m_readsAfter;
    }

    InStream &m_in;
    const int m_target;
    int m_blocksSeen = 0;
    bool m_countNext = false;
    bool m_replaced = false;
    int m_readsAfter = 0;
};

using Reader = std::function<void(InStream &)>;

// Reads the bytes once per counted block, that block's count made hostile each time.
void expectEveryCountChecked(const std::string &name, const QByteArray &bytes, const Reader &read)
{
    SCOPED_TRACE(name);
    int blocks = 0;
    {
        BytesInStream in(bytes, ProjectStreamVersion);
        HostileCountStream counting(in.stream(), -1);
        ASSERT_NO_THROW(read(counting)) << "the written bytes read back";
        blocks = counting.blocksSeen();
    }
    for (int target = 0; target < blocks; ++target) {
        BytesInStream in(bytes, ProjectStreamVersion);
        HostileCountStream hostile(in.stream(), target);
        bool refused = false;
        try {
            read(hostile);
        } catch (const std::runtime_error &) {
            refused = true;
        }
        ASSERT_TRUE(hostile.replaced()) << "block " << target;
        EXPECT_TRUE(refused) << "block " << target << ": a count past the data was taken";
        EXPECT_EQ(hostile.readsAfterReplacing(), 0)
            << "block " << target << ": the reader read on before it checked the count";
    }
}

// The stored classes: the samples where there are some (their nested blocks hold entries),
// every other class as its factory makes it. Stand-ins, which cannot be streamed, are left out.
TEST(HostileCountTest, EveryStoredClassChecksEveryCountItReads)
{
    ZentavoObjects::registerTypes();
    std::map<uint32_t, std::function<std::unique_ptr<Archive::ObjectBase>()>> makers;
    for (const object_test::Sample &sample : object_test::storedObjectSamples())
        makers[sample.make()->typeId()] = sample.make;
    // Tables of the smallest size their readers accept (an empty one reads back refused).
    makers[ColourLut1dData::staticTypeId()] = [] {
        auto table = std::make_unique<ColourLut1dData>();
        table->table = {Rgbf{0.0f, 0.1f, 0.2f}, Rgbf{1.0f, 0.9f, 0.8f}};
        return table;
    };
    makers[ColourLut3dData::staticTypeId()] = [] {
        auto table = std::make_unique<ColourLut3dData>();
        table->resize(2);
        return table;
    };
    const Archive::ClassRegistry &registry = Archive::ClassRegistry::instance();
    int classesRead = 0;
    for (uint32_t code = 0; code < 1000; ++code) {
        if (!registry.contains(code))
            continue;
        std::unique_ptr<Archive::ObjectBase> object;
        try {
            object = makers.count(code) ? makers[code]() : registry.create(code);
        } catch (const std::runtime_error &) {
            continue; // a value type or an abstract entry
        }
        if (!object)
            continue;
        QByteArray bytes;
        try {
            bytes = streamOf([&](OutStream &out) { object->write(out); });
        } catch (const UnsupportedStreamError &) {
            continue;
        }
        ++classesRead;
        expectEveryCountChecked(registry.tagName(code).toStdString(), bytes, [&](InStream &in) {
            std::unique_ptr<Archive::ObjectBase> fresh = registry.create(code);
            fresh->read(in);
        });
    }
    EXPECT_GT(classesRead, 40);
}

template<class T> void expectValueChecks(const char *name, const T &value)
{
    expectEveryCountChecked(name, streamOf([&](OutStream &out) { out << value; }), [](InStream &in) {
        T fresh;
        in >> fresh;
    });
}

template<class T> void expectValueChecks(const char *name)
{
    expectValueChecks(name, T());
}

// The value types, each also as a block nested in its holders; their own nested blocks are
// reached through their own rows, and those whose entries hold further blocks have a sample.
TEST(HostileCountTest, EveryValueTypeChecksEveryCountItReads)
{
    ZentavoObjects::registerTypes();
    expectValueChecks<ColourPreset>("ColourPreset");
    expectValueChecks<PositionPreset>("PositionPreset");
    expectValueChecks<VideoInputPreset>("VideoInputPreset");
    expectValueChecks<Panel::Interface>("Panel::Interface");
    expectValueChecks<Parameter>("Parameter");
    expectValueChecks<LiveControlProfileTemplate>("LiveControlProfileTemplate");
    expectValueChecks<LiveControlDef>("LiveControlDef");
    expectValueChecks<ColourSpace>("ColourSpace");
    expectValueChecks<ColourParameters>("ColourParameters");
    expectValueChecks<PanelNetworkState::TrunkState>("TrunkState");
    expectValueChecks<ColourGains>("ColourGains");
    expectValueChecks<PID>("PID");
    expectValueChecks<ColourReplace>("ColourReplace");
    expectValueChecks<MirelSeam>("MirelSeam");
    expectValueChecks<MirelModule>("MirelModule");
    expectValueChecks<FixTemplateKey>("FixTemplateKey");
    expectValueChecks<ActiveAreaPreset>("ActiveAreaPreset");
    expectValueChecks<ConfiguredFixtures::Entry>("ConfiguredFixtures::Entry");
    expectValueChecks<ColourCurves>("ColourCurves");
    expectValueChecks<CanvasCapacity>("CanvasCapacity");
    expectValueChecks<Spectrel::Targets>("Spectrel::Targets");
    expectValueChecks<Spectrel::InputTargets>("Spectrel::InputTargets");
    expectValueChecks<Spectrel::OutputTargets>("Spectrel::OutputTargets");
    expectValueChecks<SpectrelPreset>("SpectrelPreset");
    expectValueChecks<Chromaticities>("Chromaticities");
    expectValueChecks<FrameRemappingSettings>("FrameRemappingSettings");
    expectValueChecks<QuentSettings>("QuentSettings");
    expectValueChecks<ColourLut>("ColourLut");
    expectValueChecks<HiddenMarkerParameters>("HiddenMarkerParameters");
    expectValueChecks<HiddenMarkerParameters::CommonControls>("HiddenMarkerParameters::CommonControls");
    expectValueChecks<HiddenMarkerParameters::ColourGain>("HiddenMarkerParameters::ColourGain");
    expectValueChecks<VeridelParameters>("VeridelParameters");

    // Entries that hold blocks of their own.
    ChannelLoopState loops;
    loops.loops[Panel::Interface(1, 2)] = {Panel::Interface(3, 4), Panel::Interface(5, 6)};
    expectValueChecks("ChannelLoopState", loops);
    ColourPreset colour;
    colour.groupParameters[7] = ColourParameters();
    colour.groupGains[8] = ColourGains();
    colour.groupVeridel[9] = VeridelParameters();
    colour.fixtureGains[10] = ColourGains();
    expectValueChecks("ColourPreset with entries", colour);
    SpectrelPreset spectrel;
    spectrel.inputs[VideoInputKey{6, 1}] = Spectrel::defaultInputTargets();
    spectrel.outputs[FixTemplateKey(1, 2, 3)] = Spectrel::defaultOutputTargets();
    expectValueChecks("SpectrelPreset with entries", spectrel);
    expectEveryCountChecked("Dorsk properties",
                            streamOf([](OutStream &out) { writeDorskProperties(out, DorskProperties()); }),
                            [](InStream &in) {
                                DorskProperties read;
                                readDorskProperties(in, read);
                            });
    GamutSet gamuts;
    gamuts.insert(Chromaticities());
    expectEveryCountChecked("gamut set", streamOf([&](OutStream &out) { writeGamutSet(out, gamuts); }),
                            [](InStream &in) {
                                GamutSet read;
                                readGamutSet(in, read);
                            });
}

// Counts that stand without a block of their own, and the 3D table's size, whose entries are
// the size cubed: each is checked against the bytes left before anything is read or sized.
TEST(HostileCountTest, CountsOutsideBlocksAreCheckedAgainstTheBytesLeft)
{
    ZentavoObjects::registerTypes();
    struct Case
    {
        const char *name;
        QByteArray bytes;
        Reader read;
        const char *failure;
    };
    const Case cases[] = {
        {"colour correction: 0xFFFF hue entries in 6 bytes",
         streamOf([](OutStream &out) { out << quint16(0xFFFF) << qint16(1) << qint16(2) << qint16(3); }),
         [](InStream &in) {
             ColourCorrection correction;
             in >> correction;
         },
         "Count 65535 exceeds the data left in the stream"},
        {"3D table: size 17 (4913 entries) backed by one entry", streamOf([](OutStream &out) {
             const ColourLut3dData empty;
             empty.ColourLutData::write(out);
             out.beginType(Archive::TypeCode::Vector, true);
             out << quint32(17);
             out << 0.25f << 0.5f << 0.75f;
             out.endType(Archive::TypeCode::Vector);
         }),
         [](InStream &in) {
             ColourLut3dData table;
             table.read(in);
         },
         "Count 4913 exceeds the data left in the stream"},
    };
    for (const Case &c : cases) {
        BytesInStream in(c.bytes, ProjectStreamVersion);
        HostileCountStream watching(in.stream(), -1);
        EXPECT_EQ(object_test::failure([&] { c.read(watching); }), c.failure) << c.name;
    }
}

} // namespace
