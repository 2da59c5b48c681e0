#include "processor_comms/SharedItemModelServer.h"

#include "processor_comms/ProjectPackets.h"

#include "CommsTestSupport.h"

#include "comm/PacketFrame.h"
#include "zentavo_session_data/ProjectLibrary.h"
#include "zentavo_session_data/tests/SessionDataTestSupport.h"

#include "testing/Files.h"

#include <QStandardItemModel>
#include <QStringListModel>

#include <gtest/gtest.h>

namespace {

using namespace comms_test;
using Row = SharedItemModelEditPacket::Row;

// The client's copy of a mirrored model, changed by the edits as a client applies them.
struct Mirror
{
    // False for an edit that does not fit the copy.
    bool apply(const SharedItemModelEditPacket &edit)
    {
        switch (edit.kind) {
        case SharedItemModelEditPacket::ModelReset:
            rows = edit.rows;
            return true;
        case SharedItemModelEditPacket::RowsInserted:
            if (edit.firstRow < 0 || std::size_t(edit.firstRow) > rows.size())
                return false;
            rows.insert(rows.begin() + edit.firstRow, edit.rows.begin(), edit.rows.end());
            return true;
        case SharedItemModelEditPacket::RowsRemoved:
            if (edit.firstRow < 0 || std::size_t(edit.firstRow) + edit.removedCount > rows.size())
                return false;
            rows.erase(rows.begin() + edit.firstRow, rows.begin() + edit.firstRow + edit.removedCount);
            return true;
        default:
            return false;
        }
    }

    std::vector<Row> rows;
};

// The model's rows as the server sends them, for comparison with a mirror.
std::vector<Row> rowsOf(const QAbstractItemModel &model, const std::vector<int32_t> &roles)
{
    std::vector<Row> rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        Row cells(std::size_t(model.columnCount()));
        for (int column = 0; column < model.columnCount(); ++column) {
            for (const int32_t role : roles)
                cells[std::size_t(column)].insert(quint32(role), model.index(row, column).data(role));
        }
        rows.push_back(cells);
    }
    return rows;
}

class SharedItemModelServerTest : public ::testing::Test
{
protected:
    SharedItemModelServerTest() : comms(&delegate) { delegate.comms = &comms; }

    std::unique_ptr<TestClient> connectPeer()
    {
        SocketId id = -1;
        auto client = listener.connect(comms, &id);
        client->send(ConnectRequestPacket());
        EXPECT_TRUE(waitUntil([&] { return comms.connectedPeer() == id; }));
        return client;
    }

    // Applies every edit that arrives within the time; the number applied.
    int receiveEdits(TestClient &client, Mirror &mirror, std::vector<SharedItemModelEditPacket> *edits = nullptr,
                     int timeoutMs = 300)
    {
        int applied = 0;
        const uint64_t endMs = monotonicMs() + uint64_t(timeoutMs);
        while (monotonicMs() < endMs) {
            std::unique_ptr<ProcessorCommsPacket> packet = client.receive(int(endMs - monotonicMs()));
            if (!packet)
                break;
            // The peer answers the unit's heartbeats, or it is dropped.
            if (packet->type() == HeartbeatRequestPacket::PacketType)
                client.send(HeartbeatResponsePacket());
            if (packet->type() != SharedItemModelEditPacket::PacketType)
                continue;
            const auto &edit = static_cast<const SharedItemModelEditPacket &>(*packet);
            EXPECT_TRUE(mirror.apply(edit));
            EXPECT_LE(packetToByteArray(edit).size(), Comm::PacketFrame::HeaderBytes + 0xFFFF);
            if (edits)
                edits->push_back(edit);
            ++applied;
        }
        return applied;
    }

    RecordingDelegate delegate;
    ProcessorComms comms;
    TestListener listener;
};

TEST_F(SharedItemModelServerTest, WithoutAPeerNothingIsSentAndALaterResetBringsTheRows)
{
    QStringListModel model(QStringList{"a", "b"});
    SharedItemModelServer server(&model, 1);
    SocketId id = -1;
    auto client = listener.connect(comms, &id);
    model.insertRows(2, 1);
    model.setData(model.index(2), "c");
    Mirror mirror;
    EXPECT_EQ(receiveEdits(*client, mirror), 0) << "a connection that is not the peer gets nothing";

    client->send(ConnectRequestPacket());
    ASSERT_TRUE(waitUntil([&] { return comms.connectedPeer() == id; }));
    EXPECT_EQ(receiveEdits(*client, mirror), 0) << "nothing was kept for later";
    server.sendModelReset();
    std::vector<SharedItemModelEditPacket> edits;
    EXPECT_EQ(receiveEdits(*client, mirror, &edits), 1);
    EXPECT_EQ(edits[0].modelId, 1);
    EXPECT_EQ(mirror.rows, rowsOf(model, {Qt::DisplayRole}));
}

