// Panel firmware on the whole program: corvane-app with a built-in pack whose panel image is for
// Lomex cards (card type 3) only, and five cards of that panel type played by corvane-panel-sim. A
// management client asks the unit to reload the firmware of every panel. The Lomex+ card gets
// nothing; of the Lomex cards, a plain one and one that works 6.4 s on every request (reporting
// busy meanwhile) take the whole image, one that drops off the network after its first chunk is
// reported timed out, and one that refuses every challenge answer is reported as refusing it.
// Once every delivery has ended, the cards that took part are reset and assigned again.
#include "management_app_local/tests/E2ePanelsSupport.h"

#include "os/util/Bitvector.h"
#include "processor_comms/ConnectionPackets.h"
#include "processor_comms/PanelPackets.h"
#include "processor_comms/tests/CommsTestSupport.h"

#include "testing/Bytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace e2e_firmware_test {

using namespace e2e_panels;

constexpr int StartTimeoutMs = 120000;
constexpr int NetworkTimeoutMs = 60000;
const FixTemplateKey PanelKey(1, 1, 0x0CA1); // "0ca10101"
constexpr int Lomex = 3;
constexpr int LomexPlus = 4;
// The unit's panel ids are object ids of a project's panel array, which holds at most 2048.
constexpr size_t PanelIdCount = 2048;

// What each card is, in the wall's order.
enum Card { Plain, Busy, DropsOff, Refuses, OtherType, CardCount };

QString macOf(int card)
{
    return QStringLiteral("00:1a:2b:3c:4d:%1").arg(0x31 + card, 2, 16, QLatin1Char('0'));
}

// One card of the wall description: a node of the panel type that reports its firmware version
// and its card type; `behaviour` adds the card's own keys.
QString cardDescription(int card, int cardType, const QString &behaviour)
{
    return QStringLiteral(R"({"mac": "%1", "port": 0, "version": 4, "linkA": "0x0", "linkB": "0x0", )"
                          R"("statusA": 129, "statusB": 0, "nodes": [{"subSlot": 0, "template": "0ca10101"}], )"
                          R"("parameters": [{"pid": 0, "value": "00"}, {"pid": 2, "value": "0104000000000000"}, )"
                          R"({"pid": 28, "value": "000003e9"}, {"pid": 43585, "value": "%2"}]%3})")
        .arg(macOf(card))
        .arg(cardType, 2, 16, QLatin1Char('0'))
        .arg(behaviour.isEmpty() ? QString() : QStringLiteral(", ") + behaviour);
}

