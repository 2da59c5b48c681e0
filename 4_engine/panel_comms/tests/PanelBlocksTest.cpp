// Block transfers on the panel network: chunks, progress words, card statuses, challenges, the
// short layout of old cards, queues, the assignment a transfer takes, the bound on an unconfirmed
// assignment and firmware reloads handed over as one group.

#include "panel_comms/BlockTransferHandler.h"
#include "panel_comms/tests/PanelTestSystem.h"

#include "zentavo_objects/PanelMessage.h"

#include "testing/LogCapture.h"

#include <QBuffer>

namespace blocks_test {

using namespace panel_test;

const FixTemplateKey PanelKey(0x01, 0x01, 0x0ca1);

QByteArray pattern(int size, int seed = 0)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + seed) & 0xFF);
    return bytes;
}

std::unique_ptr<QIODevice> readDevice(const QByteArray &bytes)
{
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    return buffer;
}

quint32 big32(const QByteArray &bytes, int at)
{
    return quint32(quint8(bytes[at])) << 24 | quint32(quint8(bytes[at + 1])) << 16 |
        quint32(quint8(bytes[at + 2])) << 8 | quint8(bytes[at + 3]);
}

int lengthOf(const QByteArray &frame)
{
    return (quint8(frame[2]) & 7) << 8 | quint8(frame[3]);
}

// The results a test's callbacks heard.
struct Heard
{
    std::vector<TransactionResult> results;
    static void record(const TransactionResult *result)
    {
        static_cast<Heard *>(result->context)->results.push_back(*result);
    }
    TransactionCallback callback() { return {&Heard::record, this}; }
};

bool isBlockFrame(const SentFrame &frame)
{
    return isFrameType(frame, 6);
}

class PanelBlocks : public PanelSystem
{
protected:
    // One card of protocol version `version`, assigned to a fixture (and so to the unit).
    void startAssigned(int version = 4)
    {
        const Archive::ObjectId type = project_->addTemplate(PanelKey);
        project_->addFixture(type, nodeOf(1).value);
        ASSERT_NO_FATAL_FAILURE(startWall({testCard(1, version, 0, PanelKey)}));
        ASSERT_TRUE(network_->waitUntil([&] { return simulator().state(0).assigned; }));
        ASSERT_TRUE(network_->waitUntil([&] { return controller_->nodeState(nodeOf(1))->panelId != -1; }));
        network_->pump(100);
    }
    quint16 progress() { return controller_->blockProgress().at(size_t(state(nodeOf(1))->panelId)); }

    // A reply to a block request as a card of the request's version sends it.
    void reply(const SentFrame &request, quint8 status, const QByteArray &data = {})
    {
        const int version = quint8(request.payload[1]) >> 4;
        const bool shortLayout = version <= 2;
        QByteArray frame(shortLayout ? 17 : 20, '\0');
        frame[0] = 1;
        frame[1] = char(version << 4 | 6);
        for (int i = 4; i < 8; ++i)
            frame[i] = request.payload[i];
        frame[shortLayout ? 8 : 11] = char(status);
        frame.append(data);
        frame[2] = char(frame.size() >> 8);
        frame[3] = char(frame.size());
        ASSERT_TRUE(network_->send(0, {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x01}, frame));
    }
    std::optional<SentFrame> nextRequest(int timeoutMs = 3000) { return network_->waitFor(isBlockFrame, timeoutMs); }
    std::vector<SentFrame> blockFrames()
    {
        std::vector<SentFrame> found;
        for (const SentFrame &frame : network_->frames())
            if (isBlockFrame(frame))
                found.push_back(frame);
        return found;
    }
    Heard heard_;
};

