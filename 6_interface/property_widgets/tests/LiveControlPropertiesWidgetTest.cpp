// The live control panel over a fake live-control model and the profile library: the protocol
// entries by the platform's mask, the universe label and ranges, the start address shown from 1
// with its range by the profile's channel count, the profile choice ("None" clears), typed numbers
// sent once, the stacking mode, id, name, members and errors, the front buttons and the frame
// pick, the section flags, the remembered channel table height and the language change.
#include "property_widgets/LiveControlPropertiesWidget.h"
#include "property_widgets/PropertyEditorsWidget.h"
#include "property_widgets/tests/FakePropertyModel.h"

#include "widgets/presets/FramePickerButton.h"

#include "appengine/settings/VersionedSettings.h"
#include "appengine/tests/SettingsStore.h"
#include "live_control_templates/LiveControlLibrary.h"
#include "property_models/LiveControlProfilePropertyModel.h"
#include "property_models/PropertyValues.h"
#include "vortan_widgets/SegmentedControl.h"
#include "vortan_widgets/VortanSplitter.h"
#include "zentavo_objects/StackingTypes.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace live_control_panel_test {

using panel_testing::FakePropertyModel;
using panel_testing::PanelRig;
using Edits = std::vector<FakePropertyModel::Edit>;
using Flags = AbstractPropertyModel::Flags;
using FreezeBehaviour = ProjectProperties::FreezeButtonBehaviour;

// The tests write and read the settings under this key themselves, so it must stay the key the
// panel uses for the height of its channel table.
const QString splitterKey = QStringLiteral("Geometry/LiveControlProfileSplitter");

// The library once per process, with two templates of the project, one of them named "None".
void makeLibrary()
{
    // The folders are static so that they last as long as the process, like the library that is
    // given their paths; a local QTemporaryDir would delete its folder on return.
    static QTemporaryDir builtIn;
    static QTemporaryDir user;
    // Both the fixture's suite setup and the real-model test call this function, in whichever
    // order they run. The second call leaves here, so the library isn't created twice and the
    // templates aren't added again.
    if (LiveControlLibrary::exists())
        return;
    LiveControlLibrary::create(builtIn.path(), user.path());
    // "None" is there on purpose: it is spelled like the list's clearing entry, so a panel that
    // told the two apart by text would fail NoneClearsTheProfileAndATemplateIsSentByName.
    for (const char *name : {"Stage", "None"}) {
        LiveControlProfileTemplate profile;
        profile.name = QString::fromLatin1(name);
        LiveControlLibrary::instance()->addTemplateName(profile);
    }
}

// A Varro definition that reports another processor model.
class ModelDefinition : public VarroPlatformDefinition
{
public:
    explicit ModelDefinition(PlatformType type) : m_type(type) { }
    PlatformType platformType() const override { return m_type; }

private:
    PlatformType m_type;
};

// A configuration whose platform type a test can choose, with the given property model registered
// under id 23, the id used throughout these tests. The tests pass the address of a model they hold
// themselves, so that model must outlive the panel built on the configuration. The tile groups are
// empty because the panel's tests need no pipeline.
class DefinitionConfiguration : public PlatformConfiguration
{
public:
    DefinitionConfiguration(const ZentavoAppEngine &engine, PlatformModelFactory &factory, PlatformType type,
                            AbstractPropertyModel *model)
        : PlatformConfiguration(false, false, engine, factory, std::make_shared<ModelDefinition>(type), nullptr)
    {
        registerPropertyModel(23, model);
    }
    std::vector<PipelineTileGroup> getPipelineTileGroups() const override { return {}; }
    PipelineTileGroup getPipelineSystemGroup() const override { return {}; }
};

