#pragma once
// The unit's side of the panel network: one raw Ethernet interface (type 0x8944) per panel port,
// the table of the receiver cards and sub-devices heard from (each a `Panel` object of the project
// once it has answered), the numbered request/reply transactions with their time-outs, the
// assignment of fixtures to panels, parameter writes and reads, the staging of configured
// fixtures into the project's `ConfiguredFixtures`, and the removal of cards that fall silent.
//
// Lives on the main thread: the raw interfaces deliver frames there and every slot runs there.
// Transactions may be sent from any thread (they take `transactionMutex`; the tick timer is
// started through a meta-object invocation).
//
// Locks, in the order they are taken: `panelsLock` (guards `panels`, `pendingPanels` and the
// three staging tables; re-entrant for its writer), then `archiveMutex` (around the controller's
// edits of project objects), then `transactionMutex` (the transaction tables; nothing else is
// taken while it is held, so requests may be sent with the other two held). Completion callbacks
// of the time-out handling run with `panelsLock` (write) held; those of replies run after
// `panelsLock` has been released.

#include "panel_comms/PanelFirmwareLibrary.h"
#include "panel_comms/PanelNetworkFrames.h"
#include "panel_comms/ReentrantReadWriteLock.h"
#include "zentavo_objects/ParameterWriteList.h"

#include "zentavo_objects/ConfiguredFixtures.h"
#include "zentavo_objects/NodeAddress.h"
#include "zentavo_objects/PID.h"
#include "zentavo_objects/Panel.h"
#include "zentavo_objects/PortActivity.h"

#include "archive/ArrayChangeSignal.h"
#include "os/net/MacAddress.h"
#include "os/threads/ClockTimer.h"
#include "os/threads/RecursiveMutex.h"

#include <QByteArray>
#include <QObject>

#include <array>
#include <atomic>
#include <bitset>
#include <chrono>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class BaseFixture;
class BlockTransferHandler;
class FixtureTemplate;
class QIODevice;
class QTimer;

namespace Archive {
class ArrayTransponder;
class EditTransaction;
} // namespace Archive

namespace Hardware {
class RawInterface;
}

// What a completed panel transaction reports to its callback.
struct TransactionResult
{
    quint64 nodeAddress = 0;
    quint32 transactionNumber = 0;
    // Parameter requests: the PID as (id << 16) | instance; block transfers: the block id.
    quint32 item = 0;
    quint32 status = 0; // Done, Failed or TimedOut
    void *context = nullptr;

    static constexpr quint32 Done = 0;
    static constexpr quint32 Failed = 1;
    static constexpr quint32 TimedOut = 2;
};

// A completion callback: a plain function and its context; a null function tells nobody.
struct TransactionCallback
{
    void (*function)(const TransactionResult *result) = nullptr;
    void *context = nullptr;

    explicit operator bool() const { return function != nullptr; }
    void call(TransactionResult result) const
    {
        if (function) {
            result.context = context;
            function(&result);
        }
    }
};

// Reads packed into requests whose replies stay within a budget of payload bytes each.
class RequestPacker
{
public:
    static constexpr quint32 Budget = 1487;

    RequestPacker() : m_requests(1) { }
    void add(const PID &pid, quint32 cost);
    const std::vector<std::set<PID>> &requests() const { return m_requests; }
    quint32 budget() const { return m_budget; }

private:
    quint32 m_budget = Budget;
    std::vector<std::set<PID>> m_requests;
};

// The timers' intervals of a panel controller; tests shorten them. The transaction tick keeps its
// intervals on the clock (the system's when none is given; a test's ManualWaitClock moves it).
struct PanelControllerIntervals
{
    WaitClock *clock = nullptr;
    int transactionTickMs = 50;
    int onlineCheckMs = 5000;
    int commitDelayMs = 250;
    // How long a block transfer waits for its card to confirm the assignment it asked for before
    // it fails as timed out.
    int assignmentWaitMs = 10000;
};

using ParameterWrites = PanelNetwork::ParameterWrites;

class PanelController : public QObject
{
    Q_OBJECT

public:
    using Intervals = PanelControllerIntervals;

