// The override panel over fake overrides, colour override and hidden-marker override models.

#include "video_panels/OverridePropertiesWidget.h"

#include "property_widgets/ColourGainPropertiesWidget.h"
#include "property_widgets/ColourPropertiesWidget.h"
#include "property_widgets/VeridelControlWidget.h"
#include "property_widgets/tests/FakePropertyModel.h"
#include "video_panels/HiddenMarkerPropertiesWidget.h"

#include "appengine/selection/PropertyId.h"
#include "property_models/OverridesPropertyModel.h"
#include "zentavo_objects/IconFiles.h"

#include <QCheckBox>
#include <QFrame>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using panel_testing::FakePropertyModel;
using Flags = AbstractPropertyModel::Flags;

// Both bits set, for a property that can be edited and is shown. The visibility cases leave out
// Visible, or both bits, to hide a box.
constexpr Flags Shown = Flags(AbstractPropertyModel::Enabled | AbstractPropertyModel::Visible);

// Registers the three given models under the override, colour override and hidden marker ids. A
// pointer may be null, as the overrides model is when makePanel(false) is called. The tile groups
// stay empty because the panel is tested without a pipeline.
class OverrideConfiguration : public PlatformConfiguration
{
public:
    OverrideConfiguration(const ZentavoAppEngine &engine, PlatformModelFactory &factory,
                          AbstractPropertyModel *overrides, AbstractPropertyModel *colour,
                          AbstractPropertyModel *markers)
        : PlatformConfiguration(false, false, engine, factory, std::make_shared<VarroPlatformDefinition>(), nullptr)
    {
        registerPropertyModel(PropertyIds::Override, overrides);
        registerPropertyModel(PropertyIds::ColourOverride, colour);
        registerPropertyModel(PropertyIds::HiddenMarkerOverride, markers);
    }
    std::vector<PipelineTileGroup> getPipelineTileGroups() const override { return {}; }
    PipelineTileGroup getPipelineSystemGroup() const override { return {}; }
};

// Fixture with one fake model for the overrides, one for colour and one for markers. In the
// overrides model, property 0 is the context, and 1 to 4 switch the colour, veridel, gain and
// hidden marker sections. Tests push values into the panel with announce() and announceFlags(),
// and read the panel's own edits back from the fake's sets.
class OverridePanelTest : public ::testing::Test
{
protected:
    // Fills the overrides model before a panel exists: the reset action is there to be picked up,
    // the context is Global and the four overrides are off.
    OverridePanelTest()
    {
        overrides.addAction(0, QStringLiteral("Reset To Defaults"));
        overrides.values = {
            {0, QVariant::fromValue(OverrideContext::Global)}, {1, false}, {2, false}, {3, false}, {4, false}};
    }

    // Builds the panel on a new configuration and shows it. Showing matters because isVisible() is
    // true only when all parents are shown as well; in a hidden panel each section would report
    // false whatever its override says.
    std::unique_ptr<OverridePropertiesWidget> makePanel(bool withOverrides = true)
    {
        configuration = std::make_shared<OverrideConfiguration>(engine, factory, withOverrides ? &overrides : nullptr,
                                                                &colour, &markers);
        auto panel = std::make_unique<OverridePropertiesWidget>(configuration);
        panel->resize(int(dpiScaled(360)), int(dpiScaled(900)));
        panel->show();
        return panel;
    }

    // Looks a child up by object name and type; the result is null if either does not match.
    template<class T = QWidget> T *find(const QWidget &panel, const char *name)
    {
        return panel.findChild<T *>(QLatin1String(name));
    }
    // Takes a property from 1 to 4 and uses property - 1 as the index, so 3 gives names[2], the
    // gain box. The context property 0 has no box and must not be passed.
    QCheckBox *box(const QWidget &panel, int property)
    {
        static const char *const names[] = {"colourOverrideEdit", "veridelOverrideEdit", "colourGainOverrideEdit",
                                            "hiddenMarkerOverrideEdit"};
        return find<QCheckBox>(panel, names[property - 1]);
    }
    // The section that the box of the same property switches, with the same range of 1 to 4.
    QWidget *section(const QWidget &panel, int property)
    {
        static const char *const names[] = {"colourPropertiesWidget", "veridelControlWidget",
                                            "colourGainPropertiesWidget", "hiddenMarkerPropertiesWidget"};
        return find(panel, names[property - 1]);
    }

    // The order of these members matters: the factory takes the log, so the log comes first, and
    // the configuration comes last so that the fixture lets go of it before the engine, factory
    // and models it was built from.
    configuration_test::Log log;
    configuration_test::RecordingModelFactory factory{log};
    ZentavoAppEngine engine;
    FakePropertyModel overrides{QStringLiteral("Overrides")};
    FakePropertyModel colour;
    FakePropertyModel markers;
    std::shared_ptr<PlatformConfiguration> configuration;
};

