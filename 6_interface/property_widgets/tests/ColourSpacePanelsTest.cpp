/*
 * Drives the input and output colour space panels, and the targets widget both contain, against
 * fake models. Values and flags announced by a model must show in the controls without being sent
 * back, while user edits must arrive as property and value pairs. A panel gets its list and its
 * model from a configuration made by the shared rig; the targets widget can also be bound alone
 * with setModel(). Stacking is switched by announcements on the same models, so a panel has to be
 * bound first to react to them.
 */
#include "property_widgets/FixtureTemplateDelegate.h"
#include "property_widgets/InputColourSpacePropertiesWidget.h"
#include "property_widgets/OutputColourSpacePropertiesWidget.h"
#include "property_widgets/SpectrelTargetsWidget.h"
#include "property_widgets/StackingOverlayWidget.h"
#include "property_widgets/VideoInputDelegate.h"
#include "property_widgets/tests/ColourSpaceTesting.h"

#include "appengine/settings/VersionedSettings.h"
#include "appengine/tests/SettingsStore.h"
#include "models/FixtureTemplateProxyModel.h"
#include "property_models/ColourTargetsPropertyModel.h"
#include "property_models/StackingPropertyModel.h"
#include "testing/Grabs.h"
#include "vortan_widgets/DragValWidget.h"
#include "vortan_widgets/ShrinkWrappedListView.h"
#include "vortan_widgets/VortanSlider.h"
#include "vortan_widgets/VortanSplitter.h"
#include "zentavo_objects/IconFiles.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QToolBar>
#include <QVariantAnimation>

#include <gtest/gtest.h>

namespace {

using colour_space_test::ColourSpaceRig;
using panel_testing::FakePropertyModel;
using Targets = ColourTargetsPropertyModel;
using Rgb = Spectrel::RgbTargets;
using White = Spectrel::WhiteTargets;

// One property number with two uses: a bool for the override box on the input model, a whole
// percentage for the fraction on the output model.
constexpr int Extra = Targets::ExtraProperty;

// Announces all three stacking properties so that they agree. It works on either panel's model,
// and false undoes what true did.
void reportFollowing(FakePropertyModel &model, bool following)
{
    model.announce(StackingPropertyModel::StackingModeProperty,
                   QVariant::fromValue(following ? StackingMode::Member : StackingMode::Disabled));
    model.announce(StackingPropertyModel::StackGroupEnabledProperty, following);
    model.announce(StackingPropertyModel::StackGroupActiveProperty, following);
}

// The texts of a chooser's entries with their values, "text=value" joined by ",".
template<class Enum> QString entries(const QComboBox *box)
{
    // Reads the stored data back as the enum and prints its number, so one string comparison
    // covers the order, the wording and the value of the entries.
    QStringList parts;
    for (int i = 0; i < box->count(); ++i)
        parts << QStringLiteral("%1=%2").arg(box->itemText(i)).arg(int(box->itemData(i).value<Enum>()));
    return parts.join(QLatin1Char(','));
}

// A missing child gives null without a failure, so it is for the caller to know that the name
// exists. The parent may be const although the child found can be edited.
template<class T> T *child(const QWidget *parent, const char *name)
{
    return parent->findChild<T *>(QLatin1String(name));
}

// Counts the starts of an animation.
int startsDuring(QVariantAnimation *animation, const std::function<void()> &action)
{
    // Only changes to the running state count; stopping does not. The count covers starts made
    // while the action runs, not later ones. Each call has its own counter, so calls can be nested
    // to watch two animations during one action.
    int starts = 0;
    const auto connection = QObject::connect(animation, &QAbstractAnimation::stateChanged, [&](auto state, auto) {
        if (state == QAbstractAnimation::Running)
            ++starts;
    });
    action();
    // The handler refers to the local counter, so it has to be disconnected before the function
    // returns.
    QObject::disconnect(connection);
    return starts;
}

// The text a video input row is drawn with.
struct DelegateProbe : VideoInputDelegate
{
    using VideoInputDelegate::VideoInputDelegate;
    // initStyleOption() is protected in the delegate's base class, so deriving from the delegate
    // is what gives access to the text before it is painted.
    QString text(const QModelIndex &index) const
    {
        QStyleOptionViewItem item;
        initStyleOption(&item, index);
        return item.text;
    }
};

// Each test makes its own panels as locals, so they are destroyed before the rig whose models they
// are bound to.
class ColourSpacePanelTest : public ::testing::Test
{
protected:
    // Runs once before the first test of the suite, so that no panel reads or writes the user's
    // real settings, such as the stored list height.
    static void SetUpTestSuite() { appengine_testing::useTemporarySettingsStores(); }