    // The data of one receiver card, shared by its root node and its sub-devices.
    struct CommonData
    {
        std::atomic<int> onlineCountdown{0};
        // Low bits: the card's nodes assigned to fixtures; bit 30 a hold of connectToPanel; the
        // exact value 0x80000000 a block transfer.
        qint32 assignment = 0;
        quint8 protocolVersion = 0;
        // Empty until the first commit that stages one of the card's sub-devices, then 256 bits.
        std::optional<std::bitset<256>> subDeviceMask;
        std::atomic<quint32> readTransactionNumber{0};
        std::atomic<quint32> writeTransactionNumber{0};
    };

    // Bits of PanelEntry::layoutState.
    static constexpr quint32 LayoutAssigned = 0x01;
    static constexpr quint32 LayoutConfigured = 0x07;
    static constexpr quint32 LayoutCombinedQueued = 0x08;
    static constexpr quint32 LayoutClassOneAssigned = 0x10;

    // One node of the table.
    struct PanelEntry
    {
        qint32 panelId = -1; // object id in the panel array; -1 while pending
        qint32 fixtureId = -1;
        quint32 templateKey = 0xFFFFFFFF;
        std::shared_ptr<CommonData> common;
        quint32 layoutState = 0;
        quint32 listFlags = 0;
        // Queued block transfers; the front one is running or next.
        std::list<std::shared_ptr<BlockTransferHandler>> blockTransfers;
        // Since when the front transfer has waited for the card to confirm its assignment.
        std::optional<std::chrono::steady_clock::time_point> transferWaitSince;
        bool doingReload = false;
        bool classOne = false;
    };
    using PanelMap = std::map<NodeAddress, PanelEntry>;

    // A read-only view of one node, for the application and tests.
    struct NodeState
    {
        qint32 panelId = -1;
        qint32 fixtureId = -1;
        quint32 templateKey = 0xFFFFFFFF;
        quint32 layoutState = 0;
        bool classOne = false;
        bool pending = true;
        int onlineCountdown = 0;
        qint32 assignment = 0;
        quint8 protocolVersion = 0;
        quint32 readTransactionNumber = 0;
        quint32 writeTransactionNumber = 0;
        std::optional<std::bitset<256>> subDeviceMask;
    };

    using TopologyHandler = void (*)(const MacAddress &source, const Panel::Interface &port, const quint8 *frame,
                                     void *context);

    static constexpr size_t MaximumNodes = 2048;
    // Requests waiting behind the one in flight to one card (a card with 255 sub-devices is read out
    // with 256 at once); more are refused.
    static constexpr size_t MaximumQueuedRequests = 1024;
    // Re-requests after a reply item with error code 1 that made no progress.
    static constexpr int MaximumErrorRepeats = 3;
    static constexpr PID RebootPid{0x7FFF, 0};
    // The highlight pattern, its gain and the two association codes: what the interface shows on
    // the wall while panels are added. Written to the cards like any other parameter but never
    // recorded, neither as a fixture's stored value nor as the panel's written value, so that no
    // highlight reaches the project file.
    static bool isHighlightParameter(const PID &pid)
    {
        return pid.instance == 0 && (pid.id == 7 || pid.id == 8 || pid.id == 23 || pid.id == 24);
    }
    static constexpr quint8 RebootValue = 0xC5;
    static constexpr PID SubDeviceMaskPid{0x41B, 0};
    static constexpr quint32 DistributionUnitKey = 0x032CFFFF;

    // Opens the raw interface of a network interface index (owned by the controller), or null;
    // by default Hardware::RawInterface::create for the panel network's Ethernet type.
    using RawInterfaceOpener = std::function<Hardware::RawInterface *(int interfaceNumber)>;

    // Opens a raw interface per entry of the panel port list (network interface indices in output
    // order; output port n is entry n). Redundancy mode 2 pairs the halves of the 40-output trunk
    // layout, 1 neighbouring outputs. The fixture library is not owned and may be null (every
    // panel type then counts as having no firmware image).
    PanelController(const std::vector<int> &panelPortInterfaces, quint32 redundancyMode,
                    const PanelFirmwareLibrary *fixtureLibrary, QObject *parent = nullptr,
                    const Intervals &intervals = Intervals(), const RawInterfaceOpener &opener = {});
    ~PanelController() override;

