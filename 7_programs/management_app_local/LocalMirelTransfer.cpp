/*
 * Copies colour parameters from one panel node and pastes them to others, either locally or for a
 * connected peer process. A copy is asynchronous: startCopy records a pending entry and asks for
 * the reads, each report fills in values, and the last one hands the serialised data to the sink.
 * One timer, set to the earliest deadline, drops entries that never fill. A paste parses the data
 * and issues the writes at once. The peer handlers check the sender before they start either path.
 */
#include "management_app_local/LocalMirelTransfer.h"

#include "management_app_local/LocalManagementApp.h"

#include "mirel/MirelInterface.h"
#include "mirel/PanelParameterHooks.h"
#include "processor_comms/MirelPackets.h"
#include "processor_comms/ProcessorComms.h"
#include "topology/PanelTopology.h"
#include "zentavo_objects/Panel.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "vortan_core/Log.h"

#include <algorithm>
#include <limits>
#include <vector>

LocalMirelTransfer::LocalMirelTransfer(ValueSource values, QObject *parent)
    : QObject(parent), m_values(std::move(values))
{
    m_clock.start();
    m_expiry.setSingleShot(true);
    connect(&m_expiry, &QTimer::timeout, this, &LocalMirelTransfer::dropExpired);
}

LocalMirelTransfer::~LocalMirelTransfer() = default;

// Keeps one pending copy per requester, so a repeated request replaces the unfinished one and its
// old sink is not called. A sink that holds no Requester gets the null key, and such sinks
// therefore share a single entry.
void LocalMirelTransfer::startCopy(const MirelCopySource &source, Sink sink)
{
    const Requester *function = sink.target<Requester>();
    // The function pointer is copied out here because the sink is moved into the entry further
    // down.
    const Requester requester = function ? *function : nullptr;
    PendingRead &read = m_pending[requester];
    read = PendingRead();
    read.nodeAddress = source.nodeAddress;
    read.requested = source.pids;
    read.sink = std::move(sink);
    read.deadlineMs = m_clock.elapsed() + m_timeoutMs;
    // The entry and its deadline are in place before the read is issued, so a report that arrives
    // during that call already finds its copy.
    armExpiry();
    PanelParameterHooks::instance().readPanelParameters(source.nodeAddress, source.pids,
                                                        ParameterReadCallback{&LocalMirelTransfer::readReport, this});
}

void LocalMirelTransfer::readReport(void *context, quint64 nodeAddress, quint32 packedPid, quint32 status)
{
    static_cast<LocalMirelTransfer *>(context)->onParameterRead(nodeAddress, packedPid, status);
}

// One report can serve several pending copies, since each entry that asked for this pid on this
// node takes the value. The report carries no value itself; m_values looks it up.
void LocalMirelTransfer::onParameterRead(quint64 nodeAddress, quint32 packedPid, quint32 status)
{
    // A failed read leaves no value behind: that copy waits for its time-out.
    if (status != 0)
        return;
    // The high half is the first PID argument and the low half the second: 0x00120003 gives 0x12
    // and 3.
    const PID pid(quint16(packedPid >> 16), quint16(packedPid));
    // Finished copies are gathered first, because erasing entries or running sinks inside the loop
    // would change the map being walked.
    std::vector<Requester> complete;
    for (auto &[requester, read] : m_pending) {
        if (read.nodeAddress != nodeAddress || !read.requested.count(pid))
            continue;
        const std::optional<QByteArray> value = m_values(nodeAddress, pid);
        if (!value)
            continue;
        read.values[pid] = *value;
        // Values are keyed by pid, so a pid reported twice overwrites its entry and is not counted
        // twice towards completion.
        if (read.values.size() == read.requested.size())
            complete.push_back(requester);
    }
    for (Requester requester : complete) {
        const auto found = m_pending.find(requester);
        if (found == m_pending.end())
            continue;
        // Out of the list before the sink runs: the sink may start the next copy.
        PendingRead read = std::move(found->second);
        m_pending.erase(found);
        const MirelColourValues values(read.values.begin(), read.values.end());
        read.sink(writeMirelColourData(values));
    }
    armExpiry();
}

// An expired copy is discarded with only a warning in the log; its sink is not called.
void LocalMirelTransfer::dropExpired()
{
    const qint64 now = m_clock.elapsed();
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (it->second.deadlineMs <= now) {
            logMessage(LogPriorities::Warning, "Mirel copy: the parameters of node %llx did not all come back",
                       static_cast<unsigned long long>(it->second.nodeAddress));
            it = m_pending.erase(it);
        } else {
            ++it;
        }
    }
    // The timer is single-shot, so it has to be started again for the copies that remain.
    armExpiry();
}

