// The loop redundancy editor over a fake output model: the row texts per platform, the status of
// each loop, and the staged edit with Apply, Cancel, a refused apply and hiding.

#include "property_widgets/NetworkRedundancyWidget.h"
#include "property_widgets/tests/FakePropertyModel.h"

#include "platform_definitions/OrlenPlatformDefinition.h"
#include "platform_definitions/VarroPlatformDefinition.h"
#include "property_models/OutputPropertyModel.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using panel_testing::FakePropertyModel;

// The value is a bit mask with bit i standing for row i: the tests below get 0x2 from row 1 and
// 0x9 (1 + 8) from rows 0 and 3.
constexpr int loopsId = OutputPropertyModel::RedundantNetworkLoops;
// Base of a run of property ids, one per loop: the cable state of loop i is read at this value
// plus i.
constexpr int stateFamily = OutputPropertyModel::RedundantLoopStateFamily;

// A configuration of the given definition without models.
class DefinitionConfiguration : public PlatformConfiguration
{
public:
    DefinitionConfiguration(const ZentavoAppEngine &engine, PlatformModelFactory &factory,
                            std::shared_ptr<const PlatformDefinition> definition)
        : PlatformConfiguration(false, false, engine, factory, std::move(definition), nullptr)
    { }
    std::vector<PipelineTileGroup> getPipelineTileGroups() const override { return {}; }
    PipelineTileGroup getPipelineSystemGroup() const override { return {}; }
};

// Member order matters. The configuration is built from references to the engine and the factory,
// and the factory from the log, so those come first. The widget stands last and is therefore
// destroyed first, while the model and the configuration it was given still exist.
struct Editor
{
    // The model is filled before setModel(), so the widget finds the variant flag, the loop count
    // and an empty mask as soon as it is bound. The count comes from the definition: 4 rows for
    // Orlen, 2 for Varro.
    explicit Editor(std::shared_ptr<const PlatformDefinition> definition, bool variant = false)
    {
        configuration = std::make_shared<DefinitionConfiguration>(engine, factory, definition);
        model.values[OutputPropertyModel::ConfigurationVariant] = variant;
        model.values[OutputPropertyModel::RedundantLoopCount] = definition->redundantLoopCount();
        model.values[loopsId] = 0u;
        widget.setPlatformConfiguration(configuration);
        widget.setModel(&model);
    }
    // Searches the widget tree afresh at each call, because an announced loop count can remove
    // rows and leave stored pointers dangling.
    QList<QCheckBox *> boxes() const { return widget.findChildren<QCheckBox *>(); }
    QList<QLabel *> labels() const { return widget.findChildren<QLabel *>(); }
    QCheckBox *box(int i) const { return widget.findChildren<QCheckBox *>().at(i); }
    // Clicks 4 pixels from the left edge, on the check indicator. A check box only reacts over its
    // indicator and text, so the middle of a wide row could miss both.
    void click(int row) { QTest::mouseClick(box(row), Qt::LeftButton, {}, QPoint(4, box(row)->height() / 2)); }
    // True only while both actions are visible. A false result tells just that one of them is
    // hidden, so a test that needs both gone has to ask each action.
    bool pending() const { return widget.applyAction()->isVisible() && widget.cancelAction()->isVisible(); }

    configuration_test::Log log;
    configuration_test::RecordingModelFactory factory{log};
    ZentavoAppEngine engine;
    std::shared_ptr<PlatformConfiguration> configuration;
    FakePropertyModel model;
    NetworkRedundancyWidget widget;
};

TEST(NetworkRedundancy, RowsNamePortsOrTrunks)
{
    // Row i joins ports 2i + 1 and 2i + 2, so row 3 reads 7 and 8. The size is asserted first, as
    // the indexing below needs four rows.
    Editor orlen(std::make_shared<OrlenPlatformDefinition>());
    const auto orlenBoxes = orlen.boxes();
    ASSERT_EQ(orlenBoxes.size(), 4);
    EXPECT_EQ(orlenBoxes[0]->text(), "Port 1 loops back to port 2");
    EXPECT_EQ(orlenBoxes[3]->text(), "Port 7 loops back to port 8");

    Editor varro(std::make_shared<VarroPlatformDefinition>());
    const auto varroBoxes = varro.boxes();
    ASSERT_EQ(varroBoxes.size(), 2);
    EXPECT_EQ(varroBoxes[0]->text(), "Trunk A loops back to trunk B");
    EXPECT_EQ(varroBoxes[1]->text(), "Trunk C loops back to trunk D");

    // Fewer loops drop the surplus rows.
    varro.model.announce(OutputPropertyModel::RedundantLoopCount, 0u);
    // No event loop runs after the announcement, so the rows have to leave the widget tree at
    // once; a mere deleteLater() would still let them be found here.
    EXPECT_TRUE(varro.boxes().empty());
    EXPECT_TRUE(varro.labels().empty());
}

