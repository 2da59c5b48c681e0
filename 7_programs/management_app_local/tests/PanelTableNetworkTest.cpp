// The unit's panel table over receiver cards of the panel-network simulator: a panel controller
// on a network namespace of the test's own fills the open project's panel array, and the
// application's database watches carry every commit (panels, transfer progress) through the
// platform configuration to its panel table and filter, as on the unit. A card whose firmware is
// reloaded reboots: its row stays, marked rebooting, and is bound to the card again when the card
// is found anew. The unit's error tables carry a panel's error code to the table's status.
// The network cases need root (a network namespace with veth pairs).
#include "management_app_local/tests/LocalTestSupport.h"

#include "archive/EditTransaction.h"
#include "command_helpers/ProjectTemplates.h"
#include "models/CombinedPanelErrorModel.h"
#include "models/FixtureErrorModel.h"
#include "models/PanelErrorModel.h"
#include "models/PanelFilterModel.h"
#include "models/PanelModel.h"
#include "panel_comms/tests/PanelTestNetwork.h"
#include "panel_comms/tests/PanelTestProject.h"
#include "platform_configurations/PlatformConfiguration.h"
#include "widgets/system_panels/NetworkTopologyGraphicsScene.h"
#include "zentavo_objects/FixtureTemplateNames.h"

#include "testing/Bytes.h"
#include "zentavo_session_data/StorageLocations.h"

#include <QAbstractItemModelTester>
#include <QColor>
#include <QIcon>
#include <QImage>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>

namespace {

using ItemModels::PanelModel;
using panel_test::nodeOf;

const FixTemplateKey OlderKey(0x01, 0x01, 0x0ca1);
const FixTemplateKey NewerKey(0x02, 0x01, 0x0ca1);
constexpr QImage::Format Premultiplied = QImage::Format_ARGB32_Premultiplied;

class PanelTableNetwork : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SKIP_UNLESS_ROOT("create network namespaces and veth pairs");
        launched();
        ASSERT_TRUE(app().platformConfiguration());
        NewProjectData data;
        data.filePath = projectsDirectory() + QStringLiteral("/panel-table.zvb");
        ASSERT_TRUE(app().newProject(data));
        projectOpen = true;
        model = dynamic_cast<PanelModel *>(app().platformConfiguration()->panelList());
        // The filter's role has no virtual members to cast through: the configuration's child.
        for (QObject *child : app().platformConfiguration()->children())
            if (auto *found = dynamic_cast<ItemModels::PanelFilterModel *>(child);
                found && found->sourceModel() == model)
                filter = found;
        ASSERT_TRUE(model) << "the unit's factory makes the real panel table";
        ASSERT_TRUE(filter);
        ASSERT_EQ(model->rowCount(), 0);
        modelTester =
            std::make_unique<QAbstractItemModelTester>(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        filterTester =
            std::make_unique<QAbstractItemModelTester>(filter, QAbstractItemModelTester::FailureReportingMode::QtTest);

        // The card types as the fixture library would serve them: firmware, serial and the
        // parameters the controller reads at discovery. The library's firmware of the first is
        // newer than the cards' 1.4, that of the second older.
        for (const auto &[key, name] : {std::pair{OlderKey, "Test Card"}, std::pair{NewerKey, "Newer Card"}}) {
            FixtureTemplate &type = cardTypes[key];
            type.key = key;
            type.fixtureClass = FixtureClass::Fixture;
            type.name = QString::fromLatin1(name);
            for (const auto &[id, size] : std::vector<std::pair<quint16, quint8>>{{2, 8}, {3, 16}, {28, 6}, {214, 2}})
                type.addParameter(panel_test::definition(id, size, Parameter::Access::ReadOnly), false);
        }
        firmware.versions[OlderKey].firmware = SoftwareVersion(1, 5, 0);
        firmware.versions[NewerKey].firmware = SoftwareVersion(1, 3, 0);
        setLibraryTemplateLookup([this](const FixTemplateKey &key) { return cardType(key); });

        network = std::make_unique<panel_test::PanelTestNetwork>(2);
        ASSERT_TRUE(network->ok()) << network->error().toStdString();
    }
    void TearDown() override
    {
        controller.reset();
        network.reset();
        // Pool threads that the application started while this thread was in the test's
        // namespaces stay in them: the pool is emptied, so that later tasks start where the
        // process is again.
        QThreadPool::globalInstance()->waitForDone();
        modelTester.reset();
        filterTester.reset();
        setLibraryTemplateLookup(nullptr);
        if (projectOpen)
            app().closeProjectPrivate();
    }

