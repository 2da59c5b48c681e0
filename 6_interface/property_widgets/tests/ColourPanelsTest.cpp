// The luminance editor, the Spectrel brightness panel and the colour and gain sections over a fake
// colour model: what each control sends in the model's integer scales, what a model value shows,
// the mixed state of a value with no single value, the flags (live-control marks, hidden rows) and
// the Calvio note's texts and colours.
#include "property_widgets/ColourGainPropertiesWidget.h"
#include "property_widgets/ColourLuminancePropertiesWidget.h"
#include "property_widgets/ColourPropertiesWidget.h"
#include "property_widgets/GlobalColourPropertiesWidget.h"
#include "property_widgets/MirelToolActions.h"
#include "property_widgets/SpectrelColourPropertiesWidget.h"
#include "property_widgets/StackingOverlayWidget.h"
#include "property_widgets/VeridelControlWidget.h"
#include "property_widgets/tests/FakePropertyModel.h"
#include "property_widgets/tests/FeatureConfiguration.h"

#include "widgets/editors/SpinBoxWithoutZeros.h"
#include "widgets/labels/ControlledPropertyLabel.h"

#include "appengine/tools/SpectrelTool.h"
#include "property_models/ColourPropertyModel.h"
#include "property_models/StackingPropertyModel.h"
#include "testing/Grabs.h"
#include "vortan_widgets/ActionCheckBox.h"
#include "vortan_widgets/VortanSlider.h"

#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTranslator>

#include <gtest/gtest.h>

#include <optional>

namespace colour_panels_test {

using panel_testing::FakePropertyModel;
using Edits = std::vector<FakePropertyModel::Edit>;
using Flags = AbstractPropertyModel::Flags;

// Searches all descendants, so a control is found however deep the layout nests it. A missing name
// is recorded as a failure and null is returned; use findChild() directly where absence is the
// expected result.
template<typename T> T *child(QWidget *parent, const char *name)
{
    T *found = parent->findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Replaces the box's text as a user does, then confirms it with Return.
void typeInto(QAbstractSpinBox *box, const QString &text)
{
    box->setFocus();
    auto *line = box->findChild<QLineEdit *>();
    // The line edit holds the suffix as well as the number, so this selects "1000Nits" as a whole
    // and the typed text replaces both.
    line->selectAll();
    QTest::keyClicks(line, text);
    QTest::keyClick(line, Qt::Key_Return);
}

// A click on the box's indicator, at its left end.
void clickBox(QCheckBox *box)
{
    // Half the height serves for both coordinates, so the point grows with the box and stays near
    // its left edge. The middle of a box stretched by its layout could miss the part that reacts
    // to clicks.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->height() / 2, box->height() / 2));
}

// The last edit sent, or an edit of property -1 when none was.
FakePropertyModel::Edit lastEdit(const FakePropertyModel &model)
{
    return model.sets.empty() ? FakePropertyModel::Edit{-1, QVariant()} : model.sets.back();
}

// Binds the luminance editor to a fake model in which property 4 is the luminance, 6 the top of
// its range, 8 the overdrive switch and 9 the brightness limit switch. Tests then act from either
// side: announce() plays the model, typing and clicking play the user, and model.sets holds what
// was sent.
class LuminanceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The values are in place before setModel(), so the widget finds them when it binds and no
        // announcement is needed.
        model.values = {{4, 1000u}, {5, 3000u}, {6, 4000u}, {7, 1500u}, {8, false}, {9, false}, {10, 200}};
        widget.setModel(&model);
        widget.show();
        // Drops what binding and showing recorded, so a later check for an empty list speaks of
        // the test's own steps.
        model.clearRecords();
    }
    // Declared before the widget and so destroyed after it; the widget never outlives the model it
    // is bound to.
    FakePropertyModel model;
    ColourLuminancePropertiesWidget widget;
};