TEST_F(PanelBlocks, AWriteGoesOutInChunksWithItsProgressWords)
{
    ASSERT_NO_FATAL_FAILURE(startAssigned());
    network_->setAnswering(false);
    network_->frames().clear();
    const QByteArray data = pattern(2500);
    std::unique_ptr<QIODevice> device = readDevice(data);
    ASSERT_TRUE(controller_->writeBlock(device, nodeOf(1), 48, 0, heard_.callback()));
    EXPECT_FALSE(device);

    std::optional<SentFrame> request = nextRequest();
    ASSERT_TRUE(request);
    EXPECT_EQ(lengthOf(request->payload), 24);
    EXPECT_EQ(quint8(request->payload[6]), 1);
    EXPECT_EQ(quint8(request->payload[7]), 48);
    EXPECT_EQ(big32(request->payload, 20), 2500u);
    EXPECT_EQ(progress(), 0x3000);

    const struct
    {
        quint32 offset;
        int size;
        quint16 word;
    } chunks[] = {{0, 1024, 0x3046}, {1024, 1024, 0x305A}, {2048, 452, 0x3064}};
    for (const auto &chunk : chunks) {
        reply(*request, 100);
        request = nextRequest();
        ASSERT_TRUE(request) << chunk.offset;
        EXPECT_EQ(quint8(request->payload[6]), 2);
        EXPECT_EQ(big32(request->payload, 16), chunk.offset);
        EXPECT_EQ(lengthOf(request->payload), 20 + chunk.size);
        EXPECT_EQ(request->payload.mid(20, chunk.size), data.mid(int(chunk.offset), chunk.size));
        EXPECT_EQ(progress(), chunk.word);
    }
    reply(*request, 100);
    ASSERT_TRUE(network_->waitUntil([&] { return !heard_.results.empty(); }));
    EXPECT_EQ(heard_.results[0].status, TransactionResult::Done);
    EXPECT_EQ(heard_.results[0].item, 48u);
    EXPECT_EQ(progress(), 0xFFFF);
    // The project's copy follows within the publishing interval.
    ASSERT_TRUE(network_->waitUntil(
        [&] { return project_->progress().at(size_t(state(nodeOf(1))->panelId)) == 0xFFFF; }, 1000));
}

TEST_F(PanelBlocks, AnEmptyWriteCompletesWithItsStart)
{
    ASSERT_NO_FATAL_FAILURE(startAssigned());
    network_->setAnswering(false);
    network_->frames().clear();
    std::unique_ptr<QIODevice> device = readDevice({});
    ASSERT_TRUE(controller_->writeBlock(device, nodeOf(1), 48, 0, heard_.callback()));
    const std::optional<SentFrame> request = nextRequest();
    ASSERT_TRUE(request);
    EXPECT_EQ(big32(request->payload, 20), 0u);
    reply(*request, 100);
    ASSERT_TRUE(network_->waitUntil([&] { return !heard_.results.empty(); }));
    EXPECT_EQ(heard_.results[0].status, TransactionResult::Done);
}

// What a card's statuses do to a running write.
TEST_F(PanelBlocks, CardStatusesSetProgressAndEndTransfers)
{
    ASSERT_NO_FATAL_FAILURE(startAssigned());
    network_->setAnswering(false);
    const struct
    {
        quint8 block;
        quint8 status;
        quint16 word; // after the reply
        int result; // -1: still running
        const char *logLine;
    } cases[] = {
        {0, 42, 21, -1, nullptr},
        {16, 42, 16 * 256, -1, nullptr},
        {48, 0x81, 0x3080, 1, "Block write to panel 00:1a:2b:3c:4d:01 failed with 0x81"},
        // Undefined: the transfer ends marked failed, not shown running for ever.
        {48, 0x85, 0x3080, 1, "Block write to panel 00:1a:2b:3c:4d:01 failed with undefined status 133"},
        {208, 0xC8, 0xD080, 1, nullptr},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(int(each.status));
        testing_support::LogCapture log;
        heard_.results.clear();
        network_->frames().clear();
        std::unique_ptr<QIODevice> device = readDevice(pattern(100));
        ASSERT_TRUE(controller_->writeBlock(device, nodeOf(1), each.block, 0, heard_.callback()));
        const std::optional<SentFrame> request = nextRequest();
        ASSERT_TRUE(request);
        reply(*request, each.status);
        network_->pump(50);
        EXPECT_EQ(progress(), each.word);
        if (each.logLine) {
            EXPECT_TRUE(log.contains(each.logLine)) << log.text();
        }
        if (each.result < 0) {
            EXPECT_TRUE(heard_.results.empty());
            // Ends it, so the next case has the queue to itself.
            reply(*request, 0x85);
            network_->pump(50);
        } else {
            ASSERT_EQ(heard_.results.size(), 1u);
            EXPECT_EQ(heard_.results[0].status, quint32(each.result));
        }
        EXPECT_EQ(controller_->queuedBlockTransfers(nodeOf(1)), 0u);
    }
}