    ColourSpaceRig rig;
};

// ---- The targets widget ----------------------------------------------------------------------

TEST_F(ColourSpacePanelTest, TargetChoicesInTheGivenOrderWithTheirNames)
{
    InputColourSpacePropertiesWidget input;
    OutputColourSpacePropertiesWidget output;
    const auto gamut = [](const QWidget *panel) { return child<QComboBox>(panel, "targetsTypeEdit"); };
    const auto white = [](const QWidget *panel) { return child<QComboBox>(panel, "whiteTargetTypeEdit"); };
    // The numbers are not in ascending order: the entries follow the order of the given choices
    // and not the order of the enum.
    EXPECT_EQ(entries<Rgb>(gamut(&input)), "Rec. 2020=3,DCI-P3=4,Rec. 709=2,ACEScg=6,Custom=0");
    EXPECT_EQ(entries<White>(white(&input)), "D65=1,ACES=4,Colour Temperature=2,Custom=0");
    EXPECT_EQ(entries<Rgb>(gamut(&output)), "Match Input=5,Achievable=1,Custom=0");
    // Without a Match Input set the white list leaves Match Input out.
    EXPECT_EQ(entries<White>(white(&output)), "D65=1,Colour Temperature=2,Custom=0");
    // Lifts the filter by hand. Match Input then appears at the head of the list, so it was hidden
    // in its place and not missing.
    output.targetsWidget()->whiteFilter()->setShowAll(true);
    EXPECT_EQ(entries<White>(white(&output)), "Match Input=3,D65=1,Colour Temperature=2,Custom=0");
    EXPECT_EQ(input.targetsWidget()->layout()->contentsMargins(), QMargins());
    EXPECT_EQ(output.targetsWidget()->layout()->contentsMargins(), QMargins());
}

TEST_F(ColourSpacePanelTest, TargetsShowTheModelsValuesAndSendOnlyUserEdits)
{
    SpectrelTargetsWidget targets;
    // The choices are set before the model, so the combo boxes already have the entry that a model
    // value has to be matched with.
    targets.setTargetChoices({Rgb::Rec709, Rgb::Custom}, {White::D65, White::Custom});
    FakePropertyModel &model = rig.input;
    // Red y has no entry at all and the white target is an invalid QVariant. Both mean that there
    // is no single value: the coordinate reports none and the combo box stands at index -1.
    model.values = {{Targets::TargetsType, QVariant::fromValue(Rgb::Custom)},
                    {Targets::RedTargetX, 0.64},
                    {Targets::WhiteTargetType, QVariant()},
                    {Targets::WhiteTemperature, QVariant::fromValue<ushort>(6500)}};
    targets.setModel(&model);
    targets.show();
    auto *gamut = child<QComboBox>(&targets, "targetsTypeEdit");
    auto *white = child<QComboBox>(&targets, "whiteTargetTypeEdit");
    auto *redX = child<DragValWidget>(&targets, "redXEdit");
    auto *redY = child<DragValWidget>(&targets, "redYEdit");
    auto *temperature = child<DragValWidget>(&targets, "whiteTemperatureEdit");
    EXPECT_EQ(gamut->currentText(), "Custom");
    EXPECT_EQ(white->currentIndex(), -1); // differing white targets
    EXPECT_EQ(redX->valueText(redX->value(), false), "0.6400");
    EXPECT_FALSE(redY->hasValue()); // no single value
    EXPECT_EQ(temperature->value(), 6500);
    model.announce(Targets::TargetsType, QVariant::fromValue(Rgb::Rec709));
    EXPECT_EQ(gamut->currentText(), "Rec. 709");
    // Binding and the announcement moved several controls, and none of those moves may be taken
    // for an edit.
    EXPECT_TRUE(model.sets.empty());

    // A typed coordinate goes once, on Enter.
    redX->setEditing(true);
    auto *editor = redX->findChild<QLineEdit *>(QStringLiteral("dragValEditor"));
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, "0.7");
    // The typed digits are held back until Return, so the model does not see 0 or 0. on the way to
    // 0.7.
    EXPECT_TRUE(model.sets.empty());
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_EQ(model.sets.size(), 1u);
    EXPECT_EQ(model.sets[0].property, Targets::RedTargetX);
    EXPECT_DOUBLE_EQ(model.sets[0].value.toDouble(), 0.7);