// The text depends on both the cable state and the enabled bit. An enabled loop is green only when
// found. A disabled one is green and silent only when no loop is there; a cable loop, an error or
// a missing value gives a red "Loop detected".
TEST(NetworkRedundancy, LoopStatusTextAndColour)
{
    const QColor green(0x00, 0xC0, 0x00);
    const QColor red(0xE1, 0x1D, 0x25);
    struct Case
    {
        const char *name;
        // A missing value comes in two forms, a default-constructed state inside the variant and
        // an invalid variant; neither may be shown as a good loop.
        QVariant state;
        bool enabled;
        bool variant;
        QString text;
        QColor colour; // invalid: not checked
    };
    auto state = [](CableLoopState s) { return QVariant::fromValue(LoopCableRedundancyState(s)); };
    const Case cases[] = {
        {"ok", state(CableLoopState::LoopFound), true, false, "Loop OK", green},
        {"not-detected", state(CableLoopState::NoLoopFound), true, false, "Loop not detected", red},
        {"incorrect", state(CableLoopState::IncorrectLoopFound), true, false, "Errors detected", red},
        {"one-to-many-disabled", state(CableLoopState::OneToManyError), false, false, "Loop detected", red},
        {"no-value-enabled", QVariant::fromValue(LoopCableRedundancyState()), true, false, "Errors detected", red},
        {"no-value-disabled", QVariant(), false, false, "Loop detected", red},
        {"disabled-no-loop", state(CableLoopState::NoLoopFound), false, false, "", green},
        {"variant", state(CableLoopState::LoopFound), true, true, "", QColor()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Editor editor(std::make_shared<OrlenPlatformDefinition>(), c.variant);
        // Stored without a signal; the announcement of the mask on the next line is what makes the
        // row read both values.
        editor.model.values[stateFamily + 0] = c.state;
        editor.model.announce(loopsId, c.enabled ? 1u : 0u);
        QLabel *label = editor.widget.findChildren<QLabel *>().at(0);
        EXPECT_EQ(label->text(), c.text);
        if (c.colour.isValid()) {
            // A label paints from the palette group that fits its current state, so a colour set
            // in one group alone would vanish once the widget is disabled or its window loses
            // focus.
            for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
                EXPECT_EQ(label->palette().color(group, QPalette::WindowText), c.colour);
        }
    }
}

TEST(NetworkRedundancy, StatusFollowsTheModelNotTheBoxes)
{
    Editor editor(std::make_shared<OrlenPlatformDefinition>());
    editor.widget.show();
    editor.model.values[stateFamily + 0] = QVariant::fromValue(LoopCableRedundancyState(CableLoopState::LoopFound));
    // The signal carries no state itself, so the new text can only come from reading the value
    // stored on the line before.
    editor.model.announce(OutputPropertyModel::RedundantLoopStatesChanged, QVariant());
    QLabel *label = editor.labels().at(0);
    EXPECT_EQ(label->text(), "Loop detected");
    // The box is now checked but the model's mask is still 0. A status computed from the box would
    // turn to "Loop OK" here.
    editor.click(0);
    EXPECT_EQ(label->text(), "Loop detected");
}

TEST(NetworkRedundancy, StagedEditShowsAndHidesTheActions)
{
    Editor editor(std::make_shared<OrlenPlatformDefinition>());
    editor.widget.show();
    EXPECT_FALSE(editor.widget.applyAction()->isVisible());
    editor.click(1);
    EXPECT_TRUE(editor.pending());
    // The second click brings the boxes back to the model's mask of 0, so nothing is left to
    // apply. Pending means differing from the model, not having been touched.
    editor.click(1);
    EXPECT_FALSE(editor.widget.applyAction()->isVisible());
    EXPECT_FALSE(editor.widget.cancelAction()->isVisible());
    EXPECT_TRUE(editor.model.sets.empty());

    // Cancel drops the pending edit.
    editor.click(2);
    editor.widget.cancelAction()->trigger();
    EXPECT_FALSE(editor.pending());
    EXPECT_FALSE(editor.box(2)->isChecked());
    EXPECT_TRUE(editor.model.sets.empty());
}

TEST(NetworkRedundancy, RefusedApplyRevertsAcceptedApplySendsOnce)
{
    Editor editor(std::make_shared<OrlenPlatformDefinition>());
    editor.widget.show();
    editor.click(0);
    editor.model.refuse = true; // as when the user declines the confirmation
    editor.widget.applyAction()->trigger();
    EXPECT_FALSE(editor.box(0)->isChecked());
    EXPECT_FALSE(editor.pending());
    // The fake records the attempt even when it refuses it, so one entry proves that Apply did
    // reach the model.
    ASSERT_EQ(editor.model.sets.size(), 1u);

    editor.model.sets.clear();
    editor.model.refuse = false;
    editor.click(0);
    editor.click(3);
    editor.widget.applyAction()->trigger();
    // Two staged rows go out as one write of the whole mask, not as one write per row.
    ASSERT_EQ(editor.model.sets.size(), 1u);
    EXPECT_EQ(editor.model.sets[0].property, loopsId);
    EXPECT_EQ(editor.model.sets[0].value.toUInt(), 0x9u);
    // The model reports the new mask, which ends the pending state.
    editor.model.announce(loopsId, 0x9u);
    EXPECT_FALSE(editor.pending());
    EXPECT_TRUE(editor.box(0)->isChecked());
    EXPECT_TRUE(editor.box(3)->isChecked());
}

TEST(NetworkRedundancy, HidingDropsThePendingEdit)
{
    Editor editor(std::make_shared<OrlenPlatformDefinition>());
    editor.widget.show();
    editor.click(0);
    // Without this check the expectations after hide() would also pass if the click had staged
    // nothing.
    ASSERT_TRUE(editor.pending());
    editor.widget.hide();
    EXPECT_FALSE(editor.pending());
    EXPECT_FALSE(editor.box(0)->isChecked());
    EXPECT_TRUE(editor.model.sets.empty());
}

TEST(NetworkRedundancy, VariantWritesEveryToggleAtOnce)
{
    Editor editor(std::make_shared<OrlenPlatformDefinition>(), true);
    editor.widget.show();
    // With the variant flag set there is no staging: the click itself writes the mask, here bit 1,
    // and the actions stay hidden.
    editor.click(1);
    EXPECT_FALSE(editor.pending());
    ASSERT_EQ(editor.model.sets.size(), 1u);
    EXPECT_EQ(editor.model.sets[0].value.toUInt(), 0x2u);
}

} // namespace