TEST_F(LuminanceTest, RangeTopLimitsTheControlsAndSendsNothing)
{
    auto *spin = child<QSpinBox>(&widget, "luminanceSpinBox");
    auto *slider = child<VortanSlider>(&widget, "luminanceSlider");
    EXPECT_EQ(spin->text(), QStringLiteral("1000Nits"));
    // Changes the stored luminance without announcing it. The box still shows 1000 and the model
    // holds 800, and both lie above the new top of 500, so 500 is the right display whichever
    // number the widget starts from.
    model.values[4] = 800u;
    model.announce(6, 500u);
    EXPECT_EQ(spin->maximum(), 500);
    EXPECT_EQ(slider->maximum(), 500);
    EXPECT_EQ(spin->value(), 500);
    // Lowering the maximum changes the box's value, which looks like an edit to a plain change
    // handler. Sending it would overwrite the model's luminance because of a range change.
    EXPECT_TRUE(model.sets.empty());
}

TEST_F(LuminanceTest, MixedLuminanceStaysEmptyThroughARangeChange)
{
    auto *spin = child<QSpinBox>(&widget, "luminanceSpinBox");
    // An invalid QVariant is how the model reports that the selection has no single value.
    model.announce(4, QVariant());
    EXPECT_TRUE(spin->cleanText().isEmpty());
    // A spin box keeps a number behind its cleared text, and setting a new range can make it write
    // that number out again, so the emptiness is checked a second time.
    model.announce(6, 2000u);
    EXPECT_TRUE(spin->cleanText().isEmpty());
    EXPECT_TRUE(model.sets.empty());
}

TEST_F(LuminanceTest, EditsSendTheirProperties)
{
    typeInto(child<QSpinBox>(&widget, "luminanceSpinBox"), QStringLiteral("1200"));
    EXPECT_EQ(lastEdit(model).property, 4);
    EXPECT_EQ(lastEdit(model).value, QVariant(1200));

    // Both switches start as false in the model, so one click on each has to send true.
    clickBox(child<QCheckBox>(&widget, "overdriveEdit"));
    EXPECT_EQ(lastEdit(model), (FakePropertyModel::Edit{8, true}));
    clickBox(child<QCheckBox>(&widget, "brightnessLimitEdit"));
    EXPECT_EQ(lastEdit(model), (FakePropertyModel::Edit{9, true}));
}

TEST_F(LuminanceTest, MixedOverdriveIsPartialAndAClickSendsTrue)
{
    auto *overdrive = child<QCheckBox>(&widget, "overdriveEdit");
    model.announce(8, QVariant());
    EXPECT_EQ(overdrive->checkState(), Qt::PartiallyChecked);
    EXPECT_TRUE(model.sets.empty());
    clickBox(overdrive);
    // The whole list is compared and not just its last entry, so a second edit sent while the box
    // leaves its partial state would fail here.
    EXPECT_EQ(model.sets, (Edits{{8, true}}));
}

// The limit box appears only while its row is shown and the limit is on; a hidden row never
// leaves the box alone on screen.
TEST_F(LuminanceTest, LimitBoxFollowsTheLimitAndItsRow)
{
    struct Case
    {
        bool rowShown;
        QVariant limitOn;
        bool boxShown;
    };
    // The box needs both conditions. A limit with no single value counts as not on, so {true,
    // QVariant()} hides the box although its row is shown.
    const Case cases[] = {
        {true, true, true},   {true, false, false},  {true, QVariant(), false},
        {false, true, false}, {false, false, false},
    };
    auto *box = child<QSpinBox>(&widget, "brightnessLimitSpinBox");
    auto *edit = child<QCheckBox>(&widget, "brightnessLimitEdit");
    for (const Case &c : cases) {
        // The row is set first and the limit announced second, so here the announcement has to
        // take the row's state into account.
        widget.setBrightnessLimitVisible(c.rowShown);
        model.announce(9, c.limitOn);
        EXPECT_EQ(box->isVisible(), c.boxShown) << c.rowShown << " " << c.limitOn.toString().toStdString();
        EXPECT_EQ(edit->isVisible(), c.rowShown);
        // The order of the two calls does not matter.
        widget.setBrightnessLimitVisible(!c.rowShown);
        widget.setBrightnessLimitVisible(c.rowShown);
        // The limit was known already and only the row was switched away and back, so the setter
        // has to weigh the limit itself. In the case {true, false, false} the returning row must
        // not bring the box with it.
        EXPECT_EQ(box->isVisible(), c.boxShown);
    }
}