TEST_F(PanelBlocks, ACardRefusingEveryChallengeAnswerFailsTheTransfer)
{
    ASSERT_NO_FATAL_FAILURE(startAssigned());
    network_->setAnswering(false);
    network_->frames().clear();
    testing_support::LogCapture log;
    std::unique_ptr<QIODevice> device = readDevice(pattern(10));
    ASSERT_TRUE(controller_->writeBlock(device, nodeOf(1), 48, 0, heard_.callback()));
    for (int i = 0; i <= BlockTransferHandler::MaximumChallenges; ++i) {
        const std::optional<SentFrame> request = nextRequest();
        ASSERT_TRUE(request) << i;
        QByteArray frame(20, '\0');
        frame[0] = 1;
        frame[1] = 0x46;
        frame[3] = 20;
        frame[4] = request->payload[4];
        frame[7] = 48;
        frame[11] = char(127);
        frame[15] = char(i + 1); // the challenge
        ASSERT_TRUE(network_->send(0, {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x01}, frame));
        network_->pump(20);
    }
    ASSERT_TRUE(network_->waitUntil([&] { return !heard_.results.empty(); }));
    EXPECT_EQ(heard_.results[0].status, TransactionResult::Failed);
    EXPECT_EQ(blockFrames().size(), 0u); // every request was taken by nextRequest
    EXPECT_TRUE(log.contains("failed: the card refused the challenge answer"));
}

TEST_F(PanelBlocks, BlockSeventeenStartsAtHalfWay)
{
    ASSERT_NO_FATAL_FAILURE(startAssigned());
    network_->setAnswering(false);
    std::unique_ptr<QIODevice> device = readDevice(pattern(10));
    ASSERT_TRUE(controller_->writeBlock(device, nodeOf(1), 17, 0));
    EXPECT_EQ(progress(), 0x1132);
}

TEST_F(PanelBlocks, AReplyShorterThanItsHeaderFailsTheRead)
{
    ASSERT_NO_FATAL_FAILURE(startAssigned());
    network_->setAnswering(false);
    network_->frames().clear();
    QByteArray sink;
    auto buffer = std::make_unique<QBuffer>(&sink);
    buffer->open(QIODevice::WriteOnly);
    std::unique_ptr<QIODevice> device = std::move(buffer);
    ASSERT_TRUE(controller_->readBlock(device, 1640, nodeOf(1), 49, heard_.callback()));
    const std::optional<SentFrame> request = nextRequest();
    ASSERT_TRUE(request);
    QByteArray frame(14, '\0');
    frame[0] = 1;
    frame[1] = 0x46;
    frame[3] = 14; // shorter than the 20-byte header
    frame[4] = request->payload[4];
    frame[7] = 49;
    frame[11] = 100;
    ASSERT_TRUE(network_->send(0, {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x01}, frame));
    ASSERT_TRUE(network_->waitUntil([&] { return !heard_.results.empty(); }));
    EXPECT_EQ(heard_.results[0].status, TransactionResult::Failed);
    EXPECT_TRUE(sink.isEmpty());
}

