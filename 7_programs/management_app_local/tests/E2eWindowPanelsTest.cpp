// The main window of the unit's program over the show-sized wall, driven as an operator drives
// it: the Online table lists the cards the simulated wall announces and follows a card pulled off
// the network and plugged in again; the discovered-panels browser identifies a string on the wall
// while the pointer rests on its chip, and the association tool flashes the chosen string's first
// card; a fixture of a drawn array clicked while a card's string is chosen is bound to the card,
// which the unit then assigns, and undo and redo take the binding off and back. Each step leaves a
// grab of the window beside the output.
#include "management_app_local/tests/E2eWindowSupport.h"

#include "appengine/editing/UndoStack.h"
#include "appengine/state/StateMachine.h"
#include "appengine/tools/ArrayToolPropertyModel.h"
#include "appengine/tools/AssociationTool.h"
#include "appengine/wall/HighlightTool.h"
#include "engine_record/ToolSet.h"
#include "engine_record/ZentavoAppEngine.h"
#include "main_work_area/EngineDiscoveredPanelsWidget.h"
#include "management_app_local/DevelopmentRun.h"
#include "models/PanelModel.h"
#include "panel_comms/tests/PanelTestNetwork.h"
#include "panel_simulator/PanelSimulator.h"
#include "vortan_core/PanelFirmwareVersion.h"
#include "widgets/canvas/CanvasScene.h"
#include "widgets/canvas/CanvasView.h"
#include "widgets/devices/DiscoveredPanelPageData.h"
#include "widgets/devices/DiscoveredPanelsChipWidget.h"
#include "widgets/devices/OnlinePanelsWidget.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplateNames.h"
#include "zentavo_objects/NodeAddress.h"
#include "zentavo_objects/Panel.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ConstArrayIterator.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QGraphicsItem>
#include <QLabel>
#include <QMenu>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace e2e_window;

// The wall's cards stay silent this many announcement rounds when pulled: longer than any case.
constexpr int PulledRounds = 1 << 24;

// The node addresses of the wall's receiver cards (not its hubs), by card index.
std::map<size_t, quint64> cardNodes()
{
    std::map<size_t, quint64> nodes;
    const PanelWall &description = wall()->simulator()->wall();
    for (size_t card = 0; card < description.cards.size(); ++card) {
        const SimulatedCard &simulated = description.cards[card];
        for (const SimulatedNode &node : simulated.nodes) {
            if (node.subSlot == 0 && std::find(wallKeys().begin(), wallKeys().end(), node.key) != wallKeys().end()) {
                quint64 address = 0;
                for (quint8 byte : simulated.mac) {
                    address = (address << 8) | byte;
                }
                nodes[card] = address << 16;
            }
        }
    }
    return nodes;
}

// The rows of the Online table by node address, with the text of their status column.
std::map<quint64, QString> onlineRows(QTableView *table)
{
    std::map<quint64, QString> rows;
    QAbstractItemModel *model = table->model();
    if (!model) {
        return rows;
    }
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex first = model->index(row, ItemModels::PanelModel::PortColumn);
        const auto node = first.data(ItemModels::PanelModel::NodeAddressRole).value<NodeAddress>();
        rows[node.value] = model->index(row, ItemModels::PanelModel::StatusColumn).data().toString();
    }
    return rows;
}

// The status text of the node's row; "absent" when the table has none.
QString statusOf(QTableView *table, quint64 node)
{
    const std::map<quint64, QString> rows = onlineRows(table);
    const auto row = rows.find(node);
    return row == rows.end() ? QStringLiteral("absent") : row->second;
}

// A click on the main tab of that text.
void showTab(const QString &text)
{
    QTabBar *tabs = child<QTabBar>(QStringLiteral("mainTabBar"));
    ASSERT_TRUE(tabs);
    for (int tab = 0; tab < tabs->count(); ++tab) {
        if (tabs->tabText(tab) == text) {
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(tab).center());
            return;
        }
    }
    FAIL() << "no tab " << text.toStdString();
}

