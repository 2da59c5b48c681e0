// The panel properties panel over a fake panel model: the node address, serial and version texts,
// the older/newer markers, the sections that flags and the template key show or hide, the error
// table filtered by the panel concerned, persistent editors on the editable parameter rows after
// each reset, the root-node name (sent only when changed, at most 252 UTF-8 bytes, refused names
// put back), the remembered table heights, the model's actions and the language change.
#include "property_widgets/PanelPropertiesWidget.h"
#include "property_widgets/DorskPropertiesWidget.h"
#include "property_widgets/PanelOsdControlWidget.h"
#include "property_widgets/PropertyEditorsWidget.h"
#include "property_widgets/tests/FakePropertyModel.h"

#include "appengine/settings/VersionedSettings.h"
#include "appengine/tests/SettingsStore.h"
#include "appengine/wall/PanelOsdController.h"
#include "models/AbstractErrorModel.h"
#include "models/CombinedPanelErrorModel.h"
#include "property_models/PanelConfigVersion.h"
#include "testing/Grabs.h"
#include "vortan_core/SoftwareVersion.h"
#include "vortan_widgets/VortanSplitter.h"
#include "zentavo_objects/NodeAddress.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace panel_properties_test {

using panel_testing::FakePropertyModel;
using panel_testing::PanelRig;
using Edits = std::vector<FakePropertyModel::Edit>;
using Flags = AbstractPropertyModel::Flags;

// Settings keys of the two remembered table heights. SetUp removes both, so a height stored by one
// test does not reach the next.
const QString parameterKey = QStringLiteral("Geometry/ParameterSplitter");
const QString errorKey = QStringLiteral("Geometry/PanelErrorSplitter");

// Takes the parts in the order manufacturer, family, product, while the FixTemplateKey constructor
// wants them reversed: key(0x0100, 0xFF, 4) becomes FixTemplateKey(4, 0xFF, 0x0100). Many calls
// here use equal family and product, so they would not reveal a swap of those two.
QVariant key(quint16 manufacturer, quint8 family, quint8 product)
{
    return QVariant::fromValue(FixTemplateKey(product, family, manufacturer));
}

// Each test gets a fresh rig, OSD controller and panel. Tests drive the panel through the fake
// model, either by announcing a value or flags, or by changing the stored values and asking for a
// refresh, and then read the child widgets by object name.
class PanelPropertiesTest : public ::testing::Test
{
protected:
    // Runs once before the first test of the suite, so that the settings removed, written and read
    // below live in temporary stores.
    static void SetUpTestSuite() { appengine_testing::useTemporarySettingsStores(); }
    void SetUp() override
    {
        // The stores are shared by the whole suite. The removal must come before build(), because
        // the panel takes its table heights from the settings while it is constructed.
        VersionedSettings::instance()->remove(parameterKey, true);
        VersionedSettings::instance()->remove(errorKey, true);
        // The values are keyed by property number. The versions, 4 and 5, are left out here and
        // supplied by the tests that need them.
        model().values = {{0, 7u},
                          {1, key(0x032C, 5, 5)},
                          {2, QVariant::fromValue(NodeAddress(0x001a2b3c4d5e0000ull))},
                          {3, QStringLiteral("SN-1")},
                          {6, QStringLiteral("Left wall")},
                          {12, true},
                          {14, true}};
        // Actions 0 to 2 are expected in the panel's title and 3 to 5 on the three root-node
        // buttons.
        for (int action = 0; action < 6; ++action)
            model().addAction(action, QStringLiteral("Action %1").arg(action));
        // Comes last, since the panel picks up the model's values and actions and the stored
        // heights when it is made.
        build();
    }
    // Also called in the middle of a test to make a second panel that reads the settings as they
    // are by then.
    void build()
    {
        // Destroys the old panel before the new one is constructed. The assignment alone would
        // construct first and destroy afterwards, so two panels would listen to the same model for
        // a moment.
        panel.reset();
        panel = std::make_unique<PanelPropertiesWidget>(rig.configuration, nullptr,
                                                        PanelPropertiesWidget::Services{&osd, nullptr});
        panel->resize(520, 900);
    }
    // Has to return void, because ASSERT_TRUE leaves the function it stands in with a plain
    // return.
    void showPanel()
    {
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    }
    FakePropertyModel &model() { return rig.model; }
    // Looks a child up by its object name and type and gives null if there is none. The helpers
    // below use the result unchecked, so the names passed to them must exist in the panel.
    template<typename T = QWidget> T *child(const char *name) const
    {
        return panel->findChild<T *>(QString::fromLatin1(name));
    }
    QString text(const char *name) const { return child<QLabel>(name)->text(); }
    // Asks whether the widget would be visible once the panel is. The answer therefore depends on
    // the sections being hidden or not and not on the panel itself being on screen.
    bool shown(const char *name) const { return child(name)->isVisibleTo(panel.get()); }
    QLineEdit *nameEdit() const { return child<QLineEdit>("rootNodeNameEdit"); }