// An unassigned, guarded card of version 3: the transfer assigns it, answers its challenge, reads
// the 1640 bytes in two chunks and releases the card again.
TEST_F(PanelBlocks, AGuardedUnassignedCardIsAssignedChallengedReadAndReleased)
{
    project_->addTemplate(PanelKey);
    SimulatedCard card = testCard(1, 3, 0, PanelKey);
    const QByteArray stored = pattern(1640, 3);
    card.blocks[0][49] = stored;
    card.guarded = true;
    card.challenge = 0xC1C2C3C4;
    ASSERT_NO_FATAL_FAILURE(startWall({card}));
    ASSERT_TRUE(waitForPanels(1));
    network_->pump(100);
    network_->frames().clear();
    testing_support::LogCapture log;

    QByteArray sink;
    auto buffer = std::make_unique<QBuffer>(&sink);
    buffer->open(QIODevice::WriteOnly);
    std::unique_ptr<QIODevice> device = std::move(buffer);
    ASSERT_TRUE(controller_->readBlock(device, 1640, nodeOf(1), 49, heard_.callback()));
    EXPECT_EQ(quint32(state(nodeOf(1))->assignment), PanelController::BlockTransferAssignment);
    ASSERT_TRUE(network_->waitUntil([&] { return !heard_.results.empty(); }));
    EXPECT_EQ(heard_.results[0].status, TransactionResult::Done);
    EXPECT_EQ(sink, stored);
    EXPECT_TRUE(log.contains("Block read complete"));

    // Assignment first, nothing of type 6 before the card confirmed.
    const std::vector<SentFrame> &frames = network_->frames();
    const auto firstBlock = std::find_if(frames.begin(), frames.end(), isBlockFrame);
    const auto firstAssign = std::find_if(frames.begin(), frames.end(), [](const SentFrame &f) {
        return isFrameType(f, 4) && quint8(f.payload[4]) == 0x17;
    });
    ASSERT_NE(firstAssign, frames.end());
    EXPECT_LT(firstAssign, firstBlock);

    const std::vector<SentFrame> requests = blockFrames();
    ASSERT_EQ(requests.size(), 3u); // challenged, answered, the second chunk
    const quint32 answer = panelChallengeAnswer({0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x01}, 49, 0xC1C2C3C4);
    EXPECT_EQ(big32(requests[0].payload, 12), 0u);
    EXPECT_NE(requests[0].payload[4], requests[1].payload[4]);
    const quint32 expected[][3] = {{0, 0, 1024}, {answer, 0, 1024}, {answer, 1024, 616}};
    for (size_t i = 0; i < requests.size(); ++i) {
        EXPECT_EQ(lengthOf(requests[i].payload), 24);
        EXPECT_EQ(big32(requests[i].payload, 12), expected[i][0]) << i;
        EXPECT_EQ(big32(requests[i].payload, 16), expected[i][1]) << i;
        EXPECT_EQ(big32(requests[i].payload, 20), expected[i][2]) << i;
    }
    // The queue ran empty: released.
    ASSERT_TRUE(network_->waitUntil([&] { return !simulator().state(0).assigned; }));
    EXPECT_EQ(state(nodeOf(1))->assignment, 0);
    const SentFrame &last = frames.back();
    EXPECT_TRUE(isFrameType(last, 4));
    EXPECT_EQ(quint8(last.payload[4]), 0);
}

// A hold taken while the transfer's own assignment runs outlives the transfer.
TEST_F(PanelBlocks, AHoldTakenDuringATransferKeepsTheCardAssigned)
{
    project_->addTemplate(PanelKey);
    SimulatedCard card = testCard(1, 4, 0, PanelKey);
    card.blocks[0][49] = pattern(1640);
    ASSERT_NO_FATAL_FAILURE(startWall({card}));
    ASSERT_TRUE(waitForPanels(1));
    network_->pump(100);
    simulator().faults(0).delayMs = 100;
    QByteArray sink;
    auto buffer = std::make_unique<QBuffer>(&sink);
    buffer->open(QIODevice::WriteOnly);
    std::unique_ptr<QIODevice> device = std::move(buffer);
    ASSERT_TRUE(controller_->readBlock(device, 1640, nodeOf(1), 49, heard_.callback()));
    ASSERT_TRUE(network_->waitUntil([&] { return simulator().state(0).assigned; }));
    controller_->connectToPanel(nodeOf(1), true);
    EXPECT_EQ(quint32(state(nodeOf(1))->assignment), 0xC0000000u);
    ASSERT_TRUE(network_->waitUntil([&] { return !heard_.results.empty(); }));
    EXPECT_EQ(heard_.results[0].status, TransactionResult::Done);
    network_->pump(200);
    EXPECT_EQ(quint32(state(nodeOf(1))->assignment), 0x40000000u);
    EXPECT_TRUE(simulator().state(0).assigned);
    controller_->connectToPanel(nodeOf(1), false);
    ASSERT_TRUE(network_->waitUntil([&] { return !simulator().state(0).assigned; }));
    EXPECT_EQ(state(nodeOf(1))->assignment, 0);
}

