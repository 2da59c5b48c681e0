// The frame rate multiplication section over the shared recording property model: the factor's
// range from the platform, one write per chosen factor and none for a value from the model, a
// refused factor showing the model's again, and the result label shown, styled and enabled from
// the flags.
#include "video_panels/FrmPropertiesWidget.h"

#include "video_panels/tests/MultiplierPlatform.h"
#include "widgets/tests/RecordingPropertyModel.h"

#include "testing/Grabs.h"
#include "widgets/style/ZentavoStyle.h"

#include <QLabel>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace frm_panel_test {

using panel_testing::MultiplierPlatform;
using panel_testing::PropertyRow;
using panel_testing::RecordingPropertyModel;
using panel_testing::setCall;
using Calls = std::vector<RecordingPropertyModel::Call>;

// A row needs both bits to be shown and editable: Enabled without Visible hides the result label,
// and Visible without Enabled disables the panel.
const AbstractPropertyModel::Flags shown(AbstractPropertyModel::Enabled | AbstractPropertyModel::Visible);

// Every text the editor offers, from its lowest value up.
QStringList offeredFactors(QSpinBox *editor)
{
    // setValue() emits a change for each new value, which the panel could take for a user's edit,
    // so signals stay blocked for the walk. The editor is left at its maximum afterwards.
    const QSignalBlocker blocker(editor);
    QStringList texts;
    for (int value = editor->minimum(); value <= editor->maximum(); ++value) {
        editor->setValue(value);
        texts << editor->text();
    }
    return texts;
}

// Each case uses a fresh widget without a model, so the offered range can come from the platform
// definition alone.
TEST(FrmPropertiesWidgetTest, PlatformBoundsTheFactorAndOneReadsOff)
{
    struct Case
    {
        const char *name;
        std::shared_ptr<PlatformDefinition> definition;
        QStringList offered;
    };
    // A missing definition and a maximum of 0 both fall back to the single value 1, shown as Off,
    // so the editor is not left without a value.
    const std::vector<Case> cases = {
        {"maximum 1", std::make_shared<MultiplierPlatform>(1), {"Off"}},
        {"maximum 10", std::make_shared<MultiplierPlatform>(10), {"Off", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
        {"no platform", nullptr, {"Off"}},
        {"maximum 0", std::make_shared<MultiplierPlatform>(0), {"Off"}},
    };
    for (const Case &c : cases) {
        FrmPropertiesWidget widget;
        widget.setPlatformDefinition(c.definition);
        EXPECT_EQ(offeredFactors(widget.multiplierEditor()), c.offered) << c.name;
    }

    FrmPropertiesWidget widget;
    // 0xFFFFFFFF does not fit a signed int, and a plain conversion would give -1. The two bounds
    // are read directly because stepping through such a range would take far too long.
    widget.setPlatformDefinition(std::make_shared<MultiplierPlatform>(0xFFFFFFFFu));
    EXPECT_EQ(widget.multiplierEditor()->minimum(), 1);
    EXPECT_GT(widget.multiplierEditor()->maximum(), 1) << "a huge maximum does not wrap to a negative one";
    EXPECT_EQ(widget.multiplierLabel()->text(), QStringLiteral("Multiplier"));
}

TEST(FrmPropertiesWidgetTest, ChosenFactorIsOneWriteAndModelValuesNone)
{
    // Row 13 is the rate shown in the result label and row 23 is the factor, held by the model as
    // an unsigned number.
    RecordingPropertyModel model({{13, 60.0}, {23, 1u}});
    FrmPropertiesWidget widget;
    widget.setPlatformDefinition(std::make_shared<MultiplierPlatform>(10));
    widget.setModel(&model);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    QSpinBox *editor = widget.multiplierEditor();
    EXPECT_EQ(editor->text(), QStringLiteral("Off"));
    EXPECT_EQ(widget.resultLabel()->text(), QStringLiteral("= 60.00Hz"));

    model.announceRows({{13, 120.0}, {23, 2u}});
    EXPECT_EQ(editor->value(), 2);
    EXPECT_EQ(widget.resultLabel()->text(), QStringLiteral("= 120.00Hz"));
    // An invalid variant means the model has no factor, and that must not be written back either.
    model.announce(23, QVariant());
    EXPECT_TRUE(model.calls.empty()) << "showing model values never writes back";

    // The editor has to start from 1 again so that one key press up gives the expected write of 2.
    model.announce(23, 1u);
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_Up);
    EXPECT_EQ(model.calls, (Calls{setCall(23, 2)}));
    // Comparing variants can convert between number types, so the type is checked separately: the
    // panel writes an int although the model reported an unsigned value.
    EXPECT_EQ(model.calls[0].value.type(), QVariant::Int);

    // Typing 10 writes 10 once the edit is finished, not 1 on the way.
    model.clearCalls();
    // The old text is selected so that the typed digits replace it instead of joining it.
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("10"));
    // A spin box with keyboard tracking would report 1 after the first digit, before 10 is
    // complete.
    EXPECT_TRUE(model.calls.empty()) << "no write while typing";
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(model.calls, (Calls{setCall(23, 10)}));
}

