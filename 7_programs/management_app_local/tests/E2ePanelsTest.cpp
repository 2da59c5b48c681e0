// The whole program with panels: corvane-app on a simulated unit in a network namespace of its
// own, the demo wall's cards played by corvane-panel-sim on the far ends of scripts/panel-net.
// The cards are announced, read and become project panels; fixtures are bound to them as a client
// associating panels does, and the cards are assigned; the engine's panel descriptors for them reach
// the simulated board; a parameter written by a management client reaches the card.
#include "management_app_local/tests/E2ePanelsSupport.h"

#include "processor_comms/ConnectionPackets.h"
#include "processor_comms/PanelPackets.h"
#include "processor_comms/tests/CommsTestSupport.h"

#include "testing/Bytes.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace e2e_panels_test {

using namespace e2e_panels;

constexpr int StartTimeoutMs = 120000;
constexpr int NetworkTimeoutMs = 60000;
const FixTemplateKey DemoPanelKey(1, 1, 0x0CA1); // the small wall's "0ca10101"
constexpr quint16 WrittenId = UnitProgram::WritableParameterId;

QString smallWall()
{
    return QStringLiteral(CORVANE_SOURCE_DIR "/4_engine/panel_simulator/walls/small.json");
}

TEST(E2ePanels, TheSmallWallIsDiscoveredAssignedAndWritten)
{
    SKIP_UNLESS_ROOT("create network namespaces and veth pairs");
    NetworkNamespace unit(QStringLiteral("corvane-e2e-unit"));
    ASSERT_TRUE(unit.isValid());
    PanelNetwork network(unit, 1);
    ASSERT_TRUE(network.isValid()) << network.error().toStdString();
    PanelSimulatorProcess cards;
    ASSERT_TRUE(cards.start(network, smallWall()));

    UnitProgram program;
    ASSERT_TRUE(program.addBuiltInPack({DemoPanelKey}));
    QProcessEnvironment hooks;
    hooks.insert(QStringLiteral("CORVANE_PROJECT_AT_START"), QStringLiteral("wall"));
    hooks.insert(QStringLiteral("CORVANE_E2E_PLACE_PANELS"), QStringLiteral("1"));
    const QString descriptorFile = program.folder() + QStringLiteral("/descriptors.txt");
    hooks.insert(QStringLiteral("CORVANE_E2E_DESCRIPTOR_FILE"), descriptorFile);
    ASSERT_TRUE(program.start(unit, 7, hooks));

    // Announced, read, project panels: the program binds a fixture to each of the four.
    int placed = 0;
    while (placed < 4) {
        const auto line =
            program.waitForLine(QRegularExpression(QStringLiteral("Placed (\\d+) discovered panels")), StartTimeoutMs);
        ASSERT_TRUE(line) << program.output().toStdString();
        placed += line->captured(1).toInt();
    }
    EXPECT_EQ(placed, 4);

    // Every card is assigned its fixture.
    std::vector<PanelSimulatorProcess::Card> seen;
    EXPECT_TRUE(pumpEventsUntil(
        [&] {
            seen = cards.cards();
            return seen.size() == 4 &&
                std::all_of(seen.begin(), seen.end(), [](const auto &card) { return card.assigned; });
        },
        NetworkTimeoutMs))
        << cards.control(QStringLiteral("list")).join(QLatin1Char('\n')).toStdString();
    for (const auto &card : seen) {
        SCOPED_TRACE(card.mac.toStdString());
        EXPECT_GE(card.requests, 1);
        EXPECT_GE(card.assignments, 1);
    }

    // The engine's panel descriptors for the four reach the simulated board: one per card, each at
    // the place its fixture was given, as the board's decoder reads them back.
    std::optional<BoardTables> shown;
    EXPECT_TRUE(pumpEventsUntil(
        [&] {
            shown = readBoardTables(descriptorFile);
            return shown && shown->descriptors.size() == 4;
        },
        NetworkTimeoutMs))
        << (shown ? shown->descriptors.size() : 0) << " descriptors\n"
        << program.output().toStdString();
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->problems.isEmpty()) << shown->problems.join(QLatin1Char('\n')).toStdString();
    std::set<quint32> shownCards;
    std::set<std::pair<int, int>> places;
    for (const BoardDescriptor &descriptor : shown->descriptors) {
        shownCards.insert(descriptor.card);
        places.insert({descriptor.x, descriptor.y});
    }
    std::set<quint32> wallCards;
    for (const auto &card : seen)
        wallCards.insert(quint32(nodeAddressOf(card.mac) >> 16) & 0xFFFFFF);
    EXPECT_EQ(shownCards, wallCards);
    EXPECT_EQ(places, (std::set<std::pair<int, int>>{{0, 0}, {80, 0}, {160, 0}, {240, 0}}));

    // A management client writes a parameter to all four; each card holds the value.
    const uint16_t port = program.waitForManagementPort(StartTimeoutMs);
    ASSERT_NE(port, 0) << program.output().toStdString();
    QString why;
    const std::unique_ptr<comms_test::TestClient> client = connectClient(unit, port, &why);
    ASSERT_TRUE(client) << why.toStdString() << "\n" << program.output().toStdString();

    // The demo cards hold the parameter from the start, as cards in a show that uses it do.
    for (const auto &card : seen)
        ASSERT_EQ(cards.control(QStringLiteral("set %1 0 %2 0 0000").arg(card.index).arg(WrittenId)),
                  QStringList{QStringLiteral("ok")});
    SetPanelParametersPacket write;
    for (const auto &card : seen)
        write.panelIds.insert(nodeAddressOf(card.mac));
    write.writes.push_back({PID(WrittenId, 0), QByteArray::fromHex("1234")});
    client->send(write);
    for (const auto &card : seen) {
        SCOPED_TRACE(card.mac.toStdString());
        QString value;
        EXPECT_TRUE(pumpEventsUntil(
            [&] {
                client->receive(0);
                const QStringList answerLines =
                    cards.control(QStringLiteral("get %1 0 %2 0").arg(card.index).arg(WrittenId));
                value = answerLines.value(0);
                return value == QLatin1String("1234");
            },
            20000))
            << value.toStdString();
    }
    client->send(DisconnectPacket());

    EXPECT_TRUE(program.terminate()) << program.output().toStdString();
}

} // namespace e2e_panels_test
