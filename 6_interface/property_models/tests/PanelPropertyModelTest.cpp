// The panel property model over an in-memory project of panels, root nodes, sub-fixtures and
// distribution units selected in the application's selection: the summary of the selection, the
// device requests it sends (recorded through PanelOperations), the root-node configuration block
// and name as bytes, the distribution-unit commands through the real executor, and the
// classification sets with their notifications.

#include "property_models/PanelPropertyModel.h"

#include "property_models/PanelOperations.h"
#include "property_models/tests/PropertyModelTesting.h"

#include "appengine/actions/ContextMenuActions.h"
#include "appengine/dialogs/Dialogs.h"
#include "appengine/dialogs/MessageBoxes.h"
#include "appengine/notifications/NotificationController.h"
#include "appengine/selection/ZentavoSelectionManager.h"
#include "commands/DorskCommands.h"
#include "commands/tests/CommandHarness.h"
#include "models/tests/PanelProjectTesting.h"
#include "topology/PanelTopology.h"
#include "zentavo_objects/DorskConfiguration.h"

#include "testing/Bytes.h"

#include <QAction>
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <deque>

namespace property_model_test {
namespace {

using models_testing::PanelProject;
using models_testing::parameter;
using DeviceModel = PanelPropertyModel;
using T = Parameter::Type;
using U = Parameter::Unit;
using A = Parameter::Access;

// Product 3, family 2, manufacturer 0x0123. The block test below expects the same key as the bytes
// 03 02 23 01.
constexpr FixTemplateKey subKey{3, 2, 0x0123};
// A node address is this value shifted left by 16 bits with the sub-slot in the low bits. The root
// node itself has slot 0, which makes its address 0x1a2b0000f00000.
constexpr quint64 RootMac = 0x001a2b0000f0ull;

// Every request, as one line each.
class RecordingOperations : public PanelOperations
{
public:
    // The node is written in hexadecimal and the parameter id in decimal, as in "read
    // 1a2b0000010000 15".
    void readPanelParameter(quint64 node, const PID &pid) override
    {
        calls.push_back("read " + hex(node) + " " + std::to_string(pid.id));
    }
    // The suffix " all" appears when onlyKnown is false, so an expected line without it also
    // checks that the flag was set. Setting parameter 7 to one reads "write <nodes> 7=01".
    void writePanelParameter(const std::set<quint64> &nodes, const PID &pid, const QByteArray &value,
                             bool onlyKnown) override
    {
        calls.push_back("write " + list(nodes) + " " + std::to_string(pid.id) + "=" + value.toHex().toStdString() +
                        (onlyKnown ? "" : " all"));
    }
    // The log line holds just the number of entries, one for each addressed node. The bytes are
    // checked through the stored list.
    void writePanelParameters(const ParameterWriteList &writes, bool onlyKnown) override
    {
        EXPECT_TRUE(onlyKnown);
        lists.push_back(writes);
        calls.push_back("writes " + std::to_string(writes.size()));
    }
    void resetPanels(const std::set<quint64> &nodes) override { calls.push_back("reset " + list(nodes)); }
    void sendRootNodeConfiguration(const std::set<quint64> &nodes, const QByteArray &block) override
    {
        blocks.push_back(block);
        calls.push_back("block " + list(nodes));
    }
    // The return value is scripted through reloadStarts, so that a test can play a reload that
    // does not start.
    bool reloadFirmware(const Bitvector &panelIds) override
    {
        std::string ids;
        for (const uint32_t id : panelIds)
            ids += (ids.empty() ? "" : ",") + std::to_string(id);
        calls.push_back("reload " + ids);
        return reloadStarts;
    }

    static std::string hex(quint64 node) { return QByteArray::number(node, 16).toStdString(); }
    static std::string list(const std::set<quint64> &nodes)
    {
        std::string text;
        for (const quint64 node : nodes)
            text += (text.empty() ? "" : ",") + hex(node);
        return text;
    }
    // Returns the requests since the last call and forgets them, which lets a test check one step
    // at a time. The lists and blocks are not cleared; tests look at their size or their last
    // element.
    std::string take()
    {
        std::string text;
        for (const std::string &call : calls)
            text += (text.empty() ? "" : "; ") + call;
        calls.clear();
        return text;
    }