    // The order of these three members matters: they are destroyed from the last to the first, so
    // the panel goes while the controller and the model it points to still exist.
    PanelRig rig{5, QStringLiteral("Device")};
    PanelOsdController osd{nullptr};
    std::unique_ptr<PanelPropertiesWidget> panel;
};

TEST_F(PanelPropertiesTest, ShowsTheModelsTitleActionsAndValuesInOrder)
{
    showPanel();
    EXPECT_EQ(panel->shownTitle(), QStringLiteral("Device"));
    EXPECT_FALSE(panel->closeAction()->isVisible());
    const QList<QAction *> titleActions = panel->actions();
    // Guards the indexing in the loop below. There may be further actions after the model's three.
    ASSERT_GE(titleActions.size(), 3);
    for (int action = 0; action < 3; ++action)
        EXPECT_EQ(titleActions[action], model().actions[action]);
    EXPECT_EQ(child<QToolButton>("configureRootNodeButton")->defaultAction(), model().actions[3]);
    EXPECT_EQ(child<QToolButton>("copyRootNodeConfigurationButton")->defaultAction(), model().actions[4]);
    EXPECT_EQ(child<QToolButton>("pasteRootNodeConfigurationButton")->defaultAction(), model().actions[5]);
    EXPECT_EQ(text("nodeAddressDisplay"), QStringLiteral("00:1a:2b:3c:4d:5e"));
    EXPECT_EQ(text("serialNumberDisplay"), QStringLiteral("SN-1"));
    EXPECT_EQ(nameEdit()->text(), QStringLiteral("Left wall"));
    EXPECT_TRUE(shown("panelOsdControlWidget"));
    EXPECT_FALSE(shown("offlineLabel"));

    // Forgets the reads made during construction, so that the lists below hold those of a single
    // refresh.
    model().clearRecords();
    panel->refreshProperties();
    // Property 1 is followed by a read of 12, and later 12 by a read of 1, since either of them
    // alone cannot decide whether the parameter table shows. Both numbers therefore appear twice
    // among the eleven reads.
    EXPECT_EQ(model().reads, (std::vector<int>{0, 1, 12, 2, 4, 5, 3, 6, 12, 1, 14}))
        << "the key and the online state each read the other for the parameter table";
    // Only the firmware, the panel configuration and the root-node name have flags that the panel
    // acts on.
    EXPECT_EQ(model().flagReads, (std::vector<int>{4, 5, 6}));
    EXPECT_TRUE(model().sets.empty());
}

