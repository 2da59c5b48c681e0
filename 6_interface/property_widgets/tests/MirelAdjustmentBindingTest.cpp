// The canvas's Mirel mode tool behind the adjustment link: its notices reach a panel built before
// the binding, its actions replace the stand-ins, and its destruction unbinds it.

#include "property_widgets/MirelAdjustmentLink.h"
#include "property_widgets/MirelAdjustmentToolBinding.h"
#include "property_widgets/MirelModeAdjustmentControl.h"
#include "property_widgets/MirelModeAdjustmentWidget.h"
#include "widgets/canvas/MirelModeTool.h"
#include "widgets/editors/ThumbWheelWidget.h"

#include "vortan_widgets/ActionCheckBox.h"

#include <QAction>
#include <QBitArray>
#include <QLabel>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Adjustment = Zentavo::MirelAdjustmentType;
using Link = MirelAdjustmentLink;

// The panel is connected only to the link, never to the tool, so each signal emitted on the tool
// here must travel tool, binding, link, panel. Building the panel first proves that a later
// binding needs no reconnecting.
TEST(MirelAdjustmentBinding, ToolNoticesAndActionsReachAPanelBuiltBefore)
{
    MirelModeAdjustmentWidget panel;
    auto tool = std::make_unique<MirelModeTool>(nullptr);
    bindMirelAdjustmentTool(tool.get());
    EXPECT_TRUE(Link::instance().tool());

    emit tool->currentColourChanged(3);
    EXPECT_EQ(panel.shownColour(), 3);
    emit tool->emitMirelModeChange(Link::AllSeamsMode);
    EXPECT_TRUE(panel.showsSeamSwitchHint());

    auto *seamEnd = panel.findChild<MirelModeAdjustmentControl *>("seamEndLuminanceEdit");
    emit tool->onSeamSelectionStateChanged(true, false);
    EXPECT_EQ(seamEnd->titleLabel()->text(), "Bottom Luminance");
    // No event loop runs in this test, so the two steps are still waiting for the control's flush
    // timer: the wheel and the pending sum both read 2.
    emit tool->nudgeThumbWheel(Adjustment::SeamEndLuminance, 2);
    EXPECT_EQ(seamEnd->thumbWheel()->value(), 2);
    EXPECT_EQ(seamEnd->pendingSteps(), 2);
    emit tool->adjustmentMaskChanged();
    const QBitArray &held = tool->heldAdjustments();
    const int bit = int(Adjustment::SeamEndLuminance);
    // The bit array may be shorter than the type's number, and QBitArray::testBit needs an index
    // in range, so the size is compared first. A missing bit counts as not held.
    EXPECT_EQ(seamEnd->isHighlighted(), bit < held.size() && held.testBit(bit));

    // The tool's own actions where it made them, the stand-ins where not.
    auto *hide = panel.findChild<ActionCheckBox *>("hideAdjustmentsEdit");
    EXPECT_EQ(hide->action(), Link::instance().action(Link::HideAdjustments));
    // The tool's action pointer is static and may be null, in which case only the comparison with
    // the link's action above applies.
    if (MirelModeTool::hideAdjustmentsAction) {
        EXPECT_EQ(hide->action(), MirelModeTool::hideAdjustmentsAction);
    }

    // The panel stays alive past its tool, so it must keep working with the link alone.
    tool.reset();
    EXPECT_FALSE(Link::instance().tool()) << "a destroyed tool unbinds itself";
    emit Link::instance().currentColourChanged(5);
    EXPECT_EQ(panel.shownColour(), 5) << "the link still serves the panel";
}

} // namespace
