// Targets of what goes to the panels. The panel network as the panel controller handles it as the panel controller
// handles it: the frames of the receiver cards (announcements, parameter and block replies, topology probe replies)
// delivered through stand-in raw interfaces, between the controller's own steps (transaction ticks, commits, online
// checks, spectral block reads, block writes, parameter reads and writes, topology probes), so that the replies meet
// the transactions they answer. The seeds are sessions with simulated cards: what the cards answered, recorded as the
// input's frames. And the hidden-marker images a project or a client supplies, decoded, fitted to an active area and
// packed for one fixture.

#include "FuzzTarget.h"

#include "panel_comms/BlockReadManager.h"
#include "panel_comms/PanelController.h"
#include "panel_comms/PanelControllerChannel.h"
#include "panel_comms/PanelNetworkFrames.h"
#include "panel_comms/tests/PanelTestProject.h"
#include "topology/TopologyDiscovery.h"
#include "video_engine/HiddenMarkerImageCache.h"

#include "panel_simulator/PanelSimulator.h"

#include "hardware/RawInterface.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>

#include <deque>
#include <memory>
#include <vector>

namespace fuzz {
namespace {

using namespace panel_test;

const FixTemplateKey PanelKey(0x07, 0x01, 0x0ca1);
constexpr int PortCount = 2;
constexpr size_t MaximumFrame = size_t(Hardware::RawInterface::MaxPayloadBytes);

// The steps of an input, each one byte; the low three bits say which.
enum Step : quint8 {
    FrameStep = 0, // port byte, source MAC (6 bytes), length (2 bytes, big-endian), the frame
    TickStep = 1, // (byte >> 3) + 1 transaction ticks
    CommitStep = 2,
    OnlineStep = 3,
    SpectralStep = 4, // a spectral block read of every committed panel
    BlockWriteStep = 5, // block id byte, size byte (× 8 bytes): a block write to a committed panel
    TopologyStep = 6, // byte >> 3 even: the next probe, odd: the sweep's update
    ParameterStep = 7, // byte >> 3 even: a read of every committed panel, odd: a write
};

struct SentFrame
{
    int port = 0;
    MacAddress destination{};
    std::vector<quint8> bytes;
};

// What the controller sends on one port: checked, and kept for the cards of a recording.
class StandInInterface : public Hardware::RawInterface
{
public:
    StandInInterface(int interfaceNumber, std::vector<SentFrame> &sent)
        : Hardware::RawInterface(interfaceNumber), m_sent(sent)
    { }

    bool send(const MacAddress &destination, const uint8_t *payload, unsigned length) override
    {
        if (length < 4 || length > MaximumFrame)
            fail("the controller sends a frame of no or too many bytes");
        if (!PanelNetwork::isAcceptableFrame(payload, length))
            fail("the controller sends a frame that it would not accept itself");
        m_sent.push_back({interfaceNumber(), destination, std::vector<quint8>(payload, payload + length)});
        return true;
    }

private:
    std::vector<SentFrame> &m_sent;
};

MacAddress unitMac(int port)
{
    return {0x02, 0x00, 0x00, 0x00, 0x00, quint8(0x10 + port)};
}

void runEvents()
{
    QCoreApplication::sendPostedEvents();
}

// A controller over stand-in interfaces on a project of its own, with its block reads and its
// topology discovery; every timer waits longer than any input runs, so only the steps move it.
class Session
{
public:
    Session()
    {
        m_project.addTemplate(PanelKey);
        PanelController::Intervals intervals;
        intervals.transactionTickMs = 3600000;
        intervals.onlineCheckMs = 3600000;
        intervals.commitDelayMs = 3600000;
        intervals.assignmentWaitMs = 3600000;
        m_controller = std::make_unique<PanelController>(std::vector<int>{0, 1}, 1, &m_firmware, nullptr, intervals,
                                                         [this](int interfaceNumber) {
                                                             auto *made = new StandInInterface(interfaceNumber, m_sent);
                                                             m_interfaces.push_back(made);
                                                             return made;
                                                         });
        m_controller->setTemplateLookup(m_project.lookup());
        if (!m_controller->start(0))
            fail("the controller does not start on its stand-in interfaces");
        m_reads = std::make_shared<BlockTransactionManager>(m_controller.get());
        m_spectral = std::make_unique<ParallelVeridelBlockReadManager>(m_reads);
        m_spectral->setTemplateLookup(m_project.lookup());
        m_channel = std::make_unique<PanelControllerChannel>(*m_controller);
        TopologyPortTable ports;
        ports.boardType = TopologyDiscovery::DirectBoard;
        for (int port = 0; port < PortCount; ++port)
            ports.macAddresses[size_t(port)] = unitMac(port);
        m_topology = std::make_unique<TopologyDiscovery>(m_channel.get(), nullptr, ports, [this] { return m_clockMs; });
        m_topology->start(0);
    }
    ~Session()
    {
        m_topology.reset();
        m_spectral.reset();
        m_reads.reset();
        m_controller.reset();
        runEvents();
    }