TEST_F(LuminanceTest, LiveControlDisablesAndMarksTheLuminance)
{
    auto *slider = child<VortanSlider>(&widget, "luminanceSlider");
    // Takes the first label of this type instead of looking one up by name, so the luminance label
    // has to stay ahead of other such labels in the widget.
    auto *label = widget.findChildren<ControlledPropertyLabel *>().front();
    // 0x3000 contains the 0x1000 used further down and one more bit. With both bits the label is
    // controlled and active, with 0x1000 alone it is controlled only. The first call also leaves
    // Enabled out, and the slider is off.
    model.announceFlags(4, Flags(0x3000 | AbstractPropertyModel::Visible));
    EXPECT_FALSE(slider->isEnabled());
    EXPECT_TRUE(label->isControlled() && label->isActive());
    model.announceFlags(4, Flags(0x1000 | AbstractPropertyModel::Enabled | AbstractPropertyModel::Visible));
    EXPECT_TRUE(slider->isEnabled());
    EXPECT_TRUE(label->isControlled());
    EXPECT_FALSE(label->isActive());
}

TEST_F(LuminanceTest, WithoutAModelNothingShowsAndNothingIsSent)
{
    // The model is taken away after its values were shown, so anything left over from it would be
    // visible in the checks below.
    widget.setModel(nullptr);
    auto *spin = child<QSpinBox>(&widget, "luminanceSpinBox");
    EXPECT_TRUE(spin->cleanText().isEmpty());
    EXPECT_EQ(spin->maximum(), 0);
    EXPECT_FALSE(spin->isEnabled());
    // Without a model the switch looks the same as with a mixed value; it does not fall back to
    // unchecked.
    EXPECT_EQ(child<QCheckBox>(&widget, "overdriveEdit")->checkState(), Qt::PartiallyChecked);
    EXPECT_FALSE(child<QSpinBox>(&widget, "brightnessLimitSpinBox")->isVisible());
}

TEST(SpectrelColourPanel, BindsTheGlobalColourModelAndReadsBrightness)
{
    // The panel is given only the configuration and has to find the rig's model through it.
    panel_testing::PanelRig rig(21, QStringLiteral("Global Colour"));
    rig.model.values = {{4, 700u}, {6, 4000u}};
    SpectrelColourPropertiesWidget panel;
    panel.setPlatformConfiguration(rig.configuration);
    EXPECT_EQ(panel.model(), &rig.model);
    EXPECT_EQ(panel.luminanceWidget()->model(), &rig.model);
    // The panel has a title of its own, although the model it is bound to is named "Global
    // Colour".
    EXPECT_EQ(panel.shownTitle(), QStringLiteral("Brightness"));
    EXPECT_FALSE(panel.closeAction()->isVisible());
    EXPECT_FALSE(panel.stackingAction()->isEnabled());
    EXPECT_EQ(child<QSpinBox>(&panel, "luminanceSpinBox")->value(), 700);

    // Taking the configuration away unbinds the panel and its inner luminance widget as well. The
    // input and output colour space panels behave differently and keep their model.
    panel.setPlatformConfiguration(nullptr);
    EXPECT_EQ(panel.model(), nullptr);
    EXPECT_EQ(panel.luminanceWidget()->model(), nullptr);
}

// Holds the colour section on a fake model: 25 is the temperature, 26 the gamma, 27 the low end
// boost, 28 the umbrel switch, 29 the extended bit depth, 30 the calvio switch. Property 31, the
// support data behind the note, has no value until a test supplies one.
class ColourSectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        model.values = {{25, 6504}, {26, 9625}, {27, 0}, {28, true}, {29, false}, {30, false}};
        // States outright that the boost row is visible, since its tests type into the row and
        // watch it disappear. Like the values, flags have to be there before setModel().
        model.flagValues[27] = Flags(AbstractPropertyModel::Enabled | AbstractPropertyModel::Visible);
        section.setModel(&model);
        section.show();
        model.clearRecords();
    }
    FakePropertyModel model;
    ColourPropertiesWidget section;
};

