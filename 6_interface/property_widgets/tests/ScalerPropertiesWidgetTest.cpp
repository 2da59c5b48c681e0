// The scaler panel over a fake scaler model: which viewport components an edit sends, the whole
// active area, the zoom entries by the platform's viewport feature, the aspect-ratio segments of
// the preset tool, the interpolation segments, the flags (live-control indicator, hidden sections,
// the low-latency message), the model's actions on the buttons and the language change; and the
// sampling section over the real scaler model with and without the interpolation feature.
#include "property_widgets/ScalerPropertiesWidget.h"
#include "property_widgets/PropertyEditorsWidget.h"
#include "property_widgets/tests/FakePropertyModel.h"

#include "widgets/labels/ControlledPropertyLabel.h"

#include "appengine/tools/PresetTool.h"
#include "property_models/ScalerPropertyModel.h"
#include "testing/Grabs.h"
#include "vortan_widgets/RectEditWidget.h"
#include "vortan_widgets/SegmentedControl.h"
#include "zentavo_objects/IconFiles.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace scaler_panel_test {

using panel_testing::FakePropertyModel;
using Edits = std::vector<FakePropertyModel::Edit>;
using Flags = AbstractPropertyModel::Flags;

// A bit of the definition's feature word, joined with others by |. With it the zoom list has four
// entries, without it just Fit and Stretch.
constexpr quint64 viewportFeature = 0x2;
// This is bit 37, so the word has to stay a quint64 on its whole way; a 32-bit type would drop the
// bit.
constexpr quint64 interpolationFeature = 0x2000000000;

// Makes a new definition on each call. The shared pointer keeps it alive, which matters where a
// test hands the bare pointer on to a model.
std::shared_ptr<const PlatformDefinition> definitionWith(quint64 features)
{
    auto definition = std::make_shared<VarroPlatformDefinition>();
    definition->features = features;
    return definition;
}

// A configuration without models of its own, with the given feature word and a model as id 12.
class ScalerConfiguration : public PlatformConfiguration
{
public:
    // Takes the feature word rather than a definition and builds its own from it. The model comes
    // in as a bare pointer to a member or local of the test.
    ScalerConfiguration(const ZentavoAppEngine &engine, PlatformModelFactory &factory, quint64 features,
                        AbstractPropertyModel *model)
        : PlatformConfiguration(false, false, engine, factory, definitionWith(features), nullptr)
    {
        // The same id 12 is passed to createEditor in TheColumnInstallsThePanel, so the two have
        // to change together.
        registerPropertyModel(12, model);
    }
    std::vector<PipelineTileGroup> getPipelineTileGroups() const override { return {}; }
    PipelineTileGroup getPipelineSystemGroup() const override { return {}; }
};

// The preset tool's aspect-ratio actions exist while the tool does.
struct ScalerRig
{
    // The order of the members counts: the factory is built from the log, and both must exist
    // before a configuration refers to them.
    configuration_test::Log log;
    configuration_test::RecordingModelFactory factory{log};
    ZentavoAppEngine engine;
    PresetTool tool{nullptr, nullptr};
    FakePropertyModel model{QStringLiteral("Scaler")};

    // Each call gives a new configuration over the same model, so values and flags set in the
    // model carry over when a test builds its panel again.
    std::shared_ptr<PlatformConfiguration> configuration(quint64 features)
    {
        return std::make_shared<ScalerConfiguration>(engine, factory, features, &model);
    }
};

// The segment's middle in the control's coordinates.
QPoint segmentCentre(const SegmentedControl *control, int index)
{
    // With no pixel in the segment both stay -1 and the result is x = (-1 - 1) / 2 = -1, a point
    // outside the control.
    int first = -1;
    int last = -1;
    // Asks the control pixel by pixel which segment it sees, so the helper needs no knowledge of
    // widths or margins. A segment over the pixels 200 to 299 gives (200 + 299) / 2 = 249.
    for (int x = 0; x < control->width(); ++x) {
        if (control->segmentAt(x) == index) {
            if (first < 0)
                first = x;
            last = x;
        }
    }
    return QPoint((first + last) / 2, control->height() / 2);
}

// Joins text and item data as "Fit=1", so one comparison covers the labels, the modes behind them
// and their order.
QStringList comboTexts(const QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i) + QLatin1Char('=') + box->itemData(i).toString();
    return texts;
}