    // One frame of a card, as its port's interface hands it over.
    void deliver(int port, const MacAddress &source, const quint8 *frame, size_t size)
    {
        m_interfaces.at(size_t(port))->deliver(source, frame, unsigned(size));
        after();
    }

    void tick(int count)
    {
        for (int i = 0; i < count; ++i)
            m_controller->onTransactionTimeout();
        after();
    }
    void commit()
    {
        m_controller->commitConfiguredFixtures();
        after();
    }
    void checkOnline()
    {
        m_controller->checkPanelsOnline();
        after();
    }
    void readSpectralBlocks()
    {
        for (const std::shared_ptr<const Panel> &panel : committedPanels())
            m_spectral->refresh(*panel);
        after();
    }
    void writeBlock(quint8 blockId, int bytes)
    {
        const auto panels = committedPanels();
        if (panels.empty())
            return;
        QByteArray data(bytes, '\0');
        for (int i = 0; i < bytes; ++i)
            data[i] = char(i * 7 + blockId);
        std::unique_ptr<QIODevice> device = std::make_unique<QBuffer>();
        static_cast<QBuffer *>(device.get())->setData(data);
        device->open(QIODevice::ReadOnly);
        m_controller->writeBlock(device, panels.front()->nodeAddress, blockId, 0);
        after();
    }
    void topology(bool update)
    {
        m_clockMs += 400;
        if (update)
            m_topology->update();
        else
            m_topology->onTimer();
        after();
    }
    void parameters(bool write)
    {
        for (const std::shared_ptr<const Panel> &panel : committedPanels()) {
            if (write)
                m_controller->writeParameters(panel->nodeAddress, {{PID(700, 0), QByteArray::fromHex("0102")}}, true);
            else
                m_controller->readParameters(panel->nodeAddress, {PID(214, 0), PID(700, 0), PID(1222, 0)});
        }
        after();
    }

    // The frames sent since the last call.
    std::vector<SentFrame> takeSent() { return std::exchange(m_sent, {}); }

private:
    // The first panels of the project: a step reaches a few of them, however many the frames made.
    std::vector<std::shared_ptr<const Panel>> committedPanels() const
    {
        constexpr size_t MaximumPanels = 4;
        std::vector<std::shared_ptr<const Panel>> panels;
        Archive::ConstArrayIterator all = Archive::ConstArrayIterator::committed(PANEL_ARRAY_ID);
        while (panels.size() < MaximumPanels && all.next())
            if (all.object().as<Panel>())
                panels.push_back(all.object().shareAs<Panel>());
        return panels;
    }

    void after()
    {
        runEvents();
        if (m_controller->nodeAddresses().size() > PanelController::MaximumNodes)
            fail("the controller holds more nodes than it may");
        if (m_sent.size() > 100000)
            m_sent.clear();
    }