TEST_F(ColourSectionTest, ValuesShowInTheirScales)
{
    EXPECT_EQ(child<QSpinBox>(&section, "temperatureSpinBox")->text(), QStringLiteral("6504K"));
    // Gamma runs at 4096 steps per unit, so 9625 / 4096 is 2.3499 and shows as 2.35. The exact
    // comparison holds because a QDoubleSpinBox rounds its value to the decimals it displays.
    EXPECT_EQ(child<QDoubleSpinBox>(&section, "gammaSpinBox")->value(), 2.35);
    EXPECT_EQ(child<VortanSlider>(&section, "gammaSlider")->value(), 9625);
    EXPECT_EQ(QString::number(ColourPropertiesWidget::gammaFromPosition(9625), 'f', 2), QStringLiteral("2.35"));
    EXPECT_EQ(child<QSpinBox>(&section, "temperatureSpinBox")->minimum(), 2000);
    EXPECT_EQ(child<QSpinBox>(&section, "temperatureSpinBox")->maximum(), 11000);
}

// What a typed value sends: the slider position of the model's integer scale.
TEST_F(ColourSectionTest, TypedValuesSendSliderPositions)
{
    struct Case
    {
        const char *box;
        const char *typed;
        int property;
        int sent;
    };
    // Gamma is multiplied by 4096 and rounded: 2.35 gives 9625.6 and sends 9626, 0.2 gives 819.2
    // and sends 819, 4 gives 16384. So typing the 2.35 that is shown for 9625 sends a position one
    // higher. The boost is sent in hundredths, 2.5 as 250, and the temperature unscaled.
    const Case cases[] = {
        {"gammaSpinBox", "2.35", 26, 9626},     {"gammaSpinBox", "0.2", 26, 819},
        {"gammaSpinBox", "4", 26, 16384},       {"temperatureSpinBox", "3200", 25, 3200},
        {"lowEndBoostSpinBox", "2.5", 27, 250}, {"lowEndBoostSpinBox", "100", 27, 10000},
    };
    for (const Case &c : cases) {
        model.clearRecords();
        // The table mixes integer and decimal boxes, so they are looked up by their common base
        // class.
        typeInto(child<QAbstractSpinBox>(&section, c.box), QString::fromLatin1(c.typed));
        EXPECT_EQ(lastEdit(model), (FakePropertyModel::Edit{c.property, c.sent})) << c.box << " " << c.typed;
    }
}

TEST_F(ColourSectionTest, SwitchesSendBoolsAndMixedUmbrelSendsTrue)
{
    // Announced as mixed over a stored true: the click has to send true, where a click on a
    // plainly checked box would send false.
    model.announce(28, QVariant());
    auto *umbrel = child<QCheckBox>(&section, "umbrelEdit");
    EXPECT_EQ(umbrel->checkState(), Qt::PartiallyChecked);
    clickBox(umbrel);
    EXPECT_EQ(lastEdit(model), (FakePropertyModel::Edit{28, true}));
    clickBox(child<QCheckBox>(&section, "extendedBitDepthEdit"));
    EXPECT_EQ(lastEdit(model), (FakePropertyModel::Edit{29, true}));
}

TEST_F(ColourSectionTest, FlagsHideTheBoostRowAndDisableCalvio)
{
    auto *boost = child<VortanSlider>(&section, "lowEndBoostSlider");
    // Enabled without Visible: the slider and its label have to leave together, or a label would
    // stand alone in the row.
    model.announceFlags(27, Flags(AbstractPropertyModel::Enabled));
    EXPECT_FALSE(boost->isVisible());
    EXPECT_FALSE(child<QLabel>(&section, "lowEndBoostLabel")->isVisible());
    model.announceFlags(27, Flags(AbstractPropertyModel::Enabled | AbstractPropertyModel::Visible));
    EXPECT_TRUE(boost->isVisible());

    // The reverse pair, Visible without Enabled, leaves the box in place and only turns it off.
    model.announceFlags(30, Flags(AbstractPropertyModel::Visible));
    EXPECT_FALSE(child<QCheckBox>(&section, "calvioEdit")->isEnabled());
    // The extended bit depth box is never disabled by flags.
    model.announceFlags(29, Flags());
    EXPECT_TRUE(child<QCheckBox>(&section, "extendedBitDepthEdit")->isEnabled());

    model.announceFlags(25, Flags(0x3000 | AbstractPropertyModel::Visible));
    EXPECT_FALSE(child<QSpinBox>(&section, "temperatureSpinBox")->isEnabled());
    EXPECT_TRUE(child<ControlledPropertyLabel>(&section, "temperatureLabel")->isActive());
}