// The chips the browser shows now, left to right.
std::vector<DiscoveredPanelsChipWidget *> shownChips(QWidget *browser)
{
    std::vector<DiscoveredPanelsChipWidget *> chips;
    for (auto *chip : browser->findChildren<DiscoveredPanelsChipWidget *>()) {
        if (chip->isVisible()) {
            chips.push_back(chip);
        }
    }
    std::sort(chips.begin(), chips.end(), [](QWidget *a, QWidget *b) { return a->x() < b->x(); });
    return chips;
}

DiscoveredPanelPageData::Type leadsTo(DiscoveredPanelsChipWidget *chip)
{
    return DiscoveredPanelPageData::Type(DiscoveredPanelPageData::fromVariant(chip->itemData(0)).type);
}

// Add Fixtures From Network clicked on the canvas's tool bar, and the discovered-panels browser it
// shows (*browserShown) taken from its first page down to the strings of the first output, as the
// operator clicks through the levels: the first chip of each.
void openFirstStrings(QWidget **browserShown)
{
    clickAction(StateMachine::addFixturesFromNetworkAction);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    QWidget *browser = child<QWidget>(QStringLiteral("DiscoveredPanelsWidget"));
    ASSERT_TRUE(browser);
    *browserShown = browser;
    ASSERT_TRUE(pumpUntil([&] { return browser->isVisible() && !shownChips(browser).empty(); }))
        << "the discovered-panels browser with its chips";
    for (int level = 0; level < 3 && leadsTo(shownChips(browser).front()) != DiscoveredPanelPageData::Association;
         ++level) {
        DiscoveredPanelsChipWidget *first = shownChips(browser).front();
        const DiscoveredPanelPageData::Type shown = leadsTo(first);
        const QPoint middle(first->width() / 2, first->height() / 2);
        // The chip takes the click on the item under the pointer.
        QTest::mouseMove(first, middle);
        QTest::mouseClick(first, Qt::LeftButton, {}, middle);
        ASSERT_TRUE(pumpUntil([&] {
            return !shownChips(browser).empty() && leadsTo(shownChips(browser).front()) != shown;
        })) << "the browser's next level after level "
            << level;
    }
    ASSERT_EQ(leadsTo(shownChips(browser).front()), DiscoveredPanelPageData::Association);
}

// The committed fixtures' node addresses by fixture id.
std::map<quint32, quint64> fixtureNodes()
{
    std::map<quint32, quint64> nodes;
    for (auto fixtures = Archive::ConstArrayIterator::committed(FIXTURE_ARRAY_ID); fixtures.next();) {
        if (const auto *fixture = fixtures.object().as<Fixture>()) {
            nodes[quint32(fixtures.id())] = fixture->nodeAddress;
        }
    }
    return nodes;
}

// The node address of the project's discovered panel of that id; 0 when it has none.
quint64 panelNode(quint32 panelId)
{
    const Archive::ConstObjectPtr object = Archive::getObject(PANEL_ARRAY_ID, panelId);
    const auto *panel = object.as<Panel>();
    return panel ? panel->nodeAddress.value : 0;
}

// The type of the wall's card of that node address; none for another address.
FixTemplateKey cardTypeOf(quint64 node)
{
    for (const auto &[card, address] : cardNodes()) {
        if (address == node) {
            return wall()->simulator()->wall().cards[card].nodes.front().key;
        }
    }
    return {};
}

// The serial number of the discovered panel of that node address; empty when the project has none.
QString panelSerial(quint64 node)
{
    for (auto panels = Archive::ConstArrayIterator::committed(PANEL_ARRAY_ID); panels.next();) {
        const auto *panel = panels.object().as<Panel>();
        if (panel && panel->nodeAddress.value == node) {
            return panel->serialNumber();
        }
    }
    return {};
}

// What the project and the wall hold of one binding, so that one failure shows both sides:
// "<fixture's node> <panel's serial> assigned|unassigned".
std::string bindingState(quint32 fixtureId, size_t card)
{
    const quint64 node = fixtureNodes()[fixtureId];
    return QStringLiteral("%1 %2 %3")
        .arg(node, 0, 16)
        .arg(node ? panelSerial(node) : QStringLiteral("-"))
        .arg(wall()->simulator()->state(card).assigned ? QStringLiteral("assigned") : QStringLiteral("unassigned"))
        .toStdString();
}

