// The Mirel adjustment panel: the screen states of edit mode and switches, the colour pages and
// their tints, the seam hint, the reset question, the stacking overlays and the binding.

#include "property_widgets/ColourLuminancePropertiesWidget.h"
#include "property_widgets/MirelAdjustmentLink.h"
#include "property_widgets/MirelModeAdjustmentControl.h"
#include "property_widgets/MirelModeAdjustmentWidget.h"
#include "property_widgets/StackingOverlayWidget.h"
#include "property_widgets/tests/MirelRecordingTool.h"
#include "property_widgets/tests/StackingPanel.h"

#include "appengine/dialogs/MessageBoxes.h"
#include "mirel/MirelInterface.h"
#include "testing/Grabs.h"
#include "vortan_widgets/ActionCheckBox.h"
#include "vortan_widgets/VortanSlider.h"

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Link = MirelAdjustmentLink;
using panel_testing::FakePropertyModel;

// Answers every question as told and records its title and text.
class ScriptedBoxes : public MessageBoxes
{
public:
    // The installed boxes are global to the process, so an object must be alive before the click
    // that asks and is taken out again at the end of its scope.
    ScriptedBoxes() { MessageBoxes::install(this); }
    ~ScriptedBoxes() override { MessageBoxes::install(nullptr); }
    // A copy's destructor would uninstall the boxes while the original is still in use.
    ScriptedBoxes(const ScriptedBoxes &) = delete;
    ScriptedBoxes &operator=(const ScriptedBoxes &) = delete;

    // Returns at once instead of opening a modal dialog, which would block the test waiting for a
    // user.
    QMessageBox::StandardButton show(Kind, QWidget *, const QString &title, const QString &text,
                                     QMessageBox::StandardButtons buttons, QMessageBox::StandardButton) override
    {
        asked.push_back(title + " | " + text);
        askedButtons = buttons;
        return answer;
    }

    // Cancel until a test says otherwise, so a test that forgets to set an answer cannot confirm
    // anything.
    QMessageBox::StandardButton answer = QMessageBox::Cancel;
    QStringList asked;
    QMessageBox::StandardButtons askedButtons;
};

// Holds a shown panel with a recording tool on the link. The correction switches belong to the
// link and outlive each test, so they are switched off both before the panel is built and in the
// destructor; otherwise one test's switches would decide the next one's starting page.
class MirelAdjustmentPanelTest : public ::testing::Test
{
protected:
    MirelAdjustmentPanelTest()
    {
        setCorrections(false, false);
        panel = std::make_unique<MirelModeAdjustmentWidget>();
        panel->resize(420, 760);
        panel->show();
        // Lets the show and layout events run, so that clicks and grabs meet the final geometry.
        QApplication::processEvents();
    }
    // The destructor body runs before the members are destroyed, so the panel is still alive and
    // reacts to these changes.
    ~MirelAdjustmentPanelTest() override { setCorrections(false, false); }

    static void setCorrections(bool seams, bool modules)
    {
        Link::seamCorrectionAction()->setChecked(seams);
        Link::moduleCorrectionAction()->setChecked(modules);
    }
    // Finds a child by object name and type, and gives null when either does not match. Many
    // callers use the result without a check, so a renamed form item ends the test in a crash
    // rather than a failed expectation.
    template<typename T = QWidget> T *child(const char *name) const
    {
        return panel->findChild<T *>(QLatin1String(name));
    }
    // Pages are compared by object name instead of index, so reordering the stack does not matter,
    // and std::string lets a failure print readably.
    std::string mainPage() const
    {
        return child<QStackedWidget>("mainStack")->currentWidget()->objectName().toStdString();
    }
    std::string colourPage() const
    {
        return child<QStackedWidget>("colourStack")->currentWidget()->objectName().toStdString();
    }
    QString text(const char *label) const { return child<QLabel>(label)->text(); }
    static void trigger(Link::ActionId id) { Link::instance().action(id)->trigger(); }

    mirel_test::MirelRecordingTool tool;
    // Declared after the tool and therefore destroyed first, while the tool is still on the link.
    std::unique_ptr<MirelModeAdjustmentWidget> panel;
};