// Builds a fresh rig and panel for each test: first the model's values, flags and actions, then
// the panel over them. Tests that need other features call make() again, and those that check
// visibility or focus call showPanel() first.
class ScalerPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The viewport is x, y, width and height in 5 to 8, the active area the same in 11 to 14.
        // Ids 4 and 10 stand for the two whole rectangles and get no value here, though a refresh
        // reads them too.
        model().values = {{2, QStringLiteral("1920x1080")},
                          {5, 0},
                          {6, 0},
                          {7, 1920},
                          {8, 1080},
                          {9, 1u},
                          {11, 10},
                          {12, 20},
                          {13, 640},
                          {14, 480},
                          {16, QStringLiteral("Scaler is not available in Low Latency mode.")},
                          {17, 0u}};
        // Enabled without Visible, so the low-latency message starts hidden although its text is
        // already there.
        model().flagValues[16] = AbstractPropertyModel::Enabled;
        // The actions are in the model before make() runs, so the panel finds them when it is
        // bound. Action 0 goes to the tool bar, 1 to 4 to the buttons.
        enable = model().addAction(0, QStringLiteral("Enable"));
        enable->setCheckable(true);
        resetViewport = model().addAction(1, QStringLiteral("Reset Viewport"));
        snapToSelection = model().addAction(2, QStringLiteral("Snap Active Area To Selection"));
        // Differs from the action's text on purpose of the button test, which expects this shorter
        // form on the button after the action changes.
        snapToSelection->setIconText(QStringLiteral("Snap To Selection"));
        snapToCanvas = model().addAction(3, QStringLiteral("Snap To Canvas"));
        snapToInput = model().addAction(4, QStringLiteral("Snap To Input"));
        make(viewportFeature | interpolationFeature);
    }
    void make(quint64 features)
    {
        // Destroys the old panel first. The assignment alone would build the new one while the old
        // was still bound to the same model.
        panel.reset();
        panel = std::make_unique<ScalerPropertiesWidget>(rig.configuration(features));
        // Takes the larger of hint and minimum for each side on its own: a hint of 500x300 would
        // give 500x420.
        panel->resize(panel->sizeHint().expandedTo(QSize(460, 420)));
    }
    FakePropertyModel &model() { return rig.model; }
    // Gives null when no child has both the name and the type T. Most callers use the result
    // unchecked, so a renamed child ends in a crash rather than a failed check.
    template<typename T = QWidget> T *child(const char *name) const
    {
        return panel->findChild<T *>(QString::fromLatin1(name));
    }
    RectEditWidget *viewport() const { return child<RectEditWidget>("viewportEdit"); }
    RectEditWidget *activeArea() const { return child<RectEditWidget>("activeAreaEdit"); }
    QComboBox *zoom() const { return child<QComboBox>("zoomModeEdit"); }
    SegmentedControl *scaling() const { return child<SegmentedControl>("scalingModeWidget"); }
    SegmentedControl *aspect() const { return child<SegmentedControl>("aspectRatioWidget"); }
    void showPanel()
    {
        panel->show();
        // ASSERT leaves this helper alone, not the test that called it; the failure is recorded
        // and the test goes on.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    }
    // Replaces a box's value as typed and commits it with Enter.
    static void enter(QSpinBox *box, const QString &text)
    {
        // Focus comes first so that the keys arrive as for a user, and selecting the text makes
        // them replace the old number instead of adding digits to it.
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }

    // Declared before the panel and so destroyed after it: the panel still has its model, actions
    // and preset tool while it goes.
    ScalerRig rig;
    QAction *enable = nullptr;
    QAction *resetViewport = nullptr;
    QAction *snapToSelection = nullptr;
    QAction *snapToCanvas = nullptr;
    QAction *snapToInput = nullptr;
    std::unique_ptr<ScalerPropertiesWidget> panel;
};

