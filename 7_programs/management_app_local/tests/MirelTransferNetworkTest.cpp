// Mirel copy and paste end to end: one module's 26 colour parameters read from a simulated
// receiver card through the panel controller, and pasted onto two other modules of the card; a
// Calvio profile uploaded to the card.
// Needs root (a network namespace with veth pairs).
#include "management_app_local/tests/LocalTestSupport.h"

#include "management_app_local/tests/CalvioTestBundles.h"

#include "management_app_local/LocalCalvioDelegate.h"
#include "management_app_local/LocalMirelTransfer.h"
#include "zentavo_objects/CachedProfile.h"

#include "mirel/tests/MirelNetworkProject.h"
#include "testing/Bytes.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace mirel_test;
using panel_test::nodeOf;

const FixTemplateKey CmsPanelKey(0x03, 0x01, 0x0ca1);
constexpr int Columns = 4;
constexpr int Rows = 2;

std::vector<Parameter> cmsDefinitions()
{
    std::vector<Parameter> definitions;
    for (quint16 id : MirelInterface::copyParameterIds())
        for (int instance = 0; instance < Columns * Rows; ++instance)
            definitions.push_back(Parameter::define(PID(id, quint16(instance)), 2, Parameter::Access::ReadWrite,
                                                    Parameter::Type::SignedInt, Parameter::Unit::Dimensionless,
                                                    Parameter::Cacheable, Parameter::Scope::All));
    return definitions;
}

// The card's value of a PID: id and instance in one byte each, so that every register differs.
QByteArray cardValue(quint16 id, int instance)
{
    return QByteArray(1, char(id - 500)) + QByteArray(1, char(instance));
}

class MirelTransferNetwork : public ::testing::Test, protected MirelNetworkProject
{
protected:
    void SetUp() override
    {
        SKIP_UNLESS_ROOT("create network namespaces and veth pairs");
        launched();
        ASSERT_NO_FATAL_FAILURE(create(1, CmsPanelKey, cmsDefinitions(), Columns, Rows,
                                       {{Calvio::CachedProfilesArrayId, 0x3FFFFFFFu, QStringLiteral("calvio_profiles"),
                                         Calvio::CachedProfilesArrayCapacity}}));
        fixture = addFixture({type, QPointF(0, 0), 0.0, 0, nodeOf(1).value, false});
        SimulatedCard card = panel_test::testCard(1, 4, 0, CmsPanelKey);
        for (quint16 id : MirelInterface::copyParameterIds())
            for (int instance = 0; instance < Columns * Rows; ++instance)
                card.parameters[0][{id, quint8(instance)}] = cardValue(id, instance);
        ASSERT_NO_FATAL_FAILURE(start({card}, 1));
    }
    void TearDown() override
    {
        tearDown();
        // Back to the application object's own hooks.
        PanelParameterHooks::install(&app());
    }

    quint32 fixture = 0;
};

QByteArray copied;
void keepCopy(const QByteArray &data)
{
    copied = data;
}

TEST_F(MirelTransferNetwork, CopiesModule7AndPastesItOntoModules0And5)
{
    // Local module number 7 of a 4 x 2 grid is column 3, row 1: index 7.
    select(fixture, {2252800 + qint32(fixture) * 256 + 7});
    QString error;
    const std::optional<MirelCopySource> source = MirelInterface::copyParameters(error);
    ASSERT_TRUE(source) << error.toStdString();

    LocalMirelTransfer transfer([&](quint64 node, const PID &pid) -> std::optional<QByteArray> {
        const auto object = Archive::getObject(PANEL_ARRAY_ID, topology.panelIdForNode(node));
        const auto *panel = object.as<Panel>();
        return panel ? std::optional<QByteArray>(panel->parameterValue(pid, false)) : std::nullopt;
    });
    copied.clear();
    transfer.startCopy(*source, &keepCopy);
    ASSERT_TRUE(network->waitUntil([&] { return !copied.isEmpty(); }, 30000));
    const MirelColourValues values = readMirelColourData(copied, error);
    ASSERT_EQ(values.size(), 26u);
    EXPECT_EQ(copied.left(8).toHex(), QByteArray("000000010000001a"));
    quint16 id = 520;
    for (const auto &[pid, value] : values) {
        EXPECT_EQ(pid, PID(id, 7));
        EXPECT_EQ(value, cardValue(id, 7)) << id;
        ++id;
    }

    // Local numbers 0 and 3: indexes 0 and 5.
    select(fixture, {2252800 + qint32(fixture) * 256 + 0, 2252800 + qint32(fixture) * 256 + 3});
    const MirelPasteTargets targets = MirelInterface::pasteParameters();
    ASSERT_EQ(targets, (MirelPasteTargets{{nodeOf(1).value, {0, 5}}}));
    ASSERT_TRUE(LocalMirelTransfer::paste(targets, copied, error));
    ASSERT_TRUE(network->waitUntil([&] { return reg(0, 545, 5) == cardValue(545, 7); }, 5000));
    for (quint16 pid : MirelInterface::copyParameterIds()) {
        EXPECT_EQ(reg(0, pid, 0), cardValue(pid, 7)) << pid;
        EXPECT_EQ(reg(0, pid, 5), cardValue(pid, 7)) << pid;
        EXPECT_EQ(reg(0, pid, 6), cardValue(pid, 6)) << "a module not pasted onto";
    }
}