TEST_F(PanelPropertiesTest, NodeAddressSerialAndVersionTexts)
{
    struct Case
    {
        int property;
        QVariant value;
        const char *label;
        const char *expected;
    };
    // The complete configuration version, shown as "1.2 r7": the third number of the version does
    // not appear.
    PanelConfigVersion config;
    config.version = SoftwareVersion(1, 2, 0);
    config.revision = 7;
    PanelConfigVersion noRevision = config;
    // A revision of 0xFFFF counts as none, and the text falls back to dots although the version
    // 1.2 is valid.
    noRevision.revision = 0xFFFF;
    PanelConfigVersion zeroConfig;
    // The opposite case: a revision is set but the version keeps its default, which gives dots
    // too.
    zeroConfig.revision = 3;
    // An invalid value reads "..." for the address but "-" for the other three. A value of the
    // wrong type, such as the string "1.4.2" for the firmware, is not parsed. In an address the
    // upper 48 bits are the six bytes and the lower 16 bits a decimal suffix that is left out when
    // zero: 0x001a2b3c4d5e0011 ends in ",17", 0x001a2b3c4d5e0000 has no suffix.
    const Case cases[] = {
        {2, QVariant(), "nodeAddressDisplay", "..."},
        {2, QVariant::fromValue(NodeAddress(0)), "nodeAddressDisplay", "Not associated"},
        {2, QVariant(QStringLiteral("not an address")), "nodeAddressDisplay", "Not associated"},
        {2, QVariant::fromValue(NodeAddress(0xABCDEF0102030000ull)), "nodeAddressDisplay", "ab:cd:ef:01:02:03"},
        {2, QVariant::fromValue(NodeAddress(0x000000000001FFFFull)), "nodeAddressDisplay", "00:00:00:00:00:01,65535"},
        {2, QVariant::fromValue(NodeAddress(0x001a2b3c4d5e0011ull)), "nodeAddressDisplay", "00:1a:2b:3c:4d:5e,17"},
        {3, QVariant(), "serialNumberDisplay", "-"},
        {3, QVariant(QString()), "serialNumberDisplay", "..."},
        {3, QVariant(QStringLiteral("<b>SN</b>")), "serialNumberDisplay", "<b>SN</b>"},
        {4, QVariant(), "firmwareDisplay", "-"},
        {4, QVariant::fromValue(SoftwareVersion()), "firmwareDisplay", "..."},
        {4, QVariant(QStringLiteral("1.4.2")), "firmwareDisplay", "..."},
        {4, QVariant::fromValue(SoftwareVersion(1, 4, 2)), "firmwareDisplay", "1.4.2"},
        {4, QVariant::fromValue(SoftwareVersion(0, 0, 1)), "firmwareDisplay", "0.0.1"},
        {5, QVariant(), "panelConfigDisplay", "-"},
        {5, QVariant::fromValue(config), "panelConfigDisplay", "1.2 r7"},
        {5, QVariant::fromValue(noRevision), "panelConfigDisplay", "..."},
        {5, QVariant::fromValue(zeroConfig), "panelConfigDisplay", "..."},
        {5, QVariant(42), "panelConfigDisplay", "..."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.label) + " " + c.value.toString().toStdString());
        model().announce(c.property, c.value);
        EXPECT_EQ(text(c.label), QString::fromUtf8(c.expected));
        // With automatic detection a QLabel would render "<b>SN</b>" as bold text and drop the
        // tags, while text() would still return them. The format has to be checked separately for
        // that reason.
        EXPECT_EQ(child<QLabel>(c.label)->textFormat(), Qt::PlainText);
    }
}

