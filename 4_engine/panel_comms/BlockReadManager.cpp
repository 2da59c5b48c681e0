#include "panel_comms/BlockReadManager.h"

#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/SpectralPreviewPanelInfo.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/EditTransaction.h"
#include "fixture_library/FixtureLibrary.h"
#include "vortan_core/Log.h"

#include <QBuffer>
#include <QMetaObject>
#include <QPointer>

#include <set>

// What a read collects, shared by its queue entry and the device the transfer writes into.
struct BlockTransactionManager::ReadState
{
    QByteArray data;
    quint64 serial = 0;
    bool ended = false;
};

// The sink of one read. A transfer dropped with its node never calls back; the device goes with
// it, so its end tells the manager that the read is over.
class BlockTransactionManager::ReadBuffer : public QBuffer
{
public:
    ReadBuffer(BlockTransactionManager *manager, NodeAddress node, std::shared_ptr<ReadState> state)
        : m_manager(manager), m_node(node), m_state(std::move(state))
    {
        setBuffer(&m_state->data);
        open(QIODevice::WriteOnly);
    }
    ~ReadBuffer() override
    {
        close();
        setBuffer(nullptr);
        if (m_state->ended || !m_manager)
            return;
        // Inside the controller's removal of the node: told once that is over.
        QPointer<BlockTransactionManager> manager = m_manager;
        const NodeAddress node = m_node;
        const quint64 serial = m_state->serial;
        QMetaObject::invokeMethod(
            manager.data(),
            [manager, node, serial] {
                if (manager)
                    manager->onReadDropped(node, serial);
            },
            Qt::QueuedConnection);
    }

private:
    QPointer<BlockTransactionManager> m_manager;
    NodeAddress m_node;
    std::shared_ptr<ReadState> m_state;
};

namespace {

// The managers alive: a transfer that ends after its manager has gone tells nobody.
std::set<const BlockTransactionManager *> &liveManagers()
{
    static std::set<const BlockTransactionManager *> live;
    return live;
}

} // namespace

BlockTransactionManager::BlockTransactionManager(PanelController *controller) : m_controller(controller)
{
    liveManagers().insert(this);
}

BlockTransactionManager::~BlockTransactionManager()
{
    liveManagers().erase(this);
}

size_t BlockTransactionManager::queued(NodeAddress node) const
{
    const auto found = m_queues.find(node);
    return found == m_queues.end() ? 0 : found->second.size();
}

void BlockTransactionManager::queueTransaction(NodeAddress node, BlockReadParams params)
{
    std::list<BlockTransaction> &queue = m_queues[node];
    BlockTransaction transaction;
    transaction.node = node;
    transaction.blockId = params.blockId;
    transaction.size = params.size;
    transaction.onData = std::move(params.onData);
    transaction.onError = std::move(params.onError);
    queue.push_back(std::move(transaction));
    if (queue.size() == 1)
        startFront(node);
}

void BlockTransactionManager::startFront(NodeAddress node)
{
    std::list<BlockTransaction> &queue = m_queues[node];
    while (!queue.empty() && !queue.front().state) {
        BlockTransaction &front = queue.front();
        ++front.attempts;
        front.state = std::make_shared<ReadState>();
        front.state->serial = m_nextSerial++;
        std::unique_ptr<QIODevice> device = std::make_unique<ReadBuffer>(this, node, front.state);
        if (m_controller &&
            m_controller->readBlock(device, front.size, node, quint8(front.blockId), {&onFinished, this}))
            return;
        // Refused (unknown node): a failed read, so that its caller moves on.
        front.state->ended = true;
        device.reset();
        finishFront(node, false);
        return;
    }
}

void BlockTransactionManager::onFinished(const TransactionResult *result)
{
    auto *manager = static_cast<BlockTransactionManager *>(result->context);
    if (liveManagers().count(manager))
        manager->onTransactionFinished(*result);
}

