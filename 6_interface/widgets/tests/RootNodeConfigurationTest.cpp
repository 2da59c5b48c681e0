// The root-node configuration dialog and its three models over sub-device types that the library
// lookup serves (A and B of group 1, C of group 2, D without a group, E of no pixels, and one key
// no one knows): the port limits, the group filter, the count range, the keys of the dialog's
// buttons and mouse, and the 255 slotKeys it writes back.
#include "widgets/devices/RootNodeConfigurationWidget.h"

#include "widgets/dialogs/WidgetDialogs.h"

#include "command_helpers/ProjectTemplates.h"
#include "commands/tests/CommandHarness.h"
#include "zentavo_objects/FixtureTemplate.h"

#include "testing/LogCapture.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QItemSelectionModel>
#include <QListView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace root_node_configuration_test {

using namespace command_test;
using Slots = RootNodeConfigurationWidget::Slots;

// The keys differ only in their first number and rise from A to E, the order in which the type
// lists are expected. RootKey differs from KeyA in the third number alone.
const FixTemplateKey KeyA(1, 1, 0x0300);
const FixTemplateKey KeyB(2, 1, 0x0300);
const FixTemplateKey KeyC(3, 1, 0x0300);
const FixTemplateKey KeyD(4, 1, 0x0300);
const FixTemplateKey KeyE(5, 1, 0x0300);
const FixTemplateKey Unknown(9, 1, 0x0300);
const FixTemplateKey RootKey(1, 1, 0x0301);

// Holds the input of a dialog: the types the lookup serves, the root template and the slots. A
// test changes root and slotKeys before it calls open(), and reads slotKeys again after the dialog
// has closed, because OK and Reset write into that same array.
class RootNodeConfigurationTest : public CommandHarnessTest
{
protected:
    void SetUp() override
    {
        CommandHarnessTest::SetUp();
        // The two numbers multiply to the pixels of one device: A 4096, B 16384, C 256, D 64 and E
        // 0. The limits expected in the tests follow from these products.
        addType(KeyA, "A", 64, 64);
        addType(KeyB, "B", 128, 128);
        addType(KeyC, "C", 16, 16);
        addType(KeyD, "D", 8, 8);
        addType(KeyE, "E", 0, 10);
        // The lookup hands out pointers into the types map. Map nodes do not move when others are
        // added, so a pointer stays good as long as the fixture keeps the entry. A key without an
        // entry yields null, which is how Unknown behaves.
        setLibraryTemplateLookup([this](const FixTemplateKey &key) -> const FixtureTemplate * {
            const auto found = types.find(key);
            return found == types.end() ? nullptr : &found->second;
        });
        root.key = RootKey;
        root.name = QStringLiteral("Root");
        root.fixtureClass = FixtureClass::RootNode;
        // Two ports split the slots into windows of 256 / 2 = 128, so the first port starts at
        // slot 0 and the second at slot 128.
        root.portCount = 2;
        root.maxDevicesPerPort = 100;
        root.maxPixelsPerPort = 50000;
        // The second value of each pair is the group, with -1 for no group. E shares group 2 with
        // C, and Unknown is listed although the lookup has no type for it.
        root.subDevices = {{KeyA, 1}, {KeyB, 1}, {KeyC, 2}, {KeyD, -1}, {KeyE, 2}, {Unknown, 1}};
        slotKeys.fill(FixTemplateKey());
    }
    void TearDown() override
    {
        // The lookup captures this fixture, so it must be taken out before the fixture is
        // destroyed, or a later call would reach a dead object.
        setLibraryTemplateLookup(nullptr);
        CommandHarnessTest::TearDown();
    }

    void addType(const FixTemplateKey &key, const char *name, quint32 horizontal, quint32 vertical)
    {
        FixtureTemplate &type = types[key];
        type.key = key;
        type.name = QString::fromLatin1(name);
        type.fixtureClass = FixtureClass::Subdevice;
        type.horizontalPixels = horizontal;
        type.verticalPixels = vertical;
    }

    // Shows a dialog on the present root and slotKeys. Empty names stand for the case without a
    // single root node. The wait matters because the tests send real mouse and key events, and it
    // uses EXPECT since ASSERT cannot return from a function with a result.
    std::unique_ptr<RootNodeConfigurationWidget> open()
    {
        auto dialog = std::make_unique<RootNodeConfigurationWidget>();
        dialog->setRootNodeTemplate(root);
        dialog->setName(QString(), QString());
        dialog->setConfiguration(slotKeys);
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        return dialog;
    }