TEST_F(ScalerPanelTest, ReadsInOrderAndShowsTheValues)
{
    showPanel();
    EXPECT_EQ(panel->shownTitle(), QStringLiteral("Scaler"));
    EXPECT_TRUE(panel->closeAction()->isVisible());
    EXPECT_EQ(panel->toolBarAction(), enable);
    EXPECT_TRUE(panel->toolBar()->actions().contains(enable));
    EXPECT_EQ(child<QLabel>("resolutionDisplay")->text(), QStringLiteral("1920x1080"));
    // Put together from the four components 5 to 8; the whole-viewport id 4 has no value in the
    // fake.
    EXPECT_EQ(viewport()->rect(), QRect(0, 0, 1920, 1080));
    EXPECT_EQ(activeArea()->rect(), QRect(10, 20, 640, 480));
    EXPECT_EQ(zoom()->currentText(), QStringLiteral("Fit"));
    EXPECT_EQ(scaling()->currentIndex(), 0);
    EXPECT_FALSE(child("scalerBypassedLabel")->isVisible());
    // Drops what building and showing the panel has read, so the lists below hold the one refresh.
    model().clearRecords();
    panel->refreshProperties();
    // One read for each id, in ascending order. Id 1 is missing because its flags are used but not
    // its value.
    EXPECT_EQ(model().reads, (std::vector<int>{2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 16, 17}));
    EXPECT_EQ(model().flagReads, (std::vector<int>{1, 4, 9, 10, 16, 17}));
    // Filling the editors must not count as an edit, or a refresh would write the model's values
    // back to it.
    EXPECT_TRUE(model().sets.empty());
}

TEST_F(ScalerPanelTest, AViewportEditSendsTheComponentsOfItsEdges)
{
    const struct
    {
        uint edges;
        Edits sent;
    } cases[] = {
        {Vortan::RightEdge, {{7, 301}}}, {Vortan::LeftEdge | Vortan::BottomEdge, {{5, 100}, {8, 151}}},
        {Vortan::TopEdge, {{6, 50}}},    {Vortan::AllEdges, {{5, 100}, {6, 50}, {7, 301}, {8, 151}}},
        {Vortan::NoEdges, {}},
    };
    // QRect includes both corners, so the width is 400 - 100 + 1 = 301 and the height 200 - 50 + 1
    // = 151, the numbers in the table.
    const QRect rect(QPoint(100, 50), QPoint(400, 200));
    for (const auto &entry : cases) {
        // The fake collects edits until they are cleared, so without this a case would also see
        // those of the cases before it.
        model().sets.clear();
        // Emits the editor's signal directly, which allows edge sets that typing in one box does
        // not give, such as left with bottom or none.
        emit viewport()->rectChanged(rect, Vortan::Edges(int(entry.edges)));
        EXPECT_EQ(model().sets, entry.sent) << "edges " << entry.edges;
    }
}

TEST_F(ScalerPanelTest, TypedViewportAndActiveAreaValuesGoOnEnter)
{
    showPanel();
    // A new width moves the right edge alone, so just component 7 is sent and the other three stay
    // untouched.
    enter(viewport()->findChild<QSpinBox *>(QStringLiteral("widthBox")), QStringLiteral("800"));
    EXPECT_EQ(model().sets, (Edits{{7, 800}}));
    model().sets.clear();
    // The active area goes whole, whichever edge moved.
    enter(activeArea()->findChild<QSpinBox *>(QStringLiteral("yBox")), QStringLiteral("30"));
    // The typed 30 is joined with the shown 10, 640 and 480 and sent as one rectangle under id 10,
    // not as component 12.
    EXPECT_EQ(model().sets, (Edits{{10, QRect(10, 30, 640, 480)}}));
    model().sets.clear();
    emit activeArea()->rectChanged(QRect(1, 2, 3, 4), Vortan::RightEdge);
    EXPECT_EQ(model().sets, (Edits{{10, QRect(1, 2, 3, 4)}}));
}

TEST_F(ScalerPanelTest, ValuesFromTheModelGoIntoTheEditorsAndNotBack)
{
    showPanel();
    // Changed without a signal. The announcement of id 4 carries an empty rectangle, yet 1280
    // shows up: it makes the panel read the components again.
    model().values[7] = 1280;
    model().announce(4, QRect());
    EXPECT_EQ(viewport()->rect(), QRect(0, 0, 1280, 1080));
    model().values[11] = 15;
    // Announces the width alone, but the x set silently to 15 appears as well, because one
    // component's change reads all four again.
    model().announce(13, 600);
    EXPECT_EQ(activeArea()->rect(), QRect(15, 20, 600, 480));
    model().announce(11, QVariant());
    EXPECT_EQ(activeArea()->rect(), QRect(0, 20, 600, 480)) << "no single value reads as 0";
    model().announce(2, QStringLiteral("<b>No signal</b>"));
    // Plain text shows the tags as characters; with automatic detection the model's string would
    // be taken as rich text.
    EXPECT_EQ(child<QLabel>("resolutionDisplay")->textFormat(), Qt::PlainText);
    model().replayAll();
    // Covers everything announced above as well as the replay: showing a value must not send it,
    // or model and panel could answer each other.
    EXPECT_TRUE(model().sets.empty());
}

