// Parameter replies answered by hand: values, error items and their bounded repeats, code lists,
// the length field as the end of the items, and write acknowledgements.

#include "panel_comms/tests/PanelTestSystem.h"

#include "testing/LogCapture.h"

namespace replies_test {

using namespace panel_test;
using testing_support::hexBytes;

// Plays the card by hand against a running PanelController. SetUp gets one card into the project
// and leaves the simulator's answering switched off, so the bytes of each reply are chosen by the
// test. A test starts a read or write, waits for the request frame, and answers with the
// transaction number copied from its byte 4. What the controller makes of the reply is then seen
// in two places: the callback results gathered in Results and the values held by the project's
// panel.
const FixTemplateKey PanelKey(0x01, 0x01, 0x0ca1);

// Collects results through a plain function pointer and a context pointer to itself, so the object
// must stay at its address until the transactions have ended.
struct Results
{
    std::vector<TransactionResult> seen;
    static void record(const TransactionResult *result)
    {
        static_cast<Results *>(result->context)->seen.push_back(*result);
    }
    TransactionCallback callback() { return {&Results::record, this}; }
    // Writes each result as item in hex and status, in order of arrival. An item carries the id
    // above 16 lower bits: {214,0} is 0xD6 followed by four zero digits, so success reads
    // "d60000:0".
    std::string statuses() const
    {
        std::string text;
        for (const TransactionResult &r : seen)
            text += QString::asprintf("%x:%u ", r.item, r.status).toStdString();
        return text;
    }
};

class PanelReplies : public PanelSystem
{
protected:
    // A version 4 card made a project panel by hand: announced, its initial read answered empty.
    void SetUp() override
    {
        PanelSystem::SetUp();
        // A skip or fatal failure inside the base SetUp returns from that function alone, so it
        // has to be looked for here before going on.
        if (IsSkipped() || HasFatalFailure())
            return;
        project_->addTemplate(PanelKey);
        ASSERT_NO_FATAL_FAILURE(startWall({testCard(1, 4, 0, PanelKey)}, 0));
        // Must come before the announcement, or the simulator would answer the initial read
        // itself.
        network_->setAnswering(false);
        network_->announce(0);
        const std::optional<SentFrame> read =
            network_->waitFor([](const SentFrame &f) { return isParameterFrame(f, 0); });
        ASSERT_TRUE(read);
        // A read reply without items is enough to end the initial read and turn the node into a
        // panel, with no values reported yet.
        reply(QByteArray(1, read->payload[4]), 0, 1, QByteArray());
        ASSERT_TRUE(waitForPanels(1));
    }

    // A reply of the card: operation, items (their count given or counted by the caller).
    void reply(const QByteArray &number, int itemCount, int operation, const QByteArray &items, int length = -1)
    {
        QByteArray frame(8, '\0');
        frame[0] = 1;
        frame[1] = 0x45;
        frame[4] = number[0];
        frame[5] = 0;
        frame[6] = char(operation);
        frame[7] = char(itemCount);
        frame += items;
        // Taken before the padding, so the filler is not declared as items: 18 item bytes give 26,
        // although 46 are sent. A caller may declare another length to cut items off.
        const int declared = length < 0 ? frame.size() : length;
        frame[2] = char(declared >> 8);
        frame[3] = char(declared & 0xFF);
        // 46 bytes is the smallest Ethernet payload.
        if (frame.size() < 46)
            frame.append(46 - frame.size(), '\0');
        network_->send(0, simulator().wall().cards[0].wireAddress(), frame);
    }

    // Waits for a parameter frame with operation 0, a read. It comes back empty if none is sent in
    // time, so callers assert it before touching the payload.
    std::optional<SentFrame> nextRead()
    {
        return network_->waitFor([](const SentFrame &f) { return isParameterFrame(f, 0); });
    }