TEST(FrmPropertiesWidgetTest, RefusedFactorShowsTheModelsValueAgain)
{
    // The factor starts at 3 under a maximum of 6, so the step to 4 is within the range and the
    // refusal can come from the model alone.
    RecordingPropertyModel model({{13, 50.0}, {23, 3u}});
    FrmPropertiesWidget widget;
    widget.setPlatformDefinition(std::make_shared<MultiplierPlatform>(6));
    widget.setModel(&model);
    // A refusing model still records the call, so the test sees both the attempted 4 and the
    // editor's return to 3.
    model.refuse = true;
    widget.multiplierEditor()->stepBy(1);
    EXPECT_EQ(model.calls, (Calls{setCall(23, 4)}));
    EXPECT_EQ(widget.multiplierEditor()->value(), 3);
}

TEST(FrmPropertiesWidgetTest, ResultFollowsTheFlags)
{
    // Row 13 starts without the Visible bit, so the label is hidden until an announcement brings
    // both bits.
    RecordingPropertyModel model({{13, -1.0, AbstractPropertyModel::Enabled}, {23, 2u}});
    FrmPropertiesWidget widget;
    widget.setPlatformDefinition(std::make_shared<MultiplierPlatform>(6));
    widget.setModel(&model);
    widget.show();
    // isVisible() is true only if the parents are shown too, so the window must be up before the
    // label's visibility means anything.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    EXPECT_FALSE(widget.resultLabel()->isVisible()) << "an unknown rate is hidden";

    const ZentavoStyle::Colours &colours = ZentavoStyle::colours();
    struct Case
    {
        const char *name;
        AbstractPropertyModel::Flags flags;
        QColor colour;
        bool bold;
    };
    // The warning case comes first, so the second case also proves that the error colour and bold
    // font are taken back. The rate is 100.0 in both, which leaves the flags as the one
    // difference.
    const std::vector<Case> cases = {
        {"out of range", shown | AbstractPropertyModel::Warning, colours.error, true},
        {"in range", shown, colours.brightText, false},
    };
    for (const Case &c : cases) {
        model.announceRows({{13, 100.0, c.flags}});
        QLabel *label = widget.resultLabel();
        EXPECT_TRUE(label->isVisible()) << c.name;
        EXPECT_EQ(label->palette().color(QPalette::WindowText), c.colour) << c.name;
        EXPECT_EQ(label->font().bold(), c.bold) << c.name;
        // The label as drawn: some of its text in the colour of its style.
        const QImage grab = Grabs::image(label->grab());
        // One exact match is enough, because smoothed glyph edges blend with the background. Both
        // loops stop at the first hit.
        bool found = false;
        for (int y = 0; y < grab.height() && !found; ++y) {
            for (int x = 0; x < grab.width() && !found; ++x)
                found = QColor(grab.pixel(x, y)) == c.colour;
        }
        EXPECT_TRUE(found) << c.name << ": " << qPrintable(Grabs::keep(grab, QStringLiteral("frm_result_label")));
    }

    // Row 13 keeps its flags here: the label is disabled because row 23 disables the whole panel
    // around it.
    model.announceFlags(23, AbstractPropertyModel::Visible);
    EXPECT_FALSE(widget.isEnabled());
    EXPECT_FALSE(widget.resultLabel()->isEnabled()) << "the result is disabled with the panel";
    model.announceFlags(23, shown);
    EXPECT_TRUE(widget.resultLabel()->isEnabled());
    EXPECT_TRUE(model.calls.empty());
}

} // namespace frm_panel_test