    PanelTestProject m_project;
    FirmwareTable m_firmware;
    std::vector<SentFrame> m_sent;
    std::unique_ptr<PanelController> m_controller;
    std::vector<StandInInterface *> m_interfaces;
    std::shared_ptr<BlockTransactionManager> m_reads;
    std::unique_ptr<ParallelVeridelBlockReadManager> m_spectral;
    std::unique_ptr<PanelControllerChannel> m_channel;
    std::unique_ptr<TopologyDiscovery> m_topology;
    quint64 m_clockMs = 0;
};

void runPanelController(const uint8_t *data, size_t size)
{
    Session session;
    size_t at = 0;
    const auto take = [&](size_t count) -> const uint8_t * {
        if (size - at < count)
            return nullptr;
        const uint8_t *start = data + at;
        at += count;
        return start;
    };
    // The controller's own steps beyond the first MaximumSteps are passed over: each may edit every
    // panel of the project, and the runs are better spent on the cards' frames.
    constexpr int MaximumSteps = 64;
    int steps = 0;
    while (const uint8_t *step = take(1)) {
        const int argument = *step >> 3;
        const bool run = Step(*step & 7) == FrameStep || ++steps <= MaximumSteps;
        switch (Step(*step & 7)) {
        case FrameStep: {
            const uint8_t *header = take(9);
            if (!header)
                return;
            MacAddress source;
            std::copy(header + 1, header + 7, source.begin());
            const size_t length = std::min<size_t>(size_t(header[7]) << 8 | header[8], MaximumFrame);
            const size_t taken = std::min(length, size - at);
            // The interface's buffer: a frame is never read beyond the bytes that came in.
            std::vector<quint8> received(data + at, data + at + taken);
            at += taken;
            session.deliver(header[0] % PortCount, source, received.data(), received.size());
            break;
        }
        case BlockWriteStep: {
            const uint8_t *block = take(2);
            if (!block)
                return;
            if (run)
                session.writeBlock(block[0], int(block[1]) * 8);
            break;
        }
        case TickStep:
            if (run)
                session.tick(argument + 1);
            break;
        case CommitStep:
            if (run)
                session.commit();
            break;
        case OnlineStep:
            if (run)
                session.checkOnline();
            break;
        case SpectralStep:
            if (run)
                session.readSpectralBlocks();
            break;
        case TopologyStep:
            if (run)
                session.topology(argument & 1);
            break;
        case ParameterStep:
            if (run)
                session.parameters(argument & 1);
            break;
        }
        session.takeSent();
    }
}

// ---- Seeds: sessions with simulated cards, recorded.

QByteArray spectralBlock()
{
    QByteArray bytes(1640, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 13);
    return bytes;
}

class Recording
{
public:
    explicit Recording(std::vector<SimulatedCard> cards)
        : m_simulator([&] {
              PanelWall wall;
              wall.cards = std::move(cards);
              return wall;
          }())
    { }

    // A step of the controller, then the cards' answers to what it sent, and their answers in turn.
    template<class Action> void step(quint8 stepByte, const QByteArray &arguments, Action action)
    {
        m_input.append(char(stepByte));
        m_input.append(arguments);
        action();
        answer();
    }
    void announce()
    {
        for (const PanelSimulator::Frame &frame : m_simulator.announcementRound())
            m_pending.push_back(frame);
        answer();
    }
    QByteArray input() const { return m_input; }
    Session &session() { return m_session; }

private:
    void answer()
    {
        for (int round = 0; round < 64; ++round) {
            for (const SentFrame &sent : m_session.takeSent()) {
                for (PanelSimulator::Frame &reply : m_simulator.receive(sent.port, unitMac(sent.port), sent.destination,
                                                                        sent.bytes.data(), sent.bytes.size()))
                    m_pending.push_back(std::move(reply));
            }
            if (m_pending.empty())
                return;
            const PanelSimulator::Frame frame = m_pending.front();
            m_pending.pop_front();
            record(frame);
        }
    }
    void record(const PanelSimulator::Frame &frame)
    {
        const size_t length = std::min(frame.bytes.size(), MaximumFrame);
        m_input.append(char(FrameStep));
        m_input.append(char(frame.port));
        m_input.append(reinterpret_cast<const char *>(frame.source.data()), int(frame.source.size()));
        m_input.append(char(length >> 8));
        m_input.append(char(length));
        m_input.append(reinterpret_cast<const char *>(frame.bytes.data()), int(length));
        m_session.deliver(frame.port % PortCount, frame.source, frame.bytes.data(), length);
    }