    void startCards(std::vector<SimulatedCard> cards)
    {
        PanelWall wall;
        wall.cards = std::move(cards);
        network->attachSimulator(std::make_unique<PanelSimulator>(wall), 50);
        controller = std::make_unique<PanelController>(network->portInterfaces(), 1, &firmware, nullptr);
        controller->setTemplateLookup([this](const FixTemplateKey &key) { return cardType(key); });
        ASSERT_TRUE(controller->start(0));
    }

    QString text(NodeAddress node, int column) const
    {
        return model->indexOfNodeAddress(node.value, column).data().toString();
    }
    const PanelModel::Row *rowOf(NodeAddress node) const
    {
        const QModelIndex index = model->indexOfNodeAddress(node.value, 0);
        return index.isValid() ? &model->row(index.row()) : nullptr;
    }

    const FixtureTemplate *cardType(const FixTemplateKey &key) const
    {
        const auto found = cardTypes.find(key);
        return found == cardTypes.end() ? nullptr : &found->second;
    }
    QImage firmwareIcon(NodeAddress node) const
    {
        const QVariant icon =
            model->indexOfNodeAddress(node.value, PanelModel::FirmwareColumn).data(Qt::DecorationRole);
        return icon.canConvert<QIcon>()
            ? qvariant_cast<QIcon>(icon).pixmap(16, 16).toImage().convertToFormat(Premultiplied)
            : QImage();
    }

    std::map<FixTemplateKey, FixtureTemplate> cardTypes;
    panel_test::FirmwareTable firmware;
    std::unique_ptr<panel_test::PanelTestNetwork> network;
    std::unique_ptr<PanelController> controller;
    PanelModel *model = nullptr;
    ItemModels::PanelFilterModel *filter = nullptr;
    std::unique_ptr<QAbstractItemModelTester> modelTester;
    std::unique_ptr<QAbstractItemModelTester> filterTester;
    bool projectOpen = false;
};