TEST_F(MirelTransferNetwork, ACalvioProfileIsUploadedToTheGivenPanelsCardsOfItsType)
{
    QTemporaryDir storage;
    const QString folder = QDir(storage.path()).filePath(QStringLiteral("calvio"));
    LocalCalvioDelegate delegate(app().engine(), folder, [&] { return controller.get(); });
    delegate.loadStoredProfiles();
    const QByteArray curves(1500, 'p');
    ASSERT_TRUE(delegate.importProfileBundle(
        writeProfileBundle(QDir(storage.path()), QStringLiteral("Warm"), curves, CmsPanelKey)));
    ASSERT_TRUE(delegate.importProfileBundle(
        writeProfileBundle(QDir(storage.path()), QStringLiteral("Other"), QByteArray(1500, 'o'))));
    std::map<QString, Archive::ConstObjectPtr> byName;
    Archive::ConstArrayIterator profiles = Archive::ConstArrayIterator::committed(Calvio::CachedProfilesArrayId);
    while (profiles.next())
        byName[profiles.object().as<Calvio::CachedProfile>()->metadata.name] = profiles.object();
    ASSERT_EQ(byName.size(), 2u);
    const auto &warm = *byName[QStringLiteral("Warm")].as<Calvio::CachedProfile>();
    const auto &other = *byName[QStringLiteral("Other")].as<Calvio::CachedProfile>();

    // A mixed selection: the card's panel and a panel of another type.
    const quint32 cardPanel = topology.panelIdForNode(nodeOf(1).value);
    Archive::ObjectId foreignPanel = cardPanel + 1;
    {
        Archive::EditTransaction transaction;
        auto foreign = std::make_unique<Panel>();
        foreign->key = FixTemplateKey(10, 1, 0x032C);
        Archive::addObject(PANEL_ARRAY_ID, foreignPanel, Archive::ObjectPtr(std::move(foreign)));
        transaction.commit();
    }
    Bitvector panels;
    panels.set(cardPanel, true);
    panels.set(foreignPanel, true);

    // The other type's curves go to no card of this type.
    const Calvio::UploadResult refused = delegate.uploadProfile(panels, other);
    EXPECT_EQ(refused.sent, 1) << "the foreign panel is of the other profile's type";
    EXPECT_EQ(refused.skipped, 1);
    Bitvector cardOnly;
    cardOnly.set(cardPanel, true);
    const Calvio::UploadResult none = delegate.uploadProfile(cardOnly, other);
    EXPECT_EQ(none.sent, 0);
    EXPECT_EQ(none.skipped, 1);

    const Calvio::UploadResult result = delegate.uploadProfile(panels, warm);
    EXPECT_EQ(result.sent, 1);
    EXPECT_EQ(result.skipped, 1);
    ASSERT_TRUE(network->waitUntil(
        [&] {
            return network->simulator()->wall().cards[0].blocks.count(0) &&
                network->simulator()->wall().cards[0].blocks.at(0).count(48) &&
                network->simulator()->wall().cards[0].blocks.at(0).at(48) == curves;
        },
        10000));
}

} // namespace