    std::vector<std::string> calls;
    std::vector<ParameterWriteList> lists;
    std::vector<QByteArray> blocks;
    bool reloadStarts = true;
};

// The root-node dialog: records what it was given, edits as scripted.
class RootNodeDialogs : public Dialogs
{
public:
    // What the model offered is stored before the edit, so given shows the untouched
    // configuration. A rejected dialog changes nothing. Otherwise index 4, which is sub-slot 5,
    // gets a new key and the name is replaced.
    int configureRootNode(RootNodeConfigurationEdit &edit, QWidget *) override
    {
        shown.push_back(edit.currentName.toStdString() + "|" + edit.defaultName.toStdString());
        given = edit.configuration;
        if (result != RootNodeRejected) {
            edit.configuration[4] = FixTemplateKey(9, 8, 0x0302);
            edit.name = name;
        }
        return result;
    }
    int result = RootNodeRejected;
    QString name;
    RootNodeConfiguration given;
    std::vector<std::string> shown;
};

// Answers the reset question as scripted and records its title.
class ResetBoxes : public MessageBoxes
{
public:
    // The expectations run for each question asked: the buttons must be Yes and Cancel, with
    // Cancel as the default. The message text is not checked.
    QMessageBox::StandardButton show(Kind, QWidget *, const QString &title, const QString &,
                                     QMessageBox::StandardButtons buttons,
                                     QMessageBox::StandardButton defaultButton) override
    {
        EXPECT_EQ(buttons, QMessageBox::StandardButtons(QMessageBox::Yes | QMessageBox::Cancel));
        EXPECT_EQ(defaultButton, QMessageBox::Cancel);
        asked.push_back(title.toStdString());
        return answer;
    }
    QMessageBox::StandardButton answer = QMessageBox::Cancel;
    std::vector<std::string> asked;
};

// Wires the model to a real topology and selection, with recorders in place of the device requests
// and message boxes. Tests commit panels, select them and read the properties, flags, actions and
// recorded requests. A test that registers a context menu action must call attach() again, because
// the constructor has already attached the model, and must unregister the action before it goes
// out of scope.
class PanelPropertyModelTest : public ::testing::Test
{
protected:
    PanelPropertyModelTest()
    {
        for (const FixTemplateKey &key : {models_testing::tileKey, models_testing::rootKey, subKey}) {
            FixtureTemplate &type = project.templates[key];
            // The sub-fixture type starts as a copy of the tile type and differs in key, name and
            // class. The tile key comes first in the list, so its template is filled before it is
            // copied.
            if (key == subKey) {
                type = project.templates[models_testing::tileKey];
                type.key = subKey;
                type.name = QStringLiteral("Sub");
                type.fixtureClass = FixtureClass::Subdevice;
            }
            // The tests report values for parameter 2, the firmware version in 8 bytes, parameter
            // 7, the beacon in one byte, and parameter 1050, the root-node name in 252 bytes.
            type.addParameter(parameter(2, 0, 8, T::UnsignedInt, U::Dimensionless), false);
            type.addParameter(parameter(7, 0, 1, T::UnsignedInt, U::Dimensionless, A::ReadWrite), false);
            type.addParameter(parameter(25, 0, 1, T::UnsignedInt, U::Dimensionless, A::ReadWrite), false);
            type.addParameter(parameter(1050, 0, 252, T::String, U::Dimensionless, A::ReadWrite), false);
        }
        // Every project holds its distribution units' settings.
        command_test::commitEdit([] {
            Archive::ObjectId id = dorskConfigurationRef.objectId;
            Archive::addObject(dorskConfigurationRef.arrayId, id,
                               Archive::ObjectPtr(std::make_unique<DorskConfiguration>()));
        });
        // Both replacements are installed before the model exists, so that no request or question
        // of the model can pass them by.
        MessageBoxes::install(&boxes);
        PanelOperations::install(&operations);
        DeviceModel::Sources sources;
        sources.topology = &topology;
        sources.selection = &selection;
        // The flag is read when the model asks, so a test can flip configured between two calls
        // without building a new model.
        sources.selectionHasConfiguredFixtures = [this] { return configured; };
        // With the manual clock the time of the edit gate moves only when a test calls advance().
        sources.clock = &clock;
        model = std::make_unique<DeviceModel>(std::move(sources), nullptr);
        QObject::connect(&selection, &SelectionManager::selectionChanged, model.get(),
                         [this](const IdChangeSet &deselected, const IdChangeSet &selected) {
                             model->selectionChanged(deselected, selected);
                         });
        model->attach();
        // Created after the attach, so signals sent while attaching do not show up in the first
        // take().
        record = std::make_unique<SignalRecord>(*model);
    }
    ~PanelPropertyModelTest() override
    {
        // The record was built on the model and must go before it, and the model goes before the
        // recorders are taken out. The installed pointers refer to members of this fixture or to a
        // test's local object, so they are cleared here.
        record.reset();
        model.reset();
        PanelOperations::install(nullptr);
        Dialogs::install(nullptr);
        MessageBoxes::install(nullptr);
        NotificationController::clearAll();
    }