// Each test gets a fake model filled with known values and a fresh panel on top of it.
// Announcements stand for changes coming from the model, and what the panel writes back lands in
// model().sets. Many checks therefore come in pairs: a widget shows the announced value, and sets
// stays empty.
class LiveControlPanelTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The settings stores are switched before anything else, because SetUp removes a key from
        // VersionedSettings and the table height test writes to it.
        appengine_testing::useTemporarySettingsStores();
        makeLibrary();
        PropertyValues::registerFrameIdType();
    }
    void SetUp() override
    {
        // A height stored by an earlier test would otherwise reach the panel built below, and the
        // expected default of 200 would depend on the order of the tests.
        VersionedSettings::instance()->remove(splitterKey, true);
        // The keys are property ids. The mask 0xE offers DMX, Art-Net and sACN, protocol 2 is
        // Art-Net, the profile takes 4 channels, and start channel 0 counts from zero. Tests rely
        // on these values as their starting point, so a change here shifts their expectations.
        model().values = {{1, 0xEu},
                          {2, 2u},
                          {3, 7u},
                          {5, QStringLiteral("Stage")},
                          {6, 4u},
                          {7, 0u},
                          {9, false},
                          {11, true},
                          {14, QStringLiteral("10.0.0.5")},
                          {15, 23},
                          {16, QStringLiteral("10.0.0.5")},
                          {17, 80},
                          {20, QVariant::fromValue(StackingMode::Leader)},
                          {21, 12},
                          {22, QStringLiteral("Stack")},
                          {25, QStringLiteral("Unit A")},
                          {26, 0u},
                          {27, true},
                          {28, QVariant::fromValue(FreezeBehaviour(1))},
                          {29, QVariant::fromValue(std::optional<FrameId>(3))}};
        // The action is added before build(), so it is already there when the panel is constructed
        // and can become the import button's default action.
        model().addAction(0, QStringLiteral("Import..."));
        build();
    }
    void build()
    {
        // The old panel goes first. With the assignment alone, the new panel would be constructed
        // while the old one was still alive on the same model and settings.
        panel.reset();
        panel = std::make_unique<LiveControlPropertiesWidget>(rig.configuration);
        panel->resize(520, 1000);
    }
    void showPanel()
    {
        panel->show();
        // A failed ASSERT returns from this helper only, not from the calling test, which goes on
        // with the failure recorded.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    }
    FakePropertyModel &model() { return rig.model; }
    template<typename T = QWidget> T *child(const char *name) const
    {
        // findChild matches both object name and type and gives null when either differs. The
        // helpers below use the result without a check, so the names must match those the panel
        // sets.
        return panel->findChild<T *>(QString::fromLatin1(name));
    }
    // isVisibleTo asks whether the child would show if the panel did, so it also works before
    // showPanel(). A child inside a hidden container counts as hidden too.
    bool shown(const char *name) const { return child(name)->isVisibleTo(panel.get()); }
    QSpinBox *universe() const { return child<QSpinBox>("universeEdit"); }
    QSpinBox *startAddress() const { return child<QSpinBox>("startAddressEdit"); }
    // Replaces the box's text as typed and commits it with Enter.
    static void enter(QSpinBox *box, const QString &text)
    {
        // Backspace empties the selected text first, so the new digits don't join the old ones:
        // typing 123 over 7 gives 123, not 7123.
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }

    // Declared before the panel so that it is destroyed after it; the panel works on the
    // configuration and the model held here.
    PanelRig rig{23, QStringLiteral("Control")};
    std::unique_ptr<LiveControlPropertiesWidget> panel;
};

// Flattens a combo box into text such as "None=0,DMX=1", so that one comparison checks the labels,
// the item data, their order and their number.
QString comboState(const QComboBox *box)
{
    QStringList entries;
    for (int i = 0; i < box->count(); ++i)
        entries << QStringLiteral("%1=%2").arg(box->itemText(i), box->itemData(i).toString());
    return entries.join(QLatin1Char(','));
}