class E2eWindowPanels : public ::testing::Test
{
protected:
    void SetUp() override
    {
        launched();
        if (::testing::Test::HasFatalFailure()) {
            return;
        }
        if (!wall()) {
            GTEST_SKIP() << "the wall's network namespace needs root";
        }
    }
    void TearDown() override
    {
        // Out of the add-from-network mode, whose page hides the menu bar.
        if (StateMachine::finishAddOnlineFixturesAction && StateMachine::finishAddOnlineFixturesAction->isEnabled() &&
            child<QWidget>(QStringLiteral("DiscoveredPanelsWidget"))->isVisible()) {
            StateMachine::finishAddOnlineFixturesAction->trigger();
            pumpUntil([] { return !child<QWidget>(QStringLiteral("DiscoveredPanelsWidget"))->isVisible(); });
        }
        // The work area keeps its tab for the next project, the next case's: back on the canvas.
        if (app().currentProject()) {
            showTab(QStringLiteral("Canvas"));
            closeProject();
        }
    }
};

// A fresh project on the wall, no fixture placed: every node the wall announces (its 208 cards'
// 221 nodes, the distribution unit among them) is found and in the project, and the distribution
// unit has the fixture its manager makes for it in every project; the status line counts no panel
// assigned to a fixture.
TEST_F(E2eWindowPanels, AFreshProjectCountsNoPanelAssignedToAFixture)
{
    createProject(QStringLiteral("Fresh counts"));
    ASSERT_FALSE(HasFatalFailure());
    const PanelController *controller = app().panelController();
    ASSERT_NE(controller, nullptr);
    int nodes = 0;
    std::vector<NodeAddress> units;
    for (const SimulatedCard &card : wall()->simulator()->wall().cards) {
        for (const SimulatedNode &node : card.nodes) {
            ++nodes;
            if (node.subSlot == 0 && node.key == dorskFixTemplateKey) {
                quint64 address = 0;
                for (quint8 byte : card.mac) {
                    address = (address << 8) | byte;
                }
                units.emplace_back(address << 16);
            }
        }
    }
    ASSERT_EQ(units.size(), 1u);
    const auto unitHasItsFixture = [&] {
        const std::optional<PanelController::NodeState> state = controller->nodeState(units.front());
        return state && state->fixtureId >= 0;
    };
    ASSERT_TRUE(pumpUntil([&] {
        const PanelCounts counts = countPanels(*controller);
        return counts.found == nodes && counts.inProject == nodes && unitHasItsFixture();
    })) << "found "
        << countPanels(*controller).found << ", in the project " << countPanels(*controller).inProject << " of "
        << nodes << "; the distribution unit " << (unitHasItsFixture() ? "with" : "without") << " its fixture";
    EXPECT_EQ(countPanels(*controller).assigned, 0);
}