    // A choice goes at once with its value; a refused one shows the model's value again.
    model.clearRecords();
    // The fake still records the attempt but does not take the value.
    model.refuse = true;
    gamut->setFocus();
    // Custom follows Rec. 709 in the choices given above, so one step down selects it.
    QTest::keyClick(gamut, Qt::Key_Down);
    ASSERT_EQ(model.sets.size(), 1u);
    EXPECT_EQ(model.sets[0].property, Targets::TargetsType);
    EXPECT_EQ(model.sets[0].value.value<Rgb>(), Rgb::Custom);
    // The box has to go back by itself, and the single recorded edit shows that going back was not
    // sent as a second choice.
    EXPECT_EQ(gamut->currentText(), "Rec. 709");
}

TEST_F(ColourSpacePanelTest, TargetsFollowTheirFlagsAndTheTabChain)
{
    SpectrelTargetsWidget targets;
    FakePropertyModel &model = rig.output;
    // The output model hides the white rows.
    for (int property = Targets::WhiteTargetType; property <= Targets::WhiteTemperature; ++property)
        model.flagValues[property] = AbstractPropertyModel::Enabled;
    // Flags set before setModel() apply from binding on. The white rows have Enabled without
    // Visible and are hidden; red x has Visible without Enabled, so it is shown but turned off.
    // Red y has no entry here and is enabled.
    model.flagValues[Targets::RedTargetX] = AbstractPropertyModel::Visible;
    targets.setModel(&model);
    targets.show();
    // isHidden() tells whether the control itself was hidden, whatever the state of its parents.
    EXPECT_TRUE(child<QComboBox>(&targets, "whiteTargetTypeEdit")->isHidden());
    EXPECT_TRUE(child<DragValWidget>(&targets, "whiteXEdit")->isHidden());
    EXPECT_TRUE(child<DragValWidget>(&targets, "whiteTemperatureEdit")->isHidden());
    EXPECT_FALSE(child<QComboBox>(&targets, "targetsTypeEdit")->isHidden());
    EXPECT_FALSE(child<DragValWidget>(&targets, "redXEdit")->isEnabled());
    EXPECT_TRUE(child<DragValWidget>(&targets, "redYEdit")->isEnabled());
    // Only the kind of white target is made visible again; each property's flags govern its own
    // control.
    model.announceFlags(Targets::WhiteTargetType, AbstractPropertyModel::Enabled | AbstractPropertyModel::Visible);
    EXPECT_FALSE(child<QComboBox>(&targets, "whiteTargetTypeEdit")->isHidden());

    auto *before = new QLineEdit(&targets);
    // The returned widget is the end of the chain, so a caller can hang its next control behind
    // it. The white temperature is returned even though it is hidden at this point.
    QWidget *last = targets.chainTabOrder(before);
    EXPECT_EQ(last, child<DragValWidget>(&targets, "whiteTemperatureEdit"));
    // The controls follow one another in the chain: the set's kind, the primaries, white.
    QStringList order;
    // Starts at the first control and follows the chain until it comes round to the widget that
    // was given as the predecessor.
    for (QWidget *widget = child<QComboBox>(&targets, "targetsTypeEdit"); widget != before;
         widget = widget->nextInFocusChain()) {
        // Leaves out what is not a control of its own: widgets without focus or name, Qt's
        // internal children and the line editor inside each drag field.
        if (widget->focusPolicy() != Qt::NoFocus && !widget->objectName().isEmpty() &&
            !widget->objectName().startsWith(QLatin1String("qt_")) &&
            widget->objectName() != QLatin1String("dragValEditor"))
            order << widget->objectName();
    }
    EXPECT_EQ(order.join(QLatin1Char(' ')),
              "targetsTypeEdit redTargetTypeEdit redXEdit redYEdit greenTargetTypeEdit greenXEdit "
              "greenYEdit blueTargetTypeEdit blueXEdit blueYEdit whiteTargetTypeEdit "
              "whiteXEdit whiteYEdit whiteTemperatureEdit");
}