TEST_F(LiveControlPanelTest, ShowsTheValuesAndNeverSendsThemBack)
{
    showPanel();
    EXPECT_EQ(panel->shownTitle(), QStringLiteral("Control"));
    EXPECT_EQ(child<QToolButton>("importButton")->defaultAction(), model().actions[0]);
    EXPECT_EQ(child<QLabel>("telnetAddressDisplay")->text(), QStringLiteral("10.0.0.5"));
    EXPECT_EQ(child<QLabel>("telnetPortDisplay")->text(), QStringLiteral("23"));
    EXPECT_EQ(child<QLabel>("webPortDisplay")->text(), QStringLiteral("80"));
    // The servers keep ports 23 and 80 whatever the profile holds; the panel says so.
    for (const auto &[display, port] :
         {std::pair{"telnetPortDisplay", "port 23"}, std::pair{"webPortDisplay", "port 80"}}) {
        const QString tip = child<QLabel>(display)->toolTip();
        EXPECT_TRUE(tip.contains(QLatin1String(port)) && tip.contains(QStringLiteral("display only")))
            << tip.toStdString();
    }
    EXPECT_TRUE(child<QCheckBox>("ipEnableEdit")->isChecked());
    EXPECT_EQ(universe()->value(), 7);
    EXPECT_EQ(startAddress()->value(), 1) << "start channel 0 shows as address 1";
    EXPECT_EQ(child<QComboBox>("profileEdit")->currentText(), QStringLiteral("Stage"));
    // Index 1 is the position of the Leader segment, not its enum value, which is 2;
    // StackingControls checks the full order.
    EXPECT_EQ(child<SegmentedControl>("modeEdit")->currentIndex(), 1);
    EXPECT_EQ(child<QSpinBox>("stackIdEdit")->value(), 12);
    EXPECT_EQ(child<QLineEdit>("stackingNameEdit")->text(), QStringLiteral("Stack"));
    EXPECT_EQ(child<FramePickerButton>("frameButton")->frame(), std::optional<FrameId>(3));

    // Building and showing the panel has already read the model, so those records are dropped and
    // the lists below hold one refresh alone.
    model().clearRecords();
    panel->refreshProperties();
    // The comparison is exact, order and repeats included, so a panel that reads one more property
    // or reads in another order needs new lists here. Property 6 comes up three times: once for
    // its own value and once for each of the two flag reads of property 7 below.
    EXPECT_EQ(model().reads,
              (std::vector<int>{1, 2, 3, 5, 6, 6, 7, 11, 14, 15, 16, 17, 9, 20, 21, 25, 26, 27, 28, 29, 22, 6}))
        << "the start address's flags read the channel count";
    EXPECT_EQ(model().flagReads, (std::vector<int>{7, 2, 3, 5, 7, 9, 25, 26, 27, 22}));
    // Filling a widget from the model can fire the same change signals as a user's edit. Empty
    // sets after a full replay show that the panel doesn't echo such updates back.
    model().replayAll();
    EXPECT_TRUE(model().sets.empty());
}

TEST_F(LiveControlPanelTest, ProtocolEntriesFollowThePlatformsMask)
{
    struct Case
    {
        uint mask;
        const char *entries;
    };
    // Bit n of the mask admits the entry whose data is n: 0x8 is bit 3 and adds sACN=3, and 0xE =
    // 2 + 4 + 8 adds three entries. "None" is there even for mask 0, and bit 0 adds nothing, so
    // 0x1 gives the same list as 0x0.
    for (const Case &c : {Case{0x0, "None=0"}, Case{0x2, "None=0,DMX=1"}, Case{0x8, "None=0,sACN=3"},
                          Case{0xE, "None=0,DMX=1,Art-Net=2,sACN=3"}, Case{0x1, "None=0"}}) {
        SCOPED_TRACE(c.mask);
        model().announce(1, c.mask);
        EXPECT_EQ(comboState(child<QComboBox>("protocolEdit")), QString::fromLatin1(c.entries));
    }
    EXPECT_TRUE(model().sets.empty());
}