TEST_F(ScalerPanelTest, TheZoomEntriesFollowTheViewportFeature)
{
    EXPECT_EQ(comboTexts(zoom()), (QStringList{"1:1=0", "Fit=1", "Fill=2", "Stretch=3"}));
    // The icon size is given as 22 and scaled for the screen, so the test calculates it the same
    // way rather than fixing a pixel count.
    const int side = int(dpiScaled(22));
    EXPECT_EQ(zoom()->iconSize(), QSize(side, side));
    model().announce(9, 2u);
    EXPECT_EQ(zoom()->currentText(), QStringLiteral("Fill"));
    model().announce(9, QVariant());
    EXPECT_EQ(zoom()->currentIndex(), -1) << "no single value, no entry";

    make(interpolationFeature);
    // The entries keep their mode numbers when others are left out. Stretch is now row 1 but still
    // mode 3, so the data has to be used and not the row.
    EXPECT_EQ(comboTexts(zoom()), (QStringList{"Fit=1", "Stretch=3"}));
    model().announce(9, 2u);
    EXPECT_EQ(zoom()->currentIndex(), -1) << "Fill is not offered";
    model().announce(9, 3u);
    EXPECT_EQ(zoom()->currentText(), QStringLiteral("Stretch"));
    EXPECT_TRUE(model().sets.empty());
}

TEST_F(ScalerPanelTest, ChoosingAZoomEntrySendsItsMode)
{
    showPanel();
    zoom()->setFocus();
    // The combo starts on Fit, mode 1, so one step down is Fill, mode 2.
    QTest::keyClick(zoom(), Qt::Key_Down);
    EXPECT_EQ(model().sets, (Edits{{9, 2}}));
    // Plays the model's answer to the edit. The combo already shows Fill, and the announcement
    // adds nothing to the list of edits.
    model().announce(9, 2u);
    QTest::keyClick(zoom(), Qt::Key_Up);
    QTest::keyClick(zoom(), Qt::Key_Up);
    // The list was not cleared, so it still begins with the first step down; the two steps up add
    // the modes 1 and 0.
    EXPECT_EQ(model().sets, (Edits{{9, 2}, {9, 1}, {9, 0}}));
}

TEST_F(ScalerPanelTest, TheAspectSegmentsAreThePresetToolsActions)
{
    showPanel();
    ASSERT_EQ(aspect()->count(), 3);
    EXPECT_EQ(aspect()->itemText(0), QStringLiteral("Free"));
    EXPECT_EQ(aspect()->itemText(1), QStringLiteral("4:3"));
    EXPECT_EQ(aspect()->itemText(2), QStringLiteral("16:9"));
    EXPECT_EQ(aspect()->currentIndex(), 0);
    // The action is reached through a static function of the tool, so the spy and the segment
    // share one action. The rig's tool has to be alive here.
    QSignalSpy triggered(PresetTool::sixteenByNineAction(), &QAction::triggered);
    QTest::mouseClick(aspect(), Qt::LeftButton, Qt::NoModifier, segmentCentre(aspect(), 2));
    EXPECT_EQ(triggered.count(), 1);
    EXPECT_TRUE(PresetTool::sixteenByNineAction()->isChecked());
    EXPECT_TRUE(model().sets.empty()) << "the lock is the preset tool's, not the model's";
}