    // How panel types are looked up; by default in the process's fixture library.
    using TemplateLookup = std::function<const FixtureTemplate *(const FixTemplateKey &)>;
    void setTemplateLookup(TemplateLookup lookup) { m_templateLookup = std::move(lookup); }

    // Installs the receive path, watches the fixture array and starts the online check; the
    // argument is the project's set of enabled redundant loops. True when started (also when it
    // already was); false, changing nothing, without any raw interface.
    bool start(quint32 enabledRedundantLoops);
    // Undoes start: no nodes, transactions, staged records or Panel objects, and an empty
    // ConfiguredFixtures. Nothing when not started.
    void stop();
    bool isStarted() const { return m_started; }

    // One frame on the raw interface of the key's port, the destination's first byte replaced by
    // the key's sub-port. False when the port has no raw interface or the send failed.
    bool sendFrame(const MacAddress &destination, const Panel::Interface &port, const quint8 *frame, int length);
    void setTopologyHandler(TopologyHandler handler, void *context);
    // Monotonic times (ns) of the last frame per output port, and now on the same clock.
    PortActivity portActivity() const;
    void setMaxTemplateSetting(quint32 value) { m_maxTemplateSetting = value; }

    // The receive path: checks a frame and hands it to the handler of its type. The source's first
    // byte is already cleared and given as the port's sub-port.
    void dispatchFrame(const MacAddress &source, const Panel::Interface &port, const quint8 *frame, size_t size);

    // Transactions. A request goes out at once when nothing is in flight to its MAC address,
    // else it waits behind (at most MaximumQueuedRequests; beyond that it is refused: false, and
    // the callback hears status 1).
    bool sendTransaction(NodeAddress destination, const Panel::Interface &port, const QByteArray &request,
                         TransactionCallback callback, int repeats = 0);
    struct MatchedRequest
    {
        QByteArray request;
        TransactionCallback callback;
        int repeats = 0;
    };
    bool matchTransaction(NodeAddress node, quint8 transactionNumber, bool final, MatchedRequest *holder,
                          bool blockReply);
    // Ticks of one attempt: 28 for a block transfer; 2 for a parameter read, 3 for a write,
    // doubled for a sub-device.
    static quint32 transactionTimeout(const QByteArray &request);
    void dropNodeTransactions(NodeAddress node);
    bool sendParameterRequest(NodeAddress node, const Panel::Interface &port, quint8 transactionNumber,
                              const std::set<PID> &pids, TransactionCallback callback, quint8 protocolVersion,
                              int repeats = 0);
    // False without sending for more than 255 PIDs.
    bool requestParameters(NodeAddress node, const Panel::Interface &port, quint8 transactionNumber,
                           const std::set<PID> &pids, TransactionCallback callback, quint8 protocolVersion,
                           int repeats = 0);
    quint32 transactionTick() const;
    size_t outstandingDestinations() const;

    // Reads and writes: the request's transaction number, or -1 when nothing was sent.
    int readParameters(NodeAddress node, const std::set<PID> &pids, TransactionCallback callback = {});
    int readParameter(NodeAddress node, const PID &pid, TransactionCallback callback = {});
    static void readAfterWrite(const TransactionResult *result);
    // The caller holds panelsLock and has an edit transaction open. Writes of the reboot PID are dropped; with
    // onlyKnown so is every PID the panel does not list as writable, and every value that does not fit the
    // parameter in the panel type's template (longer than its size, or a number of another size). Lists whose request
    // would exceed 1500 bytes are split (the last number is returned); a value over 254 bytes refuses the whole list
    // before anything is sent.
    int writeParametersLocked(NodeAddress node, const ParameterWrites &writes, bool onlyKnown,
                              TransactionCallback callback);
    int writeParameters(NodeAddress node, const ParameterWrites &writes, bool onlyKnown,
                        TransactionCallback callback = {});
    // The last number sent, or -1 when nothing went to any node.
    int writeParametersToNodes(const std::set<NodeAddress> &nodes, const ParameterWrites &writes, bool onlyKnown,
                               TransactionCallback callback = {});
    int writeParameterList(const ParameterWriteList &list, bool onlyKnown, TransactionCallback callback = {});
    // False for 256 or more writes.
    bool sendParameterWrite(NodeAddress node, const Panel::Interface &port, quint8 transactionNumber,
                            const ParameterWrites &writes, TransactionCallback callback, quint8 protocolVersion);

