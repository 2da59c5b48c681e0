// Block reads per node and the spectral parameter reads per batch hash, on simulated cards: one
// read per batch, the next panel after a failure, panels without a hash, queues per node, the
// value scalings and a node removed during its read.

#include "panel_comms/BlockReadManager.h"
#include "panel_comms/tests/PanelTestSystem.h"

#include <QBuffer>

namespace spectral_test {

using namespace panel_test;

// The template added under this key takes its name from the product id, which is why the filed
// entry is expected to be called Panel 7.
const FixTemplateKey PanelKey(0x07, 0x01, 0x0ca1);
constexpr quint32 Hash = 0xAABBCCDD;

// Stores the lowest byte first. The cast to unsigned keeps the shift well defined for negative
// values: -8388608 is 0xFF800000 and lands as 00 00 80 FF.
void putLittle32(QByteArray &bytes, int at, qint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char(quint32(value) >> (8 * i));
}

// Gains 1.0, 0.5 and -1.0; coefficients 1.0, 0 and 0.5; RGBF coefficients 1.0, 0, 0, 0; spectrum
// c sample i = (i + c) % 256.
QByteArray spectralBlock()
{
    // 40 bytes of numbers and four spectra of 400 samples make 1640. Words that are not written
    // below stay zero, such as the second coefficient at offset 16.
    QByteArray bytes(1640, '\0');
    putLittle32(bytes, 0, 8388608);
    putLittle32(bytes, 4, 4194304);
    putLittle32(bytes, 8, -8388608);
    // The largest coefficient is 2^27 - 1, unlike the gains, whose 1.0 is 2^23. Half of it cannot
    // be stored exactly, so 67108864 reads back slightly above 0.5.
    putLittle32(bytes, 12, 134217727);
    putLittle32(bytes, 20, 67108864);
    putLittle32(bytes, 24, 134217727);
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < 400; ++i)
            bytes[40 + 400 * c + i] = char((i + c) % 256);
    return bytes;
}

TEST(SpectralBlock, ValuesAreScaledAsTheCardsStoreThem)
{
    const std::optional<Veridel::RgbfPanelParams> params = BlockReadUtils::parseVeridelBlock(spectralBlock());
    ASSERT_TRUE(params);
    EXPECT_EQ(params->startWavelength, 380.0);
    EXPECT_EQ(params->wavelengthStep, 1.0);
    EXPECT_EQ(params->rgbGains, (std::array<double, 3>{1.0, 0.5, -1.0}));
    EXPECT_DOUBLE_EQ(params->rgbCoefficients[0], 1.0);
    EXPECT_DOUBLE_EQ(params->rgbCoefficients[2], 67108864.0 / 134217727.0);
    EXPECT_DOUBLE_EQ(params->rgbfCoefficients[0], 1.0);
    for (int c = 0; c < 4; ++c) {
        ASSERT_EQ(params->spectra[size_t(c)].size(), 400u);
        // Sample 255 - c of spectrum c holds (255 - c + c) % 256 = 255, so each spectrum is
        // checked at its own offset, and a byte read as signed would show as -1.
        EXPECT_EQ(params->spectra[size_t(c)][255 - size_t(c)], 255.0);
    }
    // A block one byte short has to be refused as a whole, not parsed in part.
    EXPECT_FALSE(BlockReadUtils::parseVeridelBlock(spectralBlock().left(1639)));
}

