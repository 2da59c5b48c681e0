// The Online page of the unit over receiver cards of the panel-network simulator: the page takes
// the unit's platform configuration (its panel table, filter and selection), a panel controller
// on a network namespace of the test's own fills the open project's panel array, and the
// receive-error resets go through the real controller onto the wire. What reaches each card is
// read from the frames the controller sent and from the simulated cards' parameters. Needs root
// (a network namespace with veth pairs).
#include "management_app_local/tests/LocalTestSupport.h"

#include "appengine/selection/ZentavoSelectionManager.h"
#include "archive/EditTransaction.h"
#include "command_helpers/ProjectTemplates.h"
#include "panel_comms/PanelNetworkFrames.h"
#include "panel_comms/tests/PanelTestNetwork.h"
#include "panel_comms/tests/PanelTestProject.h"
#include "platform_configurations/PlatformConfiguration.h"
#include "property_models/PanelOperations.h"
#include "widgets/devices/OnlinePanelsWidget.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/PanelMessage.h"
#include "zentavo_session_data/StorageLocations.h"

#include <QAction>
#include <QProcess>
#include <QStandardPaths>
#include <QTableView>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

namespace online_panels_network_test {

using panel_test::nodeOf;

// Cards of the first type list the two receive-error counters as writable, the second's do not.
const FixTemplateKey CounterKey(0x20, 0x01, 0x0ca1);
const FixTemplateKey PlainKey(0x21, 0x01, 0x0ca1);
const SimulatedPid Port1Errors{0xA500, 0};
const SimulatedPid Port2Errors{0xA501, 0};
// Four bytes, like the size given for both counters in SetUp. The start value is nonzero, so a
// card that was written can be told from one left alone.
const QByteArray Counted = QByteArray::fromHex("00000007");
const QByteArray Cleared(4, '\0');

// The items of a captured write request to a card, as "a500/0=00000000 ..."; empty for any other
// frame. The frame starts with its Ethernet header.
std::string onlinePanelsWriteItems(const QByteArray &frame)
{
    // Skips 6 bytes of destination, 6 of source and 2 of EtherType. For a frame shorter than that,
    // mid() gives an empty array, so this line can stand before the size check.
    const QByteArray request = frame.mid(14);
    panel_test::SentFrame sent;
    sent.payload = request;
    // Bytes 12 and 13 hold the EtherType. Frames of another protocol, and parameter frames that
    // are not writes, end here with an empty text.
    if (frame.size() < 14 || frame.mid(12, 2) != QByteArray::fromHex("8944") ||
        !panel_test::isParameterFrame(sent, PanelNetwork::WriteOperation))
        return {};
    const auto *bytes = reinterpret_cast<const quint8 *>(request.constData());
    const size_t size = size_t(request.size());
    std::string text;
    for (int item = 0; item < PanelNetwork::requestItemCount(request); ++item) {
        const PID pid = PanelNetwork::requestItemPid(request, item);
        // The buffer gets the item's own length first, since the copy below is bounded by the
        // buffer's size.
        QByteArray value(panelMessageItemLength(bytes, size, item), '\0');
        panelMessageItemData(bytes, size, item, reinterpret_cast<quint8 *>(value.data()), size_t(value.size()));
        // PID 0xA500, instance 0, with four zero bytes becomes "a500/0=00000000"; from the second
        // item on a space goes in front.
        text += (item ? " " : "") + QString::number(pid.id, 16).toStdString() + '/' + std::to_string(pid.instance) +
            '=' + value.toHex().toStdString();
    }
    return text;
}

// The page's writes handed to the test's controller, as the unit's application object hands its
// own parameter lists to the unit's.
class OnlinePanelsControllerWrites : public PanelOperations
{
public:
    // Keeps a reference only, so the controller must live as long as writes can arrive through
    // this object.
    explicit OnlinePanelsControllerWrites(PanelController &controller) : m_controller(controller) { }
    void writePanelParameters(const ParameterWriteList &writes, bool onlyKnown) override
    {
        m_controller.writeParameterList(writes, onlyKnown);
    }

private:
    PanelController &m_controller;
};

class OnlinePanelsNetwork : public ::testing::Test
{
protected:
    // The order matters: project and card types first, then the simulated cards, then the
    // controller that discovers them, and the page last, over a filled panel array. A skip or
    // failed assertion leaves early and TearDown still runs, so it has to cope with members that
    // were never made.
    void SetUp() override
    {
        SKIP_UNLESS_ROOT("create network namespaces and veth pairs");
        launched();
        ASSERT_TRUE(app().platformConfiguration());
        NewProjectData data;
        data.filePath = projectsDirectory() + QStringLiteral("/online-panels.zvb");
        ASSERT_TRUE(app().newProject(data));
        projectOpen = true;

        for (const FixTemplateKey &key : {CounterKey, PlainKey}) {
            // A std::map entry stays where it is when others are added, so the pointers that
            // cardType() hands out remain valid.
            FixtureTemplate &type = cardTypes[key];
            type.key = key;
            type.fixtureClass = FixtureClass::Fixture;
            type.name = key == CounterKey ? QStringLiteral("Counting") : QStringLiteral("Plain");
            type.addParameter(panel_test::definition(2, 8, Parameter::Access::ReadOnly), false);
            type.addParameter(panel_test::definition(3, 16, Parameter::Access::ReadOnly), false);
            if (key == CounterKey) {
                type.addParameter(panel_test::definition(0xA500, 4, Parameter::Access::ReadWrite), false);
                type.addParameter(panel_test::definition(0xA501, 4, Parameter::Access::ReadWrite), false);
            }
        }
        // The lambda captures this fixture, so TearDown has to take the lookup out again before
        // the fixture is destroyed.
        setLibraryTemplateLookup([this](const FixTemplateKey &key) { return cardType(key); });
        network = std::make_unique<panel_test::PanelTestNetwork>(1);
        ASSERT_TRUE(network->ok()) << network->error().toStdString();

        // Cards 1 and 3 count their receive errors; card 2 holds the values but does not list them.
        PanelWall wall;
        // Cards are appended in the order 1, 2, 3, so the simulator's index is one less than the
        // MAC's last byte: card 3 is index 2.
        for (quint8 last : {1, 2, 3}) {
            SimulatedCard card = panel_test::testCard(last, 4, 0, last == 2 ? PlainKey : CounterKey);
            card.parameters[0][Port1Errors] = Counted;
            card.parameters[0][Port2Errors] = Counted;
            wall.cards.push_back(card);
        }
        network->attachSimulator(std::make_unique<PanelSimulator>(wall), 50);
        controller = std::make_unique<PanelController>(network->portInterfaces(), 1, &firmware, nullptr);
        // Set before start(), so that the card types can be resolved from the first card found.
        controller->setTemplateLookup([this](const FixTemplateKey &key) { return cardType(key); });
        ASSERT_TRUE(controller->start(0));
        operations = std::make_unique<OnlinePanelsControllerWrites>(*controller);
        PanelOperations::install(operations.get());
        // Three objects in the array are not enough: each node must also be known to the
        // controller and no longer pending, or a test could reset a card whose discovery is still
        // under way.
        ASSERT_TRUE(network->waitUntil(
            [&] {
                if (Archive::objectCount(PANEL_ARRAY_ID) != 3)
                    return false;
                for (quint8 last : {1, 2, 3}) {
                    const auto state = controller->nodeState(nodeOf(last));
                    if (!state || state->pending)
                        return false;
                }
                return true;
            },
            10000));

        page = std::make_unique<OnlinePanelsWidget>();
        page->setPlatformConfiguration(app().platformConfiguration());
    }
    // Undoes SetUp from the user down to the used. The page goes while its operations are still
    // installed, and the former operations are back before the controller goes, so the installed
    // object never refers to a dead controller.
    void TearDown() override
    {
        page.reset();
        PanelOperations::install(previous);
        controller.reset();
        network.reset();
        // Blocks until the running pool tasks have ended, so none is at work when the lookup and
        // the project go.
        QThreadPool::globalInstance()->waitForDone();
        setLibraryTemplateLookup(nullptr);
        if (projectOpen)
            app().closeProjectPrivate();
    }

