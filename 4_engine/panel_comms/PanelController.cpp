/*
 * Opens one raw Ethernet interface per panel port, hooks them to a common receive path and routes
 * each incoming frame to the handler of its type. Construction opens the interfaces and prepares
 * the timers, but frames arrive and the online check runs only after start. On the way in, an
 * interface number becomes an output port and the first source byte a sub-port; sendFrame reverses
 * both steps. Parameter and block replies must first match an outstanding transaction. The node
 * table is read under the panels lock and handed out as copies.
 */
#include "panel_comms/PanelController.h"
#include "panel_comms/BlockTransferHandler.h"

#include "hardware/RawInterface.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ArrayTransponder.h"
#include "archive/ConstArrayIterator.h"
#include "fixture_library/FixtureLibrary.h"
#include "os/threads/ClockTimer.h"

#include <QMetaObject>
#include <QTimer>

PanelController::PanelController(const std::vector<int> &panelPortInterfaces, quint32 redundancyMode,
                                 const PanelFirmwareLibrary *fixtureLibrary, QObject *parent,
                                 const Intervals &intervals, const RawInterfaceOpener &opener)
    : QObject(parent), m_redundancyMode(redundancyMode), m_fixtureLibrary(fixtureLibrary), m_intervals(intervals)
{
    // Queued signal connections copy their arguments through the meta-type system, so the type
    // must be registered before start connects the fixture array's signal with
    // Qt::QueuedConnection.
    qRegisterMetaType<Archive::ArrayChangeSignal>("Archive::ArrayChangeSignal");
    registerParameterWriteListTypes();
    // The library instance is fetched on every lookup rather than kept, so a library that appears
    // or goes away later is respected; without one, every key yields null.
    m_templateLookup = [](const FixTemplateKey &key) -> const FixtureTemplate * {
        const FixtureLibrary *library = FixtureLibrary::instance();
        return library ? library->findFixtureTemplate(key) : nullptr;
    };

    // A port whose interface cannot be opened keeps its number: the next port is not moved up.
    for (size_t port = 0; port < panelPortInterfaces.size(); ++port) {
        const int index = panelPortInterfaces[port];
        Hardware::RawInterface *raw = nullptr;
        // A negative index opens nothing, which leaves that port in neither map.
        if (index >= 0)
            raw = opener ? opener(index) : Hardware::RawInterface::create(index, PanelNetwork::EtherType);
        if (!raw)
            continue;
        // Slots are addressed by network interface index, not by port, so gaps stay null. With the
        // list {3, 5} the vector grows to six slots, of which 3 and 5 are filled, and the maps
        // pair 3 with port 0 and 5 with port 1. Code walking the vector must therefore test each
        // pointer.
        if (m_rawInterfaces.size() < size_t(index) + 1)
            m_rawInterfaces.resize(size_t(index) + 1, nullptr);
        // An index listed twice keeps only the interface opened last. Both ports then send through
        // it, while frames received on it count for the later port, because m_interfacePorts holds
        // one port per index.
        delete m_rawInterfaces[size_t(index)];
        m_rawInterfaces[size_t(index)] = raw;
        m_interfacePorts[quint32(index)] = quint32(port);
        m_portInterfaces[quint32(port)] = quint32(index);
    }

    m_onlineTimer = new QTimer(this);
    connect(m_onlineTimer, &QTimer::timeout, this, &PanelController::checkPanelsOnline);
    m_transactionTimer = new ClockTimer(m_intervals.clock ? *m_intervals.clock : systemWaitClock(), this);
    connect(m_transactionTimer, &ClockTimer::timeout, this, &PanelController::onTransactionTimeout);
    m_blockProgress.assign(MaximumNodes, 0xFFFF);
    m_blockProgressTimer = new QTimer(this);
    // Single-shot, so each start leads to one timeout at most, and starting it again while it runs
    // begins the interval anew. The online timer is left repeating.
    m_blockProgressTimer->setSingleShot(true);
    connect(m_blockProgressTimer, &QTimer::timeout, this, &PanelController::onBlockProgressChunk);
    m_assignmentWaitTimer = new QTimer(this);
    m_assignmentWaitTimer->setSingleShot(true);
    connect(m_assignmentWaitTimer, &QTimer::timeout, this, &PanelController::failUnconfirmedTransfers);
    m_commitTimer = new QTimer(this);
    m_commitTimer->setSingleShot(true);
    connect(m_commitTimer, &QTimer::timeout, this, &PanelController::commitConfiguredFixtures);
}

// The raw interfaces are plain owned pointers and have to be deleted here, where null slots do no
// harm. The timers are children of this object and go with the QObject base.
PanelController::~PanelController()
{
    m_fixtureTransponder.reset();
    for (Hardware::RawInterface *raw : m_rawInterfaces)
        delete raw;
}