TEST_F(E2eWindowPanels, OnlineTableShowsTheWallsCardsAndACardPulledOffAndBack)
{
    createProject(QStringLiteral("Online %1").arg(getpid()));
    ASSERT_FALSE(HasFatalFailure());
    const std::map<size_t, quint64> nodes = cardNodes();
    ASSERT_FALSE(nodes.empty());

    showTab(QStringLiteral("Online"));
    // The page has no meta-object of its own: its table is found by name.
    auto *table = child<QTableView>(QStringLiteral("onlinePanelsTable"));
    ASSERT_TRUE(table);
    ASSERT_TRUE(pumpUntil([&] { return table->isVisible(); })) << "the Online table does not show";

    const auto everyCardListed = [&] {
        const std::map<quint64, QString> rows = onlineRows(table);
        for (const auto &[card, node] : nodes) {
            if (!rows.count(node)) {
                return false;
            }
        }
        return true;
    };
    ASSERT_TRUE(pumpUntil(everyCardListed, 90000))
        << "every card of the wall listed: " << onlineRows(table).size() << " rows for " << nodes.size() << " cards";
    grabStep(QStringLiteral("discovered-panels"));

    // What each card of the current protocol answered, as its row shows it: the firmware its pack
    // carries, the configuration the pack's template gave it (neither older nor newer, so not in
    // the warning colour), and a link on each cabled port: the one that faces the unit is In, the
    // other Out, or No link at the free end of a string.
    QAbstractItemModel *model = table->model();
    const PanelWall &description = wall()->simulator()->wall();
    const QString configuration = firmwareVersionToString(PanelFirmwareVersion{SoftwareVersion(1, 0, 0), 1});
    const auto rowOf = [&](quint64 node) {
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->index(row, 0).data(ItemModels::PanelModel::NodeAddressRole).value<NodeAddress>().value == node) {
                return row;
            }
        }
        return -1;
    };
    const auto cell = [&](quint64 node, int column, int role = Qt::DisplayRole) {
        return model->index(rowOf(node), column).data(role);
    };
    int checked = 0;
    for (const auto &[card, node] : nodes) {
        const SimulatedCard &simulated = description.cards[card];
        if (simulated.version < 4) {
            continue;
        }
        SCOPED_TRACE(macAddressText(simulated.mac).toStdString());
        ASSERT_TRUE(pumpUntil([&] { return !cell(node, ItemModels::PanelModel::FirmwareColumn).toString().isEmpty(); }))
            << "no firmware shown";
        EXPECT_EQ(cell(node, ItemModels::PanelModel::FirmwareColumn).toString().toStdString(), "1.4");
        EXPECT_EQ(cell(node, ItemModels::PanelModel::ConfigColumn).toString().toStdString(),
                  configuration.toStdString());
        EXPECT_FALSE(cell(node, ItemModels::PanelModel::ConfigColumn, Qt::ForegroundRole).isValid());
        EXPECT_FALSE(cell(node, ItemModels::PanelModel::FirmwareColumn, Qt::ForegroundRole).isValid());
        // The card's status bytes: bit 0 the port is fitted, bits 2 to 4 its link, bit 7 it faces the unit.
        const auto portText = [](quint8 status) {
            if (!(status & 0x01)) {
                return std::string("Not present");
            }
            if (!(status & 0x1C)) {
                return std::string("No link");
            }
            return std::string(status & 0x80 ? "In" : "Out");
        };
        EXPECT_EQ(cell(node, ItemModels::PanelModel::Port1StatusColumn).toString().toStdString(),
                  portText(simulated.statusA));
        EXPECT_EQ(cell(node, ItemModels::PanelModel::Port2StatusColumn).toString().toStdString(),
                  portText(simulated.statusB));
        EXPECT_NE(cell(node, ItemModels::PanelModel::Port1StatusColumn).toString(), QStringLiteral("No link"))
            << "every card is cabled towards the unit";
        ++checked;
    }
    EXPECT_GT(checked, 100);
    grabStep(QStringLiteral("discovered-panels-read"));

    // A card in the middle of the first string is pulled off the network.
    const size_t pulled = 20;
    ASSERT_TRUE(nodes.count(pulled));
    const quint64 pulledNode = nodes.at(pulled);
    wall()->simulator()->silence(pulled, PulledRounds);
    // The unit forgets a card that stops answering: its row goes, the others stay.
    ASSERT_TRUE(pumpUntil([&] { return statusOf(table, pulledNode) == QStringLiteral("absent"); }, 90000))
        << "the pulled card's row gone: its status is " << statusOf(table, pulledNode).toStdString();
    grabStep(QStringLiteral("card-pulled"));
    const std::map<quint64, QString> whilePulled = onlineRows(table);
    for (const auto &[card, node] : nodes) {
        if (card != pulled) {
            EXPECT_TRUE(whilePulled.count(node)) << "card " << card << " left the table with the pulled one";
        }
    }

    wall()->simulator()->silence(pulled, 0);
    ASSERT_TRUE(pumpUntil([&] { return statusOf(table, pulledNode) == QStringLiteral("Unassociated"); }, 90000))
        << "the card back as Unassociated: its status is " << statusOf(table, pulledNode).toStdString();
    grabStep(QStringLiteral("card-back"));
}