    // Where fixtures are configured; a port of -1 is nowhere. The caller holds panelsLock.
    void stageFixture(qint32 fixtureId, qint32 panelId, const Panel::Interface &port, std::optional<NodeAddress> node);
    void stageClassOneFixture(qint32 fixtureId, qint32 panelId, const Panel::Interface &port);
    void writeSubDeviceMask(NodeAddress node);
    static void onRootNodeConfigured(const TransactionResult *result);
    // Appends the colour writes of the node's fixture; nothing, with a log line, when the project
    // has no edit preset.
    void colourParameterWrites(PanelMap::iterator node, ParameterWrites &writes);

    // Assignment (the caller holds panelsLock).
    bool assignFixture(PanelMap::iterator node, qint32 fixtureId, bool assign);
    void configurePanel(const Panel &panel, PanelMap::iterator node, bool layoutSent, bool skipFinalStep);
    bool sendAssignment(const Panel &panel, PanelMap::iterator node, bool assign);
    void connectToPanel(NodeAddress node, bool connect);
    // Layout maps of cards of protocol versions 0-2: block 16 + which (the caller holds panelsLock).
    void queueLayoutTransfer(PanelMap::iterator node, int which);
    // Before a node is erased: its running transfer ends as done (no callback) and its firmware
    // reload leaves the group; the group's nodes land in handOver once its last reload has ended.
    void finishPanelTransfers(PanelMap::iterator node, std::set<NodeAddress> &handOver);

    // Block transfers. The device is taken only when the transfer is queued: false leaves it with
    // the caller (unknown node, or one without a Panel object).
    bool writeBlock(std::unique_ptr<QIODevice> &device, NodeAddress node, quint8 blockId, quint8 extraByte,
                    TransactionCallback callback = {});
    bool readBlock(std::unique_ptr<QIODevice> &device, quint32 size, NodeAddress node, quint8 blockId,
                   TransactionCallback callback = {});
    // One chunk of the handler as one transaction; false when nothing was sent.
    bool sendBlockTransfer(NodeAddress node, BlockTransferHandler &handler);
    // Removes the finished front handler and does what the end of the transfer implies.
    void blockTransferComplete(PanelMap::iterator node, bool ok, std::set<NodeAddress> &handOver);
    // Starts the front transfer unless it runs; one that cannot be sent fails at once (status 1).
    void startBlockTransfers(PanelMap::iterator node, std::set<NodeAddress> &handOver);
    // The progress words by panel id.
    const std::vector<quint16> &blockProgress() const { return m_blockProgress; }
    size_t queuedBlockTransfers(NodeAddress node) const;

    // What is written as blocks (the queueing takes panelsLock).
    static constexpr quint8 FirmwareBlock = 0;
    static constexpr quint8 RootNodeConfigurationBlock = 15;
    static constexpr quint8 LayoutBlock = 16;
    static constexpr quint8 ProfileBlock = 48;
    static constexpr quint8 SpectralBlock = 49;
    static constexpr quint8 PanelImageBlock = 208;
    static constexpr quint32 BlockTransferAssignment = 0x80000000u;
    static constexpr size_t RootNodeConfigurationSize = 1024;
    static constexpr size_t RootNodeSlots = 255;

