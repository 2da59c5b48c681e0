/*
 * Connects one canvas tool to the adjustment link in both directions. Requests come from the link
 * as plain integers and pass through a single adapter, which checks them and converts them to the
 * tool's enumeration; notices travel back over connections stored in the same adapter. Binding
 * drops the former connections first, then sets the tool, connects it and registers its actions,
 * and unbinding takes the same road with null.
 */
#include "property_widgets/MirelAdjustmentToolBinding.h"

#include "property_widgets/MirelAdjustmentLink.h"
#include "property_widgets/MirelToolActions.h"
#include "widgets/canvas/MirelModeTool.h"

#include <QAction>
#include <QPointer>

#include <vector>

namespace {

class MirelToolAdapter : public MirelAdjustmentTool
{
public:
    void nudgeAdjustment(int type, int steps) override
    {
        if (tool && validType(type))
            tool->nudgeAdjustment(Zentavo::MirelAdjustmentType(type), steps);
    }
    void resetAdjustment(int type) override
    {
        if (tool && validType(type))
            tool->resetAdjustment(Zentavo::MirelAdjustmentType(type));
    }
    // The index is checked against the size of the held bits, because testBit needs a valid one; a
    // type beyond them reads as not held.
    bool isAdjustmentHeld(int type) const override
    {
        return tool && type >= 0 && type < tool->heldAdjustments().size() && tool->heldAdjustments().testBit(type);
    }

    // The adjustment types the tool takes (the controls of no type send nothing).
    static bool validType(int type)
    {
        return type >= int(Zentavo::MirelAdjustmentType::Hue) &&
            type <= int(Zentavo::MirelAdjustmentType::SeamEndLuminance);
    }

    // Clears itself when the tool is destroyed, which turns the three requests into no-ops.
    QPointer<MirelModeTool> tool;
    // Kept so that a rebinding can drop exactly these, including the lambdas, which cannot be
    // named in a disconnect.
    std::vector<QMetaObject::Connection> connections;
};

// The link holds a bare pointer to the adapter, so the adapter is static and outlasts each
// binding.
MirelToolAdapter &mirelToolAdapter()
{
    static MirelToolAdapter adapter;
    return adapter;
}

void registerMirelToolActions(bool bound)
{
    MirelAdjustmentLink &link = MirelAdjustmentLink::instance();
    const std::pair<MirelAdjustmentLink::ActionId, QAction *> actions[] = {
        {MirelAdjustmentLink::HideAdjustments, MirelModeTool::hideAdjustmentsAction},
        {MirelAdjustmentLink::FineControls, MirelModeTool::fineControlsAction},
        {MirelAdjustmentLink::ResetSeams, MirelModeTool::resetSeamsAction},
        {MirelAdjustmentLink::ResetModules, MirelModeTool::resetModulesAction},
        {MirelAdjustmentLink::HorizontalSeams, MirelModeTool::horizontalSeamsAction},
        {MirelAdjustmentLink::HorizontalEdgeSeams, MirelModeTool::horizontalEdgeSeamsAction},
        {MirelAdjustmentLink::VerticalSeams, MirelModeTool::verticalSeamsAction},
        {MirelAdjustmentLink::VerticalEdgeSeams, MirelModeTool::verticalEdgeSeamsAction},
        {MirelAdjustmentLink::AllSeams, MirelModeTool::allSeamsAction},
        {MirelAdjustmentLink::AllEdgeSeams, MirelModeTool::allEdgeSeamsAction},
        {MirelAdjustmentLink::Modules, MirelModeTool::modulesAction},
        {MirelAdjustmentLink::Panels, MirelModeTool::panelsAction},
    };
    for (const auto &[id, action] : actions)
        link.setAction(id, bound ? action : nullptr);
    MirelToolActions::setCorrectionActions(bound ? MirelModeTool::seamCorrectionAction : nullptr,
                                           bound ? MirelModeTool::moduleCorrectionAction : nullptr);
    // Comes last and once: panels fetch their actions again in response, the two corrections
    // included, so both must be replaced by then.
    emit link.actionsChanged();
}

} // namespace

void bindMirelAdjustmentTool(MirelModeTool *tool)
{
    MirelToolAdapter &adapter = mirelToolAdapter();
    MirelAdjustmentLink &link = MirelAdjustmentLink::instance();
    // If the old connections stayed, the former tool's destruction would unbind its successor, and
    // binding the same tool twice would deliver each notice twice.
    for (const QMetaObject::Connection &connection : adapter.connections)
        QObject::disconnect(connection);
    adapter.connections.clear();
    adapter.tool = tool;
    if (!tool) {
        // A tool that someone else has set on the link in the meantime stays in place.
        if (link.tool() == &adapter)
            link.setTool(nullptr);
        registerMirelToolActions(false);
        return;
    }
    link.setTool(&adapter);
    MirelAdjustmentLink *to = &link;
    // The last connection passes null rather than the tool, since only its QObject part still
    // exists when destroyed is emitted.
    adapter.connections = {
        QObject::connect(tool, &MirelModeTool::currentColourChanged, to, &MirelAdjustmentLink::currentColourChanged),
        QObject::connect(
            tool, &MirelModeTool::nudgeThumbWheel, to,
            [to](Zentavo::MirelAdjustmentType type, int value) { emit to->nudgeThumbWheel(int(type), value); }),
        QObject::connect(tool, &MirelModeTool::adjustmentMaskChanged, to, &MirelAdjustmentLink::adjustmentMaskChanged),
        QObject::connect(tool, &MirelModeTool::emitMirelModeChange, to, &MirelAdjustmentLink::mirelModeChanged),
        QObject::connect(tool, &MirelModeTool::onSeamSelectionStateChanged, to,
                         &MirelAdjustmentLink::seamSelectionStateChanged),
        QObject::connect(tool, &QObject::destroyed, to, [] { bindMirelAdjustmentTool(nullptr); }),
    };
    registerMirelToolActions(true);
}