// ---- The input panel -------------------------------------------------------------------------

TEST_F(ColourSpacePanelTest, InputPanelBindsTheConfigurationsListAndModel)
{
    InputColourSpacePropertiesWidget panel;
    const auto configuration = rig.makeConfiguration();
    panel.setPlatformConfiguration(configuration);
    QAbstractItemModel *list = panel.inputList()->model();
    ASSERT_NE(list, nullptr);
    // Stays attached for the whole test, so the configuration changes below are checked for model
    // errors too, and an error ends the run at once.
    QAbstractItemModelTester tester(list, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The configuration hands out its list under another type, so it is cast to the concrete class
    // before the two pointers are compared.
    EXPECT_EQ(list, static_cast<colour_space_test::InputList *>(configuration->videoInputProxy()));
    // The list has to use the configuration's selection and not the one a view makes for itself in
    // setModel(), or choosing a row would not reach the rest of the program.
    EXPECT_EQ(panel.inputList()->selectionModel(),
              dynamic_cast<QItemSelectionModel *>(configuration->videoInputSelection()));
    EXPECT_EQ(panel.model(), &rig.input);
    EXPECT_EQ(panel.targetsWidget()->model(), &rig.input);
    EXPECT_EQ(panel.shownTitle(), "Video Input Colour Space");
    EXPECT_EQ(panel.actions().count(rig.input.action(0)), 1);
    EXPECT_FALSE(panel.closeAction()->isVisible());

    // A second configuration with the same model keeps one reset action; none empties the list.
    const auto other = rig.makeConfiguration();
    // Two swaps over one model: an action added at each swap without being taken out first would
    // be counted twice.
    panel.setPlatformConfiguration(other);
    panel.setPlatformConfiguration(configuration);
    EXPECT_EQ(panel.actions().count(rig.input.action(0)), 1);
    // Without a configuration the list is let go, but the property model stays bound.
    panel.setPlatformConfiguration(nullptr);
    EXPECT_EQ(panel.inputList()->model(), nullptr);
    EXPECT_EQ(panel.model(), &rig.input);
}

TEST_F(ColourSpacePanelTest, WithoutAModelEditsSendNothing)
{
    InputColourSpacePropertiesWidget input;
    OutputColourSpacePropertiesWidget output;
    input.show();
    output.show();
    // The clicks and keys are real edits of the controls, so their handlers run and have to cope
    // with there being no model. The rig's models were never handed over and must stay untouched.
    input.overrideBox()->click();
    output.fractionSpinBox()->setFocus();
    QTest::keyClick(output.fractionSpinBox(), Qt::Key_Up);
    input.refreshProperties();
    EXPECT_TRUE(rig.input.sets.empty());
    EXPECT_TRUE(rig.input.reads.empty());
    EXPECT_TRUE(rig.output.sets.empty());
}

TEST_F(ColourSpacePanelTest, InputOverrideBoxShowsAndSendsTheOverride)
{
    InputColourSpacePropertiesWidget panel;
    const auto configuration = rig.makeConfiguration();
    panel.setPlatformConfiguration(configuration);
    panel.show();
    QCheckBox *box = panel.overrideBox();
    EXPECT_EQ(box->text(), "HDMI InfoFrames override colour space when present");
    struct Case
    {
        QVariant value;
        Qt::CheckState shown;
    };
    // Ends on the mixed value on purpose, because the click below starts from the partial state.
    for (const Case &c :
         {Case{true, Qt::Checked}, Case{false, Qt::Unchecked}, Case{QVariant(), Qt::PartiallyChecked}}) {
        rig.input.announce(Extra, c.value);
        EXPECT_EQ(box->checkState(), c.shown) << c.value.toString().toStdString();
    }
    EXPECT_TRUE(rig.input.sets.empty());
    // Inputs that differ: one click checks and sends true.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(dpiScaled(6), box->height() / 2));
    // The next state after partial is checked, so a mixed setting becomes true with a single click
    // and one edit.
    EXPECT_EQ(box->checkState(), Qt::Checked);
    ASSERT_EQ(rig.input.sets.size(), 1u);
    EXPECT_EQ(rig.input.sets[0], (FakePropertyModel::Edit{Extra, true}));

    struct FlagCase
    {
        AbstractPropertyModel::Flags flags;
        bool hidden;
        bool enabled;
    };
    // Visible and Enabled act separately: no flags hide and disable the box, Visible alone shows
    // it greyed out, and both make it usable.
    for (const FlagCase &c :
         {FlagCase{AbstractPropertyModel::Flags(), true, false}, FlagCase{AbstractPropertyModel::Visible, false, false},
          FlagCase{AbstractPropertyModel::Enabled | AbstractPropertyModel::Visible, false, true}}) {
        rig.input.announceFlags(Extra, c.flags);
        EXPECT_EQ(box->isHidden(), c.hidden) << int(c.flags);
        EXPECT_EQ(box->isEnabled(), c.enabled) << int(c.flags);
    }
}

TEST_F(ColourSpacePanelTest, StackingCoversOnlyTheLowerPartAndLeavesTheListAndActions)
{
    InputColourSpacePropertiesWidget panel;
    const auto configuration = rig.makeConfiguration();
    panel.setPlatformConfiguration(configuration);
    panel.resize(int(dpiScaled(360)), int(dpiScaled(500)));
    panel.show();
    reportFollowing(rig.input, true);
    QWidget *lower = panel.stackableWidget();
    // Only the part below the list belongs to the leader while following. The list stays usable,
    // as does the model's reset action.
    EXPECT_FALSE(lower->isEnabled());
    EXPECT_TRUE(panel.inputList()->isEnabled());
    EXPECT_TRUE(rig.input.action(0)->isEnabled());
    ASSERT_EQ(panel.overlays().size(), 1);
    // The single overlay has to lie on the lower part itself; one over the whole panel would cover
    // the list too.
    EXPECT_EQ(panel.overlays()[0]->target(), lower);
    EXPECT_FALSE(panel.stackingAction()->isEnabled());
    reportFollowing(rig.input, false);
    EXPECT_TRUE(lower->isEnabled());
    EXPECT_TRUE(panel.overlays().isEmpty());
}

TEST_F(ColourSpacePanelTest, DisabledTargetClickFlashesTheOverrideOncePerClick)
{
    InputColourSpacePropertiesWidget panel;
    const auto first = rig.makeConfiguration();
    const auto second = rig.makeConfiguration();
    // Two swaps, and the same configuration given twice.
    panel.setPlatformConfiguration(first);
    // Each change has to release the layer of the old configuration. A connection left behind
    // would make one click on the first layer flash more than once, or let the second layer still
    // flash the box.
    panel.setPlatformConfiguration(second);
    panel.setPlatformConfiguration(first);
    panel.setPlatformConfiguration(first);
    panel.show();
    // Both layers are locked, so when the second one causes no flash it is because the panel let
    // go of it and not because of its state.
    first->inputLayer()->setStackLocked(true);
    second->inputLayer()->setStackLocked(true);
    // A press and its release together are one click and may start the flash only once.
    const auto click = [](colour_space_test::InputLayer *layer) {
        layer->setTargetPressed(0, true);
        layer->setTargetPressed(0, false);
    };
    EXPECT_EQ(startsDuring(panel.overrideHighlight(), [&] { click(first->inputLayer()); }), 1);
    EXPECT_EQ(startsDuring(panel.overrideHighlight(), [&] { click(second->inputLayer()); }), 0);
    // The flash starts green on the box's background.
    QTRY_VERIFY_WITH_TIMEOUT(panel.overrideBox()->autoFillBackground(), 5000);
    // The bound is loose because the colour is read while the animation is under way.
    EXPECT_GT(panel.overrideBox()->palette().color(QPalette::Base).green(), 128);
    // The box's background, right of its text, is drawn green.
    const QImage grab = Grabs::image(panel.overrideBox()->grab());
    // Two pixels from the right edge at half height, where the text does not reach and only the
    // background is drawn.
    const QColor drawn = grab.pixelColor(grab.width() - 2, grab.height() / 2);
    EXPECT_TRUE(drawn.green() > 128 && drawn.red() < 100 && drawn.blue() < 100)
        << drawn.name().toStdString() << " " << Grabs::keep(grab, QStringLiteral("override_flash")).toStdString();
    // Jumps to the end instead of waiting, after which the box must no longer paint a background
    // of its own.
    panel.overrideHighlight()->setCurrentTime(panel.overrideHighlight()->duration());
    EXPECT_FALSE(panel.overrideBox()->autoFillBackground());

    // While following the leader the stacking toggle flashes instead.
    reportFollowing(rig.input, true);
    QVariantAnimation *toggle = panel.stackingAction()->highlightAnimation();
    int overrideStarts = 0;
    // One click is watched by two nested counters, so the test sees in the same moment that the
    // toggle flashes and that the override box does not.
    const int toggleStarts = startsDuring(
        toggle, [&] { overrideStarts = startsDuring(panel.overrideHighlight(), [&] { click(first->inputLayer()); }); });
    EXPECT_EQ(toggleStarts, 1);
    EXPECT_EQ(overrideStarts, 0);
}

TEST_F(ColourSpacePanelTest, CurrentInputRowIsMarkedAndRowsHaveRoom)
{
    InputColourSpacePropertiesWidget panel;
    const auto configuration = rig.makeConfiguration();
    panel.setPlatformConfiguration(configuration);
    panel.show();
    QAbstractItemModel *list = panel.inputList()->model();
    QAbstractItemDelegate *delegate = panel.inputList()->itemDelegate();
    ASSERT_NE(qobject_cast<VideoInputDelegate *>(delegate), nullptr);
    QStyleOptionViewItem option;
    option.initFrom(panel.inputList());
    // The smallest height accepted is the font's height plus 8 scaled pixels, so rows keep their
    // room with larger fonts and on dense screens.
    const int least = QFontMetrics(option.font).height() + int(dpiScaled(8));
    for (int row = 0; row < list->rowCount(); ++row)
        EXPECT_GE(delegate->sizeHint(option, list->index(row, 0)).height(), least) << row;

    const DelegateProbe probe;
    // The first row is drawn with its plain name. The second is the current input, and the
    // delegate adds the mark when drawing.
    EXPECT_EQ(probe.text(list->index(0, 0)), "HDMI 1");
    EXPECT_EQ(probe.text(list->index(1, 0)), "SDI 1 (Current)");
}

TEST_F(ColourSpacePanelTest, PanelTextsFollowTheLanguage)
{
    // Both panels exist before the translators are installed, so their texts can change only if
    // they react to the language change.
    InputColourSpacePropertiesWidget input;
    OutputColourSpacePropertiesWidget output;
    // Each translator serves a single context and gives the source text in capitals, so a text
    // looked up under the wrong context would keep its small letters.
    panel_testing::ShoutingTranslator inputTexts("InputColourSpacePropertiesWidget");
    panel_testing::ShoutingTranslator outputTexts("OutputColourSpacePropertiesWidget");
    panel_testing::ShoutingTranslator delegateTexts("VideoInputDelegate");
    QCoreApplication::installTranslator(&inputTexts);
    QCoreApplication::installTranslator(&outputTexts);
    QCoreApplication::installTranslator(&delegateTexts);
    input.show();
    output.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(input.overrideBox()->text(), "HDMI INFOFRAMES OVERRIDE COLOUR SPACE WHEN PRESENT");
    QStringList labels;
    // Only direct children are read, which keeps the labels of the nested targets widget out of
    // the list.
    for (const QLabel *label : output.stackableWidget()->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly))
        labels << label->text();
    EXPECT_EQ(labels, (QStringList{"FULL COLOUR", "LUMINANCE ONLY"}));
    QStandardItemModel inputs;
    inputs.appendRow(new QStandardItem(QStringLiteral("SDI 1")));
    // The model holds nothing but a name and this role, so the translated mark has to come from
    // the delegate.
    inputs.item(0)->setData(true, VideoInputDelegate::CurrentRole);
    EXPECT_EQ(DelegateProbe().text(inputs.index(0, 0)), "SDI 1 (CURRENT)");
    QCoreApplication::removeTranslator(&inputTexts);
    QCoreApplication::removeTranslator(&outputTexts);
    QCoreApplication::removeTranslator(&delegateTexts);
}