TEST_F(SharedItemModelServerTest, EveryChangeIsMirroredAndARemovalCarriesNoRows)
{
    QStringList names;
    for (int i = 0; i < 10; ++i)
        names << QString("row %1").arg(i);
    QStringListModel model(names);
    SharedItemModelServer server(&model, {Qt::DisplayRole, Qt::EditRole, Qt::DisplayRole}, 0x105);
    auto client = connectPeer();
    Mirror mirror;
    server.sendModelReset();
    ASSERT_EQ(receiveEdits(*client, mirror), 1);

    std::vector<SharedItemModelEditPacket> edits;
    model.removeRows(3, 3);
    ASSERT_EQ(receiveEdits(*client, mirror, &edits), 1);
    EXPECT_EQ(edits[0].modelId, 0x05) << "the low 8 bits of the id";
    EXPECT_EQ(edits[0].kind, SharedItemModelEditPacket::RowsRemoved);
    EXPECT_EQ(edits[0].firstRow, 3);
    EXPECT_EQ(edits[0].removedCount, 3u);
    EXPECT_TRUE(edits[0].rows.empty());
    EXPECT_EQ(mirror.rows, rowsOf(model, {Qt::DisplayRole, Qt::EditRole}));

    // insertRows reports the rows before setData fills them: the mirror sees them empty until a
    // reset, as the client would.
    model.setStringList(QStringList{"x", "y"});
    edits.clear();
    ASSERT_EQ(receiveEdits(*client, mirror, &edits), 1);
    EXPECT_EQ(edits[0].kind, SharedItemModelEditPacket::ModelReset);
    EXPECT_EQ(mirror.rows, rowsOf(model, {Qt::DisplayRole, Qt::EditRole}));
}

TEST_F(SharedItemModelServerTest, AnEmptyModelIsAResetOfSixBytes)
{
    QStringListModel model;
    SharedItemModelServer server(&model, 0);
    auto client = connectPeer();
    Mirror mirror{{Row(1)}};
    std::vector<SharedItemModelEditPacket> edits;
    server.sendModelReset();
    ASSERT_EQ(receiveEdits(*client, mirror, &edits), 1);
    EXPECT_EQ(packetToByteArray(edits[0]).size(), Comm::PacketFrame::HeaderBytes + 6);
    EXPECT_TRUE(mirror.rows.empty());
}

TEST_F(SharedItemModelServerTest, TwoColumnsSendTwoCellsWithTheDisplayRoleOnly)
{
    QStandardItemModel model(0, 2);
    model.appendRow({new QStandardItem("a.fw"), new QStandardItem("3.0 RC1")});
    model.item(0, 0)->setData("/mnt/firmware/a.fw", Qt::UserRole + 1);
    SharedItemModelServer server(&model, 1);
    auto client = connectPeer();
    Mirror mirror;
    server.sendModelReset();
    ASSERT_EQ(receiveEdits(*client, mirror), 1);
    ASSERT_EQ(mirror.rows.size(), 1u);
    ASSERT_EQ(mirror.rows[0].size(), 2u);
    EXPECT_EQ(mirror.rows[0][0], (SharedItemModelEditPacket::Cell{{0, QVariant("a.fw")}}));
    EXPECT_EQ(mirror.rows[0][1], (SharedItemModelEditPacket::Cell{{0, QVariant("3.0 RC1")}}));

    model.appendRow({new QStandardItem("b.fw"), new QStandardItem("3.1")});
    ASSERT_EQ(receiveEdits(*client, mirror), 1);
    EXPECT_EQ(mirror.rows, rowsOf(model, {Qt::DisplayRole}));
}

// A few hundred projects already exceed one packet: the reset goes as a reset with the rows
// that fit and insertions of the rest.
TEST_F(SharedItemModelServerTest, AResetOfTwoThousandProjectsIsSplitIntoPacketsThatFit)
{
    session_data_testing::UnitRoot root;
    ASSERT_TRUE(root.isValid());
    for (int i = 0; i < 2000; ++i) {
        ASSERT_TRUE(
            testing_support::writeFileBytes(root.path(QString("/mnt/projects/Show %1 of the season.zvb").arg(i))));
    }
    ProjectLibrary::create();
    ProjectLibrary &library = *ProjectLibrary::instance();
    const std::vector<int32_t> roles{ProjectLibrary::NameRole, ProjectLibrary::ModifiedRole};
    SharedItemModelServer server(&library, roles, 0);
    auto client = connectPeer();
    Mirror mirror;
    std::vector<SharedItemModelEditPacket> edits;
    server.sendModelReset();
    receiveEdits(*client, mirror, &edits, 2000);
    ASSERT_GE(edits.size(), 3u);
    EXPECT_EQ(edits[0].kind, SharedItemModelEditPacket::ModelReset);
    int next = int(edits[0].rows.size());
    for (std::size_t i = 1; i < edits.size(); ++i) {
        EXPECT_EQ(edits[i].kind, SharedItemModelEditPacket::RowsInserted);
        EXPECT_EQ(edits[i].firstRow, next);
        next += int(edits[i].rows.size());
    }
    EXPECT_EQ(next, 2000);
    EXPECT_EQ(mirror.rows, rowsOf(library, roles));

    // A deletion through the library reaches the mirror as one removal.
    ASSERT_TRUE(library.removeFile("Show 1 of the season.zvb"));
    edits.clear();
    ASSERT_EQ(receiveEdits(*client, mirror, &edits), 1);
    EXPECT_EQ(edits[0].kind, SharedItemModelEditPacket::RowsRemoved);
    EXPECT_EQ(mirror.rows, rowsOf(library, roles));
    ProjectLibrary::destroy();
}

} // namespace