QString writeWall(const QTemporaryDir &folder)
{
    const QStringList cards = {
        cardDescription(Plain, Lomex, QStringLiteral(R"("guarded": true, "challenge": 2864434397)")),
        // 7 busy reports 800 ms apart and the reply 800 ms after the last: 6.4 s per request, longer
        // than the unit waits for a reply that does not come (four attempts of 1.4 s).
        cardDescription(Busy, Lomex, QStringLiteral(R"("busyReplies": 7, "busyIntervalMs": 800)")),
        cardDescription(DropsOff, Lomex, QStringLiteral(R"("dropAfterChunks": 1)")),
        cardDescription(Refuses, Lomex, QStringLiteral(R"("refusesAnswers": true)")),
        cardDescription(OtherType, LomexPlus, QString()),
    };
    const QString path = folder.filePath(QStringLiteral("firmware-wall.json"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(QStringLiteral("{\"cards\": [%1]}").arg(cards.join(QStringLiteral(", "))).toUtf8());
    return path;
}

// Section bytes that take two chunks of a block write (1024 and the rest) with the header.
QByteArray sectionBytes()
{
    QByteArray bytes;
    for (int i = 0; i < 1500; ++i)
        bytes.append(char(i * 7 + 3));
    return bytes;
}

TEST(E2eFirmware, APanelImageReachesTheCardsOfItsTypeAndEachFailureIsReported)
{
    SKIP_UNLESS_ROOT("create network namespaces and veth pairs");
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString wall = writeWall(folder);
    ASSERT_FALSE(wall.isEmpty());
    NetworkNamespace unit(QStringLiteral("corvane-e2e-unit"));
    ASSERT_TRUE(unit.isValid());
    PanelNetwork network(unit, 1);
    ASSERT_TRUE(network.isValid()) << network.error().toStdString();
    PanelSimulatorProcess cards;
    ASSERT_TRUE(cards.start(network, wall));

    UnitProgram program;
    const QByteArray section = sectionBytes();
    ASSERT_TRUE(program.addBuiltInPack({PanelKey}, {{1, Lomex, section}}));
    QProcessEnvironment hooks;
    hooks.insert(QStringLiteral("CORVANE_PROJECT_AT_START"), QStringLiteral("firmware"));
    hooks.insert(QStringLiteral("CORVANE_E2E_PLACE_PANELS"), QStringLiteral("1"));
    ASSERT_TRUE(program.start(unit, 7, hooks));

    // Every card becomes a project panel with a fixture and is assigned.
    std::vector<PanelSimulatorProcess::Card> before;
    ASSERT_TRUE(pumpEventsUntil(
        [&] {
            before = cards.cards();
            return before.size() == CardCount &&
                std::all_of(before.begin(), before.end(), [](const auto &card) { return card.assigned; });
        },
        StartTimeoutMs))
        << cards.control(QStringLiteral("list")).join(QLatin1Char('\n')).toStdString() << "\n"
        << program.output().toStdString();

    const uint16_t port = program.waitForManagementPort(StartTimeoutMs);
    ASSERT_NE(port, 0) << program.output().toStdString();
    QString why;
    const std::unique_ptr<comms_test::TestClient> client = connectClient(unit, port, &why);
    ASSERT_TRUE(client) << why.toStdString() << "\n" << program.output().toStdString();
    // Every id a panel can have: the unit passes over the ids without a panel.
    ReloadPanelFirmwarePacket reload;
    reload.panels = Bitvector(Bitvector::Base(PanelIdCount).set());
    client->send(reload);

    // The two failures, as they happen.
    const auto refused = program.waitForLine(
        QRegularExpression(QStringLiteral("Block write to panel %1 failed: the card refused the challenge answer")
                               .arg(macOf(Refuses))),
        NetworkTimeoutMs);
    EXPECT_TRUE(refused) << program.output().toStdString();
    const auto timedOut = program.waitForLine(
        QRegularExpression(QStringLiteral("Block write to panel %1 timed out").arg(macOf(DropsOff))), NetworkTimeoutMs);
    EXPECT_TRUE(timedOut) << program.output().toStdString();

    // The image of the pack for Lomex cards: the sectioned container of its one section, whose
    // header is 32 bytes long.
    for (const int card : {Plain, Busy}) {
        SCOPED_TRACE(macOf(card).toStdString());
        QString held;
        EXPECT_TRUE(pumpEventsUntil(
            [&] {
                held = cards.control(QStringLiteral("block %1 0 0").arg(card)).value(0);
                return !held.startsWith(QLatin1String("error"));
            },
            NetworkTimeoutMs));
        const QByteArray image = QByteArray::fromHex(held.toLatin1());
        EXPECT_EQ(image.size(), 32 + section.size());
        EXPECT_EQ(image.left(4).toHex().toStdString(), "20000000");
        EXPECT_EQ(image.mid(32).toHex().toStdString(), section.toHex().toStdString());
    }
    for (const int card : {DropsOff, Refuses, OtherType})
        EXPECT_EQ(cards.control(QStringLiteral("block %1 0 0").arg(card)),
                  QStringList{QStringLiteral("error: no such block")})
            << macOf(card).toStdString();

    // With the last delivery ended, the cards that took part are reset, come back and are
    // assigned again; the one that dropped off does so once it is back on the network. The card
    // of the other type is left alone: never reset, still assigned. How often it was sent its
    // assignment is not its firmware's business: the unit sends it again whenever an announcement
    // still shows it unassigned, and one sent before the first assignment landed may arrive after
    // the count above was read.
    ASSERT_EQ(cards.control(QStringLiteral("silence %1 0").arg(DropsOff)), QStringList{QStringLiteral("ok")});
    std::vector<PanelSimulatorProcess::Card> after;
    EXPECT_TRUE(pumpEventsUntil(
        [&] {
            client->receive(0);
            after = cards.cards();
            if (after.size() != CardCount)
                return false;
            for (const int card : {Plain, Busy, Refuses})
                if (after[card].reboots != 1 || !after[card].assigned ||
                    after[card].assignments <= before[card].assignments)
                    return false;
            return after[DropsOff].assigned && after[DropsOff].assignments > before[DropsOff].assignments &&
                after[OtherType].assigned;
        },
        NetworkTimeoutMs))
        << cards.control(QStringLiteral("list")).join(QLatin1Char('\n')).toStdString() << "\n"
        << program.output().toStdString();
    ASSERT_EQ(after.size(), size_t(CardCount));
    EXPECT_EQ(after[OtherType].reboots, 0);
    client->send(DisconnectPacket());

    EXPECT_TRUE(program.terminate()) << program.output().toStdString();
}

} // namespace e2e_firmware_test