    // The child widgets are found by object name, so renaming one in the dialog breaks these
    // helpers: findChild then returns null.
    static QComboBox *typeBox(RootNodeConfigurationWidget &dialog)
    {
        return dialog.findChild<QComboBox *>(QStringLiteral("typeEdit"));
    }
    static QSpinBox *countBox(RootNodeConfigurationWidget &dialog)
    {
        return dialog.findChild<QSpinBox *>(QStringLiteral("countEdit"));
    }
    static QPushButton *button(RootNodeConfigurationWidget &dialog, const char *name)
    {
        return dialog.findChild<QPushButton *>(QString::fromLatin1(name));
    }
    static QStringList typeTexts(RootNodeConfigurationWidget &dialog)
    {
        QStringList texts;
        for (int i = 0; i < typeBox(dialog)->count(); ++i)
            texts << typeBox(dialog)->itemText(i);
        return texts;
    }
    // Reads the display text of the first column, so the same helper serves the port models, the
    // supported types and the filter.
    static QStringList rows(const QAbstractItemModel &model)
    {
        QStringList texts;
        for (int i = 0; i < model.rowCount(); ++i)
            texts << model.index(i, 0).data().toString();
        return texts;
    }
    // A type that the group filter hides is not found, and the index -1 then leaves the box
    // without a choice.
    static void chooseType(RootNodeConfigurationWidget &dialog, const QString &name)
    {
        typeBox(dialog)->setCurrentIndex(typeBox(dialog)->findText(name));
    }
    // The type goes first because it decides the range of the count; a value set before it could
    // be clamped to the range of the previous type.
    static void add(RootNodeConfigurationWidget &dialog, const QString &name, int count)
    {
        chooseType(dialog, name);
        countBox(dialog)->setValue(count);
        QTest::mouseClick(button(dialog, "addButton"), Qt::LeftButton);
    }

    std::map<FixTemplateKey, FixtureTemplate> types;
    FixtureTemplate root;
    Slots slotKeys;
};

TEST_F(RootNodeConfigurationTest, APortModelKeepsItsDeviceAndPixelLimits)
{
    RootNodeSubDevicesModel model;
    // The tester listens to the model's signals and aborts the test as soon as a change breaks the
    // item model contract.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setDeviceLimit(3);
    // The largest 32-bit value takes the pixel limit out of play, so the device limit of 3 alone
    // decides here.
    model.setPixelLimit(0xFFFFFFFFu);
    // The arguments are the count, the key and the group.
    model.addSubDevices(2, KeyC, 2);
    model.addSubDevices(2, KeyC, 2);
    EXPECT_EQ(model.rowCount(), 2) << "4 > 3 is refused whole";
    model.addSubDevices(1, KeyA, 1);
    EXPECT_EQ(model.rowCount(), 3);
    model.addSubDevices(1, Unknown, 1);
    EXPECT_EQ(model.rowCount(), 3);
    // Two C of group 2 and one A of group 1 have no group in common, which is reported as -1.
    EXPECT_EQ(model.commonGroup(), -1);

    RootNodeSubDevicesModel pixels;
    pixels.setDeviceLimit(100);
    pixels.setPixelLimit(10000);
    pixels.addSubDevices(2, KeyA, 1);
    // Two A take 2 x 4096 = 8192 pixels, which leaves 1808 of the 10000 and so no room for a
    // third.
    EXPECT_EQ(pixels.usedPixels(), 8192u);
    pixels.addSubDevices(1, KeyA, 1);
    EXPECT_EQ(pixels.rowCount(), 2) << "12288 > 10000";
    pixels.removeRows(0, 1);
    EXPECT_EQ(pixels.usedPixels(), 4096u);
    EXPECT_EQ(pixels.commonGroup(), 1);
    // A count that would wrap 32 bits is still over the limit.
    pixels.addSubDevices(0x7FFFFFFF, KeyA, 1);
    // Together with the A already there this would be 2^31 devices of 4096 pixels, or 2^43 in all.
    // The low 32 bits of that are 0, so a sum kept in 32 bits would look as if it fitted.
    EXPECT_EQ(pixels.rowCount(), 1);

    // The numbers are positions, so a removal renumbers the later rows (which the item model
    // tester would take for a changed row).
    RootNodeSubDevicesModel named;
    named.setDeviceLimit(10);
    named.setPixelLimit(0xFFFFFFFFu);
    named.addSubDevices(1, KeyA, 1);
    named.addSubDevices(1, KeyB, 1);
    EXPECT_EQ(rows(named), (QStringList{"1: A", "2: B"}));
    // The key role gives the type itself, independent of the position number in the text.
    EXPECT_EQ(named.index(1).data(RootNodeRoles::SubDeviceKeyRole).value<FixTemplateKey>(), KeyB);
    named.removeRows(0, 1);
    EXPECT_EQ(rows(named), (QStringList{"1: B"}));
    // Rows outside the model are refused whole.
    EXPECT_FALSE(named.removeRows(0, 2));
    // One row is left, so row 1 lies just past the end, and the range 0 to 1 above it reaches one
    // row too far.
    EXPECT_FALSE(named.removeRows(1, 1));
    EXPECT_FALSE(named.removeRows(-1, 1));
    EXPECT_EQ(rows(named), (QStringList{"1: B"}));
    named.clear();
    EXPECT_EQ(named.rowCount(), 0);
    EXPECT_EQ(named.usedPixels(), 0u);
}

