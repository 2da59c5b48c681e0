#pragma once
// Block reads on top of the panel controller: BlockTransactionManager queues reads per node and
// runs them one at a time per node; BlockReadUtils describes the spectral parameter read (block
// 49) and parses it; ParallelVeridelBlockReadManager reads the spectral block once per batch hash,
// from one panel of the batch at a time (the next one when a read fails), and files the result in
// the project's spectral preview directory. Reads of different nodes run in parallel.
//
// Main thread only. A read ends exactly once for its manager: completed, failed, timed out,
// refused by the controller or dropped with its node.

#include "panel_comms/PanelController.h"

#include "zentavo_objects/VeridelRgbfPanelParams.h"

#include <QByteArray>
#include <QObject>

#include <functional>
#include <list>
#include <map>
#include <memory>

struct BlockReadParams
{
    quint32 blockId = 0;
    quint32 size = 0;
    std::function<void(const QByteArray &)> onData;
    std::function<void()> onError;
};

class BlockTransactionManager : public QObject
{
public:
    // The controller is not owned.
    explicit BlockTransactionManager(PanelController *controller);
    ~BlockTransactionManager() override;

    // Queues a read; it starts when it is the only one of its node.
    void queueTransaction(NodeAddress node, BlockReadParams params);
    void onTransactionFinished(const TransactionResult &result);
    size_t queued(NodeAddress node) const;

private:
    struct ReadState;
    struct BlockTransaction
    {
        int attempts = 0;
        std::shared_ptr<ReadState> state; // the data, shared with the read's device
        NodeAddress node;
        quint32 blockId = 0;
        quint32 size = 0;
        std::function<void(const QByteArray &)> onData;
        std::function<void()> onError;
    };
    class ReadBuffer;

    void startFront(NodeAddress node);
    void finishFront(NodeAddress node, bool ok);
    void onReadDropped(NodeAddress node, quint64 serial);
    static void onFinished(const TransactionResult *result);

    PanelController *m_controller;
    std::map<NodeAddress, std::list<BlockTransaction>> m_queues;
    quint64 m_nextSerial = 1;
};

namespace BlockReadUtils {

constexpr quint32 VeridelBlockSize = 1640;
constexpr int VeridelSamples = 400;
// The 1640 bytes of block 49 as spectral parameters; nothing for any other size.
std::optional<Veridel::RgbfPanelParams> parseVeridelBlock(const QByteArray &bytes);
BlockReadParams makeVeridelBlockReadParams(std::function<void(const Veridel::RgbfPanelParams &)> success,
                                           std::function<void()> error);

} // namespace BlockReadUtils

class ParallelVeridelBlockReadManager
{
public:
    static constexpr PID BatchHashPid{1222, 0};

    // Template lookups go to the process's fixture library unless set.
    explicit ParallelVeridelBlockReadManager(std::shared_ptr<BlockTransactionManager> reads);
    ~ParallelVeridelBlockReadManager();
    void setTemplateLookup(PanelController::TemplateLookup lookup) { m_templateLookup = std::move(lookup); }

    // Considers one added or changed panel.
    void refresh(const Panel &panel);
    // The first four bytes of {1222, 0}, big-endian; 0 when shorter or absent.
    static quint32 batchHash(const Panel &panel);

    std::function<void(const Veridel::RgbfPanelParams &)> makeBlockReadSuccessCallback(const Panel &panel,
                                                                                       quint32 hash);
    std::function<void()> makeBlockReadErrorCallback(const Panel &panel, quint32 hash);
    void readNext(const Panel &panel, quint32 hash);
    void storeParams(const FixTemplateKey &key, const Veridel::RgbfPanelParams &params, quint32 hash);

    // The panels of a batch still to try (the front one being read), for views and tests.
    std::vector<NodeAddress> waiting(quint32 hash) const;

private:
    void queueRead(const Panel &panel, NodeAddress node, quint32 hash);

    std::map<quint32, std::list<NodeAddress>> m_batches;
    std::shared_ptr<BlockTransactionManager> m_reads;
    PanelController::TemplateLookup m_templateLookup;
    // Callbacks still queued on the transaction manager check it before they touch this object.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