TEST_F(PanelPropertiesTest, VersionMarkersFollowTheFlags)
{
    showPanel();
    // The two marker pictures must exist and differ, otherwise the image comparisons below would
    // pass whichever marker the panel had chosen.
    const QImage older = panel->olderPixmap().toImage();
    const QImage newer = panel->newerPixmap().toImage();
    ASSERT_FALSE(older.isNull());
    ASSERT_FALSE(newer.isNull());
    ASSERT_NE(older, newer);
    // Compares as images, because QPixmap offers no comparison of its contents.
    const auto markerImage = [this](const char *name) {
        return child<QLabel>(name)->pixmap(Qt::ReturnByValue).toImage();
    };

    // In these flags 0x1000 stands for older, 0x2000 for newer and the bit 2 for visible. 0x3003
    // carries both markers, and the older one is taken.
    model().announceFlags(4, Flags(0x3003));
    EXPECT_EQ(text("wrongFirmwareLabel"), QStringLiteral("Older")) << "older wins over newer";
    EXPECT_EQ(markerImage("wrongFirmwareIconLabel"), older);
    EXPECT_TRUE(shown("wrongFirmwareLabel"));
    EXPECT_TRUE(shown("wrongFirmwareIconLabel"));
    // Grabbed while the marker shows, for the comparison with the same area after it is hidden.
    const QImage withMarker = Grabs::image(child("widget")->grab());

    model().announceFlags(4, Flags(0x2003));
    EXPECT_EQ(text("wrongFirmwareLabel"), QStringLiteral("Newer"));
    EXPECT_EQ(markerImage("wrongFirmwareIconLabel"), newer);

    // Without a marker bit the text and the icon of the marker go, but the version itself stays,
    // as the visible bit is still set.
    model().announceFlags(4, Flags(0x0003));
    EXPECT_FALSE(shown("wrongFirmwareLabel"));
    EXPECT_FALSE(shown("wrongFirmwareIconLabel"));
    EXPECT_EQ(text("wrongFirmwareLabel"), QStringLiteral("Newer")) << "hidden markers keep their last text";
    EXPECT_TRUE(shown("firmwareDisplay"));
    const QImage withoutMarker = Grabs::image(child("widget")->grab());
    EXPECT_FALSE(Grabs::sameImage(withoutMarker, withMarker, QStringLiteral("panel_properties_marker")))
        << "the marker is drawn while shown";

    // The panel configuration has the same markers, but here the visible bit governs the whole
    // row, its caption included.
    model().announceFlags(5, Flags(0x2003));
    EXPECT_TRUE(shown("panelConfigLabel"));
    EXPECT_TRUE(shown("wrongPanelConfigLabel"));
    EXPECT_EQ(text("wrongPanelConfigLabel"), QStringLiteral("Newer"));
    EXPECT_EQ(markerImage("wrongPanelConfigIconLabel"), newer);
    // 0x1001 has the older marker without the visible bit. All four widgets hide, and the marker
    // text is updated nevertheless, from "Newer" to "Older".
    model().announceFlags(5, Flags(0x1001));
    for (const char *name :
         {"panelConfigLabel", "panelConfigDisplay", "wrongPanelConfigLabel", "wrongPanelConfigIconLabel"})
        EXPECT_FALSE(shown(name)) << name;
    EXPECT_EQ(text("wrongPanelConfigLabel"), QStringLiteral("Older"));
}

TEST_F(PanelPropertiesTest, SectionsFollowFlagsKeyAndOnlineState)
{
    showPanel();
    struct RootCase
    {
        uint flags;
        bool container;
        bool edit;
        bool display;
    };
    // Bit 4 swaps the editor for the plain display, and bit 2 shows the container. So 7 gives the
    // display, 3 the editor, and 1 a hidden container in which the editor is still the chosen one.
    for (const RootCase &c :
         {RootCase{7, true, false, true}, RootCase{3, true, true, false}, RootCase{1, false, true, false}}) {
        SCOPED_TRACE(c.flags);
        model().announceFlags(6, Flags(c.flags));
        EXPECT_EQ(shown("rootNodeContainer"), c.container);
        // Visibility is asked relative to the container, so the choice between editor and display
        // can be checked even while the container is hidden, as with flags 1.
        EXPECT_EQ(nameEdit()->isVisibleTo(child("rootNodeContainer")), c.edit);
        EXPECT_EQ(child("rootNodeNameDisplay")->isVisibleTo(child("rootNodeContainer")), c.display);
    }

    struct KeyCase
    {
        const char *name;
        QVariant key;
        QVariant online;
        bool dorsk;
        bool parameters;
        bool offline;
    };
    // The parameter table needs a key that names a panel type and an online state other than
    // false. The offline label shows unless the state is exactly true. A mixed selection, with an
    // invalid state, therefore shows both. The distribution unit's own section depends on the key
    // alone and stays when the unit is offline.
    const KeyCase cases[] = {
        {"a panel type online", key(0x032C, 5, 5), true, false, true, false},
        {"the distribution unit", key(0x032C, 0xFF, 0xFF), true, true, false, false},
        {"the distribution unit offline", key(0x032C, 0xFF, 0xFF), false, true, false, true},
        {"a family of all ones", key(0x0100, 0xFF, 4), true, false, false, false},
        {"no manufacturer", key(0xFFFF, 5, 5), true, false, false, false},
        {"mixed types", QVariant(), true, false, false, false},
        {"a key that does not convert", QVariant(QStringLiteral("032c0505")), true, false, false, false},
        {"offline", key(0x032C, 5, 5), false, false, false, true},
        {"online and offline mixed", key(0x032C, 5, 5), QVariant(), false, true, true},
    };
    for (const KeyCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Announcing the key makes the panel read the online state as well. It is stored first, so
        // that this step does not use the state of the previous case.
        model().values[12] = c.online;
        model().announce(1, c.key);
        model().announce(12, c.online);
        EXPECT_EQ(shown("dorskPropertiesWidget"), c.dorsk);
        EXPECT_EQ(panel->parameterTable()->isVisibleTo(panel.get()), c.parameters);
        EXPECT_EQ(shown("offlineLabel"), c.offline);
    }

    model().announce(14, false);
    EXPECT_FALSE(shown("panelOsdControlWidget"));
    // The hidden control keeps its place in the layout, so the sections around it do not move when
    // it comes and goes.
    EXPECT_TRUE(child("panelOsdControlWidget")->sizePolicy().retainSizeWhenHidden());
    // A mixed selection, seen as an invalid value, hides the control just as false does.
    model().announce(14, QVariant());
    EXPECT_FALSE(shown("panelOsdControlWidget"));
    model().announce(14, true);
    EXPECT_TRUE(shown("panelOsdControlWidget"));
}