TEST_F(PanelBlocks, AVersionTwoCardGetsTheShortLayout)
{
    project_->addTemplate(PanelKey);
    SimulatedCard card = testCard(1, 2, 0, PanelKey);
    const QByteArray stored = pattern(1500, 5);
    card.blocks[0][49] = stored;
    ASSERT_NO_FATAL_FAILURE(startWall({card}));
    ASSERT_TRUE(waitForPanels(1));
    network_->pump(100);
    network_->frames().clear();
    QByteArray sink;
    auto buffer = std::make_unique<QBuffer>(&sink);
    buffer->open(QIODevice::WriteOnly);
    std::unique_ptr<QIODevice> device = std::move(buffer);
    ASSERT_TRUE(controller_->readBlock(device, 1500, nodeOf(1), 49, heard_.callback()));
    ASSERT_TRUE(network_->waitUntil([&] { return !heard_.results.empty(); }));
    EXPECT_EQ(heard_.results[0].status, TransactionResult::Done);
    EXPECT_EQ(sink, stored);
    const std::vector<SentFrame> requests = blockFrames();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(quint8(requests[1].payload[1]), 0x26);
    EXPECT_EQ(lengthOf(requests[1].payload), 21);
    EXPECT_EQ(big32(requests[1].payload, 13), 1024u);
    EXPECT_EQ(big32(requests[1].payload, 17), 476u);
}

TEST_F(PanelBlocks, QueuedTransfersRunOneAfterAnother)
{
    ASSERT_NO_FATAL_FAILURE(startAssigned());
    network_->frames().clear();
    const QByteArray first = pattern(3000, 1);
    const QByteArray second = pattern(500, 2);
    std::unique_ptr<QIODevice> device = readDevice(first);
    ASSERT_TRUE(controller_->writeBlock(device, nodeOf(1), 48, 0, heard_.callback()));
    device = readDevice(second);
    ASSERT_TRUE(controller_->writeBlock(device, nodeOf(1), 208, 0, heard_.callback()));
    EXPECT_EQ(controller_->queuedBlockTransfers(nodeOf(1)), 2u);
    ASSERT_TRUE(network_->waitUntil([&] { return heard_.results.size() == 2; }));
    EXPECT_EQ(heard_.results[0].item, 48u);
    EXPECT_EQ(heard_.results[1].item, 208u);
    EXPECT_EQ(simulator().card(0).blocks[0][48], first);
    EXPECT_EQ(simulator().card(0).blocks[0][208], second);
    // Every request of block 48 went out before the first of block 208.
    const std::vector<SentFrame> requests = blockFrames();
    const auto firstOfSecond =
        std::find_if(requests.begin(), requests.end(), [](const SentFrame &f) { return quint8(f.payload[7]) == 208; });
    EXPECT_TRUE(
        std::all_of(firstOfSecond, requests.end(), [](const SentFrame &f) { return quint8(f.payload[7]) == 208; }));
    // The card stays assigned: its fixture holds it.
    network_->pump(100);
    EXPECT_TRUE(simulator().state(0).assigned);
}

TEST_F(PanelBlocks, ACardThatNeverConfirmsFailsTheTransferAfterTheBound)
{
    project_->addTemplate(PanelKey);
    intervals_.assignmentWaitMs = 300;
    ASSERT_NO_FATAL_FAILURE(startWall({testCard(1, 4, 0, PanelKey)}));
    ASSERT_TRUE(waitForPanels(1));
    simulator().faults(0).neverConfirm = true;
    std::unique_ptr<QIODevice> device = readDevice(pattern(100));
    ASSERT_TRUE(controller_->writeBlock(device, nodeOf(1), 48, 0, heard_.callback()));
    ASSERT_TRUE(network_->waitUntil([&] { return !heard_.results.empty(); }, 30000));
    EXPECT_EQ(heard_.results[0].status, TransactionResult::TimedOut);
    EXPECT_EQ(progress(), 0x3080);
    EXPECT_EQ(controller_->queuedBlockTransfers(nodeOf(1)), 0u);
    EXPECT_EQ(state(nodeOf(1))->assignment, 0);
    EXPECT_TRUE(blockFrames().empty());
}

TEST_F(PanelBlocks, UnknownNodesQueueNothingAndKeepTheDevice)
{
    ASSERT_NO_FATAL_FAILURE(startAssigned());
    std::unique_ptr<QIODevice> device = readDevice(pattern(10));
    EXPECT_FALSE(controller_->writeBlock(device, nodeOf(9), 48, 0));
    EXPECT_TRUE(device);
    EXPECT_FALSE(controller_->readBlock(device, 10, nodeOf(9), 49));
    EXPECT_TRUE(device);
}