class PanelSpectralReads : public PanelSystem
{
protected:
    // Cards 1..count, alternately on the two ports, each with the batch hash; the listed ones hold
    // the spectral block.
    void startCards(int count, const std::set<int> &holding, quint32 hash = Hash)
    {
        project_->addTemplate(PanelKey);
        std::vector<SimulatedCard> cards;
        for (int last = 1; last <= count; ++last) {
            SimulatedCard card = testCard(quint8(last), 4, (last - 1) % 2, PanelKey);
            QByteArray value(4, '\0');
            // The hash travels with its highest byte first, the opposite of the block's numbers:
            // 0xAABBCCDD becomes AA BB CC DD.
            for (int i = 0; i < 4; ++i)
                value[i] = char(hash >> (24 - 8 * i));
            card.parameters[0][{1222, 0}] = value;
            if (holding.count(last))
                card.blocks[0][49] = spectralBlock();
            cards.push_back(card);
        }
        // A fatal failure only leaves the function it happens in, so this helper checks startWall
        // and every test in turn wraps startCards.
        ASSERT_NO_FATAL_FAILURE(startWall(cards));
        ASSERT_TRUE(waitForPanels(size_t(count)));
        network_->pump(100);
        reads_ = std::make_shared<BlockTransactionManager>(controller_.get());
        manager_ = std::make_unique<ParallelVeridelBlockReadManager>(reads_);
        manager_->setTemplateLookup(project_->lookup());
        // Discovery traffic is dropped here, so that readCards counts only what the test itself
        // sets off.
        network_->frames().clear();
    }
    // The panel must already be committed, since the pointer is dereferenced unchecked; startCards
    // waits for that.
    void refresh(int last) { manager_->refresh(*project_->panelOf(nodeOf(quint8(last)))); }
    // The cards (last MAC byte) that were sent spectral block reads.
    std::multiset<int> readCards()
    {
        std::multiset<int> cards;
        // Only requests for block 49 with zero in bytes 16 to 19 count, so the later requests of a
        // long read are left out. The multiset keeps repeats, so a card read twice shows twice.
        for (const SentFrame &frame : network_->frames())
            if (isFrameType(frame, 6) && quint8(frame.payload[7]) == 49 && big32At(frame.payload, 16) == 0)
                cards.insert(frame.destination[5]);
        return cards;
    }
    static quint32 big32At(const QByteArray &bytes, int at)
    {
        return quint32(quint8(bytes[at])) << 24 | quint32(quint8(bytes[at + 1])) << 16 |
            quint32(quint8(bytes[at + 2])) << 8 | quint8(bytes[at + 3]);
    }

    std::shared_ptr<BlockTransactionManager> reads_;
    std::unique_ptr<ParallelVeridelBlockReadManager> manager_;
};