// ---- The output panel ------------------------------------------------------------------------

TEST_F(ColourSpacePanelTest, OutputPanelListsTypesOfClassZero)
{
    OutputColourSpacePropertiesWidget panel;
    const auto configuration = rig.makeConfiguration();
    panel.setPlatformConfiguration(configuration);
    QAbstractItemModelTester tester(panel.typeProxy(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModel *list = panel.typeList()->model();
    ASSERT_EQ(list, panel.typeProxy());
    QStringList names;
    for (int row = 0; row < list->rowCount(); ++row)
        names << list->index(row, 0).data().toString();
    // Sorted because this test is about which types are let through, not about their order.
    names.sort();
    EXPECT_EQ(names, (QStringList{"Panel A", "Panel B"}));
    EXPECT_NE(dynamic_cast<FixtureTemplateDelegate *>(panel.typeList()->itemDelegate()), nullptr);
    EXPECT_EQ(panel.model(), &rig.output);
    EXPECT_EQ(panel.targetsWidget()->model(), &rig.output);
    EXPECT_EQ(panel.actions().count(rig.output.action(0)), 1);

    panel.setPlatformConfiguration(nullptr);
    // The proxy stays in the list and only loses its source, so the list has a model with no rows.
    // The input panel's list has no model at all in the same situation.
    EXPECT_EQ(panel.typeProxy()->sourceModel(), nullptr);
    EXPECT_EQ(panel.typeList()->model()->rowCount(), 0);
    EXPECT_EQ(panel.model(), &rig.output);
}

TEST_F(ColourSpacePanelTest, FractionShowsAndSendsWholePercents)
{
    OutputColourSpacePropertiesWidget panel;
    const auto configuration = rig.makeConfiguration();
    panel.setPlatformConfiguration(configuration);
    panel.show();
    VortanSlider *slider = panel.fractionSlider();
    QSpinBox *box = panel.fractionSpinBox();
    EXPECT_EQ(slider->orientation(), Qt::Horizontal);
    EXPECT_EQ(slider->pageStep(), 1);
    EXPECT_EQ(box->suffix(), "%");
    EXPECT_EQ(box->minimum(), 0);
    EXPECT_EQ(box->maximum(), 100);

    rig.output.announce(Extra, 40);
    EXPECT_EQ(slider->value(), 40);
    EXPECT_EQ(box->text(), "40%");
    rig.output.announce(Extra, QVariant()); // types that differ
    EXPECT_EQ(box->cleanText(), "");
    EXPECT_TRUE(rig.output.sets.empty());

    // Gives both controls a definite value again after the mixed state, so the steps below start
    // at 40.
    rig.output.announce(Extra, 40);
    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_PageUp);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Down);
    ASSERT_EQ(rig.output.sets.size(), 2u);
    // Page Up takes the slider from 40 to 41. The box then steps down and sends 40, which it can
    // do only if it had followed the slider to 41 in between.
    EXPECT_EQ(rig.output.sets[0], (FakePropertyModel::Edit{Extra, 41}));
    // The type is checked separately because comparing two QVariants may convert between number
    // types.
    EXPECT_EQ(rig.output.sets[0].value.type(), QVariant::Int);
    EXPECT_EQ(rig.output.sets[1], (FakePropertyModel::Edit{Extra, 40}));

    // Bit 0 enables both; bit 1 does not hide them.
    rig.output.announceFlags(Extra, AbstractPropertyModel::Flags());
    EXPECT_FALSE(slider->isEnabled());
    EXPECT_FALSE(box->isEnabled());
    EXPECT_FALSE(slider->isHidden());
    // Enabled without Visible is enough to use both controls, unlike the override box of the input
    // panel.
    rig.output.announceFlags(Extra, AbstractPropertyModel::Enabled);
    EXPECT_TRUE(slider->isEnabled());
    EXPECT_TRUE(box->isEnabled());
}