TEST_F(LiveControlPanelTest, TheProtocolSetsTheUniverseLabelAndRange)
{
    showPanel();
    struct Case
    {
        uint protocol;
        const char *label;
        int minimum;
        int maximum;
        bool container;
    };
    // Art-Net comes first and last, so its range must also come back after the others have
    // replaced it. The seeded universe 7 fits both ranges, so no switch has to clamp it, and
    // protocol 0 alone hides the container.
    const Case cases[] = {
        {2, "Universe", 0, 32767, true}, {3, "Universe", 1, 63999, true}, {1, "Channel", 1, 63999, true},
        {0, "Channel", 1, 63999, false}, {2, "Universe", 0, 32767, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.protocol);
        model().announce(2, c.protocol);
        EXPECT_EQ(child<QLabel>("universeLabel")->text(), QString::fromLatin1(c.label));
        EXPECT_EQ(universe()->minimum(), c.minimum);
        EXPECT_EQ(universe()->maximum(), c.maximum);
        EXPECT_EQ(shown("protocolContainer"), c.container);
        EXPECT_EQ(child<QComboBox>("protocolEdit")->currentData().toUInt(), c.protocol);
    }
    EXPECT_TRUE(model().sets.empty());

    // A universe above the 15-bit port address cannot be typed, and the box says why.
    model().announce(2, 2u);
    enter(universe(), QStringLiteral("40000"));
    // Two outcomes are accepted: nothing is sent, or a number within the range is, such as 4000
    // when the box refuses the last digit.
    EXPECT_TRUE(model().sets.empty() || model().sets.back().value.toUInt() <= 32767u);
    EXPECT_TRUE(universe()->toolTip().contains(QStringLiteral("0 to 32767"))) << universe()->toolTip().toStdString();
    // One stored beyond it (an older project) is named as out of Art-Net's reach, not shown as fine.
    model().announce(3, 40000u);
    EXPECT_TRUE(universe()->toolTip().contains(QStringLiteral("Universe 40000 cannot be reached over Art-Net")))
        << universe()->toolTip().toStdString();
    model().announce(2, 3u);
    EXPECT_TRUE(universe()->toolTip().contains(QStringLiteral("1 to 63999"))) << universe()->toolTip().toStdString();
    model().announce(2, 1u);
    EXPECT_TRUE(universe()->toolTip().isEmpty());
    // Puts back a universe that fits and Art-Net as the current protocol, so that one Down key
    // below moves from entry 2 to sACN, entry 3.
    model().announce(3, 7u);
    model().announce(2, 2u);
    model().clearRecords();

    QComboBox *protocol = child<QComboBox>("protocolEdit");
    model().clearRecords();
    protocol->setFocus();
    QTest::keyClick(protocol, Qt::Key_Down);
    EXPECT_EQ(model().sets, (Edits{{2, 3u}}));
}

TEST_F(LiveControlPanelTest, TypedNumbersGoOnceOnEnterAndArrowsAtOnce)
{
    showPanel();
    enter(universe(), QStringLiteral("123"));
    EXPECT_EQ(model().sets, (Edits{{3, 123u}})) << "one command, not 1, 12 and 123";
    model().clearRecords();
    // The step starts from the 123 still in the box, and it is sent without Enter.
    QTest::keyClick(universe(), Qt::Key_Up);
    EXPECT_EQ(model().sets, (Edits{{3, 124u}}));

    model().clearRecords();
    enter(startAddress(), QStringLiteral("10"));
    EXPECT_EQ(model().sets, (Edits{{7, 9u}})) << "address 10 is start channel 9";
    model().clearRecords();
    // The reverse direction: channel 9 from the model shows as address 10, and showing it sends
    // nothing.
    model().announce(7, 9u);
    EXPECT_EQ(startAddress()->value(), 10);
    EXPECT_TRUE(model().sets.empty());
}

TEST_F(LiveControlPanelTest, TheStartAddressRangeLeavesRoomForTheProfile)
{
    struct Case
    {
        QVariant channels;
        int maximum;
        bool enabled;
    };
    // The last usable address is 512 - channels + 1: a profile of 4 channels may start at 509 and
    // fill 509 to 512, and one of 512 channels fits at 1 alone. An unknown count leaves the full
    // range. From 513 channels on no address fits, so the box is disabled and its tooltip gives
    // the reason.
    const Case cases[] = {
        {4u, 509, true}, {1u, 512, true}, {512u, 1, true}, {QVariant(), 512, true}, {513u, 1, false}, {600u, 1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.channels.toString().toStdString());
        // The count is stored as well as announced, because the panel reads property 6 from the
        // model again when it takes the start address's flags.
        model().values[6] = c.channels;
        model().announce(6, c.channels);
        EXPECT_EQ(startAddress()->minimum(), 1);
        if (c.enabled) {
            EXPECT_EQ(startAddress()->maximum(), c.maximum);
        }
        EXPECT_EQ(startAddress()->isEnabled(), c.enabled);
        EXPECT_EQ(startAddress()->toolTip().isEmpty(), c.enabled);
    }
    // Back to a profile that fits, so that the missing Enabled flag is the one remaining reason
    // for the box to be disabled.
    model().values[6] = 4u;
    model().announce(6, 4u);
    model().announceFlags(7, Flags(AbstractPropertyModel::Visible));
    EXPECT_FALSE(startAddress()->isEnabled()) << "the model's flag disables too";
    EXPECT_TRUE(model().sets.empty());
}