    Session m_session;
    PanelSimulator m_simulator;
    std::deque<PanelSimulator::Frame> m_pending;
    QByteArray m_input;
};

std::vector<SimulatedCard> seedCards(int version, int count, bool subDevices)
{
    std::vector<SimulatedCard> cards;
    for (int last = 1; last <= count; ++last) {
        SimulatedCard card = subDevices
            ? testCard(quint8(last), version, (last - 1) % PortCount, PanelKey, {1, 2}, PanelKey)
            : testCard(quint8(last), version, (last - 1) % PortCount, PanelKey);
        card.parameters[0][{1222, 0}] = QByteArray::fromHex("aabbccdd");
        card.blocks[0][PanelController::SpectralBlock] = spectralBlock();
        cards.push_back(card);
    }
    return cards;
}

QByteArray recordedSession(int version, int count, bool subDevices)
{
    Recording recording(seedCards(version, count, subDevices));
    Session &session = recording.session();
    recording.announce();
    recording.step(CommitStep, {}, [&] { session.commit(); });
    recording.announce();
    recording.step(TickStep, {}, [&] { session.tick(1); });
    recording.step(ParameterStep, {}, [&] { session.parameters(false); });
    recording.step(ParameterStep | 8, {}, [&] { session.parameters(true); });
    recording.step(SpectralStep, {}, [&] { session.readSpectralBlocks(); });
    recording.step(BlockWriteStep, QByteArray::fromHex("d040"),
                   [&] { session.writeBlock(PanelController::PanelImageBlock, 0x40 * 8); });
    recording.announce();
    for (int probe = 0; probe < 3; ++probe)
        recording.step(TopologyStep, {}, [&] { session.topology(false); });
    recording.step(TopologyStep | 8, {}, [&] { session.topology(true); });
    recording.step(OnlineStep, {}, [&] { session.checkOnline(); });
    recording.step(TickStep | (31 << 3), {}, [&] { session.tick(32); });
    return recording.input();
}

std::vector<NamedInput> panelControllerSeeds()
{
    return {
        {QStringLiteral("version-4"), recordedSession(4, 2, false)},
        {QStringLiteral("version-2"), recordedSession(2, 1, false)},
        {QStringLiteral("sub-devices"), recordedSession(4, 1, true)},
    };
}

// ---- hidden-marker-image: byte 0 the file name's suffix, byte 1 the scaling mode and rotation,
// bytes 2-5 the active area's and the fixture's size (at most 255 × 255, as the check stays quick),
// bytes 6-7 the fixture's first column and row (signed), then the image file.

const char *const markerSuffixes[] = {"png", "bmp", "jpg", "gif", "ppm", "pgm", "pbm", "xpm", "xbm", "ico", "svg", ""};

void runHiddenMarkerImage(const uint8_t *data, size_t size)
{
    if (size < 8)
        return;
    const size_t suffixCount = sizeof markerSuffixes / sizeof markerSuffixes[0];
    const QString name = QStringLiteral("marker.") + QLatin1String(markerSuffixes[data[0] % suffixCount]);
    const QImage image = HiddenMarkerImageCache::decodeMarkerImage(bytesOf(data + 8, size - 8), name);
    if (image.isNull())
        return;
    if (qint64(image.width()) * image.height() > HiddenMarkerImageCache::MaximumImagePixels ||
        image.width() > HiddenMarkerImageCache::MaximumImageSide ||
        image.height() > HiddenMarkerImageCache::MaximumImageSide)
        fail("an image beyond the size bound was decoded");
    if (image.format() != QImage::Format_ARGB32)
        fail("a decoded image is not in the format the packing reads");
    const auto mode = Vortan::ScaleMode(data[1] & 3);
    const double rotation = double((data[1] >> 2) % 4) * 90.0;
    const QSize area(std::max(1, int(data[2])), std::max(1, int(data[3])));
    const QImage prepared = HiddenMarkerImageCache::prepareImage(image, mode, rotation, area);
    const int width = data[4];
    const int height = data[5];
    const QByteArray packed =
        HiddenMarkerImageCache::packNibbles(prepared, int(qint8(data[6])), int(qint8(data[7])), width, height);
    if (!packed.isEmpty() && packed.size() != width * height / 2)
        fail("a fixture's packed part has another size than its width times its height halved");
}

std::vector<NamedInput> hiddenMarkerSeeds()
{
    QImage image(24, 16, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgba(x * 10, y * 15, (x ^ y) * 8, (x + y) % 2 ? 255 : 40));
    std::vector<NamedInput> seeds;
    const std::vector<std::pair<int, const char *>> formats = {
        {0, "PNG"}, {1, "BMP"}, {2, "JPG"}, {4, "PPM"}, {7, "XPM"}};
    for (const auto &[suffix, format] : formats) {
        QByteArray file;
        QBuffer buffer(&file);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, format))
            continue;
        QByteArray input;
        input.append(char(suffix));
        input.append(char(suffix % 4 | (suffix % 4) << 2));
        input.append(char(32));
        input.append(char(20));
        input.append(char(10));
        input.append(char(6));
        input.append(char(2));
        input.append(char(-1));
        seeds.push_back({QStringLiteral("image-") + QString::fromLatin1(format).toLower(), input + file});
    }
    return seeds;
}

} // namespace

std::vector<Target> panelTargets()
{
    return {
        {"panel-controller", runPanelController, panelControllerSeeds, nullptr},
        {"hidden-marker-image", runHiddenMarkerImage, hiddenMarkerSeeds, nullptr},
    };
}

} // namespace fuzz