TEST_F(ScalerPanelTest, TheScalingSegmentsSendTheInterpolation)
{
    showPanel();
    ASSERT_EQ(scaling()->count(), 2);
    EXPECT_EQ(scaling()->itemText(0), QStringLiteral("Lanczos"));
    EXPECT_EQ(scaling()->itemText(1), QStringLiteral("Nearest Neighbour"));
    // The click goes through the real hit test of the control, at the middle of the second
    // segment.
    QTest::mouseClick(scaling(), Qt::LeftButton, Qt::NoModifier, segmentCentre(scaling(), 1));
    EXPECT_EQ(model().sets, (Edits{{17, QVariant::fromValue(quint32(1))}}));
    model().announce(17, 0u);
    EXPECT_EQ(scaling()->currentIndex(), 0);
    model().announce(17, 5u);
    EXPECT_EQ(scaling()->currentIndex(), -1) << "no segment for an unknown mode";
    model().announce(17, QVariant());
    EXPECT_EQ(scaling()->currentIndex(), -1);
    // Still the one edit of the click: the three announcements after it have moved the segment
    // without sending.
    EXPECT_EQ(model().sets.size(), 1u);

    // Bound to a model in Nearest Neighbour: the segment is current at once.
    model().values[17] = 1u;
    // The new panel lacks the interpolation feature and still shows the segment. Over the fake
    // model it is the flags of id 17 that hide the section, not the feature word.
    make(viewportFeature);
    EXPECT_EQ(scaling()->currentIndex(), 1);
}

TEST_F(ScalerPanelTest, TheActiveAreaFlagsDriveTheIndicatorAndTheEditors)
{
    showPanel();
    auto *label = child<ControlledPropertyLabel>("activeAreaDimensionsLabel");
    // Read against the columns, the editors are enabled by the lowest bit, the label is controlled
    // by 0x1000 and active by 0x2000. The middle row shows that control without activity leaves
    // the editors usable.
    const struct
    {
        uint flags;
        bool controlled;
        bool active;
        bool enabled;
    } cases[] = {
        {0x3002, true, true, false},
        {0x1003, true, false, true},
        {0x0003, false, false, true},
    };
    for (const auto &entry : cases) {
        model().announceFlags(10, Flags(int(entry.flags)));
        EXPECT_EQ(label->isControlled(), entry.controlled) << entry.flags;
        EXPECT_EQ(label->isActive(), entry.active) << entry.flags;
        EXPECT_EQ(activeArea()->isEnabled(), entry.enabled) << entry.flags;
        // The aspect-ratio lock belongs to the preset tool but acts on the active area, so it is
        // disabled together with the editor.
        EXPECT_EQ(aspect()->isEnabled(), entry.enabled) << entry.flags;
    }
    // The loop ends with an uncontrolled label, so the active state has to be set again before the
    // picture is taken.
    model().announceFlags(10, Flags(0x3002));
    const QImage grab = Grabs::image(label->grab());
    // The picture is in device pixels and the indicator's rectangle in logical ones: a centre of
    // (6, 8) at ratio 2 is looked up at (12, 16).
    EXPECT_TRUE(Grabs::pixelIs(grab, label->indicatorRect().center() * int(grab.devicePixelRatio()),
                               QColor(225, 29, 37), QStringLiteral("scaler-active-area-indicator")))
        << "the filled indicator of live control";
}

TEST_F(ScalerPanelTest, TheFlagsHideAndDisableTheSections)
{
    showPanel();
    model().announceFlags(4, Flags(AbstractPropertyModel::Visible));
    EXPECT_TRUE(child("viewportEditContainer")->isVisible());
    EXPECT_FALSE(viewport()->isEnabled()) << "visible but disabled";
    // The reverse of the case above: Enabled without Visible. The container and the dimensions
    // label go, so visibility does not depend on the enabled bit.
    model().announceFlags(4, Flags(AbstractPropertyModel::Enabled));
    EXPECT_FALSE(child("viewportEditContainer")->isVisible());
    EXPECT_FALSE(child("viewportDimensionsLabel")->isVisible());
    EXPECT_TRUE(child("viewportLabel")->isVisible()) << "the heading stays";
    EXPECT_TRUE(zoom()->isVisible()) << "the zoom row stays";

    model().announceFlags(9, Flags(AbstractPropertyModel::Visible));
    EXPECT_FALSE(zoom()->isEnabled());
    model().announceFlags(1, Flags(AbstractPropertyModel::Enabled));
    EXPECT_FALSE(child("inputContainer")->isVisible());

    // Checks first that the four parts are visible; otherwise the loop below would also pass for
    // parts that had been hidden all along.
    for (const char *name : {"samplingSectionLabel", "samplingSectionLine", "scalingModeLabel", "scalingModeWidget"})
        EXPECT_TRUE(child(name)->isVisible()) << name;
    // One flag of the interpolation hides the whole section, its heading and line included, so no
    // empty heading is left.
    model().announceFlags(17, Flags(AbstractPropertyModel::Enabled));
    for (const char *name : {"samplingSectionLabel", "samplingSectionLine", "scalingModeLabel", "scalingModeWidget"})
        EXPECT_FALSE(child(name)->isVisible()) << name;
}