TEST_F(LiveControlPanelTest, NoneClearsTheProfileAndATemplateIsSentByName)
{
    showPanel();
    auto *profile = child<QComboBox>("profileEdit");
    // Checks the library's item model for consistency while the combo box uses it; a violation
    // aborts the test run.
    QAbstractItemModelTester tester(profile->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(profile->model(), LiveControlLibrary::instance());
    // The clearing entry in row 0 and the two templates from makeLibrary().
    ASSERT_GE(profile->count(), 3);
    const int stage = LiveControlLibrary::instance()->indexOf(QStringLiteral("Stage")).row();
    const int none = LiveControlLibrary::instance()->indexOf(QStringLiteral("None")).row();
    // Row 0 is the clearing entry, so a lookup of the template "None" must land further down. This
    // also keeps none - 1 below a valid index.
    ASSERT_GT(none, 0) << "a template is named None";

    // The first entry clears, even though a template carries the word.
    profile->setFocus();
    // Home must have a way to go: a combo box reports no activation when a key leaves the index
    // unchanged, and then nothing would be sent.
    profile->setCurrentIndex(stage);
    QTest::keyClick(profile, Qt::Key_Home);
    ASSERT_EQ(model().sets.size(), 1u);
    EXPECT_EQ(model().sets[0].property, 5);
    EXPECT_TRUE(model().sets[0].value.toString().isEmpty());

    model().clearRecords();
    // Placing the selection one row above the template lets a single Down key reach it as a user's
    // choice.
    profile->setCurrentIndex(none - 1);
    QTest::keyClick(profile, Qt::Key_Down);
    EXPECT_EQ(model().sets, (Edits{{5, QStringLiteral("None")}})) << "the template called None";

    // A missing value and an empty name differ: an invalid variant selects nothing (-1), while an
    // empty string means "no profile" and selects the clearing entry (0). A name the library
    // doesn't hold also selects nothing, rather than passing for "None".
    model().announce(5, QVariant());
    EXPECT_EQ(profile->currentIndex(), -1);
    model().announce(5, QString());
    EXPECT_EQ(profile->currentIndex(), 0);
    model().announce(5, QStringLiteral("Stage"));
    EXPECT_EQ(profile->currentIndex(), stage);
    model().announce(5, QStringLiteral("Unknown"));
    EXPECT_EQ(profile->currentIndex(), -1);
}

TEST_F(LiveControlPanelTest, StackingControls)
{
    showPanel();
    auto *mode = child<SegmentedControl>("modeEdit");
    ASSERT_EQ(mode->count(), 3);
    QStringList segments;
    for (int i = 0; i < mode->count(); ++i)
        segments << QStringLiteral("%1=%2").arg(mode->itemText(i)).arg(int(mode->itemData(i).value<StackingMode>()));
    // The segments aren't in enum order: Leader has value 2 but sits at index 1, and Member has
    // value 1 at index 2. Code that mixes up index and value swaps the two roles.
    EXPECT_EQ(segments.join(QLatin1Char(',')), QStringLiteral("Disabled=0,Leader=2,Member=1"));
    for (int value : {0, 1, 2}) {
        model().announce(20, QVariant::fromValue(StackingMode(value)));
        EXPECT_EQ(mode->currentData().value<StackingMode>(), StackingMode(value));
    }
    EXPECT_TRUE(model().sets.empty());
    // The loop ended on Leader at index 1, so index 2 is a real change, and unlike an announcement
    // it is sent to the model.
    mode->setCurrentIndex(2);
    ASSERT_EQ(model().sets.size(), 1u);
    EXPECT_EQ(model().sets[0].property, 20);
    EXPECT_EQ(model().sets[0].value.value<StackingMode>(), StackingMode::Member);

    auto *stackId = child<QSpinBox>("stackIdEdit");
    EXPECT_EQ(stackId->minimum(), 0);
    EXPECT_EQ(stackId->maximum(), 255);
    model().clearRecords();
    enter(stackId, QStringLiteral("200"));
    EXPECT_EQ(model().sets, (Edits{{21, 200}}));

    auto *name = child<QLineEdit>("stackingNameEdit");
    EXPECT_EQ(name->maxLength(), 30);
    // The three steps take away one bit at a time: with 0x4 set the name is read-only, without it
    // the name can be edited, and without 0x2 the edit and its label disappear.
    model().announceFlags(22, Flags(0x7));
    EXPECT_TRUE(name->isReadOnly());
    model().announceFlags(22, Flags(0x3));
    EXPECT_FALSE(name->isReadOnly());
    model().announceFlags(22, Flags(0x1));
    EXPECT_FALSE(shown("stackingNameEdit"));
    EXPECT_FALSE(shown("stackingNameLabel"));

    struct ErrorCase
    {
        QVariant bits;
        const char *text;
    };
    // The value is a set of bits, and each one adds its own line: 9 = 1 + 8 gives two messages and
    // 6 = 2 + 4 the other two. The 0 and the text that is no number follow cases with messages, so
    // they also show that old lines are removed.
    const ErrorCase errors[] = {
        {9u, "Malformed packet received by member\nMultiple Leaders detected"},
        {0u, ""},
        {6u, "Leader and member have different protocol\nLeader and member have incompatible platform"},
        {QVariant(QStringLiteral("many")), ""},
    };
    for (const ErrorCase &c : errors) {
        SCOPED_TRACE(c.text);
        model().announce(26, c.bits);
        EXPECT_EQ(child<QLabel>("errorWidget")->text(), QString::fromLatin1(c.text));
    }
}

TEST_F(LiveControlPanelTest, TheMemberListShowsFourLinesAtMostAsPlainText)
{
    showPanel();
    auto *members = child<QLabel>("stackingMemberWidget");
    auto *area = child<QScrollArea>("stackingMemberScrollArea");
    // A label left to detect the format itself would take these tags for rich text and show a bold
    // name instead of the characters the model reported.
    model().announce(25, QStringLiteral("<b>Unit A</b>"));
    EXPECT_EQ(members->textFormat(), Qt::PlainText);
    EXPECT_EQ(members->text(), QStringLiteral("<b>Unit A</b>"));
    EXPECT_EQ(area->height(), members->sizeHint().height()) << "one line is shown whole";

    QStringList ten;
    for (int i = 0; i < 10; ++i)
        ten << QStringLiteral("Unit %1").arg(i);
    model().announce(25, ten.join(QLatin1Char('\n')));
    const int fourLines = 4 * QFontMetrics(members->font()).lineSpacing();
    // The cap is four lines of text, but the scroll area cannot go below its own minimum size
    // hint, which may be taller depending on style and font; hence the larger of the two.
    EXPECT_EQ(area->height(), std::max(fourLines, area->minimumSizeHint().height()));
    EXPECT_LT(area->height(), members->sizeHint().height()) << "ten lines scroll";
}

TEST_F(LiveControlPanelTest, ButtonsFreezeBehaviourAndFramePick)
{
    showPanel();
    auto *behaviour = child<QComboBox>("freezeButtonBehaviourEdit");
    EXPECT_EQ(behaviour->count(), 2);
    EXPECT_EQ(behaviour->itemText(0), QStringLiteral("Freeze"));
    EXPECT_EQ(behaviour->itemText(1), QStringLiteral("Frame"));
    EXPECT_TRUE(shown("frameButton"));
    EXPECT_TRUE(shown("frameSelectLabel"));
    // The frame button and its label belong to behaviour 1, "Frame". Behaviour 0, a missing value
    // and text that doesn't convert hide them alike, and the last of these leaves the combo box
    // without a selection.
    for (const QVariant &value : {QVariant::fromValue(FreezeBehaviour(0)), QVariant(), QVariant(QStringLiteral("x"))}) {
        model().announce(28, value);
        EXPECT_FALSE(shown("frameButton"));
        EXPECT_FALSE(shown("frameSelectLabel"));
    }
    EXPECT_EQ(behaviour->currentIndex(), -1);
    model().announce(28, 1u);
    EXPECT_TRUE(shown("frameButton")) << "a number converts";
    EXPECT_EQ(behaviour->currentIndex(), 1);
    EXPECT_TRUE(model().sets.empty());

    // The index goes from 1 to 0, and the change is sent as a FreezeButtonBehaviour value, not as
    // a plain number.
    behaviour->setCurrentIndex(0);
    ASSERT_EQ(model().sets.size(), 1u);
    EXPECT_EQ(model().sets[0].property, 28);
    EXPECT_EQ(uint(model().sets[0].value.value<FreezeBehaviour>()), 0u);

    // With the buttons enabled a pick still reaches the model.
    model().clearRecords();
    model().announce(27, true);
    child<FramePickerButton>("frameButton")->pick(5);
    ASSERT_EQ(model().sets.size(), 1u);
    EXPECT_EQ(model().sets[0].property, 29);
    EXPECT_EQ(model().sets[0].value.value<std::optional<FrameId>>(), std::optional<FrameId>(5));
    // A variant of the wrong type must clear the button; otherwise it would go on showing an
    // earlier frame.
    model().announce(29, QVariant(QStringLiteral("not a frame")));
    EXPECT_EQ(child<FramePickerButton>("frameButton")->frame(), std::nullopt);

    // Without a value the check box is neither on nor off, so it shows the middle state rather
    // than claiming "off".
    model().announce(27, QVariant());
    EXPECT_EQ(child<QCheckBox>("enableButtonsEdit")->checkState(), Qt::PartiallyChecked);
    // Enabled without Visible: the whole section goes, together with the separator that would
    // otherwise stay behind.
    model().announceFlags(27, Flags(AbstractPropertyModel::Enabled));
    EXPECT_FALSE(shown("buttonsContainer"));
    EXPECT_FALSE(shown("buttonsSeparator"));

    model().clearRecords();
    // Property 11 was seeded with true, so one click sends exactly one false.
    QTest::mouseClick(child<QCheckBox>("ipEnableEdit"), Qt::LeftButton);
    EXPECT_EQ(model().sets, (Edits{{11, false}}));
}

TEST_F(LiveControlPanelTest, ThePcModelCannotStack)
{
    struct Case
    {
        PlatformType type;
        bool editable;
    };
    for (const Case &c : {Case{PlatformType::PC, false}, Case{PlatformType::Varro, true}}) {
        SCOPED_TRACE(int(c.type));
        // Both runs use the same fake model with the same flags, so the platform type from the
        // definition is the sole difference. The panel isn't shown, as isEnabled() doesn't depend
        // on that.
        auto configuration = std::make_shared<DefinitionConfiguration>(rig.engine, rig.factory, c.type, &model());
        LiveControlPropertiesWidget pcPanel(configuration);
        EXPECT_EQ(pcPanel.findChild<QWidget *>(QStringLiteral("modeEdit"))->isEnabled(), c.editable);
        EXPECT_EQ(pcPanel.findChild<QWidget *>(QStringLiteral("stackIdEdit"))->isEnabled(), c.editable);
    }
}

TEST_F(LiveControlPanelTest, TheChannelTableKeepsItsHeight)
{
    // SetUp removed the stored height, so this is the panel's default.
    EXPECT_EQ(panel->profileTable()->maximumHeight(), 200);
    VersionedSettings::instance()->setValue(splitterKey, 150);
    // The stored height is applied while a panel is being constructed, so a new one is needed to
    // see it.
    build();
    EXPECT_EQ(panel->profileTable()->maximumHeight(), 150);

    // A released handle reports the tree's new height.
    emit child<VortanSplitter>("splitter")->splitterMoved(panel->profileTable(), 175);
    EXPECT_EQ(VersionedSettings::instance()->value(splitterKey, QVariant(), false).toInt(), 175);
    // The signal also names the widget that was moved. A position reported for another widget
    // isn't the table's height, so 12 must not replace the stored 175.
    emit child<VortanSplitter>("splitter")->splitterMoved(universe(), 12);
    EXPECT_EQ(VersionedSettings::instance()->value(splitterKey, QVariant(), false).toInt(), 175);
    build();
    EXPECT_EQ(panel->profileTable()->maximumHeight(), 175);

    // The flags of property 8 govern the table; without Enabled it is disabled.
    model().announceFlags(8, Flags(AbstractPropertyModel::Visible));
    EXPECT_FALSE(panel->profileTable()->isEnabled());
}

TEST_F(LiveControlPanelTest, TheColumnMakesThePanelAndTheLanguageChangeReachesIt)
{
    // createEditor hands over a widget without a parent, so the unique_ptr deletes it; madePanel
    // is just a typed view of the same object.
    std::unique_ptr<QWidget> made(PropertyEditorsWidget::createEditor(rig.configuration, 23));
    auto *madePanel = dynamic_cast<LiveControlPropertiesWidget *>(made.get());
    ASSERT_NE(madePanel, nullptr);
    EXPECT_EQ(madePanel->model(), &model());

    showPanel();
    panel_testing::ShoutingTranslator shouting("LiveControlPropertiesWidget");
    QCoreApplication::installTranslator(&shouting);
    // Installing or removing a translator posts the language change to the widgets, so the events
    // must run before the new texts can be read.
    QApplication::processEvents();
    EXPECT_EQ(child<QLabel>("universeLabel")->text(), QStringLiteral("UNIVERSE"));
    EXPECT_EQ(child<QLabel>("stackingLabel")->text(), QStringLiteral("STACKING"));
    EXPECT_EQ(child<QComboBox>("protocolEdit")->itemText(0), QStringLiteral("NONE"));
    QCoreApplication::removeTranslator(&shouting);
    QApplication::processEvents();
    EXPECT_EQ(child<QLabel>("universeLabel")->text(), QStringLiteral("Universe"));
    // Renaming the combo box entries on a language change must not pass for a choice made by the
    // user.
    EXPECT_TRUE(model().sets.empty());
}

// Over the real live-control model of a Varro unit with nothing configured: its title, the
// protocols it offers, and the sections its flags hide while live control and stacking are off.
TEST(LiveControlPanelRealModel, ShowsTheUnconfiguredUnit)
{
    appengine_testing::useTemporarySettingsStores();
    makeLibrary();
    // The order of these locals matters: the factory refers to the log, the model to the
    // definition, and the panel to the model, so each must be destroyed after the one that uses
    // it.
    configuration_test::Log log;
    configuration_test::RecordingModelFactory factory{log};
    ZentavoAppEngine engine;
    const auto definition = std::make_shared<VarroPlatformDefinition>();
    LiveControlProfilePropertyModel model(false, definition.get(), nullptr);
    LiveControlPropertiesWidget panel(
        std::make_shared<DefinitionConfiguration>(engine, factory, PlatformType::Varro, &model));
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    EXPECT_EQ(panel.shownTitle(), QStringLiteral("Control"));

    // The expected list is built from the model's own mask, so the test doesn't fix which
    // protocols the unit offers, only that the panel shows those and no others.
    const uint mask = model.value(1).toUInt();
    QStringList expected{QStringLiteral("None=0")};
    if (mask & 0x2)
        expected << QStringLiteral("DMX=1");
    if (mask & 0x4)
        expected << QStringLiteral("Art-Net=2");
    if (mask & 0x8)
        expected << QStringLiteral("sACN=3");
    auto *protocol = panel.findChild<QComboBox *>(QStringLiteral("protocolEdit"));
    EXPECT_EQ(comboState(protocol), expected.join(QLatin1Char(',')));
    // findData gives -1 for a value that isn't in the list, which is also the index of a combo box
    // without a selection, so the comparison covers both cases.
    EXPECT_EQ(protocol->currentIndex(), protocol->findData(model.value(2).toInt()))
        << "a protocol not yet read from the project selects no entry";
    EXPECT_EQ(panel.findChild<QWidget *>(QStringLiteral("protocolContainer"))->isVisible(),
              model.value(2).toInt() != 0);
    EXPECT_FALSE(panel.findChild<QWidget *>(QStringLiteral("stackingNameEdit"))->isVisible())
        << "no stack name while stacking is disabled";
    auto *mode = panel.findChild<SegmentedControl *>(QStringLiteral("modeEdit"));
    EXPECT_EQ(mode->currentData().value<StackingMode>(), StackingMode::Disabled);
    // With nothing configured the box stands at its lowest address, 1, since addresses are shown
    // from 1.
    EXPECT_EQ(panel.findChild<QSpinBox *>(QStringLiteral("startAddressEdit"))->value(), 1);
}

} // namespace live_control_panel_test