// The colour, veridel and gain sections share the colour model, the hidden marker section has the
// marker model, and the panel itself holds the overrides model.
TEST_F(OverridePanelTest, BindsEachPartToItsOwnModel)
{
    const auto panel = makePanel();
    EXPECT_EQ(panel->model(), &overrides);
    EXPECT_EQ(panel->shownTitle(), "Overrides");
    EXPECT_FALSE(panel->closeAction()->isVisible());
    EXPECT_EQ(find<ColourPropertiesWidget>(*panel, "colourPropertiesWidget")->model(), &colour);
    EXPECT_EQ(find<VeridelControlWidget>(*panel, "veridelControlWidget")->model(), &colour);
    EXPECT_EQ(find<ColourGainPropertiesWidget>(*panel, "colourGainPropertiesWidget")->model(), &colour);
    EXPECT_EQ(find<HiddenMarkerPropertiesWidget>(*panel, "hiddenMarkerPropertiesWidget")->model(), &markers);
    // A count of 1 shows that the reset action was added, and added only once.
    EXPECT_EQ(panel->actions().count(overrides.action(0)), 1);

    // Rebinding moves the reset action from the old model's to the new one's.
    FakePropertyModel other;
    QAction *otherReset = other.addAction(0, QStringLiteral("Reset To Defaults"));
    panel->setModel(&other);
    EXPECT_EQ(panel->actions().count(overrides.action(0)), 0);
    EXPECT_EQ(panel->actions().count(otherReset), 1);
}

TEST_F(OverridePanelTest, TextsFollowTheOverrideContext)
{
    const auto panel = makePanel();
    struct Case
    {
        QVariant context;
        QStringList texts;
    };
    // Mixed and an invalid context both give the texts without a context word, so an undecided
    // context names neither Global nor Group.
    const Case cases[] = {
        {QVariant::fromValue(OverrideContext::Global),
         {"Override Global Colour", "Override Global Veridel", "Override Global Gains",
          "Override Global Hidden Markers"}},
        {QVariant::fromValue(OverrideContext::Group),
         {"Override Group Colour", "Override Group Veridel", "Override Group Gains", "Override Group Hidden Markers"}},
        {QVariant::fromValue(OverrideContext::Mixed),
         {"Override Colour", "Override Veridel", "Override Gains", "Override Hidden Markers"}},
        {QVariant(), {"Override Colour", "Override Veridel", "Override Gains", "Override Hidden Markers"}},
    };
    for (const Case &c : cases) {
        // One panel goes through all the cases, so each one also checks that the texts of the case
        // before are replaced.
        overrides.announce(0, c.context);
        QStringList texts;
        for (int property = 1; property <= 4; ++property)
            texts << box(*panel, property)->text();
        EXPECT_EQ(texts, c.texts) << c.context.toInt();
    }
    // Group context with the gain override on.
    overrides.announce(0, QVariant::fromValue(OverrideContext::Group));
    // Turning an override on must leave the context word in its text alone: the box stays
    // "Override Group Gains" while it becomes checked and its section opens.
    overrides.announce(3, true);
    EXPECT_EQ(box(*panel, 3)->text(), "Override Group Gains");
    EXPECT_EQ(box(*panel, 3)->checkState(), Qt::Checked);
    EXPECT_TRUE(section(*panel, 3)->isVisible());
}

TEST_F(OverridePanelTest, VisibilityFollowsFlagsAndValues)
{
    const auto panel = makePanel();
    struct Case
    {
        int property;
        Flags flags;
        QVariant value;
        bool boxHidden;
        bool sectionVisible;
        Qt::CheckState state;
    };
    // A section shows only when its box is shown and its value is true. Property 1 with Enabled
    // alone and true hides both box and section, yet the box stays checked. An invalid value gives
    // a partly checked box and a closed section.
    const Case cases[] = {
        {1, Shown, true, false, true, Qt::Checked},
        {1, Shown, false, false, false, Qt::Unchecked},
        {1, Shown, QVariant(), false, false, Qt::PartiallyChecked},
        {1, AbstractPropertyModel::Enabled, true, true, false, Qt::Checked},
        {2, AbstractPropertyModel::Enabled, true, true, false, Qt::Checked},
        {2, Shown, true, false, true, Qt::Checked},
        {4, Flags(), true, true, false, Qt::Checked},
        {4, Shown, true, false, true, Qt::Checked},
        // The gain override's flags are never applied.
        {3, Flags(), true, false, true, Qt::Checked},
    };
    // Indexed by property - 1. The check below skips property 3, so the third entry is never read,
    // and colourGainSeparator is tested through property 4, whose box it follows.
    const char *const separators[] = {"colourSeparator", "veridelSeparator", "colourGainSeparator",
                                      "colourGainSeparator"};
    for (const Case &c : cases) {
        // Both orders: flags then value, value then flags.
        for (const bool flagsFirst : {true, false}) {
            // Puts the property back to shown and off, so that neither the case before nor the
            // other order can leave a state that makes this one pass.
            overrides.announceFlags(c.property, Shown);
            overrides.announce(c.property, false);
            if (flagsFirst)
                overrides.announceFlags(c.property, c.flags);
            overrides.announce(c.property, c.value);
            if (!flagsFirst)
                overrides.announceFlags(c.property, c.flags);
            const std::string label = std::to_string(c.property) + " flags " + std::to_string(int(c.flags)) + " " +
                c.value.toString().toStdString() + (flagsFirst ? " flags first" : " value first");
            // isHidden() reports the widget's own hidden state, while isVisible() also needs its
            // parents to be shown. The first suits the box and separator, the second tells whether
            // the section can really be seen.
            EXPECT_EQ(box(*panel, c.property)->isHidden(), c.boxHidden) << label;
            EXPECT_EQ(box(*panel, c.property)->checkState(), c.state) << label;
            EXPECT_EQ(section(*panel, c.property)->isVisible(), c.sectionVisible) << label;
            if (c.property != 3) {
                EXPECT_EQ(find(*panel, separators[c.property - 1])->isHidden(), c.boxHidden) << label;
            }
        }
    }
}