TEST_F(RootNodeConfigurationTest, TheSupportedTypesFollowKeyOrderAndTheGroupFilter)
{
    SupportedSubDevicesModel supported;
    QAbstractItemModelTester tester(&supported, QAbstractItemModelTester::FailureReportingMode::Fatal);
    supported.setRootNodeTemplate(root);
    EXPECT_EQ(rows(supported), (QStringList{"A", "B", "C", "D", "E"})) << "the unknown key has no entry";
    // Row 2 is C, and its group comes from the root template's list, not from the type.
    EXPECT_EQ(supported.index(2, 0).data(RootNodeRoles::SubDeviceGroupRole).toUInt(), 2u);

    SupportedSubDevicesFilterModel filter;
    QAbstractItemModelTester filterTester(&filter, QAbstractItemModelTester::FailureReportingMode::Fatal);
    filter.setSourceModel(&supported);
    // Setting a group has no effect on the rows until the filter is switched on; the two are
    // independent settings.
    filter.setGroup(1);
    EXPECT_EQ(rows(filter).size(), 5) << "the filter starts off";
    filter.setGroupFilterEnabled(true);
    EXPECT_EQ(rows(filter), (QStringList{"A", "B"}));
    // With the filter on, -1 is a group like the others: it matches the types listed with -1,
    // which is D alone, and does not mean that everything passes.
    filter.setGroup(-1);
    EXPECT_EQ(rows(filter), (QStringList{"D"}));
    filter.setGroupFilterEnabled(false);
    EXPECT_EQ(rows(filter), (QStringList{"A", "B", "C", "D", "E"}));
}

TEST_F(RootNodeConfigurationTest, PortsShareTheSlotBudgetAndTheCountFollowsTheLimits)
{
    // Four ports get windows of 256 / 4 = 64 slots, but there are only 255 slots, so the last
    // window is one short and its limit drops to 63.
    root.portCount = 4;
    root.maxDevicesPerPort = 64;
    {
        const auto dialog = open();
        ASSERT_EQ(dialog->portCount(), 4);
        std::vector<quint32> limits;
        for (int port = 0; port < 4; ++port)
            limits.push_back(dialog->portModel(port)->deviceLimit());
        EXPECT_EQ(limits, (std::vector<quint32>{64, 64, 64, 63}));
        EXPECT_EQ(dialog->portWidget(3)->text(), QStringLiteral("Port 4"));
        EXPECT_TRUE(dialog->portWidget(0)->isSelected());
    }
    root.portCount = 2;
    root.maxDevicesPerPort = 100;
    const auto dialog = open();
    chooseType(*dialog, QStringLiteral("B")); // 128 x 128: 50000 / 16384 = 3
    EXPECT_EQ(countBox(*dialog)->minimum(), 1);
    EXPECT_EQ(countBox(*dialog)->maximum(), 3);
    EXPECT_TRUE(button(*dialog, "addButton")->isEnabled());
    // Three B use 3 x 16384 = 49152 of the 50000 pixels. The 848 left are too few for another B or
    // for an A, so the count and the button are disabled although 97 device places are free.
    add(*dialog, QStringLiteral("B"), 3);
    EXPECT_EQ(dialog->portModel(0)->rowCount(), 3);
    EXPECT_FALSE(countBox(*dialog)->isEnabled()) << "no pixels left for another B";
    EXPECT_FALSE(button(*dialog, "addButton")->isEnabled());
    chooseType(*dialog, QStringLiteral("A")); // 1232 pixels left: none of 4096
    EXPECT_FALSE(countBox(*dialog)->isEnabled());
    // A type of no pixels is limited by the device places alone.
    root.maxDevicesPerPort = 5;
    const auto other = open();
    // E has 0 x 10 = 0 pixels, so there is nothing to divide the pixel limit by; the 5 places of
    // the port set the maximum.
    chooseType(*other, QStringLiteral("E"));
    EXPECT_EQ(countBox(*other)->maximum(), 5);
}