TEST_F(MirelAdjustmentPanelTest, FormNamesTypesAndStartingState)
{
    EXPECT_EQ(panel->objectName(), "mirelModeAdjustmentWidget");
    EXPECT_EQ(panel->editMode(), 0);
    EXPECT_EQ(panel->shownColour(), 0);
    // Ties each control's object name in the form to the type it must send; a swapped pair would
    // make a wheel adjust the wrong value without any other sign.
    const std::pair<const char *, Zentavo::MirelAdjustmentType> types[] = {
        {"hueEdit", Zentavo::MirelAdjustmentType::Hue},
        {"saturationEdit", Zentavo::MirelAdjustmentType::Saturation},
        {"luminanceEdit", Zentavo::MirelAdjustmentType::Luminance},
        {"whiteLuminanceEdit", Zentavo::MirelAdjustmentType::WhiteLuminance},
        {"redEdit", Zentavo::MirelAdjustmentType::WhiteRedGain},
        {"greenEdit", Zentavo::MirelAdjustmentType::WhiteGreenGain},
        {"blueEdit", Zentavo::MirelAdjustmentType::WhiteBlueGain},
        {"masterLuminanceEdit", Zentavo::MirelAdjustmentType::MasterLuminance},
        {"masterRedEdit", Zentavo::MirelAdjustmentType::MasterRedGain},
        {"masterGreenEdit", Zentavo::MirelAdjustmentType::MasterGreenGain},
        {"masterBlueEdit", Zentavo::MirelAdjustmentType::MasterBlueGain},
        {"seamLuminanceEdit", Zentavo::MirelAdjustmentType::SeamLuminance},
        {"seamStartLuminanceEdit", Zentavo::MirelAdjustmentType::SeamStartLuminance},
        {"seamEndLuminanceEdit", Zentavo::MirelAdjustmentType::SeamEndLuminance},
    };
    for (const auto &[name, type] : types) {
        auto *control = child<MirelModeAdjustmentControl>(name);
        ASSERT_TRUE(control) << name;
        EXPECT_EQ(control->adjustmentType(), int(type)) << name;
    }
    // Together with the table of 14 names, this count rules out a further control that the table
    // does not know.
    EXPECT_EQ(panel->findChildren<MirelModeAdjustmentControl *>().size(), 14);

    // Grid cells: row, column, row span, column span.
    const struct
    {
        const char *layout;
        const char *item;
        int cell[4];
    } cells[] = {
        {"masterControlsLayout", "masterColourControlsLabel", {0, 1, 1, 4}},
        {"masterControlsLayout", "masterBlueEdit", {1, 4, 1, 1}},
        {"seamLuminanceLayout", "seamAdjustmentLabel", {1, 0, 1, 3}},
        {"seamLuminanceLayout", "seamEndLuminanceEdit", {2, 2, 1, 1}},
        {"hueSatLumLayout", "colourLabel", {0, 0, 1, 3}},
        {"hueSatLumLayout", "hueEdit", {1, 0, 1, 1}},
        {"lumGainsLayout", "whiteLuminanceEdit", {1, 1, 1, 1}},
        {"lumGainsLayout", "blueEdit", {1, 4, 1, 1}},
    };
    for (const auto &cell : cells) {
        auto *grid = panel->findChild<QGridLayout *>(QLatin1String(cell.layout));
        ASSERT_TRUE(grid) << cell.layout;
        // indexOf gives -1 for a widget that is not in this layout, and getItemPosition would then
        // leave the zeros in place, so the index is asserted first.
        const int index = grid->indexOf(child(cell.item));
        ASSERT_GE(index, 0) << cell.item;
        int position[4] = {};
        grid->getItemPosition(index, &position[0], &position[1], &position[2], &position[3]);
        EXPECT_EQ(std::vector<int>(position, position + 4), std::vector<int>(cell.cell, cell.cell + 4)) << cell.item;
    }
    for (const char *name : {"seamAdjustmentLabel", "masterColourControlsLabel", "colourLabel", "whiteAdjustmentsLabel",
                             "disabledMainAdjustmentLabel", "disabledColourAdjustmentLabel"})
        EXPECT_EQ(child(name)->property("label_style"), QVariant(1)) << name;

    // The boxes must hold the very same action objects as the link, not equal ones: that is what
    // keeps a box and every other user of the action in one checked state.
    const std::pair<const char *, QAction *> switches[] = {
        {"enableSeamBrightnessEdit", Link::seamCorrectionAction()},
        {"enableModuleCMSEdit", Link::moduleCorrectionAction()},
        {"hideAdjustmentsEdit", Link::instance().action(Link::HideAdjustments)},
        {"mirelFineControlsEdit", Link::instance().action(Link::FineControls)},
    };
    for (const auto &[name, action] : switches)
        EXPECT_EQ(child<ActionCheckBox>(name)->action(), action) << name;
    EXPECT_EQ(child<ActionCheckBox>("enableSeamBrightnessEdit")->text(), "Seams");
    EXPECT_EQ(child<ActionCheckBox>("enableModuleCMSEdit")->text(), "Modules");

    // Only the Brightness row of the brightness control stays.
    auto *brightness = child<ColourLuminancePropertiesWidget>("luminanceWidget");
    const auto boxes = brightness->findChildren<ActionCheckBox *>();
    // isHidden is true only for a widget hidden itself, so the check does not pass merely because
    // some parent is not shown.
    for (ActionCheckBox *box : boxes)
        EXPECT_TRUE(box->isHidden());
    EXPECT_FALSE(brightness->luminanceSlider()->isHidden());
}