TEST_F(PanelTableNetwork, DiscoveredCardsAreRowsAndARebootingCardKeepsItsRow)
{
    firmware.images[OlderKey] = QByteArray(10 * 1024, '\x5A');
    std::vector<SimulatedCard> cards{panel_test::testCard(1, 4, 0, OlderKey), panel_test::testCard(2, 4, 1, NewerKey)};
    ASSERT_NO_FATAL_FAILURE(startCards(cards));

    // Found, read and committed by the controller; each a row with its serial and firmware.
    ASSERT_TRUE(network->waitUntil(
        [&] { return model->rowCount() == 2 && !text(nodeOf(1), PanelModel::SerialColumn).isEmpty(); }, 10000))
        << model->rowCount();
    EXPECT_EQ(filter->rowCount(), 2);
    for (quint8 last : {1, 2}) {
        SCOPED_TRACE(int(last));
        const NodeAddress node = nodeOf(last);
        ASSERT_TRUE(network->waitUntil([&] { return !text(node, PanelModel::FirmwareColumn).isEmpty(); }));
        EXPECT_EQ(text(node, PanelModel::AddressColumn), QStringLiteral("00:1a:2b:3c:4d:0%1").arg(last));
        EXPECT_EQ(text(node, PanelModel::SerialColumn), QStringLiteral("SN%1").arg(last));
        EXPECT_EQ(text(node, PanelModel::FirmwareColumn), QStringLiteral("1.4"));
        EXPECT_EQ(text(node, PanelModel::TypeColumn), QString::fromLatin1(last == 1 ? "Test Card" : "Newer Card"));
        ASSERT_TRUE(controller->nodeState(node));
        EXPECT_EQ(rowOf(node)->panelId, quint32(controller->nodeState(node)->panelId));
    }
    // The unit's own older and newer firmware pictures.
    const QImage older = QImage(QStringLiteral(":/icons/firmware_older_16x16.png")).convertToFormat(Premultiplied);
    const QImage newer = QImage(QStringLiteral(":/icons/firmware_newer_16x16.png")).convertToFormat(Premultiplied);
    ASSERT_FALSE(older.isNull());
    ASSERT_FALSE(newer.isNull());
    // The controller compares the versions at the cards' next announcement.
    ASSERT_TRUE(
        network->waitUntil([&] { return !firmwareIcon(nodeOf(1)).isNull() && !firmwareIcon(nodeOf(2)).isNull(); }));
    EXPECT_EQ(firmwareIcon(nodeOf(1)), older);
    EXPECT_EQ(firmwareIcon(nodeOf(2)), newer);

    // Sorted by interface: the card on the first output first.
    EXPECT_EQ(filter->index(0, PanelModel::SerialColumn).data().toString(), QStringLiteral("SN1"));
    EXPECT_EQ(filter->index(1, PanelModel::SerialColumn).data().toString(), QStringLiteral("SN2"));

    // The first card's firmware is reloaded: the table follows the transfer, and the card,
    // rebooted and forgotten by the controller, keeps its row until it is found again.
    const int reloadedRow = model->indexOfNodeAddress(nodeOf(1).value, 0).row();
    const quint32 oldPanelId = rowOf(nodeOf(1))->panelId;
    std::set<QString> statuses;
    bool keptWhileAway = false;
    // Gone before what it records.
    QObject watcher;
    QObject::connect(model, &QAbstractItemModel::dataChanged, &watcher, [&] {
        const PanelModel::Row *row = rowOf(nodeOf(1));
        if (!row)
            return;
        statuses.insert(model->statusOf(model->indexOfNodeAddress(nodeOf(1).value, 0).row()));
        if (row->panelId == PanelModel::NoId)
            keptWhileAway = model->rowCount() == 2 && text(nodeOf(1), PanelModel::SerialColumn).isEmpty();
    });
    // Replies late enough for the transfer to outlast a few progress publications.
    network->simulator()->faults(0).delayMs = 60;
    PanelController::IdSet ids;
    ids.set(size_t(oldPanelId));
    controller->reloadFirmware(ids);
    ASSERT_TRUE(network->waitUntil([&] { return network->simulator()->state(0).rebootsReceived > 0; }, 10000));
    ASSERT_TRUE(network->waitUntil(
        [&] {
            const PanelModel::Row *row = rowOf(nodeOf(1));
            return row && row->panelId != PanelModel::NoId && !(row->rowFlags & PanelModel::Rebooting) &&
                controller->nodeState(nodeOf(1)) && !controller->nodeState(nodeOf(1))->pending &&
                !text(nodeOf(1), PanelModel::SerialColumn).isEmpty();
        },
        10000));
    EXPECT_TRUE(statuses.count(QStringLiteral("Burning Firmware")) ||
                statuses.count(QStringLiteral("Erasing Firmware")))
        << "the transfer's progress reached the table";
    EXPECT_TRUE(statuses.count(QStringLiteral("Rebooting")));
    EXPECT_TRUE(keptWhileAway) << "the row stayed while the card was away";

    // Bound again: the same row, the card's new panel, its serial and firmware back.
    EXPECT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->indexOfNodeAddress(nodeOf(1).value, 0).row(), reloadedRow);
    EXPECT_EQ(rowOf(nodeOf(1))->panelId, quint32(controller->nodeState(nodeOf(1))->panelId));
    EXPECT_EQ(text(nodeOf(1), PanelModel::SerialColumn), QStringLiteral("SN1"));
    ASSERT_TRUE(network->waitUntil([&] { return !text(nodeOf(1), PanelModel::FirmwareColumn).isEmpty(); }));
    EXPECT_EQ(text(nodeOf(1), PanelModel::FirmwareColumn), QStringLiteral("1.4"));
    EXPECT_EQ(text(nodeOf(2), PanelModel::SerialColumn), QStringLiteral("SN2")) << "the other card was left alone";
    EXPECT_EQ(filter->rowCount(), 2);
}

// The unit's error tables under its panel table: a panel's error code committed to the open
// project reaches the table's status column as its severity, with the unit's own picture.
class UnitPanelErrors : public ::testing::Test
{
protected:
    void SetUp() override
    {
        launched();
        ASSERT_TRUE(app().platformConfiguration());
        NewProjectData data;
        data.filePath = projectsDirectory() + QStringLiteral("/panel-errors.zvb");
        ASSERT_TRUE(app().newProject(data));
        projectOpen = true;
    }
    void TearDown() override
    {
        if (projectOpen)
            app().closeProjectPrivate();
    }

    static void commitPanel(quint32 id, std::initializer_list<PID> errors)
    {
        Panel panel(NodeAddress(0x001a2b3c4d050000ull), FixTemplateKey(0x01, 0x01, 0x0ca1));
        panel.setId(id);
        for (const PID &error : errors)
            panel.addErrorStatus(0, error, {});
        Archive::EditTransaction transaction;
        Archive::ObjectId objectId = id;
        if (Archive::getObject(PANEL_ARRAY_ID, id))
            *Archive::editObject(PANEL_ARRAY_ID, id).as<Panel>() = panel;
        else
            Archive::addObject(PANEL_ARRAY_ID, objectId, Archive::ObjectPtr(std::make_unique<Panel>(panel)));
        transaction.commit();
    }