    // Panel ids and fixture ids are sets indexed by object id.
    using IdSet = std::bitset<MaximumNodes>;
    using FixtureIdSet = std::bitset<2200>;
    void writeProfileData(const IdSet &panelIds, const QByteArray &data);
    void writePanelImage(NodeAddress node, const QByteArray &data);
    void writeRootNodeConfiguration(NodeAddress node, const QByteArray &data);
    void writeRootNodeConfigurations(const std::set<NodeAddress> &nodes, const QByteArray &data);
    void configureRootNode(qint32 fixtureId);
    void configureRootNodes(const FixtureIdSet &fixtureIds);
    void reloadFirmware(const IdSet &panelIds);
    // The expected sub-device of every slot (1-255) of a root fixture; count = the filled slots.
    struct RootNodeConfiguration
    {
        quint32 count = 0;
        std::array<quint32, RootNodeSlots> entries; // FixTemplateKey values, 0xFFFFFFFF empty
        RootNodeConfiguration() { entries.fill(0xFFFFFFFFu); }
        bool operator==(const RootNodeConfiguration &other) const
        {
            return count == other.count && entries == other.entries;
        }
        QByteArray bytes() const;
    };
    // Fixtures and templates by id; the defaults read the project database.
    using FixtureLookup = std::function<const BaseFixture *(quint32 fixtureId)>;
    static void buildRootNodeConfiguration(const BaseFixture &root, const FixtureTemplate &rootTemplate,
                                           RootNodeConfiguration &record, const FixtureLookup &fixtures,
                                           const std::function<const FixtureTemplate *(const BaseFixture &)> &types);
    // Whether a panel at `panel` takes the library's firmware `library` (the 8.6 rule).
    static bool firmwareReloadAllowed(const PanelVersionInfo &panel, const PanelVersionInfo &library);

    // Removal (the caller holds panelsLock for writing and has an edit transaction open).
    bool removePanel(PanelMap::iterator &node, std::set<NodeAddress> &collected);
    void releasePanel(PanelMap::iterator node, const Panel &panel);
    void rebootPanels(const std::set<NodeAddress> &nodes);

    // Views of the node table.
    std::vector<NodeAddress> nodeAddresses() const;
    std::optional<NodeState> nodeState(NodeAddress node) const;
    std::map<NodeAddress, quint32> fixtureNodes() const;
    quint64 redundantPrimaryOutputs() const { return m_redundantPrimaryOutputs; }
    quint64 redundantSecondaryOutputs() const { return m_redundantSecondaryOutputs; }
    // Output port → network interface index.
    const std::map<quint32, quint32> &portInterfaces() const { return m_portInterfaces; }
    size_t rawInterfaceSlots() const { return m_rawInterfaces.size(); }

    ReentrantReadWriteLock &panelsLock() { return m_panelsLock; }

public slots:
    void checkPanelsOnline();
    void onTransactionTimeout();
    void failUnconfirmedTransfers();
    void onBlockProgressChunk();
    void commitConfiguredFixtures();
    void onFixtureArrayChanged(Archive::ArrayChangeSignal signal);

private:
    struct PendingTransaction
    {
        QByteArray request;
        TransactionCallback callback;
        int repeats = 0;
    };
    struct TransactionQueue
    {
        Panel::Interface portKey;
        quint32 deadline = 0;
        quint32 retries = 0;
        std::list<PendingTransaction> pending;
        bool refusing = false; // a refusal was logged since the queue last had room
    };

    static void onRawFrame(const MacAddress &source, const MacAddress &destination, int interfaceNumber,
                           const uint8_t *frame, unsigned length, void *context);

    void handleAnnouncement(const MacAddress &source, Panel::Interface port, const quint8 *frame, size_t size);
    bool processAnnouncedNode(NodeAddress node, const Panel::Interface &port, bool onSecondary, quint8 subSlot,
                              const FixTemplateKey &key, const quint8 *frame, size_t size,
                              PanelMap::iterator &position);
    void handleParameterReply(const MacAddress &source, const quint8 *frame, size_t size, const QByteArray *request,
                              TransactionCallback callback, int repeats);
    void handleBlockReply(const MacAddress &source, const quint8 *frame, size_t size, TransactionCallback callback);
    void handleBlockTimeout(NodeAddress node, TransactionCallback callback);
    void endFrontTransfer(PanelMap::iterator node, bool ok, quint32 status, std::set<NodeAddress> &handOver);
    void waitForAssignment(PanelEntry &entry);
    std::shared_ptr<BlockTransferHandler> makeHandler(NodeAddress node, const PanelEntry &entry,
                                                      TransactionCallback callback);
    // True when the new transfer is to start now.
    bool queueBlock(std::shared_ptr<BlockTransferHandler> handler, PanelMap::iterator node, bool readFirst);