TEST_F(ColourSectionTest, CalvioNoteTextAndColour)
{
    // Builds the value as the note receives it: support data inside an optional inside a QVariant.
    // The bit set is given its size first, because set() needs the position to exist.
    auto support = [](int level, std::initializer_list<size_t> bits) {
        Calvio::ScopeSupportData data;
        data.level = level;
        data.unsupported.resize(64);
        for (size_t bit : bits)
            data.unsupported.set(bit);
        return QVariant::fromValue(std::optional<Calvio::ScopeSupportData>(data));
    };
    struct Case
    {
        QVariant value;
        bool shown;
        QString text;
        QColor colour;
    };
    const QColor normal = child<QLabel>(&section, "calvioSupportLabel")->palette().color(QPalette::WindowText);
    // At level 2 the note counts the set bits, so bits 1, 5 and 9 read as 3 panels, in red. At
    // level 0 one bit is enough for the "all panels" text, in orange and without a count. With no
    // bits the note stays visible but empty; an empty optional or a value of another type hides
    // it.
    const Case cases[] = {
        {support(2, {1, 5, 9}), true, QStringLiteral("Not supported by 3 panel(s)"), QColor(225, 29, 37)},
        {support(0, {4}), true, QStringLiteral("Not supported by all panels"), QColor(255, 128, 0)},
        {support(1, {}), true, QString(), normal},
        {support(0, {}), true, QString(), normal},
        {QVariant::fromValue(std::optional<Calvio::ScopeSupportData>()), false, QString(), normal},
        {QVariant(QStringLiteral("not support data")), false, QString(), normal},
    };
    auto *note = child<QLabel>(&section, "calvioSupportLabel");
    for (const Case &c : cases) {
        // One label goes through all the cases in turn, so text from an earlier case has to be
        // replaced or cleared by the later one.
        model.announce(31, c.value);
        EXPECT_EQ(note->isVisible(), c.shown) << c.text.toStdString();
        EXPECT_EQ(note->text(), c.text);
        if (!c.text.isEmpty()) {
            EXPECT_EQ(note->palette().color(QPalette::WindowText), c.colour) << c.text.toStdString();
            EXPECT_TRUE(note->font().bold());
            // The grab shows text in that colour.
            note->adjustSize();
            const QImage grab = Grabs::image(note->grab());
            // Looks for one pixel of exactly the expected colour. Smoothed edges of the letters
            // are blends with the background, so the match has to come from the inside of a
            // stroke. Both loops end at the first hit.
            bool found = false;
            for (int y = 0; y < grab.height() && !found; ++y) {
                for (int x = 0; x < grab.width() && !found; ++x)
                    found = grab.pixelColor(x, y) == c.colour;
            }
            // The streamed part runs only when the expectation fails, so the picture is kept for
            // failures alone.
            EXPECT_TRUE(found) << c.text.toStdString() << ": "
                               << Grabs::keep(grab, QStringLiteral("calvio_note")).toStdString();
        }
    }
}

// The note's plural forms come from the translation, and a language change renders it again.
TEST_F(ColourSectionTest, CalvioNoteUsesTheTranslationsPluralForms)
{
    QTranslator polish;
    // Without the translation the later texts mean nothing, so the test stops here if it cannot be
    // loaded.
    ASSERT_TRUE(polish.load(QStringLiteral(":/translations/colour_panels_pl.qm")));
    // The level is fixed at 2, the one for which the note contains a count and so needs plural
    // forms.
    auto support = [](std::initializer_list<size_t> bits) {
        Calvio::ScopeSupportData data;
        data.level = 2;
        data.unsupported.resize(64);
        for (size_t bit : bits)
            data.unsupported.set(bit);
        return QVariant::fromValue(std::optional<Calvio::ScopeSupportData>(data));
    };
    auto *note = child<QLabel>(&section, "calvioSupportLabel");
    // Stored without an announcement. The Polish text below can therefore appear only if the
    // language change itself makes the note read the model and render again.
    model.values[31] = support({1, 2, 3});
    QCoreApplication::installTranslator(&polish);
    // Widgets get the language change as a posted event, so the event loop has to run before the
    // text is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(note->text(), QStringLiteral("Nieobsługiwane przez 3 panele"));
    // Polish has one form for 1, another for numbers ending in 2 to 4 except 12 to 14, and a third
    // for the rest. So 3 and 22 take "panele" while 5 takes "paneli"; a choice between just one
    // and many would fail on one of them.
    const struct
    {
        std::initializer_list<size_t> bits;
        const char *text;
    } cases[] = {{{7}, "Nieobsługiwane przez 1 panel"},
                 {{1, 2, 3, 4, 5}, "Nieobsługiwane przez 5 paneli"},
                 {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22},
                  "Nieobsługiwane przez 22 panele"}};
    for (const auto &c : cases) {
        model.announce(31, support(c.bits));
        EXPECT_EQ(note->text(), QString::fromUtf8(c.text));
    }
    QCoreApplication::removeTranslator(&polish);
    QCoreApplication::processEvents();
    // The last count announced was 22, and it has to come back in the source text without a new
    // announcement.
    EXPECT_EQ(note->text(), QStringLiteral("Not supported by 22 panel(s)"));
}