    // Null for a key that is not in the table; otherwise a pointer into cardTypes, which the
    // caller must not keep beyond the fixture.
    const FixtureTemplate *cardType(const FixTemplateKey &key) const
    {
        const auto found = cardTypes.find(key);
        return found == cardTypes.end() ? nullptr : &found->second;
    }
    // Per card (by the last byte of its MAC), the PIDs of every write frame sent to it since the
    // last call, as "a500 a501 | ...".
    std::map<int, std::string> writesSent()
    {
        // Two frames to card 1 with both counters would give {1, "a500/0 a501/0 | a500/0 a501/0"},
        // so comparing the map also catches a repeated write. A card that got no write has no
        // entry.
        std::map<int, std::string> sent;
        for (const panel_test::SentFrame &frame : network->frames()) {
            if (!panel_test::isParameterFrame(frame, PanelNetwork::WriteOperation))
                continue;
            std::string &text = sent[frame.destination[5]];
            if (!text.empty())
                text += " | ";
            for (int item = 0; item < PanelNetwork::requestItemCount(frame.payload); ++item) {
                const PID pid = PanelNetwork::requestItemPid(frame.payload, item);
                text +=
                    (item ? " " : "") + QString::number(pid.id, 16).toStdString() + '/' + std::to_string(pid.instance);
            }
        }
        // Empties the whole record, other frames included. A call whose result is ignored
        // therefore marks the starting point for the next one.
        network->frames().clear();
        return sent;
    }
    // Takes the simulator's index from 0, unlike nodeOf() and the keys of writesSent(), which use
    // the MAC's last byte.
    QByteArray counter(size_t card, const SimulatedPid &pid)
    {
        return network->simulator()->card(card).parameters[0][pid];
    }
    bool countersCleared(size_t card)
    {
        return counter(card, Port1Errors) == Cleared && counter(card, Port2Errors) == Cleared;
    }
    // Finds the action by its object name below the page. A missing action fails the assertion,
    // which returns from this helper only, not from the test body.
    void trigger(const char *action)
    {
        QAction *found = page->findChild<QAction *>(QLatin1String(action));
        ASSERT_TRUE(found) << action;
        found->trigger();
    }