// A project with an array of the wall's size of the first card's type; the association tool opened
// from the canvas, the first string chosen in its browser, a fixture of the array clicked: the
// fixture is bound to the string's card (its node address, the discovered panel of that address
// with the card's serial), the unit assigns the card, and undo and redo through their buttons take
// the binding off the project and the card and put it back.
TEST_F(E2eWindowPanels, AFixtureClickedWhileAssociatingIsBoundToTheChosenCard)
{
    createProject(QStringLiteral("Bound %1").arg(getpid()));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(pumpUntil([&] { return Archive::objectCount(PANEL_ARRAY_ID) >= cardNodes().size(); }, 90000))
        << "the wall's cards as the project's panels: " << Archive::objectCount(PANEL_ARRAY_ID) << " of "
        << cardNodes().size();
    showTab(QStringLiteral("Canvas"));
    ToolSet &tools = *app().engine().toolSet;
    chooseFromMenu(child<QMenu>(QStringLiteral("viewMenu")), CanvasView::zoomToFitAction());

    // The array: the type of the wall's first card chosen in the library panel, dragged out over
    // the canvas and committed.
    const FixTemplateKey firstType = wall()->simulator()->wall().cards.front().nodes.front().key;
    chooseFromLibrary(firstType);
    ASSERT_FALSE(HasFatalFailure());
    canvasDrag(QPointF(168, 384), QPointF(168 + 16 * 64 - 1, 384 + 13 * 32 - 1));
    clickAction(tools.arrayToolModel->action(ArrayToolPropertyModel::CommitAction));
    ASSERT_TRUE(pumpUntil([] { return fixtureNodes().size() >= 16 * 13; }))
        << "the array's fixtures committed: " << fixtureNodes().size();
    leaveTask();
    grabStep(QStringLiteral("array"));

    // The association tool on a string whose card is of the array's type. The strings follow the
    // ids their panels took when discovered, so which comes first differs from run to run.
    QWidget *browser = nullptr;
    openFirstStrings(&browser);
    ASSERT_FALSE(HasFatalFailure());
    DiscoveredPanelsChipWidget *chip = nullptr;
    for (DiscoveredPanelsChipWidget *shown : shownChips(browser)) {
        const quint32 root = DiscoveredPanelPageData::fromVariant(shown->itemData(0)).stringRef().panelId;
        if (!chip && cardTypeOf(panelNode(root)) == firstType) {
            chip = shown;
        }
    }
    ASSERT_TRUE(chip) << "no string of the first output holds a card of type " << firstType.toString().toStdString();
    const QPoint onString(chip->width() / 4, chip->height() / 2);
    QTest::mouseMove(chip, onString);
    QTest::mouseClick(chip, Qt::LeftButton, {}, onString);
    // The operator clicks on the canvas once the association's page shows.
    auto *associating = child<QWidget>(QStringLiteral("associatePage"));
    ASSERT_TRUE(associating);
    ASSERT_TRUE(pumpUntil([&] { return associating->isVisible(); })) << "the association's page";
    AssociationTool &association = *tools.associationTool;
    const quint64 node = association.currentPanelAddress();
    const QString serial = association.currentPanelSerial();
    ASSERT_NE(node, 0u);
    ASSERT_FALSE(serial.isEmpty());
    std::optional<size_t> card;
    for (const auto &[index, address] : cardNodes()) {
        if (address == node) {
            card = index;
        }
    }
    ASSERT_TRUE(card) << std::hex << node;
    grabStep(QStringLiteral("string-chosen"));

    // The array's first fixture clicked: the string's only card is bound and the tool commits.
    const quint32 fixture = fixtureNodes().begin()->first;
    AssociationCanvasItem *item = tools.canvasScene->fixtureItem(qint32(fixture));
    ASSERT_TRUE(item);
    const std::string unbound = bindingState(fixture, *card);
    EXPECT_EQ(unbound, "0 - unassigned");
    canvasClick(item->graphicsItem()->sceneBoundingRect().center());
    const std::string bound = QStringLiteral("%1 %2 assigned").arg(node, 0, 16).arg(serial).toStdString();
    ASSERT_TRUE(pumpUntil([&] { return bindingState(fixture, *card) == bound; }))
        << "the fixture bound and the card assigned: " << bindingState(fixture, *card) << ", not " << bound;
    // The association over, the browser is back on the output's strings.
    ASSERT_TRUE(pumpUntil([&] { return !associating->isVisible() && shownChips(browser).size() > 1; }))
        << "the browser back on the strings: " << shownChips(browser).size() << " chips";
    grabStep(QStringLiteral("bound"));

    // Undo and redo through their buttons, beside the browser.
    clickAction(UndoStack::undoAction);
    ASSERT_TRUE(pumpUntil([&] { return bindingState(fixture, *card) == unbound; }))
        << "the binding undone: " << bindingState(fixture, *card);
    grabStep(QStringLiteral("undone"));
    clickAction(UndoStack::redoAction);
    ASSERT_TRUE(pumpUntil([&] { return bindingState(fixture, *card) == bound; }))
        << "the binding redone: " << bindingState(fixture, *card);
    grabStep(QStringLiteral("redone"));
}