// Holds the gain section on a fake model with intensity, red, green and blue as properties 21 to
// 24, all starting at the full position 65535, which is 100 percent.
class GainSectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        model.values = {{21, 65535}, {22, 65535}, {23, 65535}, {24, 65535}};
        section.setModel(&model);
        section.show();
        model.clearRecords();
    }
    FakePropertyModel model;
    ColourGainPropertiesWidget section;
};

TEST_F(GainSectionTest, TypedPercentagesSendPositions)
{
    struct Case
    {
        const char *box;
        const char *typed;
        int property;
        int sent;
    };
    // The percentage is taken of 65535 and rounded: 50 gives 32767.5 and sends 32768, 25 gives
    // 16383.75 and sends 16384.
    const Case cases[] = {
        {"intensityGainSpinBox", "50", 21, 32768},
        {"redGainSpinBox", "0", 22, 0},
        {"greenGainSpinBox", "100", 23, 65535},
        {"blueGainSpinBox", "25", 24, 16384},
    };
    for (const Case &c : cases) {
        // Moves the gain off its starting point first. Typing 100 over a displayed 100 would
        // change nothing, so there would be no edit to compare.
        model.values[c.property] = 1000;
        model.announce(c.property, 1000);
        model.clearRecords();
        typeInto(child<QAbstractSpinBox>(&section, c.box), QString::fromLatin1(c.typed));
        // Exactly one edit is expected, so the 5 on the way to 50 must not be sent as a value of
        // its own.
        EXPECT_EQ(model.sets, (Edits{{c.property, c.sent}})) << c.box << " " << c.typed;
    }
}

TEST_F(GainSectionTest, ModelValuesShowAndMixedClears)
{
    auto *red = child<QDoubleSpinBox>(&section, "redGainSpinBox");
    // 32768 / 65535 is 50.0008 percent, which two decimals show as 50.00. The slider keeps the
    // exact position.
    model.announce(22, 32768);
    EXPECT_EQ(red->text(), QStringLiteral("50.00%"));
    EXPECT_EQ(child<VortanSlider>(&section, "redGainSlider")->value(), 32768);
    model.announce(22, QVariant());
    EXPECT_TRUE(red->cleanText().isEmpty());
    EXPECT_TRUE(model.sets.empty());
}

TEST_F(GainSectionTest, LiveControlledGainIsMarkedAndDisabledWhileActive)
{
    auto *label = child<ControlledPropertyLabel>(&section, "blueGainLabel");
    // Controlled but not active: the label carries the mark while the user can still edit. Only
    // the second call, with the further bit and without Enabled, locks the box and the slider.
    model.announceFlags(24, Flags(0x1000 | AbstractPropertyModel::Enabled | AbstractPropertyModel::Visible));
    EXPECT_TRUE(label->isControlled());
    EXPECT_TRUE(child<QDoubleSpinBox>(&section, "blueGainSpinBox")->isEnabled());
    model.announceFlags(24, Flags(0x3000 | AbstractPropertyModel::Visible));
    EXPECT_TRUE(label->isActive());
    EXPECT_FALSE(child<QDoubleSpinBox>(&section, "blueGainSpinBox")->isEnabled());
    EXPECT_FALSE(child<VortanSlider>(&section, "blueGainSlider")->isEnabled());
}