void BlockTransactionManager::onTransactionFinished(const TransactionResult &result)
{
    const NodeAddress node(result.nodeAddress);
    const auto found = m_queues.find(node);
    if (found == m_queues.end() || found->second.empty() || !found->second.front().state)
        return;
    found->second.front().state->ended = true;
    finishFront(node, result.status == TransactionResult::Done);
}

void BlockTransactionManager::onReadDropped(NodeAddress node, quint64 serial)
{
    const auto found = m_queues.find(node);
    if (found == m_queues.end() || found->second.empty() || !found->second.front().state ||
        found->second.front().state->serial != serial || found->second.front().state->ended)
        return;
    found->second.front().state->ended = true;
    finishFront(node, false);
}

void BlockTransactionManager::finishFront(NodeAddress node, bool ok)
{
    std::list<BlockTransaction> &queue = m_queues[node];
    // Out of the queue before its functions run: they may queue further reads.
    BlockTransaction front = std::move(queue.front());
    queue.pop_front();
    if (ok) {
        if (front.onData)
            front.onData(front.state->data);
    } else {
        logTrace(0, "Block read failed for node: %s\n", qPrintable(node.toString()));
        if (front.onError)
            front.onError();
    }
    std::list<BlockTransaction> &rest = m_queues[node];
    if (!rest.empty() && !rest.front().state)
        startFront(node);
}

namespace BlockReadUtils {

namespace {

qint32 little32(const quint8 *bytes)
{
    return qint32(quint32(bytes[0]) | quint32(bytes[1]) << 8 | quint32(bytes[2]) << 16 | quint32(bytes[3]) << 24);
}

} // namespace

std::optional<Veridel::RgbfPanelParams> parseVeridelBlock(const QByteArray &data)
{
    if (quint32(data.size()) != VeridelBlockSize)
        return std::nullopt;
    const auto *bytes = reinterpret_cast<const quint8 *>(data.constData());
    constexpr double GainScale = 1.0 / 8388608.0; // 2^-23
    constexpr double CoefficientScale = 134217727.0; // 2^27 - 1
    Veridel::RgbfPanelParams params;
    params.startWavelength = 380.0;
    params.wavelengthStep = 1.0;
    for (size_t i = 0; i < 3; ++i)
        params.rgbGains[i] = little32(bytes + 4 * i) * GainScale;
    for (size_t i = 0; i < 3; ++i)
        params.rgbCoefficients[i] = little32(bytes + 12 + 4 * i) / CoefficientScale;
    for (size_t i = 0; i < 4; ++i)
        params.rgbfCoefficients[i] = little32(bytes + 24 + 4 * i) / CoefficientScale;
    for (size_t channel = 0; channel < params.spectra.size(); ++channel) {
        const quint8 *samples = bytes + 40 + VeridelSamples * channel;
        params.spectra[channel].assign(samples, samples + VeridelSamples);
    }
    return params;
}

BlockReadParams makeVeridelBlockReadParams(std::function<void(const Veridel::RgbfPanelParams &)> success,
                                           std::function<void()> error)
{
    BlockReadParams params;
    params.blockId = PanelController::SpectralBlock;
    params.size = VeridelBlockSize;
    params.onData = [success, error](const QByteArray &bytes) {
        if (const std::optional<Veridel::RgbfPanelParams> parsed = parseVeridelBlock(bytes)) {
            if (success)
                success(*parsed);
        } else if (error) {
            error();
        }
    };
    params.onError = [error] {
        if (error)
            error();
    };
    return params;
}

} // namespace BlockReadUtils

ParallelVeridelBlockReadManager::ParallelVeridelBlockReadManager(std::shared_ptr<BlockTransactionManager> reads)
    : m_reads(std::move(reads))
{
    m_templateLookup = [](const FixTemplateKey &key) -> const FixtureTemplate * {
        const FixtureLibrary *library = FixtureLibrary::instance();
        return library ? library->findFixtureTemplate(key) : nullptr;
    };
}

ParallelVeridelBlockReadManager::~ParallelVeridelBlockReadManager()
{
    *m_alive = false;
}