bool PanelController::start(quint32 enabledRedundantLoops)
{
    if (m_started)
        return true;
    // The vector grows only when an interface was opened, so empty means that not one port could
    // be opened.
    if (m_rawInterfaces.empty())
        return false;

    try {
        m_fixtureTransponder = std::make_unique<Archive::ArrayTransponder>(FIXTURE_ARRAY_ID);
        // Connected before the walk below, so a change announced during the walk is queued for the
        // event loop and handled after it.
        connect(m_fixtureTransponder.get(), &Archive::ArrayTransponder::arrayChanged, this,
                &PanelController::onFixtureArrayChanged, Qt::QueuedConnection);
        Archive::ConstArrayIterator fixtures = Archive::ConstArrayIterator::committed(FIXTURE_ARRAY_ID);
        while (fixtures.next()) {
            const auto *fixture = fixtures.object().as<BaseFixture>();
            // Address 0 means the fixture has no node and is left out. If two fixtures carry the
            // same address, the one visited later wins.
            if (fixture && fixture->nodeAddress != 0)
                m_fixtureNodes[NodeAddress(fixture->nodeAddress)] = fixture->id();
        }
    } catch (const Archive::archive_exception &) {
        // Without a project there is no fixture array to watch; panels are still discovered.
        m_fixtureTransponder.reset();
    }

    for (Hardware::RawInterface *raw : m_rawInterfaces) {
        if (raw) {
            raw->callback = &PanelController::onRawFrame;
            raw->userValue = this;
        }
    }

    // The two masks hold one bit per output. They are only added to here, never cleared.
    if (enabledRedundantLoops != 0) {
        if (m_redundancyMode == 1) {
            const size_t loops = m_rawInterfaces.size() / 2;
            // The limit of 32 keeps the shift of the 32-bit mask defined; the highest loop, 31,
            // then uses bits 62 and 63 of the 64-bit masks.
            for (size_t i = 0; i < loops && i < 32; ++i) {
                // Loop i pairs outputs 2i and 2i + 1. An argument of 2 with four interface slots
                // enables loop 1 alone: bit 2 becomes primary and bit 3 secondary.
                if (enabledRedundantLoops & (1u << i)) {
                    m_redundantPrimaryOutputs |= quint64(1) << (2 * i);
                    m_redundantSecondaryOutputs |= quint64(1) << (2 * i + 1);
                }
            }
        } else if (m_redundancyMode == 2) {
            // Here a loop covers two blocks of ten outputs. Bit 0 makes outputs 0-9 primary and
            // 10-19 secondary; bit 1 does the same for 20-29 and 30-39. Higher bits of the
            // argument have no effect in this mode.
            if (enabledRedundantLoops & 1) {
                m_redundantPrimaryOutputs |= 0x3FFull;
                m_redundantSecondaryOutputs |= 0xFFC00ull;
            }
            if (enabledRedundantLoops & 2) {
                m_redundantPrimaryOutputs |= 0x3FF00000ull;
                m_redundantSecondaryOutputs |= 0xFFC0000000ull;
            }
        }
    }

    startTimer(m_onlineTimer, m_intervals.onlineCheckMs);
    m_started = true;
    return true;
}

void PanelController::startTimer(QTimer *timer, int ms)
{
    // Direct on the timer's thread, queued from any other.
    QMetaObject::invokeMethod(timer, "start", Qt::AutoConnection, Q_ARG(int, ms));
}

void PanelController::startTransactionTimer()
{
    // Direct on the timer's thread, queued from any other.
    ClockTimer *timer = m_transactionTimer;
    // Copied to a local so that the lambda, which may run later on the timer's thread, does not
    // reach into the controller.
    const int ms = m_intervals.transactionTickMs;
    QMetaObject::invokeMethod(
        timer,
        [timer, ms] {
            timer->setInterval(ms);
            timer->start();
        },
        Qt::AutoConnection);
}

bool PanelController::sendFrame(const MacAddress &destination, const Panel::Interface &port, const quint8 *frame,
                                int length)
{
    const auto found = m_portInterfaces.find(quint32(port.output));
    const quint32 index = found == m_portInterfaces.end() ? 0 : found->second;
    if (index >= m_rawInterfaces.size() || !m_rawInterfaces[index])
        return false;
    // The caller's address stays unchanged; only the copy carries the sub-port. Replies come back
    // with the sub-port in the same byte, where onRawFrame takes it off again.
    MacAddress address = destination;
    address[0] = port.dorskIndex;
    return m_rawInterfaces[index]->send(address, frame, unsigned(length));
}

void PanelController::setTopologyHandler(TopologyHandler handler, void *context)
{
    m_topologyHandler = handler;
    m_topologyContext = context;
}

// Both times come from the steady clock, so a caller gets a port's silence by subtraction: now at
// 5000000000 and last seen at 3000000000 means two seconds. A port that has not been heard from
// has no entry.
PortActivity PanelController::portActivity() const
{
    PortActivity activity;
    const auto nanoseconds = [](std::chrono::steady_clock::time_point time) {
        return qint64(std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count());
    };
    activity.now = nanoseconds(std::chrono::steady_clock::now());
    for (const auto &seen : m_portLastSeen)
        activity.lastSeenNs[seen.first] = nanoseconds(seen.second);
    return activity;
}