constexpr quint64 spectrelFeature = 0x10000000;

// Announces the mode and both group switches together, so the panel is never left with a mixture
// such as a member whose group is off. Passing false takes all three back.
void reportFollowing(FakePropertyModel &model, bool following)
{
    model.announce(StackingPropertyModel::StackingModeProperty,
                   QVariant::fromValue(following ? StackingMode::Member : StackingMode::Disabled));
    model.announce(StackingPropertyModel::StackGroupEnabledProperty, following);
    model.announce(StackingPropertyModel::StackGroupActiveProperty, following);
}

// Builds the global colour panel for a chosen set of features. The panel finds the fake model
// through its configuration, and the tests then check its sections, overlays and actions.
class GlobalColourPanelTest : public ::testing::Test
{
protected:
    std::unique_ptr<GlobalColourPropertiesWidget> makePanel(quint64 features)
    {
        // Replaces the configuration of an earlier call; the raw pointer to the model in it is
        // good for as long as the fixture lives.
        configuration = std::make_shared<panel_testing::FeatureConfiguration>(engine, factory, features, 21, &model);
        auto panel = std::make_unique<GlobalColourPropertiesWidget>(configuration);
        panel->show();
        return panel;
    }

    // The order of these members counts: the factory refers to the log, and the configuration,
    // declared last, is released before the model and the engine it was made with.
    configuration_test::Log log;
    configuration_test::RecordingModelFactory factory{log};
    ZentavoAppEngine engine;
    SpectrelTool spectrelTool{nullptr};
    FakePropertyModel model{QStringLiteral("Global Colour")};
    std::shared_ptr<PlatformConfiguration> configuration;
};

TEST_F(GlobalColourPanelTest, SectionsShareTheModelAndTheTitleIsTheModels)
{
    auto panel = makePanel(spectrelFeature);
    EXPECT_EQ(panel->shownTitle(), QStringLiteral("Global Colour"));
    // Four widgets have to end on the same model object, since a section left on another model
    // would show and edit values of its own.
    EXPECT_EQ(panel->colourSection()->model(), &model);
    EXPECT_EQ(panel->colourSection()->luminanceWidget()->model(), &model);
    EXPECT_EQ(panel->veridelSection()->model(), &model);
    EXPECT_EQ(panel->gainSection()->model(), &model);
    EXPECT_EQ(child<QCheckBox>(panel.get(), "seamBrightnessEdit")->text(),
              QStringLiteral("Enable Seam Brightness Correction"));
    EXPECT_EQ(child<QCheckBox>(panel.get(), "moduleColourEdit")->text(),
              QStringLiteral("Enable Module Colour Correction"));
    EXPECT_EQ(child<QToolButton>(panel.get(), "mirelModeButton")->defaultAction(), MirelToolActions::modeAction());
}

// While following, overlays cover the sections and the tool pairs, which are disabled; the mode
// buttons stay reachable. Without the Spectrel feature there is no Spectrel section or overlay.
TEST_F(GlobalColourPanelTest, StackingCoversAndDisablesAllButTheModeButtons)
{
    for (quint64 features : {spectrelFeature, quint64(0)}) {
        auto panel = makePanel(features);
        const bool spectrel = features != 0;
        EXPECT_EQ(panel->hasSpectrelSection(), spectrel);
        // The mode buttons follow their actions alone (the tools' rules decide those).
        auto *spectrelMode = panel->findChild<QToolButton *>(QStringLiteral("spectrelModeButton"));
        // Remembers the state before following begins, because the button's action may have it
        // either way. Without the feature there is no button and this is false.
        const bool spectrelModeEnabled = spectrelMode && spectrelMode->isEnabled();
        reportFollowing(model, true);
        // The Spectrel section brings one overlay more, so there are three with the feature and
        // two without.
        EXPECT_EQ(panel->overlays().size(), spectrel ? 3 : 2);
        for (QWidget *part :
             std::initializer_list<QWidget *>{panel->colourSection(), panel->veridelSection(), panel->gainSection()})
            EXPECT_FALSE(part->isEnabled()) << part->objectName().toStdString();
        EXPECT_FALSE(child<QCheckBox>(panel.get(), "seamBrightnessEdit")->isEnabled());
        EXPECT_FALSE(child<QCheckBox>(panel.get(), "moduleColourEdit")->isEnabled());
        EXPECT_TRUE(child<QToolButton>(panel.get(), "mirelModeButton")->isEnabled());
        if (spectrel) {
            EXPECT_FALSE(child<QToolButton>(panel.get(), "overbrightButton")->isEnabled());
            EXPECT_FALSE(child<QToolButton>(panel.get(), "outOfGamutButton")->isEnabled());
            EXPECT_EQ(spectrelMode->isEnabled(), spectrelModeEnabled);
            // A disabled parent would disable the button whatever its action says, so the button
            // must not sit inside a part that following turns off.
            EXPECT_TRUE(panel->isAncestorOf(spectrelMode) && spectrelMode->parentWidget()->isEnabled());
        } else {
            // Asks findChild() directly, because child() would record the expected absence as a
            // failure.
            EXPECT_EQ(panel->findChild<QToolButton *>(QStringLiteral("overbrightButton")), nullptr);
        }

        // The same panel goes back to not following, so overlays have to be removed and sections
        // enabled again, not merely left alone at the start.
        reportFollowing(model, false);
        EXPECT_TRUE(panel->overlays().isEmpty());
        EXPECT_TRUE(panel->veridelSection()->isEnabled());
        EXPECT_TRUE(panel->gainSection()->isEnabled());
    }
}