    std::map<FixTemplateKey, FixtureTemplate> cardTypes;
    panel_test::FirmwareTable firmware;
    std::unique_ptr<panel_test::PanelTestNetwork> network;
    std::unique_ptr<PanelController> controller;
    std::unique_ptr<OnlinePanelsControllerWrites> operations;
    // Read when the fixture is constructed, before SetUp installs its own, so TearDown has
    // something to put back even after a skip.
    PanelOperations *previous = &PanelOperations::current();
    std::unique_ptr<OnlinePanelsWidget> page;
    bool projectOpen = false;
};

TEST_F(OnlinePanelsNetwork, TheTableShowsTheDiscoveredCardsAndResetsTheSelectedOnes)
{
    auto *table = page->findChild<QTableView *>(QStringLiteral("onlinePanelsTable"));
    ASSERT_TRUE(table && table->model());
    ASSERT_TRUE(network->waitUntil([&] { return table->model()->rowCount() == 3; }, 10000));
    EXPECT_TRUE(OnlinePanelsWidget::exportAction->isVisible());

    // Drops the frames recorded during discovery.
    writesSent();
    trigger("resetSelectedErrorsAction");
    // The absence of a write cannot be waited for, so the network runs on for a while before the
    // check.
    network->pump(300);
    EXPECT_EQ(writesSent(), (std::map<int, std::string>())) << "nothing selected";

    Bitvector panels(2048);
    // The selection works with panel ids, not MAC addresses, so the id that card 3 was given is
    // taken from the controller. SetUp has made sure that its state exists.
    panels.set(quint32(controller->nodeState(nodeOf(3))->panelId));
    ZentavoSelectionManager::instance()->selectPanels(panels, SelectionManager::Clear | SelectionManager::Select);
    ASSERT_EQ(table->selectionModel()->selectedRows().size(), 1);
    trigger("resetSelectedErrorsAction");
    // Index 2 is card 3. Card 1 lists the same counters, so its unchanged value below shows that
    // the selection, not the card type, limited the reset.
    ASSERT_TRUE(network->waitUntil([&] { return countersCleared(2); }, 10000));
    EXPECT_EQ(counter(0, Port1Errors), Counted);
    EXPECT_EQ(writesSent(), (std::map<int, std::string>{{3, "a500/0 a501/0"}}));
    // The selection manager is shared by the process, so the selection is emptied for the tests
    // that follow.
    ZentavoSelectionManager::instance()->selectPanels(Bitvector(2048), SelectionManager::Clear);
}

TEST_F(OnlinePanelsNetwork, ResetForAllWritesOnceToEachAssociatedCardThatListsTheCounters)
{
    // Fixtures of cards 1 (twice) and 2, and one without a device.
    {
        Archive::EditTransaction transaction;
        // Entries 500 and 502 name the same card. One frame to card 1 is expected for both, and
        // address 0 stands for no device.
        const std::pair<Archive::ObjectId, quint64> fixtures[] = {
            {500, nodeOf(1).value}, {501, 0}, {502, nodeOf(1).value}, {503, nodeOf(2).value}};
        for (const auto &[id, node] : fixtures) {
            auto fixture = std::make_unique<Fixture>();
            fixture->nodeAddress = node;
            // addObject() takes the id by reference and may set it, so it gets a copy that can be
            // changed.
            Archive::ObjectId objectId = id;
            Archive::addObject(FIXTURE_ARRAY_ID, objectId, Archive::ObjectPtr(std::move(fixture)));
        }
        transaction.commit();
    }
    writesSent();
    trigger("resetAllErrorsAction");
    ASSERT_TRUE(network->waitUntil([&] { return countersCleared(0); }, 10000));
    // Card 1 is done by now; the extra time lets a second or stray write show up before the counts
    // are compared.
    network->pump(300);
    // Card 2 does not list the counters and card 3 has no fixture: neither is written.
    EXPECT_EQ(counter(1, Port1Errors), Counted);
    EXPECT_EQ(counter(2, Port1Errors), Counted);
    EXPECT_EQ(writesSent(), (std::map<int, std::string>{{1, "a500/0 a501/0"}}));
}

TEST_F(OnlinePanelsNetwork, TheResetOnTheWireAsTsharkCapturesIt)
{
    const QString tshark = QStandardPaths::findExecutable(QStringLiteral("tshark"));
    if (tshark.isEmpty())
        GTEST_SKIP() << "tshark is not installed";
    {
        Archive::EditTransaction transaction;
        auto fixture = std::make_unique<Fixture>();
        fixture->nodeAddress = nodeOf(1).value;
        Archive::ObjectId objectId = 600;
        Archive::addObject(FIXTURE_ARRAY_ID, objectId, Archive::ObjectPtr(std::move(fixture)));
        transaction.commit();
    }

    QProcess capture;
    // The child process starts in the network namespace of this thread, where card0 exists. With
    // -l the output is flushed after each packet, so it can be read while the capture runs; -x
    // adds the bytes as a hex dump.
    capture.start(tshark,
                  {QStringLiteral("-i"), QStringLiteral("card0"), QStringLiteral("-f"),
                   QStringLiteral("ether proto 0x8944"), QStringLiteral("-x"), QStringLiteral("-l")});
    ASSERT_TRUE(capture.waitForStarted(5000));
    QByteArray messages, dump;
    ASSERT_TRUE(network->waitUntil(
        [&] {
            // Collected over the passes, since the message may arrive in pieces.
            messages += capture.readAllStandardError();
            return messages.contains("Capturing on");
        },
        30000))
        << messages.toStdString();
    // The capture's filter is attached once the cards' own announcements show in it.
    ASSERT_TRUE(network->waitUntil(
        [&] {
            // Repeated in each pass, because an announcement sent before the filter is attached
            // would be lost.
            network->announce(0);
            network->pump(50);
            dump += capture.readAllStandardOutput();
            return !dump.isEmpty();
        },
        30000));

    trigger("resetAllErrorsAction");
    ASSERT_TRUE(network->waitUntil([&] { return countersCleared(0); }, 10000));
    // Card 1 has answered the write, so the request is in the capture once its answer is.
    ASSERT_TRUE(network->waitUntil(
        [&] {
            // The whole dump is parsed anew each time, as a read may end in the middle of a frame.
            dump += capture.readAllStandardOutput();
            for (const QByteArray &frame : panel_test::framesOfHexDump(QString::fromLatin1(dump)))
                if (!onlinePanelsWriteItems(frame).empty())
                    return true;
            return false;
        },
        30000));
    capture.terminate();
    capture.waitForFinished(30000);
    // Takes what was written up to the end of the process, so a second write captured late would
    // still be counted.
    dump += capture.readAllStandardOutput();

    std::vector<std::string> writes;
    for (const QByteArray &frame : panel_test::framesOfHexDump(QString::fromLatin1(dump))) {
        const std::string items = onlinePanelsWriteItems(frame);
        if (!items.empty())
            writes.push_back(frame.left(6).toHex(':').toStdString() + ' ' + items);
    }
    // The first 6 bytes are the destination, here card 1. The one-element list asserts a single
    // write request that carries both counters as zeros.
    EXPECT_EQ(writes, std::vector<std::string>{"00:1a:2b:3c:4d:01 a500/0=00000000 a501/0=00000000"});
}

} // namespace online_panels_network_test