void PanelController::onRawFrame(const MacAddress &source, const MacAddress &, int interfaceNumber,
                                 const uint8_t *frame, unsigned length, void *context)
{
    auto *controller = static_cast<PanelController *>(context);
    // A frame from an interface without a port is dropped before dispatch and so does not count as
    // port activity.
    const auto found = controller->m_interfacePorts.find(quint32(interfaceNumber));
    if (found == controller->m_interfacePorts.end())
        return;
    const Panel::Interface port(qint32(found->second), source[0]);
    MacAddress device = source;
    // Clearing the byte gives a card the same address whichever sub-port it is heard on, so node
    // addresses and transaction lookups built from it agree.
    device[0] = 0;
    controller->dispatchFrame(device, port, frame, length);
}

void PanelController::dispatchFrame(const MacAddress &source, const Panel::Interface &port, const quint8 *frame,
                                    size_t size)
{
    // Every frame counts as activity of its port, also one that is dropped below.
    m_portLastSeen[quint32(port.output)] = std::chrono::steady_clock::now();
    if (!PanelNetwork::isAcceptableFrame(frame, size))
        return;
    switch (PanelNetwork::frameType(frame)) {
    case PanelNetwork::AnnouncementFrame:
        handleAnnouncement(source, port, frame, size);
        return;
    case PanelNetwork::ParameterFrame: {
        if (size < PanelNetwork::ParameterHeaderSize)
            return;
        const NodeAddress node = PanelNetwork::replyNodeAddress(source, frame[5]);
        MatchedRequest matched;
        // A parameter reply is passed as final, so a single reply completes its request. One that
        // matches nothing, such as a late or repeated reply, is ignored.
        if (matchTransaction(node, frame[4], true, &matched, false))
            handleParameterReply(source, frame, size, matched.request.isEmpty() ? nullptr : &matched.request,
                                 matched.callback, matched.repeats);
        return;
    }
    case PanelNetwork::BlockFrame: {
        const size_t statusByte = PanelNetwork::blockStatusByte(PanelNetwork::frameVersion(frame));
        // Both the received size and the length stated in the frame must reach past the status
        // byte, whose position depends on the protocol version, before it is read.
        if (size <= statusByte || size_t(PanelNetwork::frameLength(frame)) <= statusByte)
            return;
        const NodeAddress node = PanelNetwork::replyNodeAddress(source, frame[5]);
        // A status of 40 leaves the transaction open, while 100 or more ends it. Only the final
        // reply fetches the stored request, so for earlier ones handleBlockReply receives an empty
        // callback and nobody is told of completion too soon.
        const bool final = frame[statusByte] > 99;
        MatchedRequest matched;
        if (matchTransaction(node, frame[4], final, final ? &matched : nullptr, true))
            handleBlockReply(source, frame, size, matched.callback);
        return;
    }
    case PanelNetwork::TopologyFrame:
        if (m_topologyHandler)
            m_topologyHandler(source, port, frame, m_topologyContext);
        return;
    default:
        return;
    }
}

const FixtureTemplate *PanelController::findTemplate(const FixTemplateKey &key) const
{
    return m_templateLookup ? m_templateLookup(key) : nullptr;
}

std::vector<NodeAddress> PanelController::nodeAddresses() const
{
    // Taking the read lock changes the lock object, which is not declared mutable, hence the cast
    // in this const method.
    auto &lock = const_cast<ReentrantReadWriteLock &>(m_panelsLock);
    ReadLocker locked(lock);
    std::vector<NodeAddress> addresses;
    addresses.reserve(m_panels.size());
    for (const auto &entry : m_panels)
        addresses.push_back(entry.first);
    return addresses;
}

// Returns a copy made under the read lock, so the caller holds no reference into the table. The
// countdown and transaction numbers are atomics loaded one by one and may have moved on by the
// time the caller looks at them.
std::optional<PanelController::NodeState> PanelController::nodeState(NodeAddress node) const
{
    auto &lock = const_cast<ReentrantReadWriteLock &>(m_panelsLock);
    ReadLocker locked(lock);
    const auto found = m_panels.find(node);
    if (found == m_panels.end())
        return std::nullopt;
    const PanelEntry &entry = found->second;
    NodeState state;
    state.panelId = entry.panelId;
    state.fixtureId = entry.fixtureId;
    state.templateKey = entry.templateKey;
    state.layoutState = entry.layoutState;
    state.classOne = entry.classOne;
    // The pending table is guarded by the same lock, so this flag agrees with the entry read
    // above.
    state.pending = m_pendingPanels.count(node) != 0;
    state.onlineCountdown = entry.common->onlineCountdown.load();
    state.assignment = entry.common->assignment;
    state.protocolVersion = entry.common->protocolVersion;
    state.readTransactionNumber = entry.common->readTransactionNumber.load();
    state.writeTransactionNumber = entry.common->writeTransactionNumber.load();
    state.subDeviceMask = entry.common->subDeviceMask;
    return state;
}

std::map<NodeAddress, quint32> PanelController::fixtureNodes() const
{
    auto &lock = const_cast<ReentrantReadWriteLock &>(m_panelsLock);
    ReadLocker locked(lock);
    return m_fixtureNodes;
}