TEST_F(ScalerPanelTest, LowLatencyShowsTheBypassMessage)
{
    showPanel();
    // Replaces the whole map without a signal, so the panel learns of it through the refresh
    // below. Empty flags hide a section, Visible alone leaves it shown but disabled.
    model().flagValues = {{1, Flags()},
                          {4, Flags()},
                          {9, Flags(AbstractPropertyModel::Visible)},
                          {10, Flags(AbstractPropertyModel::Visible)},
                          {16, Flags(AbstractPropertyModel::Visible)},
                          {17, Flags()}};
    panel->refreshProperties();
    auto *message = child<QLabel>("scalerBypassedLabel");
    EXPECT_TRUE(message->isVisible());
    EXPECT_EQ(message->text(), QStringLiteral("Scaler is not available in Low Latency mode."));
    EXPECT_EQ(message->property("label_style").toInt(), 2);
    EXPECT_FALSE(activeArea()->isEnabled());
    EXPECT_FALSE(zoom()->isEnabled());
}

TEST_F(ScalerPanelTest, TheButtonsTriggerTheModelsActions)
{
    // Names and actions differ in wording: the two "reset to" buttons run the "snap to" actions,
    // input being action 4 and canvas action 3.
    const struct
    {
        const char *button;
        QAction *action;
    } buttons[] = {
        {"resetViewportButton", resetViewport},
        {"resetActiveAreaToInputButton", snapToInput},
        {"resetActiveAreaToCanvasButton", snapToCanvas},
        {"snapActiveAreaToSelectionButton", snapToSelection},
    };
    showPanel();
    for (const auto &entry : buttons) {
        auto *button = child<QToolButton>(entry.button);
        // ASSERT rather than EXPECT, because the button is used on the next lines and a null one
        // would crash the test.
        ASSERT_NE(button, nullptr) << entry.button;
        EXPECT_EQ(button->defaultAction(), entry.action) << entry.button;
        EXPECT_TRUE(button->autoRaise()) << entry.button;
        // The spy has to exist before the click, since it records just what is emitted after its
        // construction.
        QSignalSpy triggered(entry.action, &QAction::triggered);
        button->click();
        EXPECT_EQ(triggered.count(), 1) << entry.button;
    }
    auto *snap = child<QToolButton>("snapActiveAreaToSelectionButton");
    EXPECT_EQ(snap->text(), QStringLiteral("Snap to selection")) << "the form's text on first show";
    // Does more than disable: the change of its default action makes the button take text, icon
    // and state from the action again, which replaces the form's text.
    snapToSelection->setEnabled(false);
    EXPECT_EQ(snap->text(), QStringLiteral("Snap To Selection")) << "the action's icon text once it changes";
    EXPECT_FALSE(snap->isEnabled());
    EXPECT_EQ(snap->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    EXPECT_TRUE(model().sets.empty());
}

TEST_F(ScalerPanelTest, ALanguageChangeRelabelsTheZoomModesButOneToOne)
{
    showPanel();
    // Translates one context, the panel's own; texts looked up under another context stay as they
    // are.
    panel_testing::ShoutingTranslator translator("ScalerPropertiesWidget");
    QCoreApplication::installTranslator(&translator);
    QEvent languageChange(QEvent::LanguageChange);
    // Sent directly, so no event loop has to run. The panel and its content widget are separate
    // receivers and each gets the event.
    QApplication::sendEvent(panel.get(), &languageChange);
    QApplication::sendEvent(panel->contentWidget(), &languageChange);
    // The texts change but the modes behind them stay, so a selection still means the same after
    // the change.
    EXPECT_EQ(comboTexts(zoom()), (QStringList{"1:1=0", "FIT=1", "FILL=2", "STRETCH=3"}));
    EXPECT_EQ(child<QLabel>("zoomModeLabel")->text(), QStringLiteral("ZOOM MODE"));
    EXPECT_EQ(scaling()->itemText(0), QStringLiteral("Lanczos")) << "set at construction only";
    QCoreApplication::removeTranslator(&translator);
    EXPECT_TRUE(model().sets.empty());
}

TEST_F(ScalerPanelTest, TheTabOrderRunsThroughBothEditors)
{
    showPanel();
    // Both editors have boxes of the same names, so the search has to start from the editor; from
    // the panel it could find the other one's box.
    const auto box = [](RectEditWidget *editor, const char *name) {
        return static_cast<QWidget *>(editor->findChild<QSpinBox *>(QString::fromLatin1(name)));
    };
    const std::vector<QWidget *> order = {
        box(viewport(), "xBox"),
        box(viewport(), "yBox"),
        box(viewport(), "widthBox"),
        box(viewport(), "heightBox"),
        child("resetViewportButton"),
        zoom(),
        box(activeArea(), "xBox"),
        box(activeArea(), "yBox"),
        box(activeArea(), "widthBox"),
        box(activeArea(), "heightBox"),
        child("resetActiveAreaToInputButton"),
        child("resetActiveAreaToCanvasButton"),
        child("snapActiveAreaToSelectionButton"),
    };
    order.front()->setFocus();
    for (size_t i = 1; i < order.size(); ++i) {
        // The key goes to the widget that has the focus now, not to the one expected, so the walk
        // follows the real chain even after a mismatch.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), order[i]) << i;
    }
}

TEST_F(ScalerPanelTest, TheColumnInstallsThePanel)
{
    // createEditor returns a bare pointer that the test owns, hence the unique_ptr. Feature word 0
    // shows that the panel depends on the id and not on a feature.
    std::unique_ptr<QWidget> made(PropertyEditorsWidget::createEditor(rig.configuration(0), 12));
    EXPECT_NE(dynamic_cast<ScalerPropertiesWidget *>(made.get()), nullptr);
}

TEST(ScalerPanelWithoutModel, ReadsAndSendsNothing)
{
    // A panel without a configuration has to open all the same, with its form complete and its
    // buttons without actions.
    ScalerPropertiesWidget panel(nullptr);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    EXPECT_EQ(panel.toolBarAction(), nullptr);
    auto *reset = panel.findChild<QToolButton *>(QStringLiteral("resetViewportButton"));
    EXPECT_EQ(reset->defaultAction(), nullptr);
    auto *viewport = panel.findChild<RectEditWidget *>(QStringLiteral("viewportEdit"));
    // This signal and the mode set next would each send an edit if there were a model. The test
    // has nothing to compare; it passes by getting through both calls.
    emit viewport->rectChanged(QRect(1, 2, 3, 4), Vortan::AllEdges);
    panel.setInterpolationMode(1);
    EXPECT_EQ(panel.findChild<QComboBox *>(QStringLiteral("zoomModeEdit"))->count(), 2) << "no definition, no viewport";
}

// The sampling section over the real scaler model: shown only where the interpolation is offered.
TEST(ScalerPanelOnTheScalerModel, TheSamplingSectionNeedsTheInterpolationFeature)
{
    for (const bool offered : {true, false}) {
        configuration_test::Log log;
        configuration_test::RecordingModelFactory factory{log};
        ZentavoAppEngine engine;
        // 0x4 is in both words, so the interpolation bit is the one difference between the two
        // rounds.
        const auto definition = definitionWith(offered ? interpolationFeature | 0x4 : 0x4);
        // The model gets a bare pointer, so the definition is a local declared before it and
        // outlives it.
        ScalerPropertyModel model(definition.get(), nullptr, nullptr);
        // Declared last, so it is destroyed before the model, engine and factory it works with.
        ScalerPropertiesWidget panel(
            std::make_shared<ScalerConfiguration>(engine, factory, definition->features, &model));
        panel.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
        EXPECT_EQ(panel.findChild<QWidget *>(QStringLiteral("scalingModeWidget"))->isVisible(), offered);
        EXPECT_EQ(panel.findChild<QWidget *>(QStringLiteral("samplingSectionLine"))->isVisible(), offered);
        EXPECT_EQ(panel.shownTitle(), QStringLiteral("Scaler"));
    }
}

} // namespace scaler_panel_test