// Tab from the first control never lands on an enabled control of a section the leader owns.
TEST_F(GlobalColourPanelTest, TabWhileFollowingSkipsTheOwnedSections)
{
    auto panel = makePanel(spectrelFeature);
    panel->activateWindow();
    reportFollowing(model, true);
    QWidget *start = child<QToolButton>(panel.get(), "mirelModeButton");
    start->setFocus(Qt::TabFocusReason);
    QWidget *focused = start;
    // The focus chain is a ring, so the walk normally ends when it is back at the start; sixty
    // steps bound it otherwise.
    for (int step = 0; step < 60; ++step) {
        focused = focused->nextInFocusChain();
        const bool owned = panel->colourSection()->isAncestorOf(focused) ||
            panel->veridelSection()->isAncestorOf(focused) || panel->gainSection()->isAncestorOf(focused);
        // A widget counts as a Tab stop only if it is enabled, visible within the panel and
        // accepts Tab focus. The chain also contains widgets that fail one of these, and those are
        // harmless here.
        if (owned && focused->isEnabled() && focused->isVisibleTo(panel.get()) &&
            (focused->focusPolicy() & Qt::TabFocus))
            ADD_FAILURE() << "Tab reaches " << focused->objectName().toStdString();
        if (focused == start)
            break;
    }
}

// Every label's text fits its label, at the normal density and (the dense-screen run) at twice it.
TEST_F(GlobalColourPanelTest, LabelsFitTheirTexts)
{
    auto panel = makePanel(spectrelFeature);
    // At its preferred size the panel gives the labels the width the layout asked for. The events
    // are processed so that the layout is applied before widths are read.
    panel->resize(panel->sizeHint());
    QCoreApplication::processEvents();
    for (QLabel *label : panel->findChildren<QLabel *>()) {
        // Hidden labels may never have been given a width by the layout, so they are left out.
        if (!label->isVisibleTo(panel.get()) || label->text().isEmpty())
            continue;
        EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text())) << label->text().toStdString();
    }
}

TEST_F(GlobalColourPanelTest, ResetActionFollowsTheBoundModel)
{
    // Added before the panel exists, so the panel has to pick the action up while binding.
    QAction *firstReset = model.addAction(0, QStringLiteral("Reset To Defaults"));
    auto panel = makePanel(0);
    EXPECT_TRUE(panel->actions().contains(firstReset));
    FakePropertyModel other{QStringLiteral("Other")};
    QAction *otherReset = other.addAction(0, QStringLiteral("Reset To Defaults"));
    // Rebinding has to take the old model's action out as well as add the new one; otherwise the
    // panel would offer a reset for a model it no longer shows.
    panel->setModel(&other);
    EXPECT_FALSE(panel->actions().contains(firstReset));
    EXPECT_TRUE(panel->actions().contains(otherReset));
    EXPECT_EQ(panel->gainSection()->model(), &other);
}

} // namespace colour_panels_test