TEST_F(MirelAdjustmentPanelTest, ScreenStatesOfEditModeAndSwitches)
{
    // An empty mainText means the label is not checked, since its page is not the one shown. An
    // empty colourPage means seams mode, where the colour stack is hidden.
    const struct
    {
        const char *name;
        Link::ActionId selection;
        bool seams;
        bool modules;
        const char *mainPage;
        const char *mainText;
        const char *colourPage; // empty: hidden
    } rows[] = {
        {"seams on", Link::AllSeams, true, true, "seamLuminancePage", "", ""},
        {"seams off", Link::VerticalEdgeSeams, false, true, "disabledMainPage",
         "Enable Seam Correction to make adjustments", ""},
        {"modules on", Link::Modules, false, true, "masterControlsPage", "", "lumGainsPage"},
        {"panels, modules off", Link::Panels, true, false, "disabledMainPage",
         "Enable Module Colour Correction to Make Adjustments", "disabledColourPage"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // The switches are set before the selection, so the page has to come from the state the
        // switches already have when the mode is entered, not from a toggle seen afterwards.
        setCorrections(row.seams, row.modules);
        trigger(row.selection);
        // The colour page doubles as the mode: "lumGainsPage" in the third row makes this true, so
        // edit mode 1, a visible colour stack and an enabled module reset are expected; the empty
        // first row expects the opposite of each.
        const bool modules = row.colourPage[0] != '\0';
        EXPECT_EQ(panel->editMode(), modules ? 1 : 0);
        EXPECT_EQ(mainPage(), row.mainPage);
        if (row.mainText[0]) {
            EXPECT_EQ(text("disabledMainAdjustmentLabel"), row.mainText);
        }
        EXPECT_EQ(child("colourStack")->isHidden(), !modules);
        EXPECT_EQ(child("resetModulesButton")->isHidden(), !modules);
        if (modules) {
            EXPECT_EQ(colourPage(), row.colourPage);
        }
        // Exactly one of the two resets is enabled, matching the mode, so a reset cannot reach the
        // kind of correction that is not on screen.
        EXPECT_EQ(Link::instance().action(Link::ResetSeams)->isEnabled(), !modules);
        EXPECT_EQ(Link::instance().action(Link::ResetModules)->isEnabled(), modules);
    }
}

TEST_F(MirelAdjustmentPanelTest, SwitchesChangeTheStacksOfTheirModeOnly)
{
    // The fixture left both switches off, so modules mode starts on its disabled pages.
    trigger(Link::Modules);
    EXPECT_EQ(mainPage(), "disabledMainPage");
    EXPECT_EQ(text("disabledMainAdjustmentLabel"), "Enable Module Colour Correction to Make Adjustments");
    EXPECT_EQ(colourPage(), "disabledColourPage");

    // The seam switch while in modules mode changes nothing.
    Link::seamCorrectionAction()->setChecked(true);
    EXPECT_EQ(mainPage(), "disabledMainPage");

    auto *moduleSwitch = child<ActionCheckBox>("enableModuleCMSEdit");
    // The click goes to the left end at half height, where the check box draws its indicator; the
    // centre of a wide box can lie beyond its text and miss.
    QTest::mouseClick(moduleSwitch, Qt::LeftButton, Qt::NoModifier, QPoint(8, moduleSwitch->height() / 2));
    EXPECT_TRUE(Link::moduleCorrectionAction()->isChecked());
    EXPECT_EQ(mainPage(), "masterControlsPage");
    EXPECT_EQ(colourPage(), "lumGainsPage");

    // The seam switch was turned on while modules mode ignored it. Its state was kept, so entering
    // seams mode goes straight to the enabled page.
    trigger(Link::HorizontalSeams);
    EXPECT_EQ(mainPage(), "seamLuminancePage") << "back in seams mode the seam switch counts";
    // The mirror case: in seams mode the module switch must leave the main page alone.
    Link::moduleCorrectionAction()->setChecked(false);
    EXPECT_EQ(mainPage(), "seamLuminancePage");
    Link::seamCorrectionAction()->setChecked(false);
    EXPECT_EQ(mainPage(), "disabledMainPage");
    EXPECT_EQ(text("disabledMainAdjustmentLabel"), "Enable Seam Correction to make adjustments");
}

// The tint laid over the panel's window colour, as the page fills its background.
QColor blended(const QColor &tint, const QColor &under)
{
    // Ordinary alpha mixing for each channel. With tint (255, 128, 128, 64) over a grey of 240, a
    // is 64 / 255 = 0.251, so red becomes 64.0 + 179.8, rounded to 244, and the other two 32.1 +
    // 179.8, rounded to 212.
    const double a = tint.alphaF();
    const auto mix = [a](int top, int bottom) { return int(std::lround(top * a + bottom * (1 - a))); };
    return QColor(mix(tint.red(), under.red()), mix(tint.green(), under.green()), mix(tint.blue(), under.blue()));
}

// Allows 2 per channel, because the painter may round its blend differently from the calculation
// above.
bool near(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 &&
        std::abs(a.blue() - b.blue()) <= 2;
}

TEST_F(MirelAdjustmentPanelTest, ShownColourChoosesPageTitleAndTint)
{
    // With the module switch off, the disabled page would be shown whatever the colour.
    Link::moduleCorrectionAction()->setChecked(true);
    trigger(Link::Modules);
    const QColor window = panel->palette().color(QPalette::Window);
    // The order of rows matters. Colour 0 comes after 6 and keeps "Yellow Adjustments", because
    // the page for 0 does not use that label and it is left untouched. The unknown colour 9 gets
    // the hue page with an empty title and an invalid tint, which stands for no tint at all.
    const struct
    {
        int colour;
        const char *page;
        const char *title;
        QColor tint;
    } rows[] = {
        {1, "hueSatLumPage", "Red Adjustments", QColor(255, 128, 128, 64)},
        {2, "hueSatLumPage", "Green Adjustments", QColor(128, 255, 128, 64)},
        {3, "hueSatLumPage", "Blue Adjustments", QColor(128, 128, 255, 64)},
        {4, "hueSatLumPage", "Cyan Adjustments", QColor(128, 255, 255, 64)},
        {5, "hueSatLumPage", "Magenta Adjustments", QColor(255, 128, 255, 64)},
        {6, "hueSatLumPage", "Yellow Adjustments", QColor(255, 255, 128, 64)},
        {0, "lumGainsPage", "Yellow Adjustments", QColor(196, 196, 196, 64)},
        {9, "hueSatLumPage", "", QColor()},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.colour);
        emit Link::instance().currentColourChanged(row.colour);
        EXPECT_EQ(panel->shownColour(), row.colour);
        EXPECT_EQ(colourPage(), row.page);
        EXPECT_EQ(text("colourLabel"), row.title);
        // Lets the page change and its layout settle before the grab.
        QApplication::processEvents();
        QWidget *page = child(row.page);
        const QImage grab = Grabs::image(panel->grab());
        // One pixel inside the page's corner, clear of its labels and wheels, mapped to panel
        // coordinates because the whole panel is grabbed.
        const QPoint probe = page->mapTo(panel.get(), QPoint(1, 1));
        const QColor expected = row.tint.isValid() ? blended(row.tint, window) : window;
        EXPECT_TRUE(near(grab.pixelColor(probe), expected))
            << grab.pixelColor(probe).name().toStdString() << " " << expected.name().toStdString() << " "
            << Grabs::keep(grab, QStringLiteral("mirel_panel_tint_%1").arg(row.colour)).toStdString();
    }
}