    // Commits the panels and hands the change to the topology and the model, as the
    // configuration does.
    void commit(const std::vector<Panel> &panels, const std::vector<quint32> &removed = {})
    {
        // The topology is rebuilt before the model hears of the change, because the model reads it
        // as one of its sources and would otherwise evaluate the new panels against the old tree.
        const PanelChanges changes = project.commit(panels, removed);
        topology.clear();
        topology.populate();
        model->panelsChanged(changes);
    }
    // Works on its own copy of the panel and replaces a value already stored under the same id.
    // The sub-index is 0 throughout.
    static Panel reporting(Panel panel, std::initializer_list<std::pair<quint16, QByteArray>> values)
    {
        for (const auto &[id, raw] : values)
            panel.parameters[PID(id, 0)] = {quint32(A::ReadWrite), raw};
        return panel;
    }
    // The name is padded with zero bytes to the full 252 bytes, the form in which the model also
    // writes it. Two root nodes in one test need different mac values, since the address is built
    // from nothing else.
    static Panel rootNode(quint32 id, quint64 mac = RootMac, const QByteArray &name = "Stage")
    {
        Panel root = PanelProject::panel(id, 0, models_testing::rootKey);
        root.nodeAddress = NodeAddress(mac << 16);
        return reporting(root, {{1050, name.leftJustified(252, '\0')}});
    }
    // The shared mac is what ties a sub-fixture to its root node. Slot 1 under RootMac gives the
    // address 0x1a2b0000f00001.
    static Panel subFixture(quint32 id, quint16 slot, quint64 mac = RootMac)
    {
        Panel sub = PanelProject::panel(id, 0, subKey);
        sub.nodeAddress = NodeAddress(mac << 16 | slot);
        return sub;
    }
    // The index in the interface is the one under which the settings are stored: dorsk(1, 1) reads
    // those at DorskPosition{0, 1}.
    static Panel dorsk(quint32 id, quint8 index)
    {
        Panel unit = PanelProject::panel(id, 0, dorskFixTemplateKey);
        unit.interface = Panel::Interface(0, index);
        return unit;
    }
    // The new ids replace the previous selection. An empty list therefore leaves no panel
    // selected, which the action table uses as its first row.
    void selectPanels(const std::vector<quint32> &ids)
    {
        Bitvector bits(2048);
        for (const quint32 id : ids)
            bits.set(id);
        selection.selectPanels(bits, SelectionManager::Clear | SelectionManager::Select);
    }
    void selectFixtures(std::initializer_list<quint32> ids)
    {
        Bitvector bits(4096);
        for (const quint32 id : ids)
            bits.set(id);
        selection.selectFixtures(bits, SelectionManager::Clear | SelectionManager::Select);
    }
    // A fixture at the address (0: none).
    static void addFixture(quint32 id, quint64 address)
    {
        Archive::EditTransaction transaction;
        auto fixture = std::make_unique<Fixture>();
        fixture->nodeAddress = address;
        Archive::ObjectId objectId = id;
        Archive::addObject(FIXTURE_ARRAY_ID, objectId, Archive::ObjectPtr(std::move(fixture)));
        transaction.commit();
    }
    static void storeDorsk(const DorskPosition &position, const DorskProperties &properties)
    {
        // Starts from the pending configuration, so the settings of the other units survive when
        // one unit is stored.
        command_test::commitEdit([&] {
            DorskConfiguration configuration;
            if (const auto *stored = Archive::getPendingObject(dorskConfigurationRef).as<DorskConfiguration>())
                configuration = *stored;
            configuration.setProperties(position, properties);
            Archive::ObjectId id = dorskConfigurationRef.objectId;
            // The assignment replaces the whole stored object, so the copy is given that object's
            // id first.
            if (Archive::getPendingObject(dorskConfigurationRef)) {
                configuration.setId(id);
                *Archive::editObject(dorskConfigurationRef).as<DorskConfiguration>() = configuration;
            } else {
                Archive::addObject(dorskConfigurationRef.arrayId, id,
                                   Archive::ObjectPtr(std::make_unique<DorskConfiguration>(configuration)));
            }
        });
    }
    // The value as text, "-" when invalid.
    std::string text(int property) const
    {
        const QVariant value = model->value(property);
        return value.isValid() ? value.toString().toStdString() : "-";
    }
    // Properties 0 to 14 as "id=value", invalid values as "-".
    std::string values() const
    {
        std::string state;
        for (int property = 0; property <= 14; ++property) {
            const QVariant value = model->value(property);
            std::string shown = "-";
            // The address, type key and version types are formatted by hand, so that differences
            // show in the compared line. An address appears in hexadecimal without leading zeros:
            // 1a2b0000010000 for panel 1.
            if (value.userType() == qMetaTypeId<NodeAddress>())
                shown = QByteArray::number(value.value<NodeAddress>().value, 16).toStdString();
            else if (value.userType() == qMetaTypeId<FixTemplateKey>())
                shown = value.value<FixTemplateKey>().toString().toStdString();
            else if (value.userType() == qMetaTypeId<SoftwareVersion>()) {
                const SoftwareVersion v = value.value<SoftwareVersion>();
                shown = std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch);
            } else if (value.userType() == qMetaTypeId<PanelConfigVersion>())
                shown = "cfg" + std::to_string(value.value<PanelConfigVersion>().revision);
            else if (value.isValid())
                shown = value.toString().toStdString();
            state += (property ? " " : "") + std::to_string(property) + "=" + shown;
        }
        return state;
    }
    uint flagsOf(int property) const { return uint(model->flags(property)); }
    // Pumps the model's timers on the manual clock.
    void advance(int ms)
    {
        // The clock moves before the events are processed, so whatever runs in this pass already
        // sees the new time.
        clock.advanceMs(uint64_t(ms));
        QCoreApplication::processEvents();
    }
    std::string notificationText(const NotificationId &id) const
    {
        // A missing notification gives "(none)", so a failed comparison shows that nothing was
        // posted instead of ending in a null access.
        const std::shared_ptr<Notification> shown = NotificationController::notification(id);
        return shown ? shown->text().toStdString() : "(none)";
    }