TEST_F(OverridePanelTest, BoxEditsGoToTheModelAndRefusalsAreUndoneOnScreen)
{
    const auto panel = makePanel();
    overrides.announce(1, true);
    ASSERT_TRUE(section(*panel, 1)->isVisible());
    // Empties the records so that sets[0] below is the edit made by the click.
    overrides.clearRecords();
    QCheckBox *colourBox = box(*panel, 1);
    // Clicks near the left edge at half height, where the indicator is drawn. The default click
    // position is the centre of the widget, which in a wide box can lie beyond the text and miss
    // it.
    QTest::mouseClick(colourBox, Qt::LeftButton, {}, QPoint(int(dpiScaled(6)), colourBox->height() / 2));
    ASSERT_EQ(overrides.sets.size(), 1u);
    // The box was checked, so the click asks the model for false on property 1.
    EXPECT_EQ(overrides.sets[0], (FakePropertyModel::Edit{1, false}));
    // The section hides when the model reports the new value, not at the click.
    EXPECT_TRUE(section(*panel, 1)->isVisible());
    overrides.announce(1, false);
    EXPECT_FALSE(section(*panel, 1)->isVisible());

    overrides.clearRecords();
    // The fake now turns edits down but still records them, so the attempt can be checked along
    // with the box's return to its old state.
    overrides.refuse = true;
    QCheckBox *gainBox = box(*panel, 3);
    QTest::mouseClick(gainBox, Qt::LeftButton, {}, QPoint(int(dpiScaled(6)), gainBox->height() / 2));
    ASSERT_EQ(overrides.sets.size(), 1u);
    EXPECT_EQ(overrides.sets[0], (FakePropertyModel::Edit{3, true}));
    // The gain override began as false; the click checked the box for a moment, and the refusal
    // has to bring it back to unchecked.
    EXPECT_EQ(gainBox->checkState(), Qt::Unchecked);
    EXPECT_FALSE(section(*panel, 3)->isVisible());
}

// The value arrives while the panel is hidden, when the section cannot be visible yet. The panel
// has to keep the change so that the section appears with the next show().
TEST_F(OverridePanelTest, SectionTurnedOnWhileThePanelIsHiddenShowsWithThePanel)
{
    const auto panel = makePanel();
    panel->hide();
    overrides.announce(3, true);
    panel->show();
    EXPECT_TRUE(section(*panel, 3)->isVisible());
}

// Without a model there is no value to show, so each box is partly checked and each section
// closed, as for an invalid value.
TEST_F(OverridePanelTest, WithoutOverridesModelEverythingIsUndecidedAndHidden)
{
    const auto panel = makePanel(false);
    EXPECT_EQ(panel->model(), nullptr);
    for (int property = 1; property <= 4; ++property) {
        EXPECT_EQ(box(*panel, property)->checkState(), Qt::PartiallyChecked) << property;
        EXPECT_FALSE(section(*panel, property)->isVisible()) << property;
    }
    // With no context to read, the texts are those of the undecided context.
    EXPECT_EQ(box(*panel, 1)->text(), "Override Colour");
    EXPECT_EQ(box(*panel, 4)->text(), "Override Hidden Markers");
    // The sections still follow their own models.
    EXPECT_EQ(find<ColourGainPropertiesWidget>(*panel, "colourGainPropertiesWidget")->model(), &colour);
}

TEST_F(OverridePanelTest, TabOrderRunsFromEachBoxThroughItsSection)
{
    const auto panel = makePanel();
    for (int property = 1; property <= 4; ++property)
        overrides.announce(property, true);
    // The first focusable widget after each box lies inside that box's section.
    for (int property = 1; property <= 4; ++property) {
        // The focus chain also holds widgets that Tab passes over, so the loop skips these until
        // it meets a focusable widget or the section itself. The chain is a ring: if the section
        // were out of place, the walk would stop at some other focusable widget and the check
        // below would fail.
        QWidget *next = box(*panel, property)->nextInFocusChain();
        while (next && !(next->focusPolicy() & Qt::TabFocus) && next != section(*panel, property))
            next = next->nextInFocusChain();
        ASSERT_NE(next, nullptr);
        // Either result is right: the section itself, or a widget somewhere inside it.
        EXPECT_TRUE(next == section(*panel, property) || section(*panel, property)->isAncestorOf(next)) << property;
    }
}

} // namespace