TEST_F(PanelPropertiesTest, TheErrorTableShowsTheRowsOfThePanelConcerned)
{
    showPanel();
    QStandardItemModel errors;
    // Two errors for panel 7, one for panel 3 and one that carries the largest 32-bit id.
    for (uint id : {7u, 3u, 7u, 4294967295u}) {
        auto *item = new QStandardItem(QStringLiteral("error of %1").arg(id));
        item->setData(id, AbstractErrorModel::ObjectIdRole);
        errors.appendRow(item);
    }
    panel->errorFilter()->setSourceModel(&errors);
    // Checks the filter's signals and indexes each time the id below changes its rows, and aborts
    // on the first inconsistency.
    QAbstractItemModelTester tester(panel->errorFilter(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(panel->errorTable()->model(), panel->errorFilter());

    struct Case
    {
        QVariant id;
        int rows;
        bool table;
    };
    // The largest id means no panel: it yields no rows and hides the table although one source row
    // carries that very id. An id without errors, such as 5, also yields no rows, but the table
    // stays visible and empty.
    for (const Case &c : {Case{7u, 2, true}, Case{3u, 1, true}, Case{QVariant(), 0, false}, Case{4294967295u, 0, false},
                          Case{5u, 0, true}}) {
        SCOPED_TRACE(c.id.toString().toStdString());
        model().announce(0, c.id);
        EXPECT_EQ(panel->errorFilter()->rowCount(), c.rows);
        EXPECT_EQ(panel->errorTable()->isVisibleTo(panel.get()), c.table);
    }
    // The error model is local to this test and goes before the panel, so the filter lets go of it
    // here.
    panel->errorFilter()->setSourceModel(nullptr);
}

// A parameter table whose rows can be replaced with a reset; column 1 editable where asked.
class ParameterRows : public QStandardItemModel
{
public:
    // Replaces all rows and makes one reset of it for the listeners, with one row for each entry
    // of the list.
    void reset(const std::vector<bool> &editable)
    {
        beginResetModel();
        // The start of the reset has already been announced. From here the signals of clear() and
        // appendRow() are held back, so that views and testers do not see rows changing inside a
        // reset.
        blockSignals(true);
        clear();
        // clear() drops the columns too. Setting them again gives two columns even for an empty
        // list.
        setColumnCount(2);
        for (size_t row = 0; row < editable.size(); ++row) {
            auto *name = new QStandardItem(QStringLiteral("Parameter %1").arg(row));
            name->setEditable(false);
            auto *value = new QStandardItem(QStringLiteral("%1").arg(row));
            value->setEditable(editable[row]);
            appendRow({name, value});
        }
        // Must come before endResetModel(), or the end of the reset would be swallowed and the
        // panel would never open its editors.
        blockSignals(false);
        endResetModel();
    }
};

TEST_F(PanelPropertiesTest, PersistentEditorsOpenOnTheEditableRowsAfterEachReset)
{
    showPanel();
    ParameterRows rows;
    // Filled before the panel knows the model, so the panel does not see this reset.
    rows.reset({true, false});
    panel->setParameterModel(&rows);
    QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QTableView *table = panel->parameterTable();
    EXPECT_EQ(table->model(), &rows);
    // Writes two characters for each row, the value column first and then the name column. Rows
    // {false, true, true, false} give "--", "E-", "E-" and "--", so "--E-E---"; an editor on a
    // name would show as an E in second place.
    const auto openRows = [&] {
        QString state;
        for (int row = 0; row < rows.rowCount(); ++row) {
            state += table->isPersistentEditorOpen(rows.index(row, 1)) ? QLatin1Char('E') : QLatin1Char('-');
            state += table->isPersistentEditorOpen(rows.index(row, 0)) ? QLatin1Char('E') : QLatin1Char('-');
        }
        return state;
    };
    EXPECT_EQ(openRows(), QStringLiteral("----")) << "no editors before the first reset";
    // The editable rows move and their number grows from one to two, so editors placed by the
    // earlier row numbers would not match.
    rows.reset({false, true, true, false});
    EXPECT_EQ(openRows(), QStringLiteral("--E-E---"));
    rows.reset({true});
    EXPECT_EQ(openRows(), QStringLiteral("E-"));

    panel->setParameterModel(nullptr);
    // Called without a model, which has to be harmless. The reset after it comes from the former
    // model, whose connection to the panel must be gone.
    panel->openParameterEditors();
    rows.reset({true, true});
    EXPECT_EQ(openRows(), QStringLiteral("----")) << "a replaced model no longer opens editors";
}

// A parameter model without columns until its first reset (the real one before a selection) is
// taken as it is; the name column fits its contents once the columns arrive.
TEST_F(PanelPropertiesTest, AParameterModelWithoutColumnsIsTakenAndSizedAfterItsReset)
{
    showPanel();
    QStandardItemModel empty;
    // A precondition of the test: a model that had columns would not exercise the case.
    ASSERT_EQ(empty.columnCount(), 0);
    panel->setParameterModel(&empty);
    QHeaderView *header = panel->parameterTable()->horizontalHeader();
    EXPECT_EQ(header->count(), 0);

    ParameterRows rows;
    // This model has no columns either when it is handed over; its two arrive with the reset on
    // the next line.
    panel->setParameterModel(&rows);
    rows.reset({true, false});
    ASSERT_EQ(header->count(), 2);
    // QHeaderView can set the resize mode of a single section only when that section exists, so
    // the panel has to do it after the reset and not when it takes the model.
    EXPECT_EQ(header->sectionResizeMode(0), QHeaderView::ResizeToContents);
    EXPECT_TRUE(panel->parameterTable()->isPersistentEditorOpen(rows.index(0, 1)));
}

TEST_F(PanelPropertiesTest, TheRootNodeNameIsSentOnlyWhenChanged)
{
    showPanel();
    nameEdit()->setFocus();
    QTest::keyClick(nameEdit(), Qt::Key_Return);
    // The focus loss is sent as an event straight to the editor, so the test does not depend on
    // another widget taking the focus.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(nameEdit(), &out);
    EXPECT_TRUE(model().sets.empty()) << "Enter and focus loss on the shown name send nothing";

    nameEdit()->setFocus();
    QTest::keyClicks(nameEdit(), QStringLiteral(" 2"));
    QTest::keyClick(nameEdit(), Qt::Key_Return);
    EXPECT_EQ(model().sets, (Edits{{6, QStringLiteral("Left wall 2")}}));
    // The name just sent counts as the shown one, so a second Enter has nothing new to send.
    QTest::keyClick(nameEdit(), Qt::Key_Return);
    EXPECT_EQ(model().sets.size(), 1u);

    // Several root nodes: an empty name is refused and the model's name comes back.
    model().values[6] = QStringLiteral("Left wall 2");
    // A refused edit is still recorded by the fake model. That is why the count rises to two while
    // the editor goes back to the model's name.
    model().refuse = true;
    nameEdit()->clear();
    QTest::keyClick(nameEdit(), Qt::Key_Return);
    EXPECT_EQ(model().sets.size(), 2u);
    EXPECT_EQ(nameEdit()->text(), QStringLiteral("Left wall 2"));

    // A name from the cards that looks like markup shows as it is.
    model().refuse = false;
    model().announce(6, QStringLiteral("<i>Rig</i>"));
    // Flags 7 select the plain display instead of the editor.
    model().announceFlags(6, Flags(7));
    EXPECT_EQ(text("rootNodeNameDisplay"), QStringLiteral("<i>Rig</i>"));
    EXPECT_EQ(child<QLabel>("rootNodeNameDisplay")->textFormat(), Qt::PlainText);
    // An invalid value, as for differing names, empties both the editor and the display.
    model().announce(6, QVariant());
    EXPECT_TRUE(nameEdit()->text().isEmpty());
    EXPECT_TRUE(text("rootNodeNameDisplay").isEmpty());
}

TEST_F(PanelPropertiesTest, TheRootNodeNameHoldsAtMost252BytesOfUtf8)
{
    showPanel();
    const QString euro = QString::fromUtf8("\xe2\x82\xac");
    struct Case
    {
        const char *name;
        int ascii;
        QString typed;
        int bytes;
    };
    // The limit counts bytes, not characters. 249 + 3 = 252 fits. 250 + 3 = 253 does not, and the
    // whole character is refused, leaving 250 bytes and not a part of it.
    const Case cases[] = {
        {"a 3-byte character that ends at the limit", 249, euro, 252},
        {"a 3-byte character one byte over", 250, euro, 250},
        {"one byte at the limit", 251, QStringLiteral("a"), 252},
        {"one byte over", 252, QStringLiteral("a"), 252},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the field, so each case starts counting at zero.
        model().announce(6, QString());
        nameEdit()->setFocus();
        QTest::keyClicks(nameEdit(), QString(c.ascii, QLatin1Char('x')));
        // Typed as a key carrying the character (QTest's key clicks know Latin-1 only).
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, c.typed);
        QApplication::sendEvent(nameEdit(), &press);
        EXPECT_EQ(nameEdit()->text().toUtf8().size(), c.bytes);
        // The text already there has to survive a refused character.
        EXPECT_TRUE(nameEdit()->text().startsWith(QString(c.ascii, QLatin1Char('x'))));
    }
    // The field still holds the 252 letters of the last case, and they must reach the model in
    // full.
    model().clearRecords();
    QTest::keyClick(nameEdit(), Qt::Key_Return);
    ASSERT_EQ(model().sets.size(), 1u);
    EXPECT_EQ(model().sets[0].value.toString().toUtf8().size(), 252);
}

TEST_F(PanelPropertiesTest, TableHeightsAreRestoredAndStoredOnRelease)
{
    // Without stored heights both tables are 200 high, and this already holds before the panel is
    // shown.
    EXPECT_EQ(panel->parameterTable()->height(), 200);
    EXPECT_EQ(panel->errorTable()->height(), 200);
    EXPECT_EQ(panel->parameterTable()->minimumHeight(), 200);

    // One height below the default and one above it. They take effect only in the panel that
    // build() makes next.
    VersionedSettings::instance()->setValue(parameterKey, 150);
    VersionedSettings::instance()->setValue(errorKey, 260);
    build();
    EXPECT_EQ(panel->parameterTable()->maximumHeight(), 150);
    EXPECT_EQ(panel->errorTable()->maximumHeight(), 260);

    showPanel();
    auto *splitter = child<VortanSplitter>("splitter");
    // The handle just below the parameter table.
    VortanSplitterHandle *handle = nullptr;
    for (auto *candidate : splitter->findChildren<VortanSplitterHandle *>(QString(), Qt::FindDirectChildrenOnly)) {
        // Keeps the topmost of the handles that lie below the table's lower edge, whatever order
        // the children come in.
        if (candidate->y() > panel->parameterTable()->geometry().bottom() && (!handle || candidate->y() < handle->y()))
            handle = candidate;
    }
    ASSERT_NE(handle, nullptr);
    const QPoint grip = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, grip);
    // The move is built by hand so that it carries the pressed left button, which marks it as a
    // drag. The button that caused the event is none, as for every move.
    QMouseEvent move(QEvent::MouseMove, grip + QPoint(0, 30), handle->mapToGlobal(grip + QPoint(0, 30)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &move);
    QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, grip + QPoint(0, 30));
    // The stored 150 plus the 30 pixels dragged. Only the dragged table's height is written, and
    // the other key keeps its 260.
    EXPECT_EQ(panel->parameterTable()->height(), 180);
    EXPECT_EQ(VersionedSettings::instance()->value(parameterKey, QVariant(), false).toInt(), 180);
    EXPECT_EQ(VersionedSettings::instance()->value(errorKey, QVariant(), false).toInt(), 260);

    // The widget passed in selects the key. The call after it passes one that is neither table,
    // and its height of 10 ends up under neither key.
    panel->saveSplitterSize(panel->errorTable(), 90);
    panel->saveSplitterSize(child("widget"), 10);
    EXPECT_EQ(VersionedSettings::instance()->value(errorKey, QVariant(), false).toInt(), 90);
    EXPECT_EQ(VersionedSettings::instance()->value(parameterKey, QVariant(), false).toInt(), 180);
    build();
    EXPECT_EQ(panel->parameterTable()->maximumHeight(), 180);
    EXPECT_EQ(panel->errorTable()->maximumHeight(), 90);
}