    bool projectOpen = false;
};

TEST_F(UnitPanelErrors, APanelsErrorCodeShowsAsItsSeverityInThePanelTable)
{
    PlatformConfiguration &configuration = *app().platformConfiguration();
    auto *model = dynamic_cast<PanelModel *>(configuration.panelList());
    auto *combined = dynamic_cast<ErrorModels::CombinedPanelErrorModel *>(configuration.combinedPanelErrors());
    ASSERT_TRUE(model);
    ASSERT_TRUE(combined) << "the unit's factory makes the real error tables";
    ASSERT_TRUE(dynamic_cast<ErrorModels::PanelErrorModel *>(configuration.panelErrors()));
    ASSERT_TRUE(dynamic_cast<ErrorModels::FixtureErrorModel *>(configuration.fixtureErrors()));

    const auto statusIcon = [&] {
        const QVariant icon = model->index(0, PanelModel::StatusColumn).data(Qt::DecorationRole);
        return icon.canConvert<QIcon>()
            ? qvariant_cast<QIcon>(icon).pixmap(16, 16).toImage().convertToFormat(Premultiplied)
            : QImage();
    };
    commitPanel(7, {PID(2305, 0)});
    ASSERT_TRUE(
        pumpUntil([&] { return model->rowCount() == 1 && combined->errorSeverity(7) != SeverityLevel::None; }, 10000));
    EXPECT_EQ(combined->errorSeverity(7), SeverityLevel::Warning);
    const QImage warning = QImage(QStringLiteral(":/icons/warning_16x16.png")).convertToFormat(Premultiplied);
    ASSERT_FALSE(warning.isNull());
    ASSERT_TRUE(pumpUntil([&] { return !statusIcon().isNull(); }, 10000));
    EXPECT_EQ(statusIcon(), warning);

    // Cleared: no picture, a transparent colour in its place.
    commitPanel(7, {});
    ASSERT_TRUE(pumpUntil([&] { return combined->errorSeverity(7) == SeverityLevel::None; }, 10000));
    EXPECT_TRUE(statusIcon().isNull());
    EXPECT_EQ(model->index(0, PanelModel::StatusColumn).data(Qt::DecorationRole).value<QColor>(),
              QColor(Qt::transparent));
}

// The unit's topology diagram over the same discovery: a distribution unit card found on trunk A's
// first output becomes the diagram's unit box with its ten port columns, and the cards behind its
// first two ports are the counts of those columns.
TEST_F(PanelTableNetwork, DiscoveredCardsAreTheDiagramsUnitPortsAndCounts)
{
    auto *scene =
        dynamic_cast<SystemPanels::NetworkTopologyScene *>(app().platformConfiguration()->networkTopologyScene());
    ASSERT_TRUE(scene) << "the unit's factory makes the real diagram";
    FixtureTemplate &unitType = cardTypes[dorskFixTemplateKey];
    unitType = cardTypes[OlderKey];
    unitType.key = dorskFixTemplateKey;
    unitType.fixtureClass = FixtureClass::DistributionUnit;
    std::vector<SimulatedCard> cards{panel_test::testCard(3, 4, 0, dorskFixTemplateKey),
                                     panel_test::testCard(1, 4, 0, OlderKey), panel_test::testCard(2, 4, 1, OlderKey)};
    for (SimulatedCard &card : cards)
        card.subPort = 1;
    ASSERT_NO_FATAL_FAILURE(startCards(cards));

    ASSERT_TRUE(network->waitUntil([&] { return scene->dorskItems().size() == 1; }, 10000));
    const DorskSceneItem *unit = scene->dorskItems().begin()->second;
    EXPECT_EQ(unit->panelInterface(), Panel::Interface(0, 1));
    EXPECT_EQ(unit->serialNumber(), QStringLiteral("SN3"));
    const auto &ports = scene->portItems().begin()->second;
    ASSERT_EQ(ports.size(), 10u);
    ASSERT_TRUE(
        network->waitUntil([&] { return ports[0]->fixtureCount() == 1 && ports[1]->fixtureCount() == 1; }, 10000))
        << ports[0]->fixtureCount() << " " << ports[1]->fixtureCount();
    EXPECT_TRUE(ports[0]->isVisible());
    EXPECT_TRUE(ports[1]->isVisible());
    EXPECT_FALSE(ports[2]->isVisible()) << "nothing behind the third port";
}

} // namespace
