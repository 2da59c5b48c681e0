// The "Network" panel on the real platform definitions over the shared recording property model:
// the sections each feature word gives, the delay range per model, the camera panel keeping the
// phase offset row and the frame rate multiplication section, bit depth and delay edits, the
// load gauge under the variant, the low-latency warning's colour, the capacity warning, the
// redundancy header buttons, the stacking overlay and what stays editable under it, the aligned
// label columns and the editor column's factory.
#include "video_panels/NetworkPropertiesWidget.h"
#include "video_panels/VideoPanelEditors.h"

#include "video_panels/tests/OutputModelConfiguration.h"
#include "widgets/tests/RecordingPropertyModel.h"

#include "appengine/selection/PropertyId.h"
#include "platform_definitions/CaskoPlatformDefinition.h"
#include "platform_definitions/DunloPlatformDefinition.h"
#include "platform_definitions/FerroPlatformDefinition.h"
#include "platform_definitions/OrlenPlatformDefinition.h"
#include "platform_definitions/VarroPlatformDefinition.h"
#include "property_models/StackingPropertyModel.h"
#include "property_widgets/NetworkLoadWidget.h"
#include "property_widgets/NetworkRedundancyWidget.h"
#include "property_widgets/PropertyEditorsWidget.h"
#include "property_widgets/StackingOverlayWidget.h"
#include "testing/Grabs.h"
#include "video_panels/FrmPropertiesWidget.h"
#include "video_panels/GenlockPropertiesWidget.h"
#include "vortan_widgets/ActionCheckBox.h"
#include "vortan_widgets/VortanToolButton.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace network_panel_test {

using panel_testing::PropertyRow;
using panel_testing::RecordingPropertyModel;
using panel_testing::setCall;
using Calls = std::vector<RecordingPropertyModel::Call>;

// The rows and sections tested here need the Visible flag. Announcing this value brings them up;
// Enabled alone hides them again.
const AbstractPropertyModel::Flags shown(AbstractPropertyModel::Enabled | AbstractPropertyModel::Visible);