// Three reloads: the group is rebooted once, after the last has ended, whatever their order.
TEST_F(PanelBlocks, FirmwareReloadsAreHandedOverAsOneGroup)
{
    project_->addTemplate(PanelKey);
    const QByteArray image = pattern(2100, 9);
    firmware_.images[PanelKey] = image;
    std::vector<SimulatedCard> cards{testCard(1, 4, 0, PanelKey), testCard(2, 4, 0, PanelKey),
                                     testCard(3, 4, 1, PanelKey)};
    cards[1].busyReplies = 3; // slower
    ASSERT_NO_FATAL_FAILURE(startWall(cards));
    ASSERT_TRUE(waitForPanels(3));
    network_->pump(100);
    network_->frames().clear();
    PanelController::IdSet ids;
    for (quint8 last = 1; last <= 3; ++last)
        ids.set(size_t(state(nodeOf(last))->panelId));
    controller_->reloadFirmware(ids);
    for (quint8 last = 1; last <= 3; ++last)
        EXPECT_EQ(controller_->queuedBlockTransfers(nodeOf(last)), 1u);

    const auto isReboot = [](const SentFrame &f) {
        return isParameterFrame(f, 2) && quint8(f.payload[8]) == 0x7F && quint8(f.payload[9]) == 0xFF;
    };
    // Requests of one reboot (resends included) share their transaction number.
    const auto reboots = [&] {
        std::set<std::pair<quint8, quint8>> seen;
        for (const SentFrame &frame : network_->frames())
            if (isReboot(frame))
                seen.insert({frame.destination[5], quint8(frame.payload[4])});
        return seen;
    };
    ASSERT_TRUE(network_->waitUntil([&] { return reboots().size() == 3; }, 5000));
    for (size_t card = 0; card < 3; ++card)
        EXPECT_EQ(simulator().card(card).blocks[0][0], image) << card;
    network_->pump(200);
    EXPECT_EQ(reboots().size(), 3u);
    const std::vector<SentFrame> &frames = network_->frames();
    // The last block frame came before the first reboot.
    const auto firstReboot = std::find_if(frames.begin(), frames.end(), isReboot);
    EXPECT_TRUE(std::none_of(firstReboot, frames.end(), isBlockFrame));
}

// A reload whose node goes away leaves the group; the group is handed over once the others end.
TEST_F(PanelBlocks, AReloadOfARemovedNodeLeavesTheGroup)
{
    intervals_.onlineCheckMs = 150;
    project_->addTemplate(PanelKey);
    firmware_.images[PanelKey] = pattern(5000, 4);
    ASSERT_NO_FATAL_FAILURE(startWall({testCard(1, 4, 0, PanelKey), testCard(2, 4, 0, PanelKey)}));
    ASSERT_TRUE(waitForPanels(2));
    network_->pump(100);
    simulator().faults(1).delayMs = 100; // slow enough to be removed mid-transfer
    PanelController::IdSet ids;
    ids.set(size_t(state(nodeOf(1))->panelId));
    ids.set(size_t(state(nodeOf(2))->panelId));
    const qint32 goneId = state(nodeOf(2))->panelId;
    controller_->reloadFirmware(ids);
    network_->pump(150);
    simulator().silence(1, 1000);
    const auto isRebootOf = [](quint8 last) {
        return [last](const SentFrame &f) {
            return isParameterFrame(f, 2) && f.destination[5] == last && quint8(f.payload[8]) == 0x7F &&
                quint8(f.payload[9]) == 0xFF;
        };
    };
    ASSERT_TRUE(network_->waitUntil(
        [&] { return std::any_of(network_->frames().begin(), network_->frames().end(), isRebootOf(1)); }, 5000));
    EXPECT_FALSE(state(nodeOf(2)));
    EXPECT_EQ(simulator().card(0).blocks[0][0], firmware_.images[PanelKey]);
    // The removed node's running transfer ended as done.
    EXPECT_EQ(controller_->blockProgress().at(size_t(goneId)), 0xFFFF);
}

} // namespace blocks_test