    // The selection takes the address of the topology, so the topology has to be declared before
    // it. The model and its record come last because they depend on the members above.
    PanelProject project;
    command_test::CommandHarness harness;
    PanelTopology topology;
    ZentavoSelectionManager selection{nullptr, &topology};
    ManualWaitClock clock;
    RecordingOperations operations;
    ResetBoxes boxes;
    bool configured = false;
    std::unique_ptr<DeviceModel> model;
    std::unique_ptr<SignalRecord> record;
};

TEST_F(PanelPropertyModelTest, TheSummaryOfTheSelection)
{
    // The length is given because the literal contains zero bytes, at which a plain string would
    // end. Bytes 0 and 1 are read as major and minor, so this value shows as 1.4.0.
    const QByteArray firmware14("\x01\x04\x00\x00\x00\x00\x00\x00", 8);
    commit({reporting(PanelProject::panel(1), {{2, firmware14}}), reporting(PanelProject::panel(2), {{2, firmware14}}),
            rootNode(3)});
    // With nothing selected the object id is 4294967295, which is 0xFFFFFFFF, and the type key has
    // its bits set in the same way. Properties 11 to 14 read false here, while 11 turns invalid
    // once a plain panel is selected.
    EXPECT_EQ(values(),
              "0=4294967295 1=0xffff,255,255 2=0 3=- 4=- 5=- 6= 7= 8=- 9=- 10=- 11=false 12=false "
              "13=false 14=false")
        << "nothing selected yet";

    struct Row
    {
        const char *what;
        std::vector<quint32> panels;
        std::string values;
    };
    // With two panels the type and both versions stay because they are equal. The address becomes
    // invalid, the serial number empty and the object id 4294967295. The root node reports no
    // parameter 2 and so shows version 0.0.0.
    const Row rows[] = {
        {"one panel",
         {1},
         "0=1 1=0x0123,02,01 2=1a2b0000010000 3=SN1 4=1.4.0 5=cfg0 6= 7= 8=- 9=- 10=- 11=- 12=true 13=false "
         "14=false"},
        {"two panels",
         {1, 2},
         "0=4294967295 1=0x0123,02,01 2=- 3= 4=1.4.0 5=cfg0 6= 7= 8=- 9=- 10=- 11=- 12=true 13=false 14=false"},
        {"a root node",
         {3},
         "0=3 1=0x0123,02,02 2=1a2b0000f00000 3=SN3 4=0.0.0 5=cfg65535 6=Stage 7= 8=- 9=- 10=- 11=- 12=true "
         "13=false 14=false"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        selectPanels(row.panels);
        EXPECT_EQ(values(), row.values);
    }

    // A card that announced the old protocol shows no serial number.
    Panel legacy = reporting(PanelProject::panel(4), {{2, firmware14}});
    legacy.flags = Panel::OldProtocolFlag;
    commit({legacy});
    selectPanels({4});
    EXPECT_EQ(text(DeviceModel::PanelSerialNumber), "");
    EXPECT_EQ(text(DeviceModel::PanelPresent), "true");

    // Groups, layers or presets selected afterwards leave every value as it was.
    selectPanels({1});
    const std::string one = values();
    Bitvector groups(200);
    groups.set(0);
    // Drops the signals of the selections above, so that the empty record below speaks for the
    // group selection alone.
    record->take();
    selection.selectGroups(groups, SelectionManager::Select);
    EXPECT_EQ(values(), one);
    EXPECT_EQ(record->take(), "");
}

// The first item decides. If it has no panel, the property is invalid even though the second one
// has a panel; if it has one, the later item without a panel does not take the answer back.
TEST_F(PanelPropertyModelTest, PanelPresentDependsOnTheOrderOfTheItems)
{
    commit({PanelProject::panel(1)});
    const quint64 withPanel = PanelProject::panel(1).nodeAddress.value;
    struct Row
    {
        quint64 first;
        quint64 second;
        const char *present;
    };
    // Fixture 1 first, fixture 2 second (the selection walks ids in order).
    for (const Row &row : {Row{0, withPanel, "-"}, Row{withPanel, 0, "true"}}) {
        SCOPED_TRACE(row.present);
        // In the first round neither fixture exists yet, hence the check before removing. In the
        // second the old pair must go before the ids are used again.
        command_test::commitEdit([] {
            for (const quint32 id : {1u, 2u})
                if (const Archive::ConstObjectPtr old = Archive::getPendingObject(FIXTURE_ARRAY_ID, id))
                    Archive::removeObject(FIXTURE_ARRAY_ID, old);
        });
        addFixture(1, row.first);
        addFixture(2, row.second);
        // Both rounds select the same two ids. Clearing in between makes the second selection a
        // real change that the model has to evaluate.
        selection.clearSelection(ZentavoSelectionManager::NoKind);
        selectFixtures({1, 2});
        EXPECT_EQ(text(DeviceModel::PanelPresent), row.present);
    }
}

// The extra flag appears when the whole selection shares the state: 0x1000 for older and 0x2000
// for newer firmware, on top of the usual 3. Panels 1 and 2 share bit 0 and give 0x1003. Panels 2
// and 3 share none and give 3.
TEST_F(PanelPropertyModelTest, FirmwareVersionsAndTheirFlags)
{
    // Flags bit 0: older than the library's firmware; bit 1: newer; bits 8, 9 the same for the
    // panel configuration.
    Panel older = reporting(PanelProject::panel(1), {{2, QByteArray("\x01\x04\x00\x00\x00\x00\x00\x00", 8)}});
    older.flags = 0x1;
    Panel alsoOlder = reporting(PanelProject::panel(2), {{2, QByteArray("\x01\x05\x00\x00\x00\x00\x00\x00", 8)}});
    alsoOlder.flags = 0x1 | 0x100;
    Panel newer = PanelProject::panel(3);
    newer.flags = 0x2;
    commit({older, alsoOlder, newer});

    selectPanels({1, 2});
    // The panels report 1.4.0 and 1.5.0. The property then holds a default version, not an invalid
    // value.
    EXPECT_TRUE(model->value(DeviceModel::PanelFirmwareVersion).value<SoftwareVersion>() == SoftwareVersion())
        << "differing versions read as 0.0.0";
    EXPECT_EQ(flagsOf(DeviceModel::PanelFirmwareVersion), 0x1003u) << "both older";
    EXPECT_EQ(flagsOf(DeviceModel::PanelConfigurationVersion), 3u) << "only one has an older configuration";
    selectPanels({2, 3});
    EXPECT_EQ(flagsOf(DeviceModel::PanelFirmwareVersion), 3u) << "older and newer";
    selectPanels({3});
    EXPECT_EQ(flagsOf(DeviceModel::PanelFirmwareVersion), 0x2003u);
}

TEST_F(PanelPropertyModelTest, DistributionUnitsShowTheirSettings)
{
    commit({dorsk(1, 1), dorsk(2, 2), PanelProject::panel(3)});
    // A unit without stored settings reads the defaults: brightness 100, show-ID timeout 1,
    // blackout timeout 0, LED link off.
    selectPanels({1});
    // The unit reports no firmware parameter, so property 4 falls back to 0.0.0, while 8 to 11 now
    // carry values that plain panels leave invalid.
    EXPECT_EQ(values(),
              "0=1 1=0x032c,255,255 2=1a2b0000010000 3=SN1 4=0.0.0 5=cfg65535 6= 7= 8=100 9=1 10=0 "
              "11=false 12=true 13=false 14=false");
    EXPECT_EQ(flagsOf(DeviceModel::PanelConfigurationVersion) & AbstractPropertyModel::Visible, 0u)
        << "distribution units have no panel configuration version";
    EXPECT_EQ(flagsOf(DeviceModel::RootNodeName), 1u) << "neither root nodes nor sub-fixtures: hidden";

    DorskProperties first;
    first.name = QStringLiteral("Left");
    first.screenBrightness = 80;
    DorskProperties second = first;
    second.name = QStringLiteral("Right");
    second.screenBrightness = 60;
    storeDorsk(DorskPosition{0, 1}, first);
    storeDorsk(DorskPosition{0, 2}, second);
    // Nothing in the fixture follows the stored configuration, so the model is told by hand after
    // the settings change. An empty change is enough to make it read them again.
    model->dorskConfigurationChanged({});
    EXPECT_EQ(text(DeviceModel::DorskName), "Left");
    selectPanels({1, 2});
    EXPECT_EQ(text(DeviceModel::DorskName), "") << "differing names";
    EXPECT_EQ(text(DeviceModel::DorskScreenBrightness), "-") << "differing brightness";
    // Both units still have the default of 1. A property on which the units agree keeps its value
    // even when others in the same selection differ.
    EXPECT_EQ(text(DeviceModel::DorskShowIdTimeout), "1");

    // The commands of the selected units, through the executor; the value comes back through
    // the configuration change.
    EXPECT_TRUE(model->setValue(DeviceModel::DorskName, QStringLiteral("Both")));
    model->dorskConfigurationChanged({});
    EXPECT_EQ(text(DeviceModel::DorskName), "Both");
    EXPECT_TRUE(model->setValue(DeviceModel::DorskShowIdTimeout, 5u));
    EXPECT_TRUE(model->setValue(DeviceModel::DorskLinkLedBlackout, true));
    model->dorskConfigurationChanged({});
    EXPECT_EQ(text(DeviceModel::DorskShowIdTimeout), "5");
    EXPECT_EQ(text(DeviceModel::DorskLinkLedBlackout), "true");
    // Both units already store 5. The setter answers false when no unit would change, not just for
    // bad values.
    EXPECT_FALSE(model->setValue(DeviceModel::DorskShowIdTimeout, 5u)) << "nothing to change: refused";

    // Values of the wrong type or outside the one-byte fields are refused without a command.
    const int steps = harness.stack().count();
    // The timeouts and the brightness must fit 0 to 255, so 256, 300 and -1 fail, as do text that
    // is no number and an invalid value. The object id cannot be set, and 99 is no property at
    // all.
    for (const auto &[property, bad] :
         std::vector<std::pair<int, QVariant>>{{DeviceModel::DorskName, QVariant(5)},
                                               {DeviceModel::DorskShowIdTimeout, 256u},
                                               {DeviceModel::DorskBlackoutTimeout, -1},
                                               {DeviceModel::DorskScreenBrightness, 300},
                                               {DeviceModel::DorskScreenBrightness, "x"},
                                               {DeviceModel::DorskLinkLedBlackout, QVariant()},
                                               {DeviceModel::RootNodeName, QVariant(1)},
                                               {DeviceModel::PanelObjectId, 1u},
                                               {99, 1u}}) {
        SCOPED_TRACE(property);
        EXPECT_FALSE(model->setValue(property, bad));
    }
    EXPECT_EQ(harness.stack().count(), steps);
}

TEST_F(PanelPropertyModelTest, BrightnessEditsAreGatedToOneCommandForTheUnitsOfTheirStart)
{
    commit({dorsk(1, 1), dorsk(2, 2)});
    selectPanels({1});
    const int steps = harness.stack().count();
    // Each edit is accepted at once although no command exists yet, so true here means taken into
    // the gate, not written.
    for (unsigned value = 10; value < 20; ++value)
        EXPECT_TRUE(model->setValue(DeviceModel::DorskScreenBrightness, value));
    // The gate closes 250 ms after the edits: 249 here and one more after the selection has
    // changed.
    advance(249);
    EXPECT_EQ(harness.stack().count(), steps) << "nothing before the gate closes";
    // The selection changes inside the gate: the burst still goes to the first unit only.
    selectPanels({2});
    advance(1);
    ASSERT_EQ(harness.stack().count(), steps + 1) << "one command for the ten edits";
    // Commands are indexed from 0, so the old count is the index of the one just added.
    const auto *command = dynamic_cast<const SetDorskScreenBrightnessCommand *>(harness.stack().command(steps));
    ASSERT_TRUE(command);
    ASSERT_EQ(command->records().size(), 1u);
    EXPECT_EQ(command->records().begin()->first, (DorskPosition{0, 1}));
    const auto *stored = Archive::getObject(dorskConfigurationRef).as<DorskConfiguration>();
    ASSERT_TRUE(stored);
    // The last of the values 10 to 19 wins; the nine before it leave no trace in the project or
    // the undo stack.
    EXPECT_EQ(stored->properties(DorskPosition{0, 1})->screenBrightness, 19);
    // Unit 2 has no stored settings at all, which shows that the command did not even write
    // defaults for it.
    EXPECT_FALSE(stored->properties(DorskPosition{0, 2})) << "the unit selected later was not written";
}

TEST_F(PanelPropertyModelTest, RootNodeNamesAndTheirFlags)
{
    // Sub-fixtures 2 and 3 hang under root node 1, and sub-fixture 5 under root node 4, whose mac
    // is one higher. Both root nodes use slots from 1, so the slot alone does not tell them apart.
    commit({rootNode(1), subFixture(2, 1), subFixture(3, 2), rootNode(4, RootMac + 1, "Other"),
            subFixture(5, 1, RootMac + 1)});
    struct Row
    {
        std::vector<quint32> panels;
        const char *name;
        uint flags;
    };
    // The value 4 in the flags marks a selection of sub-fixtures, and it stays when their root
    // nodes differ and the name is empty.
    const Row rows[] = {
        {{2, 3}, "Stage", 7}, // sub-fixtures of one root node: its name, shown as the alternate form
        {{2, 5}, "", 7}, // of two root nodes
        {{1}, "Stage", 3}, // a root node
        {{1, 4}, "", 3}, // two with different names
    };
    for (const Row &row : rows) {
        // The trace number combines the size and the last id: 23, 25, 11 and 24 for the four rows,
        // so a failure can be matched to its row.
        SCOPED_TRACE(row.panels.size() * 10 + row.panels.back());
        selectPanels(row.panels);
        EXPECT_EQ(text(DeviceModel::RootNodeName), row.name);
        EXPECT_EQ(flagsOf(DeviceModel::RootNodeName), row.flags);
    }
}

// The name as parameter 1050 of the selected root nodes: UTF-8 padded with zero bytes to 252
// bytes; an empty name gives each its default name; a name beyond 252 bytes is cut before the
// character that would cross the end.
TEST_F(PanelPropertyModelTest, RootNodeNameBytes)
{
    commit({rootNode(1), rootNode(4, RootMac + 1)});
    const NodeAddress first(RootMac << 16);
    selectPanels({1});
    ASSERT_TRUE(model->setValue(DeviceModel::RootNodeName, QString()));
    ASSERT_EQ(operations.lists.size(), 1u);
    // The write list is keyed by node address, and the sub-fixture bits of a root node's address
    // are 0.
    const auto &written = operations.lists.back().at(first);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written.front().first, PID(1050, 0));
    // The default name consists of "Root" and the serial number of the root node, here SN1.
    EXPECT_EQ(written.front().second, QByteArray("Root SN1").leftJustified(252, '\0'));
    EXPECT_EQ(model->defaultRootNodeName(first.value).toStdString(), "Root SN1");

    // 251 ASCII bytes and a two-byte character: the character goes, the rest is padded.
    const QString longName = QString(251, QLatin1Char('a')) + QChar(0x00E9) + QString(48, QLatin1Char('b'));
    // 251 bytes, 2 for the accented character and 48 more make 301. The character would take bytes
    // 252 and 253, so it is dropped whole and byte 252 becomes zero padding.
    ASSERT_EQ(longName.toUtf8().size(), 301);
    ASSERT_TRUE(model->setValue(DeviceModel::RootNodeName, longName));
    const QByteArray cut = operations.lists.back().at(first).front().second;
    EXPECT_EQ(cut.size(), 252);
    EXPECT_BYTES(cut, QByteArray(251, 'a') + QByteArray(1, '\0'));
    // A name of exactly 252 bytes fills the parameter without a zero at the end, so a reader must
    // not count on a terminator.
    EXPECT_EQ(rootNodeNameValue(QString(252, QLatin1Char('c'))), QByteArray(252, 'c'));
    EXPECT_EQ(rootNodeNameValue(QString(250, QLatin1Char('c')) + QChar(0x00E9)),
              QByteArray(250, 'c') + QByteArray("\xc3\xa9"))
        << "a character that ends at 252 stays";

    // One default name cannot be given to two root nodes; a name can.
    selectPanels({1, 4});
    // The lists pile up over the whole test, so the refusal is proved by an unchanged size.
    const size_t before = operations.lists.size();
    EXPECT_FALSE(model->setValue(DeviceModel::RootNodeName, QString()));
    EXPECT_EQ(operations.lists.size(), before);
    EXPECT_TRUE(model->setValue(DeviceModel::RootNodeName, QStringLiteral("Wall")));
    // One request with an entry for each of the two root nodes, not two requests.
    EXPECT_EQ(operations.lists.back().size(), 2u);
}

// The 1024-byte block: the count of used entries (32-bit little-endian), then per sub-slot 1 to
// 255 product id, family id and manufacturer id (16-bit little-endian), an unused entry all 0xFF.
TEST_F(PanelPropertyModelTest, TheRootNodeConfigurationBlockAsBytes)
{
    // Slots 1, 2 and 255 cover both ends of the table. Panel 5 also sits in slot 1 but under
    // another root node, so counting it would change the result.
    commit({rootNode(1), subFixture(2, 1), subFixture(3, 2), subFixture(4, 255), subFixture(5, 1, RootMac + 1)});
    QAction copy;
    QAction paste;
    ContextMenuActions::registerAction(ContextMenuActions::CopyRootNodeConfiguration, &copy);
    ContextMenuActions::registerAction(ContextMenuActions::PasteRootNodeConfiguration, &paste);
    // The actions were registered after the constructor had attached the model. Attaching again
    // lets it take them over; the enabled states below depend on that.
    model->attach();
    selectPanels({1});
    EXPECT_TRUE(copy.isEnabled());
    EXPECT_FALSE(paste.isEnabled()) << "nothing copied yet";
    copy.trigger();
    EXPECT_TRUE(paste.isEnabled());
    paste.trigger();
    // The two actions are local to this test, so their registrations are withdrawn before they are
    // destroyed.
    ContextMenuActions::registerAction(ContextMenuActions::CopyRootNodeConfiguration, nullptr);
    ContextMenuActions::registerAction(ContextMenuActions::PasteRootNodeConfiguration, nullptr);

    QByteArray golden = testing_support::bytes({0x03, 0x00, 0x00, 0x00}); // three used entries
    const QByteArray sub = testing_support::bytes({0x03, 0x02, 0x23, 0x01}); // product 3, family 2, maker 0x0123
    const QByteArray unused = testing_support::bytes({0xFF, 0xFF, 0xFF, 0xFF});
    golden += sub + sub; // sub-slots 1 and 2
    // Slots 3 to 254 make 252 unused entries. With 4 bytes for the count and 12 for the three used
    // entries, the total is 4 + 12 + 1008 = 1024.
    for (int slot = 3; slot < 255; ++slot)
        golden += unused;
    golden += sub; // sub-slot 255
    ASSERT_EQ(golden.size(), 1024);
    ASSERT_EQ(operations.blocks.size(), 1u);
    EXPECT_BYTES(operations.blocks.front(), golden);
    // Pasting sends the block alone: no name is written and no other node is addressed, although
    // the block came from the same root node.
    EXPECT_EQ(operations.take(), "block " + RecordingOperations::hex(RootMac << 16));
}

TEST_F(PanelPropertyModelTest, ConfiguringARootNodeThroughTheDialog)
{
    // The sub-fixture is in slot 3 and so appears at index 2 of the configuration that the dialog
    // receives.
    commit({rootNode(1), subFixture(2, 3)});
    QAction configure;
    ContextMenuActions::registerAction(ContextMenuActions::ConfigureRootNode, &configure);
    model->attach();
    selectPanels({1});
    ASSERT_TRUE(configure.isEnabled());

    // Without a dialog nothing is sent.
    configure.trigger();
    EXPECT_EQ(operations.take(), "");

    RootNodeDialogs dialogs;
    Dialogs::install(&dialogs);
    configure.trigger();
    // The dialog gets the reported name and the default name as separate texts, so it can offer
    // the default without losing the current one.
    EXPECT_EQ(dialogs.shown, std::vector<std::string>{"Stage|Root SN1"});
    EXPECT_EQ(dialogs.given[2], subKey);
    EXPECT_EQ(operations.take(), "") << "rejected: nothing sent";

    dialogs.result = Dialogs::RootNodeAccepted;
    dialogs.name = QStringLiteral("Stage right");
    configure.trigger();
    // The name is written before the block, and the recorder keeps that order. Both come from one
    // accepted dialog.
    EXPECT_EQ(operations.take(), "writes 1; block " + RecordingOperations::hex(RootMac << 16));
    EXPECT_EQ(operations.lists.back().begin()->second.front().second,
              QByteArray("Stage right").leftJustified(252, '\0'));
    const QByteArray &block = operations.blocks.back();
    // Two used entries: the sub-fixture in slot 3 and the one the dialog added at index 4. That
    // one starts at byte 4 + 4 * 4 = 20, with the manufacturer 0x0302 stored low byte first.
    EXPECT_EQ(block.left(4), testing_support::bytes({0x02, 0x00, 0x00, 0x00}));
    EXPECT_EQ(block.mid(4 + 4 * 4, 4), testing_support::bytes({0x09, 0x08, 0x02, 0x03})) << "the dialog's entry";
    ContextMenuActions::registerAction(ContextMenuActions::ConfigureRootNode, nullptr);
}

TEST_F(PanelPropertyModelTest, BeaconProvenanceAndReset)
{
    // The two panels report opposite beacon states, and the distribution unit is there for the
    // reset question at the end.
    commit({reporting(PanelProject::panel(1), {{7, QByteArray(1, '\x01')}}),
            reporting(PanelProject::panel(2), {{7, QByteArray(1, '\x00')}}), dorsk(3, 1)});
    const std::string node1 = RecordingOperations::hex(PanelProject::panel(1).nodeAddress.value);
    const std::string node2 = RecordingOperations::hex(PanelProject::panel(2).nodeAddress.value);
    QAction *beacon = model->action(DeviceModel::BeaconAction);
    selectPanels({1});
    EXPECT_TRUE(beacon->isChecked()) << "the panel shows its beacon (parameter 7 = 1)";
    EXPECT_EQ(operations.take(), "") << "setting the checked state sends nothing";
    selectPanels({1, 2});
    EXPECT_FALSE(beacon->isChecked()) << "one of them does not";
    // The action goes from unchecked to checked, so 1 goes to both panels, including the one whose
    // beacon is already on.
    beacon->trigger();
    EXPECT_EQ(operations.take(), "write " + node1 + "," + node2 + " 7=01");
    // Nothing is reported back in between. The second click follows the action's own checked state
    // and sends 0.
    beacon->trigger();
    EXPECT_EQ(operations.take(), "write " + node1 + "," + node2 + " 7=00");

    QAction provenance;
    ContextMenuActions::registerAction(ContextMenuActions::GetProvenance, &provenance);
    model->attach();
    selectPanels({1});
    provenance.trigger();
    // Three separate reads in this order, for parameters 15, 16 and 18.
    EXPECT_EQ(operations.take(), "read " + node1 + " 15; read " + node1 + " 16; read " + node1 + " 18");
    ContextMenuActions::registerAction(ContextMenuActions::GetProvenance, nullptr);

    // Plain panels without configured fixtures reset at once; a distribution unit, or configured
    // fixtures, ask first (Cancel by default).
    model->action(DeviceModel::ResetAction)->trigger();
    EXPECT_EQ(operations.take(), "reset " + node1);
    EXPECT_TRUE(boxes.asked.empty());
    configured = true;
    model->resetDevices();
    EXPECT_EQ(operations.take(), "") << "cancelled";
    configured = false;
    // Panel 3 is a distribution unit. It brings up the question by itself, now that configured is
    // false again.
    selectPanels({1, 3});
    boxes.answer = QMessageBox::Yes;
    model->resetDevices();
    // Two questions in the whole test, one cancelled and one confirmed; the first reset asked
    // nothing.
    EXPECT_EQ(boxes.asked, (std::vector<std::string>{"Reset", "Reset"}));
    // Just the start of the line is compared, so the test fixes that a reset was sent but not
    // which nodes it names.
    EXPECT_EQ(operations.take().substr(0, 6), "reset ");
}

TEST_F(PanelPropertyModelTest, ActionsFollowTheKindsOfTheSelectedPanels)
{
    // Panel 0 is of a type that neither the project nor the library knows.
    Panel unknown = PanelProject::panel(0, 0, FixTemplateKey(9, 9, 0x0999));
    commit({PanelProject::panel(1), subFixture(2, 1), subFixture(3, 2), unknown});
    const auto state = [this] {
        std::string text;
        for (const int number :
             {DeviceModel::BeaconAction, DeviceModel::ResetAction, DeviceModel::ReloadFirmwareAction})
            text += model->action(number)->isEnabled() ? "1" : "0";
        return text;
    };
    struct Row
    {
        std::vector<quint32> panels;
        const char *enabled; // beacon, reset, reload firmware
    };
    // Sub-fixtures alone allow the beacon only, and one plain panel among them brings back the
    // reset and the reload. A panel of unknown type switches all three off, whatever is selected
    // with it.
    for (const Row &row : {Row{{}, "000"}, Row{{1}, "111"}, Row{{2, 3}, "100"}, Row{{2, 1}, "111"}, Row{{0, 1}, "000"},
                           Row{{0, 2}, "000"}, Row{{0}, "000"}}) {
        SCOPED_TRACE(row.enabled);
        selectPanels(row.panels);
        EXPECT_EQ(state(), row.enabled);
    }
}

// The classification rules as a table: flag bits of the panel record and the sets they put the
// panel in (legacy card, unsupported, incorrect firmware, firmware to reload).
TEST_F(PanelPropertyModelTest, ClassificationOfOnePanel)
{
    // The four classes are independent of each other, as the last row shows by setting all of them
    // at once. Older and newer firmware, 0x1 and 0x2, fall into the same class.
    struct Row
    {
        quint32 flags;
        PanelClasses classes;
    };
    const Row rows[] = {
        {0x0000, {false, false, false, false}},
        {Panel::OldProtocolFlag, {true, false, false, false}},
        {Panel::NoTemplateFlag, {false, true, false, false}},
        {0x0001, {false, false, true, false}},
        {0x0002, {false, false, true, false}},
        {Panel::FaultyFirmwareFlag, {false, false, false, true}},
        {0x0300, {false, false, false, false}}, // the configuration version does not count
        {Panel::OldProtocolFlag | Panel::NoTemplateFlag | 0x1 | Panel::FaultyFirmwareFlag, {true, true, true, true}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.flags);
        Panel panel = PanelProject::panel(1);
        panel.flags = row.flags;
        EXPECT_TRUE(classifyPanel(panel) == row.classes);
    }
}

// Texts the cards report are read within the bytes of their parameter: a pending serial number
// longer than the reported value, a root-node name beyond its 252 bytes.
TEST_F(PanelPropertyModelTest, ReportedTextsStayWithinTheirParameters)
{
    Panel panel = PanelProject::panel(1);
    // The reported value is 16 bytes long with zero padding, and the text ends at the first zero.
    panel.parameters[Panel::SerialNumberPid] = {quint32(A::ReadOnly), QByteArray("SN1").leftJustified(16, '\0')};
    EXPECT_EQ(panelSerialNumber(panel).toStdString(), "SN1");
    // A pending value takes precedence over the reported one, but the reported length still sets
    // the limit: 16 of the 300 characters remain.
    panel.pendingValues[Panel::SerialNumberPid] = QByteArray(300, 'X');
    EXPECT_EQ(panelSerialNumber(panel).toStdString(), std::string(16, 'X'));
    panel.parameters[RootNodeNamePid] = {quint32(A::ReadWrite), QByteArray(400, 'n')};
    // Without a template the name is still limited to 252 of its 400 bytes. The next check passes
    // the template, which may not raise that limit.
    EXPECT_EQ(reportedRootNodeName(panel, nullptr).size(), RootNodeNameBytes);
    EXPECT_LE(reportedRootNodeName(panel, &project.templates[models_testing::rootKey]).size(), RootNodeNameBytes);
    // A name that fills the parameter has no zero at its end and must be read in full.
    panel.parameters[RootNodeNamePid].value = QByteArray(252, 'n');
    EXPECT_EQ(reportedRootNodeName(panel, &project.templates[models_testing::rootKey]).size(), RootNodeNameBytes);
}

TEST_F(PanelPropertyModelTest, NotificationsFollowTheClassificationSets)
{
    Panel legacy = PanelProject::panel(1);
    legacy.flags = Panel::OldProtocolFlag;
    Panel unsupported = PanelProject::panel(2);
    unsupported.flags = Panel::NoTemplateFlag;
    Panel older = PanelProject::panel(3);
    older.flags = 0x1;
    Panel faulty = PanelProject::panel(4);
    faulty.flags = Panel::FaultyFirmwareFlag;
    // Goes to the project directly and not through the fixture's commit(), so the model hears of
    // no change and has to find these panels when it is attached below.
    project.commit({legacy, unsupported, older, faulty});
    QAction reloadIncorrect;
    ContextMenuActions::registerAction(ContextMenuActions::ReloadIncorrectFirmware, &reloadIncorrect);
    model->attach();
    EXPECT_EQ(notificationText(DeviceModel::legacyCardNotificationId),
              "1 panels with legacy controller cards detected. Please downgrade the processor to v2.2 or earlier "
              "to connect to these panels.");
    EXPECT_EQ(notificationText(DeviceModel::unsupportedPanelNotificationId),
              "Detected 1 panel which is not supported.");
    // The count of 2 joins panel 3 with the older firmware and panel 4 with the faulty one, two
    // classes that share a notification.
    EXPECT_EQ(notificationText(DeviceModel::wrongFirmwareNotificationId),
              "2 detected panel are not running the specified firmware version.")
        << "the kind's noun as fixtureKindName gives it untranslated";
    EXPECT_EQ(NotificationController::notification(DeviceModel::wrongFirmwareNotificationId)->action, &reloadIncorrect);
    EXPECT_TRUE(reloadIncorrect.isEnabled());

    // A change that leaves every count as it was posts nothing.
    int posted = 0;
    // The listener is a plain function with a context pointer to posted, so it has to be removed
    // before that local variable goes.
    const int listener =
        NotificationController::addListener([](const NotificationId &, NotificationController::SignalType,
                                               void *context) { ++*static_cast<int *>(context); },
                                            &posted);
    // Panel 5 has no flags set and joins none of the classes, so no count changes.
    commit({PanelProject::panel(5)});
    EXPECT_EQ(posted, 0);
    // Removing the only legacy card removes its notification.
    commit({}, {1});
    EXPECT_FALSE(NotificationController::contains(DeviceModel::legacyCardNotificationId));
    NotificationController::removeListener(listener);

    // The reload of the incorrect firmware takes both firmware sets; a reload that does not start
    // leaves the notification.
    operations.reloadStarts = false;
    reloadIncorrect.trigger();
    // Panels 3 and 4 come from the two firmware sets and go out as one request.
    EXPECT_EQ(operations.take(), "reload 3,4");
    EXPECT_TRUE(NotificationController::contains(DeviceModel::wrongFirmwareNotificationId));
    operations.reloadStarts = true;
    reloadIncorrect.trigger();
    // The panels still carry their flags at this point, so it is the started reload that removes
    // the notification, not a new classification.
    EXPECT_FALSE(NotificationController::contains(DeviceModel::wrongFirmwareNotificationId));

    // Panel ids beyond the directory are ignored.
    PanelChanges outside;
    // Neither id belongs to a stored panel. The sets have a fixed size, and the check below would
    // show if such an id had made one grow.
    outside.added.insert(5000);
    outside.removed.insert(4096);
    model->panelsChanged(outside);
    EXPECT_EQ(model->legacyCardPanels().size(), DeviceModel::PanelBits);

    // Detaching withdraws the notifications and disables the registered action, so neither can
    // lead back to a model that is no longer in use.
    model->detach();
    EXPECT_FALSE(NotificationController::contains(DeviceModel::unsupportedPanelNotificationId));
    EXPECT_FALSE(reloadIncorrect.isEnabled());
    ContextMenuActions::registerAction(ContextMenuActions::ReloadIncorrectFirmware, nullptr);
}

} // namespace
} // namespace property_model_test