TEST_F(MirelAdjustmentPanelTest, SeamHintOnlyForAllSeamModes)
{
    // Shown and hidden modes alternate, so the label must be emptied as well as filled. 48 shows
    // the hint while 32 alone does not, so a check for that one bit would be too weak.
    const std::pair<int, bool> rows[] = {{60, true}, {4, false}, {48, true}, {1, false}, {32, false}};
    for (const auto &[mode, shown] : rows) {
        SCOPED_TRACE(mode);
        emit Link::instance().mirelModeChanged(mode);
        EXPECT_EQ(panel->showsSeamSwitchHint(), shown);
        EXPECT_EQ(text("seamSwitchKeyLabel"),
                  shown ? QString::fromUtf8("Press ` or \u00a7 key to switch between horizontal and vertical seams")
                        : QString());
    }
}

TEST_F(MirelAdjustmentPanelTest, ResetOfModulesOnlyAfterYes)
{
    // Must be in place before the first click, or the panel would ask through the ordinary boxes.
    ScriptedBoxes boxes;
    // Modules mode shows the button and enables the reset action; a disabled QAction emits nothing
    // when triggered, so the counts below would prove nothing without it.
    trigger(Link::Modules);
    QSignalSpy resets(Link::instance().action(Link::ResetModules), &QAction::triggered);
    QTest::mouseClick(child<QToolButton>("resetModulesButton"), Qt::LeftButton);
    ASSERT_EQ(boxes.asked.size(), 1);
    EXPECT_EQ(boxes.asked.front(),
              "Reset Selected Modules? | This will reset all colour adjustments on all "
              "selected modules. Do you want to proceed?");
    EXPECT_EQ(boxes.askedButtons, QMessageBox::Yes | QMessageBox::Cancel);
    // The scripted answer is still Cancel: the question was asked, but the action behind it did
    // not fire.
    EXPECT_EQ(resets.count(), 0);

    boxes.answer = QMessageBox::Yes;
    QTest::mouseClick(child<QToolButton>("resetModulesButton"), Qt::LeftButton);
    EXPECT_EQ(resets.count(), 1);
}