// Builds a complete panel around one platform definition. Members are destroyed in reverse order,
// so the panel goes first, then the configuration, and last the model, engine, factory and log
// they were built on; keep that order when adding members.
struct NetworkRig
{
    // The starting values are a bit depth of 10 (id 7), a delay of 2 (id 8), the variant off (id
    // 4) and low latency off (id 14) with its warning text (id 15). Ids 12 and 17 belong to the
    // genlock rows and 23 to the multiplication. Id 50 starts without flags, so there is no
    // capacity warning.
    explicit NetworkRig(std::shared_ptr<const PlatformDefinition> definition, bool camera = false,
                        std::function<void(RecordingPropertyModel &)> prepare = {})
        : model({{4, false},
                 {7, 10u},
                 {8, 2u},
                 {12, QVariant()},
                 {14, false},
                 {15, QStringLiteral("Low latency limits the canvas")},
                 {17, QVariant()},
                 {23, 1u},
                 {50, QVariant(), AbstractPropertyModel::Flags()}})
    {
        // The actions must be in the model before the panel is built, so that the panel finds them
        // when it binds. This one is checkable because a check box mirrors it.
        lowLatency = model.addAction(0, QStringLiteral("Low Latency"));
        lowLatency->setCheckable(true);
        reset = model.addAction(2, QStringLiteral("Reset To Defaults"));
        // Runs after the defaults and before the panel exists, so a test can replace values or
        // flags and see how the panel starts with them.
        if (prepare)
            prepare(model);
        configuration = std::make_shared<panel_testing::OutputModelConfiguration>(
            engine, factory, std::move(definition), &model, camera);
        panel = std::make_unique<NetworkPropertiesWidget>(configuration);
        panel->resize(504, 876);
        panel->show();
        // A constructor cannot use the fatal ASSERT form, which returns from the function, so a
        // missing window is recorded and the test goes on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    }

    const Ui::NetworkPropertiesWidget &form() const { return panel->form(); }
    // Asks relative to the panel, so the result shows what the panel hides and not whether its
    // window is on the screen.
    bool visible(QWidget *widget) const { return widget->isVisibleTo(panel.get()); }

    configuration_test::Log log;
    configuration_test::RecordingModelFactory factory{log};
    ZentavoAppEngine engine;
    RecordingPropertyModel model;
    QAction *lowLatency = nullptr;
    QAction *reset = nullptr;
    std::shared_ptr<PlatformConfiguration> configuration;
    std::unique_ptr<NetworkPropertiesWidget> panel;
};

// A definition of the given features on an otherwise real unit.
class FeatureDefinition : public CaskoPlatformDefinition
{
public:
    // Replaces the inherited feature word as a whole and leaves the rest as it is on Casko. The
    // assignment stands in the body because an inherited member cannot be set in the initialiser
    // list.
    explicit FeatureDefinition(quint64 given) { features = given; }
};

// The real units show which sections and which delay limit they get; the made-up ones then isolate
// the bits behind the sections.
TEST(NetworkPanelTest, SectionsAndDelayRangeFollowTheDefinition)
{
    struct Case
    {
        const char *name;
        std::shared_ptr<const PlatformDefinition> definition;
        bool camera;
        bool genlock;
        bool redundancy;
        int maximumDelay;
    };
    // With one bit given at a time, bit 20 or bit 26 alone is enough for genlock, and bit 21 alone
    // gives redundancy. The delay limit stays 5 even with no features, so it does not come from
    // these bits.
    const Case cases[] = {
        {"Varro", std::make_shared<VarroPlatformDefinition>(), true, true, true, 4},
        {"Orlen", std::make_shared<OrlenPlatformDefinition>(), true, true, true, 4},
        {"Casko", std::make_shared<CaskoPlatformDefinition>(), false, true, true, 5},
        {"Ferro", std::make_shared<FerroPlatformDefinition>(), false, false, true, 5},
        {"Dunlo", std::make_shared<DunloPlatformDefinition>(), false, true, false, 5},
        {"bit 20 only", std::make_shared<FeatureDefinition>(0x100000), false, true, false, 5},
        {"bit 26 only", std::make_shared<FeatureDefinition>(0x4000000), false, true, false, 5},
        {"bit 21 only", std::make_shared<FeatureDefinition>(0x200000), false, false, true, 5},
        {"no features", std::make_shared<FeatureDefinition>(0), false, false, false, 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The definition is fixed when the rig is built, so each case needs a new one.
        NetworkRig rig(c.definition, c.camera);
        EXPECT_EQ(rig.panel->hasCameraPanel(), c.camera);
        EXPECT_EQ(rig.visible(rig.form().genlockContainer), c.genlock);
        EXPECT_EQ(rig.visible(rig.form().cableRedundancyContainer), c.redundancy);
        EXPECT_EQ(rig.form().frameDelayEdit->minimum(), 0);
        EXPECT_EQ(rig.form().frameDelayEdit->maximum(), c.maximumDelay);
        EXPECT_TRUE(rig.visible(rig.form().networkContainer));
        // Id 50 has no flags in the rig, so the warning starts hidden on each platform.
        EXPECT_FALSE(rig.visible(rig.form().capacityWarningLabel));
        EXPECT_EQ(rig.panel->shownTitle(), QStringLiteral("Network"));
        EXPECT_TRUE(rig.model.calls.empty()) << "binding writes nothing";
    }

    // Without a configuration: neither section, a delay of 0 or 1, no model.
    NetworkPropertiesWidget bare(nullptr);
    // The bare panel is never shown. isVisibleTo() still answers, since it looks just at what is
    // hidden between the widget and the panel.
    EXPECT_FALSE(bare.form().genlockContainer->isVisibleTo(&bare));
    EXPECT_FALSE(bare.form().cableRedundancyContainer->isVisibleTo(&bare));
    EXPECT_EQ(bare.form().frameDelayEdit->maximum(), 1);
    EXPECT_EQ(bare.model(), nullptr);
}

// The model first offers the three rows and then withdraws them. The camera panel must hold back
// two of them although the model shows them.
TEST(NetworkPanelTest, CameraPanelKeepsThePhaseOffsetAndTheMultiplication)
{
    struct Case
    {
        const char *name;
        std::shared_ptr<const PlatformDefinition> definition;
        bool camera;
    };
    const Case cases[] = {
        {"Varro", std::make_shared<VarroPlatformDefinition>(), true},
        {"Orlen", std::make_shared<OrlenPlatformDefinition>(), true},
        {"Casko", std::make_shared<CaskoPlatformDefinition>(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        NetworkRig rig(c.definition, c.camera);
        GenlockPropertiesWidget *genlock = rig.form().genlockWidget;
        rig.model.announceFlags(12, shown);
        rig.model.announceFlags(17, shown);
        rig.model.announceFlags(23, shown);
        // The source row is the control case: it follows the model with and without a camera
        // panel, so the two checks below are about the camera alone.
        EXPECT_TRUE(rig.visible(genlock->sourceLabel()));
        EXPECT_EQ(rig.visible(genlock->phaseOffsetLabel()), !c.camera);
        EXPECT_EQ(rig.visible(rig.form().frameRateMultiplicationContainer), !c.camera);
        // Enabled without Visible. This half makes sure that the rows follow the flags and were
        // not simply visible from the start.
        rig.model.announceFlags(12, AbstractPropertyModel::Enabled);
        rig.model.announceFlags(17, AbstractPropertyModel::Enabled);
        rig.model.announceFlags(23, AbstractPropertyModel::Enabled);
        EXPECT_FALSE(rig.visible(genlock->sourceLabel()));
        EXPECT_FALSE(rig.visible(genlock->phaseOffsetLabel()));
        EXPECT_FALSE(rig.visible(rig.form().frameRateMultiplicationContainer));
    }
}

// Checks both directions for the two editors: a value from the model is shown without being
// written back, and a user's step is written exactly once.
TEST(NetworkPanelTest, BitDepthAndDelayWriteOncePerEdit)
{
    NetworkRig rig(std::make_shared<CaskoPlatformDefinition>());
    QComboBox *depth = rig.form().bitDepthEdit;
    // Fatal, because the following lines use the items by index.
    ASSERT_EQ(depth->count(), 3);
    EXPECT_EQ(depth->itemText(0), QStringLiteral("8"));
    // The item carries the depth as a number next to its text, and that number is what gets
    // written to the model.
    EXPECT_EQ(depth->itemData(2), QVariant(12));
    EXPECT_EQ(depth->currentText(), QStringLiteral("10"));

    rig.model.announce(7, 9u);
    // 9 is none of the three depths. The box must show no choice instead of keeping the old 10,
    // which would pass for the model's value.
    EXPECT_EQ(depth->currentIndex(), -1) << "an unknown depth selects nothing";
    rig.model.announce(7, 12u);
    EXPECT_EQ(depth->currentText(), QStringLiteral("12"));
    EXPECT_TRUE(rig.model.calls.empty()) << "and nothing is written back";
    depth->setCurrentIndex(0);
    ASSERT_EQ(rig.model.calls, (Calls{setCall(7, 8)}));
    // The model was given an unsigned number, yet the edit is written as an int.
    EXPECT_EQ(rig.model.calls[0].value.type(), QVariant::Int);

    rig.model.clearCalls();
    QSpinBox *delay = rig.form().frameDelayEdit;
    EXPECT_EQ(delay->value(), 2);
    delay->setFocus();
    QTest::keyClick(delay, Qt::Key_Up);
    // The rig starts with a delay of 2, so one step up writes 3.
    EXPECT_EQ(rig.model.calls, (Calls{setCall(8, 3)}));
    rig.model.announce(8, 5u);
    // The box now stands at 5, the limit on Casko. Emptying the record here means that a write by
    // the next key press, even of the same 5, would be seen.
    rig.model.clearCalls();
    QTest::keyClick(delay, Qt::Key_Up);
    EXPECT_EQ(delay->value(), 5) << "the delay stops at the platform's maximum";
    EXPECT_TRUE(rig.model.calls.empty());
}

TEST(NetworkPanelTest, VariantLowLatencyAndCapacityWarning)
{
    NetworkRig rig(std::make_shared<VarroPlatformDefinition>(), true);
    // Id 4 is the variant; it is switched on and off again, so that the gauge is seen to come
    // back.
    rig.model.announce(4, true);
    EXPECT_FALSE(rig.visible(rig.form().networkContainer)) << "the variant hides the load gauge";
    rig.model.announce(4, false);
    EXPECT_TRUE(rig.visible(rig.form().networkContainer));

    // The low-latency action: the box mirrors it and toggles it.
    ActionCheckBox *box = rig.form().lowLatencyEdit;
    EXPECT_EQ(box->action(), rig.lowLatency);
    EXPECT_TRUE(rig.panel->actions().contains(rig.reset)) << "the reset action stands in the header";
    // Without the Visible flag both the caption and the warning go, although the warning's text
    // has its own property.
    rig.model.announceFlags(14, AbstractPropertyModel::Enabled);
    EXPECT_FALSE(rig.visible(rig.form().lowLatencyLabel));
    EXPECT_FALSE(rig.visible(rig.form().lowLatencyWarningLabel));
    rig.model.announceFlags(14, shown);
    EXPECT_TRUE(rig.visible(rig.form().lowLatencyLabel));

    QLabel *warning = rig.form().lowLatencyWarningLabel;
    EXPECT_EQ(warning->text(), QStringLiteral("Low latency limits the canvas"));
    // Counts the pixels of the label that are exactly white. The palette only says which colour is
    // set; the picture shows that it is really used for drawing.
    const auto whitePixels = [warning] {
        const QImage image = Grabs::image(warning->grab());
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += image.pixelColor(x, y) == QColor(Qt::white) ? 1 : 0;
        return count;
    };
    EXPECT_NE(warning->palette().color(QPalette::WindowText), QColor(Qt::white));
    // None at first, so neither the background nor the normal text colour can account for the
    // white pixels found later.
    EXPECT_EQ(whitePixels(), 0);
    rig.model.announce(14, true);
    EXPECT_EQ(warning->palette().color(QPalette::Active, QPalette::WindowText), QColor(Qt::white));
    // The disabled colour group is set as well, so the warning stays white when the label is
    // disabled.
    EXPECT_EQ(warning->palette().color(QPalette::Disabled, QPalette::WindowText), QColor(Qt::white));
    const int lit = whitePixels();
    // Keeps the picture when the check below is about to fail, so that the cause can be seen.
    if (lit == 0)
        Grabs::keep(Grabs::image(warning->grab()), QStringLiteral("network_low_latency_warning"));
    EXPECT_GT(lit, 0) << "low latency on: the warning is drawn in white";

    QLabel *capacity = rig.form().capacityWarningLabel;
    EXPECT_TRUE(capacity->text().startsWith(QStringLiteral("Some output ports have exceeded capacity.")));
    EXPECT_EQ(capacity->property("label_style"), QVariant(4));
    EXPECT_FALSE(rig.visible(capacity));
    // Announces only flags. The text of the warning is there from the start, and the flag decides
    // whether it is shown.
    rig.model.announceFlags(50, AbstractPropertyModel::Flags(AbstractPropertyModel::SecondWarning));
    EXPECT_TRUE(rig.visible(capacity));
    rig.model.announceFlags(50, AbstractPropertyModel::Flags(AbstractPropertyModel::Warning));
    EXPECT_FALSE(rig.visible(capacity)) << "only the second warning counts";

    // Built while the network is already overloaded, the panel shows the warning at once.
    NetworkRig overloaded(std::make_shared<VarroPlatformDefinition>(), true, [](RecordingPropertyModel &model) {
        // Set directly in the model before the panel exists, so no change is announced. The panel
        // has to read the flags while binding.
        model.flagValues[50] = AbstractPropertyModel::Flags(AbstractPropertyModel::SecondWarning);
    });
    EXPECT_TRUE(overloaded.visible(overloaded.form().capacityWarningLabel));
}

TEST(NetworkPanelTest, RedundancyHeaderButtonsCarryTheEditorsActions)
{
    NetworkRig rig(std::make_shared<OrlenPlatformDefinition>(), true);
    NetworkRedundancyWidget *editor = rig.form().networkRedundancyWidget;
    // Both header buttons must have the same look and behaviour in the layout.
    for (VortanToolButton *button :
         {rig.form().applyCableRedundancyEditButton, rig.form().cancelCableRedundancyEditButton}) {
        EXPECT_TRUE(button->autoRaise());
        // A hidden button keeps its place, so the header does not shift when the buttons come and
        // go.
        EXPECT_TRUE(button->sizePolicy().retainSizeWhenHidden());
        EXPECT_EQ(button->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    }
    // The buttons carry the redundancy editor's own actions, so enabling and triggering go through
    // the editor and the panel needs no logic of its own for them.
    EXPECT_EQ(rig.form().applyCableRedundancyEditButton->defaultAction(), editor->applyAction());
    EXPECT_EQ(rig.form().cancelCableRedundancyEditButton->defaultAction(), editor->cancelAction());
    // The four inner widgets must work on the same model as the panel, or their edits would miss
    // it.
    EXPECT_EQ(editor->model(), &rig.model);
    EXPECT_EQ(rig.form().networkLoadWidget->model(), &rig.model);
    EXPECT_EQ(rig.form().genlockWidget->model(), &rig.model);
    EXPECT_EQ(rig.form().frameRateMultiplicationWidget->model(), &rig.model);
}

// Puts the unit into an active stack group as a member, checks which part of the panel the overlay
// covers and what can still be edited, then ends the group's activity.
TEST(NetworkPanelTest, FollowingCoversGenlockAndMultiplicationOnly)
{
    NetworkRig rig(std::make_shared<CaskoPlatformDefinition>());
    // The multiplication section must be visible, since the band has to reach down to it.
    rig.model.announceFlags(23, shown);
    rig.model.announce(StackingPropertyModel::StackingModeProperty, QVariant::fromValue(StackingMode::Member));
    rig.model.announce(StackingPropertyModel::StackGroupEnabledProperty, true);
    rig.model.announce(StackingPropertyModel::StackGroupActiveProperty, true);
    // Fatal, because front() on an empty list is not allowed.
    ASSERT_EQ(rig.panel->overlays().size(), 1);
    StackingOverlayWidget *overlay = rig.panel->overlays().front();
    QWidget *content = rig.panel->contentWidget();
    const QRect video = rig.form().videoWidgetsContainer->geometry();
    const QRect redundancy = rig.form().cableRedundancyContainer->geometry();
    const QRect band = overlay->geometryHint();
    // The two outer limits come first: the band lies between the video rows and the redundancy
    // section. The checks after them make sure that it still takes in the whole of genlock and
    // multiplication.
    EXPECT_GE(band.top(), video.bottom()) << "the video rows stay uncovered";
    EXPECT_LE(band.bottom(), redundancy.top()) << "so does the redundancy header";
    EXPECT_LE(band.top(), rig.form().genlockContainer->geometry().top());
    EXPECT_GE(band.bottom(), rig.form().frameRateMultiplicationContainer->geometry().bottom());
    EXPECT_EQ(band.width(), content->width());
    EXPECT_EQ(overlay->contentsMargins(), QMargins(1, rig.form().topLayout->spacing(), 1, 0));

    EXPECT_FALSE(rig.form().genlockWidget->isEnabled());
    // The reset action belongs to the model and is shown in the header, outside the band, so the
    // panel has to disable it separately.
    EXPECT_FALSE(rig.reset->isEnabled()) << "the header's reset action is disabled";
    for (QWidget *editable : std::initializer_list<QWidget *>{rig.form().bitDepthEdit, rig.form().frameDelayEdit,
                                                              rig.form().networkRedundancyWidget})
        EXPECT_TRUE(editable->isEnabled()) << editable->objectName().toStdString();

    // Just the active state is withdrawn; the member mode and the enabled group stay. That alone
    // must remove the overlay and give back the genlock editors and the reset action.
    rig.model.announce(StackingPropertyModel::StackGroupActiveProperty, false);
    EXPECT_TRUE(rig.panel->overlays().isEmpty());
    EXPECT_TRUE(rig.form().genlockWidget->isEnabled());
    EXPECT_TRUE(rig.reset->isEnabled());
}

// The three grids belong to different widgets, so no common layout keeps their label columns
// equal. The test compares the widths set on the grids and then the positions that result.
TEST(NetworkPanelTest, LabelColumnsLineUpAcrossTheGrids)
{
    NetworkRig rig(std::make_shared<CaskoPlatformDefinition>(), false, [](RecordingPropertyModel &model) {
        // Set before the panel is built, so the rows of both inner widgets take part in its first
        // layout.
        model.flagValues[12] = shown;
        model.flagValues[17] = shown;
        model.flagValues[23] = shown;
    });
    // Lets pending layout events run, so the positions read below are final.
    QCoreApplication::processEvents();
    const auto rightEdge = [&rig](QWidget *label) {
        // The labels have different parents, so their own x values cannot be compared; mapping to
        // the panel gives them a common origin.
        return label->mapTo(rig.panel.get(), QPoint(label->width(), 0)).x();
    };
    auto *genlockGrid = qobject_cast<QGridLayout *>(rig.form().genlockWidget->layout());
    auto *frmGrid = qobject_cast<QGridLayout *>(rig.form().frameRateMultiplicationWidget->layout());
    ASSERT_NE(genlockGrid, nullptr);
    ASSERT_NE(frmGrid, nullptr);
    const int column = rig.form().videoLayout->columnMinimumWidth(0);
    // Without this, three columns with no minimum width at all would also count as equal.
    EXPECT_GT(column, 0);
    EXPECT_EQ(genlockGrid->columnMinimumWidth(0), column);
    EXPECT_EQ(frmGrid->columnMinimumWidth(0), column);
    // Equal minimum widths do not prove alignment, because a margin in one of the widgets would
    // still shift its column. The right edges show where the labels really end.
    EXPECT_EQ(rightEdge(rig.form().bitDepthLabel), rightEdge(rig.form().genlockWidget->sourceLabel()));
    EXPECT_EQ(rightEdge(rig.form().bitDepthLabel),
              rightEdge(rig.form().frameRateMultiplicationWidget->multiplierLabel()));
    EXPECT_GE(column, rig.form().frameDelayLabel->sizeHint().width()) << "the widest label fits";
}

TEST(NetworkPanelTest, EditorColumnMakesThePanelWhereTheIdIsRegistered)
{
    // Registers the panel factories, which must happen before createEditor() is asked for the
    // network id.
    installVideoPanelEditors();
    NetworkRig rig(std::make_shared<FerroPlatformDefinition>());
    // createEditor() hands over a plain pointer that the caller owns. It is held in a variable
    // declared after the rig, so the panel is destroyed before the configuration it uses.
    std::unique_ptr<QWidget> made(PropertyEditorsWidget::createEditor(rig.configuration, PropertyIds::Network));
    auto *network = dynamic_cast<NetworkPropertiesWidget *>(made.get());
    ASSERT_NE(network, nullptr);
    EXPECT_EQ(network->model(), &rig.model);
    // Without a configuration there is nothing to build a panel on, and the result is null.
    // reset() also deletes the first panel, so network must not be used from here on.
    made.reset(PropertyEditorsWidget::createEditor(nullptr, PropertyIds::Network));
    EXPECT_EQ(made, nullptr);
}

} // namespace network_panel_test