    Results results_;
};

TEST_F(PanelReplies, ValuesAreStoredAndTooLongOnesRefused)
{
    ASSERT_GE(controller_->readParameters(nodeOf(1), {PID(214, 0), PID(700, 0), PID(999, 0)}, results_.callback()), 1);
    const std::optional<SentFrame> read = nextRead();
    ASSERT_TRUE(read);
    // The length byte decides how an item is taken: 02 fits {214} and is stored, 03 is too long
    // for {700} and refused, FF marks an error with its code in the next byte. Refusal and error
    // both end as status 1.
    reply(read->payload.mid(4, 1), 3, 1,
          hexBytes("00 D6 00 02 00 3C   # {214}: 60\n"
                   "02 BC 00 03 01 02 03  # {700}: three bytes for a two-byte value\n"
                   "03 E7 00 FF 02      # {999}: error 2"));
    ASSERT_TRUE(network_->waitUntil([&] { return results_.seen.size() == 3; }));
    EXPECT_EQ(results_.statuses(), "d60000:0 2bc0000:1 3e70000:1 ");
    EXPECT_EQ(project_->panelOf(nodeOf(1))->parameterValue(PID(214, 0), false).toHex(), "003c");
}

TEST_F(PanelReplies, ItemsEndAtTheLengthField)
{
    ASSERT_GE(controller_->readParameters(nodeOf(1), {PID(214, 0), PID(700, 0)}, results_.callback()), 1);
    const std::optional<SentFrame> read = nextRead();
    ASSERT_TRUE(read);
    // Five items claimed, the length field ends after the first.
    reply(read->payload.mid(4, 1), 5, 1, hexBytes("00 D6 00 02 00 3C  02 BC 00 02 00 07"), 8 + 6);
    ASSERT_TRUE(network_->waitUntil([&] { return !results_.seen.empty(); }));
    // Time for wrongly accepted further items to show up. {700} is really present in the bytes,
    // but beyond the declared 14, so it must yield neither a result nor a value.
    network_->pump(20);
    EXPECT_EQ(results_.statuses(), "d60000:0 ");
    EXPECT_EQ(project_->panelOf(nodeOf(1))->parameterValue(PID(700, 0), false).toHex(), "0000");
}

// Error 2 settles an item as failed, while error 1 means the reply had no room left, so the items
// from there on are asked again. Ids 1000-1009 are 03E8-03F1: the first four fail at once, and the
// new read holds the six from 03EC.
TEST_F(PanelReplies, AFullReplyIsAskedAgainFromTheFailedItemABoundedNumberOfTimes)
{
    std::set<PID> pids;
    for (quint16 id = 1000; id < 1010; ++id)
        pids.insert(PID(id, 0));
    ASSERT_GE(controller_->readParameters(nodeOf(1), pids, results_.callback()), 1);
    std::optional<SentFrame> read = nextRead();
    ASSERT_TRUE(read);
    // Items 0-3 fail as unknown, item 4 says the reply was full.
    reply(read->payload.mid(4, 1), 5, 1,
          hexBytes("03 E8 00 FF 02  03 E9 00 FF 02  03 EA 00 FF 02  03 EB 00 FF 02  03 EC 00 FF 01"));
    read = nextRead();
    ASSERT_TRUE(read);
    // Starts at the item count: 1 + 6 * 3 = 19 bytes.
    EXPECT_BYTES(read->payload.mid(7, 19), hexBytes("06  03 EC 00  03 ED 00  03 EE 00  03 EF 00  03 F0 00  03 F1 00"));
    // A card that answers "full" at the first item again and again gets three more tries.
    int repeats = 0;
    for (;;) {
        // Each answer carries the number of the latest read, since every repeat is a transaction
        // of its own.
        reply(read->payload.mid(4, 1), 1, 1, hexBytes("03 EC 00 FF 01"));
        // No further read within 300 ms means the controller has given up, which ends the loop.
        read = network_->waitFor([](const SentFrame &f) { return isParameterFrame(f, 0); }, 300);
        if (!read)
            break;
        ++repeats;
    }
    EXPECT_EQ(repeats, PanelController::MaximumErrorRepeats);
    // Ten results for ten ids: the six repeated items are reported once, as failed, when the tries
    // run out.
    EXPECT_EQ(results_.statuses(),
              "3e80000:1 3e90000:1 3ea0000:1 3eb0000:1 3ec0000:1 3ed0000:1 3ee0000:1 3ef0000:1 3f00000:1 3f10000:1 ");
}

TEST_F(PanelReplies, CodeListItemsReplaceTheListOfTheirRange)
{
    ASSERT_GE(controller_->readParameters(nodeOf(1), {PID(0x800, 0)}, results_.callback()), 1);
    std::optional<SentFrame> read = nextRead();
    ASSERT_TRUE(read);
    // The items bear other ids than the one asked for: 0805 and 08A0 fall into the list of 0x800,
    // while 0A00 lies outside it and is not added.
    reply(read->payload.mid(4, 1), 3, 1, hexBytes("08 05 00 01 07  08 A0 00 01 09  0A 00 00 01 01"));
    ASSERT_TRUE(network_->waitUntil([&] { return !project_->panelOf(nodeOf(1))->errorStatus[0].empty(); }));
    const std::shared_ptr<const Panel> panel = project_->panelOf(nodeOf(1));
    ASSERT_EQ(panel->errorStatus[0].size(), 2u);
    EXPECT_EQ(panel->errorStatus[0].begin()->first, PID(0x805, 0));
    EXPECT_TRUE(panel->errorStatus[1].empty());
    // Code list items are not reported to the callback.
    EXPECT_TRUE(results_.seen.empty());
}

TEST_F(PanelReplies, AcknowledgedWritesBecomeReportedValues)
{
    ASSERT_GE(controller_->writeParameters(
                  nodeOf(1), {{PID(700, 0), QByteArray::fromHex("0102")}, {PID(701, 0), QByteArray::fromHex("0304")}},
                  false, results_.callback()),
              1);
    const std::optional<SentFrame> write = network_->waitFor([](const SentFrame &f) { return isParameterFrame(f, 2); });
    ASSERT_TRUE(write);
    // Written values wait here until the card acknowledges them.
    EXPECT_EQ(project_->panelOf(nodeOf(1))->pendingValues.size(), 2u);
    // Operation 3 acknowledges a write; an item is id, instance and a result byte. 00 turns 0102
    // into the reported value of {700}, while 05 fails {701}, whose value stays 0000. Both leave
    // the pending values.
    reply(write->payload.mid(4, 1), 2, 3, hexBytes("02 BC 00 00  02 BD 00 05"));
    ASSERT_TRUE(network_->waitUntil([&] { return results_.seen.size() == 2; }));
    EXPECT_EQ(results_.statuses(), "2bc0000:0 2bd0000:1 ");
    const std::shared_ptr<const Panel> panel = project_->panelOf(nodeOf(1));
    EXPECT_TRUE(panel->pendingValues.empty());
    EXPECT_EQ(panel->parameterValue(PID(700, 0), false).toHex(), "0102");
    EXPECT_EQ(panel->parameterValue(PID(701, 0), false).toHex(), "0000");
}

TEST_F(PanelReplies, AnUnansweredWriteForgetsItsWrittenValues)
{
    ASSERT_GE(controller_->writeParameters(nodeOf(1), {{PID(700, 0), QByteArray::fromHex("0102")}}, false), 1);
    // Pending from the moment of the call. As nobody answers here, the entry can go only when the
    // controller gives the write up.
    EXPECT_EQ(project_->panelOf(nodeOf(1))->pendingValues.size(), 1u);
    ASSERT_TRUE(network_->waitUntil([&] { return project_->panelOf(nodeOf(1))->pendingValues.empty(); }, 2000));
}

} // namespace replies_test