// Setting the model on the panel must pass it to the brightness control and both overlays. The
// stacking state then reported by the model disables the two covered areas, and a change in its
// last argument alone enables them again.
TEST_F(MirelAdjustmentPanelTest, StackedOperationDisablesBrightnessAndSwitches)
{
    FakePropertyModel model;
    panel->setModel(&model);
    EXPECT_EQ(panel->model(), &model);
    EXPECT_EQ(child<ColourLuminancePropertiesWidget>("luminanceWidget")->model(), &model);
    ASSERT_TRUE(panel->luminanceOverlay());
    EXPECT_EQ(panel->luminanceOverlay()->model(), &model);
    EXPECT_EQ(panel->enableControlsOverlay()->model(), &model);
    EXPECT_EQ(panel->luminanceOverlay()->edgeValue(StackingOverlayWidget::TopLeft), dpiScaled(4));

    stacking_test::reportStackingState(model, StackingMode::Member, true, true);
    EXPECT_FALSE(child("luminanceWidget")->isEnabled());
    EXPECT_FALSE(child("enableControlsWidget")->isEnabled());
    // Still enabled although its neighbours are not. A child of a disabled widget is disabled too,
    // so this box must sit outside enableControlsWidget.
    EXPECT_TRUE(child("hideAdjustmentsEdit")->isEnabled());

    stacking_test::reportStackingState(model, StackingMode::Member, true, false);
    EXPECT_TRUE(child("luminanceWidget")->isEnabled());
    EXPECT_TRUE(child("enableControlsWidget")->isEnabled());

    panel->setPlatformConfiguration(nullptr);
    EXPECT_EQ(panel->model(), &model) << "an empty configuration keeps the model";
    // The model is local to this test while the panel lives on in the fixture, so it is detached
    // before the model goes out of scope.
    panel->setModel(nullptr);
}

} // namespace

namespace {

// Replaces two actions on the link and takes them back. The panel must follow both times: connect
// to the new action, and drop the connection to the old one.
TEST_F(MirelAdjustmentPanelTest, ActionsRegisteredLaterReplaceTheStandIns)
{
    QAction modules(QStringLiteral("Modules"));
    QAction hide(QStringLiteral("Hide"));
    hide.setCheckable(true);
    Link::instance().setAction(Link::Modules, &modules);
    Link::instance().setAction(Link::HideAdjustments, &hide);
    // setAction only stores the pointers; this signal makes the panel fetch its actions again, so
    // it is sent once after both are set.
    emit Link::instance().actionsChanged();
    EXPECT_EQ(child<ActionCheckBox>("hideAdjustmentsEdit")->action(), &hide);

    modules.trigger();
    EXPECT_EQ(panel->editMode(), 1);
    // The link outlives this test and the actions are locals, so they must be taken off it before
    // the end of the scope, or the link would keep dangling pointers.
    Link::instance().setAction(Link::Modules, nullptr);
    Link::instance().setAction(Link::HideAdjustments, nullptr);
    emit Link::instance().actionsChanged();
    modules.trigger();
    // The panel was already in modules mode, so the trigger before this proves nothing by itself.
    // Going back to seams first makes the next trigger of the dropped action a real test.
    trigger(Link::AllSeams);
    EXPECT_EQ(panel->editMode(), 0);
    modules.trigger();
    EXPECT_EQ(panel->editMode(), 0) << "the dropped action no longer drives the panel";
    trigger(Link::Modules);
    EXPECT_EQ(panel->editMode(), 1) << "the stand-in is back";
}

} // namespace