TEST_F(ColourSpacePanelTest, ShowingSelectsTheFirstTypeOnlyWhenNothingIsSelected)
{
    OutputColourSpacePropertiesWidget panel;
    const auto configuration = rig.makeConfiguration();
    // Taken before the first configuration is set and still used after the changes below, which
    // works because the list keeps its proxy and with it its selection model.
    QItemSelectionModel *selection = panel.typeList()->selectionModel();
    // An empty list: nothing to select.
    const auto empty =
        std::make_shared<colour_space_test::ColourSpaceConfiguration>(rig.engine, rig.factory, &rig.input, &rig.output);
    empty->types()->clear();
    panel.setPlatformConfiguration(empty);
    panel.show();
    EXPECT_FALSE(selection->hasSelection());
    // Selecting happens when the panel is shown, so it has to be hidden for the next show() to
    // count.
    panel.hide();

    panel.setPlatformConfiguration(configuration);
    panel.show();
    EXPECT_EQ(selection->selectedRows().size(), 1);
    EXPECT_TRUE(selection->isRowSelected(0, QModelIndex()));

    // The user picks the second type alone; three shows keep that choice.
    const QRect second = panel.typeList()->visualRect(panel.typeList()->model()->index(1, 0));
    QTest::mouseClick(panel.typeList()->viewport(), Qt::LeftButton, {}, second.center());
    ASSERT_TRUE(selection->isRowSelected(1, QModelIndex()));
    // Showing the panel again must not fall back to the first row; that is done only when nothing
    // is selected.
    for (int shows = 0; shows < 3; ++shows) {
        panel.hide();
        panel.show();
    }
    EXPECT_EQ(selection->selectedRows().size(), 1);
    EXPECT_TRUE(selection->isRowSelected(1, QModelIndex()));
}