TEST_F(PanelPropertiesTest, WithoutAModelEverythingShowsAsInvalid)
{
    // A configuration set up for id 99 leaves this panel without a model. It is declared before
    // the panel, so it also outlives it.
    panel_testing::PanelRig empty{99};
    PanelPropertiesWidget bare(empty.configuration);
    // The fixture's helpers search the fixture's own panel, so this one needs its own lookup.
    const auto label = [&](const char *name) { return bare.findChild<QLabel *>(QString::fromLatin1(name))->text(); };
    EXPECT_EQ(label("nodeAddressDisplay"), QStringLiteral("..."));
    EXPECT_EQ(label("serialNumberDisplay"), QStringLiteral("-"));
    EXPECT_EQ(label("firmwareDisplay"), QStringLiteral("-"));
    EXPECT_EQ(label("panelConfigDisplay"), QStringLiteral("-"));
    EXPECT_EQ(bare.findChild<QToolButton *>(QStringLiteral("configureRootNodeButton"))->defaultAction(), nullptr);
    EXPECT_FALSE(bare.findChild<QWidget *>(QStringLiteral("rootNodeContainer"))->isVisibleTo(&bare));
    EXPECT_FALSE(bare.errorTable()->isVisibleTo(&bare));
    auto *edit = bare.findChild<QLineEdit *>(QStringLiteral("rootNodeNameEdit"));
    edit->setText(QStringLiteral("typed"));
    // There is no model to take the name or to give back an old one, so what was typed is dropped.
    bare.commitRootNodeName();
    EXPECT_TRUE(edit->text().isEmpty()) << "without a model the editor is cleared";
}