TEST_F(E2eWindowPanels, BrowserIdentifiesStringsAndTheAssociationToolFlashesTheChosenStringsCard)
{
    createProject(QStringLiteral("Associated %1").arg(getpid()));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(pumpUntil([&] { return Archive::objectCount(PANEL_ARRAY_ID) >= cardNodes().size(); }, 90000))
        << "the wall's cards as the project's panels: " << Archive::objectCount(PANEL_ARRAY_ID) << " of "
        << cardNodes().size();

    showTab(QStringLiteral("Canvas"));
    QWidget *browser = nullptr;
    openFirstStrings(&browser);
    ASSERT_FALSE(HasFatalFailure());
    grabStep(QStringLiteral("strings"));

    HighlightTool &highlight = *app().engine().toolSet->highlightTool;
    auto *progress = browser->findChild<QLabel *>(QStringLiteral("progressLabel"));
    ASSERT_TRUE(progress);

    const int strings = 2;
    std::set<quint64> seen;
    for (int index = 0; index < strings; ++index) {
        SCOPED_TRACE(index);
        // The first string not yet associated.
        ASSERT_GT(shownChips(browser).size(), size_t(index));
        DiscoveredPanelsChipWidget *chip = shownChips(browser)[size_t(index)];
        ASSERT_EQ(leadsTo(chip), DiscoveredPanelPageData::Association);
        // Resting on the chip identifies its string on the wall; leaving it ends that.
        const QPoint onString(chip->width() / 4, chip->height() / 2);
        QTest::mouseMove(chip, onString);
        ASSERT_TRUE(pumpUntil([&] { return !highlight.identifiedNodes().empty(); }))
            << "the string identified while the pointer rests on its chip";
        const std::set<quint64> string = highlight.identifiedNodes();
        EXPECT_TRUE(seen.insert(*string.begin()).second) << "the same string twice";
        grabStep(QStringLiteral("string-%1-identified").arg(index + 1));
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(chip, &leave);
        ASSERT_TRUE(pumpUntil([&] { return highlight.identifiedNodes().empty(); }))
            << "the identification over once the pointer left the chip";

        // Chosen, the string's first card flashes: the one the operator places a fixture for next.
        // The pointer comes back onto the chip (moved, so that the chip sees it again).
        const QPoint back = onString + QPoint(2, 0);
        QTest::mouseMove(chip, back);
        QTest::mouseClick(chip, Qt::LeftButton, {}, back);
        const bool started = pumpUntil([&] { return progress->isVisible(); }, 10000);
        grabStep(QStringLiteral("string-%1-chosen").arg(index + 1));
        ASSERT_TRUE(started) << "the association's progress once the string was chosen";
        EXPECT_TRUE(progress->text().startsWith(QStringLiteral("Associating 1 of "))) << progress->text().toStdString();
        ASSERT_TRUE(pumpUntil([&] { return highlight.identifiedNodes() == std::set<quint64>{*string.begin()}; }))
            << "the string's first card flashing";
        grabStep(QStringLiteral("string-%1-associating").arg(index + 1));
        // Escape, where the keyboard sends it (the canvas has the association's keys), discards the
        // association and the browser is back on the strings.
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        ASSERT_TRUE(pumpUntil([&] { return !progress->isVisible(); })) << "the association discarded by Escape";
        ASSERT_TRUE(pumpUntil([&] {
            return shownChips(browser).size() >= size_t(strings) &&
                leadsTo(shownChips(browser).front()) == DiscoveredPanelPageData::Association;
        })) << "the browser back on the strings: "
            << shownChips(browser).size() << " chips";
    }
}

} // namespace