TEST_F(PanelSpectralReads, TenPanelsOfOneBatchAreReadOnce)
{
    ASSERT_NO_FATAL_FAILURE(startCards(10, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    for (int last = 1; last <= 10; ++last)
        refresh(last);
    ASSERT_TRUE(network_->waitUntil([&] { return project_->spectralEntry(Hash) != nullptr; }));
    const SpectralPreviewPanelInfo *entry = project_->spectralEntry(Hash);
    EXPECT_EQ(entry->name, QStringLiteral("Panel 7"));
    EXPECT_EQ(entry->batchHash, Hash);
    EXPECT_EQ(entry->params.rgbGains[0], 1.0);
    EXPECT_EQ(entry->params.spectra[0][255], 255.0);
    EXPECT_TRUE(manager_->waiting(Hash).empty());
    // Later changes find the batch filed.
    for (int last = 1; last <= 10; ++last)
        refresh(last);
    // Nothing is expected to happen, so the test can only give a wrong second read time to show
    // up.
    network_->pump(200);
    EXPECT_EQ(readCards(), (std::multiset<int>{1}));
}

TEST_F(PanelSpectralReads, AFailedReadMovesOnToTheNextPanel)
{
    ASSERT_NO_FATAL_FAILURE(startCards(3, {3}));
    // A panel the controller does not know is refused at once and counts as failed.
    Panel stranger(nodeOf(99), PanelKey);
    // The stranger carries the same hash as the cards, which puts it first in line for their
    // batch; its failure must not hold them up.
    stranger.parameters[ParallelVeridelBlockReadManager::BatchHashPid] = {0, QByteArray::fromHex("aabbccdd")};
    manager_->refresh(stranger);
    for (int last = 1; last <= 3; ++last)
        refresh(last);
    ASSERT_TRUE(network_->waitUntil([&] { return project_->spectralEntry(Hash) != nullptr; }));
    // Cards 1 and 2 lack the block and fail, card 3 delivers it. Each was asked exactly once.
    EXPECT_EQ(readCards(), (std::multiset<int>{1, 2, 3}));
}

TEST_F(PanelSpectralReads, WhenEveryPanelFailsTheNextChangeStartsAgain)
{
    ASSERT_NO_FATAL_FAILURE(startCards(2, {}));
    refresh(1);
    refresh(2);
    ASSERT_TRUE(network_->waitUntil([&] { return readCards().size() == 2; }));
    // Both requests being out does not mean both have failed; the batch can start again only once
    // nobody waits for it.
    ASSERT_TRUE(network_->waitUntil([&] { return manager_->waiting(Hash).empty(); }));
    EXPECT_EQ(reads_->queued(nodeOf(2)), 0u);
    network_->frames().clear();
    refresh(2);
    ASSERT_TRUE(network_->waitUntil([&] { return readCards().size() == 1; }));
    EXPECT_EQ(readCards(), (std::multiset<int>{2}));
}

// Covers both forms of a missing hash: a parameter that is present but zero, and a panel that has
// no such parameter.
TEST_F(PanelSpectralReads, PanelsWithoutABatchHashAreNeverRead)
{
    ASSERT_NO_FATAL_FAILURE(startCards(1, {1}, 0));
    refresh(1);
    Panel without(nodeOf(1), PanelKey);
    manager_->refresh(without);
    network_->pump(200);
    EXPECT_TRUE(readCards().empty());
    EXPECT_TRUE(manager_->waiting(0).empty());
}

TEST_F(PanelSpectralReads, ANodeReadsInOrderAndNodesReadInParallel)
{
    ASSERT_NO_FATAL_FAILURE(startCards(2, {1, 2}));
    simulator().card(0).blocks[0][48] = QByteArray(300, 'x');
    // The delay is well above the 60 ms pumped below, so seeing both cards' requests by then
    // proves that node 2 did not wait for node 1.
    simulator().faults(0).delayMs = 150;
    simulator().faults(1).delayMs = 150;
    std::vector<std::string> order;
    const auto params = [&](quint32 block, quint32 size, const std::string &name) {
        BlockReadParams p;
        p.blockId = block;
        p.size = size;
        // The name is captured by value because the callback runs long after this lambda has
        // returned; order is captured by reference and outlives the wait for all three results.
        p.onData = [&order, name](const QByteArray &) { order.push_back(name); };
        p.onError = [&order, name] { order.push_back(name + " failed"); };
        return p;
    };
    reads_->queueTransaction(nodeOf(1), params(49, 1640, "1/49"));
    reads_->queueTransaction(nodeOf(1), params(48, 300, "1/48"));
    reads_->queueTransaction(nodeOf(2), params(49, 1640, "2/49"));
    EXPECT_EQ(reads_->queued(nodeOf(1)), 2u);
    // Both nodes' first requests are out before either card has answered.
    network_->pump(60);
    EXPECT_EQ(readCards(), (std::multiset<int>{1, 2}));
    ASSERT_TRUE(network_->waitUntil([&] { return order.size() == 3; }, 30000));
    // Had the first read failed, it would be listed as "1/49 failed", find would give end() and
    // the comparison would not hold.
    EXPECT_LT(std::find(order.begin(), order.end(), "1/49"), std::find(order.begin(), order.end(), "1/48"));
    EXPECT_EQ(std::count(order.begin(), order.end(), "2/49"), 1);
}

TEST_F(PanelSpectralReads, ANodeRemovedDuringItsReadCountsAsFailed)
{
    intervals_.onlineCheckMs = 150;
    ASSERT_NO_FATAL_FAILURE(startCards(2, {1, 2}));
    // Simulator indices start at 0, so this silences the card whose MAC ends in 1, the one asked
    // first.
    simulator().silence(0, 1000);
    refresh(1);
    refresh(2);
    ASSERT_TRUE(network_->waitUntil([&] { return !controller_->nodeState(nodeOf(1)); }, 3000));
    ASSERT_TRUE(network_->waitUntil([&] { return project_->spectralEntry(Hash) != nullptr; }, 30000));
    EXPECT_EQ(readCards().count(2), 1u);
}

TEST_F(PanelSpectralReads, ReadsEndingAfterTheirManagersAreDroppedQuietly)
{
    ASSERT_NO_FATAL_FAILURE(startCards(1, {1}));
    simulator().faults(0).delayMs = 100;
    refresh(1);
    manager_.reset();
    reads_.reset();
    // The controller still holds the transfer after both managers are gone, so the wait lets it
    // end and its callbacks run without them.
    ASSERT_TRUE(network_->waitUntil([&] { return controller_->queuedBlockTransfers(nodeOf(1)) == 0; }));
    EXPECT_EQ(project_->spectralEntry(Hash), nullptr);
}

} // namespace spectral_test