TEST_F(RootNodeConfigurationTest, APortOffersOnlyTypesOfTheGroupItHolds)
{
    const auto dialog = open();
    EXPECT_EQ(typeTexts(*dialog), (QStringList{"A", "B", "C", "D", "E"}));
    // C belongs to group 2, so the list shrinks to C and E, the two types of that group. D has no
    // group and drops out as well.
    add(*dialog, QStringLiteral("C"), 2);
    EXPECT_EQ(typeTexts(*dialog), (QStringList{"C", "E"}));
    // The other port is empty and offers everything.
    QTest::mouseClick(dialog->portWidget(1), Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    EXPECT_EQ(dialog->currentPort(), 1);
    EXPECT_FALSE(dialog->portWidget(0)->isSelected());
    EXPECT_EQ(typeTexts(*dialog).size(), 5);
    // Goes back to the port that held the two C before clearing, so the full list shows that
    // emptying it lifts the filter there.
    QTest::mouseClick(dialog->portWidget(0), Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    QTest::mouseClick(button(*dialog, "clearAllPortsButton"), Qt::LeftButton);
    EXPECT_EQ(typeTexts(*dialog).size(), 5);

    // A loaded port of mixed groups offers only the types without a group until it is emptied.
    slotKeys.fill(FixTemplateKey());
    // Slots 0 and 1 belong to the first port and bring groups 1 and 2 together. The common group
    // is then -1, and the filter leaves only D.
    slotKeys[0] = KeyA;
    slotKeys[1] = KeyC;
    slotKeys[128] = KeyB; // port 2 of 2
    slotKeys[129] = Unknown;
    const auto loaded = open();
    EXPECT_EQ(rows(*loaded->portModel(0)), (QStringList{"1: A", "2: C"}));
    // Slot 129 holds a key without a type, so it makes no row and the port shows B alone.
    EXPECT_EQ(rows(*loaded->portModel(1)), (QStringList{"1: B"}));
    EXPECT_EQ(typeTexts(*loaded), (QStringList{"D"}));
}

TEST_F(RootNodeConfigurationTest, ReturnInTheCountAddsAndADoubleClickSelectsAPortForDelete)
{
    const auto dialog = open();
    // D is small, 64 pixels, so the places and not the pixels limit the count throughout this
    // part.
    chooseType(*dialog, QStringLiteral("D"));
    countBox(*dialog)->setValue(4);
    QTest::keyClick(countBox(*dialog), Qt::Key_Return);
    EXPECT_EQ(dialog->portModel(0)->rowCount(), 4);
    EXPECT_TRUE(dialog->isVisible()) << "Return does not close the dialog";
    // The count has gone back to 1 after the first addition, so Enter adds one device: 4 + 1 = 5.
    // The maximum falls to 100 - 5 = 95.
    QTest::keyClick(countBox(*dialog), Qt::Key_Enter);
    EXPECT_EQ(dialog->portModel(0)->rowCount(), 5);
    EXPECT_EQ(countBox(*dialog)->maximum(), 95);

    QListView *list = dialog->portWidget(0)->list();
    // A double click at one point of the list selects all five rows of the port, not just the row
    // under the pointer.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(dialog->portSelection(0)->selectedRows().size(), 5);
    ASSERT_TRUE(button(*dialog, "deleteButton")->isEnabled());
    QTest::mouseClick(button(*dialog, "deleteButton"), Qt::LeftButton);
    EXPECT_EQ(dialog->portModel(0)->rowCount(), 0);
    EXPECT_EQ(dialog->portModel(0)->usedPixels(), 0u);
    EXPECT_EQ(countBox(*dialog)->maximum(), 100);

    // Deleting a scattered selection removes exactly those rows.
    add(*dialog, QStringLiteral("A"), 1);
    add(*dialog, QStringLiteral("B"), 1);
    add(*dialog, QStringLiteral("A"), 1);
    // Rows 0 and 2 go and row 1 stays. Removing row 0 first moves the old row 2 to row 1, so the
    // deletion has to allow for the shift. B is then renumbered from 2 to 1.
    QItemSelectionModel *selection = dialog->portSelection(0);
    selection->select(dialog->portModel(0)->index(0), QItemSelectionModel::Select);
    selection->select(dialog->portModel(0)->index(2), QItemSelectionModel::Select);
    QTest::mouseClick(button(*dialog, "deleteButton"), Qt::LeftButton);
    EXPECT_EQ(rows(*dialog->portModel(0)), (QStringList{"1: B"}));
}

TEST_F(RootNodeConfigurationTest, OkResetAndCancelWriteTheSlotsAndTheName)
{
    root.portCount = 3; // windows of 85 slotKeys
    {
        const auto dialog = open();
        // The first argument is the present name and the second the default. When they are equal
        // the edit stays empty, and name() falls back on the default.
        dialog->setName(QStringLiteral("Stage left"), QStringLiteral("Stage left"));
        EXPECT_TRUE(dialog->findChild<QLineEdit *>(QStringLiteral("nameEdit"))->text().isEmpty());
        add(*dialog, QStringLiteral("A"), 2);
        // The third port starts at slot 2 x 85 = 170. It takes C of group 2 although the first
        // port holds group 1, since the group rule applies to each port by itself.
        QTest::mouseClick(dialog->portWidget(2), Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
        add(*dialog, QStringLiteral("C"), 1);
        dialog->accept();
        EXPECT_EQ(dialog->result(), RootNodeConfigurationWidget::Accepted);
        EXPECT_EQ(dialog->name(), QStringLiteral("Stage left")) << "the default from its placeholder";
    }
    EXPECT_EQ(slotKeys[0], KeyA);
    EXPECT_EQ(slotKeys[1], KeyA);
    EXPECT_EQ(slotKeys[170], KeyC);
    // Counting the complete keys shows that nothing was written besides the three expected slots.
    int filled = 0;
    for (const FixTemplateKey &key : slotKeys)
        filled += key.isComplete() ? 1 : 0;
    EXPECT_EQ(filled, 3);

    // Cancel leaves the caller's slotKeys as they were.
    const Slots before = slotKeys;
    {
        const auto dialog = open();
        // Clearing changes only the dialog's own models; the slots would be touched on OK or
        // Reset, not here.
        QTest::mouseClick(button(*dialog, "clearAllPortsButton"), Qt::LeftButton);
        dialog->reject();
        EXPECT_EQ(dialog->result(), RootNodeConfigurationWidget::Rejected);
    }
    EXPECT_EQ(slotKeys, before);

    {
        const auto dialog = open();
        dialog->setName(QStringLiteral("Truss"), QStringLiteral("Root 7"));
        // Reset closes the dialog with a result of its own, empties the slots and gives the
        // default name in place of the present one.
        QTest::mouseClick(dialog->findChild<QToolButton *>(QStringLiteral("resetButton")), Qt::LeftButton);
        EXPECT_EQ(dialog->result(), RootNodeConfigurationWidget::ResetToDefaults);
        EXPECT_EQ(dialog->name(), QStringLiteral("Root 7"));
    }
    for (const FixTemplateKey &key : slotKeys)
        EXPECT_FALSE(key.isComplete());

    // Without a single root node the name cannot be edited and stays empty.
    const auto dialog = open();
    // open() passes two empty names, which is what disables the edit.
    EXPECT_FALSE(dialog->findChild<QLineEdit *>(QStringLiteral("nameEdit"))->isEnabled());
    EXPECT_TRUE(dialog->name().isEmpty());
}

TEST_F(RootNodeConfigurationTest, SlotsBeyondTheLastPortWindowAreIgnored)
{
    // 6 ports: windows of 42 slots, so slots 252 to 254 lie past the last port.
    root.portCount = 6;
    // The sixth port starts at 5 x 42 = 210 and ends at 251, so KeyC and KeyD below belong to no
    // port.
    root.maxDevicesPerPort = 42;
    slotKeys[0] = KeyA;
    slotKeys[210] = KeyB;
    slotKeys[252] = KeyC;
    slotKeys[254] = KeyD;
    const auto dialog = open();
    ASSERT_EQ(dialog->portCount(), 6);
    EXPECT_EQ(rows(*dialog->portModel(0)), (QStringList{"1: A"}));
    EXPECT_EQ(rows(*dialog->portModel(5)), (QStringList{"1: B"}));
    // OK rewrites the whole array from the port models, so the keys at 252 and 254 are cleared
    // while those of the ports come back unchanged.
    dialog->accept();
    EXPECT_EQ(slotKeys[210], KeyB);
    EXPECT_FALSE(slotKeys[252].isComplete());
    EXPECT_FALSE(slotKeys[254].isComplete());
}

TEST_F(RootNodeConfigurationTest, WithoutPortsNothingCanBeAdded)
{
    // More than 256 ports leave no slot window: such a template is not configurable either.
    root.portCount = 300;
    {
        // The capture has to exist before the dialog opens, because the message is logged while
        // the template and slots are set.
        testing_support::LogCapture log;
        slotKeys[0] = KeyA;
        const auto dialog = open();
        // 256 / 300 is 0 in whole numbers, so no port would get a slot and the dialog has none.
        EXPECT_EQ(dialog->portCount(), 0);
        EXPECT_TRUE(log.contains("300 ports leave no slots"));
    }
    root.portCount = 0;
    slotKeys[0] = KeyA;
    const auto dialog = open();
    // -1 stands for no current port; the controls have to cope with it and stay disabled.
    EXPECT_EQ(dialog->currentPort(), -1);
    EXPECT_FALSE(countBox(*dialog)->isEnabled());
    EXPECT_FALSE(button(*dialog, "addButton")->isEnabled());
    // OK still writes the slots, and with no port to fill them the key in slot 0 is cleared too.
    dialog->accept();
    for (const FixTemplateKey &key : slotKeys)
        EXPECT_FALSE(key.isComplete());
}

TEST_F(RootNodeConfigurationTest, TheApplicationsDialogsRunItOverTheEdit)
{
    WidgetDialogs dialogs;
    Dialogs::RootNodeConfigurationEdit edit;
    edit.rootTemplate = std::make_shared<FixtureTemplate>(root);
    edit.currentName = QStringLiteral("Left");
    edit.defaultName = QStringLiteral("Root 1");
    edit.configuration.fill(FixTemplateKey());
    // Slot 128 is the first one of the second port, so D must turn up in the port model with index
    // 1.
    edit.configuration[128] = KeyD;
    QStringList shown;
    // configureRootNode blocks until its dialog closes, so a timer that fires inside the modal
    // event loop has to inspect the dialog and accept it.
    QTimer closer;
    int looks = 0;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (auto *dialog = qobject_cast<RootNodeConfigurationWidget *>(top); dialog && dialog->isVisible()) {
                shown = rows(*dialog->portModel(1));
                dialog->accept();
            }
        }
        // 1000 looks at 10 ms each bound the wait to about ten seconds.
        if (++looks == 1000) {
            // Whatever else runs modally ends too, so that the test cannot hang.
            if (auto *other = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                other->reject();
            closer.stop();
        }
    });
    // The timer must run before the blocking call below, or nothing would ever close the dialog.
    closer.start(10);
    const int result = dialogs.configureRootNode(edit, nullptr);
    closer.stop();
    EXPECT_EQ(result, Dialogs::RootNodeAccepted);
    EXPECT_EQ(shown, (QStringList{"1: D"}));
    // The name was not edited, so the present name comes back and not the default.
    EXPECT_EQ(edit.name, QStringLiteral("Left"));
    EXPECT_EQ(edit.configuration[128], KeyD);
}

} // namespace root_node_configuration_test