    void armDeadline(const MacAddress &destination, TransactionQueue &queue, quint32 tick);
    void sendFront(const MacAddress &destination, TransactionQueue &queue);
    void forgetUnansweredNode(NodeAddress node, const QByteArray &request);
    void startTimer(QTimer *timer, int ms);
    void startTransactionTimer();

    const FixtureTemplate *findTemplate(const FixTemplateKey &key) const;
    const FixtureTemplate *fixtureTemplateOf(qint32 fixtureId) const;
    std::shared_ptr<const Panel> committedPanel(qint32 panelId) const;
    std::shared_ptr<const Panel> visiblePanel(qint32 panelId) const;
    std::shared_ptr<const Panel> nodePanel(NodeAddress node, const PanelEntry &entry) const;
    void raiseConnectivity(const Panel &panel, bool online) const;
    void sendInitialReads(NodeAddress node, const PanelEntry &entry, const Panel::Interface &port,
                          const std::vector<Parameter> &definitions, quint8 listFlags);
    quint32 firmwareStatus(const Panel &panel) const;

    // configuredFixtures and its neighbours (staged until commitTimer runs out)
    std::map<quint32, ConfiguredFixtures::Entry> m_configuredFixtures;
    std::map<quint32, ConfiguredFixtures::Entry> m_configuredClassOneFixtures;
    std::map<NodeAddress, bool> m_configuredSubDevices;

    std::vector<Hardware::RawInterface *> m_rawInterfaces;
    std::map<quint32, quint32> m_interfacePorts; // network interface index → output port
    std::map<quint32, quint32> m_portInterfaces; // output port → network interface index
    quint32 m_redundancyMode;
    quint32 m_maxTemplateSetting = 0;
    quint64 m_redundantPrimaryOutputs = 0;
    quint64 m_redundantSecondaryOutputs = 0;
    bool m_started = false;

    PanelMap m_panels;
    ReentrantReadWriteLock m_panelsLock;
    RecursiveMutex m_archiveMutex;
    std::map<NodeAddress, std::shared_ptr<Panel>> m_pendingPanels;

    std::map<MacAddress, TransactionQueue> m_transactionQueues;
    std::map<quint32, std::set<MacAddress>> m_transactionTimeouts;
    mutable RecursiveMutex m_transactionMutex;
    ClockTimer *m_transactionTimer = nullptr;
    quint32 m_transactionTick = 0;

    QTimer *m_onlineTimer = nullptr;
    QTimer *m_blockProgressTimer = nullptr;
    std::vector<quint16> m_blockProgress;
    QTimer *m_assignmentWaitTimer = nullptr;
    // Firmware reloads under way: handed over as one group once the last has ended.
    struct ReloadTracker
    {
        RecursiveMutex mutex;
        quint32 pendingReloads = 0;
        std::set<NodeAddress> nodeAddresses;
        std::list<QByteArray> firmwareImages;
    } m_reloadTracker;
    QTimer *m_commitTimer = nullptr;
    std::unique_ptr<Archive::ArrayTransponder> m_fixtureTransponder;
    std::map<NodeAddress, quint32> m_fixtureNodes;

    TopologyHandler m_topologyHandler = nullptr;
    void *m_topologyContext = nullptr;
    const PanelFirmwareLibrary *m_fixtureLibrary;
    TemplateLookup m_templateLookup;
    // Monotonic, so that a change of the date does not move the port activity.
    std::map<quint32, std::chrono::steady_clock::time_point> m_portLastSeen;
    Intervals m_intervals;
};