quint32 ParallelVeridelBlockReadManager::batchHash(const Panel &panel)
{
    const QByteArray value = panel.parameterValue(BatchHashPid, false);
    if (value.size() < 4)
        return 0;
    const auto *bytes = reinterpret_cast<const quint8 *>(value.constData());
    return quint32(bytes[0]) << 24 | quint32(bytes[1]) << 16 | quint32(bytes[2]) << 8 | bytes[3];
}

std::vector<NodeAddress> ParallelVeridelBlockReadManager::waiting(quint32 hash) const
{
    const auto found = m_batches.find(hash);
    if (found == m_batches.end())
        return {};
    return std::vector<NodeAddress>(found->second.begin(), found->second.end());
}

void ParallelVeridelBlockReadManager::refresh(const Panel &panel)
{
    const quint32 hash = batchHash(panel);
    if (hash == 0)
        return;
    const auto *directory = Archive::getObject(spectralPreviewDirectoryRef).as<SpectralPreviewDirectory>();
    if (directory && directory->objectIdOf(double(hash)) != Archive::INVALID_OBJECT)
        return;
    std::list<NodeAddress> &batch = m_batches[hash];
    // A panel changes many times: it waits once.
    if (std::find(batch.begin(), batch.end(), panel.nodeAddress) != batch.end())
        return;
    batch.push_back(panel.nodeAddress);
    if (batch.size() == 1)
        queueRead(panel, panel.nodeAddress, hash);
}

void ParallelVeridelBlockReadManager::queueRead(const Panel &panel, NodeAddress node, quint32 hash)
{
    m_reads->queueTransaction(node,
                              BlockReadUtils::makeVeridelBlockReadParams(makeBlockReadSuccessCallback(panel, hash),
                                                                         makeBlockReadErrorCallback(panel, hash)));
}

std::function<void(const Veridel::RgbfPanelParams &)>
ParallelVeridelBlockReadManager::makeBlockReadSuccessCallback(const Panel &panel, quint32 hash)
{
    const std::weak_ptr<bool> alive = m_alive;
    const FixTemplateKey key = panel.key;
    return [this, alive, key, hash](const Veridel::RgbfPanelParams &params) {
        if (alive.lock())
            storeParams(key, params, hash);
    };
}

std::function<void()> ParallelVeridelBlockReadManager::makeBlockReadErrorCallback(const Panel &panel, quint32 hash)
{
    const std::weak_ptr<bool> alive = m_alive;
    const std::shared_ptr<const Panel> kept = std::make_shared<Panel>(panel);
    return [this, alive, kept, hash] {
        if (alive.lock())
            readNext(*kept, hash);
    };
}

void ParallelVeridelBlockReadManager::readNext(const Panel &panel, quint32 hash)
{
    const auto found = m_batches.find(hash);
    if (found == m_batches.end() || found->second.empty())
        return;
    found->second.pop_front();
    if (!found->second.empty())
        queueRead(panel, found->second.front(), hash);
}

void ParallelVeridelBlockReadManager::storeParams(const FixTemplateKey &key, const Veridel::RgbfPanelParams &params,
                                                  quint32 hash)
{
    m_batches.erase(hash);
    const FixtureTemplate *type = m_templateLookup ? m_templateLookup(key) : nullptr;
    if (!type)
        return;
    try {
        Archive::EditTransaction transaction;
        auto info = std::make_unique<SpectralPreviewPanelInfo>();
        info->name = type->name;
        info->batchHash = hash;
        info->params = params;
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::addObject(SPECTRAL_PREVIEW_PARAMS_ARRAY_ID, id, Archive::ObjectPtr(std::move(info)));
        auto *directory = Archive::editObject(spectralPreviewDirectoryRef).as<SpectralPreviewDirectory>();
        // Filed meanwhile by another path (or no directory): dropped, the transaction with it.
        if (!directory || !directory->enter(double(hash), id))
            return;
        transaction.commit();
    } catch (const Archive::archive_exception &) { }
}