TEST_F(ColourSpacePanelTest, ListHeightIsKeptInTheSettings)
{
    // Starts from no stored height, so that the default of 200 scaled pixels applies whatever ran
    // before in the same store.
    VersionedSettings::instance()->remove(OutputColourSpacePropertiesWidget::SplitterSettingsKey, true);
    {
        OutputColourSpacePropertiesWidget panel;
        EXPECT_EQ(panel.typeList()->height(), int(dpiScaled(200)));
        EXPECT_EQ(panel.typeList()->minimumHeight(), int(dpiScaled(200)));
        panel.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
        // Drag the handle below the list down by 30 pixels.
        VortanSplitterHandle *handle = nullptr;
        // The handle is found by its type among the splitter's children; if there are several, the
        // last one is used.
        for (QObject *object : panel.splitter()->children()) {
            if (auto *found = dynamic_cast<VortanSplitterHandle *>(object))
                handle = found;
        }
        ASSERT_NE(handle, nullptr);
        const QPoint start = handle->rect().center();
        const QPoint end = start + QPoint(0, 30);
        // The drag is sent straight to the handle as press, move and release. The move names no
        // button as its cause but the left one as held, and the release does the reverse, as with
        // a real mouse.
        QMouseEvent press(QEvent::MouseButtonPress, start, handle->mapToGlobal(start), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(handle, &press);
        QMouseEvent move(QEvent::MouseMove, end, handle->mapToGlobal(end), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(handle, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, end, handle->mapToGlobal(end), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(handle, &release);
        // The height is stored once the drag has ended. The distance of the drag is in plain
        // pixels, so it is added after scaling: at a scale of 1 the result is 230.
        EXPECT_EQ(VersionedSettings::instance()->value(OutputColourSpacePropertiesWidget::SplitterSettingsKey).toInt(),
                  int(dpiScaled(200)) + 30);
    }
    // The first panel is gone by now, so the new one can know the height only from the settings.
    // It applies it while being built, before it is shown.
    OutputColourSpacePropertiesWidget next;
    EXPECT_EQ(next.typeList()->minimumHeight(), int(dpiScaled(200)) + 30);
}

TEST_F(ColourSpacePanelTest, OutputDisabledTargetClickAlwaysFlashesTheStackingToggle)
{
    OutputColourSpacePropertiesWidget panel;
    const auto first = rig.makeConfiguration();
    const auto second = rig.makeConfiguration();
    // The same swaps as for the input panel, so a connection left over from the first round would
    // show as a second flash.
    panel.setPlatformConfiguration(first);
    panel.setPlatformConfiguration(second);
    panel.setPlatformConfiguration(first);
    first->outputLayer()->setStackLocked(true);
    QVariantAnimation *toggle = panel.stackingAction()->highlightAnimation();
    const auto click = [&] {
        first->outputLayer()->setTargetPressed(1, true);
        first->outputLayer()->setTargetPressed(1, false);
    };
    // Not following yet, and still the toggle flashes; the input panel flashes its override box in
    // this state.
    EXPECT_EQ(startsDuring(toggle, click), 1);
    reportFollowing(rig.output, true);
    EXPECT_EQ(startsDuring(toggle, click), 1);
    // Following turns off the lower part only, so the types can still be looked through.
    EXPECT_FALSE(panel.stackableWidget()->isEnabled());
    EXPECT_TRUE(panel.typeList()->isEnabled());
}

} // namespace