TEST_F(PanelPropertiesTest, TheColumnMakesThePanelAndTheLanguageChangeReachesIt)
{
    // The column's factory makes the panel for id 5 with the configuration's model.
    std::unique_ptr<QWidget> made(PropertyEditorsWidget::createEditor(rig.configuration, 5));
    auto *madePanel = dynamic_cast<PanelPropertiesWidget *>(made.get());
    ASSERT_NE(madePanel, nullptr);
    EXPECT_EQ(madePanel->model(), &model());

    showPanel();
    EXPECT_EQ(nameEdit()->placeholderText(), QStringLiteral("Unnamed"));
    // Turns the texts of this one translation context into capitals, which makes a translated text
    // easy to tell from an untouched one.
    panel_testing::ShoutingTranslator shouting("PanelPropertiesWidget");
    QCoreApplication::installTranslator(&shouting);
    // Qt posts the language change to the top-level widgets, so the panel sees it only once the
    // events are processed.
    QApplication::processEvents();
    EXPECT_EQ(nameEdit()->placeholderText(), QStringLiteral("UNNAMED"));
    EXPECT_EQ(text("macAddressLabel"), QStringLiteral("MAC ADDRESS"));
    // Changed without an announcement. The new text therefore proves that retranslate() reads the
    // address again instead of only replacing the fixed captions.
    model().values[2] = QVariant::fromValue(NodeAddress(0));
    panel->retranslate();
    EXPECT_EQ(text("nodeAddressDisplay"), QStringLiteral("NOT ASSOCIATED"));
    // Removing the translator is a language change of its own, and the texts composed from values
    // must return to the plain wording too.
    QCoreApplication::removeTranslator(&shouting);
    QApplication::processEvents();
    EXPECT_EQ(nameEdit()->placeholderText(), QStringLiteral("Unnamed"));
    EXPECT_EQ(text("nodeAddressDisplay"), QStringLiteral("Not associated"));
}

} // namespace panel_properties_test