void LocalMirelTransfer::armExpiry()
{
    if (m_pending.empty()) {
        m_expiry.stop();
        return;
    }
    qint64 first = std::numeric_limits<qint64>::max();
    for (const auto &entry : m_pending)
        first = std::min(first, entry.second.deadlineMs);
    // Clamped at zero because a deadline may already have passed: with a deadline of 5000 and the
    // clock at 5600 the difference is -600, and the timer fires as soon as the event loop runs.
    m_expiry.start(int(std::max<qint64>(0, first - m_clock.elapsed())));
}

// Returns false with a message in error when the data yields no values. Empty targets write
// nothing and still return true.
bool LocalMirelTransfer::paste(const MirelPasteTargets &targets, const QByteArray &data, QString &error)
{
    MirelColourValues values = readMirelColourData(data, error);
    if (values.empty()) {
        if (error.isEmpty())
            error = tr("This is not a valid MIREL colour data file.");
        return false;
    }
    for (const auto &[node, modules] : targets) {
        for (quint32 module : modules) {
            // The same values are reused for each module with only the instance rewritten, so a
            // node with modules 0 and 1 gets two separate write calls.
            for (auto &entry : values)
                entry.first.instance = quint16(module);
            ParameterWriteList list;
            list[NodeAddress(node)] = values;
            PanelParameterHooks::instance().writePanelParameterLists(list, false);
        }
    }
    return true;
}

// The application object's share.

LocalMirelTransfer &LocalManagementApp::mirelTransfer()
{
    if (!m_mirelTransfer)
        m_mirelTransfer = std::make_unique<LocalMirelTransfer>([this](quint64 node, const PID &pid) {
            // The topology and panel are looked up on each call, so a panel that is replaced
            // between reports is picked up. No topology or no panel gives nullopt, which leaves
            // the pid outstanding.
            PanelTopology *topology = engine().panelTopology.get();
            const auto *panel =
                topology ? Archive::getObject(PANEL_ARRAY_ID, topology->panelIdForNode(node)).as<Panel>() : nullptr;
            return panel ? std::optional<QByteArray>(panel->parameterValue(pid, false)) : std::nullopt;
        });
    return *m_mirelTransfer;
}

void LocalManagementApp::getMirelParameterData(std::function<void(const QByteArray &)> completion)
{
    QString error;
    const std::optional<MirelCopySource> source = MirelInterface::copyParameters(error);
    if (!source) {
        logMessage(LogPriorities::Info, "Mirel copy refused: %s", qPrintable(error));
        // A refused copy ends here, and completion is not called.
        return;
    }
    mirelTransfer().startCopy(*source, std::move(completion));
}

void LocalManagementApp::pasteMirelParameters(const QByteArray &data)
{
    QString error;
    if (!LocalMirelTransfer::paste(MirelInterface::pasteParameters(), data, error))
        reportMessage(tr("Import Error"), error);
}

void LocalManagementApp::queueMirelCopyResponse(const QByteArray &data)
{
    // The call runs directly on the application object's thread and is queued from any other. The
    // slot is found by its name as text, so renaming it means changing this string too.
    if (LocalManagementApp *app = instance())
        QMetaObject::invokeMethod(app, "sendMirelCopyResponse", Qt::AutoConnection, Q_ARG(QByteArray, data));
}

void LocalManagementApp::sendMirelCopyResponse(const QByteArray &data)
{
    ProcessorComms *comms = ProcessorComms::instance();
    if (!comms)
        return;
    MirelCopyDataPacket packet;
    packet.data = data;
    comms->sendPacket(SocketIds::Peer, packet, SendTimeoutMs);
}

bool LocalManagementApp::isMirelCopyPeer(ProcessorCommsKey sender) const
{
    ProcessorComms *comms = ProcessorComms::instance();
    // None is ruled out separately, so that it cannot match a connectedPeer() that is None as
    // well.
    if (comms && sender != SocketIds::None && sender == comms->connectedPeer())
        return true;
    reportInternalError("Assert: 'sender == LocalProcessorComms::get().connectedPeer()' is FALSE", __LINE__,
                        "main/management_app_local");
    return false;
}

void LocalManagementApp::handleMirelCopyRequest(ProcessorCommsKey sender)
{
    if (isMirelCopyPeer(sender))
        getMirelParameterData(&LocalManagementApp::queueMirelCopyResponse);
}

void LocalManagementApp::handleMirelCopyData(ProcessorCommsKey sender, const MirelCopyDataPacket &packet)
{
    if (isMirelCopyPeer(sender)) {
        noteMirelAdjustment();
        pasteMirelParameters(packet.data);
    }
}
